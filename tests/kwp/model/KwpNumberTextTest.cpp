// Number texts of list labels and page numbers, one row per case.
#include <gtest/gtest.h>

#include <string>

#include "kwp/model/styles/KwpNumberText.h"
#include "tests/kwp/KwpDocFixture.h"

namespace {

// Checks number-to-text formatting against tables of expected strings. The fixture's helper calls
// FormatNumberText on a buffer filled with 0xFFFF, so the zero it looks for at the returned count
// must have been written by the call. One test sets a flag on the document first, because the
// range of circled numbers depends on it. The decimal variants at the end are checked the same
// way, but without a document.
class KwpNumberTextTest : public KwpDocTestBase {
 protected:
  std::u16string format(int32_t n, int32_t f, int32_t* count = nullptr) {
    uint16_t out[kKwpNumberTextCapacity];
    for (uint16_t& u : out) u = 0xFFFF;
    int32_t written = FormatNumberText(n, out, f);
    if (count != nullptr) *count = written;
    EXPECT_EQ(out[written], 0) << "terminated after the last character";
    return std::u16string(reinterpret_cast<const char16_t*>(out), written);
  }
};

struct NumberCase {
  int32_t n;
  int32_t format;
  const char16_t* text;
};

TEST_F(KwpNumberTextTest, FormatsOutsideAPresentation) {
  // Each format has its own answer outside its range. Roman numerals stay at 3999; letters start
  // over after 26, so 27 is A again; the syllables and consonants start over after 14. Format 6
  // shows the remainder by ten and nothing for a remainder of zero, so 10 is empty and 11 gives 1.
  // Circled numbers run from U+2460 to U+246E for 1 to 15, then plain digits follow.
  const NumberCase cases[] = {
      {7, 0, u"7"},
      {0, 0, u"0"},
      {-5, 0, u"-5"},
      {2147483647, 0, u"2147483647"},
      {-2147483647 - 1, 0, u"-2147483648"},
      {0, 1, u"0"},
      {-3, 1, u"0"},
      {1, 1, u"I"},
      {4, 1, u"IV"},
      {9, 1, u"IX"},
      {14, 1, u"XIV"},
      {40, 1, u"XL"},
      {90, 1, u"XC"},
      {400, 1, u"CD"},
      {1994, 1, u"MCMXCIV"},
      {3999, 1, u"MMMCMXCIX"},
      {4000, 1, u"MMMCMXCIX"},
      {5000, 1, u"MMMCMXCIX"},
      {14, 2, u"xiv"},
      {2024, 2, u"mmxxiv"},
      {0, 2, u"0"},
      {1, 3, u"A"},
      {26, 3, u"Z"},
      {27, 3, u"A"},
      {28, 3, u"B"},
      {0, 3, u""},
      {-1, 3, u""},
      {2, 4, u"b"},
      {52, 4, u"z"},
      {1, 5, u"\uAC00"},
      {14, 5, u"\uD558"},
      {15, 5, u"\uAC00"},
      {1, 6, u"1"},
      {9, 6, u"9"},
      {10, 6, u""},
      {11, 6, u"1"},
      {0, 6, u""},
      {1, 7, u"\u2460"},
      {10, 7, u"\u2469"},
      {15, 7, u"\u246E"},
      {16, 7, u"16"},
      {0, 7, u""},
      {1, 8, u"\u3131"},
      {14, 8, u"\u314E"},
      {15, 8, u"\u3131"},
      {3, 9, u""},
      {3, -1, u""},
      {3, 127, u""},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(format(c.n, c.format), std::u16string(c.text))
        << "n=" << c.n << " format=" << c.format;
  }
}

TEST_F(KwpNumberTextTest, PresentationsCircleOnlyOneToTen) {
  // This bit lowers the last circled number from 15 to 10, so 11 and 15 come out as plain digits
  // here.
  doc()->m_flags[2] |= 0x08;
  EXPECT_EQ(format(10, 7), u"\u2469");
  EXPECT_EQ(format(11, 7), u"11");
  EXPECT_EQ(format(15, 7), u"15");
  EXPECT_EQ(format(16, 7), u"16");
  // Other formats do not read the flag.
  EXPECT_EQ(format(15, 5), u"\uAC00");
}

TEST_F(KwpNumberTextTest, AnswersTheCountAndToleratesNoOutput) {
  int32_t count = -1;
  format(1994, 1, &count);
  // MCMXCIV has seven characters; the terminator is not counted.
  EXPECT_EQ(count, 7);
  format(3, 9, &count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(FormatNumberText(12, nullptr, 0), 0);
}

}  // namespace

namespace {

TEST(KwpDecimalVariantTest, OrdinalsAndZeroPaddedNumbers) {
  // The last two digits decide the ordinal ending: 111 leaves 11 and takes th, while 21 and 102 go
  // by their last digit. Zero padding fills up to two digits only, and a negative number gets
  // neither ending nor padding.
  const NumberCase cases[] = {
      {1, kKwpDecimalOrdinal, u"1st"},     {2, kKwpDecimalOrdinal, u"2nd"},
      {3, kKwpDecimalOrdinal, u"3rd"},     {4, kKwpDecimalOrdinal, u"4th"},
      {0, kKwpDecimalOrdinal, u"0th"},     {11, kKwpDecimalOrdinal, u"11th"},
      {12, kKwpDecimalOrdinal, u"12th"},   {13, kKwpDecimalOrdinal, u"13th"},
      {21, kKwpDecimalOrdinal, u"21st"},   {102, kKwpDecimalOrdinal, u"102nd"},
      {111, kKwpDecimalOrdinal, u"111th"}, {-1, kKwpDecimalOrdinal, u"-1"},
      {0, kKwpDecimalZero, u"00"},         {7, kKwpDecimalZero, u"07"},
      {10, kKwpDecimalZero, u"10"},        {123, kKwpDecimalZero, u"123"},
      {-4, kKwpDecimalZero, u"-4"},        {5, 0, u"5"},
  };
  for (const NumberCase& c : cases) {
    uint16_t out[kKwpNumberTextCapacity];
    for (uint16_t& u : out) u = 0xFFFF;
    const int32_t n = FormatDecimalVariant(c.n, out, c.format);
    EXPECT_EQ(out[n], 0) << c.n;
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out), n), c.text) << c.n;
  }
  EXPECT_EQ(FormatDecimalVariant(12, nullptr, kKwpDecimalOrdinal), 0);
}

}  // namespace
