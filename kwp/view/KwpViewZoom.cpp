// Zoom changes that keep the caret in place, the first scroll position of a
// document, the reading position across a rotation in reflow mode and the
// scroll extent.
#include <cstdint>

#include "common/context/KrEngineContext.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/view/KwpViewerScroll.h"

namespace {

// The mode is bit 0x40 of the fourth flags element. No document counts as not in reflow.
bool isReflow(const KwpDoc* doc) { return doc != nullptr && (doc->m_flags[3] & 0x40) != 0; }

// Lines walked by the reading-position and wide-object searches: they end
// at the screen, but a hostile document must not make them unbounded.
constexpr int32_t kMaxLinesWalked = 1000000;

// The line's top in its frame: position less height and spacing.
int32_t lineTop(KwpDoc* doc, KwpLine* line) {
  // m_nTop serves as the line's lower edge here. With m_nTop 1000, a height of 240 and spacing of
  // 60, the result is 700.
  return line->m_nTop - line->getHeight() - KwpLayout::getLineSpacing(doc, line, false, false);
}

// Viewer scroll positions are 32-bit pixels.
int32_t saturate(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

}  // namespace

// Measures the caret's pixel position before and after the zoom and shifts the scroll by the
// difference. A caret going from 300 to 450 pixels adds 150 to the scroll, so it stays at the same
// place on screen. Without a placed caret line only the zoom changes.
int32_t KwpView::zoomKeepCaret(KwpViewerScroll* viewer) {
  if (m_pDoc == nullptr || viewer == nullptr) return 0;
  KwpCaret* c = &m_pDoc->m_caret;
  KwpLine* line = c->caretLine;
  KwpFrame* frame = line != nullptr ? line->ownerFrame() : nullptr;
  bool placed = frame != nullptr && !KwpLineState::unplaced(line);
  bool continuous = (layoutFlags & 2) != 0;
  int32_t x = 0, y = 0;
  int32_t oldX = 0, oldY = 0;
  if (placed) {
    y = line->m_nTop - line->getHeight();
    x = KwpLayout::getCharOffset(m_pDoc, line, c->caretOffset);
    // In continuous layout x and y stay relative to the frame, because the frame conversions take
    // them so. Otherwise the frame's position is added once here, and the same sums are converted
    // again after the zoom.
    if (continuous) {
      oldX = frameToScreenX(frame, x);
      oldY = frameToScreenY(frame, y);
    } else {
      x += frame->m_rect.left;
      y += frame->m_rect.top;
      oldX = toPixels(x, scaleX());
      oldY = toPixels(y, scaleY());
    }
  }
  // A zero or negative request keeps the zoom: it cannot scale anything.
  int32_t newZoom = viewer->requestedZoom > 0 ? viewer->requestedZoom : zoom;
  viewer->requestedZoom = 0;
  viewer->zoom = newZoom;
  if (newZoom != zoom) setZoom(newZoom, true);
  // The viewer's pixels stand for a different distance at the new zoom, so the document scroll is
  // worked out again before the caret is measured a second time.
  if (continuous) {
    scrollX = originX = toTwips(viewer->scrollX, scaleX());
    scrollY = originY = toTwips(viewer->scrollY, scaleY());
  }
  if (placed) {
    int32_t newX = continuous ? frameToScreenX(frame, x) : toPixels(x, scaleX());
    int32_t newY = continuous ? frameToScreenY(frame, y) : toPixels(y, scaleY());
    viewer->scrollX = saturate(static_cast<int64_t>(viewer->scrollX) + newX - oldX);
    viewer->scrollY = saturate(static_cast<int64_t>(viewer->scrollY) + newY - oldY);
  }
  if (continuous) setScrollPixels(viewer->scrollX, viewer->scrollY);
  if (c->mode == kKwpCaretInsert && line != nullptr) {
    c->setLine(line, c->caretOffset, kKwpCaretInsert, false, false);
    c->refresh();
  }
  // The pointer goes back to state 0, so a drag begun at the old zoom does not carry on with stale
  // positions.
  prevPointerState = pointerState;
  pointerState = 0;
  redrawKind = 1;
  return 1;
}

void KwpView::placeInitialScroll(KwpViewerScroll* viewer) {
  if (m_pDoc == nullptr || viewer == nullptr || isReflow(m_pDoc)) return;
  KwpLine* line = m_pDoc->getFirstBodyLine();
  KwpFrame* frame = line != nullptr ? line->ownerFrame() : nullptr;
  if (frame == nullptr) return;
  // The frame's place on the canvas (pages are placed in continuous layout).
  int64_t px = 0, py = 0;
  pageOffset(pageNumberOf(frame->getPage()), &px, &py);
  int64_t top = py + frame->m_rect.top;
  int64_t left = px + frame->m_rect.left;
  int32_t zoomUsed = viewer->zoom > 0 ? viewer->zoom : zoom;
  int32_t heightPx = toPixels(frame->m_rect.bottom - frame->m_rect.top, resY * zoomUsed);
  int32_t widthPx = toPixels(frame->m_rect.right - frame->m_rect.left, resX * zoomUsed);
  // The scroll moves only if it lies more than 100 short of the frame's top and the frame is
  // taller than the screen. With a top of 1500 and a scroll of 0, it becomes 1520, just inside the
  // frame. The viewer receives the scroll in either case.
  if (scrollY < top - 100 && heightPx > viewer->screenHeight) scrollY = originY = top + 20;
  viewer->scrollY = toPixels(scrollY, scaleY());
  if (scrollX < left - 100 && widthPx > viewer->screenWidth) scrollX = originX = left + 20;
  viewer->scrollX = toPixels(scrollX, scaleX());
}

// Uses the caret as a bookmark for scrollCaretLineToTop, which brings the same line back once the
// text has been laid out anew. It works only in reflow mode and replaces any caret or selection
// there was.
int32_t KwpView::rememberFirstVisibleLine(KwpViewerScroll* /*viewer*/) {
  if (m_pDoc == nullptr || !isReflow(m_pDoc)) return 0;
  int32_t walked = 0;
  for (KwpLine* l = m_pDoc->getFirstBodyLine(); l != nullptr && walked < kMaxLinesWalked;
       l = l->nextInFlow(), ++walked) {
    KwpFrame* f = l->ownerFrame();
    if (f == nullptr || KwpLineState::unplaced(l)) continue;
    int64_t bottom = static_cast<int64_t>(f->m_rect.top) + l->m_nTop;
    int64_t top = static_cast<int64_t>(f->m_rect.top) + lineTop(m_pDoc, l);
    // A line cut by the screen's top edge is passed over; the first one starting at or below the
    // edge is taken.
    if (bottom > scrollY && top >= scrollY) {
      KwpCaret* c = &m_pDoc->m_caret;
      c->setLine(l, 0, kKwpCaretInsert, false, false);
      c->anchorLine = nullptr;
      return 1;
    }
  }
  return 0;
}

int32_t KwpView::scrollCaretLineToTop(KwpViewerScroll* viewer) {
  if (m_pDoc == nullptr || !isReflow(m_pDoc)) return 0;
  KwpCaret* c = &m_pDoc->m_caret;
  KwpLine* line = c->caretLine;
  KwpFrame* f = line != nullptr ? line->ownerFrame() : nullptr;
  if (c->mode != kKwpCaretInsert || f == nullptr) return 0;
  // Leaves 40 units of space above the line.
  scrollY = originY = static_cast<int64_t>(f->m_rect.top) + lineTop(m_pDoc, line) - 40;
  if (viewer != nullptr) viewer->scrollY = toPixels(scrollY, scaleY());
  // Ends the bookmark, so a second call finds no insertion caret and returns 0.
  c->setMode(kKwpCaretNone);
  return 1;
}

int32_t KwpView::getScrollExtent(int32_t* width, int32_t* height, uint8_t* wide) {
  if (width != nullptr) *width = toPixels(extentWidth, scaleX());
  if (height != nullptr) *height = toPixels(extentHeight, scaleY());
  if (wide != nullptr) *wide = 0;
  // When wide content is in view, a caller that passes wide gets the flag and the full width. One
  // that passes null gets the client width instead, as it has no other way to be told.
  if (m_pDoc != nullptr && m_pDoc->m_nViewKind != 3 && isReflow(m_pDoc) && hasWideObjectInView()) {
    if (wide != nullptr) {
      *wide = 1;
    } else if (width != nullptr) {
      KrRect client = getClientRect();
      *width = client.right - client.left;
    }
  }
  return 1;
}

bool KwpView::hasWideObjectInView() {
  if (m_pDoc == nullptr || !isReflow(m_pDoc)) return false;
  KrRect client = getClientRect();
  int64_t screenTop = originY;
  // The search reaches 80 pixels below the screen.
  int64_t screenBottom = originY + toTwips(client.bottom - client.top + 80, scaleY());
  int64_t screenWidth = toTwips(client.right - client.left, scaleX());
  int32_t walked = 0;
  for (KwpLine* l = m_pDoc->getFirstBodyLine(); l != nullptr && walked < kMaxLinesWalked;
       l = l->nextInFlow(), ++walked) {
    KwpFrame* f = l->ownerFrame();
    if (f == nullptr || KwpLineState::unplaced(l)) continue;
    int64_t top = static_cast<int64_t>(f->m_rect.top) + l->m_nTop - l->getHeight();
    int64_t bottom = static_cast<int64_t>(f->m_rect.top) + l->m_nTop;
    // Lines are taken to run downward in reflow, so the first one past the lower limit ends the
    // search.
    if (top > screenBottom) return false;
    if (bottom < screenTop || !KwpLineState::holdsAnchor(l)) continue;
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* cell = l->getAt(i);
      if (cell->getKind() != kKwpCharObject) continue;
      KwpFrame* obj = m_pDoc->m_floatFrames.findById(cell->code);
      // An object not found among the floating frames is looked up in the second list; one found
      // in neither is ignored.
      if (obj == nullptr) obj = m_pDoc->m_extraFrames.findById(cell->code);
      if (obj != nullptr && obj->m_rect.right > screenWidth) {
        wideObject = 1;
        return true;
      }
    }
  }
  return false;
}
