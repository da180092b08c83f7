// The records the sheet frame fills for the host's sheet queries, in the
// byte layouts the host copies field by field.
//
// KrRangeInfo (32 bytes): nRow1, nCol1, nRow2, nCol2 (0-based cells), then
// nLeft, nTop, nRight, nBottom (the pixel rectangle).
//
// KrCellInfo (204 bytes):
//   +0   tRowHeader      cells 0; the row-heading strip
//   +32  tColumnHeader   cells 0; the column-heading strip
//   +64  wRowHeight      selected rows' height in points, -1 when they differ
//   +68  wColWidth       selected columns' width in characters, -1 likewise
//   +72  tActiveRange    the active cell (or its merged area) and its place
//   +104 tSelectedRange  the selection's first range and its place
//   +136 tEditTextRange  the area the cell editor covers
//   +168 nErrorType      s16 formula-error kind (0 none), 2 bytes padding
//   +172 tIndicatorPos   cells 0; the formula-error indicator
#pragma once

#include <cstddef>
#include <cstdint>

struct KrRangeInfo {
  int32_t nRow1, nCol1, nRow2, nCol2;
  int32_t nLeft, nTop, nRight, nBottom;
};
static_assert(sizeof(KrRangeInfo) == 32, "KrRangeInfo is eight 32-bit values");

struct KrCellInfo {
  KrRangeInfo tRowHeader;
  KrRangeInfo tColumnHeader;
  int32_t wRowHeight;
  int32_t wColWidth;
  KrRangeInfo tActiveRange;
  KrRangeInfo tSelectedRange;
  KrRangeInfo tEditTextRange;
  int16_t nErrorType;
  int16_t reserved170;
  KrRangeInfo tIndicatorPos;
};
static_assert(sizeof(KrCellInfo) == 204, "KrCellInfo is 204 bytes");
static_assert(offsetof(KrCellInfo, wRowHeight) == 64, "+64");
static_assert(offsetof(KrCellInfo, tActiveRange) == 72, "+72");
static_assert(offsetof(KrCellInfo, tSelectedRange) == 104, "+104");
static_assert(offsetof(KrCellInfo, tEditTextRange) == 136, "+136");
static_assert(offsetof(KrCellInfo, nErrorType) == 168, "+168");
static_assert(offsetof(KrCellInfo, tIndicatorPos) == 172, "+172");

// The view the host's pixel questions are asked for: the page on view, its
// resolution and zoom (10000 = 100 %), how far it is scrolled (pixels) and
// the screen's size in pixels (0: the frame's view size).
struct xlsHostView {
  int32_t page = 1;
  int32_t dpiX = 96;
  int32_t dpiY = 96;
  int32_t zoom = 10000;
  int32_t scrollX = 0;
  int32_t scrollY = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// The host's sheet-information record (98 bytes): the name (UTF-8, 94 bytes
// with its terminator), then protected, frozen panes, page breaks and right
// to left (bytes).
struct KrSheetInfoRecord {
  char szSheetName[94];
  uint8_t bProtectSheet;
  uint8_t bFreeze;
  uint8_t bPageBreak;
  uint8_t bArabic;
};
static_assert(sizeof(KrSheetInfoRecord) == 98, "KrSheetInfoRecord is 98 bytes");

// Capacity of the host's comment buffer: 1,536 bytes of UTF-8 and a NUL.
constexpr int32_t kKrCommentTextSize = 1537;
