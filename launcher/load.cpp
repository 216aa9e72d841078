// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

/* Placeholder definitions: every function of the header, so that the
 * library links while its modules are written. */
#include "tolvane-launcher.h"

GCorvelEntry *
tolvane_entry_load (const gchar *, GKeyFileFlags, GError **)
{
  return NULL;
}

GCorvelEntry *
tolvane_entry_load_data (const gchar *, gsize, GKeyFileFlags, GError **)
{
  return NULL;
}

gchar *
tolvane_entry_locale_string (GCorvelEntry *, const gchar *, const gchar *,
                             const gchar *)
{
  return NULL;
}

gchar **
tolvane_entry_locale_string_list (GCorvelEntry *, const gchar *,
                                  const gchar *, const gchar *, gsize *)
{
  return NULL;
}

gchar **
tolvane_walk_dirs (TolvaneWalkKind)
{
  return NULL;
}

void
tolvane_walk (TolvaneWalkKind, const gchar *const *, TolvaneWalkFunc,
              gpointer)
{
}

gboolean
tolvane_entry_should_show (GCorvelEntry *, const gchar *const *)
{
  return FALSE;
}

gboolean
tolvane_entry_should_autostart (GCorvelEntry *, const gchar *const *)
{
  return FALSE;
}
