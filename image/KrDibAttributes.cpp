// Picture attributes and colour effects of KrDib. Palette pictures are
// recoloured through their palette; 16-bit pictures pixel by pixel through
// the two-part effect task (kind 8), whose mode picks the loop:
//   0 greyscale, 1 black and white, 2 tint, 3 lookup table (rows),
//   4 mask transparency (mask bytes), 5 negative (pixel-row bytes),
//   6 washout (rows), 7 blur columns, 8 blur rows.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/context/KrHeap.h"
#include "common/geometry/KrMath.h"
#include "image/KrDib.h"
#include "image/KrDibEffects.h"
#include "image/DibAlloc.h"
#include "image/DibFill.h"
#include "image/KrPixelFormat.h"
#include "image/KrDibPixels_p.h"
#include "image/KrDibSplit.h"
#include "image/ObjDataAttr.h"

namespace {

// Changes an image's colours, opacity and sharpness in place. The colour effects rewrite the
// palette of images up to 8 bits deep; for pixel data they fill a zeroed EffectTask, which
// RunEffectTask sends with a mode and a range to RunEffect. Tints and brightness/contrast are
// first worked out as 256-entry tables, so the pixel loop only looks values up. Transparency and
// blur use the same task but can act on the mask as well. applyAttributes chains the effects in a
// fixed order, each working on the result of the one before.
constexpr int32_t kEffectKind = 8;

// The unit of range.first and range.end depends on the mode: rows, bytes or columns. Callers zero
// the task and set just the fields their mode reads, so mode 4 runs with a null dib and mode 5
// with a null mask. The pointers are borrowed and must stay valid until the run is over.
struct EffectTask {
  KrWorkerRange range;
  KrBitmapInfoHeader* dib;
  const uint8_t* table;     // lookup (mode 3: 256 bytes; mode 2: 256 RGB565 words)
  int32_t value;            // threshold, alpha factor or radius
  KrBitmapInfoHeader* mask; // blur: blurred along, or the plane itself
  int32_t maskMode;
  WorkerThread* worker;
};

// Bytes are blue first. The weights add up to 100, so the result stays within 0 to 255 and can
// index a 256-entry table; pure green gives 59 * 255 / 100 = 150.
uint32_t GreyOf(const uint8_t* bgr) { return (bgr[2] * 30u + bgr[1] * 59u + bgr[0] * 11u) / 100; }

uint16_t PackBgr(const uint8_t* bgr) {
  uint16_t p;
  Bgr888ToRgb565(&p, bgr);
  return p;
}

int32_t RunEffect(void* p) {
  auto* task = static_cast<EffectTask*>(p);
  KrBitmapInfoHeader* dib = task->dib;
  const int32_t mode = task->range.mode;
  const int32_t first = task->range.first, end = task->range.end;
  switch (mode) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 6: {
      const int32_t W = dib->biWidth;
      for (int32_t y = first; y < end; ++y) {
        // A cancelled run stops between rows, so no row is left half done; the remaining rows keep
        // their old pixels and the function still returns 1.
        if (KrDibHalfCancelled(task->worker)) break;
        auto* row = reinterpret_cast<uint16_t*>(DibRow(dib, y));
        for (int32_t x = 0; x < W; ++x) {
          uint8_t c[3];
          Rgb565ToBgr888(c, &row[x]);
          switch (mode) {
            case 0: {
              const uint32_t g = GreyOf(c);
              // Packs the grey straight into RGB565: g = 100 gives red 0x6000, green 0x0320 and
              // blue 0x000C, together 0x632C.
              row[x] = static_cast<uint16_t>((g & 0xF8) << 8 | ((g | 7) & 0xFC) << 3 | g >> 3);
              break;
            }
            case 1:
              // Strictly above the threshold turns white; a grey equal to it turns black.
              row[x] = static_cast<uint32_t>(task->value) < (GreyOf(c) & 0xFF) ? 0xFFFF : 0;
              break;
            case 2:
              row[x] = reinterpret_cast<const uint16_t*>(task->table)[GreyOf(c) & 0xFF];
              break;
            case 3:
              for (auto& v : c) v = task->table[v];
              row[x] = PackBgr(c);
              break;
            default:
              // Squeezes 0..255 into 224..255, so 0 becomes 224, 128 becomes 240 and 255 stays.
              // washout() uses the same formula on palettes.
              for (auto& v : c) v = static_cast<uint8_t>((v >> 3) | 0xE0);
              row[x] = PackBgr(c);
              break;
          }
        }
      }
      break;
    }
    case 4: {
      uint8_t* m = DibPixels(task->mask);
      for (int32_t i = first; i < end; ++i) m[i] = static_cast<uint8_t>(KrMulDiv(m[i], task->value, 255));
      break;
    }
    case 5: {
      uint8_t* b = DibPixels(dib);
      // Complementing both bytes of an RGB565 word inverts all three channels at once, so the
      // range can be cut at any byte, even inside a pixel.
      for (int32_t i = first; i < end; ++i) b[i] = static_cast<uint8_t>(~b[i]);
      break;
    }
    case 7:
    case 8: {
      const bool columns = mode == 7;
      // The depth of the plane being blurred picks the loop, so a mask passed as dib takes the
      // 8-bit one.
      if (dib->biBitCount == 8) {
        columns ? DibStackBlurColumns8(dib, task->value, first, end)
                : DibStackBlurRows8(dib, task->value, first, end);
      } else {
        columns ? DibStackBlurColumns565(dib, task->value, first, end, task->mask)
                : DibStackBlurRows565(dib, task->value, first, end, task->mask);
      }
      break;
    }
    default:
      break;
  }
  return 1;
}

// Takes the task by value: the caller's copy keeps its zeroed range and can be used for a second
// pass, as blur() does.
void RunEffectTask(EffectTask task, int32_t mode, int32_t first, int32_t end, int32_t a,
                   int32_t b) {
  task.range.kind = kEffectKind;
  task.range.mode = mode;
  task.range.first = first;
  task.range.end = end;
  KrDibRunTask(&task, &RunEffect, a, b);
}

bool IsPalette(const KrBitmapInfoHeader* dib) { return dib->biBitCount <= 8; }

// A row effect over a 16-bit picture; other depths are left alone.
int RunRowEffect(KrBitmapInfoHeader* dib, int32_t mode, const uint8_t* table, int32_t value) {
  // The answer is 1 here too, so callers report success for 24- and 32-bit images although nothing
  // changed.
  if (dib->biBitCount != 16) return 1;
  EffectTask task{};
  task.dib = dib;
  task.table = table;
  task.value = value;
  RunEffectTask(task, mode, 0, dib->biHeight, dib->biWidth, dib->biHeight);
  return 1;
}

// Applies f to the blue, green, red bytes of every palette entry.
template <class F>
void EachPaletteEntry(KrBitmapInfoHeader* dib, F f) {
  uint8_t* pal = DibPalette(dib);
  // Bounded by both the entry count and what the bit count can address. Entries are 4 bytes apart,
  // and the fourth byte is not meant to be changed by f.
  const int32_t n = std::min(DibPaletteEntries(dib), 1 << dib->biBitCount);
  for (int32_t i = 0; i < n; ++i) f(pal + 4 * i);
}

// A component of a tint: a positive value runs from black to it, any other
// from minus it to white; a zero runs from black when the tint is one that
// keeps black (so that no white is left in it).
int32_t TintValue(int32_t v, uint32_t g, bool keepsBlack) {
  // With v = 245 and g = 128 this gives 122.
  if (v > 0 || (v == 0 && keepsBlack)) return v * static_cast<int32_t>(g) / 255;
  // With v = -100, g = 0 gives 100, g = 128 gives 77 + 100 = 177 and g = 255 gives 255. A zero v
  // returns g itself.
  return (255 + v) * static_cast<int32_t>(g) / 255 - v;
}

// The tint of a palette or 16-bit image.
int TintImage(KrBitmapInfoHeader* dib, int32_t red, int32_t green, int32_t blue, bool keepsBlack) {
  if (IsPalette(dib)) {
    EachPaletteEntry(dib, [&](uint8_t* e) {
      const uint32_t g = GreyOf(e);
      e[2] = static_cast<uint8_t>(std::clamp(TintValue(red, g, keepsBlack), 0, 255));
      e[1] = static_cast<uint8_t>(std::clamp(TintValue(green, g, keepsBlack), 0, 255));
      e[0] = static_cast<uint8_t>(std::clamp(TintValue(blue, g, keepsBlack), 0, 255));
    });
    return 1;
  }
  if (dib->biBitCount != 16) return 1;
  uint16_t table[256];
  // One RGB565 word per grey level, red first here, unlike the palette bytes above. The table
  // lives on this stack frame, so the run has to finish before the function returns.
  for (uint32_t g = 0; g < 256; ++g) {
    const uint8_t rgb[3] = {static_cast<uint8_t>(std::clamp(TintValue(red, g, keepsBlack), 0, 255)),
                            static_cast<uint8_t>(std::clamp(TintValue(green, g, keepsBlack), 0, 255)),
                            static_cast<uint8_t>(std::clamp(TintValue(blue, g, keepsBlack), 0, 255))};
    Rgb888ToRgb565(&table[g], rgb);
  }
  return RunRowEffect(dib, 2, reinterpret_cast<const uint8_t*>(table), 0);
}

// Scales the curve around 128, which stays fixed. For c = 128 the slope is 2 and the offset -128:
// 64 goes to 0, 192 to 256. For c = -128 the slope is 0.5: 0 goes to 64, 255 to 191. c must stay
// below 256, where the divisor reaches zero.
void ContrastCurve(int32_t* t, int32_t c, bool clamp) {
  const float k = c >= 0 ? 256.0f / static_cast<float>(256 - c) : static_cast<float>(256 + c) / 256.0f;
  const int32_t o = static_cast<int32_t>(256.0f - 256.0f * k);
  for (int i = 0; i < 256; ++i) {
    int32_t x = static_cast<int32_t>(static_cast<float>(t[i]) * k) + o / 2;
    if (clamp) x = std::clamp(x, 0, 255);
    t[i] = x;
  }
}

// Shifts each entry by b plus a correction e that depends on the contrast. e is 0 when either
// value is 0, so brightness alone moves the curve by exactly b; with b = 50 and c = 127 it adds
// about 25. The divisor stays negative only while c is at most 255.
void BrightnessOffset(int32_t* t, int32_t b, int32_t c) {
  const double B = b, C = c;
  double e;
  if (C >= 0) {
    e = B * (C * -0.508413150871831) / (C + (B / 4.6263155388e17 + 1.0) * -255.8589441095773);
  } else {
    e = C * -0.001981487904921712 * std::sin(B) + B * (C * 0.0019720988519443157);
  }
  for (int i = 0; i < 256; ++i) t[i] = static_cast<int32_t>(static_cast<float>(t[i] + B + e));
}

void BrightnessFactor(int32_t* t, int32_t b) {
  // A factor can't lift entry 0, so full brightness is written directly as white.
  if (b == 255) {
    for (int i = 0; i < 256; ++i) t[i] = 255;
    return;
  }
  double k;
  // This branch divides by b, so 0 must take the other one. There the factor is 256/255, which
  // after truncation and clamping leaves the table as it was.
  if (b >= 1) {
    const float tt = static_cast<float>(b / 255.0 + b / ((256.0 - b) * 32) + (255.0 - b) / b);
    k = (b + tt * static_cast<double>(b) * b / (256 - b) + 255) / 255;
  } else {
    const float q = static_cast<float>(b / 65025.0);
    k = (b + q * static_cast<double>(b) * b / (256 - b) + 256) / 255;
  }
  for (int i = 0; i < 256; ++i) t[i] = std::clamp(static_cast<int32_t>(t[i] * k), 0, 255);
}

}  // namespace

int KrDib::negative() {
  if (!m_pDib) return 0;
  if (IsPalette(m_pDib)) {
    EachPaletteEntry(m_pDib, [](uint8_t* e) {
      for (int k = 0; k < 3; ++k) e[k] = static_cast<uint8_t>(255 - e[k]);
    });
    return 1;
  }
  EffectTask task{};
  task.dib = m_pDib;
  const int32_t bytes = static_cast<int32_t>(m_pDib->biSizeImage);
  // Counts bytes, not rows, so this effect also reaches 24- and 32-bit images.
  RunEffectTask(task, 5, 0, bytes, bytes, 0);
  return 1;
}

int KrDib::washout() {
  if (!m_pDib) return 0;
  if (IsPalette(m_pDib)) {
    EachPaletteEntry(m_pDib, [](uint8_t* e) {
      for (int k = 0; k < 3; ++k) e[k] = static_cast<uint8_t>((e[k] >> 3) | 0xE0);
    });
    return 1;
  }
  return RunRowEffect(m_pDib, 6, nullptr, 0);
}

int KrDib::greyscale() {
  if (!m_pDib) return 0;
  if (IsPalette(m_pDib)) {
    EachPaletteEntry(m_pDib, [](uint8_t* e) { e[0] = e[1] = e[2] = static_cast<uint8_t>(GreyOf(e)); });
    return 1;
  }
  return RunRowEffect(m_pDib, 0, nullptr, 0);
}

int KrDib::blackAndWhite(int32_t percent) {
  if (!m_pDib) return 0;
  // Turns the percentage into a byte threshold: 50 gives 128, so grey 128 becomes black and 129
  // white. At 100 nothing is above 255 and the picture turns all black. The percentage has to lie
  // within 0 to 100 to fit the byte.
  const uint8_t t = static_cast<uint8_t>(static_cast<int32_t>(percent * 255 / 100.0 + 0.5));
  if (IsPalette(m_pDib)) {
    EachPaletteEntry(m_pDib, [t](uint8_t* e) {
      const uint8_t v = t < static_cast<uint8_t>(GreyOf(e)) ? 255 : 0;
      e[0] = e[1] = e[2] = v;
    });
    return 1;
  }
  return RunRowEffect(m_pDib, 1, nullptr, t);
}

int KrDib::tint(int32_t red, int32_t green, int32_t blue) {
  if (!m_pDib) return 0;
  return TintImage(m_pDib, red, green, blue, false);
}

int KrDib::darkTint(uint32_t color) {
  if (!m_pDib) return 0;
  if (color == ObjDataAttr::kNoColor) return 1;
  // The low byte of the colour is red. Keeping black matters for zero channels: pure red maps
  // white to red, with green and blue at 0 throughout.
  return TintImage(m_pDib, color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF, true);
}

int KrDib::lightTint(uint32_t color) {
  if (!m_pDib) return 0;
  if (color == ObjDataAttr::kNoColor) return 1;
  // Negated components select the ramp from the colour to white: for pure red, black becomes red
  // and white stays white, while green and blue follow the grey.
  return tint(-static_cast<int32_t>(color & 0xFF), -static_cast<int32_t>((color >> 8) & 0xFF),
              -static_cast<int32_t>((color >> 16) & 0xFF));
}

// White becomes (245, 228, 208) and grey 128 becomes (122, 114, 104).
int KrDib::sepia() { return tint(245, 228, 208); }

int KrDib::applyLookup(const uint8_t* table) {
  if (!m_pDib || !table) return 0;
  if (IsPalette(m_pDib)) {
    EachPaletteEntry(m_pDib, [table](uint8_t* e) {
      for (int k = 0; k < 3; ++k) e[k] = table[e[k]];
    });
    return 1;
  }
  return RunRowEffect(m_pDib, 3, table, 0);
}

int KrDib::brightnessContrast(int32_t contrast, int32_t brightness, int alternative) {
  if (!m_pDib) return 0;
  const int32_t c = KrMulDiv(contrast, 255, 100), b = KrMulDiv(brightness, 255, 100);
  // Leaves early so that an unchanged setting costs no pass over the pixels.
  if (c == 0 && b == 0) return 1;
  int32_t t[256];
  for (int i = 0; i < 256; ++i) t[i] = i;
  // Contrasts of 100 % or more would divide by zero or flip the curve.
  const int32_t cc = std::clamp(c, -255, 255);
  if (!alternative) {
    // Left unclamped so that the brightness shift can bring values beyond 0..255 back into range;
    // the final clamp below cuts what remains. The other order clamps at each step.
    ContrastCurve(t, cc, false);
    BrightnessOffset(t, b, cc);
  } else {
    BrightnessFactor(t, b);
    ContrastCurve(t, cc, true);
  }
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(std::clamp(t[i], 0, 255));
  return applyLookup(table);
}

int KrDib::blur(int32_t radius, int32_t maskMode) {
  if (!m_pDib) return 0;
  // An 8-bit image counts as a mask only by its flag, and a biClrImportant of 257 or more is not
  // read as flags. Other 8-bit images are refused, since averaging palette indices would give
  // unrelated colours.
  const bool isMaskDib = m_pDib->biBitCount == 8 && (m_pDib->biClrImportant & kDibIsMask) &&
                         m_pDib->biClrImportant < 257;
  if (m_pDib->biBitCount != 16 && !isMaskDib) return 0;
  if (radius == 0) return 1;
  const int32_t W = m_pDib->biWidth, H = m_pDib->biHeight;
  EffectTask task{};
  task.value = radius;
  if (isMaskDib) {
    task.dib = m_pDib;
  } else if (maskMode == 1) {
    if (!m_pMask) return 1;
    task.dib = m_pMask;
  } else {
    task.dib = m_pDib;
    // With a null mask the 16-bit loops blur the picture alone.
    task.mask = maskMode == 0 ? m_pMask : nullptr;
  }
  // Rows are finished before columns start, because the second pass reads what the first wrote.
  // The ranges come from the image, so a mask blurred alone must have the image's size.
  RunEffectTask(task, 8, 0, H, W, H);
  RunEffectTask(task, 7, 0, W, W, H);
  return 1;
}

int KrDib::setTransparency(double percent) {
  if (!m_pDib) return 0;
  if (!m_pMask) {
    // Zero percent needs no mask, so none is made; the answer is then 0.
    if (percent == 0) return 0;
    if (!createMask(nullptr, 1)) return 0;
  }
  int32_t a;
  if (percent > 100) {
    a = 0;
  } else if (percent >= 0) {
    // 50 percent gives 127. The factor multiplies the present mask bytes, so repeated calls add
    // up: two at 50 percent leave about a quarter of the opacity.
    a = static_cast<int32_t>((100 - percent) * 255 / 100);
  } else {
    a = 255;
  }
  if (a != 255) {
    EffectTask task{};
    task.mask = m_pMask;
    task.value = a;
    const int32_t bytes = static_cast<int32_t>(
        static_cast<int64_t>(m_pMask->biWidth) * m_pMask->biHeight);
    RunEffectTask(task, 4, 0, bytes, bytes, 0);
  }
  // Sets bit 1 on a block flagged as a mask, even when no byte was scaled: 1 becomes 3, which
  // blur() still accepts as a mask.
  if (m_pMask->biClrImportant < 257 && (m_pMask->biClrImportant & 1)) m_pMask->biClrImportant |= 2;
  return 1;
}

int KrDib::fadeMask(int32_t topAlpha, int32_t bottomAlpha) {
  if (!m_pDib || !m_pMask) return 0;
  return DibMaskVerticalFade(m_pMask, topAlpha, bottomAlpha);
}

// Results of the single steps are ignored: once there is a picture the answer is 1, even if a step
// refused its depth.
int KrDib::applyAttributes(const ObjDataAttr* attributes, int skipCrop) {
  if (!m_pDib) return 0;
  if (!attributes) return 1;
  const ObjDataAttr& a = *attributes;
  if ((a.m_nFlagsA & ObjDataAttr::kCropSet) && !skipCrop) {
    cropByFractions(a.m_dCropLeft, a.m_dCropRight, a.m_dCropTop, a.m_dCropBottom);
  }
  if (a.m_nFlagsA & ObjDataAttr::kTransparencySet) setTransparency(a.m_nTransparency);
  if (a.m_nFlagsB & (ObjDataAttr::kContrastSet | ObjDataAttr::kBrightnessSet)) {
    // A value whose flag is not set is passed as 0, whatever the field holds.
    brightnessContrast((a.m_nFlagsB & ObjDataAttr::kContrastSet) ? a.m_nContrast : 0,
                       (a.m_nFlagsB & ObjDataAttr::kBrightnessSet) ? a.m_nBrightness : 0,
                       (a.m_nFlagsC & ObjDataAttr::kAlternativeCurves) != 0);
  }
  if (a.m_nFlagsB & ObjDataAttr::kBlurSet) blur(a.m_nBlurRadius, 0);
  // At most one colour mode runs, the first match winning, so negative beats sepia and a dark tint
  // beats a light one. It follows brightness and contrast so that the black-and-white threshold
  // judges the adjusted greys.
  if (a.m_nFlagsA & ObjDataAttr::kNegative) {
    negative();
  } else if (a.m_nFlagsA & ObjDataAttr::kBlackAndWhite) {
    blackAndWhite(a.m_nThreshold);
  } else if (a.m_nFlagsA & ObjDataAttr::kGreyscale) {
    greyscale();
  } else if (a.m_nFlagsA & ObjDataAttr::kWashout) {
    washout();
  } else if (a.m_nFlagsB & ObjDataAttr::kSepia) {
    sepia();
  } else if (a.m_nDarkTint != ObjDataAttr::kNoColor) {
    darkTint(a.m_nDarkTint);
  } else if (a.m_nLightTint != ObjDataAttr::kNoColor) {
    lightTint(a.m_nLightTint);
  }
  if (a.m_nFlagsB & (ObjDataAttr::kFlipVertical | ObjDataAttr::kFlipHorizontal)) {
    flip((a.m_nFlagsB & ObjDataAttr::kFlipVertical) != 0,
         (a.m_nFlagsB & ObjDataAttr::kFlipHorizontal) != 0);
  }
  if (a.m_nFlagsB & ObjDataAttr::kShadow) {
    DibEdgeShadow(m_pDib, a.m_nShadowColor, a.m_nShadowTransparency, a.m_nShadowBlur,
                  a.m_nShadowAngle, a.m_nShadowDistance);
  }
  return 1;
}
