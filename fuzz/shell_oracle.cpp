/*
 * Speaks the requesting side of a binary pipe protocol with one long-lived child process. The
 * first call of run_in_sandbox forks it and waits for its ready byte; the two descriptors kept
 * here then serve later calls. The whole request is written before the answer is read, both in a
 * fixed field order, so calls must not overlap. A failed read or write ends the process, as the
 * two sides would no longer be in step.
 */
#include "shell_oracle.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "pipe_io.h"

namespace {

int to_sandbox = -1;
int from_sandbox = -1;

[[noreturn]] void give_up(const char* what) {
  std::fprintf(stderr,
               "\nzenlo fuzz: the shell sandbox %s; it needs user namespaces "
               "(ZENLO_FUZZ_EXPANSION_WORDS=0 runs the target without the shells)\n",
               what);
  std::_Exit(1);
}

void send(const void* data, size_t size) {
  if (!write_all(to_sandbox, data, size)) give_up("stopped taking requests");
}

void send_text(const std::string& text) {
  if (!write_text(to_sandbox, text)) give_up("stopped taking requests");
}

std::string receive_text() {
  std::string text;
  if (!read_text(from_sandbox, &text)) give_up("stopped answering");
  return text;
}

void start_sandbox() {
  // A write to a child that has died then fails and reaches give_up, where the signal would end
  // the process without a message.
  signal(SIGPIPE, SIG_IGN);
  int requests[2], answers[2];
  if (pipe2(requests, O_CLOEXEC) != 0 || pipe2(answers, O_CLOEXEC) != 0) give_up("got no pipe");
  const pid_t pid = fork();
  if (pid < 0) give_up("could not be started");
  if (pid == 0) {
    dup2(requests[0], 0);
    dup2(answers[1], 1);
    execl(ZENLO_SHELL_SANDBOX, ZENLO_SHELL_SANDBOX, ZENLO_PRINT_ARGS, static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the child's ends closed here, its death, or its exit after a failed execl, reads as end
  // of file instead of a wait without end.
  close(requests[0]);
  close(answers[1]);
  to_sandbox = requests[1];
  from_sandbox = answers[0];
  char ready = 0;
  if (!read_all(from_sandbox, &ready, 1) || ready != 'R') give_up("could not be made");
}

// The printer's records: the count of words, then each as length:bytes\n.
std::vector<std::vector<std::string>> parse_records(const std::string& log) {
  // For "2\n2:cp\n1:a\n" the count is 2, at stands at 4 for cp and at 9 for a, and the result is
  // one command {cp, a}.
  std::vector<std::vector<std::string>> commands;
  size_t at = 0;
  auto number = [&](char end) {
    const size_t stop = log.find(end, at);
    if (stop == std::string::npos) throw std::runtime_error("bad record");
    const size_t n = std::strtoul(log.substr(at, stop - at).c_str(), nullptr, 10);
    at = stop + 1;
    return n;
  };
  try {
    while (at < log.size()) {
      const size_t count = number('\n');
      std::vector<std::string> words;
      // A last word cut short moves at past the end, which stops the loop and keeps the words so
      // far; a missing separator throws and drops this command's words.
      for (size_t i = 0; i < count && at <= log.size(); ++i) {
        const size_t length = number(':');
        words.push_back(log.substr(at, length));
        at += length + 1;
      }
      commands.push_back(words);
    }
  } catch (const std::exception&) {
    // A record cut short (the limit on a file's size): what was read stands.
  }
  return commands;
}

}  // namespace

ShellRun run_in_sandbox(OracleShell shell, const std::string& text, const Variables& variables) {
  if (to_sandbox < 0) start_sandbox();
  const char which = static_cast<char>(shell);
  send(&which, 1);
  send_text(text);
  const uint32_t count = static_cast<uint32_t>(variables.size());
  send(&count, sizeof count);
  for (const auto& [name, value] : variables) {
    send_text(name);
    send_text(value);
  }
  ShellRun run;
  char ended = 0;
  int32_t status = 0;
  if (!read_all(from_sandbox, &ended, 1) || !read_all(from_sandbox, &status, sizeof status))
    give_up("stopped answering");
  run.ended = ended != 0;
  run.status = status;
  run.commands = parse_records(receive_text());
  run.output = receive_text();
  return run;
}
