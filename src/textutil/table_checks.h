// Compile-time checks of Zenlo's constant tables: a row lost, left empty or
// written twice shows up as a build error, not as a key or command that
// quietly stops working.
#pragma once

#include <string_view>

// True when the names of the first rows of table are all written and no two
// are the same. name is the row's member that holds its name.
template <typename Row>
constexpr bool names_filled_and_unique(const Row* table, int rows, const char* const Row::*name) {
  for (int i = 0; i < rows; ++i) {
    const char* text = table[i].*name;
    if (text == nullptr || *text == '\0') return false;
    for (int j = i + 1; j < rows; ++j)
      if (std::string_view(text) == table[j].*name) return false;
  }
  return true;
}
