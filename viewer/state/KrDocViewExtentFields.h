// Fields of the view record used by the viewer's page extents and scrolling.
#pragma once

#include <cstdint>

struct KrDocViewExtentFields {
  // Sheet extent: height and width in pixels, then rows and columns.
  int32_t m_nSheetHeightPx = 0;
  int32_t m_nSheetWidthPx = 0;
  int32_t m_nSheetRows = 0;
  int32_t m_nSheetCols = 0;
  // Unit of the next scroll command: 1 one screen, 2 to the end, other one step.
  uint8_t m_nScrollUnit = 0;
};
