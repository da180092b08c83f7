// The figures of the legacy drawing objects (line, rectangle, rounded
// rectangle, ellipse, freeform, arc, pie): a fill operation and an outline
// operation per figure on a device rectangle, the styled lines and frames of
// the word-processor view, and the hit tests and bounds the frames use.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"

class KrFillFormat;
class KrLineFormat;
class KrPainter;
struct ShapeDrawView;

// Figure kinds of the outline operation.
enum : int32_t {
  kFigureLine = 4,
  kFigureRoundRect = 6,
  kFigureEllipse = 7,
  kFigureFreeform = 8,
  kFigureArc = 9,
  kFigurePie = 10,
  kFigureRect = 21,
};

// What a figure needs besides its rectangle (device pixels): the line's two
// points (and the arc's end points), the corner radii, the freeform's points
// with its closed and curve switches, the arc's quadrant, the pie's angles.
struct DrawingFigureParams {
  KrPoint p0{0, 0};
  KrPoint p1{0, 0};
  KrPoint radii{0, 0};
  const KrPoint* points = nullptr;  // borrowed
  int32_t count = 0;
  bool closed = false;
  bool curve = false;
  int32_t quadrant = 0;
  double startAngle = 0;
  double endAngle = 0;
};

// Fill operations: nothing without a fill or a fill colour; pen and brush are
// put back afterwards.
void FigureFillPolygon(const KrFillFormat& fill, KrPainter* painter, const KrPoint* points,
                       int32_t count);
void FigureFillFreeform(const KrFillFormat& fill, KrPainter* painter, const KrPoint* points,
                        int32_t count);
void FigureFillPie(const KrFillFormat& fill, KrPainter* painter, const KrRect& rect, double start,
                   double end);
void FigureFillArc(const KrFillFormat& fill, KrPainter* painter, const KrRect& frame,
                   int32_t quadrant);
void FigureFillEllipse(const KrFillFormat& fill, KrPainter* painter, const KrRect& rect);
void FigureFillRect(const KrFillFormat& fill, KrPainter* painter, const KrRect& rect,
                    int32_t percent);

// The outline of a figure kind; nothing when the line's compound kind is 0.
void FigureOutline(const KrLineFormat& line, KrPainter* painter, int32_t kind, const KrRect& rect,
                   const DrawingFigureParams& params);
// A styled line or rectangle frame: low byte of the style word the dash
// style, second byte the compound kind.
void drawStyledLine(KrPainter* painter, const KrPoint& from, const KrPoint& to, uint32_t style,
                    int32_t width, uint32_t color);
void drawStyledRect(KrPainter* painter, const KrRect& rect, uint32_t style, int32_t width,
                    uint32_t color);

// The ellipse rectangle of a quarter arc drawn in a frame rectangle.
KrRect ArcEllipseFromQuadrant(const KrRect& frame, int32_t quadrant);
// The rectangle grown by the line width and the line ends' extent.
void growByLine(const KrLineFormat& line, KrRect* rect);
// Whether a point (twips) lies in the rectangle grown by half the line
// width, at least 500 twips; left and top inclusive.
bool hitTest(const KrLineFormat& line, const KrPoint& point, const KrRect& rect);
// Direction from the first point to the second, counter-clockwise with y
// growing down: degrees 0..360, or radians.
double vectorAngle(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
double vectorAngleRadians(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// Bounding rectangle of points; fewer than one gives (max, max, min, min).
KrRect pointsBounds(const KrPoint* points, int32_t count);
bool segmentHit(const KrPoint& p0, const KrPoint& p1, const KrPoint& point, int32_t tolerance);
// Segments 0..last and, unless the ends meet, the closing one.
bool polylineHit(const KrPoint* points, int32_t last, const KrPoint& point, int32_t tolerance);

// The default shadow offset (twips) of a legacy drawing object after a
// reader filled it: by figure kind, extent values a and b, the two shadow
// flags and the direction values p, q, r. a and b may be set to 44.
void DrawingObjectDefaultShadow(int32_t kind, KrPoint* offset, int32_t* a, int32_t* b, bool flag1,
                                bool flag2, int32_t p, int32_t q, int32_t r);

// Placing a drawing object's figure: the rectangle (twips, relative to the
// object) moved by the object's position, mapped to device pixels with the
// view and moved by the device origin, then filled. Polygon and freeform
// points are device offsets from the object's position; a closed polygon
// gets its first point once more at the end.
int32_t PlaceShadedRect(const KrFillFormat& fill, KrPainter* painter, const KrPoint& position,
                        const KrRect& rect, const ShapeDrawView& view, const KrPoint& origin);
void PlaceRoundRect(const KrFillFormat& fill, KrPainter* painter, const KrPoint& position,
                    const KrRect& rect, int32_t extentA, int32_t extentB, int32_t percent,
                    const ShapeDrawView& view, const KrPoint& origin);
void PlaceEllipse(const KrFillFormat& fill, KrPainter* painter, const KrPoint& position,
                  const KrRect& rect, const ShapeDrawView& view, const KrPoint& origin);
void PlaceArc(const KrFillFormat& fill, KrPainter* painter, const KrPoint& position,
              const KrRect& rect, int32_t quadrant, const ShapeDrawView& view,
              const KrPoint& origin);
void PlacePie(const KrFillFormat& fill, KrPainter* painter, const KrPoint& position,
              const KrRect& rect, double start, double end, const ShapeDrawView& view,
              const KrPoint& origin);
void PlacePolygon(const KrFillFormat& fill, KrPainter* painter, const KrPoint& position,
                  const KrPoint* points, int32_t count, bool closing, const ShapeDrawView& view,
                  const KrPoint& origin);
void PlaceFreeform(const KrFillFormat& fill, KrPainter* painter, const KrPoint& position,
                   const KrPoint* points, int32_t count, const ShapeDrawView& view,
                   const KrPoint& origin);
