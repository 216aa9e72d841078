# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

"""The Python module against the library it loads: every accessor by name
and type, loading and its errors, the generic queries, ownership, the walk
of the applications folders and what a launcher shows."""

import ctypes
import errno
import gc
import os
import pydoc
import re
import socket
import subprocess
import sys
import threading
import time
import tracemalloc
from pathlib import Path

import pytest

import tolvane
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
    """src/accessors.def names every fixed-key accessor once: each is a
    property of its kind on its C function, with an expected answer above."""
    listed = re.findall(r"^TOLVANE_ACCESSOR \((\w+), \w+, (\w+),",
                        (ROOT / "src" / "accessors.def").read_text(), re.M)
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
    # The module loads through GKeyFile itself, so that it can raise GLib's
    # reason, and takes no second references.
    replaced = {"g_corvel_entry_new_from_filename", "g_corvel_entry_new_from_bytes",
                "g_corvel_entry_ref"}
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
    assert entry_of("[Other]\n").support_mime_parents is False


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
    assert entry_of("# only a comment\n").start_group is None
    assert entry_of("").groups == []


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
    e = entry_of("[Tarnhold]\nApplicationName=Late\n[X-Tarnhold]\nOrganizationName=org.b\n"
                 "ApplicationName=B\nFlags=a;b\nOn=true\n")
    assert e.application_id == "org.b.B"
    assert e.app_str_value("ApplicationName") == "B"
    assert e.app_strv_value("Flags") == ["a", "b"]
    assert e.app_bool_value("On") is True and e.app_bool_value("Flags") is False
    assert entry_of("[X-Application]\nOrganizationName=o\nApplicationName=\n").application_id == "o."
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


def glib_load_file(path):
    return lambda kf: kf.load_from_file(str(path), GLib.KeyFileFlags.NONE)


def glib_load_data(data):
    return lambda kf: kf.load_from_data(data, len(data), GLib.KeyFileFlags.NONE)


# What fails, how GLib itself fails on it, the path and errno of the error.
LOAD_FAILURES = [
    ("missing file", lambda: Entry.from_file("/nonexistent/x.desktop"),
     glib_load_file("/nonexistent/x.desktop"), "/nonexistent/x.desktop", errno.ENOENT),
    ("folder", lambda: Entry.from_file(ROOT), glib_load_file(ROOT), str(ROOT), None),
    ("not a key file", lambda: Entry.from_bytes(b"garbage\n"), glib_load_data("garbage\n"),
     None, None),
    ("key before a group", lambda: Entry.from_bytes("Name=x\n"), glib_load_data("Name=x\n"),
     None, None),
]


@pytest.mark.parametrize("case", LOAD_FAILURES, ids=[c[0] for c in LOAD_FAILURES])
def test_load_failure_raises_glibs_reason_and_logs_nothing(capfd, case):
    _, load, glib_load, path, code = case
    with pytest.raises(LoadError) as raised:
        load()
    error = raised.value
    source = "data" if path is None else f'"{path}"'
    assert error.message and str(error) == f"Could not load desktop entry from {source}: {error.message}"
    assert error.domain in ("g-file-error-quark", "g-key-file-error-quark")
    assert (error.path, error.filename, error.errno, error.strerror) == (path, path, code, error.message)
    # A missing file is the OSError that Python raises for one.
    assert isinstance(error, OSError) and isinstance(error, FileNotFoundError) == (code == errno.ENOENT)
    if GLib is not None:
        with pytest.raises(GLib.Error) as glib:
            glib_load(GLib.KeyFile())
        assert (error.message, error.domain, error.code) == (
            glib.value.message, glib.value.domain, glib.value.code)
    assert capfd.readouterr() == ("", "")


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
    assert capfd.readouterr() == ("", "")


def fifo(path):
    os.mkfifo(path)


def unix_socket(path):
    listener = socket.socket(socket.AF_UNIX)
    listener.bind(str(path))
    return listener


def device(path):
    os.symlink("/dev/null", path)


@pytest.mark.parametrize("make", [fifo, unix_socket, device])
def test_nothing_blocks_a_load(tmp_path, capfd, make):
    """GLib's open() would wait for a writer on a FIFO; a file that is
    neither a regular file nor a folder is refused in GLib's words for a
    folder, before anything opens it."""
    with pytest.raises(LoadError) as folder:
        Entry.from_file(tmp_path)
    path = tmp_path / "x.desktop"
    kept = make(path)

    # Should the load block after all, a writer comes after 5 s: the load
    # then returns and the test fails instead of hanging.
    def unblock():
        try:
            os.close(os.open(path, os.O_WRONLY | os.O_NONBLOCK))
        except OSError:
            pass  # nobody is reading

    watchdog = threading.Timer(5, unblock)
    watchdog.daemon = True
    watchdog.start()
    start = time.monotonic()
    try:
        with pytest.raises(LoadError) as raised:
            Entry.from_file(path)
    finally:
        watchdog.cancel()
    assert time.monotonic() - start < 5
    error = raised.value
    assert (error.message, error.domain, error.code) == (
        folder.value.message, folder.value.domain, folder.value.code)
    assert error.path == str(path) and not isinstance(error, FileNotFoundError)
    assert capfd.readouterr() == ("", "")
    if kept is not None:
        kept.close()


def test_applications_walk_the_xdg_folders(tmp_path, monkeypatch):
    """The walk opens folders only: the FIFO in the tree cannot stop it."""
    home, first, second = tmp_path / "home", tmp_path / "first", tmp_path / "missing"

    def put(folder, name, make=Path.touch):
        path = folder / "applications" / name
        path.parent.mkdir(parents=True, exist_ok=True)
        make(path)
        return str(path)

    want = [
        ("Upper.desktop", put(home, "Upper.desktop")),  # strcmp: capitals first
        ("dangling.desktop", put(home, "dangling.desktop", lambda p: p.symlink_to("nowhere"))),
        ("folder.desktop-inner.desktop", put(home, "folder.desktop/inner.desktop")),
        # "-" sorts before "/", so kde/editor.desktop is the shadowed one.
        ("kde-editor.desktop", put(home, "kde-editor.desktop")),
        ("pipe.desktop", put(home, "pipe.desktop", os.mkfifo)),
        ("z.desktop", put(home, "z.desktop")),
        ("first.desktop", put(first, "first.desktop")),
    ]
    put(home, "kde/editor.desktop")
    put(first, "z.desktop")  # shadowed by the home folder's
    for name in ["a.desktop~", "b.desktop.bak", "desktop"]:
        put(home, name)
    put(home, "loop", lambda p: p.symlink_to(p.parent, target_is_directory=True))
    elsewhere = tmp_path / "elsewhere"
    put(elsewhere, "linked.desktop")
    put(home, "link", lambda p: p.symlink_to(elsewhere / "applications"))
    monkeypatch.setenv("XDG_DATA_HOME", str(home))
    monkeypatch.setenv("XDG_DATA_DIRS", f"{first}:relative/path:{second}")
    assert list(tolvane.applications()) == want
    assert list(tolvane.applications([Path(first, "applications")])) == [
        ("first.desktop", want[-1][1]), ("z.desktop", str(first / "applications" / "z.desktop"))]


def test_application_folders_default_to_xdgs(monkeypatch, tmp_path):
    monkeypatch.setenv("HOME", str(tmp_path))
    monkeypatch.delenv("XDG_DATA_DIRS", raising=False)
    for home in [None, "", "relative"]:
        if home is None:
            monkeypatch.delenv("XDG_DATA_HOME", raising=False)
        else:
            monkeypatch.setenv("XDG_DATA_HOME", home)
        assert tolvane._application_folders() == [
            f"{tmp_path}/.local/share/applications", "/usr/local/share/applications",
            "/usr/share/applications"]


# What a launcher shows: the entry's own lines, the desktops to ask for
# (UNSET: from XDG_CURRENT_DESKTOP, here "ubuntu:GNOME"), the answer.
UNSET = object()
SHOW = [
    ("", UNSET, True),
    ("Hidden=true", UNSET, False),
    ("NoDisplay=true", UNSET, False),
    ("NoDisplay=false\nHidden=false", UNSET, True),
    ("OnlyShowIn=GNOME;XFCE;", UNSET, True),
    ("OnlyShowIn=KDE;", UNSET, False),
    ("OnlyShowIn=KDE;", ["XFCE", "KDE"], True),
    ("OnlyShowIn=KDE;", "XFCE:KDE", True),
    ("OnlyShowIn=gnome;", UNSET, False),  # names are compared as they are
    ("OnlyShowIn=GNOME;", [], False),
    ("OnlyShowIn=;", UNSET, False),
    ("NotShowIn=GNOME;", UNSET, False),
    ("NotShowIn=KDE;", UNSET, True),
    ("NotShowIn=GNOME;", [], True),
    ("TryExec=sh", UNSET, True),
    (f"TryExec={sys.executable}", UNSET, True),
    ("TryExec=no-such-program-anywhere", UNSET, False),
    (f"TryExec={EXAMPLE}", UNSET, False),  # not executable
    ("TryExec=/", UNSET, False),  # a folder
    ("TryExec=", UNSET, False),
]


@pytest.mark.parametrize("lines, desktops, shown", SHOW, ids=[f"{c[0]}-{c[1]}" for c in SHOW])
def test_should_show(monkeypatch, lines, desktops, shown):
    monkeypatch.setenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME")
    entry = entry_of(f"[Desktop Entry]\nType=Application\n{lines}\n")
    assert (entry.should_show() if desktops is UNSET else entry.should_show(desktops)) is shown


def test_should_show_without_a_current_desktop(monkeypatch):
    monkeypatch.delenv("XDG_CURRENT_DESKTOP", raising=False)
    assert not entry_of("[Desktop Entry]\nOnlyShowIn=GNOME;\n").should_show()
    assert entry_of("[Desktop Entry]\nNotShowIn=GNOME;\n").should_show()
    monkeypatch.setenv("XDG_CURRENT_DESKTOP", "")
    assert not entry_of("[Desktop Entry]\nOnlyShowIn=;\n").should_show()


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
    entry.locale_string(DESKTOP_GROUP, "Name", "de")


@pytest.mark.skipif(under_valgrind(), reason="valgrind checks the leaks itself")
def test_long_loop_leaks_nothing():
    data = EXAMPLE.read_bytes()

    def loop(rounds):
        for _ in range(rounds):
            every_question(Entry.from_bytes(data))
            every_question(Entry.from_file(EXAMPLE))
            with pytest.raises(LoadError):
                Entry.from_bytes(b"garbage")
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
    # One string or one entry left behind per round would be 10000 of them.
    assert python_growth < 64 * 1024
    assert c_growth < 64 * 1024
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
