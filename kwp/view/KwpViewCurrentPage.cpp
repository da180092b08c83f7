// The current page as a record, the text frame under a point that a
// selection or an object goes to, the note anchors of the text, and the
// upkeep after a scroll: which page is current, a selection that left the
// screen, the flick flags and the release of cached images when the heap
// runs short.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/records/KrThreadState.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/document/KwpTextLayoutDefaults.h"
#include "kwp/base/KwpBinding.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/caret/KwpViewEnv.h"
#include "kwp/view/KwpViewHit_p.h"

using namespace kwpview;

namespace {

constexpr int32_t kMaxWalk = 1 << 22;

// The pixels of page p that show on the screen (negative when none do): the
// page's own size, or the view's default page size for a page not loaded.
int32_t shownHeight(const KwpView* view, KwpPageArray* pages, int32_t p, const KrRect& screen) {
  KwpPage* page = pages != nullptr ? KwpPageArray::getAt(pages, p) : nullptr;
  KrRect r(0, 0, page != nullptr ? page->getWidth() : view->defaultPageWidth(),
           page != nullptr ? page->getHeight() : view->defaultPageHeight());
  view->docToScreenRectByNumber(p, &r);
  return std::min(r.bottom, screen.bottom) - std::max(r.top, screen.top);
}

bool contains(const KwpFrame* f, const KrPoint& p) {
  return p.x >= f->m_rect.left && p.x <= f->m_rect.right && p.y >= f->m_rect.top && p.y <= f->m_rect.bottom;
}

}  // namespace

int32_t KwpView::getProportionalPage() const {
  KwpPageArray* pages = shownPages();
  const int32_t count = pages != nullptr ? pages->getCount() : 0;
  if (count < 2) return firstVisiblePage;
  const KrRect client = getClientRect();
  const int64_t window = toTwips(client.bottom - client.top, scaleY());
  const int64_t range = std::max<int64_t>(0, extentHeight - window);
  if (extentHeight <= 0) return firstVisiblePage;
  for (int32_t p = firstVisiblePage; p <= lastVisiblePage && p <= count; ++p) {
    KwpPage* page = pages->getAt(p);
    // A slide not loaded yet ends a slide height below its place.
    const bool slide = page == nullptr && m_pDoc != nullptr && m_pDoc->m_nViewKind == 3;
    if (page == nullptr && !slide) continue;
    int64_t px = 0, py = 0;
    pageOffset(p, &px, &py);
    const int64_t edge = py + (page != nullptr ? page->getHeight() : m_pDoc->m_nSlideH);
    // The bottom edge to the screen and back: it carries the screen's rounding.
    const int64_t bottom = toTwips(toPixels(edge - originY, scaleY()), scaleY()) + originY;
    const double scaled = static_cast<double>(bottom) * static_cast<double>(range) /
                          static_cast<double>(extentHeight);
    if (std::llround(scaled) >= originY) return p;
  }
  return lastVisiblePage;
}

int32_t KwpView::getCurrentPageNumber(int32_t forDisplay) const {
  if (proportionalPages != 0) return getProportionalPage();
  KwpPageArray* pages = shownPages();
  const int32_t n = pages != nullptr ? pages->getCount() : 0;
  const int32_t f = firstVisiblePage, l = lastVisiblePage;
  const int32_t first = std::min(f, n);
  if (forDisplay != 0 && flickActive != 0 && m_pDoc != nullptr && m_pDoc->m_nViewKind == 3) {
    // A flicked slide strip shows the slide that fills most of the window;
    // a later slide must be 2 pixels taller to win, so a tie keeps the earlier.
    if (n < 2) return f;
    const KrRect client = getClientRect();
    int32_t best = 0, winner = 0;
    for (int32_t p = f; p <= l && p <= n; ++p) {
      KwpPage* page = pages->getAt(p);
      KrRect r;
      if (page != nullptr) {
        r = KrRect(0, 0, page->getWidth(), page->getHeight());
        docToScreenRect(page, &r);
      } else {
        r = KrRect(0, 0, m_pDoc->m_nSlideW, m_pDoc->m_nSlideH);
        docToScreenRectByNumber(p, &r);
      }
      const int32_t top = std::max(r.top, client.top), bottom = std::min(r.bottom, client.bottom);
      const bool across = r.left < client.right && r.right > client.left;
      const int32_t height = across ? std::max(0, bottom - top) : 0;
      if (height >= best + 2) {
        best = height;
        winner = p;
      }
    }
    const_cast<KwpView*>(this)->currentPage = winner != 0 ? winner : f;
    return currentPage;
  }
  // The page of the object the user works on: the first selected object, or
  // the frame of the caret while it shows.
  const KwpFrame* object = m_pDoc != nullptr ? m_pDoc->m_selFrames.firstItem() : nullptr;
  if (object == nullptr && caret != nullptr &&
      (caret->mode == kKwpCaretInsert || caret->mode == kKwpCaretText)) {
    object = caret->currentFrame();
  }
  if (object != nullptr) {
    KwpPage* page = const_cast<KwpFrame*>(object)->getPage();
    const int32_t number = page != nullptr ? page->m_nPageNumber : 0;
    if (number < f || number > l || number < 1) return first;
    if (forDisplay != 0) return std::min(number, n);
    const_cast<KwpView*>(this)->currentPage = number;
    return number;
  }
  if (currentPage >= f && currentPage <= l) return currentPage;
  const KrPoint pointer = KwpViewEnv::current().lastPoint;
  if (pointer.x != 0 || pointer.y != 0) {
    int32_t number = 0;
    if (const_cast<KwpView*>(this)->findPageAtPoint(pointer.x, pointer.y, true, &number, false) != nullptr ||
        number != 0) {
      if (number < f || number > l) return first;
      return std::min(number, n);
    }
  }
  return first;
}

KwpPage* KwpView::getCurrentPage(int32_t selector) const {
  if (m_pDoc == nullptr) return nullptr;
  KwpPageArray* pages = shownPages();
  const int32_t count = pages != nullptr ? pages->getCount() : 0;
  if (count < 1) return nullptr;
  const int32_t n = getCurrentPageNumber(selector);
  return KwpPageArray::getAt(pages, n >= 1 && n <= count ? n : count);
}

namespace {

// The spread of the current page: the outputs start as the text-layout
// defaults; with a document and a page they take the page's settings and
// its partner's (the page before or after it), or a mirrored copy of its
// own when it stands alone.
int32_t FacingPages(const KwpView& view, const KwpDoc* doc, KwpBinding* binding, KwpPageSize* size,
                    KwpPageProps* left, KwpPageProps* right) {
  const KwpTextLayoutDefaults* defaults = KwpTextLayoutDefaults::current();
  const KwpPageProps fresh;
  if (binding != nullptr) *binding = defaults != nullptr ? defaults->binding : KwpBinding();
  if (size != nullptr) {
    if (defaults != nullptr) {
      *size = defaults->pageSize;
    } else {
      size->init();
    }
  }
  KwpPageProps::copy(left, defaults != nullptr ? &defaults->pageFormats[0] : &fresh);
  KwpPageProps::copy(right, defaults != nullptr ? &defaults->pageFormats[1] : &fresh);
  if (doc == nullptr) return 0;
  KwpPage* page = view.getCurrentPage(0);
  if (page == nullptr) return 0;
  KwpBinding bound;
  bound.kind = doc->m_nBinding;
  bound.firstSide = doc->m_nBindingFirstSide;
  if (binding != nullptr) *binding = bound;
  if (size != nullptr) *size = *page->getSize();
  KwpPageProps* own = page->getPageProps();
  if (bound.kind == 0) {
    KwpPageProps::copy(left, own);
    KwpPageProps::copy(right, own);
  } else {
    KwpPageArray* pages = view.shownPages();
    const int32_t count = pages != nullptr ? pages->getCount() : 0;
    int32_t at = 0;
    for (int32_t i = 1; i <= count && at == 0; ++i) {
      if (KwpPageArray::getAt(pages, i) == page) at = i;
    }
    const bool first = KwpBinding::isFirstSide(&bound, page->m_nPageNumber) != 0;
    KwpPage* next = at > 0 && at < count ? KwpPageArray::getAt(pages, at + 1) : nullptr;
    KwpPage* prev = at > 1 ? KwpPageArray::getAt(pages, at - 1) : nullptr;
    KwpPage* partner = first ? (next != nullptr ? next : prev) : (prev != nullptr ? prev : next);
    KwpPageProps* mine = first ? left : right;
    KwpPageProps* theirs = first ? right : left;
    KwpPageProps::copy(mine, own);
    if (partner != nullptr) {
      KwpPageProps::copy(theirs, partner->getPageProps());
    } else {
      KwpPageProps::copy(theirs, own);
      if (bound.kind == 1) {
        std::swap(theirs->leftMargin, theirs->rightMargin);
      } else {
        std::swap(theirs->topMargin, theirs->bottomMargin);
      }
    }
  }
  if (left != nullptr) left->side = 0;
  if (right != nullptr) right->side = 1;
  return page->m_nPageNumber;
}

}  // namespace

int32_t KwpView::getFacingPageProps(KwpPageProps* left, KwpPageProps* right) const {
  return FacingPages(*this, m_pDoc, nullptr, nullptr, left, right);
}

int32_t KwpView::getFacingPageSetup(KwpBinding* binding, KwpPageSize* size, KwpPageProps* left,
                                    KwpPageProps* right) const {
  return FacingPages(*this, m_pDoc, binding, size, left, right);
}

KwpFrame* KwpView::findFrameInTableAt(KwpFrame* table, const KwpFrame* excluded, const KrPoint& point,
                                      bool skipType3) {
  KwpTable* t = table != nullptr && table->m_nType == kKwpFrameTable ? table->table() : nullptr;
  if (t == nullptr) return nullptr;
  KwpCellAddr addr;
  KwpCell* cell = t->cellAtPoint(point.x, point.y, addr);
  KwpFrame* f = cell != nullptr ? cell->m_pFrame : nullptr;
  if (f == nullptr || f == excluded || f == table || !contains(f, point)) return nullptr;
  KwpFrame* inner = findNestedFrameAt(f, excluded, point, skipType3);
  return inner != nullptr ? inner : f;
}

KwpFrame* KwpView::findNestedFrameAt(KwpFrame* textFrame, const KwpFrame* excluded, const KrPoint& point,
                                     bool skipType3) {
  if (textFrame == nullptr || m_pDoc == nullptr || !bearsText(textFrame)) return nullptr;
  KwpLinkedText* text = textFrame->linkedText();
  if (text == nullptr) return nullptr;
  // Nesting deeper than this is damage (a frame anchored in itself).
  static thread_local int32_t depth = 0;
  if (depth > 16) return nullptr;
  ++depth;
  KwpFrame* hit = nullptr;
  int32_t walked = 0;
  for (KwpLine* l = text->first(); l != nullptr && hit == nullptr && walked < kMaxWalk;
       l = text->nextInList(l), ++walked) {
    if (l->m_nTop == kKwpLineUnplaced) break;
    if (l->getFlag(kKwpLineHasObjects) == 0) continue;
    for (int32_t i = 0; i < l->getCount() && hit == nullptr; ++i) {
      const KwpChar* c = l->getAt(i);
      if (c->getKind() != kKwpCharObject) continue;
      KwpFrame* f = m_pDoc->findFrameById(c->code);
      if (f == nullptr || f == excluded || f == textFrame || !contains(f, point)) continue;
      if (f->m_nType == kKwpFrameTable) {
        hit = findFrameInTableAt(f, excluded, point, skipType3);
      } else if (bearsText(f) && !(skipType3 && f->m_nType == kKwpFrameTextBox)) {
        KwpFrame* inner = findNestedFrameAt(f, excluded, point, skipType3);
        hit = inner != nullptr ? inner : f;
      }
    }
  }
  --depth;
  return hit;
}

KwpFrame* KwpView::textFrameInRing(KwpFrameList* ring, const KwpFrame* excluded, const KrPoint& point,
                                   bool tableFlag, bool noTextBox) {
  if (ring == nullptr) return nullptr;
  for (KwpFrame* f = ring->last(); f != nullptr; f = ring->prev(f)) {
    if (f == excluded) continue;
    if (f->m_nType == kKwpFrameTable && !tableFlag) {
      if (!contains(f, point)) continue;
      KwpFrame* cell = findFrameInTableAt(f, excluded, point, noTextBox);
      if (cell != nullptr && cell != f) return cell;
      continue;
    }
    if (!bearsText(f) || (noTextBox && f->m_nType == kKwpFrameTextBox)) continue;
    if (KwpFrame::firstLine(f) == nullptr || !contains(f, point)) continue;
    // The innermost frame under the point inside the one found.
    KwpFrame* inner = findNestedFrameAt(f, excluded, point, noTextBox);
    return inner != nullptr && inner != f ? inner : f;
  }
  return nullptr;
}

KwpFrame* KwpView::textFrameAtPoint(KwpPage* page, const KwpFrame* excluded, const KrPoint& point,
                                    bool tableFlag, bool noTextBox) {
  if (page == nullptr) return nullptr;
  if (headerFooterEditing != 0) {
    KwpFrame* header = page->getHeaderFrame();
    KwpFrame* footer = page->getFooterFrame();
    const int64_t toHeader =
        header != nullptr ? std::llabs(static_cast<int64_t>(point.y) - header->m_rect.bottom) : page->getHeight();
    const int64_t toFooter =
        footer != nullptr ? std::llabs(static_cast<int64_t>(point.y) - footer->m_rect.top) : page->getHeight();
    if (toHeader == toFooter) return nullptr;
    return toHeader < toFooter ? header : footer;
  }
  KwpFrame* f = nullptr;
  if (!tableFlag) f = textFrameInRing(page->secondRing(), excluded, point, tableFlag, noTextBox);
  if (f == nullptr) f = textFrameInRing(page->bodyRing(), excluded, point, tableFlag, noTextBox);
  if (f == nullptr) f = page->getFirstFrame();
  return f;
}

int32_t KwpView::findNoteAnchor(int32_t kind, int32_t id, KwpLine** outLine, int32_t* outIndex) {
  if (outLine != nullptr) *outLine = nullptr;
  if (m_pDoc == nullptr) return 0;
  if (kind == 2 || kind == 8) {
    // Tagged lines: the lines of the first page that holds a frame (2), or
    // the run of tagged lines that ends the text (8).
    KwpLine* start = nullptr;
    if (kind == 2) {
      KwpPageArray* pages = shownPages();
      const int32_t count = pages != nullptr ? pages->getCount() : 0;
      KwpFrame* first = nullptr;
      for (int32_t p = 1; p <= count && first == nullptr; ++p) {
        KwpPage* page = KwpPageArray::getAt(pages, p);
        if (page != nullptr) first = page->getFirstFrame();
      }
      if (first == nullptr || !bearsText(first)) return 0;
      start = KwpFrame::firstLine(first);
    } else {
      KwpLine* last = m_pDoc->getLastBodyLine();
      if (last == nullptr || last->tagWord() == 0) return 0;
      KwpLinkedText* list = last->m_pOwner;
      if (list == nullptr) return 0;
      int32_t walked = 0;
      for (KwpLine* l = last; l != nullptr && walked < kMaxWalk; l = list->prevInList(l), ++walked) {
        if (l->tagWord() == 0) break;
        start = l;
      }
      // Tagged back to the start of its list: no untagged line bounds the run.
      if (start == nullptr || list->prevInList(start) == nullptr) return 0;
    }
    int32_t walked = 0;
    for (KwpLine* l = start; l != nullptr && walked < kMaxWalk; l = l->nextInFlow(), ++walked) {
      if (l->tagWord() != id) continue;
      if (outLine != nullptr) *outLine = l;
      if (outIndex != nullptr) *outIndex = 0;
      return 1;
    }
    return 0;
  }
  if (kind != 1 && kind != 4) return 0;
  int32_t guard = 0;
  for (KwpLine* l = m_pDoc->getFirstBodyLine(); l != nullptr && guard < kMaxWalk; l = l->nextInFlow(), ++guard) {
    const int32_t n = l->getCount();
    for (int32_t i = 0; i < n; ++i) {
      const KwpChar* c = l->getAt(i);
      if (c != nullptr && c->getKind() == kKwpCharMark && c->getFlags() == kind && c->code == id) {
        if (outLine != nullptr) *outLine = l;
        if (outIndex != nullptr) *outIndex = i;
        return 1;
      }
    }
  }
  return 0;
}

int32_t KwpView::footnoteNumberOnPage(int32_t id) {
  KwpLine* anchor = nullptr;
  int32_t index = 0;
  if (findNoteAnchor(1, id, &anchor, &index) == 0 || anchor == nullptr) return 1;
  KwpFrame* f = anchor->ownerFrame();
  KwpPage* page = f != nullptr ? f->getPage() : nullptr;
  KwpLine* first = page != nullptr ? page->getFirstTextLine() : nullptr;
  int32_t number = 0;
  int32_t guard = 0;
  for (KwpLine* l = first; l != nullptr && guard < kMaxWalk; l = l->nextInFlow(), ++guard) {
    const int32_t n = l->getCount();
    for (int32_t i = 0; i < n; ++i) {
      const KwpChar* c = l->getAt(i);
      if (c == nullptr || c->getKind() != kKwpCharMark || c->getFlags() != 1) continue;
      ++number;
      if (c->code == id) return number;
    }
    if (l == anchor) break;
  }
  return number > 0 ? number : 1;
}

void KwpView::dropOffscreenSelection() {
  if (m_pDoc == nullptr) return;
  auto offscreen = [this](KwpPage* page) {
    const int32_t n = page != nullptr ? page->m_nPageNumber : 0;
    return n < firstVisiblePage || n > lastVisiblePage;
  };
  KwpFrame* selected = m_pDoc->m_selFrames.firstItem();
  if (selected != nullptr) {
    if (offscreen(selected->getPage())) clearSelection();
    return;
  }
  // A block of cells that left the screen ends, and the host's marks go
  // (a block over several pages stays while one of its ends shows).
  KwpTableSelection& cells = m_pDoc->m_tableSel;
  auto gone = [&](KwpCell* c) {
    if (c == nullptr || c->m_pFrame == nullptr) return true;
    KwpPage* page = c->m_pFrame->getPage();
    if (page == nullptr && c->getTableFrame() != nullptr) page = c->getTableFrame()->getPage();
    // A cell placed on no page is not known to be off the screen.
    return page != nullptr && offscreen(page);
  };
  if (cells.hasBlock() && cells.anchorCell() != nullptr && gone(cells.anchorCell()) &&
      gone(cells.focusCell())) {
    cells.endBlock(true);
    cells.publishMarks();
    selectionHandles = KwpSelectionHandles();
  }
}

namespace {

// A slide's outline (one pixel) and its shadow band (three pixels along the
// right and the bottom edge).
void markSlide(KrPainter* p, const KrRect& r, uint8_t lineR, uint8_t lineG, uint8_t lineB, uint8_t shadowR,
               uint8_t shadowG, uint8_t shadowB) {
  constexpr int32_t kBand = 3;
  KrPen pen(0, 1, lineR, lineG, lineB);
  KrPen* old = p->selectPen(&pen);
  p->frameRect(r.left, r.top, r.right, r.bottom);
  p->selectPen(old);
  p->fillSolidRectRGB(r.right, r.top + kBand, r.right + kBand, r.bottom + kBand, shadowR, shadowG, shadowB);
  p->fillSolidRectRGB(r.left + kBand, r.bottom, r.right, r.bottom + kBand, shadowR, shadowG, shadowB);
}

}  // namespace

int32_t KwpView::updateCurrentPage(KwpPage* page, int32_t forced) { return updateCurrentPage(nullptr, page, forced); }

int32_t KwpView::updateCurrentPage(KrPainter* device, KwpPage* page, int32_t forced) {
  if (m_pDoc == nullptr || m_pDoc->getPageCount() < 2) return 0;
  dropOffscreenSelection();
  const int32_t before = currentPage;
  if (forced > 0) {
    currentPage = forced;
    return markSlides(device, before);
  }
  if (page != nullptr) {
    const int32_t n = page->m_nPageNumber;
    const bool currentVisible = currentPage >= firstVisiblePage && currentPage <= lastVisiblePage;
    if (n >= firstVisiblePage && n <= lastVisiblePage) {
      if (currentVisible) currentPage = n;
    } else {
      currentPage = 0;
    }
  }
  // Without a page taken above, the page that shows tallest.
  const bool taken = page != nullptr && currentPage != 0 && currentPage >= firstVisiblePage &&
                     currentPage <= lastVisiblePage;
  if (!taken) {
    const KrRect screen = getClientRect();
    KwpPageArray* pages = shownPages();
    int32_t best = 0, bestHeight = -1;
    for (int32_t p = firstVisiblePage; p <= lastVisiblePage; ++p) {
      const int32_t h = shownHeight(this, pages, p, screen);
      if (h > bestHeight) {
        bestHeight = h;
        best = p;
      }
    }
    if (best > 0) currentPage = best;
  }
  if (currentPage == 0) currentPage = before;
  return markSlides(device, before);
}

int32_t KwpView::markSlides(KrPainter* device, int32_t before) {
  // Only a presentation in continuous pages shows which slide is current.
  const bool slides = m_pDoc != nullptr && (m_pDoc->isPresentation() || m_pDoc->m_nViewKind == 3);
  if (currentPage == before || !slides || (layoutFlags & 2) == 0 || device == nullptr) return 0;
  KwpPageArray* pages = shownPages();
  for (int32_t p = firstVisiblePage; p <= lastVisiblePage && p > 0; ++p) {
    KwpPage* slide = pages != nullptr ? KwpPageArray::getAt(pages, p) : nullptr;
    KrRect r(0, 0, slide != nullptr ? slide->getWidth() : defaultPageWidth(),
             slide != nullptr ? slide->getHeight() : defaultPageHeight());
    docToScreenRectByNumber(p, &r);
    // The colours the document's page painting gives the same marks
    // (0xCF9859 and 0x5B503E as the painter takes them), so that the next
    // full paint shows them alike.
    if (p == currentPage) {
      markSlide(device, r, 0xCF, 0x98, 0x59, 0xCF, 0x98, 0x59);
    } else {
      markSlide(device, r, 0, 0, 0, 0x5B, 0x50, 0x3E);
    }
  }
  return 1;
}

int32_t KwpView::afterScroll(bool paint) {
  if (m_pDoc == nullptr) return 0;
  // A presentation lets the slides away from the screen go when memory is
  // short; a visible slide that is missing or whose image is not valid is
  // drawn again.
  if (m_pDoc->m_nViewKind == 3) {
    releaseOffscreenPages(0);
    KwpPageArray* pages = shownPages();
    for (int32_t p = std::max(firstVisiblePage, 1); p <= lastVisiblePage; ++p) {
      KwpPage* slide = pages != nullptr ? KwpPageArray::getAt(pages, p) : nullptr;
      if (slide == nullptr || (slide->m_nPageFlags & KwpPage::kImagesStale) != 0) {
        redrawPending = 1;
        break;
      }
    }
  }
  if (dualView == 0 && (currentPage < firstVisiblePage || currentPage > lastVisiblePage)) {
    const KrRect screen = getClientRect();
    KwpPageArray* pages = shownPages();
    int32_t best = 0, bestHeight = 1;
    for (int32_t p = firstVisiblePage; p <= lastVisiblePage; ++p) {
      const int32_t h = shownHeight(this, pages, p, screen);
      if (h > bestHeight + (best > 0 ? 1 : 0)) {
        bestHeight = h;
        best = p;
      }
    }
    if (best > 0) currentPage = best;
    dropOffscreenSelection();
    redrawPending = 1;
  }
  if (redrawKind == 1 || redrawKind == 19 || redrawPending != 0) {
    m_pDoc->requestRedraw(nullptr, false);
    if (dualView == 0) {
      prevPointerState = pointerState;
      pointerState = 0;
    }
  }
  if (paint) {
    redrawKind = 0;
    redrawPending = 0;
  }
  return 0;
}

void KwpView::startFlick(int32_t x, int32_t y) {
  flickVelocityX = x;
  flickVelocityY = y;
  flickActive = 1;
  flickStarted = 1;
}

int32_t KwpView::stopFlick(bool keepImage, bool queryOnly) {
  // A drag's feedback over the last painted screen ends with the flick.
  endDragFeedback();
  if (flickActive == 0) return 0;
  flickVelocityX = flickVelocityY = 0;
  flickActive = 0;
  prevPointerState = pointerState;
  pointerState = 0;
  if (queryOnly) return 1;
  if (keepImage) {
    imageDirty = 1;
  } else {
    afterScroll(true);
  }
  return 1;
}

namespace {

// While releasing, the calling thread keeps its turn: a release handed over
// half-way would leave frames with their caches dropped and their pages
// still marked drawn (mode flag 0x4000 asks for interruptible work). The
// switch is on again afterwards only when it was on before.
class KeepTimeSlice {
 public:
  KeepTimeSlice() {
    KrEngineContext* ctx = KrGetContext();
    if (ctx == nullptr || KrHasModeFlags(0x4000)) return;
    m_pState = KrFindThreadState(ctx);
    if (m_pState != nullptr && m_pState->m_bTimeSliced != 0) {
      m_pState->m_bTimeSliced = 0;
    } else {
      m_pState = nullptr;
    }
  }
  ~KeepTimeSlice() {
    if (m_pState != nullptr) m_pState->m_bTimeSliced = 1;
  }
  KeepTimeSlice(const KeepTimeSlice&) = delete;
  KeepTimeSlice& operator=(const KeepTimeSlice&) = delete;

 private:
  KrThreadState* m_pState = nullptr;  // borrowed
};

}  // namespace

void KwpView::releasePageFrames(int32_t pageNumber, int32_t a, int32_t b) {
  if (m_pDoc == nullptr) return;
  KeepTimeSlice keep;
  KwpFrameList& ring = m_pDoc->m_floatFrames;
  for (KwpFrame* f = ring.first(); f != nullptr; f = ring.next(f)) {
    KwpPage* page = f->storedPage();
    if (page == nullptr || page->m_nPageNumber != pageNumber) continue;
    if ((f->m_nFlags1 & 0x80) != 0) {
      f->releaseCache(a, b);
      page->setImagesStale(true);
    } else {
      f->releaseCache(1, 0);
    }
  }
}

int32_t KwpView::releaseOffscreenPages(int32_t requiredBytes) {
  if (m_pDoc == nullptr) return 0;
  KeepTimeSlice keep;
  bool shortOfMemory = false;
  if (dualView != 0) {
    const int64_t free = KrHeapFreeTotal();
    shortOfMemory = free <= static_cast<int64_t>(std::max(requiredBytes, 0)) + 0x4FFFFF;
  } else {
    // Enough memory: the heap is not low and either 5 MiB are free or a
    // screen image is small (at most 786,432 bytes).
    int64_t free = 0, wanted = 0, screen = 0;
    const bool low = KrHeapIsLow(&free, &wanted, &screen);
    shortOfMemory = low || (free < 0x500000 && screen > 0xC0000);
  }
  if (!shortOfMemory) return 0;
  KwpPageArray* pages = shownPages();
  const int32_t count = pages != nullptr ? pages->getCount() : 0;
  const int32_t spare = dualView != 0 || zoom > 10000 ? 0 : 1;
  const int32_t keepFirst = std::max(1, firstVisiblePage - spare);
  const int32_t keepLast = std::min(count, lastVisiblePage + spare);
  KwpFrameList& ring = m_pDoc->m_floatFrames;
  for (KwpFrame* f = ring.first(); f != nullptr; f = ring.next(f)) {
    KwpPage* page = f->storedPage();
    const int32_t n = page != nullptr ? page->m_nPageNumber : 0;
    if (n >= keepFirst && n <= keepLast) continue;
    f->releaseCache(1, 0);
    if (page != nullptr && (f->m_nFlags1 & 0x80) != 0) page->setImagesStale(true);
  }
  // A slide holds its shapes in its own ring: those of the loaded slides
  // outside the window go the same way.
  if (m_pDoc->m_nViewKind == 3) {
    for (int32_t p = 1; p <= count; ++p) {
      if (p >= keepFirst && p <= keepLast) continue;
      KwpPage* page = KwpPageArray::getAt(pages, p);
      KwpFrameList* own = page != nullptr ? page->bodyRing() : nullptr;
      for (KwpFrame* f = own != nullptr ? own->first() : nullptr; f != nullptr; f = own->next(f)) {
        f->releaseCache(1, 0);
        if ((f->m_nFlags1 & 0x80) != 0) page->setImagesStale(true);
      }
    }
  }
  return 1;
}
