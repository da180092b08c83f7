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
  // What the viewer gave the sheet view last: its two display flags (the
  // first: headings shown on screen; the second: the zoom to a width counts
  // the row headings), whether it gave them at all, the view's size
  // (pixels) and reset kind, and the panes' extent (pixels).
  uint8_t displayFlagA = 0;
  uint8_t displayFlagB = 0;
  uint8_t displayFlagsGiven = 0;
  int32_t viewWidth = 0;
  int32_t viewHeight = 0;
  int32_t viewKind = 0;
  int32_t paneWidth = 0;
  int32_t paneHeight = 0;
  // The byte flag of the active pane the host sets.
  uint8_t paneFlag = 0;
  // Redraws asked since the document opened, and whether the last one was
  // a full one (the cached drawing dropped).
  int32_t redrawCount = 0;
  uint8_t redrawFull = 0;
  // Recalculations the frame ran since the document opened.
  int32_t recalcCount = 0;
  // The sheet view's compact mode: a sheet switch keeps the view as it is
  // (no reset) and carries the active pane's selection over to the sheet
  // now shown.
  uint8_t compactMode = 0;
  // The viewer asked to fit the page; its next zoom is that fit.
  uint8_t fitPending = 0;
  // No zoom reached the workbook yet: the host's first display asks one.
  uint8_t firstDisplay = 1;
};
