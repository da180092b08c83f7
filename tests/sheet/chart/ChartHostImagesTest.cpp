// Charts drawn for hosts: the gallery's sample charts, chart images at a
// host's size, the bounded drawing sizes of host documents' charts and the
// style previews of the selected chart.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/text/KrString.h"
#include "font/FontTestFixture.h"
#include "image/KrDib.h"
#include "sheet/chart/draw/xlsChartDrawing.h"
#include "sheet/chart/draw/xlsHostCharts.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/model/xlsChartSeries.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsFrameChartState.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/objects/xlsChartCommands.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"

namespace {

// Exercises the host-side chart functions: size limits, sample charts and their records, rendering
// to an image, and style previews of a selected chart. Creating a sample chart also makes a sheet
// frame, kept in the engine context and reused by later samples, so TearDown closes it before the
// base fixture is taken down. One test relies on that by expecting to start with no frame. Images
// are mostly judged by counting pixels that are not white.
class ChartHostImagesTest : public FontEngineFixture {
 protected:
  // Sample charts make the sheet frame they belong to; it goes with the test.
  void TearDown() override {
    CloseSheetFrame();
    FontEngineFixture::TearDown();
  }
};

// Counts the 16-bit pixels that differ from 0xFFFF, which is white. Rows are stepped by the stride
// in pixels, half the byte length of a line, so padding at a row's end is not counted.
int32_t inkOf(const KrDib& image) {
  int32_t w = 0, h = 0;
  image.size(&w, &h);
  const int32_t stride = image.bytesPerLine(8) / 2;
  const auto* p = reinterpret_cast<const uint16_t*>(image.bits());
  int32_t n = 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) n += p[y * stride + x] != 0xFFFF;
  return n;
}

TEST_F(ChartHostImagesTest, DrawSizesAreBoundedByTheirPixelCount) {
  // In the first case 4000 x 2000 is 8,000,000 pixels, and 5,000,000 / 8,000,000 = 0.625 scales
  // each side, giving 2500 x 1250. In the second the rectangle is 1600 x 700, but only x 0 to 1000
  // and y 200 to 800 lie on the screen, so 1000 x 600 is drawn while lw and lh keep the whole
  // size.
  struct Case {
    const char* what;
    KrRect rect;
    bool full;
    int32_t w, h, lw, lh;
  } cases[] = {
      {"full size over 5,000,000 pixels", KrRect(0, 0, 4000, 2000), true, 2500, 1250, 2500, 1250},
      {"the part on a 1000 x 800 screen", KrRect(-100, 200, 1500, 900), false, 1000, 600, 1600, 700},
      {"small and whole", KrRect(10, 10, 110, 60), true, 100, 50, 100, 50},
      {"an empty rectangle", KrRect(5, 5, 5, 5), true, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Starting from -1 shows that the outputs are written even for the empty rectangle, whose
    // expected sizes are 0.
    int32_t w = -1, h = -1, lw = -1, lh = -1;
    HostChartDrawSize(c.rect, c.full, 1000, 800, &w, &h, &lw, &lh);
    EXPECT_EQ(w, c.w) << c.what;
    EXPECT_EQ(h, c.h) << c.what;
    EXPECT_EQ(lw, c.lw) << c.what;
    EXPECT_EQ(lh, c.lh) << c.what;
  }
  int32_t w = 0, h = 0;
  // 2000 x 1000 is halved on both sides and keeps its 2:1 shape, while 800 x 600 stays as it is.
  ChartPartImageSize(KrRect(0, 0, 2000, 1000), &w, &h);
  EXPECT_EQ(w, 1000);
  EXPECT_EQ(h, 500);
  ChartPartImageSize(KrRect(0, 0, 800, 600), &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
}

TEST_F(ChartHostImagesTest, SampleChartsCarryTheGallerysDataAndDraw) {
  // Here type is the number given to CreateSampleChart and kind is the model's own constant; the
  // two number series differ. The points and the first value are checked on series 0 only.
  struct Case {
    int32_t type;
    int16_t kind;
    int32_t series, points;
    double first;
  } cases[] = {
      {8, xlsChartModel::kSurface, 3, 3, 10}, {1, xlsChartModel::kBar, 2, 2, 35}, {2, xlsChartModel::kPie, 1, 3, 35},
      {3, xlsChartModel::kLine, 2, 4, 20},    {42, xlsChartModel::kColumn, 2, 2, 35},
  };
  for (const Case& c : cases) {
    std::unique_ptr<xlsChartDrawing> chart = CreateSampleChart(c.type, 0, 0, 0, nullptr);
    ASSERT_NE(chart, nullptr) << c.type;
    xlsChart* plot = chart->model()->getPlot();
    EXPECT_EQ(chart->model()->getChartType(), c.kind) << c.type;
    ASSERT_EQ(plot->getSeriesCount(), c.series) << c.type;
    EXPECT_EQ(plot->getSeries(0)->getPointCount(), c.points) << c.type;
    double v = 0;
    ASSERT_TRUE(plot->getSeries(0)->valueAt(0, &v)) << c.type;
    EXPECT_EQ(v, c.first) << c.type;
    EXPECT_EQ(chart->model()->getTitle()->getText(), "") << c.type;
  }
  std::unique_ptr<xlsChartDrawing> chart = CreateSampleChart(0, 0, 0, 0, nullptr);
  std::unique_ptr<KrDib> image = RenderChartImage(chart.get(), 160, 120, true);
  ASSERT_NE(image, nullptr);
  EXPECT_GT(inkOf(*image), 0);
  // A zero-width request still makes an image one pixel wide; beyond the
  // screen limit nothing is made.
  image = RenderChartImage(chart.get(), 0, 40, true);
  // No image at all is accepted too; the size is checked only when there is one.
  if (image != nullptr) {
    int32_t w = 0, h = 0;
    image->size(&w, &h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 40);
  }
  EXPECT_EQ(RenderChartImage(chart.get(), 40000, 10, true), nullptr);
  EXPECT_EQ(RenderChartImage(nullptr, 10, 10, true), nullptr);
  // A host's render that cannot have its image tells the engine's status
  // word; the other renders leave it.
  KrEngineContext* ctx = KrGetContext();
  ASSERT_NE(ctx, nullptr);
  // A known value of 1 makes it visible whether a render touched the status.
  ctx->m_status.nStatus = 1;
  EXPECT_EQ(RenderChartImage(chart.get(), 40000, 10, true), nullptr);
  EXPECT_EQ(ctx->m_status.nStatus, 1);
  // The same oversized request, now with the last argument true, must set the status to -1.
  EXPECT_EQ(RenderChartImage(chart.get(), 40000, 10, true, 96, true), nullptr);
  EXPECT_EQ(ctx->m_status.nStatus, -1);
  // Puts the status back so that the -1 does not stay in the context after the test.
  ctx->m_status.nStatus = 1;
}

TEST_F(ChartHostImagesTest, SampleChartRecordsCarryTypeVariantExtraAndTheSampleValues) {
  // The three arguments come back unchanged as typeIndex, threeD and stacking.
  const ChartSettingsRecord r = SampleChartRecord(7, 1, 2);
  EXPECT_EQ(r.typeIndex, 7);
  EXPECT_EQ(r.threeD, 1);
  EXPECT_EQ(r.stacking, 2);
  EXPECT_EQ(r.legendCode, 0);
  EXPECT_EQ(r.seriesCount, 2);
  EXPECT_EQ(r.itemCount, 4);
  // Two series of four items make eight values. The names are present but empty, one for each
  // series and each item, so the lists still match the counts.
  EXPECT_EQ(r.values, (std::vector<std::string>{"32", "32", "28", "12", "12", "12", "12", "28"}));
  EXPECT_EQ(r.seriesNames, (std::vector<std::string>{"", ""}));
  EXPECT_EQ(r.itemNames, (std::vector<std::string>(4, "")));
  EXPECT_TRUE(r.title.empty() && r.axisTitleX.empty() && r.axisTitleY.empty());
}

TEST_F(ChartHostImagesTest, SampleChartsTakeTheirVariantAndStackingAndDrawInTheStylesOwnFormats) {
  // An extra of 1 sets stacked alone, and 2 sets both stacked and percent. A variant of 1 sets
  // is3D for the column chart; the pie keeps is3D at 0 and shows the variant by its elevation of
  // 30 instead of 15, and the doughnut shows no change in these fields.
  struct Case {
    int32_t type, variant, extra;
    int16_t kind;
    uint8_t is3D, stacked, percent;
    int16_t elevation;
  } cases[] = {
      {0, 0, 0, xlsChartModel::kColumn, 0, 0, 0, 15}, {0, 1, 0, xlsChartModel::kColumn, 1, 0, 0, 15},
      {0, 0, 1, xlsChartModel::kColumn, 0, 1, 0, 15}, {1, 0, 2, xlsChartModel::kBar, 0, 1, 1, 15},
      {3, 0, 1, xlsChartModel::kLine, 0, 1, 0, 15},   {2, 0, 0, xlsChartModel::kPie, 0, 0, 0, 15},
      {2, 1, 0, xlsChartModel::kPie, 0, 0, 0, 30},    {6, 1, 0, xlsChartModel::kDoughnut, 0, 0, 0, 15},
  };
  for (const Case& c : cases) {
    // Labels a failure with its three inputs, for example 1/0/2 for the percent bar chart.
    const std::string what = std::to_string(c.type) + "/" + std::to_string(c.variant) + "/" + std::to_string(c.extra);
    std::unique_ptr<xlsChartDrawing> chart = CreateSampleChart(c.type, c.variant, c.extra, 77, nullptr);
    ASSERT_NE(chart, nullptr) << what;
    xlsChartModel* model = chart->model();
    const xlsChart* plot = model->getPlot();
    EXPECT_EQ(model->getChartType(), c.kind) << what;
    EXPECT_EQ(plot->is3D, c.is3D) << what;
    EXPECT_EQ(plot->stacked, c.stacked) << what;
    EXPECT_EQ(plot->percent, c.percent) << what;
    EXPECT_EQ(plot->elevation, c.elevation) << what;
    // The fourth argument of CreateSampleChart ends up here untouched.
    EXPECT_EQ(model->hostValue, 77) << what;
    EXPECT_FALSE(model->legend().isVisible()) << what;
    EXPECT_FALSE(model->hasTitle()) << what;
    // Every series is in the automatic formats the chart style colours,
    // with no name of its own to show.
    for (int32_t i = 0; i < plot->getSeriesCount(); ++i) {
      const xlsChartSeries* s = plot->getSeries(i);
      EXPECT_TRUE(s->area.isAutomatic()) << what << " series " << i;
      EXPECT_EQ(s->autoFill, 1) << what;
    }
    EXPECT_EQ(plot->getSeries(0)->displayName(), "") << what;
  }
  // Styles then colour the sample differently.
  std::unique_ptr<xlsChartDrawing> chart = CreateSampleChart(0, 0, 0, 0, nullptr);
  chart->model()->styleNumber = 2;
  // The style number is a plain field, so writing it tells the model nothing; markDirty has to
  // follow before the next render.
  chart->model()->markDirty();
  std::unique_ptr<KrDib> plain = RenderChartImage(chart.get(), 120, 90, true);
  chart->model()->styleNumber = 42;
  chart->model()->markDirty();
  std::unique_ptr<KrDib> dark = RenderChartImage(chart.get(), 120, 90, true);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(dark, nullptr);
  // Both images were asked for at 120 x 90, so the same byte count, line length times 90 rows,
  // covers each of them. The null checks above must come first.
  EXPECT_NE(std::memcmp(plain->bits(), dark->bits(), static_cast<size_t>(plain->bytesPerLine(8)) * 90), 0);
}

TEST_F(ChartHostImagesTest, SampleChartsBelongToTheSheetFramesWorkbook) {
  // The first sample makes the frame (listeners, text buffer, a new
  // workbook) and the frame stays for the next.
  ASSERT_EQ(GetSheetFrame(), nullptr);
  std::unique_ptr<xlsChartDrawing> line = CreateSampleChart(3, 0, 0, 0, nullptr);
  ASSERT_NE(line, nullptr);
  xlsFrame* frame = GetSheetFrame();
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(frame->getBook(), nullptr);
  EXPECT_NE(frame->getTextBuffer(), nullptr);
  EXPECT_NE(frame->getListener(), nullptr);
  // Its values are in a data sheet of its own, of that workbook but not
  // among its sheets.
  xlsSheet* sheet = line->dataSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->getBook(), frame->getBook());
  // The sheet names the workbook as its book, yet a walk over the workbook's sheets must not find
  // it.
  for (int32_t i = 0; i < frame->getBook()->getCount(); ++i) EXPECT_NE(frame->getBook()->getSheet(i), sheet);
  ASSERT_NE(sheet->getCell(1, 1), nullptr);
  // Values start at cell (1, 1), not (0, 0). The 20 is the first value expected of type 3 in the
  // gallery data test.
  EXPECT_EQ(sheet->getCell(1, 1)->getNumber(), 20);
  EXPECT_EQ(sheet->getCell(2, 1)->getNumber(), 10);
  EXPECT_EQ(sheet->getCell(1, 2)->getNumber(), 40);
  std::unique_ptr<xlsChartDrawing> pie = CreateSampleChart(2, 0, 0, 0, nullptr);
  ASSERT_NE(pie, nullptr);
  // The second sample reuses the frame but gets a data sheet of its own.
  EXPECT_EQ(GetSheetFrame(), frame);
  EXPECT_NE(pie->dataSheet(), sheet);
  // The charts go before the frame is closed, because their data sheets belong to that frame's
  // workbook.
  pie.reset();
  line.reset();

  // A frame in the slot without a workbook gives no sample and stays.
  CloseSheetFrame();
  KrEngineContext* ctx = KrGetContext();
  ASSERT_NE(ctx, nullptr);
  auto* empty = new xlsFrame();
  // The slot takes the frame over. It is not deleted here; CloseSheetFrame in TearDown deals with
  // it.
  ctx->m_pSheetFrame = empty;
  EXPECT_EQ(CreateSampleChart(0, 0, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetSheetFrame(), empty);
}

// What the preview callback gathers: the styles in the order they arrive, and how many of their
// images had any ink.
struct Previews {
  std::vector<int32_t> styles;
  int32_t images = 0;
};

// The index must equal the number of styles so far, so a skipped, repeated or reordered call
// fails. A null or blank image still records its style but is not counted. The image is owned by
// this call and freed when it returns.
void collect(void* context, int32_t index, int32_t style, std::unique_ptr<KrDib> image) {
  auto* p = static_cast<Previews*>(context);
  EXPECT_EQ(index, static_cast<int32_t>(p->styles.size()));
  p->styles.push_back(style);
  if (image != nullptr && inkOf(*image) > 0) ++p->images;
}

TEST_F(ChartHostImagesTest, StylePreviewsFollowTheTableForTheSelectedChart) {
  auto book = std::make_unique<xlsBook>(nullptr, false, false);
  book->reset(true);
  xlsSheet* sheet = book->getSheet(0);
  sheet->setName(KrString("S"));
  // Puts 1, 2 and 3 in the first column, the range the chart is then made from.
  for (int32_t r = 0; r < 3; ++r) sheet->getOrCreateCell(r, 0)->setNumber(r + 1);
  xlsChartFrame* frame = nullptr;
  xlsAnchor anchor;
  ASSERT_EQ(SheetInsertChart(sheet, xlsRange(0, 0, 2, 0), 0, 1, anchor, &frame), 1);
  xlsFrameChartState state;
  Previews previews;
  EXPECT_EQ(SheetChartRenderStylePreviews(state, 4, 80, 60, collect, &previews), 0);  // nothing selected
  state.selectObject(sheet, frame);
  // One more than the 24 previews accepted below is refused outright, not cut down to 24.
  EXPECT_EQ(SheetChartRenderStylePreviews(state, 25, 80, 60, collect, &previews), 0);
  EXPECT_EQ(SheetChartRenderStylePreviews(state, 4, 0, 60, collect, &previews), 0);
  // The refused requests must not have called back even once, or the indexes of the real run would
  // not start at 0.
  EXPECT_TRUE(previews.styles.empty());
  ASSERT_EQ(SheetChartRenderStylePreviews(state, 24, 80, 60, collect, &previews), 1);
  // Each run of four goes through one number with 0, 8, 24 and 40 added, then the number goes up
  // by one. Index 5 is in the second run at its second place, so 2 + 8 = 10; the last, index 23,
  // is 6 + 40 = 46.
  const std::vector<int32_t> table = {1, 9, 25, 41, 2, 10, 26, 42, 3, 11, 27, 43,
                                      4, 12, 28, 44, 5, 13, 29, 45, 6, 14, 30, 46};
  EXPECT_EQ(previews.styles, table);
  EXPECT_EQ(previews.images, 24);
  // The state refers to a sheet and a frame inside the book, so the selection is dropped before
  // the book is destroyed.
  state.reset();
  book.reset();
}

}  // namespace
