/*
 * Turns one AutoSum command into total formulas. A single selected cell goes to suggestRange,
 * which scans away from the active cell and then keeps, types or writes one formula; a line or a
 * block goes through applyToSelection, which decides from the selection's shape and contents where
 * the totals belong. Both rest on classifyCell, whose classes scanBlock turns into a run of
 * numbers or a single SUBTOTAL. Formulas reach cells through writeFormula, whose 0 or 1 is added
 * to the count returned. The optional memory lets a second run over an unchanged selection find
 * the totals of the first and write them again.
 */
#include "sheet/frame/XlsAutoSum.h"

#include <algorithm>
#include <memory>

#include "common/text/KrString.h"
#include "sheet/window/CellEditState.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/ranges/xlsA1Reference.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/book/xlsSheet.h"

namespace {

// Compares code units exactly, so case matters, and a text shorter than the prefix fails.
// "=SUBTOTAL(9,A1:A4)" is compared from index 1, the same text without "=" from index 0.
bool StartsWith(const KrString& text, const char* prefix) {
  // The formula text may carry its "=".
  int32_t at = text.length() > 0 && text.at(0).unicode() == '=' ? 1 : 0;
  for (const char* p = prefix; *p != '\0'; ++p, ++at)
    if (at >= text.length() || text.at(at).unicode() != static_cast<uint16_t>(*p)) return false;
  return true;
}

// The most totals one command writes; a selection asking for more writes
// none.
constexpr int64_t kMaxTotals = 65536;

}  // namespace

XlsAutoSum::XlsAutoSum(xlsDocWindow* window, uint8_t applyMode, int32_t functionCode)
    : applyMode_(applyMode), window_(window) {
  // The table begins at code 3, so code 6 reads entry 3, AVERAGE. The range test keeps the index
  // inside the five names.
  static const char* const kNames[] = {"SUM", "MAX", "MIN", "AVERAGE", "COUNT"};
  if (functionCode >= 3 && functionCode <= 7) functionName_ = kNames[functionCode - 3];
}

// Without a window, or at a negative row or column, the cell classes as empty, so callers need no
// edge test of their own before asking.
int32_t XlsAutoSum::classifyCell(int32_t row, int32_t col) const {
  if (window_ == nullptr || row < 0 || col < 0) return 0;
  const int32_t kind = window_->getCellKind(row, col);
  if (kind == 1) return 1;
  // A text or a truth value stops a scan; a formula's text, truth value or
  // error counts as empty.
  if (kind == 2 || kind == 3) return 2;
  if (kind == -1) {
    // SUM and its kin stay plain numbers: only SUBTOTAL is told apart.
    return StartsWith(window_->getFormulaText(row, col), "SUBTOTAL") ? 3 : 1;
  }
  return 0;
}

// Empty cells next to the start are passed over, then numbers are taken until something else
// appears. Scanning up from row 6 with row 5 empty, numbers in rows 4 to 2 and row 1 empty, the
// scan stops at row 1 and gives 2. The start cell itself is not read, and the gap in row 5 becomes
// part of the caller's range. *from is set even when the answer is false, so callers must test the
// answer first.
bool XlsAutoSum::scanBlock(int32_t row, int32_t col, int32_t dr, int32_t dc, int32_t* from) const {
  enum { kStart, kNumber, kSubtotal } state = kStart;
  bool took = false;
  int32_t r = row + dr, c = col + dc;
  int32_t end = 0;  // the top (left) edge when nothing stops the scan
  for (; r >= 0 && c >= 0; r += dr, c += dc) {
    const int32_t k = classifyCell(r, c);
    bool stop = false;
    if (k == 2) {
      stop = true;
    } else if (state == kStart) {
      if (k == 1)
        state = kNumber, took = true;
      else if (k == 3)
        state = kSubtotal, took = true;
    } else if (state == kNumber) {
      stop = k != 1;
    } else {
      // The cell after a SUBTOTAL ends the scan whatever it holds, so a SUBTOTAL is taken alone
      // and the numbers it already covers are not added again.
      stop = true;
    }
    if (stop) {
      // The scan stands one cell too far here. Adding 1 steps back towards the start, which fits
      // the step of -1 that the callers pass.
      end = dr != 0 ? r + 1 : c + 1;
      break;
    }
  }
  *from = end;
  return took;
}

// The kept range changes only when a block was found. In typing mode the editor gets the bare
// function before the search, so after a false answer the user still has "=SUM()" to fill in by
// hand.
bool XlsAutoSum::suggestRange() {
  if (window_ == nullptr || !window_->hasSelection()) return false;
  const int32_t r = window_->getActiveRow(), c = window_->getActiveCol();
  const bool typing = applyMode_ != 0 && editor_ != nullptr;
  if (typing) {
    // The editor shows the bare function with the caret inside it first.
    const std::string bare = "=" + functionName_ + "()";
    editor_->setText(KrString(bare.c_str()), 0);
    // "=SUM()" has 6 characters, so the caret goes to 5, between the parentheses.
    const int32_t caret = static_cast<int32_t>(bare.size()) - 1;
    editor_->setSelection(caret, caret);
  }
  std::unique_ptr<xlsRange> first = window_->getSelectedRange(0);
  const bool oneWholeRow =
      first != nullptr && first->coversWholeRows() && first->getRowCount() == 1;
  const bool oneWholeCol =
      first != nullptr && first->coversWholeColumns() && first->getColCount() == 1;
  int32_t top = 0, left = 0;
  // A selected whole row is not offered the cells above it, nor a whole column those to its left.
  // The row and column tests keep a scan from starting off the sheet.
  const bool above = r > 0 && !oneWholeRow && scanBlock(r, c, -1, 0, &top);
  const bool before = c > 0 && !oneWholeCol && scanBlock(r, c, 0, -1, &left);
  bool useColumn;
  // In the first row only the left side can serve and in the first column only the cells above;
  // elsewhere the cells above win over those to the left. In the top left cell both scans are
  // false and nothing is suggested.
  if (r == 0 && c > 0)
    useColumn = false;
  else if (c == 0 && r > 0)
    useColumn = true;
  else if (above)
    useColumn = true;
  else if (before)
    useColumn = false;
  else
    return false;
  // The two edge cases above pick a direction without looking at its scan, so a failed one is
  // turned away here.
  if (useColumn ? !above : !before) return false;
  if (useColumn)
    row1_ = top, col1_ = c, row2_ = r - 1, col2_ = c;
  else
    row1_ = r, col1_ = left, row2_ = r, col2_ = c - 1;
  formulaText_ = formulaFor(row1_, col1_, row2_, col2_);
  if (typing) {
    // The range's reference goes in at the caret, which stays before ")".
    std::string reference;
    appendA1CellRef(reference, row1_, col1_, false, false);
    if (row1_ != row2_ || col1_ != col2_) {
      reference += ':';
      appendA1CellRef(reference, row2_, col2_, false, false);
    }
    const std::string text = "=" + functionName_ + "(" + reference + ")";
    editor_->setText(KrString(text.c_str()), 0);
    const int32_t caret = static_cast<int32_t>(text.size()) - 1;
    editor_->setSelection(caret, caret);
  } else if (applyMode_ != 0) {
    writeFormula(r, c, row1_, col1_, row2_, col2_);
  }
  return true;
}

// A range of one cell is written as a single reference: rows 1 to 4 of column 1 give "SUM(B2:B5)",
// row 1 alone gives "SUM(B2)". The leading "=" is left to the callers.
std::string XlsAutoSum::formulaFor(int32_t row1, int32_t col1, int32_t row2, int32_t col2) const {
  std::string text = functionName_ + "(";
  appendA1CellRef(text, row1, col1, false, false);
  if (row1 != row2 || col1 != col2) {
    text += ':';
    appendA1CellRef(text, row2, col2, false, false);
  }
  return text + ")";
}

int32_t XlsAutoSum::writeFormula(int32_t row, int32_t col, int32_t row1, int32_t col1, int32_t row2,
                                 int32_t col2) {
  formulaText_ = formulaFor(row1, col1, row2, col2);
  // A target below the last row counts as not written. applyToSelection relies on this when a
  // column is full and its search for a free cell ends one row past the bound.
  if (window_ == nullptr || row < 0 || col < 0 || row > window_->getRowBound()) return 0;
  return window_->setCellFormula(row, col, KrString(("=" + formulaText_).c_str()));
}

int32_t XlsAutoSum::applyToSelection() {
  if (window_ == nullptr || !window_->hasSelection()) return 0;
  std::unique_ptr<xlsRange> first = window_->getSelectedRange(0);
  if (first == nullptr) return 0;
  xlsRange s = *first;
  s.normalise();
  const int32_t activeRow = window_->getActiveRow(), activeCol = window_->getActiveCol();
  // A single cell has no shape to go by, so the suggestion decides. The 1 stands for a suggestion
  // typed into the editor as well as for one written into the cell.
  if (s.row1 == s.row2 && s.col1 == s.col2) return suggestRange() && applyMode_ != 0 ? 1 : 0;
  int32_t written = 0;
  const int32_t rowBound = window_->getRowBound();
  auto write = [&](int32_t row, int32_t col, int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
    written += writeFormula(row, col, r1, c1, r2, c2);
  };
  if (s.col1 == s.col2 || s.row1 == s.row2) {
    // One column (or one row): the total goes past a last value, else into
    // the last cell over the ones before it.
    const bool column = s.col1 == s.col2;
    const int32_t lastR = s.row2, lastC = s.col2;
    // Texts count as values here, so the total also goes past a text at the end. With values in
    // rows 0 to 3 and rows 0 to 2 selected, the search passes row 3 and puts the total in row 4,
    // still over rows 0 to 2.
    if (isValueCell(lastR, lastC)) {
      int32_t r = lastR, c = lastC;
      do {
        if (column)
          ++r;
        else
          ++c;
      } while (isValueCell(r, c) && r <= rowBound && c <= 16383);
      write(r, c, s.row1, s.col1, lastR, lastC);
      window_->selectRangeAndRepaint(s.row1, s.col1, r, c, activeRow, activeCol, false);
      // The same line summed before: its totals are written again.
      if (memory_ != nullptr && memory_->holds(s.row1, s.col1, s.row2, s.col2)) {
        if (memory_->mode == 0 && column && s.getRowCount() <= kMaxTotals) {
          writeRowTotals(s.row1, s.row2, s.col1, &written);
        } else if (memory_->mode == 0 && !column && s.getColCount() <= kMaxTotals) {
          for (int32_t k = s.col1; k <= s.col2; ++k) {
            int32_t from = -1;
            if (scanBlock(s.row1, k, -1, 0, &from)) write(s.row1, k, from, k, s.row1 - 1, k);
          }
        } else if (memory_->mode == 1 && (column ? s.row2 > s.row1 : s.col2 > s.col1)) {
          write(lastR, lastC, s.row1, s.col1, column ? lastR - 1 : lastR, column ? lastC : lastC - 1);
        }
      }
    } else {
      // An empty line (or SUBTOTALs under empty cells) beside numbers: each
      // of its cells totals the block of numbers across from it.
      const int32_t n = column ? s.getRowCount() : s.getColCount();
      const int32_t lastClass = classifyCell(lastR, lastC);
      // The line may take totals across only if nothing in it would be lost: each cell must be
      // empty, or may be a SUBTOTAL when the last cell is one too. A number or text anywhere sends
      // the command to the single total in the last cell.
      bool empty = lastClass == 0 || lastClass == 3;
      for (int32_t k = 0; k + 1 < n && empty; ++k) {
        const int32_t cls =
            classifyCell(column ? s.row1 + k : s.row1, column ? s.col1 : s.col1 + k);
        empty = cls == 0 || (lastClass == 3 && cls == 3);
      }
      const int32_t line = column ? s.col1 : s.row1;  // the column (row) the totals go into
      int32_t start = -1;
      if (empty && line > 1) {
        // Only the selection's first row (or column) is searched, and the start found there serves
        // all the others. With D2:D4 selected and numbers in B2:C2, the search takes columns 2 and
        // 1 and stops at the empty column 0, so D2 totals B2:C2, D3 totals B3:C3 and D4 totals
        // B4:C4.
        for (int32_t k = line - 1; k >= 0; --k) {
          const int32_t cls = column ? classifyCell(s.row1, k) : classifyCell(k, s.col1);
          if (cls == 1) {
            start = k;
          } else if (cls == 3 && k == line - 1) {
            start = k;
            break;
          } else if (start >= 0 || cls != 0) {
            break;
          }
        }
      }
      // Tested before the first write, so a command over the limit changes no cell and leaves the
      // memory as it was.
      if (start >= 0 && n > kMaxTotals) {
        window_->setActiveCell(activeRow, activeCol);
        return 0;
      }
      if (start >= 0) {
        for (int32_t k = 0; k < n; ++k) {
          if (column)
            write(s.row1 + k, line, s.row1 + k, start, s.row1 + k, line - 1);
          else
            write(line, s.col1 + k, start, s.col1 + k, line - 1, s.col1 + k);
        }
        if (memory_ != nullptr) memory_->set(0, s.row1, s.col1, s.row2, s.col2);
      } else if (column ? s.row2 > s.row1 : s.col2 > s.col1) {
        write(lastR, lastC, s.row1, s.col1, column ? lastR - 1 : lastR, column ? lastC : lastC - 1);
        if (memory_ != nullptr) memory_->set(1, s.row1, s.col1, s.row2, s.col2);
      }
    }
    window_->setActiveCell(activeRow, activeCol);
    return written;
  }
  // A block: the box of its values, then totals into a free last column,
  // a free last row and their corner.
  int32_t a = -1, b = -1, d = -1, e = -1;
  // Values lie in the used range only: a selection of whole rows or
  // columns is scanned over what the sheet holds.
  xlsRange scan = s;
  xlsSheet* sheet = window_->getActiveSheet();
  xlsRange used;
  if (sheet != nullptr) sheet->getUsedRange(&used);
  // An empty sheet, or a selection outside the used range, gets a range that ends before it
  // starts, so the loops below do not run and no values are found.
  if (sheet == nullptr || used.row2 < 0 || !scan.intersectWith(used)) scan = xlsRange(0, 0, -1, -1);
  for (int32_t r = scan.row1; r <= scan.row2; ++r)
    for (int32_t c = scan.col1; c <= scan.col2; ++c) {
      if (!isValueCell(r, c)) continue;
      a = a < 0 ? r : std::min(a, r), b = std::max(b, r);
      d = d < 0 ? c : std::min(d, c), e = std::max(e, c);
    }
  // With no values at all, everything but the last row and column is taken as the block. An empty
  // B2:D5 gives rows 1 to 3 and columns 1 to 2, so its last row and column receive totals.
  if (a < 0) a = s.row1, b = s.row2 - 1, d = s.col1, e = s.col2 - 1;
  const bool freeCol = e < s.col2, freeRow = b < s.row2;
  // One command writes a bounded number of totals.
  const int64_t totals =
      (freeCol ? int64_t{b} - a + 1 : 0) + (freeRow || !freeCol ? int64_t{e} - d + 1 : 0);
  if (totals > kMaxTotals) return 0;
  if (freeCol)
    for (int32_t r = a; r <= b; ++r) write(r, s.col2, r, d, r, s.col2 - 1);
  if (freeRow)
    for (int32_t c = d; c <= e; ++c) write(s.row2, c, a, c, s.row2 - 1, c);
  if (freeCol && freeRow) write(s.row2, s.col2, s.row2, d, s.row2, s.col2 - 1);
  if ((freeCol || freeRow) && memory_ != nullptr)
    memory_->set(freeCol && freeRow ? 2 : freeCol ? 0 : 1, s.row1, s.col1, s.row2, s.col2);
  // A full block gets its totals below the selection, each in the first free cell of its column,
  // so they may lie in different rows. The lowest of them sets how far the new selection reaches.
  if (!freeCol && !freeRow) {
    int32_t lowest = s.row2;
    for (int32_t c = d; c <= e; ++c) {
      int32_t r = s.row2 + 1;
      while (r <= rowBound && isValueCell(r, c)) ++r;
      write(r, c, s.row1, c, s.row2, c);
      lowest = std::max(lowest, r);
    }
    window_->selectRangeAndRepaint(s.row1, s.col1, lowest, s.col2, activeRow, activeCol, false);
    // The same block summed before: its row totals, column totals or both
    // (with the corner) are written again.
    if (memory_ != nullptr && memory_->holds(s.row1, s.col1, s.row2, s.col2) && s.col2 > s.col1 && s.row2 > s.row1) {
      const int32_t mode = memory_->mode;
      const int64_t again = (mode != 1 ? int64_t{b} - a + 1 : 0) + (mode != 0 ? int64_t{e} - d + 1 : 0);
      if (again <= kMaxTotals) {
        if (mode == 0 || mode == 2)
          for (int32_t r = a; r <= b; ++r) write(r, s.col2, r, d, r, s.col2 - 1);
        if (mode == 1 || mode == 2)
          for (int32_t c = d; c <= e; ++c) write(s.row2, c, a, c, s.row2 - 1, c);
        if (mode == 2) write(s.row2, s.col2, s.row2, d, s.row2, s.col2 - 1);
      }
    }
  }
  window_->setActiveCell(activeRow, activeCol);
  return written;
}

// A row without numbers to its left keeps what its cell holds. Column 0 has nothing to its left
// and is skipped.
void XlsAutoSum::writeRowTotals(int32_t r1, int32_t r2, int32_t col, int32_t* written) {
  for (int32_t r = r1; r <= r2; ++r) {
    int32_t from = -1;
    if (col > 0 && scanBlock(r, col, 0, -1, &from)) *written += writeFormula(r, col, r, from, r, col - 1);
  }
}
