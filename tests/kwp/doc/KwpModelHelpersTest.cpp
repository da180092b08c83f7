// The importers' estimates and conversions: font classes, colour indexes,
// numbering kinds, contrast, HSL in whole numbers, UTF-8 copies, line
// spacing and the mirroring of grouped frames.
#include <gtest/gtest.h>

#include <cstring>

#include "kwp/KwpModelFixture.h"
#include "common/text/KrString.h"
#include "graphics/shape/KrShapeFormat.h"
#include "kwp/base/KwpFontClasses.h"
#include "kwp/doc/KwpModelHelpers.h"
#include "kwp/base/KwpModelLinks_p.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/text/KwpParaPropsPool.h"

namespace {

// Checks the conversion helpers against literal expected values, so a changed table entry or
// rounding step shows up as a failed number. Most tests call plain functions and need nothing from
// the fixture; the last two build frames, a line and a pool entry through it, and delete the group
// and the line themselves. GoogleTest makes a new fixture object for each test, so none of them
// relies on another having run.
class KwpModelHelpersTest : public KwpModelTest {};

TEST_F(KwpModelHelpersTest, FontClassesAndLineHeights) {
  struct Case {
    const char16_t* face;
    int32_t cls;
  } cases[] = {
      {u"Times New Roman", 50}, {u"Arial Unicode MS", 0}, {u"Wingdings", 63},
      {u"Wingdings 2", 77},     {u"\uB9D1\uC740 \uACE0\uB515", 1},  // Malgun Gothic in Hangul
      {u"\u5B8B\u4F53", 19},  // SimSun in Han characters
      {u"No Such Face", 7},     {u"times new roman", 7},  // exact names only
      {u"", 7},
  };
  for (const Case& c : cases) {
    // The second argument is the class returned when no name matches, so the rows expecting 7 show
    // the fallback and not a table entry.
    EXPECT_EQ(MapFontName(reinterpret_cast<const uint16_t*>(c.face), 7), c.cls);
  }
  EXPECT_EQ(MapFontName(nullptr, 3), 3);
  // A unit with a low byte of 0 ends the packed name: U+AC00 cuts the name
  // short, so a shorter name with the same start matches.
  EXPECT_EQ(MapFontName(reinterpret_cast<const uint16_t*>(u"\uC601\uBB38\uAFB8\uBBF8\uAE30(\uAC00)"), 7),
            89);
  EXPECT_DOUBLE_EQ(GetFontMetricValue(50), 114.7);
  EXPECT_DOUBLE_EQ(GetFontMetricValue(0), 175.5);
  // 95 is the last index with a value of its own; 96 and -1 both fall back to 115.0.
  EXPECT_DOUBLE_EQ(GetFontMetricValue(95), 145.5);
  EXPECT_DOUBLE_EQ(GetFontMetricValue(96), 115.0);
  EXPECT_DOUBLE_EQ(GetFontMetricValue(-1), 115.0);
}

TEST_F(KwpModelHelpersTest, SmallTables) {
  EXPECT_EQ(WordColourIndex(0), 0x000000u);
  // Colours hold red in the low byte and blue in the high one, so 0xFF0000 is blue.
  EXPECT_EQ(WordColourIndex(2), 0xFF0000u);
  EXPECT_EQ(WordColourIndex(16), 0xC0C0C0u);
  // An index past 16 comes back unchanged.
  EXPECT_EQ(WordColourIndex(17), 17u);
  const int32_t kinds[] = {11, 15, 16, 13, 14, 0, 0, 12};
  // Formats 5 and 6 give 0, the same answer as a format outside the table.
  for (int32_t f = 0; f < 8; ++f) EXPECT_EQ(NumberingKindForFormat(f), kinds[f]);
  EXPECT_EQ(NumberingKindForFormat(8), 0);
  EXPECT_EQ(NumberingKindForFormat(-1), 0);
  const uint16_t bullets[] = {159, 108, 167, 117, 252, 216};
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(BulletKindFromChar(bullets[i]), i + 1);
  EXPECT_EQ(BulletKindFromChar('*'), 0);
  // 1 percent of 250 is 2.5 and comes out as 2. A percentage of 0 leaves the value as it is
  // instead of giving 0.
  EXPECT_EQ(scaleByPercent(250, 1), 2);
  EXPECT_EQ(scaleByPercent(250, 0), 250);
  EXPECT_EQ(scaleByPercent(250, 100), 250);
  EXPECT_EQ(scaleByPercent(250, 50), 125);
}

TEST_F(KwpModelHelpersTest, ContrastAndSpacing) {
  // 65536 is neutral. Half of it gives -50, but twice it gives 49, so the scale above neutral is
  // not the one below it.
  EXPECT_EQ(ContrastToPercent(65536), 0);
  EXPECT_EQ(ContrastToPercent(32768), -50);
  EXPECT_EQ(ContrastToPercent(131072), 49);
  EXPECT_EQ(ContrastToPercent(0), -100);
  // Rule 1 takes the value as a percentage of the height: 210 at 115 is 241.5, plus 0.5 is 242,
  // less 210 leaves 32. Rules 2 and 3 take it as a height, 300 - 200 = 100, and rule 3 adds
  // nothing when the value is below the height.
  struct Case {
    int32_t rule, height;
    double value, extra;
  } cases[] = {{1, 200, 150, 100}, {2, 200, 300, 100}, {3, 200, 300, 100},
               {3, 200, 100, 0},   {0, 200, 300, 0},   {1, 200, 100, 0},
               {1, 200, 50, -99},  // 100.5 - 200 cut toward zero
               {1, 210, 115, 32}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(lineSpacingEstimate(c.rule, c.height, c.value), c.extra) << c.rule;
  }
}

TEST_F(KwpModelHelpersTest, WholeNumberHsl) {
  int32_t h = -1, s = -1, l = -1;
  RgbToHsl(0x000000, &h, &s, &l);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(l, 0);
  EXPECT_EQ(HslToRgb(0, 0, 100), 0xFFFFFFu);
  RgbToHsl(0x0000FF, &h, &s, &l);  // red
  EXPECT_EQ(h, 0);
  EXPECT_EQ(s, 100);
  EXPECT_EQ(l, 50);
  RgbToHsl(0xFF0000, &h, &s, &l);  // blue
  EXPECT_EQ(h, 240);
  EXPECT_EQ(HslToRgb(240, 100, 50), 0xFF0000u);
  // Half of 255 is 127.5, cut to 127 (0x7F).
  EXPECT_EQ(HslToRgb(0, 0, 50), 0x7F7F7Fu);
  EXPECT_EQ(lightenColour(0x000000, 100), 0xFFFFFFu);
  EXPECT_EQ(lightenColour(0x000000, 150), 0xFFFFFFu);
}

TEST_F(KwpModelHelpersTest, Utf8CopiesDropZeroUnitsAndStayInTheBuffer) {
  KrString text;
  const uint16_t units[] = {'a', 0, 0xAC00, 'b'};
  text.setUnicodeCodes(units, 4);
  // With no buffer the call only measures; the count leaves out the terminator.
  EXPECT_EQ(stringToUtf8(text, nullptr, 0), 5);  // a, three bytes, b
  char buffer[8];
  std::memset(buffer, 'x', sizeof(buffer));
  EXPECT_EQ(stringToUtf8(text, buffer, sizeof(buffer)), 5);
  // The literal is split because a hex escape would otherwise take in the b as another digit.
  EXPECT_STREQ(buffer, "a\xEA\xB0\x80" "b");
  char small[3];
  // The result is still the full length, so a caller sees the cut by comparing it with the buffer
  // size. Two bytes and the terminator fit, which means the cut goes by bytes and not by
  // characters.
  EXPECT_EQ(stringToUtf8(text, small, sizeof(small)), 5);
  EXPECT_EQ(std::strlen(small), 2u);
  EXPECT_EQ(stringToUtf8(KrString(), buffer, sizeof(buffer)), 0);
  EXPECT_EQ(buffer[0], 0);
}

TEST_F(KwpModelHelpersTest, FlipGroupMirrorsChildrenAndTogglesFlips) {
  KwpFrame* group = makeFrame(kKwpFrameGroup);
  group->m_rect = KrRect(0, 0, 1000, 1000);
  KwpFrame* child = makeFrame(kKwpFrameTextBox);
  child->m_rect = KrRect(0, 0, 200, 100);  // touching the left and top edges
  child->setShapeFormat(KwpLinkCreateShapeFormat(&child->m_rect));
  group->memberList()->insertAfter(nullptr, child);
  flipGroup(group, true, true);
  EXPECT_EQ(child->m_rect.right, 1000);
  EXPECT_EQ(child->m_rect.bottom, 1000);
  // Mirrored in the group's 0 to 1000 span: the old right edge 200 becomes the left edge, 1000 -
  // 200 = 800, and the top becomes 1000 - 100 = 900.
  EXPECT_EQ(child->m_rect.left, 800);
  EXPECT_EQ(child->m_rect.top, 900);
  EXPECT_EQ(child->getShapeFormat()->m_bFlipH, 1);
  EXPECT_EQ(child->getShapeFormat()->m_bFlipV, 1);
  child->getShapeFormat()->m_bFlipH = 7;  // any other value becomes 0
  // The last argument is the left-to-right flip: with only it set, the left edge returns from 800
  // to 0.
  flipGroup(group, false, true);
  EXPECT_EQ(child->getShapeFormat()->m_bFlipH, 0);
  EXPECT_EQ(child->m_rect.left, 0);
  delete group;
}

TEST_F(KwpModelHelpersTest, EstimatesWithoutFontsFallBackToTheSize) {
  KwpCharProps props;
  props.reset();
  props.size = 240;
  EXPECT_EQ(charHeight(0, props), 240);
  props.latinFont = 999;  // outside the font table
  EXPECT_EQ(charHeight('A', props), 240);
  EXPECT_EQ(charAdvance(13, props, false), 0);
  EXPECT_EQ(charAdvance(10, props, true), 0);
  // Without font data a letter is taken as half the size wide, 240 / 2 = 120.
  EXPECT_EQ(charAdvance('A', props, true), 120);
  props.size = 0;
  EXPECT_EQ(charAdvance('A', props, true), 0);

  // A line with no record for its first character: 200 plus the
  // paragraph's spacing; an exact rule of 500 adds 300.
  KwpLine* line = makeLine("ab");
  KwpChar first{0xFFFF, 'a'};
  KwpParaProps para;
  para.lineRule = 2;
  para.lineValue = 500;
  para.spaceBefore = 40;
  para.spaceAfter = 60;
  int32_t index = paraPool().findOrAdd(para);
  double extra = -1;
  // The extra is the exact height less the estimate, 500 - 200 = 300, and is also handed back on
  // its own without the paragraph spacing.
  EXPECT_EQ(line->estimateHeight(index, &first, &extra), 200 + 300 + 40 + 60);
  EXPECT_DOUBLE_EQ(extra, 300);
  // The line was never put in a text list, so the test deletes it.
  delete line;
}

}  // namespace
