// The display lines of the list, one per entry of file_table at the same
// index, each with the marks of its typed columns. A line is formatted the
// first time something reads it, so a directory of any size shows its first
// page without formatting the rest; what a read returns is the same as an
// eager rebuild would have given.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/limits.h"

// Writes the display line of entry index of file_table (LINE_SIZE bytes with
// the NUL). The format belongs to the list, above this state: start-up
// installs it (install_line_format of dirlist/entry_lines).
using LineFormatter = void (*)(char* dest, int index);

class LineTable {
 public:
  // The routine that formats an entry's line when it is first read; reset()
  // keeps it. Without one, every line starts empty.
  void set_formatter(LineFormatter formatter) { formatter_ = formatter; }

  // The line at index (0 <= index < size()), formatted first (with no column
  // typed) when no one has read it since the last reset. LINE_SIZE bytes.
  char* operator[](int index);

  // The typed marks of the line at index, one per byte of the line.
  bool* typed(int index);

  // True when the line has been read (and so may hold typed text).
  bool built(int index) const { return lines_[static_cast<size_t>(index)] != nullptr; }

  // count lines, none formatted yet.
  void reset(int count);

  int size() const { return static_cast<int>(lines_.size()); }

 private:
  struct Line {
    std::array<char, LINE_SIZE> text;
    std::array<bool, LINE_SIZE> typed;
  };
  Line& build(int index);

  // Only lines that were read take memory: the rows shown and edited.
  std::vector<std::unique_ptr<Line>> lines_;
  LineFormatter formatter_ = nullptr;
};

// line_typed[i] is line_table.typed(i).
struct TypedMarks {
  bool* operator[](int index);
};
