// The shared records keep their sizes.
#include <gtest/gtest.h>

#include "tava/abi.h"

TEST(Abi, RecordSizes) {
  EXPECT_EQ(sizeof(HostContext), 1704u);
  EXPECT_EQ(sizeof(ModelBlock), 720u);
  EXPECT_EQ(sizeof(RenumberRequest), 24u);
}
