/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

#include "inspect-fields.h"

#include "app-groups.h"

#include <string.h>

/* The answers the inspector shows besides the library's fixed-key
 * accessors; each comes after the accessors of its family. */
static gchar *
translated (GCorvelEntry *entry, const char *key)
{
  return g_corvel_entry_get_locale_string (entry, G_KEY_FILE_DESKTOP_GROUP,
                                           key);
}

static gchar *
translated_name (GCorvelEntry *entry)
{
  return translated (entry, G_KEY_FILE_DESKTOP_KEY_NAME);
}

static gchar *
translated_generic_name (GCorvelEntry *entry)
{
  return translated (entry, G_KEY_FILE_DESKTOP_KEY_GENERIC_NAME);
}

static gchar *
translated_comment (GCorvelEntry *entry)
{
  return translated (entry, G_KEY_FILE_DESKTOP_KEY_COMMENT);
}

/* The group the library reads the application section from. */
static gchar *
application_group (GCorvelEntry *entry)
{
  return g_strdup (tolvane_find_app_group (entry));
}

static const TolvaneAccessor extras[] = {
  TOLVANE_TEXT (translated_name, "Name (translated)", TOLVANE_FAMILY_DESKTOP),
  TOLVANE_TEXT (translated_generic_name, "GenericName (translated)",
                TOLVANE_FAMILY_DESKTOP),
  TOLVANE_TEXT (translated_comment, "Comment (translated)",
                TOLVANE_FAMILY_DESKTOP),
  TOLVANE_TEXT (application_group, "group", TOLVANE_FAMILY_APPLICATION),
  TOLVANE_TEXT (g_corvel_entry_get_application_id, "application_id",
                TOLVANE_FAMILY_APPLICATION),
};

#define N_FIELDS (TOLVANE_N_ACCESSORS + G_N_ELEMENTS (extras))

const char *const inspect_sections[INSPECT_N_SECTIONS] = { "desktop_entry",
                                                           "application" };

Field inspect_fields[N_FIELDS];
const gsize inspect_n_fields = N_FIELDS;

/* The JSON name of a field: "X-Vorlo-Service" gives "x_vorlo_service",
 * "Name (translated)" "name_translated". A capital starts a word after a
 * small letter, and after two capitals or more when a small letter follows
 * it, so that "StartupWMClass" gives "startup_wm_class" as the library's
 * function and the Python property are named, and "ExecDBus" "exec_dbus". */
static gchar *
snake_case (const char *label)
{
  GString *s = g_string_new (NULL);
  for (const char *p = label; *p != '\0'; p++)
    if (g_ascii_isalnum (*p))
      {
        gsize capitals = 0;
        while (p - capitals > label && g_ascii_isupper (p[-1 - capitals]))
          capitals++;
        bool starts = g_ascii_isupper (*p) && p > label &&
                      (g_ascii_islower (p[-1]) ||
                       (capitals >= 2 && g_ascii_islower (p[1])));
        if (starts)
          g_string_append_c (s, '_');
        g_string_append_c (s, g_ascii_tolower (*p));
      }
    else if (s->len > 0 && s->str[s->len - 1] != '_')
      g_string_append_c (s, '_');
  if (s->len > 0 && s->str[s->len - 1] == '_')
    g_string_truncate (s, s->len - 1);
  return g_string_free (s, FALSE);
}

void
fields_init (void)
{
  gsize n = 0;
  for (int family = 0; family < INSPECT_N_SECTIONS; family++)
    {
      for (gsize i = 0; i < TOLVANE_N_ACCESSORS; i++)
        if ((int) tolvane_accessors[i].family == family)
          inspect_fields[n++].accessor = &tolvane_accessors[i];
      for (gsize i = 0; i < G_N_ELEMENTS (extras); i++)
        if ((int) extras[i].family == family)
          inspect_fields[n++].accessor = &extras[i];
    }
  for (gsize i = 0; i < N_FIELDS; i++)
    inspect_fields[i].json_name = snake_case (inspect_fields[i].accessor->key);
}

const Field *
find_field (const char *name)
{
  for (gsize i = 0; i < N_FIELDS; i++)
    if (strcmp (name, inspect_fields[i].accessor->key) == 0 ||
        strcmp (name, inspect_fields[i].json_name) == 0)
      return &inspect_fields[i];
  return NULL;
}

Answer
ask (const Field *field, GCorvelEntry *entry)
{
  const TolvaneAccessor *acc = field->accessor;
  Answer a = { acc->kind, NULL, NULL, false };
  switch (acc->kind)
    {
    case TOLVANE_KIND_TEXT:
      a.text = acc->text (entry);
      break;
    case TOLVANE_KIND_LIST:
      a.list = acc->list (entry, NULL);
      break;
    case TOLVANE_KIND_BOOL:
      a.boolean = acc->boolean (entry);
      break;
    }
  return a;
}

Answer
ask_key (GCorvelEntry *entry, const char *group, const char *key)
{
  Answer a = { TOLVANE_KIND_TEXT, NULL, NULL, false };
  a.text = g_corvel_entry_value (entry, group, key);
  return a;
}

/* Keys hold no "/", so the last one ends the group name; neither part may
 * be empty. */
bool
query_init (Query *q, const char *name)
{
  q->group = NULL;
  q->key = NULL;
  q->field = find_field (name);
  if (q->field != NULL)
    return true;
  const char *slash = strrchr (name, '/');
  if (slash == NULL || slash == name || slash[1] == '\0')
    return false;
  q->group = g_strndup (name, slash - name);
  q->key = slash + 1;
  return true;
}

void
query_clear (Query *q)
{
  g_clear_pointer (&q->group, g_free);
}

Answer
query_ask (const Query *q, GCorvelEntry *entry)
{
  return q->field != NULL ? ask (q->field, entry)
                          : ask_key (entry, q->group, q->key);
}

bool
query_wants_translations (const Query *q)
{
  return q->key != NULL && strchr (q->key, '[') != NULL;
}

gchar *
field_table (void)
{
  GString *t = g_string_new (NULL);
  for (gsize i = 0; i < N_FIELDS; i++)
    g_string_append_printf (t, "  %-26s %s\n", inspect_fields[i].accessor->key,
                            inspect_fields[i].json_name);
  return g_string_free (t, FALSE);
}
