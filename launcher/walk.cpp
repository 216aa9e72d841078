// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

/* The XDG folders of applications and of autostart entries, and the walk
 * that names what they hold by desktop-file ID. */
#include "tolvane-launcher.h"

#include "launcher-private.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/**
 * SECTION:walk
 * @title: The walk
 * @section_id: tolvane-launcher-walk
 * @short_description: the XDG applications and autostart folders, and
 *   every entry in them by desktop-file ID
 * @include: tolvane-launcher.h
 *
 * tolvane_walk_dirs() names the folders a walk reads; tolvane_walk() calls
 * a function for each desktop-file ID found in them, once, with the path
 * of the file that the ID stands for.
 *
 * # The folders
 *
 * %TOLVANE_WALK_APPLICATIONS reads `$XDG_DATA_HOME/applications`, then
 * `applications` in each folder of `$XDG_DATA_DIRS`;
 * %TOLVANE_WALK_AUTOSTART reads `$XDG_CONFIG_HOME/autostart`, then
 * `autostart` in each folder of `$XDG_CONFIG_DIRS`. These four variables
 * are read with g_getenv() on every call, so a change is seen at once
 * (GLib's g_get_user_data_dir() and its kin keep the first answer for the
 * life of the process), and they are read only when the caller gives no
 * folders. As the base directory rules say, and unlike GLib 2.74, an
 * element that is empty or not an absolute path is ignored; a variable
 * that is unset, empty, or holds nothing else takes its default:
 * `~/.local/share`, `/usr/local/share:/usr/share`, `~/.config` and
 * `/etc/xdg`, with `~` from g_get_home_dir(). A folder named twice,
 * spelled the same way, is kept where it comes first (each is looked up in
 * a set of those named before, so a variable of many thousand folders
 * costs its length).
 *
 * # Desktop-file IDs
 *
 * Only names ending in `.desktop` are entries, names starting with a dot
 * included. The applications walk reads subfolders too, and an ID is the
 * path below the base folder with each `/` turned into `-`:
 * `kde/foo.desktop` is `kde-foo.desktop`. The autostart walk reads only
 * the folder itself, and an ID is the file name. A folder is never an
 * entry, whatever its name.
 *
 * The first base folder that has an ID wins, whatever its file holds: a
 * `Hidden` entry, a file that does not parse, a FIFO. The files of later
 * folders with that ID are not reported, so that a user's copy replaces
 * the system's. Two files of one base folder with the same ID, such as
 * `a-b.desktop` and `a/b.desktop`, are decided by their paths below the
 * base folder: the first in strcmp() order wins, here `a-b.desktop`
 * (GIO keeps whichever its read of the folder meets last, which the file
 * system decides).
 *
 * # Links and special files
 *
 * The walk looks at names and never opens a file: a folder is opened with
 * `O_DIRECTORY`, which opens nothing else. A symbolic link to a
 * regular file is an entry, reported under the link's path. A link to a
 * folder is not walked and is not an entry, so a link loop cannot repeat
 * or trap the walk (GIO walks such links). A FIFO, a socket or a device
 * named `*.desktop` is reported like a file, and claims its ID;
 * tolvane_entry_load() turns it away without opening it.
 *
 * # Depth
 *
 * The applications walk reads a folder's names and closes it before it
 * reads the folders below, each opened from the base folder one name at a
 * time, none of them followed if it is a link: a walk holds three
 * descriptors at most and needs no more stack at any depth, and no path
 * it opens is longer than a name. It reads %TOLVANE_WALK_MAX_DEPTH (64)
 * folders below its base folder; a folder deeper than that is a trouble
 * (below) and is not read. A path it reports may be longer than
 * `PATH_MAX`, which tolvane_entry_load() then refuses with
 * %G_FILE_ERROR_NAMETOOLONG.
 *
 * # Trouble
 *
 * A base folder that does not exist, or is not a folder, is skipped
 * silently. A folder that cannot be read is reported as
 * `func (NULL, folder, error)`; a link named `*.desktop` that cannot be
 * followed (dangling, or a loop) as `func (id, path, error)`, and it still
 * claims its ID. Errors are %G_FILE_ERROR, with the code
 * g_file_error_from_errno() gives and g_strerror()'s words (a base folder
 * path longer than `PATH_MAX` is %G_FILE_ERROR_NAMETOOLONG), but for a
 * folder past the depth limit: %G_FILE_ERROR_FAILED, "Deeper than 64
 * folders below its base folder, the most a walk reads". The walk goes on
 * after trouble.
 *
 * # Order
 *
 * Base folders are read in order. Within one, the folders that could not
 * be read come first, by path in strcmp() order, then the entries by
 * desktop-file ID in strcmp() order. When the function returns %FALSE the
 * walk stops at once.
 */

namespace
{
/* Written once: the depth trouble's message and its tests' witness. */
const gchar kTooDeep[] = "Deeper than " G_STRINGIFY (
    TOLVANE_WALK_MAX_DEPTH) " folders below its base folder, the most a walk "
                            "reads";

/* One answer of a base folder: an entry (with an ID) or a folder that
 * could not be read (without). */
struct Found
{
  gchar *id;
  gchar *path;
  GError *error; /* why @path could not be read or followed, or NULL */
  /* The first bytes of @id, most significant first and 0 past its end:
   * two IDs that differ there are in order without a strcmp(). */
  guint64 head;
};

guint64
head_of (const gchar *id)
{
  guint64 head = 0;
  memcpy (&head, id, strnlen (id, sizeof head));
  return GUINT64_FROM_BE (head);
}

/* A base folder's Founds, which own their errors. */
struct FoundList
{
  Found *items = NULL;
  guint len = 0, size = 0;
  FoundList () = default;
  FoundList (const FoundList &) = delete;
  FoundList &operator= (const FoundList &) = delete;
  ~FoundList ()
  {
    for (guint i = 0; i < len; i++)
      g_clear_error (&items[i].error);
    g_free (items);
  }
  void add (const Found &found)
  {
    if (len == size)
      {
        size = size > 0 ? size * 2 : 64;
        items = g_renew (Found, items, size);
      }
    items[len++] = found;
  }
};

GError *
errno_error (int errsv)
{
  GError *error = NULL;
  tolvane_set_errno_error (&error, errsv);
  return error;
}

/* A base folder being walked. Each folder below it is named by its path
 * below it, @rel ("" for the base folder itself, else "a/b"), and read
 * from @fd down, one name at a time, once every folder above it is
 * closed: a walk holds a few descriptors and no stack frame per level,
 * however deep the tree. */
struct BaseFolder
{
  TolvaneWalkKind kind;
  int fd;
  const gchar *path;
  FoundList *entries;  /* Found with an ID */
  FoundList *troubles; /* Found without */
  /* The strings of both: a walk names every entry, and a block each cost
   * more than the rest of its listing. */
  GStringChunk *text;
  GPtrArray *pending; /* the folders found and not yet read, as @rel */
};

/* @a then @b, in @text. */
gchar *
join (GStringChunk *text, const gchar *a, gsize a_size, const gchar *b,
      gsize b_size)
{
  gchar small[1024];
  g_autofree gchar *big = NULL;
  gchar *both = a_size + b_size < sizeof small
                    ? small
                    : (big = static_cast<gchar *> (g_malloc (a_size + b_size)));
  memcpy (both, a, a_size);
  memcpy (both + a_size, b, b_size);
  return g_string_chunk_insert_len (text, both, a_size + b_size);
}

/* Adds to @to a Found for the ID @id_prefix then @name (none for a
 * trouble, whose @id_prefix is NULL) and the path @dir then @name. Takes
 * @error. */
void
add_found (BaseFolder *base, FoundList *to, const gchar *id_prefix,
           gsize id_prefix_size, const gchar *dir, gsize dir_size,
           const gchar *name, gsize name_size, GError *error)
{
  Found found = { NULL, NULL, error, 0 };
  found.path = join (base->text, dir, dir_size, name, name_size);
  if (id_prefix != NULL)
    {
      /* In the base folder itself an ID is the end of its path. */
      found.id = id_prefix_size == 0 ? found.path + dir_size
                                     : join (base->text, id_prefix,
                                             id_prefix_size, name, name_size);
      found.head = head_of (found.id);
    }
  to->add (found);
}

/* A trouble with the folder @path. */
void
add_trouble (BaseFolder *base, const gchar *path, GError *error)
{
  add_found (base, base->troubles, NULL, 0, path, strlen (path), "", 0, error);
}

/* Opens the folder @rel below @base for reading, or gives -1 with errno.
 * No name on the way is followed if it is a link, so a folder swapped for
 * a link since it was listed is not walked; the folders above need no
 * more than to be searched. */
int
open_below (const BaseFolder *base, const gchar *rel)
{
  if (*rel == '\0')
    return openat (base->fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  g_auto (GStrv) names = g_strsplit (rel, "/", -1);
  int fd = -1;
  for (gchar **name = names; *name != NULL; name++)
    {
      int mode = name[1] == NULL ? O_RDONLY : O_PATH;
      int next = openat (fd < 0 ? base->fd : fd, *name,
                         mode | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      int errsv = errno;
      if (fd >= 0)
        close (fd);
      if (next < 0)
        {
          errno = errsv;
          return -1;
        }
      fd = next;
    }
  return fd;
}

/* The folder open as @fd (which this takes), @rel below the base folder,
 * at @path. The kind of each name comes from the folder itself where the
 * file system says it, else from a stat that does not follow links. */
void
read_folder (BaseFolder *base, int fd, const gchar *rel, const gchar *path)
{
  DIR *dir = fdopendir (fd);
  if (dir == NULL)
    {
      add_trouble (base, path, errno_error (errno));
      close (fd);
      return;
    }
  /* An ID is @rel with each '/' turned into '-', then the name. */
  g_autofree gchar *prefix =
      *rel == '\0' ? g_strdup ("") : g_strconcat (rel, "-", NULL);
  g_strdelimit (prefix, "/", '-');
  /* The path of each name is this, then the name, as g_build_filename()
   * joins them: no name holds a '/'. */
  g_autofree gchar *joined = g_build_filename (path, "x", NULL);
  gsize joined_size = strlen (joined) - 1, prefix_size = strlen (prefix);
  joined[joined_size] = '\0';
  for (;;)
    {
      errno = 0;
      struct dirent *item = readdir (dir);
      if (item == NULL)
        {
          if (errno != 0)
            add_trouble (base, path, errno_error (errno));
          break;
        }
      const gchar *name = item->d_name;
      if (strcmp (name, ".") == 0 || strcmp (name, "..") == 0)
        continue;
      bool is_folder = item->d_type == DT_DIR;
      bool is_link = item->d_type == DT_LNK;
      struct stat st;
      if (item->d_type == DT_UNKNOWN)
        {
          /* Gone since the folder was read: nothing to report. */
          if (fstatat (fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
          is_folder = S_ISDIR (st.st_mode);
          is_link = S_ISLNK (st.st_mode);
        }
      if (is_folder)
        {
          if (base->kind == TOLVANE_WALK_APPLICATIONS)
            g_ptr_array_add (base->pending,
                             *rel == '\0' ? g_strdup (name)
                                          : g_strconcat (rel, "/", name, NULL));
          continue;
        }
      static const gchar kSuffix[] = ".desktop";
      gsize name_size = strlen (name);
      if (name_size < sizeof kSuffix - 1 ||
          memcmp (name + name_size - (sizeof kSuffix - 1), kSuffix,
                  sizeof kSuffix - 1) != 0)
        continue;
      int errsv = 0;
      if (is_link)
        {
          if (fstatat (fd, name, &st, 0) != 0)
            errsv = errno;
          else if (S_ISDIR (st.st_mode))
            continue;
        }
      add_found (base, base->entries, prefix, prefix_size, joined, joined_size,
                 name, name_size, errsv != 0 ? errno_error (errsv) : NULL);
    }
  closedir (dir);
}

/* Reads every folder of @base, each after the one that found it is
 * closed, to the depth limit. */
void
read_tree (BaseFolder *base)
{
  g_ptr_array_add (base->pending, g_strdup (""));
  while (base->pending->len > 0)
    {
      g_autofree gchar *rel = static_cast<gchar *> (
          g_ptr_array_steal_index (base->pending, base->pending->len - 1));
      g_autofree gchar *path = *rel == '\0'
                                   ? g_strdup (base->path)
                                   : g_build_filename (base->path, rel, NULL);
      guint depth = *rel == '\0' ? 0 : 1;
      for (const gchar *c = rel; *c != '\0'; c++)
        depth += *c == '/';
      if (depth > TOLVANE_WALK_MAX_DEPTH)
        {
          add_trouble (base, path,
                       g_error_new_literal (G_FILE_ERROR, G_FILE_ERROR_FAILED,
                                            kTooDeep));
          continue;
        }
      int fd = open_below (base, rel);
      if (fd < 0)
        {
          /* Gone, or swapped for a link or a file, since it was listed. */
          if (errno != ENOENT && errno != ELOOP && errno != ENOTDIR)
            add_trouble (base, path, errno_error (errno));
          continue;
        }
      read_folder (base, fd, rel, path);
    }
}

/* Calls @func for what @found says; its answer. */
gboolean
report (const Found *found, TolvaneWalkFunc func, gpointer user_data)
{
  return func (found->id, found->path, found->error, user_data);
}

/* Sorts the @n @items by @before, in n log n steps whatever the names:
 * runs of a few sorted by insertion, then merges of runs twice as long
 * each time, through a buffer. Written here, as the C++ library's sort
 * leaves a function of its own among the library's exports when nothing
 * is inlined. */
template <typename Before>
void
sort (const Found **items, gsize n, Before before)
{
  constexpr gsize kRun = 8;
  for (gsize start = 0; start < n; start += kRun)
    for (gsize i = start + 1; i < MIN (start + kRun, n); i++)
      {
        const Found *item = items[i];
        gsize j = i;
        for (; j > start && before (item, items[j - 1]); j--)
          items[j] = items[j - 1];
        items[j] = item;
      }
  g_autofree const Found **buffer = g_new (const Found *, n);
  const Found **from = items, **to = buffer;
  for (gsize width = kRun; width < n; width *= 2)
    {
      for (gsize low = 0; low < n; low += 2 * width)
        {
          gsize middle = MIN (low + width, n), high = MIN (low + 2 * width, n);
          gsize i = low, j = middle, k = low;
          while (i < middle && j < high)
            to[k++] = before (from[j], from[i]) ? from[j++] : from[i++];
          while (i < middle)
            to[k++] = from[i++];
          while (j < high)
            to[k++] = from[j++];
        }
      const Found **was = from;
      from = to;
      to = was;
    }
  if (from != items)
    memcpy (items, from, n * sizeof *items);
}

/* Reports what a base folder holds, in the walk's order; FALSE when @func
 * asked to stop. */
bool
report_all (const FoundList *entries, const FoundList *troubles,
            GHashTable *claimed, bool last, TolvaneWalkFunc func,
            gpointer user_data)
{
  /* Pointers are sorted: they move for less than the Founds would. */
  g_autofree const Found **order =
      g_new (const Found *, MAX (troubles->len, entries->len));
  for (guint i = 0; i < troubles->len; i++)
    order[i] = &troubles->items[i];
  sort (order, troubles->len, [] (const Found *a, const Found *b) {
    return strcmp (a->path, b->path) < 0;
  });
  for (guint i = 0; i < troubles->len; i++)
    if (!report (order[i], func, user_data))
      return false;
  for (guint i = 0; i < entries->len; i++)
    order[i] = &entries->items[i];
  /* By ID, then by path, so the first of a run of one ID is the one that
   * wins in its folder. */
  sort (order, entries->len, [] (const Found *a, const Found *b) {
    if (a->head != b->head)
      return a->head < b->head;
    int by_id = strcmp (a->id, b->id);
    return by_id != 0 ? by_id < 0 : strcmp (a->path, b->path) < 0;
  });
  for (guint i = 0; i < entries->len; i++)
    {
      const Found *found = order[i];
      /* The first of a run of one ID has it in this folder, */
      if (i > 0 && order[i - 1]->head == found->head &&
          strcmp (order[i - 1]->id, found->id) == 0)
        continue;
      /* unless an earlier folder had it. */
      if (g_hash_table_size (claimed) > 0 &&
          g_hash_table_contains (claimed, found->id))
        continue;
      if (!last)
        g_hash_table_add (claimed, g_strdup (found->id));
      if (!report (found, func, user_data))
        return false;
    }
  return true;
}

/* Walks one base folder; FALSE when @func asked to stop. Its IDs go to
 * @claimed unless it is the @last. */
bool
walk_base (TolvaneWalkKind kind, const gchar *folder, GHashTable *claimed,
           bool last, TolvaneWalkFunc func, gpointer user_data,
           GStringChunk *keep)
{
  int fd = open (folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    {
      if (errno == ENOENT || errno == ENOTDIR)
        return true;
      g_autoptr (GError) error = NULL;
      tolvane_set_errno_error (&error, errno);
      return func (NULL, folder, error, user_data);
    }
  FoundList entries, troubles;
  g_autoptr (GPtrArray) pending = g_ptr_array_new_with_free_func (g_free);
  GStringChunk *text = keep != NULL ? keep : g_string_chunk_new (4096);
  BaseFolder base = { kind, fd, folder, &entries, &troubles, text, pending };
  read_tree (&base);
  close (fd);
  bool go_on = report_all (&entries, &troubles, claimed, last, func, user_data);
  if (keep == NULL)
    g_string_chunk_free (text);
  return go_on;
}

/* The folders named so far, in order, and the same as a set, so that a
 * variable of many thousand folders costs a look-up each. */
struct Folders
{
  GPtrArray *list;
  GHashTable *seen; /* borrows the strings of @list */
};

/* Adds @base/@sub unless it is there already. */
void
add_folder (Folders *folders, const gchar *base, const gchar *sub)
{
  gchar *folder = g_build_filename (base, sub, NULL);
  if (g_hash_table_contains (folders->seen, folder))
    {
      g_free (folder);
      return;
    }
  g_hash_table_add (folders->seen, folder);
  g_ptr_array_add (folders->list, folder);
}

/* Adds @sub of each absolute element of the ':'-separated @list; FALSE if
 * it has none. */
bool
add_folders (Folders *folders, const gchar *list, const gchar *sub)
{
  if (list == NULL)
    return false;
  bool any = false;
  g_auto (GStrv) elements = g_strsplit (list, G_SEARCHPATH_SEPARATOR_S, -1);
  for (gchar **element = elements; *element != NULL; element++)
    if (g_path_is_absolute (*element))
      {
        add_folder (folders, *element, sub);
        any = true;
      }
  return any;
}

struct Places
{
  const gchar *home_variable, *home_default; /* the default below ~ */
  const gchar *dirs_variable, *dirs_default;
  const gchar *sub;
};

const Places kPlaces[] = {
  { "XDG_DATA_HOME", ".local/share", "XDG_DATA_DIRS",
    "/usr/local/share/:/usr/share/", "applications" },
  { "XDG_CONFIG_HOME", ".config", "XDG_CONFIG_DIRS", "/etc/xdg", "autostart" },
};
} // namespace

/**
 * tolvane_walk_dirs:
 * @kind: which folders
 *
 * Names the folders that tolvane_walk() reads for @kind when it is given
 * none, from the environment at the time of the call, by the rules of the
 * [module's description][tolvane-launcher-walk].
 *
 * Returns: (transfer full) (array zero-terminated=1) (element-type
 *   filename): the folders, most important first, each once; %NULL only
 *   for a @kind that does not exist
 */
gchar **
tolvane_walk_dirs (TolvaneWalkKind kind)
{
  tolvane_return_val_if_fail (kind == TOLVANE_WALK_APPLICATIONS ||
                                  kind == TOLVANE_WALK_AUTOSTART,
                              NULL);

  const Places &places = kPlaces[kind];
  g_autoptr (GHashTable) seen = g_hash_table_new (g_str_hash, g_str_equal);
  Folders folders = { g_ptr_array_new (), seen };
  const gchar *home = g_getenv (places.home_variable);
  if (home != NULL && g_path_is_absolute (home))
    add_folder (&folders, home, places.sub);
  else
    {
      g_autofree gchar *fallback =
          g_build_filename (g_get_home_dir (), places.home_default, NULL);
      add_folder (&folders, fallback, places.sub);
    }
  if (!add_folders (&folders, g_getenv (places.dirs_variable), places.sub))
    add_folders (&folders, places.dirs_default, places.sub);
  g_ptr_array_add (folders.list, NULL);
  return reinterpret_cast<gchar **> (g_ptr_array_free (folders.list, FALSE));
}

/**
 * tolvane_walk:
 * @kind: how to name what is found, and which folders to read if @dirs is
 *   %NULL
 * @dirs: (nullable) (array zero-terminated=1) (element-type filename): the
 *   base folders to read, in order, or %NULL for those of
 *   tolvane_walk_dirs()
 * @func: (scope call) (closure user_data): called for each desktop-file ID
 *   and each trouble
 * @user_data: data for @func
 *
 * Walks the base folders in order and calls @func once for each
 * desktop-file ID, with the path of the file that wins it, and for each
 * folder or link that could not be read. The rules, the order and the
 * errors are in the [module's description][tolvane-launcher-walk]. Nothing
 * is opened but folders, and nothing is logged.
 */
void
tolvane_walk (TolvaneWalkKind kind, const gchar *const *dirs,
              TolvaneWalkFunc func, gpointer user_data)
{
  tolvane_return_if_fail (kind == TOLVANE_WALK_APPLICATIONS ||
                          kind == TOLVANE_WALK_AUTOSTART);
  tolvane_return_if_fail (func != NULL);

  launcher_walk (kind, dirs, func, user_data, NULL);
}

void
launcher_walk (TolvaneWalkKind kind, const gchar *const *dirs,
               TolvaneWalkFunc func, gpointer user_data, GStringChunk *keep)
{
  g_auto (GStrv) own = dirs == NULL ? tolvane_walk_dirs (kind) : NULL;
  g_autoptr (GHashTable) claimed =
      g_hash_table_new_full (g_str_hash, g_str_equal, g_free, NULL);
  for (const gchar *const *folder = dirs != NULL ? dirs : own; *folder != NULL;
       folder++)
    if (!walk_base (kind, *folder, claimed, folder[1] == NULL, func, user_data,
                    keep))
      return;
}
