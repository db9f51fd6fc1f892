#include "core/line_table.h"

#include "core/globals.h"

LineTable::Line& LineTable::build(int index) {
  std::unique_ptr<Line>& slot = lines_[static_cast<size_t>(index)];
  if (slot == nullptr) {
    slot = std::make_unique<Line>();
    Line& line = *slot;
    line.typed.fill(false);
    // A line past the entries (the no-files line, or one a test fills in)
    // starts empty; the entries' own lines are formatted from file_table.
    if (index < file_count && formatter_ != nullptr)
      formatter_(line.text.data(), index);
    else
      line.text[0] = '\0';
  }
  return *slot;
}

char* LineTable::operator[](int index) { return build(index).text.data(); }

bool* LineTable::typed(int index) { return build(index).typed.data(); }

void LineTable::reset(int count) {
  const auto n = static_cast<size_t>(count < 0 ? 0 : count);
  lines_.clear();
  lines_.resize(n);
}

bool* TypedMarks::operator[](int index) { return line_table.typed(index); }
