// One /bin/sh that stays alive between commands, so that `cd`, variables and
// `export` of one command hold for the next. A command that makes the shell
// exit or die (exit, a fatal syntax error) only costs that shell: the next
// command starts a new one.
#pragma once

#include <sys/types.h>

#include <string>

class ResidentShell {
 public:
  // output_fd: where the shell's stdout and stderr go (-1: inherited).
  // input_fd: its stdin (-1: inherited; the real side keeps the terminal).
  explicit ResidentShell(int output_fd = -1, int input_fd = -1);
  ~ResidentShell();
  ResidentShell(const ResidentShell&) = delete;
  ResidentShell& operator=(const ResidentShell&) = delete;

  // Runs text in the shell and returns once the shell has finished it or has
  // ended. Starts the shell first when none is running. Returns false when
  // the shell could not be started.
  bool run(const std::string& text);

  // Ends the shell (it reads end of input and exits); waits for it.
  void stop();

  bool running() const { return pid_ > 0; }

  // The command line given to the shell for text: text quoted so that the
  // shell parses it only inside eval, whatever quotes it holds.
  static std::string eval_line(const std::string& text);

 private:
  bool start();
  void reap(bool wait_for_it);

  int output_fd_;
  int input_fd_;
  pid_t pid_ = -1;
  int command_fd_ = -1;  // our end of the shell's command pipe
  int done_fd_ = -1;     // our end of the done pipe
};
