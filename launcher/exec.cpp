// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

/* From an entry's Exec line to the argument vectors a launcher starts. */
#include "tolvane-launcher.h"

#include "launcher-private.h"

#include <string.h>
#include <unistd.h>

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
 * A target is a URI or a local path; an empty string names nothing and
 * is dropped.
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
 * A value is data, never part of the line's syntax: the line is split
 * first, and each value goes in afterwards, whatever it holds (quotes,
 * `;`, `$(...)`, a backquote, a newline). Outside quotes a value is one
 * argument, or the part of one that the code stands for (`--file=%f`).
 * Inside quotes, where the line gives a shell its text (`sh -c 'app %f'`),
 * the value is quoted for that text, as `g_shell_quote` quotes, so that the
 * shell reads it back as one word: a target `/tmp/x;id` gives the shell
 * `app '/tmp/x;id'`. A target that begins with `-` is passed as it is,
 * and a program may read it as an option: the rules have no `--` to end
 * the options, so which targets to give is the caller's choice.
 *
 * # Limits
 *
 * The kernel starts no command with an argument of 128 KiB or more,
 * counting its NUL, nor one whose arguments together, each with its NUL
 * and its pointer, pass `ARG_MAX` (sysconf(), and at most 6 MiB, where
 * Linux stops whatever the stack's limit). Such a command is an error,
 * %TOLVANE_EXEC_ERROR_TOO_LONG, at the column of the field code or text
 * that passes the limit; its length is counted before anything is
 * copied, so a line that repeats `%c` of a long `Name` costs no more than
 * the limit. The environment counts toward `ARG_MAX` too, and is the
 * caller's.
 *
 * # Strict and lenient
 *
 * Real lines do not always keep the rules, and GIO still starts them. By
 * default the function is lenient: where the rules leave a line undecided
 * it reads the line as GIO does, as a shell would split it
 * (g_shell_parse_argv()), and refuses what GIO refuses. With
 * %TOLVANE_EXEC_STRICT each of these departures is an error instead. The
 * shared test corpus of real files shows how rare they are: of its 201
 * applications' entries, with 241 `Exec` lines counting their actions,
 * none departs (two, whose `Type` is `Service` and `XSession`, get no
 * command in either mode); of its 223 autostart entries, two quote with
 * single quotes (`sh -c '...'`). On all of Debian 12's entries strict mode
 * refuses 33 of 4,430 `Exec` lines: 21 leave a reserved character
 * unquoted, 10 put `%c` or `%u` inside quotes, and 2 depart otherwise.
 *
 * Each departure, and how the lenient mode reads it:
 *
 * - A reserved character left unquoted. Single quotes quote; a backslash
 *   escapes the next character (before a field code, it is dropped, as
 *   the value is taken as it is anyway), and a backslash before a newline
 *   is dropped with it; a `#` first on the line, or after a space or a
 *   newline, starts a comment that runs through the next newline (a field
 *   code before it counts as a character, whatever it gives); tab and
 *   newline separate arguments; the others are ordinary characters.
 * - Inside double quotes, a backslash before another character, or a
 *   backquote or `$` without one: an ordinary character.
 * - A field code inside quotes: its value, quoted for the shell, is part
 *   of the quoted text, so that `sh -c "app %f"` gives the shell
 *   `app '/the/file'`; `%F` and `%U` give their values as words apart,
 *   and `%i` gives `--icon` and the quoted value.
 * - An unknown field code, or a `%` ending the line: the code is removed;
 *   the `%` at the end stays. A line that does not split when its field
 *   codes are read as text (`rec %"`, where the code's quote is never
 *   closed) is refused, as GIO refuses it.
 * - More than one of `%f`, `%F`, `%u` and `%U`: each `%f` or `%u` takes
 *   the next target, each `%F` or `%U` all that are left, and commands
 *   follow until the targets are used up.
 * - `%F` or `%U` in a longer argument: the first target joins what comes
 *   before it, the last what comes after.
 * - An `=` in the program's name: kept.
 *
 * In both modes, a quote that is not closed, a backslash ending the line,
 * a line without a program, an empty program's name and a command past
 * the limits above are errors, in %TOLVANE_EXEC_ERROR; every message
 * about the line names the problem and its column, in characters from 1,
 * in the value. So are, without a column, an entry whose `Type` is not
 * exactly `Application` or whose first group is not "Desktop Entry"
 * (%TOLVANE_EXEC_ERROR_NOT_AN_APPLICATION: should-show hides it, and GIO
 * does not load it), and a "Desktop Action" group that `Actions` does not
 * list (%TOLVANE_EXEC_ERROR_UNLISTED_ACTION: the rules say it is to be
 * ignored). A group without `Exec` is %TOLVANE_EXEC_ERROR_NO_EXEC first.
 *
 * # Where GIO differs
 *
 * g_app_info_launch_uris() starts other commands than these in a few
 * cases, where the rules decide otherwise:
 *
 * - GIO pastes each value, in single quotes, into the line before it
 *   splits it, so a value inside quotes ends them: inside single quotes
 *   any value (`sh -c 'app %f'` with `/tmp/x;id` gives the shell
 *   `app /tmp/x;id`, which runs `id`), inside double quotes a value that
 *   holds a double quote or a backslash. Here the value is quoted for the
 *   place where it stands and stays one word.
 * - For the same reason a `#` after a field code that gives nothing
 *   starts a comment in GIO, and a backslash before a field code escapes
 *   the quote GIO puts around its value, so that the line no longer
 *   splits; here a field code is one character of the line, and the
 *   backslash is dropped.
 * - GIO passes a `file:` URI to `%u` and `%U` as its path (unless it has
 *   a fragment, or the entry sets `X-GIO-NoFuse=true`); here `%u` is a
 *   URI, unchanged.
 * - GIO adds the targets to a line with no file field code, as if it
 *   ended in `%f`.
 * - GIO expands `%d`, `%D`, `%n` and `%N` into folders and names.
 * - GIO gives `--icon` and an empty argument for an empty `Icon`, and
 *   drops a `.png`, `.xpm` or `.svg` ending of the `Icon` value.
 * - GIO takes only URIs and leaves out of `%f` a path given as a target.
 * - GIO passes an empty target to `%U` as an empty argument, and starts a
 *   command for it with `%f`; here it is dropped, as GIO drops it from
 *   `%F`.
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
/* The name is stringised as written: clang-format would space it out. */
/* clang-format off */
G_DEFINE_QUARK (tolvane-exec-error-quark, tolvane_exec_error)
/* clang-format on */

namespace
{
/* The most the kernel takes as one argument, its NUL included. */
const gsize kArgumentMax = 128 * 1024;
/* Linux takes no more than this for all the arguments, whatever the stack
 * limit that ARG_MAX follows (three quarters of its 8 MiB default). */
const gsize kArgumentsCap = 6 * 1024 * 1024;

/* What the kernel takes for all the arguments of one command. */
gsize
arguments_max (void)
{
  long max = sysconf (_SC_ARG_MAX);
  return max > 0 && static_cast<gulong> (max) < kArgumentsCap
             ? static_cast<gsize> (max)
             : kArgumentsCap;
}

/* The line once split: runs of text, field codes where they stood, and the
 * end of each argument. A code's value is put in only when a command is
 * made, so nothing it holds is ever read as the line's quoting. */
enum class Kind : guint8
{
  TEXT,
  CODE,
  END,
};

struct Piece
{
  Kind kind;
  gchar code;   // CODE: the field code after the '%'
  bool quoted;  // CODE: inside quotes; END: quotes or text began it
  bool comment; // CODE: inside a comment, where it only takes targets
  guint column; // in characters from 1 in the value
  gsize start;  // TEXT: where in the text
  gsize length; // TEXT: how many bytes
};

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

/* A code whose value goes into the command: the others give nothing. */
bool
gives_value (gchar code)
{
  return code != '\0' && strchr ("fFuUick", code) != NULL;
}

/* The bytes of a UTF-8 character's tail. */
bool
continues (gchar c)
{
  return (static_cast<guchar> (c) & 0xc0) == 0x80;
}

enum class Quote
{
  NONE,
  SINGLE,
  DOUBLE,
  COMMENT,
};

/* Splits the line into arguments, as g_shell_parse_argv() splits GIO's,
 * with each field code kept whole; in strict mode each departure from the
 * rules is an error. With @raw a '%' is a character like any other, to
 * split the line as GIO checks it before it expands anything. */
class Splitter
{
public:
  Splitter (const gchar *exec, bool strict, bool raw)
      : exec_ (exec), strict_ (strict), raw_ (raw),
        pieces_ (g_array_new (FALSE, FALSE, sizeof (Piece))),
        text_ (g_string_new (NULL))
  {
  }
  ~Splitter ()
  {
    g_array_unref (pieces_);
    g_string_free (text_, TRUE);
  }
  Splitter (const Splitter &) = delete;
  Splitter &operator= (const Splitter &) = delete;

  bool split (GError **error);
  const Piece *pieces () const { return &g_array_index (pieces_, Piece, 0); }
  guint n_pieces () const { return pieces_->len; }
  const gchar *text () const { return text_->str; }
  bool takes_targets () const { return file_codes_ > 0; }

private:
  bool fail (TolvaneExecError code, guint column, const gchar *problem);
  void push (Piece piece) { g_array_append_val (pieces_, piece); }
  void add (const gchar *c, gsize length = 1);
  void end_word ();
  bool code (gchar c, guint column);
  bool unquoted (const gchar **p);
  bool double_quoted (const gchar **p);
  /* Moves past the byte at *@p, counting it when it starts a character. */
  void step (const gchar **p)
  {
    (*p)++;
    if (**p != '\0' && !continues (**p))
      column_++;
  }

  const gchar *exec_;
  bool strict_;
  bool raw_;
  GArray *pieces_;
  GString *text_;
  GError **error_ = NULL;
  guint column_ = 1;
  /* Quotes or text have begun the current argument; a code that may give
   * a value is in it. */
  bool started_ = false;
  bool has_code_ = false;
  guint words_ = 0;
  Quote quote_ = Quote::NONE;
  guint quote_column_ = 0;
  guint file_codes_ = 0;
  /* The column of a %F or %U that must end its argument, or 0. */
  guint alone_ = 0;
  /* The last character read, for where a comment may start. */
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

void
Splitter::add (const gchar *c, gsize length)
{
  Piece *last = pieces_->len > 0
                    ? &g_array_index (pieces_, Piece, pieces_->len - 1)
                    : NULL;
  if (last != NULL && last->kind == Kind::TEXT &&
      last->start + last->length == text_->len)
    last->length += length;
  else
    push ({ Kind::TEXT, '\0', false, false, column_, text_->len, length });
  g_string_append_len (text_, c, length);
  started_ = true;
}

void
Splitter::end_word ()
{
  if (!started_ && !has_code_)
    return;
  push ({ Kind::END, '\0', started_, false, column_, 0, 0 });
  started_ = has_code_ = false;
  words_++;
}

/* The field code @c at @column; the '%' and @c have been read. */
bool
Splitter::code (gchar c, guint column)
{
  if (strict_)
    {
      if (alone_ != 0)
        return fail (TOLVANE_EXEC_ERROR_LIST_CODE_NOT_ALONE, alone_,
                     "%F or %U is not an argument of its own");
      if (c == '\0')
        return fail (TOLVANE_EXEC_ERROR_UNKNOWN_FIELD_CODE, column,
                     "a % ends the line");
      /* An escaped '%' is no field code, and may stand inside quotes. */
      if (c != '%' && !is_known_code (c))
        return fail (TOLVANE_EXEC_ERROR_UNKNOWN_FIELD_CODE, column,
                     "an unknown field code");
      if (c != '%' && quote_ != Quote::NONE)
        return fail (TOLVANE_EXEC_ERROR_FIELD_CODE_IN_QUOTES, column,
                     "a field code inside quotes");
      if (is_file_code (c) && file_codes_ > 0)
        return fail (TOLVANE_EXEC_ERROR_SEVERAL_FILE_CODES, column,
                     "a second file field code");
      if (c == 'F' || c == 'U')
        {
          if (started_ || has_code_)
            return fail (TOLVANE_EXEC_ERROR_LIST_CODE_NOT_ALONE, column,
                         "%F or %U is not an argument of its own");
          alone_ = column;
        }
    }
  if (is_file_code (c))
    file_codes_++;
  if (c == '\0' || c == '%')
    {
      /* Lenient: a '%' ending the line is itself. */
      if (quote_ != Quote::COMMENT)
        add ("%");
      previous_ = '%';
      at_start_ = false;
      return true;
    }
  if (!gives_value (c))
    return true;
  bool comment = quote_ == Quote::COMMENT;
  /* In a comment a file code still takes its targets, as in GIO. */
  if (comment && !is_file_code (c))
    return true;
  push ({ Kind::CODE, c, quote_ == Quote::SINGLE || quote_ == Quote::DOUBLE,
          comment, column, 0, 0 });
  if (!comment)
    {
      has_code_ = true;
      /* Whatever it gives, a '#' after it starts no comment. */
      previous_ = c;
      at_start_ = false;
    }
  return true;
}

/* The character at *@p outside quotes; moves *@p to its last byte. */
bool
Splitter::unquoted (const gchar **p)
{
  gchar c = **p;
  if (strict_)
    {
      if (alone_ != 0 && c != ' ')
        return fail (TOLVANE_EXEC_ERROR_LIST_CODE_NOT_ALONE, alone_,
                     "%F or %U is not an argument of its own");
      if (strchr ("\t\n'\\><~|&;$*?#()`", c) != NULL)
        return fail (TOLVANE_EXEC_ERROR_RESERVED_CHARACTER, column_,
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
        gchar next = (*p)[1];
        if (next == '\0')
          return fail (TOLVANE_EXEC_ERROR_UNTERMINATED_QUOTE, column_,
                       "the line ends after a backslash");
        /* A field code's value is taken as it is anyway. */
        if (next == '%' && !raw_)
          break;
        step (p);
        previous_ = next;
        /* A backslash and a newline join two lines. */
        if (next != '\n')
          add (*p);
        break;
      }
    case '\'':
    case '"':
      quote_ = c == '"' ? Quote::DOUBLE : Quote::SINGLE;
      quote_column_ = column_;
      started_ = true;
      break;
    case '#':
      if (comment_may_start)
        {
          quote_ = Quote::COMMENT;
          break;
        }
      add (*p);
      break;
    default:
      add (*p);
      break;
    }
  return true;
}

/* The character at *@p inside double quotes; moves *@p to its last byte. */
bool
Splitter::double_quoted (const gchar **p)
{
  gchar c = **p;
  previous_ = c;
  switch (c)
    {
    case '"':
      quote_ = Quote::NONE;
      break;
    case '\\':
      {
        gchar escaped = (*p)[1];
        if (escaped == '\0')
          break; /* the quote is not closed */
        if (strchr ("\"\\`$", escaped) != NULL || (escaped == '\n' && !strict_))
          {
            step (p);
            previous_ = escaped;
            add (*p);
            break;
          }
        if (strict_)
          return fail (TOLVANE_EXEC_ERROR_RESERVED_CHARACTER, column_,
                       "a backslash inside quotes that escapes nothing");
        add (*p);
        break;
      }
    case '`':
    case '$':
      if (strict_)
        return fail (TOLVANE_EXEC_ERROR_RESERVED_CHARACTER, column_,
                     "a reserved character inside quotes without a "
                     "backslash");
      add (*p);
      break;
    default:
      add (*p);
      break;
    }
  return true;
}

bool
Splitter::split (GError **error)
{
  error_ = error;
  for (const gchar *p = exec_; *p != '\0'; step (&p))
    {
      if (*p == '%' && !raw_)
        {
          guint column = column_;
          gchar c = p[1];
          if (c != '\0')
            {
              /* The code is a character of the line; one that is not
               * ASCII is taken whole, and gives nothing. */
              step (&p);
              while (continues (p[1]))
                p++;
            }
          if (!code (c, column))
            return false;
          if (c == '\0')
            break;
          continue;
        }
      if (strict_ && *p == '=' && words_ == 0 && quote_ != Quote::COMMENT)
        return fail (TOLVANE_EXEC_ERROR_EQUALS_IN_PROGRAM, column_,
                     "an '=' in the program's name");
      bool ok = true;
      switch (quote_)
        {
        case Quote::NONE:
          ok = unquoted (&p);
          break;
        case Quote::SINGLE:
          previous_ = *p;
          if (*p == '\'')
            quote_ = Quote::NONE;
          else
            add (p);
          break;
        case Quote::DOUBLE:
          ok = double_quoted (&p);
          break;
        case Quote::COMMENT:
          /* The newline ends the comment and goes with it: an argument
           * started before the comment goes on after it, as in GIO. */
          previous_ = *p;
          if (*p == '\n')
            quote_ = Quote::NONE;
          break;
        }
      if (!ok)
        return false;
    }
  if (quote_ == Quote::SINGLE || quote_ == Quote::DOUBLE)
    return fail (TOLVANE_EXEC_ERROR_UNTERMINATED_QUOTE, quote_column_,
                 "a quote that is not closed");
  end_word ();
  return true;
}

/* A target's values, each made when a command first needs it. */
struct Target
{
  const gchar *given;
  gchar *local; // for %f and %F, NULL when it has no local path
  gchar *local_quoted;
  gchar *given_quoted;
  bool local_made;
};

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

/* @value as the shell reads it back, made once. */
const gchar *
quoted (gchar **slot, const gchar *value)
{
  if (*slot == NULL)
    *slot = g_shell_quote (value);
  return *slot;
}

/* What the field codes give, shared by every command of the line. */
class Values
{
public:
  Values (const gchar *const *targets, const gchar *name, const gchar *icon,
          const gchar *path)
      : name_ (name), icon_ (icon), path_ (path),
        targets_ (g_array_new (FALSE, TRUE, sizeof (Target)))
  {
    /* An empty target names nothing, and GIO drops it too. */
    for (; targets != NULL && *targets != NULL; targets++)
      if (**targets != '\0')
        {
          Target t = { *targets, NULL, NULL, NULL, false };
          g_array_append_val (targets_, t);
        }
  }
  ~Values ()
  {
    for (guint i = 0; i < targets_->len; i++)
      {
        Target &t = g_array_index (targets_, Target, i);
        g_free (t.local);
        g_free (t.local_quoted);
        g_free (t.given_quoted);
      }
    g_array_unref (targets_);
    g_free (name_quoted_);
    g_free (icon_quoted_);
    g_free (path_quoted_);
  }
  Values (const Values &) = delete;
  Values &operator= (const Values &) = delete;

  gsize n_targets () const { return targets_->len; }
  /* Target @i for @code, quoted or not, or NULL when it gives nothing. */
  const gchar *target (gsize i, gchar code, bool quote)
  {
    Target &t = g_array_index (targets_, Target, i);
    if (code == 'u' || code == 'U')
      return quote ? quoted (&t.given_quoted, t.given) : t.given;
    if (!t.local_made)
      {
        t.local = local_path (t.given);
        t.local_made = true;
      }
    if (t.local == NULL)
      return NULL;
    return quote ? quoted (&t.local_quoted, t.local) : t.local;
  }
  const gchar *name (bool quote)
  {
    return name_ == NULL || !quote ? name_ : quoted (&name_quoted_, name_);
  }
  const gchar *icon (bool quote)
  {
    if (icon_ == NULL || *icon_ == '\0')
      return NULL;
    return !quote ? icon_ : quoted (&icon_quoted_, icon_);
  }
  const gchar *path (bool quote)
  {
    return path_ == NULL || !quote ? path_ : quoted (&path_quoted_, path_);
  }

private:
  const gchar *name_, *icon_, *path_;
  gchar *name_quoted_ = NULL, *icon_quoted_ = NULL, *path_quoted_ = NULL;
  GArray *targets_;
};

/* Where one command's arguments go: counted only, to refuse one that
 * passes a limit before anything is built, or built. */
class Command
{
public:
  explicit Command (bool build)
      : build_ (build), max_ (arguments_max ()),
        args_ (build ? g_ptr_array_new_with_free_func (g_free) : NULL),
        arg_ (build ? g_string_new (NULL) : NULL)
  {
  }
  ~Command ()
  {
    if (args_ != NULL)
      g_ptr_array_unref (args_);
    if (arg_ != NULL)
      g_string_free (arg_, TRUE);
  }
  Command (const Command &) = delete;
  Command &operator= (const Command &) = delete;

  /* Adds to the current argument; false, with @error set, past a limit. */
  bool append (const gchar *bytes, gsize length, guint column, GError **error)
  {
    started_ = true;
    length_ += length;
    if (length_ >= kArgumentMax)
      {
        g_set_error (error, TOLVANE_EXEC_ERROR, TOLVANE_EXEC_ERROR_TOO_LONG,
                     "an argument longer than %" G_GSIZE_FORMAT
                     " bytes at column %u",
                     kArgumentMax - 1, column);
        return false;
      }
    if (!fits (column, error))
      return false;
    if (build_)
      g_string_append_len (arg_, bytes, length);
    return true;
  }
  /* Ends the current argument, which is one even when empty if @force;
   * false, with @error set, past a limit. */
  bool end (bool force, guint column, GError **error)
  {
    if (!started_ && !force)
      return true;
    if (!fits (column, error))
      return false;
    total_ += length_ + 1 + sizeof (gchar *);
    if (build_)
      {
        g_ptr_array_add (args_, g_strndup (arg_->str, arg_->len));
        g_string_truncate (arg_, 0);
      }
    n_args_++;
    length_ = 0;
    started_ = false;
    return true;
  }
  bool append (const gchar *text, guint column, GError **error)
  {
    return append (text, strlen (text), column, error);
  }
  guint n_args () const { return n_args_; }
  GPtrArray *args () const { return args_; }

private:
  /* Whether the arguments so far and the current one fit in all: each
   * takes its bytes, its NUL and its pointer. */
  bool fits (guint column, GError **error) const
  {
    if (total_ + length_ + 1 + sizeof (gchar *) <= max_)
      return true;
    g_set_error (error, TOLVANE_EXEC_ERROR, TOLVANE_EXEC_ERROR_TOO_LONG,
                 "arguments longer than %" G_GSIZE_FORMAT
                 " bytes in all at column %u",
                 max_, column);
    return false;
  }

  bool build_;
  gsize max_;
  GPtrArray *args_;
  GString *arg_;
  gsize length_ = 0;
  gsize total_ = 0;
  guint n_args_ = 0;
  bool started_ = false;
};

/* One command of the split line, taking the targets from *@next on. */
bool
fill (const Splitter &line, Values *values, gsize *next, Command *command,
      GError **error)
{
  const Piece *pieces = line.pieces ();
  gsize n_targets = values->n_targets ();
  for (guint i = 0; i < line.n_pieces (); i++)
    {
      const Piece &piece = pieces[i];
      if (piece.kind == Kind::END)
        {
          if (!command->end (piece.quoted, piece.column, error))
            return false;
          continue;
        }
      if (piece.kind == Kind::TEXT)
        {
          if (!command->append (line.text () + piece.start, piece.length,
                                piece.column, error))
            return false;
          continue;
        }
      bool quote = piece.quoted;
      guint column = piece.column;
      const gchar *value = NULL;
      switch (piece.code)
        {
        case 'f':
        case 'u':
          if (*next < n_targets)
            value = values->target ((*next)++, piece.code, quote);
          if (value != NULL && !piece.comment &&
              !command->append (value, column, error))
            return false;
          break;
        case 'F':
        case 'U':
          /* Each target an argument of its own, the first joining what
           * comes before, the last what comes after; inside quotes, words
           * apart, as GIO separates them. */
          for (bool first = true; *next < n_targets;)
            {
              value = values->target ((*next)++, piece.code, quote);
              if (value == NULL || piece.comment)
                continue;
              if (!first && !quote && !command->end (true, column, error))
                return false;
              if ((!first && quote && !command->append (" ", column, error)) ||
                  !command->append (value, column, error))
                return false;
              first = false;
            }
          break;
        case 'i':
          value = values->icon (quote);
          if (value == NULL)
            break;
          if (!command->append (quote ? "--icon " : "--icon", column, error))
            return false;
          if (!quote && !command->end (true, column, error))
            return false;
          if (!command->append (value, column, error))
            return false;
          break;
        case 'c':
        case 'k':
          value =
              piece.code == 'c' ? values->name (quote) : values->path (quote);
          if (value != NULL && !command->append (value, column, error))
            return false;
          break;
        }
    }
  if (command->n_args () == 0)
    {
      g_set_error_literal (error, TOLVANE_EXEC_ERROR, TOLVANE_EXEC_ERROR_EMPTY,
                           "no program at column 1");
      return false;
    }
  return true;
}

/* Why @entry's @group gives no command though it has an Exec line, or
 * NULL. */
const gchar *
refusal (GCorvelEntry *entry, const gchar *group, TolvaneExecError *code)
{
  *code = TOLVANE_EXEC_ERROR_NOT_AN_APPLICATION;
  g_autofree gchar *start = g_corvel_entry_get_start_group (entry);
  if (g_strcmp0 (start, G_KEY_FILE_DESKTOP_GROUP) != 0)
    return "the first group is not \"Desktop Entry\"";
  g_autofree gchar *type = g_corvel_entry_get_app_type (entry);
  if (g_strcmp0 (type, G_KEY_FILE_DESKTOP_TYPE_APPLICATION) != 0)
    return "the entry's Type is not Application";
  const gchar *prefix = "Desktop Action ";
  if (!g_str_has_prefix (group, prefix))
    return NULL;
  *code = TOLVANE_EXEC_ERROR_UNLISTED_ACTION;
  g_auto (GStrv) actions = g_corvel_entry_strv_value (
      entry, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_ACTIONS, NULL);
  if (actions == NULL || !g_strv_contains (actions, group + strlen (prefix)))
    return "the action is not listed in Actions";
  return NULL;
}

/* @group's Exec line, or NULL with @error set when it has none, or none
 * that gives a command. */
gchar *
exec_of (GCorvelEntry *entry, const gchar *group, GError **error)
{
  gchar *exec =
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
  TolvaneExecError code;
  if (const gchar *why = refusal (entry, group, &code))
    {
      g_set_error_literal (error, TOLVANE_EXEC_ERROR, code, why);
      g_free (exec);
      return NULL;
    }
  return exec;
}
} // namespace

/* The messages of this module about the line end with their column. */
static guint
column_of (const GError *error)
{
  const gchar *at = g_strrstr (error->message, " at column ");
  return at == NULL ? 0 : (guint) g_ascii_strtoull (at + 11, NULL, 10);
}

/* The validator's way in: the line's rules without a command to give, the
 * same splitting and limits as tolvane_entry_exec_argv(), so that the two
 * never disagree on a line. */
gboolean
tolvane_exec_line_check (const gchar *exec, gboolean strict, guint *column,
                         GError **error)
{
  GError *local = NULL;
  bool ok = true;
  if (!strict && strchr (exec, '%') != NULL)
    {
      Splitter raw (exec, false, true);
      ok = raw.split (&local);
    }
  Splitter line (exec, strict, false);
  ok = ok && line.split (&local);
  if (ok)
    {
      /* Stand-ins, so that a program named by %c or %i is not empty. */
      Values values (NULL, "x", "x", "x");
      gsize next = 0;
      Command built (true);
      ok = fill (line, &values, &next, &built, &local);
      if (ok && *static_cast<const gchar *> (
                    g_ptr_array_index (built.args (), 0)) == '\0')
        {
          g_set_error_literal (&local, TOLVANE_EXEC_ERROR,
                               TOLVANE_EXEC_ERROR_EMPTY,
                               "an empty program's name at column 1");
          ok = false;
        }
    }
  if (ok)
    return TRUE;
  *column = column_of (local);
  g_propagate_error (error, local);
  return FALSE;
}

gboolean
tolvane_exec_group_check (GCorvelEntry *entry, const gchar *group,
                          TolvaneExecFlags flags, guint *column, GError **error)
{
  *column = 0;
  g_autofree gchar *exec = exec_of (entry, group, error);
  if (exec == NULL)
    return FALSE;
  return tolvane_exec_line_check (exec, (flags & TOLVANE_EXEC_STRICT) != 0,
                                  column, error);
}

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
 *   tolvane_exec_argv_free() or hold in a #TolvaneCommands; or %NULL with
 *   @error set, in %TOLVANE_EXEC_ERROR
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
  g_autofree gchar *exec = exec_of (entry, group, error);
  if (exec == NULL)
    return NULL;

  bool strict = (flags & TOLVANE_EXEC_STRICT) != 0;
  /* GIO refuses a line that does not split before its codes are expanded
   * (a '%' before a quote, say); strict mode refuses such a code anyway. */
  if (!strict && strchr (exec, '%') != NULL)
    {
      Splitter raw (exec, false, true);
      if (!raw.split (error))
        return NULL;
    }
  Splitter line (exec, strict, false);
  if (!line.split (error))
    return NULL;

  /* Read only for a line that may use them: a translated lookup costs, and
   * GLib 2.74 leaks an error in it for a value with a bad escape. */
  g_autofree gchar *name =
      strstr (exec, "%c") == NULL
          ? NULL
          : g_corvel_entry_get_locale_string (entry, G_KEY_FILE_DESKTOP_GROUP,
                                              G_KEY_FILE_DESKTOP_KEY_NAME);
  g_autofree gchar *icon =
      strstr (exec, "%i") == NULL ? NULL : g_corvel_entry_get_icon (entry);
  Values values (uris, name, icon, path);

  GPtrArray *commands = g_ptr_array_new ();
  gsize next = 0;
  bool ok = true;
  do
    {
      /* Counted first, so that a command past a limit is never built. */
      gsize from = next;
      Command counted (false);
      if (!fill (line, &values, &next, &counted, error))
        {
          ok = false;
          break;
        }
      next = from;
      Command built (true);
      fill (line, &values, &next, &built, NULL);
      GPtrArray *args = built.args ();
      if (*static_cast<const gchar *> (g_ptr_array_index (args, 0)) == '\0')
        {
          g_set_error_literal (error, TOLVANE_EXEC_ERROR,
                               TOLVANE_EXEC_ERROR_EMPTY,
                               "an empty program's name at column 1");
          ok = false;
          break;
        }
      g_ptr_array_add (args, NULL);
      g_ptr_array_add (commands, g_ptr_array_steal (args, NULL));
    }
  while (line.takes_targets () && next < values.n_targets ());
  g_ptr_array_add (commands, NULL);
  g_auto (TolvaneCommands) made =
      reinterpret_cast<gchar ***> (g_ptr_array_free (commands, FALSE));
  if (!ok)
    return NULL;
  return static_cast<gchar ***> (g_steal_pointer (&made));
}

/**
 * tolvane_exec_argv_free:
 * @commands: (nullable) (array zero-terminated=1): what
 *   tolvane_entry_exec_argv() gave, or %NULL
 *
 * Frees each command and the list. A #TolvaneCommands held with `g_auto`
 * calls it at the end of its scope.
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
