// Placeholder: filled in by the part that owns this file.
#include "commands/def_query.h"

void define_key([[maybe_unused]] char* rest) {}
void query_bindings([[maybe_unused]] char* rest) {}
const char DEF_HELP_TEXT[] = "";
