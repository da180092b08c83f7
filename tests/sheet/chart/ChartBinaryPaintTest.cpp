// Binary chart substreams read and painted: their records against their
// chart-part twins, legends, fonts, markers, lines, shades and patterns.
#include "ChartTypesPaintFixture.h"

namespace {

// Little-endian words and doubles of a chart substream written here.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> d;
  for (uint32_t w : words) d.push_back(static_cast<uint8_t>(w)), d.push_back(static_cast<uint8_t>(w >> 8));
  return d;
}
void AppendDouble(std::vector<uint8_t>* d, double v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof v);
  for (int i = 0; i < 8; ++i) d->push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

// Columns of two series, the first shaded red to blue by its gel frame,
// and a legend placed by hand at the bottom left with the second entry
// deleted and a red border: the binary records paint as the chart part
// that says the same, pixel for pixel within the colour tolerance.
TEST_F(ChartTypesPaintTest, BinaryRecordsPaintAsTheirChartPartTwin) {
  const std::string xml =
      "<?xml version=\"1.0\"?><c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart><c:plotArea><c:layout/>"
      "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>"
      "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:spPr><a:gradFill><a:gsLst><a:gs pos=\"0\">"
      "<a:srgbClr val=\"FF0000\"/></a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"/></a:gs></a:gsLst>"
      "<a:lin ang=\"5400000\"/></a:gradFill><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"000000\"/>"
      "</a:solidFill></a:ln></c:spPr><c:val><c:numLit><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>3</c:v></c:pt>"
      "<c:pt idx=\"1\"><c:v>5</c:v></c:pt></c:numLit></c:val></c:ser>"
      "<c:ser><c:idx val=\"1\"/><c:order val=\"1\"/><c:val><c:numLit><c:ptCount val=\"2\"/><c:pt idx=\"0\">"
      "<c:v>4</c:v></c:pt><c:pt idx=\"1\"><c:v>2</c:v></c:pt></c:numLit></c:val></c:ser>"
      "<c:gapWidth val=\"150\"/><c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart></c:plotArea>"
      "<c:legend><c:legendPos val=\"b\"/><c:legendEntry><c:idx val=\"1\"/><c:delete val=\"1\"/></c:legendEntry>"
      "<c:layout><c:manualLayout><c:xMode val=\"edge\"/><c:yMode val=\"edge\"/><c:x val=\"0.05\"/>"
      "<c:y val=\"0.85\"/><c:w val=\"0.3\"/><c:h val=\"0.1\"/></c:manualLayout></c:layout><c:spPr><a:ln "
      "w=\"12700\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln></c:spPr></c:legend>"
      "</c:chart></c:chartSpace>";
  xlsChartStream st;
  auto rec = [&st](uint16_t id, const std::vector<uint8_t>& d) { st.add(id, d.data(), d.size()); };
  auto number = [](uint16_t row, uint16_t col, double v) {
    std::vector<uint8_t> d = Words({row, col, 15});
    AppendDouble(&d, v);
    return d;
  };
  // The gel frame's properties: a linear shade, red (OfficeArt order) to blue, downwards.
  std::vector<uint8_t> gel = Words({3 | (4 << 4), 0xF00B, 24, 0});
  for (const auto& p : std::vector<std::pair<uint16_t, uint32_t>>{
           {0x180, 7}, {0x181, 0x0000FF}, {0x183, 0xFF0000}, {0x18B, 0}}) {
    std::vector<uint8_t> w = Words({p.first, p.second & 0xFFFF, p.second >> 16});
    gel.insert(gel.end(), w.begin(), w.end());
  }
  rec(0x1033, {});
  for (int s = 0; s < 2; ++s) {
    rec(0x1003, Words({1, 1, 2, 2, 1, 0}));
    rec(0x1033, {});
    if (s == 0) {
      rec(0x1006, Words({0xFFFF, 0, 0, 0}));
      rec(0x1033, {});
      rec(0x1007, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0});
      rec(0x1066, gel);
      rec(0x1034, {});
    } else {
      rec(0x1043, Words({0xFFFF, 1}));  // its legend entry deleted
    }
    rec(0x1034, {});
  }
  rec(0x1041, Words({0, 0, 0, 0, 0, 0, 0, 0, 0}));
  rec(0x1033, {});
  std::vector<uint8_t> format(16, 0);
  format.push_back(0), format.push_back(0), format.push_back(0), format.push_back(0);
  rec(0x1014, format);
  rec(0x1033, {});
  rec(0x1017, Words({0, 150, 0}));
  rec(0x1034, {});
  rec(0x1034, {});
  std::vector<uint8_t> legend(16, 0);
  legend.push_back(0), legend.push_back(1), legend.push_back(0x0F), legend.push_back(0);
  rec(0x1015, legend);
  rec(0x1033, {});
  rec(0x104F, Words({5, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
  std::vector<uint8_t> layout = Words({0x089D, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0, 0});
  for (double v : {0.05, 0.85, 0.3, 0.1}) AppendDouble(&layout, v);
  rec(0x089D, layout);
  rec(0x1032, Words({0, 3}));
  rec(0x1033, {});
  rec(0x1007, {0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0});
  rec(0x1034, {});
  rec(0x1034, {});
  rec(0x1065, Words({1}));
  const double values[2][2] = {{3, 5}, {4, 2}};
  for (uint16_t s = 0; s < 2; ++s)
    for (uint16_t p = 0; p < 2; ++p) rec(0x0203, number(p, s, values[s][p]));
  rec(0x1034, {});
  rec(0x000A, {});

  constexpr int32_t kW = 400, kH = 300;
  ASSERT_NE(paint(xml, kW, kH, "twin_part"), nullptr);
  std::vector<uint32_t> part;
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) part.push_back(pixel(x, y));
  // A frame of an empty chart whose model the records fill.
  const std::string empty =
      "<?xml version=\"1.0\"?><c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
      "<c:chart/></c:chartSpace>";
  frame_ = xlsChartDrawing::createFromXml(empty.data(), empty.size());
  ASSERT_NE(frame_, nullptr);
  xlsChartReader reader(frame_->model(), &st, false);
  ASSERT_TRUE(reader.read());
  KrPainter& p = target(kW, kH);
  ASSERT_TRUE(frame_->paint(&p, KrRect(0, 0, kW, kH)));
  dump("twin_records");
  int32_t differing = 0, red = 0;
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      const uint32_t a = part[static_cast<size_t>(y) * kW + x], b = pixel(x, y);
      if (!near(a, b, 24)) ++differing;
      if (near(b, 0xFF0000, 24)) ++red;
    }
  EXPECT_LT(differing, kW * kH / 100) << differing;
  // The red of the shaded series and the legend's border are there.
  EXPECT_GT(red, 200);
}

// A chart substream of `series` series of three points in one chart group
// of `type` (its record's data given), each series with a format block whose
// records are `formats[i]` (Excel 97 to 2002 leave out the records of
// automatic formats), a legend at the right; `group` records follow the
// chart group's type record (its 3-D view, say).
xlsChartStream BinaryGroupChart(
    uint16_t type, const std::vector<uint8_t>& data,
    const std::vector<std::vector<std::pair<uint16_t, std::vector<uint8_t>>>>& formats,
    const std::vector<std::vector<double>>& values,
    const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& group = {},
    const std::vector<uint8_t>& legendTail = {0x03, 1, 0x1F, 0},
    const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& legendBlock = {}) {
  xlsChartStream st;
  auto rec = [&st](uint16_t id, const std::vector<uint8_t>& d) { st.add(id, d.data(), d.size()); };
  rec(0x1033, {});
  for (size_t s = 0; s < values.size(); ++s) {
    const uint16_t n = static_cast<uint16_t>(values[s].size());
    rec(0x1003, Words({1, 1, n, n, 1, 0}));
    rec(0x1033, {});
    rec(0x1006, Words({0xFFFF, static_cast<uint16_t>(s), static_cast<uint16_t>(s), 0}));
    rec(0x1033, {});
    rec(0x105F, Words({0}));
    for (const auto& r : formats[s]) rec(r.first, r.second);
    rec(0x1034, {});
    rec(0x1045, Words({0}));
    rec(0x1034, {});
  }
  rec(0x1041, Words({0, 0, 0, 0, 0, 0, 0, 0, 0}));
  rec(0x1033, {});
  std::vector<uint8_t> format(20, 0);
  rec(0x1014, format);
  rec(0x1033, {});
  rec(type, data);
  for (const auto& r : group) rec(r.first, r.second);
  std::vector<uint8_t> legend(16, 0);
  legend.insert(legend.end(), legendTail.begin(), legendTail.end());
  rec(0x1015, legend);
  if (!legendBlock.empty()) {
    rec(0x1033, {});
    for (const auto& r : legendBlock) rec(r.first, r.second);
    rec(0x1034, {});
  }
  rec(0x1034, {});
  rec(0x1034, {});
  rec(0x1065, Words({1}));
  for (size_t s = 0; s < values.size(); ++s)
    for (size_t p = 0; p < values[s].size(); ++p) {
      std::vector<uint8_t> d = Words({static_cast<uint16_t>(p), static_cast<uint16_t>(s), 15});
      AppendDouble(&d, values[s][p]);
      rec(0x0203, d);
    }
  rec(0x1034, {});
  rec(0x000A, {});
  return st;
}

// A binary legend placed at the bottom by its manual layout keeps the
// legend record's vertical flag: stacked, its entries stand in one column in
// the layout's box (the layout record set the flag from the place, and the
// box laid them out in a row); without the flag they stand in a row.
TEST_F(ChartTypesPaintTest, ABinaryLegendsVerticalFlagStacksItInItsManualBox) {
  std::vector<uint8_t> layout = Words({0x089D, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0, 0});
  for (double v : {0.3, 0.6, 0.4, 0.35}) AppendDouble(&layout, v);
  for (const bool vertical : {false, true}) {
    SCOPED_TRACE(vertical);
    const xlsChartStream st =
        BinaryGroupChart(0x1017, Words({0, 150, 0}), {{}, {}, {}}, {{1, 2}, {3, 4}, {5, 6}}, {},
                         {0, 1, static_cast<uint8_t>(vertical ? 0x1F : 0x0F), 0}, {{0x089D, layout}});
    ASSERT_TRUE(paintBinary(st, nullptr));
    EXPECT_EQ(frame_->model()->legend().position, xlsChartLegend::kBottom);
    const ChartLegendDrawable* legend = frame_->drawable()->getLegendDrawable();
    ASSERT_NE(legend, nullptr);
    ASSERT_EQ(legend->entryCount(), 3);
    const xlsRect &a = legend->entry(0).keyRect, &c = legend->entry(2).keyRect;
    EXPECT_EQ(a.x == c.x && a.y < c.y, vertical);
    EXPECT_EQ(a.y == c.y, !vertical);
  }
}

// A binary legend at the bottom that the file stacks stands in a column
// there too; without the flag it is a row.
TEST_F(ChartTypesPaintTest, ABinaryLegendsVerticalFlagStacksItAtTheBottom) {
  for (const bool vertical : {false, true}) {
    SCOPED_TRACE(vertical);
    const xlsChartStream st = BinaryGroupChart(0x1017, Words({0, 150, 0}), {{}, {}, {}}, {{1, 2}, {3, 4}, {5, 6}}, {},
                                               {0, 1, static_cast<uint8_t>(vertical ? 0x1F : 0x0F), 0});
    ASSERT_TRUE(paintBinary(st, nullptr));
    EXPECT_EQ(frame_->model()->legend().position, xlsChartLegend::kBottom);
    EXPECT_EQ(frame_->model()->legend().manual, 0);
    const ChartLegendDrawable* legend = frame_->drawable()->getLegendDrawable();
    ASSERT_NE(legend, nullptr);
    ASSERT_EQ(legend->entryCount(), 3);
    const xlsRect &a = legend->entry(0).keyRect, &c = legend->entry(2).keyRect;
    EXPECT_EQ(a.x == c.x && a.y < c.y, vertical);
    EXPECT_EQ(a.y == c.y, !vertical);
  }
}

// A binary chart whose texts name no font draws them in the first font of
// the workbook's table: they fell to the engine's default face, a serif.
TEST_F(ChartTypesPaintTest, BinaryChartTextsWithoutAFontTakeTheWorkbooksFirstFont) {
  xlsChartStream st = BinaryGroupChart(0x1017, Words({0, 150, 0}), {{}}, {{1, 2}});
  st.fontFaces = {"Arial", "Courier New"};
  st.fontHeights = {200, 240};
  ASSERT_TRUE(paintBinary(st, nullptr));
  EXPECT_EQ(frame_->model()->getChartAreaText()->faceName, "Arial");
  EXPECT_EQ(frame_->model()->legend().effectiveFaceName(), "Arial");
}

// Series of a binary line chart whose format blocks leave out the marker
// record (automatic) show the automatic marker of their index, diamond then
// square, on the plot and in their legend key alike: the key showed a
// square for every series.
TEST_F(ChartTypesPaintTest, AutomaticMarkersOfBinarySeriesShowInTheirLegendKeys) {
  const xlsChartStream st = BinaryGroupChart(0x1018, Words({0}), {{}, {}}, {{1, 2, 3}, {4, 5, 6}});
  ASSERT_TRUE(paintBinary(st, "binary-automatic-markers"));
  const ChartLegendDrawable* legend = frame_->drawable()->getLegendDrawable();
  ASSERT_NE(legend, nullptr);
  ASSERT_EQ(legend->entryCount(), 2);
  for (int32_t s = 0; s < 2; ++s) {
    SCOPED_TRACE(s);
    auto* series = renderer<ChartLineSeries>(s);
    ASSERT_NE(series, nullptr);
    xlsChartMarker m;
    series->markerFor(0, &m);
    EXPECT_EQ(m.markerType, s == 0 ? xlsChartMarker::kDiamond : xlsChartMarker::kSquare);
    const uint32_t rgb = frame_->model()->getPalette()->getColor(m.fillColor) & 0xFFFFFF;
    const xlsRect& key = legend->entry(s).keyRect;
    const int32_t points[2][2] = {{series->entryAt(0).cx(), series->entryAt(0).cy()},
                                  {key.x + key.width / 2, key.y + key.height / 2}};
    for (const auto& at : points) {
      // The marker's top; a corner of its box is inside a square only.
      EXPECT_TRUE(colourNear(at[0], at[1] - 3, rgb, 0, 40)) << at[0] << "," << at[1];
      EXPECT_EQ(colourNear(at[0] + 3, at[1] - 3, rgb, 0, 40), s == 1) << at[0] << "," << at[1];
    }
  }
}

// A binary scatter series without a line record has an automatic line and
// joins its points; one whose line record says none shows its markers only
// (the automatic line was dropped as if the chart were markers only).
TEST_F(ChartTypesPaintTest, BinaryScatterSeriesJoinTheirPointsUnlessTheirLineIsNone) {
  const std::vector<std::pair<uint16_t, std::vector<uint8_t>>> none = {
      {0x1007, {0, 0, 0, 0, 5, 0, 0xFF, 0xFF, 0, 0, 8, 0}}};
  const xlsChartStream st =
      BinaryGroupChart(0x101B, Words({100, 1, 0}), {{}, none}, {{1, 5, 1}, {9, 5, 9}});
  ASSERT_TRUE(paintBinary(st, "binary-scatter-lines"));
  for (int32_t s = 0; s < 2; ++s) {
    SCOPED_TRACE(s);
    auto* series = renderer<ChartScatterSeries>(s);
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->getEntryCount(), 3);
    const int32_t colour =
        frame_->drawable()->automaticColour(frame_->model()->getPlot()->getSeries(s), -1);
    const uint32_t rgb = frame_->model()->getPalette()->getColor(colour) & 0xFFFFFF;
    const auto& a = series->entryAt(0);
    const auto& b = series->entryAt(1);
    EXPECT_EQ(colourNear((a.cx() + b.cx()) / 2, (a.cy() + b.cy()) / 2, rgb, 2, 40), s == 0);
    EXPECT_TRUE(colourNear(a.cx(), a.cy(), rgb, 1, 40));
  }
}

// A gel frame shaded from the middle (focus 50) has its back colour at both
// ends of the column and its colour in the middle; the shade was drawn as
// one colour.
TEST_F(ChartTypesPaintTest, BinaryShadesOutFromTheMiddleReachBothEnds) {
  std::vector<uint8_t> gel = Words({3 | (5 << 4), 0xF00B, 30, 0});
  for (const auto& p : std::vector<std::pair<uint16_t, uint32_t>>{
           {0x180, 7}, {0x181, 0x0000FF}, {0x183, 0xFF0000}, {0x18B, 0}, {0x18C, 50}}) {
    const std::vector<uint8_t> w = Words({p.first, p.second & 0xFFFF, p.second >> 16});
    gel.insert(gel.end(), w.begin(), w.end());
  }
  const xlsChartStream st = BinaryGroupChart(
      0x1017, Words({0, 150, 0}),
      {{{0x100A, {0xFF, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 10, 0, 9, 0}}, {0x1066, gel}}},
      {{8, 8, 8}});
  ASSERT_TRUE(paintBinary(st, "binary-mirrored-shade"));
  auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
  auto* bars = dynamic_cast<ChartBarSeries*>(plot->getRendererAt(0));
  ASSERT_NE(bars, nullptr);
  const xlsRect& r = bars->getBarRect(0);
  ASSERT_GT(r.height, 20);
  const int32_t x = r.x + r.width / 2;
  EXPECT_TRUE(colourNear(x, r.y + 2, 0x0000FF, 0, 60));
  EXPECT_TRUE(colourNear(x, r.y + r.height - 3, 0x0000FF, 0, 60));
  EXPECT_TRUE(colourNear(x, r.y + r.height / 2, 0xFF0000, 1, 60));
}

// A series whose area format gives a fill pattern is hatched: the pattern's
// 1 bits in the fill's fore colour and its 0 bits in its back colour, after
// the reader's exchange of the two, so that the binary pattern colour (here
// red) shows on the clear bits; it was filled solid in the fore colour.
// Pattern k draws row k - 2 of the table (9: the 75 % row 22 88 ...).
// Columns, areas and the legend key alike.
TEST_F(ChartTypesPaintTest, BinaryPatternFillsHatchTheirSeries) {
  const struct {
    uint16_t type;
    std::vector<uint8_t> data;
    uint8_t pattern;
    double lo, hi;  // the red share of the fill
  } kCases[] = {
      {0x1017, Words({0, 150, 0}), 1, 0.99, 1.0},  {0x1017, Words({0, 150, 0}), 2, 0.02, 0.12},
      {0x1017, Words({0, 150, 0}), 7, 0.45, 0.55}, {0x1017, Words({0, 150, 0}), 9, 0.70, 0.80},
      {0x101A, Words({0}), 9, 0.70, 0.80},         {0x101A, Words({0}), 11, 0.45, 0.55}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.type) + " pattern " + std::to_string(c.pattern));
    // Red (slot 10) on white (slot 9).
    const std::vector<uint8_t> area = {0xFF,      0, 0, 0, 0xFF, 0xFF, 0xFF, 0,
                                       c.pattern, 0, 0, 0, 10,   0,    9,    0};
    const xlsChartStream st = BinaryGroupChart(c.type, c.data, {{{0x100A, area}}}, {{8, 8, 8}});
    ASSERT_TRUE(paintBinary(
        st, ("binary-hatch-" + std::to_string(c.type) + "-" + std::to_string(c.pattern)).c_str()));
    auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
    xlsRect box = plot->innerRect();
    if (c.type == 0x1017) {
      auto* bars = dynamic_cast<ChartBarSeries*>(plot->getRendererAt(0));
      ASSERT_NE(bars, nullptr);
      box = bars->getBarRect(1);
    } else {
      // The middle third of the plot's lower half, inside the area.
      box.setBounds(box.x + box.width / 3, box.y + box.height / 2, box.width / 3, box.height / 2);
    }
    const auto share = [&](const xlsRect& b) {
      int32_t red = 0, white = 0;
      for (int32_t y = b.y + 3; y < b.y + b.height - 3; ++y)
        for (int32_t x = b.x + 3; x < b.x + b.width - 3; ++x) {
          red += near(pixel(x, y), 0xFF0000, 40) ? 1 : 0;
          white += near(pixel(x, y), 0xFFFFFF, 40) ? 1 : 0;
        }
      return red + white > 0 ? static_cast<double>(red) / (red + white) : -1.0;
    };
    ASSERT_GT(box.width, 16);
    ASSERT_GT(box.height, 16);
    const double plotShare = share(box);
    EXPECT_GE(plotShare, c.lo);
    EXPECT_LE(plotShare, c.hi);
    const ChartLegendDrawable* legend = frame_->drawable()->getLegendDrawable();
    ASSERT_NE(legend, nullptr);
    ASSERT_EQ(legend->entryCount(), 1);
    const xlsRect& key = legend->entry(0).keyRect;
    if (key.width > 8 && key.height > 8) {
      const double keyShare = share(xlsRect(key.x - 1, key.y - 1, key.width + 2, key.height + 2));
      EXPECT_GE(keyShare, c.lo - 0.15);
      EXPECT_LE(keyShare, c.hi + 0.15);
    }
  }
}

// A 3-D column with a pattern fill shows the hatch on its front, and its
// shaded faces take the pattern's colour (red on white here): drawn
// oblique, its front was white and its faces grey; in perspective every
// face was a grey of the white.
TEST_F(ChartTypesPaintTest, BinaryHatchedColumnsIn3DShowTheirPatternsColour) {
  const std::vector<uint8_t> area = {0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 9, 0, 0, 0, 10, 0, 9, 0};
  for (const uint16_t perspective : {0, 1}) {
    SCOPED_TRACE(perspective);
    // Turned 20, raised 15, distance 30, height and depth 100 %, gap 150,
    // clustered.
    const xlsChartStream st = BinaryGroupChart(
        0x1017, Words({0, 150, 0}), {{{0x100A, area}}}, {{3, 9, 6}},
        {{0x103A, Words({20, 15, 30, 100, 100, 150, static_cast<uint16_t>(2 | perspective)})}});
    ASSERT_TRUE(
        paintBinary(st, perspective ? "binary-hatch-3d-perspective" : "binary-hatch-3d-oblique"));
    auto* plot = static_cast<ChartAxesPlot*>(frame_->drawable()->getPlot());
    // Both views stand in the box: in perspective, or obliquely with axes
    // at right angles.
    const Chart3DBox* box = plot->box3D();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->projection.perspectiveOn, perspective != 0);
    auto* bars = dynamic_cast<ChartBarSeries*>(plot->getRendererAt(0));
    ASSERT_NE(bars, nullptr);
    const xlsRect& r = bars->getBarRect(1);
    int32_t red = 0, white = 0, shadedRed = 0, grey = 0;
    const auto count = [&](int32_t x, int32_t y) {
      const uint32_t c = pixel(x, y);
      const int32_t cr = static_cast<int32_t>(c >> 16), cg = (c >> 8) & 0xFF, cb = c & 0xFF;
      red += cr > 0xC0 && cg < 0x40 && cb < 0x40 ? 1 : 0;
      white += cr > 0xE0 && cg > 0xE0 && cb > 0xE0 ? 1 : 0;
      shadedRed += cr > 0x60 && cg < 0x40 && cb < 0x40 ? 1 : 0;
      grey +=
          cr > 0x40 && cr < 0xE0 && std::abs(cr - cg) < 0x10 && std::abs(cr - cb) < 0x10 ? 1 : 0;
    };
    double z = 0, hd = 0;
    bars->depthRow(&z, &hd);
    // Across the column's middle: its front and side faces, shaded red.
    const KrPoint p = box->screen(box->toBox(r.x + r.width / 2.0, r.y + r.height / 2.0, z - hd));
    const KrPoint q = box->screen(box->toBox(r.x + r.width / 2.0, r.y + r.height / 2.0, z + hd));
    for (int32_t x = std::min(p.x, q.x) - 6; x <= std::max(p.x, q.x) + 6; ++x) count(x, p.y);
    EXPECT_GT(shadedRed, 10);
    EXPECT_LT(grey, 3);
    // The front face shows the hatch: red lines over white.
    red = white = shadedRed = grey = 0;
    const xlsRect f = frontFace(plot, bars, 1);
    for (int32_t y = f.y + 3; y < f.y + f.height - 3; ++y)
      for (int32_t x = f.x + 3; x < f.x + f.width - 3; ++x) count(x, y);
    ASSERT_GT(red + white, 50);
    const double share = static_cast<double>(red) / (red + white);
    EXPECT_GT(share, 0.65);
    EXPECT_LT(share, 0.85);
  }
}

}  // namespace
