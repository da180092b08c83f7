/*
 * Changes one character record in place, modifier by modifier. applyList feeds each character item
 * of a property list to applySprm, which finds the field by the modifier's full code and then, for
 * codes it doesn't list, by a smaller part of the code. applyStyleList wraps that walk and puts
 * back fields that belong to the run, while copyFrom takes over a whole record and applyShort
 * works from a selector and one byte. Order matters: later modifiers overwrite earlier ones, and
 * toggles and relative sizes build on the value already there.
 */
#include "word/DocChp.h"

#include "word/DocSprm.h"

namespace {

using DocSprm::S16;
using DocSprm::U16;
using DocSprm::U32;

// Toggle operands: 0 and 1 store, 0x81 negates, 0x80 and others keep.
void toggle(uint16_t* field, uint8_t v) {
  // Negation works on the field's current value: 0x81 turns a bold of 1 into 0, and a second 0x81
  // turns it back to 1.
  if (v == 0 || v == 1) {
    *field = v;
  } else if (v == 0x81) {
    *field = *field != 0 ? 0 : 1;
  }
}

// Takes a wide signed value so that a sum below zero or above 65535 is limited before it is
// narrowed to 16 bits.
uint16_t clampSize(int32_t v) { return static_cast<uint16_t>(v < 8 ? 8 : (v > 32766 ? 32766 : v)); }

}  // namespace

void DocChp::applyList(const uint8_t* bytes, uint32_t size, uint32_t minLeft) {
  DocSprm::walk(bytes, size, minLeft, [this](const DocSprm::Item& item) {
    // Lists can mix groups; items of other groups are passed over and the walk goes on.
    if (DocSprm::group(item.sprm) == DocSprm::kCharacter)
      applySprm(item.sprm, item.operand, item.size);
  });
}

void DocChp::applySprm(uint16_t sprm, const uint8_t* op, uint32_t size) {
  // An operand of at least one byte is a precondition for reading op[0] below.
  if (DocSprm::group(sprm) != DocSprm::kCharacter || op == nullptr || size == 0) return;
  const uint8_t b = op[0];
  // Shorter operands widen instead of being read past their end: a single byte 5 gives b, w and d
  // all 5, and two bytes give d the value of w.
  const uint16_t w = size >= 2 ? U16(op) : b;
  const uint32_t d = size >= 4 ? U32(op) : w;
  switch (sprm) {
    case 0x0800:
      toggle(&fRMarkDel, b);
      return;
    case 0x0801:
      toggle(&fRMark, b);
      return;
    case 0x0802:
      toggle(&fFldVanish, b);
      return;
    case 0x6A03:
      fcPic = d;
      return;
    case 0x0806:
      fData = b;
      return;
    case 0x080A:
      fOle2 = b;
      return;
    case 0x2A0C:
      cvHighlight = DocIndexColour(b);
      // Index 0 switches highlighting off, though the colour is still stored.
      fHighlight = b != 0 ? 1 : 0;
      return;
    case 0x680E:
      fcObj = d;
      return;
    case 0x4A30:
      istd = w;
      return;
    case 0xCA31:
      // The style index follows a leading byte, hence the three bytes needed; a shorter operand
      // keeps the old style.
      if (size >= 3) istd = U16(op + 1);
      return;
    case 0x0835:
      toggle(&fBold, b);
      return;
    case 0x0836:
      toggle(&fItalic, b);
      return;
    case 0x0837:
      toggle(&fStrike, b);
      return;
    case 0x0838:
      toggle(&fOutline, b);
      return;
    case 0x0839:
      toggle(&fShadow, b);
      return;
    case 0x083A:
      toggle(&fSmallCaps, b);
      return;
    case 0x083B:
      toggle(&fCaps, b);
      return;
    case 0x083C:
      toggle(&fVanish, b);
      return;
    case 0x2A3E:
      kul = b;
      return;
    case 0x8840:
      dxaSpace = static_cast<int16_t>(w);
      return;
    case 0x2A42:
      // Only the low five bits pick the colour, so 0x21 gives index 1. The full colour is set with
      // it so that the two agree.
      ico = b & 0x1F;
      cv = static_cast<int32_t>(DocIndexColour(ico));
      return;
    case 0x4A43:
      hps = w;
      return;
    case 0x2A44:
      // Zero falls back to 20, the record's default size.
      hps = b != 0 ? b : 20;
      return;
    case 0x4845:
      hpsPos = static_cast<int16_t>(w);
      return;
    case 0x2A48:
      iss = b;
      return;
    case 0x484A:
      // The operand is a signed change, not a size: 20 with -15 gives 5, which is raised to 8.
      hps = clampSize(static_cast<int32_t>(hps) + S16(op));
      return;
    case 0x484B:
      hpsKern = w;
      return;
    case 0x4A4F:
      ftcAscii = w;
      return;
    case 0x4A50:
      ftcFE = w;
      return;
    case 0x4A51:
      ftcOther = w;
      return;
    case 0x4852:
      wCharScale = w;
      return;
    case 0x2A53:
      toggle(&fDStrike, b);
      return;
    case 0x0854:
      fImprint = b;
      return;
    case 0x0855:
      fSpec = b;
      return;
    case 0x0856:
      fObj = b;
      return;
    case 0x0858:
      fEmboss = b;
      return;
    case 0x2859:
      sfxText = b;
      return;
    case 0x085A:
      fBiDi = b;
      return;
    case 0x085C:
      fBoldBi = b;
      return;
    case 0x085D:
      fItalicBi = b;
      return;
    case 0x4A5E:
      ftcBi = w & 0xFF;
      return;
    case 0x4A61:
      hpsBi = w;
      return;
    case 0x6865:
      if (size >= 4) {
        brc.read97(op);
        fBrcSet = 1;
      }
      return;
    case 0x4866:
      shd.read80(op);
      fShdSet = 1;
      return;
    case 0xCA71:
      if (size >= 11) {
        shd.read(op + 1);
        fShdSet = 1;
      }
      return;
    case 0x6A09:
      if (size >= 4) {
        ftcSym = U16(op);
        xchSym = U16(op + 2);
        // Both flags are set because the converter shows ftcSym and xchSym only when fSymbol and
        // fSpec are nonzero.
        fSymbol = 1;
        fSpec = 1;
      }
      return;
    case 0x486D:
      lidDefault = w;
      return;
    case 0x486E:
      lidFE = w;
      return;
    case 0x485F:
      lidFE = b;
      return;
    case 0x286F:
      idctHint = b;
      return;
    case 0x6870:
      // The high byte 0xFF marks the automatic colour.
      cv = (d >> 24) == 0xFF ? -1 : static_cast<int32_t>(d & 0xFFFFFF);
      // Clears the palette index, which an earlier modifier may have set, now that a direct colour
      // replaces it.
      ico = 0;
      return;
    case 0xCA76:
      if (size >= 9) {
        fFitText = 1;
        dxaFitText = static_cast<int32_t>(U32(op + 1));
        fitTextId = size >= 9 + 4 ? static_cast<int32_t>(U32(op + 5)) : 0;
      }
      return;
    case 0x6877:
      cvUl = d;
      return;
    default:
      break;
  }
  // Codes without a case above get a second try by their ispmd value alone; whatever matches
  // neither switch leaves the record unchanged.
  switch (DocSprm::ispmd(sprm)) {
    case 0x34:
      kcd = b;
      return;
    case 0x3F:
    case 0x46:
      // The byte is signed here: 0xFE means -2.
      hpsPos = static_cast<int8_t>(b);
      return;
    case 0x49:
      // Zero and values from 0x8000 up, negative when read as signed, keep the present size.
      if (static_cast<int16_t>(w) > 0) hps = w;
      return;
    default:
      return;
  }
}

void DocChp::copyFrom(const DocChp& s) {
  // These must be saved before the assignment below overwrites the whole record.
  const uint8_t keepSymbol = fSymbol;
  const uint16_t keepHpsBi = hpsBi;
  const uint16_t a = ftcAscii, f = ftcFE, o = ftcOther, bi = ftcBi;
  *this = s;
  fSymbol = keepSymbol;
  hpsBi = keepHpsBi;
  // With ftcAscii 4 here and 0xFFFF in the style, 4 stays; a style font of 7 replaces it.
  if (s.ftcAscii == 0xFFFF) ftcAscii = a;
  if (s.ftcFE == 0xFFFF) ftcFE = f;
  if (s.ftcOther == 0xFFFF) ftcOther = o;
  if (s.ftcBi == 0xFFFF) ftcBi = bi;
}

void DocChp::applyStyleList(const uint8_t* bytes, uint32_t size) {
  // The list is applied in full to the live record, so its toggles see the run's values; the
  // snapshot then restores the run's own fields. A new field that a style must not change needs a
  // line below.
  const DocChp own = *this;
  applyList(bytes, size, 3);
  fSymbol = own.fSymbol;
  hpsBi = own.hpsBi;
  fRMarkDel = own.fRMarkDel;
  fFldVanish = own.fFldVanish;
  fSpec = own.fSpec;
  fObj = own.fObj;
  fData = own.fData;
  fOle2 = own.fOle2;
  fBiDi = own.fBiDi;
  idctHint = own.idctHint;
  fcPic = own.fcPic;
  ftcSym = own.ftcSym;
  xchSym = own.xchSym;
  cvHighlight = own.cvHighlight;
}


// Bytes are stored as given, without the toggle rule of applySprm; a selector not listed changes
// nothing.
void DocChp::applyShort(uint32_t selector, uint8_t v) {
  switch (selector) {
    case 65:
      fRMarkDel = v;
      break;
    case 66:
      fRMark = v;
      break;
    case 67:
      fFldVanish = v;
      break;
    case 71:
      fData = v;
      break;
    case 75:
      fOle2 = v;
      break;
    case 77:
      fHighlight = v;
      break;
    case 78:
      fEmboss = v;
      break;
    case 79:
      sfxText = v;
      break;
    case 85:
      fBold = v;
      break;
    case 86:
      fItalic = v;
      break;
    case 87:
      fStrike = v;
      break;
    case 88:
      fOutline = v;
      break;
    case 89:
      fShadow = v;
      break;
    case 90:
      fSmallCaps = v;
      break;
    case 91:
      fCaps = v;
      break;
    case 92:
      fVanish = v;
      break;
    case 94:
      kul = v;
      break;
    case 98:
      ico = v;
      break;
    case 100:
      hps = v;
      break;
    case 102:
      hpsPos = v;
      break;
    case 104:
      iss = v;
      break;
    case 115:
      fDStrike = v;
      break;
    case 116:
      fImprint = v;
      break;
    case 117:
      fSpec = v;
      break;
    case 118:
      fObj = v;
      break;
    default:
      break;
  }
}
