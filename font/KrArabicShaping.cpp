/*
 * Picks the presentation form of an Arabic letter from its neighbours, and works out character
 * widths and mark offsets. A character becomes a table index, the table tells whether it joins the
 * next letter, and the chosen form is looked up with fallbacks. ArabicAwareCharWidth takes one
 * character along this path and measures the result. Mark offsets depend on the class of the mark
 * and on the shaped base under it.
 */
#include "font/KrArabicShaping.h"

#include "common/text/KrString.h"
#include "font/KrFontContext.h"
#include "font/KrThaiText.h"

namespace {
#include "font/generated/ArabicForms.inc"

// U+0679 .. U+06D3 letters of indices 36..52.
const uint16_t kExtendedLetters[] = {0x0679, 0x067E, 0x0686, 0x0688, 0x0691, 0x0698,
                                     0x06A9, 0x06AF, 0x06BA, 0x06BE, 0x06C0, 0x06C1,
                                     0x06C2, 0x06C3, 0x06CC, 0x06D2, 0x06D3};
}  // namespace

// Three groups share one numbering: U+0622..U+063A give 1..25, U+0641..U+064A give 26..35, and the
// extended letters 36..52. U+0628, for example, gives 7. The numbers select rows of kArabicForms,
// so both must change together.
int32_t ArabicLetterIndex(uint32_t c) {
  if (c >= 0x0622 && c <= 0x063A) return static_cast<int32_t>(c - 0x0622 + 1);
  if (c >= 0x0641 && c <= 0x064A) return static_cast<int32_t>(c - 0x0641 + 26);
  for (int32_t i = 0; i < 17; ++i) {
    if (kExtendedLetters[i] == c) return 36 + i;
  }
  return -1;
}

uint16_t ArabicFormOf(int32_t index, ArabicForm form) {
  if (index < 0 || index > 52) return 0;
  return kArabicForms[index][form];
}

// A character without an index never joins, so U+0621 between two letters breaks the connection on
// both sides.
bool ArabicJoins(uint32_t c) {
  int32_t index = ArabicLetterIndex(c);
  return index >= 0 && index <= 52 && kArabicForms[index][kArabicMedial] != 0;
}

bool ArabicIsMark(uint32_t c) {
  return (c >= 0x0610 && c <= 0x0615) || (c >= 0x064B && c <= 0x065E) || c == 0x0670 ||
         (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E4) || c == 0x06E7 ||
         c == 0x06E8 || (c >= 0x06EA && c <= 0x06ED);
}

bool ArabicIsAlefVariant(uint32_t c) {
  return c == 0x0622 || c == 0x0623 || c == 0x0625 || c == 0x0627;
}

// Each final ligature directly follows its isolated one: U+0627 gives 0xFEFB isolated and 0xFEFC
// final.
uint16_t ArabicLamAlef(uint32_t alef, bool final) {
  uint16_t base;
  switch (alef) {
    case 0x0622:
      base = 0xFEF5;
      break;
    case 0x0623:
      base = 0xFEF7;
      break;
    case 0x0625:
      base = 0xFEF9;
      break;
    case 0x0627:
      base = 0xFEFB;
      break;
    default:
      return 0;
  }
  return static_cast<uint16_t>(final ? base + 1 : base);
}

// The letter before must itself join onward to reach c, while the one after only has to be a
// letter. So a joining c after a non-joining letter and before another letter is initial, and a
// non-joining c after a joining letter is final.
ArabicForm ArabicChooseForm(uint32_t c, uint32_t before, uint32_t after) {
  bool hasBefore = ArabicLetterIndex(before) >= 0;
  bool hasAfter = ArabicLetterIndex(after) >= 0;
  bool joins = ArabicJoins(c);
  bool beforeJoins = hasBefore && ArabicJoins(before);
  if (!hasBefore && !hasAfter) return kArabicIsolated;
  if (!hasBefore) return joins ? kArabicInitial : kArabicIsolated;
  if (!hasAfter) return beforeJoins ? kArabicFinal : kArabicIsolated;
  if (joins && beforeJoins) return kArabicMedial;
  if (joins) return kArabicInitial;
  if (beforeJoins) return kArabicFinal;
  return kArabicIsolated;
}

uint16_t ArabicShapedChar(uint32_t c, ArabicForm f) {
  int32_t index = ArabicLetterIndex(c);
  if (index < 0) return static_cast<uint16_t>(c);
  // ArabicLetterIndex gives at most 52, so the row needs no upper check here.
  uint16_t form = kArabicForms[index][f];
  if (form == 0) form = kArabicForms[index][kArabicIsolated];
  return form != 0 ? form : static_cast<uint16_t>(c);
}

// Follows the same rule as ArabicChooseForm, so a change to one belongs in both. Marks are not
// skipped here; the caller must pass the neighbouring letters.
uint16_t ArabicContextualForm(uint32_t c, uint32_t prev, uint32_t next) {
  if (ArabicLetterIndex(c) < 0) return static_cast<uint16_t>(c);
  bool prevJoins = ArabicJoins(prev);
  bool nextLetter = ArabicLetterIndex(next) >= 0;
  bool joins = ArabicJoins(c);
  ArabicForm f;
  if (prevJoins && nextLetter && joins) {
    f = kArabicMedial;
  } else if (nextLetter && joins && !prevJoins) {
    f = kArabicInitial;
  } else if (prevJoins) {
    f = kArabicFinal;
  } else {
    f = kArabicIsolated;
  }
  return ArabicShapedChar(c, f);
}

int32_t ArabicAwareCharWidth(KrFontContext* ctx, int32_t* width, uint16_t* c, uint16_t prev,
                             uint16_t prev2, uint16_t next, uint16_t next2) {
  if (c == nullptr) return 0;
  uint16_t ch = *c;
  // These characters leave *width as it was, so callers must check the result before using it.
  if (ch == 0x0009 || ch == 0x000B || ch == 0x000D || ch == 0x00A0) return 0;
  int32_t w = 0;
  if (ch == 0x0020) {
    w = ctx != nullptr ? ctx->charWidthUnrotated(ch) : 0;
  } else if (ch < 0x0590 || ch > 0x06FF) {
    w = TextCharWidthThai(ctx, prev, ch, 0);
  } else {
    // Looks past one mark on each side, so that a vowel sign between two letters does not break
    // their joining.
    uint16_t before = ArabicIsMark(prev) ? prev2 : prev;
    uint16_t after = ArabicIsMark(next) ? next2 : next;
    uint16_t shaped = ArabicContextualForm(ch, before, after);
    if (shaped != 0) *c = shaped;
    // Measured after the replacement, because the width wanted is that of the form drawn. Marks
    // keep width 0.
    if (!ArabicIsMark(ch) && ctx != nullptr) w = ctx->charWidthUnrotated(*c);
  }
  if (width != nullptr) *width = w;
  return 1;
}

// Only the extra mark is appended, not the one passed in. The shadda must come first: the reverse
// order answers false.
bool ArabicShaddaCombine(uint32_t mark, uint32_t previousMark, KrString* out) {
  if (previousMark != 0x0651 || out == nullptr) return false;
  if (mark == 0x064D) {
    *out += KrChar(0x064B);
    return true;
  }
  if (mark == 0x0650) {
    *out += KrChar(0x064E);
    return true;
  }
  return false;
}

bool ArabicIsAboveMark(uint32_t c) {
  return c == 0x064B || c == 0x064C || c == 0x064E || c == 0x064F || (c >= 0x0651 && c <= 0x0654) ||
         (c >= 0x0657 && c <= 0x065B) || c == 0x065D || c == 0x065E;
}

bool ArabicIsBelowMark(uint32_t c) {
  return c == 0x064D || c == 0x0650 || c == 0x0655 || c == 0x0656 || c == 0x065C;
}

namespace {
// Bases whose forms rise high or carry dots above (DroidNaskh): marks over
// them are lifted.
bool isNaskhRaisedBase(uint32_t b) {
  // These ranges are presentation forms, so the base must already be shaped; a plain U+0628
  // matches none of them.
  return (b >= 0xFE93 && b <= 0xFE9C) || (b >= 0xFEA7 && b <= 0xFEAC) ||
         (b >= 0xFEBD && b <= 0xFEC8) || (b >= 0xFED3 && b <= 0xFED8) ||
         (b >= 0xFEDC && b <= 0xFEE0) || b == 0xFEE7 || b == 0xFEE8;
}
}  // namespace

// Adds to the caller's offsets instead of setting them. For face kind 3, a raised base and h = 30,
// an above mark gets dx + 3 and dy + 10, and a below mark only dx + 3.
void ArabicMarkOffsetFor(int32_t faceKind, int32_t h, uint32_t mark, uint32_t base, int32_t* dx,
                         int32_t* dy, int32_t /*flag*/) {
  if (dx == nullptr || dy == nullptr) return;
  bool above = ArabicIsAboveMark(mark);
  bool below = ArabicIsBelowMark(mark);
  if (!above && !below) return;
  // Only the DroidNaskh offsets are known; the other faces place marks well.
  if (faceKind == 3 && isNaskhRaisedBase(base)) {
    if (above) *dy += h / 3;
    *dx += h / 10;
  }
}

// A null context or face kind 0 leaves both offsets untouched.
void ArabicMarkOffset(KrFontContext* ctx, uint32_t mark, uint32_t base, uint32_t /*next*/,
                      uint32_t /*before*/, int32_t* dx, int32_t* dy, int32_t flag) {
  if (ctx == nullptr) return;
  int32_t kind = KrFontContext::arabicFaceKind();
  if (kind == 0) return;
  ArabicMarkOffsetFor(kind, ctx->cellHeight(), mark, base, dx, dy, flag);
}
