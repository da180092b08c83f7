// xlsCellRecord and xlsRow: the cells of a sheet and the rows that hold them
// by column.
//
// A cell record is a typed value bound to its sheet with a 32-bit attribute
// word: bits 0-15 the cell-format index (15, the default cell format, for a
// new cell), bits 16 and 19 flags of the cell's owners, bit 17 shared
// (reference-counted), bit 20 the cell holds a formula.
#pragma once

#include <cstdint>
#include <vector>

#include "sheet/base/xlsCollection.h"
#include "sheet/values/xlsValue.h"

class xlsSheet;
class xlsBook;

// What a copy between sheets needs to know: whether the copy crosses
// workbooks and, if so, where cell formats are interned.
struct xlsCopyContext {
  xlsBook* sourceBook = nullptr;
  xlsBook* destinationBook = nullptr;
  bool crossesBooks() const { return sourceBook != nullptr && destinationBook != nullptr && sourceBook != destinationBook; }
};

class xlsCellRecord : public xlsValue {
 public:
  static constexpr uint32_t kFormatMask = 0xFFFF;
  static constexpr uint32_t kFlag16 = 1u << 16;
  static constexpr uint32_t kShared = 1u << 17;
  static constexpr uint32_t kFlag19 = 1u << 19;
  static constexpr uint32_t kFormula = 1u << 20;
  static constexpr int32_t kClassId = 37;
  static constexpr uint16_t kDefaultFormat = 15;

  explicit xlsCellRecord(xlsSheet* sheet, uint16_t formatIndex = kDefaultFormat);
  ~xlsCellRecord() override;

  bool isKindOf(int32_t id) const override { return id == kClassId; }
  xlsObj* clone(void* context) const override;
  void copyFrom(const xlsObj* source, void* context) override;
  const xlsNumFormat* getNumFormat() const override;

  virtual int16_t formulaShortValue() const { return -1; }
  virtual int32_t formulaWordValue() const { return -1; }
  uint16_t getFormatIndex() const { return static_cast<uint16_t>(attributes_ & kFormatMask); }
  // Stores the format index in the low half of the attribute word (the
  // high half kept) and marks the cell changed.
  void setFormatIndex(uint16_t index) {
    attributes_ = (attributes_ & ~kFormatMask) | index;
    changed_ = 1;
  }
  virtual xlsObj* getFormula() const { return nullptr; }
  virtual int32_t formulaQuery() const { return 0; }
  virtual void setFormula(xlsObj* formula) { (void)formula; }
  virtual void setFormulaValues(int16_t a, int32_t b) { (void)a, (void)b; }
  void copyCellPart(const xlsCellRecord* source, xlsCopyContext* context);
  uint8_t sheetEditFlag() const;

  uint32_t getAttributes() const { return attributes_; }
  void setAttributes(uint32_t a) { attributes_ = a; }
  void addRef() {
    if (isShared()) ++refCount_;
  }
  void markShared() {
    attributes_ |= kShared;
    if (refCount_ == 0) refCount_ = 1;
  }
  bool isShared() const { return (attributes_ & kShared) != 0; }
  bool isFlag16() const { return (attributes_ & kFlag16) != 0; }
  bool isFormula() const { return (attributes_ & kFormula) != 0; }
  // The owners' flags: bit 19 alone, bit 20 without bit 19, and the setters
  // (setting bit 19 clears bit 16).
  bool flagBit19() const { return (attributes_ & kFlag19) != 0; }
  bool isFlag20Only() const { return (attributes_ & kFormula) != 0 && (attributes_ & kFlag19) == 0; }
  void setFlag19() { attributes_ = (attributes_ | kFlag19) & ~kFlag16; }
  void clearFlags16And19() { attributes_ &= ~(kFlag16 | kFlag19); }
  void setFlag16() { attributes_ |= kFlag16; }
  // The value is not empty.
  static bool hasValue(const xlsValue* value) { return value != nullptr && value->getType() != kEmpty; }
  // The saved result of a binary formula record (8 bytes): a number, or,
  // when bytes 6 and 7 are 0xFF, a truth value (byte 0 is 1) or an error
  // (2) from byte 2, an empty text (3), or a text in a later record (0,
  // nothing set here).
  static void setCachedResult(xlsValue* value, const uint8_t bytes[8]);
  // The validation entry of the cell's format (null: none), and whether it
  // holds a rule.
  static const class xlsValidation* cellValidation(const xlsCellRecord* cell, const xlsSheet* sheet);
  static bool hasValidationRule(const xlsCellRecord* cell, const xlsSheet* sheet);
  // The formula of a formula cell (null for any other).
  static xlsObj* formulaOf(const xlsCellRecord* cell) {
    return cell != nullptr && cell->isFormula() ? cell->getFormula() : nullptr;
  }
  int32_t refCount() const { return refCount_; }
  // Lets one holder go; deletes the record when no holder is left.
  void release();
  void clearLists();

  xlsSheet* getSheet() const { return sheet_; }
  void setSheet(xlsSheet* sheet) { sheet_ = sheet; }
  // Rich-text runs of three 32-bit words each.
  // Null for a cell without runs (most cells: the list is made on first use).
  const std::vector<uint32_t>* runs() const { return runs_; }
  void setRuns(const std::vector<uint32_t>& runs);
  // Set when the cell's text must be measured again.
  uint8_t measureFlag = 0;
  // The sheet's sharing cache holds a key of this record.
  bool isKeyed() const { return keyed_ != 0; }
  void setKeyed(bool keyed) { keyed_ = keyed ? 1 : 0; }

 protected:
  uint32_t attributes_;
  xlsSheet* sheet_;  // borrowed: the sheet owns the row that owns this record

 private:
  std::vector<uint32_t>* runs_ = nullptr;  // owned
  int32_t refCount_ = 0;
  uint8_t keyed_ = 0;
};

class xlsRow : public xlsCollection {
 public:
  explicit xlsRow(xlsSheet* sheet) : sheet_(sheet) {}
  ~xlsRow() override;

  xlsObj* clone(void* context) const override;
  void copyFrom(const xlsObj* source, void* context) override;
  void deleteAt(int32_t index) override;
  void deleteRange(int32_t from, int32_t n) override;
  void clearRange(int32_t from, int32_t n, bool keep) override;
  void setStorage(xlsSlotArray* array) override;
  virtual xlsCellRecord* getOrCreateCell(int32_t column);

  // Direct access (no bounds beyond the count).
  xlsCellRecord* cellAt(int32_t col) const {
    return (col < 0 || col >= getCount()) ? nullptr : static_cast<xlsCellRecord*>(cells_[col]);
  }
  // The cells of columns col .. col + n - 1 copied into `out` (null beyond
  // the count), and the same columns written from `cells` (those inside the
  // count), as cellAt and setAt would one by one.
  void copyCells(int32_t col, int32_t n, xlsObj** out) const;
  void putCells(int32_t col, xlsObj* const* cells, int32_t n);
  xlsSheet* getSheet() const { return sheet_; }

 private:
  xlsObj** cells_ = nullptr;  // the storage's slots, cached
  xlsSheet* sheet_;           // borrowed
};
