// What the viewer keeps with the frame while it steers the sheet on view:
// the zoom mode of a running pinch and its anchor, and the motion of a
// running fling. Plain data: the viewer's sheet operations fill it.
#pragma once

#include <cstdint>

struct xlsFrameViewState {
  // A pinch is running (between its first step and its end).
  uint8_t zoomMode = 0;
  // The zoom the pinch started from (10000 = 100 %).
  int32_t zoomBase = 10000;
  // The pinch's anchor in pixels of the cell area (-1: none).
  int32_t anchorX = -1;
  int32_t anchorY = -1;
  // A fling: running, its velocity (pixels a second), its start tick and
  // the distance already scrolled (pixels).
  uint8_t flingActive = 0;
  double flingVx = 0;
  double flingVy = 0;
  uint32_t flingTick = 0;
  // The last pointer code and modifier handed to the frame.
  int32_t lastPointerCode = 0;
  int32_t lastPointerModifier = 0;
};
