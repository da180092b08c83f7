// The editing helpers of the paragraph record: the masked copy that styles
// and formatting commands share, tab-stop edits and the point/twip
// conversion of its lengths.
#include <algorithm>
#include <cstring>

#include "common/geometry/KrMath.h"
#include "kwp/model/text/KwpParaProps.h"

namespace {

// The three tab arrays are used as this many parallel slots, in which a position below 1 marks a
// free slot.
constexpr int32_t kStops = 10;

}  // namespace

// Each bit of m picks one field or group to take from s, and everything whose bit is clear stays
// as it was.
void KwpParaProps::applyMasked(const KwpParaProps& s, uint32_t m) {
  auto has = [m](int bit) { return (m & (1u << bit)) != 0; };
  // One byte holds three settings, chosen by bits 0, 10 and 11, so each merge must leave the
  // others' bits alone. With align 0xC1, s.align 0x02 and only bit 0 set, the result is 0xC2.
  if (has(0)) align = static_cast<uint8_t>((align & 0xF0) | (s.align & 0x0F));
  if (has(2)) paraAttr = s.paraAttr;
  if (has(3)) lineValue = s.lineValue;
  if (has(4)) spaceBefore = s.spaceBefore;
  if (has(5)) firstIndent = s.firstIndent;
  if (has(6)) leftIndent = s.leftIndent;
  if (has(7)) rightIndent = s.rightIndent;
  // The tab stops are replaced as a whole set, never merged, which keeps position, leader and kind
  // of each slot together.
  if (has(8)) {
    std::memcpy(tabPos, s.tabPos, sizeof tabPos);
    std::memcpy(tabLeader, s.tabLeader, sizeof tabLeader);
    std::memcpy(tabKind, s.tabKind, sizeof tabKind);
  }
  if (has(9)) vertAlign = s.vertAlign;
  if (has(10)) align = static_cast<uint8_t>((align & ~0x80) | (s.align & 0x80));
  if (has(11)) align = static_cast<uint8_t>((align & ~0x40) | (s.align & 0x40));
  if (has(12)) spaceAfter = s.spaceAfter;
  if (has(13)) defaultTab = s.defaultTab;
  if (has(14)) lineRule = s.lineRule;
  if (has(15)) {
    borderLine1 = s.borderLine1;
    borderLine2 = s.borderLine2;
  }
  if (has(16)) borderWidth = s.borderWidth;
  if (has(17)) borderAttrB = s.borderAttrB;
  if (has(18)) shadeColour = s.shadeColour;
  if (has(19)) borderSides = s.borderSides;
  if (has(20)) paraFlags = static_cast<uint8_t>((paraFlags & ~0x01) | (s.paraFlags & 0x01));
}

int32_t KwpParaProps::tabKindAt(int32_t position) const {
  for (int32_t i = 0; i < kStops; ++i) {
    // The test for a positive position keeps a query for 0 from matching a free slot. A result of
    // 0 means either no stop there or a stop of kind 0.
    if (tabPos[i] == position && position > 0) return tabKind[i];
  }
  return 0;
}

// The stops stay in ascending order with the free slots last. Adding 200 to 100, 300 moves 300 to
// slot 2 and returns slot 1. Ten stops that are all smaller leave no place, and the result is -1.
int32_t KwpParaProps::setTabStop(int32_t position, int32_t leader, int32_t kind) {
  if (kind > 3 || kind < 0) kind = 0;
  for (int32_t i = 0; i < kStops; ++i) {
    if (tabPos[i] == position) {
      tabLeader[i] = leader;
      tabKind[i] = static_cast<uint8_t>(kind);
      return i;
    }
    if (tabPos[i] < 1 || tabPos[i] > position) {
      // The larger stops move up one place; the tenth falls off.
      for (int32_t k = kStops - 1; k > i; --k) {
        tabPos[k] = tabPos[k - 1];
        tabLeader[k] = tabLeader[k - 1];
        tabKind[k] = tabKind[k - 1];
      }
      tabPos[i] = position;
      tabLeader[i] = leader;
      tabKind[i] = static_cast<uint8_t>(kind);
      return i;
    }
  }
  return -1;
}

void KwpParaProps::clearTabStops() {
  std::fill(tabPos, tabPos + kStops, 0);
  std::fill(tabLeader, tabLeader + kStops, 0);
  std::fill(tabKind, tabKind + kStops, 0);
}

void KwpParaProps::pointsToTwips() {
  firstIndent *= 20;
  leftIndent *= 20;
  rightIndent *= 20;
  // The line value is a length only under rule 0. Under other rules it must not be scaled, and
  // twipsToPoints keeps the same condition.
  if (lineRule == 0) lineValue = static_cast<double>(static_cast<int32_t>(lineValue) * 20);
  spaceBefore *= 20;
  spaceAfter *= 20;
  defaultTab *= 20;
  for (int32_t& p : tabPos) p *= 20;
}

void KwpParaProps::twipsToPoints() {
  // Undoes pointsToTwips, so 240 becomes 12 again. Free tab slots holding 0 stay 0 both ways.
  firstIndent = KrMulDiv(firstIndent, 1, 20);
  leftIndent = KrMulDiv(leftIndent, 1, 20);
  rightIndent = KrMulDiv(rightIndent, 1, 20);
  if (lineRule == 0) lineValue = static_cast<double>(KrMulDiv(static_cast<int32_t>(lineValue), 1, 20));
  spaceBefore = KrMulDiv(spaceBefore, 1, 20);
  spaceAfter = KrMulDiv(spaceAfter, 1, 20);
  defaultTab = KrMulDiv(defaultTab, 1, 20);
  for (int32_t& p : tabPos) p = KrMulDiv(p, 1, 20);
}
