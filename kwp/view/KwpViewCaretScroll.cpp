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
#include "kwp/view/KwpViewerScroll.h"

namespace {

// Negative offsets become 0, so callers may pass a position that lies before the start of the
// extent.
int32_t clampPixels(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX));
}

}  // namespace

// Moves each axis on its own, and only when the point lies outside the shown window but inside the
// extent. The point becomes the window's near edge unless the window would then pass the extent.
// With extentHeight 17078, a window of 5000 and scrollY 0, a y of 15000 would end at 20000, so
// scrollY becomes 17078 - 5000 = 12078.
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

// Brings the caret's line into view in two ways. For a page far from the visible ones it computes
// a document point and jumps there with scrollToDocPoint(). For a page among or beside them it
// measures in screen pixels how far the line sticks out and hands that distance to scrollBy(). The
// key chooses which edge the line is aligned to in a jump.
void KwpView::scrollToCaret(KwpLine* line, int32_t index, int32_t key, bool jumpAhead) {
  KwpEnvState* env = KwpEnvState::current();
  // Dual view is left to centreCaret(), which acts only in that mode.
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
      // Read again on each round, because the caret's line may change while layout proceeds.
      KwpLine* current = caret->caretLine;
      if (current == nullptr || !KwpLineState::unplaced(current)) break;
      KwpPageArray* pages = shownPages();
      const int32_t count = pages != nullptr ? pages->getCount() : 0;
      const KwpPage* page = caret->currentPage();
      const int32_t n = page != nullptr ? page->m_nPageNumber : currentPage;
      // The limit bites only above 500: with 500 pages another one is still laid out, with 501 and
      // the caret's page at the end the loop stops.
      if (n >= count && count > 500) break;
      if (continuePendingLayout(n + 1) == 0) break;
      // No page was added and the line is still waiting: layout is stuck.
      const int32_t after = pages != nullptr ? pages->getCount() : 0;
      if (after == count && KwpLineState::unplaced(current)) break;
    }
    // The arguments may be out of date after the layout, so line, index and frame are all taken
    // afresh from the caret.
    line = caret->caretLine;
    index = caret->caretOffset;
    if (line == nullptr || KwpLineState::unplaced(line)) return;
    frame = line->ownerFrame();
    if (frame == nullptr) return;
  }
  const int32_t pageNo = pageNumberOf(frame->getPage());
  const bool continuous = (layoutFlags & 2) != 0;
  // When pages are shown singly the offsets belong to the page on screen, so they start from 0 for
  // another page.
  if (!continuous && pageNo != firstVisiblePage) setScrollPixels(0, 0);

  int64_t px = 0, py = 0;
  pageOffset(pageNo, &px, &py);
  // 20 mm is 20 * 14400 / 254, about 1134 twips.
  const int32_t margin = KrMulDiv(20, 14400, 254);  // 2 cm
  // In this arithmetic m_nTop is the lower edge of the line's text, so its upper edge lies
  // getHeight() above it.
  const int32_t top = line->m_nTop - line->getHeight();
  int64_t x = px + frame->m_rect.left + KwpLayout::getCharOffset(m_pDoc, line, index);
  // When a selection begins and ends on this line and its caret end lies left of the view, the
  // anchor end supplies x instead.
  if (x < scrollX && caret->mode == kKwpCaretText && caret->anchorLine == line) {
    x = px + frame->m_rect.left + KwpLayout::getCharOffset(m_pDoc, line, caret->anchorOffset);
  }
  const bool verticalFar = frame->m_nVertical != 0;
  // Lines of vertical text are counted from the frame's right edge, so a larger m_nTop gives a
  // smaller x.
  if (verticalFar) x = px + frame->m_rect.right - line->m_nTop;
  const KrRect client = getClientRect();
  const int64_t ch = toTwips(client.bottom - client.top, scaleY());
  int64_t y;
  // Vertical text passes -1, so the key has no say there. Keys 33, 36 and 38 put the line's upper
  // edge at the top of the window. Keys 34, 35 and 40 put its lower edge, spacing included, at the
  // bottom: a lower edge at 9000 with a window of 6000 gives y 3000. Other keys leave the margin
  // above the line unless jumpAhead is set.
  switch (verticalFar ? -1 : key) {
    case -1:
      // Lines stacked right to left: the caret's character 2 cm below the
      // top edge.
      y = py + frame->m_rect.top + KwpLayout::getCharOffset(m_pDoc, line, index) - margin;
      break;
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

  // With pages 3 to 4 visible, pages 2 to 5 are stepped to and others are jumped to.
  const bool near = pageNo >= firstVisiblePage - 1 && pageNo <= lastVisiblePage + 1;
  if (!near) {
    scrollToDocPoint(x, y);
    return;
  }
  // A page beside the visible ones: a scroll step toward the caret, sized
  // by how far it lies outside the client area.
  if (client.isEmpty()) return;
  const bool vertical = frame->m_nVertical != 0;
  const int32_t offset = KwpLayout::getCharOffset(m_pDoc, line, index);
  const int32_t frameW = frame->m_rect.right - frame->m_rect.left;
  KrPoint p = vertical ? KrPoint(frameW - top, offset) : KrPoint(offset, top);
  frameToScreenPoint(frame, &p);
  const int32_t cw = client.right - client.left, chPx = client.bottom - client.top;
  auto inside = [&client](const KrPoint& q) {
    return q.x >= client.left && q.x < client.right && q.y >= client.top && q.y < client.bottom;
  };
  if (key == 33 && !vertical) {
    // Page up: the caret point goes to the client's top-left corner.
    const int32_t ax = std::abs(p.x - client.left), ay = std::abs(p.y - client.top);
    // scrollBy() reads the direction from where its point lies, so the corner encodes the sign and
    // ax, ay only the distance. A caret right of the client's left edge passes the right edge,
    // which scrolls forward.
    const KrPoint corner(p.x > client.left ? client.right : client.left, p.y > client.top ? client.bottom : client.top);
    // A caret already within 8 pixels of either edge is left alone, which spares tiny scrolls.
    if ((ax < 8 || ay < 8) && inside(p)) return;
    scrollBy(corner, ax, ay);
    return;
  }
  const int32_t ascent = line->getHeight();
  const int32_t spacing = KwpLayout::getLineSpacing(m_pDoc, line, false, false);
  const int32_t spacingNoAfter = KwpLayout::getLineSpacing(m_pDoc, line, true, false);
  // The line's thickness is needed in both scales: horizontal lines take it up in y, vertical
  // lines in x.
  const int32_t lh = toPixels(int64_t{ascent} + spacing, scaleY());
  const int32_t lw = toPixels(int64_t{ascent} + spacing, scaleX());
  // The first edge of the line is inside, so the opposite edge is tested too. If that one is
  // outside it becomes the point to scroll for: with the client's bottom at 800, a p.y of 790 and
  // a line of 30, p.y becomes 820 and is handled as lying below the screen.
  if (pointInClientArea(p, 0, 0)) {
    KrPoint moved = p;
    if (!vertical) {
      moved.y += lh;
    } else {
      // A column at least as wide as the client can never show whole, so no step is tried.
      if (cw <= lw) return;
      moved.x -= lw;
    }
    if (pointInClientArea(moved, 0, 0)) return;  // the caret shows whole
    // Here the point is outside along the other axis only; the line's thickness is still added so
    // that both axes are judged by the far edge.
    p = moved;
  } else if (!vertical && p.y >= client.top && p.y < client.bottom) {
    p.y += lh;
  } else if (vertical && p.x >= client.left && p.x < client.right) {
    p.x -= lw;
  }
  const int32_t positionY = frameToScreenY(frame, line->m_nTop);
  int32_t dy = 0;
  if (p.y < client.bottom) {
    if (p.y <= client.top) {
      // The caret lies above the screen, so dy is the distance up to the top edge plus a little
      // room: at p.y -20 with the top at 0 and no selection it is 23.
      dy = (client.top - p.y) + (caret->mode == kKwpCaretText ? 55 : 3);  // room for the selection handles
      if (vertical) dy += chPx / 3;
      // A line at least as tall as the screen is aligned by its lower edge, with half its spacing,
      // to the bottom of the client.
      if (!vertical && lh >= chPx) dy = client.bottom - (positionY + toPixels(spacing / 2, scaleY()));
      const int32_t rest = toPixels(extentHeight - originY, scaleY());
      if (client.top > rest) dy = std::max(dy, client.bottom - rest);
    }
  } else if (!vertical) {
    if (lh >= chPx) {
      dy = (positionY + toPixels(spacing / 2, scaleY())) - client.bottom;
    } else if (jumpAhead) {
      // The line lands a third down the screen when three lines fit.
      const int32_t h = chPx >= 3 * lh ? chPx * 2 / 3 : chPx;
      dy = frameToScreenY(frame, line->m_nTop - ascent - line->m_nExtentB) + h - client.bottom;
    } else {
      // Scrolls just far enough for the line and its spacing to rest on the client's bottom edge.
      dy = frameToScreenY(frame, line->m_nTop + spacingNoAfter) - client.bottom;
    }
  } else {
    // Vertical text: the caret's character ends up a third of the client height above the bottom.
    dy = frameToScreenY(frame, offset) + chPx / 3 - client.bottom;
  }
  const bool bodyOutsideReflow = frame->m_nType == kKwpFrameBody && (m_pDoc->m_flags[3] & 0x40) == 0;
  const int32_t frameWidePx = toPixels(frameW, scaleX());
  int32_t dx = 0;
  if (p.x < client.right) {
    if (p.x <= client.left) {
      dx = client.left - p.x;
      if (!vertical) {
        // A third of the width is added so the caret does not land right on the left edge.
        dx += cw / 3;
        const int64_t edge = px + frame->m_rect.left + 20;
        const int64_t after = scrollX - toTwips(dx, scaleX());
        // Keeps that extra third from running past the text's left edge. With scrollX 1000, a dx
        // worth 900 twips and the edge at 400, the view would reach 100, so dx gives back 300
        // twips and stops at the edge. This matters only for a frame wider than the client.
        if (bodyOutsideReflow && after < edge && frameWidePx > cw) {
          dx -= toPixels(edge - after, scaleX());
          if (dx < 0) dx = 0;
        }
      }
    }
  } else if (!vertical) {
    int32_t x2 = frameToScreenX(frame, offset) + cw / 3;
    const int32_t limit = frameToScreenX(frame, frameW - 20);
    if (bodyOutsideReflow && x2 > limit && frameWidePx > cw) x2 = limit;
    dx = x2 - client.right;
  } else {
    dx = frameToScreenX(frame, frameW + spacing + ascent - line->m_nTop) - client.right;
  }
  // Only magnitudes are passed on, the direction following from p, so a negative distance means no
  // scroll on that axis.
  scrollBy(p, std::max(dx, 0), std::max(dy, 0));
}

// Scrolls by dx and dy pixels toward the client edge that the point lies at or beyond. Within 12
// pixels of the right or bottom edge the offset grows, within 12 of the left or top it shrinks,
// and a point between them moves nothing. Both distances are therefore expected to be positive.
void KwpView::scrollBy(const KrPoint& point, int32_t dx, int32_t dy) {
  if (m_pDoc == nullptr) return;
  if (dx != 0 && (m_pDoc->m_flags[3] & 0x40) != 0 && caret != nullptr &&
      (caret->mode == kKwpCaretInsert || caret->mode == kKwpCaretText)) {
    const KwpFrame* f = caret->currentFrame();
    // Body text standing at scrollX 0 in this mode is not pushed sideways by the caret.
    if (f != nullptr && f->m_nType == kKwpFrameBody && scrollX == 0) dx = 0;
  }
  if ((dx == 0 && dy == 0) || cropMode != 0) return;
  KwpPage* page = caret != nullptr ? caret->currentPage() : nullptr;
  if (page == nullptr) page = m_pDoc->getPageAt(currentPage);
  if (page == nullptr) return;
  const int32_t w = toPixels(page->getWidth(), scaleX());
  const bool continuous = (layoutFlags & 2) != 0 || (m_pDoc->m_flags[3] & 0x40) != 0;
  const int32_t extentH = toPixels(extentHeight, scaleY());
  // In continuous view the scrollable height is the whole extent, otherwise a single page.
  const int32_t h = continuous ? extentH : toPixels(page->getHeight(), scaleY());
  const KrRect client = getClientRect();
  const int32_t sw = client.right - client.left;
  const int32_t sh = client.bottom - client.top;
  // An axis on which the page fits the client never scrolls.
  if (w <= sw) dx = 0;
  if (h <= sh) dy = 0;
  if (dx == 0 && dy == 0) return;
  int32_t sx = clampPixels(toPixels(scrollX, scaleX()));
  int32_t sy = clampPixels(toPixels(scrollY, scaleY()));
  bool moved = false;
  // The selection handles drawn over the text move with it.
  KwpSelectionHandles& hs = selectionHandles;
  auto shift = [&hs](int32_t ddx, int32_t ddy) {
    // Handles are stored in screen pixels, so they move against the scroll offset. The sum is
    // formed in 64 bits and clamped, because handles far off screen could overflow.
    for (KrPoint* q : {&hs.start, &hs.end, &hs.startHandle, &hs.endHandle}) {
      q->x = static_cast<int32_t>(std::clamp<int64_t>(int64_t{q->x} + ddx, INT32_MIN, INT32_MAX));
      q->y = static_cast<int32_t>(std::clamp<int64_t>(int64_t{q->y} + ddy, INT32_MIN, INT32_MAX));
    }
  };
  if (dx != 0) {
    const int32_t x = point.x;
    if (x >= sw - 12 && x > 0 && sx < w - sw) {
      sx += dx;
      shift(-dx, 0);
      moved = true;
    } else if (x <= 12 && sx > 0) {
      const int32_t n = sx - dx;
      // A remainder of 10 pixels or less snaps to 0, and the handles must then move by the whole
      // old offset. With sx 50 and dx 45 the remainder is 5, so sx becomes 0 and the handles shift
      // by 50, not 45.
      shift(n > 10 ? dx : sx, 0);
      sx = n > 10 ? n : 0;
      moved = true;
    }
  }
  if (dy != 0) {
    const int32_t y = point.y;
    const int32_t maxY = continuous ? extentH - sh : h - sh;
    if (y >= sh - 12 && y > 0 && sy < maxY) {
      sy += dy;
      shift(0, -dy);
      sy = std::min(sy, std::max(extentH - sh, 0));
      moved = true;
    } else if (y <= 12 && sy > 0) {
      const int32_t n = sy - dy;
      shift(0, n > 11 ? dy : sy);
      sy = n > 11 ? n : 0;
      moved = true;
    }
  }
  if (moved) {
    redrawKind = 1;
    m_pDoc->requestRedraw(nullptr, false);
  }
  if (getOption(15) == 4) {
    // Fitted to the text's width: the step stops at the text column's edges.
    KwpViewerScroll s;
    s.scrollX = sx;
    s.scrollY = sy;
    s.zoom = zoom;
    limitViewerTop(&s, w, sw);
    // Only the horizontal limit is taken back; sy stays as computed above.
    sx = s.scrollX;
  }
  setScrollPixels(sx, sy);
}

// The dual-view counterpart of scrollToCaret(): nothing moves while the caret is inside the client
// area, otherwise the caret is brought to mid-height.
void KwpView::centreCaret(KwpLine* line, int32_t index) {
  if (dualView == 0 || line == nullptr || m_pDoc == nullptr) return;
  const KrRect client = getClientRect();
  if (client.isEmpty()) return;
  KwpFrame* frame = line->ownerFrame();
  if (frame == nullptr) return;
  const int32_t spacing = KwpLayout::getLineSpacing(m_pDoc, line, true, false);
  const int32_t offset = KwpLayout::getCharOffset(m_pDoc, line, index);
  KrPoint p(offset, line->m_nTop + spacing);
  if (frame->m_nVertical != 0) {
    // Vertical text: the character along the column, the column's middle
    // across it (the first column at the left for directions 4 and 6).
    const int32_t dir = frame->m_nDirection2;
    const int32_t fw = frame->m_rect.right - frame->m_rect.left, fh = frame->m_rect.bottom - frame->m_rect.top;
    // Direction 4 runs upward, so the character's offset is counted from the frame's bottom.
    p.y = dir == 4 ? fh - offset : offset;
    p.x = dir == 4 || dir == 6 ? line->m_nTop - line->m_nExtentB - line->getHeight() + spacing / 2
                               : fw - line->m_nTop - spacing / 2;
  }
  const int32_t pageNo = pageNumberOf(frame->getPage());
  if (pageNo >= firstVisiblePage - 1 && pageNo <= lastVisiblePage + 1) {
    KrPoint s(frameToScreenX(frame, p.x), frameToScreenY(frame, p.y));
    if (s.x >= client.left && s.x < client.right && s.y >= client.top && s.y < client.bottom) return;
    const int32_t cw = client.right - client.left, ch = client.bottom - client.top;
    // Either way the caret lands at the client's left edge: with a width of 1000 and s.x 1100, dx
    // is 100 + 1000 = 1100.
    const int32_t dx = s.x >= client.right ? s.x - client.right + cw : s.x <= client.left ? client.left - s.x : 0;
    // Half the height is added to reach the middle: with a client from 0 to 800 and s.y 900, dy is
    // 100 + 400 = 500, leaving the caret at 400.
    const int32_t dy = s.y >= client.bottom ? s.y - client.bottom + ch / 2
                       : s.y <= client.top  ? client.top - s.y + ch / 2
                                            : 0;
    scrollBy(s, dx, dy);
    return;
  }
  int64_t px = 0, py = 0;
  pageOffset(pageNo, &px, &py);
  // scrollToDocPoint() may make its point the top edge, so half a client height is taken off to
  // leave the caret near the middle.
  scrollToDocPoint(px + frame->m_rect.left + p.x,
                   py + frame->m_rect.top + p.y - toTwips((client.bottom - client.top) / 2, scaleY()));
}

// Adjusts the scroll offsets to a changed zoom. Unlike scrollToCaret() it lays out nothing: an
// unplaced line, or a page more than one away from the visible ones, ends the call.
void KwpView::keepCaretVisibleAfterZoom(KwpLine* line, int32_t index) {
  if (m_pDoc == nullptr || line == nullptr || caret == nullptr || caret->mode == kKwpCaretNone ||
      (m_pDoc->m_nViewKind != 1 && m_pDoc->m_nViewKind != 3)) {
    return;
  }
  KwpFrame* frame = line->ownerFrame();
  if (frame == nullptr || KwpLineState::unplaced(line)) return;
  const bool continuous = (layoutFlags & 2) != 0;
  const int32_t pageNo = pageNumberOf(frame->getPage());
  if (!continuous && pageNo != firstVisiblePage) setScrollPixels(0, 0);
  if (pageNo < firstVisiblePage - 1 || pageNo > lastVisiblePage + 1) return;
  const KrRect client = getClientRect();
  if (client.isEmpty()) return;
  const int32_t offset = KwpLayout::getCharOffset(m_pDoc, line, index);
  KrPoint p = frame->m_nVertical != 0
                  ? KrPoint(frame->m_rect.right - line->m_nTop - frame->m_rect.left, offset)
                  : KrPoint(offset, line->m_nTop);
  if (continuous) {
    frameToScreenPoint(frame, &p);
  } else {
    // In one page at a time the point is taken in the page's pixels.
    p = KrPoint(toPixels(int64_t{frame->m_rect.left} + p.x, scaleX()), toPixels(int64_t{frame->m_rect.top} + p.y, scaleY()));
  }
  const bool visible = p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom;
  const int32_t sw = client.right - client.left, sh = client.bottom - client.top;
  int32_t sx = clampPixels(toPixels(scrollX, scaleX()));
  int32_t sy = clampPixels(toPixels(scrollY, scaleY()));
  if (continuous) {
    if (!visible) {
      // This changes the scroll offsets itself, so sx and sy have to be read again before they are
      // limited and stored below.
      scrollToCaret(caret->caretLine, caret->caretOffset, 0, false);
      sx = clampPixels(toPixels(scrollX, scaleX()));
      sy = clampPixels(toPixels(scrollY, scaleY()));
    }
    // The offsets kept inside the extent at the new zoom.
    const int32_t dw = clampPixels(toPixels(extentWidth, scaleX()));
    const int32_t dh = clampPixels(toPixels(extentHeight, scaleY()));
    // With an extent of 1200 pixels and a client of 800, an sx of 600 is cut to 400; an extent
    // that fits gives 0.
    sx = dw > sw ? std::min(sx, dw - sw) : 0;
    sy = dh < sh ? 0 : std::min(sy, dh - sh);
  } else if (visible) {
    // The point was taken on the unscrolled page, so being visible means that it shows with no
    // scrolling at all.
    sx = sy = 0;
  } else {
    // The caret a third into the screen, the page's far edges kept out.
    if (p.x > sw) sx = p.x - sw / 3;
    // With p.y 900 and a client height of 600, sy is 700. On a page 1200 high that would show 100
    // pixels past its end, so sy is cut to 600 below.
    if (p.y > sh) sy = p.y - sh / 3;
    KwpPage* page = frame->getPage();
    const int32_t pw = page != nullptr ? toPixels(page->getWidth(), scaleX()) : 0;
    const int32_t ph = page != nullptr ? toPixels(page->getHeight(), scaleY()) : 0;
    if (sw < pw && pw < sx + sw) sx = pw - sw;
    if (sh < ph && ph < sy + sh) sy = ph - sh;
  }
  setScrollPixels(std::max(sx, 0), std::max(sy, 0));
}
