/*
 * Prepares what a child process needs and reads how it ended. The environment is built before the
 * fork, the signals are reset in the child before exec, and the wait status is then turned into a
 * CommandStatus or a CommandEnd.
 */
#include "platform/child_process.h"

#include <sys/wait.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

InterruptsIgnored::InterruptsIgnored() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &saved_int_);
  sigaction(SIGQUIT, &ignore, &saved_quit_);
}

InterruptsIgnored::~InterruptsIgnored() {
  sigaction(SIGINT, &saved_int_, nullptr);
  sigaction(SIGQUIT, &saved_quit_, nullptr);
}

void reset_child_signals() {
  // An ignored signal stays ignored across exec, so without this the SIG_IGN set by
  // InterruptsIgnored would reach the command. SIGKILL and SIGSTOP cannot be changed; signal()
  // just fails for them.
  for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

int wait_for_child(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

const char* user_shell() {
  const char* shell = std::getenv("SHELL");
  return shell == nullptr || *shell == '\0' ? "/bin/sh" : shell;
}

std::string single_quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += '\'';
  return quoted;
}

std::string piece_variable(size_t k) { return "ZNL_" + std::to_string(k + 1); }

bool is_piece_variable(const char* entry) {
  if (std::strncmp(entry, "ZNL_", 4) != 0) return false;
  const char* p = entry + 4;
  // No leading zero, as piece_variable writes none: ZNL_1 and ZNL_10=x match, ZNL_0 and ZNL_1a do
  // not.
  if (*p < '1' || *p > '9') return false;
  while (*p >= '0' && *p <= '9') ++p;
  return *p == '\0' || *p == '=';
}

CommandEnvironment::CommandEnvironment(const CommandPieces& pieces) {
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    if (!is_piece_variable(*entry)) entries_.emplace_back(*entry);
  for (size_t k = 0; k < pieces.size(); ++k)
    entries_.push_back(piece_variable(k) + "=" + pieces[k]);
  // Taken only once entries_ is complete: growing the vector can move the strings and leave
  // earlier pointers dangling. execve needs the null at the end.
  for (std::string& entry : entries_) pointers_.push_back(entry.data());
  pointers_.push_back(nullptr);
}

CommandStatus status_of_exit(int exit_code) {
  CommandStatus result;
  result.known = true;
  result.exit_code = exit_code;
  // 130 gives signal 2 (SIGINT) while exit_code stays 130; 128 itself names no signal.
  if (exit_code > 128 && exit_code < 128 + NSIG) result.signal = exit_code - 128;
  return result;
}

CommandStatus status_of_wait(int status) {
  if (WIFEXITED(status)) return status_of_exit(WEXITSTATUS(status));
  CommandStatus result;
  result.known = WIFSIGNALED(status);
  if (result.known) result.signal = WTERMSIG(status);
  return result;
}

CommandEnd command_end_of(int status) {
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) return COMMAND_INTERRUPTED;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGINT) return COMMAND_INTERRUPTED;
  return COMMAND_DONE;
}

std::string own_directory_link() { return "/proc/" + std::to_string(getpid()) + "/cwd"; }
