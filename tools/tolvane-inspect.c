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

#include <glib/gstdio.h>
#include <sys/stat.h>

#include <errno.h>
#include <locale.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

/* As grep's: something was found, nothing was, or there was trouble. */
enum
{
  EXIT_FOUND = 0,
  EXIT_NOT_FOUND = 1, /* --get had no answer in any file */
  EXIT_TROUBLE = 2,   /* a usage error, a file or folder that did not load,
                         or output that was not written */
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

/* @message may quote the command line, as GLib's option parser does. */
static int
usage_error (const char *message)
{
  g_autofree gchar *shown = escape (message, 0);
  fprintf (stderr,
           "tolvane-inspect: %s\n"
           "Try \"tolvane-inspect --help\" for more information.\n",
           shown);
  return EXIT_TROUBLE;
}

/* Loads @file, "-" for standard input, as the library's constructors do,
 * but keeps GKeyFile's error to report it; a file without a "Desktop
 * Entry" group fails too. Opening a FIFO or a device would wait for a
 * writer or read forever, so anything but a regular file is refused from
 * its stat, in GLib's words for a folder. */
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
    {
      GStatBuf st;
      if (g_stat (file, &st) != 0)
        {
          fail (file, g_strerror (errno));
          return NULL;
        }
      if (!S_ISREG (st.st_mode))
        {
          fail (file, g_dgettext ("glib20", "Not a regular file"));
          return NULL;
        }
      loaded =
          g_key_file_load_from_file (key_file, file, G_KEY_FILE_NONE, &error);
    }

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
translated (GCorvelEntry *entry, const char *key)
{
  return g_corvel_entry_get_locale_string (entry, G_KEY_FILE_DESKTOP_GROUP,
                                           key);
}

static gchar *
translated_name (GCorvelEntry *entry)
{
  return translated (entry, G_KEY_FILE_DESKTOP_KEY_NAME);
}

static gchar *
translated_generic_name (GCorvelEntry *entry)
{
  return translated (entry, G_KEY_FILE_DESKTOP_KEY_GENERIC_NAME);
}

static gchar *
translated_comment (GCorvelEntry *entry)
{
  return translated (entry, G_KEY_FILE_DESKTOP_KEY_COMMENT);
}

/* The group the library reads the application section from. */
static gchar *
application_group (GCorvelEntry *entry)
{
  return g_strdup (tolvane_find_app_group (entry));
}

static const TolvaneAccessor extras[] = {
  TOLVANE_TEXT (translated_name, "Name (translated)", TOLVANE_FAMILY_DESKTOP),
  TOLVANE_TEXT (translated_generic_name, "GenericName (translated)",
                TOLVANE_FAMILY_DESKTOP),
  TOLVANE_TEXT (translated_comment, "Comment (translated)",
                TOLVANE_FAMILY_DESKTOP),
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

/* The fields as --help lists them: each name and its JSON name. */
static gchar *
field_table (void)
{
  GString *t = g_string_new (NULL);
  for (gsize i = 0; i < N_FIELDS; i++)
    g_string_append_printf (t, "  %-26s %s\n", fields[i].accessor->key,
                            fields[i].json_name);
  return g_string_free (t, FALSE);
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

/* One file to inspect, and for --list the desktop-file ID it stands for. */
typedef struct
{
  gchar *path;
  gchar *id;
} Input;

static void
input_free (gpointer data)
{
  Input *in = data;
  g_free (in->path);
  g_free (in->id);
  g_free (in);
}

static void
add_input (GPtrArray *inputs, const char *path, const char *id)
{
  Input *in = g_new (Input, 1);
  in->path = g_strdup (path);
  in->id = g_strdup (id);
  g_ptr_array_add (inputs, in);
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

/* How each entry is shown, and what was seen on the way. */
typedef struct
{
  const Query *query; /* --get, else NULL */
  bool list;
  bool json;
  bool several; /* name each file, or put the JSON values in an array */
  JsonOut j;
  bool printed; /* an entry came before, in the text mode */
  bool found;   /* --get had an answer */
} Show;

static void
list_entry (Show *show, const Input *in, GCorvelEntry *entry)
{
  if (show->json)
    {
      JsonOut *j = &show->j;
      json_open (j, '{');
      json_member_string (j, "id", in->id);
      for (gsize i = 0; i < N_LIST_COLUMNS; i++)
        json_field (j, find_field (list_columns[i]), entry);
      json_member_string (j, "file", in->path);
      json_close (j, '}');
      return;
    }
  /* Absent answers are empty fields, as in any TSV. */
  g_autofree gchar *shown_id = escape (in->id, 0);
  fputs (shown_id, stdout);
  for (gsize i = 0; i < N_LIST_COLUMNS; i++)
    {
      Answer a = ask (find_field (list_columns[i]), entry);
      g_autofree gchar *cell = answer_text (&a, "");
      printf ("\t%s", cell);
      answer_clear (&a);
    }
  g_autofree gchar *shown_path = escape (in->path, 0);
  printf ("\t%s\n", shown_path);
}

/* With several files each line starts with the file's name, as grep's do,
 * and each JSON answer stands in an object with the file's name. */
static void
get_entry (Show *show, const Input *in, GCorvelEntry *entry)
{
  const char *file = display_name (in->path);
  Answer a = query_ask (show->query, entry);
  show->found |= answer_present (&a);
  if (show->json && show->several)
    {
      json_open (&show->j, '{');
      json_member_string (&show->j, "file", file);
      json_member (&show->j, "value");
      json_answer (&show->j, &a);
      json_close (&show->j, '}');
    }
  else if (show->json)
    json_answer (&show->j, &a);
  else
    {
      g_autofree gchar *name = escape (file, 0);
      g_autofree gchar *prefix =
          show->several ? g_strdup_printf ("%s: ", name) : g_strdup ("");
      print_lines (&a, prefix);
    }
  answer_clear (&a);
}

static void
show_entry (Show *show, const Input *in, GCorvelEntry *entry)
{
  if (show->list)
    list_entry (show, in, entry);
  else if (show->query != NULL)
    get_entry (show, in, entry);
  else if (show->json)
    json_entry (&show->j, entry, in->path);
  else
    {
      if (show->printed)
        putchar ('\n');
      text_entry (entry, in->path);
    }
  show->printed = true;
}

/* Every input, in order; one that does not load is named on standard
 * error and the others still are shown. False when one did not load. */
static bool
show_all (Show *show, GPtrArray *inputs)
{
  bool array = show->json && (show->several || show->list);
  bool all_loaded = true;
  if (array)
    json_open (&show->j, '[');
  for (guint i = 0; i < inputs->len; i++)
    {
      const Input *in = inputs->pdata[i];
      g_autoptr (GCorvelEntry) entry = load (in->path);
      if (entry == NULL)
        {
          all_loaded = false;
          continue;
        }
      if (array)
        json_element (&show->j);
      show_entry (show, in, entry);
      if (show->json && !array)
        putchar ('\n');
    }
  if (array)
    {
      json_close (&show->j, ']');
      putchar ('\n');
    }
  return all_loaded;
}

/* Every *.desktop file under @dir, in sorted order; each folder that
 * cannot be opened is reported, by GLib's message, which names it. */
static GPtrArray *
desktop_files (const char *dir, bool *trouble)
{
  g_autoptr (GPtrArray) errors =
      g_ptr_array_new_with_free_func ((GDestroyNotify) g_error_free);
  GPtrArray *paths = tolvane_desktop_files (dir, errors);
  for (guint i = 0; i < errors->len; i++)
    fail_line (((GError *) errors->pdata[i])->message);
  *trouble |= errors->len > 0;
  return paths;
}

static gint
compare_ids (gconstpointer a, gconstpointer b, gpointer data)
{
  (void) data;
  return strcmp (a, b);
}

static gboolean
add_launcher_entry (gpointer id, gpointer path, gpointer inputs)
{
  add_input (inputs, path, id);
  return FALSE;
}

/* The entries a launcher sees, in the order of their desktop-file IDs: the
 * path under the applications folder with "/" turned into "-". The first
 * folder that has an ID wins. */
static void
gather_launcher_entries (GPtrArray *inputs, bool *trouble)
{
  g_autoptr (GTree) ids = g_tree_new_full (compare_ids, NULL, g_free, g_free);
  g_autoptr (GPtrArray) dirs = tolvane_application_dirs ();
  for (guint i = 0; i < dirs->len; i++)
    {
      const char *dir = dirs->pdata[i];
      if (!g_file_test (dir, G_FILE_TEST_IS_DIR))
        continue;
      g_autoptr (GPtrArray) paths = desktop_files (dir, trouble);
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
  g_tree_foreach (ids, add_launcher_entry, inputs);
}

/* The files to inspect: each FILE, a folder standing for the *.desktop
 * files under it. */
static void
gather_files (GPtrArray *inputs, char **files, bool *trouble)
{
  for (char **f = files; *f != NULL; f++)
    if (strcmp (*f, "-") != 0 && g_file_test (*f, G_FILE_TEST_IS_DIR))
      {
        g_autoptr (GPtrArray) paths = desktop_files (*f, trouble);
        for (guint i = 0; i < paths->len; i++)
          add_input (inputs, paths->pdata[i], NULL);
      }
    else
      add_input (inputs, *f, NULL);
}

/* The example the tool shows with no FILE on a terminal: the installed
 * one, or $TOLVANE_EXAMPLE unless it is empty, for a program that is not
 * installed. */
static const char *
example_path (void)
{
  const char *env = g_getenv ("TOLVANE_EXAMPLE");
  return env != NULL && *env != '\0' ? env : TOLVANE_EXAMPLE;
}

/* Output that did not all reach its destination is trouble too. */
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
      return EXIT_TROUBLE;
    }
  return status;
}

int
main (int argc, char **argv)
{
  gboolean json = FALSE, list = FALSE, keep_going = FALSE, version = FALSE;
  gboolean help = FALSE, list_fields = FALSE;
  g_auto (GStrv) get = NULL;
  g_auto (GStrv) files = NULL;
  GOptionEntry options[] = {
    { "get", 0, 0, G_OPTION_ARG_STRING_ARRAY, &get,
      "Print only the answer FIELD, one list item a line", "FIELD" },
    { "list", 0, 0, G_OPTION_ARG_NONE, &list,
      "List the desktop entries a launcher sees", NULL },
    { "keep-going", 0, 0, G_OPTION_ARG_NONE, &keep_going,
      "With --list, exit 0 even when a file is skipped", NULL },
    { "json", 0, 0, G_OPTION_ARG_NONE, &json, "Print JSON", NULL },
    { "version", 0, 0, G_OPTION_ARG_NONE, &version,
      "Print the version and exit", NULL },
    /* GLib's own --help exits inside the parser, before a write error
     * could be reported. */
    { "help", 'h', 0, G_OPTION_ARG_NONE, &help, "Show help options", NULL },
    /* For the bash completion and the tests: NAME<tab>JSON-NAME lines. */
    { "fields", 0, G_OPTION_FLAG_HIDDEN, G_OPTION_ARG_NONE, &list_fields, NULL,
      NULL },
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
  g_option_context_set_help_enabled (context, FALSE);
  g_option_context_set_summary (
      context,
      "Print every answer libtolvane-glib gives for desktop entry files:\n"
      "the \"Desktop Entry\" group, the application section, and every group "
      "and key.\n"
      "A FILE that is a folder stands for every *.desktop file under it,\n"
      "- for standard input. With no FILE, standard input is read when it is\n"
      "not a terminal; otherwise the bundled example is inspected.");
  g_autofree gchar *table = field_table ();
  g_autofree gchar *description = g_strdup_printf (
      "FIELD is one of these names or its JSON name, or GROUP/KEY for any "
      "key,\nas in \"%s/%s\":\n%s\n"
      "Exit status: 0 on success; 1 when --get found no answer in any file;\n"
      "2 for trouble: a usage error, a file or folder that did not load, or\n"
      "output that could not be written.\n"
      "See tolvane-inspect(1) for the JSON keys.",
      G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_EXEC, table);
  g_option_context_set_description (context, description);
  g_option_context_add_main_entries (context, options, NULL);
  if (!g_option_context_parse (context, &argc, &argv, &error))
    return usage_error (error->message);

  if (help)
    {
      g_autofree gchar *text = g_option_context_get_help (context, TRUE, NULL);
      fputs (text, stdout);
      return close_stdout (EXIT_FOUND);
    }
  if (version)
    {
      printf ("tolvane-inspect %s\n", TOLVANE_VERSION);
      return close_stdout (EXIT_FOUND);
    }
  if (list_fields)
    {
      for (gsize i = 0; i < N_FIELDS; i++)
        printf ("%s\t%s\n", fields[i].accessor->key, fields[i].json_name);
      return close_stdout (EXIT_FOUND);
    }
  guint n_files = files != NULL ? g_strv_length (files) : 0;
  if (list && (n_files > 0 || get != NULL))
    return usage_error ("--list takes no FILE and no --get");
  if (keep_going && !list)
    return usage_error ("--keep-going goes with --list only");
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
      /* Escaped here too, so that the cut counts what is shown; escaping
       * again leaves it as it is. */
      g_autofree gchar *shown = escape (get[0], 80);
      g_autofree gchar *message = g_strdup_printf (
          "unknown field \"%s\"; --help lists the fields", shown);
      return usage_error (message);
    }

  if (n_files == 0 && !list)
    {
      g_strfreev (files);
      files = g_new0 (char *, 2);
      files[0] = g_strdup (isatty (STDIN_FILENO) ? example_path () : "-");
    }
  Show show = {
    .query = get != NULL ? &query : NULL,
    .list = list,
    .json = json,
    /* Like grep, name the file when there may be several. */
    .several = n_files > 1 || (n_files == 1 && strcmp (files[0], "-") != 0 &&
                               g_file_test (files[0], G_FILE_TEST_IS_DIR)),
  };
  bool trouble = false;
  g_autoptr (GPtrArray) inputs = g_ptr_array_new_with_free_func (input_free);
  if (list)
    gather_launcher_entries (inputs, &trouble);
  else
    gather_files (inputs, files, &trouble);
  trouble |= !show_all (&show, inputs);
  g_free (query.group);

  int status = EXIT_FOUND;
  if (trouble && !keep_going)
    status = EXIT_TROUBLE;
  else if (show.query != NULL && !show.found)
    status = EXIT_NOT_FOUND;
  return close_stdout (status);
}
