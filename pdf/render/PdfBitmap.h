// The renderer's bitmap wrapper: creates page bitmaps with their size
// checked in 64 bits against a cap tied to the engine heap, reads and
// writes pixels and rows as unpremultiplied ARGB (RGB 5-6-5 writes through a
// 4 x 4 ordered dither), extracts and resamples areas, and shrinks 8-bit
// masks by area averaging.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"
#include "skia/SkiaBitmap.h"
#include "skia/SkiaMatrix.h"

class PdfBitmap : public PdfHeapObject {
 public:
  PdfBitmap() = default;
  // A copy of `source` in its configuration (empty when memory is out).
  explicit PdfBitmap(const krskia::SkiaBitmap& source);
  ~PdfBitmap() = default;
  PdfBitmap(const PdfBitmap&) = delete;
  PdfBitmap& operator=(const PdfBitmap&) = delete;

  // Bytes a bitmap may take: a quarter of the engine heap's budget, at most
  // 256 MiB (a page box of 200 inches at 300 dpi would ask for 7 GB).
  static uint64_t maxBytes();
  // A new wrapper with cleared pixels; null (engine error word -1) when the
  // wrapper or its pixels cannot be had, or the size is over the cap.
  static PdfBitmap* create(int32_t width, int32_t height, krskia::SkiaConfig config);
  // `create` (negative sizes taken as 0), then the colours written.
  static PdfBitmap* createFromColors(const uint32_t* colors, int32_t width, int32_t height,
                                     krskia::SkiaConfig config);

  krskia::SkiaBitmap& bitmap() { return m_bitmap; }
  const krskia::SkiaBitmap& bitmap() const { return m_bitmap; }
  void erase(uint32_t argb) { m_bitmap.eraseColor(argb); }
  int32_t width() const { return m_bitmap.width(); }
  int32_t height() const { return m_bitmap.height(); }
  int32_t rowBytes() const { return m_bitmap.rowBytes(); }
  bool hasAlpha() const { return m_bitmap.config() != krskia::SkiaConfig::rgb565; }
  // Drops the pixels; the wrapper stays, empty.
  void releasePixels() {
    m_bitmap.reset();
    m_released = 1;
  }

  // Unpremultiplied ARGB; 0 outside the pixels or for A8.
  uint32_t getPixel(int32_t x, int32_t y) const;
  // Row i of (x, y, count, rows) to dst + offset + i * stride words.
  bool readPixels(uint32_t* dst, int32_t offset, int32_t stride, int32_t x, int32_t y,
                  int32_t count, int32_t rows) const;
  void setPixel(int32_t x, int32_t y, uint32_t argb);
  // 1 when written, 0 for a configuration without a writer.
  int32_t writePixels(const uint32_t* src, int32_t offset, int32_t stride, int32_t x, int32_t y,
                      int32_t width, int32_t height);

  // The area (x, y, w, h) through `m`: this wrapper when nothing changes,
  // a new bitmap otherwise (the caller owns it), null when the area leaves
  // the bitmap or memory is out. Sampling is nearest, or bilinear with
  // `filter`.
  PdfBitmap* transform(int32_t x, int32_t y, int32_t w, int32_t h, const krskia::SkiaMatrix* m,
                       bool filter);
  PdfBitmap* scaleTo(int32_t width, int32_t height, bool filter);

  // Area-averaging reduction of this A8 mask into the A8 `target`, writing
  // target rows firstRow .. firstRow + rowCount - 1; `buffer` (may be null)
  // holds at least source width x min(SH / DH + 1, SH) bytes. 1 on success.
  int32_t downscaleMask(PdfBitmap* target, int32_t firstRow, int32_t rowCount, uint8_t* buffer,
                        bool invert) const;
  // The whole reduction; refused (0) unless the source is larger both ways
  // and the target more than one row.
  int32_t downscaleMaskSliced(PdfBitmap* target) const;

 private:
  // The area's colour at (sx, sy) (area pixel units, pixel centres on whole
  // numbers), blended from its four neighbours; edge pixels repeat.
  uint32_t sampleBetween(int32_t x, int32_t y, int32_t w, int32_t h, double sx, double sy) const;
  uint32_t writeValue(int32_t x, int32_t y, uint32_t argb) const;

  krskia::SkiaBitmap m_bitmap;
  uint8_t m_released = 0;
};
