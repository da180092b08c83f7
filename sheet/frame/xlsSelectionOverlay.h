// The selection overlay's geometry on the screen the frame painted last:
// where the selection, the active cell and the corner handles lie in
// screen pixels. The touch items hit-test against it and the selection
// record for the host is published from it.
#pragma once

#include <cstdint>

#include "common/KrRect.h"
#include "sheet/xlsRange.h"

struct xlsSelectionOverlay {
  // Sizes in pixels: a corner handle's side and its centre's distance from
  // its corner, the probe square that tells a visible corner, and the gap
  // a row-height handle reaches past the row headings.
  static constexpr int32_t kCornerHandleSize = 40;
  static constexpr int32_t kCornerHandleHalf = 20;
  static constexpr int32_t kCornerProbe = 20;
  static constexpr int32_t kFrameGap = 4;
  static constexpr int32_t kFillHandleSize = 40;
  static constexpr int32_t kFillHandleHalf = 20;

  bool laidOut = false;          // the screen had a layout
  KrRect cells;                  // the cell area (right of and below the headings)
  int32_t rowHeadingLeft = 0, rowHeadingRight = 0;  // the row headings' band (right 0: none shown)
  int32_t columnHeadingTop = 0, columnHeadingBottom = 0;
  bool hasSelection = false;     // some selected range shows
  KrRect selection;              // the drawn selection (the union of the shown ranges)
  xlsRange selectionUnion;       // the ranges' union, merged areas taken in
  bool activeVisible = false;
  KrRect active;                 // the active cell (its merged area)
  bool handles = false;          // exactly one range
  bool hasEndHandle = false, hasStartHandle = false;
  KrRect endHandle, startHandle;
  bool wholeRows = false, wholeColumns = false;  // the single range's kind

  static bool contains(const KrRect& r, int32_t x, int32_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
  }
  static bool meets(const KrRect& a, const KrRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  }
};
