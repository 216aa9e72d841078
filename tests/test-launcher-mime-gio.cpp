// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// Which application opens a type, by the launcher library and by GIO's
// GAppInfo, on small XDG trees; and the writes of each, read back through
// both. GIO reads the XDG variables once per process and keeps what it
// read, so each case runs in processes of its own (support.h's run_case).
// GIO finds the applications for a type through mimeinfo.cache, so the
// parent runs update-desktop-database on each applications folder first,
// but the ones a case leaves without a cache.
//
// The child prints one line per question, "SIDE\tQUESTION=ANSWER", the
// answer a list of IDs in order. Every line that only one side gives is
// named by the case, with the rule that makes the two differ.
#include "support.h"
#include "tolvane-launcher.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// An application both sides see as installed: its program is on the
// case's PATH, which GIO requires of Exec.
std::string
app (const std::string &types, const std::string &lines = "")
{
  // The types go into MimeType as given, so the caller writes the semicolons: app ("text/plain;")
  // ends with the line MimeType=text/plain;. Whatever is in lines follows in the same group and
  // must bring its own newline, as "Hidden=true\n" does.
  return "[Desktop Entry]\nType=Application\nName=App\nExec=tolvane-app %f\n"
         "MimeType=" +
         types + "\n" + lines;
}

// The MIME database of every tree: an alias, a subclass, and the globs
// the recipe's names need.
void
database (const TempTree &t)
{
  // The first name is the alias and the second the canonical type; in the next file the first is
  // the subclass and the second its parent. They lie in sys1, which child_environment puts in
  // XDG_DATA_DIRS, while the machine's own data folders are not named there, so the cases do not
  // depend on its database.
  t.file ("sys1/mime/aliases", "application/x-pdf application/pdf\n");
  t.file ("sys1/mime/subclasses", "text/x-csrc text/plain\n");
  t.file ("sys1/mime/globs2", "50:text/x-csrc:*.c\n50:text/plain:*.txt\n");
}

// The rows are filled with designated initializers, which must follow the order of these fields; a
// field left out keeps its default, so a row that names no difference claims that both sides
// agree.
struct MimeCase
{
  // Also sent to the child as "ask/NAME". A slash within the name does no harm, because run_child
  // splits at the first one only.
  const char *name;
  // A plain function pointer, so the lambdas in the table cannot capture anything. It runs after
  // base_tree and before the caches are written.
  void (*build) (const TempTree &t);
  const char *type = "text/plain";
  // Becomes XDG_CURRENT_DESKTOP in the child, and so decides which desktop-specific mimeapps.list
  // files count and in which order.
  const char *current_desktop = "GNOME";
  // Applications folders below the root that get no mimeinfo.cache.
  std::vector<const char *> no_cache = {};
  // Changes the tree after the caches are written, or NULL.
  void (*after_cache) (const TempTree &t) = nullptr;
  // Lines that only GIO gives, and only the library gives.
  std::vector<const char *> gio_only = {};
  // Written without the side, as "default=a.desktop". The list has to be exact: a line missing
  // here fails the case, and so does one that no longer differs.
  std::vector<const char *> lib_only = {};
  // Why the two differ, and by which rule; empty when they agree.
  const char *differs = "";
  // GoogleTest finds this by argument-dependent lookup and shows the name of the case instead of
  // the bytes of the struct.
  friend void PrintTo (const MimeCase &c, std::ostream *os) { *os << c.name; }
};

// The eight mimeapps.list places, most important first, for
// XDG_CURRENT_DESKTOP=GNOME.
const char *const kLevels[8] = {
  "config-home/gnome-mimeapps.list",
  "config-home/mimeapps.list",
  "config-dirs/gnome-mimeapps.list",
  "config-dirs/mimeapps.list",
  "data-home/applications/gnome-mimeapps.list",
  "data-home/applications/mimeapps.list",
  "sys1/applications/gnome-mimeapps.list",
  "sys1/applications/mimeapps.list",
};

// Level @from and every level after it name their own default, l@N; the
// applications are in the last folder, so every file may name them.
void
levels_from (const TempTree &t, int from)
{
  // All eight applications are installed whatever the level, so the only thing that changes
  // between the cases is which files name a default.
  for (int i = 0; i < 8; i++)
    t.file ("sys2/applications/l" + std::to_string (i) + ".desktop",
            app ("text/plain;"));
  // With from = 6 only the two files in sys1 are written, naming l6.desktop and l7.desktop, and
  // the most important one present names l6. Since each level names another ID, a side that missed
  // a level would show it by answering with a later number.
  for (int i = from; i < 8; i++)
    t.file (kLevels[i], "[Default Applications]\ntext/plain=l" +
                            std::to_string (i) + ".desktop;\n");
}

// Each row builds one tree and asks one type. Where gio_only and lib_only are set, they hold the
// whole answer line of each side, so a change to the IDs in a tree means changing those lines too.
const MimeCase kCases[] = {
  { .name = "default at level 0",
    .build = [] (const TempTree &t) { levels_from (t, 0); } },
  { .name = "default at level 1",
    .build = [] (const TempTree &t) { levels_from (t, 1); } },
  { .name = "default at level 2",
    .build = [] (const TempTree &t) { levels_from (t, 2); } },
  { .name = "default at level 3",
    .build = [] (const TempTree &t) { levels_from (t, 3); } },
  { .name = "default at level 4",
    .build = [] (const TempTree &t) { levels_from (t, 4); } },
  { .name = "default at level 5",
    .build = [] (const TempTree &t) { levels_from (t, 5); } },
  { .name = "default at level 6",
    .build = [] (const TempTree &t) { levels_from (t, 6); } },
  { .name = "default at level 7",
    .build = [] (const TempTree &t) { levels_from (t, 7); } },
  {
      .name = "desktop-specific files in desktop order",
      .build =
          [] (const TempTree &t) {
            // The ID "missing" is passed over, so no such file is installed, though the ubuntu
            // list below names it.
            for (const char *id : { "u", "g", "p", "missing" })
              if (strcmp (id, "missing") != 0)
                t.file (std::string ("sys1/applications/") + id + ".desktop",
                        app ("text/plain;"));
            // Read first under ubuntu:GNOME, but its default for text/plain is not installed, so
            // the search has to go on to the next file. The text/x-csrc line has no part in the
            // question, which is for text/plain.
            t.file ("config-home/ubuntu-mimeapps.list",
                    "[Default Applications]\ntext/plain=missing.desktop;\n"
                    "text/x-csrc=u.desktop;\n");
            // The second desktop's file, and the first to name an installed application for
            // text/plain. An answer of p.desktop would mean that the general file was put before
            // it.
            t.file ("config-home/gnome-mimeapps.list",
                    "[Default Applications]\ntext/plain=g.desktop;\n");
            t.file ("config-home/mimeapps.list",
                    "[Default Applications]\ntext/plain=p.desktop;\n");
          },
      .current_desktop = "ubuntu:GNOME",
  },
  {
      .name = "added and removed at several levels",
      .build =
          [] (const TempTree &t) {
            // Three entries list text/plain, one in each data folder. The other two, extra.desktop
            // and both.desktop, list only image/png, so nothing but an added association can bring
            // them into the answer.
            t.file ("data-home/applications/home.desktop", app ("text/plain;"));
            t.file ("sys1/applications/one.desktop", app ("text/plain;"));
            t.file ("sys2/applications/two.desktop", app ("text/plain;"));
            t.file ("sys2/applications/extra.desktop", app ("image/png;"));
            t.file ("sys2/applications/both.desktop", app ("image/png;"));
            t.file ("config-home/mimeapps.list",
                    "[Added Associations]\ntext/plain=extra.desktop;\n"
                    "[Removed Associations]\ntext/plain=one.desktop;\n");
            // both.desktop is added and removed for the same type in one file, and home.desktop is
            // removed from a level more important than the folder it is installed in; the two
            // sides must settle both in the same way.
            t.file ("config-dirs/mimeapps.list",
                    "[Added Associations]\ntext/plain=both.desktop;\n"
                    "[Removed Associations]\ntext/plain=both.desktop;"
                    "home.desktop;\n");
            // The removal stands in sys1 and its target in sys2, the folder after it, the opposite
            // of the next case.
            t.file ("sys1/applications/mimeapps.list",
                    "[Removed Associations]\ntext/plain=two.desktop;\n");
          },
  },
  {
      // The removal is for the folder's own entries and those after it:
      // home.desktop is in an earlier folder, and stays.
      .name = "a data folder's removal of an earlier folder's entry",
      .build =
          [] (const TempTree &t) {
            t.file ("data-home/applications/home.desktop", app ("text/plain;"));
            t.file ("sys2/applications/two.desktop", app ("text/plain;"));
            t.file ("sys1/applications/mimeapps.list",
                    "[Removed Associations]\ntext/plain=home.desktop;\n");
          },
  },
  {
      .name = "default not installed, Hidden, NoDisplay, TryExec missing",
      .build =
          [] (const TempTree &t) {
            t.file ("sys1/applications/hidden.desktop",
                    app ("text/plain;", "Hidden=true\n"));
            t.file ("sys1/applications/tryexec.desktop",
                    app ("text/plain;", "TryExec=tolvane-no-such-program\n"));
            t.file ("sys1/applications/nodisplay.desktop",
                    app ("text/plain;", "NoDisplay=true\n"));
            t.file ("sys1/applications/plain.desktop", app ("text/plain;"));
            // The order of this list is the test. The library passes over the missing ID, the
            // Hidden entry and the one whose TryExec is not found, and answers nodisplay.desktop,
            // the fourth; GIO stops at hidden.desktop, the second. NoDisplay alone does not bar an
            // entry from being a default.
            t.file ("config-home/mimeapps.list",
                    "[Default Applications]\ntext/plain=missing.desktop;"
                    "hidden.desktop;tryexec.desktop;nodisplay.desktop;\n");
          },
      .gio_only = { "default=hidden.desktop" },
      .lib_only = { "default=nodisplay.desktop" },
      .differs = "an installed application is not Hidden; GIO's default "
                 "takes a Hidden entry that mimeapps.list names (and lists "
                 "it nowhere else)",
  },
  {
      .name = "alias",
      .build =
          [] (const TempTree &t) {
            // By ID aliased.desktop comes before canonical.desktop, which is the library's order;
            // GIO turns the alias into application/pdf and so starts with the entry that lists
            // that name. One entry for each spelling is enough to show it.
            t.file ("sys1/applications/canonical.desktop",
                    app ("application/pdf;"));
            t.file ("sys1/applications/aliased.desktop",
                    app ("application/x-pdf;"));
            // The default is set under the alias, the spelling that is asked. Both sides answer
            // aliased.desktop, so "default" is not among the differing lines.
            t.file ("config-home/mimeapps.list",
                    "[Default Applications]\n"
                    "application/x-pdf=aliased.desktop;\n");
          },
      .type = "application/x-pdf",
      .gio_only = { "recommended=canonical.desktop;aliased.desktop;" },
      .lib_only = { "recommended=aliased.desktop;canonical.desktop;" },
      .differs = "within a folder, the entries for a type come in the "
                 "walk's order, by desktop-file ID, whichever spelling of "
                 "the type they list; GIO gives those listing the type's "
                 "own name before those listing an alias",
  },
  {
      .name = "subclass",
      .build =
          [] (const TempTree &t) {
            // Only csrc.desktop lists the type asked. plain.desktop can come in through the parent
            // alone, from the line in the subclasses file that database writes.
            t.file ("sys1/applications/csrc.desktop", app ("text/x-csrc;"));
            t.file ("sys1/applications/plain.desktop", app ("text/plain;"));
          },
      .type = "text/x-csrc",
  },
  {
      .name = "default that lists only the parent",
      .build =
          [] (const TempTree &t) {
            t.file ("sys1/applications/csrc.desktop", app ("text/x-csrc;"));
            t.file ("sys1/applications/plain.desktop", app ("text/plain;"));
            // Names an installed entry that lists the parent only. The choice also shows in "all",
            // because each side's list is compared with its default in front: plain.desktop first
            // for GIO, csrc.desktop first for the library.
            t.file ("config-home/mimeapps.list",
                    "[Default Applications]\ntext/x-csrc=plain.desktop;\n");
          },
      .type = "text/x-csrc",
      .gio_only = { "default=plain.desktop",
                    "all=plain.desktop;csrc.desktop;" },
      .lib_only = { "default=csrc.desktop", "all=csrc.desktop;plain.desktop;" },
      .differs = "a default must be installed and associated with the type "
                 "(listing it, an alias, or added); GIO checks no "
                 "association, so an entry listing only text/plain wins",
  },
  {
      .name = "parent's default against the type's own entry",
      .build =
          [] (const TempTree &t) {
            // Here the default belongs to text/plain and the question is for text/x-csrc, which
            // csrc.desktop lists itself. No difference is named, so the two sides must weigh the
            // parent's default against the type's own entry alike.
            t.file ("sys1/applications/csrc.desktop", app ("text/x-csrc;"));
            t.file ("sys1/applications/plain.desktop", app ("text/plain;"));
            t.file ("config-home/mimeapps.list",
                    "[Default Applications]\ntext/plain=plain.desktop;\n");
          },
      .type = "text/x-csrc",
  },
  {
      .name = "SupportMimeParents=false",
      .build =
          [] (const TempTree &t) {
            t.file ("sys1/applications/csrc.desktop", app ("text/x-csrc;"));
            // Without the last line this entry would be a fallback for text/x-csrc, as
            // plain.desktop is in the subclass case. The recommended list and the default agree,
            // so only "fallback" and "all" are named below.
            t.file ("sys1/applications/strict.desktop",
                    app ("text/plain;", "SupportMimeParents=false\n"));
          },
      .type = "text/x-csrc",
      .gio_only = { "fallback=strict.desktop;",
                    "all=csrc.desktop;strict.desktop;" },
      .lib_only = { "fallback=", "all=csrc.desktop;" },
      .differs = "an entry is offered through a parent type only when its "
                 "SupportMimeParents is true; GIO ignores the key",
  },
  {
      .name = "URI scheme",
      .build =
          [] (const TempTree &t) {
            // Two handlers for one scheme, with the default named in config-dirs. A scheme type
            // gets a fifth question, the scheme's default handler, from both sides.
            t.file ("sys1/applications/web.desktop",
                    app ("x-scheme-handler/tolvane;"));
            t.file ("sys1/applications/other.desktop",
                    app ("x-scheme-handler/tolvane;"));
            // The value has no closing semicolon, unlike the other lists in this table; a single
            // ID may stand alone.
            t.file ("config-dirs/mimeapps.list",
                    "[Default Applications]\n"
                    "x-scheme-handler/tolvane=other.desktop\n");
          },
      .type = "x-scheme-handler/tolvane",
  },
  {
      .name = "folder without mimeinfo.cache",
      .build =
          [] (const TempTree &t) {
            t.file ("data-home/applications/dropped.desktop",
                    app ("text/plain;"));
            t.file ("sys1/applications/system.desktop", app ("text/plain;"));
            // GIO does find dropped.desktop by the ID given here, so the defaults agree. It is
            // absent only from GIO's lists, which are looked up by type, and print_gio then finds
            // no element to move to the front.
            t.file ("config-home/mimeapps.list",
                    "[Default Applications]\ntext/plain=dropped.desktop;\n");
          },
      .no_cache = { "data-home/applications" },
      .gio_only = { "recommended=system.desktop;", "all=system.desktop;" },
      .lib_only = { "recommended=dropped.desktop;system.desktop;",
                    "all=dropped.desktop;system.desktop;" },
      .differs = "the applications for a type come from the entries' own "
                 "MimeType lists; GIO reads only mimeinfo.cache, which "
                 "nobody wrote in the user's folder",
  },
  {
      .name = "folder with an old mimeinfo.cache",
      .build =
          [] (const TempTree &t) {
            // The cache is written while this entry still lists image/png, so for text/plain it
            // records system.desktop alone.
            t.file ("sys1/applications/edited.desktop", app ("image/png;"));
            t.file ("sys1/applications/system.desktop", app ("text/plain;"));
          },
      .after_cache =
          [] (const TempTree &t) {
            // Runs after index_folders, which is what makes the cache old: the entry now lists
            // text/plain and the cache does not say so.
            t.file ("sys1/applications/edited.desktop", app ("text/plain;"));
          },
      .gio_only = { "default=system.desktop", "recommended=system.desktop;",
                    "all=system.desktop;" },
      .lib_only = { "default=edited.desktop",
                    "recommended=edited.desktop;system.desktop;",
                    "all=edited.desktop;system.desktop;" },
      .differs = "the applications for a type come from the entries' own "
                 "MimeType lists; GIO's cache still says what the entry "
                 "listed when update-desktop-database last ran",
  },
  {
      .name = "implicit parent application/octet-stream",
      .build =
          [] (const TempTree &t) {
            // The subclasses file names text/plain as the only parent of text/x-csrc, so
            // hex.desktop can be reached through no line of the database.
            t.file ("sys1/applications/csrc.desktop", app ("text/x-csrc;"));
            t.file ("sys1/applications/hex.desktop",
                    app ("application/octet-stream;"));
          },
      .type = "text/x-csrc",
      .gio_only = { "fallback=", "all=csrc.desktop;" },
      .lib_only = { "fallback=hex.desktop;", "all=csrc.desktop;hex.desktop;" },
      .differs = "every type but inode/* is an application/octet-stream; "
                 "GIO takes only the parents the database names",
  },
};

// Takes over the list and a reference to each element, and frees both; the caller must not use the
// list afterwards. Each ID is followed by a semicolon, so two give "a.desktop;b.desktop;" and an
// empty list gives an empty string.
std::string
gio_ids (GList *infos)
{
  std::string out;
  for (GList *l = infos; l != NULL; l = l->next)
    out += std::string (g_app_info_get_id (G_APP_INFO (l->data))) + ";";
  g_list_free_full (infos, g_object_unref);
  return out;
}

// Writes IDs in the same form as gio_ids, so that the answers of the two sides can be compared as
// text. It frees the array, and takes NULL as a list with nothing in it.
std::string
lib_ids (gchar **ids)
{
  std::string out;
  for (gchar **id = ids; id != NULL && *id != NULL; id++)
    out += std::string (*id) + ";";
  g_strfreev (ids);
  return out;
}

// The scheme of an x-scheme-handler type, or NULL.
const char *
scheme_of (const char *type)
{
  // An array and not a pointer, so that sizeof gives its length: 18 with the closing NUL, less one
  // is 17, and "x-scheme-handler/tolvane" gives "tolvane". The result points into type and lives
  // no longer than it does.
  static const char kPrefix[] = "x-scheme-handler/";
  return g_str_has_prefix (type, kPrefix) ? type + sizeof kPrefix - 1 : NULL;
}

// A question without an answer still prints its line, as "default=", so that "no application" can
// be compared like any other answer. The names before the equals sign must match those in
// print_library, or each line would count as a difference.
void
print_gio (const char *type)
{
  // FALSE asks for no support of URIs. With TRUE the entries made by app would be left out, since
  // their Exec takes %f, a local file.
  GAppInfo *info = g_app_info_get_default_for_type (type, FALSE);
  printf ("gio\tdefault=%s\n", info ? g_app_info_get_id (info) : "");
  g_clear_object (&info);
  printf ("gio\trecommended=%s\n",
          gio_ids (g_app_info_get_recommended_for_type (type)).c_str ());
  printf ("gio\tfallback=%s\n",
          gio_ids (g_app_info_get_fallback_for_type (type)).c_str ());
  // GIO's list for all is in the order of its lookup, the default
  // wherever it falls; the library's starts with the default. Moved first
  // here, so that each case compares the rest: a difference of every case,
  // named once.
  GList *all = g_app_info_get_all_for_type (type);
  // Asked again, because the first answer was released after it was printed. With no default the
  // loop does not run and the list stays as GIO gave it.
  GAppInfo *first = g_app_info_get_default_for_type (type, FALSE);
  for (GList *l = all; first != NULL && l != NULL; l = l->next)
    if (g_app_info_equal (G_APP_INFO (l->data), first))
      {
        // The element is taken out without being freed and becomes a list of one, which is then
        // put in front: a, b, c with the default b becomes b, a, c. The break is needed, as
        // l->next now leads through the new list from its start.
        all = g_list_remove_link (all, l);
        all = g_list_concat (l, all);
        break;
      }
  g_clear_object (&first);
  // gio_ids frees the list here, so it must stay the last use of it.
  printf ("gio\tall=%s\n", gio_ids (all).c_str ());
  // A scheme's handler, asked as GIO's callers ask it.
  if (const char *scheme = scheme_of (type))
    {
      // Takes the bare scheme, not the x-scheme-handler type used in the calls above.
      GAppInfo *handler = g_app_info_get_default_for_uri_scheme (scheme);
      printf ("gio\tscheme default=%s\n",
              handler ? g_app_info_get_id (handler) : "");
      g_clear_object (&handler);
    }
}

void
print_library (const char *type)
{
  // Kept to the end of the function, because a scheme type prints it a second time. NULL is
  // printed as an empty answer, as on GIO's side.
  g_autofree gchar *chosen = tolvane_mime_default (type, NULL);
  printf ("lib\tdefault=%s\n", chosen ? chosen : "");
  const std::pair<const char *, TolvaneMimeApps> lists[] = {
    { "recommended", TOLVANE_MIME_APPS_RECOMMENDED },
    { "fallback", TOLVANE_MIME_APPS_FALLBACK },
    { "all", TOLVANE_MIME_APPS_ALL },
  };
  for (const auto &[name, which] : lists)
    printf ("lib\t%s=%s\n", name,
            lib_ids (tolvane_mime_apps (type, NULL, which)).c_str ());
  // The library asks a scheme as its type.
  if (scheme_of (type) != NULL)
    printf ("lib\tscheme default=%s\n", chosen ? chosen : "");
}

// The writes' cases: a write by one side, in a tree of its own, then read
// back by both. The ID is installed in sys1.
struct WriteCase
{
  // Sent to the child after "write-gio/", "write-lib/" and "read/", so one name selects the row in
  // all three modes.
  const char *name;
  // What the user's file holds before.
  const char *before = NULL;
  // Gets the GAppInfo of chosen.desktop and reports nothing back; what it did is judged by reading
  // the tree again.
  void (*gio) (GAppInfo *info, const char *type);
  // Has the signature of the library's own write functions, so most rows can name one directly.
  // FALSE must come with the error set, since run_child prints its message.
  gboolean (*lib) (const char *type, const char *id, GError **error);
  const char *type = "text/plain";
  // Lines read from GIO's write only, and from the library's only, each
  // starting with its reader, "gio " or "lib ".
  std::vector<const char *> gio_only = {};
  // The two lists are told apart by who wrote, and the prefix of a line by who read: "gio
  // default=other.desktop" here is GIO's reading of the library's write.
  std::vector<const char *> lib_only = {};
  const char *differs = "";
  friend void PrintTo (const WriteCase &c, std::ostream *os) { *os << c.name; }
};

// Each write acts on chosen.desktop, which the test installs next to other.desktop; the texts in
// .before may name both.
const WriteCase kWrites[] = {
  {
      .name = "set default",
      .before = "# mine\n[Default Applications]\ntext/plain=other.desktop;\n",
      .gio =
          [] (GAppInfo *info, const char *type) {
            g_app_info_set_as_default_for_type (info, type, NULL);
          },
      .lib = tolvane_mime_set_default,
  },
  {
      .name = "set default over a removal",
      .before = "[Removed Associations]\ntext/plain=chosen.desktop;\n",
      .gio =
          [] (GAppInfo *info, const char *type) {
            // The file starts with the chosen ID removed for the type, so making it the default
            // has to deal with that removal as well. Whatever each side does to the file, both
            // readers must then give the same answers.
            g_app_info_set_as_default_for_type (info, type, NULL);
          },
      .lib = tolvane_mime_set_default,
  },
  {
      .name = "add",
      .gio =
          [] (GAppInfo *info, const char *type) {
            g_app_info_add_supports_type (info, type, NULL);
          },
      .lib = tolvane_mime_add,
      .type = "image/png",
  },
  {
      .name = "remove",
      .before = "[Default Applications]\ntext/plain=chosen.desktop;\n",
      .gio =
          [] (GAppInfo *info, const char *type) {
            // After the library's write GIO answers other.desktop, the entry left for the type;
            // after its own it still answers chosen.desktop. Both lines named below start with
            // "gio", so the library's reader gives the same answers for either write.
            g_app_info_remove_supports_type (info, type, NULL);
          },
      .lib = tolvane_mime_remove,
      .gio_only = { "gio default=chosen.desktop" },
      .lib_only = { "gio default=other.desktop" },
      .differs = "a removal takes the ID out of the type's \"Default "
                 "Applications\" line too; GIO's keeps it there, and GIO, "
                 "checking no association, still reads it as the default",
  },
  {
      .name = "reset",
      .before = "[Default Applications]\ntext/plain=chosen.desktop;\n"
                "[Added Associations]\ntext/plain=chosen.desktop;\n"
                "[Removed Associations]\ntext/plain=other.desktop;\n",
      .gio =
          [] (GAppInfo *, const char *type) {
            // A reset goes by type and not by application, so the GAppInfo is unused, and the
            // library's function needs a lambda that drops the ID to fit the field.
            g_app_info_reset_type_associations (type);
          },
      .lib = [] (const char *type, const char *,
                 GError **error) { return tolvane_mime_reset (type, error); },
  },
};

// "ask/CASE", "write-gio/CASE", "write-lib/CASE" or "read/CASE".
int
run_child (const char *name, const char *root)
{
  // Only the first slash divides mode and case: "ask/implicit parent application/octet-stream"
  // gives "ask" and the rest, with its own slash kept.
  const char *slash = strchr (name, '/');
  if (slash == NULL || root == NULL)
    {
      // The exit codes tell the failures apart: 2 for a bad call or an unknown case, 3 when
      // chosen.desktop cannot be loaded, 4 when the library's write fails. The root is only
      // checked for being there; the tree itself is reached through the XDG variables.
      fprintf (stderr, "no case named '%s', or no --tree\n", name);
      return 2;
    }
  std::string mode (name, slash - name);
  const char *rest = slash + 1;
  if (mode == "ask")
    {
      const MimeCase *c = find_case (kCases, rest);
      if (c == NULL)
        return 2;
      print_gio (c->type);
      print_library (c->type);
      return 0;
    }
  // The three remaining modes all look up their case among the writes.
  const WriteCase *w = find_case (kWrites, rest);
  if (w == NULL)
    return 2;
  if (mode == "write-gio")
    {
      // Looks the ID up in the data folders of the environment. The result is also NULL when the
      // program in Exec is not found, so this relies on tolvane-app being on PATH.
      g_autoptr (GDesktopAppInfo) info =
          g_desktop_app_info_new ("chosen.desktop");
      if (info == NULL)
        return 3;
      w->gio (G_APP_INFO (info), w->type);
      return 0;
    }
  if (mode == "write-lib")
    {
      g_autoptr (GError) error = NULL;
      if (!w->lib (w->type, "chosen.desktop", &error))
        {
          printf ("error=%s\n", error->message);
          return 4;
        }
      return 0;
    }
  // Reached by "read", the mode that is not tested by name. It runs in another process than the
  // write, so GIO reads the changed file and not what it kept from before.
  print_gio (w->type);
  print_library (w->type);
  return 0;
}

// The caller owns the result and frees it with g_strfreev. The case may be NULL, as it is for the
// writes, and the desktop is then GNOME.
gchar **
child_environment (const MimeCase *c, const TempTree &t)
{
  gchar **env = case_environment ();
  const std::string root = t.path ();
  // Every XDG folder lies below the root, which keeps the user's and the machine's entries out of
  // the answers. sys1 stands before sys2, and the cases rely on that order. The GIO and GSettings
  // variables keep the child to local files, no extra modules and settings in memory.
  const std::pair<const char *, std::string> set[] = {
    { "HOME", root + "/home" },
    { "XDG_DATA_HOME", root + "/data-home" },
    { "XDG_DATA_DIRS", root + "/sys1:" + root + "/sys2" },
    { "XDG_CONFIG_HOME", root + "/config-home" },
    { "XDG_CONFIG_DIRS", root + "/config-dirs" },
    { "XDG_CACHE_HOME", root + "/cache" },
    { "XDG_CURRENT_DESKTOP", c != NULL ? c->current_desktop : "GNOME" },
    { "PATH", root + "/bin:/usr/bin:/bin" },
    { "GIO_USE_VFS", "local" },
    { "GIO_MODULE_DIR", root + "/no-modules" },
    { "GSETTINGS_BACKEND", "memory" },
  };
  // g_environ_setenv takes over the array and returns the one to use from then on, so the result
  // must be assigned back. TRUE replaces a value that is already set.
  for (const auto &[name, value] : set)
    env = g_environ_setenv (env, name, value.c_str (), TRUE);
  return env;
}

// The tree every case starts from: the program, the database, the
// folders the variables name.
void
base_tree (const TempTree &t)
{
  t.file ("bin/tolvane-app", "#!/bin/sh\n");
  // GIO drops an entry whose Exec program is not an executable file, so without this mode bit the
  // applications of every case would vanish from its answers. A failed ASSERT returns from this
  // function only, and needs it to be void.
  ASSERT_EQ (g_chmod (t.at ("bin/tolvane-app").c_str (), 0755), 0);
  for (const char *dir :
       { "home", "no-modules", "config-home", "config-dirs",
         "data-home/applications", "sys1/applications", "sys2/applications" })
    t.dir (dir);
  database (t);
}

// GIO's caches, but in the folders @skip names.
void
index_folders (const TempTree &t, const std::vector<const char *> &skip)
{
  // The same three data folders as in child_environment. An entry of skip must be spelled exactly
  // as here, since it is compared as text.
  for (const char *dir :
       { "data-home/applications", "sys1/applications", "sys2/applications" })
    {
      if (std::find_if (skip.begin (), skip.end (), [&] (const char *s) {
            return strcmp (s, dir) == 0;
          }) != skip.end ())
        continue;
      // A named variable, because argv keeps a pointer into it until the program has ended.
      std::string folder = t.at (dir);
      const char *argv[] = { "update-desktop-database", "-q", folder.c_str (),
                             NULL };
      int status = 0;
      g_autoptr (GError) error = NULL;
      g_autofree gchar *err = NULL;
      // TRUE means only that the program was started and waited for; how it ended is in status,
      // checked next. Its standard error is kept for that message. The text after the check is
      // evaluated only on failure, when error is set.
      EXPECT_TRUE (
          g_spawn_sync (NULL, const_cast<gchar **> (argv), NULL,
                        static_cast<GSpawnFlags> (G_SPAWN_SEARCH_PATH |
                                                  G_SPAWN_STDOUT_TO_DEV_NULL),
                        NULL, NULL, NULL, &err, &status, &error))
          << error->message;
      EXPECT_EQ (status, 0) << err;
    }
}

// Skips the test unless the child can be started and GIO's cache written.
#define SKIP_UNLESS_READY()                                                    \
  do                                                                           \
    {                                                                          \
      if (const char *wrapper = g_getenv ("TOLVANE_EXE_WRAPPER"))              \
        GTEST_SKIP () << "the child is started directly, and " << wrapper      \
                      << " would have to start it";                            \
      g_autofree gchar *udd =                                                  \
          g_find_program_in_path ("update-desktop-database");                  \
      if (udd == NULL)                                                         \
        GTEST_SKIP () << "update-desktop-database (desktop-file-utils) is "    \
                         "not installed: build-aux/need.sh @build";            \
    }                                                                          \
  while (0)

// Holds no state of its own: the tree is a local of the test, and the type exists to carry the
// parameter.
class MimeGio : public ::testing::TestWithParam<MimeCase>
{
};

TEST_P (MimeGio, SameAnswersButTheNamedDifferences)
{
  // Has to stand in the test's own body, because GTEST_SKIP returns from the function it is used
  // in.
  SKIP_UNLESS_READY ();
  const MimeCase &c = GetParam ();
  TempTree t;
  // The order of the next steps matters: the folders must exist before the case fills them, the
  // caches must see what build wrote, and after_cache must come last so that the caches do not see
  // its change.
  base_tree (t);
  c.build (t);
  index_folders (t, c.no_cache);
  if (c.after_cache != nullptr)
    c.after_cache (t);
  g_auto (GStrv) env = child_environment (&c, t);
  // One child answers for both sides, so they see the same tree and the same environment. The tree
  // must live until it has finished.
  ChildAnswers a = split_sorted (
      run_case ((std::string ("ask/") + c.name).c_str (), t.path (), env));
  SCOPED_TRACE (std::string ("GIO's answer:\n") + joined (a.gio) +
                "the library's answer:\n" + joined (a.lib) +
                (*c.differs ? std::string ("differs: ") + c.differs
                            : std::string ("they agree")));
  // Four questions, and a scheme's handler for a scheme.
  ASSERT_EQ (a.lib.size (), scheme_of (c.type) != NULL ? 5u : 4u);
  // Compared for equality and not merely for being contained: a new difference fails the case, and
  // so does a named one that has gone away.
  EXPECT_EQ (only_in (a.gio, a.lib), sorted (c.gio_only));
  EXPECT_EQ (only_in (a.lib, a.gio), sorted (c.lib_only));
  // Keeps the table honest both ways: lines without a reason fail, and so does a reason without
  // lines.
  EXPECT_EQ (*c.differs != '\0', !c.gio_only.empty () || !c.lib_only.empty ())
      << "a case with differences says why, and only such a case";
}

INSTANTIATE_TEST_SUITE_P (Launcher, MimeGio, ::testing::ValuesIn (kCases),
                          CaseName ());

class MimeWritesGio : public ::testing::TestWithParam<WriteCase>
{
};

// GIO's write and the library's, each in a tree of its own, read back by
// both sides: what GIO wrote must read as what the library wrote.
TEST_P (MimeWritesGio, ReadBackAlike)
{
  SKIP_UNLESS_READY ();
  const WriteCase &w = GetParam ();
  // Two trees with the same content, so that neither write can be seen by the other and only the
  // writer differs.
  TempTree by_gio, by_lib;
  for (const TempTree *t : { &by_gio, &by_lib })
    {
      base_tree (*t);
      // Lists both types that the rows write about. other.desktop lists only text/plain, and is
      // the application left for that type once the chosen one is removed.
      t->file ("sys1/applications/chosen.desktop",
               app ("text/plain;image/png;"));
      t->file ("sys1/applications/other.desktop", app ("text/plain;"));
      // A row without a text before leaves the file out, so there the writer has to create it.
      if (w.before != NULL)
        t->file ("config-home/mimeapps.list", w.before);
      index_folders (*t, {});
    }
  g_auto (GStrv) gio_env = child_environment (NULL, by_gio);
  g_auto (GStrv) lib_env = child_environment (NULL, by_lib);
  run_case ((std::string ("write-gio/") + w.name).c_str (), by_gio.path (),
            gio_env);
  run_case ((std::string ("write-lib/") + w.name).c_str (), by_lib.path (),
            lib_env);
  // The same question goes to both trees; only the root and the environment differ between the two
  // calls.
  std::string read = std::string ("read/") + w.name;
  ChildAnswers after_gio =
      split_sorted (run_case (read.c_str (), by_gio.path (), gio_env));
  ChildAnswers after_lib =
      split_sorted (run_case (read.c_str (), by_lib.path (), lib_env));
  // Set to NULL first, so that a file that cannot be read counts as empty text in the trace and
  // the automatic free has nothing to do. The texts only explain a failure and are not compared,
  // since the two files may differ in form.
  g_autofree gchar *gio_text = NULL, *lib_text = NULL;
  g_file_get_contents (by_gio.at ("config-home/mimeapps.list").c_str (),
                       &gio_text, NULL, NULL);
  g_file_get_contents (by_lib.at ("config-home/mimeapps.list").c_str (),
                       &lib_text, NULL, NULL);
  SCOPED_TRACE (std::string ("GIO wrote:\n") + (gio_text ? gio_text : "") +
                "the library wrote:\n" + (lib_text ? lib_text : "") +
                "read back from GIO's write:\n" + joined (after_gio.lib) +
                "from the library's:\n" + joined (after_lib.lib));
  // Each reader, named at the start of its lines, reads GIO's write and
  // the library's alike.
  auto by_reader = [] (const ChildAnswers &lines) {
    // The answers come without their side, so it is put back before the two lists are joined;
    // otherwise "default=other.desktop" from GIO and from the library could not be told apart.
    std::vector<std::string> out;
    for (const std::string &line : lines.gio)
      out.push_back ("gio " + line);
    for (const std::string &line : lines.lib)
      out.push_back ("lib " + line);
    return sorted (out);
  };
  std::vector<std::string> from_gio = by_reader (after_gio),
                           from_lib = by_reader (after_lib);
  // In the "remove" case from_gio holds "gio default=chosen.desktop" and from_lib "gio
  // default=other.desktop", and these two lines are all that is left once the common ones are
  // taken away.
  EXPECT_EQ (only_in (from_gio, from_lib), sorted (w.gio_only));
  EXPECT_EQ (only_in (from_lib, from_gio), sorted (w.lib_only));
  EXPECT_EQ (*w.differs != '\0', !w.gio_only.empty () || !w.lib_only.empty ());
}

INSTANTIATE_TEST_SUITE_P (Launcher, MimeWritesGio,
                          ::testing::ValuesIn (kWrites), CaseName ());
} // namespace

int
main (int argc, char **argv)
{
  // Hands run_child to the shared main, so that this one program can both run the tests and serve
  // as the child that answers a single case.
  return case_main (argc, argv, run_child);
}
