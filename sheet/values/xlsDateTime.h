// xlsDateTime: calendar fields of a date serial and the conversions between
// serials and fields in the 1900 and 1904 date systems.
//
// Day 1 is 1 January 1900 and 1900 counts as a leap year, so serial 60 is
// 29 February 1900, as stored workbooks expect; the 1904 system is the same
// count shifted by 1,462 days. Valid serials are 0 <= s < 2,958,466 in both.
#pragma once

#include <cstdint>

class xlsNumFormatParser;

struct xlsDateTime {
  int16_t month = 0;
  int16_t day = 0;
  int16_t weekday = 0;  // 1 Sunday .. 7 Saturday
  int16_t year = 0;
  int16_t extraDays = 0;  // whole days of an hour above 23 typed as a time
  int16_t hour = 0;
  int16_t hour12 = 0;
  int16_t minute = 0;
  int16_t second = 0;
  int16_t fraction = 0;  // in the unit of the precision (milliseconds for timeToSerial)
  double serial = 0;
  // The date system of this record (set by the caller).
  bool date1904 = false;

  static bool isLeapYear(int32_t year);
  static int32_t daysInMonth(int32_t month, int32_t year);
  static int32_t dayOfYear(const xlsDateTime& record);
  static bool isValidSerial(double d) { return d >= 0 && d < 2958466.0; }
  int32_t baseYear() const { return date1904 ? 1904 : 1900; }
  int16_t fullYear(int32_t y) const;

  void setDate(int32_t m, int32_t d, int32_t y) {
    month = static_cast<int16_t>(m), day = static_cast<int16_t>(d), year = static_cast<int16_t>(y);
  }
  void copy(const xlsDateTime& from) { *this = from; }

  bool dateToSerial();
  bool timeToSerial(bool replace);
  bool dateTimeToSerial();
  // precision 1, 2, 3: tenths, hundredths, thousandths of a second; else seconds.
  bool serialToDateTime(bool wantDate, bool wantTime, int32_t precision);
  bool serialToDateTime(double s, bool wantDate, bool wantTime, int32_t precision) {
    serial = s;
    return serialToDateTime(wantDate, wantTime, precision);
  }
  bool serialToDate(double s) { return serialToDateTime(s, true, false, 0); }
  bool serialToTime(double s, int32_t precision) { return serialToDateTime(s, false, true, precision); }

  // The host's local time; 26 June 2010 0:00 when the host gives none.
  int32_t now();

  // The typed-text date and time parser: tries the pattern table in order;
  // on success the record holds the fields and kindOut the pattern kind.
  bool parseDateTime(xlsNumFormatParser* reader, int32_t* kindOut);
  // The same with a locale's date order code (1 day first, 2 year first,
  // else month first) and language code.
  bool parseDateTime(xlsNumFormatParser* reader, int32_t* kindOut, int32_t dateOrder, int32_t language);
};
