// Conversions between RGB565 pixels and 8-bit channels. Packing truncates;
// expansion shifts each field to the top of a byte and turns a field at its
// maximum into 255. Blue-first triples are the order of BMP files and palette
// entries; red-first triples are the engine's 24-bit pixels.
#pragma once

#include <cstdint>

void Rgb888ToRgb565(uint16_t* dst, const uint8_t* src);
void Bgr888ToRgb565(uint16_t* dst, const uint8_t* src);
void Rgb565ToBgr888(uint8_t* dst, const uint16_t* src);
void Rgb565ToRgb888(uint8_t* dst, const uint16_t* src);
void Rgb565ToBgra8888(uint8_t* dst, const uint16_t* src, uint8_t a);

// Rows: count pixels; nothing for a count below 1.
void Rgb565RowToBgr888(uint8_t* dst, const uint16_t* src, int32_t count);
void Rgb565RowToRgb888(uint8_t* dst, const uint16_t* src, int32_t count);
void Rgb565RowToBgra8888(uint8_t* dst, const uint16_t* src, int32_t count);
void Rgb565RowToRgba8888(uint8_t* dst, const uint16_t* src, int32_t count);
void Rgb565RowBlendBgr888(uint8_t* dst, const uint16_t* src, const uint8_t* mask, int32_t count);
void Rgb565RowBlendRgb888(uint8_t* dst, const uint16_t* src, const uint8_t* mask, int32_t count);
void Rgb565RowMaskToBgra8888(uint8_t* dst, const uint16_t* src, const uint8_t* mask,
                             int32_t count);
void Rgb565RowMaskToRgba8888(uint8_t* dst, const uint16_t* src, const uint8_t* mask,
                             int32_t count);

// Blends a 565 colour into the pixel at opacity a.
void Rgb565Blend(uint16_t* pixel, uint16_t color, uint32_t a);
// The same with the colour's channels already multiplied by a; inverse = 255 - a.
void Rgb565BlendPremul(uint16_t* pixel, uint32_t redTimesA, uint32_t greenTimesA,
                       uint32_t blueTimesA, uint32_t inverse);
// Copies a run of 16-bit pixels (byte count).
void CopyPixels16(void* destination, const void* source, int32_t byteCount);

// Expanded channels of one 565 pixel.
inline uint8_t Rgb565Red(uint16_t p) {
  const uint32_t v = (p >> 8) & 0xF8;
  return static_cast<uint8_t>(v == 0xF8 ? 255 : v);
}
inline uint8_t Rgb565Green(uint16_t p) {
  const uint32_t v = (p >> 3) & 0xFC;
  return static_cast<uint8_t>(v == 0xFC ? 255 : v);
}
inline uint8_t Rgb565Blue(uint16_t p) {
  const uint32_t v = (p << 3) & 0xF8;
  return static_cast<uint8_t>(v == 0xF8 ? 255 : v);
}
inline uint16_t PackRgb565(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | (b & 0xFF) >> 3);
}
