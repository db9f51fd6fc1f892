/*
 * Dirties three globals and checks that reset_globals puts them back, then checks the key table's
 * row count and the bytes of two keys.
 */
#include <gtest/gtest.h>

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

TEST(KeyTable, ReadsEveryRow) {
  EXPECT_EQ(key_rows().size(), 168u);
  EXPECT_EQ(key_bytes("F5"), "\x1b[15~");
  EXPECT_EQ(key_bytes("HOME", 1), "\x1b[1~");
}
