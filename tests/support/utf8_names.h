// The UTF-8 fixture of names, and the cells each shows in its display line:
// shared by the tests of the virtual screen and of the real terminal.
#pragma once

#include <string>
#include <vector>

namespace utf8_fixture {

// A name and the cells its line shows from column 11 to 23 (one string a
// cell, "" for the second cell of a wide character), and from column 60 the
// long name when there is one.
struct NameCase {
  std::string name;
  std::vector<std::string> cells;
  std::vector<std::string> long_cells;
};

// One cell a character of ascii.
std::vector<std::string> chars(const std::string& ascii);

// café.txt, 日本語.md, naïve, an emoji name too long for its field, a
// byte that is no UTF-8, a C1 control.
const std::vector<NameCase>& name_cases();

}  // namespace utf8_fixture
