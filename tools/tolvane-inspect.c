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
#include "inspect-render.h"

#include <errno.h>
#include <locale.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

enum
{
  EXIT_ABSENT = 1, /* a file did not load, or --get has no answer */
  EXIT_USAGE = 2,
};

static const char *
display_name (const char *file)
{
  return strcmp (file, "-") == 0 ? "standard input" : file;
}

/* Every failure is one line on standard error. */
static void
fail_line (const char *line)
{
  g_autofree gchar *shown = escape (line, 180);
  fprintf (stderr, "tolvane-inspect: %s\n", shown);
}

static void
fail (const char *file, const char *reason)
{
  g_autofree gchar *line =
      g_strdup_printf ("%s: %s", display_name (file), reason);
  fail_line (line);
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

/* Loads @file, "-" for standard input, as the library's constructors do,
 * but keeps GKeyFile's error to report it; a file without a "Desktop
 * Entry" group fails too. */
static GCorvelEntry *
load (const char *file)
{
  g_autoptr (GKeyFile) key_file = g_key_file_new ();
  g_autoptr (GError) error = NULL;
  bool loaded;
  if (strcmp (file, "-") == 0)
    {
      g_autoptr (GString) text = g_string_new (NULL);
      char chunk[65536];
      size_t n;
      while ((n = fread (chunk, 1, sizeof chunk, stdin)) > 0)
        g_string_append_len (text, chunk, n);
      if (ferror (stdin))
        {
          fail (file, g_strerror (errno));
          return NULL;
        }
      loaded = g_key_file_load_from_data (key_file, text->str, text->len,
                                          G_KEY_FILE_NONE, &error);
    }
  else
    loaded =
        g_key_file_load_from_file (key_file, file, G_KEY_FILE_NONE, &error);

  if (!loaded)
    fail (file, error->message);
  else if (!g_key_file_has_group (key_file, G_KEY_FILE_DESKTOP_GROUP))
    fail (file, "no \"" G_KEY_FILE_DESKTOP_GROUP "\" group");
  else
    return g_corvel_entry_new_from_keyfile (key_file);
  return NULL;
}

/* The answers the inspector shows besides the library's fixed-key
 * accessors; each comes after the accessors of its family. */
static gchar *
translated_name (GCorvelEntry *entry)
{
  return g_corvel_entry_get_locale_string (entry, G_KEY_FILE_DESKTOP_GROUP,
                                           G_KEY_FILE_DESKTOP_KEY_NAME);
}

/* The group the library reads the application section from. */
static gchar *
application_group (GCorvelEntry *entry)
{
  return g_strdup (tolvane_find_app_group (entry));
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

typedef struct
{
  const TolvaneAccessor *accessor;
  gchar *json_name;
} Field;

/* Every field in the order the inspector shows them: by family, the
 * library's accessors first. Built once, by fields_init(). */
static Field fields[N_FIELDS];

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

static void
fields_init (void)
{
  gsize n = 0;
  for (int family = 0; family < N_SECTIONS; family++)
    {
      for (gsize i = 0; i < TOLVANE_N_ACCESSORS; i++)
        if ((int) tolvane_accessors[i].family == family)
          fields[n++].accessor = &tolvane_accessors[i];
      for (gsize i = 0; i < G_N_ELEMENTS (extras); i++)
        if ((int) extras[i].family == family)
          fields[n++].accessor = &extras[i];
    }
  for (gsize i = 0; i < N_FIELDS; i++)
    fields[i].json_name = snake_case (fields[i].accessor->key);
}

/* A field by the name the text output shows or by its JSON name. */
static const Field *
find_field (const char *name)
{
  for (gsize i = 0; i < N_FIELDS; i++)
    if (strcmp (name, fields[i].accessor->key) == 0 ||
        strcmp (name, fields[i].json_name) == 0)
      return &fields[i];
  return NULL;
}

static Answer
ask (const Field *field, GCorvelEntry *entry)
{
  const TolvaneAccessor *acc = field->accessor;
  Answer a = { acc->kind, NULL, NULL, false };
  switch (acc->kind)
    {
    case TOLVANE_KIND_TEXT:
      a.text = acc->text (entry);
      break;
    case TOLVANE_KIND_LIST:
      a.list = acc->list (entry, NULL);
      break;
    case TOLVANE_KIND_BOOL:
      a.boolean = acc->boolean (entry);
      break;
    }
  return a;
}

/* The value of any key; absent as well when it is not UTF-8. */
static Answer
ask_key (GCorvelEntry *entry, const char *group, const char *key)
{
  Answer a = { TOLVANE_KIND_TEXT, NULL, NULL, false };
  a.text = g_corvel_entry_value (entry, group, key);
  return a;
}

/* What --get asks for: a field, or GROUP/KEY for the value of any key. */
typedef struct
{
  const Field *field; /* NULL for GROUP/KEY */
  gchar *group;
  const char *key;
} Query;

/* Keys hold no "/", so the last one ends the group name; neither part may
 * be empty. */
static bool
query_init (Query *q, const char *name)
{
  q->field = find_field (name);
  if (q->field != NULL)
    return true;
  const char *slash = strrchr (name, '/');
  if (slash == NULL || slash == name || slash[1] == '\0')
    return false;
  q->group = g_strndup (name, slash - name);
  q->key = slash + 1;
  return true;
}

static Answer
query_ask (const Query *q, GCorvelEntry *entry)
{
  return q->field != NULL ? ask (q->field, entry)
                          : ask_key (entry, q->group, q->key);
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
    fprintf (stderr, "  %-24s %s\n", fields[i].accessor->key,
             fields[i].json_name);
  fprintf (stderr, "or GROUP/KEY for any key, as in \"%s/%s\"\n",
           G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_EXEC);
}

/* GLib looks translations up in these languages, the first one first. */
static const char *
locale_used (void)
{
  return g_get_language_names ()[0];
}

/* The text mode: every answer of each file, a blank line between files. */
static void
text_entry (GCorvelEntry *entry, const char *file)
{
  g_autofree gchar *name = escape (display_name (file), 0);
  g_autofree gchar *locale = escape (locale_used (), 0);
  print_row (0, "file", name);
  print_row (0, "locale", locale);
  for (int s = 0; s < N_SECTIONS; s++)
    {
      print_row (0, sections[s], NULL);
      for (gsize i = 0; i < N_FIELDS; i++)
        if ((int) fields[i].accessor->family == s)
          {
            Answer a = ask (&fields[i], entry);
            g_autofree gchar *value = answer_text (&a, "(none)");
            print_row (1, fields[i].accessor->key, value);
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
          g_autofree gchar *value = answer_text (&a, "(none)");
          print_row (2, *k, value);
          answer_clear (&a);
        }
    }
}

static int
show_text (GPtrArray *inputs)
{
  int status = 0;
  bool printed = false;
  for (guint i = 0; i < inputs->len; i++)
    {
      g_autoptr (GCorvelEntry) entry = load (inputs->pdata[i]);
      if (entry == NULL)
        {
          status = EXIT_ABSENT;
          continue;
        }
      if (printed)
        putchar ('\n');
      printed = true;
      text_entry (entry, inputs->pdata[i]);
    }
  return status;
}

static void
json_member_string (JsonOut *j, const char *member, const char *value)
{
  json_member (j, member);
  json_string (value);
}

static void
json_field (JsonOut *j, const Field *field, GCorvelEntry *entry)
{
  Answer a = ask (field, entry);
  json_member (j, field->json_name);
  json_answer (j, &a);
  answer_clear (&a);
}

/* The JSON mode: the same answers, one object per file. */
static void
json_entry (JsonOut *j, GCorvelEntry *entry, const char *file)
{
  json_open (j, '{');
  json_member_string (j, "file", display_name (file));
  json_member_string (j, "locale", locale_used ());
  for (int s = 0; s < N_SECTIONS; s++)
    {
      json_member (j, sections[s]);
      json_open (j, '{');
      for (gsize i = 0; i < N_FIELDS; i++)
        if ((int) fields[i].accessor->family == s)
          json_field (j, &fields[i], entry);
      json_close (j, '}');
    }

  /* Group and key names come from the file, so they are values here, not
   * member names. */
  json_member (j, "groups");
  json_open (j, '[');
  g_auto (GStrv) groups = g_corvel_entry_groups (entry, NULL);
  for (gchar **g = groups; *g != NULL; g++)
    {
      json_element (j);
      json_open (j, '{');
      json_member_string (j, "name", *g);
      json_member (j, "keys");
      json_open (j, '[');
      g_auto (GStrv) keys = g_corvel_entry_group_keys (entry, *g, NULL);
      for (gchar **k = keys; k != NULL && *k != NULL; k++)
        {
          Answer a = ask_key (entry, *g, *k);
          json_element (j);
          json_open (j, '{');
          json_member_string (j, "key", *k);
          json_member (j, "value");
          json_answer (j, &a);
          json_close (j, '}');
          answer_clear (&a);
        }
      json_close (j, ']');
      json_close (j, '}');
    }
  json_close (j, ']');
  json_close (j, '}');
}

/* One FILE gives one JSON value; several files or a folder an array. */
static int
show_json (GPtrArray *inputs, bool several)
{
  int status = 0;
  JsonOut j = { 0 };
  if (several)
    json_open (&j, '[');
  for (guint i = 0; i < inputs->len; i++)
    {
      g_autoptr (GCorvelEntry) entry = load (inputs->pdata[i]);
      if (entry == NULL)
        {
          status = EXIT_ABSENT;
          continue;
        }
      if (several)
        json_element (&j);
      json_entry (&j, entry, inputs->pdata[i]);
      if (!several)
        putchar ('\n');
    }
  if (several)
    {
      json_close (&j, ']');
      putchar ('\n');
    }
  return status;
}

/* The --get mode: one answer per file. With several files each line starts
 * with the file's name, as grep's do, and each JSON answer stands in an
 * object with the file's name. */
static int
show_get (const Query *q, bool json, GPtrArray *inputs, bool several)
{
  int status = 0;
  JsonOut j = { 0 };
  if (json && several)
    json_open (&j, '[');
  for (guint i = 0; i < inputs->len; i++)
    {
      const char *file = inputs->pdata[i];
      g_autoptr (GCorvelEntry) entry = load (file);
      if (entry == NULL)
        {
          status = EXIT_ABSENT;
          continue;
        }
      Answer a = query_ask (q, entry);
      if (!answer_present (&a))
        status = EXIT_ABSENT;
      if (json && several)
        {
          json_element (&j);
          json_open (&j, '{');
          json_member_string (&j, "file", display_name (file));
          json_member (&j, "value");
          json_answer (&j, &a);
          json_close (&j, '}');
        }
      else if (json && answer_present (&a))
        {
          json_answer (&j, &a);
          putchar ('\n');
        }
      else if (!json)
        {
          g_autofree gchar *name = escape (display_name (file), 0);
          g_autofree gchar *prefix =
              several ? g_strdup_printf ("%s: ", name) : g_strdup ("");
          print_lines (&a, prefix);
        }
      answer_clear (&a);
    }
  if (json && several)
    {
      json_close (&j, ']');
      putchar ('\n');
    }
  return status;
}

/* Every *.desktop file under @dir, in sorted order; each folder that
 * cannot be opened is reported, by GLib's message, which names it. */
static GPtrArray *
desktop_files (const char *dir, int *status)
{
  g_autoptr (GPtrArray) errors =
      g_ptr_array_new_with_free_func ((GDestroyNotify) g_error_free);
  GPtrArray *paths = tolvane_desktop_files (dir, errors);
  for (guint i = 0; i < errors->len; i++)
    {
      fail_line (((GError *) errors->pdata[i])->message);
      *status = EXIT_ABSENT;
    }
  return paths;
}

/* The columns of --list after the ID, by the names the inspector shows;
 * the file's path comes last. */
static const char *const list_columns[] = {
  G_KEY_FILE_DESKTOP_KEY_TYPE,
  "Name (translated)",
  G_KEY_FILE_DESKTOP_KEY_NO_DISPLAY,
  G_KEY_FILE_DESKTOP_KEY_HIDDEN,
  "application_id",
};
#define N_LIST_COLUMNS G_N_ELEMENTS (list_columns)

static gint
compare_ids (gconstpointer a, gconstpointer b, gpointer data)
{
  (void) data;
  return strcmp (a, b);
}

/* The entries a launcher sees, keyed by desktop-file ID: the path under
 * the applications folder with "/" turned into "-". The first folder that
 * has an ID wins. */
static GTree *
launcher_entries (int *status)
{
  GTree *ids = g_tree_new_full (compare_ids, NULL, g_free, g_free);
  g_autoptr (GPtrArray) dirs = tolvane_application_dirs ();
  for (guint i = 0; i < dirs->len; i++)
    {
      const char *dir = dirs->pdata[i];
      if (!g_file_test (dir, G_FILE_TEST_IS_DIR))
        continue;
      g_autoptr (GPtrArray) paths = desktop_files (dir, status);
      for (guint p = 0; p < paths->len; p++)
        {
          const char *path = paths->pdata[p];
          gchar *id = g_strdup (path + strlen (dir) + 1);
          g_strdelimit (id, "/", '-');
          if (g_tree_lookup (ids, id) == NULL)
            g_tree_insert (ids, id, g_strdup (path));
          else
            g_free (id);
        }
    }
  return ids;
}

typedef struct
{
  const Field *columns[N_LIST_COLUMNS];
  bool json;
  JsonOut j;
  int status;
} List;

static gboolean
list_entry (gpointer id, gpointer path, gpointer data)
{
  List *list = data;
  g_autoptr (GCorvelEntry) entry = load (path);
  if (entry == NULL)
    {
      list->status = EXIT_ABSENT;
      return FALSE;
    }
  if (list->json)
    {
      JsonOut *j = &list->j;
      json_element (j);
      json_open (j, '{');
      json_member_string (j, "id", id);
      for (gsize i = 0; i < N_LIST_COLUMNS; i++)
        json_field (j, list->columns[i], entry);
      json_member_string (j, "file", path);
      json_close (j, '}');
      return FALSE;
    }
  /* Absent answers are empty fields, as in any TSV. */
  g_autofree gchar *shown_id = escape (id, 0);
  fputs (shown_id, stdout);
  for (gsize i = 0; i < N_LIST_COLUMNS; i++)
    {
      Answer a = ask (list->columns[i], entry);
      g_autofree gchar *cell = answer_text (&a, "");
      printf ("\t%s", cell);
      answer_clear (&a);
    }
  g_autofree gchar *shown_path = escape (path, 0);
  printf ("\t%s\n", shown_path);
  return FALSE;
}

/* The --list mode: one line, or one JSON object, per entry. */
static int
show_list (bool json)
{
  List list = { .json = json };
  for (gsize i = 0; i < N_LIST_COLUMNS; i++)
    list.columns[i] = find_field (list_columns[i]);
  g_autoptr (GTree) ids = launcher_entries (&list.status);
  if (json)
    json_open (&list.j, '[');
  g_tree_foreach (ids, list_entry, &list);
  if (json)
    {
      json_close (&list.j, ']');
      putchar ('\n');
    }
  return list.status;
}

/* The example the tool shows with no FILE: $TOLVANE_EXAMPLE unless it is
 * empty, else the copy that Meson puts beside the program in the build
 * tree, else the installed one. */
static gchar *
example_path (void)
{
  const char *env = g_getenv ("TOLVANE_EXAMPLE");
  if (env != NULL && *env != '\0')
    return g_strdup (env);
  g_autofree gchar *program = g_file_read_link ("/proc/self/exe", NULL);
  if (program != NULL)
    {
      g_autofree gchar *dir = g_path_get_dirname (program);
      gchar *beside = g_build_filename (dir, "notes.desktop", NULL);
      if (g_file_test (beside, G_FILE_TEST_IS_REGULAR))
        return beside;
      g_free (beside);
    }
  return g_strdup (TOLVANE_EXAMPLE);
}

/* The files to inspect: each FILE, a folder standing for the *.desktop
 * files under it. */
static GPtrArray *
gather (char **files, int *status)
{
  GPtrArray *inputs = g_ptr_array_new_with_free_func (g_free);
  for (char **f = files; *f != NULL; f++)
    if (strcmp (*f, "-") != 0 && g_file_test (*f, G_FILE_TEST_IS_DIR))
      {
        g_autoptr (GPtrArray) paths = desktop_files (*f, status);
        for (guint i = 0; i < paths->len; i++)
          g_ptr_array_add (inputs, g_strdup (paths->pdata[i]));
      }
    else
      g_ptr_array_add (inputs, g_strdup (*f));
  return inputs;
}

/* Output that did not all reach its destination is a failure too. */
static int
close_stdout (int status)
{
  bool failed = ferror (stdout);
  errno = 0;
  if (fclose (stdout) != 0 || failed)
    {
      g_autofree gchar *line =
          errno != 0 ? g_strdup_printf ("write error: %s", g_strerror (errno))
                     : g_strdup ("write error");
      fail_line (line);
      return status != 0 ? status : EXIT_ABSENT;
    }
  return status;
}

int
main (int argc, char **argv)
{
  gboolean json = FALSE, list = FALSE, version = FALSE;
  g_auto (GStrv) get = NULL;
  g_auto (GStrv) files = NULL;
  GOptionEntry options[] = {
    { "get", 0, 0, G_OPTION_ARG_STRING_ARRAY, &get,
      "Print only the answer FIELD, one list item a line", "FIELD" },
    { "list", 0, 0, G_OPTION_ARG_NONE, &list,
      "List the desktop entries a launcher sees", NULL },
    { "json", 0, 0, G_OPTION_ARG_NONE, &json, "Print JSON", NULL },
    { "version", 0, 0, G_OPTION_ARG_NONE, &version,
      "Print the version and exit", NULL },
    /* Collects the FILEs without a "--" that ends the options. */
    { G_OPTION_REMAINING, 0, 0, G_OPTION_ARG_FILENAME_ARRAY, &files, NULL,
      NULL },
    { NULL, 0, 0, 0, NULL, NULL, NULL },
  };
  g_autoptr (GOptionContext) context = NULL;
  g_autoptr (GError) error = NULL;

  setlocale (LC_ALL, "");
  fields_init ();

  context = g_option_context_new ("[FILE…]");
  g_option_context_set_summary (
      context,
      "Print every answer libtolvane-glib gives for desktop entry files:\n"
      "the \"Desktop Entry\" group, the application section, and every group "
      "and key.\n"
      "A FILE that is a folder stands for every *.desktop file under it,\n"
      "- for standard input. With no FILE, standard input is read when it is\n"
      "not a terminal; otherwise the bundled example is inspected.");
  g_option_context_set_description (
      context,
      "Exit status: 0 on success; 1 when a file does not load, --get has\n"
      "no answer or the output could not be written; 2 for a usage error\n"
      "or an unknown FIELD.\n"
      "See tolvane-inspect(1) for the fields and the JSON keys.");
  g_option_context_add_main_entries (context, options, NULL);
  if (!g_option_context_parse (context, &argc, &argv, &error))
    return usage_error (error->message);

  if (version)
    {
      printf ("tolvane-inspect %s\n", TOLVANE_VERSION);
      return close_stdout (0);
    }
  guint n_files = files != NULL ? g_strv_length (files) : 0;
  if (list && (n_files > 0 || get != NULL))
    return usage_error ("--list takes no FILE and no --get");
  if (get != NULL && g_strv_length (get) > 1)
    return usage_error ("--get is given more than once");
  guint n_stdin = 0;
  for (guint i = 0; i < n_files; i++)
    n_stdin += strcmp (files[i], "-") == 0;
  if (n_stdin > 1)
    return usage_error ("- (standard input) is given more than once");
  Query query = { NULL, NULL, NULL };
  if (get != NULL && !query_init (&query, get[0]))
    {
      print_fields (get[0]);
      return EXIT_USAGE;
    }

  if (list)
    return close_stdout (show_list (json));

  if (n_files == 0)
    {
      g_strfreev (files);
      files = g_new0 (char *, 2);
      files[0] = isatty (STDIN_FILENO) ? example_path () : g_strdup ("-");
    }
  /* Like grep, name the file when there may be several. */
  bool several = n_files > 1 || (n_files == 1 && strcmp (files[0], "-") != 0 &&
                                 g_file_test (files[0], G_FILE_TEST_IS_DIR));
  int status = 0;
  g_autoptr (GPtrArray) inputs = gather (files, &status);
  int shown;
  if (get != NULL)
    shown = show_get (&query, json, inputs, several);
  else if (json)
    shown = show_json (inputs, several);
  else
    shown = show_text (inputs);
  g_free (query.group);
  return close_stdout (status != 0 ? status : shown);
}
