// Zenlo's shared state. Every part reads and writes these directly; each
// variable has one fixed meaning, given beside it. reset_globals() restores
// the values of program load, so that tests start from a known state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/limits.h"
#include "core/line_table.h"
#include "core/name_store.h"
#include "core/switches.h"

// One directory entry.
struct FileEntry {
  uint8_t attribute;  // 0x01 read-only, 0x02 hidden, 0x04 system, 0x10 directory, 0x20 archive
  uint16_t time;      // DOS time word: hour 15-11, minute 10-5, seconds/2 4-0
  uint16_t date;      // DOS date word: year-1980 15-9, month 8-5, day 4-0
  uint64_t size;      // bytes; VANISHED_SIZE marks an entry that has gone, UNREADABLE_SIZE one
                      // whose data could not be read
  // The name exactly as the system reports it (".." for the parent), kept
  // in file_names; empty in an entry made blank.
  const char* name = "";
};

constexpr uint64_t VANISHED_SIZE = ~uint64_t{0};
// No file has it (a size is a signed 64-bit number), and the size sort,
// which compares sizes as signed, puts it below every other: entries of
// unknown size stay together at the end, behind the vanished ones.
constexpr uint64_t UNREADABLE_SIZE = uint64_t{1} << 63;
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

// The directory current_dir named when it was last set: device and inode,
// both 0 while current_dir has not been set from the system.
struct DirIdentity {
  uint64_t device;
  uint64_t inode;
};

// The variables are written once each, in the lists below: the header
// declares them from the lists, globals.cpp defines and resets them from the
// lists, and init_defaults gives the scalars their start-up values from the
// last column (KEEP: left to the part that sets it, such as the screen's
// size, the cursor or the list).

// --- Tables of the list, written by hand for their types ---
// The tables grow with the directory. file_table holds at least file_count
// entries; line_table holds a line per entry, or the no-files line alone.
// file_names holds the entries' names and is emptied with the table when a
// scan rebuilds it: the name of an entry copied before a scan is gone after it.
extern std::vector<FileEntry> file_table;  // listed entries in display order

// A prefix command of the last batch that failed, with the name of the entry
// it ran on (the list may be sorted or read again since).
struct FailedCommand {
  std::string name;
  std::string command;
};
extern std::vector<FailedCommand> failed_commands;  // the last batch's, in the order they ran
extern NameStore file_names;                        // the names of file_table's entries
extern LineTable line_table;                        // display line of the entry at the same index
// Which columns of each display line hold text the user put there: typed,
// or placed by EXEC, EXEC/ZENLO or a "?" recall. line_typed[i][k] belongs to
// line_table[i][k]; editing moves the marks with the text, and a rebuild of
// the line clears them. Only marked columns can form a prefix command, so
// text that Zenlo wrote (a name, a size) never runs as one.
extern TypedMarks line_typed;
extern KeyBinding key_bindings[KEY_CODES];  // function and argument text of each key code

// --- Texts: X(name, extent), empty at load ---
// clang-format off
#define ZENLO_TEXTS(X) \
  X(command_line, [COMMAND_LINE_SIZE])      /* text of the command line behind the arrow */ \
  X(current_dir, [PATH_SIZE])               /* current directory, ending with '/' */ \
  X(file_pattern, [PATTERN_SIZE])           /* file name pattern (selection expression), upper case */ \
  X(reserved_text, [2][RESERVED_SIZE])      /* texts of the RESERVED1 and RESERVED2 lines */ \
  X(retrieve_ring, [RING_SLOTS][RING_SIZE]) /* last executed command lines, newest first */ \
  X(last_prefix, [PREFIX_SIZE])             /* the last prefix command, repeated by "=" */ \
  X(result_text, [RESERVED_SIZE])           /* what a command did, shown behind the status fields (status_result) */

// --- Scalars: X(type, name, value at load, value at start-up) ---
#define ZENLO_SCALARS(X) \
  /* Directory list */ \
  X(int, file_count, 0, KEEP)          /* valid entries in file_table */ \
  X(int, status_file_count, 0, KEEP)   /* "Files" on the status line: file_count at the end of the last scan */ \
  X(uint64_t, total_size, 0, KEEP)     /* sum of the sizes of the listed entries that have not vanished */ \
  X(int, scan_status, 0, KEEP)         /* result of the last change of directory: 0 = success */ \
  X(DirIdentity, current_dir_identity, DirIdentity{}, KEEP) /* what current_dir named when set */ \
  X(DirIdentity, listed_dir_identity, DirIdentity{}, KEEP) /* the directory file_table was read from; 0s when none */ \
  X(EntryCompare, sort_compare, nullptr, KEEP) /* comparison of the last sort; nullptr = scan order */ \
  X(int, sort_by_name_next, 1, KEEP)   /* next SNAMEEXT sorts by name (1) or by extension (0) */ \
  X(int, top_line, 0, KEEP)            /* index of the entry shown on the first file row */ \
  /* Screen and cursor */ \
  X(int, screen_rows, 0, KEEP)         /* text rows of the terminal (at least 5) */ \
  X(int, screen_cols, 0, KEEP)         /* columns of the terminal; the layout takes 80 or more */ \
  X(int, screen_too_small, 0, KEEP)    /* fewer than 5 rows: only a line saying so is shown */ \
  X(int, command_row, 0, KEEP)         /* row of the command line, screen_rows - 1 */ \
  X(int, last_file_row, 0, KEEP)       /* last row available to the file area */ \
  X(int, last_listed_row, 0, KEEP)     /* last row that shows an entry (2 when none) */ \
  X(int, cursor_col, 0, KEEP)          /* cursor column, 1..79 */ \
  X(int, cursor_row, 0, KEEP)          /* cursor row */ \
  X(int, saved_col, 0, KEEP)           /* position remembered by CURSORHOME and CURSORFLIP */ \
  X(int, saved_row, 0, KEEP) \
  X(int, insert_mode, 0, KEEP)         /* 1 insert, 0 overstrike */ \
  X(int, reserved_count, 0, 0)         /* reserved lines in use, 0..2 */ \
  X(int, status_end_col, 0, 0)         /* last column the status text reached when painted */ \
  X(const char*, status_notice, nullptr, KEEP) /* shown on the status line instead, until the first key */ \
  X(const char*, status_result, nullptr, KEEP) /* shown behind the status fields where room is left, until the first key */ \
  /* Colours: 0..15, + BLINK */ \
  X(int, color_arrow, 0, MAGENTA)      /* ARROW: the "====>" arrow */ \
  X(int, color_cmdline, 0, WHITE)      /* CMDLINE: the command-line text */ \
  X(int, color_cursormode, 0, LIGHTBLUE) /* CURSORMODE: the Insert/Overstrike indicator */ \
  X(int, color_filearea, 0, YELLOW)    /* FILEAREA: the display lines */ \
  X(int, color_header, 0, WHITE)       /* HEADER: path and title on row 1 */ \
  X(int, color_reserved, 0, GREEN)     /* RESERVED: column titles and reserved lines */ \
  X(int, color_status, 0, RED)         /* STATUS: the status text */ \
  X(int, color_working, 0, WHITE + BLINK) /* WORKING: the WORKING indicator */ \
  X(int, color_pending, 0, WHITE)      /* PENDING: a pending command's typed columns, in reverse video */ \
  X(int, color_failed, 0, LIGHTRED)    /* FAILED: the status behind the run mark of a command that failed */ \
  /* Keyboard and commands; the switches are listed in core/switches.h */ \
  X(KeyCode, current_key, 0, KEEP)     /* the key being dispatched */ \
  X(int, retrieve_index, 0, 0)         /* ring slot that the next RETRIEVE shows */ \
  X(int, quit_requested, 0, 0)         /* QUIT was given; the key loop ends */ \
  /* Command result flags */ \
  X(int, screen_dirty, 0, KEEP)        /* repaint the whole screen after the command */ \
  X(int, pause_pending, 0, KEEP)       /* text was written on the plain screen; wait for a key first */ \
  X(int, area_dirty, 0, KEEP)          /* repaint the file area after the command */ \
  X(int, list_moved, 0, KEEP)          /* the command line moved or rebuilt the list */ \
  X(int, batch_held, 0, KEEP)          /* the command line put commands on lines: they wait for the next ENTER */
// clang-format on

#define ZENLO_DECLARE_TEXT(name, extent) extern char name extent;
ZENLO_TEXTS(ZENLO_DECLARE_TEXT)
#undef ZENLO_DECLARE_TEXT

#define ZENLO_DECLARE_SCALAR(type, name, load, start) extern type name;
ZENLO_SCALARS(ZENLO_DECLARE_SCALAR)
#undef ZENLO_DECLARE_SCALAR

// The switches, from their list (core/switches.h).
#define ZENLO_DECLARE_SWITCH(word, name, start, redo, help) extern int name;
ZENLO_SWITCHES(ZENLO_DECLARE_SWITCH)
#undef ZENLO_DECLARE_SWITCH

// Restores every variable above to its value at program load (all zero or
// empty, sort_by_name_next 1), releasing any argument texts of bindings.
void reset_globals();

// Gives every scalar its value at start-up, as the last column of the list
// says; those marked KEEP stay as they are.
void set_start_values();
