/*
 * Reads a block of CSS declarations into the codes and values of a CssStyle, and turns its lengths
 * and font sizes into twips. parseDeclarations lowers the case, splits the block at semicolons,
 * finds the property by name and gives the value to a Setters object, which writes straight into
 * the style. A property's state is held in two places: its code tells the keyword or unit, and a
 * separate field holds the number, colour or text that counts only under the matching code. The
 * readers answer a code from 0 up, 0 being inherit, or -1 for text they do not know. fontSizeTwips
 * and boxTwips work afterwards on these codes and climb the parent chain where a value is
 * inherited or relative.
 */
#include "html/CssStyle.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "html/CssUnits.h"

namespace {

// The position of a name is its property index, so the order here must match the kCssP constants:
// CssPropertyIndex returns the array position and the code and set arrays are indexed with it. A
// name added or moved here without the same change to the constants would shift the properties
// after it.
const char* const kNames[kCssPropertyTotal] = {
    "background", "background-attachment", "background-color", "background-image",
    "background-position", "background-repeat", "border", "border-bottom", "border-bottom-color",
    "border-bottom-style", "border-bottom-width", "border-collapse", "border-color", "border-left",
    "border-left-color", "border-left-style", "border-left-width", "border-right",
    "border-right-color", "border-right-style", "border-right-width", "border-spacing",
    "border-style", "border-top", "border-top-color", "border-top-style", "border-top-width",
    "border-width", "bottom", "caption-side", "clear", "clip", "color", "content",
    "counter-increment", "counter-reset", "cursor", "direction", "display", "empty-cells", "float",
    "font", "font-family", "font-size", "font-size-adjust", "font-stretch", "font-style",
    "font-variant", "font-weight", "height", "left", "letter-spacing", "line-height", "list-style",
    "list-style-image", "list-style-position", "list-style-type", "margin", "margin-bottom",
    "margin-left", "margin-right", "margin-top", "marker-offset", "marks", "max-height",
    "max-width", "min-height", "min-width", "orphans", "outline", "outline-color", "outline-style",
    "outline-width", "overflow", "padding", "padding-bottom", "padding-left", "padding-right",
    "padding-top", "page", "page-break-after", "page-break-before", "page-break-inside",
    "position", "quotes", "right", "size", "table-layout", "text-align", "text-decoration",
    "text-indent", "text-shadow", "text-transform", "top", "unicode-bidi", "vertical-align",
    "visibility", "white-space", "widows", "width", "word-spacing", "z-index"};

// Truncation toward zero, held to the 32-bit range (NaN gives 0).
int32_t Trunc(double v) {
  // NaN is the one value that differs from itself. It has to be caught first, because both range
  // tests below are false for it and it would reach the cast.
  if (!(v == v)) return 0;
  // Casting a double outside the target range is undefined in C++, so the two limits are answered
  // before the cast. A huge length in a style sheet thus ends at the largest integer.
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}


// Text made of blanks alone gives an empty string, since find_first_not_of then has no position to
// cut from.
std::string TrimLeft(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n\f\v");
  return a == std::string::npos ? std::string() : s.substr(a);
}

// Compares without regard to ASCII case, but folds only the first argument: the second must be
// written in lower case, or it can never match. The length is compared first, so a prefix such as
// "top" does not match "top-left".
bool Is(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

// The space-separated tokens of a value.
std::vector<std::string> Tokens(const std::string& value) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < value.size()) {
    const size_t a = value.find_first_not_of(" \t\r\n\f\v", at);
    // Only trailing blanks are left here, so no empty token is added for them.
    if (a == std::string::npos) break;
    size_t b = value.find_first_of(" \t\r\n\f\v", a);
    if (b == std::string::npos) b = value.size();
    out.push_back(value.substr(a, b - a));
    at = b;
  }
  return out;
}

// The first token of a trimmed text and the rest after it, trimmed at the
// left (the whole text and an empty rest without a separator).
void SplitFirstToken(const std::string& text, std::string* first, std::string* rest) {
  // The trimmed copy is taken before either output is written. Trimming first also means that the
  // first token is empty only when the whole text is blank.
  const std::string t = CssTrim(text);
  const size_t at = t.find(' ');
  if (at == std::string::npos) {
    *first = t;
    rest->clear();
    return;
  }
  *first = t.substr(0, at);
  *rest = TrimLeft(t.substr(at + 1));
}

// One keyword and the code stored for it. The name must be in lower case, because Is folds only
// the text it is compared with. The code has the width of the style's code entries and must not be
// negative, as the readers use -1 for no match.
struct Word {
  const char* name;
  int16_t code;
};

// A keyword of the list (after "inherit", which every reader takes as 0).
template <size_t N>
int32_t Keyword(const std::string& v, const Word (&words)[N]) {
  // Tested before the list, so the tables need no entry for inherit and each property read through
  // here accepts it.
  if (Is(v, "inherit")) return kCssVInherit;
  for (const Word& w : words) {
    if (Is(v, w.name)) return w.code;
  }
  // Callers must test for a negative answer and not for zero, since 0 is the valid code of
  // inherit.
  return -1;
}

// A keyword of the list, else a length (its number in *number).
template <size_t N>
int32_t KeywordOrLength(const std::string& v, const Word (&words)[N], double* number) {
  // The number is left untouched when a keyword matches. Callers therefore start it at 0 and copy
  // it onward only when IsLengthCode accepts the answer.
  const int32_t k = Keyword(v, words);
  if (k >= 0) return k;
  return CssParseLength(v, number);
}

// The codes are shared between tables: "none" is 1 and "hidden" is 45 here as well as in the
// visibility table. A code can be read back only together with its property.
const Word kBorderStyles[] = {{"none", 1},    {"hidden", 45}, {"dotted", 48}, {"dashed", 49},
                              {"solid", 50},  {"double", 51}, {"groove", 52}, {"ridge", 53},
                              {"inset", 54},  {"outset", 55}, {"dot-dot-dash", 56}};
// A table of its own because outlines do not take "hidden" or "dot-dot-dash", which the border
// table has.
const Word kOutlineStyles[] = {{"none", 1},   {"dotted", 48}, {"dashed", 49}, {"solid", 50},
                               {"double", 51}, {"groove", 52}, {"ridge", 53},  {"inset", 54},
                               {"outset", 55}};
const Word kBorderWidths[] = {{"thin", 57}, {"medium", 58}, {"thick", 59}};
const Word kMargins[] = {{"auto", 19}};
// For properties that take a length and no keyword. C++ allows no array of size zero, so the table
// holds "inherit", which the readers answer before they look at the list; the entry adds nothing
// to what they accept.
const Word kNoWords[] = {{"inherit", 0}};
// "medium" has the same code, 58, as the medium border width; fontSizeTwips gives it a size only
// because it looks at the font-size entry.
const Word kFontSizes[] = {{"xx-small", 60}, {"x-small", 61}, {"small", 62},
                           {"medium", 58},   {"large", 63},   {"x-large", 64},
                           {"xx-large", 65}, {"larger", 66},  {"smaller", 67}};
const Word kNormal[] = {{"normal", 27}};
const Word kFontStretches[] = {{"normal", 27},          {"wider", 68},
                               {"narrower", 69},        {"ultra-condensed", 70},
                               {"extra-condensed", 71}, {"condensed", 72},
                               {"semi-condensed", 73},  {"semi-expanded", 74},
                               {"expanded", 75},        {"extra-expanded", 76},
                               {"ultra-expanded", 77}};
const Word kFontVariants[] = {{"normal", 27}, {"small-caps", 78}};
const Word kFontStyles[] = {{"normal", 27}, {"italic", 79}, {"oblique", 80}};
const Word kFontWeights[] = {{"normal", 27}, {"bold", 81}, {"bolder", 82}, {"lighter", 83},
                             {"100", 84},    {"200", 85},  {"300", 86},    {"400", 87},
                             {"500", 88},    {"600", 89},  {"700", 90},    {"800", 91},
                             {"900", 92}};
const Word kListTypes[] = {{"none", 1},
                           {"disc", 93},
                           {"circle", 94},
                           {"square", 95},
                           {"decimal", 96},
                           {"decimal-leading-zero", 97},
                           {"lower-roman", 98},
                           {"upper-roman", 99},
                           {"lower-greek", 100},
                           {"lower-alpha", 101},
                           {"lower-latin", 102},
                           {"upper-alpha", 103},
                           {"upper-latin", 104},
                           {"hebrew", 105},
                           {"armenian", 106},
                           {"georgian", 107},
                           {"cjk-ideographic", 108},
                           {"hiragana", 109},
                           {"katakana", 110},
                           {"hiragana-iroha", 111},
                           {"katakana-iroha", 112}};
const Word kListPositions[] = {{"inside", 114}, {"outside", 115}};
const Word kCollapse[] = {{"collapse", 13}, {"separate", 14}};
const Word kRepeats[] = {{"repeat", 118}, {"repeat-x", 119}, {"repeat-y", 120}, {"no-repeat", 121}};
const Word kAttachments[] = {{"scroll", 122}, {"fixed", 31}};
// Used by the background shorthand alone, because background-position as a property of its own is
// passed over by Skipped.
const Word kPositions[] = {{"top", 15}, {"center", 32}, {"bottom", 16}, {"left", 17}, {"right", 18}};
const Word kCounters[] = {{"none", 1}};
const Word kAuto[] = {{"auto", 19}};
const Word kCaptionSides[] = {{"top", 15}, {"bottom", 16}, {"left", 17}, {"right", 18}};
const Word kClears[] = {{"none", 1}, {"left", 17}, {"right", 18}, {"both", 20}};
const Word kDirections[] = {{"ltr", 21}, {"rtl", 22}};
// A display value outside these three gets -1 from the lookup, so the declaration is ignored and
// the earlier code stays.
const Word kDisplays[] = {{"none", 1}, {"inline", 23}, {"block", 24}};
const Word kEmptyCells[] = {{"show", 25}, {"hide", 26}};
const Word kFloats[] = {{"left", 17}, {"right", 18}, {"none", 1}};
const Word kPositionKinds[] = {{"static", 28}, {"relative", 29}, {"absolute", 30}, {"fixed", 31}};
const Word kTableLayouts[] = {{"auto", 19}, {"fixed", 31}};
// "middle" is taken as another spelling of "center" and "adjust" as one of "justify", each pair
// with one code. In vertical-align "middle" is a different code, 42.
const Word kTextAligns[] = {{"left", 17},   {"right", 18},   {"center", 32},
                            {"middle", 32}, {"justify", 33}, {"adjust", 33}};
const Word kTransforms[] = {{"capitalize", 35}, {"uppercase", 36}, {"lowercase", 37}, {"none", 1}};
const Word kVisibilities[] = {{"visible", 44}, {"hidden", 45}, {"collapse", 13}};
const Word kWhiteSpaces[] = {{"normal", 27}, {"pre", 46}, {"nowrap", 47}};
const Word kVerticalAligns[] = {{"baseline", 38}, {"sub", 39},       {"super", 40},
                                {"top", 15},      {"text-top", 41},  {"middle", 42},
                                {"bottom", 16},   {"text-bottom", 43}};
const Word kLetterSpacings[] = {{"normal", 27}};

// The answer says which sort of colour was found; the colour itself counts only with kCssVColour,
// so callers must check the code before they use it.
int32_t ReadColour(const std::string& v, uint32_t* colour) {
  if (Is(v, "inherit")) return kCssVInherit;
  return CssParseColor(v, colour) ? kCssVColour : -1;
}

// The extra keyword is tried first and everything else goes on to the common colour reader, so
// "inherit" works here too.
int32_t ReadBackgroundColour(const std::string& v, uint32_t* colour) {
  if (Is(v, "transparent")) return kCssVTransparent;
  return ReadColour(v, colour);
}

int32_t ReadOutlineColour(const std::string& v, uint32_t* colour) {
  if (Is(v, "invert")) return kCssVInvert;
  return ReadColour(v, colour);
}

// A family name: the generic names as they are, else the text without the
// runs of quotes (double, else single) at its ends; -1 when nothing is left.
int32_t ReadFontFamilyName(const std::string& v, std::string* name) {
  if (Is(v, "inherit")) {
    name->clear();
    return kCssVInherit;
  }
  std::string t = CssTrim(v);
  // Only the kind of quote that opens the name is removed, and the whole run of it at each end.
  // With "'Courier New'" the first and last characters that are not quotes bound the name, which
  // gives Courier New with its inner blank kept.
  if (!t.empty() && (t[0] == '"' || t[0] == '\'')) {
    const char q = t[0];
    const size_t a = t.find_first_not_of(q);
    // The text was nothing but quotes, so there is no name to keep.
    if (a == std::string::npos) return -1;
    const size_t b = t.find_last_not_of(q);
    t = t.substr(a, b - a + 1);
  }
  if (t.empty()) return -1;
  *name = t;
  return kCssVFamilies;
}

// "url(" ... ")": the URL between it and the last ")", trimmed of blanks and
// then of quotes at both ends; the rest after the ")".
bool ExtractUrl(const std::string& text, std::string* url, std::string* rest) {
  // Both outputs are set before the tests, so after a false answer the URL is empty and the rest
  // is the whole text, ready for the next reader.
  url->clear();
  *rest = text;
  const std::string t = TrimLeft(text);
  // The length is tested first, so the cut of four characters is always full. The comparison
  // ignores case, so "URL(" is accepted as well.
  if (t.size() < 4 || !Is(t.substr(0, 4), "url(")) return false;
  const size_t close = t.rfind(')');
  if (close == std::string::npos || close < 4) return false;
  std::string u = CssTrim(t.substr(4, close - 4));
  const size_t a = u.find_first_not_of("\"'");
  // An empty pair such as url('') gives an empty URL and still counts as a URL found, so the
  // caller stores the URL code.
  if (a == std::string::npos) {
    u.clear();
  } else {
    u = u.substr(a, u.find_last_not_of("\"'") - a + 1);
  }
  *url = u;
  *rest = TrimLeft(t.substr(close + 1));
  return true;
}

// An image value: a URL (113), or "inherit" (0) or "none" (1) as the first
// token; *rest is the text the reader did not consume.
int32_t ReadImageValue(const std::string& text, std::string* url, std::string* rest) {
  // The URL form is tried on the whole text before any splitting, because a URL may contain spaces
  // and would be cut in two by SplitFirstToken.
  if (ExtractUrl(text, url, rest)) return kCssVUrl;
  std::string first;
  SplitFirstToken(text, &first, rest);
  if (Is(first, "inherit")) return kCssVInherit;
  if (Is(first, "none")) return kCssVNone;
  *rest = text;
  return -1;
}

// Relies on the length codes being one unbroken run from kCssVNumber to kCssVPercent, relative
// units included. A keyword code placed inside that run would make the setters copy a number that
// was never read.
bool IsLengthCode(int32_t code) { return code >= kCssVNumber && code <= kCssVPercent; }

}  // namespace

// Finds the index by a plain search through kNames, -1 for an unknown name. The comparison is
// exact, so the name must already be trimmed and in lower case, as parseDeclarations hands it
// over.
int32_t CssPropertyIndex(const std::string& name) {
  // The known names begin with letters from b to z, so an empty name or one that begins with
  // anything else, such as a hyphen, is refused without the search.
  if (name.empty() || name[0] < 'b' || name[0] > 'z') return -1;
  // A name outside the table that is treated as font-family, so its value lands in the same family
  // list.
  if (name == "mso-hansi-font-family") return kCssPFontFamily;
  for (int32_t i = 0; i < kCssPropertyTotal; ++i) {
    if (name == kNames[i]) return i;
  }
  return -1;
}

int32_t CssLengthCodeToTwips(int32_t code, double value) {
  switch (code) {
    case kCssVNumber:
    case kCssVPx: return Trunc(value * 15);
    case kCssVPt: return Trunc(value * 20);
    case kCssVPc: return Trunc(value * 240);
    // 14400 / 254 is 1440 / 25.4, the twips in a millimetre. 10mm is 566.9 and gives 566.
    case kCssVMm: return Trunc(value * 14400 / 254);
    case kCssVCm: return Trunc(value * 14400 / 254 * 10);
    case kCssVIn: return Trunc(value * 14400 / 254 * 25.4);
    default: return -1;
  }
}

// Everything is zeroed before reset, because reset writes only the codes in its table and part of
// the numbers. Code 0 is inherit, so the properties that have no entry there, such as text-align
// and font-family, start out inheriting.
CssStyle::CssStyle() {
  std::memset(length, 0, sizeof length);
  std::memset(borderColor, 0, sizeof borderColor);
  std::memset(borderWidth, 0, sizeof borderWidth);
  std::memset(padding, 0, sizeof padding);
  std::memset(margin, 0, sizeof margin);
  std::memset(code, 0, sizeof code);
  reset();
}

CssStyle::~CssStyle() = default;

// Puts the listed properties back to their initial codes and clears all set flags, so an initial
// value can be told from a declared one. The parent link and the stored text are not touched.
void CssStyle::reset() {
  std::memset(set, 0, sizeof set);
  // The codes are those of the keyword tables above: display 23 is "inline", font-size 62 is
  // "small", background-repeat 118 is "repeat". A change of a code in a table must be repeated
  // here.
  static const struct {
    int32_t property;
    int16_t code;
  } kInitial[] = {
      {kCssPBackgroundAttachment, 122}, {kCssPBackgroundColor, 117}, {kCssPBackgroundImage, 1},
      {kCssPBackgroundPosition, 12},    {kCssPBackgroundRepeat, 118}, {kCssPBorderBottomColor, 117},
      {kCssPBorderBottomStyle, 1},      {kCssPBorderBottomWidth, 58}, {kCssPBorderCollapse, 13},
      {kCssPBorderLeftColor, 117},      {kCssPBorderLeftStyle, 1},    {kCssPBorderLeftWidth, 58},
      {kCssPBorderRightColor, 117},     {kCssPBorderRightStyle, 1},   {kCssPBorderRightWidth, 58},
      {kCssPBorderSpacing, 3},          {kCssPBorderTopColor, 117},   {kCssPBorderTopStyle, 1},
      {kCssPBorderTopWidth, 58},        {kCssPBottom, 19},            {kCssPCaptionSide, 15},
      {kCssPClear, 1},                  {kCssPClip, 19},              {kCssPColor, 2},
      {kCssPContent, 135},              {kCssPCounterIncrement, 1},   {kCssPCounterReset, 1},
      {kCssPCursor, 19},                {kCssPDirection, 21},         {kCssPDisplay, 23},
      {kCssPEmptyCells, 25},            {kCssPFloat, 1},              {kCssPFontSize, 62},
      {kCssPFontSizeAdjust, 1},         {kCssPFontStretch, 27},       {kCssPFontStyle, 27},
      {kCssPFontVariant, 27},           {kCssPFontWeight, 27},        {kCssPHeight, 19},
      {kCssPLeft, 19},                  {kCssPLetterSpacing, 27},     {kCssPLineHeight, 27},
      {kCssPListStyleImage, 1},         {kCssPListStylePosition, 136}, {kCssPListStyleType, 93},
      {kCssPMarginBottom, 3},           {kCssPMarginLeft, 3},         {kCssPMarginRight, 3},
      {kCssPMarginTop, 3},              {kCssPMarkerOffset, 19},      {kCssPMarks, 1},
      {kCssPMaxHeight, 1},              {kCssPMaxWidth, 1},           {kCssPMinHeight, 3},
      {kCssPOrphans, 3},                {kCssPOutlineColor, 116},     {kCssPOutlineStyle, 1},
      {kCssPOutlineWidth, 58},          {kCssPOverflow, 44},          {kCssPPaddingBottom, 3},
      {kCssPPaddingLeft, 3},            {kCssPPaddingRight, 3},       {kCssPPaddingTop, 3},
      {kCssPPage, 19},                  {kCssPPageBreakAfter, 19},    {kCssPPageBreakBefore, 19},
      {kCssPPageBreakInside, 19},       {kCssPPosition, 28},          {kCssPRight, 19},
      {kCssPSize, 19},                  {kCssPTableLayout, 19},       {kCssPTextDecoration, 1},
      {kCssPTextIndent, 3},             {kCssPTextShadow, 1},         {kCssPTextTransform, 1},
      {kCssPTop, 19},                   {kCssPUnicodeBidi, 27},       {kCssPVerticalAlign, 38},
      {kCssPVisibility, 0},             {kCssPWhiteSpace, 27},        {kCssPWidows, 3},
      {kCssPWidth, 19},                 {kCssPWordSpacing, 27},       {kCssPZIndex, 19},
  };
  for (const auto& i : kInitial) code[i.property] = i.code;
  backgroundColor = 0;
  backgroundPosition = 0;
  for (int k = 0; k < 4; ++k) {
    borderColor[k] = 0;
    borderWidth[k] = 1.0;
    padding[k] = 0;
    margin[k] = 0;
  }
  borderSpacing = 0;
  // Only four length slots are cleared. The others, such as width or line height, may keep an old
  // number, but their codes are back at a keyword like auto or normal, and under those the number
  // is not read.
  length[kLenBottom] = 0;
  length[kLenHeight] = 0;
  length[kLenLeft] = 0;
  length[kLenTextIndent] = 0;
  color = 0;
  content.clear();
  families.clear();
  minHeight = 0;
  orphans = 0;
  widows = 2.0;
  outlineColor = 0;
  decoration = 0;
}

// Resolves the font size to twips by recursion: the parent's size is worked out first and serves
// as the base of the relative values. Without a parent the base is 240, which is 12 points. The
// parent chain must not loop, or the recursion would not end. With a base of 240, 150% gives 360,
// 2em gives 480, "larger" gives 288 and "smaller" 200.
int32_t CssStyle::fontSizeTwips() const {
  const int32_t base = parent != nullptr ? parent->fontSizeTwips() : 240;
  int32_t t = 240;
  const int32_t c = code[kCssPFontSize];
  // The named sizes are fixed and do not depend on the parent: 150 twips is 7.5 points, 720 is 36
  // points. "small" has no case of its own and takes the 240 of the default.
  switch (c) {
    case kCssVInherit: t = base; break;
    case kCssVNumber: case kCssVPx: case kCssVPt: case kCssVPc: case kCssVMm: case kCssVCm:
    case kCssVIn: t = CssLengthCodeToTwips(c, fontSize); break;
    case kCssVEm: t = Trunc(base * fontSize); break;
    // An ex is taken as half an em, whatever the font.
    case kCssVEx: t = Trunc(base * fontSize * 0.5); break;
    case kCssVPercent: t = Trunc(base * fontSize / 100); break;
    case kCssVMedium: t = 270; break;
    case kCssVXxSmall: t = 150; break;
    case kCssVXSmall: t = 200; break;
    case kCssVLarge: t = 360; break;
    case kCssVXLarge: t = 480; break;
    case kCssVXxLarge: t = 720; break;
    case kCssVLarger: t = Trunc(base * 1.2); break;
    case kCssVSmaller: t = Trunc(base / 1.2); break;
    default: t = 240; break;
  }
  // A negative size falls back to 12 points; zero is kept as it is.
  return t < 0 ? 240 : t;
}

// Answers a box length in three ways: twips from 0 up, a percentage as a negative whole number, or
// kCssNoLength for auto, for other keywords and for negative lengths. 50% comes back as -50, since
// the size it refers to is not known here and the caller must apply it. The property and the slot
// must name the same thing, because the code and the number lie in separate arrays.
int32_t CssStyle::boxTwips(int32_t property, int32_t slot) const {
  const CssStyle* r = this;
  // Climbs to the nearest ancestor whose code is not inherit. When the chain runs out there is no
  // length at all.
  while (r->code[property] == kCssVInherit) {
    r = r->parent;
    if (r == nullptr) return kCssNoLength;
  }
  const int32_t c = r->code[property];
  const double v = r->length[slot];
  int32_t t = kCssNoLength;
  switch (c) {
    case kCssVNumber: case kCssVPx: case kCssVPt: case kCssVPc: case kCssVMm: case kCssVCm:
    case kCssVIn: t = CssLengthCodeToTwips(c, v); break;
    // An em counts from the font size of the style that declared the length, not of the one asked.
    // A width of 10em inherited from a parent with 240 twips stays 2400, even if the child's font
    // is larger.
    case kCssVEm: t = Trunc(r->fontSizeTwips() * v); break;
    case kCssVEx: t = Trunc(r->fontSizeTwips() * v * 0.5); break;
    // Returns at once, because the check at the end would take the negative number for an invalid
    // length.
    case kCssVPercent: return Trunc(-v);
    default: return kCssNoLength;
  }
  return t < 0 ? kCssNoLength : t;
}

int32_t CssStyle::widthTwips() const { return boxTwips(kCssPWidth, kLenWidth); }
int32_t CssStyle::heightTwips() const { return boxTwips(kCssPHeight, kLenHeight); }

namespace {

// The setters of the declaration dispatcher: each stores what its reader
// recognised and answers whether it stored anything.
class Setters {
 public:
  // Holds the pointer only for the time of one parseDeclarations call and writes into that style
  // directly, so a value that has been stored is not taken back when a later token fails.
  explicit Setters(CssStyle* s) : s_(s) {}

  // Picks the reader for the property and answers whether something was stored. For a single
  // property it leaves the set flag to the caller, which marks the property named in the
  // declaration.
  bool run(int32_t p, const std::string& v);

 private:
  // The common gate of the setters: a negative code means the reader knew nothing, and the earlier
  // code stays. Zero passes, as it is inherit. The set flag is not touched here.
  bool store(int32_t p, int32_t code) {
    if (code < 0) return false;
    s_->code[p] = static_cast<int16_t>(code);
    return true;
  }
  // Takes the table as pointer and size, so one body serves tables of every length; the template
  // below only supplies the size.
  bool keyword(int32_t p, const std::string& v, const Word* words, size_t n) {
    if (Is(v, "inherit")) return store(p, kCssVInherit);
    for (size_t i = 0; i < n; ++i) {
      if (Is(v, words[i].name)) return store(p, words[i].code);
    }
    return false;
  }
  template <size_t N>
  bool keyword(int32_t p, const std::string& v, const Word (&words)[N]) {
    return keyword(p, v, words, N);
  }
  // A keyword or a length into *field.
  template <size_t N>
  bool keywordOrLength(int32_t p, const std::string& v, const Word (&words)[N], double* field) {
    // Read into a local first: a keyword or an unknown text then leaves the old number in the
    // field, and only a real length replaces it.
    double number = 0;
    const int32_t c = KeywordOrLength(v, words, &number);
    if (c < 0) return false;
    if (IsLengthCode(c)) *field = number;
    return store(p, c);
  }
  // A colour reader's answer; the colour goes to *field with code 2.
  bool colour(int32_t p, int32_t (*reader)(const std::string&, uint32_t*), const std::string& v,
              uint32_t* field) {
    // The same care as with lengths: "transparent", "inherit" or a failed read changes at most the
    // code, never the colour kept in the field.
    uint32_t tint = 0;
    const int32_t c = reader(v, &tint);
    if (c == kCssVColour) *field = tint;
    return store(p, c);
  }
  // Maps a border property of one side to its index in the border arrays. The bottom is the
  // default branch, so this must be called only with the style, width or colour property of a
  // single side.
  static int32_t sideOfBorder(int32_t p) {
    switch (p) {
      case kCssPBorderLeftStyle: case kCssPBorderLeftWidth: case kCssPBorderLeftColor:
        return CssStyle::kBorderLeft;
      case kCssPBorderTopStyle: case kCssPBorderTopWidth: case kCssPBorderTopColor:
        return CssStyle::kBorderTop;
      case kCssPBorderRightStyle: case kCssPBorderRightWidth: case kCssPBorderRightColor:
        return CssStyle::kBorderRight;
      default:
        return CssStyle::kBorderBottom;
    }
  }
  bool boxShorthand(int32_t p, const std::string& v);
  bool sideShorthand(int32_t p, const std::string& v);
  bool fontFamily(const std::string& v);
  bool font(const std::string& v);
  bool background(const std::string& v);
  bool listStyle(const std::string& v);
  bool textDecoration(const std::string& v);
  bool zIndex(const std::string& v);
  // Needed by the shorthands: parseDeclarations flags only the property that was written, so the
  // longhands filled by "border" or "font" would otherwise look undeclared.
  void mark(int32_t p) { s_->set[p] = 1; }
  // A shorthand's "inherit": each of its longhands inherits.
  void inheritAll(std::initializer_list<int32_t> props) {
    for (int32_t q : props) {
      s_->code[q] = kCssVInherit;
      mark(q);
    }
  }

  CssStyle* s_;
};

// Longhands of a side: colour, style and width.
struct SideLonghands {
  // The slot is the index into borderColor and borderWidth; it is -1 for the outline, which has
  // fields of its own and must not use it.
  int32_t colour, style, width, slot;
};
// sideShorthand picks entries by position, 0 left, 1 top, 2 right, 3 bottom, and "border" runs
// over all four. The order here and the indices there must change together.
const SideLonghands kSides[4] = {
    {kCssPBorderLeftColor, kCssPBorderLeftStyle, kCssPBorderLeftWidth, CssStyle::kBorderLeft},
    {kCssPBorderTopColor, kCssPBorderTopStyle, kCssPBorderTopWidth, CssStyle::kBorderTop},
    {kCssPBorderRightColor, kCssPBorderRightStyle, kCssPBorderRightWidth, CssStyle::kBorderRight},
    {kCssPBorderBottomColor, kCssPBorderBottomStyle, kCssPBorderBottomWidth,
     CssStyle::kBorderBottom}};

// Spreads one to four values over the four sides. The tokens are read first and the style is
// written afterwards, so a value with no readable token changes nothing.
bool Setters::boxShorthand(int32_t p, const std::string& v) {
  // The four longhands, top, right, bottom, left, and where their values go.
  int32_t longhands[4];
  // A null pointer means that the property has no number, or no colour, to store; the loop at the
  // end tests for it.
  double* values[4] = {nullptr, nullptr, nullptr, nullptr};
  uint32_t* colours[4] = {nullptr, nullptr, nullptr, nullptr};
  // Border arrays run left, top, right, bottom.
  const int32_t borderSlot[4] = {CssStyle::kBorderTop, CssStyle::kBorderRight,
                                 CssStyle::kBorderBottom, CssStyle::kBorderLeft};
  switch (p) {
    case kCssPMargin:
      longhands[0] = kCssPMarginTop, longhands[1] = kCssPMarginRight;
      longhands[2] = kCssPMarginBottom, longhands[3] = kCssPMarginLeft;
      // The margin array is filled by position here but through kBoxTop to kBoxLeft in run. Those
      // constants must therefore count top, right, bottom, left, and the same holds for the
      // padding. The border arrays have another order and go through borderSlot.
      for (int k = 0; k < 4; ++k) values[k] = &s_->margin[k];
      break;
    case kCssPPadding:
      longhands[0] = kCssPPaddingTop, longhands[1] = kCssPPaddingRight;
      longhands[2] = kCssPPaddingBottom, longhands[3] = kCssPPaddingLeft;
      for (int k = 0; k < 4; ++k) values[k] = &s_->padding[k];
      break;
    case kCssPBorderStyle:
      longhands[0] = kCssPBorderTopStyle, longhands[1] = kCssPBorderRightStyle;
      longhands[2] = kCssPBorderBottomStyle, longhands[3] = kCssPBorderLeftStyle;
      break;
    case kCssPBorderWidth:
      longhands[0] = kCssPBorderTopWidth, longhands[1] = kCssPBorderRightWidth;
      longhands[2] = kCssPBorderBottomWidth, longhands[3] = kCssPBorderLeftWidth;
      for (int k = 0; k < 4; ++k) values[k] = &s_->borderWidth[borderSlot[k]];
      break;
    default:  // border-color
      longhands[0] = kCssPBorderTopColor, longhands[1] = kCssPBorderRightColor;
      longhands[2] = kCssPBorderBottomColor, longhands[3] = kCssPBorderLeftColor;
      for (int k = 0; k < 4; ++k) colours[k] = &s_->borderColor[borderSlot[k]];
      break;
  }
  const std::vector<std::string> tokens = Tokens(v);
  // Margin and padding answer "inherit" here. For the border properties the readers below return
  // it as an ordinary code, and a single code goes to all four sides anyway.
  if ((p == kCssPMargin || p == kCssPPadding) && !tokens.empty() && Is(tokens[0], "inherit")) {
    for (int k = 0; k < 4; ++k) {
      s_->code[longhands[k]] = kCssVInherit;
      mark(longhands[k]);
    }
    return true;
  }
  // Left unfilled on purpose beyond n: the row of kFrom for n values refers only to entries below
  // n, so no unset code is read.
  int32_t codes[4];
  double numbers[4] = {0, 0, 0, 0};
  uint32_t tints[4] = {0, 0, 0, 0};
  int n = 0;
  for (const std::string& t : tokens) {
    // A fifth token and anything after it are ignored.
    if (n == 4) break;
    int32_t c = -1;
    switch (p) {
      case kCssPMargin: c = KeywordOrLength(t, kMargins, &numbers[n]); break;
      case kCssPPadding: c = KeywordOrLength(t, kNoWords, &numbers[n]); break;
      case kCssPBorderStyle: c = Keyword(t, kBorderStyles); break;
      case kCssPBorderWidth: c = KeywordOrLength(t, kBorderWidths, &numbers[n]); break;
      default: c = ReadColour(t, &tints[n]); break;
    }
    // The first unknown token ends the list, and the values before it still count: "1px 2px foo"
    // is handled like "1px 2px".
    if (c < 0) break;
    codes[n++] = c;
  }
  if (n == 0) return false;
  // One: all four; two: top and bottom, right and left; three: top, right
  // and left, bottom; four: top, right, bottom, left.
  static const int kFrom[5][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
  // With "margin: 1px 2px 3px" n is 3 and the row is 0, 1, 2, 1: top gets 1px, right 2px, bottom
  // 3px, and left takes the right side's 2px.
  for (int k = 0; k < 4; ++k) {
    const int from = kFrom[n][k];
    s_->code[longhands[k]] = static_cast<int16_t>(codes[from]);
    // A keyword such as auto stores its code alone and leaves the old number in place.
    if (values[k] != nullptr && IsLengthCode(codes[from])) *values[k] = numbers[from];
    if (colours[k] != nullptr && codes[from] == kCssVColour) *colours[k] = tints[from];
    mark(longhands[k]);
  }
  return true;
}

// Reads colour, style and width in whatever order they come and writes every part at once into the
// side named, into all four for "border", or into the outline fields. Each longhand written is
// marked as set.
bool Setters::sideShorthand(int32_t p, const std::string& v) {
  const bool outline = p == kCssPOutline;
  static const SideLonghands kOutline = {kCssPOutlineColor, kCssPOutlineStyle, kCssPOutlineWidth, -1};
  const SideLonghands* first = &kOutline;
  size_t count = 1;
  switch (p) {
    case kCssPBorder: first = kSides, count = 4; break;
    case kCssPBorderLeft: first = &kSides[0]; break;
    case kCssPBorderTop: first = &kSides[1]; break;
    case kCssPBorderRight: first = &kSides[2]; break;
    case kCssPBorderBottom: first = &kSides[3]; break;
    default: break;
  }
  const SideLonghands* const sidesEnd = first + count;
  const std::vector<std::string> tokens = Tokens(v);
  // As the first word, inherit decides for the whole shorthand, and the tokens after it are not
  // read.
  if (!tokens.empty() && Is(tokens[0], "inherit")) {
    for (const SideLonghands* side = first; side != sidesEnd; ++side) {
      const SideLonghands& s = *side;
      inheritAll({s.colour, s.style, s.width});
    }
    return true;
  }
  bool any = false;
  for (const std::string& t : tokens) {
    uint32_t tint = 0;
    double number = 0;
    // The kind of a token is found by trying the readers in turn, colour, then style, then width;
    // the first that knows it wins, and which remembers it for the stores below.
    int32_t c = outline ? ReadOutlineColour(t, &tint) : ReadColour(t, &tint);
    int which = 0;  // 0 colour, 1 style, 2 width
    if (c < 0) {
      c = outline ? Keyword(t, kOutlineStyles) : Keyword(t, kBorderStyles);
      which = 1;
    }
    if (c < 0) {
      c = KeywordOrLength(t, kBorderWidths, &number);
      which = 2;
    }
    // Unknown text stops the reading, but the parts already stored stay and make the answer true.
    if (c < 0) break;
    any = true;
    for (const SideLonghands* side = first; side != sidesEnd; ++side) {
      const SideLonghands& s = *side;
      const int32_t q = which == 0 ? s.colour : which == 1 ? s.style : s.width;
      s_->code[q] = static_cast<int16_t>(c);
      // The conditional picks the field to assign to. For the outline the border array is not
      // touched, which matters because its slot is -1.
      if (which == 0 && c == kCssVColour) (outline ? s_->outlineColor : s_->borderColor[s.slot]) = tint;
      if (which == 2 && IsLengthCode(c)) (outline ? s_->outlineWidth : s_->borderWidth[s.slot]) = number;
      mark(q);
    }
  }
  return any;
}

// Pieces at ","; the names a piece gives, in the order written.
bool FamilyNames(const std::string& v, std::vector<std::string>* names) {
  // Appends to the list and does not clear it. An empty piece gives no name, so "arial,,serif"
  // yields two; the answer is false only when the list is empty at the end.
  size_t at = 0;
  for (;;) {
    const size_t comma = v.find(',', at);
    const std::string piece = v.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    std::string name;
    if (ReadFontFamilyName(piece, &name) >= 0) names->push_back(name);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return !names->empty();
}

// With "font-family: arial" followed by "font-family: serif" the list ends as serif, arial: the
// later declaration comes first and the earlier one stays behind it as a fallback.
bool Setters::fontFamily(const std::string& v) {
  std::vector<std::string> names;
  if (!FamilyNames(v, &names)) return false;
  // In front of the names an earlier declaration left.
  s_->families.insert(s_->families.begin(), names.begin(), names.end());
  return store(kCssPFontFamily, kCssVFamilies);
}

// Reads style, variant and weight in any order, then a size with an optional line height, then the
// families. Size and family are required, and apart from inherit nothing is written until both
// have been read, so a bad font value leaves the style as it was. "italic bold 12pt/14pt arial"
// gives italic, bold, a size of 12pt, a line height of 14pt and the family arial.
bool Setters::font(const std::string& v) {
  if (Is(CssTrim(v), "inherit")) {
    inheritAll({kCssPFontStyle, kCssPFontVariant, kCssPFontWeight, kCssPFontSize});
    s_->code[kCssPFontFamily] = kCssVInherit;
    return true;
  }
  int32_t style = -1, variant = -1, weight = -1;
  std::string rest = CssTrim(v);
  std::string token;
  for (;;) {
    if (rest.empty()) return false;  // no size part
    std::string after;
    SplitFirstToken(rest, &token, &after);
    int32_t c;
    // "normal" stands in all three tables and is caught by the first, so in this shorthand it
    // always counts as the style.
    if ((c = Keyword(token, kFontStyles)) >= 0) {
      style = c;
    } else if ((c = Keyword(token, kFontVariants)) >= 0) {
      variant = c;
    } else if ((c = Keyword(token, kFontWeights)) >= 0) {
      weight = c;
    } else {
      // The first word that is in none of the tables is taken for the size. It stays in token, and
      // the rest now holds the family list.
      rest = after;
      break;
    }
    rest = after;
  }
  std::string sizeText = token, heightText;
  const size_t slash = token.find('/');
  const bool hasHeight = slash != std::string::npos;
  if (hasHeight) {
    sizeText = token.substr(0, slash);
    heightText = token.substr(slash + 1);
  }
  double size = 0, height = 0;
  const int32_t sizeCode = KeywordOrLength(sizeText, kFontSizes, &size);
  if (sizeCode < 0) return false;
  // A line height that cannot be read does not reject the declaration; its code is negative and
  // the block below is passed over.
  int32_t heightCode = hasHeight ? KeywordOrLength(heightText, kNormal, &height) : -1;
  std::vector<std::string> names;
  if (!FamilyNames(CssTrim(rest), &names)) return false;
  // All required parts are valid from here on, so the stores can no longer stop halfway.
  if (style >= 0) s_->code[kCssPFontStyle] = static_cast<int16_t>(style), mark(kCssPFontStyle);
  if (variant >= 0) s_->code[kCssPFontVariant] = static_cast<int16_t>(variant), mark(kCssPFontVariant);
  if (weight >= 0) s_->code[kCssPFontWeight] = static_cast<int16_t>(weight), mark(kCssPFontWeight);
  s_->code[kCssPFontSize] = static_cast<int16_t>(sizeCode);
  if (IsLengthCode(sizeCode)) s_->fontSize = size;
  mark(kCssPFontSize);
  if (heightCode >= 0) {
    s_->code[kCssPLineHeight] = static_cast<int16_t>(heightCode);
    if (IsLengthCode(heightCode)) s_->length[CssStyle::kLenLineHeight] = height;
    mark(kCssPLineHeight);
  }
  // Replaces the list, unlike fontFamily, which puts its names in front of the earlier ones.
  s_->families = names;
  s_->code[kCssPFontFamily] = kCssVFamilies;
  mark(kCssPFontFamily);
  return true;
}

// Takes the parts in any order, consuming the text from the left. Each part is stored as soon as
// it is known, so when an unknown word ends the loop the parts before it remain.
bool Setters::background(const std::string& v) {
  if (Is(CssTrim(v), "inherit")) {
    inheritAll({kCssPBackgroundAttachment, kCssPBackgroundColor, kCssPBackgroundImage,
                kCssPBackgroundPosition, kCssPBackgroundRepeat});
    return true;
  }
  bool any = false;
  std::string rest = CssTrim(v);
  while (!rest.empty()) {
    std::string url, after;
    // The image reader gets the whole remaining text and not one token, so that a URL with blanks
    // inside is taken in one piece.
    const int32_t image = ReadImageValue(rest, &url, &after);
    if (image >= 0) {
      s_->code[kCssPBackgroundImage] = static_cast<int16_t>(image);
      if (image == kCssVUrl) s_->backgroundImage = url;
      mark(kCssPBackgroundImage);
      any = true;
      rest = after;
      // The code below reads one more token in the same turn, so it must not run when the image
      // was the last part.
      if (rest.empty()) break;
    }
    std::string token;
    SplitFirstToken(rest, &token, &after);
    uint32_t tint = 0;
    double number = 0;
    int32_t c;
    // The readers are tried from colour to position, and the position comes last because it also
    // takes any length.
    if ((c = ReadBackgroundColour(token, &tint)) >= 0) {
      s_->code[kCssPBackgroundColor] = static_cast<int16_t>(c);
      if (c == kCssVColour) s_->backgroundColor = tint;
      mark(kCssPBackgroundColor);
    } else if ((c = Keyword(token, kAttachments)) >= 0) {
      s_->code[kCssPBackgroundAttachment] = static_cast<int16_t>(c);
      mark(kCssPBackgroundAttachment);
    } else if ((c = Keyword(token, kRepeats)) >= 0) {
      s_->code[kCssPBackgroundRepeat] = static_cast<int16_t>(c);
      mark(kCssPBackgroundRepeat);
    } else if ((c = KeywordOrLength(token, kPositions, &number)) >= 0) {
      s_->code[kCssPBackgroundPosition] = static_cast<int16_t>(c);
      if (IsLengthCode(c)) s_->backgroundPosition = number;
      mark(kCssPBackgroundPosition);
    } else {
      break;
    }
    any = true;
    rest = after;
  }
  return any;
}

// Works like the background shorthand, with image, position and type in any order; the answer is
// true once one of them was stored.
bool Setters::listStyle(const std::string& v) {
  if (Is(CssTrim(v), "inherit")) {
    inheritAll({kCssPListStyleType, kCssPListStylePosition, kCssPListStyleImage});
    return true;
  }
  bool any = false;
  std::string rest = CssTrim(v);
  while (!rest.empty()) {
    std::string url, after;
    const int32_t image = ReadImageValue(rest, &url, &after);
    if (image >= 0) {
      // "none" is the image's value, not the type's.
      s_->code[kCssPListStyleImage] = static_cast<int16_t>(image);
      if (image == kCssVUrl) s_->listStyleImage = url;
      mark(kCssPListStyleImage);
      any = true;
      rest = after;
      // Back to the loop test, which also ends the reading when the image was the last part.
      // Several images in a row are therefore read one by one, and the last one stays.
      continue;
    }
    std::string token;
    SplitFirstToken(rest, &token, &after);
    int32_t c;
    if ((c = Keyword(token, kListPositions)) >= 0) {
      s_->code[kCssPListStylePosition] = static_cast<int16_t>(c);
      mark(kCssPListStylePosition);
    } else if ((c = Keyword(token, kListTypes)) >= 0) {
      s_->code[kCssPListStyleType] = static_cast<int16_t>(c);
      mark(kCssPListStyleType);
    } else {
      // A word that is neither position nor type ends the reading; what was stored before it is
      // kept.
      break;
    }
    any = true;
    rest = after;
  }
  return any;
}

bool Setters::textDecoration(const std::string& v) {
  const std::string t = CssTrim(v);
  if (Is(t, "inherit")) return store(kCssPTextDecoration, kCssVInherit);
  if (Is(t, "none")) return store(kCssPTextDecoration, kCssVNone);
  static const struct {
    const char* name;
    uint8_t bit;
  } kLines[] = {{"underline", CssStyle::kUnderline},
                {"overline", CssStyle::kOverline},
                {"line-through", CssStyle::kLineThrough},
                {"blink", CssStyle::kBlink}};
  bool any = false;
  // The lines are bits and are added to those already there, so "underline overline" sets both. An
  // unknown word ends the list, and the bits before it stay.
  for (const std::string& token : Tokens(t)) {
    bool matched = false;
    for (const auto& l : kLines) {
      if (Is(token, l.name)) {
        s_->decoration = static_cast<uint8_t>(s_->decoration | l.bit);
        matched = true;
      }
    }
    if (!matched) break;
    any = true;
  }
  // The code is written only after at least one line was known; otherwise the earlier code stays.
  if (any) store(kCssPTextDecoration, kCssVDecoration);
  return any;
}

bool Setters::zIndex(const std::string& v) {
  const std::string t = CssTrim(v);
  // strtol answers 0 both for zero and for text without a number, so a zero is accepted only when
  // the text is exactly "0". Digits followed by other text count up to the last digit: "12abc"
  // gives 12.
  const long n = std::strtol(t.c_str(), nullptr, 10);
  if (n == 0 && t != "0") return false;
  // A long has 64 bits on some platforms, so the number is held to the 32-bit range before the
  // cast.
  s_->zIndex = static_cast<int32_t>(n < INT32_MIN ? INT32_MIN : n > INT32_MAX ? INT32_MAX : n);
  return store(kCssPZIndex, kCssVNumber);
}

// The table of which reader and which field belong to a property. Single properties go to the
// generic setters with their keyword table and the field for the number or colour; shorthands go
// to their own methods. A new property needs a case here and must not be listed in Skipped.
bool Setters::run(int32_t p, const std::string& v) {
  switch (p) {
    case kCssPBorderTopStyle: case kCssPBorderRightStyle: case kCssPBorderBottomStyle:
    case kCssPBorderLeftStyle:
      return keyword(p, v, kBorderStyles);
    case kCssPBorderTopWidth: case kCssPBorderRightWidth: case kCssPBorderBottomWidth:
    case kCssPBorderLeftWidth:
      return keywordOrLength(p, v, kBorderWidths, &s_->borderWidth[sideOfBorder(p)]);
    case kCssPOutlineWidth:
      return keywordOrLength(p, v, kBorderWidths, &s_->outlineWidth);
    case kCssPBorderTopColor: case kCssPBorderRightColor: case kCssPBorderBottomColor:
    case kCssPBorderLeftColor:
      return colour(p, ReadColour, v, &s_->borderColor[sideOfBorder(p)]);
    case kCssPOutlineColor:
      return colour(p, ReadOutlineColour, v, &s_->outlineColor);
    case kCssPOutlineStyle:
      return keyword(p, v, kOutlineStyles);
    case kCssPBackgroundColor:
      return colour(p, ReadBackgroundColour, v, &s_->backgroundColor);
    case kCssPBackgroundRepeat:
      return keyword(p, v, kRepeats);
    case kCssPBackgroundAttachment:
      return keyword(p, v, kAttachments);
    case kCssPBackgroundImage:
    case kCssPListStyleImage: {
      std::string url, rest;
      // One reader serves both image properties, and only the field for the URL differs. Text
      // after the image is read into rest and ignored.
      const int32_t c = ReadImageValue(v, &url, &rest);
      if (c == kCssVUrl) (p == kCssPBackgroundImage ? s_->backgroundImage : s_->listStyleImage) = url;
      return store(p, c);
    }
    case kCssPListStyleType:
      return keyword(p, v, kListTypes);
    case kCssPListStylePosition:
      return keyword(p, v, kListPositions);
    case kCssPBorderCollapse:
      return keyword(p, v, kCollapse);
    case kCssPBorderSpacing:
      return Is(v, "inherit") && store(p, kCssVInherit);
    case kCssPMarginTop: case kCssPMarginRight: case kCssPMarginBottom: case kCssPMarginLeft: {
      const int32_t slot = p == kCssPMarginTop     ? CssStyle::kBoxTop
                           : p == kCssPMarginRight ? CssStyle::kBoxRight
                           : p == kCssPMarginBottom ? CssStyle::kBoxBottom
                                                    : CssStyle::kBoxLeft;
      return keywordOrLength(p, v, kMargins, &s_->margin[slot]);
    }
    case kCssPPaddingTop: case kCssPPaddingRight: case kCssPPaddingBottom: case kCssPPaddingLeft: {
      const int32_t slot = p == kCssPPaddingTop     ? CssStyle::kBoxTop
                           : p == kCssPPaddingRight ? CssStyle::kBoxRight
                           : p == kCssPPaddingBottom ? CssStyle::kBoxBottom
                                                     : CssStyle::kBoxLeft;
      // Padding takes no auto, so the table without keywords leaves just a length or inherit;
      // margins above use the table with auto.
      return keywordOrLength(p, v, kNoWords, &s_->padding[slot]);
    }
    case kCssPFontSize:
      return keywordOrLength(p, v, kFontSizes, &s_->fontSize);
    case kCssPFontStyle:
      return keyword(p, v, kFontStyles);
    case kCssPFontVariant:
      return keyword(p, v, kFontVariants);
    case kCssPFontWeight:
      return keyword(p, v, kFontWeights);
    case kCssPFontStretch:
      return keyword(p, v, kFontStretches);
    case kCssPLineHeight:
      return keywordOrLength(p, v, kNormal, &s_->length[CssStyle::kLenLineHeight]);
    case kCssPColor:
      return colour(p, ReadColour, v, &s_->color);
    case kCssPContent:
      return keyword(p, v, kNoWords);
    case kCssPCounterIncrement: case kCssPCounterReset:
      return keyword(p, v, kCounters);
    case kCssPClip: case kCssPCursor:
      return keyword(p, v, kAuto);
    case kCssPCaptionSide:
      return keyword(p, v, kCaptionSides);
    case kCssPClear:
      return keyword(p, v, kClears);
    case kCssPDirection:
      return keyword(p, v, kDirections);
    case kCssPDisplay:
      return keyword(p, v, kDisplays);
    case kCssPEmptyCells:
      return keyword(p, v, kEmptyCells);
    case kCssPFloat:
      return keyword(p, v, kFloats);
    case kCssPPosition:
      return keyword(p, v, kPositionKinds);
    case kCssPTableLayout:
      return keyword(p, v, kTableLayouts);
    case kCssPTextAlign:
      return keyword(p, v, kTextAligns);
    case kCssPTextTransform:
      return keyword(p, v, kTransforms);
    case kCssPVisibility:
      return keyword(p, v, kVisibilities);
    case kCssPWhiteSpace:
      return keyword(p, v, kWhiteSpaces);
    case kCssPVerticalAlign:
      return keywordOrLength(p, v, kVerticalAligns, &s_->length[CssStyle::kLenVerticalAlign]);
    case kCssPHeight: return keywordOrLength(p, v, kAuto, &s_->length[CssStyle::kLenHeight]);
    case kCssPWidth: return keywordOrLength(p, v, kAuto, &s_->length[CssStyle::kLenWidth]);
    case kCssPTop: return keywordOrLength(p, v, kAuto, &s_->length[CssStyle::kLenTop]);
    case kCssPRight: return keywordOrLength(p, v, kAuto, &s_->length[CssStyle::kLenRight]);
    case kCssPBottom: return keywordOrLength(p, v, kAuto, &s_->length[CssStyle::kLenBottom]);
    case kCssPLeft: return keywordOrLength(p, v, kAuto, &s_->length[CssStyle::kLenLeft]);
    case kCssPMarkerOffset:
      return keywordOrLength(p, v, kAuto, &s_->length[CssStyle::kLenMarkerOffset]);
    case kCssPLetterSpacing:
      return keywordOrLength(p, v, kLetterSpacings, &s_->length[CssStyle::kLenLetterSpacing]);
    case kCssPWordSpacing:
      // Word spacing shares the letter spacing table, as "normal" is the only keyword of both;
      // only the length slot differs.
      return keywordOrLength(p, v, kLetterSpacings, &s_->length[CssStyle::kLenWordSpacing]);
    case kCssPTextIndent:
      return keywordOrLength(p, v, kNoWords, &s_->length[CssStyle::kLenTextIndent]);
    case kCssPZIndex:
      return zIndex(v);
    case kCssPMargin: case kCssPPadding: case kCssPBorderStyle: case kCssPBorderWidth:
    case kCssPBorderColor:
      return boxShorthand(p, v);
    case kCssPBorder: case kCssPBorderTop: case kCssPBorderRight: case kCssPBorderBottom:
    case kCssPBorderLeft: case kCssPOutline:
      return sideShorthand(p, v);
    case kCssPFontFamily:
      return fontFamily(v);
    case kCssPFont:
      return font(v);
    case kCssPBackground:
      return background(v);
    case kCssPListStyle:
      return listStyle(v);
    case kCssPTextDecoration:
      return textDecoration(v);
    // Properties without a case are not stored, and the caller leaves their set flag alone.
    default:
      return false;
  }
}

// Properties the dispatcher passes over.
bool Skipped(int32_t p) {
  // These names are known to kNames, but a declaration of them is dropped without storing or
  // marking anything. run has no case for them either, so supporting one takes a case there and
  // its removal here. The background shorthand can still set the background position.
  switch (p) {
    case kCssPBackgroundPosition: case kCssPFontSizeAdjust: case kCssPMarks: case kCssPMaxHeight:
    case kCssPMaxWidth: case kCssPMinHeight: case kCssPMinWidth: case kCssPOrphans:
    case kCssPOverflow: case kCssPPage: case kCssPPageBreakAfter: case kCssPPageBreakBefore:
    case kCssPPageBreakInside: case kCssPQuotes: case kCssPSize: case kCssPTextShadow:
    case kCssPUnicodeBidi: case kCssPWidows:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Applies the declarations on top of what the style already holds, without a reset, so for most
// properties the last one written wins and several blocks can be applied in turn. Faulty
// declarations are passed over one by one, and the answer is 1 in every case. The text member
// keeps the block as it came, with its case.
int32_t CssStyle::parseDeclarations(const std::string& block) {
  text = block;
  // ASCII letters in lower case; a byte above 128 and the non-zero byte
  // after it are one double-byte character and stay as they are.
  std::string work = block;
  for (size_t i = 0; i < work.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(work[i]);
    // The second byte of a double-byte character can have the value of a capital letter: in the
    // pair 0x83 0x41 lowering it to 0x61 would make another character. Both bytes are passed over,
    // the second by the increment here.
    if (c > 128 && i + 1 < work.size() && work[i + 1] != 0) {
      ++i;
      continue;
    }
    if (c >= 'A' && c <= 'Z') work[i] = static_cast<char>(c - 'A' + 'a');
  }
  Setters setters(this);
  size_t at = 0;
  while (at < work.size()) {
    size_t end = work.find(';', at);
    // The last declaration needs no semicolon; it runs to the end of the text, and the next start
    // then lies past the end and stops the loop.
    if (end == std::string::npos) end = work.size();
    const std::string field = work.substr(at, end - at);
    at = end + 1;
    // Only the first colon separates name and value, so the value may itself contain colons.
    const size_t colon = field.find(':');
    if (colon == std::string::npos) continue;
    const std::string name = CssTrim(field.substr(0, colon));
    const std::string value = CssTrim(field.substr(colon + 1));
    // A declaration without a name or without a value is ignored, so the setters never get an
    // empty value.
    if (name.empty() || value.empty()) continue;
    const int32_t p = CssPropertyIndex(name);
    if (p < 0 || Skipped(p)) continue;
    // The flag of the property as written is set only when something was stored; for a shorthand
    // this comes on top of the longhands it marked itself. A refused value leaves the flag of an
    // earlier good declaration standing.
    if (setters.run(p, value)) set[p] = 1;
  }
  return 1;
}
