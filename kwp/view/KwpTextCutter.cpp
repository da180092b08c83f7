/*
 * Both cutters decode their input one code at a time and hand each code to push, which alone
 * decides where a line record starts.
 */
#include "kwp/view/KwpTextCutter.h"

#include <cstddef>

void KwpTextCutter::push(std::vector<std::vector<uint16_t>>* lines, uint16_t code) {
  if (code == 13 || code == 0) return;
  // A record opens only when a further code arrives, so text that ends in 10 or fills exactly 100
  // codes leaves no empty record behind.
  if (lines->empty() || lines->back().size() >= static_cast<size_t>(kLineCapacity) ||
      (!lines->back().empty() && lines->back().back() == 10)) {
    lines->emplace_back();
  }
  lines->back().push_back(code);
}

std::vector<std::vector<uint16_t>> KwpTextCutter::cutWide(const uint16_t* text, int32_t length) {
  std::vector<std::vector<uint16_t>> lines;
  if (text == nullptr || length <= 0) return lines;
  for (int32_t i = 0; i < length; ++i) {
    uint16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      push(&lines, (c == 0xDB80 && text[i + 1] == 0xDEEF) ? 9633 : 63);
      ++i;
      continue;
    }
    // A lone surrogate cannot be shown; it must not reach the line as is.
    if (c >= 0xD800 && c <= 0xDFFF) c = 63;
    push(&lines, c);
  }
  return lines;
}

std::vector<std::vector<uint16_t>> KwpTextCutter::cutBytes(const uint8_t* text, int32_t length) {
  std::vector<std::vector<uint16_t>> lines;
  if (text == nullptr || length <= 0) return lines;
  for (int32_t i = 0; i < length; ++i) {
    uint8_t b = text[i];
    // Bytes B0 A1 give 176 * 256 + 161 = 45217; a high byte that ends the text or precedes a zero
    // is pushed alone.
    if (b > 128 && i + 1 < length && text[i + 1] != 0) {
      push(&lines, static_cast<uint16_t>(b * 256 + text[i + 1]));
      ++i;
      continue;
    }
    push(&lines, b);
  }
  return lines;
}
