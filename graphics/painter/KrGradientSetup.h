// KrGradientSetup: the mapping from device pixels to gradient space and the
// gradient box of one gradient fill, built for a brush (fill driver) or a
// pen (paint driver) from the gradient, the shape's box and the painter's
// rotation angle and mirror mode.
#pragma once

#include <agg_trans_affine.h>

#include <cstdint>

class KrGradient;

struct KrGradientSetup {
  agg::trans_affine transform;  // device to gradient space
  double a = 0, b = 0, c = 0, d = 0;
  uint8_t flags = 0;           // bit 0 rotated, bit 1 x mirrored, bit 3 direction 6
  int16_t generatorKind = -1;  // pens: kind 9 takes its direction code
  // The box the colour table is built for (possibly the rotated bounds).
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;

  struct Input {
    const KrGradient* gradient = nullptr;
    bool pen = false;
    bool rotatesWithShape = false;
    int16_t rotation = 0;  // painter rotation angle R, degrees
    uint8_t mirror = 0;    // 0 none, 1 x, 2 y, 3 both
    bool roundShape = false;
    int16_t angle9 = 0;  // angle of the angled kind (9)
  };

  // Degenerate test of the fill drivers (normalised box).
  static bool degenerate(double x1, double y1, double x2, double y2) {
    return !(x1 != x2 && y1 != y2 && x2 > 0 && y2 > 0);
  }
  // Step 1 of a brush gradient: the box may become the rotated bounds
  // (brushes that do not turn with the shape). False: nothing is painted.
  bool fitBox(const Input& in, double bx1, double by1, double bx2, double by2);
  // The transform, box values and flags for the fitted box. False when
  // the gradient paints nothing (degenerate rotated box, or a kind the pen
  // does not paint).
  bool build(const Input& in);

 private:
  bool m_bRotation = false;
};
