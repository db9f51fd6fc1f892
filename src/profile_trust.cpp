#include "profile_trust.h"

#include <fcntl.h>
#include <nettle/sha2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/file_system.h"

namespace {

// One line per profile: the hex digest, a blank, then the path with "\" and
// line ends escaped, so that no directory name can forge a line of its own.
struct AllowedRecord {
  std::string digest;
  std::string path;
};

std::string escape_path(const std::string& path) {
  std::string out;
  for (char ch : path) {
    if (ch == '\\')
      out += "\\\\";
    else if (ch == '\n')
      out += "\\n";
    else
      out += ch;
  }
  return out;
}

bool unescape_path(const std::string& text, std::string* path) {
  path->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      *path += text[i];
      continue;
    }
    if (++i == text.size()) return false;
    if (text[i] == '\\')
      *path += '\\';
    else if (text[i] == 'n')
      *path += '\n';
    else
      return false;
  }
  return true;
}

bool is_digest(const std::string& text) {
  if (text.size() != 64) return false;
  for (char ch : text) {
    if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'))) return false;
  }
  return true;
}

// Why a file or directory of the user's own, with this data, may not be
// trusted, as ssh judges its files: another user owns it, or others than the
// user may write to it. "" when it may.
std::string untrusted_because(const std::string& path, const EntryData& info) {
  const char* why = nullptr;
  if (!info.owned_by_user)
    why = "it is not owned by you";
  else if (info.others_may_write)
    why = "it is writable by group or others";
  else
    return "";
  return "ignored " + path + ": " + why;
}

// The records of the list; a missing list allows nothing, and a line that
// is not a record is dropped. False, with *ignored saying why, when the
// user's data directory or the list may not be trusted: nothing is allowed.
bool read_allowed_list(std::vector<AllowedRecord>* records, std::string* ignored) {
  records->clear();
  std::string dir = user_data_dir();
  if (dir.empty()) return true;
  EntryData info;
  if (file_system().path_data(dir.c_str(), &info)) {
    *ignored = untrusted_because(dir, info);
    if (!ignored->empty()) return false;
  }
  std::string path = allowed_list_path();
  std::string text;
  // The data of the file read, so that what was checked is what is read.
  if (!file_system().read_small_file(path.c_str(), SIZE_MAX, &text, &info)) return true;
  *ignored = untrusted_because(path, info);
  if (!ignored->empty()) return false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    AllowedRecord record;
    if (line.size() < 66 || line[64] != ' ') continue;
    record.digest = line.substr(0, 64);
    if (!is_digest(record.digest) || !unescape_path(line.substr(65), &record.path)) continue;
    records->push_back(record);
  }
  return true;
}

bool write_allowed_list(const std::vector<AllowedRecord>& records, std::string* error) {
  std::string dir = user_data_dir();
  if (dir.empty()) {
    *error = "neither XDG_DATA_HOME nor HOME is set";
    return false;
  }
  if (!file_system().make_private_directories(dir, error)) return false;
  std::string text;
  for (const AllowedRecord& record : records) {
    text += record.digest + " " + escape_path(record.path) + "\n";
  }
  return file_system().write_private_file(allowed_list_path(), text, error);
}

// The variable's value when it is an absolute path, else HOME's with the
// fallback appended; "" when neither tells.
std::string base_dir(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return value;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return "";
  return std::string(home) + fallback;
}

}  // namespace

std::string sha256_hex(const std::string& data) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, data.size(), reinterpret_cast<const uint8_t*>(data.data()));
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context, sizeof digest, digest);
  static const char HEX[] = "0123456789abcdef";
  std::string text;
  for (uint8_t byte : digest) {
    text += HEX[byte >> 4];
    text += HEX[byte & 15];
  }
  return text;
}

std::string user_config_dir() {
  std::string base = base_dir("XDG_CONFIG_HOME", "/.config");
  return base.empty() ? "" : base + "/zenlo";
}

std::string user_data_dir() {
  std::string base = base_dir("XDG_DATA_HOME", "/.local/share");
  return base.empty() ? "" : base + "/zenlo";
}

std::string allowed_list_path() {
  std::string dir = user_data_dir();
  return dir.empty() ? "" : dir + "/allowed";
}

std::string allowed_list_ignored() {
  std::vector<AllowedRecord> records;
  std::string ignored;
  read_allowed_list(&records, &ignored);
  return ignored;
}

Allowance profile_allowance(const std::string& path, const std::string& content) {
  std::vector<AllowedRecord> records;
  std::string ignored;
  if (!read_allowed_list(&records, &ignored)) return Allowance::LIST_IGNORED;
  std::string digest = sha256_hex(content);
  Allowance allowance = Allowance::NOT_ALLOWED;
  for (const AllowedRecord& record : records) {
    if (record.path != path) continue;
    if (record.digest == digest) return Allowance::ALLOWED;
    allowance = Allowance::CHANGED;
  }
  return allowance;
}

bool allow_profile(const std::string& path, const std::string& content, std::string* error) {
  std::vector<AllowedRecord> kept;
  if (!read_allowed_list(&kept, error)) return false;
  std::vector<AllowedRecord> records;
  for (AllowedRecord& record : kept) {
    if (record.path != path) records.push_back(record);
  }
  records.push_back({sha256_hex(content), path});
  return write_allowed_list(records, error);
}

bool deny_profile(const std::string& path, bool* removed, std::string* error) {
  std::vector<AllowedRecord> kept;
  *removed = false;
  if (!read_allowed_list(&kept, error)) return false;
  std::vector<AllowedRecord> records;
  bool found = false;
  for (AllowedRecord& record : kept) {
    if (record.path != path)
      records.push_back(record);
    else
      found = true;
  }
  *removed = found;
  return !found || write_allowed_list(records, error);
}
