/*
 * Turns the bodies of CONDFMT and CF records into blocks and rules that xlsCondFormatBlocks owns.
 * readBlock comes first and hands out a pointer to the new block; readRule then appends to that
 * block each CF record it accepts. A rule is added only once its sizes have been checked, so a
 * rejected record leaves the block as it was. The CF12 reader shares the two mapping functions but
 * fills no operands, so appendOperandText adds nothing for its rules.
 */
#include "sheet/ranges/xlsCFRuleRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// The operand a formula of one constant token gives: ptgInt (0x1E), ptgNum
// (0x1F), ptgStr (0x17, 8-bit or 16-bit characters); any other formula has
// no constant (kind 0).
xlsCFOperand OperandOf(const uint8_t* t, size_t n, bool second) {
  xlsCFOperand o;
  if (n == 0) return o;
  if (t[0] == 0x1E && n == 3) {
    o.kind = second ? 124 : 101;
    o.number = U16(t + 1);
  } else if (t[0] == 0x1F && n == 9) {
    double v = 0;
    std::memcpy(&v, t + 1, 8);
    // An infinity or NaN leaves kind 0, just like a formula without a constant.
    if (std::isfinite(v)) {
      o.kind = second ? 124 : 101;
      o.number = v;
    }
  } else if (t[0] == 0x17 && n >= 3) {
    const size_t count = t[1];
    const bool wide = (t[2] & 1) != 0;
    // The count is in characters, so the size has to match exactly: two characters take 3 + 2 = 5
    // bytes narrow and 3 + 4 = 7 wide. This also keeps the loop inside the token.
    if (3 + count * (wide ? 2 : 1) == n) {
      std::u16string s;
      for (size_t i = 0; i < count; ++i) s.push_back(wide ? static_cast<char16_t>(U16(t + 3 + 2 * i)) : t[3 + i]);
      o.kind = 85;
      o.text = KrString(reinterpret_cast<const KrChar*>(s.data()), static_cast<uint32_t>(s.size()));
    }
  }
  return o;
}
}  // namespace

int32_t xlsCFMapComparison(int32_t code) {
  static const int32_t kMap[] = {0x102, 0x10A, 0x105, 0x10C, 0x106, 0x108, 0x107, 0x109};
  return code >= 1 && code <= 8 ? kMap[code - 1] : xlsCFRuleRecord::kNoOperator;
}

void xlsCFMapConditionType(xlsCFRuleRecord* rule, int32_t type) {
  if (rule == nullptr) return;
  if (type == 1) rule->m_nKind = xlsCFRuleRecord::kKindCellValue;
  if (type == 2) rule->m_nKind = xlsCFRuleRecord::kKindFormula;
}

// `status` is raised to 1 but never reset, so the caller clears it first. An operand without text
// doesn't end the loop; the text may then be partial.
void xlsCFRuleRecord::appendOperandText(KrString* out, int32_t* status) const {
  if (out == nullptr) return;
  for (const xlsCFOperand& o : operands) {
    if (o.kind == 101 || o.kind == 124) {
      char text[32];
      std::snprintf(text, sizeof text, "%.6g", o.number);
      *out += KrString(text);
    } else if (o.kind == 85) {
      *out += o.text;
    } else if (status != nullptr) {
      *status = 1;
    }
  }
}

xlsCondFormatBlock* xlsCondFormatBlocks::readBlock(const uint8_t* d, size_t n, int32_t lastRow, int32_t lastCol) {
  if (d == nullptr || n < 14 || blocks.size() >= kMaxBlocks) return nullptr;
  auto block = std::make_unique<xlsCondFormatBlock>();
  // The low bit is the recalculation flag and the id is the rest: a word of 7 gives id 3.
  block->id = U16(d + 2) >> 1;
  // The announced count is held to the areas present: 30 bytes hold (30 - 14) / 8 = 2, even if the
  // record claims 5.
  const size_t count = std::min<size_t>(U16(d + 12), (n - 14) / 8);
  // A sheet already at its area limit gets no further block; a block that reaches the limit midway
  // is kept with the areas read so far.
  if (ranges_ >= kMaxSheetRanges) return nullptr;
  for (size_t i = 0; i < count && block->ranges.size() < kMaxRanges && ranges_ < kMaxSheetRanges; ++i) {
    const uint8_t* a = d + 14 + 8 * i;
    const int32_t r1 = U16(a), r2 = U16(a + 2), c1 = U16(a + 4), c2 = U16(a + 6);
    // An area that starts beyond the grid is dropped, any other is cut: rows 10 to 65535 with
    // lastRow 999 become 10 to 999.
    if (std::min(r1, r2) > lastRow || std::min(c1, c2) > lastCol) continue;
    block->ranges.emplace_back(std::min(r1, r2), std::min(c1, c2), std::min(std::max(r1, r2), lastRow),
                               std::min(std::max(c1, c2), lastCol));
    ++ranges_;
  }
  blocks.push_back(std::move(block));
  return blocks.back().get();
}

bool xlsCondFormatBlocks::readRule(const uint8_t* d, size_t n, xlsCondFormatBlock* block) {
  if (d == nullptr || block == nullptr || n < 12) return false;
  if (block->rules.size() >= kMaxRules) return false;
  const uint8_t type = d[0], comparison = d[1];
  const size_t cce1 = U16(d + 2), cce2 = U16(d + 4);
  const uint32_t flags = U32(d + 6);
  // The format blocks the option bits announce after the 6-byte header:
  // number format (2 bytes, or a user format's block that holds its own
  // size), font (118), alignment (8), border (8), pattern (4), protection (2).
  const uint16_t flags2 = U16(d + 10);
  size_t formatBytes = 6;
  if ((flags & 0x02000000u) != 0) {
    if ((flags2 & 1) != 0) {
      if (n < 14) return false;
      const size_t cb = U16(d + 12);
      // The size counts its own two bytes.
      if (cb < 2) return false;
      formatBytes += cb;
    } else {
      formatBytes += 2;
    }
  }
  if ((flags & 0x04000000u) != 0) formatBytes += 118;
  if ((flags & 0x08000000u) != 0) formatBytes += 8;
  if ((flags & 0x10000000u) != 0) formatBytes += 8;
  if ((flags & 0x20000000u) != 0) formatBytes += 4;
  if ((flags & 0x40000000u) != 0) formatBytes += 2;
  // The first test must come first, or the unsigned subtraction in the second would wrap. With
  // font and pattern the format takes 6 + 118 + 4 = 128 bytes, so the tokens start at byte 134.
  if (6 + formatBytes > n || cce1 + cce2 > n - 6 - formatBytes) return false;
  auto rule = std::make_unique<xlsCFRuleRecord>();
  xlsCFMapConditionType(rule.get(), type);
  rule->m_nOperator = type == 1 ? xlsCFMapComparison(comparison) : static_cast<int32_t>(xlsCFRuleRecord::kNoOperator);
  rule->m_nOptions = static_cast<uint16_t>(flags & 0xFFFF);
  rule->format.assign(d + 6, d + 6 + formatBytes);
  const uint8_t* tokens = d + 6 + formatBytes;
  rule->tokens[0].assign(tokens, tokens + cce1);
  rule->tokens[1].assign(tokens + cce1, tokens + cce1 + cce2);
  // An empty formula adds no operand, so a lone second one lands at index 0.
  if (cce1 > 0) rule->operands.push_back(OperandOf(tokens, cce1, false));
  if (cce2 > 0) rule->operands.push_back(OperandOf(tokens + cce1, cce2, true));
  block->rules.push_back(std::move(rule));
  return true;
}
