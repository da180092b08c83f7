// Pen stroke interpolation: spline pieces over windows of four samples and
// the speed- and pressure-driven widths.
#include "graphics/geometry/BInterpolationGenerator.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "common/services/KrUnits.h"
#include "platform/BTrace.h"

namespace {

struct Weights {
  float w[4];
};

// Uniform cubic B-spline weights at t.
Weights bspline(double t) {
  // At t = 0 the weights are 1/6, 4/6, 1/6, 0 and at t = 1 they are 0, 1/6, 4/6, 1/6, so a piece
  // ends where the next window's piece starts. The curve passes near its samples, not through
  // them.
  const double t2 = t * t, t3 = t2 * t;
  return {{static_cast<float>((1 - t) * (1 - t) * (1 - t) / 6),
           static_cast<float>((3 * t3 - 6 * t2 + 4) / 6),
           static_cast<float>((-3 * t3 + 3 * t2 + 3 * t + 1) / 6), static_cast<float>(t3 / 6)}};
}

// Catmull-Rom weights at t.
Weights catmullRom(double t) {
  const double t2 = t * t, t3 = t2 * t;
  return {{static_cast<float>((-t3 + 2 * t2 - t) / 2), static_cast<float>((3 * t3 - 5 * t2 + 2) / 2),
           static_cast<float>((-3 * t3 + 4 * t2 + t) / 2), static_cast<float>((t3 - t2) / 2)}};
}

// The tables: B-spline for n = 1..10 points (k / n, k = 1..n) and the
// 10-point Catmull-Rom table.
struct Tables {
  Weights bs[11][10];
  Weights cr[10];
  Tables() {
    for (int n = 1; n <= 10; ++n) {
      // k starts at 1 because the point at t = 0 would repeat the previous piece's last one. For n
      // = 4 the row holds t = 0.25, 0.5, 0.75 and 1.
      for (int k = 1; k <= n; ++k) bs[n][k - 1] = bspline(static_cast<double>(k) / n);
    }
    for (int k = 1; k <= 10; ++k) cr[k - 1] = catmullRom(k / 10.0);
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

BStrokePoint apply(const Weights& w, const BStrokePoint* c) {
  return {w.w[0] * c[0].x + w.w[1] * c[1].x + w.w[2] * c[2].x + w.w[3] * c[3].x,
          w.w[0] * c[0].y + w.w[1] * c[1].y + w.w[2] * c[2].y + w.w[3] * c[3].y};
}

BStrokePoint toF(const KrPoint& p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }

// Point reflection: other = (4, 12) about (10, 10) gives (16, 8). With P0 = 2 * P1 - P2 the
// B-spline starts at (P0 + 4 * P1 + P2) / 6 = P1, so a stroke begins on its first sample; a
// mirrored P3 makes it end on P2 likewise.
KrPoint mirror(const KrPoint& about, const KrPoint& other) {
  return KrPoint(2 * about.x - other.x, 2 * about.y - other.y);
}

double length(const BStrokePoint& a, const BStrokePoint& b) {
  const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

BInterpolationGenerator::BInterpolationGenerator() { init(nullptr, nullptr, -1.0f, 0); }

// Stores the output pointers without emptying their vectors and restarts the width state. The
// speed width starts at the full width, the pressure width at 0, which emitSegmentWithWidths reads
// as not yet set.
void BInterpolationGenerator::init(std::vector<BStrokePoint>* outPoints,
                                   std::vector<float>* outWidths, float width, int32_t stepMode) {
  m_pOutPoints = outPoints;
  m_pOutWidths = outWidths;
  m_fWidth = width;
  const int32_t setting = KrGetEngineSetting();
  m_nResolution = setting > 0 ? static_cast<uint32_t>(setting) : 0;
  m_fVelocityWidth = width;
  m_fPressureWidth = 0.0f;
  m_fMinWidthRatio = 0.3f;
  m_fMaxWidthRatio = 1.0f;
  m_bVelocityMode = 1;
  m_fVelocityMinRatio = 0.5f - width / 80.0f;
  m_fVelocityMaxRatio = 1.0f;
  // Divided by the speed this is the wanted width. Width 10 and resolution 254 give 100 * 100 /
  // 1000 = 10, so a speed of 2 asks for width 5.
  m_fVelocityFactor = static_cast<float>(static_cast<double>(width) * width *
                                         (static_cast<double>(m_nResolution) / 2.54) / 1000.0);
  m_bPressureMode = 1;
  m_fPressureMinRatio = 0.7f;
  m_fPressureMaxRatio = 1.0f;
  m_fPointMinRatio = 0.5f;
  m_fPointMaxRatio = 1.0f;
  m_aSourcePoints.clear();
  m_aTimes.clear();
  m_aPressures.clear();
  m_nStepMode = std::clamp(stepMode, 0, 10);
}

// Always drops the pending samples; the flags only matter while a point output is set. The widths
// reached so far survive, so a new stroke needs init.
void BInterpolationGenerator::clear(bool dropWidthTarget, bool clearOutputs) {
  if (m_pOutPoints != nullptr) {
    if (clearOutputs) {
      m_pOutPoints->clear();
      if (m_pOutWidths != nullptr) m_pOutWidths->clear();
    }
    if (dropWidthTarget) m_pOutWidths = nullptr;
  }
  m_aSourcePoints.clear();
  m_aTimes.clear();
  m_aPressures.clear();
}

// A null output counts as no room, so the emitters can use m_pOutPoints without a null test of
// their own. They ask for a whole piece, so the limit never cuts one in half.
bool BInterpolationGenerator::room(size_t more) const {
  return m_pOutPoints != nullptr && m_pOutPoints->size() + more <= kMaxOutPoints;
}

// Width for one pair of samples, independent of the smoothed widths kept for the curve. A short
// delay and a light pressure each take away up to span * m_fWidth. Width 10, delay 20 and pressure
// 255 give 10 - 10 * 0.5 * 80 / 100 = 6.
float BInterpolationGenerator::getPointWidth(uint32_t time0, uint32_t time1,
                                             int32_t pressure) const {
  float w = m_fWidth;
  const float span = m_fPointMaxRatio - m_fPointMinRatio;
  if (m_bVelocityMode != 0) {
    const uint32_t limit = (pressure <= 254 && m_bPressureMode != 0) ? 10 : 100;
    const uint32_t delay = time1 - time0;
    if (delay <= limit) {
      const float difference =
          m_fWidth * span * static_cast<float>(limit - delay) / static_cast<float>(limit);
      w -= difference;
      BTrace("getPointWidth : nDelay = %d, fDifference = %10.6f", static_cast<int>(delay),
             static_cast<double>(difference));
    }
  }
  if (m_bPressureMode != 0 && pressure <= 255) {
    const float difference = span * m_fWidth * static_cast<float>(255 - pressure) / 255.0f;
    w -= difference;
    BTrace("getPointWidth : nPressure = %d, fDifference = %10.6f", static_cast<int>(pressure),
           static_cast<double>(difference));
  }
  // Both reductions together can reach twice the span: width 10, delay 0 and pressure 0 give 0,
  // which is raised to 5.
  w = std::clamp(w, m_fWidth * m_fPointMinRatio, m_fWidth * m_fPointMaxRatio);
  BTrace("getPointWidth : fWidth = %10.6f", static_cast<double>(w));
  return w;
}

void BInterpolationGenerator::emitSegmentPoints(int32_t n, const BStrokePoint* control) {
  if (n < 1 || n > 10) n = 10;
  if (control == nullptr || !room(static_cast<size_t>(n))) return;
  const Weights* table = tables().bs[n];
  try {
    for (int32_t k = 0; k < n; ++k) m_pOutPoints->push_back(apply(table[k], control));
  } catch (const std::bad_alloc&) {
  }
}

void BInterpolationGenerator::emitSegmentWithWidths(const BStrokePoint* control, uint32_t delay,
                                                    int32_t pressure) {
  if (control == nullptr || m_pOutWidths == nullptr || !room(10)) return;
  // No movement between the middle points: nothing is emitted and the carried widths stay as they
  // are.
  if (control[1].x == control[2].x && control[1].y == control[2].y) return;
  const double sum = length(control[0], control[1]) + length(control[1], control[2]) +
                     length(control[2], control[3]);
  // Converting a double beyond the int32 range is undefined in C++, hence the cap; a NaN sum fails
  // the comparison and is capped too.
  const int32_t len = sum < 2147483647.0 ? static_cast<int32_t>(sum) : INT32_MAX;
  float velocityStep = 0.0f, pressureStep = 0.0f;
  if (m_bVelocityMode != 0) {
    const double dt = delay != 0 ? static_cast<double>(delay) : 30.0;
    const double v = len / dt;
    double target = v > 0 ? m_fVelocityFactor / v : m_fWidth * m_fVelocityMaxRatio;
    target = std::clamp(target, static_cast<double>(m_fWidth * m_fVelocityMinRatio),
                        static_cast<double>(m_fWidth * m_fVelocityMaxRatio));
    if (m_fVelocityWidth == 0.0f) {
      m_fVelocityWidth = static_cast<float>(target);
    } else {
      // From a width of 10 to a target of 5 the step is -0.5, so the ten points of this piece
      // arrive at the target.
      velocityStep = static_cast<float>((target - m_fVelocityWidth) / 10.0);
    }
    BTrace("nVelocity = %10.6f, m_fVelocityWidth = %10.6f, fCurrentWidth = %10.6f", v,
           static_cast<double>(m_fVelocityWidth), target);
  }
  if (m_bPressureMode != 0) {
    const float lo = m_fWidth * m_fPressureMinRatio, hi = m_fWidth * m_fPressureMaxRatio;
    const float target = lo + static_cast<float>(pressure) * (hi - lo) / 255.0f;
    // 0 marks the first piece after init: it takes the target at once, with no ramp up from 0.
    if (m_fPressureWidth == 0.0f) {
      m_fPressureWidth = target;
    } else {
      pressureStep = (target - m_fPressureWidth) / 10.0f;
    }
    BTrace("nPressure = %5d, fDifference = %10.6f, fCurrentWidth = %10.6f, "
           "fWidthAlterPressure = %10.6f",
           static_cast<int>(pressure), static_cast<double>(pressureStep),
           static_cast<double>(m_fPressureWidth), static_cast<double>(target));
  }
  // Integer division: resolution 254 makes pieces under 25 short, and resolution 0 makes none
  // short.
  const bool shortPiece = len < static_cast<int32_t>(m_nResolution / 10);
  const Weights* table = shortPiece ? tables().cr : tables().bs[10];
  try {
    for (int k = 0; k < 10; ++k) {
      float w = m_fWidth;
      if (m_bVelocityMode != 0) {
        m_fVelocityWidth += velocityStep;
        w -= m_fWidth - m_fVelocityWidth;
      }
      if (m_bPressureMode != 0) {
        m_fPressureWidth += pressureStep;
        w -= m_fWidth - m_fPressureWidth;
      }
      w = std::clamp(w, m_fWidth * m_fMinWidthRatio, m_fWidth * m_fMaxWidthRatio);
      m_pOutWidths->push_back(w);
      m_pOutPoints->push_back(apply(table[k], control));
    }
  } catch (const std::bad_alloc&) {
    // Keep the two outputs paired.
    const size_t n = std::min(m_pOutPoints->size(), m_pOutWidths->size());
    m_pOutPoints->resize(n);
    m_pOutWidths->resize(n);
  }
}

// Emits one piece per window: the mirrored start covers samples 0 to 1, then step k of the loop
// covers k to k + 1. The carried widths run on from piece to piece, and the pending samples of
// generate are not touched.
int8_t BInterpolationGenerator::addSourcePoints(KrPoint* points, uint32_t* times,
                                                const int32_t* pressures, int32_t count,
                                                bool mirrorStart, bool mirrorEnd) {
  if (points == nullptr || times == nullptr || count < 1) return 0;
  const int32_t n = count + (mirrorStart ? 1 : 0) + (mirrorEnd ? 1 : 0);
  if (n < 4) return 0;
  auto pr = [&](int32_t i) { return pressures != nullptr ? pressures[i] : 255; };
  auto emit = [&](const BStrokePoint* c, uint32_t delay, int32_t pressure) {
    if (m_pOutWidths != nullptr) {
      emitSegmentWithWidths(c, delay, pressure);
    } else {
      emitSegmentPoints(10, c);
    }
  };
  if (mirrorStart) {
    // A two-sample stroke has no third point: its end is mirrored as well.
    const bool mirrorThird =
        count < 3 || (mirrorEnd && count == 3 && points[1].x == points[2].x &&
                      points[1].y == points[2].y);
    const KrPoint x = mirrorThird ? mirror(points[1], points[0]) : points[2];
    const BStrokePoint c[4] = {toF(mirror(points[0], points[1])), toF(points[0]), toF(points[1]),
                               toF(x)};
    const uint32_t time2 = count > 2 ? times[2] : 2 * times[1] - times[0];
    // Span from the mirrored time 2 * t0 - t1 to time2: times 100, 110, 120 give 110 + 120 - 200 =
    // 30, as from 90 to 120.
    emit(c, times[1] + time2 - 2 * times[0], (pr(0) + pr(1)) / 2);
  }
  for (int32_t k = 1; k <= count - 3; ++k) {
    if (!room(10)) return 0;
    // Only the last window reads the last sample, so rewriting it here changes no earlier piece. A
    // repeated last sample becomes the mirror of the one two before it, and the B-spline then ends
    // on the stroke's end.
    if (mirrorEnd && k == count - 3) {
      KrPoint& last = points[count - 1];
      if (last.x == points[count - 2].x && last.y == points[count - 2].y) {
        last = mirror(points[count - 2], points[count - 3]);
      }
      if (times[count - 1] == times[count - 2]) {
        times[count - 1] = 2 * times[count - 2] - times[count - 3];
      }
    }
    const BStrokePoint c[4] = {toF(points[k - 1]), toF(points[k]), toF(points[k + 1]),
                               toF(points[k + 2])};
    emit(c, times[k + 2] - times[k - 1], (pr(k) + pr(k + 1)) / 2);
  }
  BTrace("BInterpolationGenerator::addSourcePoints Total Count = %d",
         m_pOutPoints != nullptr ? static_cast<int>(m_pOutPoints->size()) : 0);
  return 1;
}

// Sliding window: between calls it holds 0, 1 or 3 samples. The second sample brings the mirrored
// start with it, and each later one completes a window of four. Three samples remain after the
// last piece as well, so clear or init must come before the next stroke.
int8_t BInterpolationGenerator::generate(int32_t x, int32_t y, uint32_t time, int32_t pressure,
                                         bool isLast) {
  try {
    m_aSourcePoints.push_back(KrPoint(x, y));
    // Times never run backwards, or the unsigned differences below would become huge.
    if (!m_aTimes.empty() && m_aTimes.back() > time) time = m_aTimes.back();
    m_aTimes.push_back(time);
    m_aPressures.push_back(pressure);
    if (m_aSourcePoints.size() == 2) {
      m_aSourcePoints.insert(m_aSourcePoints.begin(),
                             mirror(m_aSourcePoints[0], m_aSourcePoints[1]));
      m_aTimes.insert(m_aTimes.begin(), 2 * m_aTimes[0] - m_aTimes[1]);
      m_aPressures.insert(m_aPressures.begin(), m_aPressures[0]);
    }
    if (isLast) {
      if (m_aSourcePoints.size() == 1) {
        for (int i = 0; i < 3; ++i) {
          m_aSourcePoints.push_back(m_aSourcePoints.back());
          m_aTimes.push_back(m_aTimes.back() + 1);
          m_aPressures.push_back(m_aPressures.back());
        }
      } else if (m_aSourcePoints.size() == 3) {
        // Two samples plus the mirrored start: the copied end is turned into a mirrored point just
        // below. Samples at x = 0 and 10 become -10, 0, 10, 20.
        m_aSourcePoints.push_back(m_aSourcePoints.back());
        m_aTimes.push_back(m_aTimes.back());
        m_aPressures.push_back(m_aPressures.back());
      }
      const size_t last = m_aSourcePoints.size() - 1;
      if (last >= 2) {
        if (m_aSourcePoints[last].x == m_aSourcePoints[last - 1].x &&
            m_aSourcePoints[last].y == m_aSourcePoints[last - 1].y) {
          m_aSourcePoints[last] = mirror(m_aSourcePoints[last - 1], m_aSourcePoints[last - 2]);
        }
        if (m_aTimes[last] == m_aTimes[last - 1]) {
          m_aTimes[last] = 2 * m_aTimes[last - 1] - m_aTimes[last - 2];
        }
      }
    }
  } catch (const std::bad_alloc&) {
    clear(false, false);
    return 0;
  }
  if (m_aSourcePoints.size() != 4) return 0;
  const BStrokePoint c[4] = {toF(m_aSourcePoints[0]), toF(m_aSourcePoints[1]),
                             toF(m_aSourcePoints[2]), toF(m_aSourcePoints[3])};
  if (m_pOutWidths != nullptr) {
    emitSegmentWithWidths(c, m_aTimes[3] - m_aTimes[0], (m_aPressures[1] + m_aPressures[2]) / 2);
  } else {
    emitSegmentPoints(m_nStepMode == 0 ? 10 : m_nStepMode, c);
  }
  m_aSourcePoints.erase(m_aSourcePoints.begin());
  m_aTimes.erase(m_aTimes.begin());
  m_aPressures.erase(m_aPressures.begin());
  return 1;
}

// ---- PenStroke ----

void PenStroke::reset() {
  generator.clear(false, false);
  points.clear();
  widths.clear();
}

void PenStroke::begin(float width, bool withWidths) {
  reset();
  // The generator keeps pointers to this object's vectors. withWidths alone decides whether widths
  // are made, and step mode 0 gives ten points per piece.
  generator.init(&points, withWidths ? &widths : nullptr, width, 0);
}
