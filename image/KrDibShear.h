// Free-angle rotation by three shears (Paeth): a quarter turn brings the
// angle into -45..45 degrees, then a horizontal, a vertical and a horizontal
// shear move every line by a whole offset and blend each pixel with its
// neighbour by the fraction. Uncovered pixels are white in the image and
// transparent in the mask. The same line skews serve DibSkew.
#pragma once

#include <cstdint>

#include "common/geometry/KrBitmapInfoHeader.h"
#include "common/context/WorkerThread.h"

class ShearRotation {
 public:
  ShearRotation();
  virtual ~ShearRotation();
  ShearRotation(const ShearRotation&) = delete;
  ShearRotation& operator=(const ShearRotation&) = delete;
  // Fills the sizes and factors for the residual angle (whole degrees).
  void setAngle(int32_t angle, int32_t width, int32_t height);
  // Hands the results over (the caller frees them).
  KrBitmapInfoHeader* takeImage();
  KrBitmapInfoHeader* takeMask();

  uint8_t* buffer = nullptr;             // line buffers while the shears run
  KrBitmapInfoHeader* image = nullptr;   // canvas, then result (16 bits), owned
  KrBitmapInfoHeader* mask = nullptr;    // canvas mask, then result mask, owned
  int32_t width = 0, height = 0;
  int32_t width1 = 0, height1 = 0;
  int32_t width2 = 0, height2 = 0;
  int32_t width3 = 0, height3 = 0;
  double s = 0;  // sin of the residual angle
  double t = 0;  // tan of half of it
  int32_t canvasSide = 0;  // the larger canvas side (line buffer length)
};

// One pass of the shears over lines [range.first, range.end).
struct ShearTask {
  KrWorkerRange range;  // kind 7, mode = pass 0, 1 or 2
  uint8_t* lineBuffer;
  ShearRotation* rotation;
  WorkerThread* worker;
};

// Rotates a 16-bit picture (and its mask) by the angle into the rotation's
// image and mask. 1, or 0 for a null source, angle 0 or no memory.
int32_t DibRotateByAngle(ShearRotation* rotation, const KrBitmapInfoHeader* dib, int32_t angle,
                         const KrBitmapInfoHeader* mask);
// Slants a picture (16 bits and more) or a mask (8 bits) by a horizontal and
// a vertical angle in degrees; a new DIB or null.
KrBitmapInfoHeader* DibSkew(double angleX, double angleY, int32_t width, int32_t height,
                            int32_t bitCount, const KrBitmapInfoHeader* dib, int32_t hostHeap);
KrBitmapInfoHeader* DibAllocByDepth(int32_t width, int32_t height, int32_t bitCount,
                                    int32_t hostHeap);
// A copy of the whole packed DIB on the engine heap.
KrBitmapInfoHeader* DibDuplicate(const KrBitmapInfoHeader* dib);
double AngleMod90(double angle);

// One line skew: the first n samples of a line (row `index`, or column) move
// right by offset + f within a line of capacity m.
void SkewRow(KrBitmapInfoHeader* dib, uint8_t* buffer, int32_t n, int32_t m, int32_t index,
             int32_t offset, double f);
void SkewColumn(KrBitmapInfoHeader* dib, uint8_t* buffer, int32_t n, int32_t m, int32_t index,
                int32_t offset, double f);
