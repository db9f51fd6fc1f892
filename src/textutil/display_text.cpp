#include "textutil/display_text.h"

#include <langinfo.h>
#include <strings.h>

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <utility>
#include <vector>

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

bool utf8_on = false;

bool is_control(char32_t code) {
  return code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F);
}

// A byte that is not part of valid UTF-8, for for_each_character.
constexpr char32_t NOT_UTF8 = 0xFFFFFFFF;

// Calls shown(bytes, length, code) for each character of the text from p to
// end; a byte that is not part of valid UTF-8 comes alone, as NOT_UTF8.
template <typename Shown>
void for_each_character(const char* p, const char* end, Shown shown) {
  while (p < end) {
    char32_t code = 0;
    int length = utf8_sequence(reinterpret_cast<const unsigned char*>(p), &code);
    // A sequence stops at a NUL, but end may stand before one.
    if (length == 0 || length > end - p) {
      length = 1;
      code = NOT_UTF8;
    }
    shown(p, length, code);
    p += length;
  }
}

}  // namespace

std::string plain_safe_text(const char* text) {
  std::string shown;
  for_each_character(text, text + std::strlen(text), [&](const char* p, int length, char32_t code) {
    if (code == NOT_UTF8 || is_control(code))
      shown += '?';
    else
      shown.append(p, static_cast<size_t>(length));
  });
  return shown;
}

std::string visible_text(const std::string& text) {
  std::string shown;
  const char* start = text.data();
  for_each_character(start, start + text.size(), [&](const char* p, int length, char32_t code) {
    char written[16];
    if (code == NOT_UTF8) {
      std::snprintf(written, sizeof written, "<0x%02X>", static_cast<unsigned char>(*p));
      shown += written;
    } else if (code < 0x20 || code == 0x7F) {
      shown += '^';
      shown += static_cast<char>(code ^ 0x40);
    } else if (is_control(code)) {
      std::snprintf(written, sizeof written, "<U+%04X>", static_cast<unsigned>(code));
      shown += written;
    } else {
      shown.append(p, static_cast<size_t>(length));
    }
  });
  return shown;
}

size_t first_control_character(const std::string& text) {
  size_t found = std::string::npos;
  const char* start = text.data();
  for_each_character(start, start + text.size(), [&](const char* p, int, char32_t code) {
    if (found == std::string::npos && code != NOT_UTF8 && code != '\t' && is_control(code))
      found = static_cast<size_t>(p - start);
  });
  return found;
}

void init_display_locale() {
  setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  utf8_on =
      codeset != nullptr && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
}

void set_display_utf8(bool on) { utf8_on = on; }

bool display_utf8() { return utf8_on; }

ShownChar shown_char(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  if (!utf8_on || u[0] < 0x80) {
    const bool plain = u[0] >= 0x20 && u[0] <= 0x7E;
    return {1, 1, !plain};
  }
  char32_t code = 0;
  const int length = utf8_sequence(u, &code);
  if (length == 0) return {1, 1, true};
  // A character the terminal would not step over by one or two cells (a
  // control, a combining mark, one unknown to the locale) is shown as '?',
  // one a byte, like a byte that is no character at all.
  const int width = is_control(code) ? -1 : wcwidth(static_cast<wchar_t>(code));
  if (width < 1 || width > 2) return {length, length, true};
  return {length, width, false};
}

namespace {
// Bytes from p on, up to limit, below 0x80: each of them is one cell.
size_t ascii_run(const char* p, size_t limit) {
  size_t n = 0;
  while (n < limit && p[n] != '\0' && static_cast<unsigned char>(p[n]) < 0x80) ++n;
  return n;
}
}  // namespace

int text_cells(const char* text) {
  const size_t ascii = ascii_run(text, static_cast<size_t>(INT_MAX));
  int cells = static_cast<int>(ascii);
  for (const char* p = text + ascii; *p != '\0';) {
    const ShownChar c = shown_char(p);
    cells += c.cells;
    p += c.bytes;
  }
  return cells;
}

std::string fit_cells(const char* text, int cells) {
  const size_t ascii = cells > 0 ? ascii_run(text, static_cast<size_t>(cells)) : 0;
  std::string out(text, ascii);
  int used = static_cast<int>(ascii);
  for (const char* p = text + ascii; *p != '\0' && used < cells;) {
    const ShownChar c = shown_char(p);
    if (c.replaced) {
      out += *p;  // kept as it is; it is drawn as '?'
      ++used;
      ++p;
      continue;
    }
    if (used + c.cells > cells) {
      out += '?';  // a wide character that would straddle the end
      ++used;
      break;
    }
    out.append(p, static_cast<size_t>(c.bytes));
    used += c.cells;
    p += c.bytes;
  }
  return out;
}

void pad_cells(char* text, int cells, size_t size) {
  std::string shown = fit_cells(text, cells);
  const int used = text_cells(shown.c_str());
  if (used < cells) shown.append(static_cast<size_t>(cells - used), ' ');
  if (shown.size() > size - 1) shown.resize(size - 1);
  memcpy(text, shown.c_str(), shown.size() + 1);
}

std::string tail_cells(const char* text, int cells) {
  // The characters from the end backwards, as many as fit whole.
  std::vector<std::pair<const char*, ShownChar>> chars;
  for (const char* p = text; *p != '\0';) {
    const ShownChar c = shown_char(p);
    chars.emplace_back(p, c);
    p += c.bytes;
  }
  int used = 0;
  size_t first = chars.size();
  while (first > 0 && used + chars[first - 1].second.cells <= cells) {
    --first;
    used += chars[first].second.cells;
  }
  return first < chars.size() ? std::string(chars[first].first) : std::string();
}
