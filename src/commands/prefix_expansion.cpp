#include "commands/prefix_expansion.h"

#include <cstring>
#include <vector>

#include "core/globals.h"
#include "platform/child_process.h"

namespace {

constexpr char SAFE_CHARS[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./+,:@%-";

bool all_safe(const std::string& piece) {
  return piece.find_first_not_of(SAFE_CHARS) == std::string::npos;
}

bool is_code_letter(char c) { return std::strchr("DdNnEeTt", c) != nullptr && c != '\0'; }

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Where the shell stands while it reads the user's text. Inside `...` and
// ${...} the rules of quoting change again (backslashes are taken off
// first, quotes nest differently); only pieces that need no quoting at all
// are placed there.
enum class Quoting { OUTSIDE, SINGLE, DOUBLE, COMMAND, BACKQUOTE, BRACE };

class QuoteState {
 public:
  Quoting top() const { return stack_.empty() ? Quoting::OUTSIDE : stack_.back().kind; }
  void push(Quoting kind) { stack_.push_back({kind, 0}); }
  void pop() {
    if (!stack_.empty()) stack_.pop_back();
  }
  int& depth() { return stack_.back().depth; }
  bool unsure() const {
    for (const Level& level : stack_) {
      if (level.kind == Quoting::BACKQUOTE || level.kind == Quoting::BRACE) return true;
    }
    return false;
  }

 private:
  struct Level {
    Quoting kind;
    int depth;  // open parentheses inside $( ... )
  };
  std::vector<Level> stack_;
};

// A shell word starts after white space or an operator; a name piece placed
// there that begins with '-' would be read as an option. Quotes that open
// the word do not change that.
bool at_word_start(const std::string& out) {
  size_t end = out.size();
  while (end > 0 && (out[end - 1] == '\'' || out[end - 1] == '"')) --end;
  if (end == 0) return true;
  return std::strchr(" \t\n;&|()<>", out[end - 1]) != nullptr;
}

class Expansion {
 public:
  explicit Expansion(int index) {
    const std::string name = file_table[index].name;
    full_name_ = std::string(current_dir) + name;
    // The listed form holds a dot: a name without one has it appended.
    const size_t dot = name.find('.');
    name_part_ = dot == std::string::npos ? name + "." : name.substr(0, dot + 1);
    extension_ = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  }

  std::optional<std::string> run(const char* text) {
    for (const char* p = text; *p != '\0'; ++p) p = step(p);
    if (!substituted_) {
      out_ += ' ';
      put(full_name_, false);
    }
    if (refused_) return std::nullopt;
    return out_;
  }

 private:
  // Reads the character at p (and what belongs to it); returns the last
  // character it consumed.
  const char* step(const char* p) {
    const char c = *p;
    const Quoting where = state_.top();
    const bool opened = just_opened_;
    just_opened_ = false;
    if (c == '/') return slash(p, opened);
    out_ += c;
    if (where == Quoting::SINGLE) {
      if (c == '\'') state_.pop();
      return p;
    }
    if (c == '\\' && p[1] != '\0') {
      // An escaped character stands for itself, a / included.
      out_ += *++p;
      return p;
    }
    if (c == '$' && (p[1] == '(' || p[1] == '{')) {
      out_ += *++p;
      state_.push(*p == '(' ? Quoting::COMMAND : Quoting::BRACE);
      just_opened_ = true;
      return p;
    }
    if (c == '`') {
      if (where == Quoting::BACKQUOTE)
        state_.pop();
      else
        state_.push(Quoting::BACKQUOTE);
      just_opened_ = where != Quoting::BACKQUOTE;
      return p;
    }
    if (where == Quoting::DOUBLE) {
      if (c == '"') state_.pop();
      return p;
    }
    if (c == '\'' || c == '"') {
      state_.push(c == '\'' ? Quoting::SINGLE : Quoting::DOUBLE);
      just_opened_ = true;
    } else if (where == Quoting::COMMAND && c == '(') {
      ++state_.depth();
    } else if (where == Quoting::COMMAND && c == ')') {
      if (state_.depth() == 0)
        state_.pop();
      else
        --state_.depth();
    } else if (where == Quoting::BRACE && c == '}') {
      state_.pop();
    }
    return p;
  }

  // c ends the quote, `...`, $( ... ) or ${ ... } that the shell is in.
  bool closes_level(char c) {
    switch (state_.top()) {
      case Quoting::SINGLE:
        return c == '\'';
      case Quoting::DOUBLE:
        return c == '"';
      case Quoting::BACKQUOTE:
        return c == '`';
      case Quoting::COMMAND:
        return c == ')' && state_.depth() == 0;
      case Quoting::BRACE:
        return c == '}';
      default:
        return false;
    }
  }

  const char* slash(const char* p, bool after_opening) {
    const bool word_before = out_.empty() || out_.back() == ' ' || after_opening;
    const bool word_after = p[1] == ' ' || p[1] == '\0' || closes_level(p[1]);
    if (word_before && word_after) {
      put(full_name_, false);
      return p;
    }
    if (!slashoption_on) {
      out_ += '/';
      return p;
    }
    if (p[1] == '/') {
      out_ += '/';
      return p + 1;
    }
    const char* end = p + 1;
    while (is_letter(*end)) ++end;
    bool codes = end > p + 1;
    for (const char* q = p + 1; q < end; ++q) codes = codes && is_code_letter(*q);
    if (!codes) {
      // A path such as /tmp or /dev/null: copied as it stands.
      out_ += '/';
      return p;
    }
    for (const char* q = p + 1; q < end; ++q) {
      switch (*q) {
        case 'D':
        case 'd':
          put(current_dir, false);
          break;
        case 'N':
        case 'n':
          put(name_part_, true);
          break;
        default:
          put(extension_, true);
          break;
      }
    }
    return end - 1;
  }

  // Writes a substituted piece so that the shell reads it as the literal
  // text it is, in the quoting where it lands.
  void put(const std::string& piece, bool name_piece) {
    substituted_ = true;
    std::string text = piece;
    if (name_piece && !text.empty() && text[0] == '-' && at_word_start(out_)) text = "./" + text;
    if (state_.unsure()) {
      if (all_safe(text))
        out_ += text;
      else
        refused_ = true;
      return;
    }
    switch (state_.top()) {
      case Quoting::SINGLE:
        for (char c : text) out_ += c == '\'' ? std::string("'\\''") : std::string(1, c);
        break;
      case Quoting::DOUBLE:
        for (char c : text) {
          if (std::strchr("$`\"\\", c) != nullptr) out_ += '\\';
          out_ += c;
        }
        break;
      default:
        out_ += shell_quote(text);
        break;
    }
  }

  std::string full_name_;
  std::string name_part_;
  std::string extension_;
  std::string out_;
  QuoteState state_;
  bool just_opened_ = false;
  bool substituted_ = false;
  bool refused_ = false;
};

}  // namespace

std::string shell_quote(const std::string& piece) {
  if (all_safe(piece)) return piece;
  return single_quoted(piece);
}

std::optional<std::string> expand_prefix_command(const char* command_text, int index) {
  return Expansion(index).run(command_text);
}
