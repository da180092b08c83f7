// A stored ink stroke drawn into its frame: the stored points (document
// units) converted to pixels for the frame's size, zoom and resolution,
// smoothed by the stroke generator into an outline and drawn with the
// content's pen (a pressure pen with the outline's widths); its extent, and
// the hit tests of the eraser and the lasso.
#include <algorithm>
#include <cmath>
#include <new>

#include "common/context/KrEngineContext.h"
#include "common/services/KrUnits.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/raster/KrPixelWriter565.h"
#include "image/KrDib.h"
#include "graphics/painter/KrStrokeOutline.h"
#include "kwp/records/KrViewport.h"
#include "kwp/view/KwpInkContent.h"

namespace {

// A float holds whole numbers exactly up to 2^24, so pixel coordinates kept within this limit
// survive the round trip through KwpInkPoint's float members.
constexpr int32_t kCoordLimit = 1 << 24;

// One document unit a pixel: a stroke drawn without a viewport.
constexpr KwpInkContent::PixelScale kUnitScale{1440, 1440, 10000};

// The clamp comes before the cast because converting a double outside the int32_t range is
// undefined. The cast drops the fraction, so 12.9 becomes 12, and NaN or an infinity becomes 0.
int32_t clampCoord(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int32_t>(std::clamp(v, -double(kCoordLimit), double(kCoordLimit)));
}

// The bound is 2.0e9 rather than INT32_MAX because a float cannot hold 2147483647: it rounds up to
// 2^31, which would no longer fit the cast.
int32_t toLogUnits(float v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int32_t>(std::clamp(v, -2.0e9f, 2.0e9f));
}

// The first two values are the stored width and height, the last two the current ones, so this
// tells whether the stroke is shown at its recorded size.
bool sameSize(const int32_t* params) { return params[0] == params[2] && params[1] == params[3]; }

}  // namespace

// Turns a percent zoom into the hundredths that PixelScale uses, so 125 becomes 12500, and never
// passes a zoom below 1. A positive engine setting takes precedence over the content's own
// resolution and is used for both axes.
bool KwpInkContent::prepareForZoom(int32_t zoom, const KrRect& rect) {
  const int32_t resolution = KrGetEngineSetting() > 0 ? KrGetEngineSetting() : m_nResolution;
  const PixelScale scale{resolution, resolution,
                         static_cast<int32_t>(std::clamp<int64_t>(int64_t{zoom} * 100, 1, INT32_MAX))};
  return prepareAt(scale, rect);
}

// Brings the pixel points and the outline in line with a scale and frame size. The last scale and
// size act as a cache key, so repeated draws at one zoom reuse the outline, while alternating
// between two zooms recomputes it on each switch.
bool KwpInkContent::prepareAt(const PixelScale& scale, const KrRect& rect) {
  // Refused before anything is written, so the pixel points and outline of an earlier call stay as
  // they were.
  if (m_pointBuffer.empty() || scale.resolutionX <= 0 || scale.resolutionY <= 0 ||
      scale.zoom <= 0) {
    return false;
  }
  const int32_t w = rect.width(), h = rect.height();
  // The point counts are compared too: lists of different length mean the pixel points were not
  // made from the present stored points, even if scale and size match.
  const bool unchanged = w == m_strokeParams[2] && h == m_strokeParams[3] && scale == m_scale &&
                         m_rawPoints.size() == m_pointBuffer.size();
  if (unchanged) {
    // The pixel points still hold here and only the outline is stale, so the conversion below is
    // skipped.
    if ((m_nFlags & kRebuild) != 0) rebuildOutline(scale);
    return true;
  }
  // The key is stored before the allocation that may fail. That is harmless because the failure
  // path empties m_rawPoints, and the count check then forces a new attempt on the next call.
  m_strokeParams[2] = w;
  m_strokeParams[3] = h;
  m_scale = scale;
  m_nZoom = std::max(1, scale.zoom / 100);
  m_nResolution = scale.resolutionX;
  // The frame may have been resized since recording. A stroke stored 1000 units wide and now shown
  // 1500 wide gets fx = 1.5, so a point that converts to pixel 200 lands on 300. A stored size of
  // 0 would divide by zero and keeps the factor 1.
  const double fx = m_strokeParams[0] != 0 ? double(w) / m_strokeParams[0] : 1.0;
  const double fy = m_strokeParams[1] != 0 ? double(h) / m_strokeParams[1] : 1.0;
  try {
    m_rawPoints.resize(m_pointBuffer.size());
  } catch (const std::bad_alloc&) {
    m_rawPoints.clear();
    m_stroke.reset();
    return false;
  }
  for (size_t i = 0; i < m_pointBuffer.size(); ++i) {
    const int32_t px = KrLogToPixel(toLogUnits(m_pointBuffer[i].x), scale.resolutionX, scale.zoom);
    const int32_t py = KrLogToPixel(toLogUnits(m_pointBuffer[i].y), scale.resolutionY, scale.zoom);
    m_rawPoints[i] = {static_cast<float>(clampCoord(px * fx)),
                      static_cast<float>(clampCoord(py * fy))};
  }
  // The hit region was built from the old outline. Emptying it makes ensureRegion build a new one
  // at the next hit test instead of answering with outdated pixels.
  if (m_pRegion != nullptr) m_pRegion->clear();
  rebuildOutline(scale);
  return true;
}

// Stands in for the generator when there are only one or two pixel points. Just the first point
// places the dot; a second one contributes only its time to the pressure pen's width.
void KwpInkContent::makeDot(const PixelScale& scale) {
  m_stroke.points.clear();
  m_stroke.widths.clear();
  if (m_rawPoints.empty()) return;
  const KwpInkPoint p = m_rawPoints.front();
  // The dot sits in the middle of the stroke's box.
  const int32_t cw = KrLogToPixel(m_strokeParams[2], scale.resolutionX, scale.zoom);
  const int32_t ch = KrLogToPixel(m_strokeParams[3], scale.resolutionY, scale.zoom);
  // Half the shorter side of the box in whole pixels: a box of 11 by 7 gives 7 / 2 = 3. A negative
  // size counts as 0.
  const float r = static_cast<float>(std::max(0, std::min(cw, ch)) / 2);
  // Drawn at its recorded size, the second point is just off the first so
  // that the pen's round ends show; rescaled, one pixel right and down.
  const float step = sameSize(m_strokeParams) ? 0.01f : 1.0f;
  // Missing times fall back to 0 or to the first time, and a missing pressure to 255, the top of
  // its range.
  const uint32_t t0 = m_times.empty() ? 0 : m_times.front();
  const uint32_t t1 = m_times.size() > 1 ? m_times[1] : t0;
  const int32_t p0 = m_widths.empty() ? 255 : m_widths.front();
  try {
    m_stroke.points.emplace_back(p.x + r, p.y + r);
    m_stroke.points.emplace_back(p.x + r + step, p.y + r + step);
    if (m_nMode == kPressurePen) {
      const float w = m_stroke.generator.getPointWidth(t0, t1, p0);
      // Two equal widths for two points: drawOutlineInto uses the widths only when both lists have
      // the same length.
      m_stroke.widths.assign(2, w);
    }
  } catch (const std::bad_alloc&) {
    m_stroke.points.clear();
    m_stroke.widths.clear();
  }
}

// Makes m_stroke from m_rawPoints by one of three routes: two end points for a line, a dot for
// fewer than three points, the generator for the rest. If memory runs out the outline ends up
// empty, which drawStroke reports as nothing to draw.
void KwpInkContent::rebuildOutline(const PixelScale& scale) {
  m_nFlags = static_cast<uint8_t>(m_nFlags & ~kRebuild);
  const bool widths = m_nMode == kPressurePen;
  m_stroke.begin(static_cast<float>(generatorWidth(scale)), widths);
  const size_t n = m_rawPoints.size();
  if (n == 0) return;
  // Points between the first and the last are ignored. A line with a single point falls through to
  // the dot.
  if (m_nMode == kLine && n >= 2) {
    // A straight line is its two points.
    try {
      m_stroke.points.emplace_back(m_rawPoints.front().x, m_rawPoints.front().y);
      m_stroke.points.emplace_back(m_rawPoints.back().x, m_rawPoints.back().y);
    } catch (const std::bad_alloc&) {
      m_stroke.points.clear();
    }
    return;
  }
  if (n < 3) {
    makeDot(scale);
    return;
  }
  std::vector<KrPoint> points;
  std::vector<uint32_t> times;
  std::vector<int32_t> pressures;
  try {
    // One more than n leaves room for the repeated end point that may be added below.
    points.reserve(n + 1);
    times.reserve(n + 1);
    for (size_t i = 0; i < n; ++i) {
      points.emplace_back(static_cast<int32_t>(m_rawPoints[i].x),
                          static_cast<int32_t>(m_rawPoints[i].y));
      // Strokes without times move at a steady 10 ms a point.
      uint32_t t = i < m_times.size() ? m_times[i] : static_cast<uint32_t>(i * 10);
      // Times are kept from running backwards: 0, 30, 20 is passed on as 0, 30, 30.
      if (i > 0 && t < times.back()) t = times.back();
      times.push_back(t);
    }
    // Pressures are used only when there is one for every point; a shorter list is left out and
    // the generator receives null.
    if (m_widths.size() >= n) pressures.assign(m_widths.begin(), m_widths.begin() + n);
    // A stroke that does not end on a repeated point gets one: the end
    // mirroring then takes the curve to its last point.
    if (points[n - 1].x != points[n - 2].x || points[n - 1].y != points[n - 2].y) {
      points.push_back(points.back());
      times.push_back(times.back());
      // The generator gets a single count for its three arrays, so the repeated point needs its
      // own time and pressure as well.
      if (!pressures.empty()) pressures.push_back(pressures.back());
    }
    const int8_t made = m_stroke.generator.addSourcePoints(
        points.data(), times.data(), pressures.empty() ? nullptr : pressures.data(),
        static_cast<int32_t>(points.size()), true, true);
    if (made == 0 || m_stroke.points.empty()) {
      // The generator gave nothing: the pixel points themselves.
      m_stroke.points.clear();
      m_stroke.widths.clear();
      for (const KwpInkPoint& p : m_rawPoints) m_stroke.points.emplace_back(p.x, p.y);
      if (widths) {
        // A uniform width for every point keeps the lists equally long, so a pressure pen still
        // draws through the variable-width call.
        m_stroke.widths.assign(m_stroke.points.size(), static_cast<float>(generatorWidth(scale)));
      }
    }
  } catch (const std::bad_alloc&) {
    m_stroke.points.clear();
    m_stroke.widths.clear();
  }
}

bool KwpInkContent::strokeExtent(int32_t zoom, const KrRect& rect, const KrViewport* viewport,
                                 int32_t* halfWidth, int32_t* width, int32_t* height) {
  if (rect.isEmpty()) return false;
  // Without a viewport the resolution is the one the content was last prepared with.
  const int32_t resolution = viewport != nullptr ? viewport->dpiX : m_nResolution;
  const int32_t z = static_cast<int32_t>(std::clamp<int64_t>(int64_t{zoom} * 100, 0, INT32_MAX));
  double w = std::max(1, KrLogToPixel(m_nWidth, resolution, z));
  // The widths come from the outline as last built, so for a pressure pen the result follows the
  // latest prepareAt rather than the zoom passed in. Before an outline exists, the nominal width
  // is used.
  if (m_nMode == kPressurePen && !m_stroke.widths.empty()) {
    w = *std::max_element(m_stroke.widths.begin(), m_stroke.widths.end());
  } else if (m_nMode == kHighlighter) {
    w *= 2;
  }
  // Rounded up to a whole pixel and then to an even one, so that the half is exact: 4.2 gives 5,
  // then 6, so the half width is 3 and a device rectangle 100 wide needs 106.
  int64_t W = static_cast<int64_t>(std::ceil(std::clamp(w, 0.0, 1.0e6)));
  if (W % 2 != 0) ++W;
  KrRect device = rect;
  if (viewport != nullptr) viewport->rectToDevice(&device, true);
  if (halfWidth != nullptr) *halfWidth = static_cast<int32_t>(W / 2);
  if (width != nullptr) {
    *width = static_cast<int32_t>(std::clamp<int64_t>(device.width() + W, INT32_MIN, INT32_MAX));
  }
  if (height != nullptr) {
    *height = static_cast<int32_t>(std::clamp<int64_t>(device.height() + W, INT32_MIN, INT32_MAX));
  }
  return true;
}

// Draws the outline from index `from` to its end. Fewer than two points from there make no segment
// and draw nothing.
void KwpInkContent::drawOutlineInto(KrPainter* painter, const KrPoint* origin, size_t from) {
  const std::vector<BStrokePoint>& out = m_stroke.points;
  if (out.size() < from + 2) return;
  const uint32_t count = static_cast<uint32_t>(out.size() - from);
  // Widths are read in step with the points, so lists of unequal length fall back to the plain
  // polyline rather than reading past the end.
  if (m_nMode == kPressurePen && m_stroke.widths.size() == out.size()) {
    painter->drawVarWidthStroke(out.data() + from, m_stroke.widths.data() + from, count, origin);
  } else {
    painter->drawPolylineF(out.data() + from, count, origin);
  }
}

void KwpInkContent::drawTips(KrPainter* painter, const KrPen& pen, const KrPoint* origin,
                             bool first, bool last) const {
  const std::vector<BStrokePoint>& out = m_stroke.points;
  if (painter == nullptr || out.size() < 2 || pen.m_nImageKind != 4 || pen.m_pTexture == nullptr ||
      pen.m_pTexture->dib() == nullptr) {
    return;
  }
  const KrBitmapInfoHeader* tex = pen.m_pTexture->dib();
  // A bitmap header has a negative height when its rows run from the top down; only the size
  // matters here.
  const int32_t w = tex->biWidth, h = tex->biHeight < 0 ? -tex->biHeight : tex->biHeight;
  if (w <= 0 || h <= 0) return;
  const float ox = origin != nullptr ? static_cast<float>(origin->x) : 0.0f;
  const float oy = origin != nullptr ? static_cast<float>(origin->y) : 0.0f;
  // Rotation and constant alpha belong to the painter and would affect later drawing, so both are
  // put back after the tips.
  const int16_t savedRotation = painter->m_nRotation;
  const uint8_t savedAlpha = painter->m_nConstAlpha;
  painter->m_nConstAlpha = 100;
  auto tip = [&](const BStrokePoint& end, const BStrokePoint& inner) {
    // Far-off or non-finite ends are skipped, which keeps the rounding to int32_t below in range.
    if (!std::isfinite(end.x) || !std::isfinite(end.y) || std::fabs(end.x) > kCoordLimit ||
        std::fabs(end.y) > kCoordLimit) {
      return;
    }
    float tx = 0, ty = 0;
    // Only the returned angle is used. The position written to tx and ty is ignored, since the
    // texture is centred on the end point itself.
    const float angle = pen.tipPoint(inner.x, inner.y, end.x, end.y, &tx, &ty);
    // Brought into 0 to 359: -90.4 rounds to -90 and becomes 270, while 370 becomes 10.
    int32_t degrees = std::isfinite(angle) ? static_cast<int32_t>(std::lround(angle)) % 360 : 0;
    if (degrees < 0) degrees += 360;
    painter->m_nRotation = static_cast<int16_t>(degrees);
    // Centred on the end point; the painter turns it about its centre.
    const int32_t left = static_cast<int32_t>(std::lround(end.x + ox - w / 2.0f));
    const int32_t top = static_cast<int32_t>(std::lround(end.y + oy - h / 2.0f));
    painter->stretchImage(left, top, w, h, pen.m_pTexture, 0, 0, w, h, 0xCC0020, nullptr);
  };
  // The neighbouring outline point gives the direction, so the two tips are turned separately, one
  // by the first segment and one by the last.
  if (first) tip(out[0], out[1]);
  if (last) tip(out[out.size() - 1], out[out.size() - 2]);
  painter->m_nRotation = savedRotation;
  painter->m_nConstAlpha = savedAlpha;
}

// Prepares the outline for this viewport and rectangle, then draws it with a pen of its own. Clip,
// pen and mix mode of the painter are changed on the way and restored before returning; the early
// exits come before any of these changes.
bool KwpInkContent::drawStroke(KrPainter* painter, const KrRect& rect, const KrViewport* viewport,
                               bool plain, const KrPoint* origin) {
  if (painter == nullptr || m_pointBuffer.empty() || rect.isEmpty()) return false;
  const PixelScale scale =
      viewport != nullptr ? PixelScale{viewport->dpiX, viewport->dpiY, viewport->zoom} : kUnitScale;
  if (!prepareAt(scale, rect) || m_stroke.points.size() < 2) return false;
  KrRect device = rect;
  if (viewport != nullptr) viewport->rectToDevice(&device, true);
  const KrPoint at = origin != nullptr ? *origin : KrPoint(device.left, device.top);

  const int32_t widthPx = std::max(1, KrLogToPixel(m_nWidth, scale.resolutionX, scale.zoom));
  KrPen pen;
  buildPen(&pen, widthPx);
  const KrRect savedClip = painter->getClipRect();
  // The stroke's pen reaches half its width (twice for a highlighter, the
  // widest outline width for a pressure pen) beyond the points.
  int32_t reach = m_nMode == kHighlighter ? widthPx : (widthPx + 1) / 2;
  if (m_nMode == kPressurePen && !m_stroke.widths.empty()) {
    const float widest = *std::max_element(m_stroke.widths.begin(), m_stroke.widths.end());
    // The cap of 4096 bounds the reach when an outline width is extreme.
    reach = std::max(reach, static_cast<int32_t>(std::ceil(std::min(widest, 4096.0f) / 2)));
  }
  // One spare pixel for the edge. A pen 7 pixels wide reaches (7 + 1) / 2 = 4, then 5, so a device
  // rectangle starting at 100 is clipped from 95.
  reach += 1;
  painter->intersectClipRect(device.left - reach, device.top - reach, device.right + reach,
                             device.bottom + reach);
  // The selected pen is a local object, so the painter must be given another one before this
  // function returns.
  KrPen* previous = painter->selectPen(&pen);
  const int32_t savedMix = painter->m_nMixMode;
  // A highlighter composites through the highlight layer (its own, unless
  // one is open already): its crossings are no darker than the rest.
  bool ownLayer = false;
  if (m_nMode == kHighlighter && !plain) {
    // ownLayer stays false when a layer was already open or none could be started. The stroke is
    // drawn in either case, still with the darker mix.
    if (!painter->highlightLayerOpen()) ownLayer = painter->beginHighlightLayer();
    painter->m_nMixMode = KrPixelWriter565::kMixDarker;
  }
  // The tips go first: the stroke drawn over them keeps its own colour
  // where they meet, and they show past its ends.
  if (m_nMode == kHighlighter) drawTips(painter, pen, &at, true, true);
  drawOutlineInto(painter, &at, 0);
  // Flushed after both tips and outline are in the layer. A layer that was open before the call is
  // left to whoever opened it.
  if (ownLayer) painter->flushHighlightLayer();
  painter->m_nMixMode = savedMix;
  painter->selectPen(previous != nullptr ? previous : painter->m_pDefaultPen);
  painter->setClipRect(&savedClip);
  return true;
}

bool KwpInkContent::drawInk(KrPainter* painter, const KrRect& rect, const KrViewport* viewport,
                            const KrPoint* origin) {
  if (painter == nullptr) return false;
  const bool plain = (painter->m_nFlags & KrPainter::kFlagAlphaMode) != 0;
  if (!KrHasModeFlags(1)) return drawStroke(painter, rect, viewport, plain, origin);
  // Export and print: the stroke composites once inside a layer of its own.
  const bool layer =
      (painter->m_nFlags & KrPainter::kFlagLayer) == 0 && painter->setTransparencyLayer(true);
  // The result is held back so that a layer opened here is closed even when nothing was drawn.
  const bool drawn = drawStroke(painter, rect, viewport, plain, origin);
  if (layer) painter->setTransparencyLayer(false);
  return drawn;
}

// ---- hit tests ----

bool KwpInkContent::ensureRegion() {
  // A region that is not empty is reused without checking it against the outline, so code that
  // changes the pixel points has to clear it, as prepareAt does.
  if (m_pRegion != nullptr && !m_pRegion->isEmpty()) return true;
  if (m_pRegion == nullptr) {
    try {
      m_pRegion = new PenRegion();
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  // The region has to match the pixel points, so the width is converted with the scale they were
  // made with. Before any such conversion the zoom is 0 and the pen's own width serves.
  int32_t width = m_scale.zoom > 0 ? KrLogToPixel(m_nWidth, m_scale.resolutionX, m_scale.zoom)
                                   : m_pen.m_nWidth;
  if (m_nMode == kPressurePen && !m_stroke.widths.empty()) {
    const float widest = *std::max_element(m_stroke.widths.begin(), m_stroke.widths.end());
    width = std::max(width, static_cast<int32_t>(std::ceil(std::min(widest, 4096.0f))));
  }
  width = std::max(width, 1);
  std::vector<KrPointF> line, outline;
  try {
    // The smoothed outline is preferred because it is what gets drawn; the raw points serve while
    // there is none.
    if (!m_stroke.points.empty()) {
      line.assign(m_stroke.points.begin(), m_stroke.points.end());
    } else {
      for (const KwpInkPoint& p : m_rawPoints) line.emplace_back(p.x, p.y);
    }
    // Widens the centre line into a closed shape of the given width, so a hit test covers the body
    // of the stroke and not just its middle.
    if (line.empty() || !KrStrokeOutlinePointsOfWidth(width, line.data(),
                                                      static_cast<int32_t>(line.size()), &outline)) {
      return false;
    }
    std::vector<KwpInkPoint> polygon;
    polygon.reserve(outline.size());
    for (const KrPointF& p : outline) polygon.push_back({p.x, p.y});
    // The empty rectangle means no clip: the region covers the whole stroke.
    return m_pRegion->set(polygon.data(), static_cast<int32_t>(polygon.size()), KrRect());
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool KwpInkContent::hitRect(const KrRect& rect) {
  if (rect.isEmpty() || !ensureRegion()) return false;
  const int32_t l = std::min(rect.left, rect.right), r = std::max(rect.left, rect.right);
  const int32_t t = std::min(rect.top, rect.bottom), b = std::max(rect.top, rect.bottom);
  if (l != r && t != b) {
    // An eraser rectangle over a whole stroke is a selection, not a stroke
    // of the eraser.
    if (m_nMode == kEraser && l <= m_outlineBounds[0] && t <= m_outlineBounds[1] &&
        r >= m_outlineBounds[2] && b >= m_outlineBounds[3]) {
      return false;
    }
    krskia::SkiaPath path;
    path.moveTo(l, t);
    path.lineTo(r, t);
    path.lineTo(r, b);
    path.lineTo(l, b);
    path.close();
    krskia::SkiaRegion clip, area;
    // Building a region from a path needs a clip region; the rectangle itself is enough, as the
    // path does not leave it.
    clip.setRect(krskia::SkiaIRect::make(l, t, r, b));
    return area.setPath(path, clip) && area.intersects(m_pRegion->region());
  }
  const krskia::SkiaIRect* box = m_pRegion->getBoundsOrNull();
  return box != nullptr && l <= box->right && r >= box->left && t <= box->bottom &&
         b >= box->top;
}

bool KwpInkContent::regionHit(const PenRegion* region, const KrRect& rect) {
  if (region == nullptr || region->isEmpty() || rect.isEmpty() || !ensureRegion()) return false;
  // The stroke's region is in pixels from the frame's corner.
  krskia::SkiaRegion placed = m_pRegion->region();
  // Moves a copy, so the content's own region stays relative to the frame: pixel (5, 5) in a frame
  // at (100, 200) is tested as (105, 205).
  placed.translate(rect.left, rect.top);
  return placed.intersects(region->region());
}

bool KwpInkContent::selectByRegion(const PenRegion* region, const KrRect& rect) {
  // Once selected, a stroke keeps answering true without a new test, whatever region is passed,
  // until the flag is cleared.
  if ((m_nFlags & kHit) != 0) return true;
  if (!regionHit(region, rect)) return false;
  m_nFlags |= kHit;
  m_bHitMark = 1;
  return true;
}
