/*
 * Finds the rows of a worksheet area that meet a criteria area and totals one field of them. The
 * steps build on each other: both areas are set, compileCriteria turns the criteria rows into
 * alternatives_, findMatches tests the database rows against these and fills matches_, and
 * aggregate folds one column of those rows into aggregate_. columnOf resolves labels for the
 * criteria headings and for a text field alike. compileCriteria also empties matches_, so the
 * record count is 0 until findMatches has run.
 */
#include "sheet/formula/xlsDatabaseQuery.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "sheet/formula/xlsCalculator.h"
#include "sheet/formula/xlsFormula.h"

bool xlsDatabaseQuery::setArea(const std::vector<xlsOperand>& areas, Area* area) {
  *area = Area();
  if (areas.size() != 1) return false;
  const xlsOperand& a = areas[0];
  // An area keeps a single sheet index, so a reference that spans several sheets is refused.
  if (!a.isSingleReference() || a.sheet1 != a.sheet2 || a.sheet1 < 0) return false;
  area->sheet = a.sheet1;
  area->row1 = a.row1, area->col1 = a.col1, area->row2 = a.row2, area->col2 = a.col2;
  area->set = true;
  return true;
}

namespace {
// Labels match by their text, letter case aside: a boolean label reads
// TRUE or FALSE and a number its digits, so a criteria label "true" finds a
// TRUE heading and a field "1" a heading 1.
bool labelText(const xlsOperand& v, std::string* out) {
  switch (v.type) {
    case xlsOperand::kText:
      *out = v.text;
      return true;
    case xlsOperand::kNumber:
      *out = numberText(v.number);
      return true;
    case xlsOperand::kBoolean:
      *out = v.number != 0 ? "TRUE" : "FALSE";
      return true;
    default:
      return false;
  }
}
}  // namespace

int32_t xlsDatabaseQuery::columnOf(xlsCalculator& calc, const xlsOperand& label) const {
  std::string want, have;
  if (!database_.set || !labelText(label, &want)) return -1;
  const int32_t width = database_.col2 - database_.col1 + 1;
  xlsOperand header;
  for (int32_t c = 0; c < width; ++c) {
    calc.readCell(database_.sheet, database_.row1, database_.col1 + c, &header);
    // The leftmost of several equal labels wins. An empty or error heading has no label text and
    // is passed over.
    if (labelText(header, &have) && xlsCalculator::compareText(have, want) == 0) return c;
  }
  return -1;
}

void xlsDatabaseQuery::compileCriteria(xlsCalculator& calc) {
  alternatives_.clear();
  matches_.clear();
  if (!database_.set || !criteria_.set) return;
  const Area& area = criteria_;
  const int32_t width = area.col2 - area.col1 + 1;
  xlsOperand cell;
  std::vector<int32_t> columns(static_cast<size_t>(width), -1);
  for (int32_t c = 0; c < width; ++c) {
    calc.readCell(area.sheet, area.row1, area.col1 + c, &cell);
    columns[static_cast<size_t>(c)] = columnOf(calc, cell);
  }
  const int32_t usedRows =
      calc.usedLength(area.sheet, area.row1, area.col1, area.row2 - area.row1 + 1, true);
  // With the label row at 4 and three rows in use, lastRow is 4 + 3 - 1 = 6, so rows 5 and 6 are
  // read. The floor of 1 leaves lastRow at the label row when nothing is in use.
  const int32_t lastRow = std::min(area.row2, area.row1 + std::max(usedRows, 1) - 1);
  for (int32_t r = area.row1 + 1; r <= lastRow; ++r) {
    std::vector<Condition> row;
    for (int32_t c = 0; c < width; ++c) {
      calc.readCell(area.sheet, r, area.col1 + c, &cell);
      // An empty cell sets no condition. A row blank all the way across becomes an empty
      // alternative, which every record satisfies.
      if (cell.type == xlsOperand::kEmpty) continue;
      if (columns[static_cast<size_t>(c)] < 0) {
        // A condition under a label the database lacks selects nothing.
        row.clear();
        row.push_back(Condition{-1, xlsCriteria()});
        break;
      }
      // A text without a comparison matches the values that begin with it.
      Condition cond{columns[static_cast<size_t>(c)], xlsCriteria()};
      if (cell.type == xlsOperand::kText && !cell.text.empty() &&
          std::string("<>=").find(cell.text[0]) == std::string::npos) {
        double number = 0;
        // "ab" becomes "ab*" and so also finds "abc", while "12" reads as a number and must stay
        // one.
        if (!xlsCalculator::textToNumber(cell.text, calc.date1904_, &number)) cell.text += "*";
      }
      cond.criteria.set(cell, calc.date1904_);
      row.push_back(cond);
    }
    alternatives_.push_back(std::move(row));
  }
  // A criteria area of its label row alone selects every record.
  if (alternatives_.empty()) alternatives_.emplace_back();
}

int32_t xlsDatabaseQuery::findMatches(xlsCalculator& calc) {
  matches_.clear();
  if (!database_.set) return 0;
  const Area& db = database_;
  const int32_t lastRow =
      db.row1 + calc.usedLength(db.sheet, db.row1, db.col1, db.row2 - db.row1 + 1, true) - 1;
  xlsOperand cell;
  for (int32_t r = db.row1 + 1; r <= lastRow; ++r) {
    // The first alternative that holds ends the search, so a record is listed once however many it
    // meets. With no alternatives, as when the criteria area is not set, no record is taken.
    for (const std::vector<Condition>& alternative : alternatives_) {
      bool all = true;
      for (const Condition& c : alternative) {
        if (c.column < 0) {
          all = false;
          break;
        }
        calc.readCell(db.sheet, r, db.col1 + c.column, &cell);
        // Null is the form in which matches takes a missing cell.
        if (!c.criteria.matches(cell.type == xlsOperand::kEmpty ? nullptr : &cell,
                                calc.alternate_)) {
          all = false;
          break;
        }
      }
      if (all) {
        matches_.push_back(r);
        break;
      }
    }
  }
  return static_cast<int32_t>(matches_.size());
}

bool xlsDatabaseQuery::aggregate(xlsCalculator& calc, xlsOperand* result, const xlsOperand& field) {
  result->setNumber(0);
  aggregate_ = Aggregate();
  aggregate_.booleansAsNumbers = booleansAsNumbers_;
  Aggregate& a = aggregate_;
  if (field.type == xlsOperand::kEmpty) {
    a.rows = a.counted = a.nonEmpty = static_cast<int32_t>(matches_.size());
    return true;
  }
  if (field.isError()) {
    *result = field;
    return false;
  }
  const int32_t width = database_.set ? database_.col2 - database_.col1 + 1 : 0;
  auto byNumber = [&](double k) {
    k = std::trunc(k);
    // 2.9 is cut to 2 and gives index 1; 0.9 is cut to 0 and selects nothing. The range is tested
    // before the cast, so NaN or a huge number is never converted.
    return k >= 1 && k <= width ? static_cast<int32_t>(k) - 1 : -1;
  };
  int32_t column = -1;
  if (field.type == xlsOperand::kText) {
    column = columnOf(calc, field);
    double k = 0;
    // The label goes first: a text "2" picks a column headed 2 wherever it stands, and means the
    // second column only when no label equals it.
    if (column < 0 && xlsCalculator::textToNumber(field.text, calc.date1904_, &k))
      column = byNumber(k);
  } else if (field.type == xlsOperand::kNumber || field.type == xlsOperand::kBoolean) {
    column = byNumber(field.number);
  }
  if (column < 0) {
    result->setError(3);
    return false;
  }
  a.column = database_.col1 + column;
  xlsOperand cell;
  for (int32_t row : matches_) {
    calc.readCell(database_.sheet, row, a.column, &cell);
    a.add(cell, calc.alternate_, result);
  }
  return true;
}

void xlsDatabaseQuery::Aggregate::add(const xlsOperand& cell, bool alternate, xlsOperand* result) {
  if (rows++ == 0) first = cell;
  double x = 0;
  switch (cell.type) {
    case xlsOperand::kNumber:
      x = cell.number;
      ++numbers, ++counted, ++nonEmpty;
      secondSum += x;
      squares += x * x;
      break;
    case xlsOperand::kBoolean:
      x = cell.number != 0 ? 1 : 0;
      ++nonEmpty;
      if (alternate) ++counted;
      // The boolean has been counted by now but must not reach the totals below.
      if (!booleansAsNumbers) return;
      break;
    case xlsOperand::kText:
      ++nonEmpty;
      if (alternate) ++counted;
      return;
    case xlsOperand::kError:
      ++nonEmpty;
      // The first error met is the one kept.
      if (result->type != xlsOperand::kError) *result = cell;
      return;
    default:
      return;
  }
  // Only numbers and converted booleans get here. The extremes start at opposite ends of the
  // double range, so the first ordinary value replaces both.
  maximum = std::max(maximum, x);
  minimum = std::min(minimum, x);
  sum += x;
  product *= x;
}
