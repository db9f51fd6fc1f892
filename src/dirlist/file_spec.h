// The file specification (directory part and pattern), the directory scan
// into file_table, and the re-reading of one entry.
#pragma once

#include <cstddef>
#include <string>

#include "core/globals.h"

// Splits spec into a directory part and a pattern, changes to the directory
// (the bell on failure), sets file_pattern, scan_status and current_dir.
// spec may be any length; it is used as working space.
void set_file_spec(char* spec);

// A file specification that names an existing directory as it stands
// ("sub", "..", "/etc") means that directory, not a pattern: a separator is
// appended, so that set_file_spec enters it and keeps the pattern.
void mark_directory_spec(std::string* spec);

// True when the directory part of spec fits a Linux path and its pattern
// fits file_pattern.
bool file_spec_fits(const std::string& spec);

// Changes to exactly path, for a directory found on disk (current_dir and
// a listed name): unlike a typed file specification, a backslash or a colon in it
// is part of a name. The pattern stays; otherwise like set_file_spec.
void enter_directory(const char* path);

// Fills file_table with the entries of the directory the process is in (the
// one commands run in, which current_dir names) that file_pattern selects
// and every subdirectory; sets file_count, total_size, status_file_count.
// An entry whose data cannot be read is listed with UNREADABLE_SIZE; a
// search that fails part way keeps what it read and "..", and says so in
// status_result. False when the search could not be opened for want of a
// descriptor while in the listed directory: the list stays as it was, and
// status_result says why.
bool scan_directory();

// Re-reads entry index by its exact name in the directory the process is
// in; a vanished entry gets VANISHED_SIZE, one that cannot be read
// UNREADABLE_SIZE. Adjusts total_size.
void refresh_entry(int index);

// The DOS date and time words of a modification time (local time, clamped
// to 1980..2107).
void dos_date_time(long long mtime, uint16_t* date, uint16_t* time);
