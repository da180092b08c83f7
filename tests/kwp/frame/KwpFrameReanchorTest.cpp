// Frames tied again to the text under them (the text position at a point of
// the page, stale anchors, floating and inline re-anchoring), text boxes
// sized to their first paragraph, tables grown by a floating object of
// their first cell, and the rectangle of a floating object from its anchor
// relations.
#include <gtest/gtest.h>

#include <vector>

#include "kwp/model/text/KwpChar.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/text/KwpParaPropsPool.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/layout/KwpFrameFit.h"
#include "kwp/layout/KwpPageFlow.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/caret/KwpViewEnv.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/document/KwpPageProps.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "tests/kwp/KwpTableBuild.h"

namespace {

class KwpFrameReanchorTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    doc()->init(0, -1, 1, 0, 1);
    page = doc()->getPageAt(1);
    ASSERT_NE(page, nullptr);
    body = page->getFirstFrame();
    ASSERT_NE(body, nullptr);
    body->m_rect = KrRect(1000, 1000, 9000, 12000);
  }
  // A laid-out body line at `top` (from the frame's top) with cells at
  // 0, 100, 200, ... and paragraph position paraPos.
  KwpLine* add(const char* text, int32_t top, int paraPos = 3) {
    KwpLine* l = makeLine(text);
    l->setFlag(kKwpLineParaPos, paraPos);
    l->m_nTop = top;
    l->m_nExtentA = 200;
    l->m_nExtentB = 40;
    std::vector<int32_t> xs;
    for (int32_t i = 0; i <= l->getCount(); ++i) xs.push_back(i * 100);
    l->m_cellX.assign(xs.data(), static_cast<uint32_t>(xs.size()));
    l->setFlag(kKwpLinePositionsValid, 1);
    l->setFlag(kKwpLineNeedsLayout, 0);
    body->linkedText()->append(l);
    return l;
  }
  // A frame on the page in the document's anchored frames (which own it).
  KwpFrame* floating(uint8_t type, int32_t id, const KrRect& r, bool inlined = false) {
    KwpFrame* f = doc()->createFrame(type);
    f->setContent(f->createContent(type));
    f->setId(id, 0);
    f->m_rect = r;
    if (inlined) f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x01);
    f->setPage(page, 0);
    doc()->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
    return f;
  }
  static std::vector<int32_t> objectIds(const KwpLine* l) {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < l->getCount(); ++i)
      if (l->getAt(i)->getKind() == kKwpCharObject) ids.push_back(l->getAt(i)->code);
    return ids;
  }
  int32_t paraWith(uint8_t align, int32_t leftIndent = 0) {
    KwpParaProps p = doc()->m_paraProps.getAt(0);
    p.align = static_cast<uint8_t>((p.align & 0xF0) | align);
    p.leftIndent = leftIndent;
    return doc()->m_paraProps.findOrAdd(p);
  }

  KwpPage* page = nullptr;
  KwpFrame* body = nullptr;
};

TEST_F(KwpFrameReanchorTest, TextPositionUnderAPointOfThePage) {
  KwpLine* a = add("abcd", 0);
  KwpLine* b = add("efgh", 300);
  KwpLine* c = add("ij", 600);
  struct Case {
    int32_t x, y;
    KwpLine* line;
    int32_t offset;
  } cases[] = {
      {1000, 1000, a, 0},  // the frame's corner
      {1250, 1100, a, 3},  // x between the third and fourth cells
      {1250, 1300, b, 3},  // the second line's top
      {1050, 1599, b, 1},
      {5000, 1700, c, 2},  // past the line's end: after its last cell
      {1000, 9000, c, 0},  // below the text: the last line
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
    KwpFrame* f = floating(kKwpFramePicture, 40, KrRect(k.x, k.y, k.x + 100, k.y + 100));
    KwpTextPos pos;
    ASSERT_TRUE(f->locateInText(&pos, 0));
    EXPECT_EQ(pos.line, k.line);
    EXPECT_EQ(pos.offset, k.offset);
    doc()->m_floatFrames.remove(f);
  }
  // A frame without a page finds nothing.
  KwpFrame* loose = floating(kKwpFramePicture, 41, KrRect(1000, 1000, 1100, 1100));
  loose->m_pPage = nullptr;
  KwpTextPos pos;
  EXPECT_FALSE(loose->locateInText(&pos, 0));
  EXPECT_EQ(pos.line, nullptr);
  EXPECT_TRUE(loose->isAnchorStale());
}

TEST_F(KwpFrameReanchorTest, FloatingFrameMovesToTheParagraphUnderIt) {
  KwpLine* p1 = add("ab", 0);
  KwpLine* p2first = add("cd", 300, 1);
  KwpLine* p2second = add("ef", 600, 2);
  KwpFrame* f = floating(kKwpFramePicture, 50, KrRect(1000, 1000, 1500, 1500));
  ASSERT_EQ(f->moveAnchor(p1, 0), 1);
  EXPECT_FALSE(f->isAnchorStale());
  // Moved over the second line of the next paragraph: anchored at that
  // paragraph's first line, index 0, and gone from the first.
  f->m_rect = KrRect(1100, 1650, 1600, 2150);
  EXPECT_TRUE(f->isAnchorStale());
  ASSERT_EQ(f->reanchor(nullptr), 1);
  EXPECT_EQ(f->m_pAnchorLine, p2first);
  EXPECT_EQ(f->m_nAnchorIndex, 0);
  EXPECT_EQ(objectIds(p1), std::vector<int32_t>{});
  EXPECT_EQ(objectIds(p2first), std::vector<int32_t>{50});
  EXPECT_EQ(textOf(p1), "ab");
  EXPECT_FALSE(f->isAnchorStale());
  // A given line wins over the position.
  ASSERT_EQ(f->reanchor(p2second), 1);
  EXPECT_EQ(f->m_pAnchorLine, p2second);
  EXPECT_EQ(objectIds(p2first), std::vector<int32_t>{});
}

TEST_F(KwpFrameReanchorTest, InlineFrameGoesRightAfterThePositionUnderIt) {
  KwpLine* l = add("abcdef", 0);
  KwpLine* m = add("ghij", 300);
  KwpFrame* other = floating(kKwpFramePicture, 61, KrRect(0, 0, 10, 10));
  ASSERT_EQ(other->moveAnchor(l, 5), 1);
  KwpFrame* f = floating(kKwpFramePicture, 60, KrRect(1000, 1000, 1100, 1100), true);
  ASSERT_EQ(f->moveAnchor(l, 0), 1);
  // Further along its own line, after "d" (cells: 60 a b c d | e 61 f):
  // its old cell goes first, so it lands at index 4, still after "d".
  f->m_rect = KrRect(1350, 1000, 1450, 1100);
  ASSERT_EQ(f->reanchor(nullptr), 1);
  EXPECT_EQ(f->m_pAnchorLine, l);
  EXPECT_EQ(f->m_nAnchorIndex, 4);
  EXPECT_EQ(textOf(l).substr(0, 4), "abcd");
  EXPECT_EQ(l->getAt(4)->code, 60);
  EXPECT_EQ(l->getAt(other->m_nAnchorIndex)->code, 61) << "the other anchor kept in step";
  // Into the next line.
  f->m_rect = KrRect(1250, 1300, 1350, 1400);
  ASSERT_EQ(f->reanchor(nullptr), 1);
  EXPECT_EQ(f->m_pAnchorLine, m);
  EXPECT_EQ(f->m_nAnchorIndex, 3);
  EXPECT_EQ(m->getAt(3)->code, 60);
  EXPECT_EQ(objectIds(l), std::vector<int32_t>{61});
  EXPECT_EQ(l->getAt(other->m_nAnchorIndex)->code, 61);
}

TEST_F(KwpFrameReanchorTest, TextBoxTakesItsFirstParagraphsWidth) {
  struct Case {
    uint8_t align;
    bool vertical;
    KrRect expect;
  } cases[] = {
      {0, false, KrRect(2000, 3000, 2000 + 1200 + 30 + 70, 4000)},         // left: the right side
      {1, false, KrRect(4000 - (1200 + 30 + 50 + 70), 3000, 4000, 4000)},  // right: the left side
      {0, true, KrRect(2000, 3000, 4000, 3000 + 1200 + 30 + 90)},          // vertical: the bottom
  };
  for (const Case& c : cases) {
    KwpFrame* box = floating(kKwpFrameTextBox, 70, KrRect(2000, 3000, 4000, 4000));
    box->m_textInsets[0] = 50;
    box->m_textInsets[1] = 60;
    box->m_textInsets[2] = 70;
    box->m_textInsets[3] = 90;
    box->m_nVertical = c.vertical ? 1 : 0;
    box->linkedText()->clear();  // the new box's empty line
    const int32_t para = paraWith(c.align, 30);
    // First paragraph: lines ending at 800 and 1200; the next paragraph
    // is wider and is not looked at.
    for (int32_t end : {800, 1200, 5000}) {
      KwpLine* l = makeLine("x");
      l->m_nParaIndex = end == 5000 ? 0 : para;
      l->setFlag(kKwpLineParaPos, end == 800 ? 1 : end == 1200 ? 2 : 3);
      l->m_nTop = 0;
      l->setFlag(kKwpLineNeedsLayout, 0);
      const int32_t xs[] = {0, end};
      l->m_cellX.assign(xs, 2);
      box->linkedText()->append(l);
    }
    EXPECT_EQ(box->fitWidthToText(), 1);
    EXPECT_EQ(box->m_rect, c.expect);
    EXPECT_EQ(box->fitWidthToText(), 0) << "already fitted";
    doc()->m_floatFrames.remove(box);
  }
  // Not laid out yet, or not a text box: nothing.
  KwpFrame* box = floating(kKwpFrameTextBox, 71, KrRect(0, 0, 100, 100));
  KwpLine* l = makeLine("x");
  l->m_nTop = kKwpLineUnplaced;
  box->linkedText()->clear();
  box->linkedText()->append(l);
  EXPECT_EQ(box->fitWidthToText(), 0);
  EXPECT_EQ(body->fitWidthToText(), 0);
}

TEST_F(KwpFrameReanchorTest, LowTableGrowsByTheFloatingObjectOfItsFirstCell) {
  KwpFrame* t = floating(kKwpFrameTable, 80, KrRect(1000, 1000, 3000, 1100));
  KwpFillTable(doc(), t, page, {{{1000, 1000, 2000, 1100}, {2000, 1000, 3000, 1100}}});
  KwpFrame* cellText = t->table()->firstCell()->m_pFrame;
  KwpLine* l = makeLine("aO");
  l->getAt(1)->set(81, 0, kKwpCharObject, 0);
  l->setFlag(kKwpLineHasObjects, 1);
  cellText->linkedText()->append(l);
  KwpFrame* pic = floating(kKwpFramePicture, 81, KrRect(1500, 900, 2500, 1600));
  pic->m_nFlags0 = static_cast<uint8_t>(pic->m_nFlags0 | 0x10);  // pushes text aside
  pic->m_nHAnchor = 0;
  pic->m_nVAnchor = 0;
  pic->m_nAnchorOffsetX = 1500;
  pic->m_nAnchorOffsetY = 900;
  pic->m_pAnchorLine = l;
  pic->m_nAnchorIndex = 1;
  KrRect r = t->m_rect;
  EXPECT_EQ(t->extendByCellFloat(nullptr, &r), 1);
  EXPECT_EQ(r, KrRect(1000, 900, 3000, 1600));
  KrRect tall(1000, 1000, 3000, 1200);  // 200: not low
  EXPECT_EQ(t->extendByCellFloat(nullptr, &tall), 0);
  EXPECT_EQ(tall, KrRect(1000, 1000, 3000, 1200));
  pic->m_nFlags0 = static_cast<uint8_t>(pic->m_nFlags0 & ~0x30);  // text runs on
  r = t->m_rect;
  EXPECT_EQ(t->extendByCellFloat(nullptr, &r), 0);
  EXPECT_EQ(body->extendByCellFloat(nullptr, &r), 0);
}

// Relations: 0 absolute, 1 page margins, 2 the paragraph, 3 the line,
// 4 the frame of the line; with the outer margins and the keep-inside rule.
TEST_F(KwpFrameReanchorTest, FloatingObjectRectangleFromItsAnchor) {
  page->getPageProps()->leftMargin = 1440;
  page->getPageProps()->topMargin = 720;
  body->m_textInsets[0] = 20;
  KwpLine* first = add("ab", 0);
  KwpLine* anchor = add("cdOe", 300);
  anchor->getAt(2)->set(90, 0, kKwpCharObject, 0);
  struct Case {
    uint8_t h, v;
    int32_t offX, offY;
    bool distances, keepInside;
    KrRect expect;
  } cases[] = {
      {0, 0, 500, 600, false, false, KrRect(500, 600, 1500, 1500)},
      {1, 1, 500, 600, false, false, KrRect(1940, 1320, 2940, 2220)},
      // Paragraph and line: from the frame's left plus its inset; vertically
      // below the line before (1000 + 0 + 240).
      {2, 2, 100, 50, false, false, KrRect(1120, 1290, 2120, 2190)},
      // The line: x from the anchor's position (200) beyond the indent.
      {3, 3, 100, 50, false, false, KrRect(1300, 1290, 2300, 2190)},
      {4, 4, 100, 50, false, false, KrRect(1100, 1050, 2100, 1950)},
      {4, 4, 100, 50, true, false, KrRect(1090, 1030, 2130, 1990)},
      {0, 0, 500, 600, false, true, KrRect(1000, 1000, 2000, 1900)},
      {7, 7, 0, 0, false, false, KrRect(3000, 4000, 4000, 4900)},  // unknown: stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.h) << "/" << int(c.v));
    KwpFrame* f = floating(kKwpFramePicture, 90, KrRect(3000, 4000, 4000, 4900));
    f->m_nHAnchor = c.h;
    f->m_nVAnchor = c.v;
    f->m_nAnchorOffsetX = c.offX;
    f->m_nAnchorOffsetY = c.offY;
    f->m_pAnchorLine = anchor;
    f->m_nAnchorIndex = 2;
    f->m_outerMargins[0] = 10;
    f->m_outerMargins[1] = 20;
    f->m_outerMargins[2] = 30;
    f->m_outerMargins[3] = 40;
    if (c.keepInside) f->m_nFlags4 = static_cast<uint8_t>(f->m_nFlags4 | 0x40);
    KrRect r;
    anchor->computeObjectRect(&r, f, c.distances, false);
    EXPECT_EQ(r, c.expect);
    doc()->m_floatFrames.remove(f);
  }
  KrRect r(1, 2, 3, 4);
  first->computeObjectRect(&r, nullptr, false, false);
  EXPECT_TRUE(r.isEmpty());
}

// Relations 1 (the margins) and 4 (the frame of the line) in a body frame of
// a lower group of columns (a continuous section further down the page) go
// down by the groups above it; in the first group they are as before.
TEST_F(KwpFrameReanchorTest, MarginAndFrameRelationsFollowALowerGroupOfColumns) {
  KwpPageProps* props = page->getPageProps();
  props->leftMargin = 1440;
  props->topMargin = 720;
  props->bandSize[0] = 3000;
  props->bandGap[0] = 100;
  props->columnCount[1] = 1;
  props->bandSize[1] = 5000;
  props->setColumnWidth(1, 0, props->columnWidth(0, 0));
  KwpLine* anchor = add("cdOe", 0);
  anchor->getAt(2)->set(91, 0, kKwpCharObject, 0);
  struct Case {
    uint8_t v;
    int32_t frameTop;  // the body frame: in the first group, or in the second
    int32_t expectTop;
  } cases[] = {
      {1, 720, 720 + 600},
      {4, 720, 720 + 600},
      {1, 720 + 3100, 720 + 3100 + 3100 + 600},
      {4, 720 + 3100, 720 + 3100 + 600 + 3100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.v) << " at " << c.frameTop);
    body->m_rect = KrRect(1440, c.frameTop, 1440 + props->columnWidth(0, 0), c.frameTop + 2000);
    KwpFrame* f = floating(kKwpFramePicture, 91, KrRect(3000, 4000, 4000, 4900));
    f->m_nHAnchor = 0;
    f->m_nVAnchor = c.v;
    f->m_nAnchorOffsetX = 500;
    f->m_nAnchorOffsetY = 600;
    f->m_pAnchorLine = anchor;
    f->m_nAnchorIndex = 2;
    KrRect r;
    anchor->computeObjectRect(&r, f, false, false);
    EXPECT_EQ(r.top, c.expectTop);
    EXPECT_EQ(r.bottom - r.top, 900);
    doc()->m_floatFrames.remove(f);
  }
  EXPECT_EQ(KwpLayout::columnTopOffset(page, nullptr), 0);
  EXPECT_EQ(KwpLayout::columnTopOffset(nullptr, body), 0);
}

// An object that follows its line moves where its anchor puts it; one that
// does not stays; moving to a point carries what is anchored in a text box.
TEST_F(KwpFrameReanchorTest, AnchoredObjectsArePlacedAndFramesMovedToAPoint) {
  add("ab", 0);
  KwpLine* anchor = add("cdO", 300);
  anchor->getAt(2)->set(95, 0, kKwpCharObject, 0);
  struct Case {
    uint8_t h, v;
    KrRect expect;
  } cases[] = {
      {4, 2, KrRect(1100, 1290, 1600, 1790)},  // follows the paragraph
      {4, 3, KrRect(1100, 1290, 1600, 1790)},  // follows the line
      {4, 4, KrRect(5000, 5000, 5500, 5500)},  // fixed to the frame: stays
      {0, 0, KrRect(5000, 5000, 5500, 5500)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.h) << "/" << int(c.v));
    KwpFrame* f = floating(kKwpFramePicture, 95, KrRect(5000, 5000, 5500, 5500));
    f->m_nHAnchor = c.h;
    f->m_nVAnchor = c.v;
    f->m_nAnchorOffsetX = 100;
    f->m_nAnchorOffsetY = 50;
    f->m_pAnchorLine = anchor;
    f->m_nAnchorIndex = 2;
    KwpLayout::placeAnchoredFrame(doc(), page, f);
    EXPECT_EQ(f->m_rect, c.expect);
    doc()->m_floatFrames.remove(f);
  }
  // Without an anchor line nothing moves.
  KwpFrame* loose = floating(kKwpFramePicture, 96, KrRect(10, 10, 20, 20));
  loose->m_nVAnchor = 2;
  KwpLayout::placeAnchoredFrame(doc(), page, loose);
  EXPECT_EQ(loose->m_rect, KrRect(10, 10, 20, 20));

  // A text box moved to a point takes the picture anchored in its text along.
  KwpFrame* box = floating(kKwpFrameTextBox, 97, KrRect(2000, 2000, 3000, 3000));
  KwpLine* inBox = makeLine("O");
  inBox->getAt(0)->set(98, 0, kKwpCharObject, 0);
  inBox->setFlag(kKwpLineHasObjects, 1);
  box->linkedText()->clear();
  box->linkedText()->append(inBox);
  KwpFrame* pic = floating(kKwpFramePicture, 98, KrRect(2100, 2100, 2200, 2200));
  pic->m_pAnchorLine = inBox;
  KwpLayout::moveFrameTo(doc(), page, box, 2500, 1500, true);
  EXPECT_EQ(box->m_rect, KrRect(2500, 1500, 3500, 2500));
  EXPECT_EQ(pic->m_rect, KrRect(2600, 1600, 2700, 1700));
  KwpLayout::moveFrameTo(doc(), page, box, 2500, 1500, true);  // already there
  EXPECT_EQ(pic->m_rect, KrRect(2600, 1600, 2700, 1700));
  KwpLayout::moveFrameTo(nullptr, page, box, 0, 0, false);  // no document: nothing
  EXPECT_EQ(box->m_rect, KrRect(2500, 1500, 3500, 2500));
}

// Moving a frame's lines: laid-out lines move with their positions, pending
// and empty lines stay, objects tied to the text follow, and the walk ends
// at the first unplaced line.
TEST_F(KwpFrameReanchorTest, FrameContentMovesWithItsLines) {
  KwpLine* a = add("aO", 0);
  a->getAt(1)->set(99, 0, kKwpCharObject, 0);
  a->setFlag(kKwpLineHasObjects, 1);
  KwpLine* pending = add("bc", 300);
  pending->setFlag(kKwpLineNeedsLayout, 1);
  KwpLine* c = add("de", 600);
  KwpLine* unplaced = add("fg", 900);
  unplaced->m_nTop = kKwpLineUnplaced;
  KwpLine* after = add("hi", 1200);
  KwpFrame* pic = floating(kKwpFramePicture, 99, KrRect(100, 100, 200, 200), true);
  pic->m_pAnchorLine = a;
  pic->m_nAnchorIndex = 1;
  KwpLayout::offsetFrameContent(doc(), body, 50, 100, true);
  EXPECT_EQ(a->m_nTop, 100);
  EXPECT_EQ(a->m_cellX.at(1), 150);
  EXPECT_EQ(pending->m_nTop, 300);
  EXPECT_EQ(pending->m_cellX.at(1), 100);
  EXPECT_EQ(c->m_nTop, 700);
  EXPECT_EQ(after->m_nTop, 1200) << "after the first unplaced line nothing moves";
  EXPECT_EQ(pic->m_rect, KrRect(150, 200, 250, 300));
  // Without moving the lines only the objects follow.
  KwpLayout::offsetFrameContent(doc(), body, 0, -100, false);
  EXPECT_EQ(a->m_nTop, 100);
  EXPECT_EQ(pic->m_rect, KrRect(150, 100, 250, 200));
}

}  // namespace

// Turning a floating frame anchors it again at the paragraph under it, as
// a frame that cannot turn is too; an inline frame keeps its place.
TEST_F(KwpFrameReanchorTest, TurnedFloatingFramesAnchorAtTheParagraphUnderThem) {
  KwpLine* p1 = add("ab", 0);
  KwpLine* p2first = add("cd", 300, 1);
  add("ef", 600, 2);
  KwpFrame* picture = floating(kKwpFrameRect, 70, KrRect(1000, 1000, 1500, 1500));
  KwpFrame* table = floating(kKwpFrameTable, 71, KrRect(1200, 1000, 1700, 1500));
  ASSERT_EQ(picture->moveAnchor(p1, 0), 1);
  ASSERT_EQ(table->moveAnchor(p1, 0), 1);
  // Both now stand over the second paragraph.
  picture->m_rect = KrRect(1100, 1650, 1600, 2150);
  table->m_rect = KrRect(1300, 1650, 1800, 2150);
  ASSERT_TRUE(picture->isAnchorStale());
  KwpObjRing ring;
  ring.append(picture);
  ring.append(table);
  doc()->m_view.rotateSelection(&ring, 30);
  ring.clear(false);
  EXPECT_EQ(NormalizeAngle360(picture), 30);
  EXPECT_EQ(NormalizeAngle360(table), 0) << "a table keeps its angle";
  EXPECT_EQ(picture->m_pAnchorLine, p2first);
  EXPECT_EQ(table->m_pAnchorLine, p2first);
  EXPECT_EQ(objectIds(p1), std::vector<int32_t>{});
  EXPECT_FALSE(picture->isAnchorStale());
}

// A floating frame moved over another paragraph is anchored there; one
// moved within its paragraph keeps its anchor.
TEST_F(KwpFrameReanchorTest, MovedFloatingFramesAnchorAtTheParagraphUnderThem) {
  KwpLine* p1 = add("ab", 0);
  KwpLine* p2first = add("cd", 300, 1);
  add("ef", 600, 2);
  KwpFrame* f = floating(kKwpFrameRect, 72, KrRect(1000, 1000, 1500, 1500));
  ASSERT_EQ(f->moveAnchor(p1, 0), 1);
  KwpObjRing ring;
  ring.append(f);
  KrPoint sideways(4, 0);
  doc()->m_view.moveSelection(page, &ring, &sideways, false);
  EXPECT_EQ(f->m_pAnchorLine, p1) << "still over the first paragraph";
  KrPoint down(0, 92);
  doc()->m_view.moveSelection(page, &ring, &down, false);
  // The offset comes back in twips: the corner now stands over the second
  // paragraph's second line.
  ASSERT_GE(down.y, 620);
  ASSERT_LE(down.y, 880);
  ring.clear(false);
  EXPECT_EQ(f->m_pAnchorLine, p2first);
  EXPECT_EQ(objectIds(p1), std::vector<int32_t>{});
  EXPECT_EQ(objectIds(p2first), std::vector<int32_t>{72});
}

namespace {

// A new object frame registered by the view: its wrap, its in-line bits,
// its page's ring at the order key, an anchor at the paragraph under it
// with the offsets from it, and the relayout the pointer mode allows.
TEST_F(KwpFrameReanchorTest, ANewObjectFrameIsAnchoredAtTheTextUnderIt) {
  struct Case {
    const char* what;
    int32_t keepLayout;
    uint8_t floatsInserted;
    int32_t pointerMode;
    uint8_t inlineBits;
    bool laidOut;
  } cases[] = {
      {"floating, laid out from its anchor", 0, 0, 0, 0, true},
      {"while pointer mode 15 nothing is laid out", 0, 0, 15, 0, false},
      {"in line with the text, the edit relayout", 1, 0, 0, 1, true},
      {"inserted objects float", 1, 1, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    body->linkedText()->clear();
    doc()->m_floatFrames.clear();
    add("ab", 0);
    KwpLine* second = add("cd", 300, 1);
    add("ef", 600, 2);
    KwpViewEnv::current().floatInsertedObjects = c.floatsInserted;
    doc()->m_view.pointerMode = c.pointerMode;
    KwpFrame* first = floating(kKwpFramePicture, 70, KrRect(8000, 11000, 8100, 11100));
    first->m_nOrderKey = 5;
    // The caret behind the second paragraph's first letter stays behind it.
    doc()->m_caret.setLine(second, 1, kKwpCaretInsert, true, false);
    KwpFrame* f = doc()->createFrame(kKwpFramePicture);
    f->setContent(f->createContent(kKwpFramePicture));
    f->setId(71, 0);
    // Over the first line of the second paragraph, after its first letter.
    f->m_rect = KrRect(1150, 1320, 1650, 1820);
    f->m_nWrapWord = 0;
    doc()->m_view.insertObjectFrame(page, f, c.keepLayout, 2, 3);
    EXPECT_EQ(f->m_nWrapWord, 2);
    EXPECT_EQ(f->m_nFlags1 & 0x03, c.inlineBits);
    EXPECT_EQ(f->storedPage(), page);
    // Its order key puts it before the frame already there.
    EXPECT_EQ(doc()->m_floatFrames.first(), f);
    EXPECT_EQ(doc()->m_floatFrames.next(f), first);
    ASSERT_EQ(f->m_pAnchorLine, second);
    EXPECT_EQ(objectIds(second), std::vector<int32_t>{71});
    EXPECT_EQ(second->needsLayout(), !c.laidOut);
    if (c.inlineBits == 0) {
      ASSERT_EQ(f->m_nAnchorIndex, 0);
      EXPECT_EQ(doc()->m_caret.caretOffset, 2);
    }
    doc()->m_caret.setMode(kKwpCaretNone);
  }
  KwpViewEnv::current().floatInsertedObjects = 0;
  doc()->m_view.pointerMode = 0;
}

// Without a page or a frame nothing is registered.
TEST_F(KwpFrameReanchorTest, ANewObjectFrameNeedsAPageAndAFrame) {
  add("ab", 0);
  KwpFrame* f = doc()->createFrame(kKwpFramePicture);
  f->setContent(f->createContent(kKwpFramePicture));
  f->setId(72, 0);
  f->m_rect = KrRect(1100, 1000, 1200, 1100);
  doc()->m_view.insertObjectFrame(nullptr, f, 0, 2, -99999);
  doc()->m_view.insertObjectFrame(page, nullptr, 0, 2, -99999);
  EXPECT_EQ(doc()->m_floatFrames.first(), nullptr);
  EXPECT_EQ(f->m_pAnchorLine, nullptr);
  delete f;
}

// On a slide a new object frame puts no character into the text under it.
TEST_F(KwpFrameReanchorTest, ANewObjectFrameOnASlideStaysOutOfItsTexts) {
  KwpLine* l = add("abcd", 0);
  doc()->m_nViewKind = 3;
  KwpFrame* f = doc()->createFrame(kKwpFramePicture);
  f->setContent(f->createContent(kKwpFramePicture));
  f->setId(73, 0);
  f->m_rect = KrRect(1150, 1000, 1650, 1500);
  doc()->m_view.insertObjectFrame(page, f, 0, 2, -99999);
  EXPECT_EQ(doc()->m_floatFrames.first(), f);
  EXPECT_EQ(objectIds(l), std::vector<int32_t>{});
  EXPECT_EQ(f->m_pAnchorLine, page->getFirstTextLine());
  doc()->m_nViewKind = 1;
}

}  // namespace
