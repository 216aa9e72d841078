# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

"""The Python module against the library it loads: every accessor by name
and type, loading and its errors, the generic queries, ownership."""

import ctypes
import gc
import os
import re
import subprocess
import sys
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
    assert getattr(type(example), attribute).__doc__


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


def test_locale_string_is_read_in_the_loading_language(monkeypatch):
    text = "[Desktop Entry]\nName=Notes\nName[de]=Notizen\n"
    monkeypatch.setenv("LANGUAGE", "fr")
    french = entry_of(text)
    monkeypatch.setenv("LANGUAGE", "de")
    german = entry_of(text)
    assert german.locale_string(DESKTOP_GROUP, "Name") == "Notizen"
    assert german.keys(DESKTOP_GROUP) == ["Name", "Name[de]"]
    # The German translation was dropped when the file was loaded in French.
    assert french.locale_string(DESKTOP_GROUP, "Name") == "Notes"
    assert german.locale_string(DESKTOP_GROUP, "Missing") is None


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
    assert Entry.from_file(source(EXAMPLE)).application_id == "org.example.Notes"


@pytest.mark.parametrize("kind", [bytes, bytearray, memoryview, lambda b: b.decode()],
                         ids=["bytes", "bytearray", "memoryview", "str"])
def test_from_bytes_takes_any_buffer(kind):
    assert Entry.from_bytes(kind(EXAMPLE.read_bytes())).exec == "notes %U"


def glib_load_file(path):
    return lambda kf: kf.load_from_file(str(path), GLib.KeyFileFlags.NONE)


def glib_load_data(data):
    return lambda kf: kf.load_from_data(data, len(data), GLib.KeyFileFlags.NONE)


# What fails, how GLib itself fails on it, and how the message starts.
LOAD_FAILURES = [
    ("missing file", lambda: Entry.from_file("/nonexistent/x.desktop"),
     glib_load_file("/nonexistent/x.desktop"),
     'Could not load desktop entry from "/nonexistent/x.desktop": '),
    ("folder", lambda: Entry.from_file(ROOT), glib_load_file(ROOT),
     f'Could not load desktop entry from "{ROOT}": '),
    ("not a key file", lambda: Entry.from_bytes(b"garbage\n"), glib_load_data("garbage\n"),
     "Could not load desktop entry from data: "),
    ("key before a group", lambda: Entry.from_bytes("Name=x\n"), glib_load_data("Name=x\n"),
     "Could not load desktop entry from data: "),
]


@pytest.mark.parametrize("case", LOAD_FAILURES, ids=[c[0] for c in LOAD_FAILURES])
def test_load_failure_raises_glibs_reason_and_logs_nothing(capfd, case):
    _, load, glib_load, prefix = case
    with pytest.raises(LoadError) as raised:
        load()
    error = raised.value
    assert error.message and str(error) == prefix + error.message
    assert error.domain in ("g-file-error-quark", "g-key-file-error-quark")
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
    assert capfd.readouterr() == ("", "")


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
    folder = os.environ.get("TOLVANE_CORPUS") or os.environ.get("TOLVANE_CORPUS_OPTION")
    files = sorted(Path(folder).rglob("*.desktop")) if folder else []
    if not files:
        pytest.skip("no corpus: set TOLVANE_CORPUS to a folder of desktop entries")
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


def test_readme_example():
    """The README's Python example, as a reader would copy it out."""
    readme = (ROOT / "README.md").read_text()
    code = re.search(r"^```python\n(.*?)^```$", readme, re.S | re.M)[1]
    assert len(code.splitlines()) <= 12
    run = subprocess.run([sys.executable, "-c", code, str(EXAMPLE)],
                         capture_output=True, text=True, check=True)
    assert run.stdout == "Notes: notes %U (org.example.Notes)\n" and run.stderr == ""
    run = subprocess.run([sys.executable, "-c", code, "/nonexistent"], capture_output=True, text=True)
    assert run.returncode == 1 and "No such file or directory" in run.stderr
