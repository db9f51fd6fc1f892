// The real zenlo binary on a pseudo-terminal, its output read by libvterm,
// so that end-to-end tests see the screen as a terminal shows it.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;
struct VTermState;

// How long a wait for the screen or for the program's end may take.
constexpr int DEFAULT_WAIT_MS = 15000;

// How to start the program.
struct PtyOptions {
  int rows = 25;
  int cols = 80;
  std::string dir;                // working directory; empty keeps the test's own
  std::vector<std::string> args;  // words after the program name
  // Variables set on top of the pinned environment (NO_COLOR, ESCDELAY, ...);
  // one of the same name as a pinned variable (TERM) replaces it.
  std::vector<std::pair<std::string, std::string>> env;
  bool stdin_null = false;  // standard input from /dev/null instead of the terminal
  std::string program;      // the binary; empty means ZENLO_BINARY
  std::string argv0;        // argv[0]; empty means the binary's path
};

class PtyTerminal {
 public:
  // Starts the program on a new pseudo-terminal of the chosen size, with
  // TERM=xterm-256color, LANG=C.UTF-8, TZ=UTC, SHELL=/bin/sh, a fresh HOME
  // and a fresh TMPDIR.
  explicit PtyTerminal(const PtyOptions& options = {});
  ~PtyTerminal();  // a program still running is killed
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Bytes as typed. A lone ESC is followed by a pause longer than the
  // program's ESC timeout, so the next bytes do not join it.
  void send(const std::string& bytes);
  // Text pasted as a terminal pastes it: between the bracketed paste markers
  // while the program has that mode on, else bare.
  void paste(const std::string& text);
  // The bytes xterm sends for a key name of keys.tsv.
  void send_key(const std::string& name);

  // Reads the program's output until pred holds or timeout_ms passed; fails
  // with a dump of the screen that was seen. The limits are generous: they
  // only matter when a test fails, and a loaded machine running sanitized
  // builds in parallel is slow.
  ::testing::AssertionResult wait_for(const std::function<bool()>& pred, const std::string& what,
                                      int timeout_ms = DEFAULT_WAIT_MS);
  // Waits until text stands anywhere on the screen (or on row, when given).
  ::testing::AssertionResult wait_for_text(const std::string& text, int row = 0,
                                           int timeout_ms = DEFAULT_WAIT_MS);
  // Reads output for a while without a condition (to let a repaint finish
  // after the condition that announced it).
  void settle(int ms = 100);

  // The screen. Rows and columns are 1-based.
  std::string row_text(int row) const;  // the whole row, one character a column
  std::string screen_dump() const;
  std::string cell_text(int col, int row) const;  // the cell's character (UTF-8), " " if empty
  int ansi_color_at(int col, int row) const;      // foreground 0..15, -1 default, -2 another colour
  int color_at(int col, int row) const;           // the same as Zenlo's colour number
  int ansi_background_at(int col, int row) const;  // as ansi_color_at, for the background
  bool bold_at(int col, int row) const;
  bool blink_at(int col, int row) const;
  int cursor_row() const;
  int cursor_col() const;
  bool cursor_visible() const { return cursor_visible_; }
  int bells() const { return bells_; }
  int rows() const { return rows_; }
  int cols() const { return cols_; }

  // Everything the program wrote, as raw bytes.
  const std::string& output() const { return output_; }

  // Changes the terminal's size; the kernel sends SIGWINCH to the program.
  void resize(int rows, int cols);

  // Waits for the program to end (reading its output meanwhile). Returns
  // its exit status, 128 + the signal when killed, or -1 on timeout.
  int wait_exit(int timeout_ms = DEFAULT_WAIT_MS);
  bool running() const { return pid_ > 0; }
  // The terminal is in its normal line mode (canonical, echo, signals), as a
  // shell expects it.
  bool in_line_mode() const;
  // Puts the terminal in its normal line mode, as a shell does when it takes
  // the terminal back from a stopped program.
  void set_line_mode();
  // The names (comm) of the program's child processes and theirs.
  std::vector<std::string> descendant_names() const;
  // Sends a signal to the program, as from another process.
  void signal(int sig);

 private:
  bool pump(int timeout_ms);  // reads what is there; false at end of output
  void reap(bool block);
  friend struct PtyCallbacks;

  pid_t pid_ = -1;
  int master_ = -1;
  int rows_;
  int cols_;
  int exit_status_ = -1;
  bool cursor_visible_ = true;
  int bells_ = 0;
  std::string output_;
  std::string home_;
  std::string tmp_;  // TMPDIR
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermState* state_ = nullptr;
};

// Zenlo's colour number of an ANSI colour number (the mapping is its own
// inverse).
int zenlo_from_ansi(int ansi);
