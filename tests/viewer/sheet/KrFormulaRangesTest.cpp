// The formula ranges of the last drawing pass as the host reads them from
// the engine context: the count whatever the room, nine words an entry, no
// word written past the room given.
#include <gtest/gtest.h>

#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/KrTestHeap.h"
#include "viewer/sheet/KrFormulaRanges.h"

namespace {

class KrFormulaRangesTest : public KrTestHeap {};

TEST_F(KrFormulaRangesTest, TheHostReadsEachRangesAreaHandleAndColour) {
  KrFormulaRangeRects& record = KrGetContext()->m_formulaRangeRects;
  EXPECT_EQ(KrGetFormulaRangeRects(nullptr, 0), 0);
  ASSERT_TRUE(record.append(KrRect(10, 20, 59, 79), KrRect(55, 75, 63, 83), 0x02FF0000u));
  ASSERT_TRUE(record.append(KrRect(100, 40, 139, 59), KrRect(135, 55, 143, 63), 0x02008000u));
  const struct {
    int32_t room;
    int32_t written;
  } kCases[] = {{0, 0}, {1, 1}, {2, 2}, {5, 2}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.room);
    std::vector<int32_t> words(static_cast<size_t>(c.room + 1) * kKrFormulaRangeWords, -7);
    EXPECT_EQ(KrGetFormulaRangeRects(words.data(), c.room), 2);
    const std::vector<int32_t> first = {10, 20, 59, 79, 55, 75, 63, 83, 0x02FF0000};
    const std::vector<int32_t> second = {100, 40, 139, 59, 135, 55, 143, 63, 0x02008000};
    for (int32_t i = 0; i < c.room + 1; ++i) {
      const std::vector<int32_t> got(words.begin() + i * kKrFormulaRangeWords,
                                     words.begin() + (i + 1) * kKrFormulaRangeWords);
      if (i < c.written) {
        EXPECT_EQ(got, i == 0 ? first : second) << i;
      } else {
        EXPECT_EQ(got, std::vector<int32_t>(kKrFormulaRangeWords, -7)) << i;
      }
    }
  }
  // A new pass starts the record again; the old entries are not read.
  record.clear();
  ASSERT_TRUE(record.append(KrRect(1, 2, 3, 4), KrRect(5, 6, 7, 8), 9));
  std::vector<int32_t> words(2 * kKrFormulaRangeWords, -7);
  EXPECT_EQ(KrGetFormulaRangeRects(words.data(), 2), 1);
  EXPECT_EQ(words[9], -7);
  // The record stops growing at its bound.
  record.clear();
  for (int32_t i = 0; i < KrFormulaRangeRects::kMaxEntries; ++i)
    ASSERT_TRUE(record.append(KrRect(), KrRect(), 0));
  EXPECT_FALSE(record.append(KrRect(), KrRect(), 0));
  EXPECT_EQ(KrGetFormulaRangeRects(nullptr, 0), KrFormulaRangeRects::kMaxEntries);
}

}  // namespace
