// The formula ranges outlined on the sheet while a formula is typed, as the
// last drawing pass left them in the engine context, for the host.
#pragma once

#include <cstdint>

#include "common/geometry/KrExport.h"

KR_BEGIN_C
// Words an entry takes: the area's left, top, right, bottom, the handle
// square's left, top, right, bottom (view pixels, edges included) and the
// colour (0x00BBGGRR with the palette-relative 0x02000000 added).
enum { kKrFormulaRangeWords = 9 };
// The number of ranges of the last drawing pass (0 without a context or
// when no formula is typed); the first `maxEntries` of them go to `words`
// (room for maxEntries * kKrFormulaRangeWords words; may be null).
KR_EXPORT_ATTR int32_t KrGetFormulaRangeRects(int32_t* words, int32_t maxEntries);
KR_END_C
