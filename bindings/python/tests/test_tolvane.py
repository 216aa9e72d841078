# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

"""The Python module against the libraries it loads: every accessor by name
and type, loading and its errors (the one answer every caller gives), the
generic queries, ownership, the walks, what a launcher shows and starts,
and the Exec line's commands."""

import ctypes
import errno
import gc
import os
import pydoc
import re
import shlex
import socket
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import tracemalloc
from pathlib import Path

import pytest

import tolvane
from skip import TOLVANE_TEST_SKIP
from tolvane import DESKTOP_GROUP, Entry, LoadError

ROOT = Path(__file__).resolve().parents[3]
EXAMPLE = ROOT / "examples" / "notes.desktop"

try:
    from gi.repository import GLib
except ImportError:
    GLib = None
needs_gi = pytest.mark.skipif(GLib is None, reason="PyGObject is not installed")

# Every fixed-key accessor, its key, and its answer for the example file.
ACCESSORS = [
    ("app_type", "Type", "Application"),
    ("version", "Version", "1.5"),
    ("name_unlocalized", "Name", "Notes"),
    ("generic_name", "GenericName", "Note Taker"),
    ("comment", "Comment", "Write and organise notes"),
    ("icon", "Icon", "org.example.Notes"),
    ("try_exec", "TryExec", "notes"),
    ("exec", "Exec", "notes %U"),
    ("path", "Path", "/usr/share/notes"),
    ("startup_wm_class", "StartupWMClass", "Notes"),
    ("url", "URL", None),
    ("x_vorlo_service", "X-Vorlo-Service", "org.example.Notes"),
    ("service_exec", "X-Service-Exec", "notes --gapplication-service"),
    ("x_vorlo_object_path", "X-Vorlo-Object-Path", "/org/example/Notes"),
    ("x_vorlo_method", "X-Vorlo-Method", "Activate"),
    ("x_orvo_single_instance", "X-Orvo-Signle-Instance", "true"),
    ("only_show_in", "OnlyShowIn", ["GNOME", "XFCE"]),
    ("not_show_in", "NotShowIn", None),
    ("mime_type", "MimeType", ["text/plain", "text/markdown"]),
    ("categories", "Categories", ["Office", "Utility"]),
    ("no_display", "NoDisplay", False),
    ("hidden", "Hidden", False),
    ("startup_notify", "StartupNotify", True),
    ("terminal", "Terminal", False),
    ("support_mime_parents", "SupportMimeParents", True),
]
APPLICATION = [
    ("app_orgname", "OrganizationName", "org.example"),
    ("app_name", "ApplicationName", "Notes"),
    ("sandboxing", "Sandboxing", "strict"),
    ("exec_dbus", "ExecDBus", "notes --dbus"),
    ("data_directory", "DataDirectory", "notes"),
    ("app_permissions", "Permissions", ["network", "documents"]),
]
BOOLEANS = [(a, k) for a, k, v in ACCESSORS if isinstance(v, bool)]


def entry_of(text):
    return Entry.from_bytes(text)


@pytest.fixture
def example():
    return Entry.from_file(EXAMPLE)


def test_every_accessor_of_the_list_is_a_property():
    """common/accessors.def names every fixed-key accessor once: each is a
    property of its kind on its C function, with an expected answer above."""
    listed = re.findall(r"^TOLVANE_ACCESSOR \((\w+), \w+, (\w+),",
                        (ROOT / "common" / "accessors.def").read_text(), re.M)
    kinds = {"TEXT": tolvane._Text, "LIST": tolvane._List, "BOOL": tolvane._Bool,
             "BOOL_TRUE_WHEN_MISSING": tolvane._Bool}
    names = []
    for kind, function in listed:
        names.append(function.removeprefix("g_corvel_entry_").removeprefix("get_"))
        accessor = Entry.__dict__.get(names[-1])
        assert isinstance(accessor, kinds[kind]) and accessor.function == function, function
    assert sorted(names) == sorted(a for a, _, _ in ACCESSORS + APPLICATION)


def test_every_exported_function_is_bound():
    exports = set((ROOT / "tests" / "exports.txt").read_text().split())
    exports |= set((ROOT / "tests" / "launcher-exports.txt").read_text().split())
    # The module loads through the launcher, which gives the reason, takes
    # no second references, leaves the folders to the walk, raises
    # ValueError for every Exec error and lets a main loop wait on a
    # monitor's fileno().
    replaced = {"g_corvel_entry_new_from_filename", "g_corvel_entry_new_from_bytes",
                "g_corvel_entry_ref", "tolvane_walk_dirs", "tolvane_exec_error_quark",
                "tolvane_monitor_create_source"}
    assert exports - replaced == set(tolvane.BOUND_FUNCTIONS)


@pytest.mark.parametrize("attribute, key, expected", ACCESSORS + APPLICATION,
                         ids=[a[0] for a in ACCESSORS + APPLICATION])
def test_accessor(example, attribute, key, expected):
    got = getattr(example, attribute)
    assert got == expected and type(got) is type(expected)
    group = "X-Application" if (attribute, key, expected) in APPLICATION else DESKTOP_GROUP
    if attribute == "support_mime_parents":
        assert example.bool_value(group, key) is False  # its own default
    elif isinstance(expected, bool):
        assert got is example.bool_value(group, key)
    elif isinstance(expected, list):
        assert got == example.strv_value(group, key)
    else:
        assert got == example.value(group, key)


def test_help_names_each_accessors_key_and_function():
    """help() shows each property's own docstring, which names its key and
    the C function it calls, not one text for all the properties of a kind."""
    text = pydoc.render_doc(Entry, renderer=pydoc.plaintext)
    for attribute, key, _ in ACCESSORS + APPLICATION:
        descriptor = getattr(Entry, attribute)
        doc = descriptor.__doc__
        assert f'"{key}"' in doc and f"{descriptor.function}()" in doc, (attribute, doc)
        assert f" |  {attribute}\n |      {doc}\n" in text, attribute
    for attribute, key in [("name", "Name"), ("localized_generic_name", "GenericName"),
                           ("localized_comment", "Comment")]:
        assert getattr(Entry, attribute).__doc__ == (
            f'"{key}" in the current language: see g_corvel_entry_get_locale_string() '
            "in the library's reference.")


@pytest.mark.parametrize("attribute, key", BOOLEANS, ids=[a for a, _ in BOOLEANS])
@pytest.mark.parametrize("text", ["true", "false"])
def test_boolean_reads_both_ways(attribute, key, text):
    got = getattr(entry_of(f"[Desktop Entry]\n{key}={text}\n"), attribute)
    assert got is (text == "true")


def test_absent_answers():
    empty = entry_of("[Desktop Entry]\n")
    for attribute, _, expected in ACCESSORS + APPLICATION:
        want = attribute == "support_mime_parents" if isinstance(expected, bool) else None
        assert getattr(empty, attribute) == want, attribute
    assert empty.application_id is None


def test_generic_queries(example):
    e = entry_of("[Desktop Entry]\nText=a\\nb\nList=x;y\\;z;\nFlag=true\nBad=maybe\n"
                 "Name=N\nName[de]=D\n[Second]\n")
    assert e.value(DESKTOP_GROUP, "Text") == "a\nb"
    assert e.strv_value(DESKTOP_GROUP, "List") == ["x", "y;z"]
    assert e.bool_value(DESKTOP_GROUP, "Flag") is True
    assert e.bool_value(DESKTOP_GROUP, "Bad") is False
    assert e.value(None, "Text") is None and e.strv_value(None, "List") is None
    assert e.bool_value(None, "Flag") is False
    assert e.value("Missing", "Text") is None and e.value(DESKTOP_GROUP, "Missing") is None
    assert e.groups == ["Desktop Entry", "Second"]
    assert e.start_group == "Desktop Entry"
    # Translations into other languages than the current one are not kept.
    assert e.keys(DESKTOP_GROUP) == ["Text", "List", "Flag", "Bad", "Name"]
    assert e.keys("Second") == [] and e.keys("Missing") is None
    assert e.has_group("Second") and not e.has_group("Missing")
    assert e.has_key(DESKTOP_GROUP, "Bad") and not e.has_key(DESKTOP_GROUP, "Missing")


def test_locale_string_is_read_in_the_calling_language(monkeypatch):
    text = "[Desktop Entry]\nName=Notes\nName[de]=Notizen\nName[fr]=Bloc-notes\n"
    monkeypatch.setenv("LANGUAGE", "de:fr")
    both = entry_of(text)
    monkeypatch.setenv("LANGUAGE", "de")
    german = entry_of(text)
    assert german.keys(DESKTOP_GROUP) == ["Name", "Name[de]"]
    # The languages current at the call choose among those kept at load.
    assert both.locale_string(DESKTOP_GROUP, "Name") == "Notizen"
    monkeypatch.setenv("LANGUAGE", "fr")
    assert both.locale_string(DESKTOP_GROUP, "Name") == "Bloc-notes"
    # The French translation was dropped when the file was loaded in German.
    assert german.locale_string(DESKTOP_GROUP, "Name") == "Notes"
    assert german.locale_string(DESKTOP_GROUP, "Missing") is None


def test_translated_properties_follow_the_calling_language(monkeypatch):
    monkeypatch.setenv("LANGUAGE", "de:fr")
    e = entry_of("[Desktop Entry]\nName=Notes\nName[de]=Notizen\nName[fr]=Bloc-notes\n"
                 "GenericName=Editor\nGenericName[de]=Texteditor\n"
                 "Comment=Write\nComment[fr]=Écrire\nKeywords=note;text;\nKeywords[de]=Notiz;\n")
    untranslated = ("Notes", "Editor", "Write")
    for language, want in [("de", ("Notizen", "Texteditor", "Write", ["Notiz"])),
                           ("fr", ("Bloc-notes", "Editor", "Écrire", ["note", "text"]))]:
        monkeypatch.setenv("LANGUAGE", language)
        assert (e.name, e.localized_generic_name, e.localized_comment, e.keywords) == want
        assert (e.name_unlocalized, e.generic_name, e.comment) == untranslated
    empty = entry_of("[Desktop Entry]\n")
    assert (empty.name, empty.localized_generic_name, empty.localized_comment,
            empty.keywords, empty.actions) == (None,) * 5


def test_locale_string_in_a_given_language(monkeypatch, tmp_path):
    path = tmp_path / "a.desktop"
    path.write_text("[Desktop Entry]\nName=Notes\nName[de]=Notizen\nName[pt_BR]=Notas\n")
    monkeypatch.setenv("LANGUAGE", "de")
    loaded, kept = Entry.from_file(path), Entry.from_file(path, keep_translations=True)
    monkeypatch.setenv("LANGUAGE", "")
    cases = [  # language, answer of the entry loaded plainly, with every translation
        ("de", "Notizen", "Notizen"),
        ("de_AT.UTF-8", "Notizen", "Notizen"),
        ("pt_BR", "Notes", "Notas"),  # dropped by the German load
        ("pt", "Notes", "Notes"),
        ("xx", "Notes", "Notes"),
    ]
    for language, plain, every in cases:
        assert (loaded.locale_string(DESKTOP_GROUP, "Name", language),
                kept.locale_string(DESKTOP_GROUP, "Name", language)) == (plain, every), language
    assert kept.keys(DESKTOP_GROUP) == ["Name", "Name[de]", "Name[pt_BR]"]
    assert kept.locale_string(DESKTOP_GROUP, "Missing", "de") is None
    assert kept.locale_string("Missing", "Name", "de") is None
    assert Entry.from_bytes(path.read_bytes(), keep_translations=True).locale_string(
        DESKTOP_GROUP, "Name", "pt_BR") == "Notas"


def test_actions():
    e = entry_of("[Desktop Entry]\nActions=new-window;private;\n[Desktop Action new-window]\n"
                 "Name=New Window\n[Desktop Action private]\nName=Private\n")
    assert e.actions == ["new-window", "private"]
    assert entry_of("[Desktop Entry]\nActions=\n").actions == []


def test_application_section():
    e = entry_of("[Desktop Entry]\n[Tarnhold]\nApplicationName=Late\n[X-Tarnhold]\nOrganizationName=org.b\n"
                 "ApplicationName=B\nFlags=a;b\nOn=true\n")
    assert e.application_id == "org.b.B"
    assert e.app_str_value("ApplicationName") == "B"
    assert e.app_strv_value("Flags") == ["a", "b"]
    assert e.app_bool_value("On") is True and e.app_bool_value("Flags") is False
    assert entry_of("[Desktop Entry]\n[X-Application]\nOrganizationName=o\nApplicationName=\n").application_id == "o."
    none = entry_of("[Desktop Entry]\nApplicationName=N\n")
    assert (none.app_str_value("ApplicationName"), none.app_strv_value("X"),
            none.app_bool_value("X"), none.application_id) == (None, None, False, None)


def test_text_is_unicode():
    e = entry_of("[Desktop Entry]\nName=Über ✓\nCategories=Büro;\n")
    assert e.name_unlocalized == "Über ✓" and e.categories == ["Büro"]
    assert e.has_key(DESKTOP_GROUP, "Name") and not e.has_group("Büro")
    # GLib answers nothing for a value that is not UTF-8; a key name that is
    # not comes back with Python's surrogate escapes and is found by them.
    raw = entry_of(b"[Desktop Entry]\nName=\xff\nK\xff=1\n")
    assert raw.name_unlocalized is None
    assert raw.keys(DESKTOP_GROUP) == ["Name", "K\udcff"] and raw.has_key(DESKTOP_GROUP, "K\udcff")


@pytest.mark.parametrize("source", [str, Path, os.fsencode], ids=["str", "Path", "bytes"])
def test_from_file_takes_any_path(source):
    entry = Entry.from_file(source(EXAMPLE))
    assert entry.application_id == "org.example.Notes"
    assert entry.filename == str(EXAMPLE) and repr(entry) == f"<tolvane.Entry from {str(EXAMPLE)!r}>"


def test_an_entry_from_memory_has_no_file():
    entry = Entry.from_bytes(EXAMPLE.read_bytes())
    assert entry.filename is None and repr(entry) == "<tolvane.Entry from no file>"


def test_version_is_the_projects():
    meson = (ROOT / "meson.build").read_text()
    assert tolvane.__version__ == re.search(r"^project\(.*?\bversion: '([^']+)'", meson, re.S | re.M)[1]


def test_help_shows_the_constructors():
    text = pydoc.render_doc(Entry, renderer=pydoc.plaintext)
    head = text[:text.index("Methods defined here")]
    for constructor in ("Entry.from_file(path, keep_translations=False)",
                        "Entry.from_bytes(data, keep_translations=False)", "Entry.from_keyfile(key_file)"):
        assert constructor in head
    # Not the refusing call: no signature line, no __init__ or __call__.
    assert "|  Entry(" not in text and "__init__" not in text and "__call__" not in text


@pytest.mark.parametrize("kind", [bytes, bytearray, memoryview, lambda b: b.decode()],
                         ids=["bytes", "bytearray", "memoryview", "str"])
def test_from_bytes_takes_any_buffer(kind):
    assert Entry.from_bytes(kind(EXAMPLE.read_bytes())).exec == "notes %U"


def glib_load_data(data):
    return lambda kf: kf.load_from_data(data, len(data), GLib.KeyFileFlags.NONE)


# Text that GKeyFile itself refuses: its error, unchanged.
PARSE_FAILURES = [
    ("not a key file", b"garbage\n"),
    ("key before a group", b"Name=x\n"),
]


@pytest.mark.parametrize("data", [c[1] for c in PARSE_FAILURES], ids=[c[0] for c in PARSE_FAILURES])
def test_parse_failure_raises_gkeyfiles_error_and_logs_nothing(capfd, data):
    with pytest.raises(LoadError) as raised:
        Entry.from_bytes(data)
    error = raised.value
    assert str(error) == f"Could not load desktop entry from data: {error.message}"
    assert (error.domain, error.path, error.filename, error.errno, error.strerror) == (
        "g-key-file-error-quark", None, None, None, error.message)
    assert not isinstance(error, FileNotFoundError)
    if GLib is not None:
        with pytest.raises(GLib.Error) as glib:
            glib_load_data(data.decode())(GLib.KeyFile())
        assert (error.message, error.domain, error.code) == (
            glib.value.message, glib.value.domain, glib.value.code)
    assert capfd.readouterr() == ("", "")


def fifo(path):
    os.mkfifo(path)


def unix_socket(path):
    listener = socket.socket(socket.AF_UNIX)
    listener.bind(str(path))
    return listener


def device(path):
    os.symlink("/dev/null", path)


def no_desktop_group(path):
    path.write_text("[Other]\nName=x\n")


def folder(path):
    path.mkdir()


def good_link(path):
    path.symlink_to(EXAMPLE)


# The one answer every caller gives for a path (the tool, the recipes and
# this module): what the path is, the message, the exception, GError's
# domain and code, errno. Messages are GLib's under LC_ALL=C.UTF-8.
FILE, KEY_FILE = "g-file-error-quark", "g-key-file-error-quark"
FILE_INVAL, FILE_ISDIR, FILE_NOENT, KEY_FILE_GROUP_NOT_FOUND = 17, 1, 4, 4
ONE_ANSWER = [
    ("fifo", fifo, "Not a regular file", LoadError, FILE, FILE_INVAL, errno.EINVAL),
    ("socket", unix_socket, "Not a regular file", LoadError, FILE, FILE_INVAL, errno.EINVAL),
    ("device", device, "Not a regular file", LoadError, FILE, FILE_INVAL, errno.EINVAL),
    ("folder", folder, "Is a directory", LoadError, FILE, FILE_ISDIR, errno.EISDIR),
    ("missing", lambda path: None, "No such file or directory", tolvane.MissingFileError, FILE,
     FILE_NOENT, errno.ENOENT),
    ("no desktop group", no_desktop_group, 'No "Desktop Entry" group', LoadError, KEY_FILE,
     KEY_FILE_GROUP_NOT_FOUND, None),
    ("link to a good file", good_link, None, None, None, None, None),
]


@pytest.mark.parametrize("case", ONE_ANSWER, ids=[c[0] for c in ONE_ANSWER])
def test_one_answer_for_each_path(tmp_path, capfd, case):
    """Nothing blocks a load: a FIFO is turned away before it is opened."""
    _, make, message, kind, domain, code, number = case
    path = tmp_path / "x.desktop"
    kept = make(path)

    # Should the load block after all, a writer comes after 5 s: the load
    # then returns and the test fails instead of hanging.
    def unblock():
        try:
            os.close(os.open(path, os.O_WRONLY | os.O_NONBLOCK))
        except OSError:
            pass  # nobody is reading, or not a FIFO

    watchdog = threading.Timer(5, unblock)
    watchdog.daemon = True
    watchdog.start()
    start = time.monotonic()
    try:
        if kind is None:
            assert Entry.from_file(path).application_id == "org.example.Notes"
        else:
            with pytest.raises(LoadError) as raised:
                Entry.from_file(path)
            error = raised.value
            assert type(error) is kind
            assert (error.message, error.domain, error.code, error.errno) == (
                message, domain, code, number)
            assert (error.path, error.filename, error.strerror) == (str(path), str(path), message)
            assert str(error) == f'Could not load desktop entry from "{path}": {message}'
            assert isinstance(error, FileNotFoundError) == (number == errno.ENOENT)
    finally:
        watchdog.cancel()
    assert time.monotonic() - start < 5
    assert capfd.readouterr() == ("", "")
    if kept is not None:
        kept.close()


def test_text_without_a_desktop_group_does_not_load():
    for data in ["[Other]\nName=x\n", "# only a comment\n", ""]:
        with pytest.raises(LoadError) as raised:
            Entry.from_bytes(data)
        assert (raised.value.message, raised.value.domain, raised.value.code) == (
            'No "Desktop Entry" group', KEY_FILE, KEY_FILE_GROUP_NOT_FOUND)


def test_wrong_arguments_raise_and_log_nothing(capfd, example):
    with pytest.raises(ValueError):
        example.value(DESKTOP_GROUP, "Exec\0X")
    with pytest.raises(TypeError):
        example.has_group(None)
    with pytest.raises(TypeError):
        example.keys(b"Desktop Entry")
    with pytest.raises(TypeError):
        Entry()
    with pytest.raises(TypeError):
        Entry.from_keyfile(object())
    # The part before the null names a file that loads: C would see only it.
    for path in [f"{EXAMPLE}\0.bak", f"{EXAMPLE}\0.bak".encode(), Path(f"{EXAMPLE}\0")]:
        with pytest.raises(ValueError):
            Entry.from_file(path)
    for data in [5, None, [1, 2]]:  # bytes(5) would be five null bytes
        with pytest.raises(TypeError):
            Entry.from_bytes(data)
    with pytest.raises(ValueError):
        example.locale_string(DESKTOP_GROUP, "Name", "de\0")
    with pytest.raises(TypeError):
        example.should_show([b"GNOME"])
    with pytest.raises(ValueError):
        example.should_autostart(["GNO\0ME"])
    with pytest.raises(ValueError):
        example.exec_argv("/a\0b")
    with pytest.raises(TypeError):
        example.exec_argv(5)
    with pytest.raises(ValueError):
        list(tolvane.applications(["/usr\0/share"]))
    assert capfd.readouterr() == ("", "")


def put(folder, name, make=Path.touch):
    path = folder / name
    path.parent.mkdir(parents=True, exist_ok=True)
    make(path)
    return str(path)


def test_applications_walk_the_xdg_folders(tmp_path, monkeypatch):
    """The walk opens folders only: the FIFO in the tree cannot stop it,
    and a bad link is trouble that ends nothing."""
    home, first, second = tmp_path / "home", tmp_path / "first", tmp_path / "missing"
    apps = [home / "applications", first / "applications"]
    want = [
        ("Upper.desktop", put(apps[0], "Upper.desktop")),  # strcmp: capitals first
        ("folder.desktop-inner.desktop", put(apps[0], "folder.desktop/inner.desktop")),
        # "-" sorts before "/", so kde/editor.desktop is the shadowed one.
        ("kde-editor.desktop", put(apps[0], "kde-editor.desktop")),
        ("pipe.desktop", put(apps[0], "pipe.desktop", os.mkfifo)),
        ("z.desktop", put(apps[0], "z.desktop")),
        ("first.desktop", put(apps[1], "first.desktop")),
    ]
    dangling = put(apps[0], "dangling.desktop", lambda p: p.symlink_to("nowhere"))
    looping = put(apps[0], "loop.desktop", lambda p: p.symlink_to(p))
    put(apps[1], "dangling.desktop")  # a bad link still claims its ID
    put(apps[0], "kde/editor.desktop")
    put(apps[1], "z.desktop")  # shadowed by the home folder's
    for name in ["a.desktop~", "b.desktop.bak", "desktop"]:
        put(apps[0], name)
    put(apps[0], "loop", lambda p: p.symlink_to(p.parent, target_is_directory=True))
    put(tmp_path / "elsewhere", "linked.desktop")
    put(apps[0], "link", lambda p: p.symlink_to(tmp_path / "elsewhere"))
    monkeypatch.setenv("XDG_DATA_HOME", str(home))
    monkeypatch.setenv("XDG_DATA_DIRS", f"{first}:relative/path:{second}")
    assert list(tolvane.applications()) == want

    heard = []
    assert list(tolvane.applications(onerror=heard.append)) == want
    assert [(type(e), e.errno, e.strerror, e.filename) for e in heard] == [
        (FileNotFoundError, errno.ENOENT, os.strerror(errno.ENOENT), dangling),
        (OSError, errno.ELOOP, os.strerror(errno.ELOOP), looping),
    ]

    # An onerror that raises ends the iteration there, as os.walk's does.
    def refuse(error):
        raise error

    walk = tolvane.applications(onerror=refuse)
    assert next(walk) == want[0]
    with pytest.raises(FileNotFoundError):
        list(walk)

    assert list(tolvane.applications([Path(apps[1])])) == [
        ("dangling.desktop", str(apps[1] / "dangling.desktop")), want[-1],
        ("z.desktop", str(apps[1] / "z.desktop"))]


def test_autostart_reads_each_folder_alone(tmp_path, monkeypatch):
    home, system = tmp_path / "config", tmp_path / "xdg"
    want = [
        ("a.desktop", put(home / "autostart", "a.desktop")),
        ("b.desktop", put(system / "autostart", "b.desktop")),
    ]
    put(home / "autostart", "sub/c.desktop")  # not read: no subfolders
    put(system / "autostart", "a.desktop")  # the user's hides it
    put(tmp_path / "data" / "applications", "app.desktop")
    monkeypatch.setenv("XDG_CONFIG_HOME", str(home))
    monkeypatch.setenv("XDG_CONFIG_DIRS", str(system))
    monkeypatch.setenv("XDG_DATA_HOME", str(tmp_path / "data"))
    assert list(tolvane.autostart()) == want
    assert list(tolvane.autostart([system / "autostart"])) == [
        ("a.desktop", str(system / "autostart" / "a.desktop")), want[1]]




def run_unprivileged(folder, body):
    """body() in a forked child, in ``folder`` and as nobody when this is
    root; what it returns (a str) comes back through a pipe. The module and
    its libraries are loaded before the fork, so the child reads nothing of
    the checkout, and paths relative to ``folder`` spare it the folders
    above, wherever the checkout and the temporary folder live. A child
    that cannot drop root exits with TOLVANE_TEST_SKIP, as
    run_unprivileged in tests/support.h does, and the case is skipped."""
    read_end, write_end = os.pipe()
    pid = os.fork()
    if pid == 0:
        status = 1
        try:
            os.close(read_end)
            os.chdir(folder)
            if os.geteuid() == 0:
                try:
                    os.setgroups([])
                    os.setgid(65534)
                    os.setuid(65534)
                except OSError:
                    status = TOLVANE_TEST_SKIP
                    raise
            with os.fdopen(write_end, "w") as report:
                report.write(body())
            status = 0
        except BaseException:
            traceback.print_exc()
        finally:
            os._exit(status)
    os.close(write_end)
    with os.fdopen(read_end) as report:
        found = report.read()
    status = os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1])
    if status == TOLVANE_TEST_SKIP:
        pytest.skip("cannot run unprivileged")
    assert status == 0
    return found


def test_an_unreadable_folder_is_skipped_and_the_walk_goes_on(tmp_path):
    # Root reads every folder, so the walk runs as nobody.
    tmp_path.chmod(0o755)
    base = tmp_path / "applications"
    put(base, "a.desktop")
    put(base, "z/z.desktop")
    put(base, "locked/hidden.desktop")
    put(tmp_path, "gone/applications/locked-base.desktop")
    locked = [base / "locked", tmp_path / "gone" / "applications"]
    for folder in locked:
        folder.chmod(0)

    def walk():
        heard = []
        found = list(tolvane.applications(["applications", "gone/applications"],
                                          onerror=heard.append))
        return repr([found, [(e.errno, e.filename) for e in heard]])

    try:
        found = run_unprivileged(tmp_path, walk)
    finally:
        for folder in locked:
            folder.chmod(0o755)
    assert found == repr([
        [("a.desktop", "applications/a.desktop"), ("z-z.desktop", "applications/z/z.desktop")],
        [(errno.EACCES, "applications/locked"), (errno.EACCES, "gone/applications")],
    ])


@pytest.mark.parametrize("kind", [str, Path, os.fsencode, lambda p: [str(p)], lambda p: (p,)],
                         ids=["str", "Path", "bytes", "list", "tuple"])
def test_a_str_or_path_is_one_folder(tmp_path, kind):
    base = tmp_path / "applications"
    want = [("a.desktop", put(base, "a.desktop"))]
    put(base, "sub/b.desktop")
    assert list(tolvane.applications(kind(base))) == want + [("sub-b.desktop", str(base / "sub" / "b.desktop"))]
    assert list(tolvane.autostart(kind(base))) == want


# What a launcher shows and a session starts, by the reference's rules:
# the entry's own lines (after Type=Application), the desktops to ask for
# (UNSET: from XDG_CURRENT_DESKTOP, here "ubuntu:GNOME"), the answers of
# should_show and should_autostart.
UNSET = object()
SHOW = [
    ("", UNSET, True, True),
    ("Type=Link", UNSET, False, False),
    ("Hidden=true", UNSET, False, False),
    ("NoDisplay=true", UNSET, False, True),
    ("NoDisplay=false\nHidden=false", UNSET, True, True),
    ("OnlyShowIn=GNOME;XFCE;", UNSET, True, True),
    ("OnlyShowIn=KDE;", UNSET, False, False),
    ("OnlyShowIn=KDE;", ["XFCE", "KDE"], True, True),
    ("OnlyShowIn=KDE;", ("XFCE", "KDE"), True, True),
    ("OnlyShowIn=KDE;", "XFCE:KDE", True, True),
    ("OnlyShowIn=gnome;", UNSET, False, False),  # names are compared as they are
    ("OnlyShowIn=GNOME;", [], False, False),
    ("OnlyShowIn=;", UNSET, False, False),
    ("OnlyShowIn=XFCE;;", ["", "KDE"], False, False),  # "" names no desktop
    ("NotShowIn=GNOME;", UNSET, False, False),
    ("NotShowIn=KDE;", UNSET, True, True),
    ("NotShowIn=GNOME;", [], True, True),
    # The current desktops in order: the first one either list names decides.
    ("OnlyShowIn=GNOME;\nNotShowIn=ubuntu;", UNSET, False, False),
    ("OnlyShowIn=ubuntu;\nNotShowIn=GNOME;", UNSET, True, True),
    ("TryExec=sh", UNSET, True, True),
    (f"TryExec={sys.executable}", UNSET, True, True),
    ("TryExec=no-such-program-anywhere", UNSET, False, False),
    (f"TryExec={EXAMPLE}", UNSET, False, False),  # not executable
    ("TryExec=/", UNSET, False, False),  # a folder
    ("TryExec=", UNSET, True, True),  # as no TryExec
]


@pytest.mark.parametrize("lines, desktops, shown, started", SHOW,
                         ids=[f"{c[0]}-{c[1]}" for c in SHOW])
def test_should_show_and_autostart(monkeypatch, lines, desktops, shown, started):
    monkeypatch.setenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME")
    entry = entry_of(f"[Desktop Entry]\nType=Application\n{lines}\n")
    if desktops is UNSET:
        assert (entry.should_show(), entry.should_autostart()) == (shown, started)
    else:
        assert (entry.should_show(desktops), entry.should_autostart(desktops)) == (shown, started)
    assert type(entry.should_show()) is bool and type(entry.should_autostart()) is bool


# The parts of should_show on their own: the entry's lines, the desktops,
# the answers of show_in and try_exec_found. Each part ignores the other's rule
# and Type, Hidden and NoDisplay.
PARTS = [
    ("Type=Link\nHidden=true\nNoDisplay=true", UNSET, True, True),
    ("OnlyShowIn=KDE;\nTryExec=no-such-program-anywhere", UNSET, False, False),
    ("OnlyShowIn=KDE;\nTryExec=sh", "XFCE:KDE", True, True),
    ("NotShowIn=GNOME;\nTryExec=sh", UNSET, False, True),
    ("NotShowIn=GNOME;\nTryExec=/", [], True, False),
    ("OnlyShowIn=;\nTryExec=", UNSET, False, True),
]


@pytest.mark.parametrize("lines, desktops, shown_in, found", PARTS,
                         ids=[f"{c[0]}-{c[1]}" for c in PARTS])
def test_show_in_and_try_exec_found(monkeypatch, lines, desktops, shown_in, found):
    monkeypatch.setenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME")
    entry = entry_of(f"[Desktop Entry]\nType=Application\n{lines}\n")
    show_in = entry.show_in() if desktops is UNSET else entry.show_in(desktops)
    assert (show_in, entry.try_exec_found()) == (shown_in, found)
    assert type(show_in) is bool and type(entry.try_exec_found()) is bool


def test_current_desktops_are_read_at_each_call(monkeypatch):
    only = entry_of("[Desktop Entry]\nType=Application\nOnlyShowIn=GNOME;\n")
    never = entry_of("[Desktop Entry]\nType=Application\nNotShowIn=GNOME;\n")
    monkeypatch.delenv("XDG_CURRENT_DESKTOP", raising=False)
    assert (only.should_show(), never.should_show()) == (False, True)
    monkeypatch.setenv("XDG_CURRENT_DESKTOP", "GNOME")
    assert (only.should_show(), never.should_show()) == (True, False)
    monkeypatch.setenv("XDG_CURRENT_DESKTOP", "")
    assert not entry_of("[Desktop Entry]\nType=Application\nOnlyShowIn=;\n").should_show()


# Exec lines and the commands the library gives for the targets
# "/a b" and "file:///c%20d", as the reference's rules say.
TARGETS = ("/a b", "file:///c%20d")
EXEC = [
    ("notes %U", [["notes", "/a b", "file:///c%20d"]]),
    ("notes %u", [["notes", "/a b"], ["notes", "file:///c%20d"]]),
    ("notes %F", [["notes", "/a b", "/c d"]]),
    ("notes %f --end", [["notes", "/a b", "--end"], ["notes", "/c d", "--end"]]),
    ("notes", [["notes"]]),  # no file code: it opens no file
    ('notes --name="A B" 100%%', [["notes", "--name=A B", "100%"]]),
    ("notes %i %c %k", [["notes", "--icon", "org.example.Notes", "Notes", "FILE"]]),
    ('notes "a\\\\\\\\b"', [["notes", "a\\b"]]),  # \\\\ in the file is one backslash
    ('sh -c "notes %f"', [["sh", "-c", "notes '/a b'"], ["sh", "-c", "notes '/c d'"]]),
    ("notes %d %n %x", [["notes"]]),  # deprecated and unknown codes go
    ("notes --x=%F.txt", [["notes", "--x=/a b", "/c d.txt"]]),
    ('notes "unclosed', "a quote that is not closed at column 7"),
    ("notes \\\\", "the line ends after a backslash at column 7"),
    ('""', "an empty program's name at column 1"),
    ("  ", "no program at column 1"),
]


@pytest.mark.parametrize("line, want", EXEC, ids=[c[0] for c in EXEC])
def test_exec_argv(tmp_path, line, want):
    path = tmp_path / "notes.desktop"
    path.write_bytes(EXAMPLE.read_bytes().replace(b"Exec=notes %U", f"Exec={line}".encode()))
    loaded, parsed = Entry.from_file(path), Entry.from_bytes(path.read_bytes())
    if isinstance(want, str):
        for entry in loaded, parsed:
            with pytest.raises(ValueError, match=f"^{re.escape(want)}$"):
                entry.exec_argv(*TARGETS)
        return
    assert loaded.exec_argv(*TARGETS) == [[str(path) if a == "FILE" else a for a in c] for c in want]
    # %k is the file: an entry from memory has none.
    assert parsed.exec_argv(*TARGETS) == [[a for a in c if a != "FILE"] for c in want]


def test_exec_argv_of_an_action_and_its_targets():
    e = entry_of("[Desktop Entry]\nType=Application\nName=Notes\nIcon=n\nExec=notes\nActions=new;\n"
                 "[Desktop Action new]\nName=New\nExec=notes --new %c %i %F\n")
    assert e.exec_argv(action="new") == [["notes", "--new", "Notes", "--icon", "n"]]
    # Any path-like target, and a name that is not UTF-8, come back as given.
    assert e.exec_argv(Path("/x"), b"/y\xff", "/\udcfe", action="new") == [
        ["notes", "--new", "Notes", "--icon", "n", "/x", "/y\udcff", "/\udcfe"]]
    assert e.exec_argv() == e.exec_argv("/ignored") == [["notes"]]
    for action in ["missing", "new\0"]:
        with pytest.raises(ValueError, match="^no Exec key$|null"):
            e.exec_argv(action=action)
    with pytest.raises(ValueError, match="^no Exec key$"):
        entry_of("[Desktop Entry]\nType=Application\nName=x\n").exec_argv()


# The strict reading: a line that keeps the Exec rules gives the lenient
# commands, each departure is refused with its column.
STRICT = [
    ("a line that keeps the rules", "notes --x %U", [["notes", "--x", "/a b", "file:///c%20d"]]),
    ("a field code in quotes", 'sh -c "notes %f"', None),
    ("an unknown code", "notes %z", None),
    ("a reserved character", "notes a;b", None),
    ("two file codes", "notes %f %u", None),
]


@pytest.mark.parametrize("line, want", [c[1:] for c in STRICT], ids=[c[0] for c in STRICT])
def test_exec_argv_strict(line, want):
    entry = entry_of(f"[Desktop Entry]\nType=Application\nExec={line}\n")
    if want is None:
        with pytest.raises(ValueError, match=" column "):
            entry.exec_argv(*TARGETS, strict=True)
        entry.exec_argv(*TARGETS)  # lenient takes it
    else:
        assert entry.exec_argv(*TARGETS, strict=True) == entry.exec_argv(*TARGETS) == want


# Entries and lines that start nothing in either mode, as GIO starts
# nothing for them: the entry, and the action asked for.
REFUSED = [
    ("a line that does not split", "[Desktop Entry]\nType=Application\nExec=rec %\"\n", None),
    ("an action that Actions does not list",
     "[Desktop Entry]\nType=Application\nExec=app\nActions=new;\n"
     "[Desktop Action new]\nExec=app --new\n[Desktop Action other]\nExec=app --other\n", "other"),
    ("an action without Actions",
     "[Desktop Entry]\nType=Application\nExec=app\n[Desktop Action new]\nExec=app --new\n", "new"),
    ("a Link", "[Desktop Entry]\nType=Link\nExec=app\n", None),
    ("a Type that is not exactly Application", "[Desktop Entry]\nType=application\nExec=app\n", None),
    ("a first group other than Desktop Entry",
     "[Other]\nExec=x\n[Desktop Entry]\nType=Application\nExec=app\n", None),
]


@pytest.mark.parametrize("text, action", [c[1:] for c in REFUSED], ids=[c[0] for c in REFUSED])
@pytest.mark.parametrize("strict", [False, True], ids=["lenient", "strict"])
def test_exec_argv_refused(text, action, strict):
    with pytest.raises(ValueError):
        entry_of(text).exec_argv("/a", action=action, strict=strict)


def test_exec_argv_drops_an_empty_target():
    entry = entry_of("[Desktop Entry]\nType=Application\nExec=app %f\n")
    assert entry.exec_argv("", "/a", "") == [["app", "/a"]]
    assert entry.exec_argv("") == [["app"]]


# Targets that would end their quoting, or run a command, if they were
# pasted into the line; and the places a field code can stand: bare, in
# quotes, and inside the shell text of sh -c in either quotes. Each line
# prints its one target between brackets, so running the command shows
# whether the target came out whole. Inside quotes the value is one word
# of the shell text the quotes hold, which for printf alone (SHELL_WORD)
# is the argument itself.
HOSTILE = [
    ("a double quote", 'a" --output=/etc/passwd "b'),
    ("a single quote", "it's '; id; '"),
    ("a semicolon", "/tmp/x;id"),
    ("command substitution", "$(id)"),
    ("a backquote", "`id`"),
    ("a newline", "a\nid"),
    ("a backslash", 'a\\" b\\'),
]
SHELL_WORD = 'printf [%%s] "%@"'
PLACES = [
    "printf [%%s] %@",
    SHELL_WORD,
    "sh -c 'printf \"[%%s]\" %@'",
    "sh -c \"printf '[%%s]' %@\"",
]


@pytest.mark.parametrize("target", [c[1] for c in HOSTILE], ids=[c[0] for c in HOSTILE])
def test_a_hostile_target_comes_out_whole(tmp_path, target):
    for place in PLACES:
        for code in "fFuU":
            line = place.replace("@", code)
            entry = entry_of(f"[Desktop Entry]\nType=Application\nExec={line}\n")
            commands = entry.exec_argv(target)
            assert len(commands) == 1, line
            if place == SHELL_WORD:
                assert shlex.split(commands[0][-1]) == [target], line
                continue
            run = subprocess.run(commands[0], cwd=tmp_path, capture_output=True, text=True,
                                 timeout=60)
            assert (line, run.returncode, run.stdout) == (line, 0, f"[{target}]")


@needs_gi
def test_from_keyfile_takes_any_key_file():
    """The one way to an entry of a key file without a "Desktop Entry"
    group: it answers, and never shows."""
    for text, groups, start in [("# only a comment\n", [], None),
                                ("[Other]\nType=Application\n", ["Other"], "Other")]:
        kf = GLib.KeyFile()
        kf.load_from_data(text, len(text), GLib.KeyFileFlags.NONE)
        entry = Entry.from_keyfile(kf)
        assert (entry.groups, entry.start_group, entry.support_mime_parents) == (groups, start, False)
        assert not entry.should_show([]) and not entry.should_autostart([])


@needs_gi
def test_from_keyfile_shares_the_key_file():
    kf = GLib.KeyFile()
    kf.load_from_file(str(EXAMPLE), GLib.KeyFileFlags.NONE)
    entry = Entry.from_keyfile(kf)
    kf.set_string(DESKTOP_GROUP, "Exec", "changed")
    del kf
    gc.collect()
    # The entry holds its own reference on the key file.
    assert entry.exec == "changed" and entry.application_id == "org.example.Notes"


@needs_gi
def test_answers_match_gkeyfile_over_the_corpus():
    # The files the C tests read: TOLVANE_CORPUS, else -Dcorpus, else the
    # applications folders, each walked as a launcher walks it.
    # Meson passes an empty -Dcorpus on, which stands for none.
    folder = os.environ.get("TOLVANE_CORPUS") or os.environ.get("TOLVANE_CORPUS_OPTION") or None
    files = [path for _, path in tolvane.applications(None if folder is None else [folder])]
    if not files:
        pytest.skip(f"no desktop entries in {folder or 'the XDG applications folders'}: "
                    "set TOLVANE_CORPUS or configure with -Dcorpus=FOLDER")
    for path in files:
        kf = GLib.KeyFile()
        kf.load_from_file(str(path), GLib.KeyFileFlags.NONE)
        entry = Entry.from_file(path)
        assert entry.groups == kf.get_groups()[0], path
        for group in entry.groups:
            assert entry.keys(group) == kf.get_keys(group)[0], path
            for key in entry.keys(group):
                try:
                    want = kf.get_string(group, key)
                except GLib.Error:
                    want = None
                assert entry.value(group, key) == want, (path, group, key)


def c_heap_in_use():
    """Bytes in use in the C heap, from glibc's mallinfo2 (mallinfo before
    glibc 2.33, whose int fields are enough here)."""
    libc = ctypes.CDLL(None)
    function, field = (libc.mallinfo2, ctypes.c_size_t) if hasattr(libc, "mallinfo2") \
        else (libc.mallinfo, ctypes.c_int)

    class Mallinfo(ctypes.Structure):
        _fields_ = [(name, field) for name in
                    "arena ordblks smblks hblks hblkhd usmblks fsmblks uordblks "
                    "fordblks keepcost".split()]
    function.restype = Mallinfo
    info = function()
    return info.uordblks + info.hblkhd


def rss():
    return int(re.search(r"VmRSS:\s+(\d+)", Path("/proc/self/status").read_text())[1]) * 1024


def under_valgrind():
    return "vgpreload" in Path("/proc/self/maps").read_text()


def every_question(entry):
    for attribute, _, _ in ACCESSORS + APPLICATION:
        getattr(entry, attribute)
    entry.application_id, entry.groups, entry.start_group, entry.keys(DESKTOP_GROUP)
    entry.locale_string(DESKTOP_GROUP, "Name"), entry.value(DESKTOP_GROUP, "Exec")
    entry.strv_value(DESKTOP_GROUP, "Categories"), entry.app_strv_value("Permissions")
    entry.app_str_value("Sandboxing"), entry.has_key(DESKTOP_GROUP, "Exec")
    entry.name, entry.keywords, entry.actions, entry.should_show([]), entry.filename, repr(entry)
    entry.locale_string(DESKTOP_GROUP, "Name", "de"), entry.should_autostart(["GNOME"])
    entry.exec_argv("/a", "file:///b"), entry.should_show()


@pytest.mark.skipif(under_valgrind(), reason="valgrind checks the leaks itself")
def test_long_loop_leaks_nothing():
    data = EXAMPLE.read_bytes()

    def loop(rounds):
        for _ in range(rounds):
            every_question(Entry.from_bytes(data))
            every_question(Entry.from_file(EXAMPLE))
            with pytest.raises(LoadError):
                Entry.from_bytes(b"garbage")
            with pytest.raises(LoadError):
                Entry.from_file(ROOT)
            with pytest.raises(ValueError):
                entry_of("[Desktop Entry]\nExec=\"a\n").exec_argv()
            list(tolvane.applications([EXAMPLE.parent]))
        gc.collect()

    # Caches of Python and GLib settle during the first rounds (GLib 2.84
    # and Python 3.13 grew by 80 KiB in the 10000 after a warm-up of 1000,
    # and not at all in the next 10000).
    loop(10000)
    tracemalloc.start()
    python_before, c_before, rss_before = tracemalloc.get_traced_memory()[0], c_heap_in_use(), rss()
    loop(10000)
    python_growth = tracemalloc.get_traced_memory()[0] - python_before
    tracemalloc.stop()
    c_growth, rss_growth = c_heap_in_use() - c_before, rss() - rss_before
    print(f"after 10000 rounds: Python heap {python_growth:+} B, C heap {c_growth:+} B, "
          f"RSS {rss_growth:+} B")
    # One string or one entry left behind per round would be 10000 of them:
    # at least 160 KiB of C heap even on a 32-bit machine, whose smallest
    # block is 16 bytes. Less than that is the allocator's own keeping
    # (71 KiB once, in a package build running 15 tests on two busy cores).
    assert python_growth < 64 * 1024
    assert c_growth < 128 * 1024
    assert rss_growth < 4 * 1024 * 1024


def test_readme_example(tmp_path):
    """The README's Python example, as a reader would copy it out: a
    launcher's scan of a folder that holds one application it shows, and
    what it leaves out without a word (a hidden entry, a broken file, a
    FIFO that must not block the scan)."""
    readme = (ROOT / "README.md").read_text()
    code = re.search(r"^```python\n(.*?)^```$", readme, re.S | re.M)[1]
    folder = tmp_path / "data" / "applications"
    folder.mkdir(parents=True)
    (folder / "org.example.Notes.desktop").write_bytes(EXAMPLE.read_bytes())
    (folder / "hidden.desktop").write_text("[Desktop Entry]\nType=Application\nName=H\n"
                                           "Exec=h\nNoDisplay=true\n")
    (folder / "broken.desktop").write_text("garbage\n")
    os.mkfifo(folder / "pipe.desktop")
    (tmp_path / "notes").write_text("#!/bin/sh\n")
    (tmp_path / "notes").chmod(0o755)  # TryExec=notes
    env = dict(os.environ, XDG_DATA_HOME=str(tmp_path / "data"),
               XDG_DATA_DIRS=str(tmp_path / "none"), XDG_CURRENT_DESKTOP="GNOME",
               LANGUAGE="de", PATH=f"{tmp_path}:{os.environ.get('PATH', '')}")
    run = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True,
                         text=True, check=True, timeout=60)
    assert run.stdout == "Notizen: notes %U (org.example.Notes.desktop)\n" and run.stderr == ""


# Which application opens this: the Python side of each function, on a
# small XDG tree; the rules are the library's and its own tests'.
@pytest.fixture
def mime_tree(tmp_path, monkeypatch):
    app = "[Desktop Entry]\nType=Application\nName=App\nExec=true %f\nMimeType={}\n"
    files = {
        "data/applications/csrc.desktop": app.format("text/x-csrc;"),
        "data/applications/plain.desktop": app.format("text/plain;"),
        "data/applications/strict.desktop": app.format("text/plain;")
        + "SupportMimeParents=false\n",
        "data/mime/subclasses": "text/x-csrc text/plain\n",
        "data/mime/aliases": "text/x-c text/x-csrc\n",
        "data/mime/globs2": "50:text/x-csrc:*.c\n50:text/x-c++src:*.C:cs\n",
    }
    for name, text in files.items():
        (tmp_path / name).parent.mkdir(parents=True, exist_ok=True)
        (tmp_path / name).write_text(text)
    for variable, folder in [("XDG_DATA_HOME", "data"), ("XDG_DATA_DIRS", "none"),
                             ("XDG_CONFIG_HOME", "config"), ("XDG_CONFIG_DIRS", "none")]:
        monkeypatch.setenv(variable, str(tmp_path / folder))
    monkeypatch.delenv("XDG_CURRENT_DESKTOP", raising=False)
    return tmp_path


def test_mime_answers(mime_tree):
    assert tolvane.lookup("plain.desktop") == str(mime_tree / "data/applications/plain.desktop")
    assert tolvane.lookup("none.desktop") is None
    assert tolvane.type_for_name("main.C") == "text/x-c++src"
    assert tolvane.type_for_name(b"x.c") == "text/x-csrc"
    assert tolvane.type_for_name("README") is None
    assert tolvane.unalias("text/x-c") == "text/x-csrc"
    assert tolvane.mime_parents("text/x-c") == ["text/plain", "application/octet-stream"]
    assert tolvane.default_for_type("text/x-csrc") == "csrc.desktop"
    assert tolvane.apps_for_type("text/x-csrc") == ["csrc.desktop", "plain.desktop"]
    assert tolvane.apps_for_type("text/x-csrc", "fallback") == ["plain.desktop"]
    assert tolvane.apps_for_type("image/png", "recommended", desktops=["KDE"]) == []
    with pytest.raises(ValueError):
        tolvane.apps_for_type("text/plain", "some")


def test_mime_explained(mime_tree):
    user = mime_tree / "config" / "mimeapps.list"
    user.parent.mkdir()
    user.write_text("[Default Applications]\ntext/x-csrc=plain.desktop;\n"
                    "[Added Associations]\ntext/x-csrc=plain.desktop;\n")
    explained = tolvane.explain_apps_for_type("text/x-c", desktops="GNOME")
    assert explained == [
        tolvane.MimeApp("plain.desktop", "default", str(user), "text/x-csrc"),
        tolvane.MimeApp("csrc.desktop", "listed", None, "text/x-csrc"),
    ]
    assert [app.id for app in explained] == tolvane.apps_for_type("text/x-c")
    user.unlink()
    assert tolvane.explain_apps_for_type("text/x-csrc")[1] == (
        "plain.desktop", "listed", None, "text/plain")
    assert tolvane.explain_apps_for_type("image/png") == []


def test_mime_writes_and_their_errors(mime_tree):
    user = mime_tree / "config" / "mimeapps.list"
    # The default is added as an association too, so it counts.
    tolvane.set_default_for_type("text/x-csrc", "plain.desktop")
    assert tolvane.default_for_type("text/x-csrc", "GNOME:KDE") == "plain.desktop"
    tolvane.remove_association("text/x-csrc", "plain.desktop")
    assert tolvane.default_for_type("text/x-csrc") == "csrc.desktop"
    assert tolvane.apps_for_type("text/x-csrc", "recommended") == ["csrc.desktop"]
    tolvane.add_association("text/x-csrc", "strict.desktop")
    assert tolvane.apps_for_type("text/x-csrc", "recommended") == [
        "strict.desktop", "csrc.desktop"]
    tolvane.reset_associations("text/x-csrc")
    assert user.read_text() == (
        "[Default Applications]\n\n[Added Associations]\n\n[Removed Associations]\n"
    )
    with pytest.raises(tolvane.MimeError) as refused:
        tolvane.set_default_for_type("text/plain", "missing.desktop")
    assert refused.value.domain == tolvane.MIME_ERROR_DOMAIN
    assert "missing.desktop" in str(refused.value)
    user.unlink()
    user.symlink_to(mime_tree / "elsewhere")
    with pytest.raises(OSError) as not_regular:
        tolvane.reset_associations("text/plain")
    assert not_regular.value.errno == errno.EINVAL
    assert user.is_symlink()


def wait_for_changes(monitor, timeout=5.0):
    """What the monitor reports once its descriptor is readable, as a
    selectors loop would; [] when nothing came within ``timeout``."""
    import selectors

    with selectors.DefaultSelector() as selector:
        selector.register(monitor, selectors.EVENT_READ)
        if not selector.select(timeout):
            return []
    return monitor.dispatch()


def test_monitor_reports_each_change_with_the_file_that_wins(tmp_path):
    home, system = tmp_path / "home", tmp_path / "system"
    shadowed = put(system, "a.desktop")
    with tolvane.Monitor(folders=[home, system]) as monitor:
        mine = put(home, "a.desktop")  # the home folder, made later, wins
        assert wait_for_changes(monitor) == [("a.desktop", mine)]
        os.unlink(mine)
        assert wait_for_changes(monitor) == [("a.desktop", shadowed)]
        os.unlink(shadowed)
        assert wait_for_changes(monitor) == [("a.desktop", None)]
        put(system, "kde/b.desktop")
        put(system, "c.txt")
        assert [i for i, _ in wait_for_changes(monitor)] == ["kde-b.desktop"]
        assert monitor.dispatch() == []
    with pytest.raises(ValueError):
        monitor.fileno()


def test_monitor_in_asyncio(tmp_path):
    import asyncio

    async def first_changes():
        loop = asyncio.get_running_loop()
        done = loop.create_future()
        with tolvane.Monitor("autostart", [tmp_path]) as monitor:
            loop.add_reader(monitor, lambda: done.set_result(monitor.dispatch()))
            put(tmp_path, "sub/ignored.desktop")  # autostart reads no subfolder
            put(tmp_path, "a.desktop")
            try:
                return await asyncio.wait_for(done, 5)
            finally:
                loop.remove_reader(monitor)

    assert asyncio.run(first_changes()) == [("a.desktop", str(tmp_path / "a.desktop"))]


def test_monitor_arguments():
    with pytest.raises(ValueError, match="applications"):
        tolvane.Monitor("menus")
    with pytest.raises(ValueError):
        tolvane.Monitor(folders=["a\0b"])
    monitor = tolvane.Monitor(folders=[])
    assert monitor.fileno() >= 0 and monitor.dispatch() == []
    monitor.close()
    monitor.close()


# ---- The validator ----

def _validate_cases():
    import codecs
    cases = []
    for line in (ROOT / "tests" / "validate-cases.txt").read_text().splitlines():
        if not line or line.startswith("#"):
            continue
        name, code, severity, line_no, column, _also, _differs, file, text = line.split("\t")
        cases.append(pytest.param(code, severity, int(line_no), int(column), file,
                                  codecs.escape_decode(text.encode())[0], id=name))
    return cases


@pytest.mark.parametrize("code, severity, line, column, file, text", _validate_cases())
def test_validate_table_gives_each_code_at_its_place(tmp_path, code, severity, line,
                                                      column, file, text):
    # The file's name matters to some rules; bytes are the text itself.
    path = tmp_path / file
    path.write_bytes(text)
    for problems in (tolvane.validate(path), tolvane.validate(str(path)),
                     tolvane.validate(text) if file == "org.example.App.desktop" else None):
        if problems is None:
            continue
        found = [p for p in problems if p.code == code]
        assert found, problems
        assert (found[0].severity, found[0].line, found[0].column) == (severity, line, column)


def test_validate_fields_and_flags():
    text = b"[Desktop Entry]\nType=Application\nName=App\nExec=app\nTerminal=1\nKeywords=a\n"
    problems = tolvane.validate(text)
    assert [p.code for p in problems] == ["deprecated-boolean", "list-without-semicolon"]
    p = problems[0]
    assert isinstance(p, tolvane.Problem)
    assert (p.group, p.key, p.severity) == ("Desktop Entry", "Terminal", "warning")
    assert "deprecated" in p.message
    assert tolvane.validate(text, hints=False, deprecated=False) == []
    assert tolvane.validate(b"[Desktop Entry]\nType=Application\nName=App\nExec=app\n") == []


def test_validate_read_errors_raise(tmp_path):
    with pytest.raises(tolvane.MissingFileError):
        tolvane.validate(tmp_path / "missing.desktop")
    with pytest.raises(LoadError):
        tolvane.validate(tmp_path)
    with pytest.raises(LoadError):
        tolvane.validate(b"#" * (1024 * 1024 + 1))


def test_exec_check_raises_as_exec_argv():
    e = entry_of("[Desktop Entry]\nType=Application\nName=A\nExec=app %f %u\n")
    e.exec_check()
    with pytest.raises(ValueError, match="second file field code"):
        e.exec_check(strict=True)
