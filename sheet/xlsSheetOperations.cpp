/*
 * Changes and queries on a whole sheet, with changes reported through one hook. The notify calls
 * and xlsSetSheetProtected first store what changed in the sheet, then count the modification, and
 * call the hook last; it runs at once in the caller, so it finds the sheet up to date. Sorting
 * works on line numbers: xlsSortIndexes orders them by xlsCompareLines and moves no cells. The
 * other functions work cell by cell or on the loaded state and send no notice.
 */
#include "sheet/xlsSheetOperations.h"

#include <algorithm>
#include <cstdlib>

#include "sheet/xlsBook.h"
#include "sheet/xlsSheet.h"
#include "sheet/xlsSheetMemory.h"
#include "sheet/xlsSheetObj.h"

namespace {

// One hook serves all workbooks, and setting another replaces it; each notice carries its
// workbook.
xlsSheetChangeHook g_changeHook = nullptr;

void Send(xlsSheet* sheet, int32_t code, int32_t subcode, int32_t row1, int32_t col1, int32_t row2,
          int32_t col2) {
  if (g_changeHook == nullptr || sheet == nullptr) return;
  xlsSheetChange c;
  c.code = code;
  c.subcode = subcode;
  c.sheet = sheet->getSheetIndex();
  c.row1 = row1, c.col1 = col1, c.row2 = row2, c.col2 = col2;
  g_changeHook(sheet->getBook(), c);
}

void CountModification(xlsSheet* sheet) {
  if (sheet != nullptr && sheet->getBook() != nullptr) ++sheet->getBook()->modificationCounter;
}

bool Filled(const xlsSheet* sheet, int32_t row, int32_t col) { return sheet->hasContent(row, col); }

}  // namespace

void xlsSetSheetChangeHook(xlsSheetChangeHook hook) { g_changeHook = hook; }

void xlsNotifyRowsChanged(xlsSheet* sheet, int32_t first, int32_t last, bool flag, bool remember) {
  if (sheet == nullptr) return;
  // The new rows replace the dirty rows instead of widening them: 2 to 4 followed by 8 to 9 leaves
  // 8 to 9.
  if (remember) {
    sheet->dirtyFirstRow = first;
    sheet->dirtyLastRow = last;
  }
  CountModification(sheet);
  Send(sheet, xlsSheetChange::kRowsChanged, flag ? 19 : 3, first, 0, last, xlsLastColumn());
}

void xlsNotifySheetChanged(xlsSheet* sheet, bool structural, bool recomputeDirtyRows,
                           bool countChange) {
  if (sheet == nullptr) return;
  if (recomputeDirtyRows) {
    xlsRange used;
    sheet->getUsedRange(&used);
    sheet->dirtyFirstRow = used.row1;
    sheet->dirtyLastRow = used.row2;
  }
  if (countChange) CountModification(sheet);
  if (structural)
    Send(sheet, xlsSheetChange::kStructureChanged, 128, xlsLastRow(), xlsLastColumn(), -2, -2);
  else
    Send(sheet, xlsSheetChange::kSheetChanged, 0, xlsLastRow(), xlsLastColumn(), -2, -2);
}

void xlsSetSheetProtected(xlsSheet* sheet, bool flag, bool redraw) {
  if (sheet == nullptr) return;
  sheet->setProtected(0, flag);
  // A sheet showing drawing objects protects them and its scenarios as well.
  if (const xlsSheetObjList* objects = sheet->peekObjects()) {
    for (int32_t i = 0; i < objects->count(); ++i) {
      const xlsSheetObj* o = objects->at(i);
      if (o != nullptr && o->visible != 0) {
        sheet->setProtected(1, true);
        sheet->setProtected(2, true);
        break;
      }
    }
  }
  // Counted even without redraw, which holds back only the notice.
  CountModification(sheet);
  if (redraw) Send(sheet, xlsSheetChange::kSheetChanged, 0, xlsLastRow(), xlsLastColumn(), -2, -2);
}

int32_t xlsCompareLines(const xlsSheet* sheet, const xlsSortState& state, int32_t a, int32_t b) {
  for (int16_t key : state.keys) {
    if (key == 0) continue;
    // Keys count from 1 so that the sign can carry the direction: key -3 with col1 2 gives offset
    // 2, so column 4, descending.
    const int32_t offset = std::abs(static_cast<int32_t>(key)) - 1;
    const xlsCellRecord *first, *second;
    if (state.byColumns) {
      const int32_t c = offset + state.range.col1;
      first = sheet->getCell(a, c);
      second = sheet->getCell(b, c);
    } else {
      const int32_t r = offset + state.range.row1;
      first = sheet->getCell(r, a);
      second = sheet->getCell(r, b);
    }
    const bool firstEmpty = first == nullptr || first->getType() == xlsValue::kEmpty;
    const bool secondEmpty = second == nullptr || second->getType() == xlsValue::kEmpty;
    // Empty cells go last whatever the direction.
    if (firstEmpty || secondEmpty) {
      // Returned without looking at the key's sign, which keeps empty cells last in a descending
      // sort too. Two empty cells leave the decision to the next key.
      if (firstEmpty != secondEmpty) return firstEmpty ? 1 : -1;
      continue;
    }
    const int32_t r = first->compareValues(second, true, true);
    if (r != 0) return key < 0 ? -r : r;
  }
  return a > b ? 1 : (a < b ? -1 : 0);
}

// hi is the last line itself, not one past it, hence the + 1 below; a single line needs no
// sorting.
void xlsSortIndexes(const xlsSheet* sheet, const xlsSortState& state, int16_t* lines, int32_t lo,
                    int32_t hi) {
  if (sheet == nullptr || lines == nullptr || lo >= hi) return;
  // Lines equal on every key compare by their numbers: the order is total,
  // so any sort gives the one result.
  std::sort(lines + lo, lines + hi + 1,
            [&](int16_t x, int16_t y) { return xlsCompareLines(sheet, state, x, y) < 0; });
}

void xlsReverseValues(xlsSheet* sheet, const xlsRange& range, bool vertical, int32_t row,
                      int32_t col) {
  if (sheet == nullptr) return;
  // The cell at (row, col) stays out of it. With row 2 and row2 7, n is 2: rows 3 and 7 swap, then
  // 4 and 6, and row 5 keeps its number.
  const int32_t n = vertical ? (range.row2 - row) / 2 : (range.col2 - col) / 2;
  for (int32_t k = 0; k < n; ++k) {
    xlsCellRecord* x = vertical ? sheet->getCell(row + 1 + k, col) : sheet->getCell(row, col + 1 + k);
    xlsCellRecord* y = vertical ? sheet->getCell(range.row2 - k, col) : sheet->getCell(row, range.col2 - k);
    if (x == nullptr || y == nullptr) continue;
    const double t = x->getNumber();
    x->setNumber(y->getNumber());
    y->setNumber(t);
  }
}

// With rows 2 to 5 and 9 filled, moving down goes from 2 to 5, from 5 to 9, and from 9 to the last
// row of the grid. The first step decides: a filled neighbour means running to the block's end, an
// empty one means crossing the gap.
void xlsFindDataEdge(const xlsSheet* sheet, int32_t direction, int32_t* row, int32_t* col) {
  static const int32_t kSteps[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
  if (sheet == nullptr || row == nullptr || col == nullptr || direction < 0 || direction > 3) return;
  const int32_t dr = kSteps[direction][0], dc = kSteps[direction][1];
  const int32_t lastRow = xlsLastRow(), lastCol = xlsLastColumn();
  const int32_t n = sheet->getCount();  // rows past it hold nothing
  auto clampRow = [&](int32_t r) { return std::min(std::max(r, 0), lastRow); };
  auto clampCol = [&](int32_t c) { return std::min(std::max(c, 0), lastCol); };
  auto inside = [&](int32_t r, int32_t c) { return r >= 0 && r <= lastRow && c >= 0 && c <= lastCol; };
  int32_t r = *row + dr, c = *col + dc;
  if (r < 0) {
    *row = 0;
    *col = clampCol(c);
    return;
  }
  if (!inside(r, c)) {
    *row = clampRow(r);
    *col = clampCol(c);
    return;
  }
  const bool startFilled = inside(*row, *col) && Filled(sheet, *row, *col);
  if (Filled(sheet, r, c)) {
    // From an empty cell the move stops at this first filled neighbour instead of running through
    // its block.
    if (startFilled) {
      // To the last filled cell of the block.
      while (inside(r + dr, c + dc) && Filled(sheet, r + dr, c + dc)) {
        r += dr;
        c += dc;
      }
    }
    *row = r;
    *col = c;
    return;
  }
  // Over the gap to the next filled cell, or to the grid's edge.
  for (;;) {
    if (dr > 0 && r >= n) {
      r = lastRow;  // nothing below the last row that exists
      break;
    }
    // Moving up from far below the data skips the rows that do not exist: with n 10, a start at
    // row 5000 goes on at row 9.
    if (dr < 0 && r >= n) r = std::max(n - 1, 0);
    if (Filled(sheet, r, c)) break;
    if (!inside(r + dr, c + dc)) break;
    r += dr;
    c += dc;
  }
  *row = clampRow(r);
  *col = clampCol(c);
}

// A null sheet counts as an empty cell and gives 0. value is written without a test, so it must
// not be null.
bool xlsTakeNumberFromCell(const xlsSheet* sheet, int32_t row, int32_t col, double* value) {
  const xlsCellRecord* cell = sheet != nullptr ? sheet->getCell(row, col) : nullptr;
  if (cell == nullptr || cell->getType() == xlsValue::kEmpty) {
    *value = 0;
    return true;
  }
  if (cell->getType() != xlsValue::kNumber) return false;
  *value = cell->getNumber();
  return true;
}

void xlsSetSheetLoaded(xlsSheet* sheet, bool loaded) {
  if (sheet == nullptr) return;
  // Stored before the event is posted, so whoever handles it finds the flag set. Clearing the flag
  // posts nothing.
  sheet->loaded = loaded ? 1 : 0;
  if (loaded && sheet->getBook() != nullptr)
    sheet->getBook()->getMemoryManager()->postEvent(sheet, xlsSheetMemoryManager::kEventLoadComplete);
}

// The memory manager belongs to the workbook, so its sheets all get the same answer.
bool xlsIsLoadingStateBusy(const xlsSheet* sheet) {
  return sheet != nullptr && sheet->getBook() != nullptr &&
         sheet->getBook()->getMemoryManager()->isSuspended();
}
