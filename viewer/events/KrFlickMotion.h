// The motion model of a flick: a velocity that friction slows down, stepped
// by elapsed time. Vectors are three doubles; z stays 0 for flicks.
#pragma once

#include <cstdint>

struct KrVector3 {
  double x = 0;
  double y = 0;
  double z = 0;
};

struct KrFlickMotion {
  KrVector3 velocity;
  uint32_t nTick = 0;  // BGetTickCount of the last step
  uint16_t nEventType = 0;
};

// Divides by the length; a zero vector stays zero.
void NormalizeVector3(KrVector3* vector);
// `vector` scaled to `length` into *result (zero stays zero).
void ScaleVector3(KrVector3* result, const KrVector3& vector, double length);
// Starts a motion with velocity (vx, vy), capped at length 500.
void KrFlickStart(KrFlickMotion* motion, double vx, double vy);
// Advances the motion by `elapsedMs` and gives the displacement of the step.
void KrFlickStep(KrVector3* result, KrFlickMotion* motion, int32_t elapsedMs);
void KrFlickSetTime(KrFlickMotion* motion, uint32_t tick);
