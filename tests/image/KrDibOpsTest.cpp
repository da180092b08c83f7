// KrDib operations (crops, resampling, turns, drawing, masks), picture
// attributes and colour effects, shears and skews, conversion to 24 and 32
// bits, and the records beside the image object.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "common/geometry/KrColorObj.h"
#include "common/KrTestHeap.h"
#include "image/KrDib.h"
#include "image/KrDibConvert.h"
#include "image/KrDibEffects.h"
#include "image/KrDibShear.h"
#include "image/KrDibSplit.h"
#include "image/KrPictureRecords.h"
#include "image/ObjDataAttr.h"
#include "image/ObjDataBase.h"
#include "tests/image/KrDibTestImages.h"

namespace {

using DibPtr = std::unique_ptr<KrBitmapInfoHeader, DibDeleter>;

class DibOpsTest : public KrTestHeap {
 protected:
  void TearDown() override {
    // The policy is set through a free function and so outlives the test that changed it.
    // Restoring it here, even after a failed assertion, keeps the next test from inheriting kNever
    // or kAlways.
    KrDibSetSplitPolicy(KrDibSplitPolicy::kByThreadUse);
    KrTestHeap::TearDown();
  }
};

// A 16-bit image whose pixel (x, y) is f(x, y).
template <class F>
void Fill16(KrDib& dib, int w, int h, F f) {
  // A failed ASSERT leaves just this helper: the failure is recorded, but the calling test carries
  // on with an image that was not created.
  ASSERT_EQ(dib.create(w, h, 16), 1);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) Px16(dib.dib(), x, y) = static_cast<uint16_t>(f(x, y));
  }
}

TEST_F(DibOpsTest, CropsInsideAndOutside) {
  KrDib img;
  ASSERT_EQ(img.create(100, 100, 24), 1);
  // The arguments are left, top, right and bottom edges, not a size: 60 - 10 gives 50 each way.
  // Cropping also turns the 24-bit picture into a 16-bit one.
  ASSERT_EQ(img.crop(10, 10, 60, 60), 1);
  EXPECT_EQ(img.bitCount(), 16);
  int32_t w, h;
  img.size(&w, &h);
  EXPECT_EQ(w, 50);
  EXPECT_EQ(h, 50);

  KrDib pic;
  Fill16(pic, 100, 100, [](int, int) { return 0x1234; });
  // A left edge of -10 widens the picture to 100 - (-10) = 110 columns. Old column 0 lands at
  // column 10; the ten new columns before it are white with mask 0, while the picture itself gets
  // mask 255.
  ASSERT_EQ(pic.crop(-10, 0, 100, 100), 1);
  pic.size(&w, &h);
  EXPECT_EQ(w, 110);
  ASSERT_NE(pic.maskDib(), nullptr);
  EXPECT_EQ(Px16(pic.dib(), 5, 3), 0xFFFF);
  EXPECT_EQ(Px16(pic.dib(), 10, 3), 0x1234);
  EXPECT_EQ(Px8(pic.maskDib(), 9, 3), 0);
  EXPECT_EQ(Px8(pic.maskDib(), 10, 3), 255);

  // A 4-bit picture cropped from an odd column keeps every pixel.
  KrDib nib;
  ASSERT_EQ(nib.create(9, 2, 4), 1);
  for (int y = 0; y < 2; ++y) {
    // Byte i holds pixel 2i in its high nibble and 2i + 1 in its low one, so a pixel's value is
    // its own column. Byte 4 is 0x89, of which the nine-pixel row uses just the 8.
    for (int i = 0; i < 5; ++i) DibRow(nib.dib(), y)[i] = static_cast<uint8_t>(0x01 * (2 * i) << 4 | (2 * i + 1));
  }
  // Column 3 sits in a low nibble, so the kept pixels must move by half a byte and a plain byte
  // copy would give wrong values. Columns 3 to 7 remain, hence x + 3.
  ASSERT_EQ(nib.crop(3, 0, 8, 2), 1);
  for (int x = 0; x < 5; ++x) {
    const uint8_t b = DibRow(nib.dib(), 1)[x / 2];
    EXPECT_EQ((x & 1) ? b & 0xF : b >> 4, x + 3) << x;
  }
}

TEST_F(DibOpsTest, CropByFractions) {
  struct Row {
    double l, r, t, b;
    int w, h;
  } rows[] = {{0.1, 0.1, 0, 0, 80, 50}, {0.6, 0.5, 0, 0, 100, 50}, {0, 0, 0.2, 0, 100, 40}};
  // The fractions are cut from each side: 0.1 and 0.1 of 100 columns leave 80, and 0.2 of 50 rows
  // leaves 40. In the second row 0.6 + 0.5 exceeds 1, so the size stays 100 x 50 although the call
  // still returns 1.
  for (const Row& row : rows) {
    KrDib pic;
    Fill16(pic, 100, 50, [](int x, int) { return x; });
    ASSERT_EQ(pic.cropByFractions(row.l, row.r, row.t, row.b), 1);
    int32_t w, h;
    pic.size(&w, &h);
    EXPECT_EQ(w, row.w);
    EXPECT_EQ(h, row.h);
  }
  KrDib pic;
  Fill16(pic, 100, 50, [](int x, int) { return x; });
  pic.cropByFractions(0.1, 0.1, 0, 0);
  // Pixels hold their column number, so 10 proves that the cut was taken from the left side.
  EXPECT_EQ(Px16(pic.dib(), 0, 0), 10);
  // The return value cannot reveal this case, as the table above shows it to be 1; the status is
  // what tells the caller.
  pic.cropByFractions(0.6, 0.5, 0, 0);
  EXPECT_EQ(pic.status(), KrDib::kStatusUndecodable);  // nothing would be left
}

TEST_F(DibOpsTest, ScaleToKeepsTheMaskInStep) {
  KrDib pic;
  Fill16(pic, 40, 30, [](int, int) { return 0x07E0; });
  ASSERT_EQ(pic.createMask(nullptr, 1), 1);
  ASSERT_EQ(pic.scaleTo(20, 60), 1);
  int32_t w, h;
  pic.size(&w, &h);
  EXPECT_EQ(w, 20);
  EXPECT_EQ(h, 60);
  ASSERT_NE(pic.maskDib(), nullptr);
  EXPECT_EQ(pic.maskDib()->biWidth, 20);
  EXPECT_EQ(pic.maskDib()->biHeight, 60);
  EXPECT_EQ(pic.scaleTo(0, 5), 0);
  // A borrowed packed DIB is never replaced.
  KrDib borrowed;
  // pic goes on using this same DIB below, as the source of a scaled copy and a clone, so the
  // refusal also keeps its pixels valid.
  borrowed.attach(pic.dib(), 1);
  EXPECT_EQ(borrowed.scaleTo(5, 5), 0);
  borrowed.clear();
  // The copy at another size leaves the source alone.
  KrDib copy;
  ASSERT_EQ(pic.scaledCopyInto(7, 9, &copy), 1);
  copy.size(&w, &h);
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 9);
  EXPECT_NE(copy.maskDib(), nullptr);
  // The caller owns the clone. Asking for the size pic already has must reproduce its pixels
  // exactly, with no smoothing.
  std::unique_ptr<KrDib> clone(pic.clone(20, 60));
  ASSERT_TRUE(clone);
  EXPECT_TRUE(SamePixels(clone->dib(), pic.dib()));
}

TEST_F(DibOpsTest, RotateAndSkew) {
  KrDib pic;
  Fill16(pic, 100, 50, [](int, int) { return 0x001F; });
  // A half turn maps the rectangle onto itself, so no corner is uncovered and no mask is needed.
  std::unique_ptr<KrDib> half(pic.rotate(180));
  ASSERT_TRUE(half);
  EXPECT_EQ(half->maskDib(), nullptr);
  std::unique_ptr<KrDib> r30(pic.rotate(30));
  ASSERT_TRUE(r30);
  int32_t w, h;
  r30->size(&w, &h);
  // The bounding box is cut to whole pixels: 100 cos 30 + 50 sin 30 = 111.6 gives 111, and 100 sin
  // 30 + 50 cos 30 = 93.3 gives 93.
  EXPECT_EQ(w, 111);
  EXPECT_EQ(h, 93);
  ASSERT_NE(r30->maskDib(), nullptr);
  // Uncovered corners: white and transparent; the centre: the picture.
  EXPECT_EQ(Px16(r30->dib(), 0, 0), 0xFFFF);
  EXPECT_EQ(Px8(r30->maskDib(), 0, 0), 0);
  EXPECT_EQ(Px16(r30->dib(), w / 2, h / 2), 0x001F);
  EXPECT_EQ(Px8(r30->maskDib(), w / 2, h / 2), 255);
  // The remaining angles cover a turn past 90 degrees, a negative one and the diagonal; beyond
  // success, just the mask at 45 degrees is checked.
  std::unique_ptr<KrDib> r100(pic.rotate(100));
  ASSERT_TRUE(r100);
  std::unique_ptr<KrDib> neg(pic.rotate(-10));
  ASSERT_TRUE(neg);
  std::unique_ptr<KrDib> r45(pic.rotate(45));
  ASSERT_TRUE(r45 && r45->maskDib());

  std::unique_ptr<KrDib> s(pic.skew(30, 0, 1));
  ASSERT_TRUE(s);
  s->size(&w, &h);
  // The slant adds 50 x tan 30 = 28.9 columns, cut to 28, so the result is 128 wide. The triangles
  // it leaves uncovered are why a mask appears.
  EXPECT_EQ(w, 100 + static_cast<int>(50 * std::tan(30 * M_PI / 180)));
  EXPECT_EQ(h, 50);
  ASSERT_NE(s->maskDib(), nullptr);
}

TEST_F(DibOpsTest, ShearSizesAndSplitRuns) {
  ShearRotation r;
  r.setAngle(30, 100, 50);
  // The rotation is done as three shears, and these are the sizes along the way. The first shear
  // uses half the angle: 100 + 50 x tan 15 = 113.4, cut to 113. The last width and the height
  // equal the bounding box that rotate(30) gives.
  EXPECT_EQ(r.width1, 113);
  EXPECT_EQ(r.height2, 93);
  EXPECT_EQ(r.width3, 111);
  DibPtr src(Make16(400, 300, [](int x, int y) { return (x * 31 + y * 17) & 0xFFFF; }));
  // The same rotation runs once unsplit and once split. The pixel pattern changes with both x and
  // y, so a row or column misplaced where two parts meet would show up in the comparison.
  KrDibSetSplitPolicy(KrDibSplitPolicy::kNever);
  ShearRotation one;
  ASSERT_EQ(DibRotateByAngle(&one, src.get(), 20, nullptr), 1);
  KrDibSetSplitPolicy(KrDibSplitPolicy::kAlways);
  ShearRotation two;
  ASSERT_EQ(DibRotateByAngle(&two, src.get(), 20, nullptr), 1);
  EXPECT_TRUE(SamePixels(one.image, two.image));
  EXPECT_TRUE(SamePixels(one.mask, two.mask));
  // Angle 0 is refused with 0 rather than answered with a copy, so callers have to handle it
  // themselves.
  EXPECT_EQ(DibRotateByAngle(&r, src.get(), 0, nullptr), 0);
}

TEST_F(DibOpsTest, SkewRules) {
  DibPtr src(Make16(10, 10, [](int, int) { return 0; }));
  // At 0.3 degrees ten pixels shift by just 0.05, so the picture comes back unchanged. It must
  // still be a separate DIB, because copy and src each free their own.
  DibPtr copy(DibSkew(0.2, 0.3, 10, 10, 16, src.get(), 0));
  EXPECT_TRUE(SamePixels(copy.get(), src.get()));
  DibPtr both(DibSkew(45, 45, 10, 10, 16, src.get(), 0));
  ASSERT_TRUE(both);
  EXPECT_EQ(both->biWidth, 19);  // 10 x tan 45 is just below 10
  EXPECT_EQ(both->biHeight, 19);
  // The tangent has no finite value at 90 degrees, so there is no size to allocate, even though
  // the other angle is usable.
  EXPECT_EQ(DibSkew(90, 30, 10, 10, 16, src.get(), 0), nullptr);
  DibPtr oneAxis(DibSkew(0, 30, 10, 10, 16, src.get(), 0));
  ASSERT_TRUE(oneAxis);
  EXPECT_EQ(oneAxis->biWidth, 10);
  EXPECT_GT(oneAxis->biHeight, 10);
  // The remainder keeps the sign of the angle: -100 becomes -10, not 80.
  EXPECT_DOUBLE_EQ(AngleMod90(-100), -10);
}

TEST_F(DibOpsTest, TransparencyAndMasks) {
  KrDib pic;
  Fill16(pic, 4, 4, [](int x, int) { return x == 0 ? 0xF800 : 0; });
  // Zero transparency on a picture without a mask returns 0 and creates none.
  EXPECT_EQ(pic.setTransparency(0), 0);
  EXPECT_EQ(pic.maskDib(), nullptr);
  ASSERT_EQ(pic.setTransparency(50), 1);
  // Half of 255 is 127.5, cut to 127. The 150 below acts as 100 and gives 0.
  EXPECT_EQ(Px8(pic.maskDib(), 2, 2), 127);
  ASSERT_EQ(pic.setTransparency(150), 1);
  EXPECT_EQ(Px8(pic.maskDib(), 2, 2), 0);
  pic.dropMask();
  // The key has red in its low byte, so 0x0000FF matches the 0xF800 pixels of column 0. They take
  // mask value 9 and the others 255, which is also why dropOpaqueMask then refuses.
  ASSERT_EQ(pic.setColorKeyMask(0x0000FF, 9), 1);
  EXPECT_EQ(Px8(pic.maskDib(), 0, 1), 9);
  EXPECT_EQ(Px8(pic.maskDib(), 1, 1), 255);
  EXPECT_EQ(pic.dropOpaqueMask(), 0);
  KrDib grey;
  ASSERT_EQ(grey.create(2, 2, 8), 1);
  EXPECT_EQ(grey.setColorKeyMask(0, 0), 0);  // only 16-bit pixels compare
  KrDib opaque;
  Fill16(opaque, 2, 2, [](int, int) { return 0; });
  // The second argument picks the starting mask: 1 makes it opaque, which dropOpaqueMask may
  // remove, and 0 makes it transparent.
  opaque.createMask(nullptr, 1);
  EXPECT_EQ(opaque.dropOpaqueMask(), 1);
  EXPECT_EQ(opaque.maskDib(), nullptr);
  // Fade: two rows stay, three rows ramp.
  KrDib fade;
  Fill16(fade, 2, 3, [](int, int) { return 0; });
  fade.createMask(nullptr, 1);
  // Opacity falls from 255 in the first row to 0 in the last. Neighbours in one row can differ
  // slightly, as 255 and 253 do in row 0, so do not expect a constant value per row.
  ASSERT_EQ(fade.fadeMask(255, 0), 1);
  EXPECT_EQ(Px8(fade.maskDib(), 0, 0), 255);
  EXPECT_EQ(Px8(fade.maskDib(), 1, 0), 253);
  EXPECT_EQ(Px8(fade.maskDib(), 0, 1), 128 - 2);
  EXPECT_EQ(Px8(fade.maskDib(), 0, 2), 0);
}

TEST_F(DibOpsTest, DrawingOneImageIntoAnother) {
  KrDib target;
  Fill16(target, 10, 10, [](int, int) { return 0; });
  KrDib source;
  Fill16(source, 4, 4, [](int, int) { return 0xFFFF; });
  source.createMask(nullptr, 1);
  // Four pixels from column and row 2 cover 2 to 5, so (6, 6) must stay black.
  ASSERT_EQ(target.blitFrom(2, 2, &source, 0, 0, 4, 4), 1);
  EXPECT_EQ(Px16(target.dib(), 2, 2), 0xFFFF);
  EXPECT_EQ(Px16(target.dib(), 6, 6), 0);
  ASSERT_EQ(target.drawScaledFrom(0, 0, 10, 10, &source, 0, 0, 4, 4), 1);
  EXPECT_EQ(Px16(target.dib(), 9, 9), 0xFFFF);
  KrDib other;
  Fill16(other, 10, 10, [](int, int) { return 0; });
  // The right edge of the clip is exclusive: column 4 is drawn and column 5 is not.
  const KrRect clip(0, 0, 5, 10);
  ASSERT_EQ(other.drawClippedFrom(0, 0, 10, 10, &clip, nullptr, &source, 0), 1);
  EXPECT_EQ(Px16(other.dib(), 4, 4), 0xFFFF);
  EXPECT_EQ(Px16(other.dib(), 5, 4), 0);
  EXPECT_EQ(other.composite(0, 0, &source, 0, 0, 4, 4), 0);  // no mask of its own
  other.createMask(nullptr, 0);
  // The target's mask starts transparent here, so the 255 read next can come only from the opaque
  // source.
  EXPECT_EQ(other.composite(0, 0, &source, 0, 0, 4, 4), 1);
  EXPECT_EQ(Px8(other.maskDib(), 1, 1), 255);
  KrDib bare;
  Fill16(bare, 8, 8, [](int, int) { return 0; });
  // The adopted mask is resized from 4 x 4 to the 8 columns of its new owner. The second call
  // returns 0 because bare has a mask by then.
  EXPECT_EQ(bare.adoptMaskFrom(&source), 1);
  EXPECT_EQ(bare.maskDib()->biWidth, 8);
  EXPECT_EQ(bare.adoptMaskFrom(&source), 0);
}

TEST_F(DibOpsTest, ColourEffects) {
  struct Row {
    const char* name;
    uint16_t in, out;
    // The lambdas capture nothing, which is what lets them convert to this plain function pointer.
    int (*apply)(KrDib&);
  } rows[] = {
      {"greyscale red", 0xF800, 0x4A69, [](KrDib& d) { return d.greyscale(); }},
      {"negative", 0x0000, 0xFFFF, [](KrDib& d) { return d.negative(); }},
      {"sepia white", 0xFFFF, Pack565(245, 228, 208), [](KrDib& d) { return d.sepia(); }},
      {"sepia black", 0x0000, 0x0000, [](KrDib& d) { return d.sepia(); }},
      {"washout black", 0x0000, Pack565(224, 224, 224), [](KrDib& d) { return d.washout(); }},
      {"light tint black", 0x0000, Pack565(128, 0, 0), [](KrDib& d) { return d.lightTint(0x80); }},
      {"light tint white", 0xFFFF, 0xFFFF, [](KrDib& d) { return d.lightTint(0x80); }},
      // A dark tint keeps black and turns white into its colour, its zero
      // components included (pure red leaves no green or blue).
      {"dark tint white", 0xFFFF, Pack565(255, 0, 0), [](KrDib& d) { return d.darkTint(0x0000FF); }},
      {"dark tint black", 0x0000, 0x0000, [](KrDib& d) { return d.darkTint(0x0000FF); }},
      {"brightness 0", 0x1234, 0x1234, [](KrDib& d) { return d.brightnessContrast(0, 0, 1); }},
  };
  for (const Row& row : rows) {
    KrDib pic;
    Fill16(pic, 3, 3, [&](int, int) { return row.in; });
    ASSERT_EQ(row.apply(pic), 1) << row.name;
    // Greyscale red, 0x4A69, holds the fields 9, 19 and 9. That is grey 76, about 0.3 of 255, cut
    // to five, six and five bits.
    EXPECT_EQ(Px16(pic.dib(), 1, 1), row.out) << row.name;
  }
  // Black and white at the default 50 %: grey 128 black, 129 white.
  KrDib bw;
  ASSERT_EQ(bw.create(2, 1, 8), 1);
  // For 8-bit pictures these effects change the palette, not the pixels. pal is read again after
  // the call, so the palette has to be rewritten in place.
  uint8_t* pal = DibPalette(bw.dib());
  for (int i = 0; i < 2; ++i) pal[4 * i] = pal[4 * i + 1] = pal[4 * i + 2] = static_cast<uint8_t>(128 + i);
  bw.blackAndWhite(50);
  EXPECT_EQ(pal[0], 0);
  EXPECT_EQ(pal[4], 255);
  // Contrast 50 %: entry 100 becomes 72 and entry 200 255.
  KrDib c;
  ASSERT_EQ(c.create(1, 1, 8), 1);
  pal = DibPalette(c.dib());
  pal[0] = 100;
  pal[4] = 200;
  // Contrast 50 doubles the distance from 128: 128 - 2 x 28 = 72, and 128 + 2 x 72 = 272 is held
  // at 255.
  c.brightnessContrast(50, 0, 0);
  EXPECT_EQ(pal[0], 72);
  EXPECT_EQ(pal[4], 255);
}

TEST_F(DibOpsTest, EffectsSplitLikeOneThread) {
  // Two equal pictures get the same effect, a unsplit and b split. The height of 203 does not
  // divide evenly by two or four, and the blur needs pixels from beyond a part's edge, so errors
  // at the seams would show. Masks are compared too.
  for (int mode = 0; mode < 3; ++mode) {
    KrDib a, b;
    Fill16(a, 211, 203, [](int x, int y) { return x * 37 ^ y * 91; });
    Fill16(b, 211, 203, [](int x, int y) { return x * 37 ^ y * 91; });
    a.createMask(nullptr, 1);
    b.createMask(nullptr, 1);
    KrDibSetSplitPolicy(KrDibSplitPolicy::kNever);
    if (mode == 0) a.greyscale();
    if (mode == 1) a.blur(5, 0);
    if (mode == 2) a.tint(10, -40, 90);
    KrDibSetSplitPolicy(KrDibSplitPolicy::kAlways);
    if (mode == 0) b.greyscale();
    if (mode == 1) b.blur(5, 0);
    if (mode == 2) b.tint(10, -40, 90);
    EXPECT_TRUE(SamePixels(a.dib(), b.dib())) << mode;
    EXPECT_TRUE(SamePixels(a.maskDib(), b.maskDib())) << mode;
  }
}

TEST_F(DibOpsTest, StackBlurAndEdgeShadow) {
  DibPtr plane(MakePlane(20, 1, [](int x, int) { return x == 10 ? 255 : 0; }));
  // A blur of 0 does nothing and reports 0. A blur of 300, far wider than the 20-pixel row, must
  // still run.
  EXPECT_EQ(DibStackBlurRows8(plane.get(), 0, 0, 1), 0);
  ASSERT_EQ(DibStackBlurRows8(plane.get(), 300, 0, 1), 1);
  DibPtr flat(MakePlane(30, 1, [](int, int) { return 200; }));
  ASSERT_EQ(DibStackBlurRows8(flat.get(), 4, 0, 1), 1);
  // Blurring a constant row should leave it constant; the tolerance of 1 allows for integer
  // rounding.
  for (int x = 0; x < 30; ++x) EXPECT_NEAR(Px8(flat.get(), x, 0), 200, 1);
  DibPtr spot(MakePlane(21, 1, [](int x, int) { return x == 10 ? 255 : 0; }));
  // The dot at column 10 must spread to column 8 but not as far as column 5, and stay brightest at
  // its centre.
  DibStackBlurRows8(spot.get(), 3, 0, 1);
  EXPECT_GT(Px8(spot.get(), 10, 0), Px8(spot.get(), 8, 0));
  EXPECT_GT(Px8(spot.get(), 8, 0), 0);
  EXPECT_EQ(Px8(spot.get(), 5, 0), 0);

  // Solid shadow of distance 10 at angle 0: the right 10 columns.
  DibPtr pic(Make16(40, 20, [](int, int) { return 0xFFFF; }));
  // With 40 columns and distance 10, the shadow starts at column 30. Shifting a pixel right by 11
  // leaves its five red bits, which may be 0 or 1 there.
  DibEdgeShadow(pic.get(), 0x000000, 0, 0, 0, 10);
  for (int x = 0; x < 40; ++x) {
    const uint16_t p = Px16(pic.get(), x, 5);
    if (x < 30) {
      EXPECT_EQ(p, 0xFFFF) << x;
    } else {
      EXPECT_LT(p >> 11, 2) << x;  // plain colour with weights 0-3
    }
  }
  DibPtr none(Make16(10, 10, [](int, int) { return 0xFFFF; }));
  // The third argument is transparency: at 100 the shadow leaves the picture white, whatever its
  // blur and distance.
  DibEdgeShadow(none.get(), 0, 100, 4, 0, 3);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(Px16(none.get(), x, 0), 0xFFFF);
  // Blurred band without distance: the outermost column of the right band
  // is the plain colour.
  DibPtr band(Make16(40, 40, [](int, int) { return 0xFFFF; }));
  DibEdgeShadow(band.get(), 0, 0, 10, 0, 0);
  EXPECT_EQ(Px16(band.get(), 39, 20), 0);
  EXPECT_EQ(Px16(band.get(), 20, 20), 0xFFFF);
  EXPECT_EQ(Rgb565BlendColor(0x1234, 255, 0, 0, 0), 0x1234);
}

TEST_F(DibOpsTest, ConversionTo24And32Bits) {
  KrDib red;
  Fill16(red, 2, 1, [](int, int) { return 0xF800; });
  KrBitmapInfoHeader* out = nullptr;
  // Code 7 puts red in byte 0 and code 6 in byte 2; the five-bit 31 widens to 255. The caller owns
  // the result and must take hold of it before out is used again.
  ASSERT_EQ(red.convertTo(0, 7, 0, &out), 1);
  DibPtr rgb(out);
  EXPECT_EQ(DibRow(rgb.get(), 0)[0], 255);
  EXPECT_EQ(DibRow(rgb.get(), 0)[2], 0);
  ASSERT_EQ(red.convertTo(0, 6, 0, &out), 1);
  DibPtr bgr(out);
  EXPECT_EQ(DibRow(bgr.get(), 0)[2], 255);
  red.createMask(nullptr, 0);
  ASSERT_EQ(red.convertTo(0, 8, 1, &out), 1);
  DibPtr bgra(out);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(DibRow(bgra.get(), 0)[i], 0);  // transparent: zeros
  KrDib deep;
  ASSERT_EQ(deep.create(2, 2, 24), 1);
  // After a refusal, out must not be wrapped in another DibPtr: if the call left it alone, it
  // still points to the DIB that bgra frees.
  EXPECT_EQ(deep.convertTo(0, 6, 0, &out), 0);
  EXPECT_EQ(red.convertTo(0, 4, 0, &out), 0);
  // A 1-bit picture takes its colours from its own palette entries.
  KrDib bits;
  ASSERT_EQ(bits.create(8, 1, 1), 1);
  uint8_t* pal = DibPalette(bits.dib());
  const uint8_t entries[8] = {1, 2, 3, 0, 4, 5, 6, 0};
  std::memcpy(pal, entries, 8);
  // Just the top bit is set, so pixel 0 uses palette entry 1 (4, 5, 6) and the other seven use
  // entry 0 (1, 2, 3).
  DibRow(bits.dib(), 0)[0] = 0x80;
  bits.createMask(nullptr, 1);
  for (int code : {8, 9}) {
    ASSERT_EQ(bits.convertTo(0, code, 1, &out), 1);
    DibPtr c(out);
    const uint8_t* p = DibRow(c.get(), 0);
    EXPECT_EQ(p[1], 5);
    // Code 8 reverses the palette's byte order and code 9 keeps it. The middle byte is the same in
    // both, and p[5] is that byte of pixel 1, taken from entry 0.
    EXPECT_EQ(p[0], code == 8 ? 6 : 4);
    EXPECT_EQ(p[3], 255);
    EXPECT_EQ(p[5], 2);
  }
  DibPtr two(DibAlloc(2, 2, 2));
  DibPtr dst(DibAlloc(2, 2, 24));
  // A 2-bit source is refused even though the destination has the right size and depth.
  EXPECT_EQ(DibPaletteTo24(two.get(), dst.get(), 1), 0);
}

TEST_F(DibOpsTest, AttributeRecord) {
  ObjDataAttr a, b;
  EXPECT_EQ(a.getColor(), 0xFCFCFCu);
  EXPECT_EQ(a.equals(b), 1);
  a.setTransparency(150);
  EXPECT_EQ(a.m_nTransparency, 100);
  EXPECT_EQ(a.equals(b), 0);
  a.setTransparency(0);
  // Setting the default colour counts as having no colour set, so the flag goes off.
  a.setColor(0xFCFCFC);
  EXPECT_FALSE(a.m_nFlagsA & ObjDataAttr::kColorSet);
  a.setColor(0x123456);
  EXPECT_EQ(a.getColor(), 0x123456u);
  // -1 means no key: it neither keys white nor leaves the old key set.
  a.setColor(0xFFFFFFFF);
  EXPECT_FALSE(a.m_nFlagsA & ObjDataAttr::kColorSet);
  EXPECT_EQ(a.getColor(), 0xFCFCFCu);
  // The fields are written directly here, past setColor, to check that the getter itself also
  // treats -1 as no key.
  a.m_nFlagsA |= ObjDataAttr::kColorSet;
  a.m_nColor = 0xFFFFFFFF;
  EXPECT_EQ(a.getColor(), 0xFCFCFCu);
  a.m_nFlagsA &= static_cast<uint8_t>(~ObjDataAttr::kColorSet);
  double l = -1;
  // Null outputs are allowed. Without a crop the call returns 0 and leaves l at -1, so callers
  // must test the result before using the values.
  EXPECT_EQ(a.getCrop(&l, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(l, -1);
  a.setCrop(0.1, 0, 0, 0.2);
  EXPECT_EQ(a.getCrop(&l, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(l, 0.1);
  // Four zero fractions clear the crop, just as a contrast of 0 clears the contrast below.
  a.setCrop(0, 0, 0, 0);
  EXPECT_FALSE(a.m_nFlagsA & ObjDataAttr::kCropSet);
  int16_t v = 0;
  a.setContrast(20);
  EXPECT_EQ(a.getContrast(&v), 1);
  EXPECT_EQ(v, 20);
  a.setContrast(0);
  EXPECT_EQ(a.getContrast(&v), 0);
  ObjDataAttr copy(a);
  b = a;
  EXPECT_EQ(copy.equals(b), 1);
  EXPECT_EQ(b.m_nThreshold, 50);
  // A value left behind by a cleared flag does not count.
  ObjDataAttr fresh, cleared;
  cleared.setBrightness(30);
  cleared.setBrightness(0);
  cleared.setColor(0x101010);
  cleared.setColor(0xFCFCFC);
  EXPECT_EQ(cleared.equals(fresh), 1);
  // The threshold was changed without touching any flag, yet it counts in the comparison.
  cleared.m_nThreshold = 60;
  EXPECT_EQ(cleared.equals(fresh), 0);
}

TEST_F(DibOpsTest, ApplyAttributesInOrder) {
  KrDib pic;
  Fill16(pic, 10, 10, [](int x, int) { return x < 5 ? 0xF800 : 0x001F; });
  ObjDataAttr attr;
  attr.setCrop(0.5, 0, 0, 0);
  attr.m_nFlagsA |= ObjDataAttr::kNegative;
  attr.m_nFlagsB |= ObjDataAttr::kFlipHorizontal;
  // The expected pixel fixes the order. Cropping first keeps the blue right half, which negates
  // from 0x001F to 0xFFE0. Flipping first would move red there and give 0x07FF instead.
  ASSERT_EQ(pic.applyAttributes(&attr, 0), 1);
  int32_t w, h;
  pic.size(&w, &h);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(Px16(pic.dib(), 0, 0), 0xFFE0);  // blue negated
  KrDib empty;
  EXPECT_EQ(empty.applyAttributes(&attr, 0), 0);
}

class TestData : public ObjDataBase {
 public:
  explicit TestData(const char* name, int* deaths = nullptr) : m_pDeaths(deaths) { m_strName = name; }
  // Each destroyed object adds one to the shared counter, if it was given one; that is how the
  // test sees the chain being freed.
  ~TestData() override {
    if (m_pDeaths) ++*m_pDeaths;
  }
  int32_t objectKind() const override { return 0; }
  int* m_pDeaths;
};

TEST_F(DibOpsTest, DataObjectsCompareAndOwnTheirChain) {
  int deaths = 0;
  // The chain and the image are made with new and handed to head, which frees them. The test
  // deletes head alone and expects three deaths.
  auto* head = new TestData("a", &deaths);
  head->m_pChild = new TestData("b", &deaths);
  head->m_pChild->m_pChild = new TestData("c", &deaths);
  head->m_pOwned = new KrDib();
  TestData same("a"), other("z");
  EXPECT_FALSE(head->equals(nullptr));
  // same has neither child nor owned image, yet the two are equal, so equals does not look at what
  // an object owns.
  EXPECT_TRUE(head->equals(&same));
  EXPECT_FALSE(head->equals(&other));
  EXPECT_TRUE(other.equals(&other));
  int32_t size = 5;
  EXPECT_EQ(head->data(&size), nullptr);
  EXPECT_EQ(size, 0);
  // Nothing in this test sets the width, so 666 is the value a new object starts with.
  EXPECT_EQ(head->m_nWidth, 666);
  delete head;
  EXPECT_EQ(deaths, 3);
}

TEST_F(DibOpsTest, CacheEntryClipListAndQuads) {
  auto* entry = new PictureCacheEntry();
  auto* image = new KrDib();
  image->create(3, 3, 16);
  // From here the entry owns image: the test goes on reading it but never deletes it, so it must
  // not be used after delete entry.
  entry->set(7, image, 2);
  entry->m_nUses = 2;
  EXPECT_EQ(entry->release(0), 0);
  EXPECT_EQ(entry->m_nUses, 1);
  // A result of 1 does not mean that the entry is gone: it is still cloned and deleted below. The
  // clone has its own use count, starting at 1, and its own copy of the pixels.
  EXPECT_EQ(entry->release(1), 1);
  PictureCacheEntry* copy = entry->clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->m_nUses, 1);
  EXPECT_EQ(copy->m_nId, 7u);
  EXPECT_TRUE(SamePixels(copy->m_pImage->dib(), image->dib()));
  delete copy;
  delete entry;

  KrClipList list;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(list.addRect(KrRect(i, i, 10, 10), 0), 1);
  EXPECT_EQ(list.count(), 3u);
  // setRect replaces the whole list, so three entries become one.
  ASSERT_EQ(list.setRect(KrRect(1, 2, 3, 4)), 1);
  ASSERT_EQ(list.count(), 1u);
  EXPECT_EQ(list.at(0)->mode, 5);
  EXPECT_EQ(list.at(0)->bottom, 4);

  auto* quad = new ImageTransform3D(1, 2, 3, 0, 0, 0, 100);
  EXPECT_EQ(quad->projected(), nullptr);
  EXPECT_EQ(quad->source(), nullptr);
  // Before a rectangle is set, both quads are null. Point 2 is the corner opposite the origin,
  // here (10, 20). The points belong to quad, so p is dead once quad is deleted.
  const KrQuadPoint* p = quad->setRectAndGet(0, 0, 10, 20);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[2].x, 10);
  EXPECT_EQ(p[2].y, 20);
  delete quad;

  // The overrides do nothing, as just the inherited constructor is tested. It takes red from the
  // low byte: 0x112233 gives red 0x33.
  struct Probe : KrColorObj {
    using KrColorObj::KrColorObj;
    void setRGB(uint8_t, uint8_t, uint8_t) override {}
    void setColorRef(uint32_t) override {}
    bool setTiledImage(KrDib*, uint32_t, int32_t, int32_t, uint8_t, int32_t, int32_t, uint8_t) override {
      return false;
    }
    bool setStretchedImage(KrDib*, uint8_t, uint32_t, uint32_t) override { return false; }
    void setTwoColorGradient(uint8_t, uint8_t, uint32_t, uint32_t, const void*, const void*) override {}
  } colour(0x112233u);
  EXPECT_EQ(colour.m_nRed, 0x33);
  EXPECT_EQ(colour.m_nGreen, 0x22);
  EXPECT_EQ(colour.m_nBlue, 0x11);
}

TEST_F(DibOpsTest, MaxScale) {
  EXPECT_DOUBLE_EQ(KrDibMaxScaleFor(2000, 1000, 16, 0, 12), 0.64);
  EXPECT_DOUBLE_EQ(KrDibMaxScaleFor(500, 400, 1, 0, 6), 0.64);
  EXPECT_DOUBLE_EQ(KrDibMaxScaleFor(100, 100, 4, 0, 64), 1.0);
  // A zero width yields 1.0, the same answer as for a small picture that needs no reduction.
  EXPECT_DOUBLE_EQ(KrDibMaxScaleFor(0, 100, 4, 0, 64), 1.0);
}

}  // namespace
