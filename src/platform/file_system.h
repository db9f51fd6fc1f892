// The file services Zenlo uses: the directory search, the current
// directory, a change of directory, and the opening of a profile. The
// methods of FileSystem are the POSIX side; a test installs a side of its
// own that passes through and makes one call fail (virtual_file_system.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What a file is, as far as Zenlo tells files apart.
enum class EntryKind : uint8_t { UNKNOWN, REGULAR, DIRECTORY, LINK, OTHER };

// The data of a file that Zenlo reads.
struct EntryData {
  EntryKind kind = EntryKind::UNKNOWN;
  bool writable = false;          // some write permission bit is set
  bool others_may_write = false;  // the group's or the others' write bit is set
  bool owned_by_user = false;     // its owner is the process's effective user
  uint64_t size = 0;              // bytes
  long long mtime = 0;            // seconds since the epoch
  uint64_t device = 0;            // with inode: which file it is
  uint64_t inode = 0;
};

// A search of a directory, open until close_directory.
struct DirectorySearch;

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // --- The directory search.
  // The search of the directory the process is in, opened as the process
  // holds it, not by a path that may lead elsewhere by now; nullptr with
  // errno set.
  virtual DirectorySearch* open_current_directory();
  // The next name of the search, or nullptr at its end; *error is then the
  // errno of a read that failed, or 0. *kind is the kind of entry the search
  // reports, UNKNOWN where it tells none.
  virtual const char* next_name(DirectorySearch* search, int* error, EntryKind* kind);
  virtual void close_directory(DirectorySearch* search);
  // The data of name in the searched directory, following a symbolic link
  // when follow; false (errno set) when it cannot be read.
  virtual bool entry_data(DirectorySearch* search, const char* name, bool follow, EntryData* data);
  // Following links; a relative path starts at the process's directory.
  virtual bool path_data(const char* path, EntryData* data);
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

  // --- One of Zenlo's small files (a profile, the allowed list): a
  // descriptor open for reading (close-on-exec, never blocking) when path is
  // a regular file, with its data in *info; else -1.
  virtual int open_small_file(const char* path, EntryData* data);

  // --- Zenlo's own small files (the allowed profiles, the directory handed
  // back to the shell), written so that no other user can read them and no
  // reader ever sees half a file; on failure error says why.
  // content to path with mode 0600, through a temporary file in the same
  // directory renamed over path; on failure path is left as it was.
  virtual bool write_private_file(const std::string& path, const std::string& content,
                                  std::string* error);
  // content to path for another program to read: a regular file, or a new
  // one, is replaced as write_private_file does; a FIFO, a terminal or
  // another device that path names (also through a link) is written to in
  // place, and a directory is refused. Which it is, the descriptor opened
  // tells (opened with O_NOFOLLOW | O_NONBLOCK, a link followed only to a
  // FIFO or a device), so the name cannot change between a look and the
  // write; a FIFO that nothing reads is refused at once rather than waited on.
  virtual bool write_handed_back_file(const std::string& path, const std::string& content,
                                      std::string* error);
  // directory and its missing parents (mode 0700 for the new ones).
  virtual bool make_private_directories(const std::string& directory, std::string* error);

  // The running program's own file, links followed, from the name it was
  // started by (found through PATH when it holds no '/'); "" when it cannot
  // be told.
  virtual std::string program_file(const char* program_path);

  // A small file of Zenlo's own (a profile, the allowed list) read whole, or
  // as far as a little past limit bytes, through open_small_file; false when
  // path is no regular file.
  bool read_small_file(const char* path, size_t limit, std::string* content, EntryData* data);
};

// The file services in use: the POSIX side unless a test installed another.
FileSystem& file_system();
void set_file_system(FileSystem* files);  // nullptr: the POSIX side again
