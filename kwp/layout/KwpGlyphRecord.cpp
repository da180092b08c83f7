/*
 * Zeroes a glyph record and appends text units up to its fixed capacity.
 */
#include "kwp/layout/KwpGlyphRecord.h"

#include <cstring>

void KwpGlyphRecord::clear() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

bool KwpGlyphRecord::append(uint16_t unit) {
  if (length < 0 || length >= kMaxText) return false;
  text[length++] = unit;
  return true;
}
