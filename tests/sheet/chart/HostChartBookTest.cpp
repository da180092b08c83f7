// The chart-data workbook of host documents' charts: each loaded chart is
// bound to a sheet of one shared workbook holding its cached values, its
// series follow those cells when told they changed, a copy gets a sheet of its own with its
// source's cells, and the workbook goes with the last chart.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "KrCorpusFiles.h"
#include "common/KrHeap.h"
#include "common/KrRect.h"
#include "font/FontTestFixture.h"
#include "image/KrDib.h"
#include "sheet/chart/draw/xlsChartDrawing.h"
#include "sheet/chart/draw/xlsHostChartBook.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/model/xlsChartSeries.h"
#include "sheet/xlsBook.h"
#include "sheet/xlsCellRecord.h"
#include "sheet/xlsSheet.h"
#include "xml_parser/OoxmlPackage.h"

namespace {

class HostChartBookTest : public FontEngineFixture {
 protected:
  void SetUp() override {
    FontEngineFixture::SetUp();
    const std::string bytes = KrReadFile(KrCorpusDir() + "/pptx/bar-chart.pptx");
    ASSERT_FALSE(bytes.empty());
    OoxmlPackage package;
    ASSERT_TRUE(package.openFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()),
                                       static_cast<uint32_t>(bytes.size())));
    for (int32_t i = 0; i < package.entryCount() && part_.empty(); ++i) {
      const ZipEntryInfo* e = package.entryInfo(i);
      if (e == nullptr || std::strstr(e->name, "charts/chart") == nullptr || std::strstr(e->name, "_rels") != nullptr)
        continue;
      uint32_t size = 0;
      uint8_t* data = package.loadPart(e->name, &size);
      ASSERT_NE(data, nullptr);
      part_.assign(reinterpret_cast<const char*>(data), size);
      KrFree(data);
    }
    ASSERT_FALSE(part_.empty());
  }
  static double value(xlsHostChart* c, int32_t series, int32_t point) {
    double v = -1;
    c->drawing()->model()->getPlot()->getSeries(series)->valueAt(point, &v);
    return v;
  }
  int32_t ink(xlsHostChart* c) {
    std::unique_ptr<KrDib> image = RenderHostChartImage(c, KrRect(0, 0, 320, 200));
    if (!image) return -1;
    int32_t n = 0;
    const auto* p = reinterpret_cast<const uint16_t*>(image->bits());
    for (int32_t i = 0; i < 320 * 200; ++i) n += p[i] != 0xFFFF;
    return n;
  }
  std::string part_;
};

}  // namespace

TEST_F(HostChartBookTest, ChartsBindToSheetsOfOneWorkbookFilledWithTheirCachedValues) {
  ASSERT_EQ(xlsHostChart::sharedBook(), nullptr);
  EXPECT_EQ(LoadHostChart("<c:chartSpace/>", 15), nullptr);  // no chart: no workbook either
  EXPECT_EQ(xlsHostChart::sharedBook(), nullptr);

  std::unique_ptr<xlsHostChart, void (*)(xlsHostChart*)> first(LoadHostChart(part_.data(), part_.size()),
                                                                ReleaseHostChart);
  ASSERT_NE(first, nullptr);
  xlsBook* book = xlsHostChart::sharedBook();
  ASSERT_NE(book, nullptr);
  // A new workbook has one sheet; each load adds one and binds the next index.
  EXPECT_EQ(book->getCount(), 2);
  EXPECT_EQ(first->sheetIndex(), 0);
  EXPECT_EQ(xlsHostChart::boundSheet(), 1);
  xlsSheet* sheet = first->dataSheet();
  ASSERT_NE(sheet, nullptr);
  xlsChartModel* model = first->drawing()->model();
  ASSERT_GT(model->getPlot()->getSeriesCount(), 0);
  const double cached = value(first.get(), 0, 0);
  const xlsCellRecord* cell = sheet->getCell(1, 1);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(model->getPlot()->getSeries(0)->valueRef.compare(0, 7, "Sheet1!"), 0)
      << model->getPlot()->getSeries(0)->valueRef;
  const int32_t before = ink(first.get());
  EXPECT_GT(before, 500);

  // The series follow the data sheet: a changed cell shows in the next image.
  sheet->getOrCreateCell(1, 1)->setNumber(cached * 3 + 10);
  EXPECT_EQ(ink(first.get()), before);  // drawn as it holds until told
  first->dataChanged();
  EXPECT_NE(ink(first.get()), before);
  EXPECT_DOUBLE_EQ(value(first.get(), 0, 0), cached * 3 + 10);

  // A second chart takes the next sheet.
  std::unique_ptr<xlsHostChart, void (*)(xlsHostChart*)> second(LoadHostChart(part_.data(), part_.size()),
                                                                 ReleaseHostChart);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(xlsHostChart::sharedBook(), book);
  EXPECT_EQ(second->sheetIndex(), 1);
  EXPECT_DOUBLE_EQ(value(second.get(), 0, 0), cached);

  // A copy has a sheet of its own with the source's cells as they are now.
  std::unique_ptr<xlsHostChart, void (*)(xlsHostChart*)> copy(CloneHostChart(first.get(), part_.data(), part_.size()),
                                                               ReleaseHostChart);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->sheetIndex(), 2);
  EXPECT_NE(copy->dataSheet(), first->dataSheet());
  EXPECT_DOUBLE_EQ(value(copy.get(), 0, 0), cached * 3 + 10);
  copy->dataSheet()->getOrCreateCell(1, 1)->setNumber(1);
  copy->dataChanged();
  ink(copy.get());
  EXPECT_DOUBLE_EQ(value(copy.get(), 0, 0), 1);
  first->dataChanged();
  ink(first.get());
  EXPECT_DOUBLE_EQ(value(first.get(), 0, 0), cached * 3 + 10);
  EXPECT_EQ(CloneHostChart(nullptr, part_.data(), part_.size()), nullptr);

  // Drawn into a host's painter at full size or the part on its screen.
  KrPainter& p = target(400, 300);
  EXPECT_TRUE(DrawHostChart(first.get(), &p, KrRect(10, 10, 330, 210), true, 400, 300));
  EXPECT_FALSE(DrawHostChart(first.get(), &p, KrRect(500, 500, 800, 700), false, 400, 300));  // off the screen
  EXPECT_FALSE(DrawHostChart(first.get(), &p, KrRect(5, 5, 5, 5), true, 400, 300));
  EXPECT_FALSE(DrawHostChart(nullptr, &p, KrRect(0, 0, 10, 10), true, 400, 300));
  EXPECT_EQ(RenderHostChartImage(first.get(), KrRect(0, 0, 40000, 10)), nullptr);  // past the screen limit
  ASSERT_NE(RenderHostChartImage(first.get(), KrRect(0, 0, 0, 0)), nullptr);     // one pixel at least

  // The workbook goes with the last chart; a new one starts again at 0.
  first.reset();
  second.reset();
  EXPECT_NE(xlsHostChart::sharedBook(), nullptr);
  copy.reset();
  EXPECT_EQ(xlsHostChart::sharedBook(), nullptr);
  std::unique_ptr<xlsHostChart, void (*)(xlsHostChart*)> again(LoadHostChart(part_.data(), part_.size()),
                                                                ReleaseHostChart);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->sheetIndex(), 0);
}
