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
  DirectorySearch* open_current_directory() override;
  const char* next_name(DirectorySearch* search, int* error, EntryKind* kind) override;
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
  // Names whose data cannot be read, followed or not, with the errno.
  std::map<std::string, int> unreadable;
  // When 0 or more: each directory search reports that many names ("." and
  // ".." among them), then fails with EIO, as a failing file system does.
  int names_before_read_error = -1;
  // When not 0: opening the current directory's search fails with it
  // (EMFILE: the process has no descriptor left), once opens_before_error
  // searches have been opened.
  int open_error = 0;
  int opens_before_error = 0;
  // Every name whose data was asked for.
  std::set<std::string> looked_at;
  // Run once, right after the next read of the current directory's path:
  // what someone else does to the directories just then (a rename, a swap).
  std::function<void()> after_path_read;
  // Run once, right before the next change of directory.
  std::function<void()> before_change;

 private:
  int names_reported_ = 0;  // by the open search
};
