// Paste and clear of cell blocks: every copy of cells inside the model (the
// clipboard, paste special, the format painter, the fill handle's copy, cut
// and paste, a formula entered over a block) goes through pasteBlock, and
// every emptying of cells through clearBlock.
//
// A paste checks the whole destination first (locked cells and array
// formulas, then the merged areas the mask brings or that stand in the
// way) and only then writes, so a refused paste leaves the sheet as it
// was. A formula copied to another cell keeps the same formula object: its
// relative references are stored against the formula's own base cell and
// resolve against the cell that holds it, so they move with the copy and
// absolute ones stay.
#include <algorithm>
#include <vector>

#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormulaContext.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCacheManager.h"
#include "sheet/notes/xlsHyperlink.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetOperations.h"
#include "sheet/values/xlsTextBuffer.h"

namespace {

// A new empty cell of the kind bound to the sheet (a plain record without a
// formula engine; no formula cell then).
xlsCellRecord* NewCell(xlsSheet* sheet, int32_t row, int32_t col, bool formula) {
  xlsFormulaContext* fc = sheet->getBook() != nullptr ? sheet->getBook()->getFormulaContext() : nullptr;
  xlsCellRecord* cell = nullptr;
  if (fc != nullptr) cell = formula ? fc->createFormulaCell(sheet, row, col) : fc->createValueCell(sheet, row, col);
  if (cell == nullptr && !formula) cell = new xlsCellRecord(sheet);
  return cell;
}

// The record at a position made private before it is written: a record
// other positions share is copied, a lone shared one leaves the cache.
xlsCellRecord* PrivateCell(xlsSheet* sheet, xlsRow* row, int32_t r, int32_t c) {
  xlsCellRecord* cell = row->cellAt(c);
  if (cell == nullptr || !cell->isShared()) return cell;
  if (cell->refCount() > 1) {
    auto* copy = static_cast<xlsCellRecord*>(cell->clone(nullptr));
    copy->setAttributes(copy->getAttributes() & ~xlsCellRecord::kShared);
    copy->setSheet(sheet);
    row->setAt(c, copy);
    cell->release();
    return copy;
  }
  if (sheet->getCacheManager() != nullptr) sheet->getCacheManager()->forget(cell);
  cell->setAttributes(cell->getAttributes() & ~xlsCellRecord::kShared);
  (void)r;
  return cell;
}

// A cell that holds nothing a view or formula could see.
bool IsBare(const xlsCellRecord* cell) {
  return !cell->isFormula() && cell->getType() == xlsValue::kEmpty &&
         cell->getFormatIndex() == xlsCellRecord::kDefaultFormat && cell->runs() == nullptr;
}

// The source cell format index of a position, in the destination's
// workbook: the cell's own, else the row record's, else the column's.
uint16_t SourceFormat(xlsSheet* source, const xlsCellRecord* x, int32_t sr, int32_t sc,
                      const xlsCopyContext& copy) {
  uint16_t index = xlsCellRecord::kDefaultFormat;
  if (x != nullptr) {
    index = x->getFormatIndex();
  } else {
    const xlsRowColInfo* ri = source->getRowInfo(sr);
    index = static_cast<uint16_t>(ri != nullptr ? ri->formatIndex : 15);
    if (index == xlsCellRecord::kDefaultFormat) {
      const xlsRowColInfo* ci = source->getColumnInfo(sc);
      index = static_cast<uint16_t>(ci != nullptr ? ci->formatIndex : 15);
    }
  }
  if (copy.crossesBooks()) {
    // The format's font and number format are the source workbook's: looked
    // up (or added) in the destination's lists first.
    const xlsCellFormat* f = copy.sourceBook->getCellFormatAt(index);
    if (f != nullptr) {
      xlsCellFormat translated;
      translated.copyAcross(f, copy);
      const int32_t mapped = copy.destinationBook->cellFormatList()->intern(&translated, 0);
      if (mapped >= 0 && mapped <= 0xFFFF) index = static_cast<uint16_t>(mapped);
    }
  }
  return index;
}

// The number of cells of a row a paste writes (pasteBlock step 6.2).
int32_t RowColumns(const xlsRow* sourceRow, const xlsRow* destinationRow, const xlsRange& S,
                   const xlsRange& D, bool clip) {
  int32_t cols = D.getColCount();
  if (!clip) return cols;
  const int32_t sourceCount = sourceRow != nullptr ? sourceRow->getCount() : 0;
  const int32_t destinationCount = destinationRow != nullptr ? destinationRow->getCount() : 0;
  const int32_t excess = std::min(S.col2 - (sourceCount - 1), D.col2 - (destinationCount - 1));
  if (excess > 0) cols -= excess;
  return cols;
}

int32_t Mod(int32_t a, int32_t n) { return n <= 0 ? 0 : a % n; }

}  // namespace

int32_t xlsSheet::pasteBlockAt(int32_t dstRow1, int32_t dstCol1, int32_t dstRow2, int32_t dstCol2,
                               xlsSheet* sourceSheet, int32_t srcRow1, int32_t srcCol1, int32_t srcRow2,
                               int32_t srcCol2, uint16_t mask, bool replaceMerged) {
  xlsRange D(dstRow1, dstCol1, dstRow2, dstCol2), S(srcRow1, srcCol1, srcRow2, srcCol2);
  setLastBlocks(D, S);
  return pasteBlock(&D, sourceSheet, S, nullptr, 0, false, replaceMerged, mask, false);
}

int32_t xlsSheet::pasteBlock(xlsRange* destination, xlsSheet* source, const xlsRange& sourceBlock,
                             xlsSheet* moveFrom, uint16_t options, bool extendToSource, bool replaceMerged,
                             uint16_t mask, bool tile) {
  const int32_t result =
      pasteBlockCells(destination, source, sourceBlock, moveFrom, options, extendToSource, replaceMerged, mask, tile);
  // The rows' automatic heights follow what was pasted into them.
  if (result == 1 && destination != nullptr)
    markRowHeightsPending(std::max(0, std::min(destination->row1, destination->row2)),
                          std::min(std::max(destination->row1, destination->row2), xlsLastRow()));
  return result;
}

int32_t xlsSheet::pasteBlockCells(xlsRange* destination, xlsSheet* source, const xlsRange& sourceBlock,
                                  xlsSheet* moveFrom, uint16_t options, bool extendToSource, bool replaceMerged,
                                  uint16_t mask, bool tile) {
  if (destination == nullptr || source == nullptr || book_ == nullptr) return 0;
  if ((mask & kPasteFormulas) != 0) mask |= kPasteValues;
  xlsRange S = sourceBlock;
  S.normalise();
  xlsRange& D = *destination;
  D.normalise();
  if (S.row1 < 0 || S.col1 < 0 || D.row1 < 0 || D.col1 < 0) return 0;
  S.clampToGrid();
  D.clampToGrid();
  if (S.isInvalid() || D.isInvalid()) return 0;
  xlsCopyContext copy;
  copy.sourceBook = source->getBook();
  copy.destinationBook = book_;
  const bool wholeRows = S.coversWholeRows() || D.coversWholeRows();
  const bool wholeCols = S.coversWholeColumns() || D.coversWholeColumns();
  const xlsRange* sourceArea = source->getMergedRange(S.row1, S.col1);
  const xlsRange* destinationArea = getMergedRange(D.row1, D.col1);
  const bool mergedToMerged = sourceArea != nullptr && sourceArea->equals(S) &&
                              destinationArea != nullptr && destinationArea->equals(D);
  if (!mergedToMerged && extendToSource) {
    if (S.getRowCount() > D.getRowCount())
      D.row2 = std::min(D.row1 + S.getRowCount() - 1, xlsLastRow());
    if (S.getColCount() > D.getColCount())
      D.col2 = std::min(D.col1 + S.getColCount() - 1, xlsLastColumn());
  }
  const int32_t sRows = S.getRowCount(), sCols = S.getColCount();
  // Rows past the used rows of both sheets are not walked.
  int32_t rows = D.getRowCount();
  if ((rows == sRows && (options & kPasteWholeBlock) == 0) || wholeCols) {
    const int32_t excess = std::min(S.row2 - (source->getCount() - 1), D.row2 - (getCount() - 1));
    if (excess > 0) rows -= excess;
  }
  const bool clipCols = (D.getColCount() == sCols && (options & kPasteWholeBlock) == 0) || wholeRows;
  // The cells the walk writes, held to the most a paste writes: a larger
  // destination is cut to whole repetitions of the source's rows.
  {
    int64_t total = 0;
    int32_t keep = rows;
    for (int32_t i = 0; i < rows; ++i) {
      const int32_t sr = S.row1 + Mod(i, sRows);
      const int32_t cols = RowColumns(source->getRow(sr), getRow(D.row1 + i), S, D, clipCols);
      total += std::max(cols, 0);
      if (total > kMaxPasteCells) {
        keep = i - Mod(i, sRows);
        if (keep == 0) keep = std::min(i, rows);
        break;
      }
    }
    if (keep < rows) {
      rows = keep;
      D.row2 = D.row1 + std::max(rows, 1) - 1;
    }
  }
  if (rows < 1) {
    setLastBlocks(D, S);
    return kEditDone;
  }
  const xlsRange written(D.row1, D.col1, D.row1 + rows - 1, D.col2);
  // Locked cells of a protected sheet and array formulas that reach over
  // the block's border refuse the paste before anything is written.
  if (!xlsCheckBlockProtection(this, written, 3)) return kEditProtected;

  // Merged areas: the source's areas land at their images; the destination's
  // areas inside the block give way unless an image recreates them; an
  // area that sticks out of the block refuses the paste, unless it stands
  // in an image's way and replaceMerged lets it go.
  std::vector<xlsRange> images;
  std::vector<xlsRange> removals;
  if ((mask & kPasteMerged) != 0) {
    for (int32_t i = 0; i < source->getMergedRangeCount(); ++i) {
      const xlsRange* a = source->getMergedRangeAt(i);
      if (a == nullptr || !S.contains(a->row1, a->col1)) continue;
      const int32_t dy = a->row1 - S.row1, dx = a->col1 - S.col1;
      for (int32_t r = written.row1 + dy; r <= written.row2; r += sRows) {
        for (int32_t c = written.col1 + dx; c <= written.col2; c += sCols) {
          xlsRange image(r, c, std::min(r + a->getRowCount() - 1, xlsLastRow()),
                         std::min(c + a->getColCount() - 1, xlsLastColumn()));
          if (image.isSingleCell()) continue;
          if (images.size() >= static_cast<size_t>(kMaxPasteCells / 2)) return kEditMerged;
          images.push_back(image);
        }
      }
    }
    for (int32_t i = 0; i < getMergedRangeCount(); ++i) {
      const xlsRange* b = getMergedRangeAt(i);
      if (b == nullptr) continue;
      bool inWay = false, recreated = false;
      for (const xlsRange& image : images) {
        recreated = recreated || image.equals(*b);
        inWay = inWay || image.intersects(*b);
      }
      if (!b->intersects(written) && !inWay) continue;
      if (recreated || (mergedToMerged && b->equals(D))) continue;
      if (!mergedToMerged && !D.contains(*b) && !(inWay && replaceMerged)) return kEditMerged;
      removals.push_back(*b);
    }
  }

  // A block pasted over itself on its own sheet is copied out first.
  if (source == this && S.intersects(written) && !tile) {
    xlsSheet snapshot(book_, sheetIndex_, true, isOoxml_);
    for (int32_t r = S.row1; r <= std::min(S.row2, getCount() - 1); ++r) {
      const xlsRow* line = getRow(r);
      if (line == nullptr) continue;
      xlsRow* copyRow = snapshot.getOrCreateRow(r);
      const int32_t lastCol = std::min(S.col2, line->getCount() - 1);
      if (lastCol >= S.col1) copyRow->setCount(lastCol + 1, false);
      for (int32_t c = S.col1; c <= lastCol; ++c) {
        const xlsCellRecord* x = line->cellAt(c);
        if (x == nullptr) continue;
        auto* clone = static_cast<xlsCellRecord*>(x->clone(nullptr));
        clone->setAttributes(clone->getAttributes() & ~xlsCellRecord::kShared);
        clone->setSheet(&snapshot);
        copyRow->setAt(c, clone);
      }
    }
    for (int32_t i = 0; i < getMergedRangeCount(); ++i) {
      const xlsRange* a = getMergedRangeAt(i);
      if (a != nullptr && a->intersects(S)) snapshot.addMergedRanges(*a);
    }
    if (peekHyperlinks() != nullptr) *snapshot.getHyperlinks() = *peekHyperlinks();
    snapshot.rowInfo_->copyFrom(rowInfo_, nullptr);
    snapshot.colInfo_->copyFrom(colInfo_, nullptr);
    const int32_t result =
        pasteBlock(&D, &snapshot, S, nullptr, options | kPasteWholeBlock, false, replaceMerged, mask, false);
    if (result == kEditDone && moveFrom != nullptr) moveReferences(moveFrom, S, D);
    setLastBlocks(D, S);
    return result;
  }

  setLastBlocks(D, S);
  announceToWorkbook();
  if (xlsCacheManager* cache = getCacheManager()) cache->unshareRange(written);
  if ((mask & kPasteMerged) != 0) {
    for (const xlsRange& b : removals) {
      for (int32_t i = getMergedRangeCount() - 1; i >= 0; --i) {
        const xlsRange* m = getMergedRangeAt(i);
        if (m != nullptr && m->equals(b)) {
          removeMergedRange(m);
          break;
        }
      }
    }
    for (const xlsRange& image : images) {
      bool present = false;
      for (int32_t i = 0; i < getMergedRangeCount() && !present; ++i)
        present = getMergedRangeAt(i) != nullptr && getMergedRangeAt(i)->equals(image);
      if (!present) merged_.add(new xlsRange(image));
    }
    merged_.invalidate();
    rebuildMergedCells();
  }

  if (D.row1 + rows > getCount()) setCount(D.row1 + rows, false);
  for (int32_t i = 0; i < rows; ++i) {
    const int32_t r = D.row1 + i;
    int32_t sr = S.row1 + Mod(i, sRows);
    if (tile && sr < r && r - sRows >= S.row1) sr = r - sRows;
    const xlsRow* sourceRow = source->getRow(sr);
    xlsRow* row = getOrCreateRow(r);
    const int32_t cols = RowColumns(sourceRow, row, S, D, clipCols);
    if (cols < 1) {
      pruneAt(r);
      continue;
    }
    if (row->getCount() < D.col1 + cols) row->setCount(D.col1 + cols, false);
    for (int32_t j = 0; j < cols; ++j) {
      const int32_t c = D.col1 + j;
      int32_t sc = S.col1 + Mod(j, sCols);
      if (tile && sc < c && c - sCols >= S.col1) sc = c - sCols;
      const xlsCellRecord* x = sourceRow != nullptr ? sourceRow->cellAt(sc) : nullptr;
      if ((mask & kPasteMerged) != 0 && (mask & kPasteFormats) == 0) {
        // The inner cells of a source area bring nothing but their formats.
        const xlsRange* a = source->getMergedRange(sr, sc);
        if (a != nullptr && (a->row1 != sr || a->col1 != sc)) continue;
      }
      if ((mask & kPasteMerged) != 0) {
        // The inner cells of an image (or of a kept area) hold nothing.
        const xlsRange* b = getMergedRange(r, c);
        if (b != nullptr && (b->row1 != r || b->col1 != c) && (mask & kPasteFormats) == 0) {
          if (xlsCellRecord* y = row->cellAt(c)) {
            row->setAt(c, nullptr);
            y->release();
          }
          continue;
        }
      }
      xlsCellRecord* y = PrivateCell(this, row, r, c);
      const uint16_t format = (mask & kPasteFormats) != 0 ? SourceFormat(source, x, sr, sc, copy)
                                                          : (y != nullptr ? y->getFormatIndex()
                                                                          : xlsCellRecord::kDefaultFormat);
      const xlsFormula* moved = nullptr;
      if ((mask & kPasteFormulas) != 0 && x != nullptr && x->isFormula()) {
        const xlsFormula* f = static_cast<const xlsFormulaCell*>(x)->formula();
        moved = f == nullptr ? nullptr : (copy.crossesBooks() ? f->cloneFor(&copy) : f);
      }
      // A formula the destination cannot hold comes over as its value.
      const bool wantFormula = moved != nullptr;
      const bool yFormula = y != nullptr && y->isFormula();
      const bool formula = wantFormula || ((mask & (kPasteFormulas | kPasteValues)) == 0 && yFormula);
      xlsCellRecord* cell = y;
      if (y == nullptr || yFormula != formula) {
        cell = NewCell(this, r, c, formula);
        if (cell == nullptr) continue;
        cell->setFormatIndex(format);
        if ((mask & kPasteValues) != 0) {
          if (x != nullptr) cell->copyValue(x); else cell->setEmpty();
          if (x != nullptr && x->runs() != nullptr) cell->setRuns(*x->runs());
        } else if (y != nullptr) {
          cell->copyValue(y);
        }
        row->setAt(c, cell);
        if (y != nullptr) y->release();
        if (tile) cell->incrementTrailingNumber();
      } else {
        if ((mask & kPasteFormats) != 0) cell->setFormatIndex(format);
        if ((mask & kPasteValues) != 0) {
          cell->setEmpty();
          if (x != nullptr) cell->copyValue(x);
          if (x != nullptr && x->runs() != nullptr) cell->setRuns(*x->runs());
        }
      }
      if (cell->isFormula()) {
        auto* fcell = static_cast<xlsFormulaCell*>(cell);
        fcell->setPosition(r, c);
        if (wantFormula) {
          fcell->swapFormula(moved);
          const auto* xf = static_cast<const xlsFormulaCell*>(x);
          fcell->setArrayRange(-1, -1, -1, -1);
          if (xf->isArrayCell()) {
            // An array block copied whole keeps its shape at the new place.
            const int32_t* a = xf->getArrayRange();
            if (S.contains(xlsRange(a[0], a[1], a[2], a[3])))
              fcell->setArrayRange(a[0] + r - sr, a[1] + c - sc, a[2] + r - sr, a[3] + c - sc);
          }
        }
      }
      if (IsBare(cell)) {
        row->setAt(c, nullptr);
        cell->release();
      }
    }
    row->trim();
    if (row->isEmpty()) pruneAt(r);
  }
  trim();
  // Whole rows and columns bring their records and header texts.
  bool sheetChanged = false;
  if (S.coversWholeRows() && D.coversWholeRows()) {
    if ((mask & kPasteFormats) != 0 && rowInfo_ != nullptr && source->rowInfo_ != nullptr) {
      rowInfo_->copyRecords(*source->rowInfo_, S.row1, S.row2, D.row1, D.row1 + rows - 1);
      sheetChanged = true;
    }
    if ((mask & kPasteValues) != 0) {
      for (int32_t i = 0; i < rows; ++i) setRowHeaderText(D.row1 + i, source->getRowHeaderText(S.row1 + Mod(i, sRows)));
      sheetChanged = true;
    }
  }
  if (S.coversWholeColumns() && D.coversWholeColumns()) {
    if ((mask & kPasteFormats) != 0 && colInfo_ != nullptr && source->colInfo_ != nullptr) {
      colInfo_->copyRecords(*source->colInfo_, S.col1, S.col2, D.col1, D.col2);
      sheetChanged = true;
    }
    if ((mask & kPasteValues) != 0) {
      for (int32_t j = 0; j < D.getColCount(); ++j)
        setColumnHeaderText(D.col1 + j, source->getColumnHeaderText(S.col1 + Mod(j, sCols)));
      sheetChanged = true;
    }
  }
  if (S.coversWholeRows() && S.coversWholeColumns() && D.coversWholeRows() && D.coversWholeColumns() &&
      (mask & kPasteValues) != 0)
    cornerText = source->cornerText;
  if (sheetChanged) xlsNotifySheetChanged(this, false, false, true);
  // The hyperlinks come along with the cells they cover.
  if ((mask & kPasteValues) != 0) {
    std::vector<xlsHyperlink> links;
    if (source->peekHyperlinks() != nullptr) {
      const xlsHyperlinkList& list = *source->peekHyperlinks();
      for (int32_t k = 0; k < list.count(); ++k)
        if (list.at(k)->range.intersects(S)) links.push_back(*list.at(k));
    }
    if (peekHyperlinks() != nullptr) getHyperlinks()->clearIn(written);
    bool full = false;
    for (int32_t r = written.row1; r <= written.row2 && !links.empty() && !full; r += sRows) {
      for (int32_t c = written.col1; c <= written.col2 && !full; c += sCols) {
        const xlsRange tileBlock(r, c, std::min(r + sRows - 1, written.row2),
                                 std::min(c + sCols - 1, written.col2));
        for (const xlsHyperlink& l : links) {
          xlsRange part;
          if (!part.intersection(l.range, S)) continue;
          part.offset(r - S.row1, c - S.col1);
          if (!part.intersection(part, tileBlock)) continue;
          xlsHyperlink link = l;
          link.range = part;
          if (!getHyperlinks()->add(link)) {
            full = true;
            break;
          }
        }
      }
    }
  }
  // Cut and paste: what pointed at the block now points at its new place.
  if (moveFrom != nullptr) moveReferences(moveFrom, S, D);
  xlsRefreshObjectsTouching(this, written);
  xlsNotifyRowsChanged(this, written.row1, written.row2, false, false);
  announceToWorkbook();
  return kEditDone;
}

int32_t xlsSheet::clearBlock(int32_t row1, int32_t col1, int32_t row2, int32_t col2, bool deleteRows,
                             uint16_t protectionFlags, int32_t mode, bool resetFormats, bool pruneRows) {
  const int32_t result =
      clearCells(row1, col1, row2, col2, deleteRows, protectionFlags, mode, resetFormats, pruneRows, true);
  // The rows' automatic heights follow what is left in them.
  if (result == 1 && !deleteRows)
    markRowHeightsPending(std::max(0, std::min(row1, row2)), std::min(std::max(row1, row2), xlsLastRow()));
  return result;
}

int32_t xlsSheet::clearCells(int32_t row1, int32_t col1, int32_t row2, int32_t col2, bool deleteRows,
                             uint16_t protectionFlags, int32_t mode, bool resetFormats, bool pruneRows,
                             bool unmerge, bool announce) {
  if (mode < kClearFormats || mode > kClearAll) return 0;
  xlsRange block(row1, col1, row2, col2);
  block.normalise();
  if (block.row2 < 0 || block.col2 < 0) return 0;
  block.clampToGrid();
  if (protectionFlags != 0 && !xlsCheckBlockProtection(this, block, protectionFlags)) return kEditProtected;
  const bool wholeCols = block.coversWholeColumns();
  const bool wholeRows = block.coversWholeRows();
  const int32_t last = std::min(block.row2, getCount() - 1);
  if (mode != kClearContents) {
    if (wholeCols && colInfo_ != nullptr) colInfo_->setFormat(block.col1, block.col2, 15);
    if (wholeRows && rowInfo_ != nullptr) rowInfo_->setFormat(block.row1, block.row2, 15);
    if (unmerge) unmergeIntersecting(block.row1, block.col1, block.row2, block.col2);
  }
  if (xlsCacheManager* cache = getCacheManager()) {
    if (mode != kClearAll && !deleteRows) cache->unshareRange(block);
  }
  for (int32_t r = block.row1; r <= last; ++r) {
    if (deleteRows) {
      dropRow(r);
      continue;
    }
    xlsRow* row = getRow(r);
    if (row == nullptr) continue;
    const int32_t lastCol = std::min(block.col2, row->getCount() - 1);
    if (mode == kClearAll) {
      if (lastCol >= block.col1) row->deleteRange(block.col1, lastCol - block.col1 + 1);
    } else {
      for (int32_t c = block.col1; c <= lastCol; ++c) {
        xlsCellRecord* cell = row->cellAt(c);
        if (cell == nullptr) continue;
        if (mode == kClearFormats) {
          cell->setFormatIndex(xlsCellRecord::kDefaultFormat);
          if (IsBare(cell)) row->deleteAt(c);
        } else if (cell->getFormatIndex() == xlsCellRecord::kDefaultFormat) {
          row->deleteAt(c);
        } else if (!cell->isFormula()) {
          cell->setEmpty();
          cell->releaseSourceText();
          cell->clearLists();
        } else {
          xlsCellRecord* plain = NewCell(this, r, c, false);
          if (plain == nullptr) continue;
          plain->setFormatIndex(cell->getFormatIndex());
          row->setAt(c, plain);
          cell->release();
        }
      }
    }
    if (pruneRows) {
      row->trim();
      if (row->isEmpty()) dropRow(r);
    }
  }
  // Row and column formats must not show through a block cleared of its
  // formats: its missing cells get the default format.
  if (resetFormats && mode != kClearContents && !wholeRows && !wholeCols) {
    for (int32_t r = block.row1; r <= block.row2;) {
      const xlsRowColInfo* ri = getRowInfo(r);
      if (ri == nullptr) break;
      const int32_t end = std::min(ri->last, block.row2);
      if (ri->formatIndex != 15) ensureCells(r, block.col1, end, block.col2, xlsCellRecord::kDefaultFormat);
      r = end + 1;
    }
    for (int32_t c = block.col1; c <= block.col2;) {
      const xlsRowColInfo* ci = getColumnInfo(c);
      if (ci == nullptr) break;
      const int32_t end = std::min(ci->last, block.col2);
      if (ci->formatIndex != 15) ensureCells(block.row1, c, block.row2, end, xlsCellRecord::kDefaultFormat);
      c = end + 1;
    }
  }
  trim();
  if (peekHyperlinks() != nullptr && mode != kClearFormats) getHyperlinks()->clearIn(block);
  if (announce) announceToWorkbook();
  xlsRefreshObjectsTouching(this, block);
  xlsNotifyRowsChanged(this, block.row1, block.row2, false, false);
  return kEditDone;
}

void xlsSheet::moveReferences(xlsSheet* from, const xlsRange& source, const xlsRange& destination) {
  xlsFormulaContext* fc = book_ != nullptr ? book_->getFormulaContext() : nullptr;
  if (fc == nullptr || from == nullptr || from->getBook() == nullptr) return;
  xlsCellBlock s, d;
  s.book = from->getBook();
  s.sheet1 = s.sheet2 = from->getSheetIndex();
  s.row1 = source.row1, s.col1 = source.col1, s.row2 = source.row2, s.col2 = source.col2;
  d.book = book_;
  d.sheet1 = d.sheet2 = sheetIndex_;
  d.row1 = destination.row1, d.col1 = destination.col1;
  d.row2 = destination.row1 + source.getRowCount() - 1, d.col2 = destination.col1 + source.getColCount() - 1;
  fc->adjustReferences(s, d, xlsReferenceAdjuster::kKeepObjects | xlsReferenceAdjuster::kSkipStart);
}
