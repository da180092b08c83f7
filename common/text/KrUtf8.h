// UTF-8 <-> UTF-16 conversion done by the engine itself (code page 65001).
// All decoders and encoders are bounded by both the input length and the
// output capacity, and terminate their output within the capacity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The Unicode reference decoder in strict mode: stops silently at the first
// incomplete sequence, overlong form, surrogate, value above U+10FFFF or
// character that does not fit. Values above U+FFFF become surrogate pairs.
// Writes at most capacity - 1 units and a 0; answers the units written.
int32_t KrUtf8DecodeStrict(const uint8_t* bytes, int32_t length, uint16_t* units, int32_t capacity);
// A lenient decoder of 1- to 4-byte forms: the low bits of each following
// byte are taken as they are, a following byte of 0 ends the character with a
// 0 unit, lead bytes above 0xF7 and stray continuation bytes become "?",
// 4-byte forms become surrogate pairs and a sequence cut by the end of the
// input is dropped. With length -1 the input ends after its terminating 0,
// which is converted and counted. Without output it answers the units
// needed; with output it answers the units written, or 0 when they (and,
// for an explicit length, a terminating 0) do not fit.
int32_t KrUtf8ToWide(const uint8_t* bytes, int32_t length, uint16_t* units, int32_t capacity);
// UTF-16 to UTF-8, 1 to 4 bytes per character (surrogate pairs combined into
// one 4-byte form when asked). The output is zero-filled first; answers the
// bytes written, or 0 when a character and the terminator do not fit or,
// when combining, an unpaired low surrogate appears. A negative count means a
// terminated input.
int32_t KrUtf8Encode(const uint16_t* units, int32_t count, uint8_t* bytes, int32_t capacity,
                     bool combineSurrogates);
// Each value's low 16 bits as 1 to 3 bytes, U+FFFD as a space. Needs a
// capacity above 3 x count, else answers 0; terminates and answers the bytes.
int32_t KrUcs4ToUtf8(const uint32_t* codePoints, int32_t count, uint8_t* bytes, int32_t capacity);
// FE FF and FF FE at the start of the (at least two) bytes.
bool KrIsUtf16BigEndianBom(const uint8_t* bytes);
bool KrIsUtf16LittleEndianBom(const uint8_t* bytes);
// True when every lead byte (classes 110, 1110, 11110) is followed by its
// continuation bytes within the length; stray continuation bytes and leads of
// 5 bytes or more are invalid. Empty text is valid.
bool KrIsValidUtf8(const uint8_t* bytes, int32_t length);
// UTF-16 units appended to `out` as UTF-8; a surrogate without its partner
// becomes U+FFFD.
void KrAppendUtf16AsUtf8(std::string* out, const uint16_t* units, size_t count);
