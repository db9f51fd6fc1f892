// The real shells as the oracle of what a command means: text run by dash or
// bash inside the sandbox of shell_sandbox.cpp (started once per process),
// where every command is the printer, and what it did read back.
#pragma once

#include <string>
#include <utility>
#include <vector>

enum class OracleShell { DASH = 0, BASH = 1 };

struct ShellRun {
  bool ended = false;  // false: it ran out of time
  int status = 0;
  // Each command the printer stood for: its name, then its arguments.
  std::vector<std::vector<std::string>> commands;
  std::string output;  // standard output (standard error is dropped)
};

using Variables = std::vector<std::pair<std::string, std::string>>;

// Runs text as sh -c does, with these variables in the environment. Stops
// the process with a message when the sandbox cannot be made.
ShellRun run_in_sandbox(OracleShell shell, const std::string& text, const Variables& variables);
