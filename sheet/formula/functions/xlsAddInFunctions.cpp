// Functions of the analysis add-in called by name: GCD, LCM, ISEVEN, ISODD,
// MROUND, QUOTIENT, SQRTPI, FACTDOUBLE, MULTINOMIAL, DELTA, GESTEP,
// ISO.CEILING, EDATE, EOMONTH, EFFECT, NOMINAL, DOLLARDE, DOLLARFR, SERIESSUM,
// RANDBETWEEN, SQL.REQUEST and the
// base conversions between binary, octal, decimal and hexadecimal. Names
// compare without case; a "_xll." prefix is dropped.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sheet/formula/functions/xlsDateSerials_p.h"
#include "sheet/formula/xlsAggregateAccumulators.h"
#include "sheet/formula/xlsCalculator.h"
#include "sheet/formula/xlsNumericHelpers.h"

namespace {

enum AddIn : int32_t {
  kNone = 0, kGcd, kLcm, kIsEven, kIsOdd, kMround, kQuotient, kSqrtPi, kFactDouble, kMultinomial,
  kDelta, kGestep, kIsoCeiling, kEdate, kEomonth, kEffect, kNominal, kDollarDe, kDollarFr,
  kBin2Dec, kBin2Oct, kBin2Hex, kOct2Bin, kOct2Dec, kOct2Hex, kDec2Bin, kDec2Oct, kDec2Hex,
  kHex2Bin, kHex2Oct, kHex2Dec, kSeriesSum, kRandBetween, kSqlRequest,
};

AddIn addInOf(const std::string& name) {
  std::string n;
  for (char c : name) n += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  if (n.compare(0, 5, "_XLL.") == 0) n.erase(0, 5);
  static const struct {
    const char* name;
    AddIn id;
  } kNames[] = {
      {"GCD", kGcd}, {"LCM", kLcm}, {"ISEVEN", kIsEven}, {"ISODD", kIsOdd}, {"MROUND", kMround},
      {"QUOTIENT", kQuotient}, {"SQRTPI", kSqrtPi}, {"FACTDOUBLE", kFactDouble},
      {"MULTINOMIAL", kMultinomial}, {"DELTA", kDelta}, {"GESTEP", kGestep},
      {"ISO.CEILING", kIsoCeiling}, {"EDATE", kEdate}, {"EOMONTH", kEomonth}, {"EFFECT", kEffect},
      {"NOMINAL", kNominal}, {"DOLLARDE", kDollarDe}, {"DOLLARFR", kDollarFr},
      {"BIN2DEC", kBin2Dec}, {"BIN2OCT", kBin2Oct}, {"BIN2HEX", kBin2Hex}, {"OCT2BIN", kOct2Bin},
      {"OCT2DEC", kOct2Dec}, {"OCT2HEX", kOct2Hex}, {"DEC2BIN", kDec2Bin}, {"DEC2OCT", kDec2Oct},
      {"DEC2HEX", kDec2Hex}, {"HEX2BIN", kHex2Bin}, {"HEX2OCT", kHex2Oct}, {"HEX2DEC", kHex2Dec},
      {"SERIESSUM", kSeriesSum}, {"RANDBETWEEN", kRandBetween}, {"SQL.REQUEST", kSqlRequest},
  };
  for (const auto& e : kNames) {
    if (n == e.name) return e.id;
  }
  return kNone;
}

// Text of a value in a base, with at least `places` digits (0: as needed).
// Negative values are 10-digit two's complements; false when it does not fit.
bool toBase(double v, int32_t base, int32_t places, std::string* out) {
  const double limit = base == 2 ? 512 : base == 8 ? 536870912.0 : 549755813888.0;
  v = std::trunc(v);
  if (v < -limit || v >= limit) return false;
  int64_t x = static_cast<int64_t>(v);
  const int32_t bits = base == 2 ? 1 : base == 8 ? 3 : 4;
  if (x < 0) {
    x += int64_t{1} << (10 * bits);
    places = 0;
  }
  std::string s;
  do {
    s.insert(s.begin(), "0123456789ABCDEF"[x % base]);
    x /= base;
  } while (x > 0);
  if (places != 0) {
    if (static_cast<int32_t>(s.size()) > places) return false;
    s.insert(0, static_cast<size_t>(places) - s.size(), '0');
  }
  *out = s;
  return true;
}

// A text of at most 10 digits in a base; the tenth digit's high bit makes it
// a negative two's complement.
bool fromBase(const std::string& text, int32_t base, double* out) {
  if (text.size() > 10) return false;
  int64_t x = 0;
  for (char c : text) {
    int32_t d = c >= '0' && c <= '9' ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : 99;
    if (d >= base) return false;
    x = x * base + d;
  }
  const int32_t bits = base == 2 ? 1 : base == 8 ? 3 : 4;
  if (text.size() == 10 && (x >> (10 * bits - 1)) != 0) x -= int64_t{1} << (10 * bits);
  *out = static_cast<double>(x);
  return true;
}

// A base function's number argument read in base into a number, replacing
// the operand: a number is read by its decimal digits as the same digits
// in text would be; an empty value is 0. False with the operand's error
// (kept), #VALUE! for a boolean, #NUM! for digits the base lacks, more
// than 10 of them, or a value outside min..max.
bool ParseBaseNumber(xlsCalculator& calc, xlsOperand* arg, int32_t base, double min, double max) {
  calc.resolve(*arg);
  if (arg->isError()) return false;
  if (arg->type == xlsOperand::kBoolean) {
    arg->setError(3);
    return false;
  }
  std::string text = arg->type == xlsOperand::kNumber ? numberText(arg->number) : arg->text;
  if (arg->type != xlsOperand::kText && arg->type != xlsOperand::kNumber) text.clear();
  double v = 0;
  if (!fromBase(text, base, &v) || v < min || v > max) {
    arg->setError(6);
    return false;
  }
  arg->setNumber(v);
  return true;
}

// The operand's number as digits of base (places digits, -1: as many as
// needed; negative numbers as the 10-digit complement). False with #NUM!
// when it does not fit.
bool FormatBaseNumber(xlsOperand* operand, int32_t base, int32_t places) {
  std::string out;
  if (!toBase(operand->number, base, places < 0 ? 0 : places, &out)) {
    operand->setError(6);
    return false;
  }
  operand->setText(out);
  return true;
}

}  // namespace

bool xlsCalculator::isAddInImplemented(const std::string& name) { return addInOf(name) != kNone; }

bool xlsCalculator::evalAddInFunction(const std::string& name, xlsOperand* args, size_t n,
                                      xlsOperand* result) {
  const AddIn id = addInOf(name);
  if (id == kNone) return false;
  // The analysis add-in refuses booleans where it wants numbers
  // (ISO.CEILING, a function of the workbook, takes them).
  const bool strict = id != kIsoCeiling;
  auto number = [&](size_t i, double* x) {
    xlsOperand a = i < n ? args[i] : xlsOperand();
    resolve(a);
    if (strict && a.type == xlsOperand::kBoolean) {
      result->setError(3);
      return false;
    }
    if (!toNumber(a)) {
      *result = std::move(a);
      return false;
    }
    *x = a.number;
    return true;
  };
  auto given = [&](size_t i) { return i < n && args[i].type != xlsOperand::kEmpty; };
  // An argument left out between commas is refused with #N/A.
  for (size_t i = 0; i < n; ++i) {
    if (args[i].type == xlsOperand::kEmpty && id != kIsoCeiling && id != kDelta && id != kGestep &&
        id < kBin2Dec) {
      result->setError(7);
      return true;
    }
  }
  // Every number of the arguments: ranges and arrays give numbers, blanks
  // as 0 and text read as a number; a single empty cell is passed over; other text and booleans are
  // refused. A missing argument gives #N/A.
  int32_t emptyCells = 0;
  auto allNumbers = [&](std::vector<double>* out) {
    for (size_t i = 0; i < n; ++i) {
      const xlsOperand& a = args[i];
      if (a.type == xlsOperand::kEmpty) {
        result->setError(7);
        return false;
      }
      if (a.type == xlsOperand::kArea || a.type == xlsOperand::kUnion || a.type == xlsOperand::kArray) {
        bool failed = false;
        const bool ok = forEachCell(a, [&](const xlsOperand& cell) {
          double v = 0;
          if (cell.type == xlsOperand::kNumber) {
            out->push_back(cell.number);
          } else if (cell.type == xlsOperand::kEmpty) {
            out->push_back(0);  // a blank of a range counts as 0
          } else if (cell.type == xlsOperand::kText && textToNumber(cell.text, date1904_, &v)) {
            out->push_back(v);
          } else {
            if (cell.isError())
              *result = cell;
            else
              result->setError(3);
            failed = true;
            return false;
          }
          return true;
        });
        if (!ok) result->setError(4);
        if (failed || !ok) return false;
        continue;
      }
      // A single empty cell is passed over; only empty ones are refused.
      xlsOperand single = a;
      resolve(single);
      if (single.type == xlsOperand::kEmpty) {
        ++emptyCells;
        continue;
      }
      double x = 0;
      if (!number(i, &x)) return false;
      out->push_back(x);
    }
    if (out->empty() && emptyCells > 0) {
      result->setError(3);
      return false;
    }
    return true;
  };
  double x = 0, y = 0;
  switch (id) {
    case kGcd:
    case kLcm: {
      std::vector<double> v;
      if (!allNumbers(&v)) return true;
      xlsDivisorAccumulator divisor(id == kGcd);
      divisor.reset();
      for (double a : v) divisor.addNumber(a);
      divisor.finish(result);
      return true;
    }
    case kIsEven:
    case kIsOdd: {
      xlsOperand a = n > 0 ? args[0] : xlsOperand();
      resolve(a);
      if (a.type == xlsOperand::kBoolean) {
        result->setError(3);
        return true;
      }
      if (!number(0, &x)) return true;
      const bool even = std::fmod(std::fabs(std::trunc(x)), 2.0) == 0;
      result->setBool(id == kIsEven ? even : !even);
      return true;
    }
    case kMround:
      if (!number(0, &x) || !number(1, &y)) return true;
      if (y == 0) {
        result->setNumber(0);
      } else if ((x > 0 && y < 0) || (x < 0 && y > 0)) {
        result->setError(6);
      } else {
        result->setNumber(RoundToDigits(x / y, 0) * y);
      }
      return true;
    case kQuotient:
      if (!number(0, &x) || !number(1, &y)) return true;
      if (y == 0)
        result->setError(2);
      else
        result->setNumber(std::trunc(x / y));
      return true;
    case kRandBetween: {  // RANDBETWEEN(low, high): a whole number from low up to high
      if (n != 2) {
        result->setError(7);
        return true;
      }
      double high = 0;
      if (!number(0, &x) || !number(1, &high)) return true;
      if (high < x) {
        result->setError(6);
        return true;
      }
      const double a = std::ceil(x);
      double b = std::floor(high);
      if (b < a) b = a;
      const double u = nextRandom();
      result->setNumber(std::ceil(b + u * 0.999999999999999 * ((a - 1) - b)));
      return true;
    }
    case kSqlRequest:  // no data source is reached from a formula
      result->setError(7);
      return true;
    case kSeriesSum: {  // SERIESSUM(x, n, m, coefficients): sum of a_i x^(n + i m)
      double step = 0;
      if (n < 4) {
        result->setError(7);
        return true;
      }
      if (!number(0, &x) || !number(1, &y) || !number(2, &step)) return true;
      std::vector<xlsOperand> coefficients;
      const xlsOperand& c = args[3];
      if (c.isReference() || c.type == xlsOperand::kArray) {
        if (!forEachCell(c, [&](const xlsOperand& cell) {
              coefficients.push_back(cell);
              return true;
            })) {
          result->setError(4);
          return true;
        }
      } else {
        coefficients.push_back(c);
        resolve(coefficients.back());
      }
      double sum = 0;
      for (size_t i = 0; i < coefficients.size(); ++i) {
        const xlsOperand& a = coefficients[i];
        if (a.isError()) {
          *result = a;
          return true;
        }
        if (a.type != xlsOperand::kNumber) {
          result->setError(3);
          return true;
        }
        const double power = y + static_cast<double>(i) * step;
        if (x == 0 && power <= 0) {  // 0 to a power that is not positive
          result->setError(6);
          return true;
        }
        sum += a.number * std::pow(x, power);
      }
      if (std::isfinite(sum))
        result->setNumber(sum);
      else
        result->setError(6);
      return true;
    }
    case kSqrtPi:
      if (!number(0, &x)) return true;
      if (x < 0)
        result->setError(6);
      else
        result->setNumber(std::sqrt(x * 3.14159265358979323846));
      return true;
    case kFactDouble: {
      if (!number(0, &x)) return true;
      const double k = std::trunc(x);
      if (k < -1 || k > 300) {
        result->setError(6);
        return true;
      }
      double r = 1;
      for (double i = k; i > 1; i -= 2) r *= i;
      result->setNumber(r);
      return true;
    }
    case kMultinomial: {
      std::vector<double> v;
      if (!allNumbers(&v)) return true;
      double total = 0, r = 1;
      for (double a : v) {
        a = std::trunc(a);
        if (a < 0 || a > 1000) {
          result->setError(6);
          return true;
        }
        // Multiply by C(total + a, a) step by step.
        for (double i = 1; i <= a; ++i) r = r * (total + i) / i;
        total += a;
      }
      result->setNumber(std::round(r));
      return true;
    }
    case kDelta:
    case kGestep:
      if (!number(0, &x)) return true;
      y = 0;
      if (given(1) && !number(1, &y)) return true;
      result->setNumber(id == kDelta ? (x == y ? 1 : 0) : (x >= y ? 1 : 0));
      return true;
    case kIsoCeiling: {
      if (!number(0, &x)) return true;
      y = 1;
      if (given(1) && !number(1, &y)) return true;
      y = std::fabs(y);
      result->setNumber(y == 0 ? 0 : CeilTolerant(x / y) * y);
      return true;
    }
    case kEdate:
    case kEomonth: {
      if (!number(0, &x) || !number(1, &y)) return true;
      if (x < 0 || x >= 2958466) {
        result->setError(6);
        return true;
      }
      int64_t yy, mm, dd;
      xlsDates::fromSerial(static_cast<int64_t>(std::floor(x)), date1904_, &yy, &mm, &dd);
      // Day 0 of a month (the serial 0) is the last day of the month before.
      if (dd == 0) {
        if (--mm == 0) mm = 12, --yy;
        dd = xlsDates::daysIn(yy, mm);
      }
      int64_t total = yy * 12 + (mm - 1) + static_cast<int64_t>(std::trunc(y));
      yy = total / 12;
      mm = total % 12 + 1;
      if (yy < (date1904_ ? 1904 : 1900) || yy > 9999) {
        result->setError(6);
        return true;
      }
      dd = id == kEomonth ? xlsDates::daysIn(yy, mm) : std::min(dd, xlsDates::daysIn(yy, mm));
      const int64_t s = xlsDates::toSerial(yy, mm, dd, date1904_);
      if (s < 0)
        result->setError(6);
      else
        result->setNumber(static_cast<double>(s));
      return true;
    }
    case kEffect:
    case kNominal: {
      if (!number(0, &x) || !number(1, &y)) return true;
      const double periods = std::trunc(y);
      if (x <= 0 || periods < 1) {
        result->setError(6);
        return true;
      }
      if (id == kEffect)
        result->setNumber(std::pow(1 + x / periods, periods) - 1);
      else
        result->setNumber(periods * (std::pow(1 + x, 1 / periods) - 1));
      return true;
    }
    case kDollarDe:
    case kDollarFr: {
      if (!number(0, &x) || !number(1, &y)) return true;
      const double f = std::trunc(y);
      if (f < 0) {
        result->setError(6);
        return true;
      }
      if (f == 0) {
        result->setError(2);
        return true;
      }
      const double whole = std::trunc(x), part = x - whole;
      const double digits = std::pow(10.0, std::ceil(std::log10(f)));
      result->setNumber(id == kDollarDe ? whole + part * digits / f : whole + part * f / digits);
      return true;
    }
    default: {
      // The base conversions.
      static const int32_t kFrom[] = {2, 2, 2, 8, 8, 8, 10, 10, 10, 16, 16, 16};
      static const int32_t kTo[] = {10, 8, 16, 2, 10, 16, 2, 8, 16, 2, 8, 10};
      const int32_t k = id - kBin2Dec;
      if (k < 0 || k >= 12) return false;
      xlsOperand value = n > 0 ? args[0] : xlsOperand();
      if (kFrom[k] == 10) {
        double v = 0;
        if (!number(0, &v)) return true;
        value.setNumber(v);
      } else {
        // The range of 10 digits of the source base.
        const double half = kFrom[k] == 2 ? 512 : kFrom[k] == 8 ? 536870912.0 : 549755813888.0;
        if (!ParseBaseNumber(*this, &value, kFrom[k], -half, half - 1)) {
          *result = std::move(value);
          return true;
        }
      }
      if (kTo[k] == 10) {
        *result = std::move(value);
        return true;
      }
      double places = -1;
      if (given(1)) {
        if (!number(1, &places)) return true;
        if (places < 1 || places > 10) {
          result->setError(6);
          return true;
        }
      }
      FormatBaseNumber(&value, kTo[k], places < 0 ? -1 : static_cast<int32_t>(std::trunc(places)));
      *result = std::move(value);
      return true;
    }
  }
}
