// The terminal's modes while Zenlo holds it: the tty's line modes (the
// shell's, as Zenlo found it, and Zenlo's two raw ones), the terminal's
// own modes that Zenlo turns on (Alt as ESC, bracketed paste), and the one
// sequence that hands the terminal back.
#pragma once

#include "platform/terminal_output.h"

inline constexpr char ALT_AS_ESC_ON[] = "\x1b[?1036h";
inline constexpr char ALT_AS_ESC_OFF[] = "\x1b[?1036l";
inline constexpr char PASTE_ON[] = "\x1b[?2004h";
inline constexpr char PASTE_OFF[] = "\x1b[?2004l";

enum class LineMode {
  SHELL,  // the shell's own: host commands and the plain screen's text
  FULL,   // raw, and the screen's bytes go out as written
  PAUSE,  // raw with the shell's output processing: the plain screen's key
};

// Reads the shell's mode from standard input and makes Zenlo's two from
// it; false when standard input is no terminal.
bool read_line_modes();
// Sets the tty's mode once what was sent before it has gone out.
void set_line_mode(LineMode mode);
// The tty is in one of Zenlo's raw modes.
bool line_mode_is_ours();
// For a signal handler, async-signal-safe: the shell's mode again when the
// tty is in Zenlo's (a host command's mode is the command's), and whatever
// mode it is in at_end.
void shell_mode_from_handler(bool at_end);

// Where the terminal is handed back from, and to what.
struct HandBack {
  int full_rows = 0;          // from the full screen of this many rows; 0 from the plain screen
  bool to_shell = true;       // for good; false for the plain screen, which keeps Alt as ESC
  bool cursor_shown = false;  // the cursor is known to be shown normally
  const char* reset_shape = nullptr;  // the terminal's own shape back (Se)
};

// The bytes that hand the terminal back, whichever way Zenlo leaves it (the
// plain screen, the end, a signal): attributes, from the full screen the
// cursor to the start of the bottom row (cleared for the shell, as after
// endwin), the cursor shown in the terminal's own shape, Alt as ESC off for
// good, and paste mode off. The line mode follows (set_line_mode).
void add_hand_back(TerminalOutput& out, const HandBack& back);
