/*
 * Fills the rasterizer's current shape with a tiled image, one band of rows at a time. The band's
 * placement, mirroring, scale, tile origin and alpha are copied into one image generator, and a
 * thin wrapper around it chooses the sampling family. Only the wrapper is passed to the renderer,
 * and it points back to the generator, so the generator has to be fully set up first.
 */
#include "graphics/fills/KrImageFill.h"

#include <agg_scanline_p.h>
#include <agg_span_allocator.h>

#include "graphics/fills/KrFillBand.h"
#include "graphics/fills/KrFillPipeline.h"
#include "graphics/sources/KrImageSpanGen.h"
#include "graphics/raster/KrRasterContext.h"
#include "graphics/sources/KrSpanInterpolator.h"

void KrImageFill::runBand(const KrFillJob& job, const KrFillBand& band) {
  if (job.painter == nullptr || band.source == nullptr || band.source->pixels == nullptr) return;
  KrRasterContext& ctx = *job.painter;
  agg::scanline_p8 sl;
  if (!KrPrepareScanline(ctx.m_rasterizer, sl)) return;
  const agg::trans_affine identity;
  // Without an image transform the identity is used; it is declared first so that it outlives the
  // interpolator.
  KrLinearInterpolator interpolator(band.imageTransform ? *band.imageTransform : identity);
  KrImageAccessor accessor(band.source, true);
  KrImageSpanGen<KrLinearInterpolator> gen(&accessor, &interpolator);
  gen.m_nDestX = band.destX;
  gen.m_nDestY = band.destY;
  gen.m_nDestWidth = band.destWidth;
  gen.m_nDestHeight = band.destHeight;
  // Each flag bit is reduced to exactly 1 or 0, so a set bit of value 8 is stored as 1.
  gen.m_bTransformed = (band.imageFlags & 1) ? 1 : 0;
  gen.m_bMirrorX = (band.imageFlags & 2) ? 1 : 0;
  gen.m_bMirrorY = (band.imageFlags & 8) ? 1 : 0;
  gen.m_dScaleX = band.scaleX;
  gen.m_dScaleY = band.scaleY;
  gen.m_nTileFlip = band.tileFlip;
  gen.m_nTileOffsetX = band.tileOriginX;
  gen.m_nTileOffsetY = band.tileOriginY;
  // Only the low eight bits count: 255 stays 255, while 256 becomes 0.
  gen.m_nGlobalAlpha = static_cast<uint8_t>(band.constantAlpha & 255);
  agg::span_allocator<agg::rgba8> alloc;
  if (ctx.m_bDraftQuality) {
    KrImageSpanGenRepeated<KrLinearInterpolator> repeated{&gen};
    renderScanlinesGeneratedRange(ctx.m_rasterizer, sl, ctx.m_renderer, alloc, repeated,
                                  job.firstRow, job.endRow);
  } else {
    KrImageSpanGenTiled<KrLinearInterpolator> tiled{&gen};
    renderScanlinesGeneratedRange(ctx.m_rasterizer, sl, ctx.m_renderer, alloc, tiled, job.firstRow,
                                  job.endRow);
  }
}
