/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* tolvane-inspect: prints the answers the library gives for desktop entry
 * files, as aligned text or JSON; one answer for scripts (--get); the
 * entries a launcher or a session sees (--list); or the commands an entry
 * starts (--argv). Loading, the walk, should-show and the Exec line are
 * libtolvane-launcher's, so the tool answers as every other caller of it
 * does. tolvane-inspect(1) documents it. */
#include "tolvane-glib.h"
#include "tolvane-launcher.h"

#include "accessors.h"
#include "app-groups.h"
#include "inspect-render.h"

#include <errno.h>
#include <locale.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

/* As grep's: something was found, nothing was, or there was trouble. */
enum
{
  EXIT_FOUND = 0,
  EXIT_NOT_FOUND = 1, /* --get had no answer in any file, --argv no Exec */
  EXIT_TROUBLE = 2,   /* a usage error, a file or folder that did not load,
                         an Exec line that does not parse, or output that
                         was not written */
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

/* Loads @file, "-" for standard input, as the launcher library loads, and
 * names it on standard error with the library's reason when it does not
 * load. */
static GCorvelEntry *
load (const char *file)
{
  g_autoptr (GError) error = NULL;
  GCorvelEntry *entry;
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
      entry = tolvane_entry_load_data (text->str, text->len, G_KEY_FILE_NONE,
                                       &error);
    }
  else
    entry = tolvane_entry_load (file, G_KEY_FILE_NONE, &error);
  if (entry == NULL)
    fail (file, error->message);
  return entry;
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
 * the file's path and the should-show answer follow them. */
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
  bool autostart; /* --list --autostart */
  bool json;
  bool several; /* name each file, or put the JSON values in an array */
  JsonOut j;
  bool printed; /* an entry came before, in the text mode */
  bool found;   /* --get had an answer */
} Show;

/* The last column of --list: whether a menu shows the entry, or a session
 * starts it, on the current desktops. */
static Answer
ask_should (const Show *show, GCorvelEntry *entry)
{
  Answer a = { TOLVANE_KIND_BOOL, NULL, NULL, false };
  a.boolean = show->autostart ? tolvane_entry_should_autostart (entry, NULL)
                              : tolvane_entry_should_show (entry, NULL);
  return a;
}

static void
list_entry (Show *show, const Input *in, GCorvelEntry *entry)
{
  Answer should = ask_should (show, entry);
  if (show->json)
    {
      JsonOut *j = &show->j;
      json_open (j, '{');
      json_member_string (j, "id", in->id);
      for (gsize i = 0; i < N_LIST_COLUMNS; i++)
        json_field (j, find_field (list_columns[i]), entry);
      json_member_string (j, "file", in->path);
      json_member (j, show->autostart ? "should_autostart" : "should_show");
      json_answer (j, &should);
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
  g_autofree gchar *shown_should = answer_text (&should, NULL);
  printf ("\t%s\t%s\n", shown_path, shown_should);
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

/* Where the walk's finds go, and whether it met trouble. */
typedef struct
{
  GPtrArray *inputs;
  bool *trouble;
} Gather;

/* A folder or a link the walk could not read is named as a file that
 * does not load is, and the walk goes on. */
static gboolean
gather_found (const gchar *id, const gchar *path, const GError *error,
              gpointer data)
{
  Gather *gather = data;
  if (error != NULL)
    {
      fail (path, error->message);
      *gather->trouble = true;
    }
  else
    add_input (gather->inputs, path, id);
  return TRUE;
}

/* The entries of the walk of @kind over @dirs, or over the XDG folders
 * when @dirs is NULL, in the walk's order. */
static void
gather_walk (GPtrArray *inputs, TolvaneWalkKind kind, const char *const *dirs,
             bool *trouble)
{
  Gather gather = { inputs, trouble };
  tolvane_walk (kind, dirs, gather_found, &gather);
}

/* The files to inspect: each FILE, a folder standing for the entries the
 * applications walk finds in it. */
static void
gather_files (GPtrArray *inputs, char **files, bool *trouble)
{
  for (char **f = files; *f != NULL; f++)
    if (strcmp (*f, "-") != 0 && g_file_test (*f, G_FILE_TEST_IS_DIR))
      {
        const char *const dirs[] = { *f, NULL };
        gather_walk (inputs, TOLVANE_WALK_APPLICATIONS, dirs, trouble);
      }
    else
      add_input (inputs, *f, NULL);
}

/* --argv: the commands that the Exec line of @file starts for @targets,
 * one argument a line and an empty line between commands; with @zero each
 * argument and each command end with a NUL instead; or a JSON array of
 * arrays. Standard input has no path for %k. */
static int
print_commands (const char *file, const char *const *targets, bool json,
                bool zero)
{
  g_autoptr (GCorvelEntry) entry = load (file);
  if (entry == NULL)
    return EXIT_TROUBLE;
  g_autoptr (GError) error = NULL;
  const char *path = strcmp (file, "-") == 0 ? NULL : file;
  gchar ***commands = tolvane_entry_exec_argv (entry, NULL, targets, path,
                                               TOLVANE_EXEC_NONE, &error);
  if (commands == NULL)
    {
      /* No Exec is no answer, as --get Exec has none. */
      if (g_error_matches (error, TOLVANE_EXEC_ERROR,
                           TOLVANE_EXEC_ERROR_NO_EXEC))
        {
          if (json)
            puts ("null");
          return EXIT_NOT_FOUND;
        }
      fail (file, error->message);
      return EXIT_TROUBLE;
    }

  JsonOut j = { 0, 0 };
  if (json)
    json_open (&j, '[');
  for (gchar ***command = commands; *command != NULL; command++)
    {
      Answer a = { TOLVANE_KIND_LIST, NULL, *command, false };
      if (json)
        {
          json_element (&j);
          json_answer (&j, &a);
        }
      else if (zero)
        {
          for (gchar **arg = *command; *arg != NULL; arg++)
            fwrite (*arg, 1, strlen (*arg) + 1, stdout);
          putchar ('\0');
        }
      else
        {
          if (command != commands)
            putchar ('\n');
          print_lines (&a, "");
        }
    }
  if (json)
    {
      json_close (&j, ']');
      putchar ('\n');
    }
  tolvane_exec_argv_free (commands);
  return EXIT_FOUND;
}

/* The type that --mime's @arg stands for: itself; for a URI, its scheme's
 * x-scheme-handler type; with @for_name, the type of a file by its name,
 * or NULL. */
static gchar *
mime_type_of (const char *arg, bool for_name)
{
  if (for_name)
    return tolvane_mime_type_for_name (arg);
  g_autofree gchar *scheme = g_uri_parse_scheme (arg);
  if (scheme == NULL)
    return g_strdup (arg);
  g_autofree gchar *lower = g_ascii_strdown (scheme, -1);
  return g_strconcat ("x-scheme-handler/", lower, NULL);
}

/* The nearest of @parents through which @id is offered. */
static const char *
offered_through (const char *id, gchar **parents)
{
  for (gchar **parent = parents; *parent != NULL; parent++)
    {
      g_auto (GStrv) own =
          tolvane_mime_apps (*parent, NULL, TOLVANE_MIME_APPS_RECOMMENDED);
      if (g_strv_contains ((const gchar *const *) own, id))
        return *parent;
    }
  return NULL;
}

/* One application of --mime: why it is there ("default", "type" for the
 * type itself or "parent"), its ID, its file, and the parent. */
static void
print_mime_app (JsonOut *j, bool json, bool zero, const char *why,
                const char *id, const char *parent)
{
  g_autofree gchar *path = tolvane_lookup (TOLVANE_WALK_APPLICATIONS, id);
  if (json)
    {
      json_element (j);
      json_open (j, '{');
      json_member_string (j, "why", why);
      json_member_string (j, "id", id);
      json_member (j, "path");
      if (path != NULL)
        json_string (path);
      else
        fputs ("null", stdout);
      if (parent != NULL)
        json_member_string (j, "parent", parent);
      json_close (j, '}');
      return;
    }
  const char *fields[] = { why, id, path != NULL ? path : "", parent };
  for (gsize i = 0; i < G_N_ELEMENTS (fields) && fields[i] != NULL; i++)
    {
      /* -z: each field ends with a NUL, and each application with one
       * more, as --argv's arguments and commands do. */
      bool last = i + 1 == G_N_ELEMENTS (fields) || fields[i + 1] == NULL;
      if (zero)
        fwrite (fields[i], 1, strlen (fields[i]) + 1, stdout);
      else
        {
          g_autofree gchar *shown = escape (fields[i], 0);
          fputs (shown, stdout);
          putchar (last ? '\n' : '\t');
        }
    }
  if (zero)
    putchar ('\0');
}

/* --mime TYPE: the default application, then the others, each with why
 * it is there; --mime TYPE ID: ID becomes the user's default. */
static int
print_mime (const char *arg, const char *set, bool for_name, bool json,
            bool zero)
{
  g_autofree gchar *type = mime_type_of (arg, for_name);
  if (type == NULL)
    {
      if (json)
        puts ("null");
      return EXIT_NOT_FOUND;
    }
  if (set != NULL)
    {
      g_autoptr (GError) error = NULL;
      if (tolvane_mime_set_default (type, set, &error))
        return EXIT_FOUND;
      fail_line (error->message);
      return EXIT_TROUBLE;
    }
  g_autofree gchar *chosen = tolvane_mime_default (type, NULL);
  g_auto (GStrv) own =
      tolvane_mime_apps (type, NULL, TOLVANE_MIME_APPS_RECOMMENDED);
  g_auto (GStrv) fallback =
      tolvane_mime_apps (type, NULL, TOLVANE_MIME_APPS_FALLBACK);
  g_auto (GStrv) parents = tolvane_mime_parents (type);
  JsonOut j = { 0, 0 };
  if (json)
    {
      json_open (&j, '{');
      json_member_string (&j, "type", type);
      json_member (&j, "apps");
      json_open (&j, '[');
    }
  if (chosen != NULL)
    print_mime_app (&j, json, zero, "default", chosen, NULL);
  for (gchar **id = own; *id != NULL; id++)
    if (g_strcmp0 (*id, chosen) != 0)
      print_mime_app (&j, json, zero, "type", *id, NULL);
  for (gchar **id = fallback; *id != NULL; id++)
    if (g_strcmp0 (*id, chosen) != 0)
      print_mime_app (&j, json, zero, "parent", *id,
                      offered_through (*id, parents));
  if (json)
    {
      json_close (&j, ']');
      json_close (&j, '}');
      putchar ('\n');
    }
  return chosen != NULL ? EXIT_FOUND : EXIT_NOT_FOUND;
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
  gboolean help = FALSE, list_fields = FALSE, autostart = FALSE;
  gboolean exec_argv = FALSE, zero = FALSE, mime = FALSE, for_name = FALSE;
  g_auto (GStrv) get = NULL;
  g_auto (GStrv) files = NULL;
  GOptionEntry options[] = {
    { "get", 0, 0, G_OPTION_ARG_STRING_ARRAY, &get,
      "Print only the answer FIELD, one list item a line", "FIELD" },
    { "list", 0, 0, G_OPTION_ARG_NONE, &list,
      "List the desktop entries a launcher sees", NULL },
    { "autostart", 0, 0, G_OPTION_ARG_NONE, &autostart,
      "With --list, list what a session starts", NULL },
    { "keep-going", 0, 0, G_OPTION_ARG_NONE, &keep_going,
      "With --list, exit 0 even when a file is skipped", NULL },
    { "argv", 0, 0, G_OPTION_ARG_NONE, &exec_argv,
      "Print the commands of FILE's Exec line for the TARGETs after it", NULL },
    { "mime", 0, 0, G_OPTION_ARG_NONE, &mime,
      "Print the applications that open the type (or URI) FILE, the default "
      "first; with an ID after it, make ID its default",
      NULL },
    { "for-name", 0, 0, G_OPTION_ARG_NONE, &for_name,
      "With --mime, FILE is a file name whose type is asked", NULL },
    { "zero-terminated", 'z', 0, G_OPTION_ARG_NONE, &zero,
      "With --argv or --mime, end each argument (or field) and each command "
      "(or application) with a NUL",
      NULL },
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
      "A FILE that is a folder stands for the entries found under it,\n"
      "- for standard input. With no FILE, standard input is read when it is\n"
      "not a terminal; otherwise the bundled example is inspected.\n"
      "Loading, --list, --argv and --mime follow libtolvane-launcher's rules.");
  g_autofree gchar *table = field_table ();
  g_autofree gchar *description = g_strdup_printf (
      "FIELD is one of these names or its JSON name, or GROUP/KEY for any "
      "key,\nas in \"%s/%s\":\n%s\n"
      "Exit status: 0 on success; 1 when --get found no answer in any file,\n"
      "--argv no Exec line or --mime no application; 2 for trouble: a usage\n"
      "error, a refused --mime write, a file or\n"
      "folder that did not load, an Exec line that does not parse, or\n"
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
  if (autostart && !list)
    return usage_error ("--autostart goes with --list only");
  if (exec_argv && (list || get != NULL))
    return usage_error ("--argv takes no --list and no --get");
  if (exec_argv && n_files == 0)
    return usage_error ("--argv takes a FILE, - for standard input");
  if (for_name && !mime)
    return usage_error ("--for-name goes with --mime only");
  if (mime && (list || get != NULL || exec_argv))
    return usage_error ("--mime takes no --list, --get or --argv");
  if (mime && (n_files == 0 || n_files > 2))
    return usage_error ("--mime takes a TYPE, and an ID to make its default");
  if (zero && (!(exec_argv || mime) || json))
    return usage_error ("-z goes with --argv or --mime only, without --json");
  if (mime)
    return close_stdout (print_mime (files[0], n_files > 1 ? files[1] : NULL,
                                     for_name, json, zero));
  if (exec_argv)
    {
      /* The targets are not files to load: "-" among them is a target. */
      int status = print_commands (files[0], (const char *const *) files + 1,
                                   json, zero);
      return close_stdout (status);
    }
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
    .autostart = autostart,
    .json = json,
    /* Like grep, name the file when there may be several. */
    .several = n_files > 1 || (n_files == 1 && strcmp (files[0], "-") != 0 &&
                               g_file_test (files[0], G_FILE_TEST_IS_DIR)),
  };
  bool trouble = false;
  g_autoptr (GPtrArray) inputs = g_ptr_array_new_with_free_func (input_free);
  if (list)
    gather_walk (inputs,
                 autostart ? TOLVANE_WALK_AUTOSTART : TOLVANE_WALK_APPLICATIONS,
                 NULL, &trouble);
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
