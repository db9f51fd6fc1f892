// The manual page and the commands reference name the same commands, keys
// and key functions: those of the program itself.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "commands/interpreter.h"
#include "commands/key_functions.h"
#include "core/globals.h"
#include "key_loop.h"
#include "keyboard/key_names.h"
#include "support/zenlo_fixture.h"

namespace {

std::string read_source(const std::string& name) {
  std::ifstream in(std::string(ZENLO_SOURCE_DIR) + "/" + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The text from the line that starts with heading to the next line that
// starts with the same marker ("## " or ".SH "), or "" when it is missing.
std::string section(const std::string& text, const std::string& heading) {
  size_t start = text.find("\n" + heading + "\n");
  if (start == std::string::npos) return "";
  std::string marker = heading.substr(0, heading.find(' ') + 1);
  size_t end = text.find("\n" + marker, start + heading.size() + 1);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The words of upper-case letters, digits, '_' and '/' in a text, with the
// font changes and escapes of roff taken out first.
std::set<std::string> names_in(std::string text) {
  text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), " ");
  text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
  std::set<std::string> names;
  std::regex word(R"([A-Z][A-Z0-9_/]*[A-Z0-9])");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator();
       ++it) {
    names.insert(it->str());
  }
  return names;
}

// Some line of the text names both words.
bool one_line_names(const std::string& text, const std::string& a, const std::string& b) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::set<std::string> names = names_in(text.substr(start, end - start));
    if (names.count(a) && names.count(b)) return true;
    start = end + 1;
  }
  return false;
}

// The shell function of a document: from the line that holds opener to the
// line that holds only closer at the same indentation, taken out of it, and
// with roff's escaped minus signs made plain.
std::string shell_function(const std::string& text, const std::string& opener,
                           const std::string& closer) {
  size_t open = text.find(opener);
  if (open == std::string::npos) return "";
  size_t line_start = text.rfind('\n', open) + 1;
  std::string indent = text.substr(line_start, open - line_start);
  size_t close = text.find("\n" + indent + closer + "\n", open);
  if (close == std::string::npos) return "";
  std::string body =
      text.substr(line_start, close + 1 + indent.size() + closer.size() - line_start);
  std::string out;
  size_t start = 0;
  while (start < body.size()) {
    size_t end = body.find('\n', start);
    if (end == std::string::npos) end = body.size();
    std::string line = body.substr(start, end - start);
    out += (line.rfind(indent, 0) == 0 ? line.substr(indent.size()) : line) + "\n";
    start = end + 1;
  }
  return std::regex_replace(out, std::regex(R"(\\-)"), "-");
}

}  // namespace

class DocsTest : public ZenloTest {
 protected:
  const std::string manual = read_source("docs/zenlo.1");
  const std::string reference = read_source("docs/commands.md");
};

TEST_F(DocsTest, ManualAndReferenceListEveryCommandWord) {
  std::set<std::string> in_manual = names_in(section(manual, ".SH COMMANDS"));
  std::set<std::string> in_reference = names_in(section(reference, "## Command-line commands"));
  ASSERT_FALSE(in_manual.empty());
  ASSERT_FALSE(in_reference.empty());
  for (int i = 0; command_word(i) != nullptr; ++i) {
    EXPECT_TRUE(in_manual.count(command_word(i))) << command_word(i) << " not in the manual";
    EXPECT_TRUE(in_reference.count(command_word(i))) << command_word(i) << " not in commands.md";
  }
}

// Each command's usage line, as the command table gives it, heads its entry
// in the manual: the word and what it takes on one font line.
TEST_F(DocsTest, ManualGivesEveryCommandsUsage) {
  const std::string commands = section(manual, ".SH COMMANDS");
  const std::regex font_line(R"(^\.B[IR]? )");
  const std::regex font_change(R"(\\f[BIRP]|")");
  const std::regex minus(R"(\\-)");
  const std::regex blanks(" +");
  std::vector<std::string> entries;
  size_t start = 0;
  while (start < commands.size()) {
    size_t end = commands.find('\n', start);
    if (end == std::string::npos) end = commands.size();
    std::string line = commands.substr(start, end - start);
    start = end + 1;
    if (line.rfind(".B", 0) != 0) continue;
    line = std::regex_replace(line, font_line, "");
    line = std::regex_replace(line, font_change, "");
    line = std::regex_replace(line, minus, "-");
    entries.push_back(std::regex_replace(line, blanks, " "));
  }
  for (int i = 0; command_usage(i) != nullptr; ++i) {
    const std::string usage = command_usage(i);
    const std::string word = usage.substr(0, usage.find(' '));
    const std::string takes = usage.size() > word.size() ? usage.substr(word.size() + 1) : "";
    bool found = false;
    for (const std::string& entry : entries) {
      const std::set<std::string> names = names_in(entry);
      found = found || (names.count(word) != 0 && entry.find(takes) != std::string::npos);
    }
    EXPECT_TRUE(found) << "no entry of the manual reads " << usage;
  }
}

TEST_F(DocsTest, ManualAndReferenceListTheDefaultKeysAndEveryKeyFunction) {
  std::string keys_in_manual = section(manual, ".SH KEYS");
  std::string keys_in_reference = section(reference, "## Default keys");
  init_key_bindings();
  int bound = 0;
  for (int code = 0; code < KEY_CODES; ++code) {
    if (key_bindings[code].function == nullptr) continue;
    ++bound;
    std::string name = key_name_of(code);
    std::string function = key_function_name(key_bindings[code].function);
    SCOPED_TRACE(name + " " + function);
    EXPECT_TRUE(one_line_names(keys_in_manual, name, function)) << "not in the manual";
    EXPECT_TRUE(one_line_names(keys_in_reference, name, function)) << "not in commands.md";
  }
  EXPECT_GT(bound, 0);

  std::set<std::string> in_manual = names_in(manual);
  std::set<std::string> in_reference = names_in(reference);
  for (const KeyFunctionRow& row : key_functions) {
    EXPECT_TRUE(in_manual.count(row.name)) << row.name << " not in the manual";
    EXPECT_TRUE(in_reference.count(row.name)) << row.name << " not in commands.md";
  }
}

TEST_F(DocsTest, ShellFunctionsGoToTheDirectoryHandedBackWhateverItsName) {
  const std::string readme = read_source("README.md");
  struct Shell {
    const char* program;
    const char* opener;
    const char* closer;
    // Stands in for zenlo: writes what QUIT would hand back, when there is any.
    const char* stub;
    const char* show_pwd;
  };
  const char* posix_stub =
      "zenlo() { [ -z \"$TO\" ] || printf '%s\\n' \"$TO\" > \"${1#--choose-dir=}\"; }";
  const char* fish_stub =
      "function zenlo; test -z \"$TO\"; or printf '%s\\n' $TO > "
      "(string replace -- --choose-dir= '' $argv[1]); end";
  const Shell shells[] = {
      {"/bin/bash", "zcd() {", "}", posix_stub, "printf '%s' \"$PWD\""},
      {"/usr/bin/zsh", "zcd() {", "}", posix_stub, "printf '%s' \"$PWD\""},
      {"/usr/bin/fish", "function zcd", "end", fish_stub, "printf '%s' $PWD"},
  };
  TempDir dir;
  char buffer[PATH_MAX];
  const std::string top = realpath(dir.path().c_str(), buffer) != nullptr ? buffer : dir.path();
  // "nl" stands beside "nl\n": dropping the newline lands in the wrong one.
  for (const char* name : {"nl\n", "nl", "a\nb"}) dir.make_dir(name);
  struct Case {
    std::string handed_back;  // "" when nothing is written
    std::string lands_in;
  };
  const Case cases[] = {{top + "/nl\n", top + "/nl\n"}, {top + "/a\nb", top + "/a\nb"}, {"", top}};

  for (const Shell& shell : shells) {
    SCOPED_TRACE(shell.program);
    std::string function = shell_function(reference, shell.opener, shell.closer);
    ASSERT_NE(function, "");
    EXPECT_EQ(shell_function(manual, shell.opener, shell.closer), function) << "the manual differs";
    if (std::string(shell.opener) == "zcd() {") {
      EXPECT_EQ(shell_function(readme, shell.opener, shell.closer), function)
          << "the README differs";
    }
    if (access(shell.program, X_OK) != 0) continue;  // not installed here
    std::ofstream(dir.file("script")) << function << shell.stub << "\ncd " << top << "\nzcd\n"
                                      << shell.show_pwd << "\n";
    for (const Case& c : cases) {
      SCOPED_TRACE(c.handed_back);
      setenv("TO", c.handed_back.c_str(), 1);
      // A home of the test's own: fish makes its config and data directories
      // there, and as root it would make the pinned home that must not exist.
      std::string command = "HOME=" + dir.path() + " XDG_CONFIG_HOME=" + dir.file("config") +
                            " XDG_DATA_HOME=" + dir.file("data") + " " + shell.program + " " +
                            dir.file("script") + " > " + dir.file("out") + " 2>&1";
      EXPECT_EQ(std::system(command.c_str()), 0);
      std::ifstream in(dir.file("out"), std::ios::binary);
      std::string landed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(landed, c.lands_in);
    }
    unsetenv("TO");
  }
}
