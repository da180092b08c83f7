/*
 * Fills the rasterizer's current shape with a repeated pattern for one band of rows, leaving
 * without drawing if the painter or the pattern pixels are absent or the scanline cannot be
 * prepared.
 */
#include "graphics/fills/KrPatternFill.h"

#include <agg_scanline_p.h>
#include <agg_span_allocator.h>

#include "graphics/fills/KrFillBand.h"
#include "graphics/fills/KrFillPipeline.h"
#include "graphics/sources/KrPatternSpanGen.h"
#include "graphics/raster/KrRasterContext.h"

void KrPatternFill::runBand(const KrFillJob& job, const KrFillBand& band) {
  if (job.painter == nullptr || band.source == nullptr || band.source->pixels == nullptr) return;
  KrRasterContext& ctx = *job.painter;
  agg::scanline_p8 sl;
  if (!KrPrepareScanline(ctx.m_rasterizer, sl)) return;
  // The alpha is cut to its low eight bits, so 256 would become 0.
  KrPatternSpanGen gen(band.source, band.tileOriginX, band.tileOriginY,
                       static_cast<uint8_t>(band.constantAlpha & 255));
  agg::span_allocator<agg::rgba8> alloc;
  renderScanlinesGeneratedRange(ctx.m_rasterizer, sl, ctx.m_renderer, alloc, gen, job.firstRow,
                                job.endRow);
}
