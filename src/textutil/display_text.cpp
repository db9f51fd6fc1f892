#include "textutil/display_text.h"

namespace {

// Length of the valid UTF-8 sequence starting at p and its code point, or 0
// when the byte at p does not begin one (overlong forms, surrogates and
// values above U+10FFFF are not valid).
int utf8_sequence(const unsigned char* p, char32_t* code) {
  const unsigned char lead = p[0];
  int length;
  char32_t value;
  char32_t minimum;
  if (lead < 0x80) {
    *code = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    minimum = 0x10000;
  } else {
    return 0;
  }
  for (int n = 1; n < length; ++n) {
    // A NUL fails this test too, so the text's end is never passed.
    if ((p[n] & 0xC0) != 0x80) return 0;
    value = (value << 6) | (p[n] & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *code = value;
  return length;
}

}  // namespace

std::string plain_safe_text(const char* text) {
  std::string shown;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != '\0') {
    char32_t code = 0;
    const int length = utf8_sequence(p, &code);
    if (length == 0) {
      shown += '?';
      ++p;
      continue;
    }
    if (code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F))
      shown += '?';
    else
      shown.append(reinterpret_cast<const char*>(p), static_cast<size_t>(length));
    p += length;
  }
  return shown;
}
