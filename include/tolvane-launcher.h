/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* libtolvane-launcher: what a launcher or a session manager needs around
 * libtolvane-glib's entries, built on that library's public header alone:
 * loading with a reason, names in any language, the walk of the XDG folders
 * with desktop-file IDs, whether an entry shows in a menu or starts
 * with a session, the commands its Exec line starts, which application
 * opens a MIME type, and the changes to the walk's answers as they
 * happen. */

#ifndef TOLVANE_LAUNCHER_H
#define TOLVANE_LAUNCHER_H

#include <tolvane-glib.h>

#if defined(TOLVANE_LAUNCHER_COMPILATION)
#define TOLVANE_LAUNCHER_EXPORT __attribute__ ((visibility ("default")))
#else
#define TOLVANE_LAUNCHER_EXPORT
#endif

/* The conventions are GLib's: a gchar * result is freed with g_free(), a
 * gchar ** one with g_strfreev(); a failure sets a GError and returns NULL;
 * nothing is logged but a precondition failure. The environment is read
 * only where a caller leaves an argument NULL, PATH for TryExec and the
 * languages for an Exec line's %c; the reference lists each variable.
 * Nothing is kept between calls. */

/**
 * TOLVANE_ENTRY_MAX_SIZE:
 *
 * The most bytes a desktop entry may hold: tolvane_entry_load() reads no
 * further and tolvane_entry_load_data() looks no further, and a larger
 * entry is a %G_FILE_ERROR_FAILED that names this limit. Real entries are
 * under 40 KB; 1 MiB leaves room.
 */
#define TOLVANE_ENTRY_MAX_SIZE 1048576

/**
 * TOLVANE_WALK_MAX_DEPTH:
 *
 * How many folders below its base folder tolvane_walk() reads: a folder
 * deeper than this is reported as a trouble, a %G_FILE_ERROR_FAILED that
 * names this limit, and not read. Real trees are a few folders deep.
 */
#define TOLVANE_WALK_MAX_DEPTH 64

/* clang-format off */
G_BEGIN_DECLS

/* Loading */

TOLVANE_LAUNCHER_EXPORT
GCorvelEntry *tolvane_entry_load                 (const gchar         *path,
                                                  GKeyFileFlags        flags,
                                                  GError             **error);
TOLVANE_LAUNCHER_EXPORT
GCorvelEntry *tolvane_entry_load_data            (const gchar         *data,
                                                  gsize                length,
                                                  GKeyFileFlags        flags,
                                                  GError             **error);

/* Any language */

TOLVANE_LAUNCHER_EXPORT
gchar        *tolvane_entry_locale_string        (GCorvelEntry        *entry,
                                                  const gchar         *group,
                                                  const gchar         *key,
                                                  const gchar         *language) G_GNUC_MALLOC;
TOLVANE_LAUNCHER_EXPORT
gchar       **tolvane_entry_locale_string_list   (GCorvelEntry        *entry,
                                                  const gchar         *group,
                                                  const gchar         *key,
                                                  const gchar         *language,
                                                  gsize               *length);

/* The walk */

/**
 * TolvaneWalkKind:
 * @TOLVANE_WALK_APPLICATIONS: the applications folders of the XDG data
 *   folders; subfolders are walked and a desktop-file ID joins the path
 *   below the folder with `-`
 * @TOLVANE_WALK_AUTOSTART: the autostart folders of the XDG config folders;
 *   only the folder itself is read and the ID is the file name
 *
 * Which folders a walk reads when its caller gives none, and how it names
 * what it finds.
 */
typedef enum
{
  TOLVANE_WALK_APPLICATIONS = 0,
  TOLVANE_WALK_AUTOSTART = 1,
} TolvaneWalkKind;

/**
 * TolvaneWalkFunc:
 * @desktop_id: (nullable): the desktop-file ID, or %NULL for a folder that
 *   could not be read
 * @path: (type filename): the file, or the folder that could not be read
 * @error: (nullable): why @path could not be read or followed, or %NULL
 * @user_data: the data given to tolvane_walk()
 *
 * Called by tolvane_walk() for each desktop-file ID it finds and for each
 * folder or link it could not read.
 *
 * Returns: %TRUE to go on, %FALSE to stop the walk
 */
typedef gboolean (*TolvaneWalkFunc)                (const gchar         *desktop_id,
                                                  const gchar         *path,
                                                  const GError        *error,
                                                  gpointer             user_data);

TOLVANE_LAUNCHER_EXPORT
gchar       **tolvane_walk_dirs                  (TolvaneWalkKind      kind);
TOLVANE_LAUNCHER_EXPORT
void          tolvane_walk                       (TolvaneWalkKind      kind,
                                                  const gchar * const *dirs,
                                                  TolvaneWalkFunc      func,
                                                  gpointer             user_data);

/* Should it show */

TOLVANE_LAUNCHER_EXPORT
gboolean      tolvane_entry_should_show          (GCorvelEntry        *entry,
                                                  const gchar * const *desktops);
TOLVANE_LAUNCHER_EXPORT
gboolean      tolvane_entry_should_autostart     (GCorvelEntry        *entry,
                                                  const gchar * const *desktops);
TOLVANE_LAUNCHER_EXPORT
gboolean      tolvane_entry_get_show_in          (GCorvelEntry        *entry,
                                                  const gchar * const *desktops);
TOLVANE_LAUNCHER_EXPORT
gboolean      tolvane_entry_try_exec             (GCorvelEntry        *entry);

/* From entry to command */

/**
 * TolvaneExecFlags:
 * @TOLVANE_EXEC_NONE: lenient: where the Exec rules do not decide, the
 *   command GIO would run
 * @TOLVANE_EXEC_STRICT: every departure from the Exec rules is an error
 *
 * How tolvane_entry_exec_argv() reads an Exec line.
 */
typedef enum
{
  TOLVANE_EXEC_NONE = 0,
  TOLVANE_EXEC_STRICT = 1 << 0,
} TolvaneExecFlags;

/**
 * TOLVANE_EXEC_ERROR:
 *
 * The error domain of tolvane_entry_exec_argv(); its codes are
 * #TolvaneExecError.
 */
#define TOLVANE_EXEC_ERROR (tolvane_exec_error_quark ())

/**
 * TolvaneExecError:
 * @TOLVANE_EXEC_ERROR_NO_EXEC: the group has no Exec key
 * @TOLVANE_EXEC_ERROR_UNTERMINATED_QUOTE: a quote is not closed
 * @TOLVANE_EXEC_ERROR_EMPTY: the line gives no program
 * @TOLVANE_EXEC_ERROR_FIELD_CODE_IN_QUOTES: strict: a field code inside
 *   quotes
 * @TOLVANE_EXEC_ERROR_UNKNOWN_FIELD_CODE: strict: a field code the rules do
 *   not know
 * @TOLVANE_EXEC_ERROR_RESERVED_CHARACTER: strict: a reserved character left
 *   unquoted
 * @TOLVANE_EXEC_ERROR_SEVERAL_FILE_CODES: strict: more than one of `%f`,
 *   `%F`, `%u` and `%U`
 * @TOLVANE_EXEC_ERROR_LIST_CODE_NOT_ALONE: strict: `%F` or `%U` is not an
 *   argument of its own
 * @TOLVANE_EXEC_ERROR_EQUALS_IN_PROGRAM: strict: an `=` in the program's
 *   name
 * @TOLVANE_EXEC_ERROR_TOO_LONG: an argument, or all of a command's
 *   arguments, longer than the system starts
 * @TOLVANE_EXEC_ERROR_NOT_AN_APPLICATION: the entry's `Type` is not
 *   `Application`, or its first group is not "Desktop Entry"
 * @TOLVANE_EXEC_ERROR_UNLISTED_ACTION: the group is a "Desktop Action" that
 *   `Actions` does not list
 *
 * Why an Exec line gives no command. The message names the problem, and
 * for a problem of the line its column. New codes come at the end.
 */
typedef enum
{
  TOLVANE_EXEC_ERROR_NO_EXEC,
  TOLVANE_EXEC_ERROR_UNTERMINATED_QUOTE,
  TOLVANE_EXEC_ERROR_EMPTY,
  TOLVANE_EXEC_ERROR_FIELD_CODE_IN_QUOTES,
  TOLVANE_EXEC_ERROR_UNKNOWN_FIELD_CODE,
  TOLVANE_EXEC_ERROR_RESERVED_CHARACTER,
  TOLVANE_EXEC_ERROR_SEVERAL_FILE_CODES,
  TOLVANE_EXEC_ERROR_LIST_CODE_NOT_ALONE,
  TOLVANE_EXEC_ERROR_EQUALS_IN_PROGRAM,
  TOLVANE_EXEC_ERROR_TOO_LONG,
  TOLVANE_EXEC_ERROR_NOT_AN_APPLICATION,
  TOLVANE_EXEC_ERROR_UNLISTED_ACTION,
} TolvaneExecError;

/**
 * TolvaneCommands:
 *
 * The commands tolvane_entry_exec_argv() gives: a %NULL-terminated list of
 * %NULL-terminated argument vectors. Held with `g_auto`, as in
 * `g_auto (TolvaneCommands) commands = tolvane_entry_exec_argv (...)`, they
 * are freed with tolvane_exec_argv_free() at the end of the scope.
 */
typedef gchar ***TolvaneCommands;

TOLVANE_LAUNCHER_EXPORT
GQuark        tolvane_exec_error_quark           (void);
TOLVANE_LAUNCHER_EXPORT
gchar      ***tolvane_entry_exec_argv            (GCorvelEntry        *entry,
                                                  const gchar         *group,
                                                  const gchar * const *uris,
                                                  const gchar         *path,
                                                  TolvaneExecFlags     flags,
                                                  GError             **error);
TOLVANE_LAUNCHER_EXPORT
void          tolvane_exec_argv_free             (gchar             ***commands);

/* Which application opens this */

/**
 * TolvaneMimeApps:
 * @TOLVANE_MIME_APPS_ALL: the default first, then the applications for the
 *   type itself, then those offered through its parent types
 * @TOLVANE_MIME_APPS_RECOMMENDED: the applications for the type itself
 *   (and its aliases)
 * @TOLVANE_MIME_APPS_FALLBACK: the applications offered only through the
 *   type's parent types
 *
 * Which applications tolvane_mime_apps() lists.
 */
typedef enum
{
  TOLVANE_MIME_APPS_ALL = 0,
  TOLVANE_MIME_APPS_RECOMMENDED = 1,
  TOLVANE_MIME_APPS_FALLBACK = 2,
} TolvaneMimeApps;

/**
 * TOLVANE_MIME_ERROR:
 *
 * The error domain of the MIME writes for what is wrong with their
 * arguments; its codes are #TolvaneMimeError. Trouble with the file itself
 * is %G_FILE_ERROR or %G_KEY_FILE_ERROR.
 */
#define TOLVANE_MIME_ERROR (tolvane_mime_error_quark ())

/**
 * TolvaneMimeError:
 * @TOLVANE_MIME_ERROR_INVALID_TYPE: the MIME type is not well formed
 * @TOLVANE_MIME_ERROR_INVALID_ID: the desktop-file ID is not well formed
 * @TOLVANE_MIME_ERROR_NOT_INSTALLED: no installed application has the ID
 *
 * Why a MIME write was refused; the file is left as it was.
 */
typedef enum
{
  TOLVANE_MIME_ERROR_INVALID_TYPE,
  TOLVANE_MIME_ERROR_INVALID_ID,
  TOLVANE_MIME_ERROR_NOT_INSTALLED,
} TolvaneMimeError;

/**
 * TolvaneMimeReason:
 * @TOLVANE_MIME_REASON_DEFAULT: a list's "Default Applications" names it
 * @TOLVANE_MIME_REASON_ADDED: a list's "Added Associations" names it
 * @TOLVANE_MIME_REASON_LISTED: its entry's `MimeType` lists the type
 *
 * Why tolvane_mime_explain() says an application is offered.
 */
typedef enum
{
  TOLVANE_MIME_REASON_DEFAULT,
  TOLVANE_MIME_REASON_ADDED,
  TOLVANE_MIME_REASON_LISTED,
} TolvaneMimeReason;

TOLVANE_LAUNCHER_EXPORT
GQuark        tolvane_mime_error_quark           (void);
TOLVANE_LAUNCHER_EXPORT
gchar        *tolvane_lookup                     (TolvaneWalkKind      kind,
                                                  const gchar         *desktop_id) G_GNUC_MALLOC;
TOLVANE_LAUNCHER_EXPORT
gchar        *tolvane_mime_unalias               (const gchar         *mime_type) G_GNUC_MALLOC;
TOLVANE_LAUNCHER_EXPORT
gchar       **tolvane_mime_parents               (const gchar         *mime_type);
TOLVANE_LAUNCHER_EXPORT
gchar        *tolvane_mime_type_for_name         (const gchar         *file_name) G_GNUC_MALLOC;
TOLVANE_LAUNCHER_EXPORT
gchar        *tolvane_mime_default               (const gchar         *mime_type,
                                                  const gchar * const *desktops) G_GNUC_MALLOC;
TOLVANE_LAUNCHER_EXPORT
gchar       **tolvane_mime_apps                  (const gchar         *mime_type,
                                                  const gchar * const *desktops,
                                                  TolvaneMimeApps      which);
TOLVANE_LAUNCHER_EXPORT
gboolean      tolvane_mime_set_default           (const gchar         *mime_type,
                                                  const gchar         *desktop_id,
                                                  GError             **error);
TOLVANE_LAUNCHER_EXPORT
gboolean      tolvane_mime_add                   (const gchar         *mime_type,
                                                  const gchar         *desktop_id,
                                                  GError             **error);
TOLVANE_LAUNCHER_EXPORT
gboolean      tolvane_mime_remove                (const gchar         *mime_type,
                                                  const gchar         *desktop_id,
                                                  GError             **error);
TOLVANE_LAUNCHER_EXPORT
gboolean      tolvane_mime_reset                 (const gchar         *mime_type,
                                                  GError             **error);
TOLVANE_LAUNCHER_EXPORT
gboolean      tolvane_mime_explain               (const gchar         *mime_type,
                                                  const gchar * const *desktops,
                                                  const gchar         *desktop_id,
                                                  TolvaneMimeReason   *reason,
                                                  gchar              **list,
                                                  gchar              **through_type);

/* Changes */

typedef struct _TolvaneMonitor TolvaneMonitor;

typedef void (*TolvaneMonitorFunc)               (const gchar         *desktop_id,
                                                  const gchar         *path,
                                                  gpointer             user_data);

TOLVANE_LAUNCHER_EXPORT
TolvaneMonitor *tolvane_monitor_new              (TolvaneWalkKind      kind,
                                                  const gchar * const *dirs,
                                                  GError             **error);
TOLVANE_LAUNCHER_EXPORT
int           tolvane_monitor_get_fd             (TolvaneMonitor      *monitor);
TOLVANE_LAUNCHER_EXPORT
void          tolvane_monitor_dispatch           (TolvaneMonitor      *monitor,
                                                  TolvaneMonitorFunc   func,
                                                  gpointer             user_data);
TOLVANE_LAUNCHER_EXPORT
GSource      *tolvane_monitor_create_source      (TolvaneMonitor      *monitor);
TOLVANE_LAUNCHER_EXPORT
void          tolvane_monitor_free               (TolvaneMonitor      *monitor);
/* Validation */

/**
 * TolvaneProblemSeverity:
 * @TOLVANE_PROBLEM_ERROR: the entry breaks a rule of the format, or does
 *   not load
 * @TOLVANE_PROBLEM_WARNING: the entry keeps the rules but in a way that is
 *   deprecated or that readers take differently
 * @TOLVANE_PROBLEM_HINT: a suggestion; nothing is wrong
 *
 * How much a #TolvaneProblem matters.
 */
typedef enum
{
  TOLVANE_PROBLEM_ERROR = 0,
  TOLVANE_PROBLEM_WARNING = 1,
  TOLVANE_PROBLEM_HINT = 2,
} TolvaneProblemSeverity;

/**
 * TolvaneValidateFlags:
 * @TOLVANE_VALIDATE_NONE: every problem
 * @TOLVANE_VALIDATE_NO_HINTS: no hints
 * @TOLVANE_VALIDATE_NO_DEPRECATED: no warnings about deprecated keys and
 *   values
 *
 * Which problems tolvane_validate() reports.
 */
typedef enum
{
  TOLVANE_VALIDATE_NONE = 0,
  TOLVANE_VALIDATE_NO_HINTS = 1 << 0,
  TOLVANE_VALIDATE_NO_DEPRECATED = 1 << 1,
} TolvaneValidateFlags;

/**
 * TolvaneProblem:
 * @severity: how much it matters
 * @line: the line, from 1; a missing key is reported at its group's
 *   header, a problem of the whole file at line 1
 * @column: the column, in characters from 1
 * @group: (nullable): the group, or %NULL
 * @key: (nullable): the key as written, with its locale, or %NULL
 * @code: a short kebab-case name of the rule, such as
 *   `exec-field-code-in-quotes`, the same in every version
 * @message: what is wrong, in English
 *
 * One problem of an entry. Only the library makes one: a #TolvaneProblemFunc
 * is given a pointer that is valid during the call, which it neither frees
 * nor keeps. Later versions add fields at the end only.
 */
typedef struct _TolvaneProblem TolvaneProblem;
struct _TolvaneProblem
{
  TolvaneProblemSeverity severity;
  guint line;
  guint column;
  const gchar *group;
  const gchar *key;
  const gchar *code;
  const gchar *message;
};

/**
 * TolvaneProblemFunc:
 * @problem: the problem, valid during the call
 * @user_data: the data given to tolvane_validate()
 *
 * Called by tolvane_validate() for each problem, in the order of the file.
 */
typedef void (*TolvaneProblemFunc)              (const TolvaneProblem *problem,
                                                  gpointer             user_data);

TOLVANE_LAUNCHER_EXPORT
gboolean      tolvane_validate                   (const gchar         *path,
                                                  TolvaneValidateFlags flags,
                                                  TolvaneProblemFunc   func,
                                                  gpointer             user_data,
                                                  GError             **error);
TOLVANE_LAUNCHER_EXPORT
gboolean      tolvane_validate_data              (const gchar         *data,
                                                  gsize                length,
                                                  TolvaneValidateFlags flags,
                                                  TolvaneProblemFunc   func,
                                                  gpointer             user_data,
                                                  GError             **error);
TOLVANE_LAUNCHER_EXPORT
gboolean      tolvane_exec_check                 (GCorvelEntry        *entry,
                                                  const gchar         *group,
                                                  TolvaneExecFlags     flags,
                                                  GError             **error);

G_END_DECLS
/* clang-format on */

G_DEFINE_AUTO_CLEANUP_FREE_FUNC (TolvaneCommands, tolvane_exec_argv_free, NULL)
G_DEFINE_AUTOPTR_CLEANUP_FUNC (TolvaneMonitor, tolvane_monitor_free)

#endif /* TOLVANE_LAUNCHER_H */
