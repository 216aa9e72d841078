// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// Shared test helpers: owners for library results, an entry built from
// literal key-file text, a capture of the messages logged through GLib, a
// thread harness and the checks every fixed-key accessor goes through; the
// escaping, the report mending and the temporary tree of files are
// common/temp-tree.h's, which the gate's test in bench/ shares.
#pragma once

#include "skip.h"

#include <gtest/gtest.h>

#include <glib/gstdio.h>

#include <errno.h>
#include <grp.h>
#include <linux/capability.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "accessors.h"
#include "temp-tree.h"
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
// TOLVANE_TEST_SKIP, which Meson shows as SKIP, when tests were skipped and
// none failed.
int run_tests (int argc, char **argv);

// For programs whose cases each run in a process of their own, as GLib
// reads some of the environment once per process.
//
// The environment a case's child starts from: what the test setups give
// every test (the sanitizers' options, GLib's debugging, the locale, the
// library path) and the variables of @more that are set here; nothing else,
// so no session bus and no display. ThreadSanitizer does not wait at the
// child's exit: the parent waits for the child anyway.
gchar **case_environment (std::initializer_list<const char *> more = {});

// Runs this program again as --case=@name --tree=@tree in @env, from the
// folder @tree; expects it to exit 0 and write nothing to standard error,
// and returns what it printed.
std::string run_case (const char *name, const std::string &tree, gchar **env);

// The main () of such a program: --case=NAME --tree=TREE runs @child (NAME,
// TREE), anything else the tests.
int case_main (int argc, char **argv,
               int (*child) (const char *name, const char *tree));

// The child's row of @cases named @name, or NULL.
template <typename Case, size_t N>
const Case *
find_case (const Case (&cases)[N], const char *name)
{
  for (const Case &c : cases)
    if (strcmp (c.name, name) == 0)
      return &c;
  return NULL;
}

// A case writes its tree's root as "$T", in its files, variables and
// expected lines: @value with "$T" replaced by @tree, and each of @more's
// names by its value.
using Substitutions = std::vector<std::pair<std::string, std::string>>;
std::string expand_tree (const std::string &value, const std::string &tree,
                         const Substitutions &more = {});

// What the child prints, with @tree written "$T" again.
std::string shown_tree (const std::string &value, const std::string &tree);

// The child's lines "gio\tTEXT" and "lib\tTEXT", each side's TEXT in order,
// and every other line's text after its tab (or whole, without one).
struct ChildAnswers
{
  std::vector<std::string> gio, lib, other;
};
ChildAnswers split_answers (const std::string &out);

// The same, each side's lines sorted, for a comparison where their order
// means nothing.
ChildAnswers split_sorted (const std::string &out);

// @lines in sorted order.
template <typename Line>
std::vector<std::string>
sorted (const std::vector<Line> &lines)
{
  std::vector<std::string> out (lines.begin (), lines.end ());
  std::sort (out.begin (), out.end ());
  return out;
}

// The lines of @mine that @theirs does not have, both sorted.
std::vector<std::string> only_in (const std::vector<std::string> &mine,
                                  const std::vector<std::string> &theirs);

// @lines indented, one a line, for a failure's trace.
std::string joined (const std::vector<std::string> &lines);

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

// Takes from this process, and from every program it starts, the two
// capabilities that let root read past a folder's mode. The uid stays 0, so
// what else root reaches stays in reach: an emulator's library root under
// /root, say, which uid 65534 could not enter. False where the process may
// not change its bounding set.
inline bool
drop_dac_capabilities ()
{
  const int caps[] = { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH };
  for (int cap : caps)
    if (prctl (PR_CAPBSET_DROP, cap, 0, 0, 0) != 0)
      return false;
  __user_cap_header_struct header = { _LINUX_CAPABILITY_VERSION_3, 0 };
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall (SYS_capget, &header, data) != 0)
    return false;
  for (int cap : caps)
    {
      __u32 keep = ~CAP_TO_MASK (cap);
      data[CAP_TO_INDEX (cap)].effective &= keep;
      data[CAP_TO_INDEX (cap)].permitted &= keep;
      data[CAP_TO_INDEX (cap)].inheritable &= keep;
    }
  return syscall (SYS_capset, &header, data) == 0;
}

// Runs @body in a forked child that cannot read folders of mode 0 even when
// this process is root: there the child gives up the capabilities that read
// past a mode, or, where it may not, drops to uid and gid 65534 (nobody)
// and no supplementary groups. Returns the child's exit status, which is
// @body's return value (TOLVANE_TEST_SKIP when the child could not drop,
// 128 + N when signal N ended it). Output the child buffered is flushed
// before it exits.
// The child ends by exec, so no leak check runs on it.
inline int
run_unprivileged (const std::function<int ()> &body)
{
  fflush (NULL);
  pid_t pid = fork ();
  if (pid < 0)
    {
      ADD_FAILURE () << "fork: " << g_strerror (errno);
      return -1;
    }
  if (pid == 0)
    {
      if (geteuid () == 0 && !drop_dac_capabilities () &&
          (setgroups (0, NULL) != 0 || setgid (65534) != 0 ||
           setuid (65534) != 0))
        {
          fprintf (stderr, "cannot drop to uid 65534: %s\n",
                   g_strerror (errno));
          _exit (TOLVANE_TEST_SKIP);
        }
      int status = body ();
      fflush (NULL);
      // A shell exits with the status, rather than _exit here: the
      // parent's other threads are gone in the child, and a leak checker
      // that runs at exit (valgrind's) would call what they held lost.
      // Nothing runs at exec.
      char code[4];
      snprintf (code, sizeof code, "%d", status & 0xff);
      execl ("/bin/sh", "sh", "-c", "exit \"$0\"", code, (char *) NULL);
      _exit (status);
    }
  int status = 0;
  while (waitpid (pid, &status, 0) < 0)
    if (errno != EINTR)
      {
        ADD_FAILURE () << "waitpid: " << g_strerror (errno);
        return -1;
      }
  return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
}

// One broken entry of tests/validate-cases.txt, the validator's table,
// which the launcher's, the inspector's and the Python module's tests read.
struct Broken
{
  std::string name, code;
  std::string severity; // error, warning or hint
  unsigned line, column;
  // The other codes of the entry besides hints, comma-separated.
  std::string also;
  // Why desktop-file-validate judges the entry otherwise (an error here
  // that it passes, or the reverse), empty where the two agree.
  std::string differs;
  // The file's name, for the rules that read it.
  std::string file;
  std::string text;
  friend void PrintTo (const Broken &b, std::ostream *os) { *os << b.name; }
};

// The rows of the table at @path, their texts unescaped.
std::vector<Broken> validate_cases (const char *path);
