/*
 * Ties the pixel view, writer, base renderer and scan converter to one 16-bit target and brackets
 * every shape drawn there. A fill calls prepareWriter, which loads the painter fields into the
 * writer and scan converter, and afterwards resetShapeState with the same ropPath, which puts the
 * writer back to plain copying. The updated area grows from the scan converter's float bounds, so
 * these are read before the converter is reset.
 */
#include "graphics/raster/KrRasterContext.h"

#include <cfloat>

#include "image/KrDib.h"

KrRasterContext::KrRasterContext() { resetUpdatedArea(); }

bool KrRasterContext::attach(KrDib* target) {
  // Detaching first means that a refused target leaves the context empty rather than tied to the
  // previous one.
  detach();
  if (!target || !target->dib()) return false;
  int32_t w = 0, h = 0;
  target->size(&w, &h);
  m_view.init(target->bits(), w, h, target->bytesPerLine(8), 16);
  if (target->bitCount() != 16 || !KrBaseRenderer::acceptsSurface(m_view)) {
    m_view.clear();
    return false;
  }
  m_writer.attach(&m_view);
  if (!m_renderer.attach(&m_writer)) {
    m_view.clear();
    return false;
  }
  m_pTarget = target;
  m_bAttached = true;
  resetUpdatedArea();
  m_rasterizer.reset();
  m_rasterizer.resetClip(0, 0, w, h);
  return true;
}

void KrRasterContext::detach() {
  m_renderer.detach();
  m_writer.attach(nullptr);
  m_view.clear();
  m_pTarget = nullptr;
  m_bAttached = false;
  m_rasterizer.reset();
  m_rasterizer.resetClip(0, 0, 0, 0);
}

void KrRasterContext::prepareWriter(bool ropPath, const KrImageView* source) {
  if (ropPath) {
    m_rasterizer.setFillRule(m_nPolygonFillMode == 0   ? agg::fill_even_odd
                             : m_nPolygonFillMode == 1 ? agg::fill_non_zero
                                                       : agg::fill_non_zero);
    uint32_t op = m_nRasterOp;
    bool done = false;
    if (source) {
      // The added bit makes setRasterOp choose alpha mode 2; SRCCOPY stays unmarked because the
      // writer takes its copy path only on that exact code.
      if (op != KrPixelWriter565::kSrcCopy) op |= 0x40000000;
      // A 1-bit source under the mask mix goes through the copy path, since the raster-operation
      // path ignores the mix mode.
      if (source->bitsPerPixel == 1 && m_nMixMode == KrPixelWriter565::kMixMask) {
        m_writer.setMixMode(KrPixelWriter565::kMixMask);
        m_writer.setRasterOp(KrPixelWriter565::kSrcCopy);
        done = true;
      }
    }
    if (!done) {
      if (op & KrPixelWriter565::kSolidFill) {
        // The colour sits in the low three bytes, red lowest: 0x100000FF fills with red 255.
        m_writer.setSolidFill(op & 0xFF, (op >> 8) & 0xFF, (op >> 16) & 0xFF);
      } else {
        m_writer.setRasterOp(op);
      }
    }
  } else {
    m_writer.setMixMode(static_cast<uint8_t>(m_nMixMode));
    m_rasterizer.setCoverageMode(m_nCoverageMapMode);
  }
  if (m_nFlags & kFlagAntiAliasOff) m_rasterizer.setAliased(true);
}

void KrRasterContext::resetShapeState(bool ropPath) {
  if (m_nFlags & kFlagMergeBounds) mergeBounds();
  if (ropPath) {
    m_writer.setRasterOp(KrPixelWriter565::kSrcCopy);
    m_writer.setAlphaMode(0);
    if (m_nPolygonFillMode == 0) m_rasterizer.setFillRule(agg::fill_non_zero);
  }
  m_writer.setMixMode(KrPixelWriter565::kMixCopy);
  if (m_nFlags & kFlagAntiAliasOff) m_rasterizer.setAliased(false);
  m_rasterizer.reset();
}

void KrRasterContext::mergeBounds() {
  const KrCellRasterizer& r = m_rasterizer;
  if (r.floatMinX() < m_updated[0]) m_updated[0] = r.floatMinX();
  if (r.floatMinY() < m_updated[1]) m_updated[1] = r.floatMinY();
  if (r.floatMaxX() > m_updated[2]) m_updated[2] = r.floatMaxX();
  if (r.floatMaxY() > m_updated[3]) m_updated[3] = r.floatMaxY();
}

void KrRasterContext::resetUpdatedArea() {
  // Inverted extremes let the first merged bounds replace all four values, and updatedArea reads
  // min above max as empty.
  m_updated[0] = m_updated[1] = FLT_MAX;
  m_updated[2] = m_updated[3] = -FLT_MAX;
}

bool KrRasterContext::updatedArea(float out[4]) const {
  if (m_updated[0] > m_updated[2] || m_updated[1] > m_updated[3]) {
    out[0] = out[1] = out[2] = out[3] = 0;
    return false;
  }
  for (int i = 0; i < 4; ++i) out[i] = m_updated[i];
  return true;
}
