/*
 * Reduces numbers, cells or pairs of numbers to one result operand: an accumulator is reset, fed
 * value by value, and its finish writes a number or an error code. The driver's run methods keep
 * that order for their callers. The deviation and moment accumulators need the same series
 * replayed, so they carry a pass number and earlier results across resets until done_ is set.
 * Where an accumulator has an error field, bad input is noted there and reported by finish, not at
 * once.
 */
#include "sheet/formula/xlsAggregateAccumulators.h"

#include "common/context/KrEngineContext.h"

#include <algorithm>
#include <cmath>

#include "sheet/formula/xlsCalculator.h"
#include "sheet/formula/xlsNumericHelpers.h"
#include "sheet/formula/xlsOperand.h"

namespace {
// Below this limit a double holds every whole number exactly, which the divisor arithmetic relies
// on.
constexpr double kWholeLimit = 9007199254740992.0;  // 2^53

// Euclid's method on whole numbers, where b > 0.5 simply means b is not zero. For 12 and 8 the
// pair becomes 8 and 4, then 4 and 0, giving 4. With b at 0 it returns a unchanged.
double greatestDivisor(double a, double b) {
  while (b > 0.5) {
    const double r = std::fmod(a, b);
    a = b;
    b = r;
  }
  return a;
}
}  // namespace

// A direct argument counts when it can be converted to a number, whereas addCell counts a cell
// only if it already holds one.
void xlsCountAccumulator::addValue(xlsCalculator& calc, xlsOperand& operand) {
  if (calc.toNumber(operand)) ++count;
}

void xlsCountAccumulator::addCell(const xlsOperand& value) {
  if (value.type == xlsOperand::kNumber) ++count;
}

void xlsCountAccumulator::finish(xlsOperand* result) {
  result->setNumber(static_cast<double>(count));
}

void xlsCountValuesAccumulator::addValue(xlsCalculator& calc, xlsOperand& operand) {
  (void)calc, (void)operand;
  // A direct argument counts whatever it holds, even an error; only empty cells are left out, in
  // addCell.
  ++count;
}

void xlsCountValuesAccumulator::addCell(const xlsOperand& value) {
  if (value.type != xlsOperand::kEmpty) ++count;
}

void xlsCountValuesAccumulator::finish(xlsOperand* result) {
  result->setNumber(static_cast<double>(count));
}

void xlsSquareSumAccumulator::finish(xlsOperand* result) { result->setNumber(sum); }
void xlsMaxAccumulator::finish(xlsOperand* result) { result->setNumber(has ? maximum : 0); }
void xlsMinAccumulator::finish(xlsOperand* result) { result->setNumber(has ? minimum : 0); }
void xlsProductAccumulator::finish(xlsOperand* result) { result->setNumber(has ? product : 0); }

// For x = 3 and y = 1 the modes add 8 (difference of squares), 10 (sum of squares) and 4 (square
// of the difference).
void xlsPairSumAccumulator::addPair(double x, double y) {
  switch (mode_) {
    case kSquaresDifference:
      sum += x * x - y * y;
      break;
    case kSquaresSum:
      sum += x * x + y * y;
      break;
    default:
      sum += (x - y) * (x - y);
      break;
  }
}

void xlsChiSquareAccumulator::addPair(double observed, double expected) {
  if (expected == 0) {
    // Only the first error is kept, and the pair is left out of the sum to avoid dividing by zero.
    if (errorCode == 0) errorCode = 2;
    return;
  }
  sum += (observed - expected) * (observed - expected) / expected;
}

void xlsPairSumAccumulator::finish(xlsOperand* result) {
  if (result->isError()) return;
  result->setNumber(sum);
}

void xlsDivisorAccumulator::addNumber(double x) {
  if (error != 0) return;
  // The start value must not affect the first number: the greatest divisor of 0 and a is a, and
  // the least multiple of 1 and a is a.
  if (!any) value = gcd_ ? 0 : 1, any = true;
  if (x < 0 || x >= kWholeLimit) {
    error = 6;
    return;
  }
  const double a = std::trunc(x);
  if (gcd_) {
    value = greatestDivisor(std::max(value, a), std::min(value, a));
  } else if (a == 0 || value == 0) {
    // A zero makes the common multiple zero for good, and this branch keeps a zero divisor out of
    // the division below.
    value = 0;
  } else {
    // Dividing before multiplying keeps the intermediate small: 4 and 6 share 2, so 4 / 2 * 6
    // gives 12.
    value = value / greatestDivisor(std::max(value, a), std::min(value, a)) * a;
    if (value >= kWholeLimit) error = 6;
  }
}

void xlsDivisorAccumulator::finish(xlsOperand* result) {
  if (error != 0)
    result->setError(error);
  else
    result->setNumber(any ? value : 0);
}

void xlsAverageAccumulator::finish(xlsOperand* result) {
  if (count == 0)
    result->setError(2);
  else
    result->setNumber(sum / static_cast<double>(count));
}

void xlsVarianceAccumulator::finish(xlsOperand* result) {
  const double n = static_cast<double>(values.size());
  const double sample = sample_ ? 1 : 0;
  // A sample needs at least two values and a population one; otherwise the divisor n - sample
  // would be zero or negative.
  if (n <= sample) {
    result->setError(2);
    return;
  }
  const double v = SquaredDeviations(values.data(), values.size()) / (n - sample);
  result->setNumber(varianceOnly_ ? v : std::sqrt(v));
}

void xlsDeviationAccumulator::reset() {
  // The driver resets before each pass, so the count and mean survive here unless a run is
  // starting or the last one is done.
  if (pass_ == 0 || done_) {
    pass_ = 0, done_ = false, count_ = 0, sum_ = 0, mean_ = 0;
  }
  deviations_ = 0;
}

void xlsDeviationAccumulator::addNumber(double x) {
  if (pass_ == 0) {
    sum_ += x, ++count_;
  } else {
    deviations_ += absolute_ ? std::fabs(x - mean_) : std::pow(x - mean_, 2);
  }
}

// The first finish only stores the mean and leaves result alone; the second writes the answer. For
// 1, 2 and 6 the mean is 3, so the absolute form gives (2 + 1 + 3) / 3 = 2 and the other 4 + 1 + 9
// = 14.
void xlsDeviationAccumulator::finish(xlsOperand* result) {
  if (pass_ == 0) {
    if (count_ == 0) {
      result->setError(6);
      done_ = true;
      return;
    }
    mean_ = sum_ / static_cast<double>(count_);
    pass_ = 1;
    return;
  }
  result->setNumber(absolute_ ? deviations_ / static_cast<double>(count_) : deviations_);
  done_ = true;
}

// Three passes gather the sum for the mean, then the squares for the deviation, then the powers.
// As above, a reset between passes clears only the last of these.
void xlsMomentAccumulator::reset() {
  if (pass_ == 0 || done_) {
    pass_ = 0, done_ = false, count_ = 0, sum_ = 0, mean_ = 0, squares_ = 0, deviation_ = 0;
  }
  moments_ = 0;
}

void xlsMomentAccumulator::addNumber(double x) {
  switch (pass_) {
    case 0:
      sum_ += x, ++count_;
      break;
    case 1:
      squares_ += std::pow(x - mean_, 2);
      break;
    default:
      moments_ += std::pow((x - mean_) / deviation_, kurtosis_ ? 4 : 3);
      break;
  }
}

void xlsMomentAccumulator::finish(xlsOperand* result) {
  const double m = static_cast<double>(count_);
  switch (pass_) {
    case 0:
      // The final formulas divide by m - 1 and m - 2, and for kurtosis also by m - 3, so these
      // minimum counts keep every divisor above zero.
      if (count_ < (kurtosis_ ? 4 : 3)) {
        result->setError(2);
        done_ = true;
        return;
      }
      mean_ = sum_ / m;
      pass_ = 1;
      return;
    case 1:
      deviation_ = std::sqrt(squares_ / (m - 1));
      // Equal values have no spread, and the next pass would divide by this zero.
      if (deviation_ == 0) {
        result->setError(2);
        done_ = true;
        return;
      }
      pass_ = 2;
      return;
    default:
      // For 1, 2 and 6 without kurtosis, the deviation is the root of 7, the cubes add up to about
      // 0.972, and the factor 3 / (2 * 1) gives about 1.458.
      if (kurtosis_)
        result->setNumber(m * (m + 1) / ((m - 1) * (m - 2) * (m - 3)) * moments_ -
                          3 * (m - 1) * (m - 1) / ((m - 2) * (m - 3)));
      else
        result->setNumber(m / ((m - 1) * (m - 2)) * moments_);
      done_ = true;
      return;
  }
}

void xlsHarmeanAccumulator::addNumber(double x) {
  ++count;
  if (error != 0) return;
  if (x <= 0)
    error = 6;
  else
    reciprocals += 1 / x;
}

// The count over the sum of reciprocals: 2 and 6 give 2 / (1/2 + 1/6) = 3. One value at or below
// zero fails the whole series.
void xlsHarmeanAccumulator::finish(xlsOperand* result) {
  if (count == 0 || error != 0)
    result->setError(6);
  else
    result->setNumber(static_cast<double>(count) / reciprocals);
}

void xlsAggregateDriver::runNumbers(xlsNumberAccumulator* acc, const std::vector<double>& values,
                                    xlsOperand* result) {
  acc->reset();
  for (double x : values) acc->addNumber(x);
  acc->finish(result);
}

void xlsAggregateDriver::runTwoPass(xlsMultiPassAccumulator* acc, const std::vector<double>& values,
                                    xlsOperand* result) {
  // Three passes are the most an accumulator here needs, and the limit also ends the loop if one
  // keeps asking. The same values are replayed each time.
  for (int pass = 0; pass < 3; ++pass) {
    runNumbers(acc, values, result);
    if (!acc->wantsAnotherPass()) return;
  }
}

void xlsAggregateDriver::shellSort(std::vector<double>* values) {
  std::vector<double>& v = *values;
  const size_t n = v.size();
  // Gaps follow 1, 4, 13 and so on. For 20 values the passes use 13, 4 and 1; integer division
  // then makes the gap 0 and ends the loop.
  size_t gap = 1;
  while (gap < n / 3) gap = 3 * gap + 1;
  for (; gap >= 1; gap /= 3) {
    for (size_t i = gap; i < n; ++i) {
      const double x = v[i];
      size_t j = i;
      for (; j >= gap && v[j - gap] > x; j -= gap) v[j] = v[j - gap];
      v[j] = x;
    }
  }
}

void xlsAggregateDriver::kthValue(std::vector<double>* values, double k, bool largest,
                                  xlsOperand* result) {
  const size_t n = values->size();
  const double kk = std::trunc(k);
  // Written as a negated range so that a NaN k is refused too; an empty list fails for every k.
  if (!(kk >= 1 && kk <= static_cast<double>(n))) {
    result->setError(6);
    return;
  }
  // Sorts the caller's vector in place. With 5, 1, 9 and k = 1.9, k is cut to 1, giving 1 as the
  // smallest or 9 as the largest.
  shellSort(values);
  const size_t at = static_cast<size_t>(kk) - 1;
  result->setNumber(largest ? (*values)[n - 1 - at] : (*values)[at]);
}

void xlsScheduleAccumulator::addValue(xlsCalculator& calc, xlsOperand& operand) {
  calc.resolve(operand);
  addCell(operand);
}

void xlsScheduleAccumulator::addCell(const xlsOperand& rate) {
  if (error != 0) return;
  if (rate.type == xlsOperand::kNumber) {
    addNumber(rate.number);
  } else if (rate.type != xlsOperand::kEmpty) {
    // A rate is a number: text, a boolean or an error value is #VALUE!.
    error = 3;
  }
}

void xlsScheduleAccumulator::finish(xlsOperand* result) {
  if (error != 0)
    result->setError(error);
  else if (std::isfinite(value))
    result->setNumber(value);
  else
    result->setError(6);
}

void xlsLogicalAccumulator::addValue(xlsCalculator& calc, xlsOperand& operand) {
  if (error != 0) return;
  calc.resolve(operand);
  // A text argument counts as the number it reads as; any other text is
  // the wrong kind of value.
  double number = 0;
  if (operand.type == xlsOperand::kText &&
      xlsCalculator::textToNumber(operand.text, calc.isDate1904(), &number))
    operand.setNumber(number);
  if (calc.toBoolean(operand))
    fold(operand.number);
  else
    error = 3;
}

// Unlike a direct argument, a cell holding text is passed over without an error, and so is an
// empty one.
void xlsLogicalAccumulator::addCell(const xlsOperand& value) {
  if (error != 0) return;
  if (value.type == xlsOperand::kNumber || value.type == xlsOperand::kBoolean)
    fold(value.number);
  else if (value.isError())
    error = static_cast<int16_t>(value.number);
}

void xlsLogicalAccumulator::finish(xlsOperand* result) {
  // An error among the values, like no truth value at all, makes the
  // arguments the wrong kind whatever the error was.
  if (error != 0 || !seen)
    result->setError(3);
  else
    result->setBool(isAnd_ ? all : some);
}

int32_t xlsAggregateDriver::runPairs(xlsPairAccumulator* acc, const std::vector<double>& first,
                                     const std::vector<double>& second, xlsOperand* result) {
  if (first.size() != second.size()) {
    result->setError(7);
    return 0;
  }
  acc->reset();
  int32_t pairs = 0;
  for (size_t k = 0; k < first.size(); ++k) {
    // NaN marks a place without a number, and the whole pair is dropped so that the rest stay
    // aligned: 1, NaN, 3 against 4, 5, 6 gives (1, 4) and (3, 6).
    if (std::isnan(first[k]) || std::isnan(second[k])) continue;
    acc->addPair(first[k], second[k]);
    ++pairs;
  }
  acc->finish(result);
  if (pairs == 0 && !result->isError()) result->setError(2);
  return pairs;
}

bool xlsAggregateDriver::runValues(xlsValueAccumulator* acc, xlsCalculator& calc, xlsOperand* args,
                                   size_t n, xlsOperand* result) {
  // On failure finish is not run, so result stays as aggregateValues left it.
  if (!calc.aggregateValues(args, n, acc, result)) return false;
  acc->finish(result);
  return true;
}

bool xlsAggregateDriver::runDiscount(xlsDiscountAccumulator* acc, double rate,
                                     const std::vector<double>& values) {
  acc->setRate(rate);
  acc->reset();
  for (double x : values) acc->addNumber(x);
  return acc->count > 1;
}

void xlsRegressionAccumulator::finish(xlsOperand* result) {
  // Nothing is written for an empty set; runPairs sees that no pair was added and sets the error
  // itself.
  if (pairs_.empty()) return;
  const double count = static_cast<double>(pairs_.size());
  double my = 0, mx = 0;
  for (const auto& p : pairs_) my += p.first, mx += p.second;
  my /= count, mx /= count;
  double sxx = 0, sxy = 0;
  for (const auto& p : pairs_) {
    const double dy = p.first - my, dx = p.second - mx;
    sxx += dx * dx, sxy += dy * dx;
  }
  // When all x values are equal no slope exists, and the division below would be by zero.
  if (sxx == 0) return result->setError(2);
  // Each pair is (y, x). For (3, 1), (5, 2), (7, 3) the means are 5 and 2, sxy is 4 and sxx 2, so
  // the slope is 2 and the intercept 1; a forecast at x = 4 is 9.
  slope = sxy / sxx;
  intercept = my - slope * mx;
}

void xlsAggregateDriver::forecast(xlsRegressionAccumulator* acc, double x,
                                  const std::vector<double>& first,
                                  const std::vector<double>& second, xlsOperand* result) {
  // Clears any error left in result, which the check after runPairs would otherwise take for a
  // failure of this run.
  result->setNumber(0);
  runPairs(acc, first, second, result);
  if (result->isError()) return;
  result->setNumber(acc->intercept + acc->slope * x);
}

void xlsValueCollector::addCell(const xlsOperand& cell) {
  if (cell.isError()) {
    if (error == 0) error = static_cast<int16_t>(cell.number);
    return;
  }
  // A cell that is not a number still takes a place, as NaN, so two collected ranges can be paired
  // by position in runPairs.
  values.push_back(cell.type == xlsOperand::kNumber ? cell.number : std::nan(""));
}

namespace {
constexpr double kLargestDoubleValue = 1.7976931348623157e308;
}  // namespace

void initLargestDouble() {
  KrEngineContext* ctx = KrGetContext();
  if (ctx != nullptr) ctx->m_dLargestDouble = kLargestDoubleValue;
}

double largestDouble() {
  const KrEngineContext* ctx = KrGetContext();
  // Falls back to the constant when there is no context or its field has not been set to a
  // positive value, so callers need not run initLargestDouble first.
  return ctx != nullptr && ctx->m_dLargestDouble > 0 ? ctx->m_dLargestDouble : kLargestDoubleValue;
}
