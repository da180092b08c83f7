#include "common/geometry/KrFill.h"

#include <cstring>

// The stores go through memcpy so a destination that is not aligned to the
// value's size (a 16-bit row starting at 2 mod 4, say) stays well defined;
// the compiler turns each one into a plain store. Eight bytes go a store
// (a page's fill is millions of pixels), and a value of one repeated byte
// (white, black) is a memset.

void kr_memset16_arm(void* dest, uint16_t value, int count) {
  if (dest == nullptr || count <= 0) return;
  uint8_t* out = static_cast<uint8_t*>(dest);
  const size_t bytes = 2 * static_cast<size_t>(count);
  if ((value & 0xFF) == (value >> 8)) {
    std::memset(out, value & 0xFF, bytes);
    return;
  }
  const uint16_t four[4] = {value, value, value, value};
  uint64_t wide;
  std::memcpy(&wide, four, sizeof wide);
  size_t i = 0;
  for (; i + 8 <= bytes; i += 8) std::memcpy(out + i, &wide, 8);
  for (; i < bytes; i += 2) std::memcpy(out + i, &value, 2);
}

void kr_memset32_arm(void* dest, uint32_t value, int count) {
  if (dest == nullptr || count <= 0) return;
  uint8_t* out = static_cast<uint8_t*>(dest);
  const size_t bytes = 4 * static_cast<size_t>(count);
  const uint32_t two[2] = {value, value};
  uint64_t wide;
  std::memcpy(&wide, two, sizeof wide);
  size_t i = 0;
  for (; i + 8 <= bytes; i += 8) std::memcpy(out + i, &wide, 8);
  for (; i < bytes; i += 4) std::memcpy(out + i, &value, 4);
}
