/*
 * Resets and sets up a pixel view: init() first goes through clear(), which releases an owned
 * block, and ends by deriving the address of row 0 from block, stride and origin.
 */
#include "graphics/raster/KrImageView.h"

#include "common/context/KrHeap.h"

void KrImageView::clear() {
  // Saved because the field is nulled before the free, so a second clear() cannot free the same
  // block again.
  void* owned = ownedBuffer;
  block = nullptr;
  pixels = nullptr;
  width = height = stride = 0;
  flag = 0;
  alphaPlane = nullptr;
  alphaStride = 0;
  originX = originY = repeatWidth = repeatHeight = 0;
  bitsPerPixel = 0;
  keyMode = kKeyNone;
  keyValue = -1;
  palette = nullptr;
  paletteSize = 0;
  sourceHeader = nullptr;
  keyColor = 0xFFFFFFFFu;
  ownedBuffer = nullptr;
  layerPlanes = nullptr;
  KrFree(owned);
}

void KrImageView::init(uint8_t* rows, int32_t w, int32_t h, int32_t rowStride, int32_t bits,
                       const uint8_t* colourTable, int32_t x0, int32_t y0, int32_t repeatW,
                       int32_t repeatH) {
  clear();
  block = rows;
  width = w;
  height = h;
  stride = rowStride;
  bitsPerPixel = bits;
  palette = colourTable;
  paletteSize = colourTable != nullptr && bits >= 1 && bits <= 8 ? 1 << bits : 0;
  // Just one period is added: -3 with a repeat of 8 becomes 5.
  if (x0 < 0) x0 += repeatW;
  if (y0 < 0) y0 += repeatH;
  originX = x0;
  originY = y0;
  repeatWidth = repeatW;
  repeatHeight = repeatH;
  updateFirstRow();
}

void KrImageView::updateFirstRow() {
  if (stride >= 0 || block == nullptr) {
    pixels = block;
    return;
  }
  // Bottom-up: row 0 of the source rectangle is its last row in memory.
  const ptrdiff_t rows = static_cast<ptrdiff_t>(repeatHeight) - 1 + originY;
  // With stride -100, repeat height 50 and origin 0, row 0 starts 49 * 100 = 4900 bytes into the
  // block.
  pixels = block + (rows < 0 ? 0 : rows) * -static_cast<ptrdiff_t>(stride);
}
