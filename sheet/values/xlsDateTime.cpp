/*
 * Converts between date serials and calendar fields, and reads typed dates and times into those
 * fields. Going to a serial, the date is worked out first and the time of day is then added to it
 * as a fraction; going back, the serial is split into a day count and milliseconds, and both date
 * systems share the 1900 day count. The typed-text parser tries sixteen patterns, reordered for
 * the locale, against the same text and fills the fields but not the serial. The caller sets the
 * date system before any of this, because the base year, the serial and the year checks depend on
 * it.
 */
#include "sheet/values/xlsDateTime.h"

#include <cmath>

#include "common/context/KrFileSystem.h"
#include "sheet/values/xlsNumFormatParser.h"
#include "sheet/values/xlsNumberFormatTable.h"
#include "sheet/values/xlsTextBuffer.h"
#include <string>

namespace {
const int16_t kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Counts for a common year. Code that uses them adds the leap day itself from March on.
const int16_t kDaysBefore[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr double kMsPerDay = 86400000.0;
}  // namespace

bool xlsDateTime::isLeapYear(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0 || y == 1900; }

// A month outside 1..12 has 0 days, so a check of a positive day against it fails.
int32_t xlsDateTime::daysInMonth(int32_t m, int32_t y) {
  if (m < 1 || m > 12) return 0;
  return (m == 2 && isLeapYear(y)) ? 29 : kDaysInMonth[m - 1];
}

int32_t xlsDateTime::dayOfYear(const xlsDateTime& r) {
  // With a month that cannot index the table, the day comes back unchanged.
  if (r.month < 1 || r.month > 12) return r.day;
  return kDaysBefore[r.month - 1] + r.day + ((r.month >= 3 && isLeapYear(r.year)) ? 1 : 0);
}

int16_t xlsDateTime::fullYear(int32_t y) const {
  // The unsigned compare keeps negative years out of the two-digit case: -1 turns into a huge
  // number and passes unchanged, while 24 becomes 1924 in the 1900 system.
  if (static_cast<uint32_t>(y) <= 99) y += baseYear();
  return static_cast<int16_t>(y);
}

// The month may lie outside 1..12 and rolls into the year: month 14 of 2023 is February 2024. The
// day is not checked, so day 0 or 32 just moves the serial. On the early failures the old serial
// stays; after the sum it is overwritten even when the result is out of range.
bool xlsDateTime::dateToSerial() {
  int32_t y = fullYear(year);
  int32_t base = baseYear();
  if (y < base || y > 9999) return false;
  int32_t m = month;
  while (m > 12) {
    m -= 12;
    if (++y > 9999) return false;
  }
  while (m < 1) {
    m += 12;
    if (--y < base) return false;
  }
  // Chosen so that (y - b) / 4 counts the leap days of the years before y: in the 1900 system it
  // is 0 for 1900 and 1 from 1901 on. The leap day of y itself is added separately from March.
  int32_t b = date1904 ? 1901 : 1897;
  // The Gregorian correction starts after 2100 in both systems (the leap
  // count from the base year includes 2100, which is no leap year).
  int32_t c0 = 2001;
  int32_t correction = 0;
  if (y > c0) {
    int32_t k = y - c0;
    // Takes out the century years that the division by four counted: for 2101 it is 1 (2100), for
    // 2401 it is 4 - 1 = 3, since 2400 is a leap year.
    correction = k / 100 - k / 400;
  }
  // For 15 March 2024 in the 1900 system: 31 leap days + 365 * 124 + 59 + 1 + 15 = 45366.
  double s = (y - b) / 4 + 365.0 * (y - base) - correction + kDaysBefore[m - 1] + ((isLeapYear(y) && m >= 3) ? 1 : 0) +
             day;
  // The 1904 count starts at 0, not 1: 1 January 1904 is serial 0.
  if (date1904) s -= 1;
  serial = s;
  return isValidSerial(s);
}

// With `replace` the date part of the serial is dropped, otherwise the time is added to it, so
// dateToSerial must have run before. 18:00 adds 0.75. Hours above 23 are accepted and run into the
// next day. extraDays is not read here.
bool xlsDateTime::timeToSerial(bool replace) {
  if (hour < 0 || minute < 0 || second < 0 || fraction < 0) return false;
  double t = (fraction + (second + (minute + hour * 60.0) * 60.0) * 1000.0) / kMsPerDay;
  double s = replace ? t : serial + t;
  serial = s;
  return isValidSerial(s);
}

bool xlsDateTime::dateTimeToSerial() {
  // parseDateTime leaves month, day and year at 0 for a text with a time alone, and this is where
  // that mark is read.
  if (month == 0 && day == 0 && year == 0) return timeToSerial(true);
  if (!dateToSerial()) return false;
  return timeToSerial(false);
}

bool xlsDateTime::serialToDateTime(bool wantDate, bool wantTime, int32_t precision) {
  // When neither part is asked for, the range is not checked and the call just tests that the
  // serial is finite.
  if (!isValidSerial(serial) && (wantDate || wantTime)) return false;
  if (!std::isfinite(serial)) return false;
  // Milliseconds in one unit of the wanted precision.
  int32_t divisor = precision == 1 ? 100 : precision == 2 ? 10 : precision == 3 ? 1 : 1000;
  int64_t d = static_cast<int64_t>(std::floor(serial));
  int64_t ms = static_cast<int64_t>(std::floor((serial - static_cast<double>(d)) * kMsPerDay + 0.5));
  // Round the fraction of the second to the divisor, carrying into seconds.
  int64_t part = ms % 1000;
  // At tenths, 59,960 ms has part 960, which rounds to 1000 and gives 60,000 ms, a full minute.
  int64_t rounded = (part + divisor / 2) / divisor * divisor;
  ms = ms - part + rounded;
  // Rounding can reach midnight: 0.999999 of a day at whole seconds becomes 86,400,000 ms, which
  // is 0:00 of the next day.
  if (ms >= 86400000) {
    ++d;
    ms -= 86400000;
  }
  // From here on the day is a 1900 count, whichever system the serial came from.
  if (date1904) d += 1462;
  if (wantDate) {
    // Day 1 gives 1 (Sunday) and 45366 gives 6 (Friday). The added 7 keeps the remainder positive
    // for day 0, which gives 7.
    weekday = static_cast<int16_t>(((d - 1) % 7 + 7) % 7 + 1);
    int32_t y, doy;
    // 36525 is 31 December 1999. The year loop below is needed for these days because the
    // Gregorian formula has no 29 February 1900.
    if (d <= 36525) {
      // 1900 to 1999, with 1900 counted as a leap year.
      int64_t left = d;
      if (left <= 0) {
        y = 1900;
        doy = 0;  // serial 0: "0 January 1900"
      } else {
        y = 1900;
        for (;;) {
          int32_t len = isLeapYear(y) ? 366 : 365;
          if (left <= len) break;
          left -= len;
          ++y;
        }
        doy = static_cast<int32_t>(left);
      }
    } else {
      // Gregorian days from 1 January 2000, through 400-year eras.
      int64_t z = (d - 36526) + 10957 + 719468;  // days since 0000-03-01
      int64_t era = (z >= 0 ? z : z - 146096) / 146097;
      int64_t doe = z - era * 146097;
      int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
      int64_t doyMar = doe - (365 * yoe + yoe / 4 - yoe / 100);
      int64_t mp = (5 * doyMar + 2) / 153;
      int64_t dd = doyMar - (153 * mp + 2) / 5 + 1;
      // mp 0 is March and 10 is January, so January and February belong to the next calendar year,
      // which the next statement adds.
      int64_t mm = mp < 10 ? mp + 3 : mp - 9;
      y = static_cast<int32_t>(yoe + era * 400 + (mm <= 2 ? 1 : 0));
      // Turned back into a day of the year so that both branches share the month search below.
      doy = kDaysBefore[mm - 1] + static_cast<int32_t>(dd) + ((mm >= 3 && isLeapYear(y)) ? 1 : 0);
    }
    year = static_cast<int16_t>(y);
    if (doy == 0) {
      month = 1;
      day = 0;
    } else {
      bool leap = isLeapYear(y);
      // Finds the last month that starts before the day. Day 60 of a leap year passes January (31)
      // but not February (59 + 1), so it is 29 February.
      int32_t m = 1;
      while (m < 12 && doy > kDaysBefore[m] + ((leap && m >= 2) ? 1 : 0)) ++m;
      month = static_cast<int16_t>(m);
      day = static_cast<int16_t>(doy - kDaysBefore[m - 1] - ((leap && m >= 3) ? 1 : 0));
    }
  }
  if (wantTime) {
    hour = static_cast<int16_t>(ms / 3600000);
    hour12 = static_cast<int16_t>(hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour));
    minute = static_cast<int16_t>((ms / 60000) % 60);
    second = static_cast<int16_t>((ms / 1000) % 60);
    // In units of the precision, not milliseconds: 340 ms at hundredths is 34. The record can go
    // back through timeToSerial unchanged just with precision 3.
    fraction = static_cast<int16_t>((ms % 1000) / divisor);
  }
  return true;
}

int32_t xlsDateTime::now() {
  int y = -1, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  KrGetSystemTime(&y, &mo, &d, &h, &mi, &s);
  // A year still at -1 means the host gave no time. The fixed date is then used and -1 returned,
  // but the fields are valid either way.
  if (y == -1) {
    setDate(6, 26, 2010);
    hour = hour12 = minute = second = fraction = 0;
    hour12 = 12;
    return -1;
  }
  setDate(mo + 1, d, y);  // the host counts months from 0
  hour = static_cast<int16_t>(h);
  hour12 = static_cast<int16_t>(h == 0 ? 12 : (h > 12 ? h - 12 : h));
  minute = static_cast<int16_t>(mi);
  second = static_cast<int16_t>(s);
  fraction = 0;
  return 0;
}

// ---- typed dates and times ----

namespace {
enum Element : uint8_t { kMonth, kMonthName, kDay, kYear, kHour, kMinute, kSecond, kAmPm, kDateSep, kTimeSep, kComma };

// The kind is what parseDateTime reports; several patterns may share one, such as the four
// date-and-time patterns of kind 16.
struct Pattern {
  uint8_t count;
  uint8_t kind;
  uint8_t elements[11];
};

// The table before the locale's order is applied (month, day, year).
const Pattern kPatterns[16] = {
    {5, 8, {kMonth, kDateSep, kDay, kDateSep, kYear}},
    {5, 10, {kDay, kDateSep, kMonthName, kDateSep, kYear}},
    {3, 11, {kDay, kDateSep, kMonthName}},
    {3, 12, {kMonthName, kDateSep, kYear}},
    {4, 9, {kHour, kTimeSep, kMinute, kAmPm}},
    {6, 13, {kHour, kTimeSep, kMinute, kTimeSep, kSecond, kAmPm}},
    {3, 14, {kHour, kTimeSep, kMinute}},
    {5, 15, {kHour, kTimeSep, kMinute, kTimeSep, kSecond}},
    {8, 16, {kMonth, kDateSep, kDay, kDateSep, kYear, kHour, kTimeSep, kMinute}},
    {10, 16, {kMonth, kDateSep, kDay, kDateSep, kYear, kHour, kTimeSep, kMinute, kTimeSep, kSecond}},
    {9, 16, {kMonth, kDateSep, kDay, kDateSep, kYear, kHour, kTimeSep, kMinute, kAmPm}},
    {11, 16, {kMonth, kDateSep, kDay, kDateSep, kYear, kHour, kTimeSep, kMinute, kTimeSep, kSecond, kAmPm}},
    {4, 17, {kMonthName, kDay, kComma, kYear}},
    {3, 18, {kMonth, kDateSep, kDay}},
    {3, 19, {kMonth, kDateSep, kYear}},
    {2, 9, {kHour, kAmPm}},
};

bool readSmall(xlsNumFormatParser* r, int32_t* out) {
  // Tested first so that a sign or a space is not taken as part of a number.
  if (!xlsNumFormatParser::isDigit(r->peek())) return false;
  if (!r->readInt16()) return false;
  *out = r->lastInt();
  return true;
}

// Fields are written while matching, so a pattern that fails halfway leaves some of them set; the
// caller resets them before each try. A match must use up the whole text.
bool matchPattern(const Pattern& p, xlsNumFormatParser* r, xlsDateTime* rec, bool* hadDate, bool* hadYear) {
  const xlsNumberFormatTable* table = xlsNumberFormatTable::instance();
  bool amPmSeen = false;
  for (int i = 0; i < p.count; ++i) {
    r->skipSpaces();
    int32_t v = 0;
    switch (p.elements[i]) {
      case kMonth:
        if (!readSmall(r, &v) || v < 1 || v > 12) return false;
        rec->month = static_cast<int16_t>(v);
        *hadDate = true;
        break;
      case kMonthName: {
        int32_t start = r->position();
        int32_t letters = 0;
        while (letters < r->remaining()) {
          uint16_t u = xlsTextBuffer::upper(r->charAtOffset(letters));
          if (u < 'A' || u > 'Z') break;
          ++letters;
        }
        int32_t found = 0;
        for (int32_t m = 1; m <= 12 && found == 0; ++m) {
          const char* full = table->fullMonthName(m);
          int32_t shortLen = static_cast<int32_t>(std::char_traits<char>::length(table->shortMonthName(m)));
          int32_t fullLen = static_cast<int32_t>(std::char_traits<char>::length(full));
          // A name may be cut anywhere between its short and its full form: "Sept" matches
          // September, "Se" does not. The first month that fits wins.
          if (letters < shortLen || letters > fullLen) continue;
          bool same = true;
          for (int32_t k = 0; k < letters && same; ++k)
            same = xlsTextBuffer::upper(r->charAtOffset(k)) == static_cast<uint16_t>(xlsTextBuffer::upper(full[k]));
          if (same) found = m;
        }
        if (found == 0) {
          r->setPosition(start);
          return false;
        }
        r->skip(letters);
        rec->month = static_cast<int16_t>(found);
        *hadDate = true;
        break;
      }
      case kDay:
        if (!readSmall(r, &v) || v < 1 || v > 31) return false;
        rec->day = static_cast<int16_t>(v);
        *hadDate = true;
        break;
      case kYear:
        if (!readSmall(r, &v) || v < 0) return false;
        // A year above 99 must be written in full and lie between the base year and 9999. Two
        // digits split at 29: in the 1900 system 29 is 2029 and 30 is 1930.
        if (v > 99) {
          if (v < rec->baseYear() || v > 9999) return false;
        } else if (v <= 29) {
          v += 2000;
        } else {
          v += rec->baseYear();
        }
        rec->year = static_cast<int16_t>(v);
        *hadDate = true;
        *hadYear = true;
        break;
      case kHour:
        if (!readSmall(r, &v) || v < 0) return false;
        // 27 hours become one extra day and hour 3.
        rec->extraDays = static_cast<int16_t>(v / 24);
        rec->hour = static_cast<int16_t>(v % 24);
        rec->hour12 = static_cast<int16_t>(rec->hour == 0 ? 12 : (rec->hour > 12 ? rec->hour - 12 : rec->hour));
        break;
      case kMinute:
        if (!readSmall(r, &v) || v > 59) return false;
        rec->minute = static_cast<int16_t>(v);
        break;
      case kSecond:
        if (!readSmall(r, &v) || v > 59) return false;
        rec->second = static_cast<int16_t>(v);
        if (r->peek() == table->decimalSeparator() && xlsNumFormatParser::isDigit(r->charAtOffset(1))) {
          r->skip();
          // Up to three digits are read and scaled to milliseconds, so ".5" gives 500 and ".25"
          // gives 250. A fourth digit refuses the pattern.
          int32_t digits = 0, f = 0;
          while (xlsNumFormatParser::isDigit(r->peek()) && digits < 3) {
            f = f * 10 + (r->next() - '0');
            ++digits;
          }
          if (xlsNumFormatParser::isDigit(r->peek())) return false;
          while (digits < 3) f *= 10, ++digits;
          rec->fraction = static_cast<int16_t>(f);
        }
        break;
      case kAmPm: {
        uint16_t u = xlsTextBuffer::upper(r->peek());
        if (u != 'A' && u != 'P') return false;
        // A designator needs an hour of at most 12. The "M" may be missing. 12 AM becomes hour 0,
        // 12 PM stays 12 and 3 PM becomes 15; hour12 was set with the hour and still holds.
        if (rec->extraDays != 0 || rec->hour > 12) return false;
        r->skip();
        if (xlsTextBuffer::upper(r->peek()) == 'M') r->skip();
        if (u == 'A' && rec->hour == 12) rec->hour = 0;
        if (u == 'P' && rec->hour <= 11) rec->hour = static_cast<int16_t>(rec->hour + 12);
        amPmSeen = true;
        break;
      }
      case kDateSep:
        if (!r->matchChar('-') && !r->matchChar('/') && !r->matchChar(table->dateSeparator())) return false;
        break;
      case kTimeSep:
        if (!r->matchChar(':') && !r->matchChar(table->timeSeparator())) return false;
        break;
      case kComma:
        if (!r->matchChar(',')) return false;
        break;
    }
  }
  (void)amPmSeen;
  if (!r->atEnd()) return false;
  // Without a typed year the leap year 2000 stands in, so 29 February passes here; parseDateTime
  // checks it again once the year is known.
  if (*hadDate && rec->day > xlsDateTime::daysInMonth(rec->month, rec->year < 0 ? 2000 : rec->year)) return false;
  return true;
}
}  // namespace

namespace {
// The patterns in the order of the locale's dates: the date order code
// turns the numeric dates around, the language code the named ones.
void LocalPatterns(int32_t dateOrder, int32_t language, Pattern out[16]) {
  for (int i = 0; i < 16; ++i) {
    Pattern& p = out[i];
    p = kPatterns[i];
    // In both kinds the numeric date sits in elements 0, 2 and 4, so changing these three leaves
    // the separators and the time as they are.
    if (p.kind == 8 || p.kind == 16) {
      if (dateOrder == 1) {
        p.elements[0] = kDay, p.elements[2] = kMonth, p.elements[4] = kYear;
      } else if (dateOrder == 2) {
        p.elements[0] = kYear, p.elements[2] = kMonth, p.elements[4] = kDay;
      }
    } else if (p.kind == 18 && dateOrder == 1) {
      p.elements[0] = kDay, p.elements[2] = kMonth;
    }
    const bool yearFirst = language == 2 || language == 16386;
    const bool dayFirst = language == 1 || language == 16385;
    if (!yearFirst && !dayFirst) continue;
    if (p.kind == 10) {
      p = yearFirst ? Pattern{5, 10, {kYear, kDateSep, kMonthName, kDay, kDateSep}}
                    : Pattern{5, 10, {kDay, kDateSep, kMonthName, kYear, kDateSep}};
    } else if (p.kind == 11) {
      p = yearFirst ? Pattern{3, 11, {kYear, kDateSep, kMonthName}} : Pattern{3, 11, {kDay, kDateSep, kMonthName}};
    } else if (p.kind == 12) {
      p = yearFirst ? Pattern{3, 12, {kMonthName, kDay, kDateSep}} : Pattern{3, 12, {kMonthName, kYear, kDateSep}};
    }
  }
}
}  // namespace

bool xlsDateTime::parseDateTime(xlsNumFormatParser* reader, int32_t* kindOut) {
  const xlsNumberFormatTable* table = xlsNumberFormatTable::instance();
  return parseDateTime(reader, kindOut, table->dateOrder(), table->languageCode());
}

bool xlsDateTime::parseDateTime(xlsNumFormatParser* reader, int32_t* kindOut, int32_t dateOrder,
                                int32_t language) {
  if (reader == nullptr) return false;
  Pattern patterns[16];
  LocalPatterns(dateOrder, language, patterns);
  int32_t start = reader->position();
  for (const Pattern& p : patterns) {
    reader->setPosition(start);
    // Year -1 marks "not typed". Day 1 stays when the pattern has a month and a year but no day.
    month = 1, day = 1, year = -1;
    extraDays = hour = hour12 = minute = second = fraction = 0;
    bool hadDate = false, hadYear = false;
    if (!matchPattern(p, reader, this, &hadDate, &hadYear)) continue;
    if (!hadDate) {
      month = day = year = 0;
    } else if (!hadYear) {
      // A date without a year gets the host's current year, or 2010 when the host gives none. 29
      // February then fails in a common year and the next pattern is tried.
      int y = -1, mo, d, h, mi, s;
      KrGetSystemTime(&y, &mo, &d, &h, &mi, &s);
      year = static_cast<int16_t>(y == -1 ? 2010 : y);
      if (day > daysInMonth(month, year)) continue;
    }
    if (kindOut != nullptr) *kindOut = p.kind;
    return true;
  }
  // On failure the reader is back where it was and kindOut is untouched, but the fields hold what
  // the last try left.
  reader->setPosition(start);
  return false;
}
