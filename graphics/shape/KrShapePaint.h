// Painting a shape's geometry through the painter: the view a shape is drawn
// for, the painter state guard of one paint and the device-unit conversions
// the drawing steps share.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"
#include "image/KrDib.h"

class KrBrush;
class KrPainter;
class KrPen;
class KrPictureFormat;
class KrShape;

// The view a shape is drawn for: resolutions in dots per inch, zoom in
// 1/100 percent and the document kind (kinds 1 and 3 may reuse a decoded
// picture). The print route draws into the painter the view holds.
struct ShapeDrawView {
  int16_t resX;
  int16_t resY;
  int32_t zoom;
  int32_t docKind;
  KrPainter* pPainter = nullptr;  // borrowed
};

// Painter flag word bit of silhouette drawing: everything filled black
// (KrPainter::kFlagSilhouette; the bit below it makes a painter measure
// without drawing).
constexpr uint16_t kPainterSilhouette = 0x0400;

// Saves what one shape paint changes in the painter (pen, brush, opacity,
// flip code, turn, arc direction, fill reference rectangles) and puts it
// back when it goes out of scope, also when a time slice unwinds the paint.
class ShapePaintStateGuard {
 public:
  explicit ShapePaintStateGuard(KrPainter* painter);
  ~ShapePaintStateGuard();
  ShapePaintStateGuard(const ShapePaintStateGuard&) = delete;
  ShapePaintStateGuard& operator=(const ShapePaintStateGuard&) = delete;

 private:
  KrPainter* m_pPainter;  // borrowed
  KrPen* m_pPen;
  KrBrush* m_pBrush;
  uint8_t m_nAlpha;
  uint8_t m_nMirror;
  int16_t m_nRotation;
  uint8_t m_nArcDirection;
};

// The image a picture fill is decoded into for one paint: it lives longer
// than the brush that shows it, and belongs to no picture object after the
// paint.
struct ShapeFillImage {
  ShapeFillImage() = default;
  ~ShapeFillImage();
  ShapeFillImage(const ShapeFillImage&) = delete;
  ShapeFillImage& operator=(const ShapeFillImage&) = delete;
  KrDib dib;
};

// Whether a picture format names a picture (an identifier or a handle).
bool ShapeHoldsPicture(const KrPictureFormat* format);

// Unit conversions between twips, device pixels and fine units (thousandths
// of a twip). Without a view record the fine-to-device forms answer as said.
KrPoint ShapeToDevicePoint(const KrPoint& p, const ShapeDrawView& view);
KrPoint ShapeDeviceToFine(const KrPoint& p, const ShapeDrawView& view);
KrPoint ShapeFineToDevice(const KrPoint& p, const ShapeDrawView* view);
KrPoint ShapeFineToDeviceCeil(const KrPoint& p, const ShapeDrawView* view);
