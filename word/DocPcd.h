// DocPcd: one 8-byte piece descriptor of the piece table.
//
//   offset  size  field
//   0       2     flags: bit 0 fNoParaLast, 1 fR1, 2 fDirty, bits 8-15 fR2
//   2       4     fc: bit 30 set means 8-bit text at byte (fc without bit 30) / 2,
//                 else UTF-16LE text at byte fc of the "WordDocument" stream
//   6       2     prm: property modifier
#pragma once

#include <cstdint>

struct DocPcd {
  static constexpr uint32_t kSize = 8;

  uint8_t fNoParaLast = 0;
  uint8_t fR1 = 0;
  uint8_t fDirty = 0;
  uint8_t fR2 = 0;
  uint32_t fc = 0;
  uint16_t prm = 0;

  // Reads 8 bytes at the position (the caller has checked they exist).
  void read(const uint8_t* bytes, uint32_t pos);

  bool compressed() const { return (fc & 0x40000000u) != 0; }
  // The byte offset of the piece's first character in "WordDocument".
  uint32_t textOffset() const { return compressed() ? (fc & ~0x40000000u) / 2 : fc; }
  uint8_t prmFlag() const { return static_cast<uint8_t>(prm & 1); }
  uint8_t prmIsprm() const { return static_cast<uint8_t>((prm >> 1) & 0x7F); }
  uint8_t prmValue() const { return static_cast<uint8_t>(prm >> 8); }
};
