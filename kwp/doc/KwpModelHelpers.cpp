/*
 * Estimates text sizes and converts foreign values (colours, numbering, contrast, strings) to the
 * model's own, mostly in free functions that keep no state. The text estimates build on each
 * other: a line's height starts from the height of its first character, gets the extra of its line
 * rule and then the paragraph's spacing. They read fonts and paragraph properties from the current
 * document and fall back to fixed or recorded values without one. The colour functions pack red in
 * the low byte. Group mirroring changes the frames in place.
 */
#include "kwp/doc/KwpModelHelpers.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "common/text/KrString.h"
#include "common/text/KrUtf8.h"
#include "font/KrFontContext.h"
#include "graphics/shape/KrShapeFormat.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/base/KwpFontRecord.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/text/KwpParaPropsPool.h"

namespace {

// The outermost group has depth 0, so groups at depths 0 to 32 are mirrored and deeper ones are
// left as they are. The bound also ends the recursion if a group should contain itself.
constexpr int32_t kMaxGroupDepth = 32;

// Covers Hangul compatibility letters and syllables, Han with its extension A, and the
// compatibility ideographs. Kana such as 0x3042 fall outside the ranges and so count as not East
// Asian here.
bool isEastAsian(uint16_t c) {
  return (c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0x4E00 && c <= 0x9FAF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0xF900 && c <= 0xFAFF);
}

// A font context for the record's face and size at 96 dpi, scale 10000;
// false when the face index is outside the document's font table.
bool setUpFont(KrFontContext* ctx, const KwpCharProps& props, uint16_t fontIndex) {
  const KwpDoc* doc = KwpDoc::current();
  const KwpFontRecord* font = doc != nullptr ? doc->m_fonts.getAt(fontIndex) : nullptr;
  if (font == nullptr) return false;
  uint16_t face[33];
  std::memcpy(face, font->faceName, sizeof(font->faceName));
  // The last unit is set by hand, so a name that fills all 32 units still ends in a zero.
  face[32] = 0;
  ctx->setDeviceScale(1, 10000, 96, 96);
  ctx->setFontBasic(props.size, 0, 0, 0, 0, 0, 1000);
  if (face[0] != 0) ctx->setFaceName(face, 32);
  ctx->setSize(props.size, 1000);
  return true;
}

// The negative branch rounds the positive value and turns the sign back: -2.5 gives -floor(3.0) =
// -3, as 2.5 gives 3. A plain floor(v + 0.5) would give -2.
int32_t roundHalfAway(double v) {
  return static_cast<int32_t>(v >= 0 ? std::floor(v + 0.5) : -std::floor(-v + 0.5));
}

void toggleFlag(uint8_t& flag) { flag = flag == 0 ? 1 : 0; }

void mirrorChildren(KwpFrame* group, bool vertical, bool horizontal, int32_t depth) {
  KwpFrameList* members = group != nullptr ? group->memberList() : nullptr;
  if (members == nullptr || depth > kMaxGroupDepth) return;
  const KrRect g = group->m_rect;
  // The sums are twice the centre, which keeps an odd sum exact without halves; 64 bits keep the
  // additions from overflowing.
  const int64_t cx2 = int64_t(g.left) + g.right, cy2 = int64_t(g.top) + g.bottom;
  for (KwpFrame* m = members->first(); m != nullptr; m = members->next(m)) {
    KrRect r = m->m_rect;
    int64_t w = int64_t(r.right) - r.left, h = int64_t(r.bottom) - r.top;
    if (vertical) {
      // The centre mirrored across the horizontal line through the group's.
      int64_t top = cy2 - r.bottom;
      r.top = static_cast<int32_t>(top);
      r.bottom = static_cast<int32_t>(top + h);
    }
    if (horizontal) {
      // With a group from 0 to 100 and a child from 10 to 30, the new left is 100 - 30 = 70 and
      // the right 70 + 20 = 90: the width stays and the gaps to the two sides change places.
      int64_t left = cx2 - r.right;
      r.left = static_cast<int32_t>(left);
      r.right = static_cast<int32_t>(left + w);
    }
    // Stored before the descent, so the nested call takes its centre from the group's new
    // rectangle.
    m->m_rect = r;
    if (m->m_nType == kKwpFrameGroup) mirrorChildren(m, vertical, horizontal, depth + 1);
  }
}

}  // namespace

int32_t charHeight(uint16_t code, const KwpCharProps& props) {
  if (code == 0) return props.size;
  KrFontContext ctx;
  uint16_t font = isEastAsian(code) ? props.eastAsianFont : props.latinFont;
  if (!setUpFont(&ctx, props, font)) return props.size;
  return ctx.cellHeight();
}

int32_t charAdvance(uint16_t code, const KwpCharProps& props, bool half) {
  // Tested before half, so these characters have no width in half mode either.
  if (code == 10 || code == 11 || code == 13 || props.size == 0) return 0;
  if (half) return props.size / 2;
  KrFontContext ctx;
  // The split is at 255 and not by the ranges charHeight uses: 0x3042 is measured with the East
  // Asian font here and with the Latin one there.
  uint16_t font = code > 255 ? props.eastAsianFont : props.latinFont;
  if (!setUpFont(&ctx, props, font)) return 0;
  return ctx.charAdvance(code);
}

double lineSpacingEstimate(int32_t rule, int32_t height, double value) {
  switch (rule) {
    case 1:
      // The whole sum is cut to its integer part: toward zero below 100 %.
      return std::trunc(height * value / 100 + 0.5 - height);
    case 2:
      // May be negative: an exact 150 for a height of 200 gives -50, which makes the line lower
      // than its font.
      return value - height;
    case 3:
      return value > height ? value - height : 0;
    default:
      return 0;
  }
}

uint32_t WordColourIndex(int32_t index) {
  static const uint32_t kColours[17] = {0x000000, 0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0xFF00FF,
                                        0x0000FF, 0x00FFFF, 0xFFFFFF, 0x800000, 0x808000, 0x008000,
                                        0x800080, 0x000080, 0x008080, 0x808080, 0xC0C0C0};
  // The unchanged value goes through an unsigned cast, so -1 comes back as 0xFFFFFFFF.
  if (index < 0 || index > 16) return static_cast<uint32_t>(index);
  return kColours[index];
}

int32_t NumberingKindForFormat(int32_t format) {
  static const int32_t kKinds[8] = {11, 15, 16, 13, 14, 0, 0, 12};
  return format >= 0 && format < 8 ? kKinds[format] : 0;
}

int32_t BulletKindFromChar(uint16_t character) {
  switch (character) {
    case 159:
      return 1;
    case 108:
      return 2;
    case 167:
      return 3;
    case 117:
      return 4;
    case 252:
      return 5;
    case 216:
      return 6;
    default:
      return 0;
  }
}

uint16_t scaleByPercent(uint16_t value, int32_t percent) {
  // 0 means no scaling here, not a result of 0.
  if (percent == 100 || percent == 0) return value;
  // The product is formed in 64 bits and the fraction dropped; the quotient has to fit 16 bits to
  // be kept whole.
  return static_cast<uint16_t>(int64_t(value) * percent / 100);
}

int32_t ContrastToPercent(int32_t fixed) {
  // 65536 stands for 1.0. A factor of 2 gives 100 - 51 = 49, one of 0.5 gives 50.5 - 100 = -49.5,
  // rounded to -50, and 0 gives -100.
  double c = fixed / 65536.0;
  if (c > 1) return roundHalfAway(100 - 102 / c);
  if (c == 1) return 0;
  return roundHalfAway(101 * c - 100);
}

int32_t stringToUtf8(const KrString& text, char* buffer, int32_t capacity) {
  // Done first, so the early returns below leave an empty string in the buffer.
  if (buffer != nullptr && capacity > 0) buffer[0] = 0;
  const KrChar* units = text.unicode();
  int32_t n = text.length();
  if (units == nullptr || n <= 0) return 0;
  std::vector<uint16_t> kept;
  kept.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    // A zero unit in the middle would end the text early for a reader of the terminated buffer.
    if (units[i].unicode() != 0) kept.push_back(units[i].unicode());
  }
  if (kept.empty()) return 0;
  // At most four bytes a unit and the terminator.
  std::vector<uint8_t> bytes(kept.size() * 4 + 1);
  int32_t length = KrUtf8Encode(kept.data(), static_cast<int32_t>(kept.size()), bytes.data(),
                                static_cast<int32_t>(bytes.size()), true);
  if (buffer != nullptr && capacity > 0) {
    int32_t copy = length < capacity ? length : capacity - 1;
    std::memcpy(buffer, bytes.data(), static_cast<size_t>(copy));
    buffer[copy] = 0;
  }
  // This is the full length even when the copy was cut, so a result of capacity or more tells the
  // caller that text is missing. A call with a null buffer just measures.
  return length;
}

void RgbToHsl(uint32_t colour, int32_t* hue, int32_t* saturation, int32_t* lightness) {
  double r = (colour & 0xFF) / 255.0, g = ((colour >> 8) & 0xFF) / 255.0,
         b = ((colour >> 16) & 0xFF) / 255.0;
  double mx = std::fmax(r, std::fmax(g, b)), mn = std::fmin(r, std::fmin(g, b));
  double l = (mx + mn) / 2;
  double h = 0, s = 0;
  if (mx != mn) {
    double d = mx - mn;
    s = l < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    // Blue wins ties over green, green over red.
    if (mx == b) {
      h = 60 * ((r - g) / d + 4);
    } else if (mx == g) {
      h = 60 * ((b - r) / d + 2);
    } else {
      h = 60 * ((g - b) / d);
    }
    // Red as the largest part with more blue than green gives a negative angle: 0x8000FF comes to
    // about -30.1, stored as 329 after the turn and the cut.
    if (h < 0) h += 360;
  }
  if (hue != nullptr) *hue = static_cast<int32_t>(h);
  if (saturation != nullptr) *saturation = static_cast<int32_t>(s * 100);
  if (lightness != nullptr) *lightness = static_cast<int32_t>(l * 100);
}

uint32_t HslToRgb(int32_t hue, int32_t saturation, int32_t lightness) {
  double l = lightness / 100.0, s = saturation / 100.0;
  auto byte = [](double v) {
    // Each channel is cut twice, first to a whole percent, then to a byte: 0.5 gives 50 %, then
    // 127.5, then 127. A colour may therefore change on its way through RgbToHsl and back:
    // 0x808080 has lightness 50 and returns as 0x7F7F7F.
    double percent = std::trunc(v * 100);
    double b = std::trunc(percent / 100 * 255);
    return static_cast<uint32_t>(b < 0 ? 0 : (b > 255 ? 255 : b));
  };
  if (saturation == 0) {
    uint32_t v = byte(l);
    return v | (v << 8) | (v << 16);
  }
  double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
  double p = 2 * l - q;
  auto channel = [p, q](double t) {
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (0.66666 - t) * 6;
    return p;
  };
  double hh = hue / 360.0;
  // Red and blue lie a third of the circle to either side of the hue, and are brought back into 0
  // to 1 below. For hue 0, saturation 100 and lightness 50, q is 1 and p is 0; red at 0.33333
  // takes q, green and blue take p, which gives 0x0000FF.
  double tr = hh + 0.33333, tb = hh - 0.33333;
  if (tr > 1) tr -= 1;
  if (tb < 0) tb += 1;
  return byte(channel(tr)) | (byte(channel(hh)) << 8) | (byte(channel(tb)) << 16);
}

uint32_t lightenColour(uint32_t colour, int32_t amount) {
  int32_t h = 0, s = 0, l = 0;
  RgbToHsl(colour, &h, &s, &l);
  l += amount;
  // There is no lower bound here: a negative amount can take the lightness below 0, and HslToRgb
  // then clamps the channels to 0, which is black.
  if (l > 100) l = 100;
  return HslToRgb(h, s, l);
}

void flipGroup(KwpFrame* group, bool vertical, bool horizontal) {
  if (group == nullptr || (!vertical && !horizontal)) return;
  mirrorChildren(group, vertical, horizontal, 0);
  KwpFrameList* members = group->memberList();
  if (members == nullptr) return;
  for (KwpFrame* m = members->first(); m != nullptr; m = members->next(m)) {
    KrShapeFormat* format = m->getShapeFormat();
    if (format == nullptr) continue;
    if (vertical) toggleFlag(format->m_bFlipV);
    if (horizontal) toggleFlag(format->m_bFlipH);
  }
}

int32_t KwpLine::estimateHeight(int32_t paraIndex, const KwpChar* first, double* outExtra) const {
  const KwpDoc* doc = KwpDoc::current();
  int32_t h = 200;
  // The property index 0xFFFF marks a character without a record to read, so the height of 200 is
  // kept, as for a missing character.
  if (first != nullptr && first->propIndex != 0xFFFF) h = charHeight(first->code, first->record());
  static const KwpParaProps kDefaults;
  const KwpParaProps& p = doc != nullptr ? doc->m_paraProps.getAt(paraIndex) : kDefaults;
  double e = lineSpacingEstimate(p.lineRule, h, p.lineValue);
  // Reports what the line rule adds, without the paragraph's spacing before and after.
  if (outExtra != nullptr) *outExtra = e;
  int32_t result = static_cast<int32_t>(e + h + p.spaceBefore + p.spaceAfter);
  for (int32_t i = 0; doc != nullptr && i < getCount(); ++i) {
    const KwpChar* c = getAt(i);
    if (c == nullptr || c->getKind() != kKwpCharObject) continue;
    // An object character holds the id of its frame in its code.
    const KwpFrame* f = doc->findFrameById(c->code);
    if (f == nullptr || (f->m_nFlags1 & 0x03) == 0) continue;
    int32_t height = f->m_rect.bottom - f->m_rect.top;
    if (height > e) result = height;
  }
  return result;
}
