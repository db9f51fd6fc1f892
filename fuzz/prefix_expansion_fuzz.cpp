// Prefix expansion with hostile names, directories and command texts. The
// expanded command, read back as shell words (nothing runs), must give the
// words the command text means with each / code replaced by its piece of
// the name, and every character of a name must be literal to the shell:
// whatever quotes the user wrapped round a code, a name is never shell code.
//
// Input: a flags byte (bit 0: SLASHOPTION), then the name, the directory
// and the command text, separated by NULs.
//
// The check of the words is on unless ZENLO_FUZZ_EXPANSION_WORDS=0 is set
// in the environment.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands/prefix_expansion.h"
#include "core/globals.h"
#include "fuzz_support.h"
#include "shell_words.h"
#include "textutil/strings.h"

namespace {

bool words_checked() {
  static const bool on = [] {
    const char* text = std::getenv("ZENLO_FUZZ_EXPANSION_WORDS");
    return text == nullptr || std::strcmp(text, "0") != 0;
  }();
  return on;
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_code(char c) { return std::strchr("DNETdnet", c) != nullptr; }

struct Pieces {
  std::string full_name;
  std::string name_part;
  std::string extension;
};

// What the command text means, read as the shell reads it, with the codes
// replaced by literal pieces of the name: a / that stands as a word of its
// own is the full name; with SLASHOPTION a / followed by letters that are
// all code letters is a run of codes and "//" is one /; an escaped / and any
// other / are copied as they stand. With nothing substituted the full name is appended
// as a word. substituted_only_empty tells that every piece was empty.
struct Meaning {
  std::vector<ShellToken> tokens;
  bool complete = false;
  bool substituted_only_empty = false;
};

Meaning meaning_of(const std::string& text, const Pieces& pieces, bool slash_codes,
                   bool append_when_only_empty) {
  Meaning meaning;
  ShellReader reader;
  bool substituted = false;
  bool nonempty_piece = false;
  auto piece = [&](const std::string& value) {
    reader.feed_literal(value);
    substituted = true;
    if (!value.empty()) nonempty_piece = true;
  };
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const char c = text[i];
    if (c != '/' || reader.after_backslash()) {
      // An escaped / is a plain one.
      reader.feed(c);
      ++i;
      continue;
    }
    const char next = i + 1 < n ? text[i + 1] : '\0';
    const bool word_before = i == 0 || text[i - 1] == ' ' || reader.just_opened();
    const bool word_after = i + 1 == n || next == ' ' || reader.closes(next);
    if (word_before && word_after) {
      piece(pieces.full_name);
      ++i;
      continue;
    }
    if (!slash_codes) {
      reader.feed('/');
      ++i;
      continue;
    }
    if (next == '/') {
      reader.feed('/');
      i += 2;
      continue;
    }
    size_t end = i + 1;
    while (end < n && is_letter(text[end])) ++end;
    bool codes = end > i + 1;
    for (size_t k = i + 1; k < end; ++k) codes = codes && is_code(text[k]);
    if (!codes) {
      reader.feed('/');
      ++i;
      continue;
    }
    for (size_t k = i + 1; k < end; ++k) {
      const char code = static_cast<char>(text[k] & ~0x20);
      if (code == 'D') {
        piece(current_dir);
      } else if (code == 'N') {
        piece(pieces.name_part);
      } else {
        piece(pieces.extension);
      }
    }
    i = end;
  }
  meaning.substituted_only_empty = substituted && !nonempty_piece;
  if (!substituted || (append_when_only_empty && meaning.substituted_only_empty)) {
    reader.feed(' ');
    reader.feed_literal(pieces.full_name);
  }
  meaning.complete = reader.finish();
  meaning.tokens = reader.tokens();
  return meaning;
}

bool same_chars(const std::vector<ShellChar>& a, const std::vector<ShellChar>& b, size_t skip) {
  if (a.size() != b.size() + skip) return false;
  for (size_t i = 0; i < b.size(); ++i) {
    if (a[i + skip].c != b[i].c || a[i + skip].literal != b[i].literal) return false;
  }
  return true;
}

// The expansion's tokens against the meaning's. A word made only of an
// empty piece may be missing or empty; a word that starts with a name
// beginning with '-' may be guarded with "./".
bool token_fits(const ShellToken& got, const ShellToken& want) {
  if (got.is_operator != want.is_operator) return false;
  if (same_chars(got.text, want.text, 0)) return true;
  return want.starts_with_name_dash && got.text.size() >= 2 && got.text[0].c == '.' &&
         got.text[1].c == '/' && same_chars(got.text, want.text, 2);
}

bool agrees(const std::vector<ShellToken>& actual, const std::vector<ShellToken>& wanted) {
  // fits[a][w]: actual from a agrees with wanted from w.
  const size_t na = actual.size();
  const size_t nw = wanted.size();
  std::vector<std::vector<char>> fits(na + 1, std::vector<char>(nw + 1, 0));
  fits[na][nw] = 1;
  for (size_t w = nw + 1; w-- > 0;) {
    for (size_t a = na + 1; a-- > 0;) {
      if (a == na && w == nw) continue;
      bool ok = false;
      if (w < nw) {
        const ShellToken& want = wanted[w];
        const bool optional = !want.is_operator && !want.user_content && want.text.empty();
        if (optional) ok = fits[a][w + 1] != 0;
        if (!ok && a < na) ok = token_fits(actual[a], want) && fits[a + 1][w + 1] != 0;
      }
      fits[a][w] = ok ? 1 : 0;
    }
  }
  return fits[0][0] != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool slash_codes = (data[0] & 1) != 0;
  std::vector<std::string> parts(1);
  for (size_t i = 1; i < size; ++i) {
    if (data[i] == '\0') {
      parts.emplace_back();
    } else {
      parts.back() += static_cast<char>(data[i]);
    }
  }
  parts.resize(3);
  std::string name = parts[0];
  std::string directory = "/" + parts[1];
  const std::string command = parts[2];
  // Names hold no '/'; the tables and lines bound the rest.
  if (name.empty() || name.find('/') != std::string::npos || name.size() > NAME_SIZE - 2 ||
      command.size() > LINE_SIZE - 1 || directory.size() > 400)
    return 0;
  if (directory.back() != '/') directory += '/';

  reset_globals();
  slashoption_on = slash_codes ? 1 : 0;
  // The table grows with the directory: it starts empty.
  file_table.resize(1);
  file_table[0].name = file_names.keep(name.c_str());
  copy_text(current_dir, directory.c_str(), sizeof current_dir);
  file_count = 1;

  const PrefixExpansion result = expand_prefix_command(command.c_str(), 0);
  // No expansion: the command is refused and nothing runs.
  if (!result.refusal.empty()) return 0;
  const std::string& expanded = result.shown;
  bool complete = false;
  const std::vector<ShellToken> actual = shell_tokens(expanded, &complete);
  if (!words_checked()) return 0;
  // Shells read quotes inside `...` and ${...} each their own way: there
  // the expansion places only pieces that need no quoting, which the
  // reader here cannot check further.
  if (command.find('`') != std::string::npos || command.find("${") != std::string::npos) return 0;

  const size_t dot = name.find('.');
  const Pieces pieces{directory + name,
                      dot == std::string::npos ? name + "." : name.substr(0, dot + 1),
                      dot == std::string::npos ? "" : name.substr(dot + 1)};
  const Meaning meaning = meaning_of(command, pieces, slash_codes, false);
  // A quote left open: the shell runs nothing, and neither may the expansion.
  if (!meaning.complete) {
    if (complete)
      property_failed("a command with an open quote expands to one that runs",
                      "command " + printable(command) + ", name " + printable(name) +
                          "\n  expanded " + printable(expanded));
    return 0;
  }
  if (complete && agrees(actual, meaning.tokens)) return 0;
  if (meaning.substituted_only_empty) {
    const Meaning appended = meaning_of(command, pieces, slash_codes, true);
    if (complete && agrees(actual, appended.tokens)) return 0;
  }
  property_failed("the expansion does not mean what the command text says",
                  "command " + printable(command) + ", name " + printable(name) + ", dir " +
                      printable(directory) + (slash_codes ? ", SLASHOPTION ON" : ", OFF") +
                      "\n  expanded " + printable(expanded) + "\n  words    " +
                      describe_tokens(actual) + "\n  meant    " + describe_tokens(meaning.tokens));
}
