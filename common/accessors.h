/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* The accessors of accessors.def as a table of functions the inspector, the
 * fuzz target and the tests walk. Not installed. */
#ifndef TOLVANE_ACCESSORS_H
#define TOLVANE_ACCESSORS_H

#include "tolvane-glib.h"

typedef enum
{
  TOLVANE_KIND_TEXT,
  TOLVANE_KIND_LIST,
  TOLVANE_KIND_BOOL,
} TolvaneKind;

typedef enum
{
  TOLVANE_FAMILY_DESKTOP,     /* the "Desktop Entry" group */
  TOLVANE_FAMILY_APPLICATION, /* the application group */
} TolvaneFamily;

typedef struct
{
  const char *function;
  const char *key;
  TolvaneKind kind;
  /* Exactly one of these is set, the one of @kind. */
  gchar *(*text) (GCorvelEntry *entry);
  gchar **(*list) (GCorvelEntry *entry, gsize *length);
  bool (*boolean) (GCorvelEntry *entry);
  /* "SupportMimeParents" is true when its group lacks it. */
  bool true_when_missing;
  TolvaneFamily family;
} TolvaneAccessor;

#define TOLVANE_FAMILY_OF_DESKTOP TOLVANE_FAMILY_DESKTOP
#define TOLVANE_FAMILY_OF_APP TOLVANE_FAMILY_APPLICATION
#define TOLVANE_ROW_TEXT(fn) TOLVANE_KIND_TEXT, fn, NULL, NULL, false
#define TOLVANE_ROW_LIST(fn) TOLVANE_KIND_LIST, NULL, fn, NULL, false
#define TOLVANE_ROW_BOOL(fn) TOLVANE_KIND_BOOL, NULL, NULL, fn, false
#define TOLVANE_ROW_BOOL_TRUE_WHEN_MISSING(fn)                                 \
  TOLVANE_KIND_BOOL, NULL, NULL, fn, true

/* A row for a text answer that is not in the list, such as the inspector's
 * extra fields. */
#define TOLVANE_TEXT(fn, key, family)                                          \
  {                                                                            \
#fn, key, TOLVANE_ROW_TEXT(fn), family                                     \
  }

static const TolvaneAccessor tolvane_accessors[] = {
#define TOLVANE_ACCESSOR(kind, family, fn, key)                                \
  { #fn, key, TOLVANE_ROW_##kind (fn), TOLVANE_FAMILY_OF_##family },
#include "accessors.def"
#undef TOLVANE_ACCESSOR
};

#define TOLVANE_N_ACCESSORS                                                    \
  (sizeof (tolvane_accessors) / sizeof (tolvane_accessors[0]))

#endif /* TOLVANE_ACCESSORS_H */
