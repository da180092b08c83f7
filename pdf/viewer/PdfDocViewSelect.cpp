// Text selection of the document controller: a word picked by a long press,
// ranges extended by the pointer or by the selection's handles, the whole
// page, and the selected text and rectangles for the host.
#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/text/KrUtf8.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/viewer/PdfAnnotEditor.h"
#include "pdf/viewer/PdfDocView.h"

// Reflow mode leaves the search to reflowPagePoint. Otherwise the first visible page whose
// rectangle in the view holds the point wins. Left and top edges count as inside, right and bottom
// do not, so two pages sharing an edge cannot both claim it. A point between pages leaves the
// outputs untouched.
bool PdfDocView::pagePoint(float x, float y, int32_t* page, float* px, float* py) {
  if (m_doc == nullptr || m_doc->layout == nullptr || m_doc->backend == nullptr) return false;
  if (m_doc->isReflowActive()) return reflowPagePoint(x, y, page, px, py);
  for (int32_t p = firstVisiblePage(); p <= lastVisiblePage(); ++p) {
    int32_t w = 0, h = 0;
    m_doc->backend->getPageSizeAt(p, 300, 300, &w, &h);
    int32_t r[4];
    pageRectToView(p, 0, 0, w, h, r);
    if (x < r[0] || x >= r[2] || y < r[1] || y >= r[3]) continue;
    int32_t ix = 0, iy = 0;
    viewToPage(p, x, y, &ix, &iy);
    *page = p, *px = float(ix), *py = float(iy);
    return true;
  }
  return false;
}

// A failure raised while the backend fetches the text is turned into null here, so callers test
// for null and need no handler of their own. Page numbers start at 1; m_selPage 0 means none.
const PdfTextPage* PdfDocView::selectionText() {
  if (m_doc == nullptr || m_doc->backend == nullptr || m_selPage < 1) return nullptr;
  const PdfTextPage* t = nullptr;
  KIB_TRY(KrGetContext()) { t = m_doc->backend->textPage(m_selPage); }
  KIB_CATCH(failure) {
    (void)failure;
    t = nullptr;
  }
  return t;
}

bool PdfDocView::selectRange(bool words) {
  const PdfTextPage* t = selectionText();
  // Emptied before the text is checked, so a page without text cannot keep an old range.
  m_selFirst = m_selEnd = 0;
  if (t == nullptr) return false;
  t->rangeBetween(m_fixed[0], m_fixed[1], m_moving[0], m_moving[1], words, &m_selFirst, &m_selEnd);
  // The selection began at the fixed point's end.
  const int32_t fixed = t->nearestIndex(m_fixed[0], m_fixed[1]);
  const int32_t moving = t->nearestIndex(m_moving[0], m_moving[1]);
  // Dragging forward anchors the start, dragging back the end: with the fixed point nearest index
  // 20 and the moving one nearest 12, the anchor is m_selEnd, and moveSelection works from there.
  m_selAnchor = moving >= fixed ? m_selFirst : m_selEnd;
  m_painted.valid = 0;
  return m_selEnd > m_selFirst;
}

// False tells the caller that nothing changed: no selection, no text, or a key without effect.
// moveRange works on copies of the ends, so the old range is still there to compare with.
bool PdfDocView::moveSelection(int32_t key) {
  if (m_selEnd <= m_selFirst) return false;
  const PdfTextPage* t = selectionText();
  if (t == nullptr) return false;
  int32_t first = m_selFirst, end = m_selEnd;
  // Up and down keep to the right edge the last left or right move left;
  // a selection made otherwise gives its own.
  const bool recorded = m_selRight >= 0 && m_selRightFor[0] == m_selFirst &&
                        m_selRightFor[1] == m_selEnd;
  const float right = recorded ? m_selRight : t->rangeRight(m_selFirst, m_selEnd);
  t->moveRange(m_selAnchor, key, right, &first, &end);
  if (first == m_selFirst && end == m_selEnd) return false;
  // Read from the old ends, so this has to come before they are overwritten.
  const int32_t anchor = m_selAnchor == m_selFirst ? m_selFirst : m_selEnd;
  m_selFirst = first, m_selEnd = end;
  m_selAnchor = anchor;
  // Keys 278 and 279 measure a new right edge; other keys pass the old one on. An edge at 400 thus
  // survives a step through a line that ends at 250.
  m_selRight = key == 278 || key == 279 ? t->rangeRight(first, end) : right;
  // The edge is stored with the range it belongs to; once a drag changes the ends they no longer
  // match, and the edge is measured again.
  m_selRightFor[0] = first, m_selRightFor[1] = end;
  selectionMode = 2;
  m_painted.valid = 0;
  composeView();
  return true;
}

bool PdfDocView::longPress(float x, float y) {
  if (selectionMode == 8) return true;
  endSelection(true);
  // A host tool in hand (a pen, a shape) keeps the press for itself.
  if (m_host != nullptr && m_host->editTool() != 0) return true;
  int32_t page = 0;
  float px = 0, py = 0;
  if (!pagePoint(x, y, &page, &px, &py)) return true;
  m_selPage = page;
  const PdfTextPage* t = selectionText();
  // In reflow mode the press must be on a character where the reflow put
  // it: the page point found for it is only the nearest text.
  const bool onText = t != nullptr && (isReflowMode() ? reflowHitsText(x, y) : t->hitTest(px, py) != 0);
  if (!onText) {
    m_selPage = 0;
    return true;
  }
  // Both points start at the press, so it is the words flag that widens the range to a word.
  m_fixed[0] = m_moving[0] = px, m_fixed[1] = m_moving[1] = py;
  if (selectRange(true)) {
    selectionMode = 5;
    // If the selection ends before the pointer lifts, handlePointer still finds this flag and
    // swallows the up instead of passing it to the editor.
    m_longPressPending = 1;
    composeView();
  }
  return true;
}

// Actions are 0 down, 1 up, 2 move and 3 cancel. The order of the checks matters: the leftover up
// of a long press, the annotation editor, the handles of a finished selection (mode 2), then the
// current mode: 3 picks a region, 4 drags a range, 5 is a held long press.
bool PdfDocView::handlePointer(int32_t action, float x, float y) {
  if (m_doc == nullptr || m_doc->layout == nullptr) return true;
  if (action == 0) notePress(x, y);
  // The up that ends a long press only ends it.
  if (action == 1 && m_longPressPending && selectionMode != 5) {
    m_longPressPending = 0;
    return true;
  }
  // Outside reflow the annotation editor sees the event first.
  if (!isReflowMode() && m_editor != nullptr && m_editor->takeEvent(action, x, y)) return true;
  if (selectionMode == 2 && action == 0 && m_selEnd > m_selFirst) {
    // Near a handle: drag that end, the other one holds.
    const PdfTextPage* t = selectionText();
    agg::pod_bvector<float> rects;
    if (t != nullptr) t->lineRects(m_selFirst, m_selEnd, &rects);
    if (rects.size() >= 4) {
      // lineRects gives four floats a line: left, top, width, height. The start handle belongs to
      // the first four and the end handle to the last; three lines make 12 floats and last = 8.
      const unsigned last = rects.size() - 4;
      int32_t a[4], b[4];
      pageRectToView(m_selPage, int32_t(rects[0]), int32_t(rects[1]), int32_t(rects[2]),
                     int32_t(rects[3]), a);
      pageRectToView(m_selPage, int32_t(rects[last]), int32_t(rects[last + 1]),
                     int32_t(rects[last + 2]), int32_t(rects[last + 3]), b);
      // The handles' touch radius grows with the display's density (its
      // scale, 9 at 100 dots per inch); a press within four of them grabs
      // a handle.
      const float radius = float(std::max(getDisplayScale(), 1));
      // The start handle sits one radius above the first line's top left corner, the end handle
      // one radius below the last line's bottom right. At scale 9 the reach is 36.
      const float sx = float(a[0]), sy = float(a[1]) - radius;
      const float ex = float(b[2]), ey = float(b[3]) + radius;
      const float reach = 4 * radius;
      // Half the line's height keeps the drag points inside their line: top 100 and height 40 give
      // 120.
      const float startX = rects[0], startY = rects[1] + rects[3] / 2;
      const float endX = rects[last] + rects[last + 2], endY = rects[last + 1] + rects[last + 3] / 2;
      // Of two handles in reach (a short selection on a dense display) the
      // nearer one is taken.
      const float toStart = std::hypot(x - sx, y - sy), toEnd = std::hypot(x - ex, y - ey);
      // With a reach of 36, distances of 30 to the start and 20 to the end take the end handle; a
      // tie takes the start.
      if (toStart <= reach && (toEnd > reach || toStart <= toEnd)) {
        // The end that holds becomes the fixed point. Returning here keeps this press from case 4,
        // whose down would start a new, empty range.
        m_fixed[0] = endX, m_fixed[1] = endY, m_moving[0] = startX, m_moving[1] = startY;
        selectionMode = 4;
        return true;
      }
      if (toEnd <= reach) {
        m_fixed[0] = startX, m_fixed[1] = startY, m_moving[0] = endX, m_moving[1] = endY;
        selectionMode = 4;
        return true;
      }
    }
    return true;
  }
  int32_t page = 0;
  float px = 0, py = 0;
  const bool onPage = pagePoint(x, y, &page, &px, &py);
  switch (selectionMode) {
    case 3:
      if (action == 0) {
        if (onPage) pickRegion(page, px, py);
      } else if (action == 2) {
        if (onPage && pickRegion(page, px, py)) composeView();
      } else if (action == 1) {
        finishSelection();
      } else if (action == 3) {
        endSelection(true);
      }
      return true;
    case 5:
      // Moves over another page are ignored, because the range is tied to m_selPage.
      if (action == 2 && onPage && page == m_selPage) {
        m_fixed[0] = m_moving[0] = px, m_fixed[1] = m_moving[1] = py;
        selectRange(true);
        composeView();
      } else if (action == 1) {
        m_longPressPending = 0;
        if (m_selEnd > m_selFirst) {
          finishSelection();
        } else {
          // The last move may have found no text; the mode then goes back to 0 and no selection is
          // reported.
          selectionMode = 0;
          redraw();
        }
      }
      return true;
    case 4:
      if (action == 0 && onPage) {
        m_selPage = page;
        m_fixed[0] = m_moving[0] = px, m_fixed[1] = m_moving[1] = py;
        m_selFirst = m_selEnd = 0;
      } else if (action == 2 && onPage && page == m_selPage) {
        m_moving[0] = px, m_moving[1] = py;
        selectRange(false);
      } else if (action == 1) {
        if (m_selEnd > m_selFirst) {
          finishSelection();
        } else {
          // The host's text tools (10 to 12) stay ready for the next drag.
          const int32_t tool = m_host != nullptr ? m_host->editTool() : 0;
          if (tool < 10 || tool > 12) selectionMode = 0;
          if (currentHit() == nullptr) selectionHandle = PdfSelectionHandleRecord();
        }
      } else if (action == 3) {
        endSelection(true);
        return true;
      }
      redraw();
      return true;
    default:
      return true;
  }
}

void PdfDocView::setSelectionMode(int32_t mode) {
  // Has to precede the new mode, as endSelection resets the mode to 0.
  endSelection(true);
  selectionMode = mode;
  m_hoveredLink = -1;
  redraw();
}

// True means the region changed and needs painting. A point outside the regions, or still on the
// same one, returns false and keeps the current region. The text is fetched here because the page
// need not be m_selPage.
bool PdfDocView::pickRegion(int32_t page, float px, float py) {
  PdfTextRegion r;
  const PdfTextPage* t = nullptr;
  if (m_doc != nullptr && m_doc->backend != nullptr) {
    KIB_TRY(KrGetContext()) { t = m_doc->backend->textPage(page); }
    KIB_CATCH(failure) {
      (void)failure;
      t = nullptr;
    }
  }
  if (t == nullptr || !t->regionAt(px, py, &r)) return false;
  if (page == m_regionPage && r.kind == m_region.kind && r.index == m_region.index) return false;
  m_region = r;
  m_regionPage = page;
  m_painted.valid = 0;
  return true;
}

void PdfDocView::endSelection(bool repaint) {
  if (selectionMode == 0 && m_selEnd == 0 && m_region.kind == 0) return;
  selectionMode = 0;
  m_selPage = 0, m_selFirst = m_selEnd = 0;
  m_region = PdfTextRegion();
  m_regionPage = 0;
  m_painted.valid = 0;
  selectionHandle = PdfSelectionHandleRecord();
  if (repaint) composeView();
}

void PdfDocView::finishSelection() {
  if (selectionMode == 3) {
    // The region goes to the host in 1/7200 inch (page units are 300 dpi).
    selectionMode = 1;
    if (m_region.kind != 0 && m_host != nullptr) {
      int32_t r[4];
      // The factor is 24: a coordinate of 75 units, a quarter inch, becomes 1800.
      for (int k = 0; k < 4; ++k) r[k] = int32_t(std::lround(double(m_region.rect[k]) * 7200 / 300));
      m_host->reportRegion(m_regionPage, r,
                           m_region.kind == kPdfFlowPicture ? m_region.object : 0);
    }
    redraw();
    return;
  }
  if (m_selEnd > m_selFirst) {
    selectionMode = 2;
    reportSelection();
    // Without handles the selection lives just long enough to be reported. endSelection clears the
    // range, so the report comes first.
    if (!handlesEnabled) {
      endSelection(true);
      return;
    }
  } else {
    selectionMode = 1;
  }
  redraw();
}

void PdfDocView::reportSelection() {
  const PdfTextPage* t = selectionText();
  if (t == nullptr || m_host == nullptr) return;
  agg::pod_bvector<float> rects;
  std::string utf8;
  try {
    t->lineRects(m_selFirst, m_selEnd, &rects);
    // Page units as left, top, right, bottom.
    for (unsigned i = 0; i + 3 < rects.size(); i += 4) {
      rects[i + 2] += rects[i];
      rects[i + 3] += rects[i + 1];
    }
    const KrString text = t->rangeText(m_selFirst, m_selEnd);
    KrAppendUtf16AsUtf8(&utf8, reinterpret_cast<const uint16_t*>(text.unicode()),
                        size_t(text.length()));
  } catch (const std::bad_alloc&) {
    PdfSetError(-1);
    return;
  }
  // The AGG vector keeps its floats in separate blocks and the host gets one run, so they are
  // copied. At least one element is allocated so that &flat[0] exists without rectangles.
  agg::pod_array<float> flat(rects.size() > 0 ? rects.size() : 1);
  if (rects.size() > 0) rects.serialize(reinterpret_cast<agg::int8u*>(&flat[0]));
  m_host->reportTextSelection(m_selPage, &flat[0], int32_t(rects.size() / 4), utf8.c_str(),
                              int32_t(utf8.size()));
}

void PdfDocView::selectAll() {
  if (m_doc == nullptr) return;
  endSelection(false);
  m_selPage = m_doc->currentPage;
  const PdfTextPage* t = selectionText();
  // Without text the page goes back to 0, so selectionText has nothing to look up.
  if (t == nullptr || t->text().length() == 0) {
    m_selPage = 0;
    return;
  }
  m_selFirst = 0;
  m_selEnd = t->text().length();
  m_selAnchor = 0;
  finishSelection();
}

// The user's range comes first, then the search hit on show; if neither gives text, the result is
// the null string.
KrString PdfDocView::getSelectedText() {
  if (m_selEnd > m_selFirst) {
    const PdfTextPage* t = selectionText();
    if (t != nullptr) return t->rangeText(m_selFirst, m_selEnd);
  }
  const PdfTextHit* hit = currentHit();
  if (hit != nullptr && m_doc != nullptr && m_doc->backend != nullptr) {
    const PdfTextPage* t = nullptr;
    KIB_TRY(KrGetContext()) { t = m_doc->backend->textPage(hit->page); }
    KIB_CATCH(failure) {
      (void)failure;
      t = nullptr;
    }
    if (t != nullptr) return t->rangeText(hit->first, hit->end);
  }
  return KrString();
}

int32_t PdfDocView::getSelectionRects(int16_t* out, int32_t capacity) {
  if (out == nullptr || capacity < 4) return 0;
  // Keeps view coordinates beyond 16 bits from wrapping round: 40000 becomes 32767.
  auto clamp16 = [](int32_t v) { return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v); };
  if (m_selEnd <= m_selFirst) {
    // The hit of a search shown: its one enclosing rectangle.
    int32_t lines[4 * 64];
    const int32_t n = currentHitViewRects(lines, 64);
    if (n < 1) return 0;
    int32_t box[4] = {lines[0], lines[1], lines[2], lines[3]};
    for (int32_t i = 1; i < n; ++i) {
      box[0] = std::min(box[0], lines[4 * i]), box[1] = std::min(box[1], lines[4 * i + 1]);
      box[2] = std::max(box[2], lines[4 * i + 2]), box[3] = std::max(box[3], lines[4 * i + 3]);
    }
    for (int k = 0; k < 4; ++k) out[k] = clamp16(box[k]);
    return 1;
  }
  const PdfTextPage* t = selectionText();
  if (t == nullptr) return 0;
  agg::pod_bvector<float> rects;
  t->lineRects(m_selFirst, m_selEnd, &rects);
  int32_t n = 0;
  // capacity counts int16_t values, not rectangles: 10 leaves room for two, and further lines are
  // left out.
  for (unsigned i = 0; i + 3 < rects.size() && (n + 1) * 4 <= capacity; i += 4) {
    int32_t r[4];
    pageRectToView(m_selPage, int32_t(std::floor(rects[i])), int32_t(std::floor(rects[i + 1])),
                   int32_t(std::ceil(rects[i + 2])), int32_t(std::ceil(rects[i + 3])), r);
    for (int k = 0; k < 4; ++k) out[4 * n + k] = clamp16(r[k]);
    ++n;
  }
  return n;
}
