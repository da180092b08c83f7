// Select all: the selected drawing objects grow to every object of the
// sheet (ten at most); otherwise the cells around the current cell, or the
// sheet's used area when the current cell stands alone.
#include <algorithm>

#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObjIterator.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/window/xlsDocWindow.h"

namespace {

// Objects the select-all adds to a selection of objects.
constexpr int32_t kSelectAllObjects = 10;

// The cells the region tests read: a cell has data when the document window
// shows a text for it.
struct RegionCells {
  const xlsDocWindow* window;
  xlsSheet* sheet;

  bool inGrid(int32_t r, int32_t c) const { return r >= 0 && c >= 0 && r < xlsRowCount() && c < xlsColumnCount(); }
  const xlsRange* merged(int32_t r, int32_t c) const { return inGrid(r, c) ? sheet->getMergedRange(r, c) : nullptr; }
  // The cell itself.
  bool has(int32_t r, int32_t c) const {
    if (!inGrid(r, c) || sheet->getCell(r, c) == nullptr) return false;
    return !window->getCellText(sheet, r, c).isEmpty();
  }
  // A cell inside a merged area by the area's top-left cell.
  bool hasThrough(int32_t r, int32_t c) const {
    const xlsRange* m = merged(r, c);
    return m != nullptr ? has(m->row1, m->col1) : has(r, c);
  }
  // The bounds a move onto the cell reaches: the merged area's, else its own.
  int32_t top(int32_t r, int32_t c) const { const xlsRange* m = merged(r, c); return m != nullptr ? m->row1 : r; }
  int32_t left(int32_t r, int32_t c) const { const xlsRange* m = merged(r, c); return m != nullptr ? m->col1 : c; }
  int32_t bottom(int32_t r, int32_t c) const { const xlsRange* m = merged(r, c); return m != nullptr ? m->row2 : r; }
  int32_t right(int32_t r, int32_t c) const { const xlsRange* m = merged(r, c); return m != nullptr ? m->col2 : c; }
};

// The sheet's used area: from its first used row to its last row (one less
// when that row is empty or missing), across the smallest first and the
// largest last used column of those rows (a row whose last slot is empty
// counting one column less). False when no row holds a cell.
bool UsedArea(xlsSheet* sheet, xlsRange* out) {
  const int32_t rows = sheet->getCount();
  int32_t first = -1;
  for (int32_t r = 0; r < rows && first < 0; ++r) {
    const xlsRow* row = sheet->getRow(r);
    if (row != nullptr && row->getCount() > 0) first = r;
  }
  if (first < 0) return false;
  int32_t last = rows - 1;
  const xlsRow* end = sheet->getRow(last);
  if ((end == nullptr || end->getCount() == 0) && last > first) --last;
  int32_t col1 = xlsColumnCount(), col2 = -1;
  for (int32_t r = first; r <= last; ++r) {
    const xlsRow* row = sheet->getRow(r);
    const int32_t count = row != nullptr ? row->getCount() : 0;
    if (count == 0) continue;
    for (int32_t c = 0; c < count; ++c) {
      if (row->cellAt(c) != nullptr) {
        col1 = std::min(col1, c);
        break;
      }
    }
    col2 = std::max(col2, row->cellAt(count - 1) != nullptr ? count - 1 : count - 2);
  }
  if (col2 < 0 || col1 > col2) return false;
  out->set(first, col1, last, col2);
  return true;
}

}  // namespace

bool xlsFrame::isCellIsolated(int32_t row, int32_t col) const {
  xlsSheet* sheet = getCurrentSheet();
  if (m_pDocWindow == nullptr || sheet == nullptr) return true;
  const RegionCells cells{m_pDocWindow.get(), sheet};
  const xlsRange* m = cells.merged(row, col);
  const int32_t r1 = m != nullptr ? m->row1 : row, c1 = m != nullptr ? m->col1 : col;
  const int32_t r2 = m != nullptr ? m->row2 : row, c2 = m != nullptr ? m->col2 : col;
  if (cells.has(row, c2 + 1) || cells.has(r2 + 1, col) || cells.has(r2 + 1, c2 + 1)) return false;
  if (!cells.has(row, col)) return true;
  return !(cells.has(r1 - 1, c1 - 1) || cells.has(r1 - 1, col) || cells.has(r1 - 1, c2 + 1) ||
           cells.has(row, c1 - 1) || cells.has(r2 + 1, c1 - 1));
}

void xlsFrame::expandCurrentRegion(int32_t* row1, int32_t* col1, int32_t* row2, int32_t* col2) const {
  xlsSheet* sheet = getCurrentSheet();
  if (m_pDocWindow == nullptr || sheet == nullptr || row1 == nullptr || col1 == nullptr || row2 == nullptr ||
      col2 == nullptr)
    return;
  const RegionCells cells{m_pDocWindow.get(), sheet};
  bool moved = true;
  // Every move takes a bound past where it stood, so the passes end at the
  // grid's edge at the latest.
  while (moved) {
    moved = false;
    const int32_t r1 = *row1, c1 = *col1, r2 = *row2, c2 = *col2;
    auto up = [&](int32_t r, int32_t c) { *row1 = std::min(*row1, cells.top(r, c)), moved = true; };
    auto down = [&](int32_t r, int32_t c) { *row2 = std::max(*row2, cells.bottom(r, c)), moved = true; };
    auto toLeft = [&](int32_t r, int32_t c) { *col1 = std::min(*col1, cells.left(r, c)), moved = true; };
    auto toRight = [&](int32_t r, int32_t c) { *col2 = std::max(*col2, cells.right(r, c)), moved = true; };
    const bool a = cells.hasThrough(r1 - 1, c1 - 1);
    const bool b = cells.hasThrough(r1 - 1, c2 + 1);
    const bool c = cells.hasThrough(r2 + 1, c1 - 1);
    const bool d = cells.hasThrough(r2 + 1, c2 + 1);
    if (a) up(r1 - 1, c1 - 1), toLeft(r1 - 1, c1 - 1);
    if (b) {
      toRight(r1 - 1, c2 + 1);
      if (!a) up(r1 - 1, c2 + 1);
    }
    if (c) {
      down(r2 + 1, c1 - 1);
      if (!a && !b) toLeft(r2 + 1, c1 - 1);
    }
    if (d) {
      if (!b && !c) down(r2 + 1, c2 + 1);
      if (!a && !b && !c) toRight(r2 + 1, c2 + 1);
    }
    bool above = false, below = false, leftColumn = false;
    if (!a && !b && !c) {
      for (int32_t k = c1; k <= c2 && !above; ++k)
        if (cells.hasThrough(r1 - 1, k)) up(r1 - 1, k), above = true;
    }
    if (!b && !c && !d && !above) {
      for (int32_t k = c1; k <= c2 && !below; ++k)
        if (cells.has(r2 + 1, k)) down(r2 + 1, k), below = true;
    }
    if (!a && !b && !c && !above && !below) {
      for (int32_t k = r1; k <= r2 && !leftColumn; ++k)
        if (cells.hasThrough(k, c1 - 1)) toLeft(k, c1 - 1), leftColumn = true;
    }
    if (!moved) {
      for (int32_t k = r1; k <= r2 && !moved; ++k)
        if (cells.has(k, c2 + 1)) toRight(k, c2 + 1);
    }
  }
}

int32_t xlsFrame::selectAll() {
  xlsSheet* sheet = getCurrentSheet();
  xlsSelection* selection = getSelection();
  if (m_pDocWindow == nullptr || sheet == nullptr || selection == nullptr) return 0;
  if (selection->getObjectCount() > 0) {
    xlsSheetObjIterator walk(sheet->getObjects());
    for (int32_t more = walk.first(); more != 0 && selection->getObjectCount() < kSelectAllObjects;
         more = walk.next())
      selection->addObject(walk.current());
    redraw(true);
    return 1;
  }
  if (sheet->getCount() <= 0) return 1;
  const int32_t row = getActiveRow(), col = getActiveCol();
  xlsRange area(row, col, row, col);
  if (isCellIsolated(row, col)) {
    UsedArea(sheet, &area);
  } else {
    if (const xlsRange* m = sheet->getMergedRange(row, col)) area = *m;
    expandCurrentRegion(&area.row1, &area.col1, &area.row2, &area.col2);
  }
  m_pDocWindow->selectRangeAndRepaint(area.row1, area.col1, area.row2, area.col2, row, col, false);
  return 1;
}
