// DocChp: the character properties of a Word 97 run, built from a default
// record by applying character modifiers (group 2) in order: the paragraph
// style's, the character style's, the run's own and the piece's.
#pragma once

#include <cstdint>

#include "word/DocRecords.h"

class DocChp {
 public:
  DocChp() = default;
  // With the stylesheet's three default fonts (0xFFFF: none).
  DocChp(uint16_t ascii, uint16_t fe, uint16_t other)
      : ftcAscii(ascii), ftcFE(fe), ftcOther(other) {}

  // One modifier with its operand of `size` bytes; other groups change nothing.
  void applySprm(uint16_t sprm, const uint8_t* operand, uint32_t size);
  // Walks a property list, applying its character modifiers.
  void applyList(const uint8_t* bytes, uint32_t size, uint32_t minLeft);
  // A style's record: every field, except that fonts of 0xFFFF are not taken.
  void copyFrom(const DocChp& style);
  // A character style's own list applied to a run: what the list sets, but
  // the run's own marks (revisions, field, special and object flags,
  // symbol, picture position) stay.
  void applyStyleList(const uint8_t* bytes, uint32_t size);

  // The short form of a piece's modifier: field selector and value.
  void applyShort(uint32_t selector, uint8_t value);

  uint8_t fSymbol = 0;
  uint8_t fShdSet = 0;
  uint8_t fBrcSet = 0;
  uint16_t fBold = 0, fItalic = 0, fRMarkDel = 0, fOutline = 0, fFldVanish = 0;
  uint16_t fSmallCaps = 0, fCaps = 0, fVanish = 0, fRMark = 0, fSpec = 0;
  uint16_t fStrike = 0, fObj = 0, fShadow = 0, fData = 0, fOle2 = 0, fEmboss = 0, fImprint = 0;
  uint16_t fDStrike = 0, fBoldBi = 0, fItalicBi = 0, fBiDi = 0;
  uint16_t ftcAscii = 0xFFFF, ftcFE = 0xFFFF, ftcOther = 0xFFFF, ftcBi = 0xFFFF;
  uint16_t hps = 20;
  int16_t dxaSpace = 0;
  uint16_t iss = 0;
  uint16_t kul = 0;
  uint16_t ico = 0;
  uint16_t hpsBi = 0;
  int16_t hpsPos = 0;
  uint16_t lid = 0x0400, lidDefault = 0, lidFE = 0;
  uint8_t idctHint = 0;
  uint16_t wCharScale = 100;
  uint32_t fcPic = 0, fcObj = 0;
  uint16_t istd = 10;
  uint16_t ftcSym = 0, xchSym = 0;
  uint16_t hpsKern = 0;
  uint32_t cvHighlight = 0;
  uint16_t fHighlight = 0;
  uint16_t kcd = 0;
  uint16_t sfxText = 0;
  DocShd shd;
  DocBrc brc;
  int32_t cv = -1;  // 0x00BBGGRR, -1 automatic
  uint8_t fFitText = 0;
  int32_t dxaFitText = 0, fitTextId = 0;
  uint32_t cvUl = 0;
};
