# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

"""A launcher scan from Python: tolvane beside pyxdg and GLib's GKeyFile
through PyGObject, side by side in one run.

Each contender loads every file from its path and asks it the same
questions as the C benchmark's scan: type, translated name, icon, exec
line, TryExec, NoDisplay, Hidden, OnlyShowIn, NotShowIn, Categories,
MimeType, Terminal, StartupNotify and the application id. Prints
microseconds per file (the best of the rounds, the rounds interleaved) and
the ratios; a contender that is not installed is left out. Not a gate.

Usage: bench_scan.py [FOLDER] [ROUNDS]; FOLDER defaults to $TOLVANE_CORPUS,
else the folder given to Meson as -Dcorpus, else the XDG applications
folders. `meson compile -C BUILD bench-python` runs it on the library of
that build.
"""

import os
import sys
import time
from pathlib import Path

# Translated lookups do real work, as in the C benchmark. Set before pyxdg
# is imported: it reads the language once.
for variable in ("LANGUAGE", "LC_ALL", "LC_MESSAGES"):
    os.environ.pop(variable, None)
os.environ["LANG"] = "de_DE.UTF-8"

import tolvane  # noqa: E402

DE = "Desktop Entry"
APP_GROUPS = ("X-Application", "X-Tarnhold", "Tarnhold")


def corpus(folder):
    if folder:
        roots = [folder]
    else:
        home = os.environ.get("XDG_DATA_HOME") or os.path.expanduser("~/.local/share")
        dirs = os.environ.get("XDG_DATA_DIRS") or "/usr/local/share:/usr/share"
        roots = [home] + dirs.split(":")
    files = []
    for root in roots:
        files += sorted(str(p) for p in Path(root, "" if folder else "applications").rglob("*.desktop"))
    return files


def scan_tolvane(files):
    accepted = 0
    for path in files:
        try:
            e = tolvane.Entry.from_file(path)
        except tolvane.LoadError:
            continue
        accepted += 1
        e.app_type, e.locale_string(DE, "Name"), e.icon, e.exec, e.try_exec
        e.no_display, e.hidden, e.only_show_in, e.not_show_in, e.categories
        e.mime_type, e.terminal, e.startup_notify, e.application_id
    return accepted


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
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    files = corpus(folder)
    if not files:
        print("bench_scan: no desktop entries found; give a FOLDER or set TOLVANE_CORPUS")
        return 0
    contenders = [("tolvane", scan_tolvane)]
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
    print(f"{'contender':<20} {'us per file':>12} {'accepted':>9} {'tolvane is':>14}")
    mine = best["tolvane"]
    for label, seconds in best.items():
        ratio = "" if label == "tolvane" else f"{seconds / mine:.2f}x faster"
        print(f"{label:<20} {seconds / len(files) * 1e6:12.1f} {accepted[label]:>9} {ratio:>14}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
