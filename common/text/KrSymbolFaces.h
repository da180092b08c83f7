// Symbol faces: fonts whose codes stand for symbols rather than letters.
// Their codes (0x20-0xFF, or the private-area form U+F020-U+F0FF files
// write) are drawn as the Unicode characters they show, so text comes out
// right whatever face stands in for the symbol font.
#pragma once

#include <cstdint>

enum class KrSymbolFace : uint8_t { kNone, kSymbol, kWingdings };

// The symbol face a face name is ("Symbol" and MathType's "Euclid Symbol"
// and "MT Symbol", which share its codes, "Wingdings"; letter case
// ignored), kNone for any other name.
KrSymbolFace KrSymbolFaceOf(const char* name);
KrSymbolFace KrSymbolFaceOf(const uint16_t* name);  // zero-terminated UTF-16
// The Unicode character a code of the face shows; 0 when the face has no
// such code or the character is not known.
char16_t KrSymbolFaceToUnicode(KrSymbolFace face, char16_t code);
