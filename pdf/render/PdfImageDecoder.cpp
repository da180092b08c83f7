#include "pdf/render/PdfImageDecoder.h"

#include <cstring>

#include "image/KrDibSplit.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/gfx/PdfColorSpace.h"
#include "pdf/gfx/PdfImageColorMap.h"
#include "pdf/render/PdfBitmap.h"
#include "pdf/stream/PdfImageStream.h"
#include "pdf/stream/PdfStream.h"

using krskia::SkiaBitmap;
using krskia::SkiaConfig;

namespace {

constexpr int32_t kRowsPerBudgetCheck = 64;

// Frees what it holds on every way out (the time budget raises).
struct Rows {
  PdfImageStream* reader = nullptr;
  ~Rows() {
    if (reader != nullptr) reader->close();
    delete reader;
  }
};

int32_t Steps(int32_t n, int32_t step) { return int32_t((int64_t(n) + step - 1) / step); }

// The next row of the reader, or null when the stream ends or the caller
// asks to stop.
uint8_t* NextRow(PdfImageStream* reader, PdfDecodeProgress* progress, int32_t polarity = -1,
                 int32_t oneValue = 255) {
  if (progress != nullptr && progress->check != nullptr && progress->check(progress->data)) {
    progress->stopped = true;
    return nullptr;
  }
  uint8_t* line = reader->getLine(polarity, oneValue);
  if (line != nullptr && progress != nullptr) ++progress->rows;
  return line;
}

// Samples of every step-th pixel of `line` gathered into `picked` (the line
// itself when step is 1).
const uint8_t* Pick(const uint8_t* line, uint8_t* picked, int32_t ow, int32_t n, int32_t step) {
  if (step == 1) return line;
  for (int32_t x = 0; x < ow; ++x) {
    std::memcpy(picked + int64_t(x) * n, line + int64_t(x) * step * n, size_t(n));
  }
  return picked;
}

// The buffer Pick gathers samples into (none when every pixel is taken),
// freed with the scope.
struct PickBuffer {
  uint8_t* p = nullptr;
  // False (error -1 set) when the buffer cannot be had.
  bool make(int32_t ow, int32_t n, int32_t step, bool always = false) {
    if (step <= 1 && !always) return true;
    p = static_cast<uint8_t*>(PdfMem::allocArray(int64_t(ow) * n, 1));
    if (p == nullptr) PdfSetError(-1);
    return p != nullptr;
  }
  ~PickBuffer() { PdfMem::free(p); }
};

// Averages blocks of pixel rows into output rows: every row added sums its
// samples into the output pixel its column falls in (the row's columns
// spread evenly over the output's), and `take` gives the means (rounded) of
// the rows added since the last take. Fine detail made smaller keeps its
// share of the block, where taking one sample of every block keeps
// whichever stripe or stroke it hits.
class BlockAverage {
 public:
  BlockAverage() = default;
  ~BlockAverage() {
    PdfMem::free(m_sums);
    PdfMem::free(m_counts);
    PdfMem::free(m_columns);
    PdfMem::free(m_out);
  }
  BlockAverage(const BlockAverage&) = delete;
  BlockAverage& operator=(const BlockAverage&) = delete;
  // Rows of `width` pixels of n samples into `ow` pixels; false (error -1
  // set) when the sums cannot be had.
  bool make(int32_t width, int32_t ow, int32_t n) {
    m_width = width, m_ow = ow, m_n = n;
    m_sums = static_cast<uint32_t*>(PdfMem::allocArray(int64_t(ow) * n, sizeof(uint32_t)));
    m_counts = static_cast<uint32_t*>(PdfMem::allocArray(ow, sizeof(uint32_t)));
    m_columns = static_cast<int32_t*>(PdfMem::allocArray(width, sizeof(int32_t)));
    m_out = static_cast<uint8_t*>(PdfMem::allocArray(int64_t(ow) * n, 1));
    if (m_sums == nullptr || m_counts == nullptr || m_columns == nullptr || m_out == nullptr) {
      PdfSetError(-1);
      return false;
    }
    std::memset(m_sums, 0, size_t(int64_t(ow) * n) * sizeof(uint32_t));
    std::memset(m_counts, 0, size_t(ow) * sizeof(uint32_t));
    for (int32_t x = 0; x < width; ++x) {
      m_columns[x] = int32_t(int64_t(x) * ow / width);
      ++m_counts[m_columns[x]];
    }
    return true;
  }
  void add(const uint8_t* line) {
    for (int32_t x = 0; x < m_width; ++x) {
      uint32_t* sum = m_sums + int64_t(m_columns[x]) * m_n;
      const uint8_t* s = line + int64_t(x) * m_n;
      for (int32_t k = 0; k < m_n; ++k) sum[k] += s[k];
    }
    ++m_rows;
  }
  // The means of the rows added; the sums start again.
  const uint8_t* take() {
    for (int32_t ox = 0; ox < m_ow; ++ox) {
      const uint32_t count = m_counts[ox] * uint32_t(m_rows);
      for (int32_t k = 0; k < m_n; ++k) {
        const int64_t i = int64_t(ox) * m_n + k;
        m_out[i] = count > 0 ? uint8_t((m_sums[i] + count / 2) / count) : 0;
        m_sums[i] = 0;
      }
    }
    m_rows = 0;
    return m_out;
  }

 private:
  uint32_t* m_sums = nullptr;    // owned (PdfMem): per output pixel and sample
  uint32_t* m_counts = nullptr;  // owned: source columns per output pixel
  int32_t* m_columns = nullptr;  // owned: the output pixel of each source column
  uint8_t* m_out = nullptr;      // owned
  int32_t m_width = 0, m_ow = 0, m_n = 1, m_rows = 0;
};

// Reads the picture's rows from the start and hands every step-th one, with
// its output row number, to `row`; stops at the last output row, at the
// stream's end or when the caller asks.
template <typename RowFn>
void WalkRows(PdfImageStream* reader, PdfStream* str, int32_t height, int32_t oh, int32_t step,
              PdfDecodeProgress* progress, RowFn row, int32_t polarity = -1) {
  reader->reset();
  if (progress != nullptr) progress->empty = str->lookChar() < 0;
  int32_t oy = 0;
  for (int32_t y = 0; y < height && oy < oh; ++y) {
    uint8_t* line = NextRow(reader, progress, polarity, 255);
    if (line == nullptr) break;
    if (y % kRowsPerBudgetCheck == kRowsPerBudgetCheck - 1) PdfCheckTimeBudget();
    if (y % step != 0) continue;
    row(line, oy);
    ++oy;
  }
}

// Sample rows are read in order on the calling thread (the stream and its
// filters are sequential); turning them into pixels goes through the colour
// map alone, whose tables and colour-space conversions read their space and
// write nothing, so the rows of a batch are converted in two halves, one on
// the engine's worker thread, when the batch is large enough. Each row's
// pixels are the same whichever thread converts it.
constexpr int32_t kConvertKind = 14;  // the thread-use rule of picture decoding
constexpr int64_t kBatchBytes = 1 << 20;
constexpr int32_t kBatchRows = 64;
enum : int32_t { kToArgb = 0, kTo565 = 1, kToGrey = 2 };

struct ConvertTask {
  KrWorkerRange range;  // rows [first, end) of the batch; mode: the pixel format
  WorkerThread* worker;
  PdfImageColorMap* map;
  const uint8_t* samples;  // the batch's sample rows, `stride` bytes apart
  int64_t stride;
  int32_t ow, n;
  SkiaBitmap* out;
  int32_t outRow;        // the output row of batch row 0
  const int32_t* lo;     // colour-key ranges per component (kToArgb), or null
  const int32_t* hi;
};

int32_t RunConvert(void* job) {
  const ConvertTask* t = static_cast<const ConvertTask*>(job);
  for (int32_t r = t->range.first; r < t->range.end; ++r) {
    const uint8_t* src = t->samples + int64_t(r) * t->stride;
    uint8_t* row = t->out->row(t->outRow + r);
    switch (t->range.mode) {
      case kToArgb: {
        uint32_t* dst = reinterpret_cast<uint32_t*>(row);
        t->map->convertARGBLine(src, dst, t->ow);
        if (t->lo == nullptr) break;
        for (int32_t x = 0; x < t->ow; ++x) {
          const uint8_t* p = src + int64_t(x) * t->n;
          bool keyed = true;
          for (int32_t k = 0; k < t->n && keyed; ++k) keyed = p[k] >= t->lo[k] && p[k] <= t->hi[k];
          if (keyed) dst[x] = 0;
        }
        break;
      }
      case kTo565: {
        // Through 32-bit pixels a piece at a time.
        uint16_t* dst = reinterpret_cast<uint16_t*>(row);
        uint32_t argb[256];
        for (int32_t x = 0; x < t->ow; x += 256) {
          const int32_t len = t->ow - x < 256 ? t->ow - x : 256;
          t->map->convertARGBLine(src + int64_t(x) * t->n, argb, len);
          for (int32_t i = 0; i < len; ++i) {
            const uint32_t v = argb[i];
            dst[x + i] = krskia::SkiaPack565((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
          }
        }
        break;
      }
      default:
        t->map->convertGrayLine(src, row, t->ow);
        break;
    }
  }
  return 1;
}

// Gathers picked sample rows and converts them batch by batch.
class RowBatch {
 public:
  ~RowBatch() { PdfMem::free(m_samples); }
  // False (error -1 set) when the batch cannot be had.
  bool make(PdfImageColorMap* map, int32_t mode, int32_t ow, int32_t n, SkiaBitmap* out,
            const int32_t* lo = nullptr, const int32_t* hi = nullptr) {
    const int64_t stride = int64_t(ow) * n;
    int64_t rows = stride > 0 ? kBatchBytes / stride : 1;
    m_rows = int32_t(rows < 1 ? 1 : rows > kBatchRows ? kBatchRows : rows);
    m_samples = static_cast<uint8_t*>(PdfMem::allocArray(stride * m_rows, 1));
    if (m_samples == nullptr) {
      PdfSetError(-1);
      return false;
    }
    m_task.range = KrWorkerRange{kConvertKind, 0, mode, 0, 0};
    m_task.worker = nullptr;
    m_task.map = map;
    m_task.samples = m_samples;
    m_task.stride = stride;
    m_task.ow = ow, m_task.n = n;
    m_task.out = out;
    m_task.outRow = 0;
    m_task.lo = lo, m_task.hi = hi;
    return true;
  }
  // Output row oy's samples (`ow` pixels of n components).
  void add(const uint8_t* src, int32_t oy) {
    if (m_count == 0) m_task.outRow = oy;
    std::memcpy(m_samples + int64_t(m_count) * m_task.stride, src, size_t(m_task.stride));
    if (++m_count == m_rows) flush();
  }
  void flush() {
    if (m_count == 0) return;
    ConvertTask task = m_task;
    task.range.first = 0, task.range.end = m_count;
    KrDibRunTask(&task, &RunConvert, m_task.ow, m_count);
    m_count = 0;
  }

 private:
  uint8_t* m_samples = nullptr;  // owned (PdfMem)
  int32_t m_rows = 1, m_count = 0;
  ConvertTask m_task{};
};

}  // namespace

bool PdfImageDecoder::reduce(const SkiaBitmap& src, int32_t ow, int32_t oh, SkiaBitmap* out) {
  const SkiaConfig config = src.config();
  const int32_t n = config == SkiaConfig::argb8888 ? 4
                    : config == SkiaConfig::rgb565 ? 3
                    : config == SkiaConfig::a8     ? 1
                                                   : 0;
  const int32_t w = src.width(), h = src.height();
  if (n == 0 || src.isEmpty() || ow < 1 || oh < 1 || ow > w || oh > h) return false;
  if (!out->allocPixels(config, ow, oh, PdfBitmap::maxBytes())) {
    PdfSetError(-1);
    return false;
  }
  BlockAverage average;
  PickBuffer rgb;
  if (!average.make(w, ow, n) || (n == 3 && !rgb.make(w, 3, 1, true))) return false;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* line = src.row(y);
    if (n == 3) {
      // 5-6-5 pixels average as 8-bit channels.
      const uint16_t* p = reinterpret_cast<const uint16_t*>(line);
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t v = p[x], r5 = (v >> 11) & 31, g6 = (v >> 5) & 63, b5 = v & 31;
        uint8_t* c = rgb.p + int64_t(x) * 3;
        c[0] = uint8_t((r5 << 3) | (r5 >> 2));
        c[1] = uint8_t((g6 << 2) | (g6 >> 4));
        c[2] = uint8_t((b5 << 3) | (b5 >> 2));
      }
      line = rgb.p;
    }
    average.add(line);
    // Output row oy takes the rows y with y × oh / h = oy.
    const int32_t oy = int32_t(int64_t(y) * oh / h);
    if (y + 1 < h && int32_t(int64_t(y + 1) * oh / h) == oy) continue;
    const uint8_t* mean = average.take();
    if (n == 3) {
      uint16_t* dst = reinterpret_cast<uint16_t*>(out->row(oy));
      for (int32_t x = 0; x < ow; ++x) {
        const uint8_t* c = mean + int64_t(x) * 3;
        dst[x] = krskia::SkiaPack565(c[0], c[1], c[2]);
      }
    } else {
      std::memcpy(out->row(oy), mean, size_t(ow) * n);
    }
  }
  return true;
}

int32_t PdfImageDecoder::fitStep(int32_t width, int32_t height, int32_t bytesPerPixel,
                                 int32_t step) {
  if (width < 1 || height < 1) return 0;
  if (step < 1) step = 1;
  const uint64_t cap = PdfBitmap::maxBytes();
  for (; step <= (1 << 16); step *= 2) {
    uint64_t w = uint64_t(Steps(width, step)), h = uint64_t(Steps(height, step));
    if (w * h * uint64_t(bytesPerPixel) <= cap) return step;
  }
  return 0;
}

bool PdfImageDecoder::decodeColor(PdfStream* str, int32_t width, int32_t height,
                                  PdfImageColorMap* map, const int32_t* maskColors, int32_t step,
                                  SkiaBitmap* out, PdfDecodeProgress* progress) {
  if (map == nullptr || !map->isOk() || step < 1) return false;
  const int32_t n = map->getNumPixelComps();
  const int32_t ow = Steps(width, step), oh = Steps(height, step);
  if (!out->allocPixels(SkiaConfig::argb8888, ow, oh, PdfBitmap::maxBytes())) {
    PdfSetError(-1);
    return false;
  }
  Rows rows;
  rows.reader = new PdfImageStream(str, width, n, map->getBits());
  if (rows.reader == nullptr || !rows.reader->isOk()) return false;
  PickBuffer picked;
  if (!picked.make(ow, n, step)) return false;
  // Colour keys compare the raw samples (16-bit keys by their high byte).
  int32_t lo[32], hi[32];
  if (maskColors != nullptr) {
    int32_t shift = map->getBits() > 8 ? map->getBits() - 8 : 0;
    for (int32_t k = 0; k < n && k < 32; ++k) {
      lo[k] = maskColors[2 * k] >> shift;
      hi[k] = maskColors[2 * k + 1] >> shift;
    }
  }
  RowBatch batch;
  if (!batch.make(map, kToArgb, ow, n, out, maskColors != nullptr ? lo : nullptr, hi)) return false;
  WalkRows(rows.reader, str, height, oh, step, progress, [&](uint8_t* line, int32_t oy) {
    batch.add(Pick(line, picked.p, ow, n, step), oy);
  });
  batch.flush();
  return true;
}

bool PdfImageDecoder::decodeStencil(PdfStream* str, int32_t width, int32_t height, bool invert,
                                    int32_t step, SkiaBitmap* out, PdfDecodeProgress* progress) {
  if (step < 1) return false;
  const int32_t ow = Steps(width, step), oh = Steps(height, step);
  if (!out->allocPixels(SkiaConfig::a8, ow, oh, PdfBitmap::maxBytes())) {
    PdfSetError(-1);
    return false;
  }
  Rows rows;
  rows.reader = new PdfImageStream(str, width, 1, 1);
  if (rows.reader == nullptr || !rows.reader->isOk()) return false;
  // A 0 bit paints unless the mask is inverted.
  const int32_t polarity = invert ? 0 : 1;
  WalkRows(
      rows.reader, str, height, oh, step, progress,
      [&](uint8_t* line, int32_t oy) {
        uint8_t* dst = out->row(oy);
        for (int32_t x = 0; x < ow; ++x) dst[x] = line[int64_t(x) * step];
      },
      polarity);
  return true;
}

bool PdfImageDecoder::decode565(PdfStream* str, int32_t width, int32_t height,
                                PdfImageColorMap* map, int32_t step, SkiaBitmap* out,
                                PdfDecodeProgress* progress) {
  if (map == nullptr || !map->isOk() || step < 1) return false;
  const int32_t n = map->getNumPixelComps(), bits = map->getBits();
  const int32_t ow = Steps(width, step), oh = Steps(height, step);
  if (!out->allocPixels(SkiaConfig::rgb565, ow, oh, PdfBitmap::maxBytes())) {
    PdfSetError(-1);
    return false;
  }
  Rows rows;
  rows.reader = new PdfImageStream(str, width, n, bits);
  if (rows.reader == nullptr || !rows.reader->isOk()) return false;
  // Indexed images: one conversion per palette entry.
  uint16_t palette[256];
  PdfColorSpace* cs = map->getColorSpace();
  const bool indexed = n == 1 && bits <= 8 && cs != nullptr && cs->getMode() == csIndexed;
  if (indexed) {
    for (int32_t i = 0; i < (1 << bits); ++i) {
      uint8_t sample = uint8_t(i);
      PdfRGB rgb;
      map->getRGB(&sample, &rgb);
      palette[i] = krskia::SkiaPack565(uint32_t(PdfColorToByte(PdfClampColor(rgb.r))),
                                       uint32_t(PdfColorToByte(PdfClampColor(rgb.g))),
                                       uint32_t(PdfColorToByte(PdfClampColor(rgb.b))));
    }
  }
  PickBuffer picked;
  if (!picked.make(ow, n, step)) return false;
  RowBatch batch;
  if (!indexed && !batch.make(map, kTo565, ow, n, out)) return false;
  WalkRows(rows.reader, str, height, oh, step, progress, [&](uint8_t* line, int32_t oy) {
    const uint8_t* src = Pick(line, picked.p, ow, n, step);
    if (indexed) {
      uint16_t* dst = reinterpret_cast<uint16_t*>(out->row(oy));
      for (int32_t x = 0; x < ow; ++x) dst[x] = palette[src[x] & ((1 << bits) - 1)];
    } else {
      batch.add(src, oy);
    }
  });
  batch.flush();
  return true;
}

bool PdfImageDecoder::decodeGrey(PdfStream* str, int32_t width, int32_t height,
                                 PdfImageColorMap* map, int32_t step, SkiaBitmap* out,
                                 PdfDecodeProgress* progress) {
  if (map == nullptr || !map->isOk() || step < 1) return false;
  const int32_t n = map->getNumPixelComps();
  const int32_t ow = Steps(width, step), oh = Steps(height, step);
  if (!out->allocPixels(SkiaConfig::a8, ow, oh, PdfBitmap::maxBytes())) {
    PdfSetError(-1);
    return false;
  }
  Rows rows;
  rows.reader = new PdfImageStream(str, width, n, map->getBits());
  if (rows.reader == nullptr || !rows.reader->isOk()) return false;
  PickBuffer picked;
  if (!picked.make(ow, n, step)) return false;
  RowBatch batch;
  if (!batch.make(map, kToGrey, ow, n, out)) return false;
  WalkRows(rows.reader, str, height, oh, step, progress, [&](uint8_t* line, int32_t oy) {
    batch.add(Pick(line, picked.p, ow, n, step), oy);
  });
  batch.flush();
  return true;
}

bool PdfImageDecoder::decodeSoftMask(PdfStream* str, int32_t width, int32_t height,
                                     PdfImageColorMap* map, SkiaBitmap* out) {
  if (map == nullptr || !map->isOk()) return false;
  int32_t step = fitStep(width, height, 1, 1);
  if (step == 0) return false;
  const int32_t ow = Steps(width, step), oh = Steps(height, step);
  if (!out->allocPixels(SkiaConfig::a8, ow, oh, PdfBitmap::maxBytes())) {
    PdfSetError(-1);
    return false;
  }
  Rows rows;
  rows.reader = new PdfImageStream(str, width, 1, map->getBits());
  if (rows.reader == nullptr || !rows.reader->isOk()) return false;
  PickBuffer picked;
  if (!picked.make(ow, 1, step, true)) return false;
  WalkRows(rows.reader, str, height, oh, step, nullptr, [&](uint8_t* line, int32_t oy) {
    for (int32_t x = 0; x < ow; ++x) picked.p[x] = line[int64_t(x) * step];
    map->convertGrayLine(picked.p, out->row(oy), ow);
  });
  return true;
}

void PdfImageDecoder::applyAlpha(SkiaBitmap* image, const SkiaBitmap& mask) {
  if (image->isEmpty() || mask.isEmpty()) return;
  const int32_t w = image->width(), h = image->height();
  const int32_t mw = mask.width(), mh = mask.height();
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* m = mask.row(int32_t(int64_t(y) * mh / h));
    uint32_t* p = reinterpret_cast<uint32_t*>(image->row(y));
    for (int32_t x = 0; x < w; ++x) {
      uint32_t a = m[int64_t(x) * mw / w];
      if (a == 255) continue;
      uint32_t v = p[x];
      auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
      p[x] = mul(v >> 24) << 24 | mul((v >> 16) & 0xFF) << 16 | mul((v >> 8) & 0xFF) << 8 |
             mul(v & 0xFF);
    }
  }
}

void PdfImageDecoder::removeMatte(SkiaBitmap* image, const SkiaBitmap& mask, uint32_t matteRgb) {
  if (image->isEmpty() || mask.isEmpty()) return;
  const int32_t w = image->width(), h = image->height();
  const int32_t mw = mask.width(), mh = mask.height();
  const int32_t mr = (matteRgb >> 16) & 0xFF, mg = (matteRgb >> 8) & 0xFF, mb = matteRgb & 0xFF;
  auto un = [](int32_t c, int32_t matte, int32_t a) {
    int32_t v = matte + (c - matte) * 255 / a;
    return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v);
  };
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* m = mask.row(int32_t(int64_t(y) * mh / h));
    uint32_t* p = reinterpret_cast<uint32_t*>(image->row(y));
    for (int32_t x = 0; x < w; ++x) {
      int32_t a = m[int64_t(x) * mw / w];
      if (a == 0) continue;
      uint32_t v = p[x];
      p[x] = (v & 0xFF000000u) | un(int32_t((v >> 16) & 0xFF), mr, a) << 16 |
             un(int32_t((v >> 8) & 0xFF), mg, a) << 8 | un(int32_t(v & 0xFF), mb, a);
    }
  }
}
