/*
 * Pads, trims, splits, converts and copies texts in buffers the caller owns, keeping no state
 * between calls; repeated next_word calls walk a line through the caller's cursor.
 */
#include "textutil/strings.h"

#include <cstring>

void pad_right(char* text, int width) {
  if (width < 0) width = 0;
  // Looking one past width is enough to tell a longer text, which skips the padding and is only
  // cut: with width 3, "ab" becomes "ab " and "abcd" becomes "abc".
  int length = static_cast<int>(strnlen(text, static_cast<size_t>(width) + 1));
  for (int i = length; i < width; ++i) text[i] = ' ';
  text[width] = '\0';
}

namespace {

// A char** does not convert to const char**, so both next_word overloads share this body through
// the template.
template <typename Char>
void take_word(Char** cursor, char* word, size_t word_size) {
  Char* p = *cursor;
  while (*p == ' ') ++p;
  Char* start = p;
  while (*p != '\0' && *p != ' ') ++p;
  *cursor = p;
  if (word_size == 0) return;
  // The cursor passes the whole word even when the buffer takes only its
  // beginning, so the caller's next word is the real next one.
  size_t length = static_cast<size_t>(p - start);
  if (length > word_size - 1) length = word_size - 1;
  memcpy(word, start, length);
  word[length] = '\0';
}

}  // namespace

void next_word(const char** cursor, char* word, size_t word_size) {
  take_word(cursor, word, word_size);
}
void next_word(char** cursor, char* word, size_t word_size) { take_word(cursor, word, word_size); }

void trim_blanks(char* text) {
  const char* first = text;
  while (*first == ' ') ++first;
  size_t length = strlen(first);
  while (length > 0 && first[length - 1] == ' ') --length;
  // Source and target overlap when blanks led the text, so memcpy would not do.
  memmove(text, first, length);
  text[length] = '\0';
}

void upper_case(char* text) {
  for (; *text != '\0'; ++text)
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
}

void lower_case(char* text) {
  for (; *text != '\0'; ++text)
    if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text - 'A' + 'a');
}

long long read_line_number(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // Clamping after each digit keeps the next value * 10 + 9 near 10^13, so no run of digits
    // overflows.
    if (value > LINE_NUMBER_LIMIT) value = LINE_NUMBER_LIMIT;
  }
  return negative ? -value : value;
}

void copy_text(char* dest, const char* src, size_t dest_size) {
  if (dest_size == 0) return;
  size_t length = strnlen(src, dest_size - 1);
  // The length is bounded before the copy, and src may overlap dest.
  memmove(dest, src, length);
  dest[length] = '\0';
}
