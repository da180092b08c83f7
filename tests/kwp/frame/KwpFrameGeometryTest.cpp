// Frame geometry: handle hit tests (plain, rotated, lines), hit tests,
// rotation bounds, imported rotation, sizes with borders, extents and the
// rectangle's cache rules.
#include <gtest/gtest.h>

#include "common/geometry/KrGeometry.h"
#include "image/KrDib.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/tables/KwpTable.h"
#include "tests/kwp/KwpPaintFixture.h"
#include "tests/kwp/KwpTableBuild.h"

namespace {

// Adds nothing to the paint fixture but gives these tests their own suite. Shape data comes from
// fake().shapes, keyed by frame; a frame without an entry there has no shape format.
class KwpFrameGeometryTest : public KwpPaintTestBase {};

// A point and the handle number expected there, with -1 for none.
struct HandleCase {
  int32_t x, y;
  int32_t handle;
};

// The numbers follow the position: 6, 4, 7 along the top, 2 and 3 at the left and right middle, 9,
// 5, 8 along the bottom, and 10 for rotation.
TEST_F(KwpFrameGeometryTest, HandlesOfAnUprightFrame) {
  KwpFrame* f = makeFrame(kKwpFrameTextBox);
  f->m_rect = KrRect(1000, 1000, 3000, 2000);
  const HandleCase cases[] = {
      {3000, 2000, 8},  {1000, 2000, 9},  {3000, 1000, 7}, {1000, 1000, 6}, {1000, 1500, 2},
      {3000, 1500, 3},  {2000, 1000, 4},  {2000, 2000, 5}, {2020, 1980, 5}, {2000, 1500, -1},
      {2030, 1530, -1}, {1500, 1200, -1}, {500, 500, -1},  {2000, 700, 10}, {2030, 720, 10},
  };
  for (const HandleCase& c : cases) {
    // 50 is the reach around a handle and 300 the distance of the rotation handle above the top
    // edge, so it sits at y = 1000 - 300 = 700. The point (2030, 720) is still within reach.
    EXPECT_EQ(f->hitTestHandle(c.x, c.y, 50, 300), c.handle) << c.x << "," << c.y;
    // The frame remembers the result of each test, and a miss overwrites an earlier hit with -1.
    EXPECT_EQ(f->m_nLastHandle, c.handle);
  }
  // A frame that may not be rotated has no rotation handle.
  f->m_nAnchorLock = 1;
  EXPECT_EQ(f->hitTestHandle(2000, 700, 50, 300), -1);
  delete f;
}

TEST_F(KwpFrameGeometryTest, HandlesOfCellsSmallFramesAndLines) {
  // A cell gives no handle even exactly on its corner.
  KwpFrame* cell = makeFrame(kKwpFrameCell);
  cell->m_rect = KrRect(0, 0, 1000, 1000);
  EXPECT_EQ(cell->hitTestHandle(0, 0, 50, 300), -1);
  // Narrower than 2r: no central area, the nearest corner in test order wins.
  KwpFrame* small = makeFrame(kKwpFrameTextBox);
  // At 60 by 60 with a reach of 50, the centre lies within reach of each corner. The bottom right
  // one is tested first, so the answer is 8.
  small->m_rect = KrRect(0, 0, 60, 60);
  EXPECT_EQ(small->hitTestHandle(30, 30, 50, 300), 8);
  KwpFrame* line = makeFrame(kKwpFrameLine);
  line->m_rect = KrRect(0, 0, 1000, 500);
  // A line has handles only at its two ends. Unflipped, these are the top left and bottom right
  // corners of its rectangle; the other two corners give nothing.
  EXPECT_EQ(line->hitTestHandle(0, 0, 40, 300), 6);
  EXPECT_EQ(line->hitTestHandle(1000, 500, 40, 300), 8);
  EXPECT_EQ(line->hitTestHandle(1000, 0, 40, 300), -1);
  fake().shapes[line].flipH = true;  // one flip: the ends are the other diagonal
  EXPECT_EQ(line->hitTestHandle(1000, 0, 40, 300), 7);
  EXPECT_EQ(line->hitTestHandle(0, 500, 40, 300), 9);
  EXPECT_EQ(line->hitTestHandle(0, 0, 40, 300), -1);
  delete cell;
  delete small;
  delete line;
}

// The points are given for the upright frame and turned with it about its centre (1000, 500). The
// hit test must find the same handle there as it would without rotation.
TEST_F(KwpFrameGeometryTest, HandlesTurnWithTheFrame) {
  KwpFrame* f = makeFrame(kKwpFrameTextBox);
  f->m_rect = KrRect(0, 0, 2000, 1000);
  fake().shapes[f].angle = 90;
  struct Turned {
    int32_t px, py, handle;
  } cases[] = {{2000, 1000, 8}, {0, 0, 6}, {1000, 0, 4}, {1000, -300, 10}};
  for (const Turned& c : cases) {
    int32_t x, y;
    RotatePointDeg(90, 1000, 500, c.px, c.py, &x, &y);
    EXPECT_EQ(f->hitTestHandle(x, y, 30, 300), c.handle) << c.px << "," << c.py;
  }
  // The unturned corner position is no handle any more.
  EXPECT_EQ(f->hitTestHandle(2000, 1000, 30, 300), -1);
  delete f;
}

// The last argument opens the last frame of the list to the right and downwards, so that a point
// beyond the text still finds a frame. The other frames keep their limits.
TEST_F(KwpFrameGeometryTest, HitTestGrowsByToleranceAndOpensTheLastColumn) {
  KwpFrameList list;
  KwpFrame* first = makeFrame(kKwpFrameBody);
  KwpFrame* last = makeFrame(kKwpFrameBody);
  first->m_rect = KrRect(0, 0, 1000, 1000);
  last->m_rect = KrRect(2000, 0, 3000, 1000);
  // The order of insertion matters: the frame appended second is the one treated as last.
  list.insertByOrder(first, kKwpOrderAppend);
  list.insertByOrder(last, kKwpOrderAppend);
  // The tolerance is inclusive: 1000 + 10 = 1010 still hits and 1011 does not.
  EXPECT_TRUE(first->hitTest(1010, 500, 10, false));
  EXPECT_FALSE(first->hitTest(1011, 500, 10, false));
  EXPECT_FALSE(first->hitTest(5000, 500, 10, true));
  EXPECT_TRUE(last->hitTest(90000, 90000, 10, true));
  // The left side of the last frame stays closed: with the tolerance it begins at 2000 - 10 =
  // 1990.
  EXPECT_FALSE(last->hitTest(1989, 500, 10, true));
  EXPECT_FALSE(last->hitTest(90000, 500, 10, false));
}

// The stored angle is returned exactly as set, and only NormalizeAngle360 brings it into one turn:
// -90 becomes 270, and 725 becomes 725 - 720 = 5.
TEST_F(KwpFrameGeometryTest, RotationIsKeptUnreducedAndNormalised) {
  KwpFrame* f = makeFrame(kKwpFrameTextBox);
  EXPECT_EQ(NormalizeAngle360(f), 0);
  f->setRotation(45);  // no shape format: nothing to store
  EXPECT_EQ(f->getRotation(), 0);
  // Merely indexing the map creates the entry, which gives the frame a shape format that can store
  // the angle.
  fake().shapes[f];
  f->setRotation(-90);
  EXPECT_EQ(f->getRotation(), -90);
  EXPECT_EQ(NormalizeAngle360(f), 270);
  f->setRotation(725);
  EXPECT_EQ(NormalizeAngle360(f), 5);
  delete f;
}

// A frame lying on its side exchanges width and height about its centre. Here 4000 by 1000 about
// (2000, 1500) becomes 1000 by 4000, from (1500, -500) to (2500, 3500). The rows at 44 and 135
// degrees show that angles just outside the sideways range change nothing.
TEST_F(KwpFrameGeometryTest, ImportedRotationSwapsSidewaysFrames) {
  struct Row {
    int32_t angle;
    KrRect expected;
  } rows[] = {
      {90, KrRect(1500, -500, 2500, 3500)},  {-90, KrRect(1500, -500, 2500, 3500)},
      {44, KrRect(0, 1000, 4000, 2000)},     {135, KrRect(0, 1000, 4000, 2000)},
      {270, KrRect(1500, -500, 2500, 3500)}, {180, KrRect(0, 1000, 4000, 2000)},
  };
  for (const Row& r : rows) {
    KwpFrame* f = makeFrame(kKwpFrameTextBox);
    fake().shapes[f].angle = r.angle;
    f->m_rect = KrRect(0, 1000, 4000, 2000);
    f->m_nAnchorOffsetX = 10;
    f->applyImportedRotation();
    EXPECT_EQ(f->m_rect, r.expected) << r.angle;
    // The anchor offset follows the left edge: that moves from 0 to 1500 for a sideways frame, so
    // 10 becomes 1510.
    EXPECT_EQ(f->m_nAnchorOffsetX, 10 + r.expected.left) << r.angle;
    EXPECT_EQ(f->getRotation(), r.angle);
    delete f;
  }
}

// A frame turned by 90 degrees counts with the area it covers on the page. 1000 by 200 about (500,
// 100) covers 400 to 600 across and -400 to 600 down.
TEST_F(KwpFrameGeometryTest, ListBoundsTurnSidewaysFramesAboutTheirCentre) {
  KwpFrameList list;
  KwpFrame* a = makeFrame(kKwpFrameTextBox);
  a->m_rect = KrRect(0, 0, 1000, 200);
  fake().shapes[a].angle = 90;
  list.insertByOrder(a, kKwpOrderAppend);
  KrRect out;
  KwpObjRing::getListBounds(&list, &out);
  EXPECT_EQ(out, KrRect(400, -400, 600, 600));
  KwpFrame* b = makeFrame(kKwpFrameTextBox);
  b->m_rect = KrRect(-100, 500, 50, 900);
  list.insertByOrder(b, kKwpOrderAppend);
  KwpObjRing::getListBounds(&list, &out);
  // The union takes the left edge and the bottom from the second frame, and the top and the right
  // edge from the turned one.
  EXPECT_EQ(out, KrRect(-100, -400, 600, 900));
  KwpFrameList empty;
  // out still holds the previous bounds here, so the check shows that an empty list clears the
  // result.
  KwpObjRing::getListBounds(&empty, &out);
  EXPECT_TRUE(out.isEmpty());
}

// The three flags add the outer margins, the borders and the extents, each independently of the
// others.
TEST_F(KwpFrameGeometryTest, SizesCountMarginsBordersAndExtents) {
  KwpFrame* pic = makeFrame(kKwpFramePicture);
  pic->m_rect = KrRect(0, 0, 1000, 500);
  pic->m_outerMargins[0] = 10;
  pic->m_outerMargins[1] = 20;
  pic->m_outerMargins[2] = 30;
  pic->m_outerMargins[3] = 40;
  // Borders are asked for, but no outline is set yet, so nothing is added.
  EXPECT_EQ(pic->getWidth(false, true, false), 1000);
  // Margins 0 and 2 count for the width, 10 + 30 = 40, and margins 1 and 3 for the height, 20 + 40
  // = 60.
  EXPECT_EQ(pic->getWidth(true, false, false), 1040);
  fake().shapes[pic].outline = 25;
  pic->m_nFlags1 |= 0x80;                                  // picture flag
  EXPECT_EQ(pic->getWidth(true, true, false), 1040 + 50);  // twice the picture border
  EXPECT_EQ(pic->getHeight(true, true, false), 560 + 25);  // the outline once
  // Extents: the shape reaches 100 left and 50 below.
  fake().shapes[pic].bounds = KrRect(-100, 0, 1000, 550);
  EXPECT_EQ(pic->getWidth(false, false, true), 1100);
  EXPECT_EQ(pic->getHeight(false, false, true), 550);
  KrRect e;
  pic->getExtents(&e, 0);
  // Extents are the overhang on each side and not a rectangle on the page: 100 on the left, 50 at
  // the bottom and zero elsewhere.
  EXPECT_EQ(e, KrRect(100, 0, 0, 50));
  // Tables and body columns never add extents.
  KwpFrame* body = makeFrame(kKwpFrameBody);
  body->m_rect = KrRect(0, 0, 1000, 500);
  fake().shapes[body].bounds = KrRect(-100, 0, 1000, 550);
  EXPECT_EQ(body->getWidth(false, false, true), 1000);
  delete pic;
  delete body;
}

// Only members that touch the edge of the group add to its border. The first starts at x = 0, like
// the group, and gives 140 - 100 = 40; the second starts 100 inside, so its outline of 90 is left
// out.
TEST_F(KwpFrameGeometryTest, GroupBorderCountsMembersOnTheGroupEdge) {
  KwpFrame* g = makeFrame(kKwpFrameGroup);
  g->m_rect = KrRect(0, 0, 1000, 1000);
  KwpFrame* edge = makeFrame(kKwpFrameTextBox);
  edge->m_rect = KrRect(0, 100, 500, 500);
  KwpFrame* inner = makeFrame(kKwpFrameTextBox);
  inner->m_rect = KrRect(100, 100, 500, 500);
  fake().shapes[edge].outline = 140;
  fake().shapes[inner].outline = 90;
  g->memberList()->insertByOrder(edge, kKwpOrderAppend);
  g->memberList()->insertByOrder(inner, kKwpOrderAppend);
  EXPECT_EQ(g->getGroupBorder(), 40);  // above 100: less 100
  EXPECT_EQ(g->getWidth(true, true, false), 1040);
  delete g;
}

// A rectangle without width and height asks for the picture's own size. 40 by 21 pixels at 15
// units each give 600 by 315, placed at the origin and not at the point passed in.
TEST_F(KwpFrameGeometryTest, PictureRectangleComesFromThePictureAtASinglePoint) {
  KwpFrame* pic = makeFrame(kKwpFramePicture);
  fake().shapes[pic].namesPicture = true;
  fake().pictureW = 40;
  fake().pictureH = 21;
  pic->setRect(100, 100, 100, 100, false);
  EXPECT_EQ(pic->m_rect, KrRect(0, 0, 600, 315));
  fake().pictureH = 0;  // unknown picture: the point stays
  fake().pictureW = 0;
  pic->setRect(100, 100, 100, 100, false);
  EXPECT_EQ(pic->m_rect, KrRect(100, 100, 100, 100));
  delete pic;
}

// The cached image depends on the size alone. Moving by 50 keeps 100 by 100 and the cache; a width
// of 101 releases it.
TEST_F(KwpFrameGeometryTest, ResizingReleasesTheCacheMovingDoesNot) {
  KwpFrame* f = makeFrame(kKwpFrameTextBox);
  f->m_rect = KrRect(0, 0, 100, 100);
  f->m_pRenderCache = new KrDib();
  ASSERT_EQ(f->m_pRenderCache->create(4, 4, 16), 1);
  f->setRect(50, 50, 150, 150, false);
  EXPECT_NE(f->m_pRenderCache, nullptr);
  f->setRect(50, 50, 151, 150, false);
  EXPECT_EQ(f->m_pRenderCache, nullptr);
  delete f;
}

// Members store page positions, so the group must pass its own shift on to them. Moved by (500,
// 50), the member goes from (100, 200) to (600, 250).
TEST_F(KwpFrameGeometryTest, MoveToCarriesGroupMembers) {
  KwpFrame* g = makeFrame(kKwpFrameGroup);
  g->m_rect = KrRect(0, 0, 1000, 1000);
  KwpFrame* m = makeFrame(kKwpFrameTextBox);
  m->m_rect = KrRect(100, 200, 300, 400);
  g->memberList()->insertByOrder(m, kKwpOrderAppend);
  EXPECT_EQ(g->moveTo(500, 50, 1500, 1050), 1);
  EXPECT_EQ(m->m_rect, KrRect(600, 250, 800, 450));
  delete g;
  // A table frame moved itself takes its cell frames along.
  KwpFrame* table = doc()->createTableFrame();
  ASSERT_NE(table, nullptr);
  table->m_rect = KrRect(100, 100, 500, 300);
  KwpFillTable(doc(), table, nullptr, {{KrRect(100, 100, 300, 300), KrRect(300, 100, 500, 300)}});
  EXPECT_EQ(table->moveTo(1100, 600, 1500, 800), 1);
  KwpCell* first = table->table()->m_pFirstRow->m_pFirstCell;
  EXPECT_EQ(first->m_pFrame->m_rect, KrRect(1100, 600, 1300, 800));
  EXPECT_EQ(first->m_pNext->m_pFrame->m_rect, KrRect(1300, 600, 1500, 800));
  delete table;
}

// The move has to follow a chain: the box's line holds the table's id, the table has cell frames,
// and a line in the second cell holds the picture's id.
TEST_F(KwpFrameGeometryTest, MoveToCarriesTheCellsOfATableInATextBox) {
  // A text box holding a table in its line: the table's frame and its cells
  // (with what their text anchors) move with the box; cells left behind
  // drew the table where the box had been.
  KwpCharProps objectProps;
  objectProps.kind = kKwpCharObject;
  const uint16_t object = static_cast<uint16_t>(doc()->m_charProps.findOrAdd(objectProps));
  KwpFrame* table = doc()->createTableFrame();
  ASSERT_NE(table, nullptr);
  table->m_nFlags1 = static_cast<uint8_t>(table->m_nFlags1 | 0x01);
  table->m_rect = KrRect(100, 100, 500, 300);
  // The table, and the picture and box below, are registered with the document because the text
  // names its objects by id only.
  doc()->m_floatFrames.insertByOrder(table, kKwpOrderAppend);
  KwpFillTable(doc(), table, nullptr, {{KrRect(100, 100, 300, 300), KrRect(300, 100, 500, 300)}});
  KwpFrame* picture = makeFrame(kKwpFramePicture);
  picture->m_rect = KrRect(120, 120, 140, 140);
  doc()->m_floatFrames.insertByOrder(picture, kKwpOrderAppend);
  KwpCell* second = table->table()->m_pFirstRow->m_pFirstCell->m_pNext;
  KwpLine* inCell = makeLine("p", object);
  inCell->getAt(0)->code = static_cast<uint16_t>(picture->m_nId);
  inCell->m_nTop = 0;
  second->m_pFrame->linkedText()->append(inCell);
  KwpLine* holder = makeLine("t\n", 0);
  // Only the first character stands for the table; the line end keeps property index 0.
  holder->getAt(0)->propIndex = object;
  holder->getAt(0)->code = static_cast<uint16_t>(table->m_nId);
  holder->m_nTop = 0;
  KwpFrame* box = makeFrame(kKwpFrameTextBox, {holder});
  box->m_rect = KrRect(0, 0, 1000, 1000);
  doc()->m_floatFrames.insertByOrder(box, kKwpOrderAppend);

  // The box moves by (400, 1000), and each frame along the chain must show this same shift exactly
  // once. The picture, for example, goes from (120, 120) to (520, 1120).
  EXPECT_EQ(box->moveTo(400, 1000, 1400, 2000), 1);
  EXPECT_EQ(table->m_rect, KrRect(500, 1100, 900, 1300));
  EXPECT_EQ(table->table()->m_pFirstRow->m_pFirstCell->m_pFrame->m_rect,
            KrRect(500, 1100, 700, 1300));
  EXPECT_EQ(second->m_pFrame->m_rect, KrRect(700, 1100, 900, 1300));
  EXPECT_EQ(picture->m_rect, KrRect(520, 1120, 540, 1140));
}

// Flipping a group mirrors the positions of its members as well as the members themselves. About
// the centre x = 500, the edges 100 and 300 become 900 and 700, and the vertical position stays.
TEST_F(KwpFrameGeometryTest, GroupFlipMirrorsMembersAboutTheGroupCentre) {
  KwpFrame* g = makeFrame(kKwpFrameGroup);
  g->m_rect = KrRect(0, 0, 1000, 1000);
  // Both the group and the member need a shape entry, because that is where a flip is stored.
  fake().shapes[g];
  KwpFrame* m = makeFrame(kKwpFrameTextBox);
  m->m_rect = KrRect(100, 100, 300, 200);
  fake().shapes[m];
  g->memberList()->insertByOrder(m, kKwpOrderAppend);
  EXPECT_TRUE(g->toggleFlipH());
  EXPECT_EQ(m->m_rect, KrRect(700, 100, 900, 200));
  EXPECT_TRUE(m->isFlippedH());
  EXPECT_TRUE(g->isFlippedH());
  // The return value tells whether something was toggled, not the state asked for.
  EXPECT_FALSE(g->setFlipH(true));  // already flipped: nothing toggles
  EXPECT_TRUE(g->setFlipH(false));
  EXPECT_EQ(m->m_rect, KrRect(100, 100, 300, 200));
  // Types without a flip answer false; table and body answer the picture flag.
  KwpFrame* notes = makeFrame(kKwpFrameNotes);
  EXPECT_FALSE(notes->toggleFlipV());
  delete notes;
  delete g;
}

// Width and height shrink by the same factor so the proportions stay. 2000 by 1000 in an area of
// 1000 by 1000 is halved to 1000 by 500 and placed at the area's top left corner.
TEST_F(KwpFrameGeometryTest, FitIntoAreaScalesByOneFactor) {
  KwpFrame* f = makeFrame(kKwpFrameTextBox);
  f->m_nFlags1 |= 0x01;  // inline: no translation afterwards
  f->m_rect = KrRect(0, 0, 2000, 1000);
  f->fitIntoArea(KrRect(100, 100, 1100, 1100), false);
  EXPECT_EQ(f->m_rect, KrRect(100, 100, 1100, 600));
  f->m_rect = KrRect(0, 0, 400, 4000);
  // With the last argument true, the height plays no part: 400 fits into 1000, so the frame keeps
  // its height of 4000, and it is not enlarged to fill the width either.
  f->fitIntoArea(KrRect(0, 0, 1000, 1000), true);  // by width: fits, unchanged size
  EXPECT_EQ(f->m_rect, KrRect(0, 0, 400, 4000));
  delete f;
}

}  // namespace
