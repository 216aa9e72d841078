/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* tolvane-inspect: prints the answers the library gives for desktop entry
 * files, as aligned text or JSON; one answer for scripts (--get); or the
 * entries a launcher sees (--list). tolvane-inspect(1) documents it. */
#include "tolvane-glib.h"

#include "accessors.h"
#include "app-groups.h"
#include "desktop-files.h"

#include <locale.h>
#include <stdio.h>
#include <string.h>

#include <json-glib/json-glib.h>

enum
{
  EXIT_ABSENT = 1, /* a file did not load, or --get has no answer */
  EXIT_USAGE = 2,
};

/* Values and messages come from files. Control characters and bytes that
 * are not UTF-8 are escaped (\n, \t, \r, \xNN, \u00NN) to keep them off
 * the terminal and to keep one answer on one line; nothing else is, so
 * quotes and backslashes print as they are. A @max of 0 keeps everything;
 * otherwise the result is cut after about @max bytes. */
static gchar *
escape (const char *s, gsize max)
{
  GString *out = g_string_new (NULL);
  const char *end = s + strlen (s);
  while (s < end)
    {
      if (max > 0 && out->len >= max)
        {
          g_string_append (out, "...");
          break;
        }
      gunichar c = g_utf8_get_char_validated (s, end - s);
      if (c == (gunichar) -1 || c == (gunichar) -2)
        {
          g_string_append_printf (out, "\\x%02x", (guchar) *s++);
          continue;
        }
      const char *next = g_utf8_next_char (s);
      if (c == '\n')
        g_string_append (out, "\\n");
      else if (c == '\t')
        g_string_append (out, "\\t");
      else if (c == '\r')
        g_string_append (out, "\\r");
      else if (c < 0x20 || c == 0x7f)
        g_string_append_printf (out, "\\x%02x", c);
      else if (g_unichar_iscntrl (c))
        g_string_append_printf (out, "\\u%04x", c);
      else
        g_string_append_len (out, s, next - s);
      s = next;
    }
  return g_string_free (out, FALSE);
}

static const char *
display_name (const char *file)
{
  return strcmp (file, "-") == 0 ? "standard input" : file;
}

/* Every failure is this one line on standard error. */
static void
fail (const char *file, const char *reason)
{
  g_autofree gchar *line =
      g_strdup_printf ("%s: %s", display_name (file), reason);
  g_autofree gchar *shown = escape (line, 180);
  fprintf (stderr, "tolvane-inspect: %s\n", shown);
}

/* While a file loads, the library's warning about it lands here instead
 * of on the terminal, so that fail() can report it once. */
static GString *load_warning;

static GLogWriterOutput
write_log (GLogLevelFlags level, const GLogField *fields, gsize n_fields,
           gpointer data)
{
  if (load_warning != NULL && (level & G_LOG_LEVEL_WARNING) != 0)
    for (gsize i = 0; i < n_fields; i++)
      if (strcmp (fields[i].key, "MESSAGE") == 0)
        {
          g_string_truncate (load_warning, 0);
          g_string_append_len (load_warning, fields[i].value, fields[i].length);
          return G_LOG_WRITER_HANDLED;
        }
  return g_log_writer_default (level, fields, n_fields, data);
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

/* Loads @file, "-" for standard input; reports a failure and returns
 * NULL. */
static GCorvelEntry *
load (const char *file)
{
  g_autoptr (GString) warning = g_string_new (NULL);
  g_autofree gchar *prefix = NULL;
  GCorvelEntry *entry;

  load_warning = warning;
  if (strcmp (file, "-") == 0)
    {
      entry = load_stdin ();
      prefix = g_strdup ("Could not load desktop entry from data: ");
    }
  else
    {
      entry = g_corvel_entry_new_from_filename (file);
      prefix =
          g_strdup_printf ("Could not load desktop entry from \"%s\": ", file);
    }
  load_warning = NULL;

  if (entry == NULL)
    {
      /* The library's warning names the file; the tool's line names it
       * once, first. */
      const char *reason = warning->str;
      if (g_str_has_prefix (reason, prefix))
        reason += strlen (prefix);
      fail (file, *reason != '\0' ? reason : "not a desktop entry");
    }
  return entry;
}

/* The answers the inspector shows besides the library's fixed-key
 * accessors; each comes after the accessors of its family. */
static gchar *
translated_name (GCorvelEntry *entry)
{
  return g_corvel_entry_get_locale_string (entry, G_KEY_FILE_DESKTOP_GROUP,
                                           G_KEY_FILE_DESKTOP_KEY_NAME);
}

/* The library reads the section from the first of these the file has. */
static gchar *
application_group (GCorvelEntry *entry)
{
  for (gsize i = 0; i < TOLVANE_N_APP_GROUPS; i++)
    if (g_corvel_entry_contains_group (entry, tolvane_app_groups[i]))
      return g_strdup (tolvane_app_groups[i]);
  return NULL;
}

static const TolvaneAccessor extras[] = {
  TOLVANE_TEXT (translated_name, "Name (translated)", TOLVANE_FAMILY_DESKTOP),
  TOLVANE_TEXT (application_group, "group", TOLVANE_FAMILY_APPLICATION),
  TOLVANE_TEXT (g_corvel_entry_get_application_id, "application_id",
                TOLVANE_FAMILY_APPLICATION),
};

#define N_FIELDS (TOLVANE_N_ACCESSORS + G_N_ELEMENTS (extras))

/* Indexed by TolvaneFamily. */
static const char *const sections[] = { "desktop_entry", "application" };
#define N_SECTIONS ((int) G_N_ELEMENTS (sections))

/* Every field in the order the inspector shows them: by family, the
 * library's accessors first. */
static const TolvaneAccessor *fields[N_FIELDS];

static void
order_fields (void)
{
  gsize n = 0;
  for (int family = 0; family < N_SECTIONS; family++)
    {
      for (gsize i = 0; i < TOLVANE_N_ACCESSORS; i++)
        if ((int) tolvane_accessors[i].family == family)
          fields[n++] = &tolvane_accessors[i];
      for (gsize i = 0; i < G_N_ELEMENTS (extras); i++)
        if ((int) extras[i].family == family)
          fields[n++] = &extras[i];
    }
}

/* The JSON name of a field: "StartupWMClass" gives "startup_wmclass",
 * "X-Vorlo-Service" "x_vorlo_service", "Name (translated)"
 * "name_translated". */
static gchar *
snake_case (const char *label)
{
  GString *s = g_string_new (NULL);
  for (const char *p = label; *p != '\0'; p++)
    if (g_ascii_isalnum (*p))
      {
        if (g_ascii_isupper (*p) && p > label && g_ascii_islower (p[-1]))
          g_string_append_c (s, '_');
        g_string_append_c (s, g_ascii_tolower (*p));
      }
    else if (s->len > 0 && s->str[s->len - 1] != '_')
      g_string_append_c (s, '_');
  if (s->len > 0 && s->str[s->len - 1] == '_')
    g_string_truncate (s, s->len - 1);
  return g_string_free (s, FALSE);
}

/* A field by the name the text output shows or by its JSON name. */
static const TolvaneAccessor *
find_field (const char *name)
{
  for (gsize i = 0; i < N_FIELDS; i++)
    {
      g_autofree gchar *json = snake_case (fields[i]->key);
      if (strcmp (name, fields[i]->key) == 0 || strcmp (name, json) == 0)
        return fields[i];
    }
  return NULL;
}

typedef struct
{
  TolvaneKind kind;
  gchar *text;
  gchar **list;
  bool boolean;
} Answer;

static Answer
ask (const TolvaneAccessor *field, GCorvelEntry *entry)
{
  Answer a = { field->kind, NULL, NULL, false };
  switch (field->kind)
    {
    case TOLVANE_KIND_TEXT:
      a.text = field->text (entry);
      break;
    case TOLVANE_KIND_LIST:
      a.list = field->list (entry, NULL);
      break;
    case TOLVANE_KIND_BOOL:
      a.boolean = field->boolean (entry);
      break;
    }
  return a;
}

/* Absent as well when the value is not UTF-8. */
static Answer
ask_key (GCorvelEntry *entry, const char *group, const char *key)
{
  Answer a = { TOLVANE_KIND_TEXT, NULL, NULL, false };
  a.text = g_corvel_entry_value (entry, group, key);
  return a;
}

static bool
present (const Answer *a)
{
  return a->kind == TOLVANE_KIND_BOOL || a->text != NULL || a->list != NULL;
}

static void
answer_clear (Answer *a)
{
  g_free (a->text);
  g_strfreev (a->list);
}

/* One line of text: "(none)" when absent, list items joined by "; ". */
static gchar *
answer_text (const Answer *a)
{
  if (a->kind == TOLVANE_KIND_BOOL)
    return g_strdup (a->boolean ? "true" : "false");
  if (!present (a))
    return g_strdup ("(none)");
  if (a->text != NULL)
    return escape (a->text, 0);
  g_autoptr (GString) line = g_string_new (NULL);
  for (gchar **v = a->list; *v != NULL; v++)
    {
      g_autofree gchar *item = escape (*v, 0);
      g_string_append_printf (line, "%s%s", v == a->list ? "" : "; ", item);
    }
  return g_strdup (line->str);
}

/* JSON strings must be UTF-8: bytes that are not become U+FFFD. */
static JsonNode *
string_node (const char *value)
{
  g_autofree gchar *valid = g_utf8_make_valid (value, -1);
  return json_node_init_string (json_node_alloc (), valid);
}

static void
add_member_string (JsonBuilder *b, const char *member, const char *value)
{
  json_builder_set_member_name (b, member);
  json_builder_add_value (b, string_node (value));
}

static JsonNode *
answer_node (const Answer *a)
{
  if (a->kind == TOLVANE_KIND_BOOL)
    return json_node_init_boolean (json_node_alloc (), a->boolean);
  if (!present (a))
    return json_node_init_null (json_node_alloc ());
  if (a->text != NULL)
    return string_node (a->text);
  JsonArray *items = json_array_new ();
  for (gchar **v = a->list; *v != NULL; v++)
    json_array_add_element (items, string_node (*v));
  JsonNode *node = json_node_init_array (json_node_alloc (), items);
  json_array_unref (items);
  return node;
}

static void
add_field (JsonBuilder *b, const TolvaneAccessor *field, GCorvelEntry *entry)
{
  g_autofree gchar *name = snake_case (field->key);
  Answer a = ask (field, entry);
  json_builder_set_member_name (b, name);
  json_builder_add_value (b, answer_node (&a));
  answer_clear (&a);
}

/* GLib looks translations up in these languages, the first one first. */
static const char *
locale_used (void)
{
  return g_get_language_names ()[0];
}

static JsonNode *
entry_json (GCorvelEntry *entry, const char *file)
{
  g_autoptr (JsonBuilder) b = json_builder_new ();
  json_builder_begin_object (b);
  add_member_string (b, "file", display_name (file));
  add_member_string (b, "locale", locale_used ());
  for (int s = 0; s < N_SECTIONS; s++)
    {
      json_builder_set_member_name (b, sections[s]);
      json_builder_begin_object (b);
      for (gsize i = 0; i < N_FIELDS; i++)
        if ((int) fields[i]->family == s)
          add_field (b, fields[i], entry);
      json_builder_end_object (b);
    }

  /* Group and key names come from the file, so they are values here, not
   * member names. */
  json_builder_set_member_name (b, "groups");
  json_builder_begin_array (b);
  g_auto (GStrv) groups = g_corvel_entry_groups (entry, NULL);
  for (gchar **g = groups; *g != NULL; g++)
    {
      json_builder_begin_object (b);
      add_member_string (b, "name", *g);
      json_builder_set_member_name (b, "keys");
      json_builder_begin_array (b);
      g_auto (GStrv) keys = g_corvel_entry_group_keys (entry, *g, NULL);
      for (gchar **k = keys; k != NULL && *k != NULL; k++)
        {
          Answer a = ask_key (entry, *g, *k);
          json_builder_begin_object (b);
          add_member_string (b, "key", *k);
          json_builder_set_member_name (b, "value");
          json_builder_add_value (b, answer_node (&a));
          json_builder_end_object (b);
          answer_clear (&a);
        }
      json_builder_end_array (b);
      json_builder_end_object (b);
    }
  json_builder_end_array (b);

  json_builder_end_object (b);
  return json_builder_get_root (b);
}

/* Takes ownership of @value, which is already escaped. */
static void
print_row (int depth, const char *label, gchar *value)
{
  g_autofree gchar *shown = escape (label, 0);
  if (value == NULL)
    printf ("%*s%s\n", 2 * depth, "", shown);
  else
    printf ("%*s%-*s %s\n", 2 * depth, "", 30 - 2 * depth, shown, value);
  g_free (value);
}

static void
print_entry (GCorvelEntry *entry, const char *file)
{
  print_row (0, "file", escape (display_name (file), 0));
  print_row (0, "locale", escape (locale_used (), 0));
  for (int s = 0; s < N_SECTIONS; s++)
    {
      print_row (0, sections[s], NULL);
      for (gsize i = 0; i < N_FIELDS; i++)
        if ((int) fields[i]->family == s)
          {
            Answer a = ask (fields[i], entry);
            print_row (1, fields[i]->key, answer_text (&a));
            answer_clear (&a);
          }
    }

  print_row (0, "groups", NULL);
  g_auto (GStrv) groups = g_corvel_entry_groups (entry, NULL);
  for (gchar **g = groups; *g != NULL; g++)
    {
      print_row (1, *g, NULL);
      g_auto (GStrv) keys = g_corvel_entry_group_keys (entry, *g, NULL);
      for (gchar **k = keys; k != NULL && *k != NULL; k++)
        {
          Answer a = ask_key (entry, *g, *k);
          print_row (2, *k, answer_text (&a));
          answer_clear (&a);
        }
    }
}

/* The answer --get asks for: a field, or GROUP/KEY for the value of any
 * key. Keys hold no "/", so the last one ends the group name. */
static Answer
ask_get (const char *name, GCorvelEntry *entry)
{
  const TolvaneAccessor *field = find_field (name);
  if (field != NULL)
    return ask (field, entry);
  const char *slash = strrchr (name, '/');
  g_autofree gchar *group = g_strndup (name, slash - name);
  return ask_key (entry, group, slash + 1);
}

static bool
valid_get (const char *name)
{
  const char *slash = strrchr (name, '/');
  return find_field (name) != NULL ||
         (slash != NULL && slash != name && slash[1] != '\0');
}

static void
print_fields (const char *name)
{
  g_autofree gchar *shown = escape (name, 80);
  fprintf (stderr,
           "tolvane-inspect: unknown field \"%s\"; FIELD is one of these "
           "names, or its JSON name:\n",
           shown);
  for (gsize i = 0; i < N_FIELDS; i++)
    {
      g_autofree gchar *json = snake_case (fields[i]->key);
      fprintf (stderr, "  %-24s %s\n", fields[i]->key, json);
    }
  fprintf (stderr, "or GROUP/KEY for any key, as in \"%s/%s\"\n",
           G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_EXEC);
}

/* Prints one line per item, each after @prefix. */
static void
print_get (const Answer *a, const char *prefix)
{
  if (a->kind != TOLVANE_KIND_LIST)
    {
      g_autofree gchar *line = answer_text (a);
      printf ("%s%s\n", prefix, line);
      return;
    }
  for (gchar **v = a->list; *v != NULL; v++)
    {
      g_autofree gchar *item = escape (*v, 0);
      printf ("%s%s\n", prefix, item);
    }
}

/* Every *.desktop file under @dir, in sorted order; each folder that
 * cannot be opened is reported. */
static GPtrArray *
desktop_files (const char *dir, int *status)
{
  g_autoptr (GPtrArray) errors =
      g_ptr_array_new_with_free_func ((GDestroyNotify) g_error_free);
  GPtrArray *paths = tolvane_desktop_files (dir, errors);
  for (guint i = 0; i < errors->len; i++)
    {
      fail (dir, ((GError *) errors->pdata[i])->message);
      *status = EXIT_ABSENT;
    }
  return paths;
}

typedef struct
{
  const char *get;
  gboolean json;
  gboolean several;  /* more than one file may be inspected */
  JsonArray *output; /* with --json, one element per file */
  gboolean printed;  /* an entry's text is out */
  int status;
} Run;

static void
inspect_file (Run *run, const char *file)
{
  g_autoptr (GCorvelEntry) entry = load (file);
  if (entry == NULL)
    {
      run->status = EXIT_ABSENT;
      return;
    }
  if (run->get == NULL && run->json)
    json_array_add_element (run->output, entry_json (entry, file));
  else if (run->get == NULL)
    {
      if (run->printed)
        printf ("\n");
      run->printed = TRUE;
      print_entry (entry, file);
    }
  else
    {
      Answer a = ask_get (run->get, entry);
      if (!present (&a))
        run->status = EXIT_ABSENT;
      if (run->json)
        json_array_add_element (run->output, answer_node (&a));
      else if (present (&a))
        {
          /* Like grep, name the file when there may be several. */
          g_autofree gchar *name = escape (display_name (file), 0);
          g_autofree gchar *prefix =
              run->several ? g_strdup_printf ("%s: ", name) : g_strdup ("");
          print_get (&a, prefix);
        }
      answer_clear (&a);
    }
}

static void
print_json (JsonNode *node)
{
  g_autofree gchar *out = json_to_string (node, TRUE);
  printf ("%s\n", out);
}

/* The columns of --list, by the names the inspector shows. */
static const char *const list_columns[] = {
  G_KEY_FILE_DESKTOP_KEY_TYPE,
  "Name (translated)",
  G_KEY_FILE_DESKTOP_KEY_NO_DISPLAY,
  G_KEY_FILE_DESKTOP_KEY_HIDDEN,
  "application_id",
};

static gboolean
list_entry (gpointer id, gpointer path, gpointer data)
{
  Run *run = data;
  g_autoptr (GCorvelEntry) entry = load (path);
  if (entry == NULL)
    {
      run->status = EXIT_ABSENT;
      return FALSE;
    }
  if (run->json)
    {
      g_autoptr (JsonBuilder) b = json_builder_new ();
      json_builder_begin_object (b);
      add_member_string (b, "id", id);
      for (gsize i = 0; i < G_N_ELEMENTS (list_columns); i++)
        add_field (b, find_field (list_columns[i]), entry);
      add_member_string (b, "file", path);
      json_builder_end_object (b);
      json_array_add_element (run->output, json_builder_get_root (b));
      return FALSE;
    }
  g_autoptr (GString) line = g_string_new (NULL);
  g_string_append_printf (line, "%s", (const char *) id);
  for (gsize i = 0; i < G_N_ELEMENTS (list_columns); i++)
    {
      Answer a = ask (find_field (list_columns[i]), entry);
      g_autofree gchar *cell = answer_text (&a);
      g_string_append_printf (line, "\t%s", cell);
      answer_clear (&a);
    }
  g_autofree gchar *shown = escape (path, 0);
  printf ("%s\t%s\n", line->str, shown);
  return FALSE;
}

static gint
compare_ids (gconstpointer a, gconstpointer b, gpointer data)
{
  (void) data;
  return strcmp (a, b);
}

/* The entries a launcher sees, keyed by desktop-file ID: the path under
 * the applications folder with "/" turned into "-". The first folder that
 * has an ID wins. */
static void
list_entries (Run *run)
{
  g_autoptr (GPtrArray) dirs = tolvane_application_dirs ();

  g_autoptr (GTree) ids = g_tree_new_full (compare_ids, NULL, g_free, g_free);
  for (guint i = 0; i < dirs->len; i++)
    {
      const char *dir = dirs->pdata[i];
      if (!g_file_test (dir, G_FILE_TEST_IS_DIR))
        continue;
      g_autoptr (GPtrArray) paths = desktop_files (dir, &run->status);
      for (guint j = 0; j < paths->len; j++)
        {
          const char *path = paths->pdata[j];
          gchar *id = g_strdup (path + strlen (dir) + 1);
          g_strdelimit (id, "/", '-');
          if (g_tree_lookup (ids, id) == NULL)
            g_tree_insert (ids, id, g_strdup (path));
          else
            g_free (id);
        }
    }
  g_tree_foreach (ids, list_entry, run);
}

static int
usage_error (const char *message)
{
  fprintf (stderr,
           "tolvane-inspect: %s\n"
           "Try \"tolvane-inspect --help\" for more information.\n",
           message);
  return EXIT_USAGE;
}

int
main (int argc, char **argv)
{
  gboolean json = FALSE, list = FALSE, version = FALSE;
  g_autofree gchar *get = NULL;
  GOptionEntry options[] = {
    { "get", 0, 0, G_OPTION_ARG_STRING, &get,
      "Print only the answer FIELD, one list item a line", "FIELD" },
    { "list", 0, 0, G_OPTION_ARG_NONE, &list,
      "List the desktop entries a launcher sees", NULL },
    { "json", 0, 0, G_OPTION_ARG_NONE, &json, "Print JSON", NULL },
    { "version", 0, 0, G_OPTION_ARG_NONE, &version,
      "Print the version and exit", NULL },
    { NULL, 0, 0, 0, NULL, NULL, NULL },
  };
  g_autoptr (GOptionContext) context = NULL;
  g_autoptr (GError) error = NULL;

  setlocale (LC_ALL, "");
  g_log_set_writer_func (write_log, NULL, NULL);
  order_fields ();

  context = g_option_context_new ("[FILE…]");
  g_option_context_set_summary (
      context,
      "Print every answer libtolvane-glib gives for desktop entry files:\n"
      "the \"Desktop Entry\" group, the application section, and every group "
      "and key.\n"
      "A FILE that is a folder stands for every *.desktop file under it,\n"
      "- for standard input. With no FILE, the bundled example is "
      "inspected.");
  g_option_context_set_description (
      context,
      "Exit status: 0 on success; 1 when a file does not load or --get has\n"
      "no answer; 2 for a usage error or an unknown FIELD.\n"
      "See tolvane-inspect(1) for the fields and the JSON keys.");
  g_option_context_add_main_entries (context, options, NULL);
  if (!g_option_context_parse (context, &argc, &argv, &error))
    return usage_error (error->message);

  if (version)
    {
      printf ("tolvane-inspect %s\n", TOLVANE_VERSION);
      return 0;
    }
  if (list && (argc > 1 || get != NULL))
    return usage_error ("--list takes no FILE and no --get");
  if (get != NULL && !valid_get (get))
    {
      print_fields (get);
      return EXIT_USAGE;
    }

  Run run = { get, json, argc > 2, json_array_new (), FALSE, 0 };
  if (list)
    list_entries (&run);
  else if (argc == 1)
    {
      /* TOLVANE_EXAMPLE in the environment points an uninstalled build at
       * the example in the source tree. */
      const char *example = g_getenv ("TOLVANE_EXAMPLE");
      inspect_file (&run, example != NULL ? example : TOLVANE_EXAMPLE);
    }
  for (int i = 1; i < argc; i++)
    {
      if (strcmp (argv[i], "-") == 0 ||
          !g_file_test (argv[i], G_FILE_TEST_IS_DIR))
        {
          inspect_file (&run, argv[i]);
          continue;
        }
      run.several = TRUE;
      g_autoptr (GPtrArray) paths = desktop_files (argv[i], &run.status);
      for (guint j = 0; j < paths->len; j++)
        inspect_file (&run, paths->pdata[j]);
    }

  /* One FILE gives one JSON value; several files, a folder or --list an
   * array. */
  if (json)
    {
      g_autoptr (JsonNode) out =
          json_node_init_array (json_node_alloc (), run.output);
      if (list || run.several)
        print_json (out);
      else if (json_array_get_length (run.output) == 1 &&
               (get == NULL || run.status == 0))
        print_json (json_array_get_element (run.output, 0));
    }
  json_array_unref (run.output);
  return run.status;
}
