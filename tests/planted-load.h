// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// Forced into a copy of launcher/load.cpp for the planted differential
// test: the load then takes no two-letter locale for one of the process's
// languages, and leaves out lines GKeyFile keeps (Name[de] under
// LANGUAGE=fr:de, Name[C] under LANG=C). The test must catch it. Defined
// after <glib.h>, so that GLib's own declaration stays as it is.
#pragma once

#include <glib.h>

#define g_ascii_strncasecmp(s1, s2, n)                                         \
  ((n) == 2 || (n) == 1 ? 1 : (g_ascii_strncasecmp) ((s1), (s2), (n)))
