// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

/* Which application opens a MIME type, which others to offer, and the
 * user's choices in $XDG_CONFIG_HOME/mimeapps.list. */
#include "tolvane-launcher.h"

#include "launcher-private.h"

#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib/gstdio.h>

/**
 * SECTION:mime
 * @title: Which application opens this
 * @section_id: tolvane-launcher-mime
 * @short_description: the default application for a MIME type, the others
 *   to offer, and the user's choices
 * @include: tolvane-launcher.h
 *
 * tolvane_mime_default() names the application that opens a MIME type,
 * tolvane_mime_apps() the others to offer; tolvane_mime_type_for_name()
 * gives the type of a file by its name, and a URI scheme `SCHEME` is the
 * type `x-scheme-handler/SCHEME`. tolvane_mime_set_default(),
 * tolvane_mime_add(), tolvane_mime_remove() and tolvane_mime_reset() record
 * the user's choices. Every call reads the files and the environment
 * afresh, and nothing is kept between calls.
 *
 * # The MIME database
 *
 * The files `aliases`, `subclasses` and `globs2` are read from `mime/` in
 * `$XDG_DATA_HOME` and in each folder of `$XDG_DATA_DIRS`, by the base
 * folder rules of the [walk][tolvane-launcher-walk], most important first.
 * A type is unaliased before anything else is done with it; the first
 * folder that names an alias decides it. The parents of a type are those
 * `subclasses` names, nearest first, then the implicit ones: `text/plain`
 * for a `text/` type and `application/octet-stream` for any type but an
 * `inode/` one. Each comes once, and a cycle in the database ends where it
 * meets a type already named.
 *
 * A name's type comes from `globs2`: the name (the part after its last
 * `/`) is matched as it is, and only when nothing matches is it lowercased
 * and matched again against the patterns without the `cs` flag, so that
 * `main.C` is `text/x-c++src` and `x.c` is `text/x-csrc`. A literal
 * pattern that matches wins over any glob; among globs, the highest weight
 * wins, then the longest pattern, then the first one read. A folder's
 * `__NOGLOBS__` line drops the patterns that less important folders give
 * its type. The contents of a file (magic) are not read: a caller who has
 * them asks GIO's `g_content_type_guess` and passes the type.
 *
 * # Installed applications
 *
 * An application is installed when its desktop-file ID names a file
 * through the applications walk (the first base folder wins), the file
 * loads, its `Type` is `Application`, it is not `Hidden` and its
 * `TryExec`, if set, is found (as for should-show). `NoDisplay`,
 * `OnlyShowIn` and `NotShowIn` do not matter: such entries exist to be
 * offered for types. tolvane_lookup() gives the file of an ID.
 *
 * The types an application opens come from its own `MimeType` list, each
 * unaliased. A question reads the files of the walk in its order, and
 * only as far as it needs: a default that no `mimeapps.list` names reads
 * them until the first that opens the type. A file is parsed only when a
 * line of it whose key starts with `MimeType` (after the blanks the parser
 * skips, in any group) names the type asked, a parent or an alias of
 * either, or when a `mimeapps.list` adds or removes its ID: a file that
 * names none of them cannot list them. The parse keeps only the lines of
 * the keys these rules ask, having proven that every other line parses, so
 * it loads exactly when the whole file does. A folder's `mimeinfo.cache`
 * is never read, as nothing proves it up to date (an entry dropped into a
 * folder, or edited since, is not in it), so a folder without one gives
 * the same answers as a folder with a fresh one.
 *
 * `./run bench mime` counts the instructions of a cold process that asks
 * the default and then all the applications for a type, beside a process
 * asking GIO the same with a fresh cache; its figures are in the bench
 * notes.
 *
 * # mimeapps.list
 *
 * The files are read in this order: `$XDG_CONFIG_HOME`, each folder of
 * `$XDG_CONFIG_DIRS`, then, deprecated, `$XDG_DATA_HOME/applications` and
 * `applications` in each folder of `$XDG_DATA_DIRS`. In each folder,
 * `DESKTOP-mimeapps.list` comes first for each current desktop in order,
 * its name lowercased, then `mimeapps.list`. The current desktops are the
 * caller's list, or `XDG_CURRENT_DESKTOP` split at `:` when it gives
 * %NULL; an empty name, or one holding `/`, is skipped. A key is a type or
 * an alias of it; the type's own key wins over an alias's.
 *
 * The desktop-specific files count only for "Default Applications". The
 * "Added Associations" and "Removed Associations" of a `mimeapps.list`
 * apply to the entries of its own folder and of the folders after it (for
 * the config folders, to every entry): an addition there makes an entry
 * open the type as if it listed it, a removal as if it did not, and a
 * removal also takes away additions of later files. Within one file,
 * additions are read before removals, so an ID named in both is added
 * there and removed for the files after it.
 *
 * # The applications for a type
 *
 * The applications associated with a type, in order: the additions of
 * each file, in their listed order, before the entries of the folder the
 * file belongs to, which come in the walk's order (base folder, then
 * desktop-file ID in byte order); each ID once. An entry offered through a
 * parent type must have `SupportMimeParents` true (the default): one that
 * sets it false is offered for the types it lists and their aliases only.
 * %TOLVANE_MIME_APPS_RECOMMENDED gives the type's own list,
 * %TOLVANE_MIME_APPS_FALLBACK the lists of its parents, nearest first,
 * without those, and %TOLVANE_MIME_APPS_ALL the default followed by both.
 * A removal for the type also keeps its ID out of the parents' lists.
 *
 * # The default
 *
 * For the type, then for each parent, nearest first: the first
 * `mimeapps.list` (desktop-specific ones included) whose "Default
 * Applications" names the type gives the first of its IDs that is
 * installed and associated with the type; when none of its IDs is, the
 * next file is read; when no file gives one, the first application
 * associated with the type is the default. On a parent's turn only
 * entries whose `SupportMimeParents` is true may be chosen. An entry that
 * lists only a parent is not associated with the subtype: a default named
 * for `text/x-csrc` that lists only `text/plain` is skipped.
 *
 * # Why
 *
 * tolvane_mime_explain() answers from the same steps, for one ID of
 * %TOLVANE_MIME_APPS_ALL's list: a default named by a list is
 * %TOLVANE_MIME_REASON_DEFAULT, with that file; an addition is
 * %TOLVANE_MIME_REASON_ADDED, with the file that adds it; an entry that
 * lists the type is %TOLVANE_MIME_REASON_LISTED. Each comes with the type
 * whose turn it was: the type asked, unaliased, or the parent. A default
 * that no list names is the first association, and is explained as one.
 *
 * # Writes
 *
 * The writes change `$XDG_CONFIG_HOME/mimeapps.list` and no other file;
 * when `XDG_CONFIG_HOME` is unset, empty or relative, `~/.config` is used.
 * They edit the lines of the type's key in the groups they change and copy
 * every other byte as it was: comments, blank lines, the order of groups
 * and keys, groups they do not know, other types' lines. The new file is
 * written beside the old one, flushed to disk and renamed over it, with
 * the old file's mode (0666 less the umask for a new one); the folder
 * (0700) is made when missing. A write is refused, and the file left as
 * it was, when the file is not a regular file (a symbolic link included),
 * is larger than %TOLVANE_ENTRY_MAX_SIZE bytes (%G_FILE_ERROR_FAILED), is
 * not UTF-8 or does not parse as a key file (%G_FILE_ERROR,
 * %G_KEY_FILE_ERROR), when the type or the ID is not well formed, when a
 * default or an added association names an application that is not
 * installed (#TOLVANE_MIME_ERROR), and when the folder cannot be written.
 *
 * A well-formed type is `MEDIA/SUBTYPE`, each part 1 to 127 of the
 * characters `A-Z a-z 0-9 ! # $ & - ^ _ . +` that starts with a letter or
 * digit. A well-formed ID ends in `.desktop`, has something before it, and
 * holds no `/`, `;`, `\`, control character or leading or trailing space.
 *
 * # Bounds
 *
 * Nothing that is not a regular file (or a link to one) is opened, and
 * nothing larger than %TOLVANE_ENTRY_MAX_SIZE bytes (1 MiB, as for an
 * entry) is read: such a file, or one that cannot be
 * read or parsed, is skipped, as the walk skips a folder it cannot read.
 * Long lists, long lines and cycles cost time and memory in proportion to
 * the files' size.
 *
 * # Where GIO answers differently
 *
 * The suite's comparison (tests/test-launcher-mime-gio.cpp) names each:
 *
 * - GIO finds the applications for a type through `mimeinfo.cache`
 *   alone: an entry in a folder without one is offered nowhere there,
 *   though a default that names it still works, and an entry edited
 *   since the cache was written is offered for the types it listed then.
 * - GIO ignores `SupportMimeParents`: an entry that sets it false is
 *   offered for every subtype of the types it lists.
 * - GIO checks no association for a default: a default for `text/x-csrc`
 *   that lists only `text/plain` wins there, and so does a `Hidden`
 *   entry that `mimeapps.list` names.
 * - GIO takes no implicit parent but those the database names, so
 *   `application/octet-stream` is not offered for other types there.
 * - Within a folder, GIO gives the entries that list a type's own name
 *   before those that list an alias; here they come by desktop-file ID.
 * - GIO's list of all applications does not start with the default.
 * - GIO's removal keeps the ID in the type's "Default Applications" line
 *   (where, checking no association, it still reads it as the default);
 *   tolvane_mime_remove() takes it out of that line too.
 */

namespace
{
/* As much as an entry may hold: more than any of these files needs. */
constexpr gsize kMaxFile = TOLVANE_ENTRY_MAX_SIZE;

const gchar kDefaultGroup[] = "Default Applications";
const gchar kAddedGroup[] = "Added Associations";
const gchar kRemovedGroup[] = "Removed Associations";

/* The regular file at @path whole, NUL-terminated, or NULL with @error
 * set: into @small (@small_size bytes) when it fits, else into a buffer
 * left in *@big for the caller to free. Looked at before it is opened and
 * checked after, as the loads do, so no FIFO or device is ever opened. A
 * walk reads every entry, and most fit the caller's buffer: a heap
 * buffer for each cost more than the read. */
const gchar *
read_regular (const gchar *path, gchar *small, gsize small_size, gchar **big,
              gsize *length, GError **error)
{
  GStatBuf seen;
  if (g_stat (path, &seen) != 0)
    {
      tolvane_set_errno_error (error, errno);
      return NULL;
    }
  if (!S_ISREG (seen.st_mode))
    {
      g_set_error_literal (error, G_FILE_ERROR, G_FILE_ERROR_INVAL,
                           g_dgettext ("glib20", "Not a regular file"));
      return NULL;
    }
  int fd = g_open (path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
  if (fd < 0)
    {
      tolvane_set_errno_error (error, errno);
      return NULL;
    }
  GStatBuf opened;
  gchar *data = NULL;
  if (fstat (fd, &opened) != 0)
    tolvane_set_errno_error (error, errno);
  else if (!S_ISREG (opened.st_mode) || opened.st_dev != seen.st_dev ||
           opened.st_ino != seen.st_ino)
    tolvane_set_errno_error (error, EAGAIN);
  else if (opened.st_size > (goffset) kMaxFile)
    g_set_error (error, G_FILE_ERROR, G_FILE_ERROR_FAILED,
                 "Larger than %" G_GSIZE_FORMAT
                 " bytes, the most this library reads of it",
                 kMaxFile);
  else
    {
      /* The size fstat saw, and one byte more to see the end; a file that
       * grew since is read on, up to one byte past the limit. One more
       * byte again holds the NUL. */
      gsize capacity = (gsize) opened.st_size + 1, used = 0;
      if (capacity + 1 <= small_size)
        {
          data = small;
          capacity = small_size - 1;
        }
      else
        data = *big = static_cast<gchar *> (g_malloc (capacity + 1));
      for (;;)
        {
          if (used == capacity)
            {
              if (capacity > kMaxFile)
                break;
              capacity = MIN (capacity * 2, kMaxFile + 1);
              gchar *grown =
                  static_cast<gchar *> (g_realloc (*big, capacity + 1));
              if (*big == NULL)
                memcpy (grown, data, used);
              data = *big = grown;
            }
          gssize got = read (fd, data + used, capacity - used);
          if (got < 0 && errno == EINTR)
            continue;
          if (got < 0)
            {
              tolvane_set_errno_error (error, errno);
              data = NULL;
              break;
            }
          if (got == 0)
            break;
          used += got;
        }
      if (data != NULL && used > kMaxFile)
        {
          g_set_error (error, G_FILE_ERROR, G_FILE_ERROR_FAILED,
                       "Larger than %" G_GSIZE_FORMAT
                       " bytes, the most this library reads of it",
                       kMaxFile);
          data = NULL;
        }
      else if (data != NULL)
        {
          data[used] = '\0';
          *length = used;
        }
    }
  close (fd);
  return data;
}

/* read_regular() into a buffer of its own, for the caller to free. */
gchar *
read_bounded (const gchar *path, gsize *length, GError **error)
{
  gchar *big = NULL;
  if (read_regular (path, NULL, 0, &big, length, error) != NULL)
    return big;
  g_free (big);
  return NULL;
}

/* Calls @line for each line of @data, '\n' dropped. */
template <typename F>
void
each_line (const gchar *data, gsize length, F line)
{
  const gchar *end = data + length;
  for (const gchar *p = data; p < end;)
    {
      const gchar *nl = static_cast<const gchar *> (memchr (p, '\n', end - p));
      const gchar *stop = nl != NULL ? nl : end;
      line (p, stop);
      p = stop + 1;
    }
}

/* The folders below the base folders of @kind's walk that hold its other
 * files: the base folder with its last part replaced by @sub, or the base
 * folder itself for a NULL @sub. */
gchar **
base_folders (TolvaneWalkKind kind, const gchar *sub)
{
  g_auto (GStrv) walk = tolvane_walk_dirs (kind);
  GPtrArray *out = g_ptr_array_new ();
  for (gchar **dir = walk; *dir != NULL; dir++)
    {
      g_autofree gchar *parent = g_path_get_dirname (*dir);
      g_ptr_array_add (out, sub != NULL ? g_build_filename (parent, sub, NULL)
                                        : g_steal_pointer (&parent));
    }
  g_ptr_array_add (out, NULL);
  return reinterpret_cast<gchar **> (g_ptr_array_free (out, FALSE));
}

/* The MIME database: aliases and subclasses; globs are read only by
 * tolvane_mime_type_for_name(). */
struct MimeDb
{
  GHashTable *aliases = NULL;    /* alias -> type */
  GHashTable *subclasses = NULL; /* type -> GPtrArray of parents */

  MimeDb ()
  {
    aliases = g_hash_table_new_full (g_str_hash, g_str_equal, g_free, g_free);
    subclasses = g_hash_table_new_full (
        g_str_hash, g_str_equal, g_free,
        reinterpret_cast<GDestroyNotify> (g_ptr_array_unref));
    g_auto (GStrv) folders = base_folders (TOLVANE_WALK_APPLICATIONS, "mime");
    for (gchar **folder = folders; *folder != NULL; folder++)
      {
        read_pairs (*folder, "aliases", true);
        read_pairs (*folder, "subclasses", false);
      }
  }
  ~MimeDb ()
  {
    g_hash_table_unref (aliases);
    g_hash_table_unref (subclasses);
  }
  MimeDb (const MimeDb &) = delete;
  MimeDb &operator= (const MimeDb &) = delete;

  void read_pairs (const gchar *folder, const gchar *name, bool is_alias)
  {
    g_autofree gchar *path = g_build_filename (folder, name, NULL);
    gsize length = 0;
    g_autofree gchar *data = read_bounded (path, &length, NULL);
    if (data == NULL)
      return;
    each_line (data, length, [&] (const gchar *p, const gchar *end) {
      if (p == end || *p == '#')
        return;
      const gchar *space =
          static_cast<const gchar *> (memchr (p, ' ', end - p));
      if (space == NULL || space == p || space + 1 == end)
        return;
      gchar *first = g_strndup (p, space - p);
      gchar *second = g_strndup (space + 1, end - space - 1);
      if (is_alias)
        {
          /* The most important folder names an alias first. */
          if (g_hash_table_contains (aliases, first))
            {
              g_free (first);
              g_free (second);
            }
          else
            g_hash_table_insert (aliases, first, second);
          return;
        }
      GPtrArray *parents =
          static_cast<GPtrArray *> (g_hash_table_lookup (subclasses, first));
      if (parents == NULL)
        {
          parents = g_ptr_array_new_with_free_func (g_free);
          g_hash_table_insert (subclasses, first, parents);
        }
      else
        g_free (first);
      g_ptr_array_add (parents, second);
    });
  }

  /* The type @type stands for; borrowed from @type or the table. */
  const gchar *unalias (const gchar *type) const
  {
    const gchar *canonical =
        static_cast<const gchar *> (g_hash_table_lookup (aliases, type));
    return canonical != NULL ? canonical : type;
  }

  /* The aliases of @type, in no order. */
  GPtrArray *aliases_of (const gchar *type) const
  {
    GPtrArray *out = g_ptr_array_new ();
    GHashTableIter iter;
    gpointer key, value;
    g_hash_table_iter_init (&iter, aliases);
    while (g_hash_table_iter_next (&iter, &key, &value))
      if (strcmp (static_cast<const gchar *> (value), type) == 0)
        g_ptr_array_add (out, key);
    return out;
  }

  /* The ancestors of the unaliased @type, nearest first, the implicit ones
   * last, each once, without @type. */
  gchar **parents (const gchar *type) const
  {
    g_autoptr (GHashTable) seen = g_hash_table_new (g_str_hash, g_str_equal);
    GPtrArray *out = g_ptr_array_new ();
    g_hash_table_add (seen, const_cast<gchar *> (type));
    g_ptr_array_add (out, g_strdup (type));
    /* Breadth first: out grows as it is read. */
    for (guint i = 0; i < out->len; i++)
      {
        GPtrArray *direct = static_cast<GPtrArray *> (
            g_hash_table_lookup (subclasses, out->pdata[i]));
        for (guint j = 0; direct != NULL && j < direct->len; j++)
          {
            const gchar *parent =
                unalias (static_cast<const gchar *> (direct->pdata[j]));
            if (g_hash_table_contains (seen, parent))
              continue;
            gchar *copy = g_strdup (parent);
            g_hash_table_add (seen, copy);
            g_ptr_array_add (out, copy);
          }
      }
    bool text = false;
    for (guint i = 0; i < out->len; i++)
      text = text || g_str_has_prefix (
                         static_cast<const gchar *> (out->pdata[i]), "text/");
    if (text && !g_hash_table_contains (seen, "text/plain"))
      g_ptr_array_add (out, g_strdup ("text/plain"));
    if (!g_str_has_prefix (type, "inode/") &&
        !g_hash_table_contains (seen, "application/octet-stream"))
      g_ptr_array_add (out, g_strdup ("application/octet-stream"));
    g_free (g_ptr_array_steal_index (out, 0));
    g_ptr_array_add (out, NULL);
    return reinterpret_cast<gchar **> (g_ptr_array_free (out, FALSE));
  }
};

/* The IDs that removals take away, as a set that owns them. */
GHashTable *
new_blacklist ()
{
  return g_hash_table_new_full (g_str_hash, g_str_equal, g_free, NULL);
}

/* One entry of the applications walk. */
struct App
{
  gchar *id;
  gchar *path;
  guint base;        /* the walk's base folder it comes from */
  bool scanned;      /* read for @candidate */
  bool candidate;    /* its MimeType may name a type the question asks */
  bool loaded;       /* read and parsed; until then nothing below is known */
  bool installed;    /* by the rules above */
  bool parents;      /* SupportMimeParents */
  GHashTable *types; /* unaliased MimeType, a set */
};

/* A spelling that a scan looks for, with its table of shifts: memmem()
 * makes one on every call, which cost more than most searches of a short
 * line, and a question searches every MimeType line for each spelling. */
struct Needle
{
  const gchar *text; /* borrowed */
  gsize length;
  /* How far a search may move on when a window ends with a byte: at most
   * the length, and less for a byte of the spelling, as Horspool's. */
  guint8 shift[256];

  explicit Needle (const gchar *spelling)
      : text (spelling), length (strlen (spelling))
  {
    memset (shift, (int) MIN (length, 255), sizeof shift);
    for (gsize i = 0; i + 1 < length; i++)
      shift[(guchar) text[i]] = (guint8) MIN (length - 1 - i, 255);
  }

  /* Whether the @size bytes at @at hold it. */
  bool in (const gchar *at, gsize size) const
  {
    if (length == 0 || size < length)
      return length == 0;
    const gchar last = text[length - 1];
    for (gsize i = 0; i + length <= size;)
      {
        gchar end = at[i + length - 1];
        if (end == last && memcmp (at + i, text, length - 1) == 0)
          return true;
        i += shift[(guchar) end];
      }
    return false;
  }
};

/* Whether a line of @text whose key starts with "MimeType" (after the
 * blanks the parser skips) mentions one of @needles: a file without such
 * a line cannot list them, whatever its groups, escapes or repeated keys,
 * and the full load decides for the few that have one. The key's 'M' is
 * rare in an entry, so memchr for it skips most of the text at once: a
 * search line by line cost five times as much. */
bool
mentions (const gchar *text, gsize length, const GArray *needles)
{
  static const gchar key[] = G_KEY_FILE_DESKTOP_KEY_MIME_TYPE;
  const gchar *end = text + length;
  for (const gchar *p = text;;)
    {
      const gchar *m = static_cast<const gchar *> (memchr (p, 'M', end - p));
      if (m == NULL)
        return false;
      p = m + 1;
      if ((gsize) (end - m) < sizeof key - 1 ||
          memcmp (m, key, sizeof key - 1) != 0)
        continue;
      const gchar *start = m;
      while (start > text && start[-1] != '\n' && g_ascii_isspace (start[-1]))
        start--;
      if (start > text && start[-1] != '\n')
        continue;
      const gchar *nl = static_cast<const gchar *> (memchr (m, '\n', end - m));
      const gchar *stop = nl != NULL ? nl : end;
      for (guint i = 0; i < needles->len; i++)
        if (g_array_index (needles, Needle, i).in (m, stop - m))
          return true;
      p = stop;
    }
}

/* Whether @entry's "Desktop Entry" group has @key: asked first, as
 * GKeyFile makes a formatted error for each key it does not find. */
bool
has_key (GCorvelEntry *entry, const gchar *key)
{
  return g_corvel_entry_contains (entry, G_KEY_FILE_DESKTOP_GROUP, key);
}

/* Whether @entry (which this takes; NULL when it did not load) is an
 * installed application; its SupportMimeParents, and those of the types
 * it lists that @wanted tells, unaliased, go to @app when given. */
template <typename Wanted>
bool
installed_entry (GCorvelEntry *loaded, const MimeDb *db, App *app,
                 Wanted wanted)
{
  if (app != NULL)
    app->loaded = true;
  g_autoptr (GCorvelEntry) entry = loaded;
  if (entry == NULL)
    return false;
  g_autofree gchar *type = g_corvel_entry_get_app_type (entry);
  if (g_strcmp0 (type, G_KEY_FILE_DESKTOP_TYPE_APPLICATION) != 0 ||
      (has_key (entry, G_KEY_FILE_DESKTOP_KEY_HIDDEN) &&
       g_corvel_entry_get_hidden (entry)) ||
      !launcher_try_exec_found (entry))
    return false;
  if (app != NULL)
    {
      /* The group is there, so the key's absence means true. */
      app->parents = !has_key (entry, TOLVANE_KEY_SUPPORT_MIME_PARENTS) ||
                     g_corvel_entry_get_support_mime_parents (entry);
      app->types =
          g_hash_table_new_full (g_str_hash, g_str_equal, g_free, NULL);
      g_auto (GStrv) types = has_key (entry, G_KEY_FILE_DESKTOP_KEY_MIME_TYPE)
                                 ? g_corvel_entry_get_mime_type (entry, NULL)
                                 : NULL;
      for (gchar **t = types; t != NULL && *t != NULL; t++)
        if (**t != '\0' && wanted (*t))
          g_hash_table_add (app->types, g_strdup (db->unalias (*t)));
    }
  return true;
}

/* Reads @path, as the loads read it, and tells whether it is an
 * installed application. */
bool
load_installed (const gchar *path)
{
  return installed_entry (tolvane_entry_load_keys (path, tolvane_mime_keys),
                          NULL, NULL, [] (const gchar *) { return false; });
}

/* One mimeapps.list that was read. */
struct ListFile
{
  GKeyFile *key_file;
  gchar *path;
  gint base; /* the walk's base folder it belongs to; -1 for a config one */
  bool desktop_specific;
};

void
list_file_free (gpointer data)
{
  ListFile *list = static_cast<ListFile *> (data);
  g_key_file_unref (list->key_file);
  g_free (list->path);
  g_free (list);
}

/* Why an application is offered: what put it there, the list file that
 * did (borrowed from its ListFile; NULL for an entry's own MimeType) and
 * the type whose turn it was (the question's, unaliased, or a parent). */
struct Why
{
  TolvaneMimeReason reason;
  const gchar *list;
  const gchar *type;
};

/* Everything a question reads, read once for it. */
struct Context
{
  MimeDb db;
  GPtrArray *apps; /* App, in the walk's order */
  /* What the Apps and their strings are carved from: a walk makes one for
   * each entry, and a block of its own for each cost as much as its
   * listing. */
  GPtrArray *app_blocks;
  GStringChunk *app_text;
  GHashTable *by_id; /* ID -> App */
  GPtrArray *lists;  /* ListFile, in order */
  guint n_bases = 0;
  /* The IDs that the lists' additions and removals name, which must be
   * found by ID whatever their MimeType. Owned. */
  GHashTable *named;
  /* guint: where each base folder's entries end in @apps. A later
   * folder's entry must not take an ID of theirs, and they come in the
   * walk's order, which is byte order within a folder, so that a search
   * halves them and nothing is copied or hashed. */
  GArray *base_ends;

  /* For the questions about @mime_type and its parents. */
  Context (const gchar *const *desktops, const gchar *mime_type)
  {
    type = g_strdup (db.unalias (mime_type));
    apps = g_ptr_array_new ();
    app_text = g_string_chunk_new (8192);
    app_blocks = g_ptr_array_new_with_free_func (g_free);
    by_id = g_hash_table_new (g_str_hash, g_str_equal);
    lists = g_ptr_array_new_with_free_func (list_file_free);
    named = g_hash_table_new_full (g_str_hash, g_str_equal, g_free, NULL);
    base_ends = g_array_new (FALSE, FALSE, sizeof (guint));
    parents = db.parents (type);
    needles = make_needles ();
    if (needles != NULL)
      {
        tables =
            g_array_sized_new (FALSE, FALSE, sizeof (Needle), needles->len);
        for (guint i = 0; i < needles->len; i++)
          {
            Needle one (static_cast<gchar *> (needles->pdata[i]));
            g_array_append_val (tables, one);
          }
      }
    /* A long chain of parents is looked up in a set. */
    if (needles != NULL && needles->len > 8)
      {
        needle_set = g_hash_table_new (g_str_hash, g_str_equal);
        for (guint i = 0; i < needles->len; i++)
          g_hash_table_add (needle_set, needles->pdata[i]);
      }
    read_lists (desktops);
    walk_apps ();
  }
  ~Context ()
  {
    g_free (type);
    g_strfreev (parents);
    g_free (buffer);
    if (tables != NULL)
      g_array_unref (tables);
    if (needle_set != NULL)
      g_hash_table_unref (needle_set);
    if (needles != NULL)
      g_ptr_array_unref (needles);
    g_hash_table_unref (by_id);
    g_hash_table_unref (named);
    g_array_unref (base_ends);
    for (guint i = 0; i < apps->len; i++)
      if (GHashTable *types = static_cast<App *> (apps->pdata[i])->types)
        g_hash_table_unref (types);
    g_ptr_array_unref (apps);
    g_ptr_array_unref (app_blocks);
    g_string_chunk_free (app_text);
    g_ptr_array_unref (lists);
  }
  Context (const Context &) = delete;
  Context &operator= (const Context &) = delete;

  /* The spellings an entry's MimeType must hold to matter to a question:
   * the type, its parents and the aliases of each. Most entries hold none,
   * and are never parsed. NULL, and every entry parsed, when a spelling
   * has a character that an escape in the file could stand for, as no
   * well-formed type has. */
  GPtrArray *needles = NULL;
  /* What each entry is read into: most fit, and one buffer costs less
   * than a stack frame's worth of copies or a block for each. */
  static constexpr gsize kBuffer = 65536;
  mutable gchar *buffer = NULL;
  GHashTable *needle_set = NULL; /* the same, when they are many */
  GArray *tables = NULL;         /* Needle, for each of @needles */
  gchar *type;                   /* the question's type, unaliased */
  gchar **parents;               /* its parents, nearest first */

  GPtrArray *make_needles () const
  {
    GPtrArray *out = g_ptr_array_new_with_free_func (g_free);
    for (gint i = -1; i < 0 || parents[i] != NULL; i++)
      {
        const gchar *each = i < 0 ? type : parents[i];
        g_ptr_array_add (out, g_strdup (each));
        g_autoptr (GPtrArray) aliases = db.aliases_of (each);
        for (guint j = 0; j < aliases->len; j++)
          g_ptr_array_add (out,
                           g_strdup (static_cast<gchar *> (aliases->pdata[j])));
      }
    for (guint i = 0; i < out->len; i++)
      {
        const gchar *needle = static_cast<const gchar *> (out->pdata[i]);
        if (*needle == '\0' || strpbrk (needle, " \t\r\n\\;") != NULL)
          {
            g_ptr_array_unref (out);
            return NULL;
          }
      }
    return out;
  }

  struct WalkState
  {
    Context *context;
    guint base;
  };

  /* Whether a base folder before @base has @id. */
  bool taken (const gchar *id, guint base) const
  {
    for (guint k = 0, start = 0; k < base; k++)
      {
        guint end = g_array_index (base_ends, guint, k);
        for (guint low = start, high = end; low < high;)
          {
            guint mid = low + (high - low) / 2;
            int order = strcmp (id, static_cast<App *> (apps->pdata[mid])->id);
            if (order == 0)
              return true;
            if (order < 0)
              high = mid;
            else
              low = mid + 1;
          }
        start = end;
      }
    return false;
  }

  App *new_app (const gchar *id, const gchar *path, guint base)
  {
    constexpr guint kBlock = 256;
    if (apps->len % kBlock == 0)
      g_ptr_array_add (app_blocks, g_new0 (App, kBlock));
    App *app = static_cast<App *> (app_blocks->pdata[app_blocks->len - 1]) +
               apps->len % kBlock;
    /* Both are in @app_text already. */
    app->id = const_cast<gchar *> (id);
    app->path = const_cast<gchar *> (path);
    app->base = base;
    return app;
  }

  static gboolean found (const gchar *id, const gchar *path, const GError *,
                         gpointer data)
  {
    WalkState *state = static_cast<WalkState *> (data);
    Context *c = state->context;
    if (id == NULL || c->taken (id, state->base))
      return TRUE;
    /* Nothing is read yet: a question reads the entries it reaches, and a
     * default reaches few. */
    App *app = c->new_app (id, path, state->base);
    g_ptr_array_add (c->apps, app);
    if (g_hash_table_size (c->named) > 0 &&
        g_hash_table_contains (c->named, id))
      g_hash_table_insert (c->by_id, app->id, app);
    return TRUE;
  }

  /* Whether @app's MimeType may name a type the question asks: read for
   * it the first time. A file that names none of them is never parsed. */
  bool candidate (App *app) const
  {
    if (!app->scanned)
      {
        app->scanned = true;
        app->candidate = true;
        if (needles != NULL)
          {
            if (buffer == NULL)
              buffer = static_cast<gchar *> (g_malloc (kBuffer));
            g_autofree gchar *big = NULL;
            gsize length = 0;
            gchar *text = const_cast<gchar *> (
                read_regular (app->path, buffer, kBuffer, &big, &length, NULL));
            app->candidate = text != NULL && mentions (text, length, tables);
            /* A candidate is parsed next, from the bytes just read,
             * unless a list's ID had it parsed already. */
            if (app->candidate && !app->loaded)
              app->installed =
                  installed (app, tolvane_entry_parse_keys (text, length,
                                                            tolvane_mime_keys));
            if (text == NULL)
              app->loaded = true;
          }
      }
    return app->candidate;
  }

  /* One base folder at a time, so each entry knows its folder; the first
   * folder that has an ID keeps it, as in one walk of them all. */
  void walk_apps ()
  {
    g_auto (GStrv) dirs = tolvane_walk_dirs (TOLVANE_WALK_APPLICATIONS);
    n_bases = g_strv_length (dirs);
    for (guint base = 0; base < n_bases; base++)
      {
        const gchar *one[] = { dirs[base], NULL };
        WalkState state = { this, base };
        launcher_walk (TOLVANE_WALK_APPLICATIONS, one, found, &state, app_text);
        g_array_append_val (base_ends, apps->len);
      }
  }

  void read_list (const gchar *folder, const gchar *desktop, gint base)
  {
    g_autofree gchar *name = desktop != NULL
                                 ? g_strconcat (desktop, "-mimeapps.list", NULL)
                                 : g_strdup ("mimeapps.list");
    g_autofree gchar *path = g_build_filename (folder, name, NULL);
    gsize length = 0;
    g_autofree gchar *data = read_bounded (path, &length, NULL);
    if (data == NULL)
      return;
    GKeyFile *key_file = g_key_file_new ();
    if (!g_key_file_load_from_data (key_file, data, length, G_KEY_FILE_NONE,
                                    NULL))
      {
        g_key_file_unref (key_file);
        return;
      }
    /* Only the lists that are not desktop-specific add and remove. */
    const gchar *const changes[] = { kAddedGroup, kRemovedGroup };
    for (const gchar *group : changes)
      {
        g_auto (GStrv) keys =
            desktop == NULL ? g_key_file_get_keys (key_file, group, NULL, NULL)
                            : NULL;
        for (gchar **key = keys; key != NULL && *key != NULL; key++)
          {
            g_auto (GStrv) values =
                g_key_file_get_string_list (key_file, group, *key, NULL, NULL);
            for (gchar **id = values; id != NULL && *id != NULL; id++)
              g_hash_table_add (named, g_strdup (*id));
          }
      }
    ListFile *list = g_new (ListFile, 1);
    list->key_file = key_file;
    list->path = static_cast<gchar *> (g_steal_pointer (&path));
    list->base = base;
    list->desktop_specific = desktop != NULL;
    g_ptr_array_add (lists, list);
  }

  void read_lists (const gchar *const *desktops)
  {
    g_auto (GStrv) current = NULL;
    if (desktops == NULL)
      {
        const gchar *variable = g_getenv ("XDG_CURRENT_DESKTOP");
        current = g_strsplit (variable != NULL ? variable : "", ":", -1);
        desktops = current;
      }
    GPtrArray *names = g_ptr_array_new_with_free_func (g_free);
    for (const gchar *const *d = desktops; *d != NULL; d++)
      if (**d != '\0' && strchr (*d, '/') == NULL)
        g_ptr_array_add (names, g_ascii_strdown (*d, -1));

    g_auto (GStrv) config = base_folders (TOLVANE_WALK_AUTOSTART, NULL);
    g_auto (GStrv) data = tolvane_walk_dirs (TOLVANE_WALK_APPLICATIONS);
    for (int pass = 0; pass < 2; pass++)
      for (gchar **folder = pass == 0 ? config : data; *folder != NULL;
           folder++)
        {
          gint base = pass == 0 ? -1 : folder - data;
          for (guint i = 0; i < names->len; i++)
            read_list (*folder, static_cast<gchar *> (names->pdata[i]), base);
          read_list (*folder, NULL, base);
        }
    g_ptr_array_unref (names);
  }

  /* The IDs that @list's @group gives @type: its own key, else an
   * alias's. */
  gchar **ids (const ListFile *list, const gchar *group,
               const gchar *type) const
  {
    gchar **found =
        g_key_file_get_string_list (list->key_file, group, type, NULL, NULL);
    if (found != NULL)
      return found;
    g_autoptr (GPtrArray) aliases = db.aliases_of (type);
    for (guint i = 0; found == NULL && i < aliases->len; i++)
      found = g_key_file_get_string_list (
          list->key_file, group, static_cast<gchar *> (aliases->pdata[i]), NULL,
          NULL);
    return found;
  }

  /* Whether a type an entry lists may be one the question asks: one of
   * @needles, or any when there are none. The rest are never looked up. */
  bool asked (const gchar *listed) const
  {
    if (needles == NULL)
      return true;
    if (needle_set != NULL)
      return g_hash_table_contains (needle_set, listed);
    for (guint i = 0; i < needles->len; i++)
      if (strcmp (listed, static_cast<gchar *> (needles->pdata[i])) == 0)
        return true;
    return false;
  }

  /* Whether @app, whose file gave @entry (taken), is installed. */
  bool installed (App *app, GCorvelEntry *entry) const
  {
    return installed_entry (entry, &db, app, [this] (const gchar *listed) {
      return asked (listed);
    });
  }

  /* @app, parsed if it was not yet. */
  App *load (App *app) const
  {
    if (!app->loaded)
      app->installed = installed (
          app, tolvane_entry_load_keys (app->path, tolvane_mime_keys));
    return app;
  }

  App *installed (const gchar *id) const
  {
    App *app = static_cast<App *> (g_hash_table_lookup (by_id, id));
    return app != NULL && load (app)->installed ? app : NULL;
  }

  /* Appends to @out (each ID once, by @seen) the applications associated
   * with @type, stopping once @out holds @want of them (0: never);
   * @parent_turn keeps those with SupportMimeParents false out.
   * @blacklist collects the removals; @why, when given, a Why for each
   * ID appended. */
  void associated (const gchar *type, bool parent_turn, GPtrArray *out,
                   GHashTable *seen, GHashTable *blacklist, guint want = 0,
                   GArray *why = NULL) const
  {
    /* Whether @out is full. */
    auto offer = [&] (App *app, const ListFile *list) {
      if (app == NULL || (parent_turn && !app->parents) ||
          g_hash_table_contains (blacklist, app->id) ||
          g_hash_table_contains (seen, app->id))
        return false;
      g_hash_table_add (seen, app->id);
      g_ptr_array_add (out, app->id);
      if (why != NULL)
        {
          Why one = { list != NULL ? TOLVANE_MIME_REASON_ADDED
                                   : TOLVANE_MIME_REASON_LISTED,
                      list != NULL ? list->path : NULL, type };
          g_array_append_val (why, one);
        }
      return out->len == want;
    };
    guint next_list = 0;
    for (gint base = -1; base < (gint) n_bases; base++)
      {
        for (; next_list < lists->len; next_list++)
          {
            const ListFile *list =
                static_cast<ListFile *> (lists->pdata[next_list]);
            if (list->base > base)
              break;
            if (list->desktop_specific)
              continue;
            g_auto (GStrv) added = ids (list, kAddedGroup, type);
            for (gchar **id = added; id != NULL && *id != NULL; id++)
              {
                App *app = installed (*id);
                if (app != NULL && (gint) app->base >= base &&
                    offer (app, list))
                  return;
              }
            g_auto (GStrv) removed = ids (list, kRemovedGroup, type);
            for (gchar **id = removed; id != NULL && *id != NULL; id++)
              {
                App *app = installed (*id);
                if (app == NULL || (gint) app->base >= base)
                  g_hash_table_add (blacklist, g_strdup (*id));
              }
          }
        if (base < 0)
          continue;
        for (guint i = 0; i < apps->len; i++)
          {
            App *app = static_cast<App *> (apps->pdata[i]);
            if ((gint) app->base == base && candidate (app) &&
                load (app)->installed && app->types != NULL &&
                g_hash_table_contains (app->types, type) && offer (app, NULL))
              return;
          }
      }
  }

  /* @type's own associations, for the default's check: the first @want
   * of them (0: all), with their Why in @why when given. */
  GPtrArray *associated_with (const gchar *type, bool parent_turn, guint want,
                              GArray *why) const
  {
    GPtrArray *out = g_ptr_array_new ();
    g_autoptr (GHashTable) seen = g_hash_table_new (g_str_hash, g_str_equal);
    g_autoptr (GHashTable) blacklist = new_blacklist ();
    associated (type, parent_turn, out, seen, blacklist, want, why);
    return out;
  }

  /* The default for the question's type, borrowed, or NULL; why it is,
   * in @why when given. */
  const gchar *default_for (Why *why = NULL) const
  {
    for (gint turn = -1; turn < 0 || parents[turn] != NULL; turn++)
      {
        const gchar *each = turn < 0 ? type : parents[turn];
        g_autoptr (GPtrArray) named = g_ptr_array_new_with_free_func (
            reinterpret_cast<GDestroyNotify> (g_strfreev));
        /* The list each of @named comes from. */
        g_autoptr (GPtrArray) named_in = g_ptr_array_new ();
        for (guint i = 0; i < lists->len; i++)
          if (gchar **ids_named =
                  ids (static_cast<ListFile *> (lists->pdata[i]), kDefaultGroup,
                       each))
            {
              g_ptr_array_add (named, ids_named);
              g_ptr_array_add (named_in, lists->pdata[i]);
            }
        /* Unless a list names defaults, the first association is the
         * default, and the entries after it need not be parsed. */
        g_autoptr (GArray) assoc_why =
            why != NULL ? g_array_new (FALSE, FALSE, sizeof (Why)) : NULL;
        g_autoptr (GPtrArray) assoc = associated_with (
            each, turn >= 0, named->len > 0 ? 0 : 1, assoc_why);
        /* The IDs are the apps' own, so a chosen one outlives @assoc. */
        g_autoptr (GHashTable) in_assoc =
            g_hash_table_new (g_str_hash, g_str_equal);
        for (guint i = 0; i < assoc->len; i++)
          g_hash_table_add (in_assoc, assoc->pdata[i]);
        for (guint i = 0; i < named->len; i++)
          {
            gchar **ids_named = static_cast<gchar **> (named->pdata[i]);
            gpointer chosen = NULL;
            for (gchar **id = ids_named; *id != NULL; id++)
              if (g_hash_table_lookup_extended (in_assoc, *id, &chosen, NULL))
                {
                  if (why != NULL)
                    *why = { TOLVANE_MIME_REASON_DEFAULT,
                             static_cast<ListFile *> (named_in->pdata[i])->path,
                             each };
                  return static_cast<const gchar *> (chosen);
                }
          }
        if (assoc->len > 0)
          {
            if (why != NULL)
              *why = g_array_index (assoc_why, Why, 0);
            return static_cast<gchar *> (assoc->pdata[0]);
          }
      }
    return NULL;
  }

  /* Appends to @found (borrowed IDs) the applications that @which lists
   * and more, with a Why for each in @why when given; returns where
   * @which's own start (the fallback leaves out those for the type). */
  guint offers (TolvaneMimeApps which, GPtrArray *found, GArray *why) const
  {
    g_autoptr (GHashTable) seen = g_hash_table_new (g_str_hash, g_str_equal);
    g_autoptr (GHashTable) blacklist = new_blacklist ();
    if (which == TOLVANE_MIME_APPS_ALL)
      {
        Why chosen_why;
        if (const gchar *chosen =
                default_for (why != NULL ? &chosen_why : NULL))
          {
            g_hash_table_add (seen, const_cast<gchar *> (chosen));
            g_ptr_array_add (found, const_cast<gchar *> (chosen));
            if (why != NULL)
              g_array_append_val (why, chosen_why);
          }
      }
    associated (type, false, found, seen, blacklist, 0, why);
    guint own = found->len;
    if (which != TOLVANE_MIME_APPS_RECOMMENDED)
      for (gchar **parent = parents; *parent != NULL; parent++)
        associated (*parent, true, found, seen, blacklist, 0, why);
    return which == TOLVANE_MIME_APPS_FALLBACK ? own : 0;
  }
};

bool
valid_type_part (const gchar *p, gsize length)
{
  if (length == 0 || length > 127 || !g_ascii_isalnum (*p))
    return false;
  for (gsize i = 0; i < length; i++)
    if (!g_ascii_isalnum (p[i]) && strchr ("!#$&-^_.+", p[i]) == NULL)
      return false;
  return true;
}

bool
valid_type (const gchar *type)
{
  const gchar *slash = strchr (type, '/');
  return slash != NULL && valid_type_part (type, slash - type) &&
         valid_type_part (slash + 1, strlen (slash + 1));
}

bool
valid_id (const gchar *id)
{
  gsize length = strlen (id);
  if (length <= strlen (".desktop") || !g_str_has_suffix (id, ".desktop") ||
      !g_utf8_validate (id, -1, NULL) || g_ascii_isspace (id[0]))
    return false;
  for (const gchar *p = id; *p != '\0'; p++)
    if (*p == '/' || *p == ';' || *p == '\\' || g_ascii_iscntrl (*p))
      return false;
  return true;
}

bool
check_type (const gchar *type, GError **error)
{
  if (valid_type (type))
    return true;
  g_autofree gchar *shown = g_utf8_make_valid (type, -1);
  g_set_error (error, TOLVANE_MIME_ERROR, TOLVANE_MIME_ERROR_INVALID_TYPE,
               "“%s” is not a MIME type", shown);
  return false;
}

bool
check_id (const gchar *id, bool must_be_installed, GError **error)
{
  g_autofree gchar *shown = g_utf8_make_valid (id, -1);
  if (!valid_id (id))
    {
      g_set_error (error, TOLVANE_MIME_ERROR, TOLVANE_MIME_ERROR_INVALID_ID,
                   "“%s” is not a desktop-file ID", shown);
      return false;
    }
  if (!must_be_installed)
    return true;
  g_autofree gchar *path = tolvane_lookup (TOLVANE_WALK_APPLICATIONS, id);
  if (path == NULL || !load_installed (path))
    {
      g_set_error (error, TOLVANE_MIME_ERROR, TOLVANE_MIME_ERROR_NOT_INSTALLED,
                   "No installed application has the ID “%s”", shown);
      return false;
    }
  return true;
}

/* The user's file as it is: its text (empty when missing), its mode, and
 * whether it exists. */
struct UserFile
{
  gchar *path = NULL;
  GString *text = NULL;
  bool exists = false;
  mode_t mode = 0;
  GKeyFile *parsed = NULL;

  ~UserFile ()
  {
    g_free (path);
    if (text != NULL)
      g_string_free (text, TRUE);
    if (parsed != NULL)
      g_key_file_unref (parsed);
  }
};

bool
prefix_path (GError **error, const gchar *path)
{
  g_autofree gchar *shown = g_filename_display_name (path);
  g_prefix_error (error, "%s: ", shown);
  return false;
}

bool
read_user_file (UserFile *file, GError **error)
{
  g_auto (GStrv) config = base_folders (TOLVANE_WALK_AUTOSTART, NULL);
  file->path = g_build_filename (config[0], "mimeapps.list", NULL);
  GStatBuf st;
  if (g_lstat (file->path, &st) != 0)
    {
      if (errno != ENOENT)
        {
          tolvane_set_errno_error (error, errno);
          return prefix_path (error, file->path);
        }
      file->text = g_string_new ("");
    }
  else
    {
      if (!S_ISREG (st.st_mode))
        {
          g_set_error_literal (error, G_FILE_ERROR, G_FILE_ERROR_INVAL,
                               g_dgettext ("glib20", "Not a regular file"));
          return prefix_path (error, file->path);
        }
      file->exists = true;
      file->mode = st.st_mode & 07777;
      gsize length = 0;
      gchar *data = read_bounded (file->path, &length, error);
      if (data == NULL)
        return prefix_path (error, file->path);
      file->text = g_string_new_len (data, length);
      g_free (data);
      if (!g_utf8_validate (file->text->str, file->text->len, NULL))
        {
          g_set_error_literal (error, G_KEY_FILE_ERROR,
                               G_KEY_FILE_ERROR_UNKNOWN_ENCODING,
                               "Not valid UTF-8");
          return prefix_path (error, file->path);
        }
    }
  file->parsed = g_key_file_new ();
  if (!g_key_file_load_from_data (file->parsed, file->text->str,
                                  file->text->len, G_KEY_FILE_NONE, error))
    return prefix_path (error, file->path);
  return true;
}

/* The group a line opens, or NULL; @p to @end is the line. */
gchar *
group_of (const gchar *p, const gchar *end)
{
  while (p < end && g_ascii_isspace (*p))
    p++;
  if (p == end || *p != '[')
    return NULL;
  const gchar *close = end;
  while (close > p && *(close - 1) != ']')
    close--;
  if (close <= p + 1)
    return NULL;
  return g_strndup (p + 1, close - 1 - (p + 1));
}

/* Whether the line @p to @end sets @key. */
bool
sets_key (const gchar *p, const gchar *end, const gchar *key)
{
  while (p < end && g_ascii_isspace (*p))
    p++;
  if (p == end || *p == '#' || *p == '[')
    return false;
  const gchar *eq = static_cast<const gchar *> (memchr (p, '=', end - p));
  if (eq == NULL)
    return false;
  const gchar *key_end = eq;
  while (key_end > p && g_ascii_isspace (*(key_end - 1)))
    key_end--;
  gsize length = strlen (key);
  return (gsize) (key_end - p) == length && memcmp (p, key, length) == 0;
}

/* Ends the last line of @out, which has no '\n', so that GKeyFile reads it
 * as before: it drops a '\r' before a '\n', so one that ends the file is
 * kept by another. */
void
end_last_line (GString *out)
{
  g_string_append (out, out->len > 0 && out->str[out->len - 1] == '\r' ? "\r\n"
                                                                       : "\n");
}

/* Sets @key of @group in @text to @values (NULL or empty: removes it),
 * touching no other line: the first line that sets it is replaced, the
 * others dropped; a new key goes after the group's last key, a new group
 * at the end. */
void
edit_key (GString *text, const gchar *group, const gchar *key,
          const gchar *const *values)
{
  g_autofree gchar *line = NULL;
  if (values != NULL && values[0] != NULL)
    {
      g_autoptr (GKeyFile) escape = g_key_file_new ();
      g_key_file_set_string_list (
          escape, "g", "k", values,
          g_strv_length (const_cast<gchar **> (values)));
      g_autofree gchar *value = g_key_file_get_value (escape, "g", "k", NULL);
      line = g_strconcat (key, "=", value, "\n", NULL);
    }
  GString *out = g_string_sized_new (text->len + (line ? strlen (line) : 0));
  bool in_group = false, placed = false;
  gssize insert_at = -1; /* after the last line of the group's keys */
  const gchar *end = text->str + text->len;
  for (const gchar *p = text->str; p < end;)
    {
      const gchar *nl = static_cast<const gchar *> (memchr (p, '\n', end - p));
      const gchar *stop = nl != NULL ? nl + 1 : end;
      g_autofree gchar *opens = group_of (p, stop);
      if (opens != NULL)
        {
          in_group = strcmp (opens, group) == 0;
          g_string_append_len (out, p, stop - p);
          if (nl == NULL)
            end_last_line (out);
          if (in_group)
            insert_at = out->len;
        }
      else if (in_group && sets_key (p, nl != NULL ? nl : end, key))
        {
          if (!placed && line != NULL)
            g_string_append (out, line);
          placed = true;
        }
      else
        {
          g_string_append_len (out, p, stop - p);
          const gchar *q = p;
          while (q < stop && g_ascii_isspace (*q))
            q++;
          if (in_group && q < stop && *q != '#')
            {
              if (nl == NULL)
                end_last_line (out);
              insert_at = out->len;
            }
        }
      p = stop;
    }
  if (!placed && line != NULL)
    {
      if (insert_at >= 0)
        g_string_insert (out, insert_at, line);
      else
        {
          if (out->len > 0 && out->str[out->len - 1] != '\n')
            end_last_line (out);
          if (out->len > 0)
            g_string_append_c (out, '\n');
          g_string_append_printf (out, "[%s]\n%s", group, line);
        }
    }
  g_string_truncate (text, 0);
  g_string_append_len (text, out->str, out->len);
  g_string_free (out, TRUE);
}

/* @group's list for @key in @file, with @id first (@first), last, or
 * dropped (neither). */
gchar **
list_with (const UserFile *file, const gchar *group, const gchar *key,
           const gchar *id, bool keep, bool first)
{
  g_auto (GStrv) old =
      g_key_file_get_string_list (file->parsed, group, key, NULL, NULL);
  GPtrArray *out = g_ptr_array_new ();
  if (keep && first)
    g_ptr_array_add (out, g_strdup (id));
  for (gchar **each = old; each != NULL && *each != NULL; each++)
    if (strcmp (*each, id) != 0)
      g_ptr_array_add (out, g_strdup (*each));
  if (keep && !first)
    g_ptr_array_add (out, g_strdup (id));
  g_ptr_array_add (out, NULL);
  return reinterpret_cast<gchar **> (g_ptr_array_free (out, FALSE));
}

void
set_list (UserFile *file, const gchar *group, const gchar *key, const gchar *id,
          bool keep, bool first)
{
  g_auto (GStrv) values = list_with (file, group, key, id, keep, first);
  edit_key (file->text, group, key, values);
}

bool
write_user_file (const UserFile *file, GError **error)
{
  g_autofree gchar *folder = g_path_get_dirname (file->path);
  if (g_mkdir_with_parents (folder, 0700) != 0)
    {
      tolvane_set_errno_error (error, errno);
      return prefix_path (error, folder);
    }
  /* A temporary file beside it, flushed, then renamed over it. A new file
   * takes 0666 less the umask, as any other; an old one keeps its mode
   * exactly, which the umask would change. */
  g_autofree gchar *temp =
      g_build_filename (folder, ".mimeapps.list.XXXXXX", NULL);
  int fd = g_mkstemp_full (temp, O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0)
    {
      tolvane_set_errno_error (error, errno);
      return prefix_path (error, folder);
    }
  int errsv = 0;
  if (file->exists && fchmod (fd, file->mode) != 0)
    errsv = errno;
  for (gsize done = 0; errsv == 0 && done < file->text->len;)
    {
      gssize wrote =
          ::write (fd, file->text->str + done, file->text->len - done);
      if (wrote < 0 && errno != EINTR)
        errsv = errno;
      else if (wrote > 0)
        done += wrote;
    }
  if (errsv == 0 && fsync (fd) != 0)
    errsv = errno;
  if (close (fd) != 0 && errsv == 0)
    errsv = errno;
  if (errsv == 0 && g_rename (temp, file->path) != 0)
    errsv = errno;
  if (errsv == 0)
    return true;
  g_unlink (temp);
  tolvane_set_errno_error (error, errsv);
  return prefix_path (error, file->path);
}

enum class Write
{
  SET_DEFAULT,
  ADD,
  REMOVE,
  RESET
};

gboolean
write_choice (Write what, const gchar *type, const gchar *id, GError **error)
{
  if (!check_type (type, error))
    return FALSE;
  if (id != NULL &&
      !check_id (id, what == Write::SET_DEFAULT || what == Write::ADD, error))
    return FALSE;
  UserFile file;
  if (!read_user_file (&file, error))
    return FALSE;
  switch (what)
    {
    case Write::SET_DEFAULT:
      set_list (&file, kDefaultGroup, type, id, true, true);
      set_list (&file, kAddedGroup, type, id, true, true);
      set_list (&file, kRemovedGroup, type, id, false, false);
      break;
    case Write::ADD:
      set_list (&file, kAddedGroup, type, id, true, false);
      set_list (&file, kRemovedGroup, type, id, false, false);
      break;
    case Write::REMOVE:
      set_list (&file, kDefaultGroup, type, id, false, false);
      set_list (&file, kAddedGroup, type, id, false, false);
      set_list (&file, kRemovedGroup, type, id, true, false);
      break;
    case Write::RESET:
      edit_key (file.text, kDefaultGroup, type, NULL);
      edit_key (file.text, kAddedGroup, type, NULL);
      edit_key (file.text, kRemovedGroup, type, NULL);
      break;
    }
  return write_user_file (&file, error);
}

struct LookupState
{
  const gchar *id;
  gchar *path;
};

gboolean
lookup_found (const gchar *id, const gchar *path, const GError *, gpointer data)
{
  LookupState *state = static_cast<LookupState *> (data);
  if (id == NULL || strcmp (id, state->id) != 0)
    return TRUE;
  state->path = g_strdup (path);
  return FALSE;
}

/* One glob of globs2. */
struct Glob
{
  gint weight;
  bool case_sensitive;
  bool literal;
  gchar *type;
  gchar *pattern;
};

void
glob_free (gpointer data)
{
  Glob *glob = static_cast<Glob *> (data);
  g_free (glob->type);
  g_free (glob->pattern);
  g_free (glob);
}

/* Adds the globs of @folder's globs2 to @globs, but none for the types
 * that @dropped (more important folders' __NOGLOBS__) names; adds this
 * folder's __NOGLOBS__ types to @dropped_here. */
void
read_globs (const gchar *folder, GPtrArray *globs, GHashTable *dropped,
            GHashTable *dropped_here)
{
  g_autofree gchar *path = g_build_filename (folder, "globs2", NULL);
  gsize length = 0;
  g_autofree gchar *data = read_bounded (path, &length, NULL);
  if (data == NULL)
    return;
  each_line (data, length, [&] (const gchar *p, const gchar *end) {
    if (p == end || *p == '#')
      return;
    g_autofree gchar *line = g_strndup (p, end - p);
    g_auto (GStrv) fields = g_strsplit (line, ":", 4);
    if (g_strv_length (fields) < 3 || *fields[1] == '\0' || *fields[2] == '\0')
      return;
    gchar *stop = NULL;
    gint64 weight = g_ascii_strtoll (fields[0], &stop, 10);
    if (stop == fields[0] || *stop != '\0' || weight < 0 || weight > 100)
      return;
    if (strcmp (fields[2], "__NOGLOBS__") == 0)
      {
        g_hash_table_add (dropped_here, g_strdup (fields[1]));
        return;
      }
    if (g_hash_table_contains (dropped, fields[1]))
      return;
    Glob *glob = g_new (Glob, 1);
    glob->weight = (gint) weight;
    glob->case_sensitive = false;
    if (fields[3] != NULL)
      {
        g_auto (GStrv) flags = g_strsplit (fields[3], ",", -1);
        glob->case_sensitive = g_strv_contains (flags, "cs");
      }
    glob->literal = strpbrk (fields[2], "*?[") == NULL;
    glob->type = g_strdup (fields[1]);
    glob->pattern = g_strdup (fields[2]);
    g_ptr_array_add (globs, glob);
  });
}

/* The best glob for @name: literals first, then weight, then length; on
 * @folded, only those without the cs flag. */
const Glob *
best_glob (GPtrArray *globs, const gchar *name, bool folded)
{
  const Glob *best = NULL;
  for (guint i = 0; i < globs->len; i++)
    {
      const Glob *glob = static_cast<Glob *> (globs->pdata[i]);
      if (folded && glob->case_sensitive)
        continue;
      bool matches = glob->literal ? strcmp (glob->pattern, name) == 0
                                   : fnmatch (glob->pattern, name, 0) == 0;
      if (!matches)
        continue;
      if (best == NULL || (glob->literal && !best->literal) ||
          (glob->literal == best->literal &&
           (glob->weight > best->weight ||
            (glob->weight == best->weight &&
             strlen (glob->pattern) > strlen (best->pattern)))))
        best = glob;
    }
  return best;
}
} // namespace

/**
 * tolvane_mime_error_quark:
 *
 * The quark of #TOLVANE_MIME_ERROR.
 *
 * Returns: the error domain of the MIME writes' argument errors
 */
GQuark
tolvane_mime_error_quark (void)
{
  return g_quark_from_static_string ("tolvane-mime-error-quark");
}

/**
 * tolvane_lookup:
 * @kind: which walk
 * @desktop_id: a desktop-file ID, such as `org.example.App.desktop`
 *
 * Finds the file that @desktop_id names, as tolvane_walk() would give it
 * for @kind with the folders of tolvane_walk_dirs(): the first base folder
 * that has the ID wins. The file is not opened.
 *
 * Returns: (transfer full) (nullable) (type filename): the file's path, or
 *   %NULL when no folder has the ID
 */
gchar *
tolvane_lookup (TolvaneWalkKind kind, const gchar *desktop_id)
{
  tolvane_return_val_if_fail (kind == TOLVANE_WALK_APPLICATIONS ||
                                  kind == TOLVANE_WALK_AUTOSTART,
                              NULL);
  tolvane_return_val_if_fail (desktop_id != NULL, NULL);

  LookupState state = { desktop_id, NULL };
  tolvane_walk (kind, NULL, lookup_found, &state);
  return state.path;
}

/**
 * tolvane_mime_unalias:
 * @mime_type: a MIME type
 *
 * Gives the type that @mime_type is an alias of in the MIME database, by
 * the rules of the [module's description][tolvane-launcher-mime].
 *
 * Returns: (transfer full): the canonical type, or a copy of @mime_type
 *   when it is no alias
 */
gchar *
tolvane_mime_unalias (const gchar *mime_type)
{
  tolvane_return_val_if_fail (mime_type != NULL, NULL);

  MimeDb db;
  return g_strdup (db.unalias (mime_type));
}

/**
 * tolvane_mime_parents:
 * @mime_type: a MIME type
 *
 * Names every type that @mime_type (unaliased) is a subclass of: those of
 * the database, nearest first, then `text/plain` and
 * `application/octet-stream` where they are implied; each once.
 *
 * Returns: (transfer full) (array zero-terminated=1): the ancestors,
 *   possibly none
 */
gchar **
tolvane_mime_parents (const gchar *mime_type)
{
  tolvane_return_val_if_fail (mime_type != NULL, NULL);

  MimeDb db;
  return db.parents (db.unalias (mime_type));
}

/**
 * tolvane_mime_type_for_name:
 * @file_name: (type filename): a file's name or path
 *
 * Gives the type of a file from its name by the `globs2` files, by the
 * rules of the [module's description][tolvane-launcher-mime]; the file is
 * not read.
 *
 * Returns: (transfer full) (nullable): the type, or %NULL when no pattern
 *   matches
 */
gchar *
tolvane_mime_type_for_name (const gchar *file_name)
{
  tolvane_return_val_if_fail (file_name != NULL, NULL);

  const gchar *slash = strrchr (file_name, '/');
  const gchar *name = slash != NULL ? slash + 1 : file_name;
  if (*name == '\0')
    return NULL;
  g_autoptr (GPtrArray) globs = g_ptr_array_new_with_free_func (glob_free);
  g_autoptr (GHashTable) dropped =
      g_hash_table_new_full (g_str_hash, g_str_equal, g_free, NULL);
  g_auto (GStrv) folders = base_folders (TOLVANE_WALK_APPLICATIONS, "mime");
  for (gchar **folder = folders; *folder != NULL; folder++)
    {
      g_autoptr (GHashTable) here =
          g_hash_table_new_full (g_str_hash, g_str_equal, g_free, NULL);
      read_globs (*folder, globs, dropped, here);
      GHashTableIter iter;
      gpointer type;
      g_hash_table_iter_init (&iter, here);
      while (g_hash_table_iter_next (&iter, &type, NULL))
        {
          g_hash_table_iter_steal (&iter);
          g_hash_table_add (dropped, type);
        }
    }
  const Glob *best = best_glob (globs, name, false);
  if (best == NULL)
    {
      g_autofree gchar *folded = g_utf8_strdown (name, -1);
      best = best_glob (globs, folded, true);
    }
  return best != NULL ? g_strdup (best->type) : NULL;
}

/**
 * tolvane_mime_default:
 * @mime_type: a MIME type, such as `text/plain` or
 *   `x-scheme-handler/https`
 * @desktops: (nullable) (array zero-terminated=1): the current desktops,
 *   most important first, or %NULL for those of `XDG_CURRENT_DESKTOP`
 *
 * Names the application that opens @mime_type, by the rules of the
 * [module's description][tolvane-launcher-mime].
 *
 * Returns: (transfer full) (nullable): the default application's
 *   desktop-file ID, or %NULL when no installed application opens the type
 */
gchar *
tolvane_mime_default (const gchar *mime_type, const gchar *const *desktops)
{
  tolvane_return_val_if_fail (mime_type != NULL, NULL);

  Context c (desktops, mime_type);
  return g_strdup (c.default_for ());
}

/**
 * tolvane_mime_apps:
 * @mime_type: a MIME type
 * @desktops: (nullable) (array zero-terminated=1): the current desktops,
 *   most important first, or %NULL for those of `XDG_CURRENT_DESKTOP`
 * @which: which applications
 *
 * Lists the installed applications that open @mime_type, in order of
 * preference, by the rules of the
 * [module's description][tolvane-launcher-mime].
 *
 * Returns: (transfer full) (array zero-terminated=1): the desktop-file
 *   IDs, each once, possibly none; %NULL only for a @which that does not
 *   exist
 */
gchar **
tolvane_mime_apps (const gchar *mime_type, const gchar *const *desktops,
                   TolvaneMimeApps which)
{
  tolvane_return_val_if_fail (mime_type != NULL, NULL);
  tolvane_return_val_if_fail (which == TOLVANE_MIME_APPS_ALL ||
                                  which == TOLVANE_MIME_APPS_RECOMMENDED ||
                                  which == TOLVANE_MIME_APPS_FALLBACK,
                              NULL);

  Context c (desktops, mime_type);
  g_autoptr (GPtrArray) found = g_ptr_array_new ();
  guint first = c.offers (which, found, NULL);
  GPtrArray *out = g_ptr_array_new ();
  for (guint i = first; i < found->len; i++)
    g_ptr_array_add (out, g_strdup (static_cast<gchar *> (found->pdata[i])));
  g_ptr_array_add (out, NULL);
  return reinterpret_cast<gchar **> (g_ptr_array_free (out, FALSE));
}

/**
 * tolvane_mime_explain:
 * @mime_type: a MIME type
 * @desktops: (nullable) (array zero-terminated=1): the current desktops,
 *   most important first, or %NULL for those of `XDG_CURRENT_DESKTOP`
 * @desktop_id: a desktop-file ID
 * @reason: (out) (optional): why tolvane_mime_apps() with
 *   %TOLVANE_MIME_APPS_ALL lists @desktop_id where it does
 * @list: (out) (optional) (transfer full) (nullable): the `mimeapps.list`
 *   that names it, for %TOLVANE_MIME_REASON_DEFAULT and
 *   %TOLVANE_MIME_REASON_ADDED; else %NULL
 * @through_type: (out) (optional) (transfer full): the type it is offered
 *   for: @mime_type unaliased, or the parent type through which it is
 *   offered
 *
 * Tells why @desktop_id opens @mime_type, from the very steps that
 * tolvane_mime_default() and tolvane_mime_apps() take. The default, even
 * when no list names it, comes first in tolvane_mime_apps(), so it is
 * explained as the default's step found it: named by a list, else as the
 * first association.
 *
 * Returns: %TRUE when tolvane_mime_apps() with %TOLVANE_MIME_APPS_ALL
 *   lists @desktop_id, the out arguments set; else %FALSE, and they are
 *   left as they were
 */
gboolean
tolvane_mime_explain (const gchar *mime_type, const gchar *const *desktops,
                      const gchar *desktop_id, TolvaneMimeReason *reason,
                      gchar **list, gchar **through_type)
{
  tolvane_return_val_if_fail (mime_type != NULL, FALSE);
  tolvane_return_val_if_fail (desktop_id != NULL, FALSE);

  Context c (desktops, mime_type);
  g_autoptr (GPtrArray) found = g_ptr_array_new ();
  g_autoptr (GArray) why = g_array_new (FALSE, FALSE, sizeof (Why));
  c.offers (TOLVANE_MIME_APPS_ALL, found, why);
  for (guint i = 0; i < found->len; i++)
    if (strcmp (static_cast<gchar *> (found->pdata[i]), desktop_id) == 0)
      {
        const Why &one = g_array_index (why, Why, i);
        if (reason != NULL)
          *reason = one.reason;
        if (list != NULL)
          *list = g_strdup (one.list);
        if (through_type != NULL)
          *through_type = g_strdup (one.type);
        return TRUE;
      }
  return FALSE;
}

/**
 * tolvane_mime_set_default:
 * @mime_type: a MIME type
 * @desktop_id: the desktop-file ID of an installed application
 * @error: return location for a #GError, or %NULL
 *
 * Makes @desktop_id the user's default for @mime_type: first in its
 * "Default Applications" and "Added Associations" lines of
 * `$XDG_CONFIG_HOME/mimeapps.list`, the IDs there before kept after it,
 * and out of its "Removed Associations" line. The file is edited as the
 * [module's description][tolvane-launcher-mime] says.
 *
 * Returns: %TRUE when written; %FALSE with @error set and the file as it
 *   was
 */
gboolean
tolvane_mime_set_default (const gchar *mime_type, const gchar *desktop_id,
                          GError **error)
{
  tolvane_return_val_if_fail (mime_type != NULL, FALSE);
  tolvane_return_val_if_fail (desktop_id != NULL, FALSE);
  tolvane_return_val_if_fail (error == NULL || *error == NULL, FALSE);

  return write_choice (Write::SET_DEFAULT, mime_type, desktop_id, error);
}

/**
 * tolvane_mime_add:
 * @mime_type: a MIME type
 * @desktop_id: the desktop-file ID of an installed application
 * @error: return location for a #GError, or %NULL
 *
 * Associates @desktop_id with @mime_type for the user: last in the type's
 * "Added Associations" line when not there already, and out of its
 * "Removed Associations" line.
 *
 * Returns: %TRUE when written; %FALSE with @error set and the file as it
 *   was
 */
gboolean
tolvane_mime_add (const gchar *mime_type, const gchar *desktop_id,
                  GError **error)
{
  tolvane_return_val_if_fail (mime_type != NULL, FALSE);
  tolvane_return_val_if_fail (desktop_id != NULL, FALSE);
  tolvane_return_val_if_fail (error == NULL || *error == NULL, FALSE);

  return write_choice (Write::ADD, mime_type, desktop_id, error);
}

/**
 * tolvane_mime_remove:
 * @mime_type: a MIME type
 * @desktop_id: a desktop-file ID, installed or not
 * @error: return location for a #GError, or %NULL
 *
 * Takes the association of @desktop_id with @mime_type away for the user:
 * last in the type's "Removed Associations" line, and out of its "Default
 * Applications" and "Added Associations" lines.
 *
 * Returns: %TRUE when written; %FALSE with @error set and the file as it
 *   was
 */
gboolean
tolvane_mime_remove (const gchar *mime_type, const gchar *desktop_id,
                     GError **error)
{
  tolvane_return_val_if_fail (mime_type != NULL, FALSE);
  tolvane_return_val_if_fail (desktop_id != NULL, FALSE);
  tolvane_return_val_if_fail (error == NULL || *error == NULL, FALSE);

  return write_choice (Write::REMOVE, mime_type, desktop_id, error);
}

/**
 * tolvane_mime_reset:
 * @mime_type: a MIME type
 * @error: return location for a #GError, or %NULL
 *
 * Forgets the user's choices for @mime_type: its lines in the three groups
 * of `$XDG_CONFIG_HOME/mimeapps.list` are gone, every other byte kept.
 *
 * Returns: %TRUE when written; %FALSE with @error set and the file as it
 *   was
 */
gboolean
tolvane_mime_reset (const gchar *mime_type, GError **error)
{
  tolvane_return_val_if_fail (mime_type != NULL, FALSE);
  tolvane_return_val_if_fail (error == NULL || *error == NULL, FALSE);

  return write_choice (Write::RESET, mime_type, NULL, error);
}
