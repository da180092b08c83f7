/*
 * Sends outlines through the cell rasterizer, the scanline renderers and the brush and pen fill
 * drivers, then checks single RGB565 pixels of the target. CoverageTest builds outlines and sweeps
 * them itself, so coverage, fill rules and clipping show on their own; DriverTest reuses its
 * helpers but hands the loaded rasterizer to a driver. Rasterizer and renderer live in one
 * context, so settings and pixels left by one draw are still there for the next until the test
 * resets or clears them. Separate tests cover the time-slice guard and a heap that cannot grow.
 */
#include <agg_ellipse.h>
#include <agg_image_filters.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/records/KrThreadState.h"
#include "graphics/geometry/KrTimeSliceGuard.h"
#include "graphics/painter/KrBrushFillDriver.h"
#include "graphics/raster/KrCellRasterizer.h"
#include "graphics/fills/KrFillPipeline.h"
#include "graphics/painter/KrPen.h"
#include "graphics/painter/KrPenPaintDriver.h"
#include "graphics/sources/KrGradientStop.h"
#include "graphics/KrRasterFixture.h"
#include "platform/BMemory.h"

namespace {

using W = KrPixelWriter565;

// A fill runs unsliced (the thread's time-sliced flag cleared and given
// back afterwards) unless the engine's mode flag 0x4000 keeps it sliced.
TEST(FillTimeSlicing, AFillRunsUnslicedUnlessTheModeFlagKeepsSlices) {
  for (const uint16_t flags : {uint16_t{0}, uint16_t{0x4000}}) {
    SCOPED_TRACE(flags);
    KrEngineContext ctx;
    KrSetContext(&ctx);
    // The mode flags and the thread's byte are both set before the guard is built, because the
    // guard's effect depends on them. The byte starts at 1 so that clearing it and giving it back
    // both show.
    ctx.m_nModeFlags = flags;
    KrThreadState* state = KrFindThreadState(&ctx);
    ASSERT_NE(state, nullptr);
    state->m_bTimeSliced = 1;
    {
      // With flags 0 the byte reads 0 inside this scope; with 0x4000 it stays 1. Leaving the scope
      // must give 1 in both cases.
      KrTimeSliceGuard guard;
      EXPECT_EQ(state->m_bTimeSliced, flags != 0 ? 1 : 0);
    }
    EXPECT_EQ(state->m_bTimeSliced, 1);
    // The context is a local of this loop pass, so it is unhooked before it goes out of scope.
    KrSetContext(nullptr);
  }
}

// Renders whatever is in the converter in white (alpha 255) over black and
// answers the coverage of each pixel (the blend weight, recovered from red).
class CoverageTest : public KrRasterFixture {
 protected:
  // Adds one closed rectangle and leaves any earlier outline in place, so several calls build a
  // compound shape. The flag only changes the order of the corners, which flips the sign of the
  // winding number; the fill-rule test uses that to cut holes.
  void addRect(double x1, double y1, double x2, double y2, bool clockwise = true) {
    KrCellRasterizer& r = m_ctx->m_rasterizer;
    r.moveTo(x1, y1);
    if (clockwise) {
      r.lineTo(x2, y1);
      r.lineTo(x2, y2);
      r.lineTo(x1, y2);
    } else {
      r.lineTo(x1, y2);
      r.lineTo(x2, y2);
      r.lineTo(x2, y1);
    }
    r.closePolygon();
  }
  // Sweeps the outline without emptying the rasterizer. A test that renders a second, separate
  // outline has to call reset() or resetClip() in between.
  void render(agg::rgba8 colour = agg::rgba8(255, 255, 255, 255)) {
    agg::scanline_p8 sl;
    renderScanlinesSolid(m_ctx->m_rasterizer, sl, m_ctx->m_renderer, colour);
  }
  // Pixel value a white fill of this coverage gives over black.
  static uint16_t white(uint32_t cover) { return fillBlend(0, 255, 255, 255, 255, cover); }
};

// Edges on whole pixels leave no partial coverage, so smooth and aliased rendering must agree:
// columns and rows 10 to 19 are full, and 20 is untouched because the far edge is exclusive.
TEST_F(CoverageTest, PixelAlignedRectangleBothModes) {
  for (bool aliased : {false, true}) {
    clear(0);
    m_ctx->m_rasterizer.reset();
    m_ctx->m_rasterizer.setAliased(aliased);
    addRect(10.0, 10.0, 20.0, 20.0);
    render();
    EXPECT_EQ(changedOutside(10, 10, 20, 20, 0), 0) << aliased;
    for (int y = 10; y < 20; ++y) {
      for (int x = 10; x < 20; ++x) ASSERT_EQ(px(x, y), 0xFFFF) << x << "," << y;
    }
  }
}

// An edge at 10.5 covers half of pixel 10, which is 0.5 x 256 = 128. The far edge at 20.5 reaches
// half into pixel 20, so eleven columns change although the shape is ten wide.
TEST_F(CoverageTest, HalfPixelEdges) {
  clear(0);
  addRect(10.5, 10.5, 20.5, 20.5);
  render();
  EXPECT_EQ(px(15, 15), 0xFFFF);
  EXPECT_EQ(px(10, 15), white(128));  // edge
  EXPECT_EQ(px(20, 15), white(128));
  EXPECT_EQ(px(15, 10), white(128));
  // A corner pixel is half covered in both directions: 0.5 x 0.5 x 256 = 64.
  EXPECT_EQ(px(10, 10), white(64));  // corner
  EXPECT_EQ(px(20, 20), white(64));
  EXPECT_EQ(changedOutside(10, 10, 21, 21, 0), 0);

  clear(0);
  m_ctx->m_rasterizer.reset();
  m_ctx->m_rasterizer.setAliased(true);  // set after the edges: still aliased
  addRect(10.5, 10.5, 20.5, 20.5);
  m_ctx->m_rasterizer.setAliased(true);
  render();
  // In aliased mode the same half-pixel shape gives exactly ten full columns, 10 to 19. Pixel 20,
  // half covered in the smooth pass, is not painted at all.
  EXPECT_EQ(changedOutside(10, 10, 20, 20, 0), 0);
  EXPECT_EQ(px(10, 10), 0xFFFF);
  EXPECT_EQ(px(19, 19), 0xFFFF);
}

// Two rectangles of the same direction give the inner area winding number 2: non-zero fills it,
// even-odd leaves it open. With the inner one reversed the numbers cancel to 0, which is a hole
// under both rules.
TEST_F(CoverageTest, FillRulesAndHoles) {
  struct Case {
    agg::filling_rule_e rule;
    bool innerReversed;
    bool holeFilled;
  } cases[] = {{agg::fill_non_zero, false, true},
               {agg::fill_even_odd, false, false},
               {agg::fill_non_zero, true, false},
               {agg::fill_even_odd, true, false}};
  for (const Case& c : cases) {
    clear(0);
    m_ctx->m_rasterizer.reset();
    m_ctx->m_rasterizer.setFillRule(c.rule);
    addRect(4, 4, 30, 30);
    addRect(10, 10, 20, 20, !c.innerReversed);
    render();
    EXPECT_EQ(px(5, 5), 0xFFFF);
    EXPECT_EQ(px(15, 15), c.holeFilled ? 0xFFFF : 0) << c.rule << c.innerReversed;
    EXPECT_EQ(px(25, 25), 0xFFFF);
  }
}

TEST_F(CoverageTest, CoverageModes) {
  // Mode 1 squares the coverage and scales it back: 128 x 128 / 255 = 64, while 255 stays 255.
  // Mode 2 is a hard step, with 111 the last value that gives nothing and 112 the first that gives
  // full coverage.
  EXPECT_EQ(KrCellRasterizer::coverageTable(1, 128), 64);
  EXPECT_EQ(KrCellRasterizer::coverageTable(1, 255), 255);
  EXPECT_EQ(KrCellRasterizer::coverageTable(2, 111), 0);
  EXPECT_EQ(KrCellRasterizer::coverageTable(2, 112), 255);
  clear(0);
  m_ctx->m_rasterizer.setCoverageMode(KrCellRasterizer::kCoverageSquare);
  // Column 10 is half covered, so 128 goes through the squaring table and comes out as 64.
  addRect(10.5, 10, 20, 20);
  render();
  EXPECT_EQ(px(10, 12), white(64));
  clear(0);
  m_ctx->m_rasterizer.reset();
  m_ctx->m_rasterizer.setCoverageMode(KrCellRasterizer::kCoverageThreshold);
  addRect(10.5625, 10, 20.5625, 20);  // edge coverage 112 on the left, 144 right
  render();
  EXPECT_EQ(px(10, 12), 0xFFFF);
  clear(0);
  m_ctx->m_rasterizer.reset();
  m_ctx->m_rasterizer.setCoverageMode(KrCellRasterizer::kCoverageThreshold);
  // 0.5664 x 256 = 144.998 has to round to 145, not truncate to 144, for the pixel to keep 256 -
  // 145 = 111 and fall under the threshold.
  addRect(10.5664, 10, 20, 20);  // 111: dropped
  render();
  EXPECT_EQ(px(10, 12), 0);
}

// With moveTo ignored, all six points form one polygon. At x = 12.5 its joining edge lies at y =
// 17.5 and its closing edge, from (30, 40) to (2, 2), at y = 16.25, so pixel (12, 16) lies partly
// between them.
TEST_F(CoverageTest, MoveToIgnoredChainsSubpaths) {
  clear(0);
  KrCellRasterizer& r = m_ctx->m_rasterizer;
  r.setMoveToIgnored(true);
  r.moveTo(2, 2);
  r.lineTo(10, 2);
  r.lineTo(2, 10);
  r.moveTo(30, 30);  // ignored: the chain runs on to (30, 30)
  r.lineTo(40, 30);
  r.lineTo(30, 40);
  render();
  // The joining line makes the shape cover pixels between the triangles.
  EXPECT_NE(px(12, 16), 0);
  clear(0);
  // The second half never calls setMoveToIgnored(false); it relies on reset() to make moveTo start
  // new subpaths again.
  r.reset();
  r.moveTo(2, 2);
  r.lineTo(10, 2);
  r.lineTo(2, 10);
  r.moveTo(30, 30);
  r.lineTo(40, 30);
  r.lineTo(30, 40);
  render();
  EXPECT_EQ(px(12, 16), 0);
}

TEST_F(CoverageTest, OutlinesOutsideTheClipBox) {
  KrCellRasterizer& r = m_ctx->m_rasterizer;
  r.resetClip(0, 10, 64, 20);
  addRect(5, 0, 30, 8);    // above
  addRect(5, 30, 30, 40);  // below
  // The float bounds still hold their empty values, minimum at FLT_MAX and maximum at -FLT_MAX, so
  // outlines wholly above or below the clip rows must not grow them.
  EXPECT_EQ(r.floatMinX(), FLT_MAX);
  EXPECT_EQ(r.floatMaxY(), -FLT_MAX);
  render();
  EXPECT_EQ(changedCount(), 0);
  // A clip box with negative corners starts at 0.
  r.resetClip(-20, -20, 10, 10);
  addRect(-50, -50, 50, 50);
  render();
  EXPECT_EQ(changedOutside(0, 0, 10, 10), 0);
  EXPECT_EQ(px(0, 0), 0xFFFF);
  EXPECT_EQ(px(9, 9), 0xFFFF);
}

// Feeds infinities, NaN, values beyond the int range and reversed corners. The loop does not fix
// what is painted, only that no pixel outside the clip box changes, since a NaN corner has no
// meaningful shape.
TEST_F(CoverageTest, HostileCoordinatesStayInside) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double cases[][4] = {{-1e9, -1e9, 1e9, 1e9}, {1e300, 5, -1e300, 40},
                             {nan, 0, 30, 30},       {5, 5, inf, 20},
                             {-inf, -inf, inf, inf}, {2147483647.0, -2147483648.0, 3, 3},
                             {1e7, 1e7, 2e7, 2e7},   {-5e6, 20, 5e6, 20.5}};
  for (bool aliased : {false, true}) {
    for (const auto& c : cases) {
      m_ctx->m_rasterizer.reset();
      m_ctx->m_rasterizer.setAliased(aliased);
      // The renderer's clip box includes its last column and row, while changedOutside takes
      // exclusive ends; 39 and 29 here match 40 and 30 below.
      m_ctx->m_renderer.setClipBox(8, 8, 39, 29);
      clear(kBackground);
      addRect(c[0], c[1], c[2], c[3]);
      // Adds a NaN point after the polygon is closed, so a bad vertex also arrives outside a
      // regular outline.
      m_ctx->m_rasterizer.lineTo(nan, nan);
      render();
      EXPECT_EQ(changedOutside(8, 8, 40, 30), 0) << c[0] << " " << c[1];
    }
  }
  // A huge rectangle covers the clip box exactly.
  m_ctx->m_rasterizer.reset();
  clear(kBackground);
  // The clip box from the last loop pass is still set on the renderer, so this fill must reach
  // both of its corners and stop there.
  addRect(-1e12, -1e12, 1e12, 1e12);
  render();
  EXPECT_EQ(changedOutside(8, 8, 40, 30), 0);
  EXPECT_EQ(px(8, 8), 0xFFFF);
  EXPECT_EQ(px(39, 29), 0xFFFF);
}

TEST_F(CoverageTest, GeneratorThatRefusesLeavesPixels) {
  struct Stripes {
    // Returning false drops the whole span, here every odd row. On even rows the alpha depends on
    // x + i, the absolute column, so the stripes do not shift with the place where a span starts.
    bool generate(agg::rgba8* colours, int x, int y, unsigned n) {
      if (y % 2) return false;
      for (unsigned i = 0; i < n; ++i) colours[i] = agg::rgba8(0, 0, 255, (x + i) % 2 ? 0 : 255);
      return true;
    }
  } gen;
  addRect(0, 0, 8, 4);
  agg::scanline_p8 sl;
  agg::span_allocator<agg::rgba8> alloc;
  renderScanlinesGenerated(m_ctx->m_rasterizer, sl, m_ctx->m_renderer, alloc, gen);
  EXPECT_EQ(px(0, 0), 0x001F);
  EXPECT_EQ(px(1, 0), kBackground);  // colour alpha 0
  EXPECT_EQ(px(0, 1), kBackground);  // span refused
  EXPECT_EQ(px(2, 2), 0x001F);
}

// A driver call empties the rasterizer, so the outline has to be added again before each fill,
// even when the same shape is painted twice.
class DriverTest : public CoverageTest {};

TEST_F(DriverTest, BrushFillUsesColourAlphaTimesCoverage) {
  clear(0x0841);
  // Brush fills take their opacity from the context's constant alpha: column 10 is blended with
  // alpha 200 and coverage 128, the inside with alpha 200 and coverage 255.
  m_ctx->m_nConstantAlpha = 200;
  addRect(10.5, 10, 20, 20);
  agg::scanline_p8 sl;
  KrBrushFillDriver::Brush brush;
  brush.red = 200;
  brush.green = 40;
  brush.blue = 90;
  KrBrushFillDriver::fillOutline(*m_ctx, brush, sl, 20, 20, 10, 10, false);  // reversed box
  EXPECT_EQ(px(10, 12), fillBlend(0x0841, 200, 40, 90, 200, 128));
  EXPECT_EQ(px(15, 12), fillBlend(0x0841, 200, 40, 90, 200, 255));
  EXPECT_FALSE(m_ctx->m_rasterizer.hasEdges());  // reset on return
}

TEST_F(DriverTest, BrushFillDegenerateAndBoundsOnly) {
  agg::scanline_p8 sl;
  KrBrushFillDriver::Brush brush;
  // The box passed to the driver decides here, not the outline: the rasterizer holds a paintable
  // square, yet a box without width or height, or one ending at 0, paints nothing. The outline
  // must still be dropped, or it would join the next fill.
  const double boxes[][4] = {{10, 10, 10, 20}, {10, 10, 20, 10}, {-10, 5, 0, 20}, {5, -10, 20, 0}};
  for (const auto& b : boxes) {
    addRect(10, 10, 20, 20);
    KrBrushFillDriver::fillOutline(*m_ctx, brush, sl, b[0], b[1], b[2], b[3], false);
    EXPECT_EQ(changedCount(), 0);
    EXPECT_FALSE(m_ctx->m_rasterizer.hasEdges());
  }
  m_ctx->m_nFlags = KrRasterContext::kFlagBoundsOnly;
  // The outline ends at 15.5 but the box passed in ends at 15. The updated area must report 15.5,
  // so it is measured from the outline.
  addRect(3, 4, 15.5, 9);
  KrBrushFillDriver::fillOutline(*m_ctx, brush, sl, 3, 4, 15, 9, false);
  EXPECT_EQ(changedCount(), 0);
  float area[4];
  ASSERT_TRUE(m_ctx->updatedArea(area));
  EXPECT_FLOAT_EQ(area[0], 3);
  EXPECT_FLOAT_EQ(area[1], 4);
  EXPECT_FLOAT_EQ(area[2], 15.5);
  EXPECT_FLOAT_EQ(area[3], 9);
  // A gradient kind without a brush to read its gradient from is painted in
  // the brush's colour.
  m_ctx->m_nFlags = 0;
  brush.kind = KrBrushFillDriver::kGradient;
  addRect(3, 4, 15, 9);
  KrBrushFillDriver::fillOutline(*m_ctx, brush, sl, 3, 4, 15, 9, false);
  EXPECT_EQ(px(5, 6), KrPixelWriter565::pack(brush.red, brush.green, brush.blue));
  EXPECT_EQ(changedOutside(3, 4, 15, 9), 0);
}

TEST_F(DriverTest, PenPaintsWithItsOwnAlphaAndMixMode) {
  agg::scanline_p8 sl;
  KrPenPaintDriver::Pen pen;
  pen.red = 255;
  pen.alpha = 128;
  m_ctx->m_nConstantAlpha = 10;  // not used by pens
  m_ctx->m_nCoverageMapMode = 0;
  addRect(2, 2, 6, 6);
  // The all-zero box does not stop a solid pen: the outline alone decides what is painted.
  KrPenPaintDriver::fillOutlineWith(*m_ctx, pen, sl, 0, 0, 0, 0);
  EXPECT_EQ(px(3, 3), fillBlend(kBackground, 255, 0, 0, 128, 255));
  EXPECT_EQ(m_ctx->m_writer.mixMode(), W::kMixCopy);

  clear(kBackground);
  pen.alpha = 255;
  m_ctx->m_nMixMode = W::kMixXor;
  // XOR with pure red flips the red field, so the second pass has to bring the background back
  // exactly. That also leaves a clean target for the gradient check below.
  for (int pass = 0; pass < 2; ++pass) {
    addRect(2, 2, 6, 6);
    KrPenPaintDriver::fillOutlineWith(*m_ctx, pen, sl, 0, 0, 0, 0);
    EXPECT_EQ(px(3, 3), pass == 0 ? (kBackground ^ 0xF800) : kBackground);
  }
  EXPECT_EQ(changedCount(), 0);
  // A gradient pen with no source set and a flat box leaves the target as it was; there is no
  // fallback to the pen's own red.
  pen.imageKind = KrPenPaintDriver::kImageKindGradient;
  addRect(2, 2, 6, 6);
  KrPenPaintDriver::fillOutlineWith(*m_ctx, pen, sl, 0, 0, 0, 0);
  EXPECT_EQ(changedCount(), 0);
}

// The pen paths the driver picks by the pen: a bounds-only painter grows its
// updated area and paints nothing; a gradient pen paints only the gradient
// kinds pens know (not 6 or 7) and nothing over a flat box; a horizontal
// marker texture is centred on the current point's y, trunc (y - trunc (0.5 +
// width / 2)).
TEST_F(DriverTest, PenPathsByKind) {
  agg::scanline_p8 sl;
  KrPenPaintDriver::Pen solid;
  solid.red = 255;
  m_ctx->m_nFlags |= KrRasterContext::kFlagBoundsOnly;
  addRect(2, 3, 9, 7);
  KrPenPaintDriver::fillOutlineWith(*m_ctx, solid, sl, 0, 0, 0, 0);
  EXPECT_EQ(changedCount(), 0);
  EXPECT_FALSE(m_ctx->m_rasterizer.hasEdges());
  float area[4];
  ASSERT_TRUE(m_ctx->updatedArea(area));
  // The area only has to contain the outline's pixels, so these are one-sided limits and a
  // slightly larger area passes.
  EXPECT_LE(area[0], 2.f);
  EXPECT_LE(area[1], 3.f);
  EXPECT_GE(area[2], 8.f);
  EXPECT_GE(area[3], 6.f);
  m_ctx->m_nFlags &= static_cast<uint16_t>(~KrRasterContext::kFlagBoundsOnly);

  const KrGradientStop stops[] = {{0x0000FF, 0, 0, 0, 0}, {0xFF0000, 100, 0, 0, 0}};
  struct GradientCase {
    uint8_t kind;
    double box[4];
    bool paints;
  } gradients[] = {{1, {2, 2, 30, 20}, true},  {6, {2, 2, 30, 20}, false},
                   {7, {2, 2, 30, 20}, false}, {1, {2, 2, 2, 20}, false},
                   {1, {0, 0, 0, 0}, false}};
  for (const GradientCase& c : gradients) {
    clear(kBackground);
    KrPen pen(1, 1, 0);
    // The gradient object itself accepts kinds 6 and 7, so it is the pen driver that has to
    // decline them when painting.
    ASSERT_TRUE(pen.m_gradient.set(c.kind, 1, stops, 2, nullptr, nullptr)) << int(c.kind);
    pen.m_nImageKind = KrPenPaintDriver::kImageKindGradient;
    KrPenPaintDriver::Pen g;
    g.imageKind = KrPenPaintDriver::kImageKindGradient;
    g.source = &pen;
    addRect(2, 2, 30, 20);
    KrPenPaintDriver::fillOutlineWith(*m_ctx, g, sl, c.box[0], c.box[1], c.box[2], c.box[3]);
    EXPECT_EQ(changedCount() > 0, c.paints) << "kind " << int(c.kind) << " box " << c.box[2];
    EXPECT_FALSE(m_ctx->m_rasterizer.hasEdges());
  }

  // Two paintings of the marker texture with the same pattern origin are
  // alike; a pattern origin one pixel lower moves the marks.
  KrPen marker(1, 1, 0);
  ASSERT_TRUE(marker.setMarkerTexture(9, 0x0000FF, 6, 9, true));
  ASSERT_EQ(marker.m_nWidth, 9);
  ASSERT_NE(marker.patternView(), nullptr);
  // Fills the whole target with the marker for one current y and returns a copy of the pixels. The
  // copy takes w x h pixels in one run, which works because a 64-pixel RGB565 row is 128 bytes and
  // needs no padding.
  auto paint = [&](double currentY) {
    clear(kBackground);
    KrPenPaintDriver::Pen m;
    m.imageKind = 6;
    m.hasPatternView = true;
    m.source = &marker;
    m.currentY = currentY;
    addRect(0, 0, 64, 48);
    KrPenPaintDriver::fillOutlineWith(*m_ctx, m, sl, 0, 0, 0, 0);
    int32_t w = 0, h = 0;
    m_target->size(&w, &h);
    const auto* p = reinterpret_cast<const uint16_t*>(m_target->bits());
    return std::vector<uint16_t>(p, p + w * h);
  };
  const std::vector<uint16_t> at20 = paint(20.0);  // origin trunc (20 - 5) = 15
  // Makes sure the marker painted something; otherwise the comparisons below would pass on blank
  // targets.
  EXPECT_NE(at20, std::vector<uint16_t>(at20.size(), kBackground));
  // 20.3 - 5 and 20.99 - 5 both truncate to 15, so the picture is the same. 21.0 - 5 gives 16 and
  // shifts it by a row.
  EXPECT_EQ(paint(20.3), at20);
  EXPECT_EQ(paint(20.99), at20);
  EXPECT_NE(paint(21.0), at20);
  marker.m_nWidth = 11;  // trunc (0.5 + 5.5) = 6: origin 15 again at y 21
  EXPECT_EQ(paint(21.0), at20);
}

TEST_F(DriverTest, RegionMaskClipsFills) {
  // One byte per pixel, 255 in the left 32 columns and 0 in the rest, so a fill of the whole
  // target must stop at column 32.
  std::vector<uint8_t> mask(64 * 48, 0);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 32; ++x) mask[y * 64 + x] = 255;
  }
  ASSERT_TRUE(m_ctx->m_renderer.setMask(mask.data(), 64, 48));
  agg::scanline_p8 sl;
  KrBrushFillDriver::Brush brush;
  addRect(0, 0, 64, 48);
  KrBrushFillDriver::fillOutline(*m_ctx, brush, sl, 0, 0, 64, 48, false);
  EXPECT_EQ(changedOutside(0, 0, 32, 48), 0);
  EXPECT_EQ(px(31, 47), 0x0000);
}

TEST_F(DriverTest, EllipseThroughTheVertexSource) {
  agg::ellipse e(32, 24, 10, 10);
  m_ctx->m_rasterizer.addPath(e);
  agg::scanline_p8 sl;
  KrBrushFillDriver::Brush brush;
  // The box is the ellipse's own extent, 32 - 10 to 32 + 10 and 24 - 10 to 24 + 10. The check
  // below allows one more pixel on each side.
  KrBrushFillDriver::fillOutline(*m_ctx, brush, sl, 22, 14, 42, 34, true);
  EXPECT_EQ(px(32, 24), 0);
  EXPECT_EQ(px(22 - 1, 24), kBackground);
  EXPECT_EQ(changedOutside(21, 13, 43, 35), 0);
}

TEST_F(DriverTest, WidestTargetAcceptedAndWiderRefused) {
  makeTarget(16383, 2);
  EXPECT_TRUE(m_ctx->attached());
  // One edge-to-edge row: no coverage lost on the 16,383-pixel edges.
  addRect(0, 0, 16383, 1);
  agg::scanline_p8 sl;
  KrBrushFillDriver::Brush brush;
  brush.red = brush.green = brush.blue = 255;
  KrBrushFillDriver::fillOutline(*m_ctx, brush, sl, 0, 0, 16383, 1, false);
  for (int x = 0; x < 16383; ++x) ASSERT_EQ(px(x, 0), 0xFFFF) << x;
  EXPECT_EQ(px(100, 1), kBackground);
  // A diagonal across the whole width.
  clear(0);
  m_ctx->m_rasterizer.moveTo(0, 0);
  m_ctx->m_rasterizer.lineTo(16383, 0);
  m_ctx->m_rasterizer.lineTo(16383, 2);
  // No closePolygon follows: the left edge from (0, 2) back to (0, 0) is left for the fill to
  // close, and pixel (0, 1) depends on it.
  m_ctx->m_rasterizer.lineTo(0, 2);
  KrBrushFillDriver::fillOutline(*m_ctx, brush, sl, 0, 0, 16383, 2, false);
  EXPECT_EQ(px(0, 1), 0xFFFF);
  EXPECT_EQ(px(16382, 1), 0xFFFF);

  KrDib wide;
  // The bitmap itself can be created at this width; the limit of 16383 belongs to attach, and a
  // refused attach leaves the context with no target.
  ASSERT_EQ(wide.create(16384, 2, 16), 1);
  EXPECT_FALSE(m_ctx->attach(&wide));
  EXPECT_FALSE(m_ctx->attached());
  KrDib deep;
  ASSERT_EQ(deep.create(8, 2, 24), 1);
  EXPECT_FALSE(m_ctx->attach(&deep));
}

// The platform refuses every block while `g_refuse` is set, so the engine
// heap cannot grow: large requests answer null.
bool g_refuse = false;
void* RefusingAllocate(size_t size) { return g_refuse ? nullptr : std::malloc(size); }
// A refusal returns null without touching the old block, which stays valid as with std::realloc.
void* RefusingReallocate(void* block, size_t size) {
  return g_refuse ? nullptr : std::realloc(block, size);
}
// Freeing still works while allocation is refused, so code that unwinds can give its blocks back.
const BAllocator kRefusing = {RefusingAllocate, std::free, RefusingReallocate};

TEST_F(DriverTest, ExhaustedHeapDrawsNothingAndKeepsTheEngine) {
  // Warm up the converter's small tables, then leave no room for large blocks.
  addRect(1, 1, 3, 3);
  agg::scanline_p8 sl;
  KrBrushFillDriver::Brush brush;
  KrBrushFillDriver::fillOutline(*m_ctx, brush, sl, 1, 1, 3, 3, false);
  // The large target is made before the allocator is switched, since it needs memory of its own.
  makeTarget(2000, 1500);
  BSetAllocator(&kRefusing);
  g_refuse = true;
  const int32_t result = KrWithRecoveryPoint([&] {
    // Prebuilt AGG code allocates with operator new[]: it must reach the
    // engine heap (and fail there) rather than the C library.
    agg::image_filter_lut lut;
    struct Wide {
      // A radius of 1000 makes AGG ask for 2000 x 256 = 512,000 16-bit weights, about 1 MB, which
      // is too much for the room left in the heap.
      double radius() const { return 1000.0; }
      double calc_weight(double) const { return 1.0; }
    };
    EXPECT_THROW(lut.calculate(Wide(), false), std::bad_alloc);
    agg::ellipse e(1000, 750, 990, 740, 2000);
    m_ctx->m_rasterizer.addPath(e);
    KrBrushFillDriver::fillOutline(*m_ctx, brush, sl, 10, 10, 1990, 1490, true);
  });
  // Allocation is allowed again before the closing fill, which shows that the same context and
  // rasterizer still work after the failure.
  g_refuse = false;
  BSetAllocator(nullptr);
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(m_ctx->m_rasterizer.hasEdges());
  // Usable afterwards.
  addRect(0, 0, 4, 4);
  KrBrushFillDriver::fillOutline(*m_ctx, brush, sl, 0, 0, 4, 4, false);
  EXPECT_EQ(px(1, 1), 0);
}

}  // namespace
