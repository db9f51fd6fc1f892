#include "platform/virtual_file_system.h"

#include <cerrno>

bool VirtualFileSystem::entry_data(DIR* dir, const char* name, bool follow, struct stat* info) {
  looked_at.insert(name);
  if (vanishing.count(name) != 0) {
    errno = ENOENT;
    return false;
  }
  return FileSystem::entry_data(dir, name, follow, info);
}
