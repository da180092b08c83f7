/*
 * Stores one worksheet as a sparse array of rows, each holding sparse cells, and answers for it in
 * formats, sizes, pixel anchors and text. Merged areas live in a separate table that sorts and
 * indexes itself on the first lookup after a change; cell kinds, blank tests and text export all
 * consult it. Edits to cells flow through the notify methods to the book set's formula context,
 * while size changes bump the book's modification counter and redraw the views. Parts such as
 * comments, pivot tables and the window are created on first request and owned by the sheet. The
 * string getters share one text buffer, and effective formats come from a small per-slot cache, so
 * their results depend on call order.
 */
#include "sheet/book/xlsSheet.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <functional>
#include <string>

#include "common/services/KrSummaryInfo.h"
#include "common/text/KrCodePage.h"
#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormulaContext.h"
#include "sheet/paint/xlsPageSetup.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCacheManager.h"
#include "sheet/book/xlsAutoFilter.h"
#include "sheet/ranges/xlsCFRuleRecord.h"
#include "sheet/notes/xlsComment.h"
#include "sheet/book/xlsCondFormat.h"
#include "sheet/book/xlsFormatBuilder.h"
#include "sheet/notes/xlsHyperlink.h"
#include "sheet/book/xlsPivotTable.h"
#include "sheet/base/xlsSheetFormulaList.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/book/xlsSheetOperations.h"
#include "sheet/base/xlsSheetProperties.h"
#include "sheet/values/xlsNumberFormatTable.h"
#include "sheet/values/xlsSheetUtilities.h"

// ---- merged cells ----

xlsMergedCells::~xlsMergedCells() { reset(); }

// The grid holds plain pointers into the range list, so both go together and the table falls back
// to the unbuilt, empty state. Nothing of the old areas can be reached afterwards.
void xlsMergedCells::reset() {
  delete ranges_;
  ranges_ = nullptr;
  delete[] grid_;
  grid_ = nullptr;
  bounds_ = xlsRange();
  listMode_ = 1;
  built_ = 0;
  history_.clear();
}

void xlsMergedCells::copyFrom(const xlsMergedCells& o) {
  // Copying onto itself would let reset() destroy the source before it is read.
  if (&o == this) return;
  reset();
  // The ranges are cloned because each table owns its own. The source's grid cannot be taken over,
  // as its entries point at the source's ranges.
  if (o.ranges_ != nullptr) ranges_ = static_cast<xlsOwningList*>(o.ranges_->clone(nullptr));
  history_ = o.history_;
  // The lookup structure is rebuilt for the copied ranges.
  if (o.built_) rebuild();
}

// The table keeps the pointer itself, so the range must be heap-allocated and not shared with
// another owner. A null range changes nothing and just returns the present count. Sorting and the
// grid wait until the next find(), which makes a long series of adds cheap.
int32_t xlsMergedCells::add(xlsRange* range) {
  if (range == nullptr) return count();
  if (ranges_ == nullptr) ranges_ = new xlsOwningList();
  ranges_->add(range);
  built_ = 0;
  // The history must sum to the number of ranges. The first add starts it; later ones correct only
  // its first entry.
  if (history_.empty()) {
    pushCount(ranges_->getCount());
  } else {
    setCountTotal(ranges_->getCount());
  }
  return ranges_->getCount();
}

// Takes a pointer to an entry of this table, such as at() returns. The rebuild happens at once,
// unlike in add(), because the old grid may still point at the removed range. It also sorts the
// list, so positions noted before the call may no longer fit.
int32_t xlsMergedCells::remove(const xlsRange* range) {
  if (ranges_ == nullptr || ranges_->getCount() == 0 || range == nullptr) return count();
  ranges_->removeElement(range);
  built_ = 0;
  rebuild();
  setCountTotal(ranges_->getCount());
  return ranges_->getCount();
}

// Leaves the later history entries as they are and puts the difference into the first. With
// entries 5 and 2 and a new total of 6, the first becomes 6 - 2 = 4. A total smaller than the
// later entries together gives 0, not a wrapped unsigned value.
void xlsMergedCells::setCountTotal(int32_t total) {
  if (history_.empty()) {
    history_.push_back(static_cast<uint16_t>(total));
    return;
  }
  int32_t rest = 0;
  for (size_t i = 1; i < history_.size(); ++i) rest += history_[i];
  history_[0] = static_cast<uint16_t>(total - rest < 0 ? 0 : total - rest);
}

// Sorts the ranges, computes their bounding box and, when that is small enough, paints a grid with
// one pointer per position. find() relies on all three. An empty table drops its grid and stays
// unbuilt, so a later find() comes through here again at little cost.
void xlsMergedCells::rebuild() {
  if (built_) return;
  delete[] grid_;
  grid_ = nullptr;
  if (ranges_ == nullptr || ranges_->getCount() == 0) {
    bounds_ = xlsRange();
    listMode_ = 1;
    return;
  }
  // Sorted by first row, ties by first column.
  int32_t n = ranges_->getCount();
  std::vector<xlsObj*> items;
  items.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    // Null entries are left out of the sort and end up behind the real ranges, because the list is
    // refilled from the front below.
    if (ranges_->getAt(i) != nullptr) items.push_back(ranges_->getAt(i));
  }
  // The search in list mode depends on this order: it bisects on the first row and then walks
  // towards lower positions.
  std::stable_sort(items.begin(), items.end(), [](xlsObj* a, xlsObj* b) {
    const xlsRange* x = static_cast<const xlsRange*>(a);
    const xlsRange* y = static_cast<const xlsRange*>(b);
    return x->row1 != y->row1 ? x->row1 < y->row1 : x->col1 < y->col1;
  });
  for (int32_t i = 0; i < n; ++i) ranges_->setAt(i, i < static_cast<int32_t>(items.size()) ? items[static_cast<size_t>(i)] : nullptr);
  bounds_.assign(*static_cast<const xlsRange*>(items[0]));
  for (xlsObj* o : items) bounds_.extendBy(*static_cast<const xlsRange*>(o));
  // The box size is computed in 64 bits. A box over a whole large sheet has 1,048,576 x 16,384 =
  // 17,179,869,184 positions, far more than 32 bits hold.
  int64_t rows = static_cast<int64_t>(bounds_.row2) - bounds_.row1 + 1;
  int64_t cols = static_cast<int64_t>(bounds_.col2) - bounds_.col1 + 1;
  listMode_ = 1;
  // The grid covers only the bounding box; a box too large to allocate
  // leaves the table in list mode.
  if (rows > 0 && cols > 0 && rows * cols <= kMaxGridCells) {
    // The trailing parentheses zero the array, so a position inside the box that no range covers
    // reads as null. A failed allocation also returns null, which leaves list mode on.
    grid_ = new (std::nothrow) const xlsRange*[static_cast<size_t>(rows * cols)]();
    if (grid_ != nullptr) {
      for (xlsObj* o : items) {
        const xlsRange* r = static_cast<const xlsRange*>(o);
        for (int32_t row = r->row1; row <= r->row2; ++row) {
          for (int32_t col = r->col1; col <= r->col2; ++col) {
            // Offsets count from the box's corner, row by row. For a box starting at row 1, column
            // 1 and two columns wide, position (2, 1) is entry (2 - 1) * 2 + 0 = 2. Where ranges
            // overlap, the one later in the sort order stays.
            grid_[(row - bounds_.row1) * cols + (col - bounds_.col1)] = r;
          }
        }
      }
      listMode_ = 0;
    }
  }
  built_ = 1;
}

// Returns the area that covers the position, or null. The pointer belongs to the table and lasts
// only until the ranges change. In grid mode this is one array read; in list mode it is a
// bisection followed by a backward scan.
const xlsRange* xlsMergedCells::find(int32_t row, int32_t col) {
  if (ranges_ == nullptr) return nullptr;
  if (!built_) rebuild();
  if (listMode_ == 0) {
    // The bounds test must come first, since a position outside the box would index outside the
    // grid.
    if (!bounds_.contains(row, col)) return nullptr;
    int64_t cols = static_cast<int64_t>(bounds_.col2) - bounds_.col1 + 1;
    return grid_[(row - bounds_.row1) * cols + (col - bounds_.col1)];
  }
  int32_t n = ranges_->getCount();
  if (n == 0) return nullptr;
  int32_t index = n - 1;
  // With one or two ranges the bisection is skipped and the scan below simply tests them from the
  // last one.
  if (n >= 3) {
    if (!bounds_.contains(row, col)) return nullptr;
    int32_t lo = 0, hi = n - 1;
    bool found = false;
    while (lo <= hi) {
      // Bisects on the first row alone. With first rows 0, 2, 5 and 9 and row 6 asked for, mid is
      // 2 (5 < 6) and then 3 (9 > 6), so index ends at 3. The scan below passes over the range
      // starting at 9 and goes on to 5, 2 and 0.
      int32_t mid = (lo + hi + 1) / 2;
      const xlsRange* r = at(mid);
      if (r == nullptr) break;
      if (r->row1 == row) {
        index = mid;
        found = true;
        break;
      }
      if (r->row1 < row) {
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
      index = mid;
    }
    if (found) {
      while (index + 1 < n && at(index + 1) != nullptr && at(index + 1)->row1 == row && at(index + 1)->col1 <= col) ++index;
    } else if (index >= n) {
      index = n - 1;
    }
    // Later ranges may start above the row too: search from the end of the
    // ranges that start at or above it.
    while (index + 1 < n && at(index + 1) != nullptr && at(index + 1)->row1 <= row) ++index;
  }
  // The scan runs down to the first range, because an area that starts far above the row can still
  // reach down to it. It cannot stop at the first range that does not match.
  for (int32_t i = index; i >= 0; --i) {
    const xlsRange* r = at(i);
    if (r != nullptr && r->row1 <= row && r->contains(row, col)) return r;
  }
  return nullptr;
}

// ---- sheet ----

xlsSheet::xlsSheet(xlsBook* book, int32_t index, bool temporary, bool isOoxml)
    : book_(book), sheetIndex_(index), temporary_(temporary), isOoxml_(isOoxml) {
  // The size lists must exist before initRowColInfo() fills them, and the formula context is told
  // last, when the sheet can already be asked for its rows and sizes.
  rowInfo_ = new xlsRowColInfoList();
  colInfo_ = new xlsRowColInfoList();
  initRowColInfo();
  rowHeaderTexts_ = new xlsOwningList();
  colHeaderTexts_ = new xlsOwningList();
  cacheManager_ = new xlsCacheManager(this);
  announceToWorkbook();
}

// Created on first use, so callers that only want to know whether a window exists test window_
// itself, as copyFrom() does. The sheet deletes it.
xlsSheetWindow* xlsSheet::getWindow() {
  if (window_ == nullptr) window_ = new xlsSheetWindow(this);
  return window_;
}

xlsPageSetup* xlsSheet::getPageSetup() {
  if (pageSetup_ == nullptr) pageSetup_ = new xlsPageSetup(this);
  return pageSetup_;
}

// The returned index is the object's handle for registryEntry() and unregisterObject(); null gets
// -1, which both of them ignore. The registry does not own its objects, as the destructor leaves
// them alone.
int32_t xlsSheet::registerObject(xlsSheetObj* object) {
  if (object == nullptr) return -1;
  registry_.push_back(object);
  return static_cast<int32_t>(registry_.size()) - 1;
}

xlsSheetObj* xlsSheet::registryEntry(int32_t index) const {
  return index >= 0 && static_cast<size_t>(index) < registry_.size() ? registry_[static_cast<size_t>(index)] : nullptr;
}

void xlsSheet::unregisterObject(int32_t index) {
  // The slot is blanked, not erased, so the indexes handed out to other objects keep their
  // meaning.
  if (index >= 0 && static_cast<size_t>(index) < registry_.size()) registry_[static_cast<size_t>(index)] = nullptr;
}

xlsSheet::~xlsSheet() {
  delete summary_;
  delete properties_;
  delete formulaList_;
  delete condFormats_;
  delete condHolder_;
  delete autoFilter_;
  // Deletion works on the members directly and not through the getters, which would create missing
  // parts again.
  delete pivots_;
  // The workbook's object cursor must not keep walking a list that goes.
  if (book_ != nullptr && objects_ != nullptr && book_->objectCursor.list() == objects_)
    book_->objectCursor.init(nullptr);
  delete objects_;
  delete comments_;
  delete hyperlinks_;
  delete window_;
  delete pageSetup_;
  delete rowHeaderTexts_;
  delete colHeaderTexts_;
  delete rowInfo_;
  delete colInfo_;
  // Each slot is cleared after its row is deleted, so the base class finds no dangling row
  // pointers in the array.
  for (int32_t i = 0; i < getCount(); ++i) {
    delete rowStorage_[i];
    rowStorage_[i] = nullptr;
  }
  // After the rows: their shared cells remove their keys as they go.
  delete cacheManager_;
  cacheManager_ = nullptr;
}

void xlsSheet::initRowColInfo() {
  bool large = book_ != nullptr ? book_->isLargeGrid() : xlsIsLargeGrid();
  // The first argument is the last zero-based index, so a large sheet has 1,048,576 rows and
  // 16,384 columns and a small one 65,536 and 256. Without a book the global grid setting decides.
  rowInfo_->init(large ? 1048575 : 65535, 300, 320, 1);
  colInfo_->init(large ? 16383 : 255, 1080, 340, 0);
}

// rowStorage_ is a direct pointer into the base class's slot array. It must be fetched again
// whenever the array is replaced, or row accesses would go to freed memory.
void xlsSheet::setStorage(xlsSlotArray* array) {
  xlsCollection::setStorage(array);
  rowStorage_ = slots();
}

// Takes over the row and deletes the one it replaces, except when the same pointer is stored
// again. An index outside the count is ignored and the row then remains the caller's.
void xlsSheet::setAt(int32_t index, xlsObj* row) {
  if (index < 0 || index >= getCount()) return;
  if (rowStorage_[index] != nullptr && rowStorage_[index] != row) delete rowStorage_[index];
  rowStorage_[index] = row;
}

xlsObj* xlsSheet::clone(void* context) const {
  // With a book, the copy is made by the book. Without one it is a temporary sheet, which keeps it
  // from announcing itself to any formula context.
  xlsSheet* copy = book_ != nullptr ? book_->createSheet(sheetIndex_) : new xlsSheet(nullptr, sheetIndex_, true, isOoxml_);
  copy->copyFrom(this, context);
  return copy;
}

// Makes this sheet's rows, sizes, texts and merged areas equal to the source's, deep-copying as it
// goes. Drawing objects, the auto filter, pivot tables and conditional formats are not touched
// here. Parts the source has not created are skipped, so no empty ones appear in this sheet.
void xlsSheet::copyFrom(const xlsObj* sourceObj, void* context) {
  const xlsSheet* source = static_cast<const xlsSheet*>(sourceObj);
  if (source == nullptr || source == this) return;
  if (source->window_ != nullptr) getWindow()->copyFrom(source->window_);
  if (source->pageSetup_ != nullptr) {
    // A copied sheet takes the page breaks as well.
    getPageSetup()->copyFrom(source->pageSetup_);
    getPageSetup()->m_aRowBreaks = source->pageSetup_->m_aRowBreaks;
    getPageSetup()->m_aColBreaks = source->pageSetup_->m_aColBreaks;
  }
  if (source->comments_ != nullptr) *getComments() = *source->comments_;
  if (source->hyperlinks_ != nullptr) *getHyperlinks() = *source->hyperlinks_;
  sparklines_.copyFrom(source->sparklines_, this);
  // Rows past the source's count are deleted before the count shrinks; afterwards no loop over
  // getCount() would reach them.
  for (int32_t i = source->getCount(); i < getCount(); ++i) dropRow(i);
  setCount(source->getCount(), true);
  for (int32_t r = 0; r < source->getCount(); ++r) {
    xlsRow* sr = source->getRow(r);
    // A gap in the source must become a gap here, or an old row would survive between the copied
    // ones.
    if (sr == nullptr) {
      dropRow(r);
      continue;
    }
    getOrCreateRow(r)->copyFrom(sr, context);
  }
  protection_[0] = source->protection_[0];
  passwordHash = source->passwordHash;
  for (int i = 0; i < 3; ++i) defaultStyle[i] = source->defaultStyle[i];
  // The old lists are deleted first because the clones replace the pointers. Both lists exist from
  // construction on, so the source's can be cloned without a null test.
  delete rowHeaderTexts_;
  delete colHeaderTexts_;
  rowHeaderTexts_ = static_cast<xlsOwningList*>(source->rowHeaderTexts_->clone(context));
  colHeaderTexts_ = static_cast<xlsOwningList*>(source->colHeaderTexts_->clone(context));
  cornerText = source->cornerText;
  xlsNotifySheetChanged(this, false, false, true);
  rowInfo_->copyFrom(source->rowInfo_, context);
  colInfo_->copyFrom(source->colInfo_, context);
  name_ = source->name_;
  merged_.copyFrom(source->merged_);
}

void xlsSheet::trim() {
  xlsCollection::trim();
  rowHeaderTexts_->trim();
  colHeaderTexts_->trim();
}

// Returns the row that is there or fills its slot with a new one. The result is null only for a
// negative index. No one is notified, since an empty row changes no value.
xlsRow* xlsSheet::getOrCreateRow(int32_t row) {
  if (row < 0) return nullptr;
  if (row < getCount() && rowStorage_[row] != nullptr) return static_cast<xlsRow*>(rowStorage_[row]);
  xlsRow* r = new xlsRow(this);
  // The row array grows by half its size at a time, so rows added far apart
  // in ascending order copy it a few times over, not once per step of the
  // collection's own (1,024 slots at most); trim and prune bring it back
  // to the exact count.
  if (row >= capacity()) {
    // Growing the count and then setting it back reserves slots without making the sheet look
    // longer. From a capacity of 100, row 120 reserves 100 + 50 + 4 = 154 slots, while row 500
    // needs 501 and gets exactly that. The sum is 64-bit and held to the sheet's row limit.
    const int64_t grown = std::min<int64_t>(int64_t{capacity()} + capacity() / 2 + 4, xlsRowCount());
    const int32_t count = getCount();
    setCount(static_cast<int32_t>(std::max<int64_t>(grown, int64_t{row} + 1)), true);
    setCount(count, false);
  }
  if (row >= getCount()) setCount(row + 1, false);
  setAt(row, r);
  return r;
}

// A pure lookup that creates nothing: a row past the count, a gap in the rows or an empty slot all
// give null.
xlsCellRecord* xlsSheet::getCell(int32_t row, int32_t col) const {
  if (row < 0 || col < 0 || row >= getCount()) return nullptr;
  xlsRow* r = static_cast<xlsRow*>(rowStorage_[row]);
  return r == nullptr ? nullptr : r->cellAt(col);
}

xlsCellRecord* xlsSheet::getOrCreateCell(int32_t row, int32_t col) {
  if (row < 0 || col < 0) return nullptr;
  xlsRow* r = getOrCreateRow(row);
  xlsCellRecord* cell = r == nullptr ? nullptr : r->getOrCreateCell(col);
  // Reported for a cell that already existed too, because the caller receives a record it can
  // write to. Reading code should use getCell(), which causes no recalculation.
  if (cell != nullptr) notifyCellChanged(row, col);
  return cell;
}

// Puts a ready-made row into an existing slot and replaces what was there. False means that
// nothing was stored and the row still belongs to the caller. Formulas are not notified;
// announceRowsReplaced() exists for whole blocks of rows.
bool xlsSheet::setRowAt(int32_t row, xlsRow* rowObject) {
  // Callers grow the count first; a position outside it is a caller fault.
  assert(row >= 0 && row < getCount());
  if (row < 0 || row >= getCount()) return false;
  setAt(row, rowObject);
  return true;
}

bool xlsSheet::setCellAt(int32_t row, int32_t col, xlsCellRecord* cell) {
  // The row must exist and already be long enough, since neither is created here. On false the
  // cell has not been stored and stays with the caller.
  xlsRow* r = getRow(row);
  assert(r != nullptr && col >= 0 && col < r->getCount());
  if (r == nullptr || col < 0 || col >= r->getCount()) return false;
  r->setAt(col, cell);
  notifyCellChanged(row, col);
  return true;
}

void xlsSheet::removeCell(int32_t row, int32_t col) {
  xlsRow* r = getRow(row);
  // Formulas are told only if there was a cell to remove, so clearing an empty position triggers
  // nothing.
  if (r == nullptr || r->cellAt(col) == nullptr) return;
  r->deleteAt(col);
  notifyCellChanged(row, col);
}

// Empties the row but moves no rows up: its slot becomes a gap and later rows keep their indexes.
// The changes are reported first, while the cells can still be enumerated.
void xlsSheet::deleteRow(int32_t row) {
  xlsRow* r = getRow(row);
  if (r == nullptr) return;
  for (int32_t col = 0; col < r->getCount(); ++col) {
    if (r->cellAt(col) != nullptr) notifyCellChanged(row, col);
  }
  dropRow(row);
}

// The silent counterpart of deleteRow(), used where the whole sheet is replaced or cleared or the
// row is known to be empty. The count stays the same.
void xlsSheet::dropRow(int32_t row) {
  if (row < 0 || row >= getCount()) return;
  delete rowStorage_[row];
  rowStorage_[row] = nullptr;
}

// Fills a block with cell records so that later code can rely on their presence. Existing cells
// keep their value and format; only new ones get formatIndex. No change is reported. A block with
// negative or reversed bounds is ignored.
void xlsSheet::ensureCells(int32_t row1, int32_t col1, int32_t row2, int32_t col2, uint16_t formatIndex) {
  if (row1 < 0 || col1 < 0 || row1 > row2 || col1 > col2) return;
  if (row2 >= getCount()) setCount(row2 + 1, false);
  for (int32_t row = row1; row <= row2; ++row) {
    xlsRow* r = getOrCreateRow(row);
    if (col2 >= r->getCount()) r->setCount(col2 + 1, false);
    for (int32_t col = col1; col <= col2; ++col) {
      if (r->cellAt(col) == nullptr) r->setAt(col, new xlsCellRecord(this, formatIndex));
    }
  }
}

void xlsSheet::removeEmptyRows(int32_t first, int32_t last) {
  if (first < 0) first = 0;
  for (int32_t r = first; r <= std::min(last, getCount() - 1); ++r) pruneAt(r);
  trim();
}

// Drops empty rows that carry no height of their own, then shortens the row array. Unlike
// removeEmptyRows() it looks at the row's size record, so an empty row with a special height
// survives.
void xlsSheet::prune() {
  for (int32_t r = getCount() - 1; r >= 0; --r) {
    xlsRow* row = getRow(r);
    if (row == nullptr) continue;
    row->trim();
    if (!row->isEmpty()) continue;
    const xlsRowColInfo* info = getRowInfo(r);
    if (info == nullptr) continue;
    // A hidden row counts as height 0, so it differs from the default and is kept unless its
    // default flag is set. With a default of 300, an empty row of 300 goes and one of 450 stays.
    bool drop = info->defaultSizeFlag != 0 || (info->hidden ? 0 : info->size) == rowInfo_->defaultSize;
    if (drop) dropRow(r);
  }
  xlsCollection::trim();
}

// Finds the smallest block holding the rows in use. The right edge comes from the rows' lengths,
// not from their last filled cell, so trailing empty slots count. Row 2 with five slots filled
// from column 3, and row 7 with two slots and a cell in column 1, give rows 2 to 7 and columns 1
// to 4.
void xlsSheet::getUsedRange(xlsRange* out) {
  int32_t row1 = xlsRowCount(), col1 = xlsColumnCount(), row2 = -1, col2 = -1;
  const int32_t rows = getCount();
  for (int32_t r = 0; r < rows; ++r) {
    const xlsRow* row = static_cast<const xlsRow*>(rowStorage_[r]);
    const int32_t count = row == nullptr ? 0 : row->getCount();
    if (count == 0) continue;
    if (row1 > r) row1 = r;
    row2 = r;
    col2 = std::max(col2, count - 1);
    // A row's first cells are looked at only while they lie left of the
    // first column found so far.
    for (int32_t c = 0; c < col1 && c < count; ++c) {
      if (row->cellAt(c) != nullptr) {
        col1 = c;
        break;
      }
      // A row whose slots are all empty still counts through its last position, which keeps the
      // left edge from ending up right of the right edge.
      if (c == count - 1) col1 = std::min(col1, count - 1);
    }
  }
  // No row with slots was found: the left edge still has its start value and the right edge is -1.
  // Callers recognise an empty sheet by the four -1 values.
  if (col1 > col2) {
    out->set(-1, -1, -1, -1);
  } else {
    out->set(row1, col1, row2, col2);
  }
  usedRange_.assign(*out);
}

// The caller owns the returned range and must delete it.
xlsRange* xlsSheet::getUsedRangeCopy() {
  xlsRange* r = new xlsRange();
  getUsedRange(r);
  return r;
}

// Gives -1 for an empty sheet. Each call scans the rows again, so loops should keep the result.
int32_t xlsSheet::getLastUsedRow() {
  xlsRange r;
  getUsedRange(&r);
  return r.row2;
}

int32_t xlsSheet::getLastUsedColumn() {
  xlsRange r;
  getUsedRange(&r);
  return r.col2;
}

void xlsSheet::visitCell(int32_t row, int32_t col, xlsValue* value) const {
  if (value == nullptr) return;
  xlsCellRecord* c = getCell(row, col);
  if (c != nullptr) {
    value->copyValue(c);
  } else {
    // A missing cell must clear the value, because callers reuse the same value object or matrix
    // entry and would otherwise see old content.
    value->setEmpty();
  }
}

void xlsSheet::reset(bool clearName) {
  cornerText = KrString();
  // The rows are deleted while the count still covers them; clear() comes after that.
  for (int32_t i = 0; i < getCount(); ++i) dropRow(i);
  xlsCollection::clear();
  initRowColInfo();
  rowHeaderTexts_->deleteRange(0, rowHeaderTexts_->getCount());
  rowHeaderTexts_->clear();
  colHeaderTexts_->deleteRange(0, colHeaderTexts_->getCount());
  colHeaderTexts_->clear();
  merged_.reset();
  if (objects_ != nullptr) objects_->clear();
  if (comments_ != nullptr) comments_->clear();
  if (hyperlinks_ != nullptr) hyperlinks_->clear();
  // A released sheet read again takes its sparklines from the file once more.
  sparklines_.clear();
  delete condHolder_;
  condHolder_ = nullptr;
  setAutoFilter(nullptr);
  if (pivots_ != nullptr) {
    // The pivot event processor has to hear of the unload while the tables still exist, so the
    // call stands before the deletion.
    shPivotTableEventProcessor::onSheetUnload(this);
    delete pivots_;
    pivots_ = nullptr;
  }
  if (clearName) name_ = KrString();
}

xlsSheetObjList* xlsSheet::getObjects() {
  if (objects_ == nullptr) objects_ = new xlsSheetObjList();
  return objects_;
}

xlsHyperlinkList* xlsSheet::getHyperlinks() {
  if (hyperlinks_ == nullptr) hyperlinks_ = new xlsHyperlinkList();
  return hyperlinks_;
}

void xlsSheet::adoptSummaryProperties(KrDocProperties* properties) {
  // Handing in the object already held must not delete it. Otherwise the sheet becomes the owner,
  // and null just removes the present properties.
  if (properties == summary_) return;
  delete summary_;
  summary_ = properties;
}

KrDocProperties* xlsSheet::summaryProperties() {
  if (summary_ == nullptr) summary_ = new KrDocProperties();
  return summary_;
}

xlsCondFormatBlocks* xlsSheet::getCondFormatBlocks() {
  if (condFormats_ == nullptr) condFormats_ = new xlsCondFormatBlocks();
  return condFormats_;
}

void xlsSheet::dropCondFormatBlocks() {
  delete condFormats_;
  condFormats_ = nullptr;
}

xlsCondFormatHolder* xlsSheet::getCondFormatHolder() {
  if (condHolder_ == nullptr) condHolder_ = new xlsCondFormatHolder(this);
  return condHolder_;
}

xlsSheetProperties* xlsSheet::getProperties() {
  if (properties_ == nullptr) properties_ = new xlsSheetProperties();
  return properties_;
}

xlsSheetFormulaList* xlsSheet::getFormulaList() {
  if (formulaList_ == nullptr) formulaList_ = new xlsSheetFormulaList();
  return formulaList_;
}

xlsPivotTables* xlsSheet::getPivotTables() {
  if (pivots_ == nullptr) pivots_ = new xlsPivotTables();
  return pivots_;
}

void xlsSheet::setAutoFilter(xlsAutoFilter* filter) {
  // The sheet owns the filter. Setting the same one again is a no-op, which prevents deleting a
  // filter that is still in use; null removes it.
  if (filter == autoFilter_) return;
  delete autoFilter_;
  autoFilter_ = filter;
}

xlsCommentList* xlsSheet::getComments() {
  if (comments_ == nullptr) comments_ = new xlsCommentList();
  return comments_;
}

// ---- header texts and notifications ----

namespace {
KrString headerText(const xlsOwningList* list, int32_t index) {
  // A missing list or entry gives a null string, which means that the row or column has no header
  // text of its own.
  const xlsTextBuffer* b = list == nullptr ? nullptr : static_cast<const xlsTextBuffer*>(list->getAt(index));
  return b == nullptr ? KrString() : b->toString();
}

void setHeaderText(xlsOwningList* list, int32_t index, const KrString& text) {
  if (list == nullptr || index < 0) return;
  // An empty text removes the entry instead of storing an empty buffer, and the trim shortens the
  // list when the last entries have gone.
  if (text.isNull() || text.length() == 0) {
    list->deleteAt(index);
    list->trim();
    return;
  }
  list->ensureCount(index + 1);
  list->replaceAt(index, new xlsTextBuffer(text), false);
}
}  // namespace

// Adds rows to those whose heights still have to be computed. Two fields encode three states: a
// negative first row means the whole sheet, first greater than last means none, anything else is
// one range. Nothing is recorded while the book is loading.
void xlsSheet::markRowHeightsPending(int32_t first, int32_t last) {
  if (book_ != nullptr && book_->loading != 0) return;
  if (first < 0) {
    dirtyFirstRow = -1;
    return;
  }
  // Once the whole sheet is pending, a single range can add nothing.
  if (dirtyFirstRow < 0 || last < first) return;
  const bool empty = dirtyFirstRow > dirtyLastRow;
  // Only one range is kept, so separate ranges grow together: 5 to 9 pending plus 2 to 3 gives 2
  // to 9, including row 4. That costs some extra measuring but loses no row.
  dirtyFirstRow = empty ? first : std::min(dirtyFirstRow, first);
  dirtyLastRow = empty ? last : std::max(dirtyLastRow, last);
}

// Replaces the pending range instead of widening it, using the same encoding as
// markRowHeightsPending().
void xlsSheet::setPendingRowHeights(int32_t first, int32_t last) {
  if (book_ != nullptr && book_->loading != 0) return;
  dirtyFirstRow = first;
  dirtyLastRow = last;
}

// Hands the pending rows to the caller and resets the state in one step, so the caller must really
// process them. When nothing is pending it returns false and leaves both outputs untouched.
bool xlsSheet::takePendingRowHeights(int32_t* first, int32_t* last) {
  if (dirtyFirstRow >= 0 && dirtyFirstRow > dirtyLastRow) return false;
  // For the whole sheet the used rows are enough; if there are none, the range runs to the sheet's
  // last row.
  if (dirtyFirstRow < 0) {
    xlsRange used;
    getUsedRange(&used);
    const bool any = used.row1 >= 0 && used.row2 >= used.row1;
    *first = any ? used.row1 : 0;
    *last = any ? used.row2 : xlsLastRow();
  } else {
    *first = dirtyFirstRow;
    *last = std::min(dirtyLastRow, xlsLastRow());
  }
  dirtyFirstRow = kNoPendingRow;
  dirtyLastRow = 0;
  return true;
}

KrString xlsSheet::getRowHeaderText(int32_t row) const { return headerText(rowHeaderTexts_, row); }
KrString xlsSheet::getColumnHeaderText(int32_t col) const { return headerText(colHeaderTexts_, col); }

// The views hear of a changed header text: a row's header is redrawn with
// its row, a column's with the whole sheet. A text set to what it was
// (a paste of whole lines sets every line's) tells nobody.
void xlsSheet::setRowHeaderText(int32_t row, const KrString& text) {
  if (row < 0 || getRowHeaderText(row) == text) return;
  setHeaderText(rowHeaderTexts_, row, text);
  xlsNotifyRowsChanged(this, row, row, true, false);
}

void xlsSheet::setColumnHeaderText(int32_t col, const KrString& text) {
  if (col < 0 || getColumnHeaderText(col) == text) return;
  setHeaderText(colHeaderTexts_, col, text);
  xlsNotifySheetChanged(this, false, false, true);
}

void xlsSheet::announceToWorkbook() {
  // Temporary sheets, sheets without a book, auxiliary books and books outside a book set take no
  // part in calculation. The same test guards the other announcements. The context is only peeked
  // at, so a missing one simply ends the call.
  if (temporary_ || book_ == nullptr || book_->isAuxiliary() || book_->getBookSet() == nullptr) return;
  xlsFormulaContext* fc = book_->getBookSet()->peekFormulaContext();
  if (fc != nullptr) fc->workbookChanged(book_);
}

void xlsSheet::announceRowsReplaced(int32_t row1, int32_t row2) {
  if (temporary_ || book_ == nullptr || book_->isAuxiliary() || book_->getBookSet() == nullptr) return;
  xlsFormulaContext* fc = book_->getBookSet()->peekFormulaContext();
  // Passes full rows, from column 0 to the last column, in a single call, which spares one
  // notification per cell when a block of rows has been swapped.
  if (fc != nullptr) fc->cellsReplaced(book_, sheetIndex_, row1, 0, row2, xlsLastColumn());
}

void xlsSheet::notifyCellPrepared(int32_t row, int32_t col) {
  if (temporary_ || book_ == nullptr || book_->isAuxiliary() || book_->getBookSet() == nullptr) return;
  xlsFormulaContext* fc = book_->getBookSet()->peekFormulaContext();
  if (fc != nullptr) fc->cellPrepared(book_, sheetIndex_, row, col);
}

void xlsSheet::notifyCellChanged(int32_t row, int32_t col) {
  if (temporary_ || book_ == nullptr || book_->isAuxiliary() || book_->getBookSet() == nullptr)
    return;
  xlsFormulaContext* fc = book_->getBookSet()->peekFormulaContext();
  if (fc == nullptr) return;
  // A workbook being read is computed as a whole once it is in.
  if (book_->loading != 0) {
    fc->workbookChanged(book_);
  } else {
    fc->cellChanged(book_, sheetIndex_, row, col);
  }
}

// ---- merged cells ----

void xlsSheet::addMergedRanges(const xlsRange& range) { merged_.add(new xlsRange(range)); }

int32_t xlsSheet::removeMergedRange(const xlsRange* range) { return merged_.remove(range); }

void xlsSheet::unmergeIntersecting(int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  unmergeIntersecting(row1, col1, row2, col2, false);
}

void xlsSheet::unmergeIntersecting(int32_t row1, int32_t col1, int32_t row2, int32_t col2, bool spreadFormat) {
  // Runs from the end because each removal shortens the list.
  for (int32_t i = merged_.count() - 1; i >= 0; --i) {
    const xlsRange* r = merged_.at(i);
    if (r == nullptr || !r->intersects(row1, col1, row2, col2)) continue;
    if (spreadFormat) {
      // The area is copied because applying the format may alter the merged table and leave r
      // pointing at a range that is gone. For the same reason r is fetched again afterwards and
      // tested for null.
      const xlsRange area = *r;
      xlsFormatBuilder builder(this, area.row1, area.col1, area.row2, area.col2);
      builder.resetChanges();
      builder.setHAlign(0);
      builder.setVAlign(1);
      builder.applyToRange(this, area.row1, area.col1, area.row2, area.col2, true);
      r = merged_.at(i);
      if (r == nullptr) continue;
    }
    merged_.remove(r);
  }
}

bool xlsSheet::copyRangeToMatrix(int32_t row1, int32_t col1, int32_t row2, int32_t col2,
                                 xlsValueMatrix* matrix) const {
  if (matrix == nullptr || row1 < 0 || col1 < 0 || row2 < row1 || col2 < col1) return false;
  // 64-bit arithmetic keeps the product from wrapping, so a huge request is refused by the limit
  // test. On false the matrix has not been resized.
  const int64_t rows = int64_t{row2} - row1 + 1, cols = int64_t{col2} - col1 + 1;
  if (rows * cols > kMaxMatrixCells) return false;
  matrix->resize(static_cast<int32_t>(rows), static_cast<int32_t>(cols));
  for (int32_t r = 0; r < rows; ++r) {
    // Positions without a cell are written as empty values, so nothing from an earlier use of the
    // matrix shows through.
    for (int32_t c = 0; c < cols; ++c) visitCell(row1 + r, col1 + c, matrix->at(r, c));
  }
  return true;
}

// ---- row and column records ----

int32_t xlsSheet::getRowHeight(int32_t row) const {
  const xlsRowColInfo* r = getRowInfo(row);
  // A hidden row reports 0 although its record may still hold a size. Code that needs the stored
  // size has to read the record.
  return (r == nullptr || r->hidden) ? 0 : r->size;
}

int32_t xlsSheet::getColumnWidth(int32_t col) const {
  const xlsRowColInfo* r = getColumnInfo(col);
  return (r == nullptr || r->hidden) ? 0 : r->size;
}

bool xlsSheet::isRowHidden(int32_t row) const {
  const xlsRowColInfo* r = getRowInfo(row);
  // A height of 0 counts as hidden even without the flag. An index without a record is taken as
  // visible.
  return r != nullptr && (r->hidden != 0 || r->size == 0);
}

bool xlsSheet::isColumnHidden(int32_t col) const {
  const xlsRowColInfo* r = getColumnInfo(col);
  return r != nullptr && (r->hidden != 0 || r->size == 0);
}

void xlsSheet::setRowRecords(int32_t first, int32_t last, uint8_t defaultSizeFlag, uint8_t defaultByte, int32_t size,
                             int32_t formatIndex, uint8_t outlineLevel, uint8_t collapsed, uint8_t hiddenFlag) {
  // Counts as a modification of the book but redraws nothing, unlike setRowHeights(). A caller
  // that wants the views updated must notify them itself.
  if (book_ != nullptr) ++book_->modificationCounter;
  rowInfo_->setRecords(first, last, defaultSizeFlag, defaultByte, size, formatIndex, outlineLevel, collapsed,
                       hiddenFlag);
}

void xlsSheet::setColumnRecords(int32_t first, int32_t last, uint8_t defaultSizeFlag, int32_t size,
                                int32_t formatIndex, uint8_t outlineLevel, uint8_t collapsed, uint8_t hiddenFlag) {
  if (book_ != nullptr) ++book_->modificationCounter;
  colInfo_->setRecords(first, last, defaultSizeFlag, 0, size, formatIndex, outlineLevel, collapsed, hiddenFlag);
}

void xlsSheet::setColumnWidths(int32_t first, int32_t last, int32_t width, uint8_t flag) {
  for (int32_t r = 0; r < getCount(); ++r) {
    xlsRow* row = getRow(r);
    if (row == nullptr) continue;
    // Only the cells in the resized columns are marked for measuring again. The upper end is cut
    // to the row's own length, since rows differ in how many slots they have.
    for (int32_t c = std::max(0, first); c <= std::min(last, row->getCount() - 1); ++c) {
      if (row->cellAt(c) != nullptr) row->cellAt(c)->measureFlag = 1;
    }
  }
  colInfo_->setSize(first, last, width, flag);
  if (book_ != nullptr) ++book_->modificationCounter;
  xlsNotifySheetChanged(this, false, false, false);
}

void xlsSheet::setRowHeights(int32_t first, int32_t last, int32_t height, uint8_t flag) {
  for (int32_t r = 0; r < getCount(); ++r) {
    xlsRow* row = getRow(r);
    if (row == nullptr) continue;
    for (int32_t c = 0; c < row->getCount(); ++c) {
      if (row->cellAt(c) != nullptr) row->cellAt(c)->measureFlag = 1;
    }
  }
  rowInfo_->setSize(first, last, height, flag);
  if (book_ != nullptr) ++book_->modificationCounter;
  xlsNotifySheetChanged(this, false, false, false);
}

void xlsSheet::setColumnsHidden(int32_t first, int32_t last, bool hiddenFlag) {
  colInfo_->hide(first, last, hiddenFlag);
  if (book_ != nullptr) ++book_->modificationCounter;
  xlsNotifySheetChanged(this, false, false, false);
}

void xlsSheet::setRowsHidden(int32_t first, int32_t last, bool hiddenFlag) {
  rowInfo_->hide(first, last, hiddenFlag);
  if (book_ != nullptr) ++book_->modificationCounter;
  // Rows shown again: the used rows are the ones to bring up to date.
  xlsNotifySheetChanged(this, false, !hiddenFlag, false);
}

// Works out the format of a position without a cell from its row and column records. The result
// may point into the sheet's own cache, where the next call with the same slot and another pair of
// formats overwrites it. Callers holding several results at once must use different slots, 0 to 2;
// other values fall back to 0.
const xlsCellFormat* xlsSheet::getEffectiveFormat(int32_t row, int32_t col, int32_t slot) {
  if (book_ == nullptr) return nullptr;
  if (slot < 0 || slot > 2) slot = 0;
  const xlsRowColInfo* ri = getRowInfo(row);
  const xlsRowColInfo* ci = getColumnInfo(col);
  // Index 15 stands for a row or column that sets no format of its own, and a missing record is
  // treated the same way.
  int32_t r = ri == nullptr ? 15 : ri->formatIndex;
  int32_t c = ci == nullptr ? 15 : ci->formatIndex;
  if (c == 15) return book_->getCellFormatAt(r);
  // The higher index wins over the lower. With column 20, a row index of 18 gives the column's
  // format, while 30 leads to the merge below. Row index 22 yields to the column on a large grid,
  // but on a small one it is merged with column 20.
  bool columnWins = book_->isLargeGrid() ? (r == 22 || r == 15 || r <= c) : (r == 15 || r <= c);
  if (columnWins) return book_->getCellFormatAt(c);
  const xlsCellFormat* rowFormat = book_->getCellFormatAt(r);
  const xlsCellFormat* colFormat = book_->getCellFormatAt(c);
  if (rowFormat == nullptr || colFormat == nullptr) return colFormat != nullptr ? colFormat : rowFormat;
  // The cache is keyed by the two format pointers, so neighbouring positions with the same row and
  // column formats skip the merge.
  if (mergedColKeys_[slot] == colFormat && mergedRowKeys_[slot] == rowFormat) return &mergedFormats_[slot];
  // The column's format is the base and the row's is merged over it; reversing the two would
  // change which side prevails.
  mergedFormats_[slot].copyFrom(colFormat, nullptr);
  mergedColKeys_[slot] = colFormat;
  mergedRowKeys_[slot] = rowFormat;
  mergedFormats_[slot].merge(rowFormat);
  mergedFormats_[slot].usedFromFonts = 0;
  mergedFormats_[slot].usedFromFormats = 0;
  return &mergedFormats_[slot];
}

// A cell's own format is final. Row and column formats matter only where there is no cell, or no
// book to look the format up in.
const xlsCellFormat* xlsSheet::getFormatOf(const xlsCellRecord* cell, int32_t row, int32_t col, int32_t slot) {
  if (cell != nullptr && book_ != nullptr) return book_->getCellFormatOf(cell);
  return getEffectiveFormat(row, col, slot);
}

int32_t xlsSheet::getNumberFormatKind(int32_t row, int32_t col) {
  if (book_ == nullptr) return 0;
  xlsCellRecord* cell = getCell(row, col);
  // An existing cell decides alone, even if it has no number format; the result is then 0 and the
  // row and column are not asked.
  if (cell != nullptr) {
    const xlsNumFormat* nf = book_->getNumberFormatOfCell(cell);
    return nf == nullptr ? 0 : nf->getKind();
  }
  const xlsRowColInfo* ci = getColumnInfo(col);
  if (ci != nullptr && ci->formatIndex != 15) {
    const xlsCellFormat* cf = book_->getCellFormatAt(ci->formatIndex);
    // The column counts only if its format really sets a number format. If not, the row decides,
    // with index 15 standing in for a missing row record.
    if (cf != nullptr && cf->numberUsed) {
      const xlsNumFormat* nf = book_->getNumberFormatOf(cf);
      return nf == nullptr ? 0 : nf->getKind();
    }
  }
  const xlsRowColInfo* ri = getRowInfo(row);
  const xlsNumFormat* nf = book_->getNumberFormatOf(book_->getCellFormatAt(ri == nullptr ? 15 : ri->formatIndex));
  return nf == nullptr ? 0 : nf->getKind();
}

void xlsSheet::ensureDefaultStyle() {
  // The value -1 marks a style not yet made, so the format is added to the book only once. All
  // three entries then share its index.
  if (book_ == nullptr || defaultStyle[0] != -1) return;
  xlsCellFormat* f = new xlsCellFormat();
  f->setAll(5, 0, 0, 0, 0, 0, 4095, 2, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0);
  int32_t index = book_->addCellFormat(f);
  defaultStyle[0] = defaultStyle[1] = defaultStyle[2] = index;
}

int32_t xlsSheet::toCharacterWidthUnits(int32_t twips, int32_t digitWidth) {
  // At 96 dpi; a digit width of 0 (no font measured) gives 0.
  rcmetrics metrics;
  metrics.set(nullptr, nullptr, nullptr, 96, 96, digitWidth, false);
  return metrics.convertWidth(twips, false);
}

int32_t xlsSheet::toCharacterWidthUnits(int32_t) const {
  // No measuring device is installed until the sheet painter provides one.
  return toCharacterWidthUnits(0, 0);
}

// ---- formats from other workbooks ----

void xlsSheet::importCellFormat(xlsSheet* sourceSheet, xlsCellRecord* destination, const xlsCellRecord* source) {
  // Brings a cell's format over from another workbook. Font, fill, border and colour numbers mean
  // something only in their own book, so each part is added to this book and the copied format
  // refers to the new numbers.
  if (sourceSheet == nullptr || destination == nullptr || book_ == nullptr || sourceSheet->getBook() == nullptr) return;
  xlsBook* from = sourceSheet->getBook();
  const xlsCellFormat* f = from->getCellFormatOf(source);
  if (f == nullptr) return;
  xlsPalette* fromPalette = from->getPalette();
  xlsPalette* toPalette = book_->getPalette();
  // A palette colour of the source is looked up exactly here, appended when missing.
  auto remap = [fromPalette, toPalette](int32_t slot) -> int32_t {
    // Direct colours and negative values do not refer to a palette and pass unchanged. Only true
    // palette slots are translated through the colour they stand for.
    if ((static_cast<uint32_t>(slot) & kXlsDirectColourMask) != 0 || slot < 0) return slot;
    return toPalette->indexOf(fromPalette->getColor(slot), true);
  };
  xlsCellFormat* copy = static_cast<xlsCellFormat*>(f->clone(nullptr));
  const xlsFont* font = from->getFontAt(f->fontIndex);
  if (font != nullptr) {
    xlsFont* fontCopy = static_cast<xlsFont*>(font->clone(nullptr));
    // Colour index 0 is carried over as it is, without a palette lookup.
    if (fontCopy->colourIndex != 0) fontCopy->colourIndex = static_cast<uint16_t>(remap(fontCopy->colourIndex));
    copy->fontIndex = static_cast<uint16_t>(book_->addFont(fontCopy));
  }
  const xlsCellFill* fill = from->getFillAt(f->fillIndex);
  if (fill != nullptr) copy->fillIndex = book_->addFill(fill->pattern, remap(fill->foreColour), remap(fill->backColour));
  const xlsCellBorder* border = from->getBorderAt(f->borderIndex);
  if (border != nullptr) {
    copy->borderIndex =
        book_->addBorder(border->styles[0], border->styles[1], border->styles[2], border->styles[3], border->diagStyle,
                         static_cast<uint16_t>(remap(border->colours[0])), static_cast<uint16_t>(remap(border->colours[1])),
                         static_cast<uint16_t>(remap(border->colours[2])), static_cast<uint16_t>(remap(border->colours[3])),
                         static_cast<uint16_t>(remap(border->diagColour)), border->diagKind);
  }
  // Added last, because the format must already carry this book's font, fill and border indexes
  // when it is registered.
  int32_t index = book_->addCellFormat(copy);
  destination->setFormatIndex(static_cast<uint16_t>(index));
}

// ---- anchors ----

namespace {
// An inch has 1440 twips, so 300 twips at 96 dpi are 300 * 96 / 1440 = 20 pixels. The product
// needs 64 bits: the far end of a large sheet with rows of 300 lies at 314,572,800 twips, and
// times 96 that exceeds 32 bits.
int32_t twipsToPixels(int64_t twips, int32_t dpi) { return static_cast<int32_t>(twips * dpi / 1440); }
}  // namespace

// Converts an anchor, given as cells plus offsets inside them, to pixels. Offsets are read in one
// of two units: twips for an OOXML sheet when ooxmlOffsets is set, otherwise fractions of the
// cell, 1/256 of its height and 1/1024 of its width. A dpi of 0 or less means 96.
void xlsSheet::anchorToRect(const xlsAnchor& a, xlsPixelRect* out, bool ooxmlOffsets, int32_t dpi) const {
  if (out == nullptr || rowInfo_ == nullptr || colInfo_ == nullptr) return;
  if (dpi <= 0) dpi = 96;
  out->top = twipsToPixels(rowInfo_->positionOf(a.row1), dpi) - 1;
  // The far edges start at the end of the last cell. Subtracting that cell's size further down
  // brings them back to its start, from where the offset counts.
  out->bottom = twipsToPixels(rowInfo_->positionOf(a.row2 + 1), dpi);
  out->left = twipsToPixels(colInfo_->positionOf(a.col1), dpi) - 1;
  out->right = twipsToPixels(colInfo_->positionOf(a.col2 + 1), dpi);
  int32_t h1 = twipsToPixels(rowInfo_->sizeOrZero(a.row1), dpi), h2 = twipsToPixels(rowInfo_->sizeOrZero(a.row2), dpi);
  int32_t w1 = twipsToPixels(colInfo_->sizeOrZero(a.col1), dpi), w2 = twipsToPixels(colInfo_->sizeOrZero(a.col2), dpi);
  if (isOoxml_ && ooxmlOffsets) {
    out->top += twipsToPixels(a.dy1, dpi);
    out->bottom += twipsToPixels(a.dy2, dpi) - h2;
    out->left += twipsToPixels(a.dx1, dpi);
    out->right += twipsToPixels(a.dx2, dpi) - w2;
  } else {
    // Adding half the divisor rounds to the nearest pixel. An offset of 128 in a 20-pixel row
    // gives (2560 + 128) / 256 = 10, half the row.
    out->top += (a.dy1 * h1 + 128) / 256;
    out->bottom += (a.dy2 * h2 + 128) / 256 - h2;
    out->left += (a.dx1 * w1 + 512) >> 10;
    out->right += ((a.dx2 * w2 + 512) >> 10) - w2;
  }
}

// Finds the row or column at a distance in twips and the offset left inside it. With all rows at
// 300, position 1000 lies in row 3 with 100 left. The raw offset is 100; scaled to 256 it is (150
// + 25600) / 300 = 85.
void xlsSheet::positionToIndex(const xlsRowColInfoList* list, int64_t position, int32_t scale, int32_t* index,
                               int32_t* offset, bool raw) {
  if (list == nullptr || index == nullptr || offset == nullptr) return;
  int64_t sum = 0;
  int32_t i = 0;
  int32_t size = 0;
  // Whole runs are skipped at once; inside the run the index is computed.
  while (i <= list->maxIndex) {
    const xlsRowColInfo* run = list->lookup(i);
    if (run == nullptr) break;
    // Hidden lines take no space, so a hidden run is stepped over and no position can land in it.
    // That also keeps the division below from dividing by zero.
    int32_t each = run->hidden ? 0 : run->size;
    int64_t runLength = static_cast<int64_t>(run->last) - i + 1;
    if (each > 0 && sum + each * runLength > position) {
      int64_t steps = (position - sum) / each;
      i += static_cast<int32_t>(steps);
      sum += steps * each;
      size = each;
      break;
    }
    sum += each * runLength;
    // Continuing behind the run's last index means the loop runs once per run and not once per
    // row.
    i = run->last + 1;
  }
  int64_t rest = position - sum;
  *index = i;
  // A size of 0 means the position lies past the last line or the records ended. The remaining
  // distance is then returned unscaled.
  if (!raw && size != 0) {
    *offset = static_cast<int32_t>((size / 2 + scale * rest) / size);
  } else {
    *offset = static_cast<int32_t>(rest);
  }
}

// Turns a pixel rectangle into an anchor, using 256 parts per row and 1024 per column, or plain
// twips when raw is set. At 96 dpi a top of 30 pixels is 450 twips; with rows of 300 that is row 1
// with 150 left, stored as 128, half a row.
void xlsSheet::rectToAnchor(xlsAnchor* a, int32_t left, int32_t top, int32_t right, int32_t bottom, bool raw,
                            int32_t dpi) const {
  if (a == nullptr) return;
  if (dpi <= 0) dpi = 96;
  auto toTwips = [dpi](int32_t v) { return static_cast<int64_t>(v) * 1440 / dpi; };
  int32_t off = 0;
  positionToIndex(rowInfo_, toTwips(top), 256, &a->row1, &off, raw);
  a->dy1 = static_cast<int16_t>(off);
  positionToIndex(rowInfo_, toTwips(bottom), 256, &a->row2, &off, raw);
  a->dy2 = static_cast<int16_t>(off);
  positionToIndex(colInfo_, toTwips(left), 1024, &a->col1, &off, raw);
  a->dx1 = static_cast<int16_t>(off);
  positionToIndex(colInfo_, toTwips(right), 1024, &a->col2, &off, raw);
  a->dx2 = static_cast<int16_t>(off);
}

// ---- cell texts ----

int32_t xlsSheet::getCellKind(int32_t row, int32_t col) {
  if (row < 0 || col < 0) return 0;
  // Any position in a merged area answers for the area's top-left cell, which holds its content.
  if (const xlsRange* area = getMergedRange(row, col)) {
    row = std::min(area->row1, area->row2);
    col = std::min(area->col1, area->col2);
  }
  const xlsCellRecord* cell = getCell(row, col);
  if (cell == nullptr) return 0;
  const int32_t kind = cell->getType();
  if (kind < 1 || kind > 4) return 0;
  // The sign tells formulas from constants: a constant of kind 1 gives 1, a formula with such a
  // result gives -1. Zero means no usable content.
  return cell->isFormula() ? -kind : kind;
}

// Column letters are a base-26 number without a zero digit, hence the v - 1 in both steps. Column
// 27 gives v = 28: 27 % 26 = 1 is B, then v = 1 gives A, and written backwards that is AB. Seven
// letters cover every 32-bit index, so the buffer of eight suffices.
void xlsSheet::appendColumnLetters(int32_t col, xlsTextBuffer* out) {
  if (out == nullptr || col < 0) return;
  uint16_t letters[8];
  int32_t n = 0;
  int64_t v = static_cast<int64_t>(col) + 1;
  while (v > 0 && n < 8) {
    int64_t d = (v - 1) % 26;
    letters[n++] = static_cast<uint16_t>('A' + d);
    v = (v - 1) / 26;
  }
  while (n > 0) out->appendUnit(letters[--n]);
}

// Writes a trend formula for the cell at the zero-based row and col, based on the cells between
// the range's start, or its end when filling backwards, and that cell. The number k is the cell's
// place in the series, counted from that same side.
void xlsSheet::buildTrendFormula(const xlsRange& range, xlsTextBuffer* out, bool vertical, bool forward, int32_t col,
                                 int32_t row) {
  if (out == nullptr) return;
  out->appendAscii("=trend(");
  int32_t k;
  auto ref = [out](int32_t c, int32_t r1based) {
    appendColumnLetters(c, out);
    out->appendInt(r1based);
  };
  if (vertical && forward) {
    // Rows are written one-based, so the plain zero-based row names the cell just above the
    // target. For a range from row 0 and a target in column 0, row 3, the text is
    // =trend(A1:A3,,4,true).
    ref(col, range.row1 + 1);
    out->appendUnit(':');
    ref(col, row);
    k = row - range.row1 + 1;
  } else if (!vertical && forward) {
    ref(range.col1, row + 1);
    out->appendUnit(':');
    ref(col - 1, row + 1);
    k = col - range.col1 + 1;
  } else if (vertical) {
    // Filling upwards, the reference starts at the far end and stops just below the target. With
    // the range ending at row 5 and the target in row 2 it is A6:A4, and k is 5 - 2 + 1 = 4.
    ref(col, range.row2 + 1);
    out->appendUnit(':');
    ref(col, row + 2);
    k = range.row2 - row + 1;
  } else {
    ref(range.col2, row + 1);
    out->appendUnit(':');
    ref(col + 1, row + 1);
    k = range.col2 - col + 1;
  }
  out->appendAscii(",,");
  out->appendInt(k);
  out->appendAscii(",true)");
}

// Recognises the braced form that getEditText() produces for array formulas. The closing brace is
// not checked.
bool xlsSheet::isArrayFormulaText(const KrString& text) {
  return text.length() >= 2 && text.at(0).unicode() == '{' && text.at(1).unicode() == '=';
}

void xlsSheet::importMultibyteText(const char* bytes, int32_t length, KrString* out) {
  if (out == nullptr || bytes == nullptr || length < 1) return;
  std::vector<uint16_t> units(static_cast<size_t>(length) + 1, 0);
  auto convert = [&](int32_t codePage) {
    return KrMultiByteToWideChar(codePage, bytes, length, units.data(), length + 1);
  };
  // UTF-8 first; bytes that are no UTF-8 from their start are text of the
  // system code page, and failing that Korean double-byte text.
  int32_t n = convert(kKrCodePageUtf8);
  if (n <= 0) n = convert(0);
  if (n <= 0) {
    n = convert(949);
    if (n > 0) out->setUnicodeCodes(units.data(), n);
    return;
  }
  xlsTextBuffer b;
  b.appendString(*out);
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t u = units[static_cast<size_t>(i)];
    // Only the CR of a CR LF pair is dropped; a lone CR stays. Tabs become blanks, so "a", CR LF,
    // "b", tab, "c" arrives as two lines with "b c" in the second.
    if (u == '\r' && i + 1 < n && units[static_cast<size_t>(i) + 1] == '\n') continue;
    b.appendUnit(u == '\t' ? ' ' : u);
  }
  *out = b.toString();
}

// Gives the text as the cell shows it, through its number format. Returns 0 with an empty output
// when there is no cell. A covered position of a merged area is not redirected to the top-left
// cell.
int32_t xlsSheet::getFormattedText(int32_t row, int32_t col, xlsFormattedText* out) {
  if (out == nullptr) return 0;
  out->clear();
  xlsCellRecord* cell = getCell(row, col);
  if (cell == nullptr) return 0;
  // A formula's stored result may be out of date, so the book is calculated before the value is
  // read. For constants that step is skipped.
  if (cell->isFormula() && book_ != nullptr) book_->recalculate(true);
  xlsNumFormat* nf = book_ == nullptr ? nullptr : book_->getNumberFormatOfCell(cell);
  xlsNumFormatContext* context = book_ == nullptr ? nullptr : book_->getNumFormatContext();
  if (nf != nullptr) return nf->formatValue(context, cell, out);
  cell->convertToText(out, context);
  return 1;
}

// Like getFormattedText(), but ignores the number format and gives the bare value.
void xlsSheet::getPlainText(int32_t row, int32_t col, xlsTextBuffer* out) {
  if (out == nullptr) return;
  out->clear();
  xlsCellRecord* cell = getCell(row, col);
  if (cell == nullptr) return;
  if (cell->isFormula() && book_ != nullptr) book_->recalculate(true);
  cell->convertToText(out, book_ == nullptr ? nullptr : book_->getNumFormatContext());
}

KrString xlsSheet::getPlainTextString(int32_t row, int32_t col) {
  // The shared buffer is also used by the formula and edit text getters, so a pointer into it must
  // not be kept across these calls.
  getPlainText(row, col, &textBuffer_);
  return textBuffer_.toString();
}

namespace {
// "=" and the formula, inside braces for an array formula when asked; false
// (out empty) when the formula cannot be written out.
bool FormulaEditText(xlsSheet* sheet, const xlsCellRecord* cell, int32_t row, int32_t col, bool withArrayBraces,
                     xlsTextBuffer* out) {
  out->appendUnit('=');
  if (!sheet->getFormulaText(cell, row, col, 1, out)) {
    // The equals sign is already in the buffer at this point, so it has to be cleared for the
    // caller to try another form of text.
    out->clear();
    return false;
  }
  // The cast holds because getFormulaText() succeeds only for a formula cell. The braces go around
  // the whole text, turning =SUM(A1) into {=SUM(A1)}.
  if (withArrayBraces && static_cast<const xlsFormulaCell*>(cell)->isArrayCell()) {
    out->insertUnit('{', 0);
    out->appendUnit('}');
  }
  return true;
}
}  // namespace

// Appends the formula without its equals sign, so callers clear the buffer themselves. False means
// nothing was appended: no formula, no formula context, or a formula that gives no text.
bool xlsSheet::getFormulaText(const xlsCellRecord* cell, int32_t row, int32_t col, int32_t flag,
                              xlsTextBuffer* out) {
  xlsFormulaContext* context = book_ != nullptr ? book_->getFormulaContext() : nullptr;
  const auto* formula = cell != nullptr && cell->isFormula() ? dynamic_cast<const xlsFormula*>(cell->getFormula()) : nullptr;
  if (context == nullptr || formula == nullptr || out == nullptr) return false;
  // Every cell of an array formula shows the formula of its first cell.
  const auto* formulaCell = static_cast<const xlsFormulaCell*>(cell);
  if (formulaCell->isArrayCell()) {
    // Relative references depend on where the formula is read from, so the first cell's position
    // is used for every cell of the array.
    row = formulaCell->getArrayRange()[0];
    col = formulaCell->getArrayRange()[1];
  }
  // Only the low byte of flag counts: 0x100 acts like 0.
  const std::string text = context->formulaToText(formula, row, col, (flag & 0xFF) != 0);
  if (text.empty()) return false;
  // The formula engine delivers UTF-8, which is code page 65001.
  out->appendString(KrString::fromCodePage(65001, text.c_str()));
  return true;
}

KrString xlsSheet::getFormulaTextString(int32_t row, int32_t col, int32_t flag) {
  textBuffer_.clear();
  if (!getFormulaText(getCell(row, col), row, col, flag, &textBuffer_)) return KrString();
  return textBuffer_.toString();
}

KrString xlsSheet::getEditTextString(int32_t row, int32_t col) {
  getEditText(row, col, &textBuffer_, true);
  return textBuffer_.toString();
}

// Builds the text put into the editor, trying in turn the stored source text, the formula, the
// string, and a number in percent or date form. Whatever still leaves the output empty is
// converted plainly. The edit flag is cleared for the duration and restored at the end.
void xlsSheet::getEditText(int32_t row, int32_t col, xlsTextBuffer* out, bool withArrayBraces) {
  if (out == nullptr) return;
  uint8_t saved = editFlag_;
  editFlag_ = 0;
  out->clear();
  xlsCellRecord* cell = getCell(row, col);
  if (cell != nullptr && book_ != nullptr) {
    const xlsCellFormat* fmt = book_->getCellFormatOf(cell);
    // A format marked hidden conceals the content only while the sheet is protected; the output
    // then stays empty.
    bool hide = fmt != nullptr && fmt->hidden && isProtected();
    if (!hide) {
      if (cell->hasSourceText()) {
        out->appendUnit('=');
        out->appendString(*cell->getSourceText());
      } else if (cell->isFormula() && FormulaEditText(this, cell, row, col, withArrayBraces, out)) {
        // The formula as the formula engine writes it out.
      } else if (cell->isString() && cell->getText() != nullptr) {
        // The apostrophe is written back so that the entry is taken as text again when the edit
        // ends.
        if (fmt != nullptr && fmt->prefix) out->appendUnit('\'');
        out->append(cell->getText());
      } else if (cell->isNumber()) {
        xlsNumFormat* nf = book_->getNumberFormatOf(fmt);
        xlsNumFormatContext* context = book_->getNumFormatContext();
        if (nf != nullptr && !nf->hasDateOrTime() && nf->getKind() == 6) {
          // Percentages are edited as their percent value, without the sign.
          const double v = cell->getNumber();
          xlsFormattedText plain;
          xlsWritePlainNumber(context, v, true, &plain);
          const uint16_t separator = xlsNumberFormatTable::instance()->decimalSeparator();
          bool fraction = false;
          for (int32_t i = 1; i < plain.getLength() && !fraction; ++i) fraction = plain.units()[i] == separator;
          xlsFormattedText scratch;
          // Built-in format 9 is 0%, which suits whole values: 2 becomes 200% and loses its sign
          // below. It would round a fraction, so 0.125 is multiplied instead and appears as 12.5.
          xlsNumFormat* percent = fraction ? nullptr : book_->getNumberFormatAt(9);
          if (percent != nullptr) {
            if (percent->formatValue(context, cell, &scratch)) {
              out->append(&scratch);
              if (out->getLength() > 0) out->removeLast();
            }
          } else {
            xlsWritePlainNumber(context, v * 100, true, &scratch);
            out->append(&scratch);
          }
        } else if (nf != nullptr && nf->hasDateOrTime()) {
          double v = cell->getNumber();
          xlsFormattedText scratch;
          // The date is also written for a time-only format once the value reaches 1; otherwise
          // editing would lose the days. A value of 1.5 shows date and time, 0.5 the time alone.
          if (nf->hasDate() || v >= 1.0) {
            xlsNumFormat* shortDate = book_->getNumberFormatAt(14);
            if (shortDate != nullptr && shortDate->formatValue(context, cell, &scratch)) out->append(&scratch);
          }
          if (nf->hasTime() && xlsDateTime::isValidSerial(v)) {
            xlsNumFormat* timeFormat = book_->getNumberFormatAt(19);
            if (timeFormat != nullptr && timeFormat->formatValue(context, cell, &scratch)) {
              // The blank separates the time from a date and is left out when the time stands
              // alone.
              if (out->getLength() > 0) out->appendUnit(' ');
              out->append(&scratch);
            }
          }
        }
      }
      // Catches the remaining cases, such as booleans, errors, plain numbers and formulas that
      // could not be written out.
      if (out->getLength() == 0) cell->convertToText(out, book_->getNumFormatContext());
    }
  }
  editFlag_ = saved;
}

// Maps the cell's type to fixed codes, negated for formulas, with merged positions answering for
// their top-left cell. A missing cell gives 0, and so does a formula with an empty result.
int32_t xlsSheet::getCellTypeCode(int32_t row, int32_t col) {
  const xlsRange* m = getMergedRange(row, col);
  xlsCellRecord* cell = m != nullptr ? getCell(m->row1, m->col1) : getCell(row, col);
  if (cell == nullptr) return 0;
  int32_t code = 0;
  switch (cell->getType()) {
    case xlsValue::kNumber: code = 1; break;
    case xlsValue::kText: code = 2; break;
    case xlsValue::kBoolean: code = 3; break;
    case xlsValue::kError: code = 4; break;
    default: code = 0; break;
  }
  return cell->isFormula() ? -code : code;
}

// Tells whether a block shows nothing. Cells that exist only for their format count as blank, and
// so does a block with its rows reversed.
bool xlsSheet::isRangeBlank(int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  if (row1 > row2) return true;
  // Only positions that hold cells can be non-blank.
  for (int32_t r = std::max(0, row1); r <= std::min(row2, getCount() - 1); ++r) {
    xlsRow* row = getRow(r);
    if (row == nullptr) continue;
    for (int32_t c = std::max(0, col1); c <= std::min(col2, row->getCount() - 1); ++c) {
      if (row->cellAt(c) != nullptr && getCellTypeCode(r, c) != 0) return false;
    }
  }
  // Merged areas whose top-left cell lies outside the block.
  for (int32_t i = 0; i < merged_.count(); ++i) {
    const xlsRange* m = merged_.at(i);
    // Needed when the block holds no cell records of its own. With A1:C3 merged and text in A1, a
    // block of just B2 may pass the loop above, yet the area's text shows there.
    if (m != nullptr && m->intersects(row1, col1, row2, col2)) {
      xlsCellRecord* c = getCell(m->row1, m->col1);
      if (c != nullptr && c->getType() != xlsValue::kEmpty) return false;
    }
  }
  return true;
}

// Looks at exactly this position and does not follow merged areas, which walkTextBlock() depends
// on.
bool xlsSheet::hasContent(int32_t row, int32_t col) const {
  xlsCellRecord* c = getCell(row, col);
  return c != nullptr && c->getType() != xlsValue::kEmpty;
}

// Cuts a selection of whole rows or columns down to the part worth writing as text. Returns false
// if nothing remains; the output is assigned even then, so only the return value tells whether it
// can be used.
bool xlsSheet::textBlock(int32_t row1, int32_t col1, int32_t row2, int32_t col2, xlsRange* out) {
  xlsRange block(row1, col1, row2, col2);
  xlsRange used;
  getUsedRange(&used);
  if (block.coversWholeColumns() && block.coversWholeRows()) {
    block.assign(used);
  } else if (block.coversWholeColumns()) {
    // The -1 is both the "not found yet" mark for the loop and, if no cell turns up in these
    // columns, the reversed range that makes the result false.
    block.row2 = -1;
    for (int32_t r = used.row2; r >= 0 && block.row2 < 0; --r) {
      xlsRow* row = getRow(r);
      if (row == nullptr) continue;
      for (int32_t c = block.col1; c <= std::min(block.col2, row->getCount() - 1); ++c) {
        if (row->cellAt(c) != nullptr) {
          block.row2 = r;
          break;
        }
      }
    }
  } else if (block.coversWholeRows()) {
    // The longest of the selected rows sets the width. If none has slots, col2 becomes -1 and the
    // block counts as empty. The selected rows themselves are not cut.
    int32_t longest = 0;
    for (int32_t r = block.row1; r <= std::min(block.row2, used.row2); ++r) {
      xlsRow* row = getRow(r);
      if (row != nullptr) longest = std::max(longest, row->getCount());
    }
    block.col1 = 0;
    block.col2 = longest - 1;
  }
  out->assign(block);
  return !(block.row1 < 0 || block.col1 < 0 || block.row1 > block.row2 || block.col1 > block.col2);
}

// Drives both text exports: it calls cell for each text column and endRow after each written row.
// Merged areas spanning columns give one call, and rows taken up by an area at the right edge can
// be left out. The block must come from a successful textBlock().
void xlsSheet::walkTextBlock(const xlsRange& block, const std::function<void(int32_t, int32_t)>& cell,
                             const std::function<void()>& endRow) {
  // The row shows nothing of its own: its positions lie in merged areas
  // that start above it or hold nothing.
  auto nothingOfItsOwn = [&](int32_t r) {
    for (int32_t c = block.col1; c <= block.col2; ++c) {
      const xlsRange* m = getMergedRange(r, c);
      // Content under an area that began in an earlier row does not count, because that area was
      // already written with its first row.
      if ((m == nullptr || m->row1 >= r) && hasContent(r, c)) return false;
      if (m != nullptr) c = std::max(c, m->col2);
    }
    return true;
  };
  for (int32_t r = block.row1; r <= block.row2; ++r) {
    for (int32_t c = block.col1; c <= block.col2; ++c) {
      cell(r, c);
      // A merged area is one cell of the text.
      if (const xlsRange* m = getMergedRange(r, c)) c = std::max(c, m->col2);
    }
    endRow();
    // The rows an area at the row's end spans go with it, as far as
    // leaving them out loses no text.
    if (const xlsRange* m = getMergedRange(r, block.col2)) {
      const int32_t last = std::min(m->row2, block.row2);
      while (r < last && nothingOfItsOwn(r + 1)) ++r;
    }
  }
}

// Appends the block as tab-separated lines. Each row ends with a line feed, the last included, so
// two rows of two cells give a, tab, b, LF, c, tab, d, LF. The output is not cleared first.
void xlsSheet::rangeToText(int32_t row1, int32_t col1, int32_t row2, int32_t col2, bool raw, xlsTextBuffer* out) {
  xlsRange block;
  if (out == nullptr || !textBlock(row1, col1, row2, col2, &block)) return;
  xlsFormattedText cellText;
  int32_t first = block.col1;
  walkTextBlock(
      block,
      [&](int32_t r, int32_t c) {
        // The tab goes in front of each cell but the row's first, so no tab is left hanging at the
        // end of a line.
        if (c > first) out->appendUnit('\t');
        if (raw) {
          getPlainText(r, c, &cellText);
        } else {
          getFormattedText(r, c, &cellText);
        }
        out->append(&cellText);
      },
      [&]() { out->appendUnit('\n'); });
}

// The byte version of rangeToText(): one byte per character and CR LF line ends. It appends to the
// vector and leaves it untouched if the block is empty.
void xlsSheet::rangeToTextBytes(int32_t row1, int32_t col1, int32_t row2, int32_t col2, bool raw,
                                std::vector<uint8_t>* out) {
  xlsRange block;
  if (out == nullptr || !textBlock(row1, col1, row2, col2, &block)) return;
  xlsFormattedText cellText;
  const int32_t first = block.col1;
  walkTextBlock(
      block,
      [&](int32_t r, int32_t c) {
        if (c > first) out->push_back('\t');
        if (raw) {
          getPlainText(r, c, &cellText);
        } else {
          getFormattedText(r, c, &cellText);
        }
        // A unit past Latin-1 has no byte of its own; a NUL would cut the text.
        for (int32_t i = 0; i < cellText.getLength(); ++i) {
          const uint16_t u = cellText.units()[i];
          out->push_back(u > 0xFF ? static_cast<uint8_t>('?') : static_cast<uint8_t>(u));
        }
      },
      [&]() {
        out->push_back('\r');
        out->push_back('\n');
      });
}

void xlsSheet::getFormulaErrorInfo(const xlsRange& range, const xlsPixelRect& cellRect,
                                   xlsFormulaErrorInfo* out) {
  if (out == nullptr) return;
  // Type 0 means no error to show. The rectangle is filled in only for an error, so callers must
  // check the type first.
  out->type = 0;
  if (range.row1 != range.row2 || range.col1 != range.col2) return;
  const xlsCellRecord* cell = getCell(range.row1, range.col1);
  if (cell == nullptr || !cell->isFormula() || !cell->isError()) return;
  // An error cell carries its error code as its number.
  out->type = static_cast<int16_t>(cell->getNumber());
  // A 22-pixel square at the cell's top-right corner.
  out->indicatorRect.left = cellRect.right;
  out->indicatorRect.top = cellRect.top;
  // For a cell whose right edge is 100 and top is 40, the square spans 100 to 122 across and 40 to
  // 62 down.
  out->indicatorRect.right = cellRect.right + 22;
  out->indicatorRect.bottom = cellRect.top + 22;
}

// Recognises text that should act as a web link by its prefix alone. Letter case matters: only the
// spellings listed below match, so a mixed form such as hTTp fails. The text ends at its first NUL
// character.
bool xlsSheet::isWebAddress(const KrString& text) {
  int32_t n = 0;
  while (n < text.length() && text.at(n).unicode() != 0) ++n;
  if (n < 10 || n > 256) return false;
  auto startsWith = [&text, n](const char* p) {
    int32_t len = static_cast<int32_t>(std::strlen(p));
    if (len > n) return false;
    for (int32_t i = 0; i < len; ++i) {
      if (text.at(i).unicode() != static_cast<unsigned char>(p[i])) return false;
    }
    return true;
  };
  int32_t rest = -1;
  static const char* const kSchemes5[] = {"https", "Https", "HTTPS"};
  static const char* const kSchemes4[] = {"http", "Http", "HTTP", "rtsp", "Rtsp", "RTSP"};
  static const char* const kWww[] = {"www.", "WWW.", "Www."};
  for (const char* s : kSchemes5) {
    if (rest < 0 && startsWith(s) && text.at(5).unicode() == ':' && text.at(6).unicode() == '/' &&
        text.at(7).unicode() == '/')
      rest = 8;
  }
  for (const char* s : kSchemes4) {
    if (rest < 0 && startsWith(s) && text.at(4).unicode() == ':' && text.at(5).unicode() == '/' &&
        text.at(6).unicode() == '/')
      rest = 7;
  }
  for (const char* s : kWww) {
    if (rest < 0 && startsWith(s)) rest = 4;
  }
  if (rest < 0) return false;
  for (int32_t i = rest; i < n; ++i) {
    // An @ after the prefix rules the text out as a web address.
    if (text.at(i).unicode() == '@') return false;
  }
  return true;
}

// Accepts digits with a few separators: ( or + only at the start, ) anywhere but at the end, -
// anywhere between, and ~. Any other character, a blank included, rejects the text, and the last
// character must be a digit.
bool xlsSheet::isPhoneNumber(const KrString& text, bool requireSeparator) {
  int32_t n = text.length();
  if (n < 5 || n > 256) return false;
  int32_t digits = 0, dashes = 0, firstDash = -1, secondDash = -1;
  bool separator = false;
  for (int32_t i = 0; i < n; ++i) {
    uint16_t u = text.at(i).unicode();
    if (u >= '0' && u <= '9') {
      ++digits;
    } else if ((u == '(' || u == '+') && i == 0) {
    } else if (u == ')') {
    } else if (u == '-' && i > 0) {
      // Only dashes and tildes count as separators. A number with just a leading + or parentheses
      // fails when requireSeparator is set.
      separator = true;
      if (dashes == 0) firstDash = i;
      if (dashes == 1) secondDash = i;
      ++dashes;
    } else if (u == '~') {
      separator = true;
    } else {
      return false;
    }
  }
  uint16_t last = text.at(n - 1).unicode();
  if (last < '0' || last > '9') return false;
  if (requireSeparator && !separator) return false;
  // Eight digits with dashes after the fourth and sixth, or after the second and fourth, look like
  // a date and are refused. So 1234-56-78 and 12-34-5678 fail, while 123-456-78 passes.
  if (digits == 8 && n == 10 && dashes == 2 &&
      ((firstDash == 4 && secondDash == 7) || (firstDash == 2 && secondDash == 5)))
    return false;
  return true;
}


