// The built-in functions the calculator computes itself: the logical
// functions, IF and CHOOSE, SUM and the plain aggregates, the information
// tests, and the fixed-argument math, trigonometric and rounding functions.
// Arguments are the top argCount operands; the result replaces them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "sheet/formula/functions/xlsFunctionTable.h"
#include "sheet/formula/xlsAggregateAccumulators.h"
#include "sheet/formula/xlsCalculator.h"
#include "sheet/formula/xlsNumericHelpers.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

enum Aggregate {
  kSum,
  kCount,
  kCountA,
  kAverage,
  kMax,
  kMin,
  kProduct,
  kSumSquares,
  kVar,     // sample variance
  kVarP,    // population variance
  kStdev,   // sample standard deviation
  kStdevP,  // population standard deviation
};

bool isAggregate(int32_t index, Aggregate* kind) {
  switch (index) {
    case 4:
      *kind = kSum;
      return true;
    case 0:
      *kind = kCount;
      return true;
    case 169:
      *kind = kCountA;
      return true;
    case 5:
      *kind = kAverage;
      return true;
    case 7:
      *kind = kMax;
      return true;
    case 6:
      *kind = kMin;
      return true;
    case 183:
      *kind = kProduct;
      return true;
    case 321:
      *kind = kSumSquares;
      return true;
    case 46:
      *kind = kVar;
      return true;
    case 194:
      *kind = kVarP;
      return true;
    case 12:
      *kind = kStdev;
      return true;
    case 193:
      *kind = kStdevP;
      return true;
    default:
      return false;
  }
}

// The one-argument functions that are the math library's own.
using PlainMath = double (*)(double);
PlainMath plainMath(int32_t index) {
  static const struct {
    int16_t index;
    PlainMath f;
  } kPlain[] = {
      {15, [](double x) { return std::sin(x); }},   {16, [](double x) { return std::cos(x); }},
      {17, [](double x) { return std::tan(x); }},   {18, [](double x) { return std::atan(x); }},
      {21, [](double x) { return std::exp(x); }},   {24, [](double x) { return std::fabs(x); }},
      {25, [](double x) { return std::floor(x); }}, {229, [](double x) { return std::sinh(x); }},
      {230, [](double x) { return std::cosh(x); }}, {231, [](double x) { return std::tanh(x); }},
      {232, [](double x) { return std::asinh(x); }}};
  for (const auto& p : kPlain) {
    if (p.index == index) return p.f;
  }
  return nullptr;
}

// The aggregates that need every number at once: they collect the numbers
// of their arguments (LARGE and SMALL of the first only, the second is k).
bool isCollecting(int32_t index) {
  switch (index) {
    case 227:  // MEDIAN
    case 269:  // AVEDEV
    case 318:  // DEVSQ
    case 320:  // HARMEAN
    case 322:  // KURT
    case 323:  // SKEW
    case 325:  // LARGE
    case 326:  // SMALL
      return true;
    default:
      return false;
  }
}

// The result of a collecting aggregate over its numbers (in argument order).
void collectedResult(int32_t index, std::vector<double>& v, double k, xlsOperand* result) {
  const size_t n = v.size();
  switch (index) {
    case 227: {
      if (n == 0) return result->setError(6);
      xlsAggregateDriver::shellSort(&v);
      result->setNumber(n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
      return;
    }
    case 269:    // AVEDEV
    case 318: {  // DEVSQ
      xlsDeviationAccumulator deviations(index == 269);
      return xlsAggregateDriver::runTwoPass(&deviations, v, result);
    }
    case 320: {  // HARMEAN
      xlsHarmeanAccumulator harmean;
      return xlsAggregateDriver::runNumbers(&harmean, v, result);
    }
    case 322:    // KURT
    case 323: {  // SKEW
      xlsMomentAccumulator moments(index == 322);
      return xlsAggregateDriver::runTwoPass(&moments, v, result);
    }
    case 325:  // LARGE
    case 326:  // SMALL
      return xlsAggregateDriver::kthValue(&v, k, index == 325, result);
    default:
      return result->setError(8);
  }
}

// The functions over two arrays read in parallel, and SUMPRODUCT.
bool isPairFunction(int32_t index) {
  switch (index) {
    case 228:  // SUMPRODUCT
    case 303:  // SUMXMY2
    case 304:  // SUMX2MY2
    case 305:  // SUMX2PY2
    case 307:  // CORREL
    case 308:  // COVAR
    case 309:  // FORECAST
    case 311:  // INTERCEPT
    case 312:  // PEARSON
    case 313:  // RSQ
    case 314:  // STEYX
    case 315:  // SLOPE
      return true;
    default:
      return false;
  }
}

// Past this many cells an argument is refused rather than read cell by cell.
constexpr size_t kMaxMatrixCells = size_t{1} << 22;

// An argument as a matrix of plain values, row by row: a cell or an area of
// one sheet, an array constant, or a single value. False for a union, a
// span of sheets or an area of more than kMaxMatrixCells cells.
bool matrixOf(xlsCalculator& calc, const xlsOperand& a, int32_t* rows, int32_t* cols,
              std::vector<xlsOperand>* out) {
  out->clear();
  if (a.type == xlsOperand::kArray) {
    *rows = a.arrayRows, *cols = a.arrayColumns;
    *out = a.items;
    return true;
  }
  if (a.type == xlsOperand::kCellRef || a.type == xlsOperand::kArea) {
    if (a.sheet1 != a.sheet2) return false;
    *rows = a.row2 - a.row1 + 1, *cols = a.col2 - a.col1 + 1;
    if (*rows < 1 || *cols < 1 ||
        static_cast<uint64_t>(*rows) * static_cast<uint64_t>(*cols) > kMaxMatrixCells)
      return false;
    out->resize(static_cast<size_t>(*rows) * static_cast<size_t>(*cols));
    size_t k = 0;
    for (int32_t r = a.row1; r <= a.row2; ++r) {
      for (int32_t c = a.col1; c <= a.col2; ++c) calc.readCell(a.sheet1, r, c, &(*out)[k++]);
    }
    return true;
  }
  if (a.isReference()) return false;
  *rows = *cols = 1;
  out->push_back(a);
  return true;
}

// References, unions and arrays give their values one by one.
bool isWalked(const xlsOperand& a) { return a.isReference() || a.type == xlsOperand::kArray; }
}  // namespace

// Every value of a walked argument goes to take, which answers 1 to go on or
// -1 for a value that ends the walk as the result (an error). An argument on
// no sheet makes the result #REF!. False when the result was set.
template <typename Take>
bool xlsCalculator::walkArgument(const xlsOperand& a, xlsOperand* result, Take&& take) {
  bool stopped = false;
  const bool ok = forEachCell(a, [&](const xlsOperand& cell) {
    if (take(cell) >= 0) return true;
    *result = cell;
    stopped = true;
    return false;
  });
  if (!ok) result->setError(4);
  return ok && !stopped;
}

bool xlsCalculator::referencesMissingCell(const xlsOperand* args, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const xlsOperand& a = args[i];
    if (!a.isReference()) continue;
    const std::vector<xlsOperand> one(1, a);
    const std::vector<xlsOperand>& parts = a.type == xlsOperand::kUnion ? a.items : one;
    for (const xlsOperand& p : parts) {
      if (p.type != xlsOperand::kCellRef && p.type != xlsOperand::kArea) continue;
      if (p.row1 == p.row2 && p.col1 == p.col2 && p.sheet1 == p.sheet2) {
        // A single cell is read wherever it lies.
        xlsOperand cell;
        readCell(p.sheet1, p.row1, p.col1, &cell);
        if (cell.type == xlsOperand::kEmpty) return true;
        continue;
      }
      // An area counts the empty cells inside the data it reaches; its
      // part past the sheet's used area is no part of it.
      bool empty = false;
      forEachCell(p, [&](const xlsOperand& cell) {
        empty = cell.type == xlsOperand::kEmpty;
        return !empty;
      });
      if (empty) return true;
    }
  }
  return false;
}

bool xlsCalculator::aggregateValues(xlsOperand* args, size_t n, xlsValueAccumulator* acc,
                                    xlsOperand* result) {
  acc->reset();
  for (size_t i = 0; i < n; ++i) {
    xlsOperand& a = args[i];
    if (isWalked(a)) {
      // The first error the accumulator takes ends the walk as the result.
      if (!walkArgument(a, result, [&](const xlsOperand& cell) {
            acc->addCell(cell);
            return acc->firstError() != 0 ? -1 : 1;
          })) {
        if (acc->firstError() != 0) result->setError(acc->firstError());
        return false;
      }
      continue;
    }
    xlsOperand v = a;
    acc->addValue(*this, v);
    if (acc->firstError() != 0) {
      result->setError(acc->firstError());
      return false;
    }
  }
  return true;
}

bool xlsCalculator::isImplemented(int32_t index) {
  Aggregate kind;
  if (isAggregate(index, &kind) || isCollecting(index) || isPairFunction(index)) return true;
  // clang-format off
  static const int16_t kComputed[] = {
      1, 2, 3, 10, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
      27, 34, 35, 36, 37, 38, 39, 63, 97, 98, 99, 100, 105, 109, 126, 127,
      128, 129, 142, 143, 184, 190, 197, 198, 212, 213, 229, 230, 231, 232, 233, 234,
      279, 285, 288, 298, 337, 342, 343, 368,
      // lookup, reference and conditional
      8, 9, 28, 29, 64, 75, 76, 77, 78, 101, 102, 148, 219, 345, 346, 347, 369, 370, 371, 372,
      // date and time
      65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 140, 141, 220, 221,
      // text
      14, 30, 31, 32, 33, 82, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 124, 130,
      131, 162, 204, 336, 354, 48, 13, 359,
      205, 206, 207, 208, 209, 210, 211, 214, 215, 267,
      // database
      40, 41, 42, 43, 44, 45, 47, 189, 195, 196, 199, 235,
      // financial
      11, 56, 57, 58, 59, 60, 61, 62, 144, 167, 168, 222, 247,
      // statistical and information
      86, 261, 271, 273, 276, 277, 280, 283, 284, 290, 291, 293, 294, 295, 296, 297, 299, 300,
      302, 319, 331, 361, 362, 363, 364, 365, 366, 367,
      // array statistics, SUBTOTAL, distributions and tests
      125, 244, 351, 358, 49, 50, 51, 52, 83, 163, 164, 165, 216, 252, 317, 327, 328, 329, 330, 344,
      270, 272, 274, 275, 278, 281, 282, 286, 287, 289, 292, 301, 306, 310, 316, 324, 332,
  };
  // clang-format on
  for (int16_t i : kComputed) {
    if (i == index) return true;
  }
  return false;
}

bool xlsCalculator::isImplemented(const xlsToken& call) {
  if (call.function == xlsFunctionInfo::kCallByName)
    return isAddInImplemented(call.text) || isBondFunction(call.text) ||
           isEngineeringFunction(call.text) || isCalendarFunction(call.text) ||
           isBesselFunction(call.text) || isConvertFunction(call.text);
  return isImplemented(call.function);
}

bool xlsCalculator::isPairIndex(int32_t index) { return isPairFunction(index); }
bool xlsCalculator::isCollectingIndex(int32_t index) { return isCollecting(index); }

void xlsCalculator::storeCall(size_t n, xlsOperand&& result) {
  if (result.type == xlsOperand::kNumber && !IsFiniteDouble(result.number)) result.setError(6);
  stack_.resize(stack_.size() - n);
  stack_.push_back(std::move(result));
}

void xlsCalculator::evalFunction(const xlsToken& t) {
  if (arrayMode_ && liftOverArrays(t)) return;
  if (xlsFuncVarEvaluator::computes(t.function)) {
    funcVar_.evaluate(*this, t);
    return;
  }
  const size_t n = std::min<size_t>(t.argCount, stack_.size());
  xlsOperand* args = stack_.data() + (stack_.size() - n);
  xlsOperand result;
  const xlsFunctionInfo* info = xlsFunctionTable::instance().getByIndex(t.function);
  // A library's object computes its own functions (a variable-count call on
  // the stack); a short call takes the common #VALUE! answer.
  const bool own = info != nullptr && !info->isBuiltIn() && static_cast<int32_t>(n) >= info->getMinArgs();
  if (own && info->isVariable() && info->callVariable(*this, t, static_cast<int32_t>(n))) return;
  if (!own || !info->evaluate(*this, t, args, n, &result)) computeCall(t, args, n, &result);
  storeCall(n, std::move(result));
}

bool xlsCalculator::callOnStack(const xlsFunctionInfo& info, const xlsToken& call, int32_t argc) {
  const size_t base = stack_.size() - static_cast<size_t>(argc);
  xlsOperand result;
  if (!info.evaluateVariable(*this, call, stack_.data(), base, argc, &result)) return false;
  storeCall(static_cast<size_t>(argc), std::move(result));
  return true;
}

void xlsCalculator::computeCall(const xlsToken& t, xlsOperand* args, size_t n, xlsOperand* out) {
  xlsOperand& result = *out;
  const xlsFunctionInfo* info = xlsFunctionTable::instance().getByIndex(t.function);
  if (info != nullptr && info->getIndex() == xlsFunctionInfo::kCallByName &&
      (evalAddInFunction(t.text, args, n, &result) || evalBondFunction(t.text, args, n, &result) ||
       evalEngineeringFunction(t.text, args, n, &result) ||
       evalCalendarFunction(t.text, args, n, &result) ||
       evalBesselFunction(t.text, args, n, &result) ||
       evalConvertFunction(t.text, args, n, &result))) {
    return;
  }
  if (info == nullptr || info->getIndex() == xlsFunctionInfo::kCallByName) {
    result.setError(5);  // a function this engine does not know by that name
    return;
  }
  if (static_cast<int32_t>(n) < info->getMinArgs()) {
    result.setError(3);
    return;
  }
  // Argument i as a number in x; on failure the result takes its error.
  auto number = [&](size_t i, double* x) {
    xlsOperand a = i < n ? args[i] : xlsOperand();
    if (!toNumber(a)) {
      result = std::move(a);
      return false;
    }
    *x = a.number;
    return true;
  };
  double x = 0, y = 0, z = 0, w = 0;
  Aggregate kind;
  if (isAggregate(t.function, &kind)) {
    // References give their numbers (text, booleans and blanks skipped); a
    // value given directly is coerced. COUNT skips what is no number, COUNTA
    // counts everything present.
    double sum = 0;
    int64_t count = 0;
    bool failed = false;
    const bool spread = kind == kVar || kind == kVarP || kind == kStdev || kind == kStdevP;
    // The folding kinds gather through their accumulators.
    xlsMaxAccumulator maximum;
    xlsMinAccumulator minimum;
    xlsProductAccumulator products;
    xlsSquareSumAccumulator squareSum;
    xlsAverageAccumulator average;
    // Sample or population; the variance itself or its square root.
    xlsVarianceAccumulator variance(kind == kVar || kind == kStdev, kind == kVar || kind == kVarP);
    xlsNumberAccumulator* folder = nullptr;
    if (kind == kAverage)
      folder = &average;
    else if (spread)
      folder = &variance;
    else if (kind == kMax)
      folder = &maximum;
    else if (kind == kMin)
      folder = &minimum;
    else if (kind == kProduct)
      folder = &products;
    else if (kind == kSumSquares)
      folder = &squareSum;
    if (folder != nullptr) folder->reset();
    auto add = [&](double v) {
      if (folder != nullptr) folder->addNumber(v);
      sum += v, ++count;
    };
    const bool counting = kind == kCount || kind == kCountA;
    // COUNT and COUNTA count through theirs: direct arguments and cells apart.
    xlsCountAccumulator numbersCounted;
    xlsCountValuesAccumulator valuesCounted;
    xlsValueAccumulator* counter = kind == kCount
                                       ? static_cast<xlsValueAccumulator*>(&numbersCounted)
                                   : kind == kCountA ? &valuesCounted
                                                     : nullptr;
    if (counter != nullptr) counter->reset();
    for (size_t i = 0; i < n && !failed; ++i) {
      xlsOperand& a = args[i];
      if (isWalked(a)) {
        // From a sum of 0 an area's total may come from the totals the
        // recalculation shares (the same number the walk would make).
        if (kind == kSum && sum == 0) {
          const int32_t shared = sharedAreaTotal(a, &sum, &result);
          failed = shared == 1;
          if (shared >= 0) continue;
        }
        failed = !walkArgument(a, &result, [&](const xlsOperand& cell) {
          if (alternate_ && !skipNonNumeric_ && cell.type == xlsOperand::kBoolean) {
            // The alternate evaluation counts a referenced boolean as 1 or 0.
            xlsOperand number;
            number.setNumber(cell.number != 0 ? 1 : 0);
            if (counter != nullptr) counter->addCell(number);
            add(number.number);
            return 1;
          }
          if (counter != nullptr) counter->addCell(cell);
          if (cell.type == xlsOperand::kEmpty) return 1;
          if (cell.type == xlsOperand::kNumber) add(cell.number);
          return cell.type == xlsOperand::kError && !counting ? -1 : 1;
        });
        continue;
      }
      if (counter != nullptr) {
        xlsOperand direct = a;
        counter->addValue(*this, direct);
      }
      if (a.type == xlsOperand::kError) {
        if (counting) continue;
        result = a;
        failed = true;
        continue;
      }
      xlsOperand v = a;
      if (toNumber(v)) {
        add(v.number);
      } else if (!counting) {
        result = std::move(v);
        failed = true;
      }
    }
    if (!failed) {
      switch (kind) {
        case kSum:
          result.setNumber(sum);
          break;
        case kCount:
        case kCountA:
          counter->finish(&result);
          break;
        case kAverage:
        case kMax:
        case kMin:
        case kProduct:
        case kSumSquares:
        case kVar:
        case kVarP:
        case kStdev:
        case kStdevP:
          folder->finish(&result);
          break;
      }
    }
    return;
  }
  if (isPairFunction(t.function)) {
    evalPairFunction(t.function, args, n, &result);
    return;
  }
  if (isCollecting(t.function)) {
    // As the plain aggregates: numbers of references (text, booleans and
    // blanks skipped), direct values coerced, the first error the result.
    const bool kth = t.function == 325 || t.function == 326;
    std::vector<double> numbers;
    bool failed = false;
    for (size_t i = 0; i < (kth ? std::min<size_t>(n, 1) : n) && !failed; ++i) {
      xlsOperand& a = args[i];
      if (isWalked(a)) {
        failed = !walkArgument(a, &result, [&](const xlsOperand& cell) {
          if (cell.type == xlsOperand::kNumber) numbers.push_back(cell.number);
          return cell.type == xlsOperand::kError ? -1 : 1;
        });
        continue;
      }
      xlsOperand v = a;
      if (toNumber(v)) {
        numbers.push_back(v.number);
      } else {
        result = std::move(v);
        failed = true;
      }
    }
    double k = 0;
    if (!failed && kth && !number(1, &k)) failed = true;
    if (!failed) collectedResult(t.function, numbers, k, &result);
    return;
  }
  switch (t.function) {
    case 36:    // AND
    case 37: {  // OR
      // References give their numbers and booleans and skip text.
      xlsLogicalAccumulator logic(t.function == 36);
      xlsAggregateDriver::runValues(&logic, *this, args, n, &result);
      break;
    }
    case 1: {  // IF: the chosen argument as it is (a reference stays one)
      xlsOperand cond = args[0];
      if (!toBoolean(cond)) {
        result = std::move(cond);
        break;
      }
      if (cond.number != 0)
        result = args[1];
      else if (n >= 3)
        result = args[2];
      else
        result.setBool(false);
      if (result.type == xlsOperand::kEmpty) result.setNumber(0);
      break;
    }
    case 100: {  // CHOOSE
      if (!number(0, &x)) break;
      const double k = std::trunc(x);
      if (k < 1 || k > static_cast<double>(n - 1)) {
        result.setError(3);
        break;
      }
      result = args[static_cast<size_t>(k)];
      if (result.type == xlsOperand::kEmpty) result.setNumber(0);
      break;
    }
    case 368: {  // IFERROR
      result = args[0];
      resolve(result);
      if (result.isError()) {
        result = args[1];
        resolve(result);
      }
      if (result.type == xlsOperand::kEmpty) result.setNumber(0);
      break;
    }
    case 10:
      result.setError(7);
      break;
    case 34:
    case 35:
      result.setBool(t.function == 34);
      break;
    case 38:
      result = args[0];
      if (toBoolean(result)) result.setBool(result.number == 0);
      break;
    case 105:  // ISREF
      result.setBool(args[0].isReference());
      break;
    case 2:
    case 3:
    case 126:
    case 127:
    case 128:
    case 129:
    case 190:
    case 198: {
      xlsOperand a = args[0];
      const bool blank = a.type == xlsOperand::kCellRef || a.type == xlsOperand::kArea;
      resolve(a);
      const bool error = a.isError();
      const int32_t code = error ? static_cast<int32_t>(a.number) : 0;
      bool r = false;
      switch (t.function) {
        case 2:
          r = code == 7;
          break;  // ISNA
        case 3:
          r = error;
          break;  // ISERROR
        case 126:
          r = error && code != 7;
          break;  // ISERR
        case 127:
          r = a.type == xlsOperand::kText;
          break;  // ISTEXT
        case 128:
          r = a.type == xlsOperand::kNumber;
          break;
        case 129:
          r = blank && a.type == xlsOperand::kEmpty;
          break;
        case 190:
          r = a.type != xlsOperand::kText;
          break;  // ISNONTEXT
        default:
          r = a.type == xlsOperand::kBoolean;
          break;
      }
      result.setBool(r);
      break;
    }
    case 19:
      result.setNumber(kPi);
      break;
    case 63:
      // The arguments stay where they are while the call computes.
      result.setNumber(nextRandom());
      break;
    case 15:
    case 16:
    case 17:
    case 18:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 98:
    case 99:
    case 184:
    case 229:
    case 230:
    case 231:
    case 232:
    case 233:
    case 234:
    case 279:
    case 298:
    case 342:
    case 343: {
      if (!number(0, &x)) break;
      double r = 0;
      if (const PlainMath f = plainMath(t.function)) {
        result.setNumber(f(x));
        break;
      }
      switch (t.function) {
        case 20:
          if (x < 0) result.setError(6);
          r = std::sqrt(x);
          break;
        case 22:
        case 23:
          if (x <= 0) result.setError(6);
          r = t.function == 22 ? std::log(x) : std::log10(x);
          break;
        case 26:
          r = x > 0 ? 1 : (x < 0 ? -1 : 0);
          break;
        case 98:
        case 99:
          if (x < -1 || x > 1) result.setError(6);
          r = t.function == 98 ? std::asin(x) : std::acos(x);
          break;
        case 184: {
          const double k = std::trunc(x);
          if (k < 0 || k >= 171) {
            result.setError(6);
            break;
          }
          r = 1;
          for (double i = 2; i <= k; ++i) r *= i;
          break;
        }
        case 233:
          if (x < 1) result.setError(6);
          r = std::acosh(x);
          break;
        case 234:
          if (x <= -1 || x >= 1) result.setError(6);
          r = std::atanh(x);
          break;
        case 279:
          r = 2 * RoundAwayFromZero(x * 0.5);
          break;
        case 298: {  // ODD: away from zero to an odd whole number
          const double a = std::fabs(x);
          double o = CeilTolerant(a);
          if (std::fmod(o, 2.0) == 0) o += 1;
          r = x < 0 ? -o : o;
          break;
        }
        case 342:
          r = x * kPi / 180.0;
          break;
        default:
          r = x * 180.0 / kPi;
          break;
      }
      if (!result.isError()) result.setNumber(r);
      break;
    }
    case 27:
    case 212:
    case 213:
    case 197: {  // ROUND, ROUNDUP, ROUNDDOWN, TRUNC
      if (!number(0, &x)) break;
      y = 0;
      if (n >= 2 && !number(1, &y)) break;
      const int32_t d = static_cast<int32_t>(std::trunc(std::max(-400.0, std::min(400.0, y))));
      if (t.function == 27)
        result.setNumber(RoundToDigits(x, d));
      else
        result.setNumber(RoundDigitsDirected(x, d, t.function == 212));
      break;
    }
    case 39: {  // MOD
      if (!number(0, &x) || !number(1, &y)) break;
      if (y == 0) {
        result.setError(2);
      } else if (alternate_) {
        // Whole numbers only: a divisor below 1 in size truncates to 0.
        if (std::trunc(y) == 0)
          result.setError(2);
        else
          result.setNumber(std::fmod(std::trunc(x), std::trunc(y)));
      } else {
        // The exact remainder, given the sign of the divisor.
        double r = std::fmod(x, y);
        if (r != 0 && ((r < 0) != (y < 0))) r += y;
        result.setNumber(r);
      }
      break;
    }
    case 97: {  // ATAN2(x, y): the angle of the point (x, y)
      if (!number(0, &x) || !number(1, &y)) break;
      if (x == 0 && y == 0)
        result.setError(2);
      else
        result.setNumber(std::atan2(y, x));
      break;
    }
    case 109: {  // LOG(x, base)
      if (!number(0, &x)) break;
      y = 10;
      const bool base = n >= 2 && args[1].type != xlsOperand::kEmpty;
      if (base && !number(1, &y)) break;
      // x and the base out of the domain first (workbooks saved by Excel
      // hold #NUM! for a non-positive x over a base of 1); a base of 1
      // then divides by 0. Base 10 by default, exactly for powers of ten.
      if (x <= 0 || y <= 0)
        result.setError(6);
      else if (base && y == 1)
        result.setError(2);
      else
        result.setNumber(base ? std::log(x) / std::log(y) : std::log10(x));
      break;
    }
    case 337: {  // POWER, as the "^" operator
      if (!number(0, &x) || !number(1, &y)) break;
      if (x == 0 && y == 0) {
        result.setError(6);
      } else if (x == 0 && y < 0) {
        result.setError(2);
      } else if (x < 0 && y != std::trunc(y)) {
        const double inverse = 1.0 / y, k = std::trunc(inverse);
        if (std::fabs(inverse - k) < std::fabs(k) * 1e-15 && std::fmod(k, 2.0) != 0)
          result.setNumber(-std::pow(-x, y));
        else
          result.setError(6);
      } else {
        result.setNumber(std::pow(x, y));
      }
      break;
    }
    case 285:    // FLOOR
    case 288: {  // CEILING
      if (!number(0, &x) || !number(1, &y)) break;
      // A positive number has no multiple of a negative step below it; a
      // negative number over a positive step rounds as its sign says.
      if (x > 0 && y < 0) {
        result.setError(6);
      } else if (y == 0) {
        if (t.function == 285 && x != 0)
          result.setError(2);
        else
          result.setNumber(0);
      } else {
        const double q = x / y;
        result.setNumber((t.function == 285 ? FloorTolerant(q) : CeilTolerant(q)) * y);
      }
      break;
    }
    case 142: {  // SLN
      if (!number(0, &x) || !number(1, &y) || !number(2, &z)) break;
      if (z == 0)
        result.setError(2);
      else
        result.setNumber((x - y) / z);
      break;
    }
    case 143: {  // SYD
      if (!number(0, &x) || !number(1, &y) || !number(2, &z) || !number(3, &w)) break;
      if (!(z > 0 && w > 0 && w <= z && y >= 0))
        result.setError(6);
      else
        result.setNumber((x - y) * (z - w + 1) / (z * (z + 1) * 0.5));
      break;
    }
    default:
      if (evalLookupFunction(t.function, args, n, &result) ||
          evalDateFunction(t.function, args, n, &result) ||
          evalTextFunction(t.function, args, n, &result) ||
          evalDatabaseFunction(t.function, args, n, &result) ||
          evalFinancialFunction(t.function, args, n, &result) ||
          evalStatisticalFunction(t.function, args, n, &result) ||
          evalArrayStatisticsFunction(t.function, args, n, &result) ||
          evalDistributionFunction(t.function, args, n, &result) ||
          evalInformationFunction(t.function, args, n, &result)) {
        break;
      }
      result.setError(8);  // the library that supplies it is not part of this engine
      break;
  }
}

bool xlsAggregateDriver::collectValues(xlsValueCollector* collector, xlsCalculator& calc,
                                       xlsOperand* args, size_t n, xlsOperand* result) {
  collector->reset();
  std::vector<xlsOperand> m;
  for (size_t i = 0; i < n; ++i) {
    const xlsOperand& a = args[i];
    if (a.isError()) {
      *result = a;
      return false;
    }
    int32_t rows = 0, cols = 0;
    m.clear();
    if (!matrixOf(calc, a, &rows, &cols, &m)) {
      result->setError(3);
      return false;
    }
    for (const xlsOperand& v : m) {
      collector->addCell(v);
      if (collector->error != 0) {
        result->setError(collector->error);
        return false;
      }
    }
  }
  return true;
}

// SUMPRODUCT multiplies its arrays element by element (entries that are no
// number count as 0) and adds the products; the arrays must have one shape.
// The pair functions read two arrays of equal cell counts in parallel and
// take the pairs where both are numbers; FORECAST's x comes first. The first
// error met in an array is the result.
void xlsCalculator::evalPairFunction(int32_t index, xlsOperand* args, size_t n,
                                     xlsOperand* result) {
  const size_t firstArray = index == 309 ? 1 : 0;
  double x = 0;
  if (index == 309) {
    xlsOperand v = args[0];
    if (!toNumber(v)) {
      *result = std::move(v);
      return;
    }
    x = v.number;
  }
  const size_t arrays = index == 228 ? n : 2;
  if (n < firstArray + arrays) return result->setError(3);
  if (index == 309) {
    // Each array's values in reading order, then the regression at x.
    xlsValueCollector ys, xs;
    if (!xlsAggregateDriver::collectValues(&ys, *this, args + 1, 1, result) ||
        !xlsAggregateDriver::collectValues(&xs, *this, args + 2, 1, result))
      return;
    xlsRegressionAccumulator regression;
    xlsAggregateDriver::forecast(&regression, x, ys.values, xs.values, result);
    return;
  }
  std::vector<std::vector<xlsOperand>> m(arrays);
  std::vector<int32_t> rows(arrays), cols(arrays);
  for (size_t i = 0; i < arrays; ++i) {
    xlsOperand& a = args[firstArray + i];
    if (a.type == xlsOperand::kError) {
      *result = a;
      return;
    }
    if (!matrixOf(*this, a, &rows[i], &cols[i], &m[i])) return result->setError(3);
    for (const xlsOperand& v : m[i]) {
      if (v.type == xlsOperand::kError) {
        *result = v;
        return;
      }
    }
  }
  if (index == 228) {
    for (size_t i = 1; i < arrays; ++i) {
      if (rows[i] != rows[0] || cols[i] != cols[0]) return result->setError(3);
    }
    double sum = 0;
    for (size_t k = 0; k < m[0].size(); ++k) {
      double product = 1;
      for (size_t i = 0; i < arrays; ++i) {
        const xlsOperand& v = m[i][k];
        product *= v.type == xlsOperand::kNumber ? v.number : 0;
      }
      sum += product;
    }
    return result->setNumber(sum);
  }
  if (m[0].size() != m[1].size()) return result->setError(7);
  if (index >= 303 && index <= 305) {
    // The pair sums through their accumulator, the arrays read in parallel.
    std::vector<double> a(m[0].size()), b(m[1].size());
    for (size_t k = 0; k < a.size(); ++k) {
      a[k] = m[0][k].type == xlsOperand::kNumber ? m[0][k].number : std::nan("");
      b[k] = m[1][k].type == xlsOperand::kNumber ? m[1][k].number : std::nan("");
    }
    xlsPairSumAccumulator sums(index == 303   ? xlsPairSumAccumulator::kDifferenceSquares
                               : index == 304 ? xlsPairSumAccumulator::kSquaresDifference
                                              : xlsPairSumAccumulator::kSquaresSum);
    xlsAggregateDriver::runPairs(&sums, a, b, result);
    return;
  }
  // Pairs (a from the first array, b from the second).
  std::vector<std::pair<double, double>> pairs;
  for (size_t k = 0; k < m[0].size(); ++k) {
    if (m[0][k].type == xlsOperand::kNumber && m[1][k].type == xlsOperand::kNumber)
      pairs.emplace_back(m[0][k].number, m[1][k].number);
  }
  if (pairs.empty()) return result->setError(2);
  const double count = static_cast<double>(pairs.size());
  double ma = 0, mb = 0;
  for (const auto& p : pairs) ma += p.first, mb += p.second;
  ma /= count, mb /= count;
  double saa = 0, sbb = 0, sab = 0;
  for (const auto& p : pairs) {
    const double da = p.first - ma, db = p.second - mb;
    saa += da * da, sbb += db * db, sab += da * db;
  }
  switch (index) {
    case 308:
      return result->setNumber(sab / count);
    case 307:
    case 312:
    case 313: {
      if (saa == 0 || sbb == 0) return result->setError(2);
      const double r = sab / std::sqrt(saa * sbb);
      return result->setNumber(index == 313 ? r * r : r);
    }
    default:
      break;
  }
  // Regression of the first array (y) on the second (x).
  if (sbb == 0) return result->setError(2);
  const double slope = sab / sbb;
  switch (index) {
    case 315:
      return result->setNumber(slope);
    case 311:
      return result->setNumber(ma - slope * mb);
    case 309:
      return result->setNumber(ma - slope * mb + slope * x);
    case 314: {
      if (count < 3) return result->setError(2);
      return result->setNumber(std::sqrt((saa - sab * sab / sbb) / (count - 2)));
    }
    default:
      return result->setError(8);
  }
}
