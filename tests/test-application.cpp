// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The application section: which group it is read from, the cache of that
// choice, its accessors and the application id.
#include "support.h"

#include <atomic>
#include <functional>
#include <thread>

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

TEST_F (Application, EveryAccessorReadsTheApplicationGroup)
{
  for (const char *group : { "X-Application", "X-Tarnhold", "Tarnhold" })
    {
      SCOPED_TRACE (group);
      EntryPtr entry = entry_from (std::string ("[Desktop Entry]\nName=x\n[") +
                                   group + "]\n" + kAllKeys);
      GCorvelEntry *e = entry.get ();
      EXPECT_EQ (take (g_corvel_entry_get_app_name (e)), "editor");
      EXPECT_EQ (take (g_corvel_entry_get_app_orgname (e)), "org.example");
      EXPECT_EQ (take (g_corvel_entry_get_sandboxing (e)), "strict");
      EXPECT_EQ (take (g_corvel_entry_get_exec_dbus (e)), "editor --service");
      EXPECT_EQ (take (g_corvel_entry_get_data_directory (e)),
                 "/var/lib/editor");
      gsize length = 0;
      EXPECT_EQ (take (g_corvel_entry_get_app_permissions (e, &length)),
                 (Strv{ "network", "camera" }));
      EXPECT_EQ (length, 2u);
      EXPECT_EQ (take (g_corvel_entry_app_str_value (e, "Sandboxing")),
                 "strict");
      EXPECT_EQ (take (g_corvel_entry_app_strv_value (e, "Permissions", NULL)),
                 (Strv{ "network", "camera" }));
      bool enabled = g_corvel_entry_app_bool_value (e, "Enabled");
      unsigned char byte;
      memcpy (&byte, &enabled, 1);
      EXPECT_EQ (byte, 1);
      EXPECT_FALSE (g_corvel_entry_app_bool_value (e, "Sandboxing"));
      EXPECT_EQ (take (g_corvel_entry_app_str_value (e, "Name")), std::nullopt);
    }
}

TEST_F (Application, WithoutTheSectionEverythingIsAbsentAndSilent)
{
  EntryPtr entry = entry_from (std::string ("[Desktop Entry]\n") + kAllKeys);
  GCorvelEntry *e = entry.get ();
  gsize length = 99;
  EXPECT_EQ (take (g_corvel_entry_get_app_name (e)), std::nullopt);
  EXPECT_EQ (take (g_corvel_entry_get_app_orgname (e)), std::nullopt);
  EXPECT_EQ (take (g_corvel_entry_get_sandboxing (e)), std::nullopt);
  EXPECT_EQ (take (g_corvel_entry_get_exec_dbus (e)), std::nullopt);
  EXPECT_EQ (take (g_corvel_entry_get_data_directory (e)), std::nullopt);
  EXPECT_EQ (take (g_corvel_entry_get_app_permissions (e, &length)),
             std::nullopt);
  EXPECT_EQ (length, 0u);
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
  const std::string resolver =
      assertion ("g_corvel_entry_app_group", "entry != NULL");
  const std::string value = assertion ("g_corvel_entry_value", "entry != NULL");
  const std::string strv =
      assertion ("g_corvel_entry_strv_value", "entry != NULL");
  const std::string boolean =
      assertion ("g_corvel_entry_bool_value", "entry != NULL");
  struct Case
  {
    const char *name;
    std::function<bool ()> call;
    std::vector<std::string> messages;
  } cases[] = {
    { "get_app_name",
      [] { return !g_corvel_entry_get_app_name (NULL); },
      { resolver, value } },
    { "get_app_orgname",
      [] { return !g_corvel_entry_get_app_orgname (NULL); },
      { resolver, value } },
    { "get_sandboxing",
      [] { return !g_corvel_entry_get_sandboxing (NULL); },
      { resolver, value } },
    { "get_exec_dbus",
      [] { return !g_corvel_entry_get_exec_dbus (NULL); },
      { resolver, value } },
    { "get_data_directory",
      [] { return !g_corvel_entry_get_data_directory (NULL); },
      { resolver, value } },
    { "get_app_permissions",
      [] { return !g_corvel_entry_get_app_permissions (NULL, NULL); },
      { resolver, strv } },
    { "app_str_value",
      [] { return !g_corvel_entry_app_str_value (NULL, "K"); },
      { resolver, value } },
    { "app_strv_value",
      [] { return !g_corvel_entry_app_strv_value (NULL, "K", NULL); },
      { resolver, strv } },
    { "app_bool_value",
      [] { return !g_corvel_entry_app_bool_value (NULL, "K"); },
      { resolver, boolean } },
    { "get_application_id",
      [] { return !g_corvel_entry_get_application_id (NULL); },
      { resolver, value, resolver, value } },
  };
  for (const Case &c : cases)
    {
      SCOPED_TRACE (c.name);
      EXPECT_TRUE (c.call ());
      std::vector<std::string> messages;
      for (const LogRecord &r : take_logs ())
        {
          EXPECT_EQ (r.domain, std::nullopt);
          EXPECT_EQ (r.level & G_LOG_LEVEL_MASK, G_LOG_LEVEL_CRITICAL);
          messages.push_back (r.message);
        }
      EXPECT_EQ (messages, c.messages);
    }
}

TEST (ApplicationThreads, FirstQueriesRaceToTheSameGroup)
{
  constexpr int kThreads = 16;
  for (int round = 0; round < 20; round++)
    {
      EntryPtr entry = entry_from ("[Tarnhold]\nApplicationName=low\n"
                                   "[X-Tarnhold]\nApplicationName=editor\n"
                                   "OrganizationName=org.example\n");
      std::atomic<int> wrong{ 0 };
      std::atomic<bool> go{ false };
      std::vector<std::thread> threads;
      for (int i = 0; i < kThreads; i++)
        threads.emplace_back ([&] {
          while (!go)
            std::this_thread::yield ();
          g_autofree gchar *id =
              g_corvel_entry_get_application_id (entry.get ());
          if (g_strcmp0 (id, "org.example.editor") != 0)
            wrong++;
        });
      go = true;
      for (std::thread &t : threads)
        t.join ();
      EXPECT_EQ (wrong, 0);
    }
}
} // namespace
