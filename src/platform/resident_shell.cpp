#include "platform/resident_shell.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

#include "platform/child_process.h"

namespace {
// The shell reads its commands from this descriptor and reports each one's
// end with a byte on the next.
constexpr int SHELL_COMMAND_FD = 3;
constexpr int SHELL_DONE_FD = 4;
// How often a wait for the done byte also checks whether the shell still
// lives: its children may hold the done pipe open after it died.
constexpr int LIVENESS_POLL_MS = 100;

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Writes all of text; false when the reader has gone. SIGPIPE is held back
// so that a dead shell cannot end Zenlo.
bool write_all(int fd, const std::string& text) {
  sigset_t pipe_set, saved;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  sigprocmask(SIG_BLOCK, &pipe_set, &saved);
  bool ok = true;
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (!ok) {
    // Swallow the SIGPIPE this write raised before unblocking it.
    timespec zero{0, 0};
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGPIPE) && !sigismember(&saved, SIGPIPE)) {
      sigtimedwait(&pipe_set, nullptr, &zero);
    }
  }
  sigprocmask(SIG_SETMASK, &saved, nullptr);
  return ok;
}

bool has_exited(pid_t pid) {
  int status;
  pid_t r;
  while ((r = waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
  }
  return r == pid || (r < 0 && errno == ECHILD);
}
}  // namespace

ResidentShell::ResidentShell(bool capture) : capture_(capture) {}

ResidentShell::~ResidentShell() { stop(); }

std::string ResidentShell::command_lines(const std::string& text) {
  // `command` keeps a syntax error inside eval from ending the shell; the
  // printf reports completion, and a shell that can no longer report ends,
  // so that Zenlo never waits for a byte that cannot come. The count of
  // breaks starts afresh for every command (see start).
  std::string lines = "zenlo_breaks=0\ncommand eval ";
  lines += single_quoted(text);
  lines += "\nprintf x >&";
  lines += std::to_string(SHELL_DONE_FD);
  lines += " || exit\n";
  return lines;
}

bool ResidentShell::start() {
  int command_pipe[2], done_pipe[2], output_pipe[2] = {-1, -1};
  if (pipe2(command_pipe, O_CLOEXEC) != 0) return false;
  if (pipe2(done_pipe, O_CLOEXEC) != 0) {
    ::close(command_pipe[0]);
    ::close(command_pipe[1]);
    return false;
  }
  if (capture_ && pipe2(output_pipe, O_CLOEXEC) != 0) {
    for (int fd : {command_pipe[0], command_pipe[1], done_pipe[0], done_pipe[1]}) ::close(fd);
    return false;
  }
  pid_t pid = fork();
  if (pid == 0) {
    reset_child_signals();
    // Lift every source above the targets first so no dup2 overwrites one.
    int command_src = fcntl(command_pipe[0], F_DUPFD_CLOEXEC, 10);
    int done_src = fcntl(done_pipe[1], F_DUPFD_CLOEXEC, 10);
    int output_src = capture_ ? fcntl(output_pipe[1], F_DUPFD_CLOEXEC, 10) : -1;
    if (capture_) {
      int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      if (null_fd >= 0) dup2(null_fd, 0);
      dup2(output_src, 1);
      dup2(output_src, 2);
    }
    dup2(command_src, SHELL_COMMAND_FD);
    dup2(done_src, SHELL_DONE_FD);
    // Sourced rather than run as a script, so that messages name the
    // shell as "sh" and not after the descriptor.
    execl("/bin/sh", "sh", "-c", ". /dev/fd/3", "sh", static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(command_pipe[0]);
  ::close(done_pipe[1]);
  if (capture_) ::close(output_pipe[1]);
  if (pid < 0) {
    ::close(command_pipe[1]);
    ::close(done_pipe[0]);
    if (capture_) ::close(output_pipe[0]);
    return false;
  }
  pid_ = pid;
  command_fd_ = command_pipe[1];
  done_fd_ = done_pipe[0];
  output_fd_ = output_pipe[0];
  // The shell has opened its script anew, so descriptor 3 is of no use to
  // the commands. The traps keep a Ctrl-C meant for a command from ending
  // the shell too, while the command still gets the default action. A
  // second Ctrl-C during one command ends the shell: a loop that runs in
  // the shell itself (while :; do :; done) cannot be stopped otherwise, and
  // Zenlo ignores SIGINT while it waits.
  write_all(
      command_fd_,
      "exec 3<&-\n"
      "trap 'zenlo_breaks=$((zenlo_breaks + 1)); [ \"$zenlo_breaks\" -lt 2 ] || exit 130' INT\n"
      "trap : QUIT\n");
  return true;
}

void ResidentShell::drain_output(std::string* output, int timeout_ms) {
  if (output_fd_ < 0) return;
  char buf[4096];
  for (;;) {
    pollfd pfd{output_fd_, POLLIN, 0};
    int r = poll(&pfd, 1, timeout_ms);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return;
    ssize_t n = ::read(output_fd_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close_fd(output_fd_);
      return;
    }
    if (output != nullptr) output->append(buf, static_cast<size_t>(n));
    timeout_ms = 0;
  }
}

void ResidentShell::end_shell(bool kill_it) {
  if (pid_ > 0) {
    if (kill_it) kill(pid_, SIGKILL);
    wait_for_child(pid_);
  }
  pid_ = -1;
  close_fd(command_fd_);
  close_fd(done_fd_);
  close_fd(output_fd_);
}

bool ResidentShell::run(const std::string& text, std::string* output) {
  if (pid_ > 0 && has_exited(pid_)) {
    pid_ = -1;
    end_shell(false);
  }
  if (pid_ <= 0 && !start()) return false;
  if (!write_all(command_fd_, command_lines(text))) {
    // The shell ended since the last command: this one goes to a new shell.
    drain_output(output, 0);
    end_shell(false);
    if (!start() || !write_all(command_fd_, command_lines(text))) {
      end_shell(true);
      return false;
    }
  }
  for (;;) {
    pollfd pfds[2] = {{done_fd_, POLLIN, 0}, {output_fd_, POLLIN, 0}};
    int r = poll(pfds, output_fd_ >= 0 ? 2 : 1, LIVENESS_POLL_MS);
    if (r < 0 && errno != EINTR) break;
    if (r > 0 && (pfds[1].revents & (POLLIN | POLLHUP)) != 0) drain_output(output, 0);
    if (r > 0 && (pfds[0].revents & (POLLIN | POLLHUP)) != 0) {
      char byte;
      ssize_t n = ::read(done_fd_, &byte, 1);
      if (n == 1) {
        drain_output(output, 0);
        return true;
      }
      if (n == 0) break;  // every writer has gone: the shell is ending
    }
    if (has_exited(pid_)) {
      pid_ = -1;
      break;
    }
  }
  // The shell exited or died on this command; the next one starts anew.
  drain_output(output, 0);
  end_shell(false);
  return true;
}

void ResidentShell::stop() {
  if (pid_ <= 0) {
    end_shell(false);
    return;
  }
  // End of input makes the shell exit; one that does not is killed, so
  // that Zenlo's exit never hangs on it.
  close_fd(command_fd_);
  for (int i = 0; i < 200; ++i) {
    if (has_exited(pid_)) {
      pid_ = -1;
      break;
    }
    timespec pause{0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  end_shell(true);
}
