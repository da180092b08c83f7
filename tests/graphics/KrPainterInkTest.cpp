// The painter's ink strokes: float polylines moved by an origin, and
// strokes whose points each carry a width, painted as one shape.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "image/KrDib.h"
#include "tests/common/KrTestHeap.h"

namespace {

class KrPainterInkTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    ASSERT_EQ(m_dib.create(80, 60, 16), 1);
    m_dib.fill(0xFFFFFF, 255);
    m_owned.reset(new KrPainter());
    ASSERT_TRUE(m_owned->begin(&m_dib));
  }
  void TearDown() override {
    m_owned.reset();
    m_dib.release();
    KrTestHeap::TearDown();
  }
  uint16_t px(int x, int y) const {
    return reinterpret_cast<const uint16_t*>(m_dib.bits())[y * 80 + x];
  }
  std::vector<uint16_t> pixels() const {
    const auto* p = reinterpret_cast<const uint16_t*>(m_dib.bits());
    return std::vector<uint16_t>(p, p + 80 * 60);
  }
  KrDib m_dib;
  std::unique_ptr<KrPainter> m_owned;  // made once the heap exists
  KrPainter& painter() { return *m_owned; }
};

TEST_F(KrPainterInkTest, FloatPolylinesDrawAsIntegerOnesAtTheirOrigin) {
  KrPen pen(1, 5, 0, 0, 255);
  pen.m_nCap = 2;
  pen.m_nJoin = 3;
  painter().selectPen(&pen);
  const KrPoint ints[] = {{10, 10}, {40, 30}, {70, 12}};
  ASSERT_TRUE(painter().drawPolyline(ints, 3));
  const std::vector<uint16_t> reference = pixels();
  m_dib.fill(0xFFFFFF, 255);
  // The same points less an origin of (4, 2), with a bad point left out.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const KrPointF floats[] = {{6, 8}, {nan, 1}, {36, 28}, {66, 10}};
  const KrPoint origin(4, 2);
  ASSERT_TRUE(painter().drawPolylineF(floats, 4, &origin));
  EXPECT_EQ(pixels(), reference);
  EXPECT_FALSE(painter().drawPolylineF(floats, 1, nullptr));
  painter().selectPen(nullptr);
}

// A translucent pressure pen is even where its segments meet: drawn as one
// shape, the joints are not blended twice.
TEST_F(KrPainterInkTest, VariableWidthStrokesPaintOnce) {
  KrPen pen(1, 8, 0, 0, 0);
  pen.setAlpha(128);
  painter().selectPen(&pen);
  const KrPointF line[] = {{10, 30}, {25, 30}, {40, 30}, {55, 30}, {70, 30}};
  const float widths[] = {8, 8, 8, 8, 8};
  ASSERT_TRUE(painter().drawVarWidthStroke(line, widths, 5, nullptr));
  EXPECT_NE(px(25, 30), 0xFFFF);
  EXPECT_EQ(px(25, 30), px(32, 30)) << "a joint is as dark as a segment's middle";
  EXPECT_EQ(px(40, 30), px(47, 30));
  // Each point's width: narrow at the start, wide at the end.
  m_dib.fill(0xFFFFFF, 255);
  const float growing[] = {2, 2, 6, 12, 20};
  ASSERT_TRUE(painter().drawVarWidthStroke(line, growing, 5, nullptr));
  EXPECT_EQ(px(20, 26), 0xFFFF) << "2 pixels wide there";
  EXPECT_NE(px(64, 23), 0xFFFF) << "20 pixels wide there";
  EXPECT_FALSE(painter().drawVarWidthStroke(line, nullptr, 5, nullptr));
  painter().selectPen(nullptr);
}

}  // namespace
