// Page placement on the canvas, visible pages, centring and zoom.
#include <algorithm>
#include <cstdint>

#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/view/KwpViewerScroll.h"

namespace {

constexpr int32_t kOptionFixedPositions = 13;
constexpr uint8_t kPageImageValid = 0x20;

bool isReflow(const KwpDoc* doc) { return doc != nullptr && (doc->m_flags[3] & 0x40) != 0; }

bool isSlides(const KwpDoc* doc) { return doc != nullptr && doc->m_nViewKind == 3; }

}  // namespace

void KwpView::placeColumn(KwpPageArray* pages, int32_t firstPage) {
  int32_t n = pages->getCount();
  int64_t x = isReflow(m_pDoc) ? 0 : kPageMargin;
  for (int32_t p = std::max(firstPage, 1); p <= n; ++p) {
    int64_t y;
    if (p == 1) {
      y = isReflow(m_pDoc) ? 0 : kPageMargin;
    } else {
      y = pageY(p - 1);
      KwpPage* prev = pages->getAt(p - 1);
      if (prev != nullptr) {
        y += prev->getHeight() + kPageGap;
      } else if (isSlides(m_pDoc)) {
        y += m_nDefaultPageH + kPageGap;
      }
    }
    setPagePos(p, x, y);
  }
}

void KwpView::placeSideBySide(KwpPageArray* pages, int32_t firstPage) {
  if (pages == nullptr) return;
  int32_t n = std::min(pages->getCount(), m_pagePositions.count());
  for (int32_t p = std::max(firstPage, 1); p <= n; ++p) {
    if (p == 1) {
      setPagePos(1, 0, 0);
      continue;
    }
    int32_t before = (p % 2 == 1) ? p - 2 : p - 1;
    KwpPage* ref = pages->getAt(before);
    int32_t w = ref != nullptr ? ref->getWidth() : m_nDefaultPageW;
    int32_t h = ref != nullptr ? ref->getHeight() : m_nDefaultPageH;
    if (ref == nullptr && !isSlides(m_pDoc)) {
      // No record to measure: reuse the position of the page before.
      setPagePos(p, pageX(p - 1), pageY(p - 1));
    } else if (p % 2 == 1) {
      setPagePos(p, kPageMargin, pageY(before) + h + kPageGap);
    } else {
      setPagePos(p, w + kPageGap, pageY(before));
    }
  }
}

void KwpView::growPageTable(KwpPageArray* pages, int32_t firstPage) {
  if (pages == nullptr) return;
  // The table follows the pages on screen; renumbering another page set
  // (master pages, the hidden set) must not resize it.
  if (m_pDoc != nullptr && pages != shownPages()) return;
  // Pages from the first one given on may have been sized anew (a loader
  // sizes the page it fills): the extent measures them again.
  forgetExtentFrom(std::max(firstPage, 1));
  int32_t n = pages->getCount();
  int32_t m = m_pagePositions.count();
  if (n > m) {
    firstPage = std::min(firstPage, m);
    for (int32_t i = m; i < n; ++i) m_pagePositions.append(0, 0);
  } else if (n < m && n > 0) {
    forgetExtentFrom(n + 1);
    m_pagePositions.removeRange(n, m - n);
  }
  if ((layoutFlags & 8) != 0) {
    placeSideBySide(pages, firstPage);
    return;
  }
  if (getOption(kOptionFixedPositions) != 0) return;
  if (pageArrangement == 0 || pageArrangement == 2) {
    placeColumn(pages, firstPage);
  } else {
    placeSideBySide(pages, firstPage);
  }
}

void KwpView::setArrangement(int32_t mode) {
  maxExtentWidth = -1;
  maxExtentHeight = -1;
  KwpPageArray* pages = shownPages();
  if (mode == 8) {
    layoutFlags |= 8;
    if (pages != nullptr) {
      int32_t n = std::min(pages->getCount(), m_pagePositions.count());
      setPagePos(1, kPageMargin, 0);
      for (int32_t p = 2; p <= n; ++p) {
        int32_t before = (p % 2 == 0) ? p - 1 : p - 2;
        KwpPage* ref = pages->getAt(before);
        if (ref == nullptr && !isSlides(m_pDoc)) {
          setPagePos(p, pageX(p - 1), pageY(p - 1));
          continue;
        }
        int32_t w = ref != nullptr ? ref->getWidth() : m_nDefaultPageW;
        int32_t h = ref != nullptr ? ref->getHeight() : m_nDefaultPageH;
        if (p % 2 == 0) {
          setPagePos(p, w + kPageGap, dualView != 0 ? 0 : pageY(before));
        } else {
          setPagePos(p, kPageMargin, dualView != 0 ? 0 : pageY(before) + h + kPageGap);
        }
      }
    }
  } else {
    layoutFlags &= ~8;
    if (pages != nullptr) placeColumn(pages, 1);
  }
  updateDocExtent();
}

void KwpView::updateVisiblePages() {
  if (m_pDoc == nullptr || isReflow(m_pDoc)) return;
  KwpPageArray* pages = shownPages();
  KrRect client = getClientRect();
  int64_t top = originY;
  int64_t bottom = originY + toTwips(client.bottom - client.top, scaleY());
  if (m_pagePositions.count() != pages->getCount()) {
    growPageTable(pages, 1);
    updateDocExtent();
  }
  int32_t n = pages->getCount();
  if (n == 0) {
    firstVisiblePage = 1;
    lastVisiblePage = 0;
    return;
  }
  int32_t first = 0;
  int32_t last = n;
  for (int32_t p = 1; p <= n; ++p) {
    KwpPage* page = pages->getAt(p);
    int32_t h = page != nullptr ? page->getHeight() : m_nDefaultPageH;
    if (page == nullptr && !isSlides(m_pDoc)) break;
    int64_t y = pageY(p);
    if (first == 0) {
      if (y + h >= top) first = p;
    } else if (y > bottom) {
      last = std::min(p - 1, n);
      break;
    }
  }
  firstVisiblePage = first == 0 ? 1 : first;
  lastVisiblePage = last;
}

int32_t KwpView::centrePage() {
  if ((layoutFlags & 2) == 0 || m_pDoc == nullptr) return 0;
  KwpPage* page = KwpPageArray::getAt(shownPages(), currentPage);
  if (page == nullptr) return 0;
  KrRect client = getClientRect();
  int32_t cw = client.right - client.left;
  int32_t ch = client.bottom - client.top;
  int32_t pw = toPixels(page->getWidth(), scaleX());
  int32_t ph = toPixels(page->getHeight(), scaleY());
  int32_t result = 0;
  if (pw < cw) {
    originX = scrollX = -toTwips((cw - pw) / 2, scaleX());
    result = 1;
  }
  if (ph < ch) {
    originY = scrollY = pageY(currentPage) - toTwips((ch - ph) / 2, scaleY());
    result = 1;
  }
  return result;
}

int32_t KwpView::decayFlickVelocity(int32_t velocity) {
  int32_t mag = velocity < 0 ? -velocity : velocity;
  int32_t sign = velocity < 0 ? -1 : 1;
  if (mag > 39) return sign * (mag - 20);
  if (mag >= 2) return sign * (mag - 2);
  return 0;
}

void KwpView::setZoom(int32_t newZoom, bool invalidate) {
  if (newZoom == zoom) return;
  zoom = newZoom;
  if (!invalidate || m_pDoc == nullptr) return;
  // Every page is drawn again at the new scale.
  KwpPageArray* sets[] = {&m_pDoc->m_pages, &m_pDoc->m_flowPages, &m_pDoc->m_printPages};
  for (KwpPageArray* set : sets) {
    for (int32_t p = 1; p <= set->getCount(); ++p) {
      KwpPage* page = set->getAt(p);
      if (page != nullptr) page->m_nPageFlags &= static_cast<uint8_t>(~kPageImageValid);
    }
  }
}

void KwpView::updatePageEdgeFlags() {
  layoutExtra = 0;
  if ((layoutFlags & 2) != 0 || m_pDoc == nullptr) return;
  // The page the view calls current, also before the current-page word
  // is first set.
  KwpPage* page = getCurrentPage(0);
  if (page == nullptr) return;
  KrRect r(0, 0, page->getWidth(), page->getHeight());
  docToScreenRect(page, &r);
  KrRect client = getClientRect();
  if (client.top <= r.top && r.top < client.bottom) layoutExtra |= 1;
  if (client.top < r.bottom && r.bottom <= client.bottom) layoutExtra |= 2;
}

void KwpView::goToPage(KwpViewerScroll* viewer, int32_t p) {
  if (viewer == nullptr) return;
  bool changed = false;
  if (p != 0) {
    int64_t y = p <= m_pagePositions.count() ? pageY(p) - kPageMargin : -(kPageMargin + 1);
    viewer->scrollY = toPixels(y, scaleY());
    viewer->page = p;
    currentPage = p;
    setScrollPixels(viewer->scrollX, viewer->scrollY);
    changed = true;
  }
  // Near the end: pull the origin up so that no space shows below the last page.
  int32_t extentPx = toPixels(extentHeight, scaleY());
  if (extentPx > viewer->screenHeight && extentPx - viewer->scrollY < viewer->screenHeight) {
    originY = extentHeight - toTwips(viewer->screenHeight, scaleY());
    if (isReflow(m_pDoc) && originY < 0) originY = 0;
    scrollY = originY;
    viewer->scrollY = toPixels(originY, scaleY());
    changed = true;
  }
  if (!changed) return;
  if (!isSlides(m_pDoc) || (layoutFlags & 2) != 0) {
    updateVisiblePages();
  } else {
    firstVisiblePage = lastVisiblePage = viewer->page;
  }
}
