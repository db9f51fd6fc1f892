// The profile: which one runs at start-up, and how its lines run.
#pragma once

#include <cstddef>
#include <string>

// A profile larger than this is no text file and is refused whole.
constexpr size_t PROFILE_MAX_BYTES = 64 * 1024;

// Runs the first profile found of: PROFILE.ZNL in the current directory
// when the user allowed it as it is now; the user's own in the config
// directory; the program's own, beside its file, then in ../share/zenlo.
// A current directory's profile that is skipped leaves status_notice set.
void read_profile(const char* program_path);

// Runs the lines of a profile through execute_command. A profile that is not
// text (more than PROFILE_MAX_BYTES), or that holds a control character
// other than TAB on a line (a NUL, an ESC, a CR that is not a line end) is an
// error (show_error) and none of it runs; a line longer than the command line
// is an error, and no part of it runs.
void run_profile_text(const std::string& content);

// For --allow and --deny: records or removes the current directory's
// PROFILE.ZNL, says so, and gives the exit status. --allow first prints the
// profile with its control characters made visible, refuses one that would
// not run, and when ask is set records it only when the answer on standard
// input to "Allow this profile? [y/N]" is yes.
int allow_current_profile(bool ask);
int deny_current_profile();

extern const char PROFILE_NOT_ALLOWED_NOTICE[];
extern const char PROFILE_CHANGED_NOTICE[];
extern const char PROFILE_LIST_IGNORED_NOTICE[];
