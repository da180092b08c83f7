// Inserting and deleting cells, rows and columns. Both come down to one
// move, shiftCells: an insertion shifts the block from the insertion point
// to the grid's end away by the inserted count, a deletion clears the
// deleted cells and shifts the block behind them back over the gap. The
// row and column records, header texts, merged areas, hyperlinks, comments
// and reference items move with the cells. insertCells and deleteCells
// wrap the move: they refuse what cannot be done before anything moves,
// and afterwards hand the move to the formula engine, so that every formula
// of the workbook set keeps pointing at the same cells and a reference to
// a deleted cell becomes #REF!.
#include <algorithm>
#include <vector>

#include "common/text/KrUtf8.h"
#include "sheet/formula/xlsFormulaContext.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCacheManager.h"
#include "sheet/notes/xlsHyperlink.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetOperations.h"

namespace {

// A cell holds something that would be lost off the grid.
bool HasContent(const xlsCellRecord* cell) {
  return cell != nullptr && (cell->isFormula() || cell->getType() != xlsValue::kEmpty);
}

void DeleteCells(xlsRow* row, int32_t first, int32_t last) {
  if (row == nullptr) return;
  last = std::min(last, row->getCount() - 1);
  if (last >= first) row->deleteRange(first, last - first + 1);
}

// The header texts (a list of text buffers by index) follow the lines.
void ShiftTexts(xlsOwningList* list, int32_t from, int32_t count, int32_t lastIndex) {
  if (list == nullptr || count == 0) return;
  if (count > 0) {
    if (from >= list->getCount()) return;
    list->insertSpace(from, count);
    if (list->getCount() > lastIndex + 1) list->deleteRange(lastIndex + 1, list->getCount() - lastIndex - 1);
  } else {
    const int32_t bandFirst = std::max(0, from + count);
    if (bandFirst >= list->getCount()) return;
    list->removeRange(bandFirst, std::min(from, list->getCount()) - bandFirst);
  }
  list->trim();
}

}  // namespace

void xlsMergedCells::removeMergeCounts(int32_t index, int32_t count) {
  if (index < 0 || count <= 0 || index >= static_cast<int32_t>(history_.size())) return;
  const int32_t n = std::min(count, static_cast<int32_t>(history_.size()) - index);
  history_.erase(history_.begin() + index, history_.begin() + index + n);
}

void xlsMergedCells::decrementMergeCount() {
  for (size_t i = 0; i < history_.size(); ++i) {
    if (history_[i] == 0) continue;
    if (--history_[i] == 0) history_.erase(history_.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

void xlsSheet::shiftMergedAreas(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t rowShift,
                                int32_t colShift, bool insert) {
  const int32_t lastRow = xlsLastRow(), lastCol = xlsLastColumn();
  std::vector<const xlsRange*> gone;
  for (int32_t i = merged_.count() - 1; i >= 0; --i) {
    xlsRange* a = merged_.mutableAt(i);
    if (a == nullptr) continue;
    // Rows and columns exchanged for a horizontal shift.
    const bool vertical = rowShift != 0;
    int32_t& aFirst = vertical ? a->row1 : a->col1;
    int32_t& aLast = vertical ? a->row2 : a->col2;
    const int32_t aCross1 = vertical ? a->col1 : a->row1, aCross2 = vertical ? a->col2 : a->row2;
    const int32_t first = vertical ? row1 : col1;
    const int32_t cross1 = vertical ? col1 : row1, cross2 = vertical ? col2 : row2;
    const int32_t shift = vertical ? rowShift : colShift;
    const int32_t axisLast = vertical ? lastRow : lastCol;
    if (aCross2 < cross1 || aCross1 > cross2) continue;  // beside the block
    if (insert) {
      if (aFirst < first && first <= aLast) {
        // The insertion falls inside the area: it grows, while it fits.
        if (int64_t{aLast} + shift <= axisLast) aLast += shift;
      } else if (aFirst >= first) {
        if (int64_t{aLast} + shift > axisLast) {
          gone.push_back(a);  // pushed past the grid
          continue;
        }
        aFirst += shift;
        aLast += shift;
      }
      continue;
    }
    // A deletion: the band first + shift .. first - 1 is gone.
    const int32_t bandFirst = first + shift, bandLast = first - 1;
    if (aLast < bandFirst) continue;  // above the band
    if (aFirst > bandLast) {
      aFirst += shift;  // behind the band: pulled back
      aLast += shift;
      continue;
    }
    if (aFirst >= bandFirst && aLast <= bandLast) {
      gone.push_back(a);
      continue;
    }
    // The area loses the band's lines; what is above and below joins up.
    const bool upper = aFirst < bandFirst, lower = aLast > bandLast;
    const int32_t keptFirst = upper ? aFirst : bandFirst;
    const int32_t keptLast = upper ? (lower ? aLast + shift : bandFirst - 1) : aLast + shift;
    aFirst = keptFirst;
    aLast = keptLast;
    if (a->isSingleCell()) gone.push_back(a);
  }
  for (const xlsRange* a : gone) merged_.remove(a);
  merged_.invalidate();
  merged_.rebuild();
}

void xlsSheet::shiftCells(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t rowShift,
                          int32_t colShift, bool insert) {
  const int32_t lastRow = xlsLastRow(), lastCol = xlsLastColumn();
  row1 = std::max(row1, 0);
  col1 = std::max(col1, 0);
  row2 = std::min(row2, lastRow);
  col2 = std::min(col2, lastCol);
  if (rowShift == 0 && colShift == 0) return;
  // A deletion that reached the grid's end moves no cells but still takes
  // the deleted lines' records, texts and areas away.
  const bool nothingBehind = (rowShift < 0 && row1 == lastRow + 1) || (colShift < 0 && col1 == lastCol + 1);
  if ((row2 < row1 || col2 < col1) && !nothingBehind) return;
  if (rowShift != 0) colShift = 0;
  const bool wholeRows = col1 == 0 && col2 == lastCol && rowShift != 0;
  const bool wholeColumns = row1 == 0 && row2 == lastRow && colShift != 0;
  const xlsRange block(row1, col1, row2, col2);

  // The moved cells become private first: a record shared with other
  // cells must not carry them along into its new places.
  if (xlsCacheManager* cache = getCacheManager(); cache != nullptr && row2 >= row1 && col2 >= col1) {
    xlsRange used;
    getUsedRange(&used);
    const xlsRange inside(std::max(row1, used.row1), std::max(col1, used.col1), std::min(row2, used.row2),
                          std::min(col2, used.col2));
    if (inside.row1 <= inside.row2 && inside.col1 <= inside.col2) cache->unshareRange(inside);
  }

  // Cells the shift would push past the grid (or before its start) go.
  int32_t moveRow1 = row1, moveRow2 = row2, moveCol1 = col1, moveCol2 = col2;
  if (rowShift > 0) moveRow2 = std::min(row2, lastRow - rowShift);
  if (rowShift < 0) moveRow1 = std::max(row1, -rowShift);
  if (colShift > 0) moveCol2 = std::min(col2, lastCol - colShift);
  if (colShift < 0) moveCol1 = std::max(col1, -colShift);
  for (int32_t r = row1; r <= std::min(row2, getCount() - 1); ++r) {
    const bool rowOut = r < moveRow1 || r > moveRow2;
    if (rowOut && wholeRows) {
      dropRow(r);
      continue;
    }
    xlsRow* line = getRow(r);
    if (line == nullptr) continue;
    if (rowOut) {
      DeleteCells(line, col1, col2);
    } else {
      if (moveCol1 > col1) DeleteCells(line, col1, moveCol1 - 1);
      if (moveCol2 < col2) DeleteCells(line, moveCol2 + 1, col2);
    }
  }

  const int32_t walkLast = std::min(moveRow2, getCount() - 1);
  if (walkLast >= moveRow1 && moveCol2 >= moveCol1) {
    if (rowShift > 0 && walkLast + rowShift + 1 > getCount()) setCount(walkLast + rowShift + 1, false);
    const bool down = rowShift > 0;
    for (int32_t k = 0; k <= walkLast - moveRow1; ++k) {
      const int32_t r = down ? walkLast - k : moveRow1 + k;
      const int32_t t = r + rowShift;
      if (wholeRows) {
        xlsObj* moving = rowStorage_[r];
        if (moving == nullptr) continue;
        rowStorage_[r] = nullptr;
        setAt(t, moving);
        continue;
      }
      xlsRow* line = getRow(r);
      if (rowShift == 0) {
        // Along the row.
        if (line == nullptr) continue;
        const int32_t last = std::min(moveCol2, line->getCount() - 1);
        if (last < moveCol1) continue;
        if (colShift > 0 && last + colShift + 1 > line->getCount()) line->setCount(last + colShift + 1, false);
        for (int32_t m = 0; m <= last - moveCol1; ++m) {
          const int32_t c = colShift > 0 ? last - m : moveCol1 + m;
          xlsCellRecord* cell = line->cellAt(c);
          line->setAt(c, nullptr);
          const int32_t target = c + colShift;
          if (xlsCellRecord* old = line->cellAt(target)) {
            line->setAt(target, nullptr);
            old->release();
          }
          line->setAt(target, cell);
        }
        line->trim();
        continue;
      }
      // Part of the rows, down or up.
      const bool hasCells = line != nullptr && line->getCount() > moveCol1;
      if (!hasCells) {
        DeleteCells(getRow(t), moveCol1, moveCol2);
        pruneAt(t);
        continue;
      }
      xlsRow* target = getOrCreateRow(t);
      const int32_t last = std::min(moveCol2, line->getCount() - 1);
      if (target->getCount() < last + 1) target->setCount(last + 1, false);
      for (int32_t c = moveCol1; c <= moveCol2; ++c) {
        xlsCellRecord* cell = line->cellAt(c);
        if (cell != nullptr) line->setAt(c, nullptr);
        if (xlsCellRecord* old = target->cellAt(c)) {
          target->setAt(c, nullptr);
          old->release();
        }
        if (cell != nullptr) target->setAt(c, cell);
      }
      line->trim();
      target->trim();
      pruneAt(r);
      pruneAt(t);
    }
  }
  trim();

  if (wholeRows) {
    ShiftTexts(rowHeaderTexts_, row1, rowShift, lastRow);
    if (rowInfo_ != nullptr) rowInfo_->shiftRecords(row1, rowShift);
  }
  if (wholeColumns) {
    ShiftTexts(colHeaderTexts_, col1, colShift, lastCol);
    if (colInfo_ != nullptr) colInfo_->shiftRecords(col1, colShift);
  }
  // Merged areas move with whole lines, and with a part of the lines when
  // they lie across the shift within it; one that reaches out of the
  // block's lines is split by the move and unmerged.
  if (!wholeRows && !wholeColumns) {
    for (int32_t i = merged_.count() - 1; i >= 0; --i) {
      const xlsRange* a = merged_.at(i);
      if (a == nullptr) continue;
      const bool vertical = rowShift != 0;
      const bool touches = vertical ? (a->col2 >= col1 && a->col1 <= col2 && a->row2 >= row1 + std::min(rowShift, 0))
                                    : (a->row2 >= row1 && a->row1 <= row2 && a->col2 >= col1 + std::min(colShift, 0));
      const bool within = vertical ? (a->col1 >= col1 && a->col2 <= col2) : (a->row1 >= row1 && a->row2 <= row2);
      if (touches && !within) merged_.remove(a);
    }
  }
  shiftMergedAreas(row1, col1, row2, col2, rowShift, colShift, insert);

  if (peekHyperlinks() != nullptr && !nothingBehind) {
    xlsHyperlinkList* links = getHyperlinks();
    links->shift(block, rowShift, colShift, insert);
    // Nothing of a link stays past the grid.
    for (int32_t i = links->count() - 1; i >= 0; --i) {
      xlsHyperlink* l = links->at(i);
      if (l->range.row1 > lastRow || l->range.col1 > lastCol || l->range.row2 < 0 || l->range.col2 < 0) {
        links->removeAt(i);
        continue;
      }
      l->range.clampToGrid();
    }
  }
  xlsShiftComments(this, row1, col1, row2, col2, rowShift, colShift, insert, rowShift != 0);
  xlsShiftReferences(this, row1, col1, row2, col2, rowShift, colShift, insert, rowShift != 0);

  // Inserted cells take the formats of the line before them.
  if (insert) {
    if (rowShift == 0 && col1 > 0) {
      copyLineFormats(xlsRange(row1, col1, row2, std::min(col1 + colShift - 1, lastCol)),
                      xlsRange(row1, col1 - 1, row2, col1 - 1), wholeRows, wholeColumns);
    } else if (rowShift != 0 && row1 > 0) {
      copyLineFormats(xlsRange(row1, col1, std::min(row1 + rowShift - 1, lastRow), col2),
                      xlsRange(row1 - 1, col1, row1 - 1, col2), wholeRows, wholeColumns);
    }
  }
  xlsRefreshObjects(this);
  if (wholeColumns) {
    // Text now stands in columns of other widths: the used rows are fitted
    // again.
    xlsNotifySheetChanged(this, false, true, true);
  } else if (wholeRows) {
    xlsNotifySheetChanged(this, false, false, true);
  } else {
    xlsNotifySheetOperation(this);
    xlsNotifyRowsChanged(this, row1, row2, false, false);
    const int32_t movedFirst = std::clamp(row1 + rowShift, 0, lastRow);
    const int32_t movedLast = std::clamp(row2 + rowShift, 0, lastRow);
    xlsNotifyRowsChanged(this, std::min(movedFirst, movedLast), std::max(movedFirst, movedLast), false, false);
  }
  // The formula context hears of the move from the references' adjustment
  // that follows every shift.
}

int32_t xlsSheet::copyLineFormats(const xlsRange& targetIn, const xlsRange& sourceIn, bool wholeRows,
                                  bool wholeColumns) {
  (void)wholeRows, (void)wholeColumns;  // borders are copied with the format, not adjusted
  xlsRange target = targetIn, source = sourceIn;
  target.normalise();
  source.normalise();
  if (book_ == nullptr || target.isInvalid() || source.isInvalid()) return 0;
  setLastBlocks(target, source);
  const int32_t sRows = source.getRowCount(), sCols = source.getColCount();
  int32_t rows = target.getRowCount();
  if (rows == sRows) {
    const int32_t excess = std::min(source.row2 - (getCount() - 1), target.row2 - (getCount() - 1));
    if (excess > 0) rows -= excess;
  }
  bool visited = false;
  for (int32_t i = 0; i < rows; ++i) {
    const int32_t r = target.row1 + i;
    const xlsRow* sourceRow = getRow(source.row1 + i % sRows);
    xlsRow* row = getRow(r);
    int32_t cols = target.getColCount();
    if (cols == sCols) {
      const int32_t sc = sourceRow != nullptr ? sourceRow->getCount() : 0;
      const int32_t tc = row != nullptr ? row->getCount() : 0;
      const int32_t excess = std::min(source.col2 - (sc - 1), target.col2 - (tc - 1));
      if (excess > 0) cols -= excess;
    }
    for (int32_t j = 0; j < cols; ++j) {
      const int32_t c = target.col1 + j;
      const xlsCellRecord* x = sourceRow != nullptr ? sourceRow->cellAt(source.col1 + j % sCols) : nullptr;
      const uint16_t format = x != nullptr ? x->getFormatIndex() : xlsCellRecord::kDefaultFormat;
      visited = true;
      xlsCellRecord* y = row != nullptr ? row->cellAt(c) : nullptr;
      if (y != nullptr && y->getFormatIndex() == format) continue;
      if (y == nullptr && format == xlsCellRecord::kDefaultFormat) continue;
      if (row == nullptr) row = getOrCreateRow(r);
      if (y == nullptr) {
        if (row->getCount() < c + 1) row->setCount(c + 1, false);
        xlsFormulaContext* fc = book_->getFormulaContext();
        y = fc != nullptr ? fc->createValueCell(this, r, c) : nullptr;
        if (y == nullptr) y = new xlsCellRecord(this);
        row->setAt(c, y);
      } else if (y->isShared()) {
        y = static_cast<xlsCellRecord*>(y->clone(nullptr));
        y->setAttributes(y->getAttributes() & ~xlsCellRecord::kShared);
        xlsCellRecord* old = row->cellAt(c);
        row->setAt(c, y);
        old->release();
      }
      y->setFormatIndex(format);
      if (format == xlsCellRecord::kDefaultFormat && !y->isFormula() && y->getType() == xlsValue::kEmpty) {
        row->setAt(c, nullptr);
        y->release();
      }
    }
    if (row != nullptr) {
      row->trim();
      if (row->isEmpty()) pruneAt(r);
    }
  }
  trim();
  // The shift this copy belongs to tells the formula context.
  return visited ? 1 : 0;
}

namespace {
// The range an insertion or deletion acts on, and the cells it moves.
bool Normalised(const xlsRange& range, int32_t mode, xlsRange* r, xlsRange* moved, bool* vertical, int32_t* n) {
  if (mode < xlsSheet::kShiftColumns || mode > xlsSheet::kWholeColumns) return false;
  const int32_t lastRow = xlsLastRow(), lastCol = xlsLastColumn();
  *r = range;
  r->normalise();
  r->clampToGrid();
  if (mode == xlsSheet::kWholeRows) r->setCols(0, lastCol);
  if (mode == xlsSheet::kWholeColumns) r->setRows(0, lastRow);
  *vertical = mode == xlsSheet::kShiftRows || mode == xlsSheet::kWholeRows;
  *n = *vertical ? r->getRowCount() : r->getColCount();
  *moved = *vertical ? xlsRange(r->row1, r->col1, lastRow, r->col2) : xlsRange(r->row1, r->col1, r->row2, lastCol);
  return true;
}
}  // namespace

int32_t xlsSheet::canInsertCells(const xlsRange& range, int32_t mode) {
  xlsRange r, moved;
  bool vertical = false;
  int32_t n = 0;
  if (!Normalised(range, mode, &r, &moved, &vertical, &n)) return 0;
  const int32_t lastRow = xlsLastRow(), lastCol = xlsLastColumn();
  // The cells that would leave the grid must be empty.
  const xlsRange out = vertical ? xlsRange(lastRow - n + 1, r.col1, lastRow, r.col2)
                                : xlsRange(r.row1, lastCol - n + 1, r.row2, lastCol);
  for (int32_t row = out.row1; row <= std::min(out.row2, getCount() - 1); ++row) {
    const xlsRow* line = getRow(row);
    if (line == nullptr) continue;
    for (int32_t c = out.col1; c <= std::min(out.col2, line->getCount() - 1); ++c)
      if (HasContent(line->cellAt(c))) return kEditPushedOut;
  }
  return xlsCheckBlockProtection(this, moved, 3) ? kEditDone : kEditProtected;
}

int32_t xlsSheet::canDeleteCells(const xlsRange& range, int32_t mode) {
  xlsRange r, moved;
  bool vertical = false;
  int32_t n = 0;
  if (!Normalised(range, mode, &r, &moved, &vertical, &n)) return 0;
  return xlsCheckBlockProtection(this, moved, 3) ? kEditDone : kEditProtected;
}

// The sparklines of every sheet follow lines inserted or deleted here: their
// cells on this sheet, their data ranges wherever they name it.
void xlsSheet::shiftSparklines(bool rows, int32_t at, int32_t count, int32_t first, int32_t last) {
  std::string name;
  KrAppendUtf16AsUtf8(&name, reinterpret_cast<const uint16_t*>(name_.unicode()), static_cast<size_t>(name_.length()));
  const int32_t sheets = book_ != nullptr ? book_->getCount() : 0;
  if (sheets == 0) sparklines_.onRowsColumnsChanged(rows, at, count, first, last, true, name);
  for (int32_t i = 0; i < sheets; ++i) {
    xlsSheet* s = book_->getSheet(i);
    if (s != nullptr) s->sparklines_.onRowsColumnsChanged(rows, at, count, first, last, s == this, name);
  }
}

int32_t xlsSheet::insertCells(const xlsRange& range, int32_t mode) {
  const int32_t allowed = canInsertCells(range, mode);
  if (allowed != kEditDone) return allowed;
  xlsRange r, moved;
  bool vertical = false;
  int32_t n = 0;
  Normalised(range, mode, &r, &moved, &vertical, &n);
  const int32_t lastRow = xlsLastRow(), lastCol = xlsLastColumn();
  if (vertical)
    shiftCells(moved.row1, moved.col1, moved.row2, moved.col2, n, 0, true);
  else
    shiftCells(moved.row1, moved.col1, moved.row2, moved.col2, 0, n, true);
  if (vertical)
    shiftSparklines(true, r.row1, n, r.col1, r.col2);
  else
    shiftSparklines(false, r.col1, n, r.row1, r.row2);
  xlsFormulaContext* fc = book_ != nullptr ? book_->getFormulaContext() : nullptr;
  if (fc != nullptr) {
    xlsCellBlock from, to;
    from.book = to.book = book_;
    from.sheet1 = from.sheet2 = to.sheet1 = to.sheet2 = sheetIndex_;
    from.row1 = moved.row1, from.col1 = moved.col1;
    from.row2 = vertical ? lastRow - n : moved.row2;
    from.col2 = vertical ? moved.col2 : lastCol - n;
    to.row1 = vertical ? moved.row1 + n : moved.row1;
    to.col1 = vertical ? moved.col1 : moved.col1 + n;
    to.row2 = moved.row2, to.col2 = moved.col2;
    if (from.row2 < from.row1 || from.col2 < from.col1) {
      // Everything from the insertion point was pushed off the grid: what
      // pointed there is cut.
      from.row1 = to.row1 = moved.row1, from.col1 = to.col1 = moved.col1;
      from.row2 = to.row2 = moved.row2, from.col2 = to.col2 = moved.col2;
    }
    fc->adjustReferences(from, to, xlsReferenceAdjuster::kShift);
  }
  return kEditDone;
}

int32_t xlsSheet::deleteCells(const xlsRange& range, int32_t mode) {
  const int32_t allowed = canDeleteCells(range, mode);
  if (allowed != kEditDone) return allowed;
  xlsRange r, moved;
  bool vertical = false;
  int32_t n = 0;
  Normalised(range, mode, &r, &moved, &vertical, &n);
  const int32_t lastRow = xlsLastRow(), lastCol = xlsLastColumn();
  clearCells(r.row1, r.col1, r.row2, r.col2, mode == kWholeRows, 0, kClearAll, false, true, false, false);
  // The block behind the deleted cells (empty when they reach the grid's end).
  const xlsRange behind = vertical ? xlsRange(r.row2 + 1, r.col1, lastRow, r.col2) : xlsRange(r.row1, r.col2 + 1, r.row2, lastCol);
  if (vertical)
    shiftCells(behind.row1, behind.col1, behind.row2, behind.col2, -n, 0, false);
  else
    shiftCells(behind.row1, behind.col1, behind.row2, behind.col2, 0, -n, false);
  if (vertical)
    shiftSparklines(true, r.row1, -n, r.col1, r.col2);
  else
    shiftSparklines(false, r.col1, -n, r.row1, r.row2);
  xlsFormulaContext* fc = book_ != nullptr ? book_->getFormulaContext() : nullptr;
  if (fc != nullptr) {
    xlsCellBlock from, to;
    from.book = to.book = book_;
    from.sheet1 = from.sheet2 = to.sheet1 = to.sheet2 = sheetIndex_;
    from.row1 = behind.row1, from.col1 = behind.col1, from.row2 = behind.row2, from.col2 = behind.col2;
    to.row1 = vertical ? r.row1 : behind.row1;
    to.col1 = vertical ? behind.col1 : r.col1;
    to.row2 = vertical ? lastRow - n : behind.row2;
    to.col2 = vertical ? behind.col2 : lastCol - n;
    if (behind.row1 > behind.row2 || behind.col1 > behind.col2) {
      // The deletion reached the grid's end: nothing moves, the references
      // into the deleted cells are cut and areas reaching into them shrink.
      from.row1 = to.row1 = r.row1, from.col1 = to.col1 = r.col1;
      from.row2 = to.row2 = r.row2, from.col2 = to.col2 = r.col2;
    }
    fc->adjustReferences(from, to, xlsReferenceAdjuster::kDelete | xlsReferenceAdjuster::kShift);
  }
  return kEditDone;
}
