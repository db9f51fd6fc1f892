#include "platform/file_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {
FileSystem posix_side;
FileSystem* current_files = &posix_side;
}  // namespace

FileSystem& file_system() { return *current_files; }

void set_file_system(FileSystem* files) { current_files = files != nullptr ? files : &posix_side; }

DIR* FileSystem::open_current_directory() {
  const int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    const int saved = errno;
    close(fd);
    errno = saved;
  }
  return dir;
}

const char* FileSystem::next_name(DIR* dir, int* error, unsigned char* type) {
  errno = 0;
  const struct dirent* found = readdir(dir);
  *error = found == nullptr ? errno : 0;
  *type = found != nullptr ? found->d_type : static_cast<unsigned char>(DT_UNKNOWN);
  return found != nullptr ? found->d_name : nullptr;
}

void FileSystem::close_directory(DIR* dir) { closedir(dir); }

bool FileSystem::entry_data(DIR* dir, const char* name, bool follow, struct stat* info) {
  return fstatat(dirfd(dir), name, info, follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0;
}

bool FileSystem::path_data(const char* path, struct stat* info) { return stat(path, info) == 0; }

bool FileSystem::is_directory(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileSystem::current_directory(char* path, size_t size) {
  return getcwd(path, size) != nullptr;
}

int FileSystem::change_directory(const char* path) {
  if (chdir(path) == 0) return 0;
  return errno != 0 ? errno : -1;
}

bool FileSystem::current_directory_link(char* path, size_t size) {
  if (size == 0) return false;
  const ssize_t length = readlink("/proc/self/cwd", path, size - 1);
  if (length <= 0) return false;
  path[length] = '\0';
  return true;
}

int FileSystem::hold_current_directory() { return open(".", O_PATH | O_DIRECTORY | O_CLOEXEC); }

int FileSystem::return_to_directory(int held) {
  if (fchdir(held) == 0) return 0;
  return errno != 0 ? errno : -1;
}

void FileSystem::release_directory(int held) {
  if (held >= 0) close(held);
}

int FileSystem::open_small_file(const char* path, struct stat* info) {
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  if (fstat(fd, info) != 0 || !S_ISREG(info->st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

bool FileSystem::read_small_file(const char* path, size_t limit, std::string* content,
                                 struct stat* info) {
  const int fd = open_small_file(path, info);
  if (fd < 0) return false;
  content->clear();
  char buffer[4096];
  while (content->size() <= limit) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    content->append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}
