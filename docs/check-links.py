# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

"""Fails on any dead link in the HTML reference.

Every link inside the reference must name a file of the reference and, with
a fragment, an id or name in that file. Links out of it may only go to
GLib's and GIO's online references, which cannot be fetched here: those are checked
against the pages the build script links to. Each further FILE, such as a
manual page's source, must name only pages the reference has.

Usage: check-links.py HTML_DIR [FILE...]
"""

import html.parser
import os
import re
import runpy
import sys
import urllib.parse

# The GLib pages the build links to, from the build script itself.
_build = runpy.run_path(os.path.join(os.path.dirname(__file__),
                                     "build-reference.py"))
GLIB_PAGES = {page if page.startswith("https://") else _build["GLIB"] + page
              for page in _build["GLIB_LINKS"].values()}


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.links = []
        self.anchors = set()

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        for name in ("id", "name") if tag == "a" else ("id",):
            if attrs.get(name):
                self.anchors.add(attrs[name])
        for name in ("href", "src"):
            if attrs.get(name) is not None:
                self.links.append((self.getpos()[0], attrs[name]))


def main(folder, *others):
    pages = {}
    for name in sorted(os.listdir(folder)):
        if name.endswith(".html"):
            page = Page()
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                page.feed(f.read())
            pages[name] = page
    if "index.html" not in pages:
        sys.exit("%s: no index.html" % folder)

    dead = []
    count = 0
    for name, page in pages.items():
        for line, link in page.links:
            count += 1
            url = urllib.parse.urlsplit(link)
            if url.scheme or url.netloc:
                if url._replace(fragment="").geturl() not in GLIB_PAGES:
                    dead.append((name, line, link, "unknown external link"))
                continue
            target = urllib.parse.unquote(url.path) or name
            if not os.path.isfile(os.path.join(folder, target)):
                dead.append((name, line, link, "no such file"))
            elif url.fragment and (target not in pages or url.fragment
                                   not in pages[target].anchors):
                dead.append((name, line, link, "no such anchor"))
    for other in others:
        with open(other, encoding="utf-8") as f:
            for line, text in enumerate(f, 1):
                for link in re.findall(r"[\w.-]+\.html", text):
                    count += 1
                    if link not in pages:
                        dead.append((other, line, link, "no such page"))
    for name, line, link, why in dead:
        print("%s:%d: %s: %s" % (name, line, link, why))
    print("%d links in %d pages, %d dead" % (count, len(pages), len(dead)))
    return 1 if dead else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
