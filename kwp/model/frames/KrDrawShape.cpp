/*
 * Paints a drawing frame by calling geometry steps that the derived classes supply, and gives
 * those classes shared hit-test, copy and coordinate helpers. draw maps the page rectangle to
 * device coordinates once and hands both rectangles to the steps. A picture fill ends in the same
 * fill step as a plain one, after a picture brush is selected on the painter. Hit tests stay in
 * page units, so their tolerance does not depend on the zoom.
 */
#include "kwp/model/frames/KrDrawShape.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "common/services/KrUnits.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/shape/KrDrawingFigures.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrLineFormat.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShapePaint.h"
#include "kwp/records/KrViewport.h"
#include "kwp/model/frames/KwpFrame.h"

namespace {

bool isDrawingFrameType(uint8_t t) { return t == 4 || (t >= 6 && t <= 10); }

}  // namespace

KrDrawShape* KrDrawShape::fromContent(uint8_t frameType, void* content) {
  if (content == nullptr || !isDrawingFrameType(frameType)) return nullptr;
  // The pointer was stored as a KrShapeFormat, so it is cast back to exactly that before the cast
  // down to the drawing shape. A direct cast from void* would skip any address adjustment between
  // the two classes.
  return static_cast<KrDrawShape*>(static_cast<KrShapeFormat*>(content));
}

KrDrawShape* KrDrawShape::ofFrame(const KwpFrame* frame) {
  return frame != nullptr ? fromContent(frame->m_nType, frame->content()) : nullptr;
}

int32_t KrDrawShape::hitTolerance() const { return std::max<int32_t>(m_line.m_nWidth / 2, 500); }

bool KrDrawShape::fillPresent() const {
  return m_fill.m_nType != kFillNone && m_fill.m_crColor != 0xFFFFFFFFu;
}

bool KrDrawShape::outlinePresent() const { return m_line.m_crColor != 0xFFFFFFFFu; }

bool KrDrawShape::hitTestBounds(int32_t x, int32_t y, const KrRect& rect) const {
  // The 64-bit tolerance keeps the widened edges from overflowing near the int32 limits.
  int64_t g = hitTolerance();
  return x >= rect.left - g && y >= rect.top - g && x < rect.right + g && y < rect.bottom + g;
}

bool KrDrawShape::hitPath(const KrPoint* points, int32_t count, int32_t x, int32_t y,
                          int32_t tolerance) {
  if (points == nullptr || count < 2) return false;
  return polylineHit(points, count - 1, KrPoint(x, y), tolerance);
}

bool KrDrawShape::isPictureFrame(const KwpFrame* frame) {
  return frame != nullptr && (frame->m_nFlags1 & 0x80) != 0;
}

KrLineFormat KrDrawShape::deviceLine(const KrViewport* viewport) const {
  KrLineFormat line(m_line);
  if (viewport != nullptr) {
    // Converts the width on a copy, so m_line keeps its page units; the horizontal resolution
    // serves lines of every direction.
    line.m_nWidth = KrLogToPixel(m_line.m_nWidth, viewport->dpiX, viewport->zoom);
    line.m_bHasWidth = 1;
  }
  return line;
}

void KrDrawShape::draw(KrPainter* painter, const KwpFrame* /*frame*/, const KrRect& rect,
                       const KrViewport* viewport, bool suppressFill) {
  if (painter == nullptr) return;
  KrRect device = KrDrawShapeRectToDevice(viewport, rect);
  if (fillPresent() && !suppressFill) {
    // The shadow comes first so that the fill covers it where the two overlap.
    if (hasShadow()) shadowStep(painter, device, rect, viewport);
    if (m_fill.m_nType == kFillPicture) {
      pictureFillStep(painter, device, rect, viewport);
    } else {
      fillStep(m_fill, painter, device, rect, viewport);
    }
  }
  if (outlinePresent()) outlineStep(deviceLine(viewport), painter, device, rect, viewport);
}

void KrDrawShape::pictureFillStep(KrPainter* painter, const KrRect& device, const KrRect& rect,
                                  const KrViewport* viewport) {
  // A picture is decoded for the resolution and zoom it is shown at.
  if (viewport == nullptr) return;
  ShapeDrawView view{static_cast<int16_t>(viewport->dpiX), static_cast<int16_t>(viewport->dpiY),
                     viewport->zoom, 0};
  view.pPainter = painter;
  ShapePaintStateGuard guard(painter);
  // The picture is stretched over the frame; the class's fill step cuts it
  // to its own geometry through the brush selected here.
  painter->setBrushRectsFrom(&device, &device);
  painter->m_nConstAlpha = static_cast<uint8_t>(m_fill.effectiveAlpha());
  ShapeFillImage image;
  attachPicture(&image.dib, 1);
  KrBrush brush;
  applyFill(&view, nullptr, &brush, device, &image.dib, false, false, false);
  // The selected brush is a local object, so the fill step that paints with it has to run before
  // this method returns.
  painter->selectBrush(&brush);
  fillStep(m_fill, painter, device, rect, viewport);
}

void KrDrawShape::drawShadow(KrPainter* painter, const KrRect& rect, const KrViewport* viewport) {
  if (painter == nullptr || !fillPresent() || !hasShadow()) return;
  shadowStep(painter, KrDrawShapeRectToDevice(viewport, rect), rect, viewport);
}

void KrDrawShape::shadowStep(KrPainter* painter, const KrRect& device, const KrRect& rect,
                             const KrViewport* viewport) {
  const KrShadowFormat* shadow = m_pShadow;
  if (shadow == nullptr) return;
  // The default pair is in EMU (two points); other offsets are twips.
  int32_t ox = shadow->usesDefaultOffset() ? 40 : shadow->m_nOffsetX;
  int32_t oy = shadow->usesDefaultOffset() ? 40 : shadow->m_nOffsetY;
  // The offset is needed in two units: dx and dy move the device rectangle, ox and oy the page
  // rectangle, so the fill step receives a matching pair. Without a viewport the two are equal.
  int32_t dx = viewport != nullptr ? KrLogToPixel(ox, viewport->dpiX, viewport->zoom) : ox;
  int32_t dy = viewport != nullptr ? KrLogToPixel(oy, viewport->dpiY, viewport->zoom) : oy;
  // A solid fill in the shadow's colour replaces the shape's own, so a picture-filled shape casts
  // a plain silhouette. The mask drops the top byte of the resolved colour.
  KrFillFormat fill(kFillSolid);
  fill.m_crColor = KrResolveColorRef(shadow->m_crColor) & 0xFFFFFF;
  KrRect moved(device.left + dx, device.top + dy, device.right + dx, device.bottom + dy);
  KrRect movedRect(rect.left + ox, rect.top + oy, rect.right + ox, rect.bottom + oy);
  fillStep(fill, painter, moved, movedRect, viewport);
}

bool KrDrawShape::copyShapeTo(KrDrawShape* copy) const {
  if (copy == nullptr) return false;
  try {
    // The format copy only reads the source (copying a line may drop the
    // source's empty line-end record, hence the cast).
    copy->KrShapeFormat::assign(const_cast<KrDrawShape&>(*this));
  } catch (const std::bad_alloc&) {
    // Some formats may already have been copied at this point, so the caller has to discard the
    // copy.
    return false;
  }
  copy->m_bEffectsEnabled = m_bEffectsEnabled;
  copy->m_bRotationEnabled = m_bRotationEnabled;
  copy->m_bEffectsLocal = m_bEffectsLocal;
  return true;
}

KrPoint KrDrawShapeToDevice(const KrViewport* viewport, int32_t x, int32_t y) {
  if (viewport == nullptr) return KrPoint(x, y);
  return KrPoint(viewport->toDevice(x, true) + viewport->offsetX - viewport->scrollX,
                 viewport->toDevice(y, false) + viewport->offsetY - viewport->scrollY);
}

KrRect KrDrawShapeRectToDevice(const KrViewport* viewport, const KrRect& rect) {
  KrRect device = rect;
  if (viewport != nullptr) viewport->rectToDevice(&device, true);
  return device;
}

void KrDrawShapeArcPoints(const KrRect& box, double start, double sweep, int32_t steps,
                          KrPoint* out) {
  if (out == nullptr || steps < 1) return;
  double cx = (double(box.left) + box.right) / 2, cy = (double(box.top) + box.bottom) / 2;
  double rx = (double(box.right) - box.left) / 2, ry = (double(box.bottom) - box.top) / 2;
  // Both ends are included: a sweep of 90 from 0 in 4 steps gives points at 0, 22.5, 45, 67.5 and
  // 90 degrees. The sine is subtracted because y grows downward, so 90 degrees in a box from (0,
  // 0) to (100, 100) is (50, 0).
  for (int32_t i = 0; i <= steps; ++i) {
    double a = (start + sweep * i / steps) * 3.14159265358979323846 / 180.0;
    out[i] = KrPoint(static_cast<int32_t>(std::lround(cx + rx * std::cos(a))),
                     static_cast<int32_t>(std::lround(cy - ry * std::sin(a))));
  }
}
