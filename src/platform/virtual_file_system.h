// The test side of the file services: every call passes through to the
// real file system, except the faults a test asks for (data that cannot be
// read), and it runs what a test gives it at chosen moments (what someone
// else does to the directories meanwhile). It records which data was read.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>

#include "platform/file_system.h"

class VirtualFileSystem : public FileSystem {
 public:
  bool entry_data(DirectorySearch* search, const char* name, bool follow, EntryData* data) override;
  bool current_directory(char* path, size_t size) override;
  bool path_data(const char* path, EntryData* data) override;
  int change_directory(const char* path) override;

  // Names whose data cannot be read (ENOENT), as if each had vanished
  // between the directory search's listing of it and the look at it.
  std::set<std::string> vanishing;
  // Paths (absolute, without a last '/') whose data cannot be read, with
  // the errno a look at them gives (a directory not answering: ENOTCONN);
  // "." is looked up by the path of the process's directory.
  std::map<std::string, int> path_errors;
  // Every name whose data was asked for.
  std::set<std::string> looked_at;
  // Run once, right after the next read of the current directory's path:
  // what someone else does to the directories just then (a rename, a swap).
  std::function<void()> after_path_read;
  // Run once, right before the next change of directory.
  std::function<void()> before_change;
};
