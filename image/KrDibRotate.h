// Quarter turns and mirroring of packed DIBs: exact pixel moves, palettes
// carried over unchanged. Storage coordinates: row 0 is the top row. A
// quarter turn's destination is H wide and W high:
//   90:  destination (r, c) takes source row H-1-c, column r (clockwise)
//   180: source row H-1-r, column W-1-c
//   270: source row c, column W-1-r (anticlockwise)
#pragma once

#include <cstdint>

#include "common/geometry/KrBitmapInfoHeader.h"

// Rotated pixels of src into the top-left corner of dst (same bit count, at
// least the rotated size); the rest of dst is left as it was. 1, or 0 for a
// null or mismatched argument or a destination that is too small.
int32_t DibRotate90Into(KrBitmapInfoHeader* dst, const KrBitmapInfoHeader* src);
int32_t DibRotate180Into(KrBitmapInfoHeader* dst, const KrBitmapInfoHeader* src);
int32_t DibRotate270Into(KrBitmapInfoHeader* dst, const KrBitmapInfoHeader* src);
// A new engine-heap DIB holding the turned source, or null.
KrBitmapInfoHeader* DibRotate90(const KrBitmapInfoHeader* src);
KrBitmapInfoHeader* DibRotate180(const KrBitmapInfoHeader* src);
KrBitmapInfoHeader* DibRotate270(const KrBitmapInfoHeader* src);
// Angle 90, 180 or 270; anything else gives null / 0.
KrBitmapInfoHeader* DibRotateNew(const KrBitmapInfoHeader* src, int32_t angle);
int32_t DibRotateInto(KrBitmapInfoHeader* dst, const KrBitmapInfoHeader* src, int32_t angle);
// Turns a DIB of 9 bits per pixel or more in place through a work DIB (the
// caller's, or a new one). 1, or 0 and nothing changed.
int32_t DibRotateInPlace(KrBitmapInfoHeader* dib, int32_t angle, KrBitmapInfoHeader* work);
// Mirrors a DIB of 8 bits per pixel or more in place; both flags make a half
// turn. 1, or 0 for a null DIB, no flag, fewer bits or no memory.
int32_t DibFlip(KrBitmapInfoHeader* dib, int32_t vertical, int32_t horizontal);
