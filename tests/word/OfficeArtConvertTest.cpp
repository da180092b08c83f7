// OfficeArt properties carried into a frame and its shape format: tables of
// property sets (written in memory) against the fill, line, shadow, text-box
// and flag fields they must give; complex data read in step; custom
// outlines, picture groups and BLIP records, with hostile lengths and
// indices.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "common/KrTestHeap.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeRecords.h"
#include "image/KrDib.h"
#include "image/PictureCache.h"
#include "kwp/model/frames/KwpFrame.h"
#include "word/officeart/OfficeArtReader.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Prop = std::pair<uint16_t, uint32_t>;

// Writes the low 16 bits of the value, low byte first, the order the records use; higher bits are
// dropped, so callers can pass a wider value without masking it.
void put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// A property table body: the properties, then the complex data.
OfficeArtPropertySet* makeSet(const std::vector<Prop>& props, const Bytes& complex = {}) {
  Bytes b;
  // Each property takes six bytes, a 16-bit id and a 32-bit value. Two properties give a 12-byte
  // table, and the complex data start at byte 12.
  for (const Prop& p : props) {
    put16(b, p.first);
    put32(b, p.second);
  }
  b.insert(b.end(), complex.begin(), complex.end());
  auto* set = new OfficeArtPropertySet();
  // The count is passed separately from the byte size because only it tells the reader where the
  // table ends and the complex data begin. EXPECT is used since ASSERT cannot stand in a function
  // that returns a value.
  EXPECT_TRUE(set->read(b.data(), uint32_t(b.size()), uint32_t(props.size())));
  return set;
}

// One shape converted into a frame of a type with a format of a preset.
struct Converted {
  OfficeArtReader reader;
  OfficeArtShape shape;
  KwpFrame frame;
  // Kept beside the frame so that tests can look at the converted format directly; it is the same
  // object that setShapeFormat receives.
  KrShape* format = nullptr;

  // The preset goes to the format and the shape type to the shape record. They are separate
  // arguments, so a test can let them differ, as the arrow rows do with type 20 on preset 1.
  Converted(const std::vector<Prop>& props, const Bytes& complex = {}, int32_t preset = 1,
            int32_t shapeType = 1, uint8_t frameType = kKwpFrameTextBox) {
    shape.shapeType = shapeType;
    shape.props = makeSet(props, complex);
    frame.m_nType = frameType;
    // The rectangle has to be set before the format is created from it.
    frame.m_rect = KrRect(0, 0, 2000, 1000);
    format = KrShape::create(preset, frame.m_rect);
    frame.setShapeFormat(format);
  }
  // Runs the conversion on demand, so a test can first change the frame or note default values. A
  // stream is needed just for shapes that fetch a picture.
  void run(OfficeArtStream* stream = nullptr) { reader.convertShape(&frame, &shape, stream); }
};

class OfficeArtConvertTest : public KrTestHeap {};

// Angles are 16.16 fixed point: 30 << 16 means 30 degrees and is expected as 60, which is 90 - 30.
// A negative angle is cast to unsigned and keeps its two's complement bits. In the flag word 0x1BF
// the upper half says which lower bits are given: 0x100010 is "filled, yes", 0x100000 is "filled,
// no".
TEST_F(OfficeArtConvertTest, FillPropertiesGiveKindStyleAndColours) {
  struct Row {
    const char* what;
    std::vector<Prop> props;
    // A style of -1 means the row does not check the style.
    int32_t type, style, angle;
    // 0xFFFFFFFF means the colour must stay what the format had before the conversion. The
    // darkened row derives its back colour from the fill colour: 0x0000FF scaled by 0x80 of 0xFF
    // gives 0x000080.
    uint32_t color, back;
  } rows[] = {
      {"solid", {{0x180, 0}, {0x181, 0x3366CC}}, 1, -1, 0, 0x3366CC, 0xFFFFFFFF},
      {"angle -45", {{0x180, 7}, {0x18B, uint32_t(-45 * 65536)}}, 3, 10, 0, 0xFFFFFFFF, 0xFFFFFFFF},
      {"angle 30", {{0x180, 7}, {0x18B, 30u << 16}}, 3, 60, 60, 0xFFFFFFFF, 0xFFFFFFFF},
      {"angle 0 is style 2", {{0x180, 7}, {0x18B, 0}}, 3, 2, 0, 0xFFFFFFFF, 0xFFFFFFFF},
      {"focus 50 on style 2", {{0x180, 7}, {0x18B, 0}, {0x18C, 50}, {0x1BF, 0x100010}},
       3, 6, 0, 0xFFFFFFFF, 0xFFFFFFFF},
      {"radial to left and top", {{0x180, 5}, {0x18D, 1}, {0x18E, 1}}, 3, 23, 0, 0xFFFFFFFF,
       0xFFFFFFFF},
      {"darkened back colour",
       {{0x180, 0}, {0x181, 0x0000FF}, {0x183, 0x10000000u | (0x80u << 16) | (1u << 8) | 0xF0}}, 1, -1, 0,
       0x0000FF, 0x000080},
      {"lightened back colour",
       {{0x180, 0}, {0x181, 0x000000}, {0x183, 0x10000000u | (0x00u << 16) | (2u << 8) | 0xF0}}, 1, -1, 0,
       0x000000, 0xFFFFFF},
      {"plain back colour", {{0x180, 0}, {0x183, 0x123456}}, 1, -1, 0, 0xFFFFFFFF, 0x123456},
      {"not filled", {{0x181, 0xFF}, {0x1BF, 0x100000}}, 0, -1, 0, 0xFF, 0xFFFFFFFF},
      {"filled", {{0x1BF, 0x100010}}, 1, -1, 0, 0xFFFFFFFF, 0xFFFFFFFF},
  };
  for (const Row& r : rows) {
    Converted c(r.props);
    // The defaults are read before run, which may overwrite them; afterwards there would be
    // nothing to compare with.
    const uint32_t defaultColour = c.format->m_fill.m_crColor;
    const uint32_t defaultBack = c.format->m_fill.m_crBackColor;
    c.run();
    const KrFillFormat& f = c.format->m_fill;
    EXPECT_EQ(f.m_nType, r.type) << r.what;
    if (r.style != -1) {
      EXPECT_EQ(f.m_nGradientStyle, r.style) << r.what;
    }
    EXPECT_EQ(f.m_nAngle, r.angle) << r.what;
    EXPECT_EQ(f.m_crColor, r.color == 0xFFFFFFFF ? defaultColour : r.color) << r.what;
    EXPECT_EQ(f.m_crBackColor, r.back == 0xFFFFFFFF ? defaultBack : r.back) << r.what;
  }
}

// The value of a complex property is the byte length of its data, here header included: 6 + 2 * 8
// = 22. The id carries bit 0x8000 to mark it as complex, so 0x197 is written as 0x8197.
TEST_F(OfficeArtConvertTest, ShadeColoursNeedAMatchingArray) {
  // Two stops: 8-byte elements after the 6-byte header (value 22).
  Bytes two;
  // The header holds the element count, the allocated count and the element size, 16 bits each.
  put16(two, 2);
  put16(two, 2);
  put16(two, 8);
  put32(two, 0x0000FF);
  put32(two, 0);
  put32(two, 0x00FF00);
  put32(two, 0x8000);  // half way
  Converted good({{0x180, 7}, {0x8197, 22}}, two);
  good.run();
  ASSERT_EQ(good.format->m_fill.m_aStops.count(), 2u);
  // Positions are 16.16 fractions turned into percent: 0x8000 / 0x10000 * 100 = 50.
  EXPECT_EQ(good.format->m_fill.m_aStops.elementAt(1)->position, 50);
  // A 13-byte value adds nothing; so does a count that does not match.
  Bytes thirteen(13, 0);
  // The header claims one element, but 13 - 6 leaves seven bytes, and its element size is 0.
  thirteen[0] = 1;
  Converted odd({{0x180, 7}, {0x8197, 13}}, thirteen);
  odd.run();
  EXPECT_EQ(odd.format->m_fill.m_aStops.count(), 0u);
  Bytes lying = two;
  // Nine elements of eight bytes would need 6 + 72 = 78 bytes, while the value still says 22. The
  // whole array is refused, not cut down to the two stops that are there.
  lying[0] = 9;
  Converted lie({{0x180, 7}, {0x8197, 22}}, lying);
  lie.run();
  EXPECT_EQ(lie.format->m_fill.m_aStops.count(), 0u);
}

// Rows without a width expect 5, and 12700 EMU become 20 twips at 635 EMU each. A dash of 2 gives
// style 3 when no cap is given and style 2 with an explicit flat cap, so a missing cap is not the
// same as cap 0.
TEST_F(OfficeArtConvertTest, LinePropertiesGiveDashCapCompoundAndArrows) {
  struct Row {
    const char* what;
    std::vector<Prop> props;
    int32_t shapeType;
    int32_t style, compound, cap, join, width;
    // The arrow row gives size properties for the start only, so 7 comes from 0x1D2 and 0x1D3
    // while 5 is the size of an end that has none.
    int32_t startKind, endKind, startSize, endSize;
  } rows[] = {
      {"dashed", {{0x1C0, 0xFF}, {0x1CE, 2}}, 1, 3, 1, 0, 1, 5, 0, 0, 0, 0},
      {"dashed with flat cap", {{0x1C0, 0xFF}, {0x1CE, 2}, {0x1D7, 0}}, 1, 2, 1, 0, 1, 5, 0, 0,
       0, 0},
      {"round cap", {{0x1D7, 1}, {0x1D6, 2}}, 1, 1, 1, 1, 3, 5, 0, 0, 0, 0},
      {"width and double line", {{0x1CB, 12700}, {0x1CD, 1}}, 1, 1, 2, 0, 1, 20, 0, 0, 0, 0},
      {"no line", {{0x1C0, 0xFF}, {0x1FF, 0x80000}}, 1, 1, 0, 0, 1, 5, 0, 0, 0, 0},
      {"line on keeps the dash", {{0x1CE, 1}, {0x1FF, 0x80008}}, 1, 5, 1, 0, 1, 5, 0, 0, 0, 0},
      {"arrows", {{0x1D0, 1}, {0x1D1, 5}, {0x1D2, 2}, {0x1D3, 0}}, 20, 1, 1, 0, 1, 5, 1, 2, 7, 5},
      {"arrows of a rectangle ignored", {{0x1D0, 1}, {0x1D1, 2}}, 1, 1, 1, 0, 1, 5, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    // Only the shape type changes, the preset stays 1; whether arrows are taken therefore depends
    // on the type in the record.
    Converted c(r.props, {}, 1, r.shapeType);
    c.run();
    const KrLineFormat& l = c.format->m_line;
    EXPECT_EQ(l.m_nStyle, r.style) << r.what;
    EXPECT_EQ(l.m_nCompound, r.compound) << r.what;
    EXPECT_EQ(l.m_nCap, r.cap) << r.what;
    EXPECT_EQ(l.m_nJoin, r.join) << r.what;
    EXPECT_EQ(l.m_nWidth, r.width) << r.what;
    EXPECT_EQ(l.startKind(), r.startKind) << r.what;
    EXPECT_EQ(l.endKind(), r.endKind) << r.what;
    EXPECT_EQ(l.startSize(), r.startSize) << r.what;
    EXPECT_EQ(l.endSize(), r.endSize) << r.what;
  }
  // A picture frame without a line group draws no line.
  Converted picture({{0x181, 0xFF}}, {}, 1, 75, kKwpFramePicture);
  picture.frame.m_nFlags1 = 0x80;
  picture.run();
  EXPECT_TRUE(picture.format->m_line.isInvisible());
}

// The line's back colour gives the outline of text art its colour; other
// shapes keep their line colour.
TEST_F(OfficeArtConvertTest, TextArtTakesTheLineBackColour) {
  struct Row {
    int32_t preset;
    uint32_t colour;
  } rows[] = {{136, 0x00FF00}, {150, 0x00FF00}, {1, 0x0000FF}};
  for (const Row& r : rows) {
    Converted c({{0x1C0, 0x0000FF}, {0x1C2, 0x00FF00}}, {}, r.preset, r.preset);
    c.run();
    EXPECT_EQ(c.format->m_line.m_crColor, r.colour) << r.preset;
  }
}

TEST_F(OfficeArtConvertTest, AShadowIsKeptOnlyWhenOn) {
  // Offsets go from EMU to twips: 25400 / 635 = 40 and 12700 / 635 = 20. In 0x30003 the upper half
  // marks bits 1 and 2 as given and the lower half sets both.
  Converted on({{0x201, 0x404040}, {0x205, 25400}, {0x206, 12700}, {0x23F, 0x30003}});
  on.run();
  ASSERT_NE(on.format->m_pShadow, nullptr);
  EXPECT_EQ(on.format->m_pShadow->m_crColor, 0x404040u);
  EXPECT_EQ(on.format->m_pShadow->m_nOffsetX, 40);
  EXPECT_EQ(on.format->m_pShadow->m_nOffsetY, 20);
  EXPECT_EQ(on.format->m_pShadow->m_nShadowType, 0);
  // Bit 0x20000 says the on/off flag is given and the lower half leaves it clear: explicitly off,
  // so the colour does not bring a shadow into being.
  Converted off({{0x201, 0x404040}, {0x23F, 0x20000}});
  off.run();
  EXPECT_EQ(off.format->m_pShadow, nullptr);
  // Here the flag word is absent altogether, and a colour alone must not create a shadow either.
  Converted none({{0x201, 0x404040}});
  none.run();
  EXPECT_EQ(none.format->m_pShadow, nullptr);
}

TEST_F(OfficeArtConvertTest, TextBoxWrapAndFlagsReachTheFrame) {
  // Margins, anchoring, wrap distances in EMU; the flag word puts it
  // behind the text.
  Converted c({{0x81, 63500}, {0x82, 127000}, {0x83, 190500}, {0x84, 254000}, {0x87, 1},
               {0x384, 63500}, {0x385, 127000}, {0x386, 190500}, {0x387, 254000},
               {0x3BF, 0x200020}});
  c.run();
  // Both groups use the same four lengths, 63500 / 635 = 100 up to 254000 / 635 = 400, so one
  // array serves the insets and the outer margins. Four different values would reveal swapped
  // sides.
  const int32_t expected[4] = {100, 200, 300, 400};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(c.frame.m_textInsets[k], expected[k]) << k;
    EXPECT_EQ(c.frame.m_outerMargins[k], expected[k]) << k;
  }
  // Bits 0x0C hold the anchoring as a two-bit field: property 0x87 of 1 gives 0x04, and 2 gives
  // 0x08 further down.
  EXPECT_EQ(c.frame.m_nFlags0 & 0x0C, 0x04);
  // 0x200020 marks the behind-text bit 0x20 as given and sets it. It says nothing of bit 0x02, so
  // the frame is not hidden.
  EXPECT_EQ(c.frame.m_nFlags0 & 0x02, 0x02);
  EXPECT_EQ(c.frame.m_nFlags2 & 0x08, 0);
  // Without group-shape properties: 180 twips left and right.
  Converted plain({{0x181, 0xFF}, {0x87, 2}, {0x3BF, 0x20002}});
  // A marker value: with no wrap distance given, left and right are set to 180 but the top margin
  // must keep what it had.
  plain.frame.m_outerMargins[1] = 77;
  plain.run();
  EXPECT_EQ(plain.frame.m_outerMargins[0], 180);
  EXPECT_EQ(plain.frame.m_outerMargins[1], 77);
  EXPECT_EQ(plain.frame.m_outerMargins[2], 180);
  EXPECT_EQ(plain.frame.m_nFlags0 & 0x0C, 0x08);
  // 0x20002 gives and sets only the hidden bit; the behind-text bit is not marked as given, so the
  // frame stays in front.
  EXPECT_EQ(plain.frame.m_nFlags0 & 0x02, 0);
  EXPECT_EQ(plain.frame.m_nFlags2 & 0x08, 0x08);  // hidden
}

// The shape booleans put the shape behind the text; the group-shape flags,
// which come after them, decide when they are given too.
TEST_F(OfficeArtConvertTest, ShapeBooleansPutTheShapeBehindTheText) {
  const struct {
    const char* name;
    std::vector<Prop> props;
    // The expected state of bit 0x02 in m_nFlags0. In the first case 0x33F is 0, so its presence
    // alone puts the shape behind. In the second, 0x200000 gives the behind bit as clear, which
    // overrides that.
    uint8_t behind;
  } cases[] = {
      {"shape booleans", {{0x33F, 0}}, 0x02},
      {"shape booleans, then group flags in front", {{0x33F, 0x10001}, {0x3BF, 0x200000}}, 0},
      {"group flags behind", {{0x3BF, 0x200020}}, 0x02},
      {"neither", {{0x181, 0xFF}}, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Converted c(k.props);
    c.run();
    EXPECT_EQ(c.frame.m_nFlags0 & 0x02, k.behind);
  }
}

// Complex data carry no ids or separators. They lie in property order, and each property finds its
// part by adding up the lengths before it: text 0 to 5, font 6 to 15, shade colours 16 to 29. One
// length taken wrongly would shift everything after it.
TEST_F(OfficeArtConvertTest, ComplexDataAreReadInStep) {
  // Text and font both complex, then shade colours: each reads its own.
  Bytes complex;
  const char16_t text[] = u"Hi!";
  // Three UTF-16 units make the 6 bytes named by 0x80C0, and five make the 10 bytes of 0x80C5; no
  // terminator is written.
  for (int i = 0; i < 3; ++i) put16(complex, text[i]);
  const char16_t font[] = u"Arial";
  for (int i = 0; i < 5; ++i) put16(complex, font[i]);
  put16(complex, 1);
  put16(complex, 1);
  put16(complex, 8);
  put32(complex, 0x00FF00);
  put32(complex, 0x10000);
  const std::vector<Prop> props = {{0x80C0, 6}, {0xC3, 24u << 16}, {0x80C5, 10},
                                   {0x180, 7}, {0x8197, 14}};
  Converted plain(props, complex);
  plain.run();
  EXPECT_TRUE(plain.reader.m_geometryText.given);
  EXPECT_EQ(plain.reader.m_geometryText.text.length(), 3);
  EXPECT_EQ(plain.reader.m_geometryText.text.unicode()[2].ucs, u'!');
  ASSERT_EQ(plain.reader.m_geometryText.font.length(), 5);
  EXPECT_EQ(plain.reader.m_geometryText.font.unicode()[0].ucs, u'A');
  // The size is 16.16 fixed point, and 24.0 is expected as 240.
  EXPECT_EQ(plain.reader.m_geometryText.size, 240);
  ASSERT_EQ(plain.format->m_fill.m_aStops.count(), 1u);
  EXPECT_EQ(plain.format->m_fill.m_aStops.elementAt(0)->position, 100);
  // A text effect takes the text into its path.
  Converted art(props, complex, 136, 136);
  art.run();
  ASSERT_NE(art.format->m_pTextPath, nullptr);
  EXPECT_EQ(art.format->m_pTextPath->m_strText.length(), 3);
  EXPECT_EQ(art.format->m_pTextPath->m_nSize, 240);
  EXPECT_EQ(art.format->m_fill.m_aStops.count(), 1u);
}

TEST_F(OfficeArtConvertTest, ThreeDSettingsFillTheExtrusionRecords) {
  // Most numbers here are 16.16 fixed point, the negative angles cast to keep their sign bits.
  // 0x80008 both gives and sets the bit that switches the body on.
  Converted c({{0x281, 3u << 16}, {0x285, 254000}, {0x2BF, 0x80008}, {0x2C0, uint32_t(-20 * 65536)},
               {0x2D0, uint32_t(-135 * 65536)}, {0x2D2, 65536}, {0x2D5, 1000}, {0x2D6, 32768}});
  c.run();
  ASSERT_NE(c.format->m_pExtrusion, nullptr);
  EXPECT_DOUBLE_EQ(c.format->m_pExtrusion->m_dDiffusity, 3.0);
  EXPECT_EQ(c.format->m_pExtrusion->m_nBackDepth, 254000);
  EXPECT_EQ(c.format->m_pExtrusion->m_nFlags, 0x80008u);
  ASSERT_NE(c.format->m_pExtrusionView, nullptr);
  EXPECT_DOUBLE_EQ(c.format->m_pExtrusionView->m_dRotationY, -20.0);
  EXPECT_DOUBLE_EQ(c.format->m_pExtrusionView->m_dSkewAngle, -135.0);
  EXPECT_DOUBLE_EQ(c.format->m_pExtrusionView->m_dAmbient, 1.0);
  EXPECT_EQ(c.format->m_pExtrusionView->m_nKeyLightZ, 5000);
  // 32768 is 0.5 and is expected as 1.0, because light levels become whole numbers.
  EXPECT_DOUBLE_EQ(c.format->m_pExtrusionView->m_dKeyLightLevel, 1.0);
  // The body is switched on: the shape draws in 3-D through its model.
  EXPECT_TRUE(c.format->has3D());
  EXPECT_NE(c.format->m_pExtrusionModel, nullptr);
  // The ambient level keeps its fraction (the light levels are whole).
  Converted dim({{0x2D2, 19661}, {0x2D6, 49152}});
  dim.run();
  ASSERT_NE(dim.format->m_pExtrusionView, nullptr);
  EXPECT_DOUBLE_EQ(dim.format->m_pExtrusionView->m_dAmbient, 19661 / 65536.0);
  EXPECT_DOUBLE_EQ(dim.format->m_pExtrusionView->m_dKeyLightLevel, 1.0);
  Converted flat({{0x181, 0xFF}});
  flat.run();
  EXPECT_EQ(flat.format->m_pExtrusion, nullptr);
  EXPECT_EQ(flat.format->m_pExtrusionView, nullptr);
  EXPECT_FALSE(flat.format->has3D());
  // Settings with the body switched off (or never switched) stay records.
  for (uint32_t flags : {0x80000u, 0x8u, 0u}) {
    Converted off({{0x285, 254000}, {0x2BF, flags}, {0x2C0, uint32_t(-20 * 65536)}});
    off.run();
    ASSERT_NE(off.format->m_pExtrusion, nullptr) << flags;
    EXPECT_FALSE(off.format->has3D()) << flags;
    EXPECT_EQ(off.format->m_pExtrusionModel, nullptr) << flags;
  }
  // View properties alone create the view record, without an extrusion record and without 3-D
  // drawing.
  Converted viewOnly({{0x2C0, uint32_t(-20 * 65536)}, {0x2D0, uint32_t(-135 * 65536)}});
  viewOnly.run();
  ASSERT_NE(viewOnly.format->m_pExtrusionView, nullptr);
  EXPECT_EQ(viewOnly.format->m_pExtrusion, nullptr);
  EXPECT_FALSE(viewOnly.format->has3D());
}

// Builds the vertex array from x, y pairs: the same six-byte header as the shade colours, then the
// coordinates.
Bytes vertexArray(uint16_t elementSize, const std::vector<int32_t>& xy) {
  Bytes b;
  const uint16_t n = uint16_t(xy.size() / 2);
  put16(b, n);
  put16(b, n);
  put16(b, elementSize);
  for (int32_t v : xy) {
    // Size 8 means two 32-bit coordinates per vertex; other sizes write 16-bit ones, four bytes
    // per vertex, which is what the marker 0xFFF0 stands for.
    if (elementSize == 8) {
      put32(b, uint32_t(v));
    } else {
      put16(b, uint32_t(v));
    }
  }
  return b;
}

TEST_F(OfficeArtConvertTest, FreeFormsTakeTheirOutlineAndAdjustValues) {
  struct Row {
    uint16_t elementSize;
    // Unlike the shade colours, this length leaves out the six header bytes: four vertices of 8
    // bytes are given as 32, of 4 bytes as 16. The segments' value of 12 does include them: 6 + 3
    // * 2.
    uint32_t valueBytes;
    bool outline;
  } rows[] = {{8, 32, true}, {0xFFF0, 16, true}, {5, 20, false}};
  for (const Row& r : rows) {
    Bytes complex = vertexArray(r.elementSize, {0, 0, 21600, 0, 21600, 21600, 0, 21600});
    // The helper wrote only 16 bytes of coordinates for size 5. Padding to header plus 20 makes
    // the data match the stated length, so the refusal is due to the element size and the segments
    // still start where expected.
    if (r.elementSize == 5) complex.resize(6 + 20);
    Bytes segments;
    put16(segments, 3);
    put16(segments, 3);
    put16(segments, 2);
    // Move to, then three line-tos in one segment word, then the end: 1 + 3 points use up the four
    // vertices.
    put16(segments, 0x4000);
    put16(segments, 0x0003);
    put16(segments, 0x8000);
    complex.insert(complex.end(), segments.begin(), segments.end());
    Converted c({{0x144, 0}, {0x8145, r.valueBytes}, {0x8146, 12}, {0x147, 5400}}, complex, 0,
                0);
    c.run();
    ShapeAdjustValues adjust;
    c.format->getAdjustValues(&adjust);
    // The adjust value must arrive even when the vertices are refused.
    EXPECT_EQ(adjust.value[0], 5400) << r.elementSize;
    EXPECT_EQ(adjust.given[0], 1) << r.elementSize;
    if (!r.outline) {
      EXPECT_EQ(c.format->m_nPreset, 1) << "refused vertices draw a rectangle";
      continue;
    }
    EXPECT_EQ(c.format->m_nPreset, 0);
    const ShapeCustomProp* segmentProp = nullptr;
    const ShapeCustomProp* vertexProp = nullptr;
    // Custom properties are told apart by kind, 3 for vertices and 4 for segments, not by their
    // place in the list.
    for (uint32_t i = 0; i < c.format->m_customProps.count(); ++i) {
      const ShapeCustomProp* p = c.format->m_customProps.elementAt(i);
      if (p->kind == 3) vertexProp = p;
      if (p->kind == 4) segmentProp = p;
    }
    ASSERT_NE(vertexProp, nullptr) << r.elementSize;
    ASSERT_NE(segmentProp, nullptr);
    // The data pointer is untyped, so the cast has to agree with the kind checked above.
    auto* vertices = static_cast<KrTypedArray<GeometryVertex>*>(vertexProp->data);
    ASSERT_EQ(vertices->count(), 4u);
    EXPECT_EQ(vertices->elementAt(2)->x.value, 21600u);
    auto* segs = static_cast<KrTypedArray<GeometrySegment>*>(segmentProp->data);
    ASSERT_EQ(segs->count(), 3u);
    EXPECT_EQ(segs->elementAt(0)->command, kSegMoveTo);
    EXPECT_EQ(segs->elementAt(1)->command, kSegLineTo);
    EXPECT_EQ(segs->elementAt(1)->count, 3);
    EXPECT_EQ(segs->elementAt(2)->command, kSegEnd);
  }
}

TEST_F(OfficeArtConvertTest, APolarHandleMakesItsAdjustValueAnAngle) {
  Bytes handle;
  put16(handle, 1);
  put16(handle, 1);
  put16(handle, 36);
  Bytes h(36, 0);
  h[0] = 0x08;  // polar
  h[8] = 2;     // the third word 2 reads as 10800
  handle.insert(handle.end(), h.begin(), h.end());
  // 42 is the six-byte header plus one 36-byte handle. The polar handle makes 0x147 a 16.16 angle,
  // so 90 << 16 comes out as 90. The second value stays 7; read as fixed point it would shrink to
  // almost 0.
  Converted c({{0x147, 90u << 16}, {0x148, 7}, {0x8155, 42}}, handle, 5, 5);
  c.run();
  ShapeAdjustValues adjust;
  c.format->getAdjustValues(&adjust);
  EXPECT_EQ(adjust.value[0], 90);
  EXPECT_EQ(adjust.value[1], 7);
}

// A BLIP record of a type with its body: one identifier and a tag byte
// before bitmap data; identifier and metafile header before metafiles.
Bytes blipRecord(uint16_t type, uint16_t instance, const Bytes& data, bool metafile,
                 int32_t lie = 0) {
  // Sixteen identifier bytes of arbitrary content open the body in both forms.
  Bytes body(16, 0xAB);
  if (metafile) {
    Bytes header(34, 0);
    const uint32_t n = uint32_t(data.size());
    // Bytes 28 to 31 hold the stored size, low byte first. The first two header bytes repeat its
    // low half, enough for these short samples.
    for (int k = 0; k < 4; ++k) header[28 + k] = uint8_t(n >> (8 * k));
    header[0] = header[28];
    header[1] = header[29];
    header[32] = 0xFE;  // stored as is
    body.insert(body.end(), header.begin(), header.end());
  } else {
    body.push_back(0xFF);
  }
  body.insert(body.end(), data.begin(), data.end());
  Bytes r;
  // The record's first word holds the instance in its upper 12 bits and a version of 0 in the
  // lower four.
  put16(r, uint32_t(instance << 4));
  put16(r, type);
  // A lie changes only the stated length, never the bytes that follow. The sum is done in 64 bits
  // so that a negative lie works before the cast.
  put32(r, uint32_t(int64_t(body.size()) + lie));
  r.insert(r.end(), body.begin(), body.end());
  return r;
}

// The smallest EMF these tests need: a header record of type 1 and length 88, with the " EMF"
// signature at offset 40.
Bytes emfBytes() {
  Bytes b(88, 0);
  b[0] = 1;  // EMR_HEADER
  b[4] = 88;
  b[40] = ' ';
  b[41] = 'E';
  b[42] = 'M';
  b[43] = 'F';
  return b;
}

Bytes wmfBytes() {
  Bytes b = {0xD7, 0xCD, 0xC6, 0x9A};
  // At 40 bytes the sample ends before the place of the EMF signature, so it passes as a WMF and
  // fails when the record claims to be an EMF.
  b.resize(40, 0);
  return b;
}

// A 2 x 2 24-bit device-independent bitmap.
Bytes dibBytes() {
  Bytes b;
  put32(b, 40);
  put32(b, 2);
  put32(b, 2);
  put16(b, 1);
  put16(b, 24);
  // Six zero fields complete the header: 12 + 4 + 24 = 40 bytes.
  for (int i = 0; i < 6; ++i) put32(b, 0);
  for (int row = 0; row < 2; ++row) {
    for (int i = 0; i < 6; ++i) b.push_back(0x40);
    // A row is 2 * 3 = 6 bytes and must be padded to a multiple of four, hence two more.
    b.push_back(0);
    b.push_back(0);
  }
  return b;
}

OfficeArtBlipEntry entryOf(uint8_t type, uint32_t foDelay) {
  // Braces clear the fields that are not set below.
  OfficeArtBlipEntry e{};
  e.btWin32 = type;
  e.foDelay = foDelay;
  return e;
}

// The last two rows lie in opposite directions: one record claims 1000 bytes beyond the stream,
// the other is 4 bytes too short for the size in its own metafile header.
TEST_F(OfficeArtConvertTest, BlipRecordsReadIntoImagesOrFail) {
  struct Row {
    const char* what;
    Bytes record;
    uint8_t btWin32;
    int32_t result;
  } rows[] = {
      {"EMF", blipRecord(0xF01A, 0x3D4, emfBytes(), true), 2, 1},
      {"EMF that is a WMF", blipRecord(0xF01A, 0x3D4, wmfBytes(), true), 2, 0},
      {"WMF", blipRecord(0xF01B, 0x216, wmfBytes(), true), 3, 1},
      {"bitmap", blipRecord(0xF01F, 0x7A8, dibBytes(), false), 7, 1},
      {"not a BLIP", blipRecord(0xF00B, 0, dibBytes(), false), 7, 0},
      {"length past the stream", blipRecord(0xF01F, 0x7A8, dibBytes(), false, 1000), 7, 0},
      {"metafile size that lies", blipRecord(0xF01A, 0x3D4, emfBytes(), true, -4), 2, 0},
  };
  for (const Row& r : rows) {
    OfficeArtReader reader;
    OfficeArtStream stream;
    // The stream points into the row's buffer, which must outlive the read.
    stream.data = r.record.data();
    stream.size = uint32_t(r.record.size());
    const OfficeArtBlipEntry e = entryOf(r.btWin32, 0);
    KrDib image;
    EXPECT_EQ(reader.readBlipInto(&image, &stream, &e), r.result) << r.what;
    if (r.result == 1) {
      // A successful read ends exactly behind the record; a failed one must leave the position at
      // 0, where it began.
      EXPECT_EQ(stream.position, stream.size) << r.what;
      EXPECT_TRUE(image.hasSourceData()) << r.what;
    } else {
      EXPECT_EQ(stream.position, 0u) << r.what;
    }
  }
}

TEST_F(OfficeArtConvertTest, PictureShapesListTheirStoreEntry) {
  // A delay stream with a bitmap at offset 8 and a store of five entries.
  Bytes delay(8, 0);
  const Bytes blip = blipRecord(0xF01F, 0x7A8, dibBytes(), false);
  delay.insert(delay.end(), blip.begin(), blip.end());
  OfficeArtStream stream;
  stream.data = delay.data();
  stream.size = uint32_t(delay.size());
  stream.kind = 1;
  struct Row {
    const char* what;
    std::vector<Prop> props;
    uint32_t delayOffset;
    // The property counts from 1 and the index from 0, so 2 gives 1, and 7 is held to the last of
    // five entries, index 4. A row with -1 expects no picture.
    int32_t blipIndex;
    bool listed;
  } rows[] = {
      {"pib 7 of 5 takes the fifth", {{0x4104, 7}}, 8, 4, true},
      {"pib 2", {{0x4104, 2}, {0x100, 0x8000}}, 8, 1, true},
      {"offset past the stream", {{0x4104, 1}}, 5000, 0, false},
      {"no pib", {{0x100, 0x8000}}, 8, -1, false},
  };
  for (const Row& r : rows) {
    Converted c(r.props, {}, 1, 75, kKwpFramePicture);
    c.shape.isPicture = 1;
    // All five entries point to the same BLIP, so only the stored index shows which one was
    // chosen.
    for (int i = 0; i < 5; ++i) c.reader.m_blips.append(entryOf(7, r.delayOffset));
    PictureCache cache;
    c.reader.m_pPictures = &cache;
    // Rows share one stream, and each read must go to its entry's offset rather than carry on
    // where the row before stopped.
    c.run(&stream);
    // The qualified name selects the member declared in the base class KrShapeFormat.
    const KrPictureFormat* picture = c.format->KrShapeFormat::m_pPicture;
    if (r.blipIndex < 0) {
      EXPECT_TRUE(picture == nullptr || picture->m_nPictureId == 0) << r.what;
      EXPECT_EQ(cache.count(), 0u) << r.what;
      continue;
    }
    ASSERT_NE(picture, nullptr) << r.what;
    // The index is recorded even when the offset lies past the stream; only the cache entry and
    // the picture id are then missing.
    EXPECT_EQ(picture->m_nBlipIndex, r.blipIndex) << r.what;
    EXPECT_EQ(cache.count(), r.listed ? 1u : 0u) << r.what;
    EXPECT_EQ(picture->m_nPictureId != 0, r.listed) << r.what;
    EXPECT_EQ(picture->m_nReserved1, 4u) << r.what;  // a bitmap's kind
  }
  // A crop of a picture: half the top away.
  Converted cropped({{0x4104, 1}, {0x100, 0x8000}}, {}, 1, 75, kKwpFramePicture);
  cropped.shape.isPicture = 1;
  cropped.reader.m_blips.append(entryOf(5, 8));
  cropped.run(&stream);
  ASSERT_NE(cropped.format->KrShapeFormat::m_pPicture, nullptr);
  EXPECT_EQ(cropped.format->KrShapeFormat::m_pPicture->cropRect().set, 1);
  // The crop is a 16.16 fraction of the picture: 0x8000 / 0x10000 = 0.5.
  EXPECT_DOUBLE_EQ(cropped.format->KrShapeFormat::m_pPicture->cropRect().top, 0.5);
}

}  // namespace
