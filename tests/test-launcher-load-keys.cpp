// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The MIME rules parse an entry with only the lines of the keys they read:
// the load must succeed or fail exactly as the whole file's, and those
// keys answer as on the whole file. Each hostile text below, each fuzz
// seed and each file of the corpus is loaded both ways.
#include "corpus.h"
#include "load-same.h"
#include "load-keys.h"
#include "support.h"
#include "temp-tree.h"

namespace
{
// GoogleTest builds a new fixture for each test, so the hostile texts, the seeds and the corpus
// each start with an empty temporary tree.
class LoadKeys : public ::testing::Test
{
protected:
  // Both loads read the same path and are asked the same key list, so a difference in a key
  // outside tolvane_mime_keys does not count here. The checks are EXPECT, not ASSERT: one file
  // that differs is reported under its name and the loop of the caller goes on to the next.
  void expect_same (const std::string &name, const std::string &path)
  {
    using load_same::keys_answers;
    EXPECT_EQ (
        keys_answers (
            tolvane_entry_load_keys (path.c_str (), tolvane_mime_keys),
            tolvane_mime_keys),
        keys_answers (tolvane_entry_load (path.c_str (), G_KEY_FILE_NONE, NULL),
                      tolvane_mime_keys))
        << name;
  }
  TempTree tree_;
};

struct Text
{
  // Serves twice, as the label of a failure and as the stem of the file written, so it has to be
  // unique in the table and fit for a file name.
  const char *name;
  // A std::string and not a C string, because some rows hold NUL bytes inside the text.
  std::string text;
};

// sizeof counts the closing NUL, hence the minus one: "a\0b" has size 4 and gives 3 bytes, where
// the plain constructor would stop after "a". It works on literals only; given a pointer, sizeof
// would be the pointer's size.
#define BYTES(literal) std::string (literal, sizeof (literal) - 1)

TEST_F (LoadKeys, HostileTexts)
{
  // Rows without a NUL inside may be plain literals; one that has a NUL must go through BYTES, or
  // its text ends early and the row tests something else.
  const Text kTexts[] = {
    { "plain", "[Desktop Entry]\nType=Application\nName=A\nMimeType=text/"
               "plain;\nName[de]=B\nKeywords=a;b;\n" },
    { "key_before_any_group", "Name=A\n[Desktop Entry]\nType=Application\n" },
    { "unasked_key_malformed", "[Desktop Entry]\nType=Application\nNa me\n" },
    { "unasked_key_space_first",
      "[Desktop Entry]\nType=Application\n Name=A\n" },
    { "unasked_key_space_before_equals",
      "[Desktop Entry]\nType=Application\nName =A\n" },
    { "unasked_key_bad_locale",
      "[Desktop Entry]\nType=Application\nName[a b]=x\n" },
    { "unasked_key_unclosed_locale",
      "[Desktop Entry]\nType=Application\nName[de=x\n" },
    { "asked_key_translated",
      "[Desktop Entry]\nType=Application\nMimeType[de]=x/y;\nType[de]=Link\n" },
    { "asked_key_with_blanks",
      "[Desktop Entry]\nType = Application\nHidden\t=true\n" },
    { "asked_key_repeated",
      "[Desktop Entry]\nType=Link\nName=A\nType=Application\n" },
    { "desktop_group_twice",
      "[Desktop Entry]\nType=Application\n[Desktop Action a]\nName=B\n"
      "[Desktop Entry]\nMimeType=text/plain;\n" },
    { "encoding_refused",
      "[Desktop Entry]\nEncoding=Legacy-Mixed\nType=Application\n" },
    { "encoding_accepted",
      "[Desktop Entry]\nEncoding=UTF-8\nType=Application\n" },
    { "value_not_utf8",
      "[Desktop Entry]\nType=Application\nName=\xff\xfe\nMimeType=\xff;\n" },
    { "nul_in_unasked_value",
      BYTES ("[Desktop Entry]\nType=Application\nName=a\0b\nHidden=true\n") },
    { "nul_in_key", BYTES ("[Desktop Entry]\nType=Application\nNa\0me=x\n") },
    { "carriage_returns",
      "[Desktop Entry]\r\nType=Application\r\nName=A\r\nHidden=false\r\n" },
    { "escapes_in_asked_list",
      "[Desktop Entry]\nType=Application\nMimeType=a/b\\;c;d/e;\n" },
    { "bad_escape_in_unasked",
      "[Desktop Entry]\nType=Application\nName=\\q\n" },
    { "no_desktop_group", "[Other]\nType=Application\n" },
    { "group_unclosed",
      "[Desktop Entry]\nType=Application\n[Desktop Action\n" },
    { "no_final_newline", "[Desktop Entry]\nType=Application\nName=A" },
    { "gettext_domain_given",
      "[Desktop Entry]\nX-GNOME-Gettext-Domain=app\nName=A\nName[de]=B\n"
      "Type=Application\n" },
    { "desktop_group_header_spaced",
      "[Desktop Entry] \nName=A\nName[de]=B\nType=Application\n" },
    { "desktop_group_not_first",
      "[Other]\nName=A\nName[de]=B\n[Desktop Entry]\nType=Application\n"
      "Comment=c\n" },
    { "try_exec_missing",
      "[Desktop Entry]\nType=Application\nTryExec=/nonexistent/x\n" },
  };
  // The row "plain" becomes plain.desktop in the tree, and both loads read that one file.
  for (const Text &t : kTexts)
    expect_same (t.name,
                 tree_.file (std::string (t.name) + ".desktop", t.text));
}

// The fuzz seeds of the entry load, each as a file.
TEST_F (LoadKeys, FuzzSeeds)
{
  const std::string seeds = TOLVANE_SOURCE "/tests/fuzz/seeds";
  GDir *dir = g_dir_open (seeds.c_str (), 0, NULL);
  // Fatal, since the loop below has nothing to read without an open folder.
  ASSERT_NE (dir, nullptr);
  guint n = 0;
  // The name belongs to the GDir and is not freed here; path takes its own copy.
  while (const gchar *name = g_dir_read_name (dir))
    {
      std::string path = seeds + "/" + name;
      if (g_file_test (path.c_str (), G_FILE_TEST_IS_REGULAR))
        {
          expect_same (name, path);
          n++;
        }
    }
  g_dir_close (dir);
  // Guards against a pass with nothing compared: a seeds folder that is empty or nearly so fails
  // here instead of running the loop for nothing.
  EXPECT_GT (n, 10u);
}

TEST_F (LoadKeys, CorpusFiles)
{
  std::vector<std::string> files = corpus_files ();
  // Reported as skipped, because a loop over no files would count as a pass.
  if (files.empty ())
    GTEST_SKIP () << "no corpus: TOLVANE_CORPUS and -Dcorpus name no "
                     "desktop entries";
  for (const std::string &path : files)
    expect_same (path, path);
}
} // namespace
