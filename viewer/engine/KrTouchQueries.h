// The host's point mapping between the screen and a page, and the
// multi-selection points. Run on the caller's thread.
#pragma once

#include <cstdint>

#include "common/geometry/KrExport.h"

// Touch-mapping flags: the low four bits give the direction (0 page to
// screen, else screen to page); bit 4 accepts a point outside the page.
constexpr int32_t kKrTouchDirectionMask = 0x0F;
constexpr int32_t kKrTouchOutside = 0x10;

// The multi-selection record: sixteen 32-bit values.
constexpr int kKrMultiPointWords = 16;

KR_BEGIN_C
// Maps (x, y) between screen pixels and page twips of `page` (1-based): 1
// with the point and the page changed, 0 with them as they were (no
// document, no page there, a point outside the page without bit 4).
KR_EXPORT_ATTR int32_t KrGetTouchInfo(int32_t* x, int32_t* y, int32_t* page, int32_t flags);
// The same for one page shown at the given scroll position (pixels), screen
// size and zoom instead of the current view. A workbook answers 0 unless
// its view flag bit 1 is set.
KR_EXPORT_ATTR int32_t KrGetTouchInfoEX(int32_t* x, int32_t* y, int32_t flags, int32_t scrollX, int32_t scrollY,
                                        int32_t width, int32_t height, int32_t zoom);
// Zeroes the record, then copies entry `index` of the multi-selection into
// it; answers the record.
KR_EXPORT_ATTR int32_t* KrGetMultiPointInfo(int32_t* record, int32_t index);
KR_END_C
