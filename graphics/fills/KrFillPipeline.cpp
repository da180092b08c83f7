/*
 * Prepares what the render loops need before and during a sweep: scanline storage, mask buffer,
 * colour spans and the end row. Sizes are worked out in 64 bits, and a shortage comes back as
 * false or null instead of an exception.
 */
#include "graphics/fills/KrFillPipeline.h"

#include <cfloat>

namespace {

// True when a block of `bytes` can be had right now.
bool HeapHas(int64_t bytes) {
  if (bytes <= 0 || bytes > INT32_MAX) return false;
  void* p = KrMalloc(static_cast<int32_t>(bytes));
  if (!p) return false;
  KrFree(p);
  return true;
}

}  // namespace

bool KrPrepareScanline(const KrCellRasterizer& ras, agg::scanline_p8& sl) {
  if (ras.minX() > ras.maxX()) return false;
  const int64_t cells = static_cast<int64_t>(ras.maxX()) - ras.minX() + 3;
  if (!HeapHas(cells) || !HeapHas(cells * static_cast<int64_t>(sizeof(agg::scanline_p8::span)))) {
    return false;
  }
  // The probe blocks are already freed again, so the real allocation can still fail.
  try {
    sl.reset(ras.minX(), ras.maxX());
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

uint8_t* KrAllocMaskBuffer(const KrCellRasterizer& ras) {
  const int64_t bytes = static_cast<int64_t>(ras.maxX()) - ras.minX() + 2;
  if (bytes <= 0 || bytes > INT32_MAX) return nullptr;
  return static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(bytes)));
}

agg::rgba8* KrAllocateSpan(agg::span_allocator<agg::rgba8>& alloc, unsigned n) {
  // The allocator rounds up to 256 colours.
  if (n > alloc.max_span_len()) {
    // For example, n = 300 rounds up to 512 colours, which is 2048 bytes.
    const int64_t bytes = ((static_cast<int64_t>(n) + 255) & ~int64_t{255}) * 4;
    if (!HeapHas(bytes)) return nullptr;
  }
  try {
    return alloc.allocate(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

int KrShapeEndRow(const KrCellRasterizer& ras) {
  const float maxY = ras.floatMaxY();
  // Written as a negation so that NaN also ends at row 0.
  if (!(maxY > -FLT_MAX)) return 0;
  if (maxY >= static_cast<float>(INT32_MAX / 2)) return INT32_MAX / 2;
  // The end row is excluded, so a max y of 7.2 gives 8 and row 7 is still drawn.
  return static_cast<int>(std::ceil(maxY));
}
