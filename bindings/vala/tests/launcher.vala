/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* The launcher's binding over a tree of its own, found through the XDG
 * variables: the folders, the walk with desktop-file IDs, loading with its
 * reasons, the languages, and the should-show and should-autostart
 * answers, as the core's walk test does for the core. One test case per
 * family; every answer is checked, not only printed.
 * Usage: launcher [--tap] [--keep-going] */

using Tolvane;

const string DE = KeyFileDesktop.GROUP;

/* The tree: $root/home and $root/sys hold applications and autostart
 * folders; $root/none does not exist, so nothing installed on the machine
 * is walked. */
string root;

void check (bool ok, string what) {
	if (!ok) {
		printerr ("FAIL: %s\n", what);
		Test.fail ();
	}
}

void check_text (string? got, string? want, string what) {
	check (got == want, "%s: got %s, want %s".printf (what, got ?? "null", want ?? "null"));
}

string at (string relative) {
	return Path.build_filename (root, relative);
}

void write_file (string relative, string text) {
	var path = at (relative);
	DirUtils.create_with_parents (Path.get_dirname (path), 0755);
	try {
		FileUtils.set_contents (path, text);
	} catch (FileError error) {
		check (false, "%s: %s".printf (path, error.message));
	}
}

const string APP = "[Desktop Entry]\nType=Application\nExec=app\n";

void make_tree () {
	write_file ("home/applications/kde/foo.desktop", APP + "Name=Foo\nName[de]=Fu\nKeywords=a;b;\n");
	write_file ("home/applications/bar.desktop", APP + "Name=Bar\nNoDisplay=true\n");
	/* The user's copy hides the system's. */
	write_file ("home/applications/gone.desktop", APP + "Name=Gone\nHidden=true\n");
	write_file ("home/applications/readme.txt", "not an entry");
	write_file ("elsewhere/linked.desktop", APP + "Name=Linked\n");
	FileUtils.symlink (at ("elsewhere/linked.desktop"), at ("home/applications/linked.desktop"));
	FileUtils.symlink (at ("nowhere.desktop"), at ("home/applications/dangling.desktop"));
	write_file ("sys/applications/gone.desktop", APP + "Name=Shadowed\n");
	write_file ("sys/applications/kde-foo.desktop", APP + "Name=Shadowed too\n");
	write_file ("sys/applications/tarn.desktop", APP + "Name=Tarn\nOnlyShowIn=Tarn;\n");
	write_file ("home/autostart/agent.desktop", APP + "Name=Agent\nNoDisplay=true\n");
	write_file ("home/autostart/sub/skipped.desktop", APP + "Name=Skipped\n");
	Environment.set_variable ("XDG_DATA_HOME", at ("home"), true);
	Environment.set_variable ("XDG_DATA_DIRS", at ("sys") + ":" + at ("none"), true);
	Environment.set_variable ("XDG_CONFIG_HOME", at ("home"), true);
	Environment.set_variable ("XDG_CONFIG_DIRS", at ("none"), true);
	Environment.unset_variable ("XDG_CURRENT_DESKTOP");
}

/* Every call of a walk, one line each: "ID PATH" with the root written
 * ROOT, "ID PATH: CODE" for a link that cannot be followed, with the code
 * of its FileError. */
string[] walked (WalkKind kind, string[]? dirs = null) {
	string[] lines = {};
	walk (kind, dirs, (id, path, error) => {
		var line = "%s %s".printf (id ?? "(folder)", path.replace (root, "ROOT"));
		if (error != null)
			line += ": %s %d".printf (error.domain.to_string (), error.code);
		lines += line;
		return true;
	});
	return lines;
}

void check_lines (string[] got, string[] want, string what) {
	check (string.joinv ("\n", got) == string.joinv ("\n", want),
	       "%s:\n  got  %s\n  want %s".printf (what, string.joinv ("\n       ", got),
	                                           string.joinv ("\n       ", want)));
}

void test_dirs () {
	check_lines (walk_dirs (WalkKind.APPLICATIONS),
	             { at ("home/applications"), at ("sys/applications"), at ("none/applications") },
	             "the applications folders");
	check_lines (walk_dirs (WalkKind.AUTOSTART), { at ("home/autostart"), at ("none/autostart") },
	             "the autostart folders");
}

void test_walk () {
	/* Each ID once, the first folder's; a subfolder joined with '-'. */
	check_lines (walked (WalkKind.APPLICATIONS),
	             { "bar.desktop ROOT/home/applications/bar.desktop",
	               "dangling.desktop ROOT/home/applications/dangling.desktop: g-file-error-quark %d"
	               .printf (FileError.NOENT),
	               "gone.desktop ROOT/home/applications/gone.desktop",
	               "kde-foo.desktop ROOT/home/applications/kde/foo.desktop",
	               "linked.desktop ROOT/home/applications/linked.desktop",
	               "tarn.desktop ROOT/sys/applications/tarn.desktop" },
	             "the applications walk");
	/* Autostart reads no subfolder. */
	check_lines (walked (WalkKind.AUTOSTART),
	             { "agent.desktop ROOT/home/autostart/agent.desktop" }, "the autostart walk");
	/* The caller's folders, in the caller's order. */
	check_lines (walked (WalkKind.APPLICATIONS, { at ("sys/applications") }),
	             { "gone.desktop ROOT/sys/applications/gone.desktop",
	               "kde-foo.desktop ROOT/sys/applications/kde-foo.desktop",
	               "tarn.desktop ROOT/sys/applications/tarn.desktop" },
	             "a walk of the caller's folder");

	int calls = 0;
	walk (WalkKind.APPLICATIONS, null, () => {
		calls++;
		return false;
	});
	check (calls == 1, "false stops the walk after %d calls".printf (calls));
}

/* What a menu of the tree shows, through the walk, on @desktops. */
string menu (string[]? desktops) {
	string[] shown = {};
	walk (WalkKind.APPLICATIONS, null, (id, path, error) => {
		try {
			var entry = entry_load (path, KeyFileFlags.NONE);
			if (entry_should_show (entry, desktops))
				shown += id;
		} catch (Error e) {
			/* The dangling link: the walk has said why. */
		}
		return true;
	});
	return string.joinv (" ", shown);
}

struct ShowCase {
	public string keys;
	public bool shows;   /* in a menu on Tarn:Fell */
	public bool starts;  /* with a session on Tarn:Fell */
}

void test_show () {
	ShowCase[] cases = {
		{ "", true, true },
		{ "Hidden=true\n", false, false },
		{ "NoDisplay=true\n", false, true },
		{ "OnlyShowIn=Fell;\n", true, true },
		{ "OnlyShowIn=Other;\n", false, false },
		{ "NotShowIn=Fell;\n", false, false },
		/* The first current desktop that either list names decides. */
		{ "OnlyShowIn=Fell;\nNotShowIn=Tarn;\n", false, false },
		{ "TryExec=/nonexistent/app\n", false, false },
	};
	string[] desktops = { "Tarn", "Fell" };
	foreach (var c in cases) {
		try {
			var entry = entry_load_data (("[Desktop Entry]\nType=Application\nExec=app\n" + c.keys).data,
			                             KeyFileFlags.NONE);
			var what = c.keys.replace ("\n", " ");
			check (entry_should_show (entry, desktops) == c.shows, "should show: " + what);
			check (entry_should_autostart (entry, desktops) == c.starts, "should autostart: " + what);
		} catch (Error error) {
			check (false, "%s does not load: %s".printf (c.keys, error.message));
		}
	}

	/* The whole tree: a hidden user copy removes the system's entry, and
	 * null desktops are XDG_CURRENT_DESKTOP's, read at the call. */
	check_text (menu (null), "kde-foo.desktop linked.desktop", "the menu on no desktop");
	check_text (menu ({ "Tarn" }), "kde-foo.desktop linked.desktop tarn.desktop", "the menu on Tarn");
	Environment.set_variable ("XDG_CURRENT_DESKTOP", "Fell:Tarn", true);
	check_text (menu (null), "kde-foo.desktop linked.desktop tarn.desktop",
	            "the menu on XDG_CURRENT_DESKTOP");
	Environment.unset_variable ("XDG_CURRENT_DESKTOP");
}

void test_languages () {
	try {
		var entry = entry_load (at ("home/applications/kde/foo.desktop"), KeyFileFlags.KEEP_TRANSLATIONS);
		check_text (entry_locale_string (entry, DE, "Name", "de_AT"), "Fu", "Name in de_AT");
		check_text (entry_locale_string (entry, DE, "Name", "sv"), "Foo", "Name in sv");
		check_text (entry_locale_string (entry, DE, "Missing", null), null, "a missing key");
		var keywords = entry_locale_string_list (entry, DE, "Keywords", null);
		check (keywords != null && keywords.length == 2 && keywords[1] == "b",
		       "Keywords, with their length");
	} catch (Error error) {
		check (false, "foo.desktop does not load: " + error.message);
	}
}

/* Loads @relative below the root and gives "loads" or the error's domain,
 * code and message; a FileError's message, g_strerror()'s words, stands
 * as "strerror" where it does not name the path. */
string load_answer (string relative) {
	try {
		entry_load (at (relative), KeyFileFlags.NONE);
		return "loads";
	} catch (FileError error) {
		var words = error.message != "" && !(root in error.message) ? "strerror" : error.message;
		return "FileError %d: %s".printf (error.code, words);
	} catch (KeyFileError error) {
		return "KeyFileError %d: %s".printf (error.code, error.message);
	}
}

void test_errors () {
	check_text (load_answer ("missing.desktop"), "FileError %d: strerror".printf (FileError.NOENT),
	            "a missing file");
	check_text (load_answer ("home/applications/kde"), "FileError %d: strerror".printf (FileError.ISDIR),
	            "a folder");
	write_file ("other.desktop", "[Other]\nName=Other\n");
	check_text (load_answer ("other.desktop"),
	            "KeyFileError %d: No \"Desktop Entry\" group".printf (KeyFileError.GROUP_NOT_FOUND),
	            "no Desktop Entry group");
	check_text (load_answer ("home/applications/linked.desktop"), "loads", "a link to an entry");
	try {
		entry_load_data ("garbage".data, KeyFileFlags.NONE);
		check (false, "garbage loads");
	} catch (KeyFileError error) {
		check (error is KeyFileError.PARSE, "garbage is a parse error: " + error.message);
	}
}

/* Which application opens this, written last so the walks above do not
 * see its files; the user's mimeapps.list is $root/home's. */
void test_mime () {
	write_file ("home/applications/viewer.desktop", APP + "Name=Viewer\nMimeType=text/plain;\n");
	write_file ("home/mime/globs2", "50:text/plain:*.txt\n50:text/x-c++src:*.C:cs\n");
	check_text (lookup (WalkKind.APPLICATIONS, "viewer.desktop"), at ("home/applications/viewer.desktop"),
	            "lookup");
	check_text (lookup (WalkKind.APPLICATIONS, "none.desktop"), null, "lookup of nothing");
	check_text (mime_type_for_name ("NOTES.TXT"), "text/plain", "type for a name");
	check_text (mime_type_for_name ("main.C"), "text/x-c++src", "type for a cs name");
	check_text (mime_unalias ("text/plain"), "text/plain", "no alias");
	check_text (string.joinv (" ", mime_parents ("text/x-tarn")), "text/plain application/octet-stream",
	            "implicit parents");
	check_text (mime_default ("text/x-tarn", null), "viewer.desktop", "default through a parent");
	check (mime_apps ("image/x-none", {"KDE"}, MimeApps.ALL).length == 0, "no application");
	check_text (string.joinv (" ", mime_apps ("text/plain", null, MimeApps.RECOMMENDED)), "viewer.desktop",
	            "recommended");
	MimeReason reason;
	string? list;
	string through;
	check (mime_explain ("text/x-tarn", null, "viewer.desktop", out reason, out list, out through)
	       && reason == MimeReason.LISTED && list == null && through == "text/plain", "explained through a parent");
	check (!mime_explain ("image/x-none", null, "viewer.desktop", out reason, out list, out through),
	       "nothing to explain");
	try {
		mime_set_default ("text/plain", "viewer.desktop");
		string text;
		FileUtils.get_contents (at ("home/mimeapps.list"), out text);
		check_text (text, "[Default Applications]\ntext/plain=viewer.desktop;\n\n"
		            + "[Added Associations]\ntext/plain=viewer.desktop;\n", "the write");
		mime_reset ("text/plain");
	} catch (Error error) {
		check (false, "set default: " + error.message);
	}
	try {
		mime_add ("text/plain", "missing.desktop");
		check (false, "a missing application is added");
	} catch (MimeError error) {
		check (error is MimeError.NOT_INSTALLED, "not installed: " + error.message);
	} catch (Error error) {
		check (false, "not a MimeError: " + error.message);
	}
}

/* Removes @path and everything below it; links are removed, not followed. */
void remove_tree (string path) {
	if (!FileUtils.test (path, FileTest.IS_SYMLINK) && FileUtils.test (path, FileTest.IS_DIR)) {
		try {
			var dir = Dir.open (path);
			for (string? name = dir.read_name (); name != null; name = dir.read_name ())
				remove_tree (Path.build_filename (path, name));
		} catch (FileError error) {
			printerr ("%s\n", error.message);
		}
	}
	FileUtils.remove (path);
}

/* The validator: each problem with its place and code, the flags, and an
 * Exec line checked without a command. */
void test_validate () {
	var text = "[Desktop Entry]\nType=Application\nName=App\nExec=foo %u %f\nTerminal=1\n";
	string[] seen = {};
	try {
		var passed = validate_data (text.data, ValidateFlags.NONE, (p) => {
			seen += "%u:%u %s %s".printf (p.line, p.column, p.code, p.key ?? "");
		});
		check (!passed, "an entry with an error does not pass");
		check (seen.length == 2, "two problems, got %d".printf (seen.length));
		check_text (seen[0], "4:13 exec-several-file-codes Exec", "the first problem");
		check_text (seen[1], "5:10 deprecated-boolean Terminal", "the second problem");
		seen = {};
		validate_data (text.data, ValidateFlags.NO_DEPRECATED, (p) => { seen += p.code; });
		check (seen.length == 1, "NO_DEPRECATED leaves one problem");
	} catch (FileError error) {
		check (false, error.message);
	}
	try {
		validate (at ("none/missing.desktop"), ValidateFlags.NONE, null);
		check (false, "a missing file throws");
	} catch (FileError error) {
		check (error is FileError.NOENT, "a missing file is NOENT");
	}
	try {
		var entry = entry_load_data (text.data, KeyFileFlags.NONE);
		check (exec_check (entry, null, ExecFlags.NONE), "lenient takes two file codes");
		try {
			exec_check (entry, null, ExecFlags.STRICT);
			check (false, "strict refuses two file codes");
		} catch (ExecError error) {
			check (error is ExecError.SEVERAL_FILE_CODES, "the strict error's code");
		}
	} catch (Error error) {
		check (false, error.message);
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
	make_tree ();
	Test.add_func ("/launcher/dirs", test_dirs);
	Test.add_func ("/launcher/walk", test_walk);
	Test.add_func ("/launcher/show", test_show);
	Test.add_func ("/launcher/languages", test_languages);
	Test.add_func ("/launcher/errors", test_errors);
	Test.add_func ("/launcher/mime", test_mime);
	Test.add_func ("/launcher/validate", test_validate);
	int status = Test.run ();
	remove_tree (root);
	return status;
}
