// Face-name tests for the symbol fonts whose characters are drawn as they
// are (numbering labels, symbol characters of imported text). Names are
// zero-terminated UTF-16; ASCII letters compare without case.
#pragma once

#include <cstdint>

// "Wingdings", "Webdings", "Wingdings 2" or "Wingdings 3"; false for null.
bool KrIsWingdingsFont(const uint16_t* faceName);
// "Symbol"; false for null.
bool KrIsSymbolFont(const uint16_t* faceName);
