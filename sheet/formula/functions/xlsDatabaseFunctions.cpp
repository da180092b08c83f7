// The database functions: DSUM, DCOUNT, DCOUNTA, DAVERAGE, DMIN, DMAX,
// DPRODUCT, DSTDEV, DSTDEVP, DVAR, DVARP and DGET over a list range with a
// header row, selected by a criteria range: a header of column names and
// rows of conditions, all conditions of a row holding together, any row
// selecting a record.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "sheet/formula/xlsCalculator.h"
#include "sheet/formula/xlsCriteria.h"
#include "sheet/xlsAdvancedFilter.h"

namespace {

bool isDatabaseIndex(int32_t index) {
  switch (index) {
    case 40: case 41: case 42: case 43: case 44: case 45: case 47:
    case 189: case 195: case 196: case 199: case 235:
      return true;
    default:
      return false;
  }
}

bool singleArea(const xlsOperand& a) { return a.isSingleReference() && a.sheet1 == a.sheet2 && a.sheet1 >= 0; }

}  // namespace

bool xlsCalculator::evalDatabaseFunction(int32_t index, xlsOperand* args, size_t n,
                                         xlsOperand* result) {
  if (!isDatabaseIndex(index)) return false;
  const xlsOperand& list = args[0];
  const xlsOperand& criteriaRange = args[2];
  if (!singleArea(list) || !singleArea(criteriaRange)) {
    if (list.isError())
      *result = list;
    else if (criteriaRange.isError())
      *result = criteriaRange;
    else
      result->setError(3);
    return true;
  }
  const int32_t sheet = list.sheet1;
  const int32_t width = list.col2 - list.col1 + 1;
  // The list's column of a header text (caseless), or -1.
  xlsOperand cell;
  // Headers of any kind match headers of the same kind and value (texts
  // without case).
  auto columnOf = [&](const xlsOperand& name) {
    xlsOperand header;
    for (int32_t c = 0; c < width; ++c) {
      readCell(sheet, list.row1, list.col1 + c, &header);
      if (header.type == name.type && header.type != xlsOperand::kEmpty && compare(header, name) == 0)
        return c;
    }
    return -1;
  };
  if (list.row2 <= list.row1) {  // a header without records
    result->setError(3);
    return true;
  }
  // The field: a header text or a 1-based column number; left empty only
  // DCOUNT and DCOUNTA may go without one.
  int32_t field = -1;
  xlsOperand f = n >= 2 ? args[1] : xlsOperand();
  resolve(f);
  if (f.isError()) {
    *result = f;
    return true;
  }
  if (f.type == xlsOperand::kEmpty && (index == 40 || index == 199)) {
    field = -2;  // whole records
  } else if (f.type == xlsOperand::kText) {
    field = columnOf(f);
    double k = 0;
    if (field < 0 && textToNumber(f.text, date1904_, &k)) {
      k = std::trunc(k);
      field = k >= 1 && k <= width ? static_cast<int32_t>(k) - 1 : -1;
    }
  } else if (f.type == xlsOperand::kNumber || f.type == xlsOperand::kBoolean) {
    const double k = std::trunc(f.number);
    field = k >= 1 && k <= width ? static_cast<int32_t>(k) - 1 : -1;
  }
  if (field == -1) {
    result->setError(3);
    return true;
  }
  // The conditions: one row of (list column, criteria) per criteria row.
  struct Condition {
    int32_t column;
    xlsCriteria criteria;
  };
  std::vector<std::vector<Condition>> rows;
  const int32_t criteriaWidth = criteriaRange.col2 - criteriaRange.col1 + 1;
  std::vector<int32_t> columns(static_cast<size_t>(criteriaWidth), -1);
  for (int32_t c = 0; c < criteriaWidth; ++c) {
    readCell(criteriaRange.sheet1, criteriaRange.row1, criteriaRange.col1 + c, &cell);
    columns[static_cast<size_t>(c)] = columnOf(cell);
  }
  int32_t lastCriteriaRow = criteriaRange.row2;
  const int32_t usedRows = usedLength(criteriaRange.sheet1, criteriaRange.row1, criteriaRange.col1,
                                      criteriaRange.row2 - criteriaRange.row1 + 1, true);
  lastCriteriaRow = std::min(lastCriteriaRow, criteriaRange.row1 + std::max(usedRows, 1) - 1);
  for (int32_t r = criteriaRange.row1 + 1; r <= lastCriteriaRow; ++r) {
    std::vector<Condition> row;
    for (int32_t c = 0; c < criteriaWidth; ++c) {
      readCell(criteriaRange.sheet1, r, criteriaRange.col1 + c, &cell);
      if (cell.type == xlsOperand::kEmpty) continue;
      if (columns[static_cast<size_t>(c)] < 0) {
        // A condition under a header the list lacks selects nothing.
        row.clear();
        row.push_back(Condition{-1, xlsCriteria()});
        break;
      }
      // A text without a comparison matches the values that begin with it.
      Condition cond{columns[static_cast<size_t>(c)], xlsCriteria()};
      if (cell.type == xlsOperand::kText && !cell.text.empty() &&
          std::string("<>=").find(cell.text[0]) == std::string::npos) {
        double number = 0;
        if (!textToNumber(cell.text, date1904_, &number)) cell.text += "*";
      }
      cond.criteria.set(cell, date1904_);
      row.push_back(cond);
    }
    rows.push_back(std::move(row));
  }
  // A criteria range of its header alone selects every record.
  if (rows.empty()) rows.emplace_back();
  // The field's cells of the matching records are gathered as the
  // advanced filter aggregates a field (booleans as values only).
  xlsAdvancedFilter::Aggregate gathered;
  gathered.booleansAsNumbers = false;
  xlsOperand fieldError;  // the D-functions pass over error cells
  int64_t records = 0;
  const int32_t lastRow =
      list.row1 + usedLength(sheet, list.row1, list.col1, list.row2 - list.row1 + 1, true) - 1;
  for (int32_t r = list.row1 + 1; r <= lastRow; ++r) {
    bool selected = false;
    for (const std::vector<Condition>& row : rows) {
      bool all = true;
      for (const Condition& c : row) {
        if (c.column < 0) {
          all = false;
          break;
        }
        readCell(sheet, r, list.col1 + c.column, &cell);
        if (!c.criteria.matches(cell.type == xlsOperand::kEmpty ? nullptr : &cell, alternate_)) {
          all = false;
          break;
        }
      }
      if (all) {
        selected = true;
        break;
      }
    }
    if (!selected) continue;
    ++records;
    if (field == -2) continue;
    readCell(sheet, r, list.col1 + field, &cell);
    gathered.add(cell, alternate_, &fieldError);
  }
  const int64_t numbers = gathered.numbers, values = gathered.nonEmpty;
  const double sum = gathered.sum, squares = gathered.squares, product = gathered.product;
  const double high = gathered.maximum, low = gathered.minimum;
  const xlsOperand& found = gathered.first;
  auto variance = [&](bool sample) {
    const double k = static_cast<double>(numbers);
    if (k < (sample ? 2 : 1)) return -1.0;
    const double v = (squares - sum * sum / k) / (sample ? k - 1 : k);
    return v < 0 ? 0 : v;
  };
  switch (index) {
    case 40:  // DCOUNT (with the alternate evaluation booleans and texts too)
      result->setNumber(static_cast<double>(field == -2 ? records : gathered.counted));
      break;
    case 199:  // DCOUNTA
      result->setNumber(static_cast<double>(field == -2 ? records : values));
      break;
    case 41:  // DSUM
      result->setNumber(sum);
      break;
    case 42:  // DAVERAGE
      if (numbers == 0)
        result->setError(2);
      else
        result->setNumber(sum / static_cast<double>(numbers));
      break;
    case 43:  // DMIN
      result->setNumber(numbers == 0 ? 0 : low);
      break;
    case 44:  // DMAX
      result->setNumber(numbers == 0 ? 0 : high);
      break;
    case 189:  // DPRODUCT
      result->setNumber(numbers == 0 ? 0 : product);
      break;
    case 45:     // DSTDEV
    case 195:    // DSTDEVP
    case 47:     // DVAR
    case 196: {  // DVARP
      const double v = variance(index == 45 || index == 47);
      if (v < 0)
        result->setError(2);
      else
        result->setNumber(index == 45 || index == 195 ? std::sqrt(v) : v);
      break;
    }
    default:  // DGET: exactly one record
      if (records == 0) {
        result->setError(3);
      } else if (records > 1) {
        result->setError(6);
      } else {
        *result = found;
        if (result->type == xlsOperand::kEmpty) result->setError(3);
      }
      break;
  }
  return true;
}
