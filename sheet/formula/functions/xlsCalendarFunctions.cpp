// Date and cash-flow functions of the analysis add-in called by name:
// WORKDAY, NETWORKDAYS, WEEKNUM, XNPV and XIRR.
#include "sheet/formula/functions/xlsCalendarFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "sheet/formula/functions/xlsDateSerials_p.h"
#include "sheet/formula/xlsCalculator.h"

namespace {

// Worksheet calls reach evalCalendarFunction by name, which calendarOf turns into an id that one
// switch branches on. Two small lambdas read the arguments: one coerces a single number, the other
// collects the cells of a range or array. Either one writes the error into the result itself, so a
// caller just returns. Dates are handled as whole serials, with weekday arithmetic on top for the
// working-day functions, while the cash-flow functions share one discounting lambda that also
// yields the derivative. PrepareHolidays must run before holidays are counted or searched, because
// both uses rely on its sorted, distinct weekdays.
enum Calendar : int32_t { kNoCalendar = 0, kWorkday, kNetworkdays, kWeeknum, kXnpv, kXirr };

// Upper-casing comes before the prefix test, so "_xll.xirr" and "XIRR" both give kXirr. Only ASCII
// letters are folded, and the rest of the name must match exactly.
Calendar calendarOf(const std::string& name) {
  std::string n;
  for (char c : name) n += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  if (n.compare(0, 5, "_XLL.") == 0) n.erase(0, 5);
  if (n == "WORKDAY") return kWorkday;
  if (n == "NETWORKDAYS") return kNetworkdays;
  if (n == "WEEKNUM") return kWeeknum;
  if (n == "XNPV") return kXnpv;
  if (n == "XIRR") return kXirr;
  return kNoCalendar;
}

// 0 Sunday .. 6 Saturday of a serial (serial 1, 1 January 1900, is a Sunday).
int64_t weekdayOf(int64_t serial, bool date1904) {
  // The two date systems lie 1462 days apart, so a 1904 serial is first moved onto the 1900 scale.
  // The second modulo keeps the answer in 0..6 for serials below 1, where % gives a negative
  // remainder: serial 0 gives 6.
  const int64_t s = serial + (date1904 ? 1462 : 0);
  return ((s - 1) % 7 + 7) % 7;
}

bool isWeekend(int64_t serial, bool date1904) {
  const int64_t w = weekdayOf(serial, date1904);
  return w == 0 || w == 6;
}

// Weekdays in [lo, hi].
int64_t weekdaysBetween(int64_t lo, int64_t hi, bool date1904) {
  const int64_t days = hi - lo + 1;
  // Seven consecutive days hold five weekdays wherever they start, so only the remaining 0 to 6
  // days are tested one by one. For serials 2 to 10 there are 9 days: one week gives 5, then 9 and
  // 10, a Monday and a Tuesday, make 7.
  int64_t n = days / 7 * 5;
  for (int64_t s = lo + days / 7 * 7; s <= hi; ++s) n += isWeekend(s, date1904) ? 0 : 1;
  return n;
}

}  // namespace

int32_t PrepareHolidays(xlsCalculator& calc, std::vector<xlsOperand>* holidays, bool date1904,
                        std::vector<int64_t>* days) {
  days->clear();
  for (xlsOperand& v : *holidays) {
    if (v.type == xlsOperand::kEmpty) continue;
    // An error operand carries its code in number, and the first one met ends the reading.
    if (v.isError()) return static_cast<int32_t>(v.number);
    if (!calc.toNumber(v)) return 3;
    const double d = std::floor(v.number);
    // Written as a negated range test so that NaN fails too, which has to happen before the cast
    // to an integer.
    if (!(d >= 0 && d < 2958466)) return 6;
    const int64_t s = static_cast<int64_t>(d);
    // A holiday on a weekend must not be kept: NETWORKDAYS subtracts one per listed day, and
    // weekends were never in its count.
    if (!isWeekend(s, date1904)) days->push_back(s);
  }
  // std::unique drops only neighbouring duplicates, so the sort has to come first. WORKDAY's
  // binary search needs the order as well.
  std::sort(days->begin(), days->end());
  days->erase(std::unique(days->begin(), days->end()), days->end());
  return 0;
}

bool xlsCalculator::isCalendarFunction(const std::string& name) {
  return calendarOf(name) != kNoCalendar;
}

// True means the name belongs here, even when the result is an error; false tells the caller to
// look elsewhere.
bool xlsCalculator::evalCalendarFunction(const std::string& name, xlsOperand* args, size_t n,
                                         xlsOperand* result) {
  const Calendar id = calendarOf(name);
  if (id == kNoCalendar) return false;
  auto number = [&](size_t i, double* x) {
    xlsOperand a = i < n ? args[i] : xlsOperand();
    resolve(a);
    // Booleans are refused before toNumber gets a chance to coerce them.
    if (a.type == xlsOperand::kBoolean) {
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
  // The values of a list argument (a range, an array or one value).
  auto values = [&](size_t i, std::vector<xlsOperand>* out) {
    const xlsOperand& a = args[i];
    // Cells are collected as they are, without coercion, so each function applies its own rules to
    // empties, text and errors.
    if (a.isReference() || a.type == xlsOperand::kArray) {
      if (!forEachCell(a, [&](const xlsOperand& cell) {
            out->push_back(cell);
            return true;
          })) {
        result->setError(4);
        return false;
      }
      return true;
    }
    xlsOperand v = a;
    resolve(v);
    out->push_back(v);
    return true;
  };
  // Holidays: distinct weekdays, sorted; #VALUE! or #NUM! for bad ones.
  auto holidays = [&](size_t i, std::vector<int64_t>* out) {
    // A holiday list left out counts as an empty one, not as an error.
    if (i >= n || args[i].type == xlsOperand::kEmpty) return true;
    std::vector<xlsOperand> list;
    if (!values(i, &list)) return false;
    const int32_t code = PrepareHolidays(*this, &list, date1904_, out);
    if (code != 0) result->setError(code);
    return code == 0;
  };
  double x = 0, y = 0;
  switch (id) {
    case kNetworkdays: {
      if (!number(0, &x) || !number(1, &y)) return true;
      std::vector<int64_t> off;
      if (!holidays(2, &off)) return true;
      const double a = std::floor(x), b = std::floor(y);
      if (!(a >= 0 && a < 2958466 && b >= 0 && b < 2958466)) {
        result->setError(6);
        return true;
      }
      const int64_t lo = static_cast<int64_t>(std::min(a, b)),
                    hi = static_cast<int64_t>(std::max(a, b));
      int64_t count = weekdaysBetween(lo, hi, date1904_);
      // Because the list is distinct and free of weekends, each holiday inside the span takes away
      // exactly one counted day.
      for (int64_t h : off) count -= (h >= lo && h <= hi) ? 1 : 0;
      // Both ends count, and a start after the end gives the same count negated: serials 10 to 2
      // without holidays answer -7.
      result->setNumber(static_cast<double>(a <= b ? count : -count));
      return true;
    }
    case kWorkday: {
      if (!number(0, &x) || !number(1, &y)) return true;
      std::vector<int64_t> off;
      if (!holidays(2, &off)) return true;
      const double start = std::floor(x), days = std::trunc(y);
      // The limit on days also bounds the loop below, which walks a single day at a time once
      // there are holidays.
      if (!(start >= 0 && start < 2958466) || std::fabs(days) > 1e7) {
        result->setError(6);
        return true;
      }
      const int64_t step = days >= 0 ? 1 : -1;
      int64_t s = static_cast<int64_t>(start), left = static_cast<int64_t>(std::fabs(days));
      // Whole weeks at once, then day by day past weekends and holidays.
      auto holiday = [&](int64_t d) { return std::binary_search(off.begin(), off.end(), d); };
      while (left > 0) {
        if (left > 5 && off.empty()) {
          // Using left - 1 keeps 1 to 5 days for the daily walk, so the last step lands on a
          // weekday. From Friday, serial 6, with 10 days: one week moves to 13 with 5 left, and
          // the walk passes the weekend and ends on 20.
          const int64_t weeks = (left - 1) / 5;
          s += step * weeks * 7;
          left -= weeks * 5;
          continue;
        }
        s += step;
        if (!isWeekend(s, date1904_) && !holiday(s)) --left;
      }
      if (!(s >= 0 && s < 2958466))
        result->setError(6);
      else
        result->setNumber(static_cast<double>(s));
      return true;
    }
    case kWeeknum: {
      if (!number(0, &x)) return true;
      y = 1;
      if (n >= 2 && args[1].type != xlsOperand::kEmpty && !number(1, &y)) return true;
      const double s = std::floor(x);
      const int32_t type = static_cast<int32_t>(std::trunc(y));
      if (!(s >= 0 && s < 2958466)) {
        result->setError(6);
        return true;
      }
      // The weekday a week starts on: 1 and 17 Sunday, 2 and 11 Monday,
      // 12 .. 16 Tuesday .. Saturday; 21 the ISO week.
      int32_t first;
      if (type == 1 || type == 17)
        first = 0;
      else if (type == 2 || type == 11)
        first = 1;
      else if (type >= 12 && type <= 16)
        first = type - 10;
      else if (type == 21)
        first = -1;
      else {
        result->setError(6);
        return true;
      }
      const int64_t serial = static_cast<int64_t>(s);
      int64_t y0 = 0, m0 = 0, d0 = 0;
      xlsDates::fromSerial(serial, date1904_, &y0, &m0, &d0);
      const int64_t jan1 = xlsDates::toSerial(y0, 1, 1, date1904_);
      if (first < 0) {
        // ISO weeks: the week holding the year's first Thursday is week 1;
        // a day belongs to the year of its week's Thursday.
        const int64_t thursday = serial - (weekdayOf(serial, date1904_) + 6) % 7 + 3;
        int64_t ty = 0, tm = 0, td = 0;
        xlsDates::fromSerial(thursday, date1904_, &ty, &tm, &td);
        const int64_t start = xlsDates::toSerial(ty, 1, 1, date1904_);
        result->setNumber(static_cast<double>((thursday - start) / 7 + 1));
        return true;
      }
      // Days by which 1 January lies past the start of its week; adding them makes week 1 a
      // possibly short one. With weeks from Monday and 1 January on a Sunday the offset is 6, so 8
      // January gives (7 + 6) / 7 + 1 = 2.
      const int64_t offset = (weekdayOf(jan1, date1904_) - first + 7) % 7;
      result->setNumber(static_cast<double>((serial - jan1 + offset) / 7 + 1));
      return true;
    }
    case kXnpv:
    case kXirr: {
      double rate = 0;
      size_t valuesAt = 0, datesAt = 1;
      if (id == kXnpv) {
        if (!number(0, &rate)) return true;
        valuesAt = 1, datesAt = 2;
      }
      std::vector<xlsOperand> cash, when;
      if (!values(valuesAt, &cash) || !values(datesAt, &when)) return true;
      if (cash.size() != when.size() || cash.empty()) {
        result->setError(6);
        return true;
      }
      std::vector<double> v, t;
      for (size_t i = 0; i < cash.size(); ++i) {
        xlsOperand a = cash[i], b = when[i];
        if (a.isError()) {
          *result = a;
          return true;
        }
        if (b.isError()) {
          *result = b;
          return true;
        }
        // XIRR passes over empty values and refuses other non-numbers with
        // #VALUE!; XNPV refuses both with #NUM! (as Excel's saved results
        // show).
        if (id == kXirr && a.type == xlsOperand::kEmpty) continue;
        if (a.type != xlsOperand::kNumber || !toNumber(b)) {
          result->setError(id == kXirr ? 3 : 6);
          return true;
        }
        const double d = std::trunc(b.number);
        // Later dates may come in any order, but none may precede the first, from which the
        // discounting is measured.
        if (!(d >= 0 && d < 2958466) || (!t.empty() && d < t[0])) {
          result->setError(6);
          return true;
        }
        v.push_back(a.number);
        t.push_back(d);
      }
      // Sum of v / (1 + r)^e, with e in years of 365 days since the first date, and its derivative
      // by r in slope for Newton's method. Flows of -100 and, 365 days later, 110 come to about 0
      // at r = 0.1.
      auto npv = [&](double r, double* slope) {
        double sum = 0, s = 0;
        for (size_t i = 0; i < v.size(); ++i) {
          const double e = (t[i] - t[0]) / 365.0;
          const double g = std::pow(1 + r, e);
          sum += v[i] / g;
          s -= e * v[i] / (g * (1 + r));
        }
        *slope = s;
        return sum;
      };
      double slope = 0;
      if (id == kXnpv) {
        if (rate < 0) {
          result->setError(6);
          return true;
        }
        const double r = npv(rate, &slope);
        if (std::isfinite(r))
          result->setNumber(r);
        else
          result->setError(6);
        return true;
      }
      double r = 0.1;
      if (n >= 3 && args[2].type != xlsOperand::kEmpty && !number(2, &r)) return true;
      // Newton's method, stopping as Excel does at a step below 1e-8 (its
      // saved results carry that precision); a bisection over a bracket
      // when it leaves the range.
      for (int32_t k = 0; k < 100; ++k) {
        const double f = npv(r, &slope);
        if (!std::isfinite(f) || slope == 0) break;
        const double next = r - f / slope;
        // At -1 or below the base 1 + r is no longer positive and the powers break down, so the
        // search passes to the bracket scan.
        if (!(next > -1) || !std::isfinite(next)) break;
        if (std::fabs(next - r) < 1e-8) {
          result->setNumber(next);
          return true;
        }
        r = next;
      }
      double lo = -0.999999999, flo = npv(lo, &slope), hi = lo, fhi = flo;
      bool bracket = false;
      // Samples go up in steps of 0.01 until 1, then grow by half each time. A pair counts only if
      // both ends are finite, since the sum can overflow close to -1.
      for (double z = -0.99; z <= 1000 && !bracket; z = z < 1 ? z + 0.01 : z * 1.5) {
        const double fz = npv(z, &slope);
        if (std::isfinite(fz) && std::isfinite(fhi) && (fz == 0 || (fz < 0) != (fhi < 0))) {
          lo = hi;
          flo = fhi;
          hi = z;
          bracket = true;
        } else {
          hi = z;
          fhi = fz;
        }
      }
      if (!bracket) {
        result->setError(6);
        return true;
      }
      // For large rates neighbouring doubles lie further apart than 1e-15, so the round limit is
      // what ends the loop there.
      for (int32_t k = 0; k < 200 && hi - lo > 1e-15; ++k) {
        const double mid = (lo + hi) / 2, fm = npv(mid, &slope);
        if (fm == 0) {
          lo = hi = mid;
          break;
        }
        // lo keeps the sign it started with, so the root stays between lo and hi.
        if ((fm < 0) == (flo < 0)) {
          lo = mid;
          flo = fm;
        } else {
          hi = mid;
        }
      }
      result->setNumber((lo + hi) / 2);
      return true;
    }
    default:
      return false;
  }
}
