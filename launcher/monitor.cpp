// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

/* The walk's answers kept current: inotify tells which base folders
 * changed, a walk of those tells what they hold now, and the callers hear
 * of each desktop-file ID whose winning file is not what it was. */
#include "tolvane-launcher.h"

#include "launcher-private.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/inotify.h>
#define TOLVANE_HAVE_INOTIFY 1
#endif

/**
 * SECTION:monitor
 * @title: Changes
 * @section_id: tolvane-launcher-monitor
 * @short_description: the desktop-file IDs whose file changed, as they
 *   change
 * @include: tolvane-launcher.h
 *
 * A #TolvaneMonitor watches the folders that tolvane_walk() reads and
 * tells which desktop-file IDs changed since it last told: an ID that
 * appeared, whose winning file was written or replaced, or that is gone.
 * What it reports is what a walk at the moment of the report gives, with
 * the [walk's rules][tolvane-launcher-walk]: the first base folder that has
 * an ID wins, so removing `~/.local/share/applications/x.desktop` reports
 * `x.desktop` with the system's file that now wins, and adding it reports
 * the user's file. A FIFO named `x.desktop` claims its ID, a link to a file
 * is an entry and a link to a folder is not walked, as in the walk.
 *
 * # Using it
 *
 * Make the monitor first, then walk to fill the menu: a change made
 * between the two is reported even if the walk saw it already, so nothing
 * is missed. Then either poll the descriptor of tolvane_monitor_get_fd()
 * for reading, with any loop, and call tolvane_monitor_dispatch() when it
 * is readable; or attach the source of tolvane_monitor_create_source() to
 * a #GMainContext. Each dispatch calls the function once for each ID that
 * changed since the last one, in strcmp() order of the IDs, with the path
 * that now wins or %NULL for an ID that is gone. The monitor runs no thread,
 * starts no timer, logs nothing and keeps no global state; one monitor is
 * used by one thread at a time.
 *
 * # When
 *
 * A dispatch reads every event the kernel has queued, walks again each
 * base folder that they touched, once, and compares. So a burst (a package
 * manager that writes a temporary file and renames it into place, or many
 * files in one folder) that is over before the dispatch is one report per
 * ID, whatever its number of events; and a loop that dispatches as soon as
 * the descriptor is readable reports a change within 500 ms of the last
 * write that makes it, the time the walk of that base folder takes being
 * the only delay. A dispatch in the middle of a burst reports what the
 * burst has done so far, and the next one the rest. A writer that fills a
 * file in several writes may be seen between two of them, as the walk
 * would see it; a file renamed into place is seen whole.
 *
 * # What is watched
 *
 * Each base folder of @dirs, or of tolvane_walk_dirs() at the time
 * tolvane_monitor_new() is called, every folder below it that the walk
 * enters, to the walk's depth of %TOLVANE_WALK_MAX_DEPTH folders, and the
 * nearest folder above it that exists: so a base folder that does not
 * exist yet is seen when it is made, and one that is removed, renamed,
 * replaced by a link or made unreadable is walked again, with what the
 * walk then says. A base folder that is a link is watched through it, and
 * the folder it leads to as a base folder is, through as many as 8 links:
 * a new target, or the target removed and made again, is seen too. When
 * the kernel's queue overflows, every base folder is walked again, and the
 * differences are reported as usual.
 *
 * # Limits
 *
 * Each folder watched takes one of the user's inotify watches
 * (`/proc/sys/fs/inotify/max_user_watches`). When tolvane_monitor_new()
 * cannot place one for lack of them it fails with %G_FILE_ERROR_NOSPC.
 * When a folder made later cannot be watched, its base folder is walked
 * again, and its watch tried again, with every later change that any
 * watch sees: its own changes are reported then rather than at once. A folder
 * that cannot be read is not watched either, as the walk does not read it; its
 * parent sees it become readable. On a system without inotify,
 * tolvane_monitor_new() fails with %G_FILE_ERROR_NOSYS.
 */

namespace
{
/* The depth to which folders are watched: the walk's own limit, below
 * which it reads nothing. */
const guint kWatchDepth = TOLVANE_WALK_MAX_DEPTH;

/* A file as the callers were told of it: its path, and enough of its
 * identity to see that it was written or replaced. */
struct Item
{
  gchar *path;
  dev_t dev;
  ino_t ino;
  mode_t mode;
  off_t size;
  struct timespec mtime, ctime;
  gint64 seen_at; /* when it was looked at, as g_get_real_time() */
  guint64 digest; /* of its bytes, when it was changed just before */
  bool digested;
};

/* The coarsest clock that stamps a file's changes on the file systems in
 * use: within that time of its last change, a file written again may keep
 * every stamp. */
const gint64 kTick = 2 * G_USEC_PER_SEC;

/* The most a digest reads: a larger file does not load anyway. */
const off_t kDigestMax = TOLVANE_ENTRY_MAX_SIZE;

/* Could a write since @item was looked at have left its identity the
 * same? Only one within a tick of its last change. */
bool
recently_changed (const Item *item)
{
  gint64 changed =
      item->ctime.tv_sec * G_USEC_PER_SEC + item->ctime.tv_nsec / 1000;
  return changed + kTick > item->seen_at;
}

/* A digest of the regular file at @path, which is opened only when it
 * still is one; FALSE for anything else, or past kDigestMax. */
bool
digest_file (const gchar *path, guint64 *digest)
{
  struct stat st;
  if (stat (path, &st) != 0 || !S_ISREG (st.st_mode) || st.st_size > kDigestMax)
    return false;
  int fd = open (path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return false;
  /* FNV-1a: a write that keeps every stamp is caught, not an adversary. */
  guint64 h = G_GUINT64_CONSTANT (14695981039346656037);
  bool ok = fstat (fd, &st) == 0 && S_ISREG (st.st_mode);
  off_t total = 0;
  char buffer[4096];
  while (ok)
    {
      ssize_t got = read (fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR)
        continue;
      if (got <= 0 || (total += got) > kDigestMax)
        {
          ok = got == 0;
          break;
        }
      for (ssize_t i = 0; i < got; i++)
        h = (h ^ static_cast<guchar> (buffer[i])) *
            G_GUINT64_CONSTANT (1099511628211);
    }
  close (fd);
  *digest = h;
  return ok;
}

bool
same_time (const struct timespec &a, const struct timespec &b)
{
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

/* Not the change time: a rename sets it after the new name already leads
 * to the file, so a walk at that moment would see one file change twice.
 * A write changes the modification time, a new file the inode, a chmod
 * the mode. */
bool
same_file (const Item *a, const Item *b)
{
  return strcmp (a->path, b->path) == 0 && a->dev == b->dev &&
         a->ino == b->ino && a->mode == b->mode && a->size == b->size &&
         same_time (a->mtime, b->mtime);
}

/* @path as it is now; @before, its last look, lends its digest when it is
 * the same file. */
Item *
item_new (const gchar *path, const Item *before)
{
  Item *item = g_new0 (Item, 1);
  item->path = g_strdup (path);
  item->seen_at = g_get_real_time ();
  /* A link is known by what it points to; one that cannot be followed,
   * by itself. */
  struct stat st;
  if (stat (path, &st) == 0 || lstat (path, &st) == 0)
    {
      item->dev = st.st_dev;
      item->ino = st.st_ino;
      item->mode = st.st_mode;
      item->size = st.st_size;
      item->mtime = st.st_mtim;
      item->ctime = st.st_ctim;
    }
  /* The bytes tell whether a later write that keeps the stamps changed
   * anything: read once for each version of the file. */
  if (before != NULL && before->digested && same_file (before, item))
    {
      item->digested = true;
      item->digest = before->digest;
    }
  else if (S_ISREG (item->mode) && recently_changed (item))
    item->digested = digest_file (path, &item->digest);
  return item;
}

Item *
item_copy (const Item *item)
{
  Item *copy = g_new (Item, 1);
  *copy = *item;
  copy->path = g_strdup (item->path);
  return copy;
}

void
item_free (gpointer data)
{
  Item *item = static_cast<Item *> (data);
  g_free (item->path);
  g_free (item);
}

GHashTable *
items_new ()
{
  return g_hash_table_new_full (g_str_hash, g_str_equal, g_free, item_free);
}

/* The watch of the nearest folder that exists above a path, and the name
 * there that leads to it. */
struct Above
{
  int wd;
  gchar *name;
};

void
above_clear (gpointer data)
{
  g_free (static_cast<Above *> (data)->name);
}

GArray *
aboves_new ()
{
  GArray *aboves = g_array_new (FALSE, FALSE, sizeof (Above));
  g_array_set_clear_func (aboves, above_clear);
  return aboves;
}

bool
has_above (const GArray *aboves, int wd)
{
  for (guint i = 0; i < aboves->len; i++)
    if (g_array_index (aboves, Above, i).wd == wd)
      return true;
  return false;
}

/* The links followed from a base folder to the folder it leads to, each
 * watched where it would appear: as many as the walk's open would follow
 * is more than anyone makes. */
const int kLinkHops = 8;

/* One base folder: what its walk alone last gave, and its watches. */
struct Base
{
  gchar *folder;
  GHashTable *items; /* ID -> Item */
  GHashTable *wds;   /* the watches of the folders in it */
  GArray *aboves;    /* Above: where @folder, or a link to it, would appear */
  bool dirty;        /* to walk again at this dispatch */
  bool unwatched;    /* a folder in it could not be watched */
};
} // namespace

struct _TolvaneMonitor
{
  int fd;
  TolvaneWalkKind kind;
  guint n_bases;
  Base *bases;
  GHashTable *current; /* ID -> Item: what the callers were last told */
  GHashTable *folders; /* watch -> the path it was placed on */
  GHashTable *touched; /* the paths events named since the last dispatch */
  int no_room;         /* ENOSPC or ENOMEM when a watch was refused, or 0 */
  MonitorCounts counts;
  bool overflow_next_read;
  guint watch_limit; /* for the tests: the most watches, or 0 */
};

#ifdef TOLVANE_HAVE_INOTIFY
namespace
{
const guint32 kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                      IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF |
                      IN_MOVE_SELF | IN_ONLYDIR;

/* Watches @path for @base; -1 when it cannot, which for lack of room
 * leaves @base to be walked on every event. */
int
add_watch (TolvaneMonitor *monitor, Base *base, const gchar *path, guint32 mask)
{
  int wd = inotify_add_watch (monitor->fd, path, mask);
  if (wd >= 0 && monitor->watch_limit != 0 &&
      !g_hash_table_contains (monitor->folders, GINT_TO_POINTER (wd)) &&
      g_hash_table_size (monitor->folders) >= monitor->watch_limit)
    {
      inotify_rm_watch (monitor->fd, wd);
      wd = -1;
      errno = ENOSPC;
    }
  if (wd < 0)
    {
      /* A folder that is gone, not one, or unreadable is none the walk
       * reads; the folder above sees it come back. */
      if (errno == ENOSPC || errno == ENOMEM)
        {
          base->unwatched = true;
          monitor->no_room = errno;
        }
      return -1;
    }
  g_hash_table_replace (monitor->folders, GINT_TO_POINTER (wd),
                        g_strdup (path));
  return wd;
}

/* Watches @path, at @depth below its base folder, and the folders below it
 * that the walk enters, into @wds. Names are read and the folder closed
 * before going down, so descriptors stay few at any depth. */
void
watch_folders (TolvaneMonitor *monitor, Base *base, GHashTable *wds,
               const gchar *path, guint depth)
{
  /* The base folder is followed where it is a link, as the walk opens it;
   * below it, a link is not walked, so not watched. */
  guint32 follow = depth == 0 ? 0 : IN_DONT_FOLLOW;
  int wd = add_watch (monitor, base, path, kMask | follow);
  if (wd < 0)
    return;
  g_hash_table_add (wds, GINT_TO_POINTER (wd));
  if (monitor->kind != TOLVANE_WALK_APPLICATIONS || depth >= kWatchDepth)
    return;

  int fd = open (path, O_RDONLY | O_DIRECTORY | O_CLOEXEC |
                           (follow ? O_NOFOLLOW : 0));
  DIR *dir = fd < 0 ? NULL : fdopendir (fd);
  if (dir == NULL)
    {
      if (fd >= 0)
        close (fd);
      return;
    }
  g_autoptr (GPtrArray) subs = g_ptr_array_new_with_free_func (g_free);
  while (struct dirent *item = readdir (dir))
    {
      const gchar *name = item->d_name;
      if (strcmp (name, ".") == 0 || strcmp (name, "..") == 0)
        continue;
      bool is_folder = item->d_type == DT_DIR;
      struct stat st;
      if (item->d_type == DT_UNKNOWN &&
          fstatat (dirfd (dir), name, &st, AT_SYMLINK_NOFOLLOW) == 0)
        is_folder = S_ISDIR (st.st_mode);
      if (is_folder)
        g_ptr_array_add (subs, g_build_filename (path, name, NULL));
    }
  closedir (dir);
  for (guint i = 0; i < subs->len; i++)
    watch_folders (monitor, base, wds, static_cast<gchar *> (subs->pdata[i]),
                   depth + 1);
}

/* Drops @wd from the kernel unless a base folder still uses it. */
void
unwatch_unless_used (TolvaneMonitor *monitor, int wd)
{
  for (guint i = 0; i < monitor->n_bases; i++)
    {
      const Base *base = &monitor->bases[i];
      if (has_above (base->aboves, wd) ||
          g_hash_table_contains (base->wds, GINT_TO_POINTER (wd)))
        return;
    }
  inotify_rm_watch (monitor->fd, wd);
  g_hash_table_remove (monitor->folders, GINT_TO_POINTER (wd));
}

/* Watches the nearest folder that exists above @path, for @base, so that
 * @path is seen to come, go or change. */
void
watch_above (TolvaneMonitor *monitor, Base *base, const gchar *path)
{
  g_autofree gchar *name = g_path_get_basename (path);
  g_autofree gchar *above = g_path_get_dirname (path);
  for (;;)
    {
      struct stat st;
      if (stat (above, &st) == 0 && S_ISDIR (st.st_mode))
        break;
      g_autofree gchar *up = g_path_get_dirname (above);
      if (strcmp (up, above) == 0)
        break;
      g_free (name);
      name = g_path_get_basename (above);
      g_free (above);
      above = static_cast<gchar *> (g_steal_pointer (&up));
    }
  Above watch = { add_watch (monitor, base, above, kMask), NULL };
  if (watch.wd < 0)
    return;
  watch.name = static_cast<gchar *> (g_steal_pointer (&name));
  g_array_append_val (base->aboves, watch);
}

/* Where the link at @path leads, or NULL when it is none. */
gchar *
link_target (const gchar *path)
{
  g_autofree gchar *target = g_file_read_link (path, NULL);
  if (target == NULL || g_path_is_absolute (target))
    return static_cast<gchar *> (g_steal_pointer (&target));
  g_autofree gchar *folder = g_path_get_dirname (path);
  return g_build_filename (folder, target, NULL);
}

/* Watches @base afresh: the folders in it, and where it and each link on
 * the way to it would appear. The watches it no longer needs go. */
void
watch_base (TolvaneMonitor *monitor, Base *base)
{
  base->unwatched = false;
  GHashTable *old = base->wds;
  GArray *old_aboves = base->aboves;
  base->wds = g_hash_table_new (g_direct_hash, g_direct_equal);
  base->aboves = aboves_new ();

  g_autofree gchar *path = g_strdup (base->folder);
  for (int hop = 0; path != NULL && hop < kLinkHops; hop++)
    {
      watch_above (monitor, base, path);
      gchar *next = link_target (path);
      g_free (path);
      path = next;
    }

  struct stat st;
  if (stat (base->folder, &st) == 0 && S_ISDIR (st.st_mode))
    watch_folders (monitor, base, base->wds, base->folder, 0);

  GHashTableIter iter;
  gpointer wd;
  g_hash_table_iter_init (&iter, old);
  while (g_hash_table_iter_next (&iter, &wd, NULL))
    if (!g_hash_table_contains (base->wds, wd))
      unwatch_unless_used (monitor, GPOINTER_TO_INT (wd));
  g_hash_table_unref (old);
  for (guint i = 0; i < old_aboves->len; i++)
    unwatch_unless_used (monitor, g_array_index (old_aboves, Above, i).wd);
  g_array_unref (old_aboves);
}

/* Is @event, of a folder above @base, one that may change it? */
bool
reaches (const Base *base, const struct inotify_event *event)
{
  for (guint i = 0; i < base->aboves->len; i++)
    {
      const Above &above = g_array_index (base->aboves, Above, i);
      if (above.wd == event->wd &&
          (event->len == 0 || strcmp (event->name, above.name) == 0))
        return true;
    }
  return false;
}

/* Marks what @event may have changed. Only names that can be entries, and
 * folders, matter: a temporary file's writes do not cost a walk. */
void
take_event (TolvaneMonitor *monitor, const struct inotify_event *event)
{
  monitor->counts.events++;
  if (event->mask & IN_Q_OVERFLOW)
    {
      for (guint i = 0; i < monitor->n_bases; i++)
        monitor->bases[i].dirty = true;
      monitor->counts.overflows++;
      return;
    }
  bool named = event->len > 0;
  bool may_matter = !named || (event->mask & IN_ISDIR) ||
                    g_str_has_suffix (event->name, ".desktop");
  for (guint i = 0; i < monitor->n_bases; i++)
    {
      Base *base = &monitor->bases[i];
      if ((may_matter &&
           g_hash_table_contains (base->wds, GINT_TO_POINTER (event->wd))) ||
          reaches (base, event))
        base->dirty = true;
    }
  /* A write in place may keep a file's identity; a rename, never. */
  if (named && may_matter &&
      (event->mask & (IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB)))
    if (const gchar *folder = static_cast<const gchar *> (g_hash_table_lookup (
            monitor->folders, GINT_TO_POINTER (event->wd))))
      g_hash_table_add (monitor->touched,
                        g_build_filename (folder, event->name, NULL));
  if (event->mask & IN_IGNORED)
    g_hash_table_remove (monitor->folders, GINT_TO_POINTER (event->wd));
}

/* Reads the queued events, as many as 64 buffers of them: a writer that
 * keeps the queue full cannot hold a dispatch, or the names it keeps,
 * without end. What is left stays queued, and the descriptor readable. */
void
read_events (TolvaneMonitor *monitor)
{
  /* Room for many events of the longest name. */
  alignas (struct inotify_event) char buffer[16 * 1024];
  for (int reads = 0; reads < 64; reads++)
    {
      ssize_t got = read (monitor->fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR)
        continue;
      if (got <= 0)
        break;
      if (monitor->overflow_next_read)
        {
          /* What the kernel does when its queue is full: the events are
           * lost, and one overflow stands for them. */
          struct inotify_event overflow = {};
          overflow.wd = -1;
          overflow.mask = IN_Q_OVERFLOW;
          take_event (monitor, &overflow);
          monitor->overflow_next_read = false;
          continue;
        }
      for (char *p = buffer; p < buffer + got;)
        {
          const struct inotify_event *event =
              reinterpret_cast<const struct inotify_event *> (p);
          take_event (monitor, event);
          p += sizeof (struct inotify_event) + event->len;
        }
    }
}
} // namespace
#endif

namespace
{
/* A walk of one base folder: what it finds, and what it found before. */
struct Walk
{
  GHashTable *items, *before;
};

gboolean
add_item (const gchar *id, const gchar *path, const GError *, gpointer data)
{
  Walk *walk = static_cast<Walk *> (data);
  if (id != NULL)
    g_hash_table_replace (
        walk->items, g_strdup (id),
        item_new (path, static_cast<Item *> (
                            g_hash_table_lookup (walk->before, id))));
  return TRUE;
}

/* Walks @base alone: within one base folder the walk decides as it does
 * across all, and across them the first that has an ID wins. */
void
walk_base (TolvaneMonitor *monitor, Base *base)
{
  const gchar *dirs[] = { base->folder, NULL };
  Walk walk = { items_new (), base->items };
  tolvane_walk (monitor->kind, dirs, add_item, &walk);
  g_hash_table_unref (base->items);
  base->items = walk.items;
  monitor->counts.rescans++;
}

/* What a walk of every base folder would give now, from each one's last
 * walk: ID -> Item, not owned. */
GHashTable *
winners (TolvaneMonitor *monitor)
{
  GHashTable *won = g_hash_table_new (g_str_hash, g_str_equal);
  for (guint i = monitor->n_bases; i-- > 0;)
    {
      GHashTableIter iter;
      gpointer id, item;
      g_hash_table_iter_init (&iter, monitor->bases[i].items);
      while (g_hash_table_iter_next (&iter, &id, &item))
        g_hash_table_insert (won, id, item);
    }
  return won;
}

/* Was the file of @told, whose identity has not changed, written since?
 * Only a write an event named can be, and only one within a tick of its
 * last change: an earlier one changed its stamps. The event may also be
 * that of a write the last walk saw already, which the bytes tell apart;
 * without them, it is reported, as a second report is better than none. */
bool
rewritten (TolvaneMonitor *monitor, const Item *told)
{
  if (!recently_changed (told) ||
      !g_hash_table_contains (monitor->touched, told->path))
    return false;
  guint64 digest;
  return !told->digested || !digest_file (told->path, &digest) ||
         digest != told->digest;
}

gint
by_name (gconstpointer a, gconstpointer b)
{
  return strcmp (*static_cast<const gchar *const *> (a),
                 *static_cast<const gchar *const *> (b));
}
} // namespace

/**
 * TolvaneMonitor:
 *
 * Watches the folders of a walk for changes; opaque, freed with
 * tolvane_monitor_free().
 */

/**
 * tolvane_monitor_new:
 * @kind: how to name what is found, and which folders to watch if @dirs is
 *   %NULL
 * @dirs: (nullable) (array zero-terminated=1) (element-type filename): the
 *   base folders, in order, as tolvane_walk() takes them, or %NULL for
 *   those of tolvane_walk_dirs() now
 * @error: return location for a #GError, or %NULL
 *
 * Starts watching the folders that tolvane_walk() reads for @kind and
 * @dirs, as the [module's description][tolvane-launcher-monitor] says, and
 * walks them once: later dispatches report what differs from that walk.
 *
 * Returns: (transfer full) (nullable): the monitor, or %NULL with @error
 *   set (%G_FILE_ERROR) when the system has no inotify, or gives no more
 *   descriptors or watches
 */
TolvaneMonitor *
tolvane_monitor_new (TolvaneWalkKind kind, const gchar *const *dirs,
                     GError **error)
{
  tolvane_return_val_if_fail (kind == TOLVANE_WALK_APPLICATIONS ||
                                  kind == TOLVANE_WALK_AUTOSTART,
                              NULL);
  tolvane_return_val_if_fail (error == NULL || *error == NULL, NULL);
  return monitor_new_limited (kind, dirs, 0, error);
}

TolvaneMonitor *
monitor_new_limited (TolvaneWalkKind kind, const gchar *const *dirs,
                     guint watch_limit, GError **error)
{
#ifdef TOLVANE_HAVE_INOTIFY
  int fd = inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
  int errsv = errno;
#else
  int fd = -1;
  int errsv = ENOSYS;
#endif
  if (fd < 0)
    {
      g_set_error (error, G_FILE_ERROR, g_file_error_from_errno (errsv),
                   "Cannot watch folders: inotify: %s", g_strerror (errsv));
      return NULL;
    }

  g_auto (GStrv) own = dirs == NULL ? tolvane_walk_dirs (kind) : NULL;
  const gchar *const *folders = dirs != NULL ? dirs : own;
  TolvaneMonitor *monitor = g_new0 (TolvaneMonitor, 1);
  monitor->fd = fd;
  monitor->kind = kind;
  monitor->watch_limit = watch_limit;
  monitor->n_bases = g_strv_length (const_cast<gchar **> (folders));
  monitor->bases = g_new0 (Base, monitor->n_bases);
  monitor->current = items_new ();
  monitor->folders =
      g_hash_table_new_full (g_direct_hash, g_direct_equal, NULL, g_free);
  monitor->touched =
      g_hash_table_new_full (g_str_hash, g_str_equal, g_free, NULL);
  for (guint i = 0; i < monitor->n_bases; i++)
    {
      Base *base = &monitor->bases[i];
      base->folder = g_strdup (folders[i]);
      base->items = items_new ();
      base->wds = g_hash_table_new (g_direct_hash, g_direct_equal);
      base->aboves = aboves_new ();
#ifdef TOLVANE_HAVE_INOTIFY
      watch_base (monitor, base);
#endif
    }
  if (monitor->no_room != 0)
    {
      g_set_error (error, G_FILE_ERROR,
                   g_file_error_from_errno (monitor->no_room),
                   "Cannot watch every folder: %s (the most is "
                   "/proc/sys/fs/inotify/max_user_watches)",
                   g_strerror (monitor->no_room));
      tolvane_monitor_free (monitor);
      return NULL;
    }
  for (guint i = 0; i < monitor->n_bases; i++)
    walk_base (monitor, &monitor->bases[i]);
  g_autoptr (GHashTable) won = winners (monitor);
  GHashTableIter iter;
  gpointer id, item;
  g_hash_table_iter_init (&iter, won);
  while (g_hash_table_iter_next (&iter, &id, &item))
    g_hash_table_insert (monitor->current, g_strdup (static_cast<gchar *> (id)),
                         item_copy (static_cast<Item *> (item)));
  return monitor;
}

/**
 * tolvane_monitor_get_fd:
 * @monitor: a monitor
 *
 * The descriptor to poll for reading: when it is readable, call
 * tolvane_monitor_dispatch(). It is non-blocking and closed on exec; it
 * belongs to @monitor, so do not read or close it.
 *
 * Returns: the descriptor, or -1 for a %NULL @monitor
 */
int
tolvane_monitor_get_fd (TolvaneMonitor *monitor)
{
  tolvane_return_val_if_fail (monitor != NULL, -1);
  return monitor->fd;
}

/**
 * TolvaneMonitorFunc:
 * @desktop_id: the desktop-file ID that changed
 * @path: (nullable) (type filename): the file that now wins it, or %NULL
 *   when it is gone
 * @user_data: the data given to tolvane_monitor_dispatch()
 *
 * Called by tolvane_monitor_dispatch() once for each desktop-file ID whose
 * winning file appeared, changed, was replaced or is gone.
 */

/**
 * tolvane_monitor_dispatch:
 * @monitor: a monitor
 * @func: (scope call) (closure user_data): called for each ID that changed
 * @user_data: data for @func
 *
 * Reads the changes the kernel has queued (a bounded number of them, the
 * rest left for the next call), walks again the base folders they touched and
 * calls @func once for each desktop-file ID whose winning file differs from
 * what the last dispatch said, in strcmp() order. Does not block: with nothing
 * queued it calls nothing. @func may not free @monitor.
 */
void
tolvane_monitor_dispatch (TolvaneMonitor *monitor, TolvaneMonitorFunc func,
                          gpointer user_data)
{
  tolvane_return_if_fail (monitor != NULL);
  tolvane_return_if_fail (func != NULL);

#ifdef TOLVANE_HAVE_INOTIFY
  read_events (monitor);
#endif
  bool changes = false;
  for (guint i = 0; i < monitor->n_bases; i++)
    changes |= monitor->bases[i].dirty;
  bool any = false;
  for (guint i = 0; i < monitor->n_bases; i++)
    {
      Base *base = &monitor->bases[i];
      /* A folder without its watch is looked at with every other change:
       * the best to be done until the watch can be placed. */
      if (base->unwatched && changes)
        base->dirty = true;
      if (!base->dirty)
        continue;
        /* Watches first, then the walk: whatever changes after the walk
         * has begun is an event for the next dispatch. */
#ifdef TOLVANE_HAVE_INOTIFY
      watch_base (monitor, base);
#endif
      walk_base (monitor, base);
      base->dirty = false;
      any = true;
    }
  if (!any)
    {
      g_hash_table_remove_all (monitor->touched);
      return;
    }

  g_autoptr (GHashTable) won = winners (monitor);
  g_autoptr (GPtrArray) changed = g_ptr_array_new ();
  GHashTableIter iter;
  gpointer id, value;
  g_hash_table_iter_init (&iter, won);
  while (g_hash_table_iter_next (&iter, &id, &value))
    {
      const Item *now = static_cast<Item *> (value);
      const Item *told =
          static_cast<Item *> (g_hash_table_lookup (monitor->current, id));
      if (told == NULL || !same_file (told, now) || rewritten (monitor, told))
        g_ptr_array_add (changed, id);
    }
  g_hash_table_iter_init (&iter, monitor->current);
  while (g_hash_table_iter_next (&iter, &id, NULL))
    if (!g_hash_table_contains (won, id))
      g_ptr_array_add (changed, id);
  g_hash_table_remove_all (monitor->touched);
  g_ptr_array_sort (changed, by_name);

  /* The callers' view is brought up to date before they hear of it, so the
   * copies of the IDs stay valid whatever @func does. */
  g_autoptr (GPtrArray) ids = g_ptr_array_new_with_free_func (g_free);
  g_autoptr (GPtrArray) paths = g_ptr_array_new_with_free_func (g_free);
  for (guint i = 0; i < changed->len; i++)
    {
      const gchar *name = static_cast<gchar *> (changed->pdata[i]);
      const Item *now = static_cast<Item *> (g_hash_table_lookup (won, name));
      g_ptr_array_add (ids, g_strdup (name));
      g_ptr_array_add (paths, now != NULL ? g_strdup (now->path) : NULL);
    }
  for (guint i = 0; i < ids->len; i++)
    {
      const gchar *name = static_cast<gchar *> (ids->pdata[i]);
      const Item *now = static_cast<Item *> (g_hash_table_lookup (won, name));
      if (now != NULL)
        g_hash_table_replace (monitor->current, g_strdup (name),
                              item_copy (now));
      else
        g_hash_table_remove (monitor->current, name);
    }
  monitor->counts.reports += ids->len;
  for (guint i = 0; i < ids->len; i++)
    func (static_cast<gchar *> (ids->pdata[i]),
          static_cast<gchar *> (paths->pdata[i]), user_data);
}

namespace
{
struct MonitorSource
{
  GSource source;
  TolvaneMonitor *monitor;
};

void
ignore (const gchar *, const gchar *, gpointer)
{
}

gboolean
source_dispatch (GSource *source, GSourceFunc callback, gpointer user_data)
{
  /* Through a function of no arguments, the type any function pointer
   * may pass through. */
  TolvaneMonitorFunc func =
      callback != NULL ? reinterpret_cast<TolvaneMonitorFunc> (
                             reinterpret_cast<void (*) (void)> (callback))
                       : ignore;
  tolvane_monitor_dispatch (reinterpret_cast<MonitorSource *> (source)->monitor,
                            func, user_data);
  return G_SOURCE_CONTINUE;
}

GSourceFuncs kSourceFuncs = { NULL, NULL, source_dispatch, NULL, NULL, NULL };
} // namespace

/**
 * tolvane_monitor_create_source:
 * @monitor: a monitor
 *
 * A source that dispatches @monitor when its descriptor is readable. Its
 * callback is a #TolvaneMonitorFunc, set with g_source_set_callback() and
 * cast with G_SOURCE_FUNC(); the source stays as long as it is attached.
 * Destroy it before freeing @monitor.
 *
 * Returns: (transfer full): a new source, not attached, or %NULL for a
 *   %NULL @monitor
 */
GSource *
tolvane_monitor_create_source (TolvaneMonitor *monitor)
{
  tolvane_return_val_if_fail (monitor != NULL, NULL);

  GSource *source = g_source_new (&kSourceFuncs, sizeof (MonitorSource));
  reinterpret_cast<MonitorSource *> (source)->monitor = monitor;
  g_source_set_name (source, "TolvaneMonitor");
  g_source_add_unix_fd (source, monitor->fd, G_IO_IN);
  return source;
}

/**
 * tolvane_monitor_free:
 * @monitor: (nullable): a monitor
 *
 * Stops watching and frees @monitor, closing its descriptor. Does nothing
 * for %NULL.
 */
void
tolvane_monitor_free (TolvaneMonitor *monitor)
{
  if (monitor == NULL)
    return;
  for (guint i = 0; i < monitor->n_bases; i++)
    {
      Base *base = &monitor->bases[i];
      g_free (base->folder);
      g_array_unref (base->aboves);
      g_hash_table_unref (base->items);
      g_hash_table_unref (base->wds);
    }
  g_free (monitor->bases);
  g_hash_table_unref (monitor->current);
  g_hash_table_unref (monitor->folders);
  g_hash_table_unref (monitor->touched);
  close (monitor->fd);
  g_free (monitor);
}

void
monitor_overflow_next_read (TolvaneMonitor *monitor)
{
  monitor->overflow_next_read = true;
}

MonitorCounts
monitor_counts (TolvaneMonitor *monitor)
{
  return monitor->counts;
}
