#include "dirlist/working_dir.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/globals.h"
#include "platform/file_system.h"
#include "platform/platform.h"
#include "textutil/strings.h"

namespace {

bool same_dir(const DirIdentity& a, const DirIdentity& b) {
  return a.device == b.device && a.inode == b.inode;
}

// The path of the process's directory as the system reports it, ending with
// '/'; "" when it has none that fits current_dir. A directory removed while
// Zenlo was in it has no path for getcwd; the system names it "... (deleted)".
std::string real_dir_path() {
  char path[PATH_SIZE];
  FileSystem& files = file_system();
  if (!files.current_directory(path, PATH_SIZE - 1) &&
      (!files.current_directory_link(path, PATH_SIZE - 1) || path[0] != '/'))
    return "";
  std::string found = path;
  if (found.empty()) return "";
  if (found.back() != '/') found += '/';
  if (found.size() >= static_cast<size_t>(PATH_SIZE)) return "";
  return found;
}

bool identity_of(const char* path, DirIdentity* id) {
  EntryData data;
  if (!file_system().path_data(path, &data)) return false;
  *id = {data.device, data.inode};
  return true;
}

}  // namespace

bool read_working_dir() {
  DirIdentity id;
  if (!identity_of(".", &id)) return false;
  // A directory moved where no path the system can report leads to it is
  // still the one listed; current_dir is then empty rather than a path
  // that names another directory by now, and no shell command runs until
  // a CD leaves it.
  const std::string path = real_dir_path();
  copy_text(current_dir, path.c_str(), sizeof current_dir);
  current_dir_identity = id;
  return !path.empty();
}

const char* working_dir_lost() {
  EntryData data;
  if (file_system().path_data(".", &data)) return nullptr;
  switch (errno) {
    case ENOENT:
    case ESTALE:
      return "directory gone";
    case EACCES:
    case EPERM:
      return "permission denied";
    default:
      return "not answering";
  }
}

std::string nearest_existing_ancestor() {
  std::string dir = current_dir;
  while (dir.size() > 1) {
    if (dir.back() == '/') dir.pop_back();
    dir.erase(dir.rfind('/') + 1);
    if (file_system().is_directory(dir.c_str())) return dir;
  }
  return "/";
}

int change_working_dir(const char* path) {
  FileSystem& files = file_system();
  // The way back, should the new directory's path be unknowable.
  const int old_dir = files.hold_current_directory();
  int result = files.change_directory(path);
  if (result != 0 && path[0] != '/' && current_dir[0] == '/' && working_dir_lost() != nullptr) {
    // A lost directory may not reach its parent any more: ".." and the
    // like go by the text of its path, so that the way out stays open.
    const std::string by_text =
        std::filesystem::path(std::string(current_dir) + path).lexically_normal().string();
    result = files.change_directory(by_text.c_str());
  }
  if (result == 0 && !read_working_dir()) {
    result = ENAMETOOLONG;
    // Should even the way back fail, the new directory stays, shown as
    // having no path, and no shell command runs in it.
    if (old_dir >= 0) {
      const int back = files.return_to_directory(old_dir);
      if (back != 0) result = back;
    }
  }
  files.release_directory(old_dir);
  if (result != 0) {
    platform().bell();
    read_working_dir();
  }
  return result;
}

bool working_dir_shown() {
  if (current_dir_identity.inode == 0) return true;
  DirIdentity real;
  DirIdentity named;
  if (!identity_of(".", &real) || !same_dir(real, current_dir_identity)) return false;
  // The header says the directory has no path, and that is so.
  if (current_dir[0] == '\0') return true;
  if (identity_of(current_dir, &named)) return same_dir(named, current_dir_identity);
  // current_dir names nothing: it still stands for the directory when it is
  // the system's own name for it (a removed directory, a parent that cannot
  // be searched), which no other directory holds.
  return real_dir_path() == current_dir;
}

bool confirm_working_dir() {
  if (working_dir_shown()) return true;
  platform().bell();
  read_working_dir();
  return false;
}

bool working_dir_named() { return current_dir[0] != '\0' || current_dir_identity.inode == 0; }

std::string working_dir_path() {
  if (!working_dir_shown() && !read_working_dir()) return "";
  DirIdentity real;
  DirIdentity named;
  if (!identity_of(".", &real) || !identity_of(current_dir, &named) || !same_dir(real, named))
    return "";
  return current_dir;
}
