// KrPainter: the image operations (slots 57 to 61), the image rectangle fill
// (slot 62) and the image driver (slot 76). The operations normalise their
// arguments and clamp the source rectangle; the driver turns the destination
// rectangle into the scan converter's outline and draws it as a
// stretched-image fill band through the image span generator.
#include <agg_conv_transform.h>
#include <agg_path_storage.h>
#include <agg_scanline_p.h>
#include <agg_span_allocator.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "common/geometry/KrBitmap.h"
#include "graphics/fills/KrFillBand.h"
#include "graphics/fills/KrFillJob.h"
#include "graphics/fills/KrFillPipeline.h"
#include "graphics/sources/KrImageAccessor.h"
#include "graphics/sources/KrImageSpanGen.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPainter_p.h"
#include "graphics/geometry/KrProjective.h"
#include "graphics/sources/KrSpanInterpolator.h"
#include "graphics/geometry/KrTimeSliceGuard.h"
#include "image/KrDib.h"
#include "image/KrImageAttributes.h"

namespace {

// Copies, stretches, mirrors, rotates and warps bitmaps onto the painter's target, and tiles a
// bitmap over a rectangle. The copying and stretching calls fill in the default image attributes
// and meet in blitClipped, which parks the caller's pixel pointer in m_pBlitBits and runs
// blitImage once for each clip rectangle that is set. blitImage builds one matrix that places the
// outline on the device and another that leads device pixels back to source pixels, then hands
// both with a view of the bitmap to a fill band. fillRectWithImage goes its own way and renders
// its scanlines directly. Both work on the shared rasterizer and reset it once they have painted.
constexpr double kPi = 3.141592653589793;
// Sizes and positions beyond this are refused: their sums would overflow.
constexpr int64_t kMaxImageExtent = int64_t{1} << 29;

// A rectangle counts as set when its right and bottom edges are both nonzero, so a zeroed one
// reads as no clip, and so does one that ends exactly at 0.
bool rectSet(const KrRect& r) { return r.right != 0 && r.bottom != 0; }

// A colour count of 1 to 256 is taken from the header; zero or a larger count falls back to the
// full table of the depth. A 4-bit bitmap with biClrUsed 10 has 10 entries, with 0 it has 16.
int32_t paletteEntries(const KrBitmapInfoHeader* h) {
  if (h->biBitCount > 8) return 0;
  if (h->biClrUsed != 0 && h->biClrUsed <= 256u) return static_cast<int32_t>(h->biClrUsed);
  return 1 << h->biBitCount;
}

// Byte offset of the palette and of the pixels in a packed bitmap.
int32_t paletteOffset(const KrBitmapInfoHeader* h) { return 40 + (h->biCompression == 3 ? 12 : 0); }
// The pixels follow the header and the four-byte palette entries. An 8-bit bitmap with biClrUsed 0
// has them at 40 + 4 * 256 = 1064, a 16-bit one with biCompression 3 at 40 + 12 = 52.
int32_t pixelOffset(const KrBitmapInfoHeader* h) {
  return paletteOffset(h) + 4 * paletteEntries(h);
}

// Both drawing routines refuse other depths before they derive palette sizes, key masks or offsets
// from the depth of the bitmap.
bool knownDepth(int32_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// The turn is appended after what m already does and goes about the origin, so callers first move
// their pivot to the origin and move it back afterwards. At 90 degrees the point (1, 0) goes to
// (0, 1).
void rotate(agg::trans_affine& m, double degrees) {
  const double r = degrees * kPi / 180.0;
  m.multiply(agg::trans_affine(std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0));
}

// Clamps one axis of a source rectangle to an image of n pixels.
void clampSource(int32_t& s, int32_t& len, int32_t n) {
  // The ordinary case keeps the start and cuts the length at the image's edge: start 90, length 20
  // in an image of 100 leaves length 10. A start at or past the edge leaves length 0, which
  // blitImage refuses.
  if (s >= 0 && len >= 0) {
    if (s >= n) {
      len = 0;
    } else if (static_cast<int64_t>(s) + len > n) {
      // The sum was tested in 64 bits, so a start and length near the int32 limit cannot wrap
      // round and slip past the comparison.
      len = n - s;
    }
  } else if (s >= 0) {
    s = s < n ? s : n;
    len = -s;
  } else if (len >= 0) {
    const int64_t end = static_cast<int64_t>(s) + len;
    len = static_cast<int32_t>(end < n ? end : n);
  } else {
    len = 0;
  }
}

}  // namespace

// Without a clip rectangle the image is drawn once under the rasterizer's present clip. With clips
// it is drawn once per rectangle, m_clipB first, and m_clipA follows if that pass succeeded; the
// result is that of the last pass made.
bool KrPainter::blitClipped(int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                            const KrBitmapInfoHeader* header, int32_t sx, int32_t sy, int32_t sw,
                            int32_t sh, uint8_t stretch, uint32_t transparent, uint32_t rop,
                            const KrImageAttributes* attributes, const void* bits,
                            const uint8_t* alphaMask) {
  // blitImage reads the pixel pointer from this member and not from its arguments. A null there
  // means that the pixels follow the palette in the packed bitmap, so the former value has to come
  // back on leaving.
  const uint8_t* saved = m_pBlitBits;
  m_pBlitBits = static_cast<const uint8_t*>(bits);
  bool result;
  const bool a = rectSet(m_clipA), b = rectSet(m_clipB);
  if (!a && !b) {
    result = blitImage(dx, dy, dw, dh, header, sx, sy, sw, sh, stretch, transparent, rop,
                       attributes, alphaMask);
  } else {
    KrCellRasterizer& ras = m_raster.m_rasterizer;
    result = true;
    if (b) {
      ras.resetClip(m_clipB.left, m_clipB.top, m_clipB.right, m_clipB.bottom);
      result = blitImage(dx, dy, dw, dh, header, sx, sy, sw, sh, stretch, transparent, rop,
                         attributes, alphaMask);
    }
    if (a && result) {
      ras.resetClip(m_clipA.left, m_clipA.top, m_clipA.right, m_clipA.bottom);
      result = blitImage(dx, dy, dw, dh, header, sx, sy, sw, sh, stretch, transparent, rop,
                         attributes, alphaMask);
    }
    // The rasterizer is shared with the other shapes, and without this they would stay cut to the
    // last rectangle used here.
    resetRasterToClip();
  }
  m_pBlitBits = saved;
  return result;
}

// Copies one to one: the destination takes the absolute source size and stretch is 0. A negative
// width or height reaches blitImage on the source side alone, which asks for a mirrored copy.
bool KrPainter::drawImage(int32_t x, int32_t y, KrDib* source, int32_t sx, int32_t sy,
                          int32_t width, int32_t height, uint32_t rop,
                          const KrImageAttributes* attributes) {
  KrTimeSliceGuard timeSlice;
  if (source == nullptr || source->dib() == nullptr) return false;
  if (attributes == nullptr) attributes = m_pImageAttributes;
  return blitClipped(x, y, width < 0 ? -width : width, height < 0 ? -height : height, source->dib(),
                     sx, sy, width, height, 0, 0xFFFFFFFFu, rop, attributes, source->bits());
}

// Works as drawImage does, but takes header and pixels separately and accepts a transparent
// colour. A null header is refused in blitImage, after the clip has been set up.
bool KrPainter::drawImageBits(int32_t x, int32_t y, const KrBitmapInfoHeader* header, int32_t sx,
                              int32_t sy, int32_t width, int32_t height, uint32_t transparent,
                              uint32_t rop, const void* bits, const KrImageAttributes* attributes) {
  KrTimeSliceGuard timeSlice;
  if (attributes == nullptr) attributes = m_pImageAttributes;
  return blitClipped(x, y, width < 0 ? -width : width, height < 0 ? -height : height, header, sx,
                     sy, width, height, 0, transparent, rop, attributes, bits);
}

bool KrPainter::stretchImage(int32_t dl, int32_t dt, int32_t dw, int32_t dh, KrDib* source,
                             int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t rop,
                             const KrImageAttributes* attributes) {
  if (source == nullptr || source->dib() == nullptr) return false;
  KrTimeSliceGuard timeSlice;
  if (attributes == nullptr) attributes = m_pImageAttributes;
  for (int32_t v : {dl, dt, dw, dh, sx, sy, sw, sh}) {
    // With both terms held to 2^29 in size, the edge sums below stay within 2^30 and fit an int32.
    // The test must therefore come before the rectangles are built.
    if (std::llabs(static_cast<int64_t>(v)) > kMaxImageExtent) return false;
  }
  const KrRect dest(dl, dt, dl + dw, dt + dh), src(sx, sy, sx + sw, sy + sh);
  // A picture with a mask (a metafile's painted pixels, say) is drawn
  // through it: what the mask leaves out shows what lies below.
  const KrBitmapInfoHeader* mask = source->maskDib();
  const KrBitmapInfoHeader* header = source->dib();
  // The mask is read with the image's own width as its row length, so it is used when both sizes
  // agree exactly. Otherwise the picture is drawn without it through stretchBits.
  if (mask != nullptr && mask->biWidth == header->biWidth && mask->biHeight == header->biHeight &&
      dw != 0 && dh != 0) {
    // This path goes round stretchBits, which does the clamping for the other one, so the source
    // is clamped here.
    int32_t cx = sx, cw = sw, cy = sy, ch = sh;
    clampSource(cx, cw, header->biWidth);
    clampSource(cy, ch, header->biHeight);
    return blitClipped(dl, dt, dw, dh, header, cx, cy, cw, ch, 1, 0xFFFFFFFFu, rop, attributes,
                       source->bits(), reinterpret_cast<const uint8_t*>(mask));
  }
  return stretchBits(&dest, source->dib(), &src, 0xFFFFFFFFu, rop, attributes, source->bits());
}

bool KrPainter::stretchImageBits(const KrRect* dest, const KrBitmapInfoHeader* header,
                                 const KrRect* src, uint32_t transparent, uint32_t rop,
                                 const void* bits, const KrImageAttributes* attributes) {
  KrTimeSliceGuard timeSlice;
  if (attributes == nullptr) attributes = m_pImageAttributes;
  return stretchBits(dest, header, src, transparent, rop, attributes, bits);
}

bool KrPainter::stretchBits(const KrRect* dest, const KrBitmapInfoHeader* header, const KrRect* src,
                            uint32_t transparent, uint32_t rop, const KrImageAttributes* attributes,
                            const void* bits) {
  if (header == nullptr || dest == nullptr || src == nullptr) return false;
  // Rectangles are left, top, right, bottom; a right or bottom edge before
  // the left or top one asks for a mirrored copy.
  const int64_t dw = static_cast<int64_t>(dest->right) - dest->left;
  const int64_t dh = static_cast<int64_t>(dest->bottom) - dest->top;
  int64_t sw64 = static_cast<int64_t>(src->right) - src->left;
  int64_t sh64 = static_cast<int64_t>(src->bottom) - src->top;
  // The differences were taken in 64 bits, as right minus left of two int32 edges can exceed an
  // int32. Past this test they fit the casts below.
  if (std::llabs(dw) > kMaxImageExtent || std::llabs(dh) > kMaxImageExtent ||
      std::llabs(sw64) > kMaxImageExtent || std::llabs(sh64) > kMaxImageExtent) {
    return false;
  }
  int32_t sx = src->left, sy = src->top;
  int32_t sw = static_cast<int32_t>(sw64), sh = static_cast<int32_t>(sh64);
  // Clamping shortens the source but leaves the destination alone. Columns 90 to 110 of an image
  // 100 wide, sent to 40 pixels, become 10 columns drawn at scale 4.
  clampSource(sx, sw, header->biWidth);
  clampSource(sy, sh, header->biHeight);
  return blitClipped(dest->left, dest->top, static_cast<int32_t>(dw), static_cast<int32_t>(dh),
                     header, sx, sy, sw, sh, 1, transparent, rop, attributes, bits);
}

// Draws one pass under the clip the caller has set. It refuses to work while a path is being
// recorded, and it returns false for sizes, depths or attributes it cannot use before it touches
// the rasterizer.
bool KrPainter::blitImage(int32_t dx32, int32_t dy32, int32_t dw32, int32_t dh32,
                          const KrBitmapInfoHeader* bitmap, int32_t sx32, int32_t sy32,
                          int32_t sw32, int32_t sh32, uint8_t stretch, uint32_t transparent,
                          uint32_t rop, const KrImageAttributes* attributes,
                          const uint8_t* alphaMask) {
  if (!hasTarget() || bitmap == nullptr || m_bPathOpen) return false;
  return KrPainterImpl::guard(this, false, [&]() -> bool {
    // Zero sizes leave here, since the scales below divide by the source size.
    if (sw32 == 0 || sh32 == 0 || dw32 == 0 || dh32 == 0) return false;
    int64_t dx = dx32, dy = dy32, dw = dw32, dh = dh32, sx = sx32, sy = sy32, sw = sw32, sh = sh32;
    for (int64_t v : {dx, dy, dw, dh, sx, sy, sw, sh}) {
      if (std::llabs(v) > kMaxImageExtent) return false;
    }
    const int32_t imageW = bitmap->biWidth, imageH = bitmap->biHeight;
    const int32_t depth = bitmap->biBitCount;
    if (imageW < 1 || imageH < 1 || !knownDepth(depth)) return false;
    // 1. Negative sizes mirror, unless both rectangles are turned.
    bool mirrorX = false, mirrorY = false;
    // Two negative sizes cancel out: each rectangle is restated from its other edge and nothing is
    // mirrored. A destination at 50 with width -20 becomes one at 30 with width 20.
    if (dw < 0 && sw < 0) {
      dx += dw;
      dw = -dw;
      sx += sw;
      sw = -sw;
    } else if (dw < 0) {
      dx += dw;
      dw = -dw;
      mirrorX = true;
    } else if (sw < 0) {
      sx += sw;
      sw = -sw;
      mirrorX = true;
    }
    if (dh < 0 && sh < 0) {
      dy += dh;
      dh = -dh;
      sy += sh;
      sh = -sh;
    } else if (dh < 0) {
      dy += dh;
      dh = -dh;
      // A vertical mirror is done by walking the rows backwards through a negative stride in the
      // view, while a horizontal one travels to the band as a flag.
      mirrorY = true;
    } else if (sh < 0) {
      sy += sh;
      sh = -sh;
      mirrorY = true;
    }
    const double scaleX = stretch ? static_cast<double>(dw) / sw : 1.0;
    const double scaleY = stretch ? static_cast<double>(dh) / sh : 1.0;
    // With image attributes the destination rectangle is mapped onto their
    // quadrilateral (perspective); the painter's rotation then turns the
    // quadrilateral, and mirroring stays with the source view.
    KrImageAttributes placed;
    const KrImageQuad* quad = nullptr;
    if (attributes != nullptr) {
      // The caller's attributes are const, so a copy works out the quadrilateral. The copy lives
      // at this level because quad is read until the outline has been built.
      placed = *attributes;
      quad = placed.quadForRect(double(dx), double(dy), double(dx + dw), double(dy + dh));
      if (!quad->isFinite()) return false;
    }
    const bool perspective = quad != nullptr;
    const int32_t R = m_nRotation;
    int32_t A = R;
    // A mirror in exactly one axis reverses the sense of a turn, so 30 degrees becomes 330. With a
    // quadrilateral the mirror stays in the source view and the angle is kept.
    if (!perspective && mirrorX != mirrorY && A != 0) A = 360 - A;
    const bool rotated = A != 0;
    const double cx = dx + dw / 2.0, cy = dy + dh / 2.0;
    agg::trans_affine M, N;
    // M places source pixels on the device: centre to the origin, scale, turn, then out to the
    // destination's centre. With 10 source columns drawn 20 wide at x 100, column 0 goes to -5,
    // -10 and then 100. N turns the finished outline about that same centre.
    if (scaleX != 1.0 || scaleY != 1.0) {
      M = agg::trans_affine_translation(-sw / 2.0, -sh / 2.0);
      M.multiply(agg::trans_affine_scaling(scaleX, scaleY));
      if (R != 0) {
        N = agg::trans_affine_translation(-cx, -cy);
        rotate(N, A);
        N.multiply(agg::trans_affine_translation(cx, cy));
        // With a quadrilateral the turn is already contained in N, which is joined to Q below;
        // turning M as well would apply it twice.
        if (!perspective) rotate(M, A);
      }
      M.multiply(agg::trans_affine_translation(dx + dw / 2.0, dy + dh / 2.0));
    } else {
      if (A != 0) {
        N = agg::trans_affine_translation(-cx, -cy);
        rotate(N, A);
        N.multiply(agg::trans_affine_translation(cx, cy));
        if (!perspective) {
          M = agg::trans_affine_translation(-sw / 2.0, -sh / 2.0);
          rotate(M, A);
          M.multiply(agg::trans_affine_translation(sw / 2.0, sh / 2.0));
        }
      }
      M.multiply(agg::trans_affine_translation(static_cast<double>(dx), static_cast<double>(dy)));
    }
    // Spans are produced per device pixel and need the way back to the source. Zero sizes were
    // refused above, so the scales are nonzero and the inverse exists.
    M.invert();
    // Device pixels to source pixels through the quadrilateral: (Q then N)
    // inverted, then M inverted. A singular map samples one corner.
    KrProjectiveMatrix toSource;
    if (perspective) {
      double q[8];
      quad->toPairs(q);
      KrProjectiveMatrix Q;
      KrProjectiveRectToQuad(double(dx), double(dy), double(dx + dw), double(dy + dh), q, &Q);
      KrProjectiveMatrix QN =
          KrProjectiveThen(Q, KrProjectiveMatrix::affine(N.sx, N.shy, N.shx, N.sy, N.tx, N.ty));
      KrProjectiveInvert(&QN);
      // M holds its inverse by now, so this product has to stay after M.invert().
      toSource =
          KrProjectiveThen(QN, KrProjectiveMatrix::affine(M.sx, M.shy, M.shx, M.sy, M.tx, M.ty));
    }

    syncRaster();
    KrCellRasterizer& ras = m_raster.m_rasterizer;
    ras.reset();
    {
      agg::path_storage rect;
      if (perspective) {
        // The rectangle's corners go exactly onto the quadrilateral's.
        rect.move_to(quad->x[0], quad->y[0]);
        for (int i = 1; i < 4; ++i) rect.line_to(quad->x[i], quad->y[i]);
      } else {
        rect.move_to(static_cast<double>(dx), static_cast<double>(dy));
        rect.line_to(static_cast<double>(dx + dw), static_cast<double>(dy));
        rect.line_to(static_cast<double>(dx + dw), static_cast<double>(dy + dh));
        rect.line_to(static_cast<double>(dx), static_cast<double>(dy + dh));
      }
      rect.close_polygon();
      agg::conv_transform<agg::path_storage> outline(rect, N);
      ras.addPath(outline, 0);
    }

    // Source view over the packed bitmap (pixels from the caller when given).
    const auto* base = reinterpret_cast<const uint8_t*>(bitmap);
    const uint8_t* pixels = m_pBlitBits != nullptr ? m_pBlitBits : base + pixelOffset(bitmap);
    // Whole-byte rows, or the row size of a record attached to the header.
    const int64_t rowBytes = KrBitmap::bytesPerLine(bitmap, 8);
    // The row size is cast to int32 below and negated for a vertical mirror, so oversized rows are
    // turned away first.
    if (rowBytes <= 0 || rowBytes > INT32_MAX / 2) return false;
    const int32_t colours = paletteEntries(bitmap);
    KrImageView view;
    view.init(const_cast<uint8_t*>(pixels), imageW, imageH,
              static_cast<int32_t>(mirrorY ? -rowBytes : rowBytes), depth,
              colours ? base + paletteOffset(bitmap) : nullptr, static_cast<int32_t>(sx),
              static_cast<int32_t>(sy), static_cast<int32_t>(sw), static_cast<int32_t>(sh));
    view.paletteSize = colours;
    if (alphaMask != nullptr) {
      const auto* maskHeader = reinterpret_cast<const KrBitmapInfoHeader*>(alphaMask);
      uint8_t* plane = const_cast<uint8_t*>(alphaMask) + pixelOffset(maskHeader);
      // The mask has one byte per pixel and rows of exactly imageW bytes. Mirrored, it starts at
      // the last row of the view: origin 10 and height 5 begin at row 14. The view's fields are
      // read here, so init must have run.
      if (mirrorY) {
        view.alphaStride = -imageW;
        plane += static_cast<ptrdiff_t>(view.originY + view.repeatHeight - 1) * imageW;
      } else {
        view.alphaStride = imageW;
      }
      view.alphaPlane = plane;
    } else if (transparent != 0xFFFFFFFFu) {
      const int32_t key = static_cast<int32_t>(transparent);
      // A key with its top bit set names a palette index and applies up to 8 bits: 0x80000003 on a
      // 4-bit image gives 3. A key without it applies to deeper images, and the two mismatched
      // pairs set no key at all.
      if (key < 0 && depth <= 8) {
        view.keyMode = KrImageView::kKeyPaletteIndex;
        view.keyValue = key & (255 >> (8 - depth));
      } else if (key >= 0 && depth > 8) {
        view.keyMode = KrImageView::kKeyRgb565;
        // With bit 28 set the low 16 bits are already a 565 value. Otherwise red sits in the
        // lowest byte and the colour is packed down: 0x000000FF becomes 0xF800 and 0x00FF0000
        // becomes 0x001F.
        view.keyValue =
            (transparent & 0x10000000u)
                ? static_cast<int32_t>(transparent & 0xFFFF)
                : static_cast<int32_t>(((transparent >> 19) & 31) | ((transparent & 0xFC00) >> 5) |
                                       ((transparent & 0xF8) << 8));
      }
    }
    // Raster operation: anything but a plain copy replaces the plane's alpha.
    KrPixelWriter565& writer = m_raster.m_writer;
    if (rop == KrPixelWriter565::kSrcCopy) {
      writer.setRasterOp(KrPixelWriter565::kSrcCopy);
    } else {
      const uint32_t op = rop | 0x40000000u;
      if (op & KrPixelWriter565::kSolidFill) {
        writer.setSolidFill(op & 0xFF, (op >> 8) & 0xFF, (op >> 16) & 0xFF);
      } else {
        writer.setRasterOp(op);
      }
    }
    KrImageAccessor accessor(&view);
    KrFillBand band;
    band.constantAlpha = m_nConstAlpha;
    // The band holds the addresses of locals, so it must be executed before M, toSource and
    // accessor go out of scope.
    band.imageTransform = &M;
    band.perspectiveTransform = perspective ? &toSource : nullptr;
    band.accessor = &accessor;
    band.destX = static_cast<int32_t>(dx);
    band.destY = static_cast<int32_t>(dy);
    band.destWidth = static_cast<int32_t>(dw);
    band.destHeight = static_cast<int32_t>(dh);
    band.imageFlags = (rotated ? 1u : 0u) | (mirrorX ? 2u : 0u) | (perspective ? 4u : 0u);
    band.scaleX = scaleX;
    band.scaleY = scaleY;
    // Measuring skips the painting, yet the outline is already in the rasterizer, so its bounds
    // can still be merged below.
    if (!(m_nFlags & kFlagMeasureOnly))
      KrFillBand::execute(m_raster, KrFillJob::kStretchedImage, band);
    if (m_nFlags & (kFlagMergeBounds | kFlagMeasureOnly)) m_raster.mergeBounds();
    // The writer is shared too: a raster operation left set here would also act on the next
    // figure.
    writer.setRasterOp(KrPixelWriter565::kSrcCopy);
    ras.reset();
    return true;
  });
}

// Tiles the bitmap over dest, or draws over its own size at the origin when dest is null. Zoom is
// a percentage, so 150 gives a scale of 1.5. No clip rectangles are looped over here.
void KrPainter::fillRectWithImage(const KrBitmapInfoHeader* packed, const KrRect* dest,
                                  int32_t zoom) {
  if (!hasTarget() || packed == nullptr || m_bPathOpen) return;
  KrTimeSliceGuard timeSlice;
  KrPainterImpl::guardVoid(this, [&] {
    const int32_t imageW = packed->biWidth, imageH = packed->biHeight;
    const int32_t depth = packed->biBitCount;
    if (imageW < 1 || imageH < 1 || !knownDepth(depth)) return;
    KrRect r;
    if (dest != nullptr) {
      // A destination wholly off the target ends the call; one that overlaps it partly is cut to
      // the target before its centre is worked out.
      if (!r.intersect(*dest, KrRect(0, 0, m_nWidth, m_nHeight))) return;
    } else {
      r = KrRect(0, 0, imageW, imageH);
    }
    r.normalize();
    if (r.isEmpty() || r.isNull()) return;
    syncRaster();
    KrCellRasterizer& ras = m_raster.m_rasterizer;
    ras.reset();
    double x1 = r.left, y1 = r.top, x2 = r.right, y2 = r.bottom;
    {
      agg::path_storage outline;
      outline.move_to(x1, y1);
      outline.line_to(x2, y1);
      outline.line_to(x2, y2);
      outline.line_to(x1, y2);
      outline.close_polygon();
      agg::trans_affine m;
      if (m_nRotation != 0) {
        const double cx = r.left + (r.right - r.left) / 2, cy = r.top + (r.bottom - r.top) / 2;
        m = agg::trans_affine_translation(-cx, -cy);
        rotate(m, m_nRotation);
        m.multiply(agg::trans_affine_translation(cx, cy));
      }
      agg::conv_transform<agg::path_storage> t(outline, m);
      ras.addPath(t, 0);
    }
    if (m_nFlags & kFlagMeasureOnly) {
      m_raster.mergeBounds();
      ras.reset();
      return;
    }
    // The tiles stay upright, aligned to the rotated outline's bounds.
    if (m_nRotation != 0) rotatedBounds(&x1, &y1, &x2, &y2, m_nRotation);
    const auto* base = reinterpret_cast<const uint8_t*>(packed);
    const int64_t rowBytes = KrBitmap::bytesPerLine(packed, 8);
    if (rowBytes <= 0 || rowBytes > INT32_MAX / 2) {
      ras.reset();
      return;
    }
    const int32_t colours = paletteEntries(packed);
    KrImageView view;
    view.init(const_cast<uint8_t*>(base + pixelOffset(packed)), imageW, imageH,
              static_cast<int32_t>(rowBytes), depth,
              colours ? base + paletteOffset(packed) : nullptr, 0, 0, imageW, imageH);
    view.paletteSize = colours;
    KrImageAccessor accessor(&view, true);
    const agg::trans_affine identity;
    // The interpolator keeps device coordinates as they are; position and zoom of the tiles come
    // from the generator's fields instead.
    KrLinearInterpolator interpolator(identity);
    KrImageSpanGen<KrLinearInterpolator> gen(&accessor, &interpolator);
    gen.m_nDestX = KrPoint::truncate(x1);
    gen.m_nDestY = KrPoint::truncate(y1);
    gen.m_nDestWidth = KrPoint::truncate(x2 - x1);
    gen.m_nDestHeight = KrPoint::truncate(y2 - y1);
    gen.m_dScaleX = gen.m_dScaleY = zoom / 100.0;
    gen.m_nGlobalAlpha = m_nConstAlpha;
    agg::scanline_p8 sl;
    agg::span_allocator<agg::rgba8> alloc;
    // Both wrappers point at the same generator, so its fields must be set before this choice.
    // Draft mode takes the repeated one, normal drawing the tiled one.
    if (m_bDraft) {
      KrImageSpanGenRepeated<KrLinearInterpolator> g{&gen};
      renderScanlinesGenerated(ras, sl, m_raster.m_renderer, alloc, g);
    } else {
      KrImageSpanGenTiled<KrLinearInterpolator> g{&gen};
      renderScanlinesGenerated(ras, sl, m_raster.m_renderer, alloc, g);
    }
    ras.reset();
  });
}
