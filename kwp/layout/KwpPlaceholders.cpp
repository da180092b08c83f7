/*
 * Turns a placeholder number into a rectangle, a text size and a kind, all looked up in one
 * constant table. A caller passes either a page size or a document, whose first page then supplies
 * the size, and both ways end in the same calculation. Numbers are checked before each lookup, and
 * no state is kept between calls.
 */
#include "kwp/layout/KwpPlaceholders.h"

#include <cmath>

#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpPage.h"

namespace KwpLayout {

namespace {

struct PlaceholderSpec {
  double left;
  double top;
  double right;
  double bottom;
  double factor;  // text size, percent of the page height
  int32_t kind;
};

constexpr PlaceholderSpec kPlaceholders[kPlaceholderCount] = {
    {-45, -34.5, 45, -22, 8.136, 2},    {-42.5, -14.2, 42.5, 1.9, 8.136, 4},
    {-35, 5, 35, 24.2, 5.92, 5},        {22.5, -34.5, 45, 29.5, 6.136, 12},
    {-45, -34.5, 45, 29.5, 5.92, 6},    {-45, -20, 45, 29.5, 5.92, 6},
    {-45, -20, 45, 29.5, 3.92, 13},     {-45, -34.5, 20.9, 29.5, 3.92, 13},
    {-45, -20, -0.8, 29.5, 5.18, 6},    {-45, -20.7, -0.8, -13.7, 4.44, 3},
    {-45, -13.7, -0.8, 29.5, 4.44, 6},  {0.8, -20, 45, 29.5, 5.18, 6},
    {0.8, -20.7, 45, -13.7, 4.44, 3},   {0.8, -13.7, 45, 29.5, 4.44, 6},
    {-42.1, 10.7, 42.9, 25.6, 7.4, 2},  {-42.1, -5.7, 42.9, 10.7, 3.7, 3},
    {-10.9, -34.5, 45, 29.5, 5.92, 6},  {-45, -34.5, -12.1, -21.8, 3.7, 2},
    {-45, -21.8, -12.1, 29.5, 2.59, 3}, {-30.4, -30.8, 29.6, 14.2, 5.92, 11},
    {-30.4, 15, 29.6, 21.2, 3.7, 2},    {-30.4, 21.2, 29.6, 30, 2.59, 3},
};

// Offsets from the centre are truncated to whole twips each on its own.
int32_t offset(double units, double unitSize) {
  // Truncation goes toward zero, so 34.5 units of 1.5 twips (51.75) become 51 and -34.5 units
  // become -51: mirrored edges stay equally far from the centre.
  return static_cast<int32_t>(std::trunc(units * unitSize));
}

}  // namespace

int32_t placeholderKind(int32_t number) {
  if (number < 1 || number > kPlaceholderCount) return 0;
  return kPlaceholders[number - 1].kind;
}

int32_t placeholderRectForSize(int32_t pageWidth, int32_t pageHeight, int32_t number,
                               KrRect* outRect, int32_t* outFontSize) {
  if (number < 1 || number > kPlaceholderCount) return 0;
  const PlaceholderSpec& p = kPlaceholders[number - 1];
  // On a page of 10000 by 7500 both units are 100 twips, so placeholder 1 spans 500 to 9500 across
  // and 300 to 1550 down, with a text size of 610 (610.2 rounded).
  int32_t cx = pageWidth / 2;
  int32_t cy = pageHeight / 2;
  double ux = pageWidth / 100.0;
  double uy = pageHeight / 75.0;
  if (outRect != nullptr) {
    *outRect = KrRect(cx + offset(p.left, ux), cy + offset(p.top, uy), cx + offset(p.right, ux),
                      cy + offset(p.bottom, uy));
  }
  if (outFontSize != nullptr) {
    *outFontSize = static_cast<int32_t>(std::lround(pageHeight * p.factor / 100.0));
  }
  return 1;
}

int32_t placeholderRect(KwpDoc* doc, int32_t number, KrRect* outRect, int32_t* outFontSize) {
  // Page 1 alone decides the size; later pages are not consulted.
  KwpPage* page = doc != nullptr ? doc->getPageAt(1) : nullptr;
  if (page == nullptr) return 0;
  return placeholderRectForSize(page->m_size.width, page->m_size.height, number, outRect,
                                outFontSize);
}

}  // namespace KwpLayout
