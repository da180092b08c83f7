/*
 * Lays a document's pages out in one flow, down or across, singly or in pairs, and turns them into
 * pixel rectangles at the current resolution. Page boxes are kept at 300 dots per inch without
 * margins; restack places them, and pageRect scales them and adds margins and centring on each
 * call. A page not yet measured stands at the default size taken from page 1, so positions and the
 * document size may shift as pages are measured. In reflow mode reflowRect replaces the boxes with
 * extents given page by page. Margins, pair offsets and the document size are derived values that
 * must be reset when zoom, mode or sizes change. The last part tracks which pixels of the view are
 * valid and which still have to be drawn.
 */
#include "pdf/render/PdfPageLayout.h"

#include "skia/SkiaPath.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "pdf/base/PdfFoundation.h"

PdfPageLayout::PdfPageLayout(const PdfPageSizeSource* source, int32_t viewWidth, int32_t viewHeight,
                             int32_t displayDpi, int32_t reservedWidth, uint32_t flags,
                             uint32_t gapSetting)
    : m_source(source),
      m_flags(flags),
      m_reservedWidth(reservedWidth),
      m_pageCount(source != nullptr ? source->layoutPageCount() : 0),
      m_viewWidth(viewWidth > 0 ? viewWidth : 1),
      m_viewHeight(viewHeight > 0 ? viewHeight : 1),
      m_displayDpi(displayDpi > 0 ? displayDpi : 72) {
  // The per-page tables are allocated with m_pageCount + 1 slots and indexed from 1, so a negative
  // count must become 0 before rebuildBoxes.
  if (m_pageCount < 0) m_pageCount = 0;
  // The boxes have to exist before fitPageZoom below, which reads page sizes from them.
  rebuildBoxes();
  // A setting of 0 here keeps the member's initial value; setGapSetting, in contrast, stores 0 as
  // given.
  if (gapSetting != 0) m_gapSetting = gapSetting;
  m_resolution = resolutionFor(fitPageZoom());
  recomputeMargins();
  // Margins come with the first zoom or view mode.
  m_marginX = m_marginY = 0;
}

// Frees what the layout allocated, each page's box before the table that holds it. m_source is
// left alone, as the layout does not own it.
PdfPageLayout::~PdfPageLayout() {
  if (m_boxes != nullptr) {
    for (int32_t p = 0; p <= m_pageCount; ++p) PdfMem::free(m_boxes[p]);
    PdfMem::free(m_boxes);
  }
  PdfMem::free(m_posX);
  PdfMem::free(m_posY);
  PdfMem::free(m_pageStates);
  PdfMem::free(m_pairOffsets);
  freeReflow();
}

// Drops the stops and extents but leaves m_reflow as it is, so setViewMode can discard them and
// stay in reflow mode. The pointers are nulled because isPageReflowed and reflowPage test them to
// learn whether the tables exist.
void PdfPageLayout::freeReflow() {
  if (m_stops != nullptr) {
    for (int32_t p = 0; p <= m_pageCount; ++p) PdfMem::free(m_stops[p]);
  }
  PdfMem::free(m_stops);
  PdfMem::free(m_stopCounts);
  PdfMem::free(m_extents);
  PdfMem::free(m_reflowStarts);
  m_stops = nullptr;
  m_stopCounts = m_extents = nullptr;
  m_reflowStarts = nullptr;
  m_reflowStartsValid = false;
}

// Any call discards the pages reflowed so far, even when the mode does not change. m_reflow is set
// before recomputeMargins, which chooses the margins by it.
void PdfPageLayout::setReflowMode(bool on) {
  freeReflow();
  m_reflow = on;
  recomputeMargins();
  clearPageStates();
  m_docWidth = m_docHeight = 0;
}

// Stores a copy of the stops and works out how far the page reaches along the flow. The caller
// keeps its own array. Calling it again for a page replaces that page's stops; a count of 0 is
// allowed and stores none.
bool PdfPageLayout::reflowPage(int32_t page, int32_t extent, const PdfReflowStop* stops,
                               int32_t count) {
  if (page < 1 || page > m_pageCount || count < 0 || (count > 0 && stops == nullptr)) return false;
  // Entering reflow mode here sets the margins to zero first, since the extent below is computed
  // with m_marginY.
  if (!m_reflow) {
    m_reflow = true;
    recomputeMargins();
  }
  // The three tables are made together or not at all, so a non-null m_stops means the other two
  // are there as well.
  if (m_stops == nullptr) {
    const int64_t slots = int64_t(m_pageCount) + 1;
    m_stops = static_cast<PdfReflowStop**>(PdfMem::allocArray(slots, sizeof(PdfReflowStop*)));
    m_stopCounts = static_cast<int32_t*>(PdfMem::allocArray(slots, sizeof(int32_t)));
    m_extents = static_cast<int32_t*>(PdfMem::allocArray(slots, sizeof(int32_t)));
    if (m_stops == nullptr || m_stopCounts == nullptr || m_extents == nullptr) {
      PdfSetError(-1);
      PdfMem::free(m_stops);
      PdfMem::free(m_stopCounts);
      PdfMem::free(m_extents);
      m_stops = nullptr;
      m_stopCounts = m_extents = nullptr;
      return false;
    }
    // Zeroed extents mark every page as not reflowed, and null stops can be passed to free on
    // first use.
    std::memset(m_stops, 0, size_t(slots) * sizeof(PdfReflowStop*));
    std::memset(m_stopCounts, 0, size_t(slots) * sizeof(int32_t));
    std::memset(m_extents, 0, size_t(slots) * sizeof(int32_t));
  }
  PdfReflowStop* copy = nullptr;
  if (count > 0) {
    copy = static_cast<PdfReflowStop*>(PdfMem::allocArray(count, sizeof(PdfReflowStop)));
    if (copy == nullptr) {
      PdfSetError(-1);
      return false;
    }
    std::memcpy(copy, stops, size_t(count) * sizeof(PdfReflowStop));
  }
  // The old stops go only after the copy has succeeded, so running out of memory leaves the page
  // as it was.
  PdfMem::free(m_stops[page]);
  m_stops[page] = copy;
  m_stopCounts[page] = count;
  // One page at a time: as far as from the first stop to the last and a
  // view more. Down a column: at least one view less the margins. Across:
  // whole view widths.
  int64_t e = extent > 0 ? extent : 0;
  // With stops from 0 to 1000 and a view 800 high, the extent is 1800, so the last stop can still
  // be scrolled to the top of the view.
  if (isSinglePage()) {
    e = count > 0 ? int64_t(copy[count - 1].y1) - copy[0].y0 + m_viewHeight : m_viewHeight;
  } else if (isHorizontal()) {
    // Rounds up to whole views: 1000 in a view 400 wide gives (1000 + 399) / 400 = 3 views, or
    // 1200. An extent of 0 still takes one view.
    const int64_t views = (e + m_viewWidth - 1) / m_viewWidth;
    e = (views < 1 ? 1 : views) * m_viewWidth;
  } else if (e < m_viewHeight - 2 * m_marginY) {
    e = m_viewHeight - 2 * m_marginY;
  }
  // reflowRect holds a page's start to half the 32-bit range, so a start plus this quarter cannot
  // overflow.
  if (e > INT32_MAX / 4) e = INT32_MAX / 4;
  // An extent must be above 0, because 0 is the mark of a page that has not been reflowed.
  if (e < 1) e = 1;
  m_extents[page] = int32_t(e);
  m_reflowStartsValid = false;
  m_reflow = true;
  setPageState(page, kPageNotDrawn);
  m_docWidth = m_docHeight = 0;
  return true;
}

bool PdfPageLayout::isPageReflowed(int32_t page) const {
  return m_extents != nullptr && page >= 1 && page <= m_pageCount && m_extents[page] > 0;
}

int32_t PdfPageLayout::stopCount(int32_t page) const {
  return isPageReflowed(page) ? m_stopCounts[page] : 0;
}

// Null for a page not reflowed and also for one reflowed without stops; isPageReflowed tells them
// apart. The array belongs to the layout and is freed when the page is reflowed again or the mode
// changes.
const PdfReflowStop* PdfPageLayout::stops(int32_t page) const {
  return isPageReflowed(page) ? m_stops[page] : nullptr;
}

// A page not yet reflowed takes one view as a placeholder, so the pages after it have a position
// before its text is known.
int32_t PdfPageLayout::reflowExtent(int32_t page) const {
  if (isPageReflowed(page)) return m_extents[page];
  if (isHorizontal()) return m_viewWidth;
  const int32_t e = m_viewHeight - 2 * m_marginY;
  return e > 1 ? e : 1;
}

// Gives a page's rectangle in document pixels, full view size across the flow. The start is the
// sum of the extents of the pages before it, taken from a table that is rebuilt after
// m_reflowStartsValid has been cleared.
PdfLayoutRect PdfPageLayout::reflowRect(int32_t page) {
  if (page < 1 || page > m_pageCount) return {0, 0, 0, 0};
  // Page starts are summed once after a change (pages are asked for one
  // after another while painting and hit-testing).
  if (!m_reflowStartsValid) {
    if (m_reflowStarts == nullptr) {
      m_reflowStarts = static_cast<int64_t*>(PdfMem::allocArray(int64_t(m_pageCount) + 2, sizeof(int64_t)));
    }
    if (m_reflowStarts != nullptr) {
      int64_t sum = 0;
      for (int32_t q = 1; q <= m_pageCount; ++q) {
        m_reflowStarts[q] = sum;
        sum += reflowExtent(q);
      }
      m_reflowStartsValid = true;
    }
  }
  int64_t start = 0;
  if (m_reflowStartsValid) {
    start = m_reflowStarts[page];
  } else {
    for (int32_t q = 1; q < page; ++q) start += reflowExtent(q);  // no memory for the sums
  }
  const int64_t along = start + int64_t(flowMargin()) * page;
  const int32_t a = along > INT32_MAX / 2 ? INT32_MAX / 2 : int32_t(along);
  const int32_t e = reflowExtent(page);
  if (isHorizontal()) return {a, 0, a + e, m_viewHeight};
  return {0, a, m_viewWidth, a + e};
}

// Discards all boxes and positions and starts again from page 1. On failure the tables are left
// null, which pageBox answers with null and pageRect with an empty rectangle.
void PdfPageLayout::rebuildBoxes() {
  if (m_boxes != nullptr) {
    for (int32_t p = 0; p <= m_pageCount; ++p) PdfMem::free(m_boxes[p]);
    PdfMem::free(m_boxes);
    m_boxes = nullptr;
  }
  PdfMem::free(m_posX);
  PdfMem::free(m_posY);
  m_posX = m_posY = nullptr;
  m_docWidth = m_docHeight = 0;
  if (m_pageCount == 0) return;
  const int64_t slots = int64_t(m_pageCount) + 1;
  m_boxes = static_cast<PdfLayoutBox**>(PdfMem::allocArray(slots, sizeof(PdfLayoutBox*)));
  m_posX = static_cast<int32_t*>(PdfMem::allocArray(slots, sizeof(int32_t)));
  m_posY = static_cast<int32_t*>(PdfMem::allocArray(slots, sizeof(int32_t)));
  if (m_boxes == nullptr || m_posX == nullptr || m_posY == nullptr) {
    PdfSetError(-1);
    PdfMem::free(m_boxes);
    PdfMem::free(m_posX);
    PdfMem::free(m_posY);
    m_boxes = nullptr;
    m_posX = m_posY = nullptr;
    return;
  }
  std::memset(m_boxes, 0, size_t(slots) * sizeof(PdfLayoutBox*));
  std::memset(m_posX, 0, size_t(slots) * sizeof(int32_t));
  std::memset(m_posY, 0, size_t(slots) * sizeof(int32_t));
  // Page 1 is measured before the others because its size becomes the default for every page
  // without a box, and the starting point for the smallest and largest sizes.
  const PdfLayoutBox* first = pageBox(1, true);
  if (first != nullptr) {
    m_minWidth = m_maxWidth = m_defaultWidth = first->width;
    m_minHeight = m_maxHeight = m_defaultHeight = first->height;
    m_maxPairWidth = 2 * first->width;
  }
  restack();
  // Only the first ten pages are measured up front. The others wait for a pageBox call with create
  // set, which keeps opening a long document from asking for every size.
  for (int32_t p = 2; p <= m_pageCount && p <= 10; ++p) pageBox(p, true);
}

// Reads a width without measuring the page or touching pageBox's scratch box. A page outside the
// document counts as default width, which is what the missing partner of a last odd page gets.
int32_t PdfPageLayout::boxWidth(int32_t page) const {
  if (m_boxes == nullptr || page < 1 || page > m_pageCount) return m_defaultWidth;
  return m_boxes[page] != nullptr ? m_boxes[page]->width : m_defaultWidth;
}

// Gives every page its place at 300 dots per inch, margins left out. Across the view, pairs lie in
// a plain row, and pairOffset adds their gaps later. Unmeasured pages take the default size but
// still get a position in m_posX and m_posY.
void PdfPageLayout::restack() {
  if (m_posX == nullptr) return;
  int64_t along = 0;
  int32_t rowY = 0, rowH = 0, prevX = 0, prevW = 0;
  for (int32_t p = 1; p <= m_pageCount; ++p) {
    const PdfLayoutBox* b = m_boxes[p];
    const int32_t w = b != nullptr ? b->width : m_defaultWidth;
    const int32_t h = b != nullptr ? b->height : m_defaultHeight;
    int32_t x = 0, y = 0;
    if (isHorizontal()) {
      x = static_cast<int32_t>(along);
      along += w;
    } else if (isFacing()) {
      // Odd pages start a row below the previous pair; even pages sit to
      // the right of their partner.
      if (p % 2 == 1) {
        y = p == 1 ? 0 : rowY + rowH;
        rowY = y;
        rowH = h;
      } else {
        // The row grows to the taller page of the pair: with heights 100, 120 and 90, page 3
        // starts at 120.
        y = rowY;
        x = prevX + prevW;
        if (h > rowH) rowH = h;
      }
    } else {
      y = static_cast<int32_t>(along);
      along += h;
    }
    if (along > INT32_MAX / 2) along = INT32_MAX / 2;
    m_posX[p] = x, m_posY[p] = y;
    prevX = x, prevW = w;
    if (b != nullptr) m_boxes[p]->x = x, m_boxes[p]->y = y;
  }
}

// Returns the stored box, or measures and stores one when create is set. Without create it answers
// with the default size and leaves the source unasked. Measuring a page may move the others and
// change the margins, so rectangles taken earlier can be out of date afterwards.
const PdfLayoutBox* PdfPageLayout::pageBox(int32_t page, bool create) {
  if (m_boxes == nullptr || page < 1 || page > m_pageCount) return nullptr;
  if (m_boxes[page] != nullptr) return m_boxes[page];
  int32_t w = m_defaultWidth, h = m_defaultHeight;
  if (create && m_source != nullptr) m_source->layoutPageSize(page, 300, 300, &w, &h);
  // A size that is zero or negative in either direction is replaced as a whole by the default.
  if (w <= 0 || h <= 0) w = m_defaultWidth, h = m_defaultHeight;
  // A page's box comes from the file: held to 2^20 pixels (some 90 metres
  // at 300 dpi, far beyond any real page), the layout's sums of boxes and
  // margins stay within 32 bits.
  constexpr int32_t kMaxBoxSide = 1 << 20;
  w = std::min(w, kMaxBoxSide), h = std::min(h, kMaxBoxSide);
  // One scratch box per thread serves all unstored answers, so the next pageBox call may overwrite
  // it. Callers copy what they need before asking for another page.
  static thread_local PdfLayoutBox scratch;
  const int32_t x = m_posX[page], y = m_posY[page];
  if (!create) {
    scratch = {x, y, m_defaultWidth, m_defaultHeight};
    return &scratch;
  }
  auto* box = static_cast<PdfLayoutBox*>(PdfMem::alloc(sizeof(PdfLayoutBox)));
  if (box == nullptr) {
    PdfSetError(-1);
    scratch = {x, y, w, h};
    return &scratch;
  }
  *box = {x, y, w, h};
  // The box goes into the table before restack runs, so that restack sees its size and writes its
  // final position into it.
  m_boxes[page] = box;
  m_pairOffsetsValid = false;
  // A size other than the default moves the pages after it.
  if ((h != m_defaultHeight || w != m_defaultWidth) && m_defaultHeight != 0) restack();
  bool changed = false;
  if (m_defaultWidth != 0) {
    if (w < m_minWidth) m_minWidth = w, changed = true;
    if (w > m_maxWidth) m_maxWidth = w, changed = true;
    if (h < m_minHeight) m_minHeight = h, changed = true;
    if (h > m_maxHeight) m_maxHeight = h, changed = true;
    // An even page pairs with the one before it, an odd page with the one after, whether or not
    // that partner has been measured.
    const int32_t pair = page % 2 == 0 ? w + boxWidth(page - 1) : w + boxWidth(page + 1);
    if (pair > m_maxPairWidth) m_maxPairWidth = pair, changed = true;
  }
  // Margins are derived from the smallest sizes and the document size from the largest. Setting
  // both document sides to 0 makes documentSize compute them again.
  if (changed) {
    recomputeMargins();
    m_docWidth = m_docHeight = 0;
  }
  return box;
}

// Gives a page's rectangle in document pixels, before scrolling. With create unset, a page not
// measured yet is placed at the default size.
PdfLayoutRect PdfPageLayout::pageRect(int32_t page, bool create) {
  if (m_reflow) return reflowRect(page);
  const PdfLayoutBox* box = pageBox(page, create);
  if (box == nullptr) return {0, 0, 0, 0};
  const PdfLayoutBox b = *box;
  const int32_t w = scaled(b.width), h = scaled(b.height);
  if (isHorizontal()) {
    const int32_t x = scaled(b.x) + (isFacing() ? pairOffset(page) : m_marginX * page);
    // Centres the page against the tallest one: heights of 3300 and 2550 at a resolution of 150
    // give 375 * 150 / 300, cut to 187, plus the margin. If centring in the view puts it lower,
    // that is used instead.
    int32_t y = static_cast<int32_t>((m_maxHeight - b.height) / 2.0 * m_resolution / 300.0) + m_marginY;
    const int32_t centred = (m_viewHeight - m_reservedWidth - h) / 2;
    if (centred > y) y = centred;
    return {x, y, x + w, y + h};
  }
  if (isFacing()) {
    // The pair's gap: half of what the view leaves beside both pages.
    const bool odd = page % 2 == 1;
    // A last odd page has no partner and is paired with itself, so it sits as the left one of two
    // equal pages.
    const int32_t partner = odd ? (page < m_pageCount ? page + 1 : page) : page - 1;
    const int32_t pw = scaled(boxWidth(partner));
    int32_t g = (m_viewWidth - w - pw - m_reservedWidth) / 2;
    if (g < 2) g = 0;
    // In a view of 1000 with nothing reserved and two pages 400 wide, g is 100: the odd page spans
    // 100 to 500 and the even one 501 to 901.
    const int32_t x = odd ? g : g + pw + 1;
    // Both pages of a pair must get the same number of margins: pages 1 and 2 give 1, pages 3 and
    // 4 give 2.
    const double row = odd ? page / 2.0 : (page - 1) / 2.0;
    const int32_t y = scaled(b.y) + m_marginY * static_cast<int32_t>(std::floor(row + 0.5));
    return {x, y, x + w, y + h};
  }
  // Alignment 1 keeps the page at the margin, 2 lines its centre up with the widest page's, and
  // other values centre it in the view when there is room.
  const int32_t centred = (m_viewWidth - m_reservedWidth - w) / 2;
  int32_t x = m_marginX;
  if (m_alignment == 2) {
    x = static_cast<int32_t>((m_maxWidth - b.width) / 2.0 * m_resolution / 300.0) + m_marginX;
    if (centred > x) x = centred;
  } else if (m_alignment != 1 && centred > x) {
    x = centred;
  }
  int32_t y = scaled(b.y) + m_marginY * page;
  // A page shorter than the view is centred in it: height 600, margin 40 and view 1000 add 160, so
  // page 1 starts at 200 and leaves 200 below.
  if ((isSinglePage() || m_pageCount == 1) && h + 2 * m_marginY < m_viewHeight && m_alignment != 8) {
    y += (m_viewHeight - 2 * m_marginY - h) / 2;
  }
  if (m_pageCount == 1 && w + 2 * m_marginX < m_viewWidth && (m_alignment == 8 || m_alignment == 2)) {
    x = (m_viewWidth - w) / 2;
  }
  return {x, y, x + w, y + h};
}

// Either pointer may be null. Outside reflow mode the result is kept until both sides are set to
// 0; in reflow mode it is worked out on each call. The last page is not measured for this, so the
// size can rest on the default.
void PdfPageLayout::documentSize(int32_t* width, int32_t* height) {
  if (m_reflow && m_pageCount > 0) {
    const PdfLayoutRect last = reflowRect(m_pageCount);
    m_docWidth = isHorizontal() ? last.right + m_marginX : m_viewWidth;
    m_docHeight = isHorizontal() ? m_viewHeight : last.bottom + m_marginY;
  } else if (m_docWidth == 0 && m_docHeight == 0 && m_pageCount > 0) {
    const PdfLayoutRect last = pageRect(m_pageCount, false);
    if (isHorizontal()) {
      m_docHeight = scaled(m_maxHeight) + 2 * m_marginY;
      m_docWidth = last.right + m_marginX;
      // With an even count the last page is the right one of its pair, and taking off its width
      // leads back to about the pair's left edge. Two pages 400 wide in a view of 1000 have
      // last.left at 502, giving 502 + 800 + 100 - 400 = 1002.
      const int32_t lastWidth = m_pageCount % 2 == 0 ? last.right - last.left : 0;
      if ((m_flags & kPdfLayoutFacing) != 0) {
        // Pairs one screen each: the last pair keeps its screen's gap
        // behind it.
        const int32_t c = m_currentPage >= 1 && m_currentPage <= m_pageCount ? m_currentPage : 1;
        const int32_t partner = c % 2 == 0 ? c - 1 : (c < m_pageCount ? c + 1 : c);
        const PdfLayoutRect rc = pageRect(c, false), rp = pageRect(partner, false);
        const int32_t pair = (rc.right - rc.left) + (rp.right - rp.left);
        m_docWidth = last.left + pair + (m_viewWidth - pair) / 2 - lastWidth;
      } else if ((m_flags & kPdfLayoutCover) != 0) {
        m_docWidth = scaled(m_maxPairWidth) + 2 * m_marginX + last.left - m_marginX - lastWidth;
      }
    } else if (isFacing()) {
      int32_t bottom = last.bottom;
      if (m_pageCount % 2 == 0) {
        const PdfLayoutRect partner = pageRect(m_pageCount - 1, false);
        if (partner.bottom > bottom) bottom = partner.bottom;
      }
      m_docWidth = scaled(m_maxPairWidth) + 2 * m_marginX + 1;
      if (m_docWidth < m_viewWidth) m_docWidth = m_viewWidth;
      m_docHeight = bottom + m_marginY;
    } else {
      m_docWidth = scaled(m_maxWidth) + 2 * m_marginX;
      m_docHeight = last.bottom + m_marginY;
      // Repeats below a single page the space that centring put above it, so the page stays in the
      // middle of the document.
      if (m_pageCount == 1) m_docHeight += last.top - m_marginY;
    }
  }
  if (width != nullptr) *width = m_docWidth;
  if (height != nullptr) *height = m_docHeight;
}

// Finds the page in the middle of the view for a scroll position along the flow. Both ends are
// settled first, because with short pages the middle of the view could lie past page 1 at the very
// start, or before the last page at the end.
int32_t PdfPageLayout::pageAt(int32_t pos) {
  if (m_pageCount < 1) return 1;
  int32_t docWidth = 0, docHeight = 0;
  documentSize(&docWidth, &docHeight);
  const int32_t extent = isHorizontal() ? docWidth : docHeight;
  const int32_t margin = flowMargin();
  if (pos <= margin) return 1;
  if (pos >= extent - viewExtent() - margin) return m_pageCount;
  const int32_t probe = pos + viewExtent() / 2;
  for (int32_t p = 1; p <= m_pageCount; ++p) {
    const PdfLayoutRect r = pageRect(p, false);
    // Half a margin on either side lets a point in the gap between two pages count for one of
    // them.
    if (probe >= flowStart(r) - margin / 2 && probe <= flowEnd(r) + margin / 2) return p;
  }
  return m_pageCount;
}

// A page that ends exactly at pos is already out of view. When no page reaches past pos the answer
// is 1.
int32_t PdfPageLayout::firstVisiblePage(int32_t pos) {
  for (int32_t p = 1; p <= m_pageCount; ++p) {
    if (flowEnd(pageRect(p, false)) > pos) return p;
  }
  return 1;
}

int32_t PdfPageLayout::lastVisiblePage(int32_t first, int32_t pos) {
  int32_t last = first;
  for (int32_t p = first + 1; p <= m_pageCount; ++p) {
    if (flowStart(pageRect(p, false)) >= pos + viewExtent()) break;
    last = p;
  }
  return last;
}

// Finds the zoom at which a page, or a pair, fits the view in both directions. A page of 0 or less
// means the one at the current scroll position. With portrait set, the view is taken as if held
// upright, whichever way it is now.
double PdfPageLayout::fitZoomOn(int32_t page, bool portrait) {
  const int32_t shortSide = m_viewWidth < m_viewHeight ? m_viewWidth : m_viewHeight;
  const int32_t longSide = m_viewWidth < m_viewHeight ? m_viewHeight : m_viewWidth;
  int32_t a = (portrait ? shortSide : m_viewWidth) - 10 - m_reservedWidth;
  int32_t b = (portrait ? longSide : m_viewHeight) - 10 - m_reservedWidth;
  if (isPageFlip()) a += 10, b += 10;
  int32_t w = m_maxWidth, h = m_maxHeight;
  const bool current = page <= 0;
  if (current) page = pageAt(flowOf(m_scrollX, m_scrollY));
  // Width and height are copied at once, since the box may be the scratch one that the next
  // pageBox call reuses.
  if (const PdfLayoutBox* box = pageBox(page, false)) w = box->width, h = box->height;
  if (isFacing()) {
    // A pair: the whole page is the page and the one beside it (the last
    // page twice its width). The plain fit takes the next page and the
    // taller of the two; the others take the page's partner, at its height.
    if (page >= m_pageCount) {
      w = 2 * w;
    } else if (current && !portrait) {
      const PdfLayoutBox* next = pageBox(page + 1, false);
      w += boxWidth(page + 1);
      if (next != nullptr && next->height > h) h = next->height;
    } else {
      w += boxWidth(page % 2 == 1 ? page + 1 : page - 1);
    }
  }
  if (w <= 0 || h <= 0) return 72.0 / m_displayDpi;
  // These are a hundred times the dots per inch that fit: 612 free pixels for a box 2550 wide give
  // 7200, and on a 144 dpi display the return below makes that 3600.
  const double zx = double(a) * 300 * 100 / w, zy = double(b) * 300 * 100 / h;
  return (zx < zy ? zx : zy) * 72 / m_displayDpi;
}

double PdfPageLayout::fitPageZoom() { return fitZoomOn(0, false); }

double PdfPageLayout::fitPortraitZoom() { return fitZoomOn(0, true); }

double PdfPageLayout::fitPageZoomFor(int32_t page) {
  return fitZoomOn(page >= 1 && page <= m_pageCount ? page : 1, false);
}

// Takes a point in view pixels and starts at the first visible page. Only pairs laid down the view
// need both directions checked; otherwise a point beside a page still belongs to it. A point that
// meets no page gives 1 too, so 1 alone does not prove a hit.
int32_t PdfPageLayout::pageAtViewPoint(int32_t x, int32_t y) {
  const int32_t px = x + m_scrollX, py = y + m_scrollY;
  const bool both = isFacing() && !isHorizontal();
  for (int32_t p = firstVisiblePage(flowOf(m_scrollX, m_scrollY)); p <= m_pageCount; ++p) {
    const PdfLayoutRect r = pageRect(p, false);
    const bool alongX = px >= r.left - m_marginX && px <= r.right + m_marginX;
    const bool alongY = py >= r.top - m_marginY && py <= r.bottom + m_marginY;
    if (both ? (alongX && alongY) : (isHorizontal() ? alongX : alongY)) return p;
  }
  return 1;
}

bool PdfPageLayout::isPageVisible(int32_t page) {
  // The current page counts as visible wherever the view is scrolled.
  if (page == m_currentPage) return true;
  if (page < 1 || page > m_pageCount) return false;
  const PdfLayoutRect r = pageRect(page, false);
  const int32_t from = flowOf(m_scrollX, m_scrollY);
  return flowEnd(r) > from && flowStart(r) < from + viewExtent();
}

// Adds the rectangles in view pixels, with the scroll position taken off. With both margins zero
// it returns false and leaves the path untouched.
bool PdfPageLayout::pageRectsToPath(int32_t first, int32_t last, krskia::SkiaPath* path) {
  if (path == nullptr || first > last || (m_marginX == 0 && m_marginY == 0)) return false;
  for (int32_t p = first < 1 ? 1 : first; p <= last && p <= m_pageCount; ++p) {
    const PdfLayoutRect r = pageRect(p, false);
    path->addRect(krskia::SkiaRect::make(float(r.left - m_scrollX), float(r.top - m_scrollY),
                                         float(r.right - m_scrollX), float(r.bottom - m_scrollY)));
  }
  return true;
}

double PdfPageLayout::fitWidthZoom() {
  // Held in 64 bits, because a * 30000 leaves the 32-bit range once a passes 71582.
  const int64_t a = m_viewWidth - 10 - m_reservedWidth;
  const int64_t narrower = m_viewWidth - 10 - 2 * int64_t(m_reservedWidth);
  const PdfLayoutBox* box = pageBox(pageAt(flowOf(m_scrollX, m_scrollY)), false);
  double z = 0;
  if (isSinglePage() && box != nullptr && box->width > 0) {
    z = double(a) * 30000 / box->width;
    if (m_maxHeight * z / 30000 > box->height) z = double(narrower) * 30000 / box->width;
  } else if (m_maxWidth > 0) {
    const int64_t widest = isFacing() ? m_maxPairWidth : m_maxWidth;
    z = double(a * 30000 / widest);
    // If the tallest page would then exceed the view, the reserved width is taken off a second
    // time. For a view 1000 wide and 800 high, 20 reserved and pages 2550 by 3300, 970 gives 11411
    // and a height of about 1255, so 950 is used and gives 11176.
    if (m_maxHeight * z / 30000 > m_viewHeight) z = double(narrower * 30000 / widest);
  }
  return z * 72 / m_displayDpi;
}

double PdfPageLayout::fitHeightZoom() {
  const int64_t b = m_viewHeight - 10 - m_reservedWidth;
  const int64_t shorter = m_viewHeight - 10 - 2 * int64_t(m_reservedWidth);
  const PdfLayoutBox* box = pageBox(pageAt(flowOf(m_scrollX, m_scrollY)), false);
  double z = 0;
  if (isSinglePage() && box != nullptr && box->height > 0) {
    z = double(b) * 30000 / box->height;
    if (m_maxWidth * z / 30000 > box->width) z = double(shorter) * 30000 / box->height;
  } else if (m_maxHeight > 0) {
    // Pairs need no case of their own here, as two pages side by side are no taller than the
    // taller one.
    z = double(b * 30000 / m_maxHeight);
    if (m_maxWidth * z / 30000 > m_viewWidth) z = double(shorter * 30000 / m_maxHeight);
  }
  return z * 72 / m_displayDpi;
}

// The boxes stay, being independent of zoom. The resolution is set before the margins, which are
// worked out from scaled page sizes.
void PdfPageLayout::setZoom(double zoom, int32_t page) {
  m_currentPage = page;
  m_resolution = resolutionFor(zoom);
  clearPageStates();
  recomputeMargins();
  m_docWidth = m_docHeight = 0;
}

// The new flags must be in place before rebuildBoxes, since restack lays the pages out by them.
// Reflow mode itself stays on, with pages taking placeholder extents until reflowPage is called
// for them.
void PdfPageLayout::setViewMode(uint32_t flags) {
  invalidate();
  m_flags = flags;
  // Stops depend on the flow: pages are reflowed again.
  if (m_reflow) {
    freeReflow();
    clearPageStates();
  }
  rebuildBoxes();
  recomputeMargins();
  m_docWidth = m_docHeight = 0;
}

void PdfPageLayout::recomputeMargins() {
  m_reflowStartsValid = false;  // unreflowed pages take one view less the margins
  m_pairOffsetsValid = false;
  if (m_reflow) {
    // Reflowed pages are screens of text set one after another.
    m_marginX = m_marginY = 0;
    return;
  }
  // Page-at-a-time turning leaves no margin across the flow.
  const int32_t across = isPageFlip() ? 0 : 5;
  m_marginX = m_marginY = 5;
  if (isSinglePage() && (m_flags & 16u) == 0) {
    if (isHorizontal()) {
      // Half the space beside the smallest page, plus 4, keeps neighbours out of sight. In a view
      // of 1000 with pages of 600 the margin is 204: page 1 spans 204 to 804 and page 2 starts at
      // 1008, so scrolling to 4 shows page 1 alone and centred.
      const int32_t m = (m_viewWidth - scaled(m_minWidth)) / 2 + 4;
      m_marginX = m > 40 ? m : 40;
      m_marginY = across;
    } else {
      const int32_t m = (m_viewHeight - scaled(m_minHeight)) / 2 + 4;
      m_marginY = m > 40 ? m : 40;
      m_marginX = across;
    }
  } else if (!isFacing()) {
    (isHorizontal() ? m_marginY : m_marginX) = across;
  } else if (!isHorizontal() && (m_flags & kPdfLayoutFacing) != 0) {
    // Facing pairs down the view: a row's gap centres a pair of the
    // shortest pages.
    const int32_t m = (m_viewHeight - scaled(m_minHeight)) / 2 + 4;
    m_marginY = m > 40 ? m : 40;
  }
  m_pairOffsetsValid = false;
  // Comes last so that it overrides every vertical margin chosen above, whichever way the pages
  // flow.
  if (m_gapSetting == 0 && !isPageFlip()) m_marginY = 0;
}

// Returns the sum of all gaps up to and including the one before this page, which pageRect adds to
// the scaled box position. In plain facing mode with a view of 1000 and pages 400 wide, pages 1 to
// 4 get 101, 102, 203 and 204.
int32_t PdfPageLayout::pairOffset(int32_t page) {
  if (page < 1 || m_pageCount < 1) return 0;
  if (page > m_pageCount) page = m_pageCount;
  if (!m_pairOffsetsValid) {
    if (m_pairOffsets == nullptr) {
      m_pairOffsets = static_cast<int32_t*>(PdfMem::allocArray(int64_t(m_pageCount) + 1, sizeof(int32_t)));
      if (m_pairOffsets == nullptr) {
        PdfSetError(-1);
        return m_marginX * page;  // the plain row's gaps
      }
    }
    // An odd page's gap is half of what the view leaves beside its pair (at
    // least 40 for the first pair, never less than the pair before); the
    // gap inside a pair is 1 in plain facing mode, else the margin. Each odd
    // page adds the pixel that parts a pair from the next.
    const int32_t inside = (m_flags & kPdfLayoutFacing) != 0 ? 1 : m_marginX;
    int64_t sum = 0;
    int32_t previous = 40;
    m_pairOffsets[0] = 0;
    for (int32_t p = 1; p <= m_pageCount; ++p) {
      int32_t gap = inside;
      if (p % 2 == 1) {
        const int32_t partner = p < m_pageCount ? p + 1 : p;
        gap = (m_viewWidth - scaled(boxWidth(p)) - scaled(boxWidth(partner))) / 2;
        if (gap < previous) gap = previous;
        previous = gap;
        sum += 1;
      }
      sum += gap;
      if (sum > INT32_MAX / 2) sum = INT32_MAX / 2;
      m_pairOffsets[p] = static_cast<int32_t>(sum);
    }
    m_pairOffsetsValid = true;
  }
  return m_pairOffsets[page];
}

uint8_t PdfPageLayout::pageState(int32_t page) const {
  if (m_pageStates == nullptr || page < 1 || page > m_pageCount) return kPageNotDrawn;
  return m_pageStates[page];
}

// The table is made on the first state set; until then pageState reports every page as not drawn.
void PdfPageLayout::setPageState(int32_t page, uint8_t state) {
  if (page < 1 || page > m_pageCount) return;
  if (m_pageStates == nullptr) {
    m_pageStates = static_cast<uint8_t*>(PdfMem::allocArray(int64_t(m_pageCount) + 1, 1));
    if (m_pageStates == nullptr) return;  // states stay unknown: pages are simply drawn again
    std::memset(m_pageStates, 0, size_t(m_pageCount) + 1);
  }
  m_pageStates[page] = state;
}

void PdfPageLayout::clearPageStates() {
  if (m_pageStates != nullptr) std::memset(m_pageStates, 0, size_t(m_pageCount) + 1);
}

namespace {

bool IsEmpty(const PdfLayoutRect& r) { return r.left >= r.right || r.top >= r.bottom; }

// A rectangle wholly outside comes back with its sides crossed, for example left 1200 and right
// 1000 in a view 1000 wide. IsEmpty recognises that, so callers test the result before using it.
PdfLayoutRect Clip(PdfLayoutRect r, int32_t w, int32_t h) {
  r.left = std::max(r.left, 0), r.top = std::max(r.top, 0);
  r.right = std::min(r.right, w), r.bottom = std::min(r.bottom, h);
  return r;
}

}  // namespace

void PdfPageLayout::setAlignment(int32_t value) {
  invalidate();
  m_alignment = value;
}

void PdfPageLayout::setGapSetting(uint32_t value) {
  m_gapSetting = value;
  recomputeMargins();
  m_docWidth = m_docHeight = 0;
}

// The old dirty rectangles are dropped first, as the single one for the whole view covers them.
void PdfPageLayout::invalidate() {
  m_valid = {0, 0, 0, 0};
  m_dirtyCount = 0;
  addDirty({0, 0, m_viewWidth, m_viewHeight});
}

// Marks the pixels as usable for scrollContent but leaves the dirty list alone; its entries are
// taken off through removeDirty.
void PdfPageLayout::setViewValid() {
  m_valid = {0, 0, m_viewWidth, m_viewHeight};
}

// Clips the rectangle to the view and skips it if one already listed contains it. Smaller ones
// inside the new rectangle stay listed, so an area may be drawn twice but is not missed.
void PdfPageLayout::addDirty(const PdfLayoutRect& in) {
  const PdfLayoutRect r = Clip(in, m_viewWidth, m_viewHeight);
  if (IsEmpty(r)) return;
  for (int32_t i = 0; i < m_dirtyCount; ++i) {
    const PdfLayoutRect& d = m_dirty[i];
    if (d.left <= r.left && d.top <= r.top && d.right >= r.right && d.bottom >= r.bottom) return;
  }
  if (m_dirtyCount == kMaxDirty) {
    // Too many apart: one rectangle round them all.
    PdfLayoutRect u = r;
    for (int32_t i = 0; i < m_dirtyCount; ++i) {
      u.left = std::min(u.left, m_dirty[i].left), u.top = std::min(u.top, m_dirty[i].top);
      u.right = std::max(u.right, m_dirty[i].right), u.bottom = std::max(u.bottom, m_dirty[i].bottom);
    }
    m_dirty[0] = u;
    m_dirtyCount = 1;
    return;
  }
  m_dirty[m_dirtyCount++] = r;
}

// Closes the gap and keeps the order, so the entries after i move down by one; a loop that removes
// while counting up has to allow for that.
void PdfPageLayout::removeDirty(int32_t i) {
  if (i < 0 || i >= m_dirtyCount) return;
  for (int32_t k = i + 1; k < m_dirtyCount; ++k) m_dirty[k - 1] = m_dirty[k];
  --m_dirtyCount;
}

// Moves the record of valid and dirty areas along with pixels shifted by dx and dy, where positive
// values mean right and down. With nothing valid there are no pixels to keep and the call does
// nothing.
void PdfPageLayout::scrollContent(int32_t dx, int32_t dy) {
  if ((dx == 0 && dy == 0) || IsEmpty(m_valid)) return;
  const int32_t w = m_viewWidth, h = m_viewHeight;
  m_valid = Clip({m_valid.left + dx, m_valid.top + dy, m_valid.right + dx, m_valid.bottom + dy}, w, h);
  // What was still to draw moves with the pixels (kept, not dropped: a
  // part of the view left undrawn stays to be drawn).
  PdfLayoutRect moved[kMaxDirty];
  const int32_t count = m_dirtyCount;
  for (int32_t i = 0; i < count; ++i) {
    const PdfLayoutRect& d = m_dirty[i];
    moved[i] = {d.left + dx, d.top + dy, d.right + dx, d.bottom + dy};
  }
  m_dirtyCount = 0;
  for (int32_t i = 0; i < count; ++i) addDirty(moved[i]);
  // The strips the move uncovered.
  if (dx < 0) addDirty({w + dx, 0, w, h});
  if (dx > 0) addDirty({0, 0, dx, h});
  if (dy < 0) addDirty({0, h + dy, w, h});
  if (dy > 0) addDirty({0, 0, w, dy});
  // A move by a whole view or more leaves nothing valid: 1000 to the left turns 0..1000 into
  // -1000..0, which clips to nothing.
  if (IsEmpty(m_valid)) invalidate();
}
