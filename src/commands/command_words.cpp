/*
 * Sizes word buffers so that no word is cut, and quotes words in messages whose closing quote the
 * tail supplies.
 */
#include "commands/command_words.h"

#include <cstring>

#include "textutil/display_text.h"

std::vector<char> word_buffer(const char* rest) { return std::vector<char>(std::strlen(rest) + 1); }

std::string quoted_word_message(const char* word, const char* tail) {
  std::string message = "'";
  message.append(plain_safe_text(word)).append(tail);
  return message;
}
