// Prefix commands typed into Cmd fields, EXEC and EXEC/ZENLO.
#pragma once

// Runs the command typed on each listed line (every line with GLOBAL on),
// in list order: the line is re-read and rebuilt with the run mark '*' in
// column 1. The command is the text of the line's typed columns (see
// line_typed), never what Zenlo wrote there. Lines with nothing typed, the
// ".." line and vanished entries are rebuilt and run nothing; "*" is passed
// over, "=" repeats last_prefix, "?" puts it back on the line as typed text.
// Ctrl-C stops the batch: once a command ends by an interrupt, or a break
// request reaches Zenlo between two lines, no further line runs, and those
// lines keep what was typed on them.
void process_prefix_commands();

// The command word FAILED: the failed commands of the last batch that ran
// any go back on their entries' lines, as typed, pending again.
void FAILED();

// Runs the prefix command of line index alone, as the batch would; true
// when an interrupt ended it.
bool run_prefix_line(int index);

// Key functions. Both put the argument text of current_key's binding on the
// line under the cursor (cut at the line's 80 characters) and run EXECUTE;
// EXEC_ZENLO on a directory enters it instead, by its name in the directory
// the process is in (one whose path is too long to know is not entered:
// the bell).
void EXEC();
void EXEC_ZENLO();
