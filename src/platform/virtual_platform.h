// The virtual side of the platform, for tests: a grid of cells with colours,
// a cursor with its shape, a transcript of the plain screen, a queue of
// input bytes, and host commands run by the real /bin/sh with their output
// captured into the transcript (or, for fuzzing, only recorded).
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/resident_shell.h"

// Thrown by read_byte when a test waits for a key it never queued.
struct NoMoreInput {};

class VirtualPlatform : public Platform {
 public:
  explicit VirtualPlatform(int rows = 25, int cols = 80);
  ~VirtualPlatform() override;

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
  bool plain_showing() const override { return on_plain; }
  int read_byte(int timeout_ms) override;
  bool take_break_request() override;
  // Drops the queued bytes up to the next queue_pause: what was typed
  // before the user waited. Breaks and resizes among them stay.
  void drop_typed_ahead() override;
  bool take_resize() override;
  CommandEnd run_command(const char* text, const CommandPieces& pieces = {}) override;
  ResidentOutcome run_resident_command(const char* text, const CommandPieces& pieces = {}) override;

  // Input for the test: bytes as a terminal sends them, and events.
  void type_bytes(const std::string& bytes);
  void queue_break();  // a SIGINT between the bytes queued so far and later ones
  // The terminal gets this many rows (and columns, unless 0) at that point.
  void queue_resize(int rows, int cols = 0);
  // No byte for ms milliseconds at that point: a read that waits less times
  // out (and the pause is shorter by its wait), a longer wait outlasts it.
  void queue_pause(int ms);

  // What the test reads.
  char char_at(int col, int row) const;  // 1-based; the first byte of the cell's character
  // The character drawn in a cell, as UTF-8: "" in the second cell of a
  // wide character.
  std::string cell_text(int col, int row) const;
  int color_at(int col, int row) const;  // 0..15, +128 blink
  std::string row_text(int row) const;   // the whole row: its cells' characters
  int cursor_x() const { return cursor_x_; }
  int cursor_y() const { return cursor_y_; }
  int cursor_shape() const { return cursor_shape_; }
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  std::string screen_dump() const;  // every row, for failure messages

  std::string plain;      // plain-screen text since the last plain_clear
  int plain_clears = 0;   // how often the plain screen was cleared
  bool on_plain = false;  // the plain screen is showing
  int bells = 0;
  int screen_clears = 0;                       // clear_screen calls (full repaints)
  long chars_written = 0;                      // cells written by write_text and write_char
  std::vector<std::string> commands_run;       // every host command text, in order
  std::vector<CommandPieces> commands_pieces;  // the reserved variables of each
  void forget_commands() {
    commands_run.clear();
    commands_pieces.clear();
    commands_resident.clear();
  }
  std::vector<bool> commands_resident;  // whether each went to the resident shell
  bool run_host_commands = true;        // false: host commands are recorded, never run
  // n > 0: a SIGINT reaches Zenlo as the nth host command (counted in
  // commands_run) has ended, as a Ctrl-C between two commands does.
  size_t break_after_command = 0;

 private:
  // A cell holds the character drawn in it ("" in the second cell of a
  // wide character).
  struct Cell {
    std::string text;
    int color;
  };
  Cell& cell(int col, int row) {
    return cells_[static_cast<size_t>((row - 1) * cols_ + (col - 1))];
  }
  const Cell& cell(int col, int row) const {
    return cells_[static_cast<size_t>((row - 1) * cols_ + (col - 1))];
  }
  void put_cell(int ch);
  void put_character(const char* p, int bytes, int cells);
  void store(int col, const std::string& text, int cells);
  void leave_plain();
  void command_ended();

  int rows_;
  int cols_;
  std::vector<Cell> cells_;
  int cursor_x_ = 1;
  int cursor_y_ = 1;
  int cursor_shape_ = CURSOR_NORMAL;
  int color_ = LIGHTGRAY;
  std::deque<int> input_;  // bytes, or the events below
  bool break_pending_ = false;
  bool resize_pending_ = false;
  int next_rows_ = 0;
  int next_cols_ = 0;
  std::unique_ptr<ResidentShell> resident_;  // started by the first resident command
};
