// The geometry of AndroidScaler, apart from its JNI work.
#pragma once

#include <cstdint>

// A destination region and the source rectangle scaled into it.
struct KrScaleRects {
  int32_t regionX, regionY, regionWidth, regionHeight;
  int32_t srcX, srcY, srcWidth, srcHeight;
};

// Clips the region to the destination (destRowWidth x destHeight), cutting the
// source in proportion. False when nothing is left to scale.
bool KrClipScaleRects(KrScaleRects& rects, int32_t destRowWidth, int32_t destHeight);

// Copies `rows` rows of `width` 16-bit pixels; one block copy when both
// buffers are packed at that width.
void KrCopyPixelRows(uint16_t* dest, int64_t destStep, const uint16_t* src, int64_t srcStep,
                     int32_t width, int32_t rows);
