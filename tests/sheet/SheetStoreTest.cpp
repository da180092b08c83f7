#include <gtest/gtest.h>
TEST(SheetStore, Placeholder) {}
