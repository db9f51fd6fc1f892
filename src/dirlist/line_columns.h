// The columns of a display line: which field stands where, how wide, under
// which title. The line format, the titles row and the Cmd-field check all
// read this one table, so a column changes in one row; another layout is
// another table for the same formatter.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/limits.h"

enum class Field : uint8_t {
  CMD,        // blank when built; what the user types there is a prefix command
  NAME,       // the name part of the listed name (".." for the parent)
  EXTENSION,  // the extension of the listed name
  SIZE,       // the size, "<DIR>", "<ERROR>" (unreadable), or the vanished mark in place of
              // size, date and time
  DATE,
  TIME,
  LONG_NAME,  // the whole name again when the name part or the extension fills its field
};

struct Column {
  Field field;
  int first;          // its first column (1-based)
  int width;          // in cells
  const char* title;  // on the titles row ("" for none)
  int title_first;    // the column the title starts in
};

using ColumnTable = std::span<const Column>;

// Each field starts where the one before it ends, with one exception: the
// size field is wider than its column when a size has more than seven
// digits, and pushes the fields behind it right by as much. A vanished
// entry's mark stands from the size column on in place of the size, the
// date and the time. The long name keeps one blank clear of whatever a
// wide field has pushed up to it.
inline constexpr Column LIST_COLUMNS[] = {
    {Field::CMD, 1, 10, "Cmd", 2},
    {Field::NAME, 11, 9, "Name", 11},
    {Field::EXTENSION, 20, 4, "Ext", 20},
    // " %7llu   ": the last digit in column 31, where the title ends.
    {Field::SIZE, 24, 11, "Size", 28},
    {Field::DATE, 35, 14, "Date", 38},  // "21-Dec-1991   "
    {Field::TIME, 49, 11, "Time", 51},  // " 9:05.30   "
    {Field::LONG_NAME, 60, 20, "", 0},
};

// The column of field in columns; the Cmd column, which every table starts
// with, for a field the table has none of.
constexpr const Column& column_of(ColumnTable columns, Field field) {
  for (const Column& column : columns)
    if (column.field == field) return column;
  return columns.front();
}

// The Cmd field is columns 1 to CMD_WIDTH of every line.
inline constexpr int CMD_WIDTH = column_of(LIST_COLUMNS, Field::CMD).width;

// A table the formatter can read: the Cmd field first, every column where
// the one before it ends, each field once, the last ending at LINE_LENGTH,
// the long name (when there is one) last, since it may run on to the end of
// the line, and each title inside its own column.
constexpr bool columns_fit_the_line(ColumnTable columns) {
  if (columns.empty() || columns.front().field != Field::CMD || columns.front().first != 1)
    return false;
  int next = 1;
  for (size_t i = 0; i < columns.size(); ++i) {
    const Column& column = columns[i];
    if (column.first != next || column.width <= 0) return false;
    for (size_t j = i + 1; j < columns.size(); ++j)
      if (columns[j].field == column.field) return false;
    if (column.field == Field::LONG_NAME && i + 1 != columns.size()) return false;
    const auto title = static_cast<int>(std::string_view(column.title).size());
    if (title > 0 &&
        (column.title_first < column.first || column.title_first + title > next + column.width))
      return false;
    next += column.width;
  }
  return next == LINE_LENGTH + 1;
}
static_assert(columns_fit_the_line(LIST_COLUMNS), "a column of LIST_COLUMNS is out of place");

// The titles row of a table: each title at its column, blanks between,
// nothing after the last title.
struct TitlesRow {
  char text[LINE_LENGTH + 1] = {};
};

constexpr TitlesRow titles_row(ColumnTable columns) {
  TitlesRow row;
  int end = 0;
  for (const Column& column : columns) {
    const std::string_view title(column.title);
    if (title.empty()) continue;
    for (int c = end; c < column.title_first - 1; ++c) row.text[c] = ' ';
    for (size_t k = 0; k < title.size(); ++k)
      row.text[column.title_first - 1 + static_cast<int>(k)] = title[k];
    end = column.title_first - 1 + static_cast<int>(title.size());
  }
  row.text[end] = '\0';
  return row;
}
