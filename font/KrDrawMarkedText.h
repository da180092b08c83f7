// KrDrawMarkedText: a short label drawn into a rectangle through a painter,
// one character at a time: aligned by flags, wrapped onto several lines when
// asked (at any character, or at spaces and Thai cluster boundaries), with
// the characters of two lists of index ranges painted on coloured cells
// (search hits), and each character's rectangle reported when asked. The
// viewers draw page-number labels and search results with it.
#pragma once

#include <cstdint>

#include "common/arrays/KrArray.h"
#include "common/geometry/KrRect.h"

class KrPainter;
class KrString;

// Layout flags.
enum : uint32_t {
  kMarkedTextRight = 0x0002,
  kMarkedTextCentre = 0x0004,  // ignored with kMarkedTextRight
  kMarkedTextBottom = 0x0010,
  kMarkedTextMiddle = 0x0020,  // wins over kMarkedTextBottom
  kMarkedTextWrap = 0x0400,
  kMarkedTextWordBreak = 0x2000,  // with kMarkedTextWrap
};

// The rectangle of every character (16 bytes each: left, top, right,
// bottom, indexed like the text; the caller sizes the array) and their union
// (-1 in all four until a character is drawn).
struct KrMarkedTextRects {
  KrArray rects;
  int32_t unionLeft = -1, unionTop = -1, unionRight = -1, unionBottom = -1;
};

// What the label drawing reads and writes outside the painter, installed by
// the viewer: the search-marking mode (kind-1 marks are painted only while it
// is 1; 1 without a hook) and the current document's search-mark anchors
// (the first kind-2 character of a line sets both, later ones of the line
// the last).
struct KrMarkedTextHooks {
  uint32_t (*searchMarkingMode)();
  void (*setSearchAnchor)(bool first, const KrRect& rect);
};
void KrInstallMarkedTextHooks(const KrMarkedTextHooks* hooks);

// The mark kind of character `index`: 1 inside a (first, last) pair of the
// first list (8 bytes a pair, both inclusive), else 2 inside one of the
// second list, else 0.
int32_t ViewerMarkKindAt(int32_t index, const KrArray* first, const KrArray* second);

// Draws the text into the rectangle with the painter's font context at the
// cell height `lineHeight` (wrapped lines are lineHeight + lineHeight / 3
// apart). Nothing happens for an empty text, a painter without a font, a
// rectangle without width or a failed allocation. Texts past 32,767 units
// draw their first 32,767.
void KrDrawMarkedText(KrPainter* painter, const KrRect& rect, uint32_t flags, const KrString* text,
                      int16_t lineHeight, const KrArray* firstMarks, const KrArray* secondMarks,
                      KrMarkedTextRects* result);
