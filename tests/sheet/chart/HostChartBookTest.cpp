// The chart-data workbook of host documents' charts: each loaded chart is
// bound to a sheet of the sheet frame's workbook (the frame made on demand)
// holding its cached values, its series follow those cells when told they
// changed, a copy gets a sheet of its own with its source's cells, and the
// workbook goes with the frame.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "common/context/KrHeap.h"
#include "common/geometry/KrRect.h"
#include "font/FontTestFixture.h"
#include "image/KrDib.h"
#include "image/KrPictureTarget.h"
#include "officex/docx/DmlChartTheme.h"
#include "officex/docx/DmlTheme.h"
#include "officex/package/OoxmlChartPart.h"
#include "sheet/chart/draw/xlsChartDrawing.h"
#include "sheet/chart/draw/xlsHostChartBook.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/model/xlsChartSeries.h"
#include "sheet/chart/reader/ChartPartRecords.h"
#include "sheet/chart/reader/ChartSettings.h"
#include "sheet/chart/reader/XlsxChartHandler.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/import/xlsxBook.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsSheet.h"
#include "tests/officex/DocxTestPackage.h"
#include "xml_parser/OoxmlPackage.h"

namespace {

// Fixture that lifts one chart part's XML out of a sample presentation into part_, from which the
// tests load as many host charts as they need. Those charts share the sheet frame's workbook, and
// TearDown() closes that frame, so every test starts without one and counts its sheet indexes from
// 0.
class HostChartBookTest : public FontEngineFixture {
 protected:
  // The base fixture is set up first. The package and the file's bytes are locals that end with
  // this function, so the chart part has to be copied into part_. A fatal failure in here makes
  // googletest skip the test body, while TearDown() still runs.
  void SetUp() override {
    FontEngineFixture::SetUp();
    const std::string bytes = KrReadFile(KrCorpusDir() + "/pptx/bar-chart.pptx");
    ASSERT_FALSE(bytes.empty());
    OoxmlPackage package;
    ASSERT_TRUE(package.openFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()),
                                       static_cast<uint32_t>(bytes.size())));
    // Stops as soon as part_ holds something, so the first matching entry wins. An entry without a
    // name match, or a relationships part, is stepped over.
    for (int32_t i = 0; i < package.entryCount() && part_.empty(); ++i) {
      const ZipEntryInfo* e = package.entryInfo(i);
      if (e == nullptr || std::strstr(e->name, "charts/chart") == nullptr || std::strstr(e->name, "_rels") != nullptr)
        continue;
      uint32_t size = 0;
      uint8_t* data = package.loadPart(e->name, &size);
      ASSERT_NE(data, nullptr);
      // Copied by size rather than as a C string, and before the KrFree() below, because the
      // caller owns the buffer that loadPart() returns.
      part_.assign(reinterpret_cast<const char*>(data), size);
      KrFree(data);
    }
    ASSERT_FALSE(part_.empty());
  }
  // The test body's charts are already released when this runs. Closing the frame drops the shared
  // workbook, and it has to happen before the base fixture is taken down.
  void TearDown() override {
    CloseSheetFrame();
    FontEngineFixture::TearDown();
  }
  // Reads a point as the chart's model holds it, not as the data sheet has it. The -1 stays if
  // valueAt() writes nothing. The series is used without a null check, so its index must exist.
  static double value(xlsHostChart* c, int32_t series, int32_t point) {
    double v = -1;
    c->drawing()->model()->getPlot()->getSeries(series)->valueAt(point, &v);
    return v;
  }
  // Draws the chart and counts the pixels that are not white, or gives -1 without an image.
  // Drawing also brings a change reported by dataChanged() into the model, so some tests call this
  // only for that effect and ignore the count.
  int32_t ink(xlsHostChart* c) {
    std::unique_ptr<KrDib> image = RenderHostChartImage(c, KrRect(0, 0, 320, 200));
    if (!image) return -1;
    int32_t n = 0;
    const auto* p = reinterpret_cast<const uint16_t*>(image->bits());
    // The 320 x 200 image is walked as one run of 64000 16-bit pixels, which relies on rows of 640
    // bytes carrying no padding. 0xFFFF is white.
    for (int32_t i = 0; i < 320 * 200; ++i) n += p[i] != 0xFFFF;
    return n;
  }
  std::string part_;
};

}  // namespace

// One story in a fixed order: each load or copy takes the next sheet of the workbook, so the
// expected indexes 0, 1, 2 and 3 depend on all the steps before them. Closing the frame near the
// end starts the count anew.
TEST_F(HostChartBookTest, ChartsBindToSheetsOfOneWorkbookFilledWithTheirCachedValues) {
  ASSERT_EQ(xlsHostChart::sharedBook(), nullptr);
  EXPECT_EQ(CloneHostChart(nullptr), nullptr);
  // The 15 is the exact length of the literal. A chart space without a chart in it gives null, yet
  // the frame and its workbook exist afterwards.
  EXPECT_EQ(LoadHostChart("<c:chartSpace/>", 15, true), nullptr);  // no chart, but the frame is made
  ASSERT_NE(GetSheetFrame(), nullptr);
  EXPECT_EQ(xlsHostChart::sharedBook(), GetSheetFrame()->getBook());
  EXPECT_EQ(xlsHostChart::sharedBook()->getCount(), 1);  // and no sheet taken

  // Host charts are given back through ReleaseHostChart, so it is the deleter of every owning
  // pointer here. A plain delete would bypass it.
  std::unique_ptr<xlsHostChart, void (*)(xlsHostChart*)> first(LoadHostChart(part_.data(), part_.size(), true),
                                                                ReleaseHostChart);
  ASSERT_NE(first, nullptr);
  xlsBook* book = xlsHostChart::sharedBook();
  ASSERT_NE(book, nullptr);
  // A new workbook has one sheet; each load adds one and binds the next index.
  EXPECT_EQ(book->getCount(), 2);
  EXPECT_EQ(first->sheetIndex(), 0);
  // boundSheet() is the index the next chart will get, not the one just given out. The workbook
  // stays one sheet ahead: after this load chart 0 has sheet 0, and sheet 1 is there waiting.
  EXPECT_EQ(xlsHostChart::boundSheet(), 1);
  xlsSheet* sheet = first->dataSheet();
  ASSERT_NE(sheet, nullptr);
  xlsChartModel* model = first->drawing()->model();
  ASSERT_GT(model->getPlot()->getSeriesCount(), 0);
  const double cached = value(first.get(), 0, 0);
  // Rows and columns count from 0, so (1, 1) is cell B2. The first series' values start there,
  // below its name in row 0, which is why this cell goes with point 0 of series 0.
  const xlsCellRecord* cell = sheet->getCell(1, 1);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(model->getPlot()->getSeries(0)->valueRef.compare(0, 7, "Sheet1!"), 0)
      << model->getPlot()->getSeries(0)->valueRef;
  const int32_t before = ink(first.get());
  // A floor well above stray pixels, out of 64000, showing that a chart was really drawn and that
  // the comparisons with this count below mean something.
  EXPECT_GT(before, 500);

  // The series follow the data sheet: a changed cell shows in the next image.
  sheet->getOrCreateCell(1, 1)->setNumber(cached * 3 + 10);
  EXPECT_EQ(ink(first.get()), before);  // drawn as it holds until told
  first->dataChanged();
  // The value must be read after this drawing, as a reported change waits for the next one. With
  // the sample's first value of 8.2 the edited cell is 8.2 * 3 + 10 = 34.6, so the bars have to
  // move.
  EXPECT_NE(ink(first.get()), before);
  EXPECT_DOUBLE_EQ(value(first.get(), 0, 0), cached * 3 + 10);

  // A second chart takes the next sheet.
  std::unique_ptr<xlsHostChart, void (*)(xlsHostChart*)> second(LoadHostChart(part_.data(), part_.size(), true),
                                                                 ReleaseHostChart);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(xlsHostChart::sharedBook(), book);
  EXPECT_EQ(second->sheetIndex(), 1);
  // Loaded from the same part, the second chart starts from the part's cached value and sees
  // nothing of the edit made to the first chart's sheet.
  EXPECT_DOUBLE_EQ(value(second.get(), 0, 0), cached);

  // A copy has a sheet of its own with the source's cells as they are now.
  std::unique_ptr<xlsHostChart, void (*)(xlsHostChart*)> copy(CloneHostChart(first.get()),
                                                               ReleaseHostChart);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->sheetIndex(), 2);
  EXPECT_NE(copy->dataSheet(), first->dataSheet());
  // Read without a drawing in between: the copy already holds the edited value when
  // CloneHostChart() returns.
  EXPECT_DOUBLE_EQ(value(copy.get(), 0, 0), cached * 3 + 10);
  copy->dataSheet()->getOrCreateCell(1, 1)->setNumber(1);
  copy->dataChanged();
  ink(copy.get());
  EXPECT_DOUBLE_EQ(value(copy.get(), 0, 0), 1);
  // The other direction: with the copy's cell now 1, the source reads its own sheet again and must
  // still find its edited value. A sheet shared by the two would give 1 here.
  first->dataChanged();
  ink(first.get());
  EXPECT_DOUBLE_EQ(value(first.get(), 0, 0), cached * 3 + 10);
  EXPECT_EQ(CloneHostChart(nullptr), nullptr);

  // Drawn into a host's painter at full size or the part on its screen.
  KrPainter& p = target(400, 300);
  // The flag chooses between the whole rectangle and just its part on the 400 x 300 screen. With
  // false, a rectangle starting at (500, 500) leaves nothing to draw and the answer is false, as
  // it is for an empty rectangle or a null chart.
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
  // One sheet at the start plus one for each of the three charts. Releasing a chart neither
  // removes its sheet nor frees the index, so the next chart gets 3 and not 1 or 2.
  EXPECT_EQ(book->getCount(), 4);
  std::unique_ptr<xlsHostChart, void (*)(xlsHostChart*)> third(
      LoadHostChart(part_.data(), part_.size(), true), ReleaseHostChart);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->sheetIndex(), 3);

  // The frame goes: the charts draw what they hold and reach no sheet, also
  // of a frame made afterwards; a new frame binds from 0 again.
  CloseSheetFrame();
  EXPECT_EQ(xlsHostChart::sharedBook(), nullptr);
  EXPECT_EQ(first->dataSheet(), nullptr);
  // With no sheet to read from, the reported change must leave the model's values alone. The
  // checks below find the last value drawn, not an empty chart.
  first->dataChanged();
  EXPECT_GT(ink(first.get()), 500);
  EXPECT_DOUBLE_EQ(value(first.get(), 0, 0), cached * 3 + 10);
  EXPECT_EQ(CloneHostChart(first.get()),
            nullptr);  // no frame to copy into
  std::unique_ptr<xlsHostChart, void (*)(xlsHostChart*)> again(LoadHostChart(part_.data(), part_.size(), true),
                                                                ReleaseHostChart);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->sheetIndex(), 0);
  EXPECT_EQ(third->dataSheet(), nullptr);  // index 3 of another workbook is not its sheet
  EXPECT_NE(again->dataSheet(), nullptr);
  // A series of one literal value. It goes to a chart whose own workbook is gone, while a new
  // frame with another chart's sheet is open.
  ChartSeriesRecord record;
  record.val.kind = ChartDataSourceRecord::kNumLit;
  record.val.hasPtCount = 1;
  record.val.ptCount = 1;
  record.val.points = {{0, "4"}};
  EXPECT_TRUE(AddHostChartSeries(third.get(), record));  // its data sheet is not written
  // The new chart's B2 still has the cached number, so adding to the orphaned chart did not write
  // into the workbook that happens to be open now.
  EXPECT_EQ(again->dataSheet()->getCell(1, 1)->getNumber(), cached);
}

namespace {

// The bytes of a package entry whose name holds `needle` (not a relationships part).
std::string EntryBytes(OoxmlPackage& package, const char* needle) {
  // The first match wins, and the needle may stand anywhere in the path. Because names with
  // "_rels" are skipped, relationships parts can't be fetched this way and the tests load them by
  // their full name. An entry not found and one that fails to load both give an empty string.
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

// An image without bits counts as 0 instead of being read. The rows are taken as one run, so the
// width has to give rows without padding, as the even widths used here do.
int32_t Ink(const KrDib& image, int32_t width, int32_t height) {
  int32_t n = 0;
  const auto* p = reinterpret_cast<const uint16_t*>(image.bits());
  for (int32_t i = 0; p != nullptr && i < width * height; ++i) n += p[i] != 0xFFFF;
  return n;
}

}  // namespace

// A slide's chart part carries its presentation's theme: the chart draws
// in the theme's fonts and colours; its axes, whose ids PowerPoint writes
// as negative numbers, keep their gridlines; its title without a size of
// its own is 1.2 times the chart text's 18 points.
TEST_F(HostChartBookTest, SlideChartsFollowThePresentationsTheme) {
  // Only colours whose set flag is true are carried; the flag of index 5 stays false and must come
  // back so. The major font has an ampersand and quotes in its name, which have to survive being
  // written into XML and read back.
  DmlChartTheme theme;
  theme.minor = "Carlito";
  theme.major = "Caladea & \"Co\"";
  theme.colours[4] = 0x4472C4, theme.set[4] = true;  // accent1
  theme.colours[1] = 0x101010, theme.set[1] = true;  // dk1
  const std::string themed = DmlInsertChartTheme(part_.data(), part_.size(), theme);
  // The XML declaration must stay at the very start of the part, so the theme element has to go in
  // somewhere behind it.
  ASSERT_EQ(themed.compare(0, 5, "<?xml"), 0);
  EXPECT_NE(themed.find(kDmlChartThemeElement), std::string::npos);
  DmlChartTheme back;
  ASSERT_TRUE(DmlReadChartTheme(themed.data(), themed.size(), &back));
  EXPECT_EQ(back.minor, theme.minor);
  EXPECT_EQ(back.major, theme.major);
  EXPECT_TRUE(back.set[4]);
  EXPECT_EQ(back.colours[4], 0x4472C4u);
  EXPECT_FALSE(back.set[5]);
  EXPECT_FALSE(DmlReadChartTheme(part_.data(), part_.size(), &back));
  // Nothing to carry, or no chart space: the bytes stay as they are.
  EXPECT_EQ(DmlInsertChartTheme(part_.data(), part_.size(), DmlChartTheme()), part_);
  EXPECT_EQ(DmlInsertChartTheme("<a/>", 4, theme), "<a/>");

  std::unique_ptr<xlsHostChart, void (*)(xlsHostChart*)> chart(LoadHostChart(themed.data(), themed.size(), true),
                                                                ReleaseHostChart);
  ASSERT_NE(chart, nullptr);
  xlsChartDrawing* drawing = chart->drawing();
  EXPECT_EQ(drawing->getThemeFont(false), "Carlito");
  uint32_t rgb = 0;
  ASSERT_TRUE(drawing->getThemeColour(4, &rgb));
  EXPECT_EQ(rgb, 0x4472C4u);
  xlsChartModel* model = drawing->model();
  const xlsChartAxis* value = model->getPlot()->getValueAxis(0);
  ASSERT_NE(value, nullptr);
  EXPECT_TRUE(value->majorGridlines.visible);
  // Heights are in twips, 20 to a point: 18 points are 360, and the title's 1.2 times that is 432.
  EXPECT_EQ(model->getChartAreaText()->heightTwips, 360);
  EXPECT_EQ(model->getTitle()->heightTwips, 432);
  // Without the theme the chart still reads, in the standard colours.
  std::unique_ptr<xlsHostChart, void (*)(xlsHostChart*)> plain(LoadHostChart(part_.data(), part_.size(), true),
                                                                ReleaseHostChart);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->drawing()->getThemeFont(false), "");
  EXPECT_TRUE(plain->drawing()->model()->getPlot()->getValueAxis(0)->majorGridlines.visible);
  // A chart space without shape properties has neither fill nor outline on
  // its slide; its own shape properties are kept. The same part read as a
  // document's chart, or as a sheet's, keeps the chart area's default box.
  const xlsChartArea& bare = plain->drawing()->model()->getChartAreaText()->area;
  // Pattern 0 is no fill and 1 is a solid one, as the red fill further down reads.
  EXPECT_EQ(bare.fill.pattern, 0);
  EXPECT_EQ(bare.line.style, kChartNoLine);
  std::unique_ptr<xlsHostChart, void (*)(xlsHostChart*)> document(LoadHostChart(part_.data(), part_.size(), false),
                                                                   ReleaseHostChart);
  ASSERT_NE(document, nullptr);
  const xlsChartArea& boxed = document->drawing()->model()->getChartAreaText()->area;
  EXPECT_EQ(boxed.fill.pattern, 1);
  EXPECT_NE(boxed.line.style, kChartNoLine);
  std::string shaped = part_;
  // The last text properties in the part are taken for the chart space's own, since those of axes
  // and labels come earlier, inside the chart. Shape properties go directly before them, the order
  // the schema wants. If the element were not found, insert() would throw.
  shaped.insert(shaped.rfind("<c:txPr>"), "<c:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></c:spPr>");
  std::unique_ptr<xlsHostChart, void (*)(xlsHostChart*)> red(LoadHostChart(shaped.data(), shaped.size(), true),
                                                              ReleaseHostChart);
  ASSERT_NE(red, nullptr);
  xlsChartModel* redModel = red->drawing()->model();
  EXPECT_EQ(redModel->getChartAreaText()->area.fill.pattern, 1);
  // The fill stores a palette index, not a colour, so it is looked up in this model's palette and
  // compared on its low 24 bits.
  EXPECT_EQ(redModel->getPalette()->getColor(redModel->getChartAreaText()->area.fill.foreColor) & 0xFFFFFF, 0xFF0000u);
  ChartReaderModel sheetChart;
  ASSERT_TRUE(sheetChart.readXml(part_.data(), part_.size()));
  EXPECT_EQ(sheetChart.getChartAreaText()->area.fill.pattern, 1);
  EXPECT_NE(sheetChart.getChartAreaText()->area.line.style, kChartNoLine);
}

// The dark chart styles (41 to 48) paint an unshaped chart space in the
// theme's first dark colour with light text; the light styles leave it
// bare on the page, and the part's own shape properties still win.
TEST_F(HostChartBookTest, DarkStylesPaintTheirChartSpaceDark) {
  DmlChartTheme theme;
  theme.colours[0] = 0xFFFFFF, theme.set[0] = true;  // lt1
  theme.colours[1] = 0x000000, theme.set[1] = true;  // dk1
  // Builds the part for one style number. The style element goes right before the chart element,
  // where the schema places it, and the theme is added last. The check in here is an EXPECT
  // because ASSERT returns without a value, which a lambda returning a string does not allow.
  const auto styled = [&](int style, bool shaped) {
    std::string part = part_;
    const size_t chart = part.find("<c:chart>");
    EXPECT_NE(chart, std::string::npos);
    part.insert(chart, "<c:style val=\"" + std::to_string(style) + "\"/>");
    if (shaped)
      part.insert(part.rfind("<c:txPr>"), "<c:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></c:spPr>");
    return DmlInsertChartTheme(part.data(), part.size(), theme);
  };
  // The numbers sit on the borders of the dark range: 41 and 48 are its ends and 40 is the last
  // light style. The shaped case with 48 shows that a red fill of the part's own beats the dark
  // box.
  struct Case {
    int style;
    bool shaped;
    int pattern;
    uint32_t fill;
    bool lightText;
  } cases[] = {
      {47, false, 1, 0x000000, true},
      {41, false, 1, 0x000000, true},
      {48, true, 1, 0xFF0000, false},
      {2, false, 0, 0, false},
      {40, false, 0, 0, false},
  };
  for (const Case& c : cases) {
    const std::string bytes = styled(c.style, c.shaped);
    std::unique_ptr<xlsHostChart, void (*)(xlsHostChart*)> chart(LoadHostChart(bytes.data(), bytes.size(), true),
                                                                  ReleaseHostChart);
    ASSERT_NE(chart, nullptr) << c.style;
    xlsChartModel* model = chart->drawing()->model();
    EXPECT_EQ(model->styleNumber, c.style);
    const xlsChartText* area = model->getChartAreaText();
    EXPECT_EQ(area->area.fill.pattern, c.pattern) << c.style;
    // Without a fill the stored colour index says nothing, so the colour is compared only for
    // painted boxes.
    if (c.pattern != 0)
      EXPECT_EQ(model->getPalette()->getColor(area->area.fill.foreColor) & 0xFFFFFF, c.fill) << c.style;
    // Light text over the dark box.
    if (c.lightText) {
      // The index has to be a real one before it is looked up in the palette.
      ASSERT_GE(area->colorIndex, 0) << c.style;
      EXPECT_EQ(model->getPalette()->getColor(area->colorIndex) & 0xFFFFFF, 0xFFFFFFu) << c.style;
    }
  }
}

TEST_F(HostChartBookTest, ChartPartsBecomeImagesWithTheirEmbeddedWorkbooks) {
  const std::string bytes = KrReadFile(KrCorpusDir() + "/pptx/bar-chart.pptx");
  OoxmlPackage package;
  ASSERT_TRUE(package.openFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()),
                                     static_cast<uint32_t>(bytes.size())));
  const std::string workbook = EntryBytes(package, "embeddings/");
  ASSERT_FALSE(workbook.empty());
  const std::string garbage(64, 'x');
  // The answer is 1 for an image and 0 for none. A rectangle of 2000 x 1000, two million pixels,
  // comes back at half of each side, 1000 x 500. An empty width is raised to one pixel while the
  // height of 50 stays.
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
    // This matters for the results too: a request's workbook is read only while the frame is being
    // made. With a frame left over from the case before, the unreadable workbook would be ignored
    // and the answer would be 1 instead of 0.
    CloseSheetFrame();  // each case makes the frame
    // The request holds bare pointers and sizes into the case's strings, so these have to live
    // until the rendering is done.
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
    // The one-pixel-wide image has just 50 pixels and could never pass the floor of 500, so only
    // wide images are measured.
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
  // The frame came from the request's workbook, so its first sheet has the name given in that
  // file.
  EXPECT_GT(book->getSheet(0)->getName().length(), 0);
  EXPECT_EQ(book->chartImageMode, 1);
  request.workbook = reinterpret_cast<const uint8_t*>(garbage.data());
  request.workbookSize = garbage.size();
  KrDib second;
  // The same garbage fails in the table above, where the frame still had to be made. Here the
  // frame exists, so the chart is drawn and the workbook and its sheet count stay as they were.
  EXPECT_EQ(RenderChartPartImage(&second, request), 1);
  EXPECT_EQ(GetSheetFrame()->getBook(), book);
  EXPECT_EQ(book->getCount(), sheets);
}

TEST_F(HostChartBookTest, ChartsOfWordAndSlideDocumentsOpenTheirWorkbooksInTheSheetFrame) {
  xlsChartDrawing::installSheetHooks();
  // Each row gives a package, the part that refers to the chart, the relationship id it uses, and
  // the number expected in B2 of the embedded workbook.
  struct Case {
    const char* file;
    const char* part;
    const char* chart;
    double b2;  // the first series' first value in the embedded sheet
  } cases[] = {
      {"docx/CU009-Chart-Embedded-Xlsx-01.docx", "word/document.xml", "rId4", 4.3},
      {"pptx/bar-chart.pptx", "ppt/slides/slide1.xml", "rId2", 8.2},
  };
  for (const Case& c : cases) {
    const std::string bytes = KrReadFile(KrCorpusDir() + "/" + c.file);
    OoxmlPackage package;
    ASSERT_TRUE(package.openFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()),
                                       static_cast<uint32_t>(bytes.size())))
        << c.file;
    CloseSheetFrame();
    // loadChartWorkbook() does not make a frame itself. It answers false until
    // SheetFrameOnDemand() has made one, and then replaces that frame's workbook with the embedded
    // one.
    EXPECT_FALSE(package.loadChartWorkbook(c.part, c.chart)) << c.file;  // no frame to show it
    xlsFrame* frame = SheetFrameOnDemand();
    ASSERT_NE(frame, nullptr);
    const xlsBook* before = frame->getBook();
    ASSERT_TRUE(package.loadChartWorkbook(c.part, c.chart)) << c.file;
    xlsxBook* book = frame->getXlsxBook();
    ASSERT_NE(book, nullptr);
    EXPECT_NE(static_cast<const xlsBook*>(book), before) << c.file;
    EXPECT_EQ(book->embeddedChartMode, 1) << c.file;
    ASSERT_EQ(book->getCount(), 1) << c.file;
    EXPECT_STREQ(book->getSheet(0)->getName().latin1(), "Sheet1") << c.file;
    xlsSheet* sheet = frame->getCurrentSheet();
    // The frame's current sheet must belong to the new workbook; one kept from the replaced
    // workbook would point at a sheet that is no longer shown.
    ASSERT_EQ(sheet, book->getSheet(0)) << c.file;
    EXPECT_EQ(sheet->loaded, 1) << c.file;
    const xlsCellRecord* cell = sheet->getCell(1, 1);
    ASSERT_NE(cell, nullptr) << c.file;
    EXPECT_DOUBLE_EQ(cell->getNumber(), c.b2) << c.file;
  }
  // An embedded workbook that is no package changes nothing.
  const std::string rels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  // A minimal package in which the workbook is reached through relationships alone: from the
  // document to the chart, then from the chart to the embedding. The last target is relative to
  // the chart's folder, hence the "../".
  const std::string zip = DocxStoredZip(
      {{"[Content_Types].xml", "<Types/>"},
       {"_rels/.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"" + rels +
                           "officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
       {"word/document.xml", "<w:document/>"},
       {"word/_rels/document.xml.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"" + rels +
                                            "chart\" Target=\"charts/chart1.xml\"/></Relationships>"},
       {"word/charts/_rels/chart1.xml.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"" + rels +
                                                 "package\" Target=\"../embeddings/Bad.xlsx\"/></Relationships>"},
       {"word/embeddings/Bad.xlsx", "not a workbook"}});
  OoxmlPackage bad;
  ASSERT_TRUE(bad.openFromMemory(reinterpret_cast<const uint8_t*>(zip.data()), static_cast<uint32_t>(zip.size())));
  xlsFrame* frame = GetSheetFrame();
  const xlsBook* kept = frame->getBook();
  // The refusal has to come before the frame gives up what it shows: workbook and current sheet
  // are the same as before the call.
  EXPECT_FALSE(bad.loadChartWorkbook("word/document.xml", "rId1"));
  EXPECT_EQ(frame->getBook(), kept);
  EXPECT_EQ(frame->getCurrentSheet(), kept->getSheet(0));
}

TEST_F(HostChartBookTest, PackageChartPartsArePicturesThroughTheRenderer) {
  const std::string bytes = KrReadFile(KrCorpusDir() + "/pptx/bar-chart.pptx");
  OoxmlPackage package;
  ASSERT_TRUE(package.openFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()),
                                     static_cast<uint32_t>(bytes.size())));
  // The slide's relationship that names the chart.
  const char* slide = "ppt/slides/slide1.xml";
  std::string rid;
  // The ids are tried from rId1 to rId19 and the first whose target is a chart part is kept. The
  // path's text may be null for an id that names nothing, so it is checked before strstr() sees
  // it.
  for (int32_t i = 1; i < 20 && rid.empty(); ++i) {
    const std::string id = "rId" + std::to_string(i);
    KrString path;
    package.getTargetPathById(&path, slide, id.c_str());
    if (path.latin1() != nullptr && std::strstr(path.latin1(), "charts/chart") != nullptr) rid = id;
  }
  ASSERT_FALSE(rid.empty());
  // The renderer is set for the class, not for one object, and loadPicture() draws through it. It
  // is put back to null at the end so that later tests don't inherit it.
  OoxmlChartPart::setRenderer(&RenderOoxmlChartPart);
  OoxmlChartPart chart(&package, slide, rid.c_str());
  KrPictureTarget target;
  // The picture's size is the target's extent, not its right and bottom: 320 - 20 = 300 wide and
  // 220 - 20 = 200 high.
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
  // The box is 2880 x 1440 twips. At 1440 twips to the inch that is 2 x 1 inches, or 192 x 96
  // pixels at 96 dpi.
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
      LoadHostChart(part_.data(), part_.size(), true), ReleaseHostChart);
  ASSERT_NE(chart, nullptr);
  xlsChart* plot = chart->drawing()->model()->getPlot();
  const int32_t before = plot->getSeriesCount();
  ASSERT_GT(before, 0);
  // An edit of the data sheet waiting for the next drawing is kept.
  chart->dataSheet()->getOrCreateCell(1, 1)->setNumber(77);
  chart->dataChanged();
  ChartSeriesRecord record;
  // The name is given as a literal text and the values as literal points, pairs of a zero-based
  // index and the number as text. Nothing in the record refers to a cell, so the cells come from
  // the chart's own sheet.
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
  // Row 0 has the names and column 0 is left of the first series, so point 1 of the series with
  // index `before` lands in row 2, column before + 1.
  ASSERT_NE(cell, nullptr);
  EXPECT_DOUBLE_EQ(cell->getNumber(), 6.5);
  chart->dataChanged();
  EXPECT_GT(ink(chart.get()), 0);
  // After a reported change and a drawing the values come from the cells, so this shows that the
  // new series was given working references and not just its literal points.
  EXPECT_DOUBLE_EQ(value(chart.get(), before, 0), 5);
  EXPECT_DOUBLE_EQ(value(chart.get(), 0, 0), 77);
  EXPECT_FALSE(AddHostChartSeries(nullptr, record));
}

namespace {

// Every entry of a package, with some replaced or added.
DocxTestEntries PackageEntries(OoxmlPackage& package, const DocxTestEntries& changes) {
  // Reads a whole package back into a list that DocxStoredZip() can write again. A change whose
  // name matches an entry replaces its bytes in place, also with empty ones; an entry that does
  // not load becomes empty too.
  DocxTestEntries out;
  for (int32_t i = 0; i < package.entryCount(); ++i) {
    const ZipEntryInfo* e = package.entryInfo(i);
    if (e == nullptr) continue;
    uint32_t size = 0;
    uint8_t* data = package.loadPart(e->name, &size);
    std::string bytes = data != nullptr ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
    KrFree(data);
    for (const auto& c : changes)
      if (c.first == e->name) bytes = c.second;
    out.emplace_back(e->name, bytes);
  }
  // Changes that matched no entry are new parts and go to the end, so a caller passes replacements
  // and additions in the same list.
  for (const auto& c : changes) {
    bool found = false;
    for (const auto& e : out) found = found || e.first == c.first;
    if (!found) out.push_back(c);
  }
  return out;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text. Several callers replace a closing tag by new
  // content plus the same tag, for example "</Types>" by an Override and "</Types>"; searching
  // from `at` again would find that tag forever. For the same reason `from` must not be empty.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The slide's relationship that names its chart.
std::string ChartRelationship(OoxmlPackage& package, const char* slide) {
  // Tries rId1 to rId19 in turn and gives an empty string if none leads to a chart part, which
  // SetUp() turns into a failure.
  for (int32_t i = 1; i < 20; ++i) {
    const std::string id = "rId" + std::to_string(i);
    KrString path;
    package.getTargetPathById(&path, slide, id.c_str());
    if (path.latin1() != nullptr && std::strstr(path.latin1(), "charts/chart") != nullptr) return id;
  }
  return std::string();
}

// Adds the whole presentation to the base fixture: the package stays open in corpus_ through the
// test, together with the id of the slide's chart. rebuilt() derives changed packages from it
// without touching it.
class HostChartPackageTest : public HostChartBookTest {
 protected:
  void SetUp() override {
    HostChartBookTest::SetUp();
    deck_ = KrReadFile(KrCorpusDir() + "/pptx/bar-chart.pptx");
    ASSERT_TRUE(corpus_.openFromMemory(reinterpret_cast<const uint8_t*>(deck_.data()),
                                       static_cast<uint32_t>(deck_.size())));
    rid_ = ChartRelationship(corpus_, kSlide);
    ASSERT_FALSE(rid_.empty());
  }
  void TearDown() override {
    // Undone in reverse order of SetUp(): the package first, then the frame and the base.
    corpus_.close();
    HostChartBookTest::TearDown();
  }
  // The deck rebuilt with `changes`, opened.
  std::unique_ptr<OoxmlPackage> rebuilt(const DocxTestEntries& changes) {
    // The zip's bytes are kept in the fixture, so they outlast the package handed to the test. The
    // reference taken from back() is used only within this call, since a later push_back() may
    // move the strings. A zip that does not open gives null.
    zips_.push_back(DocxStoredZip(PackageEntries(corpus_, changes)));
    auto package = std::make_unique<OoxmlPackage>();
    const std::string& z = zips_.back();
    if (!package->openFromMemory(reinterpret_cast<const uint8_t*>(z.data()), static_cast<uint32_t>(z.size())))
      return nullptr;
    return package;
  }
  static constexpr const char* kSlide = "ppt/slides/slide1.xml";
  std::string deck_, rid_;
  OoxmlPackage corpus_;
  std::vector<std::string> zips_;
};

using HostChart = std::unique_ptr<xlsHostChart, void (*)(xlsHostChart*)>;

}  // namespace

TEST_F(HostChartPackageTest, PackageChartsBringTheirEmbeddedWorkbooksSheets) {
  // A chart without data of its package's takes the first sheet.
  HostChart first(LoadHostChart(part_.data(), part_.size(), true), ReleaseHostChart);
  ASSERT_NE(first, nullptr);
  const double cached = value(first.get(), 0, 0);
  xlsBook* book = xlsHostChart::sharedBook();
  ASSERT_EQ(xlsHostChart::boundSheet(), 1);

  // The slide's chart names its embedded workbook: its one sheet comes into
  // the next sheet, which the chart's references then name.
  HostChart chart(LoadHostChart(&corpus_, kSlide, rid_.c_str(), nullptr, nullptr, 0), ReleaseHostChart);
  // The load's last three arguments are the host's settings record, its theme and a number the
  // model keeps as hostValue. None of them is needed to reach the embedded workbook, which is
  // found through the chart part's relationships.
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->sheetIndex(), 1);
  EXPECT_EQ(xlsHostChart::boundSheet(), 2);
  xlsSheet* sheet = chart->dataSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->loaded, 1);
  EXPECT_EQ(sheet->boundChartIndex, 1);
  const xlsChartSeries* series = chart->drawing()->model()->getPlot()->getSeries(0);
  ASSERT_NE(series, nullptr);
  // The part says Sheet1, but its data now lives at index 1, whose sheet is named Sheet2. The
  // sheet name in each reference is rewritten and the cell range is kept; left as it was, it would
  // point at the first chart's cells.
  EXPECT_EQ(series->valueRef, "Sheet2!$B$2:$B$5");
  EXPECT_EQ(series->nameRef, "Sheet2!$B$1");
  ASSERT_NE(sheet->getCell(1, 1), nullptr);
  EXPECT_DOUBLE_EQ(sheet->getCell(1, 1)->getNumber(), 8.2);
  EXPECT_DOUBLE_EQ(value(chart.get(), 0, 0), 8.2);  // the part's cached value
  // The first chart's sheet keeps its cells; the chart follows its own.
  EXPECT_DOUBLE_EQ(first->dataSheet()->getCell(1, 1)->getNumber(), cached);
  sheet->getOrCreateCell(1, 1)->setNumber(5);
  chart->dataChanged();
  EXPECT_GT(ink(chart.get()), 500);
  EXPECT_DOUBLE_EQ(value(chart.get(), 0, 0), 5);
  // The first chart is told to read its cells again although nothing changed there, which would
  // bring in the 5 if its references had come to mean the other sheet.
  first->dataChanged();
  ink(first.get());
  EXPECT_DOUBLE_EQ(value(first.get(), 0, 0), cached);

  // A later chart takes a sheet of its own again.
  HostChart third(LoadHostChart(part_.data(), part_.size(), true), ReleaseHostChart);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->sheetIndex(), 2);
  EXPECT_NE(third->dataSheet(), sheet);
  EXPECT_EQ(book, xlsHostChart::sharedBook());
}

TEST_F(HostChartPackageTest, TheSheetTheFirstSeriesNamesIsTheChartsAmongSeveral) {
  // The embedded workbook holds "Other" before "Data 2", which the series
  // name; "Other" has a different number where the values start.
  const std::string workbook = EntryBytes(corpus_, "embeddings/");
  OoxmlPackage inner;
  ASSERT_TRUE(inner.openFromMemory(reinterpret_cast<const uint8_t*>(workbook.data()),
                                   static_cast<uint32_t>(workbook.size())));
  const std::string books = EntryBytes(inner, "xl/workbook.xml");
  uint32_t relsSize = 0;
  // Loaded directly by name, since EntryBytes() passes over relationships parts.
  uint8_t* relsData = inner.loadPart("xl/_rels/workbook.xml.rels", &relsSize);
  ASSERT_NE(relsData, nullptr);
  const std::string rels(reinterpret_cast<const char*>(relsData), relsSize);
  KrFree(relsData);
  const std::string types = EntryBytes(inner, "[Content_Types].xml");
  // Replaced() changes nothing when its text is absent. Without this check a differently written
  // sheet element would leave the workbook with one sheet, and the failure would show up much
  // later.
  ASSERT_NE(books.find("<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/>"), std::string::npos);
  // A new worksheet has to be named in three places besides its own part: the sheet list of the
  // workbook, the workbook's relationships, and the content types. The id rId99 ties the first two
  // together.
  const std::string twoSheets = DocxStoredZip(PackageEntries(
      inner, {{"xl/workbook.xml", Replaced(books, "<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/>",
                                           "<sheet name=\"Other\" sheetId=\"2\" r:id=\"rId99\"/>"
                                           "<sheet name=\"Data 2\" sheetId=\"1\" r:id=\"rId1\"/>")},
              {"xl/_rels/workbook.xml.rels",
               Replaced(rels, "</Relationships>",
                        "<Relationship Id=\"rId99\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                        "relationships/worksheet\" Target=\"worksheets/sheet9.xml\"/></Relationships>")},
              {"[Content_Types].xml",
               Replaced(types, "</Types>",
                        "<Override PartName=\"/xl/worksheets/sheet9.xml\" ContentType=\"application/"
                        "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>")},
              {"xl/worksheets/sheet9.xml",
               "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
               "<row r=\"2\"><c r=\"B2\"><v>99</v></c></row></sheetData></worksheet>"}}));
  std::string embeddedName;
  for (int32_t i = 0; i < corpus_.entryCount(); ++i)
    if (std::strstr(corpus_.entryInfo(i)->name, "embeddings/") != nullptr) embeddedName = corpus_.entryInfo(i)->name;
  std::unique_ptr<OoxmlPackage> package =
      rebuilt({{embeddedName, twoSheets}, {"ppt/charts/chart1.xml", Replaced(part_, "Sheet1!", "'Data 2'!")}});
  ASSERT_NE(package, nullptr);
  HostChart chart(LoadHostChart(package.get(), kSlide, rid_.c_str(), nullptr, nullptr, 0), ReleaseHostChart);
  ASSERT_NE(chart, nullptr);
  // Both sheets came (indexes 0 and 1); the chart's is the second.
  EXPECT_EQ(xlsHostChart::boundSheet(), 2);
  EXPECT_EQ(chart->sheetIndex(), 1);
  xlsBook* book = xlsHostChart::sharedBook();
  ASSERT_NE(book->getSheet(0)->getCell(1, 1), nullptr);
  // "Other" has 99 in B2, the cell where the chart's values start. Had the chart been given the
  // first sheet instead of the one its series names, it would read 99 below and not 8.2.
  EXPECT_DOUBLE_EQ(book->getSheet(0)->getCell(1, 1)->getNumber(), 99);
  const xlsChartSeries* series = chart->drawing()->model()->getPlot()->getSeries(0);
  // The quoted 'Data 2' becomes Sheet2, the name of the sheet at index 1 in the shared workbook,
  // which needs no quotes.
  EXPECT_EQ(series->valueRef, "Sheet2!$B$2:$B$5");
  chart->dataChanged();
  ink(chart.get());
  EXPECT_DOUBLE_EQ(value(chart.get(), 0, 0), 8.2);

  // The sheet names a formula gives.
  struct Case {
    const char* formula;
    bool found;
    const char* name;
  } cases[] = {
      {"'Data 2'!$B$1", true, "Data 2"}, {"Sheet1!$A$1", true, "Sheet1"}, {"''!$A$1", true, "''"},
      {"'x!$A$1", true, "'x"},           {"!$A$1", false, ""},            {"$A$1", false, ""},
  };
  // The name is what stands before the "!". A closed pair of quotes around some text is taken off,
  // but '' has nothing inside and 'x is not closed, so both stay as written. Without a "!" or with
  // nothing before it there is no name.
  for (const Case& c : cases) {
    std::string name;
    EXPECT_EQ(HostChartSheetName(c.formula, &name), c.found) << c.formula;
    if (c.found) EXPECT_EQ(name, c.name) << c.formula;
  }
}

TEST_F(HostChartPackageTest, AMissingPartOrWorkbookFailsCleanly) {
  EXPECT_EQ(LoadHostChart(nullptr, kSlide, rid_.c_str(), nullptr, nullptr, 0), nullptr);
  // A null package is turned away before the frame is made, unlike an unknown relationship id,
  // after which the frame is there.
  EXPECT_EQ(GetSheetFrame(), nullptr);
  // No such relationship: nothing is loaded and no sheet is taken (the
  // frame is made first).
  EXPECT_EQ(LoadHostChart(&corpus_, kSlide, "rId999", nullptr, nullptr, 0), nullptr);
  ASSERT_NE(GetSheetFrame(), nullptr);
  EXPECT_EQ(xlsHostChart::sharedBook()->getCount(), 1);
  // A chart part missing from the package.
  std::unique_ptr<OoxmlPackage> partless = rebuilt({{"ppt/charts/chart1.xml", ""}});
  // The chart part is still listed in this package but has no bytes, since PackageEntries()
  // replaces its content and keeps the entry.
  ASSERT_NE(partless, nullptr);
  EXPECT_EQ(LoadHostChart(partless.get(), kSlide, rid_.c_str(), nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(xlsHostChart::sharedBook()->getCount(), 1);
  // The failed loads above used up no index, so the next chart that loads gets sheet 0.
  EXPECT_EQ(xlsHostChart::boundSheet(), 0);
  // An embedded workbook that does not read: the chart keeps its cached
  // values on a sheet of its own, and the next chart gets another.
  std::string embeddedName;
  for (int32_t i = 0; i < corpus_.entryCount(); ++i)
    if (std::strstr(corpus_.entryInfo(i)->name, "embeddings/") != nullptr) embeddedName = corpus_.entryInfo(i)->name;
  std::unique_ptr<OoxmlPackage> broken = rebuilt({{embeddedName, std::string(64, 'x')}});
  ASSERT_NE(broken, nullptr);
  HostChart chart(LoadHostChart(broken.get(), kSlide, rid_.c_str(), nullptr, nullptr, 0), ReleaseHostChart);
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->sheetIndex(), 0);
  ASSERT_NE(chart->dataSheet(), nullptr);
  // The number can't come from the unreadable workbook: it is the value cached in the chart part,
  // written into the chart's own sheet.
  EXPECT_DOUBLE_EQ(chart->dataSheet()->getCell(1, 1)->getNumber(), 8.2);
  HostChart next(LoadHostChart(part_.data(), part_.size(), true), ReleaseHostChart);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->sheetIndex(), 1);
}

TEST_F(HostChartPackageTest, TheChartsThemeOverrideOrTheHostsThemeColoursItsSeries) {
  std::string rels;
  // Only the name is looked up here. The bytes are fetched directly below, because EntryBytes()
  // skips relationships parts.
  for (int32_t i = 0; i < corpus_.entryCount(); ++i)
    if (std::strstr(corpus_.entryInfo(i)->name, "charts/_rels/") != nullptr) rels = corpus_.entryInfo(i)->name;
  ASSERT_FALSE(rels.empty());
  uint32_t size = 0;
  uint8_t* data = corpus_.loadPart(rels.c_str(), &size);
  ASSERT_NE(data, nullptr);
  const std::string relsText(reinterpret_cast<const char*>(data), size);
  KrFree(data);
  // Makes a theme or a theme override from one accent colour. A full theme wraps its colour scheme
  // in themeElements and an override does not. All six accents get the same colour, so the pixel
  // counts don't depend on which accent the series uses.
  const auto scheme = [](const char* root, const char* accent) {
    std::string s = std::string("<a:") + root +
                    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"T\">";
    if (std::strcmp(root, "theme") == 0) s += "<a:themeElements>";
    s += "<a:clrScheme name=\"T\"><a:dk1><a:srgbClr val=\"000000\"/></a:dk1><a:lt1><a:srgbClr val=\"FFFFFF\"/>"
         "</a:lt1><a:dk2><a:srgbClr val=\"000000\"/></a:dk2><a:lt2><a:srgbClr val=\"FFFFFF\"/></a:lt2>";
    for (int i = 1; i <= 6; ++i)
      s += "<a:accent" + std::to_string(i) + "><a:srgbClr val=\"" + accent + "\"/></a:accent" + std::to_string(i) + ">";
    s += "<a:hlink><a:srgbClr val=\"0000FF\"/></a:hlink><a:folHlink><a:srgbClr val=\"800080\"/></a:folHlink>"
         "</a:clrScheme>";
    if (std::strcmp(root, "theme") == 0) s += "</a:themeElements>";
    return s + "</a:" + root + ">";
  };
  std::unique_ptr<OoxmlPackage> package = rebuilt(
      {{rels, Replaced(relsText, "</Relationships>",
                       "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                       "relationships/themeOverride\" Target=\"../theme/themeOverride1.xml\"/></Relationships>")},
       {"ppt/theme/themeOverride1.xml", scheme("themeOverride", "FF0000")},
       {"[Content_Types].xml",
        Replaced(EntryBytes(corpus_, "[Content_Types].xml"), "</Types>",
                 "<Override PartName=\"/ppt/theme/themeOverride1.xml\" ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.themeOverride+xml\"/></Types>")}});
  ASSERT_NE(package, nullptr);
  // The host's theme: green accents.
  const std::string host = scheme("theme", "00FF00");
  DmlTheme theme;
  {
    // The theme is filled from a package that lives only in this block, while the theme itself is
    // used for the loads further down.
    std::unique_ptr<OoxmlPackage> holder = rebuilt({{"ppt/theme/theme1.xml", host}});
    ASSERT_NE(holder, nullptr);
    XmlHandlerBinding binding = {&theme, 0, 0};
    ASSERT_TRUE(holder->readPartByName(binding, "ppt/theme/theme1.xml"));
  }
  // Pixels near pure red, green: 16-bit 5-6-5.
  const auto count = [](const KrDib& image, uint16_t want) {
    int32_t w = 0, h = 0, n = 0;
    image.size(&w, &h);
    // The stride is in 16-bit pixels, half the bytes per line, so any padding at the end of a row
    // is stepped over.
    const int32_t stride = image.bytesPerLine(8) / 2;
    const auto* p = reinterpret_cast<const uint16_t*>(image.bits());
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) n += p[y * stride + x] == want;
    return n;
  };
  // Full red is 31 << 11 = 0xF800, full green 63 << 5 = 0x07E0 and full blue 31 = 0x001F. The
  // counts want an exact match, so blended edge pixels are not included.
  constexpr uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F;
  // This load gets both themes, the override through its package and the green one from the host.
  // The next has only the host's, and the last has neither.
  HostChart overridden(LoadHostChart(package.get(), kSlide, rid_.c_str(), nullptr, &theme, 0), ReleaseHostChart);
  HostChart hosted(LoadHostChart(&corpus_, kSlide, rid_.c_str(), nullptr, &theme, 0), ReleaseHostChart);
  HostChart plain(LoadHostChart(&corpus_, kSlide, rid_.c_str(), nullptr, nullptr, 0), ReleaseHostChart);
  ASSERT_NE(overridden, nullptr);
  ASSERT_NE(hosted, nullptr);
  ASSERT_NE(plain, nullptr);
  std::unique_ptr<KrDib> a = RenderHostChartImage(overridden.get(), KrRect(0, 0, 320, 200));
  std::unique_ptr<KrDib> b = RenderHostChartImage(hosted.get(), KrRect(0, 0, 320, 200));
  std::unique_ptr<KrDib> c = RenderHostChartImage(plain.get(), KrRect(0, 0, 320, 200));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_GT(count(*a, kRed), 500);
  // No green at all shows that the override replaces the host's accents and is not mixed with
  // them.
  EXPECT_EQ(count(*a, kGreen) + count(*a, kBlue), 0);
  EXPECT_GT(count(*b, kGreen), 500);
  EXPECT_EQ(count(*b, kRed), 0);
  EXPECT_EQ(count(*c, kRed) + count(*c, kGreen), 0);
  // A copy keeps its source's colours.
  HostChart copy(CloneHostChart(overridden.get()), ReleaseHostChart);
  ASSERT_NE(copy, nullptr);
  std::unique_ptr<KrDib> d = RenderHostChartImage(copy.get(), KrRect(0, 0, 320, 200));
  ASSERT_NE(d, nullptr);
  EXPECT_GT(count(*d, kRed), 500);
}

TEST_F(HostChartBookTest, ACopyTakesItsSourcesCellsAndReferencesOntoItsOwnLoadedSheet) {
  HostChart first(LoadHostChart(part_.data(), part_.size(), true), ReleaseHostChart);
  ASSERT_NE(first, nullptr);
  // Changed in the sheet without telling the chart, so the copy can get 42 only from the source's
  // cells and not from the value its model holds.
  first->dataSheet()->getOrCreateCell(1, 1)->setNumber(42);
  xlsChartSeries* series = first->drawing()->model()->getPlot()->getSeries(0);
  ASSERT_EQ(series->valueRef, "Sheet1!$B$2:$B$5");
  // A reference to another sheet stays one in the copy.
  series->categoryRef = "'Else where'!$A$2:$A$5";
  // The sheet the copy gets had its cells released: the copy's are loaded.
  xlsBook* book = xlsHostChart::sharedBook();
  // boundSheet() names the spare sheet that the next chart will get, so it can be unloaded here
  // before the copy takes it.
  book->getSheet(xlsHostChart::boundSheet())->setLoadState(0);
  HostChart copy(CloneHostChart(first.get()), ReleaseHostChart);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->sheetIndex(), 1);
  xlsSheet* sheet = copy->dataSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_NE(sheet, first->dataSheet());
  EXPECT_EQ(sheet->loaded, 1);
  EXPECT_EQ(sheet->boundChartIndex, 1);
  EXPECT_EQ(sheet->getName(), KrString("Sheet2"));
  const xlsChartSeries* copied = copy->drawing()->model()->getPlot()->getSeries(0);
  // References to the source's own sheet are turned to the copy's, with the same ranges, while the
  // category reference, which names neither, is kept word for word.
  EXPECT_EQ(copied->valueRef, "Sheet2!$B$2:$B$5");
  EXPECT_EQ(copied->nameRef, "Sheet2!$B$1");
  EXPECT_EQ(copied->categoryRef, "'Else where'!$A$2:$A$5");
  // Its values come from its own cells, the source's edits included.
  EXPECT_DOUBLE_EQ(value(copy.get(), 0, 0), 42);
  sheet->getOrCreateCell(1, 1)->setNumber(7);
  EXPECT_DOUBLE_EQ(first->dataSheet()->getCell(1, 1)->getNumber(), 42);
  copy->dataChanged();
  ink(copy.get());
  EXPECT_DOUBLE_EQ(value(copy.get(), 0, 0), 7);
}

// A copy has to include what was added or changed after the load, not just what the chart part
// says. Each setting is therefore changed on the source first and then looked for on the copy.
TEST_F(HostChartBookTest, ACopyHasEverySeriesOfItsSourceWithItsOwnFormatsAndAxes) {
  HostChart first(LoadHostChart(part_.data(), part_.size(), true), ReleaseHostChart);
  ASSERT_NE(first, nullptr);
  ChartSeriesRecord record;
  record.tx.present = 1;
  record.tx.hasV = 1;
  record.tx.v = "Added";
  record.val.kind = ChartDataSourceRecord::kNumLit;
  record.val.hasPtCount = 1;
  record.val.ptCount = 2;
  record.val.points = {{0, "5"}, {1, "6.5"}};
  ASSERT_TRUE(AddHostChartSeries(first.get(), record));
  xlsChartModel* model = first->drawing()->model();
  xlsChart* plot = model->getPlot();
  const int32_t count = plot->getSeriesCount();
  xlsChartSeries* added = plot->getSeries(count - 1);
  // Formats, labels, axis settings and texts changed after the load.
  added->area.setSolidFill(10);
  added->getOrCreateLabel()->flags = xlsChartDataLabel::kValue;
  // Point 1 gets an area of its own, started from the series' area and then given another colour,
  // so the copy must carry both the series' format and the point's.
  added->pointAt(1)->createArea(added->area)->setSolidFill(12);
  plot->getValueAxis(0)->addTitle(false)->setText("Amount");
  plot->getValueAxis(0)->valueScale()->setFixedMaximum(80);
  model->getTitle()->setText("Sales");
  model->legend().position = xlsChartLegend::kTop;

  HostChart copy(CloneHostChart(first.get()), ReleaseHostChart);
  ASSERT_NE(copy, nullptr);
  const xlsChartModel* cm = copy->drawing()->model();
  const xlsChart* cp = cm->getPlot();
  ASSERT_EQ(cp->getSeriesCount(), count);
  const xlsChartSeries* c = cp->getSeries(count - 1);
  EXPECT_EQ(c->displayName(), "Added");
  // The parts of a chart point back at their owner. These links, here and for the label, the axis
  // title and the scale below, have to lead to the copy's objects; one left on the source would
  // dangle once the source is released.
  EXPECT_EQ(c->owner(), cp);
  EXPECT_DOUBLE_EQ(value(copy.get(), count - 1, 1), 6.5);
  EXPECT_TRUE(c->area.equals(added->area));
  ASSERT_NE(c->dataLabel, nullptr);
  EXPECT_EQ(c->dataLabel->flags, xlsChartDataLabel::kValue);
  EXPECT_EQ(c->dataLabel->series(), c);
  const xlsChartDataPoint* point = c->findPoint(1);
  ASSERT_NE(point, nullptr);
  ASSERT_NE(point->ownArea(), nullptr);
  // Two separate area objects, so recolouring a point in one chart does not show in the other and
  // each chart can release its own.
  EXPECT_NE(point->ownArea(), added->findPoint(1)->ownArea());
  ASSERT_NE(cp->getValueAxis(0)->getTitle(), nullptr);
  EXPECT_EQ(cp->getValueAxis(0)->getTitle()->getText(), "Amount");
  EXPECT_EQ(cp->getValueAxis(0)->getTitle()->chart(), cm);
  EXPECT_EQ(cp->getValueAxis(0)->getScale()->axisElement(), cp->getValueAxis(0));
  EXPECT_DOUBLE_EQ(cp->getValueAxis(0)->valueScale()->scaleMax, 80);
  EXPECT_EQ(cm->getTitle()->getText(), "Sales");
  EXPECT_EQ(cm->legend().position, xlsChartLegend::kTop);
  EXPECT_EQ(cm->getChartType(), model->getChartType());

  // The copy is its own: changing it leaves the source as it was, and the
  // source may go first.
  copy->drawing()->model()->getPlot()->getSeries(count - 1)->setName("Mine");
  EXPECT_EQ(added->displayName(), "Added");
  first.reset();
  // Drawing after the source is gone is the real proof of separation, as the drawing goes through
  // the copied series, points, axes and texts.
  EXPECT_GT(ink(copy.get()), 500);
}

TEST_F(HostChartPackageTest, TheHostsChartDataRecordGivesTheTitleAndTakesTheBuiltChartsType) {
  // The record works both ways. Its mask says that only the title is given; the type and the
  // stacking start at values the chart does not have, so that the checks below can see them being
  // filled in.
  ChartSettingsRecord record;
  record.mask = ChartSettingsRecord::kTitle;
  record.typeIndex = ChartSettingsRecord::kNone;
  record.stacking = 3;
  record.title = "From the host";
  HostChart chart(LoadHostChart(&corpus_, kSlide, rid_.c_str(), &record, nullptr, 123), ReleaseHostChart);
  ASSERT_NE(chart, nullptr);
  const xlsChartModel* model = chart->drawing()->model();
  EXPECT_EQ(model->hostValue, 123);
  EXPECT_TRUE(model->hasTitle());
  EXPECT_EQ(model->getTitle()->getText(), "From the host");
  // The slide's chart is a clustered bar chart with a legend.
  EXPECT_EQ(record.typeIndex, ChartSettingsRecord::kBar);
  EXPECT_EQ(record.stacking, 0);
  EXPECT_NE(record.legendCode, 0);
  // Without a record the part's own title stays.
  HostChart plain(LoadHostChart(&corpus_, kSlide, rid_.c_str(), nullptr, nullptr, 0), ReleaseHostChart);
  ASSERT_NE(plain, nullptr);
  EXPECT_NE(plain->drawing()->model()->getTitle()->shownText(), "From the host");
  EXPECT_EQ(plain->drawing()->model()->hostValue, 0);
}
