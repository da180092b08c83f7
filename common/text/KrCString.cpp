#include "common/text/KrCString.h"

#include <cstdio>
#include <cstring>

#include "common/text/KrCharType.h"
#include "common/context/KrHeap.h"

namespace {
int hexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

template <class Unit, class IsDigit, class Value>
int32_t parseInt(const Unit* s, uint32_t base, IsDigit isDigit, Value value) {
  if (!s) return 0;
  bool negative = false;
  while (*s && !isDigit(static_cast<uint32_t>(*s))) {
    if (*s == '-') negative = true;
    ++s;
  }
  uint32_t v = 0;
  while (*s && isDigit(static_cast<uint32_t>(*s))) {
    v = v * base + static_cast<uint32_t>(value(static_cast<uint32_t>(*s)));
    ++s;
  }
  if (negative) v = 0u - v;
  return static_cast<int32_t>(v);
}

inline const unsigned char* bytes(const char* s) {
  return reinterpret_cast<const unsigned char*>(s);
}

int32_t KrParseDecimal(const unsigned char* s) {
  return parseInt(
      s, 10, [](uint32_t c) { return KrIsDigit(static_cast<int>(c)); },
      [](uint32_t c) { return static_cast<int>(c - '0'); });
}
}  // namespace

int32_t KrAtoi(const char* s) { return KrParseDecimal(bytes(s)); }
int32_t KrAtoi2(const char* s) { return KrParseDecimal(bytes(s)); }

int32_t KrHexToInt(const char* s) {
  return parseInt(
      bytes(s), 16, [](uint32_t c) { return c < 256 && KrIsXDigit(static_cast<int>(c)); },
      [](uint32_t c) { return hexValue(static_cast<int>(c)); });
}

char* KrItoaBuf(int32_t value, char* buffer, int32_t base, bool negative) {
  if (!buffer) return nullptr;
  char* p = buffer;
  if (base < 2 || base > 36) {
    *p = 0;
    return buffer;
  }
  uint32_t u = static_cast<uint32_t>(value);
  if (negative) {
    *p++ = '-';
    // The magnitude, as unsigned so that the most negative value keeps it.
    if (value < 0) u = 0u - u;
  }
  char* first = p;
  do {
    uint32_t d = u % static_cast<uint32_t>(base);
    *p++ = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
    u /= static_cast<uint32_t>(base);
  } while (u);
  *p = 0;
  for (char* q = p - 1; first < q; ++first, --q) {
    char t = *first;
    *first = *q;
    *q = t;
  }
  return buffer;
}

char* KrItoa(int32_t value, char* buffer, int32_t base) {
  return KrItoaBuf(value, buffer, base, base == 10 && value < 0);
}

double KrAtof(const char* text) {
  const unsigned char* s = bytes(text);
  if (!s) return 0;
  while (*s == 0x20 || (*s >= 0x09 && *s <= 0x0D)) ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = (*s++ == '-');
  double mantissa = 0;
  bool anyDigit = false;
  int64_t exponent = 0;
  for (; KrIsDigit(*s); ++s) {
    mantissa = mantissa * 10 + (*s - '0');
    anyDigit = true;
  }
  if (*s == '.') {
    for (++s; KrIsDigit(*s); ++s) {
      mantissa = mantissa * 10 + (*s - '0');
      --exponent;
      anyDigit = true;
    }
  }
  if (!anyDigit) return 0;
  if (*s == 'e' || *s == 'E') {
    const unsigned char* e = s + 1;
    bool expNegative = false;
    if (*e == '+' || *e == '-') expNegative = (*e++ == '-');
    if (KrIsDigit(*e)) {
      int64_t written = 0;
      for (; KrIsDigit(*e); ++e) {
        if (written < 100000) written = written * 10 + (*e - '0');
      }
      exponent += expNegative ? -written : written;
    }
  }
  if (exponent < -1021 || exponent > 1024) return 0;
  // 10^|e| by squaring: one factor per set bit of the exponent.
  uint32_t bits = static_cast<uint32_t>(exponent < 0 ? -exponent : exponent);
  double scale = 1;
  double power = 10;
  while (bits) {
    if (bits & 1) scale *= power;
    power *= power;
    bits >>= 1;
  }
  double v = exponent < 0 ? mantissa / scale : mantissa * scale;
  // Out of the double range (0 x an overflowed scale is NaN, hence the form).
  if (!(v <= 1.7976931348623157e308)) return 0;
  return negative ? -v : v;
}

char* KrStrDup(const char* s) {
  if (!s || !*s) return nullptr;
  size_t n = std::strlen(s);
  if (n >= 0x7FFFFFFF) return nullptr;
  char* copy = static_cast<char*>(KrMalloc(static_cast<int32_t>(n + 1)));
  if (copy) std::memcpy(copy, s, n + 1);
  return copy;
}

char* KrStrncpy(char* dest, const char* src, int32_t size) {
  if (!dest || size < 1) return dest;
  int32_t i = 0;
  if (src) {
    for (; i < size - 1 && src[i]; ++i) dest[i] = src[i];
  }
  dest[i] = 0;
  return dest;
}

char* KrStrncat(char* dest, const char* src, int32_t size) {
  if (!dest || size < 1) return dest;
  int32_t n = 0;
  while (n < size && dest[n]) ++n;
  if (n >= size) {
    dest[size - 1] = 0;
    return dest;
  }
  if (src) {
    for (; n < size - 1 && *src; ++n, ++src) dest[n] = *src;
  }
  dest[n] = 0;
  return dest;
}

int KrSnprintf(char* dest, int32_t size, const char* format, ...) {
  if (!dest || size < 1 || !format) return 0;
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(dest, static_cast<size_t>(size), format, args);
  va_end(args);
  return n;
}
