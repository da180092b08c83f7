// HWP 3.0 character codes: the format's own 16-bit codes (ASCII, a few
// punctuation codes, kana, KS X 1001 symbol rows, the KS X 1001 Hanja and
// Johab Hangul with archaic jamo) as UTF-16. Every code gives exactly one
// UTF-16 unit; codes with no character give kHwp30NoChar.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class KrString;

constexpr uint16_t kHwp30NoChar = 0x3441;

uint16_t HwpCharToUnicode(uint16_t code);

// The code stored little-endian at buf[off].
uint16_t HwpReadChar(const uint8_t* buf, size_t off);

// A new zero-terminated block (KrFree it) of n + 1 units holding the n codes
// at off, off + 2, ...; n below 1 gives only the terminator. Null when the
// block cannot be had.
uint16_t* HwpReadString(const uint8_t* buf, size_t off, int32_t n);

// A fixed-size text field of mixed single bytes and two-byte codes: from off
// until a 0 byte, maxBytes bytes or the end of the buffer (`size` bytes), at
// most 256 characters. A byte above 0x80 followed by a non-zero byte is a
// two-byte code, unless the buffer's second byte is 0 (a field of single
// bytes only).
std::u16string HwpDecodeString(const uint8_t* buf, size_t size, size_t off, size_t maxBytes);
void HwpDecodeString(KrString* out, const uint8_t* buf, size_t size, size_t off, size_t maxBytes);
