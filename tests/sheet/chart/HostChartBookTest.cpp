// The chart-data workbook of host documents' charts: each loaded chart is
// bound to a sheet of the sheet frame's workbook (the frame made on demand)
// holding its cached values, its series follow those cells when told they
// changed, a copy gets a sheet of its own with its source's cells, and the
// workbook goes with the frame.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "KrCorpusFiles.h"
#include "common/KrHeap.h"
#include "common/KrRect.h"
#include "font/FontTestFixture.h"
#include "image/KrDib.h"
#include "image/KrPictureTarget.h"
#include "officex/package/OoxmlChartPart.h"
#include "sheet/chart/draw/xlsChartDrawing.h"
#include "sheet/chart/draw/xlsHostChartBook.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/model/xlsChartSeries.h"
#include "sheet/chart/reader/ChartPartRecords.h"
#include "sheet/frame/xlsFrame.h"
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
  void TearDown() override {
    CloseSheetFrame();
    FontEngineFixture::TearDown();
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
  EXPECT_EQ(CloneHostChart(nullptr, part_.data(), part_.size()), nullptr);
  EXPECT_EQ(LoadHostChart("<c:chartSpace/>", 15), nullptr);  // no chart, but the frame is made
  ASSERT_NE(GetSheetFrame(), nullptr);
  EXPECT_EQ(xlsHostChart::sharedBook(), GetSheetFrame()->getBook());
  EXPECT_EQ(xlsHostChart::sharedBook()->getCount(), 1);  // and no sheet taken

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

  // The workbook stays with the frame when the charts go.
  second.reset();
  copy.reset();
  EXPECT_EQ(xlsHostChart::sharedBook(), book);
  EXPECT_EQ(book->getCount(), 4);
  std::unique_ptr<xlsHostChart, void (*)(xlsHostChart*)> third(
      LoadHostChart(part_.data(), part_.size()), ReleaseHostChart);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->sheetIndex(), 3);

  // The frame goes: the charts draw what they hold and reach no sheet, also
  // of a frame made afterwards; a new frame binds from 0 again.
  CloseSheetFrame();
  EXPECT_EQ(xlsHostChart::sharedBook(), nullptr);
  EXPECT_EQ(first->dataSheet(), nullptr);
  first->dataChanged();
  EXPECT_GT(ink(first.get()), 500);
  EXPECT_DOUBLE_EQ(value(first.get(), 0, 0), cached * 3 + 10);
  EXPECT_EQ(CloneHostChart(first.get(), part_.data(), part_.size()),
            nullptr);  // no frame to copy into
  std::unique_ptr<xlsHostChart, void (*)(xlsHostChart*)> again(LoadHostChart(part_.data(), part_.size()),
                                                                ReleaseHostChart);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->sheetIndex(), 0);
  EXPECT_EQ(third->dataSheet(), nullptr);  // index 3 of another workbook is not its sheet
  EXPECT_NE(again->dataSheet(), nullptr);
  ChartSeriesRecord record;
  record.val.kind = ChartDataSourceRecord::kNumLit;
  record.val.hasPtCount = 1;
  record.val.ptCount = 1;
  record.val.points = {{0, "4"}};
  EXPECT_TRUE(AddHostChartSeries(third.get(), record));  // its data sheet is not written
  EXPECT_EQ(again->dataSheet()->getCell(1, 1)->getNumber(), cached);
}

namespace {

// The bytes of a package entry whose name holds `needle` (not a relationships part).
std::string EntryBytes(OoxmlPackage& package, const char* needle) {
  for (int32_t i = 0; i < package.entryCount(); ++i) {
    const ZipEntryInfo* e = package.entryInfo(i);
    if (e == nullptr || std::strstr(e->name, needle) == nullptr ||
        std::strstr(e->name, "_rels") != nullptr)
      continue;
    uint32_t size = 0;
    uint8_t* data = package.loadPart(e->name, &size);
    if (data == nullptr) return std::string();
    std::string out(reinterpret_cast<const char*>(data), size);
    KrFree(data);
    return out;
  }
  return std::string();
}

int32_t Ink(const KrDib& image, int32_t width, int32_t height) {
  int32_t n = 0;
  const auto* p = reinterpret_cast<const uint16_t*>(image.bits());
  for (int32_t i = 0; p != nullptr && i < width * height; ++i) n += p[i] != 0xFFFF;
  return n;
}

}  // namespace

TEST_F(HostChartBookTest, ChartPartsBecomeImagesWithTheirEmbeddedWorkbooks) {
  const std::string bytes = KrReadFile(KrCorpusDir() + "/pptx/bar-chart.pptx");
  OoxmlPackage package;
  ASSERT_TRUE(package.openFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()),
                                     static_cast<uint32_t>(bytes.size())));
  const std::string workbook = EntryBytes(package, "embeddings/");
  ASSERT_FALSE(workbook.empty());
  const std::string garbage(64, 'x');
  struct Case {
    const char* what;
    const std::string* chart;
    const std::string* workbook;
    KrRect rect;
    int32_t answer, width, height;
  } cases[] = {
      {"with its workbook", &part_, &workbook, KrRect(0, 0, 320, 200), 1, 320, 200},
      {"without a workbook", &part_, nullptr, KrRect(10, 10, 330, 210), 1, 320, 200},
      {"scaled to a million pixels", &part_, &workbook, KrRect(0, 0, 2000, 1000), 1, 1000, 500},
      {"a zero-width rectangle", &part_, nullptr, KrRect(0, 0, 0, 50), 1, 1, 50},
      {"a workbook that does not open", &part_, &garbage, KrRect(0, 0, 320, 200), 0, 0, 0},
      {"no chart in the part", &garbage, nullptr, KrRect(0, 0, 320, 200), 0, 0, 0},
  };
  for (const Case& c : cases) {
    CloseSheetFrame();  // each case makes the frame
    ChartPartImageRequest request;
    request.rect = c.rect;
    request.chart = c.chart->data();
    request.chartSize = c.chart->size();
    if (c.workbook != nullptr) {
      request.workbook = reinterpret_cast<const uint8_t*>(c.workbook->data());
      request.workbookSize = c.workbook->size();
    }
    KrDib image;
    EXPECT_EQ(RenderChartPartImage(&image, request), c.answer) << c.what;
    if (c.answer == 0) {
      EXPECT_EQ(image.bits(), nullptr) << c.what;
      continue;
    }
    int32_t w = 0, h = 0;
    image.size(&w, &h);
    EXPECT_EQ(w, c.width) << c.what;
    EXPECT_EQ(h, c.height) << c.what;
    if (w > 100) EXPECT_GT(Ink(image, w, h), 500) << c.what;
  }
  KrDib image;
  EXPECT_EQ(RenderChartPartImage(nullptr, ChartPartImageRequest()), 0);
  EXPECT_EQ(RenderChartPartImage(&image, ChartPartImageRequest()), 0);

  // The frame made with a request's workbook holds that workbook's (named)
  // sheets in place of its new one; a frame that was there keeps its
  // workbook, and an unreadable workbook then changes nothing.
  CloseSheetFrame();
  ChartPartImageRequest request;
  request.rect = KrRect(0, 0, 100, 80);
  request.chart = part_.data();
  request.chartSize = part_.size();
  request.workbook = reinterpret_cast<const uint8_t*>(workbook.data());
  request.workbookSize = workbook.size();
  KrDib first;
  ASSERT_EQ(RenderChartPartImage(&first, request), 1);
  ASSERT_NE(GetSheetFrame(), nullptr);
  xlsBook* book = GetSheetFrame()->getBook();
  const int32_t sheets = book->getCount();
  ASSERT_GE(sheets, 1);
  EXPECT_GT(book->getSheet(0)->getName().length(), 0);
  EXPECT_EQ(book->chartImageMode, 1);
  request.workbook = reinterpret_cast<const uint8_t*>(garbage.data());
  request.workbookSize = garbage.size();
  KrDib second;
  EXPECT_EQ(RenderChartPartImage(&second, request), 1);
  EXPECT_EQ(GetSheetFrame()->getBook(), book);
  EXPECT_EQ(book->getCount(), sheets);
}

TEST_F(HostChartBookTest, PackageChartPartsArePicturesThroughTheRenderer) {
  const std::string bytes = KrReadFile(KrCorpusDir() + "/pptx/bar-chart.pptx");
  OoxmlPackage package;
  ASSERT_TRUE(package.openFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()),
                                     static_cast<uint32_t>(bytes.size())));
  // The slide's relationship that names the chart.
  const char* slide = "ppt/slides/slide1.xml";
  std::string rid;
  for (int32_t i = 1; i < 20 && rid.empty(); ++i) {
    const std::string id = "rId" + std::to_string(i);
    KrString path;
    package.getTargetPathById(&path, slide, id.c_str());
    if (path.latin1() != nullptr && std::strstr(path.latin1(), "charts/chart") != nullptr) rid = id;
  }
  ASSERT_FALSE(rid.empty());
  OoxmlChartPart::setRenderer(&RenderOoxmlChartPart);
  OoxmlChartPart chart(&package, slide, rid.c_str());
  KrPictureTarget target;
  target.left = 20, target.top = 20, target.right = 320, target.bottom = 220;
  KrDib image;
  ASSERT_TRUE(chart.loadPicture(&target, &image, 0));
  int32_t w = 0, h = 0;
  image.size(&w, &h);
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 200);
  EXPECT_GT(Ink(image, w, h), 500);
  // Without a target the part's box (twips) gives the size at 96 dpi.
  chart.m_box[0] = 0, chart.m_box[1] = 0, chart.m_box[2] = 1440 * 2, chart.m_box[3] = 1440;
  KrDib boxed;
  ASSERT_TRUE(RenderOoxmlChartPart(&chart, nullptr, &boxed));
  boxed.size(&w, &h);
  EXPECT_EQ(w, 192);
  EXPECT_EQ(h, 96);
  // A relationship that names no part gives no picture.
  OoxmlChartPart missing(&package, slide, "rId999");
  KrDib none;
  EXPECT_FALSE(missing.loadPicture(&target, &none, 0));
  OoxmlChartPart noPackage(nullptr, slide, rid.c_str());
  EXPECT_FALSE(noPackage.loadPicture(&target, &none, 0));
  OoxmlChartPart::setRenderer(nullptr);
}

TEST_F(HostChartBookTest, AddedSeriesJoinTheChartAndItsDataSheet) {
  std::unique_ptr<xlsHostChart, void (*)(xlsHostChart*)> chart(
      LoadHostChart(part_.data(), part_.size()), ReleaseHostChart);
  ASSERT_NE(chart, nullptr);
  xlsChart* plot = chart->drawing()->model()->getPlot();
  const int32_t before = plot->getSeriesCount();
  ASSERT_GT(before, 0);
  // An edit of the data sheet waiting for the next drawing is kept.
  chart->dataSheet()->getOrCreateCell(1, 1)->setNumber(77);
  chart->dataChanged();
  ChartSeriesRecord record;
  record.tx.present = 1;
  record.tx.hasV = 1;
  record.tx.v = "Added";
  record.val.kind = ChartDataSourceRecord::kNumLit;
  record.val.hasPtCount = 1;
  record.val.ptCount = 2;
  record.val.points = {{0, "5"}, {1, "6.5"}};
  ASSERT_TRUE(AddHostChartSeries(chart.get(), record));
  ASSERT_EQ(plot->getSeriesCount(), before + 1);
  EXPECT_EQ(plot->getSeries(before)->displayName(), "Added");
  EXPECT_DOUBLE_EQ(value(chart.get(), before, 1), 6.5);
  EXPECT_DOUBLE_EQ(value(chart.get(), 0, 0), 77);
  // The data sheet holds the new series beside the others, and the series
  // read back from it keep their values.
  const xlsCellRecord* cell = chart->dataSheet()->getCell(2, before + 1);
  ASSERT_NE(cell, nullptr);
  EXPECT_DOUBLE_EQ(cell->getNumber(), 6.5);
  chart->dataChanged();
  EXPECT_GT(ink(chart.get()), 0);
  EXPECT_DOUBLE_EQ(value(chart.get(), before, 0), 5);
  EXPECT_DOUBLE_EQ(value(chart.get(), 0, 0), 77);
  EXPECT_FALSE(AddHostChartSeries(nullptr, record));
}
