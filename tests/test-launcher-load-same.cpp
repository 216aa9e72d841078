// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The launcher library's load leaves out the lines GKeyFile would read and
// forget; every question of both libraries must still answer as on a plain
// GKeyFile load of the same bytes, and every refusal be GKeyFile's, word
// for word. Each file of the corpus and of tests/, and each hostile line
// below, is loaded both ways, from a buffer and from a file, with
// comments and translations kept or not, under three language settings.
// GLib reads the languages from the environment at each load, so the
// settings change in this process; no locale need be installed.
#include "corpus.h"
#include "load-same.h"
#include "support.h"
#include "temp-tree.h"

#include <fstream>
#include <sstream>

namespace
{
struct LanguageSetting
{
  const char *name;
  const char *variable, *value; // the one language variable set
  const char *first;            // g_get_language_names ()[0] under it
  friend void PrintTo (const LanguageSetting &s, std::ostream *os)
  {
    *os << s.name;
  }
};

const LanguageSetting kSettings[] = {
  { "lang_c", "LANG", "C", "C" },
  { "de_DE", "LANG", "de_DE.UTF-8", "de_DE.UTF-8" },
  { "language_fr_de", "LANGUAGE", "fr:de", "fr" },
};

// A file of the hostile table: its lines as GKeyFile would meet them.
struct Hostile
{
  const char *name;
  std::string text;
  friend void PrintTo (const Hostile &h, std::ostream *os) { *os << h.name; }
};

#define DE_GROUP "[Desktop Entry]\nType=Application\nName=App\nExec=app\n"
// A literal with its NUL bytes.
#define BYTES(literal) std::string (literal, sizeof (literal) - 1)

const Hostile kHostile[] = {
  { "translations_of_every_setting",
    DE_GROUP "Name[de]=de\nName[DE]=DE\nName[de_DE]=de_DE\nName[fr]=fr\n"
             "Name[de_DE.UTF-8]=full\nName[sr@latin]=sr\nName[sr]=sr0\n"
             "Name[pt_BR]=pt\nName[C]=c\nComment[fr]=fr\n" },
  { "translation_key_name_invalid", DE_GROUP " Name[pt]=x\n" },
  { "translation_key_trailing_space", DE_GROUP "Name [pt]=x\n" },
  { "translation_locale_invalid", DE_GROUP "Name[p t]=x\n" },
  { "translation_locale_unclosed", DE_GROUP "Name[pt=x\n" },
  { "translation_locale_empty", DE_GROUP "Name[]=x\n" },
  { "translation_twice_bracketed", DE_GROUP "Name[pt][br]=x\n" },
  { "translation_after_bracket", DE_GROUP "Name[pt]x=y\n" },
  { "translation_space_before_equals", DE_GROUP "Name[pt] = x\n" },
  { "translation_locale_non_ascii", DE_GROUP "Name[p\xc3\xa9]=x\n" },
  { "translation_locale_invalid_utf8", DE_GROUP "Name[p\xff]=x\n" },
  { "translation_value_invalid_utf8", DE_GROUP "Name[pt]=\xff\xfe\n" },
  { "translation_value_bad_escape", DE_GROUP "Name[pt]=a\\q\nName[de]=b\\q\n" },
  { "translation_before_any_group", "Name[pt]=x\n" DE_GROUP },
  { "translation_in_a_bad_group", DE_GROUP "[Bad]Group]\nName[pt]=x\n" },
  { "translation_after_group_error", DE_GROUP "[Bad\nName[pt]=x\n" },
  { "translation_with_nul", BYTES (DE_GROUP "Name[pt]=a\0b\n") },
  { "nul_in_key", BYTES (DE_GROUP "Na\0me[pt]=x\n") },
  { "nul_at_line_start", BYTES (DE_GROUP "\0Name[pt]=x\n") },
  { "translation_crlf",
    "[Desktop Entry]\r\nType=Application\r\nName=A\r\nName[pt]=x\r\n"
    "Name[de]=d\r\n" },
  { "translation_last_line_no_newline", DE_GROUP "Name[pt]=x" },
  { "translation_last_line_cr", DE_GROUP "Name[pt]=x\r" },
  { "encoding_first_group", DE_GROUP "Encoding=UTF-8\nName[pt]=x\n" },
  { "encoding_unsupported", DE_GROUP "Name[pt]=x\nEncoding=Legacy-Mixed\n" },
  { "encoding_translated", DE_GROUP "Encoding[pt]=Legacy-Mixed\n" },
  { "encoding_second_group", DE_GROUP "[X]\nEncoding=Legacy-Mixed\n" },
  { "key_before_any_group", "Name=x\n" DE_GROUP },
  { "line_without_equals", DE_GROUP "Name[pt]=x\njust words\n" },
  { "line_without_equals_translated", DE_GROUP "Name[pt]\n" },
  { "line_starting_with_equals", DE_GROUP "=x\n" },
  { "comments_and_blanks",
    "# before\n\n" DE_GROUP "# inside\n  # indented\n\r\n\t\nName[pt]=x\n" },
  { "comment_with_nul", BYTES ("#a\0b\n" DE_GROUP) },
  { "duplicate_keys_last_wins",
    DE_GROUP "Name[de]=one\nName[pt]=x\nName[de]=two\nName=Again\n" },
  { "duplicate_groups_merged",
    DE_GROUP "Name[pt]=x\n[X]\nA=1\n[Desktop Entry]\nName[de]=d\nIcon=i\n" },
  { "group_with_spaces_after", "[Desktop Entry]  \t\nType=Application\n"
                               "Name[pt]=x\n" },
  { "group_indented", "  [Desktop Entry]\nType=Application\nName[pt]=x\n" },
  { "group_name_invalid", "[Desktop\x01Entry]\nName[pt]=x\n" },
  { "group_header_unclosed", "[Desktop Entry\nName[pt]=x\n" },
  { "group_not_desktop", "[Other]\nName[pt]=x\n" },
  { "only_comments", "# nothing\n\n" },
  { "empty", "" },
  { "desktop_group_not_first", "[X]\nName[pt]=x\n" DE_GROUP "Name[fr]=f\n" },
  { "sr_latin_and_modifiers",
    DE_GROUP "Name[sr@latin]=l\nName[sr_RS@latin]=rl\nName[de@euro]=e\n"
             "Name[de_DE@euro]=de\n" },
  { "case_of_locales", DE_GROUP "Name[De_de]=x\nName[FR]=y\nName[dE]=z\n" },
  { "actions_translated",
    DE_GROUP "Actions=new;\n[Desktop Action new]\nName=New\nName[pt]=Novo\n"
             "Name[fr]=Nouveau\nExec=app --new %f\n" },
  { "keywords_translated",
    DE_GROUP "Keywords=a;b;\nKeywords[pt]=c;\nKeywords[de]=d;e;\n" },
};

class LoadSame : public ::testing::TestWithParam<LanguageSetting>
{
protected:
  void SetUp () override
  {
    const LanguageSetting &s = GetParam ();
    for (const char *variable : { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" })
      vars_.emplace_back (new ScopedEnv (variable, NULL));
    vars_.emplace_back (new ScopedEnv (s.variable, s.value));
    ASSERT_STREQ (g_get_language_names ()[0], s.first);
  }
  void TearDown () override
  {
    while (!vars_.empty ())
      {
        delete vars_.back ();
        vars_.pop_back ();
      }
  }

  // Both ways from a buffer and from @path, or a file made of @text.
  void expect_same (const std::string &name, const std::string &text,
                    const std::string *path = nullptr)
  {
    std::string made;
    if (path == nullptr)
      made = tree_.file (name + ".desktop", text);
    const std::string &file = path != nullptr ? *path : made;
    for (GKeyFileFlags flags : load_same::kFlags)
      {
        EXPECT_EQ (
            load_same::data_difference (text.data (), text.size (), flags), "")
            << name << " from a buffer, flags " << flags;
        EXPECT_EQ (load_same::file_difference (file.c_str (), text.data (),
                                               text.size (), flags),
                   "")
            << name << " from its file, flags " << flags;
      }
  }

  TempTree tree_;
  std::vector<ScopedEnv *> vars_;
};

// The fuzz seeds, and every other desktop entry below @folder.
void
walk_files (const std::string &folder, std::vector<std::string> &files)
{
  GDir *dir = g_dir_open (folder.c_str (), 0, NULL);
  if (dir == NULL)
    return;
  bool seeds = g_str_has_suffix (folder.c_str (), "/seeds");
  while (const gchar *name = g_dir_read_name (dir))
    {
      std::string path = folder + "/" + name;
      if (g_file_test (path.c_str (), G_FILE_TEST_IS_DIR))
        walk_files (path, files);
      else if (seeds || g_str_has_suffix (name, ".desktop"))
        files.push_back (path);
    }
  g_dir_close (dir);
}

std::string
contents (const std::string &path)
{
  std::ifstream in (path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf ();
  return all.str ();
}

TEST_P (LoadSame, HostileLines)
{
  for (const Hostile &h : kHostile)
    expect_same (h.name, h.text);
}

// The files of tests/: the fuzz seeds, the examples and any fixture.
TEST_P (LoadSame, FilesOfTheTree)
{
  std::vector<std::string> files;
  for (const char *root : { TOLVANE_SOURCE "/tests", TOLVANE_SOURCE "/examples",
                            TOLVANE_SOURCE "/docs" })
    walk_files (root, files);
  ASSERT_GT (files.size (), 10u);
  for (const std::string &path : files)
    expect_same (path, contents (path), &path);
}

// The real entries of the shared corpus, where one is named: the
// machine's own applications folders may hold thousands.
TEST_P (LoadSame, CorpusFiles)
{
  CorpusSource source = corpus_source ();
  std::vector<std::string> files;
  if (source.origin != "the XDG applications folders")
    files = corpus_files (source);
  if (files.empty ())
    GTEST_SKIP () << "no corpus: TOLVANE_CORPUS and -Dcorpus name no "
                     "desktop entries";
  for (const std::string &path : files)
    expect_same (path, contents (path), &path);
}

INSTANTIATE_TEST_SUITE_P (Launcher, LoadSame, ::testing::ValuesIn (kSettings),
                          CaseName ());

// The comparison itself sees a line that is lost: a translation into the
// process's language, or a key GKeyFile keeps.
TEST (LoadSameComparison, SeesALostLine)
{
  ScopedEnv language ("LANGUAGE", "de");
  const std::string whole = DE_GROUP "# note\nName[de]=d\nName[pt]=p\n";
  for (const std::string &less :
       { std::string (DE_GROUP "# note\nName[pt]=p\n"),
         std::string ("[Desktop Entry]\nType=Application\nName=App\n"
                      "# note\nName[de]=d\nName[pt]=p\n") })
    for (GKeyFileFlags flags : load_same::kFlags)
      {
        load_same::Plain all (whole.data (), whole.size (), flags);
        load_same::Plain fewer (less.data (), less.size (), flags);
        EXPECT_NE (
            load_same::first_difference (all.answers (), fewer.answers ()), "")
            << less;
      }
}
} // namespace
