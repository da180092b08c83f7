// Shape queries: text rectangle entry point and its clamp to the box,
// visual bounds, closed outlines, flat extrusions, direction codes and the
// picture state without a picture side.
#include <gtest/gtest.h>

#include "common/KrTestHeap.h"
#include "common/context/KrHeap.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeDraw.h"
#include "graphics/shape/KrShapeEffects.h"
#include "graphics/shape/KrShapeRenderItems.h"
#include "image/KrDib.h"
#include "graphics/shape/KrShapePaint.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShapeRecords.h"
#include "graphics/shape/ShapeExtrusionModel.h"

namespace {

class ShapeQueriesTest : public KrTestHeap {};

const ShapeDrawView kView{96, 96, 10000, 1};

TEST_F(ShapeQueriesTest, TextRectForTheBoxAndItsClamp) {
  KrShape ellipse(3);
  ellipse.computeTextRect(KrRect(1000, 1000, 3000, 2000));
  EXPECT_EQ(ellipse.m_rectWindow, KrRect(146, 146, 854, 854));
  EXPECT_EQ(ellipse.textRectInBox(KrRect(0, 0, 1000, 2000)), KrRect(146, 292, 854, 1708));
  // A direct row can leave the box (a right triangle on a very wide box);
  // the stored value stays, the laid-out area is clamped.
  KrShape tri(6);
  tri.computeTextRect(KrRect(0, 0, 20000, 1000));
  EXPECT_EQ(tri.m_rectWindow, KrRect(1005, 500, 500, 1000));
  KrRect in = tri.textRectInBox(KrRect(0, 0, 20000, 1000));
  EXPECT_EQ(in, KrRect(20000, 500, 20000, 1000));
  // Adjust values of the shape are used.
  KrShape tr(5);
  tr.setAdjustValue(0, 10800);
  tr.computeTextRect(KrRect(0, 0, 1000, 1000));
  EXPECT_EQ(tr.m_rectWindow, KrRect(253, 503, 747, 997));
}

TEST_F(ShapeQueriesTest, VisualBoundsMargins) {
  struct Row {
    int32_t preset;
    int32_t width;
    uint8_t style;
    bool disableEffects;
    int32_t grown;
  } rows[] = {
      {1, 10, 1, false, 45},    // 10 / 2 + 3 below 21
      {1, 60, 1, false, 33},    // 60 / 2 + 3
      {1, 60, 0, false, 45},    // invisible line
      {41, 10, 1, true, 1440},  // callout with effects off
  };
  for (const Row& r : rows) {
    KrShape s(r.preset);
    s.m_line.m_nWidth = r.width;
    s.m_line.m_nStyle = r.style;
    if (r.disableEffects) s.setEffectsDisabled(true);
    KrRect b = s.computeVisualBounds(KrRect(1000, 1000, 2000, 1500), false);
    EXPECT_EQ(b, KrRect(1000 - r.grown, 1000 - r.grown, 2000 + r.grown, 1500 + r.grown))
        << r.preset << " " << r.width;
  }
  // With the picture flag the margin is the width + 5.
  KrShape p(1);
  p.m_line.m_nWidth = 30;
  EXPECT_EQ(p.computeVisualBounds(KrRect(0, 0, 100, 100), true), KrRect(-35, -35, 135, 135));
  // No compound line: no margin.
  p.m_line.m_nCompound = 0;
  EXPECT_EQ(p.computeVisualBounds(KrRect(0, 0, 100, 100), false), KrRect(0, 0, 100, 100));
  // A turned rectangle: the bounding box of the turned bounds.
  KrShape t(1);
  t.m_nRotation = 90;
  t.m_line.m_nStyle = 0;
  KrRect tb = t.computeVisualBounds(KrRect(0, 0, 200, 100), false);
  EXPECT_EQ(tb.right - tb.left, 190);
  EXPECT_EQ(tb.bottom - tb.top, 290);
}

TEST_F(ShapeQueriesTest, VisualBoundsAnswers) {
  KrShape s(1);
  KrPoint size(7, 7), offset(7, 7);
  EXPECT_EQ(s.visualBounds(&kView, &size, &offset, KrRect(0, 0, 1440, 720), 1), 1);
  EXPECT_EQ(size.x, 102);  // (1440 + 90) twips, rounded up
  EXPECT_EQ(offset.x, -45000);
  EXPECT_EQ(offset.y, -45000);
  // Less than a pixel on a tiny zoom.
  ShapeDrawView tiny{1, 1, 1, 1};
  size = KrPoint(7, 7);
  EXPECT_EQ(s.visualBounds(&tiny, &size, &offset, KrRect(0, 0, 10, 10), 1), 0);
  // Empty bounds: 2 and the outputs untouched.
  s.m_line.m_nCompound = 0;
  size = KrPoint(7, 7);
  EXPECT_EQ(s.visualBounds(&kView, &size, &offset, KrRect(0, 0, 0, 0), 1), 2);
  EXPECT_EQ(size.x, 7);
}

TEST_F(ShapeQueriesTest, ClosedOutlinesAndFlatExtrusions) {
  KrShape line(20), rect(1);
  EXPECT_FALSE(line.isClosedOutline());
  EXPECT_TRUE(rect.isClosedOutline());
  rect.buildGeometry(KrRect(0, 0, 100, 100), 10000, 96, 96);
  KrShape open(1);
  ASSERT_TRUE(open.m_geometry.segments.append(GeometrySegment{kSegMoveTo, 1, 0}));
  ASSERT_TRUE(open.m_geometry.segments.append(GeometrySegment{kSegLineTo, 2, 0}));
  EXPECT_FALSE(open.isClosedOutline());
  ASSERT_TRUE(open.m_geometry.segments.append(GeometrySegment{kSegClose, 0, 0}));
  ASSERT_TRUE(open.m_geometry.segments.append(GeometrySegment{kSegEnd, 0, 0}));
  EXPECT_TRUE(open.isClosedOutline());
  KrShape plain(1);
  EXPECT_FALSE(plain.isExtrusionFlat());
}

// A rectangle extruded backwards, seen turned so that its body shows.
void makeExtruded(KrShape* s, int32_t depthPt, int32_t bevelPt) {
  s->m_fill.reset(kFillSolid);
  s->m_fill.setColor(0x0000FF);
  s->m_pExtrusion = new ShapeExtrusion;
  s->m_pExtrusion->m_nFlags |= kExtrusionOn;
  s->m_pExtrusion->m_nBackDepth = depthPt * 12700;
  s->m_pExtrusion->m_nBevelTopPreset = bevelPt != 0 ? 1 : 0;
  s->m_pExtrusion->m_nBevelTopWidth = s->m_pExtrusion->m_nBevelTopHeight = bevelPt * 12700;
  s->m_pExtrusionView = new ShapeExtrusionView;
  s->m_pExtrusionView->m_dRotationX = 25;
  s->m_pExtrusionView->m_dRotationY = 30;
  s->ensureExtrusion();
}

bool holdsCentre(const KrRectF& outer, const KrRect& inner) {
  const float x = (inner.left + inner.right) / 2.0f, y = (inner.top + inner.bottom) / 2.0f;
  return outer.left < x && x < outer.right && outer.top < y && y < outer.bottom;
}

TEST_F(ShapeQueriesTest, ExtrudedShapesAnswerTheirBody) {
  const KrRect box(1000, 1000, 3000, 2000);
  KrShape s(1);
  makeExtruded(&s, 36, 0);
  ASSERT_TRUE(s.has3D());
  // Before any build the body of the box answers, with or without the flag.
  KrRectF early = s.outerBounds(box, 0);
  KrRectF body = s.outerBounds(box, 1);
  EXPECT_EQ(early.left, body.left);
  EXPECT_EQ(early.bottom, body.bottom);
  // The turned body lies about the box and reaches past it.
  EXPECT_TRUE(holdsCentre(body, box));
  EXPECT_GT(body.right - body.left, 2000.0f);
  EXPECT_GT(body.bottom - body.top, 1000.0f);
  // Once built, the model's own rectangle answers.
  s.buildGeometry(box, 10000, 96, 96);
  KrRectF built = s.outerBounds(box, 0);
  EXPECT_TRUE(holdsCentre(built, box));
  EXPECT_GT(built.right - built.left, 2000.0f);
  // Bevels count as depth in the body's reach: 24 pt + a 12 pt bevel is
  // the body of 36 pt.
  KrShape bevelled(1);
  makeExtruded(&bevelled, 24, 12);
  KrRect a = bevelled.extrusionBounds(box), b = s.extrusionBounds(box);
  EXPECT_EQ(a, b);
  // Without a body the box (moved to the origin) answers.
  KrShape flat(1);
  EXPECT_EQ(flat.extrusionBounds(box), KrRect(0, 0, 2000, 1000));
}

TEST_F(ShapeQueriesTest, VisualBoundsWithoutTheFlagAreTheBody) {
  const KrRect box(1440, 720, 2880, 2160);
  KrPoint size(7, 7), offset(7, 7);
  // A flat shape has no body: 0, outputs untouched.
  KrShape flat(1);
  EXPECT_EQ(flat.visualBounds(&kView, &size, &offset, box, 0), 0);
  EXPECT_EQ(size.x, 7);
  EXPECT_EQ(size.y, 7);
  // An invisible shape: 2.
  KrShape hidden(1);
  hidden.m_fill.m_nType = kFillNone;
  hidden.m_line.m_nStyle = 0;
  EXPECT_EQ(hidden.visualBounds(&kView, &size, &offset, box, 0), 2);
  // A built body: its rectangle in device pixels, offset by the box.
  KrShape s(1);
  makeExtruded(&s, 36, 0);
  s.buildGeometry(box, 10000, 96, 96);
  ASSERT_NE(s.m_pExtrusionModel, nullptr);
  const KrRect r = s.m_pExtrusionModel->bounds();
  ASSERT_LT(r.left, r.right);
  ASSERT_EQ(s.visualBounds(&kView, &size, &offset, box, 0), 1);
  EXPECT_EQ(size.x, (int64_t(r.right - r.left) * 96 + 1439) / 1440);
  EXPECT_EQ(size.y, (int64_t(r.bottom - r.top) * 96 + 1439) / 1440);
  EXPECT_EQ(offset.x, (r.left + box.left) * 1000);
  EXPECT_EQ(offset.y, (r.top + box.top) * 1000);
}

TEST_F(ShapeQueriesTest, DirectionCodes) {
  struct Row {
    int32_t dx, dy, code;
  } rows[] = {{0, 0, 0},  {1, 1, 1},   {3, 0, 5}, {2, -1, 3}, {-1, 4, 2},
              {-9, 0, 6}, {-1, -1, 4}, {0, 5, 8}, {0, -2, 7}};
  for (const Row& r : rows)
    EXPECT_EQ(ShapeDirectionCode(r.dx, r.dy), r.code) << r.dx << "," << r.dy;
}

TEST_F(ShapeQueriesTest, PictureStateWithoutThePictureSide) {
  KrShape s(1);
  bool drawable = true;
  EXPECT_FALSE(s.hasPicture(&drawable));
  EXPECT_FALSE(drawable);
  EXPECT_FALSE(s.pictureIsMetafile());
  s.picture()->m_nPictureId = 4;
  EXPECT_TRUE(s.hasPicture(&drawable));
  EXPECT_FALSE(drawable);
  EXPECT_TRUE(s.pictureIsMetafile());  // no picture object at all
  EXPECT_FALSE(s.pictureOn3D());
  s.m_pExtrusion = new ShapeExtrusion;  // owned by the shape from here
  EXPECT_TRUE(s.pictureOn3D());         // an extrusion with depth
}

TEST_F(ShapeQueriesTest, CachedRenderingsAreRedoneWhenTheirSizeIsOff) {
  // A shape without effects, 3-D or picture never asks for more.
  KrShape plain(1);
  EXPECT_FALSE(plain.placementQuery(nullptr, KrRect(0, 0, 100, 100)));
  EXPECT_FALSE(plain.needsRebuild(nullptr, KrRect(0, 0, 100, 100), 0));
  KrShapeRenderProbe probe;
  probe.init(&plain);
  probe.collect();
  EXPECT_EQ(probe.collectFrame(nullptr, KrRect(0, 0, 100, 100), 0, 0), 0u);
  // With a glow and nothing rendered yet, the rendering is to be made.
  KrShape glowing(1);
  glowing.setGlow(KrGlowEffect{kEffectGlow, 200, 0x00C000, 255});
  EXPECT_TRUE(glowing.paintingSizeTest(nullptr, KrRect(0, 0, 100, 100)));
  probe.init(&glowing);
  probe.collect();
  EXPECT_EQ(probe.collectFrame(nullptr, KrRect(0, 0, 100, 100), 0, 0), 2u | 4u);
  // A kept content rendering of 100 x 100: redone only when both sides are
  // off by a tenth or more.
  const int32_t words[10] = {};
  glowing.m_pRenderItems = new ShapeRenderItemList(0, words);
  KrDib* picture = new KrDib();
  ASSERT_EQ(picture->create(100, 100, 24), 1);
  glowing.m_pRenderItems->append(ShapeRenderItem::create(1, picture), nullptr);
  struct Row {
    KrRect rect;
    bool redo;
  } rows[] = {{KrRect(0, 0, 105, 200), false}, {KrRect(0, 0, 120, 200), true},
              {KrRect(0, 0, 100, 100), false}, {KrRect(50, 50, 150, 150), false}};
  for (const Row& r : rows) {
    EXPECT_EQ(glowing.paintingSizeTest(nullptr, r.rect), r.redo) << r.rect.right;
  }
  // A kept content whose picture lost its pixels and header measures 0 by 0:
  // any real rectangle redoes it.
  picture->clear();
  EXPECT_TRUE(glowing.paintingSizeTest(nullptr, KrRect(0, 0, 100, 100)));
  // Effects switched off ask nothing.
  glowing.m_bEffectsEnabled = 0;
  EXPECT_FALSE(glowing.placementQuery(nullptr, KrRect(0, 0, 120, 200)));
  // The flag of needsRebuild always answers no.
  EXPECT_FALSE(glowing.needsRebuild(nullptr, KrRect(0, 0, 100000, 100000), 1));
}

}  // namespace

namespace {

class ShapeFrameQueriesTest : public KrTestHeap {};

TEST_F(ShapeFrameQueriesTest, TextRectangleInTheBoxFollowsOneFlip) {
  const struct {
    const char* name;
    bool flipH, flipV;
    KrRect window;
    KrRect flipped, unflipped;
  } cases[] = {
      {"default window", false, false, KrRect(0, 0, 1000, 1000), KrRect(100, 200, 1100, 700),
       KrRect(100, 200, 1100, 700)},
      {"mirrored by a horizontal flip", true, false, KrRect(100, 0, 400, 1000),
       KrRect(700, 200, 1000, 700), KrRect(200, 200, 500, 700)},
      {"mirrored by a vertical flip", false, true, KrRect(100, 0, 400, 1000),
       KrRect(700, 200, 1000, 700), KrRect(200, 200, 500, 700)},
      {"both flips are a turn", true, true, KrRect(100, 100, 400, 500), KrRect(200, 250, 500, 450),
       KrRect(200, 250, 500, 450)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KrShape s(1);
    s.m_bFlipH = c.flipH ? 1 : 0;
    s.m_bFlipV = c.flipV ? 1 : 0;
    s.m_rectWindow = c.window;
    EXPECT_EQ(s.windowRectInBox(100, 200, 1100, 700), c.flipped);
    EXPECT_EQ(s.windowRectInBoxUnflipped(100, 200, 1100, 700), c.unflipped);
    EXPECT_EQ(s.m_rectWindow, c.window);
  }
  // Each product is cut to whole twips before it is placed.
  KrShape s(1);
  s.m_rectWindow = KrRect(333, 0, 667, 1000);
  EXPECT_EQ(s.windowRectInBox(0, 0, 100, 100), KrRect(33, 0, 67, 100));
}

TEST_F(ShapeFrameQueriesTest, FlippedLinesAndTheirRectangles) {
  KrShape line(20);
  line.m_bFlipH = 1;
  for (int32_t x : {0, 100, 200}) ASSERT_TRUE(line.m_points.append(KrPoint(x, 0)));
  const struct {
    int32_t lastX;
    bool far;
  } ends[] = {{30, false}, {31, true}};
  for (const auto& e : ends) {
    SCOPED_TRACE(e.lastX);
    while (line.m_points.count() > 3) line.m_points.resize(3 * sizeof(KrPoint));
    ASSERT_TRUE(line.m_points.append(KrPoint(e.lastX, 0)));
    EXPECT_EQ(line.isFlippedLine(true, false), e.far);
    EXPECT_FALSE(line.isFlippedLine(false, true));
    EXPECT_FALSE(line.isFlippedLine(true, true));
    EXPECT_FALSE(line.isFlippedLine(false, false));
  }
  KrRect r(100, 0, 300, 50);
  int32_t dx = 0, dy = 7;
  EXPECT_EQ(line.mirrorLineRect(500, 0, 280, 0, &r, &dx, &dy), 1);
  EXPECT_EQ(r, KrRect(480, 0, 680, 50));
  EXPECT_EQ(dx, 20);
  EXPECT_EQ(dy, 7);  // no vertical flip: untouched
  KrShape box(1);
  box.m_bFlipH = 1;
  KrRect kept(100, 0, 300, 50);
  EXPECT_EQ(box.mirrorLineRect(500, 0, 280, 0, &kept, &dx, &dy), 0);
  EXPECT_EQ(kept, KrRect(100, 0, 300, 50));
  EXPECT_FALSE(box.isFlippedLine(true, false));
}

TEST_F(ShapeFrameQueriesTest, PointRangesShadowOffsetsAndOpenPresets) {
  const KrPoint pts[5] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
  KrPoint* out = nullptr;
  int32_t count = 10;
  ASSERT_EQ(KrShape::copyPointRange(pts, 5, &out, 3, &count), 1);
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(out[0].x == 3 && out[0].y == 3);
  EXPECT_TRUE(out[1].x == 4 && out[1].y == 4);
  KrFree(out);
  out = nullptr;
  count = 3;
  EXPECT_EQ(KrShape::copyPointRange(pts, 5, &out, 5, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(out, nullptr);

  KrShape s(1);
  auto at = [](const KrPoint& p, int32_t x, int32_t y) { return p.x == x && p.y == y; };
  EXPECT_TRUE(at(s.shadowOffset(), 0, 0));
  KrShadowFormat shadow;
  shadow.m_nShadowType = 0;
  shadow.m_ptFrameOffset = KrPoint(30, 40);
  s.setShadow(shadow);
  EXPECT_TRUE(at(s.shadowOffset(), 30, 40));
  s.setEffectsDisabled(true);
  EXPECT_TRUE(at(s.shadowOffset(), 0, 0));

  const struct {
    int32_t preset;
    bool open, fillCleared;
  } presets[] = {{1, false, false}, {19, true, true},   {20, true, false}, {32, true, false},
                 {52, true, false}, {53, false, false}, {85, true, true},  {88, true, true},
                 {178, true, false}, {185, false, true}, {186, false, true}, {187, false, false}};
  for (const auto& p : presets) {
    SCOPED_TRACE(p.preset);
    KrShape shape(p.preset);
    shape.m_fill.reset(kFillSolid);
    shape.m_fill.setColor(0x00FF00);
    EXPECT_EQ(shape.isOpenPreset(), p.open);
    shape.clearFillForOpenPresets();
    EXPECT_EQ(shape.m_fill.m_nType == kFillNone, p.fillCleared);
  }
}

TEST_F(ShapeFrameQueriesTest, ClipRecordsKeepCopiesAndRefuseAnEmptyClip) {
  KrShape s(1);
  KrRect clip(0, 0, 100, 100), second(10, 10, 50, 50), empty(5, 5, 5, 20);
  s.setClipRects(&empty, &second, nullptr);
  EXPECT_EQ(s.m_pClipRects, nullptr);
  s.setClipRects(&clip, &empty, &second);
  ASSERT_NE(s.m_pClipRects, nullptr);
  ASSERT_NE(s.m_pClipRects->rects[0], nullptr);
  EXPECT_EQ(*s.m_pClipRects->rects[0], clip);
  EXPECT_EQ(s.m_pClipRects->rects[1], nullptr);
  ASSERT_NE(s.m_pClipRects->rects[2], nullptr);
  EXPECT_EQ(*s.m_pClipRects->rects[2], second);
  clip.right = 5;  // copies, not the caller's rectangles
  EXPECT_EQ(s.m_pClipRects->rects[0]->right, 100);
  ShapeClipRecord* before = s.m_pClipRects;
  s.setClipRects(nullptr, &second, nullptr);
  EXPECT_EQ(s.m_pClipRects, before);
  s.setClipRects(&empty, nullptr, nullptr);
  EXPECT_EQ(s.m_pClipRects, before);
}

TEST_F(ShapeFrameQueriesTest, FrameHitTestUndoesTheTurn) {
  // A 1440 x 720 twip frame: 96 x 48 pixels at 96 dpi and 100 %.
  const struct {
    int32_t rotation;
    int32_t dx, dy;
    bool hit;
  } cases[] = {{0, 1400, 700, true},  {0, 720, 1050, false}, {90, 1400, 700, false},
               {90, 720, 1050, true}, {0, 1440, 720, true},  {0, -15, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rotation << " " << c.dx << "," << c.dy);
    KrShape s(1);
    s.m_nRotation = c.rotation;
    EXPECT_EQ(s.hitTestFrame(c.dx, c.dy, 0, 0, 1440, 720), c.hit);
  }
}

}  // namespace
