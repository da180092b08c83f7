#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <memory>

#include "common/KrTestHeap.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "image/KrImageAttributes.h"

namespace {

constexpr uint16_t kGround = 0x0000;

class KrPainterQuadTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    ASSERT_EQ(m_target.create(64, 48, 16), 1);
    clear();
    m_painter = std::make_unique<KrPainter>();
    ASSERT_TRUE(m_painter->begin(&m_target));
    // A 16 x 16 picture of four coloured quarters.
    ASSERT_EQ(m_picture.create(16, 16, 16), 1);
    auto* p = reinterpret_cast<uint16_t*>(m_picture.bits());
    for (int32_t y = 0; y < 16; ++y) {
      for (int32_t x = 0; x < 16; ++x) {
        p[y * 16 + x] = y < 8 ? (x < 8 ? 0xF800 : 0x07E0) : (x < 8 ? 0x001F : 0xFFFF);
      }
    }
  }
  void TearDown() override {
    m_painter.reset();
    m_target.release();
    m_picture.release();
    KrTestHeap::TearDown();
  }
  void clear() {
    auto* p = reinterpret_cast<uint16_t*>(m_target.bits());
    for (int i = 0; i < 64 * 48; ++i) p[i] = kGround;
  }
  uint16_t px(int32_t x, int32_t y) const {
    return reinterpret_cast<const uint16_t*>(m_target.bits())[y * 64 + x];
  }
  KrDib m_target, m_picture;
  std::unique_ptr<KrPainter> m_painter;
};

}  // namespace

TEST_F(KrPainterQuadTest, AQuadrilateralOnTheRectangleDrawsAsWithoutOne) {
  ASSERT_TRUE(m_painter->stretchImage(8, 8, 32, 32, &m_picture, 0, 0, 16, 16, 0x00CC0020, nullptr));
  std::vector<uint16_t> plain(reinterpret_cast<uint16_t*>(m_target.bits()),
                              reinterpret_cast<uint16_t*>(m_target.bits()) + 64 * 48);
  clear();
  KrImageAttributes a;
  a.setQuad(KrImageQuad{{8, 40, 40, 8}, {8, 8, 40, 40}});
  ASSERT_TRUE(m_painter->stretchImage(8, 8, 32, 32, &m_picture, 0, 0, 16, 16, 0x00CC0020, &a));
  // The same pixels are covered, and the quarters show where they did
  // (the perspective sampler takes pixel centres, so colour borders may
  // move by half a pixel against the plain stretch).
  for (int i = 0; i < 64 * 48; ++i) {
    const uint16_t q = reinterpret_cast<uint16_t*>(m_target.bits())[i];
    EXPECT_EQ(plain[i] == kGround, q == kGround) << i % 64 << "," << i / 64;
  }
  EXPECT_EQ(px(12, 12), 0xF800);
  EXPECT_EQ(px(36, 36), 0xFFFF);
}

TEST_F(KrPainterQuadTest, ThePictureFillsItsQuadrilateralOnly) {
  KrImageAttributes a;
  // The top edge narrowed to the middle half.
  a.setQuad(KrImageQuad{{20, 36, 44, 4}, {4, 4, 44, 44}});
  ASSERT_TRUE(m_painter->stretchImage(4, 4, 40, 40, &m_picture, 0, 0, 16, 16, 0x00CC0020, &a));
  EXPECT_EQ(px(6, 6), kGround);     // cut off by the slanted left edge
  EXPECT_EQ(px(42, 6), kGround);
  EXPECT_EQ(px(24, 6), 0xF800);     // top-left quarter
  EXPECT_EQ(px(34, 6), 0x07E0);     // top-right quarter
  EXPECT_EQ(px(8, 40), 0x001F);     // bottom-left, full width at the bottom
  EXPECT_EQ(px(40, 40), 0xFFFF);
  EXPECT_EQ(px(50, 20), kGround);

  // Default attributes of the painter are used when a call gives none.
  clear();
  m_painter->setImageAttributes(&a);
  ASSERT_TRUE(m_painter->stretchImage(4, 4, 40, 40, &m_picture, 0, 0, 16, 16, 0x00CC0020, nullptr));
  EXPECT_EQ(px(6, 6), kGround);
  EXPECT_EQ(px(24, 6), 0xF800);
  m_painter->setImageAttributes(nullptr);
  clear();
  ASSERT_TRUE(m_painter->stretchImage(4, 4, 40, 40, &m_picture, 0, 0, 16, 16, 0x00CC0020, nullptr));
  EXPECT_EQ(px(6, 6), 0xF800);

  // Corners computed from the record's parameters: all moved right by a
  // quarter of the width.
  clear();
  KrImageAttributes moved;
  for (int i = 0; i < 4; ++i) moved.cornerMoveX[i] = 0.25;
  ASSERT_TRUE(m_painter->stretchImage(4, 4, 40, 40, &m_picture, 0, 0, 16, 16, 0x00CC0020, &moved));
  EXPECT_EQ(px(8, 20), kGround);
  EXPECT_EQ(px(18, 10), 0xF800);
  EXPECT_EQ(px(52, 40), 0xFFFF);
}

TEST_F(KrPainterQuadTest, QuadrilateralsThatAreNotFiniteDrawNothing) {
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()}) {
    KrImageAttributes a;
    a.setQuad(KrImageQuad{{4, 44, 44, bad}, {4, 4, 44, 44}});
    EXPECT_FALSE(m_painter->stretchImage(4, 4, 40, 40, &m_picture, 0, 0, 16, 16, 0x00CC0020, &a));
  }
  KrImageAttributes turned;
  turned.rotation = std::numeric_limits<double>::quiet_NaN();  // taken as no turn
  EXPECT_TRUE(m_painter->stretchImage(4, 4, 40, 40, &m_picture, 0, 0, 16, 16, 0x00CC0020, &turned));
  // A quadrilateral far outside the target and a flat one end quietly.
  KrImageAttributes far;
  far.setQuad(KrImageQuad{{1e9, 2e9, 2e9, 1e9}, {1e9, 1e9, 2e9, 2e9}});
  m_painter->stretchImage(4, 4, 40, 40, &m_picture, 0, 0, 16, 16, 0x00CC0020, &far);
  KrImageAttributes flat;
  flat.setQuad(KrImageQuad{{0, 10, 20, 30}, {5, 5, 5, 5}});
  m_painter->stretchImage(4, 4, 40, 40, &m_picture, 0, 0, 16, 16, 0x00CC0020, &flat);
  for (int32_t y = 0; y < 48; y += 3) {
    for (int32_t x = 0; x < 64; x += 3) EXPECT_EQ(px(x, y) == kGround || (x >= 4 && x < 44 && y >= 4 && y < 44), true);
  }
}
