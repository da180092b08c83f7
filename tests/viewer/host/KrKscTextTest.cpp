// KS X 1001 conversions: characters up to U+00A0 pass unchanged, Hangul
// takes two bytes, what does not convert becomes U+25A1 (the byte 0xA1 in
// a byte string), strings convert both ways and a lead byte at the end of
// the count stands alone.
#include <gtest/gtest.h>

#include <string>

#include "common/context/KrHeap.h"
#include "common/text/KrString.h"
#include "common/KrTestHeap.h"
#include "platform/KrIcuConverters.h"
#include "common/text/KrKscText.h"

namespace {

class KrKscTextTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    if (loadUCNVlib() != 1) GTEST_SKIP() << "no ICU converters";
  }
  static KrString str(const char16_t* s) {
    std::u16string u(s);
    return KrString(reinterpret_cast<const KrChar*>(u.data()), static_cast<uint32_t>(u.size()));
  }
};

TEST_F(KrKscTextTest, Characters) {
  EXPECT_EQ(KrUnicodeToKsc(0x41), 0x41);
  EXPECT_EQ(KrUnicodeToKsc(0xA0), 0xA0);
  EXPECT_EQ(KrUnicodeToKsc(0xD55C), 0xC7D1);  // 한
  EXPECT_EQ(KrKscToUnicode(0xC7D1), 0xD55C);
  EXPECT_EQ(KrKscToUnicode(0xA0), 0xA0);
  // Bytes and units the code page has no character for.
  for (int32_t code : {0x8120, 0xC9FF, 0xA2E8}) {
    EXPECT_EQ(KrKscToUnicode(code), kKrKscReplacement) << code;
  }
  EXPECT_EQ(KrUnicodeToKsc(0x0E01), kKrKscReplacement);
  EXPECT_EQ(KrUnicodeToKsc('?'), '?');
  EXPECT_EQ(KrUnicodeToKsc(0x20AC), 0xA2E6);
  EXPECT_EQ(KrUnicodeToKsc16(0xAE00), 0xB1DB);
  EXPECT_EQ(KrKscToUnicode(KrUnicodeToKsc(0xAE00)), 0xAE00);  // 글
}

TEST_F(KrKscTextTest, StringsBothWays) {
  int32_t length = 0;
  char* bytes = KrStringToKsc(str(u"\uD55C\uAE00"), &length);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(length, 5) << "2n + 1, not shrunk";
  EXPECT_EQ(std::string(bytes), "\xC7\xD1\xB1\xDB");
  KrString back;
  ConvertKscToUnicodeString(back, bytes, length - 1);
  EXPECT_TRUE(back == str(u"\uD55C\uAE00"));
  KrFree(bytes);

  bytes = KrStringToKscCopy(str(u"a\uD55Cb"), &length);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(length, 5);
  EXPECT_EQ(std::string(bytes),
            "a\xC7\xD1"
            "b");
  KrFree(bytes);

  bytes = KrStringToKsc(KrString(), &length);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(length, 1);
  EXPECT_EQ(bytes[0], 0);
  KrFree(bytes);

  // A character KS X 1001 lacks (Thai ko kai) is the one byte 0xA1, as a
  // NUL is.
  bytes = KrStringToKsc(str(u"a\u0E01b"), &length);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(bytes), "a\xA1"
                                "b");
  EXPECT_EQ(length, 4);
  KrFree(bytes);

  // A lead byte in the last counted place is not paired with what follows.
  ConvertKscToUnicodeString(back, "x\xC7\xD1", 2);
  EXPECT_EQ(back.length(), 2);
  EXPECT_EQ(back.at(1).ucs, 0xC7);
}

TEST_F(KrKscTextTest, CStrings) {
  uint16_t out[16];
  EXPECT_EQ(ConvertUtf8ToUnicode("\xED\x95\x9C", out, 16), 1);
  EXPECT_EQ(out[0], 0xD55C);
  EXPECT_EQ(ConvertLocalToUnicode("\xC7\xD1", out, 16), 1);
  EXPECT_EQ(out[0], 0xD55C);
  EXPECT_EQ(ConvertUtf8ToUnicode(nullptr, out, 16), 0);
  EXPECT_EQ(ConvertUtf8ToUnicode("x", out, 0), 0);
}

}  // namespace
