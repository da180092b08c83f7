// What the frames that hold a shape ask of it besides drawing: the shadow's
// frame offset, flipped lines, the text rectangle in the box, a hit test of
// the turned frame, open outlines and the clip record.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "common/context/KrHeap.h"
#include "common/geometry/KrGeometry.h"
#include "common/geometry/KrMath.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeFrameView.h"

namespace {

// Null until a source is installed; KrCurrentShapeFrameView() then answers the struct's defaults.
// The pointer is atomic, so a hit test on another thread loads either the old source or the new
// one whole.
std::atomic<KrShapeFrameViewSource> g_frameViewSource{nullptr};

// Edges are compared for inequality only, so a rectangle with swapped edges still has an extent;
// null, zero width or zero height do not.
bool hasExtent(const KrRect* r) { return r != nullptr && r->right != r->left && r->bottom != r->top; }

KrRect* copyOf(const KrRect& r) {
  auto* block = static_cast<KrRect*>(KrMalloc(static_cast<int32_t>(sizeof(KrRect))));
  if (block != nullptr) *block = r;
  return block;
}

// The text rectangle (per mille of the box) placed in the box; each product
// truncated.
KrRect mapIntoBox(const KrRect& w, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // Left and top are measured from the near edge, right and bottom back from the far one, so 1000
  // lands exactly on the box edge. Box 100 to 2100 gives sx = 2: left 100 becomes 100 + 200 = 300,
  // right 900 becomes 2100 - 200 = 1900.
  const double sx = (static_cast<double>(right) - left) / 1000;
  const double sy = (static_cast<double>(bottom) - top) / 1000;
  auto place = [](double base, double offset) {
    // Base and offset are truncated separately: base 100 with offset -0.5 stays 100, while
    // truncating the sum 99.5 would give 99.
    return KrPoint::wrap(static_cast<int64_t>(base) + static_cast<int64_t>(offset));
  };
  return KrRect(place(left, w.left * sx), place(top, w.top * sy),
                place(right, -((1000.0 - w.right) * sx)), place(bottom, -((1000.0 - w.bottom) * sy)));
}

// (value - scroll) x resolution x zoom / 14,400,000, rounded as KrMulDiv.
int32_t toScreen(int32_t v, int32_t scroll, int32_t resolution, int32_t zoom) {
  const int32_t d = KrPoint::wrap(static_cast<int64_t>(v) - scroll);
  // The product is taken in 64 bits and held to what KrMulDiv's 32-bit argument can carry; a
  // negative product becomes 0. At 96 dpi and zoom 10000 it is 960000, so 1440 units give 1440 x
  // 960000 / 14400000 = 96 pixels.
  const int64_t scale = std::clamp<int64_t>(static_cast<int64_t>(resolution) * zoom, 0, INT32_MAX);
  return KrMulDiv(d, static_cast<int32_t>(scale), 14400000);
}

}  // namespace

void KrSetShapeFrameViewSource(KrShapeFrameViewSource source) { g_frameViewSource.store(source); }

KrShapeFrameView KrCurrentShapeFrameView() {
  KrShapeFrameView view;
  KrShapeFrameViewSource source = g_frameViewSource.load();
  // A source may have filled part of the view before answering false, so the defaults are put back
  // whole.
  if (source != nullptr && !source(&view)) view = KrShapeFrameView();
  return view;
}

// Replaces the clip record only once the new one stands. A first rectangle without extent, or a
// refused allocation for the record or that rectangle, leaves the old record in place.
void KrShape::setClipRects(const KrRect* clip, const KrRect* second, const KrRect* third) {
  if (!hasExtent(clip)) return;
  auto* record = static_cast<ShapeClipRecord*>(KrCalloc(1, static_cast<int32_t>(sizeof(ShapeClipRecord))));
  if (record == nullptr) return;
  record->rects[0] = copyOf(*clip);
  if (record->rects[0] == nullptr) {
    ShapeClipRecord::destroy(record);
    return;
  }
  // The other two are optional: one that is absent, empty or could not be copied stays null from
  // KrCalloc, and the record is installed all the same.
  if (hasExtent(second)) record->rects[1] = copyOf(*second);
  if (hasExtent(third)) record->rects[2] = copyOf(*third);
  // Freed after the copying, so the arguments may point into the record being replaced.
  freeClipRects();
  m_pClipRects = record;
}

KrPoint KrShape::shadowOffset() const {
  if (!effectsDisabled() && hasShadow() && m_pShadow != nullptr) return m_pShadow->m_ptFrameOffset;
  return KrPoint(0, 0);
}

// Answers 1 for a line or connector even when rect is null, so the kind can be asked alone. dx and
// dy are written only for a flipped axis; the caller must preset them.
int32_t KrShape::mirrorLineRect(int32_t a1, int32_t a2, int32_t a3, int32_t a4, KrRect* rect,
                                int32_t* dx, int32_t* dy) const {
  if (!isLineOrConnector()) return 0;
  if (rect == nullptr) return 1;
  if (m_bFlipH) {
    // Width is taken before left changes, since right is rebuilt from it. With rect 100 to 300, a1
    // = 100 and a3 = 250, d is 50 and the result is 50 to 250.
    const int64_t width = static_cast<int64_t>(rect->right) - rect->left;
    const int32_t d = KrPoint::wrap(static_cast<int64_t>(rect->right) - a3);
    rect->left = KrPoint::wrap(static_cast<int64_t>(a1) - d);
    rect->right = KrPoint::wrap(rect->left + width);
    if (dx != nullptr) *dx = d;
  }
  if (m_bFlipV) {
    const int64_t height = static_cast<int64_t>(rect->bottom) - rect->top;
    const int32_t d = KrPoint::wrap(static_cast<int64_t>(rect->bottom) - a4);
    rect->top = KrPoint::wrap(static_cast<int64_t>(a2) - d);
    rect->bottom = KrPoint::wrap(rect->top + height);
    if (dy != nullptr) *dy = d;
  }
  return 1;
}

bool KrShape::isFlippedLine(bool horizontal, bool vertical) const {
  // The flags alone do not decide: the first and last points must also lie more than 30 units
  // apart on the flipped axis, so a nearly vertical line does not count as flipped horizontally.
  if (!isLineOrConnector() || (!m_bFlipH && !m_bFlipV) || m_points.count() < 4) return false;
  const KrPoint& a = *m_points.elementAt(0);
  const KrPoint& b = *m_points.elementAt(m_points.count() - 1);
  const bool farX = std::llabs(static_cast<int64_t>(b.x) - a.x) > 30;
  const bool farY = std::llabs(static_cast<int64_t>(b.y) - a.y) > 30;
  if (horizontal && vertical) return m_bFlipH && farX && m_bFlipV && farY;
  if (horizontal) return m_bFlipH && farX;
  if (vertical) return m_bFlipV && farY;
  return false;
}

int32_t KrShape::copyPointRange(const KrPoint* points, int32_t pointCount, KrPoint** out,
                                int32_t first, int32_t* count) {
  // count is both the wish and the answer: 10 points, first 7 and a wish of 5 give 3. It is
  // rewritten even when the call then answers 0, and can turn negative when first lies past the
  // end; out is set only on success, with a block the caller must free.
  if (count == nullptr) return 0;
  const int64_t left = static_cast<int64_t>(pointCount) - first;
  const int64_t n = std::min<int64_t>(left, *count);
  *count = static_cast<int32_t>(std::max<int64_t>(n, INT32_MIN));
  if (n <= 0 || points == nullptr || out == nullptr || first < 0) return 0;
  if (n > INT32_MAX / static_cast<int64_t>(sizeof(KrPoint))) return 0;
  auto* block = static_cast<KrPoint*>(KrCalloc(static_cast<int32_t>(n), static_cast<int32_t>(sizeof(KrPoint))));
  if (block == nullptr) return 0;
  std::memcpy(block, points + first, static_cast<size_t>(n) * sizeof(KrPoint));
  *out = block;
  return 1;
}

void KrShape::mirrorWindowRect(KrRect* rect) const {
  // Two flips cancel out, and either one alone, the vertical included, swaps left and right: 100
  // to 700 becomes 300 to 900.
  if (rect == nullptr || (m_bFlipH != 0) == (m_bFlipV != 0)) return;
  const int32_t left = rect->left;
  rect->left = KrPoint::wrap(1000 - static_cast<int64_t>(rect->right));
  rect->right = KrPoint::wrap(1000 - static_cast<int64_t>(left));
}

KrRect KrShape::windowRectInBox(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
  KrRect w = m_rectWindow;
  mirrorWindowRect(&w);
  return mapIntoBox(w, left, top, right, bottom);
}

KrRect KrShape::windowRectInBoxUnflipped(int32_t left, int32_t top, int32_t right,
                                         int32_t bottom) const {
  return mapIntoBox(m_rectWindow, left, top, right, bottom);
}

bool KrShape::hitTestFrame(int32_t dx, int32_t dy, int32_t left, int32_t top, int32_t right,
                           int32_t bottom) const {
  const KrShapeFrameView v = KrCurrentShapeFrameView();
  auto sx = [&](int32_t x) { return toScreen(x, v.scrollX, v.resX, v.zoom); };
  auto sy = [&](int32_t y) { return toScreen(y, v.scrollY, v.resY, v.zoom); };
  const int32_t l = sx(left), t = sy(top), r = sx(right), b = sy(bottom);
  // The point is converted as an absolute position and the converted corner subtracted, so it
  // rounds just as the edges do and a point on the right edge lands exactly on w.
  int32_t px = KrPoint::wrap(static_cast<int64_t>(sx(KrPoint::wrap(static_cast<int64_t>(left) + dx))) - l);
  int32_t py = KrPoint::wrap(static_cast<int64_t>(sy(KrPoint::wrap(static_cast<int64_t>(top) + dy))) - t);
  const int32_t w = KrPoint::wrap(static_cast<int64_t>(r) - l), h = KrPoint::wrap(static_cast<int64_t>(b) - t);
  const int32_t turn = rotation() % 360;
  if (turn != 0) {
    // Turned back about the frame's centre.
    RotatePointDeg(-turn, w / 2, h / 2, px, py, &px, &py);
  }
  // All four edges count as inside. A frame with swapped edges has a negative w or h and is never
  // hit.
  return px >= 0 && py >= 0 && px <= w && py <= h;
}

bool KrShape::isOpenPreset() const {
  const int32_t n = m_nPreset;
  return n == 19 || n == 20 || (n >= 32 && n <= 52) || (n >= 85 && n <= 88) || (n >= 178 && n <= 181);
}

void KrShape::clearFillForOpenPresets() {
  // This list differs from isOpenPreset(): 20, 32 to 52 and 178 to 181 keep their fill, while 185
  // and 186 lose it without counting as open.
  const int32_t n = m_nPreset;
  if (n == 19 || (n >= 85 && n <= 88) || n == 185 || n == 186) m_fill.setColor(0xFFFFFFFFu);
}
