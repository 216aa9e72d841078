// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The application section: which group it is read from, the cache of that
// choice, its accessors and the application id.
#include "support.h"

#include <atomic>
#include <functional>

namespace
{
class Application : public LogTest
{
};

const char kAllKeys[] = "ApplicationName=editor\n"
                        "OrganizationName=org.example\n"
                        "Sandboxing=strict\n"
                        "ExecDBus=editor --service\n"
                        "DataDirectory=/var/lib/editor\n"
                        "Permissions=network;camera;\n"
                        "Enabled=true\n";

TEST_F (Application, GroupsAreTriedInOrderWithoutFallback)
{
  struct Case
  {
    const char *text;
    std::optional<std::string> name, only_in_lower;
  } cases[] = {
    { "[X-Application]\nApplicationName=first\n"
      "[X-Tarnhold]\nApplicationName=second\nSandboxing=lower\n",
      "first", std::nullopt },
    { "[Tarnhold]\nApplicationName=third\nSandboxing=lower\n"
      "[X-Tarnhold]\nApplicationName=second\n",
      "second", std::nullopt },
    { "[Tarnhold]\nApplicationName=third\nSandboxing=lower\n", "third",
      "lower" },
    { "[Desktop Entry]\nApplicationName=none\nSandboxing=lower\n", std::nullopt,
      std::nullopt },
  };
  for (const Case &c : cases)
    {
      SCOPED_TRACE (c.text);
      EntryPtr entry = entry_from (c.text);
      EXPECT_EQ (take (g_corvel_entry_get_app_name (entry.get ())), c.name);
      EXPECT_EQ (take (g_corvel_entry_get_sandboxing (entry.get ())),
                 c.only_in_lower);
    }
}

// A group is chosen for being there, whatever keys it holds.
TEST_F (Application, GroupWithoutApplicationNameIsStillChosen)
{
  EntryPtr entry = entry_from ("[X-Application]\nSandboxing=strict\n"
                               "[X-Tarnhold]\nApplicationName=lower\n"
                               "OrganizationName=org.lower\n");
  EXPECT_EQ (take (g_corvel_entry_get_sandboxing (entry.get ())), "strict");
  EXPECT_EQ (take (g_corvel_entry_get_app_name (entry.get ())), std::nullopt);
  EXPECT_EQ (take (g_corvel_entry_get_application_id (entry.get ())),
             std::nullopt);
}

TEST_F (Application, EachAccessorReadsItsOwnKey)
{
  for (const char *group : kAppGroups)
    {
      SCOPED_TRACE (group);
      check_accessors_read_own_keys (TOLVANE_FAMILY_APPLICATION, group);
    }
}

TEST_F (Application, GenericQueriesReadTheApplicationGroup)
{
  for (const char *group : kAppGroups)
    {
      SCOPED_TRACE (group);
      EntryPtr entry = entry_from (std::string ("[Desktop Entry]\nName=x\n[") +
                                   group + "]\n" + kAllKeys);
      GCorvelEntry *e = entry.get ();
      EXPECT_EQ (take (g_corvel_entry_app_str_value (e, "Sandboxing")),
                 "strict");
      EXPECT_EQ (take (g_corvel_entry_app_strv_value (e, "Permissions", NULL)),
                 (Strv{ "network", "camera" }));
      EXPECT_EQ (bool_byte (g_corvel_entry_app_bool_value (e, "Enabled")), 1u);
      EXPECT_FALSE (g_corvel_entry_app_bool_value (e, "Sandboxing"));
      EXPECT_EQ (take (g_corvel_entry_app_str_value (e, "Name")), std::nullopt);
    }
}

TEST_F (Application, WithoutTheSectionEverythingIsAbsentAndSilent)
{
  const std::string text = std::string ("[Desktop Entry]\n") + kAllKeys;
  check_accessors_absent (TOLVANE_FAMILY_APPLICATION, text.c_str ());
  EntryPtr entry = entry_from (text);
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
  EntryPtr entry (g_corvel_entry_new_from_keyfile (kf));

  EXPECT_EQ (take (g_corvel_entry_get_app_name (entry.get ())), std::nullopt);
  g_key_file_set_string (kf, "Tarnhold", "ApplicationName", "late");
  EXPECT_EQ (take (g_corvel_entry_get_app_name (entry.get ())), "late");

  // A higher-ranked group added after the choice is not seen.
  g_key_file_set_string (kf, "X-Application", "ApplicationName", "higher");
  EXPECT_EQ (take (g_corvel_entry_get_app_name (entry.get ())), "late");
  EntryPtr fresh (g_corvel_entry_new_from_keyfile (kf));
  EXPECT_EQ (take (g_corvel_entry_get_app_name (fresh.get ())), "higher");
}

TEST_F (Application, IdJoinsOrganisationAndName)
{
  struct Case
  {
    const char *keys;
    std::optional<std::string> want;
  } cases[] = {
    { "OrganizationName=org.example\nApplicationName=Editor\n",
      "org.example.Editor" },
    { "OrganizationName=org.example\nApplicationName=\n", "org.example." },
    { "OrganizationName=\nApplicationName=Editor\n", ".Editor" },
    { "ApplicationName=Editor\n", std::nullopt },
    { "OrganizationName=org.example\n", std::nullopt },
  };
  for (const Case &c : cases)
    {
      SCOPED_TRACE (c.keys);
      EntryPtr entry = entry_from (std::string ("[X-Tarnhold]\n") + c.keys);
      EXPECT_EQ (take (g_corvel_entry_get_application_id (entry.get ())),
                 c.want);
    }
}

TEST_F (Application, NullEntryIsReportedByResolverThenQuery)
{
  check_accessors_null_entry (TOLVANE_FAMILY_APPLICATION);

  const std::string resolver =
      assertion ("g_corvel_entry_app_group", "entry != NULL");
  const std::string value = assertion ("g_corvel_entry_value", "entry != NULL");
  struct Case
  {
    const char *name;
    std::function<bool ()> call;
    std::vector<std::string> messages;
  } cases[] = {
    { "app_str_value",
      [] { return !g_corvel_entry_app_str_value (NULL, "K"); },
      { resolver, value } },
    { "app_strv_value",
      [] { return !g_corvel_entry_app_strv_value (NULL, "K", NULL); },
      { resolver, assertion ("g_corvel_entry_strv_value", "entry != NULL") } },
    { "app_bool_value",
      [] { return !g_corvel_entry_app_bool_value (NULL, "K"); },
      { resolver, assertion ("g_corvel_entry_bool_value", "entry != NULL") } },
    { "get_application_id",
      [] { return !g_corvel_entry_get_application_id (NULL); },
      { resolver, value, resolver, value } },
  };
  for (const Case &c : cases)
    {
      SCOPED_TRACE (c.name);
      EXPECT_TRUE (c.call ());
      EXPECT_EQ (take_critical_messages (), c.messages);
    }
}

TEST (ApplicationThreads, FirstQueriesRaceToTheSameGroup)
{
  for (int round = 0; round < 20; round++)
    {
      EntryPtr entry = entry_from ("[Tarnhold]\nApplicationName=low\n"
                                   "[X-Tarnhold]\nApplicationName=editor\n"
                                   "OrganizationName=org.example\n");
      std::atomic<int> wrong{ 0 };
      run_threads (16, [&] (int) {
        g_autofree gchar *id = g_corvel_entry_get_application_id (entry.get ());
        if (g_strcmp0 (id, "org.example.editor") != 0)
          wrong++;
      });
      EXPECT_EQ (wrong, 0);
    }
}
} // namespace
