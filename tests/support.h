// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// Shared test helpers: owners for library results, an entry built from
// literal key-file text, a capture of everything logged through GLib, a
// thread harness and the checks every fixed-key accessor goes through.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "accessors.h"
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

// Takes the logs, expects each to be critical and without a domain, and
// returns their messages in order.
std::vector<std::string> take_critical_messages ();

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

// The byte a bool result holds: a true that is not 1 shows as itself.
unsigned bool_byte (bool value);

// Runs @body (thread index) on @n threads released together, then joins
// them.
void run_threads (int n, const std::function<void (int)> &body);

// Installs the log capture, runs every test and returns the exit status:
// 77, which Meson shows as SKIP, when tests were skipped and none failed.
int run_tests (int argc, char **argv);

// The application groups in their order of preference, as the tests state
// it.
extern const char *const kAppGroups[3];

// An entry file where each accessor's key has a value of its own, "v-KEY;w;"
// (or a boolean that differs from its default), in the accessor's group:
// "Desktop Entry" or @app_group. The other groups, including the lower
// ranked application groups, repeat every key with another value, so that
// reading the wrong group shows. @omit names a key left out of its own
// group, nowhere else.
std::string accessor_fixture (const char *app_group,
                              const char *omit = nullptr);

// Calls @a and describes its answer: "NULL", the string, the list as
// "LENGTH:a|b|", or the bool's byte.
std::string answer (const TolvaneAccessor &a, GCorvelEntry *entry);

// What @a answers on accessor_fixture() with its key, and without it.
std::string own_answer (const TolvaneAccessor &a);
std::string absent_answer (const TolvaneAccessor &a);

// The critical messages that calling @a on a NULL entry logs, in order.
std::vector<std::string> null_entry_messages (const TolvaneAccessor &a);

// Every accessor of @family against accessor_fixture (@app_group): each
// reads its own key, and reads nothing once that key is removed.
void check_accessors_read_own_keys (TolvaneFamily family,
                                    const char *app_group);

// Every accessor of @family on @text, which lacks its group: all absent;
// booleans read false, even the one that defaults to true.
void check_accessors_absent (TolvaneFamily family, const char *text);

// Every accessor of @family on a NULL entry: a neutral answer and exactly
// the expected critical messages. Call from a LogTest.
void check_accessors_null_entry (TolvaneFamily family);
