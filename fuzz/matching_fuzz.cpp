// Wildcard and selection matching against a plain exhaustive matcher: a
// name and an expression, split at the first NUL of the input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "textutil/matching.h"

namespace {

// Longer texts only slow the exhaustive matcher down; they find nothing new.
constexpr size_t MAX_TEXT = 200;

// Every way to match, by a table over (name position, pattern position):
// '*' takes any run, '?' exactly one character, anything else itself.
bool exhaustive_match(const std::string& name, const std::string& pattern) {
  const size_t n = name.size();
  const size_t m = pattern.size();
  // can[i][k]: name from i matches pattern from k.
  std::vector<std::vector<char>> can(n + 1, std::vector<char>(m + 1, 0));
  can[n][m] = 1;
  for (size_t k = m; k-- > 0;) {
    for (size_t i = n + 1; i-- > 0;) {
      const char p = pattern[k];
      if (p == '*') {
        can[i][k] = can[i][k + 1] || (i < n && can[i + 1][k]);
      } else if (i < n && (p == '?' || p == name[i])) {
        can[i][k] = can[i + 1][k + 1];
      }
    }
  }
  return can[0][0] != 0;
}

bool is_operator(char c) { return c == '&' || c == '+' || c == '!' || c == '^'; }

// A name is selected when it matches a term that stands first or behind '&'
// or '+' (or the expression begins with '!' or '^'), and no term behind '!'
// or '^'.
bool plain_selection(const std::string& name, const std::string& expression) {
  bool added = !expression.empty() && (expression[0] == '!' || expression[0] == '^');
  bool taken = false;
  char op = '&';
  size_t start = 0;
  for (;;) {
    size_t end = start;
    while (end < expression.size() && !is_operator(expression[end])) ++end;
    const bool matched = exhaustive_match(name, expression.substr(start, end - start));
    if (op == '&' || op == '+') {
      added = added || matched;
    } else {
      taken = taken || matched;
    }
    if (end == expression.size()) break;
    op = expression[end];
    start = end + 1;
  }
  return added && !taken;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find('\0');
  std::string name = input.substr(0, cut);
  std::string expression = cut == std::string::npos ? "" : input.substr(cut + 1);
  expression = expression.substr(0, expression.find('\0'));
  if (name.size() > MAX_TEXT || expression.size() > MAX_TEXT) return 0;

  const std::string shown = "name " + printable(name) + ", pattern " + printable(expression);
  // The whole expression as one pattern: the operators are plain characters.
  if ((wildcard_match(name.c_str(), expression.c_str()) == 1) != exhaustive_match(name, expression))
    property_failed("wildcard_match differs from the exhaustive matcher", shown);

  std::string writable = expression;
  const int selected = match_selection(name.c_str(), writable.data());
  if (writable != expression)
    property_failed("match_selection changed its expression", shown + " -> " + printable(writable));
  if ((selected == 1) != plain_selection(name, expression))
    property_failed("match_selection differs from the plain selection", shown);
  return 0;
}
