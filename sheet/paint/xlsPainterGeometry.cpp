// Pixel questions of the sheet painter over the last paint's layout:
// repaint rectangles, the heading bands, grid snapping, anchors under
// pixels and their offsets, and the repaint of formula values that changed.
#include <algorithm>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"
#include "common/services/KrUnits.h"
#include "sheet/paint/xlsCellAlign.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/edits/xlsRangeEx.h"
#include "sheet/book/xlsSheet.h"

namespace {

// Writes the rectangle only when it has both width and height. Otherwise it returns false and the
// caller's rectangle keeps what it held.
bool SetIfNotEmpty(KrRect* out, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (out == nullptr || right <= left || bottom <= top) return false;
  *out = KrRect(left, top, right, bottom);
  return true;
}

// Clamps instead of letting the cast wrap: 40000 becomes 32767, not a negative offset.
int16_t Saturate16(int64_t v) {
  return static_cast<int16_t>(std::max<int64_t>(-32768, std::min<int64_t>(v, 32767)));
}

// Same type and same value (texts unit by unit).
bool SameValue(const xlsValue& a, const xlsValue& b) {
  if (a.getType() != b.getType()) return false;
  // Two empty values are equal without reading a number; every other type except text is compared
  // by its number.
  if (a.getType() != xlsValue::kText)
    return a.getType() == xlsValue::kEmpty || a.getNumber() == b.getNumber();
  const xlsTextBuffer* ta = a.getText();
  const xlsTextBuffer* tb = b.getText();
  // A text value without a buffer counts as length 0, so it equals an empty text, and the loop
  // below never touches a null buffer.
  const int32_t na = ta != nullptr ? ta->getLength() : 0, nb = tb != nullptr ? tb->getLength() : 0;
  if (na != nb) return false;
  for (int32_t i = 0; i < na; ++i) {
    if (ta->charAt(i) != tb->charAt(i)) return false;
  }
  return true;
}

}  // namespace

// Brings both lists in line with the grid and the window's scroll limits. Without a window the
// whole grid from index 0 is allowed. The walking methods call this first, so that their answers
// respect the current limits.
void xlsPainter::applyIndexLimits() {
  const xlsSheetWindow* window = windowOf();
  // Only a change of the grid resets the largest index (and asks for a
  // layout).
  if (m_rows.getLastValid() != xlsLastRow()) m_rows.setLastValid(xlsLastRow());
  if (m_cols.getLastValid() != xlsLastColumn()) m_cols.setLastValid(xlsLastColumn());
  m_rows.setMaxIndex(window != nullptr ? window->getMaxRow() : xlsLastRow());
  m_cols.setMaxIndex(window != nullptr ? window->getMaxCol() : xlsLastColumn());
  m_rows.setMinIndex(window != nullptr ? window->getMinRow() : 0);
  m_cols.setMinIndex(window != nullptr ? window->getMinCol() : 0);
}

// Finds the row or column that lies px pixels from the anchor. Limits and metrics are refreshed
// before the list is asked, since its sizes and end depend on them. Without a sheet the answer is
// 0.
int32_t xlsPainter::indexAtWalk(bool rows, int32_t anchor, int64_t px) {
  if (m_pSheet == nullptr) return 0;
  applyIndexLimits();
  syncMetrics();
  rclist& list = rows ? m_rows : m_cols;
  return list.indexAtOffset(m_pSheet, rows, rows ? m_nResY : m_nResX, anchor, px);
}

// The inverse of indexAtWalk: the pixel distance from the anchor to an index, after the same
// refresh, so the two can be fed into each other.
int64_t xlsPainter::walkOffset(bool rows, int32_t anchor, int32_t index) {
  if (m_pSheet == nullptr) return 0;
  applyIndexLimits();
  syncMetrics();
  rclist& list = rows ? m_rows : m_cols;
  return list.offsetOf(m_pSheet, rows, rows ? m_nResY : m_nResX, anchor, index);
}

// Gives the lines covering the pixels from..to, with to exclusive, plus one more line on either
// side. For 100..200 the pixels asked are 100 and 199. An empty or reversed span is treated as one
// pixel, and negative pixels as 0.
void xlsPainter::walkLines(bool rows, int32_t anchor, int64_t from, int64_t to, int32_t* first, int32_t* last) {
  *first = indexAtWalk(rows, anchor, std::max<int64_t>(from, 0));
  *last = indexAtWalk(rows, anchor, std::max<int64_t>(std::max(to, from + 1) - 1, 0));
  // The pixel just before the first line's start belongs to the line before it: a start at 95 asks
  // for pixel 94. At offset 0 the line is already at the anchor and stays.
  const int64_t before = walkOffset(rows, anchor, *first);
  if (before > 0) *first = indexAtWalk(rows, anchor, before - 1);
  *last = indexAtWalk(rows, anchor, walkOffset(rows, anchor, *last + 1));
}

// Both outputs are always written, so neither pointer may be null. A heading that is switched off,
// or a missing sheet, gives 0 unless the view's own bands are in use; those take their sizes
// straight from the metrics.
void xlsPainter::headingBandsPx(int32_t* rowBandWidth, int32_t* colBandHeight) const {
  if (m_bViewBands) {
    *rowBandWidth = m_colMetrics.getHeaderSize();
    *colBandHeight = m_rowMetrics.getHeaderSize();
    return;
  }
  // A screen's bands are the standard sizes, a printed page's its own.
  const xlsRange band = m_nBandLastRow >= 0 ? xlsRange(0, 0, m_nBandLastRow, 0) : m_area;
  *rowBandWidth = m_bRowHeadings && m_pSheet != nullptr
                      ? static_cast<int32_t>(rclist::twipsToPx(
                            m_bScreen ? headingBandWidthTwips(m_pSheet, band) : printBandWidthTwips(m_pSheet, band),
                            m_nResX))
                      : 0;
  *colBandHeight =
      m_bColHeadings && m_pSheet != nullptr
          ? static_cast<int32_t>(rclist::twipsToPx(
                m_bScreen ? headingBandHeightTwips(m_pSheet) : printBandHeightTwips(m_pSheet), m_nResY))
          : 0;
}

bool xlsPainter::getRepaintRect(int32_t row1, int32_t col1, int32_t row2, int32_t col2, KrRect* out,
                                bool rowsEnable, bool colsEnable) {
  // Each list keeps the located pixels in itself, and they are read back just below, so another
  // locateRange must not come between. On failure the output is left alone.
  if (out == nullptr || m_pSheet == nullptr) return false;
  if (!m_rows.locateRange(row1, row2, rowsEnable) || !m_cols.locateRange(col1, col2, colsEnable))
    return false;
  // The column list is mirrored on a right-to-left sheet: so is its answer.
  *out = KrRect(m_cols.getLocStartPx(), m_rows.getLocStartPx(), m_cols.getLocEndPx(),
                m_rows.getLocEndPx());
  return true;
}

bool xlsPainter::getCellPaneRect(int32_t row, int32_t col, KrRect* out, bool rowsEnable, bool colsEnable,
                                 bool fromAreaCorner) const {
  KrRect r;
  if (out == nullptr || !rowsEnable || !colsEnable || !getCellPaneRect(row, col, &r)) return false;
  // Stretches the cell's rectangle back to where the area begins, but only when neither axis has
  // frozen records. On a mirrored sheet the columns begin at the right, so the right edge moves
  // there instead of the left.
  if (fromAreaCorner && !m_rows.hasFrozen() && !m_cols.hasFrozen()) {
    r.top = m_rows.getStartPx();
    if (m_cols.isMirrored()) {
      r.right = m_cols.getEndPx();
    } else {
      r.left = m_cols.getStartPx();
    }
  }
  *out = r;
  return true;
}

const xlsCellFormat* xlsPainter::getCellFormat(const xlsRow* rowRecord, int32_t row, int32_t col) const {
  if (m_pSheet == nullptr) return nullptr;
  // A missing row record or cell still gets a format: the sheet is asked with a null cell and the
  // position.
  const xlsCellRecord* cell = rowRecord != nullptr ? rowRecord->cellAt(col) : nullptr;
  return m_pSheet->getFormatOf(cell, row, col, 0);
}

bool xlsPainter::cellHasValue(const xlsCellRecord* cell) { return cell != nullptr && !cell->isEmpty(); }

// The bands lie before the lists' first pixels: the column band above the
// rows, the row band before the columns (after them when mirrored).
bool xlsPainter::getCornerHeadingRect(KrRect* out) const {
  if (m_pSheet == nullptr) return false;
  int32_t bandW = 0, bandH = 0;
  headingBandsPx(&bandW, &bandH);
  // With a band of 40 pixels, columns starting at 40 put it at 0..40; mirrored columns ending at
  // 800 put it at 800..840.
  const int32_t left = m_cols.isMirrored() ? m_cols.getEndPx() : m_cols.getStartPx() - bandW;
  // If either band has size 0 there is no corner, and the result is false.
  return SetIfNotEmpty(out, left, m_rows.getStartPx() - bandH, left + bandW, m_rows.getStartPx());
}

bool xlsPainter::getRowHeadingRect(KrRect* out) const {
  if (m_pSheet == nullptr) return false;
  int32_t bandW = 0, bandH = 0;
  headingBandsPx(&bandW, &bandH);
  const int32_t left = m_cols.isMirrored() ? m_cols.getEndPx() : m_cols.getStartPx() - bandW;
  return SetIfNotEmpty(out, left, m_rows.getStartPx(), left + bandW, m_rows.getEndPx());
}

bool xlsPainter::getColumnHeadingRect(KrRect* out) const {
  if (m_pSheet == nullptr) return false;
  int32_t bandW = 0, bandH = 0;
  headingBandsPx(&bandW, &bandH);
  return SetIfNotEmpty(out, m_cols.getStartPx(), m_rows.getStartPx() - bandH, m_cols.getEndPx(),
                       m_rows.getStartPx());
}

void xlsPainter::snapToGrid(KrPoint* point) const {
  if (point == nullptr || m_pSheet == nullptr) return;
  point->y = m_rows.nearestBoundary(point->y, 256);
  point->x = m_cols.nearestBoundary(point->x, 1024);
}

// Turns two pixel corners, given in any order, into an anchor range. Offsets are parts of the line
// hit, in 256ths of a row and 1024ths of a column, or lengths when twips is set.
bool xlsPainter::hitTestAnchor(xlsRangeEx* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               bool twips, bool rowsFrozen, bool colsFrozen) {
  if (out == nullptr || m_pSheet == nullptr) return false;
  struct Corner {
    int32_t index;
    int16_t offset;
  };
  auto hit = [&](rclist& list, int32_t px, int16_t scale, bool frozen) {
    // The hit is stored in the list, so it must be read before the same list is tested again for
    // the other corner.
    list.hitTestStore(px, scale, frozen);
    Corner c{list.getHitIndex(), list.getHitFraction()};
    if (twips) c.offset = pxToFraction(list, c.index, c.offset, scale, true);
    return c;
  };
  auto ordered = [](Corner* a, Corner* b) {
    if (b->index < a->index || (b->index == a->index && b->offset < a->offset)) std::swap(*a, *b);
  };
  Corner r1 = hit(m_rows, y1, 256, rowsFrozen), r2 = hit(m_rows, y2, 256, rowsFrozen);
  Corner c1 = hit(m_cols, x1, 1024, colsFrozen), c2 = hit(m_cols, x2, 1024, colsFrozen);
  // On a right-to-left sheet the left pixel is the later column.
  ordered(&r1, &r2);
  // Rows and columns are ordered separately, so the resulting first corner may take its row from
  // one point and its column from the other.
  ordered(&c1, &c2);
  out->set(r1.index, r1.offset, c1.index, c1.offset, r2.index, r2.offset, c2.index, c2.offset);
  return true;
}

// Converts an offset within a line both ways: from a fraction to a length with toTwips, from a
// length to a fraction without. A line of no size gives 0, which also keeps the division at the
// end from dividing by zero.
int16_t xlsPainter::pxToFraction(const rclist& list, int32_t index, int32_t value, int32_t scale,
                                 bool toTwips) const {
  const int64_t size = list.sizeInPixels(index);
  if (size <= 0 || scale <= 0) return 0;
  // Each axis at its own resolution.
  const int32_t dpi = list.isRows() ? m_nDpiY : m_nDpiX;
  if (toTwips) {
    // Half the scale is added to round: 128 of 256 in a 20-pixel row is (128 + 2560) / 256 = 10
    // pixels.
    const int64_t px = (scale / 2 + size * value) / scale;
    return Saturate16(KrPixelToLog(
        static_cast<int32_t>(std::max<int64_t>(-(1 << 20), std::min<int64_t>(px, 1 << 20))), dpi,
        m_nZoom));
  }
  const int64_t px = KrLogToPixel(value, dpi, m_nZoom);
  return Saturate16((px * scale + size / 2) / size);
}

int32_t xlsPainter::fractionToPx(int32_t start, int32_t size, int32_t offset, int32_t scale) {
  if (scale <= 0) return start;
  // The product is formed in 64 bits so that large sizes cannot overflow. Start 100, size 20 and
  // offset 64 of 256 give 100 + (128 + 1280) / 256 = 105.
  const int64_t px = int64_t{start} + (scale / 2 + int64_t{size} * offset) / scale;
  return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(px, INT32_MAX)));
}

int32_t xlsPainter::fractionToPxEnd(int32_t end, int32_t size, int32_t offset, int32_t scale) {
  // The edge is placed from the start of its row or column.
  const int64_t start = int64_t{end} - size;
  return fractionToPx(static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(start, INT32_MAX))),
                      size, offset, scale);
}

bool xlsPainter::isInFrozenPart(const rclist& list, int32_t index) {
  return index < list.getFirstScrollIndex();
}

// Stores a copy in the next slot. Slots are reused from pass to pass and the vector only grows, so
// m_nKeptCount, not the vector's size, tells how many values are current.
void xlsPainter::keepValue(const xlsValue* value) {
  if (value == nullptr) return;
  if (m_bKeptCompared) {
    // A new keeping pass: the nodes of the last one are free again.
    m_nKeptCount = m_nKeptCursor = 0;
    m_bKeptCompared = false;
  }
  if (m_nKeptCount == m_keptValues.size()) m_keptValues.push_back(std::make_unique<xlsValue>());
  m_keptValues[m_nKeptCount++]->copyValue(value);
}

// Works in two passes: first with compare off to keep the formula values, then with it on to
// report those that differ. Values are paired by their order, not by cell address, so both passes
// must visit the same panes and formula cells in the same sequence. Several panes can share a
// pass, because the cursor rewinds only when the mode switches.
void xlsPainter::refreshChangedValues(const std::function<void(const KrRect&)>& invalidate,
                                      bool compare, bool scrollingRows, bool scrollingCols) {
  if (m_pSheet == nullptr) return;
  if (compare && !m_bKeptCompared) {
    m_nKeptCursor = 0;
    m_bKeptCompared = true;
  } else if (!compare && m_bKeptCompared) {
    // Reset here as well as in keepValue, since a keeping pass that meets no formula never gets
    // there, and the next comparison would not rewind.
    m_nKeptCount = m_nKeptCursor = 0;
    m_bKeptCompared = false;
  }
  PaneRecords p;
  if (!paneRecords((scrollingRows ? 2 : 0) + (scrollingCols ? 1 : 0), &p)) return;
  for (int32_t ri = p.row0; ri <= p.row1; ++ri) {
    const rcitem& r = m_rows.at(ri);
    for (int32_t ci = p.col0; ci <= p.col1; ++ci) {
      const int32_t col = m_cols.at(ci).index;
      const xlsCellRecord* cell = m_pSheet->getCell(r.index, col);
      // Skipped in both passes without using a slot, so the pairing holds.
      if (cell == nullptr || !cell->isFormula()) continue;
      if (!compare) {
        keepValue(cell);
        continue;
      }
      // A value with nothing kept for it counts as changed.
      const bool same =
          m_nKeptCursor < m_nKeptCount && SameValue(*m_keptValues[m_nKeptCursor], *cell);
      // Advances for unchanged cells too, and before the early continue, or each later cell would
      // be compared with the wrong value.
      ++m_nKeptCursor;
      if (same || !invalidate) continue;
      // The band the cell's text may cover: its text spills over the empty
      // cells after it (left, general and centred text) and before it
      // (right-aligned and centred text), as the cell painter spills it.
      int32_t left = m_cols.at(ci).startPx, right = m_cols.at(ci).endPx;
      const xlsCellFormat* f = formatAt(r.index, col);
      const uint16_t align = f != nullptr ? f->hAlign : static_cast<uint16_t>(kAlignGeneral);
      const bool spills = f == nullptr || f->wrap == 0;
      const xlsTextRun run = xlsTextRunOf(align, false, m_cols.isMirrored());
      const bool forward = spills && run.forward;
      const bool backward = spills && run.backward;
      // Stops at the first cell that is not blank or at the pane's edge, where spilled text would
      // end as well.
      for (int32_t k = ci + 1; forward && k <= p.col1 && isBlank(r.index, m_cols.at(k).index);
           ++k) {
        // Both edges are widened because on a mirrored sheet the following columns lie to the
        // left.
        left = std::min(left, m_cols.at(k).startPx);
        right = std::max(right, m_cols.at(k).endPx);
      }
      for (int32_t k = ci - 1; backward && k >= p.col0 && isBlank(r.index, m_cols.at(k).index);
           --k) {
        left = std::min(left, m_cols.at(k).startPx);
        right = std::max(right, m_cols.at(k).endPx);
      }
      invalidate(KrRect(left, r.startPx, right, r.endPx));
    }
  }
}
