// Right-to-left text without a bidi library: a small reordering pass turns a
// paragraph in logical order into a new paragraph in visual order, with
// Arabic letters in their joined forms and brackets mirrored inside
// right-to-left stretches. The stretches are marked beforehand as language
// ranges (TagRtlRanges). The pass works in one scratch area that grows on
// demand and is kept between calls.
#pragma once

#include <cstdint>

class KrParagraphRuns;
class KrString;

bool IsRtlLanguage(int32_t language);
// Whether the range containing position pos (the first that does) has a
// right-to-left language.
bool IsRtlAt(const KrParagraphRuns* paragraph, int32_t pos);
bool IsRtlChar(uint32_t c);
// 2 number, 3 Latin letter, 1 right-to-left or neutral, 4 other.
int32_t BidiClass(uint32_t c, uint32_t previous, uint32_t next, int32_t mode);
// Right-to-left characters stay; others become their mirroring pair.
void MirrorChar(uint16_t* c);
bool IsMirroredWithoutPair(uint32_t c);
// The mirroring pair of c, or 0.
uint16_t MirrorPairOf(uint32_t c);
bool ContainsRtl(const KrString* text);
bool ContainsRtlInRange(const KrString* text, int32_t start, int32_t count);
// Whether a unit of text[start .. start + count - 1] is Hebrew or Arabic
// (U+0590-U+06FF) or a presentation form (U+FB00-U+FDFF, U+FE70-U+FEFF);
// false for an empty or out-of-range span.
bool KrHasRtlChar(const KrString* text, int32_t start, int32_t count);
bool StartsRtl(const KrString* text, int32_t mode);
bool IsNumberSeparator(uint32_t c);

// Marks right-to-left stretches with language 1025 (format: the document
// format code; 10 may clear the paragraph's right-to-left flag).
void TagRtlRanges(KrParagraphRuns* paragraph, int32_t format);
// Builds the visual-order paragraph into dst (which should be empty).
// Answers false, producing nothing, when no reordering is needed or memory
// is short.
bool ReorderParagraph(KrParagraphRuns* src, KrParagraphRuns* dst, int32_t mode);
// A plain string: right-to-left paragraph when direction is 2. Appends the
// visual characters to out (the text itself when nothing needs reordering).
void ReorderText(const KrString* in, KrString* out, int32_t mode, int32_t direction);
// The same for 16-bit arrays; answers the number written (at most capacity).
int32_t ReorderArray(const uint16_t* in, int32_t count, uint16_t* out, int32_t capacity,
                     int32_t mode, int32_t direction);

// Forgets the scratch area without freeing it (its block went with the
// heap's main pool); ReleaseRtlScratch frees it.
void ResetRtlScratch();
void ReleaseRtlScratch();
