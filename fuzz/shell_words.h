// A small reader of POSIX sh command text, for checking what a command means
// without running it: token recognition, quoting and quote removal, $( ... )
// with its own quoting inside, comments and line continuation; no expansion
// is done and nothing runs. Each character of a word tells whether the shell
// takes it literally (quoted or ordinary) or may act on it ($, `, glob
// characters, a leading ~, and inside $( ... ) blanks and operators).
// The text of `...` and ${...} is read as if they were not there.
#pragma once

#include <string>
#include <vector>

struct ShellChar {
  char c;
  bool literal;
  bool from_name;  // put there by a substitution (the reference side only)
  bool quoted;     // by '...', "..." or a backslash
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
  // the reader is (what a substituted name means).
  void feed_literal(const std::string& piece);

  // Ends the text. False when a quote, $( ... ), `...` or ${...} is still open.
  bool finish();

  bool after_backslash() const { return backslash_; }
  // The last character fed opened a quote, $( ... ) or `...`.
  bool just_opened() const { return just_opened_; }
  // c would end the quote, $( ... ), `...` or ${...} the reader is in.
  bool closes(char c) const;

  const std::vector<ShellToken>& tokens() const { return tokens_; }

 private:
  enum State { OUT, SINGLE, DOUBLE };
  // The command itself, then each $( ... ) opened inside it.
  struct Frame {
    State state;
    int parens;  // open parentheses inside this $( ... )
  };
  bool nested() const { return frames_.size() > 1; }
  void add(char c, bool literal, bool from_name = false, bool quoted = false);
  void start_word();
  void end_word();
  void add_operator(char c);

  std::vector<Frame> frames_{{OUT, 0}};
  bool backslash_ = false;
  bool dollar_ = false;      // the last character was an active $
  bool param_name_ = false;  // inside the name of a parameter after $
  bool tilde_ = false;       // inside the user name of a leading ~
  bool backquoted_ = false;
  bool braced_ = false;
  bool comment_ = false;
  bool nested_word_start_ = false;  // inside $( ... ), where a word may start
  bool in_word_ = false;
  bool last_was_operator_ = false;
  bool just_opened_ = false;
  ShellToken word_;
  std::vector<ShellToken> tokens_;
};

// The tokens of text, and whether everything opened was closed.
std::vector<ShellToken> shell_tokens(const std::string& text, bool* complete);

// The tokens as text, with the characters the shell may act on marked '!',
// for messages.
std::string describe_tokens(const std::vector<ShellToken>& tokens);
