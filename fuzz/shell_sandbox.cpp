// Runs shell text that a fuzzer wrote, which is code, where it can harm
// nothing: as nobody when started by root, in a user namespace of its own
// with its own mounts (everything read-only but a small scratch tmpfs), no
// network, and each run in a PID namespace of its own, so that a time limit
// ends all it started, with limits on CPU, processes, files and memory.
//
// Started once by a fuzz target, with the path of the printer program
// (tests/probes/print_args.cpp) as its argument. It writes "R" on standard
// output when the sandbox stands, or a message on standard error and exits.
// Then it answers requests on standard input, each a run:
//   request:  shell (1 byte: 0 dash, 1 bash), text, count of variables,
//             then name and value of each (texts as 4-byte length + bytes)
//   answer:   ended (1 byte: 0 when the time ran out), exit status (4 bytes),
//             the printer's records, the standard output
// Every command in PATH is the printer, linked under the name of each
// program of /usr/bin, /usr/sbin, /bin and /sbin and each name of one or two
// letters; the directory is /tmp/bin, the records go to /tmp/log/args, the
// working directory /tmp/cwd is empty and read-only.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/mount.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pipe_io.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "shell sandbox: %s: %s\n", what, std::strerror(errno));
  std::exit(1);
}

void write_file(const char* path, const std::string& text) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0 || !write_all(fd, text.data(), text.size())) fail(path);
  close(fd);
}

std::string read_file(const char* path) {
  std::string text;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[65536];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(fd);
  return text;
}

void copy_program(int from, const char* to) {
  const int fd = open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
  if (fd < 0) fail(to);
  char buffer[65536];
  for (ssize_t n; (n = read(from, buffer, sizeof buffer)) > 0;)
    if (!write_all(fd, buffer, static_cast<size_t>(n))) fail(to);
  close(fd);
}

void link_printer(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name == ".print") return;
  const std::string path = "/tmp/bin/" + name;
  if (symlink(".print", path.c_str()) != 0 && errno != EEXIST) fail(path.c_str());
}

// Builds the sandbox in this process; it keeps its capabilities inside the
// namespace (it never runs another program), the shells lose them.
void enter_sandbox(const char* printer) {
  const int printer_fd = open(printer, O_RDONLY | O_CLOEXEC);
  if (printer_fd < 0) fail(printer);
  if (geteuid() == 0) {
    const gid_t nobody = 65534;
    if (setgroups(0, nullptr) != 0 || setresgid(nobody, nobody, nobody) != 0 ||
        setresuid(nobody, nobody, nobody) != 0)
      fail("dropping root");
    // Else /proc/self stays root's and the maps below cannot be written.
    prctl(PR_SET_DUMPABLE, 1);
  }
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET | CLONE_NEWIPC | CLONE_NEWUTS) != 0)
    fail("unshare (are user namespaces allowed?)");
  write_file("/proc/self/setgroups", "deny");
  write_file("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1");
  write_file("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) fail("private mounts");
  if (mount("tmpfs", "/tmp", "tmpfs", MS_NOSUID | MS_NODEV, "size=32m,mode=0755") != 0)
    fail("scratch tmpfs");
  for (const char* dir : {"/tmp/bin", "/tmp/cwd", "/tmp/log"})
    if (mkdir(dir, 0755) != 0) fail(dir);
  copy_program(printer_fd, "/tmp/bin/.print");
  close(printer_fd);
  for (const char* dir : {"/usr/bin", "/usr/sbin", "/bin", "/sbin"}) {
    DIR* d = opendir(dir);
    if (d == nullptr) continue;
    while (const dirent* entry = readdir(d)) link_printer(entry->d_name);
    closedir(d);
  }
  for (char a = 'a'; a <= 'z'; ++a) {
    link_printer(std::string(1, a));
    for (char b = 'a'; b <= 'z'; ++b) link_printer(std::string{a, b});
  }
  // Everything read-only, the whole tree, then a place for the records.
  mount_attr attr{};
  attr.attr_set = MOUNT_ATTR_RDONLY | MOUNT_ATTR_NOSUID;
  if (syscall(SYS_mount_setattr, -1, "/", AT_RECURSIVE, &attr, sizeof attr) != 0)
    fail("read-only root");
  if (mount("tmpfs", "/tmp/log", "tmpfs", MS_NOSUID | MS_NODEV, "size=8m,mode=0700") != 0)
    fail("log tmpfs");
}

struct Limit {
  int resource;
  rlim_t value;
};

// The child that becomes the shell: PID 1 of its namespace.
[[noreturn]] void exec_shell(int shell, const std::string& text,
                             const std::vector<std::string>& environment) {
  for (const Limit& limit :
       {Limit{RLIMIT_CPU, 1}, Limit{RLIMIT_NPROC, 256}, Limit{RLIMIT_FSIZE, 1 << 20},
        Limit{RLIMIT_NOFILE, 64}, Limit{RLIMIT_AS, rlim_t{1} << 30}, Limit{RLIMIT_CORE, 0}}) {
    const rlimit value{limit.value, limit.value};
    setrlimit(limit.resource, &value);
  }
  const int in = open("/dev/null", O_RDONLY);
  const int out = open("/tmp/log/out", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err = open("/dev/null", O_WRONLY);
  if (in < 0 || out < 0 || err < 0 || chdir("/tmp/cwd") != 0) _exit(126);
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  for (int fd = 3; fd < 64; ++fd) close(fd);
  std::vector<std::string> words = {shell == 0 ? "dash" : "bash", "-c", "--", text};
  std::vector<char*> argv, envp;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = environment;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  execve(shell == 0 ? "/bin/dash" : "/bin/bash", argv.data(), envp.data());
  _exit(127);
}

// One run, in a child that makes the PID namespace (this process can make
// only one). Its first child is the namespace's init: it starts the shell
// and waits for everything the shell left running, so that the run ends when
// all its commands have, and reports the shell's end on the pipe. The time
// limit kills init, and the namespace with it.
void run_once(int shell, const std::string& text, const std::vector<std::string>& environment,
              bool* ended, int32_t* status) {
  unlink("/tmp/log/args");
  unlink("/tmp/log/out");
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) fail("pipe");
  const pid_t runner = fork();
  if (runner < 0) fail("fork");
  if (runner == 0) {
    close(report[0]);
    if (unshare(CLONE_NEWPID) != 0) _exit(1);
    const pid_t init = fork();
    if (init < 0) _exit(1);
    if (init == 0) {
      const pid_t child = fork();
      if (child < 0) _exit(1);
      if (child == 0) exec_shell(shell, text, environment);
      int shell_status = 0;
      for (;;) {
        int wait_status = 0;
        const pid_t done = wait(&wait_status);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) break;
        if (done == child) shell_status = wait_status;
      }
      // Stopped by the limit on CPU time: it did not end either.
      char finished = 1;
      if (WIFSIGNALED(shell_status) &&
          (WTERMSIG(shell_status) == SIGXCPU || WTERMSIG(shell_status) == SIGKILL))
        finished = 0;
      const int32_t code =
          WIFEXITED(shell_status) ? WEXITSTATUS(shell_status) : 128 + WTERMSIG(shell_status);
      write_all(report[1], &finished, 1);
      write_all(report[1], &code, sizeof code);
      _exit(0);
    }
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    int wait_status = 0;
    while (waitpid(init, &wait_status, WNOHANG) == 0) {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      if (now.tv_sec - start.tv_sec >= 2) {
        kill(init, SIGKILL);
        waitpid(init, &wait_status, 0);
        const char finished = 0;
        const int32_t code = -1;
        write_all(report[1], &finished, 1);
        write_all(report[1], &code, sizeof code);
        break;
      }
      const timespec pause{0, 200000};
      nanosleep(&pause, nullptr);
    }
    _exit(0);
  }
  close(report[1]);
  char finished = 0;
  int32_t code = -1;
  if (!read_all(report[0], &finished, 1) || !read_all(report[0], &code, sizeof code)) finished = 0;
  close(report[0]);
  int wait_status = 0;
  waitpid(runner, &wait_status, 0);
  *ended = finished != 0;
  *status = code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PRINTER\n", argv[0]);
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  enter_sandbox(argv[1]);
  if (!write_all(1, "R", 1)) return 1;
  for (;;) {
    char shell = 0;
    std::string text;
    uint32_t count = 0;
    if (!read_all(0, &shell, 1) || !read_text(0, &text) || !read_all(0, &count, sizeof count))
      return 0;
    std::vector<std::string> environment = {"PATH=/tmp/bin", "HOME=/tmp/home", "LC_ALL=C",
                                            "ZENLO_ARGS_LOG=/tmp/log/args"};
    for (uint32_t i = 0; i < count; ++i) {
      std::string name, value;
      if (!read_text(0, &name) || !read_text(0, &value)) return 0;
      environment.push_back(name + "=" + value);
    }
    bool ended = false;
    int32_t status = 0;
    run_once(shell, text, environment, &ended, &status);
    const char flag = ended ? 1 : 0;
    if (!write_all(1, &flag, 1) || !write_all(1, &status, sizeof status) ||
        !write_text(1, read_file("/tmp/log/args")) || !write_text(1, read_file("/tmp/log/out")))
      return 1;
  }
}
