/*
 * Turns built-in number-format ids into format codes and supplies the names, error texts and era
 * years that go with them. A raw code in kCodes mixes plain characters with control bytes that
 * stand for locale-dependent pieces. builtInCode finds the raw code, going through mapBuiltInId
 * for ids without an entry of their own; localizedCode expands the control bytes, calling
 * currencyPiece for the currency ones, and keeps the result in cache_. isLocalCurrencyCode in turn
 * compares such expanded codes with fixed dollar forms. The rest are lookups that use none of this
 * state.
 */
#include "sheet/values/xlsNumberFormatTable.h"

#include <cstring>

#include "sheet/values/xlsTextBuffer.h"

namespace {
// Indexed from 0 for Sunday; the short names below must keep the same order.
const char* const kWeekdays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kShortWeekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
const char* const kShortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Built-in codes; \x01..\x1C are the placeholders that localizedCode fills.
const char* const kCodes[50] = {
    "General",
    "0",
    "0.00",
    "#,##0",
    "#,##0.00",
    "\x02#,##0\x03;\x04#,##0\x05",
    "\x02#,##0\x03;[Red]\x04#,##0\x05",
    "\x02#,##0\x01\x03;\x04#,##0\x01\x05",
    "\x02#,##0\x01\x03;[Red]\x04#,##0\x01\x05",
    "0%",
    "0.00%",
    "0.00E+00",
    "#\\ ?/?",
    "#\\ ?\?/??",
    "\x15/\x16/\x17",
    "d\x1Bmmm\x1B\x14",
    "d\x1Bmmm",
    "mmm\x1B\x14",
    "\x18\x19:mm\x1A",
    "\x18\x19:mm:ss\x1A",
    "\x19:mm",
    "\x19:mm:ss",
    "\x15/\x16/\x17\\ \x19:mm",
    "\\$#,##0_);\\(\\$#,##0\\)",
    "\\$#,##0_);[Red]\\(\\$#,##0\\)",
    "\\$#,##0.00_);\\(\\$#,##0.00\\)",
    "\\$#,##0.00_);[Red]\\(\\$#,##0.00\\)",
    nullptr,
    nullptr,
    nullptr,
    "m\\/d\\/yy",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "\x06#,##0\x07;\x08#,##0\x09",
    "\x06#,##0\x07;[Red]\x08#,##0\x09",
    "\x06#,##0\x01\x07;\x08#,##0\x01\x09",
    "\x06#,##0\x01\x07;[Red]\x08#,##0\x01\x09",
    "\x0E#,##0\x0F;\x10#,##0\x11;\x0E\"-\"\x0F;\x12@\x13",
    "\x0A#,##0\x0B;\x0C#,##0\x0D;\x0A\"-\"\x0B;\x12@\x13",
    "\x0E#,##0\x01\x0F;\x10#,##0\x01\x11;\x0E\"-\"\x1C\x0F;\x12@\x13",
    "\x0A#,##0\x01\x0B;\x0C#,##0\x01\x0D;\x0A\"-\"\x1C\x0B;\x12@\x13",
    "mm:ss",
    "[h]:mm:ss",
    "mm:ss.0",
    "##0.0E+0",
    "@",
};

// The locale's placement of the currency symbol (the United States'):
// before the number, no spaces, negatives in parentheses around the symbol
// and the number, positives with room for the closing parenthesis.
constexpr bool kSymbolAfter = false;
// True writes negatives in parentheses and reserves a parenthesis width with _( and _); false uses
// a minus sign and its width.
constexpr bool kParentheses = true;
constexpr int32_t kCurrencyDecimals = 0;  // 0 gives the two-decimal forms
}  // namespace

xlsNumberFormatTable::xlsNumberFormatTable() = default;

// The table owns the buffers it cached, so pointers handed out by localizedCode end with it.
xlsNumberFormatTable::~xlsNumberFormatTable() {
  for (xlsTextBuffer*& b : cache_) {
    delete b;
    b = nullptr;
  }
}

// The table is built on the first call and lives until the process shuts down.
const xlsNumberFormatTable* xlsNumberFormatTable::instance() {
  static xlsNumberFormatTable table;
  return &table;
}

// The double remainder brings any index into 0 to 6, as C++ gives a negative remainder for a
// negative index: -1 becomes 6, Saturday.
const char* xlsNumberFormatTable::fullWeekdayName(int32_t i) const { return kWeekdays[(i % 7 + 7) % 7]; }
const char* xlsNumberFormatTable::shortWeekdayName(int32_t i) const { return kShortWeekdays[(i % 7 + 7) % 7]; }
// Months count from 1 and wrap as well: 0 gives December and 13 gives January.
const char* xlsNumberFormatTable::fullMonthName(int32_t m) const { return kMonths[((m - 1) % 12 + 12) % 12]; }
const char* xlsNumberFormatTable::shortMonthName(int32_t m) const { return kShortMonths[((m - 1) % 12 + 12) % 12]; }

const char* xlsNumberFormatTable::builtInCode(int32_t id) const {
  if (id < 0 || id >= kBuiltInCount) return nullptr;
  if (id < 50 && kCodes[id] != nullptr) return kCodes[id];
  // Reached for ids whose slot is null and for ids from 50 up. Id 32, for example, maps to 18 with
  // a twelve-hour clock and gets that entry's raw code.
  int32_t mapped = mapBuiltInId(id);
  if (mapped != id && mapped >= 0 && mapped < 50) return kCodes[mapped];
  return nullptr;
}

// Ids with a code of their own, and ids out of range, come back unchanged; builtInCode uses that
// to see whether a substitute exists.
int32_t xlsNumberFormatTable::mapBuiltInId(int32_t id) const {
  if ((id >= 27 && id <= 29) || (id >= 34 && id <= 36) || (id >= 50 && id <= 54) || (id >= 59 && id <= 63)) return 0;
  if (id == 31 || (id >= 55 && id <= 58)) return 14;
  if (id == 32) return twelveHourClock() ? 18 : 20;
  if (id == 33) return twelveHourClock() ? 19 : 21;
  return id;
}

int32_t xlsNumberFormatTable::isLocalCurrencyCode(int32_t id) const {
  // Ids 23 and 24 hold literal dollar codes, so they are local only if the locale's own currency
  // code, id 5, expands to the same dollar layout. The [Red] in id 24 plays no part. Ids 25 and 26
  // are tested the same way against id 7, with decimals.
  if (id == 23 || id == 24) return localizedCode(5)->equalsAscii("\"$\"#,##0_);\\(\"$\"#,##0\\)") ? 1 : 0;
  if (id == 25 || id == 26) return localizedCode(7)->equalsAscii("\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)") ? 1 : 0;
  if (id == 30) return dateOrder() == 0 ? 1 : 0;
  if ((id >= 27 && id <= 29) || (id >= 31 && id <= 36) || (id >= 50 && id <= 63)) return 1;
  return 0;
}

// Leaves out ids 41 to 44, whose codes also group thousands; isAccountingId covers those.
bool xlsNumberFormatTable::isGroupedNumberId(int32_t id) {
  return id == 3 || id == 4 || (id >= 5 && id <= 8) || (id >= 23 && id <= 26) || (id >= 37 && id <= 40);
}

const int32_t* xlsNumberFormatTable::currencyIdList(int32_t* count) {
  // The order is deliberate data, not sorted: 42 and 44, which show the symbol, come before 41 and
  // 43, which do not. The array is static, so callers must not free it.
  static const int32_t kIds[12] = {5, 6, 7, 8, 42, 41, 44, 43, 23, 24, 25, 26};
  if (count != nullptr) *count = 12;
  return kIds;
}

// An unknown code gives the same text as code 3, so the result is never null.
const char* xlsNumberFormatTable::errorText(int32_t code) {
  switch (code) {
    case 1: return "#NULL!";
    case 2: return "#DIV/0!";
    case 3: return "#VALUE!";
    case 4: return "#REF!";
    case 5: return "#NAME?";
    case 6: return "#NUM!";
    case 7: return "#N/A";
    case 8: return "#FORMULA!";
    default: return "#VALUE!";
  }
}

// The match is exact, including case. The -1 for "#GETTING_DATA" does not convert back:
// errorText(-1) gives "#VALUE!".
int32_t xlsNumberFormatTable::errorCode(const char* text) {
  if (text == nullptr) return 0;
  static const struct {
    const char* text;
    int32_t code;
  } kMap[] = {{"#DIV/0!", 2}, {"#NAME?", 5}, {"#VALUE!", 3}, {"#NULL!", 1},
              {"#NUM!", 6},   {"#REF!", 4},  {"#N/A", 7},    {"#GETTING_DATA", -1}};
  for (const auto& e : kMap) {
    if (std::strcmp(e.text, text) == 0) return e.code;
  }
  return 0;
}

uint16_t xlsNumberFormatTable::charTable(int32_t table, int32_t index) const {
  static const uint16_t t1[7] = {0xC77C, 0xC6D4, 0xD654, 0xC218, 0xBAA9, 0xAE08, 0xD1A0};
  static const uint16_t t2[12] = {0xC790, 0xCD95, 0xC778, 0xBB18, 0xC9C4, 0xC0AC,
                                  0xC624, 0xBBF8, 0xC2E0, 0xC720, 0xC220, 0xD574};
  static const uint16_t t3[10] = {0xAC11, 0xC744, 0xBCD1, 0xC815, 0xBB34, 0xAE30, 0xACBD, 0xC2E0, 0xC784, 0xACC4};
  static const uint16_t t4[7] = {0x65E5, 0x6708, 0x706B, 0x6C34, 0x6728, 0xF90A, 0x571F};
  static const uint16_t t5[11] = {0xC77C, 0xC774, 0xC0BC, 0xC0AC, 0xC624, 0xC720,
                                  0xCE60, 0xD314, 0xAD6C, 0xC2DC, 0xC2ED};
  // Out-of-range indexes answer 0 rather than reading past a table.
  switch (table) {
    case 1: return (index >= 0 && index < 7) ? t1[index] : 0;
    case 2: return (index >= 0 && index < 12) ? t2[index] : 0;
    case 3: return (index >= 0 && index < 10) ? t3[index] : 0;
    case 4: return (index >= 0 && index < 7) ? t4[index] : 0;
    case 5: return (index >= 0 && index < 11) ? t5[index] : 0;
    // Table 6 is computed instead of stored: index 3 gives the character '3'.
    case 6: return (index >= 0 && index < 10) ? static_cast<uint16_t>('0' + index) : 0;
    default: return 0;
  }
}

int32_t xlsNumberFormatTable::hostLocaleCodeFor(const char* locale) {
  if (locale == nullptr) return 1;
  static const struct {
    const char* lang;
    const char* country;
    int32_t code;
  } kCodesByLocale[] = {{"en", "US", 1}, {"ko", "KR", 82}, {"ja", "JP", 81}, {"zh", "CN", 86}, {"zh", "TW", 886}};
  const char* us = std::strchr(locale, '_');
  for (const auto& e : kCodesByLocale) {
    // Only two letters on each side of the first underscore count, so "ko_KR.UTF-8" gives 82. A
    // name without an underscore, such as "ko", falls through to 1.
    if (std::strncmp(locale, e.lang, 2) == 0 && us != nullptr && std::strncmp(us + 1, e.country, 2) == 0) return e.code;
  }
  return 1;
}

// Appends to out without clearing it. A date that fits no era of the chosen mode, or an unknown
// mode, falls through to the plain year at the end.
void xlsNumberFormatTable::eraYear(xlsTextBuffer* out, int32_t year, int32_t digits, int32_t mode, int32_t month,
                                   int32_t day) const {
  if (out == nullptr) return;
  if (year < 0) year = -year;
  // Writes v with at least width digits: 7 at width 2 gives "07", and a width of 0 adds no zeros.
  // The do loop makes 0 come out as one digit. Digits are gathered lowest first and then reversed.
  auto pad = [out](int32_t v, int32_t width) {
    char buf[16];
    int n = 0;
    int32_t t = v;
    char rev[16];
    do {
      rev[n++] = static_cast<char>('0' + t % 10);
      t /= 10;
    } while (t > 0 && n < 15);
    int32_t zeros = width - n;
    for (int32_t i = 0; i < zeros && i < 10; ++i) out->appendUnit('0');
    for (int i = 0; i < n; ++i) buf[i] = rev[n - 1 - i];
    out->appendBytes(buf, 0, n);
  };
  // Packs the date so that eras compare as plain integers: 8 January 1989 becomes 19890108.
  int32_t key = year * 10000 + month * 100 + day;
  if (mode == 1) {
    // The offset is added to the year, so 2024 gives 4357; month and day do not matter here.
    pad(year + 2333, digits);
    return;
  }
  if (mode >= 2 && mode <= 4) {
    struct Era {
      int32_t from;
      char latin;
      uint16_t a, b;
      int32_t offset;
    };
    // Must stay newest first, because the first era whose start is not after the date wins.
    // 19890108 takes offset 1988 and gives year 1, while the day before takes 1925 and gives year
    // 64.
    static const Era kEras[4] = {{19890108, 'H', 0x5E73, 0x6210, 1988},
                                 {19261225, 'S', 0x662D, 0x548C, 1925},
                                 {19120730, 'T', 0x5927, 0x6B63, 1911},
                                 {18681023, 'M', 0x660E, 0x6CBB, 1867}};
    for (const Era& e : kEras) {
      if (key >= e.from) {
        // Mode 2 writes the Latin letter, mode 3 the first character of the era name and mode 4
        // both characters.
        if (mode == 2) out->appendUnit(static_cast<uint16_t>(e.latin));
        if (mode >= 3) out->appendUnit(e.a);
        if (mode == 4) out->appendUnit(e.b);
        pad(year - e.offset, digits >= 4 ? 2 : 0);
        return;
      }
    }
  } else if (mode == 10 && key >= 19550224) {
    out->appendAscii("Hero");
    // Four or more digits ask for a two-digit era year here, so 1955 with digits 4 is written as
    // "Hero01" and with digits 1 as "Hero1".
    pad(year - 1954, digits >= 4 ? 2 : 0);
    return;
  }
  if (digits == 2) {
    // The remainder keeps two digits for any year: 2005 gives "05".
    pad(year % 100, 2);
  } else {
    pad(year, digits);
  }
}

namespace {
// One currency piece: n = placeholder - 2.
void currencyPiece(xlsTextBuffer* out, int32_t n) {
  // n packs three choices: 8 for the accounting form, 4 for leaving out the symbol, and the low
  // two bits for the piece. Placeholder 0x0C gives n = 10, which is 8 + 2: the accounting negative
  // prefix with the symbol.
  bool accounting = n >= 8;
  bool withSymbol = (n & 4) == 0;
  int32_t piece = n % 4;
  // The forms without the symbol keep its room blank where it stands after
  // the number, so that their digits line up with the symbol's forms; before
  // the number the room would stand between the sign and the digits.
  const char* symbol = withSymbol ? "\"$\"" : kSymbolAfter ? "_$" : "";
  bool negative = piece >= 2;
  bool before = piece == 0 || piece == 2;
  if (before) {
    // An accounting negative in parentheses keeps the positives' room on the
    // left and puts its parenthesis at the digits, after the fill.
    const bool innerParenthesis = accounting && negative && kParentheses;
    // In a format code _( leaves a blank as wide as the parenthesis, which keeps positives and
    // negatives aligned.
    if (accounting && (!negative || innerParenthesis)) out->appendAscii(kParentheses ? "_(" : "_-");
    if (negative && !innerParenthesis) out->appendAscii(kParentheses ? "\\(" : "\\-");
    if (!kSymbolAfter) {
      out->appendAscii(symbol);
      // The star repeats the space after it to fill the cell, so the symbol sits at the left edge
      // and the digits at the right.
      if (accounting) out->appendAscii("* ");
    }
    // Must come after the fill. For n = 10 the whole prefix is _("$"* \( and the parenthesis
    // touches the digits.
    if (innerParenthesis) out->appendAscii("\\(");
  } else {
    if (kSymbolAfter) out->appendAscii(symbol);
    // A negative closes its parenthesis; a positive leaves the same width blank instead.
    if (negative && kParentheses) out->appendAscii("\\)");
    else if (accounting || kParentheses) out->appendAscii(kParentheses ? "_)" : "_-");
  }
}
}  // namespace

int32_t xlsNumberFormatTable::currencyDigits() const { return kCurrencyDecimals == 0 ? 2 : kCurrencyDecimals; }

void xlsNumberFormatTable::appendCurrencyPiece(xlsTextBuffer* out, int32_t piece, bool accounting,
                                               bool withSymbol) const {
  if (out == nullptr || piece < 0 || piece > 3) return;
  // Rebuilds the packed n that currencyPiece expects: accounting, no symbol and piece 3 give 15,
  // the same as placeholder 0x11.
  currencyPiece(out, (accounting ? 8 : 0) + (withSymbol ? 0 : 4) + piece);
}

// Builds a code on first use and then returns the same buffer, which the table owns. An id out of
// range gets a shared empty buffer, so the result is never null.
const xlsTextBuffer* xlsNumberFormatTable::localizedCode(int32_t id) const {
  static const xlsTextBuffer kEmpty;
  if (id < 0 || id >= kBuiltInCount) return &kEmpty;
  if (cache_[id] != nullptr) return cache_[id];
  const char* raw = builtInCode(id);
  xlsTextBuffer* out = new xlsTextBuffer();
  if (raw != nullptr) {
    // Placeholders expand left to right here; each one's text does not
    // depend on its neighbours, so the order of the scan does not matter.
    for (const char* p = raw; *p != 0; ++p) {
      // The cast keeps bytes from 0x80 up out of the placeholder range, where a signed char would
      // be negative.
      unsigned char c = static_cast<unsigned char>(*p);
      if (c >= 0x20) {
        out->appendUnit(c);
        continue;
      }
      int32_t decimals = kCurrencyDecimals == 0 ? 2 : kCurrencyDecimals;
      switch (c) {
        case 1:
          out->appendUnit('.');
          out->appendRepeated('0', decimals);
          break;
        case 18: out->appendAscii(kParentheses ? "_(" : "_-"); break;
        case 19: out->appendAscii(kParentheses ? "_)" : "_-"); break;
        case 20: out->appendAscii("yy"); break;
        case 21: out->appendAscii("m"); break;
        case 22: out->appendAscii("d"); break;
        case 23: out->appendAscii("yyyy"); break;
        case 24: break;  // the designator stands after the time
        case 25: out->appendAscii("h"); break;
        case 26: out->appendAscii("\\ AM/PM"); break;
        // With '/' as the date separator, the formats that spell the month get an escaped hyphen
        // instead.
        case 27: out->appendAscii(dateSeparator() == '/' ? "\\-" : "/"); break;
        // Puts one '?' for each decimal digit after the dash of a zero amount, so the dash lines
        // up with the units of other amounts.
        case 28: out->appendRepeated('?', decimals); break;
        default:
          if (c >= 2 && c <= 17) currencyPiece(out, c - 2);
          break;
      }
    }
  }
  // Stored under the id asked for, not the mapped one, so ids 18 and 32 keep separate buffers with
  // equal text. cache_ is mutable because this method is const.
  cache_[id] = out;
  return out;
}

int32_t xlsBuiltinFormatForStyle(int32_t code) {
  // Codes count from 1, hence the index code - 1: code 5 gives id 9, which is 0%. Several codes
  // share an id, such as 8, 18 and 19 for id 14. The fallback 0 is the id of General.
  static const int32_t kIds[22] = {5, 7, 3, 4, 9, 13, 11, 14, 18, 15, 16, 17, 19, 20, 21, 22, 15, 14, 14, 22, 10, 23};
  return code >= 1 && code <= 22 ? kIds[code - 1] : 0;
}
