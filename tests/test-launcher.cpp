// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// libtolvane-launcher: loading with a reason, any language, the walk of the
// XDG folders and should-show, over small trees in a temporary folder.
#include "support.h"

#include "launcher-hooks.h"
#include "tolvane-launcher.h"

#include <glib/gstdio.h>

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <pthread.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// The entry most tests build on, 55 bytes long. Its Name and Exec are what the load tests look
// for, and padded() counts on its size.
const std::string kGood = "[Desktop Entry]\nType=Application\nName=Notes\n"
                          "Exec=notes\n";

// An error as "DOMAIN CODE: message", or "none".
std::string
describe (const GError *error)
{
  if (error == NULL)
    return "none";
  // Domain, code and message in one string, so a single comparison covers all three. For ENOENT it
  // reads "g-file-error-quark 4: No such file or directory".
  return std::string (g_quark_to_string (error->domain)) + " " +
         std::to_string (error->code) + ": " + error->message;
}

// The description expected for a failed system call: GLib's file error code for the errno and the
// bare g_strerror() text, with no path in it.
std::string
file_error (int errsv)
{
  // A GError on the stack that borrows its message. describe() only reads it, and it must not be
  // handed to g_error_free().
  GError error = { G_FILE_ERROR, g_file_error_from_errno (errsv),
                   const_cast<gchar *> (g_strerror (errsv)) };
  return describe (&error);
}

// The same for key file errors. The message is borrowed from the argument, which outlives the call
// to describe().
std::string
key_file_error (GKeyFileError code, const std::string &message)
{
  GError error = { G_KEY_FILE_ERROR, code,
                   const_cast<gchar *> (message.c_str ()) };
  return describe (&error);
}

// What loading @path gives: the entry's Name, or the error.
std::string
load_answer (const std::string &path)
{
  g_autoptr (GError) error = NULL;
  g_autoptr (GCorvelEntry) entry =
      tolvane_entry_load (path.c_str (), G_KEY_FILE_NONE, &error);
  if (entry == NULL)
    return describe (error);
  // A load that succeeds must leave the error location untouched.
  EXPECT_EQ (error, nullptr);
  // The unlocalized name, so the answer does not depend on the language the tests run in.
  return "Name=" +
         take (g_corvel_entry_get_name_unlocalized (entry)).value_or ("(none)");
}

// GKeyFile's own reason for @text.
std::string
glib_parse_error (const std::string &text)
{
  // Asks GKeyFile directly instead of spelling out its message, so the expected text follows the
  // installed GLib and its language. The text must be one that fails to parse.
  g_autoptr (GKeyFile) key_file = g_key_file_new ();
  g_autoptr (GError) error = NULL;
  EXPECT_FALSE (g_key_file_load_from_data (key_file, text.data (), text.size (),
                                           G_KEY_FILE_NONE, &error));
  return describe (error);
}

// ---- Loading ----

// GLib's own words, translated as GLib translates them.
std::string
not_regular ()
{
  // The text goes through GLib's own translation domain, so the expected message is in whatever
  // language GLib would use.
  GError error = { G_FILE_ERROR, G_FILE_ERROR_INVAL,
                   const_cast<gchar *> (
                       g_dgettext ("glib20", "Not a regular file")) };
  return describe (&error);
}

// The error of a file or a buffer past TOLVANE_ENTRY_MAX_SIZE.
std::string
too_large ()
{
  // The number in the message comes from the same constant that sets the limit, so changing the
  // limit needs no change here.
  std::string message = "Larger than " +
                        std::to_string (TOLVANE_ENTRY_MAX_SIZE) +
                        " bytes, the most a desktop entry may hold";
  GError error = { G_FILE_ERROR, G_FILE_ERROR_FAILED,
                   const_cast<gchar *> (message.c_str ()) };
  return describe (&error);
}

// An empty a.desktop that ftruncate makes @size bytes long: sparse, so that
// no gigabyte is written.
std::string
sparse (const TempTree &t, off_t size)
{
  std::string path = t.file ("a.desktop", "");
  // ftruncate() needs a descriptor open for writing. The file already exists and is empty at this
  // point.
  int fd = open (path.c_str (), O_WRONLY | O_CLOEXEC);
  EXPECT_GE (fd, 0) << g_strerror (errno);
  EXPECT_EQ (ftruncate (fd, size), 0) << g_strerror (errno);
  close (fd);
  return path;
}

// kGood after a comment that makes it @size bytes long.
std::string
padded (size_t size)
{
  // '#', the filler and a newline take size - 55 bytes, and kGood the last 55. For 16384 the
  // filler is 16327 characters. A size below 57 would wrap around, as the arithmetic is unsigned.
  return "#" + std::string (size - kGood.size () - 2, 'x') + "\n" + kGood;
}

// Both halves of a row are functions: the path depends on a tree that exists only while the test
// runs, and the expected text on the messages of the running system.
struct LoadCase
{
  const char *name;
  // Makes the path to load below the tree; returns it.
  std::string (*make) (const TempTree &tree);
  // Evaluated by the test itself, and compared with the string that load_answer() gives.
  std::string (*want) ();
  friend void PrintTo (const LoadCase &c, std::ostream *os) { *os << c.name; }
};

// Used by the Load tests and again by LoadDescriptors, each time with a fresh tree, so a row must
// not depend on anything it did before.
const LoadCase kLoadCases[] = {
  { "good", [] (const TempTree &t) { return t.file ("a.desktop", kGood); },
    [] { return std::string ("Name=Notes"); } },
  // Read on the stack up to 16 KiB, beyond it on the heap: both sides of
  // the edge, and a file that needs the heap buffer to grow twice.
  { "fills_the_stack_buffer",
    [] (const TempTree &t) { return t.file ("a.desktop", padded (16384)); },
    [] { return std::string ("Name=Notes"); } },
  { "one_byte_past_the_stack_buffer",
    [] (const TempTree &t) { return t.file ("a.desktop", padded (16385)); },
    [] { return std::string ("Name=Notes"); } },
  { "large",
    [] (const TempTree &t) { return t.file ("a.desktop", padded (100000)); },
    [] { return std::string ("Name=Notes"); } },
  // The limit: a file the size of it loads, one byte more is refused,
  // whether its size says so (read no further) or not.
  { "at_the_limit",
    [] (const TempTree &t) {
      // The size is exactly the limit, and the last bytes are kGood, so the right name shows that
      // the file was read to its end.
      return t.file ("a.desktop", padded (TOLVANE_ENTRY_MAX_SIZE));
    },
    [] { return std::string ("Name=Notes"); } },
  { "one_byte_past_the_limit",
    [] (const TempTree &t) {
      return t.file ("a.desktop", padded (TOLVANE_ENTRY_MAX_SIZE + 1));
    },
    too_large },
  { "sparse_terabyte",
    [] (const TempTree &t) { return sparse (t, (off_t) 1 << 40); }, too_large },
  // Its size says 0, and it holds 8 bytes for each page of the address
  // space.
  { "link_to_pagemap",
    [] (const TempTree &t) {
      return t.link ("a.desktop", "/proc/self/pagemap");
    },
    too_large },
  // A regular file that opens and then fails to read.
  { "proc_mem",
    [] (const TempTree &) { return std::string ("/proc/self/mem"); },
    [] { return file_error (EIO); } },
  { "link_to_good",
    [] (const TempTree &t) {
      // The link's text is relative to the folder that holds the link, so it points to the file
      // made just before.
      t.file ("real/a.desktop", kGood);
      return t.link ("a.desktop", "real/a.desktop");
    },
    [] { return std::string ("Name=Notes"); } },
  { "folder", [] (const TempTree &t) { return t.dir ("a.desktop"); },
    [] { return file_error (EISDIR); } },
  { "link_to_folder",
    [] (const TempTree &t) {
      t.dir ("real");
      return t.link ("a.desktop", "real");
    },
    [] { return file_error (EISDIR); } },
  // Opening it would wait for a writer forever.
  { "fifo", [] (const TempTree &t) { return t.fifo ("a.desktop"); },
    not_regular },
  { "device", [] (const TempTree &) { return std::string ("/dev/null"); },
    not_regular },
  { "missing", [] (const TempTree &t) { return t.at ("a.desktop"); },
    [] { return file_error (ENOENT); } },
  { "dangling_link",
    [] (const TempTree &t) { return t.link ("a.desktop", "nowhere"); },
    [] { return file_error (ENOENT); } },
  { "below_a_file",
    [] (const TempTree &t) {
      // The path leads through a regular file as if it were a folder, which the system answers
      // with ENOTDIR, not ENOENT.
      t.file ("plain", kGood);
      return t.at ("plain/a.desktop");
    },
    [] { return file_error (ENOTDIR); } },
  { "no_desktop_entry_group",
    [] (const TempTree &t) {
      // The text parses, so this is not GKeyFile's parse error but the separate complaint about
      // the absent group.
      return t.file ("a.desktop", "[Other]\nName=x\n");
    },
    [] {
      return key_file_error (G_KEY_FILE_ERROR_GROUP_NOT_FOUND,
                             "No \"Desktop Entry\" group");
    } },
  { "empty_file", [] (const TempTree &t) { return t.file ("a.desktop", ""); },
    [] {
      // An empty file gets the same answer as one that has only other groups.
      return key_file_error (G_KEY_FILE_ERROR_GROUP_NOT_FOUND,
                             "No \"Desktop Entry\" group");
    } },
  { "parse_error",
    [] (const TempTree &t) { return t.file ("a.desktop", "Name=x\n"); },
    [] { return glib_parse_error ("Name=x\n"); } },
};

class Load : public LogTest, public ::testing::WithParamInterface<LoadCase>
{
};

// One comparison covers both outcomes, since load_answer() turns an entry and an error alike into
// a string.
TEST_P (Load, GivesTheEntryOrTheReasonWithoutLogging)
{
  TempTree tree;
  // A load that blocks ends the program instead of hanging the suite.
  alarm (20);
  EXPECT_EQ (load_answer (GetParam ().make (tree)), GetParam ().want ());
  // Cancels the pending signal, which would otherwise end the program during a later test.
  alarm (0);
}

INSTANTIATE_TEST_SUITE_P (Launcher, Load, ::testing::ValuesIn (kLoadCases),
                          CaseName ());

// How many descriptors the process has open.
size_t
open_descriptors ()
{
  // Counts the names in /proc/self/fd. The descriptor that reads this folder is included each
  // time, so it cancels out when two counts are compared.
  size_t count = 0;
  GDir *dir = g_dir_open ("/proc/self/fd", 0, NULL);
  EXPECT_NE (dir, nullptr);
  while (dir != NULL && g_dir_read_name (dir) != NULL)
    count++;
  if (dir != NULL)
    g_dir_close (dir);
  return count;
}

TEST (LoadDescriptors, EveryAnswerClosesWhatTheLoadOpened)
{
  // Among them the failures after the open: a read that fails (EIO), the
  // size limit met while reading.
  for (const LoadCase &c : kLoadCases)
    {
      SCOPED_TRACE (c.name);
      TempTree tree;
      std::string path = c.make (tree);
      // Taken after the case has been built, so the comparison covers the load alone.
      size_t before = open_descriptors ();
      EXPECT_EQ (load_answer (path), c.want ());
      EXPECT_EQ (open_descriptors (), before);
    }
}

// ---- A file swapped between the check and the open ----

// What the hook swaps a.desktop, a link to real/a.desktop when the load
// checks it, for.
struct SwapCase
{
  // Each row says how the load opens the file after the swap, what the link then points to and
  // what the load must answer.
  const char *name;
  // Returned by the hook to the load, which opens by name when it is true.
  bool by_name;   // opened by its name, as where /proc is missing
  const char *to; // below the tree, or absolute
  std::string (*want) ();
  friend void PrintTo (const SwapCase &c, std::ostream *os) { *os << c.name; }
};

// The first three rows open through the descriptor, so the swap must make no difference. The
// others open by name: a new link to the same file still loads, and another regular file gives
// EAGAIN.
const SwapCase kSwapCases[] = {
  // Read through the checked descriptor: what was checked is read, and
  // nothing else is opened.
  { "checked_file_read_not_another", false, "other.desktop",
    [] { return std::string ("Name=Notes"); } },
  { "checked_file_read_not_a_device", false, "/dev/zero",
    [] { return std::string ("Name=Notes"); } },
  { "checked_file_read_not_a_fifo", false, "fifo",
    [] { return std::string ("Name=Notes"); } },
  // By name, the open file is checked again.
  { "by_name_unswapped", true, "real/a.desktop",
    [] { return std::string ("Name=Notes"); } },
  { "by_name_another_file", true, "other.desktop",
    [] { return file_error (EAGAIN); } },
  { "by_name_fifo", true, "fifo", not_regular },
  { "by_name_device", true, "/dev/zero", not_regular },
  { "by_name_folder", true, "folder", [] { return file_error (EISDIR); } },
  { "by_name_gone", true, "nowhere", [] { return file_error (ENOENT); } },
};

// Installs a hook that tolvane_entry_load() calls between its check and its open. The hook has no
// user data argument, so it finds the running fixture through the static pointer current.
class Swap : public LogTest, public ::testing::WithParamInterface<SwapCase>
{
protected:
  void SetUp () override
  {
    LogTest::SetUp ();
    // All targets are made before the link, so whichever row runs finds its replacement ready.
    // "nowhere" is not created on purpose.
    tree.file ("real/a.desktop", kGood);
    tree.file ("other.desktop",
               "[Desktop Entry]\nType=Application\nName=Other\n");
    tree.fifo ("fifo");
    tree.dir ("folder");
    path = tree.link ("a.desktop", "real/a.desktop");
    // Set before the hook is installed, because swap() uses it without a check.
    current = this;
    tolvane_load_before_open = swap;
  }
  void TearDown () override
  {
    // The hook is a global of the library. It is removed here so that later tests load without a
    // swap and never reach a fixture that is gone.
    tolvane_load_before_open = NULL;
    current = nullptr;
    LogTest::TearDown ();
  }
  // Replaces the file at the path the load is about to open and returns how it should open it.
  static gboolean swap (const gchar *at)
  {
    const SwapCase &c = GetParam ();
    // An absolute target such as /dev/zero is used as it stands; any other is taken below the
    // tree.
    std::string to = c.to[0] == '/' ? c.to : current->tree.at (c.to);
    std::string staged = current->tree.at ("staged");
    // symlink() fails on a name that exists, so the new link is made beside the old one and then
    // renamed over it. rename() replaces the link itself, not what it points to.
    EXPECT_EQ (symlink (to.c_str (), staged.c_str ()), 0) << g_strerror (errno);
    EXPECT_EQ (rename (staged.c_str (), at), 0) << g_strerror (errno);
    current->swaps++;
    return c.by_name;
  }
  static Swap *current;
  TempTree tree;
  std::string path;
  // Counts the hook's calls, so that a test can tell that the swap took place.
  int swaps = 0;
};

Swap *Swap::current = nullptr;

// The descriptor count is checked as well, because these rows end the load at points after its
// first open.
TEST_P (Swap, NeverReadsWhatWasNotChecked)
{
  alarm (20);
  size_t before = open_descriptors ();
  EXPECT_EQ (load_answer (path), GetParam ().want ());
  EXPECT_EQ (open_descriptors (), before);
  // Without this a load that skipped the hook would give "Name=Notes" and pass the first rows for
  // the wrong reason.
  EXPECT_EQ (swaps, 1);
  alarm (0);
}

INSTANTIATE_TEST_SUITE_P (Launcher, Swap, ::testing::ValuesIn (kSwapCases),
                          CaseName ());

TEST (LoadUnreadable, GivesAccesInGlibsWords)
{
  TempTree tree;
  std::string path = tree.file ("secret.desktop", kGood);
  ASSERT_EQ (g_chmod (path.c_str (), 0), 0);
  // Worked out before the child runs, which compares against it and also lets the parent name it
  // on failure.
  const std::string want = file_error (EACCES);
  // Root reads any file, so the child drops its privileges first.
  int status = run_unprivileged ([&] {
    // The child reports through its exit status, 0 for a match and 1 for a mismatch, and prints
    // what it got to stderr.
    std::string got = load_answer (path);
    if (got == want)
      return 0;
    fprintf (stderr, "got: %s\n", got.c_str ());
    return 1;
  });
  if (status == TOLVANE_TEST_SKIP)
    GTEST_SKIP () << "cannot drop root privileges to test an unreadable file";
  EXPECT_EQ (status, 0) << "expected " << want;
}

using LoadData = LogTest;

TEST_F (LoadData, LengthIsExactOrMinusOneForNulTerminated)
{
  // Cut before the line that does not parse: only the length keeps it out.
  const std::string text = kGood + "not a key file line";
  // With the exact length, 55, the text continues behind the entry and must not be read. With -1
  // the buffer itself has to end there, so kGood is passed instead.
  for (gsize length : { (gsize) kGood.size (), (gsize) -1 })
    {
      SCOPED_TRACE (length);
      g_autoptr (GError) error = NULL;
      g_autoptr (GCorvelEntry) entry = tolvane_entry_load_data (
          length == (gsize) -1 ? kGood.c_str () : text.c_str (), length,
          G_KEY_FILE_NONE, &error);
      ASSERT_NE (entry, nullptr) << describe (error);
      EXPECT_EQ (take (g_corvel_entry_get_exec (entry)), "notes");
    }
  // The same text at its full length takes in the bad line, and the error must be word for word
  // the one GKeyFile gives.
  g_autoptr (GError) error = NULL;
  EXPECT_EQ (tolvane_entry_load_data (text.c_str (), text.size (),
                                      G_KEY_FILE_NONE, &error),
             nullptr);
  EXPECT_EQ (describe (error), glib_parse_error (text));
}

TEST_F (LoadData, PastTheLimitIsTheFileLoadsError)
{
  // Named strings, because the cases below keep pointers into them.
  std::string at_limit = padded (TOLVANE_ENTRY_MAX_SIZE);
  std::string past = padded (TOLVANE_ENTRY_MAX_SIZE + 1);
  const char small[] = "[Desktop Entry]\n";
  // Each size is tried with its length given and with -1, where the length has to be found from
  // the NUL. Both ways must draw the line at the same byte.
  struct
  {
    const char *name, *data;
    gsize length;
    bool loads;
  } cases[] = {
    { "at_the_limit", at_limit.c_str (), at_limit.size (), true },
    { "at_the_limit_terminated", at_limit.c_str (), (gsize) -1, true },
    { "one_byte_past", past.c_str (), past.size (), false },
    { "one_byte_past_terminated", past.c_str (), (gsize) -1, false },
    // Refused by its length alone: the buffer is not read, which
    // AddressSanitizer would see.
    { "length_past_a_small_buffer", small, G_MAXSIZE - 1, false },
  };
  for (const auto &c : cases)
    {
      SCOPED_TRACE (c.name);
      g_autoptr (GError) error = NULL;
      g_autoptr (GCorvelEntry) entry =
          tolvane_entry_load_data (c.data, c.length, G_KEY_FILE_NONE, &error);
      EXPECT_EQ (entry != NULL, c.loads);
      // The error has to equal the one a file past the limit gives, so callers can treat both
      // loads alike.
      EXPECT_EQ (describe (error), c.loads ? "none" : too_large ());
    }
}

TEST_F (LoadData, ErrorsAsTheFileLoadGivesThem)
{
  // This text parses but has no Desktop Entry group, while the one further down does not parse at
  // all: two ways to fail, both without a log.
  const char *no_group = "[Other]\nName=x\n";
  g_autoptr (GError) error = NULL;
  EXPECT_EQ (tolvane_entry_load_data (no_group, -1, G_KEY_FILE_NONE, &error),
             nullptr);
  EXPECT_EQ (describe (error), key_file_error (G_KEY_FILE_ERROR_GROUP_NOT_FOUND,
                                               "No \"Desktop Entry\" group"));
  // A NULL error is allowed, and still nothing is logged.
  EXPECT_EQ (tolvane_entry_load_data ("Name=x\n", -1, G_KEY_FILE_NONE, NULL),
             nullptr);
}

// ---- Preconditions ----

struct PreconditionCase
{
  // Each row makes one call that breaks a single precondition, and checks the return value itself.
  const char *name;
  void (*call) ();
  // Together they form the critical message GLib logs, so expr has to match the text of the check
  // in the library, parameter names included.
  const char *function, *expr;
  friend void PrintTo (const PreconditionCase &c, std::ostream *os)
  {
    *os << c.name;
  }
};

// For walks that must be refused before they report anything; being called at all is the failure.
gboolean
never_called (const gchar *, const gchar *, const GError *, gpointer)
{
  ADD_FAILURE () << "the walk called its function";
  return FALSE;
}

// A valid entry for the rows that test a later argument, so that the check on entry holds and the
// intended one fails. The temporary lives until the end of the calling expression, which covers
// the call.
EntryPtr
some_entry ()
{
  return EntryPtr (
      tolvane_entry_load_data (kGood.c_str (), -1, G_KEY_FILE_NONE, NULL));
}

const PreconditionCase kPreconditionCases[] = {
  { "load_null_path",
    [] {
      EXPECT_EQ (tolvane_entry_load (NULL, G_KEY_FILE_NONE, NULL), nullptr);
    },
    "tolvane_entry_load", "path != NULL" },
  { "load_error_set",
    [] {
      // The location already holds an error. The call must refuse to run and leave that error as
      // it was, which the message check confirms.
      GError *error = g_error_new_literal (G_FILE_ERROR, 0, "earlier");
      EXPECT_EQ (tolvane_entry_load ("/dev/null", G_KEY_FILE_NONE, &error),
                 nullptr);
      EXPECT_STREQ (error->message, "earlier");
      g_error_free (error);
    },
    "tolvane_entry_load", "error == NULL || *error == NULL" },
  { "load_data_null",
    [] {
      EXPECT_EQ (tolvane_entry_load_data (NULL, 0, G_KEY_FILE_NONE, NULL),
                 nullptr);
    },
    "tolvane_entry_load_data", "data != NULL" },
  { "load_data_error_set",
    [] {
      GError *error = g_error_new_literal (G_FILE_ERROR, 0, "earlier");
      EXPECT_EQ (tolvane_entry_load_data ("", 0, G_KEY_FILE_NONE, &error),
                 nullptr);
      g_error_free (error);
    },
    "tolvane_entry_load_data", "error == NULL || *error == NULL" },
  { "locale_string_null_entry",
    [] {
      EXPECT_EQ (
          tolvane_entry_locale_string (NULL, "Desktop Entry", "Name", NULL),
          nullptr);
    },
    "tolvane_entry_locale_string", "entry != NULL" },
  { "locale_string_null_group",
    [] {
      EXPECT_EQ (tolvane_entry_locale_string (some_entry ().get (), NULL,
                                              "Name", "de"),
                 nullptr);
    },
    "tolvane_entry_locale_string", "group != NULL" },
  { "locale_string_null_key",
    [] {
      EXPECT_EQ (tolvane_entry_locale_string (some_entry ().get (),
                                              "Desktop Entry", NULL, NULL),
                 nullptr);
    },
    "tolvane_entry_locale_string", "key != NULL" },
  { "locale_string_list_null_entry",
    [] {
      // Starts at a value no call here would give, so that 0 afterwards shows the length is
      // written even when the call is refused.
      gsize length = 9;
      EXPECT_EQ (tolvane_entry_locale_string_list (NULL, "Desktop Entry",
                                                   "Keywords", NULL, &length),
                 nullptr);
      EXPECT_EQ (length, 0u);
    },
    "tolvane_entry_locale_string_list", "entry != NULL" },
  { "locale_string_list_null_key",
    [] {
      EXPECT_EQ (tolvane_entry_locale_string_list (
                     some_entry ().get (), "Desktop Entry", NULL, "de", NULL),
                 nullptr);
    },
    "tolvane_entry_locale_string_list", "key != NULL" },
  { "walk_dirs_bad_kind",
    [] {
      // 7 is neither of the two kinds; the cast is needed to get it past the type.
      EXPECT_EQ (tolvane_walk_dirs (static_cast<TolvaneWalkKind> (7)), nullptr);
    },
    "tolvane_walk_dirs",
    "kind == TOLVANE_WALK_APPLICATIONS || kind == TOLVANE_WALK_AUTOSTART" },
  { "walk_bad_kind",
    [] {
      tolvane_walk (static_cast<TolvaneWalkKind> (7), NULL, never_called, NULL);
    },
    "tolvane_walk",
    "kind == TOLVANE_WALK_APPLICATIONS || kind == TOLVANE_WALK_AUTOSTART" },
  { "walk_null_func",
    [] { tolvane_walk (TOLVANE_WALK_APPLICATIONS, NULL, NULL, NULL); },
    "tolvane_walk", "func != NULL" },
  { "should_show_null",
    [] { EXPECT_FALSE (tolvane_entry_should_show (NULL, NULL)); },
    "tolvane_entry_should_show", "entry != NULL" },
  { "should_autostart_null",
    [] { EXPECT_FALSE (tolvane_entry_should_autostart (NULL, NULL)); },
    "tolvane_entry_should_autostart", "entry != NULL" },
  { "get_show_in_null",
    [] { EXPECT_FALSE (tolvane_entry_get_show_in (NULL, NULL)); },
    "tolvane_entry_get_show_in", "entry != NULL" },
  { "try_exec_null", [] { EXPECT_FALSE (tolvane_entry_try_exec (NULL)); },
    "tolvane_entry_try_exec", "entry != NULL" },
};

class Precondition : public LogTest,
                     public ::testing::WithParamInterface<PreconditionCase>
{
};

// The row has already checked the returned value. What remains is that the call logged one
// critical message with exactly the expected text.
TEST_P (Precondition, LogsGlibsCriticalWithThePlainName)
{
  GetParam ().call ();
  expect_one_log (G_LOG_LEVEL_CRITICAL,
                  assertion (GetParam ().function, GetParam ().expr));
}

INSTANTIATE_TEST_SUITE_P (Launcher, Precondition,
                          ::testing::ValuesIn (kPreconditionCases),
                          CaseName ());

// ---- Any language ----

// Every variant of German, C and C.UTF-8; each case leaves some out.
const char *const kNames[] = { "Name[de_DE@euro]=de_DE@euro\n",
                               "Name[de@euro]=de@euro\n",
                               "Name[de_DE]=de_DE\n",
                               "Name[de]=de\n",
                               "Name[C]=C\n",
                               "Name[C.UTF-8]=C.UTF-8\n" };

// One entry with some translations left out, one language to ask for, and the value that must win.
struct LocaleCase
{
  const char *name;
  // Bit i leaves out kNames[i]. So 1 | 2 | 4 drops de_DE@euro, de@euro and de_DE, and a request
  // for de_DE@euro falls through to "de".
  unsigned omit; // bits over kNames
  // nullptr asks for the languages of the process instead of a given one.
  const char *language;
  const char *want;
  friend void PrintTo (const LocaleCase &c, std::ostream *os) { *os << c.name; }
};

// Read from the top, the rows take away one variant after the other, so each shows which comes
// next in the search. The C rows show that Name[C] is passed over even when no other translation
// is left.
const LocaleCase kLocaleCases[] = {
  { "most_specific_first", 0, "de_DE@euro", "de_DE@euro" },
  // g_get_locale_variants: the modifier is kept before the territory.
  { "modifier_before_territory", 1, "de_DE@euro", "de@euro" },
  { "territory_then_language", 1 | 2, "de_DE@euro", "de_DE" },
  { "language_alone", 1 | 2 | 4, "de_DE@euro", "de" },
  { "codeset_ignored", 0, "de_DE.UTF-8", "de_DE" },
  { "territory_not_added", 0, "de", "de" },
  // C is no language: KEY[C] is never read, on any GLib release.
  { "c_never_read", 1 | 2 | 4 | 8, "de_DE@euro", "Plain" },
  { "c_not_for_another_language", 0, "fr_FR", "Plain" },
  { "untranslated_last", 1 | 2 | 4 | 8 | 16, "de_DE@euro", "Plain" },
  { "c_itself", 0, "C", "Plain" },
  // The test's own LC_ALL=C.UTF-8 and empty LANGUAGE: C.UTF-8, then C.
  { "process_languages", 0, nullptr, "C.UTF-8" },
  { "process_languages_but_c", 32, nullptr, "Plain" },
};

class Locale : public LogTest, public ::testing::WithParamInterface<LocaleCase>
{
};

TEST_P (Locale, ReadsWhatGlibGivesAProcessOfThatLanguage)
{
  std::string text = "[Desktop Entry]\nName=Plain\n";
  // Each variant's value is its own locale name, so the answer tells directly which line was read.
  for (unsigned i = 0; i < G_N_ELEMENTS (kNames); i++)
    if (!(GetParam ().omit & (1u << i)))
      text += kNames[i];
  g_autoptr (GError) error = NULL;
  // Translations have to be kept: a plain load drops those outside the languages of the process,
  // and most rows ask for others.
  g_autoptr (GCorvelEntry) entry = tolvane_entry_load_data (
      text.c_str (), -1, G_KEY_FILE_KEEP_TRANSLATIONS, &error);
  ASSERT_NE (entry, nullptr) << describe (error);
  EXPECT_EQ (take (tolvane_entry_locale_string (entry, "Desktop Entry", "Name",
                                                GetParam ().language)),
             GetParam ().want);
  // The list form reads the same key the same way.
  EXPECT_EQ (take (tolvane_entry_locale_string_list (
                 entry, "Desktop Entry", "Name", GetParam ().language, NULL)),
             Strv{ GetParam ().want });
}

INSTANTIATE_TEST_SUITE_P (Launcher, Locale, ::testing::ValuesIn (kLocaleCases),
                          CaseName ());

using LocaleLoad = LogTest;

TEST_F (LocaleLoad, AnotherLanguageNeedsKeepTranslations)
{
  // Loaded without the flag, Name[de] is dropped as the process is not German. Asking for "de"
  // later then finds only the plain value, with no error to show for it.
  const char *text = "[Desktop Entry]\nName=Plain\nName[de]=de\n";
  g_autoptr (GCorvelEntry) dropped =
      tolvane_entry_load_data (text, -1, G_KEY_FILE_NONE, NULL);
  g_autoptr (GCorvelEntry) kept =
      tolvane_entry_load_data (text, -1, G_KEY_FILE_KEEP_TRANSLATIONS, NULL);
  ASSERT_NE (dropped, nullptr);
  ASSERT_NE (kept, nullptr);
  EXPECT_EQ (take (tolvane_entry_locale_string (dropped, "Desktop Entry",
                                                "Name", "de")),
             "Plain");
  EXPECT_EQ (
      take (tolvane_entry_locale_string (kept, "Desktop Entry", "Name", "de")),
      "de");
}

TEST_F (LocaleLoad, NullLanguageFollowsTheProcess)
{
  // Holds a plain and a German value for both a string and a list, so one entry serves before and
  // after the language changes.
  const char *text = "[Desktop Entry]\nName=Plain\nName[de]=de\n"
                     "Keywords=plain;words;\nKeywords[de]=deutsche;Wörter;\n";
  g_autoptr (GCorvelEntry) entry =
      tolvane_entry_load_data (text, -1, G_KEY_FILE_KEEP_TRANSLATIONS, NULL);
  ASSERT_NE (entry, nullptr);
  EXPECT_EQ (
      take (tolvane_entry_locale_string (entry, "Desktop Entry", "Name", NULL)),
      "Plain");
  EXPECT_EQ (take (tolvane_entry_locale_string_list (entry, "Desktop Entry",
                                                     "Keywords", NULL, NULL)),
             (Strv{ "plain", "words" }));
  // GLib reads LANGUAGE again once it changes.
  ScopedEnv language ("LANGUAGE", "de");
  EXPECT_EQ (
      take (tolvane_entry_locale_string (entry, "Desktop Entry", "Name", NULL)),
      "de");
  // Passed only in the second call; the first one passes NULL, which is allowed for callers that
  // do not need the length.
  gsize length = 0;
  EXPECT_EQ (take (tolvane_entry_locale_string_list (
                 entry, "Desktop Entry", "Keywords", NULL, &length)),
             (Strv{ "deutsche", "Wörter" }));
  EXPECT_EQ (length, 2u);
}

TEST_F (LocaleLoad, NullLanguageTriesEachProcessLanguageInTurn)
{
  // French first, which the entry lacks, then German.
  ScopedEnv language ("LANGUAGE", "fr:de");
  const char *text = "[Desktop Entry]\nName=Plain\nName[de]=de\n";
  // German is among the process's languages when the entry is loaded, so Name[de] survives even
  // without the flag. The variable therefore has to be set before the load.
  for (GKeyFileFlags flags : { G_KEY_FILE_NONE, G_KEY_FILE_KEEP_TRANSLATIONS })
    {
      SCOPED_TRACE (flags);
      g_autoptr (GCorvelEntry) entry =
          tolvane_entry_load_data (text, -1, flags, NULL);
      ASSERT_NE (entry, nullptr);
      EXPECT_EQ (take (tolvane_entry_locale_string (entry, "Desktop Entry",
                                                    "Name", NULL)),
                 "de");
    }
}

TEST_F (LocaleLoad, ListIsOneTranslationWhole)
{
  // The escaped semicolon belongs to its item, so the German list is "x;y" and "z", two items and
  // not three.
  const char *text = "[Desktop Entry]\nKeywords=a;b;\n"
                     "Keywords[de]=x\\;y;z;\nKeywords[fr]=\n";
  g_autoptr (GCorvelEntry) entry =
      tolvane_entry_load_data (text, -1, G_KEY_FILE_KEEP_TRANSLATIONS, NULL);
  ASSERT_NE (entry, nullptr);
  gsize length = 9;
  // de_AT has no list of its own and takes the one for de, complete, without mixing in items of
  // the plain list.
  EXPECT_EQ (take (tolvane_entry_locale_string_list (
                 entry, "Desktop Entry", "Keywords", "de_AT", &length)),
             (Strv{ "x;y", "z" }));
  EXPECT_EQ (length, 2u);
  // An empty translation is a translation: an empty list.
  EXPECT_EQ (take (tolvane_entry_locale_string_list (
                 entry, "Desktop Entry", "Keywords", "fr", &length)),
             Strv{});
  EXPECT_EQ (length, 0u);
  // No Swedish list exists, so the plain one is used. This differs from the empty French list
  // above, which counts as found.
  EXPECT_EQ (take (tolvane_entry_locale_string_list (
                 entry, "Desktop Entry", "Keywords", "sv", &length)),
             (Strv{ "a", "b" }));
  // A missing key gives NULL, not an empty list, and still sets the length to 0.
  EXPECT_EQ (take (tolvane_entry_locale_string_list (entry, "Desktop Entry",
                                                     "Missing", "de", &length)),
             std::nullopt);
  EXPECT_EQ (length, 0u);
  EXPECT_EQ (
      take (tolvane_entry_locale_string (entry, "Other", "Keywords", "de")),
      std::nullopt);
}

// ---- The walk ----

// What a walk reported, one line each: "ID PATH" or "ID PATH !ERROR", with
// the tree's root written ROOT and an unreadable folder's ID as "-".
struct Walked
{
  // The prefix that record() replaces by ROOT, so expected lines do not depend on the name of the
  // temporary folder.
  std::string root;
  std::vector<std::string> lines;
  // The number of lines after which record() returns FALSE; negative means it never stops the
  // walk.
  int stop_after = -1;
};

gboolean
record (const gchar *id, const gchar *path, const GError *error,
        gpointer user_data)
{
  Walked *walked = static_cast<Walked *> (user_data);
  std::string p = path;
  if (p.compare (0, walked->root.size (), walked->root) == 0)
    p = "ROOT" + p.substr (walked->root.size ());
  // A folder that cannot be read has no ID, and NULL is written as "-".
  std::string line = std::string (id != NULL ? id : "-") + " " + p;
  if (error != NULL)
    line += " !" + describe (error);
  walked->lines.push_back (line);
  // The line is added before the count is compared. With stop_after 2 the first call gives 1 < 2
  // and goes on, the second 2 < 2 and stops.
  return walked->stop_after < 0 ||
         (int) walked->lines.size () < walked->stop_after;
}

std::vector<std::string>
walk (const TempTree &tree, TolvaneWalkKind kind,
      const std::vector<std::string> &rel_dirs)
{
  // Owns the full paths. The pointers are taken in a second loop, once this vector has stopped
  // growing, since growth could move the strings and leave the pointers dangling.
  std::vector<std::string> full;
  for (const std::string &rel : rel_dirs)
    full.push_back (tree.at (rel));
  std::vector<const gchar *> dirs;
  for (const std::string &dir : full)
    dirs.push_back (dir.c_str ());
  // The list of folders ends with NULL, as a GStrv does.
  dirs.push_back (NULL);
  Walked walked{ tree.path (), {} };
  tolvane_walk (kind, dirs.data (), record, &walked);
  return walked.lines;
}

// What record() appends to a line for an entry or a folder that failed with this errno.
std::string
error_suffix (int errsv)
{
  return " !" + file_error (errsv);
}

class Walk : public LogTest
{
protected:
  TempTree tree;
};

TEST_F (Walk, ApplicationIdsJoinSubfoldersWithDashes)
{
  tree.file ("one/b.desktop", kGood);
  tree.file ("one/kde/foo.desktop", kGood);
  tree.file ("one/kde/sub/bar.desktop", kGood);
  // This and the next file must not show up: one has another suffix, the other ends in "~". The
  // dot file after them does count, as its name ends in .desktop.
  tree.file ("one/kde/readme.txt", kGood);
  tree.file ("one/notes.desktop~", kGood);
  tree.file ("one/.dot.desktop", kGood);
  // Each "/" below the base folder becomes "-", so kde/sub/bar.desktop has the ID
  // kde-sub-bar.desktop.
  EXPECT_EQ (walk (tree, TOLVANE_WALK_APPLICATIONS, { "one" }),
             (Strv{ ".dot.desktop ROOT/one/.dot.desktop",
                    "b.desktop ROOT/one/b.desktop",
                    "kde-foo.desktop ROOT/one/kde/foo.desktop",
                    "kde-sub-bar.desktop ROOT/one/kde/sub/bar.desktop" }));
  // The autostart walk reads the base folder alone, so nothing below kde is reported.
  EXPECT_EQ (walk (tree, TOLVANE_WALK_AUTOSTART, { "one" }),
             (Strv{ ".dot.desktop ROOT/one/.dot.desktop",
                    "b.desktop ROOT/one/b.desktop" }));
}

TEST_F (Walk, FirstBaseFolderWinsWhateverItsFileHolds)
{
  // Four files that no launcher could use: hidden, unparsable, a fifo and a dangling link. Each
  // must still claim its ID, so that the usable file of the same name in "two" is not reported.
  tree.file ("one/hidden.desktop", kGood + "Hidden=true\n");
  tree.file ("one/broken.desktop", "not a key file");
  tree.fifo ("one/fifo.desktop");
  tree.link ("one/dangling.desktop", "nowhere");
  for (const char *name : { "hidden", "broken", "fifo", "dangling", "extra" })
    tree.file (std::string ("two/") + name + ".desktop", kGood);
  // Both kinds follow the rule. Only the dangling link carries an error; the others are reported
  // like any entry, and "missing" in the middle is passed over.
  for (TolvaneWalkKind kind :
       { TOLVANE_WALK_APPLICATIONS, TOLVANE_WALK_AUTOSTART })
    EXPECT_EQ (walk (tree, kind, { "one", "missing", "two" }),
               (Strv{ "broken.desktop ROOT/one/broken.desktop",
                      "dangling.desktop ROOT/one/dangling.desktop" +
                          error_suffix (ENOENT),
                      "fifo.desktop ROOT/one/fifo.desktop",
                      "hidden.desktop ROOT/one/hidden.desktop",
                      "extra.desktop ROOT/two/extra.desktop" }));
}

TEST_F (Walk, LinksToFilesFollowedLinksToFoldersNot)
{
  tree.file ("elsewhere/real.desktop", kGood);
  tree.file ("elsewhere/inside.desktop", kGood);
  tree.link ("one/link.desktop", "../elsewhere/real.desktop");
  // Links to folders are not entered, whether or not the name ends in .desktop. "up" leads back to
  // the tree's root, and following it would make the walk meet itself again.
  tree.link ("one/folder-link", "../elsewhere");
  tree.link ("one/folder.desktop", "../elsewhere");
  tree.link ("one/up", "..");
  // A link to itself has an entry's name and is reported with ELOOP. The pair loop-a and loop-b
  // has no .desktop suffix and stays out.
  tree.link ("one/loop.desktop", "loop.desktop");
  tree.link ("one/loop-a", "loop-b");
  tree.link ("one/loop-b", "loop-a");
  EXPECT_EQ (
      walk (tree, TOLVANE_WALK_APPLICATIONS, { "one" }),
      (Strv{ "link.desktop ROOT/one/link.desktop",
             "loop.desktop ROOT/one/loop.desktop" + error_suffix (ELOOP) }));
}

TEST_F (Walk, SelfLinkAmongEightStillGivesTheOtherSeven)
{
  Strv want;
  // Seven files, a to g. They sort before "self", so the expected list can be built in order with
  // the failing link at its end.
  for (char c = 'a'; c < 'h'; c++)
    {
      std::string name = std::string (1, c) + ".desktop";
      tree.file ("one/" + name, kGood);
      want.push_back (name + " ROOT/one/" + name);
    }
  tree.link ("one/self.desktop", "self.desktop");
  want.push_back ("self.desktop ROOT/one/self.desktop" + error_suffix (ELOOP));
  EXPECT_EQ (walk (tree, TOLVANE_WALK_APPLICATIONS, { "one" }), want);
}

TEST_F (Walk, OrderIsByBaseFolderThenIdAndDuplicatesByPath)
{
  // Names picked so that '-', '.' and '/' decide the order. In bytes '-' is less than '.', so
  // a-b-c.desktop comes before a-b.desktop, and that before a.desktop. Capitals sort first.
  for (const char *name :
       { "a.desktop", "a/b.desktop", "a-b.desktop", "B.desktop",
         "a/b-c.desktop", "a-b/c.desktop", "z/a.desktop" })
    tree.file (std::string ("one/") + name, kGood);
  // 0.desktop would sort before everything in "one", yet comes last because the base folder counts
  // first. two/a.desktop is dropped, as "one" already has that ID.
  tree.file ("two/0.desktop", kGood);
  tree.file ("two/a.desktop", kGood);
  // Both ID "a-b-c.desktop": "a-b/c" sorts before "a/b-c" as '-' < '/'.
  EXPECT_EQ (
      walk (tree, TOLVANE_WALK_APPLICATIONS, { "one", "two" }),
      (Strv{ "B.desktop ROOT/one/B.desktop",
             "a-b-c.desktop ROOT/one/a-b/c.desktop",
             "a-b.desktop ROOT/one/a-b.desktop", "a.desktop ROOT/one/a.desktop",
             "z-a.desktop ROOT/one/z/a.desktop",
             "0.desktop ROOT/two/0.desktop" }));
}

TEST_F (Walk, FalseStopsAtOnce)
{
  for (const char *name : { "one/a.desktop", "one/b.desktop", "two/c.desktop" })
    tree.file (name, kGood);
  std::string one = tree.at ("one"), two = tree.at ("two");
  const gchar *dirs[] = { one.c_str (), two.c_str (), NULL };
  // The three stops fall inside the first folder, on its last entry and in the second folder, so
  // FALSE has to end the whole walk and not just the current folder.
  for (int stop : { 1, 2, 3 })
    {
      Walked walked{ tree.path (), {}, stop };
      tolvane_walk (TOLVANE_WALK_APPLICATIONS, dirs, record, &walked);
      EXPECT_EQ (walked.lines.size (), (size_t) stop);
    }
}

TEST_F (Walk, BaseFolderThatIsAFileIsSkippedSilently)
{
  tree.file ("plain", kGood);
  tree.file ("two/a.desktop", kGood);
  // A file given as a base folder, a path leading through a file and a missing folder all pass
  // without a report, and the walk still reaches "two".
  EXPECT_EQ (walk (tree, TOLVANE_WALK_APPLICATIONS,
                   { "plain", "plain/below", "missing", "two" }),
             (Strv{ "a.desktop ROOT/two/a.desktop" }));
}

TEST_F (Walk, UnreadableFolderIsReportedAndTheWalkGoesOn)
{
  tree.file ("one/locked/x.desktop", kGood);
  tree.file ("one/ok.desktop", kGood);
  tree.file ("one/z/fine.desktop", kGood);
  tree.file ("locked-base/y.desktop", kGood);
  tree.file ("two/x.desktop", kGood);
  tree.file ("two/locked-x.desktop", kGood);
  // Locked only after the files inside exist, as nothing could be created there afterwards without
  // privileges.
  ASSERT_EQ (g_chmod (tree.at ("one/locked").c_str (), 0), 0);
  ASSERT_EQ (g_chmod (tree.at ("locked-base").c_str (), 0), 0);
  // The locked folder claims none of its IDs: two's locked-x is reported.
  const Strv want = { "- ROOT/one/locked" + error_suffix (EACCES),
                      "ok.desktop ROOT/one/ok.desktop",
                      "z-fine.desktop ROOT/one/z/fine.desktop",
                      "- ROOT/locked-base" + error_suffix (EACCES),
                      "locked-x.desktop ROOT/two/locked-x.desktop",
                      "x.desktop ROOT/two/x.desktop" };
  // The expected lines are built by the parent. The child walks without privileges, prints what it
  // got on a mismatch, and answers by its exit status.
  int status = run_unprivileged ([&] {
    Strv got =
        walk (tree, TOLVANE_WALK_APPLICATIONS, { "one", "locked-base", "two" });
    if (got == want)
      return 0;
    for (const std::string &line : got)
      fprintf (stderr, "got: %s\n", line.c_str ());
    return 1;
  });
  if (status == TOLVANE_TEST_SKIP)
    GTEST_SKIP () << "cannot drop root privileges to test an unreadable folder";
  EXPECT_EQ (status, 0);
}

TEST_F (Walk, NullDirsReadTheEnvironmentOnEveryCall)
{
  tree.file ("home/applications/a.desktop", kGood);
  tree.file ("sys/applications/a.desktop", kGood);
  tree.file ("sys/applications/b.desktop", kGood);
  tree.file ("config/autostart/c.desktop", kGood);
  tree.file ("etc/autostart/d.desktop", kGood);
  // Set for both kinds at once, so each walk must also pick the right pair of variables.
  ScopedEnv data_home ("XDG_DATA_HOME", tree.at ("home").c_str ());
  ScopedEnv data_dirs ("XDG_DATA_DIRS", tree.at ("sys").c_str ());
  ScopedEnv config_home ("XDG_CONFIG_HOME", tree.at ("config").c_str ());
  ScopedEnv config_dirs ("XDG_CONFIG_DIRS", tree.at ("etc").c_str ());
  // Both walks add to the same list, applications first. The home folder's a.desktop hides the one
  // in sys.
  Walked walked{ tree.path (), {} };
  tolvane_walk (TOLVANE_WALK_APPLICATIONS, NULL, record, &walked);
  tolvane_walk (TOLVANE_WALK_AUTOSTART, NULL, record, &walked);
  EXPECT_EQ (walked.lines, (Strv{ "a.desktop ROOT/home/applications/a.desktop",
                                  "b.desktop ROOT/sys/applications/b.desktop",
                                  "c.desktop ROOT/config/autostart/c.desktop",
                                  "d.desktop ROOT/etc/autostart/d.desktop" }));
  // Points to a folder that does not exist. a.desktop now has to come from sys, which it could not
  // if the folders of the first walk had been remembered.
  ScopedEnv moved ("XDG_DATA_HOME", tree.at ("elsewhere").c_str ());
  walked.lines.clear ();
  tolvane_walk (TOLVANE_WALK_APPLICATIONS, NULL, record, &walked);
  EXPECT_EQ (walked.lines,
             (Strv{ "a.desktop ROOT/sys/applications/a.desktop",
                    "b.desktop ROOT/sys/applications/b.desktop" }));
}

// ---- Depth and long paths ----

// A chain of @depth folders named @name below the folder open as @top,
// each made and opened from the one above, so that no path is ever
// longer than a name; x.desktop in the folders at the depths of @entries.
void
make_chain (int top, const std::string &name, int depth,
            std::initializer_list<int> entries)
{
  // A duplicate, because the loop closes the descriptor it stands on at each step, and top has to
  // stay open for the caller.
  int fd = fcntl (top, F_DUPFD_CLOEXEC, 0);
  for (int level = 1; level <= depth && fd >= 0; level++)
    {
      EXPECT_EQ (mkdirat (fd, name.c_str (), 0755), 0) << g_strerror (errno);
      // The next folder is opened before the current one is closed, so at most two descriptors of
      // the chain are open here, whatever the depth.
      int next = openat (fd, name.c_str (), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      EXPECT_GE (next, 0) << level << ": " << g_strerror (errno);
      close (fd);
      fd = next;
      if (std::find (entries.begin (), entries.end (), level) == entries.end ())
        continue;
      int file = openat (fd, "x.desktop", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      EXPECT_EQ (write (file, kGood.data (), kGood.size ()),
                 (ssize_t) kGood.size ());
      close (file);
    }
  close (fd);
}

// Removes that chain again from the bottom, going up by "..", which
// TempTree cannot do by paths longer than PATH_MAX.
void
remove_chain (int top, const std::string &name)
{
  int fd = fcntl (top, F_DUPFD_CLOEXEC, 0), depth = 0;
  // Goes down by the same name until there is no further folder, counting the levels. It works for
  // a chain of any length, including none, and O_NOFOLLOW keeps it from leaving through a link.
  for (int next;
       (next = openat (fd, name.c_str (),
                       O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) >= 0;
       depth++)
    {
      close (fd);
      fd = next;
    }
  for (; depth > 0; depth--)
    {
      // The result is ignored, since most levels hold no x.desktop. Where there is one it must go
      // first, as only an empty folder can be removed.
      unlinkat (fd, "x.desktop", 0);
      int parent = openat (fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      close (fd);
      fd = parent;
      // Done from the parent, with the folder's own descriptor already closed. Going up one level
      // at a time empties each folder before its turn.
      EXPECT_EQ (unlinkat (fd, name.c_str (), AT_REMOVEDIR), 0)
          << g_strerror (errno);
    }
  close (fd);
}

// @count copies of @name joined by @separator.
std::string
repeated (const std::string &name, int count, const std::string &separator)
{
  // The first copy has no separator before it, so ("d", 3, "/") gives "d/d/d". The count is taken
  // to be at least 1.
  std::string joined = name;
  for (int i = 1; i < count; i++)
    joined += separator + name;
  return joined;
}

// Adds a descriptor on the folder "one", from which the tests build chains deeper than a path can
// name.
class WalkDeep : public Walk
{
protected:
  void SetUp () override
  {
    Walk::SetUp ();
    top = open (tree.dir ("one").c_str (), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE (top, 0);
  }
  void TearDown () override
  {
    // The chain has to go while the tree still exists; top is closed only afterwards, as the
    // removal starts from it.
    remove_chain (top, name);
    close (top);
    Walk::TearDown ();
  }
  int top = -1;
  // The name of each folder in the chain. A test that wants another must set it before
  // make_chain(), and TearDown() then removes the chain by the same name.
  std::string name = "d";
};

// A thread with the smallest stack a launcher may give one (64 KiB, or the
// system's least where it is more).
struct OnSmallStack
{
  // Borrowed from the test, which waits for the thread to end. lines is written by the thread and
  // read only after the join.
  const TempTree *tree;
  Strv lines;
};

// The thread's entry point: the same walk as in the other tests, with its result stored in the
// structure that was passed in.
void *
walk_one (void *data)
{
  OnSmallStack *run = static_cast<OnSmallStack *> (data);
  run->lines = walk (*run->tree, TOLVANE_WALK_APPLICATIONS, { "one" });
  return NULL;
}

Strv
walk_on_small_stack (const TempTree &tree)
{
  // Lives in this function's frame, which pthread_join() keeps in place until the thread is done
  // with it.
  OnSmallStack run{ &tree, {} };
  pthread_attr_t attr;
  pthread_attr_init (&attr);
  // A size below PTHREAD_STACK_MIN would be refused, so the larger of the two is taken.
  EXPECT_EQ (pthread_attr_setstacksize (
                 &attr, std::max<size_t> (64 * 1024, PTHREAD_STACK_MIN)),
             0);
  pthread_t thread;
  EXPECT_EQ (pthread_create (&thread, &attr, walk_one, &run), 0);
  pthread_join (thread, NULL);
  pthread_attr_destroy (&attr);
  return run.lines;
}

TEST_F (WalkDeep, StopsAtTheDepthLimitWithFewDescriptorsAndLittleStack)
{
  const int limit = TOLVANE_WALK_MAX_DEPTH;
  // Entries on both sides of the limit: those at depth 1 and at the limit must be found, those one
  // below it and at the bottom must not.
  make_chain (top, name, 10000, { 1, limit, limit + 1, 10000 });
  std::string message = "Deeper than " + std::to_string (limit) +
                        " folders below its base folder, the most a walk "
                        "reads";
  GError too_deep = { G_FILE_ERROR, G_FILE_ERROR_FAILED,
                      const_cast<gchar *> (message.c_str ()) };
  // The folder past the limit is the trouble; the entries down to the
  // limit are found, by ID in strcmp order.
  const Strv want = {
    "- ROOT/one/" + repeated ("d", limit + 1, "/") + " !" +
        describe (&too_deep),
    repeated ("d", limit, "-") + "-x.desktop ROOT/one/" +
        repeated ("d", limit, "/") + "/x.desktop",
    "d-x.desktop ROOT/one/d/x.desktop",
  };
  struct rlimit old;
  ASSERT_EQ (getrlimit (RLIMIT_NOFILE, &old), 0);
  // The walk must give the same answer with 64 descriptors as with 1024, so it cannot hold one
  // open for each level.
  for (rlim_t descriptors : { (rlim_t) 1024, (rlim_t) 64 })
    {
      SCOPED_TRACE (descriptors);
      // An unprivileged process cannot raise its hard limit, so the soft one is capped by it.
      struct rlimit lowered = { std::min (descriptors, old.rlim_max),
                                old.rlim_max };
      ASSERT_EQ (setrlimit (RLIMIT_NOFILE, &lowered), 0) << g_strerror (errno);
      Strv got = walk_on_small_stack (tree);
      // Restored before the results are compared, so that a failing check does not leave the lower
      // limit to later tests.
      ASSERT_EQ (setrlimit (RLIMIT_NOFILE, &old), 0);
      EXPECT_EQ (got, want);
    }
}

TEST_F (WalkDeep, LongPathsBelowTheBaseAreWalked)
{
  // 20 folders of 250 bytes: a path past PATH_MAX, which the walk never
  // opens whole, so the entry at the bottom is found. Loading it is the
  // caller's ENAMETOOLONG.
  name = std::string (250, 'n');
  make_chain (top, name, 20, { 20 });
  Strv got = walk (tree, TOLVANE_WALK_APPLICATIONS, { "one" });
  // The same path as text. Twenty times 251 bytes come to 5020 before the tree's own part is
  // added.
  std::string path = tree.at ("one/" + repeated (name, 20, "/") + "/x.desktop");
  // Makes sure that the case is a real one: on a system with a larger PATH_MAX the test stops
  // here.
  ASSERT_GT (path.size (), (size_t) PATH_MAX);
  // Cutting off the tree's root leaves the part that record() writes behind ROOT.
  EXPECT_EQ (got, Strv{ repeated (name, 20, "-") + "-x.desktop ROOT" +
                        path.substr (tree.path ().size ()) });
  EXPECT_EQ (load_answer (path), file_error (ENAMETOOLONG));
}

TEST_F (Walk, BaseFolderPastPathMaxIsATrouble)
{
  tree.file ("one/a.desktop", kGood);
  // Each "./" stays in the same folder, so the path still means the existing folder "one" and only
  // its length is in the way. Unlike a missing base folder, this is reported.
  std::string dots;
  while (dots.size () <= PATH_MAX)
    dots += "./";
  EXPECT_EQ (walk (tree, TOLVANE_WALK_APPLICATIONS, { dots + "one" }),
             Strv{ "- ROOT/" + dots + "one" + error_suffix (ENAMETOOLONG) });
}

// ---- The folders of a walk ----

// "PREFIX0SEPARATORPREFIX1SEPARATOR..." of @count names.
std::string
numbered (const char *prefix, int count, const char *separator)
{
  // The separator also follows the last name: ("O", 3, ";") gives "O0;O1;O2;".
  std::string list;
  for (int i = 0; i < count; i++)
    list += prefix + std::to_string (i) + separator;
  return list;
}

// One setting of the two variables for a kind of walk, and the folders that must come out, in
// order.
struct DirsCase
{
  const char *name;
  // Also the index into kHomeVariable and kDirsVariable.
  TolvaneWalkKind kind;
  const char *home, *dirs; // the variables; nullptr unsets
  Strv want;               // "~" is g_get_home_dir ()
  friend void PrintTo (const DirsCase &c, std::ostream *os) { *os << c.name; }
};

// Both arrays are indexed by TolvaneWalkKind, so applications must come first and autostart
// second, as in the enum.
const char *const kHomeVariable[] = { "XDG_DATA_HOME", "XDG_CONFIG_HOME" };
const char *const kDirsVariable[] = { "XDG_DATA_DIRS", "XDG_CONFIG_DIRS" };

// The home folder leads, then the list. In the row with duplicates, home "/x" and "/y:/x:/y/" give
// /x and /y: the second /x is known already, and "/y/" equals "/y" without its slash. A variable
// with no usable element counts as unset.
const DirsCase kDirsCases[] = {
  { "applications_unset",
    TOLVANE_WALK_APPLICATIONS,
    nullptr,
    nullptr,
    { "~/.local/share/applications", "/usr/local/share/applications",
      "/usr/share/applications" } },
  { "applications_empty",
    TOLVANE_WALK_APPLICATIONS,
    "",
    "",
    { "~/.local/share/applications", "/usr/local/share/applications",
      "/usr/share/applications" } },
  { "applications_set",
    TOLVANE_WALK_APPLICATIONS,
    "/h",
    "/a:/b/",
    { "/h/applications", "/a/applications", "/b/applications" } },
  { "relative_elements_ignored",
    TOLVANE_WALK_APPLICATIONS,
    "relhome",
    "rel:/usr/share",
    { "~/.local/share/applications", "/usr/share/applications" } },
  { "empty_elements_ignored",
    TOLVANE_WALK_APPLICATIONS,
    "/h",
    "/abs::",
    { "/h/applications", "/abs/applications" } },
  { "only_bad_elements_take_the_default",
    TOLVANE_WALK_APPLICATIONS,
    "/h",
    "rel::.",
    { "/h/applications", "/usr/local/share/applications",
      "/usr/share/applications" } },
  { "duplicates_kept_first",
    TOLVANE_WALK_APPLICATIONS,
    "/x",
    "/y:/x:/y/",
    { "/x/applications", "/y/applications" } },
  { "autostart_unset",
    TOLVANE_WALK_AUTOSTART,
    nullptr,
    nullptr,
    { "~/.config/autostart", "/etc/xdg/autostart" } },
  { "autostart_set",
    TOLVANE_WALK_AUTOSTART,
    "/c",
    "rel:/d1::/d2",
    { "/c/autostart", "/d1/autostart", "/d2/autostart" } },
  { "autostart_only_bad",
    TOLVANE_WALK_AUTOSTART,
    "relc",
    ":",
    { "~/.config/autostart", "/etc/xdg/autostart" } },
};

class WalkDirs : public LogTest, public ::testing::WithParamInterface<DirsCase>
{
};

TEST_P (WalkDirs, FollowTheBaseDirectoryRules)
{
  const DirsCase &c = GetParam ();
  ScopedEnv home (kHomeVariable[c.kind], c.home);
  ScopedEnv dirs (kDirsVariable[c.kind], c.dirs);
  Strv want;
  // The home folder is known only at run time, so the rows write "~" and it is replaced here.
  for (const std::string &dir : c.want)
    want.push_back (dir[0] == '~' ? g_get_home_dir () + dir.substr (1) : dir);
  EXPECT_EQ (take (tolvane_walk_dirs (c.kind)), want);
}

INSTANTIATE_TEST_SUITE_P (Launcher, WalkDirs, ::testing::ValuesIn (kDirsCases),
                          CaseName ());

using WalkDirsMany = LogTest;

// 20,000 folders, each named three times and the home folder again: one
// pass, each kept where it first comes. (Not more: under AddressSanitizer
// g_strsplit's strstr reads the rest of the string at every element.)
TEST_F (WalkDirsMany, EachKeptOnceWhereItComesFirst)
{
  // Ends with ':', so the pieces below can be joined directly. The whole list has 60,002 elements.
  std::string once = numbered ("/d", 20000, ":");
  std::string twice = once + "/h:" + once + once + "/h";
  ScopedEnv home ("XDG_DATA_HOME", "/h");
  ScopedEnv dirs ("XDG_DATA_DIRS", twice.c_str ());
  // /h comes from the home variable and leads the result. Its two further mentions in the list
  // must add nothing, which leaves 20,001 folders.
  Strv want = { "/h/applications" };
  for (int i = 0; i < 20000; i++)
    want.push_back ("/d" + std::to_string (i) + "/applications");
  EXPECT_EQ (take (tolvane_walk_dirs (TOLVANE_WALK_APPLICATIONS)), want);
}

// ---- Should it show ----

#define APP "Type=Application\n"

// One entry and its surroundings, with the four answers expected of the library.
struct ShowCase
{
  const char *name;
  const char *keys;     // after "[Desktop Entry]", or the whole file when it
                        // opens with a group; ROOT is the tree
  const char *desktops; // split at ':' into the given list; nullptr: NULL
  // Read only when desktops is nullptr; the row given_list_over_environment has both, and the
  // given list decides.
  const char *current;  // XDG_CURRENT_DESKTOP; nullptr unsets
  const char *path;     // PATH, ROOT is the tree; nullptr unsets
  // The two differ in the NoDisplay row alone: such an entry is left out of menus but still starts
  // with the session.
  bool show, autostart;
  bool show_in, try_exec; // the parts
  friend void PrintTo (const ShowCase &c, std::ostream *os) { *os << c.name; }
};

// The folder holds just the two files made in SetUpTestSuite(), so a TryExec name is looked up
// without regard to the programs of the host.
const char *const kBin = "ROOT/bin";

// Each row also answers the parts: tolvane_entry_get_show_in (the
// desktops alone) and tolvane_entry_try_exec (TryExec alone), grouped by
// the part that decides it.
const ShowCase kShowCases[] = {
  { "plain", APP, "GNOME", nullptr, kBin, true, true, true, true },
  // The first group, Type, Hidden and NoDisplay: neither part reads them.
  { "type_lowercase", "Type=application\n", "GNOME", nullptr, kBin, false,
    false, true, true },
  { "type_missing", "Name=App\n", "GNOME", nullptr, kBin, false, false, true,
    true },
  { "type_link", "Type=Link\nURL=https://example.org/\n", "GNOME", nullptr,
    kBin, false, false, true, true },
  // Nothing but comments may come before the "Desktop Entry" group.
  { "desktop_group_not_first", "[X-Before]\nKey=value\n[Desktop Entry]\n" APP,
    "GNOME", nullptr, kBin, false, false, true, true },
  { "hidden", APP "Hidden=true\n", "GNOME", nullptr, kBin, false, false, true,
    true },
  { "no_display_menu_only", APP "NoDisplay=true\n", "GNOME", nullptr, kBin,
    false, true, true, true },
  // The desktops: OnlyShowIn and NotShowIn.
  { "first_desktop_in_only_show_in", APP "OnlyShowIn=GNOME;\nNotShowIn=KDE;\n",
    "GNOME:KDE", nullptr, kBin, true, true, true, true },
  { "first_desktop_in_not_show_in", APP "OnlyShowIn=GNOME;\nNotShowIn=KDE;\n",
    "KDE:GNOME", nullptr, kBin, false, false, false, true },
  { "only_show_in_first_for_one_desktop",
    APP "OnlyShowIn=GNOME;\nNotShowIn=GNOME;\n", "GNOME", nullptr, kBin, true,
    true, true, true },
  { "later_desktop_named", APP "OnlyShowIn=KDE;\n", "GNOME:KDE", nullptr, kBin,
    true, true, true, true },
  { "empty_names_never_match", APP "OnlyShowIn=XFCE;;\n", "GNOME::KDE", nullptr,
    kBin, false, false, false, true },
  { "empty_name_in_not_show_in", APP "NotShowIn=;\n", "GNOME::KDE", nullptr,
    kBin, true, true, true, true },
  { "only_show_in_empty", APP "OnlyShowIn=\n", "GNOME", nullptr, kBin, false,
    false, false, true },
  { "only_show_in_empty_no_desktop", APP "OnlyShowIn=\n", "", nullptr, kBin,
    false, false, false, true },
  { "only_show_in_semicolon", APP "OnlyShowIn=;\n", "GNOME", nullptr, kBin,
    false, false, false, true },
  { "only_show_in_elsewhere", APP "OnlyShowIn=KDE;\n", "GNOME", nullptr, kBin,
    false, false, false, true },
  { "only_show_in_no_desktop", APP "OnlyShowIn=GNOME;\n", "", nullptr, kBin,
    false, false, false, true },
  { "not_show_in_no_desktop", APP "NotShowIn=GNOME;\n", "", nullptr, kBin, true,
    true, true, true },
  { "both_lists_name_neither", APP "OnlyShowIn=KDE;\nNotShowIn=XFCE;\n",
    "GNOME", nullptr, kBin, false, false, false, true },
  { "names_are_case_sensitive", APP "NotShowIn=gnome;\n", "GNOME", nullptr,
    kBin, true, true, true, true },
  // A list that is not text names nothing, not even its readable items.
  { "only_show_in_not_utf8", APP "OnlyShowIn=GNOME;\xff;\n", "GNOME", nullptr,
    kBin, false, false, false, true },
  { "current_desktops_from_environment", APP "OnlyShowIn=GNOME;\n", nullptr,
    "KDE:GNOME", kBin, true, true, true, true },
  { "current_desktops_unset", APP "OnlyShowIn=GNOME;\n", nullptr, nullptr, kBin,
    false, false, false, true },
  { "current_desktops_empty_names", APP "OnlyShowIn=XFCE;;\n", nullptr,
    "GNOME::KDE", kBin, false, false, false, true },
  { "given_list_over_environment", APP "OnlyShowIn=GNOME;\n", "KDE", "GNOME",
    kBin, false, false, false, true },
  // The desktops' part ignores the rest of the entry.
  { "show_in_ignores_hidden_and_type",
    "Type=Link\nHidden=true\nNoDisplay=true\nNotShowIn=GNOME;\n", "GNOME",
    nullptr, kBin, false, false, false, true },
  // TryExec.
  { "try_exec_absolute_executable", APP "TryExec=ROOT/bin/present\n", "GNOME",
    nullptr, kBin, true, true, true, true },
  { "try_exec_absolute_not_executable", APP "TryExec=ROOT/bin/plain\n", "GNOME",
    nullptr, kBin, false, false, true, false },
  { "try_exec_absolute_folder", APP "TryExec=ROOT/bin\n", "GNOME", nullptr,
    kBin, false, false, true, false },
  { "try_exec_absolute_missing", APP "TryExec=ROOT/bin/absent\n", "GNOME",
    nullptr, kBin, false, false, true, false },
  { "try_exec_name_on_path", APP "TryExec=present\n", "GNOME", nullptr, kBin,
    true, true, true, true },
  { "try_exec_name_not_on_path", APP "TryExec=absent\n", "GNOME", nullptr, kBin,
    false, false, true, false },
  { "try_exec_not_executable_on_path", APP "TryExec=plain\n", "GNOME", nullptr,
    kBin, false, false, true, false },
  // GLib's default path when PATH is unset has /bin and /usr/bin.
  { "try_exec_path_unset_default", APP "TryExec=sh\n", "GNOME", nullptr,
    nullptr, true, true, true, true },
  { "try_exec_path_unset_not_there", APP "TryExec=present\n", "GNOME", nullptr,
    nullptr, false, false, true, false },
  { "try_exec_empty_is_unset", APP "TryExec=\n", "GNOME", nullptr, kBin, true,
    true, true, true },
  // TryExec's part ignores the rest of the entry.
  { "try_exec_ignores_desktops_and_hidden",
    APP "Hidden=true\nOnlyShowIn=KDE;\nTryExec=absent\n", "GNOME", nullptr,
    kBin, false, false, false, false },
};

// The rows share one tree, made once for the suite, as the tests only read from it.
class Show : public LogTest, public ::testing::WithParamInterface<ShowCase>
{
protected:
  static void SetUpTestSuite ()
  {
    tree = new TempTree ();
    std::string present = tree->file ("bin/present", "#!/bin/sh\n");
    std::string plain = tree->file ("bin/plain", "#!/bin/sh\n");
    // The modes are set explicitly because the process's umask could change those given at
    // creation. "plain" exists but cannot be executed, unlike a missing file.
    ASSERT_EQ (g_chmod (present.c_str (), 0755), 0);
    ASSERT_EQ (g_chmod (plain.c_str (), 0644), 0);
  }
  static void TearDownTestSuite ()
  {
    delete tree;
    tree = nullptr;
  }
  static std::string rooted (const char *text)
  {
    std::string s = text;
    // Each search starts again from the beginning, so every ROOT is replaced. The tree's own path
    // must therefore not contain that word.
    for (size_t at; (at = s.find ("ROOT")) != std::string::npos;)
      s.replace (at, 4, tree->path ());
    return s;
  }
  static TempTree *tree;
};

TempTree *Show::tree = nullptr;

TEST_P (Show, FollowsTheKeysAndTheDesktops)
{
  const ShowCase &c = GetParam ();
  // Most rows give only keys and get the group line here. A row that opens with '[' is the whole
  // file, which lets one put another group first.
  std::string text =
      (c.keys[0] == '[' ? "" : "[Desktop Entry]\n") + rooted (c.keys);
  g_autoptr (GError) error = NULL;
  g_autoptr (GCorvelEntry) entry =
      tolvane_entry_load_data (text.c_str (), -1, G_KEY_FILE_NONE, &error);
  ASSERT_NE (entry, nullptr) << describe (error);
  ScopedEnv current ("XDG_CURRENT_DESKTOP", c.current);
  // A named string, because the pointer handed to ScopedEnv points into it.
  std::string path_value = c.path != nullptr ? rooted (c.path) : "";
  ScopedEnv path ("PATH", c.path != nullptr ? path_value.c_str () : nullptr);
  // NULL and an empty list differ: NULL makes the library read XDG_CURRENT_DESKTOP, while an empty
  // list means that no desktop is running.
  g_auto (GStrv) given =
      c.desktops != nullptr ? g_strsplit (c.desktops, ":", -1) : NULL;
  // g_strsplit gives no element for an empty string: no desktop at all.
  EXPECT_EQ (tolvane_entry_should_show (entry, given), c.show);
  EXPECT_EQ (tolvane_entry_should_autostart (entry, given), c.autostart);
  EXPECT_EQ (tolvane_entry_get_show_in (entry, given), c.show_in);
  EXPECT_EQ (tolvane_entry_try_exec (entry), c.try_exec);
  // The whole is the parts and the entry's own keys.
  EXPECT_TRUE (!c.show || (c.show_in && c.try_exec));
  // Many desktops are matched through sets of the lists: the same answers.
  // Empty names, which name nothing, make them many.
  const std::string more (8, ':');
  // An unset variable has to stay unset, so only an existing value is extended. "GNOME" with eight
  // colons splits into GNOME and eight empty names.
  std::string current_many = c.current != nullptr ? c.current + more : "";
  ScopedEnv many_current ("XDG_CURRENT_DESKTOP", c.current != nullptr
                                                     ? current_many.c_str ()
                                                     : nullptr);
  g_auto (GStrv) many = c.desktops != nullptr
                            ? g_strsplit ((c.desktops + more).c_str (), ":", -1)
                            : NULL;
  // tolvane_entry_try_exec() takes no desktops, so it has no second form to check here.
  EXPECT_EQ (tolvane_entry_should_show (entry, many), c.show);
  EXPECT_EQ (tolvane_entry_should_autostart (entry, many), c.autostart);
  EXPECT_EQ (tolvane_entry_get_show_in (entry, many), c.show_in);
}

INSTANTIATE_TEST_SUITE_P (Launcher, Show, ::testing::ValuesIn (kShowCases),
                          CaseName ());

using ShowLongLists = LogTest;

// 40,000 names in each list against 8,000 desktops: each list is gone
// through once, and the order of the desktops still decides.
TEST_F (ShowLongLists, FirstNamedDesktopStillDecides)
{
  // The lists share no name: O0 to O39999 in one, N0 to N39999 in the other. Which list a desktop
  // is in can be read from its letter.
  std::string text =
      "[Desktop Entry]\n" APP "OnlyShowIn=" + numbered ("O", 40000, ";") +
      "\nNotShowIn=" + numbered ("N", 40000, ";") + "\n";
  g_autoptr (GError) error = NULL;
  g_autoptr (GCorvelEntry) entry =
      tolvane_entry_load_data (text.c_str (), -1, G_KEY_FILE_NONE, &error);
  ASSERT_NE (entry, nullptr) << describe (error);
  // Desktops that neither list names. Put in front, they force the search to go through all 8,000
  // before it meets a name that decides.
  const std::string others = numbered ("X", 8000, ":");
  // With N39999 before O39999 the entry is hidden, and with the two exchanged it is shown. The
  // last row names no listed desktop, and since OnlyShowIn is present the entry stays hidden.
  struct
  {
    std::string desktops;
    bool show;
  } cases[] = {
    { others + "N39999:O39999", false },
    { others + "O39999:N39999", true },
    { others + "N0", false },
    { "O0:" + others, true },
    { others + "Y", false },
  };
  for (const auto &c : cases)
    {
      // Only the end of the list is shown in a failure, since the whole string runs to tens of
      // thousands of characters and the rows differ mostly there.
      SCOPED_TRACE (c.desktops.substr (c.desktops.size () - 20));
      g_auto (GStrv) desktops = g_strsplit (c.desktops.c_str (), ":", -1);
      EXPECT_EQ (tolvane_entry_should_show (entry, desktops), c.show);
    }
}
} // namespace
