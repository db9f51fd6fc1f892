// The order of the file table: the comparisons and the sort.
#pragma once

#include "core/globals.h"

// True when a belongs before b. Each is a key of the entry compared, and
// sort_entries sorts by the same keys, so the two cannot disagree.
bool compare_by_name(const FileEntry& a, const FileEntry& b);
bool compare_by_extension(const FileEntry& a, const FileEntry& b);
bool compare_by_size(const FileEntry& a, const FileEntry& b);
bool compare_by_date(const FileEntry& a, const FileEntry& b);

// Stable sort of the first file_count entries with sort_compare (none: no-op).
void sort_entries();
