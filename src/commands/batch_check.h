// What the next ENTER would run, shown before it runs: CHECK, and the
// question that CONFIRM ON asks.
#pragma once

#include <string>
#include <vector>

// One command of the batch, in the order the batch runs it.
struct PlannedCommand {
  int index;            // the line of the list; -1 for the command line's own
  std::string shown;    // as the echo line will show it
  std::string typed;    // the command text of the line ("=" resolved)
  std::string refusal;  // not empty: the line is refused and runs nothing
  bool on_screen;       // the line is in view (only GLOBAL ON runs others)
};

struct BatchPlan {
  std::vector<PlannedCommand> commands;
  // Lines holding a command that will not run because they are out of view
  // (GLOBAL OFF).
  int off_screen = 0;
};

// The prefix commands that the next ENTER would run, in their order, as
// process_prefix_commands would pick them now; command_line_text, when not
// empty, is listed first as the command line's own.
BatchPlan plan_batch(const std::string& command_line_text = {});

// The warnings about a plan: commands that write one target, rename chains
// and swaps (mv, cp and ln only), a / that stays literal although it looks
// like a code, refused lines, and lines out of view.
std::vector<std::string> batch_warnings(const BatchPlan& plan);

// Writes the plan and its warnings on the plain screen. exempt, a line
// index, is marked as one that runs in any case (an EXEC key's own line).
// Returns how many commands of the plan would run, exempt aside.
int show_batch(const BatchPlan& plan, int exempt = -1);

// Asks "Run n commands? (y/N)" below the listing: true only for y.
bool ask_to_run(int count);

// The command CHECK: the listing of what the next ENTER runs, on the plain
// screen; the ENTER that ran it runs no prefix command.
void show_batch_check();

// Key function: the same listing, the pause, and the screen back.
void CHECK();
