// A picture recorded by the Skia output device: a decoded bitmap (RGB_565,
// ARGB_8888 premultiplied, 8-bit grey, or an A8 stencil painted in the
// item's colour) with the
// matrix from its pixels to page pixels, drawn later at any zoom.
#pragma once

#include <cstdint>

#include "pdf/render/PdfDisplayItem.h"
#include "skia/SkiaBitmap.h"
#include "skia/SkiaMatrix.h"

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

 private:
  krskia::SkiaBitmap m_bitmap;
};
