#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/globals.h"
#include "support/zenlo_fixture.h"

class GlobalsTest : public ZenloTest {};

TEST_F(GlobalsTest, ResetRestoresLoadValues) {
  sort_by_name_next = 0;
  make_list(7);
  command_line[0] = 'x';
  reset_globals();
  EXPECT_EQ(sort_by_name_next, 1);
  EXPECT_EQ(file_count, 0);
  EXPECT_EQ(command_line[0], '\0');
}

// Names of any length keep their own bytes where they were put, however
// they fall on the store's blocks: one longer than a block, and texts that
// fill a block to its last byte among them.
TEST_F(GlobalsTest, NameStoreKeepsEveryNameWhole) {
  std::vector<std::string> names;
  std::vector<const char*> kept;
  int n = 0;
  for (size_t length : {0, 7, 255, 40000, 3, 16383, 16383, 16384, 1, 100000, 255}) {
    names.push_back(std::string(length, static_cast<char>('a' + n++ % 26)));
    kept.push_back(file_names.keep(names.back().c_str()));
  }
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(kept[i], names[i]) << i;
}
