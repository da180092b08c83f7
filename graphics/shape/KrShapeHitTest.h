// Whether a point lies on a shape: its preset outline built for a box of
// the given size, the point relative to the box's top left (twips).
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"

class KrShape;

// True when the shape's outline is one the preset engine builds (the
// rectangle included); other shapes are tested by their frame.
bool KrShapeHasPresetOutline(const KrShape& shape);
// True when the point lies inside the outline built for a width x height
// box, or within half the line width of it. False for a shape without a
// preset outline or an empty box.
bool KrShapeHitTest(const KrShape& shape, const KrPoint& point, int32_t width, int32_t height);
