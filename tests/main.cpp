// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The main of every test program that needs no check before its tests run.
// Kept out of support.cpp so that a program with a main of its own still
// links the static support library.
#include "support.h"

int
main (int argc, char **argv)
{
  return run_tests (argc, argv);
}
