// DocSep: the properties of a Word 97 section, built from the defaults (a
// Letter page, 1800 and 1440 twip margins, a new page) by its section
// modifiers (group 4).
#pragma once

#include <cstdint>

#include "word/DocRecords.h"

class DocSep {
 public:
  static constexpr int32_t kColumnSlots = 89;

  void applySprm(uint16_t sprm, const uint8_t* operand, uint32_t size);
  // Walks a section's property list to its length.
  void applyList(const uint8_t* bytes, uint32_t size);

  uint8_t bkc = 2;
  uint8_t fTitlePage = 0, fAutoPgn = 0, nfcPgn = 0, fProtected = 0, cnsPgn = 0;
  uint8_t fPgnRestart = 0, fEndnote = 1, lnc = 0, grpfIhdt = 0;
  int32_t dxaLnn = 0;
  int16_t dxaPgn = 720, dyaPgn = 720;
  uint8_t fLBetween = 0, vjc = 0;
  uint16_t dmBinFirst = 0, dmBinOther = 0, dmPaperReq = 0;
  DocBrc brcTop, brcLeft, brcBottom, brcRight;
  int32_t dxtCharSpace = 0;
  int32_t dyaLinePitch = 360;
  uint16_t clm = 0;
  uint16_t dmOrientPage = 1;
  uint16_t iHeadingPgn = 0, pgnStart = 0, lnnMin = 0, wTextFlow = 0, pgbProp = 0;
  int32_t xaPage = 12240, yaPage = 15840;
  int32_t dxaLeft = 1800, dxaRight = 1800, dyaTop = 1440, dyaBottom = 1440, dzaGutter = 0;
  int32_t dyaHdrTop = 720, dyaHdrBottom = 720;
  uint16_t ccolM1 = 0;
  uint8_t fEvenlySpaced = 1, fBiDi = 0, fFacingCol = 0, fRTLGutter = 0;
  int32_t dxaColumns = 720;
  int32_t rgdxaColumnSpacing[kColumnSlots] = {};
  int32_t rgdxaColumnWidth[kColumnSlots] = {};
  uint8_t fTitlePageSeen = 0;
};
