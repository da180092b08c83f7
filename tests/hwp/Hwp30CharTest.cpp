// HWP 3.0 character codes to UTF-16: a table of codes with their expected
// characters, agreement with the system's Johab and EUC-KR converters over
// every syllable, symbol and Hanja both define, and the mixed 8-bit fields.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <string>

#include "common/context/KrHeap.h"
#include "hwp/Hwp30Char.h"
#include "tests/common/KrTestHeap.h"

namespace {

TEST(Hwp30Char, CodesGiveTheirCharacters) {
  struct Case {
    uint16_t code, unicode;
  } cases[] = {
      {0x0041, 0x0041}, {0x007F, 0x3441}, {0x0085, 0x00B7}, {0x0081, 0x201C}, {0x00E9, 0x00E9},
      // Johab syllables, the invalid final, the filled jamo and a doubled initial.
      {0x8861, 0xAC00}, {0x8862, 0xAC01}, {0xD3BD, 0xD7A3}, {0x8860, 0x25A1}, {0x8441, 0x3164},
      {0x8841, 0x3131}, {0xB0A1, 0xC330}, {0x9061, 0xB098}, {0x9065, 0xB09C},
      // Archaic and compatibility jamo the format adds.
      {0x8000, 0x3131}, {0x801E, 0x3172}, {0x8621, 0x3189}, {0x87E1, 0x318E}, {0xD441, 0x3173},
      {0xFC41, 0x3185}, {0x840A, 0x25A1}, {0xD3C5, 0xD55C},
      // Symbol rows, with their exceptions, Greek and Cyrillic.
      {0x3400, 0x3000}, {0x34C1, 0xFF01}, {0x3521, 0x3131}, {0x3761, 0x0410}, {0x35B2, 0x03A3},
      {0x35B8, 0x03A9}, {0x35D2, 0x03C3}, {0x3554, 0x3164}, {0x34FC, 0xFF3C}, {0x351E, 0xFF5E},
      {0x34A6, 0x20AC}, {0x34A7, 0x3441}, {0x345F, 0x0020}, {0x34C0, 0x3441}, {0x3420, 0x00F7},
      // Hanja: the first, the last and past the last.
      {0x4000, 0x4F3D}, {0x5317, 0x8A70}, {0x5318, 0x3441},
      // Kana, circled digits, shapes and single codes.
      {0x1F01, 0x3041}, {0x1F61, 0x30A1}, {0x2E41, 0x2460}, {0x2F16, 0x25CF}, {0x2F09, 0x3441},
      {0x3064, 0x20A9}, {0x37C1, 0xAE00}, {0x3C19, 0x3441}, {0xE000, 0x3441}, {0xFFFF, 0x3441},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HwpCharToUnicode(c.code), c.unicode) << std::hex << c.code;
  }
}

// The character iconv gives for two bytes in `charset`, or 0.
uint16_t Iconv(iconv_t cd, uint8_t hi, uint8_t lo) {
  char in[2] = {static_cast<char>(hi), static_cast<char>(lo)};
  char out[8];
  char* ip = in;
  char* op = out;
  size_t il = 2, ol = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || ol != 6) return 0;
  uint16_t u;
  std::memcpy(&u, out, 2);
  return u;
}

TEST(Hwp30Char, AgreesWithTheSystemConverters) {
  iconv_t johab = iconv_open("UTF-16LE", "JOHAB");
  iconv_t euckr = iconv_open("UTF-16LE", "EUC-KR");
  if (johab == reinterpret_cast<iconv_t>(-1) || euckr == reinterpret_cast<iconv_t>(-1)) {
    GTEST_SKIP() << "no Johab or EUC-KR converter";
  }
  int32_t syllables = 0;
  for (uint32_t code = 0x8861; code <= 0xD3BD; ++code) {
    const uint16_t want = Iconv(johab, static_cast<uint8_t>(code >> 8), code & 0xFF);
    if (want < 0xAC00 || want > 0xD7A3) continue;
    ASSERT_EQ(HwpCharToUnicode(static_cast<uint16_t>(code)), want) << std::hex << code;
    ++syllables;
  }
  EXPECT_EQ(syllables, 11172);
  // Symbol rows 1 to 9 and Cyrillic (row 12) against KS X 1001, leaving out
  // the cells the format gives other characters.
  for (uint32_t r = 1; r <= 10; ++r) {
    for (uint32_t c = 1; c <= 94; ++c) {
      const uint16_t code = static_cast<uint16_t>(0x3400 + (r - 1) * 96 + c);
      if (code == 0x345F || code == 0x3460 || code == 0x34A7 || code == 0x34FC ||
          code == 0x351E || code == 0x3554 || code == 0x36A5 || code == 0x36A7 || code == 0x34A6)
        continue;
      // The postal mark of row 2, cell 72 came with a later edition of the
      // standard than the table the format follows.
      if (code == 0x34A8) continue;
      const uint16_t want = Iconv(euckr, static_cast<uint8_t>(0xA0 + (r <= 9 ? r : 12)),
                                  static_cast<uint8_t>(0xA0 + c));
      EXPECT_EQ(HwpCharToUnicode(code), want != 0 ? want : kHwp30NoChar) << std::hex << code;
    }
  }
  for (uint32_t i = 0; i < 4888; ++i) {
    const uint16_t want = Iconv(euckr, static_cast<uint8_t>(0xCA + i / 94),
                                static_cast<uint8_t>(0xA1 + i % 94));
    ASSERT_EQ(HwpCharToUnicode(static_cast<uint16_t>(0x4000 + i)), want) << i;
  }
  iconv_close(johab);
  iconv_close(euckr);
}

class Hwp30CharHeap : public KrTestHeap {};

TEST_F(Hwp30CharHeap, StringsOfCodesAndMixedFields) {
  const uint8_t codes[] = {0x61, 0x88, 0x41, 0x00};
  uint16_t* s = HwpReadString(codes, 0, 2);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s[0], 0xAC00);
  EXPECT_EQ(s[1], 0x0041);
  EXPECT_EQ(s[2], 0);
  KrFree(s);
  s = HwpReadString(codes, 0, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s[0], 0);
  KrFree(s);

  struct Case {
    const char* what;
    std::string bytes;
    size_t off, max;
    std::u16string want;
  } cases[] = {
      {"letter, syllable, end", std::string("\x41\xB0\xA1\x00zz", 6), 0, 6, u"A\uC330"},
      {"cut by the field size", std::string("ABCDEF", 6), 0, 4, u"ABCD"},
      {"a lead byte at the end", std::string("A\xB0", 2), 0, 2, u"A\u00B0"},
      {"single bytes only (second byte 0)", std::string("\xB0\x00\xB0\xA1", 4), 2, 2,
       u"\u00B0\u00A1"},
      {"from an offset", std::string("xx\x88\x61", 4), 2, 2, u"\uAC00"},
  };
  for (const Case& c : cases) {
    const auto* b = reinterpret_cast<const uint8_t*>(c.bytes.data());
    EXPECT_EQ(HwpDecodeString(b, c.bytes.size(), c.off, c.max), c.want) << c.what;
  }
  // At most 256 characters.
  const std::string longField(600, 'a');
  EXPECT_EQ(HwpDecodeString(reinterpret_cast<const uint8_t*>(longField.data()), 600, 0, 600)
                .size(),
            256u);
}

}  // namespace
