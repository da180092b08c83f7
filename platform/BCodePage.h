// Windows code pages and the text conversions through the platform's ICU
// converters (KrIcuConverters.h). Without converters both conversions give an
// empty result.
#pragma once

#include <cstdint>

#include "platform/KrExport.h"

KR_BEGIN_C
// The converter name of a Windows code page; 0 gives the current code page of
// the locale (the settings buffer itself). Any other number is copied into one
// static buffer that each call overwrites; an unknown one gives "windows-949".
KR_EXPORT_ATTR const char* getCodePage(int32_t codePage);
// Source bytes to UTF-16. Answers the units before the terminator, which is
// always written when the capacity allows one. A negative source length means
// a terminated source.
KR_EXPORT_ATTR int32_t BMultiByteToWideChar(int32_t codePage, const char* src, int32_t srcLength,
                                            uint16_t* dest, int32_t destCapacity);
// UTF-16 to bytes, the same way; the answer is the destination's byte length.
KR_EXPORT_ATTR int32_t BWideCharToMultiByte(int32_t codePage, const uint16_t* src,
                                            int32_t srcLength, char* dest, int32_t destCapacity);
KR_END_C

// The converter name of a code page from the table, "windows-949" when absent;
// a static string (0 is not special here).
const char* BCodePageName(int32_t codePage);
