// The real zenlo binary on a pseudo-terminal, its output read by libvterm,
// so that end-to-end tests see the screen as a terminal shows it.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/screen_reader.h"

class VtermScreen;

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

class PtyTerminal : public ScreenReader {
 public:
  // Starts the program on a new pseudo-terminal of the chosen size, with
  // TERM=xterm-256color, LANG=C.UTF-8, TZ=UTC, SHELL=/bin/sh, a fresh HOME
  // and a fresh TMPDIR.
  explicit PtyTerminal(const PtyOptions& options = {});
  ~PtyTerminal() override;  // a program still running is killed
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

  // The screen (row_text and screen_dump come with the reader). Rows and
  // columns are 1-based.
  int rows() const override { return rows_; }
  int cols() const override { return cols_; }
  std::string cell_text(int col, int row) const override;
  int color_at(int col, int row) const override;  // Zenlo's colour number
  bool blink_at(int col, int row) const override;
  int cursor_row() const override;
  int cursor_col() const override;
  int ansi_color_at(int col, int row) const;  // foreground 0..15, -1 default, -2 another colour
  int ansi_background_at(int col, int row) const;  // as ansi_color_at, for the background
  bool bold_at(int col, int row) const;
  bool cursor_visible() const;
  int bells() const;
  // Bracketed paste is on: the last of its on and off sequences was on.
  bool paste_mode() const;

  // Everything the program wrote, as raw bytes: for the terminal's modes
  // and the bytes themselves. Screen text is read from the screen.
  const std::string& output() const { return output_; }
  // The output from byte from up to byte to, drawn on a blank terminal of
  // the size it started with: from 0, the screen as it stood at that point;
  // from a later byte, what was drawn since.
  std::unique_ptr<VtermScreen> replay(size_t from, size_t to) const;
  // How many bytes of output the program had written when the screen first
  // showed what shown looks for (the output's size + 1 if it never did), on
  // a terminal that kept its first size. Once shown it is taken to stay, up
  // to the end of the output so far.
  size_t first_shown(const std::function<bool(const ScreenReader&)>& shown) const;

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
  // The process id of the first of them named name, or -1.
  pid_t descendant_pid(const std::string& name) const;
  // Sends a signal to the program, as from another process.
  void signal(int sig);

 private:
  bool pump(int timeout_ms);  // reads what is there; false at end of output
  void reap(bool block);

  pid_t pid_ = -1;
  int master_ = -1;
  int rows_;
  int cols_;
  int first_rows_;
  int first_cols_;
  int exit_status_ = -1;
  std::string output_;
  std::string home_;
  std::string tmp_;  // TMPDIR
  std::unique_ptr<VtermScreen> screen_;
};
