// Keeping the caret on screen: a document point brought into view, and the
// caret's line scrolled to after a caret move (a link followed, a key).
#include <algorithm>
#include <cstdint>

#include "common/geometry/KrMath.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/model/caret/KwpView.h"

namespace {

int32_t clampPixels(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX));
}

}  // namespace

void KwpView::scrollToDocPoint(int64_t x, int64_t y) {
  const KrRect client = getClientRect();
  const int64_t cw = toTwips(client.right - client.left, scaleX());
  const int64_t ch = toTwips(client.bottom - client.top, scaleY());
  const int64_t oldX = scrollX, oldY = scrollY;
  if (scrollX >= 0 && extentWidth > x && (x < scrollX || x > scrollX + cw)) {
    scrollX = x + cw > extentWidth ? extentWidth - cw : x;
  }
  if (scrollY >= 0 && extentHeight > y && (y < scrollY || y > scrollY + ch)) {
    scrollY = y + ch > extentHeight ? extentHeight - ch : y;
  }
  setScrollPixels(clampPixels(toPixels(scrollX, scaleX())), clampPixels(toPixels(scrollY, scaleY())));
  if (scrollX != oldX || scrollY != oldY) {
    redrawKind = 1;
    if (m_pDoc != nullptr) m_pDoc->requestRedraw(nullptr, false);
  }
}

void KwpView::scrollToCaret(KwpLine* line, int32_t index, int32_t key, bool jumpAhead) {
  KwpEnvState* env = KwpEnvState::current();
  if (dualView != 0 || m_pDoc == nullptr || (env != nullptr && env->m_bBusy != 0) ||
      (m_pDoc->m_nViewKind != 1 && m_pDoc->m_nViewKind != 3) || line == nullptr ||
      caret == nullptr || caret->mode == kKwpCaretNone) {
    return;
  }
  KwpFrame* frame = line->ownerFrame();
  if (frame == nullptr) return;
  if (KwpLineState::unplaced(line)) {
    // A caret in body text not laid out yet (a long document still being
    // laid out): lay out a page further at a time until the caret's line
    // has its place, but not past 500 pages; other text has no place yet.
    if (frame->m_nType != kKwpFrameBody) return;
    for (int32_t guard = 0; guard < 100000; ++guard) {
      KwpLine* current = caret->caretLine;
      if (current == nullptr || !KwpLineState::unplaced(current)) break;
      KwpPageArray* pages = shownPages();
      const int32_t count = pages != nullptr ? pages->getCount() : 0;
      const KwpPage* page = caret->currentPage();
      const int32_t n = page != nullptr ? page->m_nPageNumber : currentPage;
      if (n >= count && count > 500) break;
      if (continuePendingLayout(n + 1) == 0) break;
      // No page was added and the line is still waiting: layout is stuck.
      const int32_t after = pages != nullptr ? pages->getCount() : 0;
      if (after == count && KwpLineState::unplaced(current)) break;
    }
    line = caret->caretLine;
    index = caret->caretOffset;
    if (line == nullptr || KwpLineState::unplaced(line)) return;
    frame = line->ownerFrame();
    if (frame == nullptr) return;
  }
  const int32_t pageNo = pageNumberOf(frame->getPage());
  const bool continuous = (layoutFlags & 2) != 0;
  if (!continuous && pageNo != firstVisiblePage) setScrollPixels(0, 0);

  int64_t px = 0, py = 0;
  pageOffset(pageNo, &px, &py);
  const int32_t margin = KrMulDiv(20, 14400, 254);  // 2 cm
  const int32_t top = line->m_nTop - line->getHeight();
  int64_t x = px + frame->m_rect.left + KwpLayout::getCharOffset(m_pDoc, line, index);
  if (x < scrollX && caret->mode == kKwpCaretText && caret->anchorLine == line) {
    x = px + frame->m_rect.left + KwpLayout::getCharOffset(m_pDoc, line, caret->anchorOffset);
  }
  const KrRect client = getClientRect();
  const int64_t ch = toTwips(client.bottom - client.top, scaleY());
  int64_t y;
  switch (key) {
    case 33:
    case 36:
    case 38:
      y = py + frame->m_rect.top + top;
      break;
    case 34:
    case 35:
    case 40:
      y = py + frame->m_rect.top + line->m_nTop +
          KwpLayout::getLineSpacing(m_pDoc, line, true, false) - ch;
      break;
    default:
      y = py + frame->m_rect.top + top - (jumpAhead ? 0 : margin);
      break;
  }

  // A caret whose line shows whole on screen needs no scroll.
  if (pageNo >= firstVisiblePage - 1 && pageNo <= lastVisiblePage + 1 && !client.isEmpty()) {
    KrPoint p(KwpLayout::getCharOffset(m_pDoc, line, index), top);
    frameToScreenPoint(frame, &p);
    const int32_t lh =
        toPixels(line->getHeight() + KwpLayout::getLineSpacing(m_pDoc, line, false, false),
                 scaleY());
    if (p.x >= client.left && p.x < client.right && p.y >= client.top &&
        p.y + lh <= client.bottom) {
      return;
    }
  }
  scrollToDocPoint(x, y);
}

void KwpView::scrollBy(const KrPoint& point, int32_t dx, int32_t dy) {
  if (m_pDoc == nullptr) return;
  if (dx != 0 && (m_pDoc->m_flags[3] & 0x40) != 0 && caret != nullptr &&
      (caret->mode == kKwpCaretInsert || caret->mode == kKwpCaretText)) {
    const KwpFrame* f = caret->currentFrame();
    if (f != nullptr && f->m_nType == kKwpFrameBody && scrollX == 0) dx = 0;
  }
  if ((dx == 0 && dy == 0) || cropMode != 0) return;
  KwpPage* page = caret != nullptr ? caret->currentPage() : nullptr;
  if (page == nullptr) page = m_pDoc->getPageAt(currentPage);
  if (page == nullptr) return;
  const int32_t w = toPixels(page->getWidth(), scaleX());
  const bool continuous = (layoutFlags & 2) != 0 || (m_pDoc->m_flags[3] & 0x40) != 0;
  const int32_t extentH = toPixels(extentHeight, scaleY());
  const int32_t h = continuous ? extentH : toPixels(page->getHeight(), scaleY());
  const KrRect client = getClientRect();
  const int32_t sw = client.right - client.left;
  const int32_t sh = client.bottom - client.top;
  if (w <= sw) dx = 0;
  if (h <= sh) dy = 0;
  if (dx == 0 && dy == 0) return;
  int32_t sx = clampPixels(toPixels(scrollX, scaleX()));
  int32_t sy = clampPixels(toPixels(scrollY, scaleY()));
  bool moved = false;
  if (dx != 0) {
    const int32_t x = point.x;
    if (x >= sw - 12 && x > 0 && sx < w - sw) {
      sx += dx;
      moved = true;
    } else if (x <= 12 && sx > 0) {
      const int32_t n = sx - dx;
      sx = n > 10 ? n : 0;
      moved = true;
    }
  }
  if (dy != 0) {
    const int32_t y = point.y;
    const int32_t maxY = continuous ? extentH - sh : h - sh;
    if (y >= sh - 12 && y > 0 && sy < maxY) {
      sy = std::min(sy + dy, std::max(extentH - sh, 0));
      moved = true;
    } else if (y <= 12 && sy > 0) {
      const int32_t n = sy - dy;
      sy = n > 11 ? n : 0;
      moved = true;
    }
  }
  if (moved) {
    redrawKind = 1;
    m_pDoc->requestRedraw(nullptr, false);
  }
  setScrollPixels(sx, sy);
}

void KwpView::centreCaret(KwpLine* line, int32_t index) {
  if (dualView == 0 || line == nullptr || m_pDoc == nullptr) return;
  const KrRect client = getClientRect();
  if (client.isEmpty()) return;
  KwpFrame* frame = line->ownerFrame();
  if (frame == nullptr) return;
  const int32_t spacing = KwpLayout::getLineSpacing(m_pDoc, line, true, false);
  KrPoint p(KwpLayout::getCharOffset(m_pDoc, line, index), line->m_nTop + spacing);
  const int32_t pageNo = pageNumberOf(frame->getPage());
  if (pageNo >= firstVisiblePage - 1 && pageNo <= lastVisiblePage + 1) {
    KrPoint s(frameToScreenX(frame, p.x), frameToScreenY(frame, p.y));
    if (s.x >= client.left && s.x < client.right && s.y >= client.top && s.y < client.bottom) return;
    const int32_t cw = client.right - client.left, ch = client.bottom - client.top;
    const int32_t dx = s.x >= client.right ? s.x - client.right + cw : s.x <= client.left ? client.left - s.x : 0;
    const int32_t dy = s.y >= client.bottom ? s.y - client.bottom + ch / 2
                       : s.y <= client.top  ? client.top - s.y + ch / 2
                                            : 0;
    scrollBy(s, dx, dy);
    return;
  }
  int64_t px = 0, py = 0;
  pageOffset(pageNo, &px, &py);
  scrollToDocPoint(px + frame->m_rect.left + p.x,
                   py + frame->m_rect.top + p.y - toTwips((client.bottom - client.top) / 2, scaleY()));
}

void KwpView::keepCaretVisibleAfterZoom(KwpLine* line, int32_t index) {
  if (m_pDoc == nullptr || line == nullptr || caret == nullptr || caret->mode == kKwpCaretNone ||
      (m_pDoc->m_nViewKind != 1 && m_pDoc->m_nViewKind != 3)) {
    return;
  }
  KwpFrame* frame = line->ownerFrame();
  if (frame == nullptr || KwpLineState::unplaced(line)) return;
  const KrRect client = getClientRect();
  if (client.isEmpty()) return;
  KrPoint p(KwpLayout::getCharOffset(m_pDoc, line, index), line->m_nTop);
  frameToScreenPoint(frame, &p);
  const bool visible = p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom;
  if (!visible) scrollToCaret(line, index, 0, false);
}
