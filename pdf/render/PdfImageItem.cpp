#include "pdf/render/PdfImageItem.h"

#include <algorithm>
#include <cmath>

#include "pdf/render/PdfImageDecoder.h"
#include "pdf/render/PdfRenderContext.h"
#include "skia/SkiaCanvas.h"

using namespace krskia;

int64_t PdfImageItem::byteSize() const {
  return PdfDisplayItem::byteSize() + 72 + int64_t(m_bitmap.rowBytes()) * m_bitmap.height();
}

void PdfImageItem::draw(const PdfRenderContext& ctx) const {
  SkiaCanvas* canvas = ctx.canvas;
  if (canvas == nullptr || m_bitmap.isEmpty()) return;
  double z = ctx.zoom();
  double l = bounds[0] * z - ctx.originX, t = bounds[1] * z - ctx.originY;
  double r = (int64_t(bounds[0]) + bounds[2]) * z - ctx.originX;
  double b = (int64_t(bounds[1]) + bounds[3]) * z - ctx.originY;
  const SkiaIRect& w = ctx.window;
  if (r < w.left || b < w.top || l > w.right || t > w.bottom) return;
  if (drawBlended(ctx)) return;
  if (drawThroughSoftMask(ctx)) return;
  const PdfItemAttributes* a = attributes();
  uint8_t alpha = a != nullptr ? a->fillAlpha : 255;
  // Blend modes the canvas cannot do leave the destination as it is, as
  // for path items; the separable ones draw source-over.
  if (a != nullptr && a->blendMode > 5 && a->blendMode != 10) return;
  canvas->save();
  canvas->translate(-ctx.originX, -ctx.originY);
  canvas->scale(z, z);
  if (const int32_t* clip = clipRect()) {
    canvas->clipRect(SkiaRect::make(float(clip[0]), float(clip[1]), float(clip[0] + clip[2]),
                                    float(clip[1] + clip[3])));
  }
  if (const SkiaClipRecord* record = clipRecord(); record != nullptr && !ctx.clipMade(record))
    record->clip(canvas);
  uint32_t rgb = colour & 0xFFFFFF;
  uint32_t argb = 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
  // Filtered: a picture drawn smaller than its pixels is averaged down to
  // the device pixels it covers first, so that each device pixel shows the
  // mean of the pixels under it rather than the one under its centre.
  const SkiaMatrix toDevice = canvas->matrix().after(toPage);
  const int32_t bw = m_bitmap.width(), bh = m_bitmap.height();
  auto across = [](double a, double b, int32_t n) {
    const double d = std::hypot(a, b) * n;  // device pixels along the picture's row or column
    return std::isfinite(d) && d < n - 0.5 ? std::max(1, int32_t(std::lround(d))) : n;
  };
  const int32_t ow = across(toDevice.a, toDevice.b, bw), oh = across(toDevice.c, toDevice.d, bh);
  SkiaBitmap reduced;
  if ((ow < bw || oh < bh) && PdfImageDecoder::reduce(m_bitmap, ow, oh, &reduced)) {
    const SkiaMatrix toReduced =
        toPage.after(SkiaMatrix::scale(double(bw) / ow, double(bh) / oh));
    canvas->drawBitmap(reduced, toReduced, alpha, argb, isGrey);
  } else {
    canvas->drawBitmap(m_bitmap, toPage, alpha, argb, isGrey);
  }
  canvas->restore();
}
