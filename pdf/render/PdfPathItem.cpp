#include "pdf/render/PdfPathItem.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "pdf/base/PdfFoundation.h"
#include "pdf/render/PdfGradient.h"
#include "pdf/render/PdfRenderContext.h"

using namespace krskia;

PdfPathItem::~PdfPathItem() {
  releasePath();
  PdfMem::free(m_dash);
  delete m_gradient;
}

void PdfPathItem::setGradient(PdfGradient* gradient) {
  if (gradient == m_gradient) return;
  delete m_gradient;
  m_gradient = gradient;
}

void PdfPathItem::releasePath() {
  if (m_holder != nullptr) m_holder->release();
  m_holder = nullptr;
}

int64_t PdfPathItem::byteSize() const {
  int64_t n = PdfDisplayItem::byteSize() + 24;
  if (m_holder != nullptr) n += 4 * (int64_t(m_holder->subpathCount) + 4);
  if (m_dash != nullptr) n += 4 * int64_t(m_dashCount);
  if (m_gradient != nullptr) n += m_gradient->byteSize();
  return n;
}

void PdfPathItem::draw(const PdfRenderContext& ctx) const {
  SkiaCanvas* canvas = ctx.canvas;
  if (canvas == nullptr || m_holder == nullptr) return;
  double z = ctx.zoom();
  // The item's bounds in view pixels must meet the window.
  double l = bounds[0] * z - ctx.originX, t = bounds[1] * z - ctx.originY;
  double r = (int64_t(bounds[0]) + bounds[2]) * z - ctx.originX;
  double b = (int64_t(bounds[1]) + bounds[3]) * z - ctx.originY;
  const SkiaIRect& w = ctx.window;
  if (r < w.left || b < w.top || l > w.right || t > w.bottom) return;
  bool fill = (flags & kPathItemFill) != 0 && (flags & kPathItemFillNonMarking) == 0;
  bool stroke = (flags & kPathItemStroke) != 0 && (flags & kPathItemStrokeNonMarking) == 0;
  if (!fill && !stroke) return;
  if (drawBlended(ctx)) return;
  if (drawThroughSoftMask(ctx)) return;

  canvas->save();
  canvas->translate(-ctx.originX, -ctx.originY);
  canvas->scale(z, z);
  // A fill less than a view pixel wide or high is drawn as a one-pixel line
  // (below); its clip, the item's bounds in page pixels, is opened to that
  // pixel, or the line would be cut back to the sliver and vanish wherever
  // it misses a pixel's centre.
  const float* bb = m_holder->bounds;
  const double bw = (bb[2] - bb[0]) * z, bh = (bb[3] - bb[1]) * z;
  const bool sliver = fill && !stroke && (bw < 1 || bh < 1);
  // A clip rectangle that holds the item's bounds (an item inside the page's
  // clip keeps its bounds as its clip) cuts nothing from a fill: the canvas is
  // spared it. A shading band's stroke reaches past the band's bounds to close
  // the seam with its neighbour, and is left so. A plain stroke keeps it:
  // drawn at least a view pixel wide, and with its miter joins, it reaches
  // past bounds padded by its own width, and the clip is what keeps a
  // hairline to the pixels its bounds give it.
  const int32_t* clip = clipRect();
  const bool lineOnly = stroke && !fill;
  if (clip != nullptr && !sliver && !lineOnly && clip[0] <= bounds[0] && clip[1] <= bounds[1] &&
      int64_t(clip[0]) + clip[2] >= int64_t(bounds[0]) + bounds[2] &&
      int64_t(clip[1]) + clip[3] >= int64_t(bounds[1]) + bounds[3]) {
    clip = nullptr;
  }
  if (clip != nullptr) {
    double cl = clip[0], ct = clip[1], cr = double(clip[0]) + clip[2], cb = double(clip[1]) + clip[3];
    if (sliver) {
      const double half = 0.5 / z + 1;
      if (bw < 1 && (cr - cl) * z < 2) {
        const double mid = (cl + cr) * 0.5;
        cl = std::min(cl, mid - half), cr = std::max(cr, mid + half);
      }
      if (bh < 1 && (cb - ct) * z < 2) {
        const double mid = (ct + cb) * 0.5;
        ct = std::min(ct, mid - half), cb = std::max(cb, mid + half);
      }
    }
    canvas->clipRect(SkiaRect::make(float(cl), float(ct), float(cr), float(cb)));
  }
  if (const SkiaClipRecord* record = clipRecord(); record != nullptr && !ctx.clipMade(record))
    record->clip(canvas);
  SkiaPaint paint;
  paint.setAntiAlias(true);
  uint32_t rgb = colour & 0xFFFFFF;
  if (ctx.hasBackground && rgb == 0xFFFFFF) rgb = ctx.background & 0xFFFFFF;
  // Items keep red in the low byte; the canvas takes 0xAARRGGBB.
  uint32_t argb = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
  paint.setColor(argb | 0xFF000000u);
  // Opacity, caps, blend mode; a mode that leaves the canvas as it is draws nothing.
  if (!applyAttributes(&paint, ctx)) {
    canvas->restore();
    return;
  }
  // The drawable path is made for this draw only (see PdfCompactPath).
  SkiaPath path;
  if (!m_holder->path.toSkia(&path)) {
    PdfSetError(-1);
    canvas->restore();
    return;
  }
  if (fill && m_gradient != nullptr) {
    // A shaded fill: the gradient's colours under the item's opacity.
    uint8_t alpha = paint.alpha();
    if (m_gradient->gradientPaint(&paint)) {
      paint.setAlpha(alpha);
      canvas->drawPath(path, paint);
      canvas->restore();
      return;
    }
  }
  if (stroke) {
    // Widths are in page pixels; a drawn line is at least one view pixel.
    double width = lineWidth * z < 1.0 ? 1.0 / z : lineWidth;
    paint.setStyle(fill ? SkiaPaintStyle::strokeAndFill : SkiaPaintStyle::stroke);
    paint.setStrokeWidth(static_cast<float>(width));
    paint.setStrokeJoin(lineJoin == 1   ? SkiaJoin::round
                        : lineJoin == 2 ? SkiaJoin::bevel
                                        : SkiaJoin::miter);
    paint.setStrokeMiter(miterLimit);
    if (m_dashCount > 0) paint.setDash(m_dash, m_dashCount, m_dashPhase);
    canvas->drawPath(path, paint);
  } else {
    if (sliver) {
      // A sliver would vanish: a one-pixel line along its longer side.
      SkiaPath line;
      double cx = (bb[0] + bb[2]) * 0.5, cy = (bb[1] + bb[3]) * 0.5;
      if (bw >= bh) {
        line.moveTo(bb[0], cy);
        line.lineTo(bb[2] > bb[0] ? bb[2] : bb[0] + 1 / z, cy);
      } else {
        line.moveTo(cx, bb[1]);
        line.lineTo(cx, bb[3] > bb[1] ? bb[3] : bb[1] + 1 / z);
      }
      paint.setStyle(SkiaPaintStyle::stroke);
      paint.setStrokeWidth(static_cast<float>(1.0 / z));
      canvas->drawPath(line, paint);
    } else {
      paint.setStyle(SkiaPaintStyle::fill);
      canvas->drawPath(path, paint);
    }
  }
  canvas->restore();
}
