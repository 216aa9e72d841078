# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

"""A launcher scan from Python: tolvane beside the same calls made bare
through ctypes, pyxdg and GLib's GKeyFile through PyGObject, side by side
in one run.

Each contender loads every file from its path and asks it the same
questions as the C benchmark's scan: type, translated name, icon, exec
line, TryExec, NoDisplay, Hidden, OnlyShowIn, NotShowIn, Categories,
MimeType, Terminal, StartupNotify and the application id. The bare ctypes
row makes the module's own C calls, declared the same way, with the
module's check that a path is a regular file (so that a FIFO cannot block
the scan) and none of its other checks, so the two rows differ by what the
wrapping adds. pyxdg and PyGObject are used as a reader would use them,
without that check. Prints
microseconds per file (the best of the rounds, the rounds interleaved) and
each contender's time over tolvane's; a contender that is not installed is
left out. Not a gate.

Usage: bench_scan.py [FOLDER] [ROUNDS]; ROUNDS defaults to 50, FOLDER to $TOLVANE_CORPUS,
else the folder given to Meson as -Dcorpus, else the XDG applications
folders, as for the C benchmarks. `meson compile -C BUILD bench-python`
runs it on the library of that build.
"""

import ctypes
import os
import sys
import time

# Translated lookups do real work, as in the C benchmark. Set before pyxdg
# is imported: it reads the language once.
for variable in ("LANGUAGE", "LC_ALL", "LC_MESSAGES"):
    os.environ.pop(variable, None)
os.environ["LANG"] = "de_DE.UTF-8"

import tolvane  # noqa: E402

DE = "Desktop Entry"
APP_GROUPS = ("X-Application", "X-Tarnhold", "Tarnhold")


def corpus(folder):
    return [path for _, path in tolvane.applications(None if folder is None else [folder])]


def scan_tolvane(files):
    accepted = 0
    for path in files:
        try:
            e = tolvane.Entry.from_file(path)
        except tolvane.LoadError:
            continue
        accepted += 1
        e.app_type, e.name, e.icon, e.exec, e.try_exec
        e.no_display, e.hidden, e.only_show_in, e.not_show_in, e.categories
        e.mime_type, e.terminal, e.startup_notify, e.application_id
    return accepted


def bare_scan():
    from ctypes import POINTER, byref, c_bool, c_char_p, c_size_t, c_void_p

    glib = ctypes.CDLL("libglib-2.0.so.0")
    lib = ctypes.CDLL("libtolvane-glib.so.1")
    strv = POINTER(c_char_p)

    class Owned(c_char_p):
        pass

    def c(library, name, restype, *argtypes):
        function = library[name]
        function.restype, function.argtypes = restype, argtypes
        return function

    g_free = glib.g_free
    strfreev = c(glib, "g_strfreev", None, strv)
    key_file_new = c(glib, "g_key_file_new", c_void_p)
    # The module's check that keeps a FIFO from blocking the scan.
    is_regular = c(glib, "g_file_test", ctypes.c_int, c_char_p, ctypes.c_int)
    load = c(glib, "g_key_file_load_from_file", ctypes.c_int, c_void_p, c_char_p, ctypes.c_int,
             c_void_p)
    key_file_unref = c(glib, "g_key_file_unref", None, c_void_p)
    new = c(lib, "g_corvel_entry_new_from_keyfile", c_void_p, c_void_p)
    unref = c(lib, "g_corvel_entry_unref", None, c_void_p)
    locale = c(lib, "g_corvel_entry_get_locale_string", Owned, c_void_p, c_char_p, c_char_p)
    app_type, icon, exec_, try_exec, app_id = (
        c(lib, "g_corvel_entry_" + n, Owned, c_void_p)
        for n in ("get_app_type", "get_icon", "get_exec", "get_try_exec", "get_application_id"))
    only, never, categories, mime = (
        c(lib, "g_corvel_entry_" + n, strv, c_void_p, POINTER(c_size_t))
        for n in ("get_only_show_in", "get_not_show_in", "get_categories", "get_mime_type"))
    no_display, hidden, terminal, notify = (
        c(lib, "g_corvel_entry_" + n, c_bool, c_void_p)
        for n in ("get_no_display", "get_hidden", "get_terminal", "get_startup_notify"))
    de, name = DE.encode(), b"Name"
    length = c_size_t()  # one thread: one length for every call
    length_p = byref(length)

    def text(answer):
        value = answer.value
        if value is None:
            return None
        g_free(answer)
        return value.decode("utf-8", "surrogateescape")

    def strings(array):
        if not array:
            return None
        out = [s.decode("utf-8", "surrogateescape") for s in array[:length.value]]
        strfreev(array)
        return out

    def scan(files):
        accepted = 0
        for path in files:
            encoded = os.fsencode(path)
            if not is_regular(encoded, 1):  # G_FILE_TEST_IS_REGULAR
                continue
            kf = key_file_new()
            if not load(kf, encoded, 0, None):
                key_file_unref(kf)
                continue
            accepted += 1
            e = new(kf)
            text(app_type(e)), text(locale(e, de, name)), text(icon(e)), text(exec_(e))
            text(try_exec(e)), no_display(e), hidden(e), strings(only(e, length_p))
            strings(never(e, length_p)), strings(categories(e, length_p))
            strings(mime(e, length_p)), terminal(e), notify(e), text(app_id(e))
            unref(e)
            key_file_unref(kf)
        return accepted

    return scan


def pyxdg_scan():
    from xdg.DesktopEntry import DesktopEntry
    from xdg.Exceptions import ParsingError

    def scan(files):
        accepted = 0
        for path in files:
            try:
                e = DesktopEntry(path)
            except ParsingError:
                continue
            accepted += 1
            e.getType(), e.getName(), e.getIcon(), e.getExec(), e.getTryExec()
            e.getNoDisplay(), e.getHidden(), e.getOnlyShowIn(), e.getNotShowIn()
            e.getCategories(), e.getMimeTypes(), e.getTerminal(), e.getStartupNotify()
            for group in APP_GROUPS:
                if group in e.content:
                    name = e.get("ApplicationName", group=group)
                    org = e.get("OrganizationName", group=group)
                    if name and org:
                        f"{org}.{name}"
                    break
        return accepted

    return scan


def gkeyfile_scan():
    from gi.repository import GLib

    # Each question as a Python user asks GKeyFile: a missing key raises.
    def text(kf, group, key):
        try:
            return kf.get_string(group, key)
        except GLib.Error:
            return None

    def strv(kf, key):
        try:
            return kf.get_string_list(DE, key)
        except GLib.Error:
            return None

    def boolean(kf, key):
        try:
            return kf.get_boolean(DE, key)
        except GLib.Error:
            return False

    def scan(files):
        accepted = 0
        for path in files:
            kf = GLib.KeyFile()
            try:
                kf.load_from_file(path, GLib.KeyFileFlags.NONE)
            except GLib.Error:
                continue
            accepted += 1
            text(kf, DE, "Type")
            try:
                kf.get_locale_string(DE, "Name", None)
            except GLib.Error:
                pass
            text(kf, DE, "Icon"), text(kf, DE, "Exec"), text(kf, DE, "TryExec")
            boolean(kf, "NoDisplay"), boolean(kf, "Hidden")
            strv(kf, "OnlyShowIn"), strv(kf, "NotShowIn"), strv(kf, "Categories")
            strv(kf, "MimeType"), boolean(kf, "Terminal"), boolean(kf, "StartupNotify")
            for group in APP_GROUPS:
                if kf.has_group(group):
                    name = text(kf, group, "ApplicationName")
                    org = text(kf, group, "OrganizationName")
                    if name is not None and org is not None:
                        f"{org}.{name}"
                    break
        return accepted

    return scan


def main():
    folder = (sys.argv[1] if len(sys.argv) > 1 else None) or os.environ.get("TOLVANE_CORPUS") \
        or os.environ.get("TOLVANE_CORPUS_OPTION")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    files = corpus(folder)
    if not files:
        print("bench_scan: no desktop entries found; give a FOLDER or set TOLVANE_CORPUS")
        return 0
    contenders = [("tolvane", scan_tolvane), ("bare ctypes", bare_scan())]
    for label, make in (("pyxdg", pyxdg_scan), ("PyGObject GKeyFile", gkeyfile_scan)):
        try:
            contenders.append((label, make()))
        except ImportError:
            print(f"{label}: not installed, left out")

    accepted = {label: scan(files) for label, scan in contenders}
    best = dict.fromkeys(accepted, float("inf"))
    for _ in range(rounds):
        for label, scan in contenders:
            start = time.perf_counter()
            scan(files)
            best[label] = min(best[label], time.perf_counter() - start)

    print(f"launcher scan of {len(files)} files from {folder or 'the XDG applications folders'}, "
          f"LANG=de_DE.UTF-8, {sys.executable} {sys.version.split()[0]}, best of {rounds}")
    print(f"{'contender':<20} {'us per file':>12} {'accepted':>9} {'time / tolvane':>15}")
    mine = best["tolvane"]
    for label, seconds in best.items():
        print(f"{label:<20} {seconds / len(files) * 1e6:12.1f} {accepted[label]:>9} "
              f"{seconds / mine:14.3f}x")
    # The module's goals, as ratios: at most 1.05 times the bare calls' time,
    # at least 2 times faster than pyxdg and 1.15 times faster than GKeyFile.
    print(f"tolvane costs {mine / best['bare ctypes']:.3f}x bare ctypes (goal <= 1.05)", end="")
    for label, goal in (("pyxdg", 2.0), ("PyGObject GKeyFile", 1.15)):
        if label in best:
            print(f"; {best[label] / mine:.2f}x faster than {label} (goal >= {goal})", end="")
    print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
