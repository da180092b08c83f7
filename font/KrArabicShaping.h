// Arabic shaping without a shaping library: the contextual presentation
// forms of the Arabic letters (Presentation Forms-A and -B), the lam-alef
// ligatures, the marks that are skipped when joining and have no width, and
// the placement of marks by the Arabic face the font engine found.
#pragma once

#include <cstdint>

class KrFontContext;
class KrString;

enum ArabicForm : int32_t {
  kArabicFinal = 0,
  kArabicMedial = 1,
  kArabicInitial = 2,
  kArabicIsolated = 3,
};

// 1..52 for the shaped letters (see the table), -1 for U+0621 and non-letters.
int32_t ArabicLetterIndex(uint32_t c);
// The presentation form of the letter with that index, 0 when Unicode has none.
uint16_t ArabicFormOf(int32_t index, ArabicForm form);
// The letter joins the one after it: it has a medial form.
bool ArabicJoins(uint32_t c);
// A combining mark: skipped when looking for neighbours, zero width.
bool ArabicIsMark(uint32_t c);
bool ArabicIsAlefVariant(uint32_t c);  // U+0622, U+0623, U+0625, U+0627
// The lam-alef ligature for that alef: isolated or final, 0 for other characters.
uint16_t ArabicLamAlef(uint32_t alef, bool final);

// The form for a letter whose (mark-skipping) logical neighbours are the
// letters before and after (0: none), before any fallback.
ArabicForm ArabicChooseForm(uint32_t c, uint32_t before, uint32_t after);
// The character drawn for form f of c: the form, or the isolated form when
// Unicode has none, or c itself when it is not a shaped letter.
uint16_t ArabicShapedChar(uint32_t c, ArabicForm f);

// One letter with its immediate neighbours; non-letters come back unchanged.
uint16_t ArabicContextualForm(uint32_t c, uint32_t prev, uint32_t next);

// Width of one character with Arabic shaping. Answers 0 (and sets no width)
// for U+0009, U+000B, U+000D and U+00A0, else 1; *c is replaced by its
// contextual form.
int32_t ArabicAwareCharWidth(KrFontContext* ctx, int32_t* width, uint16_t* c, uint16_t prev,
                             uint16_t prev2, uint16_t next, uint16_t next2);

// After a shadda (U+0651), kasratan (U+064D) adds fathatan (U+064B) and kasra
// (U+0650) adds fatha (U+064E) to out. Answers whether it appended.
bool ArabicShaddaCombine(uint32_t mark, uint32_t previousMark, KrString* out);

bool ArabicIsAboveMark(uint32_t c);
bool ArabicIsBelowMark(uint32_t c);
// Moves a mark drawn over base by the face kind's offsets (h = cell height).
void ArabicMarkOffsetFor(int32_t faceKind, int32_t h, uint32_t mark, uint32_t base, int32_t* dx,
                         int32_t* dy, int32_t flag);
// The same with the context's Arabic face kind and cell height.
void ArabicMarkOffset(KrFontContext* ctx, uint32_t mark, uint32_t base, uint32_t next,
                      uint32_t before, int32_t* dx, int32_t* dy, int32_t flag);
