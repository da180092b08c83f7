/*
 * Edits outline polygons and brings a list of them into the state the face builder works from. The
 * order inside prepare() matters: repeated points go first, because they would give zero turns at
 * a corner, then holes get their depth, and the orientation step reads that depth to choose each
 * polygon's direction. Two flags on the list let the duplicate and orientation steps run only
 * once, so contours have to be added before prepare() is called. The list owns its contours and
 * deletes them.
 */
#include "graphics/shape/ShapeContourList.h"

#include <cstring>

#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"

bool ShapeContour::addPoint(const KrPoint& p) { return m_points.append(p); }

// The remaining points are gathered in a second array that replaces the first only when complete,
// so a failed append leaves the contour unchanged. An index out of range is ignored.
void ShapeContour::removePoint(int32_t index) {
  int32_t n = count();
  if (index < 0 || index >= n) return;
  KrTypedArray<KrPoint> kept;
  for (int32_t i = 0; i < n; ++i) {
    if (i != index && !kept.append(at(i))) return;
  }
  m_points = kept;
}

bool ShapeContour::removeDuplicatePoints() {
  // Compacted in place: a point equal to the one kept before it goes; then
  // the wrap from the last point to the first drops first points while they
  // equal the last one, as a closing repeat does; a single point equals
  // itself across the wrap and the contour empties.
  int32_t n = count();
  if (n == 0) return false;
  KrPoint* p = m_points.elementAt(0);
  int32_t w = 1;
  for (int32_t i = 1; i < n; ++i) {
    if (p[i].x == p[w - 1].x && p[i].y == p[w - 1].y) continue;
    p[w++] = p[i];
  }
  // For A A B C A the loop above leaves A B C A; the wrap then drops the leading A and the contour
  // ends as B C A.
  int32_t first = 0;
  while (w - first > 1 && p[first].x == p[w - 1].x && p[first].y == p[w - 1].y) ++first;
  int32_t kept = w - first;
  if (kept == 1) kept = 0;
  if (first > 0) std::memmove(p, p + first, size_t(kept) * sizeof(KrPoint));
  m_points.resize(uint32_t(kept) * uint32_t(sizeof(KrPoint)));
  return kept != n;
}

void ShapeContour::reverse() {
  int32_t n = count();
  for (int32_t i = 0; i < n / 2; ++i) {
    // This has to be a copy: at() returns a reference into the array, and the next statement
    // overwrites that element.
    KrPoint t = at(i);
    *m_points.elementAt(static_cast<uint32_t>(i)) = at(n - 1 - i);
    *m_points.elementAt(static_cast<uint32_t>(n - 1 - i)) = t;
  }
}

void ShapeContour::trim() {
  const uint32_t bytes = m_points.size();
  if (m_points.capacity() == bytes) return;
  KrTypedArray<KrPoint> exact;
  if (bytes != 0) {
    if (!exact.resizeExact(bytes)) return;
    std::memcpy(exact.data(), m_points.data(), bytes);
  }
  m_points = exact;
}

// The rightmost vertex lies on the polygon's hull, so the turn there tells the direction of the
// whole outline. The first one wins a tie, points at x -32767 or below are passed over, and -1
// means none was found.
int32_t ShapeContour::indexOfMaxX() const {
  int32_t best = -1;
  for (int32_t i = 0; i < count(); ++i) {
    if (at(i).x > -32767 && (best < 0 || at(i).x > at(best).x)) best = i;
  }
  return best;
}

void ShapeContour::draw(KrPainter* painter, const KrPoint& offset) const {
  if (painter == nullptr || count() == 0) return;
  KrPen pen(1, 1, 0x000000);
  KrPen* old = painter->selectPen(&pen);
  KrTypedArray<KrPoint> moved;
  for (int32_t i = 0; i < count(); ++i) {
    KrPoint p = at(i);
    p += offset;
    if (!moved.append(p)) break;
    painter->frameRect(p.x - 2, p.y - 2, p.x + 2, p.y + 2);
  }
  if (moved.count() > 1) painter->drawPolyline(moved.elementAt(0), moved.count());
  painter->selectPen(old);
}

ShapeContourList::~ShapeContourList() {
  for (uint32_t i = 0; i < m_contours.count(); ++i) delete *m_contours.elementAt(i);
  m_contours = KrTypedArray<ShapeContour*>();
}

bool ShapeContourList::add(ShapeContour* contour) {
  if (contour == nullptr) return false;
  if (!m_contours.append(contour)) {
    delete contour;
    return false;
  }
  contour->trim();
  return true;
}

void ShapeContourList::addChild(ShapeContour*, ShapeContour* hole) {
  if (hole != nullptr) ++hole->m_nDepth;
}

bool ShapeContourList::removeDuplicatePoints() {
  if (m_bDuplicatesRemoved) return false;
  m_bDuplicatesRemoved = true;
  bool changed = false;
  // The call stands left of the || so that it runs for each contour, even after one has already
  // changed.
  for (int32_t i = 0; i < count(); ++i) changed = at(i)->removeDuplicatePoints() || changed;
  return changed;
}

int32_t ShapeContourList::orientationAt(const ShapeContour& c, int32_t start, int32_t stop) {
  int32_t n = c.count();
  if (n < 3 || start == stop || start < 0 || start >= n) return 0;
  if (stop == -1) stop = start;
  int32_t i = start;
  for (;;) {
    const KrPoint& p = c.at(c.prevIndex(i));
    const KrPoint& q = c.at(i);
    const KrPoint& r = c.at(c.nextIndex(i));
    // Cross product of the edges to the previous and next points, in doubles so that integers
    // can't overflow. For the square (0,0) (10,0) (10,10) (0,10) at (10,0) it is -10 * 10 - 0 =
    // -100, which returns 1.
    double z = (double(p.x) - q.x) * (double(r.y) - q.y) - (double(p.y) - q.y) * (double(r.x) - q.x);
    if (z != 0) return z < 0 ? 1 : -1;
    i = (i + 1) % n;
    if (i == stop) return 0;
  }
}

int32_t ShapeContourList::outerOrientation() const {
  int32_t winner = -1, index = -1, bestX = 0;
  for (int32_t i = 0; i < count(); ++i) {
    int32_t k = at(i)->indexOfMaxX();
    if (k < 0) continue;
    if (winner < 0 || at(i)->at(k).x > bestX) {
      winner = i;
      index = k;
      bestX = at(i)->at(k).x;
    }
  }
  return winner < 0 ? 0 : orientationAt(*at(winner), index, -1);
}

bool ShapeContourList::fixOrientations() {
  if (m_bOrientationsFixed) return true;
  bool ok = true;
  for (int32_t i = 0; i < count(); ++i) {
    ShapeContour* c = at(i);
    int32_t o = c->count() > 0 ? orientationAt(*c, c->indexOfMaxX(), -1) : 0;
    // No turn was found, or no usable vertex (index -1 also gives 0). The contour is left as it
    // runs but marked open, so the side walls omit its closing edge.
    if (o == 0) {
      c->m_bClosed = false;
      ok = false;
    } else if ((o == 1) == (c->m_nDepth % 2 == 0)) {
      // Reached when an even depth runs at +1 or an odd depth at -1; reversing the points flips
      // the sign.
      c->reverse();
    }
  }
  m_bOrientationsFixed = true;
  return ok;
}

bool ShapeContourList::prepare() {
  removeDuplicatePoints();
  // The holes are found by position, so the outer outline must be added first and its holes
  // straight after it.
  if (count() > 1) {
    if (m_nPreset == 23 || m_nPreset == 319) addChild(at(0), at(1));
    if (m_nPreset == 57) {
      addChild(at(0), at(1));
      if (count() > 2) addChild(at(0), at(2));
    }
  }
  return fixOrientations();
}

void ShapeContourList::draw(KrPainter* painter, const KrPoint& offset) const {
  for (int32_t i = 0; i < count(); ++i) at(i)->draw(painter, offset);
}
