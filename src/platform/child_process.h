// What every part that starts a child process shares: the signals it must
// not inherit, the waits for it, the user's shell, and the quoting of a
// text for /bin/sh.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <string>

// Ignores SIGINT and SIGQUIT for its lifetime (while a host command runs in
// the foreground) and puts the previous handlers back afterwards.
class InterruptsIgnored {
 public:
  InterruptsIgnored();
  ~InterruptsIgnored();
  InterruptsIgnored(const InterruptsIgnored&) = delete;
  InterruptsIgnored& operator=(const InterruptsIgnored&) = delete;

 private:
  struct sigaction saved_int_;
  struct sigaction saved_quit_;
};

// In a child between fork and exec: every signal back to its default action
// and none blocked, so the command behaves as started from a shell.
void reset_child_signals();

// Waits until the child has ended, through interrupting signals; gives its
// wait status.
int wait_for_child(pid_t pid);

// The shell for an interactive host command: $SHELL, else /bin/sh.
const char* user_shell();

// text in single quotes, each quote in it written as '\'', so that /bin/sh
// reads it back as exactly text.
std::string single_quoted(const std::string& text);
