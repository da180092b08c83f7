// The recovery frame the engine API's view entries run their work in.
#pragma once

#include <cstdint>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"

namespace kr_view_entries {

// Runs `body` with the recovery point armed and a frame around it: true
// when it ran to its end, false when a raise or a termination ended it.
template <typename Body>
bool Armed(Body&& body) {
  KrEngineContext* ctx = KrGetContext();
  bool done = false;
  const int32_t unwound = KrWithRecoveryPoint([&] {
    KIB_TRY(ctx) {
      body();
      done = true;
    }
    KIB_CATCH(failure) { (void)failure; }
  });
  return done && unwound == 0;
}

}  // namespace kr_view_entries
