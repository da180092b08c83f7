// The host's current time slice: how long the host lends the engine threads
// the turn. It lives on the host's stack while the host runs the slice.
#pragma once

#include <cstdint>

struct KrEngineContext;

struct KrTimeSlice {
  KrEngineContext* pOwner;  // borrowed
  uint32_t nStartTick;      // BGetTickCount at the start of the slice
  uint32_t nBudgetMs;
};
