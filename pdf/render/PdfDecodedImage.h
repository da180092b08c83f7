// A PDF image turned into the bitmaps the renderer draws: stencil masks and
// grey images as 8-bit bitmaps, plain colour images as RGB 5-6-5 (half the
// memory of 32-bit pixels), colour-keyed or separately masked colour images
// as ARGB_8888 with their 8-bit mask beside them. The record keeps what an
// image cache compares to reuse a decode.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"
#include "pdf/gfx/PdfOutputDevice.h"
#include "skia/SkiaBitmap.h"

class PdfImageColorMap;
class PdfStream;

struct PdfDecodedImage : PdfHeapObject {
  krskia::SkiaBitmap* image = nullptr;  // owned: the colour image or stencil
  krskia::SkiaBitmap* mask = nullptr;   // owned: the 8-bit mask of a masked image
  PdfImageColorMap* colourMap = nullptr;  // borrowed; null for stencil masks
  // Owned: minimum and maximum per component of the colour keys, or for a
  // stencil mask its fill colour (three words); null when none.
  int32_t* maskColours = nullptr;
  int32_t maskColourCount = 0;
  int32_t width = 0, height = 0;        // samples
  int32_t outWidth = 0, outHeight = 0;  // pixels of `image` (smaller when sampled down)
  int32_t maskWidth = 0, maskHeight = 0;
  int32_t option = 0;
  uint8_t isStencil = 0, useGray = 0, invert = 0;
  // Every step-th row and sample is kept (1: all).
  int32_t step = 1;

  ~PdfDecodedImage();
  // The bytes the record holds, for the cache budget.
  int64_t memoryEstimate() const;
  // The same decode: colour map, sizes, flags, option and mask size.
  bool matches(const PdfDecodedImage& other) const;
};

struct PdfImageDecodeRequest {
  PdfStream* stream = nullptr;  // the image data (borrowed)
  int32_t width = 0, height = 0;
  PdfImageColorMap* colourMap = nullptr;  // borrowed; null for a stencil
  // Colour keys (two per component) or, for a stencil, its fill colour
  // (three words); null when none.
  const int32_t* maskColours = nullptr;
  bool stencil = false;
  bool invert = false;  // stencils: a 1 bit paints; masks: a 0 bit shows the image
  int32_t option = 0;
  PdfStream* maskStream = nullptr;  // 1-bit explicit mask, or null
  int32_t maskWidth = 0, maskHeight = 0;
  // Asked before anything is made and before every row of a masked image;
  // true stops the decode.
  PdfAbortCheck abortCheck = nullptr;
  void* abortData = nullptr;
  bool grey = false;  // decode colour images to 8-bit grey
  int32_t step = 1;
};

// The decoded image, or null: on an abort before decoding, without memory
// (engine error word -1), or for sizes the bitmap cap refuses. A stream
// without any row gives the record without an image and error word 16. The
// time budget raises through the engine's exception; what was made is
// freed on the way out.
PdfDecodedImage* decodePdfImage(const PdfImageDecodeRequest& request);
void freeDecodedImage(PdfDecodedImage* image);

// True when the image goes the 8-bit grey way by its colour space (one grey
// component: DeviceGray, CalGray, a one-component ICC space).
bool PdfImageWantsGrey(PdfImageColorMap* map);
