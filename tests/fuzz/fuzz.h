// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// What the libFuzzer targets share: each target is one program of its own,
// so these are inline.
#pragma once

#include <glib.h>

#include <stdlib.h>

// The log writer of every target: what the libraries log is not a fault.
inline GLogWriterOutput
silent (GLogLevelFlags, const GLogField *, gsize, gpointer)
{
  return G_LOG_WRITER_HANDLED;
}

// Aborts, which libFuzzer reports, where a promise of the reference breaks.
inline void
check (bool promise)
{
  if (!promise)
    abort ();
}

// GLib 2.74 leaks a GError inside g_key_file_get_locale_string when it
// falls back to an untranslated value with an invalid escape sequence, as
// %c's Name may be; the leak is GLib's, so the targets leave such inputs
// out of what asks for the Name.
inline bool
name_lookup_leaks (const char *text, size_t size)
{
  GKeyFile *probe = g_key_file_new ();
  GError *error = NULL;
  if (g_key_file_load_from_data (probe, text, size, G_KEY_FILE_NONE, NULL))
    g_free (g_key_file_get_string (probe, "Desktop Entry", "Name", &error));
  bool invalid =
      g_error_matches (error, G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_INVALID_VALUE);
  g_clear_error (&error);
  g_key_file_unref (probe);
  return invalid;
}
