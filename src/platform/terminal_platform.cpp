#include "platform/terminal_platform.h"

#include "core/limits.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/child_process.h"
#include "platform/resident_shell.h"
#include "platform/screen_update.h"
#include "platform/terminal_output.h"
#include "platform/terminal_write.h"
#include "textutil/display_text.h"

// term.h names its capabilities by macros, some of which clash with the
// platform's operations; they are used only here, before the undefs.
#include <term.h>

namespace {

// Every key arrives as its bytes, one at a time, with no signal, echo or
// translation; output processing is left as it is.
void make_raw(termios* mode) {
  mode->c_lflag &= ~static_cast<tcflag_t>(ISIG | ICANON | IEXTEN | ECHO | ECHONL);
  mode->c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
  mode->c_cc[VMIN] = 1;
  mode->c_cc[VTIME] = 0;
}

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

namespace {

constexpr char ALT_AS_ESC_ON[] = "\x1b[?1036h";
constexpr char ALT_AS_ESC_OFF[] = "\x1b[?1036l";
constexpr char PASTE_ON[] = "\x1b[?2004h";
constexpr char PASTE_OFF[] = "\x1b[?2004l";

// --- State shared with the signal handlers: flags, the wake-up pipe, and
// what is needed to give the terminal back without calling anything unsafe.
volatile sig_atomic_t break_flag = 0;
volatile sig_atomic_t resize_flag = 0;
volatile sig_atomic_t continued_flag = 0;
volatile sig_atomic_t terminal_held = 0;  // between open and close
volatile sig_atomic_t mode_is_ours = 0;   // the terminal is in Zenlo's raw mode
volatile sig_atomic_t full_showing = 0;   // the list is on the screen
int wake_read_fd = -1;
int wake_write_fd = -1;
termios shell_mode;
// What gives the terminal back from the full screen (two copies, so that a
// handler never sees one half rewritten after a resize) and from the plain
// screen.
char full_restore_texts[2][256];
size_t full_restore_lengths[2] = {0, 0};
volatile sig_atomic_t full_restore_active = 0;
char plain_restore_text[256];
size_t plain_restore_length = 0;
// The plain screen's colours, green on black (empty without colours), and
// what gives the plain screen back after a stop during a host command: those
// and Alt as ESC.
char plain_green_text[64];
char plain_resume_text[96];
size_t plain_resume_length = 0;
// The line a fatal signal leaves on standard error, by signal number.
char fatal_messages[NSIG][96];
size_t fatal_message_lengths[NSIG];
// A fatal signal from a stack overflow still finds a stack to run on.
alignas(16) char fatal_stack[64 * 1024];

void wake() {
  if (wake_write_fd >= 0) {
    char byte = 0;
    ssize_t ignored = write(wake_write_fd, &byte, 1);
    (void)ignored;
  }
}

// Gives the terminal back (attributes, cursor, modes) with only
// async-signal-safe calls. A stop sets the shell's mode only from Zenlo's
// own, since a host command's mode is the command's; an end sets it
// whatever state the terminal is in.
void restore_from_handler(bool at_end) {
  if (!terminal_held) return;
  if (at_end) {
    // The host subset's shell may hold the terminal's foreground: a change
    // of the mode from the background would stop Zenlo instead of ending it.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGTTOU, &ignore, nullptr);
  }
  if (full_showing) {
    int active = full_restore_active;
    write_all(STDOUT_FILENO, full_restore_texts[active], full_restore_lengths[active]);
  } else {
    write_all(STDOUT_FILENO, plain_restore_text, plain_restore_length);
  }
  if (mode_is_ours || at_end) tcsetattr(STDIN_FILENO, TCSADRAIN, &shell_mode);
  mode_is_ours = 0;
}

void on_interrupt(int) {
  int saved = errno;
  break_flag = 1;
  wake();
  errno = saved;
}

void on_resize(int) {
  int saved = errno;
  resize_flag = 1;
  wake();
  errno = saved;
}

void on_continue(int) {
  int saved = errno;
  continued_flag = 1;
  resize_flag = 1;
  wake();
  errno = saved;
}

void raise_default(int sig) {
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

// Every signal whose default action ends the process: the terminal is
// given back, the end is told, and the signal then ends Zenlo as usual.
void on_fatal(int sig) {
  restore_from_handler(true);
  if (sig > 0 && sig < NSIG)
    write_all(STDERR_FILENO, fatal_messages[sig], fatal_message_lengths[sig]);
  raise_default(sig);
}

void install(int sig, void (*handler)(int));

void on_stop(int) {
  int saved = errno;
  const bool during_command = terminal_held && !mode_is_ours;
  restore_from_handler(false);
  raise_default(SIGTSTP);
  // The host command goes on where it was, on the plain screen.
  if (during_command) write_all(STDOUT_FILENO, plain_resume_text, plain_resume_length);
  // Continued, or never stopped (an orphaned process group discards the
  // stop): either way the mode is set again and the screen repainted.
  install(SIGTSTP, on_stop);
  continued_flag = 1;
  resize_flag = 1;
  wake();
  errno = saved;
}

constexpr int HANDLED_SIGNALS[] = {SIGINT, SIGWINCH, SIGCONT, SIGTERM, SIGHUP, SIGTSTP};
constexpr size_t HANDLED_COUNT = sizeof HANDLED_SIGNALS / sizeof HANDLED_SIGNALS[0];

// The other signals whose default action ends the process; the real-time
// ones are added to these. One that Zenlo inherited as ignored stays ignored.
constexpr int FATAL_SIGNALS[] = {SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1,
                                 SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGSTKFLT, SIGXCPU, SIGXFSZ,
                                 SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};

void install(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a signal must end a poll or waitpid early.
  action.sa_flags = 0;
  sigaction(sig, &action, nullptr);
}

// Where append_restore's characters go: tputs takes only a function.
char* restore_target = nullptr;
size_t* restore_target_length = nullptr;
size_t restore_target_size = 0;

int put_restore_char(int c) {
  if (*restore_target_length + 1 < restore_target_size) {
    restore_target[(*restore_target_length)++] = static_cast<char>(c);
    restore_target[*restore_target_length] = '\0';
  }
  return c;
}

// The texts go out raw from a signal handler, so a capability's padding
// ("$<5>") is worked out here by tputs rather than written as text.
void append_restore(char* text, size_t& length, size_t size, const char* s) {
  if (s == nullptr) return;
  restore_target = text;
  restore_target_length = &length;
  restore_target_size = size;
  tputs(s, 1, put_restore_char);
}

// What gives the terminal back: attributes, cursor shape and the modes
// Zenlo turned on; from the full screen also the cursor to the start of the
// bottom row, cleared (where the shell goes on, as after endwin).
void build_restore_text(char* text, size_t size, size_t* length, int rows,
                        const char* reset_shape) {
  *length = 0;
  text[0] = '\0';
  append_restore(text, *length, size, terminal_string("sgr0"));
  if (rows > 0) {
    const char* cup = terminal_string("cup");
    if (cup != nullptr) append_restore(text, *length, size, tiparm(cup, rows - 1, 0));
    append_restore(text, *length, size, terminal_string("el"));
  }
  // Shown first: the shape's reset may leave a hidden cursor hidden.
  append_restore(text, *length, size, terminal_string("cnorm"));
  append_restore(text, *length, size, reset_shape);
  append_restore(text, *length, size, ALT_AS_ESC_OFF);
  append_restore(text, *length, size, PASTE_OFF);
}

// The full screen's text depends on the height, so it is built anew after
// a resize.
void build_full_restore_text(int rows, const char* reset_shape) {
  int spare = 1 - full_restore_active;
  build_restore_text(full_restore_texts[spare], sizeof full_restore_texts[spare],
                     &full_restore_lengths[spare], rows, reset_shape);
  full_restore_active = spare;
}

void build_fatal_messages() {
  for (int sig = 1; sig < NSIG; ++sig) {
    char* text = fatal_messages[sig];
    const size_t size = sizeof fatal_messages[sig];
    const char* abbreviation = sigabbrev_np(sig);
    const char* description = strsignal(sig);
    if (abbreviation != nullptr) {
      std::snprintf(text, size, "zenlo: ended by SIG%s (%s)", abbreviation, description);
    } else {
      std::snprintf(text, size, "zenlo: ended by signal %d (%s)", sig, description);
    }
    // The line ends even when the description was cut.
    size_t length = std::strlen(text);
    if (length > size - 2) length = size - 2;
    text[length++] = '\n';
    text[length] = '\0';
    fatal_message_lengths[sig] = length;
  }
}

long long now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

TerminalColor terminal_color(int zenlo_color, int colors, bool no_color) {
  // Zenlo numbers colours as DOS does; the terminal's order differs, so they
  // map by name.
  static constexpr int ANSI_BY_DOS[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  int base = zenlo_color & 15;
  bool blink = (zenlo_color & BLINK) != 0;
  if (no_color || colors < 8) return {-1, base >= 8, blink};
  int ansi = ANSI_BY_DOS[base];
  if (colors >= 16) return {ansi, false, blink};
  return {ansi & 7, ansi >= 8, blink};
}

struct TerminalPlatform::Impl {
  bool open = false;
  bool full = true;        // the full screen; false on the plain screen
  bool plain_raw = false;  // raw mode set for a key read on the plain screen
  int colors = 0;          // colours in use, 0 for the default ones
  bool no_color = false;
  int rows = 24;
  int cols = 80;
  TerminalStrings strings;
  ScreenUpdate screen{strings};
  TerminalOutput out;
  Rendition rendition;  // the colour drawing is in
  int cursor_x = 1;
  int cursor_y = 1;
  int shape = CURSOR_NORMAL;
  int shown_shape = -1;                   // the shape the terminal has, -1 when unknown
  int visibility = -1;                    // civis 0, cnorm 1, cvvis 2; -1 when unknown
  const char* set_shape_cap = nullptr;    // Ss
  const char* reset_shape_cap = nullptr;  // Se
  termios full_mode{};                    // the raw mode of the full screen
  termios raw_plain{};                    // the shell's mode, made raw, for the pause
  unsigned char input[256];
  size_t input_start = 0;
  size_t input_end = 0;
  ResidentShell resident;
  struct sigaction saved_actions[HANDLED_COUNT];
  std::vector<std::pair<int, struct sigaction>> saved_fatal_actions;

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
  void set_green() { out.add(plain_green_text); }

  // The cursor to the start of the bottom row, in the default rendition and
  // shown normally, and the shell's mode: where plain output goes on.
  void leave_full() {
    out.add(screen.reset_rendition());
    const char* cup = terminal_string("cup");
    if (cup != nullptr) out.add_capability(tiparm(cup, rows - 1, 0));
    set_visibility(1);
    out.send();
    tcsetattr(STDIN_FILENO, TCSADRAIN, &shell_mode);
    screen.forget();
  }

  void enter_plain() {
    if (!full) return;
    leave_full();
    full = false;
    full_showing = 0;
    plain_raw = false;
    mode_is_ours = 0;
    // Commands see the terminal's own cursor and no paste mode; the pause
    // turns paste mode on for its key.
    out.add_capability(reset_shape_cap);
    out.add(PASTE_OFF);
    out.send();
  }

  void enter_full() {
    if (full) return;
    out.add(PASTE_ON);
    out.send();
    tcsetattr(STDIN_FILENO, TCSADRAIN, &full_mode);
    mode_is_ours = 1;
    screen.forget();
    full = true;
    full_showing = 1;
    plain_raw = false;
    shown_shape = -1;
    visibility = -1;
  }

  void set_shell_mode() {
    if (plain_raw) out.add(PASTE_OFF);
    out.send();
    tcsetattr(STDIN_FILENO, TCSADRAIN, &shell_mode);
    plain_raw = false;
    mode_is_ours = 0;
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

  // An interactive shell with job control puts itself in the terminal's
  // foreground; killed, it cannot give the terminal back, and Zenlo, left in
  // the background, would be stopped by its next change of the terminal.
  void take_terminal_back() { hand_terminal_to(getpgrp()); }

  // Makes group the terminal's foreground, also from the background.
  static void hand_terminal_to(pid_t group) {
    if (tcgetpgrp(STDIN_FILENO) == group) return;
    struct sigaction ignore {
    }, saved{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGTTOU, &ignore, &saved);
    tcsetpgrp(STDIN_FILENO, group);
    sigaction(SIGTTOU, &saved, nullptr);
  }

  // Waits until a host command has ended; gives its wait status. One that stops itself in a
  // foreground of its own (an interactive shell's suspend) would hold the
  // terminal with nobody to read it: Zenlo then stops too, so that the
  // shell that started it takes over, and on continuing hands the terminal
  // back to the command and continues it.
  int wait_for_host_command(pid_t pid) {
    for (;;) {
      int status = 0;
      if (waitpid(pid, &status, WUNTRACED) < 0) {
        if (errno == EINTR) continue;
        return 0;
      }
      if (!WIFSTOPPED(status)) return status;
      // A stop in Zenlo's own group (Ctrl-Z, or one sent from elsewhere) is
      // the user's and ends with theirs.
      pid_t group = getpgid(pid);
      if (group <= 0 || group == getpgrp()) continue;
      take_terminal_back();
      raise(SIGTSTP);
      hand_terminal_to(group);
      kill(-group, SIGCONT);
    }
  }

  void close_all() {
    if (!open) return;
    open = false;
    terminal_held = 0;
    resident.stop();
    if (full) leave_full();
    // The cursor stays where the last output left it (after the banner).
    out.add_capability(terminal_string("sgr0"));
    out.add_capability(reset_shape_cap != nullptr ? reset_shape_cap : terminal_string("cnorm"));
    out.add(ALT_AS_ESC_OFF);
    out.add(PASTE_OFF);
    out.send();
    tcsetattr(STDIN_FILENO, TCSADRAIN, &shell_mode);
    mode_is_ours = 0;
    for (size_t i = 0; i < HANDLED_COUNT; ++i) {
      sigaction(HANDLED_SIGNALS[i], &saved_actions[i], nullptr);
    }
    for (const auto& [sig, action] : saved_fatal_actions) sigaction(sig, &action, nullptr);
    saved_fatal_actions.clear();
    del_curterm(cur_term);
    ::close(wake_read_fd);
    ::close(wake_write_fd);
    wake_read_fd = wake_write_fd = -1;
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
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    return fail("standard input and output must be a terminal");
  }
  if (tcgetattr(STDIN_FILENO, &shell_mode) != 0) {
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

  // Every Ctrl key must arrive as its byte; Zenlo reads fd 0 itself. The
  // screen's bytes go out as written, so a line feed only moves down.
  im.full_mode = shell_mode;
  make_raw(&im.full_mode);
  im.full_mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &im.full_mode);
  mode_is_ours = 1;

  // The pause on the plain screen reads one key like this, keeping the
  // shell's output processing so that plain text lines end as usual.
  im.raw_plain = shell_mode;
  make_raw(&im.raw_plain);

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

  build_full_restore_text(im.rows, im.reset_shape_cap);
  build_restore_text(plain_restore_text, sizeof plain_restore_text, &plain_restore_length, 0,
                     im.reset_shape_cap);
  size_t green_length = 0;
  plain_green_text[0] = '\0';
  if (im.colors != 0) {
    const char* setaf = terminal_string("setaf");
    const char* setab = terminal_string("setab");
    if (setaf != nullptr) {
      append_restore(plain_green_text, green_length, sizeof plain_green_text,
                     tiparm(setaf, terminal_color(GREEN, im.colors, false).fg));
    }
    if (setab != nullptr) {
      append_restore(plain_green_text, green_length, sizeof plain_green_text, tiparm(setab, 0));
    }
  }
  plain_resume_length = 0;
  plain_resume_text[0] = '\0';
  append_restore(plain_resume_text, plain_resume_length, sizeof plain_resume_text,
                 plain_green_text);
  append_restore(plain_resume_text, plain_resume_length, sizeof plain_resume_text, ALT_AS_ESC_ON);
  build_fatal_messages();

  int wake_pipe[2];
  if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    wake_read_fd = wake_pipe[0];
    wake_write_fd = wake_pipe[1];
  }
  break_flag = 0;
  resize_flag = 0;
  continued_flag = 0;
  void (*handlers[HANDLED_COUNT])(int) = {on_interrupt, on_resize, on_continue,
                                          on_fatal,     on_fatal,  on_stop};
  for (size_t i = 0; i < HANDLED_COUNT; ++i) {
    struct sigaction action {};
    action.sa_handler = handlers[i];
    sigemptyset(&action.sa_mask);
    sigaction(HANDLED_SIGNALS[i], &action, &im.saved_actions[i]);
  }
  stack_t fatal_stack_area{};
  fatal_stack_area.ss_sp = fatal_stack;
  fatal_stack_area.ss_size = sizeof fatal_stack;
  sigaltstack(&fatal_stack_area, nullptr);
  std::vector<int> fatal(std::begin(FATAL_SIGNALS), std::end(FATAL_SIGNALS));
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) fatal.push_back(sig);
  for (int sig : fatal) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = on_fatal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK;
    sigaction(sig, &action, nullptr);
    im.saved_fatal_actions.emplace_back(sig, old);
  }
  terminal_held = 1;
  full_showing = 1;

  im.out.add(ALT_AS_ESC_ON);
  im.out.add(PASTE_ON);
  im.out.send();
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
  im.rendition = Rendition{static_cast<int8_t>(tc.fg), tc.bold, tc.blink};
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
    im.out.add(PASTE_ON);
    im.out.send();
    tcsetattr(STDIN_FILENO, TCSADRAIN, &im.raw_plain);
    im.plain_raw = true;
    mode_is_ours = 1;
  }
  im.out.send();
  long long deadline = timeout_ms >= 0 ? now_ms() + timeout_ms : 0;
  bool polled = false;
  for (;;) {
    if (break_flag || resize_flag) return READ_INTERRUPTED;
    if (im.input_start < im.input_end) return im.input[im.input_start++];
    int wait_ms = -1;
    if (timeout_ms >= 0) {
      long long left = deadline - now_ms();
      // A wait of 0 still looks at the terminal once.
      if (left <= 0 && polled) return READ_TIMEOUT;
      wait_ms = left < 0 ? 0 : static_cast<int>(left);
    }
    polled = true;
    pollfd pfds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_read_fd, POLLIN, 0}};
    int r = poll(pfds, wake_read_fd >= 0 ? 2 : 1, wait_ms);
    if (r < 0) {
      if (errno == EINTR) continue;
      // The terminal cannot be waited on any more: end as on a hang-up
      // rather than spin.
      raise(SIGHUP);
      return READ_TIMEOUT;
    }
    if (r == 0) return READ_TIMEOUT;
    if (pfds[1].revents & POLLIN) {
      char drain[64];
      while (::read(wake_read_fd, drain, sizeof drain) > 0) {
      }
    }
    if (pfds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t n = ::read(STDIN_FILENO, im.input, sizeof im.input);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) {
        // The terminal has gone: end as on a hang-up instead of spinning.
        raise(SIGHUP);
        return READ_TIMEOUT;
      }
      im.input_start = 0;
      im.input_end = static_cast<size_t>(n);
    }
  }
}

bool TerminalPlatform::take_break_request() {
  bool was = break_flag != 0;
  break_flag = 0;
  return was;
}

bool TerminalPlatform::take_resize() {
  Impl& im = *impl_;
  if (!resize_flag) return false;
  resize_flag = 0;
  if (continued_flag) {
    continued_flag = 0;
    // Whoever had the terminal while Zenlo was stopped may have changed its
    // mode and modes.
    if (im.full) {
      tcsetattr(STDIN_FILENO, TCSADRAIN, &im.full_mode);
      mode_is_ours = 1;
      im.out.add(ALT_AS_ESC_ON);
      im.out.add(PASTE_ON);
      im.out.send();
      im.shown_shape = -1;
      im.visibility = -1;
    } else if (im.plain_raw) {
      tcsetattr(STDIN_FILENO, TCSADRAIN, &im.raw_plain);
      mode_is_ours = 1;
      im.out.add(ALT_AS_ESC_ON);
      im.out.add(PASTE_ON);
      im.out.send();
    }
  }
  const int rows = im.rows;
  const int cols = im.cols;
  im.read_size();
  if (im.rows != rows || im.cols != cols) {
    im.screen.resize(im.rows, im.cols);
    build_full_restore_text(im.rows, im.reset_shape_cap);
  }
  // Whatever the terminal shows now is drawn again whole.
  im.screen.forget();
  return true;
}

CommandEnd TerminalPlatform::run_command(const char* text, const CommandPieces& pieces) {
  CommandEnd end = COMMAND_DONE;
  CommandEnvironment environment(pieces);
  impl_->host_command([&] {
    pid_t pid = fork();
    if (pid == 0) {
      reset_child_signals();
      if (*text != '\0') {
        // "--": a command that begins with - or + is a command, not options.
        const char* argv[] = {"sh", "-c", "--", text, nullptr};
        execve("/bin/sh", const_cast<char* const*>(argv), environment.envp());
      } else {
        const char* shell = user_shell();
        execl(shell, shell, static_cast<char*>(nullptr));
      }
      _exit(127);
    }
    if (pid > 0) end = command_end_of(impl_->wait_for_host_command(pid));
  });
  return end;
}

ResidentOutcome TerminalPlatform::run_resident_command(const char* text,
                                                       const CommandPieces& pieces) {
  Impl& im = *impl_;
  ResidentOutcome outcome = RESIDENT_NOT_STARTED;
  im.host_command([&] { outcome = im.resident.run(text, own_directory_link(), nullptr, pieces); });
  return outcome;
}
