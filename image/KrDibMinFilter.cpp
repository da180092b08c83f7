/*
 * Computes a sliding-window minimum over 8-bit images, along rows or along columns. Both public
 * passes go through one check of depth and size and then hand one shared loop a step between
 * samples and a stride between lines, so direction is only a matter of those numbers. Each pass
 * reads one image and writes another.
 */
#include <algorithm>
#include <cstddef>

#include "image/KrDib.h"

void KrDib::minFilterRun(const uint8_t* source, uint8_t* destination, int32_t k, int32_t length,
                         int32_t lines, int32_t step, int32_t sourceStride,
                         int32_t destinationStride) {
  // The destination line is cleared before the source line is read, so the two buffers must not
  // overlap.
  if (source == nullptr || destination == nullptr || k < 1 || length < 1 || lines < 1) return;
  // Samples without a full window around them stay 0: with length 5 and k 3, w is 3, h is 1, and
  // only positions 1 to 3 get a minimum.
  const int32_t w = std::min(length, k), h = w / 2;
  for (int32_t l = 0; l < lines; ++l) {
    const uint8_t* in = source + ptrdiff_t(l) * sourceStride;
    uint8_t* out = destination + ptrdiff_t(l) * destinationStride;
    for (int32_t j = 0; j < length; ++j) out[ptrdiff_t(j) * step] = 0;
    for (int32_t j = 0; j + w <= length; ++j) {
      uint8_t least = 255;
      for (int32_t i = j; i < j + w; ++i) least = std::min(least, in[ptrdiff_t(i) * step]);
      out[ptrdiff_t(j + h) * step] = least;
    }
  }
}

namespace {

// Both images 8-bit and the destination not smaller than the source.
bool filterable(const KrDib* source, const KrDib* destination, int32_t k, int32_t* width,
                int32_t* height, int32_t* destinationWidth) {
  if (source == nullptr || destination == nullptr || k < 1) return false;
  if (source->bits() == nullptr || destination->bits() == nullptr) return false;
  if (source->bitCount() != 8 || destination->bitCount() != 8) return false;
  int32_t dw = 0, dh = 0;
  source->size(width, height);
  destination->size(&dw, &dh);
  // The destination may be larger, since the passes write only w x h samples of it.
  if (*width < 1 || *height < 1 || dw < *width || dh < *height) return false;
  *destinationWidth = dw;
  return true;
}

}  // namespace

int KrDib::minFilterRows(const KrDib* source, KrDib* destination, int32_t k) {
  int32_t w = 0, h = 0, dw = 0;
  if (!filterable(source, destination, k, &w, &h, &dw)) return 0;
  minFilterRun(source->bits(), destination->bits(), k, w, h, 1, w, dw);
  return 1;
}

int KrDib::minFilterColumns(const KrDib* source, KrDib* destination, int32_t k) {
  int32_t w = 0, h = 0, dw = 0;
  if (!filterable(source, destination, k, &w, &h, &dw)) return 0;
  // A wider destination keeps the source's row length (its first w x h bytes).
  minFilterRun(source->bits(), destination->bits(), k, h, w, w, 1, 1);
  return 1;
}
