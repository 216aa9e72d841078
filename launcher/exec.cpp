// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

/* From an entry's Exec line to the argument vectors a launcher starts. */
#include "tolvane-launcher.h"

#include "launcher-private.h"

#include <string.h>

/**
 * SECTION:exec
 * @title: From entry to command
 * @section_id: tolvane-launcher-exec
 * @short_description: an entry's Exec line as the argument vectors to
 *   start, with its field codes expanded
 * @include: tolvane-launcher.h
 *
 * tolvane_entry_exec_argv() turns the `Exec` value of an entry, or of one
 * of its actions, into the commands that open a list of targets: each
 * command is an argument vector ready for g_spawn_async() or execvp(), the
 * program first. Nothing is started, and no file is looked at.
 *
 * # The line
 *
 * The value is read as GKeyFile returns it, so its string escapes (`\s`,
 * `\n`, `\\`) are already applied; they are not applied again. The
 * quoting works on that text. Arguments are separated by spaces. An
 * argument that holds a reserved character (space, tab, newline, `"`,
 * `'`, `\`, `>`, `<`, `~`, `|`, `&`, `;`, `$`, `*`, `?`, `#`, `(`, `)`
 * and the backquote) is quoted with double quotes, and inside them a
 * backslash stands before `"`, the backquote, `$` and `\`. A quote may start or
 * end in the middle of an argument: `--name="A B"` is one argument. As the
 * escapes of the file come first, one backslash in an argument is written
 * with four in the file: `Exec=app "a\\\\b"` gives `a\b`.
 *
 * The program's name is the first argument; it may not hold `=`, and it
 * may not be empty. Whether the program is installed is not checked.
 *
 * # Field codes
 *
 * A target is a URI or a local path.
 *
 * - `%f`: one file. With several targets there is one command per
 *   target; with none, one command without it.
 * - `%F`: all the files, each an argument of its own, in one command.
 * - `%u`, `%U`: as `%f` and `%F`, but each target is passed unchanged.
 * - For `%f` and `%F`, a `file:` URI becomes its local path
 *   (g_filename_from_uri(), any `#fragment` dropped), a path stays as it
 *   is, and a target that is not local is left out: its command still
 *   starts, without it.
 * - `%i`: two arguments, `--icon` and the `Icon` value of the
 *   "Desktop Entry" group; none when `Icon` is missing or empty.
 * - `%c`: the translated `Name` of the "Desktop Entry" group, as
 *   g_corvel_entry_get_locale_string() reads it; none when missing.
 * - `%k`: the entry's file, the @path given; none when @path is %NULL.
 * - `%%`: a `%`.
 * - The deprecated `%d`, `%D`, `%n`, `%N`, `%v` and `%m` are removed.
 *
 * An action's `%c` and `%i` take the application's `Name` and `Icon`.
 * Targets given to a line that has none of `%f`, `%F`, `%u` and `%U` are
 * not added to it: such a line says that its program opens no file.
 *
 * # Strict and lenient
 *
 * Real lines do not always keep the rules, and GIO still starts them. By
 * default the function is lenient: where the rules leave a line undecided
 * it gives the command GIO gives, which parses the line as a shell would
 * (g_shell_parse_argv()) after putting each field code's value in single
 * quotes. With %TOLVANE_EXEC_STRICT each of these departures is an error
 * instead. The shared test corpus of real files shows how rare they are:
 * of its 201 applications' entries, with 241 `Exec` lines counting their
 * actions, none departs; of its 223 autostart entries, two quote with
 * single quotes (`sh -c '...'`).
 *
 * Each departure, and how the lenient mode reads it:
 *
 * - A reserved character left unquoted. Single quotes quote; a backslash
 *   escapes the next character, and a backslash before a newline is
 *   dropped with it; a `#` first on the line, or after a space or a
 *   newline, starts a comment that runs through the next newline; tab and
 *   newline separate arguments; the others are ordinary characters.
 * - Inside double quotes, a backslash before another character, or a
 *   backquote or `$` without one: an ordinary character.
 * - A field code inside quotes: its value, in single quotes, is read as
 *   part of the quoted text, as GIO does, so that `sh -c "app %f"` gives
 *   the shell `app '/the/file'`.
 * - An unknown field code, or a `%` ending the line: the code is removed;
 *   the `%` at the end stays.
 * - More than one of `%f`, `%F`, `%u` and `%U`: each `%f` or `%u` takes
 *   the next target, each `%F` or `%U` all that are left, and commands
 *   follow until the targets are used up.
 * - `%F` or `%U` in a longer argument: the first target joins what comes
 *   before it, the last what comes after.
 * - An `=` in the program's name: kept.
 *
 * In both modes, a quote that is not closed, a backslash ending the line,
 * a line without a program and an empty program's name are errors, in
 * %TOLVANE_EXEC_ERROR. Every message names the problem and its column, in
 * characters from 1, in the value.
 *
 * # Where GIO differs
 *
 * g_app_info_launch_uris() starts other commands than these in a few
 * cases, where the rules decide otherwise:
 *
 * - GIO passes a `file:` URI to `%u` and `%U` as its path (unless it has
 *   a fragment, or the entry sets `X-GIO-NoFuse=true`); here `%u` is a
 *   URI, unchanged.
 * - GIO adds the targets to a line with no file field code, as if it
 *   ended in `%f`.
 * - GIO expands `%d`, `%D`, `%n` and `%N` into folders and names.
 * - GIO gives `--icon` and an empty argument for an empty `Icon`, and
 *   drops a `.png`, `.xpm` or `.svg` ending of the `Icon` value.
 * - GIO takes only URIs and leaves out of `%f` a path given as a target.
 * - GIO refuses a line that ends in a `#` starting a comment; here the
 *   comment is empty.
 * - After a `%`, GIO removes one byte; here the whole character.
 * - GIO starts a program whose name is empty, which fails.
 *
 * GIO also declines to load an entry whose program is not on `PATH`; that
 * is tolvane_entry_should_show()'s `TryExec` here, not this function's.
 *
 * # Terminal=true
 *
 * The rules leave the choice of terminal to the desktop, so an entry with
 * `Terminal=true` gets its own command, not one wrapped in a terminal's.
 * The caller puts its terminal's command in front, for example:
 *
 * |[<!-- language="C" -->
 * GPtrArray *argv = g_ptr_array_new ();
 * if (g_corvel_entry_get_terminal (entry))
 *   {
 *     // The desktop's terminal, and its option for "run this".
 *     g_ptr_array_add (argv, (gpointer) "x-terminal-emulator");
 *     g_ptr_array_add (argv, (gpointer) "-e");
 *   }
 * for (gchar **arg = commands[0]; *arg != NULL; arg++)
 *   g_ptr_array_add (argv, *arg);
 * g_ptr_array_add (argv, NULL);
 * g_spawn_async (NULL, (gchar **) argv->pdata, NULL, G_SPAWN_SEARCH_PATH,
 *                NULL, NULL, NULL, &error);
 * g_ptr_array_free (argv, TRUE);
 * ]|
 *
 * The entry's `Path` (g_corvel_entry_get_path()), its working folder, is
 * the caller's too.
 */

/**
 * tolvane_exec_error_quark:
 *
 * The error domain of tolvane_entry_exec_argv(), %TOLVANE_EXEC_ERROR.
 *
 * Returns: the domain's #GQuark
 */
GQuark
tolvane_exec_error_quark (void)
{
  return g_quark_from_static_string ("tolvane-exec-error-quark");
}

namespace
{
/* One piece of the expanded line: a byte of the line itself, a byte this
 * module put there for a field code, or a mark where a field code stood
 * (so that a code that gives nothing is still seen). */
enum class Piece : guint8
{
  LINE,
  OURS,
  CODE,
};

struct Unit
{
  Piece piece;
  gchar c;      // the byte, or the field code after the '%'
  guint column; // in characters from 1 in the value
};

/* Where the targets of one command come from, and what the field codes of
 * the "Desktop Entry" group hold. */
struct Expansion
{
  const gchar *const *targets;
  gsize next; // the first target no command has taken
  const gchar *name;
  const gchar *icon;
  const gchar *path;
};

void
push (GArray *units, Piece piece, gchar c, guint column)
{
  Unit unit = { piece, c, column };
  g_array_append_val (units, unit);
}

/* @value as GIO puts a field code's value in its line: in single quotes. */
void
push_quoted (GArray *units, const gchar *value, guint column)
{
  g_autofree gchar *quoted = g_shell_quote (value);
  for (const gchar *p = quoted; *p != '\0'; p++)
    push (units, Piece::OURS, *p, column);
}

/* The local path of @target for %f and %F, or NULL if it has none. */
gchar *
local_path (const gchar *target)
{
  g_autofree gchar *scheme = g_uri_parse_scheme (target);
  if (scheme == NULL)
    return g_strdup (target);
  if (g_ascii_strcasecmp (scheme, "file") != 0)
    return NULL;
  /* A fragment names a place in the file, not a file. */
  g_autofree gchar *uri = g_strndup (target, strcspn (target, "#"));
  return g_filename_from_uri (uri, NULL, NULL);
}

/* One target for %f or %u: true if it gave a value. */
bool
push_target (GArray *units, gchar code, const gchar *target, guint column)
{
  g_autofree gchar *value =
      code == 'f' || code == 'F' ? local_path (target) : g_strdup (target);
  if (value == NULL)
    return false;
  push_quoted (units, value, column);
  return true;
}

/* The value of field code @code, taking the targets it uses. */
void
expand_code (GArray *units, gchar code, guint column, Expansion *x)
{
  const gchar *const *targets = x->targets;
  switch (code)
    {
    case 'f':
    case 'u':
      if (targets[x->next] != NULL)
        push_target (units, code, targets[x->next++], column);
      break;
    case 'F':
    case 'U':
      /* As GIO separates them, so that a quoted list reads alike. */
      while (targets[x->next] != NULL)
        if (push_target (units, code, targets[x->next++], column) &&
            targets[x->next] != NULL)
          push (units, Piece::OURS, ' ', column);
      break;
    case 'i':
      if (x->icon != NULL && *x->icon != '\0')
        {
          for (const gchar *p = "--icon "; *p != '\0'; p++)
            push (units, Piece::OURS, *p, column);
          push_quoted (units, x->icon, column);
        }
      break;
    case 'c':
      if (x->name != NULL)
        push_quoted (units, x->name, column);
      break;
    case 'k':
      if (x->path != NULL)
        push_quoted (units, x->path, column);
      break;
    default:
      /* The deprecated codes and unknown ones give nothing. */
      break;
    }
}

/* The bytes of a UTF-8 character's tail. */
bool
continues (gchar c)
{
  return (static_cast<guchar> (c) & 0xc0) == 0x80;
}

/* @exec with its field codes expanded for one command. */
GArray *
expand (const gchar *exec, Expansion *x)
{
  GArray *units = g_array_new (FALSE, FALSE, sizeof (Unit));
  guint column = 0;
  for (const gchar *p = exec; *p != '\0'; p++)
    {
      if (!continues (*p))
        column++;
      if (*p != '%')
        {
          push (units, Piece::LINE, *p, column);
          continue;
        }
      gchar code = p[1];
      push (units, Piece::CODE, code, column);
      if (code == '\0')
        {
          /* Lenient: a '%' ending the line is itself. */
          push (units, Piece::LINE, '%', column);
          break;
        }
      if (code == '%')
        push (units, Piece::OURS, '%', column);
      else
        expand_code (units, code, column, x);
      /* The code is a character of the line; one that is not ASCII is
       * taken whole. */
      p++;
      column++;
      while (continues (p[1]))
        p++;
    }
  return units;
}

bool
is_file_code (gchar code)
{
  return code != '\0' && strchr ("fFuU", code) != NULL;
}

bool
is_known_code (gchar code)
{
  return code != '\0' && strchr ("fFuUdDnNickvm", code) != NULL;
}

enum class Quote
{
  NONE,
  SINGLE,
  DOUBLE,
  COMMENT,
};

/* Splits the expanded line into arguments, as g_shell_parse_argv() splits
 * GIO's; in strict mode each departure from the rules is an error. */
class Splitter
{
public:
  Splitter (const GArray *units, bool strict)
      : units_ (&g_array_index (units, Unit, 0)), n_ (units->len),
        strict_ (strict), args_ (g_ptr_array_new_with_free_func (g_free)),
        word_ (g_string_new (NULL))
  {
  }
  ~Splitter ()
  {
    g_ptr_array_unref (args_);
    g_string_free (word_, TRUE);
  }
  Splitter (const Splitter &) = delete;
  Splitter &operator= (const Splitter &) = delete;

  gchar **split (GError **error);

private:
  bool fail (TolvaneExecError code, guint column, const gchar *problem);
  /* The next byte after @i, skipping marks, or n_. */
  gsize next_byte (gsize i) const
  {
    for (i++; i < n_ && units_[i].piece == Piece::CODE; i++)
      ;
    return i;
  }
  void add (gchar c)
  {
    g_string_append_c (word_, c);
    started_ = true;
  }
  void end_word ()
  {
    if (!started_)
      return;
    g_ptr_array_add (args_, g_strndup (word_->str, word_->len));
    g_string_truncate (word_, 0);
    started_ = false;
  }
  bool code (const Unit &u);
  bool unquoted (gsize *i);
  bool double_quoted (gsize *i);

  const Unit *units_;
  gsize n_;
  bool strict_;
  GPtrArray *args_;
  GString *word_;
  GError **error_ = NULL;
  bool started_ = false;
  Quote quote_ = Quote::NONE;
  guint quote_column_ = 0;
  guint file_codes_ = 0;
  /* The column of a %F or %U that must end its argument, or 0. */
  guint alone_ = 0;
  /* The last byte read outside a mark, for where a comment may start. */
  gchar previous_ = '\0';
  bool at_start_ = true;
};

bool
Splitter::fail (TolvaneExecError code, guint column, const gchar *problem)
{
  g_set_error (error_, TOLVANE_EXEC_ERROR, code, "%s at column %u", problem,
               column);
  return false;
}

/* A mark where a field code or %% stood: only strict mode looks at it. */
bool
Splitter::code (const Unit &u)
{
  if (!strict_)
    return true;
  if (alone_ != 0)
    return fail (TOLVANE_EXEC_ERROR_LIST_CODE_NOT_ALONE, alone_,
                 "%F or %U is not an argument of its own");
  /* An escaped '%' is no field code, and may stand inside quotes. */
  if (u.c == '%')
    return true;
  if (u.c == '\0')
    return fail (TOLVANE_EXEC_ERROR_UNKNOWN_FIELD_CODE, u.column,
                 "a % ends the line");
  if (!is_known_code (u.c))
    return fail (TOLVANE_EXEC_ERROR_UNKNOWN_FIELD_CODE, u.column,
                 "an unknown field code");
  if (quote_ != Quote::NONE)
    return fail (TOLVANE_EXEC_ERROR_FIELD_CODE_IN_QUOTES, u.column,
                 "a field code inside quotes");
  if (is_file_code (u.c) && ++file_codes_ > 1)
    return fail (TOLVANE_EXEC_ERROR_SEVERAL_FILE_CODES, u.column,
                 "a second file field code");
  if (u.c == 'F' || u.c == 'U')
    {
      if (started_)
        return fail (TOLVANE_EXEC_ERROR_LIST_CODE_NOT_ALONE, u.column,
                     "%F or %U is not an argument of its own");
      alone_ = u.column;
    }
  return true;
}

/* The byte at *@i outside quotes; moves *@i past what it took. */
bool
Splitter::unquoted (gsize *i)
{
  const Unit &u = units_[*i];
  gchar c = u.c;
  if (strict_ && u.piece == Piece::LINE)
    {
      if (alone_ != 0 && c != ' ')
        return fail (TOLVANE_EXEC_ERROR_LIST_CODE_NOT_ALONE, alone_,
                     "%F or %U is not an argument of its own");
      if (strchr ("\t\n'\\><~|&;$*?#()`", c) != NULL)
        return fail (TOLVANE_EXEC_ERROR_RESERVED_CHARACTER, u.column,
                     "a reserved character outside quotes");
      alone_ = 0;
    }
  bool comment_may_start = at_start_ || previous_ == ' ' || previous_ == '\n';
  at_start_ = false;
  previous_ = c;
  switch (c)
    {
    case ' ':
    case '\t':
    case '\n':
      end_word ();
      break;
    case '\\':
      {
        gsize next = next_byte (*i);
        if (next == n_)
          return fail (TOLVANE_EXEC_ERROR_UNTERMINATED_QUOTE, u.column,
                       "the line ends after a backslash");
        *i = next;
        previous_ = units_[next].c;
        /* A backslash and a newline join two lines. */
        if (units_[next].c != '\n')
          add (units_[next].c);
        break;
      }
    case '\'':
    case '"':
      quote_ = c == '"' ? Quote::DOUBLE : Quote::SINGLE;
      quote_column_ = u.column;
      started_ = true;
      break;
    case '#':
      if (comment_may_start)
        {
          quote_ = Quote::COMMENT;
          break;
        }
      add (c);
      break;
    default:
      add (c);
      break;
    }
  return true;
}

/* The byte at *@i inside double quotes; moves *@i past what it took. */
bool
Splitter::double_quoted (gsize *i)
{
  const Unit &u = units_[*i];
  bool line = u.piece == Piece::LINE;
  previous_ = u.c;
  switch (u.c)
    {
    case '"':
      quote_ = Quote::NONE;
      break;
    case '\\':
      {
        gsize next = next_byte (*i);
        if (next == n_)
          break; /* the quote is not closed */
        gchar escaped = units_[next].c;
        if (strchr ("\"\\`$", escaped) != NULL ||
            (escaped == '\n' && !(strict_ && line)))
          {
            *i = next;
            previous_ = escaped;
            add (escaped);
            break;
          }
        if (strict_ && line)
          return fail (TOLVANE_EXEC_ERROR_RESERVED_CHARACTER, u.column,
                       "a backslash inside quotes that escapes nothing");
        add (u.c);
        break;
      }
    case '`':
    case '$':
      if (strict_ && line)
        return fail (TOLVANE_EXEC_ERROR_RESERVED_CHARACTER, u.column,
                     "a reserved character inside quotes without a "
                     "backslash");
      add (u.c);
      break;
    default:
      add (u.c);
      break;
    }
  return true;
}

gchar **
Splitter::split (GError **error)
{
  error_ = error;
  for (gsize i = 0; i < n_; i++)
    {
      const Unit &u = units_[i];
      if (u.piece == Piece::CODE)
        {
          if (!code (u))
            return NULL;
          continue;
        }
      if (strict_ && u.piece == Piece::LINE && u.c == '=' && args_->len == 0 &&
          quote_ != Quote::COMMENT)
        {
          fail (TOLVANE_EXEC_ERROR_EQUALS_IN_PROGRAM, u.column,
                "an '=' in the program's name");
          return NULL;
        }
      bool ok = true;
      switch (quote_)
        {
        case Quote::NONE:
          ok = unquoted (&i);
          break;
        case Quote::SINGLE:
          previous_ = u.c;
          if (u.c == '\'')
            quote_ = Quote::NONE;
          else
            add (u.c);
          break;
        case Quote::DOUBLE:
          ok = double_quoted (&i);
          break;
        case Quote::COMMENT:
          /* The newline ends the comment and goes with it: an argument
           * started before the comment goes on after it, as in GIO. */
          previous_ = u.c;
          if (u.c == '\n')
            quote_ = Quote::NONE;
          break;
        }
      if (!ok)
        return NULL;
    }
  if (quote_ == Quote::SINGLE || quote_ == Quote::DOUBLE)
    {
      fail (TOLVANE_EXEC_ERROR_UNTERMINATED_QUOTE, quote_column_,
            "a quote that is not closed");
      return NULL;
    }
  end_word ();
  if (args_->len == 0)
    {
      fail (TOLVANE_EXEC_ERROR_EMPTY, 1, "no program");
      return NULL;
    }
  if (*static_cast<const gchar *> (g_ptr_array_index (args_, 0)) == '\0')
    {
      fail (TOLVANE_EXEC_ERROR_EMPTY, 1, "an empty program's name");
      return NULL;
    }
  g_ptr_array_add (args_, NULL);
  return reinterpret_cast<gchar **> (g_ptr_array_steal (args_, NULL));
}

/* Whether @exec takes targets at all. */
bool
has_file_code (const gchar *exec)
{
  for (const gchar *p = strchr (exec, '%'); p != NULL; p = strchr (p, '%'))
    {
      if (is_file_code (p[1]))
        return true;
      p += p[1] != '\0' ? 2 : 1;
    }
  return false;
}
} // namespace

/**
 * tolvane_entry_exec_argv:
 * @entry: a #GCorvelEntry
 * @group: (nullable): the group whose `Exec` to read, such as
 *   "Desktop Action new-window", or %NULL for "Desktop Entry"
 * @uris: (nullable) (array zero-terminated=1): the targets to open, URIs
 *   or local paths, or %NULL for none
 * @path: (nullable) (type filename): the entry's file, for `%k`, or %NULL
 * @flags: strict or lenient
 * @error: return location for a #GError, or %NULL
 *
 * Expands the `Exec` line of @group into the commands that open @uris, by
 * the rules of the [module's description][tolvane-launcher-exec]: one
 * command, or one per target for a line with `%f` or `%u`. Of the
 * environment it reads only the process's languages, through GLib, for
 * the translated `Name` of a line's `%c`.
 *
 * Returns: (transfer full) (nullable) (array zero-terminated=1): the
 *   commands, each a %NULL-terminated argument vector, free with
 *   tolvane_exec_argv_free(); or %NULL with @error set, in
 *   %TOLVANE_EXEC_ERROR
 */
gchar ***
tolvane_entry_exec_argv (GCorvelEntry *entry, const gchar *group,
                         const gchar *const *uris, const gchar *path,
                         TolvaneExecFlags flags, GError **error)
{
  tolvane_return_val_if_fail (entry != NULL, NULL);
  tolvane_return_val_if_fail (error == NULL || *error == NULL, NULL);

  if (group == NULL)
    group = G_KEY_FILE_DESKTOP_GROUP;
  g_autofree gchar *exec =
      g_corvel_entry_value (entry, group, G_KEY_FILE_DESKTOP_KEY_EXEC);
  if (exec == NULL)
    {
      g_set_error_literal (
          error, TOLVANE_EXEC_ERROR, TOLVANE_EXEC_ERROR_NO_EXEC,
          g_corvel_entry_contains (entry, group, G_KEY_FILE_DESKTOP_KEY_EXEC)
              ? "the Exec value does not read as text"
              : "no Exec key");
      return NULL;
    }

  const gchar *const none[] = { NULL };
  /* Read only for a line that may use them: a translated lookup costs, and
   * GLib 2.74 leaks an error in it for a value with a bad escape. */
  g_autofree gchar *name =
      strstr (exec, "%c") == NULL
          ? NULL
          : g_corvel_entry_get_locale_string (entry, G_KEY_FILE_DESKTOP_GROUP,
                                              G_KEY_FILE_DESKTOP_KEY_NAME);
  g_autofree gchar *icon =
      strstr (exec, "%i") == NULL ? NULL : g_corvel_entry_get_icon (entry);
  Expansion x = { uris != NULL ? uris : none, 0, name, icon, path };
  bool takes_targets = has_file_code (exec);

  GPtrArray *commands = g_ptr_array_new ();
  do
    {
      GArray *units = expand (exec, &x);
      gchar **argv = NULL;
      {
        Splitter splitter (units, (flags & TOLVANE_EXEC_STRICT) != 0);
        argv = splitter.split (error);
      }
      g_array_unref (units);
      if (argv == NULL)
        {
          g_ptr_array_add (commands, NULL);
          tolvane_exec_argv_free (
              reinterpret_cast<gchar ***> (g_ptr_array_free (commands, FALSE)));
          return NULL;
        }
      g_ptr_array_add (commands, argv);
    }
  while (takes_targets && x.targets[x.next] != NULL);
  g_ptr_array_add (commands, NULL);
  return reinterpret_cast<gchar ***> (g_ptr_array_free (commands, FALSE));
}

/**
 * tolvane_exec_argv_free:
 * @commands: (nullable) (array zero-terminated=1): what
 *   tolvane_entry_exec_argv() gave, or %NULL
 *
 * Frees each command and the list.
 */
void
tolvane_exec_argv_free (gchar ***commands)
{
  if (commands == NULL)
    return;
  for (gchar ***command = commands; *command != NULL; command++)
    g_strfreev (*command);
  g_free (commands);
}
