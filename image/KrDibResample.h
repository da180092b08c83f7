// Tent-filter resampling of colour images with their masks and of 1- and
// 8-bit masks and level planes into smooth 8-bit levels: separable passes,
// one axis at a time, with taps precomputed per destination sample in 16.16
// fixed point. Shrinking axes of colour images go to the area-average
// scaler, growing ones through the filter.
#pragma once

#include <cstdint>

#include "common/geometry/KrBitmapInfoHeader.h"
#include "image/KrDibScale.h"

// The out-record through which the colour resampler hands back the mask it
// made; destroying the record frees a mask still held in it.
class ScaleResult {
 public:
  ScaleResult() = default;
  virtual ~ScaleResult();
  ScaleResult(const ScaleResult&) = delete;
  ScaleResult& operator=(const ScaleResult&) = delete;
  // Hands the mask over to the caller (null when none).
  KrBitmapInfoHeader* takeMask();

  KrBitmapInfoHeader* m_pMask = nullptr;  // owned
};

// The filter table of one pass: `count` entries of `entrySize` bytes, each
// int32 first, int32 last (the source samples read), then one uint32 weight
// per sample in 1/65536; the weights of an entry add up to 65536. (32-bit
// fields: a picture wider than 32,767 pixels resamples too.)
struct ResampleTable {
  uint8_t* entries;
  int32_t taps;
  int32_t count;
  int32_t entrySize;
};
// n destination samples from m source samples; null without memory.
ResampleTable* ResampleTableNew(int32_t n, int32_t m);
void ResampleTableFree(ResampleTable* table);
inline const int32_t* ResampleEntry(const ResampleTable* t, int32_t i) {
  return reinterpret_cast<const int32_t*>(t->entries + static_cast<int64_t>(i) * t->entrySize);
}
inline const uint32_t* ResampleWeights(const ResampleTable* t, int32_t i) {
  return reinterpret_cast<const uint32_t*>(t->entries + static_cast<int64_t>(i) * t->entrySize + 8);
}

// One pass over a job (source rectangle, destination, optional masks).
// The grey passes read 1-bit pixels as 0/255 and 8-bit ones as levels and
// write one byte per pixel; 1, or 0 without memory.
int32_t ResampleGreyRows(ScaleResult* result, const ScaleJob* job);
int32_t ResampleGreyColumns(ScaleResult* result, const ScaleJob* job);
// The colour passes (16-bit or palette sources, by srcBitCount) write RGB565
// and, with masks, the mask; 1, or 0 without memory.
int32_t ResampleRows(ScaleResult* result, const ScaleJob* job);
int32_t ResampleColumns(ScaleResult* result, const ScaleJob* job);

// A 1- or 8-bit source as an 8-bit level plane of the given size; the
// rectangle is columns x0..x1-1 and rows y0..y1-1, x1 or y1 of 0 meaning the
// full width or height. Null on a bad argument or without memory.
KrBitmapInfoHeader* DibResampleGrey(ScaleResult* result, const KrBitmapInfoHeader* source,
                                    int32_t width, int32_t height, int32_t x0, int32_t y0,
                                    int32_t x1, int32_t y1);
KrBitmapInfoHeader* DibResampleGreyAll(const KrBitmapInfoHeader* source, int32_t width,
                                       int32_t height);
// The rectangle (x0, y0)-(x1, y1) of a mask scaled to width x height: a
// source the bitmap transformer accepts goes through its stretch (null when
// it fails), others are cropped when the size is the rectangle's, resampled
// otherwise.
KrBitmapInfoHeader* DibScaleGrey(const KrBitmapInfoHeader* source, int32_t width, int32_t height,
                                 int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// A colour picture as a new 16-bit one; with sourceMask the resampled mask
// goes to result->m_pMask.
KrBitmapInfoHeader* DibResampleColor(ScaleResult* result, const KrBitmapInfoHeader* source,
                                     int32_t width, int32_t height, int32_t x0, int32_t y0,
                                     int32_t x1, int32_t y1,
                                     const KrBitmapInfoHeader* sourceMask);
