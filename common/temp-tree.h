// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// What the GoogleTest programs of tests/ and the gate's test in bench/
// share, header-only: a temporary tree of files, the escaping of what a
// failure message shows, and the mending of GoogleTest's report.
#pragma once

#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>

#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

// @text as a failure message shows it: valid UTF-8 other than control
// characters as it is, a backslash doubled, every other byte as \xNN. A
// file name or value is not always text, and a raw byte that is not UTF-8
// in a message breaks the report Meson reads.
inline std::string
escaped (const std::string &text)
{
  static const char hex[] = "0123456789abcdef";
  std::string out;
  const char *p = text.data (), *end = p + text.size ();
  while (p < end)
    {
      unsigned char c = static_cast<unsigned char> (*p);
      gunichar u = c < 0x80 ? c : g_utf8_get_char_validated (p, end - p);
      if (u == '\\')
        out += "\\\\";
      else if (u == '\n')
        out += "\\n";
      else if (u == '\t')
        out += "\\t";
      else if (u < (gunichar) -2 && !g_unichar_iscntrl (u))
        {
          const char *next = c < 0x80 ? p + 1 : g_utf8_next_char (p);
          out.append (p, next);
          p = next;
          continue;
        }
      else
        {
          out += "\\x";
          out += hex[c >> 4];
          out += hex[c & 0xf];
        }
      p++;
    }
  return out;
}

// GoogleTest 1.10, Debian 11's, has no GTEST_FLAG_GET.
#ifndef GTEST_FLAG_GET
#define GTEST_FLAG_GET(name) ::testing::GTEST_FLAG (name)
#endif

// Called after RUN_ALL_TESTS (). GoogleTest copies the bytes of a failure
// message into its XML report as they are, and Meson (1.0 at least) stops
// with a Python traceback at a report that is not UTF-8: no test is named,
// and the ones after it do not run. So each byte that is not UTF-8, and
// each of U+FFFE and U+FFFF, which XML has no place for either, becomes
// the text \xNN.
inline void
make_report_utf8 ()
{
  std::string output = GTEST_FLAG_GET (output);
  if (output.rfind ("xml:", 0) != 0)
    return;
  std::string path = output.substr (4);
  g_autofree gchar *text = NULL;
  gsize length = 0;
  if (path.empty () || path.back () == '/' ||
      !g_file_get_contents (path.c_str (), &text, &length, NULL))
    return;
  std::string mended;
  bool changed = false;
  const char *p = text, *end = text + length;
  while (p < end)
    {
      gunichar c = g_utf8_get_char_validated (p, end - p);
      if (c < 0xfffe || (c > 0xffff && c < (gunichar) -2))
        {
          const char *next = g_utf8_next_char (p);
          mended.append (p, next);
          p = next;
          continue;
        }
      char byte[5];
      snprintf (byte, sizeof byte, "\\x%02x", (guchar) *p++);
      mended += byte;
      changed = true;
    }
  if (changed)
    g_file_set_contents (path.c_str (), mended.data (), mended.size (), NULL);
}

// A temporary folder, removed with everything below it at the end of the
// scope. Links are removed, never followed; a folder's permissions are
// restored before it is read, so that one a test made unreadable goes too.
class TempTree
{
public:
  // Open to all, so that an unprivileged child (run_unprivileged) can
  // enter it.
  TempTree ()
  {
    g_autoptr (GError) error = NULL;
    g_autofree gchar *made = g_dir_make_tmp ("tolvane-XXXXXX", &error);
    if (made == NULL)
      {
        ADD_FAILURE () << "no temporary folder: " << error->message;
        root_ = "/nonexistent/tolvane-tree";
        return;
      }
    root_ = made;
    EXPECT_EQ (g_chmod (made, 0755), 0) << escaped (root_);
  }
  ~TempTree () { remove (root_); }
  TempTree (const TempTree &) = delete;
  TempTree &operator= (const TempTree &) = delete;

  const std::string &path () const { return root_; }
  std::string at (const std::string &rel) const { return root_ + "/" + rel; }

  // Writes @text, every byte of it, as a file of mode 0644, making its
  // parent folders.
  std::string file (const std::string &rel, const std::string &text) const
  {
    std::string full = parent_made (rel);
    g_autoptr (GError) error = NULL;
    EXPECT_TRUE (
        g_file_set_contents_full (full.c_str (), text.data (), text.size (),
                                  G_FILE_SET_CONTENTS_NONE, 0644, &error))
        << escaped (full) << ": " << (error ? error->message : "");
    return full;
  }
  std::string dir (const std::string &rel) const
  {
    std::string full = at (rel);
    EXPECT_EQ (g_mkdir_with_parents (full.c_str (), 0755), 0)
        << escaped (full) << ": " << g_strerror (errno);
    return full;
  }
  std::string link (const std::string &rel, const std::string &target) const
  {
    std::string full = parent_made (rel);
    EXPECT_EQ (symlink (target.c_str (), full.c_str ()), 0)
        << escaped (full) << ": " << g_strerror (errno);
    return full;
  }
  std::string fifo (const std::string &rel) const
  {
    std::string full = parent_made (rel);
    EXPECT_EQ (mkfifo (full.c_str (), 0644), 0)
        << escaped (full) << ": " << g_strerror (errno);
    return full;
  }

private:
  std::string parent_made (const std::string &rel) const
  {
    std::string full = at (rel);
    g_autofree gchar *parent = g_path_get_dirname (full.c_str ());
    EXPECT_EQ (g_mkdir_with_parents (parent, 0755), 0)
        << escaped (parent) << ": " << g_strerror (errno);
    return full;
  }
  static void remove (const std::string &path)
  {
    GStatBuf st;
    if (g_lstat (path.c_str (), &st) != 0)
      return;
    if (S_ISDIR (st.st_mode))
      {
        g_chmod (path.c_str (), 0700);
        if (GDir *d = g_dir_open (path.c_str (), 0, NULL))
          {
            while (const char *name = g_dir_read_name (d))
              remove (path + "/" + name);
            g_dir_close (d);
          }
        g_rmdir (path.c_str ());
      }
    else
      g_unlink (path.c_str ());
  }
  std::string root_;
};
