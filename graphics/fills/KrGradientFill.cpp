/*
 * Draws one band of a gradient fill. The band's gradient kind selects a gradient function, a
 * distance range from d1 to d2 and a generator kind, which are all handed to one span generator.
 * The scanline renderer then pulls colours from that generator for the rows from firstRow to
 * endRow. No outline is added here, so the area covered is whatever the painter's rasterizer
 * already holds. The function objects are locals that the generator reaches by pointer, so they
 * have to outlive the render call.
 */
#include "graphics/fills/KrGradientFill.h"

#include <agg_scanline_p.h>
#include <agg_span_allocator.h>

#include <algorithm>
#include <cmath>

#include "graphics/fills/KrFillBand.h"
#include "graphics/fills/KrFillPipeline.h"
#include "graphics/sources/KrGradientFunction.h"
#include "graphics/sources/KrGradientSpanGen.h"
#include "graphics/raster/KrRasterContext.h"

namespace {

// NaN gives 0 and large values are clamped, because casting an out-of-range double to int32_t is
// undefined. For example, -3.7 gives -3 and 1e12 gives 2147483647. The lower bound is -INT32_MAX,
// so a result can be negated without overflow.
int32_t truncInt(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483647.0) return -INT32_MAX;
  return static_cast<int32_t>(v);
}

}  // namespace

void KrGradientFill::runBand(const KrFillJob& job, const KrFillBand& band) {
  if (job.painter == nullptr || band.transform == nullptr || band.table == nullptr ||
      band.tableSize < 1) {
    return;
  }
  KrRasterContext& ctx = *job.painter;
  const double x1 = band.a, y1 = band.b, x2 = band.c, y2 = band.d;
  const double hx = (x2 - x1) / 2, hy = (y2 - y1) / 2;
  bool generic = (band.gradientFlags & 1) != 0;
  const bool reversed = (band.gradientFlags & 2) != 0;

  KrGradientVertical vertical;
  KrGradientHorizontal horizontal;
  KrGradientSquare square;
  KrGradientRadial radial;
  KrGradientLine line3(x1, y1, x2, y2);
  KrGradientLine line4(x2, y1, x1, y2);
  KrGradientRectangle rectangle(x1, y1, x2, y2);
  // The larger half extent is the radius: a 100 by 60 box has hx 50, hy 30 and r 50.
  const double r = std::max(hx, hy);
  KrGradientRadialFocus focus(r, -hx / 3, -hy / 3);

  const KrGradientFunction* f = nullptr;
  double d1 = 0, d2 = 0;
  int kind = 0;
  int32_t params[4] = {0, 0, 0, 0};
  switch (band.gradientKind) {
    case 1:
      f = &vertical;
      d1 = y1;
      d2 = y2;
      kind = 1;
      break;
    case 2:
      f = &horizontal;
      d1 = x1;
      d2 = x2;
      kind = 2;
      break;
    case 3:
    case 4:
      f = band.gradientKind == 3 ? static_cast<const KrGradientFunction*>(&line3) : &line4;
      // The two diagonals have the same length, so one formula serves both kinds; a 30 by 40 box
      // gives 50. d1 stays 0.
      d2 = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
      kind = band.gradientKind;
      params[0] = truncInt(x2 - x1);
      break;
    case 5:
      params[0] = truncInt(x2 - x1);
      params[1] = truncInt(y2 - y1);
      params[2] = truncInt(x1);
      params[3] = truncInt(y1);
      if (band.gradientSubkind == 5) {
        f = &square;
        d2 = std::max(x2 - x1, y2 - y1) / 2;
        kind = 9;
      } else if (band.gradientSubkind == 6) {
        f = &square;
        d2 = std::max(x1, y1);
        kind = 0;
        generic = true;
      } else {
        f = &rectangle;
        d2 = std::min(x2 - x1, y2 - y1);
        kind = 8;
      }
      break;
    case 6:
    case 7:
      if (band.gradientKind == 6) {
        f = band.roundShape ? static_cast<const KrGradientFunction*>(&radial) : &square;
      } else {
        f = &focus;
      }
      d2 = r;
      kind = 0;
      // A box taller than wide forces the generic path whatever the flags say: 60 by 100 gives hx
      // 30 and hy 50.
      if (hx < hy) generic = true;
      break;
    case 8:
      f = &radial;
      // The range ends at the distance of (x1, y1) from the origin: (30, 40) gives 50, or 25 with
      // subkind 5.
      d2 = std::sqrt(x1 * x1 + y1 * y1);
      if (band.gradientSubkind == 5) {
        d2 /= 2;
        kind = 10;
      }
      params[0] = truncInt(x1);
      break;
    case 9:
      f = &horizontal;
      d1 = x1;
      d2 = x2;
      kind = band.gradientSubkind == 6 ? 7 : ((band.gradientFlags & 8) ? 6 : 5);
      params[0] = truncInt(y1);
      break;
    default:
      return;  // no gradient of this kind: nothing is drawn
  }
  // Zero also counts as an override; only a negative value keeps the kind derived above.
  if (band.generatorKind >= 0) kind = band.generatorKind;

  agg::scanline_p8 sl;
  if (!KrPrepareScanline(ctx.m_rasterizer, sl)) return;
  agg::span_allocator<agg::rgba8> alloc;
  KrLinearInterpolator interpolator(*band.transform);
  KrGradientSpanGen gen(&interpolator, f, band.table, band.tableSize, d1, d2);
  gen.m_bReversed = reversed ? 1 : 0;
  gen.m_bGeneric = generic ? 1 : 0;
  gen.m_nKind = static_cast<uint8_t>(kind);
  for (int i = 0; i < 4; ++i) gen.m_nParam[i] = params[i];
  renderScanlinesGeneratedRange(ctx.m_rasterizer, sl, ctx.m_renderer, alloc, gen, job.firstRow,
                                job.endRow);
}
