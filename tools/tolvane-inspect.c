/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* tolvane-inspect: prints the answers the library gives for desktop entry
 * files, as aligned text or JSON; one answer for scripts (--get); the
 * entries a launcher or a session sees (--list), and then their changes
 * (--list --watch); the commands an entry starts (--argv); or the
 * applications that open a MIME type (--mime); or what is wrong with an
 * entry (--validate). Loading, the walk, its
 * changes, should-show, the Exec line and the MIME associations are
 * libtolvane-launcher's, so the tool answers as every other caller of it
 * does. The options are parsed once, the mode settled from them, and each
 * mode is a function of its own with its own checks. tolvane-inspect(1)
 * documents it. */
#include "tolvane-glib.h"
#include "tolvane-launcher.h"

#include "inspect-fields.h"
#include "inspect-render.h"

#include <errno.h>
#include <locale.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* As grep's: something was found, nothing was, or there was trouble. */
enum
{
  EXIT_FOUND = 0,
  EXIT_NOT_FOUND = 1, /* --get had no answer in any file, --argv no Exec,
                         --mime no application, --validate an error */
  EXIT_TROUBLE = 2,   /* a usage error, a file or folder that did not load,
                         an Exec line that does not parse, a refused --mime
                         write, or output that was not written */
};

/* The command line, as parsed. */
typedef struct
{
  gboolean json, list, autostart, keep_going, exec_argv, zero, strict;
  gboolean mime, for_name, watch, validate, quiet;
  gboolean version, help, list_fields;
  gchar **get;    /* --get, as given: may be given once */
  gchar *desktop; /* --desktop */
  gchar **files;  /* what follows the options, NULL for none */
  guint n_files;
  GOptionContext *context;
} Options;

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

/* Standard input up to one byte past the largest entry that loads: the
 * launcher library refuses that byte with its own reason, and nothing
 * further is read, so that an endless input ends at once, in bounded
 * memory. */
static GString *
read_stdin (GError **error)
{
  g_autoptr (GString) text = g_string_new (NULL);
  char chunk[65536];
  size_t n = 1;
  while (n > 0 && text->len <= TOLVANE_ENTRY_MAX_SIZE)
    {
      n = fread (chunk, 1,
                 MIN (sizeof chunk, TOLVANE_ENTRY_MAX_SIZE + 1 - text->len),
                 stdin);
      g_string_append_len (text, chunk, n);
    }
  if (ferror (stdin))
    {
      int saved = errno;
      g_set_error_literal (error, G_FILE_ERROR, g_file_error_from_errno (saved),
                           g_strerror (saved));
      return NULL;
    }
  return g_steal_pointer (&text);
}

/* Loads @file, "-" for standard input, as the launcher library loads, and
 * names it on standard error with the library's reason when it does not
 * load. */
static GCorvelEntry *
load (const char *file, GKeyFileFlags flags)
{
  g_autoptr (GError) error = NULL;
  GCorvelEntry *entry = NULL;
  if (strcmp (file, "-") == 0)
    {
      g_autoptr (GString) text = read_stdin (&error);
      if (text != NULL)
        entry = tolvane_entry_load_data (text->str, text->len, flags, &error);
    }
  else
    entry = tolvane_entry_load (file, flags, &error);
  if (entry == NULL)
    fail (file, error->message);
  return entry;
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
  for (int s = 0; s < INSPECT_N_SECTIONS; s++)
    {
      print_row (0, inspect_sections[s], NULL);
      for (gsize i = 0; i < inspect_n_fields; i++)
        if ((int) inspect_fields[i].accessor->family == s)
          {
            Answer a = ask (&inspect_fields[i], entry);
            g_autofree gchar *value = answer_text (&a, "(none)");
            print_row (1, inspect_fields[i].accessor->key, value);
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
  for (int s = 0; s < INSPECT_N_SECTIONS; s++)
    {
      json_member (j, inspect_sections[s]);
      json_open (j, '{');
      for (gsize i = 0; i < inspect_n_fields; i++)
        if ((int) inspect_fields[i].accessor->family == s)
          json_field (j, &inspect_fields[i], entry);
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

/* How each entry is shown, and what was seen on the way. */
typedef struct Show Show;
struct Show
{
  void (*entry) (Show *show, const Input *in, GCorvelEntry *entry);
  GKeyFileFlags flags; /* how each file is loaded */
  bool json;
  bool array;   /* the JSON values stand in an array */
  bool several; /* name each file, as grep does */
  JsonOut j;
  bool printed;                /* an entry came before */
  bool found;                  /* --get had an answer */
  const Query *query;          /* --get */
  bool autostart;              /* --list --autostart */
  const char *const *desktops; /* --list --desktop, else NULL */
};

/* Every input, in order; one that does not load is named on standard
 * error and the others still are shown. False when one did not load. */
static bool
show_all (Show *show, GPtrArray *inputs)
{
  bool all_loaded = true;
  if (show->array)
    json_open (&show->j, '[');
  for (guint i = 0; i < inputs->len; i++)
    {
      const Input *in = inputs->pdata[i];
      g_autoptr (GCorvelEntry) entry = load (in->path, show->flags);
      if (entry == NULL)
        {
          all_loaded = false;
          continue;
        }
      if (show->array)
        json_element (&show->j);
      show->entry (show, in, entry);
      show->printed = true;
      if (show->json && !show->array)
        putchar ('\n');
    }
  if (show->array)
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

/* Whether standard input holds nothing to read: a terminal, /dev/null, or
 * closed. */
static bool
stdin_is_empty (void)
{
  struct stat in, null;
  if (isatty (STDIN_FILENO) || fstat (STDIN_FILENO, &in) != 0)
    return true;
  return S_ISCHR (in.st_mode) && stat ("/dev/null", &null) == 0 &&
         in.st_rdev == null.st_rdev;
}

/* What the tool inspects without a FILE: a pipe or file on standard input;
 * otherwise the example, $TOLVANE_EXAMPLE unless it is empty (for a
 * program that is not installed) or the installed one. */
static const char *
default_input (void)
{
  if (!stdin_is_empty ())
    return "-";
  const char *env = g_getenv ("TOLVANE_EXAMPLE");
  return env != NULL && *env != '\0' ? env : TOLVANE_EXAMPLE;
}

/* The files that the text, JSON and --get modes inspect: each FILE, a
 * folder standing for the entries the applications walk finds in it, or
 * the default input; sets @several when there may be more than one.
 * False, after a usage error, when there is nothing to inspect. */
static bool
gather_files (const Options *o, GPtrArray *inputs, bool *several, bool *trouble)
{
  guint n_stdin = 0;
  for (guint i = 0; i < o->n_files; i++)
    n_stdin += strcmp (o->files[i], "-") == 0;
  if (n_stdin > 1)
    {
      usage_error ("- (standard input) is given more than once");
      return false;
    }
  if (o->n_files == 0)
    {
      const char *input = default_input ();
      if (strcmp (input, "-") != 0 && !g_file_test (input, G_FILE_TEST_EXISTS))
        {
          g_autofree gchar *message = g_strdup_printf (
              "no FILE, nothing on standard input, and no example at %s: "
              "name a FILE, or pipe an entry in",
              input);
          usage_error (message);
          return false;
        }
      add_input (inputs, input, NULL);
      *several = false;
      return true;
    }
  for (guint i = 0; i < o->n_files; i++)
    {
      const char *f = o->files[i];
      if (strcmp (f, "-") != 0 && g_file_test (f, G_FILE_TEST_IS_DIR))
        {
          const char *const dirs[] = { f, NULL };
          gather_walk (inputs, TOLVANE_WALK_APPLICATIONS, dirs, trouble);
          *several = true;
        }
      else
        add_input (inputs, f, NULL);
    }
  *several |= o->n_files > 1;
  return true;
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

/* The options of one mode, refused in the others. */
static bool
refuse_list_options (const Options *o)
{
  const char *given = o->autostart    ? "--autostart"
                      : o->keep_going ? "--keep-going"
                      : o->desktop    ? "--desktop"
                      : o->watch      ? "--watch"
                                      : NULL;
  if (given == NULL)
    return false;
  g_autofree gchar *message =
      g_strdup_printf ("%s goes with --list only", given);
  usage_error (message);
  return true;
}

/* -z is --argv's and --mime's. */
static const char zero_misuse[] =
    "-z goes with --argv or --mime only, without --json";

static bool
refuse_argv_options (const Options *o)
{
  if (o->zero)
    usage_error (zero_misuse);
  else if (o->strict)
    usage_error ("--strict goes with --argv only");
  return o->zero || o->strict;
}

static bool
refuse_mime_options (const Options *o)
{
  if (o->for_name)
    usage_error ("--for-name goes with --mime only");
  return o->for_name;
}

/* Every file's answers, or --get's one answer, over the gathered files. */
static int
show_files (const Options *o, Show *show)
{
  if (refuse_list_options (o) || refuse_argv_options (o) ||
      refuse_mime_options (o))
    return EXIT_TROUBLE;
  bool trouble = false;
  g_autoptr (GPtrArray) inputs = g_ptr_array_new_with_free_func (input_free);
  if (!gather_files (o, inputs, &show->several, &trouble))
    return EXIT_TROUBLE;
  show->json = o->json;
  show->array = o->json && show->several;
  trouble |= !show_all (show, inputs);
  if (trouble)
    return EXIT_TROUBLE;
  return show->query != NULL && !show->found ? EXIT_NOT_FOUND : EXIT_FOUND;
}

static void
show_entry (Show *show, const Input *in, GCorvelEntry *entry)
{
  if (show->json)
    json_entry (&show->j, entry, in->path);
  else
    {
      if (show->printed)
        putchar ('\n');
      text_entry (entry, in->path);
    }
}

/* The text and JSON modes: every answer of each file. */
static int
run_show (const Options *o)
{
  Show show = { .entry = show_entry, .flags = G_KEY_FILE_NONE };
  return show_files (o, &show);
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

/* --get FIELD: one answer of each file. */
static int
run_get (const Options *o)
{
  if (g_strv_length (o->get) > 1)
    return usage_error ("--get is given more than once");
  g_auto (Query) query = { NULL, NULL, NULL };
  if (!query_init (&query, o->get[0]))
    {
      /* Escaped here too, so that the cut counts what is shown; escaping
       * again leaves it as it is. */
      g_autofree gchar *shown = escape (o->get[0], 80);
      g_autofree gchar *message = g_strdup_printf (
          "unknown field \"%s\"; --help lists the fields", shown);
      return usage_error (message);
    }
  Show show = { .entry = get_entry, .query = &query };
  show.flags = query_wants_translations (&query) ? G_KEY_FILE_KEEP_TRANSLATIONS
                                                 : G_KEY_FILE_NONE;
  return show_files (o, &show);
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

/* The last column of --list: whether a menu shows the entry, or a session
 * starts it, on the given desktops or else the current ones. */
static Answer
ask_should (const Show *show, GCorvelEntry *entry)
{
  Answer a = { TOLVANE_KIND_BOOL, NULL, NULL, false };
  a.boolean = show->autostart
                  ? tolvane_entry_should_autostart (entry, show->desktops)
                  : tolvane_entry_should_show (entry, show->desktops);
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

/* A change --watch prints: the entry's --list line or object, or for an ID
 * that is gone (or whose file no longer loads) the ID alone, every other
 * column empty, and in JSON a "file" of null. */
static void
watch_change (const gchar *id, const gchar *path, gpointer data)
{
  Show *show = data;
  g_autoptr (GCorvelEntry) entry =
      path != NULL ? load (path, G_KEY_FILE_NONE) : NULL;
  Input in = { (gchar *) path, (gchar *) id };
  if (entry != NULL)
    list_entry (show, &in, entry);
  else if (show->json)
    {
      json_open (&show->j, '{');
      json_member_string (&show->j, "id", id);
      json_member (&show->j, "file");
      fputs ("null", stdout);
      json_close (&show->j, '}');
    }
  else
    {
      g_autofree gchar *shown_id = escape (id, 0);
      fputs (shown_id, stdout);
      for (gsize i = 0; i < N_LIST_COLUMNS + 2; i++)
        putchar ('\t');
    }
  /* The list's lines end themselves; its JSON objects do not. */
  if (entry == NULL || show->json)
    putchar ('\n');
  fflush (stdout);
}

/* --list --watch: after the list, one change a line until interrupted or
 * until output can no longer be written. */
static int
watch_changes (Show *show, TolvaneMonitor *monitor)
{
  struct pollfd fd = { tolvane_monitor_get_fd (monitor), POLLIN, 0 };
  while (!ferror (stdout))
    {
      if (poll (&fd, 1, -1) < 0 && errno != EINTR)
        {
          g_autofree gchar *line =
              g_strdup_printf ("poll: %s", g_strerror (errno));
          fail_line (line);
          return EXIT_TROUBLE;
        }
      if (fd.revents & POLLIN)
        tolvane_monitor_dispatch (monitor, watch_change, show);
    }
  return EXIT_TROUBLE;
}

/* --list [FOLDER...]: the entries a launcher or a session sees, in the
 * given folders or the XDG ones; with --watch, then their changes. */
static int
run_list (const Options *o)
{
  if (o->get != NULL)
    return usage_error ("--list takes no --get");
  if (refuse_argv_options (o) || refuse_mime_options (o))
    return EXIT_TROUBLE;
  g_auto (GStrv) desktops =
      o->desktop != NULL ? g_strsplit (o->desktop, ":", -1) : NULL;
  Show show = {
    .entry = list_entry,
    .flags = G_KEY_FILE_NONE,
    .json = o->json,
    .array = o->json,
    .autostart = o->autostart,
    .desktops = (const char *const *) desktops,
  };
  TolvaneWalkKind kind =
      o->autostart ? TOLVANE_WALK_AUTOSTART : TOLVANE_WALK_APPLICATIONS;
  const char *const *dirs = (const char *const *) o->files;
  /* Made before the walk, so that no change after it is missed. */
  g_autoptr (GError) error = NULL;
  g_autoptr (TolvaneMonitor) monitor =
      o->watch ? tolvane_monitor_new (kind, dirs, &error) : NULL;
  if (o->watch && monitor == NULL)
    {
      fail_line (error->message);
      return EXIT_TROUBLE;
    }
  bool trouble = false;
  g_autoptr (GPtrArray) inputs = g_ptr_array_new_with_free_func (input_free);
  gather_walk (inputs, kind, dirs, &trouble);
  trouble |= !show_all (&show, inputs);
  if (monitor != NULL)
    {
      fflush (stdout);
      return watch_changes (&show, monitor);
    }
  return trouble && !o->keep_going ? EXIT_TROUBLE : EXIT_FOUND;
}

/* The commands as --argv prints them: one argument a line and an empty
 * line between commands; with @zero each argument ends with a NUL, and
 * one more NUL stands between commands; or a JSON array of arrays. */
static void
print_commands (TolvaneCommands commands, bool json, bool zero)
{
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
          if (command != commands)
            putchar ('\0');
          for (gchar **arg = *command; *arg != NULL; arg++)
            fwrite (*arg, 1, strlen (*arg) + 1, stdout);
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
}

/* --argv FILE [TARGET...]: the commands that the Exec line of FILE starts
 * for the targets. The targets are not files to load: "-" among them is a
 * target. Standard input has no path for %k. */
static int
run_argv (const Options *o)
{
  if (o->list || o->get != NULL)
    return usage_error ("--argv takes no --list and no --get");
  if (refuse_list_options (o) || refuse_mime_options (o))
    return EXIT_TROUBLE;
  if (o->n_files == 0)
    return usage_error ("--argv takes a FILE, - for standard input");
  if (o->zero && o->json)
    return usage_error (zero_misuse);
  const char *file = o->files[0];
  g_autoptr (GCorvelEntry) entry = load (file, G_KEY_FILE_NONE);
  if (entry == NULL)
    return EXIT_TROUBLE;
  g_autoptr (GError) error = NULL;
  const char *path = strcmp (file, "-") == 0 ? NULL : file;
  g_auto (TolvaneCommands) commands = tolvane_entry_exec_argv (
      entry, NULL, (const char *const *) o->files + 1, path,
      o->strict ? TOLVANE_EXEC_STRICT : TOLVANE_EXEC_NONE, &error);
  if (commands != NULL)
    {
      print_commands (commands, o->json, o->zero);
      return EXIT_FOUND;
    }
  /* No Exec is no answer, as --get Exec has none. */
  if (!g_error_matches (error, TOLVANE_EXEC_ERROR, TOLVANE_EXEC_ERROR_NO_EXEC))
    {
      fail (file, error->message);
      return EXIT_TROUBLE;
    }
  if (o->json)
    puts ("null");
  return EXIT_NOT_FOUND;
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

/* The names --mime gives each TolvaneMimeReason. */
static const char *const mime_reasons[] = { "default", "added", "listed" };

/* One application of --mime: where it stands ("default", "type" for the
 * type itself or "parent"), its ID, its file, then why the library says it
 * is offered: the reason, the type it is offered for, and the mimeapps.list
 * that named it, if one did. */
static void
print_mime_app (JsonOut *j, bool json, bool zero, const char *type,
                const char *id, bool first_is_default)
{
  g_autofree gchar *path = tolvane_lookup (TOLVANE_WALK_APPLICATIONS, id);
  TolvaneMimeReason reason = TOLVANE_MIME_REASON_LISTED;
  g_autofree gchar *list = NULL;
  g_autofree gchar *through = NULL;
  if (!tolvane_mime_explain (type, NULL, id, &reason, &list, &through))
    through = g_strdup (type);
  g_autofree gchar *own = tolvane_mime_unalias (type);
  const char *where = first_is_default             ? "default"
                      : strcmp (through, own) == 0 ? "type"
                                                   : "parent";
  const char *why = (guint) reason < G_N_ELEMENTS (mime_reasons)
                        ? mime_reasons[reason]
                        : "unknown";
  if (json)
    {
      json_element (j);
      json_open (j, '{');
      json_member_string (j, "why", where);
      json_member_string (j, "id", id);
      json_member (j, "path");
      if (path != NULL)
        json_string (path);
      else
        fputs ("null", stdout);
      json_member_string (j, "reason", why);
      json_member_string (j, "through", through);
      json_member (j, "file");
      if (list != NULL)
        json_string (list);
      else
        fputs ("null", stdout);
      json_close (j, '}');
      return;
    }
  const char *fields[] = { where, id,      path != NULL ? path : "",
                           why,   through, list };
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

/* The applications of @type: the default, then the others, each with why
 * it is there; 1 when there is no default. */
static int
print_mime (const char *type, bool json, bool zero)
{
  g_autofree gchar *chosen = tolvane_mime_default (type, NULL);
  g_auto (GStrv) apps = tolvane_mime_apps (type, NULL, TOLVANE_MIME_APPS_ALL);
  JsonOut j = { 0, 0 };
  if (json)
    {
      json_open (&j, '{');
      json_member_string (&j, "type", type);
      json_member (&j, "apps");
      json_open (&j, '[');
    }
  for (gchar **id = apps; *id != NULL; id++)
    print_mime_app (&j, json, zero, type, *id, id == apps && chosen != NULL);
  if (json)
    {
      json_close (&j, ']');
      json_close (&j, '}');
      putchar ('\n');
    }
  return chosen != NULL ? EXIT_FOUND : EXIT_NOT_FOUND;
}

/* --mime TYPE: the applications that open TYPE (or a URI's scheme, or
 * with --for-name a file name's type); --mime TYPE ID: ID becomes the
 * user's default. */
static int
run_mime (const Options *o)
{
  if (o->list || o->get != NULL || o->exec_argv)
    return usage_error ("--mime takes no --list, --get or --argv");
  if (refuse_list_options (o))
    return EXIT_TROUBLE;
  if (o->strict)
    return usage_error ("--strict goes with --argv only");
  if (o->n_files == 0 || o->n_files > 2)
    return usage_error ("--mime takes a TYPE, and an ID to make its default");
  if (o->zero && o->json)
    return usage_error (zero_misuse);
  g_autofree gchar *type = mime_type_of (o->files[0], o->for_name);
  if (type == NULL)
    {
      if (o->json)
        puts ("null");
      return EXIT_NOT_FOUND;
    }
  if (o->n_files == 1)
    return print_mime (type, o->json, o->zero);
  g_autoptr (GError) error = NULL;
  if (tolvane_mime_set_default (type, o->files[1], &error))
    return EXIT_FOUND;
  fail_line (error->message);
  return EXIT_TROUBLE;
}

/* What --validate prints of each file, and what it found. */
typedef struct
{
  const char *file;
  bool json, quiet;
  bool errors; /* a file had an error */
  JsonOut j;
} Report;

static const char *const severities[] = { "error", "warning", "hint" };

static void
report_problem (const TolvaneProblem *p, gpointer data)
{
  Report *r = data;
  if (r->quiet && p->severity != TOLVANE_PROBLEM_ERROR)
    return;
  const char *severity = severities[MIN (p->severity, 2u)];
  if (!r->json)
    {
      /* The form compilers use, so that editors jump to the place. */
      g_autofree gchar *file = escape (display_name (r->file), 0);
      g_autofree gchar *message = escape (p->message, 0);
      printf ("%s:%u:%u: %s: %s [%s]\n", file, p->line, p->column, severity,
              message, p->code);
      return;
    }
  JsonOut *j = &r->j;
  json_element (j);
  json_open (j, '{');
  json_member_string (j, "severity", severity);
  json_member (j, "line");
  printf ("%u", p->line);
  json_member (j, "column");
  printf ("%u", p->column);
  json_member (j, "group");
  if (p->group != NULL)
    json_string (p->group);
  else
    fputs ("null", stdout);
  json_member (j, "key");
  if (p->key != NULL)
    json_string (p->key);
  else
    fputs ("null", stdout);
  json_member_string (j, "code", p->code);
  json_member_string (j, "message", p->message);
  json_close (j, '}');
}

/* One file's problems; false when it cannot be read. */
static bool
validate_one (Report *r, const char *file, TolvaneValidateFlags flags)
{
  r->file = file;
  r->j = (JsonOut){ 0, 0 };
  if (r->json)
    {
      json_open (&r->j, '{');
      json_member_string (&r->j, "file", display_name (file));
      json_member (&r->j, "problems");
      json_open (&r->j, '[');
    }
  g_autoptr (GError) error = NULL;
  gboolean valid = FALSE;
  if (strcmp (file, "-") == 0)
    {
      g_autoptr (GString) text = read_stdin (&error);
      if (text != NULL)
        valid = tolvane_validate_data (text->str, text->len, flags,
                                       report_problem, r, &error);
    }
  else
    valid = tolvane_validate (file, flags, report_problem, r, &error);
  if (r->json)
    {
      json_close (&r->j, ']');
      json_member (&r->j, "valid");
      fputs (error != NULL ? "null" : valid ? "true" : "false", stdout);
      json_close (&r->j, '}');
      putchar ('\n');
    }
  if (error != NULL)
    {
      fail (file, error->message);
      return false;
    }
  r->errors |= !valid;
  return true;
}

/* --validate FILE...: each problem of each file, in the order of the file;
 * 1 when a file has an error. */
static int
run_validate (const Options *o)
{
  if (o->list || o->get != NULL || o->exec_argv || o->mime)
    return usage_error ("--validate takes no --list, --get, --argv or --mime");
  if (refuse_list_options (o) || refuse_argv_options (o) ||
      refuse_mime_options (o))
    return EXIT_TROUBLE;
  bool trouble = false, several = false;
  g_autoptr (GPtrArray) inputs = g_ptr_array_new_with_free_func (input_free);
  if (!gather_files (o, inputs, &several, &trouble))
    return EXIT_TROUBLE;
  Report r = { .json = o->json, .quiet = o->quiet };
  TolvaneValidateFlags flags =
      o->quiet ? TOLVANE_VALIDATE_NO_HINTS : TOLVANE_VALIDATE_NONE;
  for (guint i = 0; i < inputs->len; i++)
    trouble |=
        !validate_one (&r, ((const Input *) inputs->pdata[i])->path, flags);
  if (trouble)
    return EXIT_TROUBLE;
  return r.errors ? EXIT_NOT_FOUND : EXIT_FOUND;
}

static int
run_quiet_misuse (const Options *o)
{
  (void) o;
  return usage_error ("-q goes with --validate only");
}

static int
run_help (const Options *o)
{
  g_autofree gchar *text = g_option_context_get_help (o->context, TRUE, NULL);
  fputs (text, stdout);
  return EXIT_FOUND;
}

static int
run_version (const Options *o)
{
  (void) o;
  printf ("tolvane-inspect %s\n", TOLVANE_VERSION);
  return EXIT_FOUND;
}

/* For the bash completion and the tests: NAME<tab>JSON-NAME lines. */
static int
run_fields (const Options *o)
{
  (void) o;
  for (gsize i = 0; i < inspect_n_fields; i++)
    printf ("%s\t%s\n", inspect_fields[i].accessor->key,
            inspect_fields[i].json_name);
  return EXIT_FOUND;
}

typedef int (*Mode) (const Options *o);

/* The mode the options ask for; its handler refuses what does not go
 * with it. */
static Mode
settle_mode (const Options *o)
{
  if (o->help)
    return run_help;
  if (o->version)
    return run_version;
  if (o->list_fields)
    return run_fields;
  if (o->validate)
    return run_validate;
  if (o->quiet)
    return run_quiet_misuse;
  if (o->mime)
    return run_mime;
  if (o->exec_argv)
    return run_argv;
  if (o->list)
    return run_list;
  if (o->get != NULL)
    return run_get;
  return run_show;
}

/* Parses the command line into @o; false, after the message, when it does
 * not parse. */
static bool
parse_options (Options *o, int *argc, char ***argv)
{
  const GOptionEntry options[] = {
    /* As file names, so that a FIELD that is not text in the locale is
     * named as unknown rather than refused by the parser. */
    { "get", 0, 0, G_OPTION_ARG_FILENAME_ARRAY, &o->get,
      "Print only the answer FIELD, one list item a line", "FIELD" },
    { "list", 0, 0, G_OPTION_ARG_NONE, &o->list,
      "List the entries a launcher sees, in the FOLDERs or the XDG ones",
      NULL },
    { "autostart", 0, 0, G_OPTION_ARG_NONE, &o->autostart,
      "With --list, list what a session starts", NULL },
    { "desktop", 0, 0, G_OPTION_ARG_FILENAME, &o->desktop,
      "With --list, the current desktops, as in XDG_CURRENT_DESKTOP",
      "NAME[:NAME…]" },
    { "keep-going", 0, 0, G_OPTION_ARG_NONE, &o->keep_going,
      "With --list, exit 0 even when a file is skipped", NULL },
    { "watch", 0, 0, G_OPTION_ARG_NONE, &o->watch,
      "With --list, then print each change until interrupted", NULL },
    { "argv", 0, 0, G_OPTION_ARG_NONE, &o->exec_argv,
      "Print the commands of FILE's Exec line for the TARGETs after it", NULL },
    { "strict", 0, 0, G_OPTION_ARG_NONE, &o->strict,
      "With --argv, refuse every departure from the Exec rules", NULL },
    { "mime", 0, 0, G_OPTION_ARG_NONE, &o->mime,
      "Print the applications that open the type (or URI) FILE, the default "
      "first; with an ID after it, make ID its default",
      NULL },
    { "for-name", 0, 0, G_OPTION_ARG_NONE, &o->for_name,
      "With --mime, FILE is a file name whose type is asked", NULL },
    { "validate", 0, 0, G_OPTION_ARG_NONE, &o->validate,
      "Print each problem of each FILE as FILE:LINE:COLUMN: SEVERITY: "
      "MESSAGE [CODE]; with --json, one object per file",
      NULL },
    { "quiet", 'q', 0, G_OPTION_ARG_NONE, &o->quiet,
      "With --validate, print only the errors", NULL },
    { "zero-terminated", 'z', 0, G_OPTION_ARG_NONE, &o->zero,
      "With --argv or --mime, end each argument (or field) and each command "
      "(or application) with a NUL",
      NULL },
    { "json", 0, 0, G_OPTION_ARG_NONE, &o->json, "Print JSON", NULL },
    { "version", 0, 0, G_OPTION_ARG_NONE, &o->version,
      "Print the version and exit", NULL },
    /* GLib's own --help exits inside the parser, before a write error
     * could be reported. */
    { "help", 'h', 0, G_OPTION_ARG_NONE, &o->help, "Show help options", NULL },
    { "fields", 0, G_OPTION_FLAG_HIDDEN, G_OPTION_ARG_NONE, &o->list_fields,
      NULL, NULL },
    /* Collects the FILEs without a "--" that ends the options. */
    { G_OPTION_REMAINING, 0, 0, G_OPTION_ARG_FILENAME_ARRAY, &o->files, NULL,
      NULL },
    { NULL, 0, 0, 0, NULL, NULL, NULL },
  };
  o->context = g_option_context_new ("[FILE…]");
  g_option_context_set_help_enabled (o->context, FALSE);
  g_option_context_set_summary (
      o->context,
      "Print every answer libtolvane-glib gives for desktop entry files:\n"
      "the \"Desktop Entry\" group, the application section, and every group "
      "and key.\n"
      "A FILE that is a folder stands for the entries found under it,\n"
      "- for standard input. With no FILE, a pipe or file on standard input\n"
      "is read; on a terminal or /dev/null the example is inspected.\n"
      "Loading, --list, --argv and --mime follow libtolvane-launcher's rules.");
  g_autofree gchar *table = field_table ();
  g_autofree gchar *description = g_strdup_printf (
      "FIELD is one of these names or its JSON name, or GROUP/KEY for any "
      "key,\nas in \"%s/%s\" or \"%s/%s[de]\":\n%s\n"
      "Exit status: 0 on success; 1 when --get found no answer in any file,\n"
      "--argv no Exec line, --mime no application or --validate a file\n"
      "with an error; 2 for trouble: a usage\n"
      "error, a refused --mime write, a file or folder that did not load,\n"
      "an Exec line that does not parse, or output that could not be\n"
      "written.\n"
      "See tolvane-inspect(1) for the JSON keys.",
      G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_EXEC,
      G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_NAME, table);
  g_option_context_set_description (o->context, description);
  g_option_context_add_main_entries (o->context, options, NULL);
  g_autoptr (GError) error = NULL;
  if (!g_option_context_parse (o->context, argc, argv, &error))
    {
      usage_error (error->message);
      return false;
    }
  o->n_files = o->files != NULL ? g_strv_length (o->files) : 0;
  return true;
}

static void
options_clear (Options *o)
{
  g_strfreev (o->get);
  g_free (o->desktop);
  g_strfreev (o->files);
  g_option_context_free (o->context);
}

int
main (int argc, char **argv)
{
  setlocale (LC_ALL, "");
  fields_init ();
  Options o = { 0 };
  int status = EXIT_TROUBLE;
  if (parse_options (&o, &argc, &argv))
    status = close_stdout (settle_mode (&o) (&o));
  options_clear (&o);
  return status;
}
