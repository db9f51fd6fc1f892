#include "shell_words.h"

#include <cstring>

void ShellReader::add(char c, bool literal, bool from_name) {
  in_word_ = true;
  last_was_operator_ = false;
  word_.text.push_back({c, literal, from_name});
  if (!from_name) word_.user_content = true;
}

void ShellReader::end_word() {
  if (in_word_) tokens_.push_back(word_);
  word_ = ShellToken{};
  in_word_ = false;
}

void ShellReader::add_operator(char c) {
  end_word();
  if (!last_was_operator_ || c == '\n') tokens_.push_back(ShellToken{true, {}, true, false});
  tokens_.back().text.push_back({c, false, false});
  last_was_operator_ = c != '\n';
}

void ShellReader::feed(char c) {
  just_opened_ = false;
  if (comment_) {
    if (c == '\n') {
      comment_ = false;
      add_operator('\n');
    }
    return;
  }
  if (state_ == SINGLE) {
    if (c == '\'') {
      state_ = OUT;
    } else {
      add(c, true);
    }
    return;
  }
  if (state_ == DOUBLE) {
    if (backslash_) {
      backslash_ = false;
      if (c == '\n') return;
      if (std::strchr("$`\"\\", c) == nullptr) add('\\', true);
      add(c, true);
    } else if (c == '"') {
      state_ = OUT;
    } else if (c == '\\') {
      backslash_ = true;
    } else {
      add(c, c != '$' && c != '`');
    }
    return;
  }
  if (backslash_) {
    backslash_ = false;
    if (c != '\n') add(c, true);
    return;
  }
  switch (c) {
    case ' ':
    case '\t':
      end_word();
      last_was_operator_ = false;
      return;
    case '\n':
    case ';':
    case '&':
    case '|':
    case '<':
    case '>':
    case '(':
    case ')':
      add_operator(c);
      return;
    case '\'':
    case '"':
      in_word_ = true;
      last_was_operator_ = false;
      word_.user_content = true;
      state_ = c == '\'' ? SINGLE : DOUBLE;
      just_opened_ = true;
      return;
    case '\\':
      in_word_ = true;
      last_was_operator_ = false;
      word_.user_content = true;
      backslash_ = true;
      return;
    case '#':
      if (!in_word_) {
        end_word();
        comment_ = true;
        return;
      }
      break;
    default:
      break;
  }
  const bool active = std::strchr("$`*?[", c) != nullptr || (c == '~' && !in_word_);
  add(c, !active);
}

void ShellReader::feed_literal(const std::string& piece) {
  just_opened_ = false;
  if (comment_) return;
  backslash_ = false;  // it quoted the code that the piece replaces
  if (word_.text.empty() && !piece.empty() && piece[0] == '-') word_.starts_with_name_dash = true;
  in_word_ = true;
  last_was_operator_ = false;
  for (char c : piece) add(c, true, true);
}

bool ShellReader::finish() {
  if (state_ == OUT && backslash_) add('\\', true);  // a backslash at the very end stays
  backslash_ = false;
  end_word();
  return state_ == OUT;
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
