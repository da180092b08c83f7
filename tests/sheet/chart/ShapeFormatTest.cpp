// Shape properties of chart elements into the model's line and fill
// formats: line styles of the dash presets and the pattern lines, weights,
// colours, line ends; solid, gradient and pattern fills; no fill.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/KrTestHeap.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/reader/ChartPartRecords.h"
#include "sheet/chart/reader/XlsxShapeFormat.h"
#include "sheet/base/xlsLineEnds.h"
#include "sheet/base/xlsPalette.h"

namespace {

// The shape properties of a chart space made of `inner`.
class ShapeFormatTest : public KrTestHeap {
 protected:
  // The returned pointer belongs to the record tree held by reader_, and the next call replaces
  // that reader. Use the result before calling again, as the tests do by passing it straight into
  // one XlsxApplyShapeFormat call.
  const ChartXmlFragment* spPr(const std::string& inner) {
    const std::string xml =
        "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:spPr>" +
        inner + "</c:spPr></c:chartSpace>";
    reader_ = std::make_unique<ChartPartReader>();
    // A failed read is reported together with the fragment but does not end the test, so the
    // return below still has to cope with a reader that holds no space.
    EXPECT_TRUE(reader_->readXml(xml.data(), xml.size())) << inner;
    return reader_->space() != nullptr ? reader_->space()->spPr.get() : nullptr;
  }
  // The mask drops the top byte of the palette entry, so colours are compared by red, green and
  // blue alone.
  uint32_t rgb(int32_t index) { return chart_.getPalette()->getColor(index) & 0xFFFFFF; }
  void TearDown() override {
    // The parsed records go before the base fixture's teardown; left to the destructor, they would
    // be freed only after it.
    reader_.reset();
    KrTestHeap::TearDown();
  }
  std::unique_ptr<ChartPartReader> reader_;
  xlsChartModel chart_;
};

}  // namespace

TEST_F(ShapeFormatTest, LinesTakeTheirStyleWeightColourAndEnds) {
  struct Case {
    const char* what;
    const char* ln;
    int16_t style;
    // Widths in the file are EMU, 12700 to the point, and weights are twentieths of a point, so
    // 635 EMU make one unit: 12700 gives 20, 9525 gives 15, and 318, just over half a unit, rounds
    // up to 1.
    int32_t weight;  // -1: unchanged
  } cases[] = {
      {"one point solid", "<a:ln w=\"12700\"><a:prstDash val=\"solid\"/></a:ln>", 1, 20},
      {"sysDot", "<a:ln w=\"9525\"><a:prstDash val=\"sysDot\"/></a:ln>", 2, 15},
      {"dash", "<a:ln><a:prstDash val=\"dash\"/></a:ln>", 5, -1},
      {"dashDot", "<a:ln><a:prstDash val=\"dashDot\"/></a:ln>", 6, -1},
      {"dot", "<a:ln><a:prstDash val=\"dot\"/></a:ln>", 2, -1},
      {"lgDash", "<a:ln><a:prstDash val=\"lgDash\"/></a:ln>", 8, -1},
      {"lgDashDotDot", "<a:ln><a:prstDash val=\"lgDashDotDot\"/></a:ln>", 10, -1},
      {"sysDashDotDot", "<a:ln><a:prstDash val=\"sysDashDotDot\"/></a:ln>", 9, -1},
      {"no dash", "<a:ln w=\"318\"/>", 1, 1},
      {"a negative width", "<a:ln w=\"-5\"/>", 1, -1},
      {"no line", "<a:ln w=\"25400\"><a:noFill/></a:ln>", 255, -1},
      {"50 % pattern", "<a:ln><a:pattFill prst=\"pct50\"/></a:ln>", 16, -1},
      {"75 % pattern", "<a:ln><a:pattFill prst=\"pct75\"/></a:ln>", 15, -1},
      {"25 % pattern", "<a:ln><a:pattFill prst=\"pct25\"/></a:ln>", 17, -1},
      {"another pattern", "<a:ln><a:pattFill prst=\"weave\"/></a:ln>", 3, -1},
  };
  for (const Case& c : cases) {
    xlsLineFormat line;
    line.style = 3;
    // No width in the table gives 99, so an untouched weight can be told from a written one. The
    // no-line case depends on this: its 25400 would give 40, yet 99 has to stay.
    line.weight = 99;
    XlsxApplyShapeFormat(spPr(c.ln), &chart_, nullptr, &line);
    EXPECT_EQ(line.style, c.style) << c.what;
    EXPECT_EQ(line.weight, c.weight < 0 ? 99 : c.weight) << c.what;
  }

  // The colour of the line's own fill; a gradient line its first stop's.
  xlsLineFormat line;
  XlsxApplyShapeFormat(spPr("<a:ln><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln>"),
                       &chart_, nullptr, &line);
  EXPECT_EQ(rgb(line.color), 0xFF0000u);
  XlsxApplyShapeFormat(
      spPr("<a:ln><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"00FF00\"/></a:gs>"
           "<a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"/></a:gs></a:gsLst></a:gradFill></a:ln>"),
      &chart_, nullptr, &line);
  // The record still held red from the call before, so green shows that the colour is replaced and
  // that the blue stop at 100000 is not the one taken.
  EXPECT_EQ(rgb(line.color), 0x00FF00u);

  // Ends: types mapped to the chart's kinds, sizes 3 x width + length.
  xlsLineFormat ended;
  XlsxApplyShapeFormat(
      spPr(
          "<a:ln><a:headEnd type=\"arrow\" w=\"lg\" len=\"sm\"/><a:tailEnd type=\"oval\"/></a:ln>"),
      &chart_, nullptr, &ended);
  ASSERT_NE(ended.getLineEnds(), nullptr);
  EXPECT_EQ(ended.getLineEnds()->startKind, 2);
  // With small, medium and large counted as 0, 1 and 2, a large width and small length give 3 x 2
  // + 0 = 6. The tail names no size and counts as medium both ways, 3 x 1 + 1 = 4.
  EXPECT_EQ(ended.getLineEnds()->startSize, 6);
  EXPECT_EQ(ended.getLineEnds()->endKind, 5);
  EXPECT_EQ(ended.getLineEnds()->endSize, 4);
}

TEST_F(ShapeFormatTest, FillsTakeTheirPatternAndColours) {
  struct Case {
    const char* what;
    const char* fill;
    int32_t pattern;
    // The pattern case expects its colours crossed: the red of fgClr arrives in backColor and the
    // blue of bgClr in foreColor.
    uint32_t fore, back;  // 0xFFFFFFFF: unchanged
    // Compared for gradients only, which are the rows with pattern 70. Angles are in 60000ths of a
    // degree: 5400000 is 90 degrees and gives 1, 1, 18900000 is 315 and gives 4, 2, while 30
    // degrees gets 9, 9.
    int32_t style, variant;
  } cases[] = {
      {"solid", "<a:solidFill><a:srgbClr val=\"123456\"/></a:solidFill>", 1, 0x123456, 0xFFFFFFFF,
       0, 0},
      {"no fill", "<a:noFill/>", 0, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0},
      {"pattern, one higher",
       "<a:pattFill prst=\"pct50\"><a:fgClr><a:srgbClr val=\"FF0000\"/></a:fgClr>"
       "<a:bgClr><a:srgbClr val=\"0000FF\"/></a:bgClr></a:pattFill>",
       8, 0x0000FF, 0xFF0000, 0, 0},
      {"pattern without colours", "<a:pattFill prst=\"pct50\"/>", 3, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0},
      {"linear 90",
       "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs>"
       "<a:gs pos=\"100000\"><a:srgbClr val=\"00FF00\"/></a:gs></a:gsLst><a:lin "
       "ang=\"5400000\"/></a:gradFill>",
       70, 0xFF0000, 0x00FF00, 1, 1},
      {"linear 315",
       "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs></a:gsLst>"
       "<a:lin ang=\"18900000\"/></a:gradFill>",
       70, 0xFF0000, 0xFFFFFFFF, 4, 2},
      {"linear 30", "<a:gradFill><a:lin ang=\"1800000\"/></a:gradFill>", 70, 0xFFFFFFFF, 0xFFFFFFFF,
       9, 9},
      {"rectangle from the left",
       "<a:gradFill><a:path path=\"rect\"><a:fillToRect l=\"-100000\"/></a:path></a:gradFill>", 70,
       0xFFFFFFFF, 0xFFFFFFFF, 5, 1},
      {"circle from the top right",
       "<a:gradFill><a:path path=\"circle\"><a:fillToRect r=\"-100000\" t=\"-100000\"/>"
       "</a:path></a:gradFill>",
       70, 0xFFFFFFFF, 0xFFFFFFFF, 8, 4},
      {"shape", "<a:gradFill><a:path path=\"shape\"/></a:gradFill>", 70, 0xFFFFFFFF, 0xFFFFFFFF, 8,
       5},
  };
  for (const Case& c : cases) {
    xlsFillFormat fill;
    fill.pattern = 3;
    // The marker -7 stands for a colour nobody wrote. The checks below compare it as a raw index,
    // without the palette, because they ask whether the field was touched and not which colour it
    // shows.
    fill.foreColor = fill.backColor = -7;
    XlsxApplyShapeFormat(spPr(c.fill), &chart_, &fill, nullptr);
    EXPECT_EQ(fill.pattern, c.pattern) << c.what;
    if (c.fore == 0xFFFFFFFF) {
      EXPECT_EQ(fill.foreColor, -7) << c.what;
    } else {
      EXPECT_EQ(rgb(fill.foreColor), c.fore) << c.what;
    }
    if (c.back == 0xFFFFFFFF) {
      EXPECT_EQ(fill.backColor, -7) << c.what;
    } else {
      EXPECT_EQ(rgb(fill.backColor), c.back) << c.what;
    }
    if (c.pattern == 70) {
      EXPECT_EQ(fill.param1, c.style) << c.what;
      EXPECT_EQ(fill.param2, c.variant) << c.what;
      EXPECT_EQ(fill.flag1, 1) << c.what;
    }
  }
  // Without shape properties, or without a fill record, nothing changes.
  xlsFillFormat fill;
  fill.pattern = 3;
  XlsxApplyShapeFormat(nullptr, &chart_, &fill, nullptr);
  // These properties hold a line but no fill, and no line record is passed, so the call has
  // nothing to write.
  XlsxApplyShapeFormat(spPr("<a:ln w=\"100\"/>"), &chart_, &fill, nullptr);
  EXPECT_EQ(fill.pattern, 3);
}

TEST(ShapeFormatTables, DashStylesAndEndSizes) {
  // Indexed by the dash code, 0 to 12. Several codes share a style: 0, 7 and 12 all give 1, the
  // style a solid line gets.
  const int32_t shape[] = {1, 5, 6, 2, 8, 9, 10, 1, 4, 6, 11, 2, 1};
  for (int32_t d = 0; d <= 12; ++d) EXPECT_EQ(XlsxDashToLineStyle(d), shape[d]) << d;
  // Here the codes run downwards, 0 for large and 2 for small, with the width first, and the
  // result starts at 1: 9 - 3 x width - length, so (0, 2) gives 7. The line record above holds 6
  // for that same large and small end, one less.
  EXPECT_EQ(XlsxLineEndSize(2, 2), 1);  // small, small
  EXPECT_EQ(XlsxLineEndSize(1, 1), 5);
  EXPECT_EQ(XlsxLineEndSize(0, 0), 9);  // large, large
  EXPECT_EQ(XlsxLineEndSize(0, 2), 7);
}
