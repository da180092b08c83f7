// Surface charts painted and read back: their value bands, the cells'
// triangles and their diagonals, the band legend, and the 3-D surface in
// its projected box.
#include "ChartTypesPaintFixture.h"

namespace {

// The band record: a new band outlines in a visible black hairline, takes
// the formats it is given, and hands its text only when it has one.
TEST(ChartSurfaceBandRecord, FormatsAndText) {
  const ChartSurfaceBand band(3);
  EXPECT_EQ(band.band, 3);
  EXPECT_EQ(band.line.style, 0);
  EXPECT_EQ(band.line.color, 0);
  EXPECT_EQ(band.line.automatic, 1);
  std::string buffer = "kept";
  EXPECT_EQ(band.getText(buffer), "kept");

  ChartSurfaceBand set(0);
  xlsFillFormat fill(1, 12, 9, 0);
  xlsLineFormat line;
  line.set(2, 10, 30, 0);
  set.setFormats(fill, line);
  EXPECT_EQ(set.fill.pattern, 1);
  EXPECT_EQ(set.fill.fore, 12);
  EXPECT_EQ(set.fill.back, 9);
  EXPECT_EQ(set.fill.automatic, 0);
  EXPECT_EQ(set.line.style, 2);
  EXPECT_EQ(set.line.color, 10);
  EXPECT_EQ(set.line.weight, 30);
  EXPECT_EQ(set.line.automatic, 0);
  set.text = "0-10";
  EXPECT_EQ(set.getText(buffer), "0-10");
  EXPECT_EQ(buffer, "0-10");
}

TEST_F(ChartTypesPaintTest, SurfaceBandsFollowTheValueAxis) {
  const std::string scale = "<c:max val=\"30\"/><c:min val=\"0\"/>";
  const std::string xml = space(plotArea(
      "<c:surfaceChart><c:wireframe val=\"0\"/>" + series(0, {"5", "5", "25"}) + series(1, {"5", "15", "25"}) +
      "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:surfaceChart>" +
      axes(scale, "<c:majorUnit val=\"10\"/>")));
  ASSERT_NE(paint(xml, 400, 300, "surface"), nullptr);
  auto* plot = dynamic_cast<ChartSurfacePlot*>(frame_->drawable()->getPlot());
  ASSERT_NE(plot, nullptr);
  ASSERT_EQ(plot->getBandCount(), 3);
  EXPECT_EQ(plot->bands()[0].text, "0-10");
  EXPECT_EQ(plot->bands()[2].text, "20-30");
  EXPECT_EQ(plot->bands()[2].band, 2);
  // The lower left corner (value 5) takes the first band's colour, the
  // right edge (25) the third.
  const xlsRect& box = plot->innerRect();
  EXPECT_TRUE(colourNear(box.x + 3, box.y + box.height - 3, 0x4F81BD, 0, 16));
  EXPECT_TRUE(colourNear(box.x + box.width - 3, box.y + box.height / 2, 0x9BBB59, 0, 16));
}

// Bands are coloured as the chart's style colours index i of n: past the
// sixth band the accents come back graded, never the first band's colour
// again.
TEST_F(ChartTypesPaintTest, SurfaceBandsTakeTheStyleColoursOfTheirIndex) {
  const std::string scale = "<c:max val=\"80\"/><c:min val=\"0\"/>";
  const std::string xml = space(plotArea(
      "<c:surfaceChart><c:wireframe val=\"0\"/>" + series(0, {"5", "45", "75"}) + series(1, {"15", "55", "65"}) +
      "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:surfaceChart>" +
      axes(scale, "<c:majorUnit val=\"10\"/>")));
  ASSERT_NE(paint(xml, 400, 300, nullptr), nullptr);
  auto* plot = dynamic_cast<ChartSurfacePlot*>(frame_->drawable()->getPlot());
  ASSERT_NE(plot, nullptr);
  ASSERT_EQ(plot->getBandCount(), 8);
  for (int32_t i = 1; i < 8; ++i) EXPECT_NE(plot->bands()[i].bgr, plot->bands()[i - 1].bgr) << i;
  EXPECT_NE(plot->bands()[6].bgr, plot->bands()[0].bgr);
  EXPECT_NE(plot->bands()[7].bgr, plot->bands()[1].bgr);
}

// A file's band formats go on the first series, on either reading road,
// and a formatted band keeps its own fill.
TEST_F(ChartTypesPaintTest, SurfaceBandFormatsOfTheFileColourTheirBands) {
  const std::string scale = "<c:max val=\"30\"/><c:min val=\"0\"/>";
  const std::string bands =
      "<c:bandFmts><c:bandFmt><c:idx val=\"0\"/></c:bandFmt><c:bandFmt><c:idx val=\"2\"/>"
      "<c:spPr><a:solidFill><a:srgbClr val=\"FF00FF\"/></a:solidFill></c:spPr></c:bandFmt></c:bandFmts>";
  const std::string xml = space(plotArea(
      "<c:surfaceChart><c:wireframe val=\"0\"/>" + series(0, {"5", "5", "25"}) + series(1, {"5", "15", "25"}) + bands +
      "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:surfaceChart>" + axes(scale, "<c:majorUnit val=\"10\"/>")));
  ASSERT_NE(paint(xml, 400, 300, nullptr), nullptr);
  const xlsChart* container = frame_->drawable()->model()->getPlot();
  ASSERT_EQ(container->getSeriesCount(), 2);
  const std::vector<xlsChartBandFormat>& formats = container->getSeries(0)->bandFormats;
  ASSERT_EQ(formats.size(), 2u);
  EXPECT_TRUE(container->getSeries(1)->bandFormats.empty());
  EXPECT_EQ(formats[0].index, 0);
  EXPECT_EQ(formats[0].flags, 0);
  EXPECT_EQ(formats[1].index, 2);
  EXPECT_EQ(formats[1].flags, 2);
  ASSERT_NE(formats[1].format, nullptr);
  auto* plot = dynamic_cast<ChartSurfacePlot*>(frame_->drawable()->getPlot());
  ASSERT_NE(plot, nullptr);
  const xlsRect& box = plot->innerRect();
  EXPECT_TRUE(colourNear(box.x + box.width - 3, box.y + box.height / 2, 0xFF00FF, 0, 16));
  EXPECT_TRUE(colourNear(box.x + 3, box.y + box.height - 3, 0x4F81BD, 0, 16));
}

// A grid cell is cut along its lower diagonal: two high corners facing
// each other stay a ridge of two triangles with a low middle between them
// when the other two corners are low, and a valley the other way round.
TEST_F(ChartTypesPaintTest, SurfaceCellsAreSplitAlongTheirLowerDiagonal) {
  const std::string scale = "<c:max val=\"30\"/><c:min val=\"0\"/>";
  struct Case {
    const char* first[2];
    const char* second[2];
    uint32_t middle;  // the band colour at the cell's centre
  };
  // Series 0 is the bottom row, series 1 the top one; the first cell's
  // corners a (bottom left), b (bottom right), d (top left), e (top right).
  const Case cases[] = {
      {{"25", "5"}, {"5", "25"}, 0x4F81BD},   // a+e 50 > b+d 10: cut b-d, the middle is 5
      {{"5", "25"}, {"25", "5"}, 0x4F81BD},   // a+e 10 < b+d 50: cut a-e, the middle is 5
      {{"25", "25"}, {"25", "25"}, 0x9BBB59}, // flat: every diagonal is 25
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first[0]) + " " + c.first[1] + " / " + c.second[0] + " " + c.second[1]);
    const std::string xml = space(plotArea(
        "<c:surfaceChart><c:wireframe val=\"0\"/>" + series(0, {c.first[0], c.first[1]}) +
        series(1, {c.second[0], c.second[1]}) + "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:surfaceChart>" +
        axes(scale, "<c:majorUnit val=\"10\"/>")));
    ASSERT_NE(paint(xml, 400, 300, nullptr), nullptr);
    auto* plot = dynamic_cast<ChartSurfacePlot*>(frame_->drawable()->getPlot());
    ASSERT_NE(plot, nullptr);
    ASSERT_EQ(plot->getBandCount(), 3);
    const xlsRect& box = plot->innerRect();
    EXPECT_TRUE(colourNear(box.x + box.width / 2, box.y + box.height / 2, c.middle, 0, 16));
  }
}

// A wireframe surface outlines its cells and bands but not the diagonal
// along which each cell is split.
TEST_F(ChartTypesPaintTest, WireframeSurfacesLeaveTheCellDiagonalsOut) {
  const std::string xml = space(plotArea(
      "<c:surfaceChart><c:wireframe val=\"1\"/>" + series(0, {"25", "25"}) + series(1, {"25", "25"}) +
      "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:surfaceChart>" +
      axes("<c:max val=\"30\"/><c:min val=\"0\"/>", "<c:majorUnit val=\"10\"/>")));
  ASSERT_NE(paint(xml, 400, 300, nullptr), nullptr);
  auto* plot = dynamic_cast<ChartSurfacePlot*>(frame_->drawable()->getPlot());
  ASSERT_NE(plot, nullptr);
  const xlsRect& box = plot->innerRect();
  // The cell's outline is drawn in its band's colour; its middle, on the
  // diagonal, stays empty.
  int32_t outline = 0;
  for (int32_t x = box.x + 2; x < box.x + box.width - 2; ++x)
    for (int32_t y = box.y - 1; y <= box.y + 1; ++y)
      if (near(pixel(x, y), 0x9BBB59, 24)) ++outline;
  EXPECT_GT(outline, box.width / 2);
  int32_t diagonal = 0;
  for (int32_t d = -3; d <= 3; ++d)
    for (int32_t e = -3; e <= 3; ++e)
      if (near(pixel(box.x + box.width / 2 + d, box.y + box.height / 2 + e), 0x9BBB59, 24)) ++diagonal;
  EXPECT_EQ(diagonal, 0);
}

// A band's outline takes the line the file gives the band; without one it
// keeps the band's own colour (the file's fill, else the style's).
TEST_F(ChartTypesPaintTest, SurfaceBandsAreOutlinedWithTheirOwnLine) {
  const struct {
    const char* name;
    std::string bands;
    uint32_t outline;
  } kCases[] = {
      {"no band format", "", 0x9BBB59},
      {"a line", "<c:bandFmts><c:bandFmt><c:idx val=\"2\"/><c:spPr><a:ln w=\"12700\"><a:solidFill>"
                 "<a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln></c:spPr></c:bandFmt></c:bandFmts>",
       0xFF0000},
      {"a fill and a line", "<c:bandFmts><c:bandFmt><c:idx val=\"2\"/><c:spPr><a:solidFill><a:srgbClr val=\"FF00FF\"/>"
                            "</a:solidFill><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill>"
                            "</a:ln></c:spPr></c:bandFmt></c:bandFmts>",
       0x0000FF},
      {"a fill only", "<c:bandFmts><c:bandFmt><c:idx val=\"2\"/><c:spPr><a:solidFill><a:srgbClr val=\"FF00FF\"/>"
                      "</a:solidFill></c:spPr></c:bandFmt></c:bandFmts>",
       0xFF00FF},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string xml = space(plotArea(
        "<c:surfaceChart><c:wireframe val=\"1\"/>" + series(0, {"25", "25"}) + series(1, {"25", "25"}) + c.bands +
        "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:surfaceChart>" +
        axes("<c:max val=\"30\"/><c:min val=\"0\"/>", "<c:majorUnit val=\"10\"/>")));
    ASSERT_NE(paint(xml, 400, 300, nullptr), nullptr);
    auto* plot = dynamic_cast<ChartSurfacePlot*>(frame_->drawable()->getPlot());
    ASSERT_NE(plot, nullptr);
    const xlsRect& box = plot->innerRect();
    int32_t outline = 0;
    for (int32_t x = box.x + 2; x < box.x + box.width - 2; ++x)
      for (int32_t y = box.y - 1; y <= box.y + 1; ++y)
        if (near(pixel(x, y), c.outline, 24)) ++outline;
    EXPECT_GT(outline, box.width / 2) << std::hex << pixel(box.x + box.width / 2, box.y);
  }
}

// A 3-D surface stands in the plot's projected box: its corners on the
// box's corners, one sheet the gap depth deep however many series, and its
// triangles drawn from the farthest to the nearest, in perspective and
// obliquely alike. (It was an oblique grid of its own, off the walls.)
TEST_F(ChartTypesPaintTest, ThreeDSurfacesStandInTheProjectedBox) {
  for (const char* view : {"<c:rAngAx val=\"0\"/>", "<c:rAngAx val=\"1\"/>"}) {
    SCOPED_TRACE(view);
    const std::string xml = space(
        std::string("<c:view3D><c:rotX val=\"15\"/><c:rotY val=\"20\"/>") + view + "</c:view3D>" +
        plotArea("<c:surface3DChart><c:wireframe val=\"0\"/>" + series(0, {"0", "5", "10"}) +
                 series(1, {"11", "15", "20"}) + series(2, {"21", "25", "30"}) +
                 "<c:axId val=\"11\"/><c:axId val=\"22\"/><c:axId val=\"33\"/></c:surface3DChart>" +
                 axes("<c:max val=\"30\"/><c:min val=\"0\"/>", "<c:majorUnit val=\"10\"/>") +
                 "<c:serAx><c:axId val=\"33\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"b\"/>"
                 "<c:crossAx val=\"22\"/></c:serAx>"));
    ASSERT_NE(paint(xml, 400, 300, nullptr), nullptr);
    auto* plot = dynamic_cast<ChartSurfacePlot*>(frame_->drawable()->getPlot());
    ASSERT_NE(plot, nullptr);
    const Chart3DBox* box = plot->box3D();
    ASSERT_NE(box, nullptr);
    const Chart3DProjection& pr = box->projection;
    // Three series make one sheet: its depth is the gap depth's share of
    // the width over the category intervals, not three rows of it.
    const int32_t n = std::max(1, plot->getPlotArea(0)->categoryAxis.intervalCount());
    EXPECT_NEAR(pr.depth, 1.5 * pr.width / n, 2.0);
    const std::vector<ChartSurfacePlot::Vertex>& tri = plot->triangles();
    ASSERT_EQ(tri.size(), 8u * 3u);
    ASSERT_EQ(plot->shades().size(), 8u);
    // The lowest value of the front series at the front bottom left
    // corner, the highest of the back series at the back top right one.
    const auto at = [&](double v) {
      for (const auto& t : tri)
        if (t.v == v) return KrPoint(static_cast<int32_t>(t.x), static_cast<int32_t>(t.y));
      return KrPoint(-1, -1);
    };
    EXPECT_EQ(at(0).x, box->corner(0).x);
    EXPECT_EQ(at(0).y, box->corner(0).y);
    EXPECT_EQ(at(30).x, box->corner(6).x);
    EXPECT_EQ(at(30).y, box->corner(6).y);
    // The back cells (between series 1 and 2) first, a front one last.
    for (size_t k = 0; k < 3; ++k) EXPECT_GE(tri[k].v, 11) << k;
    EXPECT_LE(std::min({tri[21].v, tri[22].v, tri[23].v}), 10);
  }
}

// An automatic surface scale keeps at least two divisions however short
// its axis: a short chart was left one band of a single colour.
TEST_F(ChartTypesPaintTest, AutomaticSurfaceScalesKeepTwoDivisions) {
  const std::string xml = space(plotArea(
      "<c:surfaceChart><c:wireframe val=\"0\"/>" + series(0, {"5", "5", "25"}) + series(1, {"5", "15", "25"}) +
      "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:surfaceChart>" + axes()));
  struct Case {
    int32_t height;
    int32_t leastBands;
  };
  const Case cases[] = {{48, 2}, {64, 2}, {300, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    ASSERT_NE(paint(xml, 400, c.height, nullptr), nullptr);
    auto* plot = dynamic_cast<ChartSurfacePlot*>(frame_->drawable()->getPlot());
    ASSERT_NE(plot, nullptr);
    EXPECT_GE(plot->getBandCount(), c.leastBands);
    EXPECT_GE(plot->getPlotArea(0)->valueAxis.getModel()->valueScale()->majorCount, 2);
  }
}

TEST_F(ChartTypesPaintTest, LegendsListSurfaceBandsAndBubbleKeys) {
  const std::string legend = "<c:legend><c:legendPos val=\"r\"/><c:overlay val=\"0\"/></c:legend>";
  const std::string xml = space(plotArea("<c:surfaceChart><c:wireframe val=\"0\"/>" + series(0, {"5", "5", "25"}, "S1") +
                                         series(1, {"5", "15", "25"}, "S2") +
                                         "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:surfaceChart>" +
                                         axes("<c:max val=\"30\"/><c:min val=\"0\"/>", "<c:majorUnit val=\"10\"/>")) +
                                legend);
  ASSERT_NE(paint(xml, 400, 300, "surface-legend"), nullptr);
  auto* plot = dynamic_cast<ChartSurfacePlot*>(frame_->drawable()->getPlot());
  ASSERT_NE(plot, nullptr);
  ChartLegendDrawable* keys = frame_->drawable()->getLegendDrawable();
  ASSERT_NE(keys, nullptr);
  ASSERT_EQ(plot->getBandCount(), 3);
  // One entry per band, the highest first, not one per series.
  ASSERT_EQ(keys->entryCount(), 3);
  EXPECT_EQ(keys->entry(0).text, "20-30");
  EXPECT_EQ(keys->entry(2).text, "0-10");
  const auto bgrToRgb = [](uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); };
  for (int32_t i = 0; i < 3; ++i) {
    const xlsRect& k = keys->entry(i).keyRect;
    EXPECT_TRUE(near(pixel(k.x + k.width / 2, k.y + k.height / 2), bgrToRgb(plot->bands()[static_cast<size_t>(2 - i)].bgr), 16))
        << i;
    // The legend lies beside the plot, which keeps its bands.
    EXPECT_GE(k.x, plot->innerRect().x + plot->innerRect().width) << i;
    // Framed in the band's line: an automatic one is a black hairline.
    EXPECT_TRUE(colourNear(k.x, k.y + k.height / 2, 0x000000, 1, 0x30)) << i;
  }
  {
    // A band the file formats frames its key in its own line.
    std::string lined = xml;
    lined.insert(lined.find("<c:axId"), "<c:bandFmts><c:bandFmt><c:idx val=\"0\"/><c:spPr><a:solidFill><a:srgbClr "
                                        "val=\"FFFF00\"/></a:solidFill><a:ln w=\"12700\"><a:solidFill><a:srgbClr "
                                        "val=\"FF0000\"/></a:solidFill></a:ln></c:spPr></c:bandFmt></c:bandFmts>");
    ASSERT_NE(paint(lined, 400, 300, nullptr), nullptr);
    ChartLegendDrawable* own = frame_->drawable()->getLegendDrawable();
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(own->entryCount(), 3);
    const xlsRect& low = own->entry(2).keyRect;  // the band from 0 to 10
    EXPECT_TRUE(colourNear(low.x + low.width / 2, low.y + low.height / 2, 0xFFFF00, 0, 0x30));
    EXPECT_TRUE(colourNear(low.x, low.y + low.height / 2, 0xFF0000, 1, 0x40));
    const xlsRect& high = own->entry(0).keyRect;
    EXPECT_TRUE(colourNear(high.x, high.y + high.height / 2, 0x000000, 1, 0x30));
    ASSERT_NE(paint(xml, 400, 300, nullptr), nullptr);
    plot = dynamic_cast<ChartSurfacePlot*>(frame_->drawable()->getPlot());
    ASSERT_NE(plot, nullptr);
    keys = frame_->drawable()->getLegendDrawable();
    ASSERT_NE(keys, nullptr);
  }
  // The bands stand a line and half the key gap apart, the legend as tall
  // as they are, in the middle of the chart's height and wide enough for
  // two of the widest value labels joined by "-A".
  const int32_t t = keys->entry(0).textRect.height;
  const int32_t g8 = static_cast<int32_t>(0.8 * t);
  EXPECT_EQ(keys->entry(1).keyRect.y - keys->entry(0).keyRect.y, t + g8 / 2);
  EXPECT_EQ(keys->height, 3 * (t + g8 / 2));
  EXPECT_NEAR(keys->y + keys->height / 2, 150, 1);
  {
    ChartGraphics g(nullptr, frame_->model()->getPalette(), 96, 10000);
    const xlsChartLegend& model = frame_->model()->legend();
    g.selectFont(model.effectiveHeightTwips(), model.bold != 0, model.effectiveColorIndex(), model.faceName);
    ASSERT_TRUE(g.hasFont());
    EXPECT_GE(keys->entry(0).textRect.width, 2 * g.textWidth("30") + g.textWidth("-A"));
  }
  // A band whose entry the file deletes is not listed.
  std::string deleted = xml;
  deleted.insert(deleted.find("<c:overlay"), "<c:legendEntry><c:idx val=\"1\"/><c:delete val=\"1\"/></c:legendEntry>");
  ASSERT_NE(paint(deleted, 400, 300, nullptr), nullptr);
  keys = frame_->drawable()->getLegendDrawable();
  ASSERT_NE(keys, nullptr);
  ASSERT_EQ(keys->entryCount(), 2);
  EXPECT_EQ(keys->entry(0).text, "20-30");
  EXPECT_EQ(keys->entry(1).text, "0-10");
  // Bubble series show round keys: the key's centre in the series colour,
  // its corner not.
  const std::string bubbles =
      "<c:bubbleChart><c:varyColors val=\"0\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>" + std::string(kRedFill) +
      "<c:xVal><c:numLit><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt></c:numLit></c:xVal>"
      "<c:yVal><c:numLit><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>5</c:v></c:pt></c:numLit></c:yVal>"
      "<c:bubbleSize><c:numLit><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>2</c:v></c:pt></c:numLit></c:bubbleSize>"
      "</c:ser><c:ser><c:idx val=\"1\"/><c:order val=\"1\"/>" + std::string(kRedFill) +
      "<c:xVal><c:numLit><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>2</c:v></c:pt></c:numLit></c:xVal>"
      "<c:yVal><c:numLit><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>3</c:v></c:pt></c:numLit></c:yVal>"
      "<c:bubbleSize><c:numLit><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt></c:numLit></c:bubbleSize>"
      "</c:ser><c:axId val=\"11\"/><c:axId val=\"22\"/></c:bubbleChart>"
      "<c:valAx><c:axId val=\"11\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"b\"/><c:crossAx val=\"22\"/></c:valAx>"
      "<c:valAx><c:axId val=\"22\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"l\"/><c:crossAx val=\"11\"/></c:valAx>";
  ASSERT_NE(paint(space(plotArea(bubbles) + legend), 400, 300, "bubble-legend"), nullptr);
  keys = frame_->drawable()->getLegendDrawable();
  ASSERT_NE(keys, nullptr);
  ASSERT_EQ(keys->entryCount(), 2);
  for (int32_t i = 0; i < 2; ++i) {
    const xlsRect& k = keys->entry(i).keyRect;
    ASSERT_GE(k.width, 6) << i;
    EXPECT_TRUE(near(pixel(k.x + k.width / 2, k.y + k.height / 2), 0xFF0000, 12)) << i;
    EXPECT_FALSE(near(pixel(k.x, k.y), 0xFF0000, 40)) << i;
  }
}

TEST(ChartSurfaceClipTest, TrianglesSplitAtBandLimits) {
  const std::vector<ChartSurfacePlot::Vertex> tri = {{0, 0, 0}, {10, 0, 10}, {0, 10, 0}};
  // The band 5..10 keeps the corner at x = 10 up to the line x = 5.
  const auto part = ChartSurfacePlot::clipToBand(tri, 5, 10);
  ASSERT_EQ(part.size(), 3u);
  for (const auto& v : part) {
    EXPECT_GE(v.x, 5 - 1e-9);
    EXPECT_GE(v.v, 5 - 1e-9);
  }
  EXPECT_TRUE(ChartSurfacePlot::clipToBand(tri, 20, 30).empty());
  EXPECT_EQ(ChartSurfacePlot::clipToBand(tri, -1, 11).size(), 3u);
}

TEST_F(ChartTypesPaintTest, ThreeDSurfaceLiesAlongTheValueAxis) {
  const std::string scale = "<c:max val=\"30\"/><c:min val=\"0\"/>";
  const std::string xml = space(plotArea(
      "<c:surface3DChart><c:wireframe val=\"0\"/>" + series(0, {"5", "5", "25"}) + series(1, {"5", "15", "25"}) +
      series(2, {"5", "15", "25"}) + "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:surface3DChart>" +
      axes(scale, "<c:majorUnit val=\"10\"/>")));
  ASSERT_NE(paint(xml, 400, 300, "surface-3d"), nullptr);
  auto* plot = dynamic_cast<ChartSurfacePlot*>(frame_->drawable()->getPlot());
  ASSERT_NE(plot, nullptr);
  EXPECT_TRUE(frame_->model()->getPlot()->is3D);
  ASSERT_EQ(plot->getBandCount(), 3);
  // The front left corner (value 5) lies at 5 on the box's value axis, up
  // its front left edge, in the first band's colour as its face is lit;
  // above the highest value nothing is drawn.
  ChartAxisObj& y = plot->getPlotArea(0)->valueAxis;
  const Chart3DBox* box = plot->box3D();
  ASSERT_NE(box, nullptr);
  const float front = -box->projection.depth / 2.0f;
  const KrPoint five = box->screen(box->toBox(box->plane.x, y.valueCoord(5), front));
  const KrPoint high = box->screen(box->toBox(box->plane.x, y.valueCoord(28), front));
  const std::vector<ChartSurfacePlot::Vertex>& tri = plot->triangles();
  int32_t shade = -1;
  for (size_t k = 0; k < tri.size(); ++k)
    if (std::lround(tri[k].x) == five.x && std::lround(tri[k].y) == five.y) shade = plot->shades()[k / 3];
  ASSERT_GE(shade, 90) << "no vertex at the front left corner";
  EXPECT_TRUE(colourNear(five.x + 4, five.y - 2, Chart3DBars::shaded(0x4F81BD, shade), 2, 16));
  EXPECT_FALSE(colourNear(high.x + 4, high.y, Chart3DBars::shaded(0x4F81BD, shade), 2, 16));
}

}  // namespace
