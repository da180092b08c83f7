// A frame's drawing format: made, copied and freed through the model links,
// and queried through the neighbours' format answers.
#include <gtest/gtest.h>

#include "kwp/KwpModelFixture.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeRecords.h"
#include "kwp/base/KwpModelLinks_p.h"
#include "kwp/model/document/KwpNeighbours.h"

namespace {

class KwpShapeFormatLinkTest : public KwpModelTest {};

// The steps share one shape and build on each other: the rotation and flip set through the frame
// are still there when the format is locked and copied further down.
TEST_F(KwpShapeFormatLinkTest, FramesGetRectangleShapesAndTheQueriesReadThem) {
  KwpFrame* f = makeFrame(kKwpFrameTextBox);
  // Set before the format is made, since KwpLinkCreateShapeFormat() is given this rectangle.
  f->m_rect = KrRect(0, 0, 2000, 1000);
  f->setShapeFormat(KwpLinkCreateShapeFormat(&f->m_rect));
  ASSERT_NE(f->shapeFormat(), nullptr);
  KwpNeighbours& nb = KwpNeighbours::current();
  EXPECT_TRUE(nb.hasShapeFormat(f));
  EXPECT_EQ(nb.shapePresetKind(f), 1);
  EXPECT_EQ(nb.shapeOutlineWidth(f), 5);
  EXPECT_FALSE(nb.shapeIsLineOrConnector(f));
  EXPECT_FALSE(nb.shapeCanHaveArrows(f));
  EXPECT_FALSE(nb.shapeHasTextEffect(f));
  f->setRotation(30);
  EXPECT_EQ(f->getRotation(), 30);
  EXPECT_TRUE(f->toggleFlipH());
  EXPECT_TRUE(f->isFlippedH());
  EXPECT_FALSE(f->isFlippedV());

  // The cast is unchecked and relies on the link having made a KrShape. Writing its fields
  // directly shows that the queries read the live shape.
  auto* shape = static_cast<KrShape*>(f->shapeFormat());
  // Preset 32 counts as a line or connector and can have arrows; 86 below can have arrows only, so
  // the two queries must not be merged.
  shape->m_nPreset = 32;
  EXPECT_TRUE(nb.shapeIsLineOrConnector(f));
  EXPECT_TRUE(nb.shapeCanHaveArrows(f));
  shape->m_nPreset = 86;
  EXPECT_FALSE(nb.shapeIsLineOrConnector(f));
  EXPECT_TRUE(nb.shapeCanHaveArrows(f));
  shape->m_bRotationEnabled = 0;
  EXPECT_TRUE(nb.shapeRotationLocked(f));
  // The lock hides the angle: the frame was set to 30 above and now answers 0.
  EXPECT_EQ(f->getRotation(), 0);
  shape->m_line.m_nStyle = 0;
  EXPECT_EQ(nb.shapeOutlineWidth(f), 0);

  KrShapeFormat* copy = KwpLinkCopyShapeFormat(f->shapeFormat(), &f->m_rect);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, f->shapeFormat());
  EXPECT_EQ(static_cast<KrShape*>(copy)->presetNumber(), 86);
  // The flip was toggled on the frame, so finding it in the copy shows that the frame keeps it in
  // its drawing format.
  EXPECT_EQ(copy->m_bFlipH, 1);
  // The copy was never attached to a frame, so it is freed here, separately from the frame.
  KwpLinkDeleteShapeFormat(copy);
  delete f;
}

}  // namespace

namespace {

class KwpShapeEffectExtentsTest : public KwpModelTest {};

// A glow reaches past every side; the frame's effect bounds grow by it, and
// a shape without effects answers none.
TEST_F(KwpShapeEffectExtentsTest, GlowGrowsTheFramesEffectBounds) {
  KwpFrame* f = makeFrame(kKwpFrameTextBox);
  f->m_rect = KrRect(1000, 1000, 3000, 2000);
  f->setShapeFormat(KwpLinkCreateShapeFormat(&f->m_rect));
  auto* shape = static_cast<KrShape*>(f->shapeFormat());
  KwpNeighbours& nb = KwpNeighbours::current();
  float fr[4] = {};
  // Asked before the glow is set, so the true answer below can only come from the effect.
  EXPECT_FALSE(nb.shapeEffectExtents(f, fr));
  shape->setGlow(KrGlowEffect{kEffectGlow, 150000, 0x00FF00, 255});  // 150 twips
  ASSERT_TRUE(nb.shapeEffectExtents(f, fr));
  for (float v : fr) {
    EXPECT_GT(v, 0.0f);
    EXPECT_LT(v, 0.5f);
  }
  KrRect b;
  f->getEffectBounds(&b);
  // Each side must move out by more than 100, which leaves the exact reach of the glow open.
  EXPECT_LT(b.left, 1000 - 100);
  EXPECT_GT(b.right, 3000 + 100);
  EXPECT_LT(b.top, 1000 - 100);
  EXPECT_GT(b.bottom, 2000 + 100);
  delete f;
}

// An extruded body seen turned reaches past its frame; the frame's effect
// bounds take it in.
TEST_F(KwpShapeEffectExtentsTest, AnExtrudedBodyGrowsTheFramesEffectBounds) {
  KwpFrame* f = makeFrame(kKwpFrameTextBox);
  f->m_rect = KrRect(1000, 1000, 3000, 2000);
  f->setShapeFormat(KwpLinkCreateShapeFormat(&f->m_rect));
  auto* shape = static_cast<KrShape*>(f->shapeFormat());
  shape->m_fill.reset(kFillSolid);
  shape->m_pExtrusion = new ShapeExtrusion;
  shape->m_pExtrusion->m_nFlags |= kExtrusionOn;
  shape->m_pExtrusion->m_nBackDepth = 72 * 12700;
  shape->m_pExtrusionView = new ShapeExtrusionView;
  shape->m_pExtrusionView->m_dRotationX = 25;
  shape->m_pExtrusionView->m_dRotationY = 30;
  // Called once the extrusion and its view are both in place; has3D() then confirms the setup
  // before any bounds are measured.
  shape->ensureExtrusion();
  ASSERT_TRUE(shape->has3D());
  float fr[4] = {};
  ASSERT_TRUE(KwpNeighbours::current().shapeEffectExtents(f, fr));
  KrRect b;
  f->getEffectBounds(&b);
  // The frame's width and height add up to 2000 + 1000. Testing the sum leaves open which side the
  // turned body sticks out of, and the cast to 64 bits keeps the arithmetic from overflowing.
  EXPECT_GT(int64_t(b.right) - b.left + b.bottom - b.top, 3000 + 100);
  delete f;
}

}  // namespace
