// The test side of the file services: every call passes through to the
// real file system, except the faults a test asks for.
#pragma once

#include <set>
#include <string>

#include "platform/file_system.h"

class VirtualFileSystem : public FileSystem {
 public:
  bool entry_data(DIR* dir, const char* name, bool follow, struct stat* info) override;

  // Names whose data cannot be read (ENOENT), as if each had vanished
  // between the directory search's listing of it and the look at it.
  std::set<std::string> vanishing;
  // Every name whose data was asked for.
  std::set<std::string> looked_at;
};
