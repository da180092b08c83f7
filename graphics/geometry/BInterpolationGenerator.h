// BInterpolationGenerator: turns the raw samples of a pen stroke (integer
// screen points with a time stamp in milliseconds and a pressure 0..255) into
// a smooth polyline of float points and, on request, one width per emitted
// point. Windows of four consecutive samples each give the curve piece
// between their two middle points (uniform cubic B-spline, or Catmull-Rom for
// short pieces when widths are wanted). The width follows the pen's speed
// (fast is thinner) and pressure (light is thinner) and moves a tenth of the
// way to its target per emitted point.
//
// PenStroke: the points and widths of one stroke with the generator that
// makes them; the ink content keeps one per stroke.
//
// Output is bounded: once kMaxOutPoints points are out, further pieces are
// dropped (the stroke ends there) and generation answers 0.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrPointF.h"

// The generator's output points are the engine's float points, so that the
// painter draws an outline as it is.
using BStrokePoint = KrPointF;

class BInterpolationGenerator {
 public:
  static constexpr size_t kMaxOutPoints = size_t(1) << 22;

  BInterpolationGenerator();
  virtual ~BInterpolationGenerator() = default;
  BInterpolationGenerator(const BInterpolationGenerator&) = delete;
  BInterpolationGenerator& operator=(const BInterpolationGenerator&) = delete;

  // outWidths null: points only. width is the base width in pixels.
  void init(std::vector<BStrokePoint>* outPoints, std::vector<float>* outWidths, float width,
            int32_t stepMode);
  void clear(bool dropWidthTarget, bool clearOutputs);
  float getPointWidth(uint32_t time0, uint32_t time1, int32_t pressure) const;
  // A whole stored stroke. May rewrite the last point and time of the
  // caller's arrays (end mirroring). 0 when fewer than four control points
  // result (or the output is full), else 1.
  int8_t addSourcePoints(KrPoint* points, uint32_t* times, const int32_t* pressures,
                         int32_t count, bool mirrorStart, bool mirrorEnd);
  // One sample of a stroke being drawn; 1 when a piece was emitted.
  int8_t generate(int32_t x, int32_t y, uint32_t time, int32_t pressure, bool isLast);

  // Segment emitters: control is P0..P3.
  void emitSegmentPoints(int32_t n, const BStrokePoint* control);
  void emitSegmentWithWidths(const BStrokePoint* control, uint32_t delay, int32_t pressure);

  float width() const { return m_fWidth; }
  float velocityWidth() const { return m_fVelocityWidth; }
  float pressureWidth() const { return m_fPressureWidth; }
  size_t pendingSamples() const { return m_aSourcePoints.size(); }
  const std::vector<uint32_t>& pendingTimes() const { return m_aTimes; }

 private:
  bool room(size_t more) const;

  float m_fWidth = -1.0f;
  float m_fVelocityWidth = -1.0f;
  float m_fPressureWidth = 0.0f;
  std::vector<BStrokePoint>* m_pOutPoints = nullptr;  // borrowed
  std::vector<float>* m_pOutWidths = nullptr;         // borrowed
  std::vector<KrPoint> m_aSourcePoints;
  std::vector<uint32_t> m_aTimes;
  std::vector<int32_t> m_aPressures;
  float m_fMinWidthRatio = 0.3f;
  float m_fMaxWidthRatio = 1.0f;
  uint8_t m_bVelocityMode = 1;
  float m_fVelocityMinRatio = 0.5f;
  float m_fVelocityMaxRatio = 1.0f;
  float m_fVelocityFactor = 0.0f;
  uint8_t m_bPressureMode = 1;
  float m_fPressureMinRatio = 0.7f;
  float m_fPressureMaxRatio = 1.0f;
  float m_fPointMinRatio = 0.5f;
  float m_fPointMaxRatio = 1.0f;
  uint32_t m_nResolution = 0;
  int32_t m_nStepMode = 0;
};

class PenStroke {
 public:
  PenStroke() = default;
  virtual ~PenStroke() = default;
  PenStroke(const PenStroke&) = delete;
  PenStroke& operator=(const PenStroke&) = delete;

  // Empties points and widths and the generator's samples.
  void reset();
  // Points only (width below 0) or points and widths (width in pixels).
  void begin(float width, bool withWidths);

  BInterpolationGenerator generator;
  std::vector<BStrokePoint> points;
  std::vector<float> widths;
};
