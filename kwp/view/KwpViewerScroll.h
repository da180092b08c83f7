// KwpViewerScroll: the viewer painter's own scroll state that the view's page
// navigation reads and writes: the bitmap's scroll position in pixels, the
// page it shows and its screen size. The viewer keeps the full record; the
// view needs only these words.
#pragma once

#include <cstdint>

struct KwpViewerScroll {
  int32_t scrollX = 0;  // pixels
  int32_t scrollY = 0;  // pixels
  int32_t page = 1;     // 1-based
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;
};
