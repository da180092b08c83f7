// Recording an ink stroke while the user draws: pen down, moves and pen up
// with the time and pressure of every point, the outline the stroke
// generator makes of them drawn into the view's target as it grows (a
// straight line snapped to the axes, a pencil redrawn whole, a lasso or
// eraser shown by its outline), and the commit of the recorded pixels into
// stored document units.
#include <algorithm>
#include <cmath>
#include <new>

#include "common/services/KrUnits.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/raster/KrPixelWriter565.h"
#include "image/KrDib.h"
#include "kwp/view/KwpInkContent.h"

namespace {

// Recorded coordinates stay where a float holds every integer exactly.
constexpr int32_t kCoordLimit = 1 << 24;
constexpr double kRadToDeg = 57.29579143313326;
// A line this close to an axis (degrees) is drawn along it.
constexpr double kSnapDegrees = 1.5;
// A pencil stroke is redrawn whole while its outline is this long; beyond,
// it grows piece by piece like the other pens (bounded time per move).
constexpr size_t kWholeRedrawLimit = 16384;

int32_t clampCoord(int32_t v) { return std::clamp(v, -kCoordLimit, kCoordLimit); }

bool samePoint(const KwpInkPoint& a, const KwpInkPoint& b) { return a.x == b.x && a.y == b.y; }

}  // namespace

int32_t KwpInkContent::generatorWidth(const PixelScale& scale) const {
  if (m_nMode != kPressurePen) return -1;
  return std::max(1, KrLogToPixel(m_nWidth, scale.resolutionX, scale.zoom));
}

bool KwpInkContent::beginDraw(KrPainter* target, int32_t zoom) {
  auto fail = [&] {
    m_pTarget = nullptr;
    m_nFlags = static_cast<uint8_t>(m_nFlags & ~kActive);
    return false;
  };
  if (target == nullptr || target->m_pTarget == nullptr) return fail();
  m_pTarget = target;
  // The modes that redraw keep the target's image to redraw over.
  if (m_nMode == kPencil || m_nMode == kLine || m_nMode == kLasso || m_nMode == kEraser) {
    saveBackground();
    if (m_background.dib() == nullptr) return fail();
  }
  // The highlighter composites once over what lies beneath.
  if (m_nMode == kHighlighter && !target->beginHighlightLayer()) return fail();
  m_nZoom = zoom > 0 ? zoom : 100;
  rebuildPen();
  const PixelScale scale{m_nResolution, m_nResolution,
                         static_cast<int32_t>(std::min<int64_t>(int64_t{m_nZoom} * 100, INT32_MAX))};
  m_stroke.begin(static_cast<float>(generatorWidth(scale)), m_nMode == kPressurePen);
  m_pSavedPen = target->selectPen(&m_pen);
  m_nFlags |= kActive;
  m_dirty = KrRect();
  return true;
}

bool KwpInkContent::appendPoint(int32_t x, int32_t y, uint32_t time, int32_t pressure) {
  const KwpInkPoint p{static_cast<float>(x), static_cast<float>(y)};
  const size_t n = m_rawPoints.size();
  if (n == 0) {
    m_outlineBounds[0] = m_outlineBounds[2] = x;
    m_outlineBounds[1] = m_outlineBounds[3] = y;
  } else {
    m_outlineBounds[0] = std::min(m_outlineBounds[0], x);
    m_outlineBounds[1] = std::min(m_outlineBounds[1], y);
    m_outlineBounds[2] = std::max(m_outlineBounds[2], x);
    m_outlineBounds[3] = std::max(m_outlineBounds[3], y);
  }
  if (n >= static_cast<size_t>(kMaxPoints) && n == m_times.size() && n == m_widths.size()) {
    // Full: the last segment is extended to the new point.
    m_rawPoints.back() = p;
    m_times.back() = time;
    m_widths.back() = pressure;
    return true;
  }
  try {
    m_rawPoints.push_back(p);
    m_times.push_back(time);
    m_widths.push_back(pressure);
  } catch (const std::bad_alloc&) {
    const size_t k = std::min({m_rawPoints.size(), m_times.size(), m_widths.size()});
    m_rawPoints.resize(k);
    m_times.resize(k);
    m_widths.resize(k);
    return false;
  }
  return true;
}

void KwpInkContent::feed(int32_t x, int32_t y, uint32_t time, int32_t pressure, bool last) {
  if (m_stroke.generator.generate(x, y, time, pressure, last) != 0) drawIncrement(last);
}

bool KwpInkContent::beginStroke(int32_t x, int32_t y, uint32_t time, int32_t pressure) {
  if ((m_nFlags & kActive) == 0 || m_pTarget == nullptr) return false;
  x = clampCoord(x);
  y = clampCoord(y);
  m_rawPoints.clear();
  m_times.clear();
  m_widths.clear();
  const PixelScale scale{m_nResolution, m_nResolution,
                         static_cast<int32_t>(std::min<int64_t>(int64_t{m_nZoom} * 100, INT32_MAX))};
  m_stroke.begin(static_cast<float>(generatorWidth(scale)), m_nMode == kPressurePen);
  if (m_pRegion != nullptr) m_pRegion->clear();
  m_nFlags = static_cast<uint8_t>(m_nFlags & ~kHit);
  m_nCurrentPoint = 0;
  if (m_nMode == kLine) {
    std::fill(std::begin(m_shapePoints), std::end(m_shapePoints),
              KwpInkPoint{static_cast<float>(x), static_cast<float>(y)});
  }
  appendPoint(x, y, time, pressure);
  if (m_nMode != kLine) m_stroke.generator.generate(x, y, time, pressure, false);
  return true;
}

bool KwpInkContent::addPoint(int32_t x, int32_t y, uint32_t time, int32_t pressure) {
  if ((m_nFlags & kActive) == 0 || m_pTarget == nullptr || m_nCurrentPoint < 0) return false;
  x = clampCoord(x);
  y = clampCoord(y);
  if (m_nMode == kLasso) {
    const std::vector<BStrokePoint>& o = m_stroke.points;
    if (o.size() > static_cast<size_t>(kMaxLassoPoints)) return false;
    if (o.size() > 2) {
      const BStrokePoint& q = o[o.size() - 2];
      if (std::fabs(x - q.x) < 3 && std::fabs(y - q.y) < 3) return false;
    }
  }
  if (m_nMode == kLine) {
    KwpInkPoint& start = m_shapePoints[0];
    KwpInkPoint& end = m_shapePoints[1];
    end = {static_cast<float>(x), static_cast<float>(y)};
    const double angle =
        std::atan2(static_cast<double>(end.y) - start.y, static_cast<double>(end.x) - start.x) *
        kRadToDeg;
    if (std::fabs(angle) <= kSnapDegrees || std::fabs(angle) >= 180 - kSnapDegrees) {
      end.y = start.y;
    } else if (std::fabs(std::fabs(angle) - 90) <= kSnapDegrees) {
      end.x = start.x;
    }
    drawIncrement(false);
    return true;
  }
  const bool kept = appendPoint(x, y, time, pressure);
  feed(x, y, time, pressure, false);
  return kept;
}

bool KwpInkContent::endStroke(int32_t x, int32_t y, uint32_t time, int32_t pressure) {
  if ((m_nFlags & kActive) == 0 || m_pTarget == nullptr || m_nCurrentPoint < 0) return false;
  x = clampCoord(x);
  y = clampCoord(y);
  const PixelScale scale{m_nResolution, m_nResolution,
                         static_cast<int32_t>(std::min<int64_t>(int64_t{m_nZoom} * 100, INT32_MAX))};
  if (m_nMode == kLine) {
    const KwpInkPoint& end = m_shapePoints[1];
    appendPoint(static_cast<int32_t>(end.x), static_cast<int32_t>(end.y), time, pressure);
    m_stroke.points.clear();
    m_stroke.widths.clear();
    try {
      for (const KwpInkPoint& p : m_rawPoints) m_stroke.points.emplace_back(p.x, p.y);
    } catch (const std::bad_alloc&) {
      m_stroke.points.clear();
    }
    drawIncrement(true);
  } else if (m_rawPoints.size() < 2) {
    if (m_nMode != kEraser) {
      // A tap: a dot one pixel across.
      m_outlineBounds[2] += 1;
      m_outlineBounds[3] += 1;
      makeDot(scale);
      m_nCurrentPoint = 0;
    }
    drawIncrement(true);
  } else {
    KwpInkPoint end{static_cast<float>(x), static_cast<float>(y)};
    if (m_nMode == kLasso && m_stroke.points.size() > static_cast<size_t>(kMaxLassoPoints)) {
      end = m_rawPoints.back();
    }
    const int32_t ex = static_cast<int32_t>(end.x), ey = static_cast<int32_t>(end.y);
    // The stroke ends on two equal points: the generator's end mirroring
    // then reaches the pen-up point, and a redraw from the stored points
    // gives the same outline.
    if (!samePoint(end, m_rawPoints.back())) {
      appendPoint(ex, ey, time, pressure);
      feed(ex, ey, time, pressure, false);
    }
    appendPoint(ex, ey, time, pressure);
    if (m_stroke.generator.generate(ex, ey, time, pressure, true) == 0 &&
        m_stroke.points.empty()) {
      // Too short for a curve: the points themselves.
      try {
        for (const KwpInkPoint& p : m_rawPoints) m_stroke.points.emplace_back(p.x, p.y);
        if (m_nMode == kPressurePen) {
          const float w = static_cast<float>(generatorWidth(scale));
          m_stroke.widths.assign(m_stroke.points.size(), w);
        }
      } catch (const std::bad_alloc&) {
        m_stroke.points.clear();
        m_stroke.widths.clear();
      }
    }
    if (m_nMode == kLasso && !m_rawPoints.empty()) {
      // The lasso closes through its first point.
      const KwpInkPoint first = m_rawPoints.front();
      appendPoint(static_cast<int32_t>(first.x), static_cast<int32_t>(first.y), 0,
                  m_widths.empty() ? 255 : m_widths.front());
      try {
        m_stroke.points.emplace_back(first.x, first.y);
      } catch (const std::bad_alloc&) {
      }
    }
    drawIncrement(true);
  }
  m_stroke.generator.clear(false, false);
  m_nCurrentPoint = -1;
  if (m_nMode == kLasso) m_nFlags |= kRegionMode;
  return true;
}

void KwpInkContent::drawIncrement(bool final) {
  if (m_pTarget == nullptr) return;
  dirtyArea(true);
  const float reach = static_cast<float>(m_pen.m_nWidth) / 2 + 2;
  if (m_nMode == kLine) {
    restoreBackground();
    const KrPointF line[2] = {KrPointF(m_shapePoints[0].x, m_shapePoints[0].y),
                              KrPointF(m_shapePoints[1].x, m_shapePoints[1].y)};
    m_pTarget->drawPolylineF(line, 2, nullptr);
    return;
  }
  const std::vector<BStrokePoint>& out = m_stroke.points;
  const size_t n = out.size();
  const size_t drawn = static_cast<size_t>(std::max(m_nCurrentPoint, 0));
  if (n <= drawn && !(final && n > 0 && drawn == 0)) return;
  size_t from = drawn > 0 ? drawn - 1 : 0;  // one back: the pieces join
  const bool whole = m_nMode == kPencil && n <= kWholeRedrawLimit;
  if (whole) {
    restoreBackground();
    from = 0;
  }
  float l = out[from].x, t = out[from].y, r = l, b = t;
  float widest = 0;
  for (size_t i = from; i < n; ++i) {
    l = std::min(l, out[i].x), t = std::min(t, out[i].y);
    r = std::max(r, out[i].x), b = std::max(b, out[i].y);
    if (i < m_stroke.widths.size()) widest = std::max(widest, m_stroke.widths[i]);
  }
  const float grow = std::max(reach, widest / 2 + 2);
  // A piece that misses the target is not drawn (a stroke far off screen
  // costs no rasterising).
  const bool onTarget = r + grow >= 0 && b + grow >= 0 && l - grow <= m_pTarget->m_nWidth &&
                        t - grow <= m_pTarget->m_nHeight;
  // The highlighter's tip shows at the start with the first piece and at
  // the end with the last; drawn before the piece, which keeps its own
  // colour over them.
  if (m_nMode == kHighlighter && n >= 2 && (drawn == 0 || final)) {
    drawTips(m_pTarget, m_pen, nullptr, drawn == 0, final);
    const float tipReach = m_pen.m_pTexture != nullptr && m_pen.m_pTexture->dib() != nullptr
                               ? static_cast<float>(std::max(m_pen.m_pTexture->dib()->biWidth,
                                                             std::abs(m_pen.m_pTexture->dib()->biHeight)))
                               : 0.0f;
    if (tipReach > 0) {
      for (const BStrokePoint* p : {&out[0], &out[n - 1]}) {
        addDirty(p->x - tipReach, p->y - tipReach, p->x + tipReach, p->y + tipReach);
      }
    }
  }
  if (n - from >= 2 && (onTarget || whole)) {
    const uint32_t count = static_cast<uint32_t>(n - from);
    if (m_nMode == kPressurePen && m_stroke.widths.size() == n) {
      m_pTarget->drawVarWidthStroke(out.data() + from, m_stroke.widths.data() + from, count,
                                    nullptr);
    } else if (m_nMode != kLasso && m_nMode != kEraser) {
      m_pTarget->drawPolylineF(out.data() + from, count, nullptr);
    }
  }
  if (m_nMode != kLasso && m_nMode != kEraser) addDirty(l - grow, t - grow, r + grow, b + grow);
  // The region follows the outline: the lasso's closes over all its
  // points, an eraser's grows by the new piece.
  if ((m_nFlags & kRegionMode) != 0 || m_nMode == kLasso) {
    std::vector<KwpInkPoint> piece;
    try {
      piece.reserve(n - from);
      for (size_t i = from; i < n; ++i) piece.push_back({out[i].x, out[i].y});
    } catch (const std::bad_alloc&) {
      piece.clear();
    }
    updateRegion(piece.empty() ? nullptr : piece.data(), static_cast<int32_t>(piece.size()));
  }
  m_nCurrentPoint = static_cast<int32_t>(std::min<size_t>(n, INT32_MAX));
}

void KwpInkContent::bounds(KrRect* out) const {
  if (out == nullptr) return;
  *out = KrRect(m_outlineBounds[0], m_outlineBounds[1], m_outlineBounds[2], m_outlineBounds[3]);
}

bool KwpInkContent::commitStroke(const KrRect& rect) {
  if ((m_nFlags & kRegionMode) != 0 || m_rawPoints.empty() || m_nResolution <= 0) return false;
  const int32_t left = m_outlineBounds[0], top = m_outlineBounds[1];
  const PixelScale scale{m_nResolution, m_nResolution,
                         static_cast<int32_t>(std::min<int64_t>(int64_t{m_nZoom} * 100, INT32_MAX))};
  try {
    m_pointBuffer.resize(m_rawPoints.size());
  } catch (const std::bad_alloc&) {
    m_pointBuffer.clear();
    return false;
  }
  for (size_t i = 0; i < m_rawPoints.size(); ++i) {
    const int32_t dx = static_cast<int32_t>(m_rawPoints[i].x) - left;
    const int32_t dy = static_cast<int32_t>(m_rawPoints[i].y) - top;
    m_pointBuffer[i] = {static_cast<float>(KrPixelToLog(dx, scale.resolutionX, scale.zoom)),
                        static_cast<float>(KrPixelToLog(dy, scale.resolutionY, scale.zoom))};
    m_rawPoints[i] = {static_cast<float>(dx), static_cast<float>(dy)};
  }
  // The outline and the shape points move with the pixel points.
  for (BStrokePoint& p : m_stroke.points) {
    p.x -= static_cast<float>(left);
    p.y -= static_cast<float>(top);
  }
  for (KwpInkPoint& p : m_shapePoints) {
    p.x -= static_cast<float>(left);
    p.y -= static_cast<float>(top);
  }
  m_outlineBounds[2] -= left;
  m_outlineBounds[3] -= top;
  m_outlineBounds[0] = m_outlineBounds[1] = 0;
  setStoredSize(rect.width(), rect.height());
  m_strokeParams[2] = m_strokeParams[0];
  m_strokeParams[3] = m_strokeParams[1];
  m_scale = scale;
  if (m_pRegion != nullptr) m_pRegion->region().translate(-left, -top);
  return true;
}

void KwpInkContent::endDraw() {
  if (m_pTarget != nullptr) {
    // A highlighter stroke leaves its target drawing plainly again.
    if (m_nMode == kHighlighter) {
      m_pTarget->m_nMixMode = KrPixelWriter565::kMixCopy;
      m_pTarget->flushHighlightLayer();
    }
    // The target gets back the pen it had (its own when none was kept).
    if ((m_nFlags & kActive) != 0 && m_pTarget->m_pPen == &m_pen) {
      m_pTarget->selectPen(m_pSavedPen != nullptr ? m_pSavedPen : m_pTarget->m_pDefaultPen);
    }
    m_background.release();
    setClipRect(nullptr);
  }
  clear();
}
