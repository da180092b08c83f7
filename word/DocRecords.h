// Small fixed records embedded in Word 97 property lists, read from
// little-endian bytes the caller has checked to be there.
#pragma once

#include <cstdint>

// A border. Word 97 form (4 bytes):
//   byte 0 line width (eighths of a point), byte 1 type (255: none),
//   byte 2 colour index, bits 24-28 space (points), bit 29 shadow, bit 30 frame.
// Word 2000 form (8 bytes): 32-bit colour, width, type, then space, shadow
// and frame in byte 6.
struct DocBrc {
  uint16_t dptLineWidth = 0;
  uint16_t brcType = 0;
  uint32_t cv = 0;
  uint16_t dptSpace = 0;
  uint16_t fShadow = 0;
  uint16_t fFrame = 0;
  uint8_t fRead = 0;

  void clear() { *this = DocBrc(); }
  void read97(const uint8_t* b);
  void read2000(const uint8_t* b);
};

// A shading: colours are 0x00BBGGRR, 0xFF000000 automatic.
//   two-byte form: bits 0-4 foreground index, 5-9 background index, 10-15 pattern
//   ten-byte form: 32-bit foreground, 32-bit background, 16-bit pattern
struct DocShd {
  uint32_t cvFore = 0xFF000000u;
  uint32_t cvBack = 0x00FFFFFFu;
  int32_t ipat = 0;
  int32_t fRead = 0;

  void read80(const uint8_t* b);
  void read(const uint8_t* b);
};

// The colour of a Word colour index 0-16 (0, automatic, reads as black);
// other values stay as they are.
uint32_t DocIndexColour(uint32_t index);
