/*
 * Turns the shape records of a document's information tables into the model's character, paragraph
 * and fill properties. The two shape converters reset their target, look the record up by id (an
 * id past the table falls back to entry 0) and then follow its references into the face, border
 * fill and tab tables of the same Hwp50DocInfo. Border fill ids count from 1 with 0 for none,
 * while the other ids count from 0. The small code translators for underlines, thicknesses and
 * line kinds are plain table lookups, and nothing here keeps state between calls.
 */
#include "hwp/Hwp50Convert.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/geometry/KrMath.h"
#include "graphics/shape/KrFillFormat.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpFontTable.h"
#include "kwp/model/text/KwpParaProps.h"

namespace {

constexpr int32_t kMaxMargin = 31680;      // 22 inches
constexpr int32_t kMaxSpacing = 7200;      // 5 inches
constexpr int32_t kRightEndTab = 2 * kMaxMargin;  // past any paper
constexpr int32_t kMaxLinePercent = 1000;  // ten lines' height

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Returns -1 without a table, a face list or a name, and callers then keep the font that reset()
// left. An id past the list takes the first face.
int32_t FontIndex(KwpFontTable* fonts, const std::vector<std::u16string>& faces, uint32_t id) {
  if (fonts == nullptr || faces.empty()) return -1;
  const std::u16string& name = faces[id < faces.size() ? id : 0];
  if (name.empty()) return -1;
  std::u16string z = name;  // terminated copy
  z.push_back(0);
  return fonts->addFontName(reinterpret_cast<const uint16_t*>(z.data()));
}

}  // namespace

// Codes 13 and up pass through unchanged; the caller's four-bit field can still deliver 13 to 15.
// Codes 1 and 5 both give 6, so the mapping cannot be reversed.
uint16_t HwpUnderlineStyle(uint32_t shape) {
  static const uint16_t kStyles[13] = {1, 6, 5, 7, 8, 6, 18, 3, 19, 20, 21, 9, 10};
  return shape < 13 ? kStyles[shape] : static_cast<uint16_t>(shape);
}

void Hwp50CharShapeToProps(const Hwp50DocInfo& info, uint32_t id, KwpFontTable* fonts,
                           KwpCharProps* props) {
  props->reset();
  if (info.charShapes.empty()) return;
  const Hwp50CharShape& c = info.charShapes[id < info.charShapes.size() ? id : 0];
  const int32_t hangul = FontIndex(fonts, info.hangulFaces, c.faceIds[0]);
  const int32_t latin = FontIndex(fonts, info.latinFaces, c.faceIds[1]);
  if (hangul >= 0) props->eastAsianFont = static_cast<uint16_t>(hangul);
  if (latin >= 0) props->latinFont = static_cast<uint16_t>(latin);
  // 1/100 point to twips.
  int32_t size = static_cast<int32_t>(KrMulDiv(c.baseSize, 20, 100));
  // A base size of 1000 gives 200 twips, 10 points. Zero, negative or results too big for the
  // 16-bit field take that same 200.
  if (size <= 0 || size > 0xFFFF) size = 200;
  props->size = static_cast<uint16_t>(size);
  props->altSize = static_cast<uint16_t>(size);
  props->widthScale = c.ratios[1];
  props->widthScale2 = c.ratios[1];
  props->spacing = c.spacings[0];
  const uint32_t p = c.property;
  uint16_t style = 0;
  if (p & 0x1) style |= kKwpStyleItalic;
  if (p & 0x2) style |= kKwpStyleBold;
  // Bits 2-3 choose the line and bits 4-7 its shape: a property of 0x74 gives underline 1 and
  // shape 7, hence style 3. A value of 3 sets neither underline nor strike.
  const uint32_t underline = (p >> 2) & 3;
  const uint32_t shape = (p >> 4) & 0xF;
  if (underline == 1) {
    style |= kKwpStyleUnderline;
    props->underlineStyle = HwpUnderlineStyle(shape);
    props->underlineColour = c.underlineColour;
  } else if (underline == 2) {
    style |= kKwpStyleStrike;
    if (shape == 7) props->strikeKind = 1;
  }
  if ((p >> 8) & 7) style |= kKwpStyleOutline;
  if ((p >> 11) & 3) style |= kKwpStyleShadow;
  if (p & (1u << 13)) style |= kKwpStyleEmbossed;
  if (p & (1u << 14)) style |= kKwpStyleEngraved;
  if (p & (1u << 15)) style |= kKwpStyleSuperscript;
  if (p & (1u << 16)) style |= kKwpStyleSubscript;
  // A second source of strike-through, with its own shape in bits 26-29; either source is enough
  // to set the flag.
  if ((p >> 18) & 7) {
    style |= kKwpStyleStrike;
    if (((p >> 26) & 0xF) == 7) props->strikeKind = 1;
  }
  // The extra style is only ORed in, so it can add flags but not clear those decoded above.
  props->style = static_cast<uint16_t>(style | c.extraStyle);
  if (p & (1u << 25)) props->extFlags |= 0x10;
  props->textColour = c.textColour & 0x00FFFFFFu;
  if (c.borderFillId != 0 && c.borderFillId <= info.borderFills.size()) {
    const Hwp50BorderFill& f = info.borderFills[c.borderFillId - 1u];
    if (f.hasBackground) {
      props->backColour = f.backColour & 0x00FFFFFFu;
      props->hasBackColour = 1;
    }
  }
  // Runs after the border fill so that the character's own shade wins. The test for "no shade"
  // must see all 32 bits, because the masked value would read as white.
  if (c.shadeColour != 0xFFFFFFFFu) {
    props->backColour = c.shadeColour & 0x00FFFFFFu;
    props->hasBackColour = 1;
  }
}

// Code 9 gives 39 twips, just under 2 points; codes past the table give 0, which callers have to
// handle.
int32_t Hwp50ThicknessTwips(uint32_t code) {
  static const int32_t kThickness[16] = {5,  6,  8,  11, 14,  17,  22,  28,
                                         34, 39, 56, 85, 113, 170, 226, 283};
  return code < 16 ? kThickness[code] : 0;
}

// The compound form goes in the high byte and the dash in the low one, each 1 when plain: kind 8
// gives 0x0201, kind 2 gives 0x0105.
uint32_t Hwp50LineStyle(uint32_t kind) {
  static const uint8_t kCompound[4] = {2, 4, 3, 5};     // kinds 8-11
  static const uint8_t kDash[6] = {5, 3, 9, 10, 8, 2};  // kinds 2-7
  const uint32_t compound = kind >= 8 && kind <= 11 ? kCompound[kind - 8] : 1;
  const uint32_t dash = kind >= 2 && kind <= 7 ? kDash[kind - 2] : 1;
  return (compound << 8) | dash;
}

void Hwp50ApplyGradient(const Hwp50Gradient& g, int32_t width, int32_t height,
                        int32_t transparency, KrFillFormat* fill) {
  fill->reset(kFillGradient);
  if (transparency < 0) transparency = 0;
  if (transparency > 255) transparency = 255;
  const uint8_t a = static_cast<uint8_t>((transparency * 100 + 127) / 255);
  const uint32_t c1 = g.colour1 & 0x00FFFFFFu, c2 = g.colour2 & 0x00FFFFFFu;
  fill->m_crColor = c1;
  fill->m_crBackColor = c2;
  auto clampPercent = [](int64_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 100 ? 100 : v); };
  // The remainder keeps the sign of a negative angle, so a turn is added before the second one:
  // -90 becomes 270.
  const int32_t angle = ((g.angle % 360) + 360) % 360;
  switch (g.kind) {
    case 1: {
      // Colour 2 at both ends, colour 1 on the centre line.
      int64_t p = 0;
      // The four axis angles are handled apart because the ranges of b further down leave out
      // exactly 0, 90, 180 and 270. At angle 0 a centreY of 30 puts the centre line at 70 percent.
      if (angle == 0) {
        p = 100 - static_cast<int64_t>(g.centreY);
      } else if (angle == 90) {
        p = g.centreX;
      } else if (angle == 180) {
        p = g.centreY;
      } else if (angle == 270) {
        p = 100 - static_cast<int64_t>(g.centreX);
      } else if (width > 0 && height > 0) {
        const int32_t b = (angle + 270) % 360;
        const double W = width, H = height;
        const double t = std::tan(-angle * 3.141592 / 180.0);
        // With y pointing up, the line of slope t through the centre is cut with a diagonal of the
        // box, and r is the cut's distance across the width in percent, taken from the right where
        // 100 is the minuend. u still carries a factor of 100, which the formulas divide out. A
        // square box at 45 degrees with its centre at 50, 50 gives about 50.
        const double u = -static_cast<double>(g.centreY) * H, v = W * g.centreX / 100.0;
        double r = 0;
        if (b >= 1 && b < 90) {
          r = ((u / 100 - t * v) / (-t - H / W)) / W * 100;
        } else if (b >= 91 && b < 180) {
          r = 100 - ((u / 100 - t * v + H) / (H / W - t)) / W * 100;
        } else if (b >= 181 && b < 270) {
          r = 100 - ((u / 100 - t * v) / (-t - H / W)) / W * 100;
        } else if (b >= 271 && b < 360) {
          r = ((u / 100 - t * v + H) / (H / W - t)) / W * 100;
        }
        // A line parallel to the diagonal divides by zero, and casting a non-finite or huge double
        // to an integer is undefined, so both are caught before the cast; clampPercent then brings
        // p into 0 to 100.
        p = std::isfinite(r) ? static_cast<int64_t>(std::trunc(std::max(-1e9, std::min(1e9, r)))) : 0;
      }
      fill->m_nAngle = (angle + 270) % 360;
      fill->m_nGradientStyle = 70;
      fill->addGradientStop(0, c2, a, 0);
      fill->addGradientStop(clampPercent(p), c1, a, 0);
      fill->addGradientStop(100, c2, a, 0);
      break;
    }
    case 2:
    case 3:
    case 4:
      fill->m_nAngle = angle;
      fill->m_nGradientStyle = g.kind == 2 ? 55 : 90;
      fill->m_ptGradientX = g.centreX;
      fill->m_ptGradientY = g.centreY;
      fill->addGradientStop(0, c1, a, 0);
      fill->addGradientStop(100, c2, a, 0);
      break;
    default:
      break;
  }
}

void Hwp50ParaShapeToProps(const Hwp50DocInfo& info, uint32_t id, KwpParaProps* props) {
  props->reset();
  if (info.paraShapes.empty()) return;
  const Hwp50ParaShape& s = info.paraShapes[id < info.paraShapes.size() ? id : 0];
  // Files from 5.0.3.0 on keep the line spacing in the third property word.
  const bool newer = info.version >= 0x05000300u && s.hasSecondSpacing;
  const uint32_t kind = newer ? (s.property3 & 0x1F) : (s.property1 & 3);
  const int32_t value = newer ? s.lineSpacing2 : s.lineSpacing;
  // Kind 0 is a percentage, with 100 standing in for zero or negative values. The newer field is
  // five bits wide, and kinds above 3 keep the reset rule.
  if (kind == 0) {
    props->lineRule = 1;
    props->lineValue = value > 0 ? Clamp(value, 1, kMaxLinePercent) : 100;
  } else if (kind <= 3) {
    static const uint8_t kRules[4] = {1, 2, 0, 3};
    props->lineRule = kRules[kind];
    props->lineValue = Clamp(value % 2 == 0 ? value / 10 : value / 2, 0, kMaxSpacing);
  }
  static const int8_t kAlign[6] = {3, 0, 1, 2, 6, 7};
  const uint32_t align = (s.property1 >> 2) & 7;
  // Only the low four bits hold the alignment; the high ones carry the word-break flags set next.
  // Codes 6 and 7 leave the reset alignment.
  if (align < 6) props->align = static_cast<uint8_t>((props->align & 0xF0) | kAlign[align]);
  const bool latinByWord = ((s.property1 >> 5) & 3) == 0;
  const bool koreanByWord = ((s.property1 >> 7) & 1) == 0;
  props->align = static_cast<uint8_t>(latinByWord ? props->align | 0x40 : props->align & ~0x40);
  props->align = static_cast<uint8_t>(koreanByWord ? props->align | 0x80 : props->align & ~0x80);
  // Widow control, keep with next, keep lines, page break before.
  props->breakFlags =
      static_cast<uint8_t>((props->breakFlags & 0x0F) | (((s.property1 >> 16) & 0xF) << 4));
  // Damaged shapes: margins stay inside the widest page, spacing inside
  // a few inches, so that every paragraph still fits a page.
  props->leftIndent = Clamp(s.leftMargin, -kMaxMargin, kMaxMargin);
  props->rightIndent = Clamp(s.rightMargin, -kMaxMargin, kMaxMargin);
  props->firstIndent = Clamp(s.indent, -kMaxMargin, kMaxMargin);
  // Spacing stops at 0, whereas the indents above may go negative.
  props->spaceBefore = Clamp(s.spaceAbove, 0, kMaxSpacing);
  props->spaceAfter = Clamp(s.spaceBelow, 0, kMaxSpacing);
  // Lines around the paragraph and its background from its border fill.
  if (s.borderFillId != 0 && s.borderFillId <= info.borderFills.size()) {
    const Hwp50BorderFill& f = info.borderFills[s.borderFillId - 1u];
    static const uint32_t kFlags[4] = {4, 8, 1, 2};  // left, right, top, bottom
    // Each present side sets its flag, but there is one colour, width and line form for all, taken
    // from the first present side in the order left, right, top, bottom. With only top and bottom,
    // the flags are 3 and the look is the top's.
    bool first = true;
    for (int i = 0; i < 4; ++i) {
      const Hwp50Border& b = f.sides[i];
      if (b.kind == 0) continue;
      props->borderSides |= kFlags[i];
      if (!first) continue;
      first = false;
      props->borderAttrB = static_cast<int32_t>(b.colour & 0x00FFFFFFu);
      // An explicit width in twips beats the thickness code, and an unknown code gives 1 so that
      // the line keeps some width.
      props->borderWidth = b.twips > 0 ? b.twips : b.width < 16 ? Hwp50ThicknessTwips(b.width) : 1;
      props->borderLine1 = b.kind >= 8 && b.kind <= 11 ? 2 : 1;
    }
    if ((f.fillKind & 1) != 0 && f.patternKind <= 5) {
      // A pattern: its lines in the pattern colour over the background.
      props->shadePattern = static_cast<uint8_t>(16 + f.patternKind);
      props->shadeColour = f.patternColour & 0x00FFFFFFu;
      props->shadeBackColour = f.backColour & 0x00FFFFFFu;
    } else if ((f.fillKind & 1) != 0 && f.hasBackground && f.backColour < 0xFFFFFFFEu) {
      props->shadeColour = f.backColour & 0x00FFFFFFu;
    }
  }
  if (s.tabDefId < info.tabDefs.size()) {
    const Hwp50TabDef& def = info.tabDefs[s.tabDefId];
    const std::vector<Hwp50TabStop>& stops = def.stops;
    size_t first = 0;
    while (first < stops.size() && stops[first].position == 0) ++first;
    if (first == stops.size()) first = 0;
    int32_t n = 0;
    for (size_t i = first; i < stops.size() && n < 10; ++i) {
      const Hwp50TabStop& t = stops[i];
      // A stop at 0 would end the model's list.
      if (t.position / 10 <= 0) continue;
      // Positions are tenths of a twip, so 4000 becomes 400. n moves only when a stop is stored,
      // which keeps the list free of gaps.
      props->tabPos[n] = t.position / 10;
      props->tabKind[n] = t.kind >= 1 && t.kind <= 3 ? t.kind : 0;
      int32_t leader = 0;
      if (t.fill == 3 || t.fill == 7)
        leader = 0x2026;
      else if (t.fill == 6)
        leader = 0x2014;
      else if (t.fill != 0)
        leader = u'-';
      props->tabLeader[n] = leader;
      ++n;
    }
    // Bit 1: a tab past the last stop goes to the paragraph's right end,
    // where the text after it ends (a page box's "1 / 20"): a right stop
    // beyond any paper, which layout holds at the line's end.
    if ((def.property & 2) != 0 && n < 10) {
      props->tabPos[n] = kRightEndTab;
      props->tabKind[n] = 1;
      props->tabLeader[n] = 0;
    }
  }
}
