# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

"""A launcher scan from Python: tolvane beside the same C functions called
bare through ctypes, pyxdg and GLib's GKeyFile through PyGObject, side by
side in one run.

The tolvane row is what a launcher writes with the module: the walk of
applications(), Entry.from_file for each path, should_show() and the same
questions as the C benchmark's scan (type, translated name, icon, exec
line, TryExec, NoDisplay, Hidden, OnlyShowIn, NotShowIn, Categories,
MimeType, Terminal, StartupNotify and the application id). The bare ctypes
row calls the same C functions with the same arguments (tolvane_walk with
a ctypes callback, tolvane_entry_load with an error location,
tolvane_entry_should_show, the accessors), declared the same way, and
keeps paths as bytes: the two rows differ by what the module adds (str
paths, objects, exceptions). pyxdg and PyGObject have no desktop-file ID
walk and no should-show: they are given the walk's list of files and load
and ask each as a reader would. Prints microseconds per file (the best of
the rounds, the rounds interleaved) and each contender's time over
tolvane's; a contender that is not installed is left out. Not a gate.

Usage: bench_scan.py [FOLDER] [ROUNDS]; ROUNDS defaults to 50, FOLDER to $TOLVANE_CORPUS,
else the folder given to Meson as -Dcorpus, else the XDG applications
folders, as for the C benchmarks. `meson compile -C BUILD bench-python`
runs it on the libraries of that build.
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


def scan_tolvane(folders):
    shown = 0
    for _, path in tolvane.applications(folders):
        try:
            e = tolvane.Entry.from_file(path)
        except tolvane.LoadError:
            continue
        shown += e.should_show()
        e.app_type, e.name, e.icon, e.exec, e.try_exec
        e.no_display, e.hidden, e.only_show_in, e.not_show_in, e.categories
        e.mime_type, e.terminal, e.startup_notify, e.application_id
    return shown


def bare_scan():
    from ctypes import POINTER, byref, c_bool, c_char_p, c_int, c_size_t, c_void_p

    glib = ctypes.CDLL("libglib-2.0.so.0")
    lib = ctypes.CDLL("libtolvane-glib.so.1")
    launcher = ctypes.CDLL("libtolvane-launcher.so.0")
    strv = POINTER(c_char_p)

    class Owned(c_char_p):
        pass

    class GError(ctypes.Structure):
        _fields_ = [("domain", ctypes.c_uint32), ("code", c_int), ("message", c_char_p)]

    def c(library, name, restype, *argtypes):
        function = library[name]
        function.restype, function.argtypes = restype, argtypes
        return function

    g_free = glib.g_free
    strfreev = c(glib, "g_strfreev", None, strv)
    error_free = c(glib, "g_error_free", None, POINTER(GError))
    walk_func = ctypes.CFUNCTYPE(c_int, c_char_p, c_char_p, c_void_p, c_void_p)
    walk = c(launcher, "tolvane_walk", None, c_int, strv, walk_func, c_void_p)
    load = c(launcher, "tolvane_entry_load", c_void_p, c_char_p, c_int,
             POINTER(POINTER(GError)))
    should_show = c(launcher, "tolvane_entry_should_show", c_int, c_void_p, strv)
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

    def scan(folders):
        found = []

        def visit(desktop_id, path, error, data):
            if error is None:
                found.append(path)
            return 1

        dirs = None
        if folders is not None:
            dirs = (c_char_p * (len(folders) + 1))(*[os.fsencode(f) for f in folders])
        walk(0, dirs, walk_func(visit), None)  # TOLVANE_WALK_APPLICATIONS
        shown = 0
        for path in found:
            error = POINTER(GError)()
            e = load(path, 0, byref(error))
            if not e:
                error_free(error)
                continue
            shown += should_show(e, None)
            text(app_type(e)), text(locale(e, de, name)), text(icon(e)), text(exec_(e))
            text(try_exec(e)), no_display(e), hidden(e), strings(only(e, length_p))
            strings(never(e, length_p)), strings(categories(e, length_p))
            strings(mime(e, length_p)), terminal(e), notify(e), text(app_id(e))
            unref(e)
        return shown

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
    folders = None if folder is None else [folder]
    files = [path for _, path in tolvane.applications(folders)]
    if not files:
        print("bench_scan: no desktop entries found; give a FOLDER or set TOLVANE_CORPUS")
        return 0
    # The rows that walk are given the folders, the others the files.
    contenders = [("tolvane", scan_tolvane, folders), ("bare ctypes", bare_scan(), folders)]
    for label, make in (("pyxdg", pyxdg_scan), ("PyGObject GKeyFile", gkeyfile_scan)):
        try:
            contenders.append((label, make(), files))
        except ImportError:
            print(f"{label}: not installed, left out")

    # tolvane and the bare calls count the entries shown, the others those loaded.
    counted = {label: scan(given) for label, scan, given in contenders}
    best = dict.fromkeys(counted, float("inf"))
    for _ in range(rounds):
        for label, scan, given in contenders:
            start = time.perf_counter()
            scan(given)
            best[label] = min(best[label], time.perf_counter() - start)

    print(f"launcher scan of {len(files)} files from {folder or 'the XDG applications folders'}, "
          f"LANG=de_DE.UTF-8, {sys.executable} {sys.version.split()[0]}, best of {rounds}")
    print(f"{'contender':<20} {'us per file':>12} {'counted':>8} {'time / tolvane':>15}")
    mine = best["tolvane"]
    for label, seconds in best.items():
        print(f"{label:<20} {seconds / len(files) * 1e6:12.1f} {counted[label]:>8} "
              f"{seconds / mine:14.3f}x")
    # The module's goal: at most 1.05 times the bare calls' time. The others
    # do less (no walk, no should-show), so their ratios are for reading.
    print(f"tolvane costs {mine / best['bare ctypes']:.3f}x bare ctypes (goal <= 1.05)", end="")
    for label in ("pyxdg", "PyGObject GKeyFile"):
        if label in best:
            print(f"; {label} takes {best[label] / mine:.2f}x tolvane's time without a walk "
                  "or should-show", end="")
    print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
