/*
 * Copies, compares and merges character-formatting records. Some operations take the whole record,
 * while the masked ones work on the attributes named by the bits of a mask. narrowCommonMask
 * shrinks such a mask as records differ, and applyMasked writes the attributes a mask names;
 * applyChange runs applyMasked and then puts some fields back. The shadow reference word is shared
 * by all records, so an earlier comparison can affect a later one.
 */
#include "kwp/base/KwpCharProps.h"

#include <cstring>

#include "common/geometry/KrHsl.h"
#include "kwp/base/KwpCharChange.h"

namespace {

// One word for the engine: the model runs on the engine thread only.
uint16_t g_shadowReference = 0;

inline bool bit(KwpCharMask m, int b) { return (m & (1u << b)) != 0; }

// `which` may hold several bits: 0x0300 copies the whole shadow variant and leaves the other bits
// of dst alone.
inline uint16_t copyBit(uint16_t dst, uint16_t src, uint16_t which) {
  return static_cast<uint16_t>((dst & ~which) | (src & which));
}

uint32_t lighten(uint32_t colour) { return KrLightenHalfway(colour); }

}  // namespace

uint16_t& KwpCharShadowReference() { return g_shadowReference; }

// The memset also clears the reserved gaps, which copy() never writes, so it has to come before
// the defaults. Sizes count 20 to a point, so 200 is 10 points. 0xFFFFFFFF in both saved colours
// means that nothing is saved.
void KwpCharProps::reset() {
  std::memset(static_cast<void*>(this), 0, sizeof(*this));
  size = 200;
  altSize = 200;
  backColour = 0x00FFFFFF;
  underlineColour = 0xFFFFFFFF;
  savedTextColour = 0xFFFFFFFF;
  savedBackColour = 0xFFFFFFFF;
}

// The fields are listed by hand, so a new one has to be added here and in equalsFrom(), or copies
// would lose it and differing records would compare equal. The saved colours are copied although
// equality ignores them.
void KwpCharProps::copy(const KwpCharProps& f) {
  kind = f.kind;
  kindFlags = f.kindFlags;
  eastAsianFont = f.eastAsianFont;
  latinFont = f.latinFont;
  size = f.size;
  altSize = f.altSize;
  style = f.style;
  widthScale = f.widthScale;
  widthScale2 = f.widthScale2;
  attrA = f.attrA;
  attrB = f.attrB;
  spacing = f.spacing;
  signedAttr = f.signedAttr;
  charStyleId = f.charStyleId;
  textColour = f.textColour;
  backColour = f.backColour;
  hasBackColour = f.hasBackColour;
  savedTextColour = f.savedTextColour;
  savedBackColour = f.savedBackColour;
  attrC = f.attrC;
  attrD = f.attrD;
  fitTextWidth = f.fitTextWidth;
  fitTextId = f.fitTextId;
  underlineStyle = f.underlineStyle;
  underlineColour = f.underlineColour;
  strikeKind = f.strikeKind;
  emphasisKind = f.emphasisKind;
  attrE = f.attrE;
  extFlags = f.extFlags;
  extFlags2 = f.extFlags2;
}

// Reads both flag bytes and reserved4 as one word, which relies on their lying together at offsets
// 72 to 75. The value depends on the byte order, so use it only against another extWord().
uint32_t KwpCharProps::extWord() const {
  uint32_t w;
  std::memcpy(&w, &extFlags, sizeof(w));
  return w;
}

bool KwpCharProps::equalsFrom(const KwpCharProps& o, bool fonts) const {
  if (fonts && (eastAsianFont != o.eastAsianFont || latinFont != o.latinFont)) return false;
  return kind == o.kind && kindFlags == o.kindFlags && size == o.size && altSize == o.altSize &&
         style == o.style && widthScale == o.widthScale && widthScale2 == o.widthScale2 &&
         attrA == o.attrA && attrB == o.attrB && spacing == o.spacing &&
         signedAttr == o.signedAttr && charStyleId == o.charStyleId && textColour == o.textColour &&
         backColour == o.backColour && hasBackColour == o.hasBackColour && attrC == o.attrC &&
         attrD == o.attrD && fitTextWidth == o.fitTextWidth && fitTextId == o.fitTextId &&
         underlineStyle == o.underlineStyle && underlineColour == o.underlineColour &&
         strikeKind == o.strikeKind && emphasisKind == o.emphasisKind && attrE == o.attrE &&
         extWord() == o.extWord();
}

bool KwpCharProps::equals(const KwpCharProps& other) const { return equalsFrom(other, true); }

bool KwpCharProps::equalsIgnoringFonts(const KwpCharProps& other) const {
  return equalsFrom(other, false);
}

// Bits are only ever cleared, so calls for one record after another leave what they have in
// common. The call can also rewrite the shadow bits of this record's own style.
int KwpCharProps::narrowCommonMask(const KwpCharProps& o, KwpCharMask* mask) {
  if (mask == nullptr) return -1;
  KwpCharMask m = *mask;
  auto clearIf = [&m](bool differs, int b) {
    if (differs) m &= ~(1u << b);
  };
  clearIf(eastAsianFont != o.eastAsianFont, 0);
  clearIf(latinFont != o.latinFont, 1);
  clearIf(size != o.size, 2);
  clearIf(altSize != o.altSize, 3);
  uint16_t x = static_cast<uint16_t>(style ^ o.style);
  // Superscript and subscript belong to bit 14, so a difference in them alone skips this block and
  // keeps bit 4. With styles 0xC000 and 0x8000, x is 0x4000: bits 4 and 6 go, while bold, bit 5,
  // stays.
  if ((x & ~0x0003) != 0) {
    m &= ~(1u << 4);
    clearIf(x & 0x8000, 5);
    clearIf(x & 0x4000, 6);
    clearIf(x & 0x2000, 7);
    clearIf(x & 0x1000, 8);
    clearIf(x & 0x0040, 10);
    clearIf(x & 0x0008, 22);
    clearIf(x & 0x0004, 23);
    clearIf(x & 0x0080, 9);
    clearIf(x & 0x0800, 11);
    if (o.style & kKwpStyleShadow) {
      uint16_t& ref = KwpCharShadowReference();
      // The first shadowed record sets the reference: 0x0900 is stored, and both tests below then
      // find no difference. Later calls compare with that stored word, not with this record's
      // style.
      if (ref == 0) {
        ref = o.style & 0x0F00;
        style = static_cast<uint16_t>((style & ~0x0F00) | ref);
      }
      clearIf((ref & 0x0400) != (o.style & 0x0400), 12);
      clearIf((ref & 0x0300) != (o.style & 0x0300), 13);
    }
  }
  clearIf(x & 0x0003, 14);
  clearIf(spacing != o.spacing, 24);
  clearIf(widthScale != o.widthScale, 15);
  clearIf(textColour != o.textColour, 17);
  clearIf(backColour != o.backColour, 18);
  clearIf(hasBackColour != o.hasBackColour, 19);
  clearIf(underlineColour != o.underlineColour, 25);
  clearIf(charStyleId != o.charStyleId, 20);
  clearIf(signedAttr != o.signedAttr, 21);
  *mask = m;
  return (m & kKwpCharMaskAll) != 0 ? 1 : -1;
}

namespace {

// A step first rounds down to a whole point: 210 grows to 220 and shrinks to 180. Shrinking stops
// at 20, one point. With step 0, a source size of 0 counts as unset and gives 200.
int32_t steppedSize(int32_t current, int32_t fromSource, int step) {
  if (step == 0) return fromSource != 0 ? fromSource : 200;
  if (step == 1) return (current / 20 + 1) * 20;
  return current / 20 > 1 ? (current / 20 - 1) * 20 : 20;
}

}  // namespace

void KwpCharProps::applyMasked(const KwpCharProps& s, KwpCharMask m, int step) {
  if (bit(m, 0)) {
    eastAsianFont = s.eastAsianFont;
    latinFont = s.eastAsianFont;
  }
  // Tested after bit 0, which sets both fonts from the East Asian one, so that the source's Latin
  // font wins when both bits are given.
  if (bit(m, 1)) latinFont = s.latinFont;
  if (bit(m, 2)) {
    size = static_cast<uint16_t>(steppedSize(size, s.size, step));
    // A copied size takes altSize with it unless bit 3 then sets it separately; a stepped size
    // leaves altSize alone.
    if (step == 0) altSize = size;
  }
  if (bit(m, 3)) altSize = static_cast<uint16_t>(steppedSize(altSize, s.altSize, step));

  uint16_t st = style;
  // Bit 4 with a source that has no style beyond superscript or subscript clears the other style
  // bits at once. Otherwise each attribute needs its own mask bit.
  if (bit(m, 4) && (s.style & ~0x0003) == 0) {
    st &= 0x0003;
  } else {
    static const struct {
      int maskBit;
      uint16_t styleBits;
    } kCopies[] = {{5, kKwpStyleBold},      {6, kKwpStyleItalic},     {7, kKwpStyleUnderline},
                   {8, kKwpStyleStrike},    {9, kKwpStyleOutline},    {10, kKwpStyleBit6},
                   {11, kKwpStyleShadow},   {12, kKwpStyleShadowSub}, {13, kKwpStyleShadowVariant},
                   {22, kKwpStyleEmbossed}, {23, kKwpStyleEngraved}};
    for (const auto& c : kCopies) {
      if (bit(m, c.maskBit)) st = copyBit(st, s.style, c.styleBits);
    }
    if (bit(m, 7)) {
      underlineStyle = (s.style & kKwpStyleUnderline) ? s.underlineStyle : 0;
      if (bit(m, 25)) underlineColour = s.underlineColour;
    }
    if (bit(m, 8)) strikeKind = (s.style & kKwpStyleStrike) ? s.strikeKind : 0;
    // Embossed and engraved exclude each other. If the record is engraved and only bit 22 brings
    // in embossed, st holds 0x000C here and engraved is dropped, leaving 0x0008.
    if ((st & kKwpStyleEmbossed) && (st & kKwpStyleEngraved)) {
      st &= (s.style & kKwpStyleEmbossed) ? ~kKwpStyleEngraved : ~kKwpStyleEmbossed;
    }
  }
  if (bit(m, 14)) st = copyBit(st, s.style, 0x0003);
  style = st;

  if (bit(m, 24)) spacing = s.spacing;
  if (bit(m, 15)) {
    widthScale = s.widthScale;
    widthScale2 = static_cast<uint16_t>(s.widthScale);
  }
  if (bit(m, 17)) textColour = s.textColour;
  if (bit(m, 19)) hasBackColour = s.hasBackColour;
  if (bit(m, 18)) backColour = s.backColour;
  if (bit(m, 20)) charStyleId = s.charStyleId;
  if (bit(m, 21)) signedAttr = s.signedAttr;
  auto copyExt = [&](int maskBit, uint8_t flag) {
    if (bit(m, maskBit)) extFlags = static_cast<uint8_t>((extFlags & ~flag) | (s.extFlags & flag));
  };
  copyExt(28, kKwpExtSmallCaps);
  copyExt(29, kKwpExtAllCaps);
  copyExt(26, kKwpExtRightToLeft);
  copyExt(27, kKwpExtSpacingGiven);
}

void KwpCharProps::applyChange(const KwpCharChange& change) {
  const KwpCharProps& s = change.props;
  KwpCharMask m = change.mask;
  // As applyMasked with step 0, except for underline, strike, the underline
  // colour and the extended flags.
  uint8_t keepExt = extFlags;
  uint16_t keepUnderline = underlineStyle;
  uint32_t keepUnderlineColour = underlineColour;
  uint8_t keepStrike = strikeKind;
  // Bit 25 is held back because applyMasked takes the underline colour only together with bit 7;
  // here it counts by itself.
  applyMasked(s, m & ~(1u << 25), 0);
  underlineStyle = keepUnderline;
  underlineColour = keepUnderlineColour;
  strikeKind = bit(m, 8) ? s.strikeKind : keepStrike;
  if (bit(m, 25)) underlineColour = s.underlineColour;
  extFlags = keepExt;
}

bool KwpCharProps::matchesFindFormat(const KwpCharProps& candidate) {
  if ((style & candidate.style) == style) return true;
  uint32_t mine = extWord(), theirs = candidate.extWord();
  if ((mine & theirs) == mine) return true;
  uint16_t& ref = KwpCharShadowReference();
  if ((candidate.style & kKwpStyleShadow) && ref == 0) {
    ref = candidate.style & 0x0F00;
    style = static_cast<uint16_t>((style & ~0x0F00) | ref);
  }
  return false;
}

void KwpCharProps::dimColours() {
  // A second call must not save the already lightened colours as the originals.
  if (savedTextColour != 0xFFFFFFFFu || savedBackColour != 0xFFFFFFFFu) return;
  savedTextColour = textColour;
  textColour = lighten(textColour);
  savedBackColour = backColour;
  backColour = lighten(backColour);
}

void KwpCharProps::restoreColours() {
  if (savedTextColour == 0xFFFFFFFFu) return;
  textColour = savedTextColour;
  backColour = savedBackColour;
  // Marks the record as not dimmed, so that dimColours() can work again.
  savedTextColour = 0xFFFFFFFFu;
  savedBackColour = 0xFFFFFFFFu;
}

// Takes one 16-bit unit, so surrogates answer false. Hangul U+AC00 answers true, Hiragana U+3042
// false.
bool KwpCharProps::usesEastAsianFont(uint16_t c) {
  return (c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0x4E00 && c <= 0x9FAF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0xF900 && c <= 0xFAFF);
}
