#include "platform/terminal_modes.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>

#include "platform/screen_update.h"

// term.h names its capabilities by macros; the names here keep clear of them.
#include <term.h>

namespace {

termios shell_mode;
termios full_mode;
termios pause_mode;
// Read by the signal handlers.
volatile sig_atomic_t mode_is_ours = 0;

// Every key arrives as its bytes, one at a time, with no signal, echo or
// translation; output processing is left as it is.
void make_raw(termios* mode) {
  mode->c_lflag &= ~static_cast<tcflag_t>(ISIG | ICANON | IEXTEN | ECHO | ECHONL);
  mode->c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
  mode->c_cc[VMIN] = 1;
  mode->c_cc[VTIME] = 0;
}

}  // namespace

bool read_line_modes() {
  if (tcgetattr(STDIN_FILENO, &shell_mode) != 0) return false;
  // Every Ctrl key must arrive as its byte; Zenlo reads fd 0 itself. The
  // screen's bytes go out as written, so a line feed only moves down.
  full_mode = shell_mode;
  make_raw(&full_mode);
  full_mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // The pause on the plain screen reads one key like this, keeping the
  // shell's output processing so that plain text lines end as usual.
  pause_mode = shell_mode;
  make_raw(&pause_mode);
  return true;
}

void set_line_mode(LineMode mode) {
  const termios* wanted =
      mode == LineMode::FULL ? &full_mode : (mode == LineMode::PAUSE ? &pause_mode : &shell_mode);
  tcsetattr(STDIN_FILENO, TCSADRAIN, wanted);
  mode_is_ours = mode != LineMode::SHELL;
}

bool line_mode_is_ours() { return mode_is_ours != 0; }

void shell_mode_from_handler(bool at_end) {
  if (mode_is_ours || at_end) tcsetattr(STDIN_FILENO, TCSADRAIN, &shell_mode);
  mode_is_ours = 0;
}

void add_hand_back(TerminalOutput& out, const HandBack& back) {
  out.add_capability(terminal_string("sgr0"));
  if (back.full_rows > 0) {
    const char* cup = terminal_string("cup");
    if (cup != nullptr) out.add_capability(tiparm(cup, back.full_rows - 1, 0));
    if (back.to_shell) out.add_capability(terminal_string("el"));
  }
  // Shown first: the shape's reset may leave a hidden cursor hidden.
  if (!back.cursor_shown) out.add_capability(terminal_string("cnorm"));
  out.add_capability(back.reset_shape);
  if (back.to_shell) out.add(ALT_AS_ESC_OFF);
  out.add(PASTE_OFF);
}
