// The canvas against plain references: pixel centres of polygons, clip
// stacks, matrices, strokes and blending, in both pixel forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/KrTestHeap.h"
#include "skia/SkiaCanvas.h"
#include "skia/SkiaShader.h"

using namespace krskia;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

class SkiaCanvasTest : public KrTestHeap {
 protected:
  // The bitmap is a member and would otherwise outlive the base class's TearDown, so its pixels
  // are given back while the test heap still exists.
  void TearDown() override {
    bm.reset();
    KrTestHeap::TearDown();
  }
  // Gives the shared bitmap a new size and form and paints it white. A failed ASSERT_TRUE leaves
  // only this function, not the test that called it.
  void make(SkiaConfig config, int32_t w, int32_t h) {
    ASSERT_TRUE(bm.allocPixels(config, w, h));
    bm.eraseColor(kWhite);
  }
  static SkiaPaint solid(uint32_t argb) {
    SkiaPaint p;
    p.setColor(argb);
    return p;
  }
  static SkiaPath square(double l, double t, double r, double b) {
    SkiaPath p;
    p.addRect(SkiaRect::make(float(l), float(t), float(r), float(b)));
    return p;
  }
  // Pixels whose colour differs from `argb` inside [l, r) x [t, b) plus
  // pixels that hold it outside.
  int32_t misses(uint32_t argb, int32_t l, int32_t t, int32_t r, int32_t b) {
    int32_t n = 0;
    for (int32_t y = 0; y < bm.height(); ++y) {
      for (int32_t x = 0; x < bm.width(); ++x) {
        bool inside = x >= l && x < r && y >= t && y < b;
        // The comparison of two truths counts both kinds of error at once: a pixel inside without
        // the colour and a pixel outside with it. Right and bottom are exclusive, so zero means
        // the rectangle was filled exactly.
        if ((bm.getColor(x, y) == argb) != inside) ++n;
      }
    }
    return n;
  }
  SkiaBitmap bm;
};

TEST_F(SkiaCanvasTest, RectFillsExactPixelsInBothForms) {
  for (SkiaConfig config : {SkiaConfig::rgb565, SkiaConfig::argb8888}) {
    bm.reset();
    make(config, 32, 24);
    SkiaCanvas canvas(&bm);
    EXPECT_TRUE(canvas.drawRect(SkiaRect::make(3, 4, 20, 10), solid(kRed)));
    EXPECT_EQ(misses(kRed, 3, 4, 20, 10), 0);
  }
}

// A solid opaque paint fills each run of whole covers at once; the same
// colour through a one-colour gradient goes pixel by pixel. Both give the
// same pixels over a background that differs pixel to pixel: the shape's
// edges blend, its inside is the colour, and a clip mask still cuts it.
TEST_F(SkiaCanvasTest, RunsOfWholeCoverFillAsPixelByPixelBlendingDoes) {
  const uint32_t kGreen = 0xFF00C000u;
  // With equal stops and no positions the gradient has the same colour along its whole length, so
  // it differs from the solid paint only in how it is drawn.
  const uint32_t stops[2] = {kGreen, kGreen};
  // The products are cut to 16 bits, which gives neighbours different values. A blend that read
  // the wrong background pixel would then show up. Both targets get the identical pattern.
  auto background = [](SkiaBitmap* b) {
    for (int32_t y = 0; y < b->height(); ++y) {
      for (int32_t x = 0; x < b->width(); ++x) {
        reinterpret_cast<uint16_t*>(b->row(y))[x] = static_cast<uint16_t>(x * 2311 + y * 977);
      }
    }
  };
  struct Case {
    const char* what;
    bool clipped;
  } const cases[] = {{"plain", false}, {"through an anti-aliased clip", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SkiaBitmap reference;
    ASSERT_TRUE(reference.allocPixels(SkiaConfig::rgb565, 300, 40));
    bm.reset();
    make(SkiaConfig::rgb565, 300, 40);
    // Pass 0 draws the solid colour into bm and pass 1 the gradient into reference; the clip and
    // the shapes are the same.
    for (int pass = 0; pass < 2; ++pass) {
      SkiaBitmap* target = pass == 0 ? &bm : &reference;
      background(target);
      SkiaCanvas canvas(target);
      if (c.clipped) {
        // A slanted band: its anti-aliased edges make a clip mask.
        SkiaPath band;
        band.moveTo(10.3, 2.2);
        band.lineTo(250.6, 5.1);
        band.lineTo(290.4, 37.9);
        band.lineTo(40.7, 33.3);
        band.close();
        canvas.clipPath(band, SkiaClipOp::intersect, true);
      }
      SkiaPaint paint;
      if (pass == 0) {
        paint.setColor(kGreen);
      } else {
        SkiaShader* one = SkiaShader::makeLinear(0, 0, 300, 0, stops, nullptr, 2);
        ASSERT_NE(one, nullptr);
        paint.setShader(one);
        // makeLinear hands over a reference and the paint takes its own in setShader. Dropping
        // ours here leaves the paint as the holder, and the shader stays usable for both draws
        // below.
        one->unref();
      }
      ASSERT_TRUE(canvas.drawRect(SkiaRect::make(2.3f, 1.6f, 147.7f, 36.4f), paint));
      // Slanted edges: spans of partial covers with whole ones between.
      SkiaPath slanted;
      slanted.moveTo(150.2, 1.3);
      slanted.lineTo(298.6, 9.7);
      slanted.lineTo(280.1, 38.6);
      slanted.lineTo(163.9, 25.2);
      slanted.close();
      ASSERT_TRUE(canvas.drawPath(slanted, paint));
    }
    int32_t differing = 0;
    for (int32_t y = 0; y < bm.height(); ++y) {
      // Compares only the bytes of the pixels, not padding a row might have. The count is of
      // differing rows, not of pixels.
      differing += std::memcmp(bm.row(y), reference.row(y), size_t(bm.width()) * 2) != 0 ? 1 : 0;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(bm.getColor(150, 20), reference.getColor(150, 20));
  }
}

// Point in polygon at pixel centres, the rule applied by hand.
int32_t Winding(const std::vector<double>& pts, double px, double py) {
  int32_t w = 0;
  size_t n = pts.size() / 2;
  // Edge i runs from point i to point i + 1, and the modulo joins the last point to the first, so
  // the outline is closed without repeating a point.
  for (size_t i = 0; i < n; ++i) {
    double x0 = pts[2 * i], y0 = pts[2 * i + 1];
    double x1 = pts[2 * ((i + 1) % n)], y1 = pts[2 * ((i + 1) % n) + 1];
    // One end counts as above when it lies on the line and the other as below, so a corner shared
    // by two edges is crossed once. Horizontal edges fail the test, which also keeps the division
    // below from having a zero divisor.
    if ((y0 <= py) != (y1 <= py)) {
      double x = x0 + (py - y0) * (x1 - x0) / (y1 - y0);
      // Only crossings to the right of the point count, +1 for an edge going down and -1 for one
      // going up. For the square (0,0), (10,0), (10,10), (0,10) and the point (5, 5), the right
      // edge gives +1 and the left edge is ignored.
      if (x > px) w += y1 > y0 ? 1 : -1;
    }
  }
  return w;
}

TEST_F(SkiaCanvasTest, FillRulesMatchAPointInPolygonReference) {
  // A five-pointed star drawn in one stroke: its centre is wound twice.
  std::vector<double> star;
  for (int k = 0; k < 5; ++k) {
    // Steps of 144 degrees, starting at the top, skip one corner of the pentagon each time, which
    // makes the outline cross itself.
    double a = -M_PI / 2 + k * 4 * M_PI / 5;
    star.push_back(40 + 35 * std::cos(a));
    star.push_back(40 + 35 * std::sin(a));
  }
  for (SkiaFillType rule : {SkiaFillType::winding, SkiaFillType::evenOdd}) {
    bm.reset();
    make(SkiaConfig::argb8888, 80, 80);
    SkiaCanvas canvas(&bm);
    SkiaPath p;
    p.moveTo(star[0], star[1]);
    for (size_t i = 2; i < star.size(); i += 2) p.lineTo(star[i], star[i + 1]);
    p.close();
    p.setFillType(rule);
    canvas.drawPath(p, solid(kBlue));
    // wrong counts pixels that no rounding at an edge can explain and must be zero; edge counts
    // tolerable ones.
    int32_t wrong = 0, edge = 0;
    for (int32_t y = 0; y < 80; ++y) {
      for (int32_t x = 0; x < 80; ++x) {
        int32_t w = Winding(star, x + 0.5, y + 0.5);
        // At the star's centre the winding number is 2 in size: not zero, so the winding rule
        // fills it, but even, so the other rule leaves a hole.
        bool in = rule == SkiaFillType::winding ? w != 0 : (w & 1) != 0;
        bool painted = bm.getColor(x, y) == kBlue;
        if (in != painted) {
          // Only pixels whose centre sits within half a pixel of an edge may differ.
          bool nearEdge =
              Winding(star, x + 0.1, y + 0.1) != w || Winding(star, x + 0.9, y + 0.9) != w ||
              Winding(star, x + 0.1, y + 0.9) != w || Winding(star, x + 0.9, y + 0.1) != w;
          // The choice yields the counter itself, so exactly one of the two is increased.
          ++(nearEdge ? edge : wrong);
        }
      }
    }
    EXPECT_EQ(wrong, 0) << int(rule);
    EXPECT_LT(edge, 40) << int(rule);  // of some 330 edge pixels
    bool centre = bm.getColor(40, 40) == kBlue;
    EXPECT_EQ(centre, rule == SkiaFillType::winding);
  }
}

TEST_F(SkiaCanvasTest, StrokeWidthCapsAndDash) {
  // The line runs from x 6 to 28 at y 10.5 and is 4 wide, so it covers y 8.5 to 12.5: row 11 is
  // painted and row 7 is not. Pixel 29 has its centre at 29.5, past the butt end at 28. Square and
  // round caps reach 2 further, to 30, and paint it.
  struct Case {
    SkiaCap cap;
    bool dashed;
    int32_t x, y;
    bool painted;
  } cases[] = {
      {SkiaCap::butt, false, 15, 10, true},   {SkiaCap::butt, false, 15, 7, false},
      {SkiaCap::butt, false, 15, 11, true},   {SkiaCap::butt, false, 29, 10, false},
      {SkiaCap::square, false, 29, 10, true}, {SkiaCap::round, false, 29, 10, true},
      {SkiaCap::butt, true, 8, 10, true},     {SkiaCap::butt, true, 13, 10, false},
      {SkiaCap::butt, true, 17, 10, true},
  };
  for (const Case& c : cases) {
    bm.reset();
    make(SkiaConfig::rgb565, 40, 20);
    SkiaCanvas canvas(&bm);
    SkiaPath line;
    line.moveTo(6, 10.5);
    line.lineTo(28, 10.5);
    SkiaPaint p = solid(kRed);
    p.setStyle(SkiaPaintStyle::stroke);
    p.setStrokeWidth(4);
    p.setStrokeCap(c.cap);
    if (c.dashed) {
      // The dashes are measured from the start of the line at x 6, not from the bitmap's edge,
      // because the phase passed below is 0.
      float on_off[] = {5, 5};  // on 6..11, off 11..16, on 16..21
      p.setDash(on_off, 2, 0);
    }
    canvas.drawPath(line, p);
    EXPECT_EQ(bm.getColor(c.x, c.y) == kRed, c.painted)
        << "cap " << int(c.cap) << " dash " << c.dashed << " at " << c.x << "," << c.y;
  }
}

TEST_F(SkiaCanvasTest, SaveRestoreUndoesClipAndMatrix) {
  make(SkiaConfig::argb8888, 40, 40);
  SkiaCanvas canvas(&bm);
  // A fresh canvas has a depth of 0, and save answers the depth from before the call. One restore
  // therefore brings saveCount back to 0.
  EXPECT_EQ(canvas.save(), 0);
  canvas.clipRect(SkiaRect::make(0, 0, 10, 10));
  canvas.translate(100, 100);
  canvas.drawColor(kRed);  // the matrix does not move a colour fill
  EXPECT_EQ(misses(kRed, 0, 0, 10, 10), 0);
  canvas.restore();
  EXPECT_EQ(canvas.saveCount(), 0);
  canvas.restore();  // the bottom state stays
  EXPECT_TRUE(canvas.matrix().isIdentity());
  // Would draw nothing if the clip 0..10 were still in force, and would land outside the bitmap if
  // the move by 100 were.
  canvas.drawRect(SkiaRect::make(20, 20, 30, 30), solid(kBlue));
  EXPECT_EQ(bm.getColor(25, 25), kBlue);
}

TEST_F(SkiaCanvasTest, ConcatScalesThenTranslatesInOrder) {
  make(SkiaConfig::rgb565, 40, 40);
  SkiaCanvas canvas(&bm);
  // Together the calls map x to 10 + 2x and y to 5 + 3y, so (5, 5) goes to (20, 20). In the other
  // order the move would be scaled as well and the square would start at (20, 15).
  canvas.translate(10, 5);
  canvas.scale(2, 3);  // applied first to the drawing
  canvas.drawRect(SkiaRect::make(0, 0, 5, 5), solid(kRed));
  EXPECT_EQ(misses(kRed, 10, 5, 20, 20), 0);
}

TEST_F(SkiaCanvasTest, ClipPathOperations) {
  // The three probes tell the squares apart: (5, 5) lies only in the first, (15, 15) in both and
  // (25, 25) only in the second. Difference takes the second from the first, and replace ignores
  // the first entirely.
  struct Case {
    SkiaClipOp op;
    int32_t x, y;
    bool painted;
  } cases[] = {
      // first clip 0..20 square, then the path 10..30 square
      {SkiaClipOp::intersect, 15, 15, true},   {SkiaClipOp::intersect, 5, 5, false},
      {SkiaClipOp::intersect, 25, 25, false},  {SkiaClipOp::difference, 5, 5, true},
      {SkiaClipOp::difference, 15, 15, false}, {SkiaClipOp::difference, 25, 25, false},
      {SkiaClipOp::replace, 25, 25, true},     {SkiaClipOp::replace, 5, 5, false},
  };
  for (const Case& c : cases) {
    bm.reset();
    make(SkiaConfig::argb8888, 40, 40);
    SkiaCanvas canvas(&bm);
    SkiaPath first = square(0, 0, 20, 20), second = square(10, 10, 30, 30);
    // A move by zero, so the square must come out of transform unchanged.
    first.transform(SkiaMatrix::translate(0, 0));
    canvas.clipPath(first);
    canvas.clipPath(second, c.op);
    canvas.drawColor(kRed);
    EXPECT_EQ(bm.getColor(c.x, c.y) == kRed, c.painted) << int(c.op) << " " << c.x;
  }
}

TEST_F(SkiaCanvasTest, RotatedClipRectGoesThroughTheMask) {
  make(SkiaConfig::argb8888, 40, 40);
  SkiaCanvas canvas(&bm);
  canvas.translate(20, 20);
  canvas.concat(SkiaMatrix::make(std::cos(M_PI / 4), std::sin(M_PI / 4), -std::sin(M_PI / 4),
                                 std::cos(M_PI / 4), 0, 0));
  // The turned square becomes a diamond around (20, 20) that reaches 14.14 pixels along each axis,
  // up to about y 5.9. Pixel (20, 6) is therefore just inside, while (10, 10), a corner region of
  // the unturned square, is outside.
  canvas.clipRect(SkiaRect::make(-10, -10, 10, 10));
  // Resets only the matrix. The clip was turned into device pixels when it was set, so it stays a
  // diamond.
  canvas.setMatrix(SkiaMatrix());
  canvas.drawColor(kRed);
  EXPECT_EQ(bm.getColor(20, 20), kRed);
  EXPECT_EQ(bm.getColor(20, 6), kRed);   // a corner of the diamond
  EXPECT_NE(bm.getColor(10, 10), kRed);  // a corner of the unrotated square
  EXPECT_EQ(bm.getColor(20, 2), kWhite);
}

// A rectangle clipped under a path's mask lets through what a mask of that
// rectangle would, also for the clips and draws after it and once restored.
TEST_F(SkiaCanvasTest, RectClipUnderAMaskCutsAsARectMaskWould) {
  // rect is the clip under test. thenOp and then describe a second clip on top of it, so the
  // rectangle must also take its full part in later intersections and differences.
  struct Case {
    const char* name;
    SkiaRect rect;
    bool antiAlias;
    SkiaClipOp thenOp;
    SkiaRect then;
  } cases[] = {
      {"fractional", SkiaRect::make(4.3f, 7.6f, 31.4f, 20.7f), false, SkiaClipOp::intersect,
       SkiaRect::make(3.5f, 2.75f, 37.25f, 36.5f)},
      {"whole pixels", SkiaRect::make(5, 8, 30, 21), true, SkiaClipOp::intersect,
       SkiaRect::make(6.5f, 2.75f, 28.25f, 36.5f)},
      {"then a difference", SkiaRect::make(2.4f, 3.2f, 36.7f, 33.1f), false,
       SkiaClipOp::difference, SkiaRect::make(10.5f, 10.5f, 20.25f, 26.75f)},
  };
  // A slanted triangle clipped with anti-aliasing, so the rectangle meets a mask with partial
  // covers and not a plain rectangular clip.
  SkiaPath tri;
  tri.moveTo(1.5, 0.5);
  tri.lineTo(38.5, 6.25);
  tri.lineTo(12.75, 39.5);
  tri.close();
  for (const Case& c : cases) {
    for (SkiaConfig config : {SkiaConfig::rgb565, SkiaConfig::argb8888}) {
      std::vector<uint32_t> pixels[2];
      // Way 0 clips with clipRect, way 1 with a path made of the same rectangle. The rest is
      // identical, so a difference can come only from that step.
      for (int way = 0; way < 2; ++way) {
        bm.reset();
        make(config, 40, 40);
        SkiaCanvas canvas(&bm);
        canvas.clipPath(tri, SkiaClipOp::intersect, true);
        // Saved after the triangle is in place, so that restore drops the two rectangles and keeps
        // the triangle.
        canvas.save();
        if (way == 0) {
          canvas.clipRect(c.rect, SkiaClipOp::intersect, c.antiAlias);
        } else {
          SkiaPath box;
          box.addRect(c.rect);
          canvas.clipPath(box, SkiaClipOp::intersect, c.antiAlias);
        }
        canvas.clipPath(square(c.then.left, c.then.top, c.then.right, c.then.bottom), c.thenOp,
                        true);
        canvas.drawColor(kRed);
        canvas.restore();
        // Half-transparent blue under the restored clip: it shows whether the triangle's mask came
        // back whole, also where the rectangles had cut it away.
        canvas.drawRect(SkiaRect::make(0, 30, 40, 40), solid(0x800000FFu));
        for (int32_t y = 0; y < 40; ++y)
          for (int32_t x = 0; x < 40; ++x) pixels[way].push_back(bm.getColor(x, y));
      }
      EXPECT_EQ(pixels[0], pixels[1]) << c.name;
      // Guards against an empty success, in which both ways paint nothing and so agree.
      EXPECT_NE(std::count(pixels[0].begin(), pixels[0].end(), kRed), 0) << c.name;
    }
  }
}

TEST_F(SkiaCanvasTest, ClipsNestAcrossSavesWithoutSharingWrites) {
  make(SkiaConfig::argb8888, 40, 40);
  SkiaCanvas canvas(&bm);
  canvas.clipPath(square(0, 0, 30, 30));
  // The saved state and the current one may hold the same mask, so narrowing the inner clip must
  // not write into it. If it did, only 10 x 10 of the 30 x 30 pixels would turn red and misses
  // would report 800.
  canvas.save();
  canvas.clipPath(square(0, 0, 10, 10));
  canvas.restore();
  canvas.drawColor(kRed);  // the inner clip must not have changed the shared mask
  EXPECT_EQ(misses(kRed, 0, 0, 30, 30), 0);
}

TEST_F(SkiaCanvasTest, AlphaBlendsOverTheBackground) {
  for (SkiaConfig config : {SkiaConfig::rgb565, SkiaConfig::argb8888}) {
    bm.reset();
    make(config, 8, 8);
    SkiaCanvas canvas(&bm);
    canvas.drawRect(SkiaRect::make(0, 0, 8, 8), solid(0x80FF0000u));
    // Red at 128 of 255 over white keeps red near 255 and leaves green and blue at about 127. The
    // margins leave room for the coarser steps of 5-6-5.
    uint32_t c = bm.getColor(3, 3);
    EXPECT_EQ(c >> 24, 0xFFu);
    EXPECT_GE((c >> 16) & 0xFF, 0xF0u);
    EXPECT_NEAR(int((c >> 8) & 0xFF), 127, 6);
    EXPECT_NEAR(int(c & 0xFF), 127, 6);
  }
}

TEST_F(SkiaCanvasTest, AntiAliasedEdgeIsPartlyCovered) {
  make(SkiaConfig::argb8888, 10, 10);
  SkiaCanvas canvas(&bm);
  SkiaPaint p = solid(0xFF000000u);
  p.setAntiAlias(true);
  // The right edge at 5.5 covers half of column 5, so black over white gives about 128 there,
  // while column 4 is fully covered and ends at 0.
  canvas.drawRect(SkiaRect::make(2, 2, 5.5f, 8), p);
  uint32_t edge = bm.getColor(5, 4) & 0xFF;
  EXPECT_NEAR(int(edge), 128, 10);
  EXPECT_EQ(bm.getColor(4, 4) & 0xFF, 0u);
}

TEST_F(SkiaCanvasTest, MaskRefusedByTheHeapLeavesAnEmptyClipAndAUsableCanvas) {
  make(SkiaConfig::rgb565, 400, 400);
  SkiaCanvas canvas(&bm);
  // Set after the bitmap and canvas exist, so what runs short is the memory for the triangle's
  // mask: only 1000 bytes more than are in use now may be taken.
  context()->m_pHeap->limit = static_cast<int32_t>(context()->m_pHeap->inUse + 1000);
  canvas.save();
  SkiaPath tri;
  tri.moveTo(0, 0);
  tri.lineTo(300, 10);
  tri.lineTo(10, 300);
  tri.close();
  EXPECT_FALSE(canvas.clipPath(tri));
  // A failed clip closes the canvas instead of leaving it unclipped. The probe at (5, 5) lies
  // inside the triangle, so its staying white shows that drawing is blocked even where the clip
  // should let it through.
  EXPECT_TRUE(canvas.isClipEmpty());
  canvas.drawColor(kRed);
  EXPECT_EQ(bm.getColor(5, 5), kWhite);
  // Runs while the limit is still low, so getting the earlier clip back must manage with the
  // little memory left.
  canvas.restore();
  context()->m_pHeap->limit = 64 << 20;
  canvas.drawColor(kRed);
  EXPECT_EQ(bm.getColor(5, 5), kRed);
}

TEST_F(SkiaCanvasTest, OpaqueSourcesOfEachFormDrawTheirColours) {
  // Two pixels per source form, drawn at 4x onto both target forms; then at
  // half opacity over red.
  struct Case {
    const char* name;
    SkiaConfig config;
    bool grey;
    // Only the low 16 bits are stored for 5-6-5 and the low 8 for a8. Widening explains the mixed
    // case: in 0x8410 red is 16 and becomes 0x84, green is 32 and becomes 0x82.
    uint32_t raw[2];    // source pixels as stored
    uint32_t want[2];   // 0xAARRGGBB drawn at full opacity
  } cases[] = {
      {"5-6-5", SkiaConfig::rgb565, false, {0xF800, 0x001F}, {kRed, kBlue}},
      {"5-6-5 mixed", SkiaConfig::rgb565, false, {0x07E0, 0x8410}, {0xFF00FF00u, 0xFF848284u}},
      {"grey levels", SkiaConfig::a8, true, {0x00, 0xFF}, {0xFF000000u, kWhite}},
      {"grey mid", SkiaConfig::a8, true, {0x80, 0x40}, {0xFF808080u, 0xFF404040u}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SkiaBitmap src;
    ASSERT_TRUE(src.allocPixels(c.config, 2, 1));
    for (int32_t i = 0; i < 2; ++i) {
      if (c.config == SkiaConfig::rgb565) {
        reinterpret_cast<uint16_t*>(src.row(0))[i] = uint16_t(c.raw[i]);
      } else {
        src.row(0)[i] = uint8_t(c.raw[i]);
      }
    }
    for (SkiaConfig target : {SkiaConfig::argb8888, SkiaConfig::rgb565}) {
      make(target, 8, 4);
      SkiaCanvas canvas(&bm);
      // The blue is passed for each form but must not appear: with the grey flag set, an a8 byte
      // is a level of grey and not coverage for a colour.
      ASSERT_TRUE(canvas.drawBitmap(src, SkiaMatrix::scale(4, 4), 255, kBlue, c.grey));
      for (int32_t i = 0; i < 2; ++i) {
        // At 4x the two source pixels fill columns 0..3 and 4..7, so columns 1 and 5 are read,
        // away from the outer edges of the drawing.
        uint32_t got = bm.getColor(4 * i + 1, 1);
        for (int32_t sh = 0; sh < 24; sh += 8) {
          // A 32-bit target must hold the exact colour; for 5-6-5 the tolerance is one step of a
          // five-bit channel.
          int32_t tol = target == SkiaConfig::rgb565 ? 8 : 0;
          EXPECT_NEAR(int32_t((got >> sh) & 0xFF), int32_t((c.want[i] >> sh) & 0xFF), tol)
              << int(target) << " pixel " << i;
        }
      }
    }
    make(SkiaConfig::argb8888, 8, 4);
    bm.eraseColor(kRed);
    SkiaCanvas canvas(&bm);
    ASSERT_TRUE(canvas.drawBitmap(src, SkiaMatrix::scale(4, 4), 128, kBlue, c.grey));
    uint32_t got = bm.getColor(1, 1);
    // At half opacity the result is the mean of the source and the red ground. For the grey 0x80
    // that is about 191 for red and, as the ground has no blue, 64 for blue.
    EXPECT_NEAR(int32_t((got >> 16) & 0xFF), (int32_t((c.want[0] >> 16) & 0xFF) + 255) / 2, 2);
    EXPECT_NEAR(int32_t(got & 0xFF), int32_t(c.want[0] & 0xFF) / 2, 2);
  }
}

TEST_F(SkiaCanvasTest, BitmapsMapEachPixelToTheSourcePixelUnderItsCentre) {
  // A 2 x 2 source (red, blue / blue, red) scaled by 5 and moved by (3, 4):
  // every destination pixel against a per-pixel reference.
  SkiaBitmap src;
  ASSERT_TRUE(src.allocPixels(SkiaConfig::argb8888, 2, 2));
  const uint32_t px[4] = {kRed, kBlue, kBlue, kRed};
  for (int32_t i = 0; i < 4; ++i) reinterpret_cast<uint32_t*>(src.row(i / 2))[i % 2] = px[i];
  for (SkiaConfig config : {SkiaConfig::argb8888, SkiaConfig::rgb565}) {
    make(config, 20, 20);
    SkiaCanvas canvas(&bm);
    ASSERT_TRUE(canvas.drawBitmap(src, SkiaMatrix::make(5, 0, 0, 5, 3, 4), 255));
    int32_t wrong = 0;
    for (int32_t y = 0; y < 20; ++y) {
      for (int32_t x = 0; x < 20; ++x) {
        // The inverse of the drawing matrix, taken at the pixel's centre. Column 3 gives u 0.1 and
        // column 12 gives 1.9, so the picture covers columns 3..12 and rows 4..13.
        double u = (x + 0.5 - 3) / 5, v = (y + 0.5 - 4) / 5;
        // The signs are tested before the conversion to int, which cuts towards zero: column 2
        // gives u -0.1 and would otherwise count as source column 0.
        uint32_t want = u >= 0 && v >= 0 && u < 2 && v < 2 ? px[int(v) * 2 + int(u)] : kWhite;
        wrong += bm.getColor(x, y) != want;
      }
    }
    EXPECT_EQ(wrong, 0) << int(config);
  }
  // The clip bounds what is drawn; half opacity blends; an A8 source paints
  // its colour by coverage.
  make(SkiaConfig::argb8888, 20, 20);
  SkiaCanvas canvas(&bm);
  canvas.clipRect(SkiaRect::make(0, 0, 8, 20));
  canvas.drawBitmap(src, SkiaMatrix::make(5, 0, 0, 5, 3, 4), 128);
  // Column 10 belongs to the picture but lies beyond the clip's right edge at 8.
  EXPECT_EQ(bm.getColor(10, 5), kWhite);
  uint32_t half = bm.getColor(5, 5);
  EXPECT_NEAR(int((half >> 16) & 0xFF), 255, 1);
  EXPECT_NEAR(int(half & 0xFF), 127, 2);
  SkiaBitmap mask;
  ASSERT_TRUE(mask.allocPixels(SkiaConfig::a8, 1, 1));
  mask.row(0)[0] = 255;
  make(SkiaConfig::argb8888, 4, 4);
  // A new canvas for the new, smaller bitmap; the one above still carries the clip.
  SkiaCanvas c2(&bm);
  // Without the grey flag the a8 byte is coverage, so 255 paints the given blue in full over the 2
  // x 2 block.
  c2.drawBitmap(mask, SkiaMatrix::make(2, 0, 0, 2, 0, 0), 255, kBlue);
  EXPECT_EQ(bm.getColor(1, 1), kBlue);
  EXPECT_EQ(bm.getColor(3, 3), kWhite);
  // A singular matrix draws nothing.
  EXPECT_TRUE(c2.drawBitmap(src, SkiaMatrix::make(0, 0, 0, 0, 1, 1), 255));
  // The call before this answered true, so a matrix that flattens the picture counts as nothing to
  // draw and not as a failure.
  EXPECT_EQ(bm.getColor(3, 3), kWhite);
}

TEST_F(SkiaCanvasTest, AMaskMovedByWholePixelsBlendsAsAnyOtherPlacementDoes) {
  // Glyph masks land on whole pixels and take a path of their own; a move
  // by a hair more samples the same mask pixels through the general one.
  SkiaBitmap mask;
  ASSERT_TRUE(mask.allocPixels(SkiaConfig::a8, 9, 7));
  for (int32_t y = 0; y < 7; ++y) {
    for (int32_t x = 0; x < 9; ++x)
      mask.row(y)[x] = uint8_t((x * 37 + y * 91) % 7 == 0 ? 255 : (x * 53 + y * 29) % 256);
  }
  // Makes sure a pixel without cover sits in the middle of the mask, beside full and partial ones,
  // so that each kind of blending is met.
  mask.row(3)[4] = 0;
  struct Case {
    const char* name;
    uint32_t colour;
    uint8_t alpha;
    // The mask lands on columns 6..14 and rows 4..10. The rectangle cuts off column 14 and rows 9
    // and 10; the turned square adds partial covers of its own, which have to combine with the
    // mask's.
    int clip;  // 0 none, 1 a rectangle, 2 a turned square (a coverage mask)
  } cases[] = {{"black", 0xFF000000u, 255, 0},  {"colour", 0xFF3366CCu, 255, 0},
               {"half", 0xFF3366CCu, 128, 0},   {"clipped", 0xFF000000u, 255, 1},
               {"masked", 0xFF993300u, 255, 2}, {"masked half", 0xFF000000u, 200, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint16_t> got, want;
    for (int pass = 0; pass < 2; ++pass) {
      make(SkiaConfig::rgb565, 24, 20);
      for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 24; ++x) {
          // Pixels on every third diagonal keep the white from make and the others get varied
          // values, so blending is tried over many backgrounds.
          if ((x + y) % 3 != 0)
            reinterpret_cast<uint16_t*>(bm.row(y))[x] = uint16_t(x * 2731 + y * 977);
        }
      }
      SkiaCanvas canvas(&bm);
      if (c.clip == 1) canvas.clipRect(SkiaRect::make(5, 3, 14, 9));
      if (c.clip == 2) {
        SkiaPath turned;
        turned.moveTo(10, 1);
        turned.lineTo(17, 8);
        turned.lineTo(10, 15);
        turned.lineTo(3, 8);
        turned.close();
        canvas.clipPath(turned, SkiaClipOp::intersect, true);
      }
      // The hair lasts only in double precision. A float near 6 moves in steps of about 4.8e-7 and
      // would round it away, and both passes would then make the very same draw.
      const double hair = pass == 0 ? 0 : 1e-7;
      ASSERT_TRUE(
          canvas.drawBitmap(mask, SkiaMatrix::translate(6 + hair, 4 + hair), c.alpha, c.colour));
      std::vector<uint16_t>& out = pass == 0 ? got : want;
      for (int32_t y = 0; y < 20; ++y) {
        const uint16_t* row = reinterpret_cast<const uint16_t*>(bm.row(y));
        // The rows are copied out because the next pass calls make on the same bitmap and wipes
        // it.
        out.insert(out.end(), row, row + 24);
      }
    }
    EXPECT_EQ(got, want);
  }
}

}  // namespace
