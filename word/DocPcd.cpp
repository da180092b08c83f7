/*
 * Builds a piece descriptor from little-endian bytes, whatever the host's byte order.
 */
#include "word/DocPcd.h"

void DocPcd::read(const uint8_t* bytes, uint32_t pos) {
  const uint8_t* b = bytes + pos;
  fNoParaLast = b[0] & 1;
  fR1 = (b[0] >> 1) & 1;
  fDirty = (b[0] >> 2) & 1;
  fR2 = b[1];
  // Bytes 00 08 00 40 give 0x40000800: 8-bit text at byte 1024.
  fc = static_cast<uint32_t>(b[2]) | (static_cast<uint32_t>(b[3]) << 8) |
       (static_cast<uint32_t>(b[4]) << 16) | (static_cast<uint32_t>(b[5]) << 24);
  prm = static_cast<uint16_t>(b[6] | (b[7] << 8));
}
