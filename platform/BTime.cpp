#include "platform/BTime.h"

#include <time.h>
#include <unistd.h>

#include <atomic>

namespace {

// Replaced separately and atomically: the engine thread reads the clock while
// a test on another thread installs its own.
std::atomic<uint32_t (*)()> g_tickCount{nullptr};
std::atomic<bool (*)(int*, int*, int*, int*, int*, int*, int*)> g_localTime{nullptr};

// Microseconds of the monotonic clock, modulo 2^32. Callers only take
// differences over short waits; in unsigned arithmetic those stay right across
// the wrap (every 71 minutes), and the clock never steps back when the wall
// clock is set.
uint32_t systemTickCount() {
  struct timespec now;
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
  uint64_t micros = uint64_t(now.tv_sec) * 1000000u + uint64_t(now.tv_nsec) / 1000u;
  return static_cast<uint32_t>(micros);
}

bool systemLocalTime(int* year, int* month, int* day, int* weekday, int* hour, int* minute,
                     int* second) {
  time_t now = time(nullptr);
  struct tm local;
  if (now == time_t(-1) || localtime_r(&now, &local) == nullptr) return false;
  *year = local.tm_year + 1900;
  *month = local.tm_mon;
  *day = local.tm_mday;
  *weekday = local.tm_wday;
  *hour = local.tm_hour;
  *minute = local.tm_min;
  *second = local.tm_sec;
  return true;
}

}  // namespace

void BSetClock(const BClock* clock) {
  g_tickCount.store(clock ? clock->tickCount : nullptr, std::memory_order_release);
  g_localTime.store(clock ? clock->localTime : nullptr, std::memory_order_release);
}

uint32_t BGetTickCount(void) {
  auto fn = g_tickCount.load(std::memory_order_acquire);
  return fn ? fn() : systemTickCount();
}

uint32_t BGetElapsedTime(uint32_t earlierTick) {
  return static_cast<uint32_t>(BGetTickCount() - earlierTick) / 1000u;
}

void BGetSystemTime(int* year, int* month, int* day, int* weekday, int* hour, int* minute,
                    int* second) {
  int fields[7];
  auto fn = g_localTime.load(std::memory_order_acquire);
  bool known =
      fn ? fn(&fields[0], &fields[1], &fields[2], &fields[3], &fields[4], &fields[5], &fields[6])
         : systemLocalTime(&fields[0], &fields[1], &fields[2], &fields[3], &fields[4], &fields[5],
                           &fields[6]);
  if (!known) return;
  int* outs[7] = {year, month, day, weekday, hour, minute, second};
  for (int i = 0; i < 7; ++i) {
    if (outs[i]) *outs[i] = fields[i];
  }
}

void BSleep(int seconds) {
  // sleep() returns early on a signal; the engine asked for the whole wait.
  unsigned left = seconds > 0 ? static_cast<unsigned>(seconds) : 0;
  while (left > 0) left = sleep(left);
}
