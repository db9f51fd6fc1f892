#include "dirlist/entry_lines.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "core/globals.h"
#include "dirlist/line_columns.h"
#include "textutil/display_text.h"
#include "textutil/listed_name.h"
#include "textutil/strings.h"

// A month field of 0 or 13..15 cannot come from a real date but fits the
// four bits; it shows as "???" rather than reading past the table.
const char* const month_names[13] = {"???", "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

constexpr char NO_FILES_TEXT[] = "          ** No files match search criteria **";
// The message starts where names do, behind a blank Cmd field.
static_assert(std::string_view(NO_FILES_TEXT).find_first_not_of(' ') == CMD_WIDTH);

namespace {

constexpr char DIR_FIELD[] = "  <DIR>    ";
constexpr char UNREADABLE_FIELD[] = "  <ERROR>  ";
constexpr char VANISHED_TEXT[] = " ** Discarded, Renamed or Relocated **";

// The decimal digits of value at out, without a NUL; returns their count.
int put_decimal(char* out, uint64_t value) {
  char reversed[20];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (int i = 0; i < count; ++i) out[i] = reversed[count - 1 - i];
  return count;
}

// value in two columns, a blank before a single digit (value below 100).
void put_two(char* out, unsigned value, char lead) {
  out[0] = value >= 10 ? static_cast<char>('0' + value / 10) : lead;
  out[1] = static_cast<char>('0' + value % 10);
}

void lower_unless_directory(std::string* text, const FileEntry& entry) {
  if (translate_on && !(entry.attribute & ATTR_DIRECTORY)) lower_case(text->data());
}

// A display line as it is built, measured in cells.
struct LineBuilder {
  std::string text;
  int cells = 0;

  // Room for the whole line at once: it is built for every row shown.
  LineBuilder() { text.reserve(LINE_SIZE); }

  void add(const char* piece) {
    text += piece;
    cells += text_cells(piece);
  }
  // piece in exactly width cells: cut (a wide character across the end
  // shown as '?') or padded with blanks.
  void add_field(const char* piece, int width) {
    const std::string shown = fit_cells(piece, width);
    add(shown.c_str());
    pad_to(cells + width - text_cells(shown.c_str()));
  }
  // piece, then blanks up to width cells from where it began.
  void add_at_least(const char* piece, int width) {
    const int end = cells + width;
    add(piece);
    if (cells < end) pad_to(end);
  }
  // Blanks to column, or trailing blanks taken back to it.
  void pad_to(int column) {
    while (cells > column && !text.empty() && text.back() == ' ') {
      text.pop_back();
      --cells;
    }
    if (cells >= column) return;
    text.append(static_cast<size_t>(column - cells), ' ');
    cells = column;
  }
  int cells_before_blanks() const {
    size_t blanks = 0;
    while (blanks < text.size() && text[text.size() - 1 - blanks] == ' ') ++blanks;
    return cells - static_cast<int>(blanks);
  }
};

// What the name and extension fields show: the split of the listed name,
// but the parent entry as it stands, all in the name field.
std::string_view shown_part(const ListedName& listed, Field field) {
  if (listed.is_parent()) return field == Field::NAME ? listed.name() : std::string_view();
  return field == Field::NAME ? listed.name_part() : listed.extension();
}

// The line of entry index in columns, up to where its long name would
// stand; the long name, when the name or the extension does not fit its
// field, and the 0-based column it starts in.
LineBuilder entry_fields(ColumnTable columns, int index, std::string* long_name, int* long_column) {
  const FileEntry& entry = file_table[index];
  const ListedName listed(entry.name);
  const bool vanished = entry.size == VANISHED_SIZE;
  // Its date and time are as unknown as its size: they stay blank.
  const bool unreadable = entry.size == UNREADABLE_SIZE;
  LineBuilder line;
  long_name->clear();
  *long_column = -1;
  bool is_long = false;

  for (const Column& column : columns) {
    switch (column.field) {
      case Field::CMD:
        line.pad_to(line.cells + column.width);
        break;
      case Field::NAME:
      case Field::EXTENSION: {
        // A part is long when it leaves no blank at the end of its field.
        std::string part(shown_part(listed, column.field));
        is_long = is_long || text_cells(part.c_str()) > column.width - 1;
        lower_unless_directory(&part, entry);
        line.add_field(part.c_str(), column.width);
        break;
      }
      case Field::SIZE:
        if (vanished) {
          line.add(VANISHED_TEXT);
        } else if (unreadable) {
          line.add_at_least(UNREADABLE_FIELD, column.width);
        } else if (entry.attribute & ATTR_DIRECTORY) {
          line.add_at_least(DIR_FIELD, column.width);
        } else {
          // A blank and the digits, right-aligned together in eight columns;
          // a longer number widens the field.
          char digits[20];
          const int count = put_decimal(digits, entry.size);
          const int blanks = std::max(1, 8 - count);
          char field[32];
          memset(field, ' ', static_cast<size_t>(blanks));
          memcpy(field + blanks, digits, static_cast<size_t>(count));
          memcpy(field + blanks + count, "   ", 4);
          line.add_at_least(field, column.width);
        }
        break;
      case Field::DATE:
      case Field::TIME: {
        if (vanished) break;  // the mark stands in their place
        if (unreadable) {
          line.pad_to(line.cells + column.width);
          break;
        }
        char text[16];
        if (column.field == Field::DATE)
          format_date_text(text, entry.date);
        else
          format_time_text(text, entry.time);
        line.add_at_least(text, column.width);
        break;
      }
      case Field::LONG_NAME:
        if (!is_long) break;
        // The whole name again, so that long names that start alike can be
        // told apart. It keeps one blank clear of what stands before it,
        // which a very large size or the vanished mark pushes beyond its
        // column.
        *long_name = entry.name;
        lower_unless_directory(long_name, entry);
        *long_column = std::max(column.first - 1, line.cells_before_blanks() + 1);
        break;
    }
  }
  return line;
}

}  // namespace

void format_date_text(char* dest, uint16_t date) {
  const unsigned day = date & 0x1F;
  const unsigned month = (date >> 5) & 0x0F;
  const unsigned year = 1980 + (date >> 9);  // four digits, 1980..2107
  put_two(dest, day, ' ');
  dest[2] = '-';
  memcpy(dest + 3, month <= 12 ? month_names[month] : month_names[0], 3);
  dest[6] = '-';
  put_decimal(dest + 7, year);
  memcpy(dest + 11, "   ", 4);
}

void format_time_text(char* dest, uint16_t time) {
  const unsigned hour = time >> 11;
  const unsigned minute = (time >> 5) & 0x3F;
  const unsigned seconds = (time & 0x1F) * 2;
  put_two(dest, hour, ' ');
  dest[2] = ':';
  put_two(dest + 3, minute, '0');
  dest[5] = '.';
  put_two(dest + 6, seconds, '0');
  memcpy(dest + 8, "   ", 4);
}

void format_entry_line(char* dest, int index) { format_entry_line_in(LIST_COLUMNS, dest, index); }

void format_entry_line_in(ColumnTable columns, char* dest, int index) {
  std::string long_name;
  int long_column;
  LineBuilder line = entry_fields(columns, index, &long_name, &long_column);
  if (long_column >= 0 && long_column < LINE_LENGTH) {
    line.pad_to(long_column);
    line.add(fit_cells(long_name.c_str(), LINE_LENGTH - long_column).c_str());
  }
  line.pad_to(LINE_LENGTH);
  // Cut at column 79 (a very large size can push the time past it); at
  // most four bytes a cell, so the line always fits.
  copy_text(dest, fit_cells(line.text.c_str(), LINE_LENGTH).c_str(), LINE_SIZE);
}

void install_line_format() { line_table.set_formatter(format_entry_line); }

bool long_name_of(int index, int* column, std::string* text) {
  entry_fields(LIST_COLUMNS, index, text, column);
  return *column >= 0;
}

void rebuild_line(int index) {
  format_entry_line(line_table[index], index);
  memset(line_typed[index], 0, LINE_SIZE);
}

void rebuild_lines() {
  // Lines are formatted when first read (painting, editing, a search), so
  // a rebuild costs nothing per entry beyond forgetting the old lines.
  if (file_count > 0) {
    line_table.reset(file_count);
  } else {
    line_table.reset(1);
    set_no_files_line();
  }
  top_line = 0;
}

void set_no_files_line() {
  copy_text(line_table[0], NO_FILES_TEXT, LINE_SIZE);
  pad_right(line_table[0], LINE_LENGTH);
  memset(line_typed[0], 0, LINE_SIZE);
}
