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
  // Cleared; with the flag the spacing reads as "not given" (0xFFFF).
  void init(bool noSpacing) {
    clear();
    if (noSpacing) dptSpace = 0xFFFF;
  }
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

// Old-style automatic numbering of a paragraph (84 bytes):
//   bytes 0-2 number format, characters of text before and after the number;
//   byte 3 bits 0-1 alignment, bits 2-7 fPrev, fHang, fSetBold, fSetItalic,
//   fSetSmallCaps, fSetCaps; byte 4 bits 0-7 fSetStrike, fSetKul,
//   fPrevSpace, fBold, fItalic, fSmallCaps, fCaps, fStrike; byte 5 bits 0-2
//   underline, bits 3-7 colour index; words at 6 to 22: font, size, start,
//   indent, space and four more; 16 UTF-16 units of number text from 24.
struct DocAnld {
  static constexpr uint32_t kSize = 84;
  uint8_t nfc = 0, cxchTextBefore = 0, cxchTextAfter = 0;
  uint8_t jc = 0;
  uint8_t fPrev = 0, fHang = 0, fSetBold = 0, fSetItalic = 0, fSetSmallCaps = 0, fSetCaps = 0;
  uint8_t fSetStrike = 0, fSetKul = 0, fPrevSpace = 0, fBold = 0, fItalic = 0, fSmallCaps = 0,
          fCaps = 0, fStrike = 0;
  uint8_t kul = 0;
  uint8_t ico = 0;
  uint16_t ftc = 0, hps = 0, iStartAt = 0, dxaIndent = 0, dxaSpace = 0;
  uint16_t words[4] = {};
  uint16_t rgxch[16] = {};

  void clear() { *this = DocAnld(); }
  void read(const uint8_t* b);
};

// Revision-marked numbering (128 bytes): bytes 0 and 1, the author word at
// 2, the date at 4, nine placeholder positions at 8, nine formats at 17, a
// word at 26, nine 32-bit numbers at 28 and 32 units of text at 64.
struct DocNumRm {
  static constexpr uint32_t kSize = 128;
  uint8_t fNumRM = 0;
  uint8_t spare = 0;
  uint16_t ibstNumRM = 0;
  uint32_t dttmNumRM = 0;
  uint8_t rgbxchNums[9] = {};
  uint8_t rgnfc[9] = {};
  uint16_t spare2 = 0;
  uint32_t pnbr[9] = {};
  uint16_t xst[32] = {};

  void clear() { *this = DocNumRm(); }
  void read(const uint8_t* b);
};
