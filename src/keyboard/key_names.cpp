/*
 * Translates between key names and key codes by scanning one table, built at compile time from the
 * shared key list. Both lookups start at the front and stop at the end row, so row order decides
 * which name a shared code gets. Static assertions check the table before either lookup can run.
 */
#include "keyboard/key_names.h"

#include <cstring>
#include <string_view>

#include "keyboard/key_codes.h"
#include "textutil/table_checks.h"

#define ZENLO_KEY_NAME_ROW(constant, name, code) {name, key_code::constant},
// Too few rows would still compile, leaving zeroed entries after the end row, so the rows are
// counted separately below.
constexpr KeyName key_names[KEY_NAME_ROWS + 1] = {ZENLO_KEY_CODES(ZENLO_KEY_NAME_ROW){"", -1}};
#undef ZENLO_KEY_NAME_ROW

namespace {

#define ZENLO_COUNT_ROW(constant, name, code) +1
// Expands to 0 +1 +1 and so on, one for each row.
constexpr int WRITTEN_ROWS = 0 ZENLO_KEY_CODES(ZENLO_COUNT_ROW);
#undef ZENLO_COUNT_ROW

constexpr bool rows_sound() {
  for (int i = 0; i < KEY_NAME_ROWS; ++i) {
    if (key_names[i].code <= 0 || key_names[i].code >= KEY_CODES) return false;
  }
  return std::string_view(key_names[KEY_NAME_ROWS].name).empty() &&
         key_names[KEY_NAME_ROWS].code == -1;
}

// The name a lookup by code gives: the first row's.
constexpr std::string_view first_name_of(KeyCode code) {
  for (int i = 0; i < KEY_NAME_ROWS; ++i) {
    if (key_names[i].code == code) return key_names[i].name;
  }
  return {};
}

static_assert(WRITTEN_ROWS == KEY_NAME_ROWS, "a row was added or lost: KEY_NAME_ROWS counts them");
static_assert(rows_sound(), "a row without a code, or no end row");
static_assert(names_filled_and_unique(key_names, KEY_NAME_ROWS, &KeyName::name),
              "a key name left empty or written twice");
static_assert(first_name_of(key_code::BKSP) == "BKSP" && first_name_of(key_code::TAB) == "TAB" &&
                  first_name_of(key_code::ENTER) == "ENTER" &&
                  first_name_of(key_code::ESCAPE) == "ESCAPE",
              "BKSP, TAB, ENTER and ESCAPE must come before the C_ names of their codes");

}  // namespace

// The match is case-sensitive. An empty name gives -1, because the scan stops before comparing the
// end row.
KeyCode key_code_of(const char* name) {
  if (name == nullptr) return -1;
  for (const KeyName* row = key_names; row->code != -1; ++row) {
    if (std::strcmp(row->name, name) == 0) return row->code;
  }
  return -1;
}

// Not always the inverse of key_code_of: "C_M" gives 13, but 13 gives "ENTER".
const char* key_name_of(KeyCode code) {
  if (code < 0) return nullptr;
  for (const KeyName* row = key_names; row->code != -1; ++row) {
    if (row->code == code) return row->name;
  }
  return nullptr;
}
