#include "textutil/matching.h"

#include <cstring>
#include <string>

#include "textutil/display_text.h"
#include "textutil/listed_name.h"

int wildcard_match(const char* name, const char* pattern) {
  const size_t name_length = strlen(name);
  const size_t pattern_length = strlen(pattern);
  size_t i = 0;
  size_t k = 0;
  bool star_seen = false;
  size_t resume = 0;
  size_t anchor = 0;
  for (;;) {
    bool go_back = false;
    if (k >= pattern_length) {
      if (i >= name_length) return 1;
      if (pattern_length > 0 && pattern[pattern_length - 1] == '*') return 1;
      if (star_seen && resume >= pattern_length) return 1;
      if (!star_seen) return 0;
      go_back = true;
    } else if (pattern[k] == '*') {
      star_seen = true;
      anchor = i;
      resume = k + 1;
      ++k;
      continue;
    } else if (i >= name_length) {
      return 0;
    } else if (pattern[k] == '?') {
      // One character: in a UTF-8 locale all the bytes of one.
      const size_t step = display_utf8() ? static_cast<size_t>(shown_char(name + i).bytes) : 1;
      // A '?' right behind the '*' lengthens the run the '*' must take.
      if (k == resume) {
        ++resume;
        anchor += step;
      }
      i += step;
      ++k;
      continue;
    } else if (name[i] == pattern[k]) {
      ++i;
      ++k;
      continue;
    } else {
      if (!star_seen) return 0;
      go_back = true;
    }
    if (go_back) {
      // Only the last '*' ever takes more of the name: it moves on to the
      // next place where the literal behind it fits.
      k = resume;
      ++anchor;
      const char wanted = pattern[resume];
      size_t at = anchor;
      while (at < name_length && name[at] != wanted) ++at;
      if (at >= name_length) return 0;
      anchor = at;
      i = at + 1;
      k = resume + 1;
    }
  }
}

namespace {

bool is_operator(char c) { return c == '&' || c == '+' || c == '!' || c == '^'; }

}  // namespace

int match_file_name(const char* listed, char* expression) {
  // A name without an extension is listed with a dot at its end; the name
  // itself is the name part before it.
  const ListedName name(listed);
  if (name.dot_appended() || !name.extension().empty()) return match_selection(listed, expression);
  const std::string bare(name.name_part());
  return match_selection(listed, expression, bare.c_str());
}

int match_selection(const char* name, char* expression, const char* bare_name) {
  int result = (expression[0] == '!' || expression[0] == '^') ? 1 : 0;
  char pending = '&';
  char* term = expression;
  for (;;) {
    char* end = term;
    while (*end != '\0' && !is_operator(*end)) ++end;
    const char ender = *end;
    *end = '\0';
    int matched = wildcard_match(name, term);
    if (!matched && bare_name != nullptr && strchr(term, '.') == nullptr)
      matched = wildcard_match(bare_name, term);
    *end = ender;
    if (pending == '&' || pending == '+') {
      if (matched) result = 1;
    } else if (matched) {
      return 0;
    }
    if (ender == '\0') return result;
    pending = ender;
    term = end + 1;
  }
}
