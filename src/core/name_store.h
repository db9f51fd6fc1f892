// The names of the listed entries. Each name is copied once, at its own
// length, into blocks that never move, so an entry holds only a pointer:
// the table stays small, and growing or sorting it moves no name.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class NameStore {
 public:
  // A NUL-terminated copy of name that stays where it is until clear().
  const char* keep(const char* name);

  // Releases every name kept; pointers from keep() are no longer valid.
  void clear();

 private:
  // Room for a few hundred names; a name that does not fit one gets its own.
  static constexpr size_t BLOCK_SIZE = 16 * 1024;

  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;  // next free byte of the block being filled
  size_t room_ = 0;       // bytes left there
};
