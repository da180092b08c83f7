// Area-average scaling: every destination pixel is the exact area-weighted
// mean of the source pixels its square covers. Weights are 12-bit fixed
// point per axis; the product of a column and a row weight is a 24-bit
// fraction and the result is the top byte of the sum. 16-bit results
// without a mask are dithered back to RGB565.
#pragma once

#include <cstdint>

#include "common/geometry/KrBitmapInfoHeader.h"
#include "common/context/WorkerThread.h"

// One scaling pass, filled by the caller and read-only to the scaler. Rows
// are storage rows (top row first).
struct ScaleJob {
  const uint8_t* srcBits = nullptr;  // first pixel row of the source
  int32_t srcX = 0, srcY = 0;        // origin of the source rectangle
  int32_t srcWidth = 0, srcHeight = 0;
  int32_t srcFullHeight = 0;
  int32_t srcStride = 0;
  int32_t srcBitCount = 0;  // 1, 4, 8, 16 or 24
  const uint8_t* srcPalette = nullptr;  // 4-byte entries blue, green, red
  uint8_t* dstBits = nullptr;
  int32_t dstX = 0, dstY = 0;
  int32_t dstWidth = 0, dstHeight = 0;
  int32_t dstFullHeight = 0;
  int32_t dstStride = 0;
  int32_t dstBitCount = 16;
  const uint8_t* srcMask = nullptr;  // 8-bit opacity, or null
  uint8_t* dstMask = nullptr;        // present whenever srcMask is
  int32_t srcMaskStride = 0;
  int8_t maskPositioned = 0;  // srcMask already points at (srcX, srcY)
};

// Fills the source part of a job from a packed DIB and a rectangle, and the
// destination part from plain rows at origin (0, 0).
void ScaleJobSource(ScaleJob& job, const KrBitmapInfoHeader* dib, int32_t x0, int32_t y0,
                    int32_t width, int32_t height);
void ScaleJobRows(ScaleJob& job, const uint8_t* bits, int32_t width, int32_t height,
                  int32_t bitCount, int32_t stride);
void ScaleJobDestination(ScaleJob& job, uint8_t* bits, int32_t width, int32_t height,
                         int32_t stride);

// One weight table entry: next is 0 (the output sample goes on), -1 (this
// entry finishes it exactly) or the share that goes to the following one.
struct AreaWeight {
  int32_t weight;
  int32_t next;
};

// A pass of AreaScale on rows [range.first, range.end) of the destination.
struct AreaScaleTask {
  KrWorkerRange range;  // kind 9, mode 1 reduce / 0 enlarge
  const ScaleJob* job;
  const AreaWeight* columns;
  const AreaWeight* rows;
  WorkerThread* worker;  // set for the worker's half (cancel poll)
};

// mode 1: count source samples to `other` destination samples (reduction,
// one entry per source sample); mode 0: count destination samples from
// `other` source samples (enlargement, one per destination sample). Two
// spare zeroed entries follow. KrFree the table; null without memory or for
// counts below 1.
AreaWeight* AreaWeightsNew(int32_t count, int32_t other, int32_t mode);

// Scales the job's source rectangle onto its destination rectangle; mode 1
// reduces (both axes shrink or stay), 0 enlarges (both grow or stay). 1, or
// 0 for an unknown bit count, a bad size or no memory.
int32_t AreaScale(const ScaleJob* job, int32_t mode);
int32_t AreaScaleRows(AreaScaleTask* task);

// A new 16-bit DIB of the given size holding the source scaled (rectangle:
// columns x0..x1-1, rows y0..y1-1); null for a bad argument or no memory.
KrBitmapInfoHeader* DibScaleRect(const KrBitmapInfoHeader* dib, int32_t width, int32_t height,
                                 int32_t x0, int32_t y0, int32_t x1, int32_t y1);
KrBitmapInfoHeader* DibScale(const KrBitmapInfoHeader* dib, int32_t width, int32_t height);
