# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

"""Builds the HTML reference with gtk-doc.

Meson's gtkdoc() target is always out of date, so a no-op build would
rebuild the reference; this runs the same gtk-doc steps as one ordinary
custom target. The declarations come from the public header. The doc
comments come from the header, for the accessors generated from
accessors.def, and from the library's sources, beside the definitions of
the functions written by hand and of each family (its SECTION block);
libtolvane-launcher's, from its header and its sources, make a chapter of
their own.
Every other DocBook file of the docs folder, such as conventions.xml, is a
page of its own, with gtk-doc's abbreviations expanded into xml/.

Two steps are the reference's own: each page opens with its description
(the family and its rules) before the list of functions, and GLib's names
link to GLib's online reference, which is the same for every GLib release,
rather than to a local gtk-doc copy that Debian 13 no longer ships.

Usage: build-reference.py WORKDIR OUTDIR HEADERDIR SRCDIR LAUNCHERDIR DOCSDIR
         VERSION_XML GTKDOC_SCAN GTKDOC_MKDB GTKDOC_MKHTML GTKDOC_FIXXREF
"""

import os
import re
import shutil
import subprocess
import sys

MODULE = "tolvane-glib"
MAIN = MODULE + "-docs.xml"
GLIB = "https://docs.gtk.org/glib/"

# The GLib names the reference mentions, by gtk-doc link id: a page of
# GLib's reference, or a whole address for GIO's.
GLIB_LINKS = {
    "gchar": "types.html",
    "gsize": "types.html",
    "gboolean": "types.html",
    "GKeyFile": "struct.KeyFile.html",
    "GError": "struct.Error.html",
    "g-free": "func.free.html",
    "g-strfreev": "func.strfreev.html",
    "g-get-language-names": "func.get_language_names.html",
    "g-get-locale-variants": "func.get_locale_variants.html",
    "g-key-file-get-locale-string": "method.KeyFile.get_locale_string.html",
    "g-key-file-load-from-file": "method.KeyFile.load_from_file.html",
    "g-key-file-load-from-data": "method.KeyFile.load_from_data.html",
    "GKeyFileFlags": "flags.KeyFileFlags.html",
    "G-KEY-FILE-KEEP-TRANSLATIONS:CAPS": "flags.KeyFileFlags.html",
    "G-KEY-FILE-ERROR:CAPS": "error.KeyFileError.html",
    "G-KEY-FILE-ERROR-GROUP-NOT-FOUND:CAPS": "error.KeyFileError.html",
    "G-FILE-ERROR:CAPS": "error.FileError.html",
    "G-FILE-ERROR-NOENT:CAPS": "error.FileError.html",
    "G-FILE-ERROR-ACCES:CAPS": "error.FileError.html",
    "G-FILE-ERROR-ISDIR:CAPS": "error.FileError.html",
    "G-FILE-ERROR-INVAL:CAPS": "error.FileError.html",
    "G-FILE-ERROR-AGAIN:CAPS": "error.FileError.html",
    "G-FILE-ERROR-FAILED:CAPS": "error.FileError.html",
    "G-FILE-ERROR-IO:CAPS": "error.FileError.html",
    "G-FILE-ERROR-NOMEM:CAPS": "error.FileError.html",
    "G-FILE-ERROR-NAMETOOLONG:CAPS": "error.FileError.html",
    "g-file-error-from-errno": "func.file_error_from_errno.html",
    "g-strerror": "func.strerror.html",
    "g-getenv": "func.getenv.html",
    "g-get-home-dir": "func.get_home_dir.html",
    "g-get-user-data-dir": "func.get_user_data_dir.html",
    "g-find-program-in-path": "func.find_program_in_path.html",
    "g-spawn-async": "func.spawn_async.html",
    "g-filename-from-uri": "func.filename_from_uri.html",
    "g-shell-parse-argv": "func.shell_parse_argv.html",
    "g-desktop-app-info-get-show-in":
        "https://docs.gtk.org/gio/method.DesktopAppInfo.get_show_in.html",
}
# C's own NULL has no page in GLib's reference: plain text.
PLAIN = {"NULL:CAPS", "TRUE:CAPS", "FALSE:CAPS"}


def run(cmd, cwd):
    result = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True)
    if result.stdout.strip():
        print(result.stdout.strip())
    if result.returncode != 0:
        sys.exit("%s failed with status %d" % (cmd[0], result.returncode))


def description_first(path):
    text = open(path, encoding="utf-8").read()
    desc = re.search(r'<refsect1 id="[^"]*\.description" role="desc">.*?'
                     r'</refsect1>\n', text, re.S)
    if desc is None:
        return
    text = text[:desc.start()] + text[desc.end():]
    at = text.index("</refnamediv>\n") + len("</refnamediv>\n")
    text = text[:at] + desc.group(0) + text[at:]
    open(path, "w", encoding="utf-8").write(text)


def glib_link(match):
    target, label = match.group(1), match.group(2)
    if target in GLIB_LINKS:
        page = GLIB_LINKS[target]
        base = "" if page.startswith("https://") else GLIB
        return '<a href="%s%s">%s</a>' % (base, page, label)
    if target in PLAIN:
        return label
    return match.group(0)


def main(argv):
    (work, out, headers, sources, launcher, docs, version_xml,
     scan, mkdb, mkhtml, fixxref) = argv[1:]
    work, out = os.path.abspath(work), os.path.abspath(out)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "html"))
    # The pages are expanded into xml/, and copied beside the main file as
    # well for one that it includes as written. mkdb is given the copies by
    # name, as it splits its list of pages at spaces, which a checkout's
    # path may hold.
    pages = sorted(os.path.join(os.path.abspath(docs), name)
                   for name in os.listdir(docs)
                   if name.endswith(".xml") and name != MAIN)
    for path in [os.path.join(docs, MAIN),
                 os.path.join(docs, MODULE + "-sections.txt")] + pages:
        shutil.copy(path, work)
    # The launcher page shows its examples, read from xml/, as gtk-doc
    # expands the page.
    examples = os.path.join(work, "xml", "examples")
    shutil.copytree(os.path.join(docs, "launcher"), examples)
    # A reader copies the code, not its licence lines.
    for name in os.listdir(examples):
        path = os.path.join(examples, name)
        text = open(path, encoding="utf-8").read()
        text = re.sub(r"\A/\* SPDX-FileCopyrightText:.*?\*/\n\n?", "", text,
                      flags=re.S)
        open(path, "w", encoding="utf-8").write(text)
    shutil.copy(version_xml, work)

    header_dir = "--source-dir=" + os.path.abspath(headers)
    # The export macros stand before every declaration and would otherwise
    # hide the functions from the scanner.
    run([scan, "--module=" + MODULE, header_dir,
         "--ignore-decorators=TOLVANE_EXPORT|TOLVANE_LAUNCHER_EXPORT"], work)
    run([mkdb, "--module=" + MODULE, "--output-format=xml", "--xml-mode",
         "--main-sgml-file=" + MAIN, header_dir,
         "--source-dir=" + os.path.abspath(sources),
         "--source-dir=" + os.path.abspath(launcher),
         "--source-suffixes=h,cpp",
         "--expand-content-files="
         + " ".join(os.path.basename(page) for page in pages)], work)
    for page in ("entry", "queries", "desktop-entry", "application",
                 "load", "walk", "show"):
        description_first(os.path.join(work, "xml", page + ".xml"))
    # mkdb always writes an index of deprecated symbols, which the main
    # file leaves out while there are none.
    deprecated = os.path.join(work, "xml", "api-index-deprecated.xml")
    if re.search(r"<indexdiv[^>]*>\s*</indexdiv>",
                 open(deprecated, encoding="utf-8").read()):
        os.remove(deprecated)
    run([mkhtml, "--path=" + work, MODULE, "../" + MAIN],
        os.path.join(work, "html"))
    for name in os.listdir(os.path.join(work, "html")):
        if name.endswith(".html"):
            path = os.path.join(work, "html", name)
            text = open(path, encoding="utf-8").read()
            text = re.sub(r'<GTKDOCLINK HREF="([^"]*)">(.*?)</GTKDOCLINK>',
                          glib_link, text, flags=re.S)
            open(path, "w", encoding="utf-8").write(text)
    # An empty HTML folder: no installed gtk-doc reference is linked to.
    os.makedirs(os.path.join(work, "no-other-references"), exist_ok=True)
    run([fixxref, "--module=" + MODULE, "--module-dir=html",
         "--html-dir=" + os.path.join(work, "no-other-references")], work)

    shutil.rmtree(out, ignore_errors=True)
    shutil.copytree(os.path.join(work, "html"), out)


if __name__ == "__main__":
    main(sys.argv)
