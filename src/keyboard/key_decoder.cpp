#include "keyboard/key_decoder.h"

#include <string>

#include "keyboard/key_codes.h"
#include "keyboard/key_names.h"

namespace {

constexpr unsigned char ESC = 0x1b;

constexpr int SHIFT = 1;
constexpr int ALT = 2;
constexpr int CTRL = 4;

constexpr KeyCode BLANK = 32;

// A key as a sequence reports it, with the codes of its named forms
// (0 where the form has no name).
struct KeyForms {
  KeyCode plain;
  KeyCode shift;
  KeyCode ctrl;
  KeyCode alt;
};

enum Base {
  K_UP,
  K_DOWN,
  K_RIGHT,
  K_LEFT,
  K_HOME,
  K_END,
  K_INSERT,
  K_DEL,
  K_PGUP,
  K_PGDN,
  K_F1,
  K_F2,
  K_F3,
  K_F4,
  K_F5,
  K_F6,
  K_F7,
  K_F8,
  K_F9,
  K_F10,
  K_F11,
  K_F12,
  K_TAB,
  K_ENTER,
  K_ESCAPE,
  K_BKSP
};

const KeyForms base_forms[] = {
    {key_code::UP, 0, key_code::C_UP, key_code::A_UP},
    {key_code::DOWN, 0, key_code::C_DOWN, key_code::A_DOWN},
    {key_code::RIGHT, 0, key_code::C_RIGHT, key_code::A_RIGHT},
    {key_code::LEFT, 0, key_code::C_LEFT, key_code::A_LEFT},
    {key_code::HOME, 0, key_code::C_HOME, key_code::A_HOME},
    {key_code::END, 0, key_code::C_END, key_code::A_END},
    {key_code::INSERT, 0, key_code::C_INSERT, key_code::A_INS},
    {key_code::DEL, 0, key_code::C_DEL, key_code::A_DEL},
    {key_code::PGUP, 0, key_code::C_PGUP, key_code::A_PGUP},
    {key_code::PGDN, 0, key_code::C_PGDN, key_code::A_PGDN},
    {key_code::F1, key_code::S_F1, key_code::C_F1, key_code::A_F1},
    {key_code::F2, key_code::S_F2, key_code::C_F2, key_code::A_F2},
    {key_code::F3, key_code::S_F3, key_code::C_F3, key_code::A_F3},
    {key_code::F4, key_code::S_F4, key_code::C_F4, key_code::A_F4},
    {key_code::F5, key_code::S_F5, key_code::C_F5, key_code::A_F5},
    {key_code::F6, key_code::S_F6, key_code::C_F6, key_code::A_F6},
    {key_code::F7, key_code::S_F7, key_code::C_F7, key_code::A_F7},
    {key_code::F8, key_code::S_F8, key_code::C_F8, key_code::A_F8},
    {key_code::F9, key_code::S_F9, key_code::C_F9, key_code::A_F9},
    {key_code::F10, key_code::S_F10, key_code::C_F10, key_code::A_F10},
    {key_code::F11, key_code::S_F11, key_code::C_F11, key_code::A_F11},
    {key_code::F12, key_code::S_F12, key_code::C_F12, key_code::A_F12},
    {key_code::TAB, key_code::S_TAB, key_code::C_TAB, key_code::A_TAB},
    {key_code::ENTER, 0, 0, key_code::A_ENTER},
    {key_code::ESCAPE, 0, 0, key_code::A_ESC},
    {key_code::BKSP, 0, 0, key_code::A_BKSP},
};
static_assert(sizeof(base_forms) / sizeof(base_forms[0]) == K_BKSP + 1);

// The A_ code of a character key, or 0. Alt with a letter is the same key
// with or without Shift.
KeyCode alt_of_char(int c) {
  switch (c) {
    case 0x7f:
    case 0x08:
      return key_code::A_BKSP;
    case '\t':
      return key_code::A_TAB;
    case '\r':
    case '\n':
      return key_code::A_ENTER;
    case ESC:
      return key_code::A_ESC;
    default:
      break;
  }
  if (c <= ' ' || c >= 0x7f) return 0;
  if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
  std::string name = "A_";
  name += static_cast<char>(c);
  KeyCode code = key_code_of(name.c_str());
  return code < 0 ? 0 : code;
}

// The Ctrl form of a character key (as reported with its modifiers), or 0.
KeyCode ctrl_of_char(int c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 1;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 1;
  if (c == '@' || c == ' ' || c == '2') return key_code::C_AT;
  if (c >= '[' && c <= '_') return c - '[' + key_code::C_LBRACKET;
  return 0;
}

// The code of a byte that arrives on its own.
KeyCode plain_code(unsigned char b) {
  if (b == 0x7f || b == 0x08) return key_code::BKSP;
  if (b == 0) return key_code::C_AT;
  return b;
}

KeyForms char_forms(int c) {
  switch (c) {
    case '\t':
      return base_forms[K_TAB];
    case '\r':
      return base_forms[K_ENTER];
    case ESC:
      return base_forms[K_ESCAPE];
    case 0x7f:
    case 0x08:
      return base_forms[K_BKSP];
    default:
      break;
  }
  return {c, 0, ctrl_of_char(c), alt_of_char(c)};
}

// The named code of a key with modifiers. A combination without a name of
// its own drops Shift, then Alt; Ctrl alone without a name gives the key.
KeyCode resolve(const KeyForms& forms, int mods) {
  for (;;) {
    KeyCode code = 0;
    switch (mods) {
      case 0:
        code = forms.plain;
        break;
      case SHIFT:
        code = forms.shift;
        break;
      case CTRL:
        code = forms.ctrl;
        break;
      case ALT:
        code = forms.alt;
        break;
      default:
        break;
    }
    if (code != 0) return code;
    if (mods & SHIFT) {
      mods &= ~SHIFT;
    } else if (mods & ALT) {
      mods &= ~ALT;
    } else {
      return forms.plain;
    }
  }
}

// Alt added to a key that a sequence already gave, by the same rule as a
// modifier parameter: Alt+Shift+Tab is A_TAB as "CSI 1;4 Z" gives it.
KeyCode with_alt(KeyCode code) {
  for (const KeyForms& forms : base_forms) {
    const KeyCode named[] = {forms.plain, forms.shift, forms.ctrl, forms.alt};
    const int mods[] = {0, SHIFT, CTRL, ALT};
    for (int i = 0; i < 4; ++i) {
      if (named[i] == code) return resolve(forms, mods[i] | ALT);
    }
  }
  if (code > 0 && code < 256) {
    KeyCode alt = alt_of_char(code);
    return alt != 0 ? alt : code;
  }
  return code;
}

using Mode = KeyDecoder::Mode;

// No key a terminal sends is longer than this; a sequence that reaches it
// without its final byte is dropped, so that its cost stays linear.
constexpr size_t MAX_SEQUENCE = 64;

enum class Kind { Key, Nothing, NeedMore, PasteStart, PasteEnd, Overlong, StringStart };

struct Parsed {
  Kind kind;
  KeyCode code;
  size_t length;
  bool pasted;
};

Parsed key(KeyCode code, size_t length) { return {Kind::Key, code, length, false}; }
Parsed nothing(size_t length) { return {Kind::Nothing, 0, length, false}; }
Parsed need_more() { return {Kind::NeedMore, 0, 0, false}; }

// The numbers of a parameter text "n;m;k"; an empty field is -1. False for
// anything but digits and ';' (private and intermediate bytes), or a
// number too large to mean a key.
bool split_numbers(const std::string& text, int* numbers, int* count) {
  constexpr int MAX_FIELDS = 3;
  *count = 0;
  int value = -1;
  for (size_t i = 0; i <= text.size(); ++i) {
    char c = i < text.size() ? text[i] : ';';
    if (c == ';') {
      if (*count == MAX_FIELDS) return false;
      numbers[(*count)++] = value;
      value = -1;
    } else if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      if (value > 9999) return false;
    } else {
      return false;
    }
  }
  if (text.empty()) *count = 0;
  return true;
}

// Modifier bits of xterm's parameter m (m - 1 holds them), or -1.
int modifier_bits(int m) {
  if (m < 0) return 0;
  if (m < 1 || m > 16) return -1;
  return (m - 1) & (SHIFT | ALT | CTRL);
}

int letter_base(unsigned char final) {
  switch (final) {
    case 'A':
      return K_UP;
    case 'B':
      return K_DOWN;
    case 'C':
      return K_RIGHT;
    case 'D':
      return K_LEFT;
    case 'H':
      return K_HOME;
    case 'F':
      return K_END;
    case 'P':
      return K_F1;
    case 'Q':
      return K_F2;
    case 'R':
      return K_F3;
    case 'S':
      return K_F4;
    case 'Z':
      return K_TAB;  // with Shift: back tab
    default:
      return -1;
  }
}

// The key of "CSI n ~", with Shift added for the console's shifted F keys.
int tilde_base(int n, int* mods) {
  switch (n) {
    case 1:
    case 7:
      return K_HOME;
    case 2:
      return K_INSERT;
    case 3:
      return K_DEL;
    case 4:
    case 8:
      return K_END;
    case 5:
      return K_PGUP;
    case 6:
      return K_PGDN;
    case 11:
      return K_F1;
    case 12:
      return K_F2;
    case 13:
      return K_F3;
    case 14:
      return K_F4;
    case 15:
      return K_F5;
    case 17:
      return K_F6;
    case 18:
      return K_F7;
    case 19:
      return K_F8;
    case 20:
      return K_F9;
    case 21:
      return K_F10;
    case 23:
      return K_F11;
    case 24:
      return K_F12;
    default:
      break;
  }
  static const int shifted[][2] = {{25, K_F1}, {26, K_F2}, {28, K_F3}, {29, K_F4},
                                   {31, K_F5}, {32, K_F6}, {33, K_F7}, {34, K_F8}};
  for (const auto& row : shifted) {
    if (row[0] == n) {
      *mods |= SHIFT;
      return row[1];
    }
  }
  return -1;
}

// A complete CSI sequence of length bytes: its parameter text and final.
Parsed decode_csi(const std::string& params, unsigned char final, size_t length) {
  int numbers[3];
  int count = 0;
  if (!split_numbers(params, numbers, &count)) return nothing(length);
  int base = letter_base(final);
  if (base >= 0) {
    // "CSI X", "CSI 1 X" or "CSI 1;m X".
    if (count > 2 || (count >= 1 && numbers[0] > 1)) return nothing(length);
    int mods = modifier_bits(count == 2 ? numbers[1] : -1);
    if (mods < 0) return nothing(length);
    if (final == 'Z') mods |= SHIFT;
    return key(resolve(base_forms[base], mods), length);
  }
  if (final != '~' || count == 0 || numbers[0] < 0) return nothing(length);
  int n = numbers[0];
  if (count == 1 && n == 200) return {Kind::PasteStart, 0, length, false};
  if (count == 1 && n == 201) return {Kind::PasteEnd, 0, length, false};
  if (count == 3) {
    // xterm's modifyOtherKeys form: "CSI 27;m;k ~" for key k with m.
    int mods = modifier_bits(numbers[1]);
    int k = numbers[2];
    if (n != 27 || mods < 0 || k < 1 || k > 127) return nothing(length);
    return key(resolve(char_forms(k), mods), length);
  }
  int mods = modifier_bits(count == 2 ? numbers[1] : -1);
  if (mods < 0) return nothing(length);
  base = tilde_base(n, &mods);
  if (base < 0) return nothing(length);
  return key(resolve(base_forms[base], mods), length);
}

class Reader {
 public:
  Reader(const std::deque<unsigned char>& bytes, bool timed_out)
      : bytes_(bytes), timed_out_(timed_out) {}

  // One step from at in mode: what it yields and the mode after it. A step
  // may consume no byte when it only changes the mode.
  Parsed step(size_t at, Mode* mode) const {
    switch (*mode) {
      case Mode::PASTE:
        return pasted(at, mode);
      case Mode::OVERLONG:
        return overlong(at, mode);
      case Mode::STRING:
        return string_body(at, mode);
      case Mode::KEYS:
        break;
    }
    Parsed parsed = any_key(at);
    switch (parsed.kind) {
      case Kind::PasteStart:
        *mode = Mode::PASTE;
        break;
      case Kind::Overlong:
        *mode = Mode::OVERLONG;
        break;
      case Kind::StringStart:
        *mode = Mode::STRING;
        break;
      default:
        break;
    }
    return parsed;
  }

 private:
  bool has(size_t i) const { return i < bytes_.size(); }
  unsigned char at(size_t i) const { return bytes_[i]; }

  static bool is_parameter(unsigned char c) { return c >= 0x20 && c <= 0x3f; }
  static bool is_final(unsigned char c) { return c >= 0x40 && c <= 0x7e; }
  static bool can_follow_introducer(unsigned char c) { return c >= 0x20 && c <= 0x7e; }

  // Inside a paste every byte is typed text until the end marker, however
  // its bytes are split into reads. A marker cut off by the silence that
  // ends the paste goes with it.
  Parsed pasted(size_t start, Mode* mode) const {
    static const char end_marker[] = "\x1b[201~";
    unsigned char b = at(start);
    if (b == ESC) {
      size_t i = 0;
      while (end_marker[i] != '\0' && has(start + i) &&
             at(start + i) == static_cast<unsigned char>(end_marker[i]))
        ++i;
      if (end_marker[i] == '\0' || (!has(start + i) && timed_out_)) {
        *mode = Mode::KEYS;
        return {Kind::PasteEnd, 0, i, false};
      }
      if (!has(start + i)) return need_more();
    }
    KeyCode code = (b < 0x20 || b == 0x7f) ? BLANK : b;
    return {Kind::Key, code, 1, true};
  }

  // The rest of an overlong sequence: its parameter bytes and its final.
  Parsed overlong(size_t start, Mode* mode) const {
    size_t i = start;
    while (has(i) && is_parameter(at(i))) ++i;
    if (!has(i)) return nothing(i - start);
    *mode = Mode::KEYS;
    // A control byte breaks the sequence off and counts on its own.
    return nothing(i - start + (is_final(at(i)) ? 1 : 0));
  }

  // The body of a terminal string, ended by BEL or ST (ESC \). Another
  // control byte, or an ESC that begins something else, breaks it off and
  // then counts on its own.
  Parsed string_body(size_t start, Mode* mode) const {
    size_t i = start;
    while (has(i) && at(i) >= 0x20) ++i;
    if (i > start || !has(i)) return nothing(i - start);
    unsigned char b = at(i);
    if (b == 0x07) {
      *mode = Mode::KEYS;
      return nothing(1);
    }
    if (b == ESC) {
      if (!has(i + 1)) {
        if (!timed_out_) return need_more();
        *mode = Mode::KEYS;  // a cut-off ST
        return nothing(1);
      }
      *mode = Mode::KEYS;
      return nothing(at(i + 1) == '\\' ? 2 : 0);
    }
    *mode = Mode::KEYS;
    return nothing(0);
  }

  Parsed any_key(size_t start) const {
    unsigned char b = at(start);
    if (b != ESC) return key(plain_code(b), 1);
    if (!has(start + 1)) return timed_out_ ? key(key_code::ESCAPE, 1) : need_more();
    unsigned char c = at(start + 1);
    if (c == '[') return csi(start);
    if (c == 'O') return ss3(start);
    if (c == ESC) {
      if (!has(start + 2)) return timed_out_ ? key(key_code::A_ESC, 2) : need_more();
      unsigned char d = at(start + 2);
      if (d != '[' && d != 'O') return key(key_code::A_ESC, 2);
      // ESC before a sequence: Alt with that key.
      Parsed inner = d == '[' ? csi(start + 1) : ss3(start + 1);
      if (inner.kind == Kind::NeedMore) return inner;
      inner.length += 1;
      if (inner.kind == Kind::Key) inner.code = with_alt(inner.code);
      return inner;
    }
    KeyCode alt = alt_of_char(c);
    Parsed alone = key(alt != 0 ? alt : plain_code(c), 2);
    if (c == ']' || c == 'P' || c == '_' || c == '^') {
      // OSC, DCS, APC or PM when more follows at once; the Alt key alone.
      if (!has(start + 2)) return timed_out_ ? alone : need_more();
      if (at(start + 2) >= 0x20) return {Kind::StringStart, 0, 2, false};
    }
    return alone;
  }

  // Scans parameter and intermediate bytes from i, up to the longest
  // sequence counted from start; returns where the scan stopped.
  size_t skip_parameters(size_t start, size_t i) const {
    const size_t limit = start + MAX_SEQUENCE;
    while (i < limit && has(i) && is_parameter(at(i))) ++i;
    return i;
  }

  Parsed csi(size_t start) const {
    size_t i = start + 2;
    if (!has(i)) return timed_out_ ? key(key_code::A_LBRACKET, 2) : need_more();
    unsigned char c = at(i);
    // What cannot begin a sequence shows that ESC [ was Alt+[.
    if (!can_follow_introducer(c)) return key(key_code::A_LBRACKET, 2);
    if (c == '[') {
      // The Linux console's F1..F5.
      if (!has(i + 1)) return timed_out_ ? nothing(3) : need_more();
      unsigned char d = at(i + 1);
      if (d >= 'A' && d <= 'E') return key(base_forms[K_F1 + (d - 'A')].plain, 4);
      return can_follow_introducer(d) ? nothing(4) : nothing(3);
    }
    if (c == 'M') {
      // A mouse report of the oldest form (from a terminal that another
      // program left reporting): button, column and row follow as three
      // bytes of any value. None of them is a key.
      if (!has(i + 3)) return timed_out_ ? nothing(bytes_.size() - start) : need_more();
      return nothing(6);
    }
    size_t j = skip_parameters(start, i);
    if (j - start == MAX_SEQUENCE) return {Kind::Overlong, 0, j - start, false};
    if (!has(j)) return timed_out_ ? nothing(j - start) : need_more();
    // A control byte breaks the sequence off; it then counts on its own.
    if (!is_final(at(j))) return nothing(j - start);
    std::string params(bytes_.begin() + static_cast<long>(i),
                       bytes_.begin() + static_cast<long>(j));
    return decode_csi(params, at(j), j - start + 1);
  }

  Parsed ss3(size_t start) const {
    size_t i = start + 2;
    if (!has(i)) return timed_out_ ? key(key_code::A_O, 2) : need_more();
    if (!can_follow_introducer(at(i))) return key(key_code::A_O, 2);
    size_t j = skip_parameters(start, i);
    if (j - start == MAX_SEQUENCE) return {Kind::Overlong, 0, j - start, false};
    if (!has(j)) return timed_out_ ? nothing(j - start) : need_more();
    if (!is_final(at(j))) return nothing(j - start);
    size_t length = j - start + 1;
    std::string params(bytes_.begin() + static_cast<long>(i),
                       bytes_.begin() + static_cast<long>(j));
    int numbers[3];
    int count = 0;
    if (!split_numbers(params, numbers, &count) || count > 2) return nothing(length);
    // "SS3 X", or with a modifier as "SS3 m X" or "SS3 1;m X".
    int mods = modifier_bits(count == 0 ? -1 : numbers[count - 1]);
    if (mods < 0 || (count == 2 && numbers[0] > 1)) return nothing(length);
    unsigned char final = at(j);
    if (final == 'M') return key(resolve(base_forms[K_ENTER], mods), length);  // keypad Enter
    int base = letter_base(final);
    if (base < 0 || final == 'Z') return nothing(length);
    return key(resolve(base_forms[base], mods), length);
  }

  const std::deque<unsigned char>& bytes_;
  bool timed_out_;
};

}  // namespace

void KeyDecoder::push(const unsigned char* bytes, size_t count) {
  bytes_.insert(bytes_.end(), bytes, bytes + count);
}

bool KeyDecoder::next(KeyEvent* event, bool timed_out) {
  Reader reader(bytes_, timed_out);
  while (!bytes_.empty()) {
    Parsed parsed = reader.step(0, &mode_);
    if (parsed.kind == Kind::NeedMore) return false;
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<long>(parsed.length));
    if (parsed.kind == Kind::Key) {
      event->code = parsed.code;
      event->pasted = parsed.pasted;
      return true;
    }
  }
  // The silence ends what is still open: a paste, a string, an overlong
  // sequence.
  if (timed_out) mode_ = Mode::KEYS;
  return false;
}

DecoderWait KeyDecoder::wait() const {
  Reader reader(bytes_, false);
  Mode mode = mode_;
  size_t at = 0;
  bool need_more = false;
  while (at < bytes_.size()) {
    Parsed parsed = reader.step(at, &mode);
    if (parsed.kind == Kind::Key) return DecoderWait::NONE;
    if (parsed.kind == Kind::NeedMore) {
      need_more = true;
      break;
    }
    at += parsed.length;
  }
  if (mode == Mode::PASTE || mode == Mode::STRING) return DecoderWait::SILENCE;
  if (need_more || mode == Mode::OVERLONG) return DecoderWait::ESCAPE;
  return DecoderWait::NONE;
}

bool KeyDecoder::drop_paste(bool timed_out) {
  Reader reader(bytes_, timed_out);
  while (mode_ == Mode::PASTE && !bytes_.empty()) {
    Parsed parsed = reader.step(0, &mode_);
    if (parsed.kind == Kind::NeedMore) return false;
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<long>(parsed.length));
  }
  if (timed_out && mode_ == Mode::PASTE) mode_ = Mode::KEYS;
  return mode_ != Mode::PASTE;
}

void KeyDecoder::clear() {
  bytes_.clear();
  mode_ = Mode::KEYS;
}
