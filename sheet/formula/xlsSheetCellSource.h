// The calculator's cells read from the sheets of a workbook of the model,
// with the workbook's sheet names and defined names.
#pragma once

#include <utility>
#include <vector>

#include "sheet/formula/xlsOperand.h"

class xlsBook;
class xlsSheet;

class xlsSheetCellSource : public xlsCellSource {
 public:
  // One sheet alone (its book's sheets and names when it has a book).
  explicit xlsSheetCellSource(xlsSheet* sheet);
  // The workbook's sheets; formulas are evaluated on the current sheet.
  xlsSheetCellSource(xlsBook* book, int32_t currentSheet) : book_(book), current_(currentSheet) {}

  void setCurrentSheet(int32_t sheet) { current_ = sheet; }
  // The used areas of the sheets, kept while no cell is added or removed
  // (a recalculation pass stores results into cells that exist): each
  // sheet's last used row and column, -2 where not known yet.
  struct UsedAreas {
    std::vector<std::pair<int32_t, int32_t>> bySheet;
  };
  // Reads and keeps used areas in areas (borrowed; null: read every time).
  void shareUsedAreas(UsedAreas* areas) { usedAreas_ = areas; }
  void readCell(int32_t sheet, int32_t row, int32_t col, xlsOperand* out) const override;
  void getUsedArea(int32_t sheet, int32_t* lastRow, int32_t* lastCol) const override;
  int32_t getCurrentSheet() const override { return current_; }
  int32_t getSheetCount() const override;
  bool isAutomaticCalculation() const override;
  bool isRowHidden(int32_t sheet, int32_t row) const override;
  bool isSubtotalCell(int32_t sheet, int32_t row, int32_t col) const override;
  bool isFormulaCell(int32_t sheet, int32_t row, int32_t col) const override;
  std::string getSheetName(int32_t sheet) const override;
  std::string getBookName() const override;
  bool getCellStyle(int32_t sheet, int32_t row, int32_t col, xlsCellStyleFacts* out) const override;
  int32_t findSheet(const char* name, size_t length) const override;
  bool readExternalCell(const std::string& book, const std::string& sheet, int32_t row, int32_t col,
                        xlsOperand* out) const override;
  // Compiles a name's pending formula text on first use.
  const xlsFormula* findName(const char* name, size_t length, int32_t sheet) const override;

 private:
  xlsSheet* sheetAt(int32_t sheet) const;

  xlsBook* book_ = nullptr;     // borrowed
  UsedAreas* usedAreas_ = nullptr;  // borrowed
  xlsSheet* single_ = nullptr;  // borrowed: the sheet when there is no book
  int32_t current_ = 0;
};
