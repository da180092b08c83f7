// The document model's default neighbours answer from what exists: the
// laid-out text's extent and line measures, the frame text laid out again, a
// shape's drawn outline, the view's property word, an image turned, a memo
// marker's position, the view's repaint bytes, the engine's mode word and
// its time slice.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/context/KibTry.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeFormat.h"
#include "kwp/base/KwpMemo.h"
#include "kwp/base/KwpTimeSlice.h"
#include "kwp/model/caret/KwpView.h"
#include "image/KrDib.h"
#include "kwp/base/KwpViewProps.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/model/document/KwpNeighbours.h"
#include "kwp/model/text/KwpParaProps.h"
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

// The line measures are the layout's: a line's height, the spacing its
// paragraph gives after and before it (only at the paragraph's ends), and
// where a character stands; an unplaced line measures nothing.
TEST_F(KwpNeighboursTest, TheLineMeasuresAreTheLayoutsOwn) {
  KwpParaProps spaced;
  spaced.spaceBefore = 120;
  spaced.spaceAfter = 240;
  const uint16_t para = paraProps(spaced);
  // A narrow box: the first paragraph wraps over several lines.
  KwpFrame* f = newFrame(kKwpFrameTextBox, KrRect(2000, 3000, 3500, 9000));
  paragraph(f, u"one two three four five six seven eight nine ten", 0, para);
  KwpLine* second = paragraph(f, u"last", 0, para);
  layoutAll(f);
  KwpLine* first = f->linkedText()->first();
  KwpLine* wrapped = f->linkedText()->nextInList(first);
  ASSERT_NE(wrapped, second) << "the first paragraph wraps";
  KwpLine* ending = f->linkedText()->prevInList(second);

  EXPECT_EQ(nb().layoutLineHeight(first), first->m_nExtentA + first->m_nExtentB);
  EXPECT_GT(nb().layoutLineHeight(first), 0);
  EXPECT_EQ(nb().layoutSpaceAfter(ending), 240) << "the paragraph's last line";
  EXPECT_EQ(nb().layoutSpaceAfter(first), 0) << "inside the paragraph";
  EXPECT_EQ(nb().layoutSpaceBefore(second), 120) << "a paragraph's first line";
  EXPECT_EQ(nb().layoutSpaceBefore(wrapped), 0) << "a wrapped line";

  ASSERT_GT(second->m_cellX.count(), 2u);
  EXPECT_EQ(nb().layoutCharPosition(second, 2), f->m_rect.left + second->m_cellX.at(2));
  EXPECT_EQ(nb().layoutCharPosition(second, static_cast<int32_t>(second->m_cellX.count())), 0);
  EXPECT_EQ(nb().layoutCharPosition(second, -1), 0);

  KwpFrame* pending = box(1000, 1);
  KwpLine* unplaced = pending->linkedText()->first();
  EXPECT_EQ(nb().layoutLineHeight(unplaced), 0);
  EXPECT_EQ(nb().layoutSpaceAfter(unplaced), 0);
  EXPECT_EQ(nb().layoutFirstLineShift(pending), 0);
  EXPECT_EQ(nb().layoutLineHeight(nullptr), 0);
}

// The first line's shift is how far the frame's vertical alignment moved it
// below the text area's top.
TEST_F(KwpNeighboursTest, TheFirstLineShiftIsTheAlignmentsMove) {
  struct Case {
    const char* name;
    uint8_t alignment;  // flags0 bits 2-3
    bool shifted;
  };
  const Case cases[] = {{"top", 0, false}, {"centre", 1, true}, {"bottom", 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KwpFrame* f = box(4000, 1);
    f->m_nFlags0 = static_cast<uint8_t>((f->m_nFlags0 & ~0x0C) | (c.alignment << 2));
    layoutAll(f);
    KwpLine* first = f->linkedText()->first();
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    KwpLayout::frameTextMargins(f, &left, &top, &right, &bottom);
    const int32_t shift = nb().layoutFirstLineShift(f);
    EXPECT_EQ(shift, first->m_nTop - first->m_nExtentA - top);
    EXPECT_EQ(shift > 0, c.shifted);
  }
}

// An object placed below a line of its text box keeps its place when its
// offset is taken again: the offset is measured from the bottom of the line
// above its anchor line, as the placement adds it back.
TEST_F(KwpNeighboursTest, AnObjectAnchoredBelowALineKeepsItsPlace) {
  KwpFrame* holder = newFrame(kKwpFrameTextBox, KrRect(2000, 3000, 8000, 9000));
  KwpFrame* object = newFrame(kKwpFrameTextBox, KrRect(0, 0, 600, 400));
  paragraph(holder, u"first line of the text");
  KwpLine* anchor = anchoringParagraph(holder, object, 5);
  layoutAll(holder);
  object->m_nVAnchor = 2;
  object->m_nHAnchor = 1;
  object->m_pAnchorLine = anchor;
  const int32_t top = holder->m_rect.top + anchor->m_nTop + 300;
  object->m_rect = KrRect(2500, top, 3100, top + 400);
  object->computeAnchorOffsets();
  KrRect placed;
  anchor->computeObjectRect(&placed, object, false, false);
  EXPECT_EQ(placed.top, top) << "offset " << object->m_nAnchorOffsetY;
}

// The frame's text is laid out again once it was laid out: a box made
// narrower wraps its text anew; a text never laid out waits for its pass.
TEST_F(KwpNeighboursTest, AFramesTextIsLaidOutAgainFromItsFirstLine) {
  KwpFrame* f = newFrame(kKwpFrameTextBox, KrRect(2000, 3000, 9000, 9000));
  paragraph(f, u"one two three four five six seven eight nine ten");
  layoutAll(f);
  const int32_t wide = f->linkedText()->getCount();
  f->m_rect.right = 3500;
  nb().layoutText(f);
  EXPECT_GT(f->linkedText()->getCount(), wide);

  KwpFrame* pending = box(1000, 2);
  nb().layoutText(pending);
  EXPECT_TRUE(KwpLineState::pending(pending->linkedText()->first()));
  nb().layoutText(nullptr);
}

// View properties come from the document's property word: the grid is off,
// its spacing 15 mm.
TEST_F(KwpNeighboursTest, ViewPropertiesComeFromThePropertyWord) {
  KwpView& view = doc()->m_view;
  EXPECT_EQ(nb().viewProperty(&view, kKwpViewPropGrid), 0u);
  EXPECT_EQ(nb().viewProperty(&view, kKwpViewPropGridSpacing), 15u);
  EXPECT_EQ(nb().viewProperty(&view, 4), 1u);
}

// An image is turned in place by the image code; nothing to turn fails.
TEST_F(KwpNeighboursTest, AnImageIsTurnedInPlace) {
  KrDib image;
  ASSERT_TRUE(image.create(4, 2, 16));
  ASSERT_TRUE(nb().rotateImage(&image, 90));
  int32_t w = 0, h = 0;
  image.size(&w, &h);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 4);
  KrDib empty;
  EXPECT_FALSE(nb().rotateImage(&empty, 90));
  EXPECT_FALSE(nb().rotateImage(nullptr, 90));
}

}  // namespace
