/*
 * Decodes borders, shadings and paragraph numbering from fixed byte offsets into plain fields. The
 * short border and shading forms hold colour indexes, which pass through DocIndexColour, while the
 * long forms carry 32-bit colours, so later code sees one kind of colour. No reader takes a
 * length, so the caller must have the whole record at hand.
 */
#include "word/DocRecords.h"

#include "kwp/doc/KwpModelHelpers.h"
#include "word/DocSprm.h"

uint32_t DocIndexColour(uint32_t index) { return WordColourIndex(static_cast<int32_t>(index)); }

void DocBrc::read97(const uint8_t* b) {
  const uint32_t v = DocSprm::U32(b);
  dptLineWidth = b[0];
  brcType = b[1];
  // Type 255 clears only width and type; colour, spacing and flags are still taken from the bytes.
  if (brcType == 255) {
    dptLineWidth = 0;
    brcType = 0;
  }
  cv = DocIndexColour(b[2]);
  // Byte 3 is the top byte of v: 0x24 gives spacing 4 with the shadow bit set and the frame bit
  // clear.
  dptSpace = static_cast<uint16_t>((v >> 24) & 0x1F);
  fShadow = static_cast<uint16_t>((v >> 29) & 1);
  fFrame = static_cast<uint16_t>((v >> 30) & 1);
  fRead = 1;
}

void DocBrc::read2000(const uint8_t* b) {
  cv = DocSprm::U32(b);
  dptLineWidth = b[4];
  brcType = b[5];
  if (brcType == 255) {
    dptLineWidth = 0;
    brcType = 0;
  }
  dptSpace = static_cast<uint16_t>(b[6] & 0x1F);
  fShadow = static_cast<uint16_t>((b[6] >> 5) & 1);
  fFrame = static_cast<uint16_t>((b[6] >> 6) & 1);
}

void DocShd::read80(const uint8_t* b) {
  // For example, 0x0443 splits into foreground index 3, background index 2 and pattern 1.
  const uint16_t v = DocSprm::U16(b);
  cvFore = DocIndexColour(v & 0x1F);
  cvBack = DocIndexColour((v >> 5) & 0x1F);
  ipat = (v >> 10) & 0x3F;
  fRead = 1;
}

void DocShd::read(const uint8_t* b) {
  cvFore = DocSprm::U32(b);
  cvBack = DocSprm::U32(b + 4);
  // The sign is kept, so 0xFFFF becomes -1, whereas the packed form can only give 0 to 63.
  ipat = DocSprm::S16(b + 8);
  fRead = 1;
}

void DocAnld::read(const uint8_t* b) {
  nfc = b[0];
  cxchTextBefore = b[1];
  cxchTextAfter = b[2];
  jc = b[3] & 3;
  // The array order is the bit order, starting at bit 2 because jc takes bits 0 and 1.
  uint8_t* flags3[6] = {&fPrev, &fHang, &fSetBold, &fSetItalic, &fSetSmallCaps, &fSetCaps};
  for (int i = 0; i < 6; ++i) *flags3[i] = (b[3] >> (2 + i)) & 1;
  uint8_t* flags4[8] = {&fSetStrike, &fSetKul,    &fPrevSpace, &fBold,
                        &fItalic,    &fSmallCaps, &fCaps,      &fStrike};
  for (int i = 0; i < 8; ++i) *flags4[i] = (b[4] >> i) & 1;
  kul = b[5] & 7;
  ico = b[5] >> 3;
  uint16_t* fields[5] = {&ftc, &hps, &iStartAt, &dxaIndent, &dxaSpace};
  for (int i = 0; i < 5; ++i) *fields[i] = DocSprm::U16(b + 6 + 2 * i);
  for (int i = 0; i < 4; ++i) words[i] = DocSprm::U16(b + 16 + 2 * i);
  for (int i = 0; i < 16; ++i) rgxch[i] = DocSprm::U16(b + 24 + 2 * i);
}

void DocNumRm::read(const uint8_t* b) {
  fNumRM = b[0];
  spare = b[1];
  ibstNumRM = DocSprm::U16(b + 2);
  dttmNumRM = DocSprm::U32(b + 4);
  for (int i = 0; i < 9; ++i) rgbxchNums[i] = b[8 + i];
  for (int i = 0; i < 9; ++i) rgnfc[i] = b[17 + i];
  spare2 = DocSprm::U16(b + 26);
  for (int i = 0; i < 9; ++i) pnbr[i] = DocSprm::U32(b + 28 + 4 * i);
  // The fields join without a gap, and these 32 units end at 64 + 64 = 128, which is kSize.
  for (int i = 0; i < 32; ++i) xst[i] = DocSprm::U16(b + 64 + 2 * i);
}
