// Document units (twips) to device pixels for the painters, through a
// KrViewport: edge x dpi x zoom / 14,400,000, rounded through single
// precision with halves away from zero, then less the scroll origin (and
// plus the origin offset in the offset form).
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"

class KrViewport;

// a x b / c in double precision, rounded to float, then to an integer with
// halves away from zero; beyond the 32-bit range it saturates; c = 0 gives 0.
int32_t KrViewportMulDiv(int32_t a, int32_t b, int32_t c);

// Converts rect in place. An empty rectangle is converted like any other
// (callers test emptiness first). Null viewport or rect: nothing happens.
void KrViewportRectToDevice(const KrViewport* viewport, KrRect* rect, int32_t withOffset);
