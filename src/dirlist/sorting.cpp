// Placeholder: filled in by the part that owns this file.
#include "dirlist/sorting.h"

bool compare_by_name([[maybe_unused]] const FileEntry& a, [[maybe_unused]] const FileEntry& b) { return {}; }
bool compare_by_extension([[maybe_unused]] const FileEntry& a, [[maybe_unused]] const FileEntry& b) { return {}; }
bool compare_by_size([[maybe_unused]] const FileEntry& a, [[maybe_unused]] const FileEntry& b) { return {}; }
bool compare_by_date([[maybe_unused]] const FileEntry& a, [[maybe_unused]] const FileEntry& b) { return {}; }
void sort_entries() {}
void SNAME() {}
void SEXT() {}
void SSIZE() {}
void SDATE() {}
void SNAMEEXT() {}
void REVERSE() {}
