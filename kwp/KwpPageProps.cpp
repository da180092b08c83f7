/*
 * Gives a page record its defaults, copies it, fits it to margins and turns its bands and columns
 * into rectangles. The first band with column count 0 ends the grid, so bandCount and columnRects
 * ignore the bands after it.
 */
#include "kwp/KwpPageProps.h"

#include <cstddef>
#include <cstring>

#include "kwp/KwpPageSize.h"

KwpPageProps::KwpPageProps() {
  // Zeroes all column counts, so that only band 0, set below, is in use.
  std::memset(static_cast<void*>(this), 0, sizeof(*this));
  leftMargin = 1440;
  rightMargin = 1440;
  topMargin = 1701;
  bottomMargin = 1440;
  bandSize[0] = 13697;
  columnWidth[0][0] = 9026;
  columnCount[0] = 1;
  columnNumber[0][0] = 1;
  flagBytes[0] = 1;
  flagBytes[1] = 1;
  indices[0] = -1;
  indices[1] = -1;
}

void KwpPageProps::copy(KwpPageProps* destination, const KwpPageProps* source) {
  if (destination == nullptr || source == nullptr || destination == source) return;
  // Stops before trailingWords, so the destination keeps its own.
  std::memcpy(static_cast<void*>(destination), source, offsetof(KwpPageProps, trailingWords));
}

void KwpPageProps::setMargins(const KwpPageSize* size, int32_t left, int32_t top, int32_t right,
                              int32_t bottom) {
  if (size == nullptr) return;
  leftMargin = left;
  topMargin = top;
  rightMargin = right;
  bottomMargin = bottom;
  // On an 11906 x 16838 page the default margins give 16838 - 1701 - 1440 = 13697 and 11906 - 2880
  // = 9026, the constructor's values.
  bandSize[0] = size->height - top - bottom;
  columnWidth[0][0] = size->width - left - right;
}

int32_t KwpPageProps::bandCount() const {
  int32_t n = 0;
  while (n < kBands && columnCount[n] != 0) ++n;
  return n;
}

void KwpPageProps::columnRects(KrRect* out) const {
  if (out == nullptr) return;
  int32_t bands = bandCount();
  bool stacked = static_cast<int16_t>(orientation) == 0;
  int32_t pos = stacked ? topMargin : leftMargin;
  for (int32_t b = 0; b < bands; ++b) {
    int32_t end = pos + bandSize[b];
    int32_t cols = columnCount[b] > kColumns ? kColumns : columnCount[b];
    int32_t along = stacked ? leftMargin : topMargin;
    for (int32_t c = 0; c < cols; ++c) {
      KrRect& r = out[kColumns * b + c];
      if (stacked) {
        r.setCoords(along, pos, along + columnWidth[b][c], end);
      } else {
        r.setCoords(pos, along, end, along + columnWidth[b][c]);
      }
      along += columnWidth[b][c];
      // Gaps lie only between columns, never after the last.
      if (c + 1 < cols) along += columnGap[b][c];
    }
    pos = end;
    if (b + 1 < bands) pos += bandGap[b];
  }
}
