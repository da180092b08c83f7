// Date serials and calendar dates for the function families: the 1900
// system counts 29 February 1900 (serial 60), the 1904 system starts at
// serial 0 on 1 January 1904.
#pragma once

#include <cstdint>

namespace xlsDates {

// Days from 1 March of year 0 (proleptic Gregorian).
inline int64_t civil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy;
}

inline int64_t toSerial(int64_t y, int64_t m, int64_t d, bool date1904) {
  if (date1904) return civil(y, m, d) - civil(1904, 1, 1);
  int64_t s = civil(y, m, d) - civil(1899, 12, 31);
  if (s >= 60) ++s;  // past 28 February 1900 the count includes 29 February
  return s;
}

inline void fromSerial(int64_t s, bool date1904, int64_t* y, int64_t* m, int64_t* d) {
  int64_t days;
  if (date1904) {
    days = s + civil(1904, 1, 1);
  } else {
    if (s == 60) {
      *y = 1900, *m = 2, *d = 29;
      return;
    }
    days = s + civil(1899, 12, 31) - (s > 60 ? 1 : 0);
  }
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = yoe + era * 400 + (*m <= 2 ? 1 : 0);
}

// Leap years as the workbook counts them (1900 is one).
inline bool isLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0 || y == 1900; }

inline int64_t daysIn(int64_t y, int64_t m) {
  static const int8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

// The day of the year (1 January is 1).
inline int64_t dayOfYear(int64_t y, int64_t m, int64_t d) {
  int64_t days = d;
  for (int64_t k = 1; k < m; ++k) days += daysIn(y, k);
  return days;
}

}  // namespace xlsDates
