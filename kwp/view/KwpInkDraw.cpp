// Drawing a stored ink stroke into its frame: the points scaled from the
// recorded size to the frame, smoothed by the stroke generator and stroked
// with the content's pen (a pressure pen segment by segment with its widths).
#include <algorithm>
#include <cmath>
#include <new>

#include "graphics/KrPainter.h"
#include "graphics/KrPixelWriter565.h"
#include "kwp/KrViewport.h"
#include "kwp/view/KwpInkContent.h"

namespace {

int32_t toPixels(const KrViewport* viewport, int32_t twips, bool horizontal) {
  return viewport != nullptr ? viewport->toDevice(twips, horizontal) : twips;
}

int32_t roundToInt(float v) {
  if (!std::isfinite(v)) return 0;
  const double r = std::floor(static_cast<double>(v) + 0.5);
  return static_cast<int32_t>(std::clamp(r, -1073741824.0, 1073741823.0));
}

// The points to stroke: the smoothed curve, or the pixel points themselves
// when the generator gives nothing.
bool smooth(PenStroke* stroke, std::vector<KrPoint>& pixels, std::vector<uint32_t>& times,
            float width, bool withWidths) {
  stroke->begin(width, withWidths);
  // The last sample repeated: the end mirroring turns it into the phantom
  // point that makes the curve reach the stroke's end.
  pixels.push_back(pixels.back());
  times.push_back(times.back());
  return stroke->generator.addSourcePoints(pixels.data(), times.data(), nullptr,
                                           static_cast<int32_t>(pixels.size()), true, true) != 0 &&
         !stroke->points.empty();
}

}  // namespace

bool KwpInkContent::drawStroke(KrPainter* painter, const KrRect& rect, const KrViewport* viewport,
                               bool plain) {
  const std::vector<KwpInkPoint>& stored = m_pointBuffer;
  if (painter == nullptr || stored.empty() || rect.isEmpty()) return false;
  KrRect device = rect;
  if (viewport != nullptr) viewport->rectToDevice(&device, true);
  const double sx = m_strokeParams[0] > 0 ? double(rect.width()) / m_strokeParams[0] : 1.0;
  const double sy = m_strokeParams[1] > 0 ? double(rect.height()) / m_strokeParams[1] : 1.0;

  std::vector<KrPoint> pixels;
  std::vector<uint32_t> times;
  try {
    pixels.reserve(stored.size() + 1);
    times.reserve(stored.size() + 1);
    for (size_t i = 0; i < stored.size(); ++i) {
      const double x = std::isfinite(stored[i].x) ? stored[i].x * sx : 0.0;
      const double y = std::isfinite(stored[i].y) ? stored[i].y * sy : 0.0;
      const int32_t tx = static_cast<int32_t>(std::clamp(x, -1e9, 1e9));
      const int32_t ty = static_cast<int32_t>(std::clamp(y, -1e9, 1e9));
      pixels.push_back(KrPoint(device.left + toPixels(viewport, tx, true),
                               device.top + toPixels(viewport, ty, false)));
      // Times in milliseconds; strokes without them move at a steady 10 ms.
      const float t = i < m_times.size() ? m_times[i] : static_cast<float>(i * 10);
      times.push_back(std::isfinite(t) && t > 0 ? static_cast<uint32_t>(std::min(t, 4.0e9f))
                                                : static_cast<uint32_t>(i * 10));
      if (i > 0 && times[i] < times[i - 1]) times[i] = times[i - 1];
    }
  } catch (const std::bad_alloc&) {
    return false;
  }

  const int32_t widthPx = std::max(1, toPixels(viewport, m_nWidth, true));
  const bool withWidths = m_nMode == kPressurePen;
  bool curve = false;
  if (pixels.size() >= 3) {
    try {
      curve = smooth(&m_stroke, pixels, times, static_cast<float>(widthPx), withWidths);
    } catch (const std::bad_alloc&) {
      curve = false;
    }
  }
  if (!curve) {
    // A tap or a stroke the generator could not smooth: the pixel points,
    // a dot for a single one.
    m_stroke.reset();
    try {
      for (size_t i = 0; i < stored.size(); ++i) {
        m_stroke.points.push_back(
            {static_cast<float>(pixels[i].x), static_cast<float>(pixels[i].y)});
      }
      if (m_stroke.points.size() == 1) {
        m_stroke.points.push_back({m_stroke.points[0].x + 1, m_stroke.points[0].y});
      }
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  KrPen pen;
  buildPen(&pen, widthPx);
  const KrRect savedClip = painter->getClipRect();
  // The stroke's pen reaches half its width (twice for a highlighter)
  // beyond the points.
  const int32_t half = (m_nMode == kHighlighter ? widthPx : (widthPx + 1) / 2) + 1;
  painter->intersectClipRect(device.left - half, device.top - half, device.right + half,
                             device.bottom + half);
  KrPen* previous = painter->selectPen(&pen);
  const int32_t savedMix = painter->m_nMixMode;
  // A highlighter composites through the highlight layer (its own, unless
  // one is open already): its crossings are no darker than the rest.
  bool ownLayer = false;
  if (m_nMode == kHighlighter && !plain) {
    if (!painter->highlightLayerOpen()) ownLayer = painter->beginHighlightLayer();
    painter->m_nMixMode = KrPixelWriter565::kMixDarker;
  }

  const std::vector<BStrokePoint>& out = m_stroke.points;
  if (withWidths && curve && m_stroke.widths.size() == out.size()) {
    for (size_t i = 1; i < out.size(); ++i) {
      pen.setWidth(std::max(1, roundToInt(m_stroke.widths[i])));
      painter->drawLine(roundToInt(out[i - 1].x), roundToInt(out[i - 1].y), roundToInt(out[i].x),
                        roundToInt(out[i].y));
    }
  } else {
    std::vector<KrPoint> line;
    try {
      line.reserve(out.size());
      for (const BStrokePoint& p : out) {
        const KrPoint q(roundToInt(p.x), roundToInt(p.y));
        if (line.empty() || line.back().x != q.x || line.back().y != q.y) line.push_back(q);
      }
      if (line.size() == 1) line.push_back(KrPoint(line[0].x + 1, line[0].y));
    } catch (const std::bad_alloc&) {
      line.clear();
    }
    if (line.size() >= 2) painter->drawPolyline(line.data(), static_cast<uint32_t>(line.size()));
  }

  if (ownLayer) painter->flushHighlightLayer();
  painter->m_nMixMode = savedMix;
  painter->selectPen(previous);
  painter->setClipRect(&savedClip);
  return true;
}
