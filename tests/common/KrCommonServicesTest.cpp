// Numbers, units, text helpers, the status word, bitmap sizes, UTF-8 and
// code-page conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "KrTestHeap.h"
#include "KrTextTestSupport.h"
#include "common/arrays/KrArray.h"
#include "common/arrays/KrArrayHelpers.h"
#include "common/geometry/KrBitmap.h"
#include "common/text/KrCString.h"
#include "common/text/KrCharType.h"
#include "common/text/KrCodePage.h"
#include "common/geometry/KrGeometryHelpers.h"
#include "common/geometry/KrMath.h"
#include "common/context/KrSetErrorCode.h"
#include "common/services/KrUnits.h"
#include "common/text/KrUtf8.h"
#include "common/text/KrWideString.h"
#include "platform/KrIcuConverters.h"

namespace {

using krtext::readCorpus;
using krtext::units;

// ---- rounding and units ------------------------------------------------------

TEST(KrRounding, HalvesGoAwayFromZero) {
  // KrRound goes to the nearest integer, and a half moves away from zero: 2.5 gives 3 and -2.5
  // gives -3. Values beyond the int32_t range stick at its ends, so 1e20 answers INT32_MAX.
  struct Case {
    float in;
    int32_t out;
  } cases[] = {{2.5f, 3},      {-2.5f, -3}, {0.5f, 1}, {-0.5f, -1},        {2.4999f, 2},
               {-2.4999f, -2}, {1.5f, 2},   {0.0f, 0}, {1e20f, INT32_MAX}, {-1e20f, INT32_MIN}};
  for (const Case& c : cases) EXPECT_EQ(KrRound(c.in), c.out) << c.in;
  // NaN compares false with everything, so range checks alone would let it through to an undefined
  // cast; the answer is fixed at 0.
  EXPECT_EQ(KrRound(std::numeric_limits<float>::quiet_NaN()), 0);
  // KrRoundBias only adds the half and leaves truncation to the caller. Zero takes the negative
  // half, which still truncates to 0.
  EXPECT_DOUBLE_EQ(KrRoundBias(1.2), 1.7);
  EXPECT_DOUBLE_EQ(KrRoundBias(-1.2), -1.7);
  EXPECT_DOUBLE_EQ(KrRoundBias(0), -0.5);
}

// The half is added without regard to sign, so negative ties move towards zero, unlike KrRound.
// For 7/2: 70 / 2 = 35, plus 5 is 40, giving 4. For -7/2: -35 plus 5 is -30, giving -3. A zero
// divisor answers 0.
TEST(KrRounding, DivRoundAddsFiveTenthsThenTruncates) {
  // (value * 10 / divisor + 5) / 10, truncated toward zero.
  struct Case {
    int32_t value, divisor, out;
  } cases[] = {{7, 2, 4}, {6, 4, 2}, {5, 4, 1}, {-7, 2, -3}, {1, 3, 0}, {2, 3, 1}, {9, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(KrDivRoundF(c.value, c.divisor), c.out) << c.value << "/" << c.divisor;
    EXPECT_EQ(KrDivRoundD(c.value, c.divisor), c.out) << c.value << "/" << c.divisor;
  }
}

TEST(KrRounding, MulDivFamiliesAndZeroDivisors) {
  // These functions round halves away from zero on both sides: 1 * 3 / 2 is 1.5 and gives 2, and
  // -1.5 gives -2. KrDivRoundF would turn -3/2 into -1, so the two families cannot be swapped for
  // negative input.
  EXPECT_EQ(KrMulDiv(1, 3, 2), 2);
  EXPECT_EQ(KrMulDiv(-1, 3, 2), -2);
  EXPECT_EQ(KrMulDiv(1, 1, 3), 0);
  EXPECT_EQ(KrMulDiv(2000000000, 2000000000, 1), INT32_MAX);  // saturates
  EXPECT_EQ(KrMulDiv(7, 7, 0), 0);
  // The quotient passes through single precision before it is rounded.
  EXPECT_EQ(KrMulDiv(1004999999, 1, 10000000), 101);
  // The exact quotient is 100.4999999 in size, but floats near 100 are about 0.0000076 apart, so
  // it becomes 100.5 and rounds to 101. The next value, 100.499, is far enough from the half to
  // stay at 100.
  EXPECT_EQ(KrMulDiv(-1004999999, 1, 10000000), -101);
  EXPECT_EQ(KrMulDiv(1004990000, 1, 10000000), 100);
  EXPECT_EQ(KrMulDivF(5, 3, 2), 8);  // 7.5
  EXPECT_EQ(KrMulDivF(-5, 3, 2), -8);
  EXPECT_EQ(KrMulDivF(5, 3, 0), 0);
  // The double form returns a double but still rounds to a whole number: 1.5 gives 2.0.
  EXPECT_DOUBLE_EQ(KrMulDivD(1, 3, 2), 2.0);
  EXPECT_DOUBLE_EQ(KrMulDivD(-1, 3, 2), -2.0);
  EXPECT_DOUBLE_EQ(KrMulDivD(1, 3, 0), 0.0);
}

TEST(KrUnitsTest, TwipsToPixelsAndBack) {
  // Pixels are length * dpi * zoom / (1440 * 10000), where zoom 10000 means 100 %. The second row
  // is 1440 * 200 * 5000 / 14400000 = 100. The third is 72 * 100000 / 14400000 = 0.5, which
  // becomes 1. A zero dpi or zoom simply gives 0 here, as both are factors.
  struct Case {
    int32_t length, dpi, zoom, pixels;
  } cases[] = {
      {1440, 96, 10000, 96},   // one inch at 100 %
      {1440, 200, 5000, 100},  // half zoom
      {1, 72, 100000, 1},      // exactly 0.5 px rounds away from zero
      {-1, 72, 100000, -1},   {1440, 0, 10000, 0}, {1440, 96, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KrLogToPixel(c.length, c.dpi, c.zoom), c.pixels)
        << c.length << " twips at " << c.dpi << " dpi, zoom " << c.zoom;
  }
  EXPECT_EQ(KrLogToPixelEx(1, 72, true, 100000), 0);  // float form truncates
  EXPECT_EQ(KrLogToPixelEx(1, 72, false, 100000), 1);
  EXPECT_EQ(KrLogToPixelEx(-1, 72, true, 100000), 0);
  // In this direction dpi and zoom are divisors: 96 * 1440 * 10000 / (96 * 10000) = 1440.
  EXPECT_EQ(KrPixelToLog(96, 96, 10000), 1440);
  // Zero divisors answer 0 instead of dividing by zero.
  EXPECT_EQ(KrPixelToLog(96, 0, 10000), 0);
  EXPECT_EQ(KrPixelToLog(96, 96, 0), 0);
}

TEST(KrUnitsTest, ScreenAndResolutionFieldsOfTheContext) {
  // The current context is shared by all code that calls KrGetContext, so it is saved here and put
  // back at the end; otherwise later tests would run with the pointer this test leaves behind.
  KrEngineContext* previous = KrGetContext();
  KrSetContext(nullptr);
  EXPECT_EQ(KrGetScreenWidthPx(), 0);
  EXPECT_EQ(KrGetEngineSetting(), 0);
  KrSetEngineSetting(300);  // no context: nothing happens
  {
    KrEngineContext ctx;
    KrSetContext(&ctx);
    EXPECT_EQ(KrGetEngineSetting(), 200);
    EXPECT_EQ(KrGetDeviceDpi(), 200);
    // Quarter turns swap the two sides and a half turn keeps them. With a 480 by 800 screen, the
    // width at 90 degrees is 800 and the height at 270 degrees is 480.
    ctx.m_nCurScreenWidth = 480;
    ctx.m_nCurScreenHeight = 800;
    EXPECT_EQ(KrGetRotatedScreenWidth(0), 480);
    EXPECT_EQ(KrGetRotatedScreenHeight(180), 800);
    EXPECT_EQ(KrGetRotatedScreenWidth(90), 800);
    EXPECT_EQ(KrGetRotatedScreenHeight(270), 480);
    // Zero and negative settings are ignored, so the default of 200 survives both calls.
    // KrSetDeviceDpi below writes a separate field: 160 there leaves the engine setting at 300.
    KrSetEngineSetting(0);
    KrSetEngineSetting(-5);
    EXPECT_EQ(KrGetEngineSetting(), 200);
    KrSetEngineSetting(300);
    KrSetDeviceDpi(160);
    EXPECT_EQ(KrGetEngineSetting(), 300);
    EXPECT_EQ(KrGetDeviceDpi(), 160);
    // The context is a local of this block, so the current pointer is cleared while the object
    // still exists.
    KrSetContext(nullptr);
  }
  KrSetContext(previous);
}

TEST(KrMathTest, AnglesAndTrigonometry) {
  // Angles from -5760 to 5760, both ends included, come back unchanged; others are reduced to the
  // remainder, which keeps its sign. So 5760 stays while 5761 gives 1, and -11525 gives -5.
  // INT32_MIN has no positive int32_t counterpart, so the expected value, -128, is worked out in
  // 64 bits.
  struct Case {
    int32_t in, out;
  } angles[] = {{5760, 5760}, {5761, 1},    {-5761, -1}, {-5760, -5760},
                {11521, 1},   {-11525, -5}, {100, 100},  {INT32_MIN, -(2147483648LL % 5760)}};
  for (const Case& c : angles) EXPECT_EQ(KrNormalizeAngle(c.in), c.out) << c.in;
  EXPECT_NEAR(KrCos(0), 1.0, 1e-12);
  EXPECT_NEAR(KrTan(KrDegToRad(45)), 1.0, 1e-12);
  EXPECT_NEAR(KrRadToDeg(KrDegToRad(30)), 30.0, 1e-12);
  // Arguments outside -1 to 1, and NaN, answer 0 where the standard functions would return NaN. A
  // caller therefore cannot tell bad input from a true zero.
  EXPECT_EQ(KrAsin(1.5), 0);
  EXPECT_EQ(KrAcos(-1.0001), 0);
  EXPECT_EQ(KrAsin(std::nan("")), 0);
  EXPECT_NEAR(KrAsin(1), M_PI / 2, 1e-12);
  EXPECT_DOUBLE_EQ(KrPow(2, 10), 1024);
  EXPECT_DOUBLE_EQ(KrPow(2, -2), 0.25);
  EXPECT_DOUBLE_EQ(KrPow(5, 0), 1);
  // Zero to a negative power answers 0, not infinity.
  EXPECT_DOUBLE_EQ(KrPow(0, -1), 0);
  // The fixed format has 16 fraction bits and a sign: 0x00018000 is 98304 / 65536 = 1.5, and
  // 0xFFFF8000 read as signed is -32768 / 65536 = -0.5.
  EXPECT_DOUBLE_EQ(KrFixedToDouble(0x00018000), 1.5);
  EXPECT_DOUBLE_EQ(KrFixedToDouble(static_cast<int32_t>(0xFFFF8000u)), -0.5);
}

TEST(KrMathTest, ModfAndCeil) {
  // Both parts carry the sign of the input. The 4e9 row lies above the int32_t range, so the whole
  // part cannot go through a 32-bit integer. 1e50 is still split, but at 1e200 both parts come
  // back as 0, so adding them does not restore the value.
  struct Case {
    double in, ip, frac;
  } cases[] = {{3.75, 3, 0.75},       {-3.75, -3, -0.75}, {0, 0, 0},     {1e50, 1e50, 0},
               {4e9 + 0.5, 4e9, 0.5}, {1e200, 0, 0},      {-1e200, 0, 0}};
  for (const Case& c : cases) {
    // Starting at -1, a value no row expects, shows up a call that forgets to write the whole
    // part.
    double ip = -1;
    EXPECT_DOUBLE_EQ(KrModf(c.in, &ip), c.frac) << c.in;
    EXPECT_DOUBLE_EQ(ip, c.ip) << c.in;
  }
  EXPECT_DOUBLE_EQ(KrCeil(1.2), 2);
  EXPECT_DOUBLE_EQ(KrCeil(-1.2), -1);
  EXPECT_DOUBLE_EQ(KrCeil(2.0), 2);
}

TEST(KrGeometry, RotateBoundsByQuarterTurnsAndOtherAngles) {
  // The box is 100 by 40 around (50, 20). A quarter turn keeps that centre and swaps the half
  // sizes, so left and right are 50 -/+ 20 and top and bottom are 20 -/+ 50. Negative angles and
  // angles past a full turn behave like their equivalents: -90 matches 270 and 450 matches 90.
  struct Case {
    int32_t degrees;
    int32_t l, t, r, b;
  } cases[] = {
      {0, 0, 0, 100, 40},     {180, 0, 0, 100, 40},   {90, 30, -30, 70, 70},
      {270, 30, -30, 70, 70}, {-90, 30, -30, 70, 70}, {450, 30, -30, 70, 70},
  };
  for (const Case& c : cases) {
    int32_t l = 100, t = 40, r = 0, b = 0;  // reversed: normalised first
    KrRectRotateBounds(l, t, r, b, c.degrees);
    EXPECT_EQ(l, c.l) << c.degrees;
    EXPECT_EQ(t, c.t) << c.degrees;
    EXPECT_EQ(r, c.r) << c.degrees;
    EXPECT_EQ(b, c.b) << c.degrees;
    EXPECT_EQ((l + r) / 2, 50);
    EXPECT_EQ((t + b) / 2, 20);
  }
  // At 45 degrees the bounds of the square are as wide as its diagonal, 141.42. Half of that is
  // 70.71, so the edges fall at -20.71 and 120.71 and are returned as -21 and 121.
  int32_t l = 0, t = 0, r = 100, b = 100;
  KrRectRotateBounds(l, t, r, b, 45);
  EXPECT_EQ(l, -21);
  EXPECT_EQ(t, -21);
  EXPECT_EQ(r, 121);
  EXPECT_EQ(b, 121);
  // The double form also works with whole sizes: the 100.4 width comes back as a height of exactly
  // 100. Callers must not expect the fraction to survive a rotation.
  double dl = 0, dt = 0, dr = 100.4, db = 40;
  KrRectDRotateBounds(dl, dt, dr, db, 90);
  EXPECT_DOUBLE_EQ(dr - dl, 40);
  EXPECT_DOUBLE_EQ(db - dt, 100);
}

TEST(KrGeometry, BoundsAndIncludePoint) {
  // The array holds x, y pairs and the count is in points, not integers: (5, 5), (-3, 9) and (7,
  // -2).
  const int32_t pts[] = {5, 5, -3, 9, 7, -2};
  int32_t l = 0, t = 0, r = 0, b = 0;
  KrBoundsOfPoints(pts, 3, l, t, r, b);
  EXPECT_EQ(l, -3);
  EXPECT_EQ(t, -2);
  EXPECT_EQ(r, 7);
  EXPECT_EQ(b, 9);
  // The earlier contents of the four outputs play no part: one point gives a box of zero width,
  // although the variables still held the larger box.
  KrBoundsOfPoints(pts, 1, l, t, r, b);
  EXPECT_EQ(l, 5);
  EXPECT_EQ(r, 5);
  // Including a point moves only the edges it lies beyond. The box is the single point (5, 5), so
  // (10, 0) pushes right to 10 and top to 0.
  KrRectIncludePoint(l, t, r, b, 10, 0);
  EXPECT_EQ(r, 10);
  EXPECT_EQ(t, 0);
  const KrPoint points[] = {KrPoint(4, 1), KrPoint(-2, 8)};
  KrRect box = KrBoundsOfPoints(points, 2);
  EXPECT_EQ(box, KrRect(-2, 1, 4, 8));
  // With no points there is nothing to take a minimum from, so the answer is an empty rectangle.
  EXPECT_TRUE(KrBoundsOfPoints(points, 0).isEmpty());
  KrRect rect(0, 0, 100, 40);
  KrRectRotateBounds(rect, 90);
  EXPECT_EQ(rect, KrRect(30, -30, 70, 70));
  float fl = 0, ft = 0, fr = 1, fb = 1;
  KrRectFIncludePoint(fl, ft, fr, fb, -0.5f, 2.5f);
  EXPECT_FLOAT_EQ(fl, -0.5f);
  EXPECT_FLOAT_EQ(fb, 2.5f);
}

// ---- characters and numbers in text -------------------------------------------

TEST(KrCharTypeTest, LowerCasingTableIsDeliberatelyPartial) {
  // Beyond ASCII the mapped capitals are ones used in Vietnamese, such as 0xC3, 0x0110 and 0x1EA0
  // to 0x1EF8. Others stay as they are, among them 0xC4, 0xD6, 0x0100 and Cyrillic 0x0410. Code
  // that relies on these gaps would change its results if the table were completed.
  struct Case {
    uint16_t in, out;
  } cases[] = {
      {'A', 'a'},       {'Z', 'z'},       {'a', 'a'},       {0xC0, 0xE0},     {0xC3, 0xE3},
      {0xC4, 0xC4},     {0xC8, 0xE8},     {0xCB, 0xCB},     {0xCD, 0xED},     {0xD2, 0xF2},
      {0xD6, 0xD6},     {0xD9, 0xF9},     {0xDD, 0xFD},     {0xDE, 0xDE},     {0x0102, 0x0103},
      {0x0100, 0x0100}, {0x0110, 0x0111}, {0x01AF, 0x01B0}, {0x1EA0, 0x1EA1}, {0x1EA1, 0x1EA1},
      {0x1EF8, 0x1EF9}, {0x1EFA, 0x1EFA}, {0x0130, 0x0130}, {0x0410, 0x0410},
  };
  for (const Case& c : cases) EXPECT_EQ(KrToLowerW(c.in), c.out) << std::hex << c.in;
  EXPECT_EQ(KrToUpperW('q'), 'Q');
  // Upper casing is not the inverse of lower casing: 0xC0 goes down to 0xE0, but 0xE0 does not
  // come back.
  EXPECT_EQ(KrToUpperW(0xE0), 0xE0);
  // The byte version changes A to Z only. Byte 0xC0 may be half of a multi-byte character, so it
  // has to pass through untouched.
  char text[] = "AbC\xC0z";
  KrStrLowerAscii(text);
  EXPECT_STREQ(text, "abc\xC0z");
  KrStrLowerAscii(nullptr);
}

TEST(KrCharTypeTest, ClassesAreAsciiOnly) {
  EXPECT_TRUE(KrIsAlpha('q'));
  EXPECT_FALSE(KrIsAlpha(0xE9));
  EXPECT_FALSE(KrIsAlphaW(0x00E9));
  EXPECT_TRUE(KrIsAlnumW('7'));
  EXPECT_TRUE(KrIsXDigit('F'));
  EXPECT_FALSE(KrIsXDigit('g'));
  // The vertical tab counts as a space, while the no-break space 0xA0 counts only in
  // KrIsSpaceOrNbspW. A caller that wants both must pick that function.
  EXPECT_TRUE(KrIsSpaceW(0x0B));
  EXPECT_FALSE(KrIsSpaceW(0xA0));
  EXPECT_TRUE(KrIsSpaceOrNbspW(0xA0));
  EXPECT_TRUE(KrIsSpaceA('\r'));
  EXPECT_FALSE(KrIsSpaceA(0x85));
}

TEST(KrNumbersTest, AtoiSkipsToTheFirstDigit) {
  // Anything before the first digit is skipped, but a minus seen on the way still counts, even
  // when it does not touch the number: "a-b7" gives -7. Two minus signs do not cancel. Reading
  // stops at the first non-digit after the number, and 2147483648 wraps round to INT32_MIN instead
  // of saturating.
  struct Case {
    const char* in;
    int32_t out;
  } cases[] = {{"-12", -12},
               {"x5", 5},
               {"a-b7", -7},
               {"12ab34", 12},
               {"", 0},
               {"abc", 0},
               {"  +42", 42},
               {"--3", -3},
               {"2147483647", 2147483647},
               {"2147483648", INT32_MIN},
               {nullptr, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(KrAtoi(c.in), c.out) << (c.in ? c.in : "(null)");
    EXPECT_EQ(KrAtoi2(c.in), c.out);
  }
  // The same skipping applies with hexadecimal digits: "zz1F" starts at the 1 and gives 31. A "0x"
  // prefix is not understood, as the 0 is already a digit and the x ends the number, so "0x1A"
  // gives 0.
  struct HexCase {
    const char* in;
    int32_t out;
  } hex[] = {{"ff", 255}, {"zz1F", 31}, {"0x1A", 0}, {"-10", -16}, {"", 0}, {nullptr, 0}};
  for (const HexCase& c : hex) EXPECT_EQ(KrHexToInt(c.in), c.out) << (c.in ? c.in : "(null)");
  const uint16_t w1[] = {'x', '-', '4', '2', 0};
  const uint16_t w2[] = {'g', 'A', 'b', 0};
  EXPECT_EQ(KrAtoiW(w1), -42);
  EXPECT_EQ(KrHexToIntW(w2), 0xAB);
  EXPECT_EQ(KrAtoiW(nullptr), 0);
}

TEST(KrNumbersTest, ItoaWritesSignOnlyInBaseTen) {
  // Outside base 10 the value is written as its unsigned 32-bit pattern, so -255 in base 16 is
  // ffffff01. Bases below 2 or above 36 give an empty string. INT32_MIN in base 2 is the longest
  // result, and the buffer must hold its 32 digits plus the terminator.
  struct Case {
    int32_t value, base;
    const char* out;
  } cases[] = {{-255, 10, "-255"},
               {-255, 16, "ffffff01"},
               {255, 16, "ff"},
               {255, 2, "11111111"},
               {0, 10, "0"},
               {35, 36, "z"},
               {INT32_MIN, 10, "-2147483648"},
               {INT32_MIN, 2, "10000000000000000000000000000000"},
               {5, 1, ""},
               {5, 37, ""}};
  for (const Case& c : cases) {
    char buffer[kKrItoaBufferSize];
    EXPECT_STREQ(KrItoa(c.value, buffer, c.base), c.out) << c.value << " base " << c.base;
  }
  char buffer[kKrItoaBufferSize];
  // The last argument asks for a minus sign whatever the value or base. The digits come from the
  // magnitude, so -7 in base 16 gives "-7" and not a two's complement pattern.
  EXPECT_STREQ(KrItoaBuf(-7, buffer, 16, true), "-7");
  EXPECT_STREQ(KrItoaBuf(7, buffer, 10, true), "-7");
}

TEST(KrNumbersTest, AtofRejectsOutOfRangeValues) {
  // Overflow gives 0 rather than infinity, so 1e400 and 1e-400 look the same to the caller. An
  // exponent without digits is ignored, "7e" being 7, and text without a leading number is 0.
  struct Case {
    const char* in;
    double out;
  } cases[] = {{"1e400", 0}, {"1e-400", 0}, {"1e1025", 0}, {"  -1.5e2", -150}, {"3.25", 3.25},
               {".5", 0.5},  {"e5", 0},     {"12abc", 12}, {"\t+2.5E+1", 25},  {"7e", 7},
               {"0e400", 0}, {"", 0},       {nullptr, 0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(KrAtof(c.in), c.out) << (c.in ? c.in : "(null)");
  // Scaling by squaring is close, not exact, near the ends of the range.
  EXPECT_NEAR(KrAtof("1.5e308"), 1.5e308, 1e294);
  // The tolerances are relative to the size of the values: 1e-314 against 2.5e-300 is about 4
  // parts in 10^15, close to the precision of a double.
  EXPECT_NEAR(KrAtof("2.5e-300"), 2.5e-300, 1e-314);
}

TEST(KrCStringTest, BoundedCopiesAlwaysTerminate) {
  char buf[6];
  // The size counts the whole buffer with its terminator, so 6 leaves room for five characters.
  // Unlike strncpy, the copy is cut and terminated.
  EXPECT_STREQ(KrStrncpy(buf, "abcdefgh", 6), "abcde");
  EXPECT_STREQ(KrStrncpy(buf, "ab", 6), "ab");
  EXPECT_STREQ(KrStrncpy(buf, nullptr, 6), "");
  // With size 0 there is no room even for a terminator, so the buffer must stay untouched; the
  // fill of x makes a stray write visible.
  std::memset(buf, 'x', sizeof buf);
  KrStrncpy(buf, "abc", 0);
  EXPECT_EQ(buf[0], 'x');
  std::strcpy(buf, "ab");
  // The limit is the size of the whole destination, not the room left as in strncat. "ab" plus
  // three characters and the terminator fill the 6 bytes, and a further append changes nothing.
  EXPECT_STREQ(KrStrncat(buf, "cdefg", 6), "abcde");
  EXPECT_STREQ(KrStrncat(buf, "z", 6), "abcde");
  char small[4] = {'a', 'b', 'c', 'd'};  // unterminated destination
  // No terminator is found within the 4 bytes, so the last one is overwritten with 0: the d is
  // lost, but the search does not run past the array.
  KrStrncat(small, "x", 4);
  EXPECT_EQ(small[3], 0);
  char out[8];
  // The answer is the length the full text would have, 3 + 9 = 12, not the 7 characters stored. An
  // answer equal to or above the size means the text was cut.
  EXPECT_EQ(KrSnprintf(out, 8, "%d-%s", 12, "long text"), 12);
  EXPECT_STREQ(out, "12-long");
}

TEST(KrWideStringTest, CopiesKeepToTheirBounds) {
  const uint16_t abc[] = {'a', 'b', 'c', 0};
  uint16_t dst[8];
  EXPECT_EQ(KrWcslen(abc), 3);
  EXPECT_EQ(KrWcslen(nullptr), 0);
  ASSERT_EQ(KrWcscpy(dst, abc, 8), dst);
  EXPECT_EQ(KrWcslen(dst), 3);
  // The size includes the terminator, so 3 keeps two letters.
  KrWcscpy(dst, abc, 3);
  EXPECT_EQ(units(dst, 3), (std::vector<uint16_t>{'a', 'b', 0}));
  EXPECT_EQ(KrWcscpy(nullptr, abc, 8), nullptr);
  EXPECT_EQ(KrWcscpy(dst, nullptr, 8), nullptr);
  for (uint16_t& u : dst) u = 0xFFFF;
  // Once the source ends, the rest of the n units is filled with zeros: three letters and three
  // zeros, with the seventh unit left at 0xFFFF.
  KrWcsncpy(dst, abc, 6);
  EXPECT_EQ(units(dst, 7), (std::vector<uint16_t>{'a', 'b', 'c', 0, 0, 0, 0xFFFF}));
  // At most n units: a source that fills them gets no terminator, as strncpy.
  for (uint16_t& u : dst) u = 0xFFFF;
  KrWcsncpy(dst, abc, 3);
  EXPECT_EQ(units(dst, 4), (std::vector<uint16_t>{'a', 'b', 'c', 0xFFFF}));
  // The c in the expected result is left over from the copy before: only two units are written and
  // no terminator follows them.
  KrWcsncpy(dst, abc, 2);
  EXPECT_EQ(units(dst, 3), (std::vector<uint16_t>{'a', 'b', 'c'}));
}

TEST(KrWideStringTest, Comparisons) {
  const uint16_t ab[] = {'a', 'b', 0};
  const uint16_t abc[] = {'a', 'b', 'c', 0};
  const uint16_t AB[] = {'A', 'B', 0};
  // The result is the difference of the first unequal units, not just -1 or 1. Here the shorter
  // string has its terminator where the other has c, so it is 0 - 'c'.
  EXPECT_EQ(KrWcscmp(ab, abc), -'c');
  EXPECT_EQ(KrWcscmp(abc, ab), 'c');
  EXPECT_EQ(KrWcscmp(ab, ab), 0);
  EXPECT_EQ(KrWcscmpNull(ab, ab), 0);
  // A null string sorts after any real one, and two nulls are equal. KrWcsicmpAscii below orders
  // nulls the same way.
  EXPECT_EQ(KrWcscmpNull(nullptr, ab), 1);
  EXPECT_EQ(KrWcscmpNull(ab, nullptr), -1);
  EXPECT_EQ(KrWcscmpNull(nullptr, nullptr), 0);
  EXPECT_EQ(KrWcsicmpAscii(AB, ab), 0);
  EXPECT_EQ(KrWcsicmpAscii(AB, abc), -'c');
  EXPECT_EQ(KrWcsicmpAscii(nullptr, ab), 1);
  EXPECT_EQ(KrWcsicmpAscii(ab, nullptr), -1);
}

// ---- status word and bitmap sizes --------------------------------------------

TEST(KrSetErrorCodeTest, KeepsTheFirstFailure) {
  KrEngineContext* previous = KrGetContext();
  {
    KrEngineContext ctx;
    KrSetContext(&ctx);
    // Status 1 is the only state that a failure may replace. -5 takes its place, and -7 then finds
    // a failure already recorded and is dropped. The call answers 0 each time, so the code has to
    // be read from the context.
    ctx.m_status.nStatus = 1;
    EXPECT_EQ(KrSetErrorCode(-5), 0);
    EXPECT_EQ(ctx.m_status.nStatus, -5);
    EXPECT_EQ(KrSetErrorCode(-7), 0);
    EXPECT_EQ(ctx.m_status.nStatus, -5);
    ctx.m_status.nStatus = 0;  // not in "no error" state: nothing to replace
    KrSetErrorCode(-9);
    EXPECT_EQ(ctx.m_status.nStatus, 0);
    KrSetContext(nullptr);
  }
  EXPECT_EQ(KrSetErrorCode(-3), 0);  // no context: harmless
  KrSetContext(previous);
}

KrBitmapInfoHeader header(int32_t w, int32_t h, uint16_t bits, uint32_t compression = 0,
                          uint32_t used = 0) {
  // Clearing the whole header matters for biClrImportant, which KrBitmap also reads as a handle to
  // an attached row record.
  KrBitmapInfoHeader hd = {};
  hd.biSize = 40;
  hd.biWidth = w;
  hd.biHeight = h;
  hd.biPlanes = 1;
  hd.biBitCount = bits;
  hd.biCompression = compression;
  hd.biClrUsed = used;
  return hd;
}

TEST(KrBitmapTest, RowAndTotalSizes) {
  // The alignment is in bits. Ten pixels of 24 bits are 240 bits: 30 bytes at 8, or 256 bits and
  // 32 bytes at 32. The total adds the 40-byte header and 4 bytes per palette entry, 256 entries
  // for 8-bit images unless biClrUsed gives a count. The bit-field row adds three 4-byte masks
  // instead. An alignment of 12 is not accepted, so only the header is counted.
  struct Case {
    KrBitmapInfoHeader hd;
    int32_t align, row, image, total;
  } cases[] = {
      {header(10, 3, 24), 8, 30, 90, 130},
      {header(10, 3, 24), 32, 32, 96, 136},
      {header(9, 2, 1), 8, 2, 4, 40 + 8 + 4},
      {header(9, 2, 1), 16, 2, 4, 52},
      {header(9, 2, 1), 32, 4, 8, 56},
      {header(3, 1, 8), 8, 3, 3, 40 + 1024 + 3},
      {header(3, 1, 8, 0, 16), 8, 3, 3, 40 + 64 + 3},
      {header(5, 2, 16, 3), 16, 10, 20, 40 + 20 + 12},
      {header(10, 3, 24), 12, 0, 0, 40},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KrBitmap::bytesPerLine(&c.hd, c.align), c.row) << c.hd.biBitCount << "/" << c.align;
    EXPECT_EQ(KrBitmap::imageSize(&c.hd, c.align), c.image) << c.hd.biBitCount << "/" << c.align;
    EXPECT_EQ(KrBitmap::totalSize(&c.hd, c.align), c.total) << c.hd.biBitCount << "/" << c.align;
  }
  EXPECT_EQ(KrBitmap::bytesPerLine(nullptr, 8), 0);
}

TEST(KrBitmapTest, AttachedRowRecordOverridesTheHeader) {
  KrBitmapInfoHeader hd = header(10, 3, 24);
  hd.biClrImportant = 256;  // a plain count
  EXPECT_EQ(KrBitmap::attached(&hd), nullptr);
  hd.biClrImportant = 5000;  // a handle nobody gave out
  EXPECT_EQ(KrBitmap::attached(&hd), nullptr);
  // The record gives 7 rows of 100 bytes, unlike the header's 3 rows, so the sizes below show
  // which source was used: 7 * 100 = 700, plus 40 is 740. Alignment no longer matters.
  KrBitmapRowRecord record = {10, 7, 100, 24};
  ASSERT_TRUE(KrBitmap::attach(&hd, &record));
  // Handles start above 256, the largest plain colour count, so that one field can hold either.
  EXPECT_GE(hd.biClrImportant, 257u);
  // The caller's own record is returned, not a copy, so it has to outlive the attachment.
  EXPECT_EQ(KrBitmap::attached(&hd), &record);
  EXPECT_EQ(KrBitmap::bytesPerLine(&hd, 32), 100);
  EXPECT_EQ(KrBitmap::imageSize(&hd, 32), 700);
  EXPECT_EQ(KrBitmap::totalSize(&hd, 32), 740);
  // Detaching sets the field to 0 and does not bring back the 5000 it held before attach. Sizes
  // then come from the header again.
  KrBitmap::detach(&hd);
  EXPECT_EQ(hd.biClrImportant, 0u);
  EXPECT_EQ(KrBitmap::bytesPerLine(&hd, 32), 32);
}

class KrPtrArrayTest : public KrTestHeap {};

TEST_F(KrPtrArrayTest, EmptyUntilOneWholeEntry) {
  EXPECT_TRUE(KrPtrArrayIsEmpty(KrArray()));
  // The length is in bytes. With 8-byte pointers, 7 bytes hold no whole entry and count as empty,
  // while 8 bytes hold one.
  EXPECT_TRUE(KrPtrArrayIsEmpty(KrArray(static_cast<int32_t>(sizeof(void*) - 1))));
  EXPECT_FALSE(KrPtrArrayIsEmpty(KrArray(static_cast<int32_t>(sizeof(void*)))));
}

// ---- UTF-8 ----------------------------------------------------------------------

std::vector<uint16_t> strict(const std::string& bytes, int32_t capacity = 64) {
  // The 0xFFFF fill makes the terminator check meaningful, since a buffer of zeros would pass
  // without one. The count excludes the terminator and so stays below the capacity, which keeps
  // out[n] inside the vector.
  std::vector<uint16_t> out(capacity, 0xFFFF);
  int32_t n = KrUtf8DecodeStrict(reinterpret_cast<const uint8_t*>(bytes.data()),
                                 static_cast<int32_t>(bytes.size()), out.data(), capacity);
  EXPECT_EQ(out[n], 0) << "terminated";
  out.resize(n);
  return out;
}

TEST(KrUtf8Test, StrictDecoderStopsAtTheFirstBadSequence) {
  // What precedes the bad sequence is kept and nothing after it is read, which the missing z
  // shows. No error is reported, so a caller notices only by the short count. Characters above
  // U+FFFF become a surrogate pair: U+1F600 is D83D DE00.
  struct Case {
    std::string in;
    std::vector<uint16_t> out;
  } cases[] = {
      {"A\xC3\xA9", {'A', 0xE9}},
      {"\xE4\xB8\x80", {0x4E00}},
      {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
      {"ab\xE4\xB8", {'a', 'b'}},         // incomplete at the end
      {"a\xC0\x80z", {'a'}},              // overlong
      {"a\xE0\x80\x80z", {'a'}},          // overlong 3-byte
      {"a\xED\xA0\x80z", {'a'}},          // surrogate
      {"a\xF4\x90\x80\x80z", {'a'}},      // above U+10FFFF
      {"a\x80z", {'a'}},                  // stray continuation
      {"a\xF8\x88\x80\x80\x80z", {'a'}},  // 5-byte form
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(strict(c.in), c.out) << c.in;
  // A character that does not fit (with the terminator) ends the output.
  EXPECT_EQ(strict("abc", 3), (std::vector<uint16_t>{'a', 'b'}));
  // The letter, the pair and the terminator need four units. With three the whole pair is left
  // out, so the output does not end in half a character.
  EXPECT_EQ(strict("a\xF0\x9F\x98\x80", 3), (std::vector<uint16_t>{'a'}));
}

std::vector<uint16_t> lenient(const std::string& bytes, int32_t length, int32_t capacity,
                              int32_t* answer) {
  // The buffer has one unit more than the decoder is told about. The raw answer goes back through
  // the pointer, because the vector alone cannot tell an answer of 0 from a negative one.
  std::vector<uint16_t> out(capacity + 1, 0xFFFF);
  *answer =
      KrUtf8ToWide(reinterpret_cast<const uint8_t*>(bytes.c_str()), length, out.data(), capacity);
  out.resize(*answer > 0 ? *answer : 0);
  return out;
}

TEST(KrUtf8Test, Utf16AppendsAsUtf8WithLoneSurrogatesReplaced) {
  // The pair D83D DE00 becomes one four-byte character. The lone DC00, and the D800 with nothing
  // after it, each become U+FFFD, written EF BF BD. With the x already there the sizes are 1 + 1 +
  // 2 + 3 + 4 + 3 + 1 + 3 = 18.
  const uint16_t units[] = {'a', 0x00E9, 0x20AC, 0xD83D, 0xDE00, 0xDC00, 'b', 0xD800};
  std::string out = "x";
  KrAppendUtf16AsUtf8(&out, units, sizeof units / sizeof units[0]);
  // The literal is split before the b, which would otherwise be read as another digit of the \xBD
  // escape.
  EXPECT_EQ(out, "xa\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  KrAppendUtf16AsUtf8(&out, nullptr, 3);  // nothing to append
  EXPECT_EQ(out.size(), 18u);
}

TEST(KrUtf8Test, LenientDecoderTable) {
  // A byte that cannot start a character becomes one question mark and decoding goes on with the
  // next byte. With an explicit length a 0 byte is ordinary text; with -1 the text runs to its
  // terminator, which is included in the count.
  struct Case {
    std::string in;
    int32_t length;  // -1: terminated
    std::vector<uint16_t> out;
  } cases[] = {
      {"\xF8\x41", 2, {'?', 'A'}},
      {"\xC3\xA9", 2, {0xE9}},
      {"\xF0\x9F\x98\x80", 4, {0xD83D, 0xDE00}},
      {std::string("a\xC3\0b", 4), 4, {'a', 0, 'b'}},  // a following 0 ends the character
      {"\xE4\xB8\x20", 3, {0x4E20}},                   // low bits taken as they are
      {"ab\xE4\xB8", 4, {'a', 'b'}},                   // cut by the end: dropped
      {"\x80z", 2, {'?', 'z'}},
      {"ab", -1, {'a', 'b', 0}},  // the terminator is counted
      {"\xC3", -1, {0}},          // the terminator ends the character
  };
  for (const Case& c : cases) {
    int32_t answer = 0;
    EXPECT_EQ(lenient(c.in, c.length, 16, &answer), c.out) << c.in;
    // A null buffer with capacity 0 asks for the size, which must equal what the real conversion
    // produces.
    EXPECT_EQ(KrUtf8ToWide(reinterpret_cast<const uint8_t*>(c.in.c_str()), c.length, nullptr, 0),
              static_cast<int32_t>(c.out.size()))
        << "units needed for " << c.in;
  }
  int32_t answer = -1;
  // Unlike the strict decoder, this one does not cut the text to fit: if the units and a
  // terminator do not fit, the answer is 0.
  lenient("abcd", 4, 4, &answer);  // no room for the terminator
  EXPECT_EQ(answer, 0);
  lenient("abcd", 4, 2, &answer);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(KrUtf8ToWide(nullptr, 3, nullptr, 0), 0);
}

TEST(KrUtf8Test, CorpusFileWithInvalidSequences) {
  const std::string bytes = readCorpus("text/invalid-utf8.txt");
  ASSERT_FALSE(bytes.empty());
  // Strict: everything up to the cut three-byte form after "valid ".
  std::vector<uint16_t> s = strict(bytes, 128);
  EXPECT_EQ(s, units(u"valid "));
  EXPECT_FALSE(KrIsValidUtf8(reinterpret_cast<const uint8_t*>(bytes.data()),
                             static_cast<int32_t>(bytes.size())));
  // Lenient: every byte is accounted for; FF and FE become "?", C0 80 a 0 unit.
  int32_t answer = 0;
  std::vector<uint16_t> l = lenient(bytes, static_cast<int32_t>(bytes.size()), 128, &answer);
  // U+4E20 is what E4 B8 20 gives in the table above: the space is used up as the third byte, so
  // "broken" follows without one.
  std::vector<uint16_t> expected = units(u"valid \u4E20broken ??");
  expected.push_back(0);
  for (uint16_t u : units(u" end\n")) expected.push_back(u);
  EXPECT_EQ(l, expected);
  // Through the code-page entry: 65001 is the strict decoder.
  std::vector<uint16_t> out(128);
  EXPECT_EQ(KrMultiByteToWideChar(65001, bytes.data(), static_cast<int32_t>(bytes.size()),
                                  out.data(), 128),
            6);
}

TEST(KrUtf8Test, EncoderTable) {
  // With combine set, a surrogate pair becomes one four-byte character; without it each half is
  // written as its own three bytes, D83D as ED A0 BD. An unpaired low surrogate with combine set
  // fails the whole call, so even the a before it is not returned.
  struct Case {
    std::vector<uint16_t> in;
    bool combine;
    std::string out;
  } cases[] = {
      {{'A', 0xE9, 0x4E2D}, true, "A\xC3\xA9\xE4\xB8\xAD"},
      {{0xD83D, 0xDE00}, true, "\xF0\x9F\x98\x80"},
      {{0xD83D, 0xDE00}, false, "\xED\xA0\xBD\xED\xB8\x80"},
      {{0xD83D, 'x'},
       true,
       "\xED\xA0\xBD"
       "x"},                      // a lone high surrogate as it is
      {{'a', 0xDC00}, true, ""},  // unpaired low surrogate
      {{0xDC00}, false, "\xED\xB0\x80"},
  };
  for (const Case& c : cases) {
    uint8_t out[32];
    std::memset(out, 0xAA, sizeof out);
    int32_t n = KrUtf8Encode(c.in.data(), static_cast<int32_t>(c.in.size()), out, 32, c.combine);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.out);
    EXPECT_EQ(out[n], 0);
  }
  // The text takes 1 + 3 = 4 bytes. The count leaves out the terminator even with length -1,
  // unlike KrUtf8ToWide, but room for it is required.
  const uint16_t text[] = {'a', 0x4E2D, 0};
  uint8_t out[5];
  EXPECT_EQ(KrUtf8Encode(text, -1, out, 4, true), 0);  // 4 bytes + terminator do not fit
  EXPECT_EQ(out[0], 0);                                // zero-filled
  EXPECT_EQ(KrUtf8Encode(text, -1, out, 5, true), 4);
}

TEST(KrUtf8Test, Ucs4BomsAndValidity) {
  // The room check is made on the worst case before encoding: three values need more than 9 bytes,
  // although only 5 are written. U+FFFD comes out as a plain space, hence 1 + 1 + 3.
  const uint32_t cps[] = {0x41, 0xFFFD, 0x4E00, 0x1F600};
  uint8_t out[16];
  EXPECT_EQ(KrUcs4ToUtf8(cps, 3, out, 9), 0);  // needs more than 3 per value
  ASSERT_EQ(KrUcs4ToUtf8(cps, 3, out, 10), 5);
  EXPECT_STREQ(reinterpret_cast<char*>(out), "A \xE4\xB8\x80");
  ASSERT_EQ(KrUcs4ToUtf8(cps + 3, 1, out, 4), 3);  // only the low 16 bits: U+F600
  EXPECT_STREQ(reinterpret_cast<char*>(out), "\xEF\x98\x80");
  const uint8_t be[] = {0xFE, 0xFF}, le[] = {0xFF, 0xFE};
  EXPECT_TRUE(KrIsUtf16BigEndianBom(be));
  EXPECT_FALSE(KrIsUtf16BigEndianBom(le));
  EXPECT_TRUE(KrIsUtf16LittleEndianBom(le));
  EXPECT_FALSE(KrIsUtf16LittleEndianBom(nullptr));
  // Text cut inside a character is invalid here, and so is the five-byte form. Empty text is
  // valid.
  struct Case {
    std::string in;
    bool valid;
  } cases[] = {{"", true},
               {"plain", true},
               {"\xC3\xA9", true},
               {"\xF0\x9F\x98\x80", true},
               {"\xC3", false},
               {"\xE4\xB8", false},
               {"\x80", false},
               {"\xC3\x41", false},
               {"\xF8\x80\x80\x80\x80", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(KrIsValidUtf8(reinterpret_cast<const uint8_t*>(c.in.data()),
                            static_cast<int32_t>(c.in.size())),
              c.valid)
        << c.in;
  }
}

// ---- code pages through the platform converters ---------------------------------

class KrCodePageTest : public KrTestHeap {
 protected:
  // The base fixture is set up first. This runs before each test, so loadUCNVlib must also answer
  // 1 when the converters are already loaded. A failed assertion here keeps the test body from
  // running.
  void SetUp() override {
    KrTestHeap::SetUp();
    ASSERT_EQ(loadUCNVlib(), 1) << "ICU converters are needed on this machine";
  }

  std::vector<uint16_t> toWide(int32_t cp, const std::string& bytes) {
    // The first call only asks for the size and the second converts with one unit more for the
    // terminator. Both must give the same count, since callers allocate by the first.
    int32_t need =
        KrMultiByteToWideChar(cp, bytes.data(), static_cast<int32_t>(bytes.size()), nullptr, 0);
    std::vector<uint16_t> out(need + 1, 0xFFFF);
    int32_t n = KrMultiByteToWideChar(cp, bytes.data(), static_cast<int32_t>(bytes.size()),
                                      out.data(), need + 1);
    EXPECT_EQ(n, need);
    EXPECT_EQ(out[n], 0);
    out.resize(n);
    return out;
  }

  std::string toBytes(int32_t cp, const std::vector<uint16_t>& u) {
    int32_t need = KrWideCharToMultiByte(cp, u.data(), static_cast<int32_t>(u.size()), nullptr, 0);
    // The filler is any non-zero byte, so that the check of out[n] proves the terminator was
    // written.
    std::string out(need + 1, '\x7F');
    int32_t n =
        KrWideCharToMultiByte(cp, u.data(), static_cast<int32_t>(u.size()), &out[0], need + 1);
    EXPECT_EQ(n, need);
    EXPECT_EQ(out[n], 0);
    out.resize(n);
    return out;
  }
};

TEST_F(KrCodePageTest, Utf8ThroughTheEngineDecoder) {
  EXPECT_EQ(toWide(65001, "\xE4\xB8\x80"), (std::vector<uint16_t>{0x4E00}));
  EXPECT_EQ(toBytes(65001, {0xD83D, 0xDE00, 'a'}),
            "\xF0\x9F\x98\x80"
            "a");
  uint16_t small[3];
  // Text that does not fit is cut here: three units hold two letters and the terminator.
  EXPECT_EQ(KrMultiByteToWideChar(65001, "abcdef", -1, small, 3), 2);
  EXPECT_EQ(small[2], 0);
  // A null source still clears the first unit, which held the a of the call before, so no stale
  // text is left.
  EXPECT_EQ(KrMultiByteToWideChar(65001, nullptr, 3, small, 3), 0);
  EXPECT_EQ(small[0], 0);
}

TEST_F(KrCodePageTest, CorpusTextsRoundTrip) {
  struct Case {
    const char* file;
    int32_t codePage;
    const char* expected;
  } cases[] = {
      {"text/ja-soseki.shift_jis.txt", 932, "text/expected/ja-soseki.utf8.txt"},
      {"text/zh-luxun.gbk.txt", 936, "text/expected/zh-luxun.utf8.txt"},
      {"text/sample-korean.txt", 949, "text/expected/sample-korean.utf8.txt"},
      {"text/sample-chinese.txt", 950, "text/expected/sample-chinese.utf8.txt"},
      {"text/sample-french-1.txt", 1252, "text/expected/sample-french-1.utf8.txt"},
      {"text/sample-greek.txt", 1253, "text/expected/sample-greek.utf8.txt"},
      {"text/sample-turkish.txt", 1254, "text/expected/sample-turkish.utf8.txt"},
      {"text/sample-hebrew-2.txt", 1255, "text/expected/sample-hebrew-2.utf8.txt"},
      {"text/sample-arabic-1.txt", 1256, "text/expected/sample-arabic-1.utf8.txt"},
  };
  // Each text goes from its code page to wide and on to UTF-8, then back from both. The last check
  // needs every byte sequence in the file to be the one the converter picks for its character, so
  // a replacement text must meet that as well.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string original = readCorpus(c.file);
    const std::string utf8 = readCorpus(c.expected);
    // An empty file would pass the round trip back to its own bytes without testing anything.
    ASSERT_FALSE(original.empty());
    std::vector<uint16_t> wide = toWide(c.codePage, original);
    EXPECT_EQ(toBytes(65001, wide), utf8);
    EXPECT_EQ(toWide(65001, utf8), wide);
    EXPECT_EQ(toBytes(c.codePage, wide), original);
  }
}

TEST_F(KrCodePageTest, SizeQuestionsAndDoubleByteText) {
  // "가나" in code page 949.
  EXPECT_EQ(toWide(949, "\xB0\xA1\xB3\xAA"), (std::vector<uint16_t>{0xAC00, 0xB098}));
  const uint16_t ganada[] = {0xAC00, 0xB098, 0};
  // Each syllable takes two bytes in code page 949 and three in UTF-8. The terminator is not
  // counted, even with length -1.
  EXPECT_EQ(KrWideCharToMultiByte(949, ganada, 2, nullptr, 0), 4);
  EXPECT_EQ(KrWideCharToMultiByte(65001, ganada, -1, nullptr, 0), 6);
  char small[3];
  // Only one two-byte character fits beside the terminator. The test sets an upper limit on the
  // count and requires the last byte to be 0.
  EXPECT_LE(KrWideCharToMultiByte(949, ganada, 2, small, 3), 2);
  EXPECT_EQ(small[2], 0);
}

}  // namespace
