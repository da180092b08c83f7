/*
 * Filters a list by a criteria range, keeps the matching row numbers and can copy those rows to an
 * output range. The ranges are parsed from text first; run then turns each criteria row into a set
 * of conditions, where conditions in one row must all hold and any one row is enough. Aggregation
 * works on the rows the last run kept, so it has to follow run. Row 1 of each range is its header
 * row, and columns are tied together by header text.
 */
#include "sheet/edits/xlsAdvancedFilter.h"

#include <algorithm>

#include "sheet/formula/xlsCalculator.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormulaParser.h"
#include "sheet/formula/xlsSheetCellSource.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsSheet.h"

namespace {

// Criteria rows and list rows walked: a criteria range of a whole column
// stops at the sheet's last row that exists.
int32_t LastRowOf(const xlsSheet* sheet, int32_t last) {
  // A missing sheet gives -1, so loops that end here do not run and the sheet is not dereferenced.
  // With 20 rows, a last row of 65535 becomes 19.
  return std::min(last, sheet != nullptr ? sheet->getCount() - 1 : -1);
}

bool SameText(const std::string& a, const std::string& b) { return xlsCalculator::compareText(a, b) == 0; }

}  // namespace

int32_t xlsAdvancedFilter::setListRange(xlsBook* book, const std::string& text) {
  const int32_t status = setRange(book, text, &list_);
  // A failed or empty text leaves the list unset, and the flag then falls back to false instead of
  // keeping the former sheet's value.
  const xlsSheet* sheet = list_.set ? list_.book->getSheet(list_.sheet) : nullptr;
  alternate_ = sheet != nullptr && sheet->isAlternateEvaluation();
  return status;
}

// Resets the field before any check, so a refused text leaves it unset rather than holding the old
// range. Empty text is the accepted way to clear it.
int32_t xlsAdvancedFilter::setRange(xlsBook* book, const std::string& text, Field* field) {
  *field = Field();
  if (text.empty()) return kOk;
  if (book == nullptr) return kNotOneRange;
  if (text.find('[') != std::string::npos) return kOtherWorkbook;
  // References without a sheet name belong to the active sheet; a negative index becomes 0.
  const int32_t active = std::max(0, book->window.getActiveSheet());
  xlsSheetCellSource source(book, active);
  xlsFormulaParser parser;
  parser.setWorkbook(&source, active, false);
  xlsFormula f;
  // The whole text must be one reference token: A1:C9 passes, while A1+1 parses to several tokens
  // and is refused.
  if (parser.parse(text, 0, 0, &f) != 0 || f.tokens.size() != 1) return kNotOneRange;
  const xlsToken& t = f.tokens[0];
  int32_t sheet = active;
  if (t.code == kPtgRef3d || t.code == kPtgArea3d) {
    if (t.sheet1 < 0) return kOtherWorkbook;
    // A reference spanning several sheets is not one range.
    if (t.sheet1 != t.sheet2) return kNotOneRange;
    sheet = t.sheet1;
  } else if (t.code != kPtgRef && t.code != kPtgArea) {
    return kNotOneRange;
  }
  if (book->getSheet(sheet) == nullptr) return kNotOneRange;
  field->book = book;
  field->sheet = sheet;
  field->range.set(t.row1, t.col1, t.row2, t.col2);
  // run takes row1 as the header and walks down to row2, so the corners must be in order.
  field->range.normalise();
  field->set = true;
  return kOk;
}

xlsAdvancedFilter::Condition xlsAdvancedFilter::parseCondition(const std::string& text) const {
  // The position is the comparison code that matchText switches on. Two-character operators come
  // first, otherwise <=5 would be taken as < with the value =5. For >=10 the code is 1 and the
  // value 10.
  static const char* const kOperators[] = {"<=", ">=", "<>", "<", "=", ">"};
  Condition c;
  std::string value = text;
  for (int16_t k = 0; k < 6; ++k) {
    const size_t n = std::char_traits<char>::length(kOperators[k]);
    if (text.compare(0, n, kOperators[k]) == 0) {
      c.comparison = k;
      value = text.substr(n);
      break;
    }
  }
  double x = 0;
  const bool date1904 = list_.book != nullptr && list_.book->date1904 != 0;
  // The list's workbook decides the date system for values that read as dates. A value read as a
  // number is compared only with number cells, other values only with text cells.
  if (!value.empty() && xlsCalculator::textToNumber(value, date1904, &x)) {
    c.type = xlsOperand::kNumber;
    c.number = x;
  } else {
    c.type = xlsOperand::kText;
    c.text = value;
  }
  return c;
}

bool xlsAdvancedFilter::matchText(const Condition& c, int16_t type, double number,
                                  const std::string& text) const {
  if (type != c.type) return false;
  // The sign of criteria minus cell.
  int32_t sign;
  if (type == xlsOperand::kNumber)
    sign = c.number < number ? -1 : (c.number > number ? 1 : 0);
  else
    sign = xlsCalculator::compareText(c.text, text);
  // The sign is criteria minus cell, so the tests look reversed: >5 against a cell of 8 gives -1,
  // and case 5 accepts it. Code 4 and any code not listed mean equality.
  switch (c.comparison) {
    case 0:
      return sign >= 0;
    case 1:
      return sign <= 0;
    case 2:
      return sign != 0;
    case 3:
      return sign > 0;
    case 5:
      return sign < 0;
    default:
      return sign == 0;
  }
}

// Tests one condition against one list row. c.column is an offset from the list's first column,
// and the sheet column is worked out here.
bool xlsAdvancedFilter::matches(const Condition& c, int32_t row) {
  xlsSheetCellSource listCells(list_.book, list_.sheet);
  xlsOperand cell;
  listCells.readCell(list_.sheet, row, list_.range.col1 + c.column, &cell);
  if (c.comparison == 6) {
    // The formula as written for the list's first row, moved to this row.
    xlsSheetCellSource source(criteria_.book, criteria_.sheet);
    xlsCalculator calc(&source);
    calc.setDate1904(criteria_.book->date1904 != 0);
    xlsOperand r;
    // The first list row below the header uses the formula's own position. With the header in row
    // 0 and the formula in row 10, list row 4 evaluates it as if in row 13, so relative references
    // move down by 3.
    calc.evaluate(*c.formula, c.row + (row - (list_.range.row1 + 1)), c.col, &r);
    // A boolean result decides the row alone, even if the cell in the condition's column is empty.
    // A number or text is instead read as a typed condition and compared with that cell.
    if (r.type == xlsOperand::kBoolean) return r.number != 0;
    if (r.type != xlsOperand::kNumber && r.type != xlsOperand::kText) return false;
    Condition again = parseCondition(r.type == xlsOperand::kText ? r.text : numberText(r.number));
    again.column = c.column;
    return cell.type != xlsOperand::kEmpty && matchText(again, cell.type, cell.number, cell.text);
  }
  // An empty cell meets no typed condition, whatever the operator.
  if (cell.type == xlsOperand::kEmpty) return false;
  return matchText(c, cell.type, cell.number, cell.text);
}

// Clears the former results first, so an early kBadCriteria return leaves no matches from an older
// run.
int32_t xlsAdvancedFilter::run() {
  matches_.clear();
  alternatives_.clear();
  if (!list_.set || !criteria_.set) return kBadCriteria;
  // One cell source, made for the list's book, reads all three ranges, so they must share that
  // book.
  if (criteria_.book != list_.book || (output_.set && output_.book != list_.book)) return kBadCriteria;
  xlsBook* book = list_.book;
  const xlsSheet* listSheet = book->getSheet(list_.sheet);
  const xlsSheet* criteriaSheet = book->getSheet(criteria_.sheet);
  xlsSheetCellSource cells(book, list_.sheet);
  // The list's column headers.
  std::vector<std::string> headers;
  for (int32_t c = list_.range.col1; c <= list_.range.col2 && c <= xlsLastColumn(); ++c) {
    xlsOperand h;
    cells.readCell(list_.sheet, list_.range.row1, c, &h);
    // Headers that are not text keep an empty entry, so an index in this vector remains the
    // column's offset in the list.
    headers.push_back(h.type == xlsOperand::kText ? h.text : std::string());
  }
  auto listColumn = [&](const std::string& name) {
    for (size_t i = 0; i < headers.size(); ++i) {
      // The first of several equal headers wins, and empty ones are never found.
      if (!headers[i].empty() && SameText(headers[i], name)) return static_cast<int32_t>(i);
    }
    return -1;
  };
  // The criteria: one alternative per row below the header.
  const int32_t lastCriteriaRow = LastRowOf(criteriaSheet, criteria_.range.row2);
  for (int32_t r = criteria_.range.row1 + 1; r <= lastCriteriaRow; ++r) {
    std::vector<Condition> row;
    for (int32_t c = criteria_.range.col1; c <= criteria_.range.col2 && c <= xlsLastColumn(); ++c) {
      const xlsCellRecord* cell = criteriaSheet->getCell(r, c);
      // Blank cells add no condition. A criteria row with only blanks gives an empty alternative,
      // which every list row satisfies.
      if (cell == nullptr || cell->getType() == xlsValue::kEmpty) continue;
      xlsOperand header;
      cells.readCell(criteria_.sheet, criteria_.range.row1, c, &header);
      // Checked only for columns with a cell filled in below, so an unused criteria column may
      // have a blank or unknown header.
      if (header.type != xlsOperand::kText) return kBadCriteria;
      const int32_t column = listColumn(header.text);
      if (column < 0) return kBadCriteria;
      Condition condition;
      if (cell->isFormula() && static_cast<const xlsFormulaCell*>(cell)->formula() != nullptr) {
        // Code 6 lies past the six operators and marks a condition to be evaluated per list row;
        // its own cell position is kept for shifting references.
        condition.comparison = 6;
        condition.formula = static_cast<const xlsFormulaCell*>(cell)->formula();
        condition.row = r;
        condition.col = c;
      } else {
        xlsOperand v;
        cells.readCell(criteria_.sheet, r, c, &v);
        condition = parseCondition(v.type == xlsOperand::kText ? v.text : numberText(v.number));
      }
      condition.column = column;
      row.push_back(std::move(condition));
    }
    alternatives_.push_back(std::move(row));
  }
  // The list rows, in order, that satisfy some alternative.
  const int32_t lastListRow = LastRowOf(listSheet, list_.range.row2);
  for (int32_t r = list_.range.row1 + 1; r <= lastListRow; ++r) {
    for (const std::vector<Condition>& alternative : alternatives_) {
      bool all = true;
      for (const Condition& c : alternative) {
        if (!matches(c, r)) {
          all = false;
          break;
        }
      }
      if (all) {
        matches_.push_back(r);
        // One satisfied alternative is enough; going on could add the same row twice.
        break;
      }
    }
  }
  if (!output_.set) return kOk;
  // The output: cleared below its headers, then the matching rows through
  // the headers' list columns.
  xlsSheet* out = book->getSheet(output_.sheet);
  // A one-row output range holds just headers, so results may run to the sheet's last row; a
  // taller range limits them to its own rows.
  const int32_t bottom = output_.range.row1 == output_.range.row2 ? xlsLastRow() : output_.range.row2;
  std::vector<int32_t> map;
  for (int32_t c = output_.range.col1; c <= output_.range.col2 && c <= xlsLastColumn(); ++c) {
    xlsOperand h;
    cells.readCell(output_.sheet, output_.range.row1, c, &h);
    // A header that is not in the list maps to -1: its column is still cleared below, but nothing
    // is copied into it.
    map.push_back(h.type == xlsOperand::kText ? listColumn(h.text) : -1);
    for (int32_t r = output_.range.row1 + 1; r <= LastRowOf(out, bottom); ++r) out->removeCell(r, c);
  }
  for (size_t k = 0; k < matches_.size(); ++k) {
    const int32_t row = output_.range.row1 + 1 + static_cast<int32_t>(k);
    // Rows that do not fit are left out of the output but stay in matches_.
    if (row > bottom) break;
    for (size_t j = 0; j < map.size(); ++j) {
      if (map[j] < 0) continue;
      const xlsCellRecord* from = listSheet->getCell(matches_[k], list_.range.col1 + map[j]);
      // The target was cleared above, so an absent source cell leaves it absent.
      if (from == nullptr) continue;
      xlsCellRecord* to = out->getOrCreateCell(row, output_.range.col1 + static_cast<int32_t>(j));
      if (to == nullptr) continue;
      to->copyValue(from);
      // The index can be copied as it stands because list and output are in the same book.
      to->setFormatIndex(from->getFormatIndex());
    }
  }
  return kOk;
}

// Drops the results only; the ranges stay set, so run can be called again.
void xlsAdvancedFilter::clear() {
  alternatives_.clear();
  matches_.clear();
  aggregate_ = Aggregate();
}

// Works over the rows of the last run. An empty field just counts them and leaves the result
// empty; otherwise the field picks a list column by number or header text.
void xlsAdvancedFilter::aggregate(xlsOperand* result, const xlsOperand& field) {
  result->setEmpty();
  aggregate_ = Aggregate();
  if (field.type == xlsOperand::kEmpty) {
    aggregate_.counted = aggregate_.nonEmpty = static_cast<int32_t>(matches_.size());
    return;
  }
  if (!list_.set) {
    result->setError(3);
    return;
  }
  const int32_t width = list_.range.col2 - list_.range.col1 + 1;
  xlsSheetCellSource cells(list_.book, list_.sheet);
  int32_t column = -1;
  if (field.type == xlsOperand::kNumber) {
    // Field numbers start at 1: in a list starting at column 1, field 2 is column 2. Fractions are
    // cut off, so 2.9 also picks field 2.
    if (field.number >= 1 && field.number <= width)
      column = list_.range.col1 + static_cast<int32_t>(field.number) - 1;
  } else if (field.type == xlsOperand::kText) {
    for (int32_t c = list_.range.col1; c <= list_.range.col2 && c <= xlsLastColumn(); ++c) {
      xlsOperand h;
      cells.readCell(list_.sheet, list_.range.row1, c, &h);
      if (h.type == xlsOperand::kText && SameText(h.text, field.text)) {
        column = c;
        break;
      }
    }
  }
  if (column < 0) {
    result->setError(3);
    return;
  }
  Aggregate& a = aggregate_;
  a.column = column;
  xlsOperand cell;
  for (size_t k = 0; k < matches_.size(); ++k) {
    cells.readCell(list_.sheet, matches_[k], column, &cell);
    // The flag is the one setListRange read from the list's sheet, so it does not follow a later
    // change there.
    a.add(cell, alternate_, result);
  }
}
