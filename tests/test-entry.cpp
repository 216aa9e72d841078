// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The entry object's lifecycle and the generic queries by group and key.
#include "support.h"

#include <errno.h>
#include <glib/gstdio.h>

#include <atomic>
#include <functional>

namespace
{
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

TEST_F (Lifecycle, KeyfileEntriesShareTheCallersKeyFile)
{
  GKeyFile *kf = g_key_file_new ();
  ASSERT_TRUE (
      g_key_file_load_from_data (kf, "[A]\nK=v\n", -1, G_KEY_FILE_NONE, NULL));
  EntryPtr first (g_corvel_entry_new_from_keyfile (kf));
  EntryPtr second (g_corvel_entry_new_from_keyfile (kf));
  ASSERT_NE (first, nullptr);
  ASSERT_NE (second, nullptr);

  g_key_file_set_string (kf, "Added", "New", "seen");
  g_key_file_unref (kf);

  for (GCorvelEntry *e : { first.get (), second.get () })
    {
      EXPECT_TRUE (g_corvel_entry_contains_group (e, "Added"));
      EXPECT_EQ (take (g_corvel_entry_value (e, "Added", "New")), "seen");
    }
  first.reset ();
  EXPECT_EQ (take (g_corvel_entry_value (second.get (), "A", "K")), "v");
}

// Loads @text through a file of its own, removed again after the load.
EntryPtr
entry_from_file (const std::string &text)
{
  g_autofree gchar *dir = g_dir_make_tmp ("tolvane-XXXXXX", NULL);
  EXPECT_NE (dir, nullptr);
  g_autofree gchar *path = g_build_filename (dir, "app.desktop", NULL);
  EXPECT_TRUE (g_file_set_contents (path, text.c_str (), -1, NULL));
  EntryPtr entry (g_corvel_entry_new_from_filename (path));
  EXPECT_NE (entry, nullptr);
  g_unlink (path);
  g_rmdir (dir);
  return entry;
}

TEST_F (Lifecycle, LoadsFromAPath)
{
  EntryPtr entry = entry_from_file (kSample);
  ASSERT_NE (entry, nullptr);
  EXPECT_EQ (take (g_corvel_entry_value (entry.get (), "Other", "Key")),
             "other");
}

// Both constructors keep only the translations of the current languages.
TEST_F (Lifecycle, PathLoadKeepsOnlyTheCurrentLanguagesLikeABufferLoad)
{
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
  expect_one_log (G_LOG_LEVEL_WARNING,
                  std::string ("Could not load desktop entry from \"") + path +
                      "\": " + g_strerror (ENOENT));
}

TEST_F (Lifecycle, BufferLengthIsExactOrAllOnes)
{
  EntryPtr exact = entry_from (kSample);
  EntryPtr terminated (
      g_corvel_entry_new_from_bytes (kSample.c_str (), (gsize) -1));
  ASSERT_NE (terminated, nullptr);
  EXPECT_EQ (take (g_corvel_entry_groups (exact.get (), NULL)),
             take (g_corvel_entry_groups (terminated.get (), NULL)));
  EXPECT_EQ (take (g_corvel_entry_value (terminated.get (), "Other", "Key")),
             "other");

  // An exact length stops before whatever follows in memory.
  const std::string cut = "[A]\nK=v\n[B]\n";
  EntryPtr shorter (g_corvel_entry_new_from_bytes (cut.data (), 8));
  ASSERT_NE (shorter, nullptr);
  EXPECT_EQ (take (g_corvel_entry_groups (shorter.get (), NULL)), Strv{ "A" });
}

TEST_F (Lifecycle, UnparsableBufferGivesOneWarningWithGLibsReason)
{
  const char *text = "[Desktop Entry]\nthis is not a pair\n";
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
  GCorvelEntry *entry = g_corvel_entry_new_from_bytes ("[A]\nK=v\n", 8);
  ASSERT_NE (entry, nullptr);
  EXPECT_EQ (g_corvel_entry_ref (entry), entry);
  g_corvel_entry_unref (entry);
  EXPECT_EQ (take (g_corvel_entry_value (entry, "A", "K")), "v");
  g_corvel_entry_unref (entry);
}

TEST_F (Lifecycle, UnrefAcceptsNullSilently)
{
  g_corvel_entry_unref (NULL);
}

// Every function that takes a pointer, called with NULL: one critical
// message naming the function and the failed expression, and a neutral
// result.
struct NullCase
{
  const char *func;
  const char *expr;
  std::function<bool ()> call; // true when the result was NULL or false
};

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

TEST_F (Lifecycle, NullArgumentsAreReportedByName)
{
  for (const NullCase &c : kNullCases)
    {
      SCOPED_TRACE (c.func);
      EXPECT_TRUE (c.call ());
      expect_one_log (G_LOG_LEVEL_CRITICAL, assertion (c.func, c.expr));
    }
}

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
  g_corvel_entry_unref (entry);

  std::atomic<int> wrong{ 0 };
  run_threads (kThreads, [entry, &wrong] (int) {
    for (int round = 0; round < 2000; round++)
      {
        GCorvelEntry *held = g_corvel_entry_ref (entry);
        if (!g_corvel_entry_bool_value (held, "Desktop Entry", "Flag"))
          wrong++;
        g_corvel_entry_unref (held);
      }
    g_corvel_entry_unref (entry);
  });
  EXPECT_EQ (wrong, 0);
}

class Queries : public LogTest
{
protected:
  void SetUp () override
  {
    LogTest::SetUp ();
    entry = entry_from (kSample);
    ASSERT_NE (entry, nullptr);
  }
  EntryPtr entry;
};

TEST_F (Queries, TextValues)
{
  struct Case
  {
    const char *group, *key;
    std::optional<std::string> want;
  } cases[] = {
    { "Desktop Entry", "Name", "Editor" },
    { "Desktop Entry", "Empty", "" },
    { "Desktop Entry", "Missing", std::nullopt },
    { "Missing", "Name", std::nullopt },
    { "Other", "Key", "other" },
    // No group: nothing is looked up, nothing is logged.
    { NULL, "Name", std::nullopt },
  };
  for (const Case &c : cases)
    {
      SCOPED_TRACE (std::string (c.group ? c.group : "(null)") + "/" + c.key);
      EXPECT_EQ (take (g_corvel_entry_value (entry.get (), c.group, c.key)),
                 c.want);
    }
}

TEST_F (Queries, BooleanValuesAreZeroOrOne)
{
  struct Case
  {
    const char *group, *key;
    unsigned want;
  } cases[] = {
    { "Desktop Entry", "Flag", 1 },
    { "Desktop Entry", "One", 1 },
    { "Desktop Entry", "Off", 0 },
    { "Desktop Entry", "Odd", 0 },
    { "Desktop Entry", "Missing", 0 },
    { "Missing", "Flag", 0 },
    { NULL, "Flag", 0 },
  };
  for (const Case &c : cases)
    {
      SCOPED_TRACE (std::string (c.group ? c.group : "(null)") + "/" + c.key);
      EXPECT_EQ (
          bool_byte (g_corvel_entry_bool_value (entry.get (), c.group, c.key)),
          c.want);
    }
}

TEST_F (Queries, ListValuesAndLengths)
{
  gsize length = 99;
  EXPECT_EQ (take (g_corvel_entry_strv_value (entry.get (), "Desktop Entry",
                                              "List", &length)),
             (Strv{ "a", "b;c", "d" }));
  EXPECT_EQ (length, 3u);
  EXPECT_EQ (take (g_corvel_entry_strv_value (entry.get (), "Desktop Entry",
                                              "List", NULL)),
             (Strv{ "a", "b;c", "d" }));

  // Absent lists report no elements, whether the key or the group is
  // missing.
  for (const char *group : { "Desktop Entry", "Missing", (const char *) NULL })
    {
      SCOPED_TRACE (group ? group : "(null)");
      length = 99;
      EXPECT_EQ (take (g_corvel_entry_strv_value (entry.get (), group,
                                                  "Nothing", &length)),
                 std::nullopt);
      EXPECT_EQ (length, 0u);
    }
}

TEST_F (Queries, KeysAndGroups)
{
  EXPECT_TRUE (g_corvel_entry_contains (entry.get (), "Other", "Key"));
  EXPECT_FALSE (g_corvel_entry_contains (entry.get (), "Other", "Name"));
  EXPECT_FALSE (g_corvel_entry_contains (entry.get (), "Missing", "Key"));
  EXPECT_TRUE (g_corvel_entry_contains_group (entry.get (), "Other"));
  EXPECT_FALSE (g_corvel_entry_contains_group (entry.get (), "other"));

  gsize length = 0;
  EXPECT_EQ (take (g_corvel_entry_group_keys (entry.get (), "Other", &length)),
             (Strv{ "Key", "Second" }));
  EXPECT_EQ (length, 2u);
  EXPECT_EQ (take (g_corvel_entry_group_keys (entry.get (), "Missing", NULL)),
             std::nullopt);

  EXPECT_EQ (take (g_corvel_entry_groups (entry.get (), &length)),
             (Strv{ "Desktop Entry", "Other" }));
  EXPECT_EQ (length, 2u);
  EXPECT_EQ (take (g_corvel_entry_get_start_group (entry.get ())),
             "Desktop Entry");
  EXPECT_EQ (take (g_corvel_entry_get_start_group (
                 entry_from ("[Other]\n[Desktop Entry]\n").get ())),
             "Other");
}

TEST_F (Queries, UntypedQueriesHandANullGroupToGLib)
{
  // Only the typed queries shortcut a NULL group; the rest leave it to
  // GKeyFile, whose own check reports it.
  EXPECT_FALSE (g_corvel_entry_contains_group (entry.get (), NULL));
  std::vector<LogRecord> logs = take_logs ();
  ASSERT_EQ (logs.size (), 1u);
  EXPECT_EQ (logs[0].domain, "GLib");
  EXPECT_EQ (logs[0].level & G_LOG_LEVEL_MASK, G_LOG_LEVEL_CRITICAL);
}

TEST_F (Queries, TranslatedValueFollowsTheLanguageAtLoadTime)
{
  struct Case
  {
    const char *language, *key, *want;
  } cases[] = {
    { "de", "Name", "Bearbeiter" },
    { "de", "Comment", "Edits text" }, // no translation: the plain value
    { "fr", "Name", "Editor" },
  };
  for (const Case &c : cases)
    {
      SCOPED_TRACE (std::string (c.language) + "/" + c.key);
      ScopedEnv language ("LANGUAGE", c.language);
      EntryPtr translated = entry_from (kSample);
      EXPECT_EQ (take (g_corvel_entry_get_locale_string (
                     translated.get (), "Desktop Entry", c.key)),
                 c.want);
      // The raw value stays untranslated.
      EXPECT_EQ (take (g_corvel_entry_value (translated.get (), "Desktop Entry",
                                             "Name")),
                 "Editor");
    }
}
} // namespace
