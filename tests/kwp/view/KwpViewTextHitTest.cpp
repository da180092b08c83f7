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
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/base/KwpTextPos.h"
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

}  // namespace
