/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* tolvane-inspect: prints every answer the library gives for one desktop
 * entry, as aligned text or as one JSON object. */
#include "tolvane-glib.h"

#include <stdio.h>
#include <string.h>

#include <json-glib/json-glib.h>

typedef gchar *(*TextFn) (GCorvelEntry *);
typedef gchar **(*ListFn) (GCorvelEntry *, gsize *);
typedef bool (*BoolFn) (GCorvelEntry *);

static const struct
{
  const char *key;
  TextFn fn;
} desktop_texts[] = {
  { "Type", g_corvel_entry_get_app_type },
  { "Version", g_corvel_entry_get_version },
  { "Name", g_corvel_entry_get_name_unlocalized },
  { "GenericName", g_corvel_entry_get_generic_name },
  { "Comment", g_corvel_entry_get_comment },
  { "Icon", g_corvel_entry_get_icon },
  { "TryExec", g_corvel_entry_get_try_exec },
  { "Exec", g_corvel_entry_get_exec },
  { "Path", g_corvel_entry_get_path },
  { "StartupWMClass", g_corvel_entry_get_startup_wm_class },
  { "URL", g_corvel_entry_get_url },
  { "X-Vorlo-Service", g_corvel_entry_get_x_vorlo_service },
  { "X-Service-Exec", g_corvel_entry_get_service_exec },
  { "X-Vorlo-Object-Path", g_corvel_entry_x_vorlo_object_path },
  { "X-Vorlo-Method", g_corvel_entry_get_x_vorlo_method },
  { "X-Orvo-Signle-Instance", g_corvel_entry_get_x_orvo_single_instance },
};

static const struct
{
  const char *key;
  ListFn fn;
} desktop_lists[] = {
  { "OnlyShowIn", g_corvel_entry_get_only_show_in },
  { "NotShowIn", g_corvel_entry_get_not_show_in },
  { "MimeType", g_corvel_entry_get_mime_type },
  { "Categories", g_corvel_entry_get_categories },
};

static const struct
{
  const char *key;
  BoolFn fn;
} desktop_bools[] = {
  { "NoDisplay", g_corvel_entry_get_no_display },
  { "Hidden", g_corvel_entry_get_hidden },
  { "StartupNotify", g_corvel_entry_get_startup_notify },
  { "Terminal", g_corvel_entry_get_terminal },
  { "SupportMimeParents", g_corvel_entry_get_support_mime_parents },
};

static const struct
{
  const char *key;
  TextFn fn;
} app_texts[] = {
  { "OrganizationName", g_corvel_entry_get_app_orgname },
  { "ApplicationName", g_corvel_entry_get_app_name },
  { "Sandboxing", g_corvel_entry_get_sandboxing },
  { "ExecDBus", g_corvel_entry_get_exec_dbus },
  { "DataDirectory", g_corvel_entry_get_data_directory },
};

/* Files may hold invalid UTF-8 in names and values; JSON and the
 * terminal get valid text with U+FFFD in place of bad bytes. */
static void
set_member (JsonBuilder *b, const char *name)
{
  g_autofree gchar *valid = g_utf8_make_valid (name, -1);
  json_builder_set_member_name (b, valid);
}

static void
add_string (JsonBuilder *b, const char *value)
{
  g_autofree gchar *valid = g_utf8_make_valid (value, -1);
  json_builder_add_string_value (b, valid);
}

/* Takes ownership of @value. */
static void
add_text (JsonBuilder *b, const char *member, gchar *value)
{
  set_member (b, member);
  if (value == NULL)
    json_builder_add_null_value (b);
  else
    add_string (b, value);
  g_free (value);
}

/* Takes ownership of @values. */
static void
add_list (JsonBuilder *b, const char *member, gchar **values)
{
  set_member (b, member);
  if (values == NULL)
    {
      json_builder_add_null_value (b);
      return;
    }
  json_builder_begin_array (b);
  for (gchar **v = values; *v != NULL; v++)
    add_string (b, *v);
  json_builder_end_array (b);
  g_strfreev (values);
}

static void
add_bool (JsonBuilder *b, const char *member, bool value)
{
  json_builder_set_member_name (b, member);
  json_builder_add_boolean_value (b, value);
}

static JsonNode *
inspect (GCorvelEntry *entry, const char *source)
{
  static const char *const app_groups[] = { "X-Application", "X-Tarnhold",
                                            "Tarnhold" };
  g_autoptr (JsonBuilder) b = json_builder_new ();
  const char *app_group = NULL;

  json_builder_begin_object (b);
  add_text (b, "file", g_strdup (source));

  json_builder_set_member_name (b, "desktop_entry");
  json_builder_begin_object (b);
  for (gsize i = 0; i < G_N_ELEMENTS (desktop_texts); i++)
    add_text (b, desktop_texts[i].key, desktop_texts[i].fn (entry));
  for (gsize i = 0; i < G_N_ELEMENTS (desktop_lists); i++)
    add_list (b, desktop_lists[i].key, desktop_lists[i].fn (entry, NULL));
  for (gsize i = 0; i < G_N_ELEMENTS (desktop_bools); i++)
    add_bool (b, desktop_bools[i].key, desktop_bools[i].fn (entry));
  add_text (b, "Name (translated)",
            g_corvel_entry_get_locale_string (entry, "Desktop Entry", "Name"));
  json_builder_end_object (b);

  /* The library reads the section from the first of these it finds. */
  for (gsize i = 0; i < G_N_ELEMENTS (app_groups) && app_group == NULL; i++)
    if (g_corvel_entry_contains_group (entry, app_groups[i]))
      app_group = app_groups[i];
  json_builder_set_member_name (b, "application");
  json_builder_begin_object (b);
  add_text (b, "group", g_strdup (app_group));
  for (gsize i = 0; i < G_N_ELEMENTS (app_texts); i++)
    add_text (b, app_texts[i].key, app_texts[i].fn (entry));
  add_list (b, "Permissions", g_corvel_entry_get_app_permissions (entry, NULL));
  add_text (b, "application_id", g_corvel_entry_get_application_id (entry));
  json_builder_end_object (b);

  json_builder_set_member_name (b, "groups");
  json_builder_begin_object (b);
  g_auto (GStrv) groups = g_corvel_entry_groups (entry, NULL);
  for (gchar **g = groups; *g != NULL; g++)
    {
      set_member (b, *g);
      json_builder_begin_object (b);
      g_auto (GStrv) keys = g_corvel_entry_group_keys (entry, *g, NULL);
      for (gchar **k = keys; k != NULL && *k != NULL; k++)
        add_text (b, *k, g_corvel_entry_value (entry, *g, *k));
      json_builder_end_object (b);
    }
  json_builder_end_object (b);

  json_builder_end_object (b);
  return json_builder_get_root (b);
}

/* Values come from the file: keep control characters off the terminal.
 * Text is valid UTF-8 by now, so bytes from 0x80 up pass unchanged. */
static gchar *
printable (const char *value)
{
  static char high[129];
  if (high[0] == 0)
    for (int c = 0x80; c <= 0xff; c++)
      high[c - 0x80] = (char) c;
  return g_strescape (value, high);
}

static void
print_text (JsonObject *object, int depth)
{
  g_autoptr (GList) members = json_object_get_members (object);
  for (GList *m = members; m != NULL; m = m->next)
    {
      const char *name = m->data;
      JsonNode *node = json_object_get_member (object, name);
      int width = 30 - 2 * depth;
      g_autoptr (GString) line = g_string_new (NULL);

      if (JSON_NODE_HOLDS_OBJECT (node))
        {
          g_autofree gchar *label = printable (name);
          printf ("%*s%s\n", 2 * depth, "", label);
          print_text (json_node_get_object (node), depth + 1);
          continue;
        }
      if (JSON_NODE_HOLDS_NULL (node))
        g_string_append (line, "(none)");
      else if (JSON_NODE_HOLDS_ARRAY (node))
        {
          JsonArray *array = json_node_get_array (node);
          for (guint i = 0; i < json_array_get_length (array); i++)
            g_string_append_printf (line, "%s%s", i ? "; " : "",
                                    json_array_get_string_element (array, i));
        }
      else if (json_node_get_value_type (node) == G_TYPE_BOOLEAN)
        g_string_append (line, json_node_get_boolean (node) ? "true" : "false");
      else
        g_string_append (line, json_node_get_string (node));

      g_autofree gchar *label = printable (name);
      g_autofree gchar *value = printable (line->str);
      printf ("%*s%-*s %s\n", 2 * depth, "", width, label, value);
    }
}

static GCorvelEntry *
load_stdin (void)
{
  g_autoptr (GString) text = g_string_new (NULL);
  char chunk[65536];
  size_t n;
  while ((n = fread (chunk, 1, sizeof chunk, stdin)) > 0)
    g_string_append_len (text, chunk, n);
  return g_corvel_entry_new_from_bytes (text->str, text->len);
}

int
main (int argc, char **argv)
{
  gboolean json = FALSE;
  GOptionEntry options[] = {
    { "json", 0, 0, G_OPTION_ARG_NONE, &json, "Print one JSON object", NULL },
    { NULL, 0, 0, 0, NULL, NULL, NULL },
  };
  g_autoptr (GOptionContext) context = g_option_context_new (
      "[FILE] - show every answer for a desktop entry (- reads standard "
      "input; default: the bundled example)");
  g_autoptr (GError) error = NULL;

  g_option_context_add_main_entries (context, options, NULL);
  if (!g_option_context_parse (context, &argc, &argv, &error) || argc > 2)
    {
      fprintf (stderr, "tolvane-inspect: %s\n",
               error ? error->message : "at most one FILE");
      return 2;
    }

  /* TOLVANE_EXAMPLE in the environment points an uninstalled build at the
   * example in the source tree. */
  const char *example = g_getenv ("TOLVANE_EXAMPLE");
  const char *source = argc == 2 ? argv[1]
                       : example ? example
                                 : TOLVANE_EXAMPLE;
  g_autoptr (GCorvelEntry) entry =
      strcmp (source, "-") == 0 ? load_stdin ()
                                : g_corvel_entry_new_from_filename (source);
  if (entry == NULL)
    {
      fprintf (stderr, "tolvane-inspect: %s is not a readable desktop entry\n",
               strcmp (source, "-") == 0 ? "standard input" : source);
      return 1;
    }

  g_autoptr (JsonNode) root = inspect (entry, source);
  if (json)
    {
      g_autofree gchar *out = json_to_string (root, TRUE);
      printf ("%s\n", out);
    }
  else
    print_text (json_node_get_object (root), 0);
  return 0;
}
