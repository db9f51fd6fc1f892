// What every part that starts a child process shares: the signals it must
// not inherit, the waits for it, the user's shell, and the quoting of a
// text for /bin/sh.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/platform.h"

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

// The environment for a command given pieces: Zenlo's own, less any
// reserved variable it inherited, with ZNL_1, ZNL_2, ... set to the pieces.
// Built before fork, so that the child only calls execve.
class CommandEnvironment {
 public:
  explicit CommandEnvironment(const CommandPieces& pieces);
  char* const* envp() { return pointers_.data(); }

 private:
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};

// True for an environment entry or a name (up to '=') of the form ZNL_n.
bool is_piece_variable(const char* entry);

// What a wait status says of how a command ended; an exit status above 128
// is a shell's report of a signal (128 + n).
CommandStatus status_of_wait(int status);
// The same for a shell's status alone ($?).
CommandStatus status_of_exit(int exit_code);

// How a wait status ends a batch: killed by SIGINT, or the shell's own
// report of that (status 130).
CommandEnd command_end_of(int status);

// A path that names the directory this process is in by its inode, not by
// its path: "/proc/<pid>/cwd". A shell that enters it with `cd -P` is where
// Zenlo is, whatever was renamed or swapped on the way there.
std::string own_directory_link();
