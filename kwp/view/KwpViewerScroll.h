// KwpViewerScroll: the viewer painter's own scroll state that the view's page
// navigation, panning and zoom read and write: the bitmap's scroll position
// in pixels, the page it shows, its screen size, and the painter's copy of
// the zoom with a requested zoom. The viewer keeps the full record; the view
// needs only these words.
#pragma once

#include <cstdint>

struct KwpViewerScroll {
  int32_t scrollX = 0;  // pixels
  int32_t scrollY = 0;  // pixels
  int32_t page = 1;     // 1-based
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;
  int32_t zoom = 10000;       // the painter's current zoom
  int32_t requestedZoom = 0;  // 0: none
  // Set by the viewer when its last bitmap scroll found nothing left to scroll.
  uint8_t atRest = 0;
};
