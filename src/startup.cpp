#include "startup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "commands/interpreter.h"
#include "core/globals.h"
#include "dirlist/entry_lines.h"
#include "dirlist/file_spec.h"
#include "dirlist/working_dir.h"
#include "key_loop.h"
#include "keyboard/key_bindings.h"
#include "options.h"
#include "platform/file_system.h"
#include "platform/platform.h"
#include "platform/terminal_platform.h"
#include "profile.h"
#include "screen/editing.h"
#include "screen/painting.h"
#include "textutil/display_text.h"
#include "textutil/strings.h"

const char BANNER_TEXT[] = "Zenlo V2.0 - directory list browser";

namespace {

const char USAGE_TEXT[] =
    "Usage: zenlo [--choose-dir FILE] [FILESPEC...]\n"
    "       zenlo --allow [--yes] | --deny\n"
    "       zenlo --help | --version\n"
    "\n"
    "A full-screen directory list browser. The words after the program name\n"
    "are joined into one file specification: a directory and a file name\n"
    "pattern with * and ? (for example: zenlo src/ *.cpp). F3 quits.\n"
    "\n"
    "At start-up the commands of one profile run: PROFILE.ZNL in the current\n"
    "directory if you allowed it, else ~/.config/zenlo/PROFILE.ZNL, else the\n"
    "one installed with Zenlo.\n"
    "  --allow  show the current directory's PROFILE.ZNL and, when you say yes,\n"
    "           allow it as it is now (--yes: without asking)\n"
    "  --deny   no longer allow it\n"
    "  --choose-dir FILE  on QUIT, write the directory Zenlo is in to FILE\n";

// name as an absolute path, read from the current directory; "" stays "".
std::string absolute_path(const std::string& name) {
  if (name.empty() || name[0] == '/') return name;
  char buffer[PATH_MAX];
  if (!file_system().current_directory(buffer, sizeof buffer)) return name;
  return std::string(buffer) + "/" + name;
}

// The directory Zenlo is in, without the '/' that current_dir ends with;
// "" when no path names it.
std::string chosen_directory() {
  std::string dir = working_dir_path();
  if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

}  // namespace

void init_defaults() {
  install_line_format();
  init_screen();
  init_key_bindings();
  CURSORHOME();

  // The switches, the colours and the counts of the reserved lines and the
  // ring, from the start-up column of the list in core/globals.h.
  set_start_values();
  last_prefix[0] = '\0';
  reserved_text[0][0] = '\0';
  reserved_text[1][0] = '\0';
  for (char* slot : retrieve_ring) slot[0] = '\0';
  lay_out_screen();
}

std::string join_program_words(int argc, char** argv) {
  std::string joined;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] != nullptr) joined += argv[i];
  }
  // Blanks inside a word were put there by the shell's quoting and belong to
  // a Linux name, so they stay.
  return joined;
}

int run_zenlo(int argc, char** argv) {
  init_defaults();
  read_profile(argc > 0 ? argv[0] : nullptr);

  // The profile's lines stay neither in the history nor on the command line.
  for (char* slot : retrieve_ring) slot[0] = '\0';
  retrieve_index = 0;
  command_line[0] = '\0';

  std::string spec = join_program_words(argc, argv);
  // A file specification that names only a directory keeps the pattern in force;
  // at start-up that is "*", so "zenlo src/" and "zenlo /etc" list everything there.
  mark_directory_spec(&spec);
  copy_text(file_pattern, "*", sizeof file_pattern);
  set_file_spec(spec.data());
  // The first list is in scan order, whatever the profile sorted.
  sort_compare = nullptr;
  scan_directory();
  rebuild_lines();
  paint_screen();
  CURSORHOME();

  key_loop();

  free_key_arguments();
  platform().plain_clear();
  std::string banner = std::string(BANNER_TEXT) + "\n";
  platform().plain_write(banner.c_str());
  platform().flush();
  return 0;
}

int zenlo_main(int argc, char** argv) {
  // Names are shown as characters in a UTF-8 locale, whose character widths
  // the screen needs from the start.
  init_display_locale();
  ProgramOptions options = parse_program_options(argc, argv);
  if (!options.error.empty()) {
    std::fprintf(stderr, "zenlo: %s\nTry 'zenlo --help'.\n",
                 plain_safe_text(options.error.c_str()).c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(USAGE_TEXT, stdout);
    return 0;
  }
  if (options.version) {
    std::printf("%s\n", BANNER_TEXT);
    return 0;
  }
  // A script (no terminal to answer on) is not asked, nor is --yes.
  if (options.allow) return allow_current_profile(!options.yes && isatty(STDIN_FILENO) != 0);
  if (options.deny) return deny_current_profile();
  std::vector<char*> words = {argc > 0 ? argv[0] : nullptr};
  for (std::string& word : options.words) words.push_back(word.data());
  words.push_back(nullptr);
  // Cutting a file specification would list some other directory or
  // pattern, so one that cannot be held is refused before the screen is taken.
  if (!file_spec_fits(join_program_words(static_cast<int>(words.size()) - 1, words.data()))) {
    std::fputs("zenlo: the file specification is too long\n", stderr);
    return 2;
  }
  // Zenlo changes directory as it goes: a relative name is taken from where
  // it started.
  std::string choose_dir = absolute_path(options.choose_dir);
  int status = run_on_terminal(static_cast<int>(words.size()) - 1, words.data(), run_zenlo);
  // Only QUIT hands the directory back; any other end leaves the file alone.
  if (status == 0 && quit_requested != 0 && !choose_dir.empty()) {
    // The directory may have been renamed or removed from outside since the
    // last command.
    std::string dir = chosen_directory();
    if (dir.empty() && working_dir_lost() != nullptr && current_dir[0] == '/') {
      // Lost (removed, not answering): the nearest directory above it that
      // is still there, said so.
      dir = nearest_existing_ancestor();
      if (dir.size() > 1) dir.pop_back();
      std::fprintf(stderr, "zenlo: the directory Zenlo was in is lost (%s); handing back %s\n",
                   working_dir_lost(), plain_safe_text(dir.c_str()).c_str());
    }
    if (dir.empty()) {
      std::fputs("zenlo: the directory Zenlo is in has no path to hand back\n", stderr);
      return 1;
    }
    std::string write_error;
    if (!file_system().write_handed_back_file(choose_dir, dir + "\n", &write_error)) {
      std::fprintf(stderr, "zenlo: %s\n", plain_safe_text(write_error.c_str()).c_str());
      return 1;
    }
  }
  return status;
}

int run_on_terminal(int argc, char** argv, int (*body)(int, char**)) {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    std::fputs("zenlo: standard input and output must be a terminal\n", stderr);
    return 1;
  }
  std::string error;
  std::unique_ptr<TerminalPlatform> terminal = TerminalPlatform::open(&error);
  if (terminal == nullptr) {
    std::fprintf(stderr, "zenlo: %s\n", error.c_str());
    return 1;
  }
  set_platform(terminal.get());
  std::string failure;
  try {
    int status = body(argc, argv);
    terminal->close();
    return status;
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "an unknown exception";
  }
  // As an uncaught exception ends a program (an abort), with the terminal
  // given back first and one line that says why.
  terminal->close();
  std::fprintf(stderr, "zenlo: ended by an uncaught exception: %s\n",
               plain_safe_text(failure.c_str()).c_str());
  std::signal(SIGABRT, SIG_DFL);
  std::abort();
}
