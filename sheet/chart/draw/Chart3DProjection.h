// The projection of three-dimensional charts: the rotation and elevation
// angles (halved for the oblique projection of right-angle axes), the
// light, the rotation and projection of points of a box centred on the
// origin, its fit into the plot, and the shading of faces.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"

struct Chart3DPoint {
  float x = 0, y = 0, z = 0;
};

struct Chart3DView {
  int32_t rotX = 15;        // elevation, -90..90
  int32_t rotY = 20;        // rotation, 0..360
  int32_t perspective = 30; // 0..240
  bool rightAngleAxes = true;
  // The view of a file brought into the ranges the format allows, so that
  // no setting can make the projection singular.
  static Chart3DView clamped(int32_t rotX, int32_t rotY, int32_t perspective, bool rightAngleAxes);
};

class Chart3DProjection {
 public:
  // `chartType` chooses the light (lines and surfaces lit from the side).
  void setup(const Chart3DView& view, int16_t chartType, int32_t originX, int32_t originY);
  // Builds the box of the given extents, rotates and projects its corners
  // and fits them into fitWidth x fitHeight (0: the box's own extents);
  // answers the scale (1 for an empty projection). The corners' screen
  // points land in `screenCorners` (0-3 the bottom face, 0 and 1 in front).
  float setupBox(int32_t width, int32_t height, int32_t depth, int32_t fitWidth, int32_t fitHeight);
  Chart3DPoint rotate(const Chart3DPoint& p, const Chart3DPoint& centre) const;
  // Rotates (about the box centre in perspective, else about the point's
  // own x and y at the box's back) and projects a point to the screen.
  void toScreen(const Chart3DPoint& p, int32_t* x, int32_t* y) const;
  // Whether the outer side of a face (a point on it and its outward
  // normal, in box units) is turned toward the eye.
  bool facesEye(const Chart3DPoint& onFace, const Chart3DPoint& normal) const;
  // The distance of a box point from the eye along the view, for drawing
  // far things first.
  float viewDepth(const Chart3DPoint& p) const;
  // 1 visible, 0 hidden; the shade level 90 (lit head-on) to 180 in `shade`.
  int32_t faceShade(const Chart3DPoint& normal, bool cull, int32_t* shade) const;

  float sinElev = 0, cosElev = 1, sinRot = 0, cosRot = 1;
  float focal = 0;
  float scale = 1;
  bool perspectiveOn = false;
  int32_t width = 0, height = 0, depth = 0;
  int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
  float minZ = 0;
  int32_t originX = 0, originY = 0;
  float light[3] = {0, 0, 1};
  Chart3DPoint corners[8];
  KrPoint screenCorners[8];

 private:
  void placeCorners();
  void project(const Chart3DPoint& r, float* x, float* y) const;
  int32_t perspectiveAngle_ = 0;
};
