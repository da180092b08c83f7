/*
 * Writes the decimal digits of n, with a minus sign if negative, as zero-terminated 16-bit units,
 * whatever the format.
 */
#include "kwp/KwpNumberText.h"

#include <cstdio>

int32_t FormatNumberText(int32_t n, uint16_t* out, int32_t format) {
  if (out == nullptr) return 0;
  char digits[16];
  int len = std::snprintf(digits, sizeof(digits), "%d", static_cast<int>(n));
  if (len < 0) len = 0;
  for (int i = 0; i < len; ++i) out[i] = static_cast<uint8_t>(digits[i]);
  out[len] = 0;
  return len;
}
