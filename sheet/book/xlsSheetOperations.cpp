#include "sheet/book/xlsSheetOperations.h"

#include "sheet/frame/xlsFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormulaContext.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/book/xlsBook.h"
#include "sheet/notes/xlsComment.h"
#include "sheet/book/xlsCondFormat.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetMemory.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/book/xlsSheetObjFactory.h"
#include "sheet/book/xlsSheetObjIterator.h"
#include "sheet/base/xlsSheetProperties.h"
#include "sheet/ranges/xlsRefList.h"

namespace {

xlsSheetChangeHook g_changeHook = nullptr;
xlsObjectChangeHook g_objectHook = nullptr;
xlsSheetOperationHook g_operationHook = nullptr;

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

// Charts are the objects that show cells and read them again on request.
bool Refreshable(const xlsSheetObj* o) { return o != nullptr && o->isChart(); }
void Refresh(xlsSheetObj* o) { static_cast<xlsChartFrame*>(o)->refresh(); }

bool Touches(const xlsSheetObj* o, const xlsRange& range) {
  xlsRange block(o->anchor.row1, o->anchor.col1, o->anchor.row2, o->anchor.col2);
  block.normalise();
  return !block.isInvalid() && block.intersects(range);
}

// Some position of the block holds no cell (its format then comes from the
// row and column records).
bool HasEmptyPosition(const xlsSheet* sheet, int32_t row1, int32_t col1, int32_t row2,
                      int32_t col2) {
  if (row2 >= sheet->getCount()) return true;
  for (int32_t r = row1; r <= row2; ++r) {
    const xlsRow* row = sheet->getRow(r);
    if (row == nullptr || col2 >= row->getCount()) return true;
    for (int32_t c = col1; c <= col2; ++c)
      if (row->cellAt(c) == nullptr) return true;
  }
  return false;
}

// The end of the record run from index on, cut at last.
int32_t RunEnd(const xlsRowColInfoList* list, int32_t index, int32_t last) {
  const xlsRowColInfo* run = list == nullptr ? nullptr : list->lookup(index);
  if (run == nullptr || run->last < index) return last;
  return std::min(run->last, last);
}

bool LockedPositionWithoutCell(xlsSheet* sheet, const xlsRange& block) {
  // One format per pair of row and column runs.
  for (int32_t r = block.row1; r <= block.row2;) {
    const int32_t rEnd = RunEnd(sheet->getRowInfoList(), r, block.row2);
    for (int32_t c = block.col1; c <= block.col2;) {
      const int32_t cEnd = RunEnd(sheet->getColumnInfoList(), c, block.col2);
      const xlsCellFormat* f = sheet->getEffectiveFormat(r, c, 0);
      if (f != nullptr && f->locked != 0 && HasEmptyPosition(sheet, r, c, rEnd, cEnd)) return true;
      c = cEnd + 1;
    }
    r = rEnd + 1;
  }
  return false;
}

}  // namespace

void xlsSetSheetChangeHook(xlsSheetChangeHook hook) { g_changeHook = hook; }
void xlsSendSheetChange(xlsSheet* sheet, int32_t code, int32_t subcode, int32_t row1, int32_t col1,
                        int32_t row2, int32_t col2) {
  Send(sheet, code, subcode, row1, col1, row2, col2);
}
void xlsSetObjectChangeHook(xlsObjectChangeHook hook) { g_objectHook = hook; }
void xlsSetSheetOperationHook(xlsSheetOperationHook hook) { g_operationHook = hook; }

void xlsNotifyRowsChanged(xlsSheet* sheet, int32_t first, int32_t last, bool flag, bool remember) {
  if (sheet == nullptr) return;
  if (remember) sheet->setPendingRowHeights(first, last);
  CountModification(sheet);
  Send(sheet, xlsSheetChange::kRowsChanged, flag ? 19 : 3, first, 0, last, xlsLastColumn());
}

void xlsNotifySheetChanged(xlsSheet* sheet, bool structural, bool recomputeDirtyRows,
                           bool countChange) {
  if (sheet == nullptr) return;
  if (recomputeDirtyRows) {
    xlsRange used;
    sheet->getUsedRange(&used);
    sheet->setPendingRowHeights(used.row1, used.row2);
  }
  if (countChange) CountModification(sheet);
  if (structural)
    Send(sheet, xlsSheetChange::kStructureChanged, 128, xlsLastRow(), xlsLastColumn(), -2, -2);
  else
    Send(sheet, xlsSheetChange::kSheetChanged, 0, xlsLastRow(), xlsLastColumn(), -2, -2);
}

void xlsSetDirtyRows(xlsSheet* sheet, int32_t first, int32_t last) {
  if (sheet == nullptr) return;
  sheet->setPendingRowHeights(first, last);
}

void xlsNotifyObjectChanged(xlsSheet* sheet, xlsSheetObj* object, int32_t a, int32_t b) {
  if (sheet == nullptr) return;
  CountModification(sheet);
  Send(sheet, xlsSheetChange::kSheetChanged, 0, xlsLastRow(), xlsLastColumn(), -2, -2);
  if (g_objectHook != nullptr) g_objectHook(sheet->getBook(), object, a, b);
}

void xlsNotifySheetOperation(xlsSheet* sheet) {
  if (sheet != nullptr && g_operationHook != nullptr)
    g_operationHook(sheet->getBook(), sheet, 1, 0);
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
  CountModification(sheet);
  if (redraw) Send(sheet, xlsSheetChange::kSheetChanged, 0, xlsLastRow(), xlsLastColumn(), -2, -2);
}

namespace {
// A key cell of a line read out for the sort (an absent cell is empty).
xlsValueKey KeyOf(const xlsCellRecord* cell) { return cell != nullptr ? cell->key() : xlsValueKey(); }

// Two key values: empty ones last whatever the direction, else by value in
// the key's direction (texts caseless); 0 when equal on this key.
int32_t CompareSortKeys(const xlsValueKey& a, const xlsValueKey& b, int16_t key) {
  const bool aEmpty = a.type == xlsValue::kEmpty, bEmpty = b.type == xlsValue::kEmpty;
  if (aEmpty || bEmpty) return aEmpty == bEmpty ? 0 : (aEmpty ? 1 : -1);
  // Two numbers, the common pair, without the general comparison's calls.
  const int32_t r = a.type == xlsValue::kNumber && b.type == xlsValue::kNumber
                        ? CompareNumbers(a.number, b.number)
                        : a.compare(b, true, true);
  return key < 0 ? -r : r;
}

int32_t CompareKeyCells(const xlsCellRecord* first, const xlsCellRecord* second, int16_t key) {
  return CompareSortKeys(KeyOf(first), KeyOf(second), key);
}

// Whether line a comes before line b: by their keys (k of them, key codes
// in `keys`), then by their numbers.
bool LineBefore(const xlsValueKey* a, int32_t lineA, const xlsValueKey* b, int32_t lineB, const int16_t* keys, size_t k) {
  for (size_t j = 0; j < k; ++j) {
    if (keys[j] == 0) continue;
    const int32_t r = CompareSortKeys(a[j], b[j], keys[j]);
    if (r != 0) return r < 0;
  }
  return lineA < lineB;
}

// A number's code: codes compare as unsigned integers as their numbers do
// (-0 is 0). Not for a NaN.
uint64_t NumberCode(double x) {
  if (x == 0) x = 0;
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return (bits >> 63) != 0 ? ~bits : bits | (uint64_t{1} << 63);
}

// The number of a code (NumberCode backwards).
double CodeNumber(uint64_t code) {
  const uint64_t bits = (code >> 63) != 0 ? code & ~(uint64_t{1} << 63) : ~code;
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// The code of an empty key: after every number's, in either direction.
constexpr uint64_t kEmptyCode = ~uint64_t{0};

// A line's code of one key, and its place in the block.
struct CodedLine {
  uint64_t code;
  uint32_t at;
};

constexpr int kDigitBits = 11, kDigits = (64 + kDigitBits - 1) / kDigitBits;
constexpr uint64_t kDigitMask = (uint64_t{1} << kDigitBits) - 1;

// The items in the order of their codes, equal codes in the order they
// had: a least-significant-digit radix sort that leaves out the digits the
// same in every item (`varying` has the bits that differ somewhere; most
// digits of small whole numbers are the same).
void SortByCodes(std::vector<CodedLine>* items, std::vector<CodedLine>* spare, uint64_t varying) {
  const size_t n = items->size();
  int digits[kDigits], m = 0;
  for (int p = 0; p < kDigits; ++p)
    if (((varying >> (p * kDigitBits)) & kDigitMask) != 0) digits[m++] = p;
  if (m == 0) return;
  std::vector<uint32_t> counts(size_t(m) << kDigitBits);
  for (const CodedLine& item : *items)
    for (int d = 0; d < m; ++d)
      ++counts[(size_t(d) << kDigitBits) + ((item.code >> (digits[d] * kDigitBits)) & kDigitMask)];
  spare->resize(n);
  for (int d = 0; d < m; ++d) {
    uint32_t* place = &counts[size_t(d) << kDigitBits];
    uint32_t sum = 0;
    for (size_t x = 0; x <= kDigitMask; ++x) {
      const uint32_t c = place[x];
      place[x] = sum;
      sum += c;
    }
    const int shift = digits[d] * kDigitBits;
    CodedLine* to = spare->data();
    for (const CodedLine& item : *items) to[place[(item.code >> shift) & kDigitMask]++] = item;
    items->swap(*spare);
  }
}

// The lines first .. first + n - 1 in key order from their key codes (k a
// line, `codes`): one stable pass of SortByCodes a key, from the last key
// to the first. False, `order` untouched, when the codes cannot give the
// comparison's order: two different numbers of a key within the
// comparison's tolerance (it counts them equal, and which of them comes
// first then depends on how the lines are compared). Sorted by one key, a
// key's values lie in their order, so that two such numbers lie side by
// side: when a < b < c and c is within tolerance of a, b is within it of
// a or of c as well.
bool SortNumberLines(int32_t first, const std::vector<uint64_t>& codes, const int16_t* keys, size_t k,
                     std::vector<int32_t>* order) {
  const size_t n = order->size();
  std::vector<CodedLine> items(n), spare;
  for (size_t i = 0; i < n; ++i) items[i].at = static_cast<uint32_t>(i);
  for (size_t j = k; j-- > 0;) {
    if (keys[j] == 0) continue;
    const bool down = keys[j] < 0;
    uint64_t any = 0, all = ~uint64_t{0};
    for (CodedLine& item : items) {
      uint64_t code = codes[item.at * k + j];
      if (down && code != kEmptyCode) code = ~code;
      item.code = code;
      any |= code;
      all &= code;
    }
    SortByCodes(&items, &spare, any & ~all);
    for (size_t i = 1; i < n && items[i].code != kEmptyCode; ++i) {
      const uint64_t x = items[i - 1].code, y = items[i].code;
      if (x == y) continue;
      const double a = CodeNumber(down ? ~x : x), b = CodeNumber(down ? ~y : y);
      if (CompareNumbers(a, b) == 0 || CompareNumbers(b, a) == 0) return false;
    }
  }
  for (size_t i = 0; i < n; ++i) (*order)[i] = first + static_cast<int32_t>(items[i].at);
  return true;
}

// The key values of a block's lines, read out once: as number codes while
// every value is a number or empty (what the radix sort reads, in half the
// memory of the values), as the values themselves from the first that is
// not on.
class LineKeys {
 public:
  LineKeys(size_t count, bool coded) : coded_(coded) {
    if (coded) {
      codes_.resize(count);
    } else {
      values_.resize(count);
    }
  }
  void put(size_t at, const xlsValueKey& v) {
    if (coded_) {
      if (v.type == xlsValue::kEmpty) {
        codes_[at] = kEmptyCode;
        return;
      }
      if (v.type == xlsValue::kNumber && !std::isnan(v.number)) {
        codes_[at] = NumberCode(v.number);
        return;
      }
      uncode();
    }
    values_[at] = v;
  }
  // The codes made values again (those of places not put yet are put later;
  // -0 comes back as 0, which compares as -0 does).
  void uncode() {
    if (!coded_) return;
    values_.resize(codes_.size());
    for (size_t i = 0; i < codes_.size(); ++i) {
      if (codes_[i] == kEmptyCode) continue;
      values_[i].type = xlsValue::kNumber;
      values_[i].number = CodeNumber(codes_[i]);
    }
    std::vector<uint64_t>().swap(codes_);
    coded_ = false;
  }
  bool coded() const { return coded_; }
  const std::vector<uint64_t>& codes() const { return codes_; }
  const std::vector<xlsValueKey>& values() const { return values_; }

 private:
  bool coded_;
  std::vector<uint64_t> codes_;
  std::vector<xlsValueKey> values_;
};

// Below this many lines the radix sort's counts cost more than a sort.
constexpr size_t kRadixLines = 512;

// The lines first .. first + n - 1 in key order, with K keys a line read out
// in `values`: each line's keys move with it, so that a comparison reads
// two neighbouring items (a sort of line numbers that looks their keys up
// reads the key table at random).
template <size_t K>
void SortLines(int32_t first, const std::vector<xlsValueKey>& values, const int16_t* keys,
               std::vector<int32_t>* order) {
  const size_t n = order->size();
  struct Item {
    xlsValueKey key[K];
    int32_t line;
  };
  std::vector<Item> items(n);
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < K; ++j) items[i].key[j] = values[i * K + j];
    items[i].line = first + static_cast<int32_t>(i);
  }
  std::sort(items.begin(), items.end(), [keys](const Item& a, const Item& b) {
    return LineBefore(a.key, a.line, b.key, b.line, keys, K);
  });
  for (size_t i = 0; i < n; ++i) (*order)[i] = items[i].line;
}
}  // namespace

int32_t xlsCompareLines(const xlsSheet* sheet, const xlsSortState& state, int32_t a, int32_t b) {
  for (int16_t key : state.keys) {
    if (key == 0) continue;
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
    const int32_t r = CompareKeyCells(first, second, key);
    if (r != 0) return r;
  }
  return a > b ? 1 : (a < b ? -1 : 0);
}

void xlsSortIndexes(const xlsSheet* sheet, const xlsSortState& state, int32_t* lines, int32_t lo,
                    int32_t hi) {
  if (sheet == nullptr || lines == nullptr || lo >= hi) return;
  // Lines equal on every key compare by their numbers: the order is total,
  // so any sort gives the one result.
  std::sort(lines + lo, lines + hi + 1,
            [&](int32_t x, int32_t y) { return xlsCompareLines(sheet, state, x, y) < 0; });
}

void xlsReverseValues(xlsSheet* sheet, const xlsRange& range, bool vertical, int32_t row,
                      int32_t col) {
  if (sheet == nullptr) return;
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
    if (dr < 0 && r >= n) r = std::max(n - 1, 0);
    if (Filled(sheet, r, c)) break;
    if (!inside(r + dr, c + dc)) break;
    r += dr;
    c += dc;
  }
  *row = clampRow(r);
  *col = clampCol(c);
}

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
  sheet->loaded = loaded ? 1 : 0;
  if (loaded && sheet->getBook() != nullptr)
    sheet->getBook()->getMemoryManager()->postEvent(sheet, xlsSheetMemoryManager::kEventLoadComplete);
}

bool xlsIsLoadingStateBusy(const xlsSheet* sheet) {
  return sheet != nullptr && sheet->getBook() != nullptr &&
         sheet->getBook()->getMemoryManager()->isSuspended();
}

xlsSheetObj* xlsFirstVisibleObject(const xlsSheet* sheet) {
  const xlsSheetObjList* objects = sheet == nullptr ? nullptr : sheet->peekObjects();
  if (objects == nullptr) return nullptr;
  for (int32_t i = 0; i < objects->count(); ++i)
    if (objects->at(i) != nullptr && objects->at(i)->visible != 0) return objects->at(i);
  return nullptr;
}

namespace {
// The cell is part of an array formula that reaches out of the block.
bool CrossingArray(const xlsCellRecord* cell, const xlsRange& block) {
  if (cell == nullptr || !cell->isFormula()) return false;
  // Every cell that holds a formula is a formula cell.
  const auto* fc = static_cast<const xlsFormulaCell*>(cell);
  if (!fc->isArrayCell()) return false;
  const int32_t* a = fc->getArrayRange();
  return !block.contains(xlsRange(a[0], a[1], a[2], a[3]));
}
}  // namespace

bool xlsCheckBlockProtection(xlsSheet* sheet, const xlsRange& range, int32_t mode) {
  if (sheet == nullptr || sheet->getBook() == nullptr) return true;
  xlsRange block = range;
  block.normalise();
  block.clampToGrid();
  if (block.isInvalid()) return true;
  const bool locks = (mode & 1) != 0 && sheet->isProtected();
  const bool arrays = (mode & 2) != 0;
  if (!locks && !arrays) return true;
  const int32_t lastRow = std::min(block.row2, sheet->getCount() - 1);
  if (!locks) {
    // An array formula that crosses the block's border has cells inside
    // the block on that border: the block's edges that are not the grid's
    // are read, not the whole block.
    auto rowCrosses = [&](int32_t r) {
      const xlsRow* row = r <= lastRow ? sheet->getRow(r) : nullptr;
      if (row == nullptr) return false;
      const int32_t lastCol = std::min(block.col2, row->getCount() - 1);
      for (int32_t c = block.col1; c <= lastCol; ++c)
        if (CrossingArray(row->cellAt(c), block)) return true;
      return false;
    };
    auto columnCrosses = [&](int32_t c) {
      for (int32_t r = block.row1; r <= lastRow; ++r) {
        const xlsRow* row = sheet->getRow(r);
        if (row != nullptr && c < row->getCount() && CrossingArray(row->cellAt(c), block)) return true;
      }
      return false;
    };
    return !((block.row1 > 0 && rowCrosses(block.row1)) || (block.row2 < xlsLastRow() && rowCrosses(block.row2)) ||
             (block.col1 > 0 && columnCrosses(block.col1)) ||
             (block.col2 < xlsLastColumn() && columnCrosses(block.col2)));
  }
  for (int32_t r = block.row1; r <= lastRow; ++r) {
    const xlsRow* row = sheet->getRow(r);
    if (row == nullptr) continue;
    const int32_t lastCol = std::min(block.col2, row->getCount() - 1);
    for (int32_t c = block.col1; c <= lastCol; ++c) {
      const xlsCellRecord* cell = row->cellAt(c);
      if (cell == nullptr) continue;
      const xlsCellFormat* f = sheet->getBook()->getCellFormatOf(cell);
      if (f != nullptr && f->locked != 0) return false;
      if (arrays && CrossingArray(cell, block)) return false;
    }
  }
  return !LockedPositionWithoutCell(sheet, block);
}

xlsSheetObj* xlsCreateSheetObject(xlsSheet* sheet, int32_t kind, bool isControl, bool isPicture,
                                  int32_t mode) {
  if (sheet == nullptr || sheet->getObjects()->isFull()) return nullptr;
  xlsSheetObj* object = nullptr;
  if (kind == xlsSheetObj::kKindChart) {
    object = xlsCreateSheetObjForKind(kind, sheet);
  } else if (isControl) {
    if (!xlsControlState::isControlKind(kind)) return nullptr;
    object = new xlsSheetObj(sheet);
    object->setShapeType(xlsSheetObj::kRect);
    object->control.kind = static_cast<uint8_t>(kind);
  } else if (isPicture) {
    object = xlsCreateSheetObjForKind(xlsSheetObj::kKindPicture, sheet);
  } else {
    object = xlsCreateSheetObjForKind(kind, sheet);
  }
  if (object == nullptr || mode != 0) return object;
  xlsSheetObjList* list = sheet->getObjects();
  object->setId(list->nextFreeId());
  return list->add(object) ? object : nullptr;
}

bool xlsAddObjectWithId(xlsSheet* sheet, const xlsSheetObj* placeholder, xlsSheetObj* object) {
  if (object == nullptr) return false;
  if (sheet == nullptr) {
    delete object;
    return false;
  }
  xlsSheetObjList* list = sheet->getObjects();
  if (list->isFull()) {
    delete object;
    return false;
  }
  if (placeholder != nullptr) {
    object->anchor = placeholder->anchor;
    object->ooxmlOffsets = placeholder->ooxmlOffsets;
    object->anchorKind = placeholder->anchorKind;
    object->extWidth = placeholder->extWidth;
    object->extHeight = placeholder->extHeight;
  }
  object->setId(list->nextFreeId());
  return list->insertAfter(placeholder, object);
}

std::unique_ptr<xlsSheetObj> xlsRemoveSheetObject(xlsSheet* sheet, xlsSheetObj* object) {
  xlsSheetObjList* list = sheet == nullptr ? nullptr : sheet->getObjects();
  if (list == nullptr || object == nullptr || list->indexOf(object) < 0) return nullptr;
  xlsNotifyObjectChanged(sheet, object, 1, 1);
  list->unlink(object);
  xlsNotifyObjectChanged(sheet, object, 1, 0);
  return std::unique_ptr<xlsSheetObj>(object);
}

void xlsReorderSheetObject(xlsSheet* sheet, xlsSheetObj* object, xlsObjectOrder order) {
  if (sheet == nullptr || object == nullptr) return;
  xlsNotifyObjectChanged(sheet, object, 1, 0);
  xlsSheetObjList* list = sheet->getObjects();
  switch (order) {
    case xlsObjectOrder::kForward:
      list->bringForward(object);
      break;
    case xlsObjectOrder::kBackward:
      list->sendBackward(object);
      break;
    case xlsObjectOrder::kToFront:
      list->bringToFront(object);
      break;
    case xlsObjectOrder::kToBack:
      list->sendToBack(object);
      break;
  }
}

xlsSheetObj* xlsGetSheetObjectById(const xlsSheet* sheet, uint32_t id) {
  const xlsSheetObjList* list = sheet == nullptr ? nullptr : sheet->peekObjects();
  return list == nullptr ? nullptr : list->findById(id);
}

int32_t xlsRefreshObjects(xlsSheet* sheet) {
  const xlsSheetObjList* list = sheet == nullptr ? nullptr : sheet->peekObjects();
  int32_t n = 0;
  for (int32_t i = 0; list != nullptr && i < list->count(); ++i) {
    xlsSheetObj* o = list->at(i);
    if (!Refreshable(o)) continue;
    Refresh(o);
    ++n;
  }
  return n;
}

int32_t xlsRefreshObjectsTouching(xlsSheet* sheet, const xlsRange& range) {
  const xlsSheetObjList* list = sheet == nullptr ? nullptr : sheet->peekObjects();
  int32_t n = 0;
  for (int32_t i = 0; list != nullptr && i < list->count(); ++i) {
    xlsSheetObj* o = list->at(i);
    if (!Refreshable(o) || !Touches(o, range)) continue;
    Refresh(o);
    ++n;
  }
  return n;
}

bool xlsHasObjectTouching(const xlsSheet* sheet, const xlsRange& range) {
  const xlsSheetObjList* list = sheet == nullptr ? nullptr : sheet->peekObjects();
  for (int32_t i = 0; list != nullptr && i < list->count(); ++i)
    if (Refreshable(list->at(i)) && Touches(list->at(i), range)) return true;
  return false;
}

bool xlsSetComments(xlsSheet* sheet, const xlsCommentList* source, const xlsRange* filterRange) {
  if (sheet == nullptr || source == nullptr) return false;
  if (filterRange != nullptr) {
    bool any = false;
    for (int32_t i = 0; i < source->count() && !any; ++i)
      any = filterRange->contains(source->at(i)->row, source->at(i)->col);
    if (!any) return false;
  }
  xlsCommentList* comments = sheet->getComments();
  if (comments != source) *comments = *source;
  CountModification(sheet);
  return true;
}

void xlsShiftReferences(xlsSheet* sheet, int32_t row1, int32_t col1, int32_t row2, int32_t col2,
                        int32_t rows, int32_t cols, bool insert, bool byRows) {
  xlsRefList* list = sheet == nullptr ? nullptr : sheet->getRefList();
  if (list != nullptr) list->shift(row1, col1, row2, col2, rows, cols, insert, byRows);
}

int32_t xlsRefreshReferencesTouching(xlsSheet* sheet, const xlsRange& range) {
  xlsRefList* list = sheet == nullptr ? nullptr : sheet->getRefList();
  if (list == nullptr) return 0;
  xlsRange area = range;
  area.normalise();
  int32_t marked = 0;
  for (int32_t i = 0; i < list->count(); ++i) {
    xlsRange block(-1, -1, -1, -1);
    if (!list->parse(list->textAt(i), &block) || block.isInvalid() || !block.intersects(area))
      continue;
    list->markForUpdate(i);
    ++marked;
  }
  return marked;
}

xlsSheetObjIterator* xlsBindObjectList(xlsSheet* sheet) {
  if (sheet == nullptr || sheet->getBook() == nullptr) return nullptr;
  xlsSheetObjIterator* cursor = &sheet->getBook()->objectCursor;
  cursor->init(sheet->getObjects());
  return cursor;
}

xlsSheetWindow* xlsCopyLayout(xlsSheet* sheet, const xlsSheetWindow* source) {
  if (sheet == nullptr) return nullptr;
  xlsSheetWindow* window = sheet->getWindow();
  window->copyFrom(source);
  return window;
}

void xlsSetDimension(xlsSheet* sheet, const char* value) {
  if (sheet == nullptr) return;
  sheet->getProperties()->set("Dimension", value != nullptr ? value : "");
}

void xlsShiftComments(xlsSheet* sheet, int32_t row1, int32_t col1, int32_t row2, int32_t col2,
                      int32_t rows, int32_t cols, bool insert, bool byRows) {
  if (sheet == nullptr || sheet->peekComments() == nullptr) return;
  sheet->getComments()->adjust(row1, col1, row2, col2, rows, cols, insert, byRows);
}

int32_t xlsRemoveCommentsIn(xlsSheet* sheet, const xlsRange& range) {
  if (sheet == nullptr || sheet->peekComments() == nullptr) return 0;
  xlsCommentList* comments = sheet->getComments();
  int32_t removed = 0;
  for (int32_t i = comments->count() - 1; i >= 0; --i) {
    const xlsComment* c = comments->at(i);
    if (range.contains(c->row, c->col) && comments->remove(c->row, c->col)) ++removed;
  }
  if (removed > 0) CountModification(sheet);
  return removed;
}

void xlsSetConditionalFormats(xlsSheet* sheet, const xlsCondFormatList* source,
                              const xlsRange* range) {
  if (sheet == nullptr || source == nullptr) return;
  xlsCondFormatHolder::copyFormatsIn(xlsCondFormatHolder::getHolder(sheet), source, range);
}

namespace {
// The sort's undo record: a block edit of the sort command.
constexpr uint32_t kSortUndoKind = 0x500003;
constexpr uint32_t kSortUndoCommand = 1025;
}  // namespace

int32_t xlsSheet::sortBlock(int32_t row1, int32_t col1, int32_t row2, int32_t col2, bool byColumns,
                            const int16_t* keys, int32_t keyCount) {
  if (keyCount < 1 || keys == nullptr) return 0;
  if (row1 < 0 || col1 < 0 || row1 > row2 || col1 > col2 || row2 > xlsLastRow() || col2 > xlsLastColumn())
    return 0;
  const int32_t extent = byColumns ? col2 - col1 + 1 : row2 - row1 + 1;
  int32_t maxKey = 1;
  for (int32_t i = 0; i < keyCount; ++i) {
    const int32_t k = std::abs(static_cast<int32_t>(keys[i]));
    if (k < 1 || k > extent) return 0;
    maxKey = std::max(maxKey, k);
  }
  // A block of whole rows ends at the used columns (or the last key), one
  // of whole columns at the rows there are (or the last key).
  if (col1 == 0 && col2 == xlsLastColumn()) {
    xlsRange used;
    getUsedRange(&used);
    col2 = std::max(used.col2, 0);
    if (byColumns && col2 < maxKey - 1) col2 = maxKey - 1;
  }
  if (row1 == 0 && row2 == xlsLastRow()) {
    row2 = std::max(getCount() - 1, 0);
    if (!byColumns && row2 < maxKey - 1) row2 = maxKey - 1;
  }
  sortState_.range.set(row1, col1, row2, col2);
  sortState_.byColumns = byColumns;
  sortState_.keys.assign(keys, keys + keyCount);

  const int32_t first = byColumns ? row1 : col1;
  const int32_t n = byColumns ? row2 - row1 + 1 : col2 - col1 + 1;
  // Line numbers are kept in 32 bits: a sheet has more rows than 16 bits hold.
  std::vector<int32_t> order(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) order[static_cast<size_t>(i)] = first + i;
  if (row2 >= getCount()) setCount(row2 + 1, false);
  // Rows whose every cell lies in the block move as they are: the sort
  // then reorders the row records alone, not their cells one by one.
  bool wholeRows = byColumns && col1 == 0;
  for (int32_t r = row1; r <= row2; ++r) {
    xlsRow* line = getOrCreateRow(r);
    if (line->getCount() < col2 + 1) line->setCount(col2 + 1, false);
    else if (wholeRows && line->getCount() > col2 + 1 && line->lastUsedIndex() > col2) wholeRows = false;
  }
  // The record of the sort, before anything moves.
  if (xlsFrame* frame = GetSheetFrame())
    frame->recordEditWithArea(kSortUndoKind, kSortUndoCommand, row1, col1, row2, col2, byColumns ? 1 : 0);
  // One pass over the block in its own order (the one its cells lie in
  // memory in) reads the key values of every line side by side, so that the
  // comparisons reach no cell, and looks for formulas, which are entered
  // again at their new places. Sorting rows that are not whole, it also
  // copies the block's cells (up to 4M of them) so that they go back in the
  // sorted order without a second visit of every row at random.
  const size_t k = sortState_.keys.size();
  const int32_t width = col2 - col1 + 1;
  const bool copied = byColumns && !wholeRows && int64_t{n} * width <= (int64_t{4} << 20);
  LineKeys lineKeys(static_cast<size_t>(n) * k, static_cast<size_t>(n) >= kRadixLines);
  std::vector<xlsObj*> copy(copied ? static_cast<size_t>(n) * static_cast<size_t>(width) : 0);
  bool formulas = false;
  for (int32_t r = row1; r <= row2; ++r) {
    xlsRow* line = getRow(r);
    if (copied) line->copyCells(col1, width, &copy[static_cast<size_t>(r - row1) * width]);
    for (int32_t c = col1; c <= col2 && !formulas; ++c) {
      const xlsCellRecord* cell = line->cellAt(c);
      formulas = cell != nullptr && cell->isFormula();
    }
    for (size_t j = 0; j < k; ++j) {
      const int32_t offset = std::abs(static_cast<int32_t>(sortState_.keys[j])) - 1;
      if (byColumns) {
        lineKeys.put(static_cast<size_t>(r - row1) * k + j, KeyOf(line->cellAt(col1 + offset)));
      } else if (r == row1 + offset) {
        for (int32_t i = 0; i < n; ++i) lineKeys.put(static_cast<size_t>(i) * k + j, KeyOf(line->cellAt(first + i)));
      }
    }
    // A whole row leaves the empty places the block gave it here, where it
    // is at hand (trimming does not depend on the row's place).
    if (wholeRows) line->trim();
  }
  // The order is the one xlsSortIndexes gives (keys, then the line
  // numbers).
  const int16_t* codes = sortState_.keys.data();
  if (n > 1 && !(lineKeys.coded() && SortNumberLines(first, lineKeys.codes(), codes, k, &order))) {
    lineKeys.uncode();
    const std::vector<xlsValueKey>& values = lineKeys.values();
    switch (k) {
      case 1: SortLines<1>(first, values, codes, &order); break;
      case 2: SortLines<2>(first, values, codes, &order); break;
      case 3: SortLines<3>(first, values, codes, &order); break;
      default:
        std::sort(order.begin(), order.end(), [&](int32_t x, int32_t y) {
          return LineBefore(&values[static_cast<size_t>(x - first) * k], x, &values[static_cast<size_t>(y - first) * k],
                            y, codes, k);
        });
        break;
    }
  }
  if (wholeRows) {
    // The rows go to their places in place, one cycle of the order at a
    // time; a line placed is marked in `order` (its bits inverted).
    xlsObj** rows = rowStorage_ + row1;
    for (int32_t i = 0; i < n; ++i) {
      if (order[static_cast<size_t>(i)] < 0) continue;
      xlsObj* const start = rows[i];
      int32_t at = i;
      for (;;) {
        const int32_t from = order[static_cast<size_t>(at)] - row1;
        order[static_cast<size_t>(at)] = ~order[static_cast<size_t>(at)];
        if (from == i) break;
        rows[at] = rows[from];
        at = from;
      }
      rows[at] = start;
    }
  } else if (copied) {
    // The copy is read in the sorted order, at random: each line is asked
    // for a few lines ahead of its turn.
    constexpr int32_t kAhead = 8;
    for (int32_t i = 0; i < n; ++i) {
      if (i + kAhead < n)
        __builtin_prefetch(&copy[static_cast<size_t>(order[static_cast<size_t>(i + kAhead)] - first) * width]);
      xlsRow* to = getRow(row1 + i);
      to->putCells(col1, &copy[static_cast<size_t>(order[static_cast<size_t>(i)] - first) * width], width);
      to->trim();
    }
  } else if (byColumns) {
    // A wide block, a band of columns at a time, the rows read and written
    // in their own order: each row's cells go to their new row's place in
    // the band, then the band goes back into the rows.
    std::vector<int32_t> place(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) place[static_cast<size_t>(order[static_cast<size_t>(i)] - first)] = i;
    const int32_t bandWidth = std::max(1, std::min(16, (4 << 20) / std::max(n, 1)));
    std::vector<xlsObj*> band;
    for (int32_t c0 = col1; c0 <= col2; c0 += bandWidth) {
      const int32_t w = std::min(bandWidth, col2 - c0 + 1);
      band.resize(static_cast<size_t>(n) * static_cast<size_t>(w));
      for (int32_t i = 0; i < n; ++i) {
        const xlsRow* from = getRow(row1 + i);
        xlsObj** to = &band[static_cast<size_t>(place[static_cast<size_t>(i)]) * w];
        for (int32_t c = 0; c < w; ++c) to[c] = from->cellAt(c0 + c);
      }
      for (int32_t i = 0; i < n; ++i) {
        xlsRow* to = getRow(row1 + i);
        for (int32_t c = 0; c < w; ++c) to->setAt(c0 + c, band[static_cast<size_t>(i) * w + c]);
      }
    }
    for (int32_t r = row1; r <= row2; ++r) getRow(r)->trim();
  } else {
    std::vector<xlsObj*> work(static_cast<size_t>(n));
    for (int32_t r = row1; r <= row2; ++r) {
      xlsRow* line = getRow(r);
      for (int32_t i = 0; i < n; ++i) work[static_cast<size_t>(i)] = line->cellAt(order[static_cast<size_t>(i)]);
      for (int32_t i = 0; i < n; ++i) line->setAt(col1 + i, work[static_cast<size_t>(i)]);
      line->trim();
    }
  }
  trim();
  // Every position of the block may have changed, filled or emptied: the
  // workbook is computed again as a whole.
  xlsNotifyRowsChanged(this, row1, row2, false, false);
  announceToWorkbook();
  if (formulas) reenterFormulas(xlsRange(row1, col1, row2, col2));
  return 1;
}
