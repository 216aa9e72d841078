// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// A C++ program that knows the library only through its installed header
// and pkg-config.
#include <tolvane-glib.h>

#include <cstring>

int
main ()
{
  static const char text[] = "[Desktop Entry]\nExec=editor %U\n"
                             "[X-Tarnhold]\nOrganizationName=org\n"
                             "ApplicationName=editor\n";
  g_autoptr (GCorvelEntry) entry =
      g_corvel_entry_new_from_bytes (text, sizeof text - 1);
  g_autofree gchar *exec = g_corvel_entry_get_exec (entry);
  g_autofree gchar *id = g_corvel_entry_get_application_id (entry);
  return exec && id && std::strcmp (exec, "editor %U") == 0 &&
                 std::strcmp (id, "org.editor") == 0
             ? 0
             : 1;
}
