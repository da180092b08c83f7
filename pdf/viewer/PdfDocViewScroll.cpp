// Scrolling of the document controller: moves of the scroll origin by the
// kind of gesture that asks for them, the bounds the origin keeps in each
// layout mode, snapping to a page, flipping to the next or previous page
// (or scroll stop of a reflowed page), and flings handed to the animator
// within the bounds of the page in view.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "pdf/viewer/PdfDocView.h"
#include "platform/BTime.h"

namespace {

// Page changes by swipes wait this long before the next one.
constexpr uint32_t kFlipDebounceMs = 500;
constexpr int32_t kGlideMs = 500;
// The slowest fling that changes page.
constexpr int32_t kPageFlingSpeed = 500;

uint32_t NowMs() { return BGetTickCount() / 1000; }

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

bool PdfDocView::isVerticalFlow() const {
  return m_doc == nullptr || (m_doc->viewMode & kPdfViewHorizontal) == 0;
}

bool PdfDocView::isPageFlipMode() const {
  return m_doc != nullptr && (m_doc->viewMode & 0xFFFFu) == kPdfViewPageFlip;
}

bool PdfDocView::isReflowSinglePage() const {
  return m_doc != nullptr && m_doc->isReflowActive() && (m_doc->viewMode & kPdfViewSinglePage) != 0;
}

bool PdfDocView::hostPaging() const { return m_host != nullptr && m_host->isPaging(); }

PdfLayoutRect PdfDocView::pairRect(int32_t page) {
  PdfPageLayout* l = layout();
  if (l == nullptr) return {0, 0, 0, 0};
  if (isFacingMode() && page % 2 == 0) --page;
  PdfLayoutRect r = l->pageRect(page, false);
  if (isFacingMode() && page + 1 <= getPageCount()) {
    const PdfLayoutRect partner = l->pageRect(page + 1, false);
    r.left = std::min(r.left, partner.left), r.right = std::max(r.right, partner.right);
    r.top = std::min(r.top, partner.top), r.bottom = std::max(r.bottom, partner.bottom);
  }
  return r;
}

int32_t PdfDocView::pageUnderOrigin() {
  PdfPageLayout* l = layout();
  if (l == nullptr) return 1;
  return l->pageAt(isVerticalFlow() ? m_doc->scrollY : m_doc->scrollX);
}

// ---- scroll stops of a reflowed page ------------------------------------------------------

// The stops are the lines and pictures of the page; a stop is where the view
// starts showing the part of the page that did not fit the screen before.
bool PdfDocView::reflowStops(int32_t* first, int32_t* last, int32_t* next, int32_t* previous) {
  PdfPageLayout* l = layout();
  if (l == nullptr) return false;
  const int32_t page = m_doc->currentPage;
  const PdfLayoutRect r = l->pageRect(page, false);
  const bool vertical = isVerticalFlow();
  const int32_t start = vertical ? r.top : r.left, end = vertical ? r.bottom : r.right;
  const int32_t view = vertical ? m_viewHeight : m_viewWidth;
  const int32_t origin = vertical ? m_doc->scrollY : m_doc->scrollX;
  *first = start;
  *last = std::max(start, end - view);
  *next = *previous = INT32_MIN;
  const PdfReflowStop* stops = l->stops(page);
  const int32_t n = l->stopCount(page);
  // Forward: the first stop that does not end inside the screen.
  for (int32_t i = 0; i < n; ++i) {
    const int32_t a = start + (vertical ? stops[i].y0 : stops[i].x0);
    const int32_t b = start + (vertical ? stops[i].y1 : stops[i].x1);
    if (b > origin + view && a > origin) {
      *next = std::min(a, *last);
      break;
    }
  }
  if (*next == INT32_MIN && origin < *last) *next = *last;
  if (*next != INT32_MIN && *next <= origin) *next = INT32_MIN;
  // Backward: the first stop that starts within one screen above.
  for (int32_t i = 0; i < n; ++i) {
    const int32_t a = start + (vertical ? stops[i].y0 : stops[i].x0);
    if (a >= origin - view && a < origin) {
      *previous = a;
      break;
    }
  }
  if (*previous == INT32_MIN && origin > start) *previous = std::max(start, origin - view);
  return true;
}

// ---- bounds -------------------------------------------------------------------------------

void PdfDocView::clampScroll(bool exact) {
  PdfPageLayout* l = layout();
  if (l == nullptr) return;
  int32_t dw = 0, dh = 0;
  l->documentSize(&dw, &dh);
  int32_t minX = 0, maxX = dw > m_viewWidth ? dw - m_viewWidth : 0;
  int32_t minY = 0, maxY = dh > m_viewHeight ? dh - m_viewHeight : 0;
  const bool flip = isPageFlipMode();
  const int32_t mx = flip ? 0 : l->marginX(), my = flip ? 0 : l->marginY();
  const bool vertical = isVerticalFlow();
  int32_t& x = m_doc->scrollX;
  int32_t& y = m_doc->scrollY;
  // A page's bounds across one axis: centred when it is smaller than the
  // view, else its edges (with the margin a snap leaves) no further in
  // than the view's.
  auto pageAxis = [](int32_t lo, int32_t hi, int32_t view, int32_t margin, int32_t* min,
                     int32_t* max) {
    const int32_t size = hi - lo;
    if (size <= view) {
      *min = *max = lo - std::max(margin, (view - size) / 2);
    } else {
      *min = lo - margin, *max = hi + margin - view;
    }
  };
  if (isReflowSinglePage()) {
    int32_t first = 0, last = 0, next = 0, previous = 0;
    if (reflowStops(&first, &last, &next, &previous)) {
      int32_t lo = first, hi = last;
      if (!exact) {
        lo = previous != INT32_MIN ? previous : first;
        hi = next != INT32_MIN ? next : last;
      }
      (vertical ? minY : minX) = lo, (vertical ? maxY : maxX) = hi;
    }
  } else if (isSinglePageMode() || flip) {
    const PdfLayoutRect p = l->pageRect(exact ? pageUnderOrigin() : m_doc->currentPage, false);
    if (exact) {
      // Along the flow the whole document; across it the page under the
      // origin.
      const PdfLayoutRect a = l->pageRect(1, false), z = l->pageRect(getPageCount(), false);
      if (vertical) {
        minY = std::max(0, a.top - my), maxY = std::max(minY, z.bottom + my - m_viewHeight);
        pageAxis(p.left, p.right, m_viewWidth, mx, &minX, &maxX);
      } else {
        minX = std::max(0, a.left - mx), maxX = std::max(minX, z.right + mx - m_viewWidth);
        pageAxis(p.top, p.bottom, m_viewHeight, my, &minY, &maxY);
      }
    } else {
      pageAxis(p.left, p.right, m_viewWidth, mx, &minX, &maxX);
      pageAxis(p.top, p.bottom, m_viewHeight, my, &minY, &maxY);
    }
  } else if ((m_doc->viewMode & kPdfViewCover) == 0) {
    // Continuous pages: across the flow the page under the origin stays in
    // view (centred when narrower), in fit-width (fit-height) it snaps.
    const PdfLayoutRect p = pairRect(pageUnderOrigin());
    const int32_t docExtent = vertical ? dh : dw;
    const int32_t pageExtent = vertical ? p.bottom - p.top : p.right - p.left;
    const bool fit = vertical ? isFitWidth() : isFitHeight();
    if (pageExtent < docExtent && !fit) {
      if (vertical) {
        pageAxis(p.left, p.right, m_viewWidth, mx, &minX, &maxX);
      } else {
        pageAxis(p.top, p.bottom, m_viewHeight, my, &minY, &maxY);
      }
    } else if (fit && !exact) {
      if (vertical) {
        minX = maxX = Clamp(p.left - mx, 0, maxX);
      } else {
        minY = maxY = Clamp(p.top - my, 0, maxY);
      }
    }
  }
  x = x < minX ? minX : x > maxX ? maxX : x;
  y = y < minY ? minY : y > maxY ? maxY : y;
  l->setScrollOrigin(x, y);
}

void PdfDocView::scrollTo(int32_t x, int32_t y) {
  if (m_doc == nullptr) return;
  m_doc->scrollX = x, m_doc->scrollY = y;
  clampScroll(true);
}

// ---- gestures -----------------------------------------------------------------------------

bool PdfDocView::countFling(int32_t kind, int32_t dx, int32_t dy) {
  if (kind == 6) {
    auto count = [](int32_t* c, int32_t d) {
      if (d > 0) *c = *c < 0 ? 1 : *c + 1;
      if (d < 0) *c = *c > 0 ? -1 : *c - 1;
    };
    count(&m_flingCount[0], dx);
    count(&m_flingCount[1], dy);
    const bool held = (dx != 0 && m_flingCount[0] >= -2 && m_flingCount[0] <= 2) ||
                      (dy != 0 && m_flingCount[1] >= -2 && m_flingCount[1] <= 2);
    if (held) return true;
  }
  m_flingCount[0] = m_flingCount[1] = 0;
  return false;
}

bool PdfDocView::scrollBy(int32_t dx, int32_t dy, int32_t kind, bool absolute) {
  if (m_doc == nullptr || m_doc->layout == nullptr) return false;
  const uint32_t now = NowMs();
  if ((kind == 4 || kind == 6) && m_animator.isRunning()) return false;
  if (kind == 6 && int32_t(now - m_flipDeadline) < 0 && m_flipDeadlineSet) return false;
  const bool vertical = isVerticalFlow();
  // Paging swipes on a reflowed page go from stop to stop and on to the
  // neighbouring pages.
  if (hostPaging() && kind != 1 && kind != 2 && kind != 3 && kind != 5 && isReflowSinglePage()) {
    const int32_t major = vertical ? dy : dx, minor = vertical ? dx : dy;
    if (std::abs(major) > std::abs(minor)) {
      const bool forward = major > 0;
      if (flipPage(forward, true, false)) {
        if (countFling(kind, dx, dy)) return false;
        m_animator.stop();
        flipPage(forward, false, false);
        m_flipDeadline = now + kFlipDebounceMs, m_flipDeadlineSet = 1;
        return true;
      }
    }
  }
  if (isPageFlipMode()) {
    if (vertical && isFitWidth()) dx = 0;
    if (!vertical && isFitHeight()) dy = 0;
  }
  const int32_t oldX = m_doc->scrollX, oldY = m_doc->scrollY;
  const int32_t oldPage = pageUnderOrigin();
  if (absolute) {
    m_doc->scrollX = dx, m_doc->scrollY = dy;
  } else {
    m_doc->scrollX = int32_t(std::max<int64_t>(INT32_MIN / 2, std::min<int64_t>(INT32_MAX / 2, int64_t(oldX) + dx)));
    m_doc->scrollY = int32_t(std::max<int64_t>(INT32_MIN / 2, std::min<int64_t>(INT32_MAX / 2, int64_t(oldY) + dy)));
  }
  const bool drag = kind == 1 || kind == 2 || kind == 3 || kind == 5;
  clampScroll(drag && !isPageFlipMode());
  // A swipe that cannot move the page in view any further goes to the
  // neighbouring page.
  if (isSinglePageMode() && !m_doc->isReflowActive() && (kind == 4 || kind == 6)) {
    const bool alongX = std::abs(dx) >= std::abs(dy);
    const int32_t component = alongX ? dx : dy;
    const bool moved = alongX ? m_doc->scrollX != oldX : m_doc->scrollY != oldY;
    int32_t target = 0;
    const int32_t current = m_doc->currentPage, count = getPageCount();
    const int32_t step = isFacingMode() ? 2 : 1;
    if (!moved && component > 0 && current + step <= count) target = current + step;
    if (!moved && component < 0 && current > 1) target = std::max(1, current - step);
    if (target != 0) {
      if (countFling(kind, dx, dy)) return false;
      m_animator.stop();
      snapToPage(target, true);
      m_flipDeadline = now + kFlipDebounceMs, m_flipDeadlineSet = 1;
      return true;
    }
  }
  const bool moved = m_doc->scrollX != oldX || m_doc->scrollY != oldY;
  // Swipes that move the view break a row of swipes at a page's end.
  if (kind == 6 && moved) m_flingCount[0] = m_flingCount[1] = 0;
  if (kind != 3 && moved) {
    redraw();
    if (oldPage != pageUnderOrigin() && kind >= 4 && kind <= 7) followScrollPage();
    return true;
  }
  if (isReflowSinglePage()) return false;
  if (kind != 1 && kind != 5) followScrollPage();
  return false;
}

bool PdfDocView::pan(int32_t dx, int32_t dy) {
  if (m_hoveredLink >= 0) {
    m_hoveredLink = -1;
    m_linkPressed = 0;
    redraw();
  }
  if (m_doc != nullptr && m_doc->opened) scrollBy(dx, dy, 5, false);
  return true;
}

bool PdfDocView::snapToPage(int32_t page, bool animate) {
  PdfPageLayout* l = layout();
  if (l == nullptr || page < 1 || page > getPageCount()) return false;
  if (isPageFlipMode()) return true;
  const bool facing = isFacingMode();
  if (facing && page % 2 == 0) return false;
  const PdfLayoutRect r = pairRect(page);
  const int32_t current = m_doc->currentPage;
  const int32_t sx = m_doc->scrollX, sy = m_doc->scrollY;
  int32_t tx = sx, ty = sy;
  if (isSinglePageMode() || facing) {
    const bool vertical = isVerticalFlow();
    // Along the flow: a page longer than the view shows its start going
    // forward, its end going back; a shorter one is centred.
    auto along = [&](int32_t lo, int32_t hi, int32_t origin, int32_t view, int32_t margin) {
      if (hi - lo <= view) return lo - (view - (hi - lo)) / 2;
      if (page > current) return lo - margin;
      if (page < current) return hi + margin - view;
      if (lo > origin) return lo - margin;
      if (hi < origin + view) return hi + margin - view;
      return origin;
    };
    // Across it: a page larger than the view shows its start, a smaller
    // one is centred; in the special mode a tall page keeps the stored
    // place when another page is snapped to.
    auto across = [&](int32_t lo, int32_t hi, int32_t origin, int32_t view, int32_t margin) {
      if (hi - lo <= view) return lo - (view - (hi - lo)) / 2;
      if (m_host != nullptr && m_host->isSpecialMode() && page != current) return origin;
      return lo - margin;
    };
    if (vertical) {
      ty = along(r.top, r.bottom, sy, m_viewHeight, l->marginY());
      tx = across(r.left, r.right, sx, m_viewWidth, l->marginX());
    } else {
      tx = along(r.left, r.right, sx, m_viewWidth, l->marginX());
      ty = across(r.top, r.bottom, sy, m_viewHeight, l->marginY());
    }
  } else {
    tx = r.left - l->marginX();
    ty = r.top - l->marginY();
  }
  const int32_t dx = sx - tx, dy = sy - ty;
  if (dx == 0 && dy == 0) return false;
  if (animate) {
    m_animator.startScroll(-dx, -dy, kGlideMs);
  } else {
    m_doc->scrollX -= dx, m_doc->scrollY -= dy;
    clampScroll(true);
  }
  return true;
}

bool PdfDocView::flipPage(bool forward, bool dryRun, bool force) {
  if (m_doc == nullptr || m_doc->layout == nullptr) return false;
  if (!force && isReflowSinglePage()) {
    int32_t first = 0, last = 0, next = 0, previous = 0;
    if (reflowStops(&first, &last, &next, &previous)) {
      const int32_t stop = forward ? next : previous;
      if (stop != INT32_MIN) {
        if (dryRun) return true;
        const int32_t origin = isVerticalFlow() ? m_doc->scrollY : m_doc->scrollX;
        if (isVerticalFlow()) {
          m_animator.startScroll(0, stop - origin, kGlideMs);
        } else {
          m_animator.startScroll(stop - origin, 0, kGlideMs);
        }
        return true;
      }
    }
  }
  const int32_t current = m_doc->currentPage, count = getPageCount();
  const int32_t step = isFacingMode() ? 2 : 1;
  if (forward && current + step > count) return false;
  if (!forward && current <= 1) return false;
  if (dryRun) return true;
  // Forward shows the start of the next page, backward the end of the
  // previous one.
  gotoDestination(forward ? current + step : std::max(1, current - step), forward ? 8 : 5, 0, 0,
                  false);
  m_hoveredLink = -1;
  return true;
}

void PdfDocView::reportPageChange(int32_t page, int32_t old) {
  if (m_host == nullptr) return;
  if (page == 1) m_host->pageEvent(3);
  if (page == getPageCount()) m_host->pageEvent(4);
  if (page > old) m_host->pageEvent(6);
  if (page < old) m_host->pageEvent(5);
}

void PdfDocView::notePress(float x, float y) {
  m_press.time = NowMs();
  m_press.scrollX = m_doc != nullptr ? m_doc->scrollX : 0;
  m_press.scrollY = m_doc != nullptr ? m_doc->scrollY : 0;
  m_press.x = x, m_press.y = y;
}

bool PdfDocView::stopAnimationOnTouch(int32_t x, int32_t y) {
  (void)x, (void)y;
  if (!isReflowSinglePage()) m_animator.stop();
  return true;
}

bool PdfDocView::fling(int32_t vx, int32_t vy) {
  if (m_doc == nullptr || !m_doc->opened || m_doc->layout == nullptr) return true;
  PdfPageLayout* l = m_doc->layout;
  const bool bounded = isReflowSinglePage() || isSinglePageMode() || isFacingMode();
  // The origin glides against the finger.
  int32_t ovx = -vx, ovy = -vy;
  int32_t minX = INT32_MIN, maxX = INT32_MAX, minY = INT32_MIN, maxY = INT32_MAX;
  if (bounded) {
    const int32_t current = m_doc->currentPage, count = getPageCount();
    const bool facing = isFacingMode();
    const int32_t step = facing ? 2 : 1;
    if (hostPaging()) {
      const int32_t now = pageUnderOrigin();
      const int32_t before = l->pageAt(isVerticalFlow() ? m_press.scrollY : m_press.scrollX);
      if (now != before) {
        snapToPage(now, true);
        reportPageChange(now, before);
        return true;
      }
      reportPageChange(now, now);
      if (facing) return true;
    }
    const bool vertical = isVerticalFlow();
    const int32_t major = vertical ? vy : vx, minor = vertical ? vx : vy;
    if (isReflowSinglePage() && std::abs(major) > std::abs(minor)) {
      flipPage(major < 0, false, !vertical);
      return true;
    }
    const PdfLayoutRect r = pairRect(current);
    const int32_t origin = vertical ? m_doc->scrollY : m_doc->scrollX;
    const int32_t view = vertical ? m_viewHeight : m_viewWidth;
    const int32_t lo = vertical ? r.top : r.left, hi = vertical ? r.bottom : r.right;
    if (!isReflowSinglePage() && std::abs(minor) < std::abs(major) &&
        std::abs(major) >= kPageFlingSpeed) {
      int32_t target = 0;
      const bool portrait = m_viewWidth <= m_viewHeight;
      if (m_host != nullptr && m_host->isSpecialMode() && portrait && isFitHeight()) {
        if (major < 0 && current + step <= count) target = current + step;
        if (major > 0 && current > 1) target = std::max(1, current - step);
      } else if (major > 0 && lo >= origin && current > 1) {
        target = std::max(1, current - step);  // the page's start is in view
      } else if (major < 0 && hi <= origin + view && current + step <= count) {
        target = current + step;  // its end is in view
      }
      if (target != 0) {
        snapToPage(target, true);
        reportPageChange(target, current);
        return true;
      }
    }
    // Bounded by the page in view (held centred when it is smaller).
    int32_t bmin = lo, bmax = hi - view;
    if (hi - lo <= view) bmin = bmax = lo - (view - (hi - lo)) / 2;
    int32_t& v = vertical ? ovy : ovx;
    if (origin < bmin) v = std::max(kPageFlingSpeed, 8 * (bmin - origin));
    if (origin > bmax) v = -std::max(kPageFlingSpeed, 8 * (origin - bmax));
    // The animator's bounds are offsets from where the fling starts.
    const int64_t from = int64_t(bmin) - origin, to = int64_t(std::max(bmin, bmax)) - origin;
    (vertical ? minY : minX) = int32_t(std::max<int64_t>(INT32_MIN, std::min<int64_t>(0, from)));
    (vertical ? maxY : maxX) = int32_t(std::min<int64_t>(INT32_MAX, std::max<int64_t>(0, to)));
  }
  m_animator.fling(ovx, ovy, minX, maxX, minY, maxY);
  return true;
}
