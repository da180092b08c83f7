// Number and length readers shared by the VML attribute and style readers.
#pragma once

#include <cstdint>

// The integer of a VML value: an optional "-" right before the first run of
// digits, that run of digits; no digit gives 0. Clamped to 32 bits.
int32_t vmlInt(const char* text);
// A decimal number ("12.5", "-.75"); no digit gives 0.
double vmlDecimal(const char* text);
// A length in twips: a number with a CSS unit (pt, in, cm, mm, pc, px) is
// converted, a bare number is taken as twips. Truncated, clamped to 32 bits.
int32_t vmlLength(const char* text);
// A VML fraction: a value ending in "f" is 16.16 fixed point, else decimal.
double vmlFraction(const char* text);
// Clamps a double to the 32-bit range (NaN gives 0).
int32_t vmlClamp(double value);
