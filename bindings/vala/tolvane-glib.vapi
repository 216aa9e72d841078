/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* Vala binding of libtolvane-glib, written over the plain C interface.
 *
 * Every declaration takes its C name from the cprefix and is called through
 * the library's own header: the library's booleans are C's one-byte bool,
 * not gboolean, and only the header's prototypes make the C compiler widen
 * each result to the gboolean that Vala's bool is. Results are owned: text
 * is freed with g_free, lists with their strings. Lists come back with
 * their gsize length. */
[CCode (cheader_filename = "tolvane-glib.h")]
namespace Tolvane {
	/* One parsed desktop entry file; reference-counted. */
	[Compact]
	[CCode (cname = "GCorvelEntry", cprefix = "g_corvel_entry_", ref_function = "g_corvel_entry_ref", unref_function = "g_corvel_entry_unref", has_type_id = false)]
	public class Entry {
		/* Lifecycle */

		/* An entry on @key_file, which it shares: later changes to the key
		 * file are seen through the entry. */
		public Entry.from_keyfile (GLib.KeyFile key_file);
		/* The file at @path, or null (and one warning logged) if it does
		 * not load. For GLib's reason, load a GLib.KeyFile and use
		 * from_keyfile. */
		public static Entry? new_from_filename (string path);
		/* An entry parsed from @bytes, which is not kept, or null (and one
		 * warning logged) if it does not parse. */
		public static Entry? new_from_bytes ([CCode (array_length_type = "gsize", type = "const gchar *")] uint8[] bytes);

		/* Queries by group and key */

		public string? value (string? group, string key);
		[CCode (array_length_type = "gsize")]
		public string[]? strv_value (string? group, string key);
		public bool bool_value (string? group, string key);
		public string? get_locale_string (string group, string key);
		public bool contains (string group, string key);
		public bool contains_group (string group);
		[CCode (array_length_type = "gsize")]
		public string[]? group_keys (string group);
		[CCode (array_length_type = "gsize")]
		public string[] groups ();
		public string? get_start_group ();

		/* "Desktop Entry" text */

		public string? get_app_type ();
		public string? get_version ();
		public string? get_name_unlocalized ();
		public string? get_generic_name ();
		public string? get_comment ();
		public string? get_icon ();
		public string? get_try_exec ();
		public string? get_exec ();
		public string? get_path ();
		public string? get_startup_wm_class ();
		public string? get_url ();
		public string? get_x_vorlo_service ();
		public string? get_service_exec ();
		public string? x_vorlo_object_path ();
		public string? get_x_vorlo_method ();
		public string? get_x_orvo_single_instance ();

		/* "Desktop Entry" lists */

		[CCode (array_length_type = "gsize")]
		public string[]? get_only_show_in ();
		[CCode (array_length_type = "gsize")]
		public string[]? get_not_show_in ();
		[CCode (array_length_type = "gsize")]
		public string[]? get_mime_type ();
		[CCode (array_length_type = "gsize")]
		public string[]? get_categories ();

		/* "Desktop Entry" booleans */

		public bool get_no_display ();
		public bool get_hidden ();
		public bool get_startup_notify ();
		public bool get_terminal ();
		/* True when the group lacks the key. */
		public bool get_support_mime_parents ();

		/* Application section */

		public string? get_app_name ();
		public string? get_app_orgname ();
		public string? get_sandboxing ();
		public string? get_exec_dbus ();
		public string? get_data_directory ();
		[CCode (array_length_type = "gsize")]
		public string[]? get_app_permissions ();
		public string? app_str_value (string key);
		[CCode (array_length_type = "gsize")]
		public string[]? app_strv_value (string key);
		public bool app_bool_value (string key);
		public string? get_application_id ();
	}
}
