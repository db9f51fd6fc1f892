// Stands for the commands of a line in the shell tests and the fuzz oracle:
// appends one record to the file named by ZENLO_ARGS_LOG (the count of
// words, then the name it was started by, without its directory, and each
// argument, each word as its length, a colon, its bytes and a line end, so
// that any byte reads back exactly) and writes each argument as <arg> to
// standard output, with no line end, for a command substitution round it.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const char* name = std::strrchr(argv[0], '/');
  name = name == nullptr ? argv[0] : name + 1;
  std::string record =
      std::to_string(argc) + "\n" + std::to_string(std::strlen(name)) + ":" + name + "\n";
  std::string shown;
  for (int i = 1; i < argc; ++i) {
    record += std::to_string(std::strlen(argv[i])) + ":" + argv[i] + "\n";
    shown += std::string("<") + argv[i] + ">";
  }
  const char* log = std::getenv("ZENLO_ARGS_LOG");
  if (log == nullptr) return 2;
  const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  // One write, so that records of commands running at once stay whole.
  if (fd < 0 || !write_all(fd, record)) return 2;
  close(fd);
  write_all(1, shown);
  return 0;
}
