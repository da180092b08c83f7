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
//                                 cells, 11 whole rows, 12 whole columns;
//                                 flags: 0x10000 the first publish after a
//                                 formula stopped taking references,
//                                 0x100000 a reference taken by pointing
//                                 stands in the formula, bits 24-27 the cell
//                                 edit's state, 0x10000000 its one-shot mark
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
  static constexpr int32_t kLeftCapture = 0x10000, kActiveReference = 0x100000, kEditStateShift = 24,
                           kEditStateMask = 0x0F000000, kEditOneShot = 0x10000000;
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

// One selected drawing object for the host (80 bytes, int32 fields):
//   +0  left, top, right, bottom  its screen pixels (a line: its two end
//                                 points, turned and flipped as drawn)
//   +16 rotation                  0-359
//   +20 width, height             host units
//   +28 kind                      5 shape, 9 line, 8 chart, 7 control, 6 a
//                                 shape of type 206 (15 with text, 96
//                                 without), 19 a member of a group edited
//                                 on its own or a new object being placed
//   +32 0, +36 flip (1 across, 2 up and down, 3 both), +40 0
//   +44 minX, minY, maxX, maxY    the pixel rectangle ordered
//   +60 totalRotation             0-359
//   +64 offsetX, offsetY          from its anchor cell, host units
//   +72 editable                  0 for a chart, a group member or on a
//                                 protected sheet
//   +76 valid                     1
struct KrSheetObjectRecord {
  static constexpr int32_t kShape = 5, kLine = 9, kChart = 8, kControl = 7, kType206 = 6, kType206Text = 15,
                           kType206Empty = 96, kGroupMember = 19;
  static constexpr int32_t kMaxObjects = 100;
  int32_t left, top, right, bottom;
  int32_t rotation;
  int32_t width, height;
  int32_t kind;
  int32_t reserved32;
  int32_t flip;
  int32_t reserved40;
  int32_t minX, minY, maxX, maxY;
  int32_t totalRotation;
  int32_t offsetX, offsetY;
  int32_t editable;
  int32_t valid;
};
static_assert(sizeof(KrSheetObjectRecord) == 80, "the object record is 80 bytes");
static_assert(offsetof(KrSheetObjectRecord, kind) == 28, "+28 the kind");
static_assert(offsetof(KrSheetObjectRecord, valid) == 76, "+76 the valid word");
