// The border pass of the sheet painter: each cell's four sides with the
// stronger line of each shared edge, merged ranges framed once round their
// whole box, the borders inside spilling texts left open, and the frozen
// edge.
#include <algorithm>

#include "sheet/paint/xlsPainter.h"
#include "sheet/paint/xlsBorderDrawing.h"
#include "sheet/paint/xlsGraphics.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/window/xlsSheetView.h"

namespace {
// How strong a border style is against the style on the other side of its
// edge: double, thick, medium, medium dashed, medium dash-dot, slanted
// dash-dot, medium dash-dot-dot, thin, dashed, dash-dot, dash-dot-dot,
// dotted, hair; 0 for none.
int32_t BorderRank(int32_t style) {
  static constexpr uint8_t kRank[13] = {6, 11, 5, 2, 12, 13, 1, 10, 4, 9, 3, 7, 8};
  return style >= 1 && style <= 13 ? kRank[style - 1] : 0;
}
}  // namespace

void xlsPainter::paintBorders(KrPainter* painter) {
  if (m_pBook == nullptr) return;
  // The border pens are selected into one drawing context at the device's
  // resolution and zoom.
  xlsGraphics graphics(m_pBook, painter, m_nDpiX, m_nZoom);
  // A view may ask for the sides beside merged ranges unweighed; a sheet
  // read from the right always draws them (its ranges frame themselves
  // from their own cell alone).
  const bool plainBesideMerged =
      m_cols.isMirrored() ||
      (m_pView != nullptr && (m_pView->getFlagWord() & xlsSheetView::kFlagPlainBorders) != 0);
  int32_t r0 = 0, r1 = 0, c0 = 0, c1 = 0;
  RecordRange(m_rows, m_pane.row0, m_pane.row1, &r0, &r1);
  RecordRange(m_cols, m_pane.col0, m_pane.col1, &c0, &c1);
  for (int32_t ri = r0; ri <= r1; ++ri) {
    const int32_t row = m_rows.at(ri).index;
    for (int32_t ci = c0; ci <= c1; ++ci) {
      const int32_t col = m_cols.at(ci).index;
      const xlsCellFormat* format = formatAt(row, col);
      const xlsCellBorder* border =
          format != nullptr ? m_pBook->getBorderAt(format->borderIndex) : nullptr;
      // The first scrolling column also draws the frozen edge's line.
      const bool frozenEdge = m_bPanes && m_rows.hasFrozen() && m_cols.hasFrozen() && isFrozenEdgeColumn(col);
      if (!frozenEdge && (border == nullptr || !border->hasBorder()) && m_pSheet->getMergedRange(row, col) == nullptr)
        continue;
      const rcitem& r = m_rows.at(ri);
      const rcitem& c = m_cols.at(ci);
      // A merged range draws its frame once, round its whole box, from its
      // first cell in the pane.
      if (const xlsRange* m = m_pSheet->getMergedRange(row, col)) {
        paintMergedBorders(&graphics, *m, row, col);
        continue;
      }
      const bool onLeft = true, onRight = true, onTop = true, onBottom = true;
      xlsBorderSpec spec;
      if (border != nullptr) {
        for (int32_t k = 0; k < 4; ++k) {
          spec.styles[k] = static_cast<uint8_t>(border->styles[k]);
          spec.colours[k] = colourOf(border->colours[k]);
        }
        spec.diagKind = static_cast<uint8_t>(border->diagKind);
        spec.diagStyle = static_cast<uint8_t>(border->diagStyle);
        spec.diagColour = colourOf(border->diagColour);
      }
      spec.gapColour = kCellColour;
      // A shared edge shows the stronger of its two lines, the lower or
      // right cell's when they rank alike: both cells then draw the same
      // line.
      const bool drawn[4] = {onLeft, onTop, onRight, onBottom};
      for (int32_t k = 0; k < 4; ++k) {
        if (!drawn[k]) continue;
        const int32_t nr = row + (k == 1 ? -1 : k == 3 ? 1 : 0), nc = col + (k == 0 ? -1 : k == 2 ? 1 : 0);
        if (nr < 0 || nc < 0 || nr > xlsLastRow() || nc > xlsLastColumn()) continue;
        const xlsCellFormat* nf = formatAt(nr, nc);
        const xlsCellBorder* nb = nf != nullptr ? m_pBook->getBorderAt(nf->borderIndex) : nullptr;
        const int32_t opposite = (k + 2) % 4;
        const int32_t theirs = nb != nullptr ? BorderRank(nb->styles[opposite]) : 0;
        const int32_t ours = BorderRank(spec.styles[k]);
        // Beside a merged range the side is this cell's only when it is the
        // stronger; else the range's frame draws it. On the paint's edge
        // (a printed page's first or last row or column) the range is not
        // painted: the side stays, the stronger line on it.
        const bool paintEdge = (k == 0 && (col == m_area.col1 || isPageFirstCol(col))) ||
                               (k == 1 && (row == m_area.row1 || isPageFirstRow(row))) ||
                               (k == 2 && (col == m_area.col2 || isPageLastCol(col))) ||
                               (k == 3 && (row == m_area.row2 || isPageLastRow(row)));
        if (!paintEdge && !plainBesideMerged && m_pSheet->getMergedRange(nr, nc) != nullptr) {
          if (ours <= theirs) spec.styles[k] = 0;
          continue;
        }
        if (nb == nullptr) continue;
        // Left and top: the neighbour lies before; right and bottom: after.
        if (theirs == 0 || (k < 2 ? ours >= theirs : ours > theirs)) continue;
        spec.styles[k] = static_cast<uint8_t>(nb->styles[opposite]);
        spec.colours[k] = colourOf(nb->colours[opposite]);
      }
      // A text spilling across the cell: its edges inside the text's span
      // stay open, only the span's own ends and the top and bottom show.
      const int32_t x0 = std::min(c.startPx, c.endPx), x1 = std::max(c.startPx, c.endPx);
      for (const Spill& spill : m_spills) {
        if (spill.row != row || ci < spill.firstRecord || ci > spill.lastRecord) continue;
        const bool startInside = x0 > spill.left && x0 < spill.right, endInside = x1 > spill.left && x1 < spill.right;
        // A mirrored cell draws its first side (its left in the format) on
        // the screen's right.
        const bool mirrored = m_cols.isMirrored();
        if (startInside) spec.styles[mirrored ? 2 : 0] = 0;
        if (endInside) spec.styles[mirrored ? 0 : 2] = 0;
      }
      // The frozen edge first takes the last frozen column's line; the
      // cell's own side, weighed against the column before it, goes over.
      if (frozenEdge) {
        xlsBorderSpec edge;
        edge.gapColour = kCellColour;
        fixFrozenEdge(row, col, &edge);
        if (getenv("T3DBG")) fprintf(stderr, "edge row %d col %d style %d\n", row, col, edge.styles[0]);
        if (edge.styles[0] != 0)
          DrawCellBorders(edge, &graphics, c.startPx - 1, r.startPx - 1, c.endPx - 1, r.endPx - 1, true, false,
                          false, false, m_cols.isMirrored());
      }
      DrawCellBorders(spec, &graphics, c.startPx - 1, r.startPx - 1, c.endPx - 1, r.endPx - 1,
                      onLeft, onTop, onRight, onBottom, m_cols.isMirrored());
    }
  }
}

void xlsPainter::paintMergedBorders(xlsGraphics* graphics, const xlsRange& m, int32_t row, int32_t col) {
  CellBox box{0, 0, 0, 0};
  const xlsRange* merged = nullptr;
  // Only from the range's first cell in the pane (cellRect answers false
  // for the others) and round its whole box.
  if (!cellRect(row, col, &box, &merged) || merged == nullptr) return;
  // A printed page that cuts the range frames the part it holds: its sides
  // run along the page's edges there, as the cells' sides do.
  int32_t pageLeft = 0, pageRight = 0, pageTop = 0, pageBottom = 0;
  if (m_bPrintedPage && m_cols.getSpan(m_area.col1, m_area.col2, &pageLeft, &pageRight) &&
      m_rows.getSpan(m_area.row1, m_area.row2, &pageTop, &pageBottom)) {
    box.left = std::max(box.left, pageLeft), box.right = std::min(box.right, pageRight);
    box.top = std::max(box.top, pageTop), box.bottom = std::min(box.bottom, pageBottom);
    if (box.right <= box.left || box.bottom <= box.top) return;
  }
  auto bordersAt = [&](int32_t r, int32_t c) -> const xlsCellBorder* {
    const xlsCellFormat* f = formatAt(r, c);
    return f != nullptr ? m_pBook->getBorderAt(f->borderIndex) : nullptr;
  };
  xlsBorderSpec spec;
  spec.gapColour = kCellColour;
  const bool mirrored = m_cols.isMirrored();
  // Each side from the cell that carries it: the top from the range's
  // first row and the bottom from its last at this column, the left and
  // right from this row at the range's first and last column. A sheet read
  // from the right takes all four from this cell, mirrored.
  // The range's last row and column are its last shown ones: hidden rows
  // and columns at its end give no side.
  int32_t lastRow = m.row2, lastCol = m.col2;
  while (lastRow > m.row1 && m_pSheet->isRowHidden(lastRow)) --lastRow;
  while (lastCol > m.col1 && m_pSheet->isColumnHidden(lastCol)) --lastCol;
  const int32_t rows[4] = {row, m.row1, row, lastRow};
  const int32_t cols[4] = {m.col1, col, lastCol, col};
  for (int32_t k = 0; k < 4; ++k) {
    const xlsCellBorder* b = mirrored ? bordersAt(row, col) : bordersAt(rows[k], cols[k]);
    if (b == nullptr) continue;
    spec.styles[k] = static_cast<uint8_t>(b->styles[k]);
    spec.colours[k] = colourOf(b->colours[k]);
  }
  // The cell beside a side, outside the range (in a range of its own or
  // not), may carry the stronger line there; where that cell is not painted
  // (past the paint's edge) the range shows that line itself, as a cell does.
  const int32_t outRows[4] = {rows[0], m.row1 - 1, rows[2], m.row2 + 1};
  const int32_t outCols[4] = {m.col1 - 1, cols[1], m.col2 + 1, cols[3]};
  for (int32_t k = 0; k < 4 && !mirrored; ++k) {
    const int32_t nr = outRows[k], nc = outCols[k];
    if (nr < 0 || nc < 0 || nr > xlsLastRow() || nc > xlsLastColumn()) continue;
    const xlsCellBorder* nb = bordersAt(nr, nc);
    if (nb == nullptr) continue;
    const int32_t opposite = (k + 2) % 4;
    const int32_t theirs = BorderRank(nb->styles[opposite]), ours = BorderRank(spec.styles[k]);
    if (theirs == 0 || (k < 2 ? ours >= theirs : ours > theirs)) continue;
    spec.styles[k] = static_cast<uint8_t>(nb->styles[opposite]);
    spec.colours[k] = colourOf(nb->colours[opposite]);
  }
  // The diagonals of the range's first cell cross the whole box.
  if (const xlsCellBorder* first = bordersAt(m.row1, m.col1)) {
    spec.diagKind = static_cast<uint8_t>(first->diagKind);
    spec.diagStyle = static_cast<uint8_t>(first->diagStyle);
    spec.diagColour = colourOf(first->diagColour);
  }
  if (spec.styles[0] == 0 && spec.styles[1] == 0 && spec.styles[2] == 0 && spec.styles[3] == 0 &&
      spec.diagStyle == 0)
    return;
  DrawCellBorders(spec, graphics, box.left - 1, box.top - 1, box.right - 1, box.bottom - 1, true, true, true, true,
                  mirrored);
}

bool xlsPainter::isFrozenEdgeColumn(int32_t col) const {
  // The scrolling column shown beside the frozen ones, however far the
  // columns are scrolled.
  const int32_t first = m_cols.getFrozenRecords();
  return first > 0 && first < m_cols.count() && m_cols.at(first).index == col;
}

void xlsPainter::fixFrozenEdge(int32_t row, int32_t col, xlsBorderSpec* spec) const {
  if (!m_rows.hasFrozen() || !m_cols.hasFrozen() || !isFrozenEdgeColumn(col) || m_pBook == nullptr) return;
  // The last frozen column's cell of the row decides the shared line.
  const int32_t lastFrozen = m_cols.at(m_cols.getFrozenRecords() - 1).index;
  const xlsCellRecord* cell = m_pSheet->getCell(row, lastFrozen);
  const xlsCellFormat* format = m_pSheet->getFormatOf(cell, row, lastFrozen, 0);
  const xlsCellBorder* border = format != nullptr ? m_pBook->getBorderAt(format->borderIndex) : nullptr;
  // No line there: none (the cell's own side is drawn by its own call).
  spec->styles[0] = border != nullptr ? static_cast<uint8_t>(border->styles[2]) : 0;
  spec->colours[0] = border != nullptr ? colourOf(border->colours[2]) : 0;
}
