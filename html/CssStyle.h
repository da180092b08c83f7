// The parsed form of one CSS declaration block: for each CSS 2 property
// whether the block set it, a value code and, where the property takes one,
// its number, colour, URL or list of names. Lengths are kept as written (the
// number in the unit its code names); only the resolution operations turn
// them into twips.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Property indices: the position of the name in alphabetical order.
enum CssPropertyId : int32_t {
  kCssPBackground, kCssPBackgroundAttachment, kCssPBackgroundColor, kCssPBackgroundImage,
  kCssPBackgroundPosition, kCssPBackgroundRepeat, kCssPBorder, kCssPBorderBottom,
  kCssPBorderBottomColor, kCssPBorderBottomStyle, kCssPBorderBottomWidth, kCssPBorderCollapse,
  kCssPBorderColor, kCssPBorderLeft, kCssPBorderLeftColor, kCssPBorderLeftStyle,
  kCssPBorderLeftWidth, kCssPBorderRight, kCssPBorderRightColor, kCssPBorderRightStyle,
  kCssPBorderRightWidth, kCssPBorderSpacing, kCssPBorderStyle, kCssPBorderTop,
  kCssPBorderTopColor, kCssPBorderTopStyle, kCssPBorderTopWidth, kCssPBorderWidth, kCssPBottom,
  kCssPCaptionSide, kCssPClear, kCssPClip, kCssPColor, kCssPContent, kCssPCounterIncrement,
  kCssPCounterReset, kCssPCursor, kCssPDirection, kCssPDisplay, kCssPEmptyCells, kCssPFloat,
  kCssPFont, kCssPFontFamily, kCssPFontSize, kCssPFontSizeAdjust, kCssPFontStretch,
  kCssPFontStyle, kCssPFontVariant, kCssPFontWeight, kCssPHeight, kCssPLeft, kCssPLetterSpacing,
  kCssPLineHeight, kCssPListStyle, kCssPListStyleImage, kCssPListStylePosition,
  kCssPListStyleType, kCssPMargin, kCssPMarginBottom, kCssPMarginLeft, kCssPMarginRight,
  kCssPMarginTop, kCssPMarkerOffset, kCssPMarks, kCssPMaxHeight, kCssPMaxWidth, kCssPMinHeight,
  kCssPMinWidth, kCssPOrphans, kCssPOutline, kCssPOutlineColor, kCssPOutlineStyle,
  kCssPOutlineWidth, kCssPOverflow, kCssPPadding, kCssPPaddingBottom, kCssPPaddingLeft,
  kCssPPaddingRight, kCssPPaddingTop, kCssPPage, kCssPPageBreakAfter, kCssPPageBreakBefore,
  kCssPPageBreakInside, kCssPPosition, kCssPQuotes, kCssPRight, kCssPSize, kCssPTableLayout,
  kCssPTextAlign, kCssPTextDecoration, kCssPTextIndent, kCssPTextShadow, kCssPTextTransform,
  kCssPTop, kCssPUnicodeBidi, kCssPVerticalAlign, kCssPVisibility, kCssPWhiteSpace, kCssPWidows,
  kCssPWidth, kCssPWordSpacing, kCssPZIndex,
  kCssPropertyTotal
};
static_assert(kCssPropertyTotal == 102, "CSS 2 has 102 properties");

// Value codes shared by all properties (-1 from a reader: not recognised).
enum CssValueCode : int16_t {
  kCssVInherit = 0, kCssVNone = 1, kCssVColour = 2, kCssVNumber = 3,
  kCssVPt = 4, kCssVPc = 5, kCssVPx = 6, kCssVMm = 7, kCssVCm = 8, kCssVIn = 9, kCssVEm = 10,
  kCssVEx = 11, kCssVPercent = 12,
  kCssVCollapse = 13, kCssVSeparate = 14, kCssVTop = 15, kCssVBottom = 16, kCssVLeft = 17,
  kCssVRight = 18, kCssVAuto = 19, kCssVBoth = 20, kCssVLtr = 21, kCssVRtl = 22,
  kCssVInline = 23, kCssVBlock = 24, kCssVShow = 25, kCssVHide = 26, kCssVNormal = 27,
  kCssVStatic = 28, kCssVRelative = 29, kCssVAbsolute = 30, kCssVFixed = 31, kCssVCenter = 32,
  kCssVJustify = 33, kCssVDecoration = 34, kCssVCapitalize = 35, kCssVUppercase = 36,
  kCssVLowercase = 37, kCssVBaseline = 38, kCssVSub = 39, kCssVSuper = 40, kCssVTextTop = 41,
  kCssVMiddle = 42, kCssVTextBottom = 43, kCssVVisible = 44, kCssVHidden = 45, kCssVPre = 46,
  kCssVNowrap = 47, kCssVDotted = 48, kCssVDashed = 49, kCssVSolid = 50, kCssVDouble = 51,
  kCssVGroove = 52, kCssVRidge = 53, kCssVInset = 54, kCssVOutset = 55, kCssVDotDotDash = 56,
  kCssVThin = 57, kCssVMedium = 58, kCssVThick = 59, kCssVXxSmall = 60, kCssVXSmall = 61,
  kCssVSmall = 62, kCssVLarge = 63, kCssVXLarge = 64, kCssVXxLarge = 65, kCssVLarger = 66,
  kCssVSmaller = 67, kCssVWider = 68, kCssVNarrower = 69, kCssVUltraCondensed = 70,
  kCssVExtraCondensed = 71, kCssVCondensed = 72, kCssVSemiCondensed = 73,
  kCssVSemiExpanded = 74, kCssVExpanded = 75, kCssVExtraExpanded = 76, kCssVUltraExpanded = 77,
  kCssVSmallCaps = 78, kCssVItalic = 79, kCssVOblique = 80, kCssVBold = 81, kCssVBolder = 82,
  kCssVLighter = 83, kCssVWeight100 = 84, kCssVWeight900 = 92,
  kCssVDisc = 93, kCssVKatakanaIroha = 112,
  kCssVUrl = 113, kCssVInside = 114, kCssVOutside = 115, kCssVInvert = 116,
  kCssVTransparent = 117, kCssVRepeat = 118, kCssVRepeatX = 119, kCssVRepeatY = 120,
  kCssVNoRepeat = 121, kCssVScroll = 122, kCssVFamilies = 128,
  kCssVContentInitial = 135, kCssVListPositionInitial = 136,
};

// The index of a property name (compared as it is, case and all), or -1.
// "mso-hansi-font-family" names font-family too.
int32_t CssPropertyIndex(const std::string& name);

// Twips of a length in one of the absolute units (codes 3 to 9), or -1.
int32_t CssLengthCodeToTwips(int32_t code, double value);

// The "no length" answer of widthTwips and heightTwips.
constexpr int32_t kCssNoLength = -999999;

class CssStyle {
 public:
  // Slots of the twelve lengths.
  enum : int32_t {
    kLenHeight, kLenWidth, kLenTop, kLenRight, kLenLeft, kLenBottom, kLenLetterSpacing,
    kLenLineHeight, kLenMarkerOffset, kLenTextIndent, kLenVerticalAlign, kLenWordSpacing,
    kLenCount
  };
  // Sides of the border arrays, and of the padding and margin arrays.
  enum : int32_t { kBorderLeft, kBorderTop, kBorderRight, kBorderBottom };
  enum : int32_t { kBoxTop, kBoxRight, kBoxBottom, kBoxLeft };
  // Text decoration bits.
  enum : uint8_t { kUnderline = 1, kOverline = 2, kLineThrough = 4, kBlink = 8 };

  CssStyle();
  virtual ~CssStyle();
  CssStyle(const CssStyle&) = default;
  CssStyle& operator=(const CssStyle&) = default;

  // Clears every set flag and writes the initial codes and values.
  void reset();
  // Fills the record from a declaration block (later declarations overwrite
  // earlier ones; set flags stay set). Always 1.
  int32_t parseDeclarations(const std::string& text);

  int32_t fontSizeTwips() const;
  // Twips, a negative number for a percentage, or kCssNoLength.
  int32_t widthTwips() const;
  int32_t heightTwips() const;

  uint8_t set[kCssPropertyTotal];
  int16_t code[kCssPropertyTotal];
  std::string text;  // the block as given
  double length[kLenCount];
  int32_t zIndex = 0;
  double borderSpacing = 0;
  std::string content;
  double minHeight = 0, orphans = 0, widows = 0;
  uint32_t color = 0;  // 0x00BBGGRR
  uint8_t decoration = 0;
  uint32_t borderColor[4];  // left, top, right, bottom
  double borderWidth[4];
  std::vector<std::string> families;
  double fontSize = 0;
  std::string listStyleImage;
  uint32_t outlineColor = 0;
  double outlineWidth = 0;
  double padding[4];  // top, right, bottom, left
  double margin[4];
  uint32_t backgroundColor = 0;
  std::string backgroundImage;
  double backgroundPosition = 0;
  const CssStyle* parent = nullptr;  // not owned

 private:
  int32_t boxTwips(int32_t property, int32_t slot) const;
};
