/*
 * Builds the pictures for a shape's glow, soft edge, inner shadow, outer shadow and reflection
 * from its rendered content. Positions stay in fine units and go through the view's resolution and
 * zoom when pixels are needed, while coverage lives in an 8-bit mask handled apart from colour.
 * Soft edge and inner shadow replace the picture of the item they receive; the others leave it
 * alone and create new items. The outer shadow searches the list for a glow, and the reflection
 * searches it for an outer shadow, so each must already be listed to be included.
 */
#include "graphics/shape/KrShapeEffectRender.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/geometry/KrGeometry.h"
#include "common/arrays/KrTypedArray.h"
#include "common/services/KrUnits.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapePaint.h"
#include "graphics/shape/KrShapeRenderItems.h"
#include "image/KrDib.h"

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// Clamps to the 32-bit range instead of wrapping, so sums and negations done in 64 bits stay at
// the nearest limit when they don't fit.
int32_t sat(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

int32_t blurRadius(int32_t r) { return std::clamp(r, 0, kShapeBlurMaxRadius); }

// Device length (truncating) of a fine length on the x or y axis.
int32_t fineToDeviceX(int32_t v, const ShapeDrawView* view) {
  return KrLogToPixel(v, view->resX, view->zoom) / 1000;
}
int32_t fineToDeviceYFloat(int32_t v, const ShapeDrawView* view) {
  return KrLogToPixelEx(v, view->resY, true, view->zoom) / 1000;
}

// The side limits are tested before the product, so the area is only computed for sides already
// known to be within bounds.
bool sizeAllowed(int64_t w, int64_t h) {
  return w >= 1 && h >= 1 && w <= kShapeEffectMaxSide && h <= kShapeEffectMaxSide &&
         w * h <= kShapeEffectMaxPixels;
}

// A new 16-bit picture with a transparent mask, or null.
KrDib* newMasked(int64_t w, int64_t h) {
  if (!sizeAllowed(w, h)) return nullptr;
  KrDib* d = KrDibNew();
  if (d == nullptr) return nullptr;
  // Success needs both the return code and a mask buffer, because callers write coverage straight
  // into the mask. The caller owns the returned picture.
  if (d->createWithMask(static_cast<int32_t>(w), static_cast<int32_t>(h), 1, 0, 16) != 1 ||
      d->maskBits() == nullptr) {
    delete d;
    return nullptr;
  }
  return d;
}

// Gives the caller a picture of its own to alter and delete. A source without pixels yields null,
// as does a failed copy, so callers need only one test.
KrDib* copyOf(const KrDib* src) {
  if (src == nullptr || src->bits() == nullptr) return nullptr;
  KrDib* d = KrDibNew();
  if (d == nullptr) return nullptr;
  if (d->copy(src, 0, 1) != 1 || d->bits() == nullptr) {
    delete d;
    return nullptr;
  }
  return d;
}

// A non-owning view of a picture's mask, one byte per pixel with rows exactly w bytes apart. It
// holds the pointer taken at construction, so it must not outlive the picture. A null picture or
// missing mask leaves bits null, which ok() reports.
struct Mask {
  uint8_t* bits = nullptr;
  int32_t w = 0, h = 0;
  explicit Mask(const KrDib* d) {
    if (d == nullptr || d->maskBits() == nullptr) return;
    d->size(&w, &h);
    bits = d->maskBits();
  }
  bool ok() const { return bits != nullptr && w > 0 && h > 0; }
  uint8_t* row(int32_t y) const { return bits + static_cast<size_t>(y) * w; }
};

// Copies src's mask into dst's at (x, y), clipped; the rest of dst's mask
// is left as it is.
void copyAlpha(KrDib* dst, int32_t x, int32_t y, const KrDib* src) {
  Mask d(dst), s(src);
  if (!d.ok() || !s.ok()) return;
  for (int32_t sy = 0; sy < s.h; ++sy) {
    // The target position is computed in 64 bits because callers may pass saturated offsets near
    // the 32-bit limits. With x = -2, source columns 0 and 1 fall outside and column 2 lands in
    // column 0.
    int64_t dy = int64_t(y) + sy;
    if (dy < 0 || dy >= d.h) continue;
    for (int32_t sx = 0; sx < s.w; ++sx) {
      int64_t dx = int64_t(x) + sx;
      if (dx < 0 || dx >= d.w) continue;
      d.row(static_cast<int32_t>(dy))[dx] = s.row(sy)[sx];
    }
  }
}

void invertAlpha(KrDib* d) {
  Mask m(d);
  if (!m.ok()) return;
  for (size_t i = 0, n = size_t(m.w) * m.h; i < n; ++i) m.bits[i] = uint8_t(255 - m.bits[i]);
}

// Transparency of the mask from an alpha byte: 100 - alpha / 2.55 percent.
void alphaToTransparency(KrDib* d, uint8_t alpha) {
  // Alpha 51 gives 100 - 20 = 80 percent and alpha 0 gives 100. Alpha 255 gives 0, and then the
  // mask is left untouched.
  double percent = 100.0 - alpha / 2.55;
  if (percent > 0) d->setTransparency(percent);
}

// The smallest rectangle holding the non-zero mask bytes; empty when none.
KrRect coveredRect(const KrDib* d) {
  Mask m(d);
  KrRect r(0, 0, 0, 0);
  if (!m.ok()) return r;
  int32_t l = m.w, t = m.h, rr = -1, b = -1;
  for (int32_t y = 0; y < m.h; ++y) {
    const uint8_t* row = m.row(y);
    for (int32_t x = 0; x < m.w; ++x) {
      if (row[x] == 0) continue;
      l = std::min(l, x), rr = std::max(rr, x);
      t = std::min(t, y), b = std::max(b, y);
    }
  }
  if (rr < 0) return r;
  return KrRect(l, t, rr + 1, b + 1);
}

// Takes ownership of the new picture and deletes the old one, so anything still needed from the
// old picture must be read before this call.
void replacePicture(ShapeRenderItem* item, KrDib* picture) {
  delete item->m_pPicture;
  item->m_pPicture = picture;
}

// Sorts the two corner points, so the result has left <= right and top <= bottom even when the
// item stores them the other way round.
KrRectF areaOf(const ShapeRenderItem* it) {
  return KrRectF{std::min(it->m_p1[0], it->m_p2[0]), std::min(it->m_p1[1], it->m_p2[1]),
                 std::max(it->m_p1[0], it->m_p2[0]), std::max(it->m_p1[1], it->m_p2[1])};
}

KrRectF rect2Of(const ShapeRenderItem* it) {
  return KrRectF{float(it->m_rect2[0]), float(it->m_rect2[1]), float(it->m_rect2[2]),
                 float(it->m_rect2[3])};
}

void setArea(ShapeRenderItem* it, const KrRectF& r) {
  it->m_p1[0] = r.left, it->m_p1[1] = r.top;
  it->m_p2[0] = r.right, it->m_p2[1] = r.bottom;
}

void setRect2(ShapeRenderItem* it, const KrRectF& r) {
  it->m_rect2[0] = KrPoint::truncate(r.left), it->m_rect2[1] = KrPoint::truncate(r.top);
  it->m_rect2[2] = KrPoint::truncate(r.right), it->m_rect2[3] = KrPoint::truncate(r.bottom);
}

// Maps all four corners rather than two, since under a skew any of them can become an extreme. The
// result is the upright box around the slanted shape.
KrRectF mappedBounds(const KrMatrixF& m, const KrRectF& r) {
  KrPointF c[4];
  RectFCorners(c, r);
  for (KrPointF& p : c) {
    KrPointF q;
    MatrixMapPointF(&q, m, p);
    p = q;
  }
  KrRectF out;
  PointsFBounds(&out, c);
  return out;
}

// A copy of the picture skewed (1/60000 degree) and scaled (1/100000;
// negative factors mirror); null on failure or when the scale empties it.
KrDib* skewScaled(const KrDib* src, int32_t kx, int32_t ky, int32_t sx, int32_t sy) {
  KrDib* d = nullptr;
  // The skew yields a separate picture, and without a skew a copy is made, so the later scaling
  // and flipping never touch the source.
  if (kx != 0 || ky != 0) {
    d = src->skew(kx / 60000.0, ky / 60000.0, 1);
    if (d != nullptr && d->bits() == nullptr) {
      delete d;
      d = nullptr;
    }
  } else {
    d = copyOf(src);
  }
  if (d == nullptr) return nullptr;
  double fx = sx / 100000.0, fy = sy / 100000.0;
  if (std::fabs(fx) < 2.2e-16 || std::fabs(fy) < 2.2e-16) {
    delete d;
    return nullptr;
  }
  int32_t w = 0, h = 0;
  d->size(&w, &h);
  // The size uses absolute factors, and the sign is applied later as a flip. A picture 100 wide
  // with sx = -50000 has fx = -0.5, is scaled to 50 and then mirrored. A side that rounds below
  // one pixel ends in null.
  double nw = std::round(w * std::fabs(fx)), nh = std::round(h * std::fabs(fy));
  if (nw < 1 || nh < 1 || !sizeAllowed(int64_t(nw), int64_t(nh))) {
    delete d;
    return nullptr;
  }
  if ((int32_t(nw) != w || int32_t(nh) != h) && d->scaleTo(int32_t(nw), int32_t(nh)) != 1) {
    delete d;
    return nullptr;
  }
  if (fx < 0 || fy < 0) d->flip(fy < 0 ? 1 : 0, fx < 0 ? 1 : 0);
  return d;
}

}  // namespace

// Yields multipliers for half the sum of two opposite edges. For a rectangle running from 0 to
// 200, factors 0, 1 and 2 put the anchor at 0, 100 and 200. Codes outside 0 to 8 fall back to code
// 3, the centre.
void RectAlignmentFactors(int32_t code, int32_t* ax, int32_t* ay) {
  static const int8_t kTable[9][2] = {{1, 2}, {0, 2}, {2, 2}, {1, 1}, {0, 1},
                                      {2, 1}, {1, 0}, {0, 0}, {2, 0}};
  if (code < 0 || code > 8) code = 3;
  *ax = kTable[code][0];
  *ay = kTable[code][1];
}

// Multiplies whole rows, including the translation terms m[2] and m[5], so the scale acts after
// whatever the matrix already does.
void MatrixPreScale(KrMatrixF* m, float sx, float sy) {
  for (int i = 0; i < 3; ++i) {
    m->m[i] *= sx;
    m->m[3 + i] *= sy;
  }
}

void MatrixPreSkew(KrMatrixF* m, float tx, float ty) {
  for (int i = 0; i < 3; ++i) m->m[i] += tx * m->m[3 + i];
  // This row uses the first row as just changed, so the two skews are chained, not simultaneous.
  // Identity with tx = ty = 0.5 gives rows (1, 0.5) and (0.5, 1.25); swapping the loops would give
  // another matrix.
  for (int i = 0; i < 3; ++i) m->m[3 + i] += ty * m->m[i];
}

KrPoint RotatedSquareExtent(int32_t size, int32_t degrees) {
  KrRect r = KrGeometry::rotate(KrRect(0, 0, size, size), degrees);
  return KrPoint(KrPoint::wrap(int64_t(r.right) - r.left),
                 KrPoint::wrap(int64_t(r.bottom) - r.top));
}

// Moves the anchor to the origin, skews, scales and moves back, so the anchor point stays fixed.
// For r from 0 to 200, code 3 and sx = 50000 without skew, the anchor is 100 and x' = 0.5x + 50,
// which maps 0 to 50 and 200 to 150. Skew comes before scale, as in skewScaled; both must keep
// that order or boxes and pictures stop matching.
KrMatrixF ShapeEffectMatrix(int32_t alignment, int32_t kx, int32_t ky, int32_t sx, int32_t sy,
                            const KrRectF& r) {
  KrMatrixF m = KrMatrixF::identity();
  int32_t ax = 1, ay = 1;
  RectAlignmentFactors(alignment, &ax, &ay);
  float anchorX = ax * (r.left + r.right) * 0.5f, anchorY = ay * (r.top + r.bottom) * 0.5f;
  m.m[2] -= anchorX;
  m.m[5] -= anchorY;
  MatrixPreSkew(&m, static_cast<float>(std::tan(kx / 60000.0 * kDegToRad)),
                static_cast<float>(std::tan(ky / 60000.0 * kDegToRad)));
  MatrixPreScale(&m, sx / 100000.0f, sy / 100000.0f);
  m.m[2] += anchorX;
  m.m[5] += anchorY;
  return m;
}

ShapeGlowRenderer::~ShapeGlowRenderer() { delete m_pPicture; }

// Draws the silhouette into a picture larger than the content, then blurs, thickens and tints it.
// The work picture stays in m_pPicture until success, so an early return leaves it for the next
// render or the destructor to delete. Null means there is no glow to add.
ShapeRenderItem* ShapeGlowRenderer::render(const ShapeRenderItem* item, const KrRect& box) {
  const ShapeDrawView* view = m_base.view;
  KrShape* shape = m_base.shape;
  if (item == nullptr || view == nullptr || shape == nullptr) return nullptr;
  int32_t r = m_glow.radius;
  if (r <= 0) return nullptr;  // negative radii mean none; zero adds nothing
  int32_t theta = static_cast<int32_t>(m_base.rotation);
  // Room for the radius plus the later fade on both sides: r = 100 gives 100 + 2 * 30 = 160. The
  // rotated extent of that square is added to the content's size, half of it on each side.
  int64_t s = int64_t(r) + 2 * int64_t(0.3f * static_cast<float>(r));
  KrPoint ext = RotatedSquareExtent(sat(s), theta);
  KrPoint e(ext.x / 2, ext.y / 2);
  // The silhouette starts one margin in from the picture's corner, less the item's own offset.
  KrPoint silhouette(sat(int64_t(e.x) - KrPoint::truncate(item->m_offset[0])),
                     sat(int64_t(e.y) - KrPoint::truncate(item->m_offset[1])));
  KrRectF area = areaOf(item);
  KrPoint size = ShapeFineToDeviceCeil(
      KrPoint(KrPoint::truncate(ext.x + double(area.right) - area.left),
              KrPoint::truncate(ext.y + double(area.bottom) - area.top)),
      view);
  if (!shape->isVisible() || m_glow.alpha == 0) return nullptr;
  ShapeRenderView rv{view->resX, view->resY, view->zoom};
  int32_t contentSize[2];
  ShapeRenderItemList::deviceSize(item, rv, contentSize);
  // If the margin disappears when rounded to device pixels, the glow would be no larger than the
  // content, so none is made.
  if (size.x == contentSize[0] && size.y == contentSize[1]) return nullptr;
  delete m_pPicture;
  m_pPicture = newMasked(size.x, size.y);
  if (m_pPicture == nullptr) return nullptr;
  {
    // The inner block ends the painter's life before the mask is blurred and edited directly.
    KrPainter painter;
    if (!painter.begin(m_pPicture) || !painter.setAlphaMode(true, false)) return nullptr;
    // The outline is at least 50 wide, also when the line is invisible, so even a thin shape
    // leaves coverage to blur.
    int32_t width = shape->isLineInvisible() ? 50 : std::max(shape->m_line.m_nWidth, 50);
    KrPoint at = ShapeFineToDeviceCeil(silhouette, view);
    shape->drawSilhouette(view, &painter, box, at.x, at.y, width, 255, m_glow.color);
  }
  int32_t d = ShapeFineToDeviceCeil(KrPoint(r, r), view).x;
  if (m_pPicture->blur(blurRadius(d / 2), 1) != 1) return nullptr;
  Mask m(m_pPicture);
  if (!m.ok()) return nullptr;
  // Thickens the blurred silhouette by multiplying its coverage by d and capping it at 255. With d
  // = 10, a faint 3 becomes 30 and anything from 26 up becomes solid. The second, smaller blur
  // then softens the hard rim this creates.
  for (size_t i = 0, n = size_t(m.w) * m.h; i < n; ++i) {
    m.bits[i] = static_cast<uint8_t>(std::min<int64_t>(255, int64_t(m.bits[i]) * d));
  }
  m_pPicture->fill(m_glow.color, 255);
  alphaToTransparency(m_pPicture, m_glow.alpha);
  int32_t fade = KrLogToPixel(static_cast<int32_t>(0.3f * static_cast<float>(r)), view->resX,
                              view->zoom) /
                 1000;
  if (m_pPicture->blur(blurRadius(fade), 1) != 1) return nullptr;
  ShapeRenderItem* glow = ShapeRenderItem::create(3, nullptr);
  if (glow == nullptr) return nullptr;
  // Kind, corners and picture are assigned after copyFrom so that the glow's own values stand over
  // the content's.
  ShapeRenderItem::copyFrom(glow, item);
  glow->m_nKind = 3;
  glow->m_p1[0] = area.left - e.x, glow->m_p1[1] = area.top - e.y;
  glow->m_p2[0] = area.right + e.x, glow->m_p2[1] = area.bottom + e.y;
  glow->m_pPicture = m_pPicture;
  // Ownership has passed to the item; without this reset the destructor or the next render would
  // delete the picture it uses.
  m_pPicture = nullptr;
  return glow;
}

// Shrinks the coverage, blurs it and multiplies it with the original, so the fade runs inward from
// the edge. Returns the same item with a new picture, or null with the item unchanged when there
// is nothing to do or a step fails.
ShapeRenderItem* ShapeSoftEdgeRenderer::render(ShapeRenderItem* item) const {
  const ShapeDrawView* view = base.view;
  if (item == nullptr || view == nullptr || !base.shape->isVisible() || edge.radius <= 0) {
    return nullptr;
  }
  // The erosion window is one and a half times the device radius, truncated: 5 pixels give 7. A
  // radius too small to produce a window leaves the item as it is.
  int32_t R = static_cast<int32_t>(1.5f * static_cast<float>(fineToDeviceX(edge.radius, view)));
  if (R <= 0) return nullptr;
  KrDib* a = copyOf(item->m_pPicture);
  Mask m(a);
  if (a == nullptr || !m.ok()) {
    delete a;
    return nullptr;
  }
  size_t n = size_t(m.w) * m.h;
  KrTypedArray<uint8_t> orig, work;
  if (!orig.resize(static_cast<uint32_t>(n)) || !work.resize(static_cast<uint32_t>(n))) {
    delete a;
    return nullptr;
  }
  // The original coverage is kept because the mask is about to be overwritten and the last step
  // needs it.
  std::memcpy(orig.elementAt(0), m.bits, n);
  uint8_t* c = work.elementAt(0);
  // Threshold, then erode with an R x R window (rows, then columns).
  for (size_t i = 0; i < n; ++i) m.bits[i] = orig.elementAt(0)[i] > 0 ? 255 : 0;
  int32_t lead = R / 2;
  for (int32_t y = 0; y < m.h; ++y) {
    const uint8_t* src = m.row(y);
    uint8_t* dst = c + size_t(y) * m.w;
    for (int32_t x = 0; x < m.w; ++x) {
      int64_t from = int64_t(x) - lead, to = from + R;
      uint8_t v = 0;
      // A window reaching past the picture counts as uncovered, so edges touching the border fade
      // too. With R = 7 and width 20, the window for x spans x - 3 to x + 3, which clears columns
      // 0 to 2 and 17 to 19.
      if (from >= 0 && to <= m.w) {
        v = 255;
        for (int64_t k = from; k < to && v != 0; ++k) v = std::min(v, src[k]);
      }
      dst[x] = v;
    }
  }
  // The column pass reads the row results from the work buffer and writes to the mask, so no input
  // is overwritten early. Together the passes give the minimum over the R x R square at about 2R
  // reads per pixel instead of R * R.
  for (int32_t x = 0; x < m.w; ++x) {
    for (int32_t y = 0; y < m.h; ++y) {
      int64_t from = int64_t(y) - lead, to = from + R;
      uint8_t v = 0;
      if (from >= 0 && to <= m.h) {
        v = 255;
        for (int64_t k = from; k < to && v != 0; ++k) v = std::min(v, c[size_t(k) * m.w + x]);
      }
      m.row(y)[x] = v;
    }
  }
  // The blur is kept narrower than the erosion: R = 7 gives radius 2 against 3 eroded pixels.
  // Below R = 4 the radius is 0.
  if (a->blur(R < 4 ? 0 : blurRadius(R / 2 - 1), 1) != 1) {
    delete a;
    return nullptr;
  }
  for (size_t i = 0; i < n; ++i) {
    // The product never exceeds the original coverage: 128 with 128 gives 64, and 0 stays 0.
    // Antialiased edges and holes therefore survive.
    m.bits[i] = static_cast<uint8_t>(uint32_t(orig.elementAt(0)[i]) * m.bits[i] / 255);
  }
  replacePicture(item, a);
  return item;
}

// Shades the part of the shape that a shifted copy of its own mask leaves uncovered. It hands back
// the item it was given in every case, and on failure the item keeps its old picture.
ShapeRenderItem* ShapeInnerShadowRenderer::render(ShapeRenderItem* item) const {
  const ShapeDrawView* view = base.view;
  if (item == nullptr || view == nullptr || item->m_pPicture == nullptr) return item;
  KrDib* a = copyOf(item->m_pPicture);
  if (a == nullptr) return item;
  int32_t w = 0, h = 0;
  a->size(&w, &h);
  // The direction is cut to whole degrees and added to the item's m_nTag: 2700000 adds 45.
  int32_t phi = static_cast<int32_t>(item->m_nTag + shadow.direction / 60000);
  double rad = static_cast<float>(phi * 3.1415927f / 180.0f);
  KrPoint off(KrPoint::truncate(std::cos(rad) * shadow.distance),
              KrPoint::truncate(std::sin(rad) * shadow.distance));
  KrPoint dev = ShapeFineToDevice(off, view);
  KrPoint n(sat(-int64_t(dev.x)), sat(-int64_t(dev.y)));
  // The extra ring of one pixel stays uncovered unless the shifted mask reaches it, so after
  // inversion there is shadow beyond the edge to blur inward.
  KrDib* s = newMasked(int64_t(w) + 2, int64_t(h) + 2);
  if (s == nullptr) {
    delete a;
    return item;
  }
  // The mask moves against the shadow offset. With a device offset of 3 to the right on a solid
  // shape 10 wide, it leaves columns 7 to 9 uncovered, and inversion makes those the shadow.
  copyAlpha(s, sat(int64_t(n.x) + 1), sat(int64_t(n.y) + 1), a);
  invertAlpha(s);
  alphaToTransparency(s, shadow.alpha);
  int32_t b = shadow.blurRadius > 0 ? fineToDeviceYFloat(shadow.blurRadius, view) : 0;
  bool ok = s->blur(blurRadius(b), 1) == 1;
  s->fill(shadow.color, 255);
  // Reading from (1, 1) skips the ring, so the shadow lines up with the picture again.
  ok = ok && a->composite(0, 0, s, 1, 1, w, h) == 1;
  delete s;
  if (!ok) {
    delete a;
    return item;
  }
  // Puts the original coverage back, so the shadow only changes colour inside the shape and not
  // its outline.
  copyAlpha(a, 0, 0, item->m_pPicture);
  replacePicture(item, a);
  return item;
}

// Makes a new item of kind 2 that the caller owns; content and list are only read. The picture and
// the boxes go through the same skew and scale separately, one as pixels and the other through the
// matrix.
ShapeRenderItem* ShapeOuterShadowRenderer::render(const ShapeRenderItem* content,
                                                  const ShapeRenderItemList* list) const {
  const ShapeDrawView* view = base.view;
  if (content == nullptr || view == nullptr || shadow.alpha == 0) return nullptr;
  if (content->m_pPicture == nullptr) return nullptr;
  // The base: the glow with the content over it when there is a glow, so
  // the shadow is cast by both; else the content.
  ShapeRenderItem baseItem;
  KrDib* basePicture = nullptr;
  const ShapeRenderItem* glow = nullptr;
  for (uint32_t i = 0; list != nullptr && i < list->count(); ++i) {
    // The loop runs on after a match, so the last glow in the list is the one used.
    if (list->at(static_cast<int32_t>(i))->m_nKind == 3) glow = list->at(static_cast<int32_t>(i));
  }
  if (glow != nullptr && glow->m_pPicture != nullptr) {
    basePicture = copyOf(glow->m_pPicture);
    if (basePicture != nullptr) {
      // The glow's picture starts further up and left than the content's, so the difference of
      // their first corners, in device pixels, is where the content goes.
      KrPoint at = ShapeFineToDevice(KrPoint(KrPoint::truncate(content->m_p1[0] - glow->m_p1[0]),
                                             KrPoint::truncate(content->m_p1[1] - glow->m_p1[1])),
                                     view);
      int32_t cw = 0, ch = 0;
      content->m_pPicture->size(&cw, &ch);
      if (basePicture->composite(at.x, at.y, content->m_pPicture, 0, 0, cw, ch) == 1) {
        ShapeRenderItem::copyFrom(&baseItem, glow);
      } else {
        delete basePicture;
        basePicture = nullptr;
      }
    }
  }
  // Without a glow, or if combining failed, the content alone casts the shadow.
  if (basePicture == nullptr) {
    basePicture = copyOf(content->m_pPicture);
    if (basePicture == nullptr) return nullptr;
    ShapeRenderItem::copyFrom(&baseItem, content);
  }
  KrDib* holder = skewScaled(basePicture, shadow.skewX, shadow.skewY, shadow.scaleX, shadow.scaleY);
  delete basePicture;
  if (holder == nullptr) return nullptr;
  KrMatrixF m = ShapeEffectMatrix(shadow.alignment, shadow.skewX, shadow.skewY, shadow.scaleX,
                                  shadow.scaleY, rect2Of(&baseItem));
  double dir = shadow.direction / 60000.0 * kDegToRad;
  // The offset is added after the matrix is complete, so the distance is neither scaled nor
  // skewed. Direction 5400000 is 90 degrees, which with distance 1000 moves the boxes 1000 down.
  m.m[2] += static_cast<float>(std::cos(dir) * shadow.distance);
  m.m[5] += static_cast<float>(std::sin(dir) * shadow.distance);
  KrRectF b1 = mappedBounds(m, rect2Of(&baseItem));
  KrRectF b2 = mappedBounds(m, areaOf(&baseItem));
  // The shadow picture: the colour over the moved coverage, faded, then
  // blurred on a margin of the blur's reach.
  holder->fill(shadow.color, 255);
  alphaToTransparency(holder, shadow.alpha);
  int32_t theta = static_cast<int32_t>(base.rotation);
  int32_t b = shadow.blurRadius > 0 ? fineToDeviceYFloat(shadow.blurRadius, view) : 0;
  KrDib* picture = holder;
  // A blur of less than one device pixel needs no margin, and the scaled picture is used directly.
  if (b >= 1) {
    KrPoint wh = RotatedSquareExtent(b, theta);
    int32_t hw = 0, hh = 0;
    holder->size(&hw, &hh);
    KrDib* padded = newMasked(int64_t(hw) + wh.x, int64_t(hh) + wh.y);
    if (padded == nullptr) {
      delete holder;
      return nullptr;
    }
    // With b = 10 and no rotation the picture grows by 10 each way, the coverage starts at 5, and
    // the blur radius is 6.
    copyAlpha(padded, b / 2, b / 2, holder);
    delete holder;
    padded->blur(blurRadius(static_cast<int32_t>(b * 0.6)), 1);
    padded->fill(shadow.color, 255);
    picture = padded;
  }
  ShapeRenderItem* item = ShapeRenderItem::create(2, picture);
  if (item == nullptr) {
    delete picture;
    return nullptr;
  }
  item->m_nTag = baseItem.m_nTag;
  item->m_offset[0] = baseItem.m_offset[0];
  item->m_offset[1] = baseItem.m_offset[1];
  setRect2(item, b1);
  // This margin uses the blur radius in fine units, because the item's area is not in device
  // pixels; half the extent goes on each side.
  KrPoint ext = RotatedSquareExtent(std::max(shadow.blurRadius, 0), theta);
  float ex = ext.x / 2.0f, ey = ext.y / 2.0f;
  setArea(item, KrRectF{b2.left - ex, b2.top - ey, b2.right + ex, b2.bottom + ey});
  return item;
}

// Works in three passes: l1 holds the transformed content and shadow, l2 the same pieces cut to
// the visible band and blurred, and out receives them with the fade applied. A piece that fails at
// one step is skipped while the others go on.
void ShapeReflectionRenderer::render(const ShapeRenderItem* content,
                                     const ShapeRenderItemList* list,
                                     ShapeRenderItemList* out) const {
  const ShapeDrawView* view = base.view;
  const KrReflectionEffect* r = reflection;
  if (content == nullptr || view == nullptr || r == nullptr || out == nullptr) return;
  if (content->m_pPicture == nullptr) return;
  int32_t ax = 1, ay = 1;
  RectAlignmentFactors(r->alignment, &ax, &ay);
  KrMatrixF m =
      ShapeEffectMatrix(r->alignment, r->skewX, r->skewY, r->scaleX, r->scaleY, rect2Of(content));
  // Factor ay turns the distance into a direction: 2 moves down, 1 does not move, 0 moves up.
  m.m[5] += static_cast<float>(double(r->distance) * (ay - 1));
  int32_t words[10] = {};
  ShapeRenderItemList l1(0, words), l2(0, words);
  const ShapeRenderItem* sources[2] = {content, list != nullptr ? list->itemOfKind(2) : nullptr};
  for (const ShapeRenderItem* src : sources) {
    if (src == nullptr || src->m_pPicture == nullptr) continue;
    KrDib* pic = skewScaled(src->m_pPicture, r->skewX, r->skewY, r->scaleX, r->scaleY);
    if (pic == nullptr) continue;
    // The reflected shadow becomes kind 5 and the reflected content kind 4, which keeps them
    // distinct from their sources.
    ShapeRenderItem* it = ShapeRenderItem::create(src->m_nKind == 2 ? 5 : 4, pic);
    if (it == nullptr) {
      delete pic;
      continue;
    }
    it->m_nTag = src->m_nTag;
    it->m_offset[0] = src->m_offset[0], it->m_offset[1] = src->m_offset[1];
    setRect2(it, mappedBounds(m, rect2Of(src)));
    setArea(it, mappedBounds(m, areaOf(src)));
    l1.append(it, nullptr);
  }
  if (l1.isEmpty()) return;
  // The band is measured on the union of the pieces, so content and shadow are cut at the same
  // heights.
  KrRectF b1 = areaOf(l1.at(0));
  for (uint32_t i = 1; i < l1.count(); ++i) {
    KrRectF a = areaOf(l1.at(static_cast<int32_t>(i)));
    RectFUnion(&b1, b1, a);
  }
  float H = b1.bottom - b1.top;
  float s = r->startPosition / 100000.0f, e = r->endPosition / 100000.0f;
  int32_t b = r->blurRadius > 0 ? fineToDeviceYFloat(r->blurRadius, view) : 0;
  // The radius is clamped before it is converted back to fine units, so the area grows by the same
  // blur that pads the picture.
  b = blurRadius(b);
  KrPoint d = ShapeDeviceToFine(KrPoint(b, b), *view);
  for (uint32_t i = 0; i < l1.count(); ++i) {
    const ShapeRenderItem* src = l1.at(static_cast<int32_t>(i));
    KrRectF a = areaOf(src);
    float oldH = a.bottom - a.top;
    if (!(H > 0) || !(oldH > 0)) continue;
    float f0 = 0, f1 = 1;
    // Cuts the piece to the band and records the kept part as fractions of its height. With a
    // union from 0 to 200, a piece from 50 to 150, s = 0.375 and e = 0.5, the band is 75 to 100,
    // f0 = 0.25 and f1 = 0.5. A picture of 80 rows keeps rows 20 to 39.
    if (s > (a.top - b1.top) / H) {
      float top = b1.top + s * H;
      f0 = (top - a.top) / oldH;
      a.top = top;
    }
    if (e < (a.bottom - b1.top) / H) {
      float bottom = b1.top + e * H;
      // a.top may already have moved, so f0 * oldH is subtracted to get back the original top.
      f1 = (bottom - (a.top - f0 * oldH)) / oldH;
      a.bottom = bottom;
    }
    // A piece lying wholly outside the band ends up with f1 <= f0 or a negative fraction and is
    // dropped.
    if (f0 < 0 || f1 < 0 || !(f1 > f0)) continue;
    KrDib* pic = copyOf(src->m_pPicture);
    if (pic == nullptr) continue;
    int32_t pw = 0, ph = 0;
    pic->size(&pw, &ph);
    int32_t top = static_cast<int32_t>(f0 * ph), bottom = static_cast<int32_t>(f1 * ph);
    bottom = std::min(bottom, ph);
    if (bottom <= top || (top != 0 || bottom != ph ? pic->crop(0, top, pw, bottom) != 1 : false)) {
      delete pic;
      continue;
    }
    a.left -= d.x, a.top -= d.y, a.right += d.x, a.bottom += d.y;
    if (b > 0) {
      pic->size(&pw, &ph);
      KrDib* padded = newMasked(int64_t(pw) + 2 * b, int64_t(ph) + 2 * b);
      if (padded == nullptr) {
        delete pic;
        continue;
      }
      padded->fill(0xFFFFFF, 255);
      // Colour and coverage are moved in separate steps, both to (b, b), so they must use the same
      // offset.
      bool ok = padded->blitFromExact(b, b, pic, 0, 0, pw, ph) == 1;
      copyAlpha(padded, b, b, pic);
      delete pic;
      pic = padded;
      if (!ok || pic->blur(b, 0) != 1) {
        delete pic;
        continue;
      }
    }
    ShapeRenderItem* it = ShapeRenderItem::create(src->m_nKind, pic);
    if (it == nullptr) {
      delete pic;
      continue;
    }
    ShapeRenderItem::copyFrom(it, src);
    it->m_pPicture = pic;
    setArea(it, a);
    l2.append(it, nullptr);
  }
  if (l2.isEmpty()) return;
  KrRectF b2 = areaOf(l2.at(0));
  for (uint32_t i = 1; i < l2.count(); ++i) {
    KrRectF a = areaOf(l2.at(static_cast<int32_t>(i)));
    RectFUnion(&b2, b2, a);
  }
  // Scales 0 to 100000 onto a byte, rounding down: 50000 gives 127.
  int32_t a0 = static_cast<uint8_t>(int64_t(r->startAlpha) * 255 / 100000);
  int32_t a1 = static_cast<uint8_t>(int64_t(r->endAlpha) * 255 / 100000);
  float h2 = b2.bottom - b2.top;
  for (uint32_t i = 0; i < l2.count(); ++i) {
    ShapeRenderItem* src = l2.at(static_cast<int32_t>(i));
    KrRectF a = areaOf(src);
    if (!(h2 > 0)) continue;
    // The fade runs over the union's height, so each piece takes its share of one common ramp.
    // From 127 to 0 over 0 to 200, a piece from 50 to 150 runs from 95 to 31 after truncation.
    float al0 = a0 + (a1 - a0) * (a.top - b2.top) / h2;
    float al1 = a0 + (a1 - a0) * (a.bottom - b2.top) / h2;
    if (al0 < 0 || al0 > 255 || al1 < 0 || al1 > 255) continue;
    KrDib* pic = copyOf(src->m_pPicture);
    if (pic == nullptr) continue;
    pic->fadeMask(static_cast<int32_t>(al0), static_cast<int32_t>(al1));
    ShapeRenderItem* it = ShapeRenderItem::create(src->m_nKind, nullptr);
    if (it == nullptr) {
      delete pic;
      continue;
    }
    ShapeRenderItem::copyFrom(it, src);
    // Set after copyFrom so that the item carries the faded copy and not the picture of the l2
    // item.
    it->m_pPicture = pic;
    out->append(it, nullptr);
  }
}
