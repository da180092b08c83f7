// KrArcSource: the arc vertex source of the painter (agg::arc's stepping)
// with two closing rules of its own: a pie starts and ends at the centre,
// and an arc with a given start point begins there with a straight segment
// to the arc. It never emits an end-of-figure command.
#pragma once

#include <cstdint>

class KrArcSource {
 public:
  KrArcSource(double cx, double cy, double rx, double ry, double a1, double a2, bool ccw);
  void init(double cx, double cy, double rx, double ry, double a1, double a2, bool ccw);
  void setAngles(double a1, double a2);
  // Stores the given start point; answers the arc's own start point in x, y.
  void setStartPoint(double& x, double& y);
  // The point the arc ends at (the current point after an arc drawn "to").
  void endPoint(double* x, double* y) const;
  void bounds(int32_t* minX, int32_t* minY, int32_t* maxX, int32_t* maxY);
  void rewind(unsigned pathId = 0);
  unsigned vertex(double* x, double* y);

  double m_dCx, m_dCy, m_dRx, m_dRy;
  double m_dAngle = 0, m_dStart = 0, m_dEnd = 0, m_dStep = 0;
  double m_dScale = 1.0;
  uint8_t m_bCcw = 0;
  uint8_t m_bInitialised = 0;
  uint32_t m_nState = 0;  // kMove, kLine, kStop
  uint8_t m_bPie = 0;
  uint8_t m_bPendingCentre = 0;
  double m_dStartX = 0, m_dStartY = 0;
  uint8_t m_bGivenStart = 0;
  double m_dFirstX = 0, m_dFirstY = 0, m_dLastX = 0, m_dLastY = 0;
  double m_dMinX = -1, m_dMinY = -1, m_dMaxX = -1, m_dMaxY = -1;

  static constexpr uint32_t kMove = 1;
  static constexpr uint32_t kLine = 2;
  static constexpr uint32_t kStop = 0;

 private:
  void normalize(double a1, double a2, bool ccw);
};
