// A workbook that formulas reach from outside: another workbook by name
// (open or not), the reading workbook itself, or a book without a workbook
// that stands for add-in functions. It keeps the workbook's sheet names, the
// external names used from it, the workbooks whose formulas use it and the
// cell values the file cached for it. The formula manager keeps one entry
// per referenced workbook; relink binds an entry to the open workbook of
// its name again and renumbers the sheet spans that use it by sheet name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sheet/formula/xlsExternalFunctionName.h"
#include "sheet/formula/xlsOperand.h"
#include "sheet/base/xlsObj.h"

class xlsBook;
class xlsBookSet;
class xlsFormula;
class xlsFormulaManager;

class xlsSupBook : public xlsObj {
 public:
  // A sheet of the workbook: its name and its number in the bound workbook
  // (-3 while none is known).
  struct SheetItem {
    std::string name;
    int32_t index = -3;
    bool used = false;  // a sheet span that names it was marked in use
  };
  using ExternName = xlsExternalFunctionName;
  // Cached values of one row: the cells firstColumn..lastColumn.
  struct CachedRow {
    uint8_t firstColumn = 0, lastColumn = 0;
    int16_t row = 0;
    std::vector<xlsOperand> values;
  };
  // The cached rows of one sheet as the file announced them.
  struct CachedSheet {
    int16_t rowCount = 0;
    int16_t sheetIndex = 0;
    bool hasRows = false;  // false when the announced count was 0: rows are dropped
    std::vector<CachedRow> rows;
  };

  explicit xlsSupBook(xlsFormulaManager* owner) : owner_(owner) {}
  const char* getClassName() const override { return "xlsSupBook"; }
  xlsObj* clone(void* context) const override;
  void copyFrom(const xlsObj* source, void* context) override;
  // 0 when both are of one kind and bound to the same workbook, or, with no
  // workbook bound on either, carry the same name; else 1.
  int32_t compareTo(const xlsObj* other) const override;
  int32_t compareTo(const xlsObj* other, int32_t) const override { return compareTo(other); }
  // Empties the sheet and external names.
  void reset();

  // Whether this entry stands for (book, kind, name): a given workbook must
  // be the bound one; another bound workbook never matches; else the kind
  // and a non-empty equal name.
  bool matches(const xlsBook* book, int32_t kind, const std::string& name) const;
  // The bound workbook's name, or the name given.
  std::string getDisplayName() const;
  const std::string& getName() const { return name_; }
  void setName(const std::string& name) { name_ = name; }
  int32_t getKind() const { return kind_; }
  void setKind(int32_t kind) { kind_ = kind; }
  xlsBook* getBook() const { return book_; }
  void setBook(xlsBook* book) { book_ = book; }
  xlsFormulaManager* getOwner() const { return owner_; }

  // External names: the entry of that name (exact), or a new one appended
  // and resolved.
  ExternName* findOrAddExternName(const std::string& name);
  const ExternName* getExternName(int32_t i) const;
  int32_t getExternNameCount() const { return static_cast<int32_t>(externNames_.size()); }

  // Sheets: null or "" past the end; indexOfSheet searches from the last
  // sheet for an exactly equal name (-1 when none).
  const std::string* getSheetName(int32_t i) const;
  SheetItem* getSheetItem(int32_t i);
  int32_t getSheetCount() const { return static_cast<int32_t>(sheets_.size()); }
  int32_t indexOfSheet(const std::string& name) const;
  int32_t findOrAddSheet(const std::string& name);

  // The open workbooks whose formulas use this one (each once).
  xlsBook* getReferrer(int32_t i) const;
  int32_t getReferrerCount() const { return static_cast<int32_t>(referrers_.size()); }
  void addReferrer(xlsBook* book);
  void removeReferrer(const xlsBook* book);

  // Cached values: a sheet header (an earlier one of the same sheet index
  // is dropped, its place left empty) and the rows after it.
  void beginCachedSheet(int32_t rowCount, int32_t sheetIndex);
  void addCachedRow(int32_t lastColumn, int32_t firstColumn, int32_t row,
                    std::vector<xlsOperand> values);
  int32_t getCachedSheetCount() const { return static_cast<int32_t>(cachedSheets_.size()); }
  // Null for a place left empty.
  const CachedSheet* getCachedSheet(int32_t i) const;
  // The cached value of a cell of a sheet (by its index in the workbook);
  // false when the file cached none.
  bool findCachedValue(int32_t sheetIndex, int32_t row, int32_t col, xlsOperand* out) const;

  // Binds the entry to the open workbook of its name in the set (or to
  // none) and, when that workbook's sheets differ in number, renumbers the
  // sheet items and the manager's sheet spans through this entry by name.
  void relink(const xlsBookSet* set);

  // How external names resolve: 0 as defined names of the bound workbook,
  // else as add-in functions; the add-in look-up was retried once.
  uint8_t resolutionMode = 0;
  uint8_t lookupFlag = 0;
  // The mark word of the manager's bookkeeping (-1 unmarked).
  int32_t mark = -1;
  // A sheet span through this entry named a sheet that no longer exists.
  bool missingSheet = false;

 private:
  std::string name_;
  int32_t kind_ = 0;
  xlsBook* book_ = nullptr;                // borrowed
  xlsFormulaManager* owner_ = nullptr;     // borrowed
  std::vector<SheetItem> sheets_;
  std::vector<std::unique_ptr<ExternName>> externNames_;
  std::vector<xlsBook*> referrers_;        // borrowed
  std::vector<std::unique_ptr<CachedSheet>> cachedSheets_;
  int32_t currentCachedSheet_ = -1;
};
