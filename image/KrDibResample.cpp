/*
 * Scales a rectangle of a DIB with a one-dimensional weighted filter, run along rows, along
 * columns or along both in turn. The entry points check arguments, crop when the size already
 * fits, allocate the result and describe each pass as a ScaleJob. Pass turns a job into a
 * LineSource and a LineDest, builds one ResampleTable for the axis and sends each line through
 * Fetch, FilterLine and Store. A pass changes one axis, so two-axis work needs an intermediate
 * picture, and the second pass depends on the first having succeeded. Only colour work carries a
 * mask, returned through ScaleResult.
 */
#include "image/KrDibResample.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <climits>
#include <cstring>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/geometry/KrMath.h"
#include "image/DibAlloc.h"
#include "image/DibFill.h"
#include "image/KrBitmapTransformer.h"
#include "image/KrPixelFormat.h"
#include "image/KrDibPixels_p.h"

namespace {

// Where a pass reads: a source rectangle of some format, and optionally the
// mask that goes with it as a fourth channel.
struct LineSource {
  const uint8_t* bits;
  int32_t stride;
  int32_t bitCount;
  const uint8_t* palette;
  bool grey;  // 1-bit as 0/255, 8-bit as levels
  const uint8_t* mask;  // at the rectangle's origin, or null
  int32_t maskStride;
  // Origin of the rectangle within bits. The mask pointer already stands at that origin, so these
  // offsets apply to the pixels alone.
  int32_t x0, y0;
};

// Where a pass writes. Both pointers already stand at the destination's first pixel, so Store
// takes coordinates relative to it.
struct LineDest {
  uint8_t* bits;
  int32_t stride;
  bool grey;      // one byte a pixel, else RGB565
  uint8_t* mask;  // rows maskStride apart, or null
  int32_t maskStride;
};

// Turns pixel (x, y) of the rectangle into red, green, blue and mask bytes, or into a single level
// in out[0] for grey. Without a mask the fourth byte is 255. Coordinates are not checked here;
// Pass keeps them within the job's source size.
inline void Fetch(const LineSource& s, int32_t x, int32_t y, uint8_t* out) {
  const int32_t px = s.x0 + x;
  const uint8_t* row = s.bits + static_cast<int64_t>(s.y0 + y) * s.stride;
  out[3] = s.mask ? s.mask[static_cast<int64_t>(y) * s.maskStride + x] : 255;
  if (s.grey) {
    out[0] = s.bitCount == 1 ? (((row[px / 8] >> (7 - (px & 7))) & 1) ? 255 : 0) : row[px];
    return;
  }
  if (s.bitCount == 16) {
    const uint32_t p = reinterpret_cast<const uint16_t*>(row)[px];
    // The bits that a 5- or 6-bit field lacks are filled with ones, so 0xFFFF expands to 255, 255,
    // 255 and 0x0000 to 7, 3, 7.
    out[0] = static_cast<uint8_t>((p >> 8) | 7);
    out[1] = static_cast<uint8_t>(((p >> 3) & 0xFF) | 3);
    out[2] = static_cast<uint8_t>(((p << 3) & 0xFF) + 7);
    return;
  }
  if (s.bitCount == 24) {
    const uint8_t* p = row + static_cast<int64_t>(px) * 3;
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
    return;
  }
  uint32_t index;
  if (s.bitCount == 8) {
    index = row[px];
  } else if (s.bitCount == 4) {
    index = (px & 1) ? row[px / 2] & 0x0F : row[px / 2] >> 4;
  } else {
    index = (row[px / 8] >> (7 - (px & 7))) & 1;
  }
  // A palette entry is four bytes with blue first, so it is read backwards to put red in out[0] as
  // the 16-bit branch does.
  const uint8_t* e = s.palette + 4 * index;
  out[0] = e[2];
  out[1] = e[1];
  out[2] = e[0];
}

// Writes one filtered pixel. For grey, FilterLine fills neither v[1] nor v[2], so that branch may
// read v[0] only.
inline void Store(const LineDest& d, int32_t x, int32_t y, const uint8_t* v) {
  uint8_t* row = d.bits + static_cast<int64_t>(y) * d.stride;
  if (d.grey) {
    row[x] = v[0];
    return;
  }
  Rgb888ToRgb565(reinterpret_cast<uint16_t*>(row) + x, v);
  if (d.mask) d.mask[static_cast<int64_t>(y) * d.maskStride + x] = v[3];
}

// Applies the table to one fetched line of 4-byte samples.
void FilterLine(const ResampleTable* t, const uint8_t* line, int32_t i, int32_t channels,
                uint8_t* out) {
  const int32_t* e = ResampleEntry(t, i);
  const uint32_t* w = ResampleWeights(t, i);
  uint64_t sum[4] = {0, 0, 0, 0};
  for (int32_t j = e[0]; j <= e[1]; ++j) {
    const uint8_t* p = line + 4 * j;
    for (int c = 0; c < channels; ++c) sum[c] += static_cast<uint64_t>(w[j - e[0]]) * p[c];
  }
  // The weights of an ordinary entry total 65536, which the shift by 16 divides out again: samples
  // 10, 20 and 30 under weights 16384, 32768 and 16384 sum to 1310720 and give 20.
  for (int c = 0; c < channels; ++c) out[c] = static_cast<uint8_t>(std::min<uint64_t>(sum[c] >> 16, 255));
  if (channels < 4) out[3] = 255;
}

LineSource SourceOfJob(const ScaleJob& job, bool grey) {
  LineSource s{};
  s.bits = job.srcBits;
  s.stride = job.srcStride;
  s.bitCount = job.srcBitCount;
  s.palette = job.srcPalette;
  s.grey = grey;
  s.x0 = job.srcX;
  s.y0 = job.srcY;
  // DestOfJob applies the same test, so both ends of a pass agree on whether there is a fourth
  // channel.
  if (!grey && job.srcMask && job.dstMask) {
    s.mask = job.maskPositioned
                 ? job.srcMask
                 : job.srcMask + static_cast<int64_t>(job.srcY) * job.srcMaskStride + job.srcX;
    s.maskStride = job.srcMaskStride;
  }
  return s;
}

LineDest DestOfJob(const ScaleJob& job, bool grey) {
  LineDest d{};
  d.bits = job.dstBits + static_cast<int64_t>(job.dstY) * job.dstStride +
           static_cast<int64_t>(job.dstX) * (grey ? 1 : 2);
  d.stride = job.dstStride;
  d.grey = grey;
  if (!grey && job.srcMask && job.dstMask) {
    // Destination mask rows lie dstWidth bytes apart without padding; whoever supplies dstMask
    // must lay it out that way.
    d.mask = job.dstMask + static_cast<int64_t>(job.dstY) * job.dstWidth + job.dstX;
    d.maskStride = job.dstWidth;
  }
  return d;
}

// One pass along rows (horizontal) or columns.
int32_t Pass(const ScaleJob* job, bool grey, bool horizontal) {
  if (!job || job->srcWidth < 1 || job->srcHeight < 1 || job->dstWidth < 1 || job->dstHeight < 1) {
    return 0;
  }
  // Along the filtered axis n samples are made from m; lines counts the other axis by its source
  // size, because it is not scaled. The destination needs room for all those lines: a rows pass
  // over a 100 x 50 source writes 50 rows whatever dstHeight says.
  const int32_t n = horizontal ? job->dstWidth : job->dstHeight;
  const int32_t m = horizontal ? job->srcWidth : job->srcHeight;
  const int32_t lines = horizontal ? job->srcHeight : job->srcWidth;
  ResampleTable* table = ResampleTableNew(n, m);
  // Samples take four bytes even for grey, since FilterLine steps through the line by four.
  auto* line = static_cast<uint8_t*>(KrDibAllocBytes(int64_t{4} * m));
  if (!table || !line) {
    ResampleTableFree(table);
    KrFree(line);
    return 0;
  }
  const LineSource src = SourceOfJob(*job, grey);
  const LineDest dst = DestOfJob(*job, grey);
  const int32_t channels = grey ? 1 : (src.mask ? 4 : 3);
  uint8_t v[4];
  for (int32_t k = 0; k < lines; ++k) {
    // The whole line is read before any of it is written, so a pass may
    // read and write the same buffer.
    for (int32_t j = 0; j < m; ++j) {
      if (horizontal) {
        Fetch(src, j, k, line + 4 * j);
      } else {
        Fetch(src, k, j, line + 4 * j);
      }
    }
    for (int32_t i = 0; i < n; ++i) {
      FilterLine(table, line, i, channels, v);
      if (horizontal) {
        Store(dst, i, k, v);
      } else {
        Store(dst, k, i, v);
      }
    }
  }
  ResampleTableFree(table);
  KrFree(line);
  return 1;
}

// Replaces a far edge of 0 by the full width or height, then accepts only a non-empty rectangle
// inside the picture. x1 and y1 are references, so the caller goes on with the filled-in values.
bool ResolveRect(const KrBitmapInfoHeader* src, int32_t& x1, int32_t& y1, int32_t x0,
                 int32_t y0) {
  if (x1 == 0) x1 = src->biWidth;
  if (y1 == 0) y1 = src->biHeight;
  return x0 >= 0 && y0 >= 0 && x1 <= src->biWidth && y1 <= src->biHeight && x0 < x1 && y0 < y1;
}

}  // namespace

ScaleResult::~ScaleResult() { KrFree(m_pMask); }

// Clearing the field passes ownership on: the destructor no longer frees this mask, and a second
// call returns null.
KrBitmapInfoHeader* ScaleResult::takeMask() {
  KrBitmapInfoHeader* mask = m_pMask;
  m_pMask = nullptr;
  return mask;
}

// For each output i, finds the run of input samples under a tent centred at i / scale and their
// weights. When enlarging, the tent reaches one source sample to each side; when shrinking, it
// widens to 1 / scale so that the samples in between contribute too. Going from 4 samples to 2 the
// reach is 2, and output 1, centred on sample 2, gets raw weights 0.25, 0.5 and 0.25 for samples 1
// to 3.
ResampleTable* ResampleTableNew(int32_t n, int32_t m) {
  if (n < 0 || m < 1) return nullptr;
  const float scale = static_cast<float>(n) / static_cast<float>(m);
  float support = 1, s = 1;
  // With n of 0 the scale is 0 too, so that case must stay out of the division.
  if (scale < 1 && n > 0) {
    support = 1 / scale;
    s = scale;
  }
  const double taps = 2 * KrCeil(support) + 1;
  // This bound keeps entrySize, which is (taps + 2) * 4, within an int32_t.
  if (taps > (INT32_MAX / 4) - 2) return nullptr;
  auto* t = static_cast<ResampleTable*>(KrMalloc(sizeof(ResampleTable)));
  if (!t) return nullptr;
  t->taps = static_cast<int32_t>(taps);
  t->count = n;
  t->entrySize = (t->taps + 2) * 4;
  t->entries = static_cast<uint8_t*>(KrDibAllocZeroed(static_cast<int64_t>(n) * t->entrySize));
  auto* raw = static_cast<float*>(KrDibAllocBytes(static_cast<int64_t>(t->taps) * 4));
  // With n of 0 there is nothing to store, so a null entries block is a failure only for a
  // positive n.
  if ((n > 0 && !t->entries) || !raw) {
    KrFree(raw);
    ResampleTableFree(t);
    return nullptr;
  }
  for (int32_t i = 0; i < n; ++i) {
    const float center = static_cast<float>(i) / scale;
    // At the picture's borders the run is cut to samples that exist. Dividing by sum further down
    // makes up for the missing part of the tent, so borders do not darken.
    int32_t left = std::max(static_cast<int32_t>(std::floor(center - support)), 0);
    int32_t right = std::min(static_cast<int32_t>(center + support), m - 1);
    // An entry has room for taps weights only, so a wider run gives up one sample, and the loop
    // below stops at taps as well.
    if (right - left >= t->taps) {
      if (left < m) {
        ++left;
      } else {
        --right;
      }
    }
    int32_t first = -1, last = -1;
    float sum = 0;
    for (int32_t j = left; j <= right && j - left < t->taps; ++j) {
      const float d = std::fabs(center - static_cast<float>(j)) * s;
      // A sample on or beyond the tent's edge weighs nothing. Zeros before the first positive
      // weight are skipped and a zero after it ends the loop, so first to last is a run without
      // gaps and raw can be indexed from first.
      const float w = d < 1 ? s * (1 - d) : 0;
      if (w > 0) {
        if (first < 0) first = j;
        last = j;
        raw[j - first] = w;
        sum += w;
      } else if (first >= 0) {
        break;
      }
    }
    auto* e = reinterpret_cast<int32_t*>(t->entries + static_cast<int64_t>(i) * t->entrySize);
    auto* w = reinterpret_cast<uint32_t*>(e + 2);
    // When no sample got a weight, the entry names one sample with weight 0 and the output is 0;
    // this also keeps a zero sum out of the division below.
    if (first < 0) {
      e[0] = e[1] = left;
      w[0] = 0;
      continue;
    }
    e[0] = first;
    e[1] = last;
    uint32_t given = 0;
    // Every weight but the last is rounded down and the last takes what remains, so the total is
    // exact and a flat area keeps its value. Raw weights 0.5 and 0.25 become 43690 and 21846.
    for (int32_t j = first; j < last; ++j) {
      w[j - first] = static_cast<uint32_t>(raw[j - first] / sum * 65536.0f);
      given += w[j - first];
    }
    w[last - first] = 65536 - given;
  }
  KrFree(raw);
  return t;
}

void ResampleTableFree(ResampleTable* table) {
  if (!table) return;
  KrFree(table->entries);
  KrFree(table);
}

// These four only choose the channel mode and the direction. They ignore the ScaleResult, so it
// may be null here.
int32_t ResampleGreyRows(ScaleResult*, const ScaleJob* job) { return Pass(job, true, true); }
int32_t ResampleGreyColumns(ScaleResult*, const ScaleJob* job) { return Pass(job, true, false); }
int32_t ResampleRows(ScaleResult*, const ScaleJob* job) { return Pass(job, false, true); }
int32_t ResampleColumns(ScaleResult*, const ScaleJob* job) { return Pass(job, false, false); }

// Chooses the passes by which axes change size; the caller owns the returned block. The result
// argument is merely handed on to passes that ignore it.
KrBitmapInfoHeader* DibResampleGrey(ScaleResult* result, const KrBitmapInfoHeader* source,
                                    int32_t width, int32_t height, int32_t x0, int32_t y0,
                                    int32_t x1, int32_t y1) {
  if (!source || (source->biBitCount != 1 && source->biBitCount != 8) || width < 1 ||
      height < 1 || !ResolveRect(source, x1, y1, x0, y0)) {
    return nullptr;
  }
  const int32_t w = x1 - x0, h = y1 - y0;
  if (w == width && h == height) return DibCrop(source, x0, y0, x1, y1);
  KrBitmapInfoHeader* out = DibAllocLevelPlane(width, height, 1);
  if (!out) return nullptr;
  ScaleJob job;
  ScaleJobSource(job, source, x0, y0, w, h);
  ScaleJobDestination(job, DibPixels(out), width, height, DibStride(out));
  int32_t ok = 0;
  if (w == width) {
    ok = ResampleGreyColumns(result, &job);
  } else if (h == height) {
    ok = ResampleGreyRows(result, &job);
  } else if (w < width || h > height) {
    // Through one byte buffer: columns first when the width grows, rows
    // first when the height shrinks.
    const bool columnsFirst = w < width;
    // The buffer has the new size on the axis done first and the old size on the other: 100 x 50
    // to 200 x 25 goes through 100 x 25, and 100 x 50 to 60 x 25 through 60 x 50. Its rows are
    // unpadded, hence a stride of tw.
    const int32_t tw = columnsFirst ? w : width, th = columnsFirst ? height : h;
    auto* temp = static_cast<uint8_t*>(KrDibAllocBytes(static_cast<int64_t>(tw) * th));
    if (temp) {
      ScaleJob first = job;
      ScaleJobDestination(first, temp, tw, th, tw);
      ScaleJob second = job;
      ScaleJobRows(second, temp, tw, th, 8, tw);
      ok = columnsFirst ? ResampleGreyColumns(result, &first) && ResampleGreyRows(result, &second)
                        : ResampleGreyRows(result, &first) && ResampleGreyColumns(result, &second);
      KrFree(temp);
    }
  } else {
    // The width shrinks and the height grows: rows into the destination,
    // then the columns in place.
    ScaleJob first = job;
    // In this branch h is less than height, so the h unstretched rows fit into out.
    ScaleJobDestination(first, DibPixels(out), width, h, DibStride(out));
    ScaleJob second = job;
    ScaleJobRows(second, DibPixels(out), width, h, 8, DibStride(out));
    ok = ResampleGreyRows(result, &first) && ResampleGreyColumns(result, &second);
  }
  if (!ok) {
    KrFree(out);
    return nullptr;
  }
  return out;
}

KrBitmapInfoHeader* DibResampleGreyAll(const KrBitmapInfoHeader* source, int32_t width,
                                       int32_t height) {
  ScaleResult result;
  return DibResampleGrey(&result, source, width, height, 0, 0, 0, 0);
}

// The far edges are used literally for the stretch and for the size test; a 0 is widened to the
// full extent only inside DibResampleGrey.
KrBitmapInfoHeader* DibScaleGrey(const KrBitmapInfoHeader* source, int32_t width, int32_t height,
                                 int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (!source) return nullptr;
  KrBitmapTransformer transformer;
  if (transformer.acceptsSource(source, 0) && width > 0 && height > 0) {
    KrBitmapInfoHeader* plane = DibAllocLevelPlane(width, height, 0);
    if (!plane) return nullptr;
    transformer.setTarget(plane);
    transformer.filter = static_cast<uint8_t>(KrIsModeBit12() != 0);
    if (transformer.stretchBlt(0, 0, width, height, source, x0, y0, x1 - x0, y1 - y0, -1,
                               0xCC0020, 0)) {
      return plane;
    }
    KrFree(plane);
    return nullptr;
  }
  if (x1 - x0 == width && y1 - y0 == height) return DibCrop(source, x0, y0, x1, y1);
  ScaleResult result;
  return DibResampleGrey(&result, source, width, height, x0, y0, x1, y1);
}

KrBitmapInfoHeader* DibResampleColor(ScaleResult* result, const KrBitmapInfoHeader* source,
                                     int32_t width, int32_t height, int32_t x0, int32_t y0,
                                     int32_t x1, int32_t y1,
                                     const KrBitmapInfoHeader* sourceMask) {
  if (!source || !result || width < 1 || height < 1 || !ResolveRect(source, x1, y1, x0, y0)) {
    return nullptr;
  }
  // The same rectangle is taken from picture and mask, so the two must have equal dimensions.
  if (sourceMask && (sourceMask->biBitCount != 8 || sourceMask->biWidth != source->biWidth ||
                     sourceMask->biHeight != source->biHeight)) {
    return nullptr;
  }
  const int32_t w = x1 - x0, h = y1 - y0;
  if (w == width && h == height) {
    KrBitmapInfoHeader* crop = DibCrop(source, x0, y0, x1, y1);
    if (crop && sourceMask) {
      // The old mask is freed first, so a failed mask crop leaves result with none. The picture is
      // then dropped too, and the caller never receives it without the mask it asked for.
      KrFree(result->m_pMask);
      result->m_pMask = DibCrop(sourceMask, x0, y0, x1, y1);
      if (!result->m_pMask) {
        KrFree(crop);
        return nullptr;
      }
    }
    return crop;
  }
  KrBitmapInfoHeader* out = DibAlloc(width, height, 16);
  KrBitmapInfoHeader* mask = sourceMask ? DibAllocLevelPlane(width, height, 1) : nullptr;
  if (!out || (sourceMask && !mask)) {
    KrFree(out);
    KrFree(mask);
    return nullptr;
  }
  ScaleJob job;
  ScaleJobSource(job, source, x0, y0, w, h);
  ScaleJobDestination(job, DibPixels(out), width, height, DibStride(out));
  if (sourceMask) {
    job.srcMask = DibPixels(sourceMask);
    job.srcMaskStride = sourceMask->biWidth;
    job.dstMask = DibPixels(mask);
  }
  int32_t ok = 0;
  // Neither axis grows here and at least one shrinks, so a single area average does both; it
  // writes the mask as well.
  if (w >= width && h >= height) {
    ok = AreaScale(&job, 1);
  } else if (w == width && h < height) {
    ok = ResampleColumns(result, &job);
  } else if (w < width && h == height) {
    ok = ResampleRows(result, &job);
  } else {
    // Two passes through a 16-bit buffer followed by its mask bytes: the
    // shrinking axis (area average) or the columns first, then the rest.
    const int32_t tw = w > width ? width : w;
    const int32_t th = w > width ? h : height;
    const int64_t pixels = static_cast<int64_t>(tw) * th;
    // Two bytes a pixel, plus one for the mask. Going from 100 x 50 to 60 x 80 the buffer is 60 x
    // 50: 6000 bytes of RGB565, then 3000 of mask starting at offset 6000.
    auto* temp = static_cast<uint8_t*>(KrDibAllocBytes(pixels * (sourceMask ? 3 : 2)));
    if (temp) {
      ScaleJob first = job;
      ScaleJobDestination(first, temp, tw, th, tw * 2);
      first.dstMask = sourceMask ? temp + pixels * 2 : nullptr;
      ScaleJob second = job;
      // ScaleJobRows redirects the pixels but leaves the mask fields copied from job, so the three
      // assignments after it are needed to make the second pass read the buffer's mask from its
      // start.
      ScaleJobRows(second, temp, tw, th, 16, tw * 2);
      second.srcMask = sourceMask ? temp + pixels * 2 : nullptr;
      second.srcMaskStride = tw;
      second.maskPositioned = 0;
      if (w > width) {
        // Reduce the columns, then filter the growing rows.
        ok = AreaScale(&first, 1) && ResampleColumns(result, &second);
      } else if (h > height) {
        ok = AreaScale(&first, 1) && ResampleRows(result, &second);
      } else {
        ok = ResampleColumns(result, &first) && ResampleRows(result, &second);
      }
      KrFree(temp);
    }
  }
  if (!ok) {
    KrFree(out);
    KrFree(mask);
    return nullptr;
  }
  // A mask already held in result is replaced only once the new one is complete; it stays when the
  // passes fail or no mask was asked for.
  if (sourceMask) {
    KrFree(result->m_pMask);
    result->m_pMask = mask;
  }
  return out;
}
