// A small reader of POSIX sh command text, for checking what a command means
// without running it: token recognition, quoting and quote removal, comments
// and line continuation; no expansion is done and nothing runs. Each
// character of a word tells whether the shell takes it literally (quoted or
// ordinary) or may act on it ($, `, glob characters, a leading ~).
// Command substitution is not followed inside: its text is read as words.
#pragma once

#include <string>
#include <vector>

struct ShellChar {
  char c;
  bool literal;
  bool from_name;  // put there by a substitution (the reference side only)
};

struct ShellToken {
  bool is_operator = false;  // a run of ; & | < > ( ) or a newline
  std::vector<ShellChar> text;
  bool user_content = false;  // holds a typed character or typed quotes
  bool starts_with_name_dash = false;
};

class ShellReader {
 public:
  // A character of the command text as the shell reads it.
  void feed(char c);
  // Text that stands as literal characters of the current word, wherever
  // the reader is (the reference meaning of a substituted name).
  void feed_literal(const std::string& piece);

  // Ends the text. False when a quote is still open.
  bool finish();

  bool in_single_quotes() const { return state_ == SINGLE; }
  bool in_double_quotes() const { return state_ == DOUBLE; }
  bool after_backslash() const { return backslash_; }
  // The last character fed opened a quote.
  bool quote_just_opened() const { return just_opened_; }

  const std::vector<ShellToken>& tokens() const { return tokens_; }

 private:
  enum State { OUT, SINGLE, DOUBLE };
  void add(char c, bool literal, bool from_name = false);
  void end_word();
  void add_operator(char c);

  State state_ = OUT;
  bool backslash_ = false;
  bool comment_ = false;
  bool in_word_ = false;
  bool last_was_operator_ = false;
  bool just_opened_ = false;
  ShellToken word_;
  std::vector<ShellToken> tokens_;
};

// The tokens of text, and whether every quote was closed.
std::vector<ShellToken> shell_tokens(const std::string& text, bool* complete);

// The tokens as text, with unquoted active characters marked, for messages.
std::string describe_tokens(const std::vector<ShellToken>& tokens);
