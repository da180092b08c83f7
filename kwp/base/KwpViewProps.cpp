/*
 * Reads and writes the packed word by property number; the spacing case comes first because its
 * number, 12, would otherwise pass the range check as a plain bit.
 */
#include "kwp/base/KwpViewProps.h"

#include <initializer_list>

namespace {
constexpr int32_t kSpacingShift = 24;
constexpr uint32_t kSpacingMask = 0xFu << kSpacingShift;
}  // namespace

int32_t KwpGetViewProp(uint32_t word, int32_t property) {
  if (property == kKwpViewPropGridSpacing) {
    return static_cast<int32_t>((word & kSpacingMask) >> kSpacingShift);
  }
  if (property < 0 || property >= kSpacingShift) return 0;
  return (word >> property) & 1u;
}

void KwpSetViewProp(uint32_t* word, int32_t property, int32_t value) {
  if (word == nullptr) return;
  // Only the low four bits are kept, so a spacing of 17 is stored as 1.
  if (property == kKwpViewPropGridSpacing) {
    *word = (*word & ~kSpacingMask) | ((static_cast<uint32_t>(value) & 0xFu) << kSpacingShift);
    return;
  }
  if (property < 0 || property >= kSpacingShift) return;
  if (value != 0) {
    *word |= 1u << property;
  } else {
    *word &= ~(1u << property);
  }
}

// The resulting word is 0x0FE00C70.
uint32_t KwpDefaultViewProps() {
  uint32_t w = 0;
  for (int32_t p : {4, 5, 6, 10, 11, 21, 22, 23}) KwpSetViewProp(&w, p, 1);
  KwpSetViewProp(&w, kKwpViewPropGridSpacing, 15);
  return w;
}
