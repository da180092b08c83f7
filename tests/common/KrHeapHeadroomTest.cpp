#include <gtest/gtest.h>

#include "common/context/KrHeapHeadroom.h"
#include "common/KrTestHeap.h"

class KrHeapHeadroomTest : public KrTestHeap {};

// The other names answer exactly what the heap's own figures and tests do.
TEST_F(KrHeapHeadroomTest, NamesAnswerTheHeapsOwnFigures) {
  context()->m_nCurScreenWidth = 480;
  context()->m_nCurScreenHeight = 800;
  context()->m_nColorDepth = 16;
  struct Case {
    int32_t limit;
  } cases[] = {{1200000}, {768000 + 1048576 + 48}, {16 << 20}, {64 << 20}};
  for (const Case& c : cases) {
    heap()->limit = c.limit;
    EXPECT_EQ(KrHeapTotalFree(), KrHeapFreeTotal());
    EXPECT_EQ(KrHeapLargestFree(), KrHeapLargestBlock());
    EXPECT_EQ(KrHeapArenaSize(), c.limit);
    int64_t a[3] = {-1, -1, -1}, b[3] = {-1, -1, -1};
    EXPECT_EQ(KrMemoryIsShort(&a[0], &a[1], &a[2]), KrHeapIsLow(&b[0], &b[1], &b[2])) << c.limit;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a[i], b[i]) << c.limit;
    EXPECT_EQ(KrMemoryIsShort(nullptr, nullptr, nullptr), KrMemoryIsShortNow());
    EXPECT_EQ(KrMemoryIsShortFor(false), KrHeapIsLowForScreen(0));
    EXPECT_EQ(KrMemoryIsShortFor(true), KrHeapIsLowForScreen(1));
  }
  // The 480 x 800 screen at 16 bits against a 1,200,000-byte heap: short at
  // once, the outputs untouched.
  heap()->limit = 1200000;
  int64_t total = -1;
  EXPECT_TRUE(KrMemoryIsShort(&total, nullptr, nullptr));
  EXPECT_EQ(total, -1);
  heap()->limit = 64 << 20;
  EXPECT_FALSE(KrMemoryIsShortNow());
  EXPECT_EQ(KrHeapPoolFor(65536), KrPoolOfSize(65536));
  EXPECT_EQ(KrHeapPoolOf(nullptr), nullptr);
}
