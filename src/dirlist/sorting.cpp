#include "dirlist/sorting.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dirlist/file_spec.h"
#include "textutil/strings.h"

namespace {

// Names compare in their upper-cased listed form (a name without a dot as
// if it ended in one), byte by byte as unsigned values, a shorter beginning
// first. The form is read in place rather than copied: sorting a large
// directory compares n log n times.
struct ListedText {
  const unsigned char* p;
  const unsigned char* end;  // where the text stops
  bool dot_after;            // the listed form's appended dot follows end

  // Next byte, upper-cased, or -1 at the end.
  int next() {
    if (p < end) {
      const unsigned char c = *p++;
      return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
    }
    if (dot_after) {
      dot_after = false;
      return '.';
    }
    return -1;
  }
};

ListedText whole_name(const FileEntry& entry) {
  const auto* name = reinterpret_cast<const unsigned char*>(entry.name);
  const size_t length = strlen(entry.name);
  return {name, name + length, memchr(name, '.', length) == nullptr};
}

// The name part (before the first dot of the listed form) and the extension
// (behind it).
void split_name(const FileEntry& entry, ListedText* name_part, ListedText* extension) {
  const auto* name = reinterpret_cast<const unsigned char*>(entry.name);
  const size_t length = strlen(entry.name);
  const auto* dot = static_cast<const unsigned char*>(memchr(name, '.', length));
  if (dot == nullptr) dot = name + length;
  *name_part = {name, dot, false};
  *extension = {dot < name + length ? dot + 1 : dot, name + length, false};
}

// Negative, zero or positive as a sorts before, with or after b.
int compare_texts(ListedText a, ListedText b) {
  for (;;) {
    const int ca = a.next();
    const int cb = b.next();
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca < 0) return 0;
  }
}

}  // namespace

bool compare_by_name(const FileEntry& a, const FileEntry& b) {
  return compare_texts(whole_name(a), whole_name(b)) < 0;
}

bool compare_by_extension(const FileEntry& a, const FileEntry& b) {
  ListedText name_a, extension_a, name_b, extension_b;
  split_name(a, &name_a, &extension_a);
  split_name(b, &name_b, &extension_b);
  const int by_extension = compare_texts(extension_a, extension_b);
  if (by_extension != 0) return by_extension < 0;
  return compare_texts(name_a, name_b) < 0;
}

bool compare_by_size(const FileEntry& a, const FileEntry& b) {
  // As signed numbers the vanished mark is -1 and sorts last.
  return static_cast<int64_t>(a.size) > static_cast<int64_t>(b.size);
}

bool compare_by_date(const FileEntry& a, const FileEntry& b) {
  if (a.date != b.date) return a.date > b.date;
  return a.time > b.time;
}

namespace {

// The upper-cased listed form that a name sorts by, made once per entry:
// for a sort by extension, the extension, a NUL (below every byte a name
// can hold) and the name part. Byte order of these texts is the order of
// the comparisons above.
std::string sort_text(const FileEntry& entry, bool by_extension) {
  std::string text;
  auto append = [&text](ListedText piece) {
    for (int c = piece.next(); c >= 0; c = piece.next()) text += static_cast<char>(c);
  };
  if (by_extension) {
    ListedText name_part, extension;
    split_name(entry, &name_part, &extension);
    append(extension);
    text += '\0';
    append(name_part);
  } else {
    append(whole_name(entry));
  }
  return text;
}

// Puts the first file_count entries in the order of before on their keys,
// equal ones kept in their order. The order is found on indices into a
// compact key array, so that each record moves once and the comparisons
// stay in the cache.
template <typename Key, typename Before>
void sort_by_keys(const std::vector<Key>& keys, Before before) {
  std::vector<int> order(keys.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&keys, &before](int a, int b) {
    return before(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)]);
  });
  std::vector<FileEntry> sorted;
  sorted.reserve(file_table.size());
  for (int i : order) sorted.push_back(file_table[static_cast<size_t>(i)]);
  for (size_t i = order.size(); i < file_table.size(); ++i) sorted.push_back(file_table[i]);
  file_table.swap(sorted);
}

template <typename Key, typename MakeKey, typename Before>
void sort_on(MakeKey make_key, Before before) {
  std::vector<Key> keys;
  keys.reserve(static_cast<size_t>(file_count));
  for (int i = 0; i < file_count; ++i) keys.push_back(make_key(file_table[static_cast<size_t>(i)]));
  sort_by_keys(keys, before);
}

}  // namespace

void sort_entries() {
  if (file_count <= 0 || sort_compare == nullptr) return;
  // A stable sort gives what the exchange of adjacent entries gives: equal
  // entries keep their order.
  const EntryCompare compare = sort_compare;
  if (compare == compare_by_name || compare == compare_by_extension) {
    const bool by_extension = compare == compare_by_extension;
    sort_on<std::string>([by_extension](const FileEntry& e) { return sort_text(e, by_extension); },
                         std::less<std::string>());
  } else if (compare == compare_by_size) {
    // As signed numbers the vanished mark is -1 and sorts last.
    sort_on<int64_t>([](const FileEntry& e) { return static_cast<int64_t>(e.size); },
                     std::greater<int64_t>());
  } else if (compare == compare_by_date) {
    sort_on<uint32_t>([](const FileEntry& e) { return (uint32_t{e.date} << 16) | e.time; },
                      std::greater<uint32_t>());
  } else {
    sort_on<const FileEntry*>(
        [](const FileEntry& e) { return &e; },
        [compare](const FileEntry* a, const FileEntry* b) { return compare(*a, *b); });
  }
}
