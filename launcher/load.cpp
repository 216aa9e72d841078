// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

/* Loading with a reason instead of a log line, and an entry's text in a
 * language of the caller's choosing. */
#include "tolvane-launcher.h"

#include "launcher-private.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib/gstdio.h>

/**
 * SECTION:load
 * @title: Loading and languages
 * @section_id: tolvane-launcher-load
 * @short_description: an entry from a file or a buffer with the reason it
 *   did not load, and its text in any language
 * @include: tolvane-launcher.h
 *
 * tolvane_entry_load() and tolvane_entry_load_data() are shaped like
 * g_key_file_load_from_file() and g_key_file_load_from_data(): they give a
 * new #GCorvelEntry, or %NULL with @error set. They never log and never
 * block.
 *
 * Only a regular file, or a symbolic link to one, is ever opened: a FIFO
 * would block the caller until a writer comes, and opening a device may
 * have side effects. The path is first opened with `O_PATH`, which opens
 * nothing but a place in the file system, and that descriptor is looked
 * at; the file is then opened for reading through it, as
 * `/proc/self/fd/N`, so what is read is what was looked at, whatever the
 * path names by then. Where `/proc` is missing the file is opened by its
 * name instead, without following it into a terminal or waiting on it,
 * and the open file is checked to be the one that was looked at.
 *
 * An entry holds at most %TOLVANE_ENTRY_MAX_SIZE bytes (1 MiB; real
 * entries are under 40 KB). A larger file is refused before it is read
 * when its size says so, and otherwise as soon as it gives a byte past
 * the limit, so a file that grows while it is read, or one whose size says
 * nothing (`/proc/self/pagemap`), costs no more memory than the limit.
 * tolvane_entry_load_data() holds a buffer to the same limit. The errors a
 * caller sees:
 *
 * - a missing or unreadable file: %G_FILE_ERROR with the code
 *   g_file_error_from_errno() gives (%G_FILE_ERROR_NOENT when missing,
 *   %G_FILE_ERROR_ACCES when unreadable), in g_strerror()'s words;
 * - a folder: %G_FILE_ERROR_ISDIR, in g_strerror()'s words for `EISDIR`;
 * - a FIFO, a socket or a device: %G_FILE_ERROR_INVAL, "Not a regular
 *   file" in GLib's own translation;
 * - a file replaced by another between the look and the open (only
 *   where `/proc` is missing): %G_FILE_ERROR_AGAIN; loading it again
 *   reads the new file;
 * - more than %TOLVANE_ENTRY_MAX_SIZE bytes: %G_FILE_ERROR_FAILED,
 *   "Larger than 1048576 bytes, the most a desktop entry may hold";
 * - a read that fails: the code of its `errno` (%G_FILE_ERROR_IO for
 *   `EIO`), and %G_FILE_ERROR_NOMEM when the buffer cannot be had;
 * - text that does not parse: GKeyFile's own %G_KEY_FILE_ERROR and
 *   message;
 * - parsed text without a "Desktop Entry" group:
 *   %G_KEY_FILE_ERROR_GROUP_NOT_FOUND, `No "Desktop Entry" group`.
 *
 * No message repeats the path: the caller has it.
 *
 * tolvane_entry_locale_string() and tolvane_entry_locale_string_list() read
 * a translated key. Given a language, they try `KEY[V]` for each variant V
 * that g_get_locale_variants() gives, most specific first (`de_DE@euro`,
 * `de_DE`, `de@euro`, `de`), then the untranslated `KEY`. Given %NULL,
 * they try the process's languages, g_get_language_names(), in order: the
 * only place where this module reads the environment (the locale
 * variables, through GLib).
 *
 * A `KEY[C]` is never read: C is the absence of a language, and the
 * untranslated value is its text. GLib 2.84 reads it nowhere either, while
 * GLib 2.74's lookup reads it under any locale that has no translation of
 * its own, so g_corvel_entry_get_locale_string() answers differently on the
 * two releases and these functions do not.
 *
 * GKeyFile keeps, at load, only the translations into the process's
 * languages. A translation into another language can only be read from an
 * entry loaded with %G_KEY_FILE_KEEP_TRANSLATIONS, which keeps all of them
 * and roughly doubles the cost of a load.
 *
 * Both loads hand GKeyFile only the lines it would keep or refuse: they
 * leave out the comment and blank lines that it reads and drops (unless
 * `G_KEY_FILE_KEEP_COMMENTS`), and the translations into languages the
 * process does not use (unless %G_KEY_FILE_KEEP_TRANSLATIONS), each only
 * where the line is one GKeyFile parses without error: `KEY[LOCALE]=`
 * with ASCII letters, digits and `-` in the name, those and `_.@` in the
 * locale, inside a group. Every other line reaches GKeyFile unchanged, so
 * a text it refuses fails with its error, word for word (its messages name
 * no line number), and every question of either library answers as on a
 * plain GKeyFile load of the same bytes. A menu's load then costs about
 * half of GLib's alone; the [cost page][tolvane-launcher-cost] gives the
 * figures.
 */

gboolean (*tolvane_load_before_open) (const gchar *path) = NULL;

namespace
{
/* Written once: the load's messages and their tests' witness. */
const gchar kNoDesktopGroup[] = "No \"Desktop Entry\" group";
const gchar kTooLarge[] = TOLVANE_TOO_LARGE;

constexpr gsize kMaxSize = TOLVANE_ENTRY_MAX_SIZE;

void
set_too_large (GError **error)
{
  g_set_error_literal (error, G_FILE_ERROR, G_FILE_ERROR_FAILED, kTooLarge);
}

/* What a character may be in a line the load leaves out: part of a key
 * name, the letters, digits and '-' that every GLib takes in one, or of a
 * locale, those and "_.@". A table, as the test runs on every byte of the
 * name and the locale of nearly every line. */
enum : unsigned char
{
  kKeyChar = 1,
  kLocaleChar = 2,
};

struct CharClasses
{
  unsigned char of[256] = {};
  constexpr CharClasses ()
  {
    for (int c = 0; c < 256; c++)
      {
        bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                     (c >= '0' && c <= '9');
        if (alnum || c == '-')
          of[c] |= kKeyChar | kLocaleChar;
        if (c == '_' || c == '.' || c == '@')
          of[c] |= kLocaleChar;
      }
  }
};

constexpr CharClasses kClasses;

inline bool
key_char (gchar c)
{
  return kClasses.of[(guchar) c] & kKeyChar;
}

inline bool
locale_char (gchar c)
{
  return kClasses.of[(guchar) c] & kLocaleChar;
}

/* @c in ASCII lower case, inline where g_ascii_tolower() is a call. */
inline gchar
lower (gchar c)
{
  return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

/* The process's languages as the filter compares them: each with its
 * length, so that most locales are told apart without a comparison. */
struct Languages
{
  static constexpr gsize kMost = 64;
  static constexpr const gchar *kNone[] = { NULL };
  const gchar *name[kMost];
  gsize length[kMost];
  gsize count = 0;
  /* More than kMost: no translation is left out. */
  bool too_many = false;

  /* Asked for nothing when not @wanted: GLib's list costs a few thousand
   * instructions to come by. */
  explicit Languages (bool wanted)
  {
    for (const gchar *const *language = wanted ? g_get_language_names ()
                                               : kNone;
         *language != NULL; language++)
      {
        if (count == kMost)
          {
            too_many = true;
            break;
          }
        name[count] = *language;
        length[count++] = strlen (*language);
      }
  }

  /* Whether GKeyFile keeps a translation into @locale, @size bytes: it
   * ignores ASCII case. */
  bool keep (const gchar *locale, gsize size) const
  {
    for (gsize i = 0; i < count; i++)
      if (length[i] == size && lower (name[i][0]) == lower (locale[0]) &&
          g_ascii_strncasecmp (name[i], locale, size) == 0)
        return true;
    return too_many;
  }
};

/* Whether @line (@length bytes, its '\n' not included), read inside a
 * group, is a translation that GKeyFile parses without error and then
 * forgets: KEY[LOCALE]=VALUE, with the name and the locale of the
 * characters above, and a locale that @languages does not keep. Anything else,
 * harmless or not, is not proven so and stays. */
bool
forgotten_translation (const gchar *line, gsize length,
                       const Languages &languages)
{
  const gchar *end = line + length;
  const gchar *p = line;
  while (p < end && key_char (*p))
    p++;
  if (p == line || p == end || *p != '[')
    return false;
  const gchar *locale = ++p;
  while (p < end && locale_char (*p))
    p++;
  if (p == locale || end - p < 2 || p[0] != ']' || p[1] != '=')
    return false;
  return !languages.keep (locale, p - locale);
}

/* Whether @line (@length bytes, its '\n' not included), read inside a
 * group, is one that GKeyFile parses without error and that a reader of
 * @keys alone never asks: KEY=VALUE with KEY not one of @keys, or any
 * KEY[LOCALE]=VALUE, with the characters above. "Encoding" stays, as
 * GKeyFile checks its value. */
bool
unasked_key (const gchar *line, gsize length, const gchar *const *keys)
{
  const gchar *end = line + length;
  const gchar *p = line;
  while (p < end && key_char (*p))
    p++;
  if (p == line || p == end)
    return false;
  if (*p == '[')
    {
      const gchar *locale = ++p;
      while (p < end && locale_char (*p))
        p++;
      return p != locale && end - p >= 2 && p[0] == ']' && p[1] == '=';
    }
  if (*p != '=')
    return false;
  gsize size = p - line;
  if (size == sizeof "Encoding" - 1 && memcmp (line, "Encoding", size) == 0)
    return false;
  for (const gchar *const *key = keys; *key != NULL; key++)
    if ((*key)[0] == line[0] && strncmp (*key, line, size) == 0 &&
        (*key)[size] == '\0')
      return false;
  return true;
}

/* Copies to @out the lines of @data that GKeyFile, loading with @flags,
 * would keep or refuse, and leaves out those it would read and forget:
 * blank lines and lines that open with '#' unless
 * %G_KEY_FILE_KEEP_COMMENTS, and forgotten_translation()'s unless
 * %G_KEY_FILE_KEEP_TRANSLATIONS, or, when @keys is given, every
 * unasked_key() line; a key line only once a line that
 * opens with '[' has been kept, which either made a group current or made
 * the load fail there. The lines kept are GKeyFile's, split at '\n' as it
 * splits them, so each is parsed as it would have been; its messages name
 * no line number, so the lines left out change none. @out may be @data.
 * Returns the length of the text in @out. */
gsize
drop_forgotten (const gchar *data, gsize length, GKeyFileFlags flags,
                gchar *out, const gchar *const *keys = NULL)
{
  const bool comments = !(flags & G_KEY_FILE_KEEP_COMMENTS);
  const bool translations = !(flags & G_KEY_FILE_KEEP_TRANSLATIONS);
  const Languages languages (translations && keys == NULL);
  const gchar *end = data + length;
  bool in_group = false;
  gsize used = 0;
  for (const gchar *line = data; line < end;)
    {
      const gchar *newline =
          static_cast<const gchar *> (memchr (line, '\n', end - line));
      const gchar *next = newline != NULL ? newline + 1 : end;
      gsize size = (newline != NULL ? newline : end) - line;
      bool drop;
      if (size == 0 || (size == 1 && line[0] == '\r') || line[0] == '#')
        drop = comments;
      else if (key_char (line[0]))
        drop = in_group &&
               (keys != NULL ? unasked_key (line, size, keys)
                             : translations && forgotten_translation (
                                                   line, size, languages));
      else
        {
          const gchar *first = line;
          while (first < next - 1 && g_ascii_isspace (*first))
            first++;
          in_group = in_group || *first == '[';
          drop = false;
        }
      if (!drop)
        {
          if (out + used != line)
            memmove (out + used, line, next - line);
          used += next - line;
        }
      line = next;
    }
  return used;
}

/* The one GKeyFile of the module: it parses, and the entry made from it
 * answers every later question through the core. @data is the lines
 * drop_forgotten() kept. */
GCorvelEntry *
entry_from_kept (const gchar *data, gsize length, GKeyFileFlags flags,
                 GError **error)
{
  g_autoptr (GKeyFile) key_file = g_key_file_new ();
  if (!g_key_file_load_from_data (key_file, data, length, flags, error))
    return NULL;
  g_autoptr (GCorvelEntry) entry = g_corvel_entry_new_from_keyfile (key_file);
  if (!g_corvel_entry_contains_group (entry, G_KEY_FILE_DESKTOP_GROUP))
    {
      g_set_error_literal (error, G_KEY_FILE_ERROR,
                           G_KEY_FILE_ERROR_GROUP_NOT_FOUND, kNoDesktopGroup);
      return NULL;
    }
  return static_cast<GCorvelEntry *> (g_steal_pointer (&entry));
}

/* What a stat says about a path that is not a regular file, as an error;
 * false if it is one. */
bool
refuse_non_regular (const GStatBuf *st, GError **error)
{
  if (S_ISREG (st->st_mode))
    return false;
  if (S_ISDIR (st->st_mode))
    tolvane_set_errno_error (error, EISDIR);
  else
    g_set_error_literal (error, G_FILE_ERROR, G_FILE_ERROR_INVAL,
                         g_dgettext ("glib20", "Not a regular file"));
  return true;
}

/* Most entries are read into a buffer of this size on the stack: a heap
 * request the size of a file makes glibc first merge every small block
 * freed since, which cost a folder scan about 2% more instructions than
 * GKeyFile's own read through 4 KiB on its stack. */
constexpr gsize kOnStack = 16384;
static_assert (kOnStack < kMaxSize, "the stack buffer is below the limit");

/* Reads @fd to its end, or refuses it once it holds more than kMaxSize
 * bytes: into @small (kOnStack bytes) when it fits, else into a buffer
 * left in *@big for the caller to free, never larger than kMaxSize.
 * @size_hint is what fstat saw, which a file that grows, or one of /proc,
 * belies: the limit holds whatever it says. Returns the text, or NULL with
 * @error set. */
const gchar *
read_all (int fd, goffset size_hint, gchar *small, gchar **big, gsize *length,
          GError **error)
{
  if (size_hint > (goffset) kMaxSize)
    {
      set_too_large (error);
      return NULL;
    }
  gchar *buffer = small;
  gsize capacity = kOnStack;
  /* One byte more than the hint, so the read that finds the end fits. */
  if (size_hint >= (goffset) kOnStack)
    {
      capacity = MIN ((gsize) size_hint + 1, kMaxSize);
      buffer = *big = static_cast<gchar *> (g_try_malloc (capacity));
      if (buffer == NULL)
        {
          tolvane_set_errno_error (error, ENOMEM);
          return NULL;
        }
    }
  gsize used = 0;
  for (;;)
    {
      gssize got;
      if (used == kMaxSize)
        {
          /* Full: any more is past the limit. A few bytes are asked for,
           * not one, as some files of /proc read only in records of 8. */
          gchar more[8];
          got = read (fd, more, sizeof more);
          if (got > 0)
            {
              set_too_large (error);
              return NULL;
            }
        }
      else
        {
          if (used == capacity)
            {
              capacity = MIN (capacity * 2, kMaxSize);
              gchar *grown =
                  static_cast<gchar *> (g_try_realloc (*big, capacity));
              if (grown == NULL)
                {
                  tolvane_set_errno_error (error, ENOMEM);
                  return NULL;
                }
              if (*big == NULL)
                memcpy (grown, small, used);
              buffer = *big = grown;
            }
          got = read (fd, buffer + used, capacity - used);
        }
      if (got < 0)
        {
          if (errno == EINTR)
            continue;
          tolvane_set_errno_error (error, errno);
          return NULL;
        }
      if (got == 0)
        break;
      used += got;
    }
  *length = used;
  return buffer;
}

/* Opens for reading the file that @path_fd, an O_PATH descriptor, stands
 * for: that one file, whatever its path names now. -1 with errno ENOENT
 * where /proc is missing. */
int
reopen (int path_fd)
{
  char proc[sizeof "/proc/self/fd/" + 3 * sizeof (int)];
  snprintf (proc, sizeof proc, "/proc/self/fd/%d", path_fd);
  return open (proc, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

/* Opens @path by its name, where /proc is missing, and checks that the
 * open file is the one @seen describes. Returns the descriptor, or -1 with
 * @error set. */
int
open_by_name (const gchar *path, const GStatBuf *seen, GError **error)
{
  int fd = g_open (path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
  if (fd < 0)
    {
      tolvane_set_errno_error (error, errno);
      return -1;
    }
  GStatBuf opened;
  bool refused = true;
  if (fstat (fd, &opened) != 0)
    tolvane_set_errno_error (error, errno);
  else if (refuse_non_regular (&opened, error))
    ;
  else if (opened.st_dev != seen->st_dev || opened.st_ino != seen->st_ino)
    tolvane_set_errno_error (error, EAGAIN);
  else
    refused = false;
  if (!refused)
    return fd;
  close (fd);
  return -1;
}

/* KEY[locale], on the stack when it fits, as real keys and locales do. */
class TranslatedKey
{
public:
  TranslatedKey (const gchar *key, const gchar *locale)
  {
    /* By hand: a lookup tries several locales, and printf costs more
     * than the key's own lookup. */
    gsize key_length = strlen (key), locale_length = strlen (locale);
    if (key_length + locale_length + 3 > sizeof buffer_)
      {
        name = long_ = g_strconcat (key, "[", locale, "]", NULL);
        return;
      }
    memcpy (buffer_, key, key_length);
    buffer_[key_length] = '[';
    memcpy (buffer_ + key_length + 1, locale, locale_length);
    memcpy (buffer_ + key_length + 1 + locale_length, "]", 2);
    name = buffer_;
  }
  ~TranslatedKey () { g_free (long_); }
  TranslatedKey (const TranslatedKey &) = delete;
  TranslatedKey &operator= (const TranslatedKey &) = delete;
  const gchar *name;

private:
  gchar buffer_[128];
  gchar *long_ = NULL;
};

/* Tries KEY[locale] and returns its value, or NULL. Whether the key is
 * there is asked first: most are not, and reading a missing key costs
 * GLib a message that nobody reads. */
gchar *
translated_value (GCorvelEntry *entry, const gchar *group, const gchar *key,
                  const gchar *locale)
{
  TranslatedKey localized (key, locale);
  if (!g_corvel_entry_contains (entry, group, localized.name))
    return NULL;
  return g_corvel_entry_value (entry, group, localized.name);
}

gchar **
translated_list (GCorvelEntry *entry, const gchar *group, const gchar *key,
                 const gchar *locale, gsize *length)
{
  TranslatedKey localized (key, locale);
  if (!g_corvel_entry_contains (entry, group, localized.name))
    return NULL;
  return g_corvel_entry_strv_value (entry, group, localized.name, length);
}

/* The locales a lookup tries before the untranslated key, in order: the
 * process's, as GLib holds them, or those of @language. C is among them
 * and is passed over. */
class LookupLocales
{
public:
  explicit LookupLocales (const gchar *language)
      : owned_ (language != NULL ? g_get_locale_variants (language) : NULL),
        list (owned_ != NULL ? owned_ : g_get_language_names ())
  {
  }
  ~LookupLocales () { g_strfreev (owned_); }
  LookupLocales (const LookupLocales &) = delete;
  LookupLocales &operator= (const LookupLocales &) = delete;

private:
  gchar **owned_;

public:
  const gchar *const *list;
};

inline bool
is_c (const gchar *locale)
{
  return strcmp (locale, "C") == 0;
}
/* After a load, GLib as Debian builds it looks for gettext domains in
 * "Desktop Entry" under three names, X-GNOME-Gettext-Domain first, and
 * makes a formatted error for each that is missing, which costs more than
 * parsing the keys a reader of few keys keeps. An empty first one, put
 * where the lines left out made room, ends the search, and where GLib
 * looks for none it is one more key; it changes no untranslated value.
 * Returns the new length of @text. */
gsize
end_domain_search (gchar *text, gsize kept, gsize room)
{
  static const gchar kGroup[] = "[" G_KEY_FILE_DESKTOP_GROUP "]\n";
  static const gchar kDomain[] = "X-GNOME-Gettext-Domain=\n";
  constexpr gsize group_size = sizeof kGroup - 1,
                  domain_size = sizeof kDomain - 1;
  if (room - kept < domain_size)
    return kept;
  for (gchar *line = text; line < text + kept;)
    {
      gchar *newline =
          static_cast<gchar *> (memchr (line, '\n', text + kept - line));
      if (newline == NULL)
        break;
      if ((gsize) (newline + 1 - line) == group_size &&
          memcmp (line, kGroup, group_size) == 0)
        {
          gchar *after = newline + 1;
          memmove (after + domain_size, after, text + kept - after);
          memcpy (after, kDomain, domain_size);
          return kept + domain_size;
        }
      line = newline + 1;
    }
  return kept;
}

} // namespace

namespace
{
const gchar *read_path (const gchar *path, gchar *small, gchar **big,
                        gsize *length, GError **error);
}

/**
 * tolvane_entry_load:
 * @path: (type filename): the path of a desktop entry file
 * @flags: flags for g_key_file_load_from_data(), such as
 *   %G_KEY_FILE_KEEP_TRANSLATIONS
 * @error: return location for a #GError, or %NULL
 *
 * Loads the regular file at @path, or the one a symbolic link at @path
 * names, without blocking and without logging. The errors are listed in
 * the [module's description][tolvane-launcher-load].
 *
 * Returns: (transfer full) (nullable): a new #GCorvelEntry, or %NULL with
 *   @error set
 */
GCorvelEntry *
tolvane_entry_load (const gchar *path, GKeyFileFlags flags, GError **error)
{
  tolvane_return_val_if_fail (path != NULL, NULL);
  tolvane_return_val_if_fail (error == NULL || *error == NULL, NULL);

  gchar small[kOnStack];
  g_autofree gchar *big = NULL;
  gsize length = 0;
  const gchar *data = read_path (path, small, &big, &length, error);
  if (data == NULL)
    return NULL;
  /* The buffer is this function's own: the lines are kept in place. */
  gchar *text = const_cast<gchar *> (data);
  return entry_from_kept (text, drop_forgotten (text, length, flags, text),
                          flags, error);
}

GCorvelEntry *
tolvane_entry_load_keys (const gchar *path, const gchar *const *keys)
{
  gchar small[kOnStack];
  g_autofree gchar *big = NULL;
  gsize length = 0;
  gchar *text =
      const_cast<gchar *> (read_path (path, small, &big, &length, NULL));
  if (text == NULL)
    return NULL;
  return tolvane_entry_parse_keys (text, length, keys);
}

GCorvelEntry *
tolvane_entry_parse_keys (gchar *text, gsize length, const gchar *const *keys)
{
  gsize kept = drop_forgotten (text, length, G_KEY_FILE_NONE, text, keys);
  return entry_from_kept (text, end_domain_search (text, kept, length),
                          G_KEY_FILE_NONE, NULL);
}

gchar *
tolvane_read_entry_file (const gchar *path, gsize *length, GError **error)
{
  gchar small[kOnStack];
  gchar *big = NULL;
  const gchar *data = read_path (path, small, &big, length, error);
  if (data == NULL || big != NULL)
    return big;
  gchar *copy = static_cast<gchar *> (g_malloc (*length > 0 ? *length : 1));
  memcpy (copy, data, *length);
  return copy;
}

namespace
{
/* The checks and the read of tolvane_entry_load(): the bytes, in @small
 * or in *@big, or NULL with @error set. */
const gchar *
read_path (const gchar *path, gchar *small, gchar **big, gsize *length,
           GError **error)
{
  /* O_PATH opens no file, so nothing has happened yet when the path
   * names a FIFO or a device. */
  int path_fd = open (path, O_PATH | O_CLOEXEC);
  if (path_fd < 0)
    {
      tolvane_set_errno_error (error, errno);
      return NULL;
    }
  GStatBuf seen;
  int fd = -1;
  if (fstat (path_fd, &seen) != 0)
    tolvane_set_errno_error (error, errno);
  else if (refuse_non_regular (&seen, error))
    ;
  else
    {
      bool by_name =
          tolvane_load_before_open != NULL && tolvane_load_before_open (path);
      if (!by_name)
        fd = reopen (path_fd);
      if (by_name || (fd < 0 && errno == ENOENT))
        fd = open_by_name (path, &seen, error);
      else if (fd < 0)
        tolvane_set_errno_error (error, errno);
    }
  close (path_fd);
  if (fd < 0)
    return NULL;
  const gchar *data = read_all (fd, seen.st_size, small, big, length, error);
  close (fd);
  return data;
}
} // namespace

/**
 * tolvane_entry_load_data:
 * @data: the text of a desktop entry
 * @length: the size of @data in bytes, or (gsize) -1 if @data is
 *   NUL-terminated
 * @flags: flags for g_key_file_load_from_data(), such as
 *   %G_KEY_FILE_KEEP_TRANSLATIONS
 * @error: return location for a #GError, or %NULL
 *
 * Parses a desktop entry held in memory, without logging; @data is not
 * kept. Text that does not parse gives GKeyFile's error, text without a
 * "Desktop Entry" group %G_KEY_FILE_ERROR_GROUP_NOT_FOUND, and text of
 * more than %TOLVANE_ENTRY_MAX_SIZE bytes tolvane_entry_load()'s
 * %G_FILE_ERROR_FAILED; a NUL-terminated @data is read no further than
 * one byte past that limit.
 *
 * Returns: (transfer full) (nullable): a new #GCorvelEntry, or %NULL with
 *   @error set
 */
GCorvelEntry *
tolvane_entry_load_data (const gchar *data, gsize length, GKeyFileFlags flags,
                         GError **error)
{
  tolvane_return_val_if_fail (data != NULL, NULL);
  tolvane_return_val_if_fail (error == NULL || *error == NULL, NULL);

  /* A terminated buffer is looked at no further than the limit. */
  if (length == (gsize) -1)
    length = strnlen (data, kMaxSize + 1);
  if (length > kMaxSize)
    {
      set_too_large (error);
      return NULL;
    }
  /* The caller's text is not ours to change: the lines kept go to a copy,
   * or, where none can be had, GKeyFile reads all of them. */
  gchar small[kOnStack];
  g_autofree gchar *big = NULL;
  gchar *kept = small;
  if (length > kOnStack)
    kept = big = static_cast<gchar *> (g_try_malloc (length));
  if (kept == NULL)
    return entry_from_kept (data, length, flags, error);
  return entry_from_kept (kept, drop_forgotten (data, length, flags, kept),
                          flags, error);
}

/**
 * tolvane_entry_locale_string:
 * @entry: a #GCorvelEntry
 * @group: a group name
 * @key: a key name
 * @language: (nullable): a language such as `de_DE`, or %NULL for the
 *   process's languages
 *
 * Reads @key of @group translated into @language, or into the process's
 * languages when @language is %NULL, by the rules of the
 * [module's description][tolvane-launcher-load] (which never read
 * `KEY[C]`). A language the process does not use can only be read from an
 * entry loaded with %G_KEY_FILE_KEEP_TRANSLATIONS.
 *
 * Returns: (transfer full) (nullable): the translation, else the
 *   untranslated value, or %NULL if the key is missing
 */
gchar *
tolvane_entry_locale_string (GCorvelEntry *entry, const gchar *group,
                             const gchar *key, const gchar *language)
{
  tolvane_return_val_if_fail (entry != NULL, NULL);
  tolvane_return_val_if_fail (group != NULL, NULL);
  tolvane_return_val_if_fail (key != NULL, NULL);

  LookupLocales locales (language);
  for (const gchar *const *locale = locales.list; *locale != NULL; locale++)
    if (is_c (*locale))
      continue;
    else if (gchar *value = translated_value (entry, group, key, *locale))
      return value;
  return g_corvel_entry_value (entry, group, key);
}

/**
 * tolvane_entry_locale_string_list:
 * @entry: a #GCorvelEntry
 * @group: a group name
 * @key: a key name, such as "Keywords"
 * @language: (nullable): a language such as `de_DE`, or %NULL for the
 *   process's languages
 * @length: (out) (optional): return location for the number of strings
 *
 * Reads @key of @group as a list separated by `;`, translated as
 * tolvane_entry_locale_string() translates. Each translation is read
 * whole: a list is never made of pieces of two languages.
 *
 * Returns: (transfer full) (nullable) (array zero-terminated=1): the
 *   translated list, else the untranslated one, or %NULL if the key is
 *   missing
 */
gchar **
tolvane_entry_locale_string_list (GCorvelEntry *entry, const gchar *group,
                                  const gchar *key, const gchar *language,
                                  gsize *length)
{
  if (length != NULL)
    *length = 0;
  tolvane_return_val_if_fail (entry != NULL, NULL);
  tolvane_return_val_if_fail (group != NULL, NULL);
  tolvane_return_val_if_fail (key != NULL, NULL);

  LookupLocales locales (language);
  for (const gchar *const *locale = locales.list; *locale != NULL; locale++)
    if (is_c (*locale))
      continue;
    else if (gchar **list =
                 translated_list (entry, group, key, *locale, length))
      return list;
  return g_corvel_entry_strv_value (entry, group, key, length);
}
