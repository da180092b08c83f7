// 16-bit text helpers (with their capacity limits) and date fields with an
// injected clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrTestHeap.h"
#include "KrTextTestSupport.h"
#include "common/text/KrDateFormat.h"
#include "common/text/KrString.h"
#include "common/text/KrText16.h"
#include "platform/BTime.h"

namespace {

using krtext::units;

// Stops at the first zero unit, so the buffer must be terminated.
std::vector<uint16_t> W(const uint16_t* s) {
  std::vector<uint16_t> v;
  for (; *s; ++s) v.push_back(*s);
  return v;
}

// A lead byte and its trail byte are packed into one unit, 0xB0 and 0xA1 into 0xB0A1, with no
// mapping to Unicode. CR LF shrinks to a line feed, while a CR on its own is kept.
TEST(KrText16, DbcsToWide) {
  struct Case {
    const char* in;
    // Counted in units with the terminator included, so 4 leaves room for three letters of
    // "abcdef".
    int32_t capacity;
    std::vector<uint16_t> out;
  } cases[] = {
      {"\xB0\xA1"
       "A",
       16,
       {0xB0A1, 'A'}},
      {"a\r\nb", 16, {'a', '\n', 'b'}},
      {"a\rb", 16, {'a', '\r', 'b'}},
      {"x\xB0", 16, {'x', 0xB0}},  // a lead byte before the terminator stays alone
      {"\x80"
       "A",
       16,
       {0x80, 'A'}},  // 0x80 is not a lead byte
      {"", 16, {}},
      {"abcdef", 4, {'a', 'b', 'c'}},
      {"\xB0\xA1\xB0\xA2", 2, {0xB0A1}},
  };
  for (const Case& c : cases) {
    // One slot more than the function is told about keeps the filler value, which reveals a write
    // past the capacity.
    std::vector<uint16_t> out(c.capacity + 1, 0x7777);
    int32_t n = KrDbcsToWide(out.data(), c.in, c.capacity);
    EXPECT_EQ(n, static_cast<int32_t>(c.out.size())) << c.in;
    EXPECT_EQ(out[n], 0);
    EXPECT_EQ(out[c.capacity], 0x7777) << "wrote past the capacity";
    out.resize(n);
    EXPECT_EQ(out, c.out) << c.in;
  }
  uint16_t out[2] = {0x7777, 0x7777};
  // A null source still terminates the output, whereas a null destination just returns 0.
  EXPECT_EQ(KrDbcsToWide(out, nullptr, 2), 0);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(KrDbcsToWide(nullptr, "a", 2), 0);
}

TEST(KrText16, WideToDbcs) {
  struct Case {
    std::vector<uint16_t> in;
    // Counted in bytes with the terminator. With 3, 'a' leaves one free byte, too few for a
    // double-byte character or for the two bytes of a line end, so the output stops after 'a'.
    int32_t capacity;
    std::string out;
  } cases[] = {
      {{0x00E9, '\n'}, 16, " \r\n"},
      {{0xB0A1, 'A'},
       16,
       "\xB0\xA1"
       "A"},
      {{}, 16, ""},
      {{'a', 0xB0A1}, 3, "a"},  // a double-byte character is never split
      {{'a', '\n'}, 3, "a"},
      {{'a', 'b', 'c'}, 3, "ab"},
  };
  // The input gets its terminator here, since the table lists only the text, and the spare output
  // byte again guards the capacity. In the first row U+00E9 has no double-byte form and becomes a
  // space.
  for (const Case& c : cases) {
    std::vector<uint16_t> in = c.in;
    in.push_back(0);
    std::string out(c.capacity + 1, '\x7F');
    int32_t n = KrWideToDbcs(in.data(), &out[0], c.capacity);
    EXPECT_EQ(n, static_cast<int32_t>(c.out.size()));
    EXPECT_EQ(out[n], 0);
    EXPECT_EQ(out[c.capacity], '\x7F');
    EXPECT_EQ(out.substr(0, n), c.out);
  }
  char untouched[2] = {'q', 'q'};
  // Unlike KrDbcsToWide, a null source leaves the output untouched, so the caller can't count on a
  // terminator here.
  EXPECT_EQ(KrWideToDbcs(nullptr, untouched, 2), 0);
  EXPECT_EQ(untouched[0], 'q');
}

TEST(KrText16, CopyCatAndLengths) {
  const uint16_t abc[] = {'a', 'b', 'c', 0};
  uint16_t buf[6] = {0x7777, 0x7777, 0x7777, 0x7777, 0x7777, 0x7777};
  EXPECT_EQ(KrWcsCopy(buf, abc, 6), 3);
  EXPECT_EQ(W(buf), (std::vector<uint16_t>{'a', 'b', 'c'}));
  // Three units are in place and the capacity is 6, so only two more fit before the terminator.
  KrWcsCat(buf, abc, 6);
  EXPECT_EQ(W(buf), (std::vector<uint16_t>{'a', 'b', 'c', 'a', 'b'}));
  KrWcsCat(buf, abc, 6);  // already full: unchanged, still terminated
  EXPECT_EQ(KrWcsLen(buf), 5);
  EXPECT_EQ(KrWcsCopy(buf, abc, 2), 1);
  EXPECT_EQ(KrWcsCopy(buf, nullptr, 6), 0);
  EXPECT_EQ(buf[0], 0);
  // The bytes are widened with their sign: 0x80 becomes 0xFF80, not 0x0080. The buffer was emptied
  // just before, so the text starts at its front.
  KrWcsCatBytes(buf, "A\x80\xFF", 6);
  EXPECT_EQ(W(buf), (std::vector<uint16_t>{'A', 0xFF80, 0xFFFF}));
  uint16_t full[3] = {'x', 'y', 'z'};  // no terminator within the capacity
  // With no terminator within the capacity there is no end to append at; the last slot is
  // overwritten with zero, and the 'z' is lost.
  KrWcsCat(full, abc, 3);
  EXPECT_EQ(full[2], 0);
  EXPECT_EQ(KrWcsLen(nullptr), 0);
  const uint8_t odd[] = {0xEE, 'a', 0, 'b', 0, 0, 0};  // starts at an odd address
  // The length is in units, not bytes: two byte pairs come before the pair of zeros.
  EXPECT_EQ(KrWcsLenBytes(odd + 1), 2);
  uint16_t mixed[] = {'A', 0xC0, 0xC4, 0x1EA0, 0};
  // This lowering has a table of its own: 0xC4 stays as it is and U+1EA0 becomes U+1EA1, while
  // KrChar::lower leaves U+1EA0 alone.
  KrWcsLower(mixed);
  EXPECT_EQ(W(mixed), (std::vector<uint16_t>{'a', 0xE0, 0xC4, 0x1EA1}));
  EXPECT_TRUE(KrIsGraphicAscii('!'));
  EXPECT_TRUE(KrIsGraphicAscii(0x7F));
  EXPECT_FALSE(KrIsGraphicAscii(' '));
  EXPECT_EQ(IdentityU32(0xDEADBEEF), 0xDEADBEEFu);
}

TEST(KrText16, BytesLittleEndian) {
  const uint16_t text[] = {0x4E00, 'a', 0};
  uint8_t out[8];
  // The filler shows which bytes were written; a zeroed buffer would hide a missing terminator.
  std::memset(out, 0xAA, sizeof out);
  EXPECT_EQ(WideToBytesLE(text, out, 8), 2);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 6), (std::vector<uint8_t>{0x00, 0x4E, 'a', 0, 0, 0}));
  std::memset(out, 0xAA, sizeof out);
  // The capacity is in bytes: two units and the terminator need 6, so with 5 only one unit is
  // written and the fifth byte stays untouched.
  EXPECT_EQ(WideToBytesLE(text, out, 5), 1);  // room for one unit and the terminator
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[3], 0);
  EXPECT_EQ(out[4], 0xAA);
}

// These conversions create strings, so they need the engine heap that the plain tests above do
// without.
class KrText16String : public KrTestHeap {};

TEST_F(KrText16String, ConversionsWithKrString) {
  const uint16_t five[] = {'a', 'b', 'c', 'd', 'e', 0};
  // The caller owns the returned string and must delete it before TearDown counts the heap bytes.
  KrString* s = KrStringFromWide(five, 3);
  EXPECT_EQ(*s, "abc");
  delete s;
  s = KrStringFromWide(five, 0);
  EXPECT_TRUE(s->isEmpty());
  delete s;
  // The count is only an upper limit; the zero after "abcde" ends the copy long before 99.
  s = KrStringFromWide(five, 99);
  EXPECT_EQ(*s, "abcde");
  delete s;

  KrString text;
  const uint16_t withZero[] = {'x', 'y', 0, 'z'};
  // The count is explicit, so the string really holds four units, including the zero that stops
  // KrStringToWide below.
  text.setUnicodeCodes(withZero, 4);
  uint16_t out[8];
  EXPECT_EQ(KrStringToWide(text, out, 8), 2);  // stops at the zero unit
  EXPECT_EQ(W(out), (std::vector<uint16_t>{'x', 'y'}));
  EXPECT_EQ(KrStringToWide(KrString("hello"), out, 3), 2);
  EXPECT_EQ(W(out), (std::vector<uint16_t>{'h', 'e'}));
  EXPECT_EQ(KrStringToWide(KrString("hello"), nullptr, 3), 0);

  KrString runs("aaab\xE9\xE9");
  struct Case {
    // The run is counted from the index onward, so index 1 of "aaa" gives 2. The pair of 0xE9
    // units still gives 1, and so does an index outside the text.
    int32_t index, run;
  } cases[] = {{0, 3}, {1, 2}, {3, 1}, {4, 1}, {6, 1}, {-1, 1}};
  for (const Case& c : cases) EXPECT_EQ(KrStringRunLength(runs, c.index), c.run) << c.index;
}

// ---- date fields -------------------------------------------------------------

struct FakeTime {
  // Holds what the clock callback hands out, so the month runs from 0 to 11, and weekday 0 is
  // Sunday.
  int year, month, day, weekday, hour, minute, second;
};
// Global because the clock's callbacks are plain functions with no argument through which a test
// could pass its time.
FakeTime g_now;
bool g_known = true;

bool fakeLocalTime(int* year, int* month, int* day, int* weekday, int* hour, int* minute,
                   int* second) {
  // Reports failure before any output is written, so the caller's variables keep their values.
  if (!g_known) return false;
  *year = g_now.year;
  *month = g_now.month;
  *day = g_now.day;
  *weekday = g_now.weekday;
  *hour = g_now.hour;
  *minute = g_now.minute;
  *second = g_now.second;
  return true;
}

uint32_t fakeTicks() { return 0; }

class KrDateFormatTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    // Static, because the clock is installed by address and has to outlive this function, up to
    // the reset in TearDown.
    static const BClock clock = {fakeTicks, fakeLocalTime};
    BSetClock(&clock);
    g_known = true;
  }
  void TearDown() override {
    // Removes the fake clock so that later tests do not run on the fixed time.
    BSetClock(nullptr);
    KrTestHeap::TearDown();
  }

  // Month 1-12 here; BGetSystemTime reports 0-11.
  static void at(int year, int month, int day, int weekday, int hour, int minute, int second) {
    g_now = {year, month - 1, day, weekday, hour, minute, second};
  }

  static std::u16string format(int32_t index, int32_t language) {
    // Starts with text in it, so a result that was appended to instead of replaced would show up
    // in every comparison.
    KrString result("stale");
    KrString& same = FormatCurrentDate(result, index, language);
    EXPECT_EQ(&same, &result);
    std::u16string out;
    for (int32_t i = 0; i < result.length(); ++i) out += static_cast<char16_t>(result.at(i).ucs);
    return out;
  }
};

TEST_F(KrDateFormatTest, EnglishPatterns) {
  // Single-digit month, day and minute show which patterns pad: number 5 gives 03-05 where number
  // 0 gives 3/5, and 15:07 stands against 3:7 PM.
  at(2012, 3, 5, 1, 15, 7, 9);  // Monday 5 March 2012, 15:07:09
  struct Case {
    int32_t index;
    const char16_t* out;
  } cases[] = {
      {0, u"3/5/2012"},
      {1, u"Monday, March 5, 2012"},
      {2, u"Monday, March 5, 2012 AD"},
      {3, u"March 5, 2012"},
      {4, u"3/5/12"},
      {5, u"2012-03-05"},
      {6, u"5-Mar-12"},
      {7, u"5.3.2012"},
      {8, u"Mar. 5, 12"},
      {9, u"5 March 2012"},
      {10, u"March 12"},
      {11, u"Mar-12"},
      {12, u"3/5/2012 3:7 PM"},
      {13, u"3/5/2012 3:7:9 PM"},
      {14, u"3:7 PM"},
      {15, u"3:7:9 PM"},
      {16, u"15:07"},
      {17, u"15:07:09"},
      {99, u"15:07:09"},  // past the last pattern: the last one
  };
  for (const Case& c : cases) EXPECT_EQ(format(c.index, kKrDateEnglish), c.out) << c.index;
}

TEST_F(KrDateFormatTest, KoreanPatternsAndHours) {
  at(2012, 3, 5, 1, 9, 5, 3);
  EXPECT_EQ(format(13, kKrDateKorean), u"09시 05분");
  EXPECT_EQ(format(14, kKrDateKorean), u"09시 05분 03초");
  EXPECT_EQ(format(1, kKrDateKorean), u"2012년 3월 5일 월요일");
  EXPECT_EQ(format(2, kKrDateKorean), u"2012년 3월 5일 (월)");
  EXPECT_EQ(format(4, kKrDateKorean), u"서기 2012년 3월 5일");
  EXPECT_EQ(format(7, kKrDateKorean), u"120305");
  EXPECT_EQ(format(99, kKrDateKorean), u"09시 05분 03초");
  struct Case {
    // The twelve-hour rule: 12 stays 12 and is afternoon, 15 becomes 3, but midnight is written as
    // 0, not 12.
    int hour, minute;
    const char16_t* out;
  } hours[] = {
      {11, 30, u"오전 11시 30분"}, {12, 0, u"오후 12시 0분"},   {15, 7, u"오후 3시 7분"},
      {0, 0, u"오전 0시 0분"},     {23, 59, u"오후 11시 59분"},
  };
  for (const Case& c : hours) {
    at(2012, 3, 5, 1, c.hour, c.minute, 0);
    EXPECT_EQ(format(11, kKrDateKorean), c.out) << c.hour << ":" << c.minute;
  }
}

TEST_F(KrDateFormatTest, ChineseCharacterPatterns) {
  at(2024, 12, 31, 2, 18, 4, 0);  // Tuesday
  EXPECT_EQ(format(1, kKrDateHanja), u"2024年 12月 31日 火曜日");
  EXPECT_EQ(format(2, kKrDateHanja), u"2024年 12月 31日 (火)");
  EXPECT_EQ(format(4, kKrDateHanja), u"西紀 2024年 12月 31日");
  EXPECT_EQ(format(10, kKrDateHanja), u"2024年 12月 31日 午後 6時 4分 0秒");
  EXPECT_EQ(format(6, kKrDateHanja), u"2024/12/31");
  EXPECT_EQ(format(50, kKrDateHanja), u"18時 04分 00秒");
  // A second date covers the morning word, the Sunday end of the weekday names and a month without
  // padding.
  at(2024, 1, 7, 0, 6, 0, 0);  // Sunday morning
  EXPECT_EQ(format(12, kKrDateHanja), u"午前 6時 0分 0秒");
  EXPECT_EQ(format(1, kKrDateHanja), u"2024年 1月 7日 日曜日");
}

TEST_F(KrDateFormatTest, OtherLanguagesGiveAnEmptyResult) {
  at(2012, 3, 5, 1, 9, 5, 3);
  // Index 0 is valid in the other languages, so the empty result comes from the language alone;
  // the old text is cleared, not kept.
  EXPECT_EQ(format(0, 3), u"");
  EXPECT_EQ(format(0, -1), u"");
  EXPECT_EQ(format(-4, kKrDateEnglish), u"3/5/2012");  // a negative index takes the first
}

}  // namespace
