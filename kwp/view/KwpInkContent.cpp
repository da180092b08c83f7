// Ink content: pen settings, clip and background of the drawing target,
// lasso and eraser outlines with their hit regions, and stroke copies.
#include "kwp/view/KwpInkContent.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "common/services/KrUnits.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrStrokeOutline.h"
#include "kwp/base/KwpPenStroke.h"

namespace {

constexpr uint8_t kHighlightAlpha = 128;

// Model objects come from the engine heap, which throws when it is full.
template <typename T>
T* make() {
  try {
    return new T();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// The limit of 1e9 keeps the cast defined and leaves room for callers to add 1 without overflow.
int32_t pixelEdge(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int32_t>(std::clamp(v, -1.0e9, 1.0e9));
}

// The polygon as a closed path (non-zero winding, the path's default) and
// the clip its region is made within.
bool polygonRegion(const KwpInkPoint* points, int32_t count, const KrRect& bounds,
                   krskia::SkiaRegion* out) {
  // Fewer than three points enclose no area.
  if (points == nullptr || count < 3 || count > KwpInkContent::kMaxPoints) return false;
  krskia::SkiaPath path;
  bool any = false;
  float l = 0, t = 0, r = 0, b = 0;
  for (int32_t i = 0; i < count; ++i) {
    const float x = points[i].x, y = points[i].y;
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    if (!any) {
      path.moveTo(x, y);
      l = r = x;
      t = b = y;
      any = true;
      continue;
    }
    path.lineTo(x, y);
    l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
  }
  if (!any) return false;
  path.close();
  // The right and bottom edges are exclusive, so one pixel is added: x values from 2.3 to 7.6 give
  // a box from 2 to 9.
  krskia::SkiaIRect box = krskia::SkiaIRect::make(pixelEdge(std::floor(l)), pixelEdge(std::floor(t)),
                                                  pixelEdge(std::ceil(r)) + 1,
                                                  pixelEdge(std::ceil(b)) + 1);
  // Empty bounds mean no limit. Otherwise their right and bottom pixels count as inside, so right
  // 10 becomes the exclusive edge 11; adding 1.0 does the sum in double, where the largest int32_t
  // cannot overflow.
  if (!bounds.isEmpty()) {
    box.intersect(krskia::SkiaIRect::make(bounds.left, bounds.top, pixelEdge(bounds.right + 1.0),
                                          pixelEdge(bounds.bottom + 1.0)));
  }
  krskia::SkiaRegion clip;
  if (!clip.setRect(box)) return false;
  return out->setPath(path, clip);
}

}  // namespace

// ---- PenRegion ----

bool PenRegion::set(const KwpInkPoint* points, int32_t count, const KrRect& bounds) {
  // The old region and hit mark go first, so a refused polygon leaves an empty region.
  clear();
  return polygonRegion(points, count, bounds, &m_region);
}

// A refused polygon leaves the existing region as it was, and the hit mark is not touched in
// either case.
bool PenRegion::add(const KwpInkPoint* points, int32_t count, const KrRect& bounds) {
  krskia::SkiaRegion piece;
  if (!polygonRegion(points, count, bounds, &piece)) return false;
  if (m_region.isEmpty()) {
    m_region = piece;
    return !m_region.isEmpty();
  }
  return m_region.op(piece, krskia::SkiaRegionOp::unite);
}

// Unlike setEmpty(), this also forgets an earlier hit.
void PenRegion::clear() {
  m_region.setEmpty();
  m_nHitIndex = -1;
}

void PenRegion::setEmpty() { m_region.setEmpty(); }

// The clip's right and bottom edges are exclusive here, while polygonRegion() treats those of its
// bounds as inclusive.
void PenRegion::setPathClipped(const krskia::SkiaPath& path, const KrRect& clip) {
  krskia::SkiaRegion area;
  if (!area.setRect(krskia::SkiaIRect::make(clip.left, clip.top, clip.right, clip.bottom))) {
    m_region.setEmpty();
    return;
  }
  m_region.setPath(path, area);
}

// True means that a path was given; the region may still be empty after clipping. The hit mark is
// kept.
bool PenRegion::setPath(const krskia::SkiaPath* path, const KrRect& rect) {
  if (path == nullptr) return false;
  m_region.setEmpty();
  m_bounds = rect;
  setPathClipped(*path, rect);
  return true;
}

namespace {

// The closed outline through the points `at(i)` gives, each moved by `o`;
// a point that is no number cannot be placed and is skipped.
template <typename At>
bool polygonPath(int32_t count, float o, At at, krskia::SkiaPath* path) {
  try {
    bool started = false;
    for (int32_t i = 0; i < count; ++i) {
      const KwpInkPoint p = at(i);
      const float x = p.x + o, y = p.y + o;
      if (!std::isfinite(x) || !std::isfinite(y)) continue;
      if (!started) {
        path->moveTo(x, y);
        started = true;
      } else {
        path->lineTo(x, y);
      }
    }
    // If no point was usable the path stays empty, which still counts as success.
    if (started) path->close();
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

float offsetOf(const float* offset) {
  return offset != nullptr && std::isfinite(*offset) ? *offset : 0.0f;
}

}  // namespace

// The array holds x and y in turn, so it needs 2 * count floats; the size_t index keeps the
// doubling from overflowing int32_t.
bool PenRegion::setPolygon(const float* points, int32_t count, const KrRect* rect,
                           const float* offset) {
  if (points == nullptr || count <= 0 || count > kMaxPolygonPoints) return false;
  krskia::SkiaPath path;
  const auto at = [points](int32_t i) {
    return KwpInkPoint{points[2 * static_cast<size_t>(i)], points[2 * static_cast<size_t>(i) + 1]};
  };
  // The path is finished before the old region is emptied, so running out of memory here leaves
  // the old region in place.
  if (!polygonPath(count, offsetOf(offset), at, &path)) return false;
  const KrRect clip = rect != nullptr ? *rect : KrRect(0, 0, 0, 0);
  m_region.setEmpty();
  m_bounds = clip;
  setPathClipped(path, clip);
  return true;
}

bool PenRegion::setPolygon(const KwpInkPoint* points, int32_t count, const KrRect& rect,
                           const float* offset) {
  if (points == nullptr || count <= 0 || count > kMaxPolygonPoints) return false;
  krskia::SkiaPath path;
  if (!polygonPath(count, offsetOf(offset), [points](int32_t i) { return points[i]; }, &path)) {
    return false;
  }
  m_region.setEmpty();
  m_bounds = rect;
  setPathClipped(path, rect);
  return true;
}

// A hit is remembered: a later miss does not reset the index, only clear() or set() does.
// KwpInkContent::markHit() and getRegion() rely on this.
bool PenRegion::hitTest(int32_t x, int32_t y) {
  const bool inside = m_region.contains(x, y);
  if (inside) m_nHitIndex = 0;
  return inside;
}

// ---- KwpInkContent ----

KwpInkContent::KwpInkContent() { init(); }

// Only the region and the outline are owned; the target painter and the saved pen are left alone.
KwpInkContent::~KwpInkContent() {
  delete m_pRegion;
  m_pRegion = nullptr;
  delete m_pOutline;
  m_pOutline = nullptr;
}

// Restores settings, clip and background only. The raw points, widths, times and region objects
// are left to clear(). The target is detached too, so it has to be set again before drawing.
void KwpInkContent::init() {
  m_bUseOwnAlpha = 1;
  m_nWidth = 1;
  m_nMode = kPen;
  m_nRed = m_nGreen = m_nBlue = m_nAlpha = 255;
  m_nZoom = 100;
  m_pTarget = nullptr;
  m_pSavedPen = nullptr;
  m_nFlags = 0;
  m_nResolution = KrGetEngineSetting();
  m_nCurrentPoint = -1;
  m_savedClip = KrRect();
  m_clip = KrRect();
  std::fill(std::begin(m_outlineBounds), std::end(m_outlineBounds), 0);
  std::fill(std::begin(m_strokeParams), std::end(m_strokeParams), 0);
  std::fill(std::begin(m_shapePoints), std::end(m_shapePoints), KwpInkPoint{0, 0});
  m_bHitMark = 0;
  m_background.release();
  m_bErasePreview = 0;
}

// The setters rebuild the pen only while the active flag is set, so switching it on builds the pen
// from whatever changed in the meantime.
void KwpInkContent::setActive(bool on) {
  m_nFlags = static_cast<uint8_t>(on ? (m_nFlags | kActive) : (m_nFlags & ~kActive));
  if (on) rebuildPen();
}

// Widths are in logical units and never go below 16: a request for 5 is stored as 16.
void KwpInkContent::setWidth(int32_t width) {
  m_nWidth = std::max(width, 16);
  // A pressure pen's outline widths follow the pen's.
  if (!m_pointBuffer.empty()) m_nFlags |= kRebuild;
  if (m_nFlags & kActive) rebuildPen();
}

// Takes the alpha as given even for a highlighter; setColor() and setColorRef() are the ones that
// replace it by 128.
void KwpInkContent::setColorRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  m_nRed = r;
  m_nGreen = g;
  m_nBlue = b;
  m_nAlpha = a;
  if (m_nFlags & kActive) rebuildPen();
}

void KwpInkContent::setColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  setColorRGBA(r, g, b, m_nMode == kHighlighter ? kHighlightAlpha : a);
}

// Red is the low byte: 0x00CE8228 gives red 40, green 130 and blue 206. The top byte is ignored.
void KwpInkContent::setColorRef(uint32_t color) {
  setColorRGBA(static_cast<uint8_t>(color & 0xFF), static_cast<uint8_t>((color >> 8) & 0xFF),
               static_cast<uint8_t>((color >> 16) & 0xFF),
               m_nMode == kHighlighter ? kHighlightAlpha : 255);
}

// Replaces the colour by a grey that stands out from it. Each term is cut to a whole number: white
// gives 149 + 29 + 76 = 254 and becomes grey 50, black gives 0 and becomes 200. The result is
// stored as the new colour, so a second call switches to the other grey.
void KwpInkContent::setContrastColor() {
  auto term = [](uint8_t c, double f) { return static_cast<int32_t>(static_cast<uint8_t>(c * f)); };
  const int32_t luminance = term(m_nGreen, 0.587) + term(m_nBlue, 0.114) + term(m_nRed, 0.2989);
  const uint8_t grey = luminance < 128 ? 200 : 50;
  setColor(grey, grey, grey, m_nAlpha);
}

void KwpInkContent::setMode(uint8_t mode) {
  if (mode == m_nMode) return;
  m_nMode = mode;
  // The outline of a stored stroke carries widths for the pressure pen only.
  if (!m_pointBuffer.empty()) m_nFlags |= kRebuild;
  // The eraser needs a region for its hits. Changing to another mode later does not switch region
  // mode off.
  if (mode == kEraser) setRegionMode(true);
  if ((m_nFlags & kActive) == 0) return;
  if (mode == kHighlighter) {
    // Goes through setColor() to store the highlighter's alpha, and the pen is rebuilt on the way
    // because the active flag is set. While inactive, the stored alpha stays as it is.
    setColor(m_nRed, m_nGreen, m_nBlue, kHighlightAlpha);
  } else {
    rebuildPen();
  }
}

// Replaces the settings and the stored points by those of the stroke. If memory runs out, the
// three lists are empty and false is returned, but mode, colour and width are already the
// stroke's.
bool KwpInkContent::takeStroke(const KwpPenStroke& stroke) {
  const uint8_t mode = stroke.penType;
  // The mode is set before the colour because setMode() may force the highlighter's alpha; the
  // stroke's own alpha then has the last word. Pen types other than the three listed become the
  // plain pen.
  setMode(mode == kPressurePen || mode == kPencil || mode == kHighlighter ? mode : static_cast<uint8_t>(kPen));
  setColorRGBA(stroke.red, stroke.green, stroke.blue, stroke.alpha);
  setWidth(stroke.penWidth);
  m_pointBuffer.clear();
  m_times.clear();
  m_widths.clear();
  try {
    for (int32_t i = 0; stroke.points != nullptr && i < stroke.pointCount; ++i) {
      m_pointBuffer.push_back({static_cast<float>(stroke.points[i].x), static_cast<float>(stroke.points[i].y)});
    }
    for (uint32_t i = 0; i < stroke.timeData.count(); ++i) {
      m_times.push_back(static_cast<uint32_t>(*stroke.timeData.elementAt(i)));
    }
    for (uint32_t i = 0; i < stroke.pressure.count(); ++i) m_widths.push_back(*stroke.pressure.elementAt(i));
  } catch (const std::bad_alloc&) {
    m_pointBuffer.clear();
    m_times.clear();
    m_widths.clear();
    return false;
  }
  setStoredSize(std::max(0, stroke.coordWidth), std::max(0, stroke.coordHeight));
  return true;
}

// The product is made in 64 bits and clamped, so a huge percentage cannot overflow and a negative
// one counts as 0. A zoom of 100 is passed on as 10000, and the result is at least one pixel.
int32_t KwpInkContent::penWidthPixels(int32_t zoomPercent) const {
  // The converters take the zoom in hundredths of a percent.
  const int64_t zoom = std::clamp<int64_t>(int64_t{zoomPercent} * 100, 0, INT32_MAX);
  return std::max(1, KrLogToPixel(m_nWidth, m_nResolution, static_cast<int32_t>(zoom)));
}

void KwpInkContent::rebuildPen() { buildPen(&m_pen, penWidthPixels(m_nZoom)); }

void KwpInkContent::buildPen(KrPen* pen, int32_t width) const {
  // Any value other than 1 makes the ink opaque. The lasso and the eraser below do not use this
  // alpha.
  const uint8_t alpha = m_bUseOwnAlpha == 1 ? m_nAlpha : 255;
  switch (m_nMode) {
    case kLasso:
      pen->setPenRGB(1, width, 40, 130, 206);
      pen->setAlpha(255);
      // Replaces the width passed in, so the lasso's pen has the same width at any zoom; the
      // eraser's does likewise.
      pen->setWidth(10);
      break;
    case kEraser:
      pen->setPenRGB(1, width, 208, 208, 208);
      pen->setAlpha(m_nAlpha);
      pen->setWidth(10);
      break;
    case kHighlighter:
      // The highlighter pen: its ink texture over a plain pen of the same
      // width, colour, alpha and zoom.
      pen->setInkPen(width, m_nRed, m_nGreen, m_nBlue, alpha,
                     static_cast<int32_t>(std::clamp<int64_t>(int64_t{m_nZoom} * 100, 0, INT32_MAX)));
      break;
    case kPencil:
      // The pencil strokes with its plain pen: a nib-textured pen collects
      // its path, and the painter has no textured painting of collected
      // paths for it (the stroke would not show).
      pen->setPenRGB(1, width, m_nRed, m_nGreen, m_nBlue);
      pen->setAlpha(alpha);
      break;
    default:
      pen->setPenRGB(1, width, m_nRed, m_nGreen, m_nBlue);
      pen->setAlpha(alpha);
      break;
  }
  pen->m_nCap = 2;
  pen->m_nJoin = 3;
}

// Only stores the rectangle; the target's clip changes when applyClip() runs. Null removes the
// stored clip.
bool KwpInkContent::setClipRect(const KrRect* rect) {
  if (m_pTarget == nullptr) return false;
  if (rect != nullptr) {
    m_clip = *rect;
    m_savedClip = KrRect();
    m_nFlags |= kClipSet;
  } else {
    m_nFlags = static_cast<uint8_t>(m_nFlags & ~kClipSet);
    m_clip = KrRect();
    m_savedClip = KrRect();
  }
  return true;
}

// Calls come in pairs, true before drawing and false after. They must not be nested: a second true
// would save the content's own clip over the target's, and the target's would be lost. The stored
// clip must also stay set in between, or the second call does nothing.
void KwpInkContent::applyClip(bool enter) {
  if (m_pTarget == nullptr || (m_nFlags & kClipSet) == 0) return;
  if (enter) {
    m_savedClip = m_pTarget->getClipRect();
    m_pTarget->setClipRect(&m_clip);
  } else {
    m_pTarget->setClipRect(&m_savedClip);
    m_savedClip = KrRect();
  }
}

void KwpInkContent::saveBackground() {
  // The outer m_pTarget is the painter, the inner one the bitmap it draws on.
  if (m_pTarget == nullptr || m_pTarget->m_pTarget == nullptr) return;
  m_background.copy(m_pTarget->m_pTarget, 0, 0);
}

// Copies the saved pixels back only if width, height and bit depth still match, because the copy
// below is one block of the target's size. On a mismatch the target is left as it is and false is
// returned.
bool KwpInkContent::restoreBackground() {
  KrDib* target = m_pTarget != nullptr ? m_pTarget->m_pTarget : nullptr;
  if (target == nullptr || m_background.dib() == nullptr || target->dib() == nullptr) return false;
  const KrBitmapInfoHeader* from = m_background.dib();
  const KrBitmapInfoHeader* to = target->dib();
  if (from->biWidth != to->biWidth || from->biHeight != to->biHeight ||
      from->biBitCount != to->biBitCount) {
    return false;
  }
  std::memcpy(target->bits(), m_background.bits(), static_cast<size_t>(target->imageSize()));
  // The whole bitmap was rewritten, so all of it is marked dirty.
  if (m_pTarget->m_pTarget != nullptr) addDirty(0, 0, to->biWidth, to->biHeight);
  return true;
}

void KwpInkContent::dirtyArea(bool begin) {
  if (m_pTarget == nullptr) return;
  if (begin) m_dirty = KrRect();
}

void KwpInkContent::addDirty(float left, float top, float right, float bottom) {
  if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) ||
      !std::isfinite(bottom)) {
    return;
  }
  const int32_t w = m_pTarget != nullptr ? m_pTarget->m_nWidth : 0;
  const int32_t h = m_pTarget != nullptr ? m_pTarget->m_nHeight : 0;
  KrRect r(std::clamp(pixelEdge(std::floor(left)), 0, w), std::clamp(pixelEdge(std::floor(top)), 0, h),
           std::clamp(pixelEdge(std::ceil(right)), 0, w),
           std::clamp(pixelEdge(std::ceil(bottom)), 0, h));
  if (r.right <= r.left || r.bottom <= r.top) return;
  // An empty rectangle is replaced rather than merged, otherwise its zero corner would stretch the
  // area to the top left.
  if (m_dirty.isEmpty()) {
    m_dirty = r;
    return;
  }
  m_dirty.left = std::min(m_dirty.left, r.left);
  m_dirty.top = std::min(m_dirty.top, r.top);
  m_dirty.right = std::max(m_dirty.right, r.right);
  m_dirty.bottom = std::max(m_dirty.bottom, r.bottom);
}

// Switching off also deletes the region, so a pointer obtained from getRegion() must not be used
// afterwards.
void KwpInkContent::setRegionMode(bool on) {
  if (on) {
    m_nFlags |= kRegionMode;
    return;
  }
  m_nFlags = static_cast<uint8_t>(m_nFlags & ~(kRegionMode | kHit));
  delete m_pRegion;
  m_pRegion = nullptr;
  delete m_pOutline;
  m_pOutline = nullptr;
}

void KwpInkContent::markHit() {
  if (m_pRegion != nullptr && m_pRegion->hitIndex() != -1) m_nFlags |= kHit;
}

// Gives the region only in region mode and after a hit was recorded in it. The content keeps
// ownership.
PenRegion* KwpInkContent::getRegion() const {
  return (m_nFlags & kRegionMode) != 0 && m_pRegion != nullptr && m_pRegion->hitIndex() != -1
             ? m_pRegion
             : nullptr;
}

namespace {

// Raster mode of the painter while an outline is drawn.
constexpr int32_t kOutlineRasterMode = 51;

// The outline of the stroke through the points, as the target's pen draws
// it (a pen `width` pixels wide without a target); false when it cannot be
// had (no points, no memory).
bool strokeOutline(const KrPainter* target, int32_t width, const KwpInkPoint* points,
                   int32_t count, std::vector<KwpInkPoint>* out) {
  std::vector<KrPointF> in, outline;
  try {
    in.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) in.emplace_back(points[i].x, points[i].y);
    const bool ok = target != nullptr
                        ? KrStrokeOutlinePoints(target, in.data(), count, &outline)
                        : KrStrokeOutlinePointsOfWidth(width, in.data(), count, &outline);
    if (!ok) return false;
    // Reached only once the outline exists: a refused outline leaves the caller's list untouched,
    // while running out of memory empties it.
    out->clear();
    out->reserve(outline.size());
    for (const KrPointF& p : outline) out->push_back({p.x, p.y});
  } catch (const std::bad_alloc&) {
    out->clear();
    return false;
  }
  return true;
}

}  // namespace

// Serves the lasso and the eraser only; updateRegion() handles other pens itself. True with no
// points means an empty outline, not a failure.
bool KwpInkContent::buildOutline(const KwpInkPoint* points, int32_t count) {
  if (m_nMode != kLasso && m_nMode != kEraser) return false;
  delete m_pOutline;
  m_pOutline = new (std::nothrow) KwpInkOutline();
  if (m_pOutline == nullptr) return false;
  // The eraser's own outline is the stroke's; the lasso uses its points.
  const KwpInkPoint* from = m_nMode == kLasso ? m_rawPoints.data() : points;
  int32_t n = m_nMode == kLasso ? static_cast<int32_t>(m_rawPoints.size()) : count;
  if (from == nullptr || n <= 0) return true;
  n = std::min(n, kMaxPoints);
  bool built = false;
  if (m_nMode == kEraser && m_pTarget != nullptr) {
    // The eraser's points become the outline of the stroke its pen draws.
    built = strokeOutline(m_pTarget, 1, from, n, &m_pOutline->points);
  }
  // The lasso gets here by design; the eraser does when it has no target or its stroke outline
  // could not be made, and then uses its plain points.
  if (!built) {
    try {
      m_pOutline->points.assign(from, from + n);
    } catch (const std::bad_alloc&) {
      delete m_pOutline;
      m_pOutline = nullptr;
      return false;
    }
  }
  const std::vector<KwpInkPoint>& o = m_pOutline->points;
  if (m_nMode == kEraser && !o.empty()) {
    float l = o[0].x, t = o[0].y, r = l, b = t;
    for (const KwpInkPoint& p : o) {
      l = std::min(l, p.x);
      t = std::min(t, p.y);
      r = std::max(r, p.x);
      b = std::max(b, p.y);
    }
    // These edges are inclusive; polygonRegion() adds the extra pixel when they are passed as
    // bounds.
    m_outlineBounds[0] = static_cast<int32_t>(std::lround(l));
    m_outlineBounds[1] = static_cast<int32_t>(std::lround(t));
    m_outlineBounds[2] = static_cast<int32_t>(std::lround(r));
    m_outlineBounds[3] = static_cast<int32_t>(std::lround(b));
  }
  drawOutline(o.data(), static_cast<int32_t>(o.size()), true);
  return true;
}

// The lasso shows its whole closed outline over the page as it was; an
// eraser piece is drawn over what is there.
void KwpInkContent::drawOutline(const KwpInkPoint* points, int32_t count, bool whole) {
  if (m_pTarget == nullptr || points == nullptr || count < 2) return;
  if (whole && m_nMode == kLasso) {
    // Saved once, before the first loop is drawn. Restoring it before each new loop removes the
    // previous one, which would otherwise stay on the page.
    if (m_background.dib() == nullptr) saveBackground();
    restoreBackground();
  } else if (m_background.dib() == nullptr) {
    saveBackground();
  }
  const bool eraser = m_nMode == kEraser;
  const uint8_t r = eraser ? 208 : 40, g = eraser ? 40 : 130, b = eraser ? 40 : 206;
  KrPen pen;
  pen.setPenRGB(3, 2, r, g, b);
  KrBrush brush(static_cast<uint32_t>(r | (g << 8) | (b << 16)));
  std::vector<KrPoint> pts;
  float l = points[0].x, t = points[0].y, rr = l, bb = t;
  // The points are converted before the target is changed, so running out of memory returns with
  // its pen, brush and mix mode untouched.
  try {
    pts.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      const KwpInkPoint& p = points[i];
      pts.emplace_back(static_cast<int32_t>(std::clamp(p.x, -1.0e9f, 1.0e9f)),
                       static_cast<int32_t>(std::clamp(p.y, -1.0e9f, 1.0e9f)));
      l = std::min(l, p.x), t = std::min(t, p.y), rr = std::max(rr, p.x), bb = std::max(bb, p.y);
    }
  } catch (const std::bad_alloc&) {
    return;
  }
  const int32_t mode = m_pTarget->m_nMixMode;
  m_pTarget->m_nMixMode = kOutlineRasterMode;
  KrPen* oldPen = m_pTarget->selectPen(&pen);
  KrBrush* oldBrush = m_pTarget->selectBrush(&brush);
  m_pTarget->polygon(pts.data(), static_cast<uint32_t>(pts.size()));
  // The pen and brush are locals, so the old ones must be selected again before they go out of
  // scope.
  m_pTarget->selectPen(oldPen);
  m_pTarget->selectBrush(oldBrush);
  m_pTarget->m_nMixMode = mode;
  // The margin covers the width of the pen around the points: an outline from 10 to 20 marks 8 to
  // 23.
  addDirty(l - 2, t - 2, rr + 3, bb + 3);
}

// Returns 1 when the region was built, extended or kept, and 0 when it was cleared or could not be
// created. The lasso takes its points from m_rawPoints, so it may be called with null points.
int32_t KwpInkContent::updateRegion(const KwpInkPoint* points, int32_t count) {
  const bool wanted = ((m_nFlags & kRegionMode) != 0 || m_nMode == kLasso) &&
                      (points != nullptr || m_nMode == kLasso);
  if (!wanted) {
    if (m_pRegion != nullptr) m_pRegion->clear();
    return 0;
  }
  if (m_pRegion == nullptr) m_pRegion = make<PenRegion>();
  if (m_pRegion == nullptr) return 0;
  // While a stroke is drawn its new points extend the region it has; the
  // lasso's closes over all its points each time.
  const bool extend = m_nCurrentPoint >= 0 && m_nMode != kLasso && !m_pRegion->isEmpty();
  if (extend) {
    std::vector<KwpInkPoint> outline;
    // With a target, strokeOutline() takes the pen from the target and ignores this width.
    const int32_t width = m_pTarget != nullptr ? 1 : m_pen.m_nWidth;
    // A piece without a usable outline adds nothing, but the region made so far stays valid, hence
    // 1.
    if (!strokeOutline(m_pTarget, width, points, count, &outline) || outline.size() < 3) return 1;
    m_pRegion->add(outline.data(), static_cast<int32_t>(outline.size()), KrRect());
    if (m_nMode == kEraser) {
      drawOutline(outline.data(), static_cast<int32_t>(outline.size()), false);
      if (const krskia::SkiaIRect* b = m_pRegion->getBoundsOrNull()) {
        // The region's right and bottom are exclusive while m_outlineBounds is inclusive: a right
        // edge of 21 is stored as 20.
        m_outlineBounds[0] = b->left;
        m_outlineBounds[1] = b->top;
        m_outlineBounds[2] = b->right - 1;
        m_outlineBounds[3] = b->bottom - 1;
      }
    }
    return 1;
  }
  if (buildOutline(points, count) && m_pOutline != nullptr) {
    KrRect bounds;
    // The lasso leaves the bounds empty, which polygonRegion() takes as no limit.
    if (m_nMode == kEraser) {
      bounds = KrRect(m_outlineBounds[0], m_outlineBounds[1], m_outlineBounds[2],
                      m_outlineBounds[3]);
    }
    if (m_pRegion->set(m_pOutline->points.data(), static_cast<int32_t>(m_pOutline->points.size()),
                       bounds)) {
      return 1;
    }
  } else if (m_nMode != kLasso && m_nMode != kEraser && points != nullptr) {
    // A kept region of another pen: the pen's outline around the points.
    std::vector<KwpInkPoint> outline;
    const int32_t width = m_pTarget != nullptr ? 1 : m_pen.m_nWidth;
    if (strokeOutline(m_pTarget, width, points, count, &outline) &&
        m_pRegion->set(outline.data(), static_cast<int32_t>(outline.size()), KrRect())) {
      return 1;
    }
  }
  // Forgets an earlier hit as well, so getRegion() gives null after a failure.
  m_pRegion->clear();
  return 0;
}

// Uses the region if it has any area. Otherwise it builds one from the raw points and keeps it for
// later tests. With too few points the region stays empty, the test misses, and the next call
// tries again.
bool KwpInkContent::hitTest(int32_t x, int32_t y) {
  if (m_pRegion != nullptr && !m_pRegion->isEmpty()) return m_pRegion->hitTest(x, y);
  if (m_pRegion == nullptr) m_pRegion = make<PenRegion>();
  if (m_pRegion == nullptr) return false;
  applyClip(true);
  // The outline of the stroke as the target's pen draws it (its raw points
  // without a target).
  std::vector<KwpInkPoint> outline;
  const int32_t n = static_cast<int32_t>(m_rawPoints.size());
  if (m_pTarget != nullptr && n > 0 &&
      strokeOutline(m_pTarget, 1, m_rawPoints.data(), n, &outline)) {
    m_pRegion->set(outline.data(), static_cast<int32_t>(outline.size()), KrRect());
  } else {
    m_pRegion->set(m_rawPoints.data(), n, KrRect());
  }
  const bool hit = m_pRegion->hitTest(x, y);
  applyClip(false);
  return hit;
}

// The stored points, widths and times are not part of this and survive.
void KwpInkContent::resetStroke() {
  m_nCurrentPoint = -1;
  m_rawPoints.clear();
  m_stroke.reset();
  m_scale = PixelScale();
}

void KwpInkContent::clear() {
  // Clears the flags and detaches the target first; setRegionMode(false) at the end then frees the
  // region and outline, which init() leaves alone.
  init();
  resetStroke();
  m_widths.clear();
  m_times.clear();
  setRegionMode(false);
}

// Copies either the stored or the raw points of the other content into this one's stored points,
// with the settings that belong to them. True does not prove that anything was copied: a lasso
// keeps what it has, and so does a call for raw points when there are none.
bool KwpInkContent::copyFrom(const KwpInkContent& other, bool fromBuffer) {
  if (m_nMode == kLasso) return true;
  const std::vector<KwpInkPoint>& source = fromBuffer ? other.m_pointBuffer : other.m_rawPoints;
  if (!fromBuffer && source.empty()) return true;
  try {
    m_pointBuffer.assign(source.begin(), source.end());
    m_widths = other.m_widths;
    m_times = other.m_times;
  } catch (const std::bad_alloc&) {
    m_pointBuffer.clear();
    return false;
  }
  // The settings are assigned directly, without the setters, so m_pen is not rebuilt here and
  // keeps its old look until rebuildPen() runs.
  m_nResolution = other.m_nResolution;
  m_nZoom = other.m_nZoom;
  m_nMode = other.m_nMode;
  m_nRed = other.m_nRed;
  m_nGreen = other.m_nGreen;
  m_nBlue = other.m_nBlue;
  m_nAlpha = other.m_nAlpha;
  m_nWidth = other.m_nWidth;
  std::copy(std::begin(other.m_strokeParams), std::end(other.m_strokeParams), m_strokeParams);
  // The copy's pixel points are made from its stored points when drawn.
  m_scale = PixelScale();
  return true;
}

// The caller owns the copy. Target, clip, background and region are not carried over.
KwpInkContent* KwpInkContent::clone() const {
  KwpInkContent* copy = make<KwpInkContent>();
  if (copy == nullptr) return nullptr;
  // Stored points are preferred. A stroke that has only raw points is copied from those, and they
  // become the stored points of the copy.
  bool fromBuffer = !m_pointBuffer.empty();
  if (!copy->copyFrom(*this, fromBuffer)) {
    delete copy;
    return nullptr;
  }
  return copy;
}
