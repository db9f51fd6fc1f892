// The byte-to-key decoder and the table of key names.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "keyboard/key_decoder.h"
#include "keyboard/key_names.h"
#include "support/zenlo_fixture.h"

namespace {

struct Decoded {
  std::vector<KeyCode> codes;
  std::vector<bool> pasted;
};

// Feeds bytes as one read (chunk 0) or in reads of chunk bytes, taking every
// key as soon as it is complete; settles a held ESC at the end as the ESC
// wait running out would.
Decoded decode(const std::string& bytes, size_t chunk = 0) {
  KeyDecoder decoder;
  Decoded out;
  KeyEvent event{};
  auto drain = [&](bool timed_out) {
    while (decoder.next(&event, timed_out)) {
      out.codes.push_back(event.code);
      out.pasted.push_back(event.pasted);
    }
  };
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (chunk == 0) chunk = bytes.size() == 0 ? 1 : bytes.size();
  for (size_t at = 0; at < bytes.size(); at += chunk) {
    decoder.push(data + at, std::min(chunk, bytes.size() - at));
    drain(false);
  }
  if (decoder.waiting()) drain(true);
  EXPECT_FALSE(decoder.waiting()) << "bytes left held back";
  return out;
}

std::vector<KeyCode> codes_of(const std::string& bytes) { return decode(bytes).codes; }

// Both ways of reading the same bytes must give the same keys.
void expect_keys(const std::string& bytes, const std::vector<KeyCode>& expected) {
  EXPECT_EQ(decode(bytes).codes, expected) << "read at once";
  EXPECT_EQ(decode(bytes, 1).codes, expected) << "read a byte at a time";
}

std::string shown(const std::string& bytes) {
  std::string text;
  char buf[8];
  for (unsigned char c : bytes) {
    if (c >= 0x21 && c < 0x7f) {
      text += static_cast<char>(c);
    } else {
      snprintf(buf, sizeof buf, "\\x%02x", c);
      text += buf;
    }
  }
  return text;
}

// Cells of keys.tsv whose bytes belong to another key: the terminal cannot
// tell the named key apart, so the decoder rightly gives the other key.
struct OtherKey {
  const char* name;
  int terminal;  // 0 xterm, 1 tmux, 2 console
  int which;     // alternative of an "a | b" cell
  const char* gives;
};

const OtherKey other_keys[] = {
    // The console drops Alt and Ctrl from the editing and cursor keys.
    {"A_DEL", 2, 0, "DEL"},
    {"A_DOWN", 2, 0, "DOWN"},
    {"A_END", 2, 0, "END"},
    {"A_HOME", 2, 0, "HOME"},
    {"A_INS", 2, 0, "INSERT"},
    {"A_PGDN", 2, 0, "PGDN"},
    {"A_PGUP", 2, 0, "PGUP"},
    {"C_END", 2, 0, "END"},
    {"C_LEFT", 2, 0, "LEFT"},
    {"C_RIGHT", 2, 0, "RIGHT"},
    {"C_PGDN", 2, 0, "PGDN"},
    {"C_PGUP", 2, 0, "PGUP"},
    {"C_HOME", 2, 0, "HOME"},
    {"C_UP", 2, 0, "UP"},
    {"C_DOWN", 2, 0, "DOWN"},
    {"C_INSERT", 2, 0, "INSERT"},
    {"C_DEL", 2, 0, "DEL"},
    // The kernel's built-in map: Ctrl+Fn is Fn.
    {"C_F1", 2, 1, "F1"},
    {"C_F2", 2, 1, "F2"},
    {"C_F3", 2, 1, "F3"},
    {"C_F4", 2, 1, "F4"},
    {"C_F5", 2, 1, "F5"},
    {"C_F6", 2, 1, "F6"},
    {"C_F7", 2, 1, "F7"},
    {"C_F8", 2, 1, "F8"},
    {"C_F9", 2, 1, "F9"},
    {"C_F10", 2, 1, "F10"},
    {"C_F11", 2, 1, "F11"},
    {"C_F12", 2, 1, "F12"},
    // ... and Shift+Fn is F(n+10), whose bytes are those of the Debian map's
    // shifted keys two places lower, or F11 and F12.
    {"S_F1", 2, 1, "F11"},
    {"S_F2", 2, 1, "F12"},
    {"S_F3", 2, 1, "S_F1"},
    {"S_F4", 2, 1, "S_F2"},
    {"S_F5", 2, 1, "S_F3"},
    {"S_F6", 2, 1, "S_F4"},
    {"S_F7", 2, 1, "S_F5"},
    {"S_F8", 2, 1, "S_F6"},
    {"S_F9", 2, 1, "S_F7"},
    {"S_F10", 2, 1, "S_F8"},
    {"S_F11", 2, 1, "F11"},
    {"S_F12", 2, 1, "F12"},
    // Back tab on the console is Alt+Tab (Debian) or Tab (kernel).
    {"S_TAB", 2, 0, "A_TAB"},
    {"S_TAB", 2, 1, "TAB"},
    {"C_PRTSC", 2, 0, "C_\\"},
    // Ctrl+Tab is Tab unless xterm reports other keys.
    {"C_TAB", 0, 0, "TAB"},
    {"C_TAB", 2, 0, "TAB"},
};

}  // namespace

TEST(KeyDecoder, EveryTerminalCellOfTheKeyTable) {
  for (const KeyRow& row : key_rows()) {
    for (int terminal = 0; terminal < 3; ++terminal) {
      const std::string& cell = row.cells[terminal];
      bool two = cell.find(" | ") != std::string::npos;
      for (int which = 0; which < (two ? 2 : 1); ++which) {
        std::string part = two ? (which == 0 ? cell.substr(0, cell.find(" | "))
                                             : cell.substr(cell.find(" | ") + 3))
                               : cell;
        if (part == "none") continue;
        std::string bytes = unescape_bytes(part);
        SCOPED_TRACE(row.name + " terminal " + std::to_string(terminal) + " bytes " + shown(bytes));

        std::vector<KeyCode> expected{row.code};
        if (static_cast<unsigned char>(bytes[0]) >= 0x80) {
          // xterm's 8-bit Alt is a UTF-8 character, typed as its bytes.
          expected.clear();
          for (unsigned char c : bytes) expected.push_back(c);
        }
        for (const OtherKey& other : other_keys) {
          if (row.name == other.name && terminal == other.terminal && which == other.which) {
            expected = {key_code_of(other.gives)};
          }
        }
        expect_keys(bytes, expected);
      }
    }
  }
}

TEST(KeyDecoder, SingleBytes) {
  struct Case {
    std::string bytes;
    KeyCode code;
  } cases[] = {
      {"a", 'a'},     {"Z", 'Z'},     {" ", ' '},
      {"\x7f", 8},    {"\x08", 8},    {std::string(1, '\0'), 259},
      {"\x03", 3},    {"\x0a", 10},   {"\x1c", 28},
      {"\x9b", 0x9b},  // never CSI
      {"\xe0", 0xe0}, {"\xff", 0xff},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(shown(c.bytes));
    expect_keys(c.bytes, {c.code});
  }
}

TEST(KeyDecoder, EscapeAsAltPrefix) {
  struct Case {
    std::string bytes;
    std::vector<KeyCode> codes;
  } cases[] = {
      {"\x1bx", {301}},
      {"\x1bX", {301}},  // Alt+Shift+X is Alt+X
      {"\x1b;", {295}},
      {"\x1b"
       "5",
       {380}},
      {"\x1b\x1b", {257}},
      {"\x1b\x7f", {270}},
      {"\x1b\x08", {270}},
      {"\x1b\t", {421}},
      {"\x1b\r", {284}},
      {"\x1b\n", {284}},
      {"\x1b<", {'<'}},  // no Alt name: the character alone
      {"\x1b\xc3\xa9", {0xc3, 0xa9}},
      {"\x1b\x1b[A", {408}},  // ESC before a sequence: Alt with that key
      {"\x1b\x1bOP", {360}},
      {"\x1b\x1b[Z", {421}},     // Alt+Shift+Tab: Shift goes, A_TAB
      {"\x1b[1;4Z", {421}},      // ... as in xterm's form
      {"\x1b\x1b[1;2P", {360}},  // Alt+Shift+F1: A_F1
      {"\x1b\x1b[25~", {360}},   // the console's Shift+F1 with Alt
      {"\x1b\x1b[1;5Z", {404}},  // Alt+Ctrl+Shift+Tab: C_TAB
      {"\x1b\x1b[1;3A", {408}},
      {"\x1b\x1b[1;5D", {371}},
      {"\x1b\x1b\x1b", {257, 27}},
      {"\x1b\x1bq", {257, 'q'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(shown(c.bytes));
    expect_keys(c.bytes, c.codes);
  }
}

TEST(KeyDecoder, LoneEscapeWaitsForTheTimeout) {
  KeyDecoder decoder;
  KeyEvent event{};
  const unsigned char esc = 0x1b;
  decoder.push(&esc, 1);
  EXPECT_FALSE(decoder.next(&event, false));
  EXPECT_TRUE(decoder.waiting());
  ASSERT_TRUE(decoder.next(&event, true));
  EXPECT_EQ(event.code, 27);
  EXPECT_FALSE(decoder.waiting());

  // Without the timeout the ESC joins the byte that follows.
  decoder.push(&esc, 1);
  EXPECT_FALSE(decoder.next(&event, false));
  const unsigned char x = 'x';
  decoder.push(&x, 1);
  ASSERT_TRUE(decoder.next(&event, false));
  EXPECT_EQ(event.code, 301);

  // Keys before a held ESC come out without waiting.
  const unsigned char bytes[] = {'a', 0x1b};
  decoder.push(bytes, 2);
  ASSERT_TRUE(decoder.next(&event, false));
  EXPECT_EQ(event.code, 'a');
  EXPECT_FALSE(decoder.next(&event, false));
  EXPECT_TRUE(decoder.waiting());
}

TEST(KeyDecoder, IntroducersAloneAtTheTimeout) {
  struct Case {
    std::string bytes;
    std::vector<KeyCode> codes;
  } cases[] = {
      {"\x1b[", {282}},
      {"\x1bO", {280}},
      {"\x1b\x1b[", {282}},
      {"\x1b[1;5", {}},  // an unfinished sequence is dropped, never typed
      {"\x1b[[", {}},
      {"\x1b[\x01", {282, 1}},  // what cannot begin a sequence: Alt+[ then the byte
      {"\x1bO\x1bO", {280, 280}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(shown(c.bytes));
    expect_keys(c.bytes, c.codes);
  }
}

TEST(KeyDecoder, UnknownSequencesAreConsumedWhole) {
  const std::string unknown[] = {
      "\x1b[99~",
      "\x1b[?1;2c",
      "\x1b[<0;10;5M",
      "\x1b[I",
      "\x1b[O",
      "\x1b[1;2;3A",
      "\x1b[2;3A",
      "\x1b[5;99~",
      "\x1b[0;0~",
      "\x1b[5;0~",
      "\x1b[201~",
      "\x1b[27;5;300~",
      "\x1b[28;5;9~",
      "\x1b[1 q",
      "\x1b[123456789~",
      "\x1b[[Z",
      "\x1b[[1",
      "\x1bOx",
      "\x1bO5;3P",
      "\x1b\x1b[99~",
      "\x1b[>0;276;0c",
      "\x1b[12;24R",
      // Mouse reports: SGR above, and the oldest form, whose three bytes
      // may be letters (a click at column 88 sends a y).
      "\x1b[M #!",
      "\x1b[Myyy",
      "\x1b[M\xff\x80\x01",
  };
  for (const std::string& sequence : unknown) {
    SCOPED_TRACE(shown(sequence));
    expect_keys(sequence + "a", {'a'});
  }
  // A control byte breaks a sequence off and then counts as itself.
  expect_keys("\x1b[12\r", {13});
  expect_keys("\x1b[1;5\x1b[A", {328});
}

TEST(KeyDecoder, ModifierCombinations) {
  struct Case {
    std::string bytes;
    KeyCode code;
  } cases[] = {
      {"\x1b[1;6D", 371},                          // Ctrl+Shift+Left: C_LEFT
      {"\x1b[1;2A", 328},                          // Shift+Up: UP
      {"\x1b[1;4A", 408},                          // Alt+Shift+Up: A_UP
      {"\x1b[1;7A", 397},                          // Ctrl+Alt+Up: C_UP
      {"\x1b[1;8A", 397},     {"\x1b[3;2~", 339},  // Shift+Del: DEL
      {"\x1b[1;6P", 350},                          // Ctrl+Shift+F1: C_F1
      {"\x1b[1;4P", 360},                          // Alt+Shift+F1: A_F1
      {"\x1b[1;7P", 350},                          // Ctrl+Alt+F1: C_F1
      {"\x1b[24;6~", 394},    {"\x1b[1;1H", 327},
      {"\x1b[H", 327},        {"\x1b[1;5~", 375},  // Ctrl+Home in the numbered form
      {"\x1b[7~", 327},       {"\x1b[8~", 335},
      {"\x1b[11~", 315},      {"\x1b[14~", 318},
      {"\x1b[29~", 343},      {"\x1b[29;2~", 343},
      {"\x1b[1;2Z", 271},     {"\x1b[27;5;9~", 404},
      {"\x1b[27;6;9~", 404},                          // Ctrl+Shift+Tab: C_TAB
      {"\x1b[27;2;9~", 271},  {"\x1b[27;5;13~", 13},  // Ctrl+Enter has no name
      {"\x1b[27;3;13~", 284}, {"\x1b[27;3;120~", 301},
      {"\x1b[27;3;27~", 257}, {"\x1b[27;3;127~", 270},
      {"\x1b[27;5;120~", 24}, {"\x1bOM", 13},
      {"\x1bO5P", 350},       {"\x1bO1;3A", 408},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(shown(c.bytes));
    expect_keys(c.bytes, {c.code});
  }
}

TEST(KeyDecoder, BracketedPasteIsTextOnly) {
  const std::string paste =
      "\x1b[200~a\tb\r\nc\x7f\x1b[A"
      "\x1bOR\x03\xc3\xa9\x1b[201~x";
  const std::vector<KeyCode> codes = {'a', 32, 'b', 32,  32, 'c',  32,   32, '[',
                                      'A', 32, 'O', 'R', 32, 0xc3, 0xa9, 'x'};
  for (size_t chunk : {size_t{0}, size_t{1}, size_t{4}}) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    Decoded out = decode(paste, chunk);
    EXPECT_EQ(out.codes, codes);
    ASSERT_EQ(out.pasted.size(), codes.size());
    for (size_t i = 0; i + 1 < codes.size(); ++i) EXPECT_TRUE(out.pasted[i]) << i;
    EXPECT_FALSE(out.pasted.back()) << "keys after the paste are keys again";
  }
  // An empty paste yields nothing; an ESC left at the end of a paste that
  // falls silent goes with the paste, as the start of its lost end marker.
  expect_keys("\x1b[200~\x1b[201~", {});
  EXPECT_EQ(codes_of("\x1b[200~\x1b"), std::vector<KeyCode>{});
}

TEST(KeyDecoder, PasteEndsAtItsMarkerOrAtSilence) {
  // The end marker is found wherever the reads split it, and a marker cut
  // short is waited for as long as a silence, not as a lone ESC.
  const std::string paste = "\x1b[200~ab\x1b[201~x";
  for (size_t split = 1; split < paste.size(); ++split) {
    SCOPED_TRACE("split at " + std::to_string(split));
    KeyDecoder decoder;
    KeyEvent event{};
    std::vector<KeyCode> codes;
    std::vector<bool> pasted;
    for (const std::string& read : {paste.substr(0, split), paste.substr(split)}) {
      decoder.push(reinterpret_cast<const unsigned char*>(read.data()), read.size());
      while (decoder.next(&event, false)) {
        codes.push_back(event.code);
        pasted.push_back(event.pasted);
      }
      // Once the start marker is whole, nothing held waits as an ESC.
      if (split >= 6 && codes.size() < 3) {
        EXPECT_NE(decoder.wait(), DecoderWait::ESCAPE);
      }
    }
    EXPECT_EQ(codes, (std::vector<KeyCode>{'a', 'b', 'x'}));
    EXPECT_EQ(pasted, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(decoder.wait(), DecoderWait::NONE);
  }

  // A paste without its end: the silence ends it, and what follows are keys.
  KeyDecoder decoder;
  KeyEvent event{};
  const std::string start = "\x1b[200~a\x1b[20";
  decoder.push(reinterpret_cast<const unsigned char*>(start.data()), start.size());
  ASSERT_TRUE(decoder.next(&event, false));
  EXPECT_TRUE(event.pasted);
  EXPECT_FALSE(decoder.next(&event, false));
  EXPECT_EQ(decoder.wait(), DecoderWait::SILENCE);
  EXPECT_FALSE(decoder.next(&event, true));
  EXPECT_EQ(decoder.wait(), DecoderWait::NONE);
  const std::string after = key_bytes("F3") + "\r";
  decoder.push(reinterpret_cast<const unsigned char*>(after.data()), after.size());
  for (KeyCode code : {317, 13}) {
    ASSERT_TRUE(decoder.next(&event, false));
    EXPECT_EQ(event.code, code);
    EXPECT_FALSE(event.pasted);
  }
}

TEST(KeyDecoder, TerminalStringsAreSwallowedWhole) {
  const std::string strings[] = {
      "\x1b]11;rgb:ffff/ffff/ffff\x07",    // OSC ended by BEL
      "\x1b]11;rgb:0000/0000/0000\x1b\\",  // ... and by ST
      "\x1b]0;\xc3\xa9t\xc3\xa9\x1b\\",    // UTF-8 inside
      "\x1bP>|xterm(370)\x1b\\",           // DCS
      "\x1bP1$r0m\x1b\\",
      "\x1b_Gi=1;OK\x1b\\",  // APC
      "\x1b^note\x1b\\",     // PM
  };
  for (const std::string& text : strings) {
    SCOPED_TRACE(shown(text));
    for (size_t chunk : {size_t{0}, size_t{1}, size_t{3}}) {
      EXPECT_EQ(decode(text + "a", chunk).codes, std::vector<KeyCode>{'a'}) << chunk;
    }
  }
  struct Case {
    std::string bytes;
    std::vector<KeyCode> codes;
  } cases[] = {
      {"\x1b]", {283}},                     // Alt+] alone
      {"\x1bP", {281}},                     // Alt+P alone
      {"\x1b]\r", {283, 13}},               // ... before a control key
      {"\x1b]11;rgb\r", {13}},              // a control byte breaks a string off
      {"\x1b]11;x\x1b[A", {328}},           // so does an ESC that begins a key
      {"\x1b]11;x\x1bP1$r\x1b\\b", {'b'}},  // ... even another string
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(shown(c.bytes));
    expect_keys(c.bytes, c.codes);
  }

  // A string without its end: the silence ends it.
  KeyDecoder decoder;
  KeyEvent event{};
  const std::string open = "\x1b]11;rgb:ff\x1b";
  decoder.push(reinterpret_cast<const unsigned char*>(open.data()), open.size());
  EXPECT_FALSE(decoder.next(&event, false));
  EXPECT_EQ(decoder.wait(), DecoderWait::SILENCE);
  EXPECT_FALSE(decoder.next(&event, true));
  const unsigned char z = 'z';
  decoder.push(&z, 1);
  ASSERT_TRUE(decoder.next(&event, false));
  EXPECT_EQ(event.code, 'z');
}

TEST(KeyDecoder, OverlongSequencesAreDroppedInLinearTime) {
  // Read a byte at a time, as from the terminal, asking for the wait after
  // each byte as the key read does: quadratic work would not finish.
  const std::string params(100000, ';');
  for (const char* intro : {"\x1b[", "\x1bO", "\x1b\x1b["}) {
    SCOPED_TRACE(shown(intro));
    KeyDecoder decoder;
    KeyEvent event{};
    std::vector<KeyCode> codes;
    const std::string bytes = std::string(intro) + params + "Axy";
    for (unsigned char c : bytes) {
      decoder.push(&c, 1);
      while (decoder.next(&event, false)) codes.push_back(event.code);
      (void)decoder.wait();
    }
    EXPECT_EQ(codes, (std::vector<KeyCode>{'x', 'y'}));
  }
  // A control byte breaks it off and counts; so does the ESC wait running out.
  expect_keys("\x1b[" + std::string(100, '1') + "\r", {13});
  KeyDecoder decoder;
  KeyEvent event{};
  const std::string cut = "\x1b[" + std::string(100, '1');
  decoder.push(reinterpret_cast<const unsigned char*>(cut.data()), cut.size());
  EXPECT_FALSE(decoder.next(&event, false));
  EXPECT_EQ(decoder.wait(), DecoderWait::ESCAPE);
  EXPECT_FALSE(decoder.next(&event, true));
  const unsigned char one = '1';
  decoder.push(&one, 1);
  ASSERT_TRUE(decoder.next(&event, false));
  EXPECT_EQ(event.code, '1');
}

TEST(KeyDecoder, ClearForgetsHeldBytesAndPaste) {
  KeyDecoder decoder;
  KeyEvent event{};
  const std::string start = "\x1b[200~\x1b[20";
  decoder.push(reinterpret_cast<const unsigned char*>(start.data()), start.size());
  EXPECT_FALSE(decoder.next(&event, false));
  decoder.clear();
  EXPECT_FALSE(decoder.waiting());
  const unsigned char cr = '\r';
  decoder.push(&cr, 1);
  ASSERT_TRUE(decoder.next(&event, false));
  EXPECT_EQ(event.code, 13);
  EXPECT_FALSE(event.pasted);
}

TEST(KeyNames, LookupsByNameAndByCode) {
  struct Case {
    const char* name;
    KeyCode code;
  } by_name[] = {{"A_L", 294},  {"A_;", 295}, {"C_H", 8},       {"C_[", 27},    {"A_`", 297},
                 {"A_\\", 299}, {"C__", 31},  {"C_@", 259},     {"A_INS", 418}, {"C_INSERT", 402},
                 {"UP", 328},   {"a_x", -1},  {"A_INSERT", -1}, {"", -1},       {"NULL", -1}};
  for (const Case& c : by_name) EXPECT_EQ(key_code_of(c.name), c.code) << c.name;

  struct Named {
    KeyCode code;
    const char* name;
  } by_code[] = {{8, "BKSP"},  {9, "TAB"},   {13, "ENTER"}, {27, "ESCAPE"},
                 {294, "A_L"}, {295, "A_;"}, {271, "S_TAB"}};
  for (const Named& c : by_code) EXPECT_STREQ(key_name_of(c.code), c.name) << c.code;
  for (KeyCode code : {0, -1, 32, 97, 511, 512}) EXPECT_EQ(key_name_of(code), nullptr) << code;
}

TEST(KeyNames, TableAgreesWithTheMeasuredKeys) {
  std::set<std::string> names;
  for (int i = 0; i < KEY_NAME_ROWS; ++i) {
    EXPECT_TRUE(names.insert(key_names[i].name).second) << "twice: " << key_names[i].name;
    EXPECT_GT(key_names[i].code, 0);
    EXPECT_LT(key_names[i].code, KEY_CODES);
  }
  EXPECT_STREQ(key_names[KEY_NAME_ROWS].name, "");
  EXPECT_EQ(key_names[KEY_NAME_ROWS].code, -1);
  for (const KeyRow& row : key_rows())
    EXPECT_EQ(key_code_of(row.name.c_str()), row.code) << row.name;
}

// The test data every key test reads: keys.tsv as the support reads it.
TEST(KeyTable, ReadsEveryRow) {
  EXPECT_EQ(key_rows().size(), 168u);
  EXPECT_EQ(key_bytes("F5"), "\x1b[15~");
  EXPECT_EQ(key_bytes("HOME", 1), "\x1b[1~");
}
