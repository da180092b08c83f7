// Drawing objects edited with the pointer: where the handles lie on plain,
// turned and flipped objects, what a drag of the body, a sizing handle or
// the turning handle does to the tracking rectangle and, once released, to
// the anchor, the bounds every edit keeps (a pixel of size, turns modulo
// 360, crops leaving a part of the picture), cancelling, and the undo step
// that puts an object back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "common/context/KrEngineContext.h"
#include "common/KrTestHeap.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "image/KrDib.h"
#include "sheet/import/xlsxBook.h"
#include "sheet/paint/xlsObjectImage.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/base/xlsRowColInfoList.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/objects/xlsSheetObjEdit.h"
#include "sheet/book/xlsSheetObjFactory.h"

namespace {

constexpr int32_t kRect = 201;  // the insert identifier of a rectangle
constexpr int32_t kLine = -1;   // a line, made by its object kind

// One sheet in a view painted at 96 dpi, 100 %: columns 72 pixels wide,
// rows 20 high.
class TrackingView : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    KrGetContext()->m_nCurScreenWidth = 800;
    KrGetContext()->m_nCurScreenHeight = 600;
    book_ = std::make_unique<xlsxBook>(nullptr);
    sheet_ = book_->addSheet(0);
    ASSERT_NE(sheet_, nullptr);
    view_ = std::make_unique<xlsSheetView>(book_.get(), nullptr);
    painter_ = view_->getPainter();
    ASSERT_NE(painter_, nullptr);
    painter_->setDevice(96, 96, 10000);
    KrDib dib;
    ASSERT_EQ(dib.create(1000, 800, 16), 1);
    KrPainter target;
    ASSERT_TRUE(target.begin(&dib));
    ASSERT_TRUE(painter_->paint(&target, xlsRange(0, 0, 39, 12), 0, 0, nullptr));
  }
  void TearDown() override {
    view_.reset();
    book_.reset();
    KrTestHeap::TearDown();
  }
  // A new object of the sheet's list spanning `r`.
  xlsSheetObj* place(int32_t shapeId, const KrRect& r) {
    xlsSheetObj* o = shapeId == kLine ? xlsCreateSheetObjForKind(1, sheet_)
                                      : xlsCreateSheetObjForShape(shapeId, sheet_, false);
    EXPECT_NE(o, nullptr);
    if (o == nullptr) return nullptr;
    o->setId(sheet_->getObjects()->nextFreeId());
    EXPECT_TRUE(sheet_->getObjects()->add(o));
    o->applyTrackedRectWith(painter_, r, 0);
    return o;
  }
  KrRect rectOf(const xlsSheetObj* o) {
    KrRect r;
    EXPECT_TRUE(painter_->objectRect(o, &r));
    return r;
  }
  // A press at (x1, y1) on `handle`, a move half way, the release at (x2, y2).
  int32_t drag(xlsSheetObj* o, int32_t handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
               bool proportional = false) {
    o->beginTracking(rectOf(o), handle, x1, y1);
    o->trackTo(painter_, (x1 + x2) / 2, (y1 + y2) / 2, proportional);
    return o->finishTracking(painter_, x2, y2, proportional);
  }
  static KrPoint centre(const KrRect& r) { return KrPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

  std::unique_ptr<xlsxBook> book_;
  xlsSheet* sheet_ = nullptr;
  std::unique_ptr<xlsSheetView> view_;
  xlsPainter* painter_ = nullptr;
};

void ExpectNear(const KrRect& got, const KrRect& want, int32_t slack = 1) {
  EXPECT_LE(std::abs(got.left - want.left), slack) << "left " << got.left << " want " << want.left;
  EXPECT_LE(std::abs(got.top - want.top), slack) << "top " << got.top << " want " << want.top;
  EXPECT_LE(std::abs(got.right - want.right), slack) << "right " << got.right << " want " << want.right;
  EXPECT_LE(std::abs(got.bottom - want.bottom), slack) << "bottom " << got.bottom << " want " << want.bottom;
}

}  // namespace

TEST_F(TrackingView, HandlesLieOnTheTurnedObjectAndAnswerHitTests) {
  xlsSheetObj* o = place(kRect, KrRect(100, 100, 200, 160));
  ASSERT_NE(o, nullptr);
  const KrRect r = rectOf(o);
  ASSERT_EQ(o->getHandleCount(), 9);
  const struct {
    int32_t rotation, handle;
    int32_t x, y;  // the handle's centre
    int32_t cursor;
  } kCases[] = {
      {0, 0, 100, 100, 8}, {0, 1, 200, 100, 1}, {0, 2, 100, 160, 2}, {0, 3, 200, 160, 7},
      {0, 4, 150, 100, 3}, {0, 5, 100, 130, 6}, {0, 6, 200, 130, 5}, {0, 7, 150, 160, 4},
      {0, 8, 150, 100 - xlsSheetObj::kRotationHandleDistance, 0},
      // Turned a quarter clockwise about (150, 130): the top left corner
      // goes to the top right of the turned box.
      {90, 0, 180, 80, 8}, {90, 3, 120, 180, 7},
      {90, 8, 150 + 30 + xlsSheetObj::kRotationHandleDistance, 130, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "rotation " << c.rotation << " handle " << c.handle);
    o->applyRotation(c.rotation);
    const KrRect h = o->getHandleRect(r, c.handle);
    EXPECT_EQ(centre(h).x, c.x);
    EXPECT_EQ(centre(h).y, c.y);
    int32_t cursor = -1;
    EXPECT_EQ(o->hitTestHandles(r, c.x + 2, c.y - 2, &cursor), c.handle);
    EXPECT_EQ(cursor, c.cursor);
  }
  o->applyRotation(0);
  EXPECT_EQ(o->hitTestHandles(r, 150, 130, nullptr), -1);
  EXPECT_TRUE(o->hitTestBody(r, 150, 130));
  EXPECT_FALSE(o->hitTestBody(r, 210, 130));
  // Turned, a point outside the box but on the turned body is on it.
  o->applyRotation(90);
  EXPECT_TRUE(o->hitTestBody(r, 150, 175));
  EXPECT_FALSE(o->hitTestBody(r, 190, 130));
}

TEST_F(TrackingView, ALineOffersTheHandlesAtItsEndsByItsFlips) {
  xlsSheetObj* o = place(kLine, KrRect(100, 100, 200, 160));
  ASSERT_NE(o, nullptr);
  ASSERT_TRUE(o->isLineShape());
  EXPECT_EQ(o->getHandleCount(), 2);
  const struct {
    bool h, v;
    int32_t first, second;
  } kCases[] = {{false, false, 0, 3}, {false, true, 2, 1}, {true, false, 1, 2}, {true, true, 3, 0}};
  const KrRect r = rectOf(o);
  for (const auto& c : kCases) {
    o->setFlips(c.h, c.v);
    int32_t first = -1, second = -1;
    o->lineEndHandles(&first, &second);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
    // The other two corners are no handles of the line.
    for (int32_t h = 0; h < 4; ++h) {
      const KrPoint p = centre(o->getHandleRect(r, h));
      int32_t cursor = -1;
      const int32_t hit = o->hitTestHandles(r, p.x, p.y, &cursor);
      if (h == c.first || h == c.second) {
        EXPECT_EQ(hit, h);
        EXPECT_EQ(cursor, 9);
      } else {
        EXPECT_EQ(hit, -1) << "corner " << h;
      }
    }
  }
  // A horizontal line one pixel high is hit ten pixels high.
  xlsSheetObj* flat = place(kLine, KrRect(100, 300, 200, 301));
  EXPECT_TRUE(flat->hitTestBody(rectOf(flat), 150, 304));
}

// The border and ellipse hit tests work in the object's own (unturned)
// frame: within 3 pixels of an edge, the widened box, the ellipse's rim
// (3 across, 9 up or down) and its inside.
TEST_F(TrackingView, BorderAndEllipseHitsAreTakenInTheUnturnedObject) {
  xlsSheetObj* o = place(kRect, KrRect(100, 100, 200, 160));  // 100 x 60
  const struct {
    int32_t rotation, x, y;
    bool border, box, rim, inside;
  } cases[] = {
      {0, 50, 1, true, true, true, true},       // by the top edge, on the rim
      {0, 50, -3, true, true, true, false},     // 3 above the top edge
      {0, 50, -4, false, false, true, false},   // 4 above: the rim still reaches (9 up or down)
      {0, 50, 30, false, true, false, true},    // the centre
      {0, 102, 30, true, true, true, false},    // just right of the right edge
      {0, 97, 30, true, true, true, true},      // just inside the right edge
      {0, 85, 30, false, true, false, true},    // inside, far from the rim
      {0, 50, 64, false, false, true, false},   // below the widened box
      {0, 30, 45, false, true, false, true},    // inside the ellipse, off every edge
      {0, 5, 5, false, true, false, false},     // the box's corner: outside the ellipse
      // Turned a quarter: a point 40 right of the centre on the screen lies
      // 40 up the object's own axis, past its half-height of 30.
      {90, 90, 30, false, false, false, false},
      {90, 50, -10, false, true, false, true},  // 40 up on the screen: 40 along the object's width
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rotation) + ": " + std::to_string(c.x) + "," + std::to_string(c.y));
    o->applyRotation(c.rotation);
    EXPECT_EQ(o->hitTestBorder(c.x, c.y, 100, 60, true), c.border);
    EXPECT_EQ(o->hitTestBorder(c.x, c.y, 100, 60, false), c.box);
    EXPECT_EQ(o->hitTestEllipse(100, 60, c.x, c.y, false), c.rim);
    EXPECT_EQ(o->hitTestEllipse(100, 60, c.x, c.y, true), c.inside);
  }
  o->applyRotation(0);
}

TEST_F(TrackingView, DraggingTheBodyOrAHandleChangesTheAnchor) {
  const struct {
    const char* what;
    int32_t handle, dx, dy;
    bool proportional;
    KrRect want;
  } kCases[] = {
      {"moved", 9, 30, 45, false, KrRect(130, 145, 230, 205)},
      {"bottom right", 3, 20, 10, false, KrRect(100, 100, 220, 170)},
      {"top left", 0, -10, -20, false, KrRect(90, 80, 200, 160)},
      {"right edge", 6, 50, 40, false, KrRect(100, 100, 250, 160)},
      {"bottom edge", 7, 50, 40, false, KrRect(100, 100, 200, 200)},
      // A corner keeps the proportions when asked; an edge does not.
      {"corner in proportion", 3, 100, 0, true, KrRect(100, 100, 300, 220)},
      // The pointer 110 right and 90 down of the fixed corner: the farther
      // axis (x) drives, whatever each grew by in proportion.
      {"corner in proportion, the farther axis drives", 3, 10, 30, true, KrRect(100, 100, 210, 166)},
      {"edge in proportion", 6, 100, 0, true, KrRect(100, 100, 300, 160)},
      // Sized to nothing, a pixel is left.
      {"no width", 6, -100, 0, false, KrRect(100, 100, 101, 160)},
      {"no height", 7, 0, -60, false, KrRect(100, 100, 200, 101)},
      // Past the opposite edge the object turns over.
      {"past the left edge", 6, -150, 0, false, KrRect(50, 100, 100, 160)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    xlsSheetObj* o = place(kRect, KrRect(100, 100, 200, 160));
    const KrPoint at = c.handle == 9 ? KrPoint(150, 130) : centre(o->getHandleRect(rectOf(o), c.handle));
    EXPECT_EQ(drag(o, c.handle, at.x, at.y, at.x + c.dx, at.y + c.dy, c.proportional), 1);
    ExpectNear(rectOf(o), c.want);
    EXPECT_EQ(o->track.tracking, 0);
    EXPECT_EQ(o->isTracking(), false);
    EXPECT_EQ(o->isFlippedH(), c.dx <= -150);
  }
}

TEST_F(TrackingView, ATurnedObjectKeepsItsOppositeCornerWhereItIsOnTheScreen) {
  xlsSheetObj* o = place(kRect, KrRect(100, 100, 200, 160));
  o->applyRotation(90);
  const KrRect r = rectOf(o);
  // The turned top-left corner (handle 0's place) stays.
  const KrPoint fixed = centre(o->getHandleRect(r, 0));
  const KrPoint at = centre(o->getHandleRect(r, 3));
  // Along the object's own axes: 20 wider (down the screen: -x turned)
  // and 10 higher.
  o->beginTracking(r, 3, at.x, at.y);
  EXPECT_EQ(o->finishTracking(painter_, at.x - 10, at.y + 20, false), 1);
  const KrRect n = rectOf(o);
  EXPECT_NEAR(n.right - n.left, 120, 1);
  EXPECT_NEAR(n.bottom - n.top, 70, 1);
  const KrPoint still = centre(o->getHandleRect(n, 0));
  EXPECT_NEAR(still.x, fixed.x, 1);
  EXPECT_NEAR(still.y, fixed.y, 1);
}

TEST_F(TrackingView, TheTurningHandleTurnsByTheAngleAboutTheCentre) {
  const struct {
    int32_t rotation;
    int32_t px, py;  // the release point relative to the centre
    int32_t want;
  } kCases[] = {
      {0, 100, 0, 90},   // straight right of the centre
      {0, 0, 100, 180},  // below
      {0, -100, 0, 270},
      {30, 100, 0, 90},  // the new angle, whatever the old one
      {350, 0, -100, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.want);
    xlsSheetObj* o = place(kRect, KrRect(100, 100, 200, 160));
    o->applyRotation(c.rotation);
    const KrRect r = rectOf(o);
    const KrPoint at = centre(o->getHandleRect(r, 8));
    o->beginTracking(r, 8, at.x, at.y);
    o->trackTo(painter_, 150 + c.px, 130 + c.py, false);
    EXPECT_EQ(o->isTracking(), true);
    o->finishTracking(painter_, 150 + c.px, 130 + c.py, false);
    EXPECT_EQ(o->getRotation(), c.want);
    EXPECT_EQ(o->shape()->m_nRotation, c.want);
    // A turn leaves the box where it was.
    ExpectNear(rectOf(o), KrRect(100, 100, 200, 160));
  }
  // Any number of degrees comes down to 0-359.
  xlsSheetObj* o = place(kRect, KrRect(10, 10, 50, 50));
  const struct {
    int64_t degrees;
    int32_t want;
  } kTurns[] = {{1000000000, 280}, {-90, 270}, {720, 0}, {std::numeric_limits<int64_t>::min(), 352}};
  for (const auto& t : kTurns) {
    o->applyRotation(t.degrees);
    EXPECT_EQ(o->getRotation(), t.want) << t.degrees;
  }
}

TEST_F(TrackingView, AMoveStopsAtTheGridsEdge) {
  xlsSheetObj* o = place(kRect, KrRect(100, 100, 200, 160));
  KrRect grid;
  const int32_t lastRow = sheet_->getRowInfoList()->maxIndex, lastCol = sheet_->getColumnInfoList()->maxIndex;
  ASSERT_NE(painter_->getAnchorRect(0, 0, 0, 0, lastRow, 256, lastCol, 1024, &grid, false, false, false), 0);
  // Far right and down: the right and bottom edges on the grid's.
  EXPECT_EQ(drag(o, 9, 150, 130, 150 + 100000000, 130 + 100000000), 1);
  KrRect r = rectOf(o);
  EXPECT_EQ(r.right - r.left, 100);
  EXPECT_NEAR(r.right, grid.right, 1);
  EXPECT_NEAR(r.bottom, grid.bottom, 1);
  EXPECT_EQ(o->anchor.col2, lastCol);
  // Far left and up: at the first cell.
  const KrPoint c = centre(r);
  drag(o, 9, c.x, c.y, c.x - 200000000, c.y - 200000000);
  r = rectOf(o);
  ExpectNear(r, KrRect(grid.left, grid.top, grid.left + 100, grid.top + 60));
}

// The release through the view (the step placement and moveBy take) is the
// edit's last step and its commit, as the frame's release is: a turn joins
// the rotation though the box stays, a move stops at the grid's edge, and
// the edit is over afterwards.
TEST_F(TrackingView, TheViewsReleaseTakesTheLastStepAndEndsTheEdit) {
  const int32_t lastCol = sheet_->getColumnInfoList()->maxIndex;
  const struct {
    const char* what;
    int32_t handle;
    int32_t x, y;  // the release point (the body's from the press)
    int32_t wantRotation;
    bool toGridEdge;
  } kCases[] = {
      {"the turning handle dragged right of the centre (150, 130)", 8, 250, 130, 90, false},
      {"the body dragged far right", 9, 100000000, 0, 0, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    xlsSheetObj* o = place(kRect, KrRect(100, 100, 200, 160));
    const KrRect r = rectOf(o);
    const KrPoint at = c.handle == 8 ? centre(o->getHandleRect(r, 8)) : centre(r);
    o->beginTracking(r, c.handle, at.x, at.y);
    const int32_t x = c.handle == 8 ? c.x : at.x + c.x, y = c.handle == 8 ? c.y : at.y + c.y;
    EXPECT_EQ(o->endTracking(view_.get(), x, y, 0, 0, 1), 1);
    EXPECT_EQ(o->getRotation(), c.wantRotation);
    EXPECT_FALSE(o->isTracking());
    const KrRect after = rectOf(o);
    EXPECT_EQ(after.right - after.left, 100);
    if (c.toGridEdge) {
      EXPECT_EQ(o->anchor.col2, lastCol);
    } else {
      ExpectNear(after, KrRect(100, 100, 200, 160));
    }
  }
}

// A rectangle given past the grid's last column or row becomes an anchor
// pushed back inside it, keeping its size (its left and top edges are only
// held at the first column and row); one inside stays where it is.
TEST_F(TrackingView, ARectanglePastTheGridIsPushedBackInside) {
  KrRect grid;
  const int32_t lastRow = sheet_->getRowInfoList()->maxIndex, lastCol = sheet_->getColumnInfoList()->maxIndex;
  ASSERT_NE(painter_->getAnchorRect(0, 0, 0, 0, lastRow, 256, lastCol, 1024, &grid, false, false, false), 0);
  const struct {
    const char* what;
    KrRect given, want;
  } kCases[] = {
      {"past the last column", KrRect(grid.right - 40, 100, grid.right + 60, 160),
       KrRect(grid.right - 100, 100, grid.right, 160)},
      {"past the last row", KrRect(100, grid.bottom - 20, 200, grid.bottom + 40),
       KrRect(100, grid.bottom - 60, 200, grid.bottom)},
      {"inside", KrRect(100, 100, 200, 160), KrRect(100, 100, 200, 160)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    xlsSheetObj* o = place(kRect, c.given);
    ExpectNear(rectOf(o), c.want);
  }
}

// A resize holds the edges it moves to the grid, as a move does, and with
// snapping puts them on the nearest cell boundary; the other edges stay.
TEST_F(TrackingView, AResizeStopsAtTheGridsEdgeAndSnapsToCells) {
  KrRect grid;
  const int32_t lastRow = sheet_->getRowInfoList()->maxIndex, lastCol = sheet_->getColumnInfoList()->maxIndex;
  ASSERT_NE(painter_->getAnchorRect(0, 0, 0, 0, lastRow, 256, lastCol, 1024, &grid, false, false, false), 0);
  KrPoint snapped(233, 187);
  painter_->snapToGrid(&snapped);
  ASSERT_TRUE(snapped.x != 233 || snapped.y != 187);  // the case below shows a snap
  const struct {
    const char* what;
    int32_t handle, x, y;  // the release point
    bool snap;
    KrRect want;
  } kCases[] = {
      {"bottom right far out", 3, 200 + 100000000, 160 + 100000000, false, KrRect(100, 100, grid.right, grid.bottom)},
      {"top left far out", 0, 100 - 100000000, 100 - 100000000, false, KrRect(grid.left, grid.top, 200, 160)},
      {"right edge far out", 6, 200 + 100000000, 130, false, KrRect(100, 100, grid.right, 160)},
      {"bottom right, unsnapped", 3, 233, 187, false, KrRect(100, 100, 233, 187)},
      {"bottom right, snapped", 3, 233, 187, true, KrRect(100, 100, snapped.x, snapped.y)},
      {"bottom edge, snapped", 7, 150, 187, true, KrRect(100, 100, 200, snapped.y)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    xlsSheetObj* o = place(kRect, KrRect(100, 100, 200, 160));
    const KrPoint at = centre(o->getHandleRect(rectOf(o), c.handle));
    // The press on the handle's edge or corner itself.
    const KrRect r = rectOf(o);
    const KrPoint press(c.handle == 0 ? r.left : c.handle == 7 ? at.x : r.right,
                        c.handle == 0 ? r.top : c.handle == 6 ? at.y : r.bottom);
    o->beginTracking(r, c.handle, press.x, press.y);
    o->track.snap = c.snap ? 1 : 0;
    EXPECT_EQ(o->finishTracking(painter_, c.x, c.y, false), 1);
    ExpectNear(rectOf(o), c.want);
  }
}

// The small state operations of an edit: an edit begun on a handle starts
// from the start bounds again, the tracking rectangle moves by an offset,
// a shape with adjust handles whose geometry changed asks for them again,
// and a chart anchored at one point has an empty anchor.
TEST_F(TrackingView, HandleDragsOffsetsAndTheStateTests) {
  xlsSheetObj* o = place(kRect, KrRect(100, 100, 200, 160));
  const KrRect r = rectOf(o);
  o->beginTracking(r, 9, 150, 130);
  ASSERT_EQ(o->trackTo(painter_, 170, 140, false), 1);
  ASSERT_FALSE(o->track.rect == o->track.start);
  const struct {
    int32_t handle, turn, wantHandle;
  } kDrags[] = {{3, 0, 3}, {8, 15, 8}, {10, 0, 10}, {42, 5, 9}, {-1, 0, 9}};
  for (const auto& c : kDrags) {
    SCOPED_TRACE(c.handle);
    o->offsetTrackingRect(3, 4);
    o->beginHandleDrag(c.handle, c.turn);
    EXPECT_EQ(o->track.handle, c.wantHandle);
    EXPECT_EQ(o->track.rotationChange, c.turn);
    EXPECT_TRUE(o->track.rect == o->track.start);
    EXPECT_TRUE(o->isTracking());
  }
  o->offsetTrackingRect(5, -7);
  EXPECT_TRUE(o->track.rect == KrRect(r.left + 5, r.top - 7, r.right + 5, r.bottom - 7));
  o->cancelTracking();

  // Adjust handles: only a shape that has them, and only after a change.
  xlsSheetObj* rounded = place(202, KrRect(100, 200, 200, 260));
  ASSERT_NE(rounded->shape(), nullptr);
  ASSERT_GT(rounded->shape()->adjustHandleCount(), 0);
  for (xlsSheetObj* x : {o, rounded}) {
    x->geometryChanged = 0;
    EXPECT_FALSE(x->needsAdjustRebuild());
    x->geometryChanged = 1;
    EXPECT_EQ(x->needsAdjustRebuild(), x == rounded);
  }

  std::unique_ptr<xlsSheetObj> chart(xlsCreateSheetObjForKind(5, sheet_));
  ASSERT_NE(chart, nullptr);
  chart->anchor = xlsAnchor();
  EXPECT_TRUE(chart->isChartAnchorEmpty());
  chart->anchor.dx2 = 10;
  EXPECT_FALSE(chart->isChartAnchorEmpty());
  o->anchor = xlsAnchor();
  EXPECT_FALSE(o->isChartAnchorEmpty());  // no chart
}

TEST_F(TrackingView, ACancelledEditLeavesTheObjectAsItWas) {
  xlsSheetObj* o = place(kRect, KrRect(100, 100, 200, 160));
  const xlsObjGeometry before = o->saveGeometry();
  o->beginTracking(rectOf(o), 3, 200, 160);
  EXPECT_EQ(o->trackTo(painter_, 260, 200, false), 1);
  EXPECT_TRUE(o->isResized());
  EXPECT_FALSE(o->isMoved());
  o->cancelTracking();
  EXPECT_FALSE(o->isTracking());
  EXPECT_TRUE(o->saveGeometry() == before);
  // A release after the cancel changes nothing.
  EXPECT_EQ(o->finishTracking(painter_, 300, 300, false), 0);
  EXPECT_TRUE(o->saveGeometry() == before);
  // A press and a release at the same point neither.
  EXPECT_EQ(drag(o, 9, 150, 130, 150, 130), 0);
  EXPECT_TRUE(o->saveGeometry() == before);
}

TEST_F(TrackingView, TheDragImageOfAResizeIsMadeAgainEveryThirdStep) {
  xlsSheetObj* o = place(kRect, KrRect(100, 100, 200, 160));
  o->beginTracking(rectOf(o), 3, 200, 160);
  KrDib dib;
  ASSERT_EQ(dib.create(400, 300, 16), 1);
  KrPainter target;
  ASSERT_TRUE(target.begin(&dib));
  int32_t remade = 0;
  for (int32_t step = 1; step <= 9; ++step) {
    o->trackTo(painter_, 200 + step * 4, 160 + step * 2, false);
    const bool stale = o->track.imageReady == 0;
    remade += stale ? 1 : 0;
    ASSERT_TRUE(drawTrackingImage(painter_, o, &target, 0, 0));
    EXPECT_EQ(o->track.imageReady, 1);
  }
  EXPECT_EQ(remade, 3);
  o->cancelTracking();
  EXPECT_EQ(o->track.image, nullptr);
}

TEST_F(TrackingView, CropsLeaveAPartOfThePicture) {
  xlsSheetObj* o = place(kRect, KrRect(100, 100, 200, 160));
  // Without a picture there is nothing to crop.
  EXPECT_FALSE(o->setPictureCrop(0.1, 0.1, 0.1, 0.1));
  o->pictureId = 7;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* what;
    double l, t, r, b;
    double wl, wt, wr, wb;
  } kCases[] = {
      {"in range", 0.1, 0.2, 0.3, 0.05, 0.1, 0.2, 0.3, 0.05},
      {"over the whole width", 0.7, 0, 0.6, 0, 0.39, 0, 0.6, 0},
      {"each past all of it", 5, 5, 2, 2, 0, 0, 0.99, 0.99},
      {"not a number", nan, 0.1, 0.1, nan, 0, 0.1, 0.1, 0},
      {"outward", -50, 0, 0, 0, -10, 0, 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(o->setPictureCrop(c.l, c.t, c.r, c.b));
    double l = 0, t = 0, r = 0, b = 0;
    ASSERT_TRUE(o->getPictureCrop(&l, &t, &r, &b));
    EXPECT_NEAR(l, c.wl, 1e-9);
    EXPECT_NEAR(t, c.wt, 1e-9);
    EXPECT_NEAR(r, c.wr, 1e-9);
    EXPECT_NEAR(b, c.wb, 1e-9);
    EXPECT_LE(l + r, 0.99 + 1e-9);
    EXPECT_LE(t + b, 0.99 + 1e-9);
  }
}

// The whole picture around a cropped one: each axis grows by its two
// cuts, on the sides they were taken from, those sides following the
// object's turn and flips.
TEST_F(TrackingView, TheUncroppedPictureGrowsOnTheSidesCutAway) {
  xlsSheetObj* o = place(kRect, KrRect(100, 100, 200, 160));
  const KrRect shown(100, 100, 200, 160);
  KrRect full;
  EXPECT_FALSE(o->getUncroppedRect(shown, &full));  // no picture
  EXPECT_TRUE(full == shown);
  o->pictureId = 7;
  const struct {
    const char* what;
    double l, t, r, b;
    int32_t rotation;
    bool flipH;
    KrRect want;
  } kCases[] = {
      {"no cut", 0, 0, 0, 0, 0, false, KrRect(100, 100, 200, 160)},
      {"a quarter off the left", 0.25, 0, 0, 0, 0, false, KrRect(67, 100, 200, 160)},
      {"a fifth off the top and the bottom", 0, 0.2, 0, 0.2, 0, false, KrRect(100, 80, 200, 180)},
      {"outward on the right", 0, 0, -0.25, 0, 0, false, KrRect(100, 100, 180, 160)},
      {"the left cut, turned a quarter", 0.25, 0, 0, 0, 90, false, KrRect(83, 83, 217, 143)},
      {"the left cut, mirrored", 0.25, 0, 0, 0, 0, true, KrRect(100, 100, 233, 160)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    o->applyRotation(c.rotation);
    o->setFlips(c.flipH, false);
    ASSERT_TRUE(o->setPictureCrop(c.l, c.t, c.r, c.b));
    ASSERT_TRUE(o->getUncroppedRect(shown, &full));
    ExpectNear(full, c.want);
  }
  o->applyRotation(0);
  o->setFlips(false, false);
}

TEST_F(TrackingView, InCropModeAHandleCutsThePictureWhereItStands) {
  xlsSheetObj* o = place(kRect, KrRect(100, 100, 200, 160));
  o->pictureId = 7;
  o->shape()->picture()->m_nPictureId = 7;
  o->track.cropMode = 1;
  // The right edge a quarter in: a quarter of the picture is cut there.
  EXPECT_EQ(drag(o, 6, 200, 130, 175, 130), 1);
  double l = 0, t = 0, r = 0, b = 0;
  ASSERT_TRUE(o->getPictureCrop(&l, &t, &r, &b));
  EXPECT_NEAR(l, 0, 0.01);
  EXPECT_NEAR(r, 0.25, 0.01);
  ExpectNear(rectOf(o), KrRect(100, 100, 175, 160));
  // Dragged past the left edge, a pixel stays and the frame does not
  // turn over.
  EXPECT_EQ(drag(o, 6, 175, 130, 0, 130), 1);
  const KrRect n = rectOf(o);
  EXPECT_GE(n.right - n.left, 1);
  EXPECT_FALSE(o->isFlippedH());
  ASSERT_TRUE(o->getPictureCrop(&l, &t, &r, &b));
  EXPECT_LE(l + r, 0.99 + 1e-9);
}

TEST_F(TrackingView, TheUndoStepPutsTheObjectBackAndRedoAgain) {
  xlsSheetObj* o = place(kRect, KrRect(100, 100, 200, 160));
  o->pictureId = 7;
  const xlsObjGeometry before = o->saveGeometry();
  drag(o, 3, 200, 160, 240, 190);
  o->applyRotation(45);
  o->setPictureCrop(0.1, 0, 0.2, 0);
  const xlsObjGeometry after = o->saveGeometry();
  ASSERT_TRUE(after != before);
  xlsObjGeometryEdit edit(book_.get(), o, before);
  EXPECT_TRUE(edit.changesSomething());
  EXPECT_TRUE(edit.undo());
  EXPECT_TRUE(o->saveGeometry() == before);
  ExpectNear(rectOf(o), KrRect(100, 100, 200, 160));
  EXPECT_EQ(o->shape()->m_nRotation, 0);
  EXPECT_TRUE(edit.redo());
  EXPECT_TRUE(o->saveGeometry() == after);
  // An object that went meanwhile is not touched.
  const uint32_t id = o->getId();
  sheet_->getObjects()->removeAt(sheet_->getObjects()->indexOf(o));
  EXPECT_EQ(edit.findObject(), nullptr);
  EXPECT_TRUE(edit.undo());
  EXPECT_EQ(sheet_->getObjects()->findById(id), nullptr);
}
