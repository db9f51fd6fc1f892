/*
 * Cuts command text into words and operator runs with a state machine fed one character at a time.
 * The order of the tests in feed decides which rule wins; most branches end in add or
 * add_operator, and end_word settles the marks that need the whole word before it stores the
 * token. Quote state is kept per frame, one for the command and one for each open $( ), while the
 * other flags are shared by all frames. The word in progress reaches tokens_ only when it ends, so
 * finish must come last.
 */
#include "shell_words.h"

#include <cctype>
#include <cstring>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
// strchr also finds the NUL that ends its string, so without the first test a NUL byte would count
// as an operator.
bool is_operator_char(char c) { return c != '\0' && std::strchr("\n;&|<>()", c) != nullptr; }
bool is_active(char c) { return c != '\0' && std::strchr("$`*?[", c) != nullptr; }

}  // namespace

void ShellReader::add(char c, bool literal, bool from_name, bool quoted) {
  in_word_ = true;
  last_was_operator_ = false;
  // The user name of ~name: letters, digits, '.', '_' and '-' up to a '/'.
  if (tilde_ &&
      (quoted || from_name ||
       !(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')))
    tilde_ = false;
  // In ~bob/x the letters of bob are marked as the shell's; the / has just cleared tilde_ and
  // stays literal.
  if (tilde_) literal = false;
  nested_word_start_ = false;
  word_.text.push_back({c, literal, from_name, quoted});
  if (!from_name) word_.user_content = true;
}

// Begins a word before it has a character, so that '' alone still gives an empty word token.
void ShellReader::start_word() {
  in_word_ = true;
  last_was_operator_ = false;
  word_.user_content = true;
}

void ShellReader::end_word() {
  tilde_ = false;
  if (in_word_) {
    // Unquoted, a reserved word and the name of an assignment are the
    // shell's (wherever they stand: programs such as env read NAME=value too).
    std::vector<ShellChar>& text = word_.text;
    std::string plain;
    // A quoted character becomes NUL here and so matches nothing below: "if" in quotes is no
    // reserved word.
    for (const ShellChar& ch : text) plain += ch.quoted ? '\0' : ch.c;
    static const char* const reserved[] = {"if",   "then", "else",  "elif",  "fi",  "do", "done",
                                           "case", "esac", "while", "until", "for", "in"};
    for (const char* word : reserved) {
      if (plain == word)
        for (ShellChar& ch : text) ch.literal = false;
    }
    // A1=x gives n = 2 and marks A and 1; 1A=x gives n = 0 and marks nothing, as a name cannot
    // begin with a digit.
    size_t n = 0;
    while (n < plain.size() &&
           (std::isalpha(static_cast<unsigned char>(plain[n])) || plain[n] == '_' ||
            (n > 0 && std::isdigit(static_cast<unsigned char>(plain[n])))))
      ++n;
    if (n > 0 && n < plain.size() && plain[n] == '=')
      for (size_t i = 0; i < n; ++i) text[i].literal = false;
    tokens_.push_back(word_);
  }
  word_ = ShellToken{};
  in_word_ = false;
}

void ShellReader::add_operator(char c) {
  end_word();
  // A newline is a token of its own and also ends the run: a&&, a newline and ;b give a, &&, the
  // newline, ; and b.
  if (!last_was_operator_ || c == '\n') tokens_.push_back(ShellToken{true, {}, true, false});
  tokens_.back().text.push_back({c, false, false, false});
  last_was_operator_ = c != '\n';
}

bool ShellReader::closes(char c) const {
  const Frame& frame = frames_.back();
  if (frame.state == SINGLE) return c == '\'';
  if (frame.state == DOUBLE) return c == '"' && !backslash_;
  if (nested() && c == ')' && frame.parens == 0) return true;
  return (backquoted_ && c == '`') || (braced_ && c == '}');
}

void ShellReader::feed(char c) {
  // These flags describe the previous character only: they are cleared on entry, and a branch that
  // needs one for the next character sets it again.
  just_opened_ = false;
  const bool after_dollar = dollar_;
  dollar_ = false;
  const bool in_param = param_name_;
  param_name_ = false;
  if (comment_) {
    if (c == '\n') {
      comment_ = false;
      if (nested()) {
        add(c, false);
        nested_word_start_ = true;
      } else {
        add_operator('\n');
      }
    }
    return;
  }
  // Pushing or popping frames_ can leave this reference dangling, so the branches that do so
  // return without using it again.
  Frame& frame = frames_.back();
  if (frame.state == SINGLE) {
    if (c == '\'') {
      frame.state = OUT;
    } else {
      add(c, true, false, true);
    }
    return;
  }
  if (backslash_) {
    backslash_ = false;
    if (c == '\n') return;  // a continued line
    if (frame.state == DOUBLE && std::strchr("$`\"\\", c) == nullptr) add('\\', true, false, true);
    add(c, true, false, true);
    return;
  }
  if (c == '\\') {
    start_word();
    backslash_ = true;
    return;
  }
  if (after_dollar && c == '(') {
    add(c, false);
    // The new frame starts unquoted, so in "$(echo "b")" the inner quotes open and close on their
    // own, and after the ) the outer quote is still open. This comes before the test for DOUBLE
    // because $ acts there too.
    frames_.push_back({OUT, 0});
    just_opened_ = true;
    nested_word_start_ = true;
    return;
  }
  if (after_dollar && c == '{') {
    add(c, false);
    braced_ = true;
    return;
  }
  // $name, ${...} aside: the name is the shell's to act on, as is one
  // special parameter or digit.
  const bool name_char =
      (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (c >= '0' && c <= '9');
  if ((after_dollar && (name_char || std::strchr("@*#?-$!", c) != nullptr)) ||
      (in_param && name_char)) {
    add(c, false);
    // After $ a digit stands alone: $1a takes only the 1, while $a1 takes both characters.
    param_name_ =
        (after_dollar || in_param) && name_char && !(after_dollar && c >= '0' && c <= '9');
    if (after_dollar && c == '$') dollar_ = false;
    return;
  }
  if (c == '$') {
    add(c, false);
    dollar_ = true;
    return;
  }
  if (c == '`') {
    backquoted_ = !backquoted_;
    just_opened_ = backquoted_;
    add(c, false);
    return;
  }
  if (braced_ && c == '}') braced_ = false;
  if (frame.state == DOUBLE) {
    if (c == '"') {
      frame.state = OUT;
    } else {
      add(c, true, false, true);
    }
    return;
  }
  if (c == '\'' || c == '"') {
    // Cleared here and not left to add, since empty quotes after a ~ add no character.
    tilde_ = false;
    start_word();
    frame.state = c == '\'' ? SINGLE : DOUBLE;
    just_opened_ = true;
    return;
  }
  if (nested()) {
    // Inside $( ... ) everything belongs to the word that holds it; what the
    // inner command would act on is marked.
    if (c == ')' && frame.parens == 0) {
      frames_.pop_back();
      add(c, false);
      return;
    }
    // The comment runs to the newline, so a ) inside it does not close the $( ).
    if (c == '#' && nested_word_start_) {
      comment_ = true;
      return;
    }
    if (c == '(') ++frame.parens;
    if (c == ')') --frame.parens;
    add(c, !(is_blank(c) || is_operator_char(c) || is_active(c) || c == '~' || c == '#'));
    // Has to follow add, which clears the flag.
    nested_word_start_ = is_blank(c) || is_operator_char(c);
    return;
  }
  if (is_blank(c)) {
    end_word();
    last_was_operator_ = false;
    return;
  }
  if (is_operator_char(c)) {
    add_operator(c);
    return;
  }
  if (c == '#' && !in_word_) {
    comment_ = true;
    return;
  }
  if (c == '~' && !in_word_) {
    add(c, false);
    // Set after add, which would clear it on the ~ itself.
    tilde_ = true;
    return;
  }
  add(c, !is_active(c));
}

// Bypasses feed, so quotes, $ or ; in piece cannot change the reader's state. An empty piece still
// begins a word, and inside a comment the piece is dropped.
void ShellReader::feed_literal(const std::string& piece) {
  just_opened_ = false;
  dollar_ = false;
  param_name_ = false;
  tilde_ = false;  // quoted text ends the user name of a ~
  if (comment_) return;
  if (word_.text.empty() && !piece.empty() && piece[0] == '-') word_.starts_with_name_dash = true;
  in_word_ = true;
  last_was_operator_ = false;
  // Inside $( ... ) a word of the inner command that begins with '-' is
  // guarded as a word of the command itself would be.
  const bool guard = nested() && nested_word_start_ && !piece.empty() && piece[0] == '-';
  for (char c : guard ? "./" + piece : piece) add(c, true, true, true);
  if (!piece.empty()) nested_word_start_ = false;
}

bool ShellReader::finish() {
  // An unfinished comment does not count as open. The last word is stored below even when the
  // result is false, so the tokens can still be shown.
  const bool closed = frames_.size() == 1 && frames_[0].state == OUT && !backquoted_ && !braced_;
  if (closed && backslash_) add('\\', true);  // a backslash at the very end stays
  backslash_ = false;
  end_word();
  return closed;
}

std::vector<ShellToken> shell_tokens(const std::string& text, bool* complete) {
  ShellReader reader;
  for (char c : text) reader.feed(c);
  *complete = reader.finish();
  return reader.tokens();
}

std::string describe_tokens(const std::vector<ShellToken>& tokens) {
  std::string out;
  for (const ShellToken& token : tokens) {
    out += token.is_operator ? "<op " : "[";
    for (const ShellChar& ch : token.text) {
      // Unsigned, so that a byte above 0x7f cannot give a negative index into hex; a newline comes
      // out as \x0a.
      const unsigned char c = static_cast<unsigned char>(ch.c);
      if (!ch.literal && !token.is_operator) out += '!';
      if (c < 0x20 || c > 0x7e) {
        static const char hex[] = "0123456789abcdef";
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
      } else {
        out += ch.c;
      }
    }
    out += token.is_operator ? "> " : "] ";
  }
  return out;
}
