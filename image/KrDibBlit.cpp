/*
 * Copies, blends and scales rectangles of device-independent bitmaps onto 16-bit RGB565 pictures,
 * and keeps an optional 8-bit mask in step with the pixels. A public call first checks depths and
 * drops masks that do not match, then clips; the pixel loops after that test no bounds, so the
 * clipping must come first. DibDrawScaledClipped goes through DibDrawScaled to DibStretchBlit,
 * which ends in DibBlitToSurface unless a KrBitmapTransformer accepts the source. Two-clip calls
 * draw once per clip, with the second one trimmed against the first. DibCompositeMask stands
 * apart: it hands a row range to a task runner, which calls back into DibCompositeMaskRows.
 */
#include "image/KrDibBlit.h"

#include <algorithm>
#include <cstring>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "image/DibAlloc.h"
#include "image/DibFill.h"
#include "image/KrBitmapTransformer.h"
#include "image/KrPixelFormat.h"
#include "image/KrDibPixels_p.h"
#include "image/KrDibResample.h"
#include "image/KrDibScale.h"
#include "image/KrDibSplit.h"

namespace {

// Bit in biClrImportant that marks colours already multiplied by their mask. Its users also
// require the whole field to be below 257, so 16 and 48 count as premultiplied while 272 does not,
// although it has the bit.
constexpr uint32_t kPremultiplied = 16;

// Narrows the first rectangle in place and tells whether anything is left. The edges are
// overwritten on failure too, so a caller has to drop them after false. Rectangles that only
// touch, such as 0 to 10 and 10 to 20, give l = r = 10 and count as empty.
bool Intersect(int32_t& l, int32_t& t, int32_t& r, int32_t& b, int32_t l2, int32_t t2, int32_t r2,
               int32_t b2) {
  l = std::max(l, l2);
  t = std::max(t, t2);
  r = std::min(r, r2);
  b = std::min(b, b2);
  return l < r && t < b;
}

// An 8-bit mask that really pairs with `pic` (same size), else null.
const KrBitmapInfoHeader* PairedMask(const KrBitmapInfoHeader* mask,
                                     const KrBitmapInfoHeader* pic) {
  // Callers clip against the picture alone and then index the mask with the same coordinates, so
  // equal size is what keeps those mask reads in range.
  if (!mask || !pic || mask->biBitCount != 8 || mask->biWidth != pic->biWidth ||
      mask->biHeight != pic->biHeight) {
    return nullptr;
  }
  return mask;
}

uint16_t Read565(const uint8_t* row, int32_t x, int32_t bits) {
  if (bits == 24) {
    // Three bytes a pixel, red first.
    const uint8_t* p = row + static_cast<int64_t>(x) * 3;
    // Keeps the top 5, 6 and 5 bits of the three bytes: FF 80 08 becomes F800 | 0400 | 0001 =
    // FC01.
    return static_cast<uint16_t>((p[0] & 0xF8) << 8 | (p[1] & 0xFC) << 3 | p[2] >> 3);
  }
  return reinterpret_cast<const uint16_t*>(row)[x];
}

// Blends the three fields where they sit, without shifting them down. The mask after each division
// drops fraction bits that would otherwise spill into the next lower field. White over black at a
// = 128 gives 7800 | 03E0 | 000F = 7BEF.
uint16_t BlendFields(uint32_t d, uint32_t s, uint32_t a) {
  const uint32_t ia = 255 - a;
  const uint32_t r = (((d & 0xF800) * ia + (s & 0xF800) * a) / 255) & 0xF800;
  const uint32_t g = (((d & 0x07E0) * ia + (s & 0x07E0) * a) / 255) & 0x07E0;
  const uint32_t b = (((d & 0x001F) * ia + (s & 0x001F) * a) / 255) & 0x001F;
  return static_cast<uint16_t>(r | g | b);
}

// Only the destination is scaled, because s already carries its alpha. The sum is not clamped:
// each field of s must be at most a/255 of its full value, or it would carry into the field above.
uint16_t BlendPremultiplied(uint32_t d, uint32_t s, uint32_t a) {
  const uint32_t ia = 255 - a;
  const uint32_t r = ((d & 0xF800) * ia / 255) & 0xF800;
  const uint32_t g = ((d & 0x07E0) * ia / 255) & 0x07E0;
  const uint32_t b = ((d & 0x001F) * ia / 255) & 0x001F;
  return static_cast<uint16_t>((r | g | b) + s);
}

// RGB565 values of a palette picture's entries; entries beyond those the
// block holds read as black.
void PaletteTable(const KrBitmapInfoHeader* src, uint16_t* table) {
  const int32_t entries = 1 << src->biBitCount;
  // The cap at 2^bits matters as much as the fill below: callers pass a 256-entry table, and a
  // palette reporting more entries must not write past it.
  const int32_t present = std::min(DibPaletteEntries(src), entries);
  PaletteTo565(table, DibPalette(src), 2 * present);
  for (int32_t i = present; i < entries; ++i) table[i] = 0;
}

// The clipped copy itself (arguments already clipped).
void CopyTo565(KrBitmapInfoHeader* dst, int32_t dx, int32_t dy, const KrBitmapInfoHeader* src,
               int32_t sx, int32_t sy, int32_t w, int32_t h) {
  const int32_t bits = src->biBitCount;
  // Palette colours are converted once up front, so the loop does one lookup per pixel whatever
  // the index depth.
  if (bits == 1 || bits == 4 || bits == 8) {
    uint16_t table[256];
    PaletteTable(src, table);
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* s = DibRow(src, sy + y);
      uint16_t* d = reinterpret_cast<uint16_t*>(DibRow(dst, dy + y)) + dx;
      for (int32_t i = 0; i < w; ++i) {
        // The packed depths need the absolute source column, not the loop counter, since it
        // decides which part of a byte is read. At 4 bits, x = 5 is the low nibble of byte 2; at 1
        // bit, x = 10 is byte 1 shifted right by 5.
        const int32_t x = sx + i;
        uint32_t index;
        if (bits == 8) {
          index = s[x];
        } else if (bits == 4) {
          index = (x & 1) ? s[x / 2] & 0x0F : s[x / 2] >> 4;
        } else {
          index = (s[x / 8] >> (7 - (x & 7))) & 1;
        }
        d[i] = table[index];
      }
    }
    return;
  }
  if (bits == 24) {
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* s = DibRow(src, sy + y);
      uint16_t* d = reinterpret_cast<uint16_t*>(DibRow(dst, dy + y)) + dx;
      for (int32_t i = 0; i < w; ++i) d[i] = Read565(s, sx + i, 24);
    }
    return;
  }
  if (bits != 16) return;
  const size_t bytes = static_cast<size_t>(w) * 2;
  // After clipping, w can equal both widths only if dx and sx are 0, so the copy starts at the row
  // starts. The src != dst test is needed because memcpy must not be given overlapping ranges.
  if (src != dst && w == dst->biWidth && w == src->biWidth) {
    std::memcpy(DibRow(dst, dy), DibRow(src, sy), bytes * static_cast<size_t>(h));
    return;
  }
  // Within one picture: walk against the move so that no row is read after
  // it was overwritten; memmove keeps a same-row move exact.
  const bool upward = src == dst && sy <= dy;
  // Moving ten rows from 0 to 2 starts with row 9 into row 11. Starting at the top would write row
  // 0 over row 2 before row 2 had been read.
  for (int32_t k = 0; k < h; ++k) {
    const int32_t y = upward ? h - 1 - k : k;
    std::memmove(DibRow(dst, dy + y) + static_cast<int64_t>(dx) * 2,
                 DibRow(src, sy + y) + static_cast<int64_t>(sx) * 2, bytes);
  }
}

void CopyMaskRect(KrBitmapInfoHeader* dst, int32_t dx, int32_t dy, const KrBitmapInfoHeader* src,
                  int32_t sx, int32_t sy, int32_t w, int32_t h) {
  for (int32_t y = 0; y < h; ++y) {
    // Mask pixels are one byte, so the column offsets and w serve directly as byte counts.
    std::memmove(DibRow(dst, dy + y) + dx, DibRow(src, sy + y) + sx, static_cast<size_t>(w));
  }
}

// Trims clip2 so that it does not repeat the rows of clip1.
KrRect TrimSecondClip(const KrRect* clip1, const KrRect& clip2) {
  KrRect c = clip2;
  if (!clip1) return c;
  // With clip1 on rows 0 to 50 and clip2 on 30 to 80, clip2 keeps 50 to 80. With clip1 on 40 to 90
  // and clip2 on 20 to 60, the second branch keeps 20 to 40. Only rows are compared, not columns.
  // Without the trim, translucent pixels in the shared rows would be blended twice.
  if (clip1->bottom > c.top && clip1->bottom < c.bottom) {
    c.top = clip1->bottom;
  } else if (clip1->top > c.top && clip1->top < c.bottom) {
    c.bottom = clip1->top;
  }
  return c;
}

}  // namespace

// Clips source and destination separately and takes the smaller remaining size. The arguments are
// written only on success, so after a 0 they still hold the caller's values.
int32_t DibClipCopyRect(const KrBitmapInfoHeader* dst, int32_t* dx, int32_t* dy,
                        const KrBitmapInfoHeader* src, int32_t* sx, int32_t* sy, int32_t* w,
                        int32_t* h) {
  if (!dst || !src || *w <= 0 || *h <= 0) return 0;
  // The sums are made in 64 bits so that an origin near the int32_t limit plus a size cannot
  // overflow. The results fit back into 32 bits because they lie within the picture dimensions.
  int64_t sxx = *sx, syy = *sy;
  // Keeps source and destination aligned when the left edge is cut. With dx = -5, sx = 10, w = 20
  // and both pictures 100 wide, the source starts at 15, the destination at 0, and w becomes 15.
  if (*dx < 0) sxx -= *dx;
  if (*dy < 0) syy -= *dy;
  int64_t sl = std::max<int64_t>(sxx, 0), st = std::max<int64_t>(syy, 0);
  int64_t sr = std::min<int64_t>(sxx + *w, src->biWidth), sb = std::min<int64_t>(syy + *h, src->biHeight);
  int64_t dl = std::max<int64_t>(*dx, 0), dt = std::max<int64_t>(*dy, 0);
  int64_t dr = std::min<int64_t>(int64_t{*dx} + *w, dst->biWidth);
  int64_t db = std::min<int64_t>(int64_t{*dy} + *h, dst->biHeight);
  if (sl >= sr || st >= sb || dl >= dr || dt >= db) return 0;
  *sx = static_cast<int32_t>(sl);
  *sy = static_cast<int32_t>(st);
  *dx = static_cast<int32_t>(dl);
  *dy = static_cast<int32_t>(dt);
  *w = static_cast<int32_t>(std::min(sr - sl, dr - dl));
  *h = static_cast<int32_t>(std::min(sb - st, db - dt));
  return 1;
}

void DibCopyRect8(KrBitmapInfoHeader* dst, int32_t dx, int32_t dy, const KrBitmapInfoHeader* src,
                  int32_t sx, int32_t sy, int32_t w, int32_t h) {
  if (!dst || !src || dst->biBitCount != 8 || src->biBitCount != 8) return;
  if (!DibClipCopyRect(dst, &dx, &dy, src, &sx, &sy, &w, &h)) return;
  CopyMaskRect(dst, dx, dy, src, sx, sy, w, h);
}

void DibCopyRectTo565(KrBitmapInfoHeader* dst, int32_t dx, int32_t dy,
                      const KrBitmapInfoHeader* src, int32_t sx, int32_t sy, int32_t w, int32_t h) {
  // Only the destination depth is tested here; CopyTo565 chooses its loop by the source depth.
  if (!dst || !src || dst->biBitCount != 16) return;
  if (!DibClipCopyRect(dst, &dx, &dy, src, &sx, &sy, &w, &h)) return;
  CopyTo565(dst, dx, dy, src, sx, sy, w, h);
}

int32_t DibBlitToSurface(KrBitmapInfoHeader* dst, KrBitmapInfoHeader* dstMask, int32_t dx,
                         int32_t dy, const KrBitmapInfoHeader* src,
                         const KrBitmapInfoHeader* srcMask, int32_t sx, int32_t sy, int32_t w,
                         int32_t h, int32_t copyOnly) {
  if (!dst || !src) return 0;
  // A source mask of the wrong size or depth becomes null here, which sends the call down the
  // plain copy path instead of failing it.
  srcMask = PairedMask(srcMask, src);
  // The cast only takes off the const that PairedMask added; dstMask arrived writable.
  dstMask = const_cast<KrBitmapInfoHeader*>(PairedMask(dstMask, dst));
  // copyOnly skips the blending but leaves srcMask set, so the mask step at the end still copies
  // its bytes.
  if (copyOnly || !srcMask) {
    if (dst->biBitCount != 16) return 0;
    if (!DibClipCopyRect(dst, &dx, &dy, src, &sx, &sy, &w, &h)) return 0;
    CopyTo565(dst, dx, dy, src, sx, sy, w, h);
  } else {
    // Stricter than the copy path: 1- and 4-bit sources are refused, and so is a negative source
    // origin, which the copy path would clip.
    if (dst->biBitCount <= 8 || src->biBitCount < 8 || sx < 0 || sy < 0) return 0;
    if (!DibClipCopyRect(dst, &dx, &dy, src, &sx, &sy, &w, &h)) return 0;
    const int32_t bits = src->biBitCount;
    const bool premultiplied = (src->biClrImportant & kPremultiplied) && src->biClrImportant < 257;
    uint16_t table[256];
    if (bits == 8) PaletteTable(src, table);
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* s = DibRow(src, sy + y);
      const uint8_t* m = DibRow(srcMask, sy + y) + sx;
      uint16_t* d = reinterpret_cast<uint16_t*>(DibRow(dst, dy + y)) + dx;
      for (int32_t i = 0; i < w; ++i) {
        const uint32_t a = m[i];
        // A zero mask byte leaves the destination pixel as it was, yet the mask step below still
        // copies that zero into dstMask.
        if (a == 0) continue;
        if (bits == 8) {
          const uint16_t c = table[s[sx + i]];
          // Palette colours take the ordinary blend even when the picture has the premultiplied
          // bit set.
          d[i] = a == 255 ? c : BlendFields(d[i], c, a);
          continue;
        }
        if (bits != 16 && bits != 24) continue;
        const uint16_t c = Read565(s, sx + i, bits);
        if (a == 255) {
          d[i] = c;
        } else {
          d[i] = premultiplied ? BlendPremultiplied(d[i], c, a) : BlendFields(d[i], c, a);
        }
      }
    }
  }
  // Relies on DibClipCopyRect having replaced the coordinates in both branches; dstMask has the
  // size of dst, so the same rectangle fits it. Source mask bytes replace the old ones here,
  // whereas DibCompositeWithAlpha combines the two.
  if (dstMask) {
    if (srcMask) {
      CopyMaskRect(dstMask, dx, dy, srcMask, sx, sy, w, h);
    } else {
      DibFillRectBlend(dstMask, dx, dy, w, h, 0xFFFFFF, 255);
    }
  }
  return 1;
}

void DibBlitClipped(KrBitmapInfoHeader* dst, KrBitmapInfoHeader* dstMask, int32_t x, int32_t y,
                    const KrRect* clip1, const KrRect* clip2, const KrBitmapInfoHeader* src,
                    const KrBitmapInfoHeader* srcMask, int32_t copyOnly) {
  // Two null clips mean that nothing is drawn, not that drawing is unlimited.
  if (!dst || !src || (!clip1 && !clip2)) return;
  const int32_t right = x + src->biWidth, bottom = y + src->biHeight;
  auto draw = [&](const KrRect& c) {
    int32_t l = x, t = y, r = right, b = bottom;
    if (!Intersect(l, t, r, b, c.left, c.top, c.right, c.bottom)) return;
    // The distance from the picture's corner to the clipped corner is the source origin: with x =
    // 100 and a clip starting at 130, reading begins at column 30.
    DibBlitToSurface(dst, dstMask, l, t, src, srcMask, l - x, t - y, r - l, b - t, copyOnly);
  };
  if (clip1) draw(*clip1);
  if (clip2) draw(TrimSecondClip(clip1, *clip2));
}

void MapClippedRectToSource(const KrRect& requested, const KrRect& clipped, const KrRect& source,
                            KrRect* out) {
  const int64_t rw = static_cast<int64_t>(requested.right) - requested.left;
  const int64_t rh = static_cast<int64_t>(requested.bottom) - requested.top;
  const int64_t sw = static_cast<int64_t>(source.right) - source.left;
  const int64_t sh = static_cast<int64_t>(source.bottom) - source.top;
  // Scales an offset by size / full and truncates. With a requested span of 0 to 200 clipped to 50
  // to 200 and a source of 10 to 110, left is 50 * 100 / 200 + 10 = 35 and right is 110. An empty
  // requested span maps to offset 0 instead of dividing by zero.
  auto map = [](int64_t offset, int64_t size, int64_t full) -> int32_t {
    if (full == 0) return 0;
    return static_cast<int32_t>(static_cast<float>(offset * size) / static_cast<float>(full));
  };
  out->left = map(clipped.left - requested.left, sw, rw) + source.left;
  out->top = map(clipped.top - requested.top, sh, rh) + source.top;
  out->right = map(clipped.right - requested.left, sw, rw) + source.left;
  out->bottom = map(clipped.bottom - requested.top, sh, rh) + source.top;
}

void DibStretchBlit(KrBitmapInfoHeader* dst, KrBitmapInfoHeader* dstMask, int32_t dx, int32_t dy,
                    int32_t dw, int32_t dh, const KrBitmapInfoHeader* src,
                    const KrBitmapInfoHeader* srcMask, int32_t sx, int32_t sy, int32_t sw,
                    int32_t sh, int32_t copyOnly) {
  // Negative sizes get past this test but still draw nothing: they form an empty rectangle that
  // Intersect, or DibClipCopyRect for equal sizes, rejects.
  if (!dst || !src || dst->biBitCount <= 8 || dw == 0 || dh == 0 || sw == 0 || sh == 0) return;
  // Equal sizes need no resampling, and DibBlitToSurface does its own clipping.
  if (dw == sw && dh == sh) {
    DibBlitToSurface(dst, dstMask, dx, dy, src, srcMask, sx, sy, sw, sh, copyOnly);
    return;
  }
  srcMask = PairedMask(srcMask, src);
  const KrRect requested(dx, dy, dx + dw, dy + dh);
  KrRect clipped = requested;
  if (!Intersect(clipped.left, clipped.top, clipped.right, clipped.bottom, 0, 0, dst->biWidth,
                 dst->biHeight)) {
    return;
  }
  KrRect source(sx, sy, sx + sw, sy + sh);
  // Remapping only after a real cut keeps the caller's exact integer source edges for an unclipped
  // draw, without a trip through float.
  if (clipped.left != requested.left || clipped.top != requested.top ||
      clipped.right != requested.right || clipped.bottom != requested.bottom) {
    KrRect mapped;
    MapClippedRectToSource(requested, clipped, source, &mapped);
    source = mapped;
  }
  if (!Intersect(source.left, source.top, source.right, source.bottom, 0, 0, src->biWidth,
                 src->biHeight)) {
    return;
  }
  const int32_t cw = clipped.right - clipped.left, ch = clipped.bottom - clipped.top;
  KrBitmapTransformer transformer;
  if (transformer.acceptsSource(src, srcMask != nullptr)) {
    // The transformer clips to its target: it is given the requested
    // rectangles, not the clipped ones.
    transformer.filter = static_cast<uint8_t>(KrIsModeBit12() != 0);
    transformer.setTarget(dst);
    // copyOnly withholds the mask from the transformer, so the pixels are drawn without it.
    // srcMask itself stays set for the dstMask update that follows.
    transformer.maskedStretchBlt(dx, dy, dw, dh, src, sx, sy, sw, sh, copyOnly ? nullptr : srcMask,
                                 -1, 0xCC0020, 0);
    // The transformer was given only dst, so the destination mask is brought up to date here, over
    // the clipped rectangle. If there is no source mask, or no scaled one could be made, the area
    // is marked opaque.
    if (dstMask) {
      KrBitmapInfoHeader* scaledMask =
          srcMask ? DibScaleGrey(srcMask, cw, ch, source.left, source.top, source.right,
                                 source.bottom)
                  : nullptr;
      if (scaledMask) {
        DibCopyRect8(dstMask, clipped.left, clipped.top, scaledMask, 0, 0, cw, ch);
      } else {
        DibFillRectBlend(dstMask, clipped.left, clipped.top, cw, ch, 0xFFFFFF, 255);
      }
      KrFree(scaledMask);
    }
    return;
  }
  // Scales straight to the clipped destination size, so the blit below reads from (0, 0). Picture
  // and mask must both be cw by ch, or PairedMask would drop the mask. Both blocks are temporary
  // and belong to this function.
  KrBitmapInfoHeader* scaled =
      DibScaleRect(src, cw, ch, source.left, source.top, source.right, source.bottom);
  if (!scaled) return;
  KrBitmapInfoHeader* scaledMask =
      srcMask ? DibScaleGrey(srcMask, cw, ch, source.left, source.top, source.right, source.bottom)
              : nullptr;
  DibBlitToSurface(dst, dstMask, clipped.left, clipped.top, scaled, scaledMask, 0, 0, cw, ch,
                   copyOnly);
  KrFree(scaledMask);
  KrFree(scaled);
}

void DibDrawScaled(int32_t clipX, int32_t clipY, int32_t clipW, int32_t clipH,
                   KrBitmapInfoHeader* dst, KrBitmapInfoHeader* dstMask, int32_t tx, int32_t ty,
                   int32_t tw, int32_t th, const KrBitmapInfoHeader* src,
                   const KrBitmapInfoHeader* srcMask, int32_t) {
  if (!dst || !src) return;
  int32_t l = clipX, t = clipY, r = clipX + clipW, b = clipY + clipH;
  // Unscaled pictures skip the factors and their rounding; the clipped corner maps to the source
  // by subtraction alone.
  if (src->biWidth == tw && src->biHeight == th) {
    if (!Intersect(l, t, r, b, tx, ty, tx + tw, ty + th)) return;
    // With a destination mask pixels and mask are copied; without one the
    // source is composited through its mask.
    DibBlitToSurface(dst, dstMask, l, t, src, srcMask, l - tx, t - ty, r - l, b - t,
                     dstMask != nullptr);
    return;
  }
  if (tw == 0 || th == 0) return;
  if (!Intersect(l, t, r, b, tx, ty, tx + tw, ty + th)) return;
  int32_t ml = tx, mt = ty, mr = tx + tw, mb = ty + th;
  // Only the yes or no counts here: a target wholly outside dst ends the call, and the narrowed
  // edges are not used again.
  if (!Intersect(ml, mt, mr, mb, 0, 0, dst->biWidth, dst->biHeight)) return;
  // Source pixels per target pixel, taken from the whole target and not from the clipped part, so
  // separately clipped pieces share one scale. A source with a zero dimension gives 0 and stops
  // below.
  const float fx = static_cast<float>(src->biWidth) / static_cast<float>(tw);
  const float fy = static_cast<float>(src->biHeight) / static_cast<float>(th);
  if (fx == 0 || fy == 0) return;
  auto round = [](int32_t d, float f) {
    return static_cast<int32_t>(static_cast<double>(static_cast<float>(d) * f) + 0.5);
  };
  // Rounds both edges to the nearest source pixel. A 100-wide source on a 200-wide target has fx =
  // 0.5, so a clip from 25 to 75 reads 12.5 + 0.5 = 13 up to 37.5 + 0.5 = 38.
  int32_t sl = round(l - tx, fx), sr = round(r - tx, fx);
  int32_t st = round(t - ty, fy), sb = round(b - ty, fy);
  // Strong enlargement can round both edges to the same pixel: 10 columns enlarged to 1000,
  // clipped to the first 10, gives 0 and 0. Widening to one pixel is needed because DibStretchBlit
  // returns at once for a zero source size.
  if (sl == sr) sr = sl + 1;
  if (st == sb) sb = st + 1;
  DibStretchBlit(dst, dstMask, l, t, r - l, b - t, src, srcMask, sl, st, sr - sl, sb - st,
                 dstMask != nullptr);
}

void DibDrawScaledClipped(KrBitmapInfoHeader* dst, KrBitmapInfoHeader* dstMask, int32_t tx,
                          int32_t ty, int32_t tw, int32_t th, const KrRect* clip1,
                          const KrRect* clip2, const KrBitmapInfoHeader* src,
                          const KrBitmapInfoHeader* srcMask, int32_t flag) {
  if (!dst || !src) return;
  auto draw = [&](const KrRect& c) {
    int32_t l = tx, t = ty, r = tx + tw, b = ty + th;
    if (!Intersect(l, t, r, b, c.left, c.top, c.right, c.bottom)) return;
    // The clip is narrowed but the full target rectangle is passed on, since DibDrawScaled derives
    // its scale from it.
    DibDrawScaled(l, t, r - l, b - t, dst, dstMask, tx, ty, tw, th, src, srcMask, flag);
  };
  if (clip1) draw(*clip1);
  if (clip2) draw(TrimSecondClip(clip1, *clip2));
}

void DibCompositeWithAlpha(KrBitmapInfoHeader* dst, KrBitmapInfoHeader* dstMask, int32_t dx,
                           int32_t dy, const KrBitmapInfoHeader* src,
                           const KrBitmapInfoHeader* srcMask, int32_t sx, int32_t sy, int32_t w,
                           int32_t h) {
  if (!dst || !src || dst->biBitCount != 16 || src->biBitCount != 16) return;
  srcMask = PairedMask(srcMask, src);
  dstMask = const_cast<KrBitmapInfoHeader*>(PairedMask(dstMask, dst));
  // Both masks are required, unlike in DibBlitToSurface, because the result depends on the opacity
  // of both sides.
  if (!srcMask || !dstMask) return;
  if (!DibClipCopyRect(dst, &dx, &dy, src, &sx, &sy, &w, &h)) return;
  const bool premultiplied = (src->biClrImportant & kPremultiplied) && src->biClrImportant < 257;
  for (int32_t y = 0; y < h; ++y) {
    const uint16_t* s = reinterpret_cast<const uint16_t*>(DibRow(src, sy + y)) + sx;
    const uint8_t* sm = DibRow(srcMask, sy + y) + sx;
    uint16_t* d = reinterpret_cast<uint16_t*>(DibRow(dst, dy + y)) + dx;
    uint8_t* dm = DibRow(dstMask, dy + y) + dx;
    for (int32_t i = 0; i < w; ++i) {
      const uint32_t a = sm[i];
      if (a == 0) continue;
      if (a >= 255) {
        d[i] = s[i];
        dm[i] = static_cast<uint8_t>(a);
        continue;
      }
      // t is the share of the old pixel that still shows, and out is the combined opacity. With a
      // = 128 over a mask byte of 100, t = 127 * 100 / 255 = 49 and out = 177. As t never exceeds
      // 255 - a, out fits a byte, and a > 0 keeps it from being a zero divisor.
      const uint32_t t = (255 - a) * dm[i] / 255;
      const uint32_t out = t + a;
      const uint32_t sp = s[i], dp = d[i];
      // Widens the fields to 8-bit scale with zero low bits; the packing below undoes this exactly
      // for an unchanged value.
      const uint32_t sc[3] = {(sp & 0xF800) >> 8, (sp & 0x07E0) >> 3, (sp << 3) & 0xFF};
      const uint32_t dc[3] = {(dp & 0xF800) >> 8, (dp & 0x07E0) >> 3, (dp << 3) & 0xFF};
      uint32_t c[3];
      for (int k = 0; k < 3; ++k) {
        // The plain case is an average weighted by opacity: old 200 and new 80 with the numbers
        // above give (200 * 49 + 80 * 128) / 177 = 113. Over a fully transparent pixel t is 0, so
        // the old colour has no influence. Premultiplied colour is added as it stands and clamped
        // at 255.
        c[k] = premultiplied ? std::min<uint32_t>(dc[k] * t / 255 + sc[k], 255)
                             : (dc[k] * t + sc[k] * a) / out;
      }
      d[i] = static_cast<uint16_t>((c[0] & 0xF8) << 8 | (c[1] & 0xFC) << 3 | c[2] >> 3);
      dm[i] = static_cast<uint8_t>(out);
    }
  }
}

void DibCompositeMaskRows(KrBitmapInfoHeader* dst, const KrBitmapInfoHeader* src,
                          const KrBitmapInfoHeader*, const KrBitmapInfoHeader* mask, int32_t,
                          int32_t firstRow, int32_t endRow, int32_t firstCol, int32_t endCol,
                          int32_t offsetX, int32_t offsetY) {
  mask = PairedMask(mask, src);
  if (!dst || !src || !mask || dst->biBitCount != 16 || src->biBitCount != 16) return;
  // Rows and columns outside either picture are skipped.
  int64_t r0 = std::max<int64_t>({firstRow, 0, int64_t{offsetY}});
  // The offset terms keep row - offsetY inside the source. With offsetY = -10 and a source 100
  // rows high, destination rows 0 to 89 read source rows 10 to 99. The sums are 64-bit so that a
  // large offset cannot wrap.
  int64_t r1 = std::min<int64_t>({endRow, dst->biHeight, int64_t{offsetY} + src->biHeight});
  int64_t c0 = std::max<int64_t>({firstCol, 0, int64_t{offsetX}});
  int64_t c1 = std::min<int64_t>({endCol, dst->biWidth, int64_t{offsetX} + src->biWidth});
  for (int64_t row = r0; row < r1; ++row) {
    uint16_t* d = reinterpret_cast<uint16_t*>(DibRow(dst, static_cast<int32_t>(row)));
    const uint16_t* s =
        reinterpret_cast<const uint16_t*>(DibRow(src, static_cast<int32_t>(row - offsetY)));
    const uint8_t* m = DibRow(mask, static_cast<int32_t>(row - offsetY));
    for (int64_t col = c0; col < c1; ++col) {
      const uint32_t a = m[col - offsetX];
      if (a == 0) continue;
      if (a == 255) {
        d[col] = s[col - offsetX];
      } else {
        // The blend is the same whatever biClrImportant says; the premultiplied bit is not
        // consulted on this path.
        Rgb565Blend(&d[col], s[col - offsetX], a);
      }
    }
  }
}

int32_t DibCompositeMaskJobRun(void* p) {
  auto* job = static_cast<DibCompositeMaskJob*>(p);
  // Takes its rows from job->range on each call, so whoever sets the range decides which band is
  // drawn. The 0 fills a parameter that is not read.
  DibCompositeMaskRows(job->dst, job->src, job->background, job->mask, 0, job->range.first,
                       job->range.end, job->firstCol, job->endCol, job->offsetX, job->offsetY);
  return 1;
}

void DibCompositeMask(DibCompositeMaskJob* job) {
  if (!job) return;
  // Kind and mode are overwritten here, but the row range, columns, offsets and pictures must
  // already be filled in by the caller.
  job->range.kind = 10;
  job->range.mode = 0;
  KrDibRunTask(job, &DibCompositeMaskJobRun, job->endCol - job->firstCol,
               job->range.end - job->range.first);
}
