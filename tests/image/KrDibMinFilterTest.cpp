/*
 * Checks the sliding-minimum filters of KrDib, along rows and along columns, on 8-bit images small
 * enough to work out by hand. The tests build a source and a prefilled destination from literal
 * rows, run a pass and compare the rows read back. The fill value matters: a pixel that still
 * holds it was not written, which is how refused calls and oversized destinations are checked. The
 * filters return 1 when they have run and 0 when they refuse their input.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/KrTestHeap.h"
#include "image/KrDib.h"

class KrDibMinFilterTest : public KrTestHeap {
 protected:
  // An 8-bit image of the rows given (every row as long as the first).
  static bool make(KrDib* image, const std::vector<std::vector<uint8_t>>& rows) {
    // The first row sets the width, so rows must not be empty.
    const int32_t w = static_cast<int32_t>(rows[0].size()), h = static_cast<int32_t>(rows.size());
    if (image->create(w, h, 8) != 1) return false;
    // The offset y * w takes 8-bit rows as packed without padding, even at width 5; row() reads
    // back by the same rule.
    for (int32_t y = 0; y < h; ++y) std::memcpy(image->bits() + y * w, rows[y].data(), w);
    return true;
  }
  static std::vector<uint8_t> row(const KrDib& image, int32_t y) {
    int32_t w = 0, h = 0;
    image.size(&w, &h);
    return std::vector<uint8_t>(image.bits() + y * w, image.bits() + (y + 1) * w);
  }
};

TEST_F(KrDibMinFilterTest, RowWindows) {
  struct Case {
    int32_t k;
    std::vector<uint8_t> out;
  } cases[] = {
      {1, {10, 20, 5, 30, 40}},  // a window of one copies
      {3, {0, 5, 5, 5, 0}},
      {2, {0, 10, 5, 5, 30}},    // even windows centre right of the middle
      {9, {0, 0, 5, 0, 0}},      // wider than the row: its middle holds the least
  };
  // With k = 3, pixel 1 is min(10, 20, 5) = 5, and the two ends, where the window would overhang,
  // become 0. With k = 2 the window is the pixel and its left neighbour: pixel 4 is min(30, 40) =
  // 30.
  for (const Case& c : cases) {
    KrDib src, dst;
    ASSERT_TRUE(make(&src, {{10, 20, 5, 30, 40}}));
    ASSERT_TRUE(make(&dst, {{9, 9, 9, 9, 9}}));
    ASSERT_EQ(KrDib::minFilterRows(&src, &dst, c.k), 1);
    EXPECT_EQ(row(dst, 0), c.out) << c.k;
  }
}

TEST_F(KrDibMinFilterTest, ColumnWindows) {
  KrDib src, dst;
  ASSERT_TRUE(make(&src, {{10, 1}, {20, 2}, {5, 3}, {30, 4}, {40, 5}}));
  ASSERT_TRUE(make(&dst, {{7, 7}, {7, 7}, {7, 7}, {7, 7}, {7, 7}}));
  ASSERT_EQ(KrDib::minFilterColumns(&src, &dst, 3), 1);
  // Row 1 takes min(10, 20, 5) = 5 and min(1, 2, 3) = 1, so neighbouring columns do not mix.
  const std::vector<std::vector<uint8_t>> want = {{0, 0}, {5, 1}, {5, 2}, {5, 3}, {0, 0}};
  for (int32_t y = 0; y < 5; ++y) EXPECT_EQ(row(dst, y), want[y]) << y;
}

TEST_F(KrDibMinFilterTest, RefusedImagesWriteNothing) {
  KrDib src, small, wide, deep;
  ASSERT_TRUE(make(&src, {{10, 20, 5, 30, 40}, {1, 2, 3, 4, 5}}));
  ASSERT_TRUE(make(&small, {{9, 9, 9, 9}, {9, 9, 9, 9}}));
  ASSERT_EQ(deep.create(5, 2, 16), 1);
  EXPECT_EQ(KrDib::minFilterRows(&src, &small, 3), 0);     // narrower
  EXPECT_EQ(KrDib::minFilterColumns(&src, &small, 3), 0);
  EXPECT_EQ(row(small, 0), (std::vector<uint8_t>{9, 9, 9, 9}));
  ASSERT_TRUE(make(&wide, {{9, 9, 9, 9, 9}}));              // lower
  EXPECT_EQ(KrDib::minFilterRows(&src, &wide, 3), 0);
  EXPECT_EQ(KrDib::minFilterRows(&src, &deep, 3), 0);       // not 8-bit
  // INT32_MIN is included because arithmetic such as negating it would overflow.
  for (int32_t k : {0, -1, INT32_MIN}) {
    KrDib dst;
    ASSERT_TRUE(make(&dst, {{9, 9, 9, 9, 9}, {9, 9, 9, 9, 9}}));
    EXPECT_EQ(KrDib::minFilterRows(&src, &dst, k), 0) << k;
    EXPECT_EQ(row(dst, 1), (std::vector<uint8_t>{9, 9, 9, 9, 9}));
  }
  EXPECT_EQ(KrDib::minFilterRows(nullptr, &wide, 3), 0);
  KrDib empty;
  EXPECT_EQ(KrDib::minFilterColumns(&src, &empty, 3), 0);

  // A larger destination keeps its own row length in the row pass.
  KrDib big;
  ASSERT_TRUE(make(&big, {{9, 9, 9, 9, 9, 9, 9}, {9, 9, 9, 9, 9, 9, 9}, {9, 9, 9, 9, 9, 9, 9}}));
  ASSERT_EQ(KrDib::minFilterRows(&src, &big, 3), 1);
  // Source row 1 is 1 to 5, giving 0, 1, 2, 3, 0; columns 5 and 6 lie beyond the source and keep
  // their 9.
  EXPECT_EQ(row(big, 1), (std::vector<uint8_t>{0, 1, 2, 3, 0, 9, 9}));
  EXPECT_EQ(row(big, 2), (std::vector<uint8_t>{9, 9, 9, 9, 9, 9, 9}));
}
