// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The application section: which group it is read from, the cache of that
// choice, its accessors and the application id.
#include "support.h"

#include <atomic>
#include <tuple>

namespace
{
// Checks which group the application queries read, how long an entry keeps that choice, and what
// the getters built on it return. Cases parse key-file text into an EntryPtr, call the queries and
// compare owned copies made by take(). An entry settles on a group at the first query that finds
// one, so a case that needs a new choice builds a new entry. Fixtures derived from LogTest also
// fail on messages left untaken, which is how silence is checked.
class Application : public LogTest
{
};

// Has no group header, so that a case can put the same keys under whichever group it needs.
// Enabled is true because an absent boolean reads as false, and a value of false could not show
// where it came from.
const char kAllKeys[] = "ApplicationName=editor\n"
                        "OrganizationName=org.example\n"
                        "Sandboxing=strict\n"
                        "ExecDBus=editor --service\n"
                        "DataDirectory=/var/lib/editor\n"
                        "Permissions=network;camera;\n"
                        "Enabled=true\n";

// std::nullopt stands for a NULL answer. app_name shows which group won, and only_in_lower is the
// answer for Sandboxing, which the rows with two groups put in the lower one alone: a value there
// would mean a search key by key.
struct OrderCase
{
  const char *name, *text;
  std::optional<std::string> app_name, only_in_lower;
  friend void PrintTo (const OrderCase &c, std::ostream *os) { *os << c.name; }
};

class GroupOrder : public LogTest,
                   public ::testing::WithParamInterface<OrderCase>
{
};

TEST_P (GroupOrder, IsTriedInOrderWithoutFallback)
{
  EntryPtr entry = entry_from (GetParam ().text);
  EXPECT_EQ (take (g_corvel_entry_get_app_name (entry.get ())),
             GetParam ().app_name);
  EXPECT_EQ (take (g_corvel_entry_get_sandboxing (entry.get ())),
             GetParam ().only_in_lower);
}

// The order of groups in the text must not matter. In second_over_third the file opens with
// [Tarnhold], so taking the first group found in the file would give "third" where "second" is
// wanted.
const OrderCase kOrderCases[] = {
  { "first_over_second",
    "[X-Application]\nApplicationName=first\n"
    "[X-Tarnhold]\nApplicationName=second\nSandboxing=lower\n",
    "first", std::nullopt },
  { "second_over_third",
    "[Tarnhold]\nApplicationName=third\nSandboxing=lower\n"
    "[X-Tarnhold]\nApplicationName=second\n",
    "second", std::nullopt },
  { "third_alone", "[Tarnhold]\nApplicationName=third\nSandboxing=lower\n",
    "third", "lower" },
  { "none", "[Desktop Entry]\nApplicationName=none\nSandboxing=lower\n",
    std::nullopt, std::nullopt },
};
INSTANTIATE_TEST_SUITE_P (Table, GroupOrder, ::testing::ValuesIn (kOrderCases),
                          CaseName ());

// A group is chosen for being there, whatever keys it holds.
TEST_F (Application, GroupWithoutApplicationNameIsStillChosen)
{
  // The id needs both parts from the chosen group. [X-Tarnhold] could supply org.lower.lower, but
  // [X-Application] has neither key, so the id is NULL.
  EntryPtr entry = entry_from ("[X-Application]\nSandboxing=strict\n"
                               "[X-Tarnhold]\nApplicationName=lower\n"
                               "OrganizationName=org.lower\n");
  EXPECT_EQ (take (g_corvel_entry_get_sandboxing (entry.get ())), "strict");
  EXPECT_EQ (take (g_corvel_entry_get_app_name (entry.get ())), std::nullopt);
  EXPECT_EQ (take (g_corvel_entry_get_application_id (entry.get ())),
             std::nullopt);
}

// One case per accessor of the section and group it is read from.
class ApplicationAccessor : public LogTest,
                            public ::testing::WithParamInterface<
                                std::tuple<TolvaneAccessor, const char *>>
{
};

TEST_P (ApplicationAccessor, ReadsItsOwnKey)
{
  expect_reads_own_key (std::get<0> (GetParam ()), std::get<1> (GetParam ()));
}

INSTANTIATE_TEST_SUITE_P (
    Table, ApplicationAccessor,
    ::testing::Combine (
        ::testing::ValuesIn (accessors_of (TOLVANE_FAMILY_APPLICATION)),
        ::testing::ValuesIn (kAppGroups)),
    [] (const ::testing::TestParamInfo<ApplicationAccessor::ParamType> &info) {
      // CaseName has no form for a tuple, which lacks a name member, so the name is joined here.
      // The group passes through case_name() because of its hyphen: X-Tarnhold ends the name as
      // _in_X_Tarnhold.
      return std::string (std::get<0> (info.param).function) + "_in_" +
             case_name (std::get<1> (info.param));
    });

// One case per accessor of the section.
class ApplicationAccessorWithoutGroup
    : public LogTest,
      public ::testing::WithParamInterface<TolvaneAccessor>
{
};

TEST_P (ApplicationAccessorWithoutGroup, AnswersNothing)
{
  // The keys are present, but in a group that the section must not fall back to; an accessor that
  // read them would differ from the neutral answer.
  EntryPtr entry = entry_from (std::string ("[Desktop Entry]\n") + kAllKeys);
  EXPECT_EQ (answer (GetParam (), entry.get ()), neutral_answer (GetParam ()));
}

TEST_P (ApplicationAccessorWithoutGroup, NullEntryIsReportedByResolverThenQuery)
{
  EXPECT_EQ (answer (GetParam (), NULL), neutral_answer (GetParam ()));
  EXPECT_EQ (take_critical_messages (), null_entry_messages (GetParam ()));
}

INSTANTIATE_TEST_SUITE_P (
    Table, ApplicationAccessorWithoutGroup,
    ::testing::ValuesIn (accessors_of (TOLVANE_FAMILY_APPLICATION)),
    CaseName ());

class ApplicationGroup : public LogTest,
                         public ::testing::WithParamInterface<const char *>
{
};

TEST_P (ApplicationGroup, GenericQueriesReadIt)
{
  EntryPtr entry = entry_from (std::string ("[Desktop Entry]\nName=x\n[") +
                               GetParam () + "]\n" + kAllKeys);
  GCorvelEntry *e = entry.get ();
  EXPECT_EQ (take (g_corvel_entry_app_str_value (e, "Sandboxing")), "strict");
  // The closing semicolon ends the second element and does not start an empty third one.
  EXPECT_EQ (take (g_corvel_entry_app_strv_value (e, "Permissions", NULL)),
             (Strv{ "network", "camera" }));
  EXPECT_EQ (bool_byte (g_corvel_entry_app_bool_value (e, "Enabled")), 1u);
  EXPECT_FALSE (g_corvel_entry_app_bool_value (e, "Sandboxing"));
  EXPECT_EQ (take (g_corvel_entry_app_str_value (e, "Name")), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P (Table, ApplicationGroup,
                          ::testing::ValuesIn (kAppGroups), CaseName ());

TEST_F (Application, WithoutTheSectionGenericQueriesAreAbsentAndSilent)
{
  // A missing section is an ordinary state, unlike a NULL entry: the case takes no logs, so a
  // single message would fail it in TearDown().
  EntryPtr entry = entry_from (std::string ("[Desktop Entry]\n") + kAllKeys);
  GCorvelEntry *e = entry.get ();
  EXPECT_EQ (take (g_corvel_entry_app_str_value (e, "ApplicationName")),
             std::nullopt);
  EXPECT_EQ (take (g_corvel_entry_app_strv_value (e, "Permissions", NULL)),
             std::nullopt);
  EXPECT_FALSE (g_corvel_entry_app_bool_value (e, "Enabled"));
  EXPECT_EQ (take (g_corvel_entry_get_application_id (e)), std::nullopt);
}

TEST_F (Application, FoundGroupIsKeptButMissingGroupIsSoughtAgain)
{
  g_autoptr (GKeyFile) kf = g_key_file_new ();
  ASSERT_TRUE (g_key_file_load_from_data (kf, "[Desktop Entry]\nName=x\n", -1,
                                          G_KEY_FILE_NONE, NULL));
  // The entry shares kf and does not copy it, so the groups added below through kf are visible to
  // it.
  EntryPtr entry (g_corvel_entry_new_from_keyfile (kf));

  // This miss must not be remembered, or the group added next would stay hidden.
  EXPECT_EQ (take (g_corvel_entry_get_app_name (entry.get ())), std::nullopt);
  g_key_file_set_string (kf, "Tarnhold", "ApplicationName", "late");
  // The first query that finds a group fixes this entry's choice on [Tarnhold].
  EXPECT_EQ (take (g_corvel_entry_get_app_name (entry.get ())), "late");

  // A higher-ranked group added after the choice is not seen.
  g_key_file_set_string (kf, "X-Application", "ApplicationName", "higher");
  EXPECT_EQ (take (g_corvel_entry_get_app_name (entry.get ())), "late");
  // A new entry on the same key file has made no choice yet, so it finds the group that the older
  // entry passes over.
  EntryPtr fresh (g_corvel_entry_new_from_keyfile (kf));
  EXPECT_EQ (take (g_corvel_entry_get_app_name (fresh.get ())), "higher");
}

struct IdCase
{
  const char *name, *keys;
  std::optional<std::string> want;
  friend void PrintTo (const IdCase &c, std::ostream *os) { *os << c.name; }
};

class ApplicationId : public LogTest,
                      public ::testing::WithParamInterface<IdCase>
{
};

TEST_P (ApplicationId, JoinsOrganisationAndName)
{
  EntryPtr entry =
      entry_from (std::string ("[X-Tarnhold]\n") + GetParam ().keys);
  EXPECT_EQ (take (g_corvel_entry_get_application_id (entry.get ())),
             GetParam ().want);
}

// An empty part counts as present and keeps the dot: org.example with an empty name gives
// "org.example.". A missing key, on either side, makes the whole id NULL.
const IdCase kIdCases[] = {
  { "both", "OrganizationName=org.example\nApplicationName=Editor\n",
    "org.example.Editor" },
  { "empty_name", "OrganizationName=org.example\nApplicationName=\n",
    "org.example." },
  { "empty_organisation", "OrganizationName=\nApplicationName=Editor\n",
    ".Editor" },
  { "no_organisation", "ApplicationName=Editor\n", std::nullopt },
  { "no_name", "OrganizationName=org.example\n", std::nullopt },
};
INSTANTIATE_TEST_SUITE_P (Table, ApplicationId, ::testing::ValuesIn (kIdCases),
                          CaseName ());

// The generic queries of the section, on a NULL entry.
struct NullAppCase
{
  const char *name;
  bool (*call) (); // true when the answer is NULL or false
  std::vector<std::string> messages;
  friend void PrintTo (const NullAppCase &c, std::ostream *os)
  {
    *os << c.name;
  }
};

class ApplicationNullEntry : public LogTest,
                             public ::testing::WithParamInterface<NullAppCase>
{
};

TEST_P (ApplicationNullEntry, IsReportedByResolverThenQuery)
{
  EXPECT_TRUE (GetParam ().call ());
  EXPECT_EQ (take_critical_messages (), GetParam ().messages);
}

// The message names the function whose check failed, here the group lookup that runs before the
// query itself.
const std::string kResolver =
    assertion ("g_corvel_entry_app_group", "entry != NULL");
const std::string kValue = assertion ("g_corvel_entry_value", "entry != NULL");

// The id is built from two string lookups, and the first failure does not stop the second: each
// logs the resolver's message and then the query's, four in all.
INSTANTIATE_TEST_SUITE_P (
    Table, ApplicationNullEntry,
    ::testing::Values (
        NullAppCase{ "g_corvel_entry_app_str_value",
                     [] { return !g_corvel_entry_app_str_value (NULL, "K"); },
                     { kResolver, kValue } },
        NullAppCase{
            "g_corvel_entry_app_strv_value",
            [] { return !g_corvel_entry_app_strv_value (NULL, "K", NULL); },
            { kResolver,
              assertion ("g_corvel_entry_strv_value", "entry != NULL") } },
        NullAppCase{ "g_corvel_entry_app_bool_value",
                     [] { return !g_corvel_entry_app_bool_value (NULL, "K"); },
                     { kResolver, assertion ("g_corvel_entry_bool_value",
                                             "entry != NULL") } },
        NullAppCase{ "g_corvel_entry_get_application_id",
                     [] { return !g_corvel_entry_get_application_id (NULL); },
                     { kResolver, kValue, kResolver, kValue } }),
    CaseName ());

TEST (ApplicationThreads, FirstQueriesRaceToTheSameGroup)
{
  // The group is settled once per entry, so each round needs a fresh one for the 16 threads to
  // meet an open choice.
  for (int round = 0; round < 20; round++)
    {
      EntryPtr entry = entry_from ("[Tarnhold]\nApplicationName=low\n"
                                   "[X-Tarnhold]\nApplicationName=editor\n"
                                   "OrganizationName=org.example\n");
      std::atomic<int> wrong{ 0 };
      run_threads (16, [&] (int) {
        // A thread that settled on [Tarnhold] would get NULL, since that group has no
        // OrganizationName, and g_strcmp0() accepts NULL. Each thread frees its own string.
        g_autofree gchar *id = g_corvel_entry_get_application_id (entry.get ());
        if (g_strcmp0 (id, "org.example.editor") != 0)
          wrong++;
      });
      EXPECT_EQ (wrong, 0);
    }
}
} // namespace
