// Number formats: compiling codes, choosing sections, rendering values, the
// General form and its shortening to a column, the built-in table, and
// hostile codes. The expected texts follow Excel's documented display rules
// (ECMA-376 Part 1, 18.8.31 numFmts) with the engine's en-US locale.
#include <gtest/gtest.h>

#include <string>

#include "SheetTestHelpers.h"
#include "sheet/values/xlsNumberFormatTable.h"

namespace {

struct Case {
  const char* code;
  double value;
  const char* text;
};

// Reviewed cases: placeholders, grouping, scaling, percent, exponents,
// fractions, sections and conditions, colours, text and literals.
const Case kNumberCases[] = {
    {"0.00", 1.5, "1.50"},
    {"0.00", -0.001, "0.00"},  // rounds to zero: no sign
    {"0.00", 2.675, "2.68"},   // rounded from the stored decimal digits
    {"#,##0", 1234567, "1,234,567"},
    {"#,##0,", 1234567, "1,235"},
    {"#,##0.00", -1234.567, "-1,234.57"},
    {"0.0%", 0.256, "25.6%"},
    {"0%", 0.5, "50%"},
    {"0.00E+00", 12345, "1.23E+04"},
    {"0.00E-00", 0.00012, "1.20E-04"},
    {"0.00E-00", 12345, "1.23E04"},
    {"##0.0E+0", 12345, "12.3E+3"},
    {"0.00E+00", 0, "0.00E+00"},
    {"# ?/?", 0.5, " 1/2"},
    {"# ?/8", 1.5, "1 4/8"},
    {"?/8", 1.5, "12/8"},
    // The fraction is the last continued-fraction convergent whose
    // denominator stays below the placeholders' bound. These cases showed
    // the nearest fraction in reach before (3 14/99, 8/9, 1 2/67, 65/67,
    // found by a partial step past the last convergent); the convergent
    // is what shows now: pi keeps 22/7, and 0.91 rounds up to 1 because
    // its next convergent, 10/11, needs two digits.
    {"# ??/??", 3.14159265, "3  1/7 "},
    {"# ?/?", 0.91, "1    "},
    {"# ??/??", 1.03, "1  1/33"},
    {"# ??/??", 0.97, " 32/33"},
    {"# ???/???", 3.14159265, "3  16/113"},
    {"# ?/?", 2.9999, "3    "},
    {"0.00;[Red]-0.00", -1.5, "-1.50"},
    {"0;(0)", -5, "(5)"},
    {"0;(0);\"zero\"", 0, "zero"},
    {"[>100]0", 50, "50"},
    {"[>100]\"big\";0", 150, "big"},
    {"[<=9999999]###-####;(###) ###-####", 5551234, "555-1234"},
    {"[<=9999999]###-####;(###) ###-####", 8005551234, "(800) 555-1234"},
    {"00000", 42, "00042"},
    {"\"$\"#,##0.00", 1234.5, "$1,234.50"},
    {"$#,##0.00", -1234.5, "-$1,234.50"},
    {"#,##0.00 \\u\\n\\i\\t\\s", 2, "2.00 units"},
    {"General", 1.0 / 3, "0.3333333333"},
    {"General", 0.1, "0.1"},
    {"General", 123456789012, "1.2345678901E+11"},
    {"General", 2E-10, "2E-10"},
    {"General", 2E-11, "2E-11"},  // never "0" for a non-zero number
    {"General", -2E-11, "-2E-11"},
    {"General", 0, "0"},
    {"General", 1e100, "1E+100"},
    {"@", 12.5, "12.5"},
    {"0.0_)", 1, "1.0 "},
    {";;;", 5, ""},
    {"yyyy-mm-dd hh:mm:ss", 45000.75, "2023-03-15 18:00:00"},
    {"yyyy-mm-dd", 60, "1900-02-29"},
    {"m/d/yyyy", 61, "3/1/1900"},
    {"d-mmm-yy", 40000, "6-Jul-09"},
    {"dddd, mmmm d", 1, "Sunday, January 1"},
    {"mmmmm", 40000, "J"},
    {"h:mm AM/PM", 0.75, "6:00 PM"},
    {"h:mm AM/PM", 0, "12:00 AM"},
    {"h:mm a/p", 0.25, "6:00 a"},
    {"[h]:mm", 1.5, "36:00"},
    {"[mm]:ss", 0.5, "720:00"},
    {"mm:ss.0", 0.000011574, "00:01.0"},
    {"hh:mm:ss.000", 0.5000001, "12:00:00.009"},
};

TEST(NumFormatRender, ReviewedCases) {
  for (const Case& c : kNumberCases) EXPECT_EQ(SheetRenderNumber(c.code, c.value), c.text) << c.code << " of " << c.value;
}

TEST(NumFormatRender, TextAndBooleanValues) {
  xlsValue text, boolean, error;
  text.setString(SheetKr("abc"));
  boolean.setBool(true);
  error.setError(7);
  EXPECT_EQ(SheetRender("0.00", text), "abc");
  EXPECT_EQ(SheetRender("0;-0;0;\"[\"@\"]\"", text), "[abc]");
  EXPECT_EQ(SheetRender("@", boolean), "TRUE");
  EXPECT_EQ(SheetRender("0.00", error), "#N/A");
  // An empty code has one empty section: numbers show nothing, a text
  // keeps its own.
  EXPECT_EQ(SheetRender("", text), "abc");
  EXPECT_EQ(SheetRenderNumber("", 5), "");
}

TEST(NumFormatRender, ColoursAndFill) {
  xlsNumFormatContext context;
  xlsNumFormat f;
  ASSERT_EQ(f.parse(&context, "0.00;[Red]-0.00", nullptr, 0x300), 1);
  xlsFormattedText out;
  f.formatNumber(&context, -1.5, &out);
  EXPECT_TRUE(out.colourGiven);
  EXPECT_EQ(out.colour, 0x020000FFu);
  ASSERT_EQ(f.parse(&context, "[Color1]0", nullptr, 0), 1);
  f.formatNumber(&context, 1, &out);
  EXPECT_EQ(out.colour, 8u);
  ASSERT_EQ(f.parse(&context, "_(* #,##0_)", nullptr, 0), 1);
  EXPECT_EQ(f.getKind(), 3);
  f.formatNumber(&context, 1234, &out);
  EXPECT_EQ(out.fillChar, ' ');
  EXPECT_EQ(out.fillPosition, 0);
  EXPECT_EQ(out.skipMarkCount(), 2);
}

TEST(NumFormatRender, DatesOnNegativeSerialsAndUnparsedFormats) {
  xlsNumFormatContext context;
  xlsNumFormat f;
  ASSERT_EQ(f.parse(&context, "yyyy-mm-dd", nullptr, 0), 1);
  xlsFormattedText out;
  EXPECT_EQ(f.formatNumber(&context, -1, &out), 0);
  EXPECT_EQ(SheetUtf8(out), std::string(255, '#'));
  EXPECT_EQ(f.formatNumber(&context, 2958466, &out), 0);  // past 31 December 9999
  f.setUnparsed(SheetKr("0.0.0\"x"));
  EXPECT_EQ(f.formatNumber(&context, 1, &out), 1);
  EXPECT_EQ(SheetUtf8(out), "#FMT!");
  EXPECT_EQ(f.getKind(), 0);
  xlsTextBuffer code;
  f.writeCode(&context, &code, 0);
  EXPECT_EQ(SheetUtf8(code), "0.0.0\"x");
}

TEST(NumFormatRender, DateSystems) {
  xlsValue v;
  v.setNumber(0);
  EXPECT_EQ(SheetRender("yyyy-mm-dd", v, true, true), "1904-01-01");
  v.setNumber(1462);
  EXPECT_EQ(SheetRender("yyyy-mm-dd", v, true, false), "1904-01-01");
  v.setNumber(0);
  EXPECT_EQ(SheetRender("m/d/yyyy", v, true, false), "1/0/1900");
}

TEST(NumFormatCompile, CategoriesAndFlags) {
  const struct {
    const char* code;
    int32_t kind;
    bool date, time;
  } codes[] = {{"General", 0, false, false}, {"0.00", 1, false, false},     {"\"$\"#,##0", 2, false, false},
               {"_(* #,##0_)", 3, false, false}, {"m/d/yy", 4, true, false}, {"h:mm", 5, false, true},
               {"0%", 6, false, false},      {"# ?/?", 7, false, false},    {"0.0E+00", 8, false, false},
               {"@", 9, false, false},       {"m/d/yyyy h:mm", 5, true, true}, {"[$-409]mmm d", 4, true, false}};
  for (const auto& c : codes) {
    xlsNumFormat f;
    ASSERT_EQ(f.parse(nullptr, c.code, nullptr, 0), 1) << c.code;
    EXPECT_EQ(f.getKind(), c.kind) << c.code;
    EXPECT_EQ(f.hasDate(), c.date) << c.code;
    EXPECT_EQ(f.hasTime(), c.time) << c.code;
  }
  xlsNumFormat a, b;
  a.parse(nullptr, "0.00", nullptr, 0);
  b.parse(nullptr, "0.00", nullptr, 0);
  EXPECT_TRUE(a.equals(&b));
  b.parse(nullptr, "0.000", nullptr, 0);
  EXPECT_FALSE(a.equals(&b));
  xlsObj* copy = a.clone(nullptr);
  EXPECT_TRUE(copy->equals(&a));
  delete copy;
}

// Codes that fail: the result is 0 with the index of the character at
// which compilation stopped.
TEST(NumFormatCompile, FailuresReportTheirPosition) {
  const struct {
    const char* code;
    int32_t position;
  } bad[] = {
      {"0.0E", 3},              // exponent without a sign
      {"\"abc", 0},             // unterminated quote
      {"[Red", 0},              // unterminated bracket
      {"[Color57]0", 5},        // colour number outside 1 to 56
      {"[Red][Blue]0", 9},      // a second colour
      {"0*", 1},                // fill without its character
      {"0_", 1},                // skip without its character
      {"0\\", 1},              // escape at the end
      {"yyyy0", 4},             // a placeholder in a date
      {"@;0", 1},               // text in a section other than the last
      {"0;0;0;0;0", 7},         // a fifth section
      {"# ?/", 3},              // a fraction without denominator
      {"0 General", 2},         // General after other tokens
      {"[>1]@", 4},             // text with a condition
      {"[foo]0", 0},            // an unknown bracket
      {"0;0;0;0.00", 9},        // a fourth section that is neither text nor General
      {"# ?/?#", 5},            // a digit of the denominator after its padding
      {"# ??/?0", 6},
      {"yyyyE+0", 4},           // an exponent in a date
      {"hh:mm e+", 6},          // ... in a time
      {"@ E", 2},               // ... in a text section
  };
  // Their neighbours that compile: padding after digits, an escaped or
  // quoted letter E beside a date, the word General in capitals.
  for (const char* good : {"# #?/#?", "# ??/??", "yyyy\\E", "yyyy \"E\"", "GENERAL", "0.0e-0"}) {
    xlsNumFormat f;
    EXPECT_EQ(f.parse(nullptr, good, nullptr, 0), 1) << good;
  }
  for (const auto& b : bad) {
    xlsNumFormat f;
    int32_t position = -7;
    EXPECT_EQ(f.parse(nullptr, b.code, &position, 0), 0) << b.code;
    EXPECT_GE(position, -1) << b.code;
    EXPECT_LT(position, static_cast<int32_t>(std::string(b.code).size())) << b.code;
    EXPECT_EQ(position, b.position) << b.code;
  }
}

TEST(NumFormatCompile, HostileCodesFailCleanly) {
  xlsNumFormat f;
  int32_t position = 0;
  std::string huge(64 * 1024, '0');
  EXPECT_EQ(f.parse(nullptr, huge.c_str(), &position, 0), 0);
  EXPECT_EQ(position, xlsNumFormat::kMaxCodeLength - 1);
  std::string sections;
  for (int i = 0; i < 10000; ++i) sections += "0;";
  EXPECT_EQ(f.parse(nullptr, sections.c_str(), &position, 0), 0);
  EXPECT_EQ(f.parse(nullptr, "[Color999]0", &position, 0), 0);
  EXPECT_EQ(f.parse(nullptr, "\"", &position, 0), 0);
  EXPECT_EQ(f.parse(nullptr, "[", &position, 0), 0);
  EXPECT_EQ(f.parse(nullptr, "[$", &position, 0), 0);
  EXPECT_EQ(f.parse(nullptr, "[$-FFFFFFFFFF]0", &position, 0), 0);
  std::string literals(4000, '_');
  EXPECT_EQ(f.parse(nullptr, (literals + "x").c_str(), &position, 0), 1);  // 2,000 skip marks
  xlsFormattedText out;
  f.formatNumber(nullptr, 1, &out);
  EXPECT_EQ(out.skipMarkCount(), xlsFormattedText::kMaxSkipMarks);
  // The engine stays usable.
  EXPECT_EQ(SheetRenderNumber("0.0", 2), "2.0");
}

// Shortening General to an 11-character column (the default column width);
// the sign does not count toward the width.
TEST(NumFormatGeneral, ShortenToElevenCharacters) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {123456789012, "1.23457E+11"},  {12345678901, "12345678901"},   {1234567890.5, "1234567891"},
      {1234567.891234, "1234567.891"}, {0.123456789012, "0.123456789"}, {0.000123456789, "0.000123457"},
      {0.0000123456, "1.23456E-05"},  {0.000012345, "0.000012345"},   {1e-9, "0.000000001"},
      {1.5e-10, "1.5E-10"},           {-123456789012, "-1.23457E+11"}, {1e100, "1E+100"},
      {1.23456789e100, "1.2346E+100"}, {99999999999.6, "1E+11"},       {0.5, "0.5"},
      {2E-11, "2E-11"},
  };
  for (const auto& c : cases) {
    xlsNumFormatContext context;
    xlsNumFormat f;
    ASSERT_EQ(f.parse(&context, "General", nullptr, 0), 1);
    xlsFormattedText out;
    f.formatNumber(&context, c.value, &out);
    xlsNumFormatSection::shorten(&context, &out, 11);
    EXPECT_EQ(SheetUtf8(out), c.text) << c.value;
  }
  // Texts that are no General number stay as they are.
  xlsNumFormatContext context;
  xlsFormattedText out;
  out.appendAscii("1234567890123");
  xlsNumFormatSection::shorten(&context, &out, 11);
  EXPECT_EQ(SheetUtf8(out), "1234567890123");
}

TEST(NumFormatTable, BuiltInCodesAndTexts) {
  const xlsNumberFormatTable* t = xlsNumberFormatTable::instance();
  const struct {
    int32_t id;
    const char* code;
  } codes[] = {
      {0, "General"},
      {5, "\"$\"#,##0_);\\(\"$\"#,##0\\)"},
      {14, "m/d/yyyy"},
      {15, "d\\-mmm\\-yy"},
      {18, "h:mm\\ AM/PM"},
      {22, "m/d/yyyy\\ h:mm"},
      {8, "\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)"},
      {37, "#,##0_);\\(#,##0\\)"},
      {40, "#,##0.00_);[Red]\\(#,##0.00\\)"},
      {41, "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)"},
      {42, "_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)"},
      {44, "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)"},
      {49, "@"},
      {31, "m/d/yyyy"},  // mapped to 14
      {50, "General"},
  };
  for (const auto& c : codes) EXPECT_EQ(SheetUtf8(*t->localizedCode(c.id)), c.code) << c.id;
  EXPECT_STREQ(t->errorText(8), "#FORMULA!");
  EXPECT_STREQ(t->errorText(0), "#VALUE!");
  EXPECT_EQ(xlsNumberFormatTable::errorCode("#N/A"), 7);
  EXPECT_EQ(xlsNumberFormatTable::errorCode("#GETTING_DATA"), -1);
  EXPECT_EQ(xlsNumberFormatTable::errorCode("nothing"), 0);
  EXPECT_EQ(t->mapBuiltInId(32), 18);
  EXPECT_EQ(t->isLocalCurrencyCode(30), 1);
  // The dollar forms of ids 23 to 26 are the locale's own.
  EXPECT_EQ(t->isLocalCurrencyCode(23), 1);
  EXPECT_EQ(t->isLocalCurrencyCode(26), 1);
  EXPECT_EQ(xlsNumberFormatTable::hostLocaleCodeFor("ko_KR"), 82);
  EXPECT_EQ(xlsNumberFormatTable::hostLocaleCodeFor("xx"), 1);
  EXPECT_EQ(t->charTable(6, 9), '9');
  EXPECT_EQ(t->charTable(1, 99), 0);

  // Every built-in code compiles.
  for (int32_t id = 0; id < t->builtInCount(); ++id) {
    xlsNumFormat f;
    EXPECT_EQ(f.parse(nullptr, t->localizedCode(id)->toString(), nullptr, 0), 1) << id;
  }
  // The dollar and number forms show negatives in parentheses, and the
  // positives keep the closing parenthesis's room (a skip mark, shown as a
  // space): they showed a minus sign and no room.
  static const struct {
    int32_t id;
    double value;
    const char* text;
  } kShown[] = {
      {5, -1234, "($1,234)"}, {5, 1234, "$1,234 "},     {7, -0.5, "($0.50)"},      {37, -1234, "(1,234)"},
      {37, 1234, "1,234 "},   {39, 12.5, "12.50 "},     {41, -7, " (7)"},           {41, 0, " - "},
      {42, -7, " $(7)"},      {44, 2.25, " $2.25 "},
  };
  for (const auto& c : kShown) {
    xlsNumFormat shown;
    ASSERT_EQ(shown.parse(nullptr, t->localizedCode(c.id)->toString(), nullptr, 0), 1) << c.id;
    xlsFormattedText text;
    shown.formatNumber(nullptr, c.value, &text);
    xlsTextBuffer plain;
    text.toDisplayText(&plain);
    EXPECT_EQ(SheetUtf8(plain), c.text) << c.id << " " << c.value;
  }
  xlsNumFormat f;
  ASSERT_EQ(f.parse(nullptr, t->localizedCode(14)->toString(), nullptr, 0), 1);
  xlsFormattedText out;
  f.formatNumber(nullptr, 40972, &out);
  EXPECT_EQ(SheetUtf8(out), "3/4/2012");
}

TEST(NumFormatTable, EraYears) {
  const xlsNumberFormatTable* t = xlsNumberFormatTable::instance();
  const struct {
    int32_t year, digits, mode, month, day;
    std::string text;
  } eras[] = {
      {1990, 4, 4, 5, 1, "\xE5\xB9\xB3\xE6\x88\x90" "02"},
      {1989, 2, 2, 1, 7, "S64"},
      {1989, 2, 2, 1, 8, "H1"},
      {1926, 2, 2, 3, 25, "T15"},
      {2020, 4, 1, 1, 1, "4353"},
      {1800, 2, 2, 1, 1, "00"},
  };
  for (const auto& e : eras) {
    xlsTextBuffer out;
    t->eraYear(&out, e.year, e.digits, e.mode, e.month, e.day);
    EXPECT_EQ(SheetUtf8(out), e.text) << e.year;
  }
}

// Rounding as displayed follows the section that applies.
TEST(NumFormatRound, AsDisplayed) {
  const struct {
    const char* code;
    double value;
    double rounded;
  } cases[] = {{"#,##0,", 1234567, 1235000}, {"0%", 0.12345, 0.12}, {"0.00", 2.675, 2.68}, {"0.0E+00", 12345, 12000},
               {"General", 1.0 / 3, 0.333333333333333}};
  (void)0;
  for (const auto& c : cases) {
    xlsNumFormat f;
    ASSERT_EQ(f.parse(nullptr, c.code, nullptr, 0), 1);
    xlsValue v;
    v.setNumber(c.value);
    f.roundAsDisplayed(nullptr, &v);
    EXPECT_NEAR(v.getNumber(), c.rounded, 1e-9 * (1 + c.rounded)) << c.code;
  }
}

}  // namespace

namespace {

TEST(NumFormatRender, SystemFormsAndKoreanDesignators) {
  // The host locale code of the engine's locale is 1: the Korean designator
  // forms of the system time and of locale 0x412 apply.
  EXPECT_EQ(SheetRenderNumber("[$-F400]h:mm:ss AM/PM", 0.75), "\xEC\x98\xA4\xED\x9B\x84 6:00:00 ");
  EXPECT_EQ(SheetRenderNumber("[$-412]AM/PM h:mm", 0.25), "\xEC\x98\xA4\xEC\xA0\x84 6:00");
  xlsNumFormatContext context;
  xlsNumFormat f;
  ASSERT_EQ(f.parse(&context, "[$-F800]dddd, mmmm dd, yyyy", nullptr, 0), 1);
  xlsFormattedText out;
  EXPECT_EQ(f.formatNumber(&context, 40000, &out), 0);  // the host finishes the long date
  EXPECT_TRUE(f.systemLongDate);
  EXPECT_EQ(f.sideYear, 2009);
  EXPECT_EQ(f.sideMonth, 7);
  EXPECT_EQ(f.sideDay, 6);
}

}  // namespace

namespace {

TEST(NumFormatRender, EraYears) {
  // 1 May 1990 is serial 32994; 7 January 1989 is 32515.
  EXPECT_EQ(SheetRenderNumber("[$-411]gggee\\.mm\\.dd", 32994), "\xE5\xB9\xB3\xE6\x88\x90" "02.05.01");
  EXPECT_EQ(SheetRenderNumber("[$-411]ge", 32515), "S64");
  EXPECT_EQ(SheetRenderNumber("[$-411]ge", 32516), "H1");
  EXPECT_EQ(SheetRenderNumber("[$-50000]yyyy-mm-dd", 32994), "4323-05-01");  // Korean era years
  EXPECT_EQ(SheetRenderNumber("[$-409]yyyy-mm-dd", 32994), "1990-05-01");
  // A locale ID naming digit shapes and calendar above the locale number
  // (right-to-left workbooks) formats with Western digits where it once
  // failed and showed "#FMT!".
  EXPECT_EQ(SheetRenderNumber("[$-3000401]0", 123), "123");
  EXPECT_EQ(SheetRenderNumber("[$-2010000]d/mm/yyyy", 32994), "1/05/1990");
  EXPECT_EQ(SheetRenderNumber("[$-,200]0.0", 2), "2.0");
}

}  // namespace

// Format style codes name built-in formats (the currency style the
// red-negative one, the short date the standard date); codes outside 1..22
// none.
TEST(NumFormatTable, FormatStylesNameTheirBuiltInFormats) {
  const struct {
    int32_t code, id;
  } kCases[] = {{1, 5}, {2, 7}, {8, 14}, {17, 15}, {21, 10}, {22, 23}, {0, 0}, {23, 0}, {-1, 0}};
  for (const auto& c : kCases) EXPECT_EQ(xlsBuiltinFormatForStyle(c.code), c.id) << c.code;
}
