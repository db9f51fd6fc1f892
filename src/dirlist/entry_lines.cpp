#include "dirlist/entry_lines.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "core/globals.h"
#include "dirlist/file_spec.h"
#include "textutil/strings.h"

// A month field of 0 or 13..15 cannot come from a real date but fits the
// four bits; it shows as "???" rather than reading past the table.
const char* const month_names[13] = {"???", "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

const char NO_FILES_TEXT[] = "          ** No files match search criteria **";

namespace {

constexpr char DIR_FIELD[] = "  <DIR>    ";
constexpr char VANISHED_TEXT[] = " ** Discarded, Renamed or Relocated **";
constexpr int NAME_END = 19;       // the name part ends in column 19
constexpr int EXTENSION_END = 23;  // the extension ends in column 23
constexpr int LONG_NAME_COLUMN = 60;

// Room for the longest line before it is cut to 79 columns.
constexpr int WORK_SIZE = 2 * NAME_SIZE + 128;

void append(char* line, const char* text) { strncat(line, text, WORK_SIZE - 1 - strlen(line)); }

void lower_unless_directory(char* text, const FileEntry& entry) {
  if (translate_on && !(entry.attribute & ATTR_DIRECTORY)) lower_case(text);
}

}  // namespace

void format_date_text(char* dest, uint16_t date) {
  const unsigned day = date & 0x1F;
  const unsigned month = (date >> 5) & 0x0F;
  const unsigned year = 1980 + (date >> 9);
  snprintf(dest, 15, "%2u-%s-%4u   ", day, month <= 12 ? month_names[month] : month_names[0], year);
}

void format_time_text(char* dest, uint16_t time) {
  const unsigned hour = time >> 11;
  const unsigned minute = (time >> 5) & 0x3F;
  const unsigned seconds = (time & 0x1F) * 2;
  snprintf(dest, 12, "%2u:%02u.%02u   ", hour, minute, seconds);
}

void format_entry_line(char* dest, int index) {
  const FileEntry& entry = file_table[index];
  char line[WORK_SIZE] = "          ";
  char listed[NAME_SIZE + 1];
  listed_name(entry, listed, sizeof listed);

  bool long_name = false;
  if (strcmp(listed, "..") == 0) {
    append(line, "..");
  } else {
    char* dot = strchr(listed, '.');
    const char* extension = "";
    if (dot != nullptr) {
      *dot = '\0';
      extension = dot + 1;
    }
    long_name = strlen(listed) > 8 || strlen(extension) > 3;
    append(line, listed);
    pad_right(line, NAME_END);
    append(line, extension);
  }
  lower_unless_directory(line, entry);
  pad_right(line, EXTENSION_END);

  const bool vanished = entry.size == VANISHED_SIZE;
  if (vanished) {
    append(line, VANISHED_TEXT);
  } else {
    if (entry.attribute & ATTR_DIRECTORY) {
      append(line, DIR_FIELD);
    } else {
      // A blank and the digits, right-aligned together in eight columns;
      // a longer number widens the field.
      char digits[24];
      char field[32];
      snprintf(digits, sizeof digits, " %" PRIu64, entry.size);
      snprintf(field, sizeof field, "%8s   ", digits);
      append(line, field);
    }
    char text[16];
    format_date_text(text, entry.date);
    append(line, text);
    format_time_text(text, entry.time);
    append(line, text);
  }

  if (long_name) {
    // The whole name again, so that long names that start alike can be told
    // apart. It keeps one blank clear of what stands before it, which a very
    // large size pushes beyond column 59.
    char shown[NAME_SIZE];
    copy_text(shown, entry.name, sizeof shown);
    lower_unless_directory(shown, entry);
    size_t used = strlen(line);
    while (used > 0 && line[used - 1] == ' ') --used;
    size_t start = LONG_NAME_COLUMN - 1;
    if (used + 1 > start) start = used + 1;
    if (start < static_cast<size_t>(LINE_LENGTH)) {
      pad_right(line, static_cast<int>(start));
      append(line, shown);
    }
  }
  pad_right(line, LINE_LENGTH);
  memcpy(dest, line, LINE_LENGTH + 1);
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
