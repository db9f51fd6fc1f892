/*
 * Runs the program in a child process on a pseudo-terminal and keeps its raw output together with
 * a vterm screen built from it. Output is taken in only by pump, which settle, wait_for, wait_exit
 * and a blocked send call, so the screen getters show the state of the last pump. pid_ stays
 * positive until reap has collected the exit status; after that, signals and waits leave the
 * process alone. The bytes in output_ are only appended to here, which lets replay and first_shown
 * rebuild an earlier screen. The destructor ends a child that still runs and removes its two
 * temporary directories.
 */
#include "support/pty_terminal.h"

#include "support/test_environment.h"
#include "support/vterm_cells.h"
#include "support/zenlo_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;

// How long a lone ESC is left alone so that the program takes it as ESCAPE
// (its own timeout is 50 ms).
constexpr int LONE_ESC_PAUSE_MS = 150;

// Never negative, because poll takes a negative timeout as waiting without end. Less than one
// millisecond is cut to 0 and counts as expired.
int remaining_ms(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

// Returns as soon as the child is started, without waiting for output. The starting size is kept
// apart from rows_ and cols_, which resize changes, because replay begins with the first size.
PtyTerminal::PtyTerminal(const PtyOptions& options)
    : rows_(options.rows),
      cols_(options.cols),
      first_rows_(options.rows),
      first_cols_(options.cols) {
  char home_template[] = "/tmp/zenlo-home-XXXXXX";
  if (mkdtemp(home_template) == nullptr) throw std::runtime_error("mkdtemp failed");
  home_ = home_template;
  // A temporary directory of its own: what a program killed at the end of a
  // test leaves there (the resident shell's) goes with it.
  char tmp_template[] = "/tmp/zenlo-tmp-XXXXXX";
  if (mkdtemp(tmp_template) == nullptr) throw std::runtime_error("mkdtemp failed");
  tmp_ = tmp_template;

  std::string program = options.program.empty() ? ZENLO_BINARY : options.program;
  std::vector<std::string> words;
  // argv[0] may differ from the file that execve runs, so a test can choose the name under which
  // the program sees itself.
  words.push_back(options.argv0.empty() ? program : options.argv0);
  for (const std::string& word : options.args) words.push_back(word);

  std::vector<std::string> env;
  for (const EnvironmentVariable& variable : PINNED_ENVIRONMENT) {
    const std::string name = variable.name;
    env.push_back(name + "=" + (name == "HOME" ? home_ : std::string(variable.value)));
  }
  env.push_back("TMPDIR=" + tmp_);
  const char* path = std::getenv("PATH");
  env.push_back(std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin"));
  // The sanitizers' settings of the test run reach the program too.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    const char* value = std::getenv(name);
    if (value != nullptr) env.push_back(std::string(name) + "=" + value);
  }
  // A variable of the options replaces a pinned one of the same name.
  for (const auto& variable : options.env) {
    const std::string prefix = variable.first + "=";
    // The prefix includes the equals sign, so replacing TERM would not touch a variable such as
    // TERMINFO. Erasing first leaves one entry for the name.
    std::erase_if(env, [&](const std::string& entry) { return entry.starts_with(prefix); });
    env.push_back(prefix + variable.second);
  }

  // Everything the child needs is built before the fork.
  std::vector<char*> argv;
  // These pointers lead into words and, below, into env. Neither vector may change between here
  // and execve.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);

  struct winsize size = {};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(cols_);
  // The child gets the terminal as its standard input, output and error and as its controlling
  // terminal. Passing the size here lets the program find it with its first query.
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    // Programs ended by a signal on purpose leave no core files behind.
    struct rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    // _exit ends the child without running the exit handlers and buffers copied from the test
    // process. As in a shell, 126 tells of a failed preparation and 127 of a program that could
    // not be run.
    if (!options.dir.empty() && chdir(options.dir.c_str()) != 0) _exit(126);
    // Only standard input is replaced. Output still goes to the terminal, which also stays the
    // controlling one.
    if (options.stdin_null) {
      int null_fd = open("/dev/null", O_RDONLY);
      if (null_fd < 0 || dup2(null_fd, STDIN_FILENO) < 0) _exit(126);
      close(null_fd);
    }
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // pump reads until nothing is left and send may meet a full buffer. With a blocking descriptor
  // both could hang there.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

  screen_ = std::make_unique<VtermScreen>(rows_, cols_);
  // Answers of the terminal (status reports) go back to the program.
  screen_->on_answer([this](const char* s, size_t len) {
    while (len > 0) {
      ssize_t n = write(master_, s, len);
      // A failed write drops the rest of the answer; there is no waiting and no second try.
      if (n <= 0) return;
      s += n;
      len -= static_cast<size_t>(n);
    }
  });
}

PtyTerminal::~PtyTerminal() {
  if (pid_ > 0) {
    // SIGKILL cannot be caught or ignored, so the blocking reap comes to an end. The program is
    // gone before its directories are removed.
    kill(pid_, SIGKILL);
    reap(true);
  }
  if (master_ >= 0) close(master_);
  // With an error code remove_all reports a failure there and does not throw, which a destructor
  // must not do.
  std::error_code ec;
  std::filesystem::remove_all(home_, ec);
  std::filesystem::remove_all(tmp_, ec);
}

void PtyTerminal::reap(bool block) {
  if (pid_ <= 0) return;
  int status = 0;
  pid_t done = waitpid(pid_, &status, block ? 0 : WNOHANG);
  // Without block, waitpid gives 0 while the child still runs; pid_ and the status then stay as
  // they are.
  if (done != pid_) return;
  // A death by signal becomes 128 plus its number, as in a shell: SIGKILL, 9, gives 137.
  exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  pid_ = -1;
}

// True means that more output may come, even if none came in time; false means that the terminal
// has ended. After the first bytes it reads on until the terminal is empty.
bool PtyTerminal::pump(int timeout_ms) {
  if (master_ < 0) return false;
  struct pollfd poller = {master_, POLLIN, 0};
  if (poll(&poller, 1, timeout_ms) <= 0) return true;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      output_.append(buffer, static_cast<size_t>(n));
      screen_->feed(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    return false;  // EIO: the program and everything it started have gone
  }
}

void PtyTerminal::send(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      // Reading here breaks a deadlock: a program blocked on writing its output would not read its
      // input, and this write would never find room.
      pump(10);  // the program may be waiting for its output to be read
    } else {
      ADD_FAILURE() << "cannot write to the terminal: " << std::strerror(errno);
      return;
    }
  }
  // Bytes sent right after the ESC could be read as one escape sequence with it, so the pause
  // comes before the next send.
  if (!bytes.empty() && bytes.back() == '\x1b') settle(LONE_ESC_PAUSE_MS);
}

// The later of the two switches in the raw output decides. If neither has been written, the mode
// is off.
bool PtyTerminal::paste_mode() const {
  size_t on = output_.rfind("\x1b[?2004h");
  size_t off = output_.rfind("\x1b[?2004l");
  return on != std::string::npos && (off == std::string::npos || off < on);
}

void PtyTerminal::paste(const std::string& text) {
  send(paste_mode() ? "\x1b[200~" + text + "\x1b[201~" : text);
}

void PtyTerminal::send_key(const std::string& name) { send(key_bytes(name)); }

void PtyTerminal::settle(int ms) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
  // Output does not shorten the wait; only the end of the terminal does.
  while (remaining_ms(deadline) > 0) {
    if (!pump(remaining_ms(deadline))) break;
  }
}

::testing::AssertionResult PtyTerminal::wait_for(const std::function<bool()>& pred,
                                                 const std::string& what, int timeout_ms) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // Tested before any reading, so a condition that already holds succeeds at once, even with a
    // timeout of 0.
    if (pred()) return ::testing::AssertionSuccess();
    int left = remaining_ms(deadline);
    if (left == 0) break;
    // Waits in slices of at most 20 ms, so that a condition which does not depend on output is
    // tested again too.
    if (!pump(left < 20 ? left : 20)) {
      // The call that found the end may also have read the last bytes, so the condition gets one
      // more look.
      if (pred()) return ::testing::AssertionSuccess();
      break;
    }
  }
  return ::testing::AssertionFailure() << "timed out waiting for " << what << "; the screen:\n"
                                       << screen_dump();
}

::testing::AssertionResult PtyTerminal::wait_for_text(const std::string& text, int row,
                                                      int timeout_ms) {
  // A row of 0 or less searches the whole screen. The text must lie within one row; it is not
  // found across a line break.
  auto shows = [&] {
    if (row > 0) return row_text(row).find(text) != std::string::npos;
    for (int r = 1; r <= rows_; ++r) {
      if (row_text(r).find(text) != std::string::npos) return true;
    }
    return false;
  };
  std::string what = "\"" + text + "\"";
  if (row > 0) what += " on row " + std::to_string(row);
  return wait_for(shows, what, timeout_ms);
}

std::string PtyTerminal::cell_text(int col, int row) const { return screen_->cell_text(col, row); }

int PtyTerminal::color_at(int col, int row) const { return screen_->color_at(col, row); }

bool PtyTerminal::blink_at(int col, int row) const { return screen_->blink_at(col, row); }

int PtyTerminal::cursor_row() const { return screen_->cursor_row(); }

int PtyTerminal::cursor_col() const { return screen_->cursor_col(); }

int PtyTerminal::ansi_color_at(int col, int row) const { return screen_->ansi_color_at(col, row); }

int PtyTerminal::ansi_background_at(int col, int row) const {
  return screen_->ansi_background_at(col, row);
}

bool PtyTerminal::bold_at(int col, int row) const { return screen_->bold_at(col, row); }

bool PtyTerminal::cursor_visible() const { return screen_->cursor_visible(); }

int PtyTerminal::bells() const { return screen_->bells(); }

// Feeds the bytes from from up to but not including to into a new screen of the starting size.
// Later resizes are not repeated, and no answer handler is set, so a replay sends nothing to the
// program.
std::unique_ptr<VtermScreen> PtyTerminal::replay(size_t from, size_t to) const {
  auto screen = std::make_unique<VtermScreen>(first_rows_, first_cols_);
  to = std::min(to, output_.size());
  if (from < to) screen->feed(output_.data() + from, to - from);
  return screen;
}

// Finds the smallest number of output bytes after which shown holds, or the output size plus 1 if
// it does not hold at the end. The halving needs a condition that stays true once it has become
// true.
size_t PtyTerminal::first_shown(const std::function<bool(const ScreenReader&)>& shown) const {
  size_t low = 0;  // not shown after low bytes, unless low is 0
  size_t high = output_.size() + 1;
  if (!shown(*replay(0, output_.size()))) return high;
  high = output_.size();
  while (low < high) {
    // With 8 bytes and a condition true from 5 on, 4 fails and low becomes 5; 6 and then 5 hold,
    // and the result is 5.
    const size_t middle = low + (high - low) / 2;
    if (shown(*replay(0, middle))) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return high;
}

void PtyTerminal::resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  // The model changes size before the ioctl, which makes the kernel signal the program, so that
  // output drawn for the new size meets a screen of that size.
  screen_->resize(rows, cols);
  struct winsize size = {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ioctl(master_, TIOCSWINSZ, &size);
}

bool PtyTerminal::in_line_mode() const {
  struct termios mode;
  if (tcgetattr(master_, &mode) != 0) return false;
  tcflag_t wanted = ICANON | ECHO | ISIG;
  // All three flags must be set; a terminal with only some of them does not count as being in line
  // mode.
  return (mode.c_lflag & wanted) == wanted;
}

void PtyTerminal::set_line_mode() {
  struct termios mode;
  if (tcgetattr(master_, &mode) != 0) return;
  // Flags are only added, and the rest of the mode stays as the program left it.
  mode.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
  mode.c_iflag |= ICRNL | IXON;
  tcsetattr(master_, TCSANOW, &mode);
}

namespace {

// The program's descendants, each as its process id and name (comm),
// parents before their children.
std::vector<std::pair<std::string, std::string>> descendants_of(pid_t root) {
  std::vector<std::pair<std::string, std::string>> found;
  // After reap pid_ is -1, so a finished program has no descendants here.
  if (root <= 0) return found;
  std::vector<std::string> pending = {std::to_string(root)};
  while (!pending.empty()) {
    std::string pid = pending.back();
    pending.pop_back();
    std::ifstream children("/proc/" + pid + "/task/" + pid + "/children");
    std::string child;
    while (children >> child) {
      std::ifstream comm("/proc/" + child + "/comm");
      std::string name;
      // A process may end between the two reads. It then has no name and is left out, and its own
      // list of children simply reads as empty.
      if (std::getline(comm, name)) found.emplace_back(child, name);
      pending.push_back(child);
    }
  }
  return found;
}

}  // namespace

std::vector<std::string> PtyTerminal::descendant_names() const {
  std::vector<std::string> names;
  for (const auto& [pid, name] : descendants_of(pid_)) names.push_back(name);
  return names;
}

// Gives the first match, or -1 if there is none. The kernel cuts these names to 15 characters, so
// a longer name finds nothing.
pid_t PtyTerminal::descendant_pid(const std::string& name) const {
  for (const auto& [pid, found] : descendants_of(pid_)) {
    if (found == name) return static_cast<pid_t>(std::stol(pid));
  }
  return -1;
}

void PtyTerminal::signal(int sig) {
  // The test matters: kill with -1 would signal every process that the user may signal.
  if (pid_ > 0) kill(pid_, sig);
}

int PtyTerminal::wait_exit(int timeout_ms) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (pid_ > 0) {
    // Output must be read while waiting, since a program stuck on a full terminal would never
    // exit. A timeout gives -1 and leaves the child running.
    bool more = pump(20);
    reap(false);
    if (pid_ <= 0) break;
    if (!more) {
      // Output has ended; the process is on its way out.
      reap(true);
      break;
    }
    if (remaining_ms(deadline) == 0) return -1;
  }
  // Takes in what was written just before the exit. The poll ends the loop when nothing is ready,
  // because a descendant that keeps the terminal open would make pump return true for ever.
  while (pump(0)) {
    struct pollfd poller = {master_, POLLIN, 0};
    if (poll(&poller, 1, 0) <= 0) break;
  }
  return exit_status_;
}
