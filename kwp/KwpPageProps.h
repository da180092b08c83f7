// KwpPageProps: the page-properties record of a page: margins and the grid
// of text columns (up to 14 bands of up to 14 columns each).
//
// The layout code owns the full record (separators, merging, templates);
// the document model needs the defaults, the copy, the margins and the
// column rectangles, which are kept here until that code lands.
#pragma once

#include <cstdint>

#include "common/KrRect.h"

struct KwpPageSize;

class KwpPageProps {
 public:
  static constexpr int32_t kBands = 14;
  static constexpr int32_t kColumns = 14;

  KwpPageProps();

  static void copy(KwpPageProps* destination, const KwpPageProps* source);
  // With a page size: stores the margins and fits band 0 and its first
  // column to the body.
  void setMargins(const KwpPageSize* size, int32_t left, int32_t top, int32_t right,
                  int32_t bottom);
  // Leading non-zero column counts.
  int32_t bandCount() const;
  int32_t groupCount() const { return bandCount(); }
  // 14 x 14 rectangles, slot 14 * band + column; missing columns untouched.
  void columnRects(KrRect* out) const;

  int32_t orientation;  // read as signed 16-bit; 0: bands stacked top to bottom
  int32_t leftMargin;
  int32_t rightMargin;
  int32_t topMargin;
  int32_t bottomMargin;
  int32_t bandSize[kBands];
  int32_t bandGap[kBands];
  int32_t columnWidth[kBands][kColumns];
  int32_t columnGap[kBands][kColumns];
  uint8_t columnCount[kBands];
  uint8_t columnNumber[kBands][kColumns];  // 1-based reading order
  uint8_t flagBytes[2];
  int32_t indices[2];
  uint8_t direction;
  uint8_t directionFlag;
  int32_t trailingWords[2];  // not taken by copy
};
