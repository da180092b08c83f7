// Date and time functions: DATE, TIME, YEAR, MONTH, DAY, HOUR, MINUTE,
// SECOND, WEEKDAY, DATEVALUE, TIMEVALUE, DAYS360, NOW and TODAY, in the
// workbook's 1900 or 1904 date system.
#include <cmath>
#include <cstdint>
#include <string>

#include "sheet/formula/functions/xlsDateSerials_p.h"
#include "sheet/formula/xlsCalculator.h"
#include "sheet/values/xlsDateTime.h"

namespace {

// The serial of the first of a month (month may lie outside 1..12), with
// the 1900 system's 29 February 1900.
double firstOfMonth(int64_t year, int64_t month, bool date1904) {
  year += (month - 1 >= 0 ? (month - 1) / 12 : -((12 - month) / 12));
  month = ((month - 1) % 12 + 12) % 12 + 1;
  return static_cast<double>(xlsDates::toSerial(year, month, 1, date1904));
}

bool lastDayOfFebruary(const xlsDateTime& d) {
  return d.month == 2 && d.day == xlsDateTime::daysInMonth(2, d.year);
}

}  // namespace

bool xlsCalculator::evalDateFunction(int32_t index, xlsOperand* args, size_t n,
                                     xlsOperand* result) {
  auto number = [&](size_t i, double* x) { return numberArgument(args, n, i, x, result); };
  // A date serial argument split into its fields; #NUM! outside the range.
  auto split = [&](size_t i, xlsDateTime* d) {
    double x = 0;
    if (!number(i, &x)) return false;
    d->date1904 = date1904_;
    if (!xlsDateTime::isValidSerial(x) || !d->serialToDateTime(x, true, true, 0)) {
      result->setError(6);
      return false;
    }
    return true;
  };
  double x = 0, y = 0, z = 0;
  xlsDateTime d;
  switch (index) {
    case 65: {  // DATE
      if (!number(0, &x) || !number(1, &y) || !number(2, &z)) return true;
      // Year, month and day are small integers.
      for (double v : {x, y, z}) {
        if (!(v >= -32768 && v <= 32767)) {
          result->setError(3);
          return true;
        }
      }
      double year = std::trunc(x);
      if (year < 0 || year >= 10000) {
        result->setError(6);
        return true;
      }
      if (year < 1900) year += 1900;
      const double month = std::trunc(y), day = std::trunc(z);
      if (std::fabs(month) > 1e7 || std::fabs(day) > 1e9) {
        result->setError(6);
        return true;
      }
      // The month carried into the year may not pass 9999 either.
      const double carried = year + std::floor((month - 1) / 12);
      const double s = firstOfMonth(static_cast<int64_t>(year), static_cast<int64_t>(month), date1904_) +
                       day - 1;
      if (carried > 9999 || !xlsDateTime::isValidSerial(s))
        result->setError(6);
      else
        result->setNumber(s);
      return true;
    }
    case 66: {  // TIME
      if (!number(0, &x) || !number(1, &y) || !number(2, &z)) return true;
      const double h = std::trunc(x), m = std::trunc(y), s = std::trunc(z);
      if (h > 32767 || m > 32767 || s > 32767) {
        result->setError(6);
        return true;
      }
      const double total = h * 3600 + m * 60 + s;
      if (total < 0) {
        result->setError(6);
        return true;
      }
      result->setNumber(std::fmod(total, 86400.0) / 86400.0);
      return true;
    }
    case 67:    // DAY
    case 68:    // MONTH
    case 69: {  // YEAR
      if (!split(0, &d)) return true;
      result->setNumber(index == 67 ? d.day : index == 68 ? d.month : d.year);
      return true;
    }
    case 71:    // HOUR
    case 72:    // MINUTE
    case 73: {  // SECOND
      if (!number(0, &x)) return true;
      // A serial from 0 up to the end of 9999.
      if (x < 0 || x >= 2958466) {
        result->setError(6);
        return true;
      }
      // Whole seconds of the day's fraction, rounded as Excel shows them.
      const double frac = x - std::floor(x);
      int64_t seconds = static_cast<int64_t>(std::floor(frac * 86400.0 + 0.5));
      if (seconds >= 86400) seconds -= 86400;
      const int64_t v = index == 71 ? seconds / 3600 : index == 72 ? (seconds / 60) % 60 : seconds % 60;
      result->setNumber(static_cast<double>(v));
      return true;
    }
    case 70: {  // WEEKDAY
      if (!split(0, &d)) return true;
      double kind = 1;
      if (n >= 2 && args[1].type != xlsOperand::kEmpty && !number(1, &kind)) return true;
      const int32_t k = static_cast<int32_t>(std::trunc(kind));
      const int32_t w = d.weekday;  // 1 Sunday .. 7 Saturday
      int32_t r = 0;
      if (k == 1) {
        r = w;
      } else if (k == 2) {
        r = (w + 5) % 7 + 1;  // Monday 1
      } else if (k == 3) {
        r = (w + 5) % 7;  // Monday 0
      } else {
        result->setError(6);
        return true;
      }
      result->setNumber(r);
      return true;
    }
    case 140:    // DATEVALUE
    case 141: {  // TIMEVALUE
      xlsOperand a = args[0];
      resolve(a);
      if (a.isError()) {
        *result = a;
        return true;
      }
      // Under the alternate evaluation a number (or a truth value) is its
      // own serial.
      if (alternate_ && (a.type == xlsOperand::kNumber || a.type == xlsOperand::kBoolean)) {
        result->setNumber(a.number);
        return true;
      }
      std::string text = a.type == xlsOperand::kText ? a.text : std::string();
      while (!text.empty() && text.back() == ' ') text.pop_back();
      while (!text.empty() && text.front() == ' ') text.erase(0, 1);
      if (a.type != xlsOperand::kText || !textToNumber(text, date1904_, &x)) {
        result->setError(3);
        return true;
      }
      if (index == 140) {
        x = std::floor(x);
        if (!xlsDateTime::isValidSerial(x)) {
          result->setError(3);
          return true;
        }
        result->setNumber(x);
      } else {
        result->setNumber(x - std::floor(x));
      }
      return true;
    }
    case 220: {  // DAYS360
      xlsDateTime a, b;
      if (!split(0, &a) || !split(1, &b)) return true;
      bool european = false;
      if (n >= 3 && args[2].type != xlsOperand::kEmpty) {
        xlsOperand m = args[2];
        if (!toBoolean(m)) {
          *result = std::move(m);
          return true;
        }
        european = m.number != 0;
      }
      int32_t d1 = a.day, d2 = b.day, m2 = b.month;
      if (european) {
        if (d1 == 31) d1 = 30;
        if (d2 == 31) d2 = 30;
      } else {
        // The US rules as Excel applies them: a start on the last day of
        // February or on the 31st counts as the 30th; an end on the 31st
        // goes to the 1st of the next month when the start is before the
        // 30th, else to the 30th.
        if (lastDayOfFebruary(a) || d1 == 31) d1 = 30;
        if (d2 == 31) {
          if (d1 < 30) {
            d2 = 1;
            ++m2;
          } else {
            d2 = 30;
          }
        }
      }
      result->setNumber(360.0 * (b.year - a.year) + 30.0 * (m2 - a.month) + (d2 - d1));
      return true;
    }
    case 74:     // NOW
    case 221: {  // TODAY
      d.date1904 = date1904_;
      d.now();
      double s = firstOfMonth(d.year, d.month, date1904_) + d.day - 1;
      if (index == 74) s += (d.hour * 3600.0 + d.minute * 60.0 + d.second) / 86400.0;
      result->setNumber(s);
      return true;
    }
    default:
      return false;
  }
}
