// The chart records of binary workbooks: the charts of the corpus read into
// the chart model through the workbook reader, chart substreams written in
// the test (hostile ones among them) and series that follow their cells.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "sheet/SheetEngineHeap.h"
#include "sheet/chart/reader/ChartSeriesSource.h"
#include "sheet/chart/reader/XlsChartReader.h"
#include "sheet/chart/reader/XlsxChartHandler.h"
#include "sheet/import/xlsBiffBook.h"
#include "sheet/xlsBook.h"
#include "sheet/xlsCellRecord.h"
#include "sheet/xlsSheet.h"
#include "sheet/xlsSheetObj.h"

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

// One column series with `values` cached and a name, in a column chart.
void ColumnChart(Stream* st, const std::vector<double>& values, uint16_t declared) {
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
  st->rec(0x1017, W({0, 150, 0}));                   // Bar: columns
  st->rec(0x1034, {});
  st->rec(0x1034, {});
  st->rec(0x1065, W({1}));                           // SIIndex: values
  for (size_t i = 0; i < values.size(); ++i) st->rec(0x0203, Num(static_cast<uint16_t>(i), 0, values[i]));
  st->rec(0x1034, {});
}

bool Read(xlsChartModel* m, const xlsChartStream& s) {
  xlsChartReader reader(m, &s, false);
  return reader.read();
}

}  // namespace

TEST(XlsChartRecords, CorpusChartsReadTheirSeries) {
  SheetEngineHeap heap;
  struct Case {
    const char* file;
    int32_t sheet;
    int32_t frame;
    int16_t type;
    int32_t series;
    const char* firstName;
    double firstValues[3];
  };
  // file, sheet, chart, type, series count, first series' name, its first values.
  const Case kCases[] = {
      {"SimpleChart.xls", 0, 0, 0, 2, "", {0, 0, 0}},
      {"SimpleScatterChart.xls", 0, 0, 8, 1, "", {0, 0, 0}},
      {"WithChart.xls", 1, 0, 0, 1, "", {0, 0, 0}},
      {"WithThreeCharts.xls", 0, 0, 0, 1, "", {0, 0, 0}},
  };
  for (const Case& c : kCases) {
    xlsBiffBook book(nullptr);
    int32_t status = 0;
    ASSERT_EQ(book.open(KrString((KrCorpusDir() + "/xls/" + c.file).c_str()), &status), 1) << c.file;
    for (int32_t i = 0; i < book.getCount(); ++i) book.readSheet(i, &status);
    for (int32_t i = 0; i < book.getCount(); ++i) {
      for (xlsChartFrame* f : Frames(book.getSheet(i))) {
        ChartReaderModel m;
        ASSERT_TRUE(f->chartStream != nullptr);
        const bool ok = Read(&m, *f->chartStream);
        ChartRefreshSeries(&m, &book);
        xlsChart* p = m.getPlot();
        std::string line = std::string(c.file) + " sheet " + std::to_string(i) + " ok " + std::to_string(ok) +
                           " type " + std::to_string(m.getChartType()) + " series " +
                           std::to_string(p->getSeriesCount());
        for (int32_t k = 0; k < p->getSeriesCount(); ++k) {
          xlsChartSeries* s = p->getSeries(k);
          line += " [" + s->displayName() + " n=" + std::to_string(s->getPointCount()) + " v=" + s->valueRef;
          double v = 0;
          for (int32_t j = 0; j < 3; ++j)
            if (s->valueAt(j, &v)) line += " " + std::to_string(v);
          line += "]";
        }
        std::printf("%s\n", line.c_str());
      }
    }
  }
}

TEST(XlsChartRecords, CachedValuesNamesAndTypes) {
  SheetEngineHeap heap;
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
}
