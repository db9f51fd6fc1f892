// Zenlo's shared state. Every part reads and writes these directly; each
// variable has one fixed meaning, given beside it. reset_globals() restores
// the values of program load, so that tests start from a known state.
#pragma once

#include <cstdint>
#include <vector>

#include "core/limits.h"
#include "core/line_table.h"

// One directory entry.
struct FileEntry {
  uint8_t attribute;     // 0x01 read-only, 0x02 hidden, 0x04 system, 0x10 directory, 0x20 archive
  uint16_t time;         // DOS time word: hour 15-11, minute 10-5, seconds/2 4-0
  uint16_t date;         // DOS date word: year-1980 15-9, month 8-5, day 4-0
  uint64_t size;         // bytes; VANISHED_SIZE marks an entry that has gone
  char name[NAME_SIZE];  // the name exactly as the system reports it (".." for the parent)
};

constexpr uint64_t VANISHED_SIZE = ~uint64_t{0};
constexpr uint8_t ATTR_READONLY = 0x01;
constexpr uint8_t ATTR_HIDDEN = 0x02;
constexpr uint8_t ATTR_SYSTEM = 0x04;
constexpr uint8_t ATTR_DIRECTORY = 0x10;
constexpr uint8_t ATTR_ARCHIVE = 0x20;

// A key function: no arguments, no result; it learns its key from current_key.
using KeyFunction = void (*)();

// The binding of one key code.
struct KeyBinding {
  KeyFunction function;  // bound key function, or nullptr
  char* argument;        // owned argument text (CMND, EXEC, EXEC/ZENLO only), or nullptr
};

// An entry comparison of the sort functions: true when a belongs before b.
using EntryCompare = bool (*)(const FileEntry& a, const FileEntry& b);

using KeyCode = int;

// --- Tables and texts of the list ---
// The tables grow with the directory. file_table holds at least file_count
// entries; line_table holds a line per entry, or the no-files line alone.
extern std::vector<FileEntry> file_table;  // listed entries in display order
extern LineTable line_table;               // display line of the entry at the same index
// Which columns of each display line hold text the user put there: typed,
// or placed by EXEC, EXEC/ZENLO or a "?" recall. line_typed[i][k] belongs to
// line_table[i][k]; editing moves the marks with the text, and a rebuild of
// the line clears them. Only marked columns can form a prefix command, so
// text that Zenlo wrote (a name, a size) never runs as one.
extern TypedMarks line_typed;
extern char command_line[COMMAND_LINE_SIZE];  // text of the command line behind the arrow

// --- Directory list ---
extern int file_count;         // valid entries in file_table
extern int status_file_count;  // "Files" on the status line: file_count at the end of the last scan
extern uint64_t total_size;    // sum of the sizes of the listed entries that have not vanished
extern char current_dir[PATH_SIZE];      // current directory, ending with '/'
extern char file_pattern[PATTERN_SIZE];  // file name pattern (selection expression), upper case
extern int scan_status;                  // result of the last change of directory: 0 = success
// The directory current_dir named when it was last set: device and inode,
// both 0 while current_dir has not been set from the system.
struct DirIdentity {
  uint64_t device;
  uint64_t inode;
};
extern DirIdentity current_dir_identity;
extern EntryCompare sort_compare;  // comparison of the last sort; nullptr = scan order
extern int sort_by_name_next;      // next SNAMEEXT sorts by name (1) or by extension (0)
extern int top_line;               // index of the entry shown on the first file row

// --- Screen and cursor ---
extern int screen_rows;      // text rows of the terminal
extern int command_row;      // row of the command line, screen_rows - 1
extern int last_file_row;    // last row available to the file area
extern int last_listed_row;  // last row that shows an entry (2 when none)
extern int cursor_col;       // cursor column, 1..79
extern int cursor_row;       // cursor row
extern int saved_col;        // position remembered by CURSORHOME and CURSORFLIP
extern int saved_row;
extern int insert_mode;                       // 1 insert, 0 overstrike
extern char reserved_text[2][RESERVED_SIZE];  // texts of the RESERVED1 and RESERVED2 lines
extern int reserved_count;                    // reserved lines in use, 0..2
extern const char* status_notice;  // shown on the status line instead, until the first key

// --- Colours: 0..15, +128 to blink ---
extern int color_arrow;       // ARROW: the "====>" arrow
extern int color_cmdline;     // CMDLINE: the command-line text
extern int color_cursormode;  // CURSORMODE: the Insert/Overstrike indicator
extern int color_filearea;    // FILEAREA: the display lines
extern int color_header;      // HEADER: path and title on row 1
extern int color_reserved;    // RESERVED: column titles and reserved lines
extern int color_status;      // STATUS: the status text
extern int color_working;     // WORKING: the WORKING indicator

// --- Keyboard, commands and switches ---
extern KeyBinding key_bindings[KEY_CODES];         // function and argument text of each key code
extern KeyCode current_key;                        // the key being dispatched
extern char retrieve_ring[RING_SLOTS][RING_SIZE];  // last executed command lines, newest first
extern int retrieve_index;                         // ring slot that the next RETRIEVE shows
extern char last_prefix[PREFIX_SIZE];              // the last prefix command, repeated by "="
extern int quit_requested;                         // QUIT was given; the key loop ends
extern int translate_on;                           // TRANSLATE: file names shown in lower case
extern int global_on;       // GLOBAL: prefix commands looked for in the whole list
extern int int2e_on;        // INT2E: host commands go to the resident shell
extern int keyboard101_on;  // KEYBOARD101: Ctrl-C is a key, not the break request
extern int hidden_on;       // HIDDEN: names that begin with a dot are listed too
extern int slashoption_on;  // SLASHOPTION: the /D /N /E /T codes of prefix commands

// --- Command result flags ---
extern int screen_dirty;   // repaint the whole screen after the command
extern int pause_pending;  // text was written on the plain screen; wait for a key first
extern int area_dirty;     // repaint the file area after the command
extern int list_moved;     // the command line moved or rebuilt the list

// Restores every variable above to its value at program load (all zero or
// empty, sort_by_name_next 1), releasing any argument texts of bindings.
void reset_globals();
