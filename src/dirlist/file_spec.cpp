#include "dirlist/file_spec.h"

#include <algorithm>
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

// Reads the data of name in the searched directory into entry (name aside).
// False when the entry cannot be found.
bool read_entry_data(DirectorySearch* dir, const char* name, FileEntry* entry) {
  FileSystem& files = file_system();
  EntryData data;
  bool broken_link = false;
  if (!files.entry_data(dir, name, true, &data)) {
    if (!files.entry_data(dir, name, false, &data) || data.kind != EntryKind::LINK) return false;
    broken_link = true;
  }
  entry->attribute = attribute_of(name, data, broken_link);
  entry->size = (entry->attribute & ATTR_DIRECTORY) ? 0 : data.size;
  dos_date_time(data.mtime, &entry->date, &entry->time);
  return true;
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

void scan_directory() {
  // The list is of the directory that commands act in.
  confirm_working_dir();
  file_table.clear();
  file_names.clear();
  file_count = 0;
  total_size = 0;
  FileSystem& files = file_system();
  // The directory the process holds, which commands run in: its path may
  // lead elsewhere by now.
  DirectorySearch* dir = files.open_current_directory();
  if (dir == nullptr) {
    platform().bell();
    list_parent_only();
    file_count = static_cast<int>(file_table.size());
    status_file_count = file_count;
    return;
  }

  // The root's ".." is the root itself; it is not listed there.
  EntryData self;
  EntryData parent;
  const bool have_self = files.entry_data(dir, ".", true, &self);
  const bool at_root = have_self && files.entry_data(dir, "..", true, &parent) &&
                       self.device == parent.device && self.inode == parent.inode;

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
  for (;;) {
    int error = 0;
    EntryKind kind = EntryKind::UNKNOWN;
    const char* name = files.next_name(dir, &error, &kind);
    if (name == nullptr) {
      // A directory that fails part way shows what was read, with the bell.
      if (error != 0) platform().bell();
      break;
    }
    if (strcmp(name, ".") == 0) continue;
    if (strcmp(name, "..") == 0 && at_root) continue;
    // The search's own copy serves until the entry is listed.
    entry.name = name;

    // Only directories are listed whatever their name; an entry the search
    // reports as neither a directory nor a link (which may lead to one) is
    // matched before its data is read, and most often needs none.
    const bool known_plain =
        kind != EntryKind::UNKNOWN && kind != EntryKind::DIRECTORY && kind != EntryKind::LINK;
    if (known_plain && !name_matches()) continue;
    if (!read_entry_data(dir, name, &entry)) continue;  // gone since the search listed it
    if (entry.attribute & unlisted_bits()) continue;
    if (!(entry.attribute & ATTR_DIRECTORY) && !known_plain && !name_matches()) continue;
    total_size += entry.size;
    entry.name = file_names.keep(name);
    file_table.push_back(entry);
  }
  files.close_directory(dir);
  file_count = static_cast<int>(file_table.size());
  status_file_count = file_count;
}

void refresh_entry(int index) {
  if (index < 0 || index >= file_count) return;
  FileEntry& entry = file_table[index];
  if (entry.size != VANISHED_SIZE) total_size -= entry.size;

  DirectorySearch* dir = file_system().open_current_directory();
  FileEntry fresh = entry;
  const bool found = dir != nullptr && read_entry_data(dir, entry.name, &fresh) &&
                     !(fresh.attribute & unlisted_bits());
  if (dir != nullptr) file_system().close_directory(dir);
  if (!found) {
    entry.size = VANISHED_SIZE;
    return;
  }
  entry = fresh;
  total_size += entry.size;
}
