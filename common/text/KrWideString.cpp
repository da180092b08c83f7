/*
 * Parses, measures, copies and compares zero-terminated 16-bit text without keeping any state. The
 * decimal and hexadecimal readers share parse, and the comparisons share one rule for null
 * pointers, which places null after any text.
 */
#include "common/text/KrWideString.h"

#include "common/text/KrCharType.h"

namespace {
int hexValue(uint16_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int32_t parse(const uint16_t* s, uint32_t base) {
  if (!s) return 0;
  auto digit = [base](uint16_t c) {
    return base == 16 ? hexValue(c) : (KrIsDigit(c) ? c - '0' : -1);
  };
  bool negative = false;
  // Skips whatever precedes the first digit, and a minus anywhere in that stretch negates the
  // result: "x- 12" gives -12 in base 10.
  while (*s && digit(*s) < 0) {
    if (*s == '-') negative = true;
    ++s;
  }
  uint32_t v = 0;
  // Unsigned arithmetic makes overflow wrap modulo 2^32 instead of being undefined: hexadecimal
  // FFFFFFFF comes out as -1.
  for (; *s && digit(*s) >= 0; ++s) v = v * base + static_cast<uint32_t>(digit(*s));
  if (negative) v = 0u - v;
  return static_cast<int32_t>(v);
}

uint16_t foldAscii(uint16_t c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
}  // namespace

int32_t KrAtoiW(const uint16_t* s) { return parse(s, 10); }
int32_t KrHexToIntW(const uint16_t* s) { return parse(s, 16); }

int32_t KrWcslen(const uint16_t* s) {
  if (!s) return 0;
  int32_t n = 0;
  while (s[n]) ++n;
  return n;
}

uint16_t* KrWcscpy(uint16_t* dest, const uint16_t* src, int32_t capacity) {
  if (!dest || !src || capacity < 1) return nullptr;
  int32_t i = 0;
  for (; i < capacity - 1 && src[i]; ++i) dest[i] = src[i];
  dest[i] = 0;
  return dest;
}

// A null src counts as empty, so all n units become 0.
uint16_t* KrWcsncpy(uint16_t* dest, const uint16_t* src, int32_t n) {
  if (!dest || n < 1) return dest;
  // As strncpy: at most n units, the rest of the n padded with 0; a source
  // of n units or more leaves the copy without a terminator.
  int32_t i = 0;
  if (src) {
    for (; i < n && src[i]; ++i) dest[i] = src[i];
  }
  for (; i < n; ++i) dest[i] = 0;
  return dest;
}

int32_t KrWcscmp(const uint16_t* a, const uint16_t* b) {
  if (a == b) return 0;
  if (!a) return 1;
  if (!b) return -1;
  // Testing a alone is enough: if b ends first, its 0 differs from a's unit and stops the loop.
  while (*a && *a == *b) {
    ++a;
    ++b;
  }
  return static_cast<int32_t>(*a) - static_cast<int32_t>(*b);
}

int32_t KrWcscmpNull(const uint16_t* a, const uint16_t* b) { return KrWcscmp(a, b); }

int32_t KrWcsicmpAscii(const uint16_t* a, const uint16_t* b) {
  if (a == b) return 0;
  if (!a) return 1;
  if (!b) return -1;
  while (*a && foldAscii(*a) == foldAscii(*b)) {
    ++a;
    ++b;
  }
  // The difference is between folded units, so '_' against 'A' answers -2 (0x5F - 0x61), where
  // KrWcscmp answers 30.
  return static_cast<int32_t>(foldAscii(*a)) - static_cast<int32_t>(foldAscii(*b));
}
