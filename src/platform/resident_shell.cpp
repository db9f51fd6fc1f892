#include "platform/resident_shell.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/child_process.h"

namespace {
// The shell opens its script through a link to this descriptor, so that its
// commands come from a pipe on a descriptor above 9, marked close-on-exec:
// the shell's redirections cannot name it, and its commands do not inherit
// it. The link is named "sh" so that the shell's messages begin with "sh:".
constexpr int SCRIPT_FD = 3;
constexpr int ERROR_FD = 4;  // the error output while the first prompt goes nowhere
constexpr int WAIT_STEP_MS = 50;
// After a Ctrl-C without a report, how long to wait before asking for the
// report again when the shell's state cannot be read from /proc.
constexpr int REASK_AFTER_BREAK_MS = 300;

volatile sig_atomic_t break_count = 0;

void count_break(int) { break_count = break_count + 1; }

// Counts SIGINTs for its lifetime instead of ignoring them, so that run
// learns of a Ctrl-C that the shell and its command also received.
class BreaksCounted {
 public:
  BreaksCounted() {
    break_count = 0;
    struct sigaction count {};
    count.sa_handler = count_break;
    sigemptyset(&count.sa_mask);
    sigaction(SIGINT, &count, &saved_);
  }
  ~BreaksCounted() { sigaction(SIGINT, &saved_, nullptr); }
  BreaksCounted(const BreaksCounted&) = delete;
  BreaksCounted& operator=(const BreaksCounted&) = delete;

 private:
  struct sigaction saved_;
};

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

long long now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

bool has_exited(pid_t pid) {
  int status;
  pid_t r;
  while ((r = waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
  }
  return r == pid || (r < 0 && errno == ECHILD);
}

// Writes all of text to a non-blocking descriptor; false when the reader
// has gone or the shell ended meanwhile. SIGPIPE is held back so that a
// dead shell cannot end Zenlo.
bool write_all(int fd, const std::string& text, pid_t pid) {
  sigset_t pipe_set, saved;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  sigprocmask(SIG_BLOCK, &pipe_set, &saved);
  bool ok = true;
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd pfd{fd, POLLOUT, 0};
      poll(&pfd, 1, WAIT_STEP_MS);
      if (!has_exited(pid)) continue;
    }
    ok = false;
    break;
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

std::string temp_root() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
}
}  // namespace

ResidentShell::ResidentShell(bool capture) : capture_(capture) {}

ResidentShell::~ResidentShell() { stop(); }

bool ResidentShell::start() {
  std::string pattern = temp_root() + "/zenlo-sh-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return false;
  dir_ = pattern;
  const std::string fifo = dir_ + "/done";
  const std::string script = dir_ + "/sh";
  int command_pipe[2], output_pipe[2] = {-1, -1};
  if (mkfifo(fifo.c_str(), 0600) != 0 ||
      symlink(("/dev/fd/" + std::to_string(SCRIPT_FD)).c_str(), script.c_str()) != 0) {
    end_shell(false);
    return false;
  }
  // Our own writer keeps the FIFO from reading as ended between reports, and
  // the open reader lets the shell's open for writing go through at once.
  done_fd_ = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  done_keep_fd_ = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (done_fd_ < 0 || done_keep_fd_ < 0 || pipe2(command_pipe, O_CLOEXEC) != 0) {
    end_shell(false);
    return false;
  }
  if (capture_ && pipe2(output_pipe, O_CLOEXEC) != 0) {
    ::close(command_pipe[0]);
    ::close(command_pipe[1]);
    end_shell(false);
    return false;
  }
  pid_t pid = fork();
  if (pid == 0) {
    reset_child_signals();
    int command_src = fcntl(command_pipe[0], F_DUPFD_CLOEXEC, 10);
    int output_src = capture_ ? fcntl(output_pipe[1], F_DUPFD_CLOEXEC, 10) : -1;
    if (capture_) {
      setpgid(0, 0);
      int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      if (null_fd >= 0) dup2(null_fd, 0);
      dup2(output_src, 1);
      dup2(output_src, 2);
    }
    // The first prompt comes before the shell has read a line: it goes to
    // /dev/null, while the real error output waits on a spare descriptor.
    int error_src = fcntl(2, F_DUPFD_CLOEXEC, 10);
    int null_out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(command_src, SCRIPT_FD);
    dup2(error_src, ERROR_FD);
    if (null_out >= 0) dup2(null_out, 2);
    if (chdir(dir_.c_str()) != 0) _exit(127);
    // No start-up file: the shell is interactive only so that Ctrl-C ends a
    // command line and not the shell.
    unsetenv("ENV");
    execl("/bin/sh", "sh", "-i", "+m", "sh", static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(command_pipe[0]);
  if (capture_) ::close(output_pipe[1]);
  if (pid < 0) {
    ::close(command_pipe[1]);
    if (capture_) ::close(output_pipe[0]);
    end_shell(false);
    return false;
  }
  pid_ = pid;
  command_fd_ = command_pipe[1];
  fcntl(command_fd_, F_SETFL, O_NONBLOCK);
  struct stat info {};
  fstat(command_fd_, &info);
  command_pipe_ = info.st_ino;
  output_fd_ = output_pipe[0];
  // The script is open on its own descriptor now; descriptor 3 goes, the
  // error output comes back, and the prompts are empty.
  write_all(command_fd_, "\\exec 3<&- 2>&4 4>&-; PS1= PS2=\n", pid_);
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
  close_fd(done_keep_fd_);
  close_fd(output_fd_);
  if (!dir_.empty()) {
    unlink((dir_ + "/done").c_str());
    unlink((dir_ + "/sh").c_str());
    rmdir(dir_.c_str());
    dir_.clear();
  }
}

bool ResidentShell::read_reports(const std::string& token) {
  char buf[512];
  for (;;) {
    ssize_t n = ::read(done_fd_, buf, sizeof buf);
    if (n > 0) {
      reports_.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  // Whole once the status after the token has its closing quote.
  size_t at = reports_.find(token);
  return at != std::string::npos && reports_.find('\'', at) != std::string::npos;
}

size_t ResidentShell::unread_input() const {
  int n = 0;
  if (ioctl(command_fd_, FIONREAD, &n) != 0) return 0;
  return n > 0 ? static_cast<size_t>(n) : 0;
}

bool ResidentShell::waiting_for_input() {
  // The shell is blocked reading its commands: /proc names the call and its
  // descriptor, and that descriptor is our pipe.
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/syscall", static_cast<int>(pid_));
  FILE* file = std::fopen(path, "r");
  state_readable_ = file != nullptr;
  if (file == nullptr) return false;
  long number = -1;
  unsigned long fd = 0;
  int fields = std::fscanf(file, "%ld %lx", &number, &fd);
  std::fclose(file);
  if (fields != 2 || number != SYS_read) return false;
  std::snprintf(path, sizeof path, "/proc/%d/fd/%lu", static_cast<int>(pid_), fd);
  struct stat info {};
  return stat(path, &info) == 0 && S_ISFIFO(info.st_mode) && info.st_ino == command_pipe_;
}

ResidentOutcome ResidentShell::run(const std::string& text, const std::string& directory,
                                   std::string* output, const CommandPieces& pieces) {
  if (pid_ > 0 && has_exited(pid_)) {
    pid_ = -1;
    end_shell(false);
  }
  if (pid_ <= 0 && !start()) return RESIDENT_NOT_STARTED;
  BreaksCounted breaks;

  // Functions named cd or command would decide where the command runs, so
  // they do not survive; everything the shell needs past that is a special
  // built-in, which no function can replace, written quoted, which no alias
  // can replace. A command that cannot go to its directory does not run.
  // The pieces are single-quoted in text Zenlo writes itself, the one place
  // where their bytes meet the shell's grammar, and it is the plainest.
  // The report carries the status of the command line ($? before anything
  // else of the report runs): 130 is how the shell ends a line at a Ctrl-C.
  const std::string token = "zenlo " + std::to_string(++serial_) + " ";
  std::string assignments;
  std::string names;
  for (size_t k = 0; k < pieces.size(); ++k) {
    assignments += " " + piece_variable(k) + "=" + single_quoted(pieces[k]);
    names += " " + piece_variable(k);
  }
  const std::string command = (pieces.empty() ? "" : "\\export" + assignments + "; ") +
                              "\\unset -f cd command; \\command cd -P -- " +
                              single_quoted(directory) + " && \\eval " + single_quoted(text) + "\n";
  const std::string report = "\\trap \": " + token + "$?\" SYS; " +
                             (pieces.empty() ? "" : "\\unset" + names + "; ") + "\\trap >| " +
                             single_quoted(dir_ + "/done") + "\n";
  reports_.clear();
  read_reports(token);
  reports_.clear();

  // The trap listing shows the action as ': zenlo <serial> <status>', in
  // single quotes.
  last_status_ = CommandStatus{};
  auto answered = [&] {
    size_t at = reports_.find(token) + token.size();
    size_t end = reports_.find('\'', at);
    const std::string status = reports_.substr(at, end - at);
    if (!status.empty() && status.size() <= 3 &&
        status.find_first_not_of("0123456789") == std::string::npos)
      last_status_ = status_of_exit(std::stoi(status));
    return status == "130" ? RESIDENT_INTERRUPTED : RESIDENT_ANSWERED;
  };
  auto ended = [&](bool kill_it) {
    drain_output(output, 0);
    end_shell(kill_it);
  };
  if (!write_all(command_fd_, command, pid_)) {
    ended(true);
    return RESIDENT_ENDED;
  }
  // The report goes only once the shell has taken in the whole command
  // line: a Ctrl-C makes the shell drop what it has read ahead.
  while (unread_input() > 0) {
    drain_output(output, 0);
    if (has_exited(pid_)) {
      pid_ = -1;
      ended(false);
      return RESIDENT_ENDED;
    }
    pollfd none{-1, 0, 0};
    poll(&none, 0, 1);
  }
  if (!write_all(command_fd_, report, pid_)) {
    ended(true);
    return RESIDENT_ENDED;
  }

  int breaks_asked = 0;
  long long break_seen_at = 0;
  int seen_breaks = 0;
  for (;;) {
    pollfd pfds[2] = {{done_fd_, POLLIN, 0}, {output_fd_, POLLIN, 0}};
    poll(pfds, output_fd_ >= 0 ? 2 : 1, WAIT_STEP_MS);
    drain_output(output, 0);
    if (read_reports(token)) {
      drain_output(output, 0);
      return answered();
    }
    if (has_exited(pid_)) {
      pid_ = -1;
      ended(false);
      return RESIDENT_ENDED;
    }
    if (break_count != seen_breaks) {
      seen_breaks = break_count;
      break_seen_at = now_ms();
    }
    bool idle = unread_input() == 0 && waiting_for_input();
    if (idle && read_reports(token)) {
      drain_output(output, 0);
      return answered();
    }
    bool reask =
        breaks_asked < seen_breaks && (idle || now_ms() - break_seen_at >= REASK_AFTER_BREAK_MS);
    if (reask && breaks_asked > 0 && !state_readable_) {
      // Another Ctrl-C after the report was asked for again, and no way to
      // see whether the shell still works: it is taken as stuck.
      ended(true);
      return RESIDENT_NO_ANSWER;
    }
    if (reask) {
      // The Ctrl-C ended the command line and took the report with it.
      breaks_asked = seen_breaks;
      if (!write_all(command_fd_, report, pid_)) {
        ended(true);
        return RESIDENT_ENDED;
      }
      continue;
    }
    if (idle) {
      // Waiting for input without having reported: it never will.
      ended(true);
      return RESIDENT_NO_ANSWER;
    }
  }
}

void ResidentShell::stop() {
  if (pid_ <= 0) {
    end_shell(false);
    return;
  }
  // Told to exit, and then the end of its input: a shell set to ignore that
  // end (ignoreeof) would answer it with a remark, many times over. One that
  // does not exit is killed, so that Zenlo's exit never hangs on it.
  write_all(command_fd_, "\\exit\n", pid_);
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
