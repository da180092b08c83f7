// The slide show's state, kept by the document's view (KwpSlideShow.h
// drives it).
#pragma once

#include <cstdint>

// The show's state; kept by the document's view.
struct KwpSlideShowState {
  uint8_t running = 0;
  int32_t slide = 0;       // the slide shown
  int32_t buildStep = -1;  // the last click group shown; -1 none
  uint8_t forward = 1;     // the last step went forward
  uint8_t effectRunning = 0;
  // The last change's transition: id, duration, options A to C.
  int32_t info[5] = {0, 0, 0, 0, 0};
  // The view as it was before the show.
  int32_t savedZoom = 0;
  int32_t savedFirst = 1;
  int32_t savedLast = 1;
  int32_t savedCurrent = 1;
  int64_t savedScrollX = 0;
  int64_t savedScrollY = 0;
};

