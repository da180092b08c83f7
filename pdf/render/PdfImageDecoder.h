// Turns PDF image streams into bitmaps for the image items: rows come
// through the image row reader and the colour map, optionally sampled down
// (every step-th row and column) so that a scan of many times the device
// resolution costs no more than the device needs. Sizes are checked in 64
// bits against the bitmap cap before anything is allocated; a short stream
// leaves its missing rows as the reader gives them.
#pragma once

#include <cstdint>

#include "skia/SkiaBitmap.h"

class PdfStream;
class PdfImageColorMap;

// How far a decode got and whether to stop: `check` (with `data`) is asked
// before every row and true stops the decode; `rows` counts the rows
// decoded; `empty` is set when the stream had no data at all.
struct PdfDecodeProgress {
  bool (*check)(void* data) = nullptr;
  void* data = nullptr;
  int32_t rows = 0;
  bool stopped = false;
  bool empty = false;
};

struct PdfImageDecoder {
  // The smallest step at or above `step` whose bitmap of `bytesPerPixel`
  // fits the cap; 0 when none does.
  static int32_t fitStep(int32_t width, int32_t height, int32_t bytesPerPixel, int32_t step);
  // Colour image to premultiplied ARGB_8888; samples whose components all
  // lie in the colour-key ranges become transparent.
  static bool decodeColor(PdfStream* str, int32_t width, int32_t height, PdfImageColorMap* map,
                          const int32_t* maskColors, int32_t step, krskia::SkiaBitmap* out,
                          PdfDecodeProgress* progress = nullptr);
  // Opaque colour image to RGB 5-6-5; an Indexed image converts through a
  // palette made once from its colour map.
  static bool decode565(PdfStream* str, int32_t width, int32_t height, PdfImageColorMap* map,
                        int32_t step, krskia::SkiaBitmap* out, PdfDecodeProgress* progress = nullptr);
  // Colour image to 8-bit grey levels (an A8 bitmap drawn as grey).
  static bool decodeGrey(PdfStream* str, int32_t width, int32_t height, PdfImageColorMap* map,
                         int32_t step, krskia::SkiaBitmap* out, PdfDecodeProgress* progress = nullptr);
  // 1-bit mask to A8: 255 where the mask paints (a 0 bit, or a 1 bit with
  // invert), else 0.
  static bool decodeStencil(PdfStream* str, int32_t width, int32_t height, bool invert,
                            int32_t step, krskia::SkiaBitmap* out,
                            PdfDecodeProgress* progress = nullptr);
  // Soft mask (grey samples through its map) to A8.
  static bool decodeSoftMask(PdfStream* str, int32_t width, int32_t height, PdfImageColorMap* map,
                             krskia::SkiaBitmap* out);
  // `src` (ARGB_8888, RGB 5-6-5 or A8) made ow × oh (no larger) by
  // averaging: each output pixel is the mean of the block of source pixels
  // it covers, the rows and columns spread evenly over the output's.
  static bool reduce(const krskia::SkiaBitmap& src, int32_t ow, int32_t oh,
                     krskia::SkiaBitmap* out);
  // Multiplies the colour bitmap by the mask, the mask stretched to its size.
  static void applyAlpha(krskia::SkiaBitmap* image, const krskia::SkiaBitmap& mask);
  // Un-premultiplies a soft-masked image against its matte colour first.
  static void removeMatte(krskia::SkiaBitmap* image, const krskia::SkiaBitmap& mask,
                          uint32_t matteRgb);
};
