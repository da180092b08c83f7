// KwpLayoutCalls: the operations of line breaking and pagination that the
// document model calls, answered by the layout spine (kwp/doc/KwpLayoutCalls.cpp).
// The queries read what layout stored and never lay anything out: a line's
// x comes from its stored positions, and position ordering walks the text
// flow.
#pragma once

#include <cstdint>

class KwpDoc;
class KwpFrame;
class KwpLine;

class KwpLayoutCalls {
 public:
  // Lays out the text from first to last (null: to the end); 1, 0 on failure.
  static int32_t layoutText(KwpDoc* doc, KwpLine* first, KwpLine* last, int32_t flag, int32_t page);
  // Resets the layout state before a document is (re)loaded.
  static void resetState(KwpDoc* doc);
  // The document x of an offset in a placed line; 0 for a null or unplaced line.
  static int32_t offsetX(KwpDoc* doc, const KwpLine* line, int32_t offset);
  // Exchanges the two positions when B comes before A in the text; 1 when A
  // came first (unchanged).
  static int32_t orderPositions(KwpLine** lineA, int32_t* offsetA, int32_t* indexA, KwpLine** lineB,
                                int32_t* offsetB, int32_t* indexB);
  // 1 when the line lies on the page (body, header, footer or floating frames).
  static int32_t isLineOnPage(KwpDoc* doc, int32_t page, const KwpLine* line);
  // Lays out the header and footer frame's whole text.
  static int32_t layoutHeaderFooter(KwpDoc* doc, KwpFrame* frame);
};
