#include "viewer/events/KrFlickMotion.h"

#include <cmath>

#include "platform/BTime.h"

namespace {

constexpr double kMaxFlickSpeed = 500.0;
constexpr double kFriction = -0.2;  // per 100 ms, relative to the velocity
constexpr double kStopSpeed = 10.0;

double Length(const KrVector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// A displacement that ran past the turning point of the motion keeps the
// velocity's own value instead, and that component stops.
// Answers whether the component stopped.
bool ClampComponent(double& displacement, double& velocity) {
  if ((displacement < 0) == (velocity < 0)) return false;
  displacement = velocity;
  velocity = 0;
  return true;
}

}  // namespace

void NormalizeVector3(KrVector3* vector) {
  const double length = Length(*vector);
  if (length == 0) return;
  vector->x /= length;
  vector->y /= length;
  vector->z /= length;
}

void ScaleVector3(KrVector3* result, const KrVector3& vector, double length) {
  KrVector3 v = vector;
  NormalizeVector3(&v);
  result->x = v.x * length;
  result->y = v.y * length;
  result->z = v.z * length;
}

void KrFlickSetTime(KrFlickMotion* motion, uint32_t tick) { motion->nTick = tick; }

void KrFlickStart(KrFlickMotion* motion, double vx, double vy) {
  KrFlickSetTime(motion, BGetTickCount());
  motion->velocity = KrVector3{vx, vy, 0};
  if (Length(motion->velocity) > kMaxFlickSpeed) {
    ScaleVector3(&motion->velocity, motion->velocity, kMaxFlickSpeed);
  }
}

void KrFlickStep(KrVector3* result, KrFlickMotion* motion, int32_t elapsedMs) {
  const double t = elapsedMs / 100.0;
  KrVector3& v = motion->velocity;
  const KrVector3 a{kFriction * v.x, kFriction * v.y, kFriction * v.z};
  KrVector3 d{v.x * t + a.x * t * t / 2, v.y * t + a.y * t * t / 2, v.z * t + a.z * t * t / 2};
  // Friction slows a moving component; a stopped one stays stopped.
  if (!ClampComponent(d.x, v.x)) v.x += a.x * t;
  if (!ClampComponent(d.y, v.y)) v.y += a.y * t;
  if (!ClampComponent(d.z, v.z)) v.z += a.z * t;
  if (Length(v) < kStopSpeed) v = KrVector3{};
  *result = d;
  KrFlickSetTime(motion, BGetTickCount());
}
