// DocPap: the paragraph properties of a Word 97 paragraph, built from a
// default record by applying paragraph modifiers (group 1): the style's, the
// paragraph's own (its PAPX) and the piece's. Tab stops are kept in order,
// at most kMaxTabs.
#pragma once

#include <cstdint>
#include <vector>

#include "word/DocRecords.h"

class DocPap {
 public:
  static constexpr uint32_t kMaxTabs = 64;
  enum Side { kTop, kLeft, kBottom, kRight, kBetween, kBar, kSides };

  explicit DocPap(uint16_t nFibValue = 0xC1) : nFib(nFibValue) {}

  // One paragraph modifier; other groups change nothing. Answers whether it
  // was a list reference (0x460B) or a list level (0x260A), after which the
  // list level's properties apply.
  bool applySprm(uint16_t sprm, const uint8_t* operand, uint32_t size);
  // The short form of a piece's modifier.
  void applyShort(uint32_t selector, uint8_t value);
  // 0 when the frame positions and sizes of the two records are equal.
  int32_t sameFrame(const DocPap& other) const;
  // An explicit horizontal or vertical position, a position code and a width.
  bool framed() const;

  uint8_t fDxaAbsSet = 0, fDyaAbsSet = 0, fDxaWidthSet = 0, fPcSet = 0;
  uint8_t fDxaFromTextSet = 0, fDyaFromTextSet = 0, fWrSet = 0;
  uint16_t nFib;
  uint16_t istd = 0;
  uint8_t jc = 0;
  uint8_t fKeep = 0, fKeepFollow = 0, fPageBreakBefore = 0;
  uint8_t pcVert = 0, pcHorz = 0;
  uint8_t brcp = 0, brcl = 0;
  uint8_t fBiDi = 0;
  uint8_t ilvl = 0;
  uint8_t fNoLineNumb = 0;
  uint16_t ilfo = 0;
  uint8_t fSideBySide = 0, fNoAutoHyph = 0;
  uint8_t fWidowControl = 1;
  int16_t dxaLeft = 0, dxaRight = 0, dxaLeft1 = 0;
  int16_t dxcLeft = 0, dxcLeft1 = 0, dxcRight = 0;
  int16_t dyaLine = 240;
  uint16_t fMultLinespace = 1;
  int32_t dyaBefore = 0, dyaAfter = 0;
  uint8_t fUsePgsuSettings = 1, fAdjustRight = 0;
  uint8_t fKinsoku = 1, fWordWrap = 1, fOverflowPunct = 1, fTopLinePunct = 0;
  uint8_t fAutoSpaceDE = 1, fAutoSpaceDN = 1;
  uint16_t wAlignFont = 4, fFrameTextFlow = 0;
  uint8_t fInTable = 0, fTtp = 0, wr = 0, fLocked = 0;
  int16_t dxaAbs = 0, dyaAbs = 0, dxaWidth = 0;
  DocBrc brc[kSides];
  int32_t dxaFromText = 0, dyaFromText = 0;
  uint16_t wHeightAbs = 0, fMinHeight = 0;
  uint8_t fShdSet = 0;
  DocShd shd;
  uint16_t dcs = 0;
  uint8_t lvl = 0, fNumRMIns = 0;
  DocAnld anld;    // old-style numbering
  DocNumRm numrm;  // revision-marked numbering
  std::vector<int16_t> tabPos;
  std::vector<uint8_t> tabDesc;
  uint8_t itap = 1;
  uint8_t fInnerTableCell = 0, fInnerTtp = 0;
  uint8_t fDyaBeforeAuto = 0, fDyaAfterAuto = 0;
  uint8_t fFirstModifier = 1;
  uint8_t fInTableFirst = 0;
  uint8_t fContextualSpacing = 0;
  uint8_t bpp = 0;  // a picture's bits per pixel, from the short form
  // The table modifiers of the paragraph's own list (a row end's row
  // properties), as they stand in the file.
  std::vector<uint8_t> tapx;

 private:
  void changeTabs(const uint8_t* op, uint32_t size, bool tolerance);
  void addTab(int16_t pos, uint8_t desc);
};
