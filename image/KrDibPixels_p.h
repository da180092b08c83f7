// Addressing inside packed DIBs, shared by the pixel operations of this
// folder: the first pixel row, the byte stride (rows padded to whole bytes)
// and the palette.
#pragma once

#include <cstdint>

#include "common/geometry/KrBitmap.h"
#include "common/geometry/KrBitmapInfoHeader.h"
#include "image/DibAlloc.h"
#include "image/KrDib.h"

inline uint8_t* DibPixels(const KrBitmapInfoHeader* dib) {
  return reinterpret_cast<uint8_t*>(const_cast<KrBitmapInfoHeader*>(dib)) + KrDibPixelOffset(dib);
}

inline int32_t DibStride(const KrBitmapInfoHeader* dib) { return KrBitmap::bytesPerLine(dib, 8); }

inline uint8_t* DibPalette(const KrBitmapInfoHeader* dib) {
  return reinterpret_cast<uint8_t*>(const_cast<KrBitmapInfoHeader*>(dib)) + 40;
}

inline uint8_t* DibRow(const KrBitmapInfoHeader* dib, int32_t row) {
  return DibPixels(dib) + static_cast<int64_t>(row) * DibStride(dib);
}


// The biClrImportant flags a derived block carries over: not the host-heap
// bit (the new block is an engine-heap block) and nothing when the word is
// an attached row record's handle.
inline uint32_t DibCarriedFlags(const KrBitmapInfoHeader* dib) {
  const uint32_t word = dib->biClrImportant;
  if (word >= 257) return 0;
  return word & ~KrDib::kDibHostHeap;
}

// Engine-heap block of a 64-bit byte count; null above 31 bits or for 0.
void* KrDibAllocBytes(int64_t bytes);
void* KrDibAllocZeroed(int64_t bytes);
