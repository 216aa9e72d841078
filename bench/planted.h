// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// Forced into the planted copy of src/entry.cpp: every text read through
// the generic query first asks GKeyFile whether the group exists, one GLib
// call that the gate must catch. Defined after <glib.h>, so that GLib's own
// declaration stays as it is.
#pragma once

#include <glib.h>

#define g_key_file_get_string(key_file, group, key, error)                     \
  (g_key_file_has_group ((key_file), (group)),                                 \
   (g_key_file_get_string) ((key_file), (group), (key), (error)))
