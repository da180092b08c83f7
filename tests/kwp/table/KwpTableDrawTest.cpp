// Table drawing through a recording painter: which border each edge of
// neighbouring cells is drawn with, that interior edges are drawn once,
// guides for invisible borders while editing, diagonals, the row limit and
// the header rows repeated at the top of a later part.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "image/KrDib.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpLineShape.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/base/KwpTimeSlice.h"
#include "tests/kwp/KwpPaintFixture.h"
#include "tests/kwp/KwpTableBuild.h"
#include "tests/kwp/KwpTimeSliceTestSupport.h"

namespace {

using Lines = std::vector<std::string>;

// Lines with their pen: "x1,y1,x2,y2 w<width> #<colour>".
class LinePainter : public RecordingPainter {
 public:
  Lines lines;
  void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    char s[96];
    std::snprintf(s, sizeof(s), "%d,%d,%d,%d w%d #%06X", x1, y1, x2, y2, m_pPen->m_nWidth,
                  m_pPen->colorRef());
    lines.push_back(s);
  }
  bool has(const std::string& prefix) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  }
  // The pens ("w<width> #<colour>") of the vertical lines at x = at, or of
  // the horizontal lines at y = at, in drawing order.
  Lines along(bool vertical, int at) const {
    Lines out;
    for (const std::string& l : lines) {
      int x1, y1, x2, y2;
      if (std::sscanf(l.c_str(), "%d,%d,%d,%d", &x1, &y1, &x2, &y2) != 4) continue;
      bool hit = vertical ? (x1 == at && x2 == at) : (y1 == at && y2 == at);
      if (hit) out.push_back(l.substr(l.find(' ') + 1));
    }
    return out;
  }
};

class KwpTableDrawTest : public KwpPaintTestBase {
 protected:
  KwpPage* page(int n) { return doc()->m_pages.getAt(n); }

  // Two parts of one table with one header row, the second anchored in a
  // body frame on `second`; answers that body frame.
  KwpFrame* linkHeaderParts(KwpFrame* one, KwpFrame* two, int32_t id, KwpPage* second) {
    KwpTable* a = one->table();
    KwpTable* b = two->table();
    a->m_nTableId = b->m_nTableId = id;
    a->m_nHeaderRow = b->m_nHeaderRow = 1;
    a->m_pNextPart = b;
    b->m_pPrevPart = a;
    one->m_nFlags1 |= 0x01;
    two->m_nFlags1 |= 0x01;
    KwpFrame* body = placed(kKwpFrameBody, second, KrRect(0, 0, 1000, 1000));
    KwpLine* anchor = makeLine("x");
    body->linkedText()->append(anchor);
    two->m_pAnchorLine = anchor;
    return body;
  }

  KwpFrame* makeTable(KwpPage* on, const KrRect& frameRect,
                      const std::vector<std::vector<KrRect>>& rows) {
    KwpFrame* f = placed(kKwpFrameTable, on, frameRect);
    KwpFillTable(doc(), f, on, rows);
    return f;
  }
  static KwpCell* cell(KwpFrame* f, int r, int c) { return f->table()->getRowAt(r)->getCellAt(c); }
  Lines drawn(KwpFrame* f, int32_t yLimit = 0) {
    LinePainter p;
    EXPECT_TRUE(KwpTable::draw(f, &p, &doc()->m_view, nullptr, yLimit));
    return p.lines;
  }
};

TEST_F(KwpTableDrawTest, RefusesWhatItCannotDraw) {
  LinePainter p;
  KwpFrame* empty = placed(kKwpFrameTable, page(1), KrRect(0, 0, 100, 100));
  EXPECT_FALSE(KwpTable::draw(empty, &p, &doc()->m_view, nullptr, 0));  // no rows
  KwpFrame* f = makeTable(page(1), {0, 0, 100, 100}, {{{0, 0, 100, 100}}});
  EXPECT_FALSE(KwpTable::draw(f, nullptr, &doc()->m_view, nullptr, 0));
  EXPECT_FALSE(KwpTable::draw(nullptr, &p, &doc()->m_view, nullptr, 0));
  f->setPage(nullptr, 0);
  EXPECT_FALSE(KwpTable::draw(f, &p, &doc()->m_view, nullptr, 0));  // no page, no document
  EXPECT_TRUE(p.lines.empty());
  delete empty;
  delete f;
}

TEST_F(KwpTableDrawTest, InteriorEdgesAreDrawnOnce) {
  // Two by two cells; one twip is one pixel, so width 5 is five pixels.
  KwpFrame* f = makeTable(
      page(1), {0, 0, 200, 200},
      {{{0, 0, 100, 100}, {100, 0, 200, 100}}, {{0, 100, 100, 200}, {100, 100, 200, 200}}});
  Lines l = drawn(f);
  LinePainter p;
  p.lines = l;
  // Vertical lines at x = 100 and horizontal lines at y = 100 come from
  // the later cells only: once per row and once per column.
  EXPECT_EQ(p.along(true, 100).size(), 2u) << ::testing::PrintToString(l);
  EXPECT_EQ(p.along(false, 100).size(), 2u) << ::testing::PrintToString(l);
  // Thin single lines meeting at a corner overlap by half a width: the
  // outer left edge reaches past the top and bottom corners.
  EXPECT_TRUE(p.has("0,-1,0,103 ")) << ::testing::PrintToString(l);
  // Four cells: two left edges at the table, two shared, four tops, two
  // right edges and two bottoms at the table's outer edges.
  EXPECT_EQ(l.size(), 12u) << ::testing::PrintToString(l);
  for (const std::string& s : l) EXPECT_NE(s.find(" w5 #000000"), std::string::npos) << s;
  delete f;
}

// Every border segment is stroked through the environment's line shape: it
// ends holding the last segment's ends and pen colour; without the shape the
// table draws the very same lines.
TEST_F(KwpTableDrawTest, BordersAreStrokedThroughTheEnvironmentsLineShape) {
  KwpFrame* f = makeTable(
      page(1), {0, 0, 200, 200},
      {{{0, 0, 100, 100}, {100, 0, 200, 100}}, {{0, 100, 100, 200}, {100, 100, 200, 200}}});
  KwpLineShape* shape = env()->m_pLineShape;
  ASSERT_NE(shape, nullptr);
  shape->setPoints(KrPoint(-1, -1), KrPoint(-1, -1));
  shape->m_line.m_crColor = 0x123456;
  LinePainter through;
  ASSERT_TRUE(KwpTable::draw(f, &through, &doc()->m_view, nullptr, 0));
  ASSERT_FALSE(through.lines.empty());
  int x1, y1, x2, y2;
  ASSERT_EQ(std::sscanf(through.lines.back().c_str(), "%d,%d,%d,%d", &x1, &y1, &x2, &y2), 4);
  EXPECT_EQ(shape->m_start.x, x1);
  EXPECT_EQ(shape->m_start.y, y1);
  EXPECT_EQ(shape->m_end.x, x2);
  EXPECT_EQ(shape->m_end.y, y2);
  EXPECT_EQ(shape->m_line.m_crColor, 0u);  // the border's black

  env()->m_pLineShape = nullptr;
  LinePainter here;
  EXPECT_TRUE(KwpTable::draw(f, &here, &doc()->m_view, nullptr, 0));
  env()->m_pLineShape = shape;
  EXPECT_EQ(here.lines, through.lines);
  delete f;
}

TEST_F(KwpTableDrawTest, SharedEdgesUseTheChosenBorder) {
  KwpFrame* f = makeTable(page(1), {0, 0, 200, 200},
                          {{{0, 0, 100, 100}, {100, 0, 200, 100}}, {{0, 100, 200, 200}}});
  // Side by side: the neighbour's right border (width 5) wins over the own
  // left border of width 10, as any positive width selects it.
  cell(f, 0, 0)->m_borders.right().set(0x0000FF, 0x0101, 5);
  cell(f, 0, 1)->m_borders.left().set(0x00FF00, 0x0101, 10);
  // Stacked: the lower top border of width 10 wins over the upper bottom.
  cell(f, 0, 0)->m_borders.bottom().set(0x111111, 0x0101, 5);
  cell(f, 1, 0)->m_borders.top().set(0x222222, 0x0101, 10);
  LinePainter p;
  p.lines = drawn(f);
  EXPECT_EQ(p.along(true, 100), (Lines{"w5 #0000FF"})) << ::testing::PrintToString(p.lines);
  EXPECT_EQ(p.along(false, 100), (Lines{"w10 #222222", "w10 #222222"}))
      << ::testing::PrintToString(p.lines);
  // Equal widths and kinds: the greater colour value wins.
  cell(f, 1, 0)->m_borders.top().set(0x000010, 0x0101, 5);
  cell(f, 0, 1)->m_borders.bottom().set(0x000020, 0x0101, 5);
  p.lines = drawn(f);
  EXPECT_EQ(p.along(false, 100), (Lines{"w5 #111111", "w5 #000020"}))
      << ::testing::PrintToString(p.lines);
  delete f;
}

TEST_F(KwpTableDrawTest, InvisibleBordersShowAsGuidesWhileEditing) {
  KwpFrame* f = makeTable(page(1), {0, 0, 100, 100}, {{{0, 0, 100, 100}}});
  KwpCell* c = cell(f, 0, 0);
  for (KwpBorder& b : c->m_borders.m_sides) b.set(kKwpNoColour, 0x0101, 5);
  EXPECT_TRUE(drawn(f).empty());
  doc()->m_view.pointerState = 3;
  Lines l = drawn(f);
  EXPECT_EQ(l.size(), 4u);
  for (const std::string& s : l) EXPECT_NE(s.find(" w5 #CCCCCC"), std::string::npos) << s;
  doc()->m_view.pointerState = 0;
  // Width 0 and line type 0 are not drawn either.
  c->m_borders.left().set(0, 0x0101, 0);
  c->m_borders.top().set(0, 0, 5);
  EXPECT_TRUE(drawn(f).empty());
  delete f;
}

TEST_F(KwpTableDrawTest, Diagonals) {
  KwpFrame* f = makeTable(page(1), {0, 0, 100, 100}, {{{0, 0, 100, 100}}});
  KwpCell* c = cell(f, 0, 0);
  for (KwpBorder& b : c->m_borders.m_sides) b.set(kKwpNoColour, 0x0101, 5);
  KwpCellDiagonals d;
  d.init();
  d.rising.set(0x0000AA, 0x0101, 5);
  d.falling.set(0x0000BB, 0x0101, 5);
  d.mask = 3;
  ASSERT_TRUE(c->setDiagonals(&d));
  EXPECT_EQ(drawn(f), (Lines{"0,0,100,100 w5 #0000BB", "100,0,0,100 w5 #0000AA"}));
  d.mask = 1;
  ASSERT_TRUE(c->setDiagonals(&d));
  EXPECT_EQ(drawn(f), (Lines{"100,0,0,100 w5 #0000AA"}));
  d.mask = 3;
  d.falling.lineType = 0;  // present but no line
  ASSERT_TRUE(c->setDiagonals(&d));
  EXPECT_EQ(drawn(f), (Lines{"100,0,0,100 w5 #0000AA"}));
  delete f;
}

TEST_F(KwpTableDrawTest, RowsBelowTheLimitAreLeftOut) {
  KwpFrame* f = makeTable(page(1), {0, 0, 100, 300},
                          {{{0, 0, 100, 100}}, {{0, 100, 100, 200}}, {{0, 200, 100, 300}}});
  LinePainter p;
  p.lines = drawn(f, 100);
  // Only the first row, closed by its bottom at the limit.
  for (const std::string& s : p.lines) {
    int x1, y1, x2, y2;
    std::sscanf(s.c_str(), "%d,%d,%d,%d", &x1, &y1, &x2, &y2);
    EXPECT_LE(std::max(y1, y2), 100 + 3) << s;
  }
  EXPECT_EQ(p.along(false, 100).size(), 1u) << ::testing::PrintToString(p.lines);
  delete f;
}

// The text of a cell held to its height (its first line may be taller than
// the cell) is drawn inside the cell's rectangle; other cells are not
// clipped, and the painter's clip is given back after the cell.
TEST_F(KwpTableDrawTest, TheTextOfACellHeldToItsHeightIsClippedToTheCell) {
  class ClipPainter : public LinePainter {
   public:
    std::vector<KrRect> clips;
    void setClipRect(const KrRect* rect) override {
      if (rect != nullptr) clips.push_back(*rect);
      LinePainter::setClipRect(rect);
    }
  };
  KwpFrame* f = makeTable(page(1), {0, 0, 200, 200}, {{{0, 0, 100, 100}, {100, 0, 200, 100}}});
  KwpCell* held = cell(f, 0, 1);
  held->m_nHeightFlags |= 1;
  ClipPainter p;
  const KrRect before = p.getClipRect();
  EXPECT_TRUE(KwpTable::draw(f, &p, &doc()->m_view, nullptr, 0));
  KrRect dev;
  held->m_pFrame->getDeviceRect(&dev);
  ASSERT_EQ(p.clips.size(), 2u);  // set for the held cell, then given back
  EXPECT_EQ(p.clips[0].left, dev.left);
  EXPECT_EQ(p.clips[0].top, dev.top);
  EXPECT_EQ(p.clips[0].right, dev.right);
  EXPECT_EQ(p.clips[0].bottom, dev.bottom);
  EXPECT_EQ(p.getClipRect().left, before.left);
  EXPECT_EQ(p.getClipRect().bottom, before.bottom);
  delete f;
}

TEST_F(KwpTableDrawTest, SpentBudgetAbandonsTheTableQuietly) {
  std::vector<std::vector<KrRect>> rows;
  for (int i = 0; i < 50; ++i) rows.push_back({{0, i * 100, 100, i * 100 + 100}});
  KwpFrame* f = makeTable(page(1), {0, 0, 100, 5000}, rows);
  LinePainter p;
  bool result = false;
  bool stopped = KwpRunUnderBudget(
      context(), 3000, [&] { result = KwpTable::draw(f, &p, &doc()->m_view, nullptr, 0); });
  EXPECT_FALSE(stopped);  // the table's own frame took the unwinding
  EXPECT_TRUE(result);
  EXPECT_FALSE(p.lines.empty());
  EXPECT_LT(p.lines.size(), 40u);  // far fewer than the 50 rows take
  delete f;
}

TEST_F(KwpTableDrawTest, LaterPartRepeatsTheHeaderRows) {
  ASSERT_NE(page(1), nullptr);
  KwpPage* second = new KwpPage(nullptr);
  doc()->m_pages.insertAfter(1, second, true);
  ASSERT_EQ(page(2), second);
  // Part one: a header row and a body row; part two on page 2 leaves room
  // for the header (its frame starts 100 above its first cell).
  KwpFrame* one =
      makeTable(page(1), {0, 100, 200, 300}, {{{0, 100, 200, 200}}, {{0, 200, 200, 300}}});
  KwpFrame* two = makeTable(second, {0, 300, 200, 500}, {{{0, 400, 200, 500}}});
  KwpTable* a = one->table();
  KwpTable* b = two->table();
  KwpFrame* body = linkHeaderParts(one, two, 7, second);
  cell(one, 0, 0)->m_borders.top().set(0x0000EE, 0x0101, 5);

  LinePainter p;
  ASSERT_TRUE(KwpTable::draw(two, &p, &doc()->m_view, nullptr, 0));
  // The header's top line is drawn at this part's top, moved by 200.
  EXPECT_EQ(p.along(false, 300), (Lines{"w5 #0000EE"})) << ::testing::PrintToString(p.lines);
  EXPECT_EQ(p.along(false, 400).size(), 1u);  // the header's bottom (the limit)
  // The first part's rows and frame are back where they were.
  EXPECT_EQ(cell(one, 0, 0)->getTop(), 100);
  EXPECT_EQ(cell(one, 1, 0)->getTop(), 200);
  EXPECT_EQ(one->m_rect.top, 100);
  EXPECT_EQ(one->storedPage(), page(1));
  EXPECT_EQ(cell(one, 0, 0)->m_pFrame->storedPage(), page(1));
  // The first part itself draws no header copy.
  LinePainter q;
  ASSERT_TRUE(KwpTable::draw(one, &q, &doc()->m_view, nullptr, 0));
  EXPECT_EQ(q.along(false, 100), (Lines{"w5 #0000EE"}));
  EXPECT_TRUE(q.along(false, 400).empty());
  a->m_pNextPart = nullptr;
  b->m_pPrevPart = nullptr;
  delete one;
  delete two;
  delete body;
}

}  // namespace

namespace {

TEST_F(KwpTableDrawTest, RepeatedHeaderMeetsTheRowBelowItAtItsCorners) {
  ASSERT_NE(page(1), nullptr);
  KwpPage* second = new KwpPage(nullptr);
  doc()->m_pages.insertAfter(1, second, true);
  // Two columns. The header's right cell has equal bottom and left borders
  // wider than two pixels: its bottom line's left end goes inward (right)
  // when a body cell below starts at its left edge, outward otherwise.
  KwpFrame* one = makeTable(page(1), {0, 100, 200, 300},
                            {{{0, 100, 100, 200}, {100, 100, 200, 200}},
                             {{0, 200, 100, 300}, {100, 200, 200, 300}}});
  KwpFrame* two = makeTable(second, {0, 300, 200, 500}, {{{0, 400, 100, 500}, {100, 400, 200, 500}}});
  KwpTable* a = one->table();
  KwpTable* b = two->table();
  KwpFrame* body = linkHeaderParts(one, two, 9, second);
  KwpCell* head = cell(one, 0, 1);
  head->m_borders.left().set(0x0000EE, 0x0101, 60);
  head->m_borders.bottom().set(0x0000EE, 0x0101, 60);

  // In the first part: inward by half the left width.
  LinePainter q;
  ASSERT_TRUE(KwpTable::draw(one, &q, &doc()->m_view, nullptr, 200));
  bool inFirst = q.has("202,200,130,200 w60");
  EXPECT_TRUE(inFirst) << ::testing::PrintToString(q.lines);
  // Repeated on page 2 (moved down by 200), it meets the moved body row the
  // same way.
  LinePainter p;
  ASSERT_TRUE(KwpTable::draw(two, &p, &doc()->m_view, nullptr, 0));
  EXPECT_TRUE(p.has("202,400,130,400 w60")) << ::testing::PrintToString(p.lines);
  // Everything is back in place.
  EXPECT_EQ(cell(one, 1, 1)->getTop(), 200);
  EXPECT_EQ(cell(one, 1, 1)->m_pFrame->storedPage(), page(1));
  a->m_pNextPart = nullptr;
  b->m_pPrevPart = nullptr;
  delete one;
  delete two;
  delete body;
}

TEST_F(KwpTableDrawTest, TenThousandColumnsDrawInOnePass) {
  // Hostile width: one row of 10,000 cells of 2 twips each.
  std::vector<KrRect> cells;
  for (int i = 0; i < 10000; ++i) cells.push_back({i * 2, 0, i * 2 + 2, 100});
  KwpFrame* f = makeTable(page(1), {0, 0, 20000, 100}, {cells});
  doc()->m_view.pointerState = 15;  // rendering a page image: every cell is in the area
  LinePainter p;
  ASSERT_TRUE(KwpTable::draw(f, &p, &doc()->m_view, nullptr, 0));
  // Each cell's left, top and bottom; the last cell's right. Every cell is
  // a neighbour of the one before it, so each shared edge is drawn once.
  EXPECT_EQ(p.lines.size(), 10000u * 3 + 1);
  doc()->m_view.pointerState = 0;
  delete f;
}

}  // namespace

// Double, thick-thin and triple borders reach the pen with their strokes and
// at least the width that shows them apart; they were drawn as one thin line.
TEST_F(KwpTableDrawTest, MultiStrokeBordersKeepTheirStrokes) {
  struct PenPainter : RecordingPainter {
    Lines pens;
    void drawLine(int32_t, int32_t, int32_t, int32_t) override {
      pens.push_back("c" + std::to_string(m_pPen->m_nCompound) + " w" + std::to_string(m_pPen->m_nWidth));
    }
  };
  const struct {
    uint32_t lineType;
    int32_t width;
    const char* pen;
  } kCases[] = {
      {0x0101, 1, "c1 w1"}, {0x0201, 1, "c2 w3"}, {0x0301, 2, "c3 w4"},
      {0x0401, 1, "c4 w4"}, {0x0501, 1, "c5 w6"}, {0x0201, 8, "c2 w8"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pen);
    KwpFrame* f = makeTable(page(1), {0, 0, 100, 100}, {{{0, 0, 100, 100}}});
    for (KwpBorder& b : cell(f, 0, 0)->m_borders.m_sides) b.set(0, c.lineType, c.width);
    for (bool throughShape : {true, false}) {
      KwpLineShape* shape = env()->m_pLineShape;
      if (!throughShape) env()->m_pLineShape = nullptr;
      PenPainter p;
      EXPECT_TRUE(KwpTable::draw(f, &p, &doc()->m_view, nullptr, 0));
      env()->m_pLineShape = shape;
      ASSERT_EQ(p.pens.size(), 4u) << throughShape;
      for (const std::string& s : p.pens) EXPECT_EQ(s, c.pen) << throughShape;
    }
    delete f;
  }
}
