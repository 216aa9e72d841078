// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// Real desktop entries load alike from their path and from their bytes.
// Without any files the program exits TOLVANE_TEST_SKIP, which Meson shows
// as SKIP.
#include "corpus.h"
#include "support.h"

#include <cstdio>

namespace
{
class Corpus : public LogTest
{
};

TEST_F (Corpus, FilesLoadAlikeFromPathAndBuffer)
{
  for (const std::string &path : corpus_files ())
    {
      SCOPED_TRACE (escaped (path));
      gchar *text = NULL;
      gsize size = 0;
      EntryPtr from_path (g_corvel_entry_new_from_filename (path.c_str ()));
      if (!g_file_get_contents (path.c_str (), &text, &size, NULL))
        {
          // Unreadable or a dangling link: the path load fails too.
          EXPECT_EQ (from_path, nullptr);
          EXPECT_EQ (take_logs ().size (), 1u);
          continue;
        }
      EntryPtr from_bytes (g_corvel_entry_new_from_bytes (text, size));
      g_free (text);
      // A file GKeyFile rejects fails the same way from both, with one
      // warning each.
      EXPECT_EQ (from_path == nullptr, from_bytes == nullptr);
      size_t failed = (from_path == nullptr) + (from_bytes == nullptr);
      EXPECT_EQ (take_logs ().size (), failed);
      if (from_path == nullptr || from_bytes == nullptr)
        continue;

      GCorvelEntry *p = from_path.get (), *b = from_bytes.get ();
      auto groups = take (g_corvel_entry_groups (p, NULL));
      ASSERT_TRUE (groups);
      EXPECT_EQ (groups, take (g_corvel_entry_groups (b, NULL)));
      for (const std::string &group : *groups)
        EXPECT_EQ (take (g_corvel_entry_group_keys (p, group.c_str (), NULL)),
                   take (g_corvel_entry_group_keys (b, group.c_str (), NULL)))
            << escaped (group);
      EXPECT_EQ (take (g_corvel_entry_get_start_group (p)),
                 take (g_corvel_entry_get_start_group (b)));
      EXPECT_EQ (take (g_corvel_entry_get_exec (p)),
                 take (g_corvel_entry_get_exec (b)));
    }
}
} // namespace

int
main (int argc, char **argv)
{
  CorpusSource source = corpus_source ();
  if (corpus_files (source).empty ())
    {
      printf ("no desktop entries found in %s; set TOLVANE_CORPUS or "
              "configure with -Dcorpus=FOLDER\n",
              source.origin.c_str ());
      return TOLVANE_TEST_SKIP;
    }
  printf ("%zu desktop entries from %s\n", corpus_files (source).size (),
          source.origin.c_str ());
  return run_tests (argc, argv);
}
