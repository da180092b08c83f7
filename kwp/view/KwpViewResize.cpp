// Resize geometry of selected, possibly rotated objects: the size a handle
// drag asks for, measured along the object's own axes, the flips when the
// pointer crosses the anchor, the rectangle placed around the fixed point,
// the minimum size, the page limit and the aspect-keeping corner drag.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "common/geometry/KrGeometry.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/caret/KwpViewEnv.h"

namespace {

// Frames of this type go their own way in resizeRectFromPoint: they skip the minimum size and the
// page limit, and they do not flip.
constexpr int32_t kTableType = 15;
// Points are kept well inside the 32-bit range so that the sums, midpoints
// and rotations below cannot overflow, whatever the host sends.
constexpr int32_t kCoordLimit = 1 << 28;

// The limit is 268435456, so the sum or difference of two clamped values still fits in 32 bits.
int32_t clampCoord(int64_t v) {
  return v > kCoordLimit ? kCoordLimit : v < -kCoordLimit ? -kCoordLimit : static_cast<int32_t>(v);
}

// The sum is formed in 64 bits. The division cuts toward zero, so -3 and 0 give -1.
int32_t mid(int32_t a, int32_t b) { return static_cast<int32_t>((static_cast<int64_t>(a) + b) / 2); }

KrPoint midPoint(const KrPoint& a, const KrPoint& b) { return KrPoint(mid(a.x, b.x), mid(a.y, b.y)); }

// Converting a NaN or an oversized double to an integer is undefined in C++, so both are caught
// first. The rest is cut toward zero: 7.9 becomes 7.
int32_t toInt(double v) {
  if (std::isnan(v)) return 0;
  return v > kCoordLimit ? kCoordLimit : v < -kCoordLimit ? -kCoordLimit : static_cast<int32_t>(v);
}

// Distances between two points along the axes of an object turned by the angle.
int32_t rotatedDistanceX(const KrPoint& a, const KrPoint& b, int32_t angle) {
  // The results are used as plain lengths without a side. Which side of the anchor the pointer is
  // on comes from resizeFlips, and the callers negate the length afterwards.
  return KrRotatedExtentX(a.x, a.y, b.x, b.y, angle);
}
int32_t rotatedDistanceY(const KrPoint& a, const KrPoint& b, int32_t angle) {
  return KrRotatedExtentY(a.x, a.y, b.x, b.y, angle);
}

// Corners P0 top-left, P1 top-right, P2 bottom-left, P3 bottom-right turned
// about the rectangle's centre.
void turnedCorners(const KrRect& r, int32_t angle, KrPoint out[4]) {
  const KrPoint c = r.center();
  RotateRectCorners(angle, c.x, c.y, r.left, r.top, r.right, r.bottom, out);
}

// The point of a corner set that an anchor code names.
KrPoint anchorOf(const KrPoint p[4], int32_t code) {
  // Codes 2 to 5 are the middles of the left, right, top and bottom edges. Codes 6 to 9 run
  // clockwise from the top-left corner, so 8 is p[3] and 9 is p[2], not the array order. The
  // remaining codes, 11 among them, give the centre.
  switch (code) {
    case 2: return midPoint(p[0], p[2]);
    case 3: return midPoint(p[1], p[3]);
    case 4: return midPoint(p[0], p[1]);
    case 5: return midPoint(p[2], p[3]);
    case 6: return p[0];
    case 7: return p[1];
    case 8: return p[3];
    case 9: return p[2];
    default: return midPoint(p[0], p[3]);
  }
}

KrPoint turned(int32_t angle, const KrPoint& centre, const KrPoint& p) {
  KrPoint out;
  RotatePointDeg(angle, centre.x, centre.y, p.x, p.y, &out.x, &out.y);
  return out;
}

}  // namespace

// Pairs each edge or corner with the one across from it, which maps a dragged handle to its fixed
// anchor and back. Codes without a partner give 255.
int32_t KwpView::oppositeHandle(int32_t code) {
  switch (code) {
    case 2: return 3;
    case 3: return 2;
    case 4: return 5;
    case 5: return 4;
    case 6: return 8;
    case 7: return 9;
    case 8: return 6;
    case 9: return 7;
    default: return 255;
  }
}

// Tells on which axes the pointer has crossed the fixed anchor, which means the object is
// mirrored. The pointer is turned back by the object's angle first, so a rotated object can be
// compared with its plain, unrotated sides. Either output may be null.
void KwpView::resizeFlips(const KrRect& rect, int32_t angle, int32_t anchorCode, int32_t px,
                          int32_t py, bool* flipX, bool* flipY) const {
  bool fx = false;
  bool fy = false;
  const KrPoint c = rect.center();
  const KrPoint p = turned(KrPoint::wrap(-static_cast<int64_t>(angle)), c, KrPoint(px, py));
  int32_t l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  int32_t code = anchorCode;
  // Code 11 keeps the centre fixed. Both pairs of sides collapse onto the middle, and
  // savedAnchorCode selects the axes to test. For sides at 100 and 300 with a saved code of 2, a
  // pointer at 180 is left of 200 and flips.
  if (code == 11) {
    code = savedAnchorCode;
    l = r = mid(rect.left, rect.right);
    t = b = mid(rect.top, rect.bottom);
  }
  switch (code) {
    case 2: fx = p.x < l; break;
    case 3: fx = p.x > r; break;
    case 4: fy = p.y < t; break;
    case 5: fy = p.y > b; break;
    case 6: fy = p.y < t; fx = p.x < l; break;
    case 7: fy = p.y < t; fx = p.x > r; break;
    case 8: fy = p.y > b; fx = p.x > r; break;
    case 9: fy = p.y > b; fx = p.x < l; break;
    default: break;
  }
  if (flipX != nullptr) *flipX = fx;
  if (flipY != nullptr) *flipY = fy;
}

// Gives the signed size that the pointer asks for; a negative side means a flip on that axis. An
// unknown anchor code returns without writing the outputs, so callers have to set them beforehand.
void KwpView::sizeFromHandlePoint(const KrRect& rect, int32_t angle, int32_t anchorCode,
                                  int32_t px, int32_t py, int32_t* width, int32_t* height) const {
  if (width == nullptr || height == nullptr) return;
  KrPoint corners[4];
  turnedCorners(rect, angle, corners);
  const KrPoint p(px, py);
  const int32_t curW = clampCoord(static_cast<int64_t>(rect.right) - rect.left);
  const int32_t curH = clampCoord(static_cast<int64_t>(rect.bottom) - rect.top);
  switch (anchorCode) {
    // An edge handle changes one dimension, measured along the object's own axis, and the other
    // keeps its current value.
    case 2:
    case 3:
      *width = rotatedDistanceX(anchorOf(corners, anchorCode), p, angle);
      *height = curH;
      break;
    case 4:
    case 5:
      *height = rotatedDistanceY(anchorOf(corners, anchorCode), p, angle);
      *width = curW;
      break;
    case 6:
    case 7:
    case 8:
    case 9: {
      const KrPoint a = anchorOf(corners, anchorCode);
      *width = rotatedDistanceX(a, p, angle);
      *height = rotatedDistanceY(a, p, angle);
      break;
    }
    case 11: {
      // The pointer reflected through the turned centre.
      const KrPoint a(clampCoord(static_cast<int64_t>(corners[3].x) - px + corners[0].x),
                      clampCoord(static_cast<int64_t>(corners[3].y) - py + corners[0].y));
      if (savedAnchorCode == 4 || savedAnchorCode == 5) {
        *width = curW;
        *height = rotatedDistanceY(a, p, angle);
      } else if (savedAnchorCode == 2 || savedAnchorCode == 3) {
        *width = rotatedDistanceX(a, p, angle);
        *height = curH;
      } else {
        *width = rotatedDistanceX(a, p, angle);
        *height = rotatedDistanceY(a, p, angle);
      }
      break;
    }
    default: return;
  }
  bool fx = false, fy = false;
  resizeFlips(rect, angle, anchorCode, px, py, &fx, &fy);
  if (fx) *width = -*width;
  if (fy) *height = -*height;
}

// Returns the unrotated rectangle which, once turned about its own centre, keeps the anchor point
// where it was. At angle 0, a rectangle starting at (100, 100) with anchor 6 and size 50 by 40
// becomes (100, 100) to (150, 140). A negative size gives reversed edges, which mark the flip.
KrRect KwpView::rectForAnchoredSize(const KrRect& rect, int32_t angle, int32_t anchorCode,
                                    int32_t width, int32_t height) {
  KrPoint q[4];
  turnedCorners(rect, angle, q);
  KrPoint n[4];
  turnedCorners(KrRect(0, 0, clampCoord(width), clampCoord(height)), angle, n);
  const KrPoint an = anchorOf(n, anchorCode);
  const KrPoint aq = anchorOf(q, anchorCode);
  const int64_t dx = static_cast<int64_t>(an.x) - aq.x;
  const int64_t dy = static_cast<int64_t>(an.y) - aq.y;
  // The new box was built at the origin; this shift brings its turned anchor onto the old one.
  for (KrPoint& p : n) p = KrPoint(clampCoord(p.x - dx), clampCoord(p.y - dy));
  // A resize moves the centre, so the corners are turned back about the new centre. Using the old
  // one would make the object drift while it is dragged.
  const KrPoint m = midPoint(n[0], n[3]);
  const int32_t back = KrPoint::wrap(-static_cast<int64_t>(angle));
  return KrRect(turned(back, m, n[0]), turned(back, m, n[3]));
}

// Tests the box a size would give, turned about the anchor, against the container frame or,
// without one, the page. Touching the limit is allowed. A missing page, and anchor codes outside 2
// to 9, give false, so a resize about the centre is not limited here.
bool KwpView::resizeLeavesPage(const KwpPage* page, const KrRect& rect, int32_t angle,
                               int32_t anchorCode, int32_t width, int32_t height) const {
  if (page == nullptr) return false;
  const KrRect bounds = containerFrame != nullptr
                            ? containerFrame->m_rect
                            : KrRect(0, 0, page->getWidth(), page->getHeight());
  KrPoint q[4];
  turnedCorners(rect, angle, q);
  const KrPoint a = anchorOf(q, anchorCode);
  const double w = width, h = height, ax = a.x, ay = a.y;
  double l, t, r, b;
  switch (anchorCode) {
    case 2: l = ax; t = ay - h / 2; r = ax + w; b = ay + h / 2; break;
    case 3: l = ax - w; t = ay - h / 2; r = ax; b = ay + h / 2; break;
    case 4: l = ax - w / 2; t = ay; r = ax + w / 2; b = ay + h; break;
    case 5: l = ax - w / 2; t = ay - h; r = ax + w / 2; b = ay; break;
    case 6: l = ax; t = ay; r = ax + w; b = ay + h; break;
    case 7: l = ax - w; t = ay; r = ax; b = ay + h; break;
    case 8: l = ax - w; t = ay - h; r = ax; b = ay; break;
    case 9: l = ax; t = ay - h; r = ax + w; b = ay; break;
    default: return false;
  }
  KrPoint c[4];
  RotateRectCorners(angle, a.x, a.y, toInt(l), toInt(t), toInt(r), toInt(b), c);
  int32_t minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
  for (const KrPoint& p : c) {
    minX = p.x < minX ? p.x : minX;
    maxX = p.x > maxX ? p.x : maxX;
    minY = p.y < minY ? p.y : minY;
    maxY = p.y > maxY ? p.y : maxY;
  }
  // Only sides that move away from the anchor are checked. An object that already hangs over the
  // page on its fixed side can therefore still be resized on the other.
  const bool topMoves = anchorCode == 5 || anchorCode == 8 || anchorCode == 9;
  const bool bottomMoves = anchorCode == 4 || anchorCode == 6 || anchorCode == 7;
  const bool leftMoves = anchorCode == 3 || anchorCode == 7 || anchorCode == 8;
  const bool rightMoves = anchorCode == 2 || anchorCode == 6 || anchorCode == 9;
  return (topMoves && minY < bounds.top) || (bottomMoves && maxY > bounds.bottom) ||
         (leftMoves && minX < bounds.left) || (rightMoves && maxX > bounds.right);
}

// Walks up from zero in steps of 10 along the requested proportions and keeps the last size that
// fits. A request of 200 by 100 tries 10 by 5, 20 by 10 and so on, so the result can fall up to
// one step short of the limit.
void KwpView::largestSizeOnPage(const KwpPage* page, const KrRect& rect, int32_t angle,
                                int32_t anchorCode, int32_t width, int32_t height,
                                int32_t* outWidth, int32_t* outHeight) const {
  if (outWidth == nullptr || outHeight == nullptr) return;
  const int32_t curW = clampCoord(static_cast<int64_t>(rect.right) - rect.left);
  const int32_t curH = clampCoord(static_cast<int64_t>(rect.bottom) - rect.top);
  // If the present size already leaves the page there is nothing to grow into, so it is kept.
  if (resizeLeavesPage(page, rect, angle, anchorCode, curW, curH)) {
    *outWidth = curW;
    *outHeight = curH;
    return;
  }
  // A zero width has no ratio: the height then steps by 10 alone.
  const double ratio = width == 0 ? 1.0 : std::fabs(static_cast<double>(height) / width);
  const int32_t signW = width < 0 ? -1 : 1;
  const int32_t signH = height < 0 ? -1 : 1;
  // Past the requested size in both directions a candidate is no smaller
  // than the request, which leaves the page: the walk ends there at the latest.
  const int64_t steps = (std::llabs(static_cast<int64_t>(width)) +
                         std::llabs(static_cast<int64_t>(height))) / 10 + 2;
  int32_t prevW = 0, prevH = 0;
  for (int64_t i = 0; i <= steps; ++i) {
    // A dimension equal to the current one is held, which is how an edge drag varies just the
    // other side.
    const int32_t cw = width == curW ? width : toInt(static_cast<double>(signW) * 10.0 * i);
    const int32_t ch = height == curH ? height : toInt(signH * ratio * 10.0 * i);
    if (resizeLeavesPage(page, rect, angle, anchorCode, cw, ch)) break;
    prevW = cw;
    prevH = ch;
  }
  *outWidth = prevW;
  *outHeight = prevH;
}

// Joins the steps of a handle drag: size from the pointer, minimum size, page limit, then
// placement around the anchor. The order matters, as the minimum may enlarge a side that the page
// limit then has to check. A null point stands for the bottom-right corner of the frame.
KrRect KwpView::resizeRectFromPoint(const KwpFrame* frame, KrPoint* point,
                                    int32_t anchorCode) const {
  if (frame == nullptr) return KrRect(0, 0, 0, 0);
  const KrRect rect = frame->m_rect;
  const int32_t angle = NormalizeAngle360(frame);
  const KrPoint p = point != nullptr ? KrPoint(clampCoord(point->x), clampCoord(point->y))
                                     : rect.bottomRight();
  const int32_t curW = clampCoord(static_cast<int64_t>(rect.right) - rect.left);
  const int32_t curH = clampCoord(static_cast<int64_t>(rect.bottom) - rect.top);
  int32_t w = curW, h = curH;
  sizeFromHandlePoint(rect, angle, anchorCode, p.x, p.y, &w, &h);
  // Shrinking skips the page limit, so an object that already hangs over the edge can be made
  // smaller. A flipped or zero size does not count as shrinking.
  const bool shrinking = w <= curW && h <= curH && w >= 1 && h >= 1;
  const bool table = frame->m_nType == kTableType;
  if (!table && !frame->isLine()) {
    const double m = static_cast<double>(toTwips(handleReachX, scaleX()));
    // The shorter side gets the handle reach as its minimum and the longer one grows by the aspect
    // ratio. For a frame of 200 by 100 and a reach of 50, the minimum is 100 by 50.
    const double ratio = curW == 0 ? 1.0 : static_cast<double>(curH) / curW;
    double minW = m, minH = m;
    if (ratio >= 1.0) {
      minH = m * ratio;
    } else if (ratio > 0.0) {
      minW = m / ratio;
    }
    // The sign is dropped along with the small size, so a flip shows only after the pointer is
    // past the anchor by the minimum. With a minimum of 100, a width of -30 becomes 100 while -120
    // stays.
    if (std::llabs(static_cast<int64_t>(w)) < minW) w = toInt(minW);
    if (std::llabs(static_cast<int64_t>(h)) < minH) h = toInt(minH);
  }
  if (!table && !shrinking && resizeLeavesPage(frame->m_pPage, rect, angle, anchorCode, w, h))
    largestSizeOnPage(frame->m_pPage, rect, angle, anchorCode, w, h, &w, &h);
  if (table) {
    // A table cannot be mirrored: a negative side falls back to its current size.
    if (w < 0) w = curW;
    if (h < 0) h = curH;
  }
  // No side reaches 0: later steps divide by the size.
  if (w == 0) w = 1;
  if (h == 0) h = 1;
  const KrRect result = rectForAnchoredSize(rect, angle, anchorCode, w, h);
  // The caller's point is overwritten with the turned bottom-right corner of the result, whichever
  // handle was dragged.
  if (point != nullptr) *point = turned(angle, result.center(), result.bottomRight());
  return result;
}

KrRect KwpView::scaledFrameRect(const KwpFrame* frame, float scaleX, float scaleY) const {
  if (frame == nullptr) return KrRect(0, 0, 0, 0);
  const KrRect& rect = frame->m_rect;
  const double w = static_cast<double>(rect.width()) * scaleX;
  const double h = static_cast<double>(rect.height()) * scaleY;
  const KrRect box(0, 0, toInt(w), toInt(h));
  // The anchor comes from the shared environment, so its anchorCode must be set before this call.
  KrRect out = rectForAnchoredSize(rect, NormalizeAngle360(frame), KwpViewEnv::current().anchorCode,
                                   box.width(), box.height());
  // A negative scale factor yields reversed edges, and normalizing puts them back in order.
  out.normalize();
  return out;
}

// Moves the pointer to where the handle would stand if the drag kept the frame's proportions. It
// works in screen coordinates, unlike resizeRectFromPoint, which measures the frame's own
// rectangle. The point stays as it is for anchor codes outside 2 to 9, the fixed centre included.
void KwpView::keepAspectPoint(int32_t anchorCode, const KwpPage* page, const KwpFrame* frame,
                              KrPoint* point) const {
  if (page == nullptr || frame == nullptr || point == nullptr) return;
  if (anchorCode < 2 || anchorCode > 9) return;
  KrRect s = frame->m_rect;
  docToScreenRect(page, &s);
  KrRect pageRect(0, 0, page->getWidth(), page->getHeight());
  docToScreenRect(page, &pageRect);
  const int32_t a = NormalizeAngle360(frame);
  const KrPoint p(clampCoord(point->x), clampCoord(point->y));
  const KrPoint sc = s.center();
  const bool corner = anchorCode >= 6;
  KrPoint local;
  switch (anchorCode) {
    case 6: local = KrPoint(s.left, s.top); break;
    case 7: local = KrPoint(s.right, s.top); break;
    case 8: local = KrPoint(s.right, s.bottom); break;
    case 9: local = KrPoint(s.left, s.bottom); break;
    // Edge anchors measure from the middle of the fixed edge.
    case 2: local = KrPoint(s.left, mid(s.top, s.bottom)); break;
    case 3: local = KrPoint(s.right, mid(s.top, s.bottom)); break;
    case 4: local = KrPoint(mid(s.left, s.right), s.top); break;
    default: local = KrPoint(mid(s.left, s.right), s.bottom); break;
  }
  const KrPoint anchor = turned(a, sc, local);
  const int32_t W = s.width(), H = s.height();
  double w = rotatedDistanceX(anchor, p, a);
  double h = rotatedDistanceY(anchor, p, a);
  if (!corner) {
    if (anchorCode == 2 || anchorCode == 3) h = H;
    else w = W;
  } else {
    const int32_t fw = frame->m_rect.right - frame->m_rect.left;
    const int32_t fh = frame->m_rect.bottom - frame->m_rect.top;
    // The ratio is taken from the frame's own rectangle, not from the copy converted to the
    // screen. An empty side counts as square, which also keeps the divisions below away from zero.
    const double ratio = fw == 0 || fh == 0 ? 1.0 : static_cast<double>(fh) / fw;
    const double sx = W == 0 ? 0.0 : w / W;
    const double sy = H == 0 ? 0.0 : h / H;
    // The axis with the larger relative change leads and the other follows. For 200 by 100 shown
    // at the same size, a pointer asking for 300 by 120 gives factors of 1.5 and 1.2, so the width
    // leads and the height becomes 150.
    if (std::fabs(sx) > std::fabs(sy)) h = w * ratio;
    else w = h / ratio;
    const bool bottomMoves = anchorCode == 6 || anchorCode == 7;
    const bool topMoves = anchorCode == 8 || anchorCode == 9;
    const bool rightMoves = anchorCode == 6 || anchorCode == 9;
    const bool leftMoves = anchorCode == 7 || anchorCode == 8;
    // A side that reaches the page edge sets the size, and the other dimension is derived again.
    // With the top at 100, the page ending at 220, a height of 150 and a ratio of 0.5, the height
    // is cut to 120 and the width to 240.
    if (bottomMoves && s.top + h >= pageRect.bottom) {
      h = pageRect.bottom - s.top;
      w = h / ratio;
    } else if (topMoves && s.bottom - h <= pageRect.top) {
      h = s.bottom - pageRect.top;
      w = h / ratio;
    } else if (rightMoves && s.left + w >= pageRect.right) {
      w = pageRect.right - s.left;
      h = w * ratio;
    } else if (leftMoves && s.right - w <= pageRect.left) {
      w = s.right - pageRect.left;
      h = w * ratio;
    }
  }
  int32_t iw = toInt(w), ih = toInt(h);
  bool fx = false, fy = false;
  // Signs are applied after the proportions and limits, which worked on plain lengths.
  resizeFlips(s, a, anchorCode, p.x, p.y, &fx, &fy);
  if (fx) iw = -iw;
  if (fy) ih = -ih;
  const KrRect n = rectForAnchoredSize(s, a, anchorCode, iw, ih);
  KrPoint moving;
  // The moving point lies across from the anchor. After a flip the rectangle has reversed edges,
  // so n.right may lie left of n.left and still names the dragged side; normalizing it first would
  // pick the wrong corner.
  switch (anchorCode) {
    case 6: moving = KrPoint(n.right, n.bottom); break;
    case 7: moving = KrPoint(n.left, n.bottom); break;
    case 8: moving = KrPoint(n.left, n.top); break;
    case 9: moving = KrPoint(n.right, n.top); break;
    case 2: moving = KrPoint(n.right, mid(n.top, n.bottom)); break;
    case 3: moving = KrPoint(n.left, mid(n.top, n.bottom)); break;
    case 4: moving = KrPoint(mid(n.left, n.right), n.bottom); break;
    default: moving = KrPoint(mid(n.left, n.right), n.top); break;
  }
  *point = turned(a, n.center(), moving);
}
