#include "dirlist/sorting.h"

#include <algorithm>
#include <cstring>

#include "dirlist/entry_lines.h"
#include "dirlist/file_spec.h"
#include "screen/editing.h"
#include "screen/painting.h"
#include "textutil/strings.h"

namespace {

// The upper-cased listed form: names sort without regard to case, and a name
// without extension sorts as if it ended in a dot.
struct SortKey {
  char text[NAME_SIZE + 1];
  explicit SortKey(const FileEntry& entry) {
    listed_name(entry, text, sizeof text);
    upper_case(text);
  }
};

// strcmp orders by unsigned bytes, a shorter beginning first.
bool text_before(const char* a, const char* b) { return strcmp(a, b) < 0; }

void sort_with(EntryCompare compare) {
  show_working();
  sort_compare = compare;
  sort_entries();
  rebuild_lines();
  paint_screen();
  CURSORHOME();
}

}  // namespace

bool compare_by_name(const FileEntry& a, const FileEntry& b) {
  const SortKey ka(a);
  const SortKey kb(b);
  return text_before(ka.text, kb.text);
}

bool compare_by_extension(const FileEntry& a, const FileEntry& b) {
  SortKey ka(a);
  SortKey kb(b);
  // Split at the first dot; the listed form always has one.
  char* dot_a = strchr(ka.text, '.');
  char* dot_b = strchr(kb.text, '.');
  *dot_a = '\0';
  *dot_b = '\0';
  const int by_extension = strcmp(dot_a + 1, dot_b + 1);
  if (by_extension != 0) return by_extension < 0;
  return text_before(ka.text, kb.text);
}

bool compare_by_size(const FileEntry& a, const FileEntry& b) {
  // As signed numbers the vanished mark is -1 and sorts last.
  return static_cast<int64_t>(a.size) > static_cast<int64_t>(b.size);
}

bool compare_by_date(const FileEntry& a, const FileEntry& b) {
  if (a.date != b.date) return a.date > b.date;
  return a.time > b.time;
}

void sort_entries() {
  if (file_count <= 0 || sort_compare == nullptr) return;
  // A stable sort gives what the exchange of adjacent entries gives: equal
  // entries keep their order.
  std::stable_sort(file_table, file_table + file_count, sort_compare);
}

void SNAME() { sort_with(compare_by_name); }
void SEXT() { sort_with(compare_by_extension); }
void SSIZE() { sort_with(compare_by_size); }
void SDATE() { sort_with(compare_by_date); }

void SNAMEEXT() {
  const EntryCompare compare = sort_by_name_next ? compare_by_name : compare_by_extension;
  sort_by_name_next = !sort_by_name_next;
  sort_with(compare);
}

void REVERSE() {
  show_working();
  std::reverse(file_table, file_table + file_count);
  rebuild_lines();
  paint_screen();
  CURSORHOME();
}
