#include "sheet/import/XlsCondFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "sheet/formula/biff/xlsBiffFormula.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/book/xlsBook.h"
#include "sheet/ranges/xlsCFRuleRecord.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsCondFormat.h"
#include "sheet/edits/xlsCondRuleGetters.h"
#include "sheet/book/xlsDxf.h"
#include "sheet/book/xlsSheet.h"

namespace {
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// A palette colour index of a format block: 8-63 name palette slots, the
// rest (the automatic and system colours) none.
int32_t SlotOf(uint32_t icv, int32_t fallback) { return icv >= 8 && icv <= 63 ? static_cast<int32_t>(icv) : fallback; }

// The format part of a CF rule as the record holds it:
//   options (4: bit 25 number format, 26 font, 27 alignment, 28 border,
//   29 pattern, 30 protection), a second options word (2; bit 0: the number
//   format is a user format with its own size), then the blocks announced:
//   number format (2, or a sized block), font (118: height at 64, style
//   byte at 68 (bit 1 italic, bit 7 strikeout), weight at 72, colour at
//   80), alignment (8), border (8: four 4-bit side styles, then 7-bit
//   colours left and right in the next word, top, bottom and diagonal
//   colours and the diagonal style in the last four bytes), pattern (4: the
//   kind in bits 10-15 of the first word, colours in bits 0-6 and 7-13 of the second; options
//   bits 16 to 18 set when the kind, the pattern colour or the background
//   colour is left as it is).
// A font colour of a format block: a palette slot 8-63 as it is; 1 to 7,
// the fixed colours of the binary format (white, red, green, blue, yellow,
// magenta, cyan), the palette slot that shows that colour; the rest (the
// automatic and system colours) none.
int32_t FontSlotOf(uint32_t icv, const xlsPalette* palette) {
  static const uint32_t kFixed[8] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF};
  if (icv >= 1 && icv <= 7 && palette != nullptr) {
    const int32_t slot = palette->findIndex(kFixed[icv], -1, true);
    return slot >= 8 && slot <= 63 ? slot : 0;
  }
  return SlotOf(icv, 0);
}

void FillDxf(const std::vector<uint8_t>& f, xlsDxf* dxf, const xlsPalette* palette) {
  if (f.size() < 6) return;
  const uint32_t options = U32(f.data());
  size_t at = 6;
  auto take = [&](size_t n) -> const uint8_t* {
    if (n > f.size() - at) return nullptr;
    const uint8_t* p = f.data() + at;
    at += n;
    return p;
  };
  if ((options & 0x02000000u) != 0) {
    if ((U16(f.data() + 4) & 1) != 0) {
      if (at + 2 > f.size()) return;
      take(U16(f.data() + at));
    } else {
      take(2);
    }
  }
  if ((options & 0x04000000u) != 0) {
    const uint8_t* p = take(118);
    if (p == nullptr) return;
    xlsFont* font = dxf->takeFont();
    const int32_t height = static_cast<int32_t>(U32(p + 64));
    font->height = height < 0 ? 0 : height;
    const uint32_t ninch = U32(p + 88);
    if ((ninch & 2) == 0) font->italic = (p[68] & 2) != 0 ? 1 : 0;
    if ((ninch & 0x80) == 0) font->strikeout = (p[68] & 0x80) != 0 ? 1 : 0;
    if (U32(p + 100) == 0) font->bold = U16(p + 72) >= 700 ? 1 : 0;
    font->colourIndex = static_cast<uint16_t>(FontSlotOf(U32(p + 80), palette));
  }
  if ((options & 0x08000000u) != 0 && take(8) == nullptr) return;
  if ((options & 0x10000000u) != 0) {
    const uint8_t* p = take(8);
    if (p == nullptr) return;
    xlsCellBorder* border = dxf->takeBorder();
    const uint32_t styles = U16(p), colours = U16(p + 2), colours2 = U32(p + 4);
    // The record's sides are left, right, top, bottom; the model's left, top, right, bottom.
    static const int32_t kSide[4] = {0, 2, 1, 3};
    const uint32_t icv[4] = {colours & 0x7F, (colours >> 7) & 0x7F, colours2 & 0x7F, (colours2 >> 7) & 0x7F};
    for (int32_t i = 0; i < 4; ++i) {
      border->styles[kSide[i]] = static_cast<uint8_t>((styles >> (4 * i)) & 0xF);
      border->colours[kSide[i]] = static_cast<uint16_t>(SlotOf(icv[i], 0));
    }
    // The last word goes on with the diagonal: its colour in bits 14-20,
    // its line style in bits 21-24.
    border->diagColour = static_cast<uint16_t>(SlotOf((colours2 >> 14) & 0x7F, 0));
    border->diagStyle = static_cast<uint8_t>((colours2 >> 21) & 0xF);
  }
  if ((options & 0x20000000u) != 0) {
    const uint8_t* p = take(4);
    if (p == nullptr) return;
    xlsCellFill* fill = dxf->takeFill();
    const uint16_t kind = static_cast<uint16_t>(U16(p) >> 10), colours = U16(p + 2);
    const int32_t fore = SlotOf(colours & 0x7F, 1), back = SlotOf((colours >> 7) & 0x7F, 0);
    // A solid fill of a conditional format shows its background colour. A
    // hatch the rule gives (bit 16 clear) keeps its kind, its pattern
    // colour drawn on its background as a cell's hatch is.
    fill->pattern = 0;
    const bool plain = kind <= 1 || (options & 0x10000u) != 0;
    fill->foreColour = plain && back != 0 ? back : fore;
    fill->backColour = back;
    if ((options & 0x10000u) == 0 && kind >= 2 && kind <= 18) {
      // Automatic colours: a black hatch on white.
      fill->pattern = kind;
      fill->foreColour = (options & 0x40000u) == 0 ? SlotOf((colours >> 7) & 0x7F, 1) : 1;
      fill->backColour = (options & 0x20000u) == 0 ? SlotOf(colours & 0x7F, 0) : 0;
    }
  }
}
// A colour of a newer rule as a colour reference of the model: palette
// slots stay slots; RGB and theme colours become direct colours (the
// theme colours of the default theme), tinted towards white or black.
// Binary theme numbers are the workbook's: light 1, dark 1, light 2 and
// dark 2 first, as Excel's fallback palette colours beside them show.
int32_t ColourOf(const xlsCFColour12& c) {
  static const uint32_t kTheme[12] = {0xFFFFFF, 0x000000, 0xEEECE1, 0x1F497D, 0x4F81BD, 0xC0504D,
                                      0x9BBB59, 0x8064A2, 0x4BACC6, 0xF79646, 0x0000FF, 0x800080};
  uint32_t rgb = 0;  // 0xRRGGBB
  if (c.kind == 1) {
    return SlotOf(c.value, 0);
  } else if (c.kind == 2) {
    rgb = ((c.value & 0xFF) << 16) | (c.value & 0xFF00) | ((c.value >> 16) & 0xFF);
  } else if (c.kind == 3 && c.value < 12) {
    rgb = kTheme[c.value];
  } else {
    return 0;
  }
  uint32_t ch[3] = {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF};
  if (c.tint != 0) {
    for (uint32_t& v : ch) {
      const double t = c.tint < 0 ? v * (1 + c.tint) : v * (1 - c.tint) + 255 * c.tint;
      v = static_cast<uint32_t>(std::min(255.0, std::max(0.0, t)));
    }
  }
  // Direct colours are painter words (red in the low byte) marked by bit 24.
  return static_cast<int32_t>(0x01000000u | ch[0] | (ch[1] << 8) | (ch[2] << 16));
}

// Value-point kinds: the binary numbering to the model's.
int32_t KindOf(int32_t kind) {
  switch (kind) {
    case 1: return kCondValueNum;
    case 2: return kCondValueMin;
    case 3: return kCondValueMax;
    case 4: return kCondValuePercent;
    case 5: return kCondValuePercentile;
    case 7: return kCondValueFormula;
    default: return kCondValueOther;
  }
}

std::vector<xlsCondValuePoint> PointsOf(const xlsCFRuleRecord& r, xlsBiffFormula* codec, int32_t row0, int32_t col0) {
  std::vector<xlsCondValuePoint> out;
  for (const xlsCFValuePoint12& p : r.points) {
    xlsCondValuePoint v;
    v.kind = KindOf(p.kind);
    v.value = p.value;
    v.gte = p.gte;
    if (!p.tokens.empty() && codec != nullptr) {
      v.formula = codec->decode(p.tokens, 0, static_cast<int32_t>(p.tokens.size()), row0, col0,
                                xlsBiffFormulaReader::kDecodeAbsolute);
      // A point of one constant keeps its number as well.
      if (p.tokens[0] == 0x1F && p.tokens.size() == 9) {
        double d = 0;
        std::memcpy(&d, p.tokens.data() + 1, 8);
        if (std::isfinite(d)) v.value = d;
      } else if (p.tokens[0] == 0x1E && p.tokens.size() == 3) {
        v.value = U16(p.tokens.data() + 1);
      }
    }
    out.push_back(v);
  }
  return out;
}

// A CF or CF12 record read through the rule getters: its formulas and
// formula points decoded at the block's first cell; the top/bottom and
// average settings only for their own rule types.
class BiffRuleGetters : public xlsCondRuleGetters {
 public:
  BiffRuleGetters(const xlsCFRuleRecord& r, xlsBiffFormula* codec, int32_t row0, int32_t col0, int32_t priority,
                  int32_t dxf)
      : r_(r), codec_(codec), row0_(row0), col0_(col0), priority_(priority), dxf_(dxf) {}
  int32_t type() const override { return r_.getKind(); }
  int32_t op() const override { return r_.getOperator(); }
  int32_t priority() const override { return r_.priority > 0 ? r_.priority : priority_; }
  uint8_t stopIfTrue() const override { return r_.stopIfTrue; }
  int32_t dxfId() const override { return dxf_; }
  uint8_t bottom() const override { return type() == kCondTop10 && r_.top == 0 ? 1 : 0; }
  uint8_t percent() const override { return type() == kCondTop10 ? r_.percent : 0; }
  int32_t rank() const override { return type() == kCondTop10 ? r_.rank : 0; }
  uint8_t aboveAverage() const override { return type() == kCondAboveAverage ? r_.aboveAverage : 1; }
  uint8_t equalAverage() const override { return type() == kCondAboveAverage ? r_.equalAverage : 0; }
  int32_t stdDev() const override { return type() == kCondAboveAverage ? r_.stdDev : 0; }
  KrString text() const override { return KrString(); }
  KrString timePeriod() const override { return KrString(); }
  void copyFormulasTo(xlsCondRule* rule) const override {
    for (const std::vector<uint8_t>& t : r_.tokens) {
      if (t.empty()) break;
      rule->formulas.push_back(codec_ == nullptr ? nullptr
                                                 : codec_->decode(t, 0, static_cast<int32_t>(t.size()), row0_, col0_,
                                                                  xlsBiffFormulaReader::kDecodeAbsolute));
    }
  }
  bool fillColorScale(xlsCondColorScale* out) const override {
    out->points = PointsOf(r_, codec_, row0_, col0_);
    for (const xlsCFColour12& c : r_.colours) out->colours.push_back(ColourOf(c));
    return true;
  }
  bool fillDataBar(xlsCondDataBar* out) const override {
    out->points = PointsOf(r_, codec_, row0_, col0_);
    for (const xlsCFColour12& c : r_.colours) out->colours.push_back(ColourOf(c));
    return true;
  }
  bool fillIconSet(xlsCondIconSet* out) const override {
    // The binary set numbers, in their order.
    static const char* const kSets[17] = {"3Arrows",       "3ArrowsGray",     "3Flags",   "3TrafficLights1",
                                          "3TrafficLights2", "3Signs",        "3Symbols", "3Symbols2",
                                          "4Arrows",       "4ArrowsGray",     "4RedToBlack", "4Rating",
                                          "4TrafficLights", "5Arrows",        "5ArrowsGray", "5Rating",
                                          "5Quarters"};
    out->iconSetCode = r_.iconSet >= 0 && r_.iconSet < 17 ? xlsCondIconSetOf(kSets[r_.iconSet]) : kCondIconSetNone;
    out->reverse = r_.iconReverse;
    out->points = PointsOf(r_, codec_, row0_, col0_);
    return true;
  }
  std::string dataBarId() const override { return std::string(); }

 private:
  const xlsCFRuleRecord& r_;
  xlsBiffFormula* codec_;
  int32_t row0_, col0_, priority_, dxf_;
};
}  // namespace

void XlsConvertCondFormatBlocks(xlsSheet* sheet, xlsBiffFormula* codec) {
  if (sheet == nullptr || sheet->peekCondFormatBlocks() == nullptr) return;
  xlsBook* book = sheet->getBook();
  xlsCondFormatList* list = xlsCondFormatHolder::getHolder(sheet)->getList();
  const xlsCondFormatBlocks* blocks = sheet->peekCondFormatBlocks();
  int32_t priority = 1;
  for (const auto& block : blocks->blocks) {
    if (block == nullptr || block->ranges.empty()) continue;
    auto format = std::make_unique<xlsCondFormat>(book);
    format->ranges = block->ranges;
    const int32_t row0 = block->ranges[0].row1, col0 = block->ranges[0].col1;
    for (const auto& r : block->rules) {
      const int32_t type = r->getKind();
      const bool needsFormat = type != kCondColorScale && type != kCondDataBar && type != kCondIconSet;
      xlsDxfList* dxfs = !needsFormat ? nullptr : book == nullptr ? nullptr : (book->getDxfList() ? book->getDxfList() : book->createDxfList());
      int32_t dxfIndex = -1;
      if (xlsDxf* dxf = dxfs == nullptr ? nullptr : dxfs->add()) {
        FillDxf(r->format, dxf, book->getPalette());
        dxfIndex = dxfs->getCount() - 1;
      }
      BiffRuleGetters getters(*r, codec, row0, col0, priority, dxfIndex);
      ++priority;
      std::unique_ptr<xlsCondRule> rule = xlsCondRuleGetters::makeRule(getters, book);
      format->addRule(rule.release());
    }
    list->appendFormat(format.release());
  }
}
