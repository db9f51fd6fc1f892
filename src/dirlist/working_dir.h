// The directory Zenlo lists and the directory the process is in, kept one
// and the same: host commands run in the process's directory, while the
// header and the / substitutions use current_dir.
#pragma once

#include <string>

// Takes the process's directory as current_dir and remembers its identity.
// False when its path cannot be known: current_dir is then empty (the
// header says the directory has no path; see working_dir_named()), or
// stays as it was when not even the directory's identity can be read.
bool read_working_dir();

// Why the directory Zenlo is in can no longer be looked at: "directory
// gone", "permission denied" or "not answering"; nullptr while it can.
const char* working_dir_lost();

// The nearest directory above current_dir's text that still exists,
// ending with '/'; "/" at worst.
std::string nearest_existing_ancestor();

// Changes the process's directory to path and takes its real path as
// current_dir. A change whose new path cannot be known (longer than the
// system can report) is undone. Returns 0, or the errno of the failure;
// the bell rings on failure.
int change_working_dir(const char* path);

// True when current_dir still names the directory the process is in, the
// one it named when it was set (same device and inode). Before current_dir
// is first set from the system there is nothing to compare, and it holds.
// An empty current_dir holds while the process is in the directory that
// had no path when it was read: the header says so.
bool working_dir_shown();

// Checks working_dir_shown(); when it fails, rings the bell and takes the
// directory the process is really in as current_dir. Returns false then:
// the caller runs nothing and repaints.
bool confirm_working_dir();

// False while the listed directory has no path (current_dir is empty):
// Zenlo's own commands work, but no shell command runs, since / and /D
// would name nothing or something else.
bool working_dir_named();

// The directory the process is in, for handing back to the shell at the
// end: current_dir after the check above (taking the real directory when it
// fails), and only while that path names the directory; "" when none does
// (a removed directory, or one whose path cannot be known).
std::string working_dir_path();
