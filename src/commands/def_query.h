// DEF and QUERY.
#pragma once

void define_key(char* rest);
void query_bindings(char* rest);

extern const char DEF_HELP_TEXT[];
