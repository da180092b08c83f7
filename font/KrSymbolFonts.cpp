/*
 * Compares a face name with a few fixed lower-case names, folding only ASCII capitals.
 */
#include "font/KrSymbolFonts.h"

namespace {

uint16_t foldAscii(uint16_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint16_t>(c + 32) : c; }

// Whole-name comparison with a lower-case ASCII name.
bool sameName(const uint16_t* face, const char* lower) {
  // A face that ends early fails inside the loop, and a longer one fails at the final test, so
  // "Symbol Neu" is not "symbol".
  for (; *lower != 0; ++face, ++lower) {
    if (*face == 0 || foldAscii(*face) != static_cast<uint8_t>(*lower)) return false;
  }
  return *face == 0;
}

}  // namespace

bool KrIsWingdingsFont(const uint16_t* faceName) {
  if (faceName == nullptr) return false;
  return sameName(faceName, "wingdings") || sameName(faceName, "webdings") ||
         sameName(faceName, "wingdings 2") || sameName(faceName, "wingdings 3");
}

bool KrIsSymbolFont(const uint16_t* faceName) {
  return faceName != nullptr && sameName(faceName, "symbol");
}
