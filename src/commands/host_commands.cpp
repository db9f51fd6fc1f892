#include "commands/host_commands.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "commands/interpreter.h"
#include "core/globals.h"
#include "dirlist/working_dir.h"
#include "platform/platform.h"
#include "screen/painting.h"
#include "textutil/display_text.h"
#include "textutil/strings.h"

namespace {
const char* refusal = nullptr;
}  // namespace

const char* host_command_refusal() { return refusal; }

namespace {

// Host commands run in directory for its lifetime, then in the process's
// own directory again.
class CommandsRunIn {
 public:
  explicit CommandsRunIn(const std::string& directory) {
    platform().set_command_directory(directory);
  }
  ~CommandsRunIn() { platform().set_command_directory(""); }
  CommandsRunIn(const CommandsRunIn&) = delete;
  CommandsRunIn& operator=(const CommandsRunIn&) = delete;
};

}  // namespace

CommandEnd run_host_command(char* text, const CommandPieces& pieces, const char* shown) {
  platform().forget_command_status();
  refusal = nullptr;
  trim_blanks(text);
  // Nothing acts on the names of a directory that can no longer be looked
  // at: a prefix command is refused, and the status line says why. A
  // command typed on the command line runs in the nearest directory above
  // it that is still there, so that the user can repair (chmod, an
  // unmount, a shell), and the echo line says so.
  const char* lost = working_dir_lost();
  if (lost != nullptr && shown != nullptr) {
    refusal = lost;
    std::snprintf(result_text, sizeof result_text, "not run: %s", lost);
    status_result = result_text;
    platform().bell();
    return COMMAND_DONE;
  }
  std::string ancestor;
  if (lost != nullptr) {
    ancestor = nearest_existing_ancestor();
  } else if (!confirm_working_dir()) {
    // An earlier command of the same line may have moved the directory
    // away from its name: then this one does not run, and the header shows
    // where the rest will.
    refusal = "the directory moved";
    if (!screen_dirty) paint_header();
    return COMMAND_DONE;
  } else if (!working_dir_named()) {
    refusal = "the directory has no path";
    platform().bell();
    return COMMAND_DONE;
  }
  const CommandsRunIn where(ancestor);
  begin_plain_output();
  if (lost != nullptr) {
    const std::string warning = "\nThe listed directory is lost (" + std::string(lost) +
                                "); this runs in " + plain_safe_text(ancestor.c_str()) + "\n";
    platform().plain_write(warning.c_str());
  }
  if (*text == '\0') {
    // The host subset never goes to the resident shell: it is the user's own
    // interactive shell, left with its own "exit".
    platform().plain_write("\nEntering HOST subset.\n\n");
    return platform().run_command("");
  }
  // The echo shows the command safely; the shell still gets the real bytes.
  std::string echo_text = shown != nullptr ? shown : text;
  trim_blanks(echo_text.data());
  echo_text.resize(std::strlen(echo_text.c_str()));
  std::string echo = "\n>>> " + plain_safe_text(echo_text.c_str()) + "\n";
  platform().plain_write(echo.c_str());
  if (int2e_on) return int2e_execute(text, pieces);
  return platform().run_command(text, pieces);
}

CommandEnd int2e_execute(const char* text, const CommandPieces& pieces) {
  // Any length goes to the resident shell: one run of Zenlo keeps all its
  // commands in one shell, and each runs in the directory listed.
  switch (platform().run_resident_command(text, pieces)) {
    case RESIDENT_ANSWERED:
      break;
    case RESIDENT_INTERRUPTED:
      return COMMAND_INTERRUPTED;
    case RESIDENT_ENDED:
      platform().plain_write(
          "\nThe resident shell has ended; the next command starts a new one.\n");
      break;
    case RESIDENT_NO_ANSWER:
      platform().plain_write(
          "\nThe resident shell stopped answering and was ended; the next command starts a new "
          "one.\n");
      break;
    case RESIDENT_NOT_STARTED:
      refusal = "no shell could be started";
      platform().plain_write("\nThe resident shell could not be started.\n");
      break;
  }
  return COMMAND_DONE;
}
