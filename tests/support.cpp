// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "support.h"

#include "corpus.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace
{
std::mutex log_mutex;
std::vector<LogRecord> log_records;

GLogWriterOutput
record_log (GLogLevelFlags level, const GLogField *fields, gsize n_fields,
            gpointer)
{
  LogRecord record{ std::nullopt, level, "" };
  for (gsize i = 0; i < n_fields; i++)
    {
      std::string value =
          fields[i].length < 0
              ? std::string (static_cast<const char *> (fields[i].value))
              : std::string (static_cast<const char *> (fields[i].value),
                             fields[i].length);
      if (g_strcmp0 (fields[i].key, "MESSAGE") == 0)
        record.message = value;
      else if (g_strcmp0 (fields[i].key, "GLIB_DOMAIN") == 0)
        record.domain = value;
    }
  std::lock_guard<std::mutex> lock (log_mutex);
  log_records.push_back (record);
  return G_LOG_WRITER_HANDLED;
}
} // namespace

EntryPtr
entry_from (const std::string &text)
{
  EntryPtr entry (g_corvel_entry_new_from_bytes (text.data (), text.size ()));
  EXPECT_NE (entry, nullptr) << text;
  return entry;
}

std::optional<std::string>
take (gchar *s)
{
  if (s == NULL)
    return std::nullopt;
  std::string copy (s);
  g_free (s);
  return copy;
}

std::optional<std::vector<std::string>>
take (gchar **v)
{
  if (v == NULL)
    return std::nullopt;
  std::vector<std::string> copy (v, v + g_strv_length (v));
  g_strfreev (v);
  return copy;
}

std::vector<LogRecord>
take_logs ()
{
  std::lock_guard<std::mutex> lock (log_mutex);
  std::vector<LogRecord> taken;
  taken.swap (log_records);
  return taken;
}

std::string
assertion (const char *func, const char *expr)
{
  return std::string (func) + ": assertion '" + expr + "' failed";
}

void
LogTest::SetUp ()
{
  take_logs ();
}

void
LogTest::TearDown ()
{
  for (const LogRecord &r : take_logs ())
    ADD_FAILURE () << "unexpected log message: " << r.message;
}

void
LogTest::expect_one_log (GLogLevelFlags level, const std::string &text)
{
  std::vector<LogRecord> logs = take_logs ();
  ASSERT_EQ (logs.size (), 1u);
  EXPECT_EQ (logs[0].domain, std::nullopt);
  EXPECT_EQ (logs[0].level & G_LOG_LEVEL_MASK, level);
  EXPECT_EQ (logs[0].message, text);
}

ScopedEnv::ScopedEnv (const char *name, const char *value) : name_ (name)
{
  if (const char *old = g_getenv (name))
    old_ = old;
  if (value != NULL)
    g_setenv (name, value, TRUE);
  else
    g_unsetenv (name);
}

ScopedEnv::~ScopedEnv ()
{
  if (old_)
    g_setenv (name_.c_str (), old_->c_str (), TRUE);
  else
    g_unsetenv (name_.c_str ());
}

int
main (int argc, char **argv)
{
  // GLib takes one writer per process: every test reads from this one.
  g_log_set_writer_func (record_log, NULL, NULL);
  ::testing::InitGoogleTest (&argc, argv);
  return RUN_ALL_TESTS ();
}
