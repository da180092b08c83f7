/*
 * Holds the property records of a style with the masks saying which attributes count, and lets one
 * style take over attributes of another. copy replaces everything including the id, while
 * mergeFrom moves just the attributes named by the source's masks and adds their bits to this
 * style's. The numbering definition is owned: copy duplicates it, setNumbering takes over the
 * caller's object.
 */
#include "kwp/model/styles/KwpStyle.h"

#include <cstring>
#include <new>

#include "common/context/KrHeap.h"
#include "kwp/model/styles/KwpNumbering.h"

namespace {

// Numbering definitions of styles live on the engine heap.
KwpNumbering* newNumbering() {
  try {
    return new KwpNumbering();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void deleteNumbering(KwpNumbering* numbering) { delete numbering; }

void copyStyleBits(uint16_t& to, uint16_t from, uint16_t bits) {
  // With to = 5, from = 2 and bits = 3 the result is 4 | 2 = 6: bit 2 stays, bits 0 and 1 come
  // from the source.
  to = static_cast<uint16_t>((to & ~bits) | (from & bits));
}

}  // namespace

KwpStyle::KwpStyle()
    : id(1),
      kindByte(0),
      basedOn(1),
      nextStyle(1),
      flagByte(0),
      m_pNumbering(nullptr),
      numberingByte(0),
      charMask(0),
      paraMask(0) {
  // Needs m_pNumbering to be null already, since the reset deletes what it points to.
  resetToStandard();
}

KwpStyle::~KwpStyle() {
  deleteNumbering(m_pNumbering);
  m_pNumbering = nullptr;
}

void KwpStyle::resetToStandard() {
  id = 1;
  name = "Standard";
  kindByte = 0;
  eastAsianFace = KrString();
  latinFace = KrString();
  basedOn = 1;
  nextStyle = 1;
  flagByte = 0;
  deleteNumbering(m_pNumbering);
  m_pNumbering = nullptr;
  numberingByte = 0;
  charProps().reset();
  charMask = kKwpCharMaskAll;
  paraProps().reset();
  // Bits 0 to 19; the right-to-left bit 20 stays undefined.
  paraMask = kKwpParaMaskStyle;
}

void KwpStyle::setNumbering(KwpNumbering* numbering) {
  if (numbering == m_pNumbering) return;
  deleteNumbering(m_pNumbering);
  m_pNumbering = numbering;
}

void KwpStyle::copy(const KwpStyle& s) {
  if (&s == this) return;
  id = s.id;
  name = s.name;
  kindByte = s.kindByte;
  flagByte = s.flagByte;
  eastAsianFace = s.eastAsianFace;
  latinFace = s.latinFace;
  basedOn = s.basedOn;
  nextStyle = s.nextStyle;
  charProps().copy(s.charProps());
  charMask = s.charMask;
  paraProps().copy(s.paraProps());
  paraMask = s.paraMask;
  if (s.m_pNumbering == nullptr) {
    deleteNumbering(m_pNumbering);
    m_pNumbering = nullptr;
  } else {
    if (m_pNumbering == nullptr) m_pNumbering = newNumbering();
    // An existing definition is refilled rather than replaced, so a pointer got from numbering()
    // stays valid. If none could be allocated, the style ends without numbering.
    if (m_pNumbering != nullptr) m_pNumbering->copy(*s.m_pNumbering);
  }
  numberingByte = s.numberingByte;
}

bool KwpStyle::mergeFrom(const KwpStyle* source) {
  if (source == nullptr) return false;
  // Id, name, links, face names and numbering stay this style's own.
  const KwpCharProps& sc = source->charProps();
  KwpCharProps& c = charProps();
  const KwpCharMask cm = source->charMask;
  auto has = [cm](int bit) { return (cm & (1u << bit)) != 0; };
  // Order matters here: bit 0 sets both fonts and bit 1 then the Latin one, and likewise bits 2
  // and 3 for the sizes. A size of 0 becomes 200.
  if (has(0)) c.eastAsianFont = c.latinFont = sc.eastAsianFont;
  if (has(1)) c.latinFont = sc.latinFont;
  if (has(2)) c.size = c.altSize = sc.size != 0 ? sc.size : 200;
  if (has(3)) c.altSize = sc.altSize != 0 ? sc.altSize : 200;
  static const struct {
    int bit;
    uint16_t styleBits;
  } kStyleBits[] = {{5, kKwpStyleBold},           {6, kKwpStyleItalic},
                    {9, kKwpStyleOutline},        {10, kKwpStyleBit6},
                    {11, kKwpStyleShadow},        {12, kKwpStyleShadowSub},
                    {13, kKwpStyleShadowVariant}, {14, kKwpStyleSuperscript | kKwpStyleSubscript},
                    {22, kKwpStyleEmbossed},      {23, kKwpStyleEngraved}};
  for (const auto& e : kStyleBits) {
    // Superscript and subscript share bit 14 and move together, so a source with superscript alone
    // also clears subscript here.
    if (has(e.bit)) copyStyleBits(c.style, sc.style, e.styleBits);
  }
  if (has(7)) {
    copyStyleBits(c.style, sc.style, kKwpStyleUnderline);
    c.underlineStyle = sc.underlineStyle;
    // A source without underline also resets the colour; bit 25 is handled afterwards, so a colour
    // it names still wins.
    if ((sc.style & kKwpStyleUnderline) == 0) c.underlineColour = 0xFFFFFFFFu;
  }
  if (has(25)) c.underlineColour = sc.underlineColour;
  if (has(8)) {
    // Only a single strike-through is a strike bit; other kinds live in
    // strikeKind alone.
    bool single = (sc.style & kKwpStyleStrike) != 0 && sc.strikeKind == 0;
    c.style =
        static_cast<uint16_t>(single ? (c.style | kKwpStyleStrike) : (c.style & ~kKwpStyleStrike));
    c.strikeKind = sc.strikeKind;
  }
  if (has(15)) {
    c.widthScale = sc.widthScale;
    c.widthScale2 = static_cast<uint16_t>(sc.widthScale);
  }
  if (has(17)) c.textColour = sc.textColour;
  if (has(18)) c.backColour = sc.backColour;
  if (has(19)) c.hasBackColour = sc.hasBackColour;
  if (has(20)) c.charStyleId = sc.charStyleId;
  if (has(21)) c.signedAttr = sc.signedAttr;
  if (has(24)) c.spacing = sc.spacing;
  // Only what was merged becomes this style's: bits 4, 16 and 26 to 31
  // name nothing that is merged.
  charMask |= cm & kKwpCharMaskAll & ~((1u << 4) | (1u << 16) | (0xFu << 26));

  const KwpParaProps& sp = source->paraProps();
  KwpParaProps& p = paraProps();
  const KwpParaMask pm = source->paraMask;
  p.applyMasked(sp, pm);
  // Keeps bit 0 and bits 2 to 20; bit 1 and those above 20 are not taken over.
  paraMask |= pm & 0x001FFFFDu;
  return true;
}

bool KwpStyle::equals(const KwpStyle& other) const {
  // Name, id, links, face names and numbering play no part in the comparison.
  return paraMask == other.paraMask && charMask == other.charMask &&
         std::memcmp(&paraProps(), &other.paraProps(), sizeof(KwpParaProps)) == 0 &&
         std::memcmp(&charProps(), &other.charProps(), sizeof(KwpCharProps)) == 0;
}
