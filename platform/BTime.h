// Platform clock, sleep and thread-attachment services.
#pragma once

#include <cstdint>

#include "platform/KrExport.h"

KR_BEGIN_C
KR_EXPORT_ATTR uint32_t BGetTickCount(void);
KR_EXPORT_ATTR uint32_t BGetElapsedTime(uint32_t earlierTick);
KR_EXPORT_ATTR void BGetSystemTime(int* year, int* month, int* day, int* weekday, int* hour,
                                   int* minute, int* second);
KR_EXPORT_ATTR void BSleep(int seconds);
KR_END_C

// The clock behind BGetTickCount and BGetSystemTime. Tests install their own
// to drive time-outs and dates; null restores the system clock.
struct BClock {
  uint32_t (*tickCount)();  // microsecond ticks, as BGetTickCount answers
  // Local time broken down as BGetSystemTime reports it; false when unknown.
  bool (*localTime)(int* year, int* month, int* day, int* weekday, int* hour, int* minute,
                    int* second);
};
void BSetClock(const BClock* clock);
