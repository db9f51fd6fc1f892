#include "core/startup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "commands/interpreter.h"
#include "core/globals.h"
#include "dirlist/entry_lines.h"
#include "dirlist/file_spec.h"
#include "keyboard/key_bindings.h"
#include "platform/platform.h"
#include "platform/terminal_platform.h"
#include "screen/editing.h"
#include "screen/painting.h"
#include "textutil/strings.h"

const char BANNER_TEXT[] = "Zenlo V2.0 - directory list browser";

namespace {

const char PROFILE_NAME[] = "PROFILE.ZNL";

const char USAGE_TEXT[] =
    "Usage: zenlo [FILESPEC...]\n"
    "       zenlo --help | --version\n"
    "\n"
    "A full-screen directory list browser. The words after the program name\n"
    "are joined into one file specification: a directory and a file name\n"
    "pattern with * and ? (for example: zenlo src/ *.cpp). PROFILE.ZNL in the\n"
    "current directory, or else beside the program, runs its commands at\n"
    "start-up. F3 quits.\n";

// Opens a profile for reading, or gives nullptr. Only a regular file counts:
// a directory of that name is no profile, and a FIFO must not block start-up.
FILE* open_profile_file(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return nullptr;
  }
  FILE* file = fdopen(fd, "rb");
  if (file == nullptr) close(fd);
  return file;
}

// The directory of the program's own file, ending with '/', or "" when it
// cannot be told.
std::string program_directory(const char* program_path) {
  std::string path = program_path != nullptr ? program_path : "";
  if (path.find('/') == std::string::npos) {
    // Found through PATH: ask the system where the running file is.
    char buffer[PATH_MAX + 1];
    ssize_t length = readlink("/proc/self/exe", buffer, PATH_MAX);
    if (length <= 0) return "";
    path.assign(buffer, static_cast<size_t>(length));
  }
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash + 1);
}

void run_profile_piece(const std::string& piece) {
  copy_text(command_line, piece.c_str(), sizeof command_line);
  execute_command();
}

// Runs every line of the profile, in pieces of at most PROFILE_PIECE
// characters. A CR right before the LF is not part of the line.
void run_profile_lines(FILE* file) {
  std::string piece;
  bool line_started = false;  // characters read since the last line end
  bool pending_cr = false;    // a CR that may yet turn out to end the line
  auto add = [&](char ch) {
    if (piece.size() == static_cast<size_t>(PROFILE_PIECE)) {
      run_profile_piece(piece);
      piece.clear();
    }
    piece += ch;
  };
  int ch;
  while ((ch = std::getc(file)) != EOF) {
    if (ch == '\n') {
      pending_cr = false;
      run_profile_piece(piece);
      piece.clear();
      line_started = false;
      continue;
    }
    line_started = true;
    if (pending_cr) add('\r');
    pending_cr = ch == '\r';
    if (!pending_cr) add(static_cast<char>(ch));
  }
  if (line_started) run_profile_piece(piece);
}

}  // namespace

void init_defaults() {
  init_screen();
  init_key_bindings();
  CURSORHOME();

  last_prefix[0] = '\0';
  int2e_on = 0;
  global_on = 0;
  translate_on = 0;
  keyboard101_on = 0;
  quit_requested = 0;
  slashoption_on = 1;

  reserved_text[0][0] = '\0';
  reserved_text[1][0] = '\0';
  reserved_count = 0;
  lay_out_screen();

  retrieve_index = 0;
  for (char* slot : retrieve_ring) slot[0] = '\0';

  color_arrow = 5;
  color_cmdline = 15;
  color_cursormode = 9;
  color_filearea = 14;
  color_header = 15;
  color_reserved = 2;
  color_status = 4;
  color_working = 143;
}

void read_profile(const char* program_path) {
  FILE* file = open_profile_file(PROFILE_NAME);
  if (file == nullptr) {
    std::string directory = program_directory(program_path);
    if (directory.empty()) return;
    file = open_profile_file(directory + PROFILE_NAME);
    if (file == nullptr) return;
  }
  run_profile_lines(file);
  std::fclose(file);
}

void on_break() {
  paint_screen();
  CURSORHOME();
}

void join_program_words(int argc, char** argv, char* spec) {
  std::string joined;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] != nullptr) joined += argv[i];
  }
  // Blanks inside a word were put there by the shell's quoting and belong to
  // a Linux name, so they stay.
  copy_text(spec, joined.c_str(), SPEC_JOIN_LIMIT + 1);
}

int run_zenlo(int argc, char** argv) {
  init_defaults();
  read_profile(argc > 0 ? argv[0] : nullptr);

  // The profile's lines stay neither in the history nor on the command line.
  for (char* slot : retrieve_ring) slot[0] = '\0';
  retrieve_index = 0;
  command_line[0] = '\0';

  char spec[SPEC_JOIN_LIMIT + 1];
  join_program_words(argc, argv, spec);
  // A file specification that names only a directory keeps the pattern in force;
  // at start-up that is "*", so "zenlo src/" lists everything in src.
  copy_text(file_pattern, "*", sizeof file_pattern);
  set_file_spec(spec);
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
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(USAGE_TEXT, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s\n", BANNER_TEXT);
    return 0;
  }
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
  int status = run_zenlo(argc, argv);
  terminal->close();
  return status;
}
