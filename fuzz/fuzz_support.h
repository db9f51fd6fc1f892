// Shared ground of the fuzz targets: a sandbox directory to act in, a fresh
// program on a virtual platform that records host commands without running
// them, and the check that the directory Zenlo shows is the one it is in.
#pragma once

#include <string>

#include "platform/virtual_platform.h"

// A virtual platform that never runs a host command and, before every key
// it hands out, checks that current_dir names the working directory.
class FuzzPlatform : public VirtualPlatform {
 public:
  FuzzPlatform() { run_host_commands = false; }
  int read_byte(int timeout_ms) override;

  // Keys (blanks) handed out once the queued input is used up, for the
  // press-any-key pauses of commands run outside the key loop.
  int spare_keys = 0;
};

// Resets every global and the key input, installs a fresh FuzzPlatform and
// enters the sandbox: a directory made once per process that holds files and
// directories with hostile names, a link to its parent and a dangling link.
FuzzPlatform& fresh_program();

const std::string& sandbox_dir();
// The directory that holds the sandbox and the program's directory.
const std::string& fuzz_root_dir();

// The program's path as run_program gives it: a file that does not exist, in
// a directory of its own outside the sandbox, beside which the profile is
// read (a profile there never shows up in a listing).
const char* sandbox_program_path();
std::string profile_path();

// Runs the main sequence with these words after the program name; it ends
// when the queued keys are used up (or on QUIT).
void run_program(const std::string* words, int count);

// Stops the run (so that libFuzzer keeps the input) when current_dir does not
// name the working directory.
void check_shown_dir(const char* when);

// Stops the run with a message.
[[noreturn]] void property_failed(const char* what, const std::string& detail);

// A text with its bytes outside 0x20..0x7e written as \xNN, for messages.
std::string printable(const std::string& text);
