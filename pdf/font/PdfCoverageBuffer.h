// The coverage accumulation buffer of the viewer's built-in outline
// rasteriser: fills of its arrays, and the resolve step that turns packed
// coverage deltas into colour-with-alpha pixels.
//
// A packed delta d adds to a running sum T along a row: the low 16 bits of
// T (signed) are the current pixel's own partial coverage, the rest (in
// units of 65,536) carries on to the following pixels. Full coverage of a
// pixel is s * s for the rasteriser's supersampling factor s.
#pragma once

#include <cstdint>

#include "common/arrays/KrTypedArray.h"
#include "pdf/base/PdfMem.h"

// The supersampling factor for a state value a and a size b: 2 when they
// are equal, a / b when b divides a, else ((180 * b / a) * a + b - 1) / b;
// 1 for sizes that give no factor (b <= 0, a <= 0).
int32_t PdfRasterScaleFactor(int32_t a, int32_t b);

// The buffer the rasteriser fills: the base's operations do nothing and
// answer their first argument.
class PdfCoverageBufferBase : public PdfHeapObject {
 public:
  static constexpr uint32_t kInitialEntries = 4000;
  PdfCoverageBufferBase();
  virtual ~PdfCoverageBufferBase() = default;

  virtual KrTypedArray<uint32_t>* fill32(KrTypedArray<uint32_t>* a, uint32_t value) {
    (void)value;
    return a;
  }
  virtual KrTypedArray<uint32_t>* fillRange32(KrTypedArray<uint32_t>* a, uint32_t value,
                                              uint32_t first, uint32_t n) {
    (void)value, (void)first, (void)n;
    return a;
  }
  virtual KrTypedArray<int16_t>* fill16(KrTypedArray<int16_t>* a, int16_t value) {
    (void)value;
    return a;
  }
  virtual KrTypedArray<int16_t>* fillRange16(KrTypedArray<int16_t>* a, int16_t value,
                                             uint32_t first, uint32_t n) {
    (void)value, (void)first, (void)n;
    return a;
  }
  // scaleA, scaleB: the rasteriser state's value and the size the factor
  // comes from (PdfRasterScaleFactor).
  virtual uint32_t* resolve(int32_t scaleA, int32_t scaleB, uint32_t* pixels, int64_t pixelOffset,
                            int32_t firstRow, int32_t width, int32_t rows, uint32_t colour) {
    (void)scaleA, (void)scaleB, (void)pixelOffset, (void)firstRow, (void)width, (void)rows,
        (void)colour;
    return pixels;
  }

  KrTypedArray<uint32_t> m_links;     // span mode: row heads, then next-span links
  KrTypedArray<uint32_t> m_coverage;  // packed deltas per span or per grid pixel
  KrTypedArray<int16_t> m_x;          // span mode: each span's pixel column
  int32_t m_rowCount = 0;             // span mode rows
  bool m_rowMode = false;
};

class PdfCoverageBuffer : public PdfCoverageBufferBase {
 public:
  KrTypedArray<uint32_t>* fill32(KrTypedArray<uint32_t>* a, uint32_t value) override;
  // Entries first .. first + n inclusive (n + 1 of them), cut to the array.
  KrTypedArray<uint32_t>* fillRange32(KrTypedArray<uint32_t>* a, uint32_t value, uint32_t first,
                                      uint32_t n) override;
  KrTypedArray<int16_t>* fill16(KrTypedArray<int16_t>* a, int16_t value) override;
  KrTypedArray<int16_t>* fillRange16(KrTypedArray<int16_t>* a, int16_t value, uint32_t first,
                                     uint32_t n) override;
  uint32_t* resolve(int32_t scaleA, int32_t scaleB, uint32_t* pixels, int64_t pixelOffset,
                    int32_t firstRow, int32_t width, int32_t rows, uint32_t colour) override;

 private:
  void resolveRows(uint32_t* pixels, int64_t pixelOffset, int32_t firstRow, int32_t width,
                   int32_t rows, int32_t s, uint32_t colour);
  void resolveSpans(uint32_t* pixels, int64_t pixelOffset, int32_t firstRow, int32_t width,
                    int32_t rows, int32_t s, uint32_t colour);
};
