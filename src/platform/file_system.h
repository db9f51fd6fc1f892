// The file services Zenlo uses: the directory search, the current
// directory, a change of directory, and the opening of a profile. The
// methods of FileSystem are the POSIX side; a test installs a side of its
// own that passes through and makes one call fail (virtual_file_system.h).
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <cstddef>
#include <string>

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // --- The directory search.
  // The search of the directory the process is in, opened as the process
  // holds it, not by a path that may lead elsewhere by now; nullptr with
  // errno set.
  virtual DIR* open_current_directory();
  // The next name of the search, or nullptr at its end; *error is then the
  // errno of a read that failed, or 0. *type is the kind of entry the search
  // reports (a DT_ value of dirent.h), DT_UNKNOWN where it tells none.
  virtual const char* next_name(DIR* dir, int* error, unsigned char* type);
  virtual void close_directory(DIR* dir);
  // The data of name in the searched directory, following a symbolic link
  // when follow; false (errno set) when it cannot be read.
  virtual bool entry_data(DIR* dir, const char* name, bool follow, struct stat* info);
  // Following links; a relative path starts at the process's directory.
  virtual bool path_data(const char* path, struct stat* info);
  virtual bool is_directory(const char* path);  // following links

  // --- The current directory and the change of it.
  // getcwd into path of size bytes; false when it cannot be told.
  virtual bool current_directory(char* path, size_t size);
  virtual int change_directory(const char* path);  // 0, or the errno
  // The name the system gives the current directory when getcwd has none
  // (it was removed: "/path (deleted)"); false when it cannot be told.
  virtual bool current_directory_link(char* path, size_t size);
  // A descriptor held on the current directory, to come back to it; -1
  // when none can be had. return_to_directory changes back to it (0, or the
  // errno); release_directory closes it.
  virtual int hold_current_directory();
  virtual int return_to_directory(int held);
  virtual void release_directory(int held);

  // --- A profile: a descriptor open for reading (close-on-exec, never
  // blocking) when path is a regular file, with its data in *info; else -1.
  virtual int open_profile(const char* path, struct stat* info);

  // A small file of Zenlo's own (a profile, the allowed list) read whole, or
  // as far as a little past limit bytes, through open_profile; false when
  // path is no regular file.
  bool read_small_file(const char* path, size_t limit, std::string* content, struct stat* info);
};

// The file services in use: the POSIX side unless a test installed another.
FileSystem& file_system();
void set_file_system(FileSystem* files);  // nullptr: the POSIX side again
