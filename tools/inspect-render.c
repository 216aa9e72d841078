/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

#include "inspect-render.h"

#include <stdio.h>
#include <string.h>

#include <json-glib/json-glib.h>

/* A boolean counts as present even when false, since false is itself an answer. Text and lists
   count by pointer, so an empty string or an empty list is present too. */
bool
answer_present (const Answer *a)
{
  return a->kind == TOLVANE_KIND_BOOL || a->text != NULL || a->list != NULL;
}

/* Frees the contents but not the Answer, and leaves its pointers as they were, so it must not be
   read or cleared again until refilled. */
void
answer_clear (Answer *a)
{
  g_free (a->text);
  g_strfreev (a->list);
}

gchar *
escape (const char *s, gsize max)
{
  GString *out = g_string_new (NULL);
  const char *end = s + strlen (s);
  while (s < end)
    {
      /* The length is checked before each character, so an escape is never split and the result
         can pass max: at 79 bytes of 80, "\x1b" still goes in whole, giving 83, then the dots. */
      if (max > 0 && out->len >= max)
        {
          g_string_append (out, "...");
          break;
        }
      gunichar c = g_utf8_get_char_validated (s, end - s);
      if (c == (gunichar) -1 || c == (gunichar) -2)
        {
          /* Only one byte is consumed, so decoding resumes at the next one. The cast stops a
             negative char from printing as \xffffffff. */
          g_string_append_printf (out, "\\x%02x", (guchar) *s++);
          continue;
        }
      const char *next = g_utf8_next_char (s);
      if (c == '\n')
        g_string_append (out, "\\n");
      else if (c == '\t')
        g_string_append (out, "\\t");
      else if (c == '\r')
        g_string_append (out, "\\r");
      else if (c < 0x20 || c == 0x7f)
        g_string_append_printf (out, "\\x%02x", c);
      else if (g_unichar_iscntrl (c))
        g_string_append_printf (out, "\\u%04x", c);
      else
        g_string_append_len (out, s, next - s);
      s = next;
    }
  return g_string_free (out, FALSE);
}

gchar *
answer_text (const Answer *a, const char *absent)
{
  if (a->kind == TOLVANE_KIND_BOOL)
    return g_strdup (a->boolean ? "true" : "false");
  if (!answer_present (a))
    return g_strdup (absent);
  if (a->text != NULL)
    return escape (a->text, 0);
  /* Only a present list gets here; an empty one gives "", not the absent text. */
  GString *line = g_string_new (NULL);
  for (gchar **v = a->list; *v != NULL; v++)
    {
      g_autofree gchar *item = escape (*v, 0);
      g_string_append_printf (line, "%s%s", v == a->list ? "" : "; ", item);
    }
  return g_string_free (line, FALSE);
}

void
print_lines (const Answer *a, const char *prefix)
{
  if (a->kind != TOLVANE_KIND_LIST)
    {
      if (answer_present (a))
        {
          g_autofree gchar *line = answer_text (a, NULL);
          printf ("%s%s\n", prefix, line);
        }
      return;
    }
  for (gchar **v = a->list; v != NULL && *v != NULL; v++)
    {
      g_autofree gchar *item = escape (*v, 0);
      printf ("%s%s\n", prefix, item);
    }
}

void
print_row (int depth, const char *label, const char *value)
{
  g_autofree gchar *shown = escape (label, 0);
  /* Indent and padded label together fill 30 columns, so values line up across depths: at depth 2,
     4 spaces and 26 for the label. */
  if (value == NULL)
    printf ("%*s%s\n", 2 * depth, "", shown);
  else
    printf ("%*s%-*s %s\n", 2 * depth, "", 30 - 2 * depth, shown, value);
}

static void
next_line (JsonOut *j)
{
  /* The bit for the current depth tells whether a comma must come first. */
  guint64 bit = G_GUINT64_CONSTANT (1) << j->depth;
  if (j->started & bit)
    putchar (',');
  j->started |= bit;
  printf ("\n%*s", 2 * j->depth, "");
}

void
json_open (JsonOut *j, char bracket)
{
  putchar (bracket);
  j->depth++;
  /* Checked before the shift, which is undefined at 64 or more. */
  g_assert (j->depth < 64);
  /* An earlier sibling at this depth may have left its bit set. */
  j->started &= ~(G_GUINT64_CONSTANT (1) << j->depth);
}

void
json_close (JsonOut *j, char bracket)
{
  /* Read before the depth drops. An empty container closes on the same line, as "[]". */
  bool started = j->started & (G_GUINT64_CONSTANT (1) << j->depth);
  j->depth--;
  if (started)
    printf ("\n%*s", 2 * j->depth, "");
  putchar (bracket);
}

void
json_member (JsonOut *j, const char *name)
{
  next_line (j);
  printf ("\"%s\" : ", name);
}

void
json_element (JsonOut *j)
{
  next_line (j);
}

/* json-glib quotes the string, so its escaping is the one every other
 * json-glib user sees. */
void
json_string (const char *value)
{
  g_autofree gchar *valid = g_utf8_make_valid (value, -1);
  g_autoptr (JsonNode) node = json_node_init_string (json_node_alloc (), valid);
  g_autofree gchar *quoted = json_to_string (node, FALSE);
  fputs (quoted, stdout);
}

void
json_answer (JsonOut *j, const Answer *a)
{
  if (a->kind == TOLVANE_KIND_BOOL)
    fputs (a->boolean ? "true" : "false", stdout);
  else if (!answer_present (a))
    fputs ("null", stdout);
  else if (a->text != NULL)
    json_string (a->text);
  else
    {
      /* An empty list prints as "[]", an absent one as null above. */
      json_open (j, '[');
      for (gchar **v = a->list; *v != NULL; v++)
        {
          json_element (j);
          json_string (*v);
        }
      json_close (j, ']');
    }
}
