// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The exported names are the accessor table's functions and the generic
// ones listed here, each once. The table is what the tests, the fuzz target
// and the inspector walk, so a row lost from it fails here, in every build.
#include "support.h"

#include <algorithm>

namespace
{
// Every exported function that is not a fixed-key accessor.
const char *const kGeneric[] = {
  "g_corvel_entry_new_from_keyfile",
  "g_corvel_entry_new_from_filename",
  "g_corvel_entry_new_from_bytes",
  "g_corvel_entry_ref",
  "g_corvel_entry_unref",
  "g_corvel_entry_value",
  "g_corvel_entry_strv_value",
  "g_corvel_entry_bool_value",
  "g_corvel_entry_get_locale_string",
  "g_corvel_entry_contains",
  "g_corvel_entry_contains_group",
  "g_corvel_entry_group_keys",
  "g_corvel_entry_groups",
  "g_corvel_entry_get_start_group",
  "g_corvel_entry_app_str_value",
  "g_corvel_entry_app_strv_value",
  "g_corvel_entry_app_bool_value",
  "g_corvel_entry_get_application_id",
};

TEST (Exports, AreTheAccessorTableAndTheGenericFunctions)
{
  g_autofree gchar *text = NULL;
  g_autoptr (GError) error = NULL;
  ASSERT_TRUE (g_file_get_contents (TOLVANE_EXPORTS, &text, NULL, &error))
      << error->message;
  g_auto (GStrv) lines = g_strsplit (g_strstrip (text), "\n", -1);
  Strv exported (lines, lines + g_strv_length (lines));

  Strv listed (std::begin (kGeneric), std::end (kGeneric));
  for (const TolvaneAccessor &a : tolvane_accessors)
    listed.emplace_back (a.function);

  // Sorted, not made unique: a name listed twice shows as a difference.
  std::sort (exported.begin (), exported.end ());
  std::sort (listed.begin (), listed.end ());
  EXPECT_EQ (listed, exported)
      << "the accessor table and kGeneric against " << TOLVANE_EXPORTS;
}
} // namespace
