/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* The fields tolvane-inspect shows: the library's fixed-key accessors and
 * the inspector's own answers, each with the name the text output shows
 * and its JSON name, by family in the order they are shown; and what
 * --get asks for. */
#ifndef TOLVANE_INSPECT_FIELDS_H
#define TOLVANE_INSPECT_FIELDS_H

#include "inspect-render.h"

typedef struct
{
  const TolvaneAccessor *accessor;
  gchar *json_name;
} Field;

/* The sections of the text and JSON output, indexed by TolvaneFamily. */
extern const char *const inspect_sections[];
#define INSPECT_N_SECTIONS 2

/* Every field in the order the inspector shows them; fields_init() fills
 * it once. */
extern Field inspect_fields[];
extern const gsize inspect_n_fields;
void fields_init (void);

/* A field by the name the text output shows or by its JSON name. */
const Field *find_field (const char *name);

Answer ask (const Field *field, GCorvelEntry *entry);
/* The value of any key; absent as well when it is not UTF-8. */
Answer ask_key (GCorvelEntry *entry, const char *group, const char *key);

/* What --get asks for: a field, or GROUP/KEY for the value of any key. */
typedef struct
{
  const Field *field; /* NULL for GROUP/KEY */
  gchar *group;
  const char *key;
} Query;

/* False when @name is neither a field nor GROUP/KEY. */
bool query_init (Query *q, const char *name);
void query_clear (Query *q);
Answer query_ask (const Query *q, GCorvelEntry *entry);
/* A translated key, such as Name[de], is read from a file loaded with
 * every translation kept. */
bool query_wants_translations (const Query *q);
G_DEFINE_AUTO_CLEANUP_CLEAR_FUNC (Query, query_clear)

/* The fields as --help lists them: each name and its JSON name. */
gchar *field_table (void);

#endif /* TOLVANE_INSPECT_FIELDS_H */
