// KrAreaWeights: how the S source pixels of one axis fall onto D < S
// destination pixels, one (w0, w1) pair per source pixel in 4.12 fixed
// point (4096 = one whole destination pixel). w0 is the source pixel's part
// in the current destination pixel; w1 is 0 when the destination pixel goes
// on with the next source pixel, -1 when it ends exactly after this one, and
// otherwise this pixel's part in the next destination pixel, which it
// straddles into.
#pragma once

#include <cstdint>

struct KrAreaWeights {
  struct Pair {
    int32_t w0;
    int32_t w1;
  };
  int32_t count;  // S
  Pair pairs[1];  // S pairs (engine heap block, zeroed)

  // The table for S source pixels onto D destination pixels (1 <= D < S),
  // or null when the heap cannot serve it or the sizes are out of range.
  // Free with KrFree.
  static KrAreaWeights* build(int32_t sourcePixels, int32_t destPixels);
};

// The table of KrAreaWeights::build.
inline KrAreaWeights* buildAreaWeights(int32_t sourcePixels, int32_t destPixels) {
  return KrAreaWeights::build(sourcePixels, destPixels);
}
