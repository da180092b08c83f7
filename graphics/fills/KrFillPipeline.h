// The render loops of the fill pipeline: they sweep the scan converter row by
// row into a packed scanline and hand every run to a renderer (the clipping
// base renderer, or the clip region's mask writer), in one colour or with
// colours made per pixel by a span generator.
//
// Renderer needs hasMask(), blendHLine(x1, y, x2, colour, cover, maskBuffer),
// blendSolidHSpan(x, y, len, colour, covers) and, for the generated loops,
// blendColorHSpan(x, y, len, colours, covers, cover, coversValid).
// Generator needs bool generate(agg::rgba8* colours, int x, int y, unsigned n);
// a span it answers false for stays undrawn.
//
// Allocation failures draw nothing (sorting, scanline) or draw without the
// mask buffer (the renderer then applies the mask without it).
#pragma once

#include <agg_color_rgba.h>
#include <agg_scanline_p.h>
#include <agg_span_allocator.h>

#include <cmath>
#include <cstdint>
#include <new>

#include "common/context/KrHeap.h"
#include "graphics/raster/KrCellRasterizer.h"

// Sizes the scanline for the converter's cell bounds; false when the memory
// is not there (checked before AGG's arrays are touched, which cannot recover
// from a failure half-way).
bool KrPrepareScanline(const KrCellRasterizer& ras, agg::scanline_p8& sl);
// The per-shape mask buffer, (max x - min x + 2) bytes, or null.
uint8_t* KrAllocMaskBuffer(const KrCellRasterizer& ras);
// The allocator's buffer for n colours, or null when memory is short.
agg::rgba8* KrAllocateSpan(agg::span_allocator<agg::rgba8>& alloc, unsigned n);
// End row of a shape: ceil of the float max y, bounded.
int KrShapeEndRow(const KrCellRasterizer& ras);

template <class Renderer>
void KrRenderRows(const KrCellRasterizer& ras, agg::scanline_p8& sl, Renderer& ren,
                  const agg::rgba8& colour, int row, int endRow, uint8_t* maskBuffer) {
  while (ras.sweepScanline(sl, row, endRow)) {
    const int y = sl.y();
    unsigned numSpans = sl.num_spans();
    agg::scanline_p8::const_iterator span = sl.begin();
    for (;;) {
      const int x = span->x;
      // The covers live in the scanline's own (writable) array.
      auto* covers = const_cast<uint8_t*>(span->covers);
      if (span->len > 0) {
        ren.blendSolidHSpan(x, y, span->len, colour, covers);
      } else {
        ren.blendHLine(x, y, x - span->len - 1, colour, *covers, maskBuffer);
      }
      if (--numSpans == 0) break;
      ++span;
    }
  }
}

template <class Renderer>
void renderScanlinesSolid(KrCellRasterizer& ras, agg::scanline_p8& sl, Renderer& ren,
                          const agg::rgba8& colour) {
  if (!ras.rewindScanlines()) return;
  if (!KrPrepareScanline(ras, sl)) return;
  uint8_t* maskBuffer = ren.hasMask() ? KrAllocMaskBuffer(ras) : nullptr;
  KrRenderRows(ras, sl, ren, colour, ras.scanRow(), KrShapeEndRow(ras), maskBuffer);
  KrFree(maskBuffer);
}

// Rows firstRow..endRow (exclusive) of cells that are already sorted; the
// caller sized `sl` (each band its own scanline, allocator and generator).
template <class Renderer, class Generator>
void renderScanlinesGeneratedRange(const KrCellRasterizer& ras, agg::scanline_p8& sl, Renderer& ren,
                                   agg::span_allocator<agg::rgba8>& alloc, Generator& gen,
                                   int firstRow, int endRow) {
  uint8_t* maskBuffer = ren.hasMask() ? KrAllocMaskBuffer(ras) : nullptr;
  int row = firstRow;
  while (ras.sweepScanline(sl, row, endRow)) {
    const int y = sl.y();
    unsigned numSpans = sl.num_spans();
    agg::scanline_p8::const_iterator span = sl.begin();
    for (;;) {
      const int x = span->x;
      const bool perPixel = span->len > 0;
      const unsigned n = static_cast<unsigned>(perPixel ? span->len : -span->len);
      auto* covers = const_cast<uint8_t*>(span->covers);
      agg::rgba8* colours = KrAllocateSpan(alloc, n);
      if (colours && gen.generate(colours, x, y, n)) {
        ren.blendColorHSpan(x, y, static_cast<int>(n), colours, perPixel ? covers : maskBuffer,
                            *covers, perPixel);
      }
      if (--numSpans == 0) break;
      ++span;
    }
  }
  KrFree(maskBuffer);
}

template <class Renderer, class Generator>
void renderScanlinesGenerated(KrCellRasterizer& ras, agg::scanline_p8& sl, Renderer& ren,
                              agg::span_allocator<agg::rgba8>& alloc, Generator& gen) {
  if (!ras.rewindScanlines()) return;
  if (!KrPrepareScanline(ras, sl)) return;
  renderScanlinesGeneratedRange(ras, sl, ren, alloc, gen, ras.scanRow(), KrShapeEndRow(ras));
}
