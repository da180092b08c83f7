// Vietnamese composition: a base vowel followed by one of the five tone
// marks becomes its precomposed character, for fonts that cannot place the
// combining marks.
#pragma once

#include <cstdint>

class KrFontContext;
class KrParagraphRuns;
class KrString;

// The precomposed character, or 0 when base or mark is not in the table.
// The second character is not consulted.
uint16_t ComposeVietnamese(uint32_t base, uint32_t unused, uint32_t mark);
// Composes in place; unchanged when no character is in U+0300..U+036F.
void ComposeVietnameseString(KrString* text);
// Composes in place in every run; a composed character keeps its base's
// attribute byte.
void ComposeVietnameseRuns(KrFontContext* ctx, KrParagraphRuns* paragraph);
