// Exported fills of 16- and 32-bit values, used by the blitters and by the
// host for clearing bitmaps.
#pragma once

#include <cstdint>

#include "common/geometry/KrExport.h"

KR_BEGIN_C
// Stores `count` copies of `value` at `dest`; a count of 0 or below stores
// nothing. `dest` needs no particular alignment.
KR_EXPORT_ATTR void kr_memset16_arm(void* dest, uint16_t value, int count);
KR_EXPORT_ATTR void kr_memset32_arm(void* dest, uint32_t value, int count);
KR_END_C
