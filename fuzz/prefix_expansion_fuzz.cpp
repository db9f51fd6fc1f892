// Prefix expansion with hostile names, directories and command texts, judged
// by the real shells: dash and bash run the expansion inside a sandbox
// (shell_sandbox.cpp: fuzzer-written text is code) where every command is a
// printer that records its name and arguments. A line the expansion refuses
// runs nothing and is done. Otherwise, under each shell, with the pieces in
// the environment as Zenlo puts them there:
//
//  1. References are read as references. The text runs with each piece
//     replaced by a placeholder (".ZNLQ1Q.", ...: letters and dots, which no
//     quoting or position changes) and again with each ${ZNL_k} of the text
//     replaced by its placeholder written out. Both must do the same: a
//     reference written for the wrong quotes (one left inside '...', a
//     '"${ZNL_k}"' where no quote was open) is text in one and the
//     placeholder in the other.
//  2. What runs is what the echo line shows: the shown text, each piece in
//     place and quoted for where it stands, must do what the expansion does
//     with the real pieces. Where the expansion took the quoting round a
//     code wrongly, a name with blanks, quotes, ; or $( ) splits, runs or
//     reads otherwise in one of the two.
//  3. Names are data: with the real pieces the expansion must do exactly
//     what it does with the placeholders, each placeholder read back as its
//     piece, since a value is never read as syntax. This is checked only
//     where the typed text cannot itself look at a value (no $, `, case,
//     patterns, test with [, or the special built-ins that read numbers or
//     options), and where no piece can name a program or an existing file:
//     each reference is a word of its own, the directory is under
//     /zenlo-fuzz/, which does not exist, and an input whose extension could
//     be a command's name (the printer stands for every program in PATH) or
//     whose name begins with a dot is left to the first two checks.
//  4. The shells agree: where the placeholders make dash and bash do the
//     same, the real pieces must too (where check 3 is made: the shells
//     differ on patterns, such as whether .* matches . and ..).
//
// A run that any shell does not finish in time is left alone, as are texts
// that use the reserved names or the placeholders themselves, and texts that
// read the clock, random numbers or the line number.
//
// Input: a flags byte (bit 0: SLASHOPTION, bit 1: RELATIVE), then the name,
// the directory and the command text, separated by NULs.
//
// ZENLO_FUZZ_EXPANSION_WORDS=0 in the environment leaves the shells out
// (only the expansion itself runs).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands/prefix_expansion.h"
#include "core/globals.h"
#include "fuzz_support.h"
#include "shell_oracle.h"
#include "textutil/strings.h"

namespace {

bool shells_checked() {
  static const bool on = [] {
    const char* text = std::getenv("ZENLO_FUZZ_EXPANSION_WORDS");
    return text == nullptr || std::strcmp(text, "0") != 0;
  }();
  return on;
}

bool holds_any(const std::string& text, std::initializer_list<const char*> parts) {
  for (const char* part : parts)
    if (text.find(part) != std::string::npos) return true;
  return false;
}

// The built-ins that stay themselves would make the runs see the world; they
// become the printer too, named by their first argument.
std::string printer_functions(OracleShell shell) {
  std::vector<const char*> names = {
      "echo", "printf", "test", "cd", "pwd",  "kill",    "type", "command", "umask",  "ulimit",
      "wait", "jobs",   "fg",   "bg", "hash", "getopts", "read", "alias",   "unalias"};
  if (shell == OracleShell::BASH)
    for (const char* name :
         {"builtin", "enable", "help",    "history",  "dirs",    "pushd",   "popd",      "disown",
          "suspend", "logout", "compgen", "complete", "compopt", "caller",  "bind",      "shopt",
          "fc",      "let",    "declare", "typeset",  "local",   "mapfile", "readarray", "source"})
      names.push_back(name);
  std::string text;
  for (const char* name : names)
    text += std::string(name) + "() { /tmp/bin/.print " + name + " \"$@\"; }; ";
  return text + "\n";
}

std::string placeholder(size_t k) { return ".ZNLQ" + std::to_string(k + 1) + "Q."; }

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// Every reference is a word of its own (empty quotes beside it aside), so
// that no value completes typed text into the name of something that exists.
bool references_stand_alone(const std::string& text) {
  const std::string t = replaced(replaced(text, "''", ""), "\"\"", "");
  auto apart = [&](size_t at) { return at >= t.size() || std::strchr(" \t\n;&|()<>", t[at]); };
  for (size_t at = 0; (at = t.find("${ZNL_", at)) != std::string::npos; ++at) {
    const size_t end = t.find("}\"", at);
    if (at < 1 || t[at - 1] != '"' || end == std::string::npos || !(at < 2 || apart(at - 2)) ||
        !apart(end + 2))
      return false;
  }
  return true;
}

struct Runs {
  ShellRun real;          // the expansion with the pieces
  ShellRun placeholders;  // the expansion with the placeholders as pieces
  ShellRun written;       // the placeholders written into the text
  ShellRun shown;         // the echo line's text
};

// Commands of a pipeline or in the background run at once: their records
// are compared as a set, and their output, which they write in any order,
// only where nothing runs at once.
bool concurrent = false;

bool same(const ShellRun& a, const ShellRun& b, bool with_status = true) {
  auto sorted = [](std::vector<std::vector<std::string>> commands) {
    std::sort(commands.begin(), commands.end());
    return commands;
  };
  return sorted(a.commands) == sorted(b.commands) && (concurrent || a.output == b.output) &&
         (!with_status || a.status == b.status);
}

std::string describe(const ShellRun& run) {
  std::string text = "status " + std::to_string(run.status) + ", output " + printable(run.output);
  for (const auto& words : run.commands) {
    text += "\n      ";
    for (const std::string& word : words) text += "[" + printable(word) + "]";
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<std::string> parts(1);
  for (size_t i = 1; i < size; ++i) {
    if (data[i] == '\0') {
      parts.emplace_back();
    } else {
      parts.back() += static_cast<char>(data[i]);
    }
  }
  parts.resize(3);
  const std::string name = parts[0];
  std::string directory = "/zenlo-fuzz/" + parts[1];
  const std::string command = parts[2];
  // Names hold no '/'; the tables and lines bound the rest.
  if (name.empty() || name.find('/') != std::string::npos || name.size() > NAME_SIZE - 2 ||
      command.size() > LINE_SIZE - 1 || directory.size() > 400)
    return 0;
  if (directory.back() != '/') directory += '/';

  reset_globals();
  slashoption_on = (data[0] & 1) != 0 ? 1 : 0;
  relative_on = (data[0] & 2) != 0 ? 1 : 0;
  // The table grows with the directory: it starts empty.
  file_table.resize(1);
  file_table[0].name = file_names.keep(name.c_str());
  copy_text(current_dir, directory.c_str(), sizeof current_dir);
  file_count = 1;

  const PrefixExpansion result = expand_prefix_command(command.c_str(), 0);
  if (!result.refusal.empty() || !shells_checked()) return 0;
  if (holds_any(command + name + directory, {"ZNL"}) ||
      holds_any(command, {"times", "RANDOM", "random", "SECONDS", "EPOCH", "LINENO", "BASH", "HIST",
                          "proc"}))
    return 0;

  concurrent = holds_any(command, {"&", "|", "coproc"});
  Variables real, stand_ins;
  std::string written = result.text;
  for (size_t k = 0; k < result.pieces.size(); ++k) {
    real.emplace_back(piece_variable(k), result.pieces[k]);
    stand_ins.emplace_back(piece_variable(k), placeholder(k));
  }
  for (size_t k = result.pieces.size(); k-- > 0;)
    written = replaced(written, "${" + piece_variable(k) + "}", placeholder(k));

  const size_t dot = name.find('.');
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  const bool values_unseen =
      !holds_any(command, {"$", "`", "case", "[", "*", "?", "set", "export", "readonly", "exec",
                           "exit", "return", "shift", "break", "continue", "trap", "eval"}) &&
      name[0] != '.' && references_stand_alone(result.text) &&
      (extension.empty() ||
       extension.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                   "0123456789_.+-") != std::string::npos);

  auto fail = [&](const char* what, const char* shell, const char* one, const ShellRun& a,
                  const char* other, const ShellRun& b) {
    property_failed(what, std::string(shell) + ": command " + printable(command) + ", name " +
                              printable(name) + ", dir " + printable(directory) +
                              (slashoption_on ? ", SLASHOPTION ON" : ", OFF") +
                              (relative_on ? ", RELATIVE ON" : "") + "\n  text  " +
                              printable(result.text) + "\n  shown " + printable(result.shown) +
                              "\n  " + one + ": " + describe(a) + "\n  " + other + ": " +
                              describe(b));
  };

  Runs runs[2];
  const OracleShell shells[2] = {OracleShell::DASH, OracleShell::BASH};
  const char* labels[2] = {"dash", "bash"};
  for (int s = 0; s < 2; ++s) {
    const std::string functions = printer_functions(shells[s]);
    Runs& r = runs[s];
    r.real = run_in_sandbox(shells[s], functions + result.text, real);
    r.placeholders = run_in_sandbox(shells[s], functions + result.text, stand_ins);
    r.written = run_in_sandbox(shells[s], functions + written, stand_ins);
    r.shown = run_in_sandbox(shells[s], functions + result.shown, real);
    if (!r.real.ended || !r.placeholders.ended || !r.written.ended || !r.shown.ended) return 0;

    if (!same(r.placeholders, r.written))
      fail("a reference is not read as one", labels[s], "referred", r.placeholders, "written",
           r.written);
    if (!same(r.real, r.shown))
      fail("the echo line does not show what runs", labels[s], "runs", r.real, "shown", r.shown);
    if (values_unseen) {
      ShellRun read_back = r.placeholders;
      for (size_t k = 0; k < result.pieces.size(); ++k) {
        for (auto& words : read_back.commands)
          for (std::string& word : words) word = replaced(word, placeholder(k), result.pieces[k]);
        read_back.output = replaced(read_back.output, placeholder(k), result.pieces[k]);
      }
      if (!same(r.real, read_back))
        fail("a name is read as more than data", labels[s], "with the name", r.real,
             "with placeholders", read_back);
    }
  }
  if (values_unseen && same(runs[0].placeholders, runs[1].placeholders, false) &&
      !same(runs[0].real, runs[1].real, false))
    fail("dash and bash differ on the name alone", "dash and bash", "dash", runs[0].real, "bash",
         runs[1].real);
  return 0;
}
