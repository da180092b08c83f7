// Images of the Skia output device: each becomes one image item holding the
// decoded bitmap and the matrix from its pixels to page pixels.
#include <cmath>
#include <new>

#include "pdf/base/PdfFoundation.h"
#include "pdf/gfx/PdfGfxState.h"
#include "pdf/gfx/PdfImageColorMap.h"
#include "pdf/render/PdfImageDecoder.h"
#include "pdf/render/PdfImageItem.h"
#include "pdf/render/PdfSkiaOutputDevice.h"
#include "pdf/base/PdfDict.h"
#include "pdf/stream/PdfJPXStream.h"
#include "pdf/stream/PdfStream.h"

using krskia::SkiaBitmap;
using krskia::SkiaMatrix;

namespace {

// The image's unit square under the CTM: pixel (x, y) of a w × h bitmap
// sits at (x / w, 1 - y / h) of the unit square (row 0 on top).
SkiaMatrix UnitToPage(const float* ctm, int32_t w, int32_t h) {
  SkiaMatrix c = SkiaMatrix::make(ctm[0], ctm[1], ctm[2], ctm[3], ctm[4], ctm[5]);
  return c.after(SkiaMatrix::make(1.0 / w, 0, 0, -1.0 / h, 0, 1));
}

// The sampling step that keeps at least the placed resolution (page pixels
// are 300 dpi, beyond what a screen shows at ordinary zooms).
int32_t StepFor(const float* ctm, int32_t width, int32_t height) {
  double dw = std::hypot(double(ctm[0]), double(ctm[1]));
  double dh = std::hypot(double(ctm[2]), double(ctm[3]));
  if (!(dw >= 1)) dw = 1;
  if (!(dh >= 1)) dh = 1;
  double r = std::min(width / dw, height / dh);
  return r >= 2 ? int32_t(std::min(r, 4096.0)) : 1;
}

}  // namespace

bool PdfSkiaOutputDevice::imagePlacement(PdfGfxState* state, int32_t* rect) const {
  const float* m = state->m_ctm;
  double det = double(m[0]) * m[3] - double(m[1]) * m[2];
  if (det == 0 || !std::isfinite(det)) return false;
  double xs[4] = {m[4], m[4] + m[0], m[4] + m[2], m[4] + m[0] + m[2]};
  double ys[4] = {m[5], m[5] + m[1], m[5] + m[3], m[5] + m[1] + m[3]};
  double x0 = xs[0], x1 = xs[0], y0 = ys[0], y1 = ys[0];
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, xs[i]), x1 = std::max(x1, xs[i]);
    y0 = std::min(y0, ys[i]), y1 = std::max(y1, ys[i]);
  }
  // Far beyond any page: no placement.
  if (!(x0 > -1e8 && y0 > -1e8 && x1 < 1e8 && y1 < 1e8)) return false;
  rect[0] = int32_t(std::floor(x0));
  rect[1] = int32_t(std::floor(y0));
  rect[2] = std::max(1, int32_t(std::ceil(x1)) - rect[0]);
  rect[3] = std::max(1, int32_t(std::ceil(y1)) - rect[1]);
  return true;
}

PdfImageItem* PdfSkiaOutputDevice::newImageItem(PdfGfxState* state) {
  if (m_state == nullptr) return nullptr;
  int32_t rect[4], c[4];
  if (!imagePlacement(state, rect) || !itemClip(rect, c)) return nullptr;
  PdfImageItem* item = new PdfImageItem();
  if (item == nullptr) return nullptr;
  for (int k = 0; k < 4; ++k) item->bounds[k] = rect[k];
  if ((c[0] != 0 || c[1] != 0 || c[2] != 0 || c[3] != 0) && !item->setClipRect(c)) {
    PdfSetError(-1);
    delete item;
    return nullptr;
  }
  if (!item->setClipRecord(m_state->clipPaths)) {
    delete item;
    return nullptr;
  }
  item->setFillOpacity(state->m_fillOpacity);
  item->setBlendMode(state->m_blendMode);
  return item;
}

void PdfSkiaOutputDevice::finishImageItem(PdfImageItem* item, PdfGfxState* state) {
  const SkiaBitmap& b = item->bitmap();
  item->toPage = UnitToPage(state->m_ctm, b.width(), b.height());
  appendItem(item);
}

void PdfSkiaOutputDevice::drawStencilMask(PdfGfxState* state, PdfObject* ref, PdfStream* str,
                                          int32_t width, int32_t height, bool invert,
                                          bool inlineImg) {
  PdfImageItem* item = newImageItem(state);
  if (item == nullptr) {
    PdfOutputDevice::drawStencilMask(state, ref, str, width, height, invert, inlineImg);
    return;
  }
  struct Hold {
    PdfImageItem* p;
    ~Hold() { delete p; }
  } hold{item};
  int32_t step = PdfImageDecoder::fitStep(width, height, 1, StepFor(state->m_ctm, width, height));
  if (step == 0 || !PdfImageDecoder::decodeStencil(str, width, height, invert, step, &item->bitmap()))
    return;
  item->isStencil = true;
  PdfColorSpace* cs = state->m_fillColorSpace;
  if (cs != nullptr) {
    PdfRGB rgb;
    cs->getRGB(&state->m_fillColor, &rgb);
    item->colour = PdfPackRGB(rgb) & 0xFFFFFF;
  }
  hold.p = nullptr;
  finishImageItem(item, state);
}

void PdfSkiaOutputDevice::drawImage(PdfGfxState* state, PdfObject* ref, PdfStream* str,
                                    int32_t width, int32_t height, PdfImageColorMap* colorMap,
                                    const int32_t* maskColors, bool inlineImg) {
  PdfImageItem* item = colorMap != nullptr ? newImageItem(state) : nullptr;
  if (item == nullptr) {
    PdfOutputDevice::drawImage(state, ref, str, width, height, colorMap, maskColors, inlineImg);
    return;
  }
  struct Hold {
    PdfImageItem* p;
    ~Hold() { delete p; }
  } hold{item};
  int32_t step = PdfImageDecoder::fitStep(width, height, 4, StepFor(state->m_ctm, width, height));
  if (step == 0 || !PdfImageDecoder::decodeColor(str, width, height, colorMap, maskColors, step,
                                                 &item->bitmap())) {
    return;
  }
  // A JPEG 2000 picture may carry its own soft mask (SMaskInData).
  if (str->getKind() == strJPX && str->getDict() != nullptr) {
    PdfObject inData;
    str->getDict()->lookup("SMaskInData", &inData);
    bool wanted = inData.isInt() && inData.intg > 0;
    inData.free();
    PdfJPXStream* jpx = static_cast<PdfJPXStream*>(str);
    const uint8_t* alpha = jpx->alphaPlane();
    SkiaBitmap mask;
    if (wanted && alpha != nullptr &&
        mask.setExternalPixels(krskia::SkiaConfig::a8, jpx->width(), jpx->height(), jpx->width(),
                               const_cast<uint8_t*>(alpha))) {
      PdfImageDecoder::applyAlpha(&item->bitmap(), mask);
    }
  }
  hold.p = nullptr;
  finishImageItem(item, state);
}

void PdfSkiaOutputDevice::drawImageWithMask(PdfGfxState* state, PdfObject* ref, PdfStream* str,
                                            int32_t width, int32_t height,
                                            PdfImageColorMap* colorMap, PdfStream* maskStr,
                                            int32_t maskWidth, int32_t maskHeight,
                                            bool maskInvert) {
  PdfImageItem* item = newImageItem(state);
  if (item == nullptr) return;
  struct Hold {
    PdfImageItem* p;
    ~Hold() { delete p; }
  } hold{item};
  int32_t step = PdfImageDecoder::fitStep(width, height, 4, StepFor(state->m_ctm, width, height));
  if (step == 0 ||
      !PdfImageDecoder::decodeColor(str, width, height, colorMap, nullptr, step, &item->bitmap())) {
    return;
  }
  SkiaBitmap mask;
  int32_t mstep = PdfImageDecoder::fitStep(maskWidth, maskHeight, 1, 1);
  // An explicit mask paints where its samples are 0 (1 with Decode [1 0]);
  // the stencil decoder's "paints" is exactly that opacity.
  if (mstep == 0 ||
      !PdfImageDecoder::decodeStencil(maskStr, maskWidth, maskHeight, maskInvert, mstep, &mask)) {
    return;
  }
  PdfImageDecoder::applyAlpha(&item->bitmap(), mask);
  hold.p = nullptr;
  finishImageItem(item, state);
}

void PdfSkiaOutputDevice::drawImageWithSoftMask(PdfGfxState* state, PdfObject* ref,
                                                PdfStream* str, int32_t width, int32_t height,
                                                PdfImageColorMap* colorMap, PdfStream* maskStr,
                                                int32_t maskWidth, int32_t maskHeight,
                                                PdfImageColorMap* maskColorMap, PdfRGB* matte) {
  PdfImageItem* item = newImageItem(state);
  if (item == nullptr) return;
  struct Hold {
    PdfImageItem* p;
    ~Hold() { delete p; }
  } hold{item};
  int32_t step = PdfImageDecoder::fitStep(width, height, 4, StepFor(state->m_ctm, width, height));
  if (step == 0 ||
      !PdfImageDecoder::decodeColor(str, width, height, colorMap, nullptr, step, &item->bitmap())) {
    return;
  }
  SkiaBitmap mask;
  if (!PdfImageDecoder::decodeSoftMask(maskStr, maskWidth, maskHeight, maskColorMap, &mask)) return;
  if (matte != nullptr) {
    uint32_t packed = PdfPackRGB(*matte);  // 0xFFBBGGRR
    uint32_t rgb = ((packed & 0xFF) << 16) | (packed & 0xFF00) | ((packed >> 16) & 0xFF);
    PdfImageDecoder::removeMatte(&item->bitmap(), mask, rgb);
  }
  PdfImageDecoder::applyAlpha(&item->bitmap(), mask);
  hold.p = nullptr;
  finishImageItem(item, state);
}
