// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The fixed-key accessors of the "Desktop Entry" group.
#include "support.h"

namespace
{
class DesktopEntry : public LogTest
{
};

TEST_F (DesktopEntry, EachAccessorReadsItsOwnKey)
{
  check_accessors_read_own_keys (TOLVANE_FAMILY_DESKTOP, "X-Application");
}

TEST_F (DesktopEntry, FileWithoutTheGroupAnswersNothing)
{
  check_accessors_absent (
      TOLVANE_FAMILY_DESKTOP,
      "[Other]\nType=Application\nTerminal=true\nSupportMimeParents=true\n");
}

TEST_F (DesktopEntry, NullEntryIsReportedByTheGenericQuery)
{
  check_accessors_null_entry (TOLVANE_FAMILY_DESKTOP);
}

TEST_F (DesktopEntry, NameUnlocalizedIgnoresTheLanguage)
{
  ScopedEnv language ("LANGUAGE", "de");
  EntryPtr entry =
      entry_from ("[Desktop Entry]\nName=Editor\nName[de]=Bearbeiter\n");
  EXPECT_EQ (take (g_corvel_entry_get_locale_string (entry.get (),
                                                     "Desktop Entry", "Name")),
             "Bearbeiter");
  EXPECT_EQ (take (g_corvel_entry_get_name_unlocalized (entry.get ())),
             "Editor");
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
