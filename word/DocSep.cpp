/*
 * Builds a section's properties by applying modifiers in list order over the defaults, so a later
 * modifier overwrites an earlier one and an unmentioned property keeps its default. The list walk
 * passes on section modifiers only, and the same group test is repeated in applySprm because it
 * can also be called directly. Codes without a case change nothing.
 */
#include "word/DocSep.h"

#include "word/DocSprm.h"

namespace {

using DocSprm::S16;
using DocSprm::U16;

}  // namespace

void DocSep::applyList(const uint8_t* bytes, uint32_t size) {
  // With a minimum of 2 the walk runs until no further code fits. An operand that is cut short
  // ends it, and the modifiers before it stay applied.
  DocSprm::walk(bytes, size, 2, [this](const DocSprm::Item& item) {
    if (DocSprm::group(item.sprm) == DocSprm::kSection)
      applySprm(item.sprm, item.operand, item.size);
  });
}

void DocSep::applySprm(uint16_t sprm, const uint8_t* op, uint32_t size) {
  if (DocSprm::group(sprm) != DocSprm::kSection || op == nullptr || size == 0) return;
  const uint8_t b = op[0];
  // A one-byte operand is widened without its sign. The bits 0xFFFF read as 65535 through w and as
  // -1 through s, so the choice between them in each case decides whether a value can be negative.
  const uint16_t w = size >= 2 ? U16(op) : b;
  const int16_t s = static_cast<int16_t>(w);
  switch (sprm) {
    case 0x3000:
      cnsPgn = b;
      break;
    case 0x3001:
      iHeadingPgn = b;
      break;
    case 0xF203:
    case 0xF204:
      // Operand: length byte, column index, signed 16-bit value.
      if (size >= 4 && op[1] < kColumnSlots) {
        (sprm == 0xF203 ? rgdxaColumnWidth : rgdxaColumnSpacing)[op[1]] = S16(op + 2);
      }
      break;
    case 0x3005:
      fEvenlySpaced = b;
      break;
    case 0x3006:
      fProtected = b;
      break;
    case 0x5007:
      dmBinFirst = w;
      break;
    case 0x5008:
      dmBinOther = w;
      break;
    case 0x3009:
      bkc = b;
      break;
    case 0x300A:
      fTitlePage = b;
      // This flag is never cleared here: a later modifier with 0 resets fTitlePage but leaves a
      // record that it was once on.
      if (b != 0) fTitlePageSeen = 1;
      break;
    case 0x500B:
      // A word with the top bit set counts as 0, so 0xFFFF does not turn into 65535 in the
      // unsigned field.
      ccolM1 = (w & 0x8000) != 0 ? 0 : w;
      break;
    case 0x900C:
      dxaColumns = s;
      break;
    case 0x300D:
      fAutoPgn = b;
      break;
    case 0x300E:
      nfcPgn = b;
      break;
    case 0xB80F:
      dyaPgn = s;
      break;
    case 0xB810:
      dxaPgn = s;
      break;
    case 0x3011:
      fPgnRestart = b;
      break;
    case 0x3012:
      fEndnote = b;
      break;
    case 0x3013:
      lnc = b;
      break;
    case 0x3014:
    case 0x5015:
      grpfIhdt = b;
      break;
    case 0x9016:
      dxaLnn = s;
      break;
    case 0xB017:
      dyaHdrTop = s;
      break;
    case 0xB018:
      dyaHdrBottom = s;
      break;
    case 0x3019:
      fLBetween = b;
      break;
    case 0x301A:
      vjc = b;
      break;
    case 0x501B:
      lnnMin = w;
      break;
    case 0x501C:
      pgnStart = w;
      break;
    case 0x301D:
      dmOrientPage = b;
      break;
    case 0xB01F:
      // Page sizes take the unsigned word, so a size above 32767 twips stays positive; the margins
      // below take the signed one.
      xaPage = w;
      break;
    case 0xB020:
      yaPage = w;
      break;
    case 0xB021:
      dxaLeft = s;
      break;
    case 0xB022:
      dxaRight = s;
      break;
    case 0x9023:
      dyaTop = s;
      break;
    case 0x9024:
      dyaBottom = s;
      break;
    case 0xB025:
      dzaGutter = w;
      break;
    case 0x5026:
      dmPaperReq = w;
      break;
    case 0x3228:
      fBiDi = b;
      break;
    case 0x3229:
      fFacingCol = b;
      break;
    case 0x322A:
      fRTLGutter = b;
      break;
    case 0x702B:
    case 0x702C:
    case 0x702D:
    case 0x702E:
      if (size >= 4) {
        DocBrc* sides[4] = {&brcTop, &brcLeft, &brcBottom, &brcRight};
        // The four codes are consecutive in the order of the array: 0x702D - 0x702B = 2 picks the
        // bottom border.
        sides[sprm - 0x702B]->read97(op);
      }
      break;
    case 0xD234:
    case 0xD235:
    case 0xD236:
    case 0xD237:
      // The size counts the length byte, so 9 means that byte plus the 8-byte border, which starts
      // at op + 1.
      if (size >= 9) {
        DocBrc* sides[4] = {&brcTop, &brcLeft, &brcBottom, &brcRight};
        sides[sprm - 0xD234]->read2000(op + 1);
      }
      break;
    case 0x522F:
      pgbProp = w;
      break;
    case 0x7030:
      // This needs all four bytes, since s holds only the low 16 bits.
      if (size >= 4) dxtCharSpace = static_cast<int32_t>(DocSprm::U32(op));
      break;
    case 0x9031:
      dyaLinePitch = s;
      break;
    case 0x5032:
      clm = w;
      break;
    case 0x5033:
      wTextFlow = w;
      break;
    default:
      break;
  }
}
