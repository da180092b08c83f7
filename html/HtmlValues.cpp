/*
 * Converts attribute text to numbers and back, and judges whether a document line is blank.
 * HtmlParseColor tries hex digits first and then falls through to HtmlNameLookup, whose binary
 * search runs over the two sorted tables here. The formatters build a std::string, append a unit
 * from a small table and turn the result into an RcString. Colours are held with red in the low
 * byte, so the hex forms swap red and blue on the way in and on the way out.
 */
#include "html/HtmlValues.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "html/HtmlStrings.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/text/KwpLine.h"

// HtmlNameLookup searches this by halves, so entries must stay in name order and its upper bound
// of 146 must follow the size. Values have red in the low byte: aliceblue, #f0f8ff in CSS, stands
// as 0xFFF8F0. Spelling variants such as gray and grey need an entry each.
const HtmlNamedColour HtmlColorTable[147] = {
    {"aliceblue", 0xFFF8F0}, {"antiquewhite", 0xD7EBFA}, {"aqua", 0xFFFF00},
    {"aquamarine", 0xD4FF7F}, {"azure", 0xFFFFF0}, {"beige", 0xDCF5F5},
    {"bisque", 0xC4E4FF}, {"black", 0x000000}, {"blanchedalmond", 0xCDEBFF},
    {"blue", 0xFF0000}, {"blueviolet", 0xE22B8A}, {"brown", 0x2A2AA5},
    {"burlywood", 0x87B8DE}, {"cadetblue", 0xA09E5F}, {"chartreuse", 0x00FF7F},
    {"chocolate", 0x1E69D2}, {"coral", 0x507FFF}, {"cornflowerblue", 0xED9564},
    {"cornsilk", 0xDCF8FF}, {"crimson", 0x3C14DC}, {"cyan", 0xFFFF00},
    {"darkblue", 0x8B0000}, {"darkcyan", 0x8B8B00}, {"darkgoldenrod", 0x0B86B8},
    {"darkgray", 0xA9A9A9}, {"darkgreen", 0x006400}, {"darkgrey", 0xA9A9A9},
    {"darkkhaki", 0x6BB7BD}, {"darkmagenta", 0x8B008B}, {"darkolivegreen", 0x2F6B55},
    {"darkorange", 0x008CFF}, {"darkorchid", 0xCC3299}, {"darkred", 0x00008B},
    {"darksalmon", 0x7A96E9}, {"darkseagreen", 0x8FBC8F}, {"darkslateblue", 0x8B3D48},
    {"darkslategray", 0x4F4F2F}, {"darkslategrey", 0x4F4F2F}, {"darkturquoise", 0xD1CE00},
    {"darkviolet", 0xD30094}, {"deeppink", 0x9314FF}, {"deepskyblue", 0xFFBF00},
    {"dimgray", 0x696969}, {"dimgrey", 0x696969}, {"dodgerblue", 0xFF901E},
    {"firebrick", 0x2222B2}, {"floralwhite", 0xF0FAFF}, {"forestgreen", 0x228B22},
    {"fuchsia", 0xFF00FF}, {"gainsboro", 0xDCDCDC}, {"ghostwhite", 0xFFF8F8},
    {"gold", 0x00D7FF}, {"goldenrod", 0x20A5DA}, {"gray", 0x808080},
    {"green", 0x008000}, {"greenyellow", 0x2FFFAD}, {"grey", 0x808080},
    {"honeydew", 0xF0FFF0}, {"hotpink", 0xB469FF}, {"indianred", 0x5C5CCD},
    {"indigo", 0x82004B}, {"ivory", 0xF0FFFF}, {"khaki", 0x8CE6F0},
    {"lavender", 0xFAE6E6}, {"lavenderblush", 0xF5F0FF}, {"lawngreen", 0x00FC7C},
    {"lemonchiffon", 0xCDFAFF}, {"lightblue", 0xE6D8AD}, {"lightcoral", 0x8080F0},
    {"lightcyan", 0xFFFFE0}, {"lightgoldenrodyellow", 0xD2FAFA}, {"lightgray", 0xD3D3D3},
    {"lightgreen", 0x90EE90}, {"lightgrey", 0xD3D3D3}, {"lightpink", 0xC1B6FF},
    {"lightsalmon", 0x7AA0FF}, {"lightseagreen", 0xAAB220}, {"lightskyblue", 0xFACE87},
    {"lightslategray", 0x998877}, {"lightslategrey", 0x998877}, {"lightsteelblue", 0xDEC4B0},
    {"lightyellow", 0xE0FFFF}, {"lime", 0x00FF00}, {"limegreen", 0x32CD32},
    {"linen", 0xE6F0FA}, {"magenta", 0xFF00FF}, {"maroon", 0x000080},
    {"mediumaquamarine", 0xAACD66}, {"mediumblue", 0xCD0000}, {"mediumorchid", 0xD355BA},
    {"mediumpurple", 0xDB7093}, {"mediumseagreen", 0x71B33C}, {"mediumslateblue", 0xEE687B},
    {"mediumspringgreen", 0x9AFA00}, {"mediumturquoise", 0xCCD148}, {"mediumvioletred", 0x8515C7},
    {"midnightblue", 0x701919}, {"mintcream", 0xFAFFF5}, {"mistyrose", 0xE1E4FF},
    {"moccasin", 0xB5E4FF}, {"navajowhite", 0xADDEFF}, {"navy", 0x800000},
    {"oldlace", 0xE6F5FD}, {"olive", 0x008080}, {"olivedrab", 0x238E6B},
    {"orange", 0x00A5FF}, {"orangered", 0x0045FF}, {"orchid", 0xD670DA},
    {"palegoldenrod", 0xAAE8EE}, {"palegreen", 0x98FB98}, {"paleturquoise", 0xEEEEAF},
    {"palevioletred", 0x9370DB}, {"papayawhip", 0xD5EFFF}, {"peachpuff", 0xB9DAFF},
    {"peru", 0x3F85CD}, {"pink", 0xCBC0FF}, {"plum", 0xDDA0DD},
    {"powderblue", 0xE6E0B0}, {"purple", 0x800080}, {"red", 0x0000FF},
    {"rosybrown", 0x8F8FBC}, {"royalblue", 0xE16941}, {"saddlebrown", 0x13458B},
    {"salmon", 0x7280FA}, {"sandybrown", 0x60A4F4}, {"seagreen", 0x578B2E},
    {"seashell", 0xEEF5FF}, {"sienna", 0x2D52A0}, {"silver", 0xC0C0C0},
    {"skyblue", 0xEBCE87}, {"slateblue", 0xCD5A6A}, {"slategray", 0x908070},
    {"slategrey", 0x908070}, {"snow", 0xFAFAFF}, {"springgreen", 0x7FFF00},
    {"steelblue", 0xB48246}, {"tan", 0x8CB4D2}, {"teal", 0x808000},
    {"thistle", 0xD8BFD8}, {"tomato", 0x4763FF}, {"turquoise", 0xD0E040},
    {"violet", 0xEE82EE}, {"wheat", 0xB3DEF5}, {"white", 0xFFFFFF},
    {"whitesmoke", 0xF5F5F5}, {"yellow", 0x00FFFF}, {"yellowgreen", 0x32CD9A},
};

namespace {

// Also searched by halves, with '-' sorting before letters. The position of a name is what
// HtmlNameLookup returns for kind 0, so an insertion shifts the index of the names after it and
// moves the upper bound of 57.
const char* const kStyleNames[58] = {
    "background", "background-color", "border", "border-bottom",
    "border-bottom-color", "border-bottom-style", "border-bottom-width", "border-color",
    "border-left", "border-left-color", "border-left-style", "border-left-width",
    "border-right", "border-right-color", "border-right-style", "border-right-width",
    "border-style", "border-top", "border-top-color", "border-top-style",
    "border-top-width", "border-width", "color", "direction",
    "display", "float", "font", "font-family",
    "font-size", "font-style", "font-weight", "height",
    "left", "letter-spacing", "line-height", "margin",
    "margin-bottom", "margin-left", "margin-right", "margin-top",
    "mso-hansi-font-family", "padding", "padding-bottom", "padding-left",
    "padding-right", "padding-top", "position", "text-align",
    "text-decoration", "text-indent", "top", "underbasic",
    "valign", "vertival-align", "visibility", "width",
    "word-spacing", "z-index",
};

const char* const kUnits[4] = {"", "%", "pt", "px"};

// An unknown unit kind yields no suffix instead of reading outside the table.
const char* Unit(int32_t kind) { return kind >= 0 && kind < 4 ? kUnits[kind] : ""; }

RcString Text(const std::string& s) { return RcString(s.data(), static_cast<int32_t>(s.size())); }

// A cell that counts as a blank: a space of kind 0, or of kind 4 with flag 4.
bool IsBlankCell(const KwpChar* c) {
  return c->code == 32 && (c->getKind() == 0 || (c->getKind() == 4 && (c->getFlags() & 4) != 0));
}

// A paragraph end (10) of kind 0, or of kind 4 with flag 4.
bool EndsBlank(const KwpChar* c) {
  if (c->getKind() == 0) return true;
  return c->getKind() == 4 && (c->getFlags() & 4) != 0;
}

}  // namespace

// Several words share a code, so a round trip normalises them: "middle" gives 2, which
// HtmlAlignKeyword writes as "center", and "adjust" gives 3, written as "justify".
int32_t HtmlAlignToCode(const char* v, int32_t fallback) {
  if (v == nullptr) return fallback;
  if (AsciiStrICmp(v, "left") == 0) return 0;
  if (AsciiStrICmp(v, "right") == 0) return 1;
  if (AsciiStrICmp(v, "absmiddle") == 0 || AsciiStrICmp(v, "justify") == 0 || AsciiStrICmp(v, "adjust") == 0) return 3;
  if (AsciiStrICmp(v, "center") == 0 || AsciiStrICmp(v, "middle") == 0) return 2;
  return fallback;
}

int32_t HtmlVAlignToCode(const char* v) {
  if (v != nullptr && AsciiStrICmp(v, "top") == 0) return 0;
  if (v != nullptr && AsciiStrICmp(v, "bottom") == 0) return 2;
  return 1;
}

// The suffix decides the reading: '%' first, then "mm", then plain leading digits. Percentages
// come back negative to tell them from pixels, though "0%" and "0" both give 0.
int32_t HtmlParseLength(const char* v, int32_t fallback) {
  if (v == nullptr || *v == 0) return fallback;
  // At least 1, because empty text has already returned, so v[n - 1] below is a valid index.
  const size_t n = strnlen(v, 4096);
  auto digits = [&](size_t end, int64_t* out) {
    int64_t x = 0;
    size_t i = 0;
    // Growth stops once x reaches the 32-bit maximum, while the remaining digits are still
    // consumed. "99999999999" stops at 9999999999, which a 64-bit value holds, and is then clamped
    // to 2147483647.
    for (; i < end && v[i] >= '0' && v[i] <= '9'; ++i) x = x < 0x7FFFFFFF ? x * 10 + (v[i] - '0') : x;
    *out = x > 0x7FFFFFFF ? 0x7FFFFFFF : x;
    return i;
  };
  if (v[n - 1] == '%') {
    int64_t x = 0;
    // The digits stop at the first other character, so "12.5%" gives -12, and a lone "%" has none
    // and gives the fallback.
    if (digits(n - 1, &x) == 0) return fallback;
    return static_cast<int32_t>(-x);
  }
  if (n > 2 && HtmlLowerAscii(v[n - 2]) == 'm' && HtmlLowerAscii(v[n - 1]) == 'm') {
    const double mm = std::strtod(std::string(v, n - 2).c_str(), nullptr);
    // The 0.5 rounds to the nearest pixel before the cast truncates: "10mm" is 37.8 + 0.5 = 38.3,
    // hence 38.
    const double px = mm * 3.78 + 0.5;
    // Written as a negated range test so that NaN, which strtod can return, fails it too. Casting
    // NaN or an out-of-range double to int32_t would be undefined.
    if (!(px > -2147483647.0 && px < 2147483647.0)) return fallback;
    return static_cast<int32_t>(px);
  }
  int64_t x = 0;
  // A minus sign is not a digit, so "-5" gives the fallback, while "12.7" gives 12.
  if (digits(n, &x) == 0) return fallback;
  return static_cast<int32_t>(x);
}

uint32_t HtmlParseColor(const char* v) {
  if (v == nullptr || *v == 0) return 0xFFFFFFFFu;
  // The copy is bounded at 64 characters, well beyond the longest colour name, so cut text cannot
  // match by accident.
  std::string s(v, strnlen(v, 64));
  // Each short digit is doubled: "#1af" becomes "#11aaff" and then takes the six-digit path.
  if (s.size() == 4 && s[0] == '#') s = std::string("#") + s[1] + s[1] + s[2] + s[2] + s[3] + s[3];
  if (s.size() == 7 && s[0] == '#') {
    uint32_t rgb = 0;
    for (size_t i = 1; i < 7; ++i) {
      const char c = HtmlLowerAscii(s[i]);
      const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      // One bad digit rejects the whole value. The result cannot be mistaken for a colour, since
      // real ones have a zero top byte.
      if (d < 0) return 0xFFFFFFFFu;
      rgb = rgb << 4 | static_cast<uint32_t>(d);
    }
    // Swaps the outer bytes: "#ff8000" is read as 0xFF8000 and returned as 0x0080FF.
    return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
  }
  // Not in the colour table, so it is answered here as black before the lookup.
  if (AsciiStrICmp(s.c_str(), "windowtext") == 0) return 0;
  const int32_t i = HtmlNameLookup(s.c_str(), 1);
  return i >= 0 ? HtmlColorTable[i].colour : 0xFFFFFFFFu;
}

// Both bounds are inclusive and the search ends when they cross. For "color" with kind 0 the
// probes are 28, 13, 20, 24 and 22, and 22 is returned.
int32_t HtmlNameLookup(const char* name, int32_t kind) {
  if (name == nullptr || (kind != 0 && kind != 1)) return -1;
  int32_t lo = 0, hi = kind == 0 ? 57 : 146;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) / 2;
    const int32_t c = AsciiStrICmp(name, kind == 0 ? kStyleNames[mid] : HtmlColorTable[mid].name);
    if (c == 0) return mid;
    if (c < 0) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return -1;
}

RcString QuoteString(const char* text) { return Text("\"" + std::string(text != nullptr ? text : "") + "\""); }

// The comparison uses all 32 bits but the hex form only the low 24, so 0xFF000000 is written
// "#000000" rather than "black". Names or digits, HtmlParseColor reads the result back to the same
// low 24 bits.
RcString HtmlColorName(uint32_t colour) {
  static const struct {
    uint32_t colour;
    const char* name;
  } kNames[16] = {{0x000000, "black"}, {0x000080, "maroon"}, {0x0000FF, "red"},     {0x008000, "green"},
                  {0x008080, "olive"}, {0x00FF00, "lime"},   {0x00FFFF, "yellow"},  {0x800000, "navy"},
                  {0x800080, "purple"}, {0x808000, "teal"},  {0x808080, "gray"},    {0xC0C0C0, "silver"},
                  {0xFF0000, "blue"},  {0xFF00FF, "fuchsia"}, {0xFFFF00, "aqua"},   {0xFFFFFF, "white"}};
  for (const auto& n : kNames) {
    if (n.colour == colour) return RcString(n.name);
  }
  // Exactly '#', six digits and the terminator; the masks below keep each part to two digits.
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF);
  return RcString(buf);
}

RcString HtmlFormatLength(int32_t value, int32_t unit, bool quoted) {
  const std::string s = std::to_string(value) + Unit(unit);
  return quoted ? QuoteString(s.c_str()) : Text(s);
}

RcString HtmlFormatDecimal(double v, int32_t unit) {
  // The negated test catches NaN as well as negatives. These and values past the 32-bit range are
  // formatted as 0, which comes out as ".00".
  if (!(v >= 0) || v > 2147483647.0) v = 0;
  const int64_t i = static_cast<int64_t>(v);
  std::string s;
  if (i > 9) {
    s = std::to_string(i);
  } else if (i >= 1) {
    // The small addend offsets binary rounding: 2.3 - 2 times 10 is just under 3 and would
    // otherwise truncate to "2.2". The remainder keeps the result to one digit.
    s = std::to_string(i) + "." + std::to_string(static_cast<int64_t>((v - static_cast<double>(i)) * 10.0 + 1e-9) % 10);
  } else {
    // The same correction applies here: 0.29 * 100 falls just below 29. The two digits are written
    // separately so that 0.05 keeps its zero, as ".05".
    const int64_t hundredths = static_cast<int64_t>(v * 100.0 + 1e-9) % 100;
    s = std::string(".") + static_cast<char>('0' + hundredths / 10) + static_cast<char>('0' + hundredths % 10);
  }
  return Text(s + Unit(unit));
}

// Codes outside 0 to 3 fall back to "left".
RcString HtmlAlignKeyword(int32_t code) {
  return RcString(code == 2 ? "center" : code == 3 ? "justify" : code == 1 ? "right" : "left");
}

RcString HtmlVAlignKeyword(int32_t code) { return RcString(code == 0 ? "top" : code == 2 ? "bottom" : "middle"); }

// The last cell of a line is left out of the blank test, and a line with fewer than two cells is
// judged by the line before it in the flow. A null line, or one without cells, is not blank.
bool HtmlIsBlankLine(const KwpLine* line) {
  if (line == nullptr || line->cells() == nullptr) return false;
  const int32_t n = line->getCount();
  if (n < 2) {
    const KwpLine* prev = line->prevInFlow();
    // With no line before it, or only another short one, there is no paragraph end to check and
    // the line counts as blank.
    if (prev == nullptr || prev->getCount() < 2) return true;
    const KwpChar* last = prev->getAt(prev->getCount() - 1);
    if (last->code != 10 && last->code != 11) return false;
    return EndsBlank(last);
  }
  bool blanks = true;
  for (int32_t i = 0; i + 1 < n && blanks; ++i) blanks = IsBlankCell(line->getAt(i));
  if (blanks) return true;
  // Other content before the last cell does not settle it: the line still counts as blank when the
  // cell just before the last is a 10 that EndsBlank accepts. The index is valid because n is at
  // least 2 here.
  const KwpChar* beforeLast = line->getAt(n - 2);
  if (beforeLast->code != 10) return false;
  return EndsBlank(beforeLast);
}
