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
  // Set while the view shows the slide alone for the show (enterStation),
  // with what the view had before.
  uint8_t stationEntered = 0;
  int32_t savedLayout = 0;
  int64_t savedOriginX = 0;
  int64_t savedOriginY = 0;
  int32_t savedDocOriginX = 0;
  int32_t savedDocOriginY = 0;
  // Minus the slide's pixel position on the screen.
  int32_t stationX = 0;
  int32_t stationY = 0;
  // The viewer's zoom and scroll (pixels) before the show; the viewer sets
  // and reads them.
  int32_t savedViewerZoom = 0;
  int32_t savedViewerScrollX = 0;
  int32_t savedViewerScrollY = 0;
};

