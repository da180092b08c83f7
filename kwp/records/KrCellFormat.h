// KrCellFormat: one entry of the viewer document's cell-format table; the
// cells and spans of a page's cell grid name it by index. The fields are
// fixed-width and in the order the record stream stores them (46 bytes
// for a full record).
#pragma once

#include <cstdint>

#include "kwp/records/KrViewerHeapNew.h"

class KrCellFormat {
 public:
  KR_VIEWER_HEAP_NEW

  static constexpr int32_t kType = 53;
  // Borders: left, top, right, bottom, then the diagonal.
  static constexpr int32_t kBorderCount = 5;

  KrCellFormat() = default;
  KrCellFormat(const KrCellFormat&) = default;
  KrCellFormat& operator=(const KrCellFormat&) = default;

  uint8_t hAlign = 0;
  uint8_t vAlign = 0;
  uint16_t numberFormat = 0;  // index of the workbook's number format
  uint16_t fontIndex = 0;     // entry of the document's font table
  uint8_t indent = 0;
  uint8_t rotation = 0;       // degrees 0-180, 255 stacked
  uint32_t colour = 0;        // the fill's pattern colour, 0x00BBGGRR
  uint8_t borderStyles[kBorderCount] = {0, 0, 0, 0, 0};
  // Colours of the left, top, right and bottom borders, then the diagonal
  // (0x00BBGGRR).
  uint32_t borderColours[kBorderCount] = {0, 0, 0, 0, 0};
  uint8_t wrap = 0;
  uint8_t pattern = 0;        // fill pattern kind
  uint32_t backColour = 0;    // the fill's background colour, 0x00BBGGRR
  uint16_t value16 = 0;       // stored and kept
  uint8_t value8 = 0;         // stored and kept

  bool sameAs(const KrCellFormat& o) const {
    for (int32_t i = 0; i < kBorderCount; ++i) {
      if (borderStyles[i] != o.borderStyles[i] || borderColours[i] != o.borderColours[i]) return false;
    }
    return hAlign == o.hAlign && vAlign == o.vAlign && numberFormat == o.numberFormat &&
           fontIndex == o.fontIndex && indent == o.indent && rotation == o.rotation && colour == o.colour &&
           wrap == o.wrap && pattern == o.pattern && backColour == o.backColour && value16 == o.value16 &&
           value8 == o.value8;
  }
};
