// The built geometry of a shape and the records it is made of: guides
// (formulas), vertices (two operands each), segments (path commands) and
// figure shade codes, in a coordinate space of its own (21600 by 21600 for
// nearly every preset). ShapeGeometryData's arrays are copy-on-write
// KrTypedArrays: copying the record shares them.
#pragma once

#include <cstdint>

#include "common/arrays/KrTypedArray.h"

// One guide: bits 0..7 of word0 are the operation; bits 13, 14, 15 mark
// parameters 1, 2, 3 as references instead of signed 16-bit constants.
struct GeometryGuide {
  uint16_t word0;
  int16_t p1;
  int16_t p2;
  int16_t p3;
};
static_assert(sizeof(GeometryGuide) == 8, "guide record layout");

// Kinds: 0 constant coordinate, 1 guide coordinate, 3 constant length,
// 4 guide length, 5 constant angle, 6 guide angle.
struct GeometryOperand {
  uint16_t kind;
  uint32_t value;
};

struct GeometryVertex {
  GeometryOperand x;
  GeometryOperand y;
};

// Segment commands (count says how many items the record covers).
enum : uint16_t {
  kSegNone = 0,
  kSegLineTo = 1,
  kSegCurveTo = 2,
  kSegQuadTo = 3,
  kSegMoveTo = 4,
  kSegAngleEllipse = 5,
  kSegAngleEllipseTo = 6,
  kSegAngleEllipseCw = 7,
  kSegAngleEllipseToCw = 8,
  kSegArc = 9,
  kSegArcTo = 10,
  kSegClockwiseArc = 11,
  kSegClockwiseArcTo = 12,
  kSegDmlArc = 13,
  kSegQuadrantX = 14,
  kSegQuadrantY = 15,
  kSegClose = 16,
  kSegEnd = 17,
  kSegNoFill = 18,
  kSegNoLine = 19,
};

struct GeometrySegment {
  uint16_t command;
  uint16_t count;
  uint16_t source;  // the path word an MS-ODRAW reader converted; 0 in presets
};
static_assert(sizeof(GeometrySegment) == 6, "segment record layout");

// The adjust block: ten values and ten given-bytes, copied and cleared whole.
struct ShapeAdjustValues {
  int32_t value[10];
  uint8_t given[10];
};

constexpr int32_t kGeometryNoLimit = static_cast<int32_t>(0x80000000u);

enum : uint32_t {
  kGeometryStarVariant = 1,     // DrawingML star variants (stored, not read)
  kGeometryShadeFromFirst = 2,  // shade codes start at the first figure
  kGeometryBoxFromSpace = 4,    // the built box follows from the space
  kGeometryArcsBySweep = 8,     // arc records run the way their angle pair goes
};

struct ShapeGeometryData {
  int32_t coordX;
  int32_t coordY;
  int32_t coordWidth;
  int32_t coordHeight;
  KrTypedArray<GeometryGuide> guides;
  KrTypedArray<GeometryVertex> vertices;
  KrTypedArray<GeometrySegment> segments;
  KrTypedArray<int32_t> items;
  int32_t ref5;
  int32_t ref6;
  double scaleX;
  double scaleY;
  double sizeX;
  double sizeY;
  uint32_t flags;

  ShapeGeometryData() { resetFields(); }
  // Copies share the four arrays.
  ShapeGeometryData(const ShapeGeometryData& o) = default;
  ShapeGeometryData& operator=(const ShapeGeometryData& o) = default;

  // Empties the four arrays and sets the other fields to the reset values.
  void reset();

 private:
  void resetFields();
};

// Custom geometry property kinds: 1 coordinate rectangle (owned block of four
// i32), 2 guides, 3 vertices, 4 segments, 7 shade codes (owned arrays),
// 5 and 6 stretch limits held in the data word; others not interpreted.
struct ShapeCustomProp {
  uint16_t kind;
  void* data;
};

// Lists from files are capped at this many entries.
constexpr uint32_t kGeometryMaxListEntries = 65535;
