// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The launcher's walk and should-show against GIO's GDesktopAppInfo, on
// small XDG trees. GLib reads the XDG variables and XDG_CURRENT_DESKTOP
// once per process, so each case runs in a process of its own: the program
// starts itself again with --case=NAME in the case's environment, and that
// child prints what GIO answers and what the library answers, one line per
// desktop-file ID, for this process to compare. Every line that only one
// side gives must be named by the case, with the rule that makes the two
// differ.
//
// GIO lists only the entries it loads and keeps (the first group is
// "Desktop Entry", Type=Application, TryExec and Exec found, not Hidden);
// the library's walk gives every ID, and the child loads each and asks
// should-show. A line is written only for an entry that shows somewhere,
// so that GIO's dropping an entry and the library's hiding it read alike.
#include "support.h"
#include "tolvane-launcher.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// An entry both sides list: its program is on the case's PATH, which GIO
// requires of Exec.
std::string
app (const std::string &lines = "")
{
  return "[Desktop Entry]\nType=Application\nName=App\nExec=tolvane-app\n" +
         lines;
}

struct GioCase
{
  const char *name;
  // Writes the case's files below the root, which already holds bin/ with
  // the executable tolvane-app and the folders the variables name.
  void (*build) (const TempTree &t);
  // The variables; NULL leaves one unset.
  const char *data_home = "$T/data-home";
  const char *data_dirs = "$T/sys1:$T/sys2";
  const char *current_desktop = "GNOME";
  // The desktops each entry is asked about on its own, besides the
  // process's XDG_CURRENT_DESKTOP.
  std::vector<const char *> desktops = { "GNOME", "KDE" };
  // Lines that only GIO gives, and only the library gives, as patterns of
  // g_pattern_match_simple (); each must match a line, and each line that
  // only one side gives must match one of its side's patterns.
  std::vector<const char *> gio_only = {};
  std::vector<const char *> lib_only = {};
  // Lines that one side may give alone, depending on GLib's release.
  std::vector<const char *> gio_may = {};
  std::vector<const char *> lib_may = {};
  // Why the two differ, and by which rule; empty when they agree.
  const char *differs = "";
  friend void PrintTo (const GioCase &c, std::ostream *os) { *os << c.name; }
};

// GIO's list comes from a hash table, so its order means nothing; what
// its order of folders does mean is which file wins an ID, and that is
// compared through the path each side gives for the ID. Both answers are
// sorted before they are compared; the library's own order (base folders
// in order, IDs in strcmp order within one) is checked in the child.
const GioCase kCases[] = {
  {
      .name = "desktop order",
      .build =
          [] (const TempTree &t) {
            t.file ("sys1/applications/gnome-first.desktop",
                    app ("OnlyShowIn=GNOME;\nNotShowIn=KDE;\n"));
            t.file ("sys1/applications/kde-first.desktop",
                    app ("OnlyShowIn=KDE;\nNotShowIn=GNOME;\n"));
            t.file ("sys1/applications/plain.desktop", app ());
          },
      .current_desktop = "GNOME:KDE",
  },
  {
      // GIO splits "GNOME::KDE" into three names, the middle one empty,
      // and matches it against the empty name of "XFCE;;".
      .name = "empty desktop names",
      .build =
          [] (const TempTree &t) {
            t.file ("sys1/applications/only.desktop",
                    app ("OnlyShowIn=XFCE;;\n"));
            t.file ("sys1/applications/not.desktop",
                    app ("NotShowIn=XFCE;;\n"));
            t.file ("sys1/applications/plain.desktop", app ());
          },
      .current_desktop = "GNOME::KDE",
      .desktops = { "GNOME", "KDE", "" },
      // menu=? : GLib releases that check XDG_CURRENT_DESKTOP's names drop
      // the empty one, and the older ones match it.
      .gio_only =
          {
              "only.desktop $T/sys1/applications/only.desktop menu=? "
              "in(GNOME)=0 in(KDE)=0 in()=1",
              "not.desktop $T/sys1/applications/not.desktop menu=? "
              "in(GNOME)=1 in(KDE)=1 in()=0",
          },
      .lib_only =
          {
              "not.desktop $T/sys1/applications/not.desktop menu=1 "
              "in(GNOME)=1 in(KDE)=1 in()=1",
          },
      .differs = "an empty name is no desktop's name, in XDG_CURRENT_DESKTOP, "
                 "in a caller's list or in OnlyShowIn and NotShowIn (they "
                 "hold registered desktop names), so it never matches; GIO "
                 "matches a given empty desktop with an empty element",
  },
  {
      // GIO keeps only the names of XDG_CURRENT_DESKTOP made of ASCII
      // letters, digits, '-' and '_', a check of its own since it builds
      // file names from them; older releases keep every name.
      .name = "desktop names GIO refuses",
      .build =
          [] (const TempTree &t) {
            t.file ("sys1/applications/only.desktop",
                    app ("OnlyShowIn=Tarn.Desk;\n"));
            t.file ("sys1/applications/not.desktop",
                    app ("NotShowIn=Tarn.Desk;\n"));
            t.file ("sys1/applications/plain.desktop", app ());
          },
      .current_desktop = "Tarn.Desk:GNOME",
      .desktops = { "GNOME", "Tarn.Desk" },
      .gio_may =
          {
              "not.desktop $T/sys1/applications/not.desktop menu=1 "
              "in(GNOME)=1 in(Tarn.Desk)=0",
              "only.desktop $T/sys1/applications/only.desktop menu=0 "
              "in(GNOME)=0 in(Tarn.Desk)=1",
          },
      .lib_may =
          {
              "not.desktop $T/sys1/applications/not.desktop menu=0 "
              "in(GNOME)=1 in(Tarn.Desk)=0",
              "only.desktop $T/sys1/applications/only.desktop menu=1 "
              "in(GNOME)=0 in(Tarn.Desk)=1",
          },
      .differs = "a desktop's name is any name but the empty one; GIO "
                 "drops names with other characters from "
                 "XDG_CURRENT_DESKTOP, though not from a given desktop",
  },
  {
      .name = "relative base folders",
      .build =
          [] (const TempTree &t) {
            t.file ("relhome/applications/relhome.desktop", app ());
            t.file ("rel/applications/rel.desktop", app ());
            t.file ("home/.local/share/applications/home.desktop", app ());
            t.file ("sys1/applications/plain.desktop", app ());
          },
      .data_home = "relhome",
      .data_dirs = "rel:$T/sys1",
      .gio_only =
          {
              "relhome.desktop relhome/applications/relhome.desktop menu=1 *",
              "rel.desktop rel/applications/rel.desktop menu=1 *",
          },
      .lib_only =
          {
              "home.desktop $T/home/.local/share/applications/home.desktop "
              "menu=1 *",
          },
      .differs = "XDG Base Directory: a relative path is invalid and is "
                 "ignored, and XDG_DATA_HOME with nothing valid takes its "
                 "default ~/.local/share; GIO reads them from the working "
                 "folder",
  },
  {
      .name = "empty base folders",
      .build =
          [] (const TempTree &t) {
            t.file ("applications/empty.desktop", app ());
            t.file ("home/.local/share/applications/home.desktop", app ());
            t.file ("sys1/applications/plain.desktop", app ());
          },
      .data_home = "",
      .data_dirs = "$T/sys1::",
      .gio_only =
          {
              "empty.desktop applications/empty.desktop menu=1 *",
          },
      .differs = "XDG Base Directory: an empty element is no absolute "
                 "path, so it is ignored; GIO reads it as the working "
                 "folder",
  },
  {
      .name = "duplicate base folders",
      .build =
          [] (const TempTree &t) {
            t.file ("sys1/applications/plain.desktop", app ());
            t.file ("sys2/applications/plain.desktop", app ());
            t.file ("sys2/applications/other.desktop", app ());
          },
      .data_home = "$T/sys2",
      .data_dirs = "$T/sys2:$T/sys1:$T/sys2",
  },
  {
      .name = "Type",
      .build =
          [] (const TempTree &t) {
            t.file ("sys1/applications/lowercase.desktop",
                    "[Desktop Entry]\nType=application\nName=A\n"
                    "Exec=tolvane-app\n");
            t.file ("sys1/applications/missing.desktop",
                    "[Desktop Entry]\nName=A\nExec=tolvane-app\n");
            t.file ("sys1/applications/link.desktop",
                    "[Desktop Entry]\nType=Link\nName=A\n"
                    "URL=https://example.org/\n");
            t.file ("sys1/applications/plain.desktop", app ());
          },
  },
  {
      // The data home, then sys1, then sys2: the first folder that has an
      // ID gives its file, whatever it holds.
      .name = "shadowing across folders",
      .build =
          [] (const TempTree &t) {
            t.file ("data-home/applications/home.desktop", app ());
            t.file ("sys1/applications/home.desktop", app ());
            t.file ("sys1/applications/hidden.desktop",
                    app ("Hidden=true\n"));
            t.file ("sys1/applications/broken.desktop",
                    "this is no key file\n");
            t.file ("sys1/applications/no-group.desktop",
                    "[Other]\nName=A\n");
            t.file ("sys1/applications/first.desktop", app ());
            for (const char *id : { "home", "hidden", "broken", "no-group",
                                    "first", "last" })
              t.file (std::string ("sys2/applications/") + id + ".desktop",
                      app ());
          },
  },
  {
      .name = "desktop group not first",
      .build =
          [] (const TempTree &t) {
            t.file ("sys1/applications/second.desktop",
                    "[X-Before]\nKey=value\n\n" + app ());
            t.file ("sys1/applications/plain.desktop", app ());
          },
  },
  {
      .name = "subfolder IDs",
      .build =
          [] (const TempTree &t) {
            t.file ("sys1/applications/kde/foo.desktop", app ());
            t.file ("sys1/applications/a/b/c.desktop", app ());
            t.file ("sys1/applications/a/not-an-entry.txt", app ());
            // Shadowed by sys1's kde/foo.desktop, which has the same ID.
            t.file ("sys2/applications/kde-foo.desktop", app ());
            t.file ("sys2/applications/kde/bar.desktop", app ());
          },
  },
  {
      .name = "link to a file",
      .build =
          [] (const TempTree &t) {
            std::string real = t.file ("store/real.desktop", app ());
            t.link ("sys1/applications/absolute.desktop", real);
            t.link ("sys1/applications/relative.desktop",
                    "../../store/real.desktop");
            t.file ("sys1/applications/plain.desktop", app ());
          },
  },
  {
      .name = "link to a folder",
      .build =
          [] (const TempTree &t) {
            t.file ("store/apps/inner.desktop", app ());
            t.link ("sys1/applications/linked", t.at ("store/apps"));
            t.file ("sys1/applications/plain.desktop", app ());
          },
      .gio_only =
          {
              "linked-inner.desktop "
              "$T/sys1/applications/linked/inner.desktop menu=1 *",
          },
      .differs = "the walk never follows a link to a folder, so that a "
                 "loop can neither repeat nor trap it (the library's rule, "
                 "in tolvane_walk's reference); GIO follows them",
  },
  {
      // GIO walks the loop until the kernel's limit on links in one path
      // stops it, a prefix of loop- for each turn.
      .name = "self link among eight entries",
      .build =
          [] (const TempTree &t) {
            for (char c = 'a'; c < 'a' + 8; c++)
              t.file (std::string ("sys1/applications/") + c + ".desktop",
                      app ());
            t.link ("sys1/applications/loop", ".");
          },
      .gio_only =
          {
              "loop-?.desktop $T/sys1/applications/loop/?.desktop menu=1 *",
              "loop-loop-*.desktop "
              "$T/sys1/applications/loop/loop/*.desktop menu=1 *",
          },
      .differs = "the walk never follows a link to a folder (the library's "
                 "rule); GIO follows the loop again and again",
  },
  {
      // Bad links still claim their ID, so sys2's files stay hidden.
      .name = "dangling and looping links",
      .build =
          [] (const TempTree &t) {
            t.link ("sys1/applications/self.desktop", "self.desktop");
            t.link ("sys1/applications/dangling.desktop", "nothing.desktop");
            t.file ("sys2/applications/self.desktop", app ());
            t.file ("sys2/applications/dangling.desktop", app ());
            t.file ("sys2/applications/plain.desktop", app ());
          },
      .lib_only =
          {
              "trouble self.desktop $T/sys1/applications/self.desktop LOOP",
              "trouble dangling.desktop "
              "$T/sys1/applications/dangling.desktop NOENT",
          },
      .differs = "the walk reports a link it cannot follow, with the "
                 "reason; GIO drops it without one",
  },
  {
      .name = "OnlyShowIn empty",
      .build =
          [] (const TempTree &t) {
            t.file ("sys1/applications/only-empty.desktop",
                    app ("OnlyShowIn=\n"));
            t.file ("sys1/applications/not-empty.desktop",
                    app ("NotShowIn=\n"));
            t.file ("sys1/applications/plain.desktop", app ());
          },
  },
  {
      .name = "both lists",
      .build =
          [] (const TempTree &t) {
            t.file ("sys1/applications/same.desktop",
                    app ("OnlyShowIn=GNOME;\nNotShowIn=GNOME;\n"));
            t.file ("sys1/applications/not-first.desktop",
                    app ("OnlyShowIn=GNOME;\nNotShowIn=XFCE;\n"));
            t.file ("sys1/applications/neither.desktop",
                    app ("OnlyShowIn=KDE;\nNotShowIn=LXDE;\n"));
            t.file ("sys1/applications/plain.desktop", app ());
          },
      .current_desktop = "XFCE:GNOME",
      .desktops = { "GNOME", "KDE", "XFCE", "LXDE" },
  },
  {
      .name = "TryExec",
      .build =
          [] (const TempTree &t) {
            t.file ("sys1/applications/on-path.desktop",
                    app ("TryExec=tolvane-app\n"));
            t.file ("sys1/applications/absolute.desktop",
                    app ("TryExec=" + t.at ("bin/tolvane-app") + "\n"));
            t.file ("sys1/applications/absent.desktop",
                    app ("TryExec=tolvane-absent\n"));
            t.file ("sys1/applications/empty.desktop", app ("TryExec=\n"));
            t.file ("bin/not-executable", "#!/bin/sh\n");
            t.file ("sys1/applications/not-executable.desktop",
                    app ("TryExec=" + t.at ("bin/not-executable") + "\n"));
            t.file ("sys1/applications/folder.desktop",
                    app ("TryExec=" + t.at ("bin") + "\n"));
          },
  },
  {
      .name = "Exec",
      .build =
          [] (const TempTree &t) {
            t.file ("sys1/applications/absent.desktop",
                    "[Desktop Entry]\nType=Application\nName=A\n"
                    "Exec=tolvane-absent %U\n");
            t.file ("sys1/applications/unquoted.desktop",
                    "[Desktop Entry]\nType=Application\nName=A\n"
                    "Exec=tolvane-app 'open\n");
            t.file ("sys1/applications/none.desktop",
                    "[Desktop Entry]\nType=Application\nName=A\n");
            t.file ("sys1/applications/empty.desktop",
                    "[Desktop Entry]\nType=Application\nName=A\nExec=\n");
            t.file ("sys1/applications/plain.desktop", app ());
          },
      .lib_only =
          {
              "absent.desktop $T/sys1/applications/absent.desktop menu=1 *",
              "unquoted.desktop $T/sys1/applications/unquoted.desktop "
              "menu=1 *",
          },
      .differs = "whether an entry's program is installed is TryExec's "
                 "question alone; GIO also drops an entry whose Exec it "
                 "cannot parse or whose program is not on PATH",
  },
  {
      .name = "NoDisplay",
      .build =
          [] (const TempTree &t) {
            t.file ("sys1/applications/no-display.desktop",
                    app ("NoDisplay=true\n"));
            t.file ("sys1/applications/display.desktop",
                    app ("NoDisplay=false\n"));
          },
  },
  {
      .name = "Hidden",
      .build =
          [] (const TempTree &t) {
            t.file ("sys1/applications/hidden.desktop", app ("Hidden=true\n"));
            t.file ("sys1/applications/shown.desktop", app ("Hidden=false\n"));
          },
  },
  {
      .name = "no current desktop",
      .build =
          [] (const TempTree &t) {
            t.file ("sys1/applications/only.desktop",
                    app ("OnlyShowIn=GNOME;\n"));
            t.file ("sys1/applications/not.desktop",
                    app ("NotShowIn=GNOME;\n"));
          },
      .current_desktop = NULL,
  },
};

// "ID PATH menu=B in(D)=B ...", or nothing when the entry shows nowhere:
// an entry that one side drops and the other hides is the same answer.
std::string
record (const std::string &id, const std::string &path, bool menu,
        const std::vector<bool> &in, const GioCase &c)
{
  bool anywhere = menu;
  std::string line = id + " " + path + " menu=" + (menu ? "1" : "0");
  for (size_t i = 0; i < in.size (); i++)
    {
      anywhere = anywhere || in[i];
      line += std::string (" in(") + c.desktops[i] + ")=" + (in[i] ? "1" : "0");
    }
  return anywhere ? line : "";
}

void
print_gio (const GioCase &c, const std::string &root)
{
  GList *all = g_app_info_get_all ();
  for (GList *l = all; l != NULL; l = l->next)
    {
      if (!G_IS_DESKTOP_APP_INFO (l->data))
        continue;
      GDesktopAppInfo *info = G_DESKTOP_APP_INFO (l->data);
      // g_app_info_should_show () is NoDisplay, then the process's
      // desktops; for one desktop, NoDisplay and that desktop.
      std::vector<bool> in;
      for (const char *desktop : c.desktops)
        in.push_back (!g_desktop_app_info_get_nodisplay (info) &&
                      g_desktop_app_info_get_show_in (info, desktop));
      std::string line =
          record (g_app_info_get_id (G_APP_INFO (info)),
                  shown_tree (g_desktop_app_info_get_filename (info), root),
                  g_app_info_should_show (G_APP_INFO (info)), in, c);
      if (!line.empty ())
        printf ("gio\t%s\n", line.c_str ());
    }
  g_list_free_full (all, g_object_unref);
}

struct Walked
{
  std::string id, path;
  std::string trouble; // the error's code, or empty
};

gboolean
collect (const gchar *desktop_id, const gchar *path, const GError *error,
         gpointer user_data)
{
  std::string trouble;
  if (error != NULL)
    trouble = error->domain != G_FILE_ERROR       ? "OTHER"
              : error->code == G_FILE_ERROR_NOENT ? "NOENT"
              : error->code == G_FILE_ERROR_LOOP  ? "LOOP"
              : error->code == G_FILE_ERROR_ACCES
                  ? "ACCES"
                  : std::to_string (error->code);
  static_cast<std::vector<Walked> *> (user_data)->push_back (
      { desktop_id ? desktop_id : "-", path, trouble });
  return TRUE;
}

// The index of the base folder @path is under, or -1.
int
base_of (const std::string &path, gchar **dirs)
{
  for (int i = 0; dirs != NULL && dirs[i] != NULL; i++)
    if (path.compare (0, strlen (dirs[i]) + 1, std::string (dirs[i]) + "/") ==
        0)
      return i;
  return -1;
}

void
print_library (const GioCase &c, const std::string &root)
{
  std::vector<Walked> walked;
  tolvane_walk (TOLVANE_WALK_APPLICATIONS, NULL, collect, &walked);
  g_auto (GStrv) dirs = tolvane_walk_dirs (TOLVANE_WALK_APPLICATIONS);

  for (size_t i = 0; i < walked.size (); i++)
    {
      const Walked &w = walked[i];
      std::string path = shown_tree (w.path, root);
      if (i > 0 && w.id != "-" && walked[i - 1].id != "-")
        {
          int a = base_of (walked[i - 1].path, dirs);
          int b = base_of (w.path, dirs);
          if (a > b || (a == b && walked[i - 1].id >= w.id))
            printf ("order\t%s after %s\n", w.id.c_str (),
                    walked[i - 1].id.c_str ());
        }
      if (!w.trouble.empty ())
        {
          printf ("lib\ttrouble %s %s %s\n", w.id.c_str (), path.c_str (),
                  w.trouble.c_str ());
          continue;
        }
      g_autoptr (GError) error = NULL;
      GCorvelEntry *entry =
          tolvane_entry_load (w.path.c_str (), G_KEY_FILE_NONE, &error);
      if (entry == NULL)
        continue;
      std::vector<bool> in;
      for (const char *desktop : c.desktops)
        {
          const char *const one[] = { desktop, NULL };
          in.push_back (tolvane_entry_should_show (entry, one));
        }
      std::string line =
          record (w.id, path, tolvane_entry_should_show (entry, NULL), in, c);
      g_corvel_entry_unref (entry);
      if (!line.empty ())
        printf ("lib\t%s\n", line.c_str ());
    }
}

// The child: both answers on standard output.
int
run_child (const char *name, const char *root)
{
  const GioCase *c = find_case (kCases, name);
  if (c == NULL || root == NULL)
    {
      fprintf (stderr, "no case named '%s', or no --tree\n", name);
      return 2;
    }
  print_gio (*c, root);
  print_library (*c, root);
  return 0;
}

// Only what the case sets, and what the test setups give every test (the
// sanitizers' options, GLib's debugging, the locale). No session bus: the
// child must not reach one, nor read GSettings or load GIO's modules.
gchar **
child_environment (const GioCase &c, const TempTree &t)
{
  gchar **env = case_environment ();
  const std::pair<const char *, const char *> set[] = {
    { "HOME", "$T/home" },
    { "XDG_DATA_HOME", c.data_home },
    { "XDG_DATA_DIRS", c.data_dirs },
    { "XDG_CONFIG_HOME", "$T/config-home" },
    { "XDG_CONFIG_DIRS", "$T/config-dirs" },
    { "XDG_CACHE_HOME", "$T/cache" },
    { "XDG_CURRENT_DESKTOP", c.current_desktop },
    { "PATH", "$T/bin:/usr/bin:/bin" },
    { "GIO_USE_VFS", "local" },
    { "GIO_MODULE_DIR", "$T/no-modules" },
    { "GSETTINGS_BACKEND", "memory" },
  };
  for (const auto &[name, value] : set)
    if (value != NULL)
      env = g_environ_setenv (env, name,
                              expand_tree (value, t.path ()).c_str (), TRUE);
  return env;
}

bool
matches_any (const std::string &line, const std::vector<const char *> &patterns)
{
  return std::any_of (patterns.begin (), patterns.end (), [&] (const char *p) {
    return g_pattern_match_simple (p, line.c_str ());
  });
}

// Each line is named by a pattern, and each pattern of @patterns names a
// line.
void
expect_named (const std::vector<std::string> &lines,
              const std::vector<const char *> &patterns,
              const std::vector<const char *> &may, const char *side)
{
  for (const std::string &line : lines)
    EXPECT_TRUE (matches_any (line, patterns) || matches_any (line, may))
        << "only " << side << " gives: " << line;
  for (const char *p : patterns)
    EXPECT_TRUE (std::any_of (lines.begin (), lines.end (),
                              [&] (const std::string &line) {
                                return g_pattern_match_simple (p,
                                                               line.c_str ());
                              }))
        << "expected only from " << side << ": " << p;
}

class Gio : public ::testing::TestWithParam<GioCase>
{
protected:
  // The child's lines; "order" lines are the other ones.
  ChildAnswers ask (const TempTree &t)
  {
    const GioCase &c = GetParam ();
    g_auto (GStrv) env = child_environment (c, t);
    // From the root, where the relative base folders are.
    return split_sorted (run_case (c.name, t.path (), env));
  }
};

TEST_P (Gio, SameAnswersButTheNamedDifferences)
{
  if (const char *wrapper = g_getenv ("TOLVANE_EXE_WRAPPER"))
    GTEST_SKIP () << "the child is started directly, and " << wrapper
                  << " would have to start it";

  const GioCase &c = GetParam ();
  TempTree t;
  t.file ("bin/tolvane-app", "#!/bin/sh\n");
  ASSERT_EQ (g_chmod (t.at ("bin/tolvane-app").c_str (), 0755), 0);
  t.dir ("home");
  t.dir ("no-modules");
  c.build (t);

  ChildAnswers a = ask (t);
  SCOPED_TRACE (std::string ("GIO's answer:\n") + joined (a.gio) +
                "the library's answer:\n" + joined (a.lib) +
                (*c.differs ? std::string ("differs: ") + c.differs
                            : std::string ("they agree")));
  EXPECT_EQ (a.other, std::vector<std::string> ())
      << "the walk's order: base folders in order, IDs in strcmp order";
  std::vector<std::string> both;
  std::set_intersection (a.gio.begin (), a.gio.end (), a.lib.begin (),
                         a.lib.end (), std::back_inserter (both));
  EXPECT_FALSE (both.empty ()) << "no entry that both show";
  expect_named (only_in (a.gio, a.lib), c.gio_only, c.gio_may, "GIO");
  expect_named (only_in (a.lib, a.gio), c.lib_only, c.lib_may, "the library");
  EXPECT_EQ (*c.differs != '\0', !c.gio_only.empty () || !c.lib_only.empty () ||
                                     !c.gio_may.empty () || !c.lib_may.empty ())
      << "a case with differences says why, and only such a case";
}

INSTANTIATE_TEST_SUITE_P (Launcher, Gio, ::testing::ValuesIn (kCases),
                          CaseName ());

// tolvane_entry_get_show_in () is g_desktop_app_info_get_show_in () for
// one named desktop: the lists of an entry against each desktop, in this
// process, as GIO reads a given desktop without the environment. Empty
// names and lists that are not UTF-8 are the documented differences and
// stay out.
TEST (GioShowIn, SameForEachDesktop)
{
  const char *const lists[] = {
    "",
    "OnlyShowIn=GNOME;\n",
    "OnlyShowIn=KDE;XFCE;\n",
    "OnlyShowIn=\n",
    "OnlyShowIn=;\n",
    "NotShowIn=GNOME;\n",
    "NotShowIn=KDE;\nOnlyShowIn=XFCE;\n",
    "OnlyShowIn=GNOME;\nNotShowIn=GNOME;\n",
    "OnlyShowIn=gnome;\n",
    "OnlyShowIn=Tarn.Desk;\n",
    "NotShowIn=Tarn.Desk;KDE;\n",
    "OnlyShowIn=GNOME\n",
  };
  for (const char *lines : lists)
    {
      std::string text =
          std::string ("[Desktop Entry]\nType=Application\nName=A\n"
                       "Exec=sh\n") +
          lines;
      g_autoptr (GKeyFile) key_file = g_key_file_new ();
      ASSERT_TRUE (g_key_file_load_from_data (key_file, text.c_str (), -1,
                                              G_KEY_FILE_NONE, NULL));
      g_autoptr (GDesktopAppInfo) info =
          g_desktop_app_info_new_from_keyfile (key_file);
      ASSERT_NE (info, nullptr) << lines;
      g_autoptr (GCorvelEntry) entry =
          tolvane_entry_load_data (text.c_str (), -1, G_KEY_FILE_NONE, NULL);
      ASSERT_NE (entry, nullptr) << lines;
      for (const char *desktop :
           { "GNOME", "KDE", "XFCE", "gnome", "Tarn.Desk" })
        {
          const char *const one[] = { desktop, NULL };
          EXPECT_EQ (tolvane_entry_get_show_in (entry, one) != FALSE,
                     g_desktop_app_info_get_show_in (info, desktop) != FALSE)
              << lines << "on " << desktop;
        }
    }
}
} // namespace

int
main (int argc, char **argv)
{
  return case_main (argc, argv, run_child);
}
