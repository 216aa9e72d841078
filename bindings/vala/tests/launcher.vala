/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* The launcher's binding over a small applications tree of its own, found
 * through XDG_DATA_HOME: the folders, the walk, loading and should-show.
 * What the walk and the loader answer is the launcher tests' to check; this
 * calls every function, prints what it gets, and checks what any answer
 * must satisfy (where an answer is there at all, what the contract fixes
 * about it), so that it holds while the library is a placeholder too.
 * Usage: launcher [--tap] [--keep-going] */

using Tolvane;

const string DE = KeyFileDesktop.GROUP;

/* The tree: $root/data/applications, and an XDG_DATA_DIRS folder that does
 * not exist, so that nothing installed on the machine is walked. */
string root;

void check (bool ok, string what) {
	if (!ok) {
		printerr ("FAIL: %s\n", what);
		Test.fail ();
	}
}

void write_file (string relative, string text) {
	var path = Path.build_filename (root, relative);
	DirUtils.create_with_parents (Path.get_dirname (path), 0755);
	try {
		FileUtils.set_contents (path, text);
	} catch (FileError error) {
		check (false, "%s: %s".printf (path, error.message));
	}
}

void test_dirs () {
	string[] dirs = walk_dirs (WalkKind.APPLICATIONS);
	foreach (var dir in dirs)
		print ("# folder %s\n", dir);
	if (dirs.length > 0) {
		check (dirs[0] == Path.build_filename (root, "data", "applications"),
		       "the first folder is XDG_DATA_HOME's: " + dirs[0]);
		check (dirs.length == 2 && dirs[1] == Path.build_filename (root, "none", "applications"),
		       "then XDG_DATA_DIRS's, and nothing else");
	}
}

void test_walk () {
	string[] ids = {};
	walk (WalkKind.APPLICATIONS, null, (id, path, error) => {
		print ("# %s %s%s\n", id ?? "(folder)", path, error != null ? ": " + error.message : "");
		check (id != null && id.has_suffix (".desktop"), "an ID of a *.desktop file");
		check (error == null && FileUtils.test (path, FileTest.IS_REGULAR), path + " is a readable file");
		ids += id;
		return true;
	});
	/* In the order of their IDs, the subfolder's joined with '-'. */
	if (ids.length > 0)
		check (string.joinv (" ", ids) == "bar.desktop kde-foo.desktop",
		       "the IDs: " + string.joinv (" ", ids));

	string[] dirs = { Path.build_filename (root, "data", "applications") };
	int calls = 0;
	walk (WalkKind.APPLICATIONS, dirs, () => {
		calls++;
		return false;
	});
	check (calls <= 1, "false stops the walk");
}

void test_show () {
	string[] desktops = { "X-Test" };
	foreach (var name in new string[] { "kde/foo.desktop", "bar.desktop" }) {
		var path = Path.build_filename (root, "data", "applications", name);
		Entry? entry = null;
		try {
			entry = entry_load (path, KeyFileFlags.NONE);
		} catch (Error error) {
			check (false, "%s does not load: %s".printf (path, error.message));
			continue;
		}
		if (entry == null)
			continue;
		var label = entry_locale_string (entry, DE, "Name", null);
		var keywords = entry_locale_string_list (entry, DE, "Keywords", "de");
		bool show = entry_should_show (entry, desktops);
		bool start = entry_should_autostart (entry, desktops);
		print ("# %s: %s, keywords %s, shows %s, starts %s\n", name, label ?? "(no name)",
		       keywords != null ? string.joinv (",", keywords) : "(none)",
		       show.to_string (), start.to_string ());
		/* NoDisplay hides bar from menus, not from a session. */
		bool foo = name.has_prefix ("kde/");
		check (label == (foo ? "Foo" : "Bar"), name + ": its name");
		check (show == foo, name + ": shows in a menu");
		check (start, name + ": starts with a session");
		check (keywords != null && keywords.length == 2, name + ": two keywords");
	}
}

void test_errors () {
	try {
		Entry? entry = entry_load (Path.build_filename (root, "missing.desktop"), KeyFileFlags.NONE);
		check (entry == null, "a missing file loads");
	} catch (FileError error) {
		print ("# missing: %s\n", error.message);
		check (error is FileError.NOENT, "a missing file is NOENT");
	} catch (KeyFileError error) {
		check (false, "a missing file gives a KeyFileError: " + error.message);
	}
	try {
		Entry? entry = entry_load_data ("garbage".data, KeyFileFlags.NONE);
		check (entry == null, "garbage loads");
	} catch (KeyFileError error) {
		print ("# garbage: %s\n", error.message);
	}
}

int main (string[] args) {
	Test.init (ref args);
	try {
		root = DirUtils.make_tmp ("tolvane-launcher-XXXXXX");
	} catch (FileError error) {
		printerr ("%s\n", error.message);
		return 1;
	}
	write_file ("data/applications/kde/foo.desktop",
	       "[Desktop Entry]\nType=Application\nName=Foo\nKeywords=a;b;\nExec=foo\n");
	write_file ("data/applications/bar.desktop",
	       "[Desktop Entry]\nType=Application\nName=Bar\nKeywords=c;d;\nExec=bar\nNoDisplay=true\n");
	Environment.set_variable ("XDG_DATA_HOME", Path.build_filename (root, "data"), true);
	Environment.set_variable ("XDG_DATA_DIRS", Path.build_filename (root, "none"), true);
	Test.add_func ("/launcher/dirs", test_dirs);
	Test.add_func ("/launcher/walk", test_walk);
	Test.add_func ("/launcher/show", test_show);
	Test.add_func ("/launcher/errors", test_errors);
	int status = Test.run ();
	foreach (var name in new string[] { "data/applications/kde/foo.desktop", "data/applications/kde",
	                                    "data/applications/bar.desktop", "data/applications", "data", "" })
		FileUtils.remove (Path.build_filename (root, name));
	return status;
}
