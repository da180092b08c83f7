/*
 * Turns the raw attribute text and UTF-8 content of SpreadsheetML parts into numbers, dates,
 * references, strings, palette indexes and border codes. The functions keep no state besides one
 * cached C locale, and the readers take a null text as absent, so the result of XlsxFindAttr can
 * be passed straight in. The ISO date reader chains digit, time and zone scanners over one moving
 * pointer, the reference readers build on ParseRowNumber and ParseColumnLetters, and the colour
 * reader combines the integer, hex and real readers before it asks the palette for an index.
 */
#include "sheet/import/XlsxReadHelpers.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/text/KrUtf8.h"
#include "sheet/values/xlsDateTime.h"
#include "sheet/base/xlsPalette.h"

const char* XlsxLocalName(const char* name) {
  if (name == nullptr) return "";
  const char* colon = std::strrchr(name, ':');
  return colon == nullptr ? name : colon + 1;
}

bool XlsxNameIs(const char* name, const char* local) { return std::strcmp(XlsxLocalName(name), local) == 0; }

const char* XlsxFindAttr(const char* const* attributes, const char* local) {
  if (attributes == nullptr) return nullptr;
  // Names and values alternate and a null name ends the array, hence the step of two. The first
  // match wins, and "r:id" answers to "id" as well.
  for (int32_t i = 0; attributes[i] != nullptr; i += 2) {
    if (std::strcmp(XlsxLocalName(attributes[i]), local) == 0) return attributes[i + 1];
  }
  return nullptr;
}

const char* XlsxFirstAttrValue(const char* const* attributes) {
  return (attributes == nullptr || attributes[0] == nullptr) ? nullptr : attributes[1];
}

bool XlsxReadBool(const char* text) {
  return text != nullptr && (std::strcmp(text, "1") == 0 || std::strcmp(text, "true") == 0);
}

int32_t XlsxReadInt(const char* text) {
  if (text == nullptr) return 0;
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
  bool negative = false;
  if (*text == '-' || *text == '+') negative = *text++ == '-';
  int64_t v = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    v = v * 10 + (*text - '0');
    // Held at 2^31, one above INT32_MAX, so that further digits cannot overflow 64 bits and the
    // excess still shows below. "-2147483648" thus comes out exact.
    if (v > INT32_MAX) v = static_cast<int64_t>(INT32_MAX) + 1;
  }
  if (negative) return v > INT32_MAX ? INT32_MIN : static_cast<int32_t>(-v);
  return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

bool XlsxReadDouble(const char* text, double* out) {
  *out = 0;
  if (text == nullptr) return false;
  // strtod_l with the C locale: a host locale writing ',' must not change numbers.
  static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  char* end = nullptr;
  double v = cLocale != static_cast<locale_t>(0) ? strtod_l(text, &end, cLocale) : std::strtod(text, &end);
  // Nothing was converted, as for an empty text. Characters after a number are accepted: "12pt"
  // reads as 12.
  if (end == text) return false;
  // Also turns away "inf", "nan" and values too large for a double, which strtod itself accepts.
  if (!std::isfinite(v)) return false;
  *out = v;
  return true;
}

namespace {

// Exactly `n` digits at *p, moving past them; false when fewer.
bool ReadDigits(const char** p, int32_t n, int32_t* out) {
  int32_t v = 0;
  for (int32_t i = 0; i < n; ++i) {
    // A terminating zero is no digit, so the scan cannot run past the text. On failure neither the
    // pointer nor the output has changed, which XlsxReadIsoDate relies on.
    const char c = (*p)[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *p += n;
  *out = v;
  return true;
}

// "hh:mm[:ss[.fff]]" into the record's time fields.
bool ReadIsoTime(const char** p, xlsDateTime* dt) {
  int32_t h = 0, m = 0, s = 0, ms = 0;
  if (!ReadDigits(p, 2, &h) || **p != ':') return false;
  ++*p;
  if (!ReadDigits(p, 2, &m)) return false;
  if (**p == ':') {
    ++*p;
    if (!ReadDigits(p, 2, &s)) return false;
    if (**p == '.' || **p == ',') {
      ++*p;
      // The fraction becomes milliseconds: ".5" gives 5 * 100 = 500. From the fourth digit on the
      // scale is 0, so ".1239" gives 123.
      int32_t scale = 100, digits = 0;
      for (; **p >= '0' && **p <= '9'; ++*p, ++digits) {
        ms += (**p - '0') * scale;
        scale /= 10;
      }
      if (digits == 0) return false;
    }
  }
  // 24:00:00 is the end of the day; anything past it is no time.
  if (h > 24 || m > 59 || s > 59 || (h == 24 && (m | s | ms) != 0)) return false;
  dt->hour = static_cast<int16_t>(h), dt->minute = static_cast<int16_t>(m);
  dt->second = static_cast<int16_t>(s), dt->fraction = static_cast<int16_t>(ms);
  return true;
}

// A trailing "Z" or "+hh:mm" / "-hh[mm]" zone, then the end of the text.
bool AtZoneOrEnd(const char* p) {
  if (*p == 'Z') return p[1] == '\0';
  if (*p == '+' || *p == '-') {
    int32_t h = 0, m = 0;
    ++p;
    if (!ReadDigits(&p, 2, &h)) return false;
    if (*p == ':') ++p;
    if (*p != '\0' && !ReadDigits(&p, 2, &m)) return false;
    // The zone is checked for form and range and then dropped.
    return *p == '\0' && h <= 23 && m <= 59;
  }
  return *p == '\0';
}

}  // namespace

bool XlsxReadIsoDate(const char* text, bool date1904, double* out) {
  *out = 0;
  if (text == nullptr) return false;
  const char* p = text;
  while (*p == ' ') ++p;
  xlsDateTime dt;
  dt.date1904 = date1904;
  bool hasDate = false;
  int32_t y = 0, m = 0, d = 0;
  // A text that does not start with four digits is tried as a time: "13:30:00" fails at its colon
  // and p still stands at the start.
  if (ReadDigits(&p, 4, &y)) {
    if (*p != '-' || (++p, !ReadDigits(&p, 2, &m)) || *p != '-' || (++p, !ReadDigits(&p, 2, &d))) return false;
    // The month is checked first, so daysInMonth is never asked about a month 13.
    if (m < 1 || m > 12 || d < 1 || d > xlsDateTime::daysInMonth(m, y)) return false;
    // Two-digit years would be read as offsets from the base year.
    if (y < dt.baseYear()) return false;
    dt.setDate(m, d, y);
    if (!dt.dateToSerial()) return false;
    hasDate = true;
    if (*p == 'T') {
      ++p;
      if (!ReadIsoTime(&p, &dt)) return false;
    }
  } else {
    if (*p == 'T') ++p;
    if (!ReadIsoTime(&p, &dt)) return false;
  }
  if (!AtZoneOrEnd(p)) return false;
  // The argument is true for a bare time, for which no date was set.
  if (!dt.timeToSerial(!hasDate)) return false;
  *out = dt.serial;
  return true;
}

KrString Utf8ToKrString(const char* text, int32_t length) {
  if (text == nullptr) return KrString();
  if (length < 0) length = static_cast<int32_t>(std::strlen(text));
  if (length == 0) return KrString();
  // UTF-8 never gives more UTF-16 units than it has bytes (four bytes make two units), so one unit
  // per byte is enough.
  std::vector<uint16_t> units(static_cast<size_t>(length) + 16);
  const int32_t n = KrUtf8ToWide(reinterpret_cast<const uint8_t*>(text), length, units.data(),
                                 static_cast<int32_t>(units.size()));
  // The string ends at the first zero unit, even when more text follows it.
  int32_t end = 0;
  while (end < n && units[static_cast<size_t>(end)] != 0) ++end;
  return KrString(reinterpret_cast<const KrChar*>(units.data()), static_cast<uint32_t>(end));
}

// Whatever precedes the first digit is passed over, so a whole reference can be given: "B12" and
// "$B$12" give 12, and "A1:D20" gives 1 because reading stops at the colon.
int32_t ParseRowNumber(const char* text) {
  if (text == nullptr) return 0;
  while (*text != 0 && !(*text >= '0' && *text <= '9')) ++text;
  int64_t v = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    v = v * 10 + (*text - '0');
    if (v > INT32_MAX) v = INT32_MAX;
  }
  return static_cast<int32_t>(v);
}

// Letters count in base 26 with A as 1, less one at the end: "A" is 0, "AA" is 26 + 1 - 1 = 26,
// "XFD" is 16383. A text without a leading capital also gives 0, the same as column A.
int32_t ParseColumnLetters(const char* text) {
  if (text == nullptr || !(*text >= 'A' && *text <= 'Z')) return 0;
  int64_t v = 0;
  for (; *text >= 'A' && *text <= 'Z'; ++text) {
    v = v * 26 + (*text - 'A' + 1);
    if (v > INT32_MAX) v = INT32_MAX;
  }
  return static_cast<int32_t>(v - 1);
}

bool XlsxParseCellRef(const char* text, int32_t* row, int32_t* col) {
  // ParseColumnLetters cannot tell a missing column from "A", so the letter is checked here. The
  // outputs are left alone on failure.
  if (text == nullptr || !(*text >= 'A' && *text <= 'Z')) return false;
  const int32_t r = ParseRowNumber(text);
  if (r <= 0) return false;
  *col = ParseColumnLetters(text);
  *row = r - 1;
  return true;
}

// Nothing is checked or ordered here: "B2:D5" gives rows 2 to 5 and columns 1 to 3, and a null
// text gives row 0, which callers have to refuse.
xlsRange XlsxParseRangeRef(const char* text) {
  if (text == nullptr) return xlsRange(0, 0, 0, 0);
  const char* colon = std::strchr(text, ':');
  if (colon == nullptr) {
    return xlsRange(ParseRowNumber(text), ParseColumnLetters(text), ParseRowNumber(text), ParseColumnLetters(text));
  }
  // The first corner is cut out so that a corner without a row, as in "A:B2", does not take its
  // row from the second one.
  std::string first(text, static_cast<size_t>(colon - text));
  return xlsRange(ParseRowNumber(first.c_str()), ParseColumnLetters(first.c_str()), ParseRowNumber(colon + 1),
                  ParseColumnLetters(colon + 1));
}

uint32_t XlsxParseHex(const char* text) {
  if (text == nullptr || *text == 0) return 0;
  uint32_t v = 0;
  for (const char* p = text; *p != 0; ++p) {
    uint32_t d;
    if (*p >= '0' && *p <= '9') {
      d = static_cast<uint32_t>(*p - '0');
    } else if (*p >= 'A' && *p <= 'F') {
      d = static_cast<uint32_t>(*p - 'A' + 10);
    } else if (*p >= 'a' && *p <= 'f') {
      d = static_cast<uint32_t>(*p - 'a' + 10);
    } else {
      // One bad character makes the whole value 0.
      return 0;
    }
    v = (v << 4) | d;  // more than 8 digits keep the last 8
  }
  return v;
}

// The colour is chosen by "theme", "rgb" or "indexed" and tinted by "tint",
// whatever order the attributes are written in.
int32_t XlsxReadColorAttr(xlsPalette* palette, const char* const* attributes) {
  if (palette == nullptr) return 0;
  int32_t index = 0;
  if (const char* theme = XlsxFindAttr(attributes, "theme")) {
    const int32_t n = XlsxReadInt(theme);
    // Theme colour 4 is entry 70. An index the palette does not hold falls back to entry 0.
    index = (n >= 0 && n < palette->getCount() - kXlsxThemeBase) ? n + kXlsxThemeBase : 0;
  } else if (const char* rgb = XlsxFindAttr(attributes, "rgb")) {
    // The mask drops the alpha byte: "FF4472C4" is looked up as 4472C4.
    index = palette->indexOf(XlsxParseHex(rgb) & 0xFFFFFF, true);
  } else if (const char* indexed = XlsxFindAttr(attributes, "indexed")) {
    const int32_t n = XlsxReadInt(indexed);
    index = (n >= 0 && n < palette->getCount()) ? n : 0;
  }
  double t = 0;
  if (!XlsxReadDouble(XlsxFindAttr(attributes, "tint"), &t) || t == 0) return index;
  if (t < -1) t = -1;
  if (t > 1) t = 1;
  const uint32_t c = palette->getColor(index);
  uint32_t channels[3] = {(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF};
  for (uint32_t& ch : channels) {
    // A negative tint scales towards black and a positive one towards 255: channel 100 becomes 75
    // at -0.25, and 50 + 127.5, cut to 177, at 0.5.
    const double v = t < 0 ? ch * (1 + t) : ch * (1 - t) + 255 * t;
    ch = static_cast<uint32_t>(v) & 0xFF;
  }
  return palette->indexOf((channels[0] << 16) | (channels[1] << 8) | channels[2], true);
}

uint8_t XlsxBorderStyleFromName(const char* name) {
  if (name == nullptr) return 0;
  static const struct {
    const char* name;
    uint8_t code;
  } kStyles[] = {{"none", 0},          {"thin", 1},          {"medium", 2},          {"dashed", 3},
                 {"dotted", 4},        {"thick", 5},         {"double", 6},          {"hair", 7},
                 {"mediumDashed", 8},  {"dashDot", 9},       {"mediumDashDot", 10},  {"slantDashDot", 10},
                 {"dashDotDot", 11},   {"mediumDashDotDot", 12}};
  for (const auto& s : kStyles) {
    if (std::strcmp(s.name, name) == 0) return s.code;
  }
  // An unknown style still draws a thin line, while an absent one above means no border.
  return 1;
}
