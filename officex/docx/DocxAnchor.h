// DocxAnchor: where an anchored object goes on its page, in page
// coordinates: against the page, its margins, the column or the paragraph
// (the text estimated so far), at its offset or by its alignment. Drawings,
// VML shapes and paragraph frames are placed through it.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"

class KwpPage;

struct DocxAnchor {
  // 0 page, 1 margin, 2 column, 3 paragraph; 4 the margin area before the
  // text (left, top), 5 the one after it (right, bottom).
  int32_t hRelative = 2, vRelative = 3;
  // 0 offset, 1 left/top, 2 centre, 3 right/bottom, 4 inside (as 1), 5 outside (as 3)
  int32_t hAlign = 0, vAlign = 0;
  int32_t x = 0, y = 0;
};

// The object's rectangle of `width` x `height` twips; `filled` is the height
// of the text on the page before the paragraph. Positions far off the page
// are held to +-2^24 twips.
KrRect DocxAnchoredRect(const KwpPage* page, int64_t filled, const DocxAnchor& a, int32_t width,
                        int32_t height);
