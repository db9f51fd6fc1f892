#include "platform/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/terminal_modes.h"
#include "platform/terminal_write.h"

namespace {

// --- State shared with the handlers: flags, the wake-up pipe, and the texts
// that give the terminal back.
volatile sig_atomic_t break_flag = 0;
volatile sig_atomic_t resize_flag = 0;
volatile sig_atomic_t continued_flag = 0;
volatile sig_atomic_t terminal_held = 0;  // between open and close
volatile sig_atomic_t full_showing = 0;   // the list is on the screen
int wake_read_fd = -1;
int wake_write_fd = -1;
// Two copies of the full screen's text, so that a handler never sees one
// half rewritten after a resize.
char full_texts[2][256];
size_t full_lengths[2] = {0, 0};
volatile sig_atomic_t full_active = 0;
char plain_text[256];
size_t plain_length = 0;
char resume_text[96];
size_t resume_length = 0;
// The line a fatal signal leaves on standard error, by signal number.
char fatal_messages[NSIG][96];
size_t fatal_message_lengths[NSIG];
// A fatal signal from a stack overflow still finds a stack to run on.
alignas(16) char fatal_stack[64 * 1024];

// What the main program saw before: put back at close.
constexpr int HANDLED_SIGNALS[] = {SIGINT, SIGWINCH, SIGCONT, SIGTERM, SIGHUP, SIGTSTP};
constexpr size_t HANDLED_COUNT = std::size(HANDLED_SIGNALS);
struct sigaction saved_actions[HANDLED_COUNT];
std::vector<std::pair<int, struct sigaction>> saved_fatal_actions;

// The other signals whose default action ends the process; the real-time
// ones are added to these. One that Zenlo inherited as ignored stays ignored.
constexpr int FATAL_SIGNALS[] = {SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1,
                                 SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGSTKFLT, SIGXCPU, SIGXFSZ,
                                 SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};

// Cut to what the copy holds; a handler writes the copy raw.
void store(char* copy, size_t size, size_t* length, const std::string& text) {
  *length = std::min(text.size(), size - 1);
  std::memcpy(copy, text.data(), *length);
  copy[*length] = '\0';
}

void wake() {
  if (wake_write_fd >= 0) {
    char byte = 0;
    ssize_t ignored = write(wake_write_fd, &byte, 1);
    (void)ignored;
  }
}

// Gives the terminal back with only async-signal-safe calls. A stop sets
// the shell's mode only from Zenlo's own, since a host command's mode is
// the command's; an end sets it whatever state the terminal is in.
void hand_back_from_handler(bool at_end) {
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
    int active = full_active;
    write_all(STDOUT_FILENO, full_texts[active], full_lengths[active]);
  } else {
    write_all(STDOUT_FILENO, plain_text, plain_length);
  }
  shell_mode_from_handler(at_end);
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

// The terminal is given back, the end is told, and the signal then ends
// Zenlo as usual.
void on_fatal(int sig) {
  hand_back_from_handler(true);
  if (sig > 0 && sig < NSIG)
    write_all(STDERR_FILENO, fatal_messages[sig], fatal_message_lengths[sig]);
  raise_default(sig);
}

void install(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a signal must end a poll or waitpid early.
  action.sa_flags = 0;
  sigaction(sig, &action, nullptr);
}

void on_stop(int) {
  int saved = errno;
  const bool during_command = terminal_held && !line_mode_is_ours();
  // A host command in a process group of its own (the host subset's shell)
  // holds the terminal: this stop was aimed at Zenlo alone, not typed at
  // the terminal. Stopping would let the shell that started Zenlo take the
  // terminal from the command, and it would not get it back at fg; the
  // command's own suspend still stops Zenlo with it.
  const pid_t foreground = tcgetpgrp(STDIN_FILENO);
  if (during_command && foreground > 0 && foreground != getpgrp()) {
    errno = saved;
    return;
  }
  hand_back_from_handler(false);
  raise_default(SIGTSTP);
  // The host command goes on where it was, on the plain screen.
  if (during_command) write_all(STDOUT_FILENO, resume_text, resume_length);
  // Continued, or never stopped (an orphaned process group discards the
  // stop): either way the mode is set again and the screen repainted.
  install(SIGTSTP, on_stop);
  continued_flag = 1;
  resize_flag = 1;
  wake();
  errno = saved;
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

}  // namespace

void set_full_hand_back_text(const std::string& text) {
  int spare = 1 - full_active;
  store(full_texts[spare], sizeof full_texts[spare], &full_lengths[spare], text);
  full_active = spare;
}

void set_plain_hand_back_texts(const std::string& hand_back, const std::string& resume) {
  store(plain_text, sizeof plain_text, &plain_length, hand_back);
  store(resume_text, sizeof resume_text, &resume_length, resume);
}

void install_terminal_signals() {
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
    sigaction(HANDLED_SIGNALS[i], &action, &saved_actions[i]);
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
    saved_fatal_actions.emplace_back(sig, old);
  }
}

void restore_terminal_signals() {
  for (size_t i = 0; i < HANDLED_COUNT; ++i) {
    sigaction(HANDLED_SIGNALS[i], &saved_actions[i], nullptr);
  }
  for (const auto& [sig, action] : saved_fatal_actions) sigaction(sig, &action, nullptr);
  saved_fatal_actions.clear();
  ::close(wake_read_fd);
  ::close(wake_write_fd);
  wake_read_fd = wake_write_fd = -1;
}

void set_terminal_held(bool held) { terminal_held = held; }

void set_full_showing(bool showing) { full_showing = showing; }

bool interruption_waiting() { return break_flag || resize_flag; }

bool take_break_flag() {
  bool was = break_flag != 0;
  break_flag = 0;
  return was;
}

bool take_resize_flag() {
  if (!resize_flag) return false;
  resize_flag = 0;
  return true;
}

bool take_continued_flag() {
  if (!continued_flag) return false;
  continued_flag = 0;
  return true;
}

int wake_descriptor() { return wake_read_fd; }

void drain_wake() {
  char drain[64];
  while (::read(wake_read_fd, drain, sizeof drain) > 0) {
  }
}
