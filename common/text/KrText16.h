// Helpers over zero-terminated 16-bit text and over 8-bit double-byte text,
// and conversions between them and KrString. Every helper that writes takes
// the destination's capacity (units for wide text, bytes for 8-bit text),
// never writes past it, never splits a double-byte character and always
// terminates; a null destination or capacity below 1 writes nothing.
#pragma once

#include <cstdint>

class KrString;

// A byte above 0x80 and a following non-zero byte form one unit (first x 256
// + second); CR LF becomes LF; every other byte is one unit. Answers the
// units written.
int32_t KrDbcsToWide(uint16_t* dest, const char* src, int32_t capacity);
// Units of 256 and above give two bytes (high, low), LF gives CR LF, units
// below 128 one byte, 128 to 255 a space. A null source writes nothing.
// Answers the bytes written.
int32_t KrWideToDbcs(const uint16_t* src, char* dest, int32_t capacity);
// Copies src; answers the units copied.
int32_t KrWcsCopy(uint16_t* dest, const uint16_t* src, int32_t capacity);
// Appends src behind dest's text.
void KrWcsCat(uint16_t* dest, const uint16_t* src, int32_t capacity);
// Appends each byte as one unit, sign-extended (0x80-0xFF become 0xFF80-0xFFFF).
void KrWcsCatBytes(uint16_t* dest, const char* src, int32_t capacity);
int32_t KrWcsLen(const uint16_t* s);
// The length of wide text that may start at any byte address (units read as
// two bytes, low first).
int32_t KrWcsLenBytes(const uint8_t* bytes);
// Each unit through KrToLowerW, in place.
void KrWcsLower(uint16_t* s);
// A new heap KrString (delete it) of the units up to the terminator or
// maxCount; maxCount below 1 gives an empty string.
KrString* KrStringFromWide(const uint16_t* src, int32_t maxCount);
// Units up to the string's length or its first 0 unit, terminated; answers
// the units copied (0 for a null destination).
int32_t KrStringToWide(const KrString& s, uint16_t* dest, int32_t capacity);
// Each unit as two bytes, low first, then two zero bytes; capacity in bytes.
// Answers the units written.
int32_t WideToBytesLE(const uint16_t* src, uint8_t* dest, int32_t capacity);
// For a unit below 0x80 at the index: the units equal to it from the index
// on; any other unit, and an index outside the text, answers 1.
int32_t KrStringRunLength(const KrString& s, int32_t index);
// 0x21 to 0x7F.
bool KrIsGraphicAscii(uint16_t unit);
// The value itself: the mapping of a table that maps nothing.
uint32_t IdentityU32(uint32_t value);
