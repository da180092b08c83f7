// The 40-byte bitmap information header (the layout of the Windows
// BITMAPINFOHEADER) that starts every packed device-independent bitmap, and
// the row record that may be attached to it.
#pragma once

#include <cstdint>

struct KrBitmapInfoHeader {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;  // 3: three 32-bit colour masks follow the header
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  // Colours important, or, from 257 on, the handle of an attached row record
  // (KrBitmap::attach).
  uint32_t biClrImportant;
};
static_assert(sizeof(KrBitmapInfoHeader) == 40, "BITMAPINFOHEADER layout");

// Rows described apart from the header (an image whose rows live elsewhere).
struct KrBitmapRowRecord {
  int32_t width;
  int32_t height;
  int32_t rowBytes;
  uint16_t bitCount;
};
