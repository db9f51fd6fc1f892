// Small routines on NUL-terminated 8-bit texts in caller-owned buffers. A
// blank is 0x20 only.
#pragma once

#include <cstddef>
#include <cstdint>

// Pads text with blanks to exactly width characters, or cuts it there.
// The buffer must hold width + 1 bytes.
void pad_right(char* text, int width);

// Takes the next blank-delimited word at *cursor into word (cut to
// word_size - 1 characters) and leaves *cursor on the blank or NUL that ends
// the word. A text of blanks gives the empty word.
void next_word(const char** cursor, char* word, size_t word_size);
void next_word(char** cursor, char* word, size_t word_size);

void trim_blanks(char* text);  // removes leading and trailing blanks, moving the rest to the start

void upper_case(char* text);  // a..z to A..Z, nothing else changes
void lower_case(char* text);  // A..Z to a..z, nothing else changes

// The number at the start of a line: white space skipped, an optional sign,
// the decimal digits up to the first other character; no digits give 0.
// A number beyond LINE_NUMBER_LIMIT either way is taken as the limit, which
// lies past the end of any list.
constexpr long long LINE_NUMBER_LIMIT = 1000000000000LL;
long long read_line_number(const char* text);

// Copies src into dest of dest_size bytes, cutting it to fit; always ends
// dest with NUL.
void copy_text(char* dest, const char* src, size_t dest_size);
