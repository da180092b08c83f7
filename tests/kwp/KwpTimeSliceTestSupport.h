// Runs loading calls under a word-processor time budget with a clock that
// moves one millisecond each time it is read, so slice boundaries fall at
// the same places on every run.
#pragma once

#include <cstdint>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "kwp/base/KwpTimeSlice.h"
#include "platform/BTime.h"

inline uint32_t KwpSteppingClockTick() {
  static uint32_t ticks = 0;
  return ticks += 1000;
}

// Runs `call` under a budget of `limitMs`; true when the budget stopped it.
template <typename Call>
bool KwpRunUnderBudget(KrEngineContext* context, uint32_t limitMs, Call call) {
  static const BClock clock = {KwpSteppingClockTick, nullptr};
  BSetClock(&clock);
  KwpBeginTimeSlice(limitMs);
  bool stopped = false;
  KIB_TRY(context) { call(); }
  KIB_CATCH(failure) {
    if (failure.code() != kKwpTimeSliceCode) failure.release();
    stopped = true;
  }
  KwpEndTimeSlice();
  BSetClock(nullptr);
  return stopped;
}
