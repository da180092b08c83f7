// Drawing aids of object drags: the grid centred on the page that moved and
// resized edges snap to, and the limit that keeps a moved selection, with
// the outline of its rotated objects, on its page.
#include <cstdint>
#include <cstdlib>

#include "common/geometry/KrGeometry.h"
#include "common/geometry/KrMath.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/caret/KwpViewEnv.h"

namespace {

// The grid line at or below v (g) and the next one (n), lines at
// origin + k * step; the first line considered is the origin's, so a value
// below it takes g = origin. Answers false when v lies on a line above the
// origin. Computed directly rather than walked, so that far coordinates
// cost nothing.
bool gridLines(int64_t v, int64_t origin, int64_t step, int64_t* g, int64_t* n) {
  // A value exactly on the origin line also comes here, so snapAxis answers 1 for it with a shift
  // of 0.
  if (v < origin + step) {
    *g = origin;
  } else {
    const int64_t k = (v - origin) / step;
    if ((v - origin) % step == 0) return false;
    *g = origin + k * step;
  }
  *n = *g + step;
  return true;
}

// Moves *v to the nearer grid line and answers 0 for no snap, 1 for line g or 2 for the next line;
// *delta gets the signed shift.
int32_t snapAxis(int32_t* v, int32_t step, int32_t pageSize, int32_t farEdge, int32_t* delta) {
  // Cleared before the early exits, so a caller that adds the shift adds nothing when there was no
  // snap.
  if (delta != nullptr) *delta = 0;
  if (step < 1 || v == nullptr || *v < 1) return 0;
  const int64_t origin = (static_cast<int64_t>(pageSize) % (2 * static_cast<int64_t>(step))) / 2;
  int64_t g = 0, n = 0;
  if (!gridLines(*v, origin, step, &g, &n)) return 0;
  const int64_t a = n - *v, b = *v - g;
  int64_t d;
  int32_t answer;
  // With those lines, 620 has a = 180 and b = 120 and goes back to 500. Below the origin b is
  // negative, so 50 moves forward to 200.
  if (a > b) {
    d = -b;
    *v = static_cast<int32_t>(g);
    answer = 1;
  } else if (static_cast<int64_t>(farEdge) + a <= pageSize) {
    // Ties come here too. From 700 the shift is 100, taken only if the far edge plus 100 stays
    // within the page size; otherwise the value drops back to 500.
    d = a;
    *v = static_cast<int32_t>(n);
    answer = 2;
  } else {
    d = -b;
    *v = static_cast<int32_t>(g);
    answer = 1;
  }
  if (delta != nullptr) *delta = static_cast<int32_t>(d);
  return answer;
}

}  // namespace

int32_t KwpView::gridStep() {
  // A zero option is replaced in the stored settings as well, which keeps the step above zero; 2
  // gives a step of 113.
  if (getOption(12) == 0) setOption(12, 2);
  return KrMulDiv(static_cast<int32_t>(getOption(12)), 14400, 254);
}

int32_t KwpView::snapToGridX(const KwpPage* page, int32_t* x, int32_t step, const KrRect& rect,
                             int32_t* delta) const {
  if (page == nullptr) return 0;
  return snapAxis(x, step, page->getWidth(), rect.right, delta);
}

int32_t KwpView::snapToGridY(const KwpPage* page, int32_t* y, int32_t step, const KrRect& rect,
                             int32_t* delta) const {
  if (page == nullptr) return 0;
  return snapAxis(y, step, page->getHeight(), rect.bottom, delta);
}

// Answers 1 even when nothing moved; 0 means a null argument or, when resizing, an anchor code
// outside 2 to 9.
int32_t KwpView::snapRectToGrid(const KwpPage* page, KrRect* rect, bool moveMode) {
  if (page == nullptr || rect == nullptr) return 0;
  const int32_t step = gridStep();
  const int32_t code = KwpViewEnv::current().anchorCode;
  KrPoint p;
  if (moveMode) {
    p = KrPoint(rect->left, rect->top);
  } else {
    switch (code) {
      // The 0 marks an axis this handle does not drag: snapAxis refuses values below 1, so that
      // axis stays put.
      case 2: p = KrPoint(rect->left, 0); break;
      case 3: p = KrPoint(rect->right, 0); break;
      case 4: p = KrPoint(0, rect->top); break;
      case 5: p = KrPoint(0, rect->bottom); break;
      case 6: p = KrPoint(rect->left, rect->top); break;
      case 7: p = KrPoint(rect->right, rect->top); break;
      case 8: p = KrPoint(rect->right, rect->bottom); break;
      case 9: p = KrPoint(rect->left, rect->bottom); break;
      default: return 0;
    }
  }
  int32_t dx = 0, dy = 0;
  const int32_t rx = snapToGridX(page, &p.x, step, *rect, &dx);
  // Both axes are snapped before the rectangle changes, so both far-edge tests see its original
  // edges.
  const int32_t ry = snapToGridY(page, &p.y, step, *rect, &dy);
  if (rx != 0) {
    if (moveMode) {
      // The opposite edge takes the same shift, so a move keeps the size.
      rect->left = p.x;
      rect->right += dx;
    } else if (code == 2 || code == 6 || code == 9) {
      rect->left += dx;
    } else {
      rect->right += dx;
    }
  }
  if (ry != 0) {
    if (moveMode) {
      rect->top = p.y;
      rect->bottom += dy;
    } else if (code == 5 || code == 8 || code == 9) {
      rect->bottom += dy;
    } else {
      rect->top += dy;
    }
  }
  return 1;
}

// Limits *delta in screen units; each object starts from the delta the ones before it left.
void KwpView::keepMoveOnPage(KwpObjRing* ring, KrPoint* delta, const KwpPage* onto) const {
  if (ring == nullptr || delta == nullptr) return;
  int64_t dx = delta->x, dy = delta->y;
  for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
    const KwpFrame* f = n->item;
    if (f == nullptr || f->m_pPage == nullptr) continue;
    const KwpPage* on = onto != nullptr ? onto : f->m_pPage;
    KrRect page(0, 0, on->getWidth(), on->getHeight());
    docToScreenRect(on, &page);
    // The frame's page coordinates are mapped through the destination page, as if it already lay
    // there.
    KrRect r = f->m_rect;
    docToScreenRect(on, &r);
    KrPoint c[4];
    const KrPoint centre = r.center();
    RotateRectCorners(NormalizeAngle360(f), centre.x, centre.y, r.left, r.top, r.right, r.bottom, c);
    int64_t minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (const KrPoint& p : c) {
      minX = p.x < minX ? p.x : minX;
      maxX = p.x > maxX ? p.x : maxX;
      minY = p.y < minY ? p.y : minY;
      maxY = p.y > maxY ? p.y : maxY;
    }
    // Half the difference between the rotated outline and the plain rectangle, negative where the
    // outline is narrower: 100 by 40 turned by 90 degrees gives ox = -30 and oy = 30.
    const int64_t ox = ((maxX - minX) - std::llabs(static_cast<int64_t>(r.right) - r.left)) / 2;
    const int64_t oy = ((maxY - minY) - std::llabs(static_cast<int64_t>(r.bottom) - r.top)) / 2;
    if (r.left + dx < page.left + ox) {
      // With page.left 10, ox -30 and r.left 50, a dx of -100 becomes -70: the rectangle's left
      // lands on -20, the outline's on 10.
      dx = page.left + ox - r.left;
    } else if (r.right + dx > page.right - ox) {
      dx = page.right - ox - r.right;
    }
    if (r.top + dy < page.top + oy) {
      dy = page.top + oy - r.top;
    } else if (r.bottom + dy > page.bottom - oy) {
      dy = page.bottom - oy - r.bottom;
    }
  }
  // The sums run in 64 bits; this bound makes the narrowing back to 32 bits lossless.
  constexpr int64_t kLimit = 1 << 28;
  delta->x = static_cast<int32_t>(dx < -kLimit ? -kLimit : dx > kLimit ? kLimit : dx);
  delta->y = static_cast<int32_t>(dy < -kLimit ? -kLimit : dy > kLimit ? kLimit : dy);
}
