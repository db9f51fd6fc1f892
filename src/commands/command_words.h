// The words of a command's rest, and the messages that quote one.
#pragma once

#include <string>
#include <vector>

// A word buffer as long as the whole rest, so that a message can quote the
// word whole however long it is.
std::vector<char> word_buffer(const char* rest);

// "'WORD" and the tail, the word made safe for the plain screen.
std::string quoted_word_message(const char* word, const char* tail);
