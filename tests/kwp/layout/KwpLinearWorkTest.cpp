// Layout work grows with the text: a counting measurer records every glyph
// measurement, which is where the per-character work of measuring, breaking
// and pulling back goes.
#include "kwp/layout/KwpTypesetter.h"
#include "tests/kwp/layout/KwpLayoutFixture.h"

namespace {

class CountingMeasurer : public KwpCellMeasurer {
 public:
  int32_t advance(const KwpGlyphRequest& r) override {
    ++visits;
    return KwpCellMeasurer::advance(r);
  }
  int64_t visits = 0;
};

class KwpLinearWorkTest : public KwpLayoutTest {
 protected:
  void SetUp() override {
    KwpLayoutTest::SetUp();
    KwpCharMeasurer::select(&m_counter);
  }
  // Lays out `lines` paragraphs of `cells` letters without a break
  // opportunity; answers the measurements made and checks the result.
  int64_t run(int32_t lines, int32_t cells) {
    KwpFrame* f = newFrame(kKwpFrameTextBox, KrRect(0, 0, 9000, 2000000000));
    for (int32_t i = 0; i < lines; ++i) paragraph(f, std::u16string(cells, u'a'));
    m_counter.visits = 0;
    layoutAll(f);
    int64_t total = 0;
    int32_t placed = 0, count = 0;
    for (KwpLine* l = f->linkedText()->first(); l != nullptr; l = f->linkedText()->nextInList(l)) {
      EXPECT_LE(l->getCount(), KwpTypesetter::kMaxLineCells);
      if (l->m_nTop != kKwpLineUnplaced) ++placed;
      ++count;
      total += l->getCount();
    }
    EXPECT_EQ(total, static_cast<int64_t>(lines) * (cells + 1));
    EXPECT_EQ(placed, count);
    // Each line holds what fits: 90 cells of 100 twips in 9000.
    EXPECT_GE(count, static_cast<int32_t>(static_cast<int64_t>(lines) * cells / 90));
    // The cuts of an over-long line leave no short lines behind.
    if (lines == 1) {
      EXPECT_EQ(count, (cells + 1 + 89) / 90);
    }
    const int64_t v = m_counter.visits;
    clearFrame(f);
    return v;
  }
  CountingMeasurer m_counter;
};

TEST_F(KwpLinearWorkTest, OneLongLineWithoutBreakOpportunity) {
  const int64_t half = run(1, 50000);
  const int64_t full = run(1, 100000);
  // Proportional: doubling the text at most doubles the work (plus slack),
  // and each cell is measured a bounded number of times.
  EXPECT_LE(full, half * 2 + half / 10) << half << " " << full;
  EXPECT_LE(full, 100000LL * 40) << full;
}

TEST_F(KwpLinearWorkTest, ManyShortParagraphs) {
  const int64_t half = run(500, 100);
  const int64_t full = run(1000, 100);
  EXPECT_LE(full, half * 2 + half / 10) << half << " " << full;
  EXPECT_LE(full, 1000LL * 101 * 10) << full;
}

}  // namespace
