// KwpTextCutter: cuts inserted text into the codes of line records of at most
// 100 characters. Carriage returns and zero codes are dropped; a paragraph
// end (10) stays in its line and closes it.
#pragma once

#include <cstdint>
#include <vector>

class KwpTextCutter {
 public:
  static constexpr int32_t kLineCapacity = 100;

  // UTF-16 text. A surrogate pair becomes one code: the pair DB80 DEEF is
  // the white square 9633, any other pair "?". A lone surrogate is "?" too.
  static std::vector<std::vector<uint16_t>> cutWide(const uint16_t* text, int32_t length);
  // 8-bit or double-byte text: a byte above 128 followed by a non-zero byte
  // inside the length forms one code (first * 256 + second).
  static std::vector<std::vector<uint16_t>> cutBytes(const uint8_t* text, int32_t length);

 private:
  static void push(std::vector<std::vector<uint16_t>>* lines, uint16_t code);
};
