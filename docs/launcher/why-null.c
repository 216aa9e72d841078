/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* Usage: why-null FILE GROUP KEY [GROUP KEY...]
 * Prints the entry's text and boolean answers for each key and, where the
 * answer is NULL or false, why: the key file the entry was made from tells
 * with a GError. A boolean's false without a reason is the value false. */
#include <stdio.h>

#include <tolvane-glib.h>

static const char *
why (const GError *error)
{
  if (error == NULL)
    return "";
  switch (error->code)
    {
    case G_KEY_FILE_ERROR_GROUP_NOT_FOUND:
      return " (no such group)";
    case G_KEY_FILE_ERROR_KEY_NOT_FOUND:
      return " (no such key)";
    case G_KEY_FILE_ERROR_UNKNOWN_ENCODING:
      return " (not UTF-8)";
    default:
      return " (not a value of this kind)";
    }
}

int
main (int argc, char **argv)
{
  if (argc < 4 || argc % 2 != 0)
    {
      fprintf (stderr, "Usage: why-null FILE GROUP KEY [GROUP KEY...]\n");
      return 2;
    }
  g_autoptr (GKeyFile) key_file = g_key_file_new ();
  g_autoptr (GError) error = NULL;
  if (!g_key_file_load_from_file (key_file, argv[1], G_KEY_FILE_NONE, &error))
    {
      fprintf (stderr, "%s: %s\n", argv[1], error->message);
      return 1;
    }
  g_autoptr (GCorvelEntry) entry = g_corvel_entry_new_from_keyfile (key_file);
  for (int i = 2; i < argc; i += 2)
    {
      const char *group = argv[i], *key = argv[i + 1];
      g_autofree gchar *text = g_corvel_entry_value (entry, group, key);
      bool flag = g_corvel_entry_bool_value (entry, group, key);
      g_autoptr (GError) text_error = NULL, flag_error = NULL;
      if (text == NULL)
        g_free (g_key_file_get_string (key_file, group, key, &text_error));
      if (!flag)
        g_key_file_get_boolean (key_file, group, key, &flag_error);
      g_autofree gchar *shown =
          text != NULL ? g_strdup_printf ("\"%s\"", text) : g_strdup ("NULL");
      printf ("%s/%s: text %s%s, boolean %s%s\n", group, key, shown,
              why (text_error), flag ? "true" : "false", why (flag_error));
    }
  return 0;
}
