// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The launcher's MIME rules on small XDG trees: the database (aliases,
// subclasses, globs2), the default and the lists, the bounds on what is
// read, and the writes to the user's mimeapps.list. GIO's answers are
// tests/test-launcher-mime-gio.cpp's.
#include "support.h"
#include "tolvane-launcher.h"

#include <glib/gstdio.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace
{
// Returns the text of a desktop entry whose MimeType value is types, so callers write the closing
// semicolon themselves. The extra lines land after MimeType in the same group, and each needs its
// own newline, as in "Hidden=true\n".
std::string
app (const std::string &types, const std::string &lines = "")
{
  return "[Desktop Entry]\nType=Application\nName=App\nExec=true %f\n"
         "MimeType=" +
         types + "\n" + lines;
}

// A tree as every variable the module reads names it: data-home and
// sys1, sys2 for the data folders, config-home and config-dirs for the
// config ones, GNOME the desktop.
class Mime : public LogTest
{
protected:
  // Has to stay the first member: members are built in declaration order and the environment
  // values below call t.at. Destruction runs in reverse, so the tree is also the last to go.
  TempTree t;
  ScopedEnv data_home{ "XDG_DATA_HOME", t.at ("data-home").c_str () };
  // The order matters: sys1 is searched before sys2, and data-home before both. Many of the
  // expected lists below follow from it.
  ScopedEnv data_dirs{ "XDG_DATA_DIRS",
                       (t.at ("sys1") + ":" + t.at ("sys2")).c_str () };
  ScopedEnv config_home{ "XDG_CONFIG_HOME", t.at ("config-home").c_str () };
  ScopedEnv config_dirs{ "XDG_CONFIG_DIRS", t.at ("config-dirs").c_str () };
  // This is the desktop in force when a test passes NULL for the desktops. The file it selects has
  // the name in lower case, gnome-mimeapps.list.
  ScopedEnv desktop{ "XDG_CURRENT_DESKTOP", "GNOME" };

  // An aliases line gives the alias, then the real type; a subclasses line gives the child, then
  // its parent. So text/x-c stands for text/x-csrc, and text/x-c++src reaches text/plain in two
  // steps through text/x-csrc.
  void SetUp () override
  {
    LogTest::SetUp ();
    t.file ("sys1/mime/aliases", "application/x-pdf application/pdf\n"
                                 "text/x-c text/x-csrc\n");
    t.file ("sys1/mime/subclasses", "text/x-csrc text/plain\n"
                                    "text/x-c++src text/x-csrc\n"
                                    "application/x-shellscript "
                                    "application/x-executable\n"
                                    "application/x-executable "
                                    "text/x-script\n");
  }

  // Where the module's writes go while XDG_CONFIG_HOME names config-home. The folder does not
  // exist until a test or a write makes it.
  std::string user_list () const { return t.at ("config-home/mimeapps.list"); }
  // The file's bytes; "(none)" for what is not a regular file, which is
  // never opened.
  std::string read (const std::string &path) const
  {
    GStatBuf st;
    // Uses lstat, not stat, so that a link counts as not regular even when it points to a regular
    // file. Opening a FIFO that has no writer would block the test.
    if (g_lstat (path.c_str (), &st) != 0 || !S_ISREG (st.st_mode))
      return "(none)";
    g_autofree gchar *text = NULL;
    gsize length = 0;
    if (!g_file_get_contents (path.c_str (), &text, &length, NULL))
      return "(none)";
    return std::string (text, length);
  }
};

// Flattens a missing answer into an empty list, so a comparison with Strv{} holds for both. With
// desktops left at NULL, XDG_CURRENT_DESKTOP decides.
std::vector<std::string>
apps (const char *type, TolvaneMimeApps which,
      const gchar *const *desktops = NULL)
{
  return take (tolvane_mime_apps (type, desktops, which)).value_or (Strv{});
}

TEST_F (Mime, LookupTakesTheFirstFolderAndNamesSubfolders)
{
  t.file ("data-home/applications/a.desktop", app ("text/plain;"));
  t.file ("sys1/applications/a.desktop", app ("text/plain;"));
  t.file ("sys2/applications/kde/b.desktop", app ("text/plain;"));
  EXPECT_EQ (take (tolvane_lookup (TOLVANE_WALK_APPLICATIONS, "a.desktop")),
             t.at ("data-home/applications/a.desktop"));
  EXPECT_EQ (take (tolvane_lookup (TOLVANE_WALK_APPLICATIONS, "kde-b.desktop")),
             t.at ("sys2/applications/kde/b.desktop"));
  EXPECT_EQ (take (tolvane_lookup (TOLVANE_WALK_APPLICATIONS, "b.desktop")),
             std::nullopt);
}

TEST_F (Mime, UnaliasAndParents)
{
  EXPECT_EQ (take (tolvane_mime_unalias ("application/x-pdf")),
             "application/pdf");
  // A type that no aliases line names comes back as it was given.
  EXPECT_EQ (take (tolvane_mime_unalias ("image/png")), "image/png");
  // Nearest first, the implicit ones last, each once; an alias is
  // unaliased first.
  EXPECT_EQ (take (tolvane_mime_parents ("text/x-c++src")),
             (Strv{ "text/x-csrc", "text/plain", "application/octet-stream" }));
  // The alias becomes text/x-csrc, which is then the type asked about, so it is not among its own
  // parents.
  EXPECT_EQ (take (tolvane_mime_parents ("text/x-c")),
             (Strv{ "text/plain", "application/octet-stream" }));
  // No subclasses line here leads to text/plain. It is implicit for text types and comes in
  // through text/x-script, although the type asked about is an application one.
  EXPECT_EQ (take (tolvane_mime_parents ("application/x-shellscript")),
             (Strv{ "application/x-executable", "text/x-script", "text/plain",
                    "application/octet-stream" }));
  // The implicit application/octet-stream is not given to inode types, nor to itself.
  EXPECT_EQ (take (tolvane_mime_parents ("inode/directory")), Strv{});
  EXPECT_EQ (take (tolvane_mime_parents ("application/octet-stream")), Strv{});
}

// The lines form the ring one, two, three, one, and a/two also names itself. The walk from a/one
// has to stop on types it has met and leave the starting type out of the answer.
TEST_F (Mime, SubclassCycleEnds)
{
  t.file ("data-home/mime/subclasses", "a/one a/two\na/two a/three\n"
                                       "a/three a/one\na/two a/two\n");
  EXPECT_EQ (take (tolvane_mime_parents ("a/one")),
             (Strv{ "a/two", "a/three", "application/octet-stream" }));
}

struct NameCase
{
  const char *name;
  const char *file_name;
  const char *type; // NULL: none
  friend void PrintTo (const NameCase &c, std::ostream *os) { *os << c.name; }
};

// Answers follow from the globs2 files in TypeForName. a.tar.gz matches *.tar.gz at 60 and *.gz at
// 50, so the weight decides; a.pkg.xz matches *.xz and *.pkg.xz both at 50, so the length does.
// Makefile as a literal at 10 beats Make* at 80. main.C matches *.C as given, before lowercasing
// could lead it to *.c, while main.cc does not match *.CC because that pattern is case-sensitive.
const NameCase kNames[] = {
  { "cs pattern as given", "main.C", "text/x-c++src" },
  { "plain pattern as given", "x.c", "text/x-csrc" },
  { "lowercased when nothing matches", "NOTES.TXT", "text/plain" },
  { "cs pattern never folded", "main.cc", NULL },
  { "literal before a heavier glob", "Makefile", "text/x-makefile" },
  { "heavier glob wins", "a.tar.gz", "application/x-compressed-tar" },
  { "longer glob on a tie", "a.pkg.xz", "application/x-pkg" },
  { "path's last part", "/some/dir.txt/x.c", "text/x-csrc" },
  { "no pattern matches", "README", NULL },
  { "dropped by a more important folder", "a.old", NULL },
  { "bracket class", "page7.html", "text/html" },
};

class MimeNames : public Mime, public ::testing::WithParamInterface<NameCase>
{
};

TEST_P (MimeNames, TypeForName)
{
  // The __NOGLOBS__ line discards what less important folders say about application/x-old, so the
  // *.old pattern in sys1 no longer counts and a.old has no type.
  t.file ("data-home/mime/globs2", "50:application/x-old:__NOGLOBS__\n"
                                   "40:text/html:page[0-9].html\n");
  // The last two lines are malformed, one without fields and one with a weight that is not a
  // number. They must not keep the well-formed lines from being used.
  t.file ("sys1/mime/globs2", "# weight:type:pattern:flags\n"
                              "50:text/x-csrc:*.c\n"
                              "50:text/x-c++src:*.C:cs\n"
                              "50:text/x-c++src:*.CC:cs\n"
                              "50:text/plain:*.txt\n"
                              "80:text/x-makefile-glob:Make*\n"
                              "10:text/x-makefile:Makefile\n"
                              "60:application/x-compressed-tar:*.tar.gz\n"
                              "50:application/gzip:*.gz\n"
                              "50:application/x-xz:*.xz\n"
                              "50:application/x-pkg:*.pkg.xz\n"
                              "50:application/x-old:*.old\n"
                              "not a line\n"
                              "x:bad/weight:*.bad\n");
  const NameCase &c = GetParam ();
  // The NULL test comes first because building a std::string from a null pointer is undefined.
  EXPECT_EQ (take (tolvane_mime_type_for_name (c.file_name)),
             c.type != NULL ? std::optional<std::string> (c.type)
                            : std::nullopt);
}

// The last argument supplies the suffix of each test's name, which GoogleTest requires to be
// unique within the suite.
INSTANTIATE_TEST_SUITE_P (Launcher, MimeNames, ::testing::ValuesIn (kNames),
                          CaseName ());

// One tree for the rules of the lists and the default.
class MimeRules : public Mime
{
protected:
  // The base SetUp writes the aliases and subclasses that the entries here depend on. Within one
  // folder the expected lists run by name, and between folders data-home comes first, then sys1,
  // then sys2.
  void SetUp () override
  {
    Mime::SetUp ();
    t.file ("data-home/applications/home.desktop", app ("text/plain;"));
    t.file ("sys1/applications/csrc.desktop", app ("text/x-csrc;"));
    // Lists the type under its alias, yet counts for text/x-csrc. Being first by name in sys1, it
    // is also the default for that type when no list says otherwise.
    t.file ("sys1/applications/alias.desktop", app ("text/x-c;"));
    t.file ("sys1/applications/plain.desktop", app ("text/plain;"));
    // Offered for text/plain itself, but not for a type that merely has text/plain as a parent.
    t.file ("sys1/applications/strict.desktop",
            app ("text/plain;", "SupportMimeParents=false\n"));
    t.file ("sys1/applications/hidden.desktop",
            app ("text/x-csrc;", "Hidden=true\n"));
    // NoDisplay and OnlyShowIn do not stop an entry from opening files: it stays in the lists
    // although the desktop is GNOME, not KDE.
    t.file ("sys1/applications/nodisplay.desktop",
            app ("text/x-csrc;", "NoDisplay=true\nOnlyShowIn=KDE;\n"));
    // The named program does not exist, so the entry counts as not installed and is missing from
    // the expected lists, like hidden.desktop.
    t.file ("sys1/applications/tryexec.desktop",
            app ("text/x-csrc;", "TryExec=/nonexistent/program\n"));
    // Lists image/png alone, so it can turn up for a text type only when some mimeapps.list adds
    // it.
    t.file ("sys2/applications/late.desktop", app ("image/png;"));
    t.file ("sys2/applications/other.desktop", app ("text/plain;"));
  }
};

// Recommended covers applications for the type itself, fallback those that come through its
// parents, and all puts the default in front of both. An application already given is not
// repeated: alias.desktop is the default and the first recommended one, but appears once.
TEST_F (MimeRules, ListsInTheirOrder)
{
  EXPECT_EQ (apps ("text/x-csrc", TOLVANE_MIME_APPS_RECOMMENDED),
             (Strv{ "alias.desktop", "csrc.desktop", "nodisplay.desktop" }));
  // Through text/plain, but not strict.desktop.
  EXPECT_EQ (apps ("text/x-csrc", TOLVANE_MIME_APPS_FALLBACK),
             (Strv{ "home.desktop", "plain.desktop", "other.desktop" }));
  EXPECT_EQ (apps ("text/x-c", TOLVANE_MIME_APPS_ALL),
             (Strv{ "alias.desktop", "csrc.desktop", "nodisplay.desktop",
                    "home.desktop", "plain.desktop", "other.desktop" }));
  // strict.desktop is present here because text/plain is the type asked about, not a parent.
  EXPECT_EQ (apps ("text/plain", TOLVANE_MIME_APPS_RECOMMENDED),
             (Strv{ "home.desktop", "plain.desktop", "strict.desktop",
                    "other.desktop" }));
  EXPECT_EQ (take (tolvane_mime_default ("text/x-csrc", NULL)),
             "alias.desktop");
  // The implicit parent application/octet-stream is still tried, but no entry lists it, so the
  // answer is empty and there is no default.
  EXPECT_EQ (apps ("image/x-none", TOLVANE_MIME_APPS_ALL), Strv{});
  EXPECT_EQ (take (tolvane_mime_default ("image/x-none", NULL)), std::nullopt);
}

TEST_F (MimeRules, AddedAndRemovedByLevel)
{
  // Added applications go ahead of those that list the type, which puts late.desktop first.
  // missing.desktop has no entry and hidden.desktop is Hidden, so naming them adds nothing.
  t.file ("config-home/mimeapps.list",
          "[Added Associations]\ntext/x-csrc=late.desktop;missing.desktop;"
          "hidden.desktop;\n"
          "[Removed Associations]\ntext/x-csrc=alias.desktop;\n");
  // Desktop-specific files only count for defaults.
  t.file ("config-home/gnome-mimeapps.list",
          "[Added Associations]\ntext/x-csrc=other.desktop;\n");
  // For its own folder and those after it: plain.desktop stays for
  // text/plain, other.desktop goes.
  t.file ("sys1/applications/mimeapps.list",
          "[Removed Associations]\ntext/plain=home.desktop;other.desktop;\n");
  EXPECT_EQ (apps ("text/x-csrc", TOLVANE_MIME_APPS_RECOMMENDED),
             (Strv{ "late.desktop", "csrc.desktop", "nodisplay.desktop" }));
  // home.desktop lies in data-home, ahead of sys1, so the removal in the sys1 list does not reach
  // it. other.desktop lies in sys2, after sys1, and is dropped.
  EXPECT_EQ (apps ("text/plain", TOLVANE_MIME_APPS_RECOMMENDED),
             (Strv{ "home.desktop", "plain.desktop", "strict.desktop" }));
  // A removal for the type keeps it out of the parents' lists too.
  EXPECT_EQ (apps ("text/x-csrc", TOLVANE_MIME_APPS_FALLBACK),
             (Strv{ "home.desktop", "plain.desktop" }));
}

struct DefaultCase
{
  const char *name;
  const char *file; // below the root
  const char *text;
  const char *type;
  const char *expected; // NULL: none
  // Left empty, it makes the test pass NULL, so XDG_CURRENT_DESKTOP applies. It does not stand for
  // a list of no desktops.
  std::vector<const char *> desktops = {};
  friend void PrintTo (const DefaultCase &c, std::ostream *os)
  {
    *os << c.name;
  }
};

// A default counts only if the application is installed and is associated with the type.
// plain.desktop named for text/x-csrc is passed over, as it lists text/plain alone, and the first
// association, alias.desktop, is used. No entry lists text/x-cobol, so its implicit parent
// text/plain gets a turn; there strict.desktop is refused and home.desktop follows. In the last
// row the missing bracket loses the whole file, not just the group.
const DefaultCase kDefaults[] = {
  { "named and installed", "config-home/mimeapps.list",
    "[Default Applications]\ntext/x-csrc=csrc.desktop;\n", "text/x-csrc",
    "csrc.desktop" },
  { "not installed, Hidden, TryExec missing, then NoDisplay",
    "config-home/mimeapps.list",
    "[Default Applications]\ntext/x-csrc=missing.desktop;hidden.desktop;"
    "tryexec.desktop;nodisplay.desktop;\n",
    "text/x-csrc", "nodisplay.desktop" },
  { "lists only the parent", "config-home/mimeapps.list",
    "[Default Applications]\ntext/x-csrc=plain.desktop;\n", "text/x-csrc",
    "alias.desktop" },
  { "key spelled as an alias", "config-dirs/mimeapps.list",
    "[Default Applications]\ntext/x-c=csrc.desktop;\n", "text/x-csrc",
    "csrc.desktop" },
  { "the parent's default on the parent's turn",
    "sys2/applications/mimeapps.list",
    "[Default Applications]\ntext/plain=other.desktop;\n", "text/x-cobol",
    "other.desktop" },
  { "SupportMimeParents false on the parent's turn",
    "config-home/mimeapps.list",
    "[Default Applications]\ntext/plain=strict.desktop;\n", "text/x-cobol",
    "home.desktop" },
  { "desktop-specific for the caller's desktops",
    "config-home/kde-mimeapps.list",
    "[Default Applications]\ntext/plain=other.desktop;\n",
    "text/plain",
    "other.desktop",
    { "Xfce", "KDE" } },
  { "desktop-specific for another desktop", "config-home/kde-mimeapps.list",
    "[Default Applications]\ntext/plain=other.desktop;\n", "text/plain",
    "home.desktop" },
  { "a file that does not parse is skipped", "config-home/mimeapps.list",
    "[Default Applications\ntext/plain=other.desktop;\n", "text/plain",
    "home.desktop" },
};

class MimeDefaults : public MimeRules,
                     public ::testing::WithParamInterface<DefaultCase>
{
};

TEST_P (MimeDefaults, Default)
{
  const DefaultCase &c = GetParam ();
  // Written after SetUp, so each row adds a single list to the common tree.
  t.file (c.file, c.text);
  // Works on a copy because the row is const and the C array has to end in NULL.
  std::vector<const char *> desktops = c.desktops;
  desktops.push_back (NULL);
  // Tests the row's own vector, since the copy is no longer empty once it holds the NULL. An array
  // with nothing but the NULL would mean no desktop at all.
  g_autofree gchar *chosen = tolvane_mime_default (
      c.type, c.desktops.empty () ? NULL : desktops.data ());
  EXPECT_STREQ (chosen, c.expected);
}

INSTANTIATE_TEST_SUITE_P (Launcher, MimeDefaults,
                          ::testing::ValuesIn (kDefaults), CaseName ());

// With ubuntu:GNOME the ubuntu file is read first, but it names an application that is not
// installed. The search goes on to the gnome file and finds other.desktop before the plain
// mimeapps.list gets its turn.
TEST_F (MimeRules, DesktopSpecificFilesComeFirstInDesktopOrder)
{
  t.file ("config-home/mimeapps.list",
          "[Default Applications]\ntext/plain=plain.desktop;\n");
  t.file ("config-home/gnome-mimeapps.list",
          "[Default Applications]\ntext/plain=other.desktop;\n");
  t.file ("config-home/ubuntu-mimeapps.list",
          "[Default Applications]\ntext/plain=missing.desktop;\n");
  ScopedEnv current ("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
  EXPECT_EQ (take (tolvane_mime_default ("text/plain", NULL)), "other.desktop");
  // An array holding just NULL means no desktop, unlike a NULL pointer, which means the current
  // one. The gnome file is then ignored and plain.desktop wins.
  const gchar *const none[] = { NULL };
  EXPECT_EQ (take (tolvane_mime_default ("text/plain", none)), "plain.desktop");
  // ALL starts with the default.
  EXPECT_EQ (apps ("text/plain", TOLVANE_MIME_APPS_ALL)[0], "other.desktop");
}

// Why each application is offered: the same steps as the default and the
// lists, so each reason names the list at its level, and what the lists
// leave out is not explained at all.
struct ExplainCase
{
  const char *name;
  // Path and text of each list to write. An empty vector leaves the plain tree, where no
  // mimeapps.list exists.
  std::vector<std::pair<const char *, const char *>> files; // below the root
  const char *type;
  const char *id;
  // When false, the three fields after it are not compared; the test wants both returned strings
  // to be NULL instead.
  bool offered;
  TolvaneMimeReason reason = TOLVANE_MIME_REASON_LISTED;
  // Stays NULL when the reason is LISTED, since the association then comes from the entry's own
  // MimeType and not from a mimeapps.list.
  const char *list = NULL; // below the root
  // The type that led to the application: the one asked about, or the parent on whose turn it was
  // found.
  const char *through = NULL;
  friend void PrintTo (const ExplainCase &c, std::ostream *os)
  {
    *os << c.name;
  }
};

const char kUserList[] = "config-home/mimeapps.list";
const char kSysList[] = "config-dirs/mimeapps.list";
// Takes effect because the fixture sets XDG_CURRENT_DESKTOP to GNOME and the rows pass no desktops
// of their own.
const char kGnomeList[] = "config-home/gnome-mimeapps.list";
const char kSys1List[] = "sys1/applications/mimeapps.list";
const char kSys2List[] = "sys2/applications/mimeapps.list";
// Names an application that would not be the default without a list: alias.desktop would be. A row
// that expects csrc.desktop as the default thus shows that the list was used.
const char kCsrcDefault[] =
    "[Default Applications]\ntext/x-csrc=csrc.desktop;\n";
const char kPlainDefaults[] =
    "[Default Applications]\ntext/plain=plain.desktop;\n";
// other.desktop is the last of the four for text/plain when no list exists, so it becomes the
// default only through a list.
const char kOtherDefault[] =
    "[Default Applications]\ntext/plain=other.desktop;\n";

// DEFAULT is given only when a list names the application that is chosen: alias.desktop, the
// default by being the first association, is LISTED. Additions and removals in a data folder's
// list reach that folder and later ones. So sys1 can add late.desktop from sys2, but sys2 cannot
// add home.desktop from data-home for text/x-csrc, and that entry is offered merely through
// text/plain. A removal in the user's list applies to all folders.
const ExplainCase kExplains[] = {
  { "default from the user's list",
    { { kUserList, kCsrcDefault } },
    "text/x-csrc",
    "csrc.desktop",
    true,
    TOLVANE_MIME_REASON_DEFAULT,
    kUserList,
    "text/x-csrc" },
  { "default from a config folder's list",
    { { kSysList, kCsrcDefault } },
    "text/x-csrc",
    "csrc.desktop",
    true,
    TOLVANE_MIME_REASON_DEFAULT,
    kSysList,
    "text/x-csrc" },
  { "default from the user's before a config folder's",
    { { kSysList, "[Default Applications]\ntext/x-csrc=alias.desktop;\n" },
      { kUserList, kCsrcDefault } },
    "text/x-csrc",
    "csrc.desktop",
    true,
    TOLVANE_MIME_REASON_DEFAULT,
    kUserList,
    "text/x-csrc" },
  { "default from a later list when the first names none installed",
    { { kUserList, "[Default Applications]\ntext/x-csrc=missing.desktop;\n" },
      { kSysList, kCsrcDefault } },
    "text/x-csrc",
    "csrc.desktop",
    true,
    TOLVANE_MIME_REASON_DEFAULT,
    kSysList,
    "text/x-csrc" },
  { "default from a data folder's list",
    { { kSys2List, kOtherDefault } },
    "text/plain",
    "other.desktop",
    true,
    TOLVANE_MIME_REASON_DEFAULT,
    kSys2List,
    "text/plain" },
  { "default from the desktop's own list",
    { { kUserList, kPlainDefaults }, { kGnomeList, kOtherDefault } },
    "text/plain",
    "other.desktop",
    true,
    TOLVANE_MIME_REASON_DEFAULT,
    kGnomeList,
    "text/plain" },
  { "the plain list's default, passed over, is listed",
    { { kUserList, kPlainDefaults }, { kGnomeList, kOtherDefault } },
    "text/plain",
    "plain.desktop",
    true,
    TOLVANE_MIME_REASON_LISTED,
    NULL,
    "text/plain" },
  { "default spelled as an alias",
    { { kSysList, "[Default Applications]\ntext/x-c=csrc.desktop;\n" } },
    "text/x-csrc",
    "csrc.desktop",
    true,
    TOLVANE_MIME_REASON_DEFAULT,
    kSysList,
    "text/x-csrc" },
  { "default for the parent, on its turn",
    { { kSys2List, kOtherDefault } },
    "text/x-cobol",
    "other.desktop",
    true,
    TOLVANE_MIME_REASON_DEFAULT,
    kSys2List,
    "text/plain" },
  { "default that no list names is the first association",
    {},
    "text/x-csrc",
    "alias.desktop",
    true,
    TOLVANE_MIME_REASON_LISTED,
    NULL,
    "text/x-csrc" },
  { "added in the user's list",
    { { kUserList, "[Added Associations]\ntext/x-csrc=late.desktop;\n" } },
    "text/x-csrc",
    "late.desktop",
    true,
    TOLVANE_MIME_REASON_ADDED,
    kUserList,
    "text/x-csrc" },
  { "added in a data folder's list for a later folder's entry",
    { { kSys1List, "[Added Associations]\ntext/x-csrc=late.desktop;\n" } },
    "text/x-csrc",
    "late.desktop",
    true,
    TOLVANE_MIME_REASON_ADDED,
    kSys1List,
    "text/x-csrc" },
  { "added for an earlier folder's entry, which lists the parent",
    { { kSys2List, "[Added Associations]\ntext/x-csrc=home.desktop;\n" } },
    "text/x-csrc",
    "home.desktop",
    true,
    TOLVANE_MIME_REASON_LISTED,
    NULL,
    "text/plain" },
  { "added for the parent",
    { { kUserList, "[Added Associations]\ntext/plain=late.desktop;\n" } },
    "text/x-csrc",
    "late.desktop",
    true,
    TOLVANE_MIME_REASON_ADDED,
    kUserList,
    "text/plain" },
  { "added in a desktop's own list does not count",
    { { kGnomeList, "[Added Associations]\ntext/x-csrc=late.desktop;\n" } },
    "text/x-csrc",
    "late.desktop",
    false },
  { "listed through the nearest parent",
    {},
    "text/x-c++src",
    "csrc.desktop",
    true,
    TOLVANE_MIME_REASON_LISTED,
    NULL,
    "text/x-csrc" },
  { "listed through a farther parent",
    {},
    "text/x-c++src",
    "plain.desktop",
    true,
    TOLVANE_MIME_REASON_LISTED,
    NULL,
    "text/plain" },
  { "removed in the user's list",
    { { kUserList, "[Removed Associations]\ntext/x-csrc=csrc.desktop;\n" } },
    "text/x-csrc",
    "csrc.desktop",
    false },
  { "removed for the type, so not through its parent either",
    { { kUserList, "[Removed Associations]\ntext/x-csrc=home.desktop;\n" } },
    "text/x-csrc",
    "home.desktop",
    false },
  { "removed by a data folder's list for its own entries only",
    { { kSys1List, "[Removed Associations]\ntext/plain=home.desktop;\n" } },
    "text/plain",
    "home.desktop",
    true,
    TOLVANE_MIME_REASON_LISTED,
    NULL,
    "text/plain" },
  { "SupportMimeParents false", {}, "text/x-csrc", "strict.desktop", false },
  { "Hidden", {}, "text/x-csrc", "hidden.desktop", false },
};

class MimeExplains : public MimeRules,
                     public ::testing::WithParamInterface<ExplainCase>
{
};

TEST_P (MimeExplains, Explain)
{
  const ExplainCase &c = GetParam ();
  for (const auto &[file, text] : c.files)
    t.file (file, text);
  TolvaneMimeReason reason = TOLVANE_MIME_REASON_LISTED;
  // Both start as NULL, so the checks for an application that is not offered also hold when the
  // call leaves them untouched.
  g_autofree gchar *list = NULL, *through = NULL;
  // Stops the test on a mismatch, because the reason and strings would then belong to a different
  // outcome than the row describes.
  ASSERT_EQ (
      tolvane_mime_explain (c.type, NULL, c.id, &reason, &list, &through),
      c.offered);
  // The reasons are for what the list gives, and only for that.
  Strv all = apps (c.type, TOLVANE_MIME_APPS_ALL);
  // Ties the two calls together: an ID is explained exactly when the full list for the same type
  // contains it.
  EXPECT_EQ (std::find (all.begin (), all.end (), c.id) != all.end (),
             c.offered);
  if (!c.offered)
    {
      EXPECT_EQ (list, nullptr);
      EXPECT_EQ (through, nullptr);
      return;
    }
  EXPECT_EQ (reason, c.reason);
  // The call returns a full path, so the row's path is first placed below the tree's root. The
  // optionals let NULL compare equal to NULL without building a string from it.
  EXPECT_EQ (list != NULL ? std::optional<std::string> (list) : std::nullopt,
             c.list != NULL ? std::optional<std::string> (t.at (c.list))
                            : std::nullopt);
  EXPECT_STREQ (through, c.through);
}

INSTANTIATE_TEST_SUITE_P (Launcher, MimeExplains,
                          ::testing::ValuesIn (kExplains), CaseName ());

// What is not a regular file is not opened, and what is too large is not
// read: either is skipped.
TEST_F (MimeRules, SkipsWhatItMustNotRead)
{
  // If the module opened this FIFO for reading, it would wait for a writer and the test would hang
  // instead of failing.
  t.fifo ("config-home/mimeapps.list");
  t.dir ("config-dirs/mimeapps.list");
  // The content is valid and would make other.desktop the default if it were read. The comment of
  // 1,048,576 bytes after it takes the file past 1 MiB, so getting home.desktop shows that the
  // file was skipped.
  std::string big = "[Default Applications]\ntext/plain=other.desktop;\n";
  big += "# " + std::string (1024 * 1024, 'x') + "\n";
  t.file ("sys1/applications/mimeapps.list", big);
  t.fifo ("sys1/mime/globs2");
  EXPECT_EQ (take (tolvane_mime_default ("text/plain", NULL)), "home.desktop");
  // This FIFO is the one globs2 in the tree, so with it skipped no pattern is left to give x.c a
  // type.
  EXPECT_EQ (take (tolvane_mime_type_for_name ("x.c")), std::nullopt);
}

// A list of 10,000 IDs and a line of 1 MB: read whole, in proportion.
TEST_F (MimeRules, LongListsAndLines)
{
  // The IDs come to 208,890 bytes, well under 1 MiB. The one installed application is at the very
  // end, so a list cut short anywhere would give home.desktop instead.
  std::string list = "[Default Applications]\ntext/plain=";
  for (int i = 0; i < 10000; i++)
    list += "missing-" + std::to_string (i) + ".desktop;";
  list += "other.desktop;\n";
  t.file ("config-home/mimeapps.list", list);
  // The line is 1,000,013 bytes long with its newline, just below the 1,048,576 that the oversized
  // list in SkipsWhatItMustNotRead exceeds.
  t.file ("data-home/mime/aliases",
          "text/x-long " + std::string (1000000, 'y') + "\n");
  EXPECT_EQ (take (tolvane_mime_default ("text/plain", NULL)), "other.desktop");
  EXPECT_EQ (take (tolvane_mime_unalias ("text/x-long")),
             std::string (1000000, 'y'));
}

// Whether an entry opens a type comes from its parsed MimeType, whatever
// the bytes around the key: the quick look at each file for the key must
// never skip one that lists the type, nor offer one that does not.
struct ScanCase
{
  const char *name;
  std::string text; // data-home/applications/a.desktop
  bool offered;
  const char *type = "text/plain";
  // An entry with the same ID in a less important folder. The one in data-home hides it even when
  // only the later one lists the type.
  const char *later = NULL; // sys2/applications/a.desktop, when set
  // By name: printed as bytes, the padding would be read uninitialised.
  friend void PrintTo (const ScanCase &c, std::ostream *os) { *os << c.name; }
};

// Ends inside the Desktop Entry group, so a row can append its MimeType line directly. It has to
// stay above kScans, whose rows copy it: objects in one source file are initialised in the order
// they are defined.
const std::string kHead = "[Desktop Entry]\nType=Application\nName=App\n"
                          "Exec=true %f\n";

// GKeyFile's reading decides these rows: the last of two equal keys wins, and a group opened twice
// is one group. In the file the escaped separator is a backslash and a semicolon, giving the
// single type "text/plain;image/png". The escaped space gives " text/plain" with a leading blank.
// Neither equals text/plain, although its bytes are there to be found.
const ScanCase kScans[] = {
  { "plain key", kHead + "MimeType=text/plain;\n", true },
  { "blanks before the key", kHead + " \t\fMimeType=text/plain;\n", true },
  { "blanks before the equals sign", kHead + "MimeType \t=text/plain;\n",
    true },
  { "CRLF line ends",
    "[Desktop Entry]\r\nType=Application\r\nName=App\r\nExec=true %f\r\n"
    "MimeType=text/plain;\r\n",
    true },
  { "the last of two keys wins",
    kHead + "MimeType=text/plain;\nMimeType=image/png;\n", false },
  { "the last of two keys lists it",
    kHead + "MimeType=image/png;\nMimeType=text/plain;\n", true },
  { "the group opened twice",
    kHead + "[Desktop Action x]\nName=X\n[Desktop Entry]\n"
            "MimeType=text/plain;\n",
    true },
  { "another group's key",
    kHead + "[Desktop Action x]\nName=X\n"
            "MimeType=text/plain;\n",
    false },
  { "a translated key", kHead + "MimeType[de]=text/plain;\n", false },
  { "a longer key", kHead + "MimeTypes=text/plain;\n", false },
  { "an escaped separator joins two types",
    kHead + "MimeType=text/plain\\;image/png;\n", false },
  { "an escaped space before the type",
    kHead + "MimeType=image/png;\\stext/plain;\n", false },
  { "a longer type", kHead + "MimeType=text/plainer;\n", false },
  { "an alias of the type", kHead + "MimeType=text/x-c;\n", true,
    "text/x-csrc" },
  { "a file that does not parse", kHead + "MimeType=text/plain;\nnot a line\n",
    false },
  { "an earlier folder's entry of the ID wins", kHead + "MimeType=image/png;\n",
    false, "text/plain",
    "[Desktop Entry]\nType=Application\nName=App\nExec=true %f\n"
    "MimeType=text/plain;\n" },
};

// Derives from Mime and not MimeRules, so a.desktop is the sole ID in the tree. An entry that is
// not offered therefore leaves an empty list and no default.
class MimeScans : public Mime, public ::testing::WithParamInterface<ScanCase>
{
};

TEST_P (MimeScans, OfferedAsParsed)
{
  const ScanCase &c = GetParam ();
  t.file ("data-home/applications/a.desktop", c.text);
  if (c.later != NULL)
    t.file ("sys2/applications/a.desktop", c.later);
  Strv expected = c.offered ? Strv{ "a.desktop" } : Strv{};
  EXPECT_EQ (apps (c.type, TOLVANE_MIME_APPS_RECOMMENDED), expected);
  // The default is asked for as well, so that it and the list must agree on whether the entry
  // opens the type.
  g_autofree gchar *chosen = tolvane_mime_default (c.type, NULL);
  EXPECT_STREQ (chosen, c.offered ? "a.desktop" : NULL);
}

INSTANTIATE_TEST_SUITE_P (Launcher, MimeScans, ::testing::ValuesIn (kScans),
                          CaseName ());

// The writes.
class MimeWrites : public MimeRules
{
};

TEST_F (MimeWrites, KeepEveryOtherByte)
{
  // Holds what a rewrite through a key file could disturb: comments, blank lines, an indented
  // comment, and a group of unknown meaning with the same text/plain key as the real ones.
  const std::string before = "# my choices\n"
                             "[Default Applications]\n"
                             "image/png=late.desktop;\n"
                             "text/plain=plain.desktop;home.desktop;\n"
                             "\n"
                             "  # a comment inside\n"
                             "[X-Unknown Group]\n"
                             "text/plain=whatever\n"
                             "\n"
                             "[Added Associations]\n"
                             "image/png=late.desktop;\n";
  t.file ("config-home/mimeapps.list", before);
  // Reused by the calls below. A GError has to be NULL when it is passed in, and it still is,
  // because each ASSERT_TRUE ends the test on a failure. The message is read only in that case.
  g_autoptr (GError) error = NULL;
  ASSERT_TRUE (tolvane_mime_set_default ("text/plain", "home.desktop", &error))
      << error->message;
  // home.desktop moves to the front of the default list and plain.desktop stays behind it. The
  // application is also added to the Added Associations, on a new line at the end of that group.
  EXPECT_EQ (read (user_list ()), "# my choices\n"
                                  "[Default Applications]\n"
                                  "image/png=late.desktop;\n"
                                  "text/plain=home.desktop;plain.desktop;\n"
                                  "\n"
                                  "  # a comment inside\n"
                                  "[X-Unknown Group]\n"
                                  "text/plain=whatever\n"
                                  "\n"
                                  "[Added Associations]\n"
                                  "image/png=late.desktop;\n"
                                  "text/plain=home.desktop;\n");
  // Takes late.desktop out of both groups that name it. Their image/png lines disappear since
  // nothing is left on them, and a Removed Associations group is appended after a blank line.
  ASSERT_TRUE (tolvane_mime_remove ("image/png", "late.desktop", &error))
      << error->message;
  // Adding puts other.desktop after home.desktop in the existing line and leaves the default list
  // alone.
  ASSERT_TRUE (tolvane_mime_add ("text/plain", "other.desktop", &error))
      << error->message;
  EXPECT_EQ (read (user_list ()), "# my choices\n"
                                  "[Default Applications]\n"
                                  "text/plain=home.desktop;plain.desktop;\n"
                                  "\n"
                                  "  # a comment inside\n"
                                  "[X-Unknown Group]\n"
                                  "text/plain=whatever\n"
                                  "\n"
                                  "[Added Associations]\n"
                                  "text/plain=home.desktop;other.desktop;\n"
                                  "\n"
                                  "[Removed Associations]\n"
                                  "image/png=late.desktop;\n");
  // late.desktop is the one entry that lists image/png, so its removal leaves no default for the
  // type.
  EXPECT_EQ (take (tolvane_mime_default ("image/png", NULL)), std::nullopt);
  // A reset deletes the type's lines from the default, added and removed groups. The emptied group
  // headers and blank lines stay, and so does the text/plain key in the unknown group.
  ASSERT_TRUE (tolvane_mime_reset ("text/plain", &error)) << error->message;
  ASSERT_TRUE (tolvane_mime_reset ("image/png", &error)) << error->message;
  EXPECT_EQ (read (user_list ()), "# my choices\n"
                                  "[Default Applications]\n"
                                  "\n"
                                  "  # a comment inside\n"
                                  "[X-Unknown Group]\n"
                                  "text/plain=whatever\n"
                                  "\n"
                                  "[Added Associations]\n"
                                  "\n"
                                  "[Removed Associations]\n");
}

// A last line without a newline is ended so that GKeyFile reads it as
// before: it drops a '\r' before a '\n', and a value may end in one.
TEST_F (MimeWrites, EndTheLastLineAsGKeyFileReadIt)
{
  const std::string before = "[X-Mine]\nnote=ends in a return\r";
  t.file ("config-home/mimeapps.list", before);
  g_autoptr (GError) error = NULL;
  ASSERT_TRUE (tolvane_mime_add ("text/plain", "plain.desktop", &error))
      << error->message;
  std::string after = read (user_list ());
  // The first '\r' belongs to the value and the added "\r\n" ends the line. With a bare '\n' the
  // reader would drop the value's own '\r' as part of the line end, and the note would change.
  EXPECT_EQ (after, before + "\r\n\n[Added Associations]\n"
                             "text/plain=plain.desktop;\n");
  // Parses the bytes from before and after the write, as the promise is an equal value in both,
  // not merely the expected text.
  for (const std::string &text : { before, after })
    {
      g_autoptr (GKeyFile) file = g_key_file_new ();
      ASSERT_TRUE (g_key_file_load_from_data (file, text.data (), text.size (),
                                              G_KEY_FILE_NONE, NULL));
      g_autofree gchar *note =
          g_key_file_get_value (file, "X-Mine", "note", NULL);
      EXPECT_STREQ (note, "ends in a return\r");
    }
}

TEST_F (MimeWrites, AtomicKeepsTheModeAndMakesTheFolder)
{
  g_autoptr (GError) error = NULL;
  // Neither the folder nor the file exists.
  ASSERT_TRUE (tolvane_mime_add ("text/x-csrc", "plain.desktop", &error))
      << error->message;
  EXPECT_EQ (read (user_list ()),
             "[Added Associations]\ntext/x-csrc=plain.desktop;\n");
  // plain.desktop does not list text/x-csrc and would otherwise be a fallback. The added
  // association makes it recommended, ahead of alias.desktop and csrc.desktop.
  EXPECT_EQ (take (tolvane_mime_apps ("text/x-csrc", NULL,
                                      TOLVANE_MIME_APPS_RECOMMENDED))
                 .value ()[0],
             "plain.desktop");
  // The write replaces the file with a new one, so this mode survives only if it is carried over.
  ASSERT_EQ (g_chmod (user_list ().c_str (), 0640), 0);
  GStatBuf before, after;
  ASSERT_EQ (g_stat (user_list ().c_str (), &before), 0);
  ASSERT_TRUE (tolvane_mime_set_default ("text/x-csrc", "csrc.desktop", &error))
      << error->message;
  ASSERT_EQ (g_stat (user_list ().c_str (), &after), 0);
  // The mask drops the file type bits and keeps the permissions with the setuid, setgid and sticky
  // bits.
  EXPECT_EQ (after.st_mode & 07777, 0640u);
  // Renamed over, never written in place; nothing else left behind.
  EXPECT_NE (after.st_ino, before.st_ino);
  // g_dir_read_name leaves out "." and "..", so a temporary file that was not cleaned up would
  // show as a second name.
  g_autoptr (GDir) dir = g_dir_open (t.at ("config-home").c_str (), 0, NULL);
  ASSERT_NE (dir, nullptr);
  Strv names;
  while (const char *name = g_dir_read_name (dir))
    names.push_back (name);
  EXPECT_EQ (names, Strv{ "mimeapps.list" });
}

struct Refusal
{
  const char *name;
  // Makes the user's file (or what stands in its place).
  void (*make) (const TempTree &t);
  const char *type;
  const char *id;
  // A function and not a value, because a quark is a number handed out at run time. The test calls
  // it when it compares.
  GQuark (*domain) ();
  int code;
  friend void PrintTo (const Refusal &c, std::ostream *os) { *os << c.name; }
};

GQuark
file_error ()
{
  return G_FILE_ERROR;
}
GQuark
key_file_error ()
{
  return G_KEY_FILE_ERROR;
}

// A list that parses and names an installed application, so rows that start from it fail for the
// one thing they change.
const char kGood[] = "[Default Applications]\ntext/plain=plain.desktop;\n";

void
good_file (const TempTree &t)
{
  t.file ("config-home/mimeapps.list", kGood);
}

// The first eight rows have a good file and a bad type or ID; the others have good arguments and a
// file that must not be replaced. The domain tells which check refused: the module's own for
// arguments, GKeyFile's for content, and the file one for the kind or size of the file.
const Refusal kRefusals[] = {
  { "malformed type", good_file, "text", "plain.desktop",
    tolvane_mime_error_quark, TOLVANE_MIME_ERROR_INVALID_TYPE },
  { "type with a space", good_file, "text/pl ain", "plain.desktop",
    tolvane_mime_error_quark, TOLVANE_MIME_ERROR_INVALID_TYPE },
  { "type with a bracket", good_file, "text/plain[de]", "plain.desktop",
    tolvane_mime_error_quark, TOLVANE_MIME_ERROR_INVALID_TYPE },
  { "ID without .desktop", good_file, "text/plain", "plain",
    tolvane_mime_error_quark, TOLVANE_MIME_ERROR_INVALID_ID },
  { "ID with a semicolon", good_file, "text/plain", "a;b.desktop",
    tolvane_mime_error_quark, TOLVANE_MIME_ERROR_INVALID_ID },
  { "ID with a newline", good_file, "text/plain", "a\nb.desktop",
    tolvane_mime_error_quark, TOLVANE_MIME_ERROR_INVALID_ID },
  { "ID not installed", good_file, "text/plain", "missing.desktop",
    tolvane_mime_error_quark, TOLVANE_MIME_ERROR_NOT_INSTALLED },
  { "ID Hidden", good_file, "text/plain", "hidden.desktop",
    tolvane_mime_error_quark, TOLVANE_MIME_ERROR_NOT_INSTALLED },
  { "not UTF-8",
    [] (const TempTree &t) {
      // The byte 0xff cannot occur in UTF-8, so the file is refused for its encoding before its
      // groups matter.
      t.file ("config-home/mimeapps.list",
              "[Default Applications]\ntext/plain=\xff.desktop;\n");
    },
    "text/plain", "plain.desktop", key_file_error,
    G_KEY_FILE_ERROR_UNKNOWN_ENCODING },
  { "does not parse",
    [] (const TempTree &t) {
      t.file ("config-home/mimeapps.list", "[Default Applications\nx\n");
    },
    "text/plain", "plain.desktop", key_file_error, G_KEY_FILE_ERROR_PARSE },
  { "a link",
    [] (const TempTree &t) {
      // The target holds a good list, so being a link is the sole ground for refusal. Renaming a
      // new file over the path would have turned the user's link into a regular file.
      t.file ("elsewhere", kGood);
      t.link ("config-home/mimeapps.list", t.at ("elsewhere"));
    },
    "text/plain", "plain.desktop", file_error, G_FILE_ERROR_INVAL },
  { "a FIFO", [] (const TempTree &t) { t.fifo ("config-home/mimeapps.list"); },
    "text/plain", "plain.desktop", file_error, G_FILE_ERROR_INVAL },
  { "too large",
    [] (const TempTree &t) {
      // The good text is kept and followed by an unfinished comment line of more than 1 MiB, so
      // the size is what gets it refused.
      t.file ("config-home/mimeapps.list",
              std::string (kGood) + "#" + std::string (1024 * 1024, 'x'));
    },
    "text/plain", "plain.desktop", file_error, G_FILE_ERROR_FAILED },
};

class MimeRefusals : public MimeRules,
                     public ::testing::WithParamInterface<Refusal>
{
};

TEST_P (MimeRefusals, FileUnchanged)
{
  const Refusal &r = GetParam ();
  r.make (t);
  // For the link and the FIFO this is "(none)", so there the inode number below carries the proof.
  std::string before = read (user_list ());
  GStatBuf seen;
  // lstat looks at the link itself; stat would give the inode of its target and miss a replaced
  // link.
  ASSERT_EQ (g_lstat (user_list ().c_str (), &seen), 0);
  // Both writes have to refuse in the same way, and the second runs on the file as the first left
  // it.
  for (int op = 0; op < 2; op++)
    {
      SCOPED_TRACE (op == 0 ? "set default" : "add");
      // Declared inside the loop so that each call starts with a NULL error.
      g_autoptr (GError) error = NULL;
      gboolean done = op == 0 ? tolvane_mime_set_default (r.type, r.id, &error)
                              : tolvane_mime_add (r.type, r.id, &error);
      EXPECT_FALSE (done);
      ASSERT_NE (error, nullptr);
      EXPECT_EQ (error->domain, r.domain ()) << error->message;
      EXPECT_EQ (error->code, r.code) << error->message;
      GStatBuf now;
      ASSERT_EQ (g_lstat (user_list ().c_str (), &now), 0);
      // A successful write renames a new file into place, so an equal inode shows that nothing was
      // replaced, even by the same bytes. Comparing the text then covers a change made in place.
      EXPECT_EQ (now.st_ino, seen.st_ino);
      EXPECT_EQ (read (user_list ()), before);
    }
}

INSTANTIATE_TEST_SUITE_P (Launcher, MimeRefusals,
                          ::testing::ValuesIn (kRefusals), CaseName ());

TEST_F (MimeWrites, RefusesAFolderItCannotWrite)
{
  good_file (t);
  // The list itself stays writable, but without write permission on the folder no replacement can
  // be created and renamed into it.
  ASSERT_EQ (g_chmod (t.at ("config-home").c_str (), 0555), 0);
  // Root ignores permission bits, so the write is tried without privileges. The result tells the
  // outcomes apart: 1 for a write that succeeded, 2 for a different error, 3 for changed bytes and
  // 0 for a proper refusal.
  int status = run_unprivileged ([this] {
    g_autoptr (GError) error = NULL;
    if (tolvane_mime_set_default ("text/plain", "home.desktop", &error))
      return 1;
    if (!g_error_matches (error, G_FILE_ERROR, G_FILE_ERROR_ACCES))
      return 2;
    return read (user_list ()) == kGood ? 0 : 3;
  });
  // Gives the folder its write permission back before the checks, so that the tree's contents can
  // be deleted again.
  g_chmod (t.at ("config-home").c_str (), 0755);
  EXPECT_EQ (status, 0);
  EXPECT_EQ (read (user_list ()), kGood);
}

// With XDG_CONFIG_HOME relative, the Base Directory rules send the writes
// to ~/.config. In a child of its own, with HOME in the tree, as GLib keeps
// the home folder it first finds.
TEST_F (MimeWrites, RelativeConfigHomeWritesToHome)
{
  t.dir ("home");
  t.dir ("cwd");
  // Empties the stdio buffers before the fork, so that the child does not begin with a copy of
  // pending output.
  fflush (NULL);
  pid_t pid = fork ();
  ASSERT_GE (pid, 0);
  if (pid == 0)
    {
      // Set before anything in the child asks GLib for the home folder, as a later change would
      // have no effect.
      g_setenv ("HOME", t.at ("home").c_str (), TRUE);
      g_setenv ("XDG_CONFIG_HOME", "relative", TRUE);
      // A relative path would resolve below this folder, so a write that wrongly used
      // XDG_CONFIG_HOME would leave cwd/relative behind for the parent to find.
      if (chdir (t.at ("cwd").c_str ()) != 0)
        _exit (3);
      // Checked before the write: if GLib already holds the real home folder from the parent,
      // going on would change the mimeapps.list of whoever runs the tests. Status 77 makes the
      // parent skip the test.
      if (t.at ("home") != g_get_home_dir ())
        _exit (77);
      // Leaves through _exit, so neither the destructors of the fixture nor GoogleTest's own
      // ending run a second time in the child.
      _exit (tolvane_mime_add ("text/plain", "other.desktop", NULL) ? 0 : 1);
    }
  int status = 0;
  ASSERT_EQ (waitpid (pid, &status, 0), pid);
  // A child killed by a signal has no exit status, so this has to hold before WEXITSTATUS is used.
  ASSERT_TRUE (WIFEXITED (status));
  if (WEXITSTATUS (status) == 77)
    GTEST_SKIP () << "GLib had found the home folder before HOME was set";
  EXPECT_EQ (WEXITSTATUS (status), 0);
  EXPECT_EQ (read (t.at ("home/.config/mimeapps.list")),
             "[Added Associations]\ntext/plain=other.desktop;\n");
  EXPECT_FALSE (
      g_file_test (t.at ("cwd/relative").c_str (), G_FILE_TEST_EXISTS));
  // The variable was changed in the child alone, so this path still lies in the fixture's
  // config-home, where nothing may have been written.
  EXPECT_EQ (read (user_list ()), "(none)");
}
} // namespace
