#include "platform/terminal_host.h"

#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/child_process.h"

namespace {

// Makes group the terminal's foreground, also from the background.
void hand_terminal_to(pid_t group) {
  if (tcgetpgrp(STDIN_FILENO) == group) return;
  struct sigaction ignore {
  }, saved{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGTTOU, &ignore, &saved);
  tcsetpgrp(STDIN_FILENO, group);
  sigaction(SIGTTOU, &saved, nullptr);
}

// Waits until a host command has ended; gives its wait status. One that
// stops itself in a foreground of its own (an interactive shell's suspend)
// would hold the terminal with nobody to read it: Zenlo then stops too, so
// that the shell that started it takes over, and on continuing hands the
// terminal back to the command and continues it.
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

}  // namespace

void take_terminal_back() { hand_terminal_to(getpgrp()); }

CommandEnd run_host_command(const char* text, const CommandPieces& pieces, CommandStatus* status,
                            const std::string& directory) {
  *status = CommandStatus{};
  CommandEnvironment environment(pieces);
  pid_t pid = fork();
  if (pid == 0) {
    reset_child_signals();
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(127);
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
  if (pid < 0) {
    status->not_started = true;
    return COMMAND_DONE;
  }
  const int wait_status = wait_for_host_command(pid);
  *status = status_of_wait(wait_status);
  return command_end_of(wait_status);
}
