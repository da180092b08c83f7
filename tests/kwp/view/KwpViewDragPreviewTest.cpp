// Dragged objects drawn from their snapshots over the screen from before
// the drag, the screen put back when the preview ends; and the picture
// crop mode: its handles move the crop's edges, the commit cuts the
// picture as one undo step, a cancel leaves it alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/painter/KrPainter.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "image/KrDib.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/base/KwpModelLinks_p.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/caret/KwpViewEnv.h"
#include "kwp/model/caret/KwpViewState.h"
#include "kwp/view/KwpViewerScroll.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "tests/image/KrDibTestImages.h"

namespace {

uint16_t screenPixel(int x, int y) { return static_cast<uint16_t>((x * 13 + y * 7) & 0xFFFF); }

class KwpViewDragPreviewTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    doc()->init(0, -1, 1, 0, 1);
    page = doc()->getPageAt(1);
    ASSERT_NE(page, nullptr);
    view()->setResolution(96, 96);
    view()->zoom = 10000;  // 15 twips a pixel
    KwpViewEnv::current() = KwpViewEnv();
    clean = Make16(400, 300, screenPixel);
    ASSERT_NE(clean, nullptr);
    screenDib = new KrDib();
    ASSERT_NE(screenDib->attach(Make16(400, 300, screenPixel), 0), 0);
    painterObject = new KrPainter();
    ASSERT_TRUE(painterObject->begin(screenDib));
  }
  void TearDown() override {
    view()->freeDragImages();
    view()->setCropMode(false);
    delete painterObject;
    delete screenDib;
    KrFree(clean);
    KwpViewEnv::current() = KwpViewEnv();
    KwpDocTestBase::TearDown();
  }
  KwpView* view() { return &doc()->m_view; }
  KwpObjRing* sel() { return &doc()->m_selFrames; }

  // A filled rectangle (preset 1) on the page, owned by the document.
  KwpFrame* shape(int32_t id, const KrRect& r, uint8_t type = kKwpFrameTextBox) {
    KwpFrame* f = doc()->createFrame(type);
    f->setContent(f->createContent(type));
    f->setId(id, 0);
    f->m_rect = r;
    f->setShapeFormat(KrShape::create(1, f->m_rect));
    f->setPage(page, 0);
    doc()->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
    return f;
  }
  KrBitmapInfoHeader* target() { return screenDib->dib(); }
  uint16_t at(int32_t x, int32_t y) { return Px16(target(), x, y); }
  bool untouched() { return SamePixels(target(), clean); }
  std::vector<uint16_t> pixels() {
    const auto* p = reinterpret_cast<const uint16_t*>(DibPixels(target()));
    return std::vector<uint16_t>(p, p + target()->biSizeImage / 2);
  }
  KrPoint screenPoint(int32_t x, int32_t y) {
    KrPoint p(x, y);
    view()->docToScreenPoint(page, &p);
    return p;
  }

  KwpPage* page = nullptr;
  KrBitmapInfoHeader* clean = nullptr;
  KrDib* screenDib = nullptr;
  KrPainter* painterObject = nullptr;
};

TEST_F(KwpViewDragPreviewTest, AMoveDrawsTheSnapshotAndTheEndPutsTheScreenBack) {
  // 1,500 x 1,500 twips: 100 x 100 pixels from (100, 100) on the screen.
  KwpFrame* f = shape(1, KrRect(1500, 1500, 3000, 3000));
  sel()->append(f);
  KrRect s = f->m_rect;
  view()->docToScreenRect(page, &s);
  ASSERT_GT(s.right - s.left, 20);
  const KrPoint inside((s.left + s.right) / 2, (s.top + s.bottom) / 2);
  view()->drawMoveFeedback(painterObject, sel(), 150, 0);
  EXPECT_EQ(view()->dragPreviewCount, 1);
  EXPECT_NE(at(inside.x + 150, inside.y), Px16(clean, inside.x + 150, inside.y)) << "the snapshot moved there";
  EXPECT_EQ(at(inside.x, inside.y), Px16(clean, inside.x, inside.y)) << "the screen under the old place stays";
  // The next step takes the last one off first.
  view()->drawMoveFeedback(painterObject, sel(), 0, 120);
  EXPECT_EQ(at(inside.x + 150, inside.y), Px16(clean, inside.x + 150, inside.y));
  EXPECT_NE(at(inside.x, inside.y + 120), Px16(clean, inside.x, inside.y + 120));
  view()->repaintPending[0] = view()->repaintPending[1] = 0;
  view()->endDragFeedback();
  EXPECT_TRUE(untouched());
  EXPECT_EQ(view()->dragPreviewCount, 0);
  EXPECT_EQ(view()->repaintPending[0], 1);
  EXPECT_EQ(view()->repaintPending[1], 1);
  // A cancelled gesture puts the screen back too.
  view()->drawMoveFeedback(painterObject, sel(), 150, 0);
  ASSERT_EQ(view()->dragPreviewCount, 1);
  view()->pointerState = 6;
  view()->cancelPointer();
  EXPECT_TRUE(untouched());
  EXPECT_EQ(view()->dragPreviewCount, 0);
  EXPECT_EQ(view()->pointerState, 0);
  // With nothing cached the end does nothing.
  view()->repaintPending[0] = 0;
  view()->endDragFeedback();
  EXPECT_EQ(view()->repaintPending[0], 0);
}

// A press that comes while a move, resize, rotation or adjustment drag
// still shows its preview (its release never came) puts the screen back
// first; other actions leave the screen to the press.
TEST_F(KwpViewDragPreviewTest, APressEndsTheFeedbackOfADragWithoutItsRelease) {
  KwpFrame* f = shape(1, KrRect(1500, 1500, 3000, 3000));
  struct Case {
    int32_t action;
    bool putBack;
  } cases[] = {{6, true}, {7, true}, {18, true}, {10, false}};  // the last leaves the screen drawn on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    sel()->clear(false);
    sel()->append(f);
    view()->drawMoveFeedback(painterObject, sel(), 150, 0);
    ASSERT_EQ(view()->dragPreviewCount, 1);
    ASSERT_FALSE(untouched());
    view()->pointerMode = 0;
    view()->pointerState = c.action;
    view()->pressed = 1;
    KwpViewerScroll scroll;
    view()->onPointerDown(&scroll, painterObject, 0, 0, 5, 5, 0, 0, 255);
    EXPECT_EQ(untouched(), c.putBack);
    view()->freeDragImages();
    view()->pointerState = 0;
    view()->pressed = 0;
  }
  sel()->clear(false);
}

TEST_F(KwpViewDragPreviewTest, RotationTurnsOnlyWhatCanTurn) {
  struct Case {
    const char* name;
    uint8_t type;
    bool turns;
  };
  const Case cases[] = {{"a shape turns", kKwpFrameTextBox, true}, {"body text never turns", kKwpFrameBody, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc()->m_floatFrames.clear();
    sel()->clear(false);
    KwpFrame* f = shape(2, KrRect(1500, 1500, 4500, 2250), c.type);
    sel()->append(f);
    view()->drawDragPreview(painterObject, sel(), 0);
    ASSERT_EQ(view()->dragPreviewCount, 1);
    EXPECT_FALSE(untouched());
    const std::vector<uint16_t> straight = pixels();
    view()->drawDragPreview(painterObject, sel(), 45);
    EXPECT_EQ(pixels() == straight, !c.turns);
    view()->endDragFeedback();
    EXPECT_TRUE(untouched());
  }
}

TEST_F(KwpViewDragPreviewTest, ElevenObjectsAndAnAdjustmentDragKeepTheirState) {
  for (int32_t i = 0; i < 11; ++i) sel()->append(shape(10 + i, KrRect(300 * i, 0, 300 * i + 200, 200)));
  view()->drawDragPreview(painterObject, sel(), 30);
  view()->drawMoveFeedback(painterObject, sel(), 10, 10);
  view()->drawResizeFeedback(painterObject, sel(), 2.0f, 2.0f);
  EXPECT_EQ(view()->dragPreviewCount, 0);
  EXPECT_TRUE(untouched()) << "no snapshot for eleven objects";
  // Ten may: the adjustment drag's end leaves its cached screen alone.
  sel()->remove(sel()->lastItem());
  view()->drawMoveFeedback(painterObject, sel(), 10, 10);
  EXPECT_EQ(view()->dragPreviewCount, 10);
  view()->pointerState = 20;
  view()->endDragFeedback();
  EXPECT_EQ(view()->dragPreviewCount, 10);
  view()->pointerState = 0;
  view()->endDragFeedback();
  EXPECT_TRUE(untouched());
}

TEST_F(KwpViewDragPreviewTest, AResizeDrawsTheSnapshotScaled) {
  KwpFrame* f = shape(3, KrRect(1500, 1500, 3000, 3000));
  sel()->append(f);
  KwpViewEnv::current().anchorCode = 6;  // the top-left stays
  KrRect s = f->m_rect;
  view()->docToScreenRect(page, &s);
  view()->drawResizeFeedback(painterObject, sel(), 2.0f, 1.0f);
  EXPECT_EQ(view()->dragPreviewCount, 1);
  const int32_t w = s.right - s.left;
  EXPECT_NE(at(s.left + w + w / 2, (s.top + s.bottom) / 2), Px16(clean, s.left + w + w / 2, (s.top + s.bottom) / 2))
      << "twice as wide";
  view()->endDragFeedback();
  EXPECT_TRUE(untouched());
}

// A shape resized by a drag is drawn again at its new size on every step:
// its one-pixel outline stays one pixel, where a snapshot stretched to
// three times the width would widen it; a picture keeps its snapshot.
TEST_F(KwpViewDragPreviewTest, AResizedShapeIsDrawnAtItsNewSizeEachStep) {
  KwpFrame* f = shape(3, KrRect(1500, 1500, 3000, 3000));
  sel()->append(f);
  KwpViewEnv::current().anchorCode = 6;  // the top-left stays
  KrRect s = f->m_rect;
  view()->docToScreenRect(page, &s);
  const int32_t y = (s.top + s.bottom) / 2;
  const uint16_t outline = [&] {
    view()->drawResizeFeedback(painterObject, sel(), 1.0f, 1.0f);
    return at(s.left, y);
  }();
  for (float scale : {3.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    view()->drawResizeFeedback(painterObject, sel(), scale, 1.0f);
    EXPECT_EQ(at(s.left, y), outline);
    EXPECT_NE(at(s.left + 1, y), outline) << "one pixel, not stretched";
    EXPECT_NE(at(s.left + 2, y), outline);
  }
  EXPECT_EQ(f->m_rect, KrRect(1500, 1500, 3000, 3000)) << "the frame keeps its size until the commit";
  view()->endDragFeedback();
  EXPECT_TRUE(untouched());
}

// Holding key value 17 during a resize drag resizes about the centre: the
// anchor byte holds 11 and the real anchor waits in the view; letting go
// of the key puts the anchor back.
TEST_F(KwpViewDragPreviewTest, KeySeventeenResizesAboutTheCentre) {
  KwpFrame* f = shape(7, KrRect(1500, 1500, 3000, 3000));
  sel()->append(f);
  view()->editFrame = f;
  view()->editPage = page;
  view()->pointerMode = 0;
  view()->pressed = 1;
  view()->pointerState = 7;
  KwpViewEnv& env = KwpViewEnv::current();
  env.anchorCode = 6;  // the bottom-right handle was grabbed
  KrRect s = f->m_rect;
  view()->docToScreenRect(page, &s);
  env.pressPoint = KrPoint(s.right, s.bottom);
  KwpViewerScroll scroll;
  view()->onPointerMove(&scroll, painterObject, 0, s.right + 30, s.bottom, 0, 255);
  EXPECT_EQ(env.anchorCode, 6);
  const float plain = view()->pendingTransform.scaleX;
  view()->onPointerMove(&scroll, painterObject, 17, s.right + 30, s.bottom + 1, 0, 255);
  EXPECT_EQ(env.anchorCode, 11);
  EXPECT_EQ(view()->savedAnchorCode, 6);
  const float symmetric = view()->pendingTransform.scaleX;
  EXPECT_GT(symmetric, plain + 0.1f) << "both sides move: the width grows by twice the drag";
  view()->onPointerMove(&scroll, painterObject, 0, s.right + 30, s.bottom, 0, 255);
  EXPECT_EQ(env.anchorCode, 6);
  EXPECT_FLOAT_EQ(view()->pendingTransform.scaleX, plain);
  view()->pointerState = 0;
  view()->pressed = 0;
  view()->endDragFeedback();
}

// A refresh during a drag (the view scrolled under the pointer) paints the
// screen without the preview; the pending transform of the last step draws
// it again over the new screen, until the drag ends.
TEST_F(KwpViewDragPreviewTest, ARefreshedScreenGetsTheDragPreviewBack) {
  KwpFrame* f = shape(7, KrRect(1500, 1500, 3000, 3000));
  sel()->append(f);
  view()->editFrame = f;
  view()->editPage = page;
  KwpViewEnv& env = KwpViewEnv::current();
  env.anchorCode = 6;  // a resize keeps the top-left
  KrRect s = f->m_rect;
  view()->docToScreenRect(page, &s);
  env.pressPoint = KrPoint(s.right, s.bottom);
  struct Case {
    const char* name;
    int32_t action;
    KrPoint point;  // of the step
    int32_t kind;   // pending afterwards
  };
  const Case cases[] = {
      {"a move", 6, KrPoint(s.right + 120, s.bottom + 40), 6},
      {"a resize", 7, KrPoint(s.right + 90, s.bottom), 7},
      {"a turn", 18, KrPoint(s.right + 200, (s.top + s.bottom) / 2), 18},
      {"a move back to the press", 6, KrPoint(s.right, s.bottom), 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view()->pointerState = c.action;
    env.rotationStart[0] = view()->rotationAngleFromPoint(sel(), env.pressPoint);
    view()->objectDragPreviewStep(painterObject, c.point);
    EXPECT_EQ(view()->pendingTransform.kind, c.kind);
    const std::vector<uint16_t> stepped = pixels();
    // The refresh: the screen painted anew, without the preview.
    std::memcpy(DibPixels(target()), DibPixels(clean), target()->biSizeImage);
    view()->reapplyPendingTransform(painterObject);
    const bool identity = c.point.x == env.pressPoint.x && c.point.y == env.pressPoint.y;
    if (identity) {
      EXPECT_TRUE(untouched()) << "nothing moved, nothing to draw";
    } else {
      EXPECT_FALSE(untouched());
      EXPECT_EQ(pixels(), stepped) << "the preview is back where the step drew it";
    }
    view()->endDragFeedback();
    EXPECT_EQ(view()->pendingTransform.kind, 0);
    std::memcpy(DibPixels(target()), DibPixels(clean), target()->biSizeImage);
    view()->reapplyPendingTransform(painterObject);
    EXPECT_TRUE(untouched()) << "once the drag ended nothing is pending";
  }
  // A cancelled drag leaves nothing pending either.
  view()->pointerState = 6;
  view()->objectDragPreviewStep(painterObject, KrPoint(s.right + 60, s.bottom));
  ASSERT_EQ(view()->pendingTransform.kind, 6);
  view()->cancelPointer();
  view()->freeDragImages();
  std::memcpy(DibPixels(target()), DibPixels(clean), target()->biSizeImage);
  view()->reapplyPendingTransform(painterObject);
  EXPECT_TRUE(untouched());
  view()->pointerState = 0;
}

// The crop mode keeps the picture's frame as it is until the commit; the
// handles move the crop's edges in the picture's own axes.
TEST_F(KwpViewDragPreviewTest, CropHandlesCommitAsOneUndoStepAndCancelChangesNothing) {
  struct Case {
    const char* name;
    int32_t angle;
    double cropLeft;       // the picture's crop before
    int32_t handle;        // the grabbed handle
    KrPoint to;            // document point it is dragged to (on a whole pixel)
    KrRect full;           // the uncropped picture in the frame's axes
    KrRect cut;            // the crop rectangle after the drag
    KrRect rect;           // the frame after the commit
  };
  const Case cases[] = {
      {"widened back over its crop", 0, 0.25, 2, {495, 1500}, {333, 1000, 3000, 2000}, {495, 1000, 3000, 2000},
       {495, 1000, 3000, 2000}},
      {"cut from the bottom-right corner", 0, 0.0, 8, {2505, 1800}, {1000, 1000, 3000, 2000},
       {1000, 1000, 2505, 1800}, {1000, 1000, 2505, 1800}},
      {"half a turn: the left edge lies on the page's right", 180, 0.0, 2, {3495, 1500},
       {1000, 1000, 3000, 2000}, {505, 1000, 3000, 2000}, {1000, 1000, 3495, 2000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc()->m_undo.resetUndoData();
    doc()->m_floatFrames.clear();
    sel()->clear(false);
    KwpFrame* f = shape(4, KrRect(1000, 1000, 3000, 2000));
    KrPictureFormat* picture = f->shapeFormat()->picture();
    ASSERT_NE(picture, nullptr);
    if (c.cropLeft != 0) {
      KrCropRect crop{1, c.cropLeft, 0, 0, 0};
      picture->setCrop(&crop);
    }
    f->setRotation(c.angle);
    sel()->append(f);
    ASSERT_TRUE(view()->setCropMode(true));
    EXPECT_EQ(view()->cropMode, 1);
    EXPECT_FALSE(view()->setCropMode(true)) << "already on";
    EXPECT_EQ(view()->cropFullRect, c.full);
    view()->cropHandleStep(c.handle, screenPoint(c.to.x, c.to.y));
    EXPECT_EQ(view()->cropCutRect, c.cut);
    EXPECT_EQ(f->m_rect, KrRect(1000, 1000, 3000, 2000)) << "nothing cut before the commit";
    ASSERT_EQ(view()->commitCrop(true), 1);
    EXPECT_EQ(view()->cropMode, 0);
    EXPECT_EQ(view()->cropImages[0], nullptr);
    EXPECT_EQ(f->m_rect, c.rect);
    ASSERT_NE(doc()->m_undo.undo(doc(), view()), 0);
    EXPECT_EQ(f->m_rect, KrRect(1000, 1000, 3000, 2000));
    EXPECT_NEAR(picture->cropRect().set != 0 ? picture->cropRect().left : 0.0, c.cropLeft, 1e-6);
    EXPECT_EQ(doc()->m_undo.undo(doc(), view()), 0) << "one step";
    // A cancelled crop leaves picture and history alone.
    ASSERT_TRUE(view()->setCropMode(true));
    view()->cropHandleStep(c.handle, screenPoint(c.to.x, c.to.y));
    EXPECT_EQ(view()->commitCrop(false), 0);
    EXPECT_EQ(view()->cropMode, 0);
    EXPECT_EQ(f->m_rect, KrRect(1000, 1000, 3000, 2000));
    EXPECT_EQ(doc()->m_undo.undo(doc(), view()), 0);
    sel()->clear(false);
  }
}

// In crop mode a move drag moves the crop rectangle over the picture, which
// stays where it is: the commit cuts the picture there. In HWP layout the
// rectangle stays inside the uncropped picture.
TEST_F(KwpViewDragPreviewTest, AMoveInCropModeMovesTheCropOverThePicture) {
  struct Case {
    const char* name;
    bool hwp;
    int32_t angle;
    KrPoint by;  // document offset of the drag
    KrRect cut;  // the crop rectangle after it, in the picture's axes
  } cases[] = {
      {"to the right", false, 0, {450, 0}, {1450, 1000, 3450, 2000}},
      {"half a turn: right on the page is left in the picture", false, 180, {450, 0}, {550, 1000, 2550, 2000}},
      {"HWP: kept inside the picture", true, 0, {450, 0}, {1000, 1000, 3000, 2000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KwpLayoutDocState::setHwpLayout(doc(), c.hwp);
    doc()->m_undo.resetUndoData();
    doc()->m_floatFrames.clear();
    sel()->clear(false);
    KwpFrame* f = shape(5, KrRect(1000, 1000, 3000, 2000));
    ASSERT_NE(f->shapeFormat()->picture(), nullptr);
    f->setRotation(c.angle);
    sel()->append(f);
    ASSERT_TRUE(view()->setCropMode(true));
    view()->pointerState = 6;
    KwpViewEnv::current().pressPoint = screenPoint(2000, 1500);
    const KrPoint to = screenPoint(2000 + c.by.x, 1500 + c.by.y);
    view()->objectDragPreviewStep(painterObject, to);
    EXPECT_EQ(view()->cropCutRect, KrRect(1000, 1000, 3000, 2000)) << "the feedback moves nothing";
    EXPECT_EQ(view()->finishObjectDrag(to), c.hwp ? 0 : 1);
    EXPECT_EQ(view()->cropCutRect, c.cut);
    EXPECT_EQ(f->m_rect, KrRect(1000, 1000, 3000, 2000)) << "nothing cut before the commit";
    view()->pointerState = 0;
    EXPECT_EQ(view()->commitCrop(true), c.hwp ? 0 : 1);
    if (!c.hwp && c.angle == 0) {
      EXPECT_EQ(f->m_rect, KrRect(1450, 1000, 3450, 2000));
      EXPECT_NEAR(f->shapeFormat()->picture()->cropRect().left, 0.225, 1e-3);
      EXPECT_NEAR(f->shapeFormat()->picture()->cropRect().right, -0.225, 1e-3);
    }
    sel()->clear(false);
  }
  KwpLayoutDocState::setHwpLayout(doc(), false);
}

// In crop mode the arrow keys move the crop rectangle a pixel, as a drag
// does; the picture and the history stay until the commit.
TEST_F(KwpViewDragPreviewTest, ArrowKeysInCropModeMoveTheCrop) {
  KwpFrame* f = shape(6, KrRect(1000, 1000, 3000, 2000));
  ASSERT_NE(f->shapeFormat()->picture(), nullptr);
  sel()->append(f);
  ASSERT_TRUE(view()->setCropMode(true));
  view()->nudgeSelection(39);
  view()->nudgeSelection(40);
  EXPECT_EQ(view()->cropCutRect, KrRect(1015, 1015, 3015, 2015));
  EXPECT_EQ(f->m_rect, KrRect(1000, 1000, 3000, 2000));
  EXPECT_FALSE(doc()->m_undo.canUndo());
  ASSERT_EQ(view()->commitCrop(true), 1);
  EXPECT_EQ(f->m_rect, KrRect(1015, 1015, 3015, 2015));
  sel()->clear(false);
}

// An event that names the picture being cropped ends the crop with the cut;
// one that names another object, or comes outside the crop mode, changes
// nothing.
TEST_F(KwpViewDragPreviewTest, ACropEndEventNamingThePictureCommitsTheCrop) {
  KwpFrame* f = shape(7, KrRect(1000, 1000, 3000, 2000));
  KwpFrame* other = shape(8, KrRect(4000, 1000, 5000, 2000));
  ASSERT_NE(f->shapeFormat()->picture(), nullptr);
  sel()->append(f);
  ASSERT_TRUE(view()->setCropMode(true));
  view()->nudgeSelection(39);
  const KwpFrame* record[2] = {other, nullptr};
  view()->onCropEnd(record);
  EXPECT_EQ(view()->cropMode, 1);
  view()->onCropEnd(nullptr);
  EXPECT_EQ(view()->cropMode, 1);
  record[0] = f;
  view()->onCropEnd(record);
  EXPECT_EQ(view()->cropMode, 0);
  EXPECT_EQ(f->m_rect, KrRect(1015, 1000, 3015, 2000));
  view()->onCropEnd(record);  // no crop any more
  EXPECT_EQ(f->m_rect, KrRect(1015, 1000, 3015, 2000));
  sel()->clear(false);
}

TEST_F(KwpViewDragPreviewTest, CropModeNeedsAPictureAndStaysBounded) {
  // No picture, a locked picture, nothing selected: no crop mode.
  KwpFrame* plain = shape(5, KrRect(1000, 1000, 3000, 2000));
  sel()->append(plain);
  EXPECT_FALSE(view()->setCropMode(true));
  KwpFrame* locked = shape(6, KrRect(1000, 1000, 3000, 2000));
  locked->shapeFormat()->picture();
  locked->m_nFlags2 = static_cast<uint8_t>(locked->m_nFlags2 | 0x20);
  sel()->clear(false);
  sel()->append(locked);
  EXPECT_FALSE(view()->setCropMode(true));
  sel()->clear(false);
  EXPECT_FALSE(view()->setCropMode(true));
  EXPECT_EQ(view()->cropMode, 0);
  EXPECT_FALSE(view()->setCropMode(false)) << "not on";
  EXPECT_EQ(view()->commitCrop(true), 0);
  // Handles dragged off the page stop ten picture sizes out and never
  // turn the crop inside out.
  KwpFrame* f = shape(7, KrRect(1000, 1000, 3000, 2000));
  f->shapeFormat()->picture();
  sel()->append(f);
  ASSERT_TRUE(view()->setCropMode(true));
  EXPECT_NE(view()->cropImages[0], nullptr);
  EXPECT_NE(view()->cropImages[1], nullptr);
  EXPECT_NE(view()->cropImages[2], nullptr);
  // The dimmed picture is a quarter transparent: its mask is 191 throughout.
  if (KrDib* dimmed = view()->cropImages[1]) {
    const KrBitmapInfoHeader* mask = dimmed->maskDib();
    ASSERT_NE(mask, nullptr);
    const uint8_t* levels = reinterpret_cast<const uint8_t*>(mask) + mask->biSize + 4 * 256;
    EXPECT_EQ(levels[0], 191);
  }
  view()->cropHandleStep(2, KrPoint(-1000000000, 0));
  view()->cropHandleStep(5, KrPoint(0, 1000000000));
  EXPECT_EQ(view()->cropCutRect, KrRect(1000 - 20000, 1000, 3000, 2000 + 10000));
  view()->cropHandleStep(3, KrPoint(-1000000000, 0));
  EXPECT_EQ(view()->cropCutRect.right, view()->cropCutRect.left + 1);
  // Drawing the crop images keeps outside the uncropped picture.
  KrRect full, cut;
  ASSERT_TRUE(view()->cropScreenRects(&full, &cut));
  view()->cropCutRect = KrRect(1500, 1200, 2500, 1800);
  ASSERT_TRUE(view()->cropScreenRects(&full, &cut));
  KrRect pageRect(0, 0, page->getWidth(), page->getHeight());
  view()->docToScreenRect(page, &pageRect);
  view()->drawCropImages(painterObject, pageRect, full, cut, 0);
  EXPECT_EQ(at(full.right + 5, full.bottom + 5), Px16(clean, full.right + 5, full.bottom + 5));
  if (view()->cropImages[0] != nullptr) {
    const KrPoint c = cut.center();
    EXPECT_NE(at(c.x, c.y), Px16(clean, c.x, c.y)) << "the picture shows in the crop";
  }
  EXPECT_EQ(view()->commitCrop(false), 0);
}

// The host's feedback records: one per selected object, each step
// writes the kind of change, the object's screen rectangle, the rectangle
// moved or scaled and the angle; the last one written is the current one;
// the end of the feedback resets them. Eleven objects get no snapshot but
// still their records.
TEST_F(KwpViewDragPreviewTest, EveryDraggedObjectHasItsFeedbackRecord) {
  KwpObjectFeedback* fb = KwpCurrentObjectFeedback();
  *fb = KwpObjectFeedback();
  for (int32_t i = 0; i < 10; ++i) sel()->append(shape(30 + i, KrRect(300 * i, 0, 300 * i + 150, 150)));
  KwpFrame* body = shape(40, KrRect(1500, 1500, 3000, 3000), kKwpFrameBody);  // never turns
  sel()->append(body);
  view()->drawDragPreview(painterObject, sel(), 30);
  EXPECT_EQ(view()->dragPreviewCount, 0);
  ASSERT_EQ(fb->records.size(), 11u);
  // Records are read afresh after every step: each step keeps them in
  // step with the selection.
  auto first = [fb]() { return fb->records.at(0).w; };
  EXPECT_EQ(first()[16], 30);
  EXPECT_EQ(first()[9], KwpView::kFeedbackRotate);
  EXPECT_EQ(first()[15], 30) << "the angle the drag gives";
  KrRect s(0, 0, 150, 150);
  view()->docToScreenRect(page, &s);
  EXPECT_EQ((KrRect(first()[0], first()[1], first()[2], first()[3])), s);
  // A frame that cannot turn keeps its angle; a turn of it is still kind 3.
  EXPECT_EQ(fb->records.at(10).w[16], 40);
  EXPECT_EQ(fb->records.at(10).w[9], KwpView::kFeedbackRotate);
  EXPECT_EQ(fb->records.at(10).w[15], 0);
  EXPECT_EQ(fb->current.w[16], 40);
  EXPECT_EQ(fb->handleWords[0], -1);
  EXPECT_EQ(fb->handleWords[1], -1);
  // A move: the feedback rectangle is the screen rectangle moved; a step
  // that changes nothing says so with kind 0.
  view()->drawMoveFeedback(painterObject, sel(), 12, -7);
  EXPECT_EQ(first()[9], KwpView::kFeedbackMove);
  EXPECT_EQ(first()[11], s.left + 12);
  EXPECT_EQ(first()[12], s.top - 7);
  KrRect once(0, 0, 151, 151);  // the width counts both edges
  view()->docToScreenRect(page, &once);
  EXPECT_EQ(first()[13] - first()[11], once.right - once.left);
  view()->updateObjectFeedback(sel()->firstItem(), KwpView::kFeedbackMove, 30, 0, 0, 0, 1.0f, 1.0f);
  EXPECT_EQ(first()[9], 0);
  EXPECT_EQ(fb->current.w[16], 30) << "only the record of that id";
  // A resize doubles the feedback's size from the same corner.
  view()->updateObjectFeedback(sel()->firstItem(), KwpView::kFeedbackResize, 30, 0, 0, 0, 2.0f, 2.0f);
  KrRect twice(0, 0, 302, 302);
  view()->docToScreenRect(page, &twice);
  EXPECT_EQ(first()[9], KwpView::kFeedbackResize);
  EXPECT_EQ(first()[13] - first()[11], twice.right - twice.left);
  // The end clears every record.
  sel()->remove(body);
  view()->drawMoveFeedback(painterObject, sel(), 5, 5);
  ASSERT_EQ(fb->records.size(), 10u);
  view()->endDragFeedback();
  for (const KwpObjectFeedback::Record& r : fb->records) {
    EXPECT_EQ(r.w[9], 0);
    EXPECT_EQ(r.w[0], 0);
    EXPECT_EQ(r.w[13], 0);
  }
  *fb = KwpObjectFeedback();
}

// The guides collected in the view go to the records the host reads and
// leave the view; in crop mode they stay where they are.
TEST_F(KwpViewDragPreviewTest, GuidesAreHandedToTheHostOutsideCropMode) {
  KwpPendingRects* out = KwpCurrentPendingRects();
  *out = KwpPendingRects();
  view()->pendingRects[0] = {1, 10, 0, 10, 300};
  view()->pendingRects[1] = {0, 0, 40, 400, 40};
  view()->pendingRectCount = 2;
  view()->cropMode = 1;
  view()->flushPendingRects();
  EXPECT_EQ(out->count, 0);
  EXPECT_EQ(view()->pendingRectCount, 2);
  view()->cropMode = 0;
  view()->flushPendingRects();
  ASSERT_EQ(out->count, 2);
  const int32_t second[5] = {0, 0, 40, 400, 40};
  EXPECT_TRUE(std::equal(second, second + 5, out->records[1]));
  EXPECT_EQ(out->records[0][1], 10);
  EXPECT_EQ(view()->pendingRectCount, 0);
  EXPECT_EQ(view()->pendingRects[1].x2, 0);
  *out = KwpPendingRects();
}

// The end of a flick ends the drag feedback: the screen comes back.
TEST_F(KwpViewDragPreviewTest, StoppingAFlickEndsTheDragFeedback) {
  sel()->append(shape(61, KrRect(1500, 1500, 3000, 3000)));
  view()->drawMoveFeedback(painterObject, sel(), 40, 0);
  ASSERT_EQ(view()->dragPreviewCount, 1);
  ASSERT_FALSE(untouched());
  view()->startFlick(0, 10);
  EXPECT_EQ(view()->stopFlick(true, false), 1);
  EXPECT_EQ(view()->dragPreviewCount, 0);
  EXPECT_TRUE(untouched());
  sel()->clear(false);
}

// In a presentation shown as continuous pages a change of the current
// slide marks every visible slide: the current one's shadow in blue, the
// others' in grey; a word-processing document draws nothing.
TEST_F(KwpViewDragPreviewTest, ANewCurrentSlideIsMarkedOnTheScreen) {
  KwpPageArray* set = doc()->getPageSet();
  while (set->getCount() < 3) set->insertAt(set->getCount(), new KwpPage(set));
  for (int32_t p = 1; p <= 3; ++p) {
    set->getAt(p)->getSize()->width = 1500;   // 100 pixels
    set->getAt(p)->getSize()->height = 1200;  // 80 pixels
  }
  set->renumber(1);
  view()->layoutFlags = 2;
  view()->growPageTable(set, 1);
  view()->firstVisiblePage = 1;
  view()->lastVisiblePage = 2;
  view()->currentPage = 1;
  auto px565 = [](int r, int g, int b) { return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); };
  auto shadowAt = [&](int32_t p) {
    KrRect r(0, 0, 1500, 1200);
    view()->docToScreenRectByNumber(p, &r);
    return at(r.right + 1, (r.top + r.bottom) / 2);
  };
  // A document of text: nothing drawn.
  doc()->m_nViewKind = 1;
  EXPECT_EQ(view()->updateCurrentPage(painterObject, set->getAt(2), 0), 0);
  EXPECT_TRUE(untouched());
  view()->currentPage = 1;
  doc()->m_nViewKind = 3;
  EXPECT_EQ(view()->updateCurrentPage(painterObject, set->getAt(2), 0), 1);
  EXPECT_EQ(view()->currentPage, 2);
  EXPECT_EQ(shadowAt(2), px565(0xCF, 0x98, 0x59));
  EXPECT_EQ(shadowAt(1), px565(0x5B, 0x50, 0x3E));
  // The same page again: no change, nothing drawn.
  EXPECT_EQ(view()->updateCurrentPage(painterObject, set->getAt(2), 0), 0);
  doc()->m_nViewKind = 1;
}

}  // namespace
