// The file specification, from the words of the program's command line and
// from CD texts: whatever they hold, the directory Zenlo shows is the one
// it is in (checked after each change and before every key).
//
// Input: a count byte (words = count % 5), then NUL-separated texts: that
// many program words, then CD texts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "commands/interpreter.h"
#include "core/globals.h"
#include "fuzz_support.h"
#include "options.h"
#include "textutil/strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int word_count = data[0] % 5;
  std::vector<std::string> texts(1);
  for (size_t i = 1; i < size; ++i) {
    if (data[i] == '\0') {
      texts.emplace_back();
    } else {
      texts.back() += static_cast<char>(data[i]);
    }
  }
  while (static_cast<int>(texts.size()) < word_count) texts.emplace_back();

  // The words as the program's command line reads them: options apart.
  std::vector<char*> argv = {const_cast<char*>(sandbox_program_path())};
  for (int i = 0; i < word_count; ++i) argv.push_back(texts[static_cast<size_t>(i)].data());
  argv.push_back(nullptr);
  ProgramOptions options = parse_program_options(static_cast<int>(argv.size()) - 1, argv.data());
  if (!options.error.empty() || options.help || options.version || options.allow || options.deny)
    return 0;

  FuzzPlatform& vp = fresh_program();
  run_program(options.words.data(), static_cast<int>(options.words.size()));
  check_shown_dir("after start-up");

  for (size_t i = static_cast<size_t>(word_count); i < texts.size() && !quit_requested; ++i) {
    const std::string line = "CD " + texts[i];
    copy_text(command_line, line.c_str(), sizeof command_line);
    vp.spare_keys = 4;
    try {
      EXECUTE();
    } catch (const NoMoreInput&) {
    }
    check_shown_dir(("after " + printable(line)).c_str());
  }
  return 0;
}
