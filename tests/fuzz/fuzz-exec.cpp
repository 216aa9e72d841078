// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// libFuzzer target, over the seeds and dictionary of fuzz-entry: loads the
// input through the launcher library and expands the Exec line of every group,
// leniently and strictly, with a few targets and with none. Aborts where the
// answers break a promise of the reference:
// - strict mode only adds errors: a line it accepts gives the lenient
//   commands;
// - every error is in TOLVANE_EXEC_ERROR and names its column;
// - with no targets there is exactly one command;
// - a line without '%' reads as g_shell_parse_argv () reads it, but for
//   the named differences (a comment ending the line, an empty program).
// Every result is freed, so leaks show up under LeakSanitizer.
#include "tolvane-launcher.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace
{
GLogWriterOutput
silent (GLogLevelFlags, const GLogField *, gsize, gpointer)
{
  return G_LOG_WRITER_HANDLED;
}

const gchar *const kTargets[] = { "file:///tmp/a%20b", "https://example.org/",
                                  "/tmp/c'd", "file:///tmp/e#f", NULL };

void
check (bool promise)
{
  if (!promise)
    abort ();
}

void
check_error (const GError *error)
{
  check (error != NULL && error->domain == TOLVANE_EXEC_ERROR);
  check (error->code == TOLVANE_EXEC_ERROR_NO_EXEC ||
         strstr (error->message, " at column ") != NULL);
}

bool
same_commands (gchar ***a, gchar ***b)
{
  for (; *a != NULL && *b != NULL; a++, b++)
    if (!g_strv_equal (*a, *b))
      return false;
  return *a == NULL && *b == NULL;
}

// The lenient answer without targets against GLib's shell reading.
void
check_shell (GCorvelEntry *entry, const gchar *group, gchar ***commands,
             const GError *error)
{
  g_autofree gchar *exec = g_corvel_entry_value (entry, group, "Exec");
  if (exec == NULL || strchr (exec, '%') != NULL)
    return;
  gchar **argv = NULL;
  bool parsed = g_shell_parse_argv (exec, NULL, &argv, NULL);
  if (commands != NULL && parsed)
    check (g_strv_equal (commands[0], argv));
  else if (parsed)
    check (*argv[0] == '\0');
  else if (commands != NULL)
    check (g_str_has_suffix (exec, "#"));
  else
    check (error->code == TOLVANE_EXEC_ERROR_EMPTY ||
           error->code == TOLVANE_EXEC_ERROR_UNTERMINATED_QUOTE ||
           g_str_has_suffix (exec, "#"));
  g_strfreev (argv);
}

void
expand (GCorvelEntry *entry, const gchar *group, const gchar *const *targets)
{
  GError *lenient_error = NULL, *strict_error = NULL;
  gchar ***lenient =
      tolvane_entry_exec_argv (entry, group, targets, "/apps/x.desktop",
                               TOLVANE_EXEC_NONE, &lenient_error);
  gchar ***strict = tolvane_entry_exec_argv (
      entry, group, targets, NULL, TOLVANE_EXEC_STRICT, &strict_error);
  if (lenient == NULL)
    check_error (lenient_error);
  else if (targets == NULL)
    check (lenient[0] != NULL && lenient[1] == NULL);
  if (strict == NULL)
    check_error (strict_error);
  else
    {
      // %k is the only code that reads the path, which strict was not
      // given: compare the two without it.
      gchar ***again = tolvane_entry_exec_argv (entry, group, targets, NULL,
                                                TOLVANE_EXEC_NONE, NULL);
      check (again != NULL && same_commands (strict, again));
      tolvane_exec_argv_free (again);
    }
  if (targets == NULL)
    check_shell (entry, group, lenient, lenient_error);
  g_clear_error (&lenient_error);
  g_clear_error (&strict_error);
  tolvane_exec_argv_free (lenient);
  tolvane_exec_argv_free (strict);
}
} // namespace

extern "C" int
LLVMFuzzerInitialize (int *, char ***)
{
  g_log_set_writer_func (silent, NULL, NULL);
  return 0;
}

namespace
{
// GLib 2.74 leaks a GError inside g_key_file_get_locale_string when it
// falls back to an untranslated value with an invalid escape sequence, as
// %c's Name may be; the leak is GLib's, so such inputs are left out.
bool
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
} // namespace

extern "C" int
LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
  const char *text = reinterpret_cast<const char *> (data);
  if (name_lookup_leaks (text, size))
    return 0;
  GCorvelEntry *entry =
      tolvane_entry_load_data (text, size, G_KEY_FILE_NONE, NULL);
  if (entry == NULL)
    return 0;
  gchar **groups = g_corvel_entry_groups (entry, NULL);
  for (gchar **group = groups; *group != NULL; group++)
    {
      expand (entry, *group, NULL);
      expand (entry, *group, kTargets);
    }
  // The group NULL stands for.
  expand (entry, NULL, kTargets);
  g_strfreev (groups);
  g_corvel_entry_unref (entry);
  return 0;
}
