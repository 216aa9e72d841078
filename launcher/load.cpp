// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

/* Loading with a reason instead of a log line, and an entry's text in a
 * language of the caller's choosing. */
#include "tolvane-launcher.h"

#include "launcher-private.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib/gstdio.h>

/**
 * SECTION:load
 * @title: Loading and languages
 * @section_id: tolvane-launcher-load
 * @short_description: an entry from a file or a buffer with the reason it
 *   did not load, and its text in any language
 * @include: tolvane-launcher.h
 *
 * tolvane_entry_load() and tolvane_entry_load_data() are shaped like
 * g_key_file_load_from_file() and g_key_file_load_from_data(): they give a
 * new #GCorvelEntry, or %NULL with @error set. They never log and never
 * block.
 *
 * A path is looked at before it is opened. Only a regular file, or a
 * symbolic link to one, is opened: a FIFO would block the caller until a
 * writer comes, and opening a device may have side effects. The file is
 * then opened without following it into a terminal or waiting on it, and
 * the open file is checked to be the one that was looked at, so nothing
 * can be swapped in between. The errors a caller sees:
 *
 * - a missing or unreadable file: %G_FILE_ERROR with the code
 *   g_file_error_from_errno() gives (%G_FILE_ERROR_NOENT when missing,
 *   %G_FILE_ERROR_ACCES when unreadable), in g_strerror()'s words;
 * - a folder: %G_FILE_ERROR_ISDIR, in g_strerror()'s words for `EISDIR`;
 * - a FIFO, a socket or a device: %G_FILE_ERROR_INVAL, "Not a regular
 *   file" in GLib's own translation;
 * - a file replaced by another between the look and the open:
 *   %G_FILE_ERROR_AGAIN; loading it again reads the new file;
 * - text that does not parse: GKeyFile's own %G_KEY_FILE_ERROR and
 *   message;
 * - parsed text without a "Desktop Entry" group:
 *   %G_KEY_FILE_ERROR_GROUP_NOT_FOUND, `No "Desktop Entry" group`.
 *
 * No message repeats the path: the caller has it.
 *
 * tolvane_entry_locale_string() and tolvane_entry_locale_string_list() read
 * a translated key. Given a language, they try `KEY[V]` for each variant V
 * that g_get_locale_variants() gives, most specific first (`de_DE@euro`,
 * `de_DE`, `de@euro`, `de`), then the untranslated `KEY`. Given %NULL,
 * they try the process's languages, g_get_language_names(), in order: the
 * only place where this module reads the environment (the locale
 * variables, through GLib).
 *
 * A `KEY[C]` is never read: C is the absence of a language, and the
 * untranslated value is its text. GLib 2.84 reads it nowhere either, while
 * GLib 2.74's lookup reads it under any locale that has no translation of
 * its own, so g_corvel_entry_get_locale_string() answers differently on the
 * two releases and these functions do not.
 *
 * GKeyFile keeps, at load, only the translations into the process's
 * languages. A translation into another language can only be read from an
 * entry loaded with %G_KEY_FILE_KEEP_TRANSLATIONS, which keeps all of them
 * and roughly doubles the cost of a load.
 */

namespace
{
/* Written once: the load's message and its tests' witness. */
const gchar kNoDesktopGroup[] = "No \"Desktop Entry\" group";

/* The one GKeyFile of the module: it parses, and the entry made from it
 * answers every later question through the core. */
GCorvelEntry *
entry_from_data (const gchar *data, gsize length, GKeyFileFlags flags,
                 GError **error)
{
  g_autoptr (GKeyFile) key_file = g_key_file_new ();
  if (!g_key_file_load_from_data (key_file, data, length, flags, error))
    return NULL;
  g_autoptr (GCorvelEntry) entry = g_corvel_entry_new_from_keyfile (key_file);
  if (!g_corvel_entry_contains_group (entry, G_KEY_FILE_DESKTOP_GROUP))
    {
      g_set_error_literal (error, G_KEY_FILE_ERROR,
                           G_KEY_FILE_ERROR_GROUP_NOT_FOUND, kNoDesktopGroup);
      return NULL;
    }
  return static_cast<GCorvelEntry *> (g_steal_pointer (&entry));
}

/* What a stat says about a path that is not a regular file, as an error;
 * false if it is one. */
bool
refuse_non_regular (const GStatBuf *st, GError **error)
{
  if (S_ISREG (st->st_mode))
    return false;
  if (S_ISDIR (st->st_mode))
    tolvane_set_errno_error (error, EISDIR);
  else
    g_set_error_literal (error, G_FILE_ERROR, G_FILE_ERROR_INVAL,
                         g_dgettext ("glib20", "Not a regular file"));
  return true;
}

/* Reads @fd to its end into a NUL-terminated buffer; @size_hint is what
 * fstat saw, and a file that grows since is still read whole. The buffer
 * has room for one byte more than the hint, so that the read that finds
 * the end needs no larger one. */
gchar *
read_all (int fd, gsize size_hint, gsize *length, GError **error)
{
  gsize capacity = size_hint + 2;
  gsize used = 0;
  g_autofree gchar *buffer = static_cast<gchar *> (g_malloc (capacity));
  for (;;)
    {
      if (used + 1 == capacity)
        {
          capacity *= 2;
          buffer = static_cast<gchar *> (g_realloc (buffer, capacity));
        }
      gssize got = read (fd, buffer + used, capacity - 1 - used);
      if (got < 0)
        {
          if (errno == EINTR)
            continue;
          tolvane_set_errno_error (error, errno);
          return NULL;
        }
      if (got == 0)
        break;
      used += got;
    }
  buffer[used] = '\0';
  *length = used;
  return static_cast<gchar *> (g_steal_pointer (&buffer));
}

/* Tries KEY[locale] and returns its value, or NULL. */
gchar *
translated_value (GCorvelEntry *entry, const gchar *group, const gchar *key,
                  const gchar *locale)
{
  g_autofree gchar *localized = g_strdup_printf ("%s[%s]", key, locale);
  return g_corvel_entry_value (entry, group, localized);
}

gchar **
translated_list (GCorvelEntry *entry, const gchar *group, const gchar *key,
                 const gchar *locale, gsize *length)
{
  g_autofree gchar *localized = g_strdup_printf ("%s[%s]", key, locale);
  return g_corvel_entry_strv_value (entry, group, localized, length);
}

/* The locales a lookup tries before the untranslated key, in order: the
 * process's, or those of @language; never C. */
gchar **
lookup_locales (const gchar *language)
{
  gchar **locales =
      language == NULL
          ? g_strdupv (const_cast<gchar **> (g_get_language_names ()))
          : g_get_locale_variants (language);
  gchar **kept = locales;
  for (gchar **locale = locales; *locale != NULL; locale++)
    if (strcmp (*locale, "C") == 0)
      g_free (*locale);
    else
      *kept++ = *locale;
  *kept = NULL;
  return locales;
}
} // namespace

/**
 * tolvane_entry_load:
 * @path: (type filename): the path of a desktop entry file
 * @flags: flags for g_key_file_load_from_data(), such as
 *   %G_KEY_FILE_KEEP_TRANSLATIONS
 * @error: return location for a #GError, or %NULL
 *
 * Loads the regular file at @path, or the one a symbolic link at @path
 * names, without blocking and without logging. The errors are listed in
 * the [module's description][tolvane-launcher-load].
 *
 * Returns: (transfer full) (nullable): a new #GCorvelEntry, or %NULL with
 *   @error set
 */
GCorvelEntry *
tolvane_entry_load (const gchar *path, GKeyFileFlags flags, GError **error)
{
  tolvane_return_val_if_fail (path != NULL, NULL);
  tolvane_return_val_if_fail (error == NULL || *error == NULL, NULL);

  GStatBuf seen;
  if (g_stat (path, &seen) != 0)
    {
      tolvane_set_errno_error (error, errno);
      return NULL;
    }
  if (refuse_non_regular (&seen, error))
    return NULL;

  int fd = g_open (path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
  if (fd < 0)
    {
      tolvane_set_errno_error (error, errno);
      return NULL;
    }
  GStatBuf opened;
  g_autofree gchar *data = NULL;
  gsize length = 0;
  if (fstat (fd, &opened) != 0)
    tolvane_set_errno_error (error, errno);
  else if (refuse_non_regular (&opened, error))
    ;
  else if (opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino)
    tolvane_set_errno_error (error, EAGAIN);
  else
    data = read_all (fd, opened.st_size, &length, error);
  close (fd);
  if (data == NULL)
    return NULL;
  return entry_from_data (data, length, flags, error);
}

/**
 * tolvane_entry_load_data:
 * @data: the text of a desktop entry
 * @length: the size of @data in bytes, or (gsize) -1 if @data is
 *   NUL-terminated
 * @flags: flags for g_key_file_load_from_data(), such as
 *   %G_KEY_FILE_KEEP_TRANSLATIONS
 * @error: return location for a #GError, or %NULL
 *
 * Parses a desktop entry held in memory, without logging; @data is not
 * kept. Text that does not parse gives GKeyFile's error, text without a
 * "Desktop Entry" group %G_KEY_FILE_ERROR_GROUP_NOT_FOUND.
 *
 * Returns: (transfer full) (nullable): a new #GCorvelEntry, or %NULL with
 *   @error set
 */
GCorvelEntry *
tolvane_entry_load_data (const gchar *data, gsize length, GKeyFileFlags flags,
                         GError **error)
{
  tolvane_return_val_if_fail (data != NULL, NULL);
  tolvane_return_val_if_fail (error == NULL || *error == NULL, NULL);

  return entry_from_data (data, length, flags, error);
}

/**
 * tolvane_entry_locale_string:
 * @entry: a #GCorvelEntry
 * @group: a group name
 * @key: a key name
 * @language: (nullable): a language such as `de_DE`, or %NULL for the
 *   process's languages
 *
 * Reads @key of @group translated into @language, or into the process's
 * languages when @language is %NULL, by the rules of the
 * [module's description][tolvane-launcher-load] (which never read
 * `KEY[C]`). A language the process does not use can only be read from an
 * entry loaded with %G_KEY_FILE_KEEP_TRANSLATIONS.
 *
 * Returns: (transfer full) (nullable): the translation, else the
 *   untranslated value, or %NULL if the key is missing
 */
gchar *
tolvane_entry_locale_string (GCorvelEntry *entry, const gchar *group,
                             const gchar *key, const gchar *language)
{
  tolvane_return_val_if_fail (entry != NULL, NULL);
  tolvane_return_val_if_fail (group != NULL, NULL);
  tolvane_return_val_if_fail (key != NULL, NULL);

  g_auto (GStrv) locales = lookup_locales (language);
  for (gchar **locale = locales; *locale != NULL; locale++)
    if (gchar *value = translated_value (entry, group, key, *locale))
      return value;
  return g_corvel_entry_value (entry, group, key);
}

/**
 * tolvane_entry_locale_string_list:
 * @entry: a #GCorvelEntry
 * @group: a group name
 * @key: a key name, such as "Keywords"
 * @language: (nullable): a language such as `de_DE`, or %NULL for the
 *   process's languages
 * @length: (out) (optional): return location for the number of strings
 *
 * Reads @key of @group as a list separated by `;`, translated as
 * tolvane_entry_locale_string() translates. Each translation is read
 * whole: a list is never made of pieces of two languages.
 *
 * Returns: (transfer full) (nullable) (array zero-terminated=1): the
 *   translated list, else the untranslated one, or %NULL if the key is
 *   missing
 */
gchar **
tolvane_entry_locale_string_list (GCorvelEntry *entry, const gchar *group,
                                  const gchar *key, const gchar *language,
                                  gsize *length)
{
  if (length != NULL)
    *length = 0;
  tolvane_return_val_if_fail (entry != NULL, NULL);
  tolvane_return_val_if_fail (group != NULL, NULL);
  tolvane_return_val_if_fail (key != NULL, NULL);

  g_auto (GStrv) locales = lookup_locales (language);
  for (gchar **locale = locales; *locale != NULL; locale++)
    if (gchar **list = translated_list (entry, group, key, *locale, length))
      return list;
  return g_corvel_entry_strv_value (entry, group, key, length);
}
