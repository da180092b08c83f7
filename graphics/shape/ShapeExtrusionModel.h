// ShapeExtrusionModel: the 3-D model of an extruded shape, rebuilt from the
// shape's extrusion and view records at every draw. Until the 3-D renderer
// lands it holds only the two borrowed record references.
#pragma once

#include "graphics/shape/KrShapeHeap.h"

class ShapeExtrusion;
class ShapeExtrusionView;

class ShapeExtrusionModel : public KrShapeHeapObject {
 public:
  virtual ~ShapeExtrusionModel() = default;
  ShapeExtrusion* m_pExtrusion = nullptr;          // borrowed from the shape
  ShapeExtrusionView* m_pExtrusionView = nullptr;  // borrowed from the shape
};
