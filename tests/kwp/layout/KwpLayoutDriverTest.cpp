// The layout driver and the typesetting context: lines laid out from a
// frame's text get baselines, heights and end positions from the paragraph
// rules; a second pass changes nothing; a pass cut by the time budget and
// resumed gives the same lines as one uninterrupted pass; work grows with
// the length of the text.
#include <gtest/gtest.h>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "kwp/base/KwpTimeSlice.h"
#include "kwp/layout/KwpLayoutEnv.h"
#include "kwp/layout/KwpLayoutFixture.h"
#include "kwp/model/text/KwpLineState.h"
#include "platform/BTime.h"

namespace {

// Counts glyph measurements: the measuring work of a pass.
class CountingMeasurer : public KwpCellMeasurer {
 public:
  int32_t advance(const KwpGlyphRequest& request) override {
    ++calls;
    return KwpCellMeasurer::advance(request);
  }
  int64_t calls = 0;
};

std::u16string repeat(const char* word, int32_t n) {
  std::u16string s;
  for (int32_t i = 0; i < n; ++i) {
    for (const char* p = word; *p != '\0'; ++p) s += static_cast<char16_t>(*p);
  }
  return s;
}

class KwpLayoutDriverTest : public KwpLayoutTest {
 protected:
  // Paragraph spacing off: lines follow each other by their heights only.
  uint16_t tightPara() {
    KwpParaProps p;
    p.lineRule = 0;
    p.lineValue = 0;
    return paraProps(p);
  }

  // A mixed text: long words, short words, CJK, empty paragraphs.
  void fillMixed(KwpFrame* frame) {
    for (int32_t i = 0; i < 12; ++i) {
      paragraph(frame, repeat("lorem ipsum ", 3 + i * 5));
      paragraph(frame, repeat("x", 150 + i * 7));
      paragraph(frame, u"");
      paragraph(frame, repeat("\u4e00\u4e8c", 20 + i));
    }
  }
};

TEST_F(KwpLayoutDriverTest, LongWordBreaksAtTheMarginWithBaselinePositions) {
  uint16_t para = tightPara();
  paragraph(body(), repeat("a", 200), 0, para);
  EXPECT_EQ(layoutAll(body()), nullptr);
  std::vector<LineDump> lines = dump(body());
  // 9026 twips take 90 letters of 100; the paragraph mark (200) ends line 3.
  std::vector<LineDump> want = {{90, 200, 200, 0, 9000, "aaaaaaaaaaaa"},
                                {90, 400, 200, 0, 9000, "aaaaaaaaaaaa"},
                                {21, 600, 200, 0, 2200, "aaaaaaaaaaaa"}};
  EXPECT_EQ(lines, want) << dumpText(lines);
  KwpLinkedText* list = body()->linkedText();
  for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
    EXPECT_FALSE(KwpLineState::pending(l));
    EXPECT_TRUE(KwpLineState::laidOut(l));
    EXPECT_EQ(l->m_cellX.count(), static_cast<uint32_t>(l->getCount()) + 1);
  }
  EXPECT_EQ(list->first()->getFlag(kKwpLineParaPos), 1);
  EXPECT_EQ(list->last()->getFlag(kKwpLineParaPos), 2);
}

TEST_F(KwpLayoutDriverTest, ParagraphRulesSetTheDistanceBetweenBaselines) {
  struct Case {
    uint8_t rule;
    double value;
    int32_t spaceBefore, spaceAfter;
    int32_t secondPosition;  // baseline of the second paragraph's line
  };
  const Case cases[] = {
      {1, 150, 0, 0, 500},      // 150 %: 100 extra below a 200-twip line
      {0, 0, 0, 0, 400},        // nothing added
      {0, 60, 0, 0, 460},       // 60 added
      {2, 360, 0, 0, 560},      // exactly 360 per line
      {3, 100, 0, 0, 400},      // at least 100: the line is taller already
      {3, 360, 0, 0, 560},      // at least 360
      {0, 0, 0, 120, 520},      // space after the first paragraph
      {0, 0, 80, 0, 480 + 80},  // space before applies to both (first at the frame top)
  };
  for (const Case& c : cases) {
    clearFrame(body());
    KwpParaProps p;
    p.lineRule = c.rule;
    p.lineValue = c.value;
    p.spaceBefore = c.spaceBefore;
    p.spaceAfter = c.spaceAfter;
    uint16_t para = paraProps(p);
    paragraph(body(), u"one", 0, para);
    paragraph(body(), u"two", 0, para);
    layoutAll(body());
    std::vector<LineDump> lines = dump(body());
    ASSERT_EQ(lines.size(), 2u) << dumpText(lines);
    EXPECT_EQ(lines[0].position, 200 + c.spaceBefore) << "rule " << int(c.rule) << " " << c.value;
    EXPECT_EQ(lines[1].position, c.secondPosition)
        << "rule " << int(c.rule) << " " << c.value << "\n"
        << dumpText(lines);
  }
}

TEST_F(KwpLayoutDriverTest, WordLayoutCollapsesSpaceAfterIntoSpaceBefore) {
  KwpLayoutDocState::setWordLayout(doc(), true);
  KwpParaProps first;
  first.lineRule = 0;
  first.lineValue = 0;
  first.spaceAfter = 200;
  KwpParaProps second = first;
  second.spaceAfter = 0;
  second.spaceBefore = 300;
  paragraph(body(), u"one", 0, paraProps(first));
  paragraph(body(), u"two", 0, paraProps(second));
  layoutAll(body());
  std::vector<LineDump> lines = dump(body());
  ASSERT_EQ(lines.size(), 2u);
  // The gap between the lines is 300, not 500.
  EXPECT_EQ(lines[1].position - lines[1].ascent - lines[0].position, 300) << dumpText(lines);
}

TEST_F(KwpLayoutDriverTest, LayingOutTwiceGivesTheSameLines) {
  fillMixed(body());
  layoutAll(body());
  std::vector<LineDump> once = dump(body());
  layoutAll(body());
  EXPECT_EQ(dump(body()), once) << dumpText(dump(body()));
  // Also when every line is marked pending again.
  KwpLinkedText* list = body()->linkedText();
  for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
    KwpLineState::setPending(l, true);
  }
  layoutAll(body());
  EXPECT_EQ(dump(body()), once) << dumpText(dump(body()));
}

TEST_F(KwpLayoutDriverTest, TextBelowTheFrameIsUnplacedAndEndsThePass) {
  // A text box without a linked box: its text cannot flow on (body text
  // would flow to a next page).
  KwpFrame* box = newFrame(kKwpFrameTextBox, KrRect(1440, 1701, 10466, 1701 + 1000));
  uint16_t para = tightPara();
  for (int32_t i = 0; i < 8; ++i) paragraph(box, u"line", 0, para);
  KwpLine* end = layoutAll(box);
  std::vector<LineDump> lines = dump(box);
  // Five lines of 200 fit into 1000; the sixth cannot flow on.
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->m_nTop, kKwpLineUnplaced);
  int32_t placed = 0;
  for (const LineDump& d : lines) placed += d.position != kKwpLineUnplaced ? 1 : 0;
  EXPECT_EQ(placed, 5) << dumpText(lines);
  EXPECT_EQ(lines[4].position, 1000);
}

TEST_F(KwpLayoutDriverTest, FirstLineTallerThanTheFrameIsStillPlacedAtTheTop) {
  body()->m_rect = KrRect(1440, 1701, 10466, 1701 + 100);
  paragraph(body(), u"big", charProps(600), tightPara());
  layoutAll(body());
  KwpLine* first = body()->linkedText()->first();
  EXPECT_EQ(first->m_nTop, 600);
  EXPECT_EQ(first->m_nExtentA, 600);
}

// The space before of such a line pushed it wholly below the frame's foot,
// where nothing of it was drawn.
TEST_F(KwpLayoutDriverTest, FirstLineTallerThanTheFrameDropsItsSpaceBefore) {
  body()->m_rect = KrRect(1440, 1701, 10466, 1701 + 100);
  KwpParaProps p;
  p.lineRule = 0;
  p.lineValue = 0;
  p.spaceBefore = 80;
  paragraph(body(), u"big", charProps(600), paraProps(p));
  layoutAll(body());
  KwpLine* first = body()->linkedText()->first();
  EXPECT_EQ(first->m_nTop, 600);
  EXPECT_EQ(first->m_nExtentA, 600);
}

TEST_F(KwpLayoutDriverTest, EmptyStartAndMissingArgumentsEndAtOnce) {
  EXPECT_EQ(KwpLayout::layoutText(nullptr, nullptr, nullptr, false, 0, false, false), nullptr);
  EXPECT_EQ(KwpLayout::layoutText(doc(), nullptr, nullptr, false, 0, false, false), nullptr);
  EXPECT_EQ(KwpLayout::formatLine(doc(), nullptr, true, true, false), kKwpStepNothing);
  KwpLine* empty = new KwpLine();
  body()->linkedText()->append(empty);
  EXPECT_EQ(layoutAll(body()), nullptr);
  // An unlinked line has no frame: nothing is done.
  KwpLine loose;
  EXPECT_EQ(KwpLayout::formatLine(doc(), &loose, true, true, false), kKwpStepNothing);
  EXPECT_EQ(KwpLayout::relayoutFrom(doc(), &loose), nullptr);
}

TEST_F(KwpLayoutDriverTest, RelayoutFromStopsWhereTheLayoutConverges) {
  fillMixed(body());
  layoutAll(body());
  std::vector<LineDump> before = dump(body());
  // An edit of the second line that does not change its breaks.
  KwpLine* second = body()->linkedText()->nextInList(body()->linkedText()->first());
  KwpLineState::setPending(second, true);
  int64_t attempts = KwpLayout::formatAttempts();
  KwpLine* end = KwpLayout::relayoutFrom(doc(), second);
  EXPECT_NE(end, nullptr);
  EXPECT_LT(KwpLayout::formatAttempts() - attempts, 8);
  EXPECT_EQ(dump(body()), before);
}

// ---- the time budget ----

struct Budget {
  KrEngineContext* context;
  int32_t every;
  int64_t checks = 0;
};

void spendEveryKth(void* user, int32_t) {
  Budget* b = static_cast<Budget*>(user);
  if (++b->checks % b->every == 0) KibRaise(b->context, kKwpTimeSliceCode);
}

TEST_F(KwpLayoutDriverTest, ResumedLayoutEqualsOneUninterruptedPass) {
  body()->m_rect.bottom = body()->m_rect.top + 500000;
  fillMixed(body());
  layoutAll(body());
  const std::vector<LineDump> whole = dump(body());
  ASSERT_GT(whole.size(), 120u);

  for (int32_t k : {1, 7, 50}) {
    clearFrame(body());
    fillMixed(body());
    Budget budget{context(), k};
    KwpLayout::setTimeCheckHook(&spendEveryKth, &budget);
    int32_t interrupts = 0;
    bool done = false;
    for (int32_t job = 0; job < 100000 && !done; ++job) {
      KIB_TRY(context()) {
        KwpLayout::layoutText(doc(), body()->linkedText()->first(), nullptr, true, 0, false, false);
        done = true;
      }
      KIB_CATCH(failure) {
        ASSERT_EQ(failure.code(), kKwpTimeSliceCode);
        ++interrupts;
      }
    }
    KwpLayout::setTimeCheckHook(nullptr, nullptr);
    ASSERT_TRUE(done) << "k " << k;
    EXPECT_GT(interrupts, 0) << "k " << k;
    std::vector<LineDump> resumed = dump(body());
    EXPECT_EQ(resumed, whole) << "k " << k << "\n" << dumpText(resumed);
  }
}

uint32_t g_fakeTicks = 0;
uint32_t fakeTicks() { return g_fakeTicks += 100000; }  // 100 ms per reading

TEST_F(KwpLayoutDriverTest, EngineSliceCutsLayoutOnlyWithTheLayoutFlag) {
  body()->m_rect.bottom = body()->m_rect.top + 500000;
  for (int32_t i = 0; i < 200; ++i) paragraph(body(), u"abc");
  BClock clock{&fakeTicks, nullptr};
  BSetClock(&clock);
  for (bool allowed : {false, true}) {
    KrSetModeFlags(allowed ? 1 : 0, 0x4000);
    KwpBeginTimeSlice(50);
    bool cut = false;
    KIB_TRY(context()) { layoutAll(body()); }
    KIB_CATCH(failure) { cut = failure.code() == kKwpTimeSliceCode; }
    KwpEndTimeSlice();
    EXPECT_EQ(cut, allowed);
    // The pass that was cut leaves the time-check flag as it found it.
    EXPECT_TRUE(KwpLayout::timeChecksOn());
  }
  KrSetModeFlags(0, 0x4000);
  BSetClock(nullptr);
}

// ---- work proportional to the text ----

TEST_F(KwpLayoutDriverTest, ThousandLinesOfHundredCellsTakeLinearWork) {
  CountingMeasurer counter;
  KwpCharMeasurer::select(&counter);
  body()->m_rect.bottom = body()->m_rect.top + 1000000;
  for (int32_t i = 0; i < 1000; ++i) paragraph(body(), repeat("word ", 20).substr(0, 99));
  int64_t attempts = KwpLayout::formatAttempts();
  EXPECT_EQ(layoutAll(body()), nullptr);
  std::vector<LineDump> lines = dump(body());
  ASSERT_GE(lines.size(), 2000u);
  EXPECT_NE(lines.back().position, kKwpLineUnplaced);
  // Each line is laid out a bounded number of times, each cell measured a
  // bounded number of times.
  EXPECT_LE(KwpLayout::formatAttempts() - attempts, 3 * static_cast<int64_t>(lines.size()));
  EXPECT_LE(counter.calls, 8 * 100000);
  KwpCharMeasurer::select(nullptr);
}

TEST_F(KwpLayoutDriverTest, OneLineOfHundredThousandCellsWithoutBreaksTakesLinearWork) {
  CountingMeasurer counter;
  KwpCharMeasurer::select(&counter);
  body()->m_rect.bottom = body()->m_rect.top + 1000000;
  paragraph(body(), repeat("m", 100000));
  int64_t attempts = KwpLayout::formatAttempts();
  EXPECT_EQ(layoutAll(body()), nullptr);
  std::vector<LineDump> lines = dump(body());
  // 90 letters per line.
  ASSERT_GE(lines.size(), 14u);
  EXPECT_EQ(lines.size(), 1112u) << dumpText(
      std::vector<LineDump>(lines.begin(), lines.begin() + 14));
  int64_t cells = 0;
  std::vector<LineDump> odd;
  for (const LineDump& d : lines) {
    cells += d.count;
    if (d.count != 90 && odd.size() < 6) odd.push_back(d);
  }
  EXPECT_LE(odd.size(), 1u) << "lines that are not 90 letters wide:\n" << dumpText(odd);
  EXPECT_EQ(cells, 100001);
  EXPECT_EQ(lines.back().position, 1112 * 300 - 100);
  EXPECT_LE(KwpLayout::formatAttempts() - attempts, 3 * static_cast<int64_t>(lines.size()));
  EXPECT_LE(counter.calls, 8 * 100001);
  KwpCharMeasurer::select(nullptr);
}

}  // namespace

namespace {

TEST_F(KwpLayoutDriverTest, StopLineEqualToStartEndsAtTheFirstConvergedLine) {
  for (int32_t i = 0; i < 6; ++i) paragraph(body(), u"steady text");
  layoutAll(body());
  KwpLine* first = body()->linkedText()->first();
  KwpLineState::setPending(first, true);
  int64_t attempts = KwpLayout::formatAttempts();
  EXPECT_EQ(KwpLayout::layoutText(doc(), first, first, false, 0, false, false), first);
  EXPECT_EQ(KwpLayout::formatAttempts() - attempts, 1);
}

TEST_F(KwpLayoutDriverTest, SmallerDriversAndOffsets) {
  KwpFrame* box = newFrame(kKwpFrameTextBox, KrRect(2000, 2000, 6000, 6000));
  KwpLine* a = paragraph(box, u"boxed text");
  EXPECT_EQ(KwpLayout::ensureFrameLaidOut(doc(), box), 1);
  EXPECT_TRUE(KwpLineState::laidOut(a));
  EXPECT_EQ(KwpLayout::getCharOffset(doc(), a, 3), 300);
  EXPECT_EQ(KwpLayout::getCharOffset(doc(), a, 99), a->m_cellX.at(a->getCount()));
  KrRect r;
  ASSERT_EQ(KwpLayout::getRangeRect(doc(), box, a, 1, 3, &r), 1);
  EXPECT_EQ(r.left, 2100);
  EXPECT_EQ(r.right, 2300);
  EXPECT_EQ(r.top, 2000);
  EXPECT_EQ(KwpLayout::getRangeRect(doc(), box, a, 50, 3, &r), 0);
  a->m_nTop = kKwpLineUnplaced;
  EXPECT_EQ(KwpLayout::ensureFrameLaidOut(doc(), box), 0);
  EXPECT_EQ(KwpLayout::getCharOffset(doc(), a, 3), 0);
  KwpFrame* picture = newFrame(kKwpFramePicture, KrRect(0, 0, 10, 10));
  EXPECT_EQ(KwpLayout::ensureFrameLaidOut(doc(), picture), 1);

  // In-place formatting lays out a cell's lines.
  KwpFrame* cell = newFrame(kKwpFrameCell, KrRect(0, 0, 3000, 3000));
  KwpLine* c1 = paragraph(cell, u"cell one");
  KwpLine* c2 = paragraph(cell, u"cell two");
  KwpLayout::formatFrameInPlace(doc(), cell, true);
  EXPECT_EQ(c1->m_nTop, 200);
  EXPECT_EQ(c2->m_nTop, 500);
}

TEST_F(KwpLayoutDriverTest, ResizingAGroupScalesItsChildren) {
  KwpFrame* group = newFrame(kKwpFrameGroup, KrRect(0, 0, 100, 100));
  KwpFrame* child = new KwpFrame();
  child->m_nType = kKwpFramePicture;
  child->m_rect = KrRect(10, 10, 30, 30);
  group->memberList()->insertByOrder(child, kKwpOrderAppend);
  KwpLayout::resizeFrame(doc(), page(), group, KrRect(0, 0, 200, 50));
  EXPECT_EQ(group->m_rect, KrRect(0, 0, 200, 50));
  EXPECT_EQ(child->m_rect, KrRect(20, 5, 60, 15));
  // A degenerate rectangle changes nothing.
  KwpLayout::resizeFrame(doc(), page(), group, KrRect(5, 5, 5, 5));
  EXPECT_EQ(group->m_rect, KrRect(0, 0, 200, 50));
  KwpFrame* other = newFrame(kKwpFrameGroup2, KrRect(0, 0, 100, 100));
  KwpLayout::resizeFrame(doc(), page(), other, KrRect(0, 0, 300, 300));
  EXPECT_EQ(other->m_rect, KrRect(0, 0, 300, 300));
}

}  // namespace
