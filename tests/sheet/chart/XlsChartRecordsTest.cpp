// The chart records of binary workbooks: the charts of the corpus read into
// the chart model through the workbook reader, chart substreams written in
// the test (hostile ones among them) and series that follow their cells.
#include <gtest/gtest.h>
#include <functional>

#include "common/services/KrUnits.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ChartModelDump.h"
#include "KrCorpusFiles.h"
#include "platform/BSettings.h"
#include "platform/KrIcuConverters.h"
#include "sheet/SheetEngineHeap.h"
#include "sheet/chart/reader/ChartInfo.h"
#include "sheet/chart/reader/ChartSeriesSource.h"
#include "sheet/chart/reader/XlsChartReader.h"
#include "sheet/chart/reader/XlsxChartHandler.h"
#include "sheet/import/XlsCfbFile.h"
#include "sheet/import/XlsImport.h"
#include "sheet/import/xlsBiffBook.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/objects/xlsChartCommands.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/values/xlsDateTime.h"
#include "sheet/book/xlsSheetObj.h"

namespace {

// The chart frames of a sheet (top level and in groups), in drawing order.
void CollectFrames(xlsSheetObj* o, std::vector<xlsChartFrame*>* out) {
  if (o == nullptr) return;
  if (o->isChart()) {
    out->push_back(static_cast<xlsChartFrame*>(o));
    return;
  }
  if (o->isGroupObject()) {
    auto* g = static_cast<xlsGroup*>(o);
    for (int32_t i = 0; i < g->childCount(); ++i) CollectFrames(g->childAt(i), out);
  }
}

std::vector<xlsChartFrame*> Frames(xlsSheet* sheet) {
  std::vector<xlsChartFrame*> out;
  xlsSheetObjList* list = sheet != nullptr ? sheet->getObjects() : nullptr;
  for (int32_t i = 0; list != nullptr && i < list->count(); ++i) CollectFrames(list->at(i), &out);
  return out;
}

// Little-endian pieces of a chart substream.
struct Stream {
  xlsChartStream s;
  void rec(uint16_t id, const std::vector<uint8_t>& data) { s.add(id, data.data(), data.size()); }
};
std::vector<uint8_t> W(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> d;
  for (uint32_t w : words) d.push_back(static_cast<uint8_t>(w)), d.push_back(static_cast<uint8_t>(w >> 8));
  return d;
}
void Append(std::vector<uint8_t>* d, const std::vector<uint8_t>& more) { d->insert(d->end(), more.begin(), more.end()); }
std::vector<uint8_t> Num(uint16_t row, uint16_t col, double v) {
  std::vector<uint8_t> d = W({row, col, 15});
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof v);
  for (int i = 0; i < 8; ++i) d.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  return d;
}
std::vector<uint8_t> Text8(const std::string& t) {
  std::vector<uint8_t> d = W({0});
  d.push_back(static_cast<uint8_t>(t.size()));
  d.push_back(0);
  d.insert(d.end(), t.begin(), t.end());
  return d;
}
// A reference record (id 1 values, 2 categories) with a reference formula
// whose text is taken from the stream's reference list.
std::vector<uint8_t> Brai(uint8_t which, uint8_t kind) {
  std::vector<uint8_t> d = {which, kind};
  Append(&d, W({0, 0, 0}));
  return d;
}

// A ShapePropsStream record's body: its header, context 0, no checksum and
// the DrawingML fragment.
std::vector<uint8_t> ShapeProps(const std::string& xml) {
  std::vector<uint8_t> d(12, 0);
  Append(&d, W({0, 0, 0, 0}));
  const uint32_t n = static_cast<uint32_t>(xml.size());
  Append(&d, W({n & 0xFFFF, n >> 16}));
  d.insert(d.end(), xml.begin(), xml.end());
  return d;
}

// One column series with `values` cached and a name, in a column chart.
void ColumnChart(Stream* st, const std::vector<double>& values, uint16_t declared, int16_t overlap = 0) {
  st->rec(0x1033, {});
  st->rec(0x1003, W({1, 1, declared, declared, 1, 0}));  // Series
  st->rec(0x1033, {});
  st->rec(0x1051, Brai(0, 1));
  st->rec(0x1051, Brai(1, 2));
  st->s.references = {"", "Sheet1!$B$1:$B$3"};
  st->rec(0x100D, Text8("Sales"));
  st->rec(0x1006, W({0xFFFF, 0, 0, 0}));
  st->rec(0x1045, W({0}));
  st->rec(0x1034, {});
  st->rec(0x1041, W({0, 0, 0, 0, 0, 0, 0, 0, 0}));  // AxisParent
  st->rec(0x1033, {});
  std::vector<uint8_t> format(16, 0);
  Append(&format, W({0, 0}));
  st->rec(0x1014, format);                           // ChartFormat
  st->rec(0x1033, {});
  st->rec(0x1017, W({static_cast<uint16_t>(overlap), 150, 0}));  // Bar: columns
  st->rec(0x1034, {});
  st->rec(0x1034, {});
  st->rec(0x1065, W({1}));                           // SIIndex: values
  for (size_t i = 0; i < values.size(); ++i) st->rec(0x0203, Num(static_cast<uint16_t>(i), 0, values[i]));
  st->rec(0x1034, {});
  st->rec(0x000A, {});
}

bool Read(xlsChartModel* m, const xlsChartStream& s) {
  xlsChartReader reader(m, &s, false);
  return reader.read();
}

}  // namespace

// Default names in English (the engine names series "series<n>").
class XlsChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    locale_ = BGetLocale();
    impNativeSetLocale(0);
  }
  void TearDown() override { impNativeSetLocale(locale_); }
  uint32_t locale_ = 0;
  SheetEngineHeap heap;
};

TEST_F(XlsChartTest, CorpusChartsReadTheirSeries) {
  struct Case {
    const char* file;
    int32_t sheet, frame;
    uint8_t chartSheet;
    int16_t type;
    int32_t series;
    const char* firstName;
    int32_t points;
    double first[3];
  };
  // The charts as their producer shows them: type, series count, the first
  // series' name, point count and first values.
  const Case kCases[] = {
      {"SimpleChart.xls", 0, 0, 0, 0, 1, "series1", 25, {3, 4, 5}},
      {"SimpleScatterChart.xls", 0, 0, 0, 8, 1, "Y", 2, {0.5, 1.5, 0}},
      {"SimpleScatterChart.xls", 1, 0, 1, 8, 1, "Y", 2, {0.5, 1.5, 0}},
      {"WithChart.xls", 1, 0, 0, 1, 2, "1st Column", 6, {1, 2, 3}},
      {"WithThreeCharts.xls", 1, 0, 0, 1, 2, "1st Column", 6, {1, 2, 3}},
      {"WithThreeCharts.xls", 1, 1, 0, 6, 1, "series1", 6, {10, 12, 14}},
      {"WithThreeCharts.xls", 2, 0, 0, 2, 2, "Squares", 6, {25, 36, 49}},
      {"45538_classic_Header.xls", 2, 0, 0, 6, 1, "series1", 7, {0.217, 0.164, 0.118}},
      {"45538_classic_Header.xls", 4, 0, 0, 6, 1, "series1", 6, {0.298, 0.169, 0.096}},
  };
  for (const Case& c : kCases) {
    xlsBiffBook book(nullptr);
    int32_t status = 0;
    ASSERT_EQ(book.open(KrString((KrCorpusDir() + "/xls/" + c.file).c_str()), &status), 1) << c.file;
    ASSERT_EQ(book.readSheet(0, &status), 1) << c.file;
    ASSERT_EQ(book.readSheet(c.sheet, &status), 1) << c.file;
    const std::vector<xlsChartFrame*> frames = Frames(book.getSheet(c.sheet));
    ASSERT_GT(static_cast<int32_t>(frames.size()), c.frame) << c.file << " sheet " << c.sheet;
    xlsChartFrame* f = frames[static_cast<size_t>(c.frame)];
    ASSERT_NE(f->chartStream, nullptr) << c.file;
    EXPECT_EQ(f->chartStream->chartSheet, c.chartSheet) << c.file;
    ChartReaderModel m;
    EXPECT_TRUE(Read(&m, *f->chartStream)) << c.file;
    ChartRefreshSeries(&m, &book);
    EXPECT_EQ(m.getChartType(), c.type) << c.file;
    ASSERT_EQ(m.getPlot()->getSeriesCount(), c.series) << c.file;
    xlsChartSeries* s = m.getPlot()->getSeries(0);
    EXPECT_EQ(s->displayName(), c.firstName) << c.file;
    EXPECT_EQ(s->getPointCount(), c.points) << c.file;
    for (int32_t k = 0; k < 3 && k < c.points; ++k) {
      double v = 0;
      ASSERT_TRUE(s->valueAt(k, &v)) << c.file << " point " << k;
      EXPECT_NEAR(v, c.first[k], 1e-9) << c.file << " point " << k;
    }
    EXPECT_TRUE(m.isReady()) << c.file;
  }
}

TEST_F(XlsChartTest, OnlyChartFramesAreCharts) {
  // Controls of binary workbooks are drawing shapes of type 201, the number
  // chart frames carry: they are no charts (the painter takes a chart for a
  // chart frame).
  xlsSheetObj control(nullptr);
  control.setShapeType(xlsSheetObj::kChart);
  EXPECT_FALSE(control.isChart());
  std::ifstream in(KrCorpusDir() + "/xls/MANIFEST.tsv");
  std::string line;
  std::getline(in, line);
  int32_t charts = 0;
  while (std::getline(in, line)) {
    const std::string file = line.substr(0, line.find('\t'));
    xlsBiffBook book(nullptr);
    int32_t status = 0;
    if (book.open(KrString((KrCorpusDir() + "/xls/" + file).c_str()), &status) != 1) continue;
    for (int32_t i = 0; i < book.getCount(); ++i) {
      if (book.readSheet(i, &status) != 1) continue;
      for (xlsChartFrame* f : Frames(book.getSheet(i))) {
        ASSERT_NE(dynamic_cast<xlsChartFrame*>(static_cast<xlsSheetObj*>(f)), nullptr) << file;
        ++charts;
      }
    }
  }
  EXPECT_GE(charts, 9);
}

// A BAR record's bar spacing is kept as stored: +27 spaces the bars of a
// category apart, -100 makes them coincide; values past the range are
// clamped. (It was negated, and +27 drawn as an overlap.)
TEST_F(XlsChartTest, BarSpacingIsKeptAsStored) {
  static const struct {
    int16_t stored;
    int32_t overlap;
  } kCases[] = {{27, 27}, {-100, -100}, {-35, -35}, {0, 0}, {150, 100}, {-300, -100}};
  for (const auto& c : kCases) {
    Stream st;
    ColumnChart(&st, {1, 2}, 2, c.stored);
    ChartReaderModel m;
    ASSERT_TRUE(Read(&m, st.s)) << c.stored;
    EXPECT_EQ(m.getPlot()->overlap, c.overlap) << c.stored;
  }
}

// An axis without an IFmt writes its labels in its data's format.
TEST_F(XlsChartTest, AxesFollowTheirDataUntilAnIFmtGivesTheirFormat) {
  Stream st;
  ColumnChart(&st, {1}, 1);
  st.s.records.resize(st.s.records.size() - 4);
  st.rec(0x1033, {});
  for (uint16_t type : {0, 1}) {
    std::vector<uint8_t> axis = W({type});
    axis.resize(18, 0);
    st.rec(0x101D, axis);
    st.rec(0x1033, {});
    st.rec(0x1034, {});
  }
  st.rec(0x1034, {});
  st.rec(0x000A, {});
  ChartReaderModel m;
  ASSERT_TRUE(Read(&m, st.s));
  EXPECT_EQ(m.getPlot()->getCategoryAxis()->sourceLinked, 1);
  EXPECT_EQ(m.getPlot()->getValueAxis(0)->sourceLinked, 1);
}

TEST_F(XlsChartTest, CachedValuesNamesFormatsAndTypes) {
  Stream st;
  ColumnChart(&st, {1.5, 2.5, 4}, 3);
  ChartReaderModel m;
  EXPECT_TRUE(Read(&m, st.s));
  ASSERT_EQ(m.getPlot()->getSeriesCount(), 1);
  xlsChartSeries* s = m.getPlot()->getSeries(0);
  EXPECT_EQ(m.getChartType(), xlsChartModel::kColumn);
  EXPECT_EQ(s->displayName(), "Sales");
  EXPECT_EQ(s->valueRef, "Sheet1!$B$1:$B$3");
  ASSERT_EQ(s->getPointCount(), 3);
  double v = 0;
  ASSERT_TRUE(s->valueAt(2, &v));
  EXPECT_EQ(v, 4);
  EXPECT_EQ(m.getPlot()->gapWidth, 150);
  // The value axis with its own number format, its range and gridlines.
  Stream axes;
  ColumnChart(&axes, {1}, 1);
  axes.s.records.resize(axes.s.records.size() - 4);
  axes.s.formats = {"0.0%"};
  axes.rec(0x1033, {});
  std::vector<uint8_t> axis = W({1});
  axis.resize(18, 0);
  axes.rec(0x101D, axis);
  axes.rec(0x1033, {});
  std::vector<uint8_t> range;
  for (double d : {0.0, 2.0, 0.5, 0.1, 0.0}) {
    const std::vector<uint8_t> n = Num(0, 0, d);
    range.insert(range.end(), n.begin() + 6, n.end());
  }
  Append(&range, W({0x1C}));  // the minimum and maximum given, the units automatic
  axes.rec(0x101F, range);
  axes.rec(0x104E, W({9}));
  axes.rec(0x1021, W({1}));   // major gridlines
  axes.rec(0x1034, {});
  axes.rec(0x1034, {});
  axes.rec(0x000A, {});
  ChartReaderModel withAxes;
  ASSERT_TRUE(Read(&withAxes, axes.s));
  xlsChartAxis* valueAxis = withAxes.getPlot()->getValueAxis(0);
  EXPECT_EQ(valueAxis->numberFormat, "0.0%");
  EXPECT_EQ(valueAxis->sourceLinked, 0) << "an IFmt gives the axis its own format";
  EXPECT_TRUE(valueAxis->majorGridlines.visible);
  ASSERT_NE(valueAxis->valueScale(), nullptr);
  EXPECT_EQ(valueAxis->valueScale()->autoFlags & 3, 0);
  // Bar shapes by riser and taper.
  const struct {
    uint8_t riser, taper;
    int16_t shape;
  } kShapes[] = {{0, 0, 0}, {0, 1, 4}, {0, 2, 5}, {0, 3, 4}, {1, 0, 3}, {1, 1, 1}, {1, 2, 2}, {1, 3, 2}, {2, 1, 1}};
  for (const auto& c : kShapes) {
    Stream bars;
    ColumnChart(&bars, {1}, 1);
    bars.s.records.resize(bars.s.records.size() - 4);
    bars.rec(0x105F, {1, 2});
    bars.rec(0x105F, {c.riser, c.taper});
    bars.rec(0x000A, {});
    ChartReaderModel shaped;
    ASSERT_TRUE(Read(&shaped, bars.s));
    EXPECT_EQ(shaped.getPlot()->barShape, c.shape) << int(c.riser) << " " << int(c.taper);
  }
  // A trendline is a series record of its own: no series of the plot, and
  // the cached values after it name the series by their entries.
  Stream trend;
  ColumnChart(&trend, {}, 3);
  trend.s.records.resize(trend.s.records.size() - 4);
  trend.rec(0x1003, W({1, 1, 3, 3, 1, 0}));
  trend.rec(0x104B, std::vector<uint8_t>(28, 0));
  trend.rec(0x1034, {});
  trend.rec(0x1003, W({1, 1, 3, 3, 1, 0}));
  trend.rec(0x1034, {});
  trend.rec(0x1065, W({1}));
  trend.rec(0x0203, Num(0, 1, 77));  // entry 1: the third series record
  trend.rec(0x000A, {});
  ChartReaderModel trended;
  ASSERT_TRUE(Read(&trended, trend.s));
  ASSERT_EQ(trended.getPlot()->getSeriesCount(), 3);
  EXPECT_FALSE(trended.getPlot()->getSeries(1)->isVisible());
  ASSERT_TRUE(trended.getPlot()->getSeries(2)->valueAt(0, &v));
  EXPECT_EQ(v, 77);
  EXPECT_EQ(trended.getPlot()->getSeries(1)->getPointCount(), 0);
}

// The chart's font records name the workbook's fonts: the chart-area text
// and the axis labels take their face with their height and weight; font 4
// is font 0 and an index the workbook lacks keeps the default face.
TEST_F(XlsChartTest, FontRecordsGiveTheirFaceNames) {
  const struct {
    uint16_t areaFont, axisFont;
    const char* areaFace;
    int32_t areaHeight;
    const char* axisFace;
  } kCases[] = {
      {1, 2, "\xEB\xA7\x91\xEC\x9D\x80 \xEA\xB3\xA0\xEB\x94\x95", 240, "Times New Roman"},
      {4, 0, "Arial", 200, "Arial"},
      {9, 3, "", 200, ""},
  };
  for (const auto& c : kCases) {
    Stream st;
    ColumnChart(&st, {1}, 1);
    st.s.records.resize(st.s.records.size() - 4);
    st.s.fontHeights = {200, 240, 180, 200};
    st.s.fontBold = {0, 1, 0, 0};
    st.s.fontFaces = {"Arial", "\xEB\xA7\x91\xEC\x9D\x80 \xEA\xB3\xA0\xEB\x94\x95", "Times New Roman", ""};
    st.rec(0x1024, W({2}));  // default text of the chart area
    st.rec(0x1025, std::vector<uint8_t>(32, 0));
    st.rec(0x1033, {});
    st.rec(0x1026, W({c.areaFont}));
    st.rec(0x1034, {});
    std::vector<uint8_t> axis = W({1});
    axis.resize(18, 0);
    st.rec(0x101D, axis);  // value axis
    st.rec(0x1033, {});
    st.rec(0x1026, W({c.axisFont}));
    st.rec(0x1034, {});
    st.rec(0x000A, {});
    ChartReaderModel m;
    ASSERT_TRUE(Read(&m, st.s));
    const xlsChartText* area = m.getChartAreaText();
    EXPECT_EQ(area->faceName, c.areaFace) << c.areaFont;
    EXPECT_EQ(area->heightTwips, c.areaHeight) << c.areaFont;
    EXPECT_EQ(m.getPlot()->getValueAxis(0)->faceName, c.axisFace) << c.axisFont;
  }
}

// A binary chart's title keeps the alignment of its text record: left and
// bottom here; a record saying nothing of it keeps the centre.
TEST_F(XlsChartTest, TitleTextsKeepTheirAlignment) {
  const struct {
    uint8_t h, v;
    int16_t hAlign, vAlign;
  } kCases[] = {{1, 3, 1, 3}, {3, 1, 3, 1}, {0, 0, 2, 2}};
  for (const auto& c : kCases) {
    Stream st;
    ColumnChart(&st, {1}, 1);
    st.s.records.resize(st.s.records.size() - 4);  // the values and the end
    std::vector<uint8_t> text(32, 0);
    text[0] = c.h;
    text[1] = c.v;
    st.rec(0x1025, text);
    st.rec(0x1033, {});
    st.rec(0x100D, Text8("Placed"));
    st.rec(0x1027, W({1, 0, 0}));  // the chart's title
    st.rec(0x1034, {});
    st.rec(0x000A, {});
    ChartReaderModel m;
    ASSERT_TRUE(Read(&m, st.s));
    const xlsChartTitle* title = m.getTitle();
    ASSERT_EQ(title->getText(), "Placed") << int(c.h);
    EXPECT_EQ(title->hAlign, c.hAlign) << int(c.h);
    EXPECT_EQ(title->vAlign, c.vAlign) << int(c.h);
  }
}

TEST_F(XlsChartTest, HostileSubstreamsEndTheChartClearly) {
  // Cut short: the last record claims more bytes than there are; the chart
  // keeps what came before and the read says it ended early.
  {
    Stream st;
    ColumnChart(&st, {1, 2}, 2);
    st.s.records.resize(st.s.records.size() - 4);  // the EOF goes
    st.rec(0x0203, Num(2, 0, 3));
    st.s.records.resize(st.s.records.size() - 5);
    ChartReaderModel m;
    EXPECT_FALSE(Read(&m, st.s));
    ASSERT_EQ(m.getPlot()->getSeriesCount(), 1);
    EXPECT_EQ(m.getPlot()->getSeries(0)->getPointCount(), 2);
  }
  // Begin blocks past the nesting bound end the chart there.
  {
    Stream st;
    for (int i = 0; i < 200; ++i) st.rec(0x1033, {});
    st.rec(0x1003, W({1, 1, 3, 3, 1, 0}));
    st.rec(0x000A, {});
    ChartReaderModel m;
    EXPECT_FALSE(Read(&m, st.s));
    EXPECT_EQ(m.getPlot()->getSeriesCount(), 0);
    EXPECT_FALSE(m.isReady());
  }
  // Ends without their Begins close nothing more; the chart after them reads.
  {
    Stream st;
    for (int i = 0; i < 50; ++i) st.rec(0x1034, {});
    ColumnChart(&st, {7}, 1);
    ChartReaderModel m;
    EXPECT_TRUE(Read(&m, st.s));
    ASSERT_EQ(m.getPlot()->getSeriesCount(), 1);
    EXPECT_EQ(m.getPlot()->getSeries(0)->getPointCount(), 1);
  }
  // Lying counts: a series of 65,535 points in a short record with one value
  // far away, and a point format for a point no series holds, make no points.
  {
    Stream st;
    ColumnChart(&st, {}, 65535);
    st.s.records.resize(st.s.records.size() - 4);
    st.rec(0x0203, Num(60000, 0, 5));
    st.rec(0x1003, W({1, 1, 65535, 65535, 1, 0}));
    st.rec(0x1006, W({60000, 1, 1, 0}));
    st.rec(0x1006, W({4097, 1, 1, 0}));
    st.rec(0x1007, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0});
    st.rec(0x000A, {});
    ChartReaderModel m;
    EXPECT_TRUE(Read(&m, st.s));
    ASSERT_EQ(m.getPlot()->getSeriesCount(), 2);
    EXPECT_EQ(m.getPlot()->getSeries(0)->getPointCount(), 0);
    EXPECT_EQ(m.getPlot()->getSeries(1)->getPointCount(), 0);
    EXPECT_EQ(m.getPlot()->getSeries(1)->findPoint(0), nullptr);
  }
  // A flood of series records stops at the plot's series bound; reference
  // records beyond the formula texts given read nothing.
  {
    Stream st;
    for (int i = 0; i < 5000; ++i) {
      st.rec(0x1003, W({1, 1, 1, 1, 1, 0}));
      st.rec(0x1051, Brai(1, 2));
    }
    st.rec(0x000A, {});
    ChartReaderModel m;
    EXPECT_TRUE(Read(&m, st.s));
    EXPECT_EQ(m.getPlot()->getSeriesCount(), xlsChart::kMaxSeries);
    EXPECT_EQ(m.getPlot()->getSeries(0)->valueRef, "");
  }
  // Records too short for their fields read zeros.
  {
    Stream st;
    const uint16_t ids[] = {0x1002, 0x1014, 0x1017, 0x1018, 0x1019, 0x101B, 0x103A, 0x1044, 0x1003, 0x1006,
                            0x1007, 0x100A, 0x1009, 0x100B, 0x1051, 0x1065, 0x0203, 0x0204, 0x100D, 0x101D,
                            0x101E, 0x101F, 0x1020, 0x1021, 0x1015, 0x1024, 0x1025, 0x1026, 0x1027, 0x1032,
                            0x08A4, 0x08A7, 0x1050};
    for (uint16_t id : ids) st.rec(id, {1});
    for (uint16_t id : ids) st.rec(id, {});
    st.rec(0x000A, {});
    ChartReaderModel m;
    EXPECT_TRUE(Read(&m, st.s));
  }
}

namespace {
// A BIFF8 workbook of one sheet (a chart sheet unless `worksheet`) whose
// substream holds `records`.
std::vector<uint8_t> ChartSheetBook(const std::vector<uint8_t>& chart, bool worksheet = false) {
  auto rec = [](std::vector<uint8_t>* out, uint16_t id, const std::vector<uint8_t>& data) {
    Append(out, W({id, static_cast<uint32_t>(data.size())}));
    Append(out, data);
  };
  std::vector<uint8_t> bof = W({0x0600, 0x0005});
  bof.resize(16, 0);
  std::vector<uint8_t> g;
  rec(&g, 0x0809, bof);
  const size_t boundAt = g.size();
  rec(&g, 0x0085, {0, 0, 0, 0, 0, static_cast<uint8_t>(worksheet ? 0 : 2), 2, 0, 'C', '1'});
  rec(&g, 0x000A, {});
  const uint32_t at = static_cast<uint32_t>(g.size());
  for (int i = 0; i < 4; ++i) g[boundAt + 4 + i] = static_cast<uint8_t>(at >> (8 * i));
  bof[2] = worksheet ? 0x10 : 0x20;
  rec(&g, 0x0809, bof);
  Append(&g, chart);
  return g;
}
}  // namespace

TEST_F(XlsChartTest, ChartSheetsOpenWithWholeAndCutSubstreams) {
  Stream st;
  ColumnChart(&st, {1, 2, 3}, 3);
  for (size_t cut : {size_t{0}, size_t{30}, st.s.records.size() / 2, st.s.records.size()}) {
    const std::vector<uint8_t> chart(st.s.records.begin(), st.s.records.begin() + static_cast<std::ptrdiff_t>(cut));
    const std::vector<uint8_t> bytes = ChartSheetBook(chart);
    xlsBook book(nullptr, false, false);
    book.clear();
    XlsMemoryStream stream(bytes);
    XlsImport reader(&book, &stream, true);
    int32_t status = 0;
    ASSERT_EQ(reader.readWorkbookGlobals(&status), 11);
    ASSERT_EQ(book.getCount(), 1);
    EXPECT_EQ(reader.readSheet(0, &status), 1) << cut;
    const std::vector<xlsChartFrame*> frames = Frames(book.getSheet(0));
    ASSERT_EQ(frames.size(), 1u) << cut;
    ASSERT_NE(frames[0]->chartStream, nullptr);
    EXPECT_EQ(frames[0]->chartStream->chartSheet, 1);
    EXPECT_EQ(frames[0]->chartStream->complete, cut == st.s.records.size() ? 1 : 0) << cut;
    ChartReaderModel m;
    xlsChartReader r(&m, frames[0]->chartStream.get(), true);
    EXPECT_EQ(r.read(), cut == st.s.records.size()) << cut;
    EXPECT_EQ(m.isReady(), cut == st.s.records.size()) << cut;
  }
}

namespace {
// Sheet1 with numbers in A1:A5 and B1:B5 and a name in C1.
struct CellBook {
  CellBook() {
    book.reset(true);
    xlsSheet* s = book.getSheet(0);
    s->setName(KrString("Sheet1"));
    for (int32_t r = 0; r < 5; ++r) {
      s->getOrCreateCell(r, 0)->setNumber(r + 1);
      s->getOrCreateCell(r, 1)->setNumber(10 * (r + 1));
    }
    s->getOrCreateCell(0, 2)->setString(KrString("Rain"));
  }
  xlsBook book{nullptr, false, false};
};
}  // namespace

// A series name's reference over several cells names the series by all
// of them, a space between; a pivot chart's series keep the names the
// part caches, all of them: its references are the pivot table's cells.
// The refresh took the first cell alone, over a pivot chart's cached names.
TEST_F(XlsChartTest, SeriesNamesTakeEveryCellAndPivotChartsTheirCache) {
  CellBook cells;
  xlsSheet* sheet = cells.book.getSheet(0);
  sheet->getOrCreateCell(0, 3)->setString(KrString("Total"));
  sheet->getOrCreateCell(1, 2)->setString(KrString("Snow"));
  auto part = [](bool pivot) {
    std::string xml =
        "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">" +
        std::string(pivot ? "<c:pivotSource><c:name>[Book1.xlsx]Sheet1!PivotTable1</c:name><c:fmtId val=\"0\"/>"
                            "</c:pivotSource>"
                          : "") +
        "<c:chart><c:plotArea><c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>";
    const char* names[] = {"East", "West"};
    for (int i = 0; i < 2; ++i) {
      const std::string ref = i == 0 ? "Sheet1!$C$1:$C$2" : "Sheet1!$D$1";
      xml += "<c:ser><c:idx val=\"" + std::to_string(i) + "\"/><c:order val=\"" + std::to_string(i) +
             "\"/><c:tx><c:strRef><c:f>" + ref + "</c:f><c:strCache><c:ptCount val=\"" + (i == 0 ? "2" : "1") +
             "\"/><c:pt idx=\"0\"><c:v>" + names[i] + "</c:v></c:pt>" +
             (i == 0 ? "<c:pt idx=\"1\"><c:v>2019</c:v></c:pt>" : "") +
             "</c:strCache></c:strRef></c:tx><c:val><c:numRef><c:f>Sheet1!$B$1:$B$3</c:f></c:numRef></c:val></c:ser>";
    }
    return xml + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart></c:plotArea></c:chart></c:chartSpace>";
  };
  for (const bool pivot : {false, true}) {
    SCOPED_TRACE(pivot ? "pivot chart" : "chart");
    ChartReaderModel m;
    const std::string xml = part(pivot);
    ASSERT_TRUE(m.readXml(xml.data(), xml.size()));
    EXPECT_EQ(m.pivotChart, pivot ? 1 : 0);
    ASSERT_EQ(m.getPlot()->getSeriesCount(), 2);
    EXPECT_EQ(m.getPlot()->getSeries(0)->displayName(), "East 2019");
    EXPECT_EQ(ChartRefreshSeries(&m, &cells.book), 2);
    EXPECT_EQ(m.getPlot()->getSeries(0)->displayName(), pivot ? "East 2019" : "Rain Snow");
    EXPECT_EQ(m.getPlot()->getSeries(1)->displayName(), pivot ? "West" : "Total");
  }
}

TEST_F(XlsChartTest, SeriesFollowTheirCells) {
  CellBook cells;
  Stream st;
  ColumnChart(&st, {100, 200, 300}, 3);
  ChartReaderModel m;
  ASSERT_TRUE(Read(&m, st.s));
  xlsChartSeries* s = m.getPlot()->getSeries(0);
  s->nameRef = "Sheet1!$C$1";
  EXPECT_EQ(ChartRefreshSeries(&m, &cells.book), 1);
  double v = 0;
  ASSERT_TRUE(s->valueAt(0, &v));
  EXPECT_EQ(v, 10);
  EXPECT_EQ(s->displayName(), "Rain");
  // A changed cell shows at the next refresh; a cell emptied leaves a gap.
  cells.book.getSheet(0)->getOrCreateCell(0, 1)->setNumber(99);
  cells.book.getSheet(0)->getOrCreateCell(2, 1)->setString(KrString("n/a"));
  ChartRefreshSeries(&m, &cells.book);
  ASSERT_TRUE(s->valueAt(0, &v));
  EXPECT_EQ(v, 99);
  EXPECT_FALSE(s->valueAt(2, &v));
  // Ranges of other workbooks or missing sheets keep the cached values.
  s->valueRef = "Missing!$B$1:$B$3";
  s->setValue(1, 7);
  ChartRefreshSeries(&m, &cells.book);
  ASSERT_TRUE(s->valueAt(1, &v));
  EXPECT_EQ(v, 7);
  // A name whose cell is gone: the cell above the values (C1 above C2:C4).
  s->nameRef = "#REF!";
  s->setName("old");
  s->valueRef = "Sheet1!$C$2:$C$4";
  ChartRefreshSeries(&m, &cells.book);
  EXPECT_EQ(s->displayName(), "Rain");
  // A sheet whose cells are not read yet keeps the values too.
  s->valueRef = "Sheet1!$B$1:$B$3";
  cells.book.getSheet(0)->loaded = 0;
  s->setValue(1, 8);
  ChartRefreshSeries(&m, &cells.book);
  ASSERT_TRUE(s->valueAt(1, &v));
  EXPECT_EQ(v, 8);
  cells.book.getSheet(0)->loaded = 1;
  // A whole column walks the rows the sheet uses.
  s->valueRef = "Sheet1!$A:$A";
  ChartRefreshSeries(&m, &cells.book);
  EXPECT_EQ(s->getPointCount(), 5);
  ASSERT_TRUE(s->valueAt(4, &v));
  EXPECT_EQ(v, 5);
}

TEST_F(XlsChartTest, DrawingMlFragmentsFormatTheSeriesLine) {
  const std::string ns = " xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\""
                         " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";
  struct Case {
    std::string xml;
    int16_t style;
    int32_t weight;
    uint32_t rgb;  // the line colour, 0xFFFFFFFF: untouched
    // Whether the style stays the chart type's own (-1: not checked): an
    // outline the fragment removes was taken for an automatic one, and a
    // scatter series drew its legend key with a line.
    int8_t styleAuto;
  };
  const Case kCases[] = {
      {"<c:spPr" + ns + "><a:ln w=\"25400\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln></c:spPr>",
       1, 40, 0xFF0000, 1},
      {"<c:spPr" + ns + "><a:ln><a:noFill/></a:ln></c:spPr>", kChartNoLine, -1, 0xFFFFFFFF, 0},
      {"<c:spPr" + ns + "><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></c:spPr>", -1, -1, 0xFFFFFFFF, 1},
      {"<c:spPr" + ns + "><a:ln w=\"12700\"><a:solidFill>", -1, 20, 0xFFFFFFFF, -1},  // cut short: the width stays
      // Dashes by the binary format's table: a system dash is the plain dash.
      {"<c:spPr" + ns + "><a:ln><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:prstDash val=\"sysDash\"/>"
       "</a:ln></c:spPr>", 5, -1, 0xFF0000, 0},
      {"<c:spPr" + ns + "><a:ln><a:prstDash val=\"dash\"/></a:ln></c:spPr>", 5, -1, 0xFFFFFFFF, 0},
      {"<c:spPr" + ns + "><a:ln><a:prstDash val=\"sysDot\"/></a:ln></c:spPr>", 2, -1, 0xFFFFFFFF, 0},
      {"<c:spPr" + ns + "><a:ln><a:prstDash val=\"sysDashDotDot\"/></a:ln></c:spPr>", 11, -1, 0xFFFFFFFF, 0},
  };
  for (const Case& c : kCases) {
    Stream st;
    ColumnChart(&st, {1, 2, 3}, 3);
    st.s.records.resize(st.s.records.size() - 4);
    // The series' own format scope, then the fragment.
    st.rec(0x1003, W({1, 1, 3, 3, 1, 0}));
    st.rec(0x1006, W({0xFFFF, 1, 1, 0}));
    st.rec(0x08A4, ShapeProps(c.xml));
    st.rec(0x000A, {});
    ChartReaderModel m;
    xlsPalette palette(false);
    ASSERT_TRUE(Read(&m, st.s));
    const xlsLineFormat& line = m.getPlot()->getSeries(1)->area.line;
    if (c.style >= 0) EXPECT_EQ(line.style, c.style) << c.xml;
    if (c.weight >= 0) EXPECT_EQ(line.weight, c.weight) << c.xml;
    if (c.rgb != 0xFFFFFFFF) EXPECT_EQ(m.getPalette()->getColor(line.color) & 0xFFFFFF, c.rgb) << c.xml;
    if (c.styleAuto >= 0) EXPECT_EQ(line.styleAuto, c.styleAuto) << c.xml;
  }
  EXPECT_EQ(ParseDrawingMlLineProps(nullptr, nullptr, 0, nullptr, nullptr, nullptr), 0);
}

TEST_F(XlsChartTest, SeriesFromASelectedBlock) {
  xlsBook book(nullptr, false, false);
  book.reset(true);
  xlsSheet* sheet = book.getSheet(0);
  sheet->setName(KrString("Data 1"));
  // A1 empty, B1:C1 series names, A2:A4 categories, B2:C4 numbers.
  sheet->getOrCreateCell(0, 1)->setString(KrString("North"));
  sheet->getOrCreateCell(0, 2)->setString(KrString("South"));
  const char* quarters[] = {"Q1", "Q2", "Q3"};
  for (int32_t r = 1; r <= 3; ++r) {
    sheet->getOrCreateCell(r, 0)->setString(KrString(quarters[r - 1]));
    sheet->getOrCreateCell(r, 1)->setNumber(r);
    sheet->getOrCreateCell(r, 2)->setNumber(10 * r);
  }
  struct Case {
    xlsRange range;
    bool detect, byRowsIn;
    bool byRowsOut;
    int32_t series, points;
    const char* name;
    const char* valueRef;
    const char* category;
    const char* blockText;
  };
  const Case kCases[] = {
      {xlsRange(0, 0, 3, 2), true, false, false, 2, 3, "North", "'Data 1'!$B$2:$B$4", "Q1", "'Data 1'!$A$1:$C$4"},
      {xlsRange(0, 0, 3, 2), false, true, true, 3, 2, "Q1", "'Data 1'!$B$2:$C$2", "North", "'Data 1'!$A$1:$C$4"},
      // Whole columns walk the rows in use, not the million rows of the grid.
      {xlsRange(0, 0, xlsLastRow(), 2), true, false, false, 2, 3, "North", "'Data 1'!$B$2:$B$4", "Q1",
       "'Data 1'!$A$1:$C$4"},
      // Numbers alone: no headers, default names.
      {xlsRange(1, 1, 3, 2), false, false, false, 2, 3, "series1", "'Data 1'!$B$2:$B$4", "", "'Data 1'!$B$2:$C$4"},
  };
  for (const Case& c : kCases) {
    ChartReaderModel m;
    bool byRows = c.byRowsIn;
    ASSERT_TRUE(ChartBuildSeriesFromRange(&m, sheet, c.range, c.detect, &byRows));
    EXPECT_EQ(byRows, c.byRowsOut);
    ASSERT_EQ(m.getPlot()->getSeriesCount(), c.series) << c.valueRef;
    xlsChartSeries* s = m.getPlot()->getSeries(0);
    EXPECT_EQ(s->displayName(), c.name);
    EXPECT_EQ(s->valueRef, c.valueRef);
    EXPECT_EQ(s->getPointCount(), c.points);
    const xlsChartDataPoint* p = s->findPoint(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->category, c.category);
    double v = 0;
    ASSERT_TRUE(s->valueAt(0, &v));
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(m.isReady());
    // The series name their block again (the block as far as it is used).
    bool rowsBack = !byRows;
    EXPECT_EQ(ChartSeriesRangeText(&m, &rowsBack), c.blockText) << c.valueRef;
    if (c.series > 1) EXPECT_EQ(rowsBack, byRows);
  }
  // An empty block changes nothing; a block wider than the series a chart
  // may have makes that many.
  ChartReaderModel m;
  bool byRows = false;
  EXPECT_FALSE(ChartBuildSeriesFromRange(&m, sheet, xlsRange(10, 10, 20, 20), true, &byRows));
  for (int32_t c = 0; c < 300; ++c) sheet->getOrCreateCell(20, c)->setNumber(c);
  ASSERT_TRUE(ChartBuildSeriesFromRange(&m, sheet, xlsRange(20, 0, 20, 299), false, &byRows));
  EXPECT_EQ(m.getPlot()->getSeriesCount(), xlsChartModel::kMaxValidSeries);
  // Series that do not lie side by side name no block.
  m.getPlot()->getSeries(1)->valueRef = "'Data 1'!$Z$30";
  EXPECT_EQ(ChartSeriesRangeText(&m, nullptr), "");
}

TEST_F(XlsChartTest, CorpusWorkbooksCutAndBentAnywhereStayBounded) {
  // The workbook stream of a book with three charts, cut at many places:
  // every sheet reads or ends clearly, and what charts are left read.
  XlsFileSource source;
  ASSERT_TRUE(source.open(KrString((KrCorpusDir() + "/xls/WithThreeCharts.xls").c_str())));
  XlsCfbFile cfb(&source);
  ASSERT_TRUE(cfb.isValid());
  std::unique_ptr<XlsCfbStream> workbook(cfb.openStream("Workbook"));
  ASSERT_NE(workbook, nullptr);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(workbook->readAll(&bytes));
  int32_t chartsRead = 0;
  for (size_t cut = bytes.size() / 4; cut <= bytes.size(); cut += 61) {
    std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    xlsBook book(nullptr, false, false);
    book.clear();
    XlsMemoryStream stream(part);
    XlsImport reader(&book, &stream, true);
    int32_t status = 0;
    if (reader.readWorkbookGlobals(&status) <= 0) continue;
    for (int32_t i = 0; i < book.getCount(); ++i) {
      reader.readSheet(i, &status);
      for (xlsChartFrame* f : Frames(book.getSheet(i))) {
        if (!f->chartStream) continue;
        ChartReaderModel m;
        Read(&m, *f->chartStream);
        ChartRefreshSeries(&m, &book);
        m.isReady();
        ++chartsRead;
      }
    }
  }
  EXPECT_GT(chartsRead, 0);
  // Every field of the corpus charts' records bent: the reader never reads
  // past a record and the model stays within its bounds.
  xlsBiffBook corpus(nullptr);
  int32_t status = 0;
  ASSERT_EQ(corpus.open(KrString((KrCorpusDir() + "/xls/WithThreeCharts.xls").c_str()), &status), 1);
  for (int32_t i = 0; i < corpus.getCount(); ++i) corpus.readSheet(i, &status);
  for (int32_t i = 0; i < corpus.getCount(); ++i) {
    for (xlsChartFrame* f : Frames(corpus.getSheet(i))) {
      const xlsChartStream& original = *f->chartStream;
      for (size_t at = 0; at < original.records.size(); at += 3) {
        xlsChartStream bent = original;
        bent.records[at] = static_cast<uint8_t>(~bent.records[at]);
        ChartReaderModel m;
        Read(&m, bent);
        ChartRefreshSeries(&m, &corpus);
        EXPECT_LE(m.getPlot()->getSeriesCount(), xlsChart::kMaxSeries);
        for (int32_t k = 0; k < m.getPlot()->getSeriesCount(); ++k)
          EXPECT_LE(m.getPlot()->getSeries(k)->getPointCount(), 65536);
        m.isReady();
      }
    }
  }
}

TEST_F(XlsChartTest, AnUnreadableChartRecordEndsTheSheetThere) {
  // A worksheet: a number, an embedded chart's substream whose record claims
  // more than a record holds, then bytes that look like a number record.
  std::vector<uint8_t> sheet;
  auto rec = [](std::vector<uint8_t>* out, uint16_t id, const std::vector<uint8_t>& data) {
    Append(out, W({id, static_cast<uint32_t>(data.size())}));
    Append(out, data);
  };
  rec(&sheet, 0x0203, Num(0, 0, 1));
  std::vector<uint8_t> bof = W({0x0600, 0x0020});
  bof.resize(16, 0);
  rec(&sheet, 0x0809, bof);
  rec(&sheet, 0x1002, std::vector<uint8_t>(16, 0));
  Append(&sheet, W({0x1033, 9000}));  // longer than any record
  rec(&sheet, 0x0203, Num(5, 5, 2));
  rec(&sheet, 0x000A, {});
  rec(&sheet, 0x000A, {});
  const std::vector<uint8_t> bytes = ChartSheetBook(sheet, true);
  xlsBook book(nullptr, false, false);
  book.clear();
  XlsMemoryStream stream(bytes);
  XlsImport reader(&book, &stream, true);
  int32_t status = 0;
  ASSERT_EQ(reader.readWorkbookGlobals(&status), 11);
  EXPECT_EQ(reader.readSheet(0, &status), 1);
  xlsSheet* s = book.getSheet(0);
  ASSERT_NE(s->getCell(0, 0), nullptr);
  EXPECT_EQ(s->getCell(0, 0)->getNumber(), 1);
  EXPECT_EQ(s->getCell(5, 5), nullptr);
  EXPECT_EQ(s->loaded, 1);
}

TEST_F(XlsChartTest, LayoutRectanglesOfThePlotArea) {
  xlsChartLayoutRect r;
  // New: all zero, placed by hand, until reset; a chart's plot is reset.
  EXPECT_FALSE(r.isAutoPosition());
  EXPECT_FALSE(r.isAutoSize());
  EXPECT_FALSE(r.isAutoLayout());
  EXPECT_EQ(r.topLeftMode, 0);
  EXPECT_EQ(r.bottomRightMode, 0);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.height, 0);
  xlsChart fresh(nullptr);
  EXPECT_TRUE(fresh.layout.isAutoLayout());
  EXPECT_FALSE(fresh.layout.hasBounds());
  EXPECT_EQ(fresh.layout.bottomRightMode, 2);
  r.reset();
  EXPECT_TRUE(r.isAutoPosition());
  EXPECT_TRUE(r.isAutoLayout());
  EXPECT_FALSE(r.hasBounds());
  EXPECT_EQ(r.topLeftMode, 2);
  r.left = 0;  // one bound is enough
  EXPECT_TRUE(r.hasBounds());
  r.setAutoSize(false);
  EXPECT_FALSE(r.isAutoLayout());
  r.setAutoLayout(true);
  r.setAutoPosition(false);
  EXPECT_FALSE(r.isAutoLayout());
  // A copy keeps the target's record type, flags, checksum and flags word.
  xlsChartLayoutRect target;
  target.rt = 0x08A7, target.grbitFrt = 3, target.dwCheckSum = 9, target.layoutFlags = 1;
  r.rt = 1, r.grbitFrt = 1, r.dwCheckSum = 1, r.layoutFlags = 0, r.wXMode = 1, r.x = 0.25;
  target.copyFrom(r);
  EXPECT_EQ(target.rt, 0x08A7);
  EXPECT_EQ(target.grbitFrt, 3);
  EXPECT_EQ(target.dwCheckSum, 9u);
  EXPECT_EQ(target.layoutFlags, 1);
  EXPECT_EQ(target.wXMode, 1);
  EXPECT_EQ(target.x, 0.25);
  EXPECT_EQ(target.left, 0);
  EXPECT_FALSE(target.isAutoPosition());
  // The plot area's position record and its manual layout record.
  Stream st;
  ColumnChart(&st, {1, 2}, 2);
  st.s.records.resize(st.s.records.size() - 4);
  st.rec(0x1041, W({0, 0, 0, 0, 0, 0, 0, 0, 0}));
  std::vector<uint8_t> pos = W({2, 2});
  for (uint32_t v : {300u, 400u, 3000u, 2800u}) Append(&pos, W({v, 0}));
  st.rec(0x104F, pos);
  std::vector<uint8_t> layout = W({0x08A7, 0, 0, 0, 0, 0, 0x1234, 0, 1, 10, 20, 30, 40, 1, 1, 1, 1});
  for (double d : {0.1, 0.15, 0.7, 0.6}) {
    const std::vector<uint8_t> n = Num(0, 0, d);
    layout.insert(layout.end(), n.begin() + 6, n.end());
  }
  st.rec(0x08A7, layout);
  // A position record after a legend is no longer the plot area's.
  std::vector<uint8_t> legend(20, 0);
  st.rec(0x1015, legend);
  std::vector<uint8_t> other = W({2, 2});
  for (uint32_t v : {1u, 1u, 1u, 1u}) Append(&other, W({v, 0}));
  st.rec(0x104F, other);
  st.rec(0x000A, {});
  ChartReaderModel m;
  ASSERT_TRUE(Read(&m, st.s));
  const xlsChartLayoutRect& plot = m.getPlot()->layout;
  EXPECT_EQ(plot.left, 300);
  EXPECT_EQ(plot.top, 400);
  EXPECT_EQ(plot.width, 3000);
  EXPECT_EQ(plot.height, 2800);
  EXPECT_EQ(plot.rt, 0x08A7);
  EXPECT_EQ(plot.dwCheckSum, 0x1234u);
  EXPECT_EQ(plot.inner, 1);
  EXPECT_EQ(plot.xTL, 10);
  EXPECT_FALSE(plot.isAutoPosition());
  EXPECT_EQ(plot.automatic, 0);
  EXPECT_DOUBLE_EQ(plot.w, 0.7);
  EXPECT_EQ(m.legend().visible, 1);
}

TEST_F(XlsChartTest, ChartInformationReadAndWrittenBack) {
  xlsBook book(nullptr, false, false);
  book.reset(true);
  xlsSheet* sheet = book.getSheet(0);
  sheet->setName(KrString("Sheet1"));
  sheet->getOrCreateCell(0, 1)->setString(KrString("A"));
  sheet->getOrCreateCell(0, 2)->setString(KrString("B"));
  for (int32_t r = 1; r <= 3; ++r) {
    sheet->getOrCreateCell(r, 1)->setNumber(r);
    sheet->getOrCreateCell(r, 2)->setNumber(r + 1);
  }
  ChartReaderModel m;
  bool byRows = false;
  ASSERT_TRUE(ChartBuildSeriesFromRange(&m, sheet, xlsRange(0, 1, 3, 2), false, &byRows));
  m.setChartType(xlsChartModel::kBar);
  ChartInfoRecord info;
  ASSERT_TRUE(ChartGetInfo(&m, &info));
  EXPECT_EQ(info.chart, 1);
  EXPECT_EQ(info.range[0], 0);
  EXPECT_EQ(info.range[1], 1);
  EXPECT_EQ(info.range[2], 3);
  EXPECT_EQ(info.range[3], 2);
  EXPECT_EQ(info.seriesIn, 1);
  EXPECT_EQ(info.legend, 0);
  // Titles (at most 31 UTF-16 units), a legend in the top right corner
  // (code 5; 1 would be the left), another style.
  info.title = std::string(40, 'x');
  info.xAxis = "Regions";
  info.legend = 5;
  info.style = 26;
  EXPECT_EQ(ChartApplyInfo(&m, info), 1);
  ChartInfoRecord back;
  ASSERT_TRUE(ChartGetInfo(&m, &back));
  EXPECT_EQ(back.title, std::string(31, 'x'));
  EXPECT_EQ(back.xAxis, "Regions");
  // In a bar chart the host's x axis is the value axis.
  ASSERT_NE(m.getPlot()->getValueAxis(0)->getTitle(), nullptr);
  EXPECT_EQ(back.legend, 5);
  EXPECT_EQ(m.legend().position, xlsChartLegend::kCorner);
  EXPECT_EQ(back.style, 26);
  back.title = std::string(31, 'x');
  m.getTitle()->setText(back.title);
  EXPECT_EQ(ChartApplyInfo(&m, back), 0);  // nothing differs
  EXPECT_FALSE(ChartGetInfo(nullptr, &back));
  // Step area charts are reported as type 11.
  m.setChartType(xlsChartModel::kStepArea);
  ASSERT_TRUE(ChartGetInfo(&m, &back));
  EXPECT_EQ(back.chart, 11);
  // Data-label number formats.
  EXPECT_EQ(SheetChartLabelNumberFormat(2, 1), "0.00_);[Red](0.00)");
  EXPECT_EQ(SheetChartLabelNumberFormat(0, 2), "0;[Red]-0");
}

TEST_F(XlsChartTest, FloodsOfGroupRecordsStayBounded) {
  // 4,000 series, then chart-group formats and values over and over: the
  // read ends (no time bound is measured; a loop per record over every
  // series would not end within the test's time).
  Stream st;
  for (int i = 0; i < 4000; ++i) st.rec(0x1003, W({1, 1, 3, 3, 1, 0}));
  st.rec(0x1065, W({1}));
  for (int i = 0; i < 120000; ++i) {
    st.rec(0x1006, W({0, 0, 0xFFFD, 0}));
    st.rec(0x1007, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0});
    st.rec(0x0203, Num(0, static_cast<uint16_t>(i % 4000), i));
    st.rec(0x1018, W({0}));
    st.rec(0x1017, W({0, 150, 0}));
  }
  st.rec(0x000A, {});
  ChartReaderModel m;
  EXPECT_TRUE(Read(&m, st.s));
  EXPECT_EQ(m.getPlot()->getSeriesCount(), 4000);
}

namespace {
// A BIFF5 workbook of one worksheet whose records are `sheet`.
std::vector<uint8_t> Biff5SheetBook(const std::vector<uint8_t>& sheet) {
  auto rec = [](std::vector<uint8_t>* out, uint16_t id, const std::vector<uint8_t>& data) {
    Append(out, W({id, static_cast<uint32_t>(data.size())}));
    Append(out, data);
  };
  std::vector<uint8_t> g;
  rec(&g, 0x0809, W({0x0500, 0x0005, 0, 0}));
  const size_t boundAt = g.size() + 4;
  rec(&g, 0x0085, {0, 0, 0, 0, 0, 0, 2, 'S', '1'});
  rec(&g, 0x000A, {});
  const uint32_t at = static_cast<uint32_t>(g.size());
  for (int i = 0; i < 4; ++i) g[boundAt + i] = static_cast<uint8_t>(at >> (8 * i));
  rec(&g, 0x0809, W({0x0500, 0x0010, 0, 0}));
  Append(&g, sheet);
  rec(&g, 0x000A, {});
  return g;
}
// A BIFF5 OBJ record of a kind with an identifier over B2 to D5.
std::vector<uint8_t> Obj5(uint16_t kind, uint16_t id) {
  std::vector<uint8_t> d = W({1, 0, kind, id, 0, 1, 0, 1, 0, 3, 0, 4, 0, 0, 0, 0, 0});
  d.resize(34 + 8, 0);
  return d;
}
}  // namespace

TEST_F(XlsChartTest, Biff5EmbeddedChartsTakeTheSubstreamAfterTheirObject) {
  Stream st;
  ColumnChart(&st, {4, 5, 6}, 3);
  auto rec = [](std::vector<uint8_t>* out, uint16_t id, const std::vector<uint8_t>& data) {
    Append(out, W({id, static_cast<uint32_t>(data.size())}));
    Append(out, data);
  };
  auto chartSubstream = [&](std::vector<uint8_t>* out) {
    rec(out, 0x0809, W({0x0500, 0x0020, 0, 0}));
    Append(out, st.s.records);  // ends with the chart's EOF
  };
  struct Case {
    const char* what;
    bool object, substream;
    size_t frames;
    bool withChart;
  } cases[] = {
      {"object and substream", true, true, 1, true},
      {"an object without a substream", true, false, 1, false},
      {"a substream without its object", false, true, 0, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> sheet;
    if (c.object) rec(&sheet, 0x005D, Obj5(5, 9));
    if (c.substream) chartSubstream(&sheet);
    rec(&sheet, 0x0203, Num(0, 0, 42));  // the sheet goes on after the chart
    const std::vector<uint8_t> bytes = Biff5SheetBook(sheet);
    xlsBook book(nullptr, false, false);
    book.clear();
    XlsMemoryStream stream(bytes);
    XlsImport reader(&book, &stream, false);
    int32_t status = 0;
    ASSERT_GT(reader.readWorkbookGlobals(&status), 0) << c.what;
    ASSERT_EQ(reader.readSheet(0, &status), 1) << c.what;
    xlsSheet* s = book.getSheet(0);
    EXPECT_NE(s->getCell(0, 0), nullptr) << c.what;
    const std::vector<xlsChartFrame*> frames = Frames(s);
    ASSERT_EQ(frames.size(), c.frames) << c.what;
    if (frames.empty()) continue;
    EXPECT_EQ(frames[0]->getId(), 9u) << c.what;
    EXPECT_EQ(frames[0]->anchor.col1, 1) << c.what;
    EXPECT_EQ(frames[0]->anchor.row2, 4) << c.what;
    ASSERT_EQ(frames[0]->chartStream != nullptr, c.withChart) << c.what;
    if (!c.withChart) continue;
    EXPECT_EQ(frames[0]->chartStream->biff8, 0);
    EXPECT_EQ(frames[0]->chartStream->complete, 1);
    ChartReaderModel m;
    xlsChartReader r(&m, frames[0]->chartStream.get(), false);
    EXPECT_TRUE(r.read()) << c.what;
    ASSERT_EQ(m.getPlot()->getSeriesCount(), 1) << c.what;
    double v = 0;
    ASSERT_TRUE(m.getPlot()->getSeries(0)->valueAt(2, &v)) << c.what;
    EXPECT_EQ(v, 6) << c.what;
  }
}

// The importer's KS X 1001 texts: 8-bit record text into a string, and a
// string into its bytes, one character a byte.
TEST_F(XlsChartTest, KoreanByteTextsBothWays) {
  ASSERT_EQ(loadUCNVlib(), 1);
  KrString s;
  EXPECT_EQ(MakeStringFromC(s, "").length(), 0);
  EXPECT_EQ(MakeStringFromC(s, nullptr).length(), 0);
  MakeStringFromC(s, "a\xC7\xD1\xB1\xDB");
  ASSERT_EQ(s.length(), 3);
  EXPECT_EQ(s.at(1).ucs, 0xD55C);
  EXPECT_EQ(s.at(2).ucs, 0xAE00);
  const char16_t text[] = u"a\uD55C\u0E01";
  KrString bytes;
  MakeKscByteString(bytes, KrString(reinterpret_cast<const KrChar*>(text), 3));
  const std::vector<uint16_t> expected = {'a', 0xC7, 0xD1, 0xA1};  // no code: 0xA1
  ASSERT_EQ(bytes.length(), 4);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(bytes.at(i).ucs, expected[static_cast<size_t>(i)]) << i;
  EXPECT_EQ(MakeKscByteString(bytes, KrString()).length(), 0);
}

TEST_F(XlsChartTest, ActivePaneFollowsTheFrozenRowsAndColumns) {
  xlsSheetWindow window(nullptr);
  struct Case {
    int32_t cols, rows;
    int16_t pane;
  } cases[] = {{0, 0, 3}, {2, 3, 0}, {2, 0, 1}, {0, 3, 2}, {-4, -1, 3}};
  for (const Case& c : cases) {
    window.setFrozenCols(c.cols);
    window.setFrozenRows(c.rows);
    EXPECT_EQ(xlsActivePaneForFreeze(&window), c.pane) << c.cols << "," << c.rows;
  }
  EXPECT_EQ(xlsActivePaneForFreeze(nullptr), 3);
}

namespace {

std::vector<uint8_t> F64(double v) {
  std::vector<uint8_t> d;
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof v);
  for (int i = 0; i < 8; ++i) d.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  return d;
}

// The group settings and series options a dump of the chart model shows
// besides chartdump::dump: pie angle and hole, bubble sizing, the 3-D view,
// and by series smoothing, bubble sizes, trendlines and error bars.
std::string OptionsDump(xlsChartModel* m) {
  std::ostringstream o;
  const xlsChart* p = m->getPlot();
  const xlsChartGroupOptions& t = p->types;
  o << "type " << m->getChartType() << " pie " << t.firstSliceAngle << "/" << t.holeSize << " bubble " << t.bubbleScale
    << "/" << t.sizeRepresents << "/" << int(t.showNegBubbles) << " view " << t.rotX << "/" << t.rotY << "/"
    << t.perspective << "/" << int(t.rightAngleAxes) << "/" << t.heightPercent << "/" << t.depthPercent << " 3d"
    << int(p->is3D) << " series " << p->getSeriesCount() << "\n";
  if (const xlsChartAxis* a = p->getCategoryAxis())
    if (const xlsChartCategoryScale* c = a->categoryScale())
      o << "categories date" << int(c->dateAxis) << " unit " << c->baseUnit << "\n";
  o << "of pie " << t.ofPieType << " split " << t.splitType << "/" << int(t.splitPosGiven) << "/"
    << (t.splitPosGiven ? t.splitPos : 0) << " second " << t.secondPieSize << " custom";
  for (int32_t k : t.customSplit) o << " " << k;
  o << "\n";
  const xlsChartLegend& l = m->legend();
  o << "legend text h" << l.heightTwips << " b" << int(l.bold) << " c" << chartdump::colour(m, l.colorIndex) << " '"
    << l.faceName << "'\n";
  for (int32_t i = 0; i < p->getSeriesCount(); ++i) {
    const xlsChartSeries* s = p->getSeries(i);
    const xlsChartSeriesOptions& so = s->options;
    o << "series " << i << " smooth" << int(so.smooth) << " bubble3d" << int(so.bubble3D) << " sizes";
    for (size_t k = 0; k < so.bubbleSizes.size(); ++k) {
      double v = 0;
      if (so.bubbleSize(static_cast<int32_t>(k), &v)) o << " " << k << ":" << v;
    }
    for (const xlsChartTrendline& tr : so.trendlines) {
      o << " trend(" << tr.trendType << "," << tr.order << "," << tr.period << "," << int(tr.showEquation)
        << int(tr.showRSquared) << "," << int(tr.autoLine) << ")";
    }
    for (const xlsChartErrorBars& e : so.errorBars) {
      if (!e.present) continue;
      o << " bars(" << int(e.vertical) << "," << e.barType << "," << e.valueType << "," << e.value << ","
        << int(e.noEndCap) << "," << (e.autoLine ? std::string("auto") : chartdump::colour(m, e.lineColor)) << ")";
    }
    o << "\n";
  }
  return o.str();
}

// A chart substream: series (each with its cached values and extra records
// inside its block), then one chart group of `group` records.
struct BiffChart {
  struct Series {
    std::vector<double> values;
    std::vector<double> sizes;  // bubble sizes
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> extra;  // records inside the series block
    bool auxiliary = false;  // a trendline or error-bar series
  };
  std::vector<Series> series;
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> axes;   // the axes' records before the group
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> group;  // the chart-type record and its fellows
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> chart;  // records of the chart after its groups
  std::vector<int32_t> fontHeights;  // the workbook's fonts the records name
  std::vector<uint8_t> fontBold;
  std::vector<std::string> fontFaces;

  xlsChartStream build() const {
    Stream st;
    st.rec(0x1033, {});
    for (const Series& s : series) {
      const uint16_t n = static_cast<uint16_t>(s.values.size());
      st.rec(0x1003, W({1, 1, n, n, 1, static_cast<uint16_t>(s.sizes.size())}));
      st.rec(0x1033, {});
      for (const auto& r : s.extra) st.rec(r.first, r.second);
      st.rec(0x1034, {});
    }
    st.rec(0x1041, W({0, 0, 0, 0, 0, 0, 0, 0, 0}));  // AxisParent
    st.rec(0x1033, {});
    for (const auto& r : axes) st.rec(r.first, r.second);
    std::vector<uint8_t> format(16, 0);
    Append(&format, W({0, 0}));
    st.rec(0x1014, format);  // ChartFormat
    st.rec(0x1033, {});
    for (const auto& r : group) st.rec(r.first, r.second);
    st.rec(0x1034, {});
    st.rec(0x1034, {});
    for (const auto& r : chart) st.rec(r.first, r.second);
    // The cached values of the series that are no trendlines, by column.
    uint16_t column = 0;
    for (const Series& s : series) {
      if (s.auxiliary) continue;
      st.rec(0x1065, W({1}));
      for (size_t i = 0; i < s.values.size(); ++i) st.rec(0x0203, Num(static_cast<uint16_t>(i), column, s.values[i]));
      if (!s.sizes.empty()) {
        st.rec(0x1065, W({3}));
        for (size_t i = 0; i < s.sizes.size(); ++i) st.rec(0x0203, Num(static_cast<uint16_t>(i), column, s.sizes[i]));
      }
      ++column;
    }
    st.rec(0x1034, {});
    st.rec(0x000A, {});
    st.s.fontHeights = fontHeights;
    st.s.fontBold = fontBold;
    st.s.fontFaces = fontFaces;
    return st.s;
  }
};

std::vector<uint8_t> Trend(uint8_t kind, uint8_t order, bool equation, bool rSquared) {
  std::vector<uint8_t> d = {kind, order};
  Append(&d, F64(0));
  d.push_back(equation ? 1 : 0);
  d.push_back(rSquared ? 1 : 0);
  Append(&d, F64(0));
  Append(&d, F64(0));
  return d;
}

std::vector<uint8_t> ErrBar(uint8_t direction, uint8_t source, bool caps, double value) {
  std::vector<uint8_t> d = {direction, source, static_cast<uint8_t>(caps ? 1 : 0), 1};
  Append(&d, F64(value));
  Append(&d, W({1}));
  return d;
}

// An auxiliary series of `parent` (1-based) carrying `record`.
BiffChart::Series Auxiliary(uint16_t parent, uint16_t id, const std::vector<uint8_t>& record) {
  BiffChart::Series s;
  s.auxiliary = true;
  s.extra = {{0x1006, W({0xFFFF, 0, 0, 0})}, {0x1033, {}}, {0x1007, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0x4D, 0}}, {0x1034, {}},
             {0x104A, W({parent})}, {id, record}};
  return s;
}

std::string XlsxSeries(int idx, const std::vector<double>& values, const std::string& extra,
                       const std::vector<double>& sizes = {}) {
  std::string s = "<c:ser><c:idx val=\"" + std::to_string(idx) + "\"/><c:order val=\"" + std::to_string(idx) + "\"/>" +
                  extra + "<c:val><c:numLit><c:ptCount val=\"" + std::to_string(values.size()) + "\"/>";
  for (size_t i = 0; i < values.size(); ++i) {
    std::ostringstream v;
    v << values[i];
    s += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + v.str() + "</c:v></c:pt>";
  }
  s += "</c:numLit></c:val>";
  if (!sizes.empty()) {
    s += "<c:bubbleSize><c:numLit><c:ptCount val=\"" + std::to_string(sizes.size()) + "\"/>";
    for (size_t i = 0; i < sizes.size(); ++i) {
      std::ostringstream v;
      v << sizes[i];
      s += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + v.str() + "</c:v></c:pt>";
    }
    s += "</c:numLit></c:bubbleSize>";
  }
  return s + "</c:ser>";
}

std::string XlsxChart(std::string plot, const std::string& before = std::string(),
                      const std::string& after = std::string()) {
  // The bar records of the binary twins give a gap width of 150, which a
  // chart part must write (one that leaves it out has 100).
  for (const char* type : {"barChart>", "bar3DChart>"}) {
    const size_t open = plot.find(std::string("<c:") + type);
    if (open == std::string::npos || plot.find("gapWidth") != std::string::npos) continue;
    size_t at = plot.find("<c:axId", open);
    if (at == std::string::npos) at = plot.find(std::string("</c:") + type, open);
    if (at != std::string::npos) plot.insert(at, "<c:gapWidth val=\"150\"/>");
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart>" +
         before + "<c:plotArea><c:layout/>" + plot + "</c:plotArea>" + after + "</c:chart></c:chartSpace>";
}

}  // namespace

// The group settings and series options the binary records give reach the
// model as the same chart written as a chart part gives them.
TEST_F(XlsChartTest, GroupAndSeriesOptionsMatchTheirChartPartTwin) {
  struct Case {
    const char* what;
    BiffChart biff;
    std::string xlsx;
  };
  std::vector<Case> cases;
  {
    BiffChart b;
    b.series.push_back({{1, 2, 3}, {}, {}, false});
    b.group = {{0x1019, W({90, 60, 0})}};  // Pie: first slice at 90, hole 60
    cases.push_back({"doughnut", b,
                     XlsxChart("<c:doughnutChart><c:varyColors val=\"0\"/>" + XlsxSeries(0, {1, 2, 3}, "") +
                               "<c:firstSliceAngle val=\"90\"/><c:holeSize val=\"60\"/></c:doughnutChart>")});
  }
  {
    // Pie of pie: the last two points in a second pie of 60 %, 80 % apart;
    // bar of pie by percent; pie of pie of the points a custom split names.
    BiffChart b;
    b.series.push_back({{1, 2, 3, 4}, {}, {}, false});
    b.group = {{0x1061, W({1, 0, 2, 0, 60, 80, 0, 0, 0, 0, 0})}};
    const std::string points = XlsxSeries(0, {1, 2, 3, 4}, "");
    cases.push_back({"pie of pie", b,
                     XlsxChart("<c:ofPieChart><c:ofPieType val=\"pie\"/><c:varyColors val=\"0\"/>" + points +
                               "<c:gapWidth val=\"80\"/><c:splitType val=\"pos\"/><c:splitPos val=\"2\"/>"
                               "<c:secondPieSize val=\"60\"/></c:ofPieChart>")});
    b.group = {{0x1061, W({2, 2, 0, 25, 75, 100, 0, 0, 0, 0, 0})}};
    cases.push_back({"bar of pie", b,
                     XlsxChart("<c:ofPieChart><c:ofPieType val=\"bar\"/><c:varyColors val=\"0\"/>" + points +
                               "<c:gapWidth val=\"100\"/><c:splitType val=\"percent\"/><c:splitPos val=\"25\"/>"
                               "</c:ofPieChart>")});
    b.group = {{0x1061, W({1, 3, 0, 0, 75, 100, 0, 0, 0, 0, 0})}, {0x1067, W({4, 0x0A})}};
    cases.push_back({"custom pie of pie", b,
                     XlsxChart("<c:ofPieChart><c:ofPieType/><c:varyColors val=\"0\"/>" + points +
                               "<c:gapWidth val=\"100\"/><c:splitType val=\"cust\"/><c:custSplit>"
                               "<c:secondPiePt val=\"1\"/><c:secondPiePt val=\"3\"/></c:custSplit></c:ofPieChart>")});
  }
  {
    BiffChart b;
    b.series.push_back({{1, 2, 3}, {}, {}, false});
    b.group = {{0x1019, W({400, 0, 0})}};  // an angle past the circle
    cases.push_back({"pie", b,
                     XlsxChart("<c:pieChart><c:varyColors val=\"0\"/>" + XlsxSeries(0, {1, 2, 3}, "") +
                               "<c:firstSliceAngle val=\"400\"/></c:pieChart>")});
  }
  {
    BiffChart b;
    b.series.push_back({{4, 5}, {10, 20}, {{0x1006, W({0xFFFF, 0, 0, 0})}, {0x1033, {}}, {0x105D, W({2})}, {0x1034, {}}},
                        false});
    b.group = {{0x101B, W({150, 2, 3})}};  // Scatter: bubbles by width, negative ones shown
    cases.push_back(
        {"bubble", b,
         XlsxChart("<c:bubbleChart><c:varyColors val=\"0\"/>" +
                   XlsxSeries(0, {4, 5}, "<c:bubble3D val=\"1\"/>", {10, 20}) +
                   "<c:bubbleScale val=\"150\"/><c:showNegBubbles val=\"1\"/><c:sizeRepresents val=\"w\"/>"
                   "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:bubbleChart>")});
  }
  {
    BiffChart b;
    b.series.push_back({{1, 2, 3}, {}, {}, false});
    b.group = {{0x1017, W({0, 150, 0})}};
    std::vector<uint8_t> view = W({30, 20, 40, 120, 150, 150, 3});  // perspective on, clustered
    b.group.push_back({0x103A, view});
    cases.push_back({"3-D columns", b,
                     XlsxChart("<c:bar3DChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                                   XlsxSeries(0, {1, 2, 3}, "") + "</c:bar3DChart>",
                               "<c:view3D><c:rotX val=\"20\"/><c:rotY val=\"30\"/><c:hPercent val=\"120\"/>"
                               "<c:depthPercent val=\"150\"/><c:rAngAx val=\"0\"/><c:perspective val=\"40\"/>"
                               "</c:view3D>")});
  }
  {
    // Columns one series behind the other: the 3-D record's fCluster is
    // clear (the bar record's clustered flag stood, so every series stood
    // in the front row at the same place).
    BiffChart b;
    b.series.push_back({{1, 2, 3}, {}, {}, false});
    b.series.push_back({{4, 5, 6}, {}, {}, false});
    b.group = {{0x1017, W({0, 150, 0})},
               {0x103A, W({30, 20, 40, 120, 150, 150, 1})}};  // perspective, not clustered
    cases.push_back(
        {"3-D columns in rows", b,
         XlsxChart("<c:bar3DChart><c:barDir val=\"col\"/><c:grouping val=\"standard\"/>" +
                       XlsxSeries(0, {1, 2, 3}, "") + XlsxSeries(1, {4, 5, 6}, "") +
                       "</c:bar3DChart>",
                   "<c:view3D><c:rotX val=\"20\"/><c:rotY val=\"30\"/><c:hPercent val=\"120\"/>"
                   "<c:depthPercent val=\"150\"/><c:rAngAx val=\"0\"/><c:perspective val=\"40\"/>"
                   "</c:view3D>")});
  }
  {
    BiffChart b;
    b.series.push_back({{1, 2, 4}, {}, {{0x1006, W({0xFFFF, 0, 0, 0})}, {0x1033, {}}, {0x105D, W({1})}, {0x1034, {}}},
                        false});
    b.series.push_back(Auxiliary(1, 0x104B, Trend(0, 1, true, false)));
    b.series.push_back(Auxiliary(1, 0x104B, Trend(4, 3, false, true)));
    b.series.push_back(Auxiliary(1, 0x104B, Trend(0, 3, false, false)));
    b.series.push_back(Auxiliary(1, 0x105B, ErrBar(3, 2, true, 2.5)));
    b.series.push_back(Auxiliary(1, 0x105B, ErrBar(4, 2, true, 2.5)));
    b.group = {{0x1018, W({0})}};
    cases.push_back(
        {"line with trendlines and error bars", b,
         XlsxChart("<c:lineChart><c:grouping val=\"standard\"/>" +
                   XlsxSeries(0, {1, 2, 4},
                              "<c:trendline><c:trendlineType val=\"linear\"/><c:dispRSqr val=\"0\"/>"
                              "<c:dispEq val=\"1\"/></c:trendline>"
                              "<c:trendline><c:trendlineType val=\"movingAvg\"/><c:period val=\"3\"/>"
                              "<c:dispRSqr val=\"1\"/><c:dispEq val=\"0\"/></c:trendline>"
                              "<c:trendline><c:trendlineType val=\"poly\"/><c:order val=\"3\"/></c:trendline>"
                              "<c:errBars><c:errDir val=\"y\"/><c:errBarType val=\"both\"/>"
                              "<c:errValType val=\"fixedVal\"/><c:noEndCap val=\"0\"/><c:val val=\"2.5\"/></c:errBars>") +
                   "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:lineChart>")});
    // The smoothing comes after the values in a chart part.
    std::string& x = cases.back().xlsx;
    x.insert(x.find("</c:ser>"), "<c:smooth val=\"1\"/>");
  }
  {
    // Error bars in a line of their own: the error-bar series' line format,
    // the bars' c:spPr.
    BiffChart b;
    b.series.push_back({{1, 2}, {}, {}, false});
    BiffChart::Series bars = Auxiliary(1, 0x105B, ErrBar(4, 2, true, 1));
    bars.extra[2].second = {0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0};  // solid red, not automatic
    b.series.push_back(bars);
    b.group = {{0x1018, W({0})}};
    cases.push_back({"line with red error bars", b,
                     XlsxChart("<c:lineChart><c:grouping val=\"standard\"/>" +
                               XlsxSeries(0, {1, 2},
                                          "<c:errBars><c:errDir val=\"y\"/><c:errBarType val=\"minus\"/>"
                                          "<c:errValType val=\"fixedVal\"/><c:noEndCap val=\"0\"/><c:val val=\"1\"/>"
                                          "<c:spPr><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"FF0000\"/>"
                                          "</a:solidFill></a:ln></c:spPr></c:errBars>") +
                               "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:lineChart>")});
  }
  {
    // Error bars of one sign, sideways, with a standard deviation and no caps.
    BiffChart b;
    b.series.push_back({{1, 2}, {}, {}, false});
    b.series.push_back(Auxiliary(1, 0x105B, ErrBar(1, 3, false, 1)));
    b.group = {{0x101B, W({100, 1, 0})}};
    cases.push_back({"scatter with plus X bars", b,
                     XlsxChart("<c:scatterChart><c:scatterStyle val=\"marker\"/>" +
                               XlsxSeries(0, {1, 2},
                                          "<c:errBars><c:errDir val=\"x\"/><c:errBarType val=\"plus\"/>"
                                          "<c:errValType val=\"stdDev\"/><c:noEndCap val=\"1\"/>"
                                          "<c:val val=\"1\"/></c:errBars>") +
                               "</c:scatterChart>")});
  }
  {
    // Labels of the series (value and series name) and of its second point
    // (category and percentage), whose format block gives it a format of
    // its own.
    BiffChart b;
    b.series.push_back({{1, 2, 4},
                        {},
                        {{0x1006, W({0xFFFF, 0, 0, 0})}, {0x1033, {}}, {0x100C, W({0x41})}, {0x1034, {}},
                         {0x1006, W({1, 1, 0, 0})}, {0x1033, {}},
                         {0x100A, {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 1, 0, 0, 0, 10, 0, 10, 0}},  // solid red
                         {0x100C, W({0x04})}, {0x1034, {}}},
                        false});
    b.group = {{0x1018, W({0})}};
    cases.push_back(
        {"line with data labels", b,
         XlsxChart("<c:lineChart><c:grouping val=\"standard\"/>" +
                   XlsxSeries(0, {1, 2, 4},
                              "<c:dPt><c:idx val=\"1\"/><c:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></c:spPr></c:dPt><c:dLbls><c:dLbl><c:idx val=\"1\"/><c:showVal val=\"0\"/><c:showCatName val=\"1\"/>"
                              "<c:showPercent val=\"1\"/></c:dLbl><c:showVal val=\"1\"/>"
                              "<c:showSerName val=\"1\"/></c:dLbls>") +
                   "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:lineChart>")});
  }
  {
    // A data table with its keys and inner borders; the legend in its
    // block is the table's, so the chart shows none.
    BiffChart b;
    b.series.push_back({{1, 2}, {}, {}, false});
    b.group = {{0x1017, W({0, 150, 0})}};
    std::vector<uint8_t> legend(20, 0);
    legend[16] = 3;  // docked right
    b.chart = {{0x1063, W({0x0B})}, {0x1033, {}}, {0x1015, legend}, {0x1034, {}}};
    cases.push_back({"columns over a data table", b,
                     XlsxChart("<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                               XlsxSeries(0, {1, 2}, "") +
                               "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                               "<c:dTable><c:showHorzBorder val=\"1\"/><c:showVertBorder val=\"1\"/>"
                               "<c:showOutline val=\"0\"/><c:showKeys val=\"1\"/></c:dTable>")});
  }
  {
    // The legend's text: red, in the workbook's sixth font (Arial 10 pt bold).
    BiffChart b;
    b.series.push_back({{1, 2}, {}, {}, false});
    b.group = {{0x1017, W({0, 150, 0})}};
    std::vector<uint8_t> legend(20, 0);
    legend[16] = 3;  // docked right
    std::vector<uint8_t> text = {0, 0, 1, 0, 0xFF, 0, 0, 0};
    text.resize(24, 0);
    Append(&text, W({0, 10, 0, 0}));
    b.group.push_back({0x1015, legend});
    b.group.push_back({0x1033, {}});
    b.group.push_back({0x1025, text});
    b.group.push_back({0x1033, {}});
    b.group.push_back({0x1026, W({5})});
    b.group.push_back({0x1034, {}});
    b.group.push_back({0x1034, {}});
    b.fontHeights = {200, 200, 200, 200, 200, 200};
    b.fontBold = {0, 0, 0, 0, 0, 1};
    b.fontFaces = {"Arial", "Arial", "Arial", "Arial", "Arial", "Arial"};
    cases.push_back({"legend with its own text", b,
                     XlsxChart("<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                                   XlsxSeries(0, {1, 2}, "") + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>",
                               "",
                               "<c:legend><c:legendPos val=\"r\"/><c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr sz=\"1000\" "
                               "b=\"1\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:latin "
                               "typeface=\"Arial\"/></a:defRPr></a:pPr></a:p></c:txPr></c:legend>")});
  }
  {
    // Label texts linked to the series and to its second point: red, bold
    // 10 pt Arial; the point's label shows what the series' shows.
    BiffChart b;
    b.series.push_back({{1, 2, 4},
                        {},
                        {{0x1006, W({0xFFFF, 0, 0, 0})}, {0x1033, {}}, {0x100C, W({0x01})}, {0x1034, {}},
                         {0x1045, W({0})}},
                        false});
    b.group = {{0x1017, W({0, 150, 0})}};
    std::vector<uint8_t> text = {0, 0, 1, 0, 0xFF, 0, 0, 0};
    text.resize(24, 0);
    Append(&text, W({0, 10, 0, 0}));
    b.chart = {{0x1025, text}, {0x1033, {}}, {0x1026, W({5})}, {0x1027, W({4, 0, 0xFFFF})}, {0x1034, {}},
               {0x1025, text}, {0x1033, {}}, {0x1026, W({5})}, {0x1027, W({4, 0, 1})},
               {0x1034, {}}};
    b.fontHeights = {200, 200, 200, 200, 200, 200};
    b.fontBold = {0, 0, 0, 0, 0, 1};
    b.fontFaces = {"Arial", "Arial", "Arial", "Arial", "Arial", "Arial"};
    const std::string props =
        "<c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr sz=\"1000\" b=\"1\"><a:solidFill><a:srgbClr val=\"FF0000\"/>"
        "</a:solidFill><a:latin typeface=\"Arial\"/></a:defRPr></a:pPr></a:p></c:txPr>";
    cases.push_back(
        {"labels with linked texts", b,
         XlsxChart("<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                   XlsxSeries(0, {1, 2, 4},
                              "<c:dLbls><c:dLbl><c:idx val=\"1\"/>" + props + "<c:showVal val=\"1\"/></c:dLbl>" + props +
                                  "<c:showVal val=\"1\"/></c:dLbls>") +
                   "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>")});
  }
  {
    // The items and separator a label's text block gives besides its link.
    BiffChart b;
    b.series.push_back({{1, 2},
                        {},
                        {{0x1006, W({0xFFFF, 0, 0, 0})}, {0x1033, {}}, {0x100C, W({0x01})}, {0x1034, {}},
                         {0x1045, W({0})}},
                        false});
    b.group = {{0x1017, W({0, 150, 0})}};
    std::vector<uint8_t> text = {0, 0, 1, 0, 0xFF, 0, 0, 0};
    text.resize(24, 0);
    Append(&text, W({0, 10, 0, 0}));
    std::vector<uint8_t> extra(12, 0);
    Append(&extra, W({0x05, 2}));
    Append(&extra, {0, ';', ' '});
    b.chart = {{0x1025, text}, {0x1033, {}}, {0x1026, W({5})}, {0x1027, W({4, 0, 0xFFFF})}, {0x086B, extra},
               {0x1034, {}}};
    b.fontHeights = {200, 200, 200, 200, 200, 200};
    b.fontBold = {0, 0, 0, 0, 0, 1};
    b.fontFaces = {"Arial", "Arial", "Arial", "Arial", "Arial", "Arial"};
    cases.push_back(
        {"label items and separator", b,
         XlsxChart("<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                   XlsxSeries(0, {1, 2},
                              "<c:dLbls><c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr sz=\"1000\" b=\"1\"><a:solidFill>"
                              "<a:srgbClr val=\"FF0000\"/></a:solidFill><a:latin typeface=\"Arial\"/></a:defRPr>"
                              "</a:pPr></a:p></c:txPr><c:showVal val=\"1\"/><c:showSerName val=\"1\"/>"
                              "<c:separator>; </c:separator></c:dLbls>") +
                   "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>")});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const xlsChartStream stream = c.biff.build();
    ChartReaderModel binary;
    EXPECT_TRUE(Read(&binary, stream));
    ChartReaderModel part;
    ASSERT_TRUE(part.readXml(c.xlsx.data(), c.xlsx.size()));
    // A solid fill never draws its background colour, and the two roads
    // leave different ones in the plot area's default fill.
    for (xlsChartModel* m : {static_cast<xlsChartModel*>(&binary), static_cast<xlsChartModel*>(&part)}) {
      xlsFillFormat& plotFill = m->getPlot()->plotArea.fill;
      if (plotFill.pattern == 1) plotFill.backColor = 0;
    }
    EXPECT_EQ(chartdump::dump(&binary) + OptionsDump(&binary), chartdump::dump(&part) + OptionsDump(&part));
  }
  // Trendlines naming no series, themselves, another trendline or one past
  // the list stay out of the plot and reach no series.
  BiffChart b;
  b.series.push_back({{1, 2}, {}, {}, false});
  for (uint16_t parent : {0, 3, 2, 99}) b.series.push_back(Auxiliary(parent, 0x104B, Trend(0, 1, false, false)));
  b.series.push_back(Auxiliary(1, 0x105B, ErrBar(9, 2, true, 1)));  // no such direction
  b.group = {{0x1018, W({0})}};
  ChartReaderModel m;
  EXPECT_TRUE(Read(&m, b.build()));
  const xlsChartSeries* first = m.getPlot()->getSeries(0);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->options.trendlines.empty());
  EXPECT_FALSE(first->options.errorBars[0].present);
  for (int32_t i = 1; i < m.getPlot()->getSeriesCount(); ++i) EXPECT_FALSE(m.getPlot()->getSeries(i)->isVisible()) << i;
}

// A binary chart group's leader-line record takes the line format after
// it for the leader lines of the labels, and shows no other line.
TEST_F(XlsChartTest, LeaderLineRecordsGiveTheLeaderFormat) {
  BiffChart b;
  b.series.push_back({{3, 1, 2}, {}, {}, false});
  b.group = {{0x1019, W({0, 0, 0})},
             {0x101C, W({3})},
             {0x1007, {0xFF, 0, 0, 0, 0, 0, 1, 0, 0, 0, 10, 0}}};  // solid red, not automatic
  ChartReaderModel m;
  ASSERT_TRUE(Read(&m, b.build()));
  const xlsChart* plot = m.getPlot();
  EXPECT_NE(plot->leaderLines.style, kChartNoLine);
  EXPECT_EQ(chartdump::colour(&m, plot->leaderLines.color), "ff0000");
  EXPECT_EQ(plot->types.seriesLines, 0);
  EXPECT_EQ(plot->seriesLines.style, kChartNoLine);
  EXPECT_EQ(plot->dropLines.style, kChartNoLine);
}

// A point's format block with a marker gives that point a marker of its
// own; the series' marker stays for the other points.
TEST_F(XlsChartTest, PointFormatBlocksGiveThePointItsMarker) {
  const auto marker = [](uint16_t type, uint16_t flags, uint16_t icvFore, uint16_t icvBack, uint32_t twips) {
    std::vector<uint8_t> d = {0, 0, 0, 0, 0, 0, 0, 0};
    Append(&d, W({type, flags, icvFore, icvBack, twips & 0xFFFF, twips >> 16}));
    return d;
  };
  struct Case {
    const char* what;
    uint16_t flags;  // of the point's marker record
    bool own;        // the point shows a marker of its own
  } cases[] = {{"given", 0, true}, {"automatic", 1, false}};
  for (const Case& c : cases) {
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> block = {
        {0x1006, W({0xFFFF, 0, 0, 0})}, {0x1033, {}}, {0x1009, marker(1, 0, 12, 12, 100)}, {0x1034, {}},
        {0x1006, W({1, 0, 0, 0})},      {0x1033, {}}, {0x1009, marker(2, c.flags, 10, 10, 200)}, {0x1034, {}}};
    BiffChart b;
    b.series.push_back({{1, 2, 3}, {}, block, false});
    b.group = {{0x1018, W({0})}};
    ChartReaderModel m;
    ASSERT_TRUE(Read(&m, b.build())) << c.what;
    const xlsChartSeries* s = m.getPlot()->getSeries(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->marker.markerType, 1) << c.what;
    EXPECT_EQ(chartdump::colour(&m, s->marker.fillColor), "ff") << c.what;
    const xlsChartDataPoint* p = s->findPoint(1);
    ASSERT_NE(p, nullptr) << c.what;
    ASSERT_NE(p->marker, nullptr) << c.what;
    EXPECT_EQ(p->marker->automatic, c.own ? 0 : 1) << c.what;
    // A marker the file gives has its own outline and fill; an automatic
    // one takes the series' colours for both.
    EXPECT_EQ(p->marker->lineAutomatic, c.own ? 0 : 1) << c.what;
    EXPECT_EQ(p->marker->fillAutomatic, c.own ? 0 : 1) << c.what;
    EXPECT_EQ(s->marker.lineAutomatic, 0) << c.what;
    EXPECT_EQ(p->marker->markerType, 2) << c.what;
    EXPECT_EQ(p->marker->size, 200) << c.what;
    EXPECT_EQ(chartdump::colour(&m, p->marker->fillColor), "ff0000") << c.what;
    const xlsChartDataPoint* other = s->findPoint(0);
    EXPECT_TRUE(other == nullptr || other->marker == nullptr) << c.what;
  }
}

// A line group's first DropBar record formats the up bars and its second
// the down bars, each from the line and area formats of its own block; the
// gap is the record's.
TEST_F(XlsChartTest, DropBarRecordsFormatTheUpThenTheDownBars) {
  const auto area = [](uint8_t icv, bool automatic) {
    return std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, static_cast<uint8_t>(automatic ? 1 : 0), 0, icv, 0, 9, 0};
  };
  const std::vector<uint8_t> redLine = {0xFF, 0, 0, 0, 0, 0, 1, 0, 0, 0, 10, 0};
  struct Case {
    const char* what;
    bool upAutomatic;
    const char* upFill;
    const char* downFill;
  } cases[] = {
      {"both formatted", false, "ff00", "ff"},
      {"up bars automatic", true, nullptr, "ff"},
  };
  for (const Case& c : cases) {
    BiffChart b;
    b.series.push_back({{1, 3}, {}, {}, false});
    b.series.push_back({{2, 1}, {}, {}, false});
    b.group = {{0x1018, W({0})},
               {0x103D, W({70})}, {0x1033, {}}, {0x1007, redLine}, {0x100A, area(11, c.upAutomatic)}, {0x1034, {}},
               {0x103D, W({70})}, {0x1033, {}}, {0x100A, area(12, false)}, {0x1034, {}}};
    ChartReaderModel m;
    ASSERT_TRUE(Read(&m, b.build())) << c.what;
    const xlsChart* plot = m.getPlot();
    EXPECT_TRUE(plot->hasUpDownBars()) << c.what;
    EXPECT_EQ(plot->upDownGap, 70) << c.what;
    if (c.upFill == nullptr) {
      EXPECT_NE(plot->upBars.fill.automatic, 0) << c.what;
    } else {
      EXPECT_EQ(plot->upBars.fill.automatic, 0) << c.what;
      EXPECT_EQ(chartdump::colour(&m, plot->upBars.fill.foreColor), c.upFill) << c.what;
    }
    EXPECT_EQ(chartdump::colour(&m, plot->upBars.line.color), "ff0000") << c.what;
    EXPECT_EQ(plot->downBars.fill.automatic, 0) << c.what;
    EXPECT_EQ(chartdump::colour(&m, plot->downBars.fill.foreColor), c.downFill) << c.what;
    // The bars' formats reach no series.
    for (int32_t i = 0; i < plot->getSeriesCount(); ++i) {
      EXPECT_NE(chartdump::colour(&m, plot->getSeries(i)->area.fill.foreColor), c.downFill) << c.what << " series " << i;
      EXPECT_NE(chartdump::colour(&m, plot->getSeries(i)->area.line.color), "ff0000") << c.what << " series " << i;
    }
  }
}

namespace {

// An OfficeArt property table of simple properties (id, value).
std::vector<uint8_t> OfficeArtProps(const std::vector<std::pair<uint16_t, uint32_t>>& props) {
  const uint32_t n = static_cast<uint32_t>(props.size());
  std::vector<uint8_t> d = W({static_cast<uint16_t>(3 | (n << 4)), 0xF00B});
  Append(&d, W({6 * n, 0}));
  for (const auto& p : props) Append(&d, W({p.first, p.second & 0xFFFF, p.second >> 16}));
  return d;
}

// A column chart of one series of two points whose own format block holds
// these records.
xlsChartStream OneSeriesFormattedBy(const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& formats) {
  BiffChart b;
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> block = {{0x1006, W({0xFFFF, 0, 0, 0})}, {0x1033, {}}};
  block.insert(block.end(), formats.begin(), formats.end());
  block.push_back({0x1034, {}});
  b.series.push_back({{1, 2}, {}, block, false});
  b.group = {{0x1017, W({0, 150, 0})}};
  return b.build();
}

// What the twin dump leaves out of the formats this table checks: the
// legend's layout, box and deleted entries.
std::string FormatsDump(xlsChartModel* m) {
  std::ostringstream o;
  const xlsChartLegend& l = m->legend();
  o << "legend manual" << int(l.manual) << " " << l.mx << "," << l.my << "," << l.mw << "," << l.mh << " edges"
    << int(l.xEdge) << int(l.yEdge) << " vertical" << int(l.vertical) << " deleted";
  for (int32_t e : l.deletedEntries) o << " " << e;
  std::ostringstream box;
  chartdump::fill(box, m, l.area.fill);
  chartdump::line(box, m, l.area.line);
  o << box.str() << "\n";
  return o.str();
}

std::vector<uint8_t> Legend(uint8_t dock, uint16_t flags) {
  std::vector<uint8_t> d(16, 0);
  d.push_back(dock);
  d.push_back(1);
  Append(&d, W({flags}));
  return d;
}

std::vector<uint8_t> F64s(std::initializer_list<double> values) {
  std::vector<uint8_t> d;
  for (double v : values) Append(&d, F64(v));
  return d;
}

// A legend layout record: the docking flags, the modes and the fractions.
std::vector<uint8_t> LegendLayout(uint16_t flags, uint16_t xMode, uint16_t yMode, double x, double y, double w,
                                  double h) {
  std::vector<uint8_t> d = W({0x089D, 0, 0, 0, 0, 0, 0, 0, flags, xMode, yMode, 0, 0});
  Append(&d, F64s({x, y, w, h}));
  return d;
}

}  // namespace

// A scatter chart's X axis is a value axis: its range record comes before
// the group record that names the chart scatter, and the axis once kept its
// category scale (the two points drawn at category 0, labelled 0 and 1).
// Other charts keep the category axis they read.
TEST_F(XlsChartTest, ScatterXAxisIsAValueAxisWithItsRange) {
  struct Case {
    uint16_t groupId;
    std::vector<uint8_t> group;
    bool xy;
  };
  const Case cases[] = {{0x101B, W({100, 1, 0}), true},   // scatter
                        {0x101B, W({100, 1, 1}), true},   // bubble
                        {0x1018, W({0}), false}};          // line
  for (const Case& c : cases) {
    BiffChart b;
    b.series.push_back({{0.5, 1.5}, {}, {}, false});
    std::vector<uint8_t> axis = W({0});
    axis.resize(18, 0);
    // X from 0 (automatic) to a fixed 1.2, automatic units.
    std::vector<uint8_t> range = F64s({0, 1.2, 0, 0, 0});
    Append(&range, W({0x01 | 0x04 | 0x08 | 0x10}));
    std::vector<uint8_t> value = W({1});
    value.resize(18, 0);
    b.axes = {{0x101D, axis}, {0x1033, {}}, {c.xy ? uint16_t{0x101F} : uint16_t{0x1020}, c.xy ? range : W({1, 1, 1, 4})},
              {0x1034, {}}, {0x101D, value}, {0x1033, {}}, {0x1034, {}}};
    b.group = {{c.groupId, c.group}};
    ChartReaderModel m;
    ASSERT_TRUE(Read(&m, b.build()));
    const xlsChartAxis* x = m.getPlot()->getCategoryAxis();
    ASSERT_NE(x, nullptr);
    if (!c.xy) {
      ASSERT_NE(x->categoryScale(), nullptr);
      EXPECT_EQ(x->categoryScale()->reversed, 1);
      // Made a scatter chart, the X axis becomes a value axis, still reversed.
      m.setChartType(xlsChartModel::kScatter);
      ASSERT_NE(x->valueScale(), nullptr);
      EXPECT_EQ(x->valueScale()->reversed, 1);
      continue;
    }
    const xlsChartValueScale* v = x->valueScale();
    ASSERT_NE(v, nullptr) << c.groupId;
    EXPECT_EQ(v->autoFlags & 2, 0);
    EXPECT_DOUBLE_EQ(v->scaleMax, 1.2);
  }
}

// A category axis's date record makes it a date axis counted in its base
// unit; the record was passed over and the axis counted its categories.
TEST_F(XlsChartTest, DateAxisRecordsGiveTheirUnit) {
  for (const uint16_t unit : {0, 1, 2}) {
    BiffChart b;
    b.series.push_back({{1, 2, 3}, {}, {}, false});
    std::vector<uint8_t> axis = W({0});
    axis.resize(18, 0);
    b.axes = {{0x101D, axis}, {0x1033, {}}, {0x1020, W({1, 1, 1, 1})},
              {0x1062, W({36526, 36600, 2, unit, 1, unit, unit, 36526, 0x10 | 0x40 | 0x80 | 0x03})}, {0x1034, {}}};
    b.group = {{0x1018, W({0})}};
    ChartReaderModel m;
    ASSERT_TRUE(Read(&m, b.build()));
    const xlsChartAxis* a = m.getPlot()->getCategoryAxis();
    ASSERT_NE(a, nullptr);
    const xlsChartCategoryScale* c = a->categoryScale();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->dateAxis, 1) << unit;
    EXPECT_EQ(c->baseUnit, unit);
    EXPECT_EQ(c->majorUnit, 2);
  }
  // Without the date flag, and with the base unit automatic, days.
  BiffChart b;
  b.series.push_back({{1, 2, 3}, {}, {}, false});
  std::vector<uint8_t> axis = W({0});
  axis.resize(18, 0);
  b.axes = {{0x101D, axis}, {0x1033, {}}, {0x1062, W({0, 0, 1, 1, 1, 1, 2, 0, 0xEF})}, {0x1034, {}}};
  b.group = {{0x1018, W({0})}};
  ChartReaderModel m;
  ASSERT_TRUE(Read(&m, b.build()));
  const xlsChartCategoryScale* c = m.getPlot()->getCategoryAxis()->categoryScale();
  EXPECT_EQ(c->dateAxis, 0);
  EXPECT_EQ(c->baseUnit, 0);
}

namespace {

// The line chart of monthly dates on a date axis (saved by LibreOffice).
void ReadDateLineChart(xlsBiffBook* book, ChartReaderModel* m) {
  int32_t status = 0;
  ASSERT_EQ(book->open(KrString(KR_XLS_FIXTURES "/date_line_chart.xls"), &status), 1);
  ASSERT_EQ(book->readSheet(0, &status), 1);
  const std::vector<xlsChartFrame*> frames = Frames(book->getSheet(0));
  ASSERT_EQ(frames.size(), 1u);
  ASSERT_TRUE(Read(m, *frames[0]->chartStream));
}

}  // namespace

// A date axis whose base unit the file leaves automatic counts in the unit
// of its dates' smallest gap: a line chart of monthly dates (saved by
// LibreOffice) was counted in days, its points bent by the months' lengths
// and a label drawn for every day.
TEST_F(XlsChartTest, AutomaticDateBaseUnitFollowsTheDatesGaps) {
  xlsBiffBook book(nullptr);
  ChartReaderModel m;
  ASSERT_NO_FATAL_FAILURE(ReadDateLineChart(&book, &m));
  ChartRefreshSeries(&m, &book);
  m.getPlot()->updateRanges();
  const xlsChartCategoryScale* c = m.getPlot()->getCategoryAxis()->categoryScale();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->dateAxis, 1);
  EXPECT_EQ(c->baseUnit, 1);
  EXPECT_EQ(c->categoryCount, 6);
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(c->slotOf(i), i);

  struct Case {
    std::vector<double> dates;
    int16_t unit;
  };
  const Case kCases[] = {
      {{45292, 45323, 45352}, 1},         // a month apart
      {{45292, 45658, 46023}, 2},         // a year apart
      {{45292, 45299, 45323}, 0},         // a week is the smallest gap
      {{45323, 45352, 45383}, 1},         // February's 29 days are a month
      {{45306, 45335}, 0},                // 29 days short of a calendar month
      {{45322, 45351, 45382}, 1},         // month ends
      {{45292}, 0},                       // a single date
      {{45352, 45292, 45292, 45323}, 1},  // unordered, repeated dates
  };
  xlsChartCategoryScale* s = m.getPlot()->getCategoryAxis()->categoryScale();
  for (const Case& k : kCases) {
    ASSERT_TRUE(s->placeDates(k.dates, false));
    EXPECT_EQ(s->baseUnit, k.unit) << k.dates.size();
  }
  // A unit the file names stays.
  s->autoFlags &= static_cast<uint16_t>(~xlsChartCategoryScale::kAutoBaseUnit);
  s->baseUnit = 0;
  ASSERT_TRUE(s->placeDates({45292, 45323, 45352}, false));
  EXPECT_EQ(s->baseUnit, 0);
  EXPECT_EQ(s->categoryCount, 61);
}

// A date axis whose major unit the file leaves automatic labels the dates
// its room holds: as many steps as labels twice their width apart fit,
// rounded to 1, 2 or 7 days, 1 or 2 months or a year. Sixty daily dates
// were all labelled, one over the other. A major unit the file fixes
// labels every step of it.
TEST_F(XlsChartTest, AutomaticDateMajorUnitLabelsTheDatesTheAxisHolds) {
  xlsBiffBook book(nullptr);
  ChartReaderModel m;
  ASSERT_NO_FATAL_FAILURE(ReadDateLineChart(&book, &m));
  xlsChartCategoryScale* s = m.getPlot()->getCategoryAxis()->categoryScale();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->isAuto(xlsChartCategoryScale::kAutoMajorUnit));

  struct Case {
    int32_t days;       // daily dates from 1 January 2024 (0: monthly, 24 of them)
    int32_t length, extent;
    int16_t major, unit;  // the major unit chosen, in days (0), months (1) or years (2)
    std::vector<int32_t> labelled, bare;
  };
  const Case kCases[] = {
      {10, 800, 40, 1, 0, {0, 1, 9}, {}},              // room for every day
      {10, 400, 40, 2, 0, {0, 2, 8}, {1, 9}},          // ratio 2: two days
      {20, 400, 40, 7, 0, {0, 7, 14}, {1, 2, 19}},     // ratio 4: a week
      {45, 200, 50, 1, 1, {0, 31}, {1, 30, 44}},       // ratio 22: a month
      {120, 200, 50, 2, 1, {0, 60}, {31, 91}},         // ratio 60: two months
      {400, 200, 50, 1, 2, {0, 366}, {31, 365}},       // above 60: a year
      {0, 400, 40, 4, 1, {0, 4, 20}, {1, 2, 23}},      // months: ratio 4
      {0, 100, 40, 1, 2, {0, 12}, {1, 11, 23}},        // months: above 6, a year
  };
  for (const Case& k : kCases) {
    std::vector<double> dates;
    for (int32_t i = 0; i < (k.days > 0 ? k.days : 24); ++i) {
      if (k.days > 0) {
        dates.push_back(45292 + i);
      } else {
        xlsDateTime d;
        d.setDate(1 + i % 12, 1, 2024 + i / 12);
        ASSERT_TRUE(d.dateToSerial());
        dates.push_back(d.serial);
      }
    }
    ASSERT_TRUE(s->placeDates(dates, false)) << k.days;
    EXPECT_EQ(s->catMin, 45292) << k.days;
    EXPECT_EQ(s->catMax, static_cast<int32_t>(dates.back())) << k.days;
    s->computeDateUnits(k.length, k.extent);
    s->buildDateEntries(false);
    EXPECT_EQ(s->majorUnit, k.major) << k.days << " " << k.length;
    EXPECT_EQ(s->majorTimeUnit, k.unit) << k.days << " " << k.length;
    EXPECT_EQ(s->minorTimeUnit, k.unit) << k.days << " " << k.length;
    for (int32_t i : k.labelled) EXPECT_TRUE(s->labelsSlot(i, false)) << k.days << " slot " << i;
    for (int32_t i : k.bare) EXPECT_FALSE(s->labelsSlot(i, false)) << k.days << " slot " << i;
  }
  // A unit the file fixes stays and labels every step of it: every third
  // month of the monthly dates.
  s->autoFlags &= static_cast<uint16_t>(~xlsChartCategoryScale::kAutoMajorUnit);
  s->majorUnit = 3;
  s->majorTimeUnit = 1;
  s->computeDateUnits(100, 50);
  s->buildDateEntries(false);
  EXPECT_EQ(s->majorUnit, 3);
  EXPECT_TRUE(s->labelsSlot(0, false));
  EXPECT_FALSE(s->labelsSlot(1, false));
  EXPECT_TRUE(s->labelsSlot(3, false));
  EXPECT_TRUE(s->labelsSlot(21, false));
  // A fixed first and last date bound the axis: the dates before and
  // after stand at its ends.
  s->autoFlags &= static_cast<uint16_t>(~(xlsChartCategoryScale::kAutoMinimum | xlsChartCategoryScale::kAutoMaximum));
  xlsDateTime from, to;
  from.setDate(3, 1, 2024);
  to.setDate(8, 1, 2024);
  ASSERT_TRUE(from.dateToSerial() && to.dateToSerial());
  s->catMin = static_cast<int32_t>(from.serial);
  s->catMax = static_cast<int32_t>(to.serial);
  std::vector<double> months;
  for (int32_t i = 0; i < 12; ++i) {
    xlsDateTime d;
    d.setDate(1 + i, 1, 2024);
    ASSERT_TRUE(d.dateToSerial());
    months.push_back(d.serial);
  }
  ASSERT_TRUE(s->placeDates(months, false));
  EXPECT_EQ(s->categoryCount, 6);
  EXPECT_EQ(s->slotOf(0), 0);
  EXPECT_EQ(s->slotOf(4), 2);
  EXPECT_EQ(s->slotOf(11), 5);
}

// Gradient fills, legend layouts and boxes, deleted legend entries and the
// chart style the binary records give reach the model as the same chart
// written as a chart part gives them.
TEST_F(XlsChartTest, FormatRecordsMatchTheirChartPartTwin) {
  struct Case {
    const char* what;
    BiffChart biff;
    std::string xlsx;
  };
  std::vector<Case> cases;
  const std::string columns = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>";
  const std::string axes = "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>";
  // A thin black line beside each series fill: a chart part's shape
  // properties always give the series its own line.
  const std::pair<uint16_t, std::vector<uint8_t>> blackLine = {0x1007, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0}};
  const std::string ln = "<a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln>";
  {
    // Red at the top shading to blue at the bottom.
    BiffChart b;
    b.series.push_back({{1, 2},
                        {},
                        {{0x1006, W({0xFFFF, 0, 0, 0})}, {0x1033, {}}, blackLine,
                         {0x1066, OfficeArtProps({{0x180, 7}, {0x181, 0x0000FF}, {0x183, 0xFF0000}, {0x18B, 0}})},
                         {0x1034, {}}},
                        false});
    b.group = {{0x1017, W({0, 150, 0})}};
    cases.push_back({"series shaded top to bottom", b,
                     XlsxChart(columns +
                               XlsxSeries(0, {1, 2},
                                          "<c:spPr><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/>"
                                          "</a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"/></a:gs></a:gsLst>"
                                          "<a:lin ang=\"5400000\"/></a:gradFill>" + ln + "</c:spPr>") +
                               axes)});
  }
  {
    // A gradient of the whole group, left to right, and a series that
    // keeps a solid fill of its own.
    BiffChart b;
    b.series.push_back({{1, 2}, {}, {}, false});
    b.series.push_back({{3, 4},
                        {},
                        {{0x1006, W({0xFFFF, 1, 1, 0})}, {0x1033, {}}, blackLine,
                         {0x1066, OfficeArtProps({{0x180, 0}, {0x181, 0x00FF00}})}, {0x1034, {}}},
                        false});
    b.group = {{0x1017, W({0, 150, 0})},
               {0x1006, W({0xFFFF, 0, 0xFFFD, 0})},
               {0x1033, {}},
               blackLine,
               {0x1066, OfficeArtProps({{0x180, 7}, {0x181, 0x00FFFF}, {0x183, 0x000000}, {0x18B, 0xFFA60000}})},
               {0x1034, {}}};
    const std::string grad =
        "<c:spPr><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FFFF00\"/></a:gs><a:gs pos=\"100000\">"
        "<a:srgbClr val=\"000000\"/></a:gs></a:gsLst><a:lin ang=\"0\"/></a:gradFill>" + ln + "</c:spPr>";
    cases.push_back(
        {"group shaded left to right", b,
         XlsxChart(columns + XlsxSeries(0, {1, 2}, grad) +
                   XlsxSeries(1, {3, 4}, "<c:spPr><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>" + ln + "</c:spPr>") +
                   axes)});
  }
  {
    // The plot area shaded from its centre: the centre colour comes first.
    BiffChart b;
    b.series.push_back({{1, 2}, {}, {}, false});
    b.group = {{0x1017, W({0, 150, 0})}};
    b.chart = {{0x1035, {}},
               {0x1032, W({0, 3})},
               {0x1033, {}},
               {0x1066, OfficeArtProps({{0x180, 5},
                                        {0x181, 0xFFFFFF},
                                        {0x183, 0x808080},
                                        {0x18D, 32768},
                                        {0x18E, 32768},
                                        {0x18F, 32768},
                                        {0x190, 32768}})},
               {0x1034, {}}};
    cases.push_back({"plot area shaded from the centre", b,
                     XlsxChart(columns + XlsxSeries(0, {1, 2}, "") + axes +
                               "<c:spPr><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"808080\"/></a:gs>"
                               "<a:gs pos=\"100000\"><a:srgbClr val=\"FFFFFF\"/></a:gs></a:gsLst><a:path "
                               "path=\"rect\"><a:fillToRect l=\"50000\" t=\"50000\" r=\"50000\" b=\"50000\"/>"
                               "</a:path></a:gradFill></c:spPr>")});
  }
  {
    // A legend at the bottom placed by hand, its second entry deleted, a
    // red border; its text block carries DrawingML run properties.
    BiffChart b;
    b.series.push_back({{1, 2}, {}, {}, false});
    b.series.push_back({{3, 4}, {}, {{0x1043, W({0xFFFF, 1})}}, false});
    b.group = {{0x1017, W({0, 150, 0})}};
    std::vector<uint8_t> text = {0, 0, 1, 0, 0, 0, 0, 0};
    text.resize(24, 0);
    Append(&text, W({1, 0, 0, 0}));
    std::vector<uint8_t> props = W({0x08A5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0});
    Append(&props, {1, 2, 3});
    b.chart = {{0x1015, Legend(0, 0x0F)},
               {0x1033, {}},
               {0x104F, W({5, 2, 0, 0, 0, 0, 0, 0, 0, 0})},
               {0x089D, LegendLayout(0, 2, 2, 0.1, 0.8, 0.3, 0.125)},
               {0x1025, text},
               {0x1033, {}},
               {0x08A5, props},
               {0x1034, {}},
               {0x1032, W({0, 3})},
               {0x1033, {}},
               {0x1007, {0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0}},
               {0x1034, {}},
               {0x1034, {}}};
    cases.push_back(
        {"legend placed by hand", b,
         XlsxChart(columns + XlsxSeries(0, {1, 2}, "") + XlsxSeries(1, {3, 4}, "") + axes, "",
                   "<c:legend><c:legendPos val=\"b\"/><c:legendEntry><c:idx val=\"1\"/><c:delete val=\"1\"/>"
                   "</c:legendEntry><c:layout><c:manualLayout><c:xMode val=\"edge\"/><c:yMode val=\"edge\"/>"
                   "<c:x val=\"0.1\"/><c:y val=\"0.8\"/><c:w val=\"0.3\"/><c:h val=\"0.125\"/></c:manualLayout>"
                   "</c:layout><c:spPr><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
                   "</a:ln></c:spPr></c:legend>")});
  }
  {
    // Dashed series outlines: the record's dash, dash-dot and dash-dot-dot
    // patterns are the part's preset dashes (they were drawn solid).
    BiffChart b;
    const uint8_t patterns[3] = {1, 3, 4};
    const char* const presets[3] = {"dash", "dashDot", "sysDashDotDot"};
    std::string series;
    for (uint16_t i = 0; i < 3; ++i) {
      b.series.push_back(
          {{1.0 + i, 2.0 + i},
           {},
           {{0x1006, W({0xFFFF, i, i, 0})},
            {0x1033, {}},
            {0x1007, {0, 0, 0, 0, patterns[i], 0, 0, 0, 0, 0, 8, 0}},
            {0x100A, {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 1, 0, 0, 0, 10, 0, 10, 0}},  // solid red
            {0x1034, {}}},
           false});
      series += XlsxSeries(
          i, {1.0 + i, 2.0 + i},
          std::string("<c:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:ln "
                      "w=\"12700\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill>"
                      "<a:prstDash val=\"") +
              presets[i] + "\"/></a:ln></c:spPr>");
    }
    b.group = {{0x1017, W({0, 150, 0})}};
    cases.push_back({"dashed series outlines", b, XlsxChart(columns + series + axes)});
  }
  {
    // The chart's style number in a future record of tokens.
    BiffChart b;
    b.series.push_back({{1, 2}, {}, {}, false});
    b.group = {{0x1017, W({0, 150, 0})}};
    std::vector<uint8_t> tokens = W({0x089E, 0, 0, 0, 0, 0, 12, 0, 0, 0x0C});
    Append(&tokens, W({0, 0x03, 26, 0}));
    b.chart = {{0x089E, tokens}};
    std::string x = XlsxChart(columns + XlsxSeries(0, {1, 2}, "") + axes);
    x.insert(x.find("<c:chart>"), "<c:style val=\"26\"/>");
    cases.push_back({"chart style", b, x});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChartReaderModel binary;
    EXPECT_TRUE(Read(&binary, c.biff.build()));
    ChartReaderModel part;
    ASSERT_TRUE(part.readXml(c.xlsx.data(), c.xlsx.size()));
    for (xlsChartModel* m : {static_cast<xlsChartModel*>(&binary), static_cast<xlsChartModel*>(&part)}) {
      xlsFillFormat& plotFill = m->getPlot()->plotArea.fill;
      if (plotFill.pattern == 1) plotFill.backColor = 0;
    }
    EXPECT_EQ(chartdump::dump(&binary) + FormatsDump(&binary), chartdump::dump(&part) + FormatsDump(&part));
  }
}

namespace {

// A future record of XML tokens under `parent`: its header, the count and
// the tokens as given.
std::vector<uint8_t> Tokens(uint16_t parent, const std::vector<uint8_t>& tokens, int32_t count = -1) {
  const uint32_t cb = count >= 0 ? static_cast<uint32_t>(count) : static_cast<uint32_t>(tokens.size() + 4);
  std::vector<uint8_t> d = W({0x089E, 0, 0, 0, 0, 0, cb & 0xFFFF, cb >> 16, 0, parent});
  Append(&d, tokens);
  return d;
}

std::vector<uint8_t> DoubleToken(uint16_t tag, double v) {
  std::vector<uint8_t> d = W({0, tag, 0, 0});
  Append(&d, F64(v));
  return d;
}

// A value axis of the first group, logarithmic or not, with `more` in its block.
std::vector<std::pair<uint16_t, std::vector<uint8_t>>> ValueAxis(
    bool log, const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& more) {
  std::vector<uint8_t> range = F64s({0, 0, 0, 0, 0});
  Append(&range, W({static_cast<uint16_t>(0x1F | (log ? 0x20 : 0))}));
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> r = {{0x101D, W({1, 0, 0, 0, 0, 0, 0, 0, 0})},
                                                              {0x1033, {}},
                                                              {0x101F, range}};
  r.insert(r.end(), more.begin(), more.end());
  r.push_back({0x1034, {}});
  return r;
}

}  // namespace

// The base of a logarithmic axis and the chart style in token records:
// what is taken, what is refused, and token lists that lie about their size.
TEST_F(XlsChartTest, TokenRecordsGiveLogBaseAndStyle) {
  struct Case {
    const char* what;
    bool log;
    std::vector<uint8_t> record;
    double base;
    int32_t style;
  };
  std::vector<uint8_t> two = DoubleToken(0x00, 3);
  Append(&two, W({0, 0x03, 0, 0}));  // style 0 counts as style 1
  std::vector<uint8_t> skipped = W({0, 0x2E, 7, 0, 0x33, 1, 2, 0, 0x76, 2, 0, 9, 9});
  Append(&skipped, DoubleToken(0x00, 5));
  const std::vector<Case> cases = {
      {"base 3", true, Tokens(1, DoubleToken(0x00, 3)), 3, 2},
      {"base 1 refused", true, Tokens(1, DoubleToken(0x00, 1)), 10, 2},
      {"not-a-number refused", true, Tokens(1, DoubleToken(0x00, std::nan(""))), 10, 2},
      {"linear axis keeps no base", false, Tokens(1, DoubleToken(0x00, 3)), 10, 2},
      {"another parent", true, Tokens(2, DoubleToken(0x00, 3)), 10, 2},
      {"base then style 0", true, Tokens(1, two), 3, 1},
      {"tokens passed over", true, Tokens(1, skipped), 5, 2},
      {"unknown token ends the list", true, Tokens(1, [] {
         std::vector<uint8_t> d = W({0, 0x7F, 0, 0});
         Append(&d, DoubleToken(0x00, 3));
         return d;
       }()), 10, 2},
      {"count past the record", true, Tokens(1, DoubleToken(0x00, 4), 0x7FFFFFFF), 4, 2},
      {"huge repeat count", true, Tokens(1, W({0, 0x76, 0xFFFF, 0xFFFF})), 10, 2},
      {"style past the list", true, Tokens(1, W({0, 0x03, 49, 0})), 10, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BiffChart b;
    b.series.push_back({{1, 2}, {}, {}, false});
    b.group = {{0x1017, W({0, 150, 0})}};
    for (const auto& r : ValueAxis(c.log, {{0x089E, c.record}})) b.group.push_back(r);
    ChartReaderModel m;
    EXPECT_TRUE(Read(&m, b.build()));
    const xlsChartValueScale* s = m.getPlot()->getValueAxis(0)->valueScale();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->logarithmic, c.log ? 1 : 0);
    EXPECT_DOUBLE_EQ(s->logBase, c.base);
    EXPECT_EQ(m.styleNumber, c.style);
  }
}

// Shaded fills by kind, direction and focus; fills switched off; colours
// named through the palette, the scheme and the shape's own colours; kinds
// the chart does not keep.
TEST_F(XlsChartTest, GelFramesGiveTheFillsFirstColour) {
  struct Case {
    const char* what;
    std::vector<std::pair<uint16_t, uint32_t>> props;
    int32_t pattern;
    uint32_t colour;  // 0x00RRGGBB
    int32_t direction = -1;  // a linear gradient's angle (-1: not checked)
    bool mirrored = false;
  };
  const uint32_t red = 0x0000FF, blue = 0xFF0000;  // OfficeArt order: red in the low byte
  const std::vector<Case> cases = {
      {"solid", {{0x180, 0}, {0x181, red}}, 1, 0xFF0000},
      // A straight shade is a gradient from its first colour.
      {"shade down",
       {{0x180, 7}, {0x181, red}, {0x183, blue}, {0x18B, 0}},
       kChartGradientPattern,
       0xFF0000,
       90},
      {"shade across",
       {{0x180, 7}, {0x181, red}, {0x183, blue}, {0x18B, 0xFFA60000}},
       kChartGradientPattern,
       0xFF0000,
       0},
      {"shade down, focus 100: up from the colour",
       {{0x180, 7}, {0x181, red}, {0x183, blue}, {0x18C, 100}},
       kChartGradientPattern,
       0xFF0000,
       270},
      // The diagonal shades and the shades out from the middle were kept
      // as their first colour.
      {"shade at -45, focus 0: from the back colour",
       {{0x180, 7}, {0x181, red}, {0x183, blue}, {0x18B, 0xFFD30000}},
       kChartGradientPattern,
       0x0000FF,
       315},
      {"shade at -135",
       {{0x180, 7}, {0x181, red}, {0x183, blue}, {0x18B, 0xFF790000}},
       kChartGradientPattern,
       0xFF0000,
       45},
      {"shade at -45, focus 50: the back colour at both sides",
       {{0x180, 7}, {0x181, red}, {0x183, blue}, {0x18B, 0xFFD30000}, {0x18C, 50}},
       kChartGradientPattern,
       0x0000FF,
       135,
       true},
      {"shade at 0, focus -50: the colour at both sides",
       {{0x180, 7}, {0x181, red}, {0x183, blue}, {0x18C, 0xFFFFFFCE}},
       kChartGradientPattern,
       0xFF0000,
       90,
       true},
      {"title shade across",
       {{0x180, 8}, {0x181, red}, {0x183, blue}, {0x18B, 0xFFA60000}},
       kChartGradientPattern,
       0xFF0000,
       0},
      {"title shade, odd angle",
       {{0x180, 8}, {0x181, red}, {0x183, blue}, {0x18B, 30 << 16}},
       1,
       0xFF0000},
      // Shades from the middle or a corner are path gradients from their centre colour.
      {"from the centre",
       {{0x180, 6},
        {0x181, red},
        {0x183, blue},
        {0x18D, 32768},
        {0x18E, 32768},
        {0x18F, 32768},
        {0x190, 32768}},
       kChartGradientPattern,
       0x0000FF},
      {"from a corner", {{0x180, 5}, {0x181, red}, {0x183, blue}}, kChartGradientPattern, 0xFF0000},
      {"palette slot", {{0x180, 0}, {0x181, 0x0100000A}}, 1, 0xFF0000},
      {"scheme slot 12", {{0x180, 0}, {0x181, 0x0800000C}}, 1, 0x0000FF},
      {"scheme slot past the palette: white", {{0x180, 0}, {0x181, 0x08000100}}, 1, 0xFFFFFF},
      {"the shape's back colour", {{0x180, 0}, {0x183, blue}, {0x181, 0x100000F5}}, 1, 0x0000FF},
      {"switched off", {{0x180, 0}, {0x181, red}, {0x1BF, 0x100000}}, 0, 0},
      {"picture keeps the area fill", {{0x180, 3}, {0x181, red}}, 1, 0x00FF00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Green from the area record, then the properties.
    ChartReaderModel m;
    EXPECT_TRUE(Read(&m, OneSeriesFormattedBy({{0x100A, {0, 0xFF, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 11, 0, 9, 0}},
                                               {0x1066, OfficeArtProps(c.props)}})));
    const xlsFillFormat& f = m.getPlot()->getSeries(0)->area.fill;
    EXPECT_EQ(f.pattern, c.pattern);
    if (c.pattern != 0) EXPECT_EQ(m.getPalette()->getColor(f.foreColor) & 0xFFFFFF, c.colour);
    if (c.direction >= 0) EXPECT_EQ(f.extra[0], c.direction);
    if (c.pattern == kChartGradientPattern && c.direction >= 0)
      EXPECT_EQ(f.param2 == kChartMirroredGradient, c.mirrored);
  }
  // Property tables that claim more than the record holds read what is there.
  for (uint32_t length : {0u, 5u, 0xFFFFFFFFu}) {
    std::vector<uint8_t> d = W({3 | (0xFFF << 4), 0xF00B, length & 0xFFFF, length >> 16});
    Append(&d, W({0x181, 0x00FF, 0}));
    BiffChart b;
    b.series.push_back({{1}, {}, {{0x1006, W({0xFFFF, 0, 0, 0})}, {0x1033, {}}, {0x1066, d}, {0x1034, {}}}, false});
    b.group = {{0x1017, W({0, 150, 0})}};
    ChartReaderModel m;
    EXPECT_TRUE(Read(&m, b.build())) << length;
  }
}

// A value axis' display units: the scale divides by the named unit, the
// label is made when the record asks for it and takes the font of its own
// text block (the units were not read, and the label's font went to the
// axis labels); the axis' own records after the label's block are the
// axis'.
TEST_F(XlsChartTest, DisplayUnitsOfAValueAxis) {
  struct Case {
    const char* what;
    int16_t unit;
    uint16_t flags;
    int16_t expectedUnit;
    bool label;
  };
  const std::vector<Case> cases = {
      {"thousands with their label", 2, 2, 2, true},
      {"millions without a label", 5, 0, 5, false},
      {"a custom unit is not kept", -1, 2, 0, false},
      {"past the named units", 10, 2, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stream st;
    ColumnChart(&st, {1}, 1);
    st.s.records.resize(st.s.records.size() - 4);
    st.s.fontHeights = {200, 240, 180, 200};
    st.s.fontBold = {0, 1, 0, 0};
    st.s.fontFaces = {"Arial", "Arial", "Times New Roman", "Arial"};
    std::vector<uint8_t> axis = W({1});
    axis.resize(18, 0);
    st.rec(0x101D, axis);  // value axis
    st.rec(0x1033, {});
    st.rec(0x0857, W({0x0857, 0, static_cast<uint16_t>(c.unit), 0, 0, 0, 0, c.flags}));
    st.rec(0x1025, std::vector<uint8_t>(32, 0));  // the label's text block
    st.rec(0x1033, {});
    st.rec(0x1026, W({2}));
    st.rec(0x1034, {});
    st.rec(0x101E, std::vector<uint8_t>(30, 0));  // the axis' own tick marks and font
    st.rec(0x1026, W({1}));
    st.rec(0x1034, {});
    st.rec(0x000A, {});
    ChartReaderModel m;
    ASSERT_TRUE(Read(&m, st.s));
    const xlsChartAxis* value = m.getPlot()->getValueAxis(0);
    ASSERT_NE(value->valueScale(), nullptr);
    EXPECT_EQ(value->valueScale()->displayUnit, c.expectedUnit);
    EXPECT_EQ(value->getUnitsLabel() != nullptr, c.label);
    if (c.label && value->getUnitsLabel() != nullptr) {
      EXPECT_EQ(value->getUnitsLabel()->heightTwips, 180);
      EXPECT_EQ(value->getUnitsLabel()->faceName, "Times New Roman");
    }
    // The axis' own font after the label's block: the block's end left
    // no current axis, and the font was lost.
    EXPECT_EQ(value->fontHeightTwips, 240);
  }
}

// The 3-D record scales the chart to its proportions only with the flag
// that says it is no pie, and a 3-D pie keeps no second pie or bar.
TEST_F(XlsChartTest, ThreeDRecordsScaleOnlyChartsOtherThanPies) {
  struct Case {
    const char* what;
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> group;
    uint8_t scaled;
    int16_t ofPie;
  };
  const std::vector<Case> cases = {
      {"columns scaled", {{0x1017, W({0, 150, 0})}, {0x103A, W({30, 20, 40, 100, 100, 150, 0x16})}}, 1, 0},
      {"scaling without the no-pie flag", {{0x1017, W({0, 150, 0})}, {0x103A, W({30, 20, 40, 100, 100, 150, 0x06})}},
       0, 0},
      {"columns not scaled", {{0x1017, W({0, 150, 0})}, {0x103A, W({30, 20, 40, 100, 100, 150, 0x12})}}, 0, 0},
      {"pie of pie made 3-D",
       {{0x1061, W({1, 0, 2, 0, 60, 80, 0, 0, 0, 0, 0})}, {0x103A, W({0, 15, 30, 100, 100, 150, 0})}},
       0,
       0},
      {"pie of pie in 2-D", {{0x1061, W({1, 0, 2, 0, 60, 80, 0, 0, 0, 0, 0})}}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BiffChart b;
    b.series.push_back({{1, 2, 3, 4}, {}, {}, false});
    b.group = c.group;
    ChartReaderModel m;
    EXPECT_TRUE(Read(&m, b.build()));
    EXPECT_EQ(m.getPlot()->scaled3D, c.scaled);
    EXPECT_EQ(m.getPlot()->types.ofPieType, c.ofPie);
  }
}

// The workbook's function-group count tells an early file (14 or fewer)
// from a later one: an early file's stacked columns are not clustered, and
// a later file's scaled bars without right angles are in perspective.
TEST_F(XlsChartTest, ThreeDColumnsFollowTheWorkbooksVersion) {
  struct Case {
    const char* what;
    int32_t groups;
    uint16_t barFlags, viewFlags;
    uint8_t clustered;
    int16_t perspective;
    uint8_t rightAngles;
  };
  const Case cases[] = {
      // Bar flags: 1 bars (not columns), 2 stacked.
      {"early, stacked columns", 14, 2, 0x16, 0, 0, 1},
      {"early, stacked bars", 14, 3, 0x16, 0, 0, 1},
      {"early, columns side by side", 14, 0, 0x16, 1, 0, 1},
      {"count not given", 0, 2, 0x16, 0, 0, 1},
      {"later, stacked bars", 17, 3, 0x16, 1, 40, 0},
      {"later, bars", 17, 1, 0x16, 1, 40, 0},
      {"later, columns", 17, 0, 0x16, 1, 0, 1},
      {"later, bars not scaled", 17, 1, 0x12, 1, 0, 1},
      {"later, bars in perspective already", 17, 1, 0x17, 1, 40, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BiffChart b;
    b.series.push_back({{1, 2, 3, 4}, {}, {}, false});
    b.group = {{0x1017, W({0, 150, c.barFlags})}, {0x103A, W({30, 20, 40, 100, 100, 150, c.viewFlags})}};
    ChartReaderModel m;
    xlsChartStream stream = b.build();
    stream.functionGroups = c.groups;
    EXPECT_TRUE(Read(&m, stream));
    EXPECT_EQ(m.getPlot()->clustered, c.clustered);
    EXPECT_EQ(m.getPlot()->perspective, c.perspective);
    EXPECT_EQ(m.getPlot()->types.rightAngleAxes, c.rightAngles);
  }
}

// A label's text record names what the label shows and whether it was
// deleted: a deleted point label showed its series' items, and the text's
// items were dropped.
TEST_F(XlsChartTest, LabelTextsGiveTheirItemsAndDeletion) {
  struct Case {
    const char* what;
    uint16_t textFlags;
    uint16_t point;  // 0xFFFF: the series' label
    bool shown;
    uint16_t items;  // the label's item bits when shown
  };
  const std::vector<Case> cases = {
      {"a point's label deleted", 0x0040, 1, false, 0},
      {"the series' labels deleted", 0x0040, 0xFFFF, false, 0},
      {"category added to the value", 0x4004, 0xFFFF, true,
       xlsChartDataLabel::kValue | xlsChartDataLabel::kCategory},
      {"a point's percentage", 0x1000, 2, true, xlsChartDataLabel::kValue | xlsChartDataLabel::kPercent},
      {"generated items add nothing", 0x5024, 0xFFFF, true, xlsChartDataLabel::kValue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BiffChart b;
    b.series.push_back({{1, 2, 3},
                        {},
                        {{0x1006, W({0xFFFF, 0, 0, 0})}, {0x1033, {}}, {0x100C, W({0x01})}, {0x1034, {}},
                         {0x1045, W({0})}},
                        false});
    b.group = {{0x1017, W({0, 150, 0})}};
    std::vector<uint8_t> text = {0, 0, 1, 0, 0xFF, 0, 0, 0};
    text.resize(24, 0);
    Append(&text, W({c.textFlags, 10, 0, 0}));
    b.chart = {{0x1025, text}, {0x1033, {}}, {0x1026, W({5})}, {0x1027, W({4, 0, c.point})}, {0x1034, {}}};
    ChartReaderModel m;
    EXPECT_TRUE(Read(&m, b.build()));
    const xlsChartSeries* s = m.getPlot()->getSeries(0);
    const xlsChartDataLabel* label = nullptr;
    if (c.point == 0xFFFF) {
      label = s->dataLabel.get();
    } else {
      ASSERT_LT(static_cast<int32_t>(c.point), s->getPointCount());
      label = s->findPoint(c.point) != nullptr ? s->findPoint(c.point)->dataLabel.get() : nullptr;
    }
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->hasContent(), c.shown);
    if (c.shown) {
      EXPECT_EQ(label->flags & 0x3F, c.items);
    }
  }
}

// A label's text block adds its items to those of the label record, and
// its separator, a comma where it gives none (the items were replaced and
// an empty separator left the painter's own, a line break for pies).
TEST_F(XlsChartTest, LabelContentsAddItemsAndASeparator) {
  struct Case {
    const char* what;
    uint16_t attached, items;
    std::vector<uint8_t> separator;  // counted string: length, flag, characters
    uint16_t expected;
    std::string expectedSeparator;
  };
  const std::vector<Case> cases = {
      {"category added to the value, no separator", 0x01, 0x02, {0, 0, 0},
       xlsChartDataLabel::kValue | xlsChartDataLabel::kCategory, ","},
      {"series name and value, its own separator", 0x01, 0x05, {2, 0, 0, ';', ' '},
       xlsChartDataLabel::kValue | xlsChartDataLabel::kSeriesName, "; "},
      {"percentage on the value", 0x01, 0x08, {1, 0, 0, '/'}, xlsChartDataLabel::kValue | xlsChartDataLabel::kPercent,
       "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BiffChart b;
    b.series.push_back({{1, 2},
                        {},
                        {{0x1006, W({0xFFFF, 0, 0, 0})}, {0x1033, {}}, {0x100C, W({c.attached})}, {0x1034, {}},
                         {0x1045, W({0})}},
                        false});
    b.group = {{0x1017, W({0, 150, 0})}};
    std::vector<uint8_t> text = {0, 0, 1, 0, 0xFF, 0, 0, 0};
    text.resize(24, 0);
    Append(&text, W({0, 10, 0, 0}));
    std::vector<uint8_t> extra(12, 0);
    Append(&extra, W({c.items}));
    Append(&extra, c.separator);
    b.chart = {{0x1025, text}, {0x1033, {}}, {0x1026, W({5})}, {0x1027, W({4, 0, 0xFFFF})}, {0x086B, extra},
               {0x1034, {}}};
    ChartReaderModel m;
    EXPECT_TRUE(Read(&m, b.build()));
    const xlsChartDataLabel* label = m.getPlot()->getSeries(0)->dataLabel.get();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->flags & 0x1F, c.expected);
    EXPECT_EQ(label->separator, c.expectedSeparator);
  }
}

// A one-colour shade names its second colour as the fill colour made
// darker or lighter (bits 8..11, by the parameter in bits 16..23); without
// the change both ends were the same colour and the shade drew flat.
TEST_F(XlsChartTest, OneColourShadesDarkenOrLightenTheFillColour) {
  struct Case {
    const char* what;
    uint32_t back;
    int32_t pattern;
    uint32_t backColour;  // 0x00RRGGBB
  };
  const uint32_t red = 0x0000FF;  // OfficeArt order
  const std::vector<Case> cases = {
      {"darker by half", 0x108001F0u, kChartGradientPattern, ScaleColorBrightness(0xFF0000, 50) & 0xFFFFFF},
      {"lighter by a fifth", 0x103302F0u, kChartGradientPattern, ScaleColorBrightness(0xFF0000, 180) & 0xFFFFFF},
      {"darker to black", 0x100001F0u, kChartGradientPattern, 0x000000},
      // No change named: the fill colour itself, so no shade.
      {"the colour unchanged", 0x100000F0u, 1, 0xFF0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChartReaderModel m;
    EXPECT_TRUE(Read(&m, OneSeriesFormattedBy({{0x100A, {0, 0xFF, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 11, 0, 9, 0}},
                                               {0x1066, OfficeArtProps({{0x180, 7}, {0x181, red}, {0x183, c.back}})}})));
    const xlsFillFormat& f = m.getPlot()->getSeries(0)->area.fill;
    EXPECT_EQ(f.pattern, c.pattern);
    EXPECT_EQ(m.getPalette()->getColor(f.foreColor) & 0xFFFFFF, 0xFF0000u);
    if (c.pattern == kChartGradientPattern) {
      EXPECT_EQ(m.getPalette()->getColor(f.backColor) & 0xFFFFFF, c.backColour);
    }
  }
}

// A later workbook's series carries its fill three times: the area record's
// nearest palette colour, the gel record's exact colour, and a DrawingML
// fragment that names the theme slot. The slot is the workbook theme's,
// which the chart does not read: the fragment's fill colours were taken
// over the gel record's and the series drew in the default theme's accents.
TEST_F(XlsChartTest, ShapeFragmentsKeepTheGelFramesFill) {
  const std::string open = "<a:spPr xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">";
  struct Case {
    const char* what;
    std::string xml;
    int32_t pattern;
    uint32_t colour;  // 0x00RRGGBB
  };
  const std::vector<Case> cases = {
      {"theme slot", open + "<a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill><a:ln><a:noFill/></a:ln></a:spPr>",
       1, 0x156082},
      {"own colour", open + "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:spPr>", 1, 0x156082},
      {"outline only", open + "<a:ln w=\"9525\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln></a:spPr>",
       1, 0x156082},
      {"no fill", open + "<a:noFill/></a:spPr>", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Teal from the area record (palette slot 21), the exact colour from the
    // gel record (OfficeArt order: red in the low byte), then the fragment.
    ChartReaderModel m;
    ASSERT_TRUE(Read(&m, OneSeriesFormattedBy({{0x100A, {0, 0x80, 0x80, 0, 0xFF, 0xFF, 0xFF, 0, 1, 0, 0, 0, 21, 0, 9, 0}},
                                               {0x1066, OfficeArtProps({{0x180, 0}, {0x181, 0x826015}})},
                                               {0x08A4, ShapeProps(c.xml)}})));
    const xlsChartSeries* series = m.getPlot()->getSeries(0);
    const xlsFillFormat& f = series->area.fill;
    EXPECT_EQ(f.pattern, c.pattern);
    if (c.pattern != 0) {
      EXPECT_EQ(m.getPalette()->getColor(f.foreColor) & 0xFFFFFF, c.colour);
      EXPECT_EQ(series->autoFill, 0);
    }
  }
}

// The legend's own rectangle, its size record and its deleted entries.
// A pie group's explosion reaches every series of the group that gives
// none of its own; a series' own explosion stays.
TEST_F(XlsChartTest, GroupExplosionReachesItsSeries) {
  BiffChart b;
  b.series.push_back({{1, 2}, {}, {{0x1006, W({0xFFFF, 0, 0, 0})}}, false});
  b.series.push_back({{3, 4}, {}, {{0x1006, W({0xFFFF, 1, 1, 0})}, {0x1033, {}}, {0x100B, W({10})}, {0x1034, {}}}, false});
  b.group = {{0x1019, W({0, 0, 0})},
             {0x1006, W({0xFFFF, 0, 0xFFFD, 0})},
             {0x1033, {}},
             {0x100B, W({25})},
             {0x1034, {}}};
  ChartReaderModel m;
  ASSERT_TRUE(Read(&m, b.build()));
  ASSERT_EQ(m.getPlot()->getSeriesCount(), 2);
  EXPECT_EQ(m.getPlot()->getSeries(0)->explosion, 25);
  EXPECT_EQ(m.getPlot()->getSeries(1)->explosion, 10);
}

// The data labels a chart group asks for reach every series of the group
// that asks for none of its own.
TEST_F(XlsChartTest, GroupLabelsReachTheirSeries) {
  BiffChart b;
  b.series.push_back({{1, 2}, {}, {{0x1006, W({0xFFFF, 0, 0, 0})}}, false});
  b.series.push_back({{3, 4}, {}, {{0x1006, W({0xFFFF, 1, 1, 0})}, {0x1033, {}}, {0x100C, W({0x40})}, {0x1034, {}}}, false});
  b.group = {{0x1017, W({0, 150, 0})},
             {0x1006, W({0xFFFF, 0, 0xFFFD, 0})},
             {0x1033, {}},
             {0x100C, W({0x01})},
             {0x1034, {}}};
  ChartReaderModel m;
  ASSERT_TRUE(Read(&m, b.build()));
  ASSERT_EQ(m.getPlot()->getSeriesCount(), 2);
  const xlsChartDataLabel* grouped = m.getPlot()->getSeries(0)->dataLabel.get();
  ASSERT_NE(grouped, nullptr);
  EXPECT_EQ(grouped->hasLabel, 1);
  EXPECT_EQ(grouped->flags & 0x1F, xlsChartDataLabel::kValue);
  const xlsChartDataLabel* own = m.getPlot()->getSeries(1)->dataLabel.get();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->flags & 0x1F, xlsChartDataLabel::kSeriesName);
}

// A data label's text record gives the label its placement: the low four
// bits of dlp, a value past the last code giving the chart type's own.
TEST_F(XlsChartTest, LabelTextsGiveTheirPlacement) {
  auto text = [](uint16_t dlp) {
    std::vector<uint8_t> t = {0, 0, 1, 0, 0xFF, 0, 0, 0};
    t.resize(24, 0);
    Append(&t, W({0, 10, dlp, 0}));
    return t;
  };
  const struct {
    uint16_t seriesDlp, pointDlp;
    int16_t series, point;
  } rows[] = {
      {3, 8, xlsChartDataLabel::kCentre, xlsChartDataLabel::kRight},
      {0x0049, 0, xlsChartDataLabel::kBestFit, xlsChartDataLabel::kDefault},  // reading order bits above
      {12, 4, xlsChartDataLabel::kDefault, xlsChartDataLabel::kInsideBase},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.seriesDlp);
    BiffChart b;
    b.series.push_back({{1, 2, 4},
                        {},
                        {{0x1006, W({0xFFFF, 0, 0, 0})}, {0x1033, {}}, {0x100C, W({0x01})}, {0x1034, {}},
                         {0x1045, W({0})}},
                        false});
    b.group = {{0x1017, W({0, 150, 0})}};
    b.chart = {{0x1025, text(r.seriesDlp)}, {0x1033, {}}, {0x1027, W({4, 0, 0xFFFF})}, {0x1034, {}},
               {0x1025, text(r.pointDlp)},  {0x1033, {}}, {0x1027, W({4, 0, 1})},      {0x1034, {}}};
    ChartReaderModel m;
    ASSERT_TRUE(Read(&m, b.build()));
    const xlsChartSeries* s = m.getPlot()->getSeries(0);
    ASSERT_NE(s->dataLabel.get(), nullptr);
    EXPECT_EQ(s->dataLabel->placement, r.series);
    const xlsChartDataPoint* p = const_cast<xlsChartSeries*>(s)->findPoint(1);
    ASSERT_TRUE(p != nullptr && p->dataLabel);
    EXPECT_EQ(p->dataLabel->placement, r.point);
  }
}

// The chart-group records' own switches: a radar area group is the filled
// radar, a surface without fFillSurface its grid lines only, and a pie's
// fShowLdrLines (or a leader-line CrtLine) joins its labels to the slices.
TEST_F(XlsChartTest, GroupRecordsGiveFilledRadarsWireframesAndLeaderLines) {
  const struct {
    const char* what;
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> group;
    int16_t radarStyle;
    uint8_t wireframe;
    int32_t leaders;  // -1: no labels asked about
  } rows[] = {
      {"radar area", {{0x1040, W({0})}}, 4, 0, -1},
      {"radar", {{0x103E, W({0})}}, 1, 0, -1},
      {"surface filled", {{0x103F, W({1})}}, 1, 0, -1},
      {"surface as grid lines", {{0x103F, W({0})}}, 1, 1, -1},
      {"pie with leader lines", {{0x1019, W({0, 0, 2})}}, 1, 0, 1},
      {"pie without", {{0x1019, W({0, 0, 0})}}, 1, 0, 0},
      {"pie with a leader-line CrtLine", {{0x1019, W({0, 0, 0})}, {0x101C, W({3})}}, 1, 0, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    BiffChart b;
    b.series.push_back({{1, 2},
                        {},
                        {{0x1006, W({0xFFFF, 0, 0, 0})}, {0x1033, {}}, {0x100C, W({0x01})}, {0x1034, {}}},
                        false});
    b.group = r.group;
    ChartReaderModel m;
    ASSERT_TRUE(Read(&m, b.build()));
    EXPECT_EQ(m.getPlot()->types.radarStyle, r.radarStyle);
    EXPECT_EQ(m.getPlot()->types.wireframe, r.wireframe);
    if (r.leaders >= 0) {
      const xlsChartDataLabel* label = m.getPlot()->getSeries(0)->dataLabel.get();
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->showLeaderLines, r.leaders);
    }
  }
}

// The area formats after an axis' AxisLine 3: the category axis' go to the
// walls, the value axis' to the floor.
TEST_F(XlsChartTest, AxisAreasFormatTheWallsAndTheFloor) {
  auto area = [](uint16_t icvFore) {
    std::vector<uint8_t> a = {0xFF, 0, 0, 0, 0, 0, 0, 0};
    Append(&a, W({1, 0, icvFore, 9}));
    return a;
  };
  std::vector<uint8_t> category = W({0}), value = W({1});
  category.resize(18, 0);
  value.resize(18, 0);
  BiffChart b;
  b.series.push_back({{1, 2}, {}, {}, false});
  b.axes = {{0x101D, category}, {0x1033, {}}, {0x1021, W({3})}, {0x100A, area(10)}, {0x1034, {}},
            {0x101D, value},    {0x1033, {}}, {0x1021, W({3})}, {0x100A, area(12)}, {0x1034, {}}};
  b.group = {{0x1017, W({0, 150, 0})}};
  ChartReaderModel m;
  ASSERT_TRUE(Read(&m, b.build()));
  EXPECT_EQ(m.getPlot()->walls.fill.pattern, 1);
  EXPECT_EQ(m.getPlot()->walls.fill.foreColor, 10);
  EXPECT_EQ(m.getPlot()->floor.fill.pattern, 1);
  EXPECT_EQ(m.getPlot()->floor.fill.foreColor, 12);
}

// An older file's area format after an axis' line formats the 3-D floor
// (category axis) or the walls (value axis) and hides that axis' major
// gridlines; a BIFF8 file's does neither.
TEST_F(XlsChartTest, OlderAxisAreasFormatTheFloorAndTheWallsAndHideGridlines) {
  std::vector<uint8_t> line = {0, 0, 0, 0};
  Append(&line, W({0, 0, 0}));
  std::vector<uint8_t> area = {0xFF, 0, 0, 0, 0, 0, 0, 0};
  Append(&area, W({1, 0}));
  std::vector<uint8_t> category = W({0}), value = W({1});
  category.resize(18, 0);
  value.resize(18, 0);
  for (const bool older : {true, false}) {
    SCOPED_TRACE(older ? "BIFF5" : "BIFF8");
    BiffChart b;
    b.series.push_back({{1, 2}, {}, {}, false});
    b.axes = {{0x101D, category}, {0x1033, {}}, {0x1021, W({1})}, {0x1007, line}, {0x1021, W({0})},
              {0x1007, line},     {0x100A, area}, {0x1034, {}},
              {0x101D, value},    {0x1033, {}}, {0x1021, W({1})}, {0x1007, line}, {0x1021, W({0})},
              {0x1007, line},     {0x100A, area}, {0x1034, {}}};
    b.group = {{0x1017, W({0, 150, 0})}};
    ChartReaderModel m;
    xlsChartStream stream = b.build();
    stream.biff8 = older ? 0 : 1;
    ASSERT_TRUE(Read(&m, stream));
    const auto* p = m.getPlot();
    EXPECT_EQ(p->floor.fill.pattern == 1, older);
    EXPECT_EQ(p->walls.fill.pattern == 1, older);
    EXPECT_EQ(p->getCategoryAxis()->majorGridlines.visible, !older);
    EXPECT_EQ(p->getValueAxis(0)->majorGridlines.visible, !older);
  }
}

// A font record in the legend's block names the legend's font, whether it
// comes in the block of the legend's text or before it.
TEST_F(XlsChartTest, AFontInTheLegendsBlockIsTheLegendsFont) {
  std::vector<uint8_t> legend(20, 0);
  legend[16] = 3;  // docked right
  std::vector<uint8_t> text = {0, 0, 1, 0, 0xFF, 0, 0, 0};
  text.resize(24, 0);
  Append(&text, W({0, 10, 0, 0}));
  const struct {
    const char* what;
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> block;
  } cases[] = {
      {"in the text's block", {{0x1025, text}, {0x1033, {}}, {0x1026, W({5})}, {0x1034, {}}}},
      {"before the text", {{0x1026, W({5})}, {0x1025, text}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BiffChart b;
    b.series.push_back({{1, 2}, {}, {}, false});
    b.group = {{0x1017, W({0, 150, 0})}, {0x1015, legend}, {0x1033, {}}};
    for (const auto& r : c.block) b.group.push_back(r);
    b.group.push_back({0x1034, {}});
    b.fontHeights = {200, 200, 200, 200, 200, 300};
    b.fontBold = {0, 0, 0, 0, 0, 1};
    b.fontFaces = {"Arial", "Arial", "Arial", "Arial", "Arial", "Verdana"};
    ChartReaderModel m;
    ASSERT_TRUE(Read(&m, b.build()));
    EXPECT_EQ(m.legend().heightTwips, 300);
    EXPECT_EQ(m.legend().bold, 1);
    EXPECT_EQ(m.legend().faceName, "Verdana");
  }
}

// A bar shape record in a series' format block shapes that series' bars;
// in the chart group it shapes the plot's. Any riser other than 0 is an
// ellipse; a rectangle with any taper is a pyramid.
TEST_F(XlsChartTest, BarShapesOfASeriesAndOfThePlot) {
  const struct {
    const char* what;
    bool inSeries;
    uint8_t riser, taper;
    int16_t series, plot;
  } cases[] = {
      {"series cylinder", true, 1, 0, 3, 0},
      {"series cone", true, 1, 1, 1, 0},
      {"series cone, riser 2", true, 2, 1, 1, 0},
      {"plot pyramid", false, 0, 1, -1, 4},
      {"plot pyramid, taper 3", false, 0, 3, -1, 4},
      {"plot cone to the maximum", false, 1, 2, -1, 2},
      {"plot, ellipse with taper 3: left", false, 1, 3, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BiffChart b;
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> extra;
    if (c.inSeries)
      extra = {{0x1006, W({0xFFFF, 0, 0, 0})}, {0x1033, {}}, {0x105F, {c.riser, c.taper}}, {0x1034, {}}};
    b.series.push_back({{1, 2}, {}, extra, false});
    b.group = {{0x1017, W({0, 150, 0})}};
    if (!c.inSeries) b.group.push_back({0x105F, {c.riser, c.taper}});
    b.group.push_back({0x103A, W({30, 20, 40, 100, 100, 150, 0x16})});
    ChartReaderModel m;
    ASSERT_TRUE(Read(&m, b.build()));
    ASSERT_GE(m.getPlot()->getSeriesCount(), 1);
    EXPECT_EQ(m.getPlot()->getSeries(0)->barShape, c.series);
    EXPECT_EQ(m.getPlot()->barShape, c.plot);
  }
}

// A series' format flags give one line kind, the last of smoothed, 3-D
// bubbles and area shadow winning; a marker keeps the extension token a
// future-record block gives it.
TEST_F(XlsChartTest, SeriesFormatFlagsAndMarkerTokens) {
  const struct {
    uint16_t flags;
    uint8_t smooth, bubbles, shadow;
  } cases[] = {{1, 1, 0, 0}, {2, 0, 1, 0}, {4, 0, 0, 1}, {3, 0, 1, 0}, {5, 0, 0, 1}, {7, 0, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    BiffChart b;
    b.series.push_back(
        {{1, 2}, {}, {{0x1006, W({0xFFFF, 0, 0, 0})}, {0x1033, {}}, {0x105D, W({c.flags})}, {0x1034, {}}}, false});
    b.group = {{0x1018, W({0})}};
    ChartReaderModel m;
    ASSERT_TRUE(Read(&m, b.build()));
    const xlsChartSeriesOptions& o = m.getPlot()->getSeries(0)->options;
    EXPECT_EQ(o.smooth, c.smooth);
    EXPECT_EQ(o.bubble3D, c.bubbles);
    EXPECT_EQ(o.areaShadow, c.shadow);
  }
  // CrtMlFrt: header, cb 12, two bytes, parent tag 7; a token of tag 0x22
  // holding 9.
  std::vector<uint8_t> frt(12, 0);
  Append(&frt, W({12, 0, 0, 7, 0, 0x22, 0, 9}));
  BiffChart b;
  b.series.push_back({{1, 2}, {}, {{0x1006, W({0xFFFF, 0, 0, 0})}, {0x1033, {}}, {0x089E, frt}, {0x1034, {}}}, false});
  b.group = {{0x1018, W({0})}};
  ChartReaderModel m;
  ASSERT_TRUE(Read(&m, b.build()));
  const xlsChartMarker& marker = m.getPlot()->getSeries(0)->marker;
  EXPECT_EQ(marker.tokenGiven, 1);
  EXPECT_EQ(marker.tokenTag, 0x22);
  EXPECT_EQ(marker.tokenParent, 7);
  EXPECT_EQ(marker.tokenValue, 9);
}

// What the records say that nothing draws yet is kept as they say it: the
// chart's rectangle and pixel size, the plot's flags of radar, surface,
// 3-D view, scatter and sheet properties, and a text's own place.
TEST_F(XlsChartTest, RecordsKeepTheFieldsTheySet) {
  {
    // 200 x 100 points at 96 pixels an inch: (200 - 8) x 96 / 72 = 256.
    Stream st;
    std::vector<uint8_t> rect;
    for (int32_t v : {10 << 16, 20 << 16, 200 << 16, 100 << 16})
      for (int k = 0; k < 4; ++k) rect.push_back(static_cast<uint8_t>(v >> (8 * k)));
    st.rec(0x1002, rect);
    ColumnChart(&st, {1, 2}, 2);
    st.rec(0x000A, {});
    ChartReaderModel m;
    ASSERT_TRUE(Read(&m, st.s));
    EXPECT_EQ(m.chartRect[2], 200 << 16);
    EXPECT_EQ(m.pixelWidth, (200 - 8) * KrGetEngineSetting() / 72);
    EXPECT_EQ(m.pixelHeight, (100 - 8) * KrGetEngineSetting() / 72);
  }
  struct Case {
    const char* what;
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> group, chart;
    std::function<void(const ChartReaderModel&)> check;
  };
  const std::vector<Case> cases = {
      {"filled radar with axis labels and shadow", {{0x1040, W({3})}}, {},
       [](const ChartReaderModel& m) {
         EXPECT_EQ(m.getPlot()->radarAxisLabels, 1);
         EXPECT_EQ(m.getPlot()->radarShadow, 1);
       }},
      {"shaded surface", {{0x103F, W({3})}}, {},
       [](const ChartReaderModel& m) { EXPECT_EQ(m.getPlot()->phongShade, 1); }},
      {"surface seen from the top", {{0x103F, W({1})}, {0x103A, W({0, 90, 30, 100, 100, 150, 0})}}, {},
       [](const ChartReaderModel& m) {
         EXPECT_EQ(m.getPlot()->topView, 1);
         EXPECT_EQ(m.getPlot()->viewFlags, 4 + 1 + 2);
       }},
      {"columns at the default view", {{0x1017, W({0, 150, 0})}, {0x103A, W({20, 15, 30, 100, 100, 150, 0})}}, {},
       [](const ChartReaderModel& m) {
         EXPECT_EQ(m.getPlot()->viewFlags, 4);
         EXPECT_EQ(m.getPlot()->topView, 0);
       }},
      {"bubbles with their flag", {{0x101B, W({100, 1, 0x11})}}, {},
       [](const ChartReaderModel& m) { EXPECT_EQ(m.getPlot()->bubbleFlag, 1); }},
      {"plot area kept automatic", {{0x1017, W({0, 150, 0})}}, {{0x1044, {0x10, 0, 0, 0}}},
       [](const ChartReaderModel& m) { EXPECT_EQ(m.getPlot()->autoPlotArea, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BiffChart b;
    b.series.push_back({{1, 2}, {}, {}, false});
    b.group = c.group;
    b.chart = c.chart;
    ChartReaderModel m;
    ASSERT_TRUE(Read(&m, b.build()));
    c.check(m);
  }
  {
    // The chart-area text's place (the default-text block) and layout.
    BiffChart b;
    b.series.push_back({{1, 2}, {}, {}, false});
    b.group = {{0x1017, W({0, 150, 0})}};
    std::vector<uint8_t> text = {0, 0, 1, 0, 0xFF, 0, 0, 0};
    text.resize(24, 0);
    Append(&text, W({0, 10, 0, 0}));
    std::vector<uint8_t> pos = W({2, 2});
    for (int32_t v : {100, 200, 300, 400})
      for (int k = 0; k < 4; ++k) pos.push_back(static_cast<uint8_t>(v >> (8 * k)));
    b.chart = {{0x1024, W({2})}, {0x1033, {}}, {0x1025, text}, {0x1033, {}}, {0x104F, pos}, {0x1034, {}}, {0x1034, {}}};
    ChartReaderModel m;
    ASSERT_TRUE(Read(&m, b.build()));
    const xlsChartLayoutRect& place = m.getChartAreaText()->place;
    EXPECT_FALSE(place.isAutoPosition());
    EXPECT_EQ(place.left, 100);
    EXPECT_EQ(place.height, 400);
  }
}

TEST_F(XlsChartTest, LegendRectangleSizeAndExceptions) {
  BiffChart b;
  b.series.push_back({{1, 2}, {}, {{0x1043, W({1, 1})}, {0x1043, W({0xFFFF, 2})}, {0x1043, W({7, 0})}}, false});
  b.group = {{0x1017, W({0, 150, 0})}};
  std::vector<uint8_t> legend = W({3000, 0, 1500, 0, 800, 0, 600, 0});
  legend.push_back(3);  // right
  legend.push_back(1);
  Append(&legend, W({0x1F}));
  b.chart = {{0x1015, legend},
             {0x1033, {}},
             {0x104F, W({5, 2, 3200, 0, 1400, 0, 90, 0, 60, 0})},
             {0x1034, {}}};
  ChartReaderModel m;
  EXPECT_TRUE(Read(&m, b.build()));
  const xlsChartLegend& l = m.legend();
  EXPECT_EQ(l.position, xlsChartLegend::kRight);
  EXPECT_EQ(l.vertical, 1);
  EXPECT_EQ(l.rectW, 800);
  EXPECT_EQ(l.rectH, 600);
  EXPECT_EQ(l.rectX, 3200);
  EXPECT_EQ(l.rectY, 1400);
  EXPECT_EQ(l.autoPosition, 0);
  EXPECT_EQ(l.widthPt, 90);
  EXPECT_EQ(l.heightPt, 60);
  EXPECT_EQ(l.fixedSize, 0);
  EXPECT_EQ(l.positionGiven, 1);
  // Point 1 deleted; the series' own entry and point 7 kept.
  EXPECT_EQ(l.deletedEntries, std::vector<int32_t>({1}));

  // A position record after the legend's block places the plot, not the
  // legend; a layout record without a legend before it is dropped.
  BiffChart late;
  late.series.push_back({{1, 2}, {}, {}, false});
  late.group = {{0x1017, W({0, 150, 0})}};
  late.chart = {{0x089D, LegendLayout(0, 2, 2, 0.1, 0.1, 0.2, 0.2)},
                {0x1015, Legend(3, 0x1F)},
                {0x1033, {}},
                {0x1034, {}},
                {0x104F, W({5, 2, 3200, 0, 1400, 0, 90, 0, 60, 0})}};
  ChartReaderModel n;
  EXPECT_TRUE(Read(&n, late.build()));
  EXPECT_EQ(n.legend().manual, 0);
  EXPECT_EQ(n.legend().positionGiven, 0);
  EXPECT_EQ(n.legend().widthPt, 72);
}

// A series' fourth reference names the cells of its bubble sizes.
TEST_F(XlsChartTest, TheFourthReferenceNamesTheBubbleSizes) {
  Stream st;
  st.rec(0x1033, {});
  st.rec(0x1003, W({1, 1, 3, 3, 1, 3}));  // Series with bubble sizes
  st.rec(0x1033, {});
  st.rec(0x1051, Brai(0, 1));
  st.rec(0x1051, Brai(1, 2));
  st.rec(0x1051, Brai(3, 2));
  st.s.references = {"", "Sheet1!$B$1:$B$3", "Sheet1!$C$1:$C$3"};
  st.rec(0x1034, {});
  st.rec(0x1034, {});
  st.rec(0x000A, {});
  ChartReaderModel m;
  Read(&m, st.s);
  ASSERT_EQ(m.getPlot()->getSeriesCount(), 1);
  EXPECT_EQ(m.getPlot()->getSeries(0)->valueRef, "Sheet1!$B$1:$B$3");
  EXPECT_EQ(m.getPlot()->getSeries(0)->bubbleRef, "Sheet1!$C$1:$C$3");
}
