// Line spacing, line extent, line finishing and inline objects, breaks and
// break marks.
#include <gtest/gtest.h>

#include "kwp/layout/KwpBreakMarks.h"
#include "kwp/layout/KwpLayoutEnv.h"
#include "kwp/layout/KwpLayoutFixture.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/model/text/KwpLineState.h"

namespace {

using KwpLineRulesTest = KwpLayoutTest;

// Each case sets the extents by hand and asks for the extra space below the line, which is what
// the line rule makes of ascent plus descent, with the paragraph's space after on top. Rule 2 with
// ascent 240, descent 60 and value 400 leaves 400 - 300 = 100. Rule 3 with 200 would give 200 -
// 240 = -40 and is held at 0.
TEST_F(KwpLineRulesTest, LineSpacingByRule) {
  struct Case {
    uint8_t rule;
    double value;
    int32_t ascent, descent;
    int32_t spaceAfter;
    bool noSpaceAfter;
    int32_t want;
  };
  const Case cases[] = {
      {0, 40, 240, 0, 0, false, 40},    // added as is
      {1, 150, 240, 0, 0, false, 120},  // 12 pt at 150 %: half the height
      {1, 100, 240, 0, 0, false, 0},
      {2, 400, 240, 60, 0, false, 100},  // exact: value - height
      {3, 200, 240, 0, 0, false, 0},     // at least, smaller than the line
      {3, 300, 240, 0, 0, false, 60},
      {0, 0, 240, 0, 150, false, 150},  // space after on the paragraph's last line
      {0, 0, 240, 0, 150, true, 0},
  };
  for (const Case& c : cases) {
    KwpParaProps p;
    p.lineRule = c.rule;
    p.lineValue = c.value;
    p.spaceAfter = c.spaceAfter;
    KwpLine* line = paragraph(body(), u"x", 0, paraProps(p));
    // Stands in for a layout pass: the spacing is worked out from these two extents, so they must
    // be set before the call.
    line->m_nExtentA = c.ascent;
    line->m_nExtentB = c.descent;
    EXPECT_EQ(KwpLayout::getLineSpacing(doc(), line, c.noSpaceAfter, true), c.want)
        << "rule " << int(c.rule) << " value " << c.value;
  }
  EXPECT_EQ(KwpLayout::getLineSpacing(nullptr, nullptr, false, true), 0);
}

// The neighbour decides: a is followed by b with the same style 5 and loses its 200, while b is
// followed by c with style 6 and keeps it. c is not measured itself and is there so that b has a
// follower of another style.
TEST_F(KwpLineRulesTest, ContextualSpacingDropsSpaceAfterBetweenSameStyles) {
  KwpParaProps p;
  p.lineRule = 0;
  p.lineValue = 0;
  p.spaceAfter = 200;
  p.paraFlags = 0x10;
  uint16_t para = paraProps(p);
  KwpLine* a = paragraph(body(), u"a", 0, para);
  KwpLine* b = paragraph(body(), u"b", 0, para);
  KwpLine* c = paragraph(body(), u"c", 0, para);
  a->m_nParaStyleId = b->m_nParaStyleId = 5;
  c->m_nParaStyleId = 6;
  EXPECT_EQ(KwpLayout::getLineSpacing(doc(), a, false, true), 0);
  EXPECT_EQ(KwpLayout::getLineSpacing(doc(), b, false, true), 200);
}

// Start is the left indent plus, on a first line, the first-line indent, and width is what remains
// of the body's 9026 after the start and the right indent. For the indented paragraph that is 500
// + 200 = 700 and 9026 - 700 - 300 = 8026.
TEST_F(KwpLineRulesTest, StartAndWidthOfLines) {
  KwpParaProps hanging;
  hanging.leftIndent = 0;
  hanging.firstIndent = -360;
  KwpParaProps indented;
  indented.leftIndent = 500;
  indented.rightIndent = 300;
  indented.firstIndent = 200;
  uint16_t h = paraProps(hanging);
  uint16_t in = paraProps(indented);
  KwpLine* first = paragraph(body(), u"a", 0, h);
  // The two hanging lines share their properties and differ in this flag: 1 marks the paragraph's
  // first line, 2 a later one.
  first->setFlag(kKwpLineParaPos, 1);
  KwpLine* cont = paragraph(body(), u"b", 0, h);
  cont->setFlag(kKwpLineParaPos, 2);
  KwpLine* other = paragraph(body(), u"c", 0, in);
  // Neither value can be a correct answer, so an output left unwritten shows up in the checks.
  int32_t start = -1, width = -1;
  ASSERT_EQ(KwpLayout::getLineStartAndWidth(doc(), body(), first, &start, &width), 1);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(width, 9026);
  KwpLayout::getLineStartAndWidth(doc(), body(), cont, &start, &width);
  EXPECT_EQ(start, 360);  // the hanging indent moves every line but the first
  EXPECT_EQ(width, 9026 - 360);
  KwpLayout::getLineStartAndWidth(doc(), body(), other, &start, &width);
  EXPECT_EQ(start, 700);
  EXPECT_EQ(width, 9026 - 700 - 300);
  // A paragraph's first line that starts with an inline table takes no
  // first-line indent; an inline picture there does.
  struct Anchored {
    uint8_t type;
    int32_t start;
  } anchored[] = {{kKwpFrameTable, 500}, {kKwpFramePicture, 700}};
  for (const Anchored& a : anchored) {
    SCOPED_TRACE(int(a.type));
    KwpFrame* object = a.type == kKwpFrameTable ? doc()->createTableFrame() : new KwpFrame();
    ASSERT_NE(object, nullptr);
    object->m_nType = a.type;
    // The table frame is used with the id it has from createTableFrame; a frame made with new has
    // to be given one here.
    if (a.type != kKwpFrameTable) object->setId(doc()->issueFrameId(), 0);
    object->m_nFlags1 |= 0x01;  // inline
    doc()->m_floatFrames.insertByOrder(object, kKwpOrderAppend);
    KwpLine* table = paragraph(body(), u"?x", 0, in);
    // Turns the "?" placeholder into the object's anchor. The cell refers to the frame through the
    // id in its code, cut to 16 bits, so the frame is given its id and put in the document's list
    // before the line is measured.
    table->getAt(0)->propIndex = charProps(200, kKwpCharObject, 0);
    table->getAt(0)->code = static_cast<uint16_t>(object->m_nId);
    KwpLayout::getLineStartAndWidth(doc(), body(), table, &start, &width);
    EXPECT_EQ(start, a.start);
    EXPECT_EQ(width, 9026 - a.start - 300);
  }
  // A frame narrower than its margins still gives a width of 1.
  KwpFrame* narrow = newFrame(kKwpFrameTextBox, KrRect(0, 0, 100, 1000));
  narrow->m_textInsets[0] = 80;
  // Insets of 80 on both sides of a frame 100 wide would leave -60, which is raised to 1.
  narrow->m_textInsets[2] = 80;
  KwpLine* n = paragraph(narrow, u"x");
  KwpLayout::getLineStartAndWidth(doc(), narrow, n, &start, &width);
  EXPECT_EQ(width, 1);
  EXPECT_EQ(KwpLayout::getLineStartAndWidth(doc(), narrow, n, nullptr, &width), 0);
}

// With rule 0 and value 0 nothing is added between lines, so each is 200 high and the third runs
// from 400 to 600 below the body's top at 1701.
TEST_F(KwpLineRulesTest, TextRectAndExtentsOfLaidOutLines) {
  KwpParaProps p;
  p.lineRule = 0;
  p.lineValue = 0;
  uint16_t para = paraProps(p);
  paragraph(body(), u"one", 0, para);
  paragraph(body(), u"two", 0, para);
  KwpLine* third = paragraph(body(), u"three", 0, para);
  layoutAll(body());
  KrRect r;
  ASSERT_EQ(KwpLayout::getLineTextRect(doc(), body(), third, &r), 1);
  EXPECT_EQ(r, KrRect(1440, 1701 + 400, 1440 + 9026, 1701 + 600));
  EXPECT_EQ(KwpLayout::getTextExtent(doc(), body(), false), 600);
  EXPECT_EQ(KwpLayout::getFrameContentHeight(body()), 600);
  // Unplaced lines at the end do not count.
  third->m_nTop = kKwpLineUnplaced;
  EXPECT_EQ(KwpLayout::getFrameContentHeight(body()), 400);
  EXPECT_EQ(KwpLayout::getLineTextRect(doc(), body(), third, &r), 0);
  // The character height does not depend on placement: the line is still marked unplaced here and
  // answers 200. An index past the last cell answers 0.
  EXPECT_EQ(KwpLayout::getCharHeight(doc(), third, 0), 200);
  EXPECT_EQ(KwpLayout::getCharHeight(doc(), third, 99), 0);
}

TEST_F(KwpLineRulesTest, FinishedLinesCarryTheirAttributes) {
  uint16_t footRef = charProps(200, kKwpCharMark, 1);
  uint16_t endRef = charProps(200, kKwpCharMark, 4);
  KwpLine* line = paragraph(body(), u"ab");
  // Insert a footnote and an endnote reference before the paragraph mark.
  KwpItemList* cells = new KwpItemList(5);
  const uint16_t codes[5] = {'a', 'b', 1, 1, 10};
  const uint16_t props[5] = {0, 0, footRef, endRef, 0};
  for (int i = 0; i < 5; ++i) {
    cells->cellAt(i)->code = codes[i];
    cells->cellAt(i)->propIndex = props[i];
  }
  line->setCells(cells);
  layoutAll(body());
  KwpLine* first = body()->linkedText()->first();
  EXPECT_EQ(first->getFlag(kKwpLineParaPos), 3);  // a one-line paragraph
  EXPECT_EQ(first->getFlag(kKwpLineHasNoteRefs), 1);
  EXPECT_EQ(first->getFlag(kKwpLineHasMarks4), 1);
  EXPECT_EQ(first->getFlag(kKwpLineNeedsLayout), 0);
  EXPECT_EQ(first->getFlag(kKwpLinePositionsValid), 1);
}

// Letters are 100 wide, so the picture in cell 2 starts at 200. Layout keeps its 400 by 300 size,
// moves its rectangle from the origin to page coordinates and records the line and index that
// anchor it.
TEST_F(KwpLineRulesTest, InlineObjectIsPlacedAtItsCharacter) {
  KwpFrame* picture = new KwpFrame();
  picture->m_nType = kKwpFramePicture;
  picture->setId(doc()->issueFrameId(), 0);
  picture->m_nFlags1 |= 0x01;  // inline
  picture->m_rect = KrRect(0, 0, 400, 300);
  doc()->m_floatFrames.insertByOrder(picture, kKwpOrderAppend);
  uint16_t anchor = charProps(200, kKwpCharObject, 0);
  KwpParaProps p;
  p.lineRule = 0;
  p.lineValue = 0;
  KwpLine* line = paragraph(body(), u"ab?c", 0, paraProps(p));
  line->getAt(2)->propIndex = anchor;
  line->getAt(2)->code = static_cast<uint16_t>(picture->m_nId);
  layoutAll(body());
  KwpLine* first = body()->linkedText()->first();
  ASSERT_EQ(first->getCount(), 5);
  EXPECT_EQ(first->m_nExtentA, 300);  // the picture sets the line height
  EXPECT_EQ(first->getFlag(kKwpLineHasObjects), 1);
  int32_t x = first->m_cellX.at(2);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(picture->m_rect, KrRect(1440 + 200, 1701, 1440 + 600, 1701 + 300));
  EXPECT_EQ(picture->m_pAnchorLine, first);
  EXPECT_EQ(picture->m_nAnchorIndex, 2);
}

// Six letters of 100 need 600, more than the box's 500, yet all seven cells stay on one line
// because the box may grow. Its right edge then follows the text: end of line, right inset of 100
// and 10 more.
TEST_F(KwpLineRulesTest, GrownTextBoxShrinksToItsText) {
  KwpFrame* box = newFrame(kKwpFrameTextBox, KrRect(2000, 2000, 2500, 4000));
  box->m_nFlags3 |= 0x10;  // grows with its text
  box->m_textInsets[2] = 100;
  KwpParaProps p;
  p.lineRule = 0;
  p.lineValue = 0;
  paragraph(box, u"abcdef", 0, paraProps(p));
  layoutAll(box);
  KwpLine* first = box->linkedText()->first();
  ASSERT_EQ(first->getCount(), 7);
  // Positions have one entry more than there are cells, so the index equal to the count is the end
  // of the last cell.
  int32_t end = first->m_cellX.at(7);
  EXPECT_EQ(box->m_rect.right, 2000 + end + 100 + 10);
}

TEST_F(KwpLineRulesTest, WhichBreakALineHolds) {
  // With 0 as the second argument, the third is the break kind: 1 for page, 2 for column.
  uint16_t page = charProps(200, 0, 1);
  uint16_t column = charProps(200, 0, 2);
  struct Case {
    std::vector<uint16_t> props;
    int32_t want;
  };
  // The last cell is looked at before the scan from the front. {page, 0, column} gives 2 although
  // the scan would meet the page break first; {column, page, 0} has no break at its end, so the
  // scan decides and stops at the column.
  const Case cases[] = {
      {{0, 0, 0}, 0},         {{0, page, 0}, 1},
      {{0, 0, column}, 2},    {{page, 0, column}, 2},  // the last character wins over the scan
      {{column, page, 0}, 2},                          // otherwise the first break found
  };
  for (const Case& c : cases) {
    // Made without a paragraph mark, so that the third cell really is the last one.
    KwpLine* line = paragraph(body(), u"xyz", 0, 0, false);
    for (size_t i = 0; i < c.props.size(); ++i) {
      line->getAt(static_cast<int32_t>(i))->propIndex = c.props[i];
      if (c.props[i] != 0) line->getAt(static_cast<int32_t>(i))->code = 10;
    }
    EXPECT_EQ(KwpLayout::lineBreakKind(line), c.want);
  }
  KwpLine empty;
  EXPECT_EQ(KwpLayout::lineBreakKind(&empty), 0);
  EXPECT_STREQ(KwpLayout::breakMarkLabel(4), "Section Break (Continous)");
  EXPECT_STREQ(KwpLayout::breakMarkLabel(1), "Page Break");
  // A kind without a label answers null, not an empty string.
  EXPECT_EQ(KwpLayout::breakMarkLabel(7), nullptr);
}

TEST_F(KwpLineRulesTest, PageBreakSendsTheNextLineToTheNextPage) {
  KwpPage* second = new KwpPage(doc()->getPageSet());
  ASSERT_TRUE(doc()->getPageSet()->insertAfter(1, second, true));
  // Builds the destination for the moved line: a body frame of the same size, with its own content
  // and id, placed in the second page's body ring.
  KwpFrame* next = new KwpFrame();
  next->m_nType = kKwpFrameBody;
  next->setContent(next->createContent(kKwpFrameBody));
  next->setId(doc()->issueFrameId(), 0);
  next->m_rect = body()->m_rect;
  second->bodyRing()->insertByOrder(next, kKwpOrderAppend);
  next->setPage(second, 0);

  uint16_t pageBreak = charProps(200, 0, 1);
  KwpLine* first = paragraph(body(), u"before", 0, 0, false);
  KwpItemList* cells = first->cells();
  // The line has six cells and no mark, so this overwrites the final "e" and the line ends with
  // the page break.
  cells->cellAt(5)->code = 10;
  cells->cellAt(5)->propIndex = pageBreak;
  KwpLine* after = paragraph(body(), u"after");
  layoutAll(body());
  // Both lines were added to the first body and just that frame was laid out; the line after the
  // break changes owner, while the break stays with the line before it.
  EXPECT_EQ(after->ownerFrame(), next);
  EXPECT_EQ(KwpLayout::lineBreakKind(first), 1);
}

// The line after a page break is offered to a frame on another page, not to one on the page the
// break ends. Without a following line the answer is null, whichever frame asks.
TEST_F(KwpLineRulesTest, NextLineForFrameAfterAPageBreak) {
  uint16_t pageBreak = charProps(200, 0, 1);
  KwpLine* a = paragraph(body(), u"x", pageBreak, 0, false);
  a->getAt(0)->code = 10;
  KwpLine* b = paragraph(body(), u"y");
  KwpFrame* sameBox = newFrame(kKwpFrameTextBox, KrRect(0, 0, 100, 100));
  KwpFrame* elsewhere = new KwpFrame();
  elsewhere->m_nType = kKwpFramePicture;
  KwpPage other(nullptr);
  elsewhere->m_pPage = &other;
  EXPECT_EQ(KwpLayout::nextLineForFrame(body(), a, sameBox), nullptr);  // same page
  EXPECT_EQ(KwpLayout::nextLineForFrame(body(), a, elsewhere), b);
  EXPECT_EQ(KwpLayout::nextLineForFrame(body(), b, elsewhere), nullptr);  // no next line
  paragraph(sameBox, u"z");
  EXPECT_EQ(KwpLayout::nextLineForFrame(body(), b, sameBox), nullptr);
  // The test set this pointer directly to a page on its own stack and the frame was not given to
  // the document, so the test clears the pointer and deletes the frame itself.
  elsewhere->m_pPage = nullptr;
  delete elsewhere;
}

TEST_F(KwpLineRulesTest, FindHitRectangles) {
  KwpParaProps p;
  p.lineRule = 0;
  p.lineValue = 0;
  uint16_t para = paraProps(p);
  KwpLine* line = paragraph(body(), u"find me", 0, para);
  KwpLine* empty = paragraph(body(), u"", 0, para);
  layoutAll(body());
  KwpLayoutEnv& env = KwpLayoutEnv::current();
  // The end index is exclusive: 0 to 4 covers four letters, 400 twips or 4 pixels, hence 10 to 14.
  // The second hit is empty at cell 5, which lies at pixel 15 and is widened to 14 to 16.
  env.findHits[0] = {line, line, 0, 4};
  env.findHits[1] = {line, line, 5, 5};
  env.findHitCount = 2;
  env.findHitCurrent = 0;
  KrViewport v;
  v.dpiX = v.dpiY = 144;
  v.zoom = 1000;  // 1 pixel = 100 twips
  KrRect out[4];
  ASSERT_EQ(KwpLayout::findHitRects(&v, body(), line, 10, 100, false, out, 4), 2);
  EXPECT_EQ(out[0], KrRect(10, 100 - 2 - 3, 14, 101));
  EXPECT_EQ(out[1], KrRect(14, 95, 16, 101));  // zero width: one pixel either side
  // This paragraph holds nothing but its mark, so a hit covering cell 0 yields no rectangle.
  env.findHits[0] = {empty, empty, 0, 1};
  env.findHitCount = 1;
  env.findHitCurrent = 0;
  EXPECT_EQ(KwpLayout::findHitRects(&v, body(), empty, 10, 100, false, out, 4), 0);
  // The hits live in the shared layout environment, so the count is reset to keep these line
  // pointers from being used after the test.
  env.findHitCount = 0;
}

}  // namespace
