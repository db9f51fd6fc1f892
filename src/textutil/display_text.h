// How text from outside (file names, paths, typed words) is shown.
#pragma once

#include <string>

// For the plain screen: the text read as UTF-8, with every control
// character (0x00..0x1F, 0x7F, U+0080..U+009F) and every byte that is not
// part of valid UTF-8 shown as '?'.
std::string plain_safe_text(const char* text);
