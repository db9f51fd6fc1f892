// Wildcard patterns (* and ?) and selection expressions (patterns joined by
// & or + to add, ! or ^ to take away). Matching is case-sensitive: callers
// upper-case both sides.
#pragma once

// 1 when the whole name matches the whole pattern, else 0.
int wildcard_match(const char* name, const char* pattern);

// 1 when the expression selects the name, else 0. The expression is cut in
// place while it is read and left exactly as it was found.
int match_selection(const char* name, char* expression);
