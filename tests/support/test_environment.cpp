/*
 * Overwrites inherited environment variables with fixed values, then calls tzset so that the C
 * library's local time conversions follow the new TZ.
 */
#include "support/test_environment.h"

#include <cstdlib>
#include <ctime>

const EnvironmentVariable PINNED_ENVIRONMENT[5] = {
    {"TZ", "UTC"},
    {"LANG", "C.UTF-8"},
    {"TERM", "xterm-256color"},
    {"HOME", "/nonexistent-zenlo-user"},
    {"SHELL", "/bin/sh"},
};

void pin_environment() {
  for (const EnvironmentVariable& variable : PINNED_ENVIRONMENT)
    setenv(variable.name, variable.value, 1);
  setenv("XDG_CONFIG_HOME", "/nonexistent-zenlo-user/config", 1);
  setenv("XDG_DATA_HOME", "/nonexistent-zenlo-user/data", 1);
  tzset();
}
