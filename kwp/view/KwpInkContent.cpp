// Ink content: pen settings, clip and background of the drawing target,
// lasso and eraser outlines with their hit regions, and stroke copies.
#include "kwp/view/KwpInkContent.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "common/KrUnits.h"
#include "graphics/KrBrush.h"
#include "graphics/KrPainter.h"
#include "graphics/KrStrokeOutline.h"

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

}  // namespace

// ---- PenRegion ----

bool PenRegion::set(const KwpInkPoint* points, int32_t count, const KrRect& bounds) {
  clear();
  if (points == nullptr || count < 3 || count > KwpInkContent::kMaxPoints) return false;
  try {
    m_points.assign(points, points + count);
  } catch (const std::bad_alloc&) {
    m_points.clear();
    return false;
  }
  m_bounds = bounds;
  return true;
}

void PenRegion::clear() {
  m_points.clear();
  m_points.shrink_to_fit();
  m_bounds = KrRect();
  m_nHitIndex = -1;
}

bool PenRegion::hitTest(int32_t x, int32_t y) {
  if (m_points.size() < 3) return false;
  if (!m_bounds.isEmpty() &&
      (x < m_bounds.left || x > m_bounds.right || y < m_bounds.top || y > m_bounds.bottom)) {
    return false;
  }
  // Even-odd crossings of a ray to the right of the point.
  bool inside = false;
  const double px = x, py = y;
  for (size_t i = 0, j = m_points.size() - 1; i < m_points.size(); j = i++) {
    const double xi = m_points[i].x, yi = m_points[i].y;
    const double xj = m_points[j].x, yj = m_points[j].y;
    if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) inside = !inside;
  }
  if (inside) m_nHitIndex = 0;
  return inside;
}

// ---- KwpInkContent ----

KwpInkContent::KwpInkContent() { init(); }

KwpInkContent::~KwpInkContent() {
  delete m_pRegion;
  delete m_pOutline;
}

void KwpInkContent::init() {
  m_bUseOwnAlpha = 1;
  m_nWidth = 1;
  m_nMode = kPen;
  m_nRed = m_nGreen = m_nBlue = m_nAlpha = 255;
  m_nZoom = 100;
  m_pTarget = nullptr;
  m_nFlags = 0;
  m_nResolution = KrGetEngineSetting();
  m_nCurrentPoint = -1;
  m_savedClip = KrRect();
  m_clip = KrRect();
  std::fill(std::begin(m_outlineBounds), std::end(m_outlineBounds), 0);
  std::fill(std::begin(m_strokeParams), std::end(m_strokeParams), 0);
  m_background.release();
  m_bErasePreview = 0;
}

void KwpInkContent::setActive(bool on) {
  m_nFlags = static_cast<uint8_t>(on ? (m_nFlags | kActive) : (m_nFlags & ~kActive));
  if (on) rebuildPen();
}

void KwpInkContent::setWidth(int32_t width) {
  m_nWidth = std::max(width, 16);
  if (m_nFlags & kActive) rebuildPen();
}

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

void KwpInkContent::setColorRef(uint32_t color) {
  setColorRGBA(static_cast<uint8_t>(color & 0xFF), static_cast<uint8_t>((color >> 8) & 0xFF),
               static_cast<uint8_t>((color >> 16) & 0xFF),
               m_nMode == kHighlighter ? kHighlightAlpha : 255);
}

void KwpInkContent::setContrastColor() {
  auto term = [](uint8_t c, double f) { return static_cast<int32_t>(static_cast<uint8_t>(c * f)); };
  const int32_t luminance = term(m_nGreen, 0.587) + term(m_nBlue, 0.114) + term(m_nRed, 0.2989);
  const uint8_t grey = luminance < 128 ? 200 : 50;
  setColor(grey, grey, grey, m_nAlpha);
}

void KwpInkContent::setMode(uint8_t mode) {
  if (mode == m_nMode) return;
  m_nMode = mode;
  if (mode == kEraser) setRegionMode(true);
  if ((m_nFlags & kActive) == 0) return;
  if (mode == kHighlighter) {
    setColor(m_nRed, m_nGreen, m_nBlue, kHighlightAlpha);
  } else {
    rebuildPen();
  }
}

void KwpInkContent::rebuildPen() {
  buildPen(&m_pen, KrLogToPixel(m_nWidth, m_nResolution, m_nZoom));
}

void KwpInkContent::buildPen(KrPen* pen, int32_t width) const {
  const uint8_t alpha = m_bUseOwnAlpha == 1 ? m_nAlpha : 255;
  switch (m_nMode) {
    case kLasso:
      pen->setPenRGB(1, width, 40, 130, 206);
      pen->setAlpha(255);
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
      pen->setInkPen(width, m_nRed, m_nGreen, m_nBlue, alpha, m_nZoom);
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
  if (m_pTarget == nullptr || m_pTarget->m_pTarget == nullptr) return;
  m_background.copy(m_pTarget->m_pTarget, 0, 0);
}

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

PenRegion* KwpInkContent::getRegion() const {
  return (m_nFlags & kRegionMode) != 0 && m_pRegion != nullptr && m_pRegion->hitIndex() != -1
             ? m_pRegion
             : nullptr;
}

namespace {

// Raster mode of the painter while an outline is drawn, and the plain one.
constexpr int32_t kOutlineRasterMode = 51;
constexpr int32_t kCopyRasterMode = 13;

// The outline of the stroke through the points, as the target's pen draws
// it; false when it cannot be had (no points, no memory).
bool strokeOutline(const KrPainter* target, const KwpInkPoint* points, int32_t count,
                   std::vector<KwpInkPoint>* out) {
  std::vector<KrPointF> in, outline;
  try {
    in.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) in.emplace_back(points[i].x, points[i].y);
    if (!KrStrokeOutlinePoints(target, in.data(), count, &outline)) return false;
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

bool KwpInkContent::buildOutline(const KwpInkPoint* points, int32_t count) {
  if (m_nMode != kLasso && m_nMode != kEraser) return false;
  delete m_pOutline;
  m_pOutline = new (std::nothrow) KwpInkOutline();
  if (m_pOutline == nullptr) return false;
  // The eraser's own outline is the stroke's; the lasso uses its raw points.
  const KwpInkPoint* from = m_nMode == kLasso ? m_rawPoints.data() : points;
  int32_t n = m_nMode == kLasso ? static_cast<int32_t>(m_rawPoints.size()) : count;
  if (from == nullptr || n <= 0) return true;
  n = std::min(n, kMaxPoints);
  bool built = false;
  if (m_nMode == kEraser && m_pTarget != nullptr) {
    // The eraser's points become the outline of the stroke its pen draws.
    built = strokeOutline(m_pTarget, from, n, &m_pOutline->points);
  }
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
    m_outlineBounds[0] = static_cast<int32_t>(std::lround(l));
    m_outlineBounds[1] = static_cast<int32_t>(std::lround(t));
    m_outlineBounds[2] = static_cast<int32_t>(std::lround(r));
    m_outlineBounds[3] = static_cast<int32_t>(std::lround(b));
  }
  drawOutline();
  return true;
}

void KwpInkContent::drawOutline() {
  if (m_pTarget == nullptr || m_pOutline == nullptr || m_pOutline->points.size() < 2) return;
  const bool eraser = m_nMode == kEraser;
  const uint8_t r = eraser ? 208 : 40, g = eraser ? 40 : 130, b = eraser ? 40 : 206;
  KrPen pen;
  pen.setPenRGB(3, 2, r, g, b);
  KrBrush brush(static_cast<uint32_t>(r | (g << 8) | (b << 16)));
  saveBackground();
  std::vector<KrPoint> pts;
  try {
    pts.reserve(m_pOutline->points.size());
    for (const KwpInkPoint& p : m_pOutline->points)
      pts.emplace_back(static_cast<int32_t>(p.x), static_cast<int32_t>(p.y));
  } catch (const std::bad_alloc&) {
    return;
  }
  const int32_t mode = m_pTarget->m_nMixMode;
  m_pTarget->m_nMixMode = kOutlineRasterMode;
  KrPen* oldPen = m_pTarget->selectPen(&pen);
  KrBrush* oldBrush = m_pTarget->selectBrush(&brush);
  m_pTarget->polygon(pts.data(), static_cast<uint32_t>(pts.size()));
  m_pTarget->selectPen(oldPen);
  m_pTarget->selectBrush(oldBrush);
  m_pTarget->m_nMixMode = mode;
}

int32_t KwpInkContent::updateRegion(const KwpInkPoint* points, int32_t count) {
  const bool wanted = ((m_nFlags & kRegionMode) != 0 || m_nMode == kLasso) &&
                      (points != nullptr || m_nMode == kLasso);
  if (wanted) {
    if (m_pRegion == nullptr) m_pRegion = make<PenRegion>();
    if (m_pRegion != nullptr && buildOutline(points, count) && m_pOutline != nullptr) {
      KrRect bounds;
      if (m_nMode == kEraser) {
        bounds = KrRect(m_outlineBounds[0], m_outlineBounds[1], m_outlineBounds[2],
                        m_outlineBounds[3]);
      }
      if (m_pRegion->set(m_pOutline->points.data(),
                         static_cast<int32_t>(m_pOutline->points.size()), bounds)) {
        return 1;
      }
    }
  }
  if (m_pRegion != nullptr) m_pRegion->clear();
  return 0;
}

bool KwpInkContent::hitTest(int32_t x, int32_t y) {
  if (m_pRegion != nullptr && m_pRegion->count() > 0) return m_pRegion->hitTest(x, y);
  if (m_pRegion == nullptr) m_pRegion = make<PenRegion>();
  if (m_pRegion == nullptr) return false;
  applyClip(true);
  // The outline of the stroke as the target's pen draws it (its raw points
  // without a target).
  std::vector<KwpInkPoint> outline;
  const int32_t n = static_cast<int32_t>(m_rawPoints.size());
  if (m_pTarget != nullptr && n > 0 && strokeOutline(m_pTarget, m_rawPoints.data(), n, &outline)) {
    m_pRegion->set(outline.data(), static_cast<int32_t>(outline.size()), KrRect());
  } else {
    m_pRegion->set(m_rawPoints.data(), n, KrRect());
  }
  const bool hit = m_pRegion->hitTest(x, y);
  applyClip(false);
  return hit;
}

bool KwpInkContent::addPoint(float x, float y, float width, float time) {
  if (static_cast<int32_t>(m_rawPoints.size()) >= kMaxPoints) return false;
  try {
    m_rawPoints.push_back({x, y});
    m_widths.push_back(width);
    m_times.push_back(time);
  } catch (const std::bad_alloc&) {
    const size_t n = std::min({m_rawPoints.size(), m_widths.size(), m_times.size()});
    m_rawPoints.resize(n);
    m_widths.resize(n);
    m_times.resize(n);
    return false;
  }
  m_nCurrentPoint = static_cast<int32_t>(m_rawPoints.size()) - 1;
  return true;
}

void KwpInkContent::resetStroke() {
  m_nCurrentPoint = -1;
  m_rawPoints.clear();
  m_stroke.reset();
}

void KwpInkContent::clear() {
  init();
  resetStroke();
  m_widths.clear();
  m_times.clear();
  m_extraA.clear();
  setRegionMode(false);
}

void KwpInkContent::endDraw() {
  if (m_pTarget != nullptr) {
    // A highlighter stroke leaves its target drawing plainly again.
    if (m_nMode == kHighlighter) {
      m_pTarget->m_nMixMode = kCopyRasterMode;
      m_pTarget->flushHighlightLayer();
    }
    m_background.release();
    setClipRect(nullptr);
  }
  clear();
}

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
  m_nResolution = other.m_nResolution;
  m_nZoom = other.m_nZoom;
  m_nMode = other.m_nMode;
  m_nRed = other.m_nRed;
  m_nGreen = other.m_nGreen;
  m_nBlue = other.m_nBlue;
  m_nAlpha = other.m_nAlpha;
  m_nWidth = other.m_nWidth;
  std::copy(std::begin(other.m_strokeParams), std::end(other.m_strokeParams), m_strokeParams);
  return true;
}

KwpInkContent* KwpInkContent::clone() const {
  KwpInkContent* copy = make<KwpInkContent>();
  if (copy == nullptr) return nullptr;
  bool fromBuffer = !m_pointBuffer.empty();
  if (!copy->copyFrom(*this, fromBuffer)) {
    delete copy;
    return nullptr;
  }
  return copy;
}
