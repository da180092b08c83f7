// A picture recorded by the Skia output device: a decoded bitmap (RGB_565,
// ARGB_8888 premultiplied, 8-bit grey, or an A8 stencil painted in the
// item's colour) with the
// matrix from its pixels to page pixels, drawn later at any zoom.
#pragma once

#include <cstdint>

#include "pdf/render/PdfDisplayItem.h"
#include "skia/SkiaBitmap.h"
#include "skia/SkiaMatrix.h"

// How a picture's rows and columns lie on the page: upright, turned a
// quarter to the left (its top towards the page's left edge) or to the
// right, or mirrored top to bottom or left to right. Pictures at other
// angles count as upright.
enum PdfImageOrientation : int32_t {
  kPdfImageUpright = 0,
  kPdfImageTurnedLeft = 1,   // rotated by 90 degrees
  kPdfImageTurnedRight = 2,  // rotated by 270 degrees
  kPdfImageFlippedVertically = 3,
  kPdfImageFlippedHorizontally = 4,
};

// The orientation of a picture drawn with `ctm` (its unit square to device
// pixels, y down).
int32_t PdfImageOrientationOf(const float ctm[6]);

class PdfImageItem : public PdfDisplayItem {
 public:
  PdfImageItem() = default;
  ~PdfImageItem() override = default;

  int32_t kind() const override { return 1; }
  int64_t byteSize() const override;
  void draw(const PdfRenderContext& ctx) const override;

  krskia::SkiaBitmap& bitmap() { return m_bitmap; }
  const krskia::SkiaBitmap& bitmap() const { return m_bitmap; }
  // Bitmap pixel (x, y) to page pixels.
  krskia::SkiaMatrix toPage;
  bool isStencil = false;
  // An 8-bit bitmap of grey levels (not a stencil).
  bool isGrey = false;
  // How the picture lies on the page (PdfImageOrientation); the drawing
  // itself follows `toPage`.
  int32_t orientation = 0;

 private:
  krskia::SkiaBitmap m_bitmap;
};
