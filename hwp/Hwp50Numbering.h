// The heads of numbered, outline and bulleted HWP 5.0 paragraphs: the
// number text built from a numbering level's format with the running
// counters, or the bullet character, each followed by a space.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "hwp/Hwp50DocInfo.h"

// A number in an HWP number format (bits 5-8 of a numbering level's
// property): 0 digits, 1 circled digits, 2 and 3 upper and lower Roman,
// 4 and 5 upper and lower Latin letters, 8 Hangul syllables, 10 Hangul
// letters, 12 Hangul number words; other formats give digits.
std::u16string HwpFormatNumber(int32_t n, uint32_t format);

class Hwp50Heads {
 public:
  // The head of a paragraph of the shape (empty: none), advancing the
  // counters of its numbering.
  std::u16string next(const Hwp50DocInfo& info, const Hwp50ParaShape& shape);

 private:
  std::map<uint32_t, std::array<int32_t, 7>> m_counters;  // per numbering
};
