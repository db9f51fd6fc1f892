#include "profile.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/interpreter.h"
#include "core/globals.h"
#include "platform/file_system.h"
#include "profile_trust.h"
#include "textutil/display_text.h"
#include "textutil/strings.h"

const char PROFILE_NOT_ALLOWED_NOTICE[] =
    "Skipped PROFILE.ZNL here: not allowed. To allow it: zenlo --allow";
const char PROFILE_CHANGED_NOTICE[] =
    "Skipped PROFILE.ZNL here: it changed. To allow it: zenlo --allow";
const char PROFILE_LIST_IGNORED_NOTICE[] =
    "Skipped PROFILE.ZNL here: allowed list ignored. See zenlo --allow";

namespace {

const char PROFILE_NAME[] = "PROFILE.ZNL";

struct LoadedProfile {
  std::string content;  // at most PROFILE_MAX_BYTES + 1 bytes: enough to tell it is too large
  dev_t device = 0;
  ino_t inode = 0;
};

// Reads a profile, or gives false when there is none. Only a regular file
// counts: a directory of that name is no profile, and a FIFO must not block
// start-up. The content is read once, so what was checked is what runs.
bool load_profile(const std::string& path, LoadedProfile* profile) {
  EntryData info;
  if (!file_system().read_small_file(path.c_str(), PROFILE_MAX_BYTES, &profile->content, &info))
    return false;
  profile->device = info.device;
  profile->inode = info.inode;
  return true;
}

// The directory of the program's own file, ending with '/', or "" when it
// cannot be told. A path through a symbolic link (as from ~/bin) is followed
// to the file itself.
std::string program_directory(const char* program_path) {
  const std::string path = file_system().program_file(program_path);
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash + 1);
}

// The absolute path of the current directory's profile, "" when the current
// directory cannot be told.
std::string current_profile_path() {
  char buffer[PATH_MAX];
  if (!file_system().current_directory(buffer, sizeof buffer)) return "";
  std::string path = buffer;
  if (path != "/") path += '/';
  return path + PROFILE_NAME;
}

void run_profile_line(const std::string& line) {
  copy_text(command_line, line.c_str(), sizeof command_line);
  execute_command();
}

// The lines of a profile: each without its LF, or its CR LF (a CR at the
// very end is a line end too).
std::vector<std::string> profile_lines(const std::string& content) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Why none of a profile may run, or "": it is no text file (more than
// PROFILE_MAX_BYTES), or a line holds a control character other than TAB,
// which the terminal acts on when the profile is shown: a CR inside a line
// lets the rest of it hide what stands before, an ESC can rewrite the
// screen. what names the profile ("the profile", "PROFILE.ZNL").
std::string profile_fault(const std::string& content, const std::vector<std::string>& lines,
                          const char* what) {
  if (content.size() > PROFILE_MAX_BYTES) return std::string(what) + " is not a text file";
  for (size_t i = 0; i < lines.size(); ++i) {
    size_t at = first_control_character(lines[i]);
    if (at == std::string::npos) continue;
    // One byte, or two for the C1 set (0xC2 0x80 to 0xC2 0x9F).
    const size_t length = static_cast<unsigned char>(lines[i][at]) == 0xC2 ? 2 : 1;
    return "line " + std::to_string(i + 1) + " of " + what + " holds a control character (" +
           visible_text(lines[i].substr(at, length)) + ")";
  }
  return "";
}

}  // namespace

void run_profile_text(const std::string& content) {
  const std::vector<std::string> lines = profile_lines(content);
  std::string fault = profile_fault(content, lines, "the profile");
  if (!fault.empty()) {
    fault[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(fault[0])));
    show_error((fault + ", so none of it ran.").c_str());
    return;
  }
  int number = 0;
  for (const std::string& line : lines) {
    ++number;
    if (line.size() > static_cast<size_t>(PROFILE_PIECE)) {
      // Cut into pieces, the tail of a long comment or command would run as
      // a command of its own.
      char message[100];
      std::snprintf(message, sizeof message, "Line %d of the profile is longer than %d characters.",
                    number, PROFILE_PIECE);
      show_error(message);
      continue;
    }
    run_profile_line(line);
  }
}

void read_profile(const char* program_path) {
  status_notice = nullptr;
  LoadedProfile here;
  bool skipped = false;
  if (load_profile(PROFILE_NAME, &here)) {
    // A profile in the current directory may come from anyone (a cloned
    // repository, an archive, /tmp), so it runs only as the user allowed it.
    switch (profile_allowance(current_profile_path(), here.content)) {
      case Allowance::ALLOWED:
        run_profile_text(here.content);
        return;
      case Allowance::CHANGED:
        status_notice = PROFILE_CHANGED_NOTICE;
        break;
      case Allowance::NOT_ALLOWED:
        status_notice = PROFILE_NOT_ALLOWED_NOTICE;
        break;
      case Allowance::LIST_IGNORED:
        status_notice = PROFILE_LIST_IGNORED_NOTICE;
        break;
    }
    skipped = true;
  }

  std::vector<std::string> places;
  std::string config = user_config_dir();
  if (!config.empty()) places.push_back(config + "/" + PROFILE_NAME);
  std::string directory = program_directory(program_path);
  if (!directory.empty()) {
    places.push_back(directory + PROFILE_NAME);
    places.push_back(directory + "../share/zenlo/" + PROFILE_NAME);
  }
  for (const std::string& place : places) {
    LoadedProfile profile;
    if (!load_profile(place, &profile)) continue;
    // Standing in the user's own or the program's directory, the profile
    // here is one of those, and trusted as such.
    if (skipped && profile.device == here.device && profile.inode == here.inode) {
      status_notice = nullptr;
    }
    run_profile_text(profile.content);
    return;
  }
}

int allow_current_profile(bool ask) {
  std::string path = current_profile_path();
  LoadedProfile profile;
  if (path.empty() || !load_profile(PROFILE_NAME, &profile)) {
    std::fputs("zenlo: there is no PROFILE.ZNL in the current directory\n", stderr);
    return 1;
  }
  // Asked first, so that no one is asked to allow what cannot be recorded.
  std::string error = allowed_list_ignored();
  if (!error.empty()) {
    std::fprintf(stderr, "zenlo: %s\n", plain_safe_text(error.c_str()).c_str());
    return 1;
  }
  const std::vector<std::string> lines = profile_lines(profile.content);
  const std::string fault = profile_fault(profile.content, lines, PROFILE_NAME);
  if (profile.content.size() <= PROFILE_MAX_BYTES) {
    // What is allowed is what the user sees: the text read once, with
    // nothing in it that the terminal would act on.
    std::printf("%s:\n", visible_text(path).c_str());
    int number = 0;
    for (const std::string& line : lines)
      std::printf("%5d  %s\n", ++number, visible_text(line).c_str());
  }
  if (!fault.empty()) {
    std::fflush(stdout);
    std::fprintf(stderr, "zenlo: %s, so it would not run\n", fault.c_str());
    return 1;
  }
  if (ask) {
    std::fputs("Allow this profile? [y/N] ", stdout);
    std::fflush(stdout);
    char answer[16] = "";
    if (std::fgets(answer, sizeof answer, stdin) == nullptr) std::fputc('\n', stdout);
    answer[std::strcspn(answer, "\n")] = '\0';
    if (strcasecmp(answer, "y") != 0 && strcasecmp(answer, "yes") != 0) {
      std::printf("zenlo: %s was not allowed\n", plain_safe_text(path.c_str()).c_str());
      return 1;
    }
  }
  if (!allow_profile(path, profile.content, &error)) {
    std::fprintf(stderr, "zenlo: %s\n", plain_safe_text(error.c_str()).c_str());
    return 1;
  }
  std::printf("zenlo: allowed %s\n", plain_safe_text(path.c_str()).c_str());
  return 0;
}

int deny_current_profile() {
  std::string path = current_profile_path();
  std::string error;
  bool removed = false;
  if (path.empty() || !deny_profile(path, &removed, &error)) {
    std::fprintf(stderr, "zenlo: %s\n",
                 path.empty() ? "cannot tell the current directory"
                              : plain_safe_text(error.c_str()).c_str());
    return 1;
  }
  // Nothing to take back is not a failure: the profile is not allowed either way.
  std::printf(removed ? "zenlo: denied %s\n" : "zenlo: %s was not allowed\n",
              plain_safe_text(path.c_str()).c_str());
  return 0;
}
