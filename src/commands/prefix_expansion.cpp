#include "commands/prefix_expansion.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "core/globals.h"
#include "platform/child_process.h"
#include "textutil/listed_name.h"

namespace {

constexpr char NAME_CHARS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";
constexpr char SAFE_CHARS[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./+,:@%-";

bool all_safe(const std::string& piece) {
  return piece.find_first_not_of(SAFE_CHARS) == std::string::npos;
}

// A piece the echo line can show unquoted: safe, and no comma, which bash
// would read as a brace expansion's separator.
bool shown_safe(const std::string& piece) {
  return all_safe(piece) && piece.find(',') == std::string::npos;
}

bool is_code_letter(char c) { return c != '\0' && std::strchr("DdNnEeTt", c) != nullptr; }

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool is_name_char(char c) { return is_letter(c) || c == '_' || (c >= '0' && c <= '9'); }

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Characters that end a shell word outside quotes and make up operators.
bool is_operator_char(char c) { return c != '\0' && std::strchr("\n;&|()<>", c) != nullptr; }

bool one_of(std::string_view word, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words)
    if (word == w) return true;
  return false;
}

// Commands whose words are read again as shell code, or as the names of
// variables (which bash reads as arithmetic when they hold a subscript): a
// name there would be code however it is quoted.
bool reads_words_as_code(std::string_view word) {
  return one_of(
      word, {"eval", "trap", "alias", "let", "declare", "typeset", "local", "unset", "read",
             "getopts", "mapfile", "readarray", "unalias", "source", ".", "compgen", "complete"});
}

// mksh reads the operands of these as arithmetic, and of test's numeric
// comparisons.
bool reads_words_as_number(std::string_view word) { return one_of(word, {"shift", "ulimit"}); }
bool is_test(std::string_view word) { return one_of(word, {"test", "["}); }
bool is_numeric_comparison(std::string_view word) {
  return one_of(word, {"-eq", "-ne", "-lt", "-le", "-gt", "-ge"});
}

// Words after which the next one may still assign a variable.
bool keeps_assignment_place(std::string_view word) {
  return one_of(word, {"!", "{", "then", "do", "else", "elif", "if", "while", "until", "time"});
}

// Commands whose -v option takes the name of a variable (bash reads a
// subscript in it as arithmetic), and those that take names of variables
// unless given as name=value.
bool has_name_option(std::string_view word) { return one_of(word, {"test", "[", "printf"}); }
bool names_variables(std::string_view word) { return one_of(word, {"export", "readonly"}); }

// Programs that run their -c text as shell code.
bool runs_c_text(std::string_view word) {
  const size_t slash = word.rfind('/');
  if (slash != std::string_view::npos) word = word.substr(slash + 1);
  return one_of(word, {"sh", "bash", "dash", "ash", "ksh", "mksh", "lksh", "pdksh", "zsh", "yash",
                       "posh", "fish", "busybox", "su", "runuser"});
}

// Words that run a later word as a command: in a command's place, and
// find's options anywhere.
bool runs_next_word(std::string_view word) {
  return one_of(word,
                {"command", "builtin", "exec",     "env",    "sudo",   "doas",   "nice",   "nohup",
                 "time",    "timeout", "xargs",    "stdbuf", "setsid", "chroot", "ionice", "chrt",
                 "taskset", "flock",   "unbuffer", "watch",  "!",      "then",   "do",     "else",
                 "elif",    "if",      "while",    "until",  "{"});
}
bool runs_word_anywhere(std::string_view word) {
  return one_of(word, {"-exec", "-execdir", "-ok", "-okdir"});
}

bool is_identifier(std::string_view text) {
  if (text.empty() || (text[0] >= '0' && text[0] <= '9')) return false;
  for (char c : text)
    if (!is_name_char(c)) return false;
  return true;
}

// Where the shell stands while it reads the user's text.
enum class Kind {
  TOP,         // the command line itself
  COMMAND,     // $( ... ): a command line of its own
  BACKQUOTE,   // ` ... `
  SINGLE,      // ' ... '
  DOUBLE,      // " ... "
  BRACE,       // ${ ... }
  ARITHMETIC,  // $(( ... )), (( ... )), $[ ... ]
  ANSI,        // $' ... '
  LOCALE,      // $" ... "
};

// What is known of the simple command being read; a new one starts afresh.
struct SimpleCommand {
  bool command_word = true;  // the word stands where a command name does
  bool wrapped = false;      // a word that runs a later one as the command was read
  bool code_words = false;   // the rest of this simple command is code
  bool name_option = false;  // the command's -v takes a variable's name
  bool names_vars = false;   // the command's words name variables
  bool c_option = false;     // a shell was given -c: its next operand is code
  bool shell_named = false;  // the simple command runs a shell
  // The word follows a redirection: a file (or a descriptor behind >& and
  // <&), not one of the command's words.
  bool redirect_target = false;
  bool dup_target = false;
  bool assign_place = true;       // a name=value word here assigns a variable
  bool timed = false;             // bash's time was read: its options keep that place
  bool loop_words = false;        // the words of for or select, assigned to its variable
  bool test_command = false;      // the simple command is test or [
  bool arithmetic_words = false;  // mksh reads the words from here on as arithmetic
  std::string first_code;         // the first code placed in this simple command
};

// The words of one command line (the text itself, $( ... ) or ` ... `).
struct Words : SimpleCommand {
  bool begun = false;      // some character of the current word was read
  bool tilde = false;      // the word begins with an unquoted ~ and has no / yet
  bool empty = true;       // no text of the word yet, quotes aside
  bool plain = true;       // the word so far is unquoted literal text
  std::string text;        // that literal text
  bool subscript = false;  // the word begins name[ : an array's subscript
  bool assigning = false;  // the word began name=: what follows is a value
  bool in_test = false;    // between [[ and ]]
  bool comment = false;    // from an unquoted # at a word's start to the line end
  bool case_seen = false;  // a case command, whose patterns end in ')'
};

struct Level {
  Kind kind = Kind::TOP;
  int depth = 0;      // open parentheses (or brackets) inside it
  char closer = ')';  // what ends an ARITHMETIC level: ')' twice, or ']'
  Words words;        // TOP, COMMAND, BACKQUOTE
};

bool reads_words(Kind kind) {
  return kind == Kind::TOP || kind == Kind::COMMAND || kind == Kind::BACKQUOTE;
}

class Expansion {
 public:
  explicit Expansion(int index) {
    const std::string name = file_table[index].name;
    full_name_ = relative_on ? "./" + name : std::string(current_dir) + name;
    // /N is the name part of the listed form with its dot, /E the extension.
    const ListedName listed(file_table[index].name);
    name_part_ = std::string(listed.name_part()) + '.';
    extension_ = listed.extension();
    levels_.push_back(level_of(Kind::TOP));
  }

  PrefixExpansion run(const char* text) {
    text_ = text;
    for (const char* p = text; *p != '\0' && result_.refusal.empty(); ++p) p = step(p);
    if (!substituted_ && result_.refusal.empty()) {
      step(" ");
      put(full_name_, false, "the appended name");
    }
    if (!result_.refusal.empty()) {
      result_.text.clear();
      result_.shown.clear();
      result_.pieces.clear();
    }
    return result_;
  }

 private:
  Level& top() { return levels_.back(); }
  Kind kind() const { return levels_.back().kind; }

  // The words of the command line the current level belongs to.
  Words& words() {
    for (size_t i = levels_.size(); i-- > 0;)
      if (reads_words(levels_[i].kind)) return levels_[i].words;
    return levels_.front().words;
  }

  void copy(char c) {
    result_.text += c;
    result_.shown += c;
    // A $ and the name behind it: a piece shown joined to it would lengthen
    // the name.
    parameter_ = (parameter_ && is_name_char(c)) || (dollar_read_ && (is_letter(c) || c == '_'));
    dollar_read_ = false;
  }

  void refuse(const std::string& code, const char* reason) {
    if (!result_.refusal.empty()) return;
    result_.refusal = "Not run: " + code + " " + reason;
  }

  // Nothing can be known of the rest of the text: every code after this
  // point is refused. What came before was read as the shell reads it.
  void lose_track(const char* reason) {
    if (lost_ == nullptr) lost_ = reason;
  }

  static Level level_of(Kind k) {
    Level level;
    level.kind = k;
    return level;
  }

  void push(Kind k, char closer = ')') {
    Level level = level_of(k);
    level.closer = closer;
    levels_.push_back(level);
    just_opened_ = true;
  }

  void pop() {
    if (levels_.size() > 1) levels_.pop_back();
  }

  // Reads the character at p (and what belongs to it); returns the last
  // character it consumed.
  const char* step(const char* p) {
    const char c = *p;
    const bool opened = just_opened_;
    just_opened_ = false;
    const bool after_dollar = bare_dollar_;
    bare_dollar_ = false;
    if (c == '/') return slash(p, opened, after_dollar);
    if (in_backquote() && kind() != Kind::BACKQUOTE) {
      // The shells find the end of ` ` first, at the next ` that no
      // backslash escapes, whatever quotes or comments stand inside.
      if (c == '\\') lose_track("after a \\ inside ` `");
      if (c == '`') {
        copy(c);
        while (kind() != Kind::BACKQUOTE) pop();
        pop();
        continue_word(words());
        return p;
      }
    }
    Words& w = words();
    if (reads_words(kind()) && w.comment) {
      if (c == '`' && kind() == Kind::BACKQUOTE) return in_words(p);
      copy(c);
      if (c == '\n') {
        w.comment = false;
        end_word(w, c);
      }
      return p;
    }
    switch (kind()) {
      case Kind::SINGLE:
        copy(c);
        if (c == '\'')
          pop();
        else
          w.empty = false;
        return p;
      case Kind::ANSI:
        copy(c);
        if (c == '\\' && p[1] != '\0') {
          copy(*++p);
        } else if (c == '\'') {
          pop();
        }
        return p;
      case Kind::DOUBLE:
      case Kind::LOCALE:
        if (c != '"') w.empty = false;
        return in_double(p);
      case Kind::BRACE:
        return in_brace(p);
      case Kind::ARITHMETIC:
        return in_arithmetic(p);
      default:
        return in_words(p);
    }
  }

  bool in_backquote() const {
    for (const Level& level : levels_)
      if (level.kind == Kind::BACKQUOTE) return true;
    return false;
  }

  // Inside "...": only $, ` and \ are special, and the closing quote.
  const char* in_double(const char* p) {
    const char c = *p;
    copy(c);
    if (c == '\\' && p[1] != '\0') {
      copy(*++p);
      return p;
    }
    if (c == '"') {
      pop();
      return p;
    }
    if (c == '`') {
      // How quotes nest inside `...` inside "..." differs between shells.
      push(Kind::BACKQUOTE);
      lose_track("after a backquote inside quotes");
      return p;
    }
    if (c == '$') return dollar(p);
    return p;
  }

  // Inside ${ ... }: where it ends is all that matters, for no code is
  // placed inside; quotes in it are read differently by different shells.
  const char* in_brace(const char* p) {
    const char c = *p;
    copy(c);
    if (c == '\\' && p[1] != '\0') {
      copy(*++p);
    } else if (c == '}') {
      pop();
    } else if (c == '\'' || c == '"' || c == '`') {
      lose_track("after quotes inside ${ }");
    } else if (c == '$') {
      return dollar(p);
    }
    return p;
  }

  const char* in_arithmetic(const char* p) {
    const char c = *p;
    copy(c);
    Level& level = top();
    const char opener = level.closer == ']' ? '[' : '(';
    if (c == opener) {
      ++level.depth;
    } else if (c == level.closer && level.depth > 0) {
      --level.depth;
    } else if (c == ']' && level.closer == ']') {
      pop();
    } else if (c == ')') {
      if (p[1] != ')') {
        // Not arithmetic after all: a shell reads it again as commands.
        lose_track("after a $(( or (( that is not arithmetic");
        return p;
      }
      copy(*++p);
      pop();
    } else if (c == '$') {
      return dollar(p);
    } else if (c == '`' || c == '\'' || c == '"') {
      lose_track("after quotes inside arithmetic");
    }
    return p;
  }

  // A $ the shell reads outside single quotes: what it starts.
  const char* dollar(const char* p) {
    const Kind where = kind();
    const char next = p[1];
    dollar_read_ = true;
    if (next == '(' && p[2] == '(') {
      copy(*++p);
      copy(*++p);
      push(Kind::ARITHMETIC);
      return p;
    }
    if (next == '(') {
      copy(*++p);
      push(Kind::COMMAND);
      return p;
    }
    if (next == '{') {
      copy(*++p);
      push(Kind::BRACE);
      return p;
    }
    if (next == '[') {
      copy(*++p);
      push(Kind::ARITHMETIC, ']');
      return p;
    }
    if (next == '$') {
      // The process number, whole.
      copy(*++p);
      return p;
    }
    if (reads_words(where) && next == '\'') {
      copy(*++p);
      push(Kind::ANSI);
      return p;
    }
    if (reads_words(where) && next == '"') {
      copy(*++p);
      push(Kind::LOCALE);
      return p;
    }
    if (next == '\0' || next == '/' || next == '"' || next == '\'') bare_dollar_ = true;
    return p;
  }

  // At a command line's own level: words, operators, quotes, comments.
  const char* in_words(const char* p) {
    const char c = *p;
    Words& w = words();
    if (c == '`' && kind() == Kind::BACKQUOTE) {
      copy(c);
      pop();
      continue_word(words());
      return p;
    }
    if (c == ')' && kind() == Kind::COMMAND && top().depth == 0) {
      copy(c);
      if (w.case_seen) lose_track("after a case command inside $( )");
      pop();
      continue_word(words());
      return p;
    }
    if ((c == '<' || c == '>') && p[1] == '(') {
      // bash's process substitution: a command line of its own in a word.
      w.begun = true;
      w.plain = false;
      w.empty = false;
      copy(c);
      copy(*++p);
      push(Kind::COMMAND);
      return p;
    }
    if (is_blank(c) || is_operator_char(c)) {
      // A redirection is part of the simple command: it starts none. Digits
      // right before it name a descriptor; bash's &> redirects too.
      const char before = p > text_ ? p[-1] : '\0';
      const bool redirect = c == '<' || c == '>' || (c == '&' && p[1] == '>') ||
                            ((c == '&' || c == '|') && (before == '<' || before == '>'));
      const bool descriptor_number = (c == '<' || c == '>') && w.begun && w.plain &&
                                     !w.text.empty() &&
                                     w.text.find_first_not_of("0123456789") == std::string::npos;
      end_word(w, c, redirect, descriptor_number);
      if (c == '&' && (before == '<' || before == '>')) w.dup_target = true;
      if (c == '(' && p[1] == '(' && !w.begun) {
        // bash and ksh read (( as arithmetic.
        copy(c);
        copy(*++p);
        push(Kind::ARITHMETIC);
        return p;
      }
      if (c == '<' && p[1] == '<') heredoc_ = true;
      if (kind() == Kind::COMMAND && c == '(') ++top().depth;
      if (kind() == Kind::COMMAND && c == ')') --top().depth;
      copy(c);
      return p;
    }
    if (c == '#' && !w.begun) {
      w.comment = true;
      copy(c);
      return p;
    }
    // A character of a word.
    w.begun = true;
    if (c == '\\') {
      // Inside ` ` a backslash is taken off before the shell reads the
      // text, so that it quotes differently there.
      if (kind() == Kind::BACKQUOTE) lose_track("after a \\ inside ` `");
      w.plain = false;
      w.empty = false;
      copy(c);
      if (p[1] != '\0') copy(*++p);
      return p;
    }
    if (c == '\'' || c == '"') {
      w.plain = false;
      copy(c);
      push(c == '\'' ? Kind::SINGLE : Kind::DOUBLE);
      return p;
    }
    w.empty = false;
    if (c == '`') {
      w.plain = false;
      copy(c);
      push(Kind::BACKQUOTE);
      return p;
    }
    if (c == '$') {
      w.plain = false;
      copy(c);
      return dollar(p);
    }
    if (c == '[' && w.plain && !w.text.empty() && is_name_char(w.text[0]) &&
        !(w.text[0] >= '0' && w.text[0] <= '9') &&
        w.text.find_first_not_of(
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") == std::string::npos)
      w.subscript = true;
    if (c == '=' && w.plain && is_identifier(w.text)) w.assigning = true;
    if (w.plain && w.text.empty() && c == '~') w.tilde = true;
    if (w.plain) w.text += c;
    copy(c);
    return p;
  }

  // The word goes on after a quote, $( ... ) or ` ... ` closed inside it.
  void continue_word(Words& w) {
    w.begun = true;
    w.empty = false;
    w.plain = false;
  }

  // A blank or an operator character c ends the current word of w; redirect
  // tells that c is part of a redirection, descriptor_number that the word
  // was the descriptor number before it.
  void end_word(Words& w, char c, bool redirect = false, bool descriptor_number = false) {
    if (w.begun && !descriptor_number) finish_word(w);
    w.begun = false;
    w.empty = true;
    w.plain = true;
    w.text.clear();
    w.subscript = false;
    w.assigning = false;
    w.tilde = false;
    if (redirect) {
      w.redirect_target = true;
      return;
    }
    if (is_operator_char(c)) {
      // A new simple command begins.
      static_cast<SimpleCommand&>(w) = SimpleCommand{};
      if (c == '\n') w.comment = false;
    }
  }

  // What a whole word means for the words behind it.
  void finish_word(Words& w) {
    if (w.redirect_target) {
      w.redirect_target = false;
      w.dup_target = false;
      return;
    }
    const std::string& word = w.text;
    const bool plain = w.plain;
    const bool option = plain && !word.empty() && (word[0] == '-' || word[0] == '+');
    const bool assignment = w.assigning;
    if (w.assign_place && plain && (word == "for" || word == "select")) w.loop_words = true;
    w.assign_place = w.assign_place &&
                     (assignment || (plain && keeps_assignment_place(word)) || (w.timed && option));
    if (plain && word == "time") w.timed = true;
    if (w.test_command && plain && is_numeric_comparison(word)) {
      w.arithmetic_words = true;
      if (!w.first_code.empty())
        refuse(w.first_code, "in a number of test, which mksh reads as arithmetic");
    }
    if (plain && word == "[[") w.in_test = true;
    if (plain && word == "]]") w.in_test = false;
    if (plain && word == "case" && w.command_word && kind() != Kind::TOP) w.case_seen = true;
    // The shell's command text was the first operand after -c; its
    // operands are data again.
    if (w.c_option && !option) w.c_option = false;
    if (w.shell_named && option && word != "--" && word.find('c') != std::string::npos) {
      w.c_option = true;
      w.shell_named = false;
    }
    if (w.name_option && plain && (word == "-v" || word == "-R")) w.code_words = true;
    if (plain && runs_word_anywhere(word)) {
      w.command_word = true;
      w.wrapped = true;
      return;
    }
    if (!w.command_word) return;
    if (plain && reads_words_as_code(word)) w.code_words = true;
    if (plain && has_name_option(word)) w.name_option = true;
    if (plain && names_variables(word)) w.names_vars = true;
    if (plain && runs_c_text(word)) w.shell_named = true;
    if (plain && runs_next_word(word)) w.wrapped = true;
    if (plain && is_test(word)) w.test_command = true;
    if (plain && reads_words_as_number(word)) w.arithmetic_words = true;
    // After a word that runs another, every word may be that command (its
    // options and their values come first); an assignment leaves the
    // command's place where it was.
    w.command_word = w.wrapped || assignment;
  }

  bool closes_level(char c) {
    switch (kind()) {
      case Kind::SINGLE:
      case Kind::ANSI:
        return c == '\'';
      case Kind::DOUBLE:
      case Kind::LOCALE:
        return c == '"';
      case Kind::BACKQUOTE:
        return c == '`';
      case Kind::COMMAND:
        return c == ')' && top().depth == 0;
      case Kind::BRACE:
        return c == '}';
      default:
        return false;
    }
  }

  // A / copied as it stands.
  const char* copy_slash(const char* p) {
    Words& w = words();
    if (reads_words(kind()) && !w.comment) {
      w.begun = true;
      w.empty = false;
      if (w.plain) w.text += '/';
      w.tilde = false;
    } else if (kind() == Kind::SINGLE || kind() == Kind::DOUBLE) {
      w.empty = false;
    }
    copy('/');
    return p;
  }

  const char* slash(const char* p, bool after_opening, bool after_dollar) {
    // The typed text decides, not what a piece put before it.
    const bool word_before = p == text_ || p[-1] == ' ' || after_opening;
    const bool word_after = p[1] == ' ' || p[1] == '\0' || closes_level(p[1]);
    if (word_before && word_after) {
      put(full_name_, false, "/", after_dollar);
      return p;
    }
    if (!slashoption_on) return copy_slash(p);
    if (p[1] == '/') {
      copy_slash(p);
      return p + 1;
    }
    const char* end = p + 1;
    while (is_letter(*end)) ++end;
    bool codes = end > p + 1;
    for (const char* q = p + 1; q < end; ++q) codes = codes && is_code_letter(*q);
    // A path such as /tmp or /dev/null: copied as it stands.
    if (!codes) return copy_slash(p);
    const std::string code(p, end);
    for (const char* q = p + 1; q < end; ++q) {
      switch (*q) {
        case 'D':
        case 'd':
          put(current_dir, false, code, after_dollar && q == p + 1);
          break;
        case 'N':
        case 'n':
          put(name_part_, true, code, after_dollar && q == p + 1);
          break;
        default:
          put(extension_, true, code, after_dollar && q == p + 1);
          break;
      }
    }
    return end - 1;
  }

  // Why a piece cannot be placed where the shell stands, or nullptr.
  const char* unsafe_here(bool after_dollar) {
    if (lost_ != nullptr) return lost_;
    if (after_dollar) return "behind a $";
    if (heredoc_) return "behind <<";
    for (const Level& level : levels_) {
      switch (level.kind) {
        case Kind::BRACE:
          return "inside ${ }";
        case Kind::ARITHMETIC:
          return "inside arithmetic";
        case Kind::ANSI:
          return "inside $' '";
        case Kind::LOCALE:
          return "inside $\" \"";
        default:
          break;
      }
    }
    const Words& w = words();
    if (w.comment) return nullptr;
    if (w.in_test) return "inside [[ ]]";
    if (w.subscript) return "in an array's subscript";
    if (w.code_words || w.c_option) return "in a word the shell reads again as code";
    if (w.names_vars && !w.assigning) return "where a variable is named";
    if (w.dup_target) return "behind >& or <&, where a number or - is a descriptor";
    // bash and mksh read a value as arithmetic when the variable is an
    // integer: one made so by typeset -i, perhaps in an earlier command of
    // the resident shell, or RANDOM, OPTIND and others.
    if (w.assigning && (w.assign_place || w.names_vars))
      return "in a value assigned to a variable, which bash and mksh may read as arithmetic";
    if (w.loop_words) return "in the words of for or select, assigned to a variable";
    if (w.arithmetic_words)
      return "in a number of test, shift or ulimit, which mksh reads as arithmetic";
    return nullptr;
  }

  // Places a piece: its value goes to the next reserved variable, and the
  // text gets a reference to it in the form the quoting round it needs.
  void put(const std::string& piece, bool name_piece, const std::string& code,
           bool after_dollar = false) {
    substituted_ = true;
    if (const char* reason = unsafe_here(after_dollar)) {
      refuse(code, reason);
      return;
    }
    // Unread in a comment, but the echo line would show its line end ending
    // the comment.
    if (words().comment && piece.find('\n') != std::string::npos) {
      refuse(code, "in a comment, with a line end in the name");
      return;
    }
    Words& w = words();
    if (w.first_code.empty()) w.first_code = code;
    const bool at_words = reads_words(kind());
    // What the piece would run into, shown unquoted: a parameter's name, a
    // user's name after ~, a reserved word or the name of an assignment.
    const bool name_like =
        !piece.empty() && piece.find_first_not_of(NAME_CHARS) == std::string::npos;
    const bool joins = (parameter_ && !piece.empty() && is_name_char(piece[0])) ||
                       (at_words && !w.comment &&
                        (w.tilde || (w.plain && name_like &&
                                     w.text.find_first_not_of(NAME_CHARS) == std::string::npos)));
    // An empty piece shown as nothing would leave the word to read as a
    // reserved word (!, if, [[ ...) or an assignment, or to vanish when what
    // it holds so far expands to nothing (`...`, $x), which the quotes of its
    // reference keep it from: it is shown as ''.
    const bool empty_joins =
        piece.empty() && at_words && !w.comment &&
        (!w.plain || w.text.find_first_not_of(NAME_CHARS) == std::string::npos ||
         one_of(w.text, {"!", "{", "}", "[", "[[", "]", "]]"}));
    const bool word_empty = w.empty;
    if (at_words && !w.comment) {
      w.begun = true;
      w.plain = false;
    }
    std::string value = piece;
    // A name that begins with '-' at the start of a word is no option.
    if (name_piece && !value.empty() && value[0] == '-' && word_empty) value = "./" + value;
    if (!value.empty()) w.empty = false;
    parameter_ = false;
    dollar_read_ = false;
    const std::string name = piece_variable(result_.pieces.size());
    result_.pieces.push_back(value);
    std::string shown;
    switch (kind()) {
      case Kind::SINGLE:
        result_.text += "'\"${" + name + "}\"'";
        for (char c : value) shown += c == '\'' ? std::string("'\\''") : std::string(1, c);
        break;
      case Kind::DOUBLE:
        result_.text += "${" + name + "}";
        if (joins && !value.empty()) shown += "\"\"";
        for (char c : value) {
          if (std::strchr("$`\"\\", c) != nullptr) shown += '\\';
          shown += c;
        }
        break;
      default:
        result_.text += "\"${" + name + "}\"";
        if (value.empty()) {
          // Nothing else of the word yet: the piece is an empty word.
          if (word_empty || empty_joins) shown += "''";
        } else if (joins || !shown_safe(value)) {
          shown += single_quoted(value);
        } else {
          shown += value;
        }
        break;
    }
    // Inside ` ` the shell first takes the backslash off \`, \\ and \$, and
    // a ` ends it, quotes or not: each gets a backslash more.
    const bool backquoted = in_backquote();
    for (char c : shown) {
      if (backquoted && std::strchr("`\\$", c) != nullptr) result_.shown += '\\';
      result_.shown += c;
    }
  }

  std::string full_name_;
  std::string name_part_;
  std::string extension_;
  const char* text_ = nullptr;
  std::vector<Level> levels_;
  PrefixExpansion result_;
  const char* lost_ = nullptr;  // why nothing more of the text can be known
  bool just_opened_ = false;
  bool bare_dollar_ = false;  // the last character read is a $ that starts nothing yet
  bool heredoc_ = false;      // an unquoted << was read
  bool dollar_read_ = false;  // the last character copied is a $ the shell reads
  bool parameter_ = false;    // the text copied last is a $ and a name
  bool substituted_ = false;
};

}  // namespace

std::string shell_quote(const std::string& piece) {
  if (all_safe(piece)) return piece;
  return single_quoted(piece);
}

PrefixExpansion expand_prefix_command(const char* command_text, int index) {
  return Expansion(index).run(command_text);
}
