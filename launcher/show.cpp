// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

/* Whether an entry belongs in a menu, or in a session's start, on the
 * current desktops. */
#include "tolvane-launcher.h"

#include "launcher-private.h"

#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib/gstdio.h>

/**
 * SECTION:show
 * @title: Should it show
 * @section_id: tolvane-launcher-show
 * @short_description: whether an entry shows in a menu or starts with a
 *   session
 * @include: tolvane-launcher.h
 *
 * tolvane_entry_should_show() answers for a menu,
 * tolvane_entry_should_autostart() for a session's start. Both hide an
 * entry when any of these holds, and each is the combination of the same
 * parts: the first group and `Type`, `Hidden`, for a menu `NoDisplay`,
 * then tolvane_entry_get_show_in() (the desktop rules alone, as
 * g_desktop_app_info_get_show_in() has them) and tolvane_entry_try_exec()
 * (the `TryExec` rule alone), which a launcher that ignores one rule calls
 * on their own:
 *
 * - its first group is not "Desktop Entry": nothing but comments may
 *   come before it, as GIO also requires;
 * - its `Type` is not exactly `Application` (the comparison is
 *   case-sensitive, and a missing `Type` hides);
 * - `Hidden` is true;
 * - for a menu only, `NoDisplay` is true;
 * - the current desktops rule it out (below);
 * - `TryExec` names a program that is not there: an absolute path must be
 *   an executable regular file, any other name is looked up as
 *   g_find_program_in_path() does, on `PATH` or GLib's default path when
 *   `PATH` is unset. `TryExec=` with no value counts as no `TryExec`.
 *
 * The current desktops are taken in order. For the first one that
 * `OnlyShowIn` names, the entry shows; if `NotShowIn` names it instead,
 * the entry hides; `OnlyShowIn` is looked at first for each desktop. When
 * no current desktop is named in either list, an entry with `OnlyShowIn`
 * set hides, even when the list is empty (`OnlyShowIn=` or
 * `OnlyShowIn=;`), and any other shows. A list that is not UTF-8 names
 * no desktop. Against many desktops the lists are looked up through
 * sets, so long lists cost their lengths, not their product.
 *
 * The desktops are the caller's list, or, when it gives %NULL,
 * `XDG_CURRENT_DESKTOP` split at `:`, read on every call (unset, it names
 * no desktop). An empty name names no desktop: it is dropped from the
 * current desktops and never matches an empty element of the lists.
 * GIO reads `XDG_CURRENT_DESKTOP` once per process, and
 * g_desktop_app_info_get_show_in() asked about an empty name finds the
 * empty element of `OnlyShowIn=XFCE;;`; here, as the desktop entry rules
 * say, an empty name names nothing. `PATH` is the only other variable
 * these functions read, and only for `TryExec`.
 */

namespace
{
/* Below this many current desktops each is looked for in the lists
 * themselves; from it on the lists go into a set first, so that long
 * lists against many desktops cost their lengths, not their product. */
constexpr guint kDesktopsForASet = 8;

/* A set of the strings of @list, which it borrows; NULL for no list. */
GHashTable *
set_of (gchar **list)
{
  if (list == NULL)
    return NULL;
  GHashTable *set = g_hash_table_new (g_str_hash, g_str_equal);
  for (gchar **item = list; *item != NULL; item++)
    g_hash_table_add (set, *item);
  return set;
}

/* Whether @list, or @set when there is one, names @desktop. */
bool
names (gchar **list, GHashTable *set, const gchar *desktop)
{
  if (set != NULL)
    return g_hash_table_contains (set, desktop);
  return list != NULL && g_strv_contains (list, desktop);
}

/* Whether the "Desktop Entry" group has @key. Each rule below asks it
 * before reading a key the group may lack: the answer is the same, and a
 * read of a missing key costs GLib a message that nobody reads. */
bool
has (GCorvelEntry *entry, const gchar *key)
{
  return g_corvel_entry_contains (entry, G_KEY_FILE_DESKTOP_GROUP, key);
}

/* What OnlyShowIn and NotShowIn say on @desktops. */
bool
shows_on (GCorvelEntry *entry, const gchar *const *desktops)
{
  const bool only_given = has (entry, G_KEY_FILE_DESKTOP_KEY_ONLY_SHOW_IN);
  g_auto (GStrv) only =
      only_given ? g_corvel_entry_get_only_show_in (entry, NULL) : NULL;
  g_auto (GStrv) not_in = has (entry, G_KEY_FILE_DESKTOP_KEY_NOT_SHOW_IN)
                              ? g_corvel_entry_get_not_show_in (entry, NULL)
                              : NULL;
  g_auto (GStrv) current = NULL;
  if (desktops == NULL)
    {
      const gchar *variable = g_getenv ("XDG_CURRENT_DESKTOP");
      current = g_strsplit (variable != NULL ? variable : "", ":", -1);
      desktops = current;
    }
  g_autoptr (GHashTable) only_set = NULL;
  g_autoptr (GHashTable) not_in_set = NULL;
  if (g_strv_length (const_cast<gchar **> (desktops)) >= kDesktopsForASet)
    {
      only_set = set_of (only);
      not_in_set = set_of (not_in);
    }
  for (const gchar *const *desktop = desktops; *desktop != NULL; desktop++)
    {
      if (**desktop == '\0')
        continue;
      if (names (only, only_set, *desktop))
        return true;
      if (names (not_in, not_in_set, *desktop))
        return false;
    }
  /* Set but empty reads as an empty list, or as nothing on a value that
   * is not text: either way it is set, and names no desktop here. */
  return !only_given;
}

bool
should (GCorvelEntry *entry, const gchar *const *desktops, bool menu)
{
  g_autofree gchar *start = g_corvel_entry_get_start_group (entry);
  if (g_strcmp0 (start, G_KEY_FILE_DESKTOP_GROUP) != 0)
    return false;
  g_autofree gchar *type = g_corvel_entry_get_app_type (entry);
  if (g_strcmp0 (type, G_KEY_FILE_DESKTOP_TYPE_APPLICATION) != 0)
    return false;
  if (has (entry, G_KEY_FILE_DESKTOP_KEY_HIDDEN) &&
      g_corvel_entry_get_hidden (entry))
    return false;
  if (menu && has (entry, G_KEY_FILE_DESKTOP_KEY_NO_DISPLAY) &&
      g_corvel_entry_get_no_display (entry))
    return false;
  return tolvane_entry_get_show_in (entry, desktops) &&
         tolvane_entry_try_exec (entry);
}
} // namespace

/* TryExec unset, empty or found. */
bool
launcher_try_exec_found (GCorvelEntry *entry)
{
  if (!has (entry, G_KEY_FILE_DESKTOP_KEY_TRY_EXEC))
    return true;
  g_autofree gchar *try_exec = g_corvel_entry_get_try_exec (entry);
  if (try_exec == NULL || *try_exec == '\0')
    return true;
  if (g_path_is_absolute (try_exec))
    {
      GStatBuf st;
      return g_stat (try_exec, &st) == 0 && S_ISREG (st.st_mode) &&
             g_access (try_exec, X_OK) == 0;
    }
  g_autofree gchar *found = g_find_program_in_path (try_exec);
  return found != NULL;
}

/**
 * tolvane_entry_should_show:
 * @entry: a #GCorvelEntry
 * @desktops: (nullable) (array zero-terminated=1): the current desktops,
 *   most important first, or %NULL for those of `XDG_CURRENT_DESKTOP`
 *
 * Tells whether a menu on @desktops lists @entry, by the rules of the
 * [module's description][tolvane-launcher-show].
 *
 * Returns: %TRUE if the entry shows
 */
gboolean
tolvane_entry_should_show (GCorvelEntry *entry, const gchar *const *desktops)
{
  tolvane_return_val_if_fail (entry != NULL, FALSE);

  return should (entry, desktops, true);
}

/**
 * tolvane_entry_should_autostart:
 * @entry: a #GCorvelEntry
 * @desktops: (nullable) (array zero-terminated=1): the current desktops,
 *   most important first, or %NULL for those of `XDG_CURRENT_DESKTOP`
 *
 * Tells whether a session on @desktops starts @entry, an entry of an
 * autostart folder: as tolvane_entry_should_show() answers, except that
 * `NoDisplay` does not matter.
 *
 * Returns: %TRUE if the entry starts
 */
gboolean
tolvane_entry_should_autostart (GCorvelEntry *entry,
                                const gchar *const *desktops)
{
  tolvane_return_val_if_fail (entry != NULL, FALSE);

  return should (entry, desktops, false);
}

/**
 * tolvane_entry_get_show_in:
 * @entry: a #GCorvelEntry
 * @desktops: (nullable) (array zero-terminated=1): the current desktops,
 *   most important first, or %NULL for those of `XDG_CURRENT_DESKTOP`
 *
 * Tells whether `OnlyShowIn` and `NotShowIn` let @entry show on
 * @desktops, by the desktop rules of the
 * [module's description][tolvane-launcher-show] and by those alone: the
 * part of tolvane_entry_should_show() that
 * g_desktop_app_info_get_show_in() answers. `Type`, `Hidden`, `NoDisplay`
 * and `TryExec` play no part.
 *
 * Returns: %TRUE if the desktop rules let the entry show
 */
gboolean
tolvane_entry_get_show_in (GCorvelEntry *entry, const gchar *const *desktops)
{
  tolvane_return_val_if_fail (entry != NULL, FALSE);

  return shows_on (entry, desktops);
}

/**
 * tolvane_entry_try_exec:
 * @entry: a #GCorvelEntry
 *
 * Tells whether the program that `TryExec` names is there, by the rule of
 * the [module's description][tolvane-launcher-show]: %TRUE when `TryExec`
 * is unset or empty. The part of tolvane_entry_should_show() and
 * tolvane_entry_should_autostart() that reads `PATH`.
 *
 * Returns: %TRUE if `TryExec` is unset, empty or found
 */
gboolean
tolvane_entry_try_exec (GCorvelEntry *entry)
{
  tolvane_return_val_if_fail (entry != NULL, FALSE);

  return launcher_try_exec_found (entry);
}
