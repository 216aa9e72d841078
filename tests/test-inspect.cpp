// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The inspector as its users run it: a table of argument lines with what
// each prints and its exit status, over the bundled example and a folder
// of small files; then its JSON, a binary file and its manual page.
#include "support.h"

#include <gio/gio.h>
#include <json-glib/json-glib.h>

#include <filesystem>
#include <map>

namespace
{
struct Outcome
{
  int status;
  std::string out, err;
};

using Env = std::map<std::string, std::string>;

// Runs @argv[0] with the rest of @argv, @in on its standard input.
Outcome
run (std::vector<std::string> argv, const Env &env = {},
     const std::string &in = "")
{
  g_autoptr (GSubprocessLauncher) launcher =
      g_subprocess_launcher_new (static_cast<GSubprocessFlags> (
          G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE |
          G_SUBPROCESS_FLAGS_STDERR_PIPE));
  for (const auto &[name, value] : env)
    g_subprocess_launcher_setenv (launcher, name.c_str (), value.c_str (),
                                  TRUE);
  std::vector<const char *> args;
  for (const std::string &a : argv)
    args.push_back (a.c_str ());
  args.push_back (nullptr);
  g_autoptr (GError) error = NULL;
  g_autoptr (GSubprocess) child =
      g_subprocess_launcher_spawnv (launcher, args.data (), &error);
  if (child == NULL)
    {
      ADD_FAILURE () << argv[0] << ": " << error->message;
      return { -1, "", "" };
    }
  g_autoptr (GBytes) input = g_bytes_new (in.data (), in.size ());
  g_autoptr (GBytes) out = NULL, err = NULL;
  EXPECT_TRUE (
      g_subprocess_communicate (child, input, NULL, &out, &err, &error))
      << (error ? error->message : "");
  auto text = [] (GBytes *b) {
    gsize n = 0;
    const char *data =
        b ? static_cast<const char *> (g_bytes_get_data (b, &n)) : NULL;
    return std::string (data ? data : "", n);
  };
  return { g_subprocess_get_if_exited (child)
               ? g_subprocess_get_exit_status (child)
               : -1,
           text (out), text (err) };
}

Outcome
inspect (std::vector<std::string> args, const Env &env = {},
         const std::string &in = "")
{
  args.insert (args.begin (), g_getenv ("TOLVANE_INSPECT"));
  if (const char *wrapper = g_getenv ("TOLVANE_EXE_WRAPPER"))
    args.insert (args.begin (), wrapper);
  return run (args, env, in);
}

std::string
replace_all (std::string s, const std::string &from, const std::string &to)
{
  for (size_t at = s.find (from); at != std::string::npos;
       at = s.find (from, at + to.size ()))
    s.replace (at, from.size (), to);
  return s;
}

// Expects @text to hold @parts in this order; with @whole, to be exactly
// their concatenation. No parts means empty.
void
expect_holds (const char *what, const std::string &text, const Strv &parts,
              bool whole)
{
  if (whole || parts.empty ())
    {
      std::string all;
      for (const std::string &p : parts)
        all += p;
      EXPECT_EQ (text, all) << what;
      return;
    }
  size_t at = 0;
  for (const std::string &p : parts)
    {
      size_t found = text.find (p, at);
      EXPECT_NE (found, std::string::npos)
          << what << " lacks, in order: " << p << "\n"
          << what << ":\n"
          << text;
      at = found == std::string::npos ? at : found + p.size ();
    }
}

class Inspector : public ::testing::Test
{
protected:
  // The folder of small files the cases read; "@T@" in a case stands for
  // it, "@EX@" for the bundled example.
  static void SetUpTestSuite ()
  {
    dir = g_dir_make_tmp ("tolvane-inspect-XXXXXX", NULL);
    ASSERT_NE (dir, nullptr);
    const std::pair<const char *, std::string> files[] = {
      { "quotes.desktop", "[Desktop Entry]\nName=Quotes\n"
                          "Exec=sh -c \"echo hi\" \\\\ 'x'\n"
                          "Comment=tab\\there\\nnext \x1b[31mred\n" },
      { "folder/b.desktop", "[Desktop Entry]\nName=B\n" },
      { "folder/sub/a.desktop", "[Desktop Entry]\nName=A\n" },
      { "folder/notes.txt", "[Desktop Entry]\nName=not a desktop file\n" },
      // Three entries in two folders; "kde/two.desktop" and
      // "kde-two.desktop" share the ID kde-two.desktop.
      { "high/applications/kde/two.desktop",
        "[Desktop Entry]\nType=Application\nName=Two high\nName[de]=Zwei\n"
        "[X-Application]\nOrganizationName=org.example\n"
        "ApplicationName=Two\n" },
      { "low/applications/kde-two.desktop",
        "[Desktop Entry]\nType=Application\nName=Two low\nNoDisplay=true\n" },
      { "low/applications/one.desktop",
        "[Desktop Entry]\nType=Link\nName=One\nHidden=true\n" },
    };
    for (const auto &[name, text] : files)
      {
        std::filesystem::path path = std::filesystem::path (dir) / name;
        std::error_code ec;
        std::filesystem::create_directories (path.parent_path (), ec);
        ASSERT_TRUE (g_file_set_contents (path.c_str (), text.data (),
                                          text.size (), NULL));
      }
  }

  static void TearDownTestSuite ()
  {
    std::error_code ec;
    std::filesystem::remove_all (dir, ec);
    g_clear_pointer (&dir, g_free);
  }

  static std::string expand (const std::string &s)
  {
    return replace_all (replace_all (s, "@T@", dir), "@EX@",
                        g_getenv ("TOLVANE_EXAMPLE"));
  }

  static gchar *dir;
};

gchar *Inspector::dir = nullptr;

struct Case
{
  const char *name;
  Strv args;
  int status;
  Strv out;           // what standard output holds, in order
  Strv err = {};      // what standard error holds, in order; none: it is empty
  bool whole = false; // out and err are all of their streams
  Env env = {};
  std::string in = "";
};

const char *const kNotFound = ": No such file or directory\n";

TEST_F (Inspector, ArgumentLines)
{
  const Env high_first = { { "XDG_DATA_HOME", "@T@/home" },
                           { "XDG_DATA_DIRS", "@T@/high:@T@/low" } };
  const Env home_first = { { "XDG_DATA_HOME", "@T@/low" },
                           { "XDG_DATA_DIRS", "@T@/nowhere:@T@/high" } };
  const Case cases[] = {
    { "no argument inspects the example",
      {},
      0,
      { "file                           @EX@\n",
        "locale                         C.UTF-8\n", "desktop_entry\n",
        "  Exec                         notes %U\n",
        "  MimeType                     text/plain; text/markdown\n",
        "  SupportMimeParents           true\n",
        "  Name (translated)            Notes\n", "application\n",
        "  Permissions                  network; documents\n",
        "  group                        X-Application\n",
        "  application_id               org.example.Notes\n", "groups\n",
        "  Desktop Entry\n", "    Type                       Application\n",
        "  X-Application\n",
        "    Permissions                network;documents;\n" } },
    { "the locale picks the translated name",
      { "@EX@" },
      0,
      { "locale                         de\n",
        "  Name                         Notes\n",
        "  Name (translated)            Notizen\n" },
      {},
      false,
      { { "LANGUAGE", "de" } } },
    { "--get Exec",
      { "--get", "Exec", "@EX@" },
      0,
      { "notes %U\n" },
      {},
      true },
    { "--get by JSON name",
      { "--get", "application_id" },
      0,
      { "org.example.Notes\n" },
      {},
      true },
    { "--get the translated name",
      { "--get", "Name (translated)" },
      0,
      { "Notizen\n" },
      {},
      true,
      { { "LANGUAGE", "de" } } },
    { "--get a list, one item a line",
      { "--get", "Categories" },
      0,
      { "Office\nUtility\n" },
      {},
      true },
    { "--get a boolean that defaults to true",
      { "--get", "SupportMimeParents" },
      0,
      { "true\n" },
      {},
      true },
    { "--get GROUP/KEY",
      { "--get", "X-Application/Sandboxing" },
      0,
      { "strict\n" },
      {},
      true },
    { "--get a missing key", { "--get", "URL" }, 1, {}, {}, true },
    { "--get a key of a missing group",
      { "--get", "No Such Group/Exec" },
      1,
      {},
      {},
      true },
    { "--get an unknown field",
      { "--get", "NoSuchField" },
      2,
      {},
      { "tolvane-inspect: unknown field \"NoSuchField\"", "  Exec ", " exec\n",
        "  Name (translated) ", " name_translated\n", "  application_id ",
        "GROUP/KEY" } },
    { "two files and a folder, sorted, *.desktop only",
      { "--get", "Name", "@EX@", "@T@/quotes.desktop", "@T@/folder" },
      0,
      { "@EX@: Notes\n", "@T@/quotes.desktop: Quotes\n",
        "@T@/folder/b.desktop: B\n", "@T@/folder/sub/a.desktop: A\n" },
      {},
      true },
    { "every answer of two files, one after the other",
      { "@EX@", "@T@/quotes.desktop" },
      0,
      { "file                           @EX@\n", "  Exec ",
        "\nfile                           @T@/quotes.desktop\n" } },
    { "text escapes control characters only",
      { "@T@/quotes.desktop" },
      0,
      { "  Comment                      tab\\there\\nnext \\x1b[31mred\n",
        "  Exec                         sh -c \"echo hi\" \\ 'x'\n" } },
    { "--get keeps an answer on one line",
      { "--get", "Comment", "@T@/quotes.desktop" },
      0,
      { "tab\\there\\nnext \\x1b[31mred\n" },
      {},
      true },
    { "a missing file is one line, and exits 1",
      { "@T@/missing.desktop" },
      1,
      {},
      { "tolvane-inspect: @T@/missing.desktop", kNotFound },
      true },
    { "a missing file does not stop the others",
      { "--get", "Exec", "@T@/missing.desktop", "@EX@" },
      1,
      { "@EX@: notes %U\n" },
      { "tolvane-inspect: @T@/missing.desktop", kNotFound },
      true },
    { "- reads standard input",
      { "--get", "Exec", "-" },
      0,
      { "from stdin\n" },
      {},
      true,
      {},
      "[Desktop Entry]\nExec=from stdin\n" },
    { "a value that is not UTF-8 is absent",
      { "-" },
      0,
      { "  Desktop Entry\n    Name                       ok\n"
        "    Bad                        (none)\n" },
      {},
      false,
      {},
      "[Desktop Entry]\nName=ok\nBad=\xff\xfe\n" },
    { "standard input that does not load",
      { "-" },
      1,
      {},
      { "tolvane-inspect: standard input: Key file contains line "
        "\xe2\x80\x9cnot "
        "a key file\xe2\x80\x9d which is not a key-value pair, group, or "
        "comment\n" },
      true,
      {},
      "not a key file\n" },
    { "--version",
      { "--version" },
      0,
      { "tolvane-inspect " TOLVANE_VERSION "\n" },
      {},
      true },
    { "--help has a summary and a description",
      { "--help" },
      0,
      { "Usage:\n  tolvane-inspect [OPTION\xe2\x80\xa6] [FILE\xe2\x80\xa6]\n\n"
        "Print every answer",
        "--get=FIELD", "--list", "--json", "--version", "Exit status:" } },
    { "an unknown option", { "--bogus" }, 2, {}, { "--bogus" } },
    { "--list takes no FILE", { "--list", "@EX@" }, 2, {}, { "--list" } },
    { "--list: the first folder that has an ID wins",
      { "--list" },
      0,
      { "kde-two.desktop\tApplication\tTwo high\tfalse\tfalse\t"
        "org.example.Two\t@T@/high/applications/kde/two.desktop\n",
        "one.desktop\tLink\tOne\tfalse\ttrue\t(none)\t"
        "@T@/low/applications/one.desktop\n" },
      {},
      true,
      high_first },
    { "--list: XDG_DATA_HOME comes before XDG_DATA_DIRS",
      { "--list" },
      0,
      { "kde-two.desktop\tApplication\tTwo low\ttrue\tfalse\t(none)\t"
        "@T@/low/applications/kde-two.desktop\n",
        "one.desktop\tLink\tOne\tfalse\ttrue\t(none)\t"
        "@T@/low/applications/one.desktop\n" },
      {},
      true,
      home_first },
  };
  for (const Case &c : cases)
    {
      SCOPED_TRACE (c.name);
      Strv args;
      for (const std::string &a : c.args)
        args.push_back (expand (a));
      Env env;
      for (const auto &[name, value] : c.env)
        env[name] = expand (value);
      Outcome got = inspect (args, env, c.in);
      EXPECT_EQ (got.status, c.status) << got.err;
      Strv out, err;
      for (const std::string &p : c.out)
        out.push_back (expand (p));
      for (const std::string &p : c.err)
        err.push_back (expand (p));
      expect_holds ("stdout", got.out, out, c.whole);
      expect_holds ("stderr", got.err, err, c.whole);
    }
}

JsonNode *
parse (const std::string &text)
{
  g_autoptr (JsonParser) parser = json_parser_new ();
  EXPECT_TRUE (json_parser_load_from_data (parser, text.c_str (), -1, NULL))
      << text;
  JsonNode *root = json_parser_get_root (parser);
  return root ? json_node_copy (root) : json_node_new (JSON_NODE_NULL);
}

bool
snake_case (const char *name)
{
  return *name != '\0' &&
         strspn (name, "abcdefghijklmnopqrstuvwxyz0123456789_") ==
             strlen (name);
}

TEST_F (Inspector, JsonNamesAreSnakeCaseAndValuesTyped)
{
  Outcome got = inspect ({ "--json" }, { { "LANGUAGE", "de" } });
  ASSERT_EQ (got.status, 0) << got.err;
  g_autoptr (JsonNode) root = parse (got.out);
  ASSERT_TRUE (JSON_NODE_HOLDS_OBJECT (root)) << got.out;
  JsonObject *file = json_node_get_object (root);
  EXPECT_STREQ (json_object_get_string_member (file, "locale"), "de");
  JsonObject *desktop = json_object_get_object_member (file, "desktop_entry");
  JsonObject *app = json_object_get_object_member (file, "application");
  ASSERT_TRUE (desktop && app);
  for (JsonObject *section : { file, desktop, app })
    {
      g_autoptr (GList) names = json_object_get_members (section);
      for (GList *n = names; n != NULL; n = n->next)
        EXPECT_TRUE (snake_case (static_cast<const char *> (n->data)))
            << static_cast<const char *> (n->data);
    }
  // The fixed-key accessors and the three the inspector adds.
  EXPECT_EQ (json_object_get_size (desktop) + json_object_get_size (app),
             31u + 3u);
  EXPECT_STREQ (json_object_get_string_member (desktop, "name_translated"),
                "Notizen");
  EXPECT_STREQ (json_object_get_string_member (desktop, "startup_wmclass"),
                "Notes");
  EXPECT_TRUE (json_object_get_null_member (desktop, "url"));
  EXPECT_TRUE (json_object_get_boolean_member (desktop, "startup_notify"));
  JsonArray *mime = json_object_get_array_member (desktop, "mime_type");
  ASSERT_NE (mime, nullptr);
  EXPECT_STREQ (json_array_get_string_element (mime, 1), "text/markdown");
  EXPECT_STREQ (json_object_get_string_member (app, "application_id"),
                "org.example.Notes");

  JsonArray *groups = json_object_get_array_member (file, "groups");
  ASSERT_EQ (json_array_get_length (groups), 2u);
  JsonObject *second = json_array_get_object_element (groups, 1);
  EXPECT_STREQ (json_object_get_string_member (second, "name"),
                "X-Application");
  JsonObject *key = json_array_get_object_element (
      json_object_get_array_member (second, "keys"), 0);
  EXPECT_STREQ (json_object_get_string_member (key, "key"), "OrganizationName");
  EXPECT_STREQ (json_object_get_string_member (key, "value"), "org.example");
}

TEST_F (Inspector, JsonForSeveralFilesAndListIsAnArray)
{
  std::string folder = expand ("@T@/folder");
  Outcome files = inspect ({ "--json", expand ("@EX@"), folder });
  ASSERT_EQ (files.status, 0) << files.err;
  g_autoptr (JsonNode) all = parse (files.out);
  ASSERT_TRUE (JSON_NODE_HOLDS_ARRAY (all)) << files.out;
  EXPECT_EQ (json_array_get_length (json_node_get_array (all)), 3u);

  Outcome get = inspect ({ "--json", "--get", "URL", folder });
  EXPECT_EQ (get.status, 1);
  g_autoptr (JsonNode) urls = parse (get.out);
  ASSERT_TRUE (JSON_NODE_HOLDS_ARRAY (urls)) << get.out;
  EXPECT_TRUE (json_array_get_null_element (json_node_get_array (urls), 0));

  Outcome list = inspect ({ "--list", "--json" },
                          { { "XDG_DATA_HOME", expand ("@T@/home") },
                            { "XDG_DATA_DIRS", expand ("@T@/high:@T@/low") } });
  ASSERT_EQ (list.status, 0) << list.err;
  g_autoptr (JsonNode) entries = parse (list.out);
  ASSERT_TRUE (JSON_NODE_HOLDS_ARRAY (entries)) << list.out;
  JsonArray *array = json_node_get_array (entries);
  ASSERT_EQ (json_array_get_length (array), 2u);
  JsonObject *two = json_array_get_object_element (array, 0);
  EXPECT_STREQ (json_object_get_string_member (two, "id"), "kde-two.desktop");
  EXPECT_STREQ (json_object_get_string_member (two, "type"), "Application");
  EXPECT_STREQ (json_object_get_string_member (two, "name_translated"),
                "Two high");
  EXPECT_FALSE (json_object_get_boolean_member (two, "no_display"));
  EXPECT_STREQ (json_object_get_string_member (two, "application_id"),
                "org.example.Two");
  EXPECT_TRUE (json_object_get_boolean_member (
      json_array_get_object_element (array, 1), "hidden"));
}

// A binary file's first "line" runs to kilobytes of bytes that are not
// text; its message is still one short, printable line.
TEST_F (Inspector, BinaryFileGivesOneShortLine)
{
  std::string bytes = "\x7f"
                      "ELF\x02\x01\x01";
  for (int i = 0; bytes.size () < 13000; i++)
    bytes += static_cast<char> (i % 9 == 0 ? 0x80 + i % 128 : 1 + i % 31);
  std::string path = expand ("@T@/binary.desktop");
  ASSERT_TRUE (
      g_file_set_contents (path.c_str (), bytes.data (), bytes.size (), NULL));

  Outcome got = inspect ({ "--get", "Exec", path, expand ("@EX@") });
  EXPECT_EQ (got.status, 1);
  EXPECT_EQ (got.out, expand ("@EX@: notes %U\n"));
  ASSERT_FALSE (got.err.empty ());
  EXPECT_EQ (got.err.find ('\n'), got.err.size () - 1) << got.err;
  std::string line = got.err.substr (0, got.err.size () - 1);
  EXPECT_EQ (line.rfind ("tolvane-inspect: " + path + ": ", 0), 0u) << line;
  ASSERT_TRUE (g_utf8_validate (line.c_str (), line.size (), NULL)) << line;
  EXPECT_LE (g_utf8_strlen (line.c_str (), -1), 200) << line;
  for (const char *p = line.c_str (); *p != '\0'; p = g_utf8_next_char (p))
    EXPECT_FALSE (g_unichar_iscntrl (g_utf8_get_char (p))) << line;
}

// The manual page renders without a warning and names every JSON key.
TEST_F (Inspector, ManualPage)
{
  const char *page = g_getenv ("TOLVANE_MAN_PAGE");
  g_autofree gchar *groff = g_find_program_in_path ("groff");
  g_autofree gchar *man = g_find_program_in_path ("man");
  if (page == NULL || groff == NULL || man == NULL)
    GTEST_SKIP () << "needs the built page, groff and man";

  Outcome roff = run ({ groff, "-ww", "-z", "-man", page });
  EXPECT_EQ (roff.status, 0);
  EXPECT_EQ (roff.err, "");
  // man's sandbox refuses the preloaded library of a faked clock.
  Outcome shown =
      run ({ man, "--warnings", "-l", page },
           { { "MANWIDTH", "80" }, { "MAN_DISABLE_SECCOMP", "1" } });
  EXPECT_EQ (shown.status, 0);
  EXPECT_EQ (shown.err, "");

  // The inspector lists its fields with their JSON names; the page's
  // source has them whole, where the rendered page may hyphenate them.
  g_autofree gchar *source = NULL;
  ASSERT_TRUE (g_file_get_contents (page, &source, NULL, NULL));
  Outcome fields = inspect ({ "--get", "NoSuchField" });
  g_auto (GStrv) lines = g_strsplit (fields.err.c_str (), "\n", -1);
  int names = 0;
  for (gchar **l = lines; *l != NULL; l++)
    if (g_str_has_prefix (*l, "  "))
      {
        const char *json = strrchr (*l, ' ') + 1;
        EXPECT_NE (strstr (source, json), nullptr) << json;
        names++;
      }
  EXPECT_EQ (names, 34);
  for (const char *text :
       { "--get", "--list", "--json", "--version", "--help", "EXIT STATUS",
         "XDG_DATA_DIRS", "locale", "groups", "file", "id" })
    EXPECT_NE (shown.out.find (text), std::string::npos) << text;
}
} // namespace
