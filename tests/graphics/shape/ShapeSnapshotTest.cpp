// Shape snapshots: a shape drawn off screen at the size of its visual
// bounds, kept only where it drew; a shape that draws nothing gives no
// picture.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "common/KrTestHeap.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapePaint.h"
#include "graphics/shape/ShapeSnapshot.h"
#include "image/KrDib.h"

namespace {

const ShapeDrawView kView{96, 96, 10000, 1};  // 15 twips a pixel
const KrRect kBox(0, 0, 600, 450);            // 40 x 30 pixels

class ShapeSnapshotTest : public KrTestHeap {};

std::unique_ptr<KrShape> filledRect(bool visible) {
  auto s = std::make_unique<KrShape>(1);
  if (visible) {
    s->m_fill.reset(kFillSolid);
    s->m_fill.setColor(0x0000FF);
  } else {
    s->m_fill.reset(kFillNone);
  }
  s->m_line.m_nStyle = 0;
  s->m_bOoxmlSource = 1;
  s->buildGeometry(kBox, kView.zoom, kView.resX, kView.resY);
  return s;
}

TEST_F(ShapeSnapshotTest, KeepsWhatTheShapeDrew) {
  struct Case {
    const char* name;
    bool visible;
    int32_t mode;
    int32_t answer;
  } cases[] = {
      {"flat", true, 1, 1},
      {"flat, another drawing mode", true, 2, 1},
      {"nothing drawn", false, 1, 0},
  };
  for (const Case& c : cases) {
    auto shape = filledRect(c.visible);
    ShapeSnapshot snap(shape.get(), kBox, &kView, 0);
    EXPECT_EQ(snap.take(c.mode), c.answer) << c.name;
    if (c.answer != 1) {
      EXPECT_EQ(snap.m_pPicture, nullptr) << c.name;
      EXPECT_EQ(snap.loadPicture(), nullptr) << c.name;
      continue;
    }
    ASSERT_NE(snap.m_pPicture, nullptr) << c.name;
    int32_t w = 0, h = 0;
    snap.m_pPicture->size(&w, &h);
    // The drawn part: the 40 x 30 box, whatever margin the bounds carried.
    EXPECT_NEAR(w, 40, 1) << c.name;
    EXPECT_NEAR(h, 30, 1) << c.name;
    EXPECT_EQ(w, snap.m_rectDrawn.right - snap.m_rectDrawn.left) << c.name;
    EXPECT_EQ(snap.m_rectDrawnIncl, KrRect(0, 0, w - 1, h - 1)) << c.name;
    const uint16_t* px = reinterpret_cast<const uint16_t*>(snap.m_pPicture->bits());
    EXPECT_EQ(px[(h / 2) * (snap.m_pPicture->imageSize() / h / 2) + w / 2], 0xF800) << c.name;
    KrDib* copy = snap.loadPicture();
    ASSERT_NE(copy, nullptr);
    int32_t cw = 0, ch = 0;
    copy->size(&cw, &ch);
    EXPECT_EQ(cw, w);
    EXPECT_NE(copy->bits(), snap.m_pPicture->bits());  // its own pixels
    delete copy;
    // A second take replaces the picture.
    EXPECT_EQ(snap.take(c.mode), 1);
    ASSERT_NE(snap.m_pPicture, nullptr);
  }
  ShapeSnapshot none(nullptr, kBox, &kView, 0);
  EXPECT_EQ(none.take(1), 0);
}

// Kept by coverage, the picture ends at the pixels its mask covers on every
// side; a silhouette snapshot draws through a painter the shape can see.
TEST_F(ShapeSnapshotTest, CoverageKeepsTheCoveredPartAndSilhouettesStillDraw) {
  struct Case {
    const char* name;
    bool filled, outlined, silhouette;
  } cases[] = {
      {"filled", true, false, false},
      {"outline only", false, true, false},
      {"filled silhouette", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto shape = filledRect(c.filled);
    if (c.outlined) {
      shape->m_line.m_nStyle = 1;
      shape->m_line.m_nWidth = 60;
      shape->m_line.m_crColor = 0x000000;
      shape->buildGeometry(kBox, kView.zoom, kView.resX, kView.resY);
    }
    ShapeSnapshot snap(shape.get(), kBox, &kView, 0);
    snap.m_bKeepCoverage = true;
    snap.m_bSilhouette = c.silhouette;
    ASSERT_EQ(snap.take(1), 1);
    ASSERT_NE(snap.m_pPicture, nullptr);
    int32_t w = 0, h = 0;
    snap.m_pPicture->size(&w, &h);
    EXPECT_EQ(snap.m_rectDrawnIncl, KrRect(0, 0, w - 1, h - 1));
    const uint8_t* mask = snap.m_pPicture->maskBits();
    ASSERT_NE(mask, nullptr);
    bool top = false, bottom = false, left = false, right = false;
    for (int32_t x = 0; x < w; ++x) top |= mask[x] != 0, bottom |= mask[size_t(h - 1) * w + x] != 0;
    for (int32_t y = 0; y < h; ++y) left |= mask[size_t(y) * w] != 0, right |= mask[size_t(y) * w + w - 1] != 0;
    EXPECT_TRUE(top && bottom && left && right) << w << " x " << h;
    EXPECT_NEAR(w, 40, 5);
    EXPECT_NEAR(h, 30, 5);
    KrDib* given = snap.releasePicture();
    EXPECT_EQ(snap.m_pPicture, nullptr);
    EXPECT_EQ(snap.loadPicture(), nullptr);
    delete given;
  }
}

}  // namespace
