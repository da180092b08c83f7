// The small converters of CSS text: colours, numbers with a unit, lengths
// into twips (a pixel is 15 twips), font sizes, one to four box lengths, and
// VML lengths that a group's coordinate space maps. Every number is read from
// the start of its text with the C library's decimal conversion; conversions
// to integers truncate and saturate at the 32-bit limits unless they say
// they round.
#pragma once

#include <cstdint>
#include <string>

// Unit codes of the value parser (CssParseLength).
enum : int32_t {
  kCssValueNone = 0,
  kCssValueNumber = 3,
  kCssValuePt = 4,
  kCssValuePc = 5,
  kCssValuePx = 6,
  kCssValueMm = 7,
  kCssValueCm = 8,
  kCssValueIn = 9,
  kCssValueEm = 10,
  kCssValueEx = 11,
  kCssValuePercent = 12,
};

// Unit codes of the box parser (CssParseBoxLength).
enum : int32_t {
  kCssBoxNone = 0,
  kCssBoxNumber = 5,
  kCssBoxPt = 6,
  kCssBoxPc = 7,
  kCssBoxPx = 8,
  kCssBoxMm = 9,
  kCssBoxCm = 10,
  kCssBoxIn = 11,
  kCssBoxEm = 12,
  kCssBoxEx = 13,
  kCssBoxPercent = 14,
};

// Unit numbers of CssParseLengthUnit.
enum : int32_t {
  kCssUnitNumber = 0,
  kCssUnitPt = 1,
  kCssUnitPc = 2,
  kCssUnitPx = 3,
  kCssUnitMm = 4,
  kCssUnitCm = 5,
  kCssUnitIn = 6,
  kCssUnitEm = 7,
  kCssUnitEx = 8,
  kCssUnitPercent = 9,
  kCssUnitOther = 11,
  kCssUnitEmpty = 12,
};

// "#rgb", "#rrggbb", "windowtext", six bare hex digits or a colour name
// into 0x00BBGGRR; false (out untouched) for anything else.
bool CssParseColor(const std::string& text, uint32_t* out);
// The unit code of a number with a unit (kCssValue*), or -1; the number
// goes to *value only with a code other than -1 (else 0).
int32_t CssParseLength(const std::string& text, double* value);
// The same with the box parser's codes (kCssBox*).
int32_t CssParseBoxLength(const std::string& text, double* value);

// A length resolved as far as it goes without its context.
struct CssLength {
  enum : int32_t { kInvalid = -1, kNumber = 0, kTwips = 1, kPercent = 2, kEm = 3 };
  int32_t kind = kInvalid;
  double value = 0;
  void parse(const std::string& text);
  // Twips, rounded half away from zero: a number counts as pixels, a
  // percentage as its negation (0 when below 0), em as the font size times.
  int32_t toTwips(int32_t fontSize) const;
};

// One to four lengths as the box shorthands give them.
struct CssBoxLengths {
  CssLength top, right, bottom, left;
  // The number of valid lengths read (0 to 4); none stores nothing.
  int32_t parse(const std::string& text);
};

// Twips of a length by its last two characters; whole pixels, and anything
// without a unit it knows (a percentage too) is read as pixels.
int32_t CssLengthToTwips(const std::string& text);
// Twips of a font size: the lengths above, percentages of 16 pixels, em and
// ex, the seven size keywords, else pixels; below 1 the view's default size.
int32_t CssFontSizeToTwips(const std::string& text);

// A VML group's coordinate space: its origin and size, and its extent in
// twips.
struct CssVmlGroup {
  double originX = 0, originY = 0, sizeX = 1000, sizeY = 1000;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};
// Format property indices the VML lengths know.
enum : int32_t {
  kCssFormatHeight = 31,
  kCssFormatLeft = 32,
  kCssFormatMargin = 35,
  kCssFormatMarginLeft = 37,
  kCssFormatMarginTop = 39,
  kCssFormatTop = 50,
  kCssFormatWidth = 55,
};
// Twips of a VML length; a bare number inside a group (non-null) is in the
// group's coordinate space, by the property it sets.
int32_t CssVmlLengthToTwips(const std::string& text, int32_t property, const CssVmlGroup* group);

// A number and its unit number (kCssUnit*); numeric: the text starts with a
// number; clean: nothing follows the unit.
double CssParseLengthUnit(const std::string& text, bool* numeric, int32_t* unit, bool* clean);
// Twips of a value in a unit number, truncated.
int32_t CssUnitToTwips(double value, int32_t unit);
// Up to four lengths of a box shorthand into twips per side; the number of
// lengths read.
int32_t CssParseBoxTwips(const std::string& text, int32_t* top, int32_t* right, int32_t* bottom,
                         int32_t* left);

// The text without the white space (space, tab, CR, LF, FF, VT) at its ends.
std::string CssTrim(const std::string& s);
