/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* Vala binding of libtolvane-launcher, written over its plain C interface;
 * the entries are tolvane-glib.vapi's Tolvane.Entry.
 *
 * The functions keep their C names less the namespace's tolvane_ prefix:
 * Tolvane.entry_load is tolvane_entry_load. Results are owned: an entry
 * holds one reference, text is freed with g_free, lists with their strings.
 * A load that fails throws GLib's FileError or KeyFileError, with GLib's
 * reason. The library's booleans here are gboolean, Vala's bool. The
 * reference says which environment variables each function reads when an
 * argument is left null.
 *
 * Each declaration names the header, as the namespace's own is
 * tolvane-glib.vapi's. */
namespace Tolvane {
	/* Loading */

	/* The desktop entry at @path; anything but a regular file is refused
	 * without being opened. */
	[CCode (cheader_filename = "tolvane-launcher.h")]
	public Entry entry_load (string path, GLib.KeyFileFlags flags) throws GLib.FileError, GLib.KeyFileError;
	[CCode (cheader_filename = "tolvane-launcher.h")]
	public Entry entry_load_data ([CCode (array_length_type = "gsize", type = "const gchar *")] uint8[] data, GLib.KeyFileFlags flags) throws GLib.KeyFileError;

	/* Any language: null is the process's languages. */

	[CCode (cheader_filename = "tolvane-launcher.h")]
	public string? entry_locale_string (Entry entry, string group, string key, string? language);
	[CCode (cheader_filename = "tolvane-launcher.h", array_length_type = "gsize")]
	public string[]? entry_locale_string_list (Entry entry, string group, string key, string? language);

	/* The walk */

	[CCode (cheader_filename = "tolvane-launcher.h", cname = "TolvaneWalkKind", cprefix = "TOLVANE_WALK_", has_type_id = false)]
	public enum WalkKind {
		APPLICATIONS,
		AUTOSTART
	}

	/* Called for each desktop-file ID the walk finds (with @error set when
	 * its link cannot be followed) and for each folder it cannot read
	 * (@desktop_id null); false stops the walk. */
	[CCode (cheader_filename = "tolvane-launcher.h", cname = "TolvaneWalkFunc")]
	public delegate bool WalkFunc (string? desktop_id, string path, [CCode (type = "const GError *")] GLib.Error? error);

	/* The folders a walk of @kind reads when it is given none. */
	[CCode (cheader_filename = "tolvane-launcher.h", array_length = false, array_null_terminated = true)]
	public string[] walk_dirs (WalkKind kind);
	/* @dirs null: those of walk_dirs, read at the call. @func is called
	 * during the walk only. */
	[CCode (cheader_filename = "tolvane-launcher.h")]
	public void walk (WalkKind kind, [CCode (array_length = false, array_null_terminated = true, type = "const gchar * const *")] string[]? dirs, WalkFunc func);

	/* Should it show: @desktops null is the current desktops. */

	[CCode (cheader_filename = "tolvane-launcher.h")]
	public bool entry_should_show (Entry entry, [CCode (array_length = false, array_null_terminated = true, type = "const gchar * const *")] string[]? desktops);
	[CCode (cheader_filename = "tolvane-launcher.h")]
	public bool entry_should_autostart (Entry entry, [CCode (array_length = false, array_null_terminated = true, type = "const gchar * const *")] string[]? desktops);
	/* The parts of entry_should_show: the desktop rules alone, TryExec alone. */
	[CCode (cheader_filename = "tolvane-launcher.h")]
	public bool entry_get_show_in (Entry entry, [CCode (array_length = false, array_null_terminated = true, type = "const gchar * const *")] string[]? desktops);
	[CCode (cheader_filename = "tolvane-launcher.h")]
	public bool entry_try_exec (Entry entry);

	/* Which application opens this: @desktops null is the current
	 * desktops. The writes change the user's mimeapps.list only, and throw
	 * with the file left as it was. */

	[CCode (cheader_filename = "tolvane-launcher.h", cname = "TolvaneMimeApps", cprefix = "TOLVANE_MIME_APPS_", has_type_id = false)]
	public enum MimeApps {
		ALL,
		RECOMMENDED,
		FALLBACK
	}

	[CCode (cheader_filename = "tolvane-launcher.h", cname = "TolvaneMimeError", cprefix = "TOLVANE_MIME_ERROR_")]
	public errordomain MimeError {
		INVALID_TYPE,
		INVALID_ID,
		NOT_INSTALLED;
		public static GLib.Quark quark ();
	}

	[CCode (cheader_filename = "tolvane-launcher.h", cname = "TolvaneMimeReason", cprefix = "TOLVANE_MIME_REASON_", has_type_id = false)]
	public enum MimeReason {
		DEFAULT,
		ADDED,
		LISTED
	}

	[CCode (cheader_filename = "tolvane-launcher.h")]
	public string? lookup (WalkKind kind, string desktop_id);
	[CCode (cheader_filename = "tolvane-launcher.h")]
	public string mime_unalias (string mime_type);
	[CCode (cheader_filename = "tolvane-launcher.h", array_length = false, array_null_terminated = true)]
	public string[] mime_parents (string mime_type);
	[CCode (cheader_filename = "tolvane-launcher.h")]
	public string? mime_type_for_name (string file_name);
	[CCode (cheader_filename = "tolvane-launcher.h")]
	public string? mime_default (string mime_type, [CCode (array_length = false, array_null_terminated = true, type = "const gchar * const *")] string[]? desktops);
	[CCode (cheader_filename = "tolvane-launcher.h", array_length = false, array_null_terminated = true)]
	public string[] mime_apps (string mime_type, [CCode (array_length = false, array_null_terminated = true, type = "const gchar * const *")] string[]? desktops, MimeApps which);
	[CCode (cheader_filename = "tolvane-launcher.h")]
	public bool mime_set_default (string mime_type, string desktop_id) throws GLib.FileError, GLib.KeyFileError, MimeError;
	[CCode (cheader_filename = "tolvane-launcher.h")]
	public bool mime_add (string mime_type, string desktop_id) throws GLib.FileError, GLib.KeyFileError, MimeError;
	[CCode (cheader_filename = "tolvane-launcher.h")]
	public bool mime_remove (string mime_type, string desktop_id) throws GLib.FileError, GLib.KeyFileError, MimeError;
	[CCode (cheader_filename = "tolvane-launcher.h")]
	public bool mime_reset (string mime_type) throws GLib.FileError, GLib.KeyFileError, MimeError;
	[CCode (cheader_filename = "tolvane-launcher.h")]
	public bool mime_explain (string mime_type, [CCode (array_length = false, array_null_terminated = true, type = "const gchar * const *")] string[]? desktops, string desktop_id, out MimeReason reason, out string? list, out string through_type);

	/* From entry to command, as far as the validator needs it */

	[CCode (cheader_filename = "tolvane-launcher.h", cname = "TolvaneExecFlags", cprefix = "TOLVANE_EXEC_", has_type_id = false)]
	[Flags]
	public enum ExecFlags {
		NONE,
		STRICT
	}

	[CCode (cheader_filename = "tolvane-launcher.h", cname = "TolvaneExecError", cprefix = "TOLVANE_EXEC_ERROR_")]
	public errordomain ExecError {
		NO_EXEC,
		UNTERMINATED_QUOTE,
		EMPTY,
		FIELD_CODE_IN_QUOTES,
		UNKNOWN_FIELD_CODE,
		RESERVED_CHARACTER,
		SEVERAL_FILE_CODES,
		LIST_CODE_NOT_ALONE,
		EQUALS_IN_PROGRAM,
		TOO_LONG,
		NOT_AN_APPLICATION,
		UNLISTED_ACTION;
		public static GLib.Quark quark ();
	}

	/* @group null: "Desktop Entry". */
	[CCode (cheader_filename = "tolvane-launcher.h")]
	public bool exec_check (Entry entry, string? group, ExecFlags flags) throws ExecError;

	/* Validation: @func is called during the call only, with a problem
	 * that is valid during that call; only the library makes one. */

	[CCode (cheader_filename = "tolvane-launcher.h", cname = "TolvaneProblemSeverity", cprefix = "TOLVANE_PROBLEM_", has_type_id = false)]
	public enum ProblemSeverity {
		ERROR,
		WARNING,
		HINT
	}

	[CCode (cheader_filename = "tolvane-launcher.h", cname = "TolvaneValidateFlags", cprefix = "TOLVANE_VALIDATE_", has_type_id = false)]
	[Flags]
	public enum ValidateFlags {
		NONE,
		NO_HINTS,
		NO_DEPRECATED
	}

	[CCode (cheader_filename = "tolvane-launcher.h", cname = "TolvaneProblem", has_type_id = false, has_copy_function = false, has_destroy_function = false)]
	public struct Problem {
		public ProblemSeverity severity;
		public uint line;
		public uint column;
		public unowned string? group;
		public unowned string? key;
		public unowned string code;
		public unowned string message;
	}

	[CCode (cheader_filename = "tolvane-launcher.h", cname = "TolvaneProblemFunc")]
	public delegate void ProblemFunc ([CCode (type = "const TolvaneProblem *")] Problem problem);

	/* False when a problem is an error; throws when the file cannot be
	 * read, or the text is past the size limit. */
	[CCode (cheader_filename = "tolvane-launcher.h")]
	public bool validate (string path, ValidateFlags flags, ProblemFunc? func) throws GLib.FileError;
	[CCode (cheader_filename = "tolvane-launcher.h")]
	public bool validate_data ([CCode (array_length_type = "gsize", type = "const gchar *")] uint8[] data, ValidateFlags flags, ProblemFunc? func) throws GLib.FileError;
}
