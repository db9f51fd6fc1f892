#include "support/utf8_names.h"

namespace utf8_fixture {

namespace {

std::vector<std::string> join(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

}  // namespace

static const std::string EMOJI = "\xF0\x9F\x98\x80";  // U+1F600, two cells

std::vector<std::string> chars(const std::string& ascii) {
  std::vector<std::string> out;
  for (char c : ascii) out.emplace_back(1, c);
  return out;
}

const std::vector<NameCase>& name_cases() {
  static const std::vector<NameCase> cases = {
      {"caf\xC3\xA9.txt", join({chars("caf"), {"\xC3\xA9"}, chars("     txt ")}), {}},
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.md",
       join({{"\xE6\x97\xA5", "", "\xE6\x9C\xAC", "", "\xE8\xAA\x9E", ""}, chars("   md  ")}),
       {}},
      {"na\xC3\xAFve", join({chars("na"), {"\xC3\xAF"}, chars("ve        ")}), {}},
      // Ten cells in a field of nine: the fifth emoji would straddle its end.
      {EMOJI + EMOJI + EMOJI + EMOJI + EMOJI + ".png",
       join({{EMOJI, "", EMOJI, "", EMOJI, "", EMOJI, "", "?"}, chars("png ")}),
       join({{EMOJI, "", EMOJI, "", EMOJI, "", EMOJI, "", EMOJI, ""}, chars(".png")})},
      // A byte that is no UTF-8, and a C1 control: '?', one a byte.
      {"bad\xFFname.txt", chars("bad?name txt "), {}},
      {"c1\xC2\x85.txt", chars("c1??     txt "), {}},
  };
  return cases;
}

}  // namespace utf8_fixture
