/*
 * Carries out the file services with POSIX calls, behind a FileSystem object that can be replaced.
 * A search runs from open_current_directory through next_name and entry_data to close_directory,
 * which frees it. The calls that fill an EntryData all go through data_of, so a file looks the
 * same whether reached by name, by path or by descriptor.
 */
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

struct DirectorySearch {
  DIR* dir;
};

namespace {
FileSystem posix_side;
FileSystem* current_files = &posix_side;

EntryKind kind_of_mode(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::REGULAR;
  if (S_ISDIR(mode)) return EntryKind::DIRECTORY;
  if (S_ISLNK(mode)) return EntryKind::LINK;
  return EntryKind::OTHER;
}

EntryData data_of(const struct stat& st) {
  EntryData data;
  data.kind = kind_of_mode(st.st_mode);
  data.writable = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
  data.others_may_write = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  data.owned_by_user = st.st_uid == geteuid();
  data.size = static_cast<uint64_t>(st.st_size);
  data.mtime = static_cast<long long>(st.st_mtime);
  data.device = static_cast<uint64_t>(st.st_dev);
  data.inode = static_cast<uint64_t>(st.st_ino);
  return data;
}

EntryKind kind_of_type(unsigned char type) {
  switch (type) {
    // Some file systems report no type here; entry_data then has to be asked for the kind.
    case DT_UNKNOWN:
      return EntryKind::UNKNOWN;
    case DT_REG:
      return EntryKind::REGULAR;
    case DT_DIR:
      return EntryKind::DIRECTORY;
    case DT_LNK:
      return EntryKind::LINK;
    default:
      return EntryKind::OTHER;
  }
}

}  // namespace

FileSystem& file_system() { return *current_files; }

// The object is not owned: the caller keeps it alive for as long as it is installed.
void set_file_system(FileSystem* files) { current_files = files != nullptr ? files : &posix_side; }

DirectorySearch* FileSystem::open_current_directory() {
  const int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    // fdopendir takes over the descriptor only when it succeeds, so it is closed here, and close
    // may overwrite the errno the caller is to see.
    const int saved = errno;
    close(fd);
    errno = saved;
    return nullptr;
  }
  return new DirectorySearch{dir};
}

const char* FileSystem::next_name(DirectorySearch* search, int* error, EntryKind* kind) {
  // readdir returns null both at the end and on failure, and leaves errno unchanged at the end;
  // clearing it first tells the two apart.
  errno = 0;
  const struct dirent* found = readdir(search->dir);
  *error = found == nullptr ? errno : 0;
  *kind = found != nullptr ? kind_of_type(found->d_type) : EntryKind::UNKNOWN;
  // The name lies in the search's own storage: copy it before the next call or close_directory.
  return found != nullptr ? found->d_name : nullptr;
}

void FileSystem::close_directory(DirectorySearch* search) {
  // Closes the descriptor under the search as well.
  closedir(search->dir);
  delete search;
}

bool FileSystem::entry_data(DirectorySearch* search, const char* name, bool follow,
                            EntryData* data) {
  struct stat st;
  if (fstatat(dirfd(search->dir), name, &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) return false;
  *data = data_of(st);
  return true;
}

bool FileSystem::path_data(const char* path, EntryData* data) {
  struct stat st;
  if (stat(path, &st) != 0) return false;
  *data = data_of(st);
  return true;
}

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
  // readlink writes no terminating zero, so one byte is kept for it; a longer name is cut to size
  // - 1 characters.
  const ssize_t length = readlink("/proc/self/cwd", path, size - 1);
  if (length <= 0) return false;
  path[length] = '\0';
  return true;
}

// O_PATH needs no read permission on the directory, and such a descriptor is enough for fchdir.
int FileSystem::hold_current_directory() { return open(".", O_PATH | O_DIRECTORY | O_CLOEXEC); }

int FileSystem::return_to_directory(int held) {
  if (fchdir(held) == 0) return 0;
  return errno != 0 ? errno : -1;
}

void FileSystem::release_directory(int held) {
  if (held >= 0) close(held);
}

int FileSystem::open_small_file(const char* path, EntryData* data) {
  // O_NONBLOCK keeps the open from waiting on a FIFO without a writer. The type is then checked on
  // the descriptor, so it is that of the very file opened.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  *data = data_of(st);
  return fd;
}

bool FileSystem::read_small_file(const char* path, size_t limit, std::string* content,
                                 EntryData* data) {
  const int fd = open_small_file(path, data);
  if (fd < 0) return false;
  content->clear();
  char buffer[4096];
  // Tested before each read, so content can pass limit by up to 4096 bytes: with limit 5000, two
  // full reads end it at 8192. A size above limit thus shows that the file is too long.
  while (content->size() <= limit) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    content->append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}
