// Placeholder: filled in by the part that owns this file.
#include "textutil/strings.h"

void pad_right([[maybe_unused]] char* text, [[maybe_unused]] int width) {}
int first_difference([[maybe_unused]] char* a, [[maybe_unused]] char* b) { return {}; }
void next_word([[maybe_unused]] const char** cursor, [[maybe_unused]] char* word, [[maybe_unused]] size_t word_size) {}
void next_word([[maybe_unused]] char** cursor, [[maybe_unused]] char* word, [[maybe_unused]] size_t word_size) {}
void reverse_text([[maybe_unused]] char* text) {}
void remove_blanks([[maybe_unused]] char* text) {}
void trim_blanks([[maybe_unused]] char* text) {}
void upper_case([[maybe_unused]] char* text) {}
void lower_case([[maybe_unused]] char* text) {}
int16_t read_line_number([[maybe_unused]] const char* text) { return {}; }
void copy_text([[maybe_unused]] char* dest, [[maybe_unused]] const char* src, [[maybe_unused]] size_t dest_size) {}
