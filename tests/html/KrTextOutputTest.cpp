// Relief text: the copy's offset and colours for emboss and engrave, black,
// white and other colours, and one plain draw without relief.
#include <gtest/gtest.h>

#include <vector>

#include "font/KrFontContext.h"
#include "html/KrTextOutput.h"

namespace {

struct Call {
  char what;  // 'c' colour, 'd' draw
  uint32_t colour;
  int32_t x, y;
};

class RecordingOutput : public KrTextOutput {
 public:
  explicit RecordingOutput(KrFontContext* font) : KrTextOutput(font) {}
  void setTextColor(uint32_t bbggrr) override { calls.push_back({'c', bbggrr, 0, 0}); }
  int8_t drawText(const uint16_t*, int32_t, KrTextPoint at, const KrTextPoint*, int32_t,
                  int32_t) override {
    calls.push_back({'d', 0, at.x, at.y});
    return 5;
  }
  std::vector<Call> calls;
};

TEST(KrTextOutputTest, ReliefDrawsAnOffsetCopyInAContrastingColourFirst) {
  static const struct {
    uint8_t emboss, engrave;
    uint32_t colour;
    int32_t copyX, copyY;  // where the copy goes
    uint32_t copyColour, textColour;
  } kCases[] = {
      {1, 0, 0x000000, 11, 21, 0x000000, 0xFFFFFF},  // black: copy black, text white
      {0, 1, 0xFFFFFF, 9, 19, 0x000000, 0xFFFFFF},   // white: copy black, text white
      {1, 1, 0x3366CC, 11, 21, 0x3366CC, 0x3366CC},  // both: emboss wins the offset
      {0, 1, 0x0000FF, 9, 19, 0x0000FF, 0x0000FF},
  };
  const uint16_t text[] = {'A', 'b'};
  for (const auto& c : kCases) {
    KrFontContext font;
    font.setColor(c.colour);
    font.emboss = c.emboss;
    font.engrave = c.engrave;
    RecordingOutput out(&font);
    EXPECT_EQ(out.drawTextWithRelief(text, 2, KrTextPoint{10, 20}, 0, 0), 5);
    ASSERT_EQ(out.calls.size(), 4u) << c.colour;
    EXPECT_EQ(out.calls[0].what, 'c');
    EXPECT_EQ(out.calls[0].colour, c.copyColour);
    EXPECT_EQ(out.calls[1].what, 'd');
    EXPECT_EQ(out.calls[1].x, c.copyX);
    EXPECT_EQ(out.calls[1].y, c.copyY);
    EXPECT_EQ(out.calls[2].what, 'c');
    EXPECT_EQ(out.calls[2].colour, c.textColour);
    EXPECT_EQ(out.calls[3].what, 'd');
    EXPECT_EQ(out.calls[3].x, 10);
    EXPECT_EQ(out.calls[3].y, 20);
  }
}

TEST(KrTextOutputTest, WithoutReliefOneDrawAndTheBaseDrawsNothing) {
  KrFontContext font;
  font.setColor(0x123456);
  RecordingOutput out(&font);
  const uint16_t text[] = {'x'};
  EXPECT_EQ(out.drawTextWithRelief(text, 1, KrTextPoint{3, 4}, 7, 8), 5);
  ASSERT_EQ(out.calls.size(), 1u);
  EXPECT_EQ(out.calls[0].what, 'd');
  RecordingOutput noFont(nullptr);
  EXPECT_EQ(noFont.drawTextWithRelief(text, 1, KrTextPoint{3, 4}, 0, 0), 5);
  EXPECT_EQ(noFont.calls.size(), 1u);
}

}  // namespace
