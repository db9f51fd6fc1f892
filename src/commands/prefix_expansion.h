// The / codes of a prefix command, expanded into the command that /bin/sh
// runs, with every substituted piece quoted for where it lands.
#pragma once

#include <optional>
#include <string>

// Expands the / codes of a command text for entry index. The text is read
// with the shell's quoting in view, so that each substituted piece is one
// literal word piece whatever quotes the user wrapped round its code:
// outside quotes it is quoted as by shell_quote, inside '...' and "..." it
// is escaped for them. A / is the full name only as a word of its own; with
// slashoption_on a / starts codes only when every letter behind it is a code
// letter (D, N, E, T), "//" is one /, and "\/" is a literal /. When nothing
// was substituted, a blank and the full name are appended. No value when a
// piece cannot be quoted safely where it lands (inside `...`, ${...} or
// $((...))).
std::optional<std::string> expand_prefix_command(const char* command_text, int index);

// A piece quoted for /bin/sh when it holds a character outside
// A-Z a-z 0-9 _ . / + , : @ % -.
std::string shell_quote(const std::string& piece);
