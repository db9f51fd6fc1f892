#include "platform/virtual_file_system.h"

#include <cerrno>
#include <utility>

bool VirtualFileSystem::entry_data(DirectorySearch* search, const char* name, bool follow,
                                   EntryData* data) {
  looked_at.insert(name);
  if (vanishing.count(name) != 0) {
    errno = ENOENT;
    return false;
  }
  return FileSystem::entry_data(search, name, follow, data);
}

namespace {
void run_once(std::function<void()>* act) {
  if (!*act) return;
  const std::function<void()> now = std::move(*act);
  *act = nullptr;
  now();
}
}  // namespace

bool VirtualFileSystem::current_directory(char* path, size_t size) {
  const bool known = FileSystem::current_directory(path, size);
  run_once(&after_path_read);
  return known;
}

int VirtualFileSystem::change_directory(const char* path) {
  run_once(&before_change);
  return FileSystem::change_directory(path);
}
