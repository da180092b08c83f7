/*
 * Turns paragraph modifiers into property values: applySprm decodes the operand of a long
 * modifier, applyShort stores the single byte of a short one. Most cases overwrite, so the order
 * of calls decides the result. Some build on what is there: 0x4610 adds to the left indent, and
 * the tab modifiers edit the sorted pair tabPos and tabDesc through changeTabs and addTab.
 * sameFrame and framed read the record once the modifiers are in.
 */
#include "word/DocPap.h"

#include <cstddef>

#include "word/DocSprm.h"

namespace {

using DocSprm::S16;
using DocSprm::U16;
using DocSprm::U32;

}  // namespace

// The set flags, the distances from the text and fMinHeight take no part, so records differing
// only in those compare as equal.
int32_t DocPap::sameFrame(const DocPap& o) const {
  return dyaAbs == o.dyaAbs && dxaAbs == o.dxaAbs && pcHorz == o.pcHorz && pcVert == o.pcVert &&
                 wr == o.wr && wHeightAbs == o.wHeightAbs && dxaWidth == o.dxaWidth
             ? 0
             : 1;
}

// Tests the flags and not the values, because a position or width of 0 can be set explicitly.
bool DocPap::framed() const {
  return (fDxaAbsSet != 0 || fDyaAbsSet != 0) && fPcSet != 0 && fDxaWidthSet != 0;
}

void DocPap::addTab(int16_t pos, uint8_t desc) {
  size_t i = 0;
  while (i < tabPos.size() && tabPos[i] < pos) ++i;
  // A position already present keeps its descriptor. With stops at 720 and 1440, adding 720
  // changes nothing, while 1000 goes in at index 1.
  if (i < tabPos.size() && tabPos[i] == pos) return;
  if (tabPos.size() >= kMaxTabs) return;
  // Both vectors take the entry at the same index, since tabDesc[k] describes tabPos[k].
  tabPos.insert(tabPos.begin() + static_cast<std::ptrdiff_t>(i), pos);
  tabDesc.insert(tabDesc.begin() + static_cast<std::ptrdiff_t>(i), desc);
}

// Deletions first (positions, or positions and tolerances), then additions:
// positions and one descriptor byte each. Counts larger than the operand
// holds are cut to what it holds.
void DocPap::changeTabs(const uint8_t* op, uint32_t size, bool tolerance) {
  const uint32_t length = op[0];
  if (tolerance && (length < 2 || length > 253)) return;
  // The bounds come from the bytes at hand, not from the operand's own length byte.
  const uint32_t end = size;
  uint32_t pos = 1;
  if (pos >= end) return;
  uint32_t del = op[pos++];
  if (del > kMaxTabs) del = kMaxTabs;
  const uint32_t each = tolerance ? 4 : 2;
  // Deletions that do not fit end the modifier here, before its additions, with no tab changed.
  if (static_cast<uint64_t>(del) * each > end - pos) return;
  if (!tolerance) {
    for (uint32_t i = 0; i < del; ++i) {
      const int16_t p = S16(op + pos + i * 2);
      for (size_t k = 0; k < tabPos.size(); ++k) {
        if (tabPos[k] != p) continue;
        tabPos.erase(tabPos.begin() + static_cast<std::ptrdiff_t>(k));
        tabDesc.erase(tabDesc.begin() + static_cast<std::ptrdiff_t>(k));
        // addTab keeps positions unique, so the first match is the only one.
        break;
      }
    }
  }
  pos += del * each;
  if (pos >= end) return;
  uint32_t add = op[pos++];
  if (add > kMaxTabs) add = kMaxTabs;
  if (static_cast<uint64_t>(add) * 3 > end - pos) return;
  // The positions stand in one block and the descriptors in the next. With add = 2 the positions
  // are at pos and pos + 2, the descriptors at pos + 4 and pos + 5.
  for (uint32_t i = 0; i < add; ++i) addTab(S16(op + pos + i * 2), op[pos + add * 2 + i]);
}

bool DocPap::applySprm(uint16_t sprm, const uint8_t* op, uint32_t size) {
  if (DocSprm::group(sprm) != DocSprm::kParagraph || op == nullptr || size == 0) return false;
  const uint8_t b = op[0];
  // A one-byte operand is widened without its sign: 0xFF gives 255 in w, s and d, not -1.
  const uint16_t w = size >= 2 ? U16(op) : b;
  const int16_t s = static_cast<int16_t>(w);
  const uint32_t d = size >= 4 ? U32(op) : w;
  bool list = false;
  // The first accepted paragraph modifier clears the flag, whether its code is known or not; the
  // old value tells 0x2416 whether it came first.
  const uint8_t first = fFirstModifier;
  fFirstModifier = 0;
  switch (sprm) {
    case 0x4600:
      istd = w;
      break;
    case 0xC601:
      if (size >= 3) istd = U16(op + 1);
      break;
    case 0x2602:
      istd = b;
      break;
    case 0x2403:
    case 0x2461:
      jc = b;
      break;
    case 0x2404:
      fSideBySide = b;
      break;
    case 0x2405:
      fKeep = b;
      break;
    case 0x2406:
      fKeepFollow = b;
      break;
    case 0x2407:
      fPageBreakBefore = b;
      break;
    case 0x2408:
      brcl = b;
      break;
    case 0x2409:
      brcp = b;
      break;
    case 0x260A:
      ilvl = b == 12 ? 0 : b;
      list = true;
      break;
    case 0x460B:
      // Leaving a list drops the indents it gave.
      if (ilfo != 0 && w == 0) dxaLeft = dxaLeft1 = dxcLeft = dxcLeft1 = 0;
      // Stored after the test above, which needs the old value: going from 3 to 0 clears the
      // indents, 0 to 0 leaves them.
      ilfo = w;
      list = true;
      break;
    case 0x240C:
      fNoLineNumb = b;
      break;
    case 0xC60D:
      changeTabs(op, size, false);
      break;
    case 0xC615:
      changeTabs(op, size, true);
      break;
    case 0x845E:
      dxaLeft = s;
      break;
    case 0x840F:
      // This code counts only for nFib 0xC1, the constructor's default, while 0x845E sets the
      // indent for any nFib.
      if (nFib == 0xC1) dxaLeft = s;
      break;
    case 0x4610: {
      // A relative change, summed in 32 bits and held to 0..32767: 720 with -1000 gives 0, 32000
      // with 1000 gives 32767.
      const int32_t v = dxaLeft + s;
      dxaLeft = static_cast<int16_t>(v < 0 ? 0 : (v > 32767 ? 32767 : v));
      break;
    }
    case 0x845D:
      dxaRight = s;
      break;
    case 0x8460:
    case 0x8411:
      dxaLeft1 = s;
      break;
    case 0x4456:
      dxcLeft = s;
      break;
    case 0x4457:
      dxcLeft1 = s;
      break;
    case 0x4455:
      dxcRight = s;
      break;
    case 0x6412:
      // The distance and its multiple flag change together or, with a shorter operand, not at all.
      if (size >= 4) {
        dyaLine = S16(op);
        fMultLinespace = U16(op + 2);
      }
      break;
    case 0xA413:
      dyaBefore = s;
      break;
    case 0xA414:
      dyaAfter = s;
      break;
    case 0x2416:
      fInTable = b;
      if (first != 0) fInTableFirst = 1;
      break;
    case 0x2417:
      fTtp = b;
      break;
    case 0x8418:
      dxaAbs = s;
      fDxaAbsSet = 1;
      break;
    case 0x8419:
      dyaAbs = s;
      fDyaAbsSet = 1;
      break;
    case 0x841A:
      dxaWidth = s;
      fDxaWidthSet = 1;
      break;
    case 0x261B:
      // One byte holds both codes, the vertical in bits 4-5 and the horizontal in bits 6-7: 0x90
      // gives pcVert 1 and pcHorz 2.
      pcVert = (b >> 4) & 3;
      pcHorz = (b >> 6) & 3;
      fPcSet = 1;
      break;
    case 0x2423:
      wr = b;
      fWrSet = 1;
      break;
    case 0x6424:
    case 0x6425:
    case 0x6426:
    case 0x6427:
    case 0x6428:
    case 0x6629:
      // The codes from 0x6424 follow the order of Side, so 0x6426 gives 2, kBottom. 0x6629 lies
      // outside that run and is mapped by name.
      if (size >= 4) brc[sprm == 0x6629 ? kBar : sprm - 0x6424].read97(op);
      break;
    case 0x242A:
      fNoAutoHyph = b;
      break;
    case 0x442B:
      // The top bit is the flag, the rest the height: 0x8168 gives 360 with fMinHeight 1.
      wHeightAbs = w & 0x7FFF;
      fMinHeight = (w >> 15) & 1;
      break;
    case 0x442C:
      dcs = w;
      break;
    case 0x442D:
      shd.read80(op);
      fShdSet = 1;
      break;
    case 0x842E:
      dyaFromText = s;
      fDyaFromTextSet = 1;
      break;
    case 0x842F:
      dxaFromText = s;
      fDxaFromTextSet = 1;
      break;
    case 0x2430:
      fLocked = b;
      break;
    case 0x2431:
      fWidowControl = b;
      break;
    case 0x2433:
      fKinsoku = b;
      break;
    case 0x2434:
      fWordWrap = b;
      break;
    case 0x2435:
      fOverflowPunct = b;
      break;
    case 0x2436:
      fTopLinePunct = b;
      break;
    case 0x2437:
      fAutoSpaceDE = b;
      break;
    case 0x2438:
      fAutoSpaceDN = b;
      break;
    case 0x4439:
      wAlignFont = w;
      break;
    case 0x443A:
      fFrameTextFlow = w;
      break;
    case 0x2640:
      lvl = b;
      break;
    case 0x2441:
      fBiDi = b;
      break;
    case 0x2443:
      fNumRMIns = b;
      break;
    case 0xC63E:
      // Its length byte, then the record; a shorter operand changes nothing.
      if (size >= 1 + DocAnld::kSize) anld.read(op + 1);
      break;
    case 0xC645:
      if (size >= 1 + DocNumRm::kSize) numrm.read(op + 1);
      break;
    case 0x2447:
      fUsePgsuSettings = b;
      break;
    case 0x2448:
      fAdjustRight = b;
      break;
    case 0x6649:
      itap = static_cast<uint8_t>(d & 0xFF);
      break;
    case 0x244B:
      fInnerTableCell = b;
      break;
    case 0x244C:
      fInnerTtp = b;
      break;
    case 0xC64D:
      if (size >= 11) {
        shd.read(op + 1);
        fShdSet = 1;
      }
      break;
    case 0xC64E:
    case 0xC64F:
    case 0xC650:
    case 0xC651:
      // Eight bytes of border follow the length byte; the four codes map to kTop through kRight.
      if (size >= 9) brc[sprm - 0xC64E].read2000(op + 1);
      break;
    case 0x245B:
      fDyaBeforeAuto = b;
      break;
    case 0x245C:
      fDyaAfterAuto = b;
      break;
    case 0x246D:
      fContextualSpacing = b;
      break;
    default:
      // Codes without a case of their own are tried by their ispmd value alone: 0x1C to 0x20 give
      // kTop to kBetween.
      switch (DocSprm::ispmd(sprm)) {
        case 0x1C:
        case 0x1D:
        case 0x1E:
        case 0x1F:
        case 0x20:
          if (size >= 4) brc[DocSprm::ispmd(sprm) - 0x1C].read97(op);
          break;
        case 0x21:
          if (size >= 4) brc[kBar].read97(op);
          break;
        case 0x22:
          dxaFromText = s;
          fDxaFromTextSet = 1;
          break;
        default:
          break;
      }
      break;
  }
  // Follows the code and not the change: true even when the list reference or level already had
  // that value.
  return list;
}

// Selectors have a numbering of their own: jc is 5 here but 0x2403 in applySprm. fFirstModifier is
// left alone.
void DocPap::applyShort(uint32_t selector, uint8_t v) {
  switch (selector) {
    case 4:
      istd = v;
      break;
    case 5:
      jc = v;
      break;
    case 6:
      fSideBySide = v;
      break;
    case 7:
      fKeep = v;
      break;
    case 8:
      fKeepFollow = v;
      break;
    case 9:
      fPageBreakBefore = v;
      break;
    case 10:
      brcl = v;
      break;
    case 11:
      brcp = v;
      break;
    case 12:
      ilvl = v;
      break;
    case 14:
      fNoLineNumb = v;
      break;
    case 24:
      fInTable = v;
      break;
    case 25:
      fTtp = v;
      break;
    case 29:
      pcVert = v;
      break;
    case 37:
      wr = v;
      break;
    case 44:
      fNoAutoHyph = v;
      break;
    case 50:
      fLocked = v;
      break;
    case 51:
      fWidowControl = v;
      break;
    case 53:
      fKinsoku = v;
      break;
    case 54:
      fWordWrap = v;
      break;
    case 55:
      fOverflowPunct = v;
      break;
    case 56:
      fTopLinePunct = v;
      break;
    case 57:
      fAutoSpaceDE = v;
      break;
    case 58:
      fAutoSpaceDN = v;
      break;
    case 119:
      bpp = v;
      break;
    case 120:
      lvl = v;
      break;
    // A selector without a case, such as 13, leaves the record as it was.
    default:
      break;
  }
}
