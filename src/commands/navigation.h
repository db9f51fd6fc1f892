// :n, numbers, /text and CD.
#pragma once

#include <cstdint>

void goto_line(const char* command_word);
void scroll_by(int16_t amount);
void locate_target(char* line);
void change_directory(char* rest);
