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

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Characters that end a shell word outside quotes and may make up operators.
bool is_operator_char(char c) { return c != '\0' && std::strchr("\n;&|()<>", c) != nullptr; }

// Only letters, digits and '_': text that could make a reserved word or,
// before '=', the name of an assignment.
bool is_word_text(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!is_letter(c) && c != '_' && !(c >= '0' && c <= '9')) return false;
  }
  return true;
}

// Where the shell stands while it reads the user's text. Inside `...` and
// ${...} the rules of quoting change again (backslashes are taken off
// first, quotes nest differently), and inside $(( ... )) quotes do not
// quote at all; only pieces that need no quoting are placed there.
enum class Quoting { OUTSIDE, SINGLE, DOUBLE, COMMAND, BACKQUOTE, BRACE, ARITHMETIC };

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
      if (level.kind == Quoting::BACKQUOTE || level.kind == Quoting::BRACE ||
          level.kind == Quoting::ARITHMETIC)
        return true;
    }
    return false;
  }

 private:
  struct Level {
    Quoting kind;
    int depth;  // open parentheses inside $( ... ) or $(( ... ))
  };
  std::vector<Level> stack_;
};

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
    text_ = text;
    for (const char* p = text; *p != '\0'; ++p) p = step(p);
    if (!substituted_) {
      step(" ");
      put(full_name_, false, "");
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
    // Codes are still read in a comment (it may end at a line end in the
    // text): their pieces are not read by the shell, but must not end it.
    if (c == '/') return slash(p, opened);
    if (comment_) {
      dollar_ = false;
      out_ += c;
      if (c == '\n') {
        comment_ = false;
        start_word();
      }
      return p;
    }
    const bool in_parameter = dollar_;
    dollar_ = false;
    const bool outside = where == Quoting::OUTSIDE || where == Quoting::COMMAND;
    if (outside) note_outside(c);
    if (where == Quoting::SINGLE || where == Quoting::DOUBLE)
      word_empty_ = word_empty_ && c == closer();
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
    if (c == '$' && p[1] == '$') {
      // The process number, whole: its second $ starts nothing.
      out_ += *++p;
      dollar_ = true;
      return p;
    }
    // $ and the name behind it: a piece there would lengthen the name.
    if ((c == '$' && p[1] != '(' && p[1] != '{') || (in_parameter && is_word_text({c})))
      dollar_ = true;
    if (c == '$' && p[1] == '(' && p[2] == '(') {
      // The shell reads $(( as arithmetic, never as $( ( ... ) ).
      out_ += *++p;
      out_ += *++p;
      state_.push(Quoting::ARITHMETIC);
      return p;
    }
    if (c == '$' && (p[1] == '(' || p[1] == '{')) {
      out_ += *++p;
      state_.push(*p == '(' ? Quoting::COMMAND : Quoting::BRACE);
      just_opened_ = true;
      start_word();  // the command inside has words of its own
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
      if (state_.depth() == 0) {
        state_.pop();
        // The word that holds the $( ... ) goes on.
        word_begun_ = true;
        word_empty_ = false;
        word_text_ = false;
        tilde_word_ = false;
      } else {
        --state_.depth();
      }
    } else if (where == Quoting::BRACE && c == '}') {
      state_.pop();
    } else if (where == Quoting::ARITHMETIC && c == '(') {
      ++state_.depth();
    } else if (where == Quoting::ARITHMETIC && c == ')') {
      if (state_.depth() > 0) {
        --state_.depth();
      } else if (p[1] == ')') {
        out_ += *++p;
        state_.pop();
        word_begun_ = true;
        word_empty_ = false;
        word_text_ = false;
        tilde_word_ = false;
      }
    }
    return p;
  }

  // Follows where the shell's words start, outside quotes, for c about to be
  // copied: a '#' there starts a comment, a '~' a user's home.
  void note_outside(char c) {
    if (is_blank(c) || is_operator_char(c)) {
      start_word();
      return;
    }
    // Only the first character of a word starts a comment or a ~ word;
    // quotes that open the word leave its text at its start.
    if (c == '#' && !word_begun_) comment_ = true;
    tilde_word_ = (c == '~' && !word_begun_) || (tilde_word_ && c != '/');
    word_begun_ = true;
    if (c != '\'' && c != '"') word_empty_ = false;
    word_text_ = word_text_ && is_word_text(std::string(1, c));
  }

  void start_word() {
    word_empty_ = true;
    word_begun_ = false;
    word_text_ = true;
    tilde_word_ = false;
  }

  char closer() const { return state_.top() == Quoting::SINGLE ? '\'' : '"'; }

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
      case Quoting::ARITHMETIC:
        return c == ')' && state_.depth() == 0;
      default:
        return false;
    }
  }

  // A / copied as it stands.
  void copy_slash() {
    dollar_ = false;
    if (comment_) {
      out_ += '/';
      return;
    }
    if (state_.top() == Quoting::OUTSIDE || state_.top() == Quoting::COMMAND) note_outside('/');
    if (state_.top() == Quoting::SINGLE || state_.top() == Quoting::DOUBLE) word_empty_ = false;
    out_ += '/';
  }

  const char* slash(const char* p, bool after_opening) {
    // The typed text decides, not what a piece put before it.
    const bool word_before = p == text_ || p[-1] == ' ' || after_opening;
    const bool word_after = p[1] == ' ' || p[1] == '\0' || closes_level(p[1]);
    if (word_before && word_after) {
      put(full_name_, false, p + 1);
      return p;
    }
    if (!slashoption_on) {
      copy_slash();
      return p;
    }
    if (p[1] == '/') {
      copy_slash();
      return p + 1;
    }
    const char* end = p + 1;
    while (is_letter(*end)) ++end;
    bool codes = end > p + 1;
    for (const char* q = p + 1; q < end; ++q) codes = codes && is_code_letter(*q);
    if (!codes) {
      // A path such as /tmp or /dev/null: copied as it stands.
      copy_slash();
      return p;
    }
    for (const char* q = p + 1; q < end; ++q) {
      switch (*q) {
        case 'D':
        case 'd':
          put(current_dir, false, end);
          break;
        case 'N':
        case 'n':
          put(name_part_, true, end);
          break;
        default:
          put(extension_, true, end);
          break;
      }
    }
    return end - 1;
  }

  // Writes a substituted piece so that the shell reads it as the literal
  // text it is, in the quoting where it lands; next is the typed text behind
  // its code.
  void put(const std::string& piece, bool name_piece, const char* next) {
    substituted_ = true;
    const bool after_dollar = dollar_;
    dollar_ = false;
    if (comment_) {
      // Unread, unless a line end in it would end the comment.
      if (piece.find('\n') != std::string::npos) refused_ = true;
      out_ += piece;
      return;
    }
    std::string text = piece;
    if (name_piece && !text.empty() && text[0] == '-' && word_empty_) text = "./" + text;
    const bool outside = state_.top() == Quoting::OUTSIDE || state_.top() == Quoting::COMMAND;
    if (state_.unsure()) {
      // Only a piece that stays what it is, unquoted: not behind a $ or in
      // a word that begins with ~ or could become an assignment or a
      // reserved word, and no empty piece that joins the texts on its sides.
      const bool alone = (out_.empty() || is_blank(out_.back())) &&
                         (next == nullptr || *next == '\0' || is_blank(*next));
      if (!all_safe(text) || after_dollar || (text.empty() && !alone) || unsure_word_at_risk(text))
        refused_ = true;
      else
        out_ += text;
      return;
    }
    switch (state_.top()) {
      case Quoting::SINGLE:
        for (char c : text) out_ += c == '\'' ? std::string("'\\''") : std::string(1, c);
        break;
      case Quoting::DOUBLE:
        // A $ before it stays a $: the quotes are closed and opened again.
        if (after_dollar) out_ += "\"\"";
        for (char c : text) {
          if (std::strchr("$`\"\\", c) != nullptr) out_ += '\\';
          out_ += c;
        }
        break;
      default:
        break;
    }
    if (!outside) {
      if (!text.empty()) word_empty_ = false;
      return;
    }
    word_begun_ = word_begun_ || !text.empty();
    // Outside quotes a piece must not become part of what the shell reads:
    // the name of a parameter behind $, a user name behind ~, a reserved
    // word or the name of an assignment; an empty piece must not join the
    // texts on its two sides (&/E& is not &&, /E# is no comment).
    const bool force = after_dollar || tilde_word_ || (word_text_ && is_word_text(text));
    const bool quoted_empty = text.empty() && (force || joins(next));
    if (quoted_empty) {
      out_ += "''";
    } else if (force && all_safe(text)) {
      out_ += "'" + text + "'";
    } else {
      out_ += shell_quote(text);
    }
    if (!text.empty() || quoted_empty) {
      word_begun_ = true;
      // '' leaves the word's text at its start, as a quote that opens it does.
      if (!text.empty()) word_empty_ = false;
      word_text_ = false;
      tilde_word_ = false;
    }
  }

  // Inside `...` and ${...}, where the word state is not followed: the word
  // of the output so far begins with ~ (no '/' yet), or it and the piece are
  // only letters, digits and '_'.
  bool unsure_word_at_risk(const std::string& text) const {
    size_t start = out_.size();
    while (start > 0 && !is_blank(out_[start - 1]) && !is_operator_char(out_[start - 1]) &&
           out_[start - 1] != '`' && out_[start - 1] != '{')
      --start;
    const std::string word = out_.substr(start);
    if (!word.empty() && word[0] == '~' && word.find('/') == std::string::npos) return true;
    return (word.empty() || is_word_text(word)) && is_word_text(text);
  }

  // An empty piece between these texts would let them run together into
  // something else: two operator characters, or a '#' or '~' that would
  // then start a word.
  bool joins(const char* next) const {
    const char after = next != nullptr ? *next : '\0';
    if (!word_begun_ && (after == '#' || after == '~')) return true;
    return !out_.empty() && is_operator_char(out_.back()) && is_operator_char(after);
  }

  std::string full_name_;
  std::string name_part_;
  std::string extension_;
  std::string out_;
  const char* text_ = nullptr;
  QuoteState state_;
  bool just_opened_ = false;
  bool dollar_ = false;      // the text copied last is a $ (and name) the shell reads
  bool comment_ = false;     // inside a comment, up to the line's end
  bool word_empty_ = true;   // outside quotes, no text of the word yet (quotes aside)
  bool word_begun_ = false;  // outside quotes, some character of the word copied
  bool word_text_ = true;    // the word so far is only letters, digits and '_'
  bool tilde_word_ = false;  // the word begins with a ~ the shell reads, no '/' yet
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
