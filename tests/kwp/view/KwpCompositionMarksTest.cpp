// The part of a composition range that falls into each line of the composed
// text.
#include <gtest/gtest.h>

#include "kwp/layout/KwpLayoutFixture.h"
#include "kwp/view/KwpCompositionMarks.h"

namespace {

class KwpCompositionMarksTest : public KwpLayoutTest {};

TEST_F(KwpCompositionMarksTest, RangesMapBackFromTheInsertionPointAcrossLines) {
  // Composed text of 5: "hij" at the end of the first line, "kl" before the
  // insertion index 2 of the second.
  KwpLine* first = paragraph(body(), u"abcdefghij", 0, 0, false);
  KwpLine* second = paragraph(body(), u"klmn", 0, 0, true);
  struct Case {
    int32_t start, end;
    KwpLine* line;
    int32_t result, from, to;
  } cases[] = {
      {0, 5, second, 1, 0, 2}, {0, 5, first, 1, 7, 10}, {0, 2, second, 0, 0, 0},
      {0, 2, first, 1, 7, 9},  {3, 5, second, 1, 0, 2}, {3, 5, first, 0, 0, 0},
      {2, 4, first, 1, 9, 10}, {2, 4, second, 1, 0, 1}, {2, 2, second, 0, 0, 0},  // empty range
      {-1, 2, first, 0, 0, 0}, {3, 6, second, 0, 0, 0},  // outside the text
  };
  for (const Case& c : cases) {
    int32_t from = 0, to = 0;
    int32_t r = KwpLayout::compositionRangeInLine(second, 2, 5, c.start, c.end, c.line, &from, &to);
    EXPECT_EQ(r, c.result) << c.start << ".." << c.end;
    if (r != 0) {
      EXPECT_EQ(from, c.from) << c.start << ".." << c.end;
      EXPECT_EQ(to, c.to) << c.start << ".." << c.end;
    }
  }
}

TEST_F(KwpCompositionMarksTest, AllInOneLineSitsBeforeTheInsertionIndex) {
  KwpLine* line = paragraph(body(), u"abcdefghij", 0, 0, true);
  int32_t from = 0, to = 0;
  ASSERT_EQ(KwpLayout::compositionRangeInLine(line, 7, 5, 1, 3, line, &from, &to), 1);
  EXPECT_EQ(from, 3);
  EXPECT_EQ(to, 5);
}

}  // namespace
