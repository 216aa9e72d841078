// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// Shared test helpers: owners for library results, an entry built from
// literal key-file text, a capture of the messages logged through GLib, a
// thread harness and the checks every fixed-key accessor goes through.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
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

// What was logged since the last take_logs() or the start of the test:
// every message without a domain, and the warnings and criticals of other
// domains, such as GLib's.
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

// What @a answers when its group is missing or the entry is NULL: NULL,
// or false, even for the boolean that defaults to true.
std::string neutral_answer (const TolvaneAccessor &a);

// @a against accessor_fixture (@app_group): it reads its own key, and reads
// nothing once that key is removed.
void expect_reads_own_key (const TolvaneAccessor &a, const char *app_group);

// gtest shows an accessor case by its function; the tables' own cases
// print their name the same way.
void PrintTo (const TolvaneAccessor &a, std::ostream *os);

// The accessors of @family, in the table's order.
std::vector<TolvaneAccessor> accessors_of (TolvaneFamily family);

// @text as the name of a case: each character other than a letter or a
// digit becomes '_', the only other one gtest accepts.
std::string case_name (const std::string &text);

// The name generator of every table of cases: a row is named after its
// `name` member, an accessor after its function, a string after itself.
// gtest stops at a name that is empty or taken twice.
struct CaseName
{
  template <typename Case>
  std::string operator() (const ::testing::TestParamInfo<Case> &info) const
  {
    return case_name (info.param.name);
  }
  std::string
  operator() (const ::testing::TestParamInfo<TolvaneAccessor> &info) const
  {
    return info.param.function;
  }
  std::string
  operator() (const ::testing::TestParamInfo<const char *> &info) const
  {
    return case_name (info.param);
  }
};
