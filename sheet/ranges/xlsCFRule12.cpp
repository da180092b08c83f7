// The newer conditional-format records of binary workbooks: CONDFMT12
// blocks with their CF12 rules, and CFEX extensions of CF rules.
//
//   CONDFMT12  header (12: record type, flags, area), then as CONDFMT
//   CF12       header (12), kind (1: 1 cell value, 2 formula, 3 colour
//              scale, 4 data bar, 5 top/bottom filter, 6 icon set),
//              comparison (1), first and second formula sizes (2 each),
//              format size (4; 0: two reserved bytes follow instead), the
//              format, the two formulas, the active-formula size (2) and
//              tokens, options (1: bit 1 stop if true), priority (2),
//              template (2: 7 unique values, 0x19/0x1A above/below the
//              average, 0x1D/0x1E the same or equal, 0x1B duplicates),
//              template parameter size (1) and parameters
//              (0 or 16), then the kind's part:
//     scale    2 + 1 unused, point count (1), colour count (1), options
//              (1), points (value point and position, 8 each), colours
//              (position 8 and colour each)
//     bar      2 + 1 unused, options (1), shortest and longest length in
//              percent (1 each), colour, minimum and maximum points
//     filter   size (2), 1 unused, options (1: bit 0 top, bit 1 percent), rank (2)
//     icons    2 + 1 unused, icon count (1), set (1), options (1: bit 2
//              reversed), thresholds (value point, may-equal flag (1), 4 unused)
//   value point  kind (1), formula size (2), tokens, and a number (8) unless
//                it has a formula or is the minimum or maximum
//   colour       kind (4), index, theme or RGBA (4), tint (8)
//   CFEX       header (10: record type, area), newer flag (4), block id (2); for a CF rule:
//              rule index (2), comparison (1), template (1), priority (2),
//              options (1: bit 1 stop if true), ...
#include <cmath>
#include <cstring>
#include <memory>

#include "sheet/ranges/xlsCFRuleRecord.h"

namespace {

class Bytes {
 public:
  Bytes(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  bool ok() const { return ok_; }
  size_t left() const { return ok_ ? n_ - at_ : 0; }
  const uint8_t* take(size_t k) {
    if (!ok_ || k > n_ - at_) {
      ok_ = false;
      return nullptr;
    }
    const uint8_t* p = d_ + at_;
    at_ += k;
    return p;
  }
  uint32_t u8() {
    const uint8_t* p = take(1);
    return p == nullptr ? 0 : p[0];
  }
  uint32_t u16() {
    const uint8_t* p = take(2);
    return p == nullptr ? 0 : static_cast<uint32_t>(p[0] | (p[1] << 8));
  }
  uint32_t u32() {
    const uint8_t* p = take(4);
    return p == nullptr ? 0
                        : static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  }
  double f64() {
    const uint8_t* p = take(8);
    double v = 0;
    if (p != nullptr) std::memcpy(&v, p, 8);  // the file and the engine are little-endian alike
    return std::isfinite(v) ? v : 0;
  }

 private:
  const uint8_t* d_;
  size_t n_;
  size_t at_ = 0;
  bool ok_ = true;
};

constexpr size_t kHeader = 12;
constexpr size_t kMaxPoints = 5;

bool ReadPoint(Bytes* b, xlsCFValuePoint12* out) {
  out->kind = static_cast<int32_t>(b->u8());
  const size_t size = b->u16();
  if (const uint8_t* t = b->take(size)) out->tokens.assign(t, t + size);
  if (size == 0 && out->kind != 2 && out->kind != 3) out->value = b->f64();
  return b->ok();
}

bool ReadColour(Bytes* b, xlsCFColour12* out) {
  out->kind = b->u32();
  out->value = b->u32();
  out->tint = b->f64();
  if (out->tint < -1) out->tint = -1;
  if (out->tint > 1) out->tint = 1;
  return b->ok();
}

}  // namespace

xlsCondFormatBlock* xlsCondFormatBlocks::readBlock12(const uint8_t* d, size_t n, int32_t lastRow, int32_t lastCol) {
  if (d == nullptr || n < kHeader) return nullptr;
  xlsCondFormatBlock* block = readBlock(d + kHeader, n - kHeader, lastRow, lastCol);
  if (block != nullptr) block->newer = true;
  return block;
}

bool xlsCondFormatBlocks::readRule12(const uint8_t* d, size_t n, xlsCondFormatBlock* block) {
  if (d == nullptr || block == nullptr || n < kHeader || block->rules.size() >= kMaxRules12) return false;
  Bytes b(d + kHeader, n - kHeader);
  const uint32_t type = b.u8(), comparison = b.u8();
  const size_t cce1 = b.u16(), cce2 = b.u16();
  const size_t formatSize = b.u32();
  auto rule = std::make_unique<xlsCFRuleRecord>();
  switch (type) {
    case 1:
    case 2:
      xlsCFMapConditionType(rule.get(), static_cast<int32_t>(type));
      break;
    case 3: rule->m_nKind = 4; break;   // colour scale
    case 4: rule->m_nKind = 8; break;   // data bar
    case 5: rule->m_nKind = 17; break;  // top / bottom
    case 6: rule->m_nKind = 12; break;  // icon set
    default: return false;
  }
  rule->m_nOperator = type == 1 ? xlsCFMapComparison(static_cast<int32_t>(comparison))
                                : static_cast<int32_t>(xlsCFRuleRecord::kNoOperator);
  if (formatSize == 0) {
    b.take(2);
  } else if (const uint8_t* f = b.take(formatSize)) {
    rule->format.assign(f, f + formatSize);
    if (formatSize >= 4) rule->m_nOptions = static_cast<uint16_t>(f[0] | (f[1] << 8));
  }
  if (const uint8_t* t = b.take(cce1)) rule->tokens[0].assign(t, t + cce1);
  if (const uint8_t* t = b.take(cce2)) rule->tokens[1].assign(t, t + cce2);
  b.take(b.u16());  // the active formula (recomputed by the engine)
  rule->stopIfTrue = (b.u8() & 2) != 0 ? 1 : 0;
  rule->priority = static_cast<int32_t>(b.u16());
  const uint32_t templateKind = b.u16();
  const size_t params = b.u8();
  const uint8_t* parameters = b.take(params);
  if (!b.ok()) return false;
  // Formula rules made from a template that compares a cell with its
  // range's values become those rules: above or below the average (or
  // equal to it; the first parameter word counts standard deviations),
  // duplicate and unique values.
  if (type == 2) {
    const int32_t deviations = params >= 2 && parameters != nullptr ? parameters[0] | (parameters[1] << 8) : 0;
    switch (templateKind) {
      case 0x19:
      case 0x1A:
      case 0x1D:
      case 0x1E:
        rule->m_nKind = 1;  // above average
        rule->aboveAverage = templateKind == 0x19 || templateKind == 0x1D ? 1 : 0;
        rule->equalAverage = templateKind >= 0x1D ? 1 : 0;
        rule->stdDev = deviations;
        break;
      case 0x1B: rule->m_nKind = 9; break;   // duplicates
      case 0x07: rule->m_nKind = 18; break;  // unique values
      default: break;
    }
  }
  if (type == 3) {
    b.take(3);
    const size_t points = b.u8(), colours = b.u8();
    b.u8();
    if (points < 2 || points > 3 || colours != points) return false;
    for (size_t i = 0; i < points; ++i) {
      xlsCFValuePoint12 p;
      if (!ReadPoint(&b, &p)) return false;
      b.f64();  // its position along the scale
      rule->points.push_back(std::move(p));
    }
    for (size_t i = 0; i < colours; ++i) {
      b.f64();
      xlsCFColour12 c;
      if (!ReadColour(&b, &c)) return false;
      rule->colours.push_back(c);
    }
  } else if (type == 4) {
    b.take(3);
    b.u8();
    b.u8();
    b.u8();
    xlsCFColour12 c;
    xlsCFValuePoint12 lo, hi;
    if (!ReadColour(&b, &c) || !ReadPoint(&b, &lo) || !ReadPoint(&b, &hi)) return false;
    rule->colours.push_back(c);
    rule->points.push_back(std::move(lo));
    rule->points.push_back(std::move(hi));
  } else if (type == 5) {
    const size_t size = b.u16();
    if (size > 0) {
      b.u8();
      const uint32_t options = b.u8();
      rule->top = (options & 1) != 0 ? 1 : 0;
      rule->percent = (options & 2) != 0 ? 1 : 0;
      rule->rank = static_cast<int32_t>(b.u16());
    }
  } else if (type == 6) {
    b.take(3);
    const size_t icons = b.u8();
    const uint32_t set = b.u8(), options = b.u8();
    if (set > 16 || icons < 3 || icons > kMaxPoints) return false;
    rule->iconSet = static_cast<int32_t>(set);
    rule->iconReverse = (options & 4) != 0 ? 1 : 0;
    for (size_t i = 0; i < icons; ++i) {
      xlsCFValuePoint12 p;
      if (!ReadPoint(&b, &p)) return false;
      p.gte = b.u8() != 0 ? 1 : 0;
      b.take(4);
      rule->points.push_back(std::move(p));
    }
  }
  if (!b.ok()) return false;
  block->rules.push_back(std::move(rule));
  return true;
}

bool xlsCondFormatBlocks::readRuleExtension(const uint8_t* d, size_t n) {
  // Its header has no flags word: record type and area (10).
  if (d == nullptr || n < kHeader - 2) return false;
  Bytes b(d + kHeader - 2, n - (kHeader - 2));
  const uint32_t newer = b.u32();
  const int32_t id = static_cast<int32_t>(b.u16());
  if (!b.ok()) return false;
  if (newer != 0) return true;  // a CF12 rule carries its own priority
  const size_t index = b.u16();
  b.u8();
  b.u8();
  const int32_t priority = static_cast<int32_t>(b.u16());
  const uint32_t options = b.u8();
  if (!b.ok()) return false;
  for (const auto& block : blocks) {
    if (block == nullptr || block->newer || block->id != id) continue;
    if (index >= block->rules.size()) return false;
    block->rules[index]->priority = priority;
    block->rules[index]->stopIfTrue = (options & 2) != 0 ? 1 : 0;
    return true;
  }
  return false;
}
