// A sheet inserted as a copy of the current one: it takes the drawing
// objects (a chart that drew from its own sheet draws from the copy) and
// the conditional formats along with the cells; a picture being cropped is
// cropped before the sheet goes in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text/KrString.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCondFormat.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/chart/draw/xlsChartDrawing.h"
#include "sheet/chart/model/xlsChart.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/model/xlsChartSeries.h"
#include "sheet/frame/xlsFrame.h"
#include "tests/sheet/XlsxDrawingFixture.h"
#include "tests/sheet/frame/OpenedWorkbookTest.h"

namespace {

// Keeps the low seven bits of each UTF-16 unit, so only ASCII text comes through unchanged.
// U+00E9, for example, would turn into 0x69, 'i'. The sheet names compared here are plain ASCII.
std::string Ascii(const KrString& s) {
  std::string out;
  for (int32_t i = 0; i < s.length(); ++i) out += static_cast<char>(s.at(i).unicode() & 0x7F);
  return out;
}

// One series whose three references are deliberately unlike: name and values point at the chart's
// own sheet, categories at the other one, so a copy has to rewrite two and leave the third. The
// cached points 3, 5, 4 equal the numbers openWorkbook puts in A1:A3.
const char* const kChartPart =
    "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart><c:plotArea><c:barChart>"
    "<c:barDir val=\"col\"/><c:grouping val=\"clustered\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
    "<c:tx><c:strRef><c:f>One!$B$1</c:f></c:strRef></c:tx>"
    "<c:cat><c:numRef><c:f>'Other sheet'!$A$1:$A$3</c:f></c:numRef></c:cat>"
    "<c:val><c:numRef><c:f>One!$A$1:$A$3</c:f><c:numCache><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>3</c:v>"
    "</c:pt><c:pt idx=\"1\"><c:v>5</c:v></c:pt><c:pt idx=\"2\"><c:v>4</c:v></c:pt></c:numCache></c:numRef></c:val>"
    "</c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart><c:catAx><c:axId val=\"1\"/><c:crossAx "
    "val=\"2\"/></c:catAx><c:valAx><c:axId val=\"2\"/><c:crossAx val=\"1\"/></c:valAx></c:plotArea>"
    "</c:chart></c:chartSpace>";

// The id is the object's number within the drawing and must differ from that of the shape beside
// it, which has 2. The chart is found through the relationship rK, so the drawing's relationships
// must define that name.
std::string ChartFrame(int id) {
  return "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"" + std::to_string(id) +
         "\" name=\"Chart\"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm><a:off x=\"0\" y=\"0\"/>"
         "<a:ext cx=\"0\" cy=\"0\"/></xdr:xfrm><a:graphic><a:graphicData "
         "uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart r:id=\"rK\"/>"
         "</a:graphicData></a:graphic></xdr:graphicFrame>";
}

class SheetCopyTest : public OpenedWorkbookTest {
 protected:
  // Sheet "One": numbers in A1:A3, a shape and a chart of A1:A3, a colour
  // scale over A1:A3; a second sheet "Other sheet".
  xlsFrame* openWorkbook() {
    const std::string rect = "<a:prstGeom prst=\"rect\"/><a:solidFill><a:srgbClr val=\"4F81BD\"/></a:solidFill>";
    // The order of the anchors sets the order of the sheet's objects: the box is object 0 and the
    // chart object 1, the indexes the test uses.
    XlsxFixture f = xlsxdraw::WithDrawing(
        xlsxdraw::TwoCell(xlsxdraw::Shape(2, "Box", rect), 3, 1, 5, 4) + xlsxdraw::TwoCell(ChartFrame(3), 6, 1, 12, 12),
        xlsxdraw::Rel("rK", "chart", "../charts/chart1.xml"));
    // This assignment replaces the whole body of the first sheet, so the drawing element has to be
    // written again here. Without it the sheet would not refer to its drawing.
    f.sheets[0] =
        "<sheetData><row r=\"1\"><c r=\"A1\"><v>3</v></c></row><row r=\"2\"><c r=\"A2\"><v>5</v></c></row>"
        "<row r=\"3\"><c r=\"A3\"><v>4</v></c></row></sheetData>"
        "<conditionalFormatting sqref=\"A1:A3\"><cfRule type=\"colorScale\" priority=\"1\"><colorScale>"
        "<cfvo type=\"min\"/><cfvo type=\"max\"/><color rgb=\"FFF8696B\"/><color rgb=\"FF63BE7B\"/></colorScale>"
        "</cfRule></conditionalFormatting>"
        "<drawing r:id=\"rD\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"/>";
    f.workbook += "<sheet name=\"Other sheet\" sheetId=\"2\" r:id=\"rId2\"/>";
    f.sheets.push_back("<sheetData/>");
    // The path has to agree with the relationship target ../charts/chart1.xml, which is resolved
    // from the drawing's folder under xl.
    f.parts.push_back({"xl/charts/chart1.xml", kChartPart});
    return openPath(write(f, "sheet-copy"), true);
  }
};

// The cast is unchecked, so callers first make sure with isChart() that the object is a chart.
// Null means that the frame gave no drawing.
xlsChartSeries* FirstSeries(xlsSheetObj* object) {
  xlsChartDrawing* drawing = SheetChartDrawingOfFrame(static_cast<xlsChartFrame*>(object));
  return drawing != nullptr ? drawing->model()->getPlot()->getSeries(0) : nullptr;
}

}  // namespace

TEST_F(SheetCopyTest, ACopyTakesTheObjectsChartsAndConditionalFormatsOfItsSheet) {
  // Whether the source's chart was made (painted) before the copy or not,
  // the copy's chart draws from the copy.
  for (const bool painted : {false, true}) {
    SCOPED_TRACE(painted ? "chart made before the copy" : "chart not made yet");
    // Each pass opens its own workbook, since the pass before has already added two sheets to its
    // book.
    xlsFrame* frame = openWorkbook();
    ASSERT_NE(frame, nullptr);
    xlsBook* book = frame->getBook();
    xlsSheet* source = book->getSheet(0);
    ASSERT_NE(source->peekObjects(), nullptr);
    ASSERT_EQ(source->peekObjects()->count(), 2);
    ASSERT_TRUE(source->peekObjects()->at(1)->isChart());
    // In the other pass the source's series is first asked for after the copy, further down.
    if (painted) ASSERT_NE(FirstSeries(source->getObjects()->at(1)), nullptr);
    ASSERT_NE(xlsCondFormatHolder::peekHolder(source), nullptr);
    ASSERT_TRUE(xlsCondFormatHolder::peekHolder(source)->hasFormats());
    // insertSheet is given no source index; the sheet made current here is the one copied.
    frame->setCurrentSheet(0);
    // Index 1 puts the copy between "One" and "Other sheet", which moves to index 2.
    ASSERT_EQ(frame->insertSheet(1, "Copy", true), 1);
    ASSERT_EQ(book->getCount(), 3);
    xlsSheet* copy = book->getSheet(1);
    EXPECT_EQ(Ascii(copy->getName()), "Copy");
    ASSERT_NE(copy->peekObjects(), nullptr);
    ASSERT_EQ(copy->peekObjects()->count(), 2);
    EXPECT_FALSE(copy->peekObjects()->at(0)->isChart());
    // The copied object must point at its new sheet, not back at the source.
    EXPECT_EQ(copy->peekObjects()->at(0)->getSheet(), copy);
    ASSERT_TRUE(copy->peekObjects()->at(1)->isChart());
    xlsChartSeries* series = FirstSeries(copy->getObjects()->at(1));
    ASSERT_NE(series, nullptr);
    // The references to its own sheet follow the copy; one to another
    // sheet stays.
    EXPECT_EQ(series->valueRef, "Copy!$A$1:$A$3");
    // B1 has no cell in the sheet data; it is the text of the reference that is checked, not a
    // value.
    EXPECT_EQ(series->nameRef, "Copy!$B$1");
    EXPECT_EQ(series->categoryRef, "'Other sheet'!$A$1:$A$3");
    // The source's chart keeps its own sheet.
    xlsChartSeries* own = FirstSeries(source->getObjects()->at(1));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->valueRef, "One!$A$1:$A$3");
    const xlsCondFormatHolder* formats = xlsCondFormatHolder::peekHolder(copy);
    ASSERT_NE(formats, nullptr);
    // Row and column count from zero, so (1, 0) is A2, the middle of the copied range A1:A3.
    EXPECT_TRUE(formats->hasFormatAt(1, 0));
    // A sheet inserted without the copy flag takes nothing of them.
    ASSERT_EQ(frame->insertSheet(0, "Empty", false), 1);
    xlsSheet* empty = book->getSheet(0);
    // No object list and an empty one are equally good here, and likewise for the format holder
    // below.
    EXPECT_TRUE(empty->peekObjects() == nullptr || empty->peekObjects()->count() == 0);
    EXPECT_TRUE(xlsCondFormatHolder::peekHolder(empty) == nullptr ||
                !xlsCondFormatHolder::peekHolder(empty)->hasFormats());
    CloseSheetFrame();
  }
}

TEST_F(SheetCopyTest, APictureBeingCroppedIsCroppedBeforeASheetGoesIn) {
  XlsxFixture f = xlsxdraw::WithDrawing(xlsxdraw::TwoCell(xlsxdraw::Picture(2, "rP"), 1, 1, 3, 4),
                                        xlsxdraw::Rel("rP", "image", "../media/image1.png"));
  f.parts.push_back({"xl/media/image1.png", xlsxdraw::kPng});
  xlsFrame* frame = openPath(write(f, "sheet-copy-crop"), true);
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getActiveSheet();
  ASSERT_NE(sheet->peekObjects(), nullptr);
  ASSERT_EQ(sheet->peekObjects()->count(), 1);
  // The picture is selected first, so that crop mode has an object to work on.
  frame->getSelection()->selectObject(sheet->getObjects()->at(0));
  ASSERT_EQ(frame->setCropMode(true), 1);
  ASSERT_EQ(frame->isCropMode(), 1);
  // The copy flag is off, so cropping has to end for a plain insertion too.
  ASSERT_EQ(frame->insertSheet(1, "Next", false), 1);
  EXPECT_EQ(frame->isCropMode(), 0);
  // The state is kept twice, in the frame and in the picture's own track, and both must be
  // cleared. The picture is reached through the sheet pointer taken before the insertion,
  // whichever sheet is active now.
  EXPECT_EQ(sheet->peekObjects()->at(0)->track.cropMode, 0);
}
