// Keeping the caret on screen: a document point brought into view, and the
// caret's line scrolled to after a caret move (a link followed, a key).
#include <algorithm>
#include <cstdint>

#include "common/KrMath.h"
#include "kwp/KwpCaret.h"
#include "kwp/KwpDoc.h"
#include "kwp/KwpEnvState.h"
#include "kwp/KwpFrame.h"
#include "kwp/KwpLine.h"
#include "kwp/KwpPage.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/layout/KwpLineState.h"
#include "kwp/view/KwpView.h"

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
  // A line not laid out yet has no place to scroll to.
  if (frame == nullptr || KwpLineState::unplaced(line)) return;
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
