#include "image/KrDibScale.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "common/context/KrHeap.h"
#include "image/DibAlloc.h"
#include "image/DibFill.h"
#include "image/KrPixelFormat.h"
#include "image/KrDibPixels_p.h"
#include "image/KrDibSplit.h"

namespace {

constexpr int32_t kAreaScaleKind = 9;

void AreaWeightsReduce(AreaWeight* t, int32_t n, int32_t m) {
  // n source samples to m destination samples; positions in units where a
  // source sample is m long and a destination sample n long.
  const int32_t w = static_cast<int32_t>(static_cast<int64_t>(m) * 4096 / n);
  int64_t pos = 0;
  int32_t acc = 0;
  for (int32_t i = 0; i < n; ++i) {
    pos += m;
    if (pos < n) {
      t[i] = {w, 0};
      acc += w;
    } else if (pos == n) {
      t[i] = {4096 - acc, -1};
      acc = 0;
      pos = 0;
    } else {
      pos -= n;
      t[i].weight = 4096 - acc;
      acc = static_cast<int32_t>(pos * 4096 / n);
      t[i].next = acc;
    }
  }
}

void AreaWeightsEnlarge(AreaWeight* t, int32_t n, int32_t m) {
  // m source samples to n destination samples.
  int64_t pos = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int64_t rem = n - pos;
    pos += m;
    if (pos < n) {
      t[i] = {4096, 0};
    } else if (pos == n) {
      t[i] = {4096, -1};
      pos = 0;
    } else {
      const int32_t weight = static_cast<int32_t>(rem * 4096 / m);
      t[i] = {weight, 4096 - weight};
      pos -= n;
    }
  }
}

// One source row expanded to four bytes per pixel (red, green, blue,
// opacity) as the weights multiply them.
void ExpandRow(const ScaleJob& job, int32_t row, const uint8_t* maskRow, uint8_t* out) {
  const uint8_t* src = job.srcBits + static_cast<int64_t>(job.srcY + row) * job.srcStride;
  const uint8_t* pal = job.srcPalette;
  const int32_t n = job.srcWidth, x0 = job.srcX;
  // One loop per depth: the depth is the same for every pixel of the row.
  switch (job.srcBitCount) {
    case 16: {
      const uint16_t* p = reinterpret_cast<const uint16_t*>(src) + x0;
      // With a mask the low bits of each field are filled with ones.
      const uint32_t lowR = maskRow ? 7 : 0, lowG = maskRow ? 3 : 0;
      for (int32_t i = 0; i < n; ++i, out += 4) {
        const uint32_t v = p[i];
        out[0] = static_cast<uint8_t>((v & 0xF800) >> 8 | lowR);
        out[1] = static_cast<uint8_t>((v & 0x7E0) >> 3 | lowG);
        out[2] = static_cast<uint8_t>(((v << 3) & 0xFF) | lowR);
        out[3] = maskRow ? maskRow[i] : 255;
      }
      return;
    }
    case 24: {
      // Three bytes a pixel, red first.
      const uint8_t* p = src + static_cast<int64_t>(x0) * 3;
      for (int32_t i = 0; i < n; ++i, out += 4, p += 3) {
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
        out[3] = maskRow ? maskRow[i] : 255;
      }
      return;
    }
    default:
      for (int32_t i = 0; i < n; ++i, out += 4) {
        const int32_t x = x0 + i;
        uint32_t index;
        if (job.srcBitCount == 8) {
          index = src[x];
        } else if (job.srcBitCount == 4) {
          index = (x & 1) ? src[x / 2] & 0x0F : src[x / 2] >> 4;
        } else {
          index = (src[x / 8] >> (7 - (x & 7))) & 1;
        }
        const uint8_t* e = pal + 4 * index;
        out[0] = e[2];
        out[1] = e[1];
        out[2] = e[0];
        out[3] = maskRow ? maskRow[i] : 255;
      }
      return;
  }
}

// Writes one destination row from the top bytes of its sums (channels a
// pixel: 3, or 4 with a mask); a dithered row carries on from `carry`, what
// the packing of the row before dropped, and leaves its own there.
struct RowWriter {
  const ScaleJob& job;
  bool dither;
  int32_t channels;

  void write(int32_t row, const uint64_t* sums, int32_t ditherBase, uint32_t* carry) const {
    auto* dst = reinterpret_cast<uint16_t*>(job.dstBits +
                                            static_cast<int64_t>(job.dstY + row) * job.dstStride) +
                job.dstX;
    uint8_t* mask = job.dstMask ? job.dstMask + static_cast<int64_t>(job.dstY + row) * job.dstWidth +
                                      job.dstX
                                : nullptr;
    for (int32_t i = 0; i < job.dstWidth; ++i, sums += channels) {
      const uint32_t r = static_cast<uint32_t>(sums[0] >> 24);
      const uint32_t g = static_cast<uint32_t>(sums[1] >> 24);
      const uint32_t b = static_cast<uint32_t>(sums[2] >> 24);
      if (dither) {
        dst[i] = Dithered(r, g, b, ditherBase, carry);
      } else {
        dst[i] = static_cast<uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
      }
      if (mask && channels == 4) mask[i] = static_cast<uint8_t>(sums[3] >> 24);
    }
  }

  // One channel packed into `bits` bits with the dither value d and the
  // carry of what the previous pixel's packing dropped.
  static uint32_t PackChannel(uint32_t value, int32_t d, uint32_t& carry, int bits) {
    const uint32_t v = value + carry + static_cast<uint32_t>(d);
    // Values near the top saturate the field (red and blue above 246, green
    // above 250).
    if (v > (bits == 6 ? 250u : 246u)) {
      carry = 0;
      return (1u << bits) - 1;
    }
    const int drop = 8 - bits;
    carry = v & ((1u << drop) - 1);
    return v >> drop;
  }

  static uint16_t Dithered(uint32_t r, uint32_t g, uint32_t b, int32_t d, uint32_t* carry) {
    const uint32_t fr = PackChannel(r, d, carry[0], 5);
    const uint32_t fg = PackChannel(g, d, carry[1], 6);
    const uint32_t fb = PackChannel(b, d, carry[2], 5);
    return static_cast<uint16_t>(fr << 11 | fg << 5 | fb);
  }
};

const uint8_t* MaskOrigin(const ScaleJob& job) {
  if (!job.srcMask || !job.dstMask) return nullptr;
  if (job.maskPositioned) return job.srcMask;
  return job.srcMask + static_cast<int64_t>(job.srcY) * job.srcMaskStride + job.srcX;
}

bool DithersOutput(const ScaleJob& job) {
  return (job.srcBitCount == 16 || job.srcBitCount == 24) && MaskOrigin(job) == nullptr;
}

// Adds one source row to the accumulator rows: first along the row with the
// column weights (rowSum, 32 bits: at most 255 x 4096 a column), then down
// with the row weights. Splitting the product this way gives the same sums
// as multiplying every pixel by both weights.
// Adds one source row to the accumulator rows: first along the row with the
// column weights (rowSum, 32 bits: at most 255 x 4096 a column), then down
// with the row weights. Splitting the product this way gives the same sums
// as multiplying every pixel by both weights. Fetch(x, out) gives the
// channels of source pixel x.
template <int Ch, class Fetch>
void AccumulateRow(Fetch fetch, const AreaWeight* cols, int32_t srcWidth, int32_t dstWidth,
                   uint32_t wy, int32_t ny, uint32_t* rowSum, uint64_t* A, uint64_t* B) {
  std::memset(rowSum, 0, sizeof(uint32_t) * (dstWidth + 1) * Ch);
  int32_t k = 0;
  uint32_t* r = rowSum;
  for (int32_t x = 0; x < srcWidth; ++x) {
    uint32_t px[4];
    fetch(x, px);
    const uint32_t wx = static_cast<uint32_t>(cols[x].weight);
    const int32_t nx = cols[x].next;
    for (int c = 0; c < Ch; ++c) r[c] += wx * px[c];
    if (nx != 0) {
      if (nx > 0) {
        for (int c = 0; c < Ch; ++c) r[Ch + c] += static_cast<uint32_t>(nx) * px[c];
      }
      r += Ch;
      if (++k >= dstWidth) break;
    }
  }
  const int32_t n = std::min(k + 1, dstWidth + 1) * Ch;
  for (int32_t i = 0; i < n; ++i) A[i] += static_cast<uint64_t>(wy) * rowSum[i];
  if (ny > 0) {
    for (int32_t i = 0; i < n; ++i) B[i] += static_cast<uint64_t>(ny) * rowSum[i];
  }
}

void ReduceRows(AreaScaleTask* task) {
  const ScaleJob& job = *task->job;
  const uint8_t* mask = MaskOrigin(job);
  const int32_t ch = mask ? 4 : 3;
  const int32_t n = job.dstWidth + 1;
  auto* acc = static_cast<uint64_t*>(KrDibAllocZeroed(int64_t{2} * n * ch * 8));
  auto* line = static_cast<uint8_t*>(KrDibAllocBytes(int64_t{4} * job.srcWidth));
  auto* rowSum = static_cast<uint32_t*>(KrDibAllocBytes(int64_t{4} * n * ch));
  if (!acc || !line || !rowSum) {
    // Without its accumulators a task writes nothing.
    KrFree(acc);
    KrFree(line);
    KrFree(rowSum);
    return;
  }
  uint64_t* A = acc;
  uint64_t* B = acc + static_cast<int64_t>(n) * ch;
  const RowWriter writer{job, DithersOutput(job), ch};
  // The packing's carries run on from row to row of the task.
  uint32_t carry[3] = {0, 0, 0};
  const int32_t first = task->range.first - job.dstY;
  const int32_t end = task->range.end - job.dstY;
  int32_t cur = 0;
  for (int32_t r = 0; r < job.srcHeight && cur < end && cur < job.dstHeight; ++r) {
    if (KrDibHalfCancelled(task->worker)) break;
    const uint32_t wy = static_cast<uint32_t>(task->rows[r].weight);
    const int32_t ny = task->rows[r].next;
    // A second half starts accumulating at row first - 1 (not written) so
    // that the source rows straddling it and `first` reach `first` too.
    if (cur + 1 >= first) {
      const AreaWeight* cols = task->columns;
      if (job.srcBitCount == 16 && !mask) {
        // The common case reads the RGB565 words straight.
        const uint16_t* p =
            reinterpret_cast<const uint16_t*>(job.srcBits + static_cast<int64_t>(job.srcY + r) * job.srcStride) +
            job.srcX;
        auto fetch = [p](int32_t x, uint32_t* c) {
          const uint32_t v = p[x];
          c[0] = (v & 0xF800) >> 8;
          c[1] = (v & 0x7E0) >> 3;
          c[2] = (v << 3) & 0xFF;
        };
        AccumulateRow<3>(fetch, cols, job.srcWidth, job.dstWidth, wy, ny, rowSum, A, B);
      } else {
        ExpandRow(job, r, mask ? mask + static_cast<int64_t>(r) * job.srcMaskStride : nullptr, line);
        auto fetch = [line](int32_t x, uint32_t* c) {
          const uint8_t* q = line + 4 * x;
          c[0] = q[0];
          c[1] = q[1];
          c[2] = q[2];
          c[3] = q[3];
        };
        if (ch == 4) {
          AccumulateRow<4>(fetch, cols, job.srcWidth, job.dstWidth, wy, ny, rowSum, A, B);
        } else {
          AccumulateRow<3>(fetch, cols, job.srcWidth, job.dstWidth, wy, ny, rowSum, A, B);
        }
      }
    }
    if (ny != 0) {
      const int32_t absRow = job.dstY + cur;
      if (cur >= first) writer.write(cur, A, (job.dstWidth & 1) + 2 * (absRow & 1), carry);
      std::memset(A, 0, sizeof(uint64_t) * n * ch);
      std::swap(A, B);
      ++cur;
    }
  }
  KrFree(acc);
  KrFree(line);
  KrFree(rowSum);
}

void EnlargeRows(AreaScaleTask* task) {
  const ScaleJob& job = *task->job;
  const uint8_t* mask = MaskOrigin(job);
  const int32_t ch = mask ? 4 : 3;
  // Two expanded source rows, plus one pixel of slack each for the right
  // neighbour the last entry may name.
  auto* lines = static_cast<uint8_t*>(KrDibAllocZeroed(int64_t{8} * (job.srcWidth + 1)));
  auto* sums = static_cast<uint64_t*>(KrDibAllocBytes(int64_t{8} * ch * job.dstWidth));
  if (!lines || !sums) {
    KrFree(lines);
    KrFree(sums);
    return;
  }
  uint8_t* line0 = lines;
  uint8_t* line1 = lines + (static_cast<int64_t>(job.srcWidth) + 1) * 4;
  int32_t have0 = -1, have1 = -1;
  auto fetch = [&](int32_t row, uint8_t*& into, int32_t& have) {
    if (have == row) return;
    ExpandRow(job, row, mask ? mask + static_cast<int64_t>(row) * job.srcMaskStride : nullptr, into);
    have = row;
  };
  const bool dither = DithersOutput(job);
  const RowWriter writer{job, false, ch};
  const int32_t first = task->range.first - job.dstY;
  const int32_t end = task->range.end - job.dstY;
  int32_t r = 0;
  for (int32_t j = 0; j < end && j < job.dstHeight; ++j) {
    const uint32_t wy = static_cast<uint32_t>(task->rows[j].weight);
    const int32_t ny = task->rows[j].next;
    if (j >= first) {
      if (KrDibHalfCancelled(task->worker)) break;
      if (have1 == r) {
        std::swap(line0, line1);
        std::swap(have0, have1);
      }
      fetch(r, line0, have0);
      if (ny > 0) fetch(r + 1, line1, have1);
      auto* dst = reinterpret_cast<uint16_t*>(job.dstBits +
                                              static_cast<int64_t>(job.dstY + j) * job.dstStride) +
                  job.dstX;
      uint32_t carry[3] = {0, 0, 0};
      int32_t c = 0;
      for (int32_t i = 0; i < job.dstWidth; ++i) {
        const uint32_t wx = static_cast<uint32_t>(task->columns[i].weight);
        const int32_t nx = task->columns[i].next;
        const uint8_t* p00 = line0 + 4 * c;
        uint64_t* s = sums + static_cast<int64_t>(i) * ch;
        for (int k = 0; k < ch; ++k) s[k] = static_cast<uint64_t>(wy * wx) * p00[k];
        if (nx > 0) {
          for (int k = 0; k < ch; ++k) s[k] += static_cast<uint64_t>(wy * uint32_t(nx)) * p00[4 + k];
        }
        if (ny > 0) {
          const uint8_t* p10 = line1 + 4 * c;
          for (int k = 0; k < ch; ++k) s[k] += static_cast<uint64_t>(uint32_t(ny) * wx) * p10[k];
          if (nx > 0) {
            for (int k = 0; k < ch; ++k) {
              s[k] += static_cast<uint64_t>(uint32_t(ny) * uint32_t(nx)) * p10[4 + k];
            }
          }
        }
        if (nx != 0) ++c;
        if (dither) {
          dst[i] = RowWriter::Dithered(static_cast<uint32_t>(s[0] >> 24),
                                       static_cast<uint32_t>(s[1] >> 24),
                                       static_cast<uint32_t>(s[2] >> 24), (c & 1) + 2 * (r & 1),
                                       carry);
        }
      }
      if (!dither) writer.write(j, sums, 0, carry);
    }
    if (ny != 0) ++r;
  }
  KrFree(lines);
  KrFree(sums);
}

int32_t RunAreaTask(void* task) { return AreaScaleRows(static_cast<AreaScaleTask*>(task)); }

int32_t Clamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v); }

}  // namespace

void ScaleJobSource(ScaleJob& job, const KrBitmapInfoHeader* dib, int32_t x0, int32_t y0,
                    int32_t width, int32_t height) {
  ScaleJobRows(job, DibPixels(dib), width, height, dib->biBitCount, DibStride(dib));
  job.srcX = x0;
  job.srcY = y0;
  job.srcFullHeight = dib->biHeight;
  job.srcPalette = DibPalette(dib);
}

void ScaleJobRows(ScaleJob& job, const uint8_t* bits, int32_t width, int32_t height,
                  int32_t bitCount, int32_t stride) {
  job.srcBits = bits;
  job.srcX = job.srcY = 0;
  job.srcWidth = width;
  job.srcHeight = height;
  job.srcFullHeight = height;
  job.srcStride = stride;
  job.srcBitCount = bitCount;
}

void ScaleJobDestination(ScaleJob& job, uint8_t* bits, int32_t width, int32_t height,
                         int32_t stride) {
  job.dstBits = bits;
  job.dstX = job.dstY = 0;
  job.dstWidth = width;
  job.dstHeight = height;
  job.dstFullHeight = height;
  job.dstStride = stride;
  job.dstBitCount = 16;
}

AreaWeight* AreaWeightsNew(int32_t count, int32_t other, int32_t mode) {
  if (count < 1 || other < 1 || count > INT32_MAX / 8 - 2) return nullptr;
  auto* table = static_cast<AreaWeight*>(KrCalloc(count + 2, sizeof(AreaWeight)));
  if (!table) return nullptr;
  if (mode == 1) {
    AreaWeightsReduce(table, count, other);
  } else {
    AreaWeightsEnlarge(table, count, other);
  }
  return table;
}

int32_t AreaScaleRows(AreaScaleTask* task) {
  if (task->range.mode == 1) {
    ReduceRows(task);
  } else {
    EnlargeRows(task);
  }
  return 1;
}

int32_t AreaScale(const ScaleJob* job, int32_t mode) {
  if (!job) return 0;
  switch (job->srcBitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
      break;
    default:
      return 0;
  }
  if (job->srcWidth < 1 || job->srcHeight < 1 || job->dstWidth < 1 || job->dstHeight < 1) {
    return 0;
  }
  // A reduction never grows an axis and an enlargement never shrinks one.
  const bool shrinks = job->dstWidth <= job->srcWidth && job->dstHeight <= job->srcHeight;
  const bool grows = job->dstWidth >= job->srcWidth && job->dstHeight >= job->srcHeight;
  if (mode == 1 ? !shrinks : !grows) return 0;
  AreaWeight* columns = mode == 1 ? AreaWeightsNew(job->srcWidth, job->dstWidth, 1)
                                  : AreaWeightsNew(job->dstWidth, job->srcWidth, 0);
  AreaWeight* rows = mode == 1 ? AreaWeightsNew(job->srcHeight, job->dstHeight, 1)
                               : AreaWeightsNew(job->dstHeight, job->srcHeight, 0);
  if (!columns || !rows) {
    KrFree(columns);
    KrFree(rows);
    return 0;
  }
  AreaScaleTask task{};
  task.range.kind = kAreaScaleKind;
  task.range.mode = mode == 1 ? 1 : 0;
  task.range.first = job->dstY;
  task.range.end = job->dstY + job->dstHeight;
  task.job = job;
  task.columns = columns;
  task.rows = rows;
  KrDibRunTask(&task, &RunAreaTask,
               Clamp32(static_cast<int64_t>(job->srcWidth) * job->srcHeight),
               Clamp32(static_cast<int64_t>(job->dstWidth) * job->dstHeight));
  KrFree(columns);
  KrFree(rows);
  return 1;
}

KrBitmapInfoHeader* DibScaleRect(const KrBitmapInfoHeader* dib, int32_t width, int32_t height,
                                 int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (!dib || width < 1 || height < 1 || x0 < 0 || y0 < 0 || x1 > dib->biWidth ||
      y1 > dib->biHeight || x1 <= x0 || y1 <= y0) {
    return nullptr;
  }
  const int32_t w = x1 - x0, h = y1 - y0;
  if (w == width && h == height) return DibCrop(dib, x0, y0, x1, y1);
  KrBitmapInfoHeader* out = DibAlloc(width, height, 16);
  if (!out) return nullptr;
  out->biClrImportant = DibCarriedFlags(dib);
  ScaleJob job;
  ScaleJobSource(job, dib, x0, y0, w, h);
  ScaleJobDestination(job, DibPixels(out), width, height, DibStride(out));
  int32_t ok = 0;
  if ((width <= w && height <= h) || (width >= w && height >= h)) {
    ok = AreaScale(&job, width <= w && height <= h ? 1 : 0);
  } else {
    // One axis grows and the other shrinks: the shrinking axis first, into
    // a 16-bit buffer, then the growing one from it.
    const bool narrower = width < w;
    const int32_t tw = narrower ? width : w, th = narrower ? h : height;
    const int32_t tstride = tw * 2;
    auto* temp = static_cast<uint8_t*>(KrDibAllocBytes(static_cast<int64_t>(tstride) * th));
    if (temp) {
      ScaleJob first = job;
      ScaleJobDestination(first, temp, tw, th, tstride);
      if (AreaScale(&first, 1)) {
        ScaleJob second;
        ScaleJobRows(second, temp, tw, th, 16, tstride);
        ScaleJobDestination(second, DibPixels(out), width, height, DibStride(out));
        ok = AreaScale(&second, 0);
      }
      KrFree(temp);
    }
  }
  if (!ok) {
    KrFree(out);
    return nullptr;
  }
  return out;
}

KrBitmapInfoHeader* DibScale(const KrBitmapInfoHeader* dib, int32_t width, int32_t height) {
  if (!dib) return nullptr;
  return DibScaleRect(dib, width, height, 0, 0, dib->biWidth, dib->biHeight);
}
