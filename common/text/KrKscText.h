// KS X 1001 (code page 949) conversions of single characters and strings,
// and of 8-bit C strings that are UTF-8 or in the default code page. All go
// through the engine's code-page services; a character that does not
// convert becomes U+25A1 (white square).
#pragma once

#include <cstdint>

class KrString;

constexpr uint16_t kKrKscReplacement = 0x25A1;

// Units up to U+00A0 unchanged; else the double-byte code (lead * 256 +
// trail), a single byte, or U+25A1.
int32_t KrUnicodeToKsc(uint16_t unit);
uint16_t KrUnicodeToKsc16(uint16_t unit);
// Codes up to 0xA0 unchanged; else the UTF-16 unit, or U+25A1.
uint16_t KrKscToUnicode(int32_t code);
// A new zero-terminated byte string on the engine heap (the caller frees it
// with KrFree) and its length with the terminator; null when out of memory
// or the string is too long. A NUL unit and a character without a code
// are written as the byte 0xA1.
char* KrStringToKsc(const KrString& text, int32_t* outLength);
char* KrStringToKscCopy(const KrString& text, int32_t* outLength);
// Replaces out with the text of `count` KS X 1001 bytes; a lead byte in
// the last counted position stands alone.
KrString& ConvertKscToUnicodeString(KrString& out, const char* bytes, int32_t count);
// UTF-8 first, else the default code page (Local: the other order); units
// written into out (terminated within the capacity), 0 on failure.
int32_t ConvertUtf8ToUnicode(const char* text, uint16_t* out, int32_t capacity);
int32_t ConvertLocalToUnicode(const char* text, uint16_t* out, int32_t capacity);
