// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// Inputs a caller cannot vouch for: odd paths, odd bytes, huge files, and
// NULL where a name is expected. Each either loads with the right answers
// or gives NULL and the one warning; sanitizer and valgrind runs of this
// file show that neither path leaks.
#include "support.h"

#include <errno.h>
#include <glib/gstdio.h>
#include <locale.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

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

class Hostile : public LogTest
{
protected:
  std::string write (const char *name, const std::string &bytes)
  {
    return tree.file (name, bytes);
  }
  // A Unix socket, left in the file system after its descriptor is closed.
  std::string socket_file (const char *name)
  {
    std::string path = tree.at (name);
    struct sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    EXPECT_LT (path.size (), sizeof addr.sun_path);
    memcpy (addr.sun_path, path.c_str (),
            MIN (path.size () + 1, sizeof addr.sun_path));
    int fd = socket (AF_UNIX, SOCK_STREAM, 0);
    EXPECT_GE (fd, 0);
    EXPECT_EQ (bind (fd, (struct sockaddr *) &addr, sizeof addr), 0);
    close (fd);
    return path;
  }
  TempTree tree;
};

struct BufferCase
{
  const char *name;
  std::string bytes;
  bool loads;
  void (*check) (GCorvelEntry *); // when it loads
  friend void PrintTo (const BufferCase &c, std::ostream *os) { *os << c.name; }
};

const std::string kLongValue (1 << 20, 'x');

// Built when the tests are registered: two of them are megabytes long.
std::vector<BufferCase>
buffer_cases ()
{
  return {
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
    { "byte order mark", "\xef\xbb\xbf[Desktop Entry]\nName=x\n", false,
      nullptr },
    { "keys before the first group", "Name=x\n[Desktop Entry]\n", false,
      nullptr },
    { "binary garbage",
      bytes ("\x7f"
             "ELF\x02\x01\x01\x00\x00\x00\n=\x01\x02"),
      false, nullptr },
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
    { "one 1 MiB line", "[Desktop Entry]\nExec=" + kLongValue + "\n", true,
      [] (GCorvelEntry *e) {
        EXPECT_EQ (take (g_corvel_entry_get_exec (e)), kLongValue);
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
}

class Buffer : public LogTest, public ::testing::WithParamInterface<BufferCase>
{
};

TEST_P (Buffer, LoadsWithTheRightAnswersOrWarnsOnce)
{
  const BufferCase &c = GetParam ();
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

INSTANTIATE_TEST_SUITE_P (Table, Buffer, ::testing::ValuesIn (buffer_cases ()),
                          CaseName ());

// A zero length reads nothing, whatever the pointer holds.
TEST_F (Hostile, ZeroLengthBufferIsEmpty)
{
  EntryPtr empty (g_corvel_entry_new_from_bytes ("[A]\nK=v\n", 0));
  ASSERT_NE (empty, nullptr);
  EXPECT_EQ (take (g_corvel_entry_groups (empty.get (), NULL)), Strv{});
}

// A path in the test's folder that does not load: @file is written with
// @contents when they are given, NULL names the folder itself.
struct PathCase
{
  const char *name, *file, *contents;
  friend void PrintTo (const PathCase &c, std::ostream *os) { *os << c.name; }
};

class PathThatDoesNotLoad : public Hostile,
                            public ::testing::WithParamInterface<PathCase>
{
};

TEST_P (PathThatDoesNotLoad, WarnsOnceWithGLibsReason)
{
  const PathCase &c = GetParam ();
  std::string path = tree.path ();
  if (c.file != NULL)
    path = c.contents != NULL ? write (c.file, c.contents)
           : *c.file == 0     ? ""
                              : path + "/" + c.file;
  std::string reason = glib_reason_for_path (path);
  ASSERT_NE (reason, "");
  EXPECT_EQ (g_corvel_entry_new_from_filename (path.c_str ()), nullptr);
  expect_one_log (G_LOG_LEVEL_WARNING, "Could not load desktop entry from \"" +
                                           path + "\": " + reason);
}

const PathCase kPathCases[] = {
  { "missing", "missing.desktop", NULL },
  { "directory", NULL, NULL },
  { "empty path", "", NULL },
  { "keys before a group", "bad.desktop", "Name=x\n" },
};
INSTANTIATE_TEST_SUITE_P (Table, PathThatDoesNotLoad,
                          ::testing::ValuesIn (kPathCases), CaseName ());

// Loads @path in the load probe, a process of its own, which exits 0 when
// the load gives NULL and exactly the warning @want, and TOLVANE_TEST_SKIP
// when root cannot drop its privileges. The alarm, which outlives exec, ends
// a probe whose load never returns; that gives -1.
int
load_in_probe (const std::string &path, const std::string &want)
{
  const char *probe = g_getenv ("TOLVANE_LOAD_PROBE");
  EXPECT_NE (probe, nullptr) << "TOLVANE_LOAD_PROBE names the load probe";
  if (probe == NULL)
    return -1;
  std::vector<const char *> argv;
  if (const char *wrapper = g_getenv ("TOLVANE_EXE_WRAPPER"))
    argv.push_back (wrapper);
  for (const char *arg : { probe, path.c_str (), want.c_str () })
    argv.push_back (arg);
  argv.push_back (NULL);
  gint status = 0;
  g_autoptr (GError) error = NULL;
  bool spawned = g_spawn_sync (
      NULL, const_cast<gchar **> (argv.data ()), NULL, G_SPAWN_SEARCH_PATH,
      [] (gpointer) { alarm (20); }, NULL, NULL, NULL, &status, &error);
  EXPECT_TRUE (spawned) << error->message;
  return spawned && WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

TEST_F (Hostile, UnreadableFile)
{
  std::string path = write ("secret.desktop", "[Desktop Entry]\nName=x\n");
  ASSERT_EQ (g_chmod (path.c_str (), 0), 0);
  const std::string want = "Could not load desktop entry from \"" + path +
                           "\": " + g_strerror (EACCES);
  // Root reads any file, so the probe drops to "nobody" first.
  int status = load_in_probe (path, want);
  if (status == TOLVANE_TEST_SKIP)
    GTEST_SKIP () << "cannot drop root privileges to test an unreadable file";
  EXPECT_EQ (status, 0) << "expected NULL and: " << want;
}

// Neither regular files nor folders: opening a FIFO that has no writer
// waits for one, so each load runs in the probe. All are turned away with
// the reason GLib gives for a folder, before anything is opened.
TEST_F (Hostile, SpecialFilesAreTurnedAwayWithoutBlocking)
{
  std::string fifo = tree.fifo ("fifo.desktop");
  std::string link = tree.link ("link.desktop", fifo);
  std::string sock = socket_file ("socket.desktop");

  std::string reason = glib_reason_for_path (tree.path ());
  ASSERT_NE (reason, "");
  for (const std::string &path :
       { fifo, link, sock, std::string ("/dev/null") })
    {
      int status = load_in_probe (path, "Could not load desktop entry from \"" +
                                            path + "\": " + reason);
      if (status == TOLVANE_TEST_SKIP)
        GTEST_SKIP () << "cannot drop root privileges for the probe";
      EXPECT_EQ (status, 0)
          << escaped (path) << ": expected NULL and: " << reason
          << (status == -1 ? " (the load blocked)" : "");
    }
}

// The reason is GLib's own text in GLib's translation. A socket does not
// block, so it loads here, in the test's own locale.
TEST_F (Hostile, SpecialFileReasonIsInGLibsTranslation)
{
  std::string sock = socket_file ("socket.desktop");
  ScopedEnv language ("LANGUAGE", "de");
  std::string locale = setlocale (LC_ALL, NULL);
  setlocale (LC_ALL, "");
  std::string reason = glib_reason_for_path (tree.path ());
  EntryPtr entry (g_corvel_entry_new_from_filename (sock.c_str ()));
  setlocale (LC_ALL, locale.c_str ());
  EXPECT_EQ (entry, nullptr);
  // Where GLib's German messages do not apply (not installed, or a C
  // locale that ignores LANGUAGE, as on newer C libraries), both texts are
  // the English one and the check is the plain one.
  expect_one_log (G_LOG_LEVEL_WARNING, "Could not load desktop entry from \"" +
                                           sock + "\": " + reason);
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
constexpr const char *kDe = "Desktop Entry", *kApp = "X-Application";

struct NullNameCase
{
  const char *name;
  // true when the answer is absent
  bool (*ours) (GCorvelEntry *e);
  bool (*glibs) (GKeyFile *kf);
  friend void PrintTo (const NullNameCase &c, std::ostream *os)
  {
    *os << c.name;
  }
};

class NullName : public LogTest,
                 public ::testing::WithParamInterface<NullNameCase>
{
};

TEST_P (NullName, ReachesGKeyFileUnchanged)
{
  const char text[] = "[Desktop Entry]\nName=x\n[X-Application]\nK=v\n";
  g_autoptr (GKeyFile) kf = g_key_file_new ();
  ASSERT_TRUE (g_key_file_load_from_data (kf, text, -1, G_KEY_FILE_NONE, NULL));
  EntryPtr entry (g_corvel_entry_new_from_keyfile (kf));

  EXPECT_TRUE (GetParam ().glibs (kf));
  std::vector<LogRecord> want = take_logs ();
  EXPECT_TRUE (GetParam ().ours (entry.get ()));
  std::vector<LogRecord> got = take_logs ();
  ASSERT_EQ (got.size (), want.size ());
  for (size_t i = 0; i < got.size (); i++)
    {
      EXPECT_EQ (got[i].domain, want[i].domain);
      EXPECT_EQ (got[i].level, want[i].level);
      EXPECT_EQ (got[i].message, want[i].message);
    }
}

const NullNameCase kNullNameCases[] = {
  { "value key",
    [] (GCorvelEntry *e) {
      return !take (g_corvel_entry_value (e, kDe, NULL));
    },
    [] (GKeyFile *kf) {
      return !take (g_key_file_get_string (kf, kDe, NULL, NULL));
    } },
  { "strv key",
    [] (GCorvelEntry *e) {
      return !take (g_corvel_entry_strv_value (e, kDe, NULL, NULL));
    },
    [] (GKeyFile *kf) {
      return !take (g_key_file_get_string_list (kf, kDe, NULL, NULL, NULL));
    } },
  { "bool key",
    [] (GCorvelEntry *e) { return !g_corvel_entry_bool_value (e, kDe, NULL); },
    [] (GKeyFile *kf) {
      return !g_key_file_get_boolean (kf, kDe, NULL, NULL);
    } },
  { "locale group",
    [] (GCorvelEntry *e) {
      return !take (g_corvel_entry_get_locale_string (e, NULL, "Name"));
    },
    [] (GKeyFile *kf) {
      return !take (
          g_key_file_get_locale_string (kf, NULL, "Name", NULL, NULL));
    } },
  { "locale key",
    [] (GCorvelEntry *e) {
      return !take (g_corvel_entry_get_locale_string (e, kDe, NULL));
    },
    [] (GKeyFile *kf) {
      return !take (g_key_file_get_locale_string (kf, kDe, NULL, NULL, NULL));
    } },
  { "contains group",
    [] (GCorvelEntry *e) { return !g_corvel_entry_contains (e, NULL, "K"); },
    [] (GKeyFile *kf) { return !g_key_file_has_key (kf, NULL, "K", NULL); } },
  { "contains key",
    [] (GCorvelEntry *e) { return !g_corvel_entry_contains (e, kDe, NULL); },
    [] (GKeyFile *kf) { return !g_key_file_has_key (kf, kDe, NULL, NULL); } },
  { "group keys",
    [] (GCorvelEntry *e) {
      return !take (g_corvel_entry_group_keys (e, NULL, NULL));
    },
    [] (GKeyFile *kf) {
      return !take (g_key_file_get_keys (kf, NULL, NULL, NULL));
    } },
  { "app str key",
    [] (GCorvelEntry *e) {
      return !take (g_corvel_entry_app_str_value (e, NULL));
    },
    [] (GKeyFile *kf) {
      return !take (g_key_file_get_string (kf, kApp, NULL, NULL));
    } },
  { "app strv key",
    [] (GCorvelEntry *e) {
      return !take (g_corvel_entry_app_strv_value (e, NULL, NULL));
    },
    [] (GKeyFile *kf) {
      return !take (g_key_file_get_string_list (kf, kApp, NULL, NULL, NULL));
    } },
  { "app bool key",
    [] (GCorvelEntry *e) { return !g_corvel_entry_app_bool_value (e, NULL); },
    [] (GKeyFile *kf) {
      return !g_key_file_get_boolean (kf, kApp, NULL, NULL);
    } },
};
INSTANTIATE_TEST_SUITE_P (Table, NullName, ::testing::ValuesIn (kNullNameCases),
                          CaseName ());
} // namespace
