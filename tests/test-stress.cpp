// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// Sixteen threads sharing a handful of entries: each round takes a
// reference, asks a mix of Desktop Entry and application questions, checks
// the answers and drops the reference. Run under ThreadSanitizer in CI.
#include "support.h"

#include <atomic>

namespace
{
TEST (Stress, SharedEntriesAcrossSixteenThreads)
{
  constexpr int kThreads = 16, kRounds = 3000;
  g_autoptr (GKeyFile) shared_kf = g_key_file_new ();
  ASSERT_TRUE (g_key_file_load_from_data (
      shared_kf,
      "[Desktop Entry]\nType=Application\nName=Shared\nTerminal=true\n"
      "Categories=A;B;\n[Tarnhold]\nOrganizationName=org\n"
      "ApplicationName=shared\n",
      -1, G_KEY_FILE_NONE, NULL));
  struct Shared
  {
    GCorvelEntry *entry;
    const char *name, *id;
  } shared[] = {
    { g_corvel_entry_new_from_keyfile (shared_kf), "Shared", "org.shared" },
    // A second entry on the same key file has its own group cache.
    { g_corvel_entry_new_from_keyfile (shared_kf), "Shared", "org.shared" },
    { entry_from ("[Desktop Entry]\nType=Application\nName=Plain\n"
                  "Terminal=true\nCategories=A;B;\n")
          .release (),
      "Plain", nullptr },
    { entry_from ("[Desktop Entry]\nType=Application\nName=App\n"
                  "Terminal=true\nCategories=A;B;\n[X-Application]\n"
                  "OrganizationName=net\nApplicationName=app\n")
          .release (),
      "App", "net.app" },
  };

  std::atomic<int> wrong{ 0 };
  run_threads (kThreads, [&] (int t) {
    for (int round = 0; round < kRounds; round++)
      {
        const Shared &s = shared[(t + round) % G_N_ELEMENTS (shared)];
        GCorvelEntry *e = g_corvel_entry_ref (s.entry);
        g_autofree gchar *name = g_corvel_entry_get_name_unlocalized (e);
        g_autofree gchar *id = g_corvel_entry_get_application_id (e);
        gsize n = 0;
        g_auto (GStrv) categories = g_corvel_entry_get_categories (e, &n);
        bool ok = g_strcmp0 (name, s.name) == 0 && g_strcmp0 (id, s.id) == 0 &&
                  n == 2 && g_corvel_entry_get_terminal (e) &&
                  g_corvel_entry_get_support_mime_parents (e) &&
                  !g_corvel_entry_app_bool_value (e, "Missing");
        if (!ok)
          wrong++;
        g_corvel_entry_unref (e);
      }
  });
  EXPECT_EQ (wrong, 0);
  for (const Shared &s : shared)
    g_corvel_entry_unref (s.entry);
}
} // namespace
