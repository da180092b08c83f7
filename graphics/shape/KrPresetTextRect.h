// Preset text rectangles: the area of a preset shape where its text is laid
// out, in per mille of the box on each axis (0..1000 both ways), computed
// from the preset number, the adjust values and the box's proportions and
// stored in the shape's window rectangle.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"

struct ShapeGeometryContext;

// Recomputes the text rectangle of the context's shape for its box, or
// leaves it as it was (a box without extent, a preset without a rule).
void ComputePresetTextRect(ShapeGeometryContext& context);

// One adjust value in per mille of the width (X) or the height (Y): legacy
// values in a 21600 space; DrawingML values in 1/100000 of the shorter side
// or, with half, of twice the full axis.
double AdjustToPermilleX(KrRect box, double value, bool drawingML, bool half);
double AdjustToPermilleY(KrRect box, double value, bool drawingML, bool half);
// The value of a legacy / DrawingML pair that matches the shape.
double PresetAdjustPermille(KrRect box, double legacyValue, double drawingMLValue, bool drawingML,
                            bool shorterSide, bool half);
double PresetAdjustPermilleX(KrRect box, double legacyValue, double drawingMLValue, bool drawingML,
                             bool half);
double PresetAdjustPermilleY(KrRect box, double legacyValue, double drawingMLValue, bool drawingML,
                             bool half);

// The finishing step: an optional inset correction (referenceInset -1
// shrinks, above 0 compares inset with the reference), crossing edges
// collapsed to 0, the edges truncated and stored.
void StorePresetTextRect(ShapeGeometryContext& context, double left, double top, double right,
                         double bottom, double inset, double referenceInset);

// The points at two angles (degrees, counter-clockwise, y down) on the
// ellipse inscribed in the box (x, y, w, h); p2 may be null.
bool InscribedEllipsePoints(double x, double y, double w, double h, float angle1, KrPoint* p1,
                            float angle2, KrPoint* p2);
