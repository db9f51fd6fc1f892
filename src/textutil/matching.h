// Wildcard patterns (* and ?) and selection expressions (patterns joined by
// & or + to add, ! or ^ to take away). Matching is case-sensitive: callers
// upper-case both sides.
#pragma once

// 1 when the whole name matches the whole pattern, else 0.
int wildcard_match(const char* name, const char* pattern);

// 1 when the expression selects the name, else 0. The expression is cut in
// place while it is read and left exactly as it was found. With bare_name,
// a pattern without a dot also selects the name when it matches bare_name.
int match_selection(const char* name, char* expression, const char* bare_name = nullptr);

// match_selection for the upper-cased listed form of a file name: a pattern
// without a dot also matches a name that has no extension as it stands
// ("README" and "MAKE*" select README and MAKEFILE, listed as "README.").
int match_file_name(const char* listed, char* expression);
