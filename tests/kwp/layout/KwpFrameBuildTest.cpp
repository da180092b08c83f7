// Making and copying frames: standard content, text boxes, page layouts,
// deep copies; and shifting lines after a change of extent.
#include <gtest/gtest.h>

#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeFormat.h"

#include <string>
#include <vector>

#include "KwpFrameFixture.h"
#include "kwp/model/frames/KrDrawShape.h"
#include "kwp/layout/KwpFrameBuild.h"
#include "kwp/layout/KwpLineShift.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/layout/KwpPlaceholders.h"

namespace {

// A drawing shape whose copy always fails (the base class answers none).
class UncopyableShape : public KrDrawShape {
 public:
  bool hitTest(int32_t, int32_t, const KwpFrame*) const override { return false; }

 protected:
  void fillStep(const KrFillFormat&, KrPainter*, const KrRect&, const KrRect&,
                const KrViewport*) override {}
  void outlineStep(const KrLineFormat&, KrPainter*, const KrRect&, const KrRect&,
                   const KrViewport*) override {}
};

using KwpFrameBuildTest = KwpFrameTest;

// Joins the cell codes of a line into a string for comparison. A null line gives an empty string
// because the loop tests the pointer before it asks for the count. Codes are cut to one char, so
// it suits single-byte text.
std::string textOf(const KwpLine* l) {
  std::string s;
  for (int32_t i = 0; l != nullptr && i < l->getCount(); ++i)
    s += static_cast<char>(l->getAt(i)->code);
  return s;
}

// The role flag on the mark depends on both the frame type and the request: a body asked for a
// page break gets 1, while a text box given the same request still gets 0.
TEST_F(KwpFrameBuildTest, StandardContentIsOneParagraphMark) {
  struct Case {
    uint8_t type;
    bool pageBreak;
    uint8_t role;
  } cases[] = {{kKwpFrameBody, true, 1}, {kKwpFrameBody, false, 0}, {kKwpFrameTextBox, true, 0}};
  for (const Case& c : cases) {
    KwpFrame* f = floating(c.type, KrRect(0, 0, 1000, 1000));
    // The result is 1 when the frame holds standard content after the call, whether this call made
    // it or found it there; a frame type that takes no text answers 0, as the picture below shows.
    ASSERT_EQ(KwpLayout::ensureStandardContent(doc(), f, c.pageBreak), 1);
    KwpLine* first = KwpFrame::firstLine(f);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getCount(), 1);
    EXPECT_EQ(first->getAt(0)->code, 10);
    EXPECT_EQ(first->getAt(0)->getFlags(), c.role);
    EXPECT_TRUE(first->isParaStart() && first->isParaEnd());
    EXPECT_TRUE(KwpLineState::pending(first));
    // The new line is still pending, yet it already carries the default line height as its ascent,
    // so it has a usable height before the first layout.
    EXPECT_EQ(first->m_nExtentA, KwpLayout::defaultLineHeight(doc()));
    // A second call keeps what is there.
    ASSERT_EQ(KwpLayout::ensureStandardContent(doc(), f, c.pageBreak), 1);
    // The count here is of lines in the frame, not of cells: a second paragraph added by the
    // repeated call would make it 2.
    EXPECT_EQ(f->linkedText()->getCount(), 1);
  }
  KwpFrame* picture = floating(kKwpFramePicture, KrRect(0, 0, 10, 10));
  EXPECT_EQ(KwpLayout::ensureStandardContent(doc(), picture, false), 0);
}

TEST_F(KwpFrameBuildTest, TextBoxesGrowToTheSmallestSide) {
  // The smallest side is one unit more than the default line height. It applies to width and
  // height separately: the 10 by 10 box grows both ways, the 2000 by 5 box only in height, and the
  // 400 by 300 box keeps its size once its corners are put in order.
  int32_t side = KwpLayout::defaultLineHeight(doc()) + 1;
  struct Case {
    KrRect in, out;
  } cases[] = {
      {KrRect(100, 100, 110, 110), KrRect(100, 100, 100 + side, 100 + side)},
      {KrRect(500, 400, 100, 100), KrRect(100, 100, 500, 400)},  // normalised
      {KrRect(0, 0, 2000, 5), KrRect(0, 0, 2000, side)},
  };
  for (const Case& c : cases) {
    KwpFrame* f = KwpLayout::createTextFrame(doc(), page(), c.in.left, c.in.top, c.in.right,
                                             c.in.bottom, true);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->m_nType, kKwpFrameTextBox);
    EXPECT_EQ(f->m_nSubKind, 31);
    EXPECT_EQ(f->m_rect, c.out);
    EXPECT_EQ(f->storedPage(), page());
    ASSERT_NE(KwpFrame::firstLine(f), nullptr);
    EXPECT_EQ(KwpFrame::firstLine(f)->getAt(0)->getFlags(), 0);
    // The frame comes back owned by the caller, so each pass deletes its own.
    delete f;
  }
}

// A text box drawn in a slide document takes the slide text-box preset
// unless a plain one is asked for; elsewhere it is a rectangle.
TEST_F(KwpFrameBuildTest, TextBoxesTakeTheSlidePresetInSlideDocuments) {
  const struct {
    uint8_t viewKind;
    bool plain;
    int32_t preset;
  } cases[] = {{3, false, 202}, {3, true, 1}, {1, false, 1}, {1, true, 1}};
  // The cases overwrite the view kind of the fixture's document, so the value is kept here and put
  // back after the loop.
  const uint8_t saved = doc()->m_nViewKind;
  for (const auto& c : cases) {
    doc()->m_nViewKind = c.viewKind;
    KwpFrame* f = KwpLayout::createTextFrame(doc(), page(), 100, 100, 3000, 2000, c.plain);
    ASSERT_NE(f, nullptr);
    // The preset number is read through KrShape, so the cast also checks the kind of format: a
    // different one gives null and ends the test before the number is read.
    auto* shape = dynamic_cast<KrShape*>(f->shapeFormat());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->presetNumber(), c.preset)
        << int(c.viewKind) << (c.plain ? " plain" : "");
    delete f;
  }
  doc()->m_nViewKind = saved;
}

TEST_F(KwpFrameBuildTest, PageTextBoxCoversThePage) {
  KwpFrame* f = KwpLayout::createPageTextBox(doc(), page(), 0x0000FF);
  ASSERT_NE(f, nullptr);
  ASSERT_NE(f->shapeFormat(), nullptr);
  EXPECT_EQ(f->shapeFormat()->m_line.m_crColor, 0x0000FFu);
  // Unlike a frame from createTextFrame, this one is already linked into the page's second ring,
  // which owns it, so the test must not delete it.
  EXPECT_EQ(f->m_pOwner, page()->secondRing());
  EXPECT_EQ(f->m_rect, KrRect(0, 0, page()->getWidth(), page()->getHeight()));
  EXPECT_FALSE(f->isInline());
  EXPECT_NE(f->m_nFlags3 & 0x10, 0);
  EXPECT_EQ(f->linkedText()->getCount(), 1);
}

// Each case gives the layout number asked for, the placeholder kinds in the order they are added,
// and the code the page then stores. Layout 4, for instance, adds one frame of kind 2 and two of
// kind 6 and stores 28. Layouts 7 and 0 add no frame and share the code 10.
TEST_F(KwpFrameBuildTest, PageLayoutsPlaceTheirPlaceholders) {
  page()->m_size.width = 10800;
  page()->m_size.height = 8100;
  struct Case {
    int32_t layout;
    std::vector<int32_t> kinds;
    int32_t code;
  } cases[] = {
      {1, {4, 5}, 7},           {4, {2, 6, 6}, 28}, {9, {2, 3, 11}, 24},
      {5, {2, 3, 6, 3, 6}, 32}, {7, {}, 10},        {0, {}, 10},
  };
  for (const Case& c : cases) {
    // The placeholders land in the document's floating frames, so the list is emptied first; the
    // kinds read below then come from this layout alone.
    doc()->m_floatFrames.clear();
    ASSERT_EQ(KwpLayout::applyPageLayout(doc(), page(), c.layout), 1);
    EXPECT_EQ(page()->m_nSlideLayout, c.code) << c.layout;
    std::vector<int32_t> kinds;
    for (KwpFrame* f = doc()->m_floatFrames.first(); f != nullptr;
         f = doc()->m_floatFrames.next(f)) {
      kinds.push_back(f->m_nPlaceholderKind);
    }
    // Comparing whole vectors checks the order as well as the kinds, which a count would miss.
    EXPECT_EQ(kinds, c.kinds) << c.layout;
  }
}

TEST_F(KwpFrameBuildTest, TitlePlaceholderTakesItsTextSize) {
  page()->m_size.width = 10800;
  page()->m_size.height = 8100;
  ASSERT_EQ(KwpLayout::applyPageLayout(doc(), page(), 6), 1);
  KwpFrame* title = doc()->m_floatFrames.first();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->m_rect.right - title->m_rect.left, 9720);  // 90 % of the width
  EXPECT_EQ(title->m_nAutoSize, 1);
  KwpLine* first = KwpFrame::firstLine(title);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getAt(0)->record().size, 659);
  // The line holds only an index; the paragraph settings themselves sit in a table of the
  // document. The alignment is in the low four bits of its field, hence the mask.
  const KwpParaProps& para = doc()->m_paraProps.getAt(first->m_nParaIndex);
  EXPECT_EQ(para.align & 0x0F, 2);  // centred
  EXPECT_EQ(para.lineRule, 1);
  EXPECT_DOUBLE_EQ(para.lineValue, 120.0);
  // The document's own default is left alone.
  EXPECT_NE(doc()->m_charProps.defaultRecord().size, 659);
}

TEST_F(KwpFrameBuildTest, DuplicateCopiesLinesAndGroupMembers) {
  KwpFrame* box = floating(kKwpFrameTextBox, KrRect(0, 0, 500, 500));
  line(box, {text('h'), text('i')});
  KwpFrame* copy = KwpLayout::duplicateFrame(box);
  ASSERT_NE(copy, nullptr);
  // The two frames must not share a text list, or deleting the copy further down would take the
  // original's lines with it.
  ASSERT_NE(copy->linkedText(), box->linkedText());
  KwpLine* l = KwpFrame::firstLine(copy);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->ownerFrame(), copy);
  EXPECT_NE(l->cells(), KwpFrame::firstLine(box)->cells());
  // Writing through the copy and reading the original back proves that the cells were copied by
  // value, not just held by a different list object.
  l->getAt(0)->code = 'H';
  EXPECT_EQ(KwpFrame::firstLine(box)->getAt(0)->code, 'h');
  delete copy;

  // A member whose shape content cannot be copied is left out.
  KwpFrame* group = floating(kKwpFrameGroup, KrRect(0, 0, 100, 100));
  KwpFrame* first = member(group, kKwpFrameTextBox, KrRect(0, 0, 10, 10));
  line(first, {text('x')});
  KwpFrame* shape = member(group, kKwpFrameRect, KrRect(0, 0, 10, 10));
  shape->setContent(static_cast<KrShapeFormat*>(new UncopyableShape()));
  member(group, kKwpFrameTextBox, KrRect(20, 0, 30, 10));
  // The same failure has two outcomes: asked for directly, the shape gives null; inside a group it
  // is skipped, and the copy goes on with the members after it. Three members therefore become
  // two.
  EXPECT_EQ(KwpLayout::duplicateFrame(shape), nullptr);
  KwpFrame* groupCopy = KwpLayout::duplicateFrame(group);
  ASSERT_NE(groupCopy, nullptr);
  ASSERT_NE(groupCopy->memberList(), group->memberList());
  EXPECT_EQ(groupCopy->memberList()->getCount(), 2);
  EXPECT_EQ(textOf(KwpFrame::firstLine(groupCopy->memberList()->first())), "x");
  delete groupCopy;
}

// Shifting lines: the lines after a line whose extent grew move down by the
// difference without being laid out again.
TEST_F(KwpFrameBuildTest, ShiftMovesFollowingLinesByTheChange) {
  for (int i = 0; i < 5; ++i) paragraph("ab");
  layoutAll(body());
  std::vector<int32_t> before;
  KwpLinkedText* list = body()->linkedText();
  for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
    before.push_back(l->m_nTop);
  }
  KwpLine* first = list->first();
  // Only the stored extent is changed, with no layout run, so the lines below still stand where
  // the old height put them.
  first->m_nExtentB += 50;  // the first line grew below its baseline
  KwpLine* stop = KwpLayout::shiftFollowingLines(first);
  std::vector<int32_t> after;
  for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
    after.push_back(l->m_nTop);
  }
  // The last line of the frame is left to the layout.
  EXPECT_EQ(stop, list->last());
  // The second line lands where the placement rule puts it (the spacing of
  // the grown line grows with it); the others move by the same distance.
  KwpLine* second = list->getAtIndex(1);
  // m_nTop holds the baseline, not the upper edge, so the ascent is added to the edge that the
  // placement rule returns.
  EXPECT_EQ(second->m_nTop, KwpLayout::lineTopAfter(page(), body(), second) + second->m_nExtentA);
  int32_t delta = after[1] - before[1];
  // The step may exceed the 50 units added, since the line spacing can scale with the taller line;
  // that is why the exact distance is taken from the second line.
  EXPECT_GE(delta, 50);
  std::vector<int32_t> want = before;
  // The first line stays and the last is not shifted, so with five lines the indexes 1 to 3 move.
  // Writing the bound as i + 1 keeps the unsigned size from wrapping below zero on an empty list.
  for (size_t i = 1; i + 1 < want.size(); ++i) want[i] += delta;
  EXPECT_EQ(after, want);
  EXPECT_TRUE(KwpLineState::test(list->getAtIndex(1), KwpLineState::kMoved));

  // The plain way, laying the lines out again, puts them at the same places.
  for (KwpLine* l = second; l != nullptr; l = list->nextInList(l)) {
    // Marking the lines pending makes the layout set them anew instead of accepting the positions
    // that the shift left behind.
    KwpLineState::setPending(l, true);
  }
  KwpLayout::layoutText(doc(), second, nullptr, false, 0, false, false);
  std::vector<int32_t> relaid;
  for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
    relaid.push_back(l->m_nTop);
  }
  // A real layout places the last line too, so it now moves by the same distance as the others.
  want.back() += delta;
  EXPECT_EQ(relaid, want);
}

TEST_F(KwpFrameBuildTest, ShiftStopsAtANoteReferenceAndAtUnchangedExtents) {
  for (int i = 0; i < 4; ++i) paragraph("ab");
  layoutAll(body());
  KwpLinkedText* list = body()->linkedText();
  KwpLine* first = list->first();
  KwpLine* second = list->nextInList(first);
  KwpLine* third = list->nextInList(second);
  // The second line already stands where the first line's extent puts it, so the shift ends at
  // once and returns that line as its stopping point.
  EXPECT_EQ(KwpLayout::shiftFollowingLines(first), second);  // nothing changed
  int32_t thirdTop = third->m_nTop;
  third->setFlag(kKwpLineHasNoteRefs, 1);
  first->m_nExtentB += 40;
  // The second line moves, but the line with the note reference is returned unmoved for the layout
  // to handle, as its unchanged top confirms.
  EXPECT_EQ(KwpLayout::shiftFollowingLines(first), third);
  EXPECT_EQ(third->m_nTop, thirdTop);
  KwpLineState::setPending(second, true);
  EXPECT_EQ(KwpLayout::shiftFollowingLines(first), second);
}

TEST_F(KwpFrameBuildTest, ExtentCoversObjectsPlacedByTheirLines) {
  KwpFrame* picture = floating(kKwpFramePicture, KrRect(0, 0, 300, 800));
  picture->m_nVAnchor = 2;
  picture->m_nAnchorOffsetY = 100;
  KwpLine* l = line(body(), {anchor(picture), text(10)});
  // The baseline and the ascent set below are both 200, so the line's upper edge is at 0 and the
  // object's reach is simply its offset plus its height.
  l->m_nTop = 200;
  l->m_nExtentA = 200;
  int32_t extent = 300;
  // The extent goes in as well as out: it starts at 300 and is raised to the lowest point an
  // object reaches. It is set back to 300 before the second call so that the earlier 900 cannot
  // hide the result.
  KwpLayout::extentWithLineObjects(doc(), body(), l, l, 0, &extent);
  EXPECT_EQ(extent, 900);   // 200 - 200 + 100 + 800
  picture->m_nVAnchor = 0;  // placed on the page: not counted
  extent = 300;
  KwpLayout::extentWithLineObjects(doc(), body(), l, l, 0, &extent);
  EXPECT_EQ(extent, 300);
}

}  // namespace
