#include "word/DocRecords.h"

#include "kwp/KwpModelHelpers.h"
#include "word/DocSprm.h"

uint32_t DocIndexColour(uint32_t index) { return WordColourIndex(static_cast<int32_t>(index)); }

void DocBrc::read97(const uint8_t* b) {
  const uint32_t v = DocSprm::U32(b);
  dptLineWidth = b[0];
  brcType = b[1];
  if (brcType == 255) {
    dptLineWidth = 0;
    brcType = 0;
  }
  cv = DocIndexColour(b[2]);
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
  const uint16_t v = DocSprm::U16(b);
  cvFore = DocIndexColour(v & 0x1F);
  cvBack = DocIndexColour((v >> 5) & 0x1F);
  ipat = (v >> 10) & 0x3F;
  fRead = 1;
}

void DocShd::read(const uint8_t* b) {
  cvFore = DocSprm::U32(b);
  cvBack = DocSprm::U32(b + 4);
  ipat = DocSprm::S16(b + 8);
  fRead = 1;
}
