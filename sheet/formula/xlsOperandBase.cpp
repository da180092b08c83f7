// The operand's reference and array queries, and the value views of the
// engine's common value interface.
#include "sheet/formula/xlsOperandBase.h"

#include <algorithm>

#include "sheet/formula/xlsCalculator.h"
#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsOperand.h"
#include "sheet/formula/xlsValueInterface.h"
#include "sheet/values/xlsValue.h"

namespace {
// The most places a matrix may hold (as the array formulas).
constexpr int64_t kMaxMatrixPlaces = int64_t{1} << 18;
}  // namespace

// The corners may come in any order; rows and columns are sorted separately, so (5, 3, 2, 1) is
// stored as rows 2 to 5, columns 1 to 3. The size and count queries subtract first from last and
// rely on this order. The sheets are left as they were.
void xlsOperand::setArea(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  type = kArea;
  row1 = std::min(r1, r2);
  row2 = std::max(r1, r2);
  col1 = std::min(c1, c2);
  col2 = std::max(c1, c2);
}

// The sheet pair is sorted apart from the corners, so sheetA is not tied to the corner r1, c1 once
// the area is stored.
void xlsOperand::setArea3D(int32_t sheetA, int32_t r1, int32_t c1, int32_t sheetB, int32_t r2,
                           int32_t c2) {
  setArea(r1, c1, r2, c2);
  setSheets(std::min(sheetA, sheetB), std::max(sheetA, sheetB));
}

bool xlsOperand::getCorners(int32_t* r1, int32_t* c1, int32_t* r2, int32_t* c2) const {
  // On false the four outputs are not written, so the caller must test the result before using
  // them.
  if (!isSingleReference()) return false;
  *r1 = row1, *c1 = col1, *r2 = row2, *c2 = col2;
  return true;
}

// A cell reference becomes an area by its type alone: its row1 to row2 and col1 to col2 already
// describe a one-cell rectangle.
bool xlsOperand::toArea() {
  if (type == kCellRef) {
    type = kArea;
    return true;
  }
  if (type == kArea) return true;
  // An operand that is already an error keeps its own code, so the first error is the one that
  // survives.
  if (type != kError) setError(7);
  return false;
}

// Joins references into one flat union: A then B gives the items A, B, and appending a union of C
// and D gives A, B, C, D. The other operand is moved from and should not be read afterwards.
void xlsOperand::appendAreas(xlsOperand&& other) {
  // One non-reference on either side spoils the whole list: the areas gathered so far are dropped
  // and only the error remains.
  if (!isReference() || !other.isReference()) {
    setError(3);
    items.clear();
    return;
  }
  if (type != kUnion) {
    // The operand is to become the first item of its own list, so its content is moved out and the
    // object reset before the type changes and the item goes in.
    xlsOperand first = std::move(*this);
    *this = xlsOperand();
    type = kUnion;
    items.push_back(std::move(first));
  }
  // The items of another union are taken over one by one, so this never puts a union inside a
  // union and getSize keeps counting single areas.
  if (other.type == kUnion) {
    for (xlsOperand& item : other.items) items.push_back(std::move(item));
  } else {
    items.push_back(std::move(other));
  }
}

void xlsOperand::setMatrixSize(int32_t rows, int32_t columns) {
  // The product is formed in 64 bits, since 65536 by 65536 would overflow 32. A size of 512 by 512
  // is exactly the limit and passes, 512 by 513 does not. A refused size leaves the operand
  // unchanged, so the caller learns of it only from the type and counts.
  if (rows <= 0 || columns <= 0 || int64_t{rows} * columns > kMaxMatrixPlaces) return;
  type = kArray;
  arrayRows = rows;
  arrayColumns = columns;
  // Earlier elements are discarded, and items.size() is then arrayRows times arrayColumns.
  items.assign(static_cast<size_t>(rows) * static_cast<size_t>(columns), xlsOperand());
}

// The pointer is borrowed from items and is good only until that list is changed or the operand
// goes away.
const xlsOperand* xlsOperand::getElement(int32_t i) const {
  // The values of an array and the references of a union are the operand's
  // own; the cells of a reference are read through a calculator.
  if ((type != kArray && type != kUnion) || i < 0 || static_cast<size_t>(i) >= items.size())
    return nullptr;
  return &items[static_cast<size_t>(i)];
}

// The unit depends on the type: elements for an array, areas (not their cells) for a union, cells
// for a cell or area reference.
int32_t xlsOperand::getSize() const {
  switch (type) {
    case kArray:
    case kUnion:
      return static_cast<int32_t>(items.size());
    case kCellRef:
    case kArea: {
      // A whole grid of 1048576 rows by 16384 columns has 17179869184 cells, so the count is
      // worked out in 64 bits and capped at INT32_MAX.
      const int64_t n = (int64_t{row2} - row1 + 1) * (int64_t{col2} - col1 + 1);
      return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
    }
    default:
      return -1;
  }
}

int32_t xlsOperand::getRowCount() const {
  if (type == kArray) return arrayRows;
  return isSingleReference() ? row2 - row1 + 1 : -1;
}

int32_t xlsOperand::getColumnCount() const {
  if (type == kArray) return arrayColumns;
  return isSingleReference() ? col2 - col1 + 1 : -1;
}

double xlsValueView::getNumber() const { return value_->getNumber(); }
bool xlsValueView::isEmpty() const { return value_->getType() == xlsValue::kEmpty; }
bool xlsValueView::isBoolean() const { return value_->isBoolean(); }
bool xlsValueView::isNumber() const { return value_->isNumber(); }
bool xlsValueView::isString() const { return value_->isString(); }

// The cell is held twice: the base answers the value queries from it, and cell_ keeps its full
// type for getSheet.
xlsFormulaCellView::xlsFormulaCellView(const xlsFormulaCell* cell) : xlsValueView(cell), cell_(cell) {}
xlsSheet* xlsFormulaCellView::getSheet() const { return cell_->getSheet(); }

// Without a calculator the three conversions below return false and leave the operand untouched;
// the null test must come first, as it guards the call.
bool xlsOperandView::toBool() { return calc_ != nullptr && calc_->toBoolean(*operand_); }
bool xlsOperandView::toNumberInPlace() { return calc_ != nullptr && calc_->toNumber(*operand_); }
bool xlsOperandView::toTextInPlace() { return calc_ != nullptr && calc_->toText(*operand_); }

void xlsOperandView::assign(const xlsValueInterface& other) {
  if (&other == this) return;
  xlsOperand& op = *operand_;
  if (other.isNumber()) {
    op.setNumber(other.getNumber());
  } else if (other.isBoolean()) {
    op.setBool(other.getNumber() != 0);
  } else if (other.isString()) {
    op.setText(other.getText());
  } else if (other.isEmpty()) {
    op.setEmpty();
  } else {
    // An error (the remaining plain type): its code is the number.
    op.setError(static_cast<int32_t>(other.getNumber()));
  }
}

int32_t xlsOperandView::getFirstColumn() const { return operand_->getFirstColumn(); }
int32_t xlsOperandView::getLastColumn() const { return operand_->getLastColumn(); }
// The operand's own count answers for an array before it tests for a reference; this view tests
// isSingleReference first and gives -1 whenever that fails. getRowCount does the same.
int32_t xlsOperandView::getColumnCount() const {
  return operand_->isSingleReference() ? operand_->getColumnCount() : -1;
}
double xlsOperandView::getNumber() const { return operand_->getNumber(); }
int32_t xlsOperandView::getFirstRow() const { return operand_->getFirstRow(); }
int32_t xlsOperandView::getLastRow() const { return operand_->getLastRow(); }
int32_t xlsOperandView::getRowCount() const {
  return operand_->isSingleReference() ? operand_->getRowCount() : -1;
}

// Appends to what the string already holds; a caller that wants the text alone must clear it
// first.
void xlsOperandView::getTextInto(std::string* out) const { *out += getText(); }

std::string xlsOperandView::getText() const {
  const xlsOperand& op = *operand_;
  switch (op.type) {
    case xlsOperand::kText:
      return op.text;
    case xlsOperand::kNumber:
      return numberText(op.number);
    case xlsOperand::kBoolean:
      return op.number != 0 ? "TRUE" : "FALSE";
    case xlsOperand::kError:
      // An error keeps its code in the number field, so the text is looked up from there.
      return errorText(static_cast<int32_t>(op.number));
    default:
      // Empty values, references and arrays have no text here and give an empty string.
      return std::string();
  }
}

bool xlsOperandView::isSingleCell() const { return operand_->isSingleCell(); }
bool xlsOperandView::isEmpty() const { return operand_->type == xlsOperand::kEmpty; }
bool xlsOperandView::isBoolean() const { return operand_->type == xlsOperand::kBoolean; }
bool xlsOperandView::isNumber() const { return operand_->type == xlsOperand::kNumber; }
bool xlsOperandView::isArea() const { return operand_->isArea(); }
bool xlsOperandView::isString() const { return operand_->type == xlsOperand::kText; }

bool xlsOperandView::getBool() const {
  if (calc_ == nullptr) return false;
  // The conversion writes its result into the operand it is given, so a copy is converted to keep
  // this query const. A failed conversion reads as false.
  xlsOperand copy = *operand_;
  return calc_->toBoolean(copy) && copy.number != 0;
}
