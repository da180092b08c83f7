#include "graphics/shape/KrShapeGeometryData.h"

void ShapeGeometryData::resetFields() {
  coordX = 0;
  coordY = 0;
  coordWidth = 21600;
  coordHeight = 21600;
  ref5 = kGeometryNoLimit;
  ref6 = kGeometryNoLimit;
  scaleX = 1.0;
  scaleY = 1.0;
  sizeX = 0.0;
  sizeY = 0.0;
  flags = 0;
}

void ShapeGeometryData::reset() {
  // Fresh arrays: a block shared with a copy is left to that copy.
  guides = KrTypedArray<GeometryGuide>();
  vertices = KrTypedArray<GeometryVertex>();
  segments = KrTypedArray<GeometrySegment>();
  items = KrTypedArray<int32_t>();
  resetFields();
}
