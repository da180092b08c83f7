// Shape formats and the shape object: defaults, setters, copies and the
// clone that leaves caches behind.
#include <gtest/gtest.h>

#include <memory>

#include "common/KrTestHeap.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeFormat.h"
#include "graphics/shape/KrShapeMath.h"
#include "graphics/shape/KrShapeRecords.h"
#include "graphics/shape/KrShapeRenderItems.h"
#include "graphics/shape/ShapeExtrusionModel.h"
#include "graphics/shape/ShapePainterGuard.h"
#include "image/KrDib.h"

namespace {

// These fixtures are empty on purpose: each gives its tests a suite name of their own and takes
// all its setup from KrTestHeap.
class FillFormat : public KrTestHeap {};
class LineFormat : public KrTestHeap {};
class PictureFormat : public KrTestHeap {};
class RenderItems : public KrTestHeap {};
class Shape : public KrTestHeap {};
class ShapeFormat : public KrTestHeap {};
class ShapeMath : public KrTestHeap {};
class PainterGuard : public KrTestHeap {};
class ShapeRecords : public KrTestHeap {};

TEST_F(LineFormat, DefaultsEndsAndAlpha) {
  KrLineFormat line;
  EXPECT_FALSE(line.isInvisible());
  EXPECT_EQ(line.m_nWidth, 5);
  EXPECT_EQ(line.m_crColor, 0u);
  // Setting a size alone already creates the ends record, while the kind stays 0.
  line.setStartSize(5);
  EXPECT_NE(line.m_pEnds, nullptr);
  EXPECT_EQ(line.startKind(), 0);
  // With both kinds 0 the record is released, and the size of 5 goes with it, so startSize() falls
  // back to 0.
  line.setEndKinds(0, 0);
  EXPECT_EQ(line.m_pEnds, nullptr);
  EXPECT_EQ(line.startSize(), 0);
  // With the toggle on, a stored 0 reads as 255 and a stored 200 as 50. This is not plain
  // subtraction from 255, which would give 55.
  line.m_nAlpha = 0;
  line.m_bAlphaToggle = 1;
  EXPECT_EQ(line.effectiveAlpha(), 255);
  EXPECT_FALSE(line.isInvisible());
  line.m_nAlpha = 200;
  EXPECT_EQ(line.effectiveAlpha(), 50);

  KrLineFormat src, dst;
  src.m_nAlpha = 10;
  src.m_bAlphaToggle = 1;
  src.setEndKind(2);
  // Baking does not carry 10 and the toggle over; the target ends with 255 and the toggle off. The
  // ends record is duplicated, so the two formats never point at the same one.
  dst.assignBaked(src);
  EXPECT_EQ(dst.m_nAlpha, 255);
  EXPECT_EQ(dst.m_bAlphaToggle, 0);
  EXPECT_EQ(dst.endKind(), 2);
  EXPECT_NE(dst.m_pEnds, src.m_pEnds);
}

TEST_F(FillFormat, SettersColourReferencesAndQueries) {
  KrFillFormat f;
  // The high byte 0x10 marks the low part as a table index, here 3, and the colour found there is
  // stored instead of the reference.
  f.setColor(0x10000003u);
  EXPECT_EQ(f.m_crColor, 0x808000u);
  EXPECT_EQ(f.m_nType, kFillSolid);
  f.setColor(0x100000FFu);  // an index past the table
  EXPECT_EQ(f.m_crColor, 0u);
  // All bits set is no index: it switches the fill off. As a back colour the same value is simply
  // stored.
  f.setColor(0xFFFFFFFFu);
  EXPECT_EQ(f.m_nType, kFillNone);
  f.setBackColor(0xFFFFFFFFu);
  EXPECT_EQ(f.m_crBackColor, 0xFFFFFFFFu);
  // Pattern -1 only undoes a pattern: a gradient keeps its type, while a pattern fill drops back
  // to solid.
  f.m_nType = kFillGradient;
  f.setPattern(-1);
  EXPECT_EQ(f.m_nType, kFillGradient);
  f.setPattern(7);
  EXPECT_EQ(f.m_nType, kFillPattern);
  f.setPattern(-1);
  EXPECT_EQ(f.m_nType, kFillSolid);

  KrFillFormat g(kFillGradient);
  // The stop's 50 counts as a percentage: half of 255 is 127.5, cut down to 127.
  g.addGradientStop(0, 0x123456, 50, 0);
  EXPECT_EQ(g.displayAlpha(), 127);
  EXPECT_EQ(g.displayColor(), 0x123456u);
  // Style 33 lets the angle decide: kind 0 before an angle is set, kind 9 at 30. The 30 stays set
  // for every row of the table below.
  g.m_nGradientStyle = 33;
  EXPECT_EQ(g.gradientKind(), 0);
  g.m_nAngle = 30;
  EXPECT_EQ(g.gradientKind(), 9);
  struct {
    int32_t style, kind, variant;
  } styles[] = {{0, 2, 1},  {3, 1, 2},  {9, 3, 2},  {14, 4, 3}, {23, 5, 4},
                {40, 6, 2}, {80, 8, 5}, {60, 9, 1}, {90, 5, 6}, {91, 9, 0}};
  for (auto& s : styles) {
    // One object serves all rows, so kind and variant must follow the current style on each call
    // and not a remembered answer.
    g.m_nGradientStyle = s.style;
    EXPECT_EQ(g.gradientKind(), s.kind) << s.style;
    EXPECT_EQ(g.gradientVariant(), s.variant) << s.style;
  }
  KrFillFormat copy(g);
  // The copy needs stop storage of its own, or a change to one fill's stops would show up in the
  // other.
  EXPECT_EQ(copy.m_aStops.count(), 1u);
  EXPECT_FALSE(copy.m_aStops.sharesWith(g.m_aStops));
  // assign clears first: the target's alpha toggle goes back to off and
  // the source's is not taken.
  KrFillFormat toggled;
  toggled.m_bAlphaToggle = 1;
  g.m_bAlphaToggle = 1;
  toggled.assign(g);
  EXPECT_EQ(toggled.m_bAlphaToggle, 0);
  EXPECT_EQ(toggled.m_aStops.count(), 1u);
  g.m_bAlphaToggle = 0;
}

TEST_F(FillFormat, PatternFromBitmap) {
  uint8_t rows[8];
  // The rows are copied out because the first is overwritten below; the shared pattern table must
  // stay as it is.
  for (int r = 0; r < 8; ++r) rows[r] = KrHatchPatterns[6][r];
  EXPECT_EQ(KrPatternFromRows(rows), 6);
  rows[0] = 0x12;
  // No entry matches: -1, never 54 (which a caller would store as pattern 55).
  EXPECT_EQ(KrPatternFromRows(rows), -1);
  // Bitmap rows are read from the bottom up, so table row 0 goes into byte 7 and row 7 into byte
  // 0.
  uint8_t bottomUp[8];
  for (int r = 0; r < 8; ++r) bottomUp[7 - r] = KrHatchPatterns[11][r];
  EXPECT_EQ(KrPatternFromBitmap8(bottomUp, 8, 8, 1), 11);
  // Null bits give the same -1 as a bitmap that matches no pattern.
  EXPECT_EQ(KrPatternFromBitmap8(nullptr, 8, 8, 1), -1);
  EXPECT_EQ(KrPatternFromBitmap32(nullptr, 8, 8, 8), -1);
}

TEST_F(PictureFormat, ChangeMarksAndCrop) {
  KrPictureFormat p;
  // Starting from 20 makes the reset visible: 150 is out of range and becomes 0 instead of being
  // clamped to a limit, and going from 20 to 0 counts as a change.
  p.m_nBrightness = 20;
  p.setBrightness(150, 0);
  EXPECT_EQ(p.m_nBrightness, 0);
  EXPECT_EQ(p.m_bChanged, 1);
  KrPictureFormat q;
  q.setBilevel(1, 50);
  EXPECT_EQ(q.m_bChanged, 1);
  // The mark is cleared by hand, so the repeated call shows that setting equal values does not
  // raise it again. The crop below is tested the same way.
  q.m_bChanged = 0;
  q.setBilevel(1, 50);
  EXPECT_EQ(q.m_bChanged, 0);
  KrCropRect c{0, 0.1, 0.2, 0.0, 0.0};
  q.setCrop(&c);
  q.m_bChanged = 0;
  q.setCrop(&c);
  EXPECT_EQ(q.m_bChanged, 0);
  // Removing a crop that was set is a change too.
  q.setCrop(nullptr);
  EXPECT_EQ(q.m_bChanged, 1);

  KrPictureFormat r;
  // The fourth value comes back as the top, so this initialiser does not run left, top, right,
  // bottom. Recropping from a frame to the same frame must leave the crop as it was.
  KrCropRect crop{1, 0.1, 0.1, 0.2, 0.0};
  r.setCrop(&crop);
  KrRect frame(0, 0, 8000, 6000);
  r.recropForFrame(frame, frame, 0, false, false);
  EXPECT_NEAR(r.cropRect().left, 0.1, 1e-3);
  EXPECT_NEAR(r.cropRect().top, 0.2, 1e-3);
  // A frame without extent keeps its crop instead of dividing by zero.
  KrPictureFormat z;
  z.setCrop(&crop);
  z.recropForFrame(KrRect(5, 5, 5, 5), KrRect(0, 0, 100, 100), 30, true, false);
  EXPECT_EQ(z.cropRect().left, 0.1);
}

TEST_F(ShapeFormat, DefaultsEffectsAndCopy) {
  KrShapeFormat f;
  EXPECT_TRUE(f.isVisible());
  EXPECT_FALSE(f.hasShadow());
  EXPECT_FALSE(f.hasEffects());
  // Without a glow record the getter returns a value whose radius is -1. Storing -1 releases the
  // record again, so -1 means "no glow" in both directions.
  EXPECT_EQ(f.glow().radius, -1);
  KrGlowEffect g = f.glow();
  g.radius = 5000;
  f.setGlow(g);
  EXPECT_TRUE(f.hasEffects());
  g.radius = -1;
  f.setGlow(g);
  EXPECT_EQ(f.m_pGlow, nullptr);
  // The flip code is a pair of bits: vertical adds 2 and horizontal adds 1, so both give 3.
  f.m_bFlipV = 1;
  EXPECT_EQ(f.flipCode(), 2);
  f.m_bFlipH = 1;
  EXPECT_EQ(f.flipCode(), 3);
  // shadow() creates the record on demand, so its presence alone does not mean a shadow: type 6
  // counts as none, and type 0 is a real one.
  f.shadow()->m_nShadowType = 6;
  EXPECT_FALSE(f.hasShadow());
  f.shadow()->m_nShadowType = 0;
  EXPECT_TRUE(f.hasShadow());
  EXPECT_TRUE(f.shadow()->usesDefaultOffset());
  f.shadow()->m_nOffsetY = 0;
  EXPECT_FALSE(f.shadow()->usesDefaultOffset());
  f.picture()->m_nPictureId = 9;
  KrOuterShadowEffect o = f.outerShadow();
  o.blurRadius = 100;
  f.setOuterShadow(o);

  KrShapeFormat copy;
  copy.assign(f);
  ASSERT_NE(copy.m_pPicture, nullptr);
  EXPECT_NE(copy.m_pPicture, f.m_pPicture);
  EXPECT_EQ(copy.m_pPicture->m_nPictureId, 9u);
  ASSERT_NE(copy.m_pOuterShadow, nullptr);
  EXPECT_EQ(copy.m_pOuterShadow->blurRadius, 100);
  EXPECT_TRUE(copy.hasShadow());
  KrShapeFormat plain, into;
  // This call gives the target a shadow record, which assigning a format without one must remove,
  // not leave behind.
  into.shadow();
  into.assign(plain);
  EXPECT_EQ(into.m_pShadow, nullptr);
}

// Owns one shape and deletes it when the scope ends, also when a failed ASSERT leaves the test
// early.
struct ShapeGuard {
  KrShape* s;
  explicit ShapeGuard(KrShape* shape) : s(shape) {}
  ~ShapeGuard() { delete s; }
};

TEST_F(Shape, AdjustValuesAndPresetTests) {
  ShapeGuard g(KrShape::create(1, KrRect(1, 2, 3, 4)));
  KrShape* s = g.s;
  // The rectangle passed to create() does not end up in m_rectFrame, whose right edge is still 0.
  EXPECT_EQ(s->m_rectFrame.right, 0);
  EXPECT_EQ(s->m_rectWindow.right, 1000);
  s->setAdjustValue(9, 5000);
  EXPECT_EQ(s->m_adjust.value[9], 5000);
  EXPECT_EQ(s->m_adjust.given[9], 1);
  s->setAdjustValue(10, 1);
  s->setAdjustValue(-1, 1);
  // Index 256 lands in slot 0, as happens when an index is cut to its low byte. It is written
  // last, so the 77 can only come from this call.
  s->setAdjustValue(256, 77);
  EXPECT_EQ(s->m_adjust.value[0], 77);
  EXPECT_EQ(s->clearAdjustValues(), 1);
  EXPECT_EQ(s->m_adjust.given[9], 0);
  // The rows sit on both sides of the limits: 136 to 175 are text effects, 52 and 83 count as
  // callouts or connectors while 53 and 82 do not, and 318 counts between two neighbours that do
  // not.
  struct {
    int32_t preset;
    bool text, callout;
  } cases[] = {{135, false, false}, {136, true, false},  {175, true, false},  {176, false, false},
               {52, false, true},   {53, false, false},  {82, false, false},  {83, false, true},
               {318, false, true},  {317, false, false}, {319, false, false}, {-1, false, false}};
  for (auto& c : cases) {
    s->m_nPreset = c.preset;
    EXPECT_EQ(s->isTextEffect(), c.text) << c.preset;
    EXPECT_EQ(s->isCalloutOrConnector(), c.callout) << c.preset;
  }
  // The call returns false although the effects do end up disabled, so the result is no sign of
  // success.
  EXPECT_FALSE(s->setEffectsDisabled(true));
  EXPECT_TRUE(s->effectsDisabled());
  // Type 0 is a real shadow, yet it is not visible while the effects are disabled.
  s->shadow()->m_nShadowType = 0;
  EXPECT_FALSE(s->hasVisibleShadow());
  // Only the end has an arrow, so only its subpath, 5, is kept; the 2 for the start is dropped and
  // the start stays at -1.
  s->m_line.setEndKind(1);
  EXPECT_TRUE(s->setArrowSubpaths(2, 5));
  EXPECT_EQ(s->m_nEndArrowSubpath, 5);
  EXPECT_EQ(s->m_nStartArrowSubpath, -1);
}

TEST_F(Shape, CloneCopiesRecordsAndLeavesCaches) {
  ShapeGuard g(KrShape::create(2, KrRect()));
  KrShape* s = g.s;
  s->setAdjustValue(0, 1234);
  // Property 5 holds a plain number in its pointer, property 4 an array. The clone must therefore
  // copy by key: the number as it stands, the array as a new object.
  s->addCustomProp(5, reinterpret_cast<void*>(static_cast<intptr_t>(10800)));
  auto* seg = new KrTypedArray<GeometrySegment>();
  seg->append(GeometrySegment{4, 1, 0});
  s->addCustomProp(4, seg);
  // has3D() needs the solid fill and the switched-on extrusion before it answers true.
  s->m_fill.reset(kFillSolid);
  s->m_pExtrusion = new ShapeExtrusion;
  s->m_pExtrusion->m_nFlags |= kExtrusionOn;
  s->ensureExtrusion();
  ASSERT_TRUE(s->has3D());
  s->m_pTextPath = new ShapeTextPath;
  s->m_pTextPath->m_strText = "Art";
  // Gives the source a cached point, without which the clone's empty point list would prove
  // nothing.
  s->m_points.append(KrPoint(1, 1));

  ShapeGuard c(s->clone());
  ASSERT_NE(c.s, nullptr);
  EXPECT_EQ(c.s->m_adjust.value[0], 1234);
  EXPECT_EQ(c.s->m_points.count(), 0u);  // caches are rebuilt, never copied
  ASSERT_EQ(c.s->m_customProps.count(), 2u);
  EXPECT_EQ(c.s->m_customProps.elementAt(0)->data, reinterpret_cast<void*>(10800));
  EXPECT_NE(c.s->m_customProps.elementAt(1)->data, seg);
  EXPECT_NE(c.s->m_pExtrusion, s->m_pExtrusion);
  EXPECT_NE(c.s->m_pExtrusionModel, s->m_pExtrusionModel);
  // The cloned model must refer to the clone's own extrusion; a pointer to the source's would
  // dangle once the source is deleted.
  EXPECT_EQ(c.s->m_pExtrusionModel->m_pExtrusion, c.s->m_pExtrusion);
  ASSERT_NE(c.s->m_pTextPath, nullptr);
  EXPECT_EQ(c.s->m_pTextPath->m_strText, s->m_pTextPath->m_strText);
  EXPECT_TRUE(c.s->has3D());
  c.s->removeExtrusion();
  EXPECT_FALSE(c.s->has3D());
  KrRect box(10, 20, 110, 220);
  // The source still has its body and gets a box starting at 0. The clone, whose extrusion was
  // just removed, keeps the left edge of 10.
  EXPECT_EQ(s->drawBox(box).left, 0);
  EXPECT_EQ(c.s->drawBox(box).left, 10);
}

TEST_F(ShapeRecords, DefaultsAndNames) {
  ShapeExtrusion e;
  EXPECT_EQ(e.m_nBackDepth, 457200);
  EXPECT_EQ(e.m_nFlags, 0x80000u);
  ShapeExtrusionView v;
  EXPECT_DOUBLE_EQ(v.m_dTolerance, 0.91552734375);
  EXPECT_EQ(v.m_nLightRig, 26);
  EXPECT_EQ(ShapeBevelFromName("circle"), 3);
  // An unknown bevel gives the same 3 as "circle", so callers cannot tell the two apart; an
  // unknown material gives 0.
  EXPECT_EQ(ShapeBevelFromName("unknown"), 3);
  EXPECT_EQ(ShapeBevelFromName("softRound"), 12);
  EXPECT_EQ(ShapeMaterialFromName("warmMatte"), 15);
  EXPECT_EQ(ShapeMaterialFromName("nothing"), 0);
  EXPECT_EQ(ShapeCameraFromName("perspectiveRight"), 62);
  EXPECT_EQ(ShapeCameraFromName("legacyObliqueBottom"), 21);
  EXPECT_EQ(ShapeLightRigFromName("twoPt"), 27);
}

TEST_F(RenderItems, ListQueries) {
  const int32_t words[10] = {0, 10000};
  ShapeRenderItemList list(3, words);
  EXPECT_FALSE(list.contains(8));
  list.append(ShapeRenderItem::create(1, nullptr), nullptr);
  list.append(ShapeRenderItem::create(3, nullptr), nullptr);
  // No item of kind 8 was added, yet 8 is now found, so it is no plain kind lookup as 3 and 2 are.
  EXPECT_TRUE(list.contains(8));
  EXPECT_TRUE(list.contains(3));
  EXPECT_FALSE(list.contains(2));
  EXPECT_EQ(list.itemOfKind(3), list.at(1));
  EXPECT_EQ(list.at(5), nullptr);
  EXPECT_EQ(list.at(-1), nullptr);
  ShapeRenderItem* item = list.at(0);
  // At 96 dpi and zoom 10000 a pixel is 15000 units: 1440000 gives 96 and 720000 gives 48.
  // bounds() reports the same width divided by 1000.
  item->m_p2[0] = 1440000;
  item->m_p2[1] = 720000;
  ShapeRenderView view{96, 96, 10000};
  int32_t size[2];
  ShapeRenderItemList::deviceSize(item, view, size);
  EXPECT_EQ(size[0], 96);
  EXPECT_EQ(size[1], 48);
  float b[4];
  list.bounds(b);
  EXPECT_FLOAT_EQ(b[2], 1440.0f);
}

TEST_F(RenderItems, DrawnLastToFirstScaledByTheZoom) {
  auto target = std::make_unique<KrDib>();
  ASSERT_EQ(target->create(100, 100, 16), 1);
  target->fill(0xFFFFFF, 255);
  auto painter = std::make_unique<KrPainter>();
  ASSERT_TRUE(painter->begin(target.get()));
  const int32_t words[10] = {0, 10000};
  ShapeRenderItemList list(0, words);
  // Colours keep red in the low byte, so 0x0000FF is red and 0xFF0000 is blue.
  for (uint32_t colour : {0x0000FFu, 0xFF0000u}) {
    auto* pic = new KrDib();
    ASSERT_EQ(pic->create(10, 10, 16), 1);
    pic->fill(colour, 255);
    ShapeRenderItem* item = ShapeRenderItem::create(1, pic);
    item->m_p2[0] = item->m_p2[1] = 150000;  // 10 pixels at 96 dpi
    list.append(item, nullptr);
  }
  // At twice the render zoom the pictures cover 20 x 20 pixels; the first
  // item (red) is drawn last, on top.
  list.drawAll(painter.get(), KrPoint(5, 5), ShapeRenderView{96, 96, 20000});
  // The painter is ended before the target's pixels are read.
  painter.reset();
  auto pixel = [&](int x, int y) {
    // Rows run top down, 100 pixels of 16 bits each, with no padding because 200 bytes is a
    // multiple of four.
    return reinterpret_cast<const uint16_t*>(target->bits())[y * 100 + x];
  };
  EXPECT_EQ(pixel(10, 10), 0xF800);  // red in 5-6-5
  // The pictures start at 5 and are 20 wide, so 24 is the last covered pixel and 26 is background.
  // Without the doubled zoom they would end at 14.
  EXPECT_EQ(pixel(24, 24), 0xF800);
  EXPECT_EQ(pixel(26, 26), 0xFFFF);
}

TEST_F(ShapeMath, AnglesQuadrantsAndRectangles) {
  EXPECT_EQ(PointQuadrant(3, 3, 3, 3), 3);
  EXPECT_EQ(PointQuadrant(0, 5, 9, 0), 3);
  EXPECT_EQ(PointQuadrant(9, 0, 0, 5), 1);
  // Angles run counter-clockwise from the right with y growing downwards, so the top middle is 90.
  // The right middle is 360, never 0.
  EXPECT_EQ(AngleOfPointInBox(0, 0, 100, 100, KrPoint(50, 0)), 90);
  EXPECT_EQ(AngleOfPointInBox(0, 0, 100, 100, KrPoint(0, 50)), 180);
  EXPECT_EQ(AngleOfPointInBox(0, 0, 100, 100, KrPoint(50, 100)), 270);
  EXPECT_EQ(AngleOfPointInBox(0, 0, 100, 100, KrPoint(100, 50)), 360);
  EXPECT_DOUBLE_EQ(AngleOfVector({0, 0}, {1, 0}), 360);
  EXPECT_DOUBLE_EQ(AngleOfVector({0, 0}, {0, -1}), 90);
  EXPECT_DOUBLE_EQ(AngleOfVector({0, 0}, {-1, 0}), 180);
  // A size code of 9 passes through, while 10 is out of range and becomes 0.
  EXPECT_EQ(LineEndSizeCode(0), 0);
  EXPECT_EQ(LineEndSizeCode(10), 0);
  EXPECT_EQ(LineEndSizeCode(9), 9);
  // The height of 200 against 100 makes no difference here; a width 5 percent off is tolerated, 20
  // percent is not.
  EXPECT_FALSE(DibSizeDiffers(true, 100, 100, KrRect(0, 0, 105, 200)));
  EXPECT_TRUE(DibSizeDiffers(true, 100, 100, KrRect(0, 0, 120, 200)));
  KrRect r(0, 0, 2000, 1000);
  float scale = 1.0f;
  // The width needs the larger reduction, 2000 / 1000 = 2, and that factor divides both sides, so
  // the height becomes 500. The scale returned is the divisor.
  EXPECT_TRUE(ShrinkRectToFit(&r, &scale, 1000, 1000));
  EXPECT_FLOAT_EQ(scale, 2.0f);
  EXPECT_EQ(r.right, 1000);
  EXPECT_EQ(r.bottom, 500);
  KrRectF out;
  // A 10 x 20 box turned by 90 degrees about its centre (5, 10) covers 20 x 10: from -5 to 15
  // across and from 5 to 15 down.
  RotatedRectBounds(&out, KrRectF{0, 0, 10, 20}, KrPointF(5, 10), 90);
  EXPECT_NEAR(out.left, -5, 1e-3);
  EXPECT_NEAR(out.top, 5, 1e-3);
  EXPECT_NEAR(out.right, 15, 1e-3);
  EXPECT_NEAR(out.bottom, 15, 1e-3);
  KrRect ir;
  // Fractions are cut towards zero, not floored: -1.5 gives -1 and -0.9 gives 0. The edges are not
  // put in order either, as the bottom ends above the top.
  FloatRectToRect(&ir, KrRectF{-1.5f, 2.7f, 3.2f, -0.9f});
  EXPECT_EQ(ir.left, -1);
  EXPECT_EQ(ir.top, 2);
  EXPECT_EQ(ir.right, 3);
  EXPECT_EQ(ir.bottom, 0);
}

TEST_F(PainterGuard, NarrowsAndRestoresTheClipRectangles) {
  auto target = std::make_unique<KrDib>();
  ASSERT_EQ(target->create(200, 100, 16), 1);
  auto painter = std::make_unique<KrPainter>();
  ASSERT_TRUE(painter->begin(target.get()));
  KrRect start(10, 10, 150, 90);
  painter->setClipRect(&start);
  // The clip is read back from the painter, so the later comparisons use the painter's own form of
  // it and not the rectangle passed in.
  KrRect before;
  painter->clipRect(&before);
  {
    // The guard intersects with the current clip: left and top come from the new rectangle, but
    // its right edge of 180 must not widen the old 150.
    ShapePainterGuard guard(painter.get(), KrRect(50, 20, 180, 60), KrRect(), KrRect(), true);
    KrRect now;
    painter->clipRect(&now);
    EXPECT_EQ(now.left, 50);
    EXPECT_EQ(now.top, 20);
    EXPECT_LE(now.right, 150);
  }
  KrRect after;
  painter->clipRect(&after);
  EXPECT_EQ(after, before);
  {
    // An empty clip with the apply flag clips everything away.
    ShapePainterGuard guard(painter.get(), KrRect(), KrRect(), KrRect(), true);
    KrRect now;
    painter->clipRect(&now);
    // A clip with nothing in it reads back inverted, right before left, not as a zero-width
    // rectangle.
    EXPECT_LT(now.right, now.left);
  }
  painter->clipRect(&after);
  EXPECT_EQ(after, before);
  // With no painter both the constructor and the destructor must do nothing.
  ShapePainterGuard none(nullptr, KrRect(), KrRect(), KrRect(), true);

  // The third rectangle becomes saved & clip & third, also when nothing is
  // left of it (then it is cleared instead of keeping the saved one, which
  // would draw outside the clip).
  struct ThirdCase {
    KrRect saved, clip, third, expect;
  };
  // Row one: saved and clip meet in (60, 20, 120, 60), and the third cuts the right edge to 100.
  // In row two saved ends at 50 before the clip starts at 60; in row three they meet, but the
  // third lies outside at 150.
  const ThirdCase thirds[] = {
      {KrRect(10, 10, 120, 80), KrRect(60, 20, 180, 60), KrRect(0, 0, 100, 100),
       KrRect(60, 20, 100, 60)},
      {KrRect(10, 10, 50, 50), KrRect(60, 20, 180, 60), KrRect(0, 0, 200, 100),
       KrRect(0, 0, 0, 0)},
      {KrRect(10, 10, 120, 80), KrRect(20, 20, 90, 70), KrRect(150, 0, 190, 10),
       KrRect(0, 0, 0, 0)},
  };
  for (const ThirdCase& c : thirds) {
    // The other secondary rectangle is emptied so that only the saved one in B takes part.
    const KrRect noSecond(0, 0, 0, 0);
    painter->setSecondaryClipRectA(&noSecond);
    painter->setSecondaryClipRectB(&c.saved);
    KrRect saved;
    painter->getSecondaryClipRectB(&saved);
    {
      ShapePainterGuard guard(painter.get(), c.clip, KrRect(), c.third, true);
      KrRect now;
      painter->getSecondaryClipRectB(&now);
      EXPECT_EQ(now, c.expect);
    }
    // Read after the block, when the guard's destructor has put the saved rectangle back, also in
    // the rows that cleared it.
    KrRect restored;
    painter->getSecondaryClipRectB(&restored);
    EXPECT_EQ(restored, saved);
  }

  ShapeClipSet set, out;
  EXPECT_TRUE(set.clip.isEmpty());
  // Without a source rectangle the result is marked not valid.
  ShapeClipSet::set(&out, &set, nullptr);
  EXPECT_EQ(out.m_bValid, 0);
  // Guards restore the clip through the painter, so it may go only now that those holding it have
  // left their blocks.
  painter.reset();
}

}  // namespace
