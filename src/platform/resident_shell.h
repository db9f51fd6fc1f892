// One /bin/sh that stays alive between commands, so that `cd`, variables and
// `export` of one command hold for the next. A command that makes the shell
// exit or die (exit, a fatal error, a second Ctrl-C while it runs) only costs
// that shell: the next command starts a new one.
#pragma once

#include <sys/types.h>

#include <string>

class ResidentShell {
 public:
  // capture false: the shell shares Zenlo's standard input, output and error
  // (the terminal). capture true: its input is /dev/null and its output and
  // error are collected by run.
  explicit ResidentShell(bool capture = false);
  ~ResidentShell();  // stop()
  ResidentShell(const ResidentShell&) = delete;
  ResidentShell& operator=(const ResidentShell&) = delete;

  // Runs text in the shell and returns once the shell has finished it or has
  // ended, starting a shell first when none is running. With capture, what
  // the command wrote is appended to *output (when not null). Returns false
  // when no shell could be started.
  bool run(const std::string& text, std::string* output = nullptr);

  // Ends the shell (it reads the end of its input and exits) and waits for it.
  void stop();

  bool running() const { return pid_ > 0; }

  // The lines the shell is given for text: the text quoted so that the shell
  // parses it only inside eval, whatever quotes it holds, then the report of
  // completion; the count of Ctrl-Cs starts afresh before it.
  static std::string command_lines(const std::string& text);

 private:
  bool start();
  void end_shell(bool kill_it);
  void drain_output(std::string* output, int timeout_ms);

  bool capture_;
  pid_t pid_ = -1;
  int command_fd_ = -1;  // write end of the pipe the shell reads its commands from
  int done_fd_ = -1;     // read end of the pipe the shell reports completion on
  int output_fd_ = -1;   // read end of the captured output, with capture
};
