// KwpCharProps: the 76-byte character-property record. Records are pooled
// (KwpCharPropsPool) and compared field by field, with the unnamed gaps made
// explicit reserved fields that are always zero: every record starts from
// reset(), and copy() never writes the gaps. The same record serves as the
// caret's current formatting, the character part of a style or numbering
// level and the search format of find and replace.
#pragma once

#include <cstddef>
#include <cstdint>

// Names attributes of a record, bits 0-29 (0x3FFFFFFF all).
typedef uint32_t KwpCharMask;
constexpr KwpCharMask kKwpCharMaskAll = 0x3FFFFFFFu;

// Style bits (`style`).
enum : uint16_t {
  kKwpStyleSuperscript = 0x0001,
  kKwpStyleSubscript = 0x0002,
  kKwpStyleEngraved = 0x0004,
  kKwpStyleEmbossed = 0x0008,
  kKwpStyleBit6 = 0x0040,
  kKwpStyleOutline = 0x0080,
  kKwpStyleShadowVariant = 0x0300,
  kKwpStyleShadowSub = 0x0400,
  kKwpStyleShadow = 0x0800,
  kKwpStyleStrike = 0x1000,
  kKwpStyleUnderline = 0x2000,
  kKwpStyleItalic = 0x4000,
  kKwpStyleBold = 0x8000,
};

// extFlags bits.
enum : uint8_t {
  kKwpExtSmallCaps = 0x01,
  kKwpExtAllCaps = 0x02,
  kKwpExtRightToLeft = 0x04,
  // The run gives its colour itself: link text keeps it, black included.
  kKwpExtColourGiven = 0x08,
  kKwpExtSpacingGiven = 0x20,
  kKwpExtAutoColour = 0x40,
  kKwpExtFitText = 0x80,
};

// extFlags2 bits.
enum : uint8_t {
  kKwpExt2Emphasis = 0x01,
  // The run says itself that it has no underline: marked text (a link's)
  // draws no marker line then, only what the style word says.
  kKwpExt2NoUnderline = 0x02,
};

// The flags of a line break (code 11, kind 0) after which text starts
// below the objects it wraps round (a text-wrapping break).
constexpr uint8_t kKwpBreakClearsWrap = 16;

class KwpCharChange;

// The engine-wide shadow reference word consulted by narrowCommonMask and
// matchesFindFormat (0 until the first shadowed record sets it).
uint16_t& KwpCharShadowReference();

class KwpCharProps {
 public:
  KwpCharProps() { reset(); }
  ~KwpCharProps() = default;
  KwpCharProps(const KwpCharProps& other) {
    reset();
    copy(other);
  }
  KwpCharProps& operator=(const KwpCharProps& other) {
    copy(other);
    return *this;
  }

  // Zero-fills all 76 bytes, then sets the defaults.
  void reset();
  // Field by field; the gaps of this record keep their zero contents.
  void copy(const KwpCharProps& from);
  // Every field but the saved colours.
  bool equals(const KwpCharProps& other) const;
  bool equalsIgnoringFonts(const KwpCharProps& other) const;
  // Clears from the mask what differs; 1 while any of bits 0-29 remain, else -1.
  int narrowCommonMask(const KwpCharProps& other, KwpCharMask* mask);
  // step 0 copies sizes, 1 enlarges and 2 shrinks them by one point.
  void applyMasked(const KwpCharProps& source, KwpCharMask mask, int step);
  void applyChange(const KwpCharChange& change);
  bool matchesFindFormat(const KwpCharProps& candidate);
  void dimColours();
  void restoreColours();

  // Marked text (kind 4 without flag 0x10, a link's text) draws a marker
  // line below it, unless the run itself took its underline away.
  bool drawsMarkerLine() const {
    return kind == 4 && (kindFlags & 0x10) == 0 && (extFlags2 & kKwpExt2NoUnderline) == 0;
  }

  // Whether a character code takes the East Asian font.
  static bool usesEastAsianFont(uint16_t code);

  // Fields in stored order; reserved fields are the record's padding.
  uint8_t kind;
  uint8_t kindFlags;
  uint16_t eastAsianFont;
  uint16_t latinFont;
  uint16_t size;
  uint16_t altSize;
  uint16_t style;
  int16_t widthScale;
  uint16_t widthScale2;
  uint8_t attrA;
  uint8_t attrB;
  uint8_t reserved0[2];
  int32_t spacing;
  int16_t signedAttr;
  uint16_t charStyleId;
  uint32_t textColour;
  uint32_t backColour;
  uint8_t hasBackColour;
  uint8_t reserved1[3];
  uint32_t savedTextColour;
  uint32_t savedBackColour;
  uint8_t attrC;
  uint8_t attrD;
  uint8_t reserved2[2];
  int32_t fitTextWidth;
  int32_t fitTextId;
  uint16_t underlineStyle;
  uint8_t reserved3[2];
  uint32_t underlineColour;
  uint8_t strikeKind;
  uint8_t emphasisKind;
  uint16_t attrE;
  uint8_t extFlags;
  uint8_t extFlags2;
  uint8_t reserved4[2];  // compared together with the two flag bytes

 private:
  bool equalsFrom(const KwpCharProps& other, bool fonts) const;
  uint32_t extWord() const;
};

static_assert(sizeof(KwpCharProps) == 76, "character record is 76 bytes");
static_assert(offsetof(KwpCharProps, eastAsianFont) == 2, "layout");
static_assert(offsetof(KwpCharProps, style) == 10, "layout");
static_assert(offsetof(KwpCharProps, attrA) == 16, "layout");
static_assert(offsetof(KwpCharProps, spacing) == 20, "layout");
static_assert(offsetof(KwpCharProps, textColour) == 28, "layout");
static_assert(offsetof(KwpCharProps, hasBackColour) == 36, "layout");
static_assert(offsetof(KwpCharProps, savedTextColour) == 40, "layout");
static_assert(offsetof(KwpCharProps, attrC) == 48, "layout");
static_assert(offsetof(KwpCharProps, fitTextWidth) == 52, "layout");
static_assert(offsetof(KwpCharProps, underlineStyle) == 60, "layout");
static_assert(offsetof(KwpCharProps, underlineColour) == 64, "layout");
static_assert(offsetof(KwpCharProps, strikeKind) == 68, "layout");
static_assert(offsetof(KwpCharProps, attrE) == 70, "layout");
static_assert(offsetof(KwpCharProps, extFlags) == 72, "layout");
static_assert(offsetof(KwpCharProps, reserved4) == 74, "layout");
