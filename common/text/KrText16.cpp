/*
 * Moves text between double-byte 8-bit strings, zero-terminated 16-bit strings, low-byte-first
 * byte buffers and KrString. The copying and converting writers share one pattern: the loop stops
 * with room left for the terminator, which goes in afterwards, so long text is cut rather than
 * refused. The two appending functions first find dest's end through endOf and continue from
 * there. No state is kept between calls.
 */
#include "common/text/KrText16.h"

#include <new>

#include "common/text/KrCharType.h"
#include "common/text/KrString.h"

int32_t KrDbcsToWide(uint16_t* dest, const char* src, int32_t capacity) {
  if (!dest || capacity < 1) return 0;
  int32_t out = 0;
  if (src) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(src);
    while (*s && out < capacity - 1) {
      // The s[1] test keeps a lead byte just before the terminator from swallowing it: that byte
      // becomes a unit by itself and the loop then ends. B0 A1 gives the single unit 0xB0A1.
      if (*s > 0x80 && s[1] != 0) {
        dest[out++] = static_cast<uint16_t>(s[0] << 8 | s[1]);
        s += 2;
      } else if (*s == '\r' && s[1] == '\n') {
        dest[out++] = '\n';
        s += 2;
      } else {
        dest[out++] = *s++;
      }
    }
  }
  dest[out] = 0;
  return out;
}

int32_t KrWideToDbcs(const uint16_t* src, char* dest, int32_t capacity) {
  if (!src || !dest || capacity < 1) return 0;
  int32_t out = 0;
  for (; *src; ++src) {
    uint16_t u = *src;
    int need = (u >= 256 || u == '\n') ? 2 : 1;
    // Tested before anything is written, so a two-byte form goes in whole or the text ends before
    // it. With capacity 4, "ab" and a line feed give just "ab", since the CR LF would need the
    // terminator's place.
    if (out + need > capacity - 1) break;
    if (u >= 256) {
      dest[out++] = static_cast<char>(u >> 8);
      dest[out++] = static_cast<char>(u & 0xFF);
    } else if (u == '\n') {
      dest[out++] = '\r';
      dest[out++] = '\n';
    } else if (u < 128) {
      dest[out++] = static_cast<char>(u);
    } else {
      dest[out++] = ' ';
    }
  }
  dest[out] = 0;
  return out;
}

int32_t KrWcsCopy(uint16_t* dest, const uint16_t* src, int32_t capacity) {
  if (!dest || capacity < 1) return 0;
  int32_t n = 0;
  if (src) {
    for (; src[n] && n < capacity - 1; ++n) dest[n] = src[n];
  }
  dest[n] = 0;
  return n;
}

namespace {
// The terminator's index, or -1 when dest holds no terminator within capacity.
int32_t endOf(const uint16_t* dest, int32_t capacity) {
  for (int32_t i = 0; i < capacity; ++i) {
    if (!dest[i]) return i;
  }
  return -1;
}
}  // namespace

void KrWcsCat(uint16_t* dest, const uint16_t* src, int32_t capacity) {
  if (!dest || capacity < 1 || !src || !*src) return;
  int32_t end = endOf(dest, capacity);
  // An unterminated dest has no end to append to; it is closed at its last unit, losing that unit,
  // and src is ignored.
  if (end < 0) {
    dest[capacity - 1] = 0;
    return;
  }
  KrWcsCopy(dest + end, src, capacity - end);
}

void KrWcsCatBytes(uint16_t* dest, const char* src, int32_t capacity) {
  if (!dest || capacity < 1 || !src || !*src) return;
  int32_t end = endOf(dest, capacity);
  if (end < 0) {
    dest[capacity - 1] = 0;
    return;
  }
  for (; *src && end < capacity - 1; ++src) {
    // The cast through signed char gives the same result whether plain char is signed or not: 0xE9
    // becomes 0xFFE9.
    dest[end++] = static_cast<uint16_t>(static_cast<int16_t>(static_cast<signed char>(*src)));
  }
  dest[end] = 0;
}

int32_t KrWcsLen(const uint16_t* s) {
  if (!s) return 0;
  int32_t n = 0;
  while (s[n]) ++n;
  return n;
}

// A unit ends the text when both of its bytes are 0, so 0x0100, whose low byte is 0, still counts.
// Reading bytes avoids any alignment demand on the address.
int32_t KrWcsLenBytes(const uint8_t* bytes) {
  if (!bytes) return 0;
  int32_t n = 0;
  while (bytes[2 * n] | bytes[2 * n + 1]) ++n;
  return n;
}

void KrWcsLower(uint16_t* s) {
  if (!s) return;
  for (; *s; ++s) *s = KrToLowerW(*s);
}

KrString* KrStringFromWide(const uint16_t* src, int32_t maxCount) {
  KrString* s = new KrString();
  if (!src || maxCount < 1) return s;
  int32_t n = 0;
  while (n < maxCount && src[n]) ++n;
  s->setUnicodeCodes(src, n);
  return s;
}

int32_t KrStringToWide(const KrString& s, uint16_t* dest, int32_t capacity) {
  if (!dest || capacity < 1) return 0;
  int32_t n = 0;
  const KrChar* units = s.unicode();
  for (; n < s.length() && n < capacity - 1 && units[n].ucs; ++n) dest[n] = units[n].ucs;
  dest[n] = 0;
  return n;
}

int32_t WideToBytesLE(const uint16_t* src, uint8_t* dest, int32_t capacity) {
  if (!dest || capacity < 2) return 0;
  int32_t n = 0;
  if (src) {
    // The bound leaves two bytes for the terminator. Capacity 5 takes one unit: 2 <= 3 holds for
    // the first, 4 <= 3 fails for the second, and four bytes are written.
    for (; src[n] && 2 * n + 2 <= capacity - 2; ++n) {
      dest[2 * n] = static_cast<uint8_t>(src[n] & 0xFF);
      dest[2 * n + 1] = static_cast<uint8_t>(src[n] >> 8);
    }
  }
  dest[2 * n] = 0;
  dest[2 * n + 1] = 0;
  return n;
}

// The answer is at least 1 even outside the text, so an index advanced by it moves on.
int32_t KrStringRunLength(const KrString& s, int32_t index) {
  if (index < 0 || index >= s.length()) return 1;
  const KrChar* u = s.unicode();
  if (u[index].ucs >= 0x80) return 1;
  int32_t n = 1;
  while (index + n < s.length() && u[index + n] == u[index]) ++n;
  return n;
}

bool KrIsGraphicAscii(uint16_t unit) { return unit >= 0x21 && unit <= 0x7F; }

uint32_t IdentityU32(uint32_t value) { return value; }
