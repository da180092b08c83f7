// VmlPath: the `path` attribute of a VML custom shape read into the points
// and segments of a custom geometry.
#pragma once

#include <cstdint>
#include <vector>

// Value kinds of a path coordinate.
enum : int32_t {
  kVmlValueLiteral = 0,
  kVmlValueFormula = 1,   // the result of formula n
  kVmlValueAdjust = 327,  // adjust value n
};

struct VmlPathPoint {
  int32_t xKind;
  int32_t x;
  int32_t yKind;
  int32_t y;
};
static_assert(sizeof(VmlPathPoint) == 16, "a path point is 16 bytes");

struct VmlPathSegment {
  uint16_t kind;
  uint16_t count;
  uint16_t reserved;
};
static_assert(sizeof(VmlPathSegment) == 6, "a path segment is 6 bytes");

// Segment kinds.
enum : uint16_t {
  kVmlSegLineTo = 1,
  kVmlSegCurveTo = 2,
  kVmlSegMoveTo = 4,
  kVmlSegAngleEllipse = 5,
  kVmlSegAngleEllipseTo = 6,
  kVmlSegArc = 9,
  kVmlSegArcTo = 10,
  kVmlSegClockwiseArc = 11,
  kVmlSegClockwiseArcTo = 12,
  kVmlSegQuadrantX = 14,
  kVmlSegQuadrantY = 15,
  kVmlSegClose = 16,
  kVmlSegEnd = 17,
  kVmlSegNoFill = 18,
  kVmlSegNoStroke = 19,
};

// A path holds at most this many points; reading stops there (the shape
// keeps what was read).
constexpr int32_t kVmlMaxPathPoints = 65536;

struct VmlPath {
  std::vector<VmlPathPoint> points;
  std::vector<VmlPathSegment> segments;
  bool truncated = false;  // the path had more points than kept

  // Reads `path`; literal points have (originX, originY) subtracted.
  void parse(const char* path, int32_t originX, int32_t originY);
};
