/*
 * Resolves accumulated coverage deltas into pixels whose alpha is the coverage, and fills the
 * arrays that hold them. resolve derives the supersampling factor and picks one of two layouts by
 * m_rowMode: a dense grid with a delta per pixel, or linked spans per row. Both run the same sum,
 * Step, from zero on each row and colour its result through Shade, so deltas must be visited from
 * left to right.
 */
#include "pdf/font/PdfCoverageBuffer.h"

// With a = 8 and b = 2 the answer is 4. With a = 3 and b = 2 the last formula runs: 180 * 2 / 3 =
// 120, then (120 * 3 + 1) / 2 = 180. A result of 0 or one past 0x7FFF becomes 1, so the full
// coverage s * s is never zero as a divisor.
int32_t PdfRasterScaleFactor(int32_t a, int32_t b) {
  if (a == b) return 2;
  if (a <= 0 || b <= 0) return 1;
  if (a % b == 0) return a / b;
  int64_t s = ((int64_t(180) * b / a) * a + b - 1) / b;
  return s > 0 && s < 0x8000 ? int32_t(s) : 1;
}

PdfCoverageBufferBase::PdfCoverageBufferBase() {
  // resize is given bytes here, hence the entry count times the element size.
  m_links.resize(kInitialEntries * sizeof(uint32_t));
  m_coverage.resize(kInitialEntries * sizeof(uint32_t));
  m_x.resize(kInitialEntries * sizeof(int16_t));
}

namespace {

// The end is inclusive, so n = 0 still writes one entry. With 10 entries, first = 8 and n = 5 the
// end 13 is cut to 9. The sum is 64-bit so that it can't wrap, and the first test also keeps count
// - 1 from wrapping on an empty array.
template <typename T>
void FillRange(KrTypedArray<T>* a, T value, uint32_t first, uint32_t n) {
  uint32_t count = a->count();
  if (first >= count) return;
  uint64_t last = uint64_t(first) + n;  // inclusive
  if (last >= count) last = count - 1;
  for (uint64_t i = first; i <= last; ++i) *a->elementAt(uint32_t(i)) = value;
}

// The colour with the alpha of coverage c out of full (= s * s).
uint32_t Shade(int64_t c, int64_t full, uint32_t colour) {
  // Full coverage keeps the colour's own alpha; below it the alpha byte is replaced. For s = 2, c
  // = 2 of 4 gives 2 * 255 / 4 = 127.
  if (c >= full) return colour;
  if (c < 0) c = 0;
  return (uint32_t(c * 255 / full) << 24) | (colour & 0x00FFFFFFu);
}

// One step of the running sum: the pixel's coverage.
int64_t Step(int64_t* t, uint32_t delta) {
  *t += int32_t(delta);
  // The low half is signed, so removing it may carry upwards: a sum of 0x1FFFF has p = -1, leaves
  // 0x20000 and yields -1 + 2 = 1. Afterwards the low 16 bits are zero and t >> 16 is the exact
  // carry.
  int64_t p = int16_t(uint16_t(*t & 0xFFFF));
  *t -= p;
  return p + (*t >> 16);
}

}  // namespace

KrTypedArray<uint32_t>* PdfCoverageBuffer::fill32(KrTypedArray<uint32_t>* a, uint32_t value) {
  for (uint32_t i = 0; i < a->count(); ++i) *a->elementAt(i) = value;
  return a;
}

KrTypedArray<uint32_t>* PdfCoverageBuffer::fillRange32(KrTypedArray<uint32_t>* a, uint32_t value,
                                                       uint32_t first, uint32_t n) {
  FillRange(a, value, first, n);
  return a;
}

KrTypedArray<int16_t>* PdfCoverageBuffer::fill16(KrTypedArray<int16_t>* a, int16_t value) {
  for (uint32_t i = 0; i < a->count(); ++i) *a->elementAt(i) = value;
  return a;
}

KrTypedArray<int16_t>* PdfCoverageBuffer::fillRange16(KrTypedArray<int16_t>* a, int16_t value,
                                                      uint32_t first, uint32_t n) {
  FillRange(a, value, first, n);
  return a;
}

uint32_t* PdfCoverageBuffer::resolve(int32_t scaleA, int32_t scaleB, uint32_t* pixels,
                                     int64_t pixelOffset, int32_t firstRow, int32_t width,
                                     int32_t rows, uint32_t colour) {
  if (pixels == nullptr || width <= 0 || rows <= 0 || firstRow < 0) return pixels;
  int32_t s = PdfRasterScaleFactor(scaleA, scaleB);
  if (m_rowMode)
    resolveRows(pixels, pixelOffset, firstRow, width, rows, s, colour);
  else
    resolveSpans(pixels, pixelOffset, firstRow, width, rows, s, colour);
  return pixels;
}

void PdfCoverageBuffer::resolveRows(uint32_t* pixels, int64_t pixelOffset, int32_t firstRow,
                                    int32_t width, int32_t rows, int32_t s, uint32_t colour) {
  const int64_t full = int64_t(s) * s;
  const int64_t cells = m_coverage.count();
  for (int32_t r = 0; r < rows; ++r) {
    int64_t grid = (int64_t(firstRow) + r) * width;
    if (grid + width > cells) return;  // rows past the grid stay as they are
    uint32_t* row = pixels + pixelOffset + int64_t(r) * width;
    int64_t t = 0;
    bool wrote = false;
    for (int32_t x = 0; x < width; ++x) {
      uint32_t d = *m_coverage.elementAt(uint32_t(grid + x));
      // After the first nonzero delta each pixel up to the row's end is written, even with
      // coverage 0.
      if (!wrote && d == 0) continue;  // nothing yet: the pixels keep their value
      row[x] = Shade(Step(&t, d), full, colour);
      wrote = true;
    }
  }
}

void PdfCoverageBuffer::resolveSpans(uint32_t* pixels, int64_t pixelOffset, int32_t firstRow,
                                     int32_t width, int32_t rows, int32_t s, uint32_t colour) {
  const int64_t full = int64_t(s) * s;
  const uint32_t links = m_links.count();
  const uint32_t spans = m_coverage.count() < m_x.count() ? m_coverage.count() : m_x.count();
  int64_t last = int64_t(firstRow) + rows;
  if (last > m_rowCount) last = m_rowCount;
  for (int64_t row = firstRow; row < last; ++row) {
    if (uint64_t(row) >= links) return;
    uint32_t* out = pixels + pixelOffset + (row - firstRow) * width;
    int64_t t = 0;
    // m_links serves twice: indexed by row it gives the first span, indexed by span the next one.
    // Index 0 ends a list, so no span can live there.
    uint32_t idx = *m_links.elementAt(uint32_t(row));
    // A span list longer than the link array loops: it ends there.
    for (uint32_t guard = 0; idx != 0 && idx < spans && idx < links && guard < links; ++guard) {
      int32_t x = *m_x.elementAt(idx);
      int64_t c = Step(&t, *m_coverage.elementAt(idx));
      if (x >= 0 && x < width) out[x] = Shade(c, full, colour);
      uint32_t next = *m_links.elementAt(idx);
      if (next != 0 && next < spans) {
        int32_t nx = *m_x.elementAt(next);
        // Pixels between two spans have no delta of their own and take the carry. With spans at x
        // = 3 and 7, pixels 4 to 6 are filled.
        if (t > 0 && nx >= x + 2) {
          for (int32_t k = x + 1 < 0 ? 0 : x + 1; k < nx && k < width; ++k)
            out[k] = Shade(t >> 16, full, colour);
        }
      } else if (t != 0) {
        // After the last span a remaining carry runs on to the right edge.
        for (int32_t k = x + 1 < 0 ? 0 : x + 1; k < width; ++k)
          out[k] = Shade(t >> 16, full, colour);
      }
      idx = next;
    }
  }
}
