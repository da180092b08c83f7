/*
 * Looks up a size class's width and length classes and scales the larger to twips.
 */
#include "graphics/shape/KrLineEndRecord.h"

#include <algorithm>

#include "common/geometry/KrMath.h"

int32_t KrLineEndRecord::extent() const {
  // (width class, length class) by size class - 1.
  static const uint8_t kClasses[9][2] = {{3, 3}, {3, 5},  {3, 10}, {5, 3},  {5, 5},
                                          {5, 10}, {10, 3}, {10, 5}, {10, 10}};
  // Class 6 selects {5, 10}: 10 x 14400 / 254 = 566.9, so 567.
  const int32_t index = m_nSizeClass >= 1 && m_nSizeClass <= 9 ? m_nSizeClass - 1 : 0;
  const int32_t larger = std::max(kClasses[index][0], kClasses[index][1]);
  return KrMulDiv(larger, 14400, 254);
}
