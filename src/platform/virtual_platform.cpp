/*
 * Keeps a terminal in memory: drawing calls change a grid of cells at the cursor in the current
 * colour, and plain writes and command output grow a transcript. Input is one queue in which
 * events stand between the bytes, so a test fixes their order exactly. A break or resize taken
 * from the queue becomes a pending flag, and read_byte reports an interruption until
 * take_break_request or take_resize clears it. Host commands are recorded before they run, and the
 * records are kept even when running is turned off.
 */
#include "platform/virtual_platform.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "textutil/display_text.h"

#include "platform/child_process.h"

namespace {
// Negative, so that no queued byte (0..255) can equal one. A pause is followed in the queue by one
// number and a resize by two; whoever removes the event must remove these too.
constexpr int EVENT_BREAK = -100;
constexpr int EVENT_RESIZE = -101;
constexpr int EVENT_PAUSE = -102;

// Runs argv with stdin from /dev/null and stdout and stderr into the
// returned text.
std::string run_captured(const char* const argv[], char* const* envp, int* status,
                         const std::string& directory) {
  int fds[2];
  // On this return *status is left as the caller set it.
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(127);
    int null_fd = open("/dev/null", O_RDONLY);
    if (null_fd >= 0) dup2(null_fd, 0);
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    execve(argv[0], const_cast<char* const*>(argv), envp);
    // Reached only when execve fails; _exit skips the exit handlers and buffered output copied
    // from the parent.
    _exit(127);
  }
  // The parent's own write end must go, or the read below would never see the end of the output.
  close(fds[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  // The output is read to its end before the wait: a child that filled the pipe with nobody
  // reading would never exit.
  while ((n = read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) out.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  *status = pid > 0 ? wait_for_child(pid) : 0;
  return out;
}
}  // namespace

// Cells lie row by row, and positions count from 1: with 80 columns, column 3 of row 2 is index
// 82.
VirtualPlatform::VirtualPlatform(int rows, int cols)
    : rows_(rows), cols_(cols), cells_(static_cast<size_t>(rows * cols), Cell{" ", LIGHTGRAY}) {}

VirtualPlatform::~VirtualPlatform() = default;

void VirtualPlatform::leave_plain() { on_plain = false; }

void VirtualPlatform::move_cursor(int col, int row) {
  leave_plain();
  cursor_x_ = col;
  cursor_y_ = row;
}

// Writes text over cells cells from col of the cursor's row, as a terminal
// does: a wide character that is partly written over goes whole.
void VirtualPlatform::store(int col, const std::string& text, int cells) {
  if (cursor_y_ < 1 || cursor_y_ > rows_) return;
  for (int x = col; x < col + cells; ++x) {
    if (x < 1 || x > cols_) continue;
    // An empty text marks the second half of a wide character. Writing on column 5 of one that
    // covers 4 and 5 blanks 4 here; writing on 4 blanks 5 by the next check.
    if (cell(x, cursor_y_).text.empty() && x > 1) cell(x - 1, cursor_y_) = Cell{" ", color_};
    if (x < cols_ && cell(x + 1, cursor_y_).text.empty())
      cell(x + 1, cursor_y_) = Cell{" ", color_};
  }
  // A character that does not fit in the row is not stored, and nothing wraps to the next row.
  if (col < 1 || col + cells - 1 > cols_) return;
  cell(col, cursor_y_) = Cell{text, color_};
  if (cells == 2) cell(col + 1, cursor_y_) = Cell{"", color_};
}

void VirtualPlatform::put_cell(int ch) {
  store(cursor_x_, std::string(1, screen_char(ch)), 1);
  // Moves on even past the right edge, where store draws nothing; the count includes such cells
  // too.
  ++cursor_x_;
  ++chars_written;
}

void VirtualPlatform::put_character(const char* p, int bytes, int cells) {
  // One that would stand across the right edge shows as '?' in the last.
  if (cursor_x_ + cells - 1 > cols_ && cursor_x_ <= cols_)
    store(cursor_x_, "?", 1);
  else
    store(cursor_x_, std::string(p, static_cast<size_t>(bytes)), cells);
  // The full width is added even when '?' took one cell: a wide character at column 80 of 80
  // leaves the cursor at 82, so the text after it is not drawn.
  cursor_x_ += cells;
  chars_written += cells;
}

void VirtualPlatform::write_text(const char* text) {
  leave_plain();
  for (const char* p = text; *p;) {
    const ShownChar c = shown_char(p);
    // Only a character from 0x80 up that shown_char does not mark as replaced is stored whole; the
    // rest goes byte by byte, one cell each.
    if (static_cast<unsigned char>(*p) >= 0x80 && !c.replaced) {
      put_character(p, c.bytes, c.cells);
      p += c.bytes;
    } else {
      put_cell(*p++);
    }
  }
}

void VirtualPlatform::write_char(int ch) {
  leave_plain();
  put_cell(ch);
}

void VirtualPlatform::clear_to_end_of_row() {
  leave_plain();
  if (cursor_y_ < 1 || cursor_y_ > rows_) return;
  // Clearing from the second half of a wide character takes its first half as well.
  if (cursor_x_ > 1 && cursor_x_ <= cols_ && cell(cursor_x_, cursor_y_).text.empty())
    cell(cursor_x_ - 1, cursor_y_) = Cell{" ", color_};
  for (int x = cursor_x_; x <= cols_; ++x) {
    if (x >= 1) cells_[static_cast<size_t>((cursor_y_ - 1) * cols_ + (x - 1))] = Cell{" ", color_};
  }
}

void VirtualPlatform::clear_screen() {
  leave_plain();
  for (Cell& cell : cells_) cell = Cell{" ", color_};
  cursor_x_ = 1;
  cursor_y_ = 1;
  ++screen_clears;
}

void VirtualPlatform::set_text_color(int color) { color_ = color; }

void VirtualPlatform::set_cursor_shape(int shape) { cursor_shape_ = shape; }

void VirtualPlatform::flush() {}

int VirtualPlatform::screen_height() { return rows_; }

int VirtualPlatform::screen_width() { return cols_; }

void VirtualPlatform::bell() { ++bells; }

void VirtualPlatform::plain_clear() {
  on_plain = true;
  plain.clear();
  ++plain_clears;
}

void VirtualPlatform::plain_write(const char* text) {
  on_plain = true;
  plain += text;
}

int VirtualPlatform::read_byte(int timeout_ms) {
  // Nothing is taken from the queue while a request is pending, so the bytes behind it wait until
  // the caller has taken it.
  if (break_pending_ || resize_pending_) return READ_INTERRUPTED;
  while (!input_.empty() && input_.front() == EVENT_PAUSE) {
    // The milliseconds left stand right behind the event. After queue_pause(500), a read of 200
    // times out and leaves 300; a next read of 300 or more, or one without a limit, removes the
    // pause and goes on.
    int& left = input_[1];
    if (timeout_ms >= 0 && timeout_ms < left) {
      left -= timeout_ms;
      return READ_TIMEOUT;
    }
    input_.pop_front();
    input_.pop_front();
  }
  if (input_.empty()) {
    if (timeout_ms >= 0) return READ_TIMEOUT;
    // A read without a limit would hang the test here.
    throw NoMoreInput{};
  }
  int item = input_.front();
  input_.pop_front();
  if (item == EVENT_BREAK) {
    break_pending_ = true;
    return READ_INTERRUPTED;
  }
  if (item == EVENT_RESIZE) {
    // The new size is only set aside; screen_height and screen_width give the old one until
    // take_resize.
    next_rows_ = input_.front();
    input_.pop_front();
    next_cols_ = input_.front();
    input_.pop_front();
    resize_pending_ = true;
    return READ_INTERRUPTED;
  }
  return item;
}

bool VirtualPlatform::take_break_request() {
  bool was = break_pending_;
  break_pending_ = false;
  return was;
}

void VirtualPlatform::drop_typed_ahead() {
  std::deque<int> kept;
  while (!input_.empty() && input_.front() != EVENT_PAUSE) {
    const int item = input_.front();
    input_.pop_front();
    if (item != EVENT_BREAK && item != EVENT_RESIZE) continue;
    kept.push_back(item);
    if (item == EVENT_RESIZE) {
      // The rows and columns move with their event, or read_byte would take other items for them.
      for (int k = 0; k < 2; ++k) {
        kept.push_back(input_.front());
        input_.pop_front();
      }
    }
  }
  // What was kept goes back in its order, ahead of the pause that ended the loop.
  input_.insert(input_.begin(), kept.begin(), kept.end());
}

bool VirtualPlatform::take_resize() {
  if (!resize_pending_) return false;
  resize_pending_ = false;
  rows_ = next_rows_;
  if (next_cols_ > 0) cols_ = next_cols_;
  // An index depends on the column count, so the old cells cannot be kept: the grid starts blank
  // and the caller has to repaint.
  cells_.assign(static_cast<size_t>(rows_ * cols_), Cell{" ", LIGHTGRAY});
  return true;
}

void VirtualPlatform::command_ended() {
  // The command is already in commands_run, so its size is this command's number, from 1; a
  // setting of 0 never matches.
  if (commands_run.size() == break_after_command) break_pending_ = true;
}

CommandEnd VirtualPlatform::run_command(const char* text, const CommandPieces& pieces) {
  // The three lists grow together, so one index finds the same command in each.
  commands_run.emplace_back(text);
  commands_pieces.push_back(pieces);
  commands_resident.push_back(false);
  int status = 0;
  if (run_host_commands) {
    CommandEnvironment environment(pieces);
    if (*text == '\0') {
      const char* argv[] = {user_shell(), nullptr};
      plain += run_captured(argv, environment.envp(), &status, command_directory_);
    } else {
      // The "--" ends the shell's options, so a text that begins with '-' is still run as a
      // command.
      const char* argv[] = {"/bin/sh", "-c", "--", text, nullptr};
      plain += run_captured(argv, environment.envp(), &status, command_directory_);
    }
  }
  last_status_ = status_of_wait(status);
  command_ended();
  return command_end_of(status);
}

ResidentOutcome VirtualPlatform::run_resident_command(const char* text,
                                                      const CommandPieces& pieces) {
  commands_run.emplace_back(text);
  commands_pieces.push_back(pieces);
  commands_resident.push_back(true);
  ResidentOutcome outcome = RESIDENT_ANSWERED;
  if (run_host_commands) {
    // Made once and kept, so later resident commands go to the same shell.
    if (!resident_) resident_ = std::make_unique<ResidentShell>(true);
    outcome =
        resident_->run(text, command_directory_.empty() ? own_directory_link() : command_directory_,
                       &plain, pieces);
    last_status_ = resident_->last_status();
  } else {
    last_status_ = status_of_exit(0);
  }
  command_ended();
  return outcome;
}

void VirtualPlatform::type_bytes(const std::string& bytes) {
  // Taken as unsigned: byte 0x9C as a signed char would be -100, the same as EVENT_BREAK.
  for (unsigned char c : bytes) input_.push_back(c);
}

void VirtualPlatform::queue_break() { input_.push_back(EVENT_BREAK); }

void VirtualPlatform::queue_pause(int ms) {
  input_.push_back(EVENT_PAUSE);
  input_.push_back(ms);
}

void VirtualPlatform::queue_resize(int rows, int cols) {
  input_.push_back(EVENT_RESIZE);
  input_.push_back(rows);
  input_.push_back(cols);
}

char VirtualPlatform::char_at(int col, int row) const {
  if (col < 1 || col > cols_ || row < 1 || row > rows_) return '\0';
  const std::string& text = cell(col, row).text;
  // '\0' stands for the second half of a wide character as well as for a position off the screen.
  return text.empty() ? '\0' : text[0];
}

std::string VirtualPlatform::cell_text(int col, int row) const {
  if (col < 1 || col > cols_ || row < 1 || row > rows_) return {};
  return cell(col, row).text;
}

int VirtualPlatform::color_at(int col, int row) const {
  if (col < 1 || col > cols_ || row < 1 || row > rows_) return -1;
  return cells_[static_cast<size_t>((row - 1) * cols_ + (col - 1))].color;
}

std::string VirtualPlatform::row_text(int row) const {
  std::string text;
  // A wide character adds its text once and nothing for its second cell, so the length in bytes
  // need not equal the columns; a row off the screen gives an empty text.
  for (int x = 1; x <= cols_; ++x) text += cell_text(x, row);
  return text;
}

std::string VirtualPlatform::screen_dump() const {
  std::string dump;
  for (int y = 1; y <= rows_; ++y) {
    char label[16];
    std::snprintf(label, sizeof label, "%2d|", y);
    dump += label;
    dump += row_text(y);
    dump += "|\n";
  }
  return dump;
}
