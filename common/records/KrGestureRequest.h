// The zoom, scroll or slide-show gesture in progress: the handlers record it
// at the start of a gesture and the timer continues it.
#pragma once

#include <cstdint>

struct KrGestureRequest {
  int32_t nType;   // event type of the gesture; 0 when none runs
  int32_t nValue;  // zoom value
  int32_t nFocusX;
  int32_t nFocusY;
  int32_t nFifth;
  int32_t nPairs[3][2];

  // Clears the five words and the three pairs.
  void clear() { *this = KrGestureRequest{}; }
};
