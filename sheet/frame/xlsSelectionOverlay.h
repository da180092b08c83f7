// The selection overlay's geometry on the screen the frame painted last:
// where the selection, the active cell and the corner handles lie in
// screen pixels. The touch items hit-test against it and the selection
// record for the host is published from it.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/KrRect.h"
#include "sheet/ranges/xlsRange.h"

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

  // What is painted over the cells when the frame paints the selection
  // (screen pixels, each a list of rectangles): the translucent fill of
  // the selection less the active cell, the selection frame as a white
  // outer band under a coloured inner band, the active cell's frame
  // likewise, the marks on the headings of the selected lines, the fill
  // handle of whole rows or columns, and the outlines of the selected
  // drawing objects (while there are, no cell frame is painted). Drawing
  // objects lie on top: their rectangles are cut out of the fill and the
  // frames.
  std::vector<KrRect> selectionFill, outerFrame, innerFrame, activeOuter, activeInner, headerMarks, objects;
  bool hasFillHandle = false;
  KrRect fillHandle;

  // Colours (a non-zero top byte: red in the low byte, green, blue) and
  // their alphas.
  static constexpr uint32_t kFillColour = 0x02FAE6D2, kFindFrameColour = 0x02BB7231, kBandColour = 0x02FFFFFF,
                            kActiveColour = 0x02ECA365, kFrameColour = 0x02BD7131, kFrameHeldColour = 0x0289480E,
                            kGuideColour = 0x02000000;
  static constexpr uint8_t kFillAlpha = 128, kGuideAlpha = 80;

  // The region less a rectangle (each piece split in up to four).
  static void subtract(std::vector<KrRect>* region, const KrRect& cut);
  // The region cut to a rectangle (empty pieces dropped).
  static void clipTo(std::vector<KrRect>* region, const KrRect& to);

  static bool contains(const KrRect& r, int32_t x, int32_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
  }
  static bool meets(const KrRect& a, const KrRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  }
};
