// KrArcSource: the arc vertex source of the painter (agg::arc's stepping)
// with two closing rules of its own: a pie starts and ends at the centre,
// and an arc with a given start point begins there with a straight segment
// to the arc. It never emits an end-of-figure command.
#pragma once

#include <cstdint>

// One end of an arc figure shortened for a line end: the distance to cut
// and the distance of the decoration's base point, both measured along the
// figure from its end; the cut and base points come back, with the cut's
// angle when it lies on the arc (not on the straight lead of a figure with
// a given start point).
struct KrArcEnd {
  double shorten = 0;
  double base = 0;
  double cutX = 0, cutY = 0;
  double baseX = 0, baseY = 0;
  double angle = 0;
  bool onArc = false;
};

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
  // Shortens the figure at both ends: `atStart` at its first point (the
  // given start point, else the arc's start), `atEnd` at the arc's end;
  // either may be null. Answers 2 when a part of the arc remains (its
  // angles, and a cut lead's start point, are moved), 1 when the arc is
  // used up but a part of the lead remains (between the two cut points,
  // the source unchanged), 0 when nothing remains.
  int32_t shortenEnds(KrArcEnd* atStart, KrArcEnd* atEnd);
  // Walks the arc from angle `from` towards `limit` by `dist` along its
  // chords, step by step as the source emits them. True with the angle
  // reached in `out`; false when the arc ran out first, `dist` keeping
  // what is left.
  bool walkAngle(double from, double limit, double& dist, double* out) const;
  // Cuts the lead (the given start point to the arc's start) at `dist`
  // from `fromT` along it: true with the distance along the lead in
  // `out`; false when the lead is shorter, `dist` reduced by what it had.
  bool shortenLead(double fromT, double& dist, double* out) const;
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
