/*
 * Keeps the Unicode values, codes and page positions of one run of glyphs and draws them. Glyphs
 * and boxes are added first; draw then tests the joined box against the window, lets the blended
 * and soft mask drawing take over if they apply, and picks a route. Small filled glyphs are copied
 * from coverage masks, larger or stroked ones gather in one path, and Type 3 glyphs come as
 * recorded paths or as stencils. The item holds a reference on its glyph store from construction
 * to destruction, and the masks go into that store's bitmap cache, where later draws find them
 * again.
 */
#include "pdf/render/PdfTextItem.h"

#include <agg_conv_curve.h>
#include <agg_scanline_p.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "pdf/base/PdfFoundation.h"
#include "pdf/font/PdfFont.h"
#include "pdf/font/PdfFontProgram.h"
#include "pdf/font/PdfStdOutlines.h"
#include "graphics/raster/KrCellRasterizer.h"
#include "pdf/render/PdfGlyphBitmapCache.h"
#include "pdf/render/PdfGlyphStore.h"
#include "pdf/render/PdfRenderContext.h"
#include "skia/SkiaBitmap.h"
#include "skia/SkiaCanvas.h"
#include "skia/SkiaMatrix.h"
#include "skia/SkiaPath.h"

using namespace krskia;

namespace {

// The glyph arrays grow by this many slots at a time, so the 17th glyph of a run moves them from
// 16 slots to 32.
constexpr int32_t kGrowStep = 16;

// Adds an outline in glyph units to path: point (gx, gy) goes to
// (ox + gx*m0 + gy*m2, oy + gx*m1 + gy*m3).
void AppendOutline(SkiaPath* path, const PdfGlyphOutline* o, const double* m, double ox,
                   double oy) {
  // p steps through the coordinates as the operations use them up: two floats for a move or a
  // line, six for a cubic. Each case checks the room left before it reads, so an outline with too
  // few points ends early and keeps the part already added.
  const float* p = o->points;
  // The product is taken in 64 bits, since twice a large point count could overflow 32.
  const float* end = o->points + 2 * int64_t(o->pointCount);
  auto at = [&](int32_t k, double* ux, double* uy) {
    double gx = p[2 * k], gy = p[2 * k + 1];
    *ux = ox + gx * m[0] + gy * m[2];
    *uy = oy + gx * m[1] + gy * m[3];
  };
  // Tracks whether a contour still needs its close. A move closes the contour before it and the
  // end closes the last one, so a stroke laid around the outline, as for fake bold, has no gap at
  // the start point; clearing the flag keeps a contour from being closed twice.
  bool open = false;
  for (int32_t i = 0; i < o->opCount; ++i) {
    double x1, y1, x2, y2, x3, y3;
    switch (o->ops[i]) {
      case PdfGlyphOutline::kMove:
        if (p + 2 > end) return;
        if (open) path->close();
        at(0, &x1, &y1);
        path->moveTo(x1, y1);
        open = true;
        p += 2;
        break;
      case PdfGlyphOutline::kLine:
        if (p + 2 > end) return;
        at(0, &x1, &y1);
        path->lineTo(x1, y1);
        p += 2;
        break;
      case PdfGlyphOutline::kCubic:
        if (p + 6 > end) return;
        at(0, &x1, &y1), at(1, &x2, &y2), at(2, &x3, &y3);
        path->cubicTo(x1, y1, x2, y2, x3, y3);
        p += 6;
        break;
      default:
        if (open) path->close();
        open = false;
        break;
    }
  }
  if (open) path->close();
}

// Adds src through m to dst (curves and closes kept).
void AppendPath(SkiaPath* dst, const SkiaPath& src, const SkiaMatrix& m) {
  // A vertex source in the form AGG expects: concat_path rewinds it, then takes vertices until
  // path_cmd_stop. Because the transform is affine, mapping the control points maps the curve
  // itself, so nothing has to be flattened here.
  struct Mapped {
    const agg::path_storage* in;
    const SkiaMatrix* m;
    uint32_t i = 0;
    void rewind(unsigned) { i = 0; }
    unsigned vertex(double* x, double* y) {
      if (i >= in->total_vertices()) return agg::path_cmd_stop;
      double sx, sy;
      unsigned cmd = in->vertex(i++, &sx, &sy);
      *x = sx, *y = sy;
      // End-of-polygon commands carry flags and no position, so only real vertices go through the
      // matrix.
      if (agg::is_vertex(cmd)) m->map(sx, sy, x, y);
      return cmd;
    }
  } mapped{&const_cast<SkiaPath&>(src).storage(), &m};
  dst->storage().concat_path(mapped);
}

// The coverage of a glyph path (view pixels, origin at 0, 0) as an A8 mask
// and its offset; null for a glyph without pixels. `bold` widens it.
SkiaBitmap* RenderMask(const SkiaPath& path, double bold, int32_t* left, int32_t* top) {
  *left = *top = 0;
  if (path.isEmpty()) return nullptr;
  SkiaRect r = path.bounds();
  // The stroke that widens the glyph reaches bold / 2 past the outline; a margin of 1 + bold holds
  // that and the antialiased edge.
  double pad = 1 + bold;
  double l = std::floor(r.left - pad), t = std::floor(r.top - pad);
  double w = std::ceil(r.right + pad) - l, h = std::ceil(r.bottom + pad) - t;
  // Written as a negated test so that NaN sizes fail too. Glyphs above 512 * 512 = 262144 pixels
  // get no mask, and the caller sees the same null as for an empty glyph.
  if (!(w >= 1 && h >= 1 && w * h <= 512.0 * 512.0)) return nullptr;
  auto* mask = new (std::nothrow) SkiaBitmap();
  if (mask == nullptr || !mask->allocPixels(SkiaConfig::a8, int32_t(w), int32_t(h))) {
    delete mask;
    PdfSetError(-1);
    return nullptr;
  }
  *left = int32_t(l), *top = int32_t(t);
  if (bold <= 0) {
    // The painter's scan converter straight into the coverage bytes.
    agg::conv_curve<agg::path_storage> curve(const_cast<SkiaPath&>(path).storage());
    // Moves the path so that the mask's top left pixel becomes (0, 0). The shift comes after the
    // curves are flattened, so the path itself is not touched.
    struct Shifted {
      agg::conv_curve<agg::path_storage>* src;
      double dx, dy;
      void rewind(unsigned id) { src->rewind(id); }
      unsigned vertex(double* x, double* y) {
        unsigned cmd = src->vertex(x, y);
        if (agg::is_vertex(cmd)) *x += dx, *y += dy;
        return cmd;
      }
    } shifted{&curve, -l, -t};
    KrCellRasterizer ras;
    ras.resetClip(0, 0, w, h);
    ras.setFillRule(agg::fill_non_zero);
    ras.addPath(shifted);
    if (!ras.rewindScanlines()) return mask;  // nothing covered
    agg::scanline_p8 sl;
    sl.reset(ras.minX(), ras.maxX());
    const int32_t iw = mask->width(), ih = mask->height();
    int row = 0;
    while (ras.sweepScanline(sl, row, ih)) {
      int32_t y = sl.y();
      if (y < 0 || y >= ih) continue;
      uint8_t* dst = mask->row(y);
      unsigned n = sl.num_spans();
      for (auto it = sl.begin(); n > 0; --n, ++it) {
        int32_t x = it->x, len = it->len;
        // In AGG's packed scanlines a negative length marks a solid span: one cover value stands
        // for all its pixels. Otherwise covers holds one value per pixel.
        bool solid = len < 0;
        if (solid) len = -len;
        const uint8_t* covers = it->covers;
        // Cuts off the part left of the mask. With x = -3 and len = 10 the covers move on by 3,
        // since x is negative, and 7 pixels remain from column 0; a solid span keeps its pointer,
        // as it has only the one value.
        if (x < 0) {
          if (!solid) covers -= x;
          len += x, x = 0;
        }
        if (x + len > iw) len = iw - x;
        if (len <= 0) continue;
        if (solid)
          std::memset(dst + x, *covers, size_t(len));
        else
          std::memcpy(dst + x, covers, size_t(len));
      }
    }
    return mask;
  }
  // A widened glyph needs a stroke as well as a fill, so it is painted through a canvas into a
  // 32-bit bitmap first. The paint is opaque white, which makes the alpha of each pixel its
  // coverage.
  SkiaBitmap argb;
  if (!argb.allocPixels(SkiaConfig::argb8888, int32_t(w), int32_t(h))) {
    delete mask;
    return nullptr;
  }
  {
    SkiaCanvas c(&argb);
    c.translate(-l, -t);
    SkiaPaint paint;
    paint.setAntiAlias(true);
    paint.setColor(0xFFFFFFFFu);
    paint.setStyle(bold > 0 ? SkiaPaintStyle::strokeAndFill : SkiaPaintStyle::fill);
    if (bold > 0) paint.setStrokeWidth(float(bold));
    c.drawPath(path, paint);
  }
  for (int32_t y = 0; y < argb.height(); ++y) {
    const uint32_t* src = reinterpret_cast<const uint32_t*>(argb.row(y));
    uint8_t* dst = mask->row(y);
    for (int32_t x = 0; x < argb.width(); ++x) dst[x] = uint8_t(src[x] >> 24);
  }
  return mask;
}

// The pixel size and the transform (a, b, c, d, y up, normalised) at which
// the built-in outlines draw glyphs of the text matrix m seen through
// toView: an upright square scale or a quarter turn of one; 0 for others.
int32_t BuiltinTransform(const SkiaMatrix& toView, const float* m, double* out) {
  // The product of view and text matrix: (e0, e1) is where the text's x axis lands in view pixels,
  // (e2, e3) its y axis. View y runs down, so an upright text matrix of 12, 0, 0, -12 at scale 1
  // gives a = 12 and d = 12 after the signs are turned.
  double e0 = toView.a * m[0] + toView.c * m[1], e1 = toView.b * m[0] + toView.d * m[1];
  double e2 = toView.a * m[2] + toView.c * m[3], e3 = toView.b * m[2] + toView.d * m[3];
  double a = e0, b = -e1, c = e2, d = -e3;  // y up on both sides
  const double k = 1e-3;
  auto near = [&](double x, double y) {
    return std::fabs(x - y) <= k * (std::fabs(x) + std::fabs(y));
  };
  // The tolerance is one part in a thousand, relative to the size. The quarter turn asks for b and
  // c of opposite sign, because equal signs would be a mirror image; e1 = 12 and e2 = 12 give b =
  // -12, c = 12 and so out = 0, -1, 1, 0. Half turns and slanted text fall through to 0.
  double s = 0;
  if (a > 0 && near(a, d) && std::fabs(b) <= k * a && std::fabs(c) <= k * a) {
    s = a, out[0] = 1, out[1] = 0, out[2] = 0, out[3] = 1;
  } else if (std::fabs(a) <= k * std::fabs(b) && std::fabs(d) <= k * std::fabs(b) &&
             near(std::fabs(b), std::fabs(c)) && (b < 0) != (c < 0)) {
    s = std::fabs(b);
    out[0] = 0, out[1] = b < 0 ? -1 : 1, out[2] = c < 0 ? -1 : 1, out[3] = 0;
  } else {
    return 0;
  }
  // Sizes below half a pixel would round to 0, which callers take as "not usable"; the negated
  // test turns NaN away as well.
  if (!(s >= 0.5 && s <= PdfGlyphBitmapCache::kMaxPixelSize + 0.5)) return 0;
  return int32_t(std::lround(s));
}

// Swaps red and blue: the item's colours are packed 0xBBGGRR, the canvas takes 0xAARRGGBB. Red,
// 0x0000FF, becomes 0xFFFF0000.
uint32_t ToArgb(uint32_t rgb) {
  return 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

}  // namespace

// Builds a fill-only run and hands it to the other constructor, so references are taken in one
// place. A null store gives a null font and style bits made from flags of 0.
PdfTextItem::PdfTextItem(PdfGlyphStore* store, const float* matrix, float deviceSize,
                         int32_t angle, int32_t quadrant)
    : PdfTextItem(
          [&] {
            PdfGlyphRun run;
            run.store = store;
            run.font = store != nullptr ? store->font() : nullptr;
            std::memcpy(run.matrix, matrix, sizeof run.matrix);
            run.size = deviceSize;
            run.flags = PdfGlyphRun::styleBits(run.font != nullptr ? run.font->m_flags : 0, true,
                                               false);
            return run;
          }(),
          angle, quadrant) {}

// Takes its own reference on the store, which the destructor gives back. The font is read from the
// store again, so the run's font and the store that draws it cannot disagree.
PdfTextItem::PdfTextItem(const PdfGlyphRun& run, int32_t angle, int32_t quadrant)
    : m_store(run.store), m_run(run), m_angle(angle), m_quadrant(quadrant) {
  if (m_store != nullptr) m_store->addRef();
  m_run.font = m_store != nullptr ? m_store->font() : nullptr;
  PdfFont* font = m_run.font;
  // A CID font states its writing mode itself; for other fonts the direction is judged from the
  // quadrant, where 1 and 3 are the quarter turns.
  if (font != nullptr && font->isCIDFont())
    m_vertical = font->getWMode() == 1;
  else
    m_vertical = quadrant == 1 || quadrant == 3;
}

PdfTextItem::~PdfTextItem() {
  PdfMem::free(m_unicodes);
  PdfMem::free(m_codes);
  PdfMem::free(m_positions);
  if (m_store != nullptr) m_store->release();
}

// Each slot costs 16 bytes: 4 for the Unicode value, 4 for the code and 8 for the position. With
// 16 slots that is 256, plus a flat 64, on top of the base item.
int64_t PdfTextItem::byteSize() const {
  return PdfDisplayItem::byteSize() + 16 * int64_t(m_capacity) + 64;
}

// Returns false when memory runs out, and the run is then as it was before the call, with its
// earlier glyphs intact.
bool PdfTextItem::addGlyph(uint32_t unicode, uint32_t code, float x, float y) {
  if (m_count == m_capacity) {
    int32_t n = m_capacity + kGrowStep;
    auto* u = static_cast<uint32_t*>(PdfMem::allocArray(n, sizeof(uint32_t)));
    auto* c = static_cast<uint32_t*>(PdfMem::allocArray(n, sizeof(uint32_t)));
    auto* p = static_cast<float*>(PdfMem::allocArray(2 * int64_t(n), sizeof(float)));
    // All three arrays must exist before the old ones are let go; replacing them one by one could
    // leave arrays of different lengths under one m_capacity.
    if (u == nullptr || c == nullptr || p == nullptr) {
      PdfMem::free(u), PdfMem::free(c), PdfMem::free(p);
      PdfSetError(-1);
      return false;
    }
    std::memset(u, 0, sizeof(uint32_t) * size_t(n));
    std::memset(c, 0, sizeof(uint32_t) * size_t(n));
    std::memset(p, 0, 2 * sizeof(float) * size_t(n));
    if (m_count > 0) {
      std::memcpy(u, m_unicodes, sizeof(uint32_t) * size_t(m_count));
      std::memcpy(c, m_codes, sizeof(uint32_t) * size_t(m_count));
      std::memcpy(p, m_positions, 2 * sizeof(float) * size_t(m_count));
    }
    PdfMem::free(m_unicodes), PdfMem::free(m_codes), PdfMem::free(m_positions);
    m_unicodes = u, m_codes = c, m_positions = p, m_capacity = n;
  }
  m_unicodes[m_count] = unicode;
  m_codes[m_count] = code;
  m_positions[2 * m_count] = x;
  m_positions[2 * m_count + 1] = y;
  ++m_count;
  return true;
}

// Joins a box (x, y, width, height) to the bounds; an empty box changes nothing, and the first
// real one is taken as it is. Bounds of 10, 20, 5, 5 and a box of 12, 18, 10, 4 give 10, 18, 12,
// 7.
void PdfTextItem::addBounds(const int32_t* box) {
  if (box[2] <= 0 || box[3] <= 0) return;
  if (bounds[2] <= 0 || bounds[3] <= 0) {
    std::memcpy(bounds, box, sizeof bounds);
    return;
  }
  // Edges are worked out in 64 bits because x + width may pass the 32-bit range; a width or height
  // that still does not fit is held at INT32_MAX.
  int64_t l = bounds[0] < box[0] ? bounds[0] : box[0];
  int64_t t = bounds[1] < box[1] ? bounds[1] : box[1];
  int64_t r = int64_t(bounds[0]) + bounds[2], b = int64_t(bounds[1]) + bounds[3];
  if (int64_t(box[0]) + box[2] > r) r = int64_t(box[0]) + box[2];
  if (int64_t(box[1]) + box[3] > b) b = int64_t(box[1]) + box[3];
  bounds[0] = int32_t(l), bounds[1] = int32_t(t);
  bounds[2] = r - l > INT32_MAX ? INT32_MAX : int32_t(r - l);
  bounds[3] = b - t > INT32_MAX ? INT32_MAX : int32_t(b - t);
}

void PdfTextItem::setEndPoint(int32_t x, int32_t y) {
  // The run's end only ever widens the box: glyph boxes already hold every
  // glyph, the end point adds the advance of the last one.
  int32_t box[4] = {x, y, 1, 1};
  // The box is one pixel each way because addBounds ignores a box without width or height.
  addBounds(box);
}

// Looks for a value in the Hebrew and Arabic blocks, U+0590 to U+06FF. The scan ends at the first
// glyph whose Unicode value is 0, so what follows it does not count.
bool PdfTextItem::hasRightToLeft(const PdfTextItem& item) {
  for (int32_t i = 0; i < item.m_count && i < item.m_capacity; ++i) {
    uint32_t u = item.m_unicodes[i];
    if (u == 0) break;
    if (u >= 0x0590 && u <= 0x06FF) return true;
  }
  return false;
}

bool PdfTextItem::isLatinLetter(uint32_t c, bool wide) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return wide && ((c >= 0xFF21 && c <= 0xFF3A) || c == 0xFF41);
}

bool PdfTextItem::isDigit(uint32_t c, bool wide) {
  if (c >= '0' && c <= '9') return true;
  return wide && c >= 0xFF10 && c <= 0xFF19;
}

void PdfTextItem::draw(const PdfRenderContext& ctx) const {
  SkiaCanvas* canvas = ctx.canvas;
  if (canvas == nullptr || m_store == nullptr || m_count == 0) return;
  // The bounds are in page pixels and the window in view pixels, so the box is scaled and shifted
  // first. At zoom 2 with originX = 100, a box at x = 60 that is 20 wide covers 20 to 60.
  double z = ctx.zoom();
  double l = bounds[0] * z - ctx.originX, t = bounds[1] * z - ctx.originY;
  double r = (int64_t(bounds[0]) + bounds[2]) * z - ctx.originX;
  double b = (int64_t(bounds[1]) + bounds[3]) * z - ctx.originY;
  const SkiaIRect& w = ctx.window;
  if (r < w.left || b < w.top || l > w.right || t > w.bottom) return;
  bool fill = (textFlags & kTextItemFill) != 0 && !hasFlag(kItemFillNonMarking);
  bool stroke = (textFlags & kTextItemStroke) != 0 && !hasFlag(kItemStrokeNonMarking);
  if (!fill && !stroke) return;
  // Either call returns true when it has dealt with the item, and nothing more is drawn here. Both
  // come before the canvas state is saved, so these returns leave nothing to restore.
  if (drawBlended(ctx)) return;
  if (drawThroughSoftMask(ctx)) return;

  // The glyphs in page pixels; the canvas takes them to the view. Glyphs
  // left or right of the window are skipped: a glyph reaches at most three
  // pixel sizes right of its origin and one left of it.
  double pixelSize = m_run.size * z;
  if (pixelSize < 1) pixelSize = 1;
  // A substitute without the font's italic leans by a quarter of the
  // height; one without its bold is widened by a stroke that grows more
  // slowly than the size (1/24 of it at 9 pixels, 1/32 from 36 on).
  double skew = m_store->fakeItalic() ? 0.25 : 0.0;
  double bold = 0;
  if (m_store->fakeBold()) {
    double k = pixelSize <= 9 ? 1.0 / 24 : pixelSize >= 36 ? 1.0 / 32
                                                          : 1.0 / 24 + (1.0 / 32 - 1.0 / 24) *
                                                                           (pixelSize - 9) / 27;
    // In page units, since the canvas scale applies the zoom later. A size of 12 at zoom 1.5 is 18
    // pixels: k is 1/24 - 1/96 * 9/27, about 0.0382, and the stroke about 0.458 wide.
    bold = m_run.size * k;
  }
  // Small filled glyphs are copied from the store's glyph bitmaps.
  SkiaMatrix toView = canvas->matrix().after(
      SkiaMatrix::translate(-ctx.originX, -ctx.originY).after(SkiaMatrix::scale(z, z)));
  double viewSize = m_run.size * std::sqrt(std::fabs(toView.a * toView.d - toView.b * toView.c));
  // A stroke needs the outline itself, and Type 3 glyphs have stencils of their own, so both stay
  // off the bitmap route. When this is true the path loop below is skipped and the paths stay
  // empty.
  bool useBitmaps = fill && !stroke && m_store->kind() != PdfGlyphStore::kType3 &&
                    viewSize >= 1 && viewSize <= PdfGlyphBitmapCache::kMaxPixelSize &&
                    !ctx.noGlyphBitmaps;
  // A path has a single fill rule, so Type 3 glyphs recorded with the even-odd rule gather apart
  // from the rest.
  SkiaPath path, eoPath;
  eoPath.setFillType(SkiaFillType::evenOdd);
  bool masks = false;  // Type 3 stencil glyphs, drawn after the paths
  if (m_store->kind() == PdfGlyphStore::kType3) {
    // Recording space -> text space (font size 1) -> device.
    const auto* t3 = static_cast<const PdfType3GlyphStore*>(m_store);
    for (int32_t i = 0; i < m_count; ++i) {
      const SkiaPath* g = t3->glyphPath(m_codes[i]);
      if (g == nullptr) {
        masks = true;
        continue;
      }
      AppendPath(g->fillType() == SkiaFillType::evenOdd ? &eoPath : &path, *g, type3Place(i));
    }
  }
  for (int32_t i = 0; i < m_count && m_store->kind() != PdfGlyphStore::kType3 && !useBitmaps;
       ++i) {
    // The side test holds only for text running straight to the right at angle 0; other runs rely
    // on the box test above.
    double vx = m_positions[2 * i] * z - ctx.originX;
    if (m_angle == 0 && (vx + 3 * pixelSize <= w.left || vx - pixelSize >= w.right)) continue;
    drawFreeTypeGlyph(&path, i, skew);
  }

  canvas->save();
  canvas->translate(-ctx.originX, -ctx.originY);
  canvas->scale(z, z);
  if (const int32_t* clip = clipRect()) {
    canvas->clipRect(SkiaRect::make(float(clip[0]), float(clip[1]), float(clip[0] + clip[2]),
                                    float(clip[1] + clip[3])));
  }
  // A clip the context has already made is not applied a second time.
  if (const SkiaClipRecord* record = clipRecord(); record != nullptr && !ctx.clipMade(record))
    record->clip(canvas);
  SkiaPaint paint;
  paint.setAntiAlias(true);
  uint32_t fillRgb = colour & 0xFFFFFF, strokeRgb = strokeColour & 0xFFFFFF;
  if (ctx.hasBackground) {
    // On a coloured background text takes the context's ink.
    uint32_t ink = ctx.ink;
    // The ink is 0xRRGGBB and is swapped to the item's 0xBBGGRR, because ToArgb swaps it back.
    // Fill and stroke are then equal, so text with both takes the one-pass branch below when its
    // opacities match.
    fillRgb = strokeRgb = ((ink >> 16) & 0xFF) | (ink & 0xFF00) | ((ink & 0xFF) << 16);
  }
  if (!applyAttributes(&paint, ctx)) {
    canvas->restore();
    return;
  }
  const PdfItemAttributes* a = attributes();
  uint8_t fillAlpha = a != nullptr ? a->fillAlpha : 255;
  uint8_t strokeAlpha = a != nullptr ? a->strokeAlpha : 255;
  // A hairline stroke shows as one pixel when it is all there is; over a
  // fill it keeps its own width.
  const bool fills = (textFlags & kTextItemFill) != 0;
  // At zoom 2 a width of 0.2 covers 0.4 pixels, so a stroke on its own is drawn 0.5 wide, which is
  // one pixel.
  double width = !fills && lineWidth * z < 1.0 ? 1.0 / z : lineWidth;
  // The opacities must match too. Drawn in two passes, a translucent stroke would darken the inner
  // half of its width, where it lies over the fill.
  if (fill && stroke && fillRgb == strokeRgb && fillAlpha == strokeAlpha) {
    // One colour: each outline is filled and stroked in one pass.
    paint.setStyle(SkiaPaintStyle::strokeAndFill);
    paint.setStrokeWidth(float(width + bold));
    paint.setColor(ToArgb(fillRgb));
    // ToArgb gives an opaque colour, so the item's opacity has to be set after the colour.
    if (fillAlpha < 255) paint.setAlpha(fillAlpha);
    canvas->drawPath(path, paint);
    if (!eoPath.isEmpty()) canvas->drawPath(eoPath, paint);
    canvas->restore();
    return;
  }
  if (useBitmaps) {
    drawGlyphBitmaps(canvas, toView, w, skew, bold * std::sqrt(std::fabs(toView.a * toView.d)),
                     ToArgb(fillRgb), fillAlpha);
    canvas->restore();
    return;
  }
  if (fill) {
    paint.setStyle(bold > 0 ? SkiaPaintStyle::strokeAndFill : SkiaPaintStyle::fill);
    if (bold > 0) paint.setStrokeWidth(float(bold));
    paint.setColor(ToArgb(fillRgb));
    if (fillAlpha < 255) paint.setAlpha(fillAlpha);
    canvas->drawPath(path, paint);
    if (!eoPath.isEmpty()) canvas->drawPath(eoPath, paint);
  }
  // The stroke follows the fill so that its full width stays visible over the edge of the glyph.
  if (stroke) {
    paint.setStyle(SkiaPaintStyle::stroke);
    paint.setStrokeWidth(float(width + bold));
    paint.setColor(ToArgb(strokeRgb));
    if (strokeAlpha < 255) paint.setAlpha(strokeAlpha);
    canvas->drawPath(path, paint);
    if (!eoPath.isEmpty()) canvas->drawPath(eoPath, paint);
  }
  if (masks && fill) drawType3Masks(canvas, z, ToArgb(fillRgb), fillAlpha);
  canvas->restore();
}

void PdfTextItem::drawGlyphBitmaps(SkiaCanvas* canvas, const SkiaMatrix& toView,
                                   const SkiaIRect& window, double skew, double bold,
                                   uint32_t argb, uint8_t alpha) const {
  PdfGlyphBitmapCache* cache = m_store->bitmaps();
  // The store's run cache finds the glyphs again at this pixel size.
  PdfGlyphRunCache* run = cache != nullptr ? m_store->runCache() : nullptr;
  // The glyph origins are mapped by hand and the canvas gets the identity matrix, so that masks
  // land on whole pixels and are not resampled. The old matrix must be back before draw restores
  // the canvas.
  SkiaMatrix saved = canvas->matrix();
  canvas->setMatrix(SkiaMatrix());
  const double size = m_run.size * std::sqrt(std::fabs(toView.a * toView.d - toView.b * toView.c));
  // The built-in outlines of a standard font take whole pixel sizes,
  // upright or turned by a quarter.
  if (run != nullptr) run->usePixelSize(int32_t(size + 0.5));
  double builtin[4] = {0, 0, 0, 0};
  int32_t builtinSize = BuiltinTransform(toView, m_run.matrix, builtin);
  for (int32_t i = 0; i < m_count; ++i) {
    double vx, vy;
    toView.map(m_positions[2 * i], m_positions[2 * i + 1], &vx, &vy);
    // Skips NaN and far-off positions, which would make no sense as pixel offsets.
    if (!(std::fabs(vx) < 1e8 && std::fabs(vy) < 1e8)) continue;
    if (m_angle == 0 && (vx + 3 * size <= window.left || vx - size >= window.right)) continue;
    if (builtinSize > 0 && m_store->hasBuiltinGlyph(m_codes[i])) {
      drawBuiltinGlyph(canvas, cache, i, builtinSize, builtin, vx, vy, argb, alpha);
      continue;
    }
    // Glyph units -> view pixels.
    double gm[4];
    const PdfGlyphOutline* o = outlineFor(i, skew, &toView, gm);
    if (o == nullptr) continue;
    // Across the page the origin rounds down and its fraction goes into the key; down the page it
    // rounds to the nearest pixel. One glyph therefore has a few masks for its horizontal phases
    // but none for vertical ones.
    double ix = std::floor(vx), iy = std::floor(vy + 0.5);
    PdfGlyphBitmapCache::Key key =
        PdfGlyphBitmapCache::makeKey(m_codes[i], m_unicodes[i], gm, vx - ix);
    PdfGlyphBitmap g{nullptr, 0, 0};
    // A glyph found with a null mask is known to have no pixels; it is skipped without being
    // rasterised again.
    if (run != nullptr && cache != nullptr && run->find(*cache, key, &g)) {
      if (g.mask != nullptr)
        canvas->drawBitmap(*g.mask, SkiaMatrix::translate(ix + g.left, iy + g.top), alpha, argb);
      continue;
    }
    if (cache == nullptr || !cache->find(key, &g)) {
      // Rasterised at the key's quarter-pixel phase, then kept.
      SkiaPath path;
      // A phase of 2 moves the outline half a pixel to the right inside its mask; the whole pixels
      // are added when the mask is drawn.
      AppendOutline(&path, o, gm, key.phase * 0.25, 0);
      SkiaBitmap* mask = RenderMask(path, bold, &g.left, &g.top);
      g.mask = mask;
      // Once add succeeds the mask belongs to the cache. If it fails, or there is no cache, the
      // mask is drawn this once and deleted here.
      if (cache == nullptr || !cache->add(key, mask, g.left, g.top)) {
        if (mask != nullptr)
          canvas->drawBitmap(*mask, SkiaMatrix::translate(ix + g.left, iy + g.top), alpha, argb);
        delete mask;
        continue;
      }
    }
    // The run cache exists only when the glyph cache does, so the dereference holds.
    if (run != nullptr) run->keep(*cache, key, g);
    if (g.mask != nullptr)
      canvas->drawBitmap(*g.mask, SkiaMatrix::translate(ix + g.left, iy + g.top), alpha, argb);
  }
  canvas->setMatrix(saved);
}

// Gives the face of the first glyph the store can find, passing over codes without one. The result
// is null for Type 3 stores, for empty runs and when no glyph is found.
FT_FaceRec_* PdfTextItem::faceFor() const {
  if (m_store == nullptr || m_store->kind() == PdfGlyphStore::kType3 || m_count == 0) return nullptr;
  PdfFontProgram* program = nullptr;
  uint32_t gid = 0;
  for (int32_t i = 0; i < m_count; ++i)
    if (m_store->findGlyph(m_codes[i], m_unicodes[i], &program, &gid)) return program->face();
  return nullptr;
}

const PdfGlyphOutline* PdfTextItem::outlineFor(int32_t i, double skew, const SkiaMatrix* view,
                                               double* m) const {
  // These values stand if the store leaves them alone: 1000 units to the em and no fitting of the
  // width.
  float upem = 1000, fit = 1;
  const PdfGlyphOutline* o = m_store->outline(m_codes[i], m_unicodes[i], &upem, &fit);
  if (o == nullptr || upem <= 0) return nullptr;
  const float* tm = m_run.matrix;
  double s = 1.0 / upem;
  // The fit scales only the x axis, along the advance. The skew adds a part of the x axis to the y
  // axis, so points lean further the higher they are: with 1000 units, a matrix of 12, 0, 0, -12
  // and skew 0.25, the point (500, 700) goes to (8.1, -8.4).
  double pm[4] = {tm[0] * s * fit, tm[1] * s * fit, (tm[2] + skew * tm[0]) * s,
                  (tm[3] + skew * tm[1]) * s};
  if (view == nullptr) {
    std::memcpy(m, pm, sizeof pm);
  } else {
    const SkiaMatrix& v = *view;
    // Only the linear part of the view is used; the caller places the glyph's origin itself.
    m[0] = v.a * pm[0] + v.c * pm[1], m[1] = v.b * pm[0] + v.d * pm[1];
    m[2] = v.a * pm[2] + v.c * pm[3], m[3] = v.b * pm[2] + v.d * pm[3];
  }
  return o;
}

// Adds one glyph in page pixels, its recorded position as the offset. False means the store has no
// outline for it, and the path is unchanged.
bool PdfTextItem::drawFreeTypeGlyph(SkiaPath* path, int32_t i, double skew) const {
  double m[4];
  const PdfGlyphOutline* o = outlineFor(i, skew, nullptr, m);
  if (o == nullptr) return false;
  AppendOutline(path, o, m, m_positions[2 * i], m_positions[2 * i + 1]);
  return true;
}

void PdfTextItem::drawBuiltinGlyph(SkiaCanvas* canvas, PdfGlyphBitmapCache* cache, int32_t i,
                                   int32_t pixelSize, const double* transform, double vx,
                                   double vy, uint32_t argb, uint8_t alpha) const {
  // Along the baseline the glyph's box starts between pixels: its bitmap is
  // made for the quarter pixel it starts at (phases 4..7 keep these apart
  // from the outline masks of the same store). Across it the baseline
  // rounds to a whole pixel.
  const int32_t turn = transform[1] < 0 ? 1 : transform[1] > 0 ? 3 : 0;
  // Measures along the direction of the text: vx when upright, vy for text running down (turn 1),
  // -vy for text running up (turn 3). A value of 7.6 gives base 7 and quarter 2, hence phase 6 in
  // the key.
  double along = (turn == 0 ? vx : turn == 1 ? vy : -vy) +
                 m_store->builtinBoxStart(m_codes[i], pixelSize);
  double base = std::floor(along);
  int32_t quarter = int32_t(std::floor((along - base) * 4));
  if (quarter < 0 || quarter > 3) quarter = 0;
  PdfGlyphBitmapCache::Key key;
  key.code = m_codes[i], key.unicode = m_unicodes[i];
  // A built-in bitmap depends on its pixel size and turn alone, so these take the matrix slots of
  // the key. The other two get a fixed value, so that equal glyphs make equal keys.
  key.m[0] = pixelSize, key.m[1] = turn;
  key.m[2] = key.m[3] = INT32_MAX;
  key.phase = uint8_t(4 + quarter);
  PdfGlyphBitmap g{nullptr, 0, 0};
  if (cache == nullptr || !cache->find(key, &g)) {
    PdfOutlineGlyphRecord rec;
    SkiaBitmap* mask = nullptr;
    // When nothing is rendered the mask stays null and is still put in the cache, which saves
    // asking again for a glyph such as a space.
    if (m_store->renderOutlineGlyph(m_codes[i], pixelSize, transform, 0, &rec, quarter)) {
      mask = new (std::nothrow) SkiaBitmap();
      if (mask == nullptr || !mask->allocPixels(SkiaConfig::a8, rec.width, rec.height)) {
        delete mask;
        PdfSetError(-1);
        return;
      }
      for (int32_t y = 0; y < rec.height; ++y) {
        uint8_t* dst = mask->row(y);
        const uint32_t* src = rec.pixels + int64_t(y) * rec.width;
        for (int32_t x = 0; x < rec.width; ++x) dst[x] = uint8_t(src[x] >> 24);
      }
    }
    // Offsets from (box start, baseline) for upright glyphs, from
    // (baseline, box start) for turned ones.
    if (turn == 0)
      g.left = 0, g.top = -rec.top;
    else
      g.left = rec.left, g.top = turn == 1 ? 0 : -rec.height;
    g.mask = mask;
    // As with outline masks, the cache owns the mask after a successful add; otherwise it must be
    // drawn before it is deleted.
    if (cache == nullptr || !cache->add(key, mask, g.left, g.top)) {
      if (mask != nullptr) drawBuiltinMask(canvas, g, turn, base, vx, vy, argb, alpha);
      delete mask;
      return;
    }
  }
  if (g.mask != nullptr) drawBuiltinMask(canvas, g, turn, base, vx, vy, argb, alpha);
}

void PdfTextItem::drawBuiltinMask(SkiaCanvas* canvas, const PdfGlyphBitmap& g, int32_t turn,
                                  double base, double vx, double vy, uint32_t argb,
                                  uint8_t alpha) const {
  // The text direction uses the base found by the caller and the other axis rounds to the nearest
  // pixel. For turn 3 the base was measured along -vy, so its sign is turned back: vy = 100.3 with
  // a box start of 0.5 gives base -100 and y = 100.
  double x, y;
  if (turn == 0)
    x = base, y = std::floor(vy + 0.5);
  else
    x = std::floor(vx + 0.5), y = turn == 1 ? base : -base;
  canvas->drawBitmap(*g.mask, SkiaMatrix::translate(x + g.left, y + g.top), alpha, argb);
}

SkiaMatrix PdfTextItem::type3Place(int32_t i) const {
  const double s = PdfType3GlyphStore::kScale, o = PdfType3GlyphStore::kOrigin;
  // Undoes the recording scale and origin and flips y: a recorded point (x, y) becomes ((x - o) /
  // s, (o - y) / s) in text space. It has to be applied before the run's matrix, which expects
  // text at font size 1 with y up.
  SkiaMatrix toText = SkiaMatrix::make(1 / s, 0, 0, -1 / s, -o / s, o / s);
  SkiaMatrix place = SkiaMatrix::make(m_run.matrix[0], m_run.matrix[1], m_run.matrix[2], m_run.matrix[3],
                                      m_positions[2 * i], m_positions[2 * i + 1]);
  return place.after(toText);
}

void PdfTextItem::drawType3Masks(SkiaCanvas* canvas, double z, uint32_t argb,
                                 uint8_t alpha) const {
  auto* t3 = static_cast<PdfType3GlyphStore*>(m_store);
  for (int32_t i = 0; i < m_count; ++i) {
    SkiaMatrix toRecord;
    const SkiaBitmap* bm = t3->glyphMask(m_codes[i], &toRecord);
    // Glyphs without a stencil are passed over; those with a recorded path were drawn by draw
    // already.
    if (bm == nullptr) continue;
    SkiaMatrix toPage = type3Place(i).after(toRecord);  // stencil pixels -> page pixels
    SkiaMatrix toView = SkiaMatrix::scale(z, z).after(toPage);
    // The stencil is resampled to the pixels it covers along its own axes,
    // each pixel the average of the stencil's under it (kept per code for
    // the size), and drawn from there, upright or turned: drawn straight
    // from a larger stencil, a turned glyph keeps only scattered samples of
    // its strokes.
    const double sw = std::hypot(toView.a, toView.b) * bm->width();
    // The lengths of the stencil's two axes in view pixels, which hold under rotation as well. A
    // stencil 200 pixels wide shown at a quarter of its size gives sw = 50.
    const double sh = std::hypot(toView.c, toView.d) * bm->height();
    // Larger or NaN sizes get no scaled copy, nor do glyphs for which scaledMask returns null;
    // they are drawn from the full stencil below.
    if (sw < 4096 && sh < 4096) {
      int32_t w = int32_t(std::lround(sw)), h = int32_t(std::lround(sh));
      if (w < 1) w = 1;
      if (h < 1) h = 1;
      if (const SkiaBitmap* small = t3->scaledMask(m_codes[i], w, h)) {
        // Stretches the small copy back to the stencil's own size, so that toPage still fits: 200
        // pixels reduced to 50 are scaled by 4.
        SkiaMatrix fit = SkiaMatrix::scale(double(bm->width()) / w, double(bm->height()) / h);
        canvas->drawBitmap(*small, toPage.after(fit), alpha, argb);
        continue;
      }
    }
    canvas->drawBitmap(*bm, toPage, alpha, argb);
  }
}
