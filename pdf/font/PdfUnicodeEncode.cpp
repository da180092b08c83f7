/*
 * Turns one code point into UTF-8 or big-endian UTF-16 bytes, choosing the length by range and
 * checking the room before the first write.
 */
#include "pdf/font/PdfUnicodeEncode.h"

int32_t PdfUnicodeEncodeUTF8(uint32_t c, uint8_t* buf, int32_t size) {
  if (c < 0x80) {
    if (size < 1) return 0;
    buf[0] = uint8_t(c);
    return 1;
  }
  if (c < 0x800) {
    if (size < 2) return 0;
    // U+00E9 becomes C3 A9: the upper bits go into the lead byte, the low six into the next.
    buf[0] = uint8_t(0xC0 | c >> 6);
    buf[1] = uint8_t(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    if (size < 3) return 0;
    buf[0] = uint8_t(0xE0 | c >> 12);
    buf[1] = uint8_t(0x80 | (c >> 6 & 0x3F));
    buf[2] = uint8_t(0x80 | (c & 0x3F));
    return 3;
  }
  if (c < 0x110000) {
    if (size < 4) return 0;
    buf[0] = uint8_t(0xF0 | c >> 18);
    buf[1] = uint8_t(0x80 | (c >> 12 & 0x3F));
    buf[2] = uint8_t(0x80 | (c >> 6 & 0x3F));
    buf[3] = uint8_t(0x80 | (c & 0x3F));
    return 4;
  }
  return 0;
}

int32_t PdfUnicodeEncodeUCS2(uint32_t c, uint8_t* buf, int32_t size) {
  if (c < 0x10000) {
    if (size < 2) return 0;
    buf[0] = uint8_t(c >> 8);
    buf[1] = uint8_t(c);
    return 2;
  }
  if (c < 0x110000) {
    if (size < 4) return 0;
    // Subtracting 0x10000 leaves 20 bits, ten for each surrogate: U+1F600 gives 0xF600, hence D83D
    // and DE00.
    uint32_t hi = 0xD800 + ((c - 0x10000) >> 10), lo = 0xDC00 + ((c - 0x10000) & 0x3FF);
    buf[0] = uint8_t(hi >> 8), buf[1] = uint8_t(hi);
    buf[2] = uint8_t(lo >> 8), buf[3] = uint8_t(lo);
    return 4;
  }
  return 0;
}
