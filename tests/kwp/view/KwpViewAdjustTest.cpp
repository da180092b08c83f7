// The drag of a shape's adjustment handle: the screen under the shape put
// back before every step, the value applied once on the release and
// undone in one step; presses and moves that are not the drag's ignored.
#include <gtest/gtest.h>

#include <cstdint>

#include "graphics/shape/KrShape.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/base/KwpModelLinks_p.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/view/KwpViewerScroll.h"
#include "tests/image/KrDibTestImages.h"

namespace {

uint16_t screenPixel(int x, int y) { return static_cast<uint16_t>((x * 13 + y * 7) & 0xFFFF); }

class KwpViewAdjustTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    doc()->init(0, -1, 1, 0, 1);
    page = doc()->getPageAt(1);
    ASSERT_NE(page, nullptr);
    view()->setResolution(96, 96);
    view()->zoom = 10000;  // 15 twips a pixel
    screen = Make16(400, 300, screenPixel);
    ASSERT_NE(screen, nullptr);
  }
  void TearDown() override {
    view()->freeDragImages();
    KrFree(screen);
    KwpDocTestBase::TearDown();
  }
  KwpView* view() { return &doc()->m_view; }

  // A rounded rectangle (preset 5) of 1,500 x 750 twips, or a frame
  // without a shape.
  KwpFrame* frame(bool withShape) {
    KwpFrame* f = doc()->createFrame(kKwpFrameTextBox);
    f->setContent(f->createContent(kKwpFrameTextBox));
    f->setId(7, 0);
    f->m_rect = KrRect(1500, 1500, 3000, 2250);
    if (withShape) f->setShapeFormat(KrShape::create(5, f->m_rect));
    f->setPage(page, 0);
    doc()->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
    return f;
  }
  // A pointer step of handle 36 (adjustment 1) at a screen point.
  KwpPointerState& step(KwpFrame* f, int32_t message, const KrPoint& at) {
    KwpPointerState& rec = view()->pointerRecord;
    rec.message = message;
    rec.hitFrame = f;
    rec.hitPage = page;
    rec.handleCode = 36;
    rec.currentPoint = at;
    return rec;
  }
  static int32_t adjust(const KwpFrame* f) {
    ShapeAdjustValues v;
    static_cast<const KrShape*>(f->shapeFormat())->getAdjustValues(&v);
    return v.given[0] != 0 ? v.value[0] : -1;
  }
  KrPoint screenPoint(int32_t x, int32_t y) {
    KrPoint p(x, y);
    view()->docToScreenPoint(page, &p);
    return p;
  }

  KwpPage* page = nullptr;
  KrBitmapInfoHeader* screen = nullptr;
};

TEST_F(KwpViewAdjustTest, ADragRestoresTheScreenAppliesOnceAndUndoesInOneStep) {
  KwpFrame* f = frame(true);
  ASSERT_TRUE(view()->adjustHandleStep(nullptr, screen, &step(f, kKwpMsgPress, screenPoint(1700, 1500))));
  EXPECT_EQ(view()->pointerState, 20);
  EXPECT_EQ(view()->dragPreviewCount, 1);
  // Feedback scribbled over the screen is gone after the next step.
  const KrBitmapInfoHeader* clean = Make16(400, 300, screenPixel);
  Px16(screen, 120, 110) ^= 0xFFFF;
  EXPECT_TRUE(view()->adjustHandleStep(nullptr, screen, &step(f, kKwpMsgMove, screenPoint(1800, 1500))));
  EXPECT_TRUE(SamePixels(screen, clean));
  EXPECT_EQ(view()->redrawKind, 1) << "no feedback drawn: the view repaints";
  EXPECT_EQ(adjust(f), -1) << "a move changes nothing yet";
  // The release at 300 twips right of the left edge: 300 / 750 of the
  // shorter side.
  EXPECT_TRUE(view()->adjustHandleStep(nullptr, screen, &step(f, kKwpMsgRelease, screenPoint(1800, 1500))));
  EXPECT_EQ(adjust(f), 40000);
  EXPECT_EQ(view()->pointerState, 0);
  EXPECT_EQ(view()->prevPointerState, 20);
  EXPECT_EQ(view()->dragPreviewCount, 0);
  // One undo step takes the value back, and redo brings it again.
  ASSERT_EQ(doc()->m_undo.undo(doc(), view()), 1);
  EXPECT_EQ(adjust(f), -1);
  EXPECT_EQ(doc()->m_undo.undo(doc(), view()), 0);
  ASSERT_EQ(doc()->m_undo.redo(doc(), view()), 1);
  EXPECT_EQ(adjust(f), 40000);
  KrFree(const_cast<KrBitmapInfoHeader*>(clean));
}

TEST_F(KwpViewAdjustTest, AReleaseWithoutMovementStillAppliesWithOneUndoStep) {
  KwpFrame* f = frame(true);
  ASSERT_TRUE(view()->adjustHandleStep(nullptr, screen, &step(f, kKwpMsgPress, screenPoint(2250, 1500))));
  EXPECT_TRUE(view()->adjustHandleStep(nullptr, screen, &step(f, kKwpMsgRelease, screenPoint(2250, 1500))));
  EXPECT_EQ(adjust(f), 100000) << "kept within 0 to 100,000";
  ASSERT_EQ(doc()->m_undo.undo(doc(), view()), 1);
  EXPECT_EQ(doc()->m_undo.undo(doc(), view()), 0) << "no second undo item";
}

TEST_F(KwpViewAdjustTest, StepsThatAreNotTheDragsAnswerZero) {
  // A frame without a shape ends the action at once.
  KwpFrame* plain = frame(false);
  EXPECT_FALSE(view()->adjustHandleStep(nullptr, screen, &step(plain, kKwpMsgPress, screenPoint(1700, 1500))));
  EXPECT_EQ(view()->pointerState, 0);
  EXPECT_EQ(view()->prevPointerState, 20);
  EXPECT_EQ(doc()->m_undo.undo(doc(), view()), 0) << "nothing recorded";
  // A move while another action is in force.
  view()->pointerState = 6;
  EXPECT_FALSE(view()->adjustHandleStep(nullptr, screen, &step(plain, kKwpMsgMove, screenPoint(1700, 1500))));
  EXPECT_EQ(view()->pointerState, 6);
  // A shape whose press saved nothing (no target) still drags and applies.
  view()->pointerState = 0;
  doc()->m_floatFrames.clear();
  KwpFrame* f = frame(true);
  EXPECT_FALSE(view()->adjustHandleStep(nullptr, nullptr, &step(f, kKwpMsgPress, screenPoint(1700, 1500))));
  EXPECT_EQ(view()->pointerState, 20);
  EXPECT_TRUE(view()->adjustHandleStep(nullptr, nullptr, &step(f, kKwpMsgRelease, screenPoint(1575, 1500))));
  EXPECT_EQ(adjust(f), 10000);
}

TEST_F(KwpViewAdjustTest, PresetsThatReachOutsideTheirFrame) {
  const struct {
    int32_t preset;
    bool outside;
  } cases[] = {{1, false}, {5, false}, {31, false}, {32, true}, {52, true}, {53, false}, {61, true},
               {83, true}, {106, true}, {178, true}, {181, true}, {318, true}, {319, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.preset);
    KrShape* s = KrShape::create(c.preset, KrRect(0, 0, 100, 100));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->drawsOutsideFrame(), c.outside);
    delete s;
  }
}


// The pointer finds a selected shape's adjustment handles (codes 36 on) on
// its top edge where their values put them, turned with the shape; a drag
// from one sets the value at the release, one undo step.
TEST_F(KwpViewAdjustTest, ThePointerFindsAdjustmentHandlesAndDragsThem) {
  KwpFrame* f = frame(true);
  f->m_rect = KrRect(1500, 1500, 6000, 3000);  // the shorter side 1,500
  auto* shape = static_cast<KrShape*>(f->shapeFormat());
  ASSERT_GE(shape->adjustHandleCount(), 1);
  shape->setAdjustValue(0, 50000);
  doc()->m_selFrames.append(f);
  view()->pointerMode = 0;
  // Hit tests at document points.
  auto hit = [&](int32_t x, int32_t y) {
    KwpPointerState& rec = view()->pointerRecord;
    rec.reset();
    rec.hitPage = page;
    rec.docPoint = KrPoint(x, y);
    rec.currentPoint = screenPoint(x, y);
    return view()->hitResizeHandle(&rec);
  };
  const struct {
    int32_t x, y, code;
  } cases[] = {
      {2250, 1500, 36},  // on the handle: halfway along the shorter side
      {2300, 1560, 36},  // within reach
      {2250, 2250, -1},  // inside the shape, away from every handle
      {1500, 1500, 6},   // the top-left resize handle
      {3750, 1500, 4},   // the top-middle one
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hit(c.x, c.y), c.code) << c.x << " " << c.y;
    if (c.code == 36) EXPECT_EQ(view()->pointerRecord.docPoint.x, 2250);
  }
  // Turned a quarter, the handle turns about the centre with the shape.
  f->setRotation(90);
  KrPoint turned;
  ASSERT_TRUE(KwpView::adjustHandlePoint(f, 1, &turned));
  EXPECT_FALSE(turned.x == 2250 && turned.y == 1500);
  EXPECT_EQ(hit(turned.x, turned.y), 36);
  EXPECT_NE(hit(2250, 1500), 36);
  f->setRotation(0);
  // A plain rectangle has no adjustment handles.
  KwpFrame* box = frame(true);
  box->setId(8, 0);
  box->setShapeFormat(KrShape::create(1, box->m_rect));
  EXPECT_EQ(static_cast<KrShape*>(box->shapeFormat())->adjustHandleCount(), 0);
  EXPECT_EQ(KwpView::hitAdjustHandle(box, KrPoint(1500, 1500), 390, nullptr), -1);
  EXPECT_FALSE(KwpView::adjustHandlePoint(box, 1, &turned));

  // The drag: pressed on the handle, released 450 twips to the right.
  KwpViewerScroll scroll;
  const KrPoint from = screenPoint(2250, 1500), to = screenPoint(2700, 1500);
  view()->onPointerDown(&scroll, nullptr, 0, 0, from.x, from.y, 0, 0, 255);
  EXPECT_EQ(view()->pointerState, 20);
  view()->onPointerMove(&scroll, nullptr, 0, (from.x + to.x) / 2, from.y, 0, 255);
  view()->onPointerUp(&scroll, nullptr, 0, to.x, to.y, 0, 255);
  EXPECT_EQ(view()->pointerState, 0);
  EXPECT_EQ(adjust(f), 80000);
  EXPECT_EQ(f->m_rect, KrRect(1500, 1500, 6000, 3000)) << "the shape stays put";
  ASSERT_NE(doc()->m_undo.undo(doc(), view()), 0);
  EXPECT_EQ(adjust(f), 50000);
}

}  // namespace
