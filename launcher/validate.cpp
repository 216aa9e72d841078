// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

/* What is wrong with an entry, with the line and column of each problem. */
#include "tolvane-launcher.h"

#include "app-groups.h"
#include "launcher-private.h"

#include <stdarg.h>
#include <string.h>

/**
 * SECTION:validate
 * @title: Validation
 * @section_id: tolvane-launcher-validate
 * @short_description: the problems of an entry, each with its line,
 *   column, severity and a stable code
 * @include: tolvane-launcher.h
 *
 * tolvane_validate() and tolvane_validate_data() read an entry's bytes
 * themselves and call a #TolvaneProblemFunc for each problem, in the order
 * of the file: its severity, line and column (in characters, from 1), the
 * group and key, a code that scripts filter on and a message. They return
 * %TRUE when no problem is an error. A file that they pass always loads
 * with tolvane_entry_load(): after their own checks they load the bytes,
 * and a load that fails is an error, `load-failed`. A %GError is set only
 * when the file cannot be read at all, for the reasons the load gives
 * (tolvane_entry_load()), and for more than %TOLVANE_ENTRY_MAX_SIZE bytes.
 *
 * The rules are those of the Desktop Entry format, version 1.5, with the
 * registered categories and desktop names of the menu format, and this
 * library's application section. The
 * [validation page][tolvane-launcher-validation] lists every code with its
 * rule, severity, an example and desktop-file-validate's message.
 *
 * - The text: UTF-8, LF line endings, group headers, key names of `A-Z`,
 *   `a-z`, `0-9` and `-`, a locale in brackets (one that is not
 *   `lang_COUNTRY.ENCODING@MODIFIER` a warning),
 *   the escapes `\s`, `\n`, `\t`, `\r`, `\\` (and `\;` in lists), no key
 *   or group twice, no key before the first group. Where GKeyFile would
 *   refuse the file, the problem is at the line that it refuses.
 * - The first group is "Desktop Entry"; `Type` is `Application`, `Link`
 *   or `Directory`; `Name` is present, `Exec` for an application that is
 *   not `DBusActivatable`, `URL` for a link.
 * - Each known key's value type: boolean (`true` or `false`; `1` and `0`
 *   are deprecated), string (ASCII), localestring, lists (a missing
 *   trailing `;` is a hint); a locale only on localestring keys. A key of
 *   another type of entry is an error; deprecated keys and values are
 *   warnings that %TOLVANE_VALIDATE_NO_DEPRECATED leaves out; an unknown
 *   key is an error unless it starts with `X-`.
 * - `Version` is one of 1.0 to 1.5; `Categories` are registered, an
 *   additional category comes with a main one it belongs to, a reserved one
 *   with `OnlyShowIn`; `OnlyShowIn` and `NotShowIn` name registered
 *   desktops or `X-` ones, and not both in one group.
 * - Each action that `Actions` lists has its "Desktop Action" group with a
 *   `Name` and an `Exec`; a group that no action lists is a warning.
 * - `Exec` keeps the strict rules of tolvane_entry_exec_argv() (each of
 *   its errors at the column where it is found); deprecated field codes are
 *   warnings.
 * - `Icon` is an absolute path or a name without `.png`, `.svg` or
 *   `.xpm`; `Path` is an absolute path; `Exec`, `TryExec`, `Path` and
 *   `URL` are not empty; `MimeType` lists types `media/subtype`;
 *   `Implements` lists D-Bus interface names; with `DBusActivatable=true` the
 * file's name is a D-Bus well-known name; the file's name ends with `.desktop`,
 * or
 *   `.directory` for a `Directory`.
 * - The application section: one of its groups, with its keys and types.
 *
 * The validator reads no other file and runs nothing: `TryExec` is not
 * looked up, and an icon is not looked for.
 */

namespace
{
enum class Type : guint8
{
  STRING,
  LOCALESTRING,
  BOOLEAN,
  STRINGS,
  LOCALESTRINGS,
};

/* Which types of entry a key belongs to. */
enum : guint8
{
  APP = 1,
  LINK = 2,
  DIR = 4,
  ALL = 7,
};

struct KeySpec
{
  const gchar *name;
  Type type;
  guint8 types;
  bool deprecated;
};

const KeySpec kDesktopKeys[] = {
  { "Type", Type::STRING, ALL, false },
  { "Version", Type::STRING, ALL, false },
  { "Name", Type::LOCALESTRING, ALL, false },
  { "GenericName", Type::LOCALESTRING, ALL, false },
  { "NoDisplay", Type::BOOLEAN, ALL, false },
  { "Comment", Type::LOCALESTRING, ALL, false },
  { "Icon", Type::LOCALESTRING, ALL, false },
  { "Hidden", Type::BOOLEAN, ALL, false },
  { "OnlyShowIn", Type::STRINGS, ALL, false },
  { "NotShowIn", Type::STRINGS, ALL, false },
  { "DBusActivatable", Type::BOOLEAN, APP, false },
  { "TryExec", Type::STRING, APP, false },
  { "Exec", Type::STRING, APP, false },
  { "Path", Type::STRING, APP, false },
  { "Terminal", Type::BOOLEAN, APP, false },
  { "Actions", Type::STRINGS, APP, false },
  { "MimeType", Type::STRINGS, APP, false },
  { "Categories", Type::STRINGS, APP, false },
  { "Implements", Type::STRINGS, ALL, false },
  { "Keywords", Type::LOCALESTRINGS, APP, false },
  { "StartupNotify", Type::BOOLEAN, APP, false },
  { "StartupWMClass", Type::STRING, APP, false },
  { "URL", Type::STRING, LINK, false },
  { "PrefersNonDefaultGPU", Type::BOOLEAN, APP, false },
  { "SingleMainWindow", Type::BOOLEAN, APP, false },
  /* Read by this library's core. */
  { "SupportMimeParents", Type::BOOLEAN, APP, false },
  /* Older keys of one desktop, still common, that readers take. */
  { "InitialPreference", Type::STRING, APP, false },
  { "DocPath", Type::STRING, APP, false },
  { "Encoding", Type::STRING, ALL, true },
  { "MiniIcon", Type::LOCALESTRING, ALL, true },
  { "TerminalOptions", Type::STRING, APP, true },
  { "SwallowTitle", Type::LOCALESTRING, APP, true },
  { "SwallowExec", Type::STRING, APP, true },
  { "SortOrder", Type::STRINGS, DIR, true },
  { "FilePattern", Type::STRINGS, APP, true },
  { "Protocols", Type::STRINGS, APP, true },
  { "Extensions", Type::STRINGS, APP, true },
  { "BinaryPattern", Type::STRINGS, APP, true },
  { "MapNotify", Type::STRING, APP, true },
  { "Patterns", Type::STRINGS, ALL, true },
  { "DefaultApp", Type::STRING, ALL, true },
  { "Dev", Type::STRING, ALL, true },
  { "FSType", Type::STRING, ALL, true },
  { "MountPoint", Type::STRING, ALL, true },
  { "ReadOnly", Type::BOOLEAN, ALL, true },
  { "UnmountIcon", Type::LOCALESTRING, ALL, true },
};

const KeySpec kActionKeys[] = {
  { "Name", Type::LOCALESTRING, ALL, false },
  { "Icon", Type::LOCALESTRING, ALL, false },
  { "Exec", Type::STRING, ALL, false },
  { "OnlyShowIn", Type::STRINGS, ALL, true },
  { "NotShowIn", Type::STRINGS, ALL, true },
};

/* The application section, as the core's accessors read it. */
const KeySpec kAppKeys[] = {
  { "OrganizationName", Type::STRING, ALL, false },
  { "ApplicationName", Type::STRING, ALL, false },
  { "Sandboxing", Type::STRING, ALL, false },
  { "ExecDBus", Type::STRING, ALL, false },
  { "DataDirectory", Type::STRING, ALL, false },
  { "Permissions", Type::STRINGS, ALL, false },
};

const gchar *const kMainCategories[] = {
  "AudioVideo", "Audio",    "Video",   "Development", "Education",
  "Game",       "Graphics", "Network", "Office",      "Science",
  "Settings",   "System",   "Utility", NULL,
};

/* Each additional category with the categories it belongs under, any of
 * them; "" for one that needs none. */
struct Additional
{
  const gchar *name;
  const gchar *under;
};

const Additional kAdditionalCategories[] = {
  { "Building", "Development" },
  { "Debugger", "Development" },
  { "IDE", "Development" },
  { "GUIDesigner", "Development" },
  { "Profiling", "Development" },
  { "RevisionControl", "Development" },
  { "Translation", "Development" },
  { "Calendar", "Office" },
  { "ContactManagement", "Office" },
  { "Database", "Office;Development;AudioVideo" },
  { "Dictionary", "Office;TextTools" },
  { "Chart", "Office" },
  { "Email", "Office;Network" },
  { "Finance", "Office" },
  { "FlowChart", "Office" },
  { "PDA", "Office" },
  { "ProjectManagement", "Office;Development" },
  { "Presentation", "Office" },
  { "Spreadsheet", "Office" },
  { "WordProcessor", "Office" },
  { "2DGraphics", "Graphics" },
  { "VectorGraphics", "Graphics;2DGraphics" },
  { "RasterGraphics", "Graphics;2DGraphics" },
  { "3DGraphics", "Graphics" },
  { "Scanning", "Graphics" },
  { "OCR", "Graphics;Scanning" },
  { "Photography", "Graphics;Office" },
  { "Publishing", "Graphics;Office" },
  { "Viewer", "Graphics;Office" },
  { "TextTools", "Utility" },
  { "DesktopSettings", "Settings" },
  { "HardwareSettings", "Settings" },
  { "Printing", "HardwareSettings;Settings" },
  { "PackageManager", "Settings" },
  { "Dialup", "Network" },
  { "InstantMessaging", "Network" },
  { "Chat", "Network" },
  { "IRCClient", "Network" },
  { "Feed", "Network" },
  { "FileTransfer", "Network" },
  { "HamRadio", "Network;Audio" },
  { "News", "Network" },
  { "P2P", "Network" },
  { "RemoteAccess", "Network" },
  { "Telephony", "Network" },
  { "TelephonyTools", "Utility" },
  { "VideoConference", "Network" },
  { "WebBrowser", "Network" },
  { "WebDevelopment", "Network;Development" },
  { "Midi", "AudioVideo;Audio" },
  { "Mixer", "AudioVideo;Audio" },
  { "Sequencer", "AudioVideo;Audio" },
  { "Tuner", "AudioVideo;Audio" },
  { "TV", "AudioVideo;Video" },
  { "AudioVideoEditing", "Audio;Video;AudioVideo" },
  { "Player", "Audio;Video;AudioVideo" },
  { "Recorder", "Audio;Video;AudioVideo" },
  { "DiscBurning", "AudioVideo" },
  { "ActionGame", "Game" },
  { "AdventureGame", "Game" },
  { "ArcadeGame", "Game" },
  { "BoardGame", "Game" },
  { "BlocksGame", "Game" },
  { "CardGame", "Game" },
  { "KidsGame", "Game" },
  { "LogicGame", "Game" },
  { "RolePlaying", "Game" },
  { "Shooter", "Game" },
  { "Simulation", "Game" },
  { "SportsGame", "Game" },
  { "StrategyGame", "Game" },
  { "Art", "Education;Science" },
  { "Construction", "Education;Science" },
  { "Music", "AudioVideo;Education" },
  { "Languages", "Education;Science" },
  { "ArtificialIntelligence", "Education;Science" },
  { "Astronomy", "Education;Science" },
  { "Biology", "Education;Science" },
  { "Chemistry", "Education;Science" },
  { "ComputerScience", "Education;Science" },
  { "DataVisualization", "Education;Science" },
  { "Economy", "Education;Science" },
  { "Electricity", "Education;Science" },
  { "Geography", "Education;Science" },
  { "Geology", "Education;Science" },
  { "Geoscience", "Education;Science" },
  { "History", "Education;Science" },
  { "Humanities", "Education;Science" },
  { "ImageProcessing", "Education;Science" },
  { "Literature", "Education;Science" },
  { "Maps", "Education;Science;Utility" },
  { "Math", "Education;Science" },
  { "NumericalAnalysis", "Education;Science" },
  { "MedicalSoftware", "Education;Science" },
  { "Physics", "Education;Science" },
  { "Robotics", "Education;Science" },
  { "Spirituality", "Education;Science;Utility" },
  { "Sports", "Education;Science" },
  { "ParallelComputing", "Education;Science" },
  { "Amusement", "" },
  { "Archiving", "Utility" },
  { "Compression", "Utility" },
  { "Electronics", "" },
  { "Emulator", "System;Game" },
  { "Engineering", "" },
  { "FileTools", "Utility;System" },
  { "FileManager", "System;FileTools" },
  { "TerminalEmulator", "System" },
  { "Filesystem", "System" },
  { "Monitor", "System;Network" },
  { "Security", "Settings;System" },
  { "Accessibility", "Settings;Utility" },
  { "Calculator", "Utility" },
  { "Clock", "Utility" },
  { "TextEditor", "Utility" },
  { "Documentation", "" },
  { "Adult", "" },
  { "Core", "" },
  { "KDE", "Qt" },
  { "GNOME", "GTK" },
  { "XFCE", "GTK" },
  { "DDE", "Qt" },
  { "GTK", "" },
  { "Qt", "" },
  { "Motif", "" },
  { "Java", "" },
  { "ConsoleOnly", "" },
};

/* Categories that only some desktops show, and so need OnlyShowIn. */
const gchar *const kReservedCategories[] = {
  "Screensaver", "TrayIcon", "Applet", "Shell", NULL,
};

const gchar *const kDesktops[] = {
  "GNOME",   "GNOME-Classic", "GNOME-Flashback",
  "KDE",     "LXDE",          "LXQt",
  "MATE",    "Razor",         "ROX",
  "TDE",     "Unity",         "XFCE",
  "EDE",     "Cinnamon",      "Pantheon",
  "Budgie",  "Enlightenment", "DDE",
  "Endless", "Old",           NULL,
};

const gchar *const kVersions[] = {
  "1.0", "1.1", "1.2", "1.3", "1.4", "1.5", NULL,
};

const gchar kActionPrefix[] = "Desktop Action ";

/* The bytes of a UTF-8 character's tail. */
bool
continues (gchar c)
{
  return (static_cast<guchar> (c) & 0xc0) == 0x80;
}

/* The column, in characters from 1, of @offset in the line at @line. */
guint
column_at (const gchar *line, gsize offset)
{
  guint column = 1;
  for (gsize i = 0; i < offset; i++)
    if (!continues (line[i]))
      column++;
  return column;
}

/* The column of a key line's key: after its leading space. */
template <typename L>
guint
key_column (const L *line)
{
  guint column = 1;
  while (g_ascii_isspace (line->text[column - 1]))
    column++;
  return column;
}

bool
has_x_prefix (const gchar *name)
{
  return g_str_has_prefix (name, "X-");
}

bool
in_list (const gchar *const *list, const gchar *name)
{
  return g_strv_contains (list, name);
}

const KeySpec *
find_key (const KeySpec *keys, gsize n, const gchar *name)
{
  for (gsize i = 0; i < n; i++)
    if (strcmp (keys[i].name, name) == 0)
      return &keys[i];
  return NULL;
}

/* A key name as the format spells them: `A-Za-z0-9-`. */
bool
is_format_key (const gchar *name, gsize length)
{
  if (length == 0)
    return false;
  for (gsize i = 0; i < length; i++)
    if (!g_ascii_isalnum (name[i]) && name[i] != '-')
      return false;
  return true;
}

/* Whether a run of @p matching @ok, at least @min long, starts here. */
const gchar *
run (const gchar *p, gboolean (*ok) (gchar), gsize min, gsize max)
{
  gsize n = 0;
  while (p[n] != '\0' && ok (p[n]) && n < max)
    n++;
  return n >= min ? p + n : NULL;
}

gboolean
is_lower (gchar c)
{
  return g_ascii_islower (c);
}

gboolean
is_alnum (gchar c)
{
  return g_ascii_isalnum (c);
}

gboolean
is_encoding (gchar c)
{
  return g_ascii_isalnum (c) || c == '-' || c == '_';
}

/* `lang_COUNTRY.ENCODING@MODIFIER`, each part but lang optional. */
bool
is_locale (const gchar *locale)
{
  const gchar *p = run (locale, is_lower, 2, 3);
  if (p == NULL)
    return false;
  if (*p == '_' && (p = run (p + 1, is_alnum, 2, 8)) == NULL)
    return false;
  if (*p == '.' && (p = run (p + 1, is_encoding, 1, 32)) == NULL)
    return false;
  if (*p == '@' && (p = run (p + 1, is_encoding, 1, 32)) == NULL)
    return false;
  return *p == '\0';
}

/* A D-Bus name of two elements or more: interface names allow `_` and
 * letters and digits, well-known names `-` too. */
bool
is_dbus_name (const gchar *name, bool dash)
{
  gsize length = strlen (name);
  if (length == 0 || length > 255)
    return false;
  guint elements = 0;
  const gchar *p = name;
  while (true)
    {
      if (g_ascii_isdigit (*p) || *p == '.' || *p == '\0')
        return false;
      while (g_ascii_isalnum (*p) || *p == '_' || (dash && *p == '-'))
        p++;
      elements++;
      if (*p == '\0')
        break;
      if (*p != '.')
        return false;
      p++;
    }
  return elements >= 2;
}

gboolean
is_mime_char (gchar c)
{
  return g_ascii_isalnum (c) || strchr ("!#$&.+^_-", c) != NULL;
}

bool
is_mime_type (const gchar *type)
{
  const gchar *p = run (type, is_mime_char, 1, 127);
  if (p == NULL || *p != '/')
    return false;
  p = run (p + 1, is_mime_char, 1, 127);
  return p != NULL && *p == '\0';
}

/* A name GKeyFile takes for a group. */
bool
is_group_name (const gchar *name)
{
  if (*name == '\0')
    return false;
  for (const gchar *p = name; *p != '\0'; p++)
    if (*p == '[' || g_ascii_iscntrl (*p))
      return false;
  return true;
}

/* A repeated group has no table of its own. */
void
unref_keys (gpointer table)
{
  if (table != NULL)
    g_hash_table_unref (static_cast<GHashTable *> (table));
}

/* A line of the file once read. */
enum class Kind : guint8
{
  BLANK,
  COMMENT,
  GROUP,
  KEY,
  BAD,
};

struct Line
{
  const gchar *text; // the line's first byte in the data
  gsize length;      // without its line ending
  guint number;
  Kind kind;
  gint group;        // the group it belongs to, or -1
  gchar *key;        // KEY: the key as written, with its locale
  gsize value_start; // KEY: bytes from the line's start
};

struct Group
{
  gchar *name;
  guint line;
  gint first; // the first group of this name
};

/* A value once its escapes are read, with where each character came
 * from in the line. */
struct Value
{
  GString *text;
  GArray *from; // guint: the byte in the line of each character
  gsize bad;    // the byte of a bad escape, when !ok
  bool ok;
};

struct Stored
{
  TolvaneProblem problem;
  guint order;
};

class Validator
{
public:
  Validator (const gchar *data, gsize length, const gchar *name,
             TolvaneValidateFlags flags)
      : data_ (data), length_ (length), name_ (name), flags_ (flags),
        lines_ (g_array_new (FALSE, TRUE, sizeof (Line))),
        groups_ (g_array_new (FALSE, TRUE, sizeof (Group))),
        problems_ (g_array_new (FALSE, TRUE, sizeof (Stored))),
        keys_ (g_ptr_array_new_with_free_func (unref_keys)),
        group_names_ (g_hash_table_new (g_str_hash, g_str_equal))
  {
  }
  ~Validator ()
  {
    for (guint i = 0; i < lines_->len; i++)
      g_free (g_array_index (lines_, Line, i).key);
    for (guint i = 0; i < groups_->len; i++)
      g_free (g_array_index (groups_, Group, i).name);
    for (guint i = 0; i < problems_->len; i++)
      {
        TolvaneProblem &p = g_array_index (problems_, Stored, i).problem;
        g_free (const_cast<gchar *> (p.group));
        g_free (const_cast<gchar *> (p.key));
        g_free (const_cast<gchar *> (p.message));
      }
    g_array_unref (lines_);
    g_array_unref (groups_);
    g_array_unref (problems_);
    g_ptr_array_unref (keys_);
    g_hash_table_unref (group_names_);
  }
  Validator (const Validator &) = delete;
  Validator &operator= (const Validator &) = delete;

  gboolean run (TolvaneProblemFunc func, gpointer user_data);

private:
  void report (TolvaneProblemSeverity severity, bool deprecated,
               const Line *line, guint column, const gchar *code,
               const gchar *format, ...) G_GNUC_PRINTF (7, 8);
  void read_lines ();
  void read_line (Line *line);
  const Line *lookup (gint group, const gchar *key) const;
  gchar *value_of (const Line *line) const;
  Value unescape (const Line *line, gsize start, gsize end, bool list) const;
  guint value_column (const Line *line, gsize at = 0) const
  {
    return column_at (line->text, line->value_start + at);
  }
  void check_groups ();
  void check_group (gint group, const KeySpec *keys, gsize n_keys,
                    bool app_section);
  void check_value (const Line *line, const KeySpec *spec);
  void check_list (const Line *line, const KeySpec *spec);
  void check_item (const Line *line, const KeySpec *spec, const gchar *item,
                   guint column);
  void check_desktop_entry (gint group);
  void check_categories (gint group);
  void check_comments (gint group);
  void check_actions (gint group);
  void check_exec (const Line *line);
  void check_load ();

  const gchar *data_;
  gsize length_;
  const gchar *name_;
  TolvaneValidateFlags flags_;
  GArray *lines_;
  GArray *groups_;
  GArray *problems_;
  /* For each group, by its index, the first of its name's: each key to
   * the index of the last line that sets it. */
  GPtrArray *keys_;
  GHashTable *group_names_;
  const gchar *group_ = NULL; // the group being checked
  guint8 type_ = ALL;         // the entry's type, ALL when unknown
  bool errors_ = false;
};

void
Validator::report (TolvaneProblemSeverity severity, bool deprecated,
                   const Line *line, guint column, const gchar *code,
                   const gchar *format, ...)
{
  if (severity == TOLVANE_PROBLEM_HINT &&
      (flags_ & TOLVANE_VALIDATE_NO_HINTS) != 0)
    return;
  if (deprecated && (flags_ & TOLVANE_VALIDATE_NO_DEPRECATED) != 0)
    return;
  if (severity == TOLVANE_PROBLEM_ERROR)
    errors_ = true;
  va_list args;
  va_start (args, format);
  gchar *message = g_strdup_vprintf (format, args);
  va_end (args);
  const gchar *group = line != NULL && line->group >= 0
                           ? g_array_index (groups_, Group, line->group).name
                           : group_;
  if (line != NULL && line->kind == Kind::GROUP)
    group = g_array_index (groups_, Group, line->group).name;
  Stored stored = {
    { severity, line != NULL ? line->number : 1, MAX (column, 1u),
      g_strdup (group),
      line != NULL && line->kind == Kind::KEY ? g_strdup (line->key) : NULL,
      code, message },
    problems_->len
  };
  g_array_append_val (problems_, stored);
}

void
Validator::read_lines ()
{
  guint number = 1;
  for (gsize start = 0; start < length_; number++)
    {
      const gchar *end = static_cast<const gchar *> (
          memchr (data_ + start, '\n', length_ - start));
      gsize length = end != NULL ? static_cast<gsize> (end - data_) - start
                                 : length_ - start;
      Line line = { data_ + start, length, number, Kind::BLANK, -1, NULL, 0 };
      g_array_append_val (lines_, line);
      read_line (&g_array_index (lines_, Line, lines_->len - 1));
      start += length + 1;
    }
}

void
Validator::read_line (Line *line)
{
  const gchar *text = line->text;
  if (line->length > 0 && text[line->length - 1] == '\r')
    {
      report (TOLVANE_PROBLEM_ERROR, false, line,
              column_at (text, line->length - 1), "carriage-return",
              "the line ends with a carriage return; lines end with a line "
              "feed alone");
      line->length--;
    }
  const gchar *nul =
      static_cast<const gchar *> (memchr (text, '\0', line->length));
  if (nul != NULL)
    {
      report (TOLVANE_PROBLEM_ERROR, false, line, column_at (text, nul - text),
              "nul-byte", "the line holds a NUL byte");
      line->length = nul - text;
    }
  const gchar *bad = NULL;
  if (!g_utf8_validate (text, line->length, &bad))
    report (TOLVANE_PROBLEM_ERROR, false, line, column_at (text, bad - text),
            "invalid-utf8", "the line is not valid UTF-8");

  gint group = groups_->len > 0 ? static_cast<gint> (groups_->len - 1) : -1;
  line->group = group;
  gsize indent = 0;
  while (indent < line->length && g_ascii_isspace (text[indent]))
    indent++;
  if (indent == line->length)
    return;
  if (text[indent] == '#')
    {
      line->kind = Kind::COMMENT;
      return;
    }
  const gchar *eq =
      static_cast<const gchar *> (memchr (text, '=', line->length));
  if (text[indent] == '[')
    {
      const gchar *close = static_cast<const gchar *> (
          memchr (text + indent, ']', line->length - indent));
      gsize after = close != NULL ? close - text + 1 : line->length;
      while (after < line->length &&
             (text[after] == ' ' || text[after] == '\t'))
        after++;
      if (close == NULL || after != line->length)
        {
          /* GKeyFile reads such a line as a key if it can. */
          if (eq == NULL)
            {
              line->kind = Kind::BAD;
              report (TOLVANE_PROBLEM_ERROR, false, line,
                      column_at (text, close != NULL ? after : indent),
                      "invalid-group-header",
                      "a group header is a name in brackets alone on its "
                      "line");
              return;
            }
        }
      else
        {
          g_autofree gchar *name =
              g_strndup (text + indent + 1, close - text - indent - 1);
          line->kind = Kind::GROUP;
          bool valid = is_group_name (name);
          Group g = { g_strdup (name), line->number,
                      static_cast<gint> (groups_->len) };
          gpointer first = NULL;
          bool again =
              g_hash_table_lookup_extended (group_names_, name, NULL, &first);
          if (again)
            g.first = GPOINTER_TO_INT (first);
          g_array_append_val (groups_, g);
          g_ptr_array_add (
              keys_, again ? NULL : g_hash_table_new (g_str_hash, g_str_equal));
          line->group = static_cast<gint> (groups_->len - 1);
          if (!again)
            g_hash_table_insert (group_names_, g.name,
                                 GINT_TO_POINTER (g.first));
          if (!valid)
            report (TOLVANE_PROBLEM_ERROR, false, line, indent + 2,
                    "invalid-group-name",
                    "the group name \"%s\" is empty or holds a control "
                    "character or a bracket",
                    name);
          else if (again)
            report (TOLVANE_PROBLEM_ERROR, false, line, indent + 1,
                    "duplicate-group", "the group \"%s\" is already at line %u",
                    name, g_array_index (groups_, Group, g.first).line);
          return;
        }
    }
  if (eq == NULL || eq == text + indent)
    {
      line->kind = Kind::BAD;
      report (TOLVANE_PROBLEM_ERROR, false, line, indent + 1, "invalid-line",
              "the line is neither a group header, a key, a comment nor "
              "blank");
      return;
    }
  line->kind = Kind::KEY;
  gsize key_end = eq - text;
  while (key_end > indent && g_ascii_isspace (text[key_end - 1]))
    key_end--;
  line->key = g_strndup (text + indent, key_end - indent);
  gsize value = eq - text + 1;
  while (value < line->length && g_ascii_isspace (text[value]))
    value++;
  line->value_start = value;
  if (group < 0)
    {
      report (TOLVANE_PROBLEM_ERROR, false, line, indent + 1,
              "key-before-group", "the key \"%s\" comes before any group",
              line->key);
      return;
    }

  const gchar *key = line->key;
  const gchar *open = strchr (key, '[');
  gsize base = open != NULL ? open - key : strlen (key);
  if (!is_format_key (key, base))
    report (TOLVANE_PROBLEM_ERROR, false, line, indent + 1, "invalid-key-name",
            "the key name \"%.*s\" holds a character other than A-Z, a-z, "
            "0-9 and -",
            static_cast<int> (base), key);
  else if (open != NULL)
    {
      gsize length = strlen (key);
      g_autofree gchar *locale = key[length - 1] == ']'
                                     ? g_strndup (open + 1, length - base - 2)
                                     : NULL;
      bool readable = locale != NULL;
      for (const gchar *p = locale; readable && *p != '\0'; p++)
        readable = g_ascii_isalnum (*p) || strchr ("-_.@", *p) != NULL;
      /* GKeyFile refuses the first; it takes the second, which no
       * language matches. */
      if (!readable)
        report (TOLVANE_PROBLEM_ERROR, false, line, indent + 1,
                "invalid-key-name",
                "the key \"%s\" is not a name with a locale in brackets", key);
      else if (!is_locale (locale))
        report (TOLVANE_PROBLEM_WARNING, false, line,
                indent + 1 + g_utf8_strlen (key, base) + 1, "invalid-locale",
                "the locale of \"%s\" is not lang_COUNTRY.ENCODING@MODIFIER",
                key);
    }

  GHashTable *keys = static_cast<GHashTable *> (
      g_ptr_array_index (keys_, g_array_index (groups_, Group, group).first));
  gpointer before = NULL;
  if (g_hash_table_lookup_extended (keys, key, NULL, &before))
    report (TOLVANE_PROBLEM_ERROR, false, line, indent + 1, "duplicate-key",
            "the key \"%s\" is already at line %u", key,
            g_array_index (lines_, Line, GPOINTER_TO_UINT (before)).number);
  g_hash_table_insert (keys, line->key, GUINT_TO_POINTER (line->number - 1));
}

const Line *
Validator::lookup (gint group, const gchar *key) const
{
  GHashTable *keys = static_cast<GHashTable *> (
      g_ptr_array_index (keys_, g_array_index (groups_, Group, group).first));
  gpointer index = NULL;
  if (!g_hash_table_lookup_extended (keys, key, NULL, &index))
    return NULL;
  return &g_array_index (lines_, Line, GPOINTER_TO_UINT (index));
}

Value
Validator::unescape (const Line *line, gsize start, gsize end, bool list) const
{
  Value v = { g_string_sized_new (end - start + 1),
              g_array_sized_new (FALSE, FALSE, sizeof (guint), end - start), 0,
              true };
  /* At most one character a byte: written in place, then cut. */
  g_array_set_size (v.from, end - start);
  guint *from_of = &g_array_index (v.from, guint, 0);
  guint n = 0;
  const gchar *text = line->text;
  for (gsize i = start; i < end; i++)
    {
      guint from = static_cast<guint> (i);
      if (!continues (text[i]))
        from_of[n++] = from;
      if (text[i] != '\\')
        {
          g_string_append_c (v.text, text[i]);
          continue;
        }
      gchar c = i + 1 < end ? text[i + 1] : '\0';
      const gchar *known = list ? "sntr\\;" : "sntr\\";
      if (c == '\0' || strchr (known, c) == NULL)
        {
          v.ok = false;
          v.bad = i;
          break;
        }
      const gchar *to = " \n\t\r\\;";
      g_string_append_c (v.text, to[strchr ("sntr\\;", c) - "sntr\\;"]);
      if (list && c == ';')
        {
          /* Kept escaped, one character each: the list splits on the
           * others. */
          from_of[n++] = from + 1;
          g_string_truncate (v.text, v.text->len - 1);
          g_string_append (v.text, "\\;");
        }
      i++;
    }
  g_array_set_size (v.from, n);
  return v;
}

void
free_value (Value *v)
{
  g_string_free (v->text, TRUE);
  g_array_unref (v->from);
}

/* The group kinds that have rules of their own. */
bool
is_app_group (const gchar *name)
{
  for (gsize i = 0; i < TOLVANE_N_APP_GROUPS; i++)
    if (strcmp (name, tolvane_app_groups[i]) == 0)
      return true;
  return false;
}

void
Validator::check_groups ()
{
  const Line *first_header = NULL;
  for (guint i = 0; i < lines_->len && first_header == NULL; i++)
    if (g_array_index (lines_, Line, i).kind == Kind::GROUP)
      first_header = &g_array_index (lines_, Line, i);
  if (first_header == NULL)
    {
      report (TOLVANE_PROBLEM_ERROR, false, NULL, 1, "no-desktop-entry-group",
              "there is no \"Desktop Entry\" group");
      return;
    }
  Group &first = g_array_index (groups_, Group, 0);
  if (strcmp (first.name, G_KEY_FILE_DESKTOP_GROUP) != 0)
    report (TOLVANE_PROBLEM_ERROR, false, first_header, 1,
            "first-group-not-desktop-entry",
            "the first group is \"%s\", not \"Desktop Entry\"", first.name);
  if (!g_hash_table_contains (group_names_, G_KEY_FILE_DESKTOP_GROUP))
    {
      if (strcmp (first.name, G_KEY_FILE_DESKTOP_GROUP) == 0)
        return;
      report (TOLVANE_PROBLEM_ERROR, false, NULL, 1, "no-desktop-entry-group",
              "there is no \"Desktop Entry\" group");
      return;
    }

  gint desktop = GPOINTER_TO_INT (
      g_hash_table_lookup (group_names_, G_KEY_FILE_DESKTOP_GROUP));
  const Line *type = lookup (desktop, G_KEY_FILE_DESKTOP_KEY_TYPE);
  g_autofree gchar *type_value = type != NULL ? value_of (type) : NULL;
  if (g_strcmp0 (type_value, "Application") == 0)
    type_ = APP;
  else if (g_strcmp0 (type_value, "Link") == 0)
    type_ = LINK;
  else if (g_strcmp0 (type_value, "Directory") == 0)
    type_ = DIR;

  guint app_groups = 0;
  for (guint i = 0; i < lines_->len; i++)
    {
      const Line *line = &g_array_index (lines_, Line, i);
      if (line->kind != Kind::GROUP)
        continue;
      const Group &g = g_array_index (groups_, Group, line->group);
      if (g.first != line->group)
        continue;
      group_ = g.name;
      if (strcmp (g.name, G_KEY_FILE_DESKTOP_GROUP) == 0)
        {
          check_group (line->group, kDesktopKeys, G_N_ELEMENTS (kDesktopKeys),
                       false);
          check_desktop_entry (line->group);
        }
      else if (g_str_has_prefix (g.name, kActionPrefix))
        {
          check_group (line->group, kActionKeys, G_N_ELEMENTS (kActionKeys),
                       false);
          if (lookup (line->group, G_KEY_FILE_DESKTOP_KEY_NAME) == NULL)
            report (TOLVANE_PROBLEM_ERROR, false, line, 1, "missing-name",
                    "the group has no Name");
        }
      else if (is_app_group (g.name))
        {
          if (++app_groups > 1)
            report (TOLVANE_PROBLEM_WARNING, false, line, 1,
                    "several-application-groups",
                    "another application group: only the first one of "
                    "\"%s\", \"%s\" and \"%s\" is read",
                    tolvane_app_groups[0], tolvane_app_groups[1],
                    tolvane_app_groups[2]);
          check_group (line->group, kAppKeys, G_N_ELEMENTS (kAppKeys), true);
        }
      else if (!has_x_prefix (g.name) && is_group_name (g.name))
        report (TOLVANE_PROBLEM_ERROR, false, line, 1, "unknown-group",
                "the group \"%s\" is not one of the format's, nor starts "
                "with X-",
                g.name);
    }
  group_ = NULL;
}

gchar *
Validator::value_of (const Line *line) const
{
  Value v = unescape (line, line->value_start, line->length, false);
  gchar *text = v.ok ? g_strdup (v.text->str) : NULL;
  free_value (&v);
  return text;
}

void
Validator::check_group (gint group, const KeySpec *keys, gsize n_keys,
                        bool app_section)
{
  for (guint i = 0; i < lines_->len; i++)
    {
      const Line *line = &g_array_index (lines_, Line, i);
      if (line->kind != Kind::KEY || line->group < 0 ||
          g_array_index (groups_, Group, line->group).first != group ||
          lookup (group, line->key) != line)
        continue;
      g_autofree gchar *base = g_strndup (line->key, strcspn (line->key, "["));
      bool localised = strchr (line->key, '[') != NULL;
      const KeySpec *spec = find_key (keys, n_keys, base);
      guint column = key_column (line);
      if (spec == NULL)
        {
          if (has_x_prefix (base) || !is_format_key (base, strlen (base)))
            continue;
          if (app_section)
            report (TOLVANE_PROBLEM_WARNING, false, line, column,
                    "unknown-application-key",
                    "the application section has no key \"%s\"", base);
          else
            report (TOLVANE_PROBLEM_ERROR, false, line, column, "unknown-key",
                    "the key \"%s\" is not one of the format's, nor starts "
                    "with X-",
                    base);
          continue;
        }
      if (spec->deprecated)
        report (TOLVANE_PROBLEM_WARNING, true, line, column, "deprecated-key",
                "the key \"%s\" is deprecated", base);
      else if ((spec->types & type_) == 0 && keys == kDesktopKeys)
        report (TOLVANE_PROBLEM_ERROR, false, line, column, "key-not-for-type",
                "the key \"%s\" is not one of this Type's keys", base);
      if (localised && spec->type != Type::LOCALESTRING &&
          spec->type != Type::LOCALESTRINGS)
        {
          report (TOLVANE_PROBLEM_ERROR, false, line, column,
                  "localized-key-not-localestring",
                  "the key \"%s\" takes no translation", base);
          continue;
        }
      check_value (line, spec);
    }
}

void
Validator::check_value (const Line *line, const KeySpec *spec)
{
  if (spec->type == Type::STRINGS || spec->type == Type::LOCALESTRINGS)
    {
      check_list (line, spec);
      return;
    }
  Value v = unescape (line, line->value_start, line->length, false);
  if (!v.ok)
    {
      report (TOLVANE_PROBLEM_ERROR, false, line, column_at (line->text, v.bad),
              "invalid-escape",
              "an escape other than \\s, \\n, \\t, \\r and \\\\");
      free_value (&v);
      return;
    }
  check_item (line, spec, v.text->str, value_column (line));
  if (spec->type == Type::STRING && strcmp (spec->name, "Exec") == 0)
    check_exec (line);
  free_value (&v);
}

void
Validator::check_list (const Line *line, const KeySpec *spec)
{
  Value v = unescape (line, line->value_start, line->length, true);
  if (!v.ok)
    {
      report (TOLVANE_PROBLEM_ERROR, false, line, column_at (line->text, v.bad),
              "invalid-escape",
              "an escape other than \\s, \\n, \\t, \\r, \\\\ and \\;");
      free_value (&v);
      return;
    }
  /* Each item with the column of its first character. */
  const gchar *text = v.text->str;
  guint index = 0; // characters so far
  GString *item = g_string_new (NULL);
  guint item_column = value_column (line);
  bool ended = true;
  for (const gchar *p = text; *p != '\0'; p++)
    {
      if (!continues (*p))
        index++;
      if (*p == '\\' && p[1] == ';')
        {
          g_string_append_c (item, ';');
          p++;
          continue;
        }
      if (*p != ';')
        {
          /* A value that is not UTF-8 may start inside a character. */
          if (item->len == 0 && index > 0 && index <= v.from->len)
            item_column = column_at (line->text,
                                     g_array_index (v.from, guint, index - 1));
          g_string_append_c (item, *p);
          ended = false;
          continue;
        }
      if (item->len > 0)
        check_item (line, spec, item->str, item_column);
      g_string_truncate (item, 0);
      ended = true;
    }
  if (item->len > 0)
    check_item (line, spec, item->str, item_column);
  if (!ended)
    report (TOLVANE_PROBLEM_HINT, false, line,
            column_at (line->text, line->length), "list-without-semicolon",
            "the list does not end with a semicolon");
  g_string_free (item, TRUE);
  free_value (&v);
}

/* One string, or one item of a list, against the key's own rules. */
void
Validator::check_item (const Line *line, const KeySpec *spec, const gchar *item,
                       guint column)
{
  for (const gchar *p = item; *p != '\0'; p++)
    if (g_ascii_iscntrl (*p) && *p != '\n' && *p != '\t')
      {
        report (TOLVANE_PROBLEM_ERROR, false, line, column, "control-character",
                "the value holds a control character");
        return;
      }
  const gchar *key = spec->name;
  if (spec->type == Type::BOOLEAN)
    {
      if (strcmp (item, "1") == 0 || strcmp (item, "0") == 0)
        report (TOLVANE_PROBLEM_WARNING, true, line, column,
                "deprecated-boolean",
                "the boolean \"%s\" is deprecated: true or false", item);
      else if (strcmp (item, "true") != 0 && strcmp (item, "false") != 0)
        report (TOLVANE_PROBLEM_ERROR, false, line, column, "invalid-boolean",
                "\"%s\" is not a boolean: true or false", item);
      return;
    }
  if (spec->type == Type::STRING || spec->type == Type::STRINGS)
    for (const gchar *p = item; *p != '\0'; p++)
      if (static_cast<guchar> (*p) >= 0x80)
        {
          report (TOLVANE_PROBLEM_ERROR, false, line, column,
                  "non-ascii-string", "the key \"%s\" takes ASCII text alone",
                  key);
          return;
        }
  if (strcmp (key, "Type") == 0)
    {
      if (strcmp (item, "MimeType") == 0 || strcmp (item, "FSDevice") == 0 ||
          strcmp (item, "ServiceType") == 0)
        report (TOLVANE_PROBLEM_WARNING, true, line, column, "deprecated-type",
                "the Type \"%s\" is deprecated", item);
      else if (type_ == ALL)
        report (TOLVANE_PROBLEM_ERROR, false, line, column, "unknown-type",
                "the Type \"%s\" is not Application, Link or Directory", item);
    }
  else if (strcmp (key, "Version") == 0)
    {
      if (!in_list (kVersions, item))
        report (TOLVANE_PROBLEM_ERROR, false, line, column, "unknown-version",
                "the Version \"%s\" is not one of 1.0 to 1.5", item);
    }
  else if (strcmp (key, "Encoding") == 0)
    {
      if (strcmp (item, "UTF-8") != 0)
        report (TOLVANE_PROBLEM_ERROR, false, line, column,
                "unsupported-encoding", "the Encoding \"%s\" is not UTF-8",
                item);
    }
  else if (strcmp (key, "OnlyShowIn") == 0 || strcmp (key, "NotShowIn") == 0)
    {
      if (!in_list (kDesktops, item) && !has_x_prefix (item))
        report (TOLVANE_PROBLEM_ERROR, false, line, column, "unknown-desktop",
                "\"%s\" is not a registered desktop, nor starts with X-", item);
    }
  else if (strcmp (key, "MimeType") == 0)
    {
      if (!is_mime_type (item))
        report (TOLVANE_PROBLEM_ERROR, false, line, column, "invalid-mime-type",
                "\"%s\" is not a media/subtype pair", item);
    }
  else if (strcmp (key, "Implements") == 0)
    {
      if (!is_dbus_name (item, false))
        report (TOLVANE_PROBLEM_ERROR, false, line, column,
                "invalid-interface-name",
                "\"%s\" is not a D-Bus interface name", item);
    }
  else if (strcmp (key, "Actions") == 0)
    {
      if (!is_format_key (item, strlen (item)))
        report (TOLVANE_PROBLEM_ERROR, false, line, column,
                "invalid-action-name",
                "the action \"%s\" holds a character other than A-Z, a-z, "
                "0-9 and -",
                item);
    }
  else if (strcmp (key, "Icon") == 0)
    {
      if (!g_path_is_absolute (item) &&
          (g_str_has_suffix (item, ".png") || g_str_has_suffix (item, ".svg") ||
           g_str_has_suffix (item, ".xpm")))
        report (TOLVANE_PROBLEM_WARNING, false, line, column,
                "icon-name-with-extension",
                "the icon name \"%s\" ends with its format: an icon's name "
                "has none, a path is absolute",
                item);
    }
  else if (strcmp (key, "Path") == 0 && *item != '\0' &&
           !g_path_is_absolute (item))
    report (TOLVANE_PROBLEM_WARNING, false, line, column, "path-not-absolute",
            "the working folder \"%s\" is not an absolute path: it would "
            "depend on the launcher's own",
            item);
  else if (*item == '\0' &&
           (strcmp (key, "Exec") == 0 || strcmp (key, "TryExec") == 0 ||
            strcmp (key, "URL") == 0 || strcmp (key, "Path") == 0))
    report (TOLVANE_PROBLEM_ERROR, false, line, column, "empty-value",
            "the key \"%s\" is empty", key);
}

void
Validator::check_desktop_entry (gint group)
{
  const Line *header = NULL;
  for (guint i = 0; i < lines_->len && header == NULL; i++)
    {
      const Line *line = &g_array_index (lines_, Line, i);
      if (line->kind == Kind::GROUP && line->group == group)
        header = line;
    }
  if (lookup (group, G_KEY_FILE_DESKTOP_KEY_TYPE) == NULL)
    report (TOLVANE_PROBLEM_ERROR, false, header, 1, "missing-type",
            "the group has no Type");
  if (lookup (group, G_KEY_FILE_DESKTOP_KEY_NAME) == NULL)
    report (TOLVANE_PROBLEM_ERROR, false, header, 1, "missing-name",
            "the group has no Name");
  const Line *dbus = lookup (group, "DBusActivatable");
  g_autofree gchar *dbus_value = dbus != NULL ? value_of (dbus) : NULL;
  bool activatable = g_strcmp0 (dbus_value, "true") == 0;
  if (type_ == APP && !activatable &&
      lookup (group, G_KEY_FILE_DESKTOP_KEY_EXEC) == NULL)
    report (TOLVANE_PROBLEM_ERROR, false, header, 1, "missing-exec",
            "the application has no Exec, nor DBusActivatable=true");
  if (type_ == LINK && lookup (group, G_KEY_FILE_DESKTOP_KEY_URL) == NULL)
    report (TOLVANE_PROBLEM_ERROR, false, header, 1, "missing-url",
            "the link has no URL");
  const gchar *extension = type_ == DIR ? ".directory" : ".desktop";
  if (name_ != NULL && !g_str_has_suffix (name_, extension))
    report (TOLVANE_PROBLEM_ERROR, false, NULL, 1, "file-name-extension",
            "the file's name \"%s\" does not end with %s", name_, extension);
  if (activatable && name_ != NULL)
    {
      g_autofree gchar *id = g_strdup (name_);
      if (g_str_has_suffix (id, ".desktop"))
        id[strlen (id) - strlen (".desktop")] = '\0';
      if (!is_dbus_name (id, true))
        report (TOLVANE_PROBLEM_ERROR, false, dbus, value_column (dbus),
                "file-name-not-bus-name",
                "with DBusActivatable=true the file's name \"%s\" is a D-Bus "
                "well-known name followed by .desktop",
                name_);
    }
  const Line *only = lookup (group, G_KEY_FILE_DESKTOP_KEY_ONLY_SHOW_IN);
  const Line *not_in = lookup (group, G_KEY_FILE_DESKTOP_KEY_NOT_SHOW_IN);
  if (only != NULL && not_in != NULL)
    {
      const Line *later = only->number > not_in->number ? only : not_in;
      report (TOLVANE_PROBLEM_ERROR, false, later, key_column (later),
              "only-and-not-show-in",
              "OnlyShowIn and NotShowIn are both in the group: one of them "
              "at most");
    }
  check_comments (group);
  check_categories (group);
  check_actions (group);
}

/* A Comment that says no more than the Name, in any language. */
void
Validator::check_comments (gint group)
{
  for (guint i = 0; i < lines_->len; i++)
    {
      const Line *line = &g_array_index (lines_, Line, i);
      if (line->kind != Kind::KEY || line->group < 0 ||
          g_array_index (groups_, Group, line->group).first != group ||
          !g_str_has_prefix (line->key, G_KEY_FILE_DESKTOP_KEY_COMMENT) ||
          lookup (group, line->key) != line)
        continue;
      const gchar *locale = line->key + strlen (G_KEY_FILE_DESKTOP_KEY_COMMENT);
      if (*locale != '\0' && *locale != '[')
        continue;
      g_autofree gchar *comment = value_of (line);
      static const gchar *const others[] = {
        G_KEY_FILE_DESKTOP_KEY_NAME, G_KEY_FILE_DESKTOP_KEY_GENERIC_NAME
      };
      for (const gchar *other : others)
        {
          g_autofree gchar *key = g_strconcat (other, locale, NULL);
          const Line *same = lookup (group, key);
          g_autofree gchar *value = same != NULL ? value_of (same) : NULL;
          if (comment != NULL && value != NULL &&
              g_ascii_strcasecmp (comment, value) == 0)
            {
              report (TOLVANE_PROBLEM_WARNING, false, line, value_column (line),
                      "comment-same-as-name",
                      "the comment says no more than %s", key);
              break;
            }
        }
    }
}

void
Validator::check_categories (gint group)
{
  const Line *line = lookup (group, G_KEY_FILE_DESKTOP_KEY_CATEGORIES);
  if (line == NULL)
    return;
  Value v = unescape (line, line->value_start, line->length, true);
  if (!v.ok)
    {
      free_value (&v);
      return;
    }
  g_auto (GStrv) items = g_strsplit (v.text->str, ";", -1);
  /* Audio and Video belong under AudioVideo, not beside it. */
  guint main = 0;
  bool audio_video = g_strv_contains (items, "AudioVideo");
  for (gchar **item = items; *item != NULL; item++)
    if (in_list (kMainCategories, *item) &&
        !(audio_video &&
          (strcmp (*item, "Audio") == 0 || strcmp (*item, "Video") == 0)))
      main++;
  bool only = lookup (group, G_KEY_FILE_DESKTOP_KEY_ONLY_SHOW_IN) != NULL;
  gsize offset = 0; // characters into the value
  for (gchar **item = items; *item != NULL; item++)
    {
      const gchar *name = *item;
      guint column =
          column_at (line->text, offset < v.from->len
                                     ? g_array_index (v.from, guint, offset)
                                     : line->length);
      offset += g_utf8_strlen (name, -1) + 1;
      if (*name == '\0' || has_x_prefix (name) ||
          in_list (kMainCategories, name))
        continue;
      if (in_list (kReservedCategories, name))
        {
          if (!only)
            report (TOLVANE_PROBLEM_ERROR, false, line, column,
                    "reserved-category-without-only-show-in",
                    "the reserved category \"%s\" needs OnlyShowIn", name);
          continue;
        }
      const Additional *additional = NULL;
      for (gsize i = 0; i < G_N_ELEMENTS (kAdditionalCategories); i++)
        if (strcmp (kAdditionalCategories[i].name, name) == 0)
          additional = &kAdditionalCategories[i];
      if (additional == NULL)
        {
          report (
              TOLVANE_PROBLEM_ERROR, false, line, column, "unknown-category",
              "\"%s\" is not a registered category, nor starts with X-", name);
          continue;
        }
      if (*additional->under == '\0')
        continue;
      g_auto (GStrv) under = g_strsplit (additional->under, ";", -1);
      bool found = false;
      for (gchar **u = under; *u != NULL; u++)
        found = found || g_strv_contains (items, *u);
      if (!found)
        report (TOLVANE_PROBLEM_HINT, false, line, column,
                "category-without-main",
                "the category \"%s\" comes with one of %s", name,
                additional->under);
    }
  if (main == 0)
    report (TOLVANE_PROBLEM_HINT, false, line, value_column (line),
            "no-main-category", "no main category among the Categories");
  else if (main > 1)
    report (TOLVANE_PROBLEM_HINT, false, line, value_column (line),
            "several-main-categories",
            "more than one main category: the entry may show in more than "
            "one menu");
  free_value (&v);
}

void
Validator::check_actions (gint group)
{
  const Line *line = lookup (group, G_KEY_FILE_DESKTOP_KEY_ACTIONS);
  g_auto (GStrv) actions = NULL;
  if (line != NULL)
    {
      Value v = unescape (line, line->value_start, line->length, true);
      if (v.ok)
        actions = g_strsplit (v.text->str, ";", -1);
      free_value (&v);
    }
  if (actions != NULL)
    {
      gsize offset = 0;
      for (gchar **action = actions; *action != NULL; action++)
        {
          guint column = column_at (line->text, line->value_start + offset);
          offset += strlen (*action) + 1;
          if (**action == '\0')
            continue;
          g_autofree gchar *name = g_strconcat (kActionPrefix, *action, NULL);
          if (!g_hash_table_contains (group_names_, name))
            report (TOLVANE_PROBLEM_ERROR, false, line, column,
                    "missing-action-group",
                    "the action \"%s\" has no group \"%s\"", *action, name);
        }
    }
  for (guint i = 0; i < lines_->len; i++)
    {
      const Line *header = &g_array_index (lines_, Line, i);
      if (header->kind != Kind::GROUP)
        continue;
      const Group &g = g_array_index (groups_, Group, header->group);
      if (g.first != header->group || !g_str_has_prefix (g.name, kActionPrefix))
        continue;
      const gchar *id = g.name + strlen (kActionPrefix);
      if (actions == NULL || !g_strv_contains (actions, id))
        report (TOLVANE_PROBLEM_WARNING, false, header, 1,
                "unlisted-action-group",
                "Actions does not list the action \"%s\", so its group is "
                "ignored",
                id);
      else if (lookup (header->group, G_KEY_FILE_DESKTOP_KEY_EXEC) == NULL)
        {
          const Line *dbus = lookup (group, "DBusActivatable");
          g_autofree gchar *value = dbus != NULL ? value_of (dbus) : NULL;
          if (g_strcmp0 (value, "true") != 0)
            report (TOLVANE_PROBLEM_ERROR, false, header, 1, "missing-exec",
                    "the action has no Exec, nor DBusActivatable=true");
        }
    }
}

/* The code of each strict-mode error of the Exec line. */
const gchar *
exec_code (gint code)
{
  switch (code)
    {
    case TOLVANE_EXEC_ERROR_UNTERMINATED_QUOTE:
      return "exec-unterminated-quote";
    case TOLVANE_EXEC_ERROR_EMPTY:
      return "exec-empty";
    case TOLVANE_EXEC_ERROR_FIELD_CODE_IN_QUOTES:
      return "exec-field-code-in-quotes";
    case TOLVANE_EXEC_ERROR_UNKNOWN_FIELD_CODE:
      return "exec-unknown-field-code";
    case TOLVANE_EXEC_ERROR_RESERVED_CHARACTER:
      return "exec-reserved-character";
    case TOLVANE_EXEC_ERROR_SEVERAL_FILE_CODES:
      return "exec-several-file-codes";
    case TOLVANE_EXEC_ERROR_LIST_CODE_NOT_ALONE:
      return "exec-list-code-not-alone";
    case TOLVANE_EXEC_ERROR_EQUALS_IN_PROGRAM:
      return "exec-equals-in-program";
    case TOLVANE_EXEC_ERROR_TOO_LONG:
      return "exec-too-long";
    default:
      return "exec-invalid";
    }
}

void
Validator::check_exec (const Line *line)
{
  Value v = unescape (line, line->value_start, line->length, false);
  if (!v.ok || v.text->len == 0)
    {
      free_value (&v);
      return;
    }
  /* The column in the line of the value's character @n, from 1. */
  auto column_of = [&] (guint n) {
    if (n == 0 || n > v.from->len)
      return column_at (line->text, n == 0 ? line->value_start : line->length);
    return column_at (line->text, g_array_index (v.from, guint, n - 1));
  };
  g_autoptr (GError) error = NULL;
  guint column = 0;
  if (!tolvane_exec_line_check (v.text->str, TRUE, &column, &error))
    {
      g_autofree gchar *message = g_strdup (error->message);
      if (gchar *at = g_strrstr (message, " at column "))
        *at = '\0';
      report (TOLVANE_PROBLEM_ERROR, false, line, column_of (column),
              exec_code (error->code), "Exec: %s", message);
    }
  guint n = 0;
  for (const gchar *p = v.text->str; *p != '\0'; p++)
    {
      if (!continues (*p))
        n++;
      if (*p != '%')
        continue;
      if (p[1] != '\0' && strchr ("dDnNvm", p[1]) != NULL)
        report (TOLVANE_PROBLEM_WARNING, true, line, column_of (n),
                "deprecated-field-code",
                "Exec: the field code %%%c is deprecated", p[1]);
      if (p[1] != '\0')
        {
          p++;
          n++;
        }
    }
  free_value (&v);
}

void
Validator::check_load ()
{
  /* The first error already says where the file goes wrong. */
  if (errors_)
    return;
  g_autoptr (GError) error = NULL;
  g_autoptr (GCorvelEntry) entry =
      tolvane_entry_load_data (data_, length_, G_KEY_FILE_NONE, &error);
  if (entry == NULL)
    report (TOLVANE_PROBLEM_ERROR, false, NULL, 1, "load-failed",
            "the entry does not load: %s", error->message);
}

gint
by_place (gconstpointer a, gconstpointer b)
{
  const Stored *x = static_cast<const Stored *> (a);
  const Stored *y = static_cast<const Stored *> (b);
  if (x->problem.line != y->problem.line)
    return x->problem.line < y->problem.line ? -1 : 1;
  if (x->problem.column != y->problem.column)
    return x->problem.column < y->problem.column ? -1 : 1;
  return x->order < y->order ? -1 : x->order > y->order;
}

gboolean
Validator::run (TolvaneProblemFunc func, gpointer user_data)
{
  read_lines ();
  check_groups ();
  check_load ();
  g_array_sort (problems_, by_place);
  if (func != NULL)
    for (guint i = 0; i < problems_->len; i++)
      func (&g_array_index (problems_, Stored, i).problem, user_data);
  return !errors_;
}
} // namespace

/**
 * tolvane_validate_data:
 * @data: the text of a desktop entry
 * @length: the size of @data in bytes, or (gsize) -1 if @data is
 *   NUL-terminated
 * @flags: which problems to report
 * @func: (scope call) (nullable): called for each problem, or %NULL
 * @user_data: data for @func
 * @error: return location for a #GError, or %NULL
 *
 * Checks the entry held in @data by the rules of the
 * [module's description][tolvane-launcher-validate], calling @func for
 * each problem in the order of the text. The rules that need the file's
 * name (`DBusActivatable`) are left out. Text of more than
 * %TOLVANE_ENTRY_MAX_SIZE bytes is %G_FILE_ERROR_FAILED, as for
 * tolvane_entry_load_data().
 *
 * Returns: %TRUE if no problem is an error; %FALSE if one is, or with
 *   @error set when the text is too large
 */
gboolean
tolvane_validate_data (const gchar *data, gsize length,
                       TolvaneValidateFlags flags, TolvaneProblemFunc func,
                       gpointer user_data, GError **error)
{
  tolvane_return_val_if_fail (data != NULL, FALSE);
  tolvane_return_val_if_fail (error == NULL || *error == NULL, FALSE);

  if (length == (gsize) -1)
    length = strnlen (data, TOLVANE_ENTRY_MAX_SIZE + 1);
  if (length > TOLVANE_ENTRY_MAX_SIZE)
    {
      g_set_error_literal (error, G_FILE_ERROR, G_FILE_ERROR_FAILED,
                           TOLVANE_TOO_LARGE);
      return FALSE;
    }
  Validator validator (data, length, NULL, flags);
  return validator.run (func, user_data);
}

/**
 * tolvane_validate:
 * @path: (type filename): the path of a desktop entry file
 * @flags: which problems to report
 * @func: (scope call) (nullable): called for each problem, or %NULL
 * @user_data: data for @func
 * @error: return location for a #GError, or %NULL
 *
 * Reads the file at @path as tolvane_entry_load() does and checks it by
 * the rules of the [module's description][tolvane-launcher-validate],
 * calling @func for each problem in the order of the file.
 *
 * Returns: %TRUE if no problem is an error; %FALSE if one is, or with
 *   @error set when the file cannot be read, for the load's reasons
 */
gboolean
tolvane_validate (const gchar *path, TolvaneValidateFlags flags,
                  TolvaneProblemFunc func, gpointer user_data, GError **error)
{
  tolvane_return_val_if_fail (path != NULL, FALSE);
  tolvane_return_val_if_fail (error == NULL || *error == NULL, FALSE);

  gsize length = 0;
  g_autofree gchar *data = tolvane_read_entry_file (path, &length, error);
  if (data == NULL)
    return FALSE;
  g_autofree gchar *name = g_path_get_basename (path);
  Validator validator (data, length, name, flags);
  return validator.run (func, user_data);
}

/**
 * tolvane_exec_check:
 * @entry: a #GCorvelEntry
 * @group: (nullable): the group whose `Exec` to check, or %NULL for
 *   "Desktop Entry"
 * @flags: strict or lenient, as for tolvane_entry_exec_argv()
 * @error: return location for a #GError, or %NULL
 *
 * Whether tolvane_entry_exec_argv() gives @group's `Exec` line a command,
 * without making one: the same errors, in %TOLVANE_EXEC_ERROR, for the
 * same lines.
 *
 * Returns: %TRUE if the line gives a command; %FALSE with @error set
 */
gboolean
tolvane_exec_check (GCorvelEntry *entry, const gchar *group,
                    TolvaneExecFlags flags, GError **error)
{
  tolvane_return_val_if_fail (entry != NULL, FALSE);
  tolvane_return_val_if_fail (error == NULL || *error == NULL, FALSE);

  guint column = 0;
  return tolvane_exec_group_check (
      entry, group != NULL ? group : G_KEY_FILE_DESKTOP_GROUP, flags, &column,
      error);
}
