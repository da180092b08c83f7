// The view's text marks and text hits on laid-out lines: the drop caret,
// the find underline and a hit on a table split across lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/painter/KrPainter.h"
#include "kwp/layout/KwpContinuedTables.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/caret/KwpViewEnv.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "tests/kwp/layout/KwpFrameFixture.h"

namespace {

class LineRecorder : public KrPainter {
 public:
  std::vector<KrRect> lines;
  void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override { lines.push_back(KrRect(x1, y1, x2, y2)); }
};

class KwpViewTextHitTest : public KwpFrameTest {
 protected:
  // One pixel a twip, no page offset, nothing scrolled.
  KwpView* view() {
    KwpView* v = &doc()->m_view;
    v->setResolution(1440, 1440);
    v->zoom = 10000;
    v->layoutFlags = 0;
    v->originX = v->originY = 0;
    v->setSurfaceSize(20000, 20000);
    return v;
  }
};

// The drop caret stands on the line and reaches half the line's advance
// (descent and spacing) below its position.
TEST_F(KwpViewTextHitTest, DropCaretReachesHalfTheAdvanceBelowTheLine) {
  KwpLine* line = paragraph("drop here");
  layoutAll(body());
  ASSERT_FALSE(KwpLineState::unplaced(line));
  line->m_nExtentB += 400;  // a deep descent (a large glyph below the line)
  LineRecorder p;
  view()->drawDropCaretAt(&p, line, 2);
  ASSERT_EQ(p.lines.size(), 1u);
  const int32_t advance = KwpLayout::getLineBottom(body(), line) - line->m_nTop;
  ASSERT_GT(advance, 0);
  const int32_t bottom = body()->m_rect.top + line->m_nTop + advance / 2;
  EXPECT_EQ(p.lines[0].bottom, bottom);
  EXPECT_EQ(p.lines[0].top, bottom - line->getHeight());
  EXPECT_EQ(p.lines[0].left, body()->m_rect.left + KwpLayout::getCharOffset(doc(), line, 2));
  EXPECT_EQ(doc()->m_view.redrawKind, 18);
}

// In reflow the find underline is drawn only while its line is in the
// window.
TEST_F(KwpViewTextHitTest, FindUnderlineOnlyInTheReflowWindow) {
  KwpLine* line = paragraph("find me");
  layoutAll(body());
  KwpView* v = view();
  v->setFindHit(line, 0, 4);
  v->findHitShown = 1;
  LineRecorder shown;
  v->drawFindHit(&shown);
  ASSERT_EQ(shown.lines.size(), 1u);
  EXPECT_LT(shown.lines[0].left, shown.lines[0].right);
  KwpLayoutDocState::setReflow(doc(), true);
  v->scrollY = 1000000;  // the window lies far below the line
  LineRecorder hidden;
  v->drawFindHit(&hidden);
  EXPECT_TRUE(hidden.lines.empty());
  KwpLayoutDocState::setReflow(doc(), false);
}

// A point at the end of a line whose last character anchors a table that
// the next line continues has no text position of its own: none, or the
// place just after the continuation's anchor when the caller asks to leave
// the table.
TEST_F(KwpViewTextHitTest, HitBetweenThePartsOfASplitTable) {
  KwpFrame* table = floating(kKwpFrameTable, KrRect(1440, 0, 9440, 0), true);
  tables().addTable(table, 10, 2, 2000, 9);
  KwpLine* l = line(body(), {anchor(table), text(10)});
  KwpLineState::setPending(l, true);
  KwpLineState::setLaidOut(l, false);
  l->m_nTop = kKwpLineUnplaced;
  paragraph("after");
  layoutAll(body());
  KwpLine* next = l->nextInFlow();
  ASSERT_NE(next, nullptr);
  ASSERT_NE(KwpLayout::tableContinuesAcross(doc(), l, next), nullptr);
  ASSERT_EQ(KwpLayout::isInContinuedTable(doc(), l, l->getCount()), 1);
  KwpView* v = view();
  const KrPoint end(body()->m_rect.right + 100, body()->m_rect.top + 1);
  KwpTextPos pos;
  EXPECT_EQ(v->hitTextPosition(body(), end, &pos, false, false), 0);
  KwpTextPos left;
  ASSERT_EQ(v->hitTextPosition(body(), end, &left, true, false), 1);
  EXPECT_EQ(left.line, next);
  EXPECT_EQ(left.offset, 1);
}

// A caret moved into body text that is not laid out yet (the end of a long
// document still being laid out) makes the view lay out pages ahead until
// the caret's line has its place, and then brings it into view.
TEST_F(KwpViewTextHitTest, CaretInTextNotLaidOutYetLaysOutAhead) {
  KwpLine* last = nullptr;
  for (int32_t i = 0; i < 150; ++i) {
    last = paragraph("a line of text that is not laid out yet");
    KwpLineState::setPending(last, true);
    last->m_nTop = kKwpLineUnplaced;
  }
  ASSERT_TRUE(KwpLineState::unplaced(last));
  doc()->m_nViewKind = 1;
  KwpView* v = view();
  v->layoutFlags = 2;
  v->extentHeight = 100000000;
  v->setSurfaceSize(800, 600);
  doc()->m_caret.placeAt(last, 0);
  doc()->m_caret.setMode(kKwpCaretInsert);
  v->scrollToCaret(last, 0, 0, false);
  EXPECT_FALSE(KwpLineState::unplaced(doc()->m_caret.caretLine));
  EXPECT_GT(doc()->getPageSet()->getCount(), 1);
  EXPECT_GT(v->scrollY, 0) << "the view follows the caret down the document";
  doc()->m_caret.setMode(kKwpCaretNone);
}

// A shift-tap ranges from the caret to the tapped text, and the tap becomes
// the last pointer point, which a drag that follows moves on from.
TEST_F(KwpViewTextHitTest, ExtendingToAPointRangesFromTheCaretAndKeepsThePoint) {
  KwpLine* line = paragraph("extend the range from here");
  layoutAll(body());
  ASSERT_FALSE(KwpLineState::unplaced(line));
  KwpView* v = view();
  KwpCaret& c = doc()->m_caret;
  c.placeAt(line, 2);
  c.setMode(kKwpCaretInsert);
  KwpViewEnv::current().lastPoint = KrPoint(-1, -1);
  // Far right on the line: the range reaches the line's end.
  KrPoint tap(8000, line->m_nTop - 20);
  v->frameToScreenPoint(body(), &tap);
  v->extendSelectionToPoint(tap);
  EXPECT_EQ(c.mode, kKwpCaretText);
  EXPECT_EQ(c.anchorLine, line);
  EXPECT_EQ(c.anchorOffset, 2);
  EXPECT_EQ(c.caretLine, line);
  EXPECT_GT(c.caretOffset, 20);
  EXPECT_EQ(KwpViewEnv::current().lastPoint.x, tap.x);
  EXPECT_EQ(KwpViewEnv::current().lastPoint.y, tap.y);
  c.setMode(kKwpCaretNone);
}

// A placed line still waiting for layout (an edit left it so) is laid out
// by the hit test before its band is measured.
TEST_F(KwpViewTextHitTest, HitLaysOutALineWaitingForLayoutFirst) {
  paragraph("first line of text");
  KwpLine* second = paragraph("second line of text");
  paragraph("third line of text");
  layoutAll(body());
  ASSERT_FALSE(KwpLineState::unplaced(second));
  second->setFlag(kKwpLineNeedsLayout, 1);
  ASSERT_TRUE(second->needsLayout());
  KwpView* v = view();
  const KrPoint at(body()->m_rect.left + 10, body()->m_rect.top + second->m_nTop - 10);
  KwpTextPos pos;
  ASSERT_EQ(v->hitTextPosition(body(), at, &pos, false, false), 1);
  EXPECT_FALSE(second->needsLayout());
  EXPECT_EQ(pos.line, second);
}

// On a right-to-left line the position is the nearer of the two character
// starts beside the point, with the logical index of the character beside
// the caret; beyond the frame's end it is the character that starts
// furthest; beside a numbering label it is the paragraph's start.
// Dragging the end handle on a right-to-left line onto the logical place
// of the fixed end gives the fixed end the moved end's visual place: the
// empty range stands in one place; elsewhere the fixed end stays.
TEST_F(KwpViewTextHitTest, ARightToLeftHandleDragOntoTheFixedEndJoinsItsPlace) {
  KwpLine* line = paragraph("abcd");
  layoutAll(body());
  ASSERT_FALSE(KwpLineState::unplaced(line));
  KwpParaProps rtlPara = doc()->m_paraProps.getAt(line->m_nParaIndex);
  rtlPara.paraFlags = static_cast<uint8_t>(rtlPara.paraFlags | 0x01);
  line->m_nParaIndex = paraProps(rtlPara);
  KwpCharProps rtl = KwpChar::recordIn(&doc()->m_charProps, line->getAt(0)->propIndex);
  rtl.extFlags = static_cast<uint8_t>(rtl.extFlags | kKwpExtRightToLeft);
  const uint16_t rtlIndex = static_cast<uint16_t>(doc()->m_charProps.findOrAdd(rtl));
  const int32_t n = line->getCount();
  for (int32_t i = 0; i < n; ++i) line->getAt(i)->propIndex = rtlIndex;
  std::vector<int32_t> starts(static_cast<size_t>(n) + 1, 0);
  const int32_t given[4] = {600, 400, 200, 100};
  for (int32_t i = 0; i < 4; ++i) starts[static_cast<size_t>(i)] = given[i];
  ASSERT_TRUE(line->m_cellX.assign(starts.data(), static_cast<uint32_t>(starts.size())));
  KwpView* v = view();
  const int32_t y = body()->m_rect.top + line->m_nTop - 10;
  struct Case {
    const char* what;
    int32_t along;
    int32_t anchorOffset, anchorIndex;
  } cases[] = {
      // The point hits offset 1 with logical index 2: the fixed end's.
      {"onto the fixed end's logical place", 450, 1, 2},
      // Offset 0, index 1: another place.
      {"elsewhere", 590, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KwpCaret& caret = doc()->m_caret;
    caret.setLine(line, 3, kKwpCaretText, true, false);
    caret.setSelection(line, 2, 2);
    caret.setMode(kKwpCaretText);
    KwpViewEnv::current().lastPoint = KrPoint(-1, -1);
    ASSERT_EQ(v->selectionHandleDragStep(nullptr, KrPoint(body()->m_rect.left + c.along, y), 32), 1);
    EXPECT_EQ(caret.anchorLine, line);
    EXPECT_EQ(caret.anchorOffset, c.anchorOffset);
    EXPECT_EQ(caret.anchorIndex, c.anchorIndex);
  }
}

TEST_F(KwpViewTextHitTest, RightToLeftHitsTakeTheNearerStartAndItsIndex) {
  KwpLine* line = paragraph("abcd");
  layoutAll(body());
  ASSERT_FALSE(KwpLineState::unplaced(line));
  ASSERT_GE(line->getCount(), 4);
  KwpParaProps rtlPara = doc()->m_paraProps.getAt(line->m_nParaIndex);
  rtlPara.paraFlags = static_cast<uint8_t>(rtlPara.paraFlags | 0x01);
  line->m_nParaIndex = paraProps(rtlPara);
  ASSERT_TRUE(line->isRightToLeft());
  KwpCharProps rtl = KwpChar::recordIn(&doc()->m_charProps, line->getAt(0)->propIndex);
  rtl.extFlags = static_cast<uint8_t>(rtl.extFlags | kKwpExtRightToLeft);
  KwpCharProps ltr = rtl;
  ltr.extFlags = static_cast<uint8_t>(ltr.extFlags & ~kKwpExtRightToLeft);
  KwpCharProps label = ltr;
  label.kind = kKwpCharText;
  label.kindFlags = 8;
  const uint16_t rtlIndex = static_cast<uint16_t>(doc()->m_charProps.findOrAdd(rtl));
  const uint16_t ltrIndex = static_cast<uint16_t>(doc()->m_charProps.findOrAdd(ltr));
  const uint16_t labelIndex = static_cast<uint16_t>(doc()->m_charProps.findOrAdd(label));
  // Characters run from the right: starts 600, 400, 200, 100, end 0.
  const int32_t n = line->getCount();
  std::vector<int32_t> starts(static_cast<size_t>(n) + 1, 0);
  const int32_t given[4] = {600, 400, 200, 100};
  for (int32_t i = 0; i < 4; ++i) starts[static_cast<size_t>(i)] = given[i];
  ASSERT_TRUE(line->m_cellX.assign(starts.data(), static_cast<uint32_t>(starts.size())));
  KwpView* v = view();
  const int32_t y = body()->m_rect.top + line->m_nTop - 10;
  struct Case {
    const char* what;
    int32_t along;
    uint16_t second;  // the properties of character 1
    uint16_t first;   // of character 0
    int32_t pos, index;
  };
  const Case cases[] = {
      {"nearer the start on the left", 450, rtlIndex, rtlIndex, 1, 2},
      {"nearer the start on the right", 590, rtlIndex, rtlIndex, 0, 1},
      {"the left neighbour not right to left", 590, ltrIndex, rtlIndex, 0, 2},
      {"beyond the frame's end", 1 << 20, rtlIndex, rtlIndex, 0, 0},
      // Index 0 at the start, then stepped over the label.
      {"beside a numbering label", 590, rtlIndex, labelIndex, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int32_t i = 0; i < n; ++i) line->getAt(i)->propIndex = rtlIndex;
    line->getAt(0)->propIndex = c.first;
    line->getAt(1)->propIndex = c.second;
    KwpTextPos pos;
    const int32_t x = c.along >= (1 << 20) ? body()->m_rect.right + 100 : body()->m_rect.left + c.along;
    ASSERT_EQ(v->hitTextPosition(body(), KrPoint(x, y), &pos, false, false), 1);
    EXPECT_EQ(pos.line, line);
    EXPECT_EQ(pos.offset, c.pos);
    EXPECT_EQ(pos.subIndex, c.index);
  }
}

// A line's selection rectangles leave out a range outside the reflow
// window; the array form checks only its first rectangle's emptiness and
// the visible pages, and a rectangle that does not fit is not written.
TEST_F(KwpViewTextHitTest, SelectionRectanglesOfALineAndOfAnArray) {
  KwpLine* line = paragraph("select these words");
  layoutAll(body());
  KwpView* v = view();
  KwpPage* page = body()->getPage();
  KrRect range;
  ASSERT_NE(KwpLayout::getRangeRect(doc(), body(), line, 0, 6, &range), 0);
  int16_t out[16] = {};
  int32_t used = 0;
  EXPECT_EQ(v->getLineSelectionRects(page, body(), line, range, out, &used, 16), 1);
  EXPECT_EQ(used, 4);
  KwpLayoutDocState::setReflow(doc(), true);
  v->scrollY = 1000000;
  used = 0;
  EXPECT_EQ(v->getLineSelectionRects(page, body(), line, range, out, &used, 16), 0);
  const KrRect two[2] = {range, KrRect(range.left, range.top, range.left, range.bottom)};
  used = 0;
  EXPECT_EQ(v->getRectsSelectionRects(page, body(), line, two, 2, out, &used, 16), 1);
  EXPECT_EQ(used, 4);
  EXPECT_EQ(v->getRectsSegmentCount(page, body(), line, two, 2), 1);
  // No room for a second rectangle: it is neither written nor counted.
  const KrRect same[2] = {range, range};
  used = 0;
  EXPECT_EQ(v->getRectsSelectionRects(page, body(), line, same, 2, out, &used, 7), 1);
  EXPECT_EQ(used, 4);
  KwpLayoutDocState::setReflow(doc(), false);
}

// The text frame under a point is refined to the innermost frame anchored
// inside it: a text box in the body text is found instead of the body,
// unless text boxes are skipped or it is the excluded frame.
TEST_F(KwpViewTextHitTest, TextFrameAtAPointIsTheInnermostAnchoredFrame) {
  const KrRect b = body()->m_rect;
  KwpFrame* box = floating(kKwpFrameTextBox, KrRect(b.left + 1000, b.top + 1000, b.left + 3000, b.top + 2000));
  line(body(), {anchor(box), text('a'), text(10)});
  layoutAll(body());
  KwpView* v = view();
  const KrPoint inside((box->m_rect.left + box->m_rect.right) / 2, (box->m_rect.top + box->m_rect.bottom) / 2);
  ASSERT_TRUE(inside.x > b.left && inside.x < b.right && inside.y > b.top && inside.y < b.bottom);
  KwpPage* pg = body()->getPage();
  ASSERT_NE(pg, nullptr);
  EXPECT_EQ(v->findNestedFrameAt(body(), nullptr, inside, false), box);
  EXPECT_EQ(v->textFrameAtPoint(pg, nullptr, inside, false, false), box);
  EXPECT_EQ(v->textFrameAtPoint(pg, nullptr, inside, false, true), body());
  EXPECT_EQ(v->textFrameAtPoint(pg, box, inside, false, false), body());
  // Away from the box the body itself answers.
  const KrPoint away(b.left + 10, b.bottom - 10);
  EXPECT_EQ(v->findNestedFrameAt(body(), nullptr, away, false), nullptr);
  EXPECT_EQ(v->textFrameAtPoint(pg, nullptr, away, false, false), body());
}

// A caret line below the screen on the visible page scrolls by a step:
// its bottom lands on the bottom edge, or with the jump-ahead flag a third
// down the screen; a line above lands 3 pixels below the top edge (55 in a
// range selection, room for the handles).
TEST_F(KwpViewTextHitTest, NearCaretLinesScrollByAStepToTheirPlace) {
  KwpLine* target = nullptr;
  for (int32_t i = 0; i < 40; ++i) {
    KwpLine* l = paragraph("a line of the body text");
    if (i == 30) target = l;
  }
  layoutAll(body());
  ASSERT_FALSE(KwpLineState::unplaced(target));
  doc()->m_nViewKind = 1;
  KwpView* v = view();
  v->layoutFlags = 2;
  v->extentHeight = 100000000;
  v->extentWidth = 100000;
  v->setSurfaceSize(800, 3000);  // a pixel a twip: room for three lines
  v->setScrollPixels(0, 0);
  ASSERT_GT(v->frameToScreenY(body(), target->m_nTop), 3000) << "the line starts below the screen";
  doc()->m_caret.placeAt(target, 0);
  doc()->m_caret.setMode(kKwpCaretInsert);
  const int32_t ascent = target->getHeight();
  const int32_t spacing = KwpLayout::getLineSpacing(doc(), target, true, false);

  v->scrollToCaret(target, 0, 0, false);
  EXPECT_NEAR(v->frameToScreenY(body(), target->m_nTop + spacing), 3000, 1);

  v->setScrollPixels(0, 0);
  v->scrollToCaret(target, 0, 0, true);
  EXPECT_NEAR(v->frameToScreenY(body(), target->m_nTop - ascent - target->m_nExtentB), 1000, 1);

  // From below, the line comes back in 3 pixels under the top edge.
  v->scrollToDocPoint(0, body()->m_rect.top + target->m_nTop + 5000);
  ASSERT_LT(v->frameToScreenY(body(), target->m_nTop - ascent), 0);
  v->scrollToCaret(target, 0, 0, false);
  EXPECT_NEAR(v->frameToScreenY(body(), target->m_nTop - ascent), 3, 1);
  doc()->m_caret.setMode(kKwpCaretNone);
}

// After a zoom change the offsets stay inside the document's extent, and in
// one page at a time a caret that shows leaves the page at its top-left.
TEST_F(KwpViewTextHitTest, AfterAZoomTheOffsetsStayInsideTheExtent) {
  KwpLine* l = paragraph("the caret's line");
  layoutAll(body());
  doc()->m_nViewKind = 1;
  KwpView* v = view();
  v->layoutFlags = 2;
  v->setSurfaceSize(800, 3000);
  v->extentHeight = 100000;
  v->extentWidth = 12000;
  doc()->m_caret.placeAt(l, 0);
  doc()->m_caret.setMode(kKwpCaretInsert);
  // The extent shrank under the scroll position (a smaller zoom) while the
  // caret still shows: the offset comes back to the extent's end.
  v->setScrollPixels(1000, 0);
  ASSERT_EQ(v->toPixels(v->scrollX, v->scaleX()), 1000);
  v->extentWidth = 1500;
  KrPoint at(KwpLayout::getCharOffset(doc(), l, 0), l->m_nTop);
  v->frameToScreenPoint(body(), &at);
  ASSERT_TRUE(at.x >= 0 && at.x < 800 && at.y >= 0 && at.y < 3000);
  v->keepCaretVisibleAfterZoom(l, 0);
  EXPECT_EQ(v->toPixels(v->scrollX, v->scaleX()), 700);
  // One page at a time: a visible caret puts the view at the page's corner.
  v->layoutFlags = 0;
  v->setSurfaceSize(20000, 20000);
  v->setScrollPixels(0, 0);
  v->keepCaretVisibleAfterZoom(l, 0);
  EXPECT_EQ(v->scrollX, 0);
  EXPECT_EQ(v->scrollY, 0);
  doc()->m_caret.setMode(kKwpCaretNone);
}

// A scroll step moves the selection handles with the text; a step that
// would leave 10 pixels or less snaps to 0 and moves them by the old
// offset.
TEST_F(KwpViewTextHitTest, ScrollStepsMoveTheSelectionHandles) {
  KwpLine* l = paragraph("some text");
  layoutAll(body());
  doc()->m_nViewKind = 1;
  KwpView* v = view();
  v->layoutFlags = 2;
  v->extentHeight = 100000;
  v->extentWidth = 20000;
  v->setSurfaceSize(800, 600);
  v->setScrollPixels(0, 0);
  doc()->m_caret.placeAt(l, 0);
  doc()->m_caret.setMode(kKwpCaretInsert);
  v->selectionHandles.startHandle = KrPoint(300, 200);
  v->selectionHandles.endHandle = KrPoint(400, 250);
  v->scrollBy(KrPoint(795, 300), 50, 0);  // the right band
  EXPECT_EQ(v->toPixels(v->scrollX, v->scaleX()), 50);
  EXPECT_EQ(v->selectionHandles.startHandle.x, 250);
  EXPECT_EQ(v->selectionHandles.endHandle.x, 350);
  v->scrollBy(KrPoint(5, 300), 45, 0);  // 5 pixels would be left: to 0
  EXPECT_EQ(v->toPixels(v->scrollX, v->scaleX()), 0);
  EXPECT_EQ(v->selectionHandles.startHandle.x, 300);
  v->scrollBy(KrPoint(400, 595), 0, 30);  // the bottom band
  EXPECT_EQ(v->selectionHandles.startHandle.y, 170);
  doc()->m_caret.setMode(kKwpCaretNone);
}

// Fitted to the text's width (view option 15 = 4), a scroll step stops at
// the text column: never left of the smallest left margin, never so far
// right that the screen passes the smallest right margin.
TEST_F(KwpViewTextHitTest, ATextWidthFitKeepsScrollStepsOnTheTextColumn) {
  KwpLine* l = paragraph("some text");
  layoutAll(body());
  doc()->m_nViewKind = 1;
  KwpView* v = view();
  v->layoutFlags = 2;
  v->extentHeight = 100000;
  v->extentWidth = 20000;
  v->setSurfaceSize(800, 600);
  doc()->m_caret.placeAt(l, 0);
  doc()->m_caret.setMode(kKwpCaretInsert);
  const int32_t pageWidth = doc()->getPageAt(1)->getWidth();
  ASSERT_GT(pageWidth, 2000);
  v->minLeftMargin = 1000;  // the column starts 1120 pixels in
  v->minRightMargin = 900;
  v->setOption(15, 4);
  struct Case {
    int32_t from, x, dx, expected;
  } cases[] = {
      {1500, 795, 100, 1600},                               // inside the column: the step stands
      {pageWidth - 900, 795, 500, pageWidth + 10 - 900 - 800},  // past the right margin: held
      {1200, 5, 150, 1110},                                 // past the left margin: held
  };
  for (const Case& c : cases) {
    v->setScrollPixels(c.from, 0);
    v->scrollBy(KrPoint(c.x, 300), c.dx, 0);
    EXPECT_EQ(v->toPixels(v->scrollX, v->scaleX()), c.expected) << c.from << " " << c.dx;
  }
  // Without the fit the same step runs to the page's edge.
  v->setOption(15, 0);
  v->setScrollPixels(pageWidth - 900, 0);
  v->scrollBy(KrPoint(795, 300), 500, 0);
  EXPECT_EQ(v->toPixels(v->scrollX, v->scaleX()), pageWidth - 400);
  doc()->m_caret.setMode(kKwpCaretNone);
}

}  // namespace
