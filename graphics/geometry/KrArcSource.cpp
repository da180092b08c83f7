/*
 * Turns an elliptical arc into line segments, handed out one vertex at a time as an AGG vertex
 * source. normalize puts the angles in order for the direction and picks a signed step; vertex
 * then walks from start to end by that step, after an optional lead line from a given point or a
 * pie's centre. shortenEnds trims the figure by distances measured along those same segments, and
 * bounds walks them once and keeps the result. After setAngles or shortenEnds, call rewind before
 * reading vertices, since they leave the walking angle where it was.
 */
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

// Radii and scale must be set before normalize, which derives the step from them. The four -1
// values mark the bounds as not computed.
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
  // Larger radii get finer steps: at scale 1 a mean radius of 100 gives acos(100 / 100.125) * 2,
  // about 0.1 radian or 63 steps to a full turn.
  m_dStep = std::acos(ra / (ra + 0.125 / m_dScale)) * 2;
  if (!(m_dStep > 0)) m_dStep = 2 * kPi;  // zero or NaN radii: one step
  if (ccw) {
    // Whole turns are added in one go, and the loop only mends rounding. From 5 to 1 with ccw set
    // needs ceil(4 / 6.283) = 1 turn, so a2 becomes about 7.283.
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

// The arguments go both ways: in comes the point where the lead line starts, out goes the arc's
// own start point.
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

// Walks dist along the chords, not the true curve, so a cut lies on the drawn line. With chords of
// 10 and dist 25 it ends halfway through the third step. When the limit comes first it returns
// false with the rest left in dist.
bool KrArcSource::walkAngle(double from, double limit, double& dist, double* out) const {
  const double step = m_dStep;
  if (!(step != 0) || !std::isfinite(dist)) return false;
  const double dir = step > 0 ? 1 : -1;
  auto px = [&](double t) { return m_dCx + std::cos(t) * m_dRx; };
  auto py = [&](double t) { return m_dCy + std::sin(t) * m_dRy; };
  double a = from;
  // The same stepping as vertex(): whole steps, the last one ending on the
  // limit once the next step comes within an eighth of a step of it.
  for (uint32_t guard = 0; (limit - a) * dir > 0 && guard <= kMaxSteps + 2; ++guard) {
    double next = a + step;
    if ((limit - next) * dir <= std::fabs(step) / 8) next = limit;
    const double chord = std::hypot(px(next) - px(a), py(next) - py(a));
    if (dist < chord) {
      *out = a + (next - a) * (dist / chord);
      dist = 0;
      return true;
    }
    dist -= chord;
    a = next;
  }
  if (dist <= 0) {
    *out = a;
    return true;
  }
  return false;
}

bool KrArcSource::shortenLead(double fromT, double& dist, double* out) const {
  const double ax = m_dCx + std::cos(m_dStart) * m_dRx, ay = m_dCy + std::sin(m_dStart) * m_dRy;
  const double left = std::hypot(ax - m_dStartX, ay - m_dStartY) - fromT;
  if (dist < left) {
    *out = fromT + dist;
    dist = 0;
    return true;
  }
  dist -= left > 0 ? left : 0;
  return false;
}

// Returns 0 when the figure is too short, 1 when what is left lies wholly on the lead, and 2 when
// this object has been cut to the remainder. With 0 or 1 the figure is unchanged, though atStart
// may already be filled.
int32_t KrArcSource::shortenEnds(KrArcEnd* atStart, KrArcEnd* atEnd) {
  // A place on the figure: on the lead at distance t from the given start
  // point, or on the arc at an angle.
  struct Place {
    bool onArc;
    double t;
    double angle;
  };
  const bool lead = m_bGivenStart != 0;
  const double ax = m_dCx + std::cos(m_dStart) * m_dRx, ay = m_dCy + std::sin(m_dStart) * m_dRy;
  const double leadLen = lead ? std::hypot(ax - m_dStartX, ay - m_dStartY) : 0;
  auto pointOf = [&](const Place& p, double* x, double* y) {
    if (p.onArc) {
      *x = m_dCx + std::cos(p.angle) * m_dRx;
      *y = m_dCy + std::sin(p.angle) * m_dRy;
    } else {
      const double f = leadLen > 0 ? p.t / leadLen : 0;
      *x = m_dStartX + (ax - m_dStartX) * f;
      *y = m_dStartY + (ay - m_dStartY) * f;
    }
  };
  // Forward from a place towards the arc's end.
  auto forward = [&](Place from, double dist, Place* out) {
    if (!from.onArc) {
      double t;
      if (shortenLead(from.t, dist, &t)) {
        *out = Place{false, t, 0};
        return true;
      }
      from = Place{true, 0, m_dStart};
    }
    double a;
    if (!walkAngle(from.angle, m_dEnd, dist, &a)) return false;
    *out = Place{true, 0, a};
    return true;
  };
  // Backward from a place towards `limit`, from the arc onto the lead.
  auto backward = [&](Place from, double dist, const Place& limit, Place* out) {
    if (from.onArc) {
      const double stop = limit.onArc ? limit.angle : m_dStart;
      // The backward walk steps the other way round the same sweep.
      KrArcSource rev = *this;
      rev.m_dStep = -m_dStep;
      double a;
      if (rev.walkAngle(from.angle, stop, dist, &a)) {
        *out = Place{true, 0, a};
        return true;
      }
      // dist now holds only what the arc did not use up, and the lead takes that from its arc end
      // backwards.
      if (!lead || limit.onArc) return false;
      from = Place{false, leadLen, 0};
    }
    if (dist <= from.t - limit.t) {
      *out = Place{false, from.t - dist, 0};
      return true;
    }
    return false;
  };

  const Place first = lead ? Place{false, 0, 0} : Place{true, 0, m_dStart};
  const Place last{true, 0, m_dEnd};
  Place cutStart = first, cutEnd = last;
  if (atStart) {
    if (!forward(first, atStart->shorten, &cutStart)) return 0;
    Place base = cutStart;
    // Both distances count from the figure's end: shorten 4 and base 10 put the base 6 beyond the
    // cut.
    if (atStart->base > atStart->shorten &&
        !forward(cutStart, atStart->base - atStart->shorten, &base))
      return 0;
    pointOf(cutStart, &atStart->cutX, &atStart->cutY);
    pointOf(base, &atStart->baseX, &atStart->baseY);
    atStart->onArc = cutStart.onArc;
    atStart->angle = cutStart.angle;
  }
  if (atEnd) {
    // The limit is the start's cut, so the two cuts cannot pass each other; the base below may go
    // back as far as the uncut start.
    if (!backward(last, atEnd->shorten, cutStart, &cutEnd)) return 0;
    Place base = cutEnd;
    if (atEnd->base > atEnd->shorten &&
        !backward(cutEnd, atEnd->base - atEnd->shorten, first, &base))
      return 0;
    pointOf(cutEnd, &atEnd->cutX, &atEnd->cutY);
    pointOf(base, &atEnd->baseX, &atEnd->baseY);
    atEnd->onArc = cutEnd.onArc;
    atEnd->angle = cutEnd.angle;
  }
  if (!cutEnd.onArc) return 1;
  if (!cutStart.onArc && cutStart.t > 0) pointOf(cutStart, &m_dStartX, &m_dStartY);
  if (cutStart.onArc) m_bGivenStart = 0;  // the lead is used up
  setAngles(cutStart.onArc ? cutStart.angle : m_dStart, cutEnd.angle);
  return 2;
}

void KrArcSource::rewind(unsigned) {
  m_nState = kMove;
  m_dAngle = m_dStart;
  m_bPendingCentre = 0;
}

unsigned KrArcSource::vertex(double* x, double* y) {
  // Tested before the stop state, which is already set when a pie's closing centre is due.
  if (m_bPendingCentre) {
    m_bPendingCentre = 0;
    *x = m_dLastX = m_dCx;
    *y = m_dLastY = m_dCy;
    return agg::path_cmd_line_to;
  }
  if (m_nState == kStop) return agg::path_cmd_stop;
  // One test serves both directions. With step 0.1 and end 1.0 the exact end point is sent once
  // the angle reaches 0.9875, which avoids a tiny last segment.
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
    // The walk uses the object's own vertex state, so a first call in the middle of a walk starts
    // it over.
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
    // NaN gives 0 and large values saturate, because a plain cast of them is undefined.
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
