// Placeholder: filled in by the part that owns this file.
#include "dirlist/file_spec.h"

void set_file_spec([[maybe_unused]] char* spec) {}
void scan_directory() {}
void refresh_entry([[maybe_unused]] int index) {}
void listed_name([[maybe_unused]] const FileEntry& entry, [[maybe_unused]] char* out, [[maybe_unused]] size_t out_size) {}
void dos_date_time([[maybe_unused]] long long mtime, [[maybe_unused]] uint16_t* date, [[maybe_unused]] uint16_t* time) {}
