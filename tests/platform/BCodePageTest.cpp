/*
 * Checks conversion between code page bytes and UTF-16 in both directions, and the lookup of
 * converter names by code page number. The fixture resets the settings and loads the converters
 * before a test, then resets the settings again after it. Its decode and encode helpers pass roomy
 * buffers and check the terminator, so the round-trip tests only compare text. The tests for cut
 * output and for empty or null input call the conversion functions directly, because there the
 * exact capacity and the buffer's previous contents matter.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BTestSupport.h"
#include "platform/BCodePage.h"
#include "platform/BSettings.h"
#include "platform/KrIcuConverters.h"

namespace {

// The length must lie between 0 and units.size(), since the end iterator is not checked.
std::u16string fromUnits(const std::vector<uint16_t>& units, int32_t length) {
  return std::u16string(units.begin(), units.begin() + length);
}

// The pointer is valid only while the string lives. A temporary made from a literal lasts to the
// end of the full expression, so calling this inside an argument list works, but storing the
// result would not. c_str() also supplies the terminator that a length of -1 relies on.
const uint16_t* units(const std::u16string& text) {
  return reinterpret_cast<const uint16_t*>(text.c_str());
}

class BCodePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BResetSettings();
    ASSERT_EQ(loadUCNVlib(), 1);
  }
  void TearDown() override { BResetSettings(); }

  // Bytes of the code page -> UTF-16, with room to spare.
  std::u16string decode(int32_t codePage, const std::string& bytes) {
    // The non-zero fill makes the terminator check meaningful: a zero at out[n] must have been
    // written by the conversion.
    std::vector<uint16_t> out(bytes.size() + 16, 0xFFFF);
    int32_t n = BMultiByteToWideChar(codePage, bytes.data(), static_cast<int32_t>(bytes.size()),
                                     out.data(), static_cast<int32_t>(out.size()));
    EXPECT_EQ(out[n], 0) << "terminated";
    return fromUnits(out, n);
  }
  std::string encode(int32_t codePage, const std::u16string& text) {
    // Four bytes per UTF-16 unit plus slack, again filled with a non-zero value for the terminator
    // check.
    std::vector<char> out(text.size() * 4 + 16, '\x7F');
    int32_t n = BWideCharToMultiByte(codePage, units(text), static_cast<int32_t>(text.size()),
                                     out.data(), static_cast<int32_t>(out.size()));
    EXPECT_EQ(out[n], '\0') << "terminated";
    return std::string(out.data(), n);
  }
};

TEST_F(BCodePageTest, CodePageNames) {
  struct Case {
    int32_t codePage;
    const char* name;
  };
  // 12345 and -7 stand for numbers without a converter of their own; they get the same name as
  // 949.
  const Case cases[] = {
      {949, "windows-949"}, {12345, "windows-949"},  {-7, "windows-949"},    {932, "cp932"},
      {936, "windows-936"}, {950, "windows-950"},    {1251, "cp1251"},       {850, "cp850"},
      {20866, "koi8-r"},    {38598, "ISO-8859-8-I"}, {50220, "ISO-2022-JP"}, {54936, "GB18030"},
      {65001, "UTF-8"},     {51949, "EUC-KR"},
  };
  for (const Case& c : cases) EXPECT_STREQ(getCodePage(c.codePage), c.name) << c.codePage;
  // One shared buffer for looked-up numbers; 0 answers the settings buffer.
  EXPECT_EQ(getCodePage(932), getCodePage(1251));
  // These compare addresses, not text. Because the buffer is shared, a returned name has to be
  // used or copied before the next lookup.
  EXPECT_NE(getCodePage(0), getCodePage(1251));
}

// Real text from the corpus: the bytes decode to the expected text, and the
// text encodes back to the same bytes.
TEST_F(BCodePageTest, CorpusTextsConvertBothWays) {
  struct Case {
    int32_t codePage;
    const char* file;
    const char* expected;
  };
  const Case cases[] = {
      {949, "sample-korean.txt", "sample-korean.utf8.txt"},
      {932, "ja-soseki.shift_jis.txt", "ja-soseki.utf8.txt"},
      {936, "zh-luxun.gbk.txt", "zh-luxun.utf8.txt"},
      {950, "sample-chinese.txt", "sample-chinese.utf8.txt"},
      {1253, "sample-greek.txt", "sample-greek.utf8.txt"},
      {1252, "sample-french-1.txt", "sample-french-1.utf8.txt"},
      {1254, "sample-turkish.txt", "sample-turkish.utf8.txt"},
      {1255, "sample-hebrew-2.txt", "sample-hebrew-2.utf8.txt"},
      {1256, "sample-arabic-1.txt", "sample-arabic-1.utf8.txt"},
      {54936, "zh-luxun.gb18030.txt", "zh-luxun.utf8.txt"},
      {51932, "ja-soseki.euc-jp.txt", "ja-soseki.utf8.txt"},
  };
  std::string text = corpusDir() + "/text/";
  for (const Case& c : cases) {
    std::string bytes = readFile(text + c.file);
    std::string expected = readFile(text + "expected/" + c.expected);
    // Two empty strings would compare equal below, so an unreadable file must stop the test here.
    ASSERT_FALSE(bytes.empty()) << text + c.file;
    ASSERT_FALSE(expected.empty()) << c.expected;
    std::u16string decoded = decode(c.codePage, bytes);
    EXPECT_EQ(decoded, utf8ToUtf16(expected)) << c.file;
    EXPECT_EQ(encode(c.codePage, decoded), bytes) << c.file;
  }
}

TEST_F(BCodePageTest, HandPickedTextsConvertBothWays) {
  struct Case {
    int32_t codePage;
    std::string bytes;
    std::u16string text;
  };
  const Case cases[] = {
      {1251, "\xCF\xF0\xE8\xE2\xE5\xF2", u"Привет"},
      {1253, "\xE1\xE8\xDE\xED\xE1", u"αθήνα"},
      {1252, "caf\xE9 \x80", u"café €"},
      {1250, "\xBE\xE5", u"ľĺ"},
      {949, "\xC7\xD1\xB1\xDB", u"한글"},
      {932, "\x93\xFA\x96\x7B", u"日本"},
      {936, "\xD6\xD0\xCE\xC4", u"中文"},
      {950, "\xA4\xA4\xA4\xE5", u"中文"},
      {65001, "\xED\x95\x9C", u"한"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode(c.codePage, c.bytes), c.text) << c.codePage;
    EXPECT_EQ(encode(c.codePage, c.text), c.bytes) << c.codePage;
  }
}

TEST_F(BCodePageTest, CodePageZeroFollowsTheLocale) {
  impNativeSetLocale(44);  // cp932
  EXPECT_EQ(decode(0, "\x93\xFA\x96\x7B"), u"日本");
  impNativeSetLocale(2);  // cp1251
  EXPECT_EQ(decode(0, "\xCF\xF0\xE8\xE2\xE5\xF2"), u"Привет");
}

TEST_F(BCodePageTest, SmallDestinationsAreCutAndTerminated) {
  uint16_t wide[4];
  // Six characters into room for three and a terminator.
  EXPECT_EQ(BMultiByteToWideChar(1251, "\xCF\xF0\xE8\xE2\xE5\xF2", 6, wide, 4), 3);
  // The explicit length of 4 brings the terminator into the comparison.
  EXPECT_EQ(fromUnits(std::vector<uint16_t>(wide, wide + 4), 4), std::u16string(u"При\0", 4));
  // Exactly fitting text still leaves room for the terminator.
  EXPECT_EQ(BMultiByteToWideChar(1251, "\xCF\xF0\xE8\xE2", 4, wide, 4), 3);
  EXPECT_EQ(wide[3], 0);
  // A surrogate pair is not split by the cut.
  std::u16string emoji = u"a\U0001F600";
  std::string utf8 = "a\xF0\x9F\x98\x80";
  uint16_t three[3];
  // The full text needs three units plus a terminator. With room for three, only half of the pair
  // would fit after the letter, so the result stops at one unit.
  EXPECT_EQ(BMultiByteToWideChar(65001, utf8.data(), 5, three, 3), 1);
  EXPECT_EQ(three[0], u'a');
  EXPECT_EQ(three[1], 0);

  char narrow[5];
  EXPECT_EQ(BWideCharToMultiByte(1251, units(u"Привет"), 6, narrow, 5), 4);
  EXPECT_STREQ(narrow, "\xCF\xF0\xE8\xE2");
  // With -1 the source is read up to its terminator, which is not counted in the result.
  EXPECT_EQ(BWideCharToMultiByte(1251, units(u"Привет"), -1, narrow, 5), 4);  // terminated source
  EXPECT_EQ(BMultiByteToWideChar(1251, "\xCF\xF0", -1, wide, 4), 2);
}

TEST_F(BCodePageTest, EmptyAndNullInputsGiveEmptyResults) {
  uint16_t wide[4] = {1, 1, 1, 1};
  char narrow[4] = {1, 1, 1, 1};
  EXPECT_EQ(BMultiByteToWideChar(949, "", 0, wide, 4), 0);
  EXPECT_EQ(wide[0], 0);
  // The previous call cleared this unit, so it is set again to show that the next one writes too.
  wide[0] = 1;
  EXPECT_EQ(BMultiByteToWideChar(949, nullptr, 3, wide, 4), 0);
  EXPECT_EQ(wide[0], 0);
  EXPECT_EQ(BMultiByteToWideChar(949, "abc", 3, nullptr, 4), 0);
  wide[0] = 1;
  // Zero capacity returns 0, not the required length as the similarly named Win32 function does.
  EXPECT_EQ(BMultiByteToWideChar(949, "abc", 3, wide, 0), 0);
  EXPECT_EQ(wide[0], 1);  // no room at all: nothing written
  EXPECT_EQ(BWideCharToMultiByte(949, units(u""), 0, narrow, 4), 0);
  EXPECT_EQ(narrow[0], 0);
  narrow[0] = 1;
  EXPECT_EQ(BWideCharToMultiByte(949, nullptr, 2, narrow, 4), 0);
  EXPECT_EQ(narrow[0], 0);
  EXPECT_EQ(BWideCharToMultiByte(949, units(u"ab"), 2, nullptr, 4), 0);
}

}  // namespace
