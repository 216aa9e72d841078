// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// Inputs a caller cannot vouch for: odd paths, odd bytes, huge files, and
// NULL where a name is expected. Each either loads with the right answers
// or gives NULL and the one warning; sanitizer and valgrind runs of this
// file show that neither path leaks.
#include "support.h"

#include <errno.h>
#include <glib/gstdio.h>
#include <sys/wait.h>

#include <functional>

namespace
{
// The reason GLib itself gives for rejecting @text, or "" if it loads.
std::string
glib_reason (const std::string &text)
{
  g_autoptr (GKeyFile) kf = g_key_file_new ();
  g_autoptr (GError) error = NULL;
  g_key_file_load_from_data (kf, text.data (), text.size (), G_KEY_FILE_NONE,
                             &error);
  return error ? error->message : "";
}

std::string
glib_reason_for_path (const std::string &path)
{
  g_autoptr (GKeyFile) kf = g_key_file_new ();
  g_autoptr (GError) error = NULL;
  g_key_file_load_from_file (kf, path.c_str (), G_KEY_FILE_NONE, &error);
  return error ? error->message : "";
}

// A literal with its embedded NULs, without the terminating one.
template <size_t N>
std::string
bytes (const char (&literal)[N])
{
  return std::string (literal, N - 1);
}

std::string
repeat (const std::string &piece, size_t times)
{
  std::string out;
  out.reserve (piece.size () * times);
  for (size_t i = 0; i < times; i++)
    out += piece;
  return out;
}

std::string
many_groups (int n)
{
  std::string text;
  for (int i = 0; i < n; i++)
    text +=
        "[Group " + std::to_string (i) + "]\nKey=" + std::to_string (i) + "\n";
  return text;
}

using Check = std::function<void (GCorvelEntry *)>;

struct BufferCase
{
  const char *name;
  std::string bytes;
  bool loads;
  Check check;
};

class Hostile : public LogTest
{
protected:
  void SetUp () override
  {
    LogTest::SetUp ();
    dir = g_dir_make_tmp ("tolvane-hostile-XXXXXX", NULL);
    ASSERT_NE (dir, nullptr);
  }
  void TearDown () override
  {
    g_autoptr (GDir) d = g_dir_open (dir, 0, NULL);
    while (const char *name = d ? g_dir_read_name (d) : NULL)
      {
        g_autofree gchar *path = g_build_filename (dir, name, NULL);
        if (g_file_test (path, G_FILE_TEST_IS_DIR))
          g_rmdir (path);
        else
          g_unlink (path);
      }
    g_rmdir (dir);
    g_free (dir);
    LogTest::TearDown ();
  }
  std::string write (const char *name, const std::string &bytes)
  {
    g_autofree gchar *path = g_build_filename (dir, name, NULL);
    EXPECT_TRUE (
        g_file_set_contents (path, bytes.data (), bytes.size (), NULL));
    return path;
  }
  gchar *dir = nullptr;
};

TEST_F (Hostile, Buffers)
{
  const std::string long_value (1 << 20, 'x');
  const BufferCase cases[] = {
    { "empty", "", true,
      [] (GCorvelEntry *e) {
        gsize n = 99;
        EXPECT_EQ (take (g_corvel_entry_groups (e, &n)), Strv{});
        EXPECT_EQ (n, 0u);
        EXPECT_EQ (take (g_corvel_entry_get_start_group (e)), std::nullopt);
        EXPECT_FALSE (g_corvel_entry_get_support_mime_parents (e));
      } },
    { "only comments", "# one\n\n# two\n", true,
      [] (GCorvelEntry *e) {
        EXPECT_EQ (take (g_corvel_entry_groups (e, NULL)), Strv{});
      } },
    { "byte order mark", "\xef\xbb\xbf[Desktop Entry]\nName=x\n", false, {} },
    { "keys before the first group", "Name=x\n[Desktop Entry]\n", false, {} },
    { "binary garbage",
      bytes ("\x7f"
             "ELF\x02\x01\x01\x00\x00\x00\n=\x01\x02"),
      false,
      {} },
    { "control bytes without a newline", bytes ("\x00\x01\x02junk"), true,
      [] (GCorvelEntry *e) {
        EXPECT_EQ (take (g_corvel_entry_groups (e, NULL)), Strv{});
      } },
    { "invalid UTF-8 in a value", "[Desktop Entry]\nName=\xff\xfe\nIcon=ok\n",
      true,
      [] (GCorvelEntry *e) {
        EXPECT_EQ (take (g_corvel_entry_get_name_unlocalized (e)),
                   std::nullopt);
        EXPECT_EQ (take (g_corvel_entry_get_icon (e)), "ok");
      } },
    { "invalid UTF-8 in a group name", "[Gr\xffoup]\nName=x\n", true,
      [] (GCorvelEntry *e) {
        EXPECT_EQ (take (g_corvel_entry_value (e, "Gr\xffoup", "Name")), "x");
      } },
    { "embedded NUL", bytes ("[Desktop Entry]\nName=a\0b\nType=App\n"), true,
      [] (GCorvelEntry *e) {
        EXPECT_EQ (take (g_corvel_entry_get_name_unlocalized (e)), "a");
        EXPECT_EQ (take (g_corvel_entry_get_app_type (e)), "App");
      } },
    { "CRLF line ends", "[Desktop Entry]\r\nName=x\r\nTerminal=true\r\n", true,
      [] (GCorvelEntry *e) {
        EXPECT_EQ (take (g_corvel_entry_get_name_unlocalized (e)), "x");
        EXPECT_TRUE (g_corvel_entry_get_terminal (e));
      } },
    { "duplicate groups and keys",
      "[X-Tarnhold]\nApplicationName=a\nApplicationName=b\n"
      "[Desktop Entry]\n[X-Tarnhold]\nOrganizationName=org\n",
      true,
      [] (GCorvelEntry *e) {
        EXPECT_EQ (take (g_corvel_entry_get_application_id (e)), "org.b");
        EXPECT_EQ (take (g_corvel_entry_groups (e, NULL)),
                   (Strv{ "X-Tarnhold", "Desktop Entry" }));
      } },
    { "one 1 MiB line", "[Desktop Entry]\nExec=" + long_value + "\n", true,
      [&long_value] (GCorvelEntry *e) {
        EXPECT_EQ (take (g_corvel_entry_get_exec (e)), long_value);
      } },
    { "100,000 groups", many_groups (100000), true,
      [] (GCorvelEntry *e) {
        gsize n = 0;
        g_strfreev (g_corvel_entry_groups (e, &n));
        EXPECT_EQ (n, 100000u);
        EXPECT_EQ (take (g_corvel_entry_value (e, "Group 99999", "Key")),
                   "99999");
        EXPECT_EQ (take (g_corvel_entry_get_app_name (e)), std::nullopt);
      } },
  };
  for (const BufferCase &c : cases)
    {
      SCOPED_TRACE (c.name);
      EntryPtr entry (
          g_corvel_entry_new_from_bytes (c.bytes.data (), c.bytes.size ()));
      if (c.loads)
        {
          ASSERT_NE (entry, nullptr);
          c.check (entry.get ());
        }
      else
        {
          EXPECT_EQ (entry, nullptr);
          expect_one_log (G_LOG_LEVEL_WARNING,
                          "Could not load desktop entry from data: " +
                              glib_reason (c.bytes));
        }
    }

  // A zero length reads nothing, whatever the pointer holds.
  EntryPtr empty (g_corvel_entry_new_from_bytes ("[A]\nK=v\n", 0));
  ASSERT_NE (empty, nullptr);
  EXPECT_EQ (take (g_corvel_entry_groups (empty.get (), NULL)), Strv{});
}

TEST_F (Hostile, PathsThatDoNotLoad)
{
  struct Case
  {
    const char *name;
    std::string path;
  } cases[] = {
    { "missing", std::string (dir) + "/missing.desktop" },
    { "directory", dir },
    { "empty path", "" },
    { "keys before a group", write ("bad.desktop", "Name=x\n") },
  };
  for (const Case &c : cases)
    {
      SCOPED_TRACE (c.name);
      std::string reason = glib_reason_for_path (c.path);
      ASSERT_NE (reason, "");
      EXPECT_EQ (g_corvel_entry_new_from_filename (c.path.c_str ()), nullptr);
      expect_one_log (G_LOG_LEVEL_WARNING,
                      "Could not load desktop entry from \"" + c.path +
                          "\": " + reason);
    }
}

TEST_F (Hostile, UnreadableFile)
{
  std::string path = write ("secret.desktop", "[Desktop Entry]\nName=x\n");
  ASSERT_EQ (g_chmod (path.c_str (), 0), 0);
  ASSERT_EQ (g_chmod (dir, 0755), 0);
  const std::string want = "Could not load desktop entry from \"" + path +
                           "\": " + g_strerror (EACCES);
  // Root reads any file, so the probe drops to "nobody" first.
  const char *probe = g_getenv ("TOLVANE_LOAD_PROBE");
  ASSERT_NE (probe, nullptr) << "TOLVANE_LOAD_PROBE names the load probe";
  std::vector<const char *> argv;
  if (const char *wrapper = g_getenv ("TOLVANE_EXE_WRAPPER"))
    argv.push_back (wrapper);
  for (const char *arg : { probe, path.c_str (), want.c_str () })
    argv.push_back (arg);
  argv.push_back (NULL);
  gint status = 0;
  g_autoptr (GError) error = NULL;
  ASSERT_TRUE (g_spawn_sync (NULL, const_cast<gchar **> (argv.data ()), NULL,
                             G_SPAWN_SEARCH_PATH, NULL, NULL, NULL, NULL,
                             &status, &error))
      << error->message;
  ASSERT_TRUE (WIFEXITED (status));
  if (WEXITSTATUS (status) == 77)
    GTEST_SKIP () << "cannot drop root privileges to test an unreadable file";
  EXPECT_EQ (WEXITSTATUS (status), 0) << "expected NULL and: " << want;
}

TEST_F (Hostile, FiftyMebibyteFile)
{
  // About 50 MiB of groups with translated names, as a huge file would be.
  std::string group = "[Desktop Entry]\nName=n\nName[de]=n\nExec=e %U\n";
  std::string text =
      repeat ("[G]\n" + std::string (80, 'k') + "=v\n", (50u << 20) / 88);
  text += group;
  std::string path = write ("huge.desktop", text);
  EntryPtr entry (g_corvel_entry_new_from_filename (path.c_str ()));
  ASSERT_NE (entry, nullptr);
  EXPECT_EQ (take (g_corvel_entry_get_exec (entry.get ())), "e %U");
  EXPECT_EQ (take (g_corvel_entry_get_start_group (entry.get ())), "G");
}

// NULL names go to GKeyFile as they are: whatever it reports, the library
// reports the same, and nothing crashes.
TEST_F (Hostile, NullNamesReachGKeyFileUnchanged)
{
  const char text[] = "[Desktop Entry]\nName=x\n[X-Application]\nK=v\n";
  g_autoptr (GKeyFile) kf = g_key_file_new ();
  ASSERT_TRUE (g_key_file_load_from_data (kf, text, -1, G_KEY_FILE_NONE, NULL));
  EntryPtr entry (g_corvel_entry_new_from_keyfile (kf));
  GCorvelEntry *e = entry.get ();
  const char *de = "Desktop Entry", *app = "X-Application";

  struct Case
  {
    const char *name;
    std::function<bool ()> ours, glibs; // true when the answer is absent
  } cases[] = {
    { "value key", [&] { return !take (g_corvel_entry_value (e, de, NULL)); },
      [&] { return !take (g_key_file_get_string (kf, de, NULL, NULL)); } },
    { "strv key",
      [&] { return !take (g_corvel_entry_strv_value (e, de, NULL, NULL)); },
      [&] {
        return !take (g_key_file_get_string_list (kf, de, NULL, NULL, NULL));
      } },
    { "bool key", [&] { return !g_corvel_entry_bool_value (e, de, NULL); },
      [&] { return !g_key_file_get_boolean (kf, de, NULL, NULL); } },
    { "locale group",
      [&] {
        return !take (g_corvel_entry_get_locale_string (e, NULL, "Name"));
      },
      [&] {
        return !take (
            g_key_file_get_locale_string (kf, NULL, "Name", NULL, NULL));
      } },
    { "locale key",
      [&] { return !take (g_corvel_entry_get_locale_string (e, de, NULL)); },
      [&] {
        return !take (g_key_file_get_locale_string (kf, de, NULL, NULL, NULL));
      } },
    { "contains group", [&] { return !g_corvel_entry_contains (e, NULL, "K"); },
      [&] { return !g_key_file_has_key (kf, NULL, "K", NULL); } },
    { "contains key", [&] { return !g_corvel_entry_contains (e, de, NULL); },
      [&] { return !g_key_file_has_key (kf, de, NULL, NULL); } },
    { "group keys",
      [&] { return !take (g_corvel_entry_group_keys (e, NULL, NULL)); },
      [&] { return !take (g_key_file_get_keys (kf, NULL, NULL, NULL)); } },
    { "app str key",
      [&] { return !take (g_corvel_entry_app_str_value (e, NULL)); },
      [&] { return !take (g_key_file_get_string (kf, app, NULL, NULL)); } },
    { "app strv key",
      [&] { return !take (g_corvel_entry_app_strv_value (e, NULL, NULL)); },
      [&] {
        return !take (g_key_file_get_string_list (kf, app, NULL, NULL, NULL));
      } },
    { "app bool key", [&] { return !g_corvel_entry_app_bool_value (e, NULL); },
      [&] { return !g_key_file_get_boolean (kf, app, NULL, NULL); } },
  };
  for (const Case &c : cases)
    {
      SCOPED_TRACE (c.name);
      EXPECT_TRUE (c.glibs ());
      std::vector<LogRecord> want = take_logs ();
      EXPECT_TRUE (c.ours ());
      std::vector<LogRecord> got = take_logs ();
      ASSERT_EQ (got.size (), want.size ());
      for (size_t i = 0; i < got.size (); i++)
        {
          EXPECT_EQ (got[i].domain, want[i].domain);
          EXPECT_EQ (got[i].level, want[i].level);
          EXPECT_EQ (got[i].message, want[i].message);
        }
    }
}
} // namespace
