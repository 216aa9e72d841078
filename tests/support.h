// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// Shared test helpers: owners for library results, an entry built from
// literal key-file text, and a capture of everything logged through GLib.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tolvane-glib.h"

struct EntryUnref
{
  void operator() (GCorvelEntry *e) const { g_corvel_entry_unref (e); }
};
using EntryPtr = std::unique_ptr<GCorvelEntry, EntryUnref>;

// Parses @text with its exact length; fails the test when it does not load.
EntryPtr entry_from (const std::string &text);

// Takes ownership of a library result and frees it.
std::optional<std::string> take (gchar *s);
std::optional<std::vector<std::string>> take (gchar **v);

using Strv = std::vector<std::string>;

struct LogRecord
{
  std::optional<std::string> domain;
  GLogLevelFlags level;
  std::string message;
};

// Everything logged since the last take_logs() or the start of the test.
std::vector<LogRecord> take_logs ();

// The message GLib's precondition check prints for @func and @expr.
std::string assertion (const char *func, const char *expr);

// Fails the test if anything was logged that the test did not take.
class LogTest : public ::testing::Test
{
protected:
  void SetUp () override;
  void TearDown () override;

  // Takes the logs and expects exactly one message, without a domain, at
  // @level with @text.
  void expect_one_log (GLogLevelFlags level, const std::string &text);
};

// Sets an environment variable for one scope, restoring the old value.
class ScopedEnv
{
public:
  ScopedEnv (const char *name, const char *value);
  ~ScopedEnv ();
  ScopedEnv (const ScopedEnv &) = delete;
  ScopedEnv &operator= (const ScopedEnv &) = delete;

private:
  std::string name_;
  std::optional<std::string> old_;
};
