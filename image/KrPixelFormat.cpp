#include "image/KrPixelFormat.h"

#include <cstring>

void Rgb888ToRgb565(uint16_t* dst, const uint8_t* src) { *dst = PackRgb565(src[0], src[1], src[2]); }

void Bgr888ToRgb565(uint16_t* dst, const uint8_t* src) { *dst = PackRgb565(src[2], src[1], src[0]); }

void Rgb565ToBgr888(uint8_t* dst, const uint16_t* src) {
  dst[0] = Rgb565Blue(*src);
  dst[1] = Rgb565Green(*src);
  dst[2] = Rgb565Red(*src);
}

void Rgb565ToRgb888(uint8_t* dst, const uint16_t* src) {
  dst[0] = Rgb565Red(*src);
  dst[1] = Rgb565Green(*src);
  dst[2] = Rgb565Blue(*src);
}

void Rgb565ToBgra8888(uint8_t* dst, const uint16_t* src, uint8_t a) {
  Rgb565ToBgr888(dst, src);
  dst[3] = a;
}

void Rgb565RowToBgr888(uint8_t* dst, const uint16_t* src, int32_t count) {
  for (int32_t i = 0; i < count; ++i) Rgb565ToBgr888(dst + 3 * i, src + i);
}

void Rgb565RowToRgb888(uint8_t* dst, const uint16_t* src, int32_t count) {
  for (int32_t i = 0; i < count; ++i) Rgb565ToRgb888(dst + 3 * i, src + i);
}

void Rgb565RowToBgra8888(uint8_t* dst, const uint16_t* src, int32_t count) {
  for (int32_t i = 0; i < count; ++i) Rgb565ToBgra8888(dst + 4 * i, src + i, 255);
}

void Rgb565RowToRgba8888(uint8_t* dst, const uint16_t* src, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    Rgb565ToRgb888(dst + 4 * i, src + i);
    dst[4 * i + 3] = 255;
  }
}

namespace {

void BlendRow(uint8_t* dst, const uint16_t* src, const uint8_t* mask, int32_t count, bool bgr) {
  for (int32_t i = 0; i < count; ++i, dst += 3) {
    uint8_t s[3];
    if (bgr) {
      Rgb565ToBgr888(s, src + i);
    } else {
      Rgb565ToRgb888(s, src + i);
    }
    const uint32_t a = mask[i];
    if (a == 255) {
      std::memcpy(dst, s, 3);
      continue;
    }
    for (int c = 0; c < 3; ++c) dst[c] = static_cast<uint8_t>((s[c] * a + dst[c] * (255 - a)) >> 8);
  }
}

void MaskRow(uint8_t* dst, const uint16_t* src, const uint8_t* mask, int32_t count, bool bgr) {
  for (int32_t i = 0; i < count; ++i, dst += 4) {
    if (mask[i] == 0) {
      std::memset(dst, 0, 4);
      continue;
    }
    if (bgr) {
      Rgb565ToBgr888(dst, src + i);
    } else {
      Rgb565ToRgb888(dst, src + i);
    }
    dst[3] = mask[i];
  }
}

}  // namespace

void Rgb565RowBlendBgr888(uint8_t* dst, const uint16_t* src, const uint8_t* mask, int32_t count) {
  BlendRow(dst, src, mask, count, true);
}

void Rgb565RowBlendRgb888(uint8_t* dst, const uint16_t* src, const uint8_t* mask, int32_t count) {
  BlendRow(dst, src, mask, count, false);
}

void Rgb565RowMaskToBgra8888(uint8_t* dst, const uint16_t* src, const uint8_t* mask,
                             int32_t count) {
  MaskRow(dst, src, mask, count, true);
}

void Rgb565RowMaskToRgba8888(uint8_t* dst, const uint16_t* src, const uint8_t* mask,
                             int32_t count) {
  MaskRow(dst, src, mask, count, false);
}

namespace {

uint16_t PackSums(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint16_t>((r & 0xF800) | ((g >> 5) & 0x7E0) | ((b >> 11) & 0x1F));
}

}  // namespace

void Rgb565Blend(uint16_t* pixel, uint16_t color, uint32_t a) {
  const uint16_t p = *pixel;
  const uint32_t inv = 255 - a;
  *pixel = PackSums(Rgb565Red(color) * a + Rgb565Red(p) * inv,
                    Rgb565Green(color) * a + Rgb565Green(p) * inv,
                    Rgb565Blue(color) * a + Rgb565Blue(p) * inv);
}

void Rgb565BlendPremul(uint16_t* pixel, uint32_t redTimesA, uint32_t greenTimesA,
                       uint32_t blueTimesA, uint32_t inverse) {
  const uint16_t p = *pixel;
  *pixel = PackSums(redTimesA + Rgb565Red(p) * inverse, greenTimesA + Rgb565Green(p) * inverse,
                    blueTimesA + Rgb565Blue(p) * inverse);
}

void CopyPixels16(void* destination, const void* source, int32_t byteCount) {
  if (byteCount <= 0) return;
  std::memcpy(destination, source, static_cast<size_t>(byteCount));
}
