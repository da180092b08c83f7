// One small chart of each family painted into a KrDib and compared with its
// reference PNG under tests/sheet/chart/reference: at most 1 % of the
// pixels may differ by more than 8 in a channel. The references were made
// once by this test (KR_CHART_REFERENCE_WRITE=<dir> writes <family>.png
// there instead of comparing) and looked at before they were committed.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ChartFixtures.h"
#include "common/geometry/KrRect.h"
#include "font/FontTestFixture.h"
#include "sheet/chart/draw/xlsChartDrawing.h"

using namespace chartfx;

namespace {

// Each test case is chart XML glued together from string helpers, painted at 320 by 240, widened
// from 16-bit pixels to RGB bytes and compared with a stored PNG. families() supplies the cases,
// paintRgb() turns one into bytes, and differing() counts the pixels that are too far apart. The
// first test demands few such pixels for every family, or writes the PNGs in write mode. The
// second demands many for charts that are deliberately wrong, which shows that the limit can fail.
std::string group(const std::string& type, const std::string& seriesXml, const std::string& extra = std::string(),
                  bool withAxes = true) {
  return "<c:" + type + ">" + extra + seriesXml + (withAxes ? "<c:axId val=\"11\"/><c:axId val=\"22\"/>" : "") +
         "</c:" + type + ">";
}

// The values stay text and go into the XML verbatim: {"4", "7"} gives a ptCount of 2 and points
// with idx 0 and 1.
std::string numLit(const std::vector<const char*>& values) {
  std::string s = "<c:numLit><c:ptCount val=\"" + std::to_string(values.size()) + "\"/>";
  for (size_t i = 0; i < values.size(); ++i)
    s += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + values[i] + "</c:v></c:pt>";
  return s + "</c:numLit>";
}

// extra lands between c:order and c:xVal, the place the schema gives to children such as
// c:trendline.
std::string xySeries(int idx, const std::vector<const char*>& xs, const std::vector<const char*>& ys,
                     const std::string& extra = std::string()) {
  return "<c:ser><c:idx val=\"" + std::to_string(idx) + "\"/><c:order val=\"" + std::to_string(idx) + "\"/>" + extra +
         "<c:xVal>" + numLit(xs) + "</c:xVal><c:yVal>" + numLit(ys) + "</c:yVal></c:ser>";
}

// Point i takes its x, y and size from entry i of the three lists, so they should be equally long.
std::string bubbleSeries(int idx, const std::vector<const char*>& xs, const std::vector<const char*>& ys,
                         const std::vector<const char*>& sizes) {
  return "<c:ser><c:idx val=\"" + std::to_string(idx) + "\"/><c:order val=\"" + std::to_string(idx) + "\"/><c:xVal>" +
         numLit(xs) + "</c:xVal><c:yVal>" + numLit(ys) + "</c:yVal><c:bubbleSize>" + numLit(sizes) +
         "</c:bubbleSize></c:ser>";
}

// The ids 11 and 22 must match the c:axId elements group() writes, and each axis names the other
// in c:crossAx.
const char* const kValueAxes =
    "<c:valAx><c:axId val=\"11\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"b\"/><c:crossAx val=\"22\"/></c:valAx>"
    "<c:valAx><c:axId val=\"22\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"l\"/><c:majorGridlines/>"
    "<c:crossAx val=\"11\"/></c:valAx>";
const char* const kNoMarker = "<c:marker><c:symbol val=\"none\"/></c:marker>";
const char* const kLegend = "<c:legend><c:legendPos val=\"r\"/><c:overlay val=\"0\"/></c:legend>";

// The title is not escaped, so a caller must not pass a bare & or <. The plot follows because
// c:plotArea comes after the title elements in c:chart.
std::string withTitle(const char* title, const std::string& plot) {
  return "<c:title><c:tx><c:rich><a:p><a:r><a:t>" + std::string(title) +
         "</a:t></a:r></a:p></c:rich></c:tx><c:overlay val=\"0\"/></c:title><c:autoTitleDeleted val=\"0\"/>" + plot;
}

// name serves as both the trace label and the stem of the PNG file, so renaming a family means
// renaming its reference.
struct Family {
  const char* name;
  std::string chart;  // the content of c:chart
  std::string after;  // what follows c:chart in the chart space
};

// The order matters: DifferentChartsDoNotPass picks the line chart as entry 2.
std::vector<Family> families() {
  // Two series of four values, shared by the column, bar, line, area, column-3d and column-faces
  // cases. Changing a number here outdates all six references.
  const std::string three = series(0, {"4", "7", "3", "6"}, "North") + series(1, {"2", "5", "6", "3"}, "South");
  const std::string showValue =
      "<c:dLbls><c:showLegendKey val=\"0\"/><c:showVal val=\"1\"/><c:showCatName val=\"0\"/>"
      "<c:showSerName val=\"0\"/><c:showPercent val=\"0\"/><c:showBubbleSize val=\"0\"/></c:dLbls>";
  const std::string showPercent =
      "<c:dLbls><c:showLegendKey val=\"0\"/><c:showVal val=\"0\"/><c:showCatName val=\"0\"/>"
      "<c:showSerName val=\"0\"/><c:showPercent val=\"1\"/><c:showBubbleSize val=\"0\"/></c:dLbls>";
  // Pie and doughnut groups pass false for withAxes, as they have no axes. The stock series run
  // open, high, low, close: the first category is 2, 9, 1, 6, which rises and needs an up bar,
  // while the second is 6, 8, 2, 3, which falls and needs a down bar. The surface values lie
  // between 5 and 25 on a 0 to 30 axis with a unit of 10, so they reach all three bands.
  return {
      {"column", withTitle("Column", plotArea(barChart("col", "clustered", three, showValue) + axes())) + kLegend},
      {"bar", plotArea(barChart("bar", "stacked", three, "<c:overlap val=\"100\"/>") + axes()) + kLegend},
      {"line", plotArea(group("lineChart", three, "<c:grouping val=\"standard\"/>") + axes()) + kLegend},
      {"area", plotArea(group("areaChart", three, "<c:grouping val=\"stacked\"/>") + axes()) + kLegend},
      {"pie", withTitle("Pie", plotArea(group("pieChart", series(0, {"1", "2", "3", "4"}, "", showPercent),
                                              "<c:varyColors val=\"1\"/>", false))) +
                  kLegend},
      {"doughnut", plotArea(group("doughnutChart", series(0, {"1", "2", "3"}) + series(1, {"3", "2", "1"}) +
                                      "<c:holeSize val=\"50\"/>",
                                  "<c:varyColors val=\"1\"/>", false) +
                            "") +
                       kLegend},
      {"radar", plotArea(group("radarChart", series(0, {"5", "8", "3", "6", "7"}, "", kNoMarker),
                               "<c:radarStyle val=\"filled\"/>") +
                         axes())},
      {"scatter", plotArea(group("scatterChart",
                                 xySeries(0, {"1", "2", "4", "7"}, {"2", "5", "4", "9"},
                                          "<c:trendline><c:trendlineType val=\"linear\"/></c:trendline>"),
                                 "<c:scatterStyle val=\"lineMarker\"/>") +
                           kValueAxes)},
      {"bubble", plotArea(group("bubbleChart", bubbleSeries(0, {"1", "2", "3"}, {"3", "6", "4"}, {"1", "4", "2"}),
                                "<c:varyColors val=\"0\"/>") +
                          kValueAxes)},
      {"stock", plotArea("<c:stockChart>" + series(0, {"2", "6", "4"}, "", kNoMarker) +
                         series(1, {"9", "8", "7"}, "", kNoMarker) + series(2, {"1", "2", "2"}, "", kNoMarker) +
                         series(3, {"6", "3", "5"}, "", kNoMarker) +
                         "<c:hiLowLines/><c:upDownBars><c:gapWidth val=\"150\"/><c:upBars/><c:downBars/>"
                         "</c:upDownBars><c:axId val=\"11\"/><c:axId val=\"22\"/></c:stockChart>" +
                         axes())},
      {"surface", plotArea("<c:surfaceChart><c:wireframe val=\"0\"/>" + series(0, {"5", "5", "25"}) +
                           series(1, {"5", "15", "25"}) + series(2, {"10", "20", "15"}) +
                           "<c:axId val=\"11\"/><c:axId val=\"22\"/></c:surfaceChart>" +
                           axes("<c:max val=\"30\"/><c:min val=\"0\"/>", "<c:majorUnit val=\"10\"/>"))},
      {"column-3d", "<c:view3D><c:rotX val=\"15\"/><c:rotY val=\"20\"/><c:rAngAx val=\"1\"/></c:view3D>" +
                        plotArea(group("bar3DChart", three,
                                       "<c:barDir val=\"col\"/><c:grouping val=\"clustered\"/><c:varyColors val=\"0\"/>") +
                                 axes())},
      // Faces named by the file: the chart area's for the axes and legend,
      // the title's own.
      {"column-faces",
       "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:rPr sz=\"1600\"><a:latin typeface=\"DejaVu Serif\"/></a:rPr>"
       "<a:t>Faces</a:t></a:r></a:p></c:rich></c:tx><c:overlay val=\"0\"/></c:title>" +
           plotArea(barChart("col", "clustered", three) + axes()) + kLegend,
       "<c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr><a:latin typeface=\"Courier New\"/></a:defRPr></a:pPr></a:p>"
       "</c:txPr>"},
      {"pie-3d", "<c:view3D><c:rotX val=\"30\"/><c:rotY val=\"0\"/></c:view3D>" +
                     plotArea(group("pie3DChart", series(0, {"1", "2", "3", "4"}), "<c:varyColors val=\"1\"/>", false))},
  };
}

// The references have this size too, so changing it means writing all of them again.
constexpr int32_t kWidth = 320, kHeight = 240;

// The font fixture supplies target() and the m_dib that paintRgb() reads back.
class ChartReferenceImages : public FontEngineFixture {
 protected:
  // The painted target as 8-bit RGB rows.
  std::vector<uint8_t> paintRgb(const std::string& chart, const std::string& after = std::string()) {
    std::string xml = space(chart);
    // Goes in just before the closing tag, hence after c:chart. An empty after changes nothing;
    // without the tag, insert would throw on npos.
    xml.insert(xml.rfind("</c:chartSpace>"), after);
    auto frame = xlsChartDrawing::createFromXml(xml.data(), xml.size());
    EXPECT_NE(frame, nullptr);
    std::vector<uint8_t> rgb;
    // ASSERT macros cannot be used in a function that returns a value, so a failed load returns an
    // empty vector. Callers still fail on it: by the size check in the first test, by a count of 0
    // in the second.
    if (!frame) return rgb;
    KrPainter& p = target(kWidth, kHeight);
    EXPECT_TRUE(frame->paint(&p, KrRect(0, 0, kWidth, kHeight)));
    rgb.resize(static_cast<size_t>(kWidth) * kHeight * 3);
    for (int32_t y = 0; y < kHeight; ++y) {
      // Rows are stepped by the bitmap's own line length, not by kWidth, as lines may be padded.
      const auto* row = reinterpret_cast<const uint16_t*>(m_dib->bits() + static_cast<size_t>(y) * m_dib->bytesPerLine(32));
      for (int32_t x = 0; x < kWidth; ++x) {
        const uint16_t v = row[x];
        uint8_t* out = &rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
        // Pixels are 5-6-5. The top bits are repeated below so that full intensity reaches 255:
        // red 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
        out[0] = static_cast<uint8_t>(((v >> 11) << 3) | (v >> 13));
        // Green has six bits, so only its top two are repeated: 63 gives 252 | 3 = 255.
        out[1] = static_cast<uint8_t>((((v >> 5) & 63) << 2) | ((v >> 9) & 3));
        out[2] = static_cast<uint8_t>(((v & 31) << 3) | ((v >> 2) & 7));
      }
    }
    return rgb;
  }
};

std::string referencePath(const char* name) { return std::string(KR_CHART_REFERENCE_DIR) + "/" + name + ".png"; }

// w and h are set only on success, but rgb may already be resized when decoding fails.
bool readPng(const std::string& path, std::vector<uint8_t>* rgb, uint32_t* w, uint32_t* h) {
  png_image image;
  // libpng's simplified API needs a zeroed struct with its version set before the first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
  // Reading the header sets format to the file's own. Overriding it before the resize makes libpng
  // convert to RGB and PNG_IMAGE_SIZE count three bytes a pixel.
  image.format = PNG_FORMAT_RGB;
  rgb->resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return false;
  }
  *w = image.width, *h = image.height;
  return true;
}

// rgb must hold kWidth * kHeight * 3 bytes; the size is not checked here. A row stride of 0 means
// tightly packed rows.
bool writePng(const std::string& path, const std::vector<uint8_t>& rgb) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = kWidth, image.height = kHeight;
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

// Pixels with a channel more than 8 apart.
size_t differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t n = 0;
  // Stops at the shorter buffer, so a size mismatch is not counted and an empty buffer gives 0.
  // Callers have to check sizes themselves.
  for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3) {
    for (size_t c = 0; c < 3; ++c) {
      // One step of a 5-bit channel is 8 or 9 after widening: red 16 to 17 is 132 to 140 and
      // passes, 15 to 16 is 123 to 132 and counts.
      if (std::abs(static_cast<int>(a[i + c]) - static_cast<int>(b[i + c])) > 8) {
        ++n;
        // A pixel counts once, however many of its channels differ.
        break;
      }
    }
  }
  return n;
}

}  // namespace

TEST_F(ChartReferenceImages, EveryFamilyMatchesItsReference) {
  const char* writeDir = std::getenv("KR_CHART_REFERENCE_WRITE");
  const size_t pixels = static_cast<size_t>(kWidth) * kHeight;
  for (const Family& f : families()) {
    SCOPED_TRACE(f.name);
    const std::vector<uint8_t> painted = paintRgb(f.chart, f.after);
    ASSERT_EQ(painted.size(), pixels * 3);
    // Something beyond the white background was drawn.
    size_t inked = 0;
    for (size_t i = 0; i < painted.size(); i += 3) inked += painted[i] < 200 || painted[i + 1] < 200 || painted[i + 2] < 200;
    // More than 1536 of the 76800 pixels must have a channel below 200. This guards write mode
    // too, where nothing is compared.
    EXPECT_GT(inked, pixels / 50);
    if (writeDir != nullptr) {
      EXPECT_TRUE(writePng(std::string(writeDir) + "/" + f.name + ".png", painted));
      continue;
    }
    std::vector<uint8_t> reference;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(readPng(referencePath(f.name), &reference, &w, &h)) << referencePath(f.name);
    // Checked apart from the byte count, since a 240 by 320 image would have just as many bytes.
    ASSERT_EQ(w, static_cast<uint32_t>(kWidth));
    ASSERT_EQ(h, static_cast<uint32_t>(kHeight));
    // Scaling by 100 keeps this in integers: 768 differing pixels pass, 769 fail.
    EXPECT_LE(differing(painted, reference) * 100, pixels) << "more than 1 % of the pixels differ";
  }
}

// The comparison itself: a chart of another family, or the same one with a
// series changed, is told apart from the reference.
TEST_F(ChartReferenceImages, DifferentChartsDoNotPass) {
  // In write mode the stored references may not exist yet or may be about to be replaced.
  if (std::getenv("KR_CHART_REFERENCE_WRITE") != nullptr) GTEST_SKIP();
  const std::vector<Family> all = families();
  std::vector<uint8_t> reference;
  uint32_t w = 0, h = 0;
  ASSERT_TRUE(readPng(referencePath("column"), &reference, &w, &h));
  const size_t pixels = static_cast<size_t>(kWidth) * kHeight;
  const std::vector<uint8_t> line = paintRgb(all[2].chart);
  EXPECT_GT(differing(line, reference) * 100, pixels);
  // Title, axes, legend and North match the column family. South changes from 2, 5, 6, 3 to 6, 1,
  // 2, 7, and the value labels are left out.
  const std::string changed = withTitle(
      "Column", plotArea(barChart("col", "clustered",
                                  series(0, {"4", "7", "3", "6"}, "North") + series(1, {"6", "1", "2", "7"}, "South")) +
                         axes())) +
                              kLegend;
  EXPECT_GT(differing(paintRgb(changed), reference) * 100, pixels);
}
