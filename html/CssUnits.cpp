/*
 * Reads CSS text with strtod and turns it into colours, unit codes and twips, along three separate
 * paths. CssParseLength and CssParseBoxLength need the whole rest after the number to be a unit,
 * and CssLength and CssBoxLengths build on the latter. The string-to-twips converters look at the
 * last two characters instead and share AbsoluteTwips. CssParseLengthUnit tolerates text after the
 * unit and feeds CssParseBoxTwips. The paths differ in rounding and in how they treat fractions of
 * a pixel, so the same text can give different twips. Nothing is kept between calls, but a font
 * size may fall back on the current KwpViewEnv.
 */
#include "html/CssUnits.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "html/HtmlValues.h"
#include "kwp/model/caret/KwpViewEnv.h"

namespace {

// Truncation toward zero, held to the 32-bit range (NaN gives 0).
int32_t Trunc(double v) {
  // NaN fails both range tests below, and casting it or an out-of-range double to an integer is
  // undefined, so these checks must come before the cast.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Adds half a unit away from zero and lets Trunc cut the rest: 2.5 gives 3 and -2.5 gives -3.
int32_t RoundAway(double v) {
  if (!(v == v)) return 0;
  return Trunc(v >= 0 ? v + 0.5 : v - 0.5);
}

// Callers multiply in 64 bits first, so a large pixel count times 15 reaches this clamp without
// having wrapped.
int32_t Saturate(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// ASCII only and independent of the locale; other bytes pass through unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  // Equal lengths are settled first, so the loop can index both strings by the same n.
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// The number at the start of the text (strtod) and what follows it.
double ReadNumber(const std::string& text, std::string* rest) {
  const char* s = text.c_str();
  char* end = nullptr;
  // strtod skips leading white space and takes an exponent only when digits follow the e, so "1em"
  // reads as 1 with "em" left over.
  const double v = std::strtod(s, &end);
  if (rest != nullptr) *rest = end != nullptr ? std::string(end) : std::string();
  // Without a number, end stays at s: the result is 0 and the rest is the whole text.
  return end != s ? v : 0.0;
}

double ReadNumber(const std::string& text) { return ReadNumber(text, nullptr); }

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A pair of characters as a base-16 number, stopping at the first one that
// is not a hex digit.
uint32_t HexPair(const char* p) {
  uint32_t v = 0;
  // The digit test also stops at the terminating null, so a short string is not read past its end.
  for (int i = 0; i < 2 && IsHex(p[i]); ++i) {
    const char c = Lower(p[i]);
    v = v * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
  }
  return v;
}

// The first pair lands in the low byte, which makes red the lowest: "ff8000" gives 0x0080FF. The
// caller must supply six characters.
uint32_t SixDigits(const char* p) { return HexPair(p) | HexPair(p + 2) << 8 | HexPair(p + 4) << 16; }

// The unit that follows a number, as the position among pt, pc, px, mm, cm,
// in, em, ex and %: 0 for an empty rest, 1 to 9 for these, -1 otherwise.
int32_t UnitOfRest(const std::string& rest) {
  // The match is exact, so white space on either side of the unit makes it unknown: "12 px" leaves
  // " px" and gives -1.
  if (rest.empty()) return 0;
  if (rest == "%") return 9;
  static const char* const kNames[] = {"pt", "pc", "px", "mm", "cm", "in", "em", "ex"};
  // The first letter rules out most other text before the name comparisons; a new unit name needs
  // its initial listed here too.
  switch (rest[0]) {
    case 'c': case 'C': case 'e': case 'E': case 'i': case 'I': case 'm': case 'M': case 'p': case 'P':
      for (int i = 0; i < 8; ++i) {
        if (EqualsNoCase(rest, kNames[i])) return i + 1;
      }
      return -1;
    default:
      return -1;
  }
}

// Maps the position from UnitOfRest through the caller's table, so codes must run in the order
// number, pt, pc, px, mm, cm, in, em, ex, percent. A unit without a number, such as "px", is
// accepted with the value 0.
int32_t ParseWithCodes(const std::string& text, double* value, const int32_t codes[10]) {
  if (value != nullptr) *value = 0;
  std::string rest;
  const double v = ReadNumber(text, &rest);
  const int32_t unit = UnitOfRest(rest);
  if (unit < 0) return -1;
  if (value != nullptr) *value = v;
  return codes[unit];
}

// The suffix of a length as the twips converters read it: the last two
// characters in lower case (empty for a text of fewer).
std::string LastTwo(const std::string& text) {
  if (text.size() < 2) return std::string();
  std::string s = text.substr(text.size() - 2);
  for (char& c : s) c = Lower(c);
  return s;
}

// The absolute lengths shared by the twips converters; false when the
// suffix is none of px, pt, pc, mm, cm and in.
bool AbsoluteTwips(const std::string& text, const std::string& suffix, int32_t* out) {
  // The suffix is cut off before reading. A text shorter than two characters has an empty suffix,
  // matches no branch and leaves *out alone.
  const double n = ReadNumber(text.substr(0, text.size() >= 2 ? text.size() - 2 : 0));
  if (suffix == "px") {
    // Pixels lose their fraction before scaling, unlike the other units: "1.5px" gives 15 twips,
    // while "1.5pt" gives 30.
    const int32_t px = Trunc(n);
    // The readers' "no value" passes through as it is.
    *out = px == -999999 ? px : Saturate(int64_t{px} * 15);
  } else if (suffix == "pt") {
    // Points, picas and the metric units keep their fractions: 10.5pt is
    // 210 twips and an inch 1440, as the reader's own CSS record has them.
    *out = Trunc(n * 20);
  } else if (suffix == "pc") {
    *out = Trunc(n * 240);
  } else if (suffix == "mm") {
    *out = RoundAway(n * 14400 / 254);
  } else if (suffix == "cm") {
    *out = RoundAway(n * 144000 / 254);
  } else if (suffix == "in") {
    *out = Trunc(n * 1440);
  } else {
    return false;
  }
  return true;
}


}  // namespace

bool CssParseColor(const std::string& input, uint32_t* out) {
  if (input.empty()) return false;
  std::string text = input;
  if (text.size() == 4 && text[0] == '#') {
    // Each digit is doubled, so "#f80" becomes "#ff8800" and then 0x0088FF.
    text = std::string("#") + text[1] + text[1] + text[2] + text[2] + text[3] + text[3];
  }
  uint32_t colour = 0;
  if (text.size() == 7 && text[0] == '#') {
    colour = SixDigits(text.c_str() + 1);
  } else if (EqualsNoCase(text, "windowtext")) {
    colour = 0;
  } else if (text.size() == 6 && IsHex(text[0]) && IsHex(text[1]) && IsHex(text[2]) &&
             IsHex(text[3]) && IsHex(text[4]) && IsHex(text[5])) {
    // All six characters were checked as hex digits, so a six-letter name such as "orange" still
    // reaches the name lookup.
    colour = SixDigits(text.c_str());
  } else {
    const int32_t i = HtmlNameLookup(text.c_str(), 1);
    // A negative index means the name is unknown; returning here keeps it from indexing the colour
    // table.
    if (i < 0) return false;
    colour = HtmlColorTable[i].colour;
  }
  if (out != nullptr) *out = colour;
  return true;
}

int32_t CssParseLength(const std::string& text, double* value) {
  static const int32_t kCodes[10] = {kCssValueNumber, kCssValuePt, kCssValuePc, kCssValuePx,
                                     kCssValueMm,     kCssValueCm, kCssValueIn, kCssValueEm,
                                     kCssValueEx,     kCssValuePercent};
  // Empty text has to be caught here: ParseWithCodes would see an empty rest and report a plain
  // number 0.
  if (text.empty()) {
    if (value != nullptr) *value = 0;
    return kCssValueNone;
  }
  return ParseWithCodes(text, value, kCodes);
}

int32_t CssParseBoxLength(const std::string& text, double* value) {
  static const int32_t kCodes[10] = {kCssBoxNumber, kCssBoxPt, kCssBoxPc, kCssBoxPx,
                                     kCssBoxMm,     kCssBoxCm, kCssBoxIn, kCssBoxEm,
                                     kCssBoxEx,     kCssBoxPercent};
  // As in CssParseLength, empty text would otherwise pass for a bare number.
  if (text.empty()) {
    if (value != nullptr) *value = 0;
    return kCssBoxNone;
  }
  return ParseWithCodes(text, value, kCodes);
}

// Absolute units become twips at once, fractions kept, so "1.5px" holds 22.5. Numbers, percentages
// and em keep their own kind until toTwips.
void CssLength::parse(const std::string& text) {
  double v = 0;
  // Set ahead of the switch so that the absolute units need only store a value; the other cases
  // override it.
  kind = kTwips;
  switch (CssParseBoxLength(text, &v)) {
    case kCssBoxNumber: kind = kNumber; value = v; break;
    case kCssBoxPt: value = v * 20; break;
    case kCssBoxPc: value = v * 240; break;
    case kCssBoxPx: value = v * 15; break;
    case kCssBoxMm: value = v * 56.69; break;
    case kCssBoxCm: value = v * 566.9; break;
    case kCssBoxIn: value = v * 1440; break;
    case kCssBoxEm: kind = kEm; value = v; break;
    // An ex is stored as half an em, so toTwips needs no case for it.
    case kCssBoxEx: kind = kEm; value = v * 0.5; break;
    case kCssBoxPercent: kind = kPercent; value = v; break;
    // Takes in both -1 and kCssBoxNone, so empty text is invalid rather than zero.
    default: kind = kInvalid; value = 0; break;
  }
}

int32_t CssLength::toTwips(int32_t fontSize) const {
  switch (kind) {
    case kNumber: return RoundAway(value * 15);
    case kTwips: return RoundAway(value);
    // The sign marks a percentage for the caller: "50%" gives -50, not a width in twips.
    case kPercent: return value >= 0 ? RoundAway(-value) : 0;
    // With a font size of 240, 1.5em gives 360.
    case kEm: return RoundAway(fontSize * value);
    default: return 0;
  }
}

int32_t CssBoxLengths::parse(const std::string& text) {
  // Lengths are gathered here first, so the four members stay as they were when no valid one is
  // found.
  CssLength got[4];
  int32_t n = 0;
  size_t at = 0;
  while (n < 4 && at <= text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string token = text.substr(at, end - at);
    // Steps over the space; after a trailing one, at equals the text's size, which the loop
    // condition and substr both allow.
    at = end + 1;
    // Runs of spaces yield empty tokens, which are skipped. Only the space character separates
    // tokens.
    if (token.empty()) {
      if (end >= text.size()) break;
      continue;
    }
    CssLength l;
    l.parse(token);
    // An invalid token ends the reading but keeps what came before: "1px foo 3px" counts as one
    // length and sets all four sides.
    if (l.kind == CssLength::kInvalid) break;
    got[n++] = l;
    if (end >= text.size()) break;
  }
  switch (n) {
    // A missing side copies its opposite, and a single length fills all: "1px 2px 3px" gives top
    // 1, right and left 2, bottom 3.
    case 1: top = right = bottom = left = got[0]; break;
    case 2: top = bottom = got[0]; right = left = got[1]; break;
    case 3: top = got[0]; right = left = got[1]; bottom = got[2]; break;
    case 4: top = got[0]; right = got[1]; bottom = got[2]; left = got[3]; break;
    default: break;
  }
  return n;
}

int32_t CssLengthToTwips(const std::string& text) {
  const std::string suffix = LastTwo(text);
  int32_t twips = 0;
  if (AbsoluteTwips(text, suffix, &twips)) return twips;
  const double n = ReadNumber(text.substr(0, text.size() >= 2 ? text.size() - 2 : 0));
  // No font size is passed in, so an em is a fixed 240 twips (16 pixels) and an ex half of that.
  if (suffix == "em") return Trunc(n * 240);
  if (suffix == "ex") return Trunc(n * 120);
  // Anything else (a percentage too) is read whole as pixels.
  return Saturate(int64_t{Trunc(ReadNumber(text))} * 15);
}

int32_t CssFontSizeToTwips(const std::string& text) {
  const std::string suffix = LastTwo(text);
  int32_t twips = 0;
  if (AbsoluteTwips(text, suffix, &twips)) return twips;
  if (!text.empty() && text.back() == '%') {
    // The percentage of 16 is cut to whole pixels before scaling: "90%" gives 14.4, then 14, then
    // 210 twips.
    return Saturate(int64_t{Trunc(ReadNumber(text.substr(0, text.size() - 1)) * 0.16)} * 15);
  }
  const double n = ReadNumber(text.substr(0, text.size() >= 2 ? text.size() - 2 : 0));
  if (suffix == "em") return Trunc(n * 240);
  if (suffix == "ex") return Trunc(n * 120);
  static const struct {
    const char* name;
    int32_t twips;
  } kSizes[] = {{"xx-small", 160}, {"x-small", 200}, {"small", 240},   {"medium", 280},
                {"large", 360},    {"x-large", 480}, {"xx-large", 720}};
  for (const auto& k : kSizes) {
    if (EqualsNoCase(text, k.name)) return k.twips;
  }
  const int32_t px = Saturate(int64_t{Trunc(ReadNumber(text))} * 15);
  // Reached by unknown words, zero and negative bare numbers. A zero with an absolute unit, such
  // as "0pt", has already returned 0 above.
  if (px < 1) return KwpViewEnv::current().defaultSize * 20;
  return px;
}

int32_t CssVmlLengthToTwips(const std::string& text, int32_t property, const CssVmlGroup* group) {
  int32_t twips = 0;
  // A length with an absolute unit ignores the group; only what remains is mapped by its
  // coordinate space.
  if (AbsoluteTwips(text, LastTwo(text), &twips)) return twips;
  const double n = ReadNumber(text);
  if (group == nullptr) return Saturate(int64_t{Trunc(n)} * 15);
  // Converted to double before subtracting, so far-apart edges cannot overflow 32 bits.
  const double w = static_cast<double>(group->right) - group->left;
  const double h = static_cast<double>(group->bottom) - group->top;
  // A zero size counts as 1 to keep the divisions below defined.
  const double cw = group->sizeX != 0 ? group->sizeX : 1;
  const double ch = group->sizeY != 0 ? group->sizeY : 1;
  switch (property) {
    // Positions subtract the origin and add the group's edge. With left 1000, right 3000, originX
    // 0 and sizeX 1000, a value of 500 gives 1000 + 500 * 2000 / 1000 = 2000.
    case kCssFormatLeft: return Trunc(group->left + (n - group->originX) * w / cw);
    case kCssFormatTop: return Trunc(group->top + (n - group->originY) * h / ch);
    case kCssFormatWidth:
    // Extents and margins only scale, with no origin or edge: 500 in that same group gives 1000.
    case kCssFormatMarginLeft: return Trunc(w * n / cw);
    case kCssFormatHeight:
    case kCssFormatMarginTop: return Trunc(h * n / ch);
    case kCssFormatMargin: return 0;
    default: return Saturate(int64_t{Trunc(n)} * 15);
  }
}

double CssParseLengthUnit(const std::string& input, bool* numeric, int32_t* unit, bool* clean) {
  if (numeric != nullptr) *numeric = false;
  if (clean != nullptr) *clean = false;
  std::string text = CssTrim(input);
  if (text.empty()) {
    if (unit != nullptr) *unit = kCssUnitEmpty;
    return 0;
  }
  bool negative = false;
  // The sign is taken off so the digit test sees the number itself, and is put back on return. A
  // leading plus is not accepted.
  if (text[0] == '-') {
    negative = true;
    text.erase(0, 1);
  }
  bool isNumber = !text.empty() && text[0] >= '0' && text[0] <= '9';
  // ".5" counts as a number, but a lone "." does not.
  if (!isNumber && text.size() >= 2 && text[0] == '.' && text[1] >= '0' && text[1] <= '9') {
    text.insert(0, "0");
    isNumber = true;
  }
  if (!isNumber) {
    if (unit != nullptr) *unit = kCssUnitOther;
    return 0;
  }
  if (numeric != nullptr) *numeric = true;
  std::string rest;
  double v = ReadNumber(text, &rest);
  // White space between number and unit is allowed here, so "12 px" is 12 pixels.
  const size_t lead = rest.find_first_not_of(" \t\r\n\f\v");
  rest = lead == std::string::npos ? std::string() : rest.substr(lead);
  int32_t u = kCssUnitOther;
  bool exact = false;
  if (rest.empty()) {
    u = kCssUnitNumber;
    exact = true;
  } else if (rest[0] == '%') {
    u = kCssUnitPercent;
    exact = rest.size() == 1;
  } else if (rest.size() >= 2) {
    static const struct {
      const char* name;
      int32_t unit;
    } kUnits[] = {{"px", kCssUnitPx}, {"pt", kCssUnitPt}, {"pc", kCssUnitPc}, {"mm", kCssUnitMm},
                  {"cm", kCssUnitCm}, {"in", kCssUnitIn}, {"em", kCssUnitEm}, {"ex", kCssUnitEx}};
    // Only two characters decide the unit: "12pxx" is still pixels, but clean stays false.
    const std::string two = rest.substr(0, 2);
    for (const auto& k : kUnits) {
      if (EqualsNoCase(two, k.name)) {
        u = k.unit;
        exact = rest.size() == 2;
        break;
      }
    }
  }
  if (unit != nullptr) *unit = u;
  if (clean != nullptr) *clean = exact;
  return negative ? -v : v;
}

int32_t CssUnitToTwips(double value, int32_t unit) {
  if (value == 0) return 0;
  switch (unit) {
    case kCssUnitPt: return Trunc(value * 20);
    case kCssUnitPc:
    case kCssUnitEm: return Trunc(value * 240);
    // Truncated, where AbsoluteTwips rounds: 10mm gives 566 here and 567 there.
    case kCssUnitMm: return Trunc(value * 1440 / 25.4);
    case kCssUnitCm: return Trunc(value * 1440 / 2.54);
    case kCssUnitIn: return Trunc(value * 1440);
    case kCssUnitEx: return Trunc(value * 120);
    // Bare numbers, percentages and unknown units all count as pixels, so 50 percent gives 750.
    default: return Trunc(value * 15);
  }
}

int32_t CssParseBoxTwips(const std::string& text, int32_t* top, int32_t* right, int32_t* bottom,
                         int32_t* left) {
  int32_t* outs[4] = {top, right, bottom, left};
  // Cleared up front; each pointer may be null.
  for (int32_t* o : outs) {
    if (o != nullptr) *o = 0;
  }
  std::vector<std::string> tokens;
  size_t at = 0;
  const char* ws = " \t\n\r";
  // Ten tokens are enough for four numbers each followed by a separate unit word.
  while (tokens.size() < 10) {
    const size_t a = text.find_first_not_of(ws, at);
    if (a == std::string::npos) break;
    size_t b = text.find_first_of(ws, a);
    if (b == std::string::npos) b = text.size();
    tokens.push_back(text.substr(a, b - a));
    at = b;
  }
  double values[4] = {0, 0, 0, 0};
  int32_t units[4] = {0, 0, 0, 0};
  int32_t n = 0;
  bool mayTakeUnit = false;
  bool endedEarly = false;
  for (size_t i = 0; i < tokens.size(); ++i) {
    bool numeric = false, clean = false;
    int32_t unit = kCssUnitEmpty;
    const double v = CssParseLengthUnit(tokens[i], &numeric, &unit, &clean);
    // Text that does not start with a number yields no lengths, and all sides stay 0.
    if (i == 0 && !numeric) break;
    if (mayTakeUnit && !numeric) {
      // A word after a bare number is its unit: an unknown one, counted as
      // pixels.
      units[n - 1] = unit;
      mayTakeUnit = false;
    } else {
      // A fifth length stops the loop without setting endedEarly, so the four already read stand.
      if (n == 4) break;
      values[n] = v;
      units[n] = unit;
      ++n;
      mayTakeUnit = unit == kCssUnitNumber;
      // The unclean token has already been counted; only the tokens after it are dropped.
      if (!clean) {
        endedEarly = true;
        break;
      }
    }
  }
  int32_t t[4] = {0, 0, 0, 0};
  for (int32_t i = 0; i < n; ++i) t[i] = CssUnitToTwips(values[i], units[i]);
  int32_t side[4] = {0, 0, 0, 0};  // top, right, bottom, left
  switch (n) {
    case 1: side[0] = side[1] = side[2] = side[3] = t[0]; break;
    case 2: side[0] = side[2] = t[0]; side[1] = side[3] = t[1]; break;
    case 3: side[0] = t[0]; side[1] = side[3] = t[1]; side[2] = t[2]; break;
    case 4: side[0] = t[0]; side[1] = t[1]; side[2] = t[2]; side[3] = t[3]; break;
    default: break;
  }
  // After an early end the last side filled by copying goes back to 0: "5pxx" gives 75 for top,
  // right and left but 0 for bottom.
  if (endedEarly) {
    if (n == 1) side[2] = 0;
    if (n == 2) side[3] = 0;
  }
  for (int i = 0; i < 4; ++i) {
    if (outs[i] != nullptr) *outs[i] = side[i];
  }
  return n;
}

std::string CssTrim(const std::string& s) {
  const char* ws = " \t\r\n\f\v";
  const size_t a = s.find_first_not_of(ws);
  // Empty or all-blank text ends here; past this point a non-blank character exists, so
  // find_last_not_of succeeds.
  if (a == std::string::npos) return std::string();
  const size_t b = s.find_last_not_of(ws);
  return s.substr(a, b - a + 1);
}
