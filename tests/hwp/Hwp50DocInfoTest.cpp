// The DocInfo tables as read from records: face names by their slot, short
// character shapes, tab definitions, refused lengths, and the conversion of
// shapes into the model's properties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/shape/KrFillFormat.h"
#include "hwp/Hwp50Convert.h"
#include "hwp/Hwp50DocInfo.h"
#include "hwp/Hwp50FileHeader.h"
#include "hwp/Hwp50Numbering.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/text/KwpParaProps.h"
#include "tests/common/KrTestHeap.h"
#include "tests/hwp/Hwp50Fixture.h"

namespace {

using namespace hwpfix;

int32_t Read(const std::string& bytes, Hwp50DocInfo* info) {
  return Hwp50ReadDocInfo(reinterpret_cast<const uint8_t*>(bytes.data()),
                          static_cast<uint32_t>(bytes.size()), 0x05000300u, info);
}

std::string IdMappings(uint32_t hangul, uint32_t latin, uint32_t hanja) {
  std::string ids;
  for (uint32_t c : {0u, hangul, latin, hanja}) Le32(&ids, c);
  return Record(17, 0, ids);
}

}  // namespace

TEST(Hwp50DocInfoTest, FaceNamesGoToTheListOfTheirSlot) {
  // Two Hangul faces, one Latin face, one Hanja face (read, not kept); the
  // second Hangul face carries a further header word in front.
  std::string prefixed;
  prefixed.push_back(19);
  prefixed.append(3, '\0');
  prefixed.push_back('\0');
  Le16(&prefixed, 2);
  Units(&prefixed, u"Go");
  const std::string bytes = IdMappings(2, 1, 1) + FaceRecord(u"Batang") + Record(19, 1, prefixed) +
                            FaceRecord(u"Arial") + FaceRecord(u"Hanja");
  Hwp50DocInfo info;
  ASSERT_EQ(Read(bytes, &info), kHwpOk);
  ASSERT_EQ(info.hangulFaces.size(), 2u);
  EXPECT_EQ(info.hangulFaces[0], u"Batang");
  EXPECT_EQ(info.hangulFaces[1], u"Go");
  ASSERT_EQ(info.latinFaces.size(), 1u);
  EXPECT_EQ(info.latinFaces[0], u"Arial");
}

// A face "Go" with the optional parts its property bits announce: bit 7 a
// substitute name (after a kind byte), bit 6 ten bytes of font type, bit 5
// a base name.
std::string FaceWith(uint8_t property, const std::u16string& substitute, const std::u16string& base) {
  std::string d;
  d.push_back(static_cast<char>(property));
  Le16(&d, 2);
  Units(&d, u"Go");
  if ((property & 0x80) != 0) {
    d.push_back('\1');
    Le16(&d, static_cast<uint32_t>(substitute.size()));
    Units(&d, substitute);
  }
  if ((property & 0x40) != 0) d.append(10, '\0');
  if ((property & 0x20) != 0) {
    Le16(&d, static_cast<uint32_t>(base.size()));
    Units(&d, base);
  }
  return Record(19, 1, d);
}

TEST(Hwp50DocInfoTest, RefusedLengthsFailTheRead) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a face name of 65 units", IdMappings(1, 0, 0) + FaceRecord(std::u16string(65, u'a'))},
      {"a substitute name of 65 units", IdMappings(1, 0, 0) + FaceWith(0x80, std::u16string(65, u's'), u"")},
      {"a base name of 65 units", IdMappings(1, 0, 0) + FaceWith(0x20, u"", std::u16string(65, u'b'))},
      {"a substitute name past its record",
       [] {
         std::string d;
         d.push_back(static_cast<char>(0x80));
         Le16(&d, 2);
         Units(&d, u"Go");
         d.push_back('\1');
         Le16(&d, 8);
         Units(&d, u"ab");
         return IdMappings(1, 0, 0) + Record(19, 1, d);
       }()},
      {"a tab count above 8,192",
       [] {
         std::string d;
         Le32(&d, 0);
         Le32(&d, 8193);
         return Record(22, 1, d);
       }()},
      {"a style name above 8,192",
       [] {
         std::string d;
         Le16(&d, 9000);
         return Record(26, 1, d);
       }()},
      {"a style name longer than its record",
       [] {
         std::string d;
         Le16(&d, 10);
         Units(&d, u"abc");
         return Record(26, 1, d);
       }()},
  };
  for (const Case& c : cases) {
    Hwp50DocInfo info;
    EXPECT_EQ(Read(c.bytes, &info), kHwpCorrupt) << c.what;
  }
  // A face name of 64 units is fine, and so are substitute and base names
  // of 64 behind the font-type block: the next face is read after them.
  Hwp50DocInfo info;
  EXPECT_EQ(Read(IdMappings(1, 0, 0) + FaceRecord(std::u16string(64, u'a')), &info), kHwpOk);
  EXPECT_EQ(Read(IdMappings(2, 0, 0) +
                     FaceWith(0xE0, std::u16string(64, u's'), std::u16string(64, u'b')) +
                     FaceRecord(u"Dotum"),
                 &info),
            kHwpOk);
  ASSERT_EQ(info.hangulFaces.size(), 2u);
  EXPECT_EQ(info.hangulFaces[0], u"Go");
  EXPECT_EQ(info.hangulFaces[1], u"Dotum");
}

TEST(Hwp50DocInfoTest, ShortRecordsKeepTheFieldsTheyHold) {
  CharShape shape;
  shape.baseSize = 1400;
  shape.property = 3;
  shape.textColour = 0x123456;
  const std::string full = CharShapeRecord(shape);
  // 42 bytes: face ids, ratios, spacings, relative sizes and offsets only.
  const std::string cut = Record(21, 1, full.substr(4, 42));
  std::string emptyTabs;
  Le32(&emptyTabs, 0);
  Le32(&emptyTabs, 0);
  std::string twoTabs;
  Le32(&twoTabs, 0);
  Le32(&twoTabs, 2);
  Le32(&twoTabs, 4000);
  twoTabs.push_back(1);
  twoTabs.push_back(3);
  Le16(&twoTabs, 0);
  Le32(&twoTabs, 9000);  // the second stop ends after its position: dropped
  Hwp50DocInfo info;
  ASSERT_EQ(Read(full + cut + Record(22, 1, emptyTabs) + Record(22, 1, twoTabs), &info), kHwpOk);
  ASSERT_EQ(info.charShapes.size(), 2u);
  EXPECT_EQ(info.charShapes[0].baseSize, 1400);
  EXPECT_EQ(info.charShapes[0].textColour, 0x123456u);
  EXPECT_EQ(info.charShapes[1].ratios[1], 100);
  EXPECT_EQ(info.charShapes[1].baseSize, 0);
  EXPECT_EQ(info.charShapes[1].property, 0u);
  EXPECT_EQ(info.charShapes[1].shadeColour, 0xFFFFFFFFu);
  ASSERT_EQ(info.tabDefs.size(), 2u);
  EXPECT_TRUE(info.tabDefs[0].stops.empty());
  ASSERT_EQ(info.tabDefs[1].stops.size(), 1u);
  EXPECT_EQ(info.tabDefs[1].stops[0].position, 4000);
  EXPECT_EQ(info.tabDefs[1].stops[0].fill, 3);
}

TEST(Hwp50DocInfoTest, ADamagedStreamKeepsTheTablesReadBeforeIt) {
  std::string bytes = CharShapeRecord(CharShape()) + ParaShapeRecord(ParaShape());
  Le32(&bytes, 21 | (1u << 10) | (0x200u << 20));  // data past the end
  Hwp50DocInfo info;
  EXPECT_EQ(Read(bytes, &info), kHwpCorrupt);
  EXPECT_EQ(info.charShapes.size(), 1u);
  EXPECT_EQ(info.paraShapes.size(), 1u);
}

TEST(Hwp50NumberingTest, NumbersInEachFormat) {
  struct Case {
    int32_t n;
    uint32_t format;
    std::u16string text;
  } cases[] = {
      {12, 0, u"12"},  {3, 1, u"\u2462"}, {21, 1, u"21"}, {1994, 2, u"MCMXCIV"}, {4, 3, u"iv"},
      {28, 4, u"BB"},  {2, 5, u"b"},      {3, 8, u"다"},  {15, 8, u"가가"},      {2, 10, u"ㄴ"},
      {10, 12, u"십"}, {11, 12, u"11"},   {7, 15, u"7"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HwpFormatNumber(c.n, c.format), c.text) << c.n << "/" << c.format;
}

class Hwp50ConvertTest : public KrTestHeap {};

TEST_F(Hwp50ConvertTest, UnderlinesStrikesAndScriptsMapToStyleBits) {
  struct Case {
    uint32_t property;
    uint16_t style;
    uint16_t underline;
  } cases[] = {
      {1u << 2, kKwpStyleUnderline, 1},                  // solid underline
      {(1u << 2) | (7u << 4), kKwpStyleUnderline, 3},    // shape 7
      {(1u << 2) | (13u << 4), kKwpStyleUnderline, 13},  // past the table: kept
      {2u << 2, kKwpStyleStrike, 0},                     // line through
      {1u << 18, kKwpStyleStrike, 0},
      {1u << 15, kKwpStyleSuperscript, 0},
      {1u << 16, kKwpStyleSubscript, 0},
      {1u << 8, kKwpStyleOutline, 0},
      {1u << 11, kKwpStyleShadow, 0},
      {1u << 13, kKwpStyleEmbossed, 0},
      {1u << 14, kKwpStyleEngraved, 0},
  };
  for (const Case& c : cases) {
    Hwp50DocInfo info;
    Hwp50CharShape shape;
    shape.property = c.property;
    shape.baseSize = 1000;
    info.charShapes.push_back(shape);
    KwpCharProps props;
    Hwp50CharShapeToProps(info, 0, nullptr, &props);
    EXPECT_EQ(props.style, c.style) << std::hex << c.property;
    if (c.underline != 0) {
      EXPECT_EQ(props.underlineStyle, c.underline) << std::hex << c.property;
    }
  }
}

TEST_F(Hwp50ConvertTest, LineSpacingTabsAndAlignmentOfParagraphShapes) {
  Hwp50DocInfo info;
  info.version = 0x05000300u;
  Hwp50ParaShape fixed;
  fixed.property1 = 1 | (4u << 2);  // fixed spacing (older field), distributed
  fixed.lineSpacing = 300;          // even: a tenth
  Hwp50ParaShape newer = fixed;     // the third property word wins when present
  newer.hasSecondSpacing = true;
  newer.property3 = 3;  // at least
  newer.lineSpacing2 = 301;
  newer.tabDefId = 0;
  info.paraShapes = {fixed, newer};
  Hwp50TabDef tabs;
  for (int i = 0; i < 13; ++i) {
    Hwp50TabStop t;
    t.position = i < 2 ? 0 : i * 1000;  // two leading stops at 0
    t.kind = static_cast<uint8_t>(i % 4);
    t.fill = i == 2 ? 3 : (i == 3 ? 6 : 0);
    tabs.stops.push_back(t);
  }
  info.tabDefs.push_back(tabs);
  KwpParaProps a, b;
  Hwp50ParaShapeToProps(info, 0, &a);
  Hwp50ParaShapeToProps(info, 1, &b);
  EXPECT_EQ(a.lineRule, 2);
  EXPECT_EQ(a.lineValue, 30.0);
  EXPECT_EQ(a.align & 0x0F, 6);
  EXPECT_EQ(b.lineRule, 3);
  EXPECT_EQ(b.lineValue, 150.0);
  // The stops at 0 are passed over, ten are kept, positions in tenths.
  EXPECT_EQ(b.tabCount(), 10);
  EXPECT_EQ(b.tabPos[0], 200);
  EXPECT_EQ(b.tabLeader[0], 0x2026);
  EXPECT_EQ(b.tabLeader[1], 0x2014);
  EXPECT_EQ(b.tabKind[1], 3);
  EXPECT_EQ(b.tabPos[9], 1100);
}

TEST_F(Hwp50ConvertTest, BorderFillsGiveParagraphLinesAndBackground) {
  Hwp50DocInfo info;
  Hwp50BorderFill lined;
  lined.sides[2].kind = 1;  // top
  lined.sides[2].width = 7;
  lined.sides[2].colour = 0x0000FF;
  lined.sides[3].kind = 8;  // bottom, double
  lined.fillKind = 1;
  lined.backColour = 0x00EEDDCC;
  lined.hasBackground = true;
  info.borderFills = {lined};
  Hwp50ParaShape withFill, outside;
  withFill.borderFillId = 1;
  outside.borderFillId = 2;  // past the list: nothing
  info.paraShapes = {withFill, outside};
  KwpParaProps a, b;
  Hwp50ParaShapeToProps(info, 0, &a);
  Hwp50ParaShapeToProps(info, 1, &b);
  EXPECT_EQ(a.borderSides, 1u | 2u);
  EXPECT_EQ(a.borderWidth, 28);
  EXPECT_EQ(a.borderAttrB, 0x0000FF);
  EXPECT_EQ(a.shadeColour, 0x00EEDDCCu);
  EXPECT_EQ(b.borderSides, 0u);
  EXPECT_EQ(b.shadeColour, 0xFFFFFFFFu);
  // A pattern of kind 0-5 shades the paragraph with its lines in the
  // pattern colour over the background; kind 6 and above the background.
  for (uint32_t kind : {0u, 3u, 5u, 6u}) {
    Hwp50BorderFill patterned;
    patterned.fillKind = 1;
    patterned.backColour = 0x00EEDDCC;
    patterned.patternColour = 0x00112233;
    patterned.patternKind = kind;
    patterned.hasBackground = true;
    info.borderFills = {patterned};
    KwpParaProps p;
    Hwp50ParaShapeToProps(info, 0, &p);
    if (kind <= 5) {
      EXPECT_EQ(p.shadePattern, 16 + kind) << kind;
      EXPECT_EQ(p.shadeColour, 0x00112233u) << kind;
      EXPECT_EQ(p.shadeBackColour, 0x00EEDDCCu) << kind;
    } else {
      EXPECT_EQ(p.shadePattern, 255) << kind;
      EXPECT_EQ(p.shadeColour, 0x00EEDDCCu) << kind;
    }
  }
}

TEST(Hwp50DocInfoTest, BinDataItemsNameTheirStreams) {
  const std::string bytes = BinItemRecord(1, 0x1, u"jpg") + BinItemRecord(1, 0x1A, u"OLE") +
                            BinItemRecord(2, 0x100, u"bmp") + BinItemRecord(1, 0x1000, u"png") +
                            BinItemRecord(0, 0, u"C:\\pictures\\a.png");
  Hwp50DocInfo info;
  ASSERT_EQ(Read(bytes, &info), kHwpOk);
  ASSERT_EQ(info.binItems.size(), 5u);
  const struct {
    uint32_t id;
    const char* name;
  } cases[] = {{1, "BIN0001.jpg"}, {2, "BIN001A.OLE"},          {3, "BIN0100.bmp"},
               {4, "BIN1000.png"}, {5, "C:\\pictures\\a.png"}, {0, ""},
               {6, ""}};
  for (const auto& c : cases) EXPECT_EQ(Hwp50BinDataStreamName(info, c.id), c.name) << c.id;
}

TEST_F(Hwp50ConvertTest, GradientsBecomeGradientFills) {
  struct Case {
    Hwp50Gradient g;
    int32_t style, angle;
    std::vector<std::pair<int, uint32_t>> stops;  // position, colour
  } cases[] = {
      // Linear at 90 degrees, centre x 30: colour 1 at 30 %, colour 2 at both ends.
      {{1, 90, 30, 0, 0x0000FF, 0x00FF00}, 70, 0, {{0, 0x00FF00}, {30, 0x0000FF}, {100, 0x00FF00}}},
      {{1, 0, 0, 25, 0x0000FF, 0x00FF00}, 70, 270, {{0, 0x00FF00}, {75, 0x0000FF}, {100, 0x00FF00}}},
      {{2, 45, 50, 50, 0x111111, 0x222222}, 55, 45, {{0, 0x111111}, {100, 0x222222}}},
      {{4, 0, 10, 20, 0x111111, 0x222222}, 90, 0, {{0, 0x111111}, {100, 0x222222}}},
  };
  for (const Case& c : cases) {
    KrFillFormat fill(kFillSolid);
    Hwp50ApplyGradient(c.g, 2000, 1000, 0, &fill);
    EXPECT_EQ(fill.m_nType, kFillGradient);
    EXPECT_EQ(fill.m_nGradientStyle, c.style) << int(c.g.kind);
    EXPECT_EQ(fill.m_nAngle, c.angle) << int(c.g.kind);
    ASSERT_EQ(fill.m_aStops.count(), c.stops.size()) << int(c.g.kind);
    for (size_t i = 0; i < c.stops.size(); ++i) {
      EXPECT_EQ(fill.m_aStops.elementAt(static_cast<uint32_t>(i))->position, c.stops[i].first);
      EXPECT_EQ(fill.m_aStops.elementAt(static_cast<uint32_t>(i))->color, c.stops[i].second);
    }
  }
  // An angle off the axes takes its centre line's place, within 0..100,
  // for any size (a flat frame included).
  for (int32_t angle : {30, 135, 200, 300}) {
    for (int32_t h : {0, 1, 1000}) {
      KrFillFormat fill(kFillSolid);
      Hwp50ApplyGradient({1, angle, 40, 60, 1, 2}, 2000, h, 0, &fill);
      ASSERT_EQ(fill.m_aStops.count(), 3u);
      EXPECT_LE(fill.m_aStops.elementAt(1)->position, 100);
    }
  }
  // A border fill with a colour and a gradient keeps both; the gradient is read.
  std::string d;
  Le16(&d, 0);
  d.append(30, '\0');
  Le32(&d, 5);  // colour and gradient
  Le32(&d, 0xFFFFFF);
  Le32(&d, 0);
  Le32(&d, 0xFFFFFFFFu);
  d.push_back(2);
  for (uint32_t v : {0u, 10u, 20u, 0u, 2u, 0x123456u, 0x654321u}) Le32(&d, v);
  Hwp50DocInfo info;
  ASSERT_EQ(Read(Record(20, 1, d), &info), kHwpOk);
  ASSERT_EQ(info.borderFills.size(), 1u);
  EXPECT_EQ(info.borderFills[0].gradient.kind, 2);
  EXPECT_EQ(info.borderFills[0].gradient.centreY, 20);
  EXPECT_EQ(info.borderFills[0].gradient.colour2, 0x654321u);
}
