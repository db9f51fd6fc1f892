#include "dirlist/sorting.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "textutil/listed_name.h"

namespace {

// Each order is the order of a key made once per entry, and its comparison
// is that key compared: the sort runs on the keys, and what the comparison
// answers for two entries is what the sort does with them.

// Only a to z change, as everywhere names are compared.
void upper_case_key(std::string* key) {
  for (char& c : *key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

// The upper-cased listed name: compared byte by byte as unsigned values (as
// std::string compares), a shorter beginning first.
std::string name_key(const FileEntry& entry) {
  std::string key;
  ListedName(entry.name).append_to(&key);
  upper_case_key(&key);
  return key;
}

// The upper-cased extension, a NUL (below every byte a name can hold, so a
// shorter extension that begins another comes first) and the name part: by
// extension, then by name part.
std::string extension_key(const FileEntry& entry) {
  const ListedName listed(entry.name);
  std::string key(listed.extension());
  key += '\0';
  key += listed.name_part();
  upper_case_key(&key);
  return key;
}

// As signed numbers the vanished mark is -1 and sorts last.
int64_t size_key(const FileEntry& entry) { return static_cast<int64_t>(entry.size); }

// The date word above the time word: by date, then by time.
uint32_t date_key(const FileEntry& entry) { return (uint32_t{entry.date} << 16) | entry.time; }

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

// An order: entries by the key that make_key gives them, in the direction of
// Before; the comparison and the sort both come from it.
template <auto make_key, typename Before>
struct Order {
  static bool compare(const FileEntry& a, const FileEntry& b) {
    return Before()(make_key(a), make_key(b));
  }
  static void sort() {
    using Key = decltype(make_key(std::declval<const FileEntry&>()));
    std::vector<Key> keys;
    keys.reserve(static_cast<size_t>(file_count));
    for (int i = 0; i < file_count; ++i)
      keys.push_back(make_key(file_table[static_cast<size_t>(i)]));
    sort_by_keys(keys, Before());
  }
};

using ByName = Order<name_key, std::less<>>;
using ByExtension = Order<extension_key, std::less<>>;
using BySize = Order<size_key, std::greater<>>;  // largest first
using ByDate = Order<date_key, std::greater<>>;  // newest first

}  // namespace

bool compare_by_name(const FileEntry& a, const FileEntry& b) { return ByName::compare(a, b); }
bool compare_by_extension(const FileEntry& a, const FileEntry& b) {
  return ByExtension::compare(a, b);
}
bool compare_by_size(const FileEntry& a, const FileEntry& b) { return BySize::compare(a, b); }
bool compare_by_date(const FileEntry& a, const FileEntry& b) { return ByDate::compare(a, b); }

void sort_entries() {
  if (file_count <= 0 || sort_compare == nullptr) return;
  // A stable sort gives what the exchange of adjacent entries gives: equal
  // entries keep their order.
  const EntryCompare compare = sort_compare;
  if (compare == compare_by_name) {
    ByName::sort();
  } else if (compare == compare_by_extension) {
    ByExtension::sort();
  } else if (compare == compare_by_size) {
    BySize::sort();
  } else if (compare == compare_by_date) {
    ByDate::sort();
  } else {
    std::vector<const FileEntry*> entries;
    entries.reserve(static_cast<size_t>(file_count));
    for (int i = 0; i < file_count; ++i) entries.push_back(&file_table[static_cast<size_t>(i)]);
    sort_by_keys(entries,
                 [compare](const FileEntry* a, const FileEntry* b) { return compare(*a, *b); });
  }
}
