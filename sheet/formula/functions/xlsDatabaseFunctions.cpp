// The database functions: DSUM, DCOUNT, DCOUNTA, DAVERAGE, DMIN, DMAX,
// DPRODUCT, DSTDEV, DSTDEVP, DVAR, DVARP and DGET over a list range with a
// header row, selected by a criteria range: a header of column names and
// rows of conditions, all conditions of a row holding together, any row
// selecting a record.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "sheet/formula/xlsCalculator.h"
#include "sheet/formula/xlsCriteria.h"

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

}  // namespace

xlsDatabaseQuery& xlsCalculator::databaseQuery() {
  if (!databaseQuery_) databaseQuery_ = std::make_unique<xlsDatabaseQuery>();
  return *databaseQuery_;
}

bool xlsCalculator::collectAreas(const xlsOperand& arg, std::vector<xlsOperand>* out) {
  if (arg.isSingleReference()) {
    out->push_back(arg);
    return true;
  }
  if (arg.type != xlsOperand::kUnion) return false;
  for (const xlsOperand& item : arg.items) {
    if (!collectAreas(item, out)) return false;
  }
  return true;
}

bool xlsCalculator::evalDatabaseFunction(int32_t index, xlsOperand* args, size_t n,
                                         xlsOperand* result) {
  if (!isDatabaseIndex(index)) return false;
  const xlsOperand& list = args[0];
  const xlsOperand& criteriaRange = args[2];
  xlsDatabaseQuery& query = databaseQuery();
  databaseAreas_.clear();
  criteriaAreas_.clear();
  const bool areasRead =
      collectAreas(list, &databaseAreas_) && collectAreas(criteriaRange, &criteriaAreas_);
  // The database and the criteria are each one area of a sheet.
  if (!list.isError() && !criteriaRange.isError() &&
      (!areasRead || databaseAreas_.size() != 1 || criteriaAreas_.size() != 1)) {
    result->setError(4);
    return true;
  }
  if (!areasRead || !query.setDatabaseArea(databaseAreas_) ||
      !query.setCriteriaArea(criteriaAreas_)) {
    if (list.isError())
      *result = list;
    else if (criteriaRange.isError())
      *result = criteriaRange;
    else
      result->setError(3);
    return true;
  }
  if (databaseAreas_[0].row2 <= databaseAreas_[0].row1) {  // a label row without records
    result->setError(3);
    return true;
  }
  // The field: a label or a 1-based column number; left empty only DCOUNT
  // and DCOUNTA may go without one (they then count whole records).
  xlsOperand field = n >= 2 ? args[1] : xlsOperand();
  resolve(field);
  if (field.isError()) {
    *result = field;
    return true;
  }
  const bool wholeRecords = field.type == xlsOperand::kEmpty && (index == 40 || index == 199);
  if (field.type == xlsOperand::kEmpty && !wholeRecords) {
    result->setError(3);
    return true;
  }
  query.compileCriteria(*this);
  const int64_t records = query.findMatches(*this);
  // The D-functions pass over error cells of the field: the aggregation's
  // result operand only tells whether the field named a column.
  xlsOperand gatheredResult;
  if (!query.aggregate(*this, &gatheredResult, field)) {
    *result = gatheredResult;
    return true;
  }
  const xlsDatabaseQuery::Aggregate& gathered = query.getAggregate();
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
      result->setNumber(static_cast<double>(gathered.counted));
      break;
    case 199:  // DCOUNTA
      result->setNumber(static_cast<double>(values));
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
