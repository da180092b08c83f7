// The document model's default neighbours answer from what exists: the
// laid-out text's extent, the frame text laid out again, a shape's drawn
// outline, a memo marker's position, the view's repaint bytes, the
// engine's mode word and its time slice.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/context/KibTry.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeFormat.h"
#include "kwp/base/KwpMemo.h"
#include "kwp/base/KwpTimeSlice.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/document/KwpNeighbours.h"
#include "kwp/model/text/KwpLineState.h"
#include "platform/BTime.h"
#include "tests/kwp/layout/KwpLayoutFixture.h"

namespace {

uint32_t g_ticks = 0;
uint32_t FakeTicks() { return g_ticks += 100000; }  // 100 ms per reading

class KwpNeighboursTest : public KwpLayoutTest {
 protected:
  KwpNeighbours& nb() { return KwpNeighbours::current(); }
  // A text box on the page holding n one-line paragraphs (200 twips each).
  KwpFrame* box(int32_t height, int32_t lines) {
    KwpFrame* f = newFrame(kKwpFrameTextBox, KrRect(2000, 3000, 6000, 3000 + height));
    for (int32_t i = 0; i < lines; ++i) paragraph(f, u"line");
    return f;
  }
};

TEST_F(KwpNeighboursTest, TheTextExtentIsTheLaidOutTextsHeight) {
  struct Case {
    const char* name;
    int32_t height, lines;
    bool overflows;
  };
  const Case cases[] = {
      {"three lines in a tall box", 2000, 3, false},
      {"ten lines in a box of five", 1000, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KwpFrame* f = box(c.height, c.lines);
    layoutAll(f);
    const int32_t extent = nb().layoutTextExtent(f);
    EXPECT_GE(extent, 200 * std::min(c.lines, c.height / 200));
    EXPECT_EQ(f->textOverflows(), c.overflows);
  }
  EXPECT_EQ(nb().layoutTextExtent(nullptr), 0);
}

TEST_F(KwpNeighboursTest, AFramesTextIsLaidOutAgain) {
  KwpFrame* f = box(2000, 2);
  KwpLine* first = f->linkedText()->first();
  ASSERT_TRUE(KwpLineState::pending(first));
  nb().layoutRelayoutLinkedFrames(f);
  EXPECT_FALSE(KwpLineState::pending(first));
  EXPECT_NE(KwpFrame::lastLine(f)->m_nTop, kKwpLineUnplaced);
}

TEST_F(KwpNeighboursTest, AnOutlineIsDrawnWhileItsLineIsVisible) {
  KwpFrame* f = box(1000, 0);
  EXPECT_FALSE(nb().shapeOutlineDrawn(f)) << "no shape format";
  f->setShapeFormat(KrShape::create(1, f->m_rect));
  EXPECT_TRUE(nb().shapeOutlineDrawn(f));
  f->shapeFormat()->m_line.m_nStyle = 0;
  EXPECT_FALSE(nb().shapeOutlineDrawn(f));
}

TEST_F(KwpNeighboursTest, MemoMarkersRepaintBytesTheModeWordAndTheTimeSlice) {
  KwpMemo* memo = new KwpMemo();
  memo->markerX = 120;
  memo->markerY = -40;
  KrPoint p;
  ASSERT_TRUE(nb().memoMarkerPosition(memo, &p));
  EXPECT_EQ(p.x, 120);
  EXPECT_EQ(p.y, -40);
  EXPECT_FALSE(nb().memoMarkerPosition(nullptr, &p));
  delete memo;

  const uint16_t before = context()->m_nModeFlags;
  KrSetModeFlags(1, 0x4002);
  EXPECT_EQ(nb().engineModeWord(), before | 0x4002);
  KrSetModeFlags(0, 0x4002);
  EXPECT_EQ(nb().engineModeWord(), before & ~0x4002);

  KwpView& view = doc()->m_view;
  view.repaintPending[0] = view.repaintPending[1] = 0;
  nb().viewSetRepaintBytes(&view);
  EXPECT_EQ(view.repaintPending[0], 1);
  EXPECT_EQ(view.repaintPending[1], 1);

  // Without a slice the check passes; a spent slice unwinds.
  BClock clock{&FakeTicks, nullptr};
  BSetClock(&clock);
  nb().checkTimeSlice();
  KwpBeginTimeSlice(50);
  bool cut = false;
  KIB_TRY(context()) { nb().checkTimeSlice(); }
  KIB_CATCH(failure) { cut = failure.code() == kKwpTimeSliceCode; }
  KwpEndTimeSlice();
  BSetClock(nullptr);
  EXPECT_TRUE(cut);
}

}  // namespace
