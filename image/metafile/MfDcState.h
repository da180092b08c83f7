// The drawing state of a playing metafile (the recording device context):
// text alignment, colours and modes, the selected objects, the clip
// rectangle, the mapping mode with window and viewport, and the transforms.
//
// Logical coordinates become painter pixels through the device matrix, the
// composite of the outer matrix (EMF: reference-device pixels onto the
// target) and the inner one (WMF: window to viewport; EMF: the world
// transform), kept as integers times 10,000. Mapping modes 2 to 7 use a fixed
// scale instead. Arithmetic is done in 64 bits and clamped to 32, so hostile
// coordinates cannot overflow.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"
#include "image/metafile/MfObject.h"

class KrPainter;

struct MfMatrix {
  float m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
};

// R = P then Q (row-vector convention, P applied first).
MfMatrix MfXformMultiply(const MfMatrix& p, const MfMatrix& q);

struct MfDcState {
  int32_t textAlign = 0;
  int32_t bkMode = 0;
  uint8_t fillMode = 0;  // 0 alternate, 1 winding
  uint32_t textColor = 0;
  uint32_t bkColor = 0xFFFFFF;
  MfRef pen;
  MfRef brush;
  MfRef font;
  KrPainter* painter = nullptr;  // borrowed
  KrRect clip;
  int32_t rasterMode = 13;
  int32_t mapMode = 8;
  int32_t numX = 1, numY = 1, denX = 1, denY = 1;
  MfMatrix outer;
  MfMatrix inner;
  int32_t dev[6] = {0, 0, 0, 0, 0, 0};  // m11 m12 m21 m22 dx dy, times 10,000
  int32_t winOrgX = 0, winOrgY = 0, winExtX = 1, winExtY = 1;
  int32_t vpOrgX = 0, vpOrgY = 0, vpExtX = 1, vpExtY = 1;

  // The starting states of the two formats for a target rectangle.
  void initWmf(KrPainter* target, const KrRect& rect);
  void initEmf(KrPainter* target, const KrRect& rect);

  bool fixedMode() const { return mapMode >= 2 && mapMode <= 7; }
  void mapPoint(int32_t x, int32_t y, int32_t* outX, int32_t* outY) const;
  int32_t mapX(int32_t x) const;
  int32_t mapY(int32_t y) const;
  int32_t mapWidth(int32_t w) const;
  int32_t mapHeight(int32_t h) const;
  void mapSize(int32_t cx, int32_t cy, int32_t* outX, int32_t* outY) const;

  void updateMapping();
  void updateMatrix();
};

// Saturating helpers shared by the record players.
int32_t MfClamp32(int64_t v);
int32_t MfFloatToInt(double v);
