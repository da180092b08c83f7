// Cutting inserted text into line records.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kwp/view/KwpTextCutter.h"

namespace {

// Passes short arrays of 16-bit units and of bytes to the text cutter and compares the lines it
// returns, code by code or, for the long uniform text, by length alone.
std::vector<size_t> sizes(const std::vector<std::vector<uint16_t>>& lines) {
  std::vector<size_t> out;
  for (const auto& l : lines) out.push_back(l.size());
  return out;
}

TEST(KwpTextCutterTest, LongTextIsCutIntoLinesOfAHundred) {
  std::u16string text(250, u'x');
  auto lines = KwpTextCutter::cutWide(reinterpret_cast<const uint16_t*>(text.data()), 250);
  EXPECT_EQ(sizes(lines), (std::vector<size_t>{100, 100, 50}));
}

TEST(KwpTextCutterTest, ParagraphEndClosesALineAndReturnsAreDropped) {
  // Only 10 ends a line, and it stays as that line's last code; 13 and 0 leave nothing behind, so
  // e still joins c and d.
  const uint16_t text[] = {'a', 'b', 13, 10, 'c', 'd', 0, 'e'};
  auto lines = KwpTextCutter::cutWide(text, 8);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], (std::vector<uint16_t>{'a', 'b', 10}));
  EXPECT_EQ(lines[1], (std::vector<uint16_t>{'c', 'd', 'e'}));
}

TEST(KwpTextCutterTest, SurrogatesBecomeOneCode) {
  // Seven units give five codes: one for each of the two pairs, one for z, and 63 for each
  // unpaired half.
  const uint16_t text[] = {0xDB80, 0xDEEF, 0xD83D, 0xDE00, 0xDC00, 'z', 0xD800};
  auto lines = KwpTextCutter::cutWide(text, 7);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], (std::vector<uint16_t>{9633, 63, 63, 'z', 63}));
}

TEST(KwpTextCutterTest, DoubleByteText) {
  // 0xB0 and 0xA1 join high byte first; the 0 after 0x81 is dropped.
  const uint8_t text[] = {'a', 0xB0, 0xA1, 128, 'b', 0x81, 0, 0xC8};
  auto lines = KwpTextCutter::cutBytes(text, 8);
  ASSERT_EQ(lines.size(), 1u);
  // 128 stays a byte; a lead byte before 0 or at the end stays a byte.
  EXPECT_EQ(lines[0], (std::vector<uint16_t>{'a', 0xB0A1, 128, 'b', 0x81, 0xC8}));
  // Null text or a negative count gives no lines, not one empty line.
  EXPECT_TRUE(KwpTextCutter::cutBytes(nullptr, 4).empty());
  const uint16_t one[] = {'q'};
  EXPECT_TRUE(KwpTextCutter::cutWide(one, -1).empty());
}

}  // namespace
