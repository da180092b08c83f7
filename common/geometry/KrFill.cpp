#include "common/geometry/KrFill.h"

#include <cstring>

// The stores go through memcpy so a destination that is not aligned to the
// value's size (a 16-bit row starting at 2 mod 4, say) stays well defined;
// the compiler turns each one into a plain store.

void kr_memset16_arm(void* dest, uint16_t value, int count) {
  if (dest == nullptr || count <= 0) return;
  uint8_t* out = static_cast<uint8_t*>(dest);
  for (int i = 0; i < count; ++i) std::memcpy(out + 2 * static_cast<size_t>(i), &value, 2);
}

void kr_memset32_arm(void* dest, uint32_t value, int count) {
  if (dest == nullptr || count <= 0) return;
  uint8_t* out = static_cast<uint8_t*>(dest);
  for (int i = 0; i < count; ++i) std::memcpy(out + 4 * static_cast<size_t>(i), &value, 4);
}
