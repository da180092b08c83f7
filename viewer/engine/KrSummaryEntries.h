// The host's document summary: title, author and last modifier (UTF-8, in
// three 1,024-byte buffers the caller clears), the page count and the word
// count of the open word-processor or presentation document.
#pragma once

#include <cstdint>

#include "common/geometry/KrExport.h"

KR_BEGIN_C
// 1 when filled; 0 when the engine is not ready or the document is of
// another class.
KR_EXPORT_ATTR int32_t KrGetSummaryData(char* title, char* author, char* modifier, int32_t* pages,
                                        int32_t* words);
KR_END_C
