// Moving, sizing, turning and cropping a drawing object with the pointer:
// the handles and the body answer hit tests, a press starts an edit, each
// move computes the tracking rectangle (or the turn) the feedback shows,
// and the release commits it into the object's anchor, rotation or crop.
// Every size stays at least a pixel, every turn within 0-359 degrees and
// every crop leaves a part of the picture, whatever the pointer or the
// host asks.
#include <algorithm>
#include <climits>
#include <cmath>

#include "common/services/KrUnits.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/base/xlsRowColInfoList.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/book/xlsSheetOperations.h"
#include "sheet/window/xlsSheetView.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Stops at half the 32-bit range, so that the width or height of a rectangle built from clamped
// edges still fits an int32_t: 1073741823 - (-1073741824) is exactly INT32_MAX.
int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::max<int64_t>(INT32_MIN / 2, std::min<int64_t>(INT32_MAX / 2, v)));
}

// Where handle 0-7 sits on a w x h box, as fractions; the turning handle
// sits above the top middle.
const double kHandleAt[8][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0.5, 0}, {0, 0.5}, {1, 0.5}, {0.5, 1}};
// Indexed by handle number like kHandleAt, with the turning handle last. The ends of a line don't
// use this table: hitTestHandles reports 9 for them.
const int32_t kCursor[9] = {8, 1, 2, 7, 3, 6, 5, 4, 0};

struct HandleEdges {
  bool left, top, right, bottom;
};
// The edges that each handle drags, in the order of kHandleAt; the two tables must agree. Corners
// have to stay at 0-3, because trackDrag tests that range for proportional sizing.
const HandleEdges kEdges[8] = {
    {true, true, false, false},  {false, true, true, false},  {true, false, false, true},
    {false, false, true, true},  {false, true, false, false}, {true, false, false, false},
    {false, false, true, false}, {false, false, false, true},
};

// Turns (x, y) about (cx, cy) by `degrees` (clockwise on the screen).
void Turn(double degrees, double cx, double cy, double x, double y, double* ox, double* oy) {
  // With y growing downwards this formula turns clockwise: (10, 0) about the origin by 90 degrees
  // becomes (0, 10), which is below. The inputs are copies, so a caller may pass the same
  // variables as input and output.
  const double a = degrees * kPi / 180.0, c = std::cos(a), s = std::sin(a);
  const double dx = x - cx, dy = y - cy;
  *ox = cx + dx * c - dy * s;
  *oy = cy + dx * s + dy * c;
}

// A size kept at least a pixel, its sign (the direction it was dragged) kept.
int64_t AtLeastOne(int64_t size, int64_t startSize) {
  // Zero has no direction of its own, so it takes the start's: a box that began 40 wide becomes 1,
  // one that began -40 wide becomes -1.
  if (size == 0) return startSize < 0 ? -1 : 1;
  return size;
}

// The pixels of the whole grid in the painter's layout (rows and columns
// the sheet keeps).
bool GridRect(xlsPainter* painter, const xlsSheet* sheet, KrRect* out) {
  // On false the callers go on without grid limits, so a missing painter, sheet or row and column
  // list doesn't stop a drag.
  if (painter == nullptr || sheet == nullptr) return false;
  const xlsRowColInfoList* rows = const_cast<xlsSheet*>(sheet)->getRowInfoList();
  const xlsRowColInfoList* cols = const_cast<xlsSheet*>(sheet)->getColumnInfoList();
  if (rows == nullptr || cols == nullptr) return false;
  xlsAnchor a;
  a.row2 = rows->maxIndex;
  a.col2 = cols->maxIndex;
  a.dy2 = 256;
  a.dx2 = 1024;
  return painter->getAnchorRect(a.row1, 0, a.col1, 0, a.row2, a.dy2, a.col2, a.dx2, out, false, false, false) != 0;
}

}  // namespace

// Doubles are compared exactly, which suits snapshots that were copied rather than recomputed. The
// fields are those that saveGeometry fills and restoreGeometry writes back; a new one has to be
// added in all three places.
bool xlsObjGeometry::operator==(const xlsObjGeometry& o) const {
  return anchor.col1 == o.anchor.col1 && anchor.col2 == o.anchor.col2 && anchor.row1 == o.anchor.row1 &&
         anchor.row2 == o.anchor.row2 && anchor.dx1 == o.anchor.dx1 && anchor.dx2 == o.anchor.dx2 &&
         anchor.dy1 == o.anchor.dy1 && anchor.dy2 == o.anchor.dy2 && anchorKind == o.anchorKind &&
         extWidth == o.extWidth && extHeight == o.extHeight && logicalWidth == o.logicalWidth &&
         logicalHeight == o.logicalHeight && rotation == o.rotation && flipH == o.flipH && flipV == o.flipV &&
         cropSet == o.cropSet && crop[0] == o.crop[0] && crop[1] == o.crop[1] && crop[2] == o.crop[2] &&
         crop[3] == o.crop[3] && std::equal(adjust, adjust + 10, o.adjust) &&
         std::equal(adjustGiven, adjustGiven + 10, o.adjustGiven) && checked == o.checked;
}

// The count for a line isn't a range of handle numbers: its two ends are picked from the corners
// by lineEndHandles. With 8 the turning handle is left out, so ink and charts offer no turn.
int32_t xlsSheetObj::getHandleCount() const {
  if (isLineShape()) return 2;
  if (isInk() || isChart()) return 8;
  return 9;
}

// Finds the two corners that a line joins. Unflipped it runs from top left (0) to bottom right
// (3); a horizontal flip makes that top right (1) to bottom left (2), and both flips swap the ends
// of the unflipped line.
void xlsSheetObj::lineEndHandles(int32_t* first, int32_t* second) const {
  const bool h = isFlippedH(), v = isFlippedV();
  if (h && v) {
    *first = 3, *second = 0;
  } else if (v) {
    *first = 2, *second = 1;
  } else if (h) {
    *first = 1, *second = 2;
  } else {
    *first = 0, *second = 3;
  }
}

// Places the handle on the unturned box and then turns the point about the centre. On a box (0, 0,
// 100, 50) handle 6 sits at (100, 25); with a rotation of 90 it appears at (50, 75), at the bottom
// of the screen, yet still drags the right edge.
KrRect xlsSheetObj::getHandleRect(const KrRect& rect, int32_t handle) const {
  const double w = static_cast<double>(rect.right) - rect.left, h = static_cast<double>(rect.bottom) - rect.top;
  const double cx = rect.left + w / 2, cy = rect.top + h / 2;
  double x = 0, y = 0;
  if (handle >= 0 && handle < 8) {
    x = rect.left + kHandleAt[handle][0] * w;
    y = rect.top + kHandleAt[handle][1] * h;
  } else if (handle == 8) {
    x = cx;
    y = static_cast<double>(rect.top) - kRotationHandleDistance;
  } else {
    // An unknown handle gets an empty rectangle at the origin, not a failure code.
    return KrRect(0, 0, 0, 0);
  }
  Turn(getRotation(), cx, cy, x, y, &x, &y);
  const int32_t px = Clamp32(std::llround(x)), py = Clamp32(std::llround(y));
  return KrRect(px - kHandleHalfSize, py - kHandleHalfSize, px + kHandleHalfSize, py + kHandleHalfSize);
}

// Returns the handle number or -1. The cursor is written only on a hit, so the caller's value
// survives a miss.
int32_t xlsSheetObj::hitTestHandles(const KrRect& rect, int32_t x, int32_t y, int32_t* cursor) const {
  auto inside = [&](int32_t handle) {
    const KrRect r = getHandleRect(rect, handle);
    return x >= r.left - 1 && x <= r.right + 1 && y >= r.top - 1 && y <= r.bottom + 1;
  };
  int32_t hit = -1;
  if (isLineShape()) {
    int32_t first = 0, second = 3;
    lineEndHandles(&first, &second);
    if (inside(first)) hit = first;
    // Tested last, so the second end wins when a line is so short that both handle squares cover
    // the pointer.
    if (inside(second)) hit = second;
    if (hit >= 0 && cursor != nullptr) *cursor = 9;
    return hit;
  }
  const int32_t count = getHandleCount();
  // The lowest number wins here, so on a small object whose handles overlap the corners take
  // precedence over the sides and the turning handle.
  for (int32_t i = 0; i < count; ++i) {
    if (!inside(i)) continue;
    if (cursor != nullptr) *cursor = kCursor[i];
    return i;
  }
  return -1;
}

bool xlsSheetObj::hitTestBody(const KrRect& rect, int32_t x, int32_t y) const {
  double w = static_cast<double>(rect.right) - rect.left, h = static_cast<double>(rect.bottom) - rect.top;
  const double cx = rect.left + w / 2, cy = rect.top + h / 2;
  double px = 0, py = 0;
  // Undoes the drawing steps in reverse, first the turn and then the flips, so that the pointer
  // can be compared with the plain box.
  Turn(-getRotation(), cx, cy, x, y, &px, &py);
  if (isFlippedH()) px = 2 * cx - px;
  if (isFlippedV()) py = 2 * cy - py;
  double left = rect.left, top = rect.top;
  if (isLineShape()) {
    // A nearly vertical or horizontal line would have almost no area to hit. It gets a band 10
    // pixels wide around it: a vertical line at x = 100 answers from 95 up to, but not including,
    // 105.
    if (w <= 1) left -= 5, w = 10;
    if (h <= 1) top -= 5, h = 10;
  }
  return px >= left && px < left + w && py >= top && py < top + h;
}

// The pointer is relative to the box's own top left corner here, not in the coordinates of an
// object rectangle as in hitTestBody. The turn is undone about (w/2, h/2).
bool xlsSheetObj::hitTestBorder(int32_t x, int32_t y, int32_t w, int32_t h, bool borderOnly) const {
  double px = 0, py = 0;
  Turn(-getRotation(), w / 2.0, h / 2.0, x, y, &px, &py);
  const double W = w, H = h;
  // The whole body counts, widened by 3 pixels on each side. With borderOnly set, just the bands
  // along the four edges count.
  if (!borderOnly) return px >= -3 && px <= W + 3 && py >= -3 && py <= H + 3;
  const bool acrossTopOrBottom = px >= -3 && px <= W + 2 && ((py >= -3 && py <= 3) || (py >= H - 3 && py <= H + 3));
  const bool acrossLeftOrRight = py >= -3 && py <= H + 2 && ((px >= -3 && px <= 3) || (px >= W - 3 && px <= W + 3));
  return acrossTopOrBottom || acrossLeftOrRight;
}

// Note the argument order: the size comes before the pointer, the reverse of hitTestBorder.
bool xlsSheetObj::hitTestEllipse(int32_t w, int32_t h, int32_t x, int32_t y, bool inside) const {
  double px = 0, py = 0;
  Turn(-getRotation(), w / 2.0, h / 2.0, x, y, &px, &py);
  const double a = w / 2.0, b = h / 2.0, dx = px - a, dy = py - b;
  // The ellipse point in the pointer's direction.
  const double t = std::atan2(a * dy, b * dx);
  // Scaling by the half axes in the angle is what makes this point lie on the pointer's ray. With
  // a = 50, b = 25 and an offset of (20, 20) it comes out near (22.4, 22.4); the plain angle of 45
  // degrees would give (35.4, 17.7), off the ray.
  const double ex = a * std::cos(t), ey = b * std::sin(t);
  if (inside) return std::hypot(ex, ey) >= std::hypot(dx, dy);
  return std::fabs(dx - ex) <= 3 && std::fabs(dy - ey) <= 9;
}

// Starts an edit at the press; trackTo measures each move from the rectangle and point stored
// here. Snapping is switched off, so a host that wants it must set track.snap after this call. The
// placing and cropMode flags are left as they are.
void xlsSheetObj::beginTracking(const KrRect& rect, int32_t handle, int32_t x, int32_t y) {
  dropTrackingImage();
  track.start = rect;
  track.rect = rect;
  track.pointer = KrPoint(x, y);
  // Handles 0-7 size, 8 turns, 9 moves the whole object and 10 stretches the rectangle to take in
  // the pointer. Other numbers fall back to a move.
  track.handle = handle >= 0 && handle <= 10 ? handle : 9;
  track.tracking = 0;
  track.armed = 1;
  track.outOfRange = 0;
  track.rotationChange = 0;
  track.dragCount = 0;
  track.snap = 0;
  track.adjustHandle = 0;
  for (int32_t& m : track.margins) m = 0;
}

// Works from the start rectangle and the full distance since the press, not from the last move, so
// rounding doesn't add up and bringing the pointer back gives the start again. The result goes to
// `out`, except for a turn, which leaves `out` at the start and sets track.rotationChange.
int32_t xlsSheetObj::trackDrag(xlsPainter* painter, bool snap, KrRect* out, int32_t x, int32_t y,
                               bool proportional) {
  const KrRect s = track.start;
  const int32_t handle = track.handle;
  // Widened before subtracting, because two far apart int32_t coordinates could overflow.
  int64_t dx = int64_t{x} - track.pointer.x, dy = int64_t{y} - track.pointer.y;
  const double sw = static_cast<double>(s.right) - s.left, sh = static_cast<double>(s.bottom) - s.top;
  const double cx = s.left + sw / 2, cy = s.top + sh / 2;
  if (handle >= 0 && handle <= 7 && track.placing == 0 && getRotation() != 0) {
    // The step measured along the object's own axes.
    double px = 0, py = 0, qx = 0, qy = 0;
    // Both points are turned back about the same centre, so their difference is the drag as the
    // object sees it. At a rotation of 90, dragging 20 pixels down the screen gives dx = 20 and dy
    // = 0, which widens the object.
    Turn(-getRotation(), cx, cy, x, y, &px, &py);
    Turn(-getRotation(), cx, cy, track.pointer.x, track.pointer.y, &qx, &qy);
    dx = std::llround(px - qx);
    dy = std::llround(py - qy);
  }
  *out = s;
  if (handle == 8) {
    // The angle of the pointer about the centre against the top middle's.
    const double a = std::atan2(y - cy, x - cx) * 180.0 / kPi + 90.0;
    // The target is absolute and doesn't depend on where the handle was gripped: straight above
    // the centre is 0, to the right is 90. With a rotation of 350 and the pointer at 10 degrees
    // the difference is -340, which wraps to a change of 20.
    int64_t change = std::llround(a) - getRotation();
    change %= 360;
    if (change < 0) change += 360;
    track.rotationChange = static_cast<int32_t>(change);
    return change != 0 ? 1 : 0;
  }
  if (dx == 0 && dy == 0) return 0;
  // Only corners keep proportions. Cropping is exempt, since its edges cut independently, and a
  // start without width or height has no ratio and would divide by zero.
  if (handle >= 0 && handle <= 3 && (proportional || keepAspect != 0) && track.cropMode == 0 && sw != 0 &&
      sh != 0) {
    // The axis on which the pointer lies farther from the fixed corner
    // drives; the other keeps the start proportions from that corner.
    const HandleEdges& e = kEdges[handle];
    // For a 100 x 50 box whose bottom right corner is dragged by (40, 5), the new size would be
    // 140 x 55. The width is larger and drives, so the height becomes 70 and dy is replaced by 20.
    const double nw = sw + (e.right ? dx : -dx), nh = sh + (e.bottom ? dy : -dy);
    if (std::fabs(nw) >= std::fabs(nh)) {
      const double want = nw / sw * sh;
      // The wanted height is turned back into a step of the dragged edge; a top edge has to move
      // up, by a negative dy, for the box to grow.
      dy = std::llround(e.bottom ? want - sh : sh - want);
    } else {
      const double want = nh / sh * sw;
      dx = std::llround(e.right ? want - sw : sw - want);
    }
  }
  int64_t l = s.left, t = s.top, r = s.right, b = s.bottom;
  if (handle >= 0 && handle <= 7) {
    const HandleEdges& e = kEdges[handle];
    if (e.left) l += dx;
    if (e.top) t += dy;
    if (e.right) r += dx;
    if (e.bottom) b += dy;
    // A turned object is left out because its edges don't run along the cells. While placing, the
    // rotation is ignored here just as it was for the step above.
    if (getRotation() == 0 || track.placing != 0) {
      // The moved edges stay on the grid and, when snapping, take the
      // nearest cell boundary.
      KrRect grid;
      if (GridRect(painter, m_pSheet, &grid)) {
        auto hold = [](int64_t v, int32_t lo, int32_t hi) {
          // Accepts the two grid limits in either order.
          return std::max<int64_t>(std::min(lo, hi), std::min<int64_t>(v, std::max(lo, hi)));
        };
        if (e.left) l = hold(l, grid.left, grid.right);
        if (e.right) r = hold(r, grid.left, grid.right);
        if (e.top) t = hold(t, grid.top, grid.bottom);
        if (e.bottom) b = hold(b, grid.top, grid.bottom);
      }
      if (snap && painter != nullptr) {
        // A side handle moves one axis, but the snap needs a full point. The other coordinate
        // comes from a fixed edge, and its snapped value is dropped by the tests below.
        KrPoint point(Clamp32(e.left ? l : r), Clamp32(e.top ? t : b));
        painter->snapToGrid(&point);
        if (e.left) l = point.x;
        if (e.right) r = point.x;
        if (e.top) t = point.y;
        if (e.bottom) b = point.y;
      }
    }
    if (track.cropMode != 0) {
      // Cropping never turns the frame over: a pixel stays between edges.
      if (e.left) l = std::min(l, r - 1);
      if (e.right) r = std::max(r, l + 1);
      if (e.top) t = std::min(t, b - 1);
      if (e.bottom) b = std::max(b, t + 1);
    }
    // At least a pixel on each axis.
    if (e.left) l = r - AtLeastOne(r - l, s.right - s.left);
    // Outside crop mode an edge may pass the opposite one, and the negative size is kept as a
    // mirrored rectangle. With the left edge at 100 and a start width of 40, dragging the right
    // edge to 100 gives 101, while dragging it to 90 stays 90.
    if (e.right) r = l + AtLeastOne(r - l, s.right - s.left);
    if (e.top) t = b - AtLeastOne(b - t, s.bottom - s.top);
    if (e.bottom) b = t + AtLeastOne(b - t, s.bottom - s.top);
    KrRect sized(Clamp32(l), Clamp32(t), Clamp32(r), Clamp32(b));
    if (getRotation() != 0 && track.placing == 0) {
      // A box turns about its own centre, and sizing moves that centre, so using the new edges
      // directly would make the fixed side drift on the screen. Only the new width and height are
      // passed on, together with the start rectangle.
      sized = resizeRotated(s, getRotation(), handle, sized.right - sized.left, sized.bottom - sized.top);
    }
    *out = sized;
  } else if (handle == 9) {
    // Moved whole, kept on the grid.
    KrRect grid;
    if (GridRect(painter, m_pSheet, &grid)) {
      const int64_t w = int64_t{std::max(s.left, s.right)} - std::min(s.left, s.right);
      const int64_t h = int64_t{std::max(s.top, s.bottom)} - std::min(s.top, s.bottom);
      const int64_t minL = std::min(s.left, s.right), minT = std::min(s.top, s.bottom);
      // With the grid ending at 1000, a box 200 wide at 700 that is dragged by 150 stops at 800,
      // so dx becomes 100. For a box wider than the grid the outer max wins and its left side
      // stays at the grid's start.
      const int64_t nl = std::max<int64_t>(grid.left, std::min<int64_t>(minL + dx, int64_t{grid.right} - w));
      const int64_t nt = std::max<int64_t>(grid.top, std::min<int64_t>(minT + dy, int64_t{grid.bottom} - h));
      dx = nl - minL;
      dy = nt - minT;
    }
    if (snap && painter != nullptr) {
      KrPoint corner(Clamp32(int64_t{s.left} + dx), Clamp32(int64_t{s.top} + dy));
      painter->snapToGrid(&corner);
      // The step is recomputed from the snapped corner and applied to all four edges, so snapping
      // shifts the object without changing its size.
      dx = int64_t{corner.x} - s.left;
      dy = int64_t{corner.y} - s.top;
    }
    *out = KrRect(Clamp32(l + dx), Clamp32(t + dy), Clamp32(r + dx), Clamp32(b + dy));
  } else if (handle == 10) {
    *out = KrRect(std::min(s.left, x), std::min(s.top, y), std::max(s.right, x), std::max(s.bottom, y));
  }
  // Raised when the width or height has changed sign since the start, that is when an edge was
  // dragged past the one opposite.
  track.outOfRange = ((out->right - out->left < 0) != (sw < 0)) || ((out->bottom - out->top < 0) != (sh < 0)) ? 1 : 0;
  return 1;
}

// Handles each pointer move and, through ReleaseTracking, the release point as well. An adjust
// handle takes precedence over track.handle, which beginAdjustTracking leaves at 9. Returns 1
// while the edit differs from its start.
int32_t xlsSheetObj::trackTo(xlsPainter* painter, int32_t x, int32_t y, bool proportional) {
  if (track.armed == 0) return 0;
  if (track.adjustHandle > 0) return trackAdjust(x, y);
  KrRect out = track.start;
  const int32_t changed = trackDrag(painter, track.snap != 0, &out, x, y, proportional);
  if (track.handle != 8) track.rect = out;
  const bool before = track.tracking != 0;
  // Decided afresh on each move: if the pointer returns, or the grid limits hold the rectangle at
  // its start, the flag drops to 0 and a release there commits nothing.
  track.tracking = (changed != 0 && (track.handle == 8 ? track.rotationChange != 0 : !(out == track.start))) ? 1 : 0;
  // A resized drag image is made again every third step.
  if (track.tracking != 0 && isResized() && (track.dragCount % 3) == 0) track.imageReady = 0;
  if (!before && track.tracking == 0) return 0;
  return track.tracking;
}

// Compares the top left corner alone, so sizing by the left or top edge counts as moved too, while
// sizing by the right or bottom edge doesn't.
bool xlsSheetObj::isMoved() const {
  return track.tracking != 0 && (track.rect.left != track.start.left || track.rect.top != track.start.top);
}

bool xlsSheetObj::needsAdjustRebuild() const {
  const KrShape* shape = m_pShape;
  return shape != nullptr && geometryChanged != 0 && shape->adjustHandleCount() > 0;
}

bool xlsSheetObj::isChartAnchorEmpty() const {
  return isChart() && anchor.col1 == anchor.col2 && anchor.dx1 == anchor.dx2 && anchor.row1 == anchor.row2 &&
         anchor.dy1 == anchor.dy2;
}

// Enters an edit with a given handle and turn. Unlike beginTracking it keeps the stored start
// rectangle and press point, so those must already be valid.
void xlsSheetObj::beginHandleDrag(int32_t handle, int32_t rotationChange) {
  track.handle = handle >= 0 && handle <= 10 ? handle : 9;
  track.rotationChange = rotationChange;
  track.rect = track.start;
  track.armed = 1;
}

// Shifts the feedback rectangle and not the anchor. The next trackTo for a move or a resize
// computes the rectangle from the start again and replaces this shift, and so does the release.
void xlsSheetObj::offsetTrackingRect(int32_t dx, int32_t dy) {
  track.rect = KrRect(Clamp32(int64_t{track.rect.left} + dx), Clamp32(int64_t{track.rect.top} + dy),
                      Clamp32(int64_t{track.rect.right} + dx), Clamp32(int64_t{track.rect.bottom} + dy));
}

bool xlsSheetObj::isResized() const {
  return track.tracking != 0 && (track.rect.right - track.rect.left != track.start.right - track.start.left ||
                                 track.rect.bottom - track.rect.top != track.start.bottom - track.start.top);
}

namespace {

// The edit's last step for the release point and its commit: a crop-mode
// resize cuts the picture, a turn joins the rotation, the tracking
// rectangle becomes the anchor (notified with `repaint`); the edit ends.
int32_t ReleaseTracking(xlsSheetObj& o, xlsPainter* painter, int32_t x, int32_t y, bool proportional,
                        int32_t repaint) {
  xlsObjTracking& track = o.track;
  // The release point is tracked while `placing` is still set, because that flag decides whether
  // trackDrag takes the rotation into account. It must be cleared only afterwards.
  o.trackTo(painter, x, y, proportional);
  track.placing = 0;
  int32_t changed = 0;
  if (track.tracking != 0) {
    if (track.cropMode != 0 && track.handle >= 0 && track.handle <= 7 && !(track.rect == track.start)) {
      // The picture stays where it is on the screen; the frame's new edges
      // cut it.
      KrShape* s = o.shape();
      if (s != nullptr && s->hasPictureSource()) {
        KrPictureFormat* format = s->picture();
        if (format != nullptr) {
          // Must run before the turn and the new anchor are applied: it relates the start frame to
          // the tracked one under the rotation and flips the object had during the drag.
          format->recropForFrame(track.start, track.rect, o.getRotation(), o.isFlippedH(), o.isFlippedV());
          const KrCropRect c = format->cropRect();
          // The computed crop is read back and stored again through setPictureCrop, which enforces
          // the limits on the cuts and drops the cached image.
          o.setPictureCrop(c.left, c.top, c.right, c.bottom);
        }
      }
    }
    // Both parts can be near 359, so the sum may pass a full turn; applyRotation wraps it, as in
    // 350 + 20 giving 10.
    if (track.rotationChange != 0) o.applyRotation(int64_t{o.getRotation()} + track.rotationChange);
    // An adjust handle changed the geometry live; the place stays.
    if (track.handle != 8 && track.adjustHandle == 0) o.applyTrackedRectWith(painter, track.rect, repaint);
    changed = 1;
  }
  o.dropTrackingImage();
  track.tracking = 0;
  track.armed = 0;
  track.rotationChange = 0;
  track.dragCount = 0;
  track.outOfRange = 0;
  track.adjustHandle = 0;
  for (int32_t& m : track.margins) m = 0;
  // The committed rectangle becomes the new start, so isMoved and isResized have nothing left to
  // compare and a following beginHandleDrag begins from the object's present place.
  track.start = track.rect;
  o.geometryChanged = 1;
  return changed;
}

}  // namespace

// A release without a press, or after a cancel, is ignored and returns 0. Otherwise the result
// tells whether the edit changed anything.
int32_t xlsSheetObj::finishTracking(xlsPainter* painter, int32_t x, int32_t y, bool proportional) {
  if (track.armed == 0) return 0;
  return ReleaseTracking(*this, painter, x, y, proportional, 1);
}

int32_t xlsSheetObj::endTracking(xlsSheetView* item, int32_t x, int32_t y, int32_t pointer, int32_t modifier,
                                 int32_t commit) {
  (void)pointer, (void)modifier;
  // A new object being placed enters the edit here on its bottom-right
  // handle; either way the release is the edit's last step and its commit.
  track.armed = 1;
  // Needs the start rectangle, press point and handle to be in place, since arming alone doesn't
  // set them. `commit` is passed on as the repaint argument. Without a view the painter is null,
  // and trackDrag then skips the grid limits and snapping.
  ReleaseTracking(*this, item != nullptr ? item->getPainter() : nullptr, x, y, false, commit);
  return 1;
}

void xlsSheetObj::cancelTracking() {
  // Moves, sizes and turns live in `track` until the release, so forgetting them is enough. An
  // adjust drag has already altered the shape, and the values saved at the press must be put back
  // before adjustHandle is cleared.
  if (track.adjustHandle > 0 && m_pShape != nullptr) {
    ShapeAdjustValues kept;
    m_pShape->getAdjustValues(&kept);
    std::copy(track.adjustBefore, track.adjustBefore + 10, kept.value);
    std::copy(track.adjustGivenBefore, track.adjustGivenBefore + 10, kept.given);
    m_pShape->setAdjustValues(kept);
    geometryChanged = 1;
    imageCached = 0;
  }
  track.adjustHandle = 0;
  track.pressed = 0;
  track.pressedInside = 0;
  dropTrackingImage();
  track.rect = track.start;
  track.tracking = 0;
  track.armed = 0;
  track.placing = 0;
  track.rotationChange = 0;
  track.dragCount = 0;
  track.outOfRange = 0;
}

// Takes 64 bits so that a rotation plus a change can't overflow before it is reduced. A negative
// remainder is lifted: -90 becomes 270 and 725 becomes 5. The object and its shape each keep the
// angle and are set together.
void xlsSheetObj::applyRotation(int64_t degrees) {
  int64_t d = degrees % 360;
  if (d < 0) d += 360;
  setRotation(static_cast<int32_t>(d));
  if (m_pShape != nullptr) m_pShape->m_nRotation = static_cast<int32_t>(d);
  dropTrackingImage();
  imageCached = 0;
}

bool xlsSheetObj::setPictureCrop(double left, double top, double right, double bottom) {
  KrShape* s = shape();
  if (s == nullptr || (!s->hasPictureSource() && pictureId == 0)) return false;
  KrPictureFormat* format = s->picture();
  if (format == nullptr) return false;
  double v[4] = {left, top, right, bottom};
  // Cuts are fractions of the picture. Negative ones are allowed down to -10 and place the frame
  // edge outside the picture; a NaN or infinite value becomes 0.
  for (double& d : v) d = std::isfinite(d) ? std::max(-10.0, std::min(0.99, d)) : 0.0;
  // The two sides of an axis leave at least 1 % of the picture: the side
  // that cut most gives way.
  for (int axis = 0; axis < 2; ++axis) {
    double& a = v[axis];
    double& b = v[axis + 2];
    // For left 0.7 and right 0.5 the excess is 0.21, so left drops to 0.49 and 0.01 of the width
    // remains. The other side is left alone.
    const double over = a + b - 0.99;
    if (over > 0) {
      if (a >= b) a -= over;
      else b -= over;
    }
  }
  // KrCropRect takes its sides as left, right, top, bottom, while `v` holds left, top, right,
  // bottom, hence the crossed indices.
  const KrCropRect c{1, v[0], v[2], v[1], v[3]};
  format->setCrop(&c);
  imageCached = 0;
  return true;
}

// The return value tells whether a crop is set, not whether the outputs were written: with a shape
// they are filled either way, without one they stay untouched.
bool xlsSheetObj::getPictureCrop(double* left, double* top, double* right, double* bottom) const {
  const KrShape* s = shape();
  if (s == nullptr) return false;
  const KrCropRect& c = const_cast<KrShape*>(s)->picture()->cropRect();
  *left = c.left, *top = c.top, *right = c.right, *bottom = c.bottom;
  return c.set != 0;
}

bool xlsSheetObj::getUncroppedRect(const KrRect& rect, KrRect* out) const {
  if (out == nullptr) return false;
  *out = rect;
  double l = 0, t = 0, r = 0, b = 0;
  // When the cuts of an axis reach 1 nothing of the picture is shown, and the division below would
  // fail. `out` then still holds the given rectangle, as it does when no crop is set.
  if (!getPictureCrop(&l, &t, &r, &b) || l + r >= 1 || t + b >= 1) return false;
  const double w = double{rect.right} - rect.left, h = double{rect.bottom} - rect.top;
  // A frame from 0 to 80 with a left cut of 0.2 gives a full width of 100. The centre shifts by
  // -10, from 40 to 30, so the whole picture runs from -20 to 80.
  const double fullW = w + (l + r) * w / (1 - (l + r)), fullH = h + (t + b) * h / (1 - (t + b));
  // The whole picture's centre lies off the shown part's by half the
  // difference of the two cuts of each axis, along the object's own axes.
  double dx = (r - l) * fullW / 2, dy = (b - t) * fullH / 2;
  if (isFlippedH()) dx = -dx;
  if (isFlippedV()) dy = -dy;
  double cx = 0, cy = 0;
  // Turned about the origin because this is an offset and not a point; the frame's centre is added
  // afterwards.
  Turn(getRotation(), 0, 0, dx, dy, &cx, &cy);
  cx += (double{rect.left} + rect.right) / 2;
  cy += (double{rect.top} + rect.bottom) / 2;
  auto at = [](double v) { return static_cast<int32_t>(std::clamp<double>(std::lround(v), INT32_MIN, INT32_MAX)); };
  *out = KrRect(at(cx - fullW / 2), at(cy - fullH / 2), at(cx + fullW / 2), at(cy + fullH / 2));
  return true;
}

// Copies the committed state, so a move, resize or turn still in progress isn't included. Adjust
// values are the exception, since trackAdjust writes them to the shape during the drag.
xlsObjGeometry xlsSheetObj::saveGeometry() const {
  xlsObjGeometry g;
  g.anchor = anchor;
  g.anchorKind = anchorKind;
  g.extWidth = extWidth;
  g.extHeight = extHeight;
  g.logicalWidth = m_nLogicalWidth;
  g.logicalHeight = m_nLogicalHeight;
  g.rotation = getRotation();
  g.flipH = isFlippedH() ? 1 : 0;
  g.flipV = isFlippedV() ? 1 : 0;
  // For a shape without a picture the crop fields keep the defaults of xlsObjGeometry;
  // restoreGeometry applies the same test before it writes a crop.
  if (m_pShape != nullptr && (m_pShape->hasPictureSource() || pictureId != 0)) {
    const KrCropRect& c = m_pShape->picture()->cropRect();
    g.cropSet = c.set;
    g.crop[0] = c.left, g.crop[1] = c.top, g.crop[2] = c.right, g.crop[3] = c.bottom;
  }
  if (m_pShape != nullptr) {
    ShapeAdjustValues v;
    m_pShape->getAdjustValues(&v);
    std::copy(v.value, v.value + 10, g.adjust);
    std::copy(v.given, v.given + 10, g.adjustGiven);
  }
  g.checked = control.checked;
  return g;
}

void xlsSheetObj::restoreGeometry(const xlsObjGeometry& g) {
  // Has to come first: cancelling an adjust drag writes the values from its press into the shape,
  // and done later that would overwrite the restored ones.
  cancelTracking();
  anchor = g.anchor;
  anchorKind = g.anchorKind;
  extWidth = g.extWidth;
  extHeight = g.extHeight;
  m_nLogicalWidth = g.logicalWidth;
  m_nLogicalHeight = g.logicalHeight;
  applyRotation(g.rotation);
  setFlips(g.flipH != 0, g.flipV != 0);
  if (m_pShape != nullptr) {
    m_pShape->m_bFlipH = g.flipH;
    m_pShape->m_bFlipV = g.flipV;
    if (m_pShape->hasPictureSource() || pictureId != 0) {
      const KrCropRect c{g.cropSet, g.crop[0], g.crop[2], g.crop[1], g.crop[3]};
      m_pShape->picture()->setCrop(&c);
      // The flag is written once more after setCrop, so that a snapshot taken without a crop
      // restores that state too and not just the four cuts.
      m_pShape->picture()->m_crop.set = g.cropSet;
    }
    ShapeAdjustValues v;
    m_pShape->getAdjustValues(&v);
    std::copy(g.adjust, g.adjust + 10, v.value);
    std::copy(g.adjustGiven, g.adjustGiven + 10, v.given);
    m_pShape->setAdjustValues(v);
  }
  control.checked = g.checked;
  geometryChanged = 1;
  imageCached = 0;
  // The old pixel rectangles no longer match the restored anchor; beginTracking or controlPress
  // supplies new ones.
  track.start = track.rect = KrRect(0, 0, 0, 0);
}

// Replaces the text with one run per paragraph, split at line feeds. An empty string gives one
// empty paragraph, and "a\n" gives two, the second empty.
void xlsSheetObj::setPlainText(const std::u16string& value) {
  text.paragraphs.clear();
  size_t from = 0;
  for (;;) {
    const size_t end = value.find(u'\n', from);
    xlsShapeParagraph paragraph;
    xlsShapeTextRun run;
    run.text = value.substr(from, end == std::u16string::npos ? std::u16string::npos : end - from);
    paragraph.runs.push_back(run);
    text.paragraphs.push_back(paragraph);
    // At the paragraph limit the loop ends and the rest of the text is dropped.
    if (end == std::u16string::npos || text.paragraphs.size() >= xlsShapeText::kMaxParagraphs) break;
    from = end + 1;
  }
  hasText = 1;
  imageCached = 0;
}

// ---- adjust handles ----

namespace {

// Brings a mirrored rectangle, as left by dragging an edge past its opposite, into left-to-right
// and top-to-bottom order for the adjust handles.
KrRect Normalised(const KrRect& r) {
  return KrRect(std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                std::max(r.top, r.bottom));
}

}  // namespace

int32_t xlsSheetObj::getAdjustHandleCount() const {
  // Pictures, lines, ink and charts show no geometry handles.
  if (m_pShape == nullptr || m_pShape->hasPictureSource() || pictureId != 0 || isLineShape() || isInk() ||
      isChart()) {
    return 0;
  }
  // Indices run from 1 to this count, because 0 in track.adjustHandle means that none is held. A
  // count of 0 without a shape is also what lets the callers use m_pShape after checking the index
  // against it.
  return std::max(0, std::min(8, m_pShape->adjustHandleCount()));
}

bool xlsSheetObj::getAdjustHandleCenter(const KrRect& rect, int32_t index, KrPoint* out) const {
  if (out == nullptr || index < 1 || index > getAdjustHandleCount()) return false;
  const KrRect r = Normalised(rect);
  KrPoint p;
  // The shape answers in its own unflipped, unturned frame; the flips and then the turn bring the
  // point to the screen. Flipped horizontally in a box from 0 to 100, a handle at 20 shows at 80.
  // trackAdjust undoes these steps in reverse.
  if (!m_pShape->adjustHandlePoint(r, index, &p)) return false;
  const double cx = (static_cast<double>(r.left) + r.right) / 2, cy = (static_cast<double>(r.top) + r.bottom) / 2;
  double x = p.x, y = p.y;
  if (isFlippedH()) x = 2 * cx - x;
  if (isFlippedV()) y = 2 * cy - y;
  Turn(getRotation(), cx, cy, x, y, &x, &y);
  *out = KrPoint(Clamp32(std::llround(x)), Clamp32(std::llround(y)));
  return true;
}

int32_t xlsSheetObj::hitAdjustHandle(const KrRect& rect, int32_t x, int32_t y) const {
  const int32_t count = getAdjustHandleCount();
  for (int32_t i = 1; i <= count; ++i) {
    KrPoint c;
    if (!getAdjustHandleCenter(rect, i, &c)) continue;
    // Reaches one pixel beyond the handle square, the same slack as in hitTestHandles.
    if (std::llabs(int64_t{x} - c.x) <= kHandleHalfSize + 1 && std::llabs(int64_t{y} - c.y) <= kHandleHalfSize + 1)
      return i;
  }
  return 0;
}

void xlsSheetObj::beginAdjustTracking(const KrRect& rect, int32_t index, int32_t x, int32_t y) {
  // Resets the edit, including adjustHandle, so it must precede the lines that set the handle.
  // With an index out of range the method stops after this, and the drag goes on as a move of the
  // whole object.
  beginTracking(rect, 9, x, y);
  if (index < 1 || index > getAdjustHandleCount()) return;
  ShapeAdjustValues v;
  m_pShape->getAdjustValues(&v);
  // The values at the press serve twice: cancelTracking puts them back, and trackAdjust compares
  // against them to tell whether anything has changed.
  std::copy(v.value, v.value + 10, track.adjustBefore);
  std::copy(v.given, v.given + 10, track.adjustGivenBefore);
  track.adjustHandle = index;
  track.adjustPoint = KrPoint(x, y);
}

int32_t xlsSheetObj::trackAdjust(int32_t x, int32_t y) {
  if (m_pShape == nullptr) return 0;
  const KrRect r = Normalised(track.start);
  const double cx = (static_cast<double>(r.left) + r.right) / 2, cy = (static_cast<double>(r.top) + r.bottom) / 2;
  // The pointer in the shape's own frame: turned back, then unflipped.
  double px = 0, py = 0;
  Turn(-getRotation(), cx, cy, x, y, &px, &py);
  if (isFlippedH()) px = 2 * cx - px;
  if (isFlippedV()) py = 2 * cy - py;
  track.adjustPoint = KrPoint(Clamp32(std::llround(px)), Clamp32(std::llround(py)));
  // Changes the shape itself during the drag, so the cached image is dropped at once and the
  // release has no geometry left to commit.
  if (m_pShape->applyAdjustHandle(r, track.adjustHandle, track.adjustPoint) != 0) {
    geometryChanged = 1;
    imageCached = 0;
  }
  ShapeAdjustValues v;
  m_pShape->getAdjustValues(&v);
  // Compared with the press and not with the last move, so dragging the handle back to its old
  // values counts as no change. The `given` flags count as well as the numbers.
  track.tracking = (!std::equal(v.value, v.value + 10, track.adjustBefore) ||
                    !std::equal(v.given, v.given + 10, track.adjustGivenBefore))
                       ? 1
                       : 0;
  return track.tracking;
}

// ---- form controls ----

bool xlsSheetObj::isClickableControl() const {
  return control.kind == xlsControlState::kButton || control.kind == xlsControlState::kCheckBox ||
         control.kind == xlsControlState::kOptionButton;
}

void xlsSheetObj::controlPress(const KrRect& rect, int32_t x, int32_t y) {
  // Ends any edit and clears an earlier press. The edit also stays unarmed, so trackTo does
  // nothing while a control is held.
  cancelTracking();
  track.rect = track.start = rect;
  track.tracking = 0;
  track.pressed = 1;
  track.pressedInside = 0;
  // Needs `pressed` set and `pressedInside` at 0: a press on the body then registers as a change
  // and drops the cached image of the released look.
  controlMove(x, y);
}

// Returns true only when the pointer crosses the control's outline while it is held, which is when
// its look has to be drawn again.
bool xlsSheetObj::controlMove(int32_t x, int32_t y) {
  if (track.pressed == 0) return false;
  const uint8_t inside = hitTestBody(track.rect, x, y) ? 1 : 0;
  if (inside == track.pressedInside) return false;
  track.pressedInside = inside;
  // The look changes between pressed and released: not from a kept image.
  imageCached = 0;
  return true;
}

// The release point decides: leaving the control and coming back still clicks, while letting go
// outside returns 0. The checked state isn't touched here; that is the work of clickControl.
int32_t xlsSheetObj::controlRelease(int32_t x, int32_t y) {
  if (track.pressed == 0) return 0;
  controlMove(x, y);
  const int32_t clicked = track.pressedInside != 0 ? 1 : 0;
  if (track.pressedInside != 0) imageCached = 0;
  track.pressed = 0;
  track.pressedInside = 0;
  return clicked;
}

void xlsSheetObj::clickControl() {
  if (control.kind == xlsControlState::kCheckBox) {
    // Any state other than 1 turns into 1, so the box alternates between 0 and 1 from the first
    // click on.
    control.checked = control.checked == 1 ? 0 : 1;
  } else if (control.kind == xlsControlState::kOptionButton) {
    xlsSheetObjList* list = m_pSheet != nullptr ? m_pSheet->getObjects() : nullptr;
    // All option buttons in the sheet's object list act as one group. Those that were checked also
    // lose their cached image, as their look changes. Without a sheet just this button is set.
    for (int32_t i = 0; list != nullptr && i < list->count(); ++i) {
      xlsSheetObj* o = list->at(i);
      if (o != nullptr && o != this && o->control.kind == xlsControlState::kOptionButton) {
        if (o->control.checked != 0) o->imageCached = 0;
        o->control.checked = 0;
      }
    }
    control.checked = 1;
  }
  imageCached = 0;
}
