// Which profiles of other directories the user has allowed to run: each by
// its absolute path and the SHA-256 of its content, so that a profile that
// changed after it was allowed is a stranger again.
#pragma once

#include <string>

// The SHA-256 of data, as 64 lower-case hex digits.
std::string sha256_hex(const std::string& data);

// Where a user's own files go: $XDG_CONFIG_HOME or ~/.config, and
// $XDG_DATA_HOME or ~/.local/share, each with "/zenlo" appended; "" when
// neither the variable (absolute) nor HOME tells.
std::string user_config_dir();
std::string user_data_dir();

// The list of allowed profiles: user_data_dir() + "/allowed".
std::string allowed_list_path();

// user_data_dir() and the list are used only when the user owns them and
// no one else may write to them (as ssh treats its files); else they are
// ignored, as if nothing were allowed. Why they are ignored, naming the one
// that is not safe, or "" when they are used (or are not there).
std::string allowed_list_ignored();

enum class Allowance { ALLOWED, CHANGED, NOT_ALLOWED, LIST_IGNORED };

// Whether the profile at path (absolute) with this content was allowed as it
// is, was allowed with other content, or was never allowed; LIST_IGNORED when
// the list may not be trusted.
Allowance profile_allowance(const std::string& path, const std::string& content);

// Records path with the SHA-256 of content, replacing an older record of the
// same path; or removes path's record, telling in *removed whether there was
// one. The list is written with mode 0600. Both fail, with the reason in
// *error, when the list is ignored (allowed_list_ignored).
bool allow_profile(const std::string& path, const std::string& content, std::string* error);
bool deny_profile(const std::string& path, bool* removed, std::string* error);
