// A text-property record of the presentation reader whose fields are
// present by mask bits:
//
//   mask A (4); A1 (2) when bit 23; A2 (2) when bit 25; A3 (4) when bit 24;
//   A4 (4) when bit 26; mask B (4); B (4) when bit 20; mask C (4);
//   C1 (4) when bit 5; C2 (2) when bit 6. Little-endian, in this order.
#pragma once

#include <cstddef>
#include <cstdint>

class PptMaskedTextProps {
 public:
  void clear();
  // Reads the fields at data[*offset], moving *offset past them; false when
  // the bytes end first (the fields read so far are kept).
  bool read(const uint8_t* data, size_t size, size_t* offset);

  uint32_t maskA = 0;
  uint16_t a1 = 0, a2 = 0;
  uint32_t a3 = 0, a4 = 0;
  uint32_t maskB = 0;
  uint32_t b = 0;
  uint32_t maskC = 0;
  uint32_t c1 = 0;
  uint16_t c2 = 0;
};
