// The two Unicode encoders of extracted text: UTF-8, and UCS-2 (big-endian
// UTF-16 with surrogate pairs). Each writes one code point into buf and
// answers the bytes written; 0 (nothing written) when the buffer is too
// small or the code point is beyond U+10FFFF.
#pragma once

#include <cstdint>

int32_t PdfUnicodeEncodeUTF8(uint32_t c, uint8_t* buf, int32_t size);
int32_t PdfUnicodeEncodeUCS2(uint32_t c, uint8_t* buf, int32_t size);
