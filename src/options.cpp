/*
 * Sorts the command line into flags and file words in one pass, then checks which options may
 * stand together. Errors are not printed but stored in the result, and the first one found is
 * kept.
 */
#include "options.h"

#include <cstring>

ProgramOptions parse_program_options(int argc, char** argv) {
  ProgramOptions options;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == nullptr) continue;
    std::string word = argv[i];
    if (word.rfind("--", 0) != 0) {
      options.words.push_back(word);
    } else if (word == "--help") {
      options.help = true;
    } else if (word == "--version") {
      options.version = true;
    } else if (word == "--allow") {
      options.allow = true;
    } else if (word == "--yes") {
      options.yes = true;
    } else if (word == "--deny") {
      options.deny = true;
    } else if (word == "--choose-dir" || word.rfind("--choose-dir=", 0) == 0) {
      if (word == "--choose-dir") {
        // ++i consumes the file name, so the loop does not also take it as a word of the file
        // specification.
        if (i + 1 < argc && argv[i + 1] != nullptr) options.choose_dir = argv[++i];
      } else {
        options.choose_dir = word.substr(std::strlen("--choose-dir="));
      }
      if (options.choose_dir.empty() && options.error.empty()) {
        options.error = "--choose-dir needs a file name";
      }
    } else if (options.error.empty()) {
      options.error = "unknown option '" + word + "'";
    }
  }
  // One of the two is set here, so equal means both were given; file words beside either are
  // refused too.
  if (options.error.empty() && (options.allow || options.deny) &&
      (options.allow == options.deny || !options.words.empty())) {
    options.error = "--allow and --deny stand alone";
  }
  if (options.error.empty() && options.yes && !options.allow) {
    options.error = "--yes goes with --allow";
  }
  return options;
}
