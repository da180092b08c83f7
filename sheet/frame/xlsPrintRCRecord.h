// xlsPrintRCRecord: what the viewer's print record tells the sheet frame
// about the page being printed or previewed, and what the frame answers
// (xlsFrame::setRCInfoFromPainter, xlsFrame::computePageExtent).
#pragma once

#include <cstdint>

struct xlsPrintRCRecord {
  // The page's cells, as the painter cut it.
  int32_t startRow = 0;
  int32_t startCol = 0;
  int32_t endRow = 0;
  int32_t endCol = 0;
  // Set while printing (the record's screen-size flag); clear for the
  // screen's page count.
  uint8_t printMode = 0;
  // The screen's zoom pair (10000 = 100 %): horizontal, vertical.
  int32_t zoomX = 10000;
  int32_t zoomY = 10000;
  // How many rows and columns the extent considers.
  int32_t rowCount = 0;
  int32_t colCount = 0;
  // Answers: the first row and column of the last page, the total width
  // and height (twips, saturated).
  int32_t lastPageFirstRow = 0;
  int32_t lastPageFirstCol = 0;
  int32_t totalWidth = 0;
  int32_t totalHeight = 0;
};
