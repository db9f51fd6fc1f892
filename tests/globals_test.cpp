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
