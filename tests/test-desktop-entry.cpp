// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The fixed-key accessors of the "Desktop Entry" group.
#include "support.h"

namespace
{
// Checks the accessors that read fixed keys of [Desktop Entry]. One table runs each accessor
// through the same situations: its key present and then removed, its group missing, and a NULL
// entry. Separate cases cover what single accessors do differently, such as ignoring translations
// or defaulting to true. LogTest adds the check that nothing was logged beyond what a case takes.
class DesktopEntry : public LogTest
{
};

// One case per accessor of the group, named after its function.
class DesktopAccessor : public LogTest,
                        public ::testing::WithParamInterface<TolvaneAccessor>
{
};

TEST_P (DesktopAccessor, ReadsItsOwnKey)
{
  expect_reads_own_key (GetParam (), "X-Application");
}

TEST_P (DesktopAccessor, FileWithoutTheGroupAnswersNothing)
{
  // The true values sit in the wrong group. SupportMimeParents answers false here, as its default
  // of true needs the group to exist.
  EntryPtr entry = entry_from (
      "[Other]\nType=Application\nTerminal=true\nSupportMimeParents=true\n");
  EXPECT_EQ (answer (GetParam (), entry.get ()), neutral_answer (GetParam ()));
}

TEST_P (DesktopAccessor, NullEntryIsReportedByTheGenericQuery)
{
  EXPECT_EQ (answer (GetParam (), NULL), neutral_answer (GetParam ()));
  EXPECT_EQ (take_critical_messages (), null_entry_messages (GetParam ()));
}

INSTANTIATE_TEST_SUITE_P (
    Table, DesktopAccessor,
    ::testing::ValuesIn (accessors_of (TOLVANE_FAMILY_DESKTOP)), CaseName ());

TEST_F (DesktopEntry, NameUnlocalizedIgnoresTheLanguage)
{
  // Set before the load, because the entry keeps the translations of the languages current at that
  // time.
  ScopedEnv language ("LANGUAGE", "de");
  EntryPtr entry =
      entry_from ("[Desktop Entry]\nName=Editor\nName[de]=Bearbeiter\n");
  // Shows first that the translation was loaded; otherwise the plain name below would prove
  // nothing.
  EXPECT_EQ (take (g_corvel_entry_get_locale_string (entry.get (),
                                                     "Desktop Entry", "Name")),
             "Bearbeiter");
  EXPECT_EQ (take (g_corvel_entry_get_name_unlocalized (entry.get ())),
             "Editor");
}

TEST_F (DesktopEntry, BooleansReadAsFalseAreFalse)
{
  // A value of yes is no key-file boolean and reads as false, while 1 reads as true. StartupNotify
  // is left out to cover the absent key.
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
  // Key names are matched exactly, so a getter that looks up another spelling finds nothing.
  EXPECT_EQ (take (g_corvel_entry_get_x_orvo_single_instance (entry.get ())),
             std::nullopt);
}

struct MimeParentsCase
{
  const char *name, *text;
  bool want;
  friend void PrintTo (const MimeParentsCase &c, std::ostream *os)
  {
    *os << c.name;
  }
};

class SupportMimeParents : public LogTest,
                           public ::testing::WithParamInterface<MimeParentsCase>
{
};

TEST_P (SupportMimeParents, DefaultsToTrueInItsGroup)
{
  EXPECT_EQ (g_corvel_entry_get_support_mime_parents (
                 entry_from (GetParam ().text).get ()),
             GetParam ().want);
}

// The default covers a missing key and not a bad value: often is present but unreadable as a
// boolean, and gives false.
const MimeParentsCase kMimeParentsCases[] = {
  { "missing", "[Desktop Entry]\nName=x\n", true },
  { "true", "[Desktop Entry]\nSupportMimeParents=true\n", true },
  { "false", "[Desktop Entry]\nSupportMimeParents=false\n", false },
  { "not_a_boolean", "[Desktop Entry]\nSupportMimeParents=often\n", false },
  { "no_group", "[Other]\nSupportMimeParents=true\n", false },
};
INSTANTIATE_TEST_SUITE_P (Table, SupportMimeParents,
                          ::testing::ValuesIn (kMimeParentsCases), CaseName ());

TEST_F (DesktopEntry, SupportMimeParentsOnANullEntryIsReportedByItself)
{
  EXPECT_FALSE (g_corvel_entry_get_support_mime_parents (NULL));
  expect_one_log (
      G_LOG_LEVEL_CRITICAL,
      assertion ("g_corvel_entry_get_support_mime_parents", "entry != NULL"));
}

} // namespace
