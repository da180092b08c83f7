// Placeholder rectangles of page layouts: the page is taken as 100 x 75
// units around its centre, and each of the 22 placeholders has a fixed
// rectangle in those units and a text size as a share of the page height.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"

class KwpDoc;

namespace KwpLayout {

constexpr int32_t kPlaceholderCount = 22;

// The placeholder's rectangle and text size on a page of the given size;
// 0 (outputs untouched) for a number outside 1 to 22.
int32_t placeholderRectForSize(int32_t pageWidth, int32_t pageHeight, int32_t number,
                               KrRect* outRect, int32_t* outFontSize);
// The same on the document's page size.
int32_t placeholderRect(KwpDoc* doc, int32_t number, KrRect* outRect, int32_t* outFontSize);
// The placeholder kind of placeholder 1 to 22; 0 outside.
int32_t placeholderKind(int32_t number);

}  // namespace KwpLayout
