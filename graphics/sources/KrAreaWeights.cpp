/*
 * Walks the source pixels with an accumulator that gains D per pixel and wraps at S; each wrap
 * closes a destination pixel.
 */
#include "graphics/sources/KrAreaWeights.h"

#include <cstring>

#include "common/context/KrHeap.h"

KrAreaWeights* KrAreaWeights::build(int32_t S, int32_t D) {
  if (S < 1 || D < 1 || D > S) return nullptr;
  const int64_t bytes = 8 + static_cast<int64_t>(S) * static_cast<int64_t>(sizeof(Pair));
  if (bytes > INT32_MAX) return nullptr;
  auto* t = static_cast<KrAreaWeights*>(KrMalloc(static_cast<int32_t>(bytes)));
  if (t == nullptr) return nullptr;
  std::memset(t, 0, static_cast<size_t>(bytes));
  t->count = S;
  // 64-bit: D x 4096 and the remainders exceed 32 bits for wide images.
  const int64_t full = static_cast<int64_t>(D) * 4096 / S;
  int64_t acc = 0;
  // S = 3, D = 2 gives (2730, 0), (1365, 1365), (2730, -1): the middle pixel is split evenly.
  for (int32_t i = 0; i < S; ++i) {
    const int64_t rem = S - acc;
    acc += D;
    Pair& p = t->pairs[i];
    if (acc <= S) {
      p.w0 = static_cast<int32_t>(full);
      if (acc == S) {
        p.w1 = -1;
        acc = 0;
      }
    } else {
      acc -= S;
      p.w0 = static_cast<int32_t>(rem * 4096 / S);
      const int64_t next = acc * 4096 / S;
      // A share that truncates to 0 is stored as 1, because 0 would say that the destination pixel
      // goes on.
      p.w1 = next == 0 ? 1 : static_cast<int32_t>(next);
    }
  }
  return t;
}
