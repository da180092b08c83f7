#include <gtest/gtest.h>
#include "SheetTestHelpers.h"
TEST(NumFormat, Placeholder) { EXPECT_EQ(SheetRenderNumber("0.00", 1.5), "1.50"); }
