#include "core/name_store.h"

#include <cstring>

const char* NameStore::keep(const char* name) {
  const size_t size = std::strlen(name) + 1;
  char* copy;
  if (size > BLOCK_SIZE) {
    // The block being filled stays the one to fill.
    blocks_.emplace_back(new char[size]);
    copy = blocks_.back().get();
  } else {
    if (size > room_) {
      // Left uninitialised: pages of the block that no name reaches are
      // never touched, and so take no memory.
      blocks_.emplace_back(new char[BLOCK_SIZE]);
      free_ = blocks_.back().get();
      room_ = BLOCK_SIZE;
    }
    copy = free_;
    free_ += size;
    room_ -= size;
  }
  std::memcpy(copy, name, size);
  return copy;
}

void NameStore::clear() {
  blocks_.clear();
  free_ = nullptr;
  room_ = 0;
}
