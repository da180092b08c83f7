/*
 * Classifies Thai characters by code point and derives from the classes which marks join a
 * cluster, how far marks move and how wide text is. The functions ending in For, together with the
 * class functions, work on plain numbers; their counterparts taking a KrFontContext fetch the cell
 * height, glyph widths or face kind and pass them on. Mark offsets are fractions of the cell
 * height, selected by the face kind and the position class of the base. The width functions add up
 * single characters once Thai is present.
 */
#include "font/KrThaiText.h"

#include "common/text/KrString.h"
#include "font/KrFontContext.h"

namespace {
bool inRange(uint32_t c, uint32_t lo, uint32_t hi) { return c >= lo && c <= hi; }
bool isThaiBlock(uint32_t c) { return inRange(c, 0x0E01, 0x0E5B); }
bool isTall(uint32_t c) { return c == 0x0E1B || c == 0x0E1D || c == 0x0E1F; }
bool isRegularConsonant(uint32_t c) { return ThaiPositionClass(c) == 3; }
constexpr uint32_t kSaraAm = 0x0E33;

void appendSaraAm(KrString* out) {
  if (out == nullptr) return;
  *out += KrChar(0xF711);  // nikhahit drawn on its own, then SARA AA
  *out += KrChar(0x0E32);
}
}  // namespace

// Coarse classes behind the lower vowel drop: 4 is a lower vowel and 5 one of the consonants
// U+0E0D to U+0E10. Anything unlisted is 3.
int32_t ThaiCharClass(uint32_t c) {
  if (inRange(c, 0x0001, 0x001F) || c == 0x007F || c == 0x2026 || c == 0x20AC) return 0;
  if (inRange(c, 0x0E47, 0x0E4D)) return 1;
  if (c == 0x0E31 || inRange(c, 0x0E34, 0x0E37) || c == 0x0E4E) return 2;
  if (inRange(c, 0x0E38, 0x0E3A)) return 4;
  if (inRange(c, 0x0E0D, 0x0E10)) return 5;
  return 3;
}

// The class of a base selects the rule in ThaiMarkOffsetFor. The order of the tests matters
// because later ranges overlap earlier ones.
int32_t ThaiPositionClass(uint32_t c) {
  if (isTall(c)) return 1;
  if (c == 0x0E2C) return 2;
  if (inRange(c, 0x0E48, 0x0E4B)) return 4;
  // U+0E2C lies in the last range but has already been answered as 2. U+0E0D to U+0E10 match no
  // test here and end as 0.
  if (inRange(c, 0x0E01, 0x0E0C) || inRange(c, 0x0E11, 0x0E1A) || c == 0x0E1C || c == 0x0E1E ||
      inRange(c, 0x0E20, 0x0E2E))
    return 3;
  if (inRange(c, 0x0E38, 0x0E3A)) return 5;
  if (c == kSaraAm) return 7;
  if (inRange(c, 0x0020, 0x007E) || c == 0x00A0 || c == 0x0E2F || c == 0x0E3F || c == 0x0E46 ||
      inRange(c, 0x0E4F, 0x0E5B))
    return 8;
  if (inRange(c, 0x0E40, 0x0E44)) return 9;
  // The tone marks U+0E48 to U+0E4B were taken as class 4 above, so from the last range only
  // U+0E47 and U+0E4C to U+0E4E arrive here.
  if (c == 0x0E31 || inRange(c, 0x0E34, 0x0E37) || inRange(c, 0x0E47, 0x0E4E)) return 10;
  return 0;
}

bool ThaiIsCombining(uint32_t c) {
  return c == 0x0E31 || inRange(c, 0x0E34, 0x0E3A) || inRange(c, 0x0E47, 0x0E4E);
}

bool ThaiCombines(uint32_t b, uint32_t c) {
  if (!isThaiBlock(b)) return false;
  if (isRegularConsonant(b)) {
    return inRange(c, 0x0E48, 0x0E4B) || inRange(c, 0x0E38, 0x0E3A) || c == 0x0E4C || c == 0x0E4D ||
           c == 0x0E47 || c == 0x0E34 || c == 0x0E4E || c == 0x0E36 || c == 0x0E31 || c == 0x0E37 ||
           c == 0x0E35;
  }
  // After a vowel fewer marks may follow than after a consonant: U+0E34 keeps U+0E48 in the
  // cluster but not U+0E31.
  switch (b) {
    case 0x0E34:
    case 0x0E38:
      return inRange(c, 0x0E48, 0x0E4D);
    case 0x0E39:
    case 0x0E31:
    case 0x0E36:
      return inRange(c, 0x0E48, 0x0E4B);
    case 0x0E35:
    case 0x0E37:
      return inRange(c, 0x0E47, 0x0E4B);
    default:
      return false;
  }
}

int32_t ThaiLowerVowelDropFor(int32_t cellHeight, uint32_t vowel, uint32_t before) {
  // For a cell height of 60, U+0E38 after U+0E0D drops by 10; after U+0E01 it drops by 0.
  return ThaiCharClass(vowel) == 4 && ThaiCharClass(before) == 5 ? cellHeight / 6 : 0;
}

int32_t ThaiLowerVowelDrop(KrFontContext* ctx, const KrString* text, int32_t index, int32_t* shift,
                           int32_t* drop, const KrString* previous) {
  // Both results are cleared before the index check, so callers get zeros for a bad index too.
  if (shift != nullptr) *shift = 0;
  if (drop != nullptr) *drop = 0;
  if (text == nullptr || index < 0 || index >= text->length()) return 0;
  uint32_t vowel = text->at(index).unicode();
  uint32_t before = 0;
  if (previous != nullptr) {
    before = previous->at(index).unicode();  // 0 outside the string
  } else if (index > 0) {
    before = text->at(index - 1).unicode();
  }
  // Without a context the height is 0, and so is the drop.
  int32_t h = ctx != nullptr ? ctx->cellHeight() : 0;
  if (drop != nullptr) *drop = ThaiLowerVowelDropFor(h, vowel, before);
  return 0;
}

uint32_t ThaiDescenderlessFormFor(bool faceHasForms, uint32_t vowel, uint32_t consonant) {
  if (!inRange(vowel, 0x0E38, 0x0E3A) || !faceHasForms) return 0;
  if (consonant == 0x0E0D) return 0xF70F;
  if (consonant == 0x0E10) return 0xF700;
  return 0;
}

uint32_t ThaiDescenderlessForm(KrFontContext* ctx, uint32_t vowel, uint32_t consonant) {
  if (ctx == nullptr || !inRange(vowel, 0x0E38, 0x0E3A)) return 0;
  if (consonant != 0x0E0D && consonant != 0x0E10) return 0;
  // Both glyphs must have a width, even though only one of them is going to be used.
  bool forms = ctx->charWidthUnrotated(0xF700) != 0 && ctx->charWidthUnrotated(0xF70F) != 0;
  return ThaiDescenderlessFormFor(forms, vowel, consonant);
}

void ThaiMarkOffsetFor(int32_t kind, int32_t h, uint32_t m, uint32_t b, uint32_t n, uint32_t p,
                       KrString* out, int32_t* dx, int32_t* dy) {
  // Returning here also skips the append to out, so SARA AM is split only when both offsets are
  // given.
  if (dx == nullptr || dy == nullptr) return;
  if (kind != kThaiFaceDroidSansThai && kind != kThaiFaceGpThai && kind != kThaiFaceGsThai) return;
  // tone includes U+0E4C while toneMark below stops at U+0E4B; class 10 bases use the narrower
  // test.
  const bool tone = inRange(m, 0x0E48, 0x0E4C);
  const bool upper = m == 0x0E31 || inRange(m, 0x0E34, 0x0E37);
  const bool upperPlus = upper || m == 0x0E47 || m == 0x0E4D || m == 0x0E4E;
  const bool saraAm = m == kSaraAm;
  const bool lower = inRange(m, 0x0E38, 0x0E3A);
  const bool toneMark = inRange(m, 0x0E48, 0x0E4B);
  const bool nextAm = n == kSaraAm;
  const bool pTall = isTall(p);
  const int32_t cls = ThaiPositionClass(b);
  // SARA AM has rules over tall, regular and tone-mark bases only.
  if (saraAm && (cls == 1 || cls == 3 || cls == 4)) appendSaraAm(out);

  if (kind == kThaiFaceGsThai) {
    switch (cls) {
      case 1:
        // With h 60, U+0E48 over U+0E1B moves by -10 in both directions; when SARA AM follows,
        // only dx changes.
        if (tone) {
          *dx -= h / 6;
          if (!nextAm) *dy -= h / 6;
        } else if (upperPlus) {
          *dx -= b == 0x0E1B ? h / 12 : h / 6;
        } else if (saraAm) {
          *dx += h / 12;
        }
        break;
      case 2:
        // The offsets are added to what the caller passes in, except dy for an upper mark on this
        // class, which is overwritten.
        if (tone) {
          *dx -= h / 10;
        } else if (upperPlus) {
          *dx -= h / 10;
          *dy = h / 6;
        }
        break;
      case 3:
        // U+0E1A has to be tested before the general upper vowel case: with h 60 it moves the
        // vowel by 6 instead of 3.
        if (tone) {
          if (nextAm) {
            *dy += h / 12;
          } else {
            *dy -= h / 6;
          }
        } else if (b == 0x0E1A && upper) {
          *dx += h / 10;
        } else if (lower) {
          *dx += h / 16;
        } else if (saraAm) {
          *dx += h / 6;
        } else if (upper) {
          *dx += h / 20;
        }
        break;
      case 4:
        // The base is a tone mark here, so p is the character beneath it; a tall one leaves SARA
        // AM unshifted.
        if (saraAm && !pTall) *dx += h / 6;
        break;
      case 5:
        if (tone) {
          *dy -= h / 6;
          if (pTall) *dx -= h / 6;
        }
        break;
      case 10:
        // The base is itself an upper mark, so the offset depends on p, the character before it:
        // tall, U+0E2C or anything else.
        if (toneMark) {
          if (pTall) {
            *dx -= h / 12;
            *dy += h / 12;
          } else if (p == 0x0E2C) {
            *dx -= h / 12;
            *dy += h / 6;
          } else {
            *dx += h / 12;
            *dy += h / 16;
          }
        }
        break;
      default:
        break;
    }
    return;
  }

  // Droid Sans Thai (1) and GP_Thai (2) share the class 4, 5 and most other rules.
  const bool droid = kind == kThaiFaceDroidSansThai;
  switch (cls) {
    case 1:
      if (droid) {
        if (upperPlus) {
          *dx -= h / 10;
        } else if (saraAm) {
          *dx += h / 12;
        } else if (tone) {
          // With h 60 this gives dx -6 before SARA AM, otherwise dx -10 and dy -15.
          if (nextAm) {
            *dx -= h / 10;
          } else {
            *dx -= h / 6;
            *dy -= h / 4;
          }
        }
      } else {
        if (tone) {
          *dx -= h / 6;
          if (!nextAm) *dy -= h / 6;
        } else if (upperPlus) {
          *dx -= h / 6;
        } else if (saraAm) {
          *dx += h / 12;
        }
      }
      break;
    case 2:
      if (droid) {
        if (tone) {
          *dx -= h / 10;
          *dy -= h / 6;
        } else if (upperPlus) {
          *dx -= h / 10;
          *dy = h / 6;
        }
      } else {
        if (tone) {
          *dx -= h / 10;
        } else if (upperPlus) {
          *dx -= h / 10;
          *dy = h / 6;
        }
      }
      break;
    case 3:
      // Upper vowels on regular consonants stay in place for these two faces, unlike in the branch
      // above.
      if (lower) {
        *dx += droid ? h / 10 : h / 16;
      } else if (saraAm) {
        *dx += h / 6;
      } else if (tone) {
        if (nextAm) {
          *dx -= droid ? h / 10 : h / 6;
        } else {
          *dy -= droid ? h / 4 : h / 6;
        }
      }
      break;
    case 4:
      // Applies whatever p is; there is no exception for tall consonants here.
      if (saraAm) *dx += h / 6;
      break;
    case 5:
      if (tone) {
        // Both cases change dy by h / 6; dx changes too unless p is a regular consonant, so U+0E2C
        // also shifts the mark sideways.
        if (isRegularConsonant(p)) {
          *dy -= h / 6;
        } else {
          *dx -= h / 6;
          *dy -= h / 6;
        }
      }
      break;
    case 10:
      if (toneMark) {
        // With h 60, a tall p or U+0E2C gives dx -6 for Droid Sans Thai and -10 for GP_Thai;
        // others give +5.
        if (pTall || p == 0x0E2C) {
          *dx -= droid ? h / 10 : h / 6;
        } else {
          *dx += h / 12;
        }
      }
      break;
    default:
      break;
  }
}

void ThaiMarkOffset(KrFontContext* ctx, uint32_t m, uint32_t b, uint32_t n, uint32_t p,
                    KrString* out, int32_t* dx, int32_t* dy) {
  if (ctx == nullptr) return;
  int32_t kind = KrFontContext::thaiFaceKind();
  // Without a Thai face nothing is appended to out either, not even for SARA AM.
  if (kind == kThaiFaceNone) return;
  ThaiMarkOffsetFor(kind, ctx->cellHeight(), m, b, n, p, out, dx, dy);
}

int32_t ThaiCharWidth(KrFontContext* ctx, uint32_t /*previous*/, uint32_t c, int32_t width) {
  if (c == 0) return 0;
  // A width of 1 or more is taken as already measured; 0 or less asks the context.
  if (width >= 1) return width;
  return ctx != nullptr ? ctx->charWidthUnrotated(c) : 0;
}

int32_t ThaiTextWidth(KrFontContext* ctx, const KrString* text, int32_t count) {
  if (text == nullptr) return 0;
  // A count beyond the end is cut to the length, and a negative one sums to 0.
  if (count > text->length()) count = text->length();
  int32_t sum = 0;
  uint32_t previous = 0;
  for (int32_t i = 0; i < count; ++i) {
    uint32_t c = text->at(i).unicode();
    sum += ThaiCharWidth(ctx, previous, c, 0);
    previous = c;
  }
  return sum;
}

int32_t TextCharWidthThai(KrFontContext* ctx, uint32_t previous, uint32_t c, int32_t width) {
  // A given width is honoured for Thai characters only; others are measured by the context.
  if (isThaiBlock(c)) return ThaiCharWidth(ctx, previous, c, width);
  return ctx != nullptr ? ctx->charWidthUnrotated(c) : 0;
}

int32_t ThaiAwareTextWidth(KrFontContext* ctx, const KrString* text, int32_t count) {
  if (text == nullptr) return 0;
  int32_t n = count < text->length() ? count : text->length();
  for (int32_t i = 0; i < n; ++i) {
    // One Thai character among the first n switches the whole span to the sum of single widths.
    if (isThaiBlock(text->at(i).unicode())) return ThaiTextWidth(ctx, text, count);
  }
  return ctx != nullptr ? ctx->textAdvance(text) : 0;
}
