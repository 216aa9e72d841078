// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

/* The application section: finding its group once per entry, and the
 * accessors that read from it. */
#include "tolvane-glib.h"

#include "app-groups.h"
#include "entry-private.h"

/**
 * SECTION:application
 * @title: The application section
 * @section_id: tolvane-glib-application
 * @short_description: who the application is and how it is confined
 * @include: tolvane-glib.h
 *
 * Besides the "Desktop Entry" group, a file may have an application
 * section. It is read from the first of the groups "X-Application",
 * "X-Tarnhold" and "Tarnhold" that the file has. The choice is made by the
 * first application query that finds one of them and then kept for the
 * life of the entry, even if a shared key file changes later; while none
 * is found, every query looks again. Keys are never looked up in the other
 * two groups. Without any of the three, every application query gives
 * %NULL or false, silently; otherwise each answers as the generic query of
 * its kind, as [NULL and false][tolvane-glib-null-and-false] says. With a
 * %NULL entry each logs two [messages][tolvane-glib-messages], and
 * g_corvel_entry_get_application_id() four.
 */

namespace
{
/* Looks for the application group and keeps the first one found. Out of
 * line, so that the cached path below stays a load and a test. */
G_GNUC_NO_INLINE const gchar *
probe_app_group (GCorvelEntry *entry)
{
  const gchar *group = tolvane_find_app_group (entry);
  /* Only a found group is stored: storing NULL again would write the
   * shared record on every query of a file without one. Concurrent first
   * calls store the same pointer. */
  if (group != NULL)
    __atomic_store_n (&entry->app_group, group, __ATOMIC_RELAXED);
  return group;
}

/* The entry's application group, or NULL. Once found it is kept, so later
 * changes to a shared key file do not move it; while none is found every
 * call probes again. */
inline const gchar *
g_corvel_entry_app_group (GCorvelEntry *entry)
{
  tolvane_return_val_if_fail (entry != NULL, NULL);

  const gchar *group = __atomic_load_n (&entry->app_group, __ATOMIC_RELAXED);
  return G_LIKELY (group != NULL) ? group : probe_app_group (entry);
}
} // namespace

/**
 * g_corvel_entry_app_str_value:
 * @entry: a #GCorvelEntry
 * @key: a key name
 *
 * Reads @key from the application section as text, as
 * g_corvel_entry_value() does from a named group.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL
 */
/* With a NULL entry both the resolver and the query report it: the
 * resolver's argument is evaluated first. The same holds for the two
 * below. */
gchar *
g_corvel_entry_app_str_value (GCorvelEntry *entry, const gchar *key)
{
  return g_corvel_entry_value (entry, g_corvel_entry_app_group (entry), key);
}

/**
 * g_corvel_entry_app_strv_value:
 * @entry: a #GCorvelEntry
 * @key: a key name
 * @length: (out) (optional): return location for the number of strings
 *
 * Reads @key from the application section as a list of strings, as
 * g_corvel_entry_strv_value() does from a named group.
 *
 * Returns: (transfer full) (nullable) (array zero-terminated=1): the list,
 *   or %NULL
 */
gchar **
g_corvel_entry_app_strv_value (GCorvelEntry *entry, const gchar *key,
                               gsize *length)
{
  return g_corvel_entry_strv_value (entry, g_corvel_entry_app_group (entry),
                                    key, length);
}

/**
 * g_corvel_entry_app_bool_value:
 * @entry: a #GCorvelEntry
 * @key: a key name
 *
 * Reads @key from the application section as a boolean, as
 * g_corvel_entry_bool_value() does from a named group.
 *
 * Returns: true only if the section has the key and it reads as true
 */
bool
g_corvel_entry_app_bool_value (GCorvelEntry *entry, const gchar *key)
{
  return g_corvel_entry_bool_value (entry, g_corvel_entry_app_group (entry),
                                    key);
}

/* Each accessor of accessors.def whose family is APP. */
#define ACCESSOR_APP_TEXT(name, key)                                           \
  gchar *name (GCorvelEntry *entry)                                            \
  {                                                                            \
    return g_corvel_entry_app_str_value (entry, key);                          \
  }
#define ACCESSOR_APP_LIST(name, key)                                           \
  gchar **name (GCorvelEntry *entry, gsize *length)                            \
  {                                                                            \
    return g_corvel_entry_app_strv_value (entry, key, length);                 \
  }
#define ACCESSOR_DESKTOP_TEXT(name, key)
#define ACCESSOR_DESKTOP_LIST(name, key)
#define ACCESSOR_DESKTOP_BOOL(name, key)
#define ACCESSOR_DESKTOP_BOOL_TRUE_WHEN_MISSING(name, key)
#define TOLVANE_ACCESSOR(kind, family, name, key)                              \
  ACCESSOR_##family##_##kind (name, key)
#include "accessors.def"
#undef TOLVANE_ACCESSOR

/**
 * g_corvel_entry_get_application_id:
 * @entry: a #GCorvelEntry
 *
 * Builds the application id: "OrganizationName", a full stop and
 * "ApplicationName" from the application section. An empty name counts as
 * present. The names are not checked: validate the id before building a
 * path or bus name from it.
 *
 * Returns: (transfer full) (nullable): the application id, or %NULL if
 *   either name is missing
 */
gchar *
g_corvel_entry_get_application_id (GCorvelEntry *entry)
{
  g_autofree gchar *name = g_corvel_entry_get_app_name (entry);
  g_autofree gchar *organisation = g_corvel_entry_get_app_orgname (entry);
  if (name == NULL || organisation == NULL)
    return NULL;
  return g_strconcat (organisation, ".", name, NULL);
}
