// The transforms of nested HWP 5.0 shape containers: a 2x3 affine matrix,
// and the stack of the containers around the shape being read, each with
// its rotation matrix and flips, from which a member's own rotation and
// flips are carried out to the page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct HwpMatrix {
  // m00 m01 m02 / m10 m11 m12; the last row is 0 0 1.
  double m[6] = {1, 0, 0, 0, 1, 0};

  HwpMatrix() = default;
  HwpMatrix(double m00, double m01, double m02, double m10, double m11, double m12)
      : m{m00, m01, m02, m10, m11, m12} {}
  // a x b: b applied first. `dest` may be either.
  static void multiply(HwpMatrix* dest, const HwpMatrix& a, const HwpMatrix& b);
};

// The angle in whole degrees (0..359) of a rotation whose sine and cosine
// terms are s and c.
int32_t HwpAngleOf(double s, double c);

class HwpGroupStack {
 public:
  static constexpr size_t kDepthLimit = 64;

  // False (nothing pushed) past the depth limit.
  bool push(bool flipH, bool flipV, const HwpMatrix& rotation);
  void pop();
  size_t depth() const { return m_levels.size(); }

  // The rotation of a container level: its matrix times its flips, the
  // angle mirrored once per flip.
  int32_t levelRotation(size_t level) const;
  // A shape nested at `depth` (its count of matrix pairs) with its own
  // angle: the angle through every enclosing level, innermost first.
  int32_t combinedRotation(size_t depth, int32_t angle) const;
  // Its own flips (bit 0 horizontal, bit 1 vertical) through every
  // enclosing level.
  uint32_t combinedFlips(size_t depth, uint32_t flips) const;

 private:
  struct Level {
    HwpMatrix rotation;
    bool flipH;
    bool flipV;
  };
  std::vector<Level> m_levels;
};

// The angle of a rotation matrix after the flips (bit 0 horizontal, bit 1
// vertical) are applied to it.
int32_t HwpFlippedAngle(const HwpMatrix& rotation, uint32_t flips);
