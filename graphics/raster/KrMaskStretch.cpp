/*
 * An 8-bit plane is scaled by drawing a rectangle as large as the destination through AGG, with
 * each pixel's value fetched from the source by a span generator. KrStretchPlane8 checks its
 * arguments, wraps both planes without copying them and picks the generator, and Render runs the
 * scanlines.
 */
#include "graphics/raster/KrMaskStretch.h"

#include <agg_image_accessors.h>
#include <agg_pixfmt_gray.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>
#include <agg_span_allocator.h>
#include <agg_span_image_filter_gray.h>
#include <agg_span_interpolator_linear.h>
#include <agg_trans_affine.h>

#include "common/geometry/KrBitmapInfoHeader.h"
#include "image/KrDib.h"
#include "image/KrDibResample.h"

namespace {

// The const is cast away so that one helper serves both planes; the source rows are only read.
uint8_t* PlaneRows(const KrBitmapInfoHeader* plane) {
  return reinterpret_cast<uint8_t*>(const_cast<KrBitmapInfoHeader*>(plane)) + KrDibPixelOffset(plane);
}

// The outline lies exactly on pixel edges, so each pixel has full coverage and the generator's
// value replaces the old one instead of mixing with it.
template <typename Generator>
void Render(agg::renderer_base<agg::pixfmt_gray8>& target, int32_t w, int32_t h, Generator& generator) {
  agg::rasterizer_scanline_aa<> area;
  area.move_to_d(0, 0);
  area.line_to_d(w, 0);
  area.line_to_d(w, h);
  area.line_to_d(0, h);
  area.close_polygon();
  agg::scanline_u8 line;
  agg::span_allocator<agg::gray8> spans;
  agg::render_scanlines_aa(area, line, target, spans, generator);
}

}  // namespace

bool KrStretchPlane8(KrBitmapInfoHeader* destination, const KrBitmapInfoHeader* source, int32_t x,
                     int32_t y, int32_t w, int32_t h, bool filter) {
  // The sums are made in 64 bits so that a large x + w cannot wrap past the test. A negative
  // height fails as well: the destination by its own test, the source because y + h is at least 1.
  if (destination == nullptr || source == nullptr || destination->biBitCount != 8 ||
      source->biBitCount != 8 || w < 1 || h < 1 || x < 0 || y < 0 ||
      int64_t{x} + w > source->biWidth || int64_t{y} + h > source->biHeight ||
      destination->biWidth < 1 || destination->biHeight < 1) {
    return false;
  }
  const int32_t dw = destination->biWidth, dh = destination->biHeight;
  // Rows of 8-bit planes are one byte a pixel, top row first.
  agg::rendering_buffer from(PlaneRows(source), static_cast<unsigned>(source->biWidth),
                             static_cast<unsigned>(source->biHeight), source->biWidth);
  agg::rendering_buffer to(PlaneRows(destination), static_cast<unsigned>(dw), static_cast<unsigned>(dh), dw);
  agg::pixfmt_gray8 sourcePixels(from);
  agg::pixfmt_gray8 targetPixels(to);
  agg::renderer_base<agg::pixfmt_gray8> target(targetPixels);
  // Destination pixels to source positions.
  agg::trans_affine toSource = agg::trans_affine_scaling(static_cast<double>(w) / dw, static_cast<double>(h) / dh);
  // The offset is applied after the scaling and so counts in source pixels: with w = 50, dw = 100
  // and x = 10, destination position 40 maps to 40 * 0.5 + 10 = 30.
  toSource *= agg::trans_affine_translation(x, y);
  agg::span_interpolator_linear<> interpolator(toSource);
  using Accessor = agg::image_accessor_clone<agg::pixfmt_gray8>;
  // Reads beyond the plane repeat its edge pixel. The limit is the whole plane, not the source
  // rectangle, so bilinear sampling can take in neighbours just outside the rectangle.
  Accessor pixels(sourcePixels);
  if (filter) {
    agg::span_image_filter_gray_bilinear<Accessor, agg::span_interpolator_linear<>> smooth(pixels, interpolator);
    Render(target, dw, dh, smooth);
  } else {
    agg::span_image_filter_gray_nn<Accessor, agg::span_interpolator_linear<>> nearest(pixels, interpolator);
    Render(target, dw, dh, nearest);
  }
  return true;
}

void KrInstallMaskStretch() { DibInstallMaskStretch(&KrStretchPlane8); }
