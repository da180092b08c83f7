// Number texts of list labels and page numbers.
#pragma once

#include <cstdint>

// out must hold this many units.
constexpr int32_t kKwpNumberTextCapacity = 129;

// Writes n in the number format into out, zero-terminated, and answers the
// characters written (0 to 128):
//   0 decimal ("%d", also zero and negative numbers)
//   1, 2 upper- and lower-case Roman (0 and below "0", 4000 and above
//        MMMCMXCIX)
//   3, 4 one letter A-Z / a-z          5 one Hangul syllable (14)
//   6 one digit 1-9 (see the .cpp)      7 circled 1-15, decimal beyond
//   8 one Hangul consonant (14)         other: empty
// The one-character formats give the empty text below 1 and run through
// their list again after its end. Format 7 reads the current document's
// presentation flag: presentations circle only 1-10.
int32_t FormatNumberText(int32_t n, uint16_t* out, int32_t format);

// Decimal numbers as list labels of Word documents write them, which the
// formats above lack: ordinals (1st, 2nd, 3rd, 4th, 11th, 21st) and numbers
// padded to two digits (01 to 09). Writes into out like FormatNumberText
// and answers the characters written; negative numbers are plain decimals.
enum : int32_t { kKwpDecimalOrdinal = 1, kKwpDecimalZero = 2 };
int32_t FormatDecimalVariant(int32_t n, uint16_t* out, int32_t variant);
