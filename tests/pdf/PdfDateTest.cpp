// PDF date strings and file-specification names.
#include <gtest/gtest.h>

#include <cstring>

#include "PdfTestPdf.h"
#include "common/KrTestHeap.h"
#include "pdf/base/PdfDate.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfString.h"
#include "pdf/parse/PdfXRef.h"

namespace {

using PdfDateTest = KrTestHeap;

// Runs every row through PdfParseDate. Expected values are the digit groups as written: a missing
// time is 0, and a missing zone is a zero byte.
TEST_F(PdfDateTest, ParsesDates) {
  struct Case {
    const char* text;
    bool ok;
    int y, mo, d, h, mi, s;
    // For "D:191000102030405" the first reading takes 1910, 00, 10, 20, 30, 40 and leaves '5' in
    // the zone's place, hence the '5' expected beside the year 2000.
    char tz;
    int tzh, tzm;
  } cases[] = {
      {"D:20240131", true, 2024, 1, 31, 0, 0, 0, 0, 0, 0},
      {"D:199912312359", true, 1999, 12, 31, 23, 59, 0, 0, 0, 0},
      {"D:20010203040506+05'30'", true, 2001, 2, 3, 4, 5, 6, '+', 5, 30},
      {"D:20010203040506Z", true, 2001, 2, 3, 4, 5, 6, 'Z', 0, 0},
      {"20010203", true, 2001, 2, 3, 0, 0, 0, 0, 0, 0},
      // Year 2000 written as "19" + "100" (the first reading's zone byte stays).
      {"D:191000102030405", true, 2000, 1, 2, 3, 4, 5, '5', 0, 0},
      // Too short to be read again.
      {"D:1910001020304", true, 1910, 0, 10, 20, 30, 4, 0, 0, 0},
      {"D:191000102030X05", false, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"D:0000", false, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"Dx2024", false, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"D:abc", false, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"D", false, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"", false, 0, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Starting values no row expects, so a field that a successful parse leaves unwritten shows up
    // as a mismatch.
    int32_t y = -1, mo = -1, d = -1, h = -1, mi = -1, s = -1, tzh = -1, tzm = -1;
    char tz = 1;
    bool ok = PdfParseDate(c.text, &y, &mo, &d, &h, &mi, &s, &tz, &tzh, &tzm);
    EXPECT_EQ(ok, c.ok) << c.text;
    // The zeros in the failing rows are fillers; for those rows just the return value counts.
    if (!ok || !c.ok) continue;
    EXPECT_EQ(y, c.y) << c.text;
    EXPECT_EQ(mo, c.mo) << c.text;
    EXPECT_EQ(d, c.d) << c.text;
    EXPECT_EQ(h, c.h) << c.text;
    EXPECT_EQ(mi, c.mi) << c.text;
    EXPECT_EQ(s, c.s) << c.text;
    EXPECT_EQ(tz, c.tz) << c.text;
    EXPECT_EQ(tzh, c.tzh) << c.text;
    EXPECT_EQ(tzm, c.tzm) << c.text;
  }
  // With the text null, the call has to return false without writing through the outputs, which
  // are null as well.
  EXPECT_FALSE(PdfParseDate(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr));
}

TEST_F(PdfDateTest, MakesAndConvertsDates) {
  time_t t = 946684800;  // 2000-01-01 00:00:00 UTC
  PdfString* s = PdfMakeDateString(&t);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->getCString(), "D:20000101000000");
  // Read back as local time: the same fields.
  time_t back = PdfDateToTime(s);
  // The string carries no zone, so reading it as local time may shift the instant away from t. The
  // calendar fields are compared instead of the two time values; tm_year counts from 1900.
  struct tm parts;
  ASSERT_NE(localtime_r(&back, &parts), nullptr);
  EXPECT_EQ(parts.tm_year, 100);
  EXPECT_EQ(parts.tm_mday, 1);
  delete s;
  PdfString* now = PdfMakeDateString(nullptr);
  ASSERT_NE(now, nullptr);
  // "D:" and 14 digits. The text itself depends on the clock, so only its length can be checked.
  EXPECT_EQ(now->getLength(), 16);
  delete now;
  PdfString bad("garbage");
  EXPECT_EQ(PdfDateToTime(&bad), static_cast<time_t>(-1));
}

// Objects are numbered from 1 in the order they are added. Object 2 has its /UF reference followed
// and preferred to /F, 3 is itself a string, 4 has a number where /F should name a file, and 5 and
// 1 offer no name.
TEST_F(PdfDateTest, FileSpecNames) {
  PdfTestFile f;
  f.add("<< /Type /Catalog >>");
  f.add("<< /F (plain.pdf) /UF 3 0 R >>");
  f.add("(unicode.pdf)");
  f.add("<< /Unix (unix.pdf) /F 7 >>");
  f.add("<< /F 7 >>");
  f.finish();
  PdfMemStream* str = PdfTestStream(f.bytes);
  PdfXRef* xref = new PdfXRef(str);
  struct {
    int num;
    const char* name;
  } cases[] = {{2, "unicode.pdf"}, {3, "unicode.pdf"}, {4, "unix.pdf"}, {5, nullptr}, {1, nullptr}};
  for (const auto& c : cases) {
    PdfObject spec, name;
    xref->fetch(c.num, 0, &spec);
    bool ok = PdfGetFileSpecName(&spec, &name);
    EXPECT_EQ(ok, c.name != nullptr) << c.num;
    if (ok) {
      ASSERT_TRUE(name.isString());
      EXPECT_STREQ(name.string->getCString(), c.name);
    } else {
      // On failure the result must be a null object, not the number found under /F.
      EXPECT_TRUE(name.isNull());
    }
    name.free();
    spec.free();
  }
  // The xref reads from the stream but does not delete it, so it goes first and the stream after
  // it.
  delete xref;
  delete str;
}

}  // namespace
