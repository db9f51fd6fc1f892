#include "platform/terminal_platform.h"

#include "core/limits.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/child_process.h"
#include "platform/resident_shell.h"
#include "platform/screen_update.h"
#include "platform/terminal_host.h"
#include "platform/terminal_input.h"
#include "platform/terminal_modes.h"
#include "platform/terminal_output.h"
#include "platform/terminal_signals.h"
#include "textutil/display_text.h"

// term.h names its capabilities by macros, some of which clash with the
// platform's operations; they are used only here, before the undefs.
#include <term.h>

namespace {

// Reads the terminal's entry from the database; it stays in use until the
// platform closes. A terminal without cursor addressing (dumb) cannot show
// the list at all, so it counts as unknown.
bool known_terminal() {
  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != 0 || status <= 0) return false;
  const char* cup = terminal_string("cup");
  if (cup != nullptr && *cup != '\0') return true;
  del_curterm(cur_term);
  return false;
}

}  // namespace

#undef clear_screen
#undef bell

TerminalColor terminal_color(int zenlo_color, int colors, bool no_color) {
  // Zenlo numbers colours as DOS does; the terminal's order differs, so they
  // map by name.
  static constexpr int ANSI_BY_DOS[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  int base = zenlo_color & 15;
  bool blink = (zenlo_color & BLINK) != 0;
  bool reverse = (zenlo_color & REVERSE_VIDEO) != 0;
  if (no_color || colors < 8) return {-1, base >= 8, blink, reverse};
  int ansi = ANSI_BY_DOS[base];
  if (colors >= 16) return {ansi, false, blink, reverse};
  return {ansi & 7, ansi >= 8, blink, reverse};
}

struct TerminalPlatform::Impl {
  bool open = false;
  bool full = true;        // the full screen; false on the plain screen
  bool plain_raw = false;  // the pause's raw mode is set on the plain screen
  int colors = 0;          // colours in use, 0 for the default ones
  bool no_color = false;
  int rows = 24;
  int cols = 80;
  TerminalStrings strings;
  ScreenUpdate screen{strings};
  TerminalOutput out;
  TerminalInput input;
  Rendition rendition;  // the colour drawing is in
  int cursor_x = 1;
  int cursor_y = 1;
  int shape = CURSOR_NORMAL;
  int shown_shape = -1;                   // the shape the terminal has, -1 when unknown
  int visibility = -1;                    // civis 0, cnorm 1, cvvis 2; -1 when unknown
  const char* set_shape_cap = nullptr;    // Ss
  const char* reset_shape_cap = nullptr;  // Se
  std::string plain_green;                // the plain screen's colours; empty without colours
  ResidentShell resident;

  // The cursor shape goes out with the refresh, only when it changed: hidden
  // before the drawing, any other shape after it.
  void refresh_now() {
    if (shape == CURSOR_HIDDEN && shown_shape != CURSOR_HIDDEN) apply_shape();
    int y = cursor_y < 1 ? 0 : (cursor_y > rows ? rows - 1 : cursor_y - 1);
    int x = cursor_x < 1 ? 0 : (cursor_x > cols ? cols - 1 : cursor_x - 1);
    out.add(screen.update(y, x));
    if (shape != shown_shape) apply_shape();
    out.send();
  }

  // The terminal's size: the tty's, else the environment's and the
  // database's, else 24 by 80. The screen is kept to a size whose cells
  // fit in memory, whatever the terminal claims.
  void read_size() {
    constexpr int LARGEST = 1000;
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      rows = std::min<int>(size.ws_row, LARGEST);
      cols = std::min<int>(size.ws_col, LARGEST);
      return;
    }
    auto number = [](const char* env, const char* name, int fallback) {
      const char* text = std::getenv(env);
      long n = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
      if (n <= 0) n = tigetnum(name);
      return n > 0 ? static_cast<int>(std::min<long>(n, LARGEST)) : fallback;
    };
    rows = number("LINES", "lines", 24);
    cols = number("COLUMNS", "cols", 80);
  }

  // Shows the cursor normally (1), very visibly (2) or not at all (0),
  // when the terminal can.
  void set_visibility(int v) {
    if (v == visibility) return;
    const char* cap = terminal_string(v == 0 ? "civis" : (v == 1 ? "cnorm" : "cvvis"));
    if (cap == nullptr) return;
    // Some terminals' "very visible" only changes a cursor that is shown.
    if (v == 2 && visibility != 1) out.add_capability(terminal_string("cnorm"));
    out.add_capability(cap);
    visibility = v;
  }

  void apply_shape() {
    shown_shape = shape;
    if (shape == CURSOR_HIDDEN) {
      set_visibility(0);
    } else if (set_shape_cap != nullptr) {
      set_visibility(1);
      out.add_capability(tiparm(set_shape_cap, shape == CURSOR_BLOCK ? 2 : 4));
    } else {
      set_visibility(shape == CURSOR_BLOCK ? 2 : 1);
    }
  }

  // GREEN on black, as the full screen's background.
  void set_green() { out.add(plain_green); }

  // How the terminal is handed back for good from where it is now: at the
  // end, and by a signal that ends Zenlo.
  HandBack hand_back_at_end(bool from_full) const {
    return {from_full ? rows : 0, true, false, reset_shape_cap};
  }

  // What a signal handler sends from the full screen, whose bottom row
  // depends on the height.
  void store_full_hand_back() {
    TerminalOutput text;
    add_hand_back(text, hand_back_at_end(true));
    set_full_hand_back_text(text.bytes());
  }

  // Takes the terminal in mode: paste mode on (and Alt as ESC, which only
  // the end and a stop turn off), then the tty's mode.
  void take(LineMode mode, bool alt_as_esc) {
    if (alt_as_esc) out.add(ALT_AS_ESC_ON);
    out.add(PASTE_ON);
    out.send();
    set_line_mode(mode);
  }

  // Plain output goes on at the start of the bottom row, in the shell's
  // mode. Commands see the terminal's own cursor and no paste mode; the
  // pause turns paste mode on for its key.
  void enter_plain() {
    if (!full) return;
    add_hand_back(out, {rows, false, visibility == 1, reset_shape_cap});
    out.send();
    set_line_mode(LineMode::SHELL);
    screen.forget();
    full = false;
    set_full_showing(false);
    plain_raw = false;
  }

  void enter_full() {
    if (full) return;
    take(LineMode::FULL, false);
    screen.forget();
    full = true;
    set_full_showing(true);
    plain_raw = false;
    shown_shape = -1;
    visibility = -1;
  }

  void set_shell_mode() {
    if (plain_raw) out.add(PASTE_OFF);
    out.send();
    set_line_mode(LineMode::SHELL);
    plain_raw = false;
  }

  // Stores n cells at the cursor's row from its column on and moves the
  // cursor on by n: the bytes of text, or blanks when text is null. Clipped
  // beyond the terminal's edges.
  void put_cells(const char* text, size_t n) {
    const int y = cursor_y - 1;
    const bool on_row = cursor_y >= 1 && cursor_y <= rows;
    for (size_t i = 0; i < n; ++i, ++cursor_x) {
      if (text != nullptr && static_cast<unsigned char>(text[i]) >= 0x80 && display_utf8()) {
        const ShownChar c = shown_char(text + i);
        if (!c.replaced) {
          if (on_row && cursor_x >= 1 && cursor_x <= cols) {
            wchar_t wide = 0;
            std::mbstate_t state{};
            if (std::mbrtowc(&wide, text + i, static_cast<size_t>(c.bytes), &state) ==
                static_cast<size_t>(c.bytes)) {
              screen.put(y, cursor_x - 1, text + i, c.bytes, c.cells, rendition);
            } else {
              screen.put(y, cursor_x - 1, "?", 1, 1, rendition);
            }
          }
          i += static_cast<size_t>(c.bytes - 1);
          cursor_x += c.cells - 1;
          continue;
        }
      }
      if (!on_row || cursor_x < 1 || cursor_x > cols) continue;
      const char shown = text == nullptr ? ' ' : screen_char(text[i]);
      if (shown == ' ') {
        screen.put_blank(y, cursor_x - 1);
      } else {
        screen.put(y, cursor_x - 1, &shown, 1, 1, rendition);
      }
    }
  }

  // Runs a host command with the terminal in its normal mode.
  template <class Run>
  void host_command(Run run) {
    enter_plain();
    set_shell_mode();
    InterruptsIgnored ignored;
    run();
    take_terminal_back();
  }

  void close_all() {
    if (!open) return;
    open = false;
    set_terminal_held(false);
    resident.stop();
    // The cursor stays where the last output left it (after the banner).
    add_hand_back(out, hand_back_at_end(full));
    out.send();
    set_line_mode(LineMode::SHELL);
    restore_terminal_signals();
    del_curterm(cur_term);
  }
};

TerminalPlatform::TerminalPlatform() : impl_(std::make_unique<Impl>()) {}

TerminalPlatform::~TerminalPlatform() { close(); }

void TerminalPlatform::close() { impl_->close_all(); }

std::unique_ptr<TerminalPlatform> TerminalPlatform::open(std::string* error) {
  auto fail = [error](const std::string& reason) {
    if (error != nullptr) *error = reason;
    return nullptr;
  };
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) || !read_line_modes()) {
    return fail("standard input and output must be a terminal");
  }
  if (!known_terminal()) {
    const char* term = std::getenv("TERM");
    std::string shown;
    for (const char* p = term != nullptr ? term : ""; *p; ++p) {
      shown += screen_char(*p);
    }
    return fail("unknown terminal type '" + shown + "'");
  }
  std::unique_ptr<TerminalPlatform> tp(new TerminalPlatform());
  Impl& im = *tp->impl_;
  im.open = true;
  im.take(LineMode::FULL, true);

  const char* no_color_env = std::getenv("NO_COLOR");
  im.no_color = no_color_env != nullptr && *no_color_env != '\0';
  const int offered = tigetnum("colors");
  const int pairs = tigetnum("pairs");
  const bool can_color =
      (terminal_string("setaf") != nullptr && terminal_string("setab") != nullptr) ||
      (terminal_string("setf") != nullptr && terminal_string("setb") != nullptr);
  if (!im.no_color && can_color && offered >= 8) im.colors = (offered >= 16 && pairs > 16) ? 16 : 8;

  im.strings = terminal_strings(im.colors);
  im.read_size();
  im.screen.resize(im.rows, im.cols);

  im.set_shape_cap = terminal_string("Ss");
  im.reset_shape_cap = terminal_string("Se");

  if (im.colors != 0) {
    TerminalOutput green;
    const char* setaf = terminal_string("setaf");
    const char* setab = terminal_string("setab");
    if (setaf != nullptr)
      green.add_capability(tiparm(setaf, terminal_color(GREEN, im.colors, false).fg));
    if (setab != nullptr) green.add_capability(tiparm(setab, 0));
    im.plain_green = green.bytes();
  }
  // What the signal handlers send: made now, since they cannot.
  im.store_full_hand_back();
  TerminalOutput plain_back;
  add_hand_back(plain_back, im.hand_back_at_end(false));
  // After a stop during a host command, the command goes on in green with Alt as ESC.
  set_plain_hand_back_texts(plain_back.bytes(), im.plain_green + ALT_AS_ESC_ON);
  install_terminal_signals();
  set_terminal_held(true);
  set_full_showing(true);
  return tp;
}

void TerminalPlatform::move_cursor(int col, int row) {
  impl_->enter_full();
  impl_->cursor_x = col;
  impl_->cursor_y = row;
}

void TerminalPlatform::write_text(const char* text) {
  impl_->enter_full();
  impl_->put_cells(text, std::strlen(text));
}

void TerminalPlatform::write_char(int ch) {
  impl_->enter_full();
  const char c[2] = {static_cast<char>(ch), '\0'};
  impl_->put_cells(c, 1);
}

void TerminalPlatform::clear_to_end_of_row() {
  Impl& im = *impl_;
  im.enter_full();
  if (im.cursor_y < 1 || im.cursor_y > im.rows || im.cursor_x > im.cols) return;
  int col = im.cursor_x;
  if (im.cursor_x < 1) im.cursor_x = 1;
  im.put_cells(nullptr, static_cast<size_t>(im.cols - im.cursor_x + 1));
  im.cursor_x = col;
}

void TerminalPlatform::clear_screen() {
  Impl& im = *impl_;
  im.enter_full();
  // The terminal is cleared at the next refresh.
  im.screen.clear();
  im.cursor_x = 1;
  im.cursor_y = 1;
}

void TerminalPlatform::set_text_color(int color) {
  Impl& im = *impl_;
  TerminalColor tc = terminal_color(color, im.colors, im.no_color || im.colors == 0);
  im.rendition = Rendition{static_cast<int8_t>(tc.fg), tc.bold, tc.blink, tc.reverse};
}

void TerminalPlatform::set_cursor_shape(int shape) { impl_->shape = shape; }

void TerminalPlatform::flush() {
  if (impl_->full) {
    impl_->refresh_now();
  } else {
    impl_->out.send();
  }
}

int TerminalPlatform::screen_height() { return impl_->rows; }

int TerminalPlatform::screen_width() { return impl_->cols; }

void TerminalPlatform::bell() {
  TerminalOutput& out = impl_->out;
  if (impl_->full) {
    const char* bel = terminal_string("bel");
    out.add_capability(bel != nullptr ? bel : terminal_string("flash"));
  } else {
    out.add("\a");
  }
  out.send();
}

void TerminalPlatform::plain_clear() {
  Impl& im = *impl_;
  im.enter_plain();
  // Coloured first, so that a terminal which clears in the current
  // background clears to black.
  im.set_green();
  im.out.add_capability(terminal_string("clear"));
  im.out.send();
}

bool TerminalPlatform::plain_showing() const { return !impl_->full; }

void TerminalPlatform::plain_write(const char* text) {
  Impl& im = *impl_;
  if (im.full) {
    // Plain output over the painted screen, without a clear.
    im.enter_plain();
    im.set_green();
  }
  im.out.add(text);
  im.out.send();
}

int TerminalPlatform::read_byte(int timeout_ms) {
  Impl& im = *impl_;
  if (im.full) {
    im.refresh_now();
  } else if (!im.plain_raw) {
    // A paste at the pause must arrive marked, so that it is one key.
    im.take(LineMode::PAUSE, false);
    im.plain_raw = true;
  }
  // Nothing drawn or written waits unsent while Zenlo waits for a key.
  im.out.send();
  return im.input.read_byte(timeout_ms);
}

void TerminalPlatform::drop_typed_ahead() {
  Impl& im = *impl_;
  // The mode the next read takes first, so that its change cannot keep or
  // lose anything typed after this.
  if (!im.full && !im.plain_raw) {
    im.take(LineMode::PAUSE, false);
    im.plain_raw = true;
  }
  im.out.send();
  im.input.drop_typed_ahead();
}

bool TerminalPlatform::take_break_request() { return take_break_flag(); }

bool TerminalPlatform::take_resize() {
  Impl& im = *impl_;
  if (!take_resize_flag()) return false;
  if (take_continued_flag()) {
    // Whoever had the terminal while Zenlo was stopped may have changed its
    // mode and modes.
    if (im.full) {
      im.take(LineMode::FULL, true);
      im.shown_shape = -1;
      im.visibility = -1;
    } else if (im.plain_raw) {
      im.take(LineMode::PAUSE, true);
    }
  }
  const int rows = im.rows;
  const int cols = im.cols;
  im.read_size();
  if (im.rows != rows || im.cols != cols) {
    im.screen.resize(im.rows, im.cols);
    im.store_full_hand_back();
  }
  // Whatever the terminal shows now is drawn again whole.
  im.screen.forget();
  return true;
}

CommandEnd TerminalPlatform::run_command(const char* text, const CommandPieces& pieces) {
  CommandEnd end = COMMAND_DONE;
  impl_->host_command(
      [&] { end = run_host_command(text, pieces, &last_status_, command_directory_); });
  return end;
}

ResidentOutcome TerminalPlatform::run_resident_command(const char* text,
                                                       const CommandPieces& pieces) {
  Impl& im = *impl_;
  ResidentOutcome outcome = RESIDENT_NOT_STARTED;
  const std::string directory =
      command_directory_.empty() ? own_directory_link() : command_directory_;
  im.host_command([&] { outcome = im.resident.run(text, directory, nullptr, pieces); });
  last_status_ = im.resident.last_status();
  return outcome;
}
