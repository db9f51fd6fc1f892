#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool fail(std::string* error, const std::string& what) {
  if (error != nullptr) *error = what + ": " + std::strerror(errno);
  return false;
}

bool write_all(int fd, const std::string& content) {
  size_t done = 0;
  while (done < content.size()) {
    ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool FileSystem::write_private_file(const std::string& path, const std::string& content,
                                    std::string* error) {
  std::string temp = directory_of(path) + "/.zenlo-XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  // mkstemp creates the file with mode 0600, and a name no one else holds.
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return fail(error, path);
  // Gives up on the temporary file, keeping the errno that said why.
  auto abandon = [&]() {
    int saved = errno;
    unlink(name.data());
    errno = saved;
    return fail(error, path);
  };
  if (!write_all(fd, content) || fsync(fd) != 0) {
    close(fd);
    return abandon();
  }
  if (close(fd) != 0 || rename(name.data(), path.c_str()) != 0) return abandon();
  return true;
}

bool FileSystem::write_handed_back_file(const std::string& path, const std::string& content,
                                        std::string* error) {
  // What is written to is decided by the descriptor that was opened, never
  // by a look at the name beforehand, which could name another file by the
  // time of the open. The open never waits: on a FIFO that nothing reads it
  // fails at once.
  const int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = open(path.c_str(), flags | O_NOFOLLOW);
  // A symbolic link (as /dev/fd/N of a shell's process substitution) is
  // followed only to write to a FIFO or a device: a regular file behind it
  // is never written through it (the link is replaced below).
  if (fd < 0 && errno == ELOOP) fd = open(path.c_str(), flags);
  if (fd < 0) {
    if (errno == ENXIO) {
      if (error != nullptr) *error = path + ": nothing reads this FIFO (or no such device)";
      return false;
    }
    // Renamed over, a directory would be lost: refused. No file there yet, a
    // link to none, or a file that cannot be opened for writing: replaced.
    if (errno == EISDIR) return fail(error, path);
    return write_private_file(path, content, error);
  }
  struct stat info;
  if (fstat(fd, &info) != 0) {
    int saved = errno;
    close(fd);
    errno = saved;
    return fail(error, path);
  }
  if (S_ISREG(info.st_mode)) {
    close(fd);
    return write_private_file(path, content, error);
  }
  // Renaming over a FIFO or a device would put a plain file where it was.
  // Something reads it: the write may wait for it.
  bool written =
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0 && write_all(fd, content);
  int saved = errno;
  close(fd);
  errno = saved;
  return written || fail(error, path);
}

bool FileSystem::make_private_directories(const std::string& directory, std::string* error) {
  std::string path;
  size_t start = 0;
  while (start <= directory.size()) {
    size_t slash = directory.find('/', start);
    if (slash == std::string::npos) slash = directory.size();
    path = directory.substr(0, slash);
    start = slash + 1;
    if (path.empty()) continue;
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return fail(error, path);
  }
  struct stat info;
  if (stat(directory.c_str(), &info) != 0) return fail(error, directory);
  if (!S_ISDIR(info.st_mode)) {
    errno = ENOTDIR;
    return fail(error, directory);
  }
  return true;
}

std::string FileSystem::program_file(const char* program_path) {
  std::string path = program_path != nullptr ? program_path : "";
  char buffer[PATH_MAX + 1];
  if (path.find('/') == std::string::npos) {
    // Found through PATH: ask the system where the running file is.
    const ssize_t length = readlink("/proc/self/exe", buffer, PATH_MAX);
    if (length <= 0) return "";
    return std::string(buffer, static_cast<size_t>(length));
  }
  if (realpath(path.c_str(), buffer) != nullptr) return buffer;
  return path;
}
