// Drawing objects on a view with frozen panes (each cut at its own pane,
// one across the boundary drawn whole over every pane it reaches), the
// shadows of chart frames with their spread, and the selection frames of
// turned objects, read back from small RGB565 targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "font/FontTestFixture.h"
#include "sheet/XlsxDrawingFixture.h"
#include "sheet/XlsxFixture.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/paint/rclist.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/paint/xlsSheetWindow.h"

namespace {

constexpr uint32_t kWhite = 0xF8FCF8;  // white after RGB565

bool Near(uint32_t a, uint32_t b) {
  for (int s = 0; s <= 16; s += 8) {
    const int32_t d = static_cast<int32_t>((a >> s) & 0xFF) - static_cast<int32_t>((b >> s) & 0xFF);
    if (d > 12 || d < -12) return false;
  }
  return true;
}

std::string Row(int32_t r, const std::string& cells) {
  return "<row r=\"" + std::to_string(r) + "\" ht=\"20\" customHeight=\"1\">" + cells + "</row>";
}
std::string Str(const char* ref, int32_t style) {
  return std::string("<c r=\"") + ref + "\" t=\"inlineStr\" s=\"" + std::to_string(style) + "\"><is><t></t></is></c>";
}

// A1 red, J1 green, A50 blue, J50 red; every row 20 points high.
const char* const kFills =
    "<fills count=\"5\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill>"
    "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFF0000\"/></patternFill></fill>"
    "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FF00FF00\"/></patternFill></fill>"
    "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FF0000FF\"/></patternFill></fill></fills>"
    "<cellXfs count=\"4\"><xf fillId=\"0\"/><xf fillId=\"2\"/><xf fillId=\"3\"/><xf fillId=\"4\"/></cellXfs>";

// Two frozen rows and one frozen column, the scrolling panes from J50.
std::string FrozenSheet() {
  std::string rows;
  for (int32_t r = 1; r <= 60; ++r) {
    std::string cells;
    if (r == 1) cells = Str("A1", 1) + Str("J1", 2);
    if (r == 50) cells = Str("A50", 3) + Str("J50", 1);
    rows += Row(r, cells);
  }
  return "<sheetViews><sheetView><pane xSplit=\"1\" ySplit=\"2\" topLeftCell=\"J50\" state=\"frozen\"/>"
         "</sheetView></sheetViews><cols><col min=\"1\" max=\"16\" width=\"10.5\" customWidth=\"1\"/></cols>"
         "<sheetData>" +
         rows + "</sheetData>";
}

std::string Rect(int id, const char* rgb, const char* xfrm = "") {
  return xlsxdraw::Shape(id, "r", std::string(xfrm) + "<a:prstGeom prst=\"rect\"/><a:solidFill><a:srgbClr val=\"" +
                                      rgb + "\"/></a:solidFill><a:ln><a:noFill/></a:ln>");
}

class ObjectPanePaint : public FontEngineFixture {
 protected:
  void TearDown() override {
    book_.reset();
    FontEngineFixture::TearDown();
  }
  xlsSheet* load(const std::string& anchors, bool frozen, bool rightToLeft = false) {
    XlsxFixture f = xlsxdraw::WithDrawing(anchors);
    f.styles = kFills;
    if (frozen) f.sheets[0].replace(0, std::string("<sheetData/>").size(), FrozenSheet());
    if (rightToLeft) f.sheets[0].replace(f.sheets[0].find("<sheetView>"), 11, "<sheetView rightToLeft=\"1\">");
    book_ = std::make_unique<OpenBook>();
    EXPECT_TRUE(book_->readFirstSheet(f.build()));
    return book_->book->getSheet(0);
  }
  xlsSheet* sheet() { return book_->book->getSheet(0); }
  // The frozen view from the window's first row and column, 600 x 300.
  void paintPanes() {
    KrPainter& p = target(600, 300);
    painter_.attach(book_->book.get(), sheet());
    painter_.setDevice(96, 96, 10000);
    xlsPainter::PaneOrigin origin;
    origin.firstRow = sheet()->getWindow()->getFirstRow();
    origin.firstCol = sheet()->getWindow()->getFirstCol();
    ASSERT_TRUE(painter_.paintPanes(&p, xlsRange(0, 0, 60, 14), 0, 0, nullptr, origin));
  }
  // A1:H12 without panes.
  void paintPlain() {
    KrPainter& p = target(600, 300);
    painter_.attach(book_->book.get(), sheet());
    painter_.setDevice(96, 96, 10000);
    ASSERT_TRUE(painter_.paint(&p, xlsRange(0, 0, 11, 7), 0, 0, nullptr));
  }
  KrRect cell(int32_t row, int32_t col) const {
    const rclist* rows = painter_.layoutOf(true);
    const rclist* cols = painter_.layoutOf(false);
    const int32_t ri = rows->find(row), ci = cols->find(col);
    EXPECT_TRUE(ri >= 0 && ci >= 0) << row << "," << col << " is not laid out";
    if (ri < 0 || ci < 0) return KrRect(0, 0, 0, 0);
    return KrRect(cols->at(ci).startPx, rows->at(ri).startPx, cols->at(ci).endPx, rows->at(ri).endPx);
  }
  uint32_t pixel(int32_t x, int32_t y) const {
    const auto* row = m_dib->bits() + static_cast<size_t>(y) * m_dib->bytesPerLine(32);
    const uint16_t v = reinterpret_cast<const uint16_t*>(row)[x];
    return (((v >> 11) << 3) << 16) | ((((v >> 5) & 63) << 2) << 8) | ((v & 31) << 3);
  }
  uint32_t centre(int32_t row, int32_t col) const {
    const KrRect b = cell(row, col);
    return pixel((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  }
  xlsSheetObj* object(int32_t i) { return sheet()->getObjects()->at(i); }

  std::unique_ptr<OpenBook> book_;
  xlsPainter painter_;
};

// Each object is drawn once, placed in the pane its anchor starts in. One
// that stays in its pane is cut there; one that reaches past the frozen
// end keeps its size from where it starts and lies over the scrolling
// cells too (rows 3-5 of an anchor from row 1 take the place of rows
// 50-52, which are as high), cut only at its own side of a boundary it
// does not cross.
TEST_F(ObjectPanePaint, ObjectsAcrossTheFrozenBoundaryKeepTheirSizeOverEveryPane) {
  static const struct {
    const char* what;
    int c1, r1, c2, r2;
    int32_t pane;
    bool crossesRows, crossesCols;
    struct {
      int32_t row, col;
      bool covered;
    } cells[5];
  } kCases[] = {
      {"down from A1", 0, 0, 1, 5, 0, true, false,
       {{0, 0, true}, {49, 0, true}, {51, 0, true}, {52, 0, false}, {49, 9, false}}},
      {"across from A1", 0, 0, 3, 1, 0, false, true,
       {{0, 0, true}, {0, 9, true}, {0, 10, true}, {0, 11, false}, {49, 9, false}}},
      {"both ways from A1", 0, 0, 2, 4, 0, true, true,
       {{0, 0, true}, {0, 9, true}, {49, 0, true}, {49, 9, true}, {51, 10, false}}},
      // From I1, which lies scrolled away under column A: the part left of
      // the frozen end stays hidden, the rest runs down over the scrolling rows.
      {"down from I1", 8, 0, 10, 5, 1, true, false,
       {{0, 0, false}, {49, 0, false}, {0, 9, true}, {49, 9, true}, {52, 9, false}}},
      // Wholly in the scrolling cells, partly under the frozen rows: cut there.
      {"scrolling from J48", 9, 47, 10, 51, 3, false, false,
       {{1, 9, false}, {49, 9, true}, {50, 9, true}, {51, 9, false}, {49, 0, false}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    load(xlsxdraw::TwoCell(Rect(2, "00FFFF"), c.c1, c.r1, c.c2, c.r2), true);
    paintPanes();
    xlsPainter::ObjectPlacement place;
    ASSERT_TRUE(painter_.placeObject(object(0), KrRect(0, 0, 600, 300), 0, 0, &place));
    EXPECT_EQ(place.pane, c.pane);
    EXPECT_EQ(place.crossesRows, c.crossesRows);
    EXPECT_EQ(place.crossesCols, c.crossesCols);
    EXPECT_EQ(place.bandCount, 1);
    for (const auto& k : c.cells) {
      EXPECT_EQ(Near(centre(k.row, k.col), 0x00FFFF), k.covered) << k.row << "," << k.col;
    }
    book_.reset();
  }
}

// The first paint after a zoom change draws from the sheet's objects, not
// the items: a crossing object is placed and cut there as the next paint
// (from the items made after it) places it.
TEST_F(ObjectPanePaint, TheFirstPaintAfterAZoomChangePlacesCrossingObjectsAsTheItemsDo) {
  load(xlsxdraw::TwoCell(Rect(2, "00FFFF"), 0, 0, 2, 4), true);
  paintPanes();
  KrPainter& p = target(600, 300);
  painter_.setDevice(96, 96, 15000);
  ASSERT_TRUE(painter_.zoomChanged());
  xlsPainter::PaneOrigin origin;
  origin.firstRow = sheet()->getWindow()->getFirstRow();
  origin.firstCol = sheet()->getWindow()->getFirstCol();
  auto snapshot = [&] {
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < 300; y += 3) {
      for (int32_t x = 0; x < 600; x += 3) out.push_back(pixel(x, y));
    }
    return out;
  };
  ASSERT_TRUE(painter_.paintPanes(&p, xlsRange(0, 0, 60, 14), 0, 0, nullptr, origin));
  EXPECT_FALSE(painter_.zoomChanged());
  // Over all four panes.
  for (const auto& k : {std::pair<int32_t, int32_t>{0, 0}, {0, 9}, {49, 0}, {49, 9}}) {
    EXPECT_TRUE(Near(centre(k.first, k.second), 0x00FFFF)) << k.first << "," << k.second;
  }
  const std::vector<uint32_t> afterZoom = snapshot();
  p.fillSolidRect(0, 0, 600, 300, 0);
  ASSERT_TRUE(painter_.paintPanes(&p, xlsRange(0, 0, 60, 14), 0, 0, nullptr, origin));
  EXPECT_TRUE(snapshot() == afterZoom);
}

// Right to left the frozen column stands at the right edge: an object
// from A1 across the boundary runs on leftwards over J and K, one from I1
// (scrolled away under A) shows only left of A.
TEST_F(ObjectPanePaint, RightToLeftCrossingObjectsRunOverTheScrollingColumns) {
  static const struct {
    const char* what;
    int c1, r1, c2, r2;
    bool crossesCols;
    struct {
      int32_t row, col;
      bool covered;
    } cells[4];
  } kCases[] = {
      {"across from A1", 0, 0, 3, 1, true, {{0, 0, true}, {0, 9, true}, {0, 10, true}, {0, 11, false}}},
      {"from I1", 8, 0, 10, 1, false, {{0, 0, false}, {0, 9, true}, {0, 10, false}, {49, 9, false}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    load(xlsxdraw::TwoCell(Rect(2, "00FFFF"), c.c1, c.r1, c.c2, c.r2), true, true);
    paintPanes();
    ASSERT_TRUE(painter_.layoutOf(false)->isMirrored());
    xlsPainter::ObjectPlacement place;
    ASSERT_TRUE(painter_.placeObject(object(0), KrRect(0, 0, 600, 300), 0, 0, &place));
    EXPECT_EQ(place.crossesCols, c.crossesCols);
    EXPECT_FALSE(place.crossesRows);
    for (const auto& k : c.cells) {
      EXPECT_EQ(Near(centre(k.row, k.col), 0x00FFFF), k.covered) << k.row << "," << k.col;
    }
    book_.reset();
  }
}

// With a scroll shift pending across and down, an object across the
// boundary is cut at the union of the frozen columns' strip and the frozen
// rows' strip; a single shift keeps the other band whole, and so the whole
// cell area.
TEST_F(ObjectPanePaint, APendingShiftCutsACrossingObjectAtTheFrozenBands) {
  load(xlsxdraw::TwoCell(Rect(2, "00FFFF"), 0, 0, 3, 5), true);
  paintPanes();
  const rclist* rows = painter_.layoutOf(true);
  const rclist* cols = painter_.layoutOf(false);
  const int32_t fx = cols->getFrozenEndPx(), fy = rows->getFrozenEndPx();
  const int32_t l = cols->getStartPx(), t = rows->getStartPx(), r = cols->getEndPx(), b = rows->getEndPx();
  static const struct {
    int32_t shiftX, shiftY;
    int32_t bands;
  } kCases[] = {{0, 0, 1}, {4, 0, 1}, {0, -4, 1}, {4, 4, 2}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "shift " << c.shiftX << "," << c.shiftY);
    xlsPainter::ObjectPlacement place;
    ASSERT_TRUE(painter_.placeObject(object(0), KrRect(0, 0, 600, 300), c.shiftX, c.shiftY, &place));
    ASSERT_EQ(place.bandCount, c.bands);
    // What the union of the bands holds: every cell, or both frozen
    // strips for shifts both ways.
    auto inside = [&](int32_t x, int32_t y) {
      const bool inFrozenCols = x < fx, inFrozenRows = y < fy;
      if (x < l || x >= r || y < t || y >= b) return false;
      if (c.shiftX != 0 && c.shiftY != 0) return inFrozenCols || inFrozenRows;
      return true;
    };
    KrPainter& p = target(600, 300);
    painter_.withObjectClip(&p, place, [&] { p.fillSolidRect(0, 0, 600, 300, 0x0000FF); });
    const int32_t xs[] = {fx - 5, fx + 5, std::min(r, 600) - 2}, ys[] = {fy - 5, fy + 5, std::min(b, 300) - 2};
    for (int32_t x : xs) {
      for (int32_t y : ys) {
        EXPECT_EQ(Near(pixel(x, y), 0xFF0000), inside(x, y)) << x << "," << y;
      }
    }
  }
}

// The spread a frame's shadow grows by: by the line's width in pixels (8
// and more take the last pair), each value times the zoom, 1 below a
// product of 10,000.
TEST(ObjectShadowSpread, FollowsTheLineWidthAndTheZoom) {
  static const struct {
    int32_t widthPx, zoom;
    int32_t across, down;
  } kCases[] = {
      {0, 10000, 3, 3},  {1, 10000, 3, 5},   {2, 10000, 3, 10}, {3, 10000, 5, 3},  {4, 10000, 5, 5},
      {5, 10000, 5, 10}, {6, 10000, 10, 3},  {7, 10000, 10, 5}, {8, 10000, 10, 10}, {25, 10000, 10, 10},
      {-2, 10000, 3, 3}, {8, 5000, 5, 5},    {4, 20000, 10, 10}, {2, 40000, 12, 40}, {0, 3333, 1, 1},
      {0, 3334, 1, 1},   {6, 1000, 1, 1},    {6, 2000, 2, 1},
  };
  for (const auto& c : kCases) {
    int32_t across = -1, down = -1;
    xlsPainter::ShadowSpread(c.widthPx, c.zoom, &across, &down);
    EXPECT_EQ(across, c.across) << c.widthPx << " px at " << c.zoom;
    EXPECT_EQ(down, c.down) << c.widthPx << " px at " << c.zoom;
  }
}

// A chart frame with a shadow: the shadow lies under the frame moved by
// its offsets, filled in the shadow's colour when the frame has a fill and
// outlined one pixel wide when it has none; a frame without one, or any
// other object, casts none. The shadow's rectangle is the moved frame
// grown by the spread and kept out of the heading bands.
TEST_F(ObjectPanePaint, ChartFrameShadowsFollowTheirOffsetsAndTheFramesFill) {
  static const struct {
    const char* what;
    uint8_t shadow;
    int32_t fillPattern;
    int32_t dx, dy;  // twips
  } kCases[] = {
      {"filled", 1, 1, 90, 60},
      {"outlined", 1, 0, 90, 60},
      {"up and left", 1, 1, -90, -60},
      {"none", 0, 1, 90, 60},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    load("", false);
    auto* frame = new xlsChartFrame(sheet());
    frame->anchor.col1 = 2;
    frame->anchor.row1 = 3;
    frame->anchor.col2 = 4;
    frame->anchor.row2 = 7;
    frame->anchorKind = 2;
    frame->hasShadow = c.shadow;
    frame->shadowDx = c.dx;
    frame->shadowDy = c.dy;
    frame->shadowColour = 0x00FF00;
    frame->getFillFormat()->setPattern(c.fillPattern);
    ASSERT_TRUE(sheet()->getObjects()->add(frame));
    paintPlain();
    KrRect rect;
    ASSERT_TRUE(painter_.objectRect(frame, &rect));
    const int32_t dx = c.dx * 96 / 1440, dy = c.dy * 96 / 1440;
    const KrRect moved(rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy);
    const int32_t midX = (moved.left + moved.right) / 2, midY = (moved.top + moved.bottom) / 2;
    const bool filled = c.shadow != 0 && c.fillPattern != 0;
    EXPECT_EQ(Near(pixel(midX, midY), 0x00FF00), filled);
    EXPECT_EQ(Near(pixel(moved.left, midY), 0x00FF00), c.shadow != 0);
    // The outline runs one pixel inside the moved frame's right and bottom.
    EXPECT_EQ(Near(pixel(midX, moved.bottom - 2), 0x00FF00), c.shadow != 0);
    EXPECT_EQ(Near(pixel(moved.right - 2, midY), 0x00FF00), c.shadow != 0);
    EXPECT_EQ(Near(pixel(moved.left - 1, midY), 0x00FF00), false) << "before the shadow";
    EXPECT_EQ(Near(pixel(moved.left + 3, midY), 0x00FF00), filled) << "inside the outline";
    EXPECT_FALSE(Near(pixel(moved.right + 1, midY), 0x00FF00)) << "past the shadow";
    KrRect shadow;
    EXPECT_EQ(painter_.shadowRect(frame, rect, &shadow), c.shadow != 0);
    if (c.shadow != 0) {
      // A frame line of no width spreads the shadow by 3 pixels each way.
      EXPECT_EQ(shadow.left, moved.left - 3);
      EXPECT_EQ(shadow.top, moved.top - 3);
      EXPECT_EQ(shadow.right, moved.right + 3);
      EXPECT_EQ(shadow.bottom, moved.bottom + 3);
    }
    book_.reset();
  }
}

TEST_F(ObjectPanePaint, ShadowRectanglesStayInsideTheCellArea) {
  load(xlsxdraw::TwoCell(Rect(2, "FFFF00"), 0, 0, 1, 1), false);
  auto* frame = new xlsChartFrame(sheet());
  frame->hasShadow = 1;
  frame->shadowDx = -300;
  frame->shadowDy = -300;
  frame->getLineFormat()->set(0, 0, 60, 0);  // 4 pixels: (5, 5)
  ASSERT_TRUE(sheet()->getObjects()->add(frame));
  KrPainter& p = target(600, 300);
  painter_.attach(book_->book.get(), sheet());
  painter_.setDevice(96, 96, 10000);
  painter_.setHeadings(true, true);
  ASSERT_TRUE(painter_.paint(&p, xlsRange(0, 0, 11, 7), 0, 0, nullptr));
  const rclist* rows = painter_.layoutOf(true);
  const rclist* cols = painter_.layoutOf(false);
  ASSERT_GT(cols->getStartPx(), 0);
  ASSERT_GT(rows->getStartPx(), 0);
  const KrRect rect(cols->getStartPx() + 10, rows->getStartPx() + 10, cols->getStartPx() + 110,
                    rows->getStartPx() + 70);
  KrRect shadow;
  ASSERT_TRUE(painter_.shadowRect(frame, rect, &shadow));
  EXPECT_EQ(shadow.left, cols->getStartPx());
  EXPECT_EQ(shadow.top, rows->getStartPx());
  EXPECT_EQ(shadow.right, rect.right - 20 + 5);
  EXPECT_EQ(shadow.bottom, rect.bottom - 20 + 5);
  // Not a chart frame: no shadow of the painter's own.
  EXPECT_FALSE(painter_.shadowRect(object(0), rect, &shadow));
}

// The box a turned rectangle takes.
TEST(ObjectRotatedBounds, TurnAboutTheCentre) {
  static const struct {
    int32_t degrees;
    KrRect out;
  } kCases[] = {
      {0, KrRect(10, 20, 110, 60)},   {180, KrRect(10, 20, 110, 60)}, {90, KrRect(40, -10, 80, 90)},
      {270, KrRect(40, -10, 80, 90)}, {-90, KrRect(40, -10, 80, 90)}, {450, KrRect(40, -10, 80, 90)},
      {45, KrRect(11, -9, 109, 89)},
  };
  for (const auto& c : kCases) {
    const KrRect r = xlsPainter::RotatedBounds(KrRect(10, 20, 110, 60), c.degrees);
    EXPECT_EQ(r.left, c.out.left) << c.degrees;
    EXPECT_EQ(r.top, c.out.top) << c.degrees;
    EXPECT_EQ(r.right, c.out.right) << c.degrees;
    EXPECT_EQ(r.bottom, c.out.bottom) << c.degrees;
  }
}

// A selected shape turned a quarter shows its frame on its turned bounds
// (taller than wide), with or without frozen panes.
TEST_F(ObjectPanePaint, TurnedObjectsAreFramedOnTheirTurnedBounds) {
  const char* xfrm = "<a:xfrm rot=\"5400000\"><a:off x=\"0\" y=\"0\"/><a:ext cx=\"100\" cy=\"100\"/></a:xfrm>";
  for (bool frozen : {false, true}) {
    SCOPED_TRACE(frozen ? "frozen panes" : "plain");
    // Two columns by one row, turned about its centre.
    const int c1 = frozen ? 9 : 1, r1 = frozen ? 53 : 8;
    load(xlsxdraw::TwoCell(Rect(2, "FFFF00", xfrm), c1, r1, c1 + 2, r1 + 1), frozen);
    ASSERT_EQ(object(0)->getRotation(), 90);
    sheet()->getWindow()->getSelection()->addObject(object(0));
    painter_.setHighlightSelection(true);
    if (frozen) {
      paintPanes();
    } else {
      paintPlain();
    }
    KrRect rect;
    if (frozen) {
      xlsPainter::ObjectPlacement place;
      ASSERT_TRUE(painter_.placeObject(object(0), KrRect(0, 0, 600, 300), 0, 0, &place));
      rect = place.rect;
    } else {
      ASSERT_TRUE(painter_.objectRect(object(0), &rect));
    }
    const KrRect turned = xlsPainter::RotatedBounds(rect, 90);
    ASSERT_LT(turned.top, rect.top);
    ASSERT_GT(turned.left, rect.left);
    const uint32_t frame = xlsPainter::kObjectFrameColour;
    const int32_t midX = (turned.left + turned.right) / 2;
    // The top edge, between the handles, above the unturned rectangle.
    EXPECT_TRUE(Near(pixel(midX - (turned.right - turned.left) / 4, turned.top), frame));
    EXPECT_TRUE(Near(pixel(turned.left, turned.top + (rect.top - turned.top) / 2), frame));
    // Not on the unturned rectangle's top edge away from the shape.
    EXPECT_FALSE(Near(pixel(rect.left + 2, rect.top), frame));
    painter_.setHighlightSelection(false);
    book_.reset();
  }
}

// A shown comment's box is joined to its cell by a line that ends at the
// cell's corner in a triangle arrowhead: a few pixels from the corner the
// line is several pixels wide, further on one (it had no arrowhead).
TEST_F(ObjectPanePaint, ACommentsLineEndsInAnArrowheadAtItsCell) {
  load("", false);
  auto* box = new xlsSheetObj(sheet());
  box->commentFlag = 1;
  box->commentRow = 1;
  box->commentCol = 1;
  box->setShapeType(xlsSheetObj::kTextBox);
  box->anchor.col1 = 4, box->anchor.row1 = 5, box->anchor.col2 = 6, box->anchor.row2 = 8;
  box->anchorKind = 2;
  ASSERT_TRUE(sheet()->getObjects()->add(box));
  paintPlain();
  KrRect rect;
  ASSERT_TRUE(painter_.objectRect(box, &rect));
  const KrRect c = cell(1, 1);
  const double x1 = c.right - 1, y1 = c.top + 1, x2 = rect.left, y2 = rect.top;
  const double len = std::hypot(x2 - x1, y2 - y1);
  ASSERT_GT(len, 40);
  const double ux = (x2 - x1) / len, uy = (y2 - y1) / len;
  // The dark pixels across the line at a distance from the cell's corner.
  const auto across = [&](double d) {
    int32_t n = 0;
    for (int32_t k = -8; k <= 8; ++k) {
      const int32_t x = static_cast<int32_t>(std::lround(x1 + ux * d - uy * k));
      const int32_t y = static_cast<int32_t>(std::lround(y1 + uy * d + ux * k));
      if (x < 0 || y < 0 || x >= 600 || y >= 300) continue;
      const uint32_t v = pixel(x, y);
      n += ((v >> 16) & 0xFF) < 0xA0 && ((v >> 8) & 0xFF) < 0xA0 && (v & 0xFF) < 0xA0 ? 1 : 0;
    }
    return n;
  };
  EXPECT_GE(across(5), 3) << "the arrowhead by the cell";
  EXPECT_LE(across(len / 2), 2) << "the line itself";
  EXPECT_GE(across(len / 2), 1) << "the line itself";
}

}  // namespace
