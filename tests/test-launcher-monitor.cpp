// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The monitor over a real tree: each change made while it runs, the reports
// it gives, and what they add up to against a fresh walk.
#include "support.h"

#include "tolvane-launcher.h"

#include "launcher-hooks.h"

#include <glib/gstdio.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{
const std::string kGood = "[Desktop Entry]\nType=Application\nName=Notes\n"
                          "Exec=notes\n";

// ID -> path, as a walk names them.
using Map = std::map<std::string, std::string>;
// ID -> path, or "" for gone, as a dispatch reports them.
using Reports = std::map<std::string, std::string>;

Map
fresh_walk (TolvaneWalkKind kind, const std::vector<std::string> &dirs)
{
  std::vector<const char *> v;
  for (const std::string &d : dirs)
    v.push_back (d.c_str ());
  v.push_back (NULL);
  Map map;
  tolvane_walk (
      kind, v.data (),
      [] (const gchar *id, const gchar *path, const GError *,
          gpointer data) -> gboolean {
        if (id != NULL)
          (*static_cast<Map *> (data))[id] = path;
        return TRUE;
      },
      &map);
  return map;
}

// A monitor, what its reports add up to, and every report it gave.
class Watcher
{
public:
  // With @watch_limit, as if the kernel gave no more watches than that.
  Watcher (TolvaneWalkKind kind, const std::vector<std::string> &dirs,
           guint watch_limit = 0)
      : kind_ (kind), dirs_ (dirs)
  {
    std::vector<const char *> v;
    for (const std::string &d : dirs)
      v.push_back (d.c_str ());
    v.push_back (NULL);
    g_autoptr (GError) error = NULL;
    monitor_ = watch_limit == 0
                   ? tolvane_monitor_new (kind, v.data (), &error)
                   : monitor_new_limited (kind, v.data (), watch_limit, &error);
    if (monitor_ == NULL)
      problem_ = error->message;
    seen_ = fresh_walk (kind, dirs);
  }
  ~Watcher () { tolvane_monitor_free (monitor_); }
  Watcher (const Watcher &) = delete;
  Watcher &operator= (const Watcher &) = delete;

  TolvaneMonitor *monitor () const { return monitor_; }
  const std::string &problem () const { return problem_; }
  const Map &seen () const { return seen_; }
  Map fresh () const { return fresh_walk (kind_, dirs_); }

  // Every ID reported, with its last report, and how often each was.
  Reports reports;
  std::map<std::string, int> times;

  void dispatch ()
  {
    tolvane_monitor_dispatch (
        monitor_,
        [] (const gchar *id, const gchar *path, gpointer data) {
          Watcher *self = static_cast<Watcher *> (data);
          self->reports[id] = path != NULL ? path : "";
          self->times[id]++;
          if (path != NULL)
            self->seen_[id] = path;
          else
            self->seen_.erase (id);
        },
        this);
  }

  // Dispatches until what the reports add up to is a fresh walk and
  // nothing more is queued, five seconds at most. The kernel queues an
  // event before the call that causes it returns, so the wait only matters
  // on a monitor that is late.
  bool settle ()
  {
    gint64 end = g_get_monotonic_time () + 5 * G_USEC_PER_SEC;
    while (g_get_monotonic_time () < end)
      {
        bool done = seen_ == fresh ();
        struct pollfd p = { tolvane_monitor_get_fd (monitor_), POLLIN, 0 };
        int ready = poll (&p, 1, done ? 0 : 100);
        if (ready > 0)
          dispatch ();
        else if (done)
          return true;
      }
    return seen_ == fresh ();
  }

private:
  TolvaneWalkKind kind_;
  std::vector<std::string> dirs_;
  TolvaneMonitor *monitor_ = NULL;
  std::string problem_;
  Map seen_;
};

std::string
show (const Map &map)
{
  std::string out;
  for (const auto &[id, path] : map)
    out += id + " -> " + (path.empty () ? "(gone)" : path) + "\n";
  return out;
}

// Removes @path and everything below it, never following a link.
void
remove_all (const std::string &path)
{
  GStatBuf st;
  if (g_lstat (path.c_str (), &st) != 0)
    return;
  if (S_ISDIR (st.st_mode))
    {
      if (GDir *d = g_dir_open (path.c_str (), 0, NULL))
        {
          while (const char *name = g_dir_read_name (d))
            remove_all (path + "/" + name);
          g_dir_close (d);
        }
      EXPECT_EQ (g_rmdir (path.c_str ()), 0) << escaped (path);
    }
  else
    EXPECT_EQ (g_unlink (path.c_str ()), 0) << escaped (path);
}

// Writes @text over the file in place, as an editor that truncates does.
void
overwrite (const std::string &path, const std::string &text)
{
  int fd = open (path.c_str (), O_WRONLY | O_TRUNC | O_CLOEXEC);
  ASSERT_GE (fd, 0) << escaped (path) << ": " << g_strerror (errno);
  EXPECT_EQ (write (fd, text.data (), text.size ()), (ssize_t) text.size ());
  close (fd);
}

void
rename_to (const std::string &from, const std::string &to)
{
  EXPECT_EQ (g_rename (from.c_str (), to.c_str ()), 0)
      << escaped (from) << ": " << g_strerror (errno);
}

// The base folders of every case: the user's, one made later (missing, as
// is its parent, when the monitor starts) and the system's.
const char *const kHome = "home/apps";
const char *const kLate = "late/x/apps";
const char *const kSys = "sys/apps";

using Step = std::function<void (const TempTree &)>;

struct ChangeCase
{
  const char *name;
  Step before;             // the tree before the monitor starts
  std::vector<Step> steps; // each settled before the next
  Reports want;            // ID -> path below the tree, "" for gone
};

std::string
home (const char *rel)
{
  return std::string (kHome) + "/" + rel;
}
std::string
sys (const char *rel)
{
  return std::string (kSys) + "/" + rel;
}
std::string
late (const char *rel)
{
  return std::string (kLate) + "/" + rel;
}

void
nothing (const TempTree &)
{
}

const ChangeCase kChangeCases[] = {
  { "add",
    nothing,
    { [] (const TempTree &t) { t.file (home ("a.desktop"), kGood); } },
    { { "a.desktop", home ("a.desktop") } } },
  { "remove",
    [] (const TempTree &t) { t.file (home ("a.desktop"), kGood); },
    { [] (const TempTree &t) { remove_all (t.at (home ("a.desktop"))); } },
    { { "a.desktop", "" } } },
  { "rename_into_place",
    nothing,
    { [] (const TempTree &t) {
      t.file (home ("a.desktop.tmp"), kGood);
      rename_to (t.at (home ("a.desktop.tmp")), t.at (home ("a.desktop")));
    } },
    { { "a.desktop", home ("a.desktop") } } },
  // Same size, so only the write itself says that it changed.
  { "overwrite_in_place",
    [] (const TempTree &t) { t.file (home ("a.desktop"), kGood); },
    { [] (const TempTree &t) {
      std::string other = kGood;
      other[other.size () - 2] = 'X';
      overwrite (t.at (home ("a.desktop")), other);
    } },
    { { "a.desktop", home ("a.desktop") } } },
  { "replace_by_rename",
    [] (const TempTree &t) { t.file (home ("a.desktop"), kGood); },
    { [] (const TempTree &t) { t.file (home ("a.desktop"), kGood + "#\n"); } },
    { { "a.desktop", home ("a.desktop") } } },
  { "temporary_file_only",
    nothing,
    { [] (const TempTree &t) { t.file (home ("a.desktop.XYZ123"), kGood); } },
    {} },
  { "shadow",
    [] (const TempTree &t) { t.file (sys ("a.desktop"), kGood); },
    { [] (const TempTree &t) { t.file (home ("a.desktop"), kGood); } },
    { { "a.desktop", home ("a.desktop") } } },
  { "unshadow",
    [] (const TempTree &t) {
      t.file (sys ("a.desktop"), kGood);
      t.file (home ("a.desktop"), kGood);
    },
    { [] (const TempTree &t) { remove_all (t.at (home ("a.desktop"))); } },
    { { "a.desktop", sys ("a.desktop") } } },
  { "shadowed_file_written",
    [] (const TempTree &t) {
      t.file (sys ("a.desktop"), kGood);
      t.file (home ("a.desktop"), kGood);
    },
    { [] (const TempTree &t) { t.file (sys ("a.desktop"), kGood + "#\n"); } },
    {} },
  { "subfolder_made_with_entries",
    nothing,
    { [] (const TempTree &t) {
      t.file (home ("kde/a.desktop"), kGood);
      t.file (home ("kde/deeper/b.desktop"), kGood);
    } },
    { { "kde-a.desktop", home ("kde/a.desktop") },
      { "kde-deeper-b.desktop", home ("kde/deeper/b.desktop") } } },
  { "subfolder_watched_once_made",
    nothing,
    { [] (const TempTree &t) { t.dir (home ("kde")); },
      [] (const TempTree &t) { t.file (home ("kde/a.desktop"), kGood); } },
    { { "kde-a.desktop", home ("kde/a.desktop") } } },
  { "same_id_in_one_base",
    [] (const TempTree &t) { t.file (home ("a/b.desktop"), kGood); },
    { [] (const TempTree &t) { t.file (home ("a-b.desktop"), kGood); } },
    { { "a-b.desktop", home ("a-b.desktop") } } },
  { "base_made_later",
    nothing,
    { [] (const TempTree &t) { t.dir ("late"); },
      [] (const TempTree &t) { t.dir (kLate); },
      [] (const TempTree &t) { t.file (late ("a.desktop"), kGood); } },
    { { "a.desktop", late ("a.desktop") } } },
  { "base_made_later_at_once_shadows",
    [] (const TempTree &t) { t.file (sys ("a.desktop"), kGood); },
    { [] (const TempTree &t) { t.file (late ("a.desktop"), kGood); } },
    { { "a.desktop", late ("a.desktop") } } },
  { "subfolder_deleted",
    [] (const TempTree &t) {
      t.file (home ("kde/a.desktop"), kGood);
      t.file (home ("kde/b.desktop"), kGood);
      t.file (home ("c.desktop"), kGood);
    },
    { [] (const TempTree &t) { remove_all (t.at (home ("kde"))); } },
    { { "kde-a.desktop", "" }, { "kde-b.desktop", "" } } },
  { "subfolder_renamed",
    [] (const TempTree &t) { t.file (home ("kde/a.desktop"), kGood); },
    { [] (const TempTree &t) {
      rename_to (t.at (home ("kde")), t.at (home ("gnome")));
    } },
    { { "kde-a.desktop", "" },
      { "gnome-a.desktop", home ("gnome/a.desktop") } } },
  { "base_deleted_and_made_again",
    [] (const TempTree &t) {
      t.file (home ("a.desktop"), kGood);
      t.file (sys ("a.desktop"), kGood);
    },
    { [] (const TempTree &t) { remove_all (t.at (kHome)); },
      [] (const TempTree &t) { t.file (home ("b.desktop"), kGood); } },
    { { "a.desktop", sys ("a.desktop") },
      { "b.desktop", home ("b.desktop") } } },
  // The walk opens a base folder through a link, and no folder below one.
  { "base_replaced_by_link",
    [] (const TempTree &t) {
      t.file (home ("a.desktop"), kGood);
      t.file ("other/c.desktop", kGood);
    },
    { [] (const TempTree &t) {
      remove_all (t.at (kHome));
      t.link (kHome, t.at ("other"));
    } },
    { { "a.desktop", "" }, { "c.desktop", home ("c.desktop") } } },
  // Watched where each link on the way would appear, too.
  { "base_link_target_made_again",
    [] (const TempTree &t) {
      remove_all (t.at (kHome));
      t.link (kHome, t.at ("target"));
      t.file ("target/a.desktop", kGood);
    },
    { [] (const TempTree &t) { remove_all (t.at ("target")); },
      [] (const TempTree &t) { t.file ("target/b.desktop", kGood); } },
    { { "a.desktop", "" }, { "b.desktop", home ("b.desktop") } } },
  { "base_link_retargeted",
    [] (const TempTree &t) {
      remove_all (t.at (kHome));
      t.link (kHome, t.at ("one"));
      t.file ("one/a.desktop", kGood);
      t.file ("two/b.desktop", kGood);
    },
    { [] (const TempTree &t) {
      t.link ("home/new", t.at ("two"));
      rename_to (t.at ("home/new"), t.at (kHome));
    } },
    { { "a.desktop", "" }, { "b.desktop", home ("b.desktop") } } },
  { "subfolder_replaced_by_link",
    [] (const TempTree &t) {
      t.file (home ("kde/a.desktop"), kGood);
      t.file ("other/c.desktop", kGood);
    },
    { [] (const TempTree &t) {
      remove_all (t.at (home ("kde")));
      t.link (home ("kde"), t.at ("other"));
    } },
    { { "kde-a.desktop", "" } } },
  { "link_to_file",
    [] (const TempTree &t) { t.file ("other/t", kGood); },
    { [] (const TempTree &t) {
      t.link (home ("l.desktop"), t.at ("other/t"));
    } },
    { { "l.desktop", home ("l.desktop") } } },
  { "link_to_file_retargeted",
    [] (const TempTree &t) {
      t.file ("other/t", kGood);
      t.file ("other/u", kGood + "#\n");
      t.link (home ("l.desktop"), t.at ("other/t"));
    },
    { [] (const TempTree &t) {
      t.link (home ("l.desktop.new"), t.at ("other/u"));
      rename_to (t.at (home ("l.desktop.new")), t.at (home ("l.desktop")));
    } },
    { { "l.desktop", home ("l.desktop") } } },
  { "link_to_folder",
    [] (const TempTree &t) { t.dir ("other"); },
    { [] (const TempTree &t) { t.link (home ("d.desktop"), t.at ("other")); } },
    {} },
  { "dangling_link_claims_its_id",
    [] (const TempTree &t) { t.file (sys ("l.desktop"), kGood); },
    { [] (const TempTree &t) { t.link (home ("l.desktop"), "nowhere"); } },
    { { "l.desktop", home ("l.desktop") } } },
  { "fifo_claims_its_id",
    [] (const TempTree &t) { t.file (sys ("x.desktop"), kGood); },
    { [] (const TempTree &t) { t.fifo (home ("x.desktop")); } },
    { { "x.desktop", home ("x.desktop") } } },
  { "folder_named_desktop",
    nothing,
    { [] (const TempTree &t) { t.dir (home ("f.desktop")); } },
    {} },
};

// By name: gtest would print the bytes of the functions otherwise.
void
PrintTo (const ChangeCase &c, std::ostream *os)
{
  *os << c.name;
}

class Changes : public ::testing::TestWithParam<ChangeCase>
{
};

// Each change is reported as itself, once per ID, and the reports bring
// the caller to what a fresh walk gives.
TEST_P (Changes, ReportedOnceAndAddUpToAFreshWalk)
{
  const ChangeCase &c = GetParam ();
  TempTree tree;
  tree.dir (kHome);
  tree.dir (kSys);
  c.before (tree);
  Watcher w (TOLVANE_WALK_APPLICATIONS,
             { tree.at (kHome), tree.at (kLate), tree.at (kSys) });
  ASSERT_NE (w.monitor (), nullptr) << w.problem ();
  for (size_t i = 0; i < c.steps.size (); i++)
    {
      SCOPED_TRACE ("step " + std::to_string (i));
      c.steps[i](tree);
      EXPECT_TRUE (w.settle ()) << "reports add up to\n"
                                << show (w.seen ()) << "a fresh walk gives\n"
                                << show (w.fresh ());
    }
  Reports want;
  for (const auto &[id, rel] : c.want)
    want[id] = rel.empty () ? "" : tree.at (rel);
  EXPECT_EQ (show (w.reports), show (want));
  for (const auto &[id, times] : w.times)
    EXPECT_EQ (times, 1) << id;
}

INSTANTIATE_TEST_SUITE_P (Monitor, Changes, ::testing::ValuesIn (kChangeCases),
                          CaseName ());

// The autostart walk reads no subfolder, so the monitor reports none.
TEST (MonitorAutostart, SeesTheFolderItselfOnly)
{
  TempTree tree;
  tree.dir ("auto");
  Watcher w (TOLVANE_WALK_AUTOSTART, { tree.at ("auto") });
  ASSERT_NE (w.monitor (), nullptr) << w.problem ();
  tree.file ("auto/sub/a.desktop", kGood);
  tree.file ("auto/b.desktop", kGood);
  EXPECT_TRUE (w.settle ()) << show (w.seen ());
  EXPECT_EQ (show (w.reports),
             show ({ { "b.desktop", tree.at ("auto/b.desktop") } }));
}

// A package manager's burst while the caller dispatches as it goes: 500
// files replaced by rename and 500 new ones, each one report.
TEST (MonitorBurst, OneReportPerId)
{
  TempTree tree;
  const int kFiles = 1000;
  for (int i = 0; i < kFiles / 2; i++)
    tree.file (home (("old" + std::to_string (i) + ".desktop").c_str ()),
               kGood);
  Watcher w (TOLVANE_WALK_APPLICATIONS, { tree.at (kHome) });
  ASSERT_NE (w.monitor (), nullptr) << w.problem ();
  MonitorCounts before = monitor_counts (w.monitor ());
  gint64 start = g_get_monotonic_time ();
  std::atomic<bool> writing (true);
  // Each file written whole under a temporary name, then renamed over.
  auto put = [&] (const std::string &name, const std::string &text) {
    std::string path = tree.at (home (name.c_str ()));
    tree.file (home ((name + ".dpkg-new").c_str ()), text);
    rename_to (path + ".dpkg-new", path);
  };
  std::thread writer ([&] {
    for (int i = 0; i < kFiles / 2; i++)
      {
        std::string n = std::to_string (i);
        put ("old" + n + ".desktop", kGood + "#\n");
        put ("new" + n + ".desktop", kGood);
      }
    writing = false;
  });
  // Dispatching as the writer goes, as a poll loop would.
  while (writing)
    {
      struct pollfd p = { tolvane_monitor_get_fd (w.monitor ()), POLLIN, 0 };
      if (poll (&p, 1, 10) > 0)
        w.dispatch ();
    }
  writer.join ();
  EXPECT_TRUE (w.settle ());
  gint64 took = g_get_monotonic_time () - start;
  EXPECT_EQ (w.times.size (), (size_t) kFiles);
  for (const auto &[id, times] : w.times)
    EXPECT_EQ (times, 1) << id;
  MonitorCounts after = monitor_counts (w.monitor ());
  printf ("burst of %d files: %" G_GUINT64_FORMAT
          " events read, %" G_GUINT64_FORMAT " overflows, %" G_GUINT64_FORMAT
          " walks, %" G_GUINT64_FORMAT " reports, %.1f ms\n",
          kFiles, after.events - before.events,
          after.overflows - before.overflows, after.rescans - before.rescans,
          after.reports - before.reports, took / 1000.0);
}

// The events of an overflowed queue are lost: one walk of every base
// folder still finds each change, and only those.
TEST (MonitorOverflow, OneRescanReportsTheDifferences)
{
  TempTree tree;
  tree.file (home ("gone.desktop"), kGood);
  tree.file (home ("kept.desktop"), kGood);
  tree.file (sys ("written.desktop"), kGood);
  tree.file (sys ("shadowed.desktop"), kGood);
  Watcher w (TOLVANE_WALK_APPLICATIONS, { tree.at (kHome), tree.at (kSys) });
  ASSERT_NE (w.monitor (), nullptr) << w.problem ();
  remove_all (tree.at (home ("gone.desktop")));
  tree.file (home ("new.desktop"), kGood);
  tree.file (home ("shadowed.desktop"), kGood);
  overwrite (tree.at (sys ("written.desktop")), kGood + "Comment=longer\n");
  MonitorCounts before = monitor_counts (w.monitor ());
  monitor_overflow_next_read (w.monitor ());
  w.dispatch ();
  MonitorCounts after = monitor_counts (w.monitor ());
  EXPECT_EQ (after.overflows - before.overflows, 1u);
  EXPECT_EQ (after.rescans - before.rescans, 2u);
  EXPECT_EQ (
      show (w.reports),
      show ({ { "gone.desktop", "" },
              { "new.desktop", tree.at (home ("new.desktop")) },
              { "shadowed.desktop", tree.at (home ("shadowed.desktop")) },
              { "written.desktop", tree.at (sys ("written.desktop")) } }));
  EXPECT_EQ (show (w.seen ()), show (w.fresh ()));
}

// Past the user's watches: tolvane_monitor_new() fails, and a folder made
// later that cannot be watched is seen with the next event of its base.
TEST (MonitorWatchLimit, NewFailsAndLaterFoldersWaitForAnEvent)
{
  TempTree tree;
  tree.dir (home ("kde"));
  std::string base = tree.at (kHome);
  const char *dirs[] = { base.c_str (), NULL };
  g_autoptr (GError) error = NULL;
  // The base folder, the one above it, and kde.
  EXPECT_EQ (monitor_new_limited (TOLVANE_WALK_APPLICATIONS, dirs, 2, &error),
             nullptr);
  ASSERT_NE (error, nullptr);
  EXPECT_TRUE (g_error_matches (error, G_FILE_ERROR, G_FILE_ERROR_NOSPC));
  EXPECT_NE (strstr (error->message, "max_user_watches"), nullptr)
      << error->message;

  remove_all (tree.at (home ("kde")));
  Watcher w (TOLVANE_WALK_APPLICATIONS, { base }, 2);
  ASSERT_NE (w.monitor (), nullptr) << w.problem ();
  tree.dir (home ("kde"));
  EXPECT_TRUE (w.settle ());
  tree.file (home ("kde/a.desktop"), kGood);
  struct pollfd p = { tolvane_monitor_get_fd (w.monitor ()), POLLIN, 0 };
  EXPECT_EQ (poll (&p, 1, 0), 0) << "kde is watched after all";
  tree.file (home ("b.desktop"), kGood);
  EXPECT_TRUE (w.settle ()) << show (w.seen ());
  EXPECT_EQ (show (w.reports),
             show ({ { "b.desktop", tree.at (home ("b.desktop")) },
                     { "kde-a.desktop", tree.at (home ("kde/a.desktop")) } }));
}

// Inside a monitor's process: a folder made unreadable and readable again
// is what the walk of that moment says. 0 when the reports add up to a
// fresh walk each time and name what changed, else 1.
int
unreadable_case (const TempTree &tree)
{
  Watcher w (TOLVANE_WALK_APPLICATIONS, { tree.at (kHome), tree.at (kSys) });
  if (w.monitor () == NULL)
    {
      fprintf (stderr, "no monitor: %s\n", w.problem ().c_str ());
      return 1;
    }
  std::string folder = tree.at (home ("kde"));
  bool hidden = false;
  for (int mode : { 0, 0755 })
    {
      if (g_chmod (folder.c_str (), mode) != 0)
        {
          fprintf (stderr, "chmod: %s\n", g_strerror (errno));
          return 1;
        }
      w.reports.clear ();
      bool readable = access (folder.c_str (), R_OK) == 0;
      if (!w.settle ())
        {
          fprintf (stderr,
                   "mode %o: reports add up to\n%sa fresh walk gives\n%s", mode,
                   show (w.seen ()).c_str (), show (w.fresh ()).c_str ());
          return 1;
        }
      // Root reads the folder whatever its mode: then nothing changed.
      std::string want;
      if (mode == 0 && !readable)
        want = "kde-a.desktop -> " + tree.at (sys ("kde-a.desktop")) + "\n";
      else if (mode != 0 && hidden)
        want = "kde-a.desktop -> " + tree.at (home ("kde/a.desktop")) + "\n";
      hidden = !readable;
      if (show (w.reports) != want)
        {
          fprintf (stderr, "mode %o: reported\n%swanted\n%s", mode,
                   show (w.reports).c_str (), want.c_str ());
          return 1;
        }
    }
  return 0;
}

TEST (MonitorUnreadable, AsTheWalkSeesIt)
{
  TempTree tree;
  tree.file (home ("kde/a.desktop"), kGood);
  tree.file (home ("b.desktop"), kGood);
  tree.file (sys ("kde-a.desktop"), kGood);
  EXPECT_EQ (unreadable_case (tree), 0) << "as " << geteuid ();
  // The child, without root's reach, may still change the folder's mode:
  // as root without the capabilities to read past it, it keeps the
  // owner's right; as nobody, it owns the folder.
  if (geteuid () == 0)
    {
      ASSERT_EQ (chown (tree.at (home ("kde")).c_str (), 65534, 65534), 0);
    }
  int status = run_unprivileged ([&] { return unreadable_case (tree); });
  if (status == 125)
    GTEST_SKIP () << "cannot drop root privileges";
  EXPECT_EQ (status, 0);
}

TEST (MonitorSource, CallsItsCallbackFromTheMainLoop)
{
  TempTree tree;
  tree.dir (kHome);
  std::string home_dir = tree.at (kHome);
  const char *dirs[] = { home_dir.c_str (), NULL };
  g_autoptr (GError) error = NULL;
  g_autoptr (TolvaneMonitor) monitor =
      tolvane_monitor_new (TOLVANE_WALK_APPLICATIONS, dirs, &error);
  ASSERT_NE (monitor, nullptr) << error->message;
  g_autoptr (GMainContext) context = g_main_context_new ();
  GSource *source = tolvane_monitor_create_source (monitor);
  Reports got;
  g_source_set_callback (
      source,
      G_SOURCE_FUNC (+[] (const gchar *id, const gchar *path, gpointer data) {
        (*static_cast<Reports *> (data))[id] = path != NULL ? path : "";
      }),
      &got, NULL);
  g_source_attach (source, context);
  tree.file (home ("a.desktop"), kGood);
  gint64 end = g_get_monotonic_time () + 5 * G_USEC_PER_SEC;
  while (got.empty () && g_get_monotonic_time () < end)
    if (!g_main_context_iteration (context, FALSE))
      g_usleep (10 * 1000);
  g_source_destroy (source);
  g_source_unref (source);
  EXPECT_EQ (show (got),
             show ({ { "a.desktop", tree.at (home ("a.desktop")) } }));
}

TEST (MonitorDescriptor, IsNonBlockingAndClosedOnExec)
{
  const char *dirs[] = { "/nonexistent", NULL };
  g_autoptr (TolvaneMonitor) monitor =
      tolvane_monitor_new (TOLVANE_WALK_APPLICATIONS, dirs, NULL);
  ASSERT_NE (monitor, nullptr);
  int fd = tolvane_monitor_get_fd (monitor);
  EXPECT_TRUE (fcntl (fd, F_GETFL) & O_NONBLOCK);
  EXPECT_TRUE (fcntl (fd, F_GETFD) & FD_CLOEXEC);
  // Nothing queued: a dispatch returns at once and calls nothing.
  tolvane_monitor_dispatch (
      monitor, [] (const gchar *, const gchar *, gpointer) { ADD_FAILURE (); },
      NULL);
}
} // namespace
