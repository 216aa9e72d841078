/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* Every family of the library through the Vala binding, on the example file
 * given as the argument and on small texts: answers, absences, lengths,
 * ownership, and every boolean read as true and as false. One test case per
 * family, so that a failure names its family; GLib's options come first.
 * Usage: walk [--tap] [--keep-going] FILE.desktop */

using Tolvane;

const string DE = KeyFileDesktop.GROUP;

/* The file named on the command line. */
string example_path;

/* A mismatch fails the case without ending it, so that one run names every
 * answer that is wrong. */
void check (bool ok, string what) {
	if (!ok) {
		printerr ("FAIL: %s\n", what);
		Test.fail ();
	}
}

void check_text (string? got, string? want, string what) {
	check (got == want, "%s: got %s, want %s".printf (what, got ?? "null", want ?? "null"));
}

void check_list (string[]? got, string[]? want, string what) {
	string shown = got == null ? "null" : "[%s] (%d)".printf (string.joinv (",", got), got.length);
	bool same = (got == null) == (want == null);
	if (same && got != null) {
		same = got.length == want.length;
		for (int i = 0; same && i < got.length; i++)
			same = got[i] == want[i];
	}
	check (same, "%s: got %s".printf (what, shown));
}

Entry parse (string text) {
	var entry = Entry.new_from_bytes (text.data);
	assert (entry != null);
	return entry;
}

Entry? load_example () {
	var entry = Entry.new_from_filename (example_path);
	check (entry != null, "the example loads");
	return entry;
}

/* valac wraps a method taken as a delegate in a function of its own, which
 * calls the method through the header as a direct call does. */
[CCode (has_target = false)]
delegate bool BoolAccessor (Entry entry);

struct BoolCase {
	public string key;
	public BoolAccessor read;
}

void test_lifecycle () {
	var key_file = new KeyFile ();
	try {
		key_file.load_from_file (example_path, KeyFileFlags.NONE);
	} catch (Error error) {
		check (false, "GLib loads the example: " + error.message);
		return;
	}
	var shared = new Entry.from_keyfile (key_file);
	key_file.set_string (DE, "Exec", "changed");
	key_file = null;
	check_text (shared.get_exec (), "changed", "an entry shares its key file");
	Entry copy = shared; /* one more reference, dropped with the variable */
	shared = null;
	check_text (copy.get_application_id (), "org.example.Notes", "a second reference");

	uint8[] bytes;
	try {
		FileUtils.get_data (example_path, out bytes);
	} catch (Error error) {
		check (false, error.message);
		return;
	}
	check_text (Entry.new_from_bytes (bytes).get_exec (), "notes %U", "from bytes");

	/* Results are copies: they outlive the entry. */
	var entry = load_example ();
	if (entry == null)
		return;
	string? exec = entry.get_exec ();
	string[]? categories = entry.get_categories ();
	entry = null;
	check_text (exec, "notes %U", "Exec after the entry is gone");
	check_list (categories, { "Office", "Utility" }, "Categories after the entry is gone");

	/* One warning for each load that fails: an unexpected one is fatal
	 * under GLib's test framework, a missing one fails the assertion. */
	Test.expect_message (null, LogLevelFlags.LEVEL_WARNING, "*/nonexistent/x.desktop*");
	check (Entry.new_from_filename ("/nonexistent/x.desktop") == null, "a missing file gives null");
	Test.assert_expected_messages ();
	Test.expect_message (null, LogLevelFlags.LEVEL_WARNING, "*from data*");
	check (Entry.new_from_bytes ("garbage\n".data) == null, "garbage gives null");
	Test.assert_expected_messages ();
}

void test_generic () {
	var e = parse ("[Desktop Entry]\nText=a\\nb\nList=x;y\\;z;\nFlag=true\nBad=maybe\n");
	check_text (e.value (DE, "Text"), "a\nb", "value");
	check_text (e.value (null, "Text"), null, "value of a null group");
	check_text (e.value ("Missing", "Text"), null, "value of a missing group");
	check_list (e.strv_value (DE, "List"), { "x", "y;z" }, "strv_value");
	check_list (e.strv_value (null, "List"), null, "strv_value of a null group");
	check (e.bool_value (DE, "Flag") == true, "bool_value true");
	check (e.bool_value (DE, "Bad") == false, "bool_value of a non-boolean");
	check (e.bool_value (null, "Flag") == false, "bool_value of a null group");
	check_list (e.group_keys ("Missing"), null, "keys of a missing group");
	check_list (parse ("").groups (), {}, "no groups");
	check_text (parse ("").get_start_group (), null, "no start group");

	var entry = load_example ();
	if (entry == null)
		return;
	check_text (entry.get_start_group (), DE, "start group");
	check_list (entry.groups (), { DE, "X-Application" }, "groups");
	check_list (entry.group_keys ("X-Application"),
	            { "OrganizationName", "ApplicationName", "Sandboxing", "ExecDBus",
	              "DataDirectory", "Permissions" }, "keys");
	check (entry.contains (DE, "Exec") && !entry.contains (DE, "Missing"), "contains");
	check (entry.contains_group ("X-Application") && !entry.contains_group ("Missing"),
	       "contains_group");
	check (entry.get_locale_string (DE, "Name") != null, "translated name");
}

void test_desktop_entry () {
	var none = parse ("[Desktop Entry]\n");
	check_text (none.get_exec (), null, "missing Exec");
	check_list (none.get_categories (), null, "missing Categories");

	var entry = load_example ();
	if (entry == null)
		return;
	check_text (entry.get_app_type (), "Application", "Type");
	check_text (entry.get_version (), "1.5", "Version");
	check_text (entry.get_name_unlocalized (), "Notes", "Name");
	check_text (entry.get_generic_name (), "Note Taker", "GenericName");
	check_text (entry.get_comment (), "Write and organise notes", "Comment");
	check_text (entry.get_icon (), "org.example.Notes", "Icon");
	check_text (entry.get_try_exec (), "notes", "TryExec");
	check_text (entry.get_exec (), "notes %U", "Exec");
	check_text (entry.get_path (), "/usr/share/notes", "Path");
	check_text (entry.get_startup_wm_class (), "Notes", "StartupWMClass");
	check_text (entry.get_url (), null, "URL");
	check_text (entry.get_x_vorlo_service (), "org.example.Notes", "X-Vorlo-Service");
	check_text (entry.get_service_exec (), "notes --gapplication-service", "X-Service-Exec");
	check_text (entry.x_vorlo_object_path (), "/org/example/Notes", "X-Vorlo-Object-Path");
	check_text (entry.get_x_vorlo_method (), "Activate", "X-Vorlo-Method");
	check_text (entry.get_x_orvo_single_instance (), "true", "X-Orvo-Signle-Instance");

	check_list (entry.get_only_show_in (), { "GNOME", "XFCE" }, "OnlyShowIn");
	check_list (entry.get_not_show_in (), null, "NotShowIn");
	check_list (entry.get_mime_type (), { "text/plain", "text/markdown" }, "MimeType");
	check_list (entry.get_categories (), { "Office", "Utility" }, "Categories");
}

/* Vala compares with TRUE and FALSE: a result that was not widened from the
 * one-byte bool would match neither. */
void test_booleans () {
	BoolCase[] cases = {
		{ "NoDisplay", Entry.get_no_display },
		{ "Hidden", Entry.get_hidden },
		{ "StartupNotify", Entry.get_startup_notify },
		{ "Terminal", Entry.get_terminal },
		{ "SupportMimeParents", Entry.get_support_mime_parents },
	};
	foreach (var c in cases) {
		var yes = parse ("[Desktop Entry]\n%s=true\n".printf (c.key));
		var no = parse ("[Desktop Entry]\n%s=false\n".printf (c.key));
		check (c.read (yes) == true, c.key + " read as true");
		check (c.read (no) == false, c.key + " read as false");
		check (yes.bool_value (DE, c.key) == true && no.bool_value (DE, c.key) == false,
		       c.key + " through bool_value");
		check (yes.contains (DE, c.key) == true && no.contains (DE, "Other") == false,
		       c.key + " through contains");
	}
	var empty = parse ("[Desktop Entry]\n");
	check (empty.get_support_mime_parents () == true, "SupportMimeParents without the key");
	check (parse ("[Other]\n").get_support_mime_parents () == false,
	       "SupportMimeParents without the group");
	check (empty.contains_group (DE) == true && empty.contains_group ("Other") == false,
	       "contains_group");
	var app = parse ("[X-Application]\nOn=true\nOff=false\n");
	check (app.app_bool_value ("On") == true && app.app_bool_value ("Off") == false,
	       "app_bool_value");
}

void test_application () {
	var e = parse ("[Desktop Entry]\n"
	               + "[X-Tarnhold]\nOrganizationName=org.b\nApplicationName=B\nFlags=a;b\nOn=true\n");
	check_text (e.app_str_value ("ApplicationName"), "B", "app_str_value");
	check_list (e.app_strv_value ("Flags"), { "a", "b" }, "app_strv_value");
	check (e.app_bool_value ("On") == true && e.app_bool_value ("Flags") == false, "app_bool_value");
	check_text (e.get_application_id (), "org.b.B", "application id from the second group");
	check_text (parse ("[Desktop Entry]\n").get_application_id (), null, "no application section");

	var entry = load_example ();
	if (entry == null)
		return;
	check_text (entry.get_app_orgname (), "org.example", "OrganizationName");
	check_text (entry.get_app_name (), "Notes", "ApplicationName");
	check_text (entry.get_sandboxing (), "strict", "Sandboxing");
	check_text (entry.get_exec_dbus (), "notes --dbus", "ExecDBus");
	check_text (entry.get_data_directory (), "notes", "DataDirectory");
	check_list (entry.get_app_permissions (), { "network", "documents" }, "Permissions");
	check_text (entry.get_application_id (), "org.example.Notes", "application id");
}

int main (string[] args) {
	Test.init (ref args);
	if (args.length != 2) {
		printerr ("Usage: %s [--tap] [--keep-going] FILE.desktop\n", args[0]);
		return 2;
	}
	example_path = args[1];
	Test.add_func ("/tolvane/lifecycle", test_lifecycle);
	Test.add_func ("/tolvane/generic", test_generic);
	Test.add_func ("/tolvane/desktop-entry", test_desktop_entry);
	Test.add_func ("/tolvane/booleans", test_booleans);
	Test.add_func ("/tolvane/application", test_application);
	return Test.run ();
}
