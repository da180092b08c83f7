// Saturating page arithmetic shared by the viewer's extent and lifecycle code.
#pragma once

#include <cstdint>

// The value clamped to the 32-bit range.
int32_t ViewerSat32(int64_t value);
// Rounded up to even, saturated (at most 2^31 - 2).
int32_t ViewerEvenPx(int64_t value);
// Document units (twips) to device pixels at `resolution` dpi and `zoom`
// (1/100 percent), rounded, saturated.
int32_t ViewerRecordTwipsToPx(int32_t length, int32_t resolution, int32_t zoom);
