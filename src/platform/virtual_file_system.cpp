/*
 * Puts a layer of test faults over FileSystem: an override looks in the public fault fields first,
 * and on a match fails the way the real call would, through errno or *error. Otherwise the base
 * class does the work. The directory search also keeps a count of names, begun anew by each open,
 * and two callbacks let a test change the directories between steps.
 */
#include "platform/virtual_file_system.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

bool VirtualFileSystem::entry_data(DirectorySearch* search, const char* name, bool follow,
                                   EntryData* data) {
  looked_at.insert(name);
  if (vanishing.count(name) != 0) {
    errno = ENOENT;
    return false;
  }
  if (const auto fault = unreadable.find(name); fault != unreadable.end()) {
    errno = fault->second;
    return false;
  }
  return FileSystem::entry_data(search, name, follow, data);
}

DirectorySearch* VirtualFileSystem::open_current_directory() {
  // The count falls only while open_error is set: with opens_before_error at 2, two opens pass and
  // the third finds 0 and fails.
  if (open_error != 0 && opens_before_error-- <= 0) {
    errno = open_error;
    return nullptr;
  }
  names_reported_ = 0;
  return FileSystem::open_current_directory();
}

const char* VirtualFileSystem::next_name(DirectorySearch* search, int* error, EntryKind* kind) {
  if (names_before_read_error >= 0 && names_reported_ >= names_before_read_error) {
    *error = EIO;
    *kind = EntryKind::UNKNOWN;
    return nullptr;
  }
  const char* name = FileSystem::next_name(search, error, kind);
  if (name != nullptr) ++names_reported_;
  return name;
}

namespace {
void run_once(std::function<void()>* act) {
  if (!*act) return;
  // Moved out and cleared before it runs, so a callback that comes back here does not start itself
  // again, and may set a successor.
  const std::function<void()> now = std::move(*act);
  *act = nullptr;
  now();
}
}  // namespace

bool VirtualFileSystem::current_directory(char* path, size_t size) {
  const bool known = FileSystem::current_directory(path, size);
  // Runs after the path is read, so the caller holds the path from before the change.
  run_once(&after_path_read);
  return known;
}

int VirtualFileSystem::change_directory(const char* path) {
  run_once(&before_change);
  return FileSystem::change_directory(path);
}

bool VirtualFileSystem::path_data(const char* path, EntryData* data) {
  // "." is the directory the process is in, by its path.
  std::string key = path;
  char here[4096];
  if (key == "." && getcwd(here, sizeof here) != nullptr) key = here;
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  if (const auto fault = path_errors.find(key); fault != path_errors.end()) {
    errno = fault->second;
    return false;
  }
  return FileSystem::path_data(path, data);
}
