/*
 * Fills the stroke outline held in the context's scan converter with what the pen carries: a
 * colour, a gradient, a repeated image, or an image drawn along collected lines. fillOutlineWith
 * handles the cases that draw no pixels, prepares the writer, picks one painter and then resets
 * the shape state. The helpers rely on that: several return early with the outline still loaded,
 * so calling one directly leaves both the preparation and the reset to the caller.
 */
#include "graphics/painter/KrPenPaintDriver.h"

#include <agg_pattern_filters_rgba.h>
#include <agg_rasterizer_outline_aa.h>
#include <agg_renderer_outline_image.h>
#include <agg_span_allocator.h>

#include <cmath>
#include <memory>
#include <new>
#include <utility>

#include "common/context/KrHeap.h"
#include "graphics/fills/KrFillBand.h"
#include "graphics/fills/KrFillJob.h"
#include "graphics/fills/KrFillPipeline.h"
#include "graphics/painter/KrGradientSetup.h"
#include "graphics/sources/KrPatternSpanGen.h"
#include "graphics/painter/KrPen.h"
#include "graphics/sources/KrPenPatternSource.h"
#include "graphics/raster/KrRasterContext.h"

void KrPenPaintDriver::fillOutlineWith(KrRasterContext& ctx, const Pen& pen, agg::scanline_p8& sl,
                                       double x1, double y1, double x2, double y2) {
  try {
    // The outline still counts towards the context's bounds here, but no pixel is written. The
    // merge has to precede the reset, which discards the outline.
    if (ctx.m_nFlags & KrRasterContext::kFlagBoundsOnly) {
      ctx.mergeBounds();
      ctx.m_rasterizer.reset();
      return;
    }
    if (!ctx.attached()) {
      ctx.m_rasterizer.reset();
      return;
    }
    ctx.prepareWriter(false, nullptr);
    // The order of the tests matters: a line-pattern pen also has a pattern view, so testing for
    // the view alone first would send it to paintPattern and leave its collected path unused.
    if (pen.hasPatternView && pen.collectsPath) {
      paintLinePattern(ctx, pen);
    } else if (pen.imageKind == kImageKindGradient) {
      paintGradient(ctx, pen, sl, x1, y1, x2, y2);
    } else if (pen.hasPatternView) {
      paintPattern(ctx, pen, sl);
    } else {
      const agg::rgba8 colour(pen.red, pen.green, pen.blue, pen.alpha);
      renderScanlinesSolid(ctx.m_rasterizer, sl, ctx.m_renderer, colour);
    }
    ctx.resetShapeState(false);
  } catch (const std::bad_alloc&) {
    ctx.resetShapeState(false);
  }
}

namespace {

// What agg::renderer_outline_image needs of a base renderer.
struct OutlineTarget {
  using color_type = agg::rgba8;
  KrBaseRenderer* ren;
  // The cover arguments are dropped and full cover 255 is passed on, so the alpha in the colours
  // alone decides how the line's edges blend.
  void blend_color_hspan(int x, int y, unsigned len, const color_type* colors, const uint8_t*,
                         uint8_t = 255) {
    ren->blendColorHSpan(x, y, static_cast<int>(len), colors, nullptr, 255, false);
  }
  void blend_color_vspan(int x, int y, unsigned len, const color_type* colors, const uint8_t*,
                         uint8_t = 255) {
    ren->blendColorVSpan(x, y, static_cast<int>(len), colors, nullptr, 255);
  }
};

struct TableFree {
  void operator()(agg::rgba8* t) const { KrFree(t); }
};

int32_t truncBox(double v) {
  // NaN is unequal to itself and becomes 0. The limits are tested before the cast because
  // converting an out-of-range double to an integer is undefined. In range the fraction is
  // dropped: 2.9 gives 2 and -2.9 gives -2.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483647.0) return -INT32_MAX;
  return static_cast<int32_t>(v);
}

}  // namespace

void KrPenPaintDriver::paintLinePattern(KrRasterContext& ctx, const Pen& pen) {
  KrImageView* view = pen.source != nullptr ? pen.source->patternView() : nullptr;
  agg::path_storage* path = pen.collected;
  if (view == nullptr || path == nullptr || view->bitsPerPixel != 16 || view->width < 1 ||
      view->height < 1) {
    // The path is emptied on failure too, otherwise these lines would still be in it when the next
    // stroke is collected.
    if (path != nullptr) path->remove_all();
    return;
  }
  using Pattern = agg::line_image_pattern<agg::pattern_filter_bilinear_rgba8>;
  // The AGG pattern keeps a pointer to this filter, so the filter must be declared first and
  // outlive it.
  agg::pattern_filter_bilinear_rgba8 filter;
  Pattern pattern(filter);
  KrPenPatternSource source(view, view);
  pattern.create(source);
  OutlineTarget target{&ctx.m_renderer};
  agg::renderer_outline_image<OutlineTarget, Pattern> ren(target, pattern);
  ren.start_x(0);
  ren.scale_x(1.0);
  agg::rasterizer_outline_aa<agg::renderer_outline_image<OutlineTarget, Pattern>> ras(ren);
  ras.line_join(agg::outline_miter_accurate_join);
  ras.round_cap(false);
  path->rewind(0);
  double x, y;
  unsigned cmd;
  while ((cmd = path->vertex(&x, &y)) != agg::path_cmd_stop) ras.add_vertex(x, y, cmd);
  // AGG draws a polyline when the next move-to or end-poly arrives, so the last one needs this
  // flush; false leaves it open.
  ras.render(false);
  path->remove_all();
}

void KrPenPaintDriver::paintGradient(KrRasterContext& ctx, const Pen& pen, agg::scanline_p8& sl,
                                     double x1, double y1, double x2, double y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  KrPen* p = pen.source;
  if (p == nullptr || KrGradientSetup::degenerate(x1, y1, x2, y2)) {
    ctx.m_rasterizer.reset();
    return;
  }
  if (ctx.m_bDraftQuality) {
    uint8_t r, g, b, a;
    p->gradientColor(&r, &g, &b, &a);
    renderScanlinesSolid(ctx.m_rasterizer, sl, ctx.m_renderer, agg::rgba8(r, g, b, a));
    // Bounds come from the loaded outline, so they are merged before the reset below.
    if (ctx.m_nFlags & KrRasterContext::kFlagMergeBounds) ctx.mergeBounds();
    ctx.m_rasterizer.reset();
    return;
  }
  int32_t length = 0;
  std::unique_ptr<agg::rgba8, TableFree> table(
      p->gradientTable(&length, truncBox(x1), truncBox(y1), truncBox(x2), truncBox(y2)));
  if (!table || length < 1) return;  // nothing painted (the caller resets)
  KrGradientSetup setup;
  KrGradientSetup::Input in;
  in.gradient = &p->m_gradient;
  in.pen = true;
  in.rotation = pen.rotation;
  in.mirror = pen.mirror;
  in.angle9 = static_cast<int16_t>(p->m_gradient.m_nAngle);
  if (!setup.fitBox(in, x1, y1, x2, y2) || !setup.build(in)) return;
  // The band holds bare pointers to the local setup's transform and to the table, so both must
  // stay alive until KrFillBand::run returns.
  KrFillBand band;
  band.gradientKind = p->m_gradient.m_nKind;
  band.gradientSubkind = p->m_gradient.m_nSubkind;
  band.transform = &setup.transform;
  band.table = table.get();
  band.tableSize = length;
  band.a = setup.a;
  band.b = setup.b;
  band.c = setup.c;
  band.d = setup.d;
  band.gradientFlags = setup.flags;
  band.generatorKind = setup.generatorKind;
  // Pens paint on the calling thread only.
  KrCellRasterizer& ras = ctx.m_rasterizer;
  if (!ras.rewindScanlines()) return;
  KrFillJob job;
  job.kind = KrFillJob::kGradient;
  job.firstRow = ras.minY();
  job.endRow = KrShapeEndRow(ras);
  job.painter = &ctx;
  job.band = &band;
  KrFillBand::run(job, band);
}

void KrPenPaintDriver::paintPattern(KrRasterContext& ctx, const Pen& pen, agg::scanline_p8& sl) {
  KrImageView* view = pen.source != nullptr ? pen.source->patternView() : nullptr;
  if (view == nullptr) return;
  int32_t ox = 0, oy = 0;
  // Half the width, with odd widths rounded up: 3 gives 2 and 4 gives 2. Kind 6 shifts the
  // pattern's origin vertically and kind 7 horizontally, so with current y 100 and width 3 a kind
  // 6 pattern starts at 98; other kinds keep origin 0, 0.
  const double half = std::trunc(0.5 + pen.source->m_nWidth * 0.5);
  if (pen.imageKind == 6) oy = truncBox(pen.currentY - half);
  if (pen.imageKind == 7) ox = truncBox(pen.currentX - half);
  KrPatternSpanGen gen(view, ox, oy, ctx.m_nConstantAlpha);
  agg::span_allocator<agg::rgba8> alloc;
  renderScanlinesGenerated(ctx.m_rasterizer, sl, ctx.m_renderer, alloc, gen);
}
