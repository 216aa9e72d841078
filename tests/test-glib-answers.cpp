// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// Values whose answer changes between GLib releases: invalid and trailing
// escapes, and translations read under a given language. The library hands
// GKeyFile's answer on, whatever the release, so each case is read through
// the library and through GKeyFile directly, on the running GLib, and both
// must give the same answer and log the same messages (GLib's own, if any).
// Each case prints the answer it saw.
#include "support.h"

#include <cstdio>

namespace
{
enum class Query
{
  kText,       // g_corvel_entry_value
  kList,       // g_corvel_entry_strv_value
  kTranslated, // g_corvel_entry_get_locale_string
};

struct AnswerCase
{
  const char *name;
  const char *lines; // of the "Desktop Entry" group
  Query query;
  const char *key;
  // The language environment of the load and the query: LANGUAGE and LANG,
  // NULL for unset. LC_ALL and LC_MESSAGES are unset.
  const char *language, *lang;
  friend void PrintTo (const AnswerCase &c, std::ostream *os) { *os << c.name; }
};

constexpr const char *kGroup = "Desktop Entry";

std::string
describe (gchar *value)
{
  auto text = take (value);
  return text ? "'" + *text + "'" : "NULL";
}

std::string
describe (gchar **list, gsize length)
{
  auto items = take (list);
  if (!items)
    return "NULL, length " + std::to_string (length);
  std::string joined = "[";
  for (const std::string &item : *items)
    joined += (joined.size () > 1 ? ", '" : "'") + item + "'";
  return joined + "], length " + std::to_string (length);
}

std::string
describe (const std::vector<LogRecord> &logs)
{
  std::string out;
  for (const LogRecord &r : logs)
    out += " + " + r.domain.value_or ("(no domain)") +
           (r.level & G_LOG_LEVEL_CRITICAL  ? "-CRITICAL: "
            : r.level & G_LOG_LEVEL_WARNING ? "-WARNING: "
                                            : "-OTHER: ") +
           r.message;
  return out;
}

// @answer for the log, with its control characters spelt out.
std::string
printable (const std::string &answer)
{
  std::string out;
  for (char c : answer)
    out += c == '\n'   ? "<LF>"
           : c == '\t' ? "<TAB>"
           : c == '\r' ? "<CR>"
                       : std::string (1, c);
  return out;
}

std::string
glibs_answer (const AnswerCase &c, const std::string &text)
{
  g_autoptr (GKeyFile) kf = g_key_file_new ();
  EXPECT_TRUE (g_key_file_load_from_data (kf, text.data (), text.size (),
                                          G_KEY_FILE_NONE, NULL));
  gsize length = 99;
  gchar **list;
  switch (c.query)
    {
    case Query::kText:
      return describe (g_key_file_get_string (kf, kGroup, c.key, NULL));
    case Query::kList:
      list = g_key_file_get_string_list (kf, kGroup, c.key, &length, NULL);
      return describe (list, length);
    case Query::kTranslated:
      break;
    }
  return describe (
      g_key_file_get_locale_string (kf, kGroup, c.key, NULL, NULL));
}

std::string
our_answer (const AnswerCase &c, const std::string &text)
{
  EntryPtr entry = entry_from (text);
  gsize length = 99;
  gchar **list;
  switch (c.query)
    {
    case Query::kText:
      return describe (g_corvel_entry_value (entry.get (), kGroup, c.key));
    case Query::kList:
      list = g_corvel_entry_strv_value (entry.get (), kGroup, c.key, &length);
      return describe (list, length);
    case Query::kTranslated:
      break;
    }
  return describe (
      g_corvel_entry_get_locale_string (entry.get (), kGroup, c.key));
}

class GLibAnswer : public LogTest,
                   public ::testing::WithParamInterface<AnswerCase>
{
};

TEST_P (GLibAnswer, IsGKeyFilesOnTheRunningGLib)
{
  const AnswerCase &c = GetParam ();
  ScopedEnv language ("LANGUAGE", c.language), lang ("LANG", c.lang),
      lc_all ("LC_ALL", NULL), lc_messages ("LC_MESSAGES", NULL);
  const std::string text = std::string ("[Desktop Entry]\n") + c.lines;

  const std::string glibs = glibs_answer (c, text);
  const std::vector<LogRecord> glibs_logs = take_logs ();
  const std::string ours = our_answer (c, text);
  const std::vector<LogRecord> our_logs = take_logs ();

  EXPECT_EQ (ours, glibs);
  EXPECT_EQ (describe (our_logs), describe (glibs_logs));
  g_autofree gchar *stripped = g_strstrip (g_strdup (c.lines));
  g_auto (GStrv) split = g_strsplit (stripped, "\n", -1);
  g_autofree gchar *lines = g_strjoinv (" | ", split);
  printf ("GLib %u.%u.%u, LANGUAGE=%s LANG=%s: %s -> %s%s\n",
          glib_major_version, glib_minor_version, glib_micro_version,
          c.language ? c.language : "(unset)", c.lang ? c.lang : "(unset)",
          lines, printable (ours).c_str (), describe (our_logs).c_str ());
}

// Plain reads do not depend on the language; the environment is left
// unset for them.
const AnswerCase kAnswerCases[] = {
  // Invalid escapes in a plain string, and a trailing backslash: GLib
  // before 2.77.3 gives the text, later releases NULL.
  { "invalid_escape_q", "Comment=a\\qb\n", Query::kText, "Comment", NULL,
    NULL },
  { "separator_escape_in_a_string", "Comment=a\\;b\n", Query::kText, "Comment",
    NULL, NULL },
  { "trailing_backslash", "Comment=abc\\\n", Query::kText, "Comment", NULL,
    NULL },
  // Both at once: GLib before 2.77.3 also warns that one GError was set
  // over another.
  { "invalid_and_trailing_escape", "Icon=foo\\i\\\n", Query::kText, "Icon",
    NULL, NULL },
  // The escapes every release reads alike.
  { "space_escape", "Comment=\\sa\\sb\n", Query::kText, "Comment", NULL, NULL },
  { "newline_tab_return_escapes", "Comment=a\\nb\\tc\\rd\n", Query::kText,
    "Comment", NULL, NULL },
  { "backslash_escape", "Comment=a\\\\b\n", Query::kText, "Comment", NULL,
    NULL },
  // Lists: "\;" is the separator's escape there.
  { "list_separator_escape", "Categories=a\\;b;c;\n", Query::kList,
    "Categories", NULL, NULL },
  { "list_escapes", "Categories=\\sa;b\\tc;d\\\\;\n", Query::kList,
    "Categories", NULL, NULL },
  { "list_invalid_escape", "Categories=a\\qb;c;\n", Query::kList, "Categories",
    NULL, NULL },
  { "list_trailing_backslash", "Categories=a;b\\\n", Query::kList, "Categories",
    NULL, NULL },
  { "list_empty_items", "Categories=;a;;b\n", Query::kList, "Categories", NULL,
    NULL },
  // A translation with an invalid escape: GLib before 2.77.3 gives its
  // text, later releases the untranslated value. An untranslated value
  // with an invalid escape and no translation is left out: GLib 2.74 leaks
  // an error there, which the sanitizer and valgrind runs would report.
  { "translation_with_separator_escape", "Name=Hello\nName[de]=Hallo\\;Welt\n",
    Query::kTranslated, "Name", "de", NULL },
  { "translation_with_trailing_backslash", "Name=Hello\nName[de]=Hallo\\\n",
    Query::kTranslated, "Name", "de", NULL },
  { "translation_with_space_escape", "Name=Hello\nName[de]=Hallo\\sWelt\n",
    Query::kTranslated, "Name", "de", NULL },
  // Name[C] in the C locale: GLib before 2.83.4 gives it, later releases
  // the plain Name.
  { "c_translation_under_lang_c", "Name=Plain\nName[C]=C name\n",
    Query::kTranslated, "Name", NULL, "C" },
  { "c_translation_with_nothing_set", "Name=Plain\nName[C]=C name\n",
    Query::kTranslated, "Name", NULL, NULL },
  { "c_translation_under_lang_c_utf8", "Name=Plain\nName[C]=C name\n",
    Query::kTranslated, "Name", NULL, "C.UTF-8" },
  // Any locale that the file has no translation for ends its languages
  // with C too: GLib 2.74 gives Name[C] here as well.
  { "c_translation_under_an_untranslated_locale",
    "Name=Plain\nName[C]=C name\nName[fr]=Nom\n", Query::kTranslated, "Name",
    NULL, "de_DE.UTF-8" },
};
INSTANTIATE_TEST_SUITE_P (Table, GLibAnswer, ::testing::ValuesIn (kAnswerCases),
                          CaseName ());
} // namespace
