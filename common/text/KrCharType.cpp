#include "common/text/KrCharType.h"

bool KrIsAlpha(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool KrIsAlphaW(uint16_t c) { return KrIsAlpha(c); }
bool KrIsDigit(int c) { return c >= '0' && c <= '9'; }
bool KrIsAlnum(int c) { return KrIsAlpha(c) || KrIsDigit(c); }
bool KrIsAlnumW(uint16_t c) { return KrIsAlnum(c); }
bool KrIsXDigit(int c) { return KrIsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool KrIsSpaceW(uint16_t c) { return (c >= 0x09 && c <= 0x0D) || c == 0x20; }
bool KrIsSpaceOrNbspW(uint16_t c) { return KrIsSpaceW(c) || c == 0xA0; }
bool KrIsSpaceA(int c) { return (c >= 0x09 && c <= 0x0D) || c == 0x20; }

uint16_t KrToLowerW(uint16_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  // Vietnamese capitals sit on even code points with the small letter next.
  if (c >= 0x1EA0 && c <= 0x1EF8) return (c & 1) == 0 ? c + 1 : c;
  switch (c) {
    case 0x0102:
    case 0x0110:
    case 0x0128:
    case 0x0168:
    case 0x01A0:
    case 0x01AF:
      return c + 1;
    default:
      break;
  }
  // Only the Latin-1 capitals used by Vietnamese text; the rest (U+00C4,
  // U+00D6, ...) stay as they are.
  if ((c >= 0xC0 && c <= 0xC3) || (c >= 0xC8 && c <= 0xCA) || c == 0xCC || c == 0xCD ||
      (c >= 0xD2 && c <= 0xD5) || c == 0xD9 || c == 0xDA || c == 0xDD) {
    return c + 32;
  }
  return c;
}

uint16_t KrToUpperW(uint16_t c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

void KrStrLowerAscii(char* s) {
  if (!s) return;
  for (; *s; ++s) {
    unsigned char b = static_cast<unsigned char>(*s);
    if (b >= 'A' && b <= 'Z') *s = static_cast<char>(KrToLowerW(b));
  }
}
