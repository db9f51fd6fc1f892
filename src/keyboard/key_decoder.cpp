// Placeholder: filled in by the part that owns this file.
#include "keyboard/key_decoder.h"

void KeyDecoder::push(const unsigned char* bytes, size_t count) { bytes_.insert(bytes_.end(), bytes, bytes + count); }
bool KeyDecoder::next([[maybe_unused]] KeyEvent* event, [[maybe_unused]] bool timed_out) { return false; }
bool KeyDecoder::waiting() const { return false; }
void KeyDecoder::clear() { bytes_.clear(); in_paste_ = false; }
