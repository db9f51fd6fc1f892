#include "dirlist/file_spec.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <string>

#include "dirlist/working_dir.h"
#include "platform/file_system.h"
#include "platform/platform.h"
#include "textutil/listed_name.h"
#include "textutil/matching.h"
#include "textutil/strings.h"

namespace {

bool is_separator(char c) { return c == '\\' || c == '/' || c == ':'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Entries with the hidden or the system bit are left out of the list, like
// a directory search with the mask 0x31; with HIDDEN ON only the system bit.
uint8_t unlisted_bits() { return hidden_on ? ATTR_SYSTEM : ATTR_HIDDEN | ATTR_SYSTEM; }

uint8_t attribute_of(const char* name, const EntryData& data, bool broken_link) {
  uint8_t attribute;
  if (broken_link) {
    // A dangling link is listed as a plain file with the link's own data.
    attribute = ATTR_ARCHIVE;
  } else if (data.kind == EntryKind::DIRECTORY) {
    attribute = ATTR_DIRECTORY;
  } else if (data.kind == EntryKind::REGULAR) {
    attribute = data.writable ? ATTR_ARCHIVE : ATTR_READONLY;
  } else {
    attribute = ATTR_SYSTEM;
  }
  if (name[0] == '.' && strcmp(name, "..") != 0) attribute |= ATTR_HIDDEN;
  return attribute;
}

// What became of the look at an entry's data.
enum class EntryRead { FOUND, GONE, UNREADABLE };

// Reads the data of name in the searched directory into entry (name aside).
// An entry whose data cannot be read for another reason than its being
// gone (EIO, EACCES, ELOOP) stays listed, as a plain file of unknown size
// and time: a failing file system must not make names disappear unseen.
EntryRead read_entry_data(DirectorySearch* dir, const char* name, FileEntry* entry) {
  FileSystem& files = file_system();
  EntryData data;
  bool broken_link = false;
  if (!files.entry_data(dir, name, true, &data)) {
    const int followed_error = errno;
    if (!files.entry_data(dir, name, false, &data)) {
      if (errno == ENOENT) return EntryRead::GONE;
    } else if (data.kind == EntryKind::LINK) {
      broken_link = true;
    } else if (followed_error == ENOENT) {
      return EntryRead::GONE;  // replaced between the two looks: read again later
    }
    if (!broken_link) {
      entry->attribute = attribute_of(name, EntryData{}, true);
      entry->size = UNREADABLE_SIZE;
      entry->date = 0;
      entry->time = 0;
      return EntryRead::UNREADABLE;
    }
  }
  entry->attribute = attribute_of(name, data, broken_link);
  entry->size = (entry->attribute & ATTR_DIRECTORY) ? 0 : data.size;
  dos_date_time(data.mtime, &entry->date, &entry->time);
  return EntryRead::FOUND;
}

// The size an entry adds to total_size: none for one of no known size.
uint64_t counted_size(const FileEntry& entry) {
  return entry.size == VANISHED_SIZE || entry.size == UNREADABLE_SIZE ? 0 : entry.size;
}

}  // namespace

void dos_date_time(long long mtime, uint16_t* date, uint16_t* time) {
  constexpr uint16_t FIRST_DATE = (0 << 9) | (1 << 5) | 1;  // 1-Jan-1980
  constexpr uint16_t FIRST_TIME = 0;
  constexpr uint16_t LAST_DATE = (127 << 9) | (12 << 5) | 31;  // 31-Dec-2107
  constexpr uint16_t LAST_TIME = (23 << 11) | (59 << 5) | 29;  // 23:59.58
  struct tm local {};
  const time_t t = static_cast<time_t>(mtime);
  bool known = static_cast<long long>(t) == mtime && localtime_r(&t, &local) != nullptr;
  const long long year = known ? local.tm_year + 1900LL : (mtime < 0 ? 0 : 9999);
  if (year < 1980) {
    *date = FIRST_DATE;
    *time = FIRST_TIME;
  } else if (year > 2107) {
    *date = LAST_DATE;
    *time = LAST_TIME;
  } else {
    *date = static_cast<uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    // A leap second (60) still fits the five bits of the halved seconds.
    *time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  }
}

void set_file_spec(char* spec) {
  static char star[] = "*";
  if (spec[0] == '\0') spec = star;
  const size_t length = strlen(spec);

  size_t split = length - 1;
  while (split > 0 && !is_separator(spec[split])) --split;

  char* directory = nullptr;
  char* pattern = spec;
  char kept_pattern[PATTERN_SIZE];
  // A leading ':' stays part of the pattern, as on DOS. A leading '/' is the
  // root on Linux, so it is taken like a leading '\'.
  if (split > 0 || spec[0] == '\\' || spec[0] == '/') {
    pattern = spec + split + 1;
    directory = spec;
    const bool root = split == 0;
    const bool drive = split <= 2 && split >= 1 && spec[1] == ':';
    if (!root && !drive) {
      spec[split] = '\0';
    } else {
      // The kept separator needs the byte where the pattern starts, so the
      // pattern moves out first.
      copy_text(kept_pattern, pattern, sizeof kept_pattern);
      pattern = kept_pattern;
      spec[split + 1] = '\0';
    }
  }

  if (pattern[0] != '\0') {
    copy_text(file_pattern, pattern, sizeof file_pattern);
    upper_case(file_pattern);
  }

  scan_status = 0;
  if (directory != nullptr) {
    // Linux has no drives: a leading letter and colon select nothing.
    if (is_letter(directory[0]) && directory[1] == ':') directory += 2;
    for (char* p = directory; *p != '\0'; ++p)
      if (*p == '\\') *p = '/';
    if (directory[0] != '\0') {
      scan_status = change_working_dir(directory);
      return;
    }
  }
  read_working_dir();
}

void mark_directory_spec(std::string* spec) {
  if (!spec->empty() && !is_separator(spec->back()) && file_system().is_directory(spec->c_str()))
    *spec += '/';
}

bool file_spec_fits(const std::string& spec) {
  const size_t split = spec.find_last_of("\\/:");
  const size_t pattern_length = split == std::string::npos ? spec.size() : spec.size() - split - 1;
  const size_t directory_length = split == std::string::npos ? 0 : split + 1;
  return pattern_length < static_cast<size_t>(PATTERN_SIZE) && directory_length < PATH_MAX;
}

void enter_directory(const char* path) { scan_status = change_working_dir(path); }

namespace {

// The parent entry of a directory that cannot be read, so that the user can
// still go back; none at the root, whose ".." is itself.
void list_parent_only() {
  EntryData self;
  EntryData parent;
  FileSystem& files = file_system();
  if (!files.path_data(".", &self) || !files.path_data("..", &parent)) return;
  if (self.device == parent.device && self.inode == parent.inode) return;
  FileEntry entry{};
  entry.attribute = ATTR_DIRECTORY;
  dos_date_time(parent.mtime, &entry.date, &entry.time);
  entry.name = file_names.keep("..");
  file_table.push_back(entry);
}

}  // namespace

namespace {

// True when the process is in the directory file_table was read from.
bool in_listed_directory() {
  EntryData self;
  return listed_dir_identity.inode != 0 && file_system().path_data(".", &self) &&
         self.device == listed_dir_identity.device && self.inode == listed_dir_identity.inode;
}

}  // namespace

bool scan_directory() {
  // The list is of the directory that commands act in.
  confirm_working_dir();
  FileSystem& files = file_system();
  // The directory the process holds, which commands run in: its path may
  // lead elsewhere by now.
  DirectorySearch* dir = files.open_current_directory();
  if (dir == nullptr) {
    const int error = errno;
    platform().bell();
    // Out of descriptors, the directory itself may be fine: the list it
    // had stays, rather than an empty one.
    if ((error == EMFILE || error == ENFILE) && in_listed_directory()) {
      // Short enough for the few columns the status fields leave.
      status_result = "fd limit";
      return false;
    }
    file_table.clear();
    file_names.clear();
    total_size = 0;
    listed_dir_identity = {};
    list_parent_only();
    file_count = static_cast<int>(file_table.size());
    status_file_count = file_count;
    // Nothing of another directory is listed: the header, ".." and why,
    // in words short enough for the room the status fields leave.
    status_result = error == ENOENT   ? "directory gone"
                    : error == EACCES ? "no permission"
                                      : "not answering";
    return true;
  }
  file_table.clear();
  file_names.clear();
  file_count = 0;
  total_size = 0;

  // The root's ".." is the root itself; it is not listed there.
  EntryData self;
  EntryData parent;
  const bool have_self = files.entry_data(dir, ".", true, &self);
  const bool at_root = have_self && files.entry_data(dir, "..", true, &parent) &&
                       self.device == parent.device && self.inode == parent.inode;
  listed_dir_identity = have_self ? DirIdentity{self.device, self.inode} : DirIdentity{};

  // Room for about as many entries as the directory's size suggests, so
  // that the table is not copied as it grows; room never written to costs
  // no memory.
  if (have_self && self.size > 0) {
    file_table.reserve(static_cast<size_t>(std::min<uint64_t>(self.size / 16, 1 << 20)));
  }

  FileEntry entry{};
  auto name_matches = [&entry] {
    char listed[NAME_SIZE + 1];
    ListedName(entry.name).copy_to(listed, sizeof listed);
    upper_case(listed);
    return match_file_name(listed, file_pattern);
  };
  bool parent_listed = at_root;
  bool read_failed = false;
  for (;;) {
    int error = 0;
    EntryKind kind = EntryKind::UNKNOWN;
    const char* name = files.next_name(dir, &error, &kind);
    if (name == nullptr) {
      // A directory that fails part way shows what was read, and says so.
      if (error != 0) {
        read_failed = true;
        platform().bell();
        status_result = "incomplete";
      }
      break;
    }
    if (strcmp(name, ".") == 0) continue;
    if (strcmp(name, "..") == 0) {
      if (at_root) continue;
      parent_listed = true;
    }
    // The search's own copy serves until the entry is listed.
    entry.name = name;

    // Only directories are listed whatever their name; an entry the search
    // reports as neither a directory nor a link (which may lead to one) is
    // matched before its data is read, and most often needs none.
    const bool known_plain =
        kind != EntryKind::UNKNOWN && kind != EntryKind::DIRECTORY && kind != EntryKind::LINK;
    if (known_plain && !name_matches()) continue;
    // gone since the search listed it
    if (read_entry_data(dir, name, &entry) == EntryRead::GONE) continue;
    if (entry.attribute & unlisted_bits()) continue;
    if (!(entry.attribute & ATTR_DIRECTORY) && !known_plain && !name_matches()) continue;
    total_size += counted_size(entry);
    entry.name = file_names.keep(name);
    file_table.push_back(entry);
  }
  files.close_directory(dir);
  // A search that failed before it reported ".." still leaves the way back.
  if (read_failed && !parent_listed) list_parent_only();
  file_count = static_cast<int>(file_table.size());
  status_file_count = file_count;
  return true;
}

void refresh_entry(int index) {
  if (index < 0 || index >= file_count) return;
  FileEntry& entry = file_table[index];

  DirectorySearch* dir = file_system().open_current_directory();
  // Without a search (no descriptor left) nothing is known: the entry stays.
  if (dir == nullptr) return;
  total_size -= counted_size(entry);
  FileEntry fresh = entry;
  const bool found = read_entry_data(dir, entry.name, &fresh) != EntryRead::GONE &&
                     !(fresh.attribute & unlisted_bits());
  file_system().close_directory(dir);
  if (!found) {
    entry.size = VANISHED_SIZE;
    return;
  }
  entry = fresh;
  total_size += counted_size(entry);
}
