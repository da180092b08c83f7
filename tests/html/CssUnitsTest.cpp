/*
 * Checks the free functions and small types that turn CSS text into colours, unit codes and twips.
 * The parsers overlap but disagree on purpose in these tables: a bare number, a percentage, an em
 * or a fraction of a twip can come out differently depending on which one reads it, so they are
 * not interchangeable. Outputs are seeded with impossible values to show that the callee wrote
 * them. The font size fallback also reads the shared KwpViewEnv, which its test must put back.
 */
#include <gtest/gtest.h>

#include <string>

#include "html/CssUnits.h"
#include "kwp/model/caret/KwpViewEnv.h"

namespace {

TEST(CssUnitsTest, Colours) {
  // Short forms double each digit: #F80 becomes FF, 88, 00 and is packed with red lowest as
  // 0x0088FF. After a "#", a bad digit ends only its own channel, so 1g reads as 1; without the
  // "#" the same kind of mistake refuses the text.
  struct Row {
    const char* text;
    bool ok;
    uint32_t colour;
  } rows[] = {
      {"#F80", true, 0x0088FF},  {"#ff8800", true, 0x0088FF}, {"ff0000", true, 0x0000FF},
      {"WindowText", true, 0},   {"Red", true, 0x0000FF},     {"#12", false, 0},
      {"rgb(1,2,3)", false, 0},  {"", false, 0},              {"#1g0000", true, 0x000001},
      {"fffffg", false, 0},
  };
  for (const Row& r : rows) {
    uint32_t c = 0xDEADBEEF;
    EXPECT_EQ(CssParseColor(r.text, &c), r.ok) << r.text;
    if (r.ok) {
      EXPECT_EQ(c, r.colour) << r.text;
    }
  }
}

TEST(CssUnitsTest, NumbersWithUnits) {
  // The two parsers number their units separately but must agree on the value. Refused text gives
  // -1 and still overwrites the value with 0, while a unit without digits is accepted as 0.
  struct Row {
    const char* text;
    int32_t code, boxCode;
    double value;
  } rows[] = {
      {"12PX", kCssValuePx, kCssBoxPx, 12},  {"50%", kCssValuePercent, kCssBoxPercent, 50},
      {"5%%", -1, -1, 0},                     {"3 px", -1, -1, 0},
      {"", kCssValueNone, kCssBoxNone, 0},    {"em", kCssValueEm, kCssBoxEm, 0},
      {".5em", kCssValueEm, kCssBoxEm, 0.5},  {"7", kCssValueNumber, kCssBoxNumber, 7},
      {"2Cm", kCssValueCm, kCssBoxCm, 2},     {"1ex", kCssValueEx, kCssBoxEx, 1},
      {"4pq", -1, -1, 0},
  };
  for (const Row& r : rows) {
    double v = -1;
    EXPECT_EQ(CssParseLength(r.text, &v), r.code) << r.text;
    EXPECT_EQ(v, r.value) << r.text;
    // Seeded again, or the second parser could pass on the value left by the first.
    v = -1;
    EXPECT_EQ(CssParseBoxLength(r.text, &v), r.boxCode) << r.text;
    EXPECT_EQ(v, r.value) << r.text;
  }
}

TEST(CssUnitsTest, LengthsResolveAsFarAsTheyGo) {
  // A percentage becomes a negative number, 50% as -50, and a negative percentage becomes 0. An ex
  // is half an em and shares its kind: 2ex at 240 is 240. Here 1cm gives 567, where
  // CssLengthCodeToTwips gives 566.
  struct Row {
    const char* text;
    int32_t kind;
    int32_t twips;  // at a 240-twip font
  } rows[] = {
      {"10", CssLength::kNumber, 150}, {"10pt", CssLength::kTwips, 200}, {"2pc", CssLength::kTwips, 480},
      {"3px", CssLength::kTwips, 45},  {"10mm", CssLength::kTwips, 567},  {"1cm", CssLength::kTwips, 567},
      {"1in", CssLength::kTwips, 1440}, {"2em", CssLength::kEm, 480},     {"2ex", CssLength::kEm, 240},
      {"50%", CssLength::kPercent, -50}, {"-5%", CssLength::kPercent, 0}, {"x", CssLength::kInvalid, 0},
  };
  for (const Row& r : rows) {
    CssLength l;
    l.parse(r.text);
    EXPECT_EQ(l.kind, r.kind) << r.text;
    EXPECT_EQ(l.toTwips(240), r.twips) << r.text;
  }
  CssBoxLengths box;
  EXPECT_EQ(box.parse("1pt 2pt 3pt"), 3);
  EXPECT_EQ(box.top.toTwips(0), 20);
  EXPECT_EQ(box.right.toTwips(0), 40);
  EXPECT_EQ(box.left.toTwips(0), 40);
  EXPECT_EQ(box.bottom.toTwips(0), 60);
  // Parsing into the same box overwrites all four sides: bottom follows top at 80 and left follows
  // right at 100.
  EXPECT_EQ(box.parse("4pt 5pt"), 2);
  EXPECT_EQ(box.bottom.toTwips(0), 80);
  EXPECT_EQ(box.left.toTwips(0), 100);
  // No valid length stores nothing.
  EXPECT_EQ(box.parse("auto"), 0);
  EXPECT_EQ(box.left.toTwips(0), 100);
}

TEST(CssUnitsTest, LengthsAndFontSizesInTwips) {
  // Percentages have different bases: 50% is 750 as a length, out of 1500, but 120 as a font size,
  // out of 240. Pixels lose their fraction before scaling, so 1.5px is 15, while 10.5pt keeps it
  // and gives 210. The value -999999px comes back unscaled.
  struct Row {
    const char* text;
    int32_t length, font;
  } rows[] = {
      {"1in", 1440, 1440},  {"3cm", 1701, 1701}, {"10.5pt", 210, 210}, {"12", 180, 180},
      {"50%", 750, 120},    {"2.5mm", 142, 142}, {"2em", 480, 480},    {"1ex", 120, 120},
      {"1.5px", 15, 15},
      {"1pc", 240, 240},    {"2px", 30, 30},     {"100%", 1500, 240},  {"-999999px", -999999, -999999},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(CssLengthToTwips(r.text), r.length) << r.text;
    EXPECT_EQ(CssFontSizeToTwips(r.text), r.font) << r.text;
  }
  // Keywords ignore case. Medium is 280 here but 270 in CssStyle, so the two size tables are
  // separate.
  EXPECT_EQ(CssFontSizeToTwips("Medium"), 280);
  EXPECT_EQ(CssFontSizeToTwips("xx-large"), 720);
  // The default size is in points, so 11 gives 220 twips for a zero or unknown size. The checks
  // use EXPECT because an early return from ASSERT would skip the restore and leak 11 into later
  // tests.
  KwpViewEnv& env = KwpViewEnv::current();
  const int16_t saved = env.defaultSize;
  env.defaultSize = 11;
  EXPECT_EQ(CssFontSizeToTwips("0"), 220);
  EXPECT_EQ(CssFontSizeToTwips("huge"), 220);
  env.defaultSize = saved;
}

TEST(CssUnitsTest, VmlLengthsInAGroupsCoordinates) {
  CssVmlGroup g;
  g.originX = 100;
  g.originY = 0;
  g.sizeX = 1000;
  g.sizeY = 500;
  g.left = 1440;
  g.top = 720;
  g.right = 1440 + 2000;
  g.bottom = 720 + 1000;
  // Positions subtract the origin, scale and add the group's edge: (600 - 100) * 2000 / 1000 +
  // 1440 = 2440. Widths and margin-top are only scaled. A written unit bypasses the group, and so
  // does format 28, which takes 10 as pixels.
  EXPECT_EQ(CssVmlLengthToTwips("600", kCssFormatLeft, &g), 1440 + 1000);
  EXPECT_EQ(CssVmlLengthToTwips("250", kCssFormatTop, &g), 720 + 500);
  EXPECT_EQ(CssVmlLengthToTwips("500", kCssFormatWidth, &g), 1000);
  EXPECT_EQ(CssVmlLengthToTwips("100", kCssFormatMarginTop, &g), 200);
  EXPECT_EQ(CssVmlLengthToTwips("100", kCssFormatMargin, &g), 0);
  EXPECT_EQ(CssVmlLengthToTwips("10", 28, &g), 150);
  EXPECT_EQ(CssVmlLengthToTwips("10pt", kCssFormatLeft, &g), 200);
  EXPECT_EQ(CssVmlLengthToTwips("2em", kCssFormatLeft, nullptr), 30);  // no em: pixels
  EXPECT_EQ(CssVmlLengthToTwips("600", kCssFormatLeft, nullptr), 9000);
}

TEST(CssUnitsTest, UnitsOfBoxTokensAndBoxTwips) {
  bool numeric = false, clean = false;
  int32_t unit = -1;
  EXPECT_EQ(CssParseLengthUnit("  -.5em ", &numeric, &unit, &clean), -0.5);
  EXPECT_TRUE(numeric);
  EXPECT_TRUE(clean);
  EXPECT_EQ(unit, kCssUnitEm);
  // Trailing text does not spoil the number or the unit; it only clears the clean flag, which
  // callers must check themselves.
  EXPECT_EQ(CssParseLengthUnit("3ptx", &numeric, &unit, &clean), 3);
  EXPECT_EQ(unit, kCssUnitPt);
  EXPECT_FALSE(clean);
  EXPECT_EQ(CssParseLengthUnit("auto", &numeric, &unit, &clean), 0);
  EXPECT_FALSE(numeric);
  EXPECT_EQ(unit, kCssUnitOther);
  EXPECT_EQ(CssParseLengthUnit("", &numeric, &unit, &clean), 0);
  EXPECT_EQ(unit, kCssUnitEmpty);
  // No font size is passed in, so an ex is a fixed 120 twips. The fraction is cut: 1mm is about
  // 56.69 and gives 56.
  EXPECT_EQ(CssUnitToTwips(1, kCssUnitMm), 56);
  EXPECT_EQ(CssUnitToTwips(2, kCssUnitEx), 240);

  // In "10 pt" the detached unit is not applied, so 10 counts as pixels and gives 150. A word such
  // as auto in second place is counted and stores 0. Unlike CssBoxLengths::parse, a text with no
  // length at all writes zeros over the outputs.
  struct Row {
    const char* text;
    int32_t count, top, right, bottom, left;
  } rows[] = {
      {"10pt 5pt", 2, 200, 100, 200, 100},
      {"10 px 2 px", 2, 150, 30, 150, 30},
      {"10 pt", 1, 150, 150, 150, 150},
      {"10pt auto", 2, 200, 0, 200, 0},
      {"abc", 0, 0, 0, 0, 0},
      {"1pt 2pt 3pt 4pt 5pt", 4, 20, 40, 60, 80},
      {"1pt 2pt 3pt", 3, 20, 40, 60, 40},
      {"5pt 6ptx", 2, 100, 120, 100, 0},
  };
  for (const Row& r : rows) {
    int32_t t = -1, ri = -1, b = -1, l = -1;
    EXPECT_EQ(CssParseBoxTwips(r.text, &t, &ri, &b, &l), r.count) << r.text;
    EXPECT_EQ(t, r.top) << r.text;
    EXPECT_EQ(ri, r.right) << r.text;
    EXPECT_EQ(b, r.bottom) << r.text;
    EXPECT_EQ(l, r.left) << r.text;
  }
}

}  // namespace
