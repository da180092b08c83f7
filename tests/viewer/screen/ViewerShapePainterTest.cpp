#include <gtest/gtest.h>

#include "graphics/painter/KrPainter.h"
#include "tests/common/KrTestHeap.h"
#include "tests/viewer/ViewerTilesTestUtil.h"
#include "viewer/state/KrDocView.h"
#include "kwp/records/KrDrawRecords.h"
#include "kwp/records/KrRecordView.h"
#include "viewer/screen/cache/ViewerPageFrame.h"
#include "viewer/screen/cache/ViewerShapePainter.h"

namespace {

constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kWhite = 0xFFFFFF;

// A 40 x 40 white target with one twip a pixel.
class ShapePainterTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    image = MakeImage(40, 40, kWhite);
    painter = new KrPainter();
    ASSERT_TRUE(painter->begin(image.get()));
    view.m_pPainter = painter;
    view.m_nResX = view.m_nResY = 1440;
    view.m_nZoom = 10000;
  }
  void TearDown() override {
    ViewerFreeClipStack(&view);
    delete painter;
    image.reset();
    KrTestHeap::TearDown();
  }
  uint16_t at(int32_t x, int32_t y) const { return PixelAt(image.get(), x, y); }
  // A one-pixel stroke along y lands on row y or the row above (the
  // painter centres strokes on the pixel edge).
  bool strokeAt(int32_t x, int32_t y, uint32_t color) const {
    return at(x, y) == Rgb(color) || at(x, y - 1) == Rgb(color);
  }

  static KrStyleEntry* AddStyle(KrRecordView* table) {
    auto* entry = new KrStyleEntry();
    EXPECT_TRUE(table->appendStyle(entry));
    return entry;
  }

  static void AddSquare(KrPolygonSet& path, int32_t l, int32_t t, int32_t r, int32_t b) {
    const KrPoint pts[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
    for (const KrPoint& p : pts) ASSERT_TRUE(path.points.append(p));
    ASSERT_TRUE(path.counts.append(4));
  }

  std::unique_ptr<KrDib> image;
  KrPainter* painter = nullptr;
  KrDocView view;
};

TEST_F(ShapePainterTest, RectangleWithoutPenIsFilledNotOutlined) {
  KrRecordView table;
  KrStyleEntry* fillOnly = AddStyle(&table);
  fillOnly->lineColour = KrStyleEntry::kNoColour;
  fillOnly->fillColour = kRed;
  KrStyleEntry* outline = AddStyle(&table);
  outline->lineColour = kBlue;
  outline->lineStyle = 1;
  outline->lineWidth = 1;
  outline->fillColour = KrStyleEntry::kNoColour;
  KrBasicShape shape;
  shape.shapeKind = KrBasicShape::kRectangle;
  shape.x = shape.y = 5;
  shape.w = shape.h = 20;
  PaintShapeObject(&view, &shape, &table, KrPoint(0, 0));
  EXPECT_EQ(at(15, 15), Rgb(kRed));
  EXPECT_EQ(at(35, 15), Rgb(kWhite));

  image->fill(kWhite, 255);
  shape.index = 1;  // outline only
  PaintShapeObject(&view, &shape, &table, KrPoint(0, 0));
  EXPECT_EQ(at(15, 15), Rgb(kWhite));
  EXPECT_TRUE(strokeAt(15, 5, kBlue));
  // The painter's own pen, brush and alpha are back.
  EXPECT_EQ(painter->m_nConstAlpha, 255);

  shape.index = 9;  // outside the table: nothing
  image->fill(kWhite, 255);
  PaintShapeObject(&view, &shape, &table, KrPoint(0, 0));
  EXPECT_FALSE(strokeAt(15, 5, kBlue));
}

TEST_F(ShapePainterTest, LineWithoutPenStyleIsNotDrawnAndOriginMoves) {
  KrRecordView table;
  KrStyleEntry& style = *AddStyle(&table);
  style.lineColour = kBlue;
  style.lineWidth = 1;
  style.lineStyle = KrStyleEntry::kNoLine;
  KrBasicShape line;
  line.shapeKind = KrBasicShape::kLine;
  line.x = 0;
  line.y = 20;
  line.w = 39;  // second point
  line.h = 20;
  PaintShapeObject(&view, &line, &table, KrPoint(0, 0));
  EXPECT_FALSE(strokeAt(20, 20, kBlue));
  style.lineStyle = 1;                                     // solid
  PaintShapeObject(&view, &line, &table, KrPoint(0, 10));  // scrolled down by 10
  EXPECT_TRUE(strokeAt(20, 10, kBlue));
  EXPECT_FALSE(strokeAt(20, 20, kBlue));
}

TEST_F(ShapePainterTest, ClipStackLimitsPaths) {
  KrRecordView table;
  KrStyleEntry& style = *AddStyle(&table);
  style.lineColour = KrStyleEntry::kNoColour;
  style.fillColour = kRed;
  KrPolygonSet push;
  push.operation = KrPolygonSet::kPush;
  KrPolygonSet fill;
  AddSquare(fill, 0, 0, 40, 40);

  // A push on an empty stack: the paint is not clipped.
  PaintPathCommand(&view, &push, &table, KrPoint(0, 0));
  PaintPathCommand(&view, &fill, &table, KrPoint(0, 0));
  EXPECT_EQ(at(30, 20), Rgb(kRed));
  ViewerFreeClipStack(&view);

  image->fill(kWhite, 255);
  KrPolygonSet clip;
  clip.operation = KrPolygonSet::kClip;
  AddSquare(clip, 0, 0, 20, 40);
  PaintPathCommand(&view, &clip, &table, KrPoint(0, 0));
  PaintPathCommand(&view, &fill, &table, KrPoint(0, 0));
  EXPECT_EQ(at(10, 20), Rgb(kRed));
  EXPECT_EQ(at(30, 20), Rgb(kWhite));

  // Pop back to nothing; a pop on the empty stack changes nothing.
  KrPolygonSet pop;
  pop.operation = KrPolygonSet::kPop;
  PaintPathCommand(&view, &pop, &table, KrPoint(0, 0));
  EXPECT_EQ(view.m_pClipStack, nullptr);
  PaintPathCommand(&view, &pop, &table, KrPoint(0, 0));
  EXPECT_EQ(view.m_pClipStack, nullptr);
  EXPECT_EQ(view.m_bPathError, 0);
}

TEST_F(ShapePainterTest, NodeFailureStopsPathsUntilTheStackIsFreed) {
  KrRecordView table;
  KrStyleEntry& style = *AddStyle(&table);
  style.lineColour = KrStyleEntry::kNoColour;
  style.fillColour = kRed;
  KrPolygonSet push;
  push.operation = KrPolygonSet::kPush;
  KrPolygonSet fill;
  AddSquare(fill, 0, 0, 40, 40);

  KrDocView document;
  document.m_bNoTerminate = 1;  // exhausted allocations answer null
  context()->m_pDocument = &document;
  const int32_t limit = heap()->limit;
  heap()->limit = 0;
  // Exhaust the arena's free space so that the node cannot be had.
  std::vector<void*> blocks;
  for (void* p = KrMalloc(64); p != nullptr; p = KrMalloc(64)) blocks.push_back(p);
  // The tail left by the 64-byte blocks depends on what else the arena
  // holds; take it too, so no fragment can serve the node.
  for (void* p = KrMalloc(1); p != nullptr; p = KrMalloc(1)) blocks.push_back(p);
  PaintPathCommand(&view, &push, &table, KrPoint(0, 0));
  for (void* p : blocks) KrFree(p);
  heap()->limit = limit;
  context()->m_pDocument = nullptr;
  EXPECT_EQ(view.m_bPathError, 1);

  PaintPathCommand(&view, &fill, &table, KrPoint(0, 0));
  EXPECT_EQ(at(20, 20), Rgb(kWhite));
  ViewerFreeClipStack(&view);
  EXPECT_EQ(view.m_bPathError, 0);
  PaintPathCommand(&view, &fill, &table, KrPoint(0, 0));
  EXPECT_EQ(at(20, 20), Rgb(kRed));
}

TEST_F(ShapePainterTest, CountsBeyondThePointsAreRefused) {
  KrRecordView table;
  KrStyleEntry& style = *AddStyle(&table);
  style.lineColour = KrStyleEntry::kNoColour;
  style.fillColour = kRed;
  KrPolygonSet bad;
  AddSquare(bad, 0, 0, 40, 40);
  ASSERT_TRUE(bad.counts.append(60000));  // a second sub-path with no points
  PaintPathCommand(&view, &bad, &table, KrPoint(0, 0));
  EXPECT_EQ(at(20, 20), Rgb(kRed));  // the first one still drawn
  bad.operation = KrPolygonSet::kClip;
  PaintPathCommand(&view, &bad, &table, KrPoint(0, 0));  // refused: region unchanged
  ASSERT_NE(view.m_pClipStack, nullptr);
  EXPECT_EQ(view.m_bPathError, 0);
}

}  // namespace
