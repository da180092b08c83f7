// Conversion between code pages and UTF-16. Code page 65001 (UTF-8) is
// converted by the engine's own code (KrUtf8.h); every other code page goes to
// the platform's converters (BMultiByteToWideChar / BWideCharToMultiByte).
#pragma once

#include <cstdint>

constexpr int32_t kKrCodePageUtf8 = 65001;

// With an output buffer: converts into it (terminated within the capacity)
// and answers the units before the terminator. Without one: answers the units
// the whole text converts to. A negative length means a terminated text.
int32_t KrMultiByteToWideChar(int32_t codePage, const char* text, int32_t length, uint16_t* units,
                              int32_t capacity);
// With an output buffer: converts into it (terminated within the capacity;
// UTF-8 with surrogate pairs combined) and answers the byte length. Without
// one: answers the bytes the text converts to. A negative count means a
// terminated text.
int32_t KrWideCharToMultiByte(int32_t codePage, const uint16_t* units, int32_t count, char* bytes,
                              int32_t capacity);
