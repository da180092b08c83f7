// Table records: navigation that never walks past the end, ownership of rows,
// cells and cell frames, piece joining, the measuring used by pagination and
// the resolution of cell borders at corners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrShape.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpHeaderFooterArea.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "tests/kwp/KwpModelFixture.h"
#include "tests/kwp/KwpTableBuild.h"

namespace {

class KwpTableTest : public KwpModelTest {
 protected:
  // A table frame whose table has the given rows of cell rectangles.
  KwpFrame* makeTable(const KrRect& frameRect, const std::vector<std::vector<KrRect>>& rows) {
    KwpFrame* f = doc()->createFrame(kKwpFrameTable);
    f->setContent(f->createContent(kKwpFrameTable));
    f->m_rect = frameRect;
    KwpFillTable(doc(), f, nullptr, rows);
    return f;
  }

  // A laid-out line whose box runs from top to top + height: layout keeps a
  // line's position at its baseline, the ascent above it.
  static KwpLine* laidOutLine(int32_t top, int32_t height) {
    KwpLine* l = makeLine("x");
    l->m_nTop = top + height;
    l->m_nExtentA = height;
    l->m_nExtentB = 0;
    return l;
  }
};

// Column widths set exactly, to what the content needs, and widened for an
// object: the column's edge moves in every row that shares it.
TEST_F(KwpTableTest, ColumnWidthsFromTheContentAndForObjects) {
  KwpFrame* f = makeTable({0, 0, 2000, 200}, {{{0, 0, 1000, 100}, {1000, 0, 2000, 100}},
                                              {{0, 100, 1000, 200}, {1000, 100, 2000, 200}}});
  KwpTable* t = f->table();
  KwpTableSelection& sel = doc()->m_tableSel;
  KwpCell* a = t->getRowAt(0)->getCellAt(0);
  KwpCell* below = t->getRowAt(1)->getCellAt(0);
  // Text whose laid-out line runs 0 to 700 in the upper cell, 0 to 300 below.
  auto text = [](KwpCell* c, int32_t end) {
    KwpLine* l = makeLine("abc");
    const int32_t xs[4] = {0, end / 3, 2 * end / 3, end};
    l->m_cellX.assign(xs, 4);
    c->m_pFrame->linkedText()->append(l);
  };
  text(a, 700);
  text(below, 300);
  a->m_pFrame->m_textInsets[0] = 50;
  EXPECT_EQ(a->contentWidth(-1), 800) << "the widest line and twice the left inset";
  EXPECT_EQ(below->contentWidth(-1), 300);
  EXPECT_EQ(KwpCell().contentWidth(-1), 0);
  // Mode 2: what the content needs, whatever width was asked.
  EXPECT_EQ(sel.setCellWidth(a, 1200, 2), 800);
  EXPECT_EQ(a->getRight(), 800);
  EXPECT_EQ(below->getRight(), 800) << "the other row shares the column's line";
  EXPECT_EQ(t->getRowAt(0)->getCellAt(1)->getLeft(), 800);
  // Mode 1: at least the width.
  EXPECT_EQ(sel.setCellWidth(a, 900, 1), 900);
  EXPECT_EQ(a->getRight(), 900);
  // Mode 0: exactly the width; the same width changes nothing.
  EXPECT_EQ(sel.setCellWidth(a, 1500, 0), 1500);
  EXPECT_EQ(below->getRight(), 1500);
  EXPECT_EQ(sel.setCellWidth(a, 1500, 0), 0);
  EXPECT_EQ(sel.setCellWidth(nullptr, 1500, 0), 0);
  // An object wider than the text area widens the column and the table.
  KwpCell* b = t->getRowAt(0)->getCellAt(1);
  const int32_t right = f->m_rect.right;
  ASSERT_EQ(b->getWidth(), 500);
  sel.fitObjectInCell(b, KrRect(0, 0, 400, 100));
  EXPECT_EQ(b->getWidth(), 500) << "it fits";
  sel.fitObjectInCell(b, KrRect(0, 0, 700, 100));
  EXPECT_EQ(b->getWidth(), 700);
  EXPECT_EQ(f->m_rect.right, right + 200);
  delete f;
}

TEST_F(KwpTableTest, NavigationAnswersNullPastTheEnd) {
  KwpTable empty;
  EXPECT_EQ(empty.getRowAt(0), nullptr);
  EXPECT_EQ(empty.getRowAt(-1), nullptr);
  EXPECT_EQ(empty.firstCell(), nullptr);
  EXPECT_EQ(empty.lastCell(), nullptr);
  EXPECT_EQ(empty.getRowCount(), 0);
  EXPECT_EQ(empty.m_nTableId, -1);
  EXPECT_EQ(empty.m_nStyleId, 1);

  KwpFrame* f = makeTable(
      {0, 0, 300, 300},
      {{{0, 0, 100, 100}, {100, 0, 300, 100}}, {{0, 100, 300, 200}}, {{0, 200, 300, 300}}});
  KwpTable* t = f->table();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->m_pFrame, f);
  EXPECT_EQ(t->getRowCount(), 3);
  EXPECT_NE(t->getRowAt(2), nullptr);
  EXPECT_EQ(t->getRowAt(3), nullptr);
  KwpRow* r0 = t->getRowAt(0);
  EXPECT_EQ(r0->getCellCount(), 2);
  EXPECT_EQ(r0->getCellAt(2), nullptr);
  EXPECT_EQ(r0->getCellAt(-1), nullptr);
  EXPECT_EQ(t->lastCell(), t->getRowAt(2)->m_pFirstCell);
  // Wrapping walks on to the next row's first cell and stops at the end.
  EXPECT_EQ(r0->lastCell()->nextCell(true), t->getRowAt(1)->m_pFirstCell);
  EXPECT_EQ(r0->lastCell()->nextCell(false), nullptr);
  EXPECT_EQ(t->lastCell()->nextCell(true), nullptr);
  EXPECT_EQ(r0->lastCell()->getIndex(), 1);
  // Cell frames point back to their cell and know their table frame.
  KwpCell* c = r0->getCellAt(1);
  EXPECT_EQ(c->m_pFrame->m_pCell, c);
  EXPECT_EQ(c->getTableFrame(), f);
  EXPECT_EQ(c->m_pFrame->m_nType, kKwpFrameCell);

  KwpCellAddr addr;
  EXPECT_EQ(t->cellAtPoint(150, 50, addr), c);
  EXPECT_EQ(addr.row, 0);
  EXPECT_EQ(addr.cell, 1);
  EXPECT_EQ(t->cellAtPoint(300, 50, addr), nullptr);  // right edge is outside
  delete f;                                           // frees rows, cells and cell frames
}

TEST_F(KwpTableTest, ListEditsKeepHeadsAndOwners) {
  KwpFrame* f = makeTable({0, 0, 100, 100}, {{{0, 0, 100, 50}}, {{0, 50, 100, 100}}});
  KwpTable* t = f->table();
  KwpRow* first = t->m_pFirstRow;
  KwpRow* added = new KwpRow(t, 0);
  t->lastRow()->insertAfter(added);
  EXPECT_EQ(t->lastRow(), added);
  EXPECT_EQ(t->m_pFirstRow, first);
  EXPECT_EQ(added->m_pTable, t);

  KwpCell* head = first->m_pFirstCell;
  KwpCell* before = new KwpCell();
  head->insertBefore(before);
  EXPECT_EQ(first->m_pFirstCell, before);
  EXPECT_EQ(before->m_pRow, first);
  EXPECT_EQ(first->getCellCount(), 2);

  KwpCell* only = t->getRowAt(1)->m_pFirstCell;
  t->getRowAt(1)->unlinkCell(only);
  EXPECT_EQ(t->getRowAt(1)->m_pFirstCell, nullptr);
  delete only;

  KwpRow* after = first->next();
  EXPECT_EQ(KwpTable::removeRow(t, first), after);
  EXPECT_EQ(t->m_pFirstRow, after);
  EXPECT_EQ(t->getRowCount(), 2);
  delete first;
  delete f;
}

TEST_F(KwpTableTest, TableIdsComeFromTheFrameIdCounter) {
  KwpTable a;
  KwpTable b;
  int32_t before = doc()->lastFrameId();
  a.assignId(doc());
  b.assignId(doc());
  EXPECT_EQ(a.m_nTableId, before + 1);
  EXPECT_EQ(b.m_nTableId, before + 2);
  // A frame made after them never reuses a table's id.
  KwpFrame* f = doc()->createFrame(kKwpFrameCell);
  EXPECT_GT(f->m_nId, b.m_nTableId);
  delete f;
}

TEST_F(KwpTableTest, BordersAndDiagonals) {
  KwpBorder b;
  b.init();
  EXPECT_EQ(b.colour, 0u);
  EXPECT_EQ(b.lineType, 0x0101u);
  EXPECT_EQ(b.width, 5);
  EXPECT_TRUE(KwpTable::isDrawable(b));
  KwpBorder none = b;
  none.colour = kKwpNoColour;
  EXPECT_FALSE(KwpTable::isDrawable(none));
  none = b;
  none.width = 0;
  EXPECT_FALSE(KwpTable::isDrawable(none));
  none = b;
  none.lineType = 0;
  EXPECT_FALSE(KwpTable::isDrawable(none));

  KwpCell cell;
  KwpCellDiagonals d;
  d.init();
  d.mask = 3;
  d.falling.set(0xFF, 0x0201, 20);
  ASSERT_TRUE(cell.setDiagonals(&d));
  d.mask = 1;
  ASSERT_TRUE(cell.setDiagonals(&d));  // reuses the block
  EXPECT_EQ(cell.m_pDiagonals->mask, 1);
  EXPECT_TRUE(cell.m_pDiagonals->falling.equals(d.falling));
  EXPECT_FALSE(cell.setDiagonals(nullptr));
}

TEST_F(KwpTableTest, JoiningAFirstAndALastPieceMakesAWholeCell) {
  KwpFrame* f = makeTable({0, 0, 100, 300}, {{{0, 0, 100, 100}}, {{0, 100, 100, 300}}});
  KwpTable* t = f->table();
  KwpCell* a = t->getRowAt(0)->m_pFirstCell;
  KwpCell* b = t->getRowAt(1)->m_pFirstCell;
  a->m_pFrame->linkedText()->append(makeLine("one"));
  b->m_pFrame->linkedText()->append(makeLine("two"));
  b->m_pFrame->linkedText()->append(makeLine("three"));

  EXPECT_FALSE(a->joinPiece(b));  // whole cells are not joined
  a->m_nPieceState = 1;
  b->m_nPieceState = 3;
  ASSERT_TRUE(a->joinPiece(b));
  EXPECT_EQ(a->m_nPieceState, 0);
  EXPECT_EQ(a->getBottom(), 300);
  KwpLinkedText* text = a->m_pFrame->linkedText();
  ASSERT_EQ(text->getCount(), 3);
  EXPECT_EQ(textOf(text->first()), "one");
  EXPECT_EQ(textOf(text->last()), "three");
  EXPECT_EQ(b->m_pFrame->linkedText(), nullptr);

  // A middle piece takes the state of the piece joined into it.
  KwpCell m;
  KwpCell l;
  m.m_nPieceState = 2;
  l.m_nPieceState = 3;
  EXPECT_TRUE(m.joinPiece(&l));
  EXPECT_EQ(m.m_nPieceState, 3);
  delete f;
}

TEST_F(KwpTableTest, DimensionsAndMirroring) {
  KwpFrame* f =
      makeTable({0, 0, 500, 200}, {{{0, 0, 100, 100}, {100, 0, 200, 100}, {200, 0, 500, 100}},
                                   {{0, 100, 100, 200},
                                    {100, 100, 200, 200},
                                    {200, 100, 300, 200},
                                    {300, 100, 400, 200},
                                    {400, 100, 500, 200}}});
  KwpTable* t = f->table();
  int32_t rows = -1;
  int32_t cols = -1;
  EXPECT_TRUE(KwpTable::getDimensions(t, &rows, &cols));
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(cols, 5);
  KwpTable empty;
  EXPECT_FALSE(KwpTable::getDimensions(&empty, &rows, &cols));
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(cols, 0);

  EXPECT_FALSE(KwpTable::mirrorColumns(t));  // not a right-to-left table
  t->m_nFlags |= 0x10;
  EXPECT_TRUE(KwpTable::mirrorColumns(t));
  EXPECT_EQ(t->firstCell()->getLeft(), 400);
  EXPECT_EQ(t->firstCell()->getRight(), 500);
  EXPECT_EQ(t->getRowAt(0)->lastCell()->getLeft(), 0);
  EXPECT_FALSE(KwpTable::mirrorColumns(t));  // already mirrored
  EXPECT_EQ(t->firstCell()->getLeft(), 400);
  delete f;
}

TEST_F(KwpTableTest, CanCellGrow) {
  KwpTable t;
  KwpCell c;
  EXPECT_FALSE(KwpTable::canCellGrow(&t, nullptr));
  EXPECT_TRUE(KwpTable::canCellGrow(&t, &c));
  c.m_nHeightFlags = 1;
  EXPECT_FALSE(KwpTable::canCellGrow(&t, &c));
  c.m_nHeightFlags = 0;
  t.m_nFlags = 0x08;
  EXPECT_FALSE(KwpTable::canCellGrow(&t, &c));
}

TEST_F(KwpTableTest, BreakPositions) {
  // Row 1 (0-1000) fits; row 2 starts at 1000 and reaches past the page
  // bottom at 1500.
  KwpFrame* f = makeTable({0, 0, 200, 2500}, {{{0, 0, 200, 1000}}, {{0, 1000, 200, 2500}}});
  KwpTable* t = f->table();
  KwpCell* second = t->getRowAt(1)->m_pFirstCell;
  KwpLinkedText* text = second->m_pFrame->linkedText();
  text->append(laidOutLine(0, 250));
  text->append(laidOutLine(250, 250));  // ends exactly at 1500
  text->append(laidOutLine(500, 250));

  // A cell whose second line ends exactly at the page bottom is cut below it.
  int32_t y = 1500;
  KwpTable::findBreakPosition(t, doc(), &y, 0, false);
  EXPECT_EQ(y, 1500);
  y = 1400;
  KwpTable::findBreakPosition(t, doc(), &y, 0, false);
  EXPECT_EQ(y, 1250);
  // Never below the lowest position allowed.
  y = 1400;
  KwpTable::findBreakPosition(t, doc(), &y, 1300, false);
  EXPECT_EQ(y, 1300);

  // A minimum row height reaching past the page bottom keeps the row whole:
  // the cut moves to the row's top.
  second->m_nSpecHeight = 1000;
  y = 1500;
  KwpTable::findBreakPosition(t, doc(), &y, 0, false);
  EXPECT_EQ(y, 1000);

  // Only inside the frame: a page bottom below the table changes nothing.
  y = 3000;
  KwpTable::findBreakPosition(t, doc(), &y, 0, true);
  EXPECT_EQ(y, 3000);
  KwpTable::findBreakPosition(nullptr, doc(), &y, 0, false);
  EXPECT_EQ(y, 3000);
  delete f;
}

// ---- border resolution ----

// Scale of a 96 dpi view at 100 %: one pixel is 15 document units, and two
// pixels (the thickness threshold) are 30.
constexpr int32_t kScale = 96 * 10000;

struct BorderCase {
  const char* name;
  int32_t side;
  // Borders of the cell under test (left, top, right, bottom).
  KwpBorder own[4];
  bool withLeftNeighbour;  // a cell to the left sharing the whole left edge
  KwpBorder neighbourTop;
  KrRect expect;
  bool checkStroke;
  int32_t start[3];
  int32_t finish[3];
};

KwpBorder B(int32_t w, uint32_t type = 0x0101, uint32_t colour = 0) { return {colour, type, w}; }

TEST_F(KwpTableTest, ResolveBorderTable) {
  // The cell under test is at (100, 100)-(200, 200) inside a table frame of
  // (0, 0)-(300, 300), so no side lies on the table's edge.
  const BorderCase cases[] = {
      // Thin left side, no neighbours, thin corners: the gate fails (all
      // widths within two pixels) and nothing moves.
      {"left thin gate closed",
       1,
       {B(15), B(15), B(15), B(15)},
       false,
       B(15),
       {100, 100, 200, 200},
       false,
       {},
       {}},
      // Thin left line with a wide top: the top moves down by half the top
      // width rounded to whole pixels (60 units = 4 px, half 2 px = 30) and
      // the bottom keeps its place (bottom border thin, same type).
      {"left top down by half px",
       1,
       {B(15), B(60), B(15), B(15)},
       false,
       B(15),
       {100, 130, 200, 200},
       false,
       {},
       {}},
      // 75 units = 5 px; half is 2 px (rounded down) = 30 units.
      {"left top rounds to pixels",
       1,
       {B(15), B(75), B(15), B(15)},
       false,
       B(15),
       {100, 130, 200, 200},
       false,
       {},
       {}},
      // Wide bottom: the bottom end moves up by half the width in units
      // (no cell below).
      {"left bottom up",
       1,
       {B(15), B(15), B(15), B(61)},
       false,
       B(15),
       {100, 100, 200, 170},
       false,
       {},
       {}},
      // A wider top of the left neighbour decides the half width.
      {"left top neighbour wider",
       1,
       {B(15), B(15), B(15), B(15)},
       true,
       B(90),
       {100, 145, 200, 200},
       false,
       {},
       {}},
      // A double line (compound kind 2) wider than two pixels keeps the
      // rectangle and sets extensions: top end S equals P only -> (-hp, hp, 0),
      // bottom end S equals P only, kinds 2, 3 -> (hp - s/4, -hp, 0).
      {"left double thick",
       1,
       {B(60, 0x0201), B(60, 0x0201), B(15), B(60, 0x0201)},
       false,
       B(15),
       {100, 100, 200, 200},
       true,
       {-30, 30, 0},
       {15, -30, 0}},
      // Kind 5 thick left line equal to neither corner border: (0, 0, 0) at
      // the start; bottom equal to S: (hp - s/6, -s/6, -hp).
      {"left kind5 thick",
       1,
       {B(60, 0x0501), B(15), B(15), B(60, 0x0501)},
       false,
       B(15),
       {100, 100, 200, 200},
       true,
       {0, 0, 0},
       {20, -10, -30}},
      // Top side, thin, wide left border equal in type and not wider than S:
      // the left end moves out (left) by half the wider of P and C.
      {"top left out",
       2,
       {B(40), B(40), B(15), B(15)},
       false,
       B(15),
       {80, 100, 200, 200},
       false,
       {},
       {}},
      // Top side, thin, left border of another type: the left end moves in.
      {"top left in",
       2,
       {B(40, 0x0102), B(40), B(15), B(15)},
       false,
       B(15),
       {120, 100, 200, 200},
       false,
       {},
       {}},
      // Top side, right end: C absent and S equals P moves the end out.
      {"top right out",
       2,
       {B(15), B(40), B(40), B(15)},
       false,
       B(15),
       {100, 100, 220, 200},
       false,
       {},
       {}},
      // Top side, right end: C absent, S differs from P, not on the table's
      // right edge: the end moves in.
      {"top right in",
       2,
       {B(15), B(40), B(50), B(15)},
       false,
       B(15),
       {100, 100, 175, 200},
       false,
       {},
       {}},
      // Thick top, neither corner equal: start (-hv, -hv, -hv), right end
      // gate closed (own right thin, no cell above).
      {"top thick otherwise",
       2,
       {B(40), B(60, 0x0201), B(15), B(15)},
       false,
       B(15),
       {100, 100, 200, 200},
       true,
       {-20, -20, -20},
       {7, 7, 7}},
      // Right side, top end gate: top width beyond two pixels; C absent ->
      // top moves down by half px of the top (60 -> 30).
      {"right top down",
       4,
       {B(15), B(60), B(15), B(15)},
       false,
       B(15),
       {100, 130, 200, 200},
       false,
       {},
       {}},
      // Right side thick double equal to top and bottom: start (hp, s/4 - hp,
      // 0) for kinds 2, 4 and finish (-hp, hp - s/4, 0) for kinds 2, 3.
      {"right double equal P",
       4,
       {B(15), B(60, 0x0201), B(60, 0x0201), B(60, 0x0201)},
       false,
       B(15),
       {100, 100, 200, 200},
       true,
       {30, -15, 0},
       {-30, 15, 0}},
      // Bottom side, thin: left end out when C absent and S equals P; right
      // end in when S differs from P.
      {"bottom ends",
       8,
       {B(40), B(15), B(50), B(40)},
       false,
       B(15),
       {80, 100, 175, 200},
       false,
       {},
       {}},
      // A side code that is not one of the four leaves the rectangle.
      {"bad side",
       3,
       {B(60), B(60), B(60), B(60)},
       false,
       B(15),
       {100, 100, 200, 200},
       false,
       {},
       {}},
  };
  for (const BorderCase& bc : cases) {
    SCOPED_TRACE(bc.name);
    std::vector<KrRect> row = {};
    if (bc.withLeftNeighbour) row.push_back({0, 100, 100, 200});
    row.push_back({100, 100, 200, 200});
    KwpFrame* f = makeTable({0, 0, 300, 300}, {row});
    KwpCell* cell = f->table()->m_pFirstRow->lastCell();
    for (int i = 0; i < 4; ++i) cell->m_borders.m_sides[i] = bc.own[i];
    if (bc.withLeftNeighbour) cell->m_pPrev->m_borders.top() = bc.neighbourTop;
    KwpBorderStroke stroke = {{7, 7, 7}, {7, 7, 7}};
    KrRect r = KwpTable::resolveBorder(cell, bc.side, kScale, &stroke);
    EXPECT_EQ(r.left, bc.expect.left);
    EXPECT_EQ(r.top, bc.expect.top);
    EXPECT_EQ(r.right, bc.expect.right);
    EXPECT_EQ(r.bottom, bc.expect.bottom);
    if (bc.checkStroke) {
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stroke.start[i], bc.start[i]) << "start " << i;
        EXPECT_EQ(stroke.finish[i], bc.finish[i]) << "finish " << i;
      }
    }
    delete f;
  }
}

TEST_F(KwpTableTest, ResolveBorderNeedsACellAndAZoom) {
  KwpCell loose;
  KrRect r = KwpTable::resolveBorder(&loose, 1, kScale, nullptr);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 0);
  KwpFrame* f = makeTable({0, 0, 300, 300}, {{{100, 100, 200, 200}}});
  KwpCell* cell = f->table()->firstCell();
  cell->m_borders.top() = B(60);
  r = KwpTable::resolveBorder(cell, 1, 0, nullptr);  // no zoom: unchanged
  EXPECT_EQ(r.top, 100);
  r = KwpTable::resolveBorder(cell, 1, kScale, nullptr);  // thin end, no stroke needed
  EXPECT_EQ(r.top, 130);
  delete f;
}

TEST_F(KwpTableTest, TwoPixelsAreRoundedAtAnUnevenZoom) {
  // 96 dpi at 70 %: two pixels are 42.86 units, taken as 43. A double line
  // 43 wide is then no thicker than two pixels: its end is trimmed like a
  // thin line's (down by half a pixel of the 60-wide top, 21 units) instead
  // of keeping the rectangle and setting stroke extensions.
  constexpr int32_t kUneven = 96 * 7000;
  KwpFrame* f = makeTable({0, 0, 300, 300}, {{{100, 100, 200, 200}}});
  KwpCell* cell = f->table()->firstCell();
  cell->m_borders.left() = B(43, 0x0201);
  cell->m_borders.top() = B(60);
  KwpBorderStroke stroke = {{7, 7, 7}, {7, 7, 7}};
  KrRect r = KwpTable::resolveBorder(cell, 1, kUneven, &stroke);
  EXPECT_EQ(r.top, 121);
  EXPECT_EQ(stroke.start[0], 7);
  // 44 units is thicker than two pixels: the thick end keeps the rectangle.
  cell->m_borders.left() = B(44, 0x0201);
  r = KwpTable::resolveBorder(cell, 1, kUneven, &stroke);
  EXPECT_EQ(r.top, 100);
  EXPECT_NE(stroke.start[0], 7);
  delete f;
}

TEST_F(KwpTableTest, SharedEdgesPickOneBorder) {
  KwpFrame* f = makeTable({0, 0, 200, 200}, {{{0, 0, 100, 100}, {100, 0, 200, 100}},
                                             {{0, 100, 100, 200}, {100, 100, 200, 200}}});
  KwpTable* t = f->table();
  KwpCell* a = t->getRowAt(0)->getCellAt(0);
  KwpCell* b = t->getRowAt(0)->getCellAt(1);
  KwpCell* below = t->getRowAt(1)->getCellAt(0);
  // Side by side: a neighbour right border of any positive width is used.
  a->m_borders.right() = B(5);
  b->m_borders.left() = B(10);
  EXPECT_EQ(&KwpTable::sharedVerticalBorder(a, b), &a->m_borders.right());
  // Stacked: the wider border wins; equal widths and kinds: the greater
  // colour value.
  a->m_borders.bottom() = B(5);
  below->m_borders.top() = B(10);
  EXPECT_EQ(&KwpTable::sharedHorizontalBorder(a, below), &below->m_borders.top());
  a->m_borders.bottom() = B(10, 0x0101, 0x00FF00);
  below->m_borders.top() = B(10, 0x0101, 0x0000FF);
  EXPECT_EQ(&KwpTable::sharedHorizontalBorder(a, below), &a->m_borders.bottom());
  a->m_borders.bottom() = B(10, 0x0201);
  below->m_borders.top() = B(10, 0x0101, 0xFFFFFF);
  EXPECT_EQ(&KwpTable::sharedHorizontalBorder(a, below), &a->m_borders.bottom());

  EXPECT_TRUE(KwpTable::leftWinsCorner(B(20), B(10)));
  EXPECT_TRUE(KwpTable::leftWinsCorner(B(10, 0x0101), B(10, 0x0201)));
  EXPECT_TRUE(KwpTable::leftWinsCorner(B(10, 0x0101, 1), B(10, 0x0101, 2)));
  EXPECT_FALSE(KwpTable::leftWinsCorner(B(10), B(10)));
  EXPECT_TRUE(KwpTable::rightLosesCorner(B(5), B(10)));
  EXPECT_FALSE(KwpTable::rightLosesCorner(B(10), B(10)));
  delete f;
}

}  // namespace

namespace {

class KwpTablePartsTest : public KwpTableTest {};

// A cell of exact height cut by an earlier page: the height its first
// piece took counts against the height left for the piece being cut.
TEST_F(KwpTablePartsTest, ABreakInACellOfExactHeightCountsItsEarlierPieces) {
  const struct {
    int32_t firstPieceHeight, height, want;
  } cases[] = {
      // 1250 + 600 is past the height: the cut stays below the first line.
      {600, 1500, 1250},
      // 1250 + 100 leaves 100 of the height: the cut goes there.
      {100, 1450, 1350},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.firstPieceHeight);
    KwpFrame* f1 = makeTable({0, 0, 200, 400 + c.firstPieceHeight},
                             {{{0, 0, 200, 400}}, {{0, 400, 200, 400 + c.firstPieceHeight}}});
    KwpFrame* f2 = makeTable({0, 0, 200, 2500}, {{{0, 0, 200, 1000}}, {{0, 1000, 200, 2500}}});
    KwpTable* p1 = f1->table();
    KwpTable* p2 = f2->table();
    p1->m_pNextPart = p2;
    p2->m_pPrevPart = p1;
    KwpCell* first = p1->getRowAt(1)->getCellAt(0);
    KwpCell* last = p2->getRowAt(1)->getCellAt(0);
    first->m_nPieceState = 1;
    last->m_nPieceState = 3;
    last->m_pFrame->m_nPieceLink = first->m_pFrame->m_nId;
    ASSERT_EQ(last->findPrevPiece(), first);
    for (KwpCell* piece : {first, last}) {
      piece->m_nSpecHeight = c.height;
      piece->m_nStateFlags |= 1;  // the height is not a minimum
    }
    KwpLinkedText* text = last->m_pFrame->linkedText();
    text->append(laidOutLine(0, 250));
    text->append(laidOutLine(250, 250));
    text->append(laidOutLine(500, 250));
    int32_t y = 1400;
    KwpTable::findBreakPosition(p2, doc(), &y, 0, false);
    EXPECT_EQ(y, c.want);
    p1->m_pNextPart = nullptr;
    p2->m_pPrevPart = nullptr;
    delete f1;
    delete f2;
  }
}

// Two parts of one table: a cell cut by the page break is a first piece in
// part 1 and a last piece in part 2, sharing the link word.
TEST_F(KwpTablePartsTest, PiecesAreFoundOverTheChain) {
  KwpFrame* f1 = makeTable({0, 0, 200, 200}, {{{0, 0, 100, 100}, {100, 0, 200, 100}},
                                              {{0, 100, 100, 200}, {100, 100, 200, 200}}});
  KwpFrame* f2 = makeTable({0, 0, 200, 100}, {{{0, 0, 100, 100}, {100, 0, 200, 100}}});
  KwpTable* p1 = f1->table();
  KwpTable* p2 = f2->table();
  p1->m_pNextPart = p2;
  p2->m_pPrevPart = p1;
  KwpCell* first = p1->getRowAt(1)->getCellAt(0);
  KwpCell* last = p2->getRowAt(0)->getCellAt(0);
  KwpCell* other = p2->getRowAt(0)->getCellAt(1);
  first->m_nPieceState = 1;
  last->m_nPieceState = 3;
  last->m_pFrame->m_nPieceLink = first->m_pFrame->m_nId;
  other->m_nPieceState = 3;  // a last piece whose first piece is gone
  other->m_pFrame->m_nPieceLink = 99999;

  EXPECT_EQ(first->findNextPiece(), last);
  EXPECT_EQ(last->findPrevPiece(), first);
  EXPECT_EQ(last->findMasterPiece(), first);
  EXPECT_EQ(other->findMasterPiece(), nullptr);
  KwpCell* whole = p1->firstCell();
  EXPECT_EQ(whole->findMasterPiece(), whole);
  EXPECT_EQ(whole->findNextPiece(), nullptr);
  EXPECT_EQ(last->findNextPiece(), nullptr);

  // A chain that loops back on itself ends the walk.
  p1->m_pPrevPart = p2;
  p2->m_pNextPart = p1;
  EXPECT_EQ(other->findMasterPiece(), nullptr);
  p1->m_pPrevPart = nullptr;
  p2->m_pNextPart = nullptr;
  delete f2;
  EXPECT_EQ(p1->m_pNextPart, nullptr);  // the chain forgets a destroyed part
  delete f1;
}

TEST_F(KwpTablePartsTest, HeaderHeightAndMovingCells) {
  KwpFrame* f = makeTable(
      {0, 0, 200, 300},
      {{{0, 0, 100, 80}, {100, 0, 200, 120}}, {{0, 120, 200, 200}}, {{0, 200, 200, 300}}});
  KwpTable* t = f->table();
  EXPECT_EQ(t->getHeaderHeight(), 0);
  t->m_nHeaderRow = 1;
  EXPECT_EQ(t->getHeaderHeight(), 120);
  t->m_nHeaderRow = 2;
  EXPECT_EQ(t->getHeaderHeight(), 200);
  t->m_nHeaderRow = 50;  // more header rows than rows
  EXPECT_EQ(t->getHeaderHeight(), 300);

  KwpTable::moveCells(nullptr, t->getRowAt(1), 10, 20);
  EXPECT_EQ(t->firstCell()->getTop(), 0);
  EXPECT_EQ(t->getRowAt(1)->m_pFirstCell->getTop(), 140);
  EXPECT_EQ(t->lastCell()->getLeft(), 10);
  EXPECT_EQ(t->lastCell()->getBottom(), 320);
  delete f;
}

}  // namespace

namespace {

TEST_F(KwpTableTest, DuplicatingATableFrameCopiesRowsCellsAndText) {
  KwpFrame* f =
      makeTable({0, 0, 200, 200}, {{{0, 0, 100, 100}, {100, 0, 200, 100}}, {{0, 100, 200, 200}}});
  KwpTable* t = f->table();
  t->assignId(doc());
  t->m_nHeaderRow = 1;
  KwpCell* source = t->getRowAt(0)->getCellAt(1);
  source->m_pFrame->linkedText()->append(makeLine("abc"));
  source->m_borders.left().set(0xFF, 0x0202, 20);
  KwpCellDiagonals d;
  d.init();
  d.mask = 2;
  ASSERT_TRUE(source->setDiagonals(&d));

  KwpFrame* copy = f->duplicate();
  KwpTable* c = copy->table();
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c, t);
  EXPECT_EQ(c->m_pFrame, copy);
  EXPECT_GT(c->m_nTableId, t->m_nTableId);  // another table, another id
  EXPECT_EQ(c->m_nHeaderRow, 1);
  EXPECT_EQ(c->getRowCount(), 2);
  KwpCell* cc = c->getRowAt(0)->getCellAt(1);
  ASSERT_NE(cc, nullptr);
  EXPECT_NE(cc->m_pFrame, source->m_pFrame);
  EXPECT_NE(cc->m_pFrame->m_nId, source->m_pFrame->m_nId);
  EXPECT_EQ(cc->m_pFrame->m_pCell, cc);
  EXPECT_EQ(cc->getTableFrame(), copy);
  EXPECT_EQ(*cc->getRect(), *source->getRect());
  EXPECT_TRUE(cc->m_borders.left().equals(source->m_borders.left()));
  ASSERT_NE(cc->m_pDiagonals, nullptr);
  EXPECT_NE(cc->m_pDiagonals, source->m_pDiagonals);
  EXPECT_EQ(cc->m_pDiagonals->mask, 2);
  KwpLine* line = cc->m_pFrame->linkedText()->first();
  ASSERT_NE(line, nullptr);
  EXPECT_NE(line, source->m_pFrame->linkedText()->first());
  EXPECT_EQ(textOf(line), "abc");
  // Each owns its own: deleting the source leaves the copy whole.
  delete f;
  EXPECT_EQ(textOf(cc->m_pFrame->linkedText()->first()), "abc");
  delete copy;
}

TEST_F(KwpTableTest, RenumberingNoteMarksSkipsLaterPieces) {
  KwpCharProps mark;
  mark.kind = kKwpCharMark;
  mark.kindFlags = 1;
  uint16_t markProp = static_cast<uint16_t>(charPool().findOrAdd(mark));
  KwpFrame* f =
      makeTable({0, 0, 200, 200}, {{{0, 0, 100, 100}, {100, 0, 200, 100}}, {{0, 100, 200, 200}}});
  KwpTable* t = f->table();
  std::vector<KwpLine*> lines;
  for (int r = 0; r < 2; ++r) {
    for (KwpCell* c = t->getRowAt(r)->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      KwpLine* l = makeLine("x*x*", 0);
      l->getAt(1)->propIndex = markProp;
      l->getAt(3)->propIndex = markProp;
      c->m_pFrame->linkedText()->append(l);
      lines.push_back(l);
    }
  }
  t->getRowAt(0)->getCellAt(1)->m_nPieceState = 3;  // continued from an earlier part
  int32_t counter = 5;
  f->renumberCellMarks(doc(), 1, &counter);
  EXPECT_EQ(counter, 9);
  EXPECT_EQ(lines[0]->getAt(1)->code, 5);
  EXPECT_EQ(lines[0]->getAt(3)->code, 6);
  EXPECT_EQ(lines[1]->getAt(1)->code, '*');  // the last piece keeps its marks
  EXPECT_EQ(lines[2]->getAt(1)->code, 7);
  EXPECT_EQ(lines[2]->getAt(3)->code, 8);
  // Other mark kinds are left alone.
  f->renumberCellMarks(doc(), 2, &counter);
  EXPECT_EQ(counter, 9);
  delete f;
}

}  // namespace

namespace {

TEST_F(KwpTableTest, CellsByColumnAcrossParts) {
  // The second part sits 1000 further right: columns match by offset.
  KwpFrame* a = makeTable({0, 0, 300, 100}, {{{0, 0, 100, 100}, {100, 0, 300, 100}}});
  KwpFrame* b = makeTable({1000, 0, 1300, 100}, {{{1000, 0, 1150, 100}, {1150, 0, 1300, 100}}});
  KwpCell* ref = a->table()->getRowAt(0)->getCellAt(1);  // offsets 100..300
  KwpRow* other = b->table()->m_pFirstRow;
  EXPECT_EQ(KwpRow::cellAtX(other, ref), other->getCellAt(0));  // 0..150 holds 100
  EXPECT_EQ(KwpRow::cellInColumn(other, ref), nullptr);         // no cell spans 100..300
  EXPECT_EQ(KwpRow::cellInColumn(a->table()->m_pFirstRow, ref), ref);
  EXPECT_EQ(KwpRow::cellAtX(nullptr, ref), nullptr);
  delete a;
  delete b;
}

TEST_F(KwpTableTest, FirstRowHeightsAndNoteMarks) {
  KwpFrame* f = makeTable({0, 0, 200, 200}, {{{0, 0, 100, 100}, {100, 0, 200, 100}}});
  KwpTable* t = f->table();
  KwpCell* c0 = t->getRowAt(0)->getCellAt(0);
  KwpCell* c1 = t->getRowAt(0)->getCellAt(1);
  c0->m_nSpecHeight = 900;
  c1->m_nSpecHeight = 600;
  c1->m_nStateFlags |= 1;                         // not a minimum: not counted
  EXPECT_EQ(t->firstRowHeightLimit(doc()), 900);  // does not flow with the text
  // Flowing, anchored in a body frame of text height 500: bounded by it.
  KwpFrame* body = makeFrame(kKwpFrameBody, {makeLine("a")});
  body->m_rect = KrRect(0, 0, 1000, 500);
  f->m_nFlags1 |= 0x01;
  f->m_pAnchorLine = body->linkedText()->first();
  int32_t sum = 0;
  EXPECT_EQ(KwpTable::anchorTextFrame(t, doc(), &sum), body);
  EXPECT_EQ(t->firstRowHeightLimit(doc()), 499);

  // Required heights from the first lines: 100 + 40 for c0, none for c1.
  KwpLine* l = laidOutLine(100, 40);
  c0->m_pFrame->linkedText()->append(l);
  EXPECT_EQ(c1->getRequiredHeight(doc(), true), 0);
  int32_t required = c0->getRequiredHeight(doc(), true);
  EXPECT_GE(required, 140);
  EXPECT_LE(required, 500);  // the body bounds the specified minimum of 900
  EXPECT_EQ(t->firstRowRequiredHeight(doc()), required);

  // A note reference numbered 7 in a cell.
  KwpCharProps mark;
  mark.kind = kKwpCharMark;
  mark.kindFlags = 1;
  KwpLine* m = makeLine("n");
  m->getAt(0)->propIndex = static_cast<uint16_t>(charPool().findOrAdd(mark));
  m->getAt(0)->code = 7;
  m->setFlag(kKwpLineHasNoteRefs, 1);
  c1->m_pFrame->linkedText()->append(m);
  EXPECT_TRUE(t->containsNoteMark(doc(), 7));
  EXPECT_FALSE(t->containsNoteMark(doc(), 8));
  f->m_pAnchorLine = nullptr;
  delete f;
  delete body;
}

}  // namespace

namespace {

TEST_F(KwpTableTest, FirstRowHeightLimitTakesTheBodysTextArea) {
  // A table anchored in the body column of a page whose header reaches 300
  // into the column: the column's text area is 300 shorter than its frame.
  KwpPage* page = doc()->m_pages.getAt(1);
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->bodyRing(), nullptr);
  KwpFrame* body = makeFrame(kKwpFrameBody, {makeLine("a")});
  body->m_rect = KrRect(0, 0, 1000, 2000);
  page->bodyRing()->insertByOrder(body, -99999);
  body->m_pPage = page;
  KwpFrame* header = doc()->createFrame(kKwpFrameHeader);
  header->m_rect = KrRect(0, 0, 1000, 300);
  page->secondRing()->insertByOrder(header, -99999);
  KwpFrame* f = makeTable({0, 400, 200, 500}, {{{0, 400, 200, 500}}});
  KwpTable* t = f->table();
  t->firstCell()->m_nSpecHeight = 5000;
  f->m_nFlags1 |= 0x01;
  f->m_pAnchorLine = body->linkedText()->last();
  KrRect area;
  page->getBodyArea(body, false, &area);
  ASSERT_EQ(area.bottom - area.top, 1700 - (page->headerArea() != nullptr ? page->headerArea()->gap : 0));
  EXPECT_EQ(t->firstRowHeightLimit(doc()), area.bottom - area.top - 1);
  f->m_pAnchorLine = nullptr;
  page->secondRing()->remove(header);
  page->bodyRing()->remove(body);
  delete f;
}

TEST_F(KwpTableTest, PiecesMeetingInOnePartAreJoined) {
  KwpFrame* f = makeTable(
      {0, 0, 200, 300},
      {{{0, 0, 100, 100}, {100, 0, 200, 100}}, {{0, 100, 100, 200}}, {{0, 200, 200, 300}}});
  KwpTable* t = f->table();
  KwpCell* first = t->getRowAt(0)->getCellAt(0);
  KwpCell* last = t->getRowAt(1)->getCellAt(0);
  first->m_nPieceState = 1;
  last->m_nPieceState = 3;
  last->m_pFrame->m_nPieceLink = first->m_pFrame->m_nId;
  first->m_pFrame->linkedText()->append(laidOutLine(0, 50));
  last->m_pFrame->linkedText()->append(laidOutLine(0, 50));
  EXPECT_EQ(t->joinPieces(doc()), 1);
  EXPECT_EQ(first->m_nPieceState, 0);
  EXPECT_EQ(first->getBottom(), 200);
  EXPECT_EQ(t->getRowCount(), 2);  // the emptied row went
  // The joined lines follow the first piece's own.
  KwpLine* second = first->m_pFrame->linkedText()->last();
  EXPECT_EQ(second->m_nTop, 150);  // its box starts at 100
  EXPECT_EQ(t->joinPieces(doc()), 0);
  delete f;
}

TEST_F(KwpTableTest, JoiningAWholePartPlacesFirstRowTextNeverLaidOut) {
  // A part just made by a split: its first row's text was never placed. The
  // join of the whole part refits such cells (whole cells and last pieces);
  // a first piece is left for its later pieces.
  KwpPage* page = doc()->m_pages.getAt(1);
  ASSERT_NE(page, nullptr);  // layout places text only on a page
  KwpFrame* f = doc()->createFrame(kKwpFrameTable);
  f->setContent(f->createContent(kKwpFrameTable));
  f->m_rect = KrRect(0, 0, 300, 200);
  f->m_pPage = page;
  KwpFillTable(doc(), f, page,
               {{{0, 0, 100, 100}, {100, 0, 200, 100}, {200, 0, 300, 100}}, {{0, 100, 300, 200}}});
  KwpTable* t = f->table();
  KwpLine* lines[3];
  const int32_t states[3] = {0, 3, 1};
  for (int i = 0; i < 3; ++i) {
    KwpCell* c = t->getRowAt(0)->getCellAt(i);
    c->m_nPieceState = states[i];
    lines[i] = makeLine("abc");
    lines[i]->m_nTop = kKwpLineUnplaced;
    lines[i]->setFlag(kKwpLineNeedsLayout, 1);
    c->m_pFrame->linkedText()->append(lines[i]);
  }
  EXPECT_EQ(t->joinPieces(doc()), 0);
  EXPECT_NE(lines[0]->m_nTop, kKwpLineUnplaced);
  EXPECT_NE(lines[1]->m_nTop, kKwpLineUnplaced);
  EXPECT_EQ(lines[2]->m_nTop, kKwpLineUnplaced);
  // A join of some rows only (the cutting code's) leaves them alone.
  KwpLine* again = makeLine("d");
  again->m_nTop = kKwpLineUnplaced;
  again->setFlag(kKwpLineNeedsLayout, 1);
  t->getRowAt(0)->getCellAt(0)->m_pFrame->linkedText()->append(again);
  EXPECT_EQ(t->joinPieces(doc(), t->m_pFirstRow, t->m_pFirstRow), 0);
  EXPECT_EQ(again->m_nTop, kKwpLineUnplaced);
  delete f;
}

TEST_F(KwpTableTest, CuttingARowMakesPiecesAndMovesLines) {
  KwpFrame* f = makeTable({0, 0, 200, 400}, {{{0, 0, 100, 400}, {100, 0, 200, 400}}});
  KwpTable* t = f->table();
  KwpCell* a = t->getRowAt(0)->getCellAt(0);
  for (int i = 0; i < 4; ++i) a->m_pFrame->linkedText()->append(laidOutLine(i * 100, 100));
  // A cut at 250: two lines stay, the third (150..250 fits? 200..300 not)
  // and the fourth move to the new piece.
  ASSERT_EQ(t->cutRows(doc(), 250), 1);
  ASSERT_EQ(t->getRowCount(), 2);
  KwpCell* lower = t->getRowAt(1)->getCellAt(0);
  EXPECT_EQ(a->m_nPieceState, 1);
  EXPECT_EQ(lower->m_nPieceState, 3);
  EXPECT_EQ(a->getBottom(), 250);
  EXPECT_EQ(lower->getTop(), 250);
  // The two lines it took need 200, 50 more than the row had below the cut.
  EXPECT_EQ(lower->getBottom(), 450);
  EXPECT_EQ(lower->pieceKey(), a->pieceKey());
  EXPECT_EQ(a->m_pFrame->linkedText()->getCount(), 2);
  EXPECT_EQ(lower->m_pFrame->linkedText()->getCount(), 2);
  EXPECT_EQ(lower->m_pFrame->linkedText()->first()->m_nTop, 100);  // its box starts at 0
  // Cutting the last piece again gives a middle and a last piece.
  ASSERT_EQ(t->cutRows(doc(), 300), 2);
  EXPECT_EQ(lower->m_nPieceState, 2);
  EXPECT_EQ(t->getRowAt(2)->getCellAt(0)->m_nPieceState, 3);
  // Joined back, the cell is whole again with all its lines.
  EXPECT_EQ(t->joinPieces(doc()), 4);
  EXPECT_EQ(t->getRowCount(), 1);
  EXPECT_EQ(a->m_nPieceState, 0);
  EXPECT_EQ(a->getBottom(), 450);
  EXPECT_EQ(a->m_pFrame->linkedText()->getCount(), 4);
  delete f;
}

}  // namespace

namespace {

// The lower piece of a cut cell is drawn as the cell was: its frame is a
// copy of the cell's, fill and insets included; only its text starts at
// the top.
TEST_F(KwpTableTest, TheLowerPieceOfACutCellKeepsTheCellsFill) {
  KwpFrame* f = makeTable({0, 0, 200, 400}, {{{0, 0, 100, 400}, {100, 0, 200, 400}}});
  KwpTable* t = f->table();
  KwpCell* a = t->getRowAt(0)->getCellAt(0);
  KwpFrame* af = a->m_pFrame;
  KrFillFormat fill(kFillSolid);
  fill.setColor(0x3366CC);
  af->setShapeFormat(KrShape::createFill(af->m_rect, fill));
  af->m_nFlags0 = static_cast<uint8_t>(af->m_nFlags0 | (1 << 2));  // centred
  af->m_textInsets[0] = 30;
  af->m_textInsets[3] = 20;
  for (int i = 0; i < 4; ++i) af->linkedText()->append(laidOutLine(i * 100, 100));
  ASSERT_EQ(t->cutRows(doc(), 250), 1);
  KwpCell* lower = t->getRowAt(1)->getCellAt(0);
  KwpFrame* lf = lower->m_pFrame;
  ASSERT_NE(lf->shapeFormat(), nullptr);
  EXPECT_NE(lf->shapeFormat(), af->shapeFormat());  // a copy of its own
  EXPECT_EQ(lf->shapeFormat()->m_fill.m_crColor, 0x3366CCu);
  EXPECT_EQ(lf->m_textInsets[0], 30);
  EXPECT_EQ(lf->m_textInsets[3], 20);
  EXPECT_EQ(lf->verticalAlignment(), 0);
  EXPECT_EQ(af->verticalAlignment(), 1);
  // The cell without a fill gives a piece without one.
  ASSERT_NE(t->getRowAt(1)->getCellAt(1), nullptr);
  EXPECT_EQ(t->getRowAt(1)->getCellAt(1)->m_pFrame->shapeFormat(), nullptr);
  EXPECT_EQ(t->joinPieces(doc()), 2);
  EXPECT_NE(af->shapeFormat(), nullptr);
  delete f;
}

TEST_F(KwpTableTest, CellsAtAHeightAndMovingAFrame) {
  // Row 0: a cell two rows tall and one of one row; row 1: one cell.
  KwpFrame* f =
      makeTable({0, 0, 200, 200}, {{{0, 0, 100, 200}, {100, 0, 200, 100}}, {{100, 100, 200, 200}}});
  KwpTable* t = f->table();
  KwpCell* tall = t->getRowAt(0)->getCellAt(0);
  KwpCell* upper = t->getRowAt(0)->getCellAt(1);
  KwpCell* lower = t->getRowAt(1)->getCellAt(0);
  struct Case {
    int32_t y, mode;
    std::vector<KwpCell*> expected;  // rows from the last to the first
  } cases[] = {
      {100, 0, {lower, tall}}, {100, 1, {tall, upper}},
      {0, 0, {tall, upper}},   {0, 1, {}},
      {200, 1, {lower, tall}}, {201, 0, {}},  // below the frame
  };
  for (const Case& c : cases)
    EXPECT_EQ(KwpTable::cellsAtY(t, c.y, c.mode), c.expected) << c.y << " mode " << c.mode;
  EXPECT_TRUE(KwpTable::cellsAtY(nullptr, 0, 0).empty());

  KwpTable::moveTableFrame(nullptr, f, 10, 20);
  EXPECT_EQ(lower->getTop(), 120);
  EXPECT_EQ(tall->getLeft(), 10);
  delete f;
}

// A next part keeps the first part's inner margins and flow bits, so its
// rows stand in the same text area and nested tables deduct the same insets.
TEST_F(KwpTableTest, ANextPartKeepsThePartsTextArea) {
  KwpFrame* f = makeTable({0, 0, 200, 400}, {{{0, 0, 200, 200}}, {{0, 200, 200, 400}}});
  KwpTable* t = f->table();
  const int32_t insets[4] = {15, 25, 35, 45};
  for (int i = 0; i < 4; ++i) f->m_textInsets[i] = insets[i];
  KwpFrame* nf = t->createNextPart(doc(), nullptr);
  ASSERT_NE(nf, nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(nf->m_textInsets[i], insets[i]) << "inset " << i;
  EXPECT_EQ(nf->m_nFlags1 & 0x03, f->m_nFlags1 & 0x03);
  EXPECT_EQ(nf->table()->m_pPrevPart, t);
  nf->table()->unlinkPart();
  delete nf;
  delete f;
}

// Splitting a table into a next part: before its second row (row-start
// mode), or where its rows may break at y; nothing for bad input.
TEST_F(KwpTableTest, SplitAtMovesRowsIntoTheNextPart) {
  // A is two rows tall; B and C are the rows' second cells; D the last row.
  KwpFrame* f = makeTable({0, 0, 200, 600}, {{{0, 0, 100, 400}, {100, 0, 200, 200}},
                                             {{100, 200, 200, 400}},
                                             {{0, 400, 200, 600}}});
  KwpTable* t = f->table();
  KwpCell* a = t->getRowAt(0)->getCellAt(0);
  a->m_pFrame->m_textInsets[3] = 50;
  // Lines 0..100, 100..200, 250..350: the second ends on the cut.
  for (int32_t top : {0, 100, 250}) a->m_pFrame->linkedText()->append(laidOutLine(top, 100));
  KwpFrame* nf = t->createNextPart(doc(), nullptr);
  ASSERT_NE(nf, nullptr);

  EXPECT_EQ(KwpTable::splitAt(nullptr, nullptr, f, nf, 0, KwpTable::kSplitAtRowStart), 0);
  EXPECT_EQ(KwpTable::splitAt(doc(), nullptr, f, f, 0, KwpTable::kSplitAtRowStart), 0);
  EXPECT_EQ(KwpTable::splitAt(doc(), nullptr, f, nullptr, 0, KwpTable::kSplitAtRowStart), 0);
  EXPECT_EQ(KwpTable::splitAt(doc(), nullptr, f, nf, 600, 0), 0) << "nothing reaches below";
  EXPECT_EQ(t->getRowCount(), 3);

  int32_t moved = 0;
  ASSERT_EQ(KwpTable::splitAt(doc(), nullptr, f, nf, 0, KwpTable::kSplitAtRowStart, &moved), 1);
  EXPECT_EQ(moved, 2);
  KwpTable* next = nf->table();
  ASSERT_EQ(t->getRowCount(), 1);
  ASSERT_EQ(next->getRowCount(), 2);
  EXPECT_EQ(f->m_rect.bottom, 200);
  EXPECT_EQ(a->m_nPieceState, 1);
  EXPECT_EQ(a->getBottom(), 200);
  // Row-start mode tests each line's box by itself: the line ending on the
  // cut stays although the bottom inset would not fit below it.
  EXPECT_EQ(a->m_pFrame->linkedText()->getCount(), 2);
  KwpCell* lower = next->getRowAt(0)->getCellAt(0);
  EXPECT_EQ(lower->m_nPieceState, 3);
  EXPECT_EQ(lower->pieceKey(), a->pieceKey());
  EXPECT_EQ(lower->m_pFrame->linkedText()->getCount(), 1);
  EXPECT_EQ(next->getRowAt(0)->getCellCount(), 2) << "the piece joined the row at the cut";
  EXPECT_EQ(KwpTable::rowTop(next->m_pFirstRow), nf->m_rect.top);
  // A one-row part has no second row to cut before.
  KwpFrame* third = t->createNextPart(doc(), nullptr);
  EXPECT_EQ(KwpTable::splitAt(doc(), nullptr, f, third, 0, KwpTable::kSplitAtRowStart), 0);
  third->table()->unlinkPart();
  delete third;
  next->unlinkPart();
  delete nf;
  delete f;
}

// Room coming free above the next part brings its first row back; a row
// that does not fit whole but may break comes back cut where its lines
// leave off within the room, the rest staying in the next part.
TEST_F(KwpTableTest, PullingBackCutsARowThatMayBreak) {
  struct Case {
    const char* name;
    int32_t room;
    bool exact;          // the tall cell's exact-height bit
    int32_t specHeight;  // its minimum height
    int32_t back;        // rows of this part afterwards (1: nothing came back)
    int32_t linesBack;   // lines of the tall cell's upper piece
    int32_t roomLeft;
  } const cases[] = {
      {"two of four lines fit", 250, false, 0, 2, 2, 50},
      {"the whole row fits", 450, false, 0, 2, 4, 50},
      {"not even one line fits", 50, false, 0, 1, 0, 50},
      {"an exact row height does not break", 250, true, 0, 1, 0, 250},
      {"a minimum height taller than the room", 250, false, 300, 1, 0, 250},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    KwpFrame* f = makeTable({0, 0, 200, 500}, {{{0, 0, 200, 100}}, {{0, 100, 100, 500}, {100, 100, 200, 500}}});
    KwpTable* t = f->table();
    KwpCell* tall = t->getRowAt(1)->getCellAt(0);
    for (int i = 0; i < 4; ++i) tall->m_pFrame->linkedText()->append(laidOutLine(i * 100, 100));
    t->getRowAt(1)->getCellAt(1)->m_pFrame->linkedText()->append(laidOutLine(0, 100));
    tall->m_nSpecHeight = k.specHeight;
    if (k.exact) tall->m_nHeightFlags |= 1;
    // The next part stands on the next page, below its top margin.
    const KrRect nextRect(0, 1440, 200, 1440);
    KwpFrame* nf = t->createNextPart(doc(), nullptr, &nextRect);
    ASSERT_NE(nf, nullptr);
    ASSERT_EQ(KwpTable::splitAt(doc(), nullptr, f, nf, 0, KwpTable::kSplitAtRowStart), 1);
    KwpTable* next = nf->table();
    ASSERT_EQ(t->getRowCount(), 1);
    ASSERT_EQ(next->firstCell()->getTop(), 1440);
    int32_t room = k.room;
    EXPECT_EQ(t->pullBackRows(next, &room, doc()), k.back > 1 ? 1 : 0);
    EXPECT_EQ(t->getRowCount(), k.back);
    EXPECT_EQ(room, k.roomLeft);
    if (k.back > 1) {
      KwpCell* upper = t->getRowAt(1)->getCellAt(0);
      EXPECT_EQ(upper->m_pFrame->linkedText()->getCount(), k.linesBack);
      EXPECT_EQ(upper->getTop(), 100);
      EXPECT_EQ(upper->getBottom(), 100 + k.room - k.roomLeft);
      EXPECT_EQ(t->getRowAt(1)->getCellCount(), 2);
      if (k.linesBack < 4) {
        // The rest of the row waits in the next part, as the cell's last piece.
        ASSERT_EQ(next->getRowCount(), 1);
        KwpCell* rest = next->firstCell();
        EXPECT_EQ(upper->m_nPieceState, 1);
        EXPECT_EQ(rest->m_nPieceState, 3);
        EXPECT_EQ(rest->pieceKey(), upper->pieceKey());
        EXPECT_EQ(rest->m_pFrame->linkedText()->getCount(), 4 - k.linesBack);
        EXPECT_EQ(rest->getTop(), nf->m_rect.top);
      } else {
        EXPECT_EQ(next->getRowCount(), 0);
        EXPECT_EQ(upper->m_nPieceState, 0);
      }
    } else {
      EXPECT_EQ(next->getRowCount(), 1);
      EXPECT_EQ(next->firstCell()->m_pFrame->linkedText()->getCount(), 4);
    }
    next->unlinkPart();
    delete nf;
    delete f;
  }
}

// Below a cut that leaves only slack (no lines, no height of their own),
// the pieces go back into their cells, which are listed for the refit.
TEST_F(KwpTableTest, AnEmptyPieceRowIsMergedBack) {
  struct Case {
    const char* name;
    int32_t specHeight;     // of the first cell
    int32_t lowerLineTop;   // a line of the second cell there (-1 none)
    int32_t expected;       // cutRows' answer
    int32_t rows;
  } const cases[] = {
      {"only slack below", 0, -1, KwpTable::kNothingToMove, 1},
      {"a height of its own", 400, -1, 1, 2},
      {"text below the cut", 0, 300, 1, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    doc()->m_tableSel.clearRefit();
    KwpFrame* f = makeTable({0, 0, 200, 400}, {{{0, 0, 100, 400}, {100, 0, 200, 400}}});
    KwpTable* t = f->table();
    KwpCell* a = t->getRowAt(0)->getCellAt(0);
    KwpCell* b = t->getRowAt(0)->getCellAt(1);
    a->m_nSpecHeight = k.specHeight;
    a->m_pFrame->linkedText()->append(laidOutLine(0, 100));
    b->m_pFrame->linkedText()->append(laidOutLine(0, 100));
    if (k.lowerLineTop >= 0) b->m_pFrame->linkedText()->append(laidOutLine(k.lowerLineTop, 50));
    EXPECT_EQ(t->cutRows(doc(), 250), k.expected);
    EXPECT_EQ(t->getRowCount(), k.rows);
    if (k.rows == 1) {
      EXPECT_EQ(a->m_nPieceState, 0);
      EXPECT_EQ(b->m_nPieceState, 0);
      EXPECT_EQ(a->getBottom(), 400);
      EXPECT_EQ(doc()->m_tableSel.cellsToRefit().size(), 2u);
    } else {
      EXPECT_EQ(a->m_nPieceState, 1);
      EXPECT_TRUE(doc()->m_tableSel.cellsToRefit().empty());
    }
    doc()->m_tableSel.clearRefit();
    delete f;
  }
}

// A cell merged down over three rows was cut at its third row's top, that
// row going on to the next part; when the rows above follow it there, the
// upper piece (in the group's first row, not the last moved one) meets its
// lower piece again and the cell is whole, with no rule across it.
TEST_F(KwpTableTest, AMergedCellCutAtALaterRowIsJoinedWhenItsRowsFollow) {
  KwpFrame* f = makeTable({0, 0, 200, 300}, {{{0, 0, 100, 300}, {100, 0, 200, 100}},
                                             {{100, 100, 200, 200}},
                                             {{100, 200, 200, 300}}});
  KwpTable* t = f->table();
  KwpCell* merged = t->getRowAt(0)->getCellAt(0);
  merged->m_pFrame->linkedText()->append(laidOutLine(0, 100));
  merged->m_pFrame->linkedText()->append(laidOutLine(200, 50));
  const KrRect nextRect(0, 1440, 200, 1440);
  KwpFrame* nf = t->createNextPart(doc(), nullptr, &nextRect);
  ASSERT_NE(nf, nullptr);
  KwpTable* next = nf->table();
  // The first pass cuts at the third row, which moves on with the piece.
  ASSERT_EQ(t->cutRows(doc(), 200), 2);
  ASSERT_TRUE(t->prependRows(2, next, doc()));
  ASSERT_EQ(next->getRowCount(), 1);
  ASSERT_EQ(merged->m_nPieceState, 1);
  ASSERT_EQ(next->firstCell()->m_nPieceState, 3);
  // A later pass moves the first two rows after it.
  ASSERT_TRUE(t->prependRows(0, next, doc()));
  EXPECT_EQ(t->getRowCount(), 0);
  ASSERT_EQ(next->getRowCount(), 3);
  EXPECT_EQ(next->getRowAt(0)->getCellAt(0), merged);
  EXPECT_EQ(merged->m_nPieceState, 0);
  EXPECT_EQ(merged->getTop(), 1440);
  EXPECT_EQ(merged->getBottom(), 1740);
  EXPECT_EQ(merged->m_pFrame->linkedText()->getCount(), 2);
  EXPECT_EQ(next->getRowAt(2)->getCellCount(), 1) << "only the third row's own cell is left there";
  next->unlinkPart();
  delete nf;
  delete f;
}

}  // namespace

namespace {

class KwpTableRowsTest : public KwpTableTest {
 protected:
  // Parts of `rows[i]` one-cell rows each, chained and flowing with the text.
  std::vector<KwpFrame*> parts(const std::vector<int>& rows) {
    std::vector<KwpFrame*> out;
    KwpTable* prev = nullptr;
    for (int n : rows) {
      std::vector<std::vector<KrRect>> cells;
      for (int r = 0; r < n; ++r) cells.push_back({{0, r * 100, 100, (r + 1) * 100}});
      KwpFrame* f = makeTable({0, 0, 100, n * 100}, cells);
      f->m_nFlags1 |= 0x01;
      f->table()->m_nTableId = 77;
      if (prev != nullptr) {
        prev->m_pNextPart = f->table();
        f->table()->m_pPrevPart = prev;
      }
      prev = f->table();
      out.push_back(f);
    }
    return out;
  }
  uint16_t objectProp() {
    KwpCharProps p;
    p.kind = kKwpCharObject;
    return static_cast<uint16_t>(charPool().findOrAdd(p));
  }
  // A line in the cell's text anchoring the frames (ids), after an 'x'.
  KwpLine* anchorIn(KwpCell* cell, std::initializer_list<int32_t> ids) {
    KwpLine* l = makeLine(std::string(1 + ids.size(), 'x').c_str());
    int32_t i = 1;
    for (int32_t id : ids) {
      l->getAt(i)->propIndex = objectProp();
      l->getAt(i++)->code = static_cast<uint16_t>(id);
    }
    l->setFlag(kKwpLineHasObjects, 1);
    cell->m_pFrame->linkedText()->append(l);
    return l;
  }
  // Puts a table frame among the document's frames (its anchors resolve).
  KwpFrame* registered(KwpFrame* f) {
    doc()->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
    return f;
  }
};

// Rows are walked, counted and addressed over all parts, an empty part
// skipped.
TEST_F(KwpTableRowsTest, RowsOverTheParts) {
  std::vector<KwpFrame*> f = parts({2, 1, 0, 2});
  KwpTable* p1 = f[0]->table();
  KwpTable* p2 = f[1]->table();
  KwpTable* p4 = f[3]->table();
  KwpRow* rows[] = {p1->getRowAt(0), p1->getRowAt(1), p2->getRowAt(0), p4->getRowAt(0),
                    p4->getRowAt(1)};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(KwpTableSelection::nextRow(rows[i]), i < 4 ? rows[i + 1] : nullptr);
    EXPECT_EQ(KwpTableSelection::prevRow(rows[i]), i > 0 ? rows[i - 1] : nullptr);
    EXPECT_EQ(KwpTableSelection::rowIndex(rows[i]), i);
    EXPECT_EQ(KwpTableSelection::rowIndexFromStart(rows[i]), i);
    KwpCellAddr a;
    KwpTableSelection::cellAddress(a, rows[i]->m_pFirstCell);
    EXPECT_EQ(a.row, i);
    EXPECT_EQ(a.cell, 0);
  }
  for (KwpFrame* x : f) EXPECT_EQ(KwpTableSelection::totalRowCount(x->table()), 5);
  EXPECT_EQ(KwpTableSelection::totalRowCount(nullptr), 0);
  EXPECT_EQ(KwpTableSelection::nextRow(nullptr), nullptr);
  EXPECT_EQ(KwpTableSelection::prevRow(nullptr), nullptr);
  EXPECT_EQ(KwpTableSelection::rowIndex(nullptr), -1);
  EXPECT_EQ(KwpTableSelection::rowIndexFromStart(nullptr), -1);
  // A cell left out of its row's list has no index in it.
  KwpCell loose(rows[2]);
  KwpCellAddr a;
  KwpTableSelection::cellAddress(a, &loose);
  EXPECT_EQ(a.row, 2);
  EXPECT_EQ(a.cell, -1);
  KwpTableSelection::cellAddress(a, nullptr);
  EXPECT_EQ(a.row, -1);
  // A row of another table is not found from this one's start.
  KwpFrame* other = makeTable({0, 0, 100, 100}, {{{0, 0, 100, 100}}});
  EXPECT_EQ(KwpTableSelection::rowIndex(other->table()->m_pFirstRow), 0);
  delete other;
  for (KwpFrame* x : f) delete x;
}

// The piece of a cut cell is found by its link among the rows, in tables
// nested in cells too; anchors of frames that are gone leave the text.
TEST_F(KwpTableRowsTest, FindingAPieceCell) {
  KwpFrame* outer = makeTable({0, 0, 200, 200}, {{{0, 0, 100, 100}, {100, 0, 200, 100}},
                                                 {{0, 100, 200, 200}}});
  KwpFrame* nested = registered(makeTable({0, 0, 100, 100}, {{{0, 0, 50, 100}, {50, 0, 100, 100}}}));
  KwpTable* t = outer->table();
  KwpCell* piece = t->getRowAt(1)->getCellAt(0);
  piece->m_nPieceState = 3;
  piece->m_pFrame->m_nPieceLink = 500;
  KwpCell* inner = nested->table()->firstCell()->m_pNext;
  inner->m_nPieceState = 2;
  inner->m_pFrame->m_nPieceLink = 0;  // its own id stands for the link
  KwpLine* line = anchorIn(t->firstCell(), {31000, nested->m_nId});

  KwpTable* where = reinterpret_cast<KwpTable*>(1);
  EXPECT_EQ(KwpTable::findPieceCell(t->m_pFirstRow, 500, doc(), &where), piece);
  EXPECT_EQ(where, t);
  EXPECT_EQ(KwpTable::findPieceCell(t->m_pFirstRow, inner->m_pFrame->m_nId, doc(), &where), inner);
  EXPECT_EQ(where, nested->table());
  // The anchor of the frame that is gone was taken out on the way.
  ASSERT_EQ(line->getCount(), 2);
  EXPECT_EQ(line->getAt(1)->code, nested->m_nId);
  // Whole cells are never answered, nor anything without a document.
  EXPECT_EQ(KwpTable::findPieceCell(t->m_pFirstRow, t->firstCell()->m_pFrame->m_nId, doc(), &where),
            nullptr);
  EXPECT_EQ(where, nullptr);
  EXPECT_EQ(KwpTable::findPieceCell(t->m_pFirstRow, 500, nullptr, nullptr), nullptr);
  EXPECT_EQ(KwpTable::findPieceCell(t->getRowAt(1)->m_pNext, 500, doc(), nullptr), nullptr);

  // Continued cells of a row, with those of the tables nested in it.
  std::vector<KwpCell*> continued;
  t->m_pFirstRow->collectContinuedCells(&continued);
  EXPECT_EQ(continued, std::vector<KwpCell*>{inner});
  continued.clear();
  t->getRowAt(1)->collectContinuedCells(&continued);
  EXPECT_EQ(continued, std::vector<KwpCell*>{piece});
  // A table anchored in its own cell ends the walk.
  anchorIn(nested->table()->firstCell(), {nested->m_nId});
  continued.clear();
  t->m_pFirstRow->collectContinuedCells(&continued);
  EXPECT_FALSE(continued.empty());
  EXPECT_EQ(KwpTable::findPieceCell(t->m_pFirstRow, 4242, doc(), nullptr), nullptr);
  doc()->m_floatFrames.remove(nested);
  delete outer;
}

// Copies of a cell: a clone has its own frame and the source's settings; a
// copy takes the text, the first character's record and the geometry.
TEST_F(KwpTableRowsTest, CopyingCells) {
  KwpFrame* f = makeTable({0, 0, 200, 100}, {{{0, 0, 100, 100}, {100, 0, 200, 100}}});
  KwpCell* src = f->table()->firstCell();
  KwpCell* dst = src->m_pNext;
  src->m_nSpecHeight = 640;
  src->m_nPieceState = 1;
  src->m_borders.left().set(0xFF, 0x0101, 20);
  KwpCellDiagonals d;
  d.init();
  d.mask = 3;
  ASSERT_TRUE(src->setDiagonals(&d));
  src->m_pFrame->m_nFlags0 = static_cast<uint8_t>(src->m_pFrame->m_nFlags0 | 0x04 | 0x10);
  src->m_pFrame->m_textInsets[1] = 77;
  src->m_pFrame->m_nVertical = 1;
  KwpCharProps bold;
  bold.size = 480;
  const uint16_t boldProp = static_cast<uint16_t>(charPool().findOrAdd(bold));
  KwpLine* l1 = makeLine("ab", boldProp);
  l1->m_nParaIndex = 3;
  src->m_pFrame->linkedText()->append(l1);
  src->m_pFrame->linkedText()->append(makeLine("cd"));

  // A clone: the source's settings, its own frame at the source's place,
  // an empty paragraph instead of the source's text.
  KwpCell clone;
  ASSERT_TRUE(clone.cloneFrom(src, true));
  ASSERT_NE(clone.m_pFrame, nullptr);
  EXPECT_NE(clone.m_pFrame, src->m_pFrame);
  EXPECT_NE(clone.m_pFrame->m_nId, src->m_pFrame->m_nId);
  EXPECT_EQ(clone.m_pFrame->m_pCell, &clone);
  EXPECT_EQ(clone.m_pFrame->m_rect, src->m_pFrame->m_rect);
  EXPECT_EQ(clone.m_pFrame->m_textInsets[1], 77);
  EXPECT_EQ(clone.m_pFrame->m_nFlags0 & 0x0C, 0x04);
  EXPECT_EQ(clone.m_pFrame->m_nDirection2, 2);
  KwpLine* cloneLine = KwpFrame::firstLine(clone.m_pFrame);
  ASSERT_NE(cloneLine, nullptr);
  EXPECT_EQ(KwpFrame::lastLine(clone.m_pFrame), cloneLine);
  ASSERT_EQ(cloneLine->getCount(), 1);
  EXPECT_EQ(cloneLine->getAt(0)->code, 10);
  EXPECT_EQ(cloneLine->getAt(0)->propIndex, boldProp);
  EXPECT_EQ(cloneLine->m_nParaIndex, 3);
  EXPECT_EQ(clone.m_nSpecHeight, 640);
  EXPECT_EQ(clone.m_nPieceState, 1);
  EXPECT_EQ(clone.m_pRow, src->m_pRow);
  EXPECT_EQ(clone.m_pNext, nullptr);
  EXPECT_TRUE(clone.m_borders.left().equals(src->m_borders.left()));
  ASSERT_NE(clone.m_pDiagonals, nullptr);
  EXPECT_EQ(clone.m_pDiagonals->mask, 3);
  // Cloned from a cell without diagonals, the clone drops its own.
  ASSERT_TRUE(clone.cloneFrom(dst, false));
  EXPECT_EQ(clone.m_pDiagonals, nullptr);

  // A copy with the text: lines of its own, the first one's records.
  dst->m_pFrame->linkedText()->append(makeLine("zz"));
  ASSERT_TRUE(dst->copyFrom(src, true, true, false, true, nullptr, false, nullptr));
  KwpLine* c1 = KwpFrame::firstLine(dst->m_pFrame);
  ASSERT_NE(c1, nullptr);
  EXPECT_NE(c1, l1);
  EXPECT_EQ(textOf(c1), "ab");
  EXPECT_EQ(textOf(dst->m_pFrame->linkedText()->nextInList(c1)), "cd");
  EXPECT_EQ(c1->m_nParaIndex, 3);
  EXPECT_EQ(c1->getAt(0)->propIndex, boldProp);
  EXPECT_EQ(dst->m_nSpecHeight, 640);
  EXPECT_EQ(dst->m_nPieceState, 0);  // the piece state stays the cell's own
  EXPECT_EQ(dst->m_pFrame->m_rect, KrRect(100, 0, 200, 100));  // geometry not asked for
  EXPECT_EQ(dst->m_pFrame->m_nVertical, 1);
  // With the geometry the rectangle follows.
  ASSERT_TRUE(dst->copyContentFrom(src, false, false, true, false, nullptr, nullptr));
  EXPECT_EQ(dst->m_pFrame->m_rect, src->m_pFrame->m_rect);
  EXPECT_FALSE(dst->copyFrom(dst, true, true, true, true, nullptr, true, nullptr));
  EXPECT_FALSE(dst->copyContentFrom(nullptr, true, true, true, true, nullptr, nullptr));
  delete f;
}

}  // namespace

namespace {

// The height a row needs at a cell: from the line's place, or from the
// character size; a flowing table in body text is bounded by the body's
// text height less the table frame's own margins above and below.
TEST_F(KwpTableTest, RequiredHeightFromTheLineOrTheCharacterSize) {
  KwpFrame* f = makeTable({0, 0, 200, 2000}, {{{0, 0, 200, 2000}}});
  KwpTable* t = f->table();
  KwpCell* c = t->firstCell();
  c->m_pFrame->m_textInsets[1] = 10;
  c->m_pFrame->m_textInsets[3] = 20;
  KwpCharProps big;
  big.size = 480;
  const uint16_t bigProp = static_cast<uint16_t>(charPool().findOrAdd(big));
  KwpLine* l = laidOutLine(100, 40);  // top 140, ascent 40, height 40
  l->getAt(0)->propIndex = bigProp;
  c->m_pFrame->linkedText()->append(l);
  const KwpParaProps& para = doc()->m_paraProps.getAt(l->m_nParaIndex);
  const int32_t spacing = para.spaceBefore + para.spaceAfter;
  const int32_t height = l->getHeight();
  struct Case {
    bool fromSize;
    int32_t expected;
  } cases[] = {
      {false, 140 + 40 + 10 + height + 20 + spacing},
      {true, height + 10 + 480 + 20 + spacing},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.fromSize);
    EXPECT_EQ(c->getRequiredHeight(doc(), true, k.fromSize), k.expected);
  }
  // A character without a record of its own reads the default size.
  l->getAt(0)->propIndex = 0xFFFF;
  EXPECT_EQ(c->getRequiredHeight(doc(), true, true),
            height + 10 + charPool().recordAt(0xFFFF).size + 20 + spacing);

  // Anchored in body text 1000 high (insets 50 and 50), the table's own
  // margins 30 and 70: a minimum of 2000 is held to 800.
  c->m_nSpecHeight = 2000;
  KwpFrame* body = makeFrame(kKwpFrameBody, {makeLine("a")});
  body->m_rect = KrRect(0, 0, 1000, 1000);
  body->m_textInsets[1] = body->m_textInsets[3] = 50;
  f->m_outerMargins[1] = 30;
  f->m_outerMargins[3] = 70;
  f->m_nFlags1 |= 0x01;
  f->m_pAnchorLine = body->linkedText()->first();
  EXPECT_EQ(c->getRequiredHeight(doc(), true), 800);
  // In a text box the box's height bounds it, margins and all.
  KwpFrame* box = makeFrame(kKwpFrameTextBox, {makeLine("b")});
  box->m_rect = KrRect(0, 0, 1000, 900);
  f->m_pAnchorLine = box->linkedText()->first();
  EXPECT_EQ(c->getRequiredHeight(doc(), true), 900);
  f->m_pAnchorLine = nullptr;
  delete box;
  delete body;
  delete f;
}

// Renumbering reads a line only when it changed since layout, holds
// objects or holds marks of the kind (its summary bits); it answers where
// it stopped.
TEST_F(KwpTableTest, RenumberingReadsOnlyTheLinesThatMayHoldTheMarks) {
  KwpCharProps mark;
  mark.kind = kKwpCharMark;
  mark.kindFlags = 4;
  const uint16_t markProp = static_cast<uint16_t>(charPool().findOrAdd(mark));
  KwpFrame* f = makeTable({0, 0, 200, 200}, {{{0, 0, 200, 200}}});
  KwpCell* c = f->table()->firstCell();
  struct Line {
    bool changed;
    int32_t summary;  // selector of the summary bit set, 0 none
    bool renumbered;
  } lines[] = {
      {true, 0, true},                       // not laid out since its change
      {false, 0, false},                     // measured: holds no such mark
      {false, kKwpLineHasMarks4, true},      // measured: holds kind-4 marks
      {false, kKwpLineHasNoteRefs, false},   // note references only
      {false, kKwpLineHasObjects, true},     // objects: read for their text
  };
  std::vector<KwpLine*> made;
  for (const Line& d : lines) {
    KwpLine* l = makeLine("m");
    l->getAt(0)->propIndex = markProp;
    l->getAt(0)->code = 'm';
    l->setFlag(kKwpLineNeedsLayout, d.changed ? 1 : 0);
    if (d.summary != 0) l->setFlag(d.summary, 1);
    c->m_pFrame->linkedText()->append(l);
    made.push_back(l);
  }
  int32_t counter = 1;
  EXPECT_EQ(c->renumberMarks(doc(), 4, &counter), nullptr);
  int32_t next = 1;
  for (size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(made[i]->getAt(0)->code, lines[i].renumbered ? next++ : 'm');
  }
  EXPECT_EQ(counter, next);
  // A later piece is not renumbered at all.
  c->m_nPieceState = 2;
  EXPECT_EQ(c->renumberMarks(doc(), 4, &counter), nullptr);
  EXPECT_EQ(counter, next);
  delete f;
}

// A highlighted cell highlights its table's frame.
TEST_F(KwpTableTest, ACellsHighlightReachesItsTablesFrame) {
  doc()->m_nViewKind = 1;
  KwpFrame* f = makeTable({0, 0, 200, 200}, {{{0, 0, 200, 200}}});
  KwpCell* c = f->table()->firstCell();
  c->setHighlight(true);
  EXPECT_NE(c->m_nStateFlags & 0x04, 0);
  EXPECT_NE(f->m_nViewState & 0x40, 0);
  c->setHighlight(false);
  EXPECT_EQ(c->m_nStateFlags & 0x04, 0);
  EXPECT_EQ(f->m_nViewState & 0x40, 0);
  // A cell of no table keeps the mark to itself.
  KwpCell loose;
  loose.setHighlight(true);
  EXPECT_NE(loose.m_nStateFlags & 0x04, 0);
  delete f;
}

}  // namespace

namespace {

// A split table's marks are renumbered from its first part, once: a later
// part asked to renumber does nothing.
TEST_F(KwpTableTest, OnlyTheFirstPartOfASplitTableRenumbers) {
  KwpCharProps mark;
  mark.kind = kKwpCharMark;
  mark.kindFlags = 1;
  const uint16_t markProp = static_cast<uint16_t>(charPool().findOrAdd(mark));
  KwpFrame* first = makeTable({0, 0, 200, 100}, {{{0, 0, 200, 100}}});
  KwpFrame* second = makeTable({0, 0, 200, 100}, {{{0, 0, 200, 100}}});
  first->m_nFlags1 |= 0x01;
  second->m_nFlags1 |= 0x01;
  first->table()->m_pNextPart = second->table();
  second->table()->m_pPrevPart = first->table();
  for (KwpFrame* f : {first, second}) {
    KwpLine* l = makeLine("m");
    l->getAt(0)->propIndex = markProp;
    f->table()->firstCell()->m_pFrame->linkedText()->append(l);
  }
  int32_t counter = 1;
  second->renumberCellMarks(doc(), 1, &counter);
  EXPECT_EQ(counter, 1);
  first->renumberCellMarks(doc(), 1, &counter);
  EXPECT_EQ(counter, 2);
  first->table()->m_pNextPart = nullptr;
  second->table()->m_pPrevPart = nullptr;
  delete second;
  delete first;
}

}  // namespace
