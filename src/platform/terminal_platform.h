// The real side of the platform: the terminal on standard input and output,
// drawn by Zenlo's own screen update with the terminal's strings from the
// terminfo database, read byte by byte from fd 0, and host commands run by
// /bin/sh in the foreground.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

// How one of Zenlo's colour numbers is drawn on a terminal.
struct TerminalColor {
  int fg;     // ANSI colour 0..15, or -1 for the terminal's default
  bool bold;  // stands in for the bright half when the terminal lacks it
  bool blink;
  bool reverse = false;
  bool operator==(const TerminalColor&) const = default;
};

// zenlo_color: 0..15, +128 blink. colors: what the terminal offers (COLORS;
// 0 when it has none). no_color: NO_COLOR is set and not empty.
TerminalColor terminal_color(int zenlo_color, int colors, bool no_color);

class TerminalPlatform : public Platform {
 public:
  // Takes over the terminal on standard input and output. On failure returns
  // nullptr with a one-line reason in *error (not a terminal; fewer than 5 rows;
  // a terminal type the terminfo database does not know), without the program's name; the
  // terminal is then as it was.
  static std::unique_ptr<TerminalPlatform> open(std::string* error);
  // Restores the terminal's normal mode, attributes (sgr0), cursor shape,
  // bracketed paste and Alt mode. Safe to call twice; the destructor calls it.
  void close();

  ~TerminalPlatform() override;
  TerminalPlatform(const TerminalPlatform&) = delete;
  TerminalPlatform& operator=(const TerminalPlatform&) = delete;

  // Platform.
  void move_cursor(int col, int row) override;
  void write_text(const char* text) override;
  void write_char(int ch) override;
  void clear_to_end_of_row() override;
  void clear_screen() override;
  void set_text_color(int color) override;
  void set_cursor_shape(int shape) override;
  void flush() override;
  int screen_height() override;
  int screen_width() override;
  void bell() override;
  void plain_clear() override;
  void plain_write(const char* text) override;
  bool plain_showing() const override;
  int read_byte(int timeout_ms) override;
  bool take_break_request() override;
  void drop_typed_ahead() override;
  bool take_resize() override;
  CommandEnd run_command(const char* text, const CommandPieces& pieces = {}) override;
  ResidentOutcome run_resident_command(const char* text, const CommandPieces& pieces = {}) override;

 private:
  TerminalPlatform();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
