/*
 * Blurs 8-bit planes and 16-bit pictures in place and paints a coloured shadow along a picture's
 * edges. The public blurs share two workers, which pass one row or column at a time to the same
 * one-channel line filter. The shadow code splits the edge area into ramps, corners and flat
 * strips. Ramps and corners go through KrDibRunTask as jobs, flat strips are painted directly, and
 * both end in the same fill loop. That loop blends over what is already there, so a pixel painted
 * twice takes on more colour and the areas have to be kept apart.
 */
#include "image/KrDibEffects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/context/KrHeap.h"
#include "common/geometry/KrMath.h"
#include "image/DibAlloc.h"
#include "image/DibFill.h"
#include "image/KrPixelFormat.h"
#include "image/KrDibPixels_p.h"
#include "image/KrDibSplit.h"

namespace {

// The multiplier and shift of the published Stack Blur algorithm, by radius:
// mul[r] / 2^shr[r] is just above 1 / (r + 1)^2.
const uint16_t kStackMul[255] = {
    512, 512, 456, 512, 328, 456, 335, 512, 405, 328, 271, 456, 388, 335, 292, 512, 454, 405, 364,
    328, 298, 271, 496, 456, 420, 388, 360, 335, 312, 292, 273, 512, 482, 454, 428, 405, 383, 364,
    345, 328, 312, 298, 284, 271, 259, 496, 475, 456, 437, 420, 404, 388, 374, 360, 347, 335, 323,
    312, 302, 292, 282, 273, 265, 512, 497, 482, 468, 454, 441, 428, 417, 405, 394, 383, 373, 364,
    354, 345, 337, 328, 320, 312, 305, 298, 291, 284, 278, 271, 265, 259, 507, 496, 485, 475, 465,
    456, 446, 437, 428, 420, 412, 404, 396, 388, 381, 374, 367, 360, 354, 347, 341, 335, 329, 323,
    318, 312, 307, 302, 297, 292, 287, 282, 278, 273, 269, 265, 261, 512, 505, 497, 489, 482, 475,
    468, 461, 454, 447, 441, 435, 428, 422, 417, 411, 405, 399, 394, 389, 383, 378, 373, 368, 364,
    359, 354, 350, 345, 341, 337, 332, 328, 324, 320, 316, 312, 309, 305, 301, 298, 294, 291, 287,
    284, 281, 278, 274, 271, 268, 265, 262, 259, 257, 507, 501, 496, 491, 485, 480, 475, 470, 465,
    460, 456, 451, 446, 442, 437, 433, 428, 424, 420, 416, 412, 408, 404, 400, 396, 392, 388, 385,
    381, 377, 374, 370, 367, 363, 360, 357, 354, 350, 347, 344, 341, 338, 335, 332, 329, 326, 323,
    320, 318, 315, 312, 310, 307, 304, 302, 299, 297, 294, 292, 289, 287, 285, 282, 280, 278, 275,
    273, 271, 269, 267, 265, 263, 261, 259};
// Used with the multiplier of the same index. Radius 1 gives 512 / 2^11 = 1/4; radius 254 gives
// 259 / 2^24, which turns a flat line of 255 (sum 255 * 65025) back into 255.
const uint8_t kStackShr[255] = {
    9,  11, 12, 13, 13, 14, 14, 15, 15, 15, 15, 16, 16, 16, 16, 17, 17, 17, 17, 17, 17, 17, 18, 18,
    18, 18, 18, 18, 18, 18, 18, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 20, 20, 20,
    20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 21, 21, 21, 21, 21, 21, 21, 21, 21,
    21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 22, 22, 22, 22, 22, 22,
    22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22,
    22, 22, 22, 22, 22, 22, 22, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
    24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
    24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
    24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24};

// Blurs one channel of a line of n samples `step` bytes apart, in place.
// `stack` holds 2r + 1 entries.
void StackBlurLine(uint8_t* p, int32_t n, int64_t step, int32_t r, uint8_t* stack) {
  // Each result is a weighted mean with weights 1, 2, .. r + 1, .. 2, 1, which add up to (r +
  // 1)^2. Rather than weighing the window anew per sample, sum is carried along: sumOut holds the
  // entries whose weight drops by one at the next step, sumIn those whose weight rises.
  if (n <= 0) return;
  const int32_t div = 2 * r + 1;
  const uint64_t mul = kStackMul[r];
  const uint32_t shr = kStackShr[r];
  auto px = [&](int32_t i) -> uint8_t& { return p[i * step]; };
  uint64_t sum = 0, sumIn = 0, sumOut = 0;
  const uint32_t first = px(0);
  // The half of the window before the line, centre included, is seeded with the first sample, so
  // the edge value repeats outwards. The centre gets weight r + 1 and belongs to sumOut.
  for (int32_t i = 0; i <= r; ++i) {
    stack[i] = static_cast<uint8_t>(first);
    sum += static_cast<uint64_t>(first) * (i + 1);
    sumOut += first;
  }
  // The half ahead has weights r down to 1. On a line shorter than the radius the index stays at
  // the last sample.
  for (int32_t i = 1; i <= r; ++i) {
    const uint32_t v = px(std::min(i, n - 1));
    stack[i + r] = static_cast<uint8_t>(v);
    sum += static_cast<uint64_t>(v) * (r + 1 - i);
    sumIn += v;
  }
  int32_t sp = r;
  int32_t xp = std::min(r, n - 1);
  for (int32_t x = 0; x < n; ++x) {
    // With radius 1 and samples 10, 20, 30 the first sum is 10 + 2 * 10 + 20 = 50, giving 50 * 512
    // >> 11 = 12. The step then makes it 50 - 20 + 50 = 80, giving 20 for the second sample.
    px(x) = static_cast<uint8_t>((sum * mul) >> shr);
    sum -= sumOut;
    // The stack is a ring with its centre at sp, so the oldest entry sits r places behind, which
    // is sp + r + 1 modulo div. It must leave sumOut before its slot is reused.
    int32_t start = sp + div - r;
    if (start >= div) start -= div;
    sumOut -= stack[start];
    if (xp < n - 1) ++xp;
    // Working in place is possible because xp runs ahead of x and still finds unblurred input.
    // Only at the last sample do the two meet, and what is read then no longer affects a result.
    const uint8_t v = px(xp);
    stack[start] = v;
    sumIn += v;
    sum += sumIn;
    if (++sp >= div) sp = 0;
    // The new centre changes sides: from here on its weight falls, so it moves from sumIn to
    // sumOut.
    sumOut += stack[sp];
    sumIn -= stack[sp];
  }
}

// Lines are independent of each other and the stack belongs to the call, so disjoint ranges of one
// plane can be blurred separately. Rows and columns are two passes; a full two-way blur needs
// both.
int32_t BlurPlane(KrBitmapInfoHeader* plane, int32_t radius, int32_t first, int32_t end,
                  bool columns) {
  if (!plane || plane->biBitCount != 8 || radius <= 0) return 0;
  // 254 is the last index of the multiplier and shift tables.
  const int32_t r = std::min(radius, 254);
  auto* stack = static_cast<uint8_t*>(KrDibAllocBytes(2 * r + 1));
  if (!stack) return 0;
  const int32_t W = plane->biWidth, H = plane->biHeight, stride = DibStride(plane);
  first = std::max(first, 0);
  end = std::min(end, columns ? W : H);
  for (int32_t i = first; i < end; ++i) {
    if (columns) {
      // A column is a line whose samples lie one row stride apart.
      StackBlurLine(DibPixels(plane) + i, H, stride, r, stack);
    } else {
      StackBlurLine(DibRow(plane, i), W, 1, r, stack);
    }
  }
  KrFree(stack);
  return 1;
}

int32_t Blur565(KrBitmapInfoHeader* dib, int32_t radius, int32_t first, int32_t end,
                KrBitmapInfoHeader* mask, bool columns) {
  if (!dib || dib->biBitCount != 16 || radius <= 0) return 0;
  const int32_t W = dib->biWidth, H = dib->biHeight;
  // A mask of another depth or size is ignored, and the colours are still blurred.
  if (mask && (mask->biBitCount != 8 || mask->biWidth != W || mask->biHeight != H)) mask = nullptr;
  const int32_t r = std::min(radius, 254);
  const int32_t n = columns ? H : W;
  // One ring of 2r + 1 bytes for each of up to four channels. The line buffer holds four bytes per
  // pixel, so a picture without any samples along the line fails the allocation and returns 0.
  auto* stack = static_cast<uint8_t*>(KrDibAllocBytes(int64_t{4} * (2 * r + 1)));
  auto* line = static_cast<uint8_t*>(KrDibAllocBytes(int64_t{4} * n));
  if (!stack || !line) {
    KrFree(stack);
    KrFree(line);
    return 0;
  }
  first = std::max(first, 0);
  end = std::min(end, columns ? W : H);
  const int32_t ch = mask ? 4 : 3;
  for (int32_t i = first; i < end; ++i) {
    auto pixel = [&](int32_t k) -> uint16_t& {
      return columns ? reinterpret_cast<uint16_t*>(DibRow(dib, k))[i]
                     : reinterpret_cast<uint16_t*>(DibRow(dib, i))[k];
    };
    // Dereferences the mask, so it may be called only when there is one.
    auto level = [&](int32_t k) -> uint8_t& { return columns ? DibRow(mask, k)[i] : DibRow(mask, i)[k]; };
    for (int32_t k = 0; k < n; ++k) {
      const uint32_t p = pixel(k);
      // The fields are moved to the top of a byte without filling the low bits: full red is 248,
      // full green 252. The way back keeps the same top bits and drops what the blur added below
      // them.
      line[4 * k] = static_cast<uint8_t>((p & 0xF800) >> 8);
      line[4 * k + 1] = static_cast<uint8_t>((p & 0x07E0) >> 3);
      line[4 * k + 2] = static_cast<uint8_t>((p << 3) & 0xFF);
      line[4 * k + 3] = mask ? level(k) : 0;
    }
    for (int c = 0; c < ch; ++c) StackBlurLine(line + c, n, 4, r, stack + c * (2 * r + 1));
    for (int32_t k = 0; k < n; ++k) {
      const uint8_t* v = line + 4 * k;
      pixel(k) = static_cast<uint16_t>((v[0] & 0xF8) << 8 | (v[1] & 0xFC) << 3 | ((v[2] >> 3) & 0x1F));
      if (mask) level(k) = v[3];
    }
  }
  KrFree(stack);
  KrFree(line);
  return 1;
}

int32_t MulDivI(int32_t a, int32_t b, int32_t c) { return KrMulDiv(a, b, c); }

// Returns the share of the existing pixel, so a low weight means strong colour. A ramp starts at
// w0 on its outer edge and climbs towards 252 inwards, leaving room for a 2 x 2 dither of 0 to 3
// that hides banding. For kind 9 with w0 100, width 10, x 5 and y 0 it is 100 + 5 * 152 / 10 + 2 =
// 178.
int32_t FillWeight(int32_t kind, int32_t w0, int32_t x, int32_t y, int32_t rw, int32_t rh) {
  const int32_t dx = x & 1, dy = y & 1;
  switch (kind) {
    case 9:
      return w0 + MulDivI(x, 252 - w0, rw) + 2 * dx + dy;
    case 10:
      // Counted from the right edge. The dither is subtracted here, so the climb aims at 255, and
      // a w0 of 0 can give a negative weight that FillRows clamps.
      return w0 + MulDivI(rw - 1 - x, 255 - w0, rw) - 2 * dx - dy;
    case 11:
      return w0 + MulDivI(y, 252 - w0, rh) + 2 * dy + dx;
    case 12:
      return w0 + MulDivI(rh - 1 - y, 252 - w0, rh) - 2 * dy - dx;
    case 13:
    case 14:
    case 15:
    case 16: {
      // Mirroring the coordinates lets one formula serve the four corners, with tx and ty counted
      // from the outer edges.
      const int32_t tx = (kind == 13 || kind == 15) ? x : rw - 1 - x;
      const int32_t ty = (kind == 13 || kind == 14) ? y : rh - 1 - y;
      const int32_t col = w0 + MulDivI(tx, 252 - w0, rw) + 2 * dy + dx;
      const int32_t row = w0 + MulDivI(ty, 252 - w0, rh) + 2 * dy;
      // The smaller weight wins, so a corner pixel is as strongly coloured as the stronger of the
      // two bands meeting there.
      return std::min(col, row);
    }
    default:
      return w0 + dx + 2 * dy;
  }
}

// first and end count from the box's own edge, as columns for the left and right ramps and as rows
// otherwise. Coordinates are not checked here, so the box must already be clipped to the picture.
void FillRows(const DibEdgeFillJob& job, int32_t kind, int32_t first, int32_t end) {
  KrBitmapInfoHeader* dib = job.dib;
  const int32_t rw = job.right - job.left, rh = job.bottom - job.top;
  const bool byColumns = kind == 9 || kind == 10;
  const int32_t x0 = byColumns ? first : 0, x1 = byColumns ? end : rw;
  const int32_t y0 = byColumns ? 0 : first, y1 = byColumns ? rh : end;
  for (int32_t y = y0; y < y1; ++y) {
    // Checked before each row; a cancelled fill leaves the remaining rows unpainted. Column ranges
    // run through without this check.
    if (!byColumns && KrDibHalfCancelled(job.worker)) return;
    uint16_t* row = reinterpret_cast<uint16_t*>(DibRow(dib, job.top + y)) + job.left;
    for (int32_t x = x0; x < x1; ++x) {
      const int32_t w = std::clamp(FillWeight(kind, job.weight, x, y, rw, rh), 0, 255);
      row[x] = Rgb565BlendColor(row[x], w, job.blue, job.green, job.red);
    }
  }
}

struct Box {
  int32_t l, t, r, b;
  bool empty() const { return l >= r || t >= b; }
};

Box Clip(Box a, int32_t W, int32_t H) {
  return {std::max(a.l, 0), std::max(a.t, 0), std::min(a.r, W), std::min(a.b, H)};
}

Box Overlap(const Box& a, const Box& b) {
  return {std::max(a.l, b.l), std::max(a.t, b.t), std::min(a.r, b.r), std::min(a.b, b.b)};
}

// Removes the corner c from a vertical band (full-width overlap at one end)
// or a horizontal one (full-height overlap at one end).
void CutCorner(Box& band, const Box& c, bool vertical) {
  if (vertical) {
    // A corner that does not span the band's full width would leave a shape that is not a
    // rectangle, so the band stays whole.
    if (c.l > band.l || c.r < band.r) return;
    // A band over rows 0 to 100 with a corner over rows 0 to 10 becomes rows 10 to 100. A corner
    // as long as the band leaves it empty, and RunFill skips it.
    if (c.t <= band.t) {
      band.t = std::max(band.t, c.b);
    } else if (c.b >= band.b) {
      band.b = std::min(band.b, c.t);
    }
  } else {
    if (c.t > band.t || c.b < band.b) return;
    if (c.l <= band.l) {
      band.l = std::max(band.l, c.r);
    } else if (c.r >= band.r) {
      band.r = std::min(band.r, c.l);
    }
  }
}

void RunFill(KrBitmapInfoHeader* dib, const Box& box, int32_t kind, int32_t w0, uint16_t blue,
             uint16_t green, uint16_t red) {
  if (box.empty()) return;
  DibEdgeFillJob job{};
  job.range.kind = 8;
  job.range.mode = kind;
  job.range.first = 0;
  // Has to count in the same direction as FillRows reads the range for this kind.
  job.range.end = (kind == 9 || kind == 10) ? box.r - box.l : box.b - box.t;
  job.dib = dib;
  job.left = box.l;
  job.top = box.t;
  job.right = box.r;
  job.bottom = box.b;
  job.weight = w0;
  job.blue = blue;
  job.green = green;
  job.red = red;
  KrDibRunTask(&job, &DibEdgeFillJobRun, box.r - box.l, box.b - box.t);
}

}  // namespace

int32_t DibStackBlurColumns8(KrBitmapInfoHeader* plane, int32_t radius, int32_t first,
                             int32_t end) {
  return BlurPlane(plane, radius, first, end, true);
}

int32_t DibStackBlurRows8(KrBitmapInfoHeader* plane, int32_t radius, int32_t first, int32_t end) {
  return BlurPlane(plane, radius, first, end, false);
}

int32_t DibStackBlurColumns565(KrBitmapInfoHeader* dib, int32_t radius, int32_t first,
                               int32_t end, KrBitmapInfoHeader* mask) {
  return Blur565(dib, radius, first, end, mask, true);
}

int32_t DibStackBlurRows565(KrBitmapInfoHeader* dib, int32_t radius, int32_t first, int32_t end,
                            KrBitmapInfoHeader* mask) {
  return Blur565(dib, radius, first, end, mask, false);
}

int32_t DibMaskVerticalFade(KrBitmapInfoHeader* plane, int32_t topLevel, int32_t bottomLevel) {
  if (!plane || plane->biBitCount != 8) return 0;
  const int32_t H = plane->biHeight, W = plane->biWidth;
  // Also keeps the division by H - 1 below from meeting zero.
  if (H < 3) return 1;
  for (int32_t y = 0; y < H; ++y) {
    // With 5 rows from 255 to 55, row 2 gets 255 + 2 * -200 / 4 = 155. A byte of 200 there becomes
    // 200 * 155 / 255 = 121, less 2 in odd columns.
    const int32_t level =
        static_cast<int32_t>((topLevel + static_cast<int64_t>(y) * (bottomLevel - topLevel) / (H - 1)) & 0xFF);
    uint8_t* row = DibRow(plane, y);
    for (int32_t x = 0; x < W; ++x) {
      if (row[x] == 0) continue;
      row[x] = static_cast<uint8_t>(std::max(row[x] * level / 255 - 2 * ((x & 1) + (y & 1)), 0));
    }
  }
  return 1;
}

// The fields are mixed where they stand in the pixel, and the mask after the division drops the
// fraction that spills into lower bits. Pixel red 0xF800 at w 128 over a red of 0 gives 0x7C7C,
// cut to 0x7800, level 15 of 31. At 255 the pixel is unchanged, at 0 it becomes the colour.
uint16_t Rgb565BlendColor(uint16_t pixel, int32_t w, uint32_t blue, uint32_t green, uint32_t red) {
  const uint32_t uw = static_cast<uint32_t>(std::clamp(w, 0, 255)), iw = 255 - uw;
  const uint32_t r = ((pixel & 0xF800u) * uw + (red & 0xF800u) * iw) / 255 & 0xF800;
  const uint32_t g = ((pixel & 0x07E0u) * uw + (green & 0x07E0u) * iw) / 255 & 0x07E0;
  const uint32_t b = ((pixel & 0x001Fu) * uw + (blue & 0x001Fu) * iw) / 255 & 0x001F;
  return static_cast<uint16_t>(r | g | b);
}

// The job's mode carries the fill kind. The result is 1 even when a cancel ended the fill early.
int32_t DibEdgeFillJobRun(void* p) {
  auto* job = static_cast<DibEdgeFillJob*>(p);
  if (!job->dib || job->dib->biBitCount <= 8) return 0;
  FillRows(*job, job->range.mode, job->range.first, job->range.end);
  return 1;
}

void DibFillColorFlat(KrBitmapInfoHeader* dib, int32_t left, int32_t top, int32_t right,
                      int32_t bottom, int32_t weight, uint32_t color) {
  if (!dib || dib->biBitCount <= 8) return;
  const Box box = Clip({left, top, right, bottom}, dib->biWidth, dib->biHeight);
  if (box.empty()) return;
  DibEdgeFillJob job{};
  job.dib = dib;
  job.left = box.l;
  job.top = box.t;
  job.right = box.r;
  job.bottom = box.b;
  job.weight = weight;
  // Red is the low byte of the colour and blue the third: 0x00FF8040 gives red 0x4000, green
  // 0x0400 and blue 0x001F.
  job.red = static_cast<uint16_t>((color & 0xF8) << 8);
  job.green = static_cast<uint16_t>((color & 0xFC00) >> 5);
  job.blue = static_cast<uint16_t>((color >> 19) & 0x1F);
  FillRows(job, 0, 0, box.b - box.t);
}

void DibEdgeShadow(KrBitmapInfoHeader* dib, uint32_t color, int32_t transparency, int32_t blur,
                   int32_t angle, int32_t distance) {
  if (!dib || dib->biBitCount <= 8 || transparency >= 100 || transparency < 0 ||
      (blur == 0 && distance == 0)) {
    return;
  }
  // 50 percent gives 127. As transparency stays below 100, w0 is at most 252 and the ramps never
  // run backwards.
  const int32_t w0 = transparency * 255 / 100;
  const int32_t W = dib->biWidth, H = dib->biHeight;
  const uint16_t red = static_cast<uint16_t>((color & 0xF8) << 8);
  const uint16_t green = static_cast<uint16_t>((color & 0xFC00) >> 5);
  const uint16_t blue = static_cast<uint16_t>((color >> 19) & 0x1F);
  const Box none{0, 0, 0, 0};
  Box left = none, right = none, top = none, bottom = none, flat1 = none, flat2 = none;
  const int32_t d = blur, s = distance;
  // Without a distance the shadow has no direction: four equal ramps, each half the blur wide.
  if (s == 0) {
    const int32_t h = d / 2;
    left = {0, 0, h, H};
    top = {0, 0, W, h};
    right = {W - h, 0, W, H};
    bottom = {0, H - h, W, H};
  } else {
    // The remainder keeps the sign of the angle, so -30 becomes 330.
    int32_t a = angle % 360;
    if (a < 0) a += 360;
    const double rad = KrDegToRad(a);
    const double c = std::fabs(std::cos(rad)), n = std::fabs(std::sin(rad));
    // The offset makes flat strips sx and sy wide on the two sides the quadrant selects, with
    // ramps beginning where they end. At angle 0, blur 20 and distance 10, the flat strip is the
    // right 10 columns, the ramp beside it 20 wide, and top and bottom get ramps of 10.
    const int32_t dx = static_cast<int32_t>(c * d), dy = static_cast<int32_t>(n * d);
    const int32_t hx = (d - dx) / 2, hy = (d - dy) / 2;
    const int32_t sx = static_cast<int32_t>(c * s), sy = static_cast<int32_t>(n * s);
    if (a < 90) {
      flat1 = {0, H - sy, W, H};
      flat2 = {W - sx, 0, W, H};
      if (hx) left = {0, 0, hx, H - sy};
      right = {W - sx - dx - hx, 0, W - sx, H - sy};
      if (hy) top = {0, 0, W - sx, hy};
      bottom = {0, H - sy - dy - hy, W - sx, H - sy};
    } else if (a < 180) {
      flat1 = {0, H - sy, W, H};
      flat2 = {0, 0, sx, H};
      left = {sx, 0, sx + dx + hx, H - sy};
      if (hx) right = {W - hx, 0, W, H - sy};
      if (hy) top = {sx, 0, W, hy};
      bottom = {sx, H - sy - dy - hy, W, H - sy};
    } else if (a < 270) {
      flat1 = {0, 0, W, sy};
      flat2 = {0, 0, sx, H};
      left = {sx, sy, sx + dx + hx, H};
      if (hx) right = {W - hx, sy, W, H};
      top = {sx, sy, W, sy + dy + hy};
      if (hy) bottom = {sx, H - hy, W, H};
    } else {
      flat1 = {0, 0, W, sy};
      flat2 = {W - sx, 0, W, H};
      if (hx) left = {0, sy, hx, H};
      right = {W - sx - dx - hx, sy, W - sx, H};
      top = {0, sy, W - sx, sy + dy + hy};
      if (hy) bottom = {0, H - hy, W - sx, H};
    }
  }
  left = Clip(left, W, H);
  right = Clip(right, W, H);
  top = Clip(top, W, H);
  bottom = Clip(bottom, W, H);
  // Corners where a horizontal band meets a vertical one, cut from both.
  Box corner[4] = {none, none, none, none};  // 13, 15, 14, 16
  const Box* vertical[2] = {&left, &right};
  const Box* horizontal[2] = {&top, &bottom};
  // All overlaps are taken from the uncut bands before the first one is trimmed.
  for (int v = 0; v < 2; ++v) {
    for (int h = 0; h < 2; ++h) {
      if (vertical[v]->empty() || horizontal[h]->empty()) continue;
      const Box o = Overlap(*vertical[v], *horizontal[h]);
      if (o.empty()) continue;
      corner[v * 2 + h] = o;
    }
  }
  // Trimming a vertical band changes only its top and bottom, and a horizontal one only its left
  // and right, so the full-span test still holds for the band's second corner.
  for (int v = 0; v < 2; ++v) {
    for (int h = 0; h < 2; ++h) {
      const Box& o = corner[v * 2 + h];
      if (o.empty()) continue;
      CutCorner(v == 0 ? left : right, o, true);
      CutCorner(h == 0 ? top : bottom, o, false);
    }
  }
  RunFill(dib, left, 9, w0, blue, green, red);
  RunFill(dib, right, 10, w0, blue, green, red);
  RunFill(dib, top, 11, w0, blue, green, red);
  RunFill(dib, bottom, 12, w0, blue, green, red);
  RunFill(dib, corner[0], 13, w0, blue, green, red);
  RunFill(dib, corner[1], 15, w0, blue, green, red);
  RunFill(dib, corner[2], 14, w0, blue, green, red);
  RunFill(dib, corner[3], 16, w0, blue, green, red);
  // The second flat strip loses the rows the first one covers.
  flat1 = Clip(flat1, W, H);
  flat2 = Clip(flat2, W, H);
  // Otherwise the square shared by both strips would be blended twice and stand out. For angles
  // below 90 the second strip ends at row H - sy; from 180 on it starts at row sy.
  if (!flat1.empty() && !flat2.empty() && flat1.l <= flat2.l && flat1.r >= flat2.r) {
    if (flat1.t <= flat2.t && flat2.t < flat1.b) {
      flat2.t = flat1.b;
    } else if (flat1.t < flat2.b && flat2.b <= flat1.b) {
      flat2.b = flat1.t;
    }
  }
  if (!flat1.empty()) DibFillColorFlat(dib, flat1.l, flat1.t, flat1.r, flat1.b, w0, color);
  if (!flat2.empty()) DibFillColorFlat(dib, flat2.l, flat2.t, flat2.r, flat2.b, w0, color);
}
