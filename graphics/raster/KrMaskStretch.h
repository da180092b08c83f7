// The bitmap transformer's stretch of 8-bit planes (masks and level
// planes): the image layer's mask scaling reaches it through a hook.
#pragma once

#include <cstdint>

struct KrBitmapInfoHeader;

// Copies the source rectangle (x, y, w, h) of an 8-bit plane over the whole
// 8-bit destination plane, scaled: nearest source pixel, or bilinear when
// `filter` is set. False for a bad argument.
bool KrStretchPlane8(KrBitmapInfoHeader* destination, const KrBitmapInfoHeader* source, int32_t x,
                     int32_t y, int32_t w, int32_t h, bool filter);
// Installs KrStretchPlane8 as the image layer's mask stretch.
void KrInstallMaskStretch();
