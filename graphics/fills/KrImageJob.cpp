/*
 * Renders one band of a stretched image through either an affine or a perspective interpolator.
 * Both entry points check their inputs, build the interpolator and pass it to a shared template,
 * which sets up the generator and runs the renderer. The template dereferences the painter without
 * a test, so it may be called only after those checks.
 */
#include "graphics/fills/KrImageJob.h"

#include <agg_scanline_p.h>
#include <agg_span_allocator.h>

#include "graphics/fills/KrFillBand.h"
#include "graphics/fills/KrFillPipeline.h"
#include "graphics/sources/KrImageSpanGen.h"
#include "graphics/geometry/KrProjective.h"
#include "graphics/raster/KrRasterContext.h"
#include "graphics/sources/KrSpanInterpolator.h"

namespace {

template <class Interpolator>
void runImageBand(const KrFillJob& job, const KrFillBand& band, Interpolator& interpolator,
                  bool perspective) {
  KrRasterContext& ctx = *job.painter;
  agg::scanline_p8 sl;
  if (!KrPrepareScanline(ctx.m_rasterizer, sl)) return;
  KrImageSpanGen<Interpolator> gen(band.accessor, &interpolator);
  // This is the top row of the whole shape, not job.firstRow, so it does not depend on which rows
  // this band draws.
  gen.m_nFirstScanRow = ctx.m_rasterizer.minY();
  gen.m_nDestX = band.destX;
  gen.m_nDestY = band.destY;
  gen.m_nDestWidth = band.destWidth;
  gen.m_nDestHeight = band.destHeight;
  gen.m_bTransformed = (perspective || (band.imageFlags & 1)) ? 1 : 0;
  gen.m_bMirrorX = (band.imageFlags & 2) ? 1 : 0;
  gen.m_dScaleX = band.scaleX;
  gen.m_dScaleY = band.scaleY;
  gen.m_nGlobalAlpha = static_cast<uint8_t>(band.constantAlpha & 255);
  agg::span_allocator<agg::rgba8> alloc;
  if (ctx.m_bDraftQuality) {
    KrImageSpanGenNearest<Interpolator> nearest{&gen};
    renderScanlinesGeneratedRange(ctx.m_rasterizer, sl, ctx.m_renderer, alloc, nearest,
                                  job.firstRow, job.endRow);
    return;
  }
  // The smooth sampler needs this step after the fields above are set; the nearest path has
  // already returned without it.
  gen.prepare(band.destX, band.destY, band.destWidth, band.destHeight);
  KrImageSpanGenSmooth<Interpolator> smooth{&gen};
  renderScanlinesGeneratedRange(ctx.m_rasterizer, sl, ctx.m_renderer, alloc, smooth, job.firstRow,
                                job.endRow);
}

// The order matters: each pointer is tested before the next test reads through it.
bool usable(const KrFillJob& job, const KrFillBand& band) {
  return job.painter != nullptr && band.accessor != nullptr && band.accessor->view != nullptr &&
         band.accessor->view->pixels != nullptr;
}

}  // namespace

void renderImageJob(const KrFillJob& job, const KrFillBand& band) {
  if (!usable(job, band) || band.imageTransform == nullptr) return;
  KrLinearInterpolator interpolator(*band.imageTransform);
  runImageBand(job, band, interpolator, false);
}

void renderImageJobPerspective(const KrFillJob& job, const KrFillBand& band) {
  if (!usable(job, band) || band.perspectiveTransform == nullptr) return;
  const KrProjectiveMatrix& t = *band.perspectiveTransform;
  // The matrix is passed in groups of three: the factors of x, the factors of y, then the constant
  // terms.
  KrPerspectiveInterpolator interpolator({t.sx, t.shy, t.w0, t.shx, t.sy, t.w1, t.tx, t.ty, t.w2});
  runImageBand(job, band, interpolator, true);
}
