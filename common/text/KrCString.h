// Number parsing and printing on 8-bit text, and bounded C-string helpers.
// Every function accepts null text and answers 0 or null.
#pragma once

#include <cstdarg>
#include <cstdint>

// Skips to the first digit (a '-' met on the way makes the result negative)
// and reads decimal digits; no digit at all gives 0. Wraps like the 32-bit
// arithmetic it stands for instead of overflowing.
int32_t KrAtoi(const char* s);
int32_t KrAtoi2(const char* s);
// The same with hexadecimal digits 0-9, A-F, a-f.
int32_t KrHexToInt(const char* s);

// Buffer size that holds any result of KrItoa/KrItoaBuf (sign, 32 binary
// digits, terminator).
constexpr int kKrItoaBufferSize = 34;
// KrItoaBuf with the sign written only for base 10 (other bases print the
// 32-bit pattern). The buffer must hold kKrItoaBufferSize bytes.
char* KrItoa(int32_t value, char* buffer, int32_t base);
// Writes "-" and the magnitude when negative is set, else the unsigned
// value, in the base (2 to 36, letters a-z above 9); NUL-terminated. An
// unusable base writes an empty text.
char* KrItoaBuf(int32_t value, char* buffer, int32_t base, bool negative);
// Leading white space, sign, digits, point, digits, exponent e/E with sign.
// No digit gives 0; a decimal exponent outside -1,021 to 1,024, or a value
// beyond the double range, gives 0.
double KrAtof(const char* s);

// A copy on the engine heap (KrFree it); null or empty text gives null.
char* KrStrDup(const char* s);
// Copies at most size - 1 bytes and always terminates (nothing for size < 1).
char* KrStrncpy(char* dest, const char* src, int32_t size);
// Appends while the total stays below size; terminated at size - 1 at most.
char* KrStrncat(char* dest, const char* src, int32_t size);
// Bounded formatting through the C library; the result is always terminated.
int KrSnprintf(char* dest, int32_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
