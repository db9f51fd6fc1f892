// The options of Zenlo's own command line, apart from the words that name
// the directory and pattern to list.
#pragma once

#include <string>
#include <vector>

struct ProgramOptions {
  bool help = false;
  bool version = false;
  bool allow = false;              // --allow: allow the current directory's profile
  bool yes = false;                // --yes (with --allow): without asking
  bool deny = false;               // --deny: no longer allow it
  std::string choose_dir;          // --choose-dir FILE: where QUIT writes the directory
  std::vector<std::string> words;  // the words of the file specification, in order
  std::string error;               // what is wrong, for an unknown or incomplete option
};

// Every word that begins with "--" is an option (a file specification never
// does); the rest are the file specification's words.
ProgramOptions parse_program_options(int argc, char** argv);
