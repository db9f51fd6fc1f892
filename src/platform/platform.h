// The one seam between Zenlo and the outside world: the terminal, the
// keyboard and child processes. The rest of the program calls platform();
// the real side (terminal_platform) drives the terminal (terminfo) and POSIX, the virtual
// side (virtual_platform) is a grid of cells for tests.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/colors.h"

enum CursorShape { CURSOR_HIDDEN = 0, CURSOR_BLOCK = 1, CURSOR_NORMAL = 2 };

// How the full screen shows a byte: printable ASCII as itself, any other
// byte as '?', so that no text can send the terminal a control sequence.
char screen_char(int ch);

// What read_byte reports besides a byte.
constexpr int READ_TIMEOUT = -1;      // no byte arrived in time
constexpr int READ_INTERRUPTED = -2;  // a break request or a resize is waiting

// The names a host command gets as data: the value of ZNL_1, ZNL_2, ... in
// the command's environment (or, for the resident shell, assigned before it
// in text Zenlo writes itself). The command text only refers to them.
using CommandPieces = std::vector<std::string>;

// The reserved variable of piece k (0-based): "ZNL_1" for the first.
std::string piece_variable(size_t k);

// How a command run with /bin/sh -c ended, as far as a batch cares.
enum CommandEnd {
  COMMAND_DONE,         // it ended, well or not
  COMMAND_INTERRUPTED,  // an interrupt ended it (SIGINT, or the shell's status 130)
};

// How the last host command ended, for the result mark of its line.
struct CommandStatus {
  bool known = false;        // the command ran and its end was seen
  bool not_started = false;  // no process could be started for it
  int exit_code = 0;         // its status, when it exited
  int signal = 0;            // the signal that ended it (also as the shell's 128 + n), or 0
  bool failed() const { return known && (exit_code != 0 || signal != 0); }
};

// What became of the resident shell while it ran a command.
enum ResidentOutcome {
  RESIDENT_ANSWERED,     // it reported the end of the command
  RESIDENT_INTERRUPTED,  // it reported the end of a command an interrupt ended
  RESIDENT_ENDED,        // it exited or died during the command
  RESIDENT_NO_ANSWER,    // it waited for input without reporting, and was ended
  RESIDENT_NOT_STARTED,  // no shell could be started
};

class Platform {
 public:
  virtual ~Platform() = default;

  // How the last run_command or run_resident_command ended.
  const CommandStatus& last_command_status() const { return last_status_; }
  // Forgets it: a command that then does not run leaves it unknown.
  void forget_command_status() { last_status_ = CommandStatus{}; }

  // Where the next host commands run: a directory path, or empty (the
  // default) for the directory the process is in, held by the system.
  void set_command_directory(const std::string& directory) { command_directory_ = directory; }

  // --- The full screen. Columns and rows are 1-based; the layout is 80
  // columns wide. write_text draws each character as shown_char
  // (textutil/display_text.h) measures it: in a UTF-8 locale a character
  // whole over its cells, and a control character or a byte of broken UTF-8
  // as '?', one cell a byte; write_char draws one byte as screen_char shows
  // it. What falls beyond the terminal's width is clipped.
  // The first full-screen call after plain-screen output returns to the full
  // screen (whose content is then undefined until the next clear_screen).
  virtual void move_cursor(int col, int row) = 0;
  virtual void write_text(const char* text) = 0;  // at the cursor; the cursor advances
  virtual void write_char(int ch) = 0;
  virtual void clear_to_end_of_row() = 0;        // from the cursor, in the current colour
  virtual void clear_screen() = 0;               // whole screen, cursor to 1,1
  virtual void set_text_color(int color) = 0;    // 0..15, +128 blink; background black
  virtual void set_cursor_shape(int shape) = 0;  // CursorShape
  virtual void flush() = 0;                      // make what was drawn visible now
  virtual int screen_height() = 0;               // the terminal's rows
  virtual int screen_width() = 0;                // the terminal's columns
  virtual void bell() = 0;

  // --- The plain screen (the terminal as a teletype, in GREEN). Text is
  // written as given: callers pass outside text through plain_safe_text().
  virtual void plain_clear() = 0;                  // clear, cursor to the top left
  virtual void plain_write(const char* text) = 0;  // at the cursor; '\n' starts a line
  virtual bool plain_showing() const = 0;          // the plain screen is what the user sees

  // --- The keyboard: raw bytes. timeout_ms < 0 waits without limit. Returns
  // the byte (0..255), READ_TIMEOUT, or READ_INTERRUPTED when a break request
  // or a resize is pending (see take_break_request, take_resize).
  virtual int read_byte(int timeout_ms) = 0;
  virtual bool take_break_request() = 0;  // a SIGINT arrived since the last call
  // Drops the bytes that were typed but not yet read, so that the next read
  // gets only what comes after (the answer to a question just shown).
  virtual void drop_typed_ahead() = 0;
  // The terminal's size may have changed since the last call: it was
  // resized, or Zenlo continued after a stop (the terminal's modes are then
  // set again); the caller lays the screen out anew and repaints it all.
  virtual bool take_resize() = 0;

  // --- Host commands, run on the plain screen, in the directory the process
  // is in (held by the system, whatever becomes of its path), with pieces as
  // their reserved variables. An empty text runs the user's shell ($SHELL,
  // else /bin/sh) interactively.
  virtual CommandEnd run_command(const char* text, const CommandPieces& pieces = {}) = 0;
  // The resident /bin/sh.
  virtual ResidentOutcome run_resident_command(const char* text,
                                               const CommandPieces& pieces = {}) = 0;

 protected:
  CommandStatus last_status_;
  std::string command_directory_;
};

// The platform in use. Tests install a VirtualPlatform; main installs the
// terminal. Never null once set.
Platform& platform();
void set_platform(Platform* p);
