// Records the PDF viewer hands to the host with its notices, lent for the
// call. Hosts read them in the callback; nothing here outlives it.
#pragma once

#include <cstdint>

// The text-selection notice (event 1536, code 1541): the page, the
// selection's line rectangles (left, top, right, bottom in page units of
// 300 dpi from the page's top-left corner, four floats each) and its text
// (UTF-8, `length` bytes, terminated).
struct KrPdfSelectionNotice {
  int32_t page;
  int32_t count;
  const float* rects;
  const char* text;
  int32_t length;
};
