// Number texts of list labels and page numbers.
#pragma once

#include <cstdint>

// out must hold this many units.
constexpr int32_t kKwpNumberTextCapacity = 129;

// Writes n in the number format (0 decimal, 1/2 upper/lower Roman, 3/4
// letters, 5 Hangul syllables, 6 single digits, 7 circled numbers, 8 Hangul
// consonants) into out, zero-terminated; answers the characters written.
// Only the decimal format is built so far; the other formats give the
// decimal text until the number-text code lands.
int32_t FormatNumberText(int32_t n, uint16_t* out, int32_t format);
