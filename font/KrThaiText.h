// Thai text helpers for fonts without shaping tables: character classes,
// which marks stay in a base's cluster, mark placement by the Thai face the
// font engine found at start-up, the descender-less consonant forms and
// Thai-aware text widths. No state of their own.
#pragma once

#include <cstdint>

class KrFontContext;
class KrString;

// Thai face kinds recorded by the font engine.
enum ThaiFaceKind : int32_t {
  kThaiFaceNone = 0,
  kThaiFaceDroidSansThai = 1,
  kThaiFaceGpThai = 2,
  kThaiFaceGsThai = 3,
};

int32_t ThaiCharClass(uint32_t c);
int32_t ThaiPositionClass(uint32_t c);
bool ThaiIsCombining(uint32_t c);
// The character following base stays in the base's cluster.
bool ThaiCombines(uint32_t base, uint32_t following);

// For a lower vowel after a consonant with a descender: *drop = cell height
// / 6, else 0; *shift is always 0. The character before index is taken from
// previous (when given, at the same index) else from text. Answers 0.
int32_t ThaiLowerVowelDrop(KrFontContext* ctx, const KrString* text, int32_t index, int32_t* shift,
                           int32_t* drop, const KrString* previous = nullptr);
int32_t ThaiLowerVowelDropFor(int32_t cellHeight, uint32_t vowel, uint32_t before);

// U+F70F for U+0E0D and U+F700 for U+0E10 under a lower vowel when the face
// draws both forms (non-zero widths), else 0.
uint32_t ThaiDescenderlessForm(KrFontContext* ctx, uint32_t vowel, uint32_t consonant);
uint32_t ThaiDescenderlessFormFor(bool faceHasForms, uint32_t vowel, uint32_t consonant);

// Moves mark m drawn over base b (n: the character after the mark, p: the
// one before the base) by the face's offsets; SARA AM also appends U+F711
// and U+0E32 to out (when given). h is the cell height.
void ThaiMarkOffsetFor(int32_t faceKind, int32_t h, uint32_t m, uint32_t b, uint32_t n, uint32_t p,
                       KrString* out, int32_t* dx, int32_t* dy);
void ThaiMarkOffset(KrFontContext* ctx, uint32_t m, uint32_t b, uint32_t n, uint32_t p,
                    KrString* out, int32_t* dx, int32_t* dy);

int32_t ThaiCharWidth(KrFontContext* ctx, uint32_t previous, uint32_t c, int32_t width);
int32_t ThaiTextWidth(KrFontContext* ctx, const KrString* text, int32_t count);
int32_t TextCharWidthThai(KrFontContext* ctx, uint32_t previous, uint32_t c, int32_t width);
int32_t ThaiAwareTextWidth(KrFontContext* ctx, const KrString* text, int32_t count);
