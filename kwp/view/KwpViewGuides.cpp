// Drawing aids of object drags that look at the other objects: the guide
// lines shown where an edge or the centre of the moving selection lines up
// exactly with one of another object or of the page, and the snapping of
// moved and resized edges to nearby lines of other objects or the page.
// Everything here is in screen pixels.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "common/geometry/KrGeometry.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/caret/KwpViewEnv.h"

namespace {

// The sum is formed in 64 bits so that two large coordinates cannot overflow. Division truncates
// toward zero, so -3 and 0 give -1, not -2. Every centre that is compared in these functions comes
// from here, which makes equal spans yield equal centres and keeps the exact tests meaningful.
int32_t midpoint(int32_t a, int32_t b) { return static_cast<int32_t>((static_cast<int64_t>(a) + b) / 2); }

// The pointer-following point of a rectangle for a grabbed handle; false
// for a code that grabs no edge.
bool handleEdges(int32_t code, bool* left, bool* right, bool* top, bool* bottom) {
  *left = code == 2 || code == 6 || code == 9;
  *right = code == 3 || code == 7 || code == 8;
  *top = code == 4 || code == 6 || code == 7;
  *bottom = code == 5 || code == 8 || code == 9;
  // The four flags are written even when the answer is false, all of them false in that case.
  // Codes 2 to 5 grab one edge and 6 to 9 a corner, for example 8 the right and bottom edges
  // together.
  return code >= 2 && code <= 9;
}

// One axis of a snap: the moving lines (low edge, high edge, centre) and
// the target's; the pairs are tried in order and each taken pair sets the
// tolerance for the later ones. Answers whether the axis was aligned or
// shifted; *shift the signed move (target line minus moving line).
struct AxisLines {
  // All three values lie on one axis: top, bottom and their middle for y, or left, right and their
  // middle for x. low is expected not to exceed high.
  int32_t low, high, centre;
};

// Exact alignment wins over any shift: it answers true with a zero shift, so true does not mean
// that something has to move. A pair takes part only if its moving line is really moving, which is
// how a resize leaves the fixed edge out.
bool snapAxis(const AxisLines& s, const AxisLines& t, bool centreMode, bool lowMoves, bool highMoves,
              int32_t* tolerance, int32_t* shift) {
  *shift = 0;
  bool taken = false;
  auto tryPair = [&](bool moves, int32_t moving, int32_t target) {
    if (!moves) return;
    const int64_t d = static_cast<int64_t>(target) - moving;
    // The strict comparison lets the earlier of two equally distant pairs win, and a tolerance of
    // 0 permits no shift at all. With tolerance 5, a pair 4 apart is taken, another 4 apart is
    // ignored, and one 3 apart replaces the first.
    if (std::llabs(d) < *tolerance) {
      *tolerance = static_cast<int32_t>(std::llabs(d));
      *shift = static_cast<int32_t>(d);
      taken = true;
    }
  };
  if (centreMode) {
    // The centre is a moving line only when both edges move. While a single edge is dragged, only
    // that edge itself is compared with the target's centre.
    const bool centreMoves = lowMoves && highMoves;
    if ((centreMoves && (s.centre == t.centre || s.centre == t.low || s.centre == t.high)) ||
        (lowMoves && s.low == t.centre) || (highMoves && s.high == t.centre)) {
      return true;
    }
    tryPair(centreMoves, s.centre, t.centre);
    tryPair(centreMoves, s.centre, t.low);
    tryPair(centreMoves, s.centre, t.high);
    tryPair(lowMoves, s.low, t.centre);
    tryPair(highMoves, s.high, t.centre);
  }
  if ((lowMoves && (s.low == t.low || s.low == t.high)) || (highMoves && (s.high == t.high || s.high == t.low))) {
    *shift = 0;
    return true;
  }
  tryPair(lowMoves, s.low, t.low);
  tryPair(lowMoves, s.low, t.high);
  tryPair(highMoves, s.high, t.high);
  tryPair(highMoves, s.high, t.low);
  return taken;
}

}  // namespace

// Fills alignTargets, which the guide and snap methods read, so it has to run before them and
// again when the page or the selection changes. With no document or page the list is left empty,
// and the readers then fall back to the page alone. The result is 0 on every path.
int32_t KwpView::collectGuideTargets(KwpPage* page) {
  alignTargets.clear(false);
  if (m_pDoc == nullptr || page == nullptr) return 0;
  KwpFrameList* list = page->getFloatingRing();
  for (KwpFrame* f = list != nullptr ? list->last() : nullptr; f != nullptr; f = list->prev(f)) {
    // Selected frames are left out because they move with the drag and would line up with
    // themselves.
    if (f->getPage() == page && m_pDoc->m_selFrames.findNode(f) == nullptr) alignTargets.append(f);
  }
  KwpObjRing connectors;
  // Connectors attached to the selection are dropped too, since they are gathered from the
  // selected frames and are not independent things to align with.
  collectAttachedConnectors(&m_pDoc->m_selFrames, &connectors);
  alignTargets.removeAll(&connectors);
  connectors.clear(false);
  return 0;
}

// Expects p1 to be the left or upper end and p2 the other. The test is exact, and a miss leaves
// both points alone. On a hit the line is only ever lengthened: a line from x 50 to 150 on a page
// from 100 to 700 becomes 50 to 700.
bool KwpView::matchPageGuide(KrPoint* p1, KrPoint* p2, const KrRect& page, bool horizontal) const {
  if (horizontal) {
    const int32_t y = p1->y;
    if (y != page.top && y != page.bottom && y != midpoint(page.top, page.bottom)) return false;
    p1->x = std::min(p1->x, page.left);
    p2->x = std::max(p2->x, page.right);
    return true;
  }
  const int32_t x = p1->x;
  if (x != page.left && x != page.right && x != midpoint(page.left, page.right)) return false;
  p1->y = std::min(p1->y, page.top);
  p2->y = std::max(p2->y, page.bottom);
  return true;
}

bool KwpView::matchObjectGuides(KrPoint* p1, KrPoint* p2, bool horizontal) {
  // A horizontal guide stands at a y and runs along x; a vertical one the
  // other way round.
  const int32_t at = horizontal ? p1->y : p1->x;
  // These references alias the caller's points, so one piece of code serves both directions. They
  // are written only after a match, at the end, which leaves the points untouched when the answer
  // is false.
  int32_t& from = horizontal ? p1->x : p1->y;
  int32_t& to = horizontal ? p2->x : p2->y;
  bool matched = false;
  int32_t start = from, end = to;
  auto meet = [&](const KrRect& r) {
    const int32_t lo = horizontal ? r.top : r.left, hi = horizontal ? r.bottom : r.right;
    // Equality to the pixel is required, so an edge one pixel away shows no guide. That is why a
    // guide goes together with a snap that has just closed the gap.
    if (at != lo && at != hi && at != midpoint(lo, hi)) return;
    matched = true;
    start = std::min(horizontal ? r.left : r.top, from);
    end = std::max(to, horizontal ? r.right : r.bottom);
  };
  for (KwpObjNode* n = alignTargets.firstNode(); n != nullptr; n = alignTargets.nextNode(n)) {
    KwpFrame* o = n->item;
    if (o == nullptr || o->getPage() == nullptr) continue;
    // The rectangle is rotated in document units first and then converted with the target's own
    // page, so that targets are compared as they stand on the screen.
    KrRect b = KrGeometry::rotate(o->m_rect, NormalizeAngle360(o));
    docToScreenRect(o->getPage(), &b);
    meet(b);
  }
  // The current page is tested in addition to the objects, so its edges and centre lines still
  // give guides when there are alignment targets.
  if (KwpPage* page = getCurrentPage(0)) {
    KrRect r(0, 0, page->getWidth(), page->getHeight());
    docToScreenRect(page, &r);
    meet(r);
  }
  if (!matched) return false;
  from = start;
  to = end;
  return true;
}

// Expects the rectangle in screen pixels at its present drag position. Results go to pendingRects,
// with pendingRectCount as their number. The count is reset before the page lookup, so a missing
// page leaves no guides from the previous step.
void KwpView::computeGuides(const KrRect& rect) {
  if (getOption(21) == 0) return;
  pendingRectCount = 0;
  const bool edges = getOption(22) != 0, centres = getOption(23) != 0;
  const int32_t l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  const int32_t cx = midpoint(l, r), cy = midpoint(t, b);
  KrRect pageRect;
  // With no targets the page rectangle is worked out once here and reused for up to six candidate
  // lines.
  const bool pageOnly = alignTargets.firstNode() == nullptr;
  if (pageOnly) {
    KwpPage* page = getCurrentPage(0);
    if (page == nullptr) return;
    pageRect = KrRect(0, 0, page->getWidth(), page->getHeight());
    docToScreenRect(page, &pageRect);
  }
  // The end points are taken by value, so the matchers can stretch them without changing the
  // rectangle's own corners. The first argument ends up in the stored guide and is 1 for centre
  // lines and 0 for edges.
  auto candidate = [&](int32_t centre, KrPoint p1, KrPoint p2, bool horizontal) {
    // Tested before anything is stored, because pendingRects holds at most kMaxGuides entries;
    // further matches are dropped.
    if (pendingRectCount >= kMaxGuides) return;
    const bool hit = pageOnly ? matchPageGuide(&p1, &p2, pageRect, horizontal)
                              : matchObjectGuides(&p1, &p2, horizontal);
    if (hit) pendingRects[pendingRectCount++] = KwpGuide{centre, p1.x, p1.y, p2.x, p2.y};
  };
  if (edges) {
    candidate(0, KrPoint(l, t), KrPoint(r, t), true);
    candidate(0, KrPoint(l, b), KrPoint(r, b), true);
  }
  if (centres) candidate(1, KrPoint(l, cy), KrPoint(r, cy), true);
  if (edges) {
    candidate(0, KrPoint(l, t), KrPoint(l, b), false);
    candidate(0, KrPoint(r, t), KrPoint(r, b), false);
  }
  if (centres) candidate(1, KrPoint(cx, t), KrPoint(cx, b), false);
}

// Compares one moving rectangle with one target, both in screen pixels. The shift is added to
// *point, so the caller's earlier value is kept and corrected rather than replaced. When the
// answer is false both shifts are 0 and neither *s nor *point has changed.
bool KwpView::snapToTarget(KwpPage*, KrRect* s, int32_t left, int32_t top, int32_t right, int32_t bottom,
                           int32_t tolerance, bool resizeMode, bool apply, KrPoint* point, bool centreMode) {
  if (s == nullptr || point == nullptr) return false;
  bool movesL = true, movesR = true, movesT = true, movesB = true;
  // In a resize the grabbed handle, read from the view environment, decides which edges move. A
  // code without edges ends the snap here.
  if (resizeMode && !handleEdges(KwpViewEnv::current().anchorCode, &movesL, &movesR, &movesT, &movesB)) return false;
  int32_t tol = tolerance;
  int32_t dy = 0, dx = 0;
  // Both axes use the same tol, y first. After a y shift of 3 pixels, x can shift only by less
  // than 3.
  const bool y = snapAxis({s->top, s->bottom, midpoint(s->top, s->bottom)}, {top, bottom, midpoint(top, bottom)},
                          centreMode, movesT, movesB, &tol, &dy);
  const bool x = snapAxis({s->left, s->right, midpoint(s->left, s->right)}, {left, right, midpoint(left, right)},
                          centreMode, movesL, movesR, &tol, &dx);
  point->x += dx;
  point->y += dy;
  // In a move all four edges shift and the size stays. In a resize only the grabbed edges follow:
  // with handle 3 the right edge at 198 snaps to a target edge at 200 and the left one stays, so
  // the width grows by 2.
  if (apply) {
    if (movesL) s->left += dx;
    if (movesR) s->right += dx;
    if (movesT) s->top += dy;
    if (movesB) s->bottom += dy;
  }
  return x || y;
}

// delta goes in as the pixel offset of the drag and comes out corrected by the snap. True can also
// mean that the selection was already aligned and delta is unchanged.
bool KwpView::snapMoveToObjects(KwpObjRing* ring, bool resizeMode, KrPoint* delta, bool apply,
                                 KwpPage* onto) {
  if (getOption(21) == 0 || getOption(10) == 0 || ring == nullptr || delta == nullptr) return false;
  KwpFrame* first = ring->firstItem();
  if (first == nullptr || first->getPage() == nullptr) return false;
  // Integer division, and the later comparison is strict: a setting of 10 gives 3, so gaps of up
  // to 2 pixels close. A setting below 3 gives 0, and only exact alignment counts.
  const int32_t tolerance = static_cast<int32_t>(getOption(12)) / 3;
  // When the drag is over another page, the selection's bounds are converted with that page
  // instead of the one it came from.
  KwpPage* page = onto != nullptr ? onto : first->getPage();
  KrRect s;
  ring->getBounds(&s, 2, false);
  docToScreenRect(page, &s);
  s.offset(delta->x, delta->y);
  if (alignTargets.firstNode() == nullptr) {
    KrRect r(0, 0, page->getWidth(), page->getHeight());
    docToScreenRect(page, &r);
    return snapToTarget(page, &s, r.left, r.top, r.right, r.bottom, tolerance, resizeMode, apply, delta, true);
  }
  for (KwpObjNode* n = alignTargets.firstNode(); n != nullptr; n = alignTargets.nextNode(n)) {
    KwpFrame* o = n->item;
    if (o == nullptr || o->getPage() == nullptr) continue;
    KrRect b = KrGeometry::rotate(o->m_rect, NormalizeAngle360(o));
    docToScreenRect(o->getPage(), &b);
    // The first target that aligns or snaps ends the search, even if a later one is nearer, so the
    // order of alignTargets matters.
    if (snapToTarget(o->getPage(), &s, b.left, b.top, b.right, b.bottom, tolerance, resizeMode, apply, delta, true))
      return true;
  }
  return false;
}

// rect is in document units of the given page. It is converted to pixels for the snap and written
// back only on success, so an unsnapped rectangle never goes through the two conversions.
bool KwpView::snapResizeToObjects(KwpPage* page, KrRect* rect) {
  if (getOption(21) == 0 || getOption(10) == 0 || page == nullptr || rect == nullptr || m_pDoc == nullptr ||
      m_pDoc->m_selFrames.firstNode() == nullptr)
    return false;
  const int32_t tolerance = static_cast<int32_t>(getOption(12)) / 3;
  KrRect s = *rect;
  docToScreenRect(page, &s);
  // Needed only because snapToTarget demands a point; the result of a resize is read from s.
  KrPoint point(0, 0);
  bool snapped = false;
  if (alignTargets.firstNode() == nullptr) {
    KrRect r(0, 0, page->getWidth(), page->getHeight());
    docToScreenRect(page, &r);
    snapped = snapToTarget(page, &s, r.left, r.top, r.right, r.bottom, tolerance, true, true, &point, true);
  } else {
    for (KwpObjNode* n = alignTargets.firstNode(); n != nullptr && !snapped; n = alignTargets.nextNode(n)) {
      KwpFrame* o = n->item;
      if (o == nullptr || o->getPage() == nullptr) continue;
      KrRect b = KrGeometry::rotate(o->m_rect, NormalizeAngle360(o));
      docToScreenRect(o->getPage(), &b);
      snapped = snapToTarget(page, &s, b.left, b.top, b.right, b.bottom, tolerance, true, true, &point, true);
    }
  }
  if (!snapped) return false;
  screenToDocRect(page, &s);
  *rect = s;
  return true;
}

// The offset is measured from the press point and applied to the selection's bounds, not added up
// from step to step, so the frames must still be at their starting place while this runs.
void KwpView::guideMoveStep(const KrPoint& point) {
  if (getOption(21) == 0 || m_pDoc == nullptr) return;
  KwpFrame* first = m_pDoc->m_selFrames.firstItem();
  if (first == nullptr || first->getPage() == nullptr) return;
  KrRect r;
  m_pDoc->m_selFrames.getBounds(&r, 2, false);
  docToScreenRect(first->getPage(), &r);
  const KrPoint& press = KwpViewEnv::current().pressPoint;
  r.offset(point.x - press.x, point.y - press.y);
  computeGuides(r);
}
