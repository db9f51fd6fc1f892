// The / codes of a prefix command, expanded into the command that /bin/sh
// runs. No substituted piece is ever pasted into the shell text: each piece
// is the value of a variable Zenlo reserves (ZNL_1, ZNL_2, ...), and the text
// holds a reference to it in the form the quoting around the code needs, so
// that no byte of a name can be read as shell syntax.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

struct PrefixExpansion {
  // What the shell runs: each piece as "${ZNL_k}" outside quotes, ${ZNL_k}
  // inside "...", '"${ZNL_k}"' inside '...'.
  std::string text;
  // What the echo line shows: each piece in place, quoted as the shell would
  // need it where it lands, so that it reads as what runs.
  std::string shown;
  // The value of ZNL_1, ZNL_2, ... in order.
  CommandPieces pieces;
  // Not empty when the line is refused and nothing of it runs: names the
  // code and the reason (a context where Zenlo cannot be sure what a
  // reference would mean).
  std::string refusal;
};

// Expands the / codes of a command text for entry index. A / is the full
// name only as a word of its own; with slashoption_on a / starts codes only
// when every letter behind it is a code letter (D, N, E, T), "//" is one /,
// and "\/" is a literal /. When nothing was substituted, a blank and the
// full name are appended. With relative_on the full name is ./name.
PrefixExpansion expand_prefix_command(const char* command_text, int index);

// A piece quoted for /bin/sh when it holds a character outside
// A-Z a-z 0-9 _ . / + , : @ % -.
std::string shell_quote(const std::string& piece);
