/*
 * Works out which rectangles a formula or formula cell reads, and hands the ordering of a whole
 * book to a dependency graph. The reading goes token by token: references are moved to the cell's
 * position, put in order and cut to the grid, while names are followed recursively into their own
 * formulas. Results are appended to the caller's list, and a flag records that a name was met.
 */
#include "sheet/formula/xlsRecalcWalker.h"

#include <algorithm>

#include "sheet/formula/xlsDependencyGraph.h"
#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormulaCellWalk.h"
#include "sheet/formula/xlsSheetCellSource.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheet.h"

namespace {
// Both limits are zero-based and one less than a power of two, which lets them serve as
// wrap-around masks too.
constexpr int32_t kLastRow = 1048575;
constexpr int32_t kLastColumn = 16383;

void addReads(const xlsSheetCellSource& names, int32_t sheet, const xlsFormula& f, int32_t row,
              int32_t col, int32_t depth, std::vector<const xlsFormula*>* walking,
              std::vector<xlsRecalcArea>* out, bool* throughName) {
  // Relative parts move by the cell's distance from the formula's base. With base (0, 0) and a
  // cell at (4, 2), a fully relative reference to (1, 0) reads (5, 2).
  const int32_t shiftRow = row - f.baseRow, shiftCol = col - f.baseColumn;
  for (const xlsToken& t : f.tokens) {
    switch (t.code) {
      case kPtgRef:
      case kPtgArea:
      case kPtgRef3d:
      case kPtgArea3d: {
        const bool qualified = t.code == kPtgRef3d || t.code == kPtgArea3d;
        const bool single = t.code == kPtgRef || t.code == kPtgRef3d;
        int32_t r1 = t.row1 + ((t.relFlags & 1) ? shiftRow : 0);
        int32_t c1 = t.col1 + ((t.relFlags & 2) ? shiftCol : 0);
        int32_t r2 = single ? r1 : t.row2 + ((t.relFlags & 4) ? shiftRow : 0);
        int32_t c2 = single ? c1 : t.col2 + ((t.relFlags & 8) ? shiftCol : 0);
        if (qualified && t.sheet1 < 0) break;
        // A name's relative parts wrap around the grid's edges, as the
        // calculator reads them.
        if (depth > 0 && t.row1 >= 0 && t.col1 >= 0 && t.row2 >= 0 && t.col2 >= 0 &&
            t.row1 <= kLastRow && t.row2 <= kLastRow && t.col1 <= kLastColumn &&
            t.col2 <= kLastColumn) {
          // Masking turns row -1 into 1048575, the last row. References written directly in a
          // cell's formula are not wrapped; they are cut to the grid further down.
          r1 &= kLastRow, r2 &= kLastRow, c1 &= kLastColumn, c2 &= kLastColumn;
        }
        // Shifting or wrapping only some corners can reverse them, so they are ordered again
        // before the bounds are tested.
        if (r1 > r2) std::swap(r1, r2);
        if (c1 > c2) std::swap(c1, c2);
        // A rectangle wholly off the grid reads nothing; one partly on it is clipped below.
        if (r2 < 0 || c2 < 0 || r1 > kLastRow || c1 > kLastColumn) break;
        xlsRecalcArea a;
        a.sheet1 = qualified ? t.sheet1 : sheet;
        a.sheet2 = qualified ? std::max(t.sheet1, t.sheet2) : sheet;
        a.row1 = std::max(r1, 0), a.col1 = std::max(c1, 0);
        a.row2 = std::min(r2, kLastRow), a.col2 = std::min(c2, kLastColumn);
        out->push_back(a);
        break;
      }
      case kPtgName: {
        *throughName = true;
        if (depth >= xlsRecalcWalker::kMaxNameDepth) break;
        const int32_t scope = t.sheet1 >= 0 ? t.sheet1 : sheet;
        const xlsFormula* nf = names.findName(t.text.data(), t.text.size(), scope);
        // The list holds only the names on the current path, so a name that leads back to itself
        // stops here, while one used twice side by side is followed both times.
        if (nf == nullptr || std::find(walking->begin(), walking->end(), nf) != walking->end())
          break;
        walking->push_back(nf);
        // The name's relative references move with the cell that uses it.
        addReads(names, sheet, *nf, row, col, depth + 1, walking, out, throughName);
        walking->pop_back();
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace

void xlsRecalcWalker::visitFormulaCells(
    xlsBook* book, const std::function<void(xlsFormulaCell*, int32_t, int32_t, int32_t)>& visit) {
  xlsForEachFormulaCell(book, visit);
}

// Adds to out without clearing it, and only ever sets throughName to true, so the caller must
// start the flag at false.
void xlsRecalcWalker::collectReads(xlsBook* book, int32_t sheet, const xlsFormula& formula,
                                   int32_t row, int32_t col, std::vector<xlsRecalcArea>* out,
                                   bool* throughName) {
  xlsSheetCellSource names(book, sheet);
  std::vector<const xlsFormula*> walking;
  addReads(names, sheet, formula, row, col, 0, &walking, out, throughName);
}

void xlsRecalcWalker::readsOfCell(xlsBook* book, const xlsFormulaCell* cell, int32_t sheet,
                                  int32_t row, int32_t col, std::vector<xlsRecalcArea>* out,
                                  bool* throughName) {
  if (cell == nullptr || cell->formula() == nullptr) return;
  if (!cell->isArrayCell()) {
    collectReads(book, sheet, *cell->formula(), row, col, out, throughName);
    return;
  }
  const int32_t* block = cell->getArrayRange();
  collectReads(book, sheet, *cell->formula(), block[0], block[1], out, throughName);
  // A later cell of the block also depends on the first one and so is ordered after it. The first
  // cell is left out, as reading itself would count as a circle.
  if (block[0] != row || block[1] != col)
    out->push_back(xlsRecalcArea{sheet, sheet, block[0], block[1], block[0], block[1]});
}

// A null book gives an empty list and false, the same answer as a book without circles.
bool xlsRecalcWalker::order(xlsBook* book, std::vector<xlsRecalcEntry>* out) {
  out->clear();
  if (book == nullptr) return false;
  xlsDependencyGraph graph;
  return graph.buildAndOrderAll(book, out);
}
