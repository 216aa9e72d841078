# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

"""What the module's types accept and refuse, for mypy --strict alone:
never run. A line that must be refused carries an ignore of its error
code, which --strict (through --warn-unused-ignores) reports if mypy
accepted the line after all."""

from __future__ import annotations

from pathlib import Path

import tolvane


def folders() -> None:
    # One folder, as str, bytes or a path; or several.
    tolvane.applications("/usr/share/applications")
    tolvane.applications(b"/usr/share/applications")
    tolvane.applications(Path("/usr/share/applications"))
    tolvane.applications(["/a", Path("/b"), b"/c"])
    tolvane.autostart("/etc/xdg/autostart")
    tolvane.autostart((Path("/a"), "/b"))
    tolvane.Monitor("autostart", Path("/etc/xdg/autostart")).close()
    tolvane.Monitor(folders=["/a", b"/b"]).close()
    tolvane.applications(5)  # type: ignore[arg-type]
    tolvane.applications([5])  # type: ignore[list-item]


def desktops(entry: tolvane.Entry) -> None:
    # A list of names, or one colon-separated str.
    entry.should_show("GNOME:KDE")
    entry.should_show(["GNOME", "KDE"])
    entry.should_autostart(("XFCE",))
    entry.should_show(5)  # type: ignore[arg-type]


def commands(entry: tolvane.Entry) -> list[list[str]]:
    entry.exec_argv("/a", strict="yes")  # type: ignore[arg-type]
    return entry.exec_argv("/a", Path("/b"), b"/c", action="new", strict=True)


def mime() -> list[str]:
    # The current desktops as should_show takes them; a name as a path.
    tolvane.default_for_type("text/plain", "GNOME:KDE")
    tolvane.type_for_name(Path("main.c"))
    tolvane.default_for_type("text/plain", 5)  # type: ignore[arg-type]
    return tolvane.apps_for_type("text/plain", "fallback", ["GNOME"])
