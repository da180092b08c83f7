// The reflow switch, fitting the reflow page to the screen, and panning and
// flicking the view by pixel deltas.
#include <algorithm>
#include <cstdint>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLayoutEnv.h"
#include "kwp/model/document/KwpPageProps.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/caret/KwpViewEnv.h"
#include "kwp/view/KwpViewerScroll.h"

namespace {

constexpr int32_t kReflowPageWidth = 11906;  // A4

bool isReflow(const KwpDoc* doc) { return doc != nullptr && (doc->m_flags[3] & 0x40) != 0; }

// Raises the environment's busy byte for a scope (pointer input and redraw
// requests are ignored meanwhile) and restores the old value.
class BusyScope {
 public:
  BusyScope() : m_saved(KwpLayoutEnv::current().busy) { KwpLayoutEnv::current().busy = 1; }
  ~BusyScope() { KwpLayoutEnv::current().busy = m_saved; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  uint8_t m_saved;
};

template <typename T>
void exchange(T* a, T* b) {
  T t = *a;
  *a = *b;
  *b = t;
}

}  // namespace

int32_t KwpView::setReflow(bool on, bool resetGeometry, bool swapState) {
  if (m_pDoc == nullptr) return 0;
  KwpCaret* c = &m_pDoc->m_caret;
  if (c->mode == kKwpCaretInsert) c->clearMark();
  {
    BusyScope busy;
    currentPage = 1;
    KwpViewEnv::current().pressPoint = KrPoint(0, 0);
    // The document shows its reflow pages while the flag is set.
    if (on) {
      m_pDoc->m_flags[3] |= 0x40;
    } else {
      m_pDoc->m_flags[3] &= static_cast<uint8_t>(~0x40);
    }
    if (swapState) {
      if (resetGeometry) {
        firstVisiblePage = lastVisiblePage = 1;
        scrollX = scrollY = originX = originY = 0;
      } else {
        exchange(&zoom, &savedZoom);
        exchange(&firstVisiblePage, &savedFirstPage);
        exchange(&lastVisiblePage, &savedLastPage);
        exchange(&scrollX, &savedScrollX);
        exchange(&scrollY, &savedScrollY);
        exchange(&extentWidth, &savedExtentWidth);
        exchange(&extentHeight, &savedExtentHeight);
        originX = scrollX;
        originY = scrollY;
        currentPage = firstVisiblePage;
      }
    }
    growPageTable(shownPages(), 1);
    updateDocExtent();
    if (on) fitReflowPage(true);
  }
  if (c->mode == kKwpCaretInsert) c->syncToView();
  // The caret stays in sight in the other page set.
  if (c->caretLine != nullptr && (c->mode == kKwpCaretInsert || c->mode == kKwpCaretText)) {
    scrollToCaret(c->caretLine, c->caretOffset, 0, false);
  }
  return 1;
}

void KwpView::fitReflowPage(bool keepWidth) {
  if (m_pDoc == nullptr) return;
  KwpPage* page = KwpPageArray::getAt(shownPages(), 1);
  if (page == nullptr || scaleX() <= 0 || scaleY() <= 0) return;
  KrRect client = getClientRect();
  int64_t screenW = toTwips(client.right - client.left, scaleX());
  int32_t w = static_cast<int32_t>(std::min<int64_t>(screenW, INT32_MAX / 2));
  if (keepWidth) {
    KwpPage* print = m_pDoc->m_pages.getAt(1);
    int32_t printW = print != nullptr ? print->getWidth() : kReflowPageWidth;
    page->getSize()->width = std::max({page->getWidth(), printW, w});
  } else {
    page->getSize()->width = kReflowPageWidth;
  }
  int32_t mx = static_cast<int32_t>(toTwips(10, scaleX()));
  int32_t my = static_cast<int32_t>(toTwips(m_pDoc->m_nDocType == kKwpDocText ? 21 : 11, scaleY()));
  page->getPageProps()->setMargins(page->getSize(), mx, my, mx, my);
  KwpFrame* body = page->getFirstFrame();
  if (keepWidth && body != nullptr) {
    body->m_rect.left = mx;
    body->m_rect.right = std::max(mx + 1, w - mx);
    body->m_rect.top = my;
  } else if (body != nullptr) {
    // The page is reset: its body takes the page's own size and margins.
    const int32_t width = page->getWidth(), height = page->getHeight();
    body->m_rect = KrRect(page->getLeftMargin(), page->getTopMargin(),
                          std::max(page->getLeftMargin() + 1, width - page->getRightMargin()),
                          std::max(page->getTopMargin() + 1, height - page->getBottomMargin()));
  }
  growPageTable(shownPages(), 1);
  updateDocExtent();
  KwpLinkedText* text = body != nullptr ? body->linkedText() : nullptr;
  if (text != nullptr && text->first() != nullptr) {
    BusyScope busy;
    KwpLayout::layoutText(m_pDoc, text->first(), nullptr, false, 0, false, false);
  }
  KwpCaret* c = &m_pDoc->m_caret;
  if (c->mode == kKwpCaretInsert) c->syncToView();
}

int32_t KwpView::panBy(KwpViewerScroll* viewer, int32_t dx, int32_t dy, bool flick) {
  if (m_pDoc == nullptr || viewer == nullptr) return 0;
  // At the fit zoom the page fits the screen across: a sideways pan moves
  // only a view already scrolled past the page margin, and never a slide.
  const int32_t fit = KwpViewEnv::current().fitZoom;
  if (!isReflow(m_pDoc) && dx != 0 && fit != 0 && zoom == fit) {
    if (m_pDoc->m_nViewKind == 3 || viewer->scrollX <= toPixels(kPageMargin, scaleX())) dx = 0;
  }
  if (dx == 0 && dy == 0) return 0;
  // The drawing tools own the pointer, unless the pen's draw mode leaves
  // the other fingers to the page.
  if (pointerMode >= 2 && pointerMode <= 12 && m_pDoc->m_nPenDrawMode == 0) return 0;
  KwpPageArray* pages = shownPages();
  if (pages != nullptr && m_pagePositions.count() != pages->getCount()) {
    growPageTable(pages, 1);
    updateDocExtent();
  }
  bool reflow = isReflow(m_pDoc);
  if (reflow && dx != 0 && wideObject == 0) {
    dx = 0;
    if (dy == 0) return 0;
  }
  if ((layoutFlags & 2) == 0 && (layoutExtra & 4) != 0) return 0;
  // Pixel positions of a very long document come close to the 32-bit range:
  // the clamps are computed in 64 bits.
  int64_t ew = toPixels(extentWidth, scaleX());
  int64_t eh = toPixels(extentHeight, scaleY());
  int64_t sx = viewer->scrollX;
  int64_t sy = viewer->scrollY;
  int64_t roomRight = ew - viewer->screenWidth - sx;
  int64_t roomDown = eh - viewer->screenHeight - sy;
  if (!flick) {
    if (dy > 0 && roomDown <= 0) dy = 0;
    if (dy < 0 && sy < 1) dy = 0;
    if (dx > 0) dx = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(dx, roomRight)));
    if (dx < 0 && sx < 1) dx = 0;
  } else {
    // A flick runs on until it meets an edge of the extent.
    if (dy > 0) dy = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(dy, roomDown)));
    if (dy < 0) dy = static_cast<int32_t>(std::min<int64_t>(0, std::max<int64_t>(dy, -sy)));
    if (dx > 0) dx = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(dx, roomRight)));
    if (dx < 0) dx = static_cast<int32_t>(std::min<int64_t>(0, std::max<int64_t>(dx, -sx)));
  }
  auto saturate = [](int64_t v) {
    return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)));
  };
  if (dx == 0 && dy == 0) {
    m_nLastPanDx = m_nLastPanDy = 0;
    return 0;
  }
  // Pixels and twips do not divide evenly at every zoom: when the current
  // page would not move on screen by exactly the deltas, each goes one
  // pixel further, so that repeated pans do not fall behind the finger.
  KwpPage* shown = KwpPageArray::getAt(shownPages(), currentPage);
  if (shown != nullptr) {
    const int32_t keepOriginX = originX, keepOriginY = originY;
    const int32_t keepScrollX = scrollX, keepScrollY = scrollY;
    setScrollPixels(saturate(sx), saturate(sy));
    KrPoint before(0, 0);
    docToScreenPoint(shown, &before);
    setScrollPixels(saturate(sx + dx), saturate(sy + dy));
    KrPoint after(0, 0);
    docToScreenPoint(shown, &after);
    if (int64_t(before.x) - after.x != dx || int64_t(before.y) - after.y != dy) {
      if (dx != 0) dx += dx > 0 ? 1 : -1;
      if (dy != 0) dy += dy > 0 ? 1 : -1;
    }
    originX = keepOriginX;
    originY = keepOriginY;
    scrollX = keepScrollX;
    scrollY = keepScrollY;
  }
  m_nLastPanDx = dx;
  m_nLastPanDy = dy;
  viewer->scrollX = saturate(sx + dx);
  viewer->scrollY = saturate(sy + dy);
  setScrollPixels(viewer->scrollX, viewer->scrollY);
  redrawKind = 19;
  int32_t result = 1;
  if (viewer->atRest != 0) {
    bool running = flickVelocityX != 0 || flickVelocityY != 0;
    flickVelocityX = flickVelocityY = 0;
    result = running ? 2 : 1;
  }
  if ((layoutFlags & 2) != 0 && flick) {
    updateVisiblePages();
    // The current page follows the flick: a page the screen no longer
    // shows (or shows with no height) gives way to the one shown tallest.
    KwpPage* current = KwpPageArray::getAt(shownPages(), currentPage);
    bool onScreen = false;
    if (current != nullptr) {
      KrRect r(0, 0, current->getWidth(), current->getHeight());
      docToScreenRect(current, &r);
      const KrRect client = getClientRect();
      onScreen = std::max(r.left, client.left) < std::min(r.right, client.right) &&
                 std::max(r.top, client.top) < std::min(r.bottom, client.bottom);
    }
    updateCurrentPage(onScreen ? current : nullptr, 0);
  }
  // A preview drawn over the old screen would stay behind on the moved one.
  endDragFeedback();
  return result;
}

int32_t KwpView::flickStep(KwpViewerScroll* viewer) {
  if (viewer == nullptr) return 0;
  int32_t result = panBy(viewer, flickVelocityX, flickVelocityY, true);
  // A velocity whose pan was cut to nothing touches the edge it moves toward.
  bool stuckX = result == 0 || m_nLastPanDx == 0;
  bool stuckY = result == 0 || m_nLastPanDy == 0;
  flickVelocityX = stuckX ? 0 : decayFlickVelocity(flickVelocityX);
  flickVelocityY = stuckY ? 0 : decayFlickVelocity(flickVelocityY);
  return result == 2 ? 1 : 0;
}
