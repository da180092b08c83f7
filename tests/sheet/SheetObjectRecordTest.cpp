// Sheet objects read from the common object data of their OBJ record: a
// plain object, a group and a chart frame with the drawing layer's
// properties (BIFF8), an object of the older record (BIFF5), and records
// cut short, which leave the object as it was.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/context/KrHeap.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShape.h"
#include "image/PictureCache.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsObjectRecord.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes* out, uint32_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}

// The BIFF8 common object data from its kind on (18 bytes).
Bytes Common8(uint16_t kind, uint16_t id, uint16_t options) {
  Bytes b;
  for (uint32_t v : {uint32_t{kind}, uint32_t{id}, uint32_t{options}}) Put16(&b, v);
  b.resize(18, 0xEE);  // the reserved bytes are skipped, whatever they hold
  return b;
}

// The BIFF5 common object data from its kind on (30 bytes): kind, id,
// options, anchor (column, x offset, row, y offset, twice), macro length.
Bytes Common5(uint16_t kind, uint16_t id, uint16_t options, const std::vector<uint16_t>& anchor) {
  Bytes b;
  for (uint32_t v : {uint32_t{kind}, uint32_t{id}, uint32_t{options}}) Put16(&b, v);
  for (uint16_t v : anchor) Put16(&b, v);
  Put16(&b, 0);
  b.resize(30, 0);
  return b;
}

// A rectangle's properties: red fill, 2-pt blue line (palette index 12),
// turned 270 degrees (written as -90), flipped across, anchored B3:D6.
xlsDrawingProps RectangleProps() {
  xlsDrawingProps p;
  p.type = 1;
  p.id = 1025;
  p.flipH = true;
  p.anchored = true;
  p.anchor.col1 = 1;
  p.anchor.dx1 = 512;
  p.anchor.row1 = 2;
  p.anchor.dy1 = 128;
  p.anchor.col2 = 3;
  p.anchor.row2 = 5;
  p.fillSet = true;
  p.fillColour = 0x0000FF;
  p.lineSet = true;
  p.lineColour = 0x0800000C;
  p.lineWidth = 25400;
  p.rotation = -90;
  p.name = u"Box";
  p.description = u"A red box";
  return p;
}

class ObjectRecords : public ::testing::Test {
 protected:
  void SetUp() override { sheet_ = book_.addSheet(0); }
  xlsBook book_{nullptr, false, false};
  xlsSheet* sheet_ = nullptr;
};

}  // namespace

TEST_F(ObjectRecords, PlainObjectTakesRecordAndDrawingProperties) {
  // Options: bit 0 locked, bit 4 printed.
  const Bytes record = Common8(2, 7, 0x0011);
  const xlsDrawingProps props = RectangleProps();
  xlsObjectRecordReader reader(record.data(), record.size(), true);
  reader.drawingProps = &props;
  xlsSheetObj o(sheet_);
  ASSERT_TRUE(o.readObjectRecord(reader));
  EXPECT_EQ(reader.remaining(), 0u);
  // The drawing layer's identifier stays the object's; the record's is kept.
  EXPECT_EQ(o.getId(), 1025u);
  EXPECT_EQ(o.recordId, 7);
  EXPECT_EQ(o.recordOptions, 0x0011);
  EXPECT_EQ(o.recordStates[0], 1);
  EXPECT_EQ(o.recordStates[1], 1);
  EXPECT_EQ(o.anchor.col1, 1);
  EXPECT_EQ(o.anchor.dx1, 512);
  EXPECT_EQ(o.anchor.row1, 2);
  EXPECT_EQ(o.anchor.dy1, 128);
  EXPECT_EQ(o.anchor.col2, 3);
  EXPECT_EQ(o.anchor.row2, 5);
  EXPECT_FALSE(o.ooxmlOffsets);
  EXPECT_EQ(o.getRotation(), 270);
  EXPECT_TRUE(o.isFlippedH());
  EXPECT_FALSE(o.isFlippedV());
  EXPECT_EQ(o.name, KrString("Box"));
  EXPECT_EQ(o.recordName, KrString("Box"));
  EXPECT_EQ(o.description, KrString("A red box"));
  EXPECT_EQ(o.getObjectType(), xlsSheetObj::kKindRectangle);
  ASSERT_NE(o.shape(), nullptr);
  EXPECT_EQ(o.shape()->m_fill.m_crColor, 0x0000FFu);
  // Palette slot 12 is blue, in the painter's order (0x00BBGGRR) as the
  // direct colours are.
  EXPECT_EQ(o.shape()->m_line.m_crColor, 0xFF0000u);
  EXPECT_EQ(o.shape()->m_line.m_nWidth, 40);  // 2 pt
  EXPECT_EQ(o.shape()->m_nRotation, 270);
}

// A pattern fill's 8 x 8 one-bit bitmap names its hatch (its set bits or
// their inverse), drawn in the fill colour on the second one; a bitmap of
// another size fills solid; a texture is its picture repeated.
// A line's width in EMU becomes whole twips, cut toward zero, at least one.
TEST_F(ObjectRecords, LineWidthsBecomeWholeTwips) {
  const struct {
    int64_t emu;
    int32_t twips;
  } cases[] = {{12700, 20}, {12000, 18}, {9525, 15}, {634, 1}, {1269, 1}, {1270, 2}};
  for (const auto& c : cases) {
    xlsDrawingProps props = RectangleProps();
    props.lineWidth = c.emu;
    const Bytes record = Common8(2, 7, 0x0011);
    xlsObjectRecordReader reader(record.data(), record.size(), true);
    reader.drawingProps = &props;
    xlsSheetObj o(sheet_);
    ASSERT_TRUE(o.readObjectRecord(reader)) << c.emu;
    ASSERT_NE(o.shape(), nullptr);
    EXPECT_EQ(o.shape()->m_line.m_nWidth, c.twips) << c.emu;
  }
}

TEST_F(ObjectRecords, PatternAndTextureFillsOfTheProperties) {
  // A bottom-up bitmap file of the hatch's rows (inverted on request), or
  // of 16 x 16 pixels.
  auto bitmap = [](int32_t hatch, bool invert, int32_t side) {
    auto put32 = [](Bytes* b, uint32_t v) {
      Put16(b, v & 0xFFFF);
      Put16(b, v >> 16);
    };
    const uint32_t pixels = 14 + 40 + 8;
    Bytes b = {'B', 'M'};
    put32(&b, pixels + 4 * static_cast<uint32_t>(side));
    put32(&b, 0);
    put32(&b, pixels);
    put32(&b, 40);
    put32(&b, static_cast<uint32_t>(side));
    put32(&b, static_cast<uint32_t>(side));
    Put16(&b, 1);  // planes
    Put16(&b, 1);  // bits per pixel
    b.resize(14 + 40, 0);
    put32(&b, 0x000000);  // the two colours
    put32(&b, 0xFFFFFF);
    // Rows of four bytes, the last row first.
    for (int32_t i = 0; i < side; ++i) {
      uint8_t row = side == 8 ? KrHatchPatterns[hatch - 1][7 - i] : 0x55;
      if (invert) row = static_cast<uint8_t>(~row);
      b.insert(b.end(), {row, 0, 0, 0});
    }
    return b;
  };
  auto store = [this](const Bytes& file) {
    auto* bytes = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(file.size())));
    std::copy(file.begin(), file.end(), bytes);
    return book_.getPictures()->addPictureBytes(bytes, static_cast<uint32_t>(file.size()));
  };
  const struct {
    uint32_t type;
    int32_t hatch;
    bool invert;
    int32_t side;
    int32_t fill, pattern;
  } cases[] = {
      {1, 6, false, 8, kFillPattern, 6},
      {1, 6, true, 8, kFillPattern, 6},
      {1, 12, false, 8, kFillPattern, 12},
      {1, 6, false, 16, kFillSolid, 0},
      {2, 6, false, 16, kFillPicture, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type * 100 + c.hatch);
    const uint32_t id = store(bitmap(c.hatch, c.invert, c.side));
    ASSERT_NE(id, 0u);
    xlsDrawingProps p = RectangleProps();
    p.fillType = c.type;
    p.fillPicture = id;
    p.fillColour = 0x0000FF;
    p.fillBackColour = 0x00FF00;
    const Bytes record = Common8(2, 7, 0x0011);
    xlsObjectRecordReader reader(record.data(), record.size(), true);
    reader.drawingProps = &p;
    xlsSheetObj o(sheet_);
    ASSERT_TRUE(o.readObjectRecord(reader));
    ASSERT_NE(o.shape(), nullptr);
    const KrFillFormat& f = o.shape()->m_fill;
    EXPECT_EQ(f.m_nType, c.fill);
    if (c.fill != kFillPicture) EXPECT_EQ(f.m_crColor & 0xFFFFFF, 0x0000FFu);
    if (c.fill == kFillPattern) {
      EXPECT_EQ(f.m_nPattern, c.pattern);
      EXPECT_EQ(f.m_crBackColor & 0xFFFFFF, 0x00FF00u);
    }
    if (c.fill == kFillPicture) {
      ASSERT_NE(f.m_pPicture, nullptr);
      EXPECT_EQ(f.m_pPicture->m_nPictureId, id);
      EXPECT_EQ(f.m_pPicture->m_bTiled, 1);
    }
  }
}

TEST_F(ObjectRecords, PaletteColoursOfTheProperties) {
  xlsSheetObj o(sheet_);
  // Palette slot 10 is red: 0x0000FF in the painter's order (red and blue
  // came out exchanged when the slot's 0x00RRGGBB was handed on).
  const uint32_t index10 = 0x0000FF;
  struct Case {
    uint32_t value;
    bool fill;
    uint32_t expected;
  } cases[] = {
      {0x00123456, true, 0x123456},     // a colour
      {0x0800000A, false, index10},     // a palette index
      {0x01000040, true, 0x000000},     // window text
      {0x01000041, false, 0xFFFFFF},    // window background
      {0x080000FE, true, 0xFFFFFF},     // past the palette: the fill's default
      {0x080000FE, false, 0x000000},    // ... and the line's
      {0x10000005, true, 0xFFFFFF},     // a system colour
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(o.paletteColorToRgb(c.value, c.fill), c.expected);
  }
}

// Colours that name the shape's own colours: a one-colour shade's second
// colour is the fill colour made darker or lighter (it drew as white), and
// a line may take the fill colour (it drew black).
TEST_F(ObjectRecords, ColoursNamingTheShapesOwnColours) {
  const uint32_t red = 0x0000FF, green = 0x00FF00;  // the painter's order
  const struct {
    const char* what;
    uint32_t back, line;
    uint32_t expectedBack, expectedLine;
  } cases[] = {
      {"fill colour darker by half", 0x108001F0, 0x000000, ScaleColorBrightness(red, 50) & 0xFFFFFF, 0x000000},
      {"fill colour lighter", 0x103302F0, 0x000000, ScaleColorBrightness(red, 180) & 0xFFFFFF, 0x000000},
      {"the fill colour itself; a line in it", 0x100000F0, 0x100000F0, red, red},
      {"line in the second colour", green, 0x100000F5, green, green},
      {"a line colour from the line: darker to black", 0x100001F2, 0x0000FF, 0x000000, 0x0000FF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    xlsDrawingProps p = RectangleProps();
    p.fillType = 7;
    p.fillColour = red;
    p.fillBackColour = c.back;
    p.lineColour = c.line;
    const Bytes record = Common8(2, 7, 0x0011);
    xlsObjectRecordReader reader(record.data(), record.size(), true);
    reader.drawingProps = &p;
    xlsSheetObj o(sheet_);
    ASSERT_TRUE(o.readObjectRecord(reader));
    ASSERT_NE(o.shape(), nullptr);
    EXPECT_EQ(o.shape()->m_fill.m_nType, kFillGradient);
    EXPECT_EQ(o.shape()->m_fill.m_crColor & 0xFFFFFF, red);
    EXPECT_EQ(o.shape()->m_fill.m_crBackColor & 0xFFFFFF, c.expectedBack);
    EXPECT_EQ(o.shape()->m_line.m_crColor & 0xFFFFFF, c.expectedLine);
  }
  // A shadow in the fill colour made darker, its highlight lighter.
  xlsDrawingProps p = RectangleProps();
  p.fillColour = red;
  p.shadow = true;
  p.shadowColour = 0x108001F0;
  p.shadowExtras = true;
  p.shadowHighlight = 0x108002F0;  // the fill colour, lighter
  const Bytes record = Common8(2, 7, 0x0011);
  xlsObjectRecordReader reader(record.data(), record.size(), true);
  reader.drawingProps = &p;
  xlsSheetObj o(sheet_);
  ASSERT_TRUE(o.readObjectRecord(reader));
  ASSERT_NE(o.shape(), nullptr);
  ASSERT_NE(o.shape()->shadow(), nullptr);
  EXPECT_EQ(o.shape()->shadow()->m_crColor & 0xFFFFFF, ScaleColorBrightness(red, 50) & 0xFFFFFF);
  EXPECT_EQ(o.shape()->shadow()->m_crBackColor & 0xFFFFFF, ScaleColorBrightness(red, 150) & 0xFFFFFF);
}

TEST_F(ObjectRecords, GroupTakesItsBoxAndNoShape) {
  const Bytes record = Common8(0, 3, 0);
  xlsDrawingProps props = RectangleProps();
  props.group = true;
  props.id = 2048;
  props.box = KrRect(0, 0, 21600, 10800);
  xlsObjectRecordReader reader(record.data(), record.size(), true);
  reader.drawingProps = &props;
  xlsGroup g(sheet_);
  ASSERT_TRUE(g.readObjectRecord(reader));
  EXPECT_EQ(g.getId(), 2048u);
  EXPECT_EQ(g.recordId, 3);
  EXPECT_EQ(g.childBox, KrRect(0, 0, 21600, 10800));
  EXPECT_EQ(g.anchor.col2, 3);
  EXPECT_EQ(g.name, KrString("Box"));
  EXPECT_EQ(g.shape(), nullptr);
  EXPECT_EQ(g.getObjectType(), xlsSheetObj::kKindGroup);
}

TEST_F(ObjectRecords, ChartFrameTakesItsChartRecords) {
  const Bytes record = Common8(5, 4, 0);
  xlsDrawingProps props = RectangleProps();
  props.type = 201;
  auto chart = std::make_unique<xlsChartStream>();
  const uint8_t units[2] = {0, 0};
  ASSERT_TRUE(chart->add(0x1001, units, 2));
  const xlsChartStream* given = chart.get();
  xlsObjectRecordReader reader(record.data(), record.size(), true);
  reader.drawingProps = &props;
  reader.chart = &chart;
  xlsChartFrame frame(sheet_);
  ASSERT_TRUE(frame.readObjectRecord(reader));
  EXPECT_EQ(frame.chartStream.get(), given);
  EXPECT_EQ(chart, nullptr);
  EXPECT_EQ(frame.recordId, 4);
  EXPECT_EQ(frame.anchor.row2, 5);
  // Not a group in the drawing layer: no member box, and no shape.
  EXPECT_EQ(frame.childBox, KrRect(0, 0, 0, 0));
  EXPECT_EQ(frame.shape(), nullptr);
  EXPECT_TRUE(frame.isChart());
}

// A chart object's shadow in the drawing layer's properties becomes the
// frame's own (offsets EMU to twips, within two inches; the colour through
// the palette); a copy keeps it.
TEST_F(ObjectRecords, ChartFrameTakesItsShadow) {
  const uint32_t index10 = 0x0000FF;  // palette red in the painter's order
  static const struct {
    bool shadow;
    uint32_t colour;
    int32_t x, y;  // EMU
    int32_t dx, dy;  // twips
  } kCases[] = {
      {true, 0x00808080, 25400, 25400, 40, 40},
      {true, 0x0800000A, -38100, 12700, -60, 20},
      {true, 0x00000000, 9144000, -9144000, 2880, -2880},
      {false, 0x00123456, 25400, 25400, 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    const Bytes record = Common8(5, 4, 0);
    xlsDrawingProps props = RectangleProps();
    props.type = 201;
    props.shadow = c.shadow;
    props.shadowColour = c.colour;
    props.shadowX = c.x;
    props.shadowY = c.y;
    xlsObjectRecordReader reader(record.data(), record.size(), true);
    reader.drawingProps = &props;
    xlsChartFrame frame(sheet_);
    ASSERT_TRUE(frame.readObjectRecord(reader));
    EXPECT_EQ(frame.hasShadow, c.shadow ? 1 : 0);
    if (!c.shadow) continue;
    EXPECT_EQ(frame.shadowDx, c.dx);
    EXPECT_EQ(frame.shadowDy, c.dy);
    EXPECT_EQ(frame.shadowColour, (c.colour >> 24) != 0 ? index10 : (c.colour & 0xFFFFFF));
    xlsChartFrame copy(sheet_);
    copy.copyFrom(&frame, nullptr);
    EXPECT_EQ(copy.hasShadow, 1);
    EXPECT_EQ(copy.shadowDx, c.dx);
    EXPECT_EQ(copy.shadowDy, c.dy);
    EXPECT_EQ(copy.shadowColour, frame.shadowColour);
  }
}

TEST_F(ObjectRecords, OlderRecordGivesIdentifierOptionsAndAnchor) {
  struct Case {
    uint16_t options;
    int state;  // the state byte the one option bit sets
  } cases[] = {{0x0001, 0}, {0x0002, 1}, {0x0004, 2}, {0x0010, 3},
               {0x0080, 4}, {0x0100, 5}, {0x0200, 6}, {0x0400, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    // Offsets past the cell read as the whole cell.
    const Bytes record = Common5(2, 9, c.options, {1, 256, 2, 64, 3, 2000, 4, 300});
    xlsObjectRecordReader reader(record.data(), record.size(), false);
    xlsSheetObj o(sheet_);
    ASSERT_TRUE(o.readObjectRecord(reader));
    EXPECT_EQ(reader.remaining(), 0u);
    EXPECT_EQ(o.getId(), 9u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(o.recordStates[i], i == c.state ? 1 : 0) << i;
    EXPECT_EQ(o.anchor.col1, 1);
    EXPECT_EQ(o.anchor.dx1, 256);
    EXPECT_EQ(o.anchor.row1, 2);
    EXPECT_EQ(o.anchor.dy1, 64);
    EXPECT_EQ(o.anchor.col2, 3);
    EXPECT_EQ(o.anchor.dx2, 1024);
    EXPECT_EQ(o.anchor.row2, 4);
    EXPECT_EQ(o.anchor.dy2, 256);
    EXPECT_EQ(o.shape(), nullptr);
  }
}

TEST_F(ObjectRecords, RecordsCutShortLeaveTheObjectAsItWas) {
  const xlsDrawingProps props = RectangleProps();
  struct Case {
    const char* name;
    Bytes record;
    bool biff8;
  } cases[] = {
      {"BIFF8", Common8(2, 7, 0x0011), true},
      {"BIFF5", Common5(2, 9, 0x0400, {1, 0, 2, 0, 3, 0, 4, 0}), false},
  };
  for (const Case& c : cases) {
    for (size_t n = 0; n < c.record.size(); ++n) {
      SCOPED_TRACE(std::string(c.name) + " cut at " + std::to_string(n));
      // An exact copy, so that a read past the cut is a read past the block.
      std::unique_ptr<uint8_t[]> bytes(new uint8_t[n + 1]);
      std::copy(c.record.begin(), c.record.begin() + static_cast<std::ptrdiff_t>(n), bytes.get());
      xlsObjectRecordReader reader(n == 0 ? nullptr : bytes.get(), n, c.biff8);
      reader.drawingProps = c.biff8 ? &props : nullptr;
      xlsSheetObj o(sheet_);
      o.setId(77);
      o.anchor.col1 = 12;
      EXPECT_FALSE(o.readObjectRecord(reader));
      EXPECT_TRUE(reader.failed());
      EXPECT_EQ(o.getId(), 77u);
      EXPECT_EQ(o.recordId, 0);
      EXPECT_EQ(o.anchor.col1, 12);
      EXPECT_EQ(o.shape(), nullptr);
      EXPECT_EQ(o.name, KrString(""));
    }
  }
  // A group cut short keeps its box too.
  const Bytes cut(5, 0);
  xlsObjectRecordReader reader(cut.data(), cut.size(), true);
  reader.drawingProps = &props;
  xlsGroup g(sheet_);
  g.childBox = KrRect(1, 2, 3, 4);
  EXPECT_FALSE(g.readObjectRecord(reader));
  EXPECT_EQ(g.childBox, KrRect(1, 2, 3, 4));
}
