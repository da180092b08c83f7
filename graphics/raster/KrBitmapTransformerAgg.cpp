/*
 * Paints a picture or a solid rectangle, placed by one affine matrix, into a bitmap in memory.
 * Draw copies the source pixels it needs into an RGBA buffer, rasterizes the placed source
 * rectangle as a polygon and fills it with spans that look up each target pixel through the
 * inverse matrix. Fill takes the same path with one colour and no source. Both split the clip into
 * separate boxes and leave the pixel format to ForTarget. They return 0 when they turn a request
 * down and 1 when it was carried out, even if the clip left nothing to paint.
 */
#include "graphics/raster/KrBitmapTransformerAgg.h"

#include <agg_image_accessors.h>
#include <agg_pixfmt_gray.h>
#include <agg_pixfmt_rgb.h>
#include <agg_pixfmt_rgb_packed.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_rasterizer_sl_clip.h>
#include <agg_renderer_base.h>
#include <agg_renderer_mclip.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>
#include <agg_span_allocator.h>
#include <agg_span_image_filter_rgba.h>
#include <agg_span_interpolator_linear.h>
#include <agg_trans_affine.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#include "common/geometry/KrBitmapInfoHeader.h"
#include "image/KrDib.h"

namespace {

constexpr uint32_t kCopy = 0xCC0020;
// Far beyond any picture: coordinates past it are refused rather than fed
// to the rasterizer's fixed-point cells.
constexpr double kFar = 1.0e8;

// The const is cast away because the same helper serves the sources, which are read, and the
// target, which is written.
uint8_t* Rows(const KrBitmapInfoHeader* dib) {
  return reinterpret_cast<uint8_t*>(const_cast<KrBitmapInfoHeader*>(dib)) + KrDibPixelOffset(dib);
}

// Rows are packed to whole bytes without padding to four: 5 pixels of 24 bits take (120 + 7) / 8 =
// 15 bytes. The 64-bit product keeps wide pictures from overflowing.
int64_t Stride(const KrBitmapInfoHeader* dib) {
  return (int64_t{dib->biBitCount} * dib->biWidth + 7) / 8;
}

bool IsLevels(const KrBitmapInfoHeader* dib) {
  return (dib->biClrImportant & 1) != 0 && dib->biClrImportant < 257;
}

// The rectangle (x, y, w, h) turned and sheared about its centre: the
// rotation is clockwise on the page; the shears lean the top to the right
// and the right side up for positive angles, as the software shears do.
agg::trans_affine Placement(const KrTransformerState& s, double x, double y, double w, double h) {
  const double cx = x + w / 2, cy = y + h / 2;
  // The centre is moved to the origin first, so that shear and rotation leave it fixed, and moved
  // back last. The shear comes before the rotation; swapping the two would give another shape.
  agg::trans_affine m = agg::trans_affine_translation(-cx, -cy);
  if (s.skewX != 0 || s.skewY != 0) {
    const double kx = s.skewX * (agg::pi / 180.0), ky = s.skewY * (agg::pi / 180.0);
    // The factor is the angle in radians, not its tangent. With skewX 10 a point 100 pixels above
    // the centre (y = -100) moves 0.1745 * 100, about 17.5 pixels, to the right.
    m *= agg::trans_affine(1.0, -ky, -kx, 1.0, 0.0, 0.0);
  }
  // Whole turns are skipped, so an upright picture gets no rounding noise from sine and cosine.
  if (s.rotation % 360 != 0) m *= agg::trans_affine_rotation(s.rotation * (agg::pi / 180.0));
  m *= agg::trans_affine_translation(cx, cy);
  return m;
}

struct Box {
  int32_t l, t, r, b;  // right and bottom excluded
  bool empty() const { return r <= l || b <= t; }
};

// The clip as rectangles that do not overlap (each pixel is drawn once).
std::vector<Box> ClipBoxes(const KrTransformerState& s, int32_t w, int32_t h) {
  std::vector<Box> boxes;
  if (!s.clipped) {
    boxes.push_back({0, 0, w, h});
    return boxes;
  }
  for (uint32_t i = 0; i < s.clipCount; ++i) {
    const KrTransformerClip& c = s.clip[i];
    Box add{std::max(c.left, 0), std::max(c.top, 0), std::min(c.right, w), std::min(c.bottom, h)};
    // Mode 5 replaces everything gathered so far, other modes add to it. The list is cleared
    // before the empty test, so an empty replacement leaves no clip area at all.
    if (c.mode == 5) boxes.clear();
    if (add.empty()) continue;
    std::vector<Box> pieces{add};
    // Each box already in the list is cut out of the new one. What is left in pieces is the part
    // not covered yet, possibly nothing.
    for (const Box& have : boxes) {
      std::vector<Box> rest;
      for (const Box& p : pieces) {
        const Box cut{std::max(p.l, have.l), std::max(p.t, have.t), std::min(p.r, have.r),
                      std::min(p.b, have.b)};
        if (cut.empty()) {
          rest.push_back(p);
          continue;
        }
        // Above, below, left and right of the cut. Taking (4, 4, 6, 6) out of (0, 0, 10, 10)
        // leaves areas of 40, 40, 8 and 8, which is 100 less the 4 removed.
        const Box parts[4] = {{p.l, p.t, p.r, cut.t}, {p.l, cut.b, p.r, p.b},
                              {p.l, cut.t, cut.l, cut.b}, {cut.r, cut.t, p.r, cut.b}};
        for (const Box& q : parts) {
          if (!q.empty()) rest.push_back(q);
        }
      }
      pieces.swap(rest);
    }
    boxes.insert(boxes.end(), pieces.begin(), pieces.end());
  }
  return boxes;
}

// The source's pixels (x0, y0, w, h) as straight RGBA, the mask's bytes as
// alpha. False for a depth the transformer does not read.
// With `raw`, 8-bit pixels are taken as they are (an 8-bit target keeps
// indices and levels alike).
bool ReadRgba(const KrBitmapInfoHeader* src, const KrBitmapInfoHeader* mask, int32_t x0, int32_t y0,
              int32_t w, int32_t h, bool raw, std::vector<uint8_t>* out) {
  const int32_t bits = src->biBitCount;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  // Filling with 255 also sets the alpha bytes, so pixels are opaque unless a mask overwrites them
  // below.
  out->assign(static_cast<size_t>(w) * h * 4, 255);
  const uint8_t* palette = reinterpret_cast<const uint8_t*>(src) + src->biSize;
  const int32_t paletteBytes = KrDibPixelOffset(src) - static_cast<int32_t>(src->biSize);
  // A palette with fewer than 256 entries of four bytes is not used at all, because a pixel value
  // could index past its end; the pixels then count as grey levels.
  const bool levels = bits == 8 && (raw || IsLevels(src) || paletteBytes < 4 * 256);
  const int64_t stride = Stride(src);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = Rows(src) + (y0 + y) * stride;
    uint8_t* o = out->data() + static_cast<size_t>(y) * w * 4;
    for (int32_t x = 0; x < w; ++x, o += 4) {
      const int32_t sx = x0 + x;
      if (bits == 16) {
        const uint16_t p = static_cast<uint16_t>(row[2 * sx] | row[2 * sx + 1] << 8);
        const uint32_t r = p >> 11 & 31, g = p >> 5 & 63, b = p & 31;
        // The top bits are repeated at the bottom so that full scale stays full: 31 becomes 248 |
        // 7 = 255, and 16 becomes 128 | 4 = 132.
        o[0] = static_cast<uint8_t>(r << 3 | r >> 2);
        o[1] = static_cast<uint8_t>(g << 2 | g >> 4);
        o[2] = static_cast<uint8_t>(b << 3 | b >> 2);
      } else if (bits == 24) {
        // Three bytes a pixel, red first.
        const uint8_t* p = row + sx * 3;
        o[0] = p[0];
        o[1] = p[1];
        o[2] = p[2];
      } else if (bits == 32) {
        // Blue, green, red, unused.
        const uint8_t* p = row + sx * 4;
        o[0] = p[2];
        o[1] = p[1];
        o[2] = p[0];
      } else if (levels) {
        o[0] = o[1] = o[2] = row[sx];
      } else {
        const uint8_t* q = palette + 4 * row[sx];
        o[0] = q[2];
        o[1] = q[1];
        o[2] = q[0];
      }
    }
    if (mask != nullptr) {
      const uint8_t* m = Rows(mask) + (y0 + y) * Stride(mask) + x0;
      uint8_t* a = out->data() + static_cast<size_t>(y) * w * 4 + 3;
      // Only alpha changes; the colours are not multiplied by it. The mask is indexed like the
      // source, which is why Draw insists on equal sizes and 8 bits.
      for (int32_t x = 0; x < w; ++x) a[4 * x] = m[x];
    }
  }
  return true;
}

// Colour spans handed to an 8-bit plane as levels (the red channel; the
// plane's sources are grey).
template <typename Inner>
class LevelSpans {
 public:
  using color_type = agg::gray8;
  // Keeps a reference, so the wrapped generator must outlive this object.
  explicit LevelSpans(Inner& inner) : m_inner(inner) {}
  void prepare() { m_inner.prepare(); }
  void generate(color_type* span, int x, int y, unsigned len) {
    m_buffer.resize(len);
    m_inner.generate(m_buffer.data(), x, y, len);
    for (unsigned i = 0; i < len; ++i) span[i] = agg::gray8(m_buffer[i].r, m_buffer[i].a);
  }

 private:
  Inner& m_inner;
  std::vector<agg::rgba8> m_buffer;
};

template <typename PixFmt, typename Draw>
bool WithTarget(KrBitmapInfoHeader* target, const std::vector<Box>& boxes, Draw draw) {
  agg::rendering_buffer rows(Rows(target), static_cast<unsigned>(target->biWidth),
                             static_cast<unsigned>(target->biHeight),
                             static_cast<int>(Stride(target)));
  PixFmt pixels(rows);
  agg::renderer_mclip<PixFmt> renderer(pixels);
  // Starts with nothing visible; only the boxes added next admit pixels.
  renderer.reset_clipping(false);
  // AGG's clip boxes include their last column and row, hence the - 1. The renderer paints a span
  // once for each box, so overlapping boxes would blend partly covered pixels twice.
  for (const Box& b : boxes) renderer.add_clip_box(b.l, b.t, b.r - 1, b.b - 1);
  draw(renderer);
  return true;
}

using Rasterizer = agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl>;

// The target's pixel format for each depth, given to `f` as a template.
template <typename F>
bool ForTarget(KrBitmapInfoHeader* target, const std::vector<Box>& boxes, F f) {
  // The byte orders match ReadRgba: red first at 24 bits, blue first at 32.
  switch (target->biBitCount) {
    case 8: return WithTarget<agg::pixfmt_gray8>(target, boxes, f);
    case 16: return WithTarget<agg::pixfmt_rgb565>(target, boxes, f);
    case 24: return WithTarget<agg::pixfmt_rgb24>(target, boxes, f);
    case 32: return WithTarget<agg::pixfmt_bgra32>(target, boxes, f);
    default: return false;
  }
}

bool Polygon(Rasterizer* area, const agg::trans_affine& m, double l, double t, double r, double b,
             int32_t tw, int32_t th) {
  double xs[4] = {l, r, r, l}, ys[4] = {t, t, b, b};
  for (int i = 0; i < 4; ++i) {
    m.transform(&xs[i], &ys[i]);
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused too.
    if (!(std::fabs(xs[i]) < kFar) || !(std::fabs(ys[i]) < kFar)) return false;
  }
  // Must come before the vertices: setting the clip box resets the rasterizer and would discard an
  // outline already added.
  area->clip_box(0, 0, tw, th);
  area->move_to_d(xs[0], ys[0]);
  for (int i = 1; i < 4; ++i) area->line_to_d(xs[i], ys[i]);
  area->close_polygon();
  return true;
}

bool Usable(const KrBitmapInfoHeader* target) {
  return target != nullptr && target->biWidth > 0 && target->biHeight > 0;
}

// w and h may be negative, which mirrors the picture: with x 10 and w -10 the source's left edge
// lands on 10 and its right edge on 0.
int32_t Draw(const KrTransformerState& s, int32_t x, int32_t y, int32_t w, int32_t h,
             const KrBitmapInfoHeader* source, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
             const KrBitmapInfoHeader* mask, uint32_t rop) {
  KrBitmapInfoHeader* target = s.target;
  if (!Usable(target) || source == nullptr || rop != kCopy || w == 0 || h == 0 || sw < 1 ||
      sh < 1) {
    return 0;
  }
  // Only the part of the source rectangle inside the picture is drawn, where
  // the whole rectangle would have landed.
  const int32_t ix0 = std::max(sx, 0), iy0 = std::max(sy, 0);
  // The sum is taken in 64 bits, as sx + sw can exceed the 32-bit range before it is cut to the
  // picture.
  const int32_t ix1 = static_cast<int32_t>(std::min<int64_t>(int64_t{sx} + sw, source->biWidth));
  const int32_t iy1 = static_cast<int32_t>(std::min<int64_t>(int64_t{sy} + sh, source->biHeight));
  if (ix1 <= ix0 || iy1 <= iy0) return 0;
  if (mask != nullptr && (mask->biBitCount != 8 || mask->biWidth != source->biWidth ||
                          mask->biHeight != source->biHeight)) {
    return 0;
  }
  // A colour never lands in an 8-bit plane.
  if (target->biBitCount == 8 && source->biBitCount != 8) return 0;
  // Source pixels to target positions, then the inverse for the spans.
  agg::trans_affine toTarget = agg::trans_affine_translation(-sx, -sy);
  // With sx 10, sw 20, x 100 and w 40, source column 15 becomes 5, then 10, then 110, before
  // Placement turns the result about the rectangle's centre.
  toTarget *= agg::trans_affine_scaling(static_cast<double>(w) / sw, static_cast<double>(h) / sh);
  toTarget *= agg::trans_affine_translation(x, y);
  toTarget *= Placement(s, x, y, w, h);
  // A flattened placement has no inverse, and the spans need one.
  if (std::fabs(toTarget.determinant()) < 1e-12) return 0;
  Rasterizer area;
  if (!Polygon(&area, toTarget, ix0, iy0, ix1, iy1, target->biWidth, target->biHeight)) {
    return 0;
  }
  const std::vector<Box> boxes = ClipBoxes(s, target->biWidth, target->biHeight);
  if (boxes.empty()) return 1;
  agg::trans_affine toSource = toTarget;
  toSource.invert();
  // Only the source pixels that can land on the target are read, with two
  // pixels around them where the picture has them, so that smoothing at the
  // edges reads the picture's own neighbours.
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  // An affine map keeps straight edges straight, so the four target corners taken back to the
  // source bound everything the target can show.
  const double cx[4] = {0, static_cast<double>(target->biWidth), 0, static_cast<double>(target->biWidth)};
  const double cy[4] = {0, 0, static_cast<double>(target->biHeight), static_cast<double>(target->biHeight)};
  for (int i = 0; i < 4; ++i) {
    double u = cx[i], v = cy[i];
    toSource.transform(&u, &v);
    lo[0] = std::min(lo[0], u), hi[0] = std::max(hi[0], u);
    lo[1] = std::min(lo[1], v), hi[1] = std::max(hi[1], v);
  }
  auto clampTo = [](double v, int32_t a, int32_t b) {
    // Clamped while still a double, because converting an out-of-range value to int32_t is
    // undefined.
    return static_cast<int32_t>(std::max<double>(a, std::min<double>(b, std::floor(v))));
  };
  // The clamp goes at most one pixel outside the source rectangle: with ix0 10 and lo 4.2,
  // floor(2.2) = 2 is raised to 9. The outer max and the min below then keep the range inside the
  // picture.
  const int32_t x0 = std::max(clampTo(lo[0] - 2, ix0 - 1, ix1), 0);
  const int32_t y0 = std::max(clampTo(lo[1] - 2, iy0 - 1, iy1), 0);
  const int32_t x1 = std::min(clampTo(hi[0] + 3, ix0, ix1 + 1), source->biWidth);
  const int32_t y1 = std::min(clampTo(hi[1] + 3, iy0, iy1 + 1), source->biHeight);
  if (x1 <= x0 || y1 <= y0) return 1;
  std::vector<uint8_t> pixels;
  try {
    if (!ReadRgba(source, mask, x0, y0, x1 - x0, y1 - y0, target->biBitCount == 8, &pixels)) {
      return 0;
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // The buffer's first pixel is source pixel (x0, y0), so the inverse has to yield positions
  // relative to it.
  toSource *= agg::trans_affine_translation(-x0, -y0);

  agg::rendering_buffer from(pixels.data(), static_cast<unsigned>(x1 - x0),
                             static_cast<unsigned>(y1 - y0), (x1 - x0) * 4);
  agg::pixfmt_rgba32 sourcePixels(from);
  using Accessor = agg::image_accessor_clone<agg::pixfmt_rgba32>;
  using Interpolator = agg::span_interpolator_linear<>;
  // Lookups beyond the buffer repeat its nearest edge pixel, so smoothing does not mix in foreign
  // colours at the border.
  Accessor accessor(sourcePixels);
  Interpolator interpolator(toSource);
  agg::span_image_filter_rgba_nn<Accessor, Interpolator> nearest(accessor, interpolator);
  agg::span_image_filter_rgba_bilinear<Accessor, Interpolator> smooth(accessor, interpolator);
  return ForTarget(target, boxes, [&](auto& renderer) {
    using Renderer = std::remove_reference_t<decltype(renderer)>;
    using Colour = typename Renderer::color_type;
    agg::scanline_u8 line;
    agg::span_allocator<Colour> spans;
    // An 8-bit target has a grey colour type, while the filters produce RGBA, so the spans pass
    // through LevelSpans.
    if constexpr (std::is_same_v<Colour, agg::gray8>) {
      if (s.filter) {
        LevelSpans<decltype(smooth)> levels(smooth);
        agg::render_scanlines_aa(area, line, renderer, spans, levels);
      } else {
        LevelSpans<decltype(nearest)> levels(nearest);
        agg::render_scanlines_aa(area, line, renderer, spans, levels);
      }
    } else if (s.filter) {
      agg::render_scanlines_aa(area, line, renderer, spans, smooth);
    } else {
      agg::render_scanlines_aa(area, line, renderer, spans, nearest);
    }
  }) ? 1 : 0;
}

int32_t Fill(const KrTransformerState& s, int32_t left, int32_t top, int32_t right,
             int32_t bottom, const uint8_t bytes[4]) {
  KrBitmapInfoHeader* target = s.target;
  // Unlike Draw, a reversed rectangle is refused, not mirrored.
  if (!Usable(target) || right <= left || bottom <= top) return 0;
  agg::trans_affine m = Placement(s, left, top, right - left, bottom - top);
  Rasterizer area;
  if (!Polygon(&area, m, left, top, right, bottom, target->biWidth, target->biHeight)) return 0;
  const std::vector<Box> boxes = ClipBoxes(s, target->biWidth, target->biHeight);
  if (boxes.empty()) return 1;
  return ForTarget(target, boxes, [&](auto& renderer) {
    using Renderer = std::remove_reference_t<decltype(renderer)>;
    using Colour = typename Renderer::color_type;
    agg::scanline_u8 line;
    Colour colour;
    // An 8-bit target takes bytes[0] as the pixel value and ignores the rest; other depths read
    // red, green and blue in that order.
    if constexpr (std::is_same_v<Colour, agg::gray8>) {
      colour = agg::gray8(bytes[0], 255);
    } else {
      colour = agg::rgba8(bytes[0], bytes[1], bytes[2], 255);
    }
    agg::render_scanlines_aa_solid(area, line, renderer, colour);
  }) ? 1 : 0;
}

// Filled by position, drawing first and filling second. The image layer is given the table's
// address, so it needs static storage.
const KrBitmapTransformerOps kOps = {&Draw, &Fill};

}  // namespace

void KrInstallBitmapTransformer() { DibInstallBitmapTransformer(&kOps); }
