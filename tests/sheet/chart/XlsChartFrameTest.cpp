// Chart frames on a sheet: a chart inserted from a block of cells and
// painted through the sheet painter's chart seam, its series following the
// cells, re-typed and taken away again; the charts of binary workbooks
// painted on their sheets.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "KrCorpusFiles.h"
#include "common/geometry/KrRect.h"
#include "font/FontTestFixture.h"
#include "sheet/seams/SheetPainterSeam.h"
#include "sheet/XlsxFixture.h"
#include "sheet/chart/draw/xlsChartDrawing.h"
#include "sheet/chart/draw/xlsChartStyleRecord.h"
#include "sheet/chart/model/xlsChartLegend.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/reader/ChartPartRecords.h"
#include "sheet/import/xlsBiffBook.h"
#include "sheet/import/xlsxBook.h"
#include "sheet/ranges/xlsA1Reference.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/objects/xlsChartCommands.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"

namespace {

class ChartFrameTest : public FontEngineFixture {
 protected:
  // Paints a frame into a 400 x 300 target through the sheet painter's seam.
  int32_t paint(xlsChartFrame* frame) {
    KrPainter& p = target(400, 300);
    return SheetPaintChartFrame(&p, frame, KrRect(0, 0, 400, 300), 96, 96);
  }
  static xlsChartModel* model(xlsChartFrame* frame) {
    return frame->drawing != nullptr ? static_cast<xlsChartDrawing*>(frame->drawing)->model() : nullptr;
  }
};

}  // namespace

TEST_F(ChartFrameTest, InsertedChartFollowsItsCellsAndGoesAway) {
  xlsBook book(nullptr, false, false);
  book.reset(true);
  xlsSheet* sheet = book.getSheet(0);
  sheet->setName(KrString("Sheet1"));
  sheet->getOrCreateCell(0, 1)->setString(KrString("Rain"));
  for (int32_t r = 1; r <= 4; ++r) sheet->getOrCreateCell(r, 1)->setNumber(r * 2);
  xlsAnchor anchor;
  anchor.col1 = 3, anchor.row1 = 1, anchor.col2 = 9, anchor.row2 = 15;
  xlsChartFrame* frame = nullptr;
  ASSERT_EQ(SheetInsertChart(sheet, xlsRange(0, 1, 4, 1), 0, 1, anchor, &frame), 1);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->isKindOf(22));
  EXPECT_EQ(sheet->getObjects()->count(), 1);
  EXPECT_EQ(paint(frame), 3);  // drawn, its filled box over the whole frame
  xlsChartModel* m = model(frame);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->getChartType(), xlsChartModel::kColumn);
  ASSERT_EQ(m->getPlot()->getSeriesCount(), 1);
  xlsChartSeries* s = m->getPlot()->getSeries(0);
  EXPECT_EQ(s->displayName(), "Rain");
  double v = 0;
  ASSERT_TRUE(s->valueAt(3, &v));
  EXPECT_EQ(v, 8);
  // A changed cell is in the next paint.
  sheet->getOrCreateCell(4, 1)->setNumber(50);
  EXPECT_EQ(paint(frame), 3);  // drawn, its filled box over the whole frame
  ASSERT_TRUE(m->getPlot()->getSeries(0)->valueAt(3, &v));
  EXPECT_EQ(v, 50);
  // Re-typed to a line chart (host type 3), made again from the cells.
  EXPECT_EQ(SheetSetChartType(frame, 3), 1);
  EXPECT_EQ(frame->drawing, nullptr);
  paint(frame);
  ASSERT_NE(model(frame), nullptr);
  EXPECT_EQ(model(frame)->getChartType(), xlsChartModel::kLine);
  EXPECT_EQ(SheetSetChartType(frame, 12), 0);
  // A new data range: the chart is made again from it, its kind kept.
  sheet->getOrCreateCell(0, 4)->setString(KrString("Snow"));
  sheet->getOrCreateCell(1, 4)->setNumber(3);
  EXPECT_EQ(SheetSetChartDataRange(frame, xlsRange(0, 4, 1, 4), 1), 1);
  EXPECT_EQ(SheetSetChartDataRange(frame, xlsRange::wholeSheet(), 1), 0);
  paint(frame);
  ASSERT_NE(model(frame), nullptr);
  EXPECT_EQ(model(frame)->getChartType(), xlsChartModel::kLine);
  EXPECT_EQ(model(frame)->getPlot()->getSeries(0)->displayName(), "Snow");
  // The undo of the insertion takes it away.
  EXPECT_EQ(SheetRemoveChart(sheet, frame), 1);
  EXPECT_EQ(sheet->getObjects()->count(), 0);
  EXPECT_EQ(SheetRemoveChart(sheet, frame), 0);
}

TEST_F(ChartFrameTest, InsertionRefusesWhatItCannotChart) {
  xlsBook book(nullptr, false, false);
  book.reset(true);
  xlsSheet* sheet = book.getSheet(0);
  xlsAnchor anchor;
  xlsChartFrame* frame = nullptr;
  EXPECT_EQ(SheetInsertChart(sheet, xlsRange::wholeSheet(), 0, 1, anchor, &frame), 0);
  EXPECT_EQ(SheetInsertChart(sheet, xlsRange(0, 0, 3, 3), 12, 1, anchor, &frame), 0);
  EXPECT_EQ(SheetInsertChart(nullptr, xlsRange(0, 0, 3, 3), 0, 1, anchor, &frame), 0);
  sheet->setProtected(true);
  EXPECT_EQ(SheetInsertChart(sheet, xlsRange(0, 0, 3, 3), 0, 1, anchor, &frame), -5);
  EXPECT_EQ(frame, nullptr);
  EXPECT_EQ(sheet->getObjects()->count(), 0);
  // An inserted chart over empty cells paints its (filled) box only.
  sheet->setProtected(false);
  ASSERT_EQ(SheetInsertChart(sheet, xlsRange(5, 5, 8, 8), 0, 1, anchor, &frame), 1);
  EXPECT_EQ(paint(frame), 2);
  // Host types and chart kinds map both ways.
  for (int32_t t = 0; t <= 10; ++t) EXPECT_EQ(SheetHostTypeOfChartKind(SheetChartKindOfHostType(t)), t);
  EXPECT_EQ(SheetChartKindOfHostType(11), -1);
}

TEST_F(ChartFrameTest, BinaryWorkbookChartsPaintOnTheirSheets) {
  xlsBiffBook book(nullptr);
  int32_t status = 0;
  ASSERT_EQ(book.open(KrString((KrCorpusDir() + "/xls/SimpleChart.xls").c_str()), &status), 1);
  ASSERT_EQ(book.readSheet(0, &status), 1);
  xlsChartFrame* frame = nullptr;
  xlsSheetObjList* list = book.getSheet(0)->getObjects();
  for (int32_t i = 0; i < list->count() && frame == nullptr; ++i)
    if (list->at(i)->isChart()) frame = static_cast<xlsChartFrame*>(list->at(i));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(paint(frame), 3);  // drawn, its filled box over the whole frame
  ASSERT_NE(model(frame), nullptr);
  // A copy of the frame is a chart frame holding a copy of the same chart
  // (a chart of its own).
  std::unique_ptr<xlsObj> copy(frame->clone(nullptr));
  auto* copied = dynamic_cast<xlsChartFrame*>(copy.get());
  ASSERT_NE(copied, nullptr);
  EXPECT_TRUE(copied->isChart());
  ASSERT_NE(copied->drawing, nullptr);
  EXPECT_NE(copied->drawing, frame->drawing);
  ASSERT_NE(copied->chartStream, nullptr);
  EXPECT_NE(copied->chartStream.get(), frame->chartStream.get());
  EXPECT_EQ(paint(copied), 3);
  ASSERT_NE(model(copied), nullptr);
  EXPECT_EQ(model(copied)->getPlot()->getSeriesCount(), model(frame)->getPlot()->getSeriesCount());
  // The chart's values follow the cells of its range (B1:B25).
  book.getSheet(0)->getOrCreateCell(0, 1)->setNumber(42);
  EXPECT_EQ(paint(frame), 3);  // drawn, its filled box over the whole frame
  double v = 0;
  ASSERT_TRUE(model(frame)->getPlot()->getSeries(0)->valueAt(0, &v));
  EXPECT_EQ(v, 42);
}

TEST(ChartRequests, TypesPreviewsAndImageSizes) {
  struct Case {
    int32_t type, subtype;
    int16_t kind;
    int32_t kept;
  };
  const Case kCases[] = {{0, 21, 0, 19}, {0, 20, 0, 19}, {0, 5, 0, 5}, {1, 16, 4, 15}, {2, 0, 6, 1},
                         {4, 9, 8, 5},   {9, 2, 9, 2},   {8, 7, 12, 4}};
  for (const Case& c : kCases) {
    int16_t kind = -1;
    int32_t kept = -1;
    ASSERT_TRUE(SheetChartTypeForRequest(c.type, c.subtype, &kind, &kept)) << c.type;
    EXPECT_EQ(kind, c.kind) << c.type;
    EXPECT_EQ(kept, c.kept) << c.type << " " << c.subtype;
  }
  EXPECT_FALSE(SheetChartTypeForRequest(10, 1, nullptr, nullptr));
  EXPECT_FALSE(SheetChartTypeForRequest(-1, 1, nullptr, nullptr));
  // The preview table has 24 styles: more are refused, not read past.
  int32_t styles[64] = {};
  EXPECT_EQ(SheetChartStylePreviews(24, styles), 24);
  EXPECT_EQ(styles[0], 1);
  EXPECT_EQ(styles[23], 46);
  EXPECT_EQ(SheetChartStylePreviews(25, styles), 0);
  EXPECT_EQ(SheetChartStylePreviews(0, styles), 0);
  // Image sizes from the host: within the screen limits, products that fit.
  size_t bytes = 0;
  EXPECT_TRUE(SheetChartImageBytes(800, 600, &bytes));
  EXPECT_EQ(bytes, 800u * 600u * 2u);
  EXPECT_TRUE(SheetChartImageBytes(32767, 1, &bytes));
  EXPECT_FALSE(SheetChartImageBytes(32768, 10, &bytes));
  EXPECT_FALSE(SheetChartImageBytes(10, -1, &bytes));
  EXPECT_FALSE(SheetChartImageBytes(0, 10, &bytes));
  EXPECT_TRUE(SheetChartImageBytes(32767, 32767, &bytes));
  EXPECT_EQ(bytes, size_t{32767} * 32767u * 2u);
}

TEST_F(ChartFrameTest, PackageChartsFollowTheirCellsToo) {
  // WithThreeCharts.xlsx: the second sheet's first chart reads Sheet1's cells.
  OpenBook open;
  ASSERT_TRUE(open.open(KrReadFile(KrCorpusDir() + "/xlsx/WithThreeCharts.xlsx")));
  ASSERT_EQ(open.book->ReadWorkbook(), 1);
  ASSERT_EQ(open.book->ReadXlsxPage(0), 1);
  ASSERT_EQ(open.book->ReadXlsxPage(1), 1);
  xlsChartFrame* frame = nullptr;
  xlsSheetObjList* list = open.book->getSheet(1)->getObjects();
  for (int32_t i = 0; i < list->count() && frame == nullptr; ++i)
    if (list->at(i)->isChart()) frame = static_cast<xlsChartFrame*>(list->at(i));
  ASSERT_NE(frame, nullptr);
  EXPECT_STREQ(frame->getClassName(), "xlsxChartFrame");
  ASSERT_EQ(paint(frame), 3);
  xlsChartSeries* s = model(frame)->getPlot()->getSeries(0);
  ASSERT_FALSE(s->valueRef.empty());
  // Its first value's cell changed: the next paint shows it.
  xlsRangeRef ref;
  const std::string area = s->valueRef.substr(s->valueRef.rfind('!') + 1);
  ASSERT_NE(readA1Reference(area.c_str(), area.size(), &ref), 0u);
  open.book->getSheet(0)->getOrCreateCell(ref.row1, ref.col1)->setNumber(1234);
  ASSERT_EQ(paint(frame), 3);
  double v = 0;
  ASSERT_TRUE(model(frame)->getPlot()->getSeries(0)->valueAt(0, &v));
  EXPECT_EQ(v, 1234);
}

TEST_F(ChartFrameTest, ChartStylesMakeThePackageChartAgain) {
  OpenBook open;
  ASSERT_TRUE(open.open(KrReadFile(KrCorpusDir() + "/xlsx/WithThreeCharts.xlsx")));
  ASSERT_EQ(open.book->ReadWorkbook(), 1);
  ASSERT_EQ(open.book->ReadXlsxPage(0), 1);
  ASSERT_EQ(open.book->ReadXlsxPage(1), 1);
  xlsxChartFrame* frame = nullptr;
  xlsSheetObjList* list = open.book->getSheet(1)->getObjects();
  for (int32_t i = 0; i < list->count() && frame == nullptr; ++i)
    if (list->at(i)->isChart()) frame = dynamic_cast<xlsxChartFrame*>(list->at(i));
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(paint(frame), 3);
  model(frame)->subType = 123;  // marks the chart before

  // The style's shape and text properties, as a chart space holds them.
  const std::string xml =
      "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
      "<c:spPr><a:solidFill><a:srgbClr "
      "val=\"FF0000\"/></a:solidFill><a:ln><a:noFill/></a:ln></c:spPr>"
      "<c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr sz=\"1000\" b=\"1\" u=\"sng\"><a:solidFill>"
      "<a:srgbClr val=\"00FF00\"/></a:solidFill><a:latin typeface=\"Courier "
      "New\"/></a:defRPr></a:pPr>"
      "</a:p></c:txPr></c:chartSpace>";
  ChartPartReader reader;
  ASSERT_TRUE(reader.readXml(xml.data(), xml.size()));
  std::unique_ptr<ChartSpaceRecord> space = reader.takeSpace();
  ASSERT_NE(space, nullptr);
  ChartStyleRecord style;
  style.styleNumber = 5;
  style.roundedCorners = 1;
  style.spPr = std::move(space->spPr);
  style.txPr = std::move(space->txPr);
  const int32_t fonts = open.book->getFontCount();
  ASSERT_EQ(frame->applyChartStyle(style, 1), 1);
  ASSERT_NE(model(frame), nullptr);
  xlsChartModel* m = model(frame);
  EXPECT_NE(m->subType, 123);  // made again
  EXPECT_EQ(m->styleNumber, 5);
  EXPECT_EQ(m->roundedCorners, 1);
  xlsPalette* palette = open.book->getPalette();
  // The frame's fill from the style, its outline switched off by it.
  EXPECT_EQ(frame->getFillFormat()->pattern, 1);
  EXPECT_EQ(palette->getColor(frame->getFillFormat()->foreColor) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(frame->getLineFormat()->style, 255);
  // The text font: 10 points bold underlined Courier New, added to the
  // workbook; the texts take the colour.
  ASSERT_GT(open.book->getFontCount(), fonts);
  const int32_t index = m->getChartAreaText()->fontIndex;
  ASSERT_NE(open.book->getFontAt(index), nullptr);
  EXPECT_EQ(open.book->getFontAt(index)->height, 200);
  EXPECT_EQ(open.book->getFontAt(index)->bold, 1);
  EXPECT_EQ(open.book->getFontAt(index)->underline, 1);
  EXPECT_EQ(open.book->getFontAt(index)->faceName, KrString("Courier New"));
  EXPECT_EQ(palette->getColor(m->getTitle()->colorIndex) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(palette->getColor(m->legend().colorIndex) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(paint(frame), 1);  // drawn; the style left its box unfilled

  // A style without properties and without the frame: outline and fill
  // off in colours 23 and 5, no font added.
  ChartStyleRecord plain;
  const int32_t fontsNow = open.book->getFontCount();
  ASSERT_EQ(frame->applyChartStyle(plain, 0), 1);
  EXPECT_EQ(frame->getLineFormat()->style, 255);
  EXPECT_EQ(frame->getLineFormat()->color, 23);
  EXPECT_EQ(frame->getFillFormat()->pattern, 0);
  EXPECT_EQ(frame->getFillFormat()->foreColor, 5);
  EXPECT_EQ(model(frame)->styleNumber, 2);
  EXPECT_EQ(open.book->getFontCount(), fontsNow);
  ASSERT_EQ(frame->applyChartStyle(plain, 1), 1);
  EXPECT_EQ(frame->getLineFormat()->style, 1);
  EXPECT_EQ(frame->getFillFormat()->pattern, 1);

  // A frame whose part cannot be read keeps its formats set, and answers 0.
  xlsxChartFrame lost(open.book->getSheet(1));
  lost.chartPart = "xl/charts/none.xml";
  EXPECT_EQ(lost.applyChartStyle(plain, 1), 0);
  EXPECT_EQ(lost.getLineFormat()->style, 1);
}
