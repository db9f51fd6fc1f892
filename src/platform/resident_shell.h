// One /bin/sh that stays alive between commands, so that variables,
// functions, options and `export` of one command hold for the next. Every
// command runs in the directory it is given. The shell runs interactively
// (without job control, without prompts), so that Ctrl-C stops the whole
// command line as at a prompt and the shell keeps its state.
//
// Nothing a command does can make Zenlo wait for good: the shell reads its
// commands on a descriptor that its commands do not inherit and that its
// redirections cannot name, reports the end of each command through a
// private FIFO using special built-ins only (which no function or alias can
// replace), and a shell that waits for input without having reported has
// stopped answering and is ended. A shell that exited or died is started
// anew by the next command.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/platform.h"

class ResidentShell {
 public:
  // capture false: the shell shares Zenlo's standard input, output and error
  // (the terminal) and its process group. capture true: its input is
  // /dev/null, its output and error are collected by run, and it leads a
  // process group of its own (tests interrupt that group).
  explicit ResidentShell(bool capture = false);
  ~ResidentShell();  // stop()
  ResidentShell(const ResidentShell&) = delete;
  ResidentShell& operator=(const ResidentShell&) = delete;

  // Runs text in the shell, in directory (entered with cd -P; nothing runs
  // when the shell cannot change to it), with pieces exported as ZNL_1,
  // ZNL_2, ... for the command and unset after it, and returns once the
  // shell has reported the end of the command, has ended, or has stopped
  // answering (it is then ended). Starts a shell first when none is
  // running. A command line that ended with status 130, as the shell ends
  // one at a Ctrl-C, is RESIDENT_INTERRUPTED. With capture, what the command
  // wrote is appended to *output (when not null).
  ResidentOutcome run(const std::string& text, const std::string& directory,
                      std::string* output = nullptr, const CommandPieces& pieces = {});

  // Ends the shell (it reads the end of its input and exits) and waits for it.
  void stop();

  bool running() const { return pid_ > 0; }
  // How the command of the last run ended, as the shell reported it.
  const CommandStatus& last_status() const { return last_status_; }
  pid_t pid() const { return pid_; }

 private:
  bool start();
  void end_shell(bool kill_it);
  void drain_output(std::string* output, int timeout_ms);
  bool read_reports(const std::string& token);
  bool waiting_for_input();
  size_t unread_input() const;

  bool capture_;
  pid_t pid_ = -1;
  int command_fd_ = -1;     // write end of the pipe the shell reads its commands from
  ino_t command_pipe_ = 0;  // that pipe, to know the shell's reads on it
  int done_fd_ = -1;        // read end of the FIFO the shell reports on
  int done_keep_fd_ = -1;   // a writer of our own, so the FIFO never reads as ended
  int output_fd_ = -1;      // read end of the captured output, with capture
  std::string dir_;         // private directory of the FIFO and the script link
  std::string reports_;     // what arrived on the FIFO for the current command
  unsigned long serial_ = 0;
  CommandStatus last_status_;
  bool state_readable_ = true;  // /proc shows what the shell is waiting for
};
