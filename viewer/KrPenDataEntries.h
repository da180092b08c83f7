// The engine API's pen-data entries for word-processor and slide
// documents: the host's pen-drawing mode (bit 0: the lasso picks ink
// alone), whether ink exists, and whether the pen's marks are hidden.
#pragma once

#include <cstdint>

#include "common/KrExport.h"

KR_BEGIN_C
// Stores the pen-drawing mode: 1, or 0 without a word-processor or slide
// document. Mode 0 also lets go of ink that leads the object selection.
KR_EXPORT_ATTR int32_t KrSetCorvaPenDrawMode(int32_t mode);
KR_EXPORT_ATTR int32_t KrGetCorvaPenDrawMode(void);
// 1 when the document holds ink (an ink frame or a group made of ink).
KR_EXPORT_ATTR int32_t KrExistCorvaPenDrawData(void);
// With the pen on: 1 while the pen's marks are hidden.
KR_EXPORT_ATTR int32_t KrIsHideModeForPenData(void);
KR_END_C
