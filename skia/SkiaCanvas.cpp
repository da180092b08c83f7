/*
 * Draws paths, rectangles, flat colour and bitmaps into a SkiaBitmap through a clip made of a
 * device rectangle and an optional coverage mask. Shapes become agg vertex sources, which sweep
 * turns into spans of coverage bytes; a clip stores those spans in a new mask, while a draw blends
 * them into the pixels. drawBitmap skips the sweep and walks device pixels through an inverse
 * matrix. The clip rectangle stays inside the bitmap, and the blending code relies on that instead
 * of checking coordinates. Saved states share masks by reference count, so a mask in use is
 * replaced, not edited.
 */
#include "skia/SkiaCanvas.h"

#include <agg_conv_curve.h>
#include <agg_conv_dash.h>
#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_path_storage.h>
#include <agg_scanline_p.h>
#include <agg_trans_affine.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "graphics/KrAggHeap.h"
#include "graphics/raster/KrCellRasterizer.h"
#include "graphics/sources/KrSpanInterpolator.h"

namespace krskia {

namespace {

// Both types order the terms alike, x' = a*x + c*y + e and y' = b*x + d*y + f, so the six values
// pass straight through.
agg::trans_affine ToAgg(const SkiaMatrix& m) {
  return agg::trans_affine(m.a, m.b, m.c, m.d, m.e, m.f);
}

// a * b / 255 rounded to nearest without a division, for operands from 0 to 255. 255 is neutral:
// 255 * 200 + 128 = 51128, plus 51128 >> 8 = 199 makes 51327, and 51327 >> 8 = 200. The blends
// depend on that exactness at full coverage.
inline uint32_t Mul255(uint32_t a, uint32_t b) {
  uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

// The device rectangle of a float box, rounded outwards.
SkiaIRect RoundOut(const SkiaRect& r) {
  // A double beyond the int32_t range has no defined conversion, so large values are pinned to a
  // billion either way before the cast.
  auto clampi = [](double v) {
    return v < -1e9 ? -1000000000 : v > 1e9 ? 1000000000 : static_cast<int32_t>(v);
  };
  return SkiaIRect::make(clampi(std::floor(r.left)), clampi(std::floor(r.top)),
                         clampi(std::ceil(r.right)), clampi(std::ceil(r.bottom)));
}

}  // namespace

SkiaCanvas::SkiaCanvas(SkiaBitmap* bitmap) : m_bitmap(bitmap) {
  // Only colour bitmaps are drawn into; any other starts with an empty clip.
  const bool drawable =
      bitmap->config() == SkiaConfig::rgb565 || bitmap->config() == SkiaConfig::argb8888;
  m_state.bounds =
      drawable ? SkiaIRect::make(0, 0, bitmap->width(), bitmap->height()) : SkiaIRect();
  // A null mask means full coverage everywhere inside bounds; a rectangular clip needs no mask
  // memory.
  m_state.mask = nullptr;
}

SkiaCanvas::~SkiaCanvas() {
  // The current state and each state still on the stack hold one reference apiece, so saves that
  // were not restored give up their masks here too.
  releaseMask(m_state.mask);
  for (unsigned i = 0; i < m_stack.size(); ++i) releaseMask(m_stack[i].mask);
}

// Returns the count from before the push, which is the value restoreToCount needs to undo this
// save and whatever was saved after it.
int32_t SkiaCanvas::save() {
  int32_t before = saveCount();
  try {
    m_stack.add(m_state);
  } catch (const std::bad_alloc&) {
    return before;  // the save is lost; restore then pops an older state
  }
  // Counted after the push has succeeded. If the push throws, no second state holds the mask, and
  // an extra count would keep it from being freed.
  if (m_state.mask != nullptr) ++m_state.mask->refCount;
  return before;
}

// The popped state brings its own mask reference along, so the count is not raised again. The
// current mask is released first because the assignment overwrites its pointer. With nothing saved
// the call has no effect.
void SkiaCanvas::restore() {
  if (m_stack.size() == 0) return;
  releaseMask(m_state.mask);
  m_state = m_stack[m_stack.size() - 1];
  m_stack.remove_last();
}

void SkiaCanvas::restoreToCount(int32_t count) {
  // A negative count could not be reached, since restore changes nothing on an empty stack, and
  // the loop below would not end.
  if (count < 0) count = 0;
  while (saveCount() > count) restore();
}

// The new matrix applies first and the current one after it, so m works in the coordinates that
// callers are drawing in at that moment.
void SkiaCanvas::concat(const SkiaMatrix& m) { m_state.matrix = m_state.matrix.after(m); }

// Drops one reference and frees the mask with the last one. The cover bytes go first, because
// their pointer is stored in the mask itself.
void SkiaCanvas::releaseMask(Mask* m) {
  if (m == nullptr || --m->refCount > 0) return;
  kr_agg_delete_array(m->cover);
  kr_agg_delete_array(m);
}

// Makes a mask of one byte per bitmap pixel, with rows exactly width bytes apart and no padding,
// unlike the bitmap's own rows. The single reference belongs to the caller, who passes it on
// through combineClip. Throws std::bad_alloc.
SkiaCanvas::Mask* SkiaCanvas::newMask() {
  size_t n = size_t(m_bitmap->width()) * size_t(m_bitmap->height());
  uint8_t* cover = static_cast<uint8_t*>(kr_agg_new_array(n));
  Mask* m;
  try {
    m = static_cast<Mask*>(kr_agg_new_array(sizeof(Mask)));
  } catch (const std::bad_alloc&) {
    // The second allocation failed, so the first is given back before the exception goes on.
    kr_agg_delete_array(cover);
    throw;
  }
  // The sweep reports covered spans and nothing else, so bytes it does not touch must already mean
  // "not covered".
  std::memset(cover, 0, n);
  m->refCount = 1;
  m->cover = cover;
  return m;
}

// The graphics layer's scan converter: saturating fixed point, non-finite
// vertices dropped, always clipped to the box.
template <class Source, class Span>
void SkiaCanvas::sweep(Source& src, SkiaFillType rule, bool antiAlias, const SkiaIRect& box,
                       Span&& span) {
  if (box.isEmpty()) return;
  KrCellRasterizer ras;
  ras.resetClip(box.left, box.top, box.right, box.bottom);
  ras.setFillRule(rule == SkiaFillType::evenOdd ? agg::fill_even_odd : agg::fill_non_zero);
  // Without anti-aliasing a pixel is in when the shape covers about half of it.
  if (!antiAlias) ras.setCoverageMode(KrCellRasterizer::kCoverageThreshold);
  ras.addPath(src);
  if (!ras.rewindScanlines()) return;
  agg::scanline_p8 sl;
  // Sizes the scanline's buffers for the shape's width; agg needs this before a line is swept into
  // it.
  sl.reset(ras.minX(), ras.maxX());
  uint8_t run[256];
  // Rows are limited by the clip box and by the band from m_bandFirst up to, but not including,
  // m_bandEnd; the test in the loop applies both limits again to the row that comes back.
  int row = std::max(box.top, m_bandFirst);
  const int end = std::min(box.bottom, m_bandEnd);
  while (row < end && ras.sweepScanline(sl, row, end)) {
    int32_t y = sl.y();
    if (y < box.top || y >= box.bottom || y < m_bandFirst || y >= m_bandEnd) continue;
    unsigned n = sl.num_spans();
    for (auto it = sl.begin(); n > 0; --n, ++it) {
      int32_t x = it->x, len = it->len;
      const uint8_t* covers = it->covers;
      // In agg's packed scanline a negative length marks a solid span: one cover byte stands for
      // the whole run. Otherwise there is one byte per pixel.
      bool solid = len < 0;
      if (solid) len = -len;
      if (x < box.left) {
        // Cutting off the left part must move the cover pointer as well, but not for a solid span,
        // which has a single byte to point at. With box.left 10, a span at 7 of length 8 becomes x
        // 10, length 5, covers + 3.
        if (!solid) covers += box.left - x;
        len -= box.left - x, x = box.left;
      }
      if (x + len > box.right) len = box.right - x;
      if (len <= 0) continue;
      if (!solid) {
        span(x, y, len, covers);
        continue;
      }
      // The callbacks expect a cover byte per pixel, so a solid span is spread into a buffer and
      // sent in pieces: 600 pixels go out as 256, 256 and 88.
      std::memset(run, *covers, sizeof run);
      for (int32_t done = 0; done < len; done += 256) {
        span(x + done, y, len - done < 256 ? len - done : 256, run);
      }
    }
  }
}

bool SkiaCanvas::clipRect(const SkiaRect& r, SkiaClipOp op, bool antiAlias) {
  const SkiaMatrix& m = m_state.matrix;
  // An axis-kept rectangle narrows the device rectangle alone, also under a
  // mask: every draw stays inside that rectangle and the mask is only read
  // inside it, so the pixels are those a rectangle mask would let through.
  if (op == SkiaClipOp::intersect && m.b == 0 && m.c == 0) {
    double x0, y0, x1, y1;
    m.map(r.left, r.top, &x0, &y0);
    m.map(r.right, r.bottom, &x1, &y1);
    // A mirroring matrix swaps the corners, so the edges are sorted again before they are rounded.
    SkiaRect d = SkiaRect::make(
        static_cast<float>(x0 < x1 ? x0 : x1), static_cast<float>(y0 < y1 ? y0 : y1),
        static_cast<float>(x0 < x1 ? x1 : x0), static_cast<float>(y0 < y1 ? y1 : y0));
    // Pixel edges that the rectangle covers at least half of.
    SkiaIRect i = SkiaIRect::make(static_cast<int32_t>(std::floor(d.left + 0.5f)),
                                  static_cast<int32_t>(std::floor(d.top + 0.5f)),
                                  static_cast<int32_t>(std::floor(d.right + 0.5f)),
                                  static_cast<int32_t>(std::floor(d.bottom + 0.5f)));
    // An anti-aliased rectangle may take the short way only if its edges already lie on whole
    // pixels. A left edge at 2.25, for example, needs partial coverage in its column, which a
    // rectangle of whole pixels cannot hold.
    if (!antiAlias ||
        (d.left == i.left && d.top == i.top && d.right == i.right && d.bottom == i.bottom)) {
      m_state.bounds.intersect(i);
      return true;
    }
  }
  // Rotated or skewed rectangles, fractional edges and the other clip operations go through a
  // path. It stays in local coordinates, because clipPath applies the matrix.
  SkiaPath p;
  try {
    p.addRect(r);
  } catch (const std::bad_alloc&) {
    // With no memory for the path the clip becomes empty: later draws vanish instead of spilling
    // outside the area the caller wanted.
    m_state.bounds = SkiaIRect();
    return false;
  }
  return clipPath(p, op, antiAlias);
}

bool SkiaCanvas::clipPath(const SkiaPath& path, SkiaClipOp op, bool antiAlias) {
  try {
    // The path is copied since the transform changes it in place, and the caller's path must keep
    // its local coordinates.
    SkiaPath device(path);
    device.transform(m_state.matrix);
    return clipDevicePath(device, op, antiAlias);
  } catch (const std::bad_alloc&) {
    // Running out of memory empties the clip, as in clipRect, and the caller learns of it from the
    // false result.
    releaseMask(m_state.mask);
    m_state.mask = nullptr;
    m_state.bounds = SkiaIRect();
    return false;
  }
}

bool SkiaCanvas::clipDevicePath(SkiaPath& device, SkiaClipOp op, bool antiAlias) {
  SkiaIRect whole = SkiaIRect::make(0, 0, m_bitmap->width(), m_bitmap->height());
  SkiaIRect pathBox = device.isEmpty() ? SkiaIRect() : RoundOut(device.bounds());
  pathBox.intersect(whole);
  // An intersection with nothing is nothing, so the mask can go and no new one is allocated.
  if (op == SkiaClipOp::intersect && (m_state.bounds.isEmpty() || pathBox.isEmpty())) {
    releaseMask(m_state.mask);
    m_state.mask = nullptr;
    m_state.bounds = SkiaIRect();
    return true;
  }
  // A bitmap without area has no pixels to hold coverage for, so the state stays as it is.
  if (whole.isEmpty()) return true;
  Mask* fresh = newMask();
  int32_t w = m_bitmap->width();
  // An intersection cannot let anything through outside the current bounds, so sweeping there
  // would be wasted. Replace and difference sweep the whole bitmap.
  SkiaIRect sweepBox = op == SkiaClipOp::intersect ? m_state.bounds : whole;
  agg::conv_curve<agg::path_storage> curve(device.storage());
  // Stores the coverage as swept, without blending. The sweep box lies inside the bitmap, so the
  // offsets stay inside the mask.
  sweep(curve, device.fillType(), antiAlias, sweepBox,
        [&](int32_t x, int32_t y, int32_t len, const uint8_t* covers) {
          std::memcpy(fresh->cover + size_t(y) * w + x, covers, size_t(len));
        });
  combineClip(fresh, pathBox, op);
  return true;
}

// Merges the coverage of a new shape in fresh with the current clip and makes the result the
// current clip. It takes over the caller's reference to fresh. pathBox must already be cut to the
// bitmap, because the loops index the masks with it unchecked.
void SkiaCanvas::combineClip(Mask* fresh, const SkiaIRect& pathBox, SkiaClipOp op) {
  const int32_t w = m_bitmap->width();
  // The old mask is read but not written: saved states may point to the same bytes, and restore
  // must find them unchanged. That is why the result is built in fresh.
  const Mask* old = m_state.mask;
  const SkiaIRect& ob = m_state.bounds;
  SkiaIRect nb;
  if (op == SkiaClipOp::replace) {
    nb = pathBox;
  } else if (op == SkiaClipOp::intersect) {
    nb = ob;
    nb.intersect(pathBox);
    // Without an old mask the old coverage is 255 throughout the bounds, and multiplying by it
    // would change nothing. With one, two half covers of 128 give Mul255(128, 128) = 64.
    if (old != nullptr) {
      for (int32_t y = nb.top; y < nb.bottom; ++y) {
        uint8_t* d = fresh->cover + size_t(y) * w;
        const uint8_t* s = old->cover + size_t(y) * w;
        for (int32_t x = nb.left; x < nb.right; ++x)
          d[x] = static_cast<uint8_t>(Mul255(d[x], s[x]));
      }
    }
  } else {  // difference: what was let through, less the path
    // The bounds stay as they were even if the shape removes a whole side; the mask alone records
    // what is gone.
    nb = ob;
    for (int32_t y = nb.top; y < nb.bottom; ++y) {
      uint8_t* d = fresh->cover + size_t(y) * w;
      const uint8_t* s = old != nullptr ? old->cover + size_t(y) * w : nullptr;
      for (int32_t x = nb.left; x < nb.right; ++x) {
        uint32_t keep = s != nullptr ? s[x] : 255;
        // The shape's coverage is inverted: a byte of 255 leaves 0, a byte of 0 leaves the old
        // coverage, and 55 under full old coverage leaves 200.
        d[x] = static_cast<uint8_t>(Mul255(keep, 255 - d[x]));
      }
    }
  }
  // Coverage outside the new bounds must not leak through later clips.
  if (op != SkiaClipOp::replace) {
    // A difference has inverted the bytes inside nb alone; outside it fresh still holds the
    // shape's raw coverage, which a later operation would take for open clip. Replace needs no
    // clearing, as its mask is the shape itself.
    for (int32_t y = 0; y < m_bitmap->height(); ++y) {
      uint8_t* d = fresh->cover + size_t(y) * w;
      if (y < nb.top || y >= nb.bottom) {
        std::memset(d, 0, size_t(w));
        continue;
      }
      if (nb.left > 0) std::memset(d, 0, size_t(nb.left));
      if (nb.right < w) std::memset(d + nb.right, 0, size_t(w - nb.right));
    }
  }
  // Released after the loops above have read it, since this may free the bytes that old points to.
  releaseMask(m_state.mask);
  m_state.mask = fresh;
  m_state.bounds = nb.isEmpty() ? SkiaIRect() : nb;
}

// Clips to a region given as spans in device pixels: the matrix is not applied, and a pixel is
// either fully in or fully out. Apart from that it follows clipDevicePath, with the same merging
// through combineClip and the same empty clip when memory runs out.
bool SkiaCanvas::clipRegion(const SkiaRegion& region, SkiaClipOp op) {
  const SkiaIRect whole = SkiaIRect::make(0, 0, m_bitmap->width(), m_bitmap->height());
  SkiaIRect box = region.getBounds();
  box.intersect(whole);
  if (region.isEmpty()) box = SkiaIRect();
  if (op == SkiaClipOp::intersect && (m_state.bounds.isEmpty() || box.isEmpty())) {
    releaseMask(m_state.mask);
    m_state.mask = nullptr;
    m_state.bounds = SkiaIRect();
    return true;
  }
  if (whole.isEmpty()) return true;
  Mask* fresh;
  try {
    fresh = newMask();
  } catch (const std::bad_alloc&) {
    releaseMask(m_state.mask);
    m_state.mask = nullptr;
    m_state.bounds = SkiaIRect();
    return false;
  }
  const SkiaRegion::Span* spans = region.spans();
  for (size_t i = 0; i < region.spanCount(); ++i) {
    const SkiaRegion::Span& sp = spans[i];
    if (sp.y < 0 || sp.y >= whole.bottom) continue;
    // Spans may reach past the bitmap, so they are cut to it: one from -3 to 5 writes the five
    // bytes from 0 to 4.
    const int32_t l = std::max(sp.left, 0), r = std::min(sp.right, whole.right);
    // whole starts at 0, so its right edge is also the width and therefore the distance between
    // mask rows.
    if (l < r) std::memset(fresh->cover + size_t(sp.y) * whole.right + l, 255, size_t(r - l));
  }
  combineClip(fresh, box, op);
  return true;
}

// Stands between the sweep and blendPixels and settles the colour. Without a shader the span goes
// on unchanged in one call; with one, colours are fetched up to 256 at a time and blended pixel by
// pixel.
void SkiaCanvas::blendSpan(int32_t x, int32_t y, int32_t len, const uint8_t* covers,
                           uint32_t argb) {
  if (m_shader != nullptr) {
    // The shader gives each pixel its colour; the paint's alpha scales it.
    uint32_t colors[256];
    uint32_t paintAlpha = argb >> 24;
    for (int32_t k = 0; k < len; k += 256) {
      int32_t n = len - k < 256 ? len - k : 256;
      // m_toLocal leads from device pixels back to the shader's coordinates. drawPath sets it
      // together with m_shader, so it is current whenever this branch runs.
      m_shader->shadeRow(m_toLocal, x + k, y, n, colors);
      const bool dither = m_dither && m_bitmap->config() == SkiaConfig::rgb565;
      for (int32_t i = 0; i < n; ++i) {
        uint32_t c = colors[i];
        if (dither) {
          // Each channel goes to the 5- or 6-bit level below or above it by
          // a 4 x 4 Bayer threshold, then back to the 8-bit value of that
          // level (which the pixel keeps exactly).
          static const uint8_t kBayer[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
          // The threshold depends on the device position, not on the place in the span, so the
          // pattern joins up across spans and rows.
          const uint32_t d = kBayer[((y & 3) << 2) | ((x + k + i) & 3)];
          auto level = [d](uint32_t v, uint32_t top) {
            // The floor of v * top / 255 + (2 * d + 1) / 32. For v = 128 and top = 31 the level is
            // 15.56, so thresholds 0 to 6 give 15 and 7 to 15 give 16: nine cells in sixteen take
            // the upper level, close to the fraction.
            uint32_t l = (v * top * 32 + (2 * d + 1) * 255) / (255 * 32);
            return l > top ? top : l;
          };
          const uint32_t r5 = level((c >> 16) & 0xFF, 31), g6 = level((c >> 8) & 0xFF, 63);
          const uint32_t b5 = level(c & 0xFF, 31);
          const uint32_t r = (r5 << 3) | (r5 >> 2), g = (g6 << 2) | (g6 >> 4), b = (b5 << 3) | (b5 >> 2);
          c = (c & 0xFF000000u) | (r << 16) | (g << 8) | b;
        }
        // Only the alpha is scaled. The colour channels stay unpremultiplied, because blendPixels
        // multiplies them by the final alpha itself.
        c = (c & 0x00FFFFFFu) | (Mul255(c >> 24, paintAlpha) << 24);
        blendPixels(x + k + i, y, 1, covers + k + i, c);
      }
    }
    return;
  }
  blendPixels(x, y, len, covers, argb);
}

namespace {

// The end of the run of full covers from i on (len when it reaches the end),
// eight covers to a test.
inline int32_t FullCoversEnd(const uint8_t* covers, int32_t i, int32_t len) {
  for (; i + 8 <= len; i += 8) {
    uint64_t eight;
    // The copy lets the test start at any address. A block that is not all full ends the fast
    // loop, and the byte loop finds the exact end: eleven full covers give one block and then
    // three single steps.
    std::memcpy(&eight, covers + i, 8);
    if (eight != ~uint64_t{0}) break;
  }
  while (i < len && covers[i] == 255) ++i;
  return i;
}

}  // namespace

// Blends one unpremultiplied colour over a span, with coverage, clip mask and alpha multiplied
// into a single weight per pixel. Nothing is checked here: the span must lie inside the bitmap,
// which the clip bounds ensure for the callers.
void SkiaCanvas::blendPixels(int32_t x, int32_t y, int32_t len, const uint8_t* covers,
                             uint32_t argb) {
  uint32_t sa = argb >> 24;
  uint32_t sr = (argb >> 16) & 0xFF, sg = (argb >> 8) & 0xFF, sb = argb & 0xFF;
  // The mask row is found by the bitmap's width, the pixel row by rowBytes; the two distances
  // differ as soon as rows are padded.
  const uint8_t* mask =
      m_state.mask != nullptr ? m_state.mask->cover + size_t(y) * m_bitmap->width() + x : nullptr;
  uint8_t* row = m_bitmap->row(y);
  if (m_bitmap->config() == SkiaConfig::rgb565) {
    uint16_t* p = reinterpret_cast<uint16_t*>(row) + x;
    const uint16_t packed = SkiaPack565(sr, sg, sb);
    // An opaque colour without a mask covers a run of full covers whole:
    // one fill instead of a blend a pixel (a page's paper, a glyph's stem).
    const bool runs = mask == nullptr && sa == 255;
    for (int32_t i = 0; i < len;) {
      uint32_t c = covers[i];
      if (mask != nullptr) c = Mul255(c, mask[i]);
      uint32_t a = Mul255(c, sa);
      // A weight of zero leaves the pixel untouched.
      if (a == 0) {
        ++i;
        continue;
      }
      if (a == 255) {
        int32_t end = i + 1;
        // With a clip mask the run stays one pixel long, as full covers do not tell whether the
        // mask bytes after them are full too.
        if (runs) end = FullCoversEnd(covers, end, len);
        SkiaFill565(p + i, size_t(end - i), packed);
        i = end;
        continue;
      }
      uint32_t v = p[i];
      uint32_t dr = (v >> 11) & 31, dg = (v >> 5) & 63, db = v & 31;
      dr = (dr << 3) | (dr >> 2), dg = (dg << 2) | (dg >> 4), db = (db << 3) | (db >> 2);
      uint32_t ia = 255 - a;
      // The weights a and 255 - a add up to 255, so the two rounded products cannot exceed 255
      // together and no cap is needed before packing.
      p[i] = SkiaPack565(Mul255(sr, a) + Mul255(dr, ia), Mul255(sg, a) + Mul255(dg, ia),
                         Mul255(sb, a) + Mul255(db, ia));
      ++i;
    }
    return;
  }
  for (int32_t i = 0; i < len; ++i) {
    uint32_t c = covers[i];
    if (mask != nullptr) c = Mul255(c, mask[i]);
    uint32_t a = Mul255(c, sa);
    if (a == 0) continue;
    uint32_t* p = reinterpret_cast<uint32_t*>(row) + x + i;
    uint32_t ia = 255 - a;
    uint32_t v = *p;
    // The target is premultiplied, so the colour is scaled by a on its way in. Opaque red at
    // coverage 128 over a transparent pixel gives alpha 128 and red 128.
    uint32_t oa = a + Mul255(v >> 24, ia);
    uint32_t orr = Mul255(sr, a) + Mul255((v >> 16) & 0xFF, ia);
    uint32_t og = Mul255(sg, a) + Mul255((v >> 8) & 0xFF, ia);
    uint32_t ob = Mul255(sb, a) + Mul255(v & 0xFF, ia);
    *p = (oa << 24) | (orr << 16) | (og << 8) | ob;
  }
}

void SkiaCanvas::fillDevice(SkiaPath& device, SkiaFillType rule, bool antiAlias, uint32_t argb) {
  // The path is already in device space, so agg's default flattening scale suits it; strokeLocal
  // has to set the scale itself.
  agg::conv_curve<agg::path_storage> curve(device.storage());
  sweep(curve, rule, antiAlias, m_state.bounds,
        [&](int32_t x, int32_t y, int32_t len, const uint8_t* covers) {
          blendSpan(x, y, len, covers, argb);
        });
}

namespace {

// Applies the paint's line style to an agg stroker. The width is in local units, as the matrix
// comes after the stroker, and scale makes round caps and joins fine enough for their final size.
// A cap or join not named here falls back to butt or miter.
template <class Source>
void SetUpStroke(agg::conv_stroke<Source>& s, const SkiaPaint& paint, double width, double scale) {
  s.width(width);
  s.line_cap(paint.strokeCap() == SkiaCap::round    ? agg::round_cap
             : paint.strokeCap() == SkiaCap::square ? agg::square_cap
                                                    : agg::butt_cap);
  s.line_join(paint.strokeJoin() == SkiaJoin::round   ? agg::round_join
              : paint.strokeJoin() == SkiaJoin::bevel ? agg::bevel_join
                                                      : agg::miter_join);
  s.miter_limit(paint.strokeMiter());
  s.approximation_scale(scale);
}

}  // namespace

// Builds the outline in local space and transforms it afterwards, so a matrix that stretches one
// axis stretches the pen as well. Transforming the path first would give lines of even width.
void SkiaCanvas::strokeLocal(const SkiaPath& p, const SkiaPaint& paint) {
  const SkiaMatrix& m = m_state.matrix;
  // Used twice below: a hairline at scale 4 gets a local width of 0.25, which the matrix brings
  // back to one pixel, and curves are split finely enough for the enlarged result.
  double scale = m.meanScale();
  // Width 0 is a hairline: one device pixel.
  double width = paint.strokeWidth() > 0 ? paint.strokeWidth() : 1.0 / scale;
  SkiaPath local(p);
  agg::trans_affine mtx = ToAgg(m);
  agg::conv_curve<agg::path_storage> curve(local.storage());
  curve.approximation_scale(scale);
  auto emit = [&](int32_t x, int32_t y, int32_t len, const uint8_t* covers) {
    blendSpan(x, y, len, covers, paint.color());
  };
  if (paint.dashCount() > 0) {
    agg::conv_dash<agg::conv_curve<agg::path_storage>> dash(curve);
    // Entries are taken in pairs, a dash and the gap after it. A last entry without a partner is
    // left out: five entries make two pairs.
    for (int32_t i = 0; i + 1 < paint.dashCount(); i += 2) {
      dash.add_dash(paint.dash()[i], paint.dash()[i + 1]);
    }
    dash.dash_start(paint.dashPhase());
    agg::conv_stroke<decltype(dash)> stroke(dash);
    SetUpStroke(stroke, paint, width, scale);
    agg::conv_transform<decltype(stroke)> t(stroke, mtx);
    // A stroke's outline can overlap itself at joins and crossings. The non-zero rule keeps those
    // places filled, where even-odd could leave holes.
    sweep(t, SkiaFillType::winding, paint.isAntiAlias(), m_state.bounds, emit);
  } else {
    agg::conv_stroke<decltype(curve)> stroke(curve);
    SetUpStroke(stroke, paint, width, scale);
    agg::conv_transform<decltype(stroke)> t(stroke, mtx);
    sweep(t, SkiaFillType::winding, paint.isAntiAlias(), m_state.bounds, emit);
  }
}

// Fills, strokes or does both under the current matrix and clip. True also covers the cases with
// nothing to draw; false means that memory ran out.
bool SkiaCanvas::drawPath(const SkiaPath& p, const SkiaPaint& paint) {
  if (p.isEmpty() || isClipEmpty() || paint.alpha() == 0 || m_bitmap->isEmpty()) return true;
  // A shader finds its pixels' places through the inverse of the matrix; a
  // singular matrix draws nothing.
  struct ShaderScope {
    SkiaCanvas* canvas;
    // Clears the shader on every way out, also when an exception passes. A shader left behind
    // would colour a later drawColor, which goes through blendSpan too.
    ~ShaderScope() { canvas->m_shader = nullptr; }
  } scope{this};
  if (paint.shader() != nullptr) {
    if (!m_state.matrix.invert(&m_toLocal)) return true;
    m_shader = paint.shader();
    m_dither = paint.isDither();
  }
  try {
    // A style that is neither plain fill nor plain stroke passes both tests: the fill comes first
    // and the stroke lies over its edge. With a translucent paint the overlap is blended twice.
    if (paint.style() != SkiaPaintStyle::stroke) {
      SkiaPath device(p);
      device.transform(m_state.matrix);
      fillDevice(device, p.fillType(), paint.isAntiAlias(), paint.color());
    }
    // Gets the untransformed path, since strokeLocal applies the matrix to the finished outline.
    if (paint.style() != SkiaPaintStyle::fill) strokeLocal(p, paint);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Goes through a path so that a rotated matrix, strokes and shaders work as they do for any other
// shape.
bool SkiaCanvas::drawRect(const SkiaRect& r, const SkiaPaint& paint) {
  SkiaPath p;
  try {
    p.addRect(r);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return drawPath(p, paint);
}

// Blends the colour over the whole clip; the matrix plays no part. Rows are cut into pieces of 256
// to match the buffer of full covers, and blendPixels still applies the clip mask.
bool SkiaCanvas::drawColor(uint32_t argb) {
  if (isClipEmpty() || (argb >> 24) == 0) return true;
  const SkiaIRect& b = m_state.bounds;
  uint8_t full[256];
  std::memset(full, 255, sizeof full);
  for (int32_t y = b.top; y < b.bottom; ++y) {
    for (int32_t x = b.left; x < b.right; x += 256) {
      int32_t len = b.right - x < 256 ? b.right - x : 256;
      blendSpan(x, y, len, full, argb);
    }
  }
  return true;
}

// Draws the nearest source pixel for each device pixel whose centre falls inside the source. An A8
// source is either a stencil for maskArgb or, with a8IsGrey, a picture of opaque grey levels.
// Edges are not smoothed.
bool SkiaCanvas::drawBitmap(const SkiaBitmap& src, const SkiaMatrix& toLocal, uint8_t alpha,
                            uint32_t maskArgb, bool a8IsGrey) {
  if (src.isEmpty() || isClipEmpty() || alpha == 0 || m_bitmap->isEmpty()) return true;
  if (m_bitmap->config() != SkiaConfig::rgb565 && m_bitmap->config() != SkiaConfig::argb8888) {
    return true;
  }
  if (src.config() != SkiaConfig::argb8888 && src.config() != SkiaConfig::a8 &&
      src.config() != SkiaConfig::rgb565) {
    return true;
  }
  // toLocal applies first and then the canvas matrix, so m leads from source pixels straight to
  // device pixels.
  const SkiaMatrix m = m_state.matrix.after(toLocal);
  double det = m.a * m.d - m.b * m.c;
  // The inverse below divides by the determinant, so a matrix that flattens the picture to a line
  // or point draws nothing.
  if (det == 0 || !std::isfinite(det)) return true;
  // Device box of the source's corners, inside the clip.
  double xs[4], ys[4];
  const double w = src.width(), h = src.height();
  m.map(0, 0, &xs[0], &ys[0]);
  m.map(w, 0, &xs[1], &ys[1]);
  m.map(0, h, &xs[2], &ys[2]);
  m.map(w, h, &xs[3], &ys[3]);
  double x0 = xs[0], x1 = xs[0], y0 = ys[0], y1 = ys[0];
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, xs[i]), x1 = std::max(x1, xs[i]);
    y0 = std::min(y0, ys[i]), y1 = std::max(y1, ys[i]);
  }
  const SkiaIRect& clip = m_state.bounds;
  int32_t left = int32_t(std::max<double>(clip.left, std::floor(x0)));
  int32_t top = int32_t(std::max<double>(clip.top, std::floor(y0)));
  int32_t right = int32_t(std::min<double>(clip.right, std::ceil(x1)));
  int32_t bottom = int32_t(std::min<double>(clip.bottom, std::ceil(y1)));
  if (left >= right || top >= bottom) return true;
  // The inverse: device pixel centre to source coordinates.
  const double ia = m.d / det, ib = -m.b / det, ic = -m.c / det, id = m.a / det;
  // Example: a scale of 2 with e = 10 has ia = 0.5 and ie = -5. Device column 12 has its centre at
  // 12.5, which leads to 1.25 and so to source column 1.
  const double ie = -(ia * m.e + ic * m.f), iff = -(ib * m.e + id * m.f);
  const bool is565 = m_bitmap->config() == SkiaConfig::rgb565;
  const bool isMask = src.config() == SkiaConfig::a8 && !a8IsGrey;
  const bool isGrey = src.config() == SkiaConfig::a8 && a8IsGrey;
  const bool isOpaque565 = src.config() == SkiaConfig::rgb565;
  const uint32_t ma = Mul255(maskArgb >> 24, alpha);
  const uint32_t mr = (maskArgb >> 16) & 0xFF, mg = (maskArgb >> 8) & 0xFF, mb = maskArgb & 0xFF;
  const int32_t sw = src.width(), sh = src.height();
  // A whole-pixel shift (glyph masks) maps device pixel (x, y) to source
  // pixel (x - tx, y - ty): the same pixels, without the inverse per pixel.
  const bool shift = m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.e == std::floor(m.e) &&
                     m.f == std::floor(m.f) && std::fabs(m.e) < 1e9 && std::fabs(m.f) < 1e9;
  const int64_t tx = shift ? int64_t(m.e) : 0, ty = shift ? int64_t(m.f) : 0;
  // Other sources and 8888 targets stay in the general loop, where a whole-pixel shift still saves
  // the inverse.
  if (shift && isMask && is565) {
    drawShiftedMask565(src, tx, ty, SkiaIRect::make(left, top, right, bottom), ma, mr, mg, mb);
    return true;
  }
  for (int32_t y = top; y < bottom; ++y) {
    const uint8_t* cover =
        m_state.mask != nullptr ? m_state.mask->cover + size_t(y) * m_bitmap->width() : nullptr;
    uint8_t* row = m_bitmap->row(y);
    const double cy = y + 0.5;
    for (int32_t x = left; x < right; ++x) {
      int32_t su, sv;
      if (shift) {
        // The shift can be near a billion in size, so the difference is taken in 64 bits before it
        // is compared with the source size.
        int64_t u = x - tx, v = y - ty;
        if (u < 0 || v < 0 || u >= sw || v >= sh) continue;
        su = int32_t(u), sv = int32_t(v);
      } else {
        const double cx = x + 0.5;
        const double u = ia * cx + ic * cy + ie, v = ib * cx + id * cy + iff;
        // Negative values must go before the cast: it rounds towards zero, and -0.4 would
        // otherwise count as column 0.
        if (u < 0 || v < 0 || u >= w || v >= h) continue;
        su = int32_t(u), sv = int32_t(v);
        if (su >= sw) su = sw - 1;
        if (sv >= sh) sv = sh - 1;
      }
      if (isMask && src.row(sv)[su] == 0) continue;  // uncovered: nothing to blend
      uint32_t k = cover != nullptr ? cover[x] : 255;
      if (k == 0) continue;
      // Premultiplied source colour and alpha after opacity and clip.
      uint32_t sa, sr, sg, sb;
      if (isMask) {
        // Mask byte, colour alpha, opacity and clip join into one alpha. Scaling the colour by it
        // gives the premultiplied form that the blend below expects.
        uint32_t c = Mul255(src.row(sv)[su], Mul255(ma, k));
        sa = c, sr = Mul255(mr, c), sg = Mul255(mg, c), sb = Mul255(mb, c);
      } else if (isGrey) {
        uint32_t f = Mul255(alpha, k);
        sa = f, sr = sg = sb = Mul255(src.row(sv)[su], f);
      } else if (isOpaque565) {
        uint32_t p = reinterpret_cast<const uint16_t*>(src.row(sv))[su];
        uint32_t r5 = (p >> 11) & 31, g6 = (p >> 5) & 63, b5 = p & 31;
        uint32_t f = Mul255(alpha, k);
        sa = f;
        sr = Mul255((r5 << 3) | (r5 >> 2), f);
        sg = Mul255((g6 << 2) | (g6 >> 4), f);
        sb = Mul255((b5 << 3) | (b5 >> 2), f);
      } else {
        // The stored pixel is already premultiplied, so alpha and colour take the same factor.
        uint32_t p = reinterpret_cast<const uint32_t*>(src.row(sv))[su];
        uint32_t f = Mul255(alpha, k);
        sa = Mul255(p >> 24, f), sr = Mul255((p >> 16) & 0xFF, f);
        sg = Mul255((p >> 8) & 0xFF, f), sb = Mul255(p & 0xFF, f);
      }
      if (sa == 0) continue;
      const uint32_t ia8 = 255 - sa;
      if (is565) {
        uint16_t* d = reinterpret_cast<uint16_t*>(row) + x;
        uint32_t dv = *d;
        uint32_t dr = (dv >> 11) & 31, dg = (dv >> 5) & 63, db = dv & 31;
        dr = (dr << 3) | (dr >> 2), dg = (dg << 2) | (dg >> 4), db = (db << 3) | (db >> 2);
        *d = SkiaPack565(std::min<uint32_t>(255, sr + Mul255(dr, ia8)),
                         std::min<uint32_t>(255, sg + Mul255(dg, ia8)),
                         std::min<uint32_t>(255, sb + Mul255(db, ia8)));
      } else {
        uint32_t* d = reinterpret_cast<uint32_t*>(row) + x;
        uint32_t dv = *d;
        // The cap matters for an 8888 source whose colour byte is larger than its alpha: red 200
        // at alpha 10 over a full target adds up to 200 + 245, which would run into the next
        // channel.
        uint32_t oa = std::min<uint32_t>(255, sa + Mul255(dv >> 24, ia8));
        uint32_t orr = std::min<uint32_t>(255, sr + Mul255((dv >> 16) & 0xFF, ia8));
        uint32_t og = std::min<uint32_t>(255, sg + Mul255((dv >> 8) & 0xFF, ia8));
        uint32_t ob = std::min<uint32_t>(255, sb + Mul255(dv & 0xFF, ia8));
        *d = (oa << 24) | (orr << 16) | (og << 8) | ob;
      }
    }
  }
  return true;
}

// The blend of the general loop above for its commonest case, a glyph's
// coverage mask moved by whole pixels onto a 565 page: each mask row is
// read straight along the device row, and fully covered pixels take the
// colour at once (what the blend gives them).
void SkiaCanvas::drawShiftedMask565(const SkiaBitmap& src, int64_t tx, int64_t ty,
                                    const SkiaIRect& box, uint32_t ma, uint32_t mr, uint32_t mg,
                                    uint32_t mb) {
  // Cutting the box to the source here frees the loop from testing the source edges. 64 bits are
  // needed, as a shift near a billion plus a large width can pass the int32_t range.
  const int64_t left = std::max<int64_t>(box.left, tx);
  const int64_t right = std::min<int64_t>(box.right, tx + src.width());
  const int64_t top = std::max<int64_t>(box.top, ty);
  const int64_t bottom = std::min<int64_t>(box.bottom, ty + src.height());
  if (left >= right || top >= bottom) return;
  const uint32_t colour = (mr << 16) | (mg << 8) | mb;
  // m_onWhite keeps finished pixels for one colour over white, indexed by the final alpha. The
  // paint's alpha is part of that index, so a change of red, green or blue is what makes the table
  // stale.
  if (m_onWhite.colour != colour) {
    m_onWhite.colour = colour;
    std::memset(m_onWhite.known, 0, sizeof m_onWhite.known);
  }
  const uint32_t unclipped = Mul255(ma, 255);
  const uint16_t solid = SkiaPack565(std::min<uint32_t>(255, Mul255(mr, 255)),
                                     std::min<uint32_t>(255, Mul255(mg, 255)),
                                     std::min<uint32_t>(255, Mul255(mb, 255)));
  const int32_t width = m_bitmap->width();
  for (int64_t y = top; y < bottom; ++y) {
    const uint8_t* cover =
        m_state.mask != nullptr ? m_state.mask->cover + size_t(y) * size_t(width) : nullptr;
    // Starts at the source byte under the first device column: with left 12 and tx 10 that is byte
    // 2 of the row.
    const uint8_t* s = src.row(int32_t(y - ty)) + (left - tx);
    uint16_t* d = reinterpret_cast<uint16_t*>(m_bitmap->row(int32_t(y)));
    for (int64_t x = left; x < right; ++x, ++s) {
      if (*s == 0) continue;
      const uint32_t k = cover != nullptr ? cover[x] : 255;
      if (k == 0) continue;
      const uint32_t c = Mul255(*s, k == 255 ? unclipped : Mul255(ma, k));
      if (c == 0) continue;
      // Reached only when mask byte, colour alpha and clip are all 255; the target then has no
      // weight and need not be read.
      if (c == 255) {
        d[x] = solid;
        continue;
      }
      const uint32_t dv = d[x];
      // Over white the result depends on colour and alpha alone, so it can be looked up once
      // known. Black at alpha 128 leaves 127 per channel, which packs to 0x7BEF.
      if (dv == 0xFFFF && m_onWhite.known[c]) {
        d[x] = m_onWhite.pixel[c];
        continue;
      }
      const uint32_t sr = Mul255(mr, c), sg = Mul255(mg, c), sb = Mul255(mb, c);
      const uint32_t ia8 = 255 - c;
      uint32_t dr = (dv >> 11) & 31, dg = (dv >> 5) & 63, db = dv & 31;
      dr = (dr << 3) | (dr >> 2), dg = (dg << 2) | (dg >> 4), db = (db << 3) | (db >> 2);
      d[x] = SkiaPack565(std::min<uint32_t>(255, sr + Mul255(dr, ia8)),
                         std::min<uint32_t>(255, sg + Mul255(dg, ia8)),
                         std::min<uint32_t>(255, sb + Mul255(db, ia8)));
      if (dv == 0xFFFF) {
        m_onWhite.pixel[c] = d[x];
        m_onWhite.known[c] = 1;
      }
    }
  }
}

namespace {

// A source pixel as premultiplied 0xAARRGGBB: 565 opaque, 8888 as stored,
// A8 the paint colour scaled by the mask byte.
inline uint32_t PremulAt(const SkiaBitmap& src, int32_t x, int32_t y, uint32_t maskArgb) {
  // The coordinates are not checked; drawBitmapRect clamps them to the source part before calling.
  switch (src.config()) {
    case SkiaConfig::rgb565: {
      const uint32_t p = reinterpret_cast<const uint16_t*>(src.row(y))[x];
      const uint32_t r5 = (p >> 11) & 31, g6 = (p >> 5) & 63, b5 = p & 31;
      return 0xFF000000u | (((r5 << 3) | (r5 >> 2)) << 16) | (((g6 << 2) | (g6 >> 4)) << 8) |
             ((b5 << 3) | (b5 >> 2));
    }
    case SkiaConfig::argb8888:
      return reinterpret_cast<const uint32_t*>(src.row(y))[x];
    default: {
      const uint32_t m = src.row(y)[x];
      return SkiaPremultiply((maskArgb & 0x00FFFFFFu) | (m << 24));
    }
  }
}

}  // namespace

// Draws a part of a bitmap into a rectangle that may be seen in perspective. The rectangle's
// device outline is swept for coverage, and each covered pixel is traced back to the source, with
// or without filtering. As in drawPath, true includes having nothing to draw.
bool SkiaCanvas::drawBitmapRect(const SkiaBitmap& src, const SkiaRect& srcRect,
                                const SkiaRect& dstRect, const SkiaPaint& paint,
                                const SkiaPerspective& toLocal) {
  if (src.isEmpty() || isClipEmpty() || m_bitmap->isEmpty()) return true;
  const bool copy = paint.xfermode() == SkiaXfermode::src;
  // In src mode the target is overwritten, so an alpha of 0 still has an effect.
  if (paint.alpha() == 0 && !copy) return true;
  if (m_bitmap->config() != SkiaConfig::rgb565 && m_bitmap->config() != SkiaConfig::argb8888) {
    return true;
  }
  if (src.config() != SkiaConfig::argb8888 && src.config() != SkiaConfig::a8 &&
      src.config() != SkiaConfig::rgb565) {
    return true;
  }
  // The source part in whole pixels, inside the bitmap.
  const double sl = std::max(0.0, std::floor(double(srcRect.left)));
  const double st = std::max(0.0, std::floor(double(srcRect.top)));
  const double sr = std::min(double(src.width()), std::ceil(double(srcRect.right)));
  const double sb = std::min(double(src.height()), std::ceil(double(srcRect.bottom)));
  const double dl = dstRect.left, dt = dstRect.top, dr = dstRect.right, db = dstRect.bottom;
  // Written as negated comparisons so that NaN edges are turned away along with empty rectangles.
  if (!(sl < sr && st < sb) || !(dl < dr && dt < db) || !std::isfinite(dl + dt + dr + db)) {
    return true;
  }
  // Source pixels to the destination rectangle, then to the device.
  const double kx = (dr - dl) / (double(srcRect.right) - srcRect.left);
  // The scale uses the source rectangle as given, not the rounded one, so a fractional source edge
  // still meets the destination edge exactly.
  const double ky = (db - dt) / (double(srcRect.bottom) - srcRect.top);
  if (!std::isfinite(kx) || !std::isfinite(ky) || kx <= 0 || ky <= 0) return true;
  const SkiaPerspective toDevice = SkiaPerspective::fromAffine(m_state.matrix).after(toLocal);
  const SkiaPerspective fromSource = toDevice.after(SkiaPerspective::fromAffine(
      SkiaMatrix::make(kx, 0, 0, ky, dl - double(srcRect.left) * kx, dt - double(srcRect.top) * ky)));
  SkiaPerspective toSource;
  if (!fromSource.isFinite() || !fromSource.invert(&toSource)) return true;
  double qx[4], qy[4];
  const double cx[4] = {dl, dr, dr, dl}, cy[4] = {dt, dt, db, db};
  for (int i = 0; i < 4; ++i) {
    if (!toDevice.map(cx[i], cy[i], &qx[i], &qy[i])) return true;
    // One corner that cannot be mapped, or lies beyond a billion pixels, cancels the whole draw,
    // so the outline holds moderate numbers only.
    if (std::fabs(qx[i]) > 1e9 || std::fabs(qy[i]) > 1e9) return true;
  }
  agg::path_storage quad;
  quad.move_to(qx[0], qy[0]);
  for (int i = 1; i < 4; ++i) quad.line_to(qx[i], qy[i]);
  quad.close_polygon();

  const KrProjectiveMatrix& t = toSource.matrix();
  const KrPerspectiveInterpolator::Matrix im{t.sx, t.shy, t.w0, t.shx, t.sy, t.w1, t.tx, t.ty, t.w2};
  // First and last usable column and row, both inclusive. Samples are clamped to them, so the edge
  // pixels repeat and neighbours outside the source part do not bleed in.
  const int32_t il = int32_t(sl), it = int32_t(st), ir = int32_t(sr) - 1, ib = int32_t(sb) - 1;
  const bool filter = paint.isFilterBitmap();
  const uint32_t paintAlpha = paint.alpha();
  const uint32_t maskArgb = paint.color();
  const bool is565 = m_bitmap->config() == SkiaConfig::rgb565;
  const int32_t width = m_bitmap->width();
  auto clampi = [](int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; };
  try {
    sweep(quad, SkiaFillType::winding, paint.isAntiAlias(), m_state.bounds,
          [&](int32_t x, int32_t y, int32_t len, const uint8_t* covers) {
            KrPerspectiveInterpolator span(im);
            // Starts at the centre of the first pixel and yields source positions in 1/256 of a
            // pixel.
            span.begin(x + 0.5, y + 0.5, unsigned(len));
            const uint8_t* clip =
                m_state.mask != nullptr ? m_state.mask->cover + size_t(y) * width : nullptr;
            uint8_t* row = m_bitmap->row(y);
            // The interpolator steps in the loop head, so pixels skipped by continue still advance
            // it and later ones keep their place.
            for (int32_t i = 0; i < len; ++i, ++span) {
              uint32_t k = covers[i];
              if (clip != nullptr) k = Mul255(k, clip[x + i]);
              if (k == 0) continue;
              int su, sv;
              span.coordinates(&su, &sv);
              uint32_t c;
              if (!filter) {
                const int32_t px = clampi(int32_t(su >> 8), il, ir);
                const int32_t py = clampi(int32_t(sv >> 8), it, ib);
                c = PremulAt(src, px, py, maskArgb);
              } else {
                // Pixel centres lie half a pixel in.
                const int32_t fu = su - 128, fv = sv - 128;
                // Position 704, or 2.75 pixels, becomes 576 after the half-pixel shift: column 2
                // with ax = 64, a quarter of the way to column 3. Left of the first centre the
                // shift rounds down, so ax stays from 0 to 255.
                const int32_t x0 = fu >> 8, y0 = fv >> 8;
                const uint32_t ax = uint32_t(fu & 255), ay = uint32_t(fv & 255);
                const int32_t xa = clampi(x0, il, ir), xb = clampi(x0 + 1, il, ir);
                const int32_t ya = clampi(y0, it, ib), yb = clampi(y0 + 1, it, ib);
                // Premultiplied values are averaged, so a transparent neighbour adds no colour of
                // its own to the edge.
                const uint32_t p[4] = {PremulAt(src, xa, ya, maskArgb), PremulAt(src, xb, ya, maskArgb),
                                       PremulAt(src, xa, yb, maskArgb), PremulAt(src, xb, yb, maskArgb)};
                // The four weights add up to 256 * 256 = 65536; hence the shift by 16 below, with
                // 32768 added to round.
                const uint32_t wgt[4] = {(256 - ax) * (256 - ay), ax * (256 - ay), (256 - ax) * ay,
                                         ax * ay};
                c = 0;
                for (int32_t shift = 0; shift < 32; shift += 8) {
                  uint32_t sum = 0;
                  for (int n = 0; n < 4; ++n) sum += ((p[n] >> shift) & 0xFF) * wgt[n];
                  c |= ((sum + 32768) >> 16) << shift;
                }
              }
              // Paint alpha for every source; the mask colour carried A8's.
              const uint32_t f = src.config() == SkiaConfig::a8 ? 255 : paintAlpha;
              uint32_t sa = Mul255(c >> 24, f), rr = Mul255((c >> 16) & 0xFF, f);
              uint32_t gg = Mul255((c >> 8) & 0xFF, f), bb = Mul255(c & 0xFF, f);
              if (copy) {
                // The source replaces the target where the rectangle covers it.
                if (is565) {
                  uint16_t* d = reinterpret_cast<uint16_t*>(row) + x + i;
                  // Without an alpha channel the target takes the premultiplied colour as it is,
                  // so a fully transparent source pixel turns it black.
                  if (k == 255) {
                    *d = SkiaPack565(rr, gg, bb);
                    continue;
                  }
                  const uint32_t dv = *d;
                  uint32_t r5 = (dv >> 11) & 31, g6 = (dv >> 5) & 63, b5 = dv & 31;
                  const uint32_t dR = (r5 << 3) | (r5 >> 2), dG = (g6 << 2) | (g6 >> 4),
                                 dB = (b5 << 3) | (b5 >> 2);
                  *d = SkiaPack565(Mul255(rr, k) + Mul255(dR, 255 - k),
                                   Mul255(gg, k) + Mul255(dG, 255 - k),
                                   Mul255(bb, k) + Mul255(dB, 255 - k));
                } else {
                  uint32_t* d = reinterpret_cast<uint32_t*>(row) + x + i;
                  // Alpha is mixed like the colours: a transparent source pixel at half coverage,
                  // k = 128, takes opaque white down to 0x7F7F7F7F. The weights add up to 255, so
                  // no cap is needed.
                  const uint32_t dv = *d, ik = 255 - k;
                  *d = ((Mul255(sa, k) + Mul255(dv >> 24, ik)) << 24) |
                       ((Mul255(rr, k) + Mul255((dv >> 16) & 0xFF, ik)) << 16) |
                       ((Mul255(gg, k) + Mul255((dv >> 8) & 0xFF, ik)) << 8) |
                       (Mul255(bb, k) + Mul255(dv & 0xFF, ik));
                }
                continue;
              }
              // Coverage scales the premultiplied colour and alpha alike, and what is left of the
              // alpha then decides how much of the target shows through.
              sa = Mul255(sa, k), rr = Mul255(rr, k), gg = Mul255(gg, k), bb = Mul255(bb, k);
              if (sa == 0) continue;
              const uint32_t ia = 255 - sa;
              if (is565) {
                uint16_t* d = reinterpret_cast<uint16_t*>(row) + x + i;
                const uint32_t dv = *d;
                uint32_t r5 = (dv >> 11) & 31, g6 = (dv >> 5) & 63, b5 = dv & 31;
                const uint32_t dR = (r5 << 3) | (r5 >> 2), dG = (g6 << 2) | (g6 >> 4),
                               dB = (b5 << 3) | (b5 >> 2);
                *d = SkiaPack565(std::min<uint32_t>(255, rr + Mul255(dR, ia)),
                                 std::min<uint32_t>(255, gg + Mul255(dG, ia)),
                                 std::min<uint32_t>(255, bb + Mul255(dB, ia)));
              } else {
                uint32_t* d = reinterpret_cast<uint32_t*>(row) + x + i;
                const uint32_t dv = *d;
                *d = (std::min<uint32_t>(255, sa + Mul255(dv >> 24, ia)) << 24) |
                     (std::min<uint32_t>(255, rr + Mul255((dv >> 16) & 0xFF, ia)) << 16) |
                     (std::min<uint32_t>(255, gg + Mul255((dv >> 8) & 0xFF, ia)) << 8) |
                     std::min<uint32_t>(255, bb + Mul255(dv & 0xFF, ia));
              }
            }
          });
  } catch (const std::bad_alloc&) {
    // Pixels written before the failure are not taken back.
    return false;
  }
  return true;
}

}  // namespace krskia
