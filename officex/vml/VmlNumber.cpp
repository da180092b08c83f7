/*
 * Reads integers, decimals, lengths and fractions from attribute text without ever failing: null
 * or text without a number gives 0. The 32-bit results are clamped, not wrapped.
 */
#include "officex/vml/VmlNumber.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// One table of units: twips per unit.
struct LengthUnit {
  const char* name;
  double twips;
};
constexpr LengthUnit kUnits[] = {
    {"pt", 20.0},         {"in", 1440.0}, {"cm", 1440.0 / 2.54},
    {"mm", 144.0 / 2.54}, {"pc", 240.0},  {"px", 15.0},
};

}  // namespace

int32_t vmlClamp(double value) {
  // NaN is the one value unequal to itself. The bounds are tested before the cast, which is
  // undefined for a double outside the int range.
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

int32_t vmlInt(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (*p && (*p < '0' || *p > '9')) ++p;
  if (!*p) return 0;
  const bool negative = p > text && p[-1] == '-';
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    // Digits stop counting once the value is past the 32-bit range, so a long run cannot overflow
    // 64 bits.
    if (value <= 2147483648LL) value = value * 10 + (*p - '0');
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

double vmlDecimal(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (*p && !((*p >= '0' && *p <= '9') || *p == '.' || *p == '-' || *p == '+')) ++p;
  char* end = nullptr;
  const double value = std::strtod(p, &end);
  // `end == p` catches a lone sign or point; a number too large for a double also gives 0.
  if (end == p || !std::isfinite(value)) return 0;
  return value;
}

int32_t vmlLength(const char* text) {
  if (!text) return 0;
  for (const LengthUnit& unit : kUnits) {
    // "1.5pt" gives 30.
    if (std::strstr(text, unit.name)) return vmlClamp(vmlDecimal(text) * unit.twips);
  }
  return vmlInt(text);
}

double vmlFraction(const char* text) {
  if (!text || !*text) return 0;
  const size_t length = std::strlen(text);
  // "32768f" gives 0.5.
  if (text[length - 1] == 'f') return vmlInt(text) / 65536.0;
  return vmlDecimal(text);
}
