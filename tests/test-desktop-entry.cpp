// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The fixed-key accessors of the "Desktop Entry" group.
#include "support.h"

#include <variant>

namespace
{
using TextFn = gchar *(*) (GCorvelEntry *);
using ListFn = gchar **(*) (GCorvelEntry *, gsize *);
using BoolFn = bool (*) (GCorvelEntry *);

struct Accessor
{
  const char *name;
  const char *key;
  std::variant<TextFn, ListFn, BoolFn> fn;
  const char *query; // the generic query that reports a NULL entry
};

#define TEXT(fn, key)                                                          \
  {                                                                            \
#fn, key, TextFn(fn), "g_corvel_entry_value"                               \
  }
#define LIST(fn, key)                                                          \
  {                                                                            \
#fn, key, ListFn(fn), "g_corvel_entry_strv_value"                          \
  }
#define BOOL(fn, key)                                                          \
  {                                                                            \
#fn, key, BoolFn(fn), "g_corvel_entry_bool_value"                          \
  }

const Accessor kAccessors[] = {
  TEXT (g_corvel_entry_get_app_type, "Type"),
  TEXT (g_corvel_entry_get_version, "Version"),
  TEXT (g_corvel_entry_get_name_unlocalized, "Name"),
  TEXT (g_corvel_entry_get_generic_name, "GenericName"),
  TEXT (g_corvel_entry_get_comment, "Comment"),
  TEXT (g_corvel_entry_get_icon, "Icon"),
  TEXT (g_corvel_entry_get_try_exec, "TryExec"),
  TEXT (g_corvel_entry_get_exec, "Exec"),
  TEXT (g_corvel_entry_get_path, "Path"),
  TEXT (g_corvel_entry_get_startup_wm_class, "StartupWMClass"),
  TEXT (g_corvel_entry_get_url, "URL"),
  TEXT (g_corvel_entry_get_x_vorlo_service, "X-Vorlo-Service"),
  TEXT (g_corvel_entry_get_service_exec, "X-Service-Exec"),
  TEXT (g_corvel_entry_x_vorlo_object_path, "X-Vorlo-Object-Path"),
  TEXT (g_corvel_entry_get_x_vorlo_method, "X-Vorlo-Method"),
  TEXT (g_corvel_entry_get_x_orvo_single_instance, "X-Orvo-Signle-Instance"),
  LIST (g_corvel_entry_get_only_show_in, "OnlyShowIn"),
  LIST (g_corvel_entry_get_not_show_in, "NotShowIn"),
  LIST (g_corvel_entry_get_mime_type, "MimeType"),
  LIST (g_corvel_entry_get_categories, "Categories"),
  BOOL (g_corvel_entry_get_no_display, "NoDisplay"),
  BOOL (g_corvel_entry_get_hidden, "Hidden"),
  BOOL (g_corvel_entry_get_startup_notify, "StartupNotify"),
  BOOL (g_corvel_entry_get_terminal, "Terminal"),
};

// A "Desktop Entry" group where every accessor's key has a value of its
// own, except @omit; another group repeats every key so that reading the
// wrong group shows.
std::string
fixture (const char *omit = nullptr)
{
  std::string text = "[Desktop Entry]\n";
  std::string decoy = "[Other]\n";
  for (const Accessor &a : kAccessors)
    {
      std::string value = std::holds_alternative<BoolFn> (a.fn)
                              ? "true"
                              : std::string ("v-") + a.key + ";w;";
      if (omit == nullptr || strcmp (omit, a.key) != 0)
        text += std::string (a.key) + "=" + value + "\n";
      decoy += std::string (a.key) + "=" + value + "\n";
    }
  return text + decoy;
}

// Calls @a and describes its answer as text: "NULL", the string, the list
// joined by '|' with its length, or "0"/"1".
std::string
answer (const Accessor &a, GCorvelEntry *entry)
{
  if (auto text = std::get_if<TextFn> (&a.fn))
    return take ((*text) (entry)).value_or ("NULL");
  if (auto list = std::get_if<ListFn> (&a.fn))
    {
      gsize length = 99;
      auto items = take ((*list) (entry, &length));
      if (!items)
        return "NULL";
      std::string joined = std::to_string (length) + ":";
      for (const std::string &item : *items)
        joined += item + "|";
      return joined;
    }
  bool value = std::get<BoolFn> (a.fn) (entry);
  unsigned char byte;
  memcpy (&byte, &value, 1);
  return std::to_string (byte);
}

std::string
expected (const Accessor &a)
{
  if (std::holds_alternative<TextFn> (a.fn))
    return std::string ("v-") + a.key + ";w;";
  if (std::holds_alternative<ListFn> (a.fn))
    return std::string ("2:v-") + a.key + "|w|";
  return "1";
}

std::string
absent (const Accessor &a)
{
  return std::holds_alternative<BoolFn> (a.fn) ? "0" : "NULL";
}

class DesktopEntry : public LogTest
{
};

TEST_F (DesktopEntry, EachAccessorReadsItsOwnKey)
{
  EntryPtr full = entry_from (fixture ());
  for (const Accessor &a : kAccessors)
    {
      SCOPED_TRACE (a.name);
      EXPECT_EQ (answer (a, full.get ()), expected (a));
      EntryPtr without = entry_from (fixture (a.key));
      EXPECT_EQ (answer (a, without.get ()), absent (a));
    }
}

TEST_F (DesktopEntry, FileWithoutTheGroupAnswersNothing)
{
  EntryPtr entry = entry_from (
      "[Other]\nType=Application\nTerminal=true\nSupportMimeParents=true\n");
  for (const Accessor &a : kAccessors)
    {
      SCOPED_TRACE (a.name);
      EXPECT_EQ (answer (a, entry.get ()), absent (a));
    }
  EXPECT_FALSE (g_corvel_entry_get_support_mime_parents (entry.get ()));
}

TEST_F (DesktopEntry, NullEntryIsReportedByTheGenericQuery)
{
  for (const Accessor &a : kAccessors)
    {
      SCOPED_TRACE (a.name);
      EXPECT_EQ (answer (a, NULL), absent (a));
      expect_one_log (G_LOG_LEVEL_CRITICAL,
                      assertion (a.query, "entry != NULL"));
    }
}

TEST_F (DesktopEntry, BooleansReadAsFalseAreFalse)
{
  EntryPtr entry = entry_from ("[Desktop Entry]\nTerminal=false\n"
                               "Hidden=yes\nNoDisplay=1\n");
  EXPECT_FALSE (g_corvel_entry_get_terminal (entry.get ()));
  EXPECT_FALSE (g_corvel_entry_get_hidden (entry.get ()));
  EXPECT_TRUE (g_corvel_entry_get_no_display (entry.get ()));
  EXPECT_FALSE (g_corvel_entry_get_startup_notify (entry.get ()));
}

TEST_F (DesktopEntry, SingleInstanceKeepsItsStoredSpelling)
{
  EntryPtr entry =
      entry_from ("[Desktop Entry]\nX-Orvo-Single-Instance=true\n");
  EXPECT_EQ (take (g_corvel_entry_get_x_orvo_single_instance (entry.get ())),
             std::nullopt);
}

TEST_F (DesktopEntry, SupportMimeParentsDefaultsToTrue)
{
  struct Case
  {
    const char *text;
    bool want;
  } cases[] = {
    { "[Desktop Entry]\nName=x\n", true },
    { "[Desktop Entry]\nSupportMimeParents=true\n", true },
    { "[Desktop Entry]\nSupportMimeParents=false\n", false },
    { "[Desktop Entry]\nSupportMimeParents=often\n", false },
    { "[Other]\nSupportMimeParents=true\n", false },
  };
  for (const Case &c : cases)
    {
      SCOPED_TRACE (c.text);
      EXPECT_EQ (
          g_corvel_entry_get_support_mime_parents (entry_from (c.text).get ()),
          c.want);
    }

  EXPECT_FALSE (g_corvel_entry_get_support_mime_parents (NULL));
  expect_one_log (
      G_LOG_LEVEL_CRITICAL,
      assertion ("g_corvel_entry_get_support_mime_parents", "entry != NULL"));
}

} // namespace
