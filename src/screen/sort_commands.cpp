/*
 * Every key here reorders file_table first, then rebuilds the lines, which follow entry order,
 * before painting and homing the cursor.
 */
#include "screen/sort_commands.h"

#include <algorithm>

#include "core/globals.h"
#include "dirlist/entry_lines.h"
#include "dirlist/sorting.h"
#include "screen/editing.h"
#include "screen/painting.h"

namespace {

void sort_with(EntryCompare compare) {
  show_working();
  // Set before sort_entries, which takes no argument; it stays set until REFRESH clears it.
  sort_compare = compare;
  sort_entries();
  rebuild_lines();
  paint_screen();
  CURSORHOME();
}

}  // namespace

void SNAME() { sort_with(compare_by_name); }
void SEXT() { sort_with(compare_by_extension); }
void SSIZE() { sort_with(compare_by_size); }
void SDATE() { sort_with(compare_by_date); }

void SNAMEEXT() {
  // Read before the flip: true sorts by name now, by extension next press.
  const EntryCompare compare = sort_by_name_next ? compare_by_name : compare_by_extension;
  sort_by_name_next = !sort_by_name_next;
  sort_with(compare);
}

void REVERSE() {
  show_working();
  std::reverse(file_table.begin(), file_table.begin() + file_count);
  rebuild_lines();
  paint_screen();
  CURSORHOME();
}
