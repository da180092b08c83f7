// The painter's highlight layer: translucent strokes that cross inside it
// composite once; outside it they darken where they cross. Flushing closes
// the layer and leaves the composite on the target.
#include <gtest/gtest.h>

#include <memory>

#include "common/KrTestHeap.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "image/KrDib.h"

namespace {

class HighlightLayerTest : public KrTestHeap {};

uint16_t pixelAt(const KrDib& dib, int32_t x, int32_t y) {
  const uint8_t* row = dib.bits() + static_cast<size_t>(dib.bytesPerLine(32)) * y;
  return reinterpret_cast<const uint16_t*>(row)[x];
}

// Two crossing translucent yellow strokes; the crossing and a single-covered
// pixel.
void crossing(KrPainter& painter, uint16_t* cross, uint16_t* single, const KrDib& dib) {
  KrPen pen(1, 6, 0, 200, 255);
  pen.setAlpha(128);
  KrPen* previous = painter.selectPen(&pen);
  painter.drawLine(5, 20, 55, 20);
  painter.drawLine(30, 5, 30, 40);
  painter.selectPen(previous);
  *cross = pixelAt(dib, 30, 20);
  *single = pixelAt(dib, 10, 20);
}

TEST_F(HighlightLayerTest, CrossingsCompositeOnceInsideTheLayer) {
  struct Case {
    bool layer;
    bool sameAtCrossing;
  } cases[] = {{false, false}, {true, true}};
  for (const Case& c : cases) {
    KrDib dib;
    ASSERT_EQ(dib.create(64, 48, 16), 1);
    dib.fill(0xFFFFFF, 255);
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&dib));
    if (c.layer) {
      ASSERT_TRUE(painter.beginHighlightLayer());
      EXPECT_TRUE(painter.highlightLayerOpen());
      EXPECT_TRUE(painter.beginHighlightLayer());  // already open
    }
    uint16_t cross = 0, single = 0;
    crossing(painter, &cross, &single, dib);
    EXPECT_NE(single, 0xFFFF) << "layer " << c.layer;
    EXPECT_EQ(cross == single, c.sameAtCrossing) << "layer " << c.layer;
    painter.flushHighlightLayer();
    EXPECT_FALSE(painter.highlightLayerOpen());
    EXPECT_EQ(painter.m_nMixMode, 13);
    // The composite stays after the flush; later drawing is plain again.
    EXPECT_EQ(pixelAt(dib, 30, 20), cross);
    painter.flushHighlightLayer();  // nothing open: nothing happens
  }
  // Without a target there is no layer.
  KrPainter idle;
  EXPECT_FALSE(idle.beginHighlightLayer());
  idle.flushHighlightLayer();
}

}  // namespace
