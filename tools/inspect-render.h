/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* How tolvane-inspect prints an answer: escaped text, aligned rows, and
 * JSON written as it goes, so that a large file never stands in memory
 * twice. Everything goes to standard output. */
#ifndef TOLVANE_INSPECT_RENDER_H
#define TOLVANE_INSPECT_RENDER_H

#include "accessors.h"

#include <glib.h>
#include <stdbool.h>

/* One answer of the library, of the kind of the field that gave it. */
typedef struct
{
  TolvaneKind kind;
  gchar *text;
  gchar **list;
  bool boolean;
} Answer;

bool answer_present (const Answer *a);
void answer_clear (Answer *a);

/* Values and messages come from files. Control characters and bytes that
 * are not UTF-8 are escaped (\n, \t, \r, \xNN, \u00NN) to keep them off
 * the terminal and to keep one answer on one line; nothing else is, so
 * quotes and backslashes print as they are. A @max of 0 keeps everything;
 * otherwise the result is cut after about @max bytes. */
gchar *escape (const char *s, gsize max);

/* @a on one line, list items joined by "; ", @absent when it is absent. */
gchar *answer_text (const Answer *a, const char *absent);

/* @a one line per item, each after @prefix; nothing when it is absent. */
void print_lines (const Answer *a, const char *prefix);

/* A label at @depth, padded to the value column, then @value (already
 * escaped), or the label alone when @value is NULL. */
void print_row (int depth, const char *label, const char *value);

/* JSON in the layout of json-glib's pretty printer, written as it goes.
 * Start from a zeroed JsonOut; member names are the tool's own, so they
 * are written as they are. */
typedef struct
{
  int depth;       /* containers open */
  guint64 started; /* bit d: the container at depth d holds something */
} JsonOut;

void json_open (JsonOut *j, char bracket);
void json_close (JsonOut *j, char bracket);
void json_member (JsonOut *j, const char *name);
void json_element (JsonOut *j);
/* Text that is not valid UTF-8 gets U+FFFD for each bad sequence. */
void json_string (const char *value);
void json_answer (JsonOut *j, const Answer *a);

#endif /* TOLVANE_INSPECT_RENDER_H */
