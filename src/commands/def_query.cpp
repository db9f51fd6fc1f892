/*
 * Binds keys to functions and lists the bindings, both through the shared key_bindings table.
 * define_key resolves the key word and the function word before it touches the table, then
 * replaces the old binding; what follows the two words becomes the argument if the function takes
 * one. query_bindings walks the same table in key code order and prints the bound keys, filtered
 * by an optional pattern.
 */
#include "commands/def_query.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands/command_words.h"
#include "commands/interpreter.h"
#include "commands/key_functions.h"
#include "core/globals.h"
#include "keyboard/key_names.h"
#include "platform/platform.h"
#include "textutil/display_text.h"
#include "textutil/matching.h"
#include "textutil/strings.h"

const char DEF_HELP_TEXT[] =
    "DEF key CMND|EXEC[/ZENLO] command,  ie  DEF S_F10 EXEC print / (up"
    "                    "
    "\t\t\t\t\t"
    "DEF F10 EXEC/ZENLO xedit";

namespace {

bool takes_argument(const char* function_word) {
  return std::strcmp(function_word, "CMND") == 0 || std::strcmp(function_word, "EXEC") == 0 ||
         std::strcmp(function_word, "EXEC/ZENLO") == 0;
}

// The key a DEF word names: a key name, else a number 1..511; -1 for none.
KeyCode key_of_word(const char* word) {
  // Names go first: a word that is both a key name and a number means the name.
  KeyCode code = key_code_of(word);
  if (code >= 0) return code;
  // A key number is a whole number: "3A" is no key, not key 3.
  const char* digits = word[0] == '+' || word[0] == '-' ? word + 1 : word;
  // A lone sign has no digits to read.
  if (*digits == '\0') return -1;
  for (const char* p = digits; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return -1;
  }
  // The sign got past the digit check, so the range decides: "+5" gives 5, while "-5" and "0" give
  // -1.
  int number = read_line_number(word);
  return number >= 1 && number < KEY_CODES ? number : -1;
}

// Allocated with malloc because define_key releases arguments with free; null when memory runs
// out.
char* copy_of(const char* text) {
  size_t size = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(size));
  if (copy != nullptr) std::memcpy(copy, text, size);
  return copy;
}

}  // namespace

void define_key(char* rest) {
  std::vector<char> key_word(word_buffer(rest));
  std::vector<char> function_word(word_buffer(rest));
  char* cursor = rest;
  next_word(&cursor, key_word.data(), key_word.size());
  next_word(&cursor, function_word.data(), function_word.size());
  if (key_word[0] == '\0' || function_word[0] == '\0') {
    show_error("DEF key command,   ie:  DEF A_[ sortsize");
    return;
  }
  upper_case(key_word.data());
  upper_case(function_word.data());

  KeyCode code = key_of_word(key_word.data());
  if (code < 0) {
    show_error(quoted_word_message(key_word.data(), "' is not a valid key.").c_str());
    return;
  }
  int index = key_function_index(function_word.data());
  if (index < 0) {
    show_error(quoted_word_message(function_word.data(), "' is not a valid command.").c_str());
    return;
  }

  // The refusals above leave the old binding intact. From here on it is gone, even when the new
  // argument is refused below.
  KeyBinding& binding = key_bindings[code];
  std::free(binding.argument);
  binding.argument = nullptr;
  binding.function = key_functions[index].function;
  if (!takes_argument(function_word.data())) return;

  // CMND, EXEC and EXEC/ZENLO are never left bound without a text to run.
  trim_blanks(cursor);
  if (cursor[0] == '\0') {
    binding.function = nullptr;
    show_error(DEF_HELP_TEXT);
    return;
  }
  // A prefix command is at most a line: a longer text would run cut short.
  if (std::strcmp(function_word.data(), "CMND") != 0 && text_cells(cursor) > LINE_LENGTH + 1) {
    binding.function = nullptr;
    show_error("An EXEC text can be at most 80 characters long: the key is left unbound.");
    return;
  }
  // The binding needs its own copy: cursor points into rest, which for a typed DEF is the command
  // line, blanked after the run.
  binding.argument = copy_of(cursor);
  if (binding.argument == nullptr) {
    binding.function = nullptr;
    show_error("Not enough memory: the key is left unbound.");
  }
}

void query_bindings(char* rest) {
  begin_plain_output();
  Platform& screen = platform();

  std::vector<char> pattern(word_buffer(rest));
  char* cursor = rest;
  next_word(&cursor, pattern.data(), pattern.size());
  upper_case(pattern.data());

  screen.plain_write("\n\nKey        Functions       Args\n-----------------------------------\n");
  for (KeyCode code = 0; code < KEY_CODES; ++code) {
    const KeyBinding& binding = key_bindings[code];
    if (binding.function == nullptr) continue;

    const char* key_name = key_name_of(code);
    const char* function_name = key_function_name(binding.function);
    if (function_name == nullptr) {
      show_error("Oooops an internal error.");
      function_name = key_functions[KEY_FUNCTION_ROWS].name;
    }
    // Only the key name is matched, so a nameless key counts as an empty string here, not as the
    // number shown for it.
    if (pattern[0] != '\0' && !match_selection(key_name != nullptr ? key_name : "", pattern.data()))
      continue;

    std::string shown_key;
    if (key_name != nullptr) {
      shown_key = plain_safe_text(key_name);
    } else {
      // A nameless key with code 300 is listed as "*300"; DEF takes it as plain 300.
      shown_key = "*";
      shown_key.append(std::to_string(code));
    }
    // Only the two padded columns are bound by this size; the argument is appended outside it and
    // stays whole at any length.
    char columns[64];
    std::snprintf(columns, sizeof columns, "%-10s %-15s ", shown_key.c_str(), function_name);
    std::string line = columns;
    if (binding.argument != nullptr) line += plain_safe_text(binding.argument);
    line += "\n";
    screen.plain_write(line.c_str());
  }
}
