// Helpers over zero-terminated 16-bit text (the engine's wide text, machine
// byte order). Every helper that writes is given the destination's capacity
// in units and always terminates within it; null text answers 0 or null.
#pragma once

#include <cstdint>

// The 16-bit forms of KrAtoi and KrHexToInt.
int32_t KrAtoiW(const uint16_t* s);
int32_t KrHexToIntW(const uint16_t* s);

// Units before the first 0 (0 for null).
int32_t KrWcslen(const uint16_t* s);
// Copies with the terminator, at most capacity - 1 units; answers dest, or
// null for a null dest or src (or a capacity below 1).
uint16_t* KrWcscpy(uint16_t* dest, const uint16_t* src, int32_t capacity);
// Copies at most n units and pads the rest of the n with zeros (as strncpy:
// a source of n units or more leaves no terminator).
uint16_t* KrWcsncpy(uint16_t* dest, const uint16_t* src, int32_t n);
// Unit difference at the first mismatch (0 when equal).
int32_t KrWcscmp(const uint16_t* a, const uint16_t* b);
// The same pointer answers 0, a null a 1, a null b -1; otherwise KrWcscmp.
int32_t KrWcscmpNull(const uint16_t* a, const uint16_t* b);
// KrWcscmpNull with A-Z folded to a-z.
int32_t KrWcsicmpAscii(const uint16_t* a, const uint16_t* b);
