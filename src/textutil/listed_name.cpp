/*
 * Writes a name's listed form into a caller's buffer; when space runs short, the appended dot goes
 * first.
 */
#include "textutil/listed_name.h"

#include <cstring>

void ListedName::copy_to(char* out, size_t out_size) const {
  if (out_size == 0) return;
  const size_t kept = name_.size() < out_size - 1 ? name_.size() : out_size - 1;
  std::memcpy(out, name_.data(), kept);
  size_t length = kept;
  if (dot_appended() && length + 1 < out_size) out[length++] = '.';
  out[length] = '\0';
}
