/*
 * Checks how PictureHolder resizes, crops, copies, repeats and recolours pictures, and what it
 * keeps when it refuses. Counting gives each pixel its own index as value, so the first pixel
 * after a flip or crop tells where it came from. In scale and crop, a valid call that leaves no
 * pixels answers 1 with a null image, whereas a refused call on a held picture answers 0 and keeps
 * its size.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "common/KrTestHeap.h"
#include "font/PictureHolder.h"
#include "image/KrDib.h"

namespace {

// A w x h 16-bit picture whose pixels count up from 0.
KrDib* Counting(int32_t w, int32_t h) {
  // The fill runs across rows as if they had no padding, which fits the sizes used here: rows of
  // 10 or 4 pixels take 20 or 8 bytes, and the 3-pixel picture has a single row.
  KrDib* d = KrDibNew();
  if (d == nullptr || d->create(w, h, 16) != 1) return d;
  auto* p = reinterpret_cast<uint16_t*>(d->bits());
  for (int32_t i = 0; i < w * h; ++i) p[i] = static_cast<uint16_t>(i);
  return d;
}

// The holder must have an image; the callers check for null first.
int32_t Width(const PictureHolder& h) {
  int32_t w = 0, hh = 0;
  h.image()->size(&w, &hh);
  return w;
}
int32_t Height(const PictureHolder& h) {
  int32_t w = 0, hh = 0;
  h.image()->size(&w, &hh);
  return hh;
}

}  // namespace

class PictureHolderTest : public KrTestHeap {};

TEST_F(PictureHolderTest, ScaleResizesFlipsAndEmpties) {
  struct Case {
    // Factors for a 10 x 8 picture: 0.33 gives 3.3 columns and so 4, and a negative factor sizes
    // by its magnitude.
    double fx, fy;
    int32_t answer, w, h;
    bool empty;
  } cases[] = {
      {2, 0.5, 1, 20, 4, false},
      {0.33, 1, 1, 4, 8, false},  // ceilings
      {-1, 1, 1, 10, 8, false},   // flipped across
      {1e-17, 1, 1, 0, 0, true},  // below the epsilon: gone
      {1, -1e-300, 1, 0, 0, true},
      {std::numeric_limits<double>::quiet_NaN(), 1, 0, 10, 8, false},
      {std::numeric_limits<double>::infinity(), 1, 0, 10, 8, false},
      {1e9, 1e9, 0, 10, 8, false},  // beyond the limits: unchanged
  };
  for (const Case& c : cases) {
    PictureHolder h;
    h.take(Counting(10, 8));
    EXPECT_EQ(h.scale(c.fx, c.fy), c.answer) << c.fx << " " << c.fy;
    if (c.empty) {
      EXPECT_EQ(h.image(), nullptr);
      continue;
    }
    ASSERT_NE(h.image(), nullptr);
    EXPECT_EQ(Width(h), c.w) << c.fx;
    EXPECT_EQ(Height(h), c.h) << c.fy;
  }
  PictureHolder flip;
  flip.take(Counting(3, 1));
  ASSERT_EQ(flip.scale(-1, 1), 1);
  // The row 0, 1, 2 has become 2, 1, 0.
  EXPECT_EQ(reinterpret_cast<uint16_t*>(flip.image()->bits())[0], 2);
  PictureHolder none;
  EXPECT_EQ(none.scale(2, 2), 0);
}

TEST_F(PictureHolderTest, CropKeepsFractionsAndRefusesDisorder) {
  struct Case {
    // Edges are fractions of the size: 0.1 to 0.6 of 10 columns keeps 5, while 0 to 0.05 spans
    // half a column and keeps none.
    double l, r, t, b;
    int32_t answer, w, h;
    bool empty;
  } cases[] = {
      {0.1, 0.6, 0, 1, 1, 5, 8, false},
      {0, 1, 0.25, 0.75, 1, 10, 4, false},
      {0.5, 0.5, 0, 1, 1, 0, 0, true},   // no whole pixel left: gone
      {0, 0.05, 0, 1, 1, 0, 0, true},
      {0.6, 0.1, 0, 1, 0, 10, 8, false}, // right before left
      {-0.1, 1, 0, 1, 0, 10, 8, false},
      {0, 1, 0.9, 0.2, 0, 10, 8, false},
      {std::numeric_limits<double>::quiet_NaN(), 1, 0, 1, 0, 10, 8, false},
  };
  for (const Case& c : cases) {
    PictureHolder h;
    h.take(Counting(10, 8));
    EXPECT_EQ(h.crop(c.l, c.r, c.t, c.b), c.answer) << c.l << " " << c.r;
    if (c.empty) {
      EXPECT_EQ(h.image(), nullptr);
      continue;
    }
    ASSERT_NE(h.image(), nullptr);
    EXPECT_EQ(Width(h), c.w) << c.l << " " << c.r;
    EXPECT_EQ(Height(h), c.h) << c.t << " " << c.b;
  }
  PictureHolder h;
  h.take(Counting(10, 8));
  ASSERT_EQ(h.crop(0.2, 1, 0.5, 1), 1);
  // 0.2 of 10 skips two columns and 0.5 of 8 skips four rows, so pixel 42 comes first.
  EXPECT_EQ(reinterpret_cast<uint16_t*>(h.image()->bits())[0], 4 * 10 + 2);
  PictureHolder empty;
  EXPECT_EQ(empty.crop(0, 1, 0, 1), 0);
}

TEST_F(PictureHolderTest, CopiesRepeatsAndAdjustments) {
  PictureHolder h;
  KrDib* source = Counting(4, 2);
  EXPECT_TRUE(h.setCopy(source));
  ASSERT_NE(h.image(), nullptr);
  EXPECT_NE(h.image(), source);
  EXPECT_FALSE(h.setCopy(nullptr));
  EXPECT_NE(h.image(), nullptr);

  // Repeats only take 8-bit alpha pictures.
  KrDib target;
  EXPECT_EQ(h.repeat(source, &target), 0);
  KrDib alpha;
  ASSERT_EQ(alpha.create(3, 2, 8), 1);
  alpha.dib()->biClrImportant |= KrDib::kDibIsMask;
  EXPECT_EQ(h.repeat(&alpha, &target), 1);
  int32_t w = 0, hh = 0;
  target.size(&w, &hh);
  EXPECT_EQ(w, 3);
  h.repeatX = 3;
  h.repeatY = 2;
  EXPECT_EQ(h.repeat(&alpha, &target), 1);
  target.size(&w, &hh);
  EXPECT_EQ(w, 9);
  EXPECT_EQ(hh, 4);
  // This would make a row of 3 * 1048576 pixels.
  h.repeatX = 1 << 20;
  EXPECT_EQ(h.repeat(&alpha, &target), 0);

  // A grey adjustment leaves equal channels.
  PictureHolder red;
  KrDib* r = KrDibNew();
  ASSERT_EQ(r->create(2, 2, 16), 1);
  r->fill(0x0000FF, 255);
  red.take(r);
  KrPictureAdjustments grey;
  grey.grey = 1;
  EXPECT_EQ(red.adjust(grey), 1);
  const uint16_t p = reinterpret_cast<uint16_t*>(red.image()->bits())[0];
  EXPECT_NE(p, 0xF800);
  // Red has five bits and green six, so the same grey can differ once both are widened to eight:
  // 77 is stored as 72 in red and 76 in green.
  EXPECT_LE(std::abs(int((p >> 11) << 3) - int(((p >> 5) & 63) << 2)), 8);
  delete source;

  struct Source : PictureMeasureSource {
    double valueFor(int32_t key) const override { return key * 1.5; }
  } s;
  PictureMeasure m(&s, 4);
  EXPECT_EQ(m.value, 6.0);
  EXPECT_EQ(PictureMeasure(nullptr, 4).value, 0.0);
}
