// Frame geometry after layout: moves carry children and anchored objects,
// lines align vertically, auto-size text boxes grow and fit, groups take in
// a changed child.
#include <gtest/gtest.h>

#include "KwpFrameFixture.h"
#include "graphics/shape/KrShape.h"
#include "kwp/layout/KwpFrameFit.h"
#include "kwp/model/document/KwpLayoutNeeds.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/model/tables/KwpTable.h"

namespace {

// Adds hand-placed lines and a setter for vertical alignment to the frame fixture, so that most
// tests here can check positions against known numbers without running a layout first.
class KwpFrameFitTest : public KwpFrameTest {
 protected:
  // A placed line: baseline at top + 200, ascent 200, descent 50.
  KwpLine* placedLine(KwpFrame* f, int32_t top) {
    // The line takes up 250 units from the given top, and m_nTop is its baseline. Two lines placed
    // 300 apart therefore leave a gap of 50 between them.
    KwpLine* l = line(f, {text('a'), text('\n')});
    l->m_nTop = top + 200;
    l->m_nExtentA = 200;
    l->m_nExtentB = 50;
    return l;
  }
  static void setAlign(KwpFrame* f, int32_t a) {
    // The alignment sits in bits 2 and 3: 0 is top, 1 centre, 2 bottom. The old value is cleared
    // first and the other flags are kept; bottom, for example, puts in 2 << 2 = 8.
    f->m_nFlags0 = static_cast<uint8_t>((f->m_nFlags0 & ~0x0C) | (a << 2));
  }
};

TEST_F(KwpFrameFitTest, MovingAGroupMovesChildrenAndTheirAnchoredObjects) {
  KwpFrame* group = floating(kKwpFrameGroup, KrRect(0, 0, 5000, 5000));
  KwpFrame* box = member(group, kKwpFrameTextBox, KrRect(100, 100, 2000, 2000));
  KwpFrame* pic = floating(kKwpFramePicture, KrRect(300, 300, 600, 600));
  // The picture is not a member of the group. It is tied to it only through this anchor in the
  // box's text, so the move has to go from the group to the box and on to the box's lines to reach
  // it.
  line(box, {text('x'), anchor(pic)});
  KwpLayout::moveFrameBy(doc(), page(), group, 100, 0);
  EXPECT_EQ(group->m_rect.left, 100);
  EXPECT_EQ(box->m_rect.left, 200);
  // A move of exactly 100 also shows that the picture was reached once, not once for each level
  // above it.
  EXPECT_EQ(pic->m_rect.left, 400);
  EXPECT_EQ(pic->m_rect.top, 300);
}

TEST_F(KwpFrameFitTest, AMovedFrameKeepsItsTurnWithinOneRevolution) {
  struct Case {
    int32_t stored, afterMove;
  } cases[] = {{-90, 270}, {725, 5}, {360, 0}, {30, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    KwpFrame* box = floating(kKwpFrameTextBox, KrRect(0, 0, 1000, 1000));
    box->setShapeFormat(KrShape::create(1, box->m_rect));
    box->setRotation(c.stored);
    // The setter keeps the angle as given, even outside one turn, so the change seen below comes
    // from the move: -90 + 360 = 270, 725 - 720 = 5, and a full 360 becomes 0.
    ASSERT_EQ(box->getRotation(), c.stored);
    KwpLayout::moveFrameBy(doc(), page(), box, 100, 0);
    EXPECT_EQ(box->getRotation(), c.afterMove);
    EXPECT_EQ(box->m_rect.left, 100);
  }
}

// A frame moved to a point redraws where it was and where it went, except
// while the view shows a drop caret (the drag paints the frame itself).
TEST_F(KwpFrameFitTest, AFrameMovedToAPointRedrawsUnlessADropCaretShows) {
  doc()->m_nViewKind = 1;
  KwpView* v = &doc()->m_view;
  v->setResolution(96, 96);
  v->zoom = 10000;
  v->layoutFlags = 0;
  v->setSurfaceSize(4000, 4000);
  KwpLine* dropAt = line(body(), {text('a'), text('\n')});
  for (const bool dropCaret : {false, true}) {
    SCOPED_TRACE(dropCaret);
    KwpFrame* box = floating(kKwpFrameTextBox, KrRect(1000, 1000, 2000, 2000));
    v->dropCaretLine = dropCaret ? dropAt : nullptr;
    // The dirty area and its state bit are cleared before each move, so that the check afterwards
    // reports this move and not the one before.
    doc()->m_dirty = KrRect();
    doc()->m_state[2] &= static_cast<uint8_t>(~0x02);
    KwpLayout::moveFrameTo(doc(), page(), box, 1500, 1200, true);
    // The target is the new upper left corner. The size stays 1000 by 1000, and the frame moves
    // whether or not the drop caret shows.
    EXPECT_EQ(box->m_rect, KrRect(1500, 1200, 2500, 2200));
    EXPECT_EQ(doc()->isDirtyValid(), !dropCaret);
  }
  v->dropCaretLine = nullptr;
}

TEST_F(KwpFrameFitTest, CentreAndBottomAlignmentShiftTheLines) {
  KwpFrame* box = floating(kKwpFrameTextBox, KrRect(0, 0, 3000, 2000));
  int32_t ml = 0, mt = 0, mr = 0, mb = 0;
  KwpLayout::frameTextMargins(box, &ml, &mt, &mr, &mb);
  KwpLine* first = placedLine(box, mt);
  KwpLine* second = placedLine(box, mt + 300);
  // The line bottom is measured from the frame's top edge, so the top margin is taken off to get
  // the height of the text alone.
  const int32_t content = KwpLayout::getLineBottom(box, second) - mt;
  const int32_t available = 2000 - mt - mb;
  // The alignment needs spare room: in a text box, text that overflows is left where it is and the
  // results below would not hold.
  ASSERT_GT(available, content);

  EXPECT_EQ(KwpLayout::alignFrameText(doc(), box, false), 0);  // top: nothing
  EXPECT_EQ(first->m_nTop, mt + 200);

  setAlign(box, 1);
  ASSERT_EQ(KwpLayout::alignFrameText(doc(), box, false), 1);
  // Baseline less ascent gives the line's upper edge. Centring puts half of the spare height above
  // the text; bottom alignment, further down, puts all of it there.
  EXPECT_EQ(first->m_nTop - first->m_nExtentA, (available - content) / 2 + mt);
  // The lines move as one block, so the distance between them is unchanged.
  EXPECT_EQ(second->m_nTop - first->m_nTop, 300);

  // Takes the centring back, so that the text starts at the top margin again before the bottom
  // alignment is tried.
  EXPECT_EQ(KwpLayout::resetFrameTop(doc(), box, false), 1);
  EXPECT_EQ(first->m_nTop - first->m_nExtentA, mt);

  setAlign(box, 2);
  ASSERT_EQ(KwpLayout::alignFrameText(doc(), box, false), 1);
  EXPECT_EQ(first->m_nTop - first->m_nExtentA, available - content + mt);
}

// A frame whose text is centred or bottom-aligned never takes the line
// step's shortcuts (stop at an unchanged line, shift the rest unset): its
// alignment moved the lines, so each one is set again and aligned after.
TEST_F(KwpFrameFitTest, AlignedFramesSetEveryLineAgain) {
  struct Case {
    int32_t align, step;
  } cases[] = {{0, kKwpStepStop}, {1, kKwpStepBreak}, {2, kKwpStepBreak}};
  for (const Case& c : cases) {
    KwpFrame* box = onPage(page(), kKwpFrameTextBox, KrRect(0, 0, 3000, 3000));
    setAlign(box, c.align);
    KwpLine* first = paragraph(box, u"one");
    paragraph(box, u"two");
    KwpLayout::layoutText(doc(), first, nullptr, false, 0, false, false);
    // The shortcut compares a line with its earlier position, so the line must have been placed
    // once before formatLine is asked again.
    ASSERT_NE(first->m_nTop, kKwpLineUnplaced);
    EXPECT_EQ(KwpLayout::formatLine(doc(), first, true, true, false), c.step) << c.align;
  }
}

TEST_F(KwpFrameFitTest, TextThatDoesNotFitStaysInTextBoxesButMovesInCells) {
  KwpFrame* box = floating(kKwpFrameTextBox, KrRect(0, 0, 3000, 400));
  setAlign(box, 1);
  KwpLine* a = placedLine(box, 0);
  placedLine(box, 300);
  // The three lines end at 250, 550 and 850 in a frame 400 high, so the text is well over the room
  // there is.
  placedLine(box, 600);
  EXPECT_EQ(KwpLayout::alignFrameText(doc(), box, false), 0);
  EXPECT_EQ(a->m_nTop, 200);
  // Only the type changes; lines, size and alignment stay the same, so the different result comes
  // from the frame being a cell.
  box->m_nType = kKwpFrameCell;
  EXPECT_EQ(KwpLayout::alignFrameText(doc(), box, false), 1);
  EXPECT_LT(a->m_nTop, 200);  // centred: the overflow is shared above and below
  // The frame gets back the type that it and its content were created with before the fixture
  // clears up.
  box->m_nType = kKwpFrameTextBox;
}

// A single line taller than a cell's room inside its insets is centred on
// the whole cell, unless the row has an exact height that the line fits.
TEST_F(KwpFrameFitTest, AnExactCellKeepsALineThatFitsItsHeight) {
  struct Case {
    bool exact;
    bool moves;
  } cases[] = {{false, true}, {true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exact);
    KwpFrame* cellFrame = floating(kKwpFrameCell, KrRect(0, 0, 3000, 300));
    // Entries 1 and 3 are the top and bottom insets. At 50 each they leave 200 of the 300 units,
    // less than the line's 250 but still within the whole cell.
    cellFrame->m_textInsets[1] = 50;
    cellFrame->m_textInsets[3] = 50;
    KwpCell cell;
    cell.m_nHeightFlags = c.exact ? 1 : 0;
    cellFrame->m_pCell = &cell;
    setAlign(cellFrame, 1);
    KwpLine* l = placedLine(cellFrame, 50);  // 250 high, 200 of room
    const int32_t top = l->m_nTop;
    EXPECT_EQ(KwpLayout::alignFrameText(doc(), cellFrame, false), c.moves ? 1 : 0);
    // Centred on the whole cell, the line's upper edge belongs at (300 - 250) / 2 = 25. It starts
    // at the inset of 50, so the baseline moves up by 25, from 250 to 225.
    EXPECT_EQ(l->m_nTop, c.moves ? top + (300 - 250) / 2 - 50 : top);
    // The cell lives on the stack of this pass, so the frame must let go of it before it goes out
    // of scope.
    cellFrame->m_pCell = nullptr;
  }
}

TEST_F(KwpFrameFitTest, AutoSizeBoxesGrowTwiceThenStopAndFitAfterwards) {
  const int32_t h = page()->getHeight();
  KwpFrame* box = floating(kKwpFrameTextBox, KrRect(0, 3000, 3000, 3500));
  // The box must end above the page's lower edge, or the first growth would have nothing to add.
  ASSERT_LT(3500, h);
  EXPECT_EQ(KwpLayout::growTextBox(page(), box), 1);
  EXPECT_EQ(box->m_rect.bottom, h);
  // Growth is recorded twice: in a flag shared by the layout code and in a mark on the box itself.
  // Fitting clears both.
  EXPECT_TRUE(KwpLayout::textBoxGrew());
  EXPECT_EQ(box->m_bGrown, 1);
  EXPECT_EQ(KwpLayout::growTextBox(page(), box), 1);
  EXPECT_EQ(box->m_rect.bottom, 2 * h);
  // Two page heights is the limit: a further request answers 0 and leaves the box as it is.
  EXPECT_EQ(KwpLayout::growTextBox(page(), box), 0);
  EXPECT_EQ(box->m_rect.bottom, 2 * h);

  int32_t ml = 0, mt = 0, mr = 0, mb = 0;
  KwpLayout::frameTextMargins(box, &ml, &mt, &mr, &mb);
  KwpLine* l = placedLine(box, mt);
  EXPECT_EQ(KwpLayout::fitTextBox(page(), box), 1);
  // The line bottom counts from the frame's top, so the box's own top of 3000 is added, and the
  // bottom margin keeps its place below the text.
  EXPECT_EQ(box->m_rect.bottom, 3000 + KwpLayout::getLineBottom(box, l) + mb);
  EXPECT_EQ(box->m_bGrown, 0);
  EXPECT_FALSE(KwpLayout::textBoxGrew());
  EXPECT_EQ(KwpLayout::fitTextBox(page(), box), 0);  // not grown: nothing
}

TEST_F(KwpFrameFitTest, GroupsTakeInAChangedChild) {
  KwpFrame* outer = floating(kKwpFrameGroup, KrRect(0, 0, 1000, 1000));
  KwpFrame* inner = member(outer, kKwpFrameGroup, KrRect(100, 100, 500, 500));
  KwpFrame* child = member(inner, kKwpFrameTextBox, KrRect(200, 200, 300, 300));
  // The rectangle is written directly, so neither group knows of the change until
  // extendGroupBounds climbs from the child through both of them.
  child->m_rect = KrRect(200, 200, 1500, 300);
  KwpLayout::extendGroupBounds(child);
  EXPECT_EQ(inner->m_rect.right, 1500);
  EXPECT_EQ(outer->m_rect.right, 1500);
  // The groups take the change in by growing: the outer right edge goes from 1000 to 1500, while
  // the left edge stays at 0 although the child starts at 200.
  EXPECT_EQ(outer->m_rect.left, 0);
}

// Each frame starts with one line of text and three empty ones. Only a body asked to repeat loses
// all three; a body without repeat, or a text box even with it, loses just the last, which leaves
// three lines.
TEST_F(KwpFrameFitTest, TrailingEmptyParagraphsGo) {
  struct Case {
    uint8_t type;
    bool repeat;
    int32_t linesLeft;
  } cases[] = {{kKwpFrameBody, true, 1}, {kKwpFrameBody, false, 3}, {kKwpFrameTextBox, true, 3}};
  for (const Case& c : cases) {
    KwpFrame* f = floating(c.type, KrRect(0, 0, 5000, 5000));
    KwpLine* textLine = line(f, {text('a'), text('b'), text('\n')});
    line(f, {text('\n')});
    line(f, {text('\n')});
    KwpLine* last = line(f, {text('\n')});
    doc()->m_caret.caretLine = last;
    // A drag's drop caret on the line that goes moves up with the caret.
    doc()->m_view.dropCaretLine = last;
    // Offset and index get values other than the ones expected afterwards, so the checks for 0 and
    // -1 show a real reset.
    doc()->m_view.dropCaretOffset = 1;
    doc()->m_view.dropCaretIndex = 4;
    EXPECT_EQ(KwpLayout::trimTrailingEmptyParagraphs(doc(), f, c.repeat), 1);
    int32_t n = 0;
    for (KwpLine* l = f->linkedText()->first(); l != nullptr; l = f->linkedText()->nextInList(l))
      ++n;
    EXPECT_EQ(n, c.linesLeft) << int(c.type) << " " << c.repeat;
    EXPECT_EQ(textLine->getCount(), 3);  // the text keeps its own mark
    // The trimmed line is gone by now; its pointer is only compared here, not followed.
    EXPECT_NE(doc()->m_caret.caretLine, last);
    EXPECT_EQ(doc()->m_view.dropCaretLine, f->linkedText()->last());
    EXPECT_EQ(doc()->m_view.dropCaretOffset, 0);
    EXPECT_EQ(doc()->m_view.dropCaretIndex, -1);
    // The carets still point at a line of this pass's frame, so both are cleared before the next
    // case sets them again.
    doc()->m_caret.caretLine = nullptr;
    doc()->m_view.dropCaretLine = nullptr;
  }
  KwpFrame* plain = floating(kKwpFrameTextBox, KrRect(0, 0, 5000, 5000));
  line(plain, {text('a'), text('\n')});
  // A last paragraph that holds text is not empty, so nothing is removed and the answer is 0.
  EXPECT_EQ(KwpLayout::trimTrailingEmptyParagraphs(doc(), plain, true), 0);
}

}  // namespace
