// Helpers shared by the font engine's source files.
#pragma once

#include <cstdint>

#include "common/text/KrCodePage.h"

// The engine's 8-bit text for face names. Face names arrive as UTF-16 and
// family names from FreeType as 8-bit text; UTF-8 keeps both lossless and
// needs no platform converter.
constexpr int32_t kFontNameCodePage = kKrCodePageUtf8;
// Code page of faces with a Korean (Wansung) charmap.
constexpr int32_t kFontWansungCodePage = 949;

// 8-bit name -> UTF-16 (at most capacity - 1 units, terminated); the units.
int32_t FontNameToUnicode(const char* name, uint16_t* out, int32_t capacity);
// UTF-16 -> 8-bit name (terminated within capacity); the bytes.
int32_t FontUnicodeToName(const uint16_t* name, int32_t length, char* out, int32_t capacity);
