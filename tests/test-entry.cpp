// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The entry object's lifecycle and the generic queries by group and key.
#include "support.h"

#include <errno.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <atomic>

namespace
{
// Drives a GCorvelEntry through its constructors, its reference counting and its queries by group
// and key, mostly against the one key-file text below. Wide checks are tables: each row feeds one
// parameterised test, and the row's name becomes the case's name. The fixtures derive from
// LogTest, so a test that provokes a message must take it before it ends, and one that takes
// nothing also proves that its calls were silent. The expected keys, their order and the values in
// the tables all follow this text, so a change here has to be carried into them.
const std::string kSample = "# leading comment\n"
                            "[Desktop Entry]\n"
                            "Name=Editor\n"
                            "Name[de]=Bearbeiter\n"
                            "Comment=Edits text\n"
                            "Empty=\n"
                            "Flag=true\n"
                            "One=1\n"
                            "Off=false\n"
                            "Odd=maybe\n"
                            "List=a;b\\;c;d;\n"
                            "[Other]\n"
                            "Key=other\n"
                            "Second=2\n";

class Lifecycle : public LogTest
{
};

// An entry made from a key file holds a reference to it, not a copy: a later change shows through
// both entries, and the file outlives the caller's own reference.
TEST_F (Lifecycle, KeyfileEntriesShareTheCallersKeyFile)
{
  GKeyFile *kf = g_key_file_new ();
  ASSERT_TRUE (
      g_key_file_load_from_data (kf, "[A]\nK=v\n", -1, G_KEY_FILE_NONE, NULL));
  EntryPtr first (g_corvel_entry_new_from_keyfile (kf));
  EntryPtr second (g_corvel_entry_new_from_keyfile (kf));
  ASSERT_NE (first, nullptr);
  ASSERT_NE (second, nullptr);

  // The group is added only after both entries exist, so a copy taken at construction would not
  // have it.
  g_key_file_set_string (kf, "Added", "New", "seen");
  // From here the entries alone keep the key file alive; the queries below would read freed memory
  // if they had not taken references.
  g_key_file_unref (kf);

  for (GCorvelEntry *e : { first.get (), second.get () })
    {
      EXPECT_TRUE (g_corvel_entry_contains_group (e, "Added"));
      EXPECT_EQ (take (g_corvel_entry_value (e, "Added", "New")), "seen");
    }
  // Releasing one entry must give up only that entry's hold on the shared file, so the second can
  // still read the group loaded at the start.
  first.reset ();
  EXPECT_EQ (take (g_corvel_entry_value (second.get (), "A", "K")), "v");
}

// Loads @text through a file of its own, or through a symbolic link to it,
// both removed again after the load.
EntryPtr
entry_from_file (const std::string &text, bool through_link = false)
{
  // The tree lasts until this function returns, so callers query the entry when its file is
  // already gone and the answers have to come from memory.
  TempTree tree;
  std::string path = tree.file ("app.desktop", text);
  std::string link = tree.link ("link.desktop", path);
  EntryPtr entry (
      g_corvel_entry_new_from_filename ((through_link ? link : path).c_str ()));
  // ASSERT_NE cannot be used in a function that returns a value, so a failed load is recorded here
  // and callers check for NULL before they use the entry.
  EXPECT_NE (entry, nullptr);
  return entry;
}

// A link to a regular file loads like the file: the check for what a path
// names follows links, as opening it does.
TEST_F (Lifecycle, LoadsFromAPathOrALinkToIt)
{
  for (bool through_link : { false, true })
    {
      EntryPtr entry = entry_from_file (kSample, through_link);
      ASSERT_NE (entry, nullptr);
      EXPECT_EQ (take (g_corvel_entry_value (entry.get (), "Other", "Key")),
                 "other");
    }
}

// Both constructors keep only the translations of the current languages.
TEST_F (Lifecycle, PathLoadKeepsOnlyTheCurrentLanguagesLikeABufferLoad)
{
  // Set ahead of both loads, because translations are filtered while the text is parsed. Under "C"
  // the line Name[de] matches no current language and is dropped; were it kept, it would be listed
  // as a ninth key beside the eight plain ones.
  ScopedEnv language ("LANGUAGE", "C");
  const Strv keys{ "Name", "Comment", "Empty", "Flag",
                   "One",  "Off",     "Odd",   "List" };
  auto keys_of = [] (const EntryPtr &entry) {
    return take (
        g_corvel_entry_group_keys (entry.get (), "Desktop Entry", NULL));
  };
  EXPECT_EQ (keys_of (entry_from_file (kSample)), keys);
  EXPECT_EQ (keys_of (entry_from (kSample)), keys);
}

TEST_F (Lifecycle, MissingPathGivesOneWarning)
{
  const char *path = "/nonexistent/tolvane/app.desktop";
  EXPECT_EQ (g_corvel_entry_new_from_filename (path), nullptr);
  // The reason is built with g_strerror rather than spelled out, so the expected text follows the
  // platform and the locale the test runs in.
  expect_one_log (G_LOG_LEVEL_WARNING,
                  std::string ("Could not load desktop entry from \"") + path +
                      "\": " + g_strerror (ENOENT));
}

TEST_F (Lifecycle, BufferLengthIsExactOrAllOnes)
{
  EntryPtr exact = entry_from (kSample);
  // All ones means that the text ends at its zero byte, so this call needs c_str () and a text
  // without embedded zeros.
  EntryPtr terminated (
      g_corvel_entry_new_from_bytes (kSample.c_str (), (gsize) -1));
  ASSERT_NE (terminated, nullptr);
  EXPECT_EQ (take (g_corvel_entry_groups (exact.get (), NULL)),
             take (g_corvel_entry_groups (terminated.get (), NULL)));
  EXPECT_EQ (take (g_corvel_entry_value (terminated.get (), "Other", "Key")),
             "other");

  // An exact length stops before whatever follows in memory.
  const std::string cut = "[A]\nK=v\n[B]\n";
  // Eight bytes are "[A]\n" and "K=v\n", four each, so the load has to stop right before "[B]". No
  // zero byte stands there, and reading on to the terminator would add a second group.
  EntryPtr shorter (g_corvel_entry_new_from_bytes (cut.data (), 8));
  ASSERT_NE (shorter, nullptr);
  EXPECT_EQ (take (g_corvel_entry_groups (shorter.get (), NULL)), Strv{ "A" });
}

TEST_F (Lifecycle, UnparsableBufferGivesOneWarningWithGLibsReason)
{
  const char *text = "[Desktop Entry]\nthis is not a pair\n";
  // The same text goes through GKeyFile directly to obtain GLib's own error message, so the
  // expectation below holds whatever wording the installed GLib uses.
  g_autoptr (GKeyFile) kf = g_key_file_new ();
  g_autoptr (GError) error = NULL;
  ASSERT_FALSE (
      g_key_file_load_from_data (kf, text, -1, G_KEY_FILE_NONE, &error));

  EXPECT_EQ (g_corvel_entry_new_from_bytes (text, strlen (text)), nullptr);
  expect_one_log (G_LOG_LEVEL_WARNING,
                  std::string ("Could not load desktop entry from data: ") +
                      error->message);
}

TEST_F (Lifecycle, ExtraReferencesKeepTheEntryAlive)
{
  // A bare pointer, because the references are counted by hand: creation gives one, the ref makes
  // two, the first unref leaves one and the last frees the entry. An EntryPtr would release it
  // once too often.
  GCorvelEntry *entry = g_corvel_entry_new_from_bytes ("[A]\nK=v\n", 8);
  ASSERT_NE (entry, nullptr);
  EXPECT_EQ (g_corvel_entry_ref (entry), entry);
  g_corvel_entry_unref (entry);
  EXPECT_EQ (take (g_corvel_entry_value (entry, "A", "K")), "v");
  g_corvel_entry_unref (entry);
}

TEST_F (Lifecycle, UnrefAcceptsNullSilently)
{
  // There is nothing to expect here: TearDown fails the test if the call logs anything.
  g_corvel_entry_unref (NULL);
}

// Every function that takes a pointer, called with NULL: one critical
// message naming the function and the failed expression, and a neutral
// result.
struct NullCase
{
  // The name serves twice, as the case's name and as the function the critical message must
  // mention; expr has to match the text of the function's precondition exactly.
  const char *name, *expr;
  bool (*call) (); // true when the result was NULL or false
  friend void PrintTo (const NullCase &c, std::ostream *os) { *os << c.name; }
};

// LogTest already is a gtest Test, so the parameter comes from WithParamInterface; TestWithParam
// would bring in a second Test base.
class NullArgument : public LogTest,
                     public ::testing::WithParamInterface<NullCase>
{
};

TEST_P (NullArgument, IsReportedByName)
{
  EXPECT_TRUE (GetParam ().call ());
  expect_one_log (G_LOG_LEVEL_CRITICAL,
                  assertion (GetParam ().name, GetParam ().expr));
}

// The lambdas capture nothing, which lets them convert to the plain function pointer in NullCase.
// g_corvel_entry_unref has no row because it accepts NULL without a message.
const NullCase kNullCases[] = {
  { "g_corvel_entry_new_from_keyfile", "key_file != NULL",
    [] { return g_corvel_entry_new_from_keyfile (NULL) == NULL; } },
  { "g_corvel_entry_new_from_filename", "path != NULL",
    [] { return g_corvel_entry_new_from_filename (NULL) == NULL; } },
  { "g_corvel_entry_new_from_bytes", "bytes != NULL",
    [] { return g_corvel_entry_new_from_bytes (NULL, 4) == NULL; } },
  { "g_corvel_entry_ref", "entry != NULL",
    [] { return g_corvel_entry_ref (NULL) == NULL; } },
  { "g_corvel_entry_value", "entry != NULL",
    [] { return g_corvel_entry_value (NULL, "A", "K") == NULL; } },
  { "g_corvel_entry_strv_value", "entry != NULL",
    [] { return g_corvel_entry_strv_value (NULL, "A", "K", NULL) == NULL; } },
  { "g_corvel_entry_bool_value", "entry != NULL",
    [] { return !g_corvel_entry_bool_value (NULL, "A", "K"); } },
  { "g_corvel_entry_get_locale_string", "entry != NULL",
    [] { return g_corvel_entry_get_locale_string (NULL, "A", "K") == NULL; } },
  { "g_corvel_entry_contains", "entry != NULL",
    [] { return !g_corvel_entry_contains (NULL, "A", "K"); } },
  { "g_corvel_entry_contains_group", "entry != NULL",
    [] { return !g_corvel_entry_contains_group (NULL, "A"); } },
  { "g_corvel_entry_group_keys", "entry != NULL",
    [] { return g_corvel_entry_group_keys (NULL, "A", NULL) == NULL; } },
  { "g_corvel_entry_groups", "entry != NULL",
    [] { return g_corvel_entry_groups (NULL, NULL) == NULL; } },
  { "g_corvel_entry_get_start_group", "entry != NULL",
    [] { return g_corvel_entry_get_start_group (NULL) == NULL; } },
};
INSTANTIATE_TEST_SUITE_P (Table, NullArgument, ::testing::ValuesIn (kNullCases),
                          CaseName ());

// Sixteen threads hammer one entry's reference count while reading from it. The expectation at the
// end covers the reads; a miscounted reference would show as a use after free or a leak under a
// memory checker.
TEST (Threads, ConcurrentReferencesFreeTheEntryOnce)
{
  constexpr int kThreads = 16;
  GCorvelEntry *entry =
      g_corvel_entry_new_from_bytes (kSample.data (), kSample.size ());
  ASSERT_NE (entry, nullptr);
  // Each thread owns one reference and drops it last; whichever thread
  // finishes last frees the entry.
  for (int i = 0; i < kThreads; i++)
    g_corvel_entry_ref (entry);
  // Gives up the creator's reference, leaving exactly the sixteen taken in the loop, one for each
  // thread. This thread must not touch the entry from here on.
  g_corvel_entry_unref (entry);

  std::atomic<int> wrong{ 0 };
  // Capturing the counter by reference is sound because run_threads joins the threads before it
  // returns.
  run_threads (kThreads, [entry, &wrong] (int) {
    for (int round = 0; round < 2000; round++)
      {
        // This reference comes on top of the thread's own, so the count cannot reach zero during
        // the rounds, however the 32000 ref and unref pairs interleave.
        GCorvelEntry *held = g_corvel_entry_ref (entry);
        if (!g_corvel_entry_bool_value (held, "Desktop Entry", "Flag"))
          wrong++;
        g_corvel_entry_unref (held);
      }
    // Hands back the reference taken for this thread before the start; the thread must not use the
    // entry afterwards.
    g_corvel_entry_unref (entry);
  });
  EXPECT_EQ (wrong, 0);
}

class Queries : public LogTest
{
protected:
  // The base runs first so that anything the load logs counts towards this test. A failed
  // assertion in SetUp makes gtest skip the test's body, so the tests can use the entry without
  // checking it.
  void SetUp () override
  {
    LogTest::SetUp ();
    entry = entry_from (kSample);
    ASSERT_NE (entry, nullptr);
  }
  EntryPtr entry;
};

// Queries of kSample by group and key; the group may be NULL.
struct TextCase
{
  const char *name, *group, *key;
  // No value stands for a NULL result, which differs from "", the value of a key that is present
  // but empty.
  std::optional<std::string> want;
  friend void PrintTo (const TextCase &c, std::ostream *os) { *os << c.name; }
};

class TextValue : public LogTest, public ::testing::WithParamInterface<TextCase>
{
};

TEST_P (TextValue, IsGKeyFilesString)
{
  const TextCase &c = GetParam ();
  // The temporary entry lives until the end of the full expression, so it is still there while the
  // query runs and its result is taken.
  EXPECT_EQ (
      take (g_corvel_entry_value (entry_from (kSample).get (), c.group, c.key)),
      c.want);
}

const TextCase kTextCases[] = {
  { "plain", "Desktop Entry", "Name", "Editor" },
  { "empty", "Desktop Entry", "Empty", "" },
  { "missing_key", "Desktop Entry", "Missing", std::nullopt },
  { "missing_group", "Missing", "Name", std::nullopt },
  { "other_group", "Other", "Key", "other" },
  // No group: nothing is looked up, nothing is logged.
  { "null_group", NULL, "Name", std::nullopt },
};
INSTANTIATE_TEST_SUITE_P (Table, TextValue, ::testing::ValuesIn (kTextCases),
                          CaseName ());

struct BoolCase
{
  const char *name, *group, *key;
  unsigned want;
  friend void PrintTo (const BoolCase &c, std::ostream *os) { *os << c.name; }
};

class BoolValue : public LogTest, public ::testing::WithParamInterface<BoolCase>
{
};

TEST_P (BoolValue, IsZeroOrOne)
{
  const BoolCase &c = GetParam ();
  EXPECT_EQ (bool_byte (g_corvel_entry_bool_value (entry_from (kSample).get (),
                                                   c.group, c.key)),
             c.want);
}

// "maybe" is no boolean and reads as 0, just like an absent key or group, and without a message,
// since TearDown would report one.
const BoolCase kBoolCases[] = {
  { "true", "Desktop Entry", "Flag", 1 },
  { "one", "Desktop Entry", "One", 1 },
  { "false", "Desktop Entry", "Off", 0 },
  { "not_a_boolean", "Desktop Entry", "Odd", 0 },
  { "missing_key", "Desktop Entry", "Missing", 0 },
  { "missing_group", "Missing", "Flag", 0 },
  { "null_group", NULL, "Flag", 0 },
};
INSTANTIATE_TEST_SUITE_P (Table, BoolValue, ::testing::ValuesIn (kBoolCases),
                          CaseName ());

struct ListCase
{
  const char *name, *group, *key;
  std::optional<Strv> want;
  friend void PrintTo (const ListCase &c, std::ostream *os) { *os << c.name; }
};

class ListValue : public LogTest, public ::testing::WithParamInterface<ListCase>
{
};

// Absent lists report no elements, whether the key or the group is
// missing; the length may be left out.
TEST_P (ListValue, HasItsLength)
{
  const ListCase &c = GetParam ();
  EntryPtr entry = entry_from (kSample);
  // No list in the sample has 99 elements, so a query that leaves the length untouched is caught,
  // above all where the list is absent and 0 is expected.
  gsize length = 99;
  EXPECT_EQ (
      take (g_corvel_entry_strv_value (entry.get (), c.group, c.key, &length)),
      c.want);
  EXPECT_EQ (length, c.want ? c.want->size () : 0u);
  EXPECT_EQ (
      take (g_corvel_entry_strv_value (entry.get (), c.group, c.key, NULL)),
      c.want);
}

// The file's text is a;b\;c;d; and gives three elements: the escaped separator stays inside "b;c",
// and the closing one ends "d" without adding an empty fourth.
const ListCase kListCases[] = {
  { "escaped_separator", "Desktop Entry", "List", Strv{ "a", "b;c", "d" } },
  { "missing_key", "Desktop Entry", "Nothing", std::nullopt },
  { "missing_group", "Missing", "Nothing", std::nullopt },
  { "null_group", NULL, "Nothing", std::nullopt },
};
INSTANTIATE_TEST_SUITE_P (Table, ListValue, ::testing::ValuesIn (kListCases),
                          CaseName ());

TEST_F (Queries, KeysAndGroups)
{
  EXPECT_TRUE (g_corvel_entry_contains (entry.get (), "Other", "Key"));
  // Name exists, but only in the other group, so a lookup that ignored the group would answer
  // true.
  EXPECT_FALSE (g_corvel_entry_contains (entry.get (), "Other", "Name"));
  EXPECT_FALSE (g_corvel_entry_contains (entry.get (), "Missing", "Key"));
  EXPECT_TRUE (g_corvel_entry_contains_group (entry.get (), "Other"));
  // Group names are compared with their case.
  EXPECT_FALSE (g_corvel_entry_contains_group (entry.get (), "other"));

  gsize length = 0;
  EXPECT_EQ (take (g_corvel_entry_group_keys (entry.get (), "Other", &length)),
             (Strv{ "Key", "Second" }));
  EXPECT_EQ (length, 2u);
  // A missing group gives NULL rather than an empty list, and logs nothing.
  EXPECT_EQ (take (g_corvel_entry_group_keys (entry.get (), "Missing", NULL)),
             std::nullopt);

  EXPECT_EQ (take (g_corvel_entry_groups (entry.get (), &length)),
             (Strv{ "Desktop Entry", "Other" }));
  EXPECT_EQ (length, 2u);
  EXPECT_EQ (take (g_corvel_entry_get_start_group (entry.get ())),
             "Desktop Entry");
  // With the groups in reverse order the answer changes, so the start group is the first one in
  // the text and not a fixed name.
  EXPECT_EQ (take (g_corvel_entry_get_start_group (
                 entry_from ("[Other]\n[Desktop Entry]\n").get ())),
             "Other");
}

TEST_F (Queries, UntypedQueriesHandANullGroupToGLib)
{
  // Only the typed queries shortcut a NULL group; the rest leave it to
  // GKeyFile, whose own check reports it.
  EXPECT_FALSE (g_corvel_entry_contains_group (entry.get (), NULL));
  // Taking the message also keeps TearDown from failing the test over it.
  std::vector<LogRecord> logs = take_logs ();
  ASSERT_EQ (logs.size (), 1u);
  EXPECT_EQ (logs[0].domain, "GLib");
  // The recorded level may carry flag bits, such as the one for a fatal message, so only the level
  // bits are compared.
  EXPECT_EQ (logs[0].level & G_LOG_LEVEL_MASK, G_LOG_LEVEL_CRITICAL);
}

struct TranslationCase
{
  const char *name, *language, *key, *want;
  friend void PrintTo (const TranslationCase &c, std::ostream *os)
  {
    *os << c.name;
  }
};

class TranslatedValue : public LogTest,
                        public ::testing::WithParamInterface<TranslationCase>
{
};

TEST_P (TranslatedValue, FollowsTheLanguageAtLoadTime)
{
  const TranslationCase &c = GetParam ();
  // Has to precede the load, which keeps only the current languages' translations: under "fr" the
  // German name is already gone when the query runs, and the plain one is returned.
  ScopedEnv language ("LANGUAGE", c.language);
  EntryPtr translated = entry_from (kSample);
  EXPECT_EQ (take (g_corvel_entry_get_locale_string (translated.get (),
                                                     "Desktop Entry", c.key)),
             c.want);
  // The raw value stays untranslated.
  EXPECT_EQ (
      take (g_corvel_entry_value (translated.get (), "Desktop Entry", "Name")),
      "Editor");
}

const TranslationCase kTranslationCases[] = {
  { "translated", "de", "Name", "Bearbeiter" },
  { "no_translation", "de", "Comment", "Edits text" }, // the plain value
  { "other_language", "fr", "Name", "Editor" },
};
INSTANTIATE_TEST_SUITE_P (Table, TranslatedValue,
                          ::testing::ValuesIn (kTranslationCases), CaseName ());

// The capture takes every message without a domain, the library's, and
// GLib's warnings and criticals; GLib's other output is not the library's
// (GLib 2.58's g_spawn_sync prints a debug message, for one).
struct LogCase
{
  const char *name, *domain;
  GLogLevelFlags level;
  bool taken;
  friend void PrintTo (const LogCase &c, std::ostream *os) { *os << c.name; }
};

class LogCapture : public LogTest, public ::testing::WithParamInterface<LogCase>
{
};

// Emits one message straight to GLib's structured log and counts what the capture kept. The
// message text is the row's name, which shows that the record is this one and not a stray.
TEST_P (LogCapture, TakesTheLibrarysMessagesAndGLibsWarnings)
{
  const LogCase &c = GetParam ();
  g_log_structured (c.domain, c.level, "MESSAGE", "%s", c.name);
  std::vector<LogRecord> logs = take_logs ();
  ASSERT_EQ (logs.size (), c.taken ? 1u : 0u);
  if (c.taken)
    {
      EXPECT_EQ (logs[0].message, c.name);
    }
}

// The two debug rows differ only in their domain, and that alone decides whether the message is
// taken. G_LOG_LEVEL_ERROR has no row because GLib always treats it as fatal and would end the
// program.
const LogCase kLogCases[] = {
  { "glib_debug", "GLib", G_LOG_LEVEL_DEBUG, false },
  { "glib_info", "GLib", G_LOG_LEVEL_INFO, false },
  { "glib_warning", "GLib", G_LOG_LEVEL_WARNING, true },
  { "glib_critical", "GLib", G_LOG_LEVEL_CRITICAL, true },
  { "own_warning", NULL, G_LOG_LEVEL_WARNING, true },
  { "own_critical", NULL, G_LOG_LEVEL_CRITICAL, true },
  { "own_debug", NULL, G_LOG_LEVEL_DEBUG, true },
};
INSTANTIATE_TEST_SUITE_P (Table, LogCapture, ::testing::ValuesIn (kLogCases),
                          CaseName ());
} // namespace
