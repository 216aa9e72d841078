// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The three ways a launcher can read its entries and ask them the same
// questions: the library, raw GKeyFile (the floor the library sits on) and
// GIO's GDesktopAppInfo.
#pragma once

#include "inputs.h"

enum class Who
{
  library,
  raw,
  gio
};

struct Contender
{
  Who who;
  const char *name;  // on command lines and in workload names
  const char *label; // in tables
  // The entry read from @f by @source, or NULL when refused.
  void *(*load) (const File &f, Source source);
  // The launcher's questions: type, name, icon, command, visibility,
  // desktops, categories, MIME types and the application id.
  void (*ask) (void *entry);
  void (*release) (void *entry);
};

extern const Contender contenders[3];

const Contender &contender (Who who);

// The contender called @name, or NULL with a message naming the known ones.
const Contender *contender_named (const char *name);

// Loads @f, asks it the questions and lets it go; false when refused.
bool visit (const Contender &c, const File &f, Source source);

// One launcher scan over @files.
void scan (const Contender &c, const std::vector<File> &files, Source source);
