// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "support.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

namespace
{
// Guards log_records. The writer may run on whichever thread logs, such as those run_threads
// starts, while the test's own thread empties the list through take_logs.
std::mutex log_mutex;
std::vector<LogRecord> log_records;

GLogWriterOutput
record_log (GLogLevelFlags level, const GLogField *fields, gsize n_fields,
            gpointer user_data)
{
  LogRecord record{ std::nullopt, level, "" };
  for (gsize i = 0; i < n_fields; i++)
    {
      // A negative length marks a NUL-terminated value; otherwise the value is that many bytes and
      // may lack a terminator, so the length has to be passed on.
      std::string value =
          fields[i].length < 0
              ? std::string (static_cast<const char *> (fields[i].value))
              : std::string (static_cast<const char *> (fields[i].value),
                             fields[i].length);
      if (g_strcmp0 (fields[i].key, "MESSAGE") == 0)
        record.message = value;
      else if (g_strcmp0 (fields[i].key, "GLIB_DOMAIN") == 0)
        record.domain = value;
    }
  // The library logs without a domain. GLib's warnings and criticals are
  // taken too: a test that provokes one compares it with what GKeyFile
  // itself logs. GLib's other output, such as the debug messages of its
  // spawn functions, is not the library's and goes to GLib's own writer.
  const GLogLevelFlags taken_from_glib = static_cast<GLogLevelFlags> (
      G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING);
  if (record.domain && !(level & taken_from_glib))
    return g_log_writer_default (level, fields, n_fields, user_data);
  // The lock covers only the append. The record is built and GLib's own writer is called before it
  // is taken, so neither runs with the mutex held.
  std::lock_guard<std::mutex> lock (log_mutex);
  log_records.push_back (record);
  return G_LOG_WRITER_HANDLED;
}
} // namespace

// A text that does not load is a non-fatal failure here: the test goes on with a null EntryPtr, so
// a caller that dereferences the entry must allow for that.
EntryPtr
entry_from (const std::string &text)
{
  EntryPtr entry (g_corvel_entry_new_from_bytes (text.data (), text.size ()));
  EXPECT_NE (entry, nullptr) << escaped (text);
  return entry;
}

// Takes ownership of the string and frees it. NULL becomes nullopt, so a test can tell "no value"
// from an empty string.
std::optional<std::string>
take (gchar *s)
{
  if (s == NULL)
    return std::nullopt;
  std::string copy (s);
  g_free (s);
  return copy;
}

// As for a single string: the vector holds its own copies, and the array with its strings is
// freed. A NULL array gives nullopt, an array without items an empty vector.
std::optional<std::vector<std::string>>
take (gchar **v)
{
  if (v == NULL)
    return std::nullopt;
  std::vector<std::string> copy (v, v + g_strv_length (v));
  g_strfreev (v);
  return copy;
}

std::vector<LogRecord>
take_logs ()
{
  std::lock_guard<std::mutex> lock (log_mutex);
  std::vector<LogRecord> taken;
  // The swap empties the shared list in the same locked step that hands its records over, so a
  // message logged meanwhile lands either in this batch or in the next, never in both.
  taken.swap (log_records);
  return taken;
}

// Empties the whole log, not just the criticals: a record of another level, or one with a domain,
// fails the test but its message is still returned.
std::vector<std::string>
take_critical_messages ()
{
  std::vector<std::string> messages;
  for (const LogRecord &r : take_logs ())
    {
      EXPECT_EQ (r.domain, std::nullopt);
      EXPECT_EQ (r.level & G_LOG_LEVEL_MASK, G_LOG_LEVEL_CRITICAL);
      messages.push_back (r.message);
    }
  return messages;
}

std::string
assertion (const char *func, const char *expr)
{
  return std::string (func) + ": assertion '" + expr + "' failed";
}

// Throws away what was logged before the test, so that TearDown and expect_one_log see only this
// test's messages.
void
LogTest::SetUp ()
{
  take_logs ();
}

// A test must take each message it provokes; whatever is still in the list here fails it.
void
LogTest::TearDown ()
{
  for (const LogRecord &r : take_logs ())
    ADD_FAILURE () << "unexpected log message: " << escaped (r.message);
}

void
LogTest::expect_one_log (GLogLevelFlags level, const std::string &text)
{
  std::vector<LogRecord> logs = take_logs ();
  // The fatal form is needed because logs[0] is read next. It leaves only this function, so the
  // calling test itself runs on.
  ASSERT_EQ (logs.size (), 1u);
  EXPECT_EQ (logs[0].domain, std::nullopt);
  EXPECT_EQ (logs[0].level & G_LOG_LEVEL_MASK, level);
  EXPECT_EQ (logs[0].message, text);
}

ScopedEnv::ScopedEnv (const char *name, const char *value) : name_ (name)
{
  // The old value is copied before the change, since the pointer g_getenv gives may not survive a
  // g_setenv. old_ stays empty when the variable was unset, which the destructor needs to tell
  // from a variable set to "".
  if (const char *old = g_getenv (name))
    old_ = old;
  if (value != NULL)
    g_setenv (name, value, TRUE);
  else
    g_unsetenv (name);
}

ScopedEnv::~ScopedEnv ()
{
  if (old_)
    g_setenv (name_.c_str (), old_->c_str (), TRUE);
  else
    g_unsetenv (name_.c_str ());
}

// Reads the stored byte instead of converting the bool, so that a value other than 0 or 1 shows up
// in the answer.
unsigned
bool_byte (bool value)
{
  unsigned char byte;
  memcpy (&byte, &value, 1);
  return byte;
}

void
run_threads (int n, const std::function<void (int)> &body)
{
  std::atomic<bool> go{ false };
  std::vector<std::thread> threads;
  for (int i = 0; i < n; i++)
    threads.emplace_back ([&go, &body, i] {
      // Each thread spins until all have been created, so that the bodies start as close together
      // as possible and overlap.
      while (!go)
        std::this_thread::yield ();
      body (i);
    });
  go = true;
  // The threads hold references to go and body, so all must be joined before this function
  // returns. Only i is captured by value, as it changes while threads are made.
  for (std::thread &t : threads)
    t.join ();
}

int
run_tests (int argc, char **argv)
{
  // GLib takes one writer per process: every test reads from this one.
  g_log_set_writer_func (record_log, NULL, NULL);
  ::testing::InitGoogleTest (&argc, argv);
  int status = RUN_ALL_TESTS ();
  make_report_utf8 ();
  int skipped = ::testing::UnitTest::GetInstance ()->skipped_test_count ();
  // A failure outranks a skip: the skip status is given only when the tests that ran all passed.
  if (status == 0 && skipped > 0)
    {
      printf ("%d test(s) skipped, so the whole run reports SKIP\n", skipped);
      return TOLVANE_TEST_SKIP;
    }
  return status;
}

// The order matters: accessor_fixture adds the groups that come after the chosen one as
// lower-ranking rivals.
const char *const kAppGroups[3] = { "X-Application", "X-Tarnhold", "Tarnhold" };

// Writes every accessor's key into several groups, but marks the value "v-" only in the group that
// accessor should read and "wrong-" elsewhere. For "X-Tarnhold" the groups are Desktop Entry,
// X-Tarnhold, Tarnhold and Other. With omit, that key is left out of its own group only, so an
// accessor that falls through to another group is caught.
std::string
accessor_fixture (const char *app_group, const char *omit)
{
  std::vector<std::string> groups = { "Desktop Entry", app_group };
  bool lower = false;
  for (const char *group : kAppGroups)
    {
      // Tested before lower is updated, so the chosen group, already in the list, is not added
      // twice.
      if (lower)
        groups.emplace_back (group);
      lower = lower || strcmp (group, app_group) == 0;
    }
  groups.emplace_back ("Other");

  std::string text;
  for (const std::string &group : groups)
    {
      text += "[" + group + "]\n";
      for (const TolvaneAccessor &a : tolvane_accessors)
        {
          bool own =
              group == (a.family == TOLVANE_FAMILY_DESKTOP ? "Desktop Entry"
                                                           : app_group);
          if (own && omit != nullptr && strcmp (omit, a.key) == 0)
            continue;
          std::string value;
          // A boolean has no room for a marker, so it gets the opposite of its default in every
          // group. Reading the wrong group then shows in the fixture that omits the key: a flag
          // that defaults to false would answer 1 instead of 0.
          if (a.kind == TOLVANE_KIND_BOOL)
            value = a.true_when_missing ? "false" : "true";
          else
            value = (own ? "v-" : "wrong-") + std::string (a.key) + ";w;";
          text += std::string (a.key) + "=" + value + "\n";
        }
    }
  return text;
}

std::string
answer (const TolvaneAccessor &a, GCorvelEntry *entry)
{
  switch (a.kind)
    {
    case TOLVANE_KIND_TEXT:
      return take (a.text (entry)).value_or ("NULL");
    case TOLVANE_KIND_LIST:
      {
        // A start value no fixture list has, so that an accessor that leaves the length unset is
        // seen.
        gsize length = 99;
        auto items = take (a.list (entry, &length));
        if (!items)
          return "NULL";
        std::string joined = std::to_string (length) + ":";
        for (const std::string &item : *items)
          joined += item + "|";
        return joined;
      }
    case TOLVANE_KIND_BOOL:
      break;
    }
  return std::to_string (bool_byte (a.boolean (entry)));
}

// What answer gives for the full fixture. The value "v-Key;w;" of a list splits into two items,
// hence "2:v-Key|w|"; as text it comes back whole.
std::string
own_answer (const TolvaneAccessor &a)
{
  switch (a.kind)
    {
    case TOLVANE_KIND_TEXT:
      return std::string ("v-") + a.key + ";w;";
    case TOLVANE_KIND_LIST:
      return std::string ("2:v-") + a.key + "|w|";
    case TOLVANE_KIND_BOOL:
      break;
    }
  return a.true_when_missing ? "0" : "1";
}

std::string
absent_answer (const TolvaneAccessor &a)
{
  if (a.kind == TOLVANE_KIND_BOOL)
    return a.true_when_missing ? "1" : "0";
  return "NULL";
}

// The criticals one call with a NULL entry should log, in order: an application accessor first
// looks up its group, which complains too, and then makes the query that complains again.
std::vector<std::string>
null_entry_messages (const TolvaneAccessor &a)
{
  const char *query = a.kind == TOLVANE_KIND_TEXT ? "g_corvel_entry_value"
                      : a.kind == TOLVANE_KIND_LIST
                          ? "g_corvel_entry_strv_value"
                          : "g_corvel_entry_bool_value";
  // The defaulting boolean checks the entry before it asks.
  if (a.true_when_missing)
    query = a.function;
  std::vector<std::string> messages;
  if (a.family == TOLVANE_FAMILY_APPLICATION)
    messages.push_back (
        assertion ("g_corvel_entry_app_group", "entry != NULL"));
  messages.push_back (assertion (query, "entry != NULL"));
  return messages;
}

// The answer for a NULL entry. It differs from absent_answer for a boolean that is true when
// missing: "0" here, "1" there.
std::string
neutral_answer (const TolvaneAccessor &a)
{
  return a.kind == TOLVANE_KIND_BOOL ? "0" : "NULL";
}

void
expect_reads_own_key (const TolvaneAccessor &a, const char *app_group)
{
  EntryPtr full = entry_from (accessor_fixture (app_group));
  EXPECT_EQ (answer (a, full.get ()), own_answer (a));
  EntryPtr without = entry_from (accessor_fixture (app_group, a.key));
  EXPECT_EQ (answer (a, without.get ()), absent_answer (a));
}

void
PrintTo (const TolvaneAccessor &a, std::ostream *os)
{
  *os << a.function;
}

std::vector<TolvaneAccessor>
accessors_of (TolvaneFamily family)
{
  std::vector<TolvaneAccessor> found;
  for (const TolvaneAccessor &a : tolvane_accessors)
    if (a.family == family)
      found.push_back (a);
  return found;
}

// Turns text into a name of letters, digits and underscores: "text/plain" becomes "text_plain".
// Different texts can give the same name, so callers must keep theirs distinct.
std::string
case_name (const std::string &text)
{
  std::string name = text;
  for (char &c : name)
    if (!g_ascii_isalnum (c))
      c = '_';
  return name;
}

// Builds the child's environment from nothing: a variable that is neither listed here nor in more
// does not reach it. The caller frees the result with g_strfreev.
gchar **
case_environment (std::initializer_list<const char *> more)
{
  gchar **env = NULL;
  auto keep = [&env] (const char *name) {
    if (const char *value = g_getenv (name))
      env = g_environ_setenv (env, name, value, TRUE);
  };
  for (const char *name :
       { "G_SLICE", "G_DEBUG", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS",
         "LD_LIBRARY_PATH", "MALLOC_PERTURB_", "LC_ALL", "LANGUAGE" })
    keep (name);
  for (const char *name : more)
    keep (name);
  const char *tsan = g_getenv ("TSAN_OPTIONS");
  // Options already set are kept, joined by a colon: "a=1" becomes "a=1:atexit_sleep_ms=0".
  std::string tsan_options =
      tsan != NULL && *tsan ? tsan + std::string (":") : "";
  return g_environ_setenv (env, "TSAN_OPTIONS",
                           (tsan_options + "atexit_sleep_ms=0").c_str (), TRUE);
}

// Runs this same program again as a child, in the folder tree, and returns its standard output. A
// bad status or anything on standard error fails the test, but the output is still returned; only
// a failure to start gives "".
std::string
run_case (const char *name, const std::string &tree, gchar **env)
{
  g_autoptr (GError) error = NULL;
  // Resolved here: under valgrind, /proc/self/exe itself is valgrind.
  g_autofree gchar *self = g_file_read_link ("/proc/self/exe", &error);
  EXPECT_NE (self, nullptr) << error->message;
  if (self == NULL)
    return "";
  std::string case_arg = std::string ("--case=") + name;
  std::string tree_arg = "--tree=" + tree;
  // Borrows from self, case_arg and tree_arg, which must outlive the spawn.
  const char *argv[] = { self, case_arg.c_str (), tree_arg.c_str (), NULL };
  g_autofree gchar *out = NULL, *err = NULL;
  int status = 0;
  bool spawned =
      g_spawn_sync (tree.c_str (), const_cast<gchar **> (argv), env,
                    G_SPAWN_DEFAULT, NULL, NULL, &out, &err, &status, &error);
  EXPECT_TRUE (spawned) << error->message;
  if (!spawned)
    return "";
  EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0)
      << "the child's status: " << status << "\n"
      << err;
  EXPECT_STREQ (err, "") << "the child wrote to standard error";
  return out;
}

int
case_main (int argc, char **argv,
           int (*child) (const char *name, const char *tree))
{
  const char *name = NULL, *tree = NULL;
  for (int i = 1; i < argc; i++)
    {
      if (g_str_has_prefix (argv[i], "--case="))
        name = argv[i] + strlen ("--case=");
      else if (g_str_has_prefix (argv[i], "--tree="))
        tree = argv[i] + strlen ("--tree=");
    }
  // Decided before run_tests, so a child neither starts GoogleTest nor installs the log writer.
  // The tree passed on is NULL when only --case= was given.
  if (name != NULL)
    return child (name, tree);
  return run_tests (argc, argv);
}

namespace
{
std::string
replace_all (std::string text, const std::string &from, const std::string &to)
{
  // An empty pattern matches at every position, and the loop below would not end.
  if (from.empty ())
    return text;
  for (size_t at = 0; (at = text.find (from, at)) != std::string::npos;
       at += to.size ())
    text.replace (at, from.size (), to);
  return text;
}
} // namespace

std::string
expand_tree (const std::string &value, const std::string &tree,
             const Substitutions &more)
{
  // $T goes first and the others follow in their order, each over the result so far, so a later
  // pattern also matches text an earlier one put in.
  std::string out = replace_all (value, "$T", tree);
  for (const auto &[from, to] : more)
    out = replace_all (out, from, to);
  return out;
}

std::string
shown_tree (const std::string &value, const std::string &tree)
{
  return replace_all (value, tree, "$T");
}

ChildAnswers
split_answers (const std::string &out)
{
  ChildAnswers answers;
  g_auto (GStrv) lines = g_strsplit (out.c_str (), "\n", -1);
  for (gchar **line = lines; *line != NULL; line++)
    {
      if (**line == '\0')
        continue;
      // Split at the first tab only, so tabs inside an answer survive: "gio", tab, "x" puts "x" in
      // gio. A line without a tab is kept whole, and an unknown label is dropped from a line that
      // has one.
      g_auto (GStrv) parts = g_strsplit (*line, "\t", 2);
      std::vector<std::string> *side =
          strcmp (parts[0], "gio") == 0   ? &answers.gio
          : strcmp (parts[0], "lib") == 0 ? &answers.lib
                                          : &answers.other;
      side->push_back (parts[1] != NULL ? parts[1] : *line);
    }
  return answers;
}

// For answers whose order does not count. It also gives the sorted lists only_in needs; other
// keeps the order of the output.
ChildAnswers
split_sorted (const std::string &out)
{
  ChildAnswers answers = split_answers (out);
  std::sort (answers.gio.begin (), answers.gio.end ());
  std::sort (answers.lib.begin (), answers.lib.end ());
  return answers;
}

// Both lists must be sorted the same way, as std::set_difference requires. Duplicates count: a, a,
// b against a leaves a, b.
std::vector<std::string>
only_in (const std::vector<std::string> &mine,
         const std::vector<std::string> &theirs)
{
  std::vector<std::string> out;
  std::set_difference (mine.begin (), mine.end (), theirs.begin (),
                       theirs.end (), std::back_inserter (out));
  return out;
}

std::string
joined (const std::vector<std::string> &lines)
{
  std::string out;
  for (const std::string &line : lines)
    out += "  " + line + "\n";
  return out.empty () ? "  (nothing)\n" : out;
}

// The C escapes of the table's texts: \n, \t, \r, \\, \" and octal.
static std::string
unescaped (const std::string &s)
{
  std::string out;
  for (size_t i = 0; i < s.size (); i++)
    {
      // A backslash at the very end has nothing to escape and is kept as it is.
      if (s[i] != '\\' || i + 1 == s.size ())
        {
          out += s[i];
          continue;
        }
      char c = s[++i];
      if (c >= '0' && c <= '7')
        {
          int value = 0;
          for (int n = 0; n < 3 && i < s.size () && s[i] >= '0' && s[i] <= '7';
               n++)
            value = value * 8 + (s[i++] - '0');
          // The digit loop stops one past the last digit and the outer loop steps on again, so one
          // step is taken back. For \101 the value runs 1, 8, 65, which is "A", and the next
          // character is not lost.
          i--;
          out += static_cast<char> (value);
        }
      else
        out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
  return out;
}

// Reads the table of cases, one per line with nine tab-separated fields. A file that cannot be
// read, or a line with another number of fields, fails the test; bad lines are left out and the
// rest still returned.
std::vector<Broken>
validate_cases (const char *path)
{
  g_autofree gchar *contents = NULL;
  g_autoptr (GError) error = NULL;
  if (!g_file_get_contents (path, &contents, NULL, &error))
    {
      ADD_FAILURE () << error->message;
      return {};
    }
  std::vector<Broken> cases;
  g_auto (GStrv) lines = g_strsplit (contents, "\n", -1);
  for (gchar **line = lines; *line != NULL; line++)
    {
      if (**line == '#' || **line == '\0')
        continue;
      g_auto (GStrv) f = g_strsplit (*line, "\t", -1);
      if (g_strv_length (f) != 9)
        {
          ADD_FAILURE () << "not 9 fields: " << *line;
          continue;
        }
      // Only the last field is unescaped, and after the split, so a tab or line break in a case's
      // text has to be written as an escape. A number field that does not start with digits reads
      // as 0.
      cases.push_back ({ f[0], f[1], f[2],
                         (unsigned) g_ascii_strtoull (f[3], NULL, 10),
                         (unsigned) g_ascii_strtoull (f[4], NULL, 10), f[5],
                         f[6], f[7], unescaped (f[8]) });
    }
  return cases;
}
