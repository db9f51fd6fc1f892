#include "commands/batch_check.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

#include "commands/interpreter.h"
#include "commands/prefix_expansion.h"
#include "core/globals.h"
#include "core/limits.h"
#include "dirlist/typed_commands.h"
#include "keyboard/read_key.h"
#include "platform/file_system.h"
#include "platform/platform.h"
#include "screen/painting.h"
#include "textutil/display_text.h"

namespace {

// The lines a batch runs: those in view, or all with GLOBAL ON (as
// process_prefix_commands picks them).
int first_in_view() { return std::max(top_line, 0); }
int last_in_view() { return std::min(top_line + last_listed_row - FIRST_FILE_ROW, file_count - 1); }
bool in_view(int index) { return index >= first_in_view() && index <= last_in_view(); }

// The command that line index runs when the batch reaches it, given the
// last prefix command by then, which it then becomes: false when it runs
// none.
bool line_command(int index, std::string* last, std::string* text) {
  char command[PREFIX_SIZE];
  if (!command_of_line(index, last->c_str(), command)) return false;
  *text = command;
  *last = *text;
  return true;
}

std::string label(const PlannedCommand& command) {
  if (command.index < 0) return "the command line";
  return plain_safe_text(file_table[command.index].name);
}

// --- Targets of mv, cp and ln.

// The words of a shown command, as the shell reads them; false when it is
// more than one simple command of plain words (an operator, a redirection,
// an expansion, a glob, a comment), which is not judged.
bool simple_words(const std::string& text, std::vector<std::string>* words) {
  std::string word;
  bool in_word = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t') {
      if (in_word) words->push_back(word);
      word.clear();
      in_word = false;
      continue;
    }
    if (!in_word && (c == '#' || c == '~')) return false;
    in_word = true;
    if (c == '\'') {
      const size_t end = text.find('\'', i + 1);
      if (end == std::string::npos) return false;
      word.append(text, i + 1, end - i - 1);
      i = end;
    } else if (c == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '$' || text[i] == '`') return false;
        if (text[i] == '\\' && i + 1 < text.size() && std::strchr("$`\"\\", text[i + 1])) ++i;
        word += text[i];
      }
      if (i >= text.size()) return false;
    } else if (c == '\\') {
      if (i + 1 >= text.size()) return false;
      word += text[++i];
    } else if (std::strchr(";&|<>()$`*?[{}\n", c) != nullptr) {
      return false;
    } else {
      word += c;
    }
  }
  if (in_word) words->push_back(word);
  return true;
}

std::string absolute(const std::string& path) {
  std::filesystem::path p = path[0] == '/' ? path : std::string(current_dir) + path;
  std::string normal = p.lexically_normal().string();
  if (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

// What one command reads and writes: for mv, cp and ln, the operands
// before the last, and the last (or the names inside it, when it is a
// directory). Options are words that begin with '-' before "--"; no option
// is read further (so "-t dir" is not understood).
struct Effects {
  std::vector<std::string> reads;
  std::vector<std::string> writes;
};

bool target_effects(const std::string& shown, Effects* effects) {
  std::vector<std::string> words;
  if (!simple_words(shown, &words) || words.empty()) return false;
  const std::string& program = words[0];
  const std::string base = program.substr(program.rfind('/') + 1);
  if (base != "mv" && base != "cp" && base != "ln") return false;
  std::vector<std::string> operands;
  bool options_end = false;
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (!options_end && w == "--") {
      options_end = true;
    } else if (!options_end && w.size() > 1 && w[0] == '-') {
      continue;
    } else if (!w.empty()) {
      operands.push_back(w);
    }
  }
  if (operands.size() < 2) return false;
  const std::string target = absolute(operands.back());
  const bool into = operands.back().back() == '/' || file_system().is_directory(target.c_str());
  for (size_t i = 0; i + 1 < operands.size(); ++i) {
    const std::string source = absolute(operands[i]);
    effects->reads.push_back(source);
    effects->writes.push_back(into ? absolute(target + "/" + source.substr(source.rfind('/') + 1))
                                   : target);
  }
  return true;
}

void target_warnings(const std::vector<const PlannedCommand*>& run,
                     std::vector<std::string>* warnings) {
  // Looked up by path, so that a long batch costs no more than its paths.
  std::map<std::string, size_t> last_writer;
  for (size_t j = 0; j < run.size(); ++j) {
    Effects effects;
    if (!target_effects(run[j]->shown, &effects)) continue;
    const std::string second = label(*run[j]);
    for (const std::string& path : effects.reads) {
      auto writer = last_writer.find(path);
      if (writer == last_writer.end()) continue;
      const size_t i = writer->second;
      const std::string first = label(*run[i]);
      const std::string taken = plain_safe_text(path.c_str());
      std::string back;
      Effects earlier;
      target_effects(run[i]->shown, &earlier);
      for (const std::string& written : effects.writes)
        if (std::find(earlier.reads.begin(), earlier.reads.end(), written) != earlier.reads.end())
          back = written;
      if (!back.empty()) {
        warnings->push_back("Swap: " + second + " takes " + taken + ", which " + first +
                            " has just written, and writes " + plain_safe_text(back.c_str()) +
                            ", which " + first + " took: in turn they swap nothing, and what " +
                            taken + " held is lost");
      } else {
        warnings->push_back("Chain: " + second + " takes " + taken + ", which " + first +
                            " has just written (not what it holds now)");
      }
    }
    for (const std::string& path : effects.writes) {
      auto writer = last_writer.find(path);
      if (writer != last_writer.end() && writer->second != j) {
        warnings->push_back(label(*run[writer->second]) + " and " + second + " both write " +
                            plain_safe_text(path.c_str()));
      }
      last_writer[path] = j;
    }
  }
}

// --- A / that looks like a code but is none.

bool is_code_letter(char c) { return std::strchr("DNETdnet", c) != nullptr; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A / followed by code letters and then other letters stays as typed
// ("/Dsub", "/NBAK"). A path that exists ("/tmp", "/dev/null") is meant as
// typed and is not mentioned.
void literal_slash_warnings(const PlannedCommand& command, std::vector<std::string>* warnings) {
  if (!slashoption_on) return;
  const std::string& text = command.typed;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '/') continue;
    if (i + 1 < text.size() && text[i + 1] == '/') {
      ++i;  // "//" is one plain /
      continue;
    }
    if (i > 0 && text[i - 1] == '\\') continue;
    size_t end = i + 1;
    while (end < text.size() && is_letter(text[end])) ++end;
    if (end == i + 1 || !is_code_letter(text[i + 1])) continue;
    bool all_codes = true;
    for (size_t k = i + 1; k < end; ++k) all_codes = all_codes && is_code_letter(text[k]);
    if (all_codes) continue;
    size_t start = i;
    // The word it is in, as far as a path can reach: "2>/dev/null" means
    // /dev/null.
    while (start > 0 && std::strchr(" \t<>|;&()='\"", text[start - 1]) == nullptr) --start;
    const std::string path = text.substr(start, end - start);
    EntryData data;
    if (file_system().path_data(absolute(path).c_str(), &data)) continue;
    const std::string piece = text.substr(i, end - i);
    warnings->push_back(label(command) + ": " + plain_safe_text(piece.c_str()) +
                        " stays as typed: no code (codes are D, N, E and T only; write \"/" +
                        text[i + 1] + "\"" + plain_safe_text(piece.substr(2).c_str()) +
                        " for a code and letters)");
  }
}

}  // namespace

BatchPlan plan_batch(const std::string& command_line_text) {
  BatchPlan plan;
  if (!command_line_text.empty())
    plan.commands.push_back({-1, command_line_text, command_line_text, "", true});
  const int first = global_on ? 0 : first_in_view();
  const int last = global_on ? file_count - 1 : last_in_view();
  std::string last_command = last_prefix;
  for (int index = first; index <= last; ++index) {
    std::string text;
    if (!line_command(index, &last_command, &text)) continue;
    PrefixExpansion expanded = expand_prefix_command(text.c_str(), index);
    plan.commands.push_back(
        {index, expanded.shown, text, expanded.refusal, global_on == 0 || in_view(index)});
  }
  if (!global_on) {
    for (int index = 0; index < file_count; ++index)
      if (!in_view(index) && holds_command(index)) ++plan.off_screen;
  }
  return plan;
}

std::vector<std::string> batch_warnings(const BatchPlan& plan) {
  std::vector<std::string> warnings;
  std::vector<const PlannedCommand*> run;
  for (const PlannedCommand& command : plan.commands) {
    if (command.index < 0) {
      run.push_back(&command);
      continue;
    }
    literal_slash_warnings(command, &warnings);
    if (!command.refusal.empty()) {
      // The reason reads "Not run: ...".
      warnings.push_back(label(command) + ": " + plain_safe_text(command.refusal.c_str()));
      continue;
    }
    if (!command.on_screen)
      warnings.push_back(label(command) + " is not on screen; it runs as GLOBAL is ON");
    run.push_back(&command);
  }
  target_warnings(run, &warnings);
  if (plan.off_screen > 0) {
    warnings.push_back(std::to_string(plan.off_screen) +
                       (plan.off_screen == 1 ? " line holds a command" : " lines hold commands") +
                       " that will not run: not on screen, and GLOBAL is OFF");
  }
  return warnings;
}

int show_batch(const BatchPlan& plan, int exempt) {
  begin_plain_output();
  std::string text = "What the next ENTER runs, in this order:\n";
  int count = 0;
  for (const PlannedCommand& command : plan.commands) {
    if (!command.refusal.empty()) continue;
    text += "  " + label(command) + ": >>> " + plain_safe_text(command.shown.c_str());
    if (command.index >= 0 && command.index == exempt) {
      text += "   (this key's own: it runs in any case)";
    } else {
      ++count;
    }
    text += "\n";
  }
  if (count == 0 && exempt < 0) text += "  nothing\n";
  const std::vector<std::string> warnings = batch_warnings(plan);
  if (!warnings.empty()) {
    text += "\nWarnings:\n";
    for (const std::string& warning : warnings) text += "  " + warning + "\n";
  }
  platform().plain_write(text.c_str());
  return count;
}

bool ask_to_run(int count) {
  const std::string question =
      "\nRun " + std::to_string(count) + (count == 1 ? " command" : " commands") + "? (y/N) ";
  platform().plain_write(question.c_str());
  KeyEvent answer{};
  const bool yes = read_fresh_key(&answer) && (answer.code == 'y' || answer.code == 'Y');
  platform().plain_write(yes ? "y\n" : "n\n");
  return yes;
}

void show_batch_check() { show_batch(plan_batch()); }

void CHECK() {
  screen_dirty = 0;
  pause_pending = 0;
  show_batch_check();
  pause_if_needed();
  paint_screen();
  platform().set_cursor_shape(insert_mode ? CURSOR_BLOCK : CURSOR_NORMAL);
  platform().move_cursor(cursor_col, cursor_row);
}
