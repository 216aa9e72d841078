// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The inspector over the bundled example: its text, its JSON, its failure.
#include "support.h"

#include <json-glib/json-glib.h>

namespace
{
struct Outcome
{
  int status;
  std::string out, err;
};

Outcome
inspect (std::vector<std::string> args)
{
  args.insert (args.begin (), g_getenv ("TOLVANE_INSPECT"));
  if (const char *wrapper = g_getenv ("TOLVANE_EXE_WRAPPER"))
    args.insert (args.begin (), wrapper);
  std::vector<char *> argv;
  for (std::string &a : args)
    argv.push_back (a.data ());
  argv.push_back (nullptr);
  g_autofree gchar *out = NULL, *err = NULL;
  gint wait_status = 0;
  g_autoptr (GError) error = NULL;
  EXPECT_TRUE (g_spawn_sync (NULL, argv.data (), NULL, G_SPAWN_SEARCH_PATH,
                             NULL, NULL, &out, &err, &wait_status, &error))
      << (error ? error->message : "");
  return { WIFEXITED (wait_status) ? WEXITSTATUS (wait_status) : -1,
           out ? out : "", err ? err : "" };
}

TEST (Inspector, PrintsTheExamplesAnswers)
{
  Outcome run = inspect ({});
  ASSERT_EQ (run.status, 0) << run.err;
  for (const char *line :
       { "  Exec                         notes %U\n",
         "  MimeType                     text/plain; text/markdown\n",
         "  SupportMimeParents           true\n",
         "  group                        X-Application\n",
         "  application_id               org.example.Notes\n",
         "    Permissions                network;documents;\n" })
    EXPECT_NE (run.out.find (line), std::string::npos) << line << run.out;
}

TEST (Inspector, JsonParsesAndHoldsTheApplicationId)
{
  Outcome run = inspect ({ "--json" });
  ASSERT_EQ (run.status, 0) << run.err;
  g_autoptr (JsonParser) parser = json_parser_new ();
  ASSERT_TRUE (json_parser_load_from_data (parser, run.out.c_str (), -1, NULL))
      << run.out;
  JsonObject *root = json_node_get_object (json_parser_get_root (parser));
  JsonObject *app = json_object_get_object_member (root, "application");
  EXPECT_STREQ (json_object_get_string_member (app, "application_id"),
                "org.example.Notes");
  JsonObject *desktop = json_object_get_object_member (root, "desktop_entry");
  EXPECT_TRUE (json_object_get_null_member (desktop, "URL"));
  EXPECT_TRUE (json_object_get_boolean_member (desktop, "StartupNotify"));
}

TEST (Inspector, FileThatDoesNotLoadExitsWithOne)
{
  Outcome run = inspect ({ "/nonexistent/app.desktop" });
  EXPECT_EQ (run.status, 1);
  EXPECT_NE (run.err.find ("Could not load desktop entry from "
                           "\"/nonexistent/app.desktop\""),
             std::string::npos)
      << run.err;
  EXPECT_NE (run.err.find ("tolvane-inspect: /nonexistent/app.desktop is not "
                           "a readable desktop entry"),
             std::string::npos)
      << run.err;
  EXPECT_EQ (run.out, "");
}
} // namespace
