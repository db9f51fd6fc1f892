// The environment every test runs in, whatever the one the tests were
// started from: one time zone, one locale, one terminal type, a home that is
// no one's and the plain shell. The in-process tests (ZenloTest) and the
// programs started on a pseudo-terminal get the same values.
#pragma once

struct EnvironmentVariable {
  const char* name;
  const char* value;
};

// TZ, LANG, TERM, HOME and SHELL. HOME names a directory that does not
// exist; a program on a pseudo-terminal gets a fresh empty one instead.
extern const EnvironmentVariable PINNED_ENVIRONMENT[5];

// Sets every pinned variable in this process, and the user's profile places
// to directories that do not exist, so that nothing of the person running
// the tests is read.
void pin_environment();
