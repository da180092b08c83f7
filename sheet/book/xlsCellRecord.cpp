/*
 * Holds the cells of a sheet: a record keeps its value, format index and flags, and a row keeps
 * records by column in slots that may be null. One record can stand in several positions when its
 * shared flag is set; release() then counts the holders down, and getOrCreateCell() gives a writer
 * a private record so that the other positions keep their value. Copies between workbooks
 * translate the format index through the copy context.
 */
#include "sheet/book/xlsCellRecord.h"

#include <cstring>

#include "sheet/formula/xlsFormulaContext.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCacheManager.h"
#include "sheet/book/xlsSheet.h"

xlsCellRecord::xlsCellRecord(xlsSheet* sheet, uint16_t formatIndex) : attributes_(formatIndex), sheet_(sheet) {
  changed_ = 1;
}

xlsCellRecord::~xlsCellRecord() {
  // A shared record's key goes before the record does.
  if (isKeyed() && sheet_ != nullptr && sheet_->getCacheManager() != nullptr)
    sheet_->getCacheManager()->forget(this);
  delete runs_;
}

void xlsCellRecord::setRuns(const std::vector<uint32_t>& runs) {
  if (runs_ == nullptr) runs_ = new std::vector<uint32_t>();
  *runs_ = runs;
}

xlsObj* xlsCellRecord::clone(void* context) const {
  xlsCellRecord* copy = new xlsCellRecord(sheet_, getFormatIndex());
  copy->copyFrom(this, context);
  return copy;
}

void xlsCellRecord::copyFrom(const xlsObj* source, void* context) {
  const xlsCellRecord* s = static_cast<const xlsCellRecord*>(source);
  if (s == nullptr || s == this) return;
  copyValue(s);
  copyCellPart(s, static_cast<xlsCopyContext*>(context));
}

const xlsNumFormat* xlsCellRecord::getNumFormat() const {
  if (sheet_ == nullptr || sheet_->getBook() == nullptr) return nullptr;
  return sheet_->getBook()->getNumberFormatOfCell(this);
}

// Takes over the source's format index, and its rich-text runs if it has any, but not its flags:
// the mask replaces only the low 16 bits, so 0x0010000F with index 0x20 becomes 0x00100020 and the
// formula bit stays. Within one workbook, or without a context, the index is used as it is.
void xlsCellRecord::copyCellPart(const xlsCellRecord* source, xlsCopyContext* context) {
  if (source == nullptr) return;
  uint16_t index = source->getFormatIndex();
  if (context != nullptr && context->crossesBooks()) {
    // The source's format is interned into the destination's format list.
    // with its font and number format looked up in the destination's lists.
    const xlsCellFormat* f = context->sourceBook->getCellFormatAt(index);
    if (f != nullptr) {
      xlsCellFormat translated;
      translated.copyAcross(f, *context);
      int32_t mapped = context->destinationBook->cellFormatList()->intern(&translated, 0);
      if (mapped >= 0 && mapped <= 0xFFFF) index = static_cast<uint16_t>(mapped);
    }
  }
  attributes_ = (attributes_ & ~kFormatMask) | index;
  changed_ = 1;
  if (source->runs_ != nullptr && !source->runs_->empty()) setRuns(*source->runs_);
}

uint8_t xlsCellRecord::sheetEditFlag() const { return sheet_ == nullptr ? 0 : sheet_->editFlag(); }

// A record that is not shared is deleted at once, whatever its count. A shared one with count 2
// goes to 1 on the first call and is deleted on the second, so a caller must not use the pointer
// afterwards.
void xlsCellRecord::release() {
  if (isShared() && refCount_ > 1) {
    --refCount_;
    return;
  }
  delete this;
}

void xlsCellRecord::clearLists() {
  // The owned block and object lists of formula and rich cells are not
  // made by plain records; clearing them marks the value changed.
  changed_ = 1;
}

// ---- row ----

xlsRow::~xlsRow() {
  for (int32_t i = 0; i < getCount(); ++i) {
    xlsCellRecord* c = cellAt(i);
    if (c != nullptr) {
      cells_[i] = nullptr;
      c->release();
    }
  }
}

void xlsRow::setStorage(xlsSlotArray* array) {
  xlsCollection::setStorage(array);
  // cellAt() and the methods that write cells go through cells_, so the cached pointer has to
  // follow a change of storage; otherwise it would still point into the old slots.
  cells_ = slots();
}

void xlsRow::copyCells(int32_t col, int32_t n, xlsObj** out) const {
  const int32_t count = getCount();
  for (int32_t i = 0; i < n; ++i) out[i] = col + i >= 0 && col + i < count ? cells_[col + i] : nullptr;
}

// Stores the pointers as they are: the records overwritten are not released and the new ones get
// no addRef(), so the caller has to keep the counts right.
void xlsRow::putCells(int32_t col, xlsObj* const* cells, int32_t n) {
  const int32_t count = getCount();
  for (int32_t i = 0; i < n; ++i) {
    if (col + i >= 0 && col + i < count) cells_[col + i] = cells[i];
  }
}

xlsObj* xlsRow::clone(void* context) const {
  xlsRow* copy = new xlsRow(sheet_);
  copy->copyFrom(this, context);
  return copy;
}

void xlsRow::copyFrom(const xlsObj* sourceObj, void* context) {
  const xlsRow* source = static_cast<const xlsRow*>(sourceObj);
  if (source == nullptr || source == this) return;
  // Cells beyond the source's count go first.
  if (getCount() > source->getCount()) deleteRange(source->getCount(), getCount() - source->getCount());
  setCount(source->getCount(), true);
  for (int32_t c = 0; c < source->getCount(); ++c) {
    xlsCellRecord* s = source->cellAt(c);
    xlsCellRecord* mine = cellAt(c);
    if (s == nullptr) {
      if (mine != nullptr) {
        cells_[c] = nullptr;
        mine->release();
      }
      continue;
    }
    // A record is overwritten in place only when both are plain or both are formulas and it is not
    // marked shared; writing into a shared one would show in every position that holds it.
    // Otherwise a clone takes the slot.
    if (mine != nullptr && mine->isFormula() == s->isFormula() && !mine->isShared()) {
      mine->copyFrom(s, context);
      mine->setSheet(sheet_);
    } else {
      if (mine != nullptr) mine->release();
      xlsCellRecord* copy = static_cast<xlsCellRecord*>(s->clone(context));
      copy->setSheet(sheet_);
      cells_[c] = copy;
    }
  }
}

void xlsRow::deleteAt(int32_t index) {
  xlsCellRecord* c = cellAt(index);
  if (c == nullptr) return;
  cells_[index] = nullptr;
  c->release();
}

void xlsRow::deleteRange(int32_t from, int32_t n) {
  if (from < 0 || n <= 0 || from >= getCount()) return;
  if (from + n > getCount()) n = getCount() - from;
  for (int32_t i = from + n - 1; i >= from; --i) deleteAt(i);
}

void xlsRow::clearRange(int32_t from, int32_t n, bool keep) {
  if (from < 0 || n <= 0 || from >= getCount()) return;
  if (from + n > getCount()) n = getCount() - from;
  for (int32_t i = from + n - 1; i >= from; --i) {
    // With keep the slots are only emptied: the records live on for whoever took their pointers,
    // and no count changes.
    if (keep) {
      cells_[i] = nullptr;
    } else {
      deleteAt(i);
    }
  }
}

// Returns a plain, unshared record the caller may write into, or null for a negative column. A
// column past the end grows the row first, so column 5 in a row of 3 slots makes the count 6.
xlsCellRecord* xlsRow::getOrCreateCell(int32_t column) {
  if (column < 0) return nullptr;
  xlsCellRecord* existing = cellAt(column);
  if (existing != nullptr && existing->isShared() && existing->refCount() > 1) {
    // A record other positions share: the writer gets a private copy.
    xlsCellRecord* copy = static_cast<xlsCellRecord*>(existing->clone(nullptr));
    copy->setAttributes(copy->getAttributes() & ~xlsCellRecord::kShared);
    cells_[column] = copy;
    existing->release();
    existing = copy;
  } else if (existing != nullptr && existing->isShared()) {
    // Its only holder writes into it: it stops being a sharing candidate
    // (its cached key would no longer describe it).
    if (sheet_ != nullptr && sheet_->getCacheManager() != nullptr) sheet_->getCacheManager()->forget(existing);
    existing->setAttributes(existing->getAttributes() & ~xlsCellRecord::kShared);
  }
  if (existing != nullptr && !existing->isFormula()) return existing;
  uint16_t format = xlsCellRecord::kDefaultFormat;
  if (existing != nullptr) {
    // A value written over a formula cell replaces it with a plain cell
    // (the sheet tells the formula context of the cell).
    format = existing->getFormatIndex();
    cells_[column] = nullptr;
    existing->release();
  }
  if (column >= getCount()) setCount(column + 1, false);
  xlsCellRecord* cell = new xlsCellRecord(sheet_, format);
  cells_[column] = cell;
  return cell;
}

void xlsCellRecord::setCachedResult(xlsValue* value, const uint8_t bytes[8]) {
  if (value == nullptr || bytes == nullptr) return;
  // In the IEEE format a double whose top two bytes are 0xFF is not a number, so the marker cannot
  // be mistaken for an ordinary result.
  if (bytes[6] == 0xFF && bytes[7] == 0xFF) {
    switch (bytes[0]) {
      case 1: value->setBool(bytes[2] != 0); break;
      case 2: value->setError(xlsValue::errorFromFileCode(bytes[2])); break;
      case 3: value->setString(KrString()); break;
      default: break;  // a text result follows in its own record
    }
    return;
  }
  uint64_t bits = 0;
  // Byte 7 is the most significant, so the bytes are gathered from the end: 00 00 00 00 00 00 F0
  // 3F gives 0x3FF0000000000000, which is 1.0.
  for (int32_t i = 7; i >= 0; --i) bits = (bits << 8) | bytes[i];
  double d = 0;
  std::memcpy(&d, &bits, sizeof d);
  value->setNumber(d);
}

const xlsValidation* xlsCellRecord::cellValidation(const xlsCellRecord* cell, const xlsSheet* sheet) {
  xlsBook* book = sheet != nullptr ? sheet->getBook() : nullptr;
  if (book == nullptr || cell == nullptr) return nullptr;
  const xlsCellFormat* format = book->getCellFormatOf(cell);
  return book->getValidationOf(format);
}

bool xlsCellRecord::hasValidationRule(const xlsCellRecord* cell, const xlsSheet* sheet) {
  const xlsValidation* entry = cellValidation(cell, sheet);
  return entry != nullptr && entry->hasRule();
}
