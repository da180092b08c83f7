#include "sheet/formula/xlsRecalcWalker.h"

#include <algorithm>
#include <unordered_map>

#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsSheetCellSource.h"
#include "sheet/xlsBook.h"
#include "sheet/xlsSheet.h"

namespace {
constexpr int32_t kLastRow = 1048575;
constexpr int32_t kLastColumn = 16383;

void addReads(const xlsSheetCellSource& names, int32_t sheet, const xlsFormula& f, int32_t row,
              int32_t col, int32_t depth, std::vector<const xlsFormula*>* walking,
              std::vector<xlsRecalcArea>* out, bool* throughName) {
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
        if (r1 > r2) std::swap(r1, r2);
        if (c1 > c2) std::swap(c1, c2);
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

// The formula cells of the area that take part in the order.
template <typename Visit>
void forEachFormulaCell(xlsBook* book, const xlsRecalcArea& a, Visit&& visit) {
  for (int32_t s = std::max(a.sheet1, 0); s <= a.sheet2 && s < book->getCount(); ++s) {
    xlsSheet* sheet = book->getSheet(s);
    if (sheet == nullptr) continue;
    const int32_t lastRow = std::min(a.row2, sheet->getCount() - 1);
    for (int32_t r = a.row1; r <= lastRow; ++r) {
      xlsRow* row = sheet->getRow(r);
      if (row == nullptr) continue;
      const int32_t lastCol = std::min(a.col2, row->getCount() - 1);
      for (int32_t c = a.col1; c <= lastCol; ++c) {
        xlsCellRecord* cell = row->cellAt(c);
        if (cell != nullptr && cell->isFormula())
          visit(static_cast<xlsFormulaCell*>(cell), s, r, c);
      }
    }
  }
}
}  // namespace

void xlsRecalcWalker::visitFormulaCells(
    xlsBook* book, const std::function<void(xlsFormulaCell*, int32_t, int32_t, int32_t)>& visit) {
  if (book == nullptr) return;
  const xlsRecalcArea everything{0, book->getCount() - 1, 0, 0, kLastRow, kLastColumn};
  forEachFormulaCell(book, everything, visit);
}

void xlsRecalcWalker::collectReads(xlsBook* book, int32_t sheet, const xlsFormula& formula,
                                   int32_t row, int32_t col, std::vector<xlsRecalcArea>* out,
                                   bool* throughName) {
  xlsSheetCellSource names(book, sheet);
  std::vector<const xlsFormula*> walking;
  addReads(names, sheet, formula, row, col, 0, &walking, out, throughName);
}

bool xlsRecalcWalker::order(xlsBook* book, std::vector<xlsRecalcEntry>* out) {
  out->clear();
  if (book == nullptr) return false;
  // Collect: every formula cell with a formula, its reads, its state reset.
  std::vector<xlsRecalcEntry> cells;
  std::unordered_map<const xlsFormulaCell*, size_t> index;
  const xlsRecalcArea everything{0, book->getCount() - 1, 0, 0, kLastRow, kLastColumn};
  forEachFormulaCell(book, everything, [&](xlsFormulaCell* cell, int32_t s, int32_t r, int32_t c) {
    cell->setAttributes(cell->getAttributes() & ~(kOrdered | kInProgress));
    if (cell->formula() == nullptr) return;
    xlsRecalcEntry e{cell, s, r, c, cell->formula()->isVolatile(), {}};
    bool throughName = false;
    if (cell->isArrayCell()) {
      // The cells of an array block serve places of the matrix computed at
      // its first cell: they read what it reads, and come after it.
      const int32_t* block = cell->getArrayRange();
      collectReads(book, s, *cell->formula(), block[0], block[1], &e.reads, &throughName);
      if (block[0] != r || block[1] != c)
        e.reads.push_back(xlsRecalcArea{s, s, block[0], block[1], block[0], block[1]});
    } else {
      collectReads(book, s, *cell->formula(), r, c, &e.reads, &throughName);
    }
    e.always = e.always || throughName;
    index.emplace(cell, cells.size());
    cells.push_back(std::move(e));
  });
  // Order: depth first over an explicit stack; a frame's precedents are
  // gathered when it is entered and dropped when it is finished. Cells are
  // ordered as they finish (precedents first). The circles are the strongly
  // connected groups of the walk (Tarjan's numbering: a cell's low number is
  // the smallest number it reaches among the cells still open).
  struct Frame {
    size_t entry;
    std::vector<size_t> precedents;
    size_t next;
  };
  constexpr int32_t kUnvisited = -1;
  bool circular = false;
  int32_t counter = 0, cycles = 0;
  std::vector<int32_t> number(cells.size(), kUnvisited), low(cells.size(), 0);
  std::vector<uint8_t> open(cells.size(), 0), selfRead(cells.size(), 0);
  std::vector<size_t> openCells;
  std::vector<Frame> stack;
  out->reserve(cells.size());
  std::vector<size_t> orderIndex;
  orderIndex.reserve(cells.size());
  auto enter = [&](size_t i) {
    xlsFormulaCell* cell = cells[i].cell;
    cell->setAttributes(cell->getAttributes() | kInProgress);
    number[i] = low[i] = counter++;
    open[i] = 1;
    openCells.push_back(i);
    Frame f{i, {}, 0};
    for (const xlsRecalcArea& a : cells[i].reads) {
      forEachFormulaCell(book, a, [&](xlsFormulaCell* p, int32_t, int32_t, int32_t) {
        auto it = index.find(p);
        if (it != index.end()) f.precedents.push_back(it->second);
      });
    }
    stack.push_back(std::move(f));
  };
  for (size_t start = 0; start < cells.size(); ++start) {
    if (number[start] != kUnvisited) continue;
    enter(start);
    while (!stack.empty()) {
      Frame& top = stack.back();
      if (top.next < top.precedents.size()) {
        const size_t p = top.precedents[top.next++];
        if (p == top.entry) {
          selfRead[p] = 1;
          circular = true;
        } else if (number[p] == kUnvisited) {
          enter(p);
        } else if (open[p]) {
          low[top.entry] = std::min(low[top.entry], number[p]);
          circular = true;
        }
        continue;
      }
      const size_t i = top.entry;
      xlsFormulaCell* done = cells[i].cell;
      done->setAttributes((done->getAttributes() & ~kInProgress) | kOrdered);
      orderIndex.push_back(i);
      stack.pop_back();
      if (!stack.empty()) low[stack.back().entry] = std::min(low[stack.back().entry], low[i]);
      if (low[i] != number[i]) continue;
      // i heads a group: the cells opened since it.
      size_t first = openCells.size();
      while (first > 0 && openCells[first - 1] != i) --first;
      if (first > 0) --first;
      const bool isCycle = openCells.size() - first > 1 || selfRead[i] != 0;
      for (size_t k = first; k < openCells.size(); ++k) {
        open[openCells[k]] = 0;
        if (isCycle) cells[openCells[k]].cycle = cycles;
      }
      if (isCycle) ++cycles;
      openCells.resize(first);
    }
  }
  // The bits mean nothing outside the walk.
  for (size_t i : orderIndex) {
    xlsFormulaCell* cell = cells[i].cell;
    cell->setAttributes(cell->getAttributes() & ~(kOrdered | kInProgress));
    out->push_back(std::move(cells[i]));
  }
  return circular;
}
