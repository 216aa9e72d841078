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
//   the named differences (a comment ending the line, an empty program);
// - a value stays whole, in both modes: with hostile targets and path in
//   place of plain ones, the commands have the same arguments, each the
//   plain one with each plain value, bare or shell-quoted, replaced by
//   the hostile one, bare or shell-quoted alike.
// Every result is freed, so leaks show up under LeakSanitizer.
#include "fuzz.h"
#include "tolvane-launcher.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace
{
const gchar *const kTargets[] = { "file:///tmp/a%20b", "https://example.org/",
                                  "/tmp/c'd", "file:///tmp/e#f", NULL };

// The errors about the entry rather than its line, which name no column.
bool
about_the_entry (const GError *error)
{
  return error->code == TOLVANE_EXEC_ERROR_NO_EXEC ||
         error->code == TOLVANE_EXEC_ERROR_NOT_AN_APPLICATION ||
         error->code == TOLVANE_EXEC_ERROR_UNLISTED_ACTION;
}

void
check_error (const GError *error)
{
  check (error != NULL && error->domain == TOLVANE_EXEC_ERROR);
  check (about_the_entry (error) ||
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
  if (exec == NULL || strchr (exec, '%') != NULL ||
      (commands == NULL &&
       (about_the_entry (error) || error->code == TOLVANE_EXEC_ERROR_TOO_LONG)))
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

// Plain values, and the hostile ones that stand in for them: no scheme,
// so that %f takes each as its own path, and every quote and character a
// shell reads. The last is the entry's path, for %k.
const gchar *const kPlain[] = { "/tmp/tolvane-target-0",
                                "/tmp/tolvane-target-1",
                                "/tmp/tolvane-target-2", NULL };
const gchar *const kHostile[] = { "/tmp/a'b;id;'", "-c\"d\" $(e) `f` \\g",
                                  "/tmp/h\ni 'j'\\''k", NULL };
const char *const kPlainPath = "/tmp/tolvane-target-9";
const char *const kHostilePath = "/tmp/l'$(m)\\";

// Whether @hostile from @h on is @plain from @p on with each plain value,
// bare or quoted, replaced by its hostile one in the same form. Literal
// quotes of the line may stand around a bare value, so both readings of a
// quoted one are tried.
bool
same_but_values (const std::string &plain, size_t p, const std::string &hostile,
                 size_t h)
{
  for (; p < plain.size (); p++, h++)
    {
      for (int i = 0; i < 4; i++)
        {
          const char *from = i < 3 ? kPlain[i] : kPlainPath;
          const char *to = i < 3 ? kHostile[i] : kHostilePath;
          g_autofree gchar *qfrom = g_shell_quote (from);
          g_autofree gchar *qto = g_shell_quote (to);
          for (auto [a, b] :
               { std::pair<const char *, const char *> (qfrom, qto),
                 std::pair<const char *, const char *> (from, to) })
            if (plain.compare (p, strlen (a), a) == 0 &&
                hostile.compare (h, strlen (b), b) == 0 &&
                same_but_values (plain, p + strlen (a), hostile,
                                 h + strlen (b)))
              return true;
        }
      if (h >= hostile.size () || plain[p] != hostile[h])
        return false;
    }
  return h == hostile.size ();
}

void
check_whole (GCorvelEntry *entry, const gchar *group, TolvaneExecFlags flags)
{
  GError *plain_error = NULL, *hostile_error = NULL;
  gchar ***plain = tolvane_entry_exec_argv (entry, group, kPlain, kPlainPath,
                                            flags, &plain_error);
  gchar ***hostile = tolvane_entry_exec_argv (
      entry, group, kHostile, kHostilePath, flags, &hostile_error);
  /* The values' lengths differ, so one may pass a limit alone. */
  bool too_long = g_error_matches (plain_error, TOLVANE_EXEC_ERROR,
                                   TOLVANE_EXEC_ERROR_TOO_LONG) ||
                  g_error_matches (hostile_error, TOLVANE_EXEC_ERROR,
                                   TOLVANE_EXEC_ERROR_TOO_LONG);
  if (!too_long)
    {
      check ((plain == NULL) == (hostile == NULL));
      if (plain == NULL)
        check (plain_error->code == hostile_error->code);
    }
  for (gsize c = 0; plain != NULL && hostile != NULL && plain[c] != NULL; c++)
    {
      check (hostile[c] != NULL);
      check (g_strv_length (plain[c]) == g_strv_length (hostile[c]));
      for (gsize a = 0; plain[c][a] != NULL; a++)
        check (same_but_values (plain[c][a], 0, hostile[c][a], 0));
    }
  g_clear_error (&plain_error);
  g_clear_error (&hostile_error);
  tolvane_exec_argv_free (plain);
  tolvane_exec_argv_free (hostile);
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
  else
    {
      check_whole (entry, group, TOLVANE_EXEC_NONE);
      check_whole (entry, group, TOLVANE_EXEC_STRICT);
    }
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

extern "C" int
LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
  const char *text = reinterpret_cast<const char *> (data);
  /* A plain value written in the entry itself would read as a value. */
  if (name_lookup_leaks (text, size) ||
      memmem (data, size, "tolvane-target", strlen ("tolvane-target")) != NULL)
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
