/*
 * Fills a page-number range with its defaults and writes a number as text, cut to the caller's
 * buffer.
 */
#include "kwp/model/document/KwpRangeRecord.h"

#include <cstring>

#include "kwp/model/styles/KwpNumberText.h"

void KwpRangeRecord::setDefaults() {
  // Clears the reserved bytes and the face name too, which the assignments below do not touch.
  std::memset(this, 0, sizeof(*this));
  firstPage = 1;
  pageCount = 0;
  firstNumber = 1;
  position = kBottom;
  alignment = kCentre;
  numberFormat = 0;
  charProps = 0;
  distance = 113;  // 2 mm
  flags = 0;
  size = 200;
  backgroundColour = 0xFFFFFF;
  textColour = 0;
  decoration = 0;
}

int32_t KwpRangeRecord::formatNumber(uint16_t* out, int32_t capacity, int32_t number,
                                     bool withPrefix, bool withSuffix) const {
  if (out == nullptr || capacity < 1 || number <= 0) return 0;
  uint16_t text[kKwpNumberTextCapacity];
  int32_t n = FormatNumberText(number, text, numberFormat);
  int32_t w = 0;
  // Characters beyond the capacity are dropped. If the number reads 7 and both dashes are wanted,
  // the result is "- 7 -" with length 5; a capacity of 3 gives "- 7", length 3, without a
  // terminator.
  auto put = [&](uint16_t c) {
    if (w < capacity) out[w++] = c;
  };
  if (withPrefix && decoration != 0) {
    put('-');
    put(' ');
  }
  for (int32_t i = 0; i < n; ++i) put(text[i]);
  if (withSuffix && decoration != 0) {
    put(' ');
    put('-');
  }
  if (w < capacity) out[w] = 0;
  return w;
}
