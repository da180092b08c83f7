#include "graphics/geometry/KrArcSource.h"

#include <agg_basics.h>

#include <cmath>

namespace {
constexpr double kPi = 3.141592653589793;
// Sweeps longer than this many steps are cut: a hostile radius must not
// turn one arc into millions of vertices.
constexpr double kMaxSteps = 65536;
}  // namespace

KrArcSource::KrArcSource(double cx, double cy, double rx, double ry, double a1, double a2, bool ccw)
    : m_dCx(cx), m_dCy(cy), m_dRx(rx), m_dRy(ry) {
  normalize(a1, a2, ccw);
}

void KrArcSource::init(double cx, double cy, double rx, double ry, double a1, double a2, bool ccw) {
  m_dCx = cx;
  m_dCy = cy;
  m_dRx = rx;
  m_dRy = ry;
  m_dScale = 1.0;
  m_dMinX = m_dMinY = m_dMaxX = m_dMaxY = -1;
  m_bPie = m_bPendingCentre = m_bGivenStart = 0;
  m_dFirstX = m_dFirstY = m_dLastX = m_dLastY = 0;
  normalize(a1, a2, ccw);
  m_nState = kMove;
  m_dAngle = m_dStart;
}

void KrArcSource::setAngles(double a1, double a2) {
  m_dFirstX = m_dFirstY = m_dLastX = m_dLastY = 0;
  normalize(a1, a2, m_bCcw != 0);
}

void KrArcSource::normalize(double a1, double a2, bool ccw) {
  if (!std::isfinite(a1)) a1 = 0;
  if (!std::isfinite(a2)) a2 = 0;
  double ra = (std::fabs(m_dRx) + std::fabs(m_dRy)) / 2;
  m_dStep = std::acos(ra / (ra + 0.125 / m_dScale)) * 2;
  if (!(m_dStep > 0)) m_dStep = 2 * kPi;  // zero or NaN radii: one step
  if (ccw) {
    if (a2 < a1) a2 += std::ceil((a1 - a2) / (2 * kPi)) * 2 * kPi;
    while (a2 < a1) a2 += 2 * kPi;
  } else {
    if (a2 > a1) a1 += std::ceil((a2 - a1) / (2 * kPi)) * 2 * kPi;
    while (a2 > a1) a1 += 2 * kPi;
    m_dStep = -m_dStep;
  }
  if (std::fabs(a2 - a1) / std::fabs(m_dStep) > kMaxSteps) {
    m_dStep = (a2 - a1) / kMaxSteps;
  }
  m_bCcw = ccw;
  m_dStart = a1;
  m_dEnd = a2;
  m_bInitialised = 1;
}

void KrArcSource::setStartPoint(double& x, double& y) {
  m_dStartX = x;
  m_dStartY = y;
  m_bGivenStart = 1;
  x = m_dCx + std::cos(m_dStart) * m_dRx;
  y = m_dCy + std::sin(m_dStart) * m_dRy;
}

void KrArcSource::endPoint(double* x, double* y) const {
  *x = m_dCx + std::cos(m_dEnd) * m_dRx;
  *y = m_dCy + std::sin(m_dEnd) * m_dRy;
}

void KrArcSource::rewind(unsigned) {
  m_nState = kMove;
  m_dAngle = m_dStart;
  m_bPendingCentre = 0;
}

unsigned KrArcSource::vertex(double* x, double* y) {
  if (m_bPendingCentre) {
    m_bPendingCentre = 0;
    *x = m_dLastX = m_dCx;
    *y = m_dLastY = m_dCy;
    return agg::path_cmd_line_to;
  }
  if (m_nState == kStop) return agg::path_cmd_stop;
  if (m_nState == kLine && ((m_dAngle < m_dEnd - m_dStep / 8) != (m_bCcw != 0))) {
    *x = m_dCx + std::cos(m_dEnd) * m_dRx;
    *y = m_dCy + std::sin(m_dEnd) * m_dRy;
    m_nState = kStop;
    if (m_bPie && !m_bGivenStart) {
      m_bPendingCentre = 1;
    } else {
      m_dLastX = *x;
      m_dLastY = *y;
    }
    return agg::path_cmd_line_to;
  }
  if (m_nState == kMove && m_bGivenStart) {
    *x = m_dFirstX = m_dStartX;
    *y = m_dFirstY = m_dStartY;
    m_nState = kLine;
    return agg::path_cmd_move_to;
  }
  if (m_nState == kMove && m_bPie) {
    *x = m_dFirstX = m_dCx;
    *y = m_dFirstY = m_dCy;
    m_nState = kLine;
    return agg::path_cmd_move_to;
  }
  *x = m_dCx + std::cos(m_dAngle) * m_dRx;
  *y = m_dCy + std::sin(m_dAngle) * m_dRy;
  unsigned cmd = m_nState == kMove ? agg::path_cmd_move_to : agg::path_cmd_line_to;
  if (cmd == agg::path_cmd_move_to) {
    m_dFirstX = *x;
    m_dFirstY = *y;
  }
  m_dAngle += m_dStep;
  m_nState = kLine;
  return cmd;
}

void KrArcSource::bounds(int32_t* minX, int32_t* minY, int32_t* maxX, int32_t* maxY) {
  if (m_dMinX == -1 && m_dMinY == -1 && m_dMaxX == -1 && m_dMaxY == -1) {
    // Start from the extremes, not from 9999: arcs beyond x = 9999 keep true bounds.
    double mnx = 1e308, mny = 1e308, mxx = -1e308, mxy = -1e308;
    auto add = [&](double x, double y) {
      if (x < mnx) mnx = x;
      if (y < mny) mny = y;
      if (x > mxx) mxx = x;
      if (y > mxy) mxy = y;
    };
    rewind();
    double x, y;
    while (!agg::is_stop(vertex(&x, &y))) add(x, y);
    m_dMinX = mnx;
    m_dMinY = mny;
    m_dMaxX = mxx;
    m_dMaxY = mxy;
    rewind();
  }
  auto trunc = [](double v) -> int32_t {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
  };
  *minX = trunc(m_dMinX);
  *minY = trunc(m_dMinY);
  *maxX = trunc(m_dMaxX);
  *maxY = trunc(m_dMaxY);
}
