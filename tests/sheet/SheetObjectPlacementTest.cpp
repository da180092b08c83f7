// New drawing objects placed in a sheet view: the default sizes of their
// kinds at the view's zoom, the anchor a placed rectangle gets from the
// cells under it, the names of new buttons, the bottom-right drag of a
// turned object, and the freehand identifiers that choose drawing by hand
// instead of making an object.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "common/context/KrEngineContext.h"
#include "common/KrTestHeap.h"
#include "common/services/KrUnits.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/import/xlsxBook.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/base/xlsRowColInfoList.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/book/xlsSheetObjFactory.h"

namespace {

// A workbook with one sheet in a view whose painter has painted A1:J30 at
// 96 dpi and the given zoom. Column B is twice the default width, row 3
// hidden.
class PlacementView : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    context()->m_nCurScreenWidth = 800;
    context()->m_nCurScreenHeight = 600;
    book_ = std::make_unique<xlsxBook>(nullptr);
    sheet_ = book_->addSheet(0);
    ASSERT_NE(sheet_, nullptr);
    sheet_->setColumnWidths(1, 1, 2160, 0);
    sheet_->setRowHeights(2, 2, 0, 0);
    view_ = std::make_unique<xlsSheetView>(book_.get(), nullptr);
    ASSERT_EQ(view_->getSheet(), sheet_);
    paintAt(10000);
  }
  void TearDown() override {
    view_.reset();
    book_.reset();
    KrTestHeap::TearDown();
  }
  KrEngineContext* context() { return KrGetContext(); }
  void paintAt(int32_t zoom) {
    xlsPainter* painter = view_->getPainter();
    ASSERT_NE(painter, nullptr);
    painter->setDevice(96, 96, zoom);
    KrDib dib;
    ASSERT_EQ(dib.create(1200, 1000, 16), 1);
    KrPainter target;
    ASSERT_TRUE(target.begin(&dib));
    ASSERT_TRUE(painter->paint(&target, xlsRange(0, 0, 29, 9), 0, 0, nullptr));
  }
  // The object's rectangle as the painter lays its anchor out.
  KrRect rectOf(const xlsSheetObj* o) {
    KrRect r;
    EXPECT_TRUE(view_->getPainter()->objectRect(o, &r));
    return r;
  }
  // A new object of the sheet (owned by the caller).
  std::unique_ptr<xlsSheetObj> shape(int32_t id) {
    return std::unique_ptr<xlsSheetObj>(xlsCreateSheetObjForShape(id, sheet_, false));
  }

  std::unique_ptr<xlsxBook> book_;
  xlsSheet* sheet_ = nullptr;
  std::unique_ptr<xlsSheetView> view_;
};

void ExpectNear(const KrRect& got, const KrRect& want, const char* what) {
  EXPECT_LE(std::abs(got.left - want.left), 1)
      << what << " left " << got.left << " want " << want.left;
  EXPECT_LE(std::abs(got.top - want.top), 1) << what << " top " << got.top << " want " << want.top;
  EXPECT_LE(std::abs(got.right - want.right), 1)
      << what << " right " << got.right << " want " << want.right;
  EXPECT_LE(std::abs(got.bottom - want.bottom), 1)
      << what << " bottom " << got.bottom << " want " << want.bottom;
}

}  // namespace

TEST_F(PlacementView, ANewObjectWithoutASizeTakesItsKindsDefault) {
  const struct {
    const char* what;
    int32_t id;  // insert identifier (0: a chart)
    int32_t zoom;
    int32_t x, y;  // where it is placed (a chart: ignored)
    int32_t twipsW, twipsH;
    int32_t atX, atY;  // where it lands
  } kCases[] = {
      {"heart", 330, 10000, 30, 25, 1400, 1400, 30, 25},
      {"type 117", 610, 10000, 80, 50, 1670, 965, 80, 50},
      {"heart at 200 %", 330, 20000, 30, 25, 1400, 1400, 30, 25},
      {"rectangle", 201, 10000, 0, 0, 1400, 1400, 0, 0},
      {"chart", 0, 10000, 5, 5, kNewChartWidth, kNewChartHeight, 200, 150},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    paintAt(c.zoom);
    std::unique_ptr<xlsSheetObj> o(c.id == 0 ? xlsCreateSheetObjForKind(5, sheet_)
                                             : xlsCreateSheetObjForShape(c.id, sheet_, false));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->placeNew(view_.get(), c.x, c.y, 0, 0), 1);
    const int32_t w = KrLogToPixel(c.twipsW, 96, c.zoom), h = KrLogToPixel(c.twipsH, 96, c.zoom);
    ExpectNear(rectOf(o.get()), KrRect(c.atX, c.atY, c.atX + w, c.atY + h), c.what);
    EXPECT_EQ(o->geometryChanged, 1);
    EXPECT_EQ(o->track.placing, 0);
    EXPECT_EQ(o->track.tracking, 0);
    // The new object is the view's selection.
    ASSERT_EQ(view_->getSelection()->getObjectCount(), 1);
    EXPECT_EQ(view_->getSelection()->objectAt(0), o.get());
    view_->getSelection()->clearObjects();
  }
}

TEST_F(PlacementView, APlacedObjectIsAnchoredToTheCellsUnderItsRectangle) {
  // Columns: A 0-72, B 72-216, C 216-288, then 72 each; rows 20 px, row 3
  // (index 2) hidden, so row index 3 starts at 40.
  const struct {
    const char* what;
    int32_t x, y, w, h;
    bool twips;
    int32_t col1, row1, col2, row2;
  } kCases[] = {
      {"inside A1", 10, 5, 40, 10, false, 0, 0, 0, 0},
      {"over B into C", 100, 30, 150, 25, false, 1, 1, 2, 3},
      {"twips offsets", 100, 30, 150, 25, true, 1, 1, 2, 3},
      {"past the painted area", 1000, 700, 100, 100, false, 12, 36, 14, 41},
      {"before the first column", -50, -50, 60, 30, false, 0, 0, 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<xlsSheetObj> o = shape(201);
    ASSERT_NE(o, nullptr);
    o->ooxmlOffsets = c.twips;
    o->placeNew(view_.get(), c.x, c.y, c.w, c.h);
    EXPECT_EQ(o->anchor.col1, c.col1);
    EXPECT_EQ(o->anchor.row1, c.row1);
    EXPECT_EQ(o->anchor.col2, c.col2);
    EXPECT_EQ(o->anchor.row2, c.row2);
    EXPECT_EQ(o->anchorKind, 2);
    if (c.x >= 0 && c.y >= 0)
      ExpectNear(rectOf(o.get()), KrRect(c.x, c.y, c.x + c.w, c.y + c.h), c.what);
  }
  // A rectangle reaching past the grid stays in its last row and column.
  std::unique_ptr<xlsSheetObj> far = shape(201);
  far->placeNew(view_.get(), 10, 10, 0x3FFFFFFF, 0x3FFFFFFF);
  EXPECT_EQ(far->anchor.col2, sheet_->getColumnInfoList()->maxIndex);
  EXPECT_EQ(far->anchor.row2, sheet_->getRowInfoList()->maxIndex);
  EXPECT_EQ(far->anchor.dx2, 1024);
  EXPECT_EQ(far->anchor.dy2, 256);
  // Dragged up and left of its start it turns over instead.
  std::unique_ptr<xlsSheetObj> back = shape(201);
  back->placeNew(view_.get(), 200, 100, -100, -40);
  EXPECT_TRUE(back->isFlippedH());
  EXPECT_TRUE(back->isFlippedV());
  ExpectNear(rectOf(back.get()), KrRect(100, 60, 200, 100), "inside out");
}

TEST_F(PlacementView, NewButtonsAndCheckBoxesAreNamedAfterTheirIdentifier) {
  const struct {
    uint8_t kind;
    const char* name;  // before
    const char* want;
  } kCases[] = {
      {xlsControlState::kButton, "", "Button 4"},
      {xlsControlState::kButton, "Go", "Go"},
      {xlsControlState::kCheckBox, "", "CheckBox 4"},
      {xlsControlState::kNone, "", ""},
  };
  for (const auto& c : kCases) {
    std::unique_ptr<xlsSheetObj> o = shape(201);
    o->control.kind = c.kind;
    o->setId(4);
    o->setName(KrString(c.name));
    EXPECT_EQ(o->startPlacement(view_.get(), 10, 10), 0);
    EXPECT_TRUE(o->name == c.want) << c.want;
    EXPECT_EQ(o->track.placing, 1);
    EXPECT_EQ(o->track.handle, 3);
  }
}

TEST_F(PlacementView, ANewChartShowsTheSelectedCells) {
  view_->getSelection()->select(1, 1, 4, 3, 1, 1);
  std::unique_ptr<xlsSheetObj> o(xlsCreateSheetObjForKind(5, sheet_));
  ASSERT_NE(o, nullptr);
  ASSERT_TRUE(o->isChart());
  auto* chart = static_cast<xlsChartFrame*>(o.get());
  EXPECT_EQ(chart->placeNew(view_.get(), 0, 0, 0, 0), 1);
  EXPECT_EQ(chart->hasSourceRange, 1);
  EXPECT_EQ(chart->sourceRange.row1, 1);
  EXPECT_EQ(chart->sourceRange.col1, 1);
  EXPECT_EQ(chart->sourceRange.row2, 4);
  EXPECT_EQ(chart->sourceRange.col2, 3);
}

TEST(SheetObjectPlacement, ResizingATurnedObjectKeepsItsOppositeCornerOnTheScreen) {
  const struct {
    int32_t rotation, handle, w, h;
    KrRect want;
  } kCases[] = {
      {0, 3, 60, 50, KrRect(100, 100, 160, 150)},
      {0, 0, 60, 50, KrRect(140, 100, 200, 150)},
      {0, 7, 100, 80, KrRect(100, 100, 200, 180)},
      {0, 5, 40, 50, KrRect(160, 100, 200, 150)},
      // Turned a quarter: the turned top-left corner (175, 75) stays.
      {90, 3, 60, 50, KrRect(120, 80, 180, 130)},
      // Turned a half: the screen's top left is the unturned bottom right.
      {180, 3, 60, 50, KrRect(140, 100, 200, 150)},
      {0, 8, 60, 50, KrRect(100, 100, 200, 150)},  // not a sizing handle
  };
  const KrRect start(100, 100, 200, 150);
  for (const auto& c : kCases) {
    EXPECT_EQ(xlsSheetObj::resizeRotated(start, c.rotation, c.handle, c.w, c.h), c.want)
        << c.rotation << "/" << c.handle;
  }
}

TEST_F(PlacementView, DrawingAnObjectSizesItFromItsBoundsUnderItsTurn) {
  const struct {
    int32_t rotation;
    KrRect want;
  } kCases[] = {
      {0, KrRect(100, 100, 160, 150)},
      {90, KrRect(120, 80, 180, 130)},
  };
  for (const auto& c : kCases) {
    std::unique_ptr<xlsSheetObj> o = shape(201);
    o->ooxmlOffsets = true;  // twips offsets: whole pixels at 96 dpi
    o->placeNew(view_.get(), 100, 100, 100, 50);
    ASSERT_EQ(rectOf(o.get()), KrRect(100, 100, 200, 150));
    o->setRotation(c.rotation);
    EXPECT_EQ(o->placeByDrag(view_.get(), 60, 50), 1);
    EXPECT_EQ(rectOf(o.get()), c.want);
  }
}

TEST_F(PlacementView, ObjectsOfAProtectedSheetStayWhereTheyAre) {
  std::unique_ptr<xlsSheetObj> o = shape(201);
  o->placeNew(view_.get(), 100, 100, 100, 50);
  const xlsAnchor before = o->anchor;
  sheet_->setProtected(1, true);
  o->startPlacement(view_.get(), 300, 300);
  o->moveBy(view_.get(), 50, 50);
  sheet_->setProtected(1, false);
  // Placing anchors at the point, but the drag is not committed.
  EXPECT_NE(o->anchor.col1, before.col1);
  EXPECT_EQ(o->anchor.col2, o->anchor.col1);
}

TEST_F(PlacementView, ANewObjectPlacedWithoutExtentTakesItsKindsSizeWhereItWasTapped) {
  const int32_t w = KrLogToPixel(1670, 96, 10000), h = KrLogToPixel(965, 96, 10000);
  const struct {
    const char* what;
    bool byDrag;
  } kCases[] = {{"a tap: placed, moved by nothing", false}, {"drawn to no size", true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<xlsSheetObj> o = shape(610);  // type 117
    o->ooxmlOffsets = true;
    if (c.byDrag) {
      o->startPlacement(view_.get(), 120, 90);
      EXPECT_EQ(o->placeByDrag(view_.get(), 0, 0), 1);
    } else {
      o->startPlacement(view_.get(), 120, 90);
      EXPECT_EQ(o->moveBy(view_.get(), 0, 0), 1);
    }
    ExpectNear(rectOf(o.get()), KrRect(120, 90, 120 + w, 90 + h), c.what);
    if (xlsSelection* selection = view_->getSelection()) {
      EXPECT_TRUE(selection->containsObject(o.get()));
      selection->clearObjects();
    }
  }
  // An object already placed is not resized by a move of nothing.
  std::unique_ptr<xlsSheetObj> o = shape(201);
  o->ooxmlOffsets = true;
  o->placeNew(view_.get(), 100, 100, 30, 20);
  EXPECT_EQ(o->moveBy(view_.get(), 0, 0), 1);
  EXPECT_EQ(rectOf(o.get()), KrRect(100, 100, 130, 120));
  if (xlsSelection* selection = view_->getSelection()) selection->clearObjects();
}

namespace {

class FreehandDrawing : public KrTestHeap {
 protected:
  void TearDown() override {
    CloseSheetFrame();
    KrTestHeap::TearDown();
  }
};

}  // namespace

TEST_F(FreehandDrawing, FreehandIdentifiersChooseDrawingByHandAndMakeNoObject) {
  xlsFrame* frame = SheetFrameOnDemand();
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(frame->getDrawMode(), 0);
  const struct {
    int32_t id, kind;  // the kind after it (13 keeps the one before)
  } kCases[] = {{111, 2}, {13, 2}, {110, 1}, {112, 3}, {13, 3}};
  for (const auto& c : kCases) {
    EXPECT_EQ(xlsCreateSheetObjForShape(c.id, sheet, false), nullptr) << c.id;
    EXPECT_EQ(frame->getDrawMode(), 13) << c.id;
    EXPECT_EQ(frame->getDrawKind(), c.kind) << c.id;
    EXPECT_EQ(frame->getDrawShapeId(), c.id);
    EXPECT_FALSE(frame->isDrawingStarted());
    EXPECT_EQ(sheet->drawingFlags[0], 1);
    EXPECT_EQ(sheet->drawingFlags[1], 1);
    EXPECT_EQ(sheet->getObjects()->count(), 0);
  }
  // Other identifiers leave the mode alone.
  std::unique_ptr<xlsSheetObj> o(xlsCreateSheetObjForShape(201, sheet, false));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(frame->getDrawShapeId(), 13);
}
