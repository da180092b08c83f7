/*
 * Turns an anchor's relation, alignment and offset into a page rectangle: each axis first gets a
 * span to measure from, then a position in it, which is limited before the size is added.
 */
#include "officex/docx/DocxAnchor.h"

#include <cmath>

#include "kwp/model/document/KwpPage.h"

namespace {

int32_t clampPlace(double v) {
  // The negated test also catches NaN, so lround is only given values that fit an int32_t.
  if (!(v > -16777216.0)) return -16777216;
  if (v > 16777216.0) return 16777216;
  return static_cast<int32_t>(std::lround(v));
}

}  // namespace

KrRect DocxAnchoredRect(const KwpPage* page, int64_t filled, const DocxAnchor& a, int32_t width,
                        int32_t height) {
  const int32_t left = page->getLeftMargin(), top = page->getTopMargin();
  const int32_t right = page->getWidth() - page->getRightMargin();
  const int32_t bottom = page->getHeight() - page->getBottomMargin();
  // On a page 12240 wide with side margins of 1440, relation 4 spans 0 to 1440, 5 spans 10800 to
  // 12240, and 1 to 3 span 1440 to 10800.
  const int32_t spanLeft = a.hRelative == 0 || a.hRelative == 4 ? 0 : a.hRelative == 5 ? right : left;
  const int32_t spanRight = a.hRelative == 0 || a.hRelative == 5 ? page->getWidth() : a.hRelative == 4 ? left : right;
  int32_t spanTop = a.vRelative == 0 || a.vRelative == 4 ? 0 : a.vRelative == 5 ? bottom : top;
  const int32_t spanBottom = a.vRelative == 0 || a.vRelative == 5 ? page->getHeight() : a.vRelative == 4 ? top : bottom;
  // Only the top moves down by the text so far, held at the bottom margin; centre and bottom
  // alignment then work in the space left.
  if (a.vRelative == 3) {
    const int64_t y = static_cast<int64_t>(top) + filled;
    spanTop = static_cast<int32_t>(y < bottom ? y : bottom);
  }
  double x = spanLeft + static_cast<double>(a.x);
  switch (a.hAlign) {
    case 1: case 4: x = spanLeft; break;
    case 2: x = spanLeft + (static_cast<double>(spanRight) - spanLeft - width) / 2; break;
    case 3: case 5: x = static_cast<double>(spanRight) - width; break;
    default: break;
  }
  double y = spanTop + static_cast<double>(a.y);
  switch (a.vAlign) {
    case 1: case 4: y = spanTop; break;
    case 2: y = spanTop + (static_cast<double>(spanBottom) - spanTop - height) / 2; break;
    case 3: case 5: y = static_cast<double>(spanBottom) - height; break;
    default: break;
  }
  const int32_t l = clampPlace(x), t = clampPlace(y);
  return KrRect(l, t, l + width, t + height);
}
