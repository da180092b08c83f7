// KrGradientFunction: the distance of a point from the start of a gradient,
// in 1/16 pixel, for interpolator coordinates in 1/16 pixel. Every function
// returns its raw distance modulo 2 x d2 (C remainder, so negative
// distances stay negative). Products are formed in 64 bits or doubles:
// coordinates reach 2^24 sixteenths, whose squares do not fit 32 bits.
#pragma once

#include <cstdint>

class KrGradientFunction {
 public:
  virtual ~KrGradientFunction() = default;
  int32_t calculate(int32_t x, int32_t y, int32_t d2) const {
    const int64_t d = raw(x, y);
    const int64_t m = 2 * static_cast<int64_t>(d2);
    const int64_t r = m > 0 ? d % m : d;
    return static_cast<int32_t>(r > INT32_MAX ? INT32_MAX : (r < -INT32_MAX ? -INT32_MAX : r));
  }

 protected:
  virtual int64_t raw(int32_t x, int32_t y) const = 0;
};

// Floor of the square root of v.
int64_t KrIntSqrt(uint64_t v);

class KrGradientVertical : public KrGradientFunction {
 protected:
  int64_t raw(int32_t, int32_t y) const override { return y; }
};

class KrGradientHorizontal : public KrGradientFunction {
 protected:
  int64_t raw(int32_t x, int32_t) const override { return x; }
};

class KrGradientSquare : public KrGradientFunction {
 protected:
  int64_t raw(int32_t x, int32_t y) const override;
};

class KrGradientRadial : public KrGradientFunction {
 protected:
  int64_t raw(int32_t x, int32_t y) const override;
};

// Distance along the ray from the focal point to the circle of radius r
// (pixels); a focus on the circle is moved one unit toward the centre.
class KrGradientRadialFocus : public KrGradientFunction {
 public:
  KrGradientRadialFocus(double r, double fx, double fy);

 protected:
  int64_t raw(int32_t x, int32_t y) const override;

 private:
  int32_t m_r, m_fx, m_fy;
  double m_r2, m_mul;
};

// Distance along the box diagonal from corner (ax, ay) to (bx, by) (pixels)
// of the foot of the line through the point that runs parallel to the
// other diagonal.
class KrGradientLine : public KrGradientFunction {
 public:
  KrGradientLine(double ax, double ay, double bx, double by);

 protected:
  int64_t raw(int32_t x, int32_t y) const override;

 private:
  double m_ax, m_ay, m_bx, m_by, m_minX, m_slope, m_intercept;
};

// Rectangles similar to the box (pixels) grow from its top-left corner.
class KrGradientRectangle : public KrGradientFunction {
 public:
  KrGradientRectangle(double x1, double y1, double x2, double y2);

 protected:
  int64_t raw(int32_t x, int32_t y) const override;

 private:
  double m_x1, m_y1, m_ratio;
  bool m_wide;
};
