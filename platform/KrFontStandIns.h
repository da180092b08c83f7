// The free families that stand in for the families documents name: each
// entry pairs a document family (as a document writes it) with the
// installed family whose advances match it (or, for the East Asian names,
// the family that draws the same script in the same manner). The system font
// list puts these families first, and the font engine matches a document's
// face name against them when no face of that very name is installed.
#pragma once

#include <cstdint>

struct KrFontStandIn {
  const char* document;  // UTF-8
  const char* family;    // UTF-8, the installed family's own name
  // Drawn for the document family without its advances (a face of like
  // proportions, fitted to the family's widths): the family's own widths
  // are its design's, not the document family's.
  bool lookAlike = false;
  // A heavy family (the 견고딕, 태고딕, 견명조 and 헤드라인 faces) whose
  // stand-in is a family of ordinary weight: drawn with its bold face.
  bool heavy = false;
};

// The table, in the order the font list takes the families.
int32_t KrFontStandInCount();
const KrFontStandIn* KrFontStandInAt(int32_t index);

// The family standing in for a document family name (UTF-8, ASCII letters
// compared without case), or null when the table has none.
const char* KrFontStandInFor(const char* documentName);

// The nth document name (0 first) that a family stands in for, in table
// order, or null past the last.
const char* KrFontStandInSourceOf(const char* family, int32_t nth);

// Whether an installed family stands in for document families only as a
// face of like proportions (its advances are not theirs).
bool KrFontStandInIsLookAlike(const char* family);

// Whether a document family is a heavy face that its stand-in draws in bold
// (UTF-8, ASCII letters compared without case).
bool KrFontStandInIsHeavy(const char* documentName);

// Whether two family names are the same, ASCII letters compared without case.
bool KrFontFamilyEquals(const char* a, const char* b);
