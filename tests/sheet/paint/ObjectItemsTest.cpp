// The painter's items of the drawing objects on its screen: each object
// lies on the cells its anchor names (at 100 % and at another zoom), the
// items keep the drawing order, are reused while the objects stay in view
// and released when they leave it, the sheet or the zoom changes, and the
// first paint after a zoom change draws objects from their kept images.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/services/KrUnits.h"
#include "font/FontTestFixture.h"
#include "graphics/shape/KrShape.h"
#include "image/KrDib.h"
#include "sheet/XlsxFixture.h"
#include "sheet/seams/SheetPainterSeam.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/paint/xlsObjectImage.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/book/xlsBook.h"
#include "sheet/base/xlsRowColInfoList.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"

// The chart code (not linked here) stands in while a test switches it on:
// it marks its corner blue and fills the rest red, and counts its draws.
struct ChartStandIn {
  bool on = false;
  int32_t draws = 0;
  KrRect last{0, 0, 0, 0};
  uint32_t body = 0x0000FF;  // the fill of the rest (0x00BBGGRR)
};
ChartStandIn g_chart;

int32_t SheetPaintChartFrame(KrPainter* painter, xlsChartFrame* frame, const KrRect& rect, int32_t,
                             int32_t) {
  if (!g_chart.on || painter == nullptr || frame == nullptr) return 0;
  ++g_chart.draws;
  g_chart.last = rect;
  frame->drawing = &g_chart;
  frame->dirty = 0;
  painter->fillSolidRect(rect.left, rect.top, rect.right, rect.bottom, g_chart.body);
  painter->fillSolidRect(rect.left, rect.top, rect.left + 4, rect.top + 4, 0xFF0000);
  return 1;
}

namespace {

// An object that counts the items made for it and the releases it hears of.
struct ItemCounts {
  int32_t created = 0;
  int32_t released = 0;
};

class CountingObj : public xlsSheetObj {
 public:
  CountingObj(xlsSheet* sheet, ItemCounts* counts) : xlsSheetObj(sheet), counts_(counts) {}
  xlsObjectItem* createItem(const KrRect& rect) override {
    ++counts_->created;
    return xlsSheetObj::createItem(rect);
  }
  void itemReleased(xlsObjectItem* item) override {
    ++counts_->released;
    xlsSheetObj::itemReleased(item);
  }

 private:
  ItemCounts* counts_;
};

// A bare workbook: rows of 300 twips (20 px at 96 dpi), columns of 1440
// twips (96 px).
class ObjectItems : public FontEngineFixture {
 protected:
  void SetUp() override {
    FontEngineFixture::SetUp();
    saved_ = KrGetEngineSetting();
    KrSetEngineSetting(96);
    book_ = std::make_unique<xlsBook>(nullptr, false, false);
    book_->reset(true);
    sheet_ = book_->getSheet(0);
    sheet_->setRowHeights(0, 400, 300, 0);
    sheet_->setColumnWidths(0, 60, 1440, 0);
  }
  void TearDown() override {
    book_.reset();
    KrSetEngineSetting(saved_);
    FontEngineFixture::TearDown();
  }
  xlsSheetObj* add(xlsSheetObj* o, int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
    o->anchor.row1 = row1, o->anchor.col1 = col1, o->anchor.row2 = row2, o->anchor.col2 = col2;
    EXPECT_TRUE(sheet_->getObjects()->add(o));
    return o;
  }
  xlsSheetObj* add(int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
    return add(new xlsSheetObj(sheet_), row1, col1, row2, col2);
  }
  // Paints rows first..first + 19 and columns A..H at the zoom into a
  // target of the area's size.
  void paint(xlsPainter& painter, int32_t zoom, int32_t firstRow = 0) {
    const int32_t w = 8 * 96 * zoom / 10000, h = 20 * 20 * zoom / 10000;
    KrPainter& p = target(w, h);
    painter.setDevice(96, 96, zoom);
    ASSERT_TRUE(painter.paint(&p, xlsRange(firstRow, 0, firstRow + 19, 7), 0, 0, nullptr));
  }
  uint16_t pixel565(int32_t x, int32_t y) const {
    const auto* row = m_dib->bits() + static_cast<size_t>(y) * m_dib->bytesPerLine(8);
    return reinterpret_cast<const uint16_t*>(row)[x];
  }
  std::vector<const xlsSheetObj*> itemOrder(const xlsPainter& painter) const {
    std::vector<const xlsSheetObj*> out;
    for (const xlsObjectItem* i = painter.objectItems(); i != nullptr; i = i->next)
      out.push_back(i->object);
    return out;
  }

  std::unique_ptr<xlsBook> book_;
  xlsSheet* sheet_ = nullptr;
  int32_t saved_ = 0;
};

void ExpectRect(const KrRect& r, const KrRect& want, const char* what, int32_t zoom) {
  EXPECT_EQ(r.left, want.left) << what << " at " << zoom;
  EXPECT_EQ(r.top, want.top) << what << " at " << zoom;
  EXPECT_EQ(r.right, want.right) << what << " at " << zoom;
  EXPECT_EQ(r.bottom, want.bottom) << what << " at " << zoom;
}

TEST_F(ObjectItems, ObjectsLieOnTheirAnchorCellsAtEachZoom) {
  // Rows 10-12 hidden.
  sheet_->getRowInfoList()->hide(10, 12, true);
  struct Case {
    const char* what;
    int32_t row1, col1, row2, col2;
    int16_t dy1, dx1, dy2, dx2;
    uint8_t kind;  // 2 two-cell, 1 one-cell (extent below)
    bool twips;    // offsets in twips, else fractions
    bool line;     // a line shape
    int32_t extW, extH;
    KrRect at100, at200;
  };
  // clang-format off
  const Case kCases[] = {
      {"B2 to D4", 1, 1, 3, 3, 0, 0, 0, 0, 2, false, false, 0, 0, {96, 20, 288, 60}, {192, 40, 576, 120}},
      {"half into B2 to a quarter into C3", 1, 1, 2, 2, 128, 512, 64, 256, 2, false, false, 0, 0,
       {144, 30, 216, 45}, {288, 60, 432, 90}},
      {"one cell at C5, 1440 x 600 twips", 4, 2, 4, 2, 0, 0, 0, 0, 1, false, false, 1440, 600,
       {192, 80, 288, 120}, {384, 160, 576, 240}},
      {"twips offsets inside B2 and C3", 1, 1, 2, 2, 150, 720, 0, 360, 2, true, false, 0, 0,
       {144, 30, 216, 40}, {288, 60, 432, 80}},
      // Twips offsets past the last cell stop at the range's end ...
      {"twips past C3", 1, 1, 2, 2, 0, 0, 900, 3000, 2, true, false, 0, 0, {96, 20, 288, 60},
       {192, 40, 576, 120}},
      // ... and a start past the first column stops at its end.
      {"twips start past B", 1, 1, 3, 3, 0, 2000, 0, 0, 2, true, false, 0, 0, {191, 20, 288, 60},
       {383, 40, 576, 120}},
      {"a flat line keeps a pixel", 1, 1, 1, 3, 0, 0, 0, 0, 2, false, true, 0, 0, {96, 20, 288, 21},
       {192, 40, 576, 41}},
      {"a line over hidden rows collapses", 10, 1, 10, 3, 0, 0, 128, 0, 2, false, true, 0, 0,
       {96, 200, 288, 200}, {192, 400, 576, 400}},
  };
  // clang-format on
  std::vector<xlsSheetObj*> objects;
  for (const Case& c : kCases) {
    xlsSheetObj* o = add(c.row1, c.col1, c.row2, c.col2);
    o->anchor.dy1 = c.dy1, o->anchor.dx1 = c.dx1, o->anchor.dy2 = c.dy2, o->anchor.dx2 = c.dx2;
    o->anchorKind = c.kind;
    o->ooxmlOffsets = c.twips;
    o->extWidth = c.extW;
    o->extHeight = c.extH;
    if (c.line) {
      o->setShape(new KrShape(xlsSheetObj::kLine));
      o->setShapeType(xlsSheetObj::kLine);
    }
    objects.push_back(o);
  }
  xlsPainter painter;
  painter.attach(book_.get(), sheet_);
  for (int32_t zoom : {10000, 20000}) {
    paint(painter, zoom);
    EXPECT_FALSE(painter.zoomChanged());
    for (size_t i = 0; i < objects.size(); ++i) {
      const xlsObjectItem* item = painter.findItemByObject(objects[i]);
      ASSERT_NE(item, nullptr) << kCases[i].what;
      ExpectRect(item->rect, zoom == 10000 ? kCases[i].at100 : kCases[i].at200, kCases[i].what,
                 zoom);
    }
  }
  // The items follow the sheet's drawing order.
  EXPECT_EQ(itemOrder(painter), std::vector<const xlsSheetObj*>(objects.begin(), objects.end()));
}

TEST_F(ObjectItems, CornersInOneCellWithOffsetsTheWrongWayRoundArePutInOrder) {
  struct Case {
    bool twips;
    int16_t dx1, dx2;  // the wrong way round
    int16_t wantDx1, wantDx2;
  };
  const Case kCases[] = {
      {false, 768, 256, 256, 768},
      {true, 1080, 360, 360, 1080},
  };
  for (const Case& c : kCases) {
    xlsSheetObj* o = add(1, 1, 1, 1);
    o->ooxmlOffsets = c.twips;
    o->anchor.dx1 = c.dx1;
    o->anchor.dx2 = c.dx2;
    o->anchor.dy2 = c.twips ? 150 : 128;
    xlsPainter painter;
    painter.attach(book_.get(), sheet_);
    paint(painter, 10000);
    EXPECT_EQ(o->anchor.col1, 1) << c.twips;
    EXPECT_EQ(o->anchor.col2, 1) << c.twips;
    EXPECT_EQ(o->anchor.row1, 1) << c.twips;
    EXPECT_EQ(o->anchor.row2, 1) << c.twips;
    EXPECT_EQ(o->anchor.dx1, c.wantDx1) << c.twips;
    EXPECT_EQ(o->anchor.dx2, c.wantDx2) << c.twips;
    EXPECT_EQ(o->anchor.dy1, 0) << c.twips;
    EXPECT_EQ(o->anchor.dy2, c.twips ? 150 : 128) << c.twips;
    const xlsObjectItem* item = painter.findItemByObject(o);
    ASSERT_NE(item, nullptr);
    ExpectRect(item->rect, KrRect(120, 20, 168, 30), c.twips ? "twips" : "fractions", 10000);
    sheet_->getObjects()->clear();
  }
}

TEST_F(ObjectItems, HitTestingARectangleGivesItsAnchorBack) {
  xlsPainter painter;
  painter.attach(book_.get(), sheet_);
  paint(painter, 10000);
  struct Case {
    bool twips;
    xlsAnchor anchor;
  };
  xlsAnchor fractions;
  fractions.row1 = 2, fractions.col1 = 1, fractions.row2 = 6, fractions.col2 = 4;
  fractions.dy1 = 64, fractions.dx1 = 512, fractions.dy2 = 192, fractions.dx2 = 256;
  xlsAnchor twips;
  twips.row1 = 0, twips.col1 = 0, twips.row2 = 3, twips.col2 = 2;
  twips.dy1 = 150, twips.dx1 = 360, twips.dy2 = 75, twips.dx2 = 1080;
  for (const Case& c : {Case{false, fractions}, Case{true, twips}}) {
    KrRect r;
    ASSERT_TRUE(painter.getAnchorRect(c.anchor, &r, c.twips, false, false));
    xlsAnchor back;
    ASSERT_TRUE(painter.hitTestAnchorRect(r, &back, c.twips, false, false));
    EXPECT_EQ(std::memcmp(&back, &c.anchor, sizeof back), 0) << c.twips;
  }
}

// On a right-to-left sheet the rectangles stay left to right, as on a
// left-to-right one, and hit-test back into the same anchors.
// A selected object's frame lies on the rectangle it is drawn on: twips
// offsets past its range are cut there, for the frame too.
TEST_F(ObjectItems, TheSelectionFrameLiesOnTheRectangleKeptOnTheRange) {
  xlsSheetObj* o = add(1, 1, 2, 2);
  o->ooxmlOffsets = true;
  o->anchor.dy2 = 900;   // 60 px into a 20 px row
  o->anchor.dx2 = 3000;  // 200 px into a 96 px column
  sheet_->getWindow()->getSelection()->addObject(o);
  xlsPainter painter;
  painter.attach(book_.get(), sheet_);
  painter.setHighlightSelection(true);
  paint(painter, 10000);
  const xlsObjectItem* item = painter.findItemByObject(o);
  ASSERT_NE(item, nullptr);
  ExpectRect(item->rect, KrRect(96, 20, 288, 60), "kept on B2:C3", 10000);
  constexpr uint16_t kFrame565 = 0x4208;  // the frame colour in RGB565
  // The right and bottom edges, away from the handles.
  EXPECT_EQ(pixel565(287, 30), kFrame565);
  EXPECT_EQ(pixel565(150, 59), kFrame565);
  // Not where the offsets alone would reach.
  EXPECT_NE(pixel565(391, 30), kFrame565);
  EXPECT_NE(pixel565(150, 99), kFrame565);
}

TEST_F(ObjectItems, HitTestingARectangleGivesItsAnchorBackRightToLeft) {
  sheet_->getWindow()->setRightToLeft(true);
  xlsPainter painter;
  painter.attach(book_.get(), sheet_);
  paint(painter, 10000);
  ASSERT_TRUE(painter.layoutOf(false)->isMirrored());
  struct Case {
    bool twips;
    xlsAnchor anchor;
    KrRect rect;
  };
  xlsAnchor fractions;
  fractions.row1 = 2, fractions.col1 = 1, fractions.row2 = 6, fractions.col2 = 4;
  fractions.dy1 = 64, fractions.dx1 = 512, fractions.dy2 = 192, fractions.dx2 = 256;
  xlsAnchor twips;
  twips.row1 = 0, twips.col1 = 0, twips.row2 = 3, twips.col2 = 2;
  twips.dy1 = 150, twips.dx1 = 360, twips.dy2 = 75, twips.dx2 = 1080;
  for (const Case& c : {Case{false, fractions, KrRect(144, 45, 408, 135)}, Case{true, twips, KrRect(24, 10, 264, 65)}}) {
    KrRect r;
    ASSERT_TRUE(painter.getAnchorRect(c.anchor, &r, c.twips, false, false));
    ExpectRect(r, c.rect, c.twips ? "twips" : "fractions", 10000);
    xlsAnchor back;
    ASSERT_TRUE(painter.hitTestAnchorRect(r, &back, c.twips, false, false));
    EXPECT_EQ(std::memcmp(&back, &c.anchor, sizeof back), 0) << c.twips;
  }
}

TEST_F(ObjectItems, ItemsAreReusedWhileTheyShowAndReleasedWhenTheyLeave) {
  ItemCounts counts;
  xlsSheetObj* a = add(new CountingObj(sheet_, &counts), 1, 1, 2, 2);    // rows 2-3
  xlsSheetObj* b = add(new CountingObj(sheet_, &counts), 25, 1, 26, 2);  // rows 26-27
  xlsSheetObj* c = add(new CountingObj(sheet_, &counts), 2, 5, 3, 6);    // rows 3-4
  xlsPainter painter;
  painter.attach(book_.get(), sheet_);

  // Rows 1-20 show a and c; b lies below them.
  paint(painter, 10000, 0);
  EXPECT_EQ(itemOrder(painter), (std::vector<const xlsSheetObj*>{a, c}));
  EXPECT_EQ(counts.created, 2);
  EXPECT_EQ(counts.released, 0);
  const xlsObjectItem* itemA = painter.findItemByObject(a);

  // The same screen again keeps the items.
  paint(painter, 10000, 0);
  EXPECT_EQ(painter.findItemByObject(a), itemA);
  EXPECT_EQ(counts.created, 2);
  EXPECT_EQ(counts.released, 0);

  // Scrolled down to rows 11-30: a and c leave, b comes.
  paint(painter, 10000, 10);
  EXPECT_EQ(itemOrder(painter), (std::vector<const xlsSheetObj*>{b}));
  EXPECT_EQ(counts.created, 3);
  EXPECT_EQ(counts.released, 2);

  // A selected object keeps an item out of view (the view announces the
  // selection change).
  sheet_->getWindow()->getSelection()->addObject(a);
  painter.objectsChanged();
  paint(painter, 10000, 10);
  EXPECT_EQ(itemOrder(painter), (std::vector<const xlsSheetObj*>{a, b}));
  EXPECT_EQ(counts.created, 4);
  sheet_->getWindow()->getSelection()->clearObjects();
  painter.objectsChanged();
  EXPECT_EQ(counts.released, 3);

  // An object deleted from the sheet is not told (it is gone).
  sheet_->getObjects()->removeAt(sheet_->getObjects()->indexOf(b));
  paint(painter, 10000, 10);
  EXPECT_EQ(painter.objectItems(), nullptr);
  EXPECT_EQ(counts.released, 3);

  // Moved into view and announced: placed at once, without a paint.
  a->anchor.row1 = 15, a->anchor.row2 = 16;
  painter.objectsChanged();
  ASSERT_NE(painter.findItemByObject(a), nullptr);
  EXPECT_EQ(painter.findItemByObject(a)->rect.top, (15 - 10) * 20);
  EXPECT_FALSE(painter.objectsDirty());
  EXPECT_EQ(counts.created, 5);

  // A zoom change waits for the next object pass, which places every item
  // again once (reusing them).
  painter.setDevice(96, 96, 20000);
  EXPECT_TRUE(painter.zoomChanged());
  paint(painter, 20000, 10);
  EXPECT_FALSE(painter.zoomChanged());
  ASSERT_NE(painter.findItemByObject(a), nullptr);
  EXPECT_EQ(painter.findItemByObject(a)->rect.top, (15 - 10) * 40);
  EXPECT_EQ(counts.created, 5);

  // Bound to another sheet, the items go without a word.
  painter.attach(book_.get(), nullptr);
  EXPECT_EQ(painter.objectItems(), nullptr);
  EXPECT_EQ(counts.released, 3);
}

TEST_F(ObjectItems, TheFirstPaintAfterAZoomChangeDrawsKeptImages) {
  // A shapeless object draws nothing of its own; its kept image is green.
  xlsSheetObj* o = add(1, 1, 3, 3);
  o->cachedImage = new KrDib();
  ASSERT_EQ(o->cachedImage->create(8, 8, 16), 1);
  for (int32_t y = 0; y < 8; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(
        o->cachedImage->bits() + static_cast<size_t>(y) * o->cachedImage->bytesPerLine(8));
    for (int32_t x = 0; x < 8; ++x) row[x] = 0x07E0;
  }
  o->imageCached = 1;
  xlsPainter painter;
  painter.attach(book_.get(), sheet_);
  struct Step {
    int32_t zoom;
    bool green;  // the centre of B2:D4 shows the kept image
  };
  const Step kSteps[] = {
      {10000, false}, {20000, true}, {20000, false}, {5000, true}, {5000, false}};
  for (const Step& s : kSteps) {
    paint(painter, s.zoom);
    const int32_t cx = 192 * s.zoom / 10000, cy = 40 * s.zoom / 10000;
    EXPECT_EQ(pixel565(cx, cy) == 0x07E0, s.green) << s.zoom;
  }
}

TEST_F(ObjectItems, OverlaysHearOfEachDrawnObjectInDrawingOrder) {
  xlsSheetObj* a = add(1, 1, 2, 2);
  xlsSheetObj* hidden = add(3, 1, 4, 2);
  hidden->visible = 0;
  xlsSheetObj* b = add(4, 3, 6, 5);
  xlsPainter painter;
  painter.attach(book_.get(), sheet_);
  std::vector<KrRect> noted;
  painter.setOverlayNote([&](const KrRect& r) { noted.push_back(r); });
  for (int32_t zoom : {10000, 20000}) {
    noted.clear();
    paint(painter, zoom);
    ASSERT_EQ(noted.size(), 2u) << zoom;
    const int32_t k = zoom / 10000;
    ExpectRect(noted[0], KrRect(96 * k, 20 * k, 192 * k, 40 * k), "a", zoom);
    ExpectRect(noted[1], KrRect(288 * k, 80 * k, 480 * k, 120 * k), "b", zoom);
  }
  (void)a;
  (void)b;
}

TEST_F(ObjectItems, TheUsedExtentReachesTheFarthestObject) {
  sheet_->setRowHeights(0, 400, 300, 0);
  xlsSheetView view(book_.get(), nullptr);
  view.setActiveSheetIndex(0);
  xlsPainter* painter = view.getPainter();
  ASSERT_NE(painter, nullptr);
  xlsSheet* shown = view.getSheet();
  ASSERT_NE(shown, nullptr);
  xlsSheetObj* far = new xlsSheetObj(shown);
  far->setId(77);
  far->anchor.row1 = 2, far->anchor.col1 = 1, far->anchor.row2 = 500, far->anchor.col2 = 30;
  ASSERT_TRUE(shown->getObjects()->add(far));
  KrPainter& p = target(200, 100);
  painter->setDevice(96, 96, 10000);
  ASSERT_TRUE(painter->paint(&p, xlsRange(0, 0, 4, 1), 0, 0, nullptr));
  EXPECT_EQ(painter->usedLastRow(), 500);
  EXPECT_EQ(painter->usedLastCol(), 30);
  EXPECT_EQ(view.getUsedExtentRow(), 500);
  EXPECT_EQ(view.getUsedExtentCol(), 30);
  // The view finds the drawn object by its identifier while it is on the
  // sheet, and no longer once it is gone.
  EXPECT_EQ(view.getDrawnObject(77), far);
  EXPECT_EQ(view.getDrawnObject(78), nullptr);
  auto* gone = new xlsSheetObj(shown);
  gone->setId(78);
  gone->anchor.row1 = 1, gone->anchor.col1 = 0, gone->anchor.row2 = 2, gone->anchor.col2 = 1;
  ASSERT_TRUE(shown->getObjects()->add(gone));
  painter->objectsChanged();
  EXPECT_EQ(view.getDrawnObject(78), gone);
  shown->getObjects()->removeAt(shown->getObjects()->indexOf(gone));
  EXPECT_EQ(view.getDrawnObject(78), nullptr);
  // Past the grid the extent stops at its last index.
  far->anchor.row2 = 5000000;
  painter->objectsChanged();
  EXPECT_EQ(view.getUsedExtentRow(), shown->getRowInfoList()->maxIndex);
}

TEST_F(ObjectItems, FrozenRowsKeepTheSizeOfObjectsReachingAcross) {
  xlsSheetWindow* w = sheet_->getWindow();
  w->setFrozenRows(2);
  w->setFrozenFirstRow(0);
  xlsSheetObj* across = add(1, 1, 4, 2);   // row 2 (frozen) to row 5
  xlsSheetObj* below = add(11, 1, 12, 2);  // rows 12-13, scrolling
  xlsPainter painter;
  painter.attach(book_.get(), sheet_);
  KrPainter& p = target(768, 400);
  painter.setDevice(96, 96, 10000);
  xlsPainter::PaneOrigin origin;
  origin.firstRow = 10;  // scrolled: rows 3-10 lie under the frozen rows
  ASSERT_TRUE(painter.paintPanes(&p, xlsRange(0, 0, 40, 7), 0, 0, nullptr, origin));
  const xlsObjectItem* a = painter.findItemByObject(across);
  const xlsObjectItem* b = painter.findItemByObject(below);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(a->rowsFrozen);
  EXPECT_FALSE(b->rowsFrozen);
  // Three rows high from row 2 of the frozen part, as if not scrolled.
  ExpectRect(a->rect, KrRect(96, 20, 192, 80), "across", 10000);
  // Its visible part stays above the frozen end, the other's below it.
  EXPECT_LE(a->visible.bottom, 40);
  ExpectRect(b->rect, KrRect(96, 60, 192, 80), "below", 10000);
  EXPECT_GE(b->visible.top, 40);
}

// The frame notes each object a page paint draws while the sheet shows
// row-anchored overlays, afresh for each paint, and none without them.
TEST_F(ObjectItems, TheFrameNotesDrawnObjectsWhileItHasRowOverlays) {
  XlsxFixture f;
  f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"};
  const std::string path = "/tmp/sheet-items-" + std::to_string(getpid()) + ".xlsx";
  const std::string bytes = f.build();
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  KrGetContext()->m_status.nStatus = 1;
  SheetPageRequest request;
  ASSERT_EQ(OpenSheetDocument(path.c_str(), 1, &request), 1);
  std::remove(path.c_str());
  xlsFrame* frame = GetSheetFrame();
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  for (int32_t row : {1, 4}) {
    auto* o = new xlsSheetObj(sheet);
    o->anchor.row1 = row, o->anchor.col1 = 1, o->anchor.row2 = row + 1, o->anchor.col2 = 2;
    ASSERT_TRUE(sheet->getObjects()->add(o));
  }
  KrPainter& p = target(600, 400);
  struct Step {
    bool overlays;
    size_t notes;
  };
  for (const Step& s : {Step{true, 2}, Step{true, 2}, Step{false, 0}}) {
    frame->setRowOverlays(s.overlays);
    ASSERT_EQ(frame->paintPage(1, &p, 96, 96, 10000, 0, 0, nullptr), 1);
    EXPECT_EQ(frame->getOverlayRects().size(), s.notes) << s.overlays;
  }
  CloseSheetFrame();
}

// Objects marked to stay out of prints are left out of exports (and come
// back on the screen after one); the others are drawn in both.
TEST_F(ObjectItems, ExportsLeaveOutObjectsKeptOutOfPrints) {
  xlsSheetObj* printed = add(1, 1, 2, 2);
  xlsSheetObj* kept = add(4, 1, 5, 2);
  kept->printsWithSheet = 0;
  xlsPainter painter;
  painter.attach(book_.get(), sheet_);
  int32_t notes = 0;
  painter.setOverlayNote([&](const KrRect&) { ++notes; });
  struct Step {
    bool exporting;
    std::vector<const xlsSheetObj*> items;
  };
  const Step kSteps[] = {{false, {printed, kept}}, {true, {printed}}, {false, {printed, kept}}};
  for (const Step& s : kSteps) {
    KrSetModeFlags(s.exporting ? 1 : 0, 0x0001);
    notes = 0;
    paint(painter, 10000);
    KrSetModeFlags(0, 0x0001);
    EXPECT_EQ(itemOrder(painter), s.items) << s.exporting;
    EXPECT_EQ(notes, static_cast<int32_t>(s.items.size())) << s.exporting;
  }
}

// A flat line keeps a pixel while its row shows; with all its rows hidden
// it collapses and is not drawn at all.
TEST_F(ObjectItems, AnObjectWhoseRowsAreAllHiddenIsNotDrawn) {
  xlsSheetObj* line = add(10, 1, 10, 3);
  line->anchor.dy1 = 128, line->anchor.dy2 = 128;
  line->setShape(new KrShape(xlsSheetObj::kLine));
  line->setShapeType(xlsSheetObj::kLine);
  auto blackIn = [&](int32_t top, int32_t bottom) {
    int32_t n = 0;
    for (int32_t y = top; y < bottom; ++y) {
      for (int32_t x = 100; x < 280; ++x) n += pixel565(x, y) == 0;
    }
    return n;
  };
  struct Case {
    bool hidden;
    bool drawn;
  };
  for (const Case& c : {Case{false, true}, Case{true, false}}) {
    sheet_->getRowInfoList()->hide(10, 12, c.hidden);
    xlsPainter painter;
    painter.attach(book_.get(), sheet_);
    int32_t noted = 0;
    painter.setOverlayNote([&](const KrRect&) { ++noted; });
    paint(painter, 10000);
    const xlsObjectItem* item = painter.findItemByObject(line);
    ASSERT_NE(item, nullptr) << c.hidden;
    EXPECT_EQ(item->rect.bottom - item->rect.top, c.drawn ? 1 : 0) << c.hidden;
    EXPECT_EQ(blackIn(190, 230) > 0, c.drawn) << c.hidden;
    // Nor is it noted for the overlays.
    EXPECT_EQ(noted, c.drawn ? 1 : 0) << c.hidden;
  }
}

// Items made again outside a paint ask the view to paint again; the
// items a paint makes for itself do not.
TEST_F(ObjectItems, ItemsMadeOutsideAPaintAskTheViewToPaintAgain) {
  xlsSheetView view(book_.get(), nullptr);
  view.setActiveSheetIndex(0);
  xlsPainter* painter = view.getPainter();
  ASSERT_NE(painter, nullptr);
  xlsSheet* shown = view.getSheet();
  ASSERT_NE(shown, nullptr);
  auto addTo = [&](int32_t row) {
    auto* o = new xlsSheetObj(shown);
    o->anchor.row1 = row, o->anchor.col1 = 0, o->anchor.row2 = row + 1, o->anchor.col2 = 1;
    EXPECT_TRUE(shown->getObjects()->add(o));
  };
  KrPainter& p = target(200, 100);
  painter->setDevice(96, 96, 10000);
  addTo(1);
  ASSERT_TRUE(painter->paint(&p, xlsRange(0, 0, 4, 1), 0, 0, nullptr));
  view.commitImageState();
  ASSERT_FALSE(view.hasChangedSincePaint());
  // A paint finding a new object on the sheet makes its items itself.
  addTo(2);
  ASSERT_TRUE(painter->paint(&p, xlsRange(0, 0, 4, 1), 0, 0, nullptr));
  EXPECT_EQ(itemOrder(*painter).size(), 2u);
  EXPECT_FALSE(view.hasChangedSincePaint());
  // Told of a change between paints, the painter places the objects and
  // the view's image is stale.
  addTo(3);
  painter->objectsChanged();
  EXPECT_EQ(itemOrder(*painter).size(), 3u);
  EXPECT_TRUE(view.hasChangedSincePaint());
}

// A chart frame is drawn into a picture of its own, from the picture's
// top-left, and the picture placed at the frame; exports draw the chart
// itself. The picture is kept while nothing changes and made again when
// the frame asks, the workbook changes or the size does, and let go of
// when the frame leaves the screen.
TEST_F(ObjectItems, ChartFramesAreDrawnFromTheirOwnPicture) {
  g_chart = ChartStandIn();
  g_chart.on = true;
  auto* frame = new xlsChartFrame(sheet_);
  add(frame, 2, 1, 14, 5);  // B3:F15, (96, 40)-(480, 280) at 100 %
  xlsPainter painter;
  painter.attach(book_.get(), sheet_);
  struct Step {
    const char* what;
    std::function<void()> change;
    int32_t zoom;
    bool exporting;
    int32_t draws;  // the chart drawn this many times by the paint
    KrRect drawnAt;
  };
  const KrRect own100(0, 0, 384, 240), own200(0, 0, 768, 480);
  const Step kSteps[] = {
      {"an export", [] {}, 10000, true, 1, KrRect(96, 40, 480, 280)},
      {"the first screen", [] {}, 10000, false, 1, own100},
      {"nothing changed", [] {}, 10000, false, 0, own100},
      {"the frame asks", [&] { frame->refresh(); }, 10000, false, 1, own100},
      {"the workbook changed", [&] { ++book_->modificationCounter; }, 10000, false, 1, own100},
      {"another export", [] {}, 10000, true, 1, KrRect(96, 40, 480, 280)},
      {"back on the screen", [] {}, 10000, false, 1, own100},
      {"another zoom", [] {}, 20000, false, 1, own200},
      {"that zoom again", [] {}, 20000, false, 0, own200},
  };
  for (const Step& s : kSteps) {
    s.change();
    const int32_t before = g_chart.draws;
    KrSetModeFlags(s.exporting ? 1 : 0, 0x0001);
    paint(painter, s.zoom);
    KrSetModeFlags(0, 0x0001);
    EXPECT_EQ(g_chart.draws - before, s.draws) << s.what;
    ExpectRect(g_chart.last, s.drawnAt, s.what, s.zoom);
    EXPECT_EQ(frame->picture == nullptr, s.exporting) << s.what;
    // Its corner mark at the frame's top-left, its body inside, and the
    // cells around it untouched.
    const int32_t k = s.zoom / 10000;
    EXPECT_EQ(pixel565(96 * k + 1, 40 * k + 1), 0x001F) << s.what;
    EXPECT_EQ(pixel565(96 * k + 10, 40 * k + 10), 0xF800) << s.what;
    EXPECT_EQ(pixel565(480 * k - 1, 280 * k - 1), 0xF800) << s.what;
    EXPECT_NE(pixel565(96 * k - 2, 40 * k + 10), 0xF800) << s.what;
    EXPECT_NE(pixel565(480 * k + 1, 280 * k - 1), 0xF800) << s.what;
  }
  // Scrolled off the screen the frame lets go of its picture; back in view
  // it draws a new one.
  paint(painter, 20000, 40);
  EXPECT_EQ(painter.findItemByObject(frame), nullptr);
  EXPECT_EQ(frame->picture, nullptr);
  const int32_t before = g_chart.draws;
  paint(painter, 20000);
  EXPECT_EQ(g_chart.draws - before, 1);
  EXPECT_NE(frame->picture, nullptr);
  g_chart.on = false;
}

// A chart whose own pixels have the colour its picture starts from keeps
// them: the picture's mask is what the chart drew.
TEST_F(ObjectItems, AChartsPixelsOfThePicturesFillColourStay) {
  g_chart = ChartStandIn();
  g_chart.on = true;
  g_chart.body = kObjectImageKey;
  auto* frame = new xlsChartFrame(sheet_);
  add(frame, 2, 1, 14, 5);  // (96, 40)-(480, 280)
  xlsPainter painter;
  painter.attach(book_.get(), sheet_);
  paint(painter, 10000);
  ASSERT_NE(frame->picture, nullptr);
  const KrDib* picture = frame->picture;
  int32_t w = 0, h = 0;
  picture->size(&w, &h);
  ASSERT_NE(picture->maskBits(), nullptr);
  EXPECT_EQ(picture->maskBits()[static_cast<size_t>(h / 2) * static_cast<size_t>(w) + static_cast<size_t>(w / 2)], 255);
  // Across the frame no grid line of the cells beneath shows.
  for (int32_t x = 101; x < 478; ++x) ASSERT_EQ(pixel565(x, 150), 0xFFFF) << x;
  EXPECT_EQ(pixel565(97, 41), 0x001F);
  g_chart = ChartStandIn();
}

}  // namespace
