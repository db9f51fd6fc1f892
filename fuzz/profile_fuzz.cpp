// The profile reader on any file: the program starts from it with the shown
// directory the real one, and a profile with CR LF line ends leaves exactly
// the state that the same profile with LF line ends leaves.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <regex>
#include <string>

#include "core/globals.h"
#include "fuzz_support.h"

namespace {

// Everything a profile can set, and what the program showed and ran.
std::string program_state(const FuzzPlatform& vp) {
  std::string state;
  for (int code = 0; code < KEY_CODES; ++code) {
    const KeyBinding& binding = key_bindings[code];
    if (binding.function == nullptr && binding.argument == nullptr) continue;
    state += std::to_string(code) + "=" +
             std::to_string(reinterpret_cast<uintptr_t>(binding.function)) + ":" +
             (binding.argument != nullptr ? binding.argument : "-") + "\n";
  }
  const int numbers[] = {color_arrow,      color_cmdline,  color_cursormode, color_filearea,
                         color_header,     color_reserved, color_status,     color_working,
                         translate_on,     global_on,      int2e_on,         keyboard101_on,
                         slashoption_on,   quit_requested, reserved_count,   last_file_row,
                         sort_by_name_next};
  for (int n : numbers) state += std::to_string(n) + " ";
  state += std::to_string(reinterpret_cast<uintptr_t>(sort_compare));
  state += "\n" + std::string(reserved_text[0]) + "\n" + reserved_text[1] + "\n" + file_pattern +
           "\n" + current_dir + "\n" + last_prefix + "\n";
  for (const std::string& command : vp.commands_run) state += "run " + command + "\n";
  // The screen, where it shows the fuzz directories: other directories and
  // the dates (of the parent of the fuzz directory too) belong to the
  // machine and change all the time.
  static const std::regex date_time(R"(\d\d-[A-Z][a-z][a-z]-\d{4} +\d\d:\d\d\.\d\d)");
  if (std::string(current_dir).rfind(fuzz_root_dir(), 0) == 0) {
    state += std::to_string(file_count) + " " + std::to_string(top_line) + "\n";
    state += std::regex_replace(vp.screen_dump(), date_time, "(date)");
  }
  state += vp.plain;
  return state;
}

std::string start_with_profile(const std::string& profile) {
  FuzzPlatform& vp = fresh_program();
  {
    std::ofstream file(profile_path(), std::ios::binary | std::ios::trunc);
    file << profile;
  }
  run_program(nullptr, 0);
  check_shown_dir("after the profile");
  return program_state(vp);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string profile(reinterpret_cast<const char*>(data), size);
  const std::string with_lf = start_with_profile(profile);
  if (profile.find('\r') != std::string::npos) return 0;

  std::string crlf;
  for (char c : profile) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  const std::string with_crlf = start_with_profile(crlf);
  if (with_lf != with_crlf)
    property_failed("CR LF line ends change what the profile does",
                    "profile " + printable(profile) + "\n--- LF:\n" + printable(with_lf) +
                        "\n--- CR LF:\n" + printable(with_crlf));
  return 0;
}
