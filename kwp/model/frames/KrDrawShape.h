// KrDrawShape: the content of a drawing frame (types 4 and 6 to 10). It is a
// shape (line, fill and shadow formats of KrShape, no preset geometry: its
// preset number is -1) that adds its own geometry: it draws itself into the
// frame's rectangle, tests whether a point hits it and copies itself.
//
// A frame stores its content as a KrShapeFormat pointer; fromContent turns
// that back into the drawing shape.
//
// Drawing follows one rule for every class: with a present fill (kind not 0,
// colour not -1) and unless the fill is suppressed, the shadow (when the
// format has one) and the fill (a picture fill stretched over the frame and
// cut to the class's geometry); then the outline when the line colour is
// not -1. The classes supply the three geometry steps on device
// coordinates.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"
#include "graphics/shape/KrShape.h"

class KrFillFormat;
class KrLineFormat;
class KrPainter;
class KrViewport;
class KwpFrame;

class KrDrawShape : public KrShape {
 public:
  KrDrawShape() : KrShape(-1) {}
  ~KrDrawShape() override = default;

  // The drawing shape a frame's content pointer holds; null for other types.
  static KrDrawShape* fromContent(uint8_t frameType, void* content);
  static KrDrawShape* ofFrame(const KwpFrame* frame);

  // Draws into rect (page twips) mapped through viewport.
  virtual void draw(KrPainter* painter, const KwpFrame* frame, const KrRect& rect,
                    const KrViewport* viewport, bool suppressFill);
  // The shadow step alone, under the same fill condition as draw.
  virtual void drawShadow(KrPainter* painter, const KrRect& rect, const KrViewport* viewport);
  virtual int32_t query() const { return 0; }
  // Whether (x, y) lies in rect widened by the hit tolerance on every side:
  // left and top inclusive, right and bottom exclusive.
  bool hitTestBounds(int32_t x, int32_t y, const KrRect& rect) const;
  // Page twips; false for a missing frame.
  virtual bool hitTest(int32_t x, int32_t y, const KwpFrame* frame) const = 0;
  // A full copy of the same class; null when it cannot be made whole.
  KrShape* clone() const override { return nullptr; }

  // max(line width / 2, 500) twips.
  int32_t hitTolerance() const;
  bool fillPresent() const;
  bool outlinePresent() const;
  // Within the tolerance of a segment between consecutive points or of the
  // closing segment (left out when the ends coincide). Fewer than two points
  // hit nothing.
  static bool hitPath(const KrPoint* points, int32_t count, int32_t x, int32_t y,
                      int32_t tolerance);
  // Whether the frame carries the picture flag.
  static bool isPictureFrame(const KwpFrame* frame);

 protected:
  // The geometry steps on a device rectangle.
  virtual void fillStep(const KrFillFormat& fill, KrPainter* painter, const KrRect& device,
                        const KrRect& rect, const KrViewport* viewport) = 0;
  virtual void outlineStep(const KrLineFormat& line, KrPainter* painter, const KrRect& device,
                           const KrRect& rect, const KrViewport* viewport) = 0;
  // The shadow: the fill step with the shadow's colour, moved by its offset.
  virtual void shadowStep(KrPainter* painter, const KrRect& device, const KrRect& rect,
                          const KrViewport* viewport);
  // The fill step with the fill's picture as the brush; nothing without a
  // viewport.
  void pictureFillStep(KrPainter* painter, const KrRect& device, const KrRect& rect,
                       const KrViewport* viewport);
  // Copies the formats and the shape switches into a fresh copy; false when
  // memory ran out.
  bool copyShapeTo(KrDrawShape* copy) const;
  // The line format with its width in device pixels.
  KrLineFormat deviceLine(const KrViewport* viewport) const;
};

// Page twips to device pixels through a viewport (page offset and scroll
// included); unchanged without a viewport.
KrPoint KrDrawShapeToDevice(const KrViewport* viewport, int32_t x, int32_t y);
KrRect KrDrawShapeRectToDevice(const KrViewport* viewport, const KrRect& rect);
// Points of an elliptic arc in the box (angles in degrees, counter-clockwise
// with y upward), steps + 1 points appended at out (room for steps + 1).
void KrDrawShapeArcPoints(const KrRect& box, double start, double sweep, int32_t steps,
                          KrPoint* out);
