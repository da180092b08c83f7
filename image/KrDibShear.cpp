/*
 * Rotates a picture by three shears in turn (rows, columns, rows again), and also offers a plain
 * one- or two-axis skew. DibRotateByAngle takes out the nearest quarter turn, lays the picture on
 * a canvas big enough for every stage, runs the three passes in place and trims the result. Each
 * pass moves whole lines by a fractional shift through a scratch buffer, image and mask by the
 * same amount. ShearRotation carries the sizes, factors, buffer and pictures between the steps,
 * and each pass needs the finished output of the one before. DibSkew uses the same line code on a
 * single picture without a mask.
 */
#include "image/KrDibShear.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "common/geometry/KrBitmap.h"
#include "common/context/KrHeap.h"
#include "common/geometry/KrMath.h"
#include "image/KrDib.h"
#include "image/KrDibBlit.h"
#include "image/DibAlloc.h"
#include "image/DibFill.h"
#include "image/KrPixelFormat.h"
#include "image/KrDibPixels_p.h"
#include "image/KrDibRotate.h"
#include "image/KrDibSplit.h"

namespace {

constexpr int32_t kShearKind = 7;

// A line of a picture: a row, or a column (one storage row per sample).
struct Line {
  uint8_t* first;
  int64_t step;  // bytes from one sample to the next
};

Line RowOf(KrBitmapInfoHeader* dib, int32_t index, int32_t bytes) {
  return {DibRow(dib, index), bytes};
}

// Stepping by the stride lets the skew code walk down a column exactly as it walks along a row.
Line ColumnOf(KrBitmapInfoHeader* dib, int32_t index, int32_t bytes) {
  return {DibPixels(dib) + static_cast<int64_t>(index) * bytes, DibStride(dib)};
}

// The 16-bit skew of one line: sample i lands at offset + i, blended with
// its left neighbour by f. The carries start from the line's first pixel, so
// the colour of the first and last pixels is their own (the mask, skewed by
// the same amounts, carries their partial coverage).
void Skew16(Line line, uint16_t* buf, int32_t n, int32_t m, int32_t offset, double f) {
  auto at = [&](int32_t i) { return reinterpret_cast<uint16_t*>(line.first + i * line.step); };
  for (int32_t i = 0; i < std::min(offset, m); ++i) buf[i] = 0xFFFF;
  if (n <= 0) return;
  uint8_t c0[3];
  Rgb565ToBgr888(c0, at(0));
  int32_t carry[3];
  for (int k = 0; k < 3; ++k) carry[k] = static_cast<int32_t>(c0[k] * f);
  uint16_t last = 0;
  for (int32_t i = 0; i < n; ++i) {
    last = *at(i);
    uint8_t c[3];
    Rgb565ToBgr888(c, &last);
    uint8_t out[3];
    for (int k = 0; k < 3; ++k) {
      // What a pixel gives away here is added to its right neighbour. With f = 0.25, a pixel of
      // 200 after one of 100 gives 200 + 25 - 50 = 175, which is 0.75 of its own value plus 0.25
      // of the neighbour's.
      const int32_t left = static_cast<int32_t>(c[k] * f);
      out[k] = static_cast<uint8_t>(std::clamp(c[k] + carry[k] - left, 0, 255));
      carry[k] = left;
    }
    const int64_t pos = static_cast<int64_t>(offset) + i;
    // Positions outside the line are dropped, but the carry was already updated, so the first
    // visible pixel still blends with its hidden neighbour.
    if (pos >= 0 && pos < m) Bgr888ToRgb565(&buf[pos], out);
  }
  const int64_t L = static_cast<int64_t>(offset) + n - 1;
  int64_t written = std::min<int64_t>(L + 1, m);
  // The extra pixel keeps the full last colour instead of fading to white; the mask holds its
  // small coverage. With f = 0 nothing spills over and the position stays white.
  if (L + 1 < m && f > 0) buf[L + 1] = last;  // where the last pixel's share lands
  if (L + 1 < m && f > 0) written = L + 2;
  for (int64_t i = written; i < m; ++i) buf[i] = 0xFFFF;
  for (int32_t i = 0; i < m; ++i) *at(i) = buf[i];
}

// Unlike the colour version, the carry starts at 0, so both ends fade into empty coverage. Samples
// 255, 255 with f = 0.25 become 192, 255 and a tail of 63, and the total stays 510.
void Skew8(Line line, uint8_t* buf, int32_t n, int32_t m, int32_t offset, double f) {
  auto at = [&](int32_t i) { return line.first + i * line.step; };
  for (int32_t i = 0; i < std::min(offset, m); ++i) buf[i] = 0;
  int32_t carry = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t c = *at(i);
    const int32_t left = static_cast<int32_t>(c * f);
    const int32_t out = c + carry - left;
    carry = left;
    const int64_t pos = static_cast<int64_t>(offset) + i;
    if (pos >= 0 && pos < m) buf[pos] = static_cast<uint8_t>(std::clamp(out, 0, 255));
  }
  const int64_t L = static_cast<int64_t>(offset) + n - 1;
  int64_t written = std::min<int64_t>(L + 1, m);
  if (L + 1 < m) {
    buf[L + 1] = static_cast<uint8_t>(std::clamp(carry, 0, 255));
    written = L + 2;
  }
  for (int64_t i = written; i < m; ++i) buf[i] = 0;
  for (int32_t i = 0; i < m; ++i) *at(i) = buf[i];
}

// A null picture is skipped, which lets callers pass an absent mask. Depths below 8 are left
// untouched.
void SkewLine(KrBitmapInfoHeader* dib, uint8_t* buffer, int32_t n, int32_t m, int32_t index,
              int32_t offset, double f, bool column) {
  if (!dib) return;
  if (dib->biBitCount >= 16) {
    Skew16(column ? ColumnOf(dib, index, 2) : RowOf(dib, index, 2),
           reinterpret_cast<uint16_t*>(buffer), n, m, offset, f);
  } else if (dib->biBitCount == 8) {
    Skew8(column ? ColumnOf(dib, index, 1) : RowOf(dib, index, 1), buffer, n, m, offset, f);
  }
}

void SkewBoth(ShearRotation* r, uint8_t* buffer, int32_t n, int32_t m, int32_t index,
              double shift, bool column) {
  // Rounding down rather than towards zero keeps f in 0 to 1 for negative shifts too: -0.25
  // becomes offset -1 with f = 0.75.
  const double fl = std::floor(shift);
  const int32_t offset = static_cast<int32_t>(fl);
  const double f = shift - fl;
  // The line buffer: 2 bytes a position for the image, then 1 for the mask.
  SkewLine(r->image, buffer, n, m, index, offset, f, column);
  SkewLine(r->mask, buffer + 2 * static_cast<int64_t>(r->canvasSide), n, m, index, offset, f,
           column);
}

// Lines within a pass are independent, since each reads and writes only its own row or column.
// That is what allows two halves to run at once.
int32_t ShearPass(void* p) {
  auto* task = static_cast<ShearTask*>(p);
  ShearRotation* r = task->rotation;
  for (int32_t u = task->range.first; u < task->range.end; ++u) {
    if (KrDibHalfCancelled(task->worker)) break;
    switch (task->range.mode) {
      case 0: {
        // Both forms give shifts that are not negative, so no pixel leaves on the left. With t =
        // -0.25 and height1 = 100, u = 0 shifts by 24.875 and u = 99 by 0.125.
        const double shift = r->t >= 0 ? (u + 0.5) * r->t : (u - r->height1 + 0.5) * r->t;
        SkewBoth(r, task->lineBuffer, r->width, r->width1, r->height1 - 1 - u, shift, false);
        break;
      }
      case 1: {
        // Columns are taken from the last one backwards. With s = 0.5 and width = 101 the shift is
        // 50 at u = 0, 0 at u = 100 and negative beyond, where leading samples fall off the
        // canvas.
        const double start = r->s > 0 ? r->s * (r->width - 1) : r->s * (r->width2 - r->width);
        SkewBoth(r, task->lineBuffer, r->height1, r->height2, r->width2 - 1 - u, start - u * r->s,
                 true);
        break;
      }
      default: {
        // The start offsets the slant left by the first two passes, so the result fits into
        // width3. With t = 0.25, s = 0.5 and width = 101 it is -12.5, and the shift reaches 0 at u
        // = 50.
        const double start = r->s >= 0 ? -r->t * r->s * (r->width - 1)
                                       : r->t * ((1 - r->height3) - r->s * (r->width - 1));
        SkewBoth(r, task->lineBuffer, r->width2, r->width3, r->height3 - 1 - u, start + u * r->t,
                 false);
        break;
      }
    }
  }
  return 1;
}

void ShearRun(ShearRotation* r, int32_t pass, int32_t lines, int32_t a, int32_t b) {
  ShearTask task{};
  task.range.kind = kShearKind;
  task.range.mode = pass;
  task.range.first = 0;
  task.range.end = lines;
  task.lineBuffer = r->buffer;
  task.rotation = r;
  if (lines >= 2 && KrDibWantsSplit(kShearKind, a, b, pass)) {
    // The worker's half gets the second half of the buffer.
    ShearTask onWorker = task, own = task;
    onWorker.lineBuffer = r->buffer + 3 * static_cast<int64_t>(r->canvasSide);
    // When the split does not take place, control falls through and the whole range runs on this
    // thread.
    if (KrDibRunHalves(&task.range, &ShearPass, &onWorker.range, &own.range, &onWorker.worker)) {
      return;
    }
  }
  ShearPass(&task);
}

// Negative angles turn into huge unsigned values and so get no quarter turn.
int32_t QuarterTurnOf(int32_t angle) {
  const uint32_t a = static_cast<uint32_t>(angle);
  if (a >= 46 && a <= 135) return 90;
  if (a >= 136 && a <= 225) return 180;
  if (a >= 226 && a <= 315) return 270;
  return 0;
}

void FreeBlock(KrBitmapInfoHeader* dib) { KrDibFreeBlock(&dib); }

}  // namespace

ShearRotation::ShearRotation() = default;

// Frees only what is still held; pictures handed out by takeImage and takeMask belong to the
// caller.
ShearRotation::~ShearRotation() {
  KrFree(buffer);
  KrFree(image);
  KrFree(mask);
}

KrBitmapInfoHeader* ShearRotation::takeImage() {
  KrBitmapInfoHeader* p = image;
  image = nullptr;
  return p;
}

KrBitmapInfoHeader* ShearRotation::takeMask() {
  KrBitmapInfoHeader* p = mask;
  mask = nullptr;
  return p;
}

// w and h are the sizes after the quarter turn. For 100 x 50 at 30 degrees, t is about 0.268, so
// width1 = 100 + 13 = 113, height2 comes from 50 + 43.3 and width3 from 25 + 86.6. A row shear
// keeps the height and a column shear the width, hence the copied sizes.
void ShearRotation::setAngle(int32_t angle, int32_t w, int32_t h) {
  const double radians = KrDegToRad(angle);
  s = std::sin(radians);
  t = KrTan(radians * 0.5);
  const double c = KrCos(radians);
  width = w;
  height = h;
  width1 = KrClampToInt32(w + static_cast<double>(static_cast<int64_t>(h * std::fabs(t))));
  height1 = h;
  width2 = width1;
  height2 = KrClampToInt32(w * std::fabs(s) + h * c);
  width3 = KrClampToInt32(h * std::fabs(s) + w * c);
  height3 = height2;
}

// Returns 1 with the results left in r, which should come in without pictures because its pointers
// are overwritten, not freed. Angle 0 returns 0, so the caller handles that case. Right angles
// yield a mask only if one was given; other angles always yield one, as the slanted edges need
// coverage.
int32_t DibRotateByAngle(ShearRotation* r, const KrBitmapInfoHeader* dib, int32_t angle,
                         const KrBitmapInfoHeader* mask) {
  if (!r || !dib || angle == 0) return 0;
  if (mask && (mask->biBitCount != 8 || mask->biWidth != dib->biWidth ||
               mask->biHeight != dib->biHeight)) {
    return 0;
  }
  if (angle == 90 || angle == 180 || angle == 270) {
    r->image = DibRotateNew(dib, angle);
    r->mask = mask ? DibRotateNew(mask, angle) : nullptr;
    if (!r->image || (mask && !r->mask)) {
      FreeBlock(r->takeImage());
      KrFree(r->takeMask());
      return 0;
    }
    return 1;
  }
  // The shears blend RGB565 pixels.
  if (dib->biBitCount != 16) return 0;
  const int32_t turn = QuarterTurnOf(angle);
  const bool swapped = turn == 90 || turn == 270;
  const int32_t tw = swapped ? dib->biHeight : dib->biWidth;
  const int32_t th = swapped ? dib->biWidth : dib->biHeight;
  // Angle 100 leaves 10 after the quarter turn. Angle 340 has no turn and is passed whole, which
  // works because its sine and the tangent of its half equal those of -20 degrees.
  r->setAngle(angle - turn, tw, th);
  const int32_t cw = std::max({r->width1, r->width2, r->width3});
  const int32_t ch = std::max({r->height1, r->height2, r->height3});
  // Any pass may need a line as long as the longer canvas side. Six bytes per position give two
  // halves of three: two for the image and one for the mask.
  r->canvasSide = std::max(cw, ch);
  r->image = DibAlloc(cw, ch, 16);
  r->mask = DibAllocLevelPlane(cw, ch, 0);
  r->buffer = static_cast<uint8_t*>(KrDibAllocBytes(int64_t{6} * r->canvasSide));
  if (!r->image || !r->mask || !r->buffer || cw < 1 || ch < 1) {
    KrFree(r->buffer);
    KrFree(r->image);
    KrFree(r->mask);
    r->buffer = nullptr;
    r->image = r->mask = nullptr;
    return 0;
  }
  // White matches the filler the colour skew writes around a line, as the zeroed mask matches that
  // of the 8-bit skew.
  DibFill16(r->image, 0xFFFFFF, 255, 1);
  if (turn != 0) {
    DibRotateInto(r->image, dib, turn);
    if (mask) {
      DibRotateInto(r->mask, mask, turn);
    } else {
      // Without a mask the picture's own rectangle counts as opaque, and the shears then turn its
      // borders into partial coverage.
      DibFillRectBlend(r->mask, 0, 0, tw, th, 0xFFFFFF, 255);
    }
  } else {
    DibBlitToSurface(r->image, r->mask, 0, 0, dib, mask, 0, 0, dib->biWidth, dib->biHeight, 1);
  }
  ShearRun(r, 0, r->height1, r->width1, r->height1);
  ShearRun(r, 1, r->width2, r->width2, r->height2);
  ShearRun(r, 2, r->height3, r->width3, r->height3);
  KrFree(r->buffer);
  r->buffer = nullptr;
  // The canvas had to hold the widest stage, which can exceed the final size: 113 columns against
  // about 111 in the 30 degree example.
  if (cw != r->width3 || ch != r->height3) {
    DibShrinkInPlace(r->image, r->width3, r->height3);
    DibShrinkInPlace(r->mask, r->width3, r->height3);
  }
  return 1;
}

// hostHeap matters only from 16 bits up; depths below 16 other than 8 give null.
KrBitmapInfoHeader* DibAllocByDepth(int32_t width, int32_t height, int32_t bitCount,
                                    int32_t hostHeap) {
  if (bitCount == 8) return DibAllocLevelPlane(width, height, 1);
  if (bitCount >= 16) return hostHeap ? DibAllocHost(width, height, bitCount) : DibAlloc(width, height, bitCount);
  return nullptr;
}

KrBitmapInfoHeader* DibDuplicate(const KrBitmapInfoHeader* dib) {
  return KrDibDuplicateBlock(nullptr, dib, 0);
}

// The remainder keeps the sign, so -100 gives -10. An infinite angle gives 0, which DibSkew then
// refuses as a flat shear.
double AngleMod90(double angle) {
  double a = std::fabs(angle);
  if (!std::isfinite(a)) return 0;
  a = std::fmod(a, 90.0);
  return angle < 0 ? -a : a;
}

// The buffer must hold m positions, at 2 bytes each for a 16-bit picture and 1 for an 8-bit one.
void SkewRow(KrBitmapInfoHeader* dib, uint8_t* buffer, int32_t n, int32_t m, int32_t index,
             int32_t offset, double f) {
  SkewLine(dib, buffer, n, m, index, offset, f, false);
}

void SkewColumn(KrBitmapInfoHeader* dib, uint8_t* buffer, int32_t n, int32_t m, int32_t index,
                int32_t offset, double f) {
  SkewLine(dib, buffer, n, m, index, offset, f, true);
}

// The result is a new picture owned by the caller, even when both angles are too small to shear.
// The given size and depth must match the source exactly.
KrBitmapInfoHeader* DibSkew(double angleX, double angleY, int32_t width, int32_t height,
                            int32_t bitCount, const KrBitmapInfoHeader* dib, int32_t hostHeap) {
  if (!dib || (bitCount != 8 && bitCount != 16) || dib->biBitCount != bitCount ||
      width != dib->biWidth || height != dib->biHeight) {
    return nullptr;
  }
  if (std::fabs(angleX) < 0.5 && std::fabs(angleY) < 0.5) return DibDuplicate(dib);
  // An axis given no angle is not sheared; one that is a whole multiple of
  // 90 degrees (tan without a finite value, or a flat shear) fails.
  const bool shearX = std::fabs(angleX) >= 0.5, shearY = std::fabs(angleY) >= 0.5;
  if ((shearX && std::fabs(AngleMod90(angleX)) < 0.5) ||
      (shearY && std::fabs(AngleMod90(angleY)) < 0.5)) {
    return nullptr;
  }
  const double t1 = shearX ? KrTan(KrDegToRad(angleX)) : 0;
  const double t2 = shearY ? KrTan(KrDegToRad(angleY)) : 0;
  // A height of 50 at 30 degrees adds trunc(28.87) = 28 columns. The sizes stay in double until
  // checked, so an oversized one is refused before the cast.
  const double nw = width + std::trunc(std::fabs(height * t1));
  const double nh = height + std::trunc(std::fabs(width * t2));
  if (!(nw < INT32_MAX) || !(nh < INT32_MAX)) return nullptr;
  const int32_t newW = static_cast<int32_t>(nw), newH = static_cast<int32_t>(nh);
  KrBitmapInfoHeader* out = DibAllocByDepth(newW, newH, bitCount, hostHeap);
  if (!out) return nullptr;
  if (bitCount >= 16) {
    DibFill16(out, 0xFFFFFF, 255, 1);
    DibBlitToSurface(out, nullptr, 0, 0, dib, nullptr, 0, 0, width, height, 1);
  } else {
    DibCopyRect8(out, 0, 0, dib, 0, 0, width, height);
  }
  auto* buffer = static_cast<uint8_t*>(KrDibAllocBytes(int64_t{3} * std::max(newW, newH)));
  if (!buffer) {
    FreeBlock(out);
    return nullptr;
  }
  auto skew = [&](int32_t n, int32_t m, int32_t index, double shift, bool column) {
    const double fl = std::floor(shift);
    SkewLine(out, buffer, n, m, index, static_cast<int32_t>(fl), shift - fl, column);
  };
  if (shearX) {
    for (int32_t u = 0; u < height; ++u) {
      const double shift = t1 >= 0 ? (u + 0.5) * t1 : (u - height + 0.5) * t1;
      skew(width, newW, height - 1 - u, shift, false);
    }
  }
  if (shearY) {
    // This runs over the widened newW, as the row shear has already spread the picture across
    // those columns; swapping the two steps would give a different shape.
    for (int32_t u = 0; u < newW; ++u) {
      const double shift = t2 >= 0 ? (u + 0.5) * t2 : (u - newW + 0.5) * t2;
      skew(height, newH, newW - 1 - u, shift, true);
    }
  }
  KrFree(buffer);
  return out;
}
