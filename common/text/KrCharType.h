// Character tests and one-unit case mapping on 8-bit and 16-bit text.
// Only ASCII counts as a letter or digit here; the lower-casing table is
// deliberately partial (see KrToLowerW).
#pragma once

#include <cstdint>

bool KrIsAlpha(int c);              // ASCII letters
bool KrIsAlphaW(uint16_t c);        // ASCII letters
bool KrIsDigit(int c);              // '0'-'9'
bool KrIsAlnum(int c);              // ASCII letters and digits
bool KrIsAlnumW(uint16_t c);        // ASCII letters and digits
bool KrIsXDigit(int c);             // 0-9, A-F, a-f
bool KrIsSpaceW(uint16_t c);        // 0x09-0x0D and 0x20
bool KrIsSpaceOrNbspW(uint16_t c);  // also 0xA0
bool KrIsSpaceA(int c);             // 8-bit form of KrIsSpaceW

// A-Z to a-z, plus the Latin-1, Latin Extended and Vietnamese capitals that
// the documents we import use; every other unit comes back unchanged.
uint16_t KrToLowerW(uint16_t c);
// a-z to A-Z only.
uint16_t KrToUpperW(uint16_t c);
// Lower-cases A-Z in place (other bytes untouched); null is ignored.
void KrStrLowerAscii(char* s);
