// The value the calculator works with: a plain value (empty, number, text,
// boolean, error), a reference to a cell or an area (read only when an
// operator or function needs its value), a list of references (a union) or
// a matrix of plain values (an array constant).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sheet/formula/xlsOperandBase.h"

class xlsFormula;

struct xlsOperand final : xlsOperandBase {
  enum Type : int16_t {
    kEmpty = 0,
    kNumber = 1,
    kText = 2,
    kBoolean = 3,
    kError = 4,
    kCellRef = 5,
    kArea = 6,
    kUnion = 7,  // items: the references, in order
    kArray = 8   // items: arrayRows x arrayColumns plain values, row by row
  };

  int32_t row1 = -1, col1 = -1, row2 = -1, col2 = -1;
  int16_t sheet1 = -1, sheet2 = -1;  // sheets of a reference (a span when they differ)
  int32_t arrayRows = 0, arrayColumns = 0;
  std::vector<xlsOperand> items;

  void setCellReference(int32_t row, int32_t col) override {
    type = kCellRef, row1 = row2 = row, col1 = col2 = col;
  }
  void setSheets(int32_t first, int32_t last) override {
    sheet1 = static_cast<int16_t>(first), sheet2 = static_cast<int16_t>(last);
  }
  // Corners stored ordered, smaller first.
  void setArea(int32_t r1, int32_t c1, int32_t r2, int32_t c2) override;
  // An array of rows x columns empty places (at most what a matrix may
  // hold: the size is not changed when it is more).
  void setMatrixSize(int32_t rows, int32_t columns) override;
  // An area over the sheets sheetA to sheetB; each pair stored ordered.
  void setArea3D(int32_t sheetA, int32_t r1, int32_t c1, int32_t sheetB, int32_t r2, int32_t c2);
  // The reference spans more than one sheet.
  bool is3DArea() const { return isSingleReference() && sheet1 >= 0 && sheet2 != sheet1; }
  // The corners of a cell or an area (false, nothing written, for anything else).
  bool getCorners(int32_t* r1, int32_t* c1, int32_t* r2, int32_t* c2) const;
  // A cell reference becomes a one-cell area and an area stays (true); an
  // error stays and any other value becomes #N/A (false).
  bool toArea();
  // The references of other (a reference or a union) appended to this one,
  // which becomes a union; a value on either side makes it #VALUE!.
  void appendAreas(xlsOperand&& other);
  bool isReference() const { return type == kCellRef || type == kArea || type == kUnion; }
  // One area or cell (not a union).
  bool isSingleReference() const { return type == kCellRef || type == kArea; }

  // The queries of the base with their meaning for references and arrays.
  double getNumber() const override { return number; }
  const xlsOperand* getElement(int32_t i) const override;
  int32_t getSize() const override;
  int32_t getRowCount() const override;
  int32_t getColumnCount() const override;
  int32_t getFirstRow() const override { return isSingleReference() ? row1 : -1; }
  int32_t getLastRow() const override { return isSingleReference() ? row2 : -1; }
  int32_t getFirstColumn() const override { return isSingleReference() ? col1 : -1; }
  int32_t getLastColumn() const override { return isSingleReference() ? col2 : -1; }
  int32_t getSheetIndex() const override { return isReference() ? sheet1 : -1; }
  const xlsOperand* getMatrix() const override {
    return type == kArray && !items.empty() ? items.data() : nullptr;
  }
  bool isArray() const override { return type == kArray; }
  bool isCellReference() const override { return type == kCellRef; }
  bool isArea() const override { return type == kArea; }
  bool isAreaList() const override { return type == kUnion; }
  bool isSingleCell() const override {
    return type == kCellRef || (type == kArea && row1 == row2 && col1 == col2);
  }
};

// What CELL tells of a cell's look: its format's alignment, wrap, fill and
// border, its font, and the size of its row and column.
struct xlsCellStyleFacts {
  int32_t hAlign = 0, vAlign = 0;
  int32_t wrap = 0;
  bool hasFill = false, hasBorder = false;
  int32_t pattern = 0, patternColour = 0, backgroundColour = 0;
  int32_t borderStyles[4] = {0, 0, 0, 0};   // left, top, right, bottom
  int32_t borderColours[4] = {0, 0, 0, 0};
  int32_t fontColour = 0, bold = 0, italic = 0, underline = 0;
  std::string fontFace;
  int32_t fontHeight = 0;   // twentieths of a point
  int32_t rowHeight = 0;    // twips, 0 when hidden
  int32_t columnWidth = 0;  // characters, 0 when hidden
};

// The workbook as the parser and the calculator see it: the value of one
// cell of a sheet (rows and columns 0-based, inside the grid) as a plain
// value, the sheets by name, and the defined names.
class xlsCellSource {
 public:
  virtual ~xlsCellSource() = default;
  virtual void readCell(int32_t sheet, int32_t row, int32_t col, xlsOperand* out) const = 0;
  // The last row and column of the sheet that may hold a value; walks over areas stop there.
  virtual void getUsedArea(int32_t sheet, int32_t* lastRow, int32_t* lastCol) const = 0;
  // The sheet formulas are evaluated on when they name no sheet.
  virtual int32_t getCurrentSheet() const { return 0; }
  virtual int32_t getSheetCount() const { return 1; }
  // The workbook computes as it is edited (INFO("recalc") tells it).
  virtual bool isAutomaticCalculation() const { return true; }
  // Rows hidden on the sheet (SUBTOTAL's codes from 101 pass over them).
  virtual bool isRowHidden(int32_t sheet, int32_t row) const {
    (void)sheet, (void)row;
    return false;
  }
  // A cell that holds a formula, and the name of a sheet (CELL tells them).
  virtual bool isFormulaCell(int32_t sheet, int32_t row, int32_t col) const {
    (void)sheet, (void)row, (void)col;
    return false;
  }
  virtual std::string getSheetName(int32_t sheet) const {
    (void)sheet;
    return std::string();
  }
  // The workbook's name as CELL("coord") writes it (its path after the last
  // separator); empty when the source has no workbook.
  virtual std::string getBookName() const { return std::string(); }
  // The look of a cell (the default format's when the cell does not exist);
  // false when the source knows no formats.
  virtual bool getCellStyle(int32_t sheet, int32_t row, int32_t col, xlsCellStyleFacts* out) const {
    (void)sheet, (void)row, (void)col, (void)out;
    return false;
  }
  // A cell whose formula holds a SUBTOTAL (SUBTOTAL passes over it).
  virtual bool isSubtotalCell(int32_t sheet, int32_t row, int32_t col) const {
    (void)sheet, (void)row, (void)col;
    return false;
  }
  // The index of the sheet of that name (caseless), or -1.
  virtual int32_t findSheet(const char* name, size_t length) const {
    (void)name, (void)length;
    return -1;
  }
  // A cell of another workbook, named as formulas write it ("[book]sheet"):
  // the open workbook of that name, else the values the file cached for
  // its link. False when neither knows the sheet.
  virtual bool readExternalCell(const std::string& book, const std::string& sheet, int32_t row,
                                int32_t col, xlsOperand* out) const {
    (void)book, (void)sheet, (void)row, (void)col, (void)out;
    return false;
  }
  // The compiled formula of a defined name seen from the sheet (a sheet's own
  // name before a workbook name), or null when there is none.
  virtual const xlsFormula* findName(const char* name, size_t length, int32_t sheet) const {
    (void)name, (void)length, (void)sheet;
    return nullptr;
  }
};
