// What the sheet frame publishes for the host after each paint and touch:
// the selection's place, kind, size and handle points, from which the host
// draws its own handles and picks its touch menu.
//
// KrSheetSelectionRecord (100 bytes, int32 fields unless stated):
//   +0  left, top, right, bottom  the drawn selection in screen pixels
//   +16 width, height             its size in host units (pixels as twips
//                                 at the paint's resolution and zoom, x 254
//                                 / 14,400)
//   +24 kind                      0 nothing to show or the whole sheet, 1
//                                 cells, 11 whole rows, 12 whole columns
//   +28 resizeMode                2 while a row-height guide is shown
//   +32 guide[4]                  rows: left, top, right, guide y
//   +48 pointCount                u8, then three bytes of padding
//   +52 points[4][3]              x, y, type: 7 end handle (4 in fill
//                                 mode), 6 start handle, 8 header handle of
//                                 whole rows or columns (1 when they are all
//                                 hidden), 5 the heading corner (always last)
#pragma once

#include <cstddef>
#include <cstdint>

struct KrSheetSelectionRecord {
  static constexpr int32_t kMaxPoints = 4;
  static constexpr int32_t kNothing = 0, kCells = 1, kWholeRows = 11, kWholeColumns = 12;
  static constexpr int32_t kEndHandle = 7, kEndHandleFill = 4, kStartHandle = 6, kHeaderHandle = 8,
                           kHeaderHandleHidden = 1, kCorner = 5;
  int32_t left, top, right, bottom;
  int32_t width, height;
  int32_t kind;
  int32_t resizeMode;
  int32_t guide[4];
  uint8_t pointCount;
  uint8_t reserved49[3];
  int32_t points[kMaxPoints][3];
};
static_assert(sizeof(KrSheetSelectionRecord) == 100, "the selection record is 100 bytes");
static_assert(offsetof(KrSheetSelectionRecord, kind) == 24, "+24 the kind");
static_assert(offsetof(KrSheetSelectionRecord, points) == 52, "+52 the points");
