#include "core/line_table.h"

#include "core/globals.h"
#include "dirlist/entry_lines.h"

LineTable::Line& LineTable::build(int index) {
  const auto at = static_cast<size_t>(index);
  Line& line = lines_[at];
  if (built_[at] == 0) {
    built_[at] = 1;
    line.typed.fill(false);
    // A line past the entries (the no-files line, or one a test fills in)
    // starts empty; the entries' own lines are formatted from file_table.
    if (index < file_count)
      format_entry_line(line.text.data(), index);
    else
      line.text[0] = '\0';
  }
  return line;
}

char* LineTable::operator[](int index) { return build(index).text.data(); }

bool* LineTable::typed(int index) { return build(index).typed.data(); }

void LineTable::reset(int count) {
  const auto n = static_cast<size_t>(count < 0 ? 0 : count);
  lines_.resize(n);
  built_.assign(n, 0);
}

bool* TypedMarks::operator[](int index) { return line_table.typed(index); }
