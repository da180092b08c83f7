#include <gtest/gtest.h>
TEST(SheetModel, Placeholder) {}
