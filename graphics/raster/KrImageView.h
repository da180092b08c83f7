// KrImageView: the pixel view of a surface the raster back end writes to or
// reads from (the painter's target, a mask, a pattern, a picture, a pen
// texture). It borrows every plane it points to, except the one block it may
// own (`ownedBuffer`, engine heap), which clear() frees.
//
// `pixels` is row 0 as the readers address it; for a bottom-up view (negative
// stride) that is the last row of the block, `block` being the block's first
// byte. The origin and the repeat size delimit the source rectangle of
// pictures (columns originX .. originX + repeatWidth - 1) and the repeat
// period of patterns.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/raster/KrLayerPlanes.h"

struct KrBitmapInfoHeader;

struct KrImageView {
  // Key modes.
  static constexpr uint8_t kKeyNone = 0;
  static constexpr uint8_t kKeyRgb565 = 1;
  static constexpr uint8_t kKeyPaletteIndex = 2;

  uint8_t* block = nullptr;   // first byte of the pixel block
  uint8_t* pixels = nullptr;  // row 0 as the readers address it
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;  // bytes from one row to the next, signed
  uint8_t flag = 0;
  uint8_t* alphaPlane = nullptr;  // null when the surface has none
  int32_t alphaStride = 0;
  int32_t originX = 0;
  int32_t originY = 0;
  int32_t repeatWidth = 0;
  int32_t repeatHeight = 0;
  int32_t bitsPerPixel = 0;
  uint8_t keyMode = kKeyNone;
  int32_t keyValue = -1;
  const uint8_t* palette = nullptr;  // 4-byte entries blue, green, red, reserved
  int32_t paletteSize = 0;           // entries the palette holds; larger indexes read black
  const KrBitmapInfoHeader* sourceHeader = nullptr;
  uint32_t keyColor = 0xFFFFFFFFu;
  void* ownedBuffer = nullptr;           // owned
  KrLayerPlanes* layerPlanes = nullptr;  // set while the transparency layer is active

  KrImageView() = default;
  ~KrImageView() { clear(); }
  KrImageView(const KrImageView&) = delete;
  KrImageView& operator=(const KrImageView&) = delete;

  // Frees the owned block and empties every field.
  void clear();
  // A plain surface: origin 0, 0, repeat size = the size, no palette.
  void init(uint8_t* rows, int32_t w, int32_t h, int32_t rowStride, int32_t bits) {
    init(rows, w, h, rowStride, bits, nullptr, 0, 0, w, h);
  }
  // `rows` is the block's first byte; a negative origin is increased by the
  // repeat size. Alpha plane, key and owned block are cleared.
  void init(uint8_t* rows, int32_t w, int32_t h, int32_t rowStride, int32_t bits,
            const uint8_t* colourTable, int32_t x0, int32_t y0, int32_t repeatW, int32_t repeatH);
  // Recomputes `pixels` from the block, the stride and the origin.
  void updateFirstRow();

  uint16_t* row16(int32_t y) const {
    return reinterpret_cast<uint16_t*>(pixels + static_cast<ptrdiff_t>(y) * stride);
  }
  uint8_t* row8(int32_t y) const { return pixels + static_cast<ptrdiff_t>(y) * stride; }
  uint8_t* alphaRow(int32_t y) const {
    return alphaPlane + static_cast<ptrdiff_t>(y) * alphaStride;
  }
};
