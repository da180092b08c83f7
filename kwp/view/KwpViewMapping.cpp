// Page, canvas and screen mappings, scroll clamping, the document extent and
// the page under a point.
#include <algorithm>
#include <cstdint>

#include "common/geometry/KrMath.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLineState.h"

namespace {

// Converts points and rectangles between page twips, canvas twips and screen pixels, and from the
// same measures works out the canvas size, the scroll limits and the page under a point. A
// position goes to the screen by adding its page's place on the canvas, subtracting the view's
// origin and scaling; the way back undoes these steps in reverse. The canvas size is stored in the
// view, so updateDocExtent has to run before clampScroll or centreScrollPixels can give current
// limits. Sums with canvas positions are done in 64 bits, and only results in page twips are
// narrowed.
bool pointInside(int64_t x, int64_t y, int64_t l, int64_t t, int64_t r, int64_t b) {
  // The left and top edges count as inside, the right and bottom ones do not, so of two areas
  // sharing an edge just one claims a point on it.
  return x >= l && x < r && y >= t && y < b;
}

}  // namespace

int32_t KwpView::pageNumberOf(const KwpPage* page) const {
  // A null page reads the first position; the number is a signed 16-bit word.
  return page != nullptr ? static_cast<int16_t>(page->m_nPageNumber) : 0;
}

void KwpView::pageOffset(int32_t pageNumber, int64_t* x, int64_t* y) const {
  *x = 0;
  *y = 0;
  // The mask 10 covers the layout bits 2 and 8. With neither set the page stands at the canvas
  // origin, and page and canvas twips are the same.
  if ((layoutFlags & 10) == 0) return;
  *x = pageX(pageNumber);
  *y = pageY(pageNumber);
}

void KwpView::docToScreenRect(const KwpPage* page, KrRect* rect) const {
  if (rect == nullptr) return;
  // The engine's single-precision edge rounding is not kept: it loses whole
  // pixels once canvas positions pass 2^24 twips.
  docToScreenRectByNumber(pageNumberOf(page), rect);
}

// Converts the rectangle in place, each edge on its own, so rectangles that share an edge in twips
// share it in pixels too. The pixel size may then vary with the position; docToScreenRectSized
// keeps it constant.
void KwpView::docToScreenRectByNumber(int32_t page, KrRect* rect) const {
  if (rect == nullptr) return;
  int64_t px, py;
  // Cut to 16 bits as in pageNumberOf, so that a number and its page lead to the same canvas
  // place.
  pageOffset(static_cast<int16_t>(page), &px, &py);
  // The 64-bit page offset widens the sum before the origin is taken off, so a far canvas position
  // does not overflow.
  rect->left = toPixels(rect->left + px - originX, scaleX());
  rect->right = toPixels(rect->right + px - originX, scaleX());
  rect->top = toPixels(rect->top + py - originY, scaleY());
  rect->bottom = toPixels(rect->bottom + py - originY, scaleY());
}

void KwpView::docToScreenRectSized(const KwpPage* page, KrRect* rect) const {
  if (rect == nullptr) return;
  // Both sizes have to be taken before left and top are overwritten with pixels below. They are
  // scaled apart from the position, so a rectangle keeps its pixel size while it is scrolled.
  int32_t w = toPixels(static_cast<int64_t>(rect->right) - rect->left, scaleX());
  int32_t h = toPixels(static_cast<int64_t>(rect->bottom) - rect->top, scaleY());
  rect->left = docToScreenX(page, rect->left);
  rect->top = docToScreenY(page, rect->top);
  rect->right = rect->left + w;
  rect->bottom = rect->top + h;
}

void KwpView::docToScreenPoint(const KwpPage* page, KrPoint* pt) const {
  if (pt == nullptr) return;
  docToScreenPointByNumber(pageNumberOf(page), pt);
}

void KwpView::docToScreenPointByNumber(int32_t page, KrPoint* pt) const {
  if (pt == nullptr) return;
  int64_t px, py;
  pageOffset(static_cast<int16_t>(page), &px, &py);
  pt->x = toPixels(pt->x + px - originX, scaleX());
  pt->y = toPixels(pt->y + py - originY, scaleY());
}

int32_t KwpView::docToScreenX(const KwpPage* page, int32_t x) const {
  int64_t px, py;
  pageOffset(pageNumberOf(page), &px, &py);
  return toPixels(x + px - originX, scaleX());
}

int32_t KwpView::docToScreenY(const KwpPage* page, int32_t y) const {
  int64_t px, py;
  pageOffset(pageNumberOf(page), &px, &py);
  return toPixels(y + py - originY, scaleY());
}

// Goes from frame to page to screen by adding the frame's corner first. A null frame leaves the
// point as it was, while frameToScreenX and frameToScreenY then treat the value as page twips.
void KwpView::frameToScreenPoint(const KwpFrame* frame, KrPoint* pt) const {
  if (frame == nullptr || pt == nullptr) return;
  pt->x += frame->m_rect.left;
  pt->y += frame->m_rect.top;
  docToScreenPoint(const_cast<KwpFrame*>(frame)->getPage(), pt);
}

int32_t KwpView::frameToScreenX(const KwpFrame* frame, int32_t x) const {
  if (frame == nullptr) return docToScreenX(nullptr, x);
  return docToScreenX(const_cast<KwpFrame*>(frame)->getPage(), x + frame->m_rect.left);
}

int32_t KwpView::frameToScreenY(const KwpFrame* frame, int32_t y) const {
  if (frame == nullptr) return docToScreenY(nullptr, y);
  return docToScreenY(const_cast<KwpFrame*>(frame)->getPage(), y + frame->m_rect.top);
}

namespace {

// Page twips are 32-bit; a point far off the page saturates.
int32_t narrow(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

void KwpView::screenToDocRect(const KwpPage* page, KrRect* rect) const {
  if (rect == nullptr) return;
  rect->left = screenToDocX(page, rect->left);
  rect->right = screenToDocX(page, rect->right);
  rect->top = screenToDocY(page, rect->top);
  rect->bottom = screenToDocY(page, rect->bottom);
}

void KwpView::screenToDocPoint(const KwpPage* page, KrPoint* pt) const {
  if (pt == nullptr) return;
  pt->x = screenToDocX(page, pt->x);
  pt->y = screenToDocY(page, pt->y);
}

// The inverse of docToScreenX. With the origin at 1000 and the page at 500, a pixel worth 3000
// twips gives 3000 + 1000 - 500 = 3500; forward, 3500 + 500 - 1000 is 3000 again.
int32_t KwpView::screenToDocX(const KwpPage* page, int32_t x) const {
  int64_t px, py;
  pageOffset(pageNumberOf(page), &px, &py);
  return narrow(toTwips(x, scaleX()) + originX - px);
}

int32_t KwpView::screenToDocY(const KwpPage* page, int32_t y) const {
  int64_t px, py;
  pageOffset(pageNumberOf(page), &px, &py);
  return narrow(toTwips(y, scaleY()) + originY - py);
}

void KwpView::screenToFramePoint(const KwpFrame* frame, KrPoint* pt) const {
  if (pt == nullptr) return;
  screenToDocPoint(frame != nullptr ? const_cast<KwpFrame*>(frame)->getPage() : nullptr, pt);
  // Without a frame the point stays in page twips, converted as for a null page.
  if (frame == nullptr) return;
  pt->x -= frame->m_rect.left;
  pt->y -= frame->m_rect.top;
}

// Either output may be null. The results stay 64-bit and are not saturated, since the canvas holds
// the pages together and can outgrow 32 bits.
void KwpView::screenToCanvas(int32_t x, int32_t y, int64_t* cx, int64_t* cy) const {
  if (cx != nullptr) *cx = toTwips(x, scaleX()) + originX;
  if (cy != nullptr) *cy = toTwips(y, scaleY()) + originY;
}

namespace {

// Unlike pointInside, this lets the point rest on the right and bottom edges. If the rectangle is
// inverted the later tests win: with left 10 and right 5, an x of 7 goes to 10 and then to 5.
void clampInto(const KrRect& r, KrPoint* pt) {
  if (pt->x < r.left) pt->x = r.left;
  if (pt->x > r.right) pt->x = r.right;
  if (pt->y < r.top) pt->y = r.top;
  if (pt->y > r.bottom) pt->y = r.bottom;
}

}  // namespace

// The point is in screen pixels, so the page's rectangle is brought to the screen before the
// comparison.
void KwpView::clampPointToPage(const KwpPage* page, KrPoint* pt) const {
  if (page == nullptr || pt == nullptr) return;
  KrRect r(0, 0, page->getWidth(), page->getHeight());
  docToScreenRect(page, &r);
  clampInto(r, pt);
}

// Limits a screen point to the frame's rectangle less its text insets, stored as left, top, right,
// bottom. The page comes from the caller, not from the frame, and its place on the canvas decides
// where the rectangle lands.
void KwpView::clampPointToFrameText(const KwpPage* page, const KwpFrame* frame, KrPoint* pt) const {
  if (frame == nullptr || pt == nullptr) return;
  KrRect r = frame->m_rect;
  r.left += frame->m_textInsets[0];
  r.top += frame->m_textInsets[1];
  r.right -= frame->m_textInsets[2];
  r.bottom -= frame->m_textInsets[3];
  docToScreenRect(page, &r);
  clampInto(r, pt);
}

void KwpView::centreScrollPixels(KrPoint* pt) const {
  if (pt == nullptr) return;
  KrRect client = getClientRect();
  int32_t ew = toPixels(extentWidth, scaleX());
  int32_t eh = toPixels(extentHeight, scaleY());
  int32_t cw = client.right - client.left;
  int32_t ch = client.bottom - client.top;
  // A window wider than the canvas gets a negative scroll that centres it: 1000 pixels over a
  // canvas of 800 give -100. Otherwise only a negative value is raised to 0; the far end is not
  // limited here.
  if (cw > ew) {
    pt->x = -((cw - ew) / 2);
  } else if (cw == ew || pt->x < 0) {
    pt->x = 0;
  }
  if (ch > eh) {
    pt->y = -((ch - eh) / 2);
  } else if (ch == eh || pt->y < 0) {
    pt->y = 0;
  }
}

namespace {

// Limits one axis, all values in twips. With an extent of 1000 and a window of 400, a scroll of
// 700 leaves only 300 to show and is pulled back to 600.
void clampAxis(int64_t extent, int64_t window, int64_t* scroll) {
  // A canvas smaller than the window is centred whatever the scroll was: 300 in a window of 400
  // gives -50.
  if (extent < window) {
    *scroll = -((window - extent) / 2);
    return;
  }
  if (*scroll < 0) *scroll = 0;
  if (extent - *scroll < window) *scroll = std::max<int64_t>(0, extent - window);
}

}  // namespace

// Changes only the scroll position. The mappings read the origin, so they do not follow the
// clamped value until the origin is set as well.
void KwpView::clampScroll() {
  KrRect client = getClientRect();
  clampAxis(extentWidth, toTwips(client.right - client.left, scaleX()), &scrollX);
  clampAxis(extentHeight, toTwips(client.bottom - client.top, scaleY()), &scrollY);
}

// Sets scroll and origin together, so the mappings follow at once. Nothing is clamped, and
// negative values, such as those centreScrollPixels gives, are kept.
void KwpView::setScrollPixels(int32_t x, int32_t y) {
  scrollX = originX = toTwips(x, scaleX());
  scrollY = originY = toTwips(y, scaleY());
}

KwpPageArray* KwpView::shownPages() const {
  return m_pDoc != nullptr ? m_pDoc->getPageSet() : nullptr;
}

// Chooses the canvas size by layout: a single slide or pair, the current page, the rows of slides,
// or the measured pages. In reflow the height follows the text instead. Without a document the old
// values stay.
void KwpView::updateDocExtent() {
  if (m_pDoc == nullptr) return;
  KwpPageArray* pages = shownPages();
  bool reflow = (m_pDoc->m_flags[3] & 0x40) != 0;
  // The recorded maxima only grow here, and reflow leaves them alone.
  auto maxUpdate = [&]() {
    if (reflow) return;
    maxExtentWidth = std::max(maxExtentWidth, extentWidth);
    maxExtentHeight = std::max(maxExtentHeight, extentHeight);
  };
  // A presentation's canvas follows its slide size, so that slides still
  // being loaded (no page record yet) already take their room.
  const bool slides = m_pDoc->m_nViewKind == 3 && m_pDoc->m_nSlideW > 0 && m_pDoc->m_nSlideH > 0;
  const int64_t slideW = m_pDoc->m_nSlideW, slideH = m_pDoc->m_nSlideH;
  if (slides && ((layoutFlags & 2) == 0 || dualView != 0)) {
    // One slide at a time (or the dual view): one slide, or a pair side by side.
    extentWidth = (layoutFlags & 8) != 0 ? (slideW + 180) * 2 : slideW;
    extentHeight = slideH;
    maxUpdate();
    return;
  }
  if ((layoutFlags & 2) == 0) {
    // One page at a time: the canvas is the current page.
    KwpPage* page = KwpPageArray::getAt(pages, currentPage);
    // If the current page is not there, control falls through and the canvas is measured from the
    // whole page array.
    if (page != nullptr) {
      extentWidth = page->getWidth();
      extentHeight = page->getHeight();
      maxUpdate();
      return;
    }
  }
  int32_t n = pages != nullptr ? pages->getCount() : 0;
  if (slides) {
    if ((layoutFlags & 8) != 0) {
      // Pairs side by side: half as many rows, rounded up.
      const int64_t rows = (static_cast<int64_t>(n) + 1) / 2;
      extentWidth = (slideW + 180) * 2;
      // The margin is counted per slide, not per row: five slides make three slide heights and
      // five margins.
      extentHeight = rows * slideH + static_cast<int64_t>(n) * kPageMargin;
    } else {
      extentWidth = slideW + kPageGap;
      extentHeight = static_cast<int64_t>(n) * (slideH + kPageGap);
    }
    if (!reflow) {
      maxExtentWidth = std::max(maxExtentWidth, extentWidth);
      if (maxExtentHeight < extentHeight) maxExtentHeight = slideH + kPageMargin;
    }
    return;
  }
  // The leading pages folded in before still hold (a page that moves or
  // leaves drops the fold, see setPagePos); fold in the rest. The fold
  // advances only over present pages, so a gap is measured again next time.
  ExtentFold& fold = m_extentFold;
  // The fold is good only for the same array in the same mode with at least as many pages as were
  // folded; otherwise measuring starts again at page 1.
  if (fold.pages != pages || fold.reflow != reflow || fold.count > n) fold = ExtentFold();
  fold.pages = pages;
  fold.reflow = reflow;
  // Work goes on in copies because pages after a gap count for this result but must not enter the
  // fold.
  int64_t maxRight = fold.maxRight;
  int64_t maxBottom = fold.maxBottom;
  int64_t maxPageHeight = fold.maxPageHeight;
  int32_t minLeft = fold.minLeft;
  int32_t minRight = fold.minRight;
  bool measured = fold.count > 0;
  bool contiguous = true;
  for (int32_t i = fold.count + 1; i <= n; ++i) {
    KwpPage* page = pages->getAt(i);
    if (page == nullptr) {
      contiguous = false;
      continue;
    }
    measured = true;
    maxRight = std::max(maxRight, pageX(i) + page->getWidth() + kPageMargin);
    maxBottom = std::max(maxBottom, pageY(i) + page->getHeight() + kPageMargin);
    maxPageHeight = std::max<int64_t>(maxPageHeight, page->getHeight());
    minLeft = std::min(minLeft, page->getLeftMargin());
    minRight = std::min(minRight, page->getRightMargin());
    // With page 3 of 4 absent the fold stops at 2. Page 4 still widens this extent, and the next
    // call starts at page 3 again.
    if (contiguous) {
      fold.count = i;
      fold.maxRight = maxRight;
      fold.maxBottom = maxBottom;
      fold.maxPageHeight = maxPageHeight;
      fold.minLeft = minLeft;
      fold.minRight = minRight;
    }
  }
  if (!reflow && measured) {
    maxExtentWidth = std::max(maxExtentWidth, maxRight);
    // The height maximum takes the tallest single page, not the bottom of the last one.
    maxExtentHeight = std::max(maxExtentHeight, maxPageHeight);
  }
  // limitViewerTop reads these two to keep the text column on the screen.
  minLeftMargin = minLeft;
  minRightMargin = minRight;
  extentWidth = maxRight;
  if (!reflow) {
    extentHeight = maxBottom;
    return;
  }
  // Reflow: the flow page is far taller than its text, so the canvas ends
  // where the text does. While the text is still being laid out it reaches
  // 100,000 twips past the last placed line; once laid out, one line and
  // the margins past the last line (and past every object frame).
  int64_t height = maxBottom;
  // In reflow the text is taken from the first frame of page 1. If that has no line, the height
  // stays at the measured page bottom.
  KwpPage* page1 = KwpPageArray::getAt(pages, 1);
  KwpFrame* body = page1 != nullptr ? page1->getFirstFrame() : nullptr;
  KwpLine* last = body != nullptr ? KwpFrame::lastLine(body) : nullptr;
  if (last != nullptr) {
    if (KwpLineState::pending(last)) {
      KwpLine* before = nullptr;
      int32_t walked = 0;
      // Finds the last line placed before the first pending one. The step limit ends the walk even
      // if the chain of lines never does.
      for (KwpLine* l = KwpFrame::firstLine(body); l != nullptr && !KwpLineState::pending(l) && walked < (1 << 24);
           l = l->nextInFlow(), ++walked) {
        before = l;
      }
      // A last placed line at 20000 gives 120000; with no line placed yet the height is a flat
      // 1000000.
      height = before != nullptr ? int64_t{before->m_nTop} + 100000 : 1000000;
    } else {
      const int32_t advance = KwpLayout::getLineBottom(body, last) - last->m_nTop;
      height = int64_t{last->m_nTop} + page1->getTopMargin() + page1->getBottomMargin() + kPageGap +
               std::max(advance, 0);
      // These must start at 0, because getObjectFramesExtent only raises the values it is given.
      int64_t objectsRight = 0, objectsBottom = 0;
      getObjectFramesExtent(&objectsRight, &objectsBottom);
      height = std::max(height, objectsBottom + kPageGap);
      extentWidth = std::max(extentWidth, objectsRight + kPageGap);
    }
  }
  // At least the window height, so the canvas never ends mid-window.
  KrRect client = getClientRect();
  int64_t windowH = toTwips(client.bottom - client.top, scaleY());
  extentHeight = std::max(height, windowH);
}

// Widens the caller's right and bottom to take in the floating frames and never lowers them; with
// no frames they come back unchanged.
void KwpView::getObjectFramesExtent(int64_t* right, int64_t* bottom) const {
  if (m_pDoc == nullptr || right == nullptr || bottom == nullptr) return;
  const KwpFrameList& ring = m_pDoc->m_floatFrames;
  int32_t walked = 0;
  for (KwpFrame* f = ring.first(); f != nullptr && walked < (1 << 22); f = ring.next(f), ++walked) {
    KrRect b;
    f->getBounds(&b, 2, false);
    *right = std::max<int64_t>(*right, b.right);
    *bottom = std::max<int64_t>(*bottom, b.bottom);
  }
}

// Takes screen pixels and returns the page there, or null. With visibleOnly the search trusts the
// stored first and last visible page, so these have to be current.
KwpPage* KwpView::findPageAtPoint(int32_t x, int32_t y, bool visibleOnly, int32_t* outNumber,
                                  bool checkInside) const {
  if (outNumber != nullptr) *outNumber = 0;
  KwpPageArray* pages = shownPages();
  if (pages == nullptr) return nullptr;
  int64_t cx, cy;
  screenToCanvas(x, y, &cx, &cy);
  int32_t first = visibleOnly ? firstVisiblePage : 1;
  int32_t last = visibleOnly ? lastVisiblePage : pages->getCount();
  if ((layoutFlags & 2) == 0) {
    KwpPage* page = pages->getAt(first);
    if (outNumber != nullptr && page != nullptr) *outNumber = first;
    // With one page at a time that page is returned without looking at the point; only a
    // presentation with checkInside set tests it. The document cannot be null here, since the page
    // array came from it.
    if (!checkInside || !m_pDoc->isPresentation() || page == nullptr) return page;
    KrRect r(0, 0, page->getWidth(), page->getHeight());
    docToScreenRect(page, &r);
    return pointInside(x, y, r.left, r.top, r.right, r.bottom) ? page : nullptr;
  }
  const bool slides = m_pDoc != nullptr && m_pDoc->m_nViewKind == 3;
  for (int32_t i = first; i <= last; ++i) {
    KwpPage* page = pages->getAt(i);
    // A slide not loaded yet still has its place: a caller that asks for the
    // number learns which slide is there (the page itself is null).
    if (page == nullptr && (outNumber == nullptr || !slides)) return nullptr;
    int64_t l = pageX(i);
    int64_t t = pageY(i);
    // A slide without a page record is measured by the document's slide size. The test above lets
    // a null page through only for slides, so the document is present.
    const int64_t w = page != nullptr ? page->getWidth() : m_pDoc->m_nSlideW;
    const int64_t h = page != nullptr ? page->getHeight() : m_pDoc->m_nSlideH;
    // A point in the gap between pages matches none and the loop runs on. For a page from 0 to
    // 12000, 11999 is a hit and 12000 is not.
    if (pointInside(cx, cy, l, t, l + w, t + h)) {
      if (outNumber != nullptr) *outNumber = i;
      return page;
    }
  }
  return nullptr;
}
