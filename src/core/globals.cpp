/*
 * Defines the shared variables and puts them into one of two states, that of program load or that
 * of start-up. Texts, scalars and switches are expanded from the header lists, so a new list entry
 * is defined and reset without a change here, whereas the tables at the top are handled by hand.
 */
#include "core/globals.h"

#include <cstdlib>
#include <cstring>

#include "core/colors.h"

std::vector<FileEntry> file_table;
std::vector<FailedCommand> failed_commands;
NameStore file_names;
LineTable line_table;
TypedMarks line_typed;
KeyBinding key_bindings[KEY_CODES];

#define ZENLO_DEFINE_TEXT(name, extent) char name extent;
ZENLO_TEXTS(ZENLO_DEFINE_TEXT)
#undef ZENLO_DEFINE_TEXT

#define ZENLO_DEFINE_SCALAR(type, name, load, start) type name = load;
ZENLO_SCALARS(ZENLO_DEFINE_SCALAR)
#undef ZENLO_DEFINE_SCALAR

#define ZENLO_DEFINE_SWITCH(word, name, start, redo, help) int name = 0;
ZENLO_SWITCHES(ZENLO_DEFINE_SWITCH)
#undef ZENLO_DEFINE_SWITCH

namespace {

// The start-up column's mark for a variable that init_defaults leaves alone.
struct Keep {};
constexpr Keep KEEP{};

template <class T, class V>
void give_start_value(T& variable, V value) {
  variable = value;
}
// Overload resolution prefers this more specialised template for KEEP, so the variable is left
// untouched and no Keep is ever assigned to it.
template <class T>
void give_start_value(T&, Keep) {}

}  // namespace

void reset_globals() {
  // The argument text is owned by the binding, so it must be freed before the pointer is
  // overwritten; free accepts nullptr.
  for (KeyBinding& binding : key_bindings) {
    std::free(binding.argument);
    binding = KeyBinding{};
  }
  file_table.clear();
  failed_commands.clear();
  file_names.clear();
  line_table.reset(1);  // line 0 is there, empty, as at load

// The names are arrays, so sizeof covers the whole extent, including both rows of reserved_text.
#define ZENLO_RESET_TEXT(name, extent) std::memset(name, 0, sizeof name);
  ZENLO_TEXTS(ZENLO_RESET_TEXT)
#undef ZENLO_RESET_TEXT

#define ZENLO_RESET_SCALAR(type, name, load, start) name = load;
  ZENLO_SCALARS(ZENLO_RESET_SCALAR)
#undef ZENLO_RESET_SCALAR
#define ZENLO_RESET_SWITCH(word, name, start, redo, help) name = 0;
  ZENLO_SWITCHES(ZENLO_RESET_SWITCH)
#undef ZENLO_RESET_SWITCH
}

void set_start_values() {
#define ZENLO_START_SCALAR(type, name, load, start) give_start_value(name, start);
  ZENLO_SCALARS(ZENLO_START_SCALAR)
#undef ZENLO_START_SCALAR
#define ZENLO_START_SWITCH(word, name, start, redo, help) name = start;
  ZENLO_SWITCHES(ZENLO_START_SWITCH)
#undef ZENLO_START_SWITCH
}
