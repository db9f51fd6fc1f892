// The key decoder on any bytes a terminal (or a stranger's paste) can send:
// the keys must not depend on how the bytes were split into reads, and every
// key must be a code Zenlo has.
//
// The first byte of the input picks the read sizes; the rest are the bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "keyboard/key_decoder.h"

namespace {

struct Decoded {
  std::vector<KeyEvent> keys;
};

// Takes every key the decoder can give now. At the end of the input the
// ESC wait is over, as when no further byte arrives in time.
void drain(KeyDecoder& decoder, Decoded& out, bool input_ended) {
  KeyEvent event{};
  for (;;) {
    if (decoder.next(&event, false)) {
      out.keys.push_back(event);
      continue;
    }
    if (input_ended && decoder.waiting() && decoder.next(&event, true)) {
      out.keys.push_back(event);
      continue;
    }
    return;
  }
}

// Feeds the bytes in reads of the given sizes (cycled); 0 means all at once.
Decoded decode(const uint8_t* data, size_t size, const std::vector<size_t>& reads) {
  KeyDecoder decoder;
  Decoded out;
  size_t at = 0;
  size_t turn = 0;
  while (at < size) {
    size_t n = reads.empty() ? size : reads[turn++ % reads.size()];
    if (n == 0 || n > size - at) n = size - at;
    decoder.push(data + at, n);
    at += n;
    drain(decoder, out, false);
  }
  drain(decoder, out, true);
  if (decoder.waiting()) property_failed("bytes still wait after the ESC wait ended", "");
  return out;
}

std::string describe(const Decoded& d) {
  std::string text;
  for (const KeyEvent& key : d.keys) {
    text += std::to_string(key.code);
    if (key.pasted) text += 'p';
    text += ' ';
  }
  return text;
}

bool same(const Decoded& a, const Decoded& b) {
  if (a.keys.size() != b.keys.size()) return false;
  for (size_t i = 0; i < a.keys.size(); ++i) {
    if (a.keys[i].code != b.keys[i].code || a.keys[i].pasted != b.keys[i].pasted) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t choice = data[0];
  ++data;
  --size;

  const Decoded whole = decode(data, size, {});
  for (const KeyEvent& key : whole.keys) {
    if (key.code < 0 || key.code >= KEY_CODES)
      property_failed("a key code outside 0..511", std::to_string(key.code));
  }

  // Byte by byte, as the key loop reads, and in reads of sizes taken from
  // the choice byte.
  std::vector<std::vector<size_t>> splits = {{1}};
  splits.push_back({static_cast<size_t>(choice % 7 + 1), static_cast<size_t>(choice / 7 % 5 + 1),
                    static_cast<size_t>(choice / 35 + 2)});
  for (const std::vector<size_t>& reads : splits) {
    const Decoded split = decode(data, size, reads);
    if (!same(whole, split)) {
      std::string sizes;
      for (size_t n : reads) sizes += std::to_string(n) + " ";
      property_failed("the keys depend on how the bytes were split into reads",
                      "bytes " + printable(std::string(data, data + size)) + "\n  whole: " +
                          describe(whole) + "\n  reads of " + sizes + ": " + describe(split));
    }
  }
  return 0;
}
