// Print pages of workbooks: how the page setup cuts a sheet into pages
// (scale, fit, titles, breaks, print areas, order), the header and footer
// fields, the references of the print names, and the limits that keep a
// hostile sheet from cutting millions of pages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "KrCorpusFiles.h"
#include "XlsxFixture.h"
#include "common/KrRecordingExportTarget.h"
#include "common/KrTestHeap.h"
#include "common/context/KrEngineContext.h"
#include "font/FontTestFixture.h"
#include "font/KrBidi.h"
#include "font/KrFontContext.h"
#include "graphics/export/KrRasterDevice.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "platform/BTime.h"
#include "sheet/base/xlsRowColInfoList.h"
#include "sheet/book/xlsAutoFilter.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/chart/draw/xlsChartDrawing.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/paint/xlsHeaderFooter.h"
#include "sheet/paint/xlsPageSetup.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/paint/xlsPrintHelper.h"
#include "sheet/seams/SheetPainterSeam.h"
#include "sheet/values/xlsTextBuffer.h"

namespace {

class SheetPrintTest : public FontEngineFixture {
 protected:
  void SetUp() override {
    FontEngineFixture::SetUp();
    KrGetContext()->m_status.nStatus = 1;
  }
  void TearDown() override {
    CloseSheetFrame();
    for (const std::string& p : temps_) std::remove(p.c_str());
    FontEngineFixture::TearDown();
  }
  std::string temp(const std::string& name, const std::string& bytes) {
    const std::string path = "/tmp/sheet-print-" + std::to_string(getpid()) + "-" + name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    temps_.push_back(path);
    return path;
  }
  // The helper's first page painted into `page` (16 bits a pixel).
  static bool paintFirstPage(xlsBook* book, xlsPrintHelper* helper, KrDib* page) {
    int32_t w = 0, h = 0;
    if (!helper->pageSize(0, &w, &h) || !page->create(w, h, 16)) return false;
    KrPainter painter;
    return painter.begin(page) && helper->paintPage(book, 0, &painter, 0, 0);
  }
  // The fixture's workbook opened and printed on one page, painted into
  // `page`: the page's geometry, or null when a step fails.
  const xlsPrintGeometry* printOnlyPage(const XlsxFixture& f, const char* name, xlsBook** book, xlsPrintHelper* helper,
                                        KrDib* page) {
    *book = open(temp(name, f.build()));
    xlsPrintRequest request;
    if (*book == nullptr || helper->buildPageList(*book, request) != 1 || !paintFirstPage(*book, helper, page))
      return nullptr;
    return helper->geometryOf(0);
  }
  // Opens a workbook with every visible sheet read.
  xlsBook* open(const std::string& path) {
    SheetPageRequest request;
    if (OpenSheetDocument(path.c_str(), 1, &request) != 1) return nullptr;
    xlsFrame* frame = GetSheetFrame();
    while (frame->readNextSheet() == 1) {
    }
    return frame->getBook();
  }
  // The pages of every visible sheet, counted per sheet.
  static std::vector<int32_t> pagesPerSheet(xlsPrintHelper& helper, xlsBook* book, xlsPrintRequest request = {}) {
    request.options = kPrintAllSheets;
    std::vector<int32_t> out(static_cast<size_t>(book->getVisibleCount()), 0);
    if (helper.buildPageList(book, request) < 0) return {};
    for (int32_t i = 0; i < helper.count(); ++i) ++out[static_cast<size_t>(helper.getPageInfo(i)->page - 1)];
    return out;
  }
  std::vector<std::string> temps_;
};

// Dark pixels of a 16-bit image within a rectangle (its rows are not padded).
int32_t DarkPixels(const KrDib& dib, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  int32_t n = 0;
  for (int32_t y = top; y < bottom; ++y) {
    const auto* row = reinterpret_cast<const uint16_t*>(dib.bits() + static_cast<size_t>(y) * dib.bytesPerLine(8));
    for (int32_t x = left; x < right; ++x) {
      const uint16_t v = row[x];
      if (((v >> 11) << 3) + (((v >> 5) & 63) << 2) + ((v & 31) << 3) < 300) ++n;
    }
  }
  return n;
}

std::string Join(const std::vector<int32_t>& v) {
  std::string s;
  for (int32_t n : v) s += (s.empty() ? "" : ",") + std::to_string(n);
  return s;
}

}  // namespace


// Page counts per visible sheet, from each file's settings:
// - Tables.xlsx: landscape A4, the sheets at 49-95 % or fitted to 1 x 1 page
//   (their print areas, centred); at their scales the last column of sheets
//   4, 5 and 8 passes the page and prints on a second.
// - customIndexedColors.xlsx: fitted 1 x 1, three cells: one page.
// - ConditionalFormattingSamples.xlsx: portrait A4 (794 x 1123 px at 96 dpi,
//   0.75"/1" margins): sheets at 100 % wider than 650 px take a second
//   band of columns; "Quarters" (the seventh) has a manual row break before
//   row 22 and column breaks before columns P and U: 2 x 3 pages; the
//   scaled sheets (46-65 %, printed grid) fit one page.
// - RepeatingRowsCols: four small sheets, one page each (the titles repeat
//   only on pages that start after them).
// - headerFooterTest.xlsx: one cell, one page.
// - 45538_classic_Header.xls: Letter, 0.75"/1" margins; the first sheet's
//   54 rows of 12.75 pt and five columns need two bands down and two across
//   (the second across keeps only the first band's rows with content); the
//   landscape sheets at 70-90 % take one or two pages.
// - SimpleWithPageBreaks.xls: the breaks lie after the used cells (row 24,
//   column F): one page; the two empty sheets add none.
// - SimpleWithPrintArea.xls: the print area A1:C5: one page.
TEST_F(SheetPrintTest, CorpusSheetsCutAsTheirPageSetupsAsk) {
  static const struct {
    const char* file;
    std::vector<int32_t> pages;
  } kCases[] = {
      {"xlsx/Tables.xlsx", {1, 1, 1, 2, 2, 1, 1, 2, 1, 1, 1, 1}},
      {"xlsx/customIndexedColors.xlsx", {1}},
      {"xlsx/ConditionalFormattingSamples.xlsx", {2, 1, 1, 1, 2, 2, 6, 2, 2, 2, 2, 2, 2, 1, 2, 3, 1, 2}},
      {"xlsx/RepeatingRowsCols.xlsx", {1, 1, 1, 1}},
      {"xls/RepeatingRowsCols.xls", {1, 1, 1, 1}},
      {"xlsx/headerFooterTest.xlsx", {1}},
      {"xls/45538_classic_Header.xls", {3, 1, 2, 1, 2, 1, 1}},
      {"xls/SimpleWithPageBreaks.xls", {1, 0, 0}},
      {"xls/SimpleWithPrintArea.xls", {1, 0, 0}},
  };
  for (const auto& c : kCases) {
    xlsBook* book = open(KrCorpusDir() + "/" + c.file);
    ASSERT_NE(book, nullptr) << c.file;
    xlsPrintHelper helper;
    EXPECT_EQ(Join(pagesPerSheet(helper, book)), Join(c.pages)) << c.file;
    // No page is cut through a row or a column: each band fits its page and
    // one index more would not (unless the band ends its area or a break).
    for (int32_t i = 0; i < helper.count(); ++i) {
      const SpInfo* p = helper.getPageInfo(i);
      const xlsPrintGeometry* g = helper.geometryOf(i);
      xlsSheet* sheet = book->getSheet(g->sheetIndex);
      const double h = xlsPrintHelper::printedTwips(book, sheet, true, p->currow, p->curmaxrow) * p->nScale / 1e4;
      const double w = xlsPrintHelper::printedTwips(book, sheet, false, p->curcol, p->curmaxcol) * p->nScale / 1e4;
      if (p->curmaxrow > p->currow) {
        EXPECT_LE(h, g->printHeightTwips) << c.file << " page " << i + 1;
      }
      if (p->curmaxcol > p->curcol) {
        EXPECT_LE(w, g->printWidthTwips) << c.file << " page " << i + 1;
      }
    }
    CloseSheetFrame();
  }
}

// A chart sheet prints its chart alone on one page, across the paper unless
// its setup says otherwise: no grid, no header or footer it does not name,
// the chart from A1 over the printed area. An XLS chart sheet printed as a
// small chart over a grid of cells on an upright page; an XLSX chart sheet's
// part was passed over whole (its margins, setup and drawing link), so its
// chart had no part to draw from and the page showed an empty grid.
TEST_F(SheetPrintTest, AChartSheetPrintsItsChartAloneOnItsPage) {
  // A chart sheet of a small package: upright Letter, a header, its chart in
  // a drawing at an absolute place, as Excel writes it.
  XlsxFixture f;
  f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\"><v>3</v></c></row><row r=\"2\"><c r=\"A2\"><v>5</v></c></row>"
              "<row r=\"3\"><c r=\"A3\"><v>4</v></c></row></sheetData>"};
  f.workbook += "<sheet name=\"Chart\" sheetId=\"2\" r:id=\"rC\"/>";
  f.workbookRels = std::string("<Relationship Id=\"rC\" Type=\"") + kRel +
                   "chartsheet\" Target=\"chartsheets/sheet1.xml\"/>";
  const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
  f.parts = {
      {"xl/chartsheets/sheet1.xml",
       "<chartsheet " + ns + "><sheetPr/><sheetViews><sheetView workbookViewId=\"0\" zoomToFit=\"1\"/></sheetViews>"
       "<pageMargins left=\"0.5\" right=\"0.5\" top=\"0.5\" bottom=\"0.5\" header=\"0.3\" footer=\"0.3\"/>"
       "<pageSetup paperSize=\"1\" orientation=\"portrait\"/><headerFooter><oddHeader>&amp;CSales</oddHeader>"
       "</headerFooter><drawing r:id=\"rD\"/></chartsheet>"},
      {"xl/chartsheets/_rels/sheet1.xml.rels",
       std::string("<Relationships><Relationship Id=\"rD\" Type=\"") + kRel +
           "drawing\" Target=\"../drawings/drawing1.xml\"/></Relationships>"},
      {"xl/drawings/drawing1.xml",
       "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
       "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><xdr:absoluteAnchor><xdr:pos x=\"0\" "
       "y=\"0\"/><xdr:ext cx=\"8000000\" cy=\"6000000\"/><xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr>"
       "<xdr:cNvPr id=\"2\" name=\"Chart 1\"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm><a:off "
       "x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/></xdr:xfrm><a:graphic><a:graphicData "
       "uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart "
       "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" r:id=\"rK\"/>"
       "</a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:absoluteAnchor></xdr:wsDr>"},
      {"xl/drawings/_rels/drawing1.xml.rels",
       std::string("<Relationships><Relationship Id=\"rK\" Type=\"") + kRel +
           "chart\" Target=\"../charts/chart1.xml\"/></Relationships>"},
      {"xl/charts/chart1.xml",
       "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
       "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart><c:plotArea><c:barChart>"
       "<c:barDir val=\"col\"/><c:grouping val=\"clustered\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
       "<c:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></c:spPr><c:val><c:numRef>"
       "<c:f>One!$A$1:$A$3</c:f><c:numCache><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>3</c:v></c:pt><c:pt "
       "idx=\"1\"><c:v>5</c:v></c:pt><c:pt idx=\"2\"><c:v>4</c:v></c:pt></c:numCache></c:numRef></c:val>"
       "</c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart><c:catAx><c:axId val=\"1\"/><c:crossAx "
       "val=\"2\"/></c:catAx><c:valAx><c:axId val=\"2\"/><c:crossAx val=\"1\"/></c:valAx></c:plotArea>"
       "</c:chart></c:chartSpace>"},
  };
  const std::string fixture = temp("chartsheet.xlsx", f.build());
  static const struct {
    std::string file;
    int32_t sheet;      // the chart sheet's index in the workbook
    std::vector<int32_t> pages;
    bool landscape;
    int32_t paperTwips;  // across
    bool header;
  } kCases[] = {
      {KrCorpusDir() + "/xls/SimpleScatterChart.xls", 1, {1, 1}, true, 16838, false},
      // Sheets 2 and 3 are empty; the chart sheet names no setup: the
      // default paper, upright (it printed across).
      {KrCorpusDir() + "/xlsx/chart_sheet.xlsx", 2, {1, 0, 1, 0}, false, 11906, false},
      {fixture, 1, {1, 1}, false, 12240, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    xlsBook* book = open(c.file);
    ASSERT_NE(book, nullptr);
    xlsPrintHelper helper;
    EXPECT_EQ(Join(pagesPerSheet(helper, book)), Join(c.pages));
    xlsSheet* chart = book->getSheet(c.sheet);
    ASSERT_NE(chart, nullptr);
    const xlsPageSetup* setup = chart->getPageSetup();
    EXPECT_EQ(setup->m_bLandscape != 0, c.landscape);
    EXPECT_EQ(setup->m_bPrintGrid, 0);
    EXPECT_EQ(setup->m_sHeader.length() > 0, c.header);
    EXPECT_EQ(setup->m_sFooter.length(), 0);
    int32_t page = -1;
    for (int32_t i = 0; i < helper.count(); ++i) {
      if (helper.geometryOf(i)->sheetIndex == c.sheet) page = i;
    }
    ASSERT_GE(page, 0);
    const xlsPrintGeometry* g = helper.geometryOf(page);
    EXPECT_EQ(g->paperWidth > g->paperHeight, c.landscape);
    EXPECT_NEAR(g->paperWidth, c.paperTwips / 15, 1);
    ASSERT_NE(chart->peekObjects(), nullptr);
    ASSERT_EQ(chart->peekObjects()->count(), 1);
    auto* frame = dynamic_cast<xlsChartFrame*>(chart->peekObjects()->at(0));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->anchor.col1, 0);
    EXPECT_EQ(frame->anchor.row1, 0);
    // The chart spans the printed width, a pixel short.
    const int64_t width = chart->getColumnInfoList()->positionOf(frame->anchor.col2) + frame->anchor.dx2;
    EXPECT_NEAR(width, g->printWidthTwips, 60);
    ASSERT_NE(SheetChartDrawingOfFrame(frame), nullptr) << "the chart has something to draw";
    // The page shows the chart: dark axes and labels across its middle.
    int32_t w = 0, h = 0;
    ASSERT_TRUE(helper.pageSize(page, &w, &h));
    KrDib image;
    ASSERT_TRUE(image.create(w, h, 16));
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&image));
    ASSERT_TRUE(helper.paintPage(book, page, &painter, 0, 0));
    EXPECT_GT(DarkPixels(image, g->left, g->top, w - g->right, h - g->bottom), 100);
    CloseSheetFrame();
  }
}

// The count, the print and the PDF export cut at their own resolutions
// (the host's, the paper code's, 72 dpi): the pages are the same at each.
// They were cut in whole pixels at each resolution's rounded zoom, and
// Tables.xlsx gave 14 pages at 72 dpi, 13 at 96 and 16 from 100 on.
TEST_F(SheetPrintTest, PrintPagesAreCutAlikeAtEveryResolution) {
  static const struct {
    const char* name;
    uint32_t options;
    int32_t customScale;
    bool hostPaper;  // A4 and half-inch margins in the host's pixels
  } kRequests[] = {
      {"setup", 0, 10000, false},
      {"fit width", kPrintFitWidth, 10000, false},
      {"scale 73", kPrintCustomScale, 7300, false},
      {"host paper", 0, 10000, true},
  };
  for (const char* file : {"xlsx/Tables.xlsx", "xlsx/ConditionalFormattingSamples.xlsx",
                           "xls/45538_classic_Header.xls", "xlsx/RepeatingRowsCols.xlsx"}) {
    xlsBook* book = open(KrCorpusDir() + "/" + file);
    ASSERT_NE(book, nullptr) << file;
    for (const auto& r : kRequests) {
      std::string first;
      for (int32_t dpi : {96, 72, 100, 150, 200, 300, 600, 133}) {
        xlsPrintHelper helper;
        xlsPrintRequest request;
        request.dpi = dpi;
        request.options = kPrintAllSheets | r.options;
        request.customScale = r.customScale;
        if (r.hostPaper) {
          request.paperWidth = static_cast<int32_t>(dpi * 8.26771653543307);
          request.paperHeight = static_cast<int32_t>(dpi * 11.69291338582677);
          for (int32_t& m : request.margins) m = dpi / 2;
        }
        ASSERT_GT(helper.buildPageList(book, request), 0) << file << " " << r.name << " " << dpi;
        std::string pages;
        for (int32_t i = 0; i < helper.count(); ++i) {
          const SpInfo* p = helper.getPageInfo(i);
          pages += std::to_string(p->page) + ":" + std::to_string(p->currow) + "-" + std::to_string(p->curmaxrow) +
                   "," + std::to_string(p->curcol) + "-" + std::to_string(p->curmaxcol) + "@" +
                   std::to_string(p->nScale) + " ";
        }
        if (first.empty()) first = pages;
        EXPECT_EQ(pages, first) << file << " " << r.name << " at " << dpi << " dpi";
      }
    }
    CloseSheetFrame();
  }
}

TEST_F(SheetPrintTest, TablesSheetsTakeTheirScalesFitsAndPrintAreas) {
  xlsBook* book = open(KrCorpusDir() + "/xlsx/Tables.xlsx");
  ASSERT_NE(book, nullptr);
  xlsPrintHelper helper;
  ASSERT_EQ(pagesPerSheet(helper, book).size(), 12u);
  // Sheet 1 at its scale of 87 %, sheet 2 fitted to one page within its
  // print area (rows 4-33, columns A-M), landscape A4 at 96 dpi.
  const xlsPrintGeometry* first = helper.geometryOf(0);
  EXPECT_EQ(helper.getPageInfo(0)->nScale, 8700);
  EXPECT_EQ(first->paperWidth, 1123);
  EXPECT_EQ(first->paperHeight, 794);
  const SpInfo* second = helper.getPageInfo(1);
  EXPECT_EQ(second->page, 2);
  EXPECT_EQ(second->currow, 3);
  EXPECT_EQ(second->curmaxrow, 32);
  EXPECT_EQ(second->curmaxcol, 12);
  EXPECT_LT(second->nScale, 10000);
  EXPECT_EQ(second->nScale % 100, 0);
}

TEST_F(SheetPrintTest, LongSheetsTakeOnePagePerPageFullOfRows) {
  // 20,000 rows of five numbers at the default row height, A4 portrait,
  // the default margins.
  std::string rows;
  for (int r = 1; r <= 20000; ++r) {
    rows += "<row r=\"" + std::to_string(r) + "\">";
    for (char c = 'A'; c <= 'E'; ++c) rows += std::string("<c r=\"") + c + std::to_string(r) + "\"><v>" + std::to_string(r) + "</v></c>";
    rows += "</row>";
  }
  XlsxFixture f;
  f.sheets = {"<sheetFormatPr defaultRowHeight=\"15\"/><sheetData>" + rows +
              "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
              "footer=\"0.3\"/><pageSetup paperSize=\"9\" orientation=\"portrait\"/>"};
  xlsBook* book = open(temp("long.xlsx", f.build()));
  ASSERT_NE(book, nullptr);
  xlsPrintHelper helper;
  xlsPrintRequest request;
  request.options = kPrintAllSheets;
  const int32_t pages = helper.buildPageList(book, request);
  // A4 is 1123 px high at 96 dpi; 0.75" margins take 72 px each: 979 px
  // for rows of 15 pt (20 px): 48 rows a page, 417 pages (the last with 32).
  EXPECT_EQ(pages, 417);
  ASSERT_GT(helper.count(), 0);
  for (int32_t i = 0; i + 1 < helper.count(); ++i) {
    EXPECT_EQ(helper.getPageInfo(i)->curmaxrow - helper.getPageInfo(i)->currow + 1, 48) << i;
    EXPECT_EQ(helper.getPageInfo(i + 1)->currow, helper.getPageInfo(i)->curmaxrow + 1) << i;
  }
  EXPECT_EQ(helper.getPageInfo(pages - 1)->curmaxrow, 19999);
  // The window offsets are 64-bit sums handed on saturated.
  EXPECT_EQ(helper.getPageInfo(1)->vOffset, 48 * 20);
  // Fit to width keeps one band across at 100 % (five columns fit).
  request.options = kPrintAllSheets | kPrintFitWidth;
  EXPECT_EQ(helper.buildPageList(book, request), 417);
  // Fit to the page shrinks to the 20 % floor and still needs many pages.
  request.options = kPrintAllSheets | kPrintFitPage;
  EXPECT_GT(helper.buildPageList(book, request), 1);
  EXPECT_EQ(helper.getPageInfo(0)->nScale, 2000);
}

// An opened sheet keeps the row heights its file gives: a row without a
// height takes the sheet's default (24.6 pt is 492 twips), a row with its
// own keeps it, however tall the font or the wrapped lines of its cells
// (the rows grew on opening, a point over the default for a 20-point
// face, and a workbook printed more pages than its rows fill).
TEST_F(SheetPrintTest, OpenedSheetsKeepTheRowHeightsTheirFilesGive) {
  XlsxFixture f;
  f.styles =
      "<fonts count=\"2\"><font><sz val=\"10\"/><name val=\"Arial\"/></font><font><sz val=\"20\"/>"
      "<name val=\"Arial\"/></font></fonts><cellXfs count=\"3\"><xf/><xf fontId=\"1\"/><xf>"
      "<alignment wrapText=\"1\"/></xf></cellXfs>";
  f.sheets = {"<sheetFormatPr defaultRowHeight=\"24.6\"/><cols><col min=\"1\" max=\"1\" width=\"6\" "
              "customWidth=\"1\"/></cols><sheetData><row r=\"1\"><c r=\"A1\" s=\"1\" t=\"inlineStr\"><is>"
              "<t>Big</t></is></c></row><row r=\"2\" ht=\"12.75\"><c r=\"A2\" s=\"2\" t=\"inlineStr\"><is>"
              "<t>one two three four</t></is></c></row><row r=\"3\" ht=\"51\" customHeight=\"1\"><c r=\"A3\" "
              "s=\"2\" t=\"inlineStr\"><is><t>one two three four five six seven eight</t></is></c></row>"
              "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>x</t></is></c></row></sheetData>"};
  xlsBook* book = open(temp("heights.xlsx", f.build()));
  ASSERT_NE(book, nullptr);
  xlsSheet* sheet = book->getSheet(0);
  static const struct {
    int32_t row, twips;
  } kRows[] = {{0, 492}, {1, 255}, {2, 1020}, {3, 492}, {9, 492}};
  for (const auto& r : kRows) EXPECT_EQ(sheet->getRowHeight(r.row), r.twips) << "row " << r.row + 1;
}

// Empty cells whose format prints nothing (and a style over every column)
// reach the grid's last cell without making the print range the whole
// sheet: its last row is the last with a value, a fill or a border. A fill
// far down stays on the pages, and its page prints. (The sheet was refused
// as too many pages.)
TEST_F(SheetPrintTest, EmptyCellsToTheGridsEndLeaveThePrintRangeToTheContent) {
  const std::string data =
      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Name</t></is></c><c r=\"B1\"><v>1</v></c>"
      "<c r=\"XFD1\" s=\"0\"/></row><row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>x</t></is></c>"
      "<c r=\"B2\"><v>2</v></c></row>";
  static const struct {
    const char* name;
    const char* below;  // rows after the data
    int32_t lastRow;    // of the print range
    int32_t pages;      // the pages with a value or a fill on them
  } kCases[] = {
      {"plain", "", 1, 1},
      {"far-empty", "<row r=\"1048576\"><c r=\"XFD1048576\" s=\"0\"/></row>", 1, 1},
      {"hidden-value",
       "<row r=\"300\" hidden=\"1\"><c r=\"A300\"><v>5</v></c></row>"
       "<row r=\"1048576\"><c r=\"XFD1048576\" s=\"0\"/></row>",
       1, 1},
      {"far-fill",
       "<row r=\"200\"><c r=\"A200\" s=\"1\"/></row>"
       "<row r=\"1048576\"><c r=\"XFD1048576\" s=\"0\"/></row>",
       199, 2},
  };
  // 15-point rows on an A4 page within the default margins.
  constexpr int32_t kRowsOnAPage = 46;
  for (const auto& c : kCases) {
    XlsxFixture f;
    f.styles =
        "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
        "patternType=\"gray125\"/></fill><fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFFFF00\"/>"
        "</patternFill></fill></fills><cellXfs count=\"2\"><xf/><xf fillId=\"2\"/></cellXfs>";
    f.sheets = {"<sheetFormatPr defaultRowHeight=\"15\"/><cols><col min=\"1\" max=\"16384\" width=\"9\" "
                "style=\"0\"/></cols><sheetData>" +
                data + c.below + "</sheetData>"};
    xlsBook* book = open(temp(std::string(c.name) + ".xlsx", f.build()));
    ASSERT_NE(book, nullptr) << c.name;
    xlsPrintHelper helper;
    xlsPrintRequest request;
    request.options = kPrintAllSheets;
    // The empty styled cells at XFD stay out: a print range that ran to the
    // grid's last column would fill its pages with empty columns.
    EXPECT_EQ(helper.buildPageList(book, request), c.pages) << c.name;
    ASSERT_NE(helper.getPageInfo(0), nullptr) << c.name;
    EXPECT_EQ(helper.getPageInfo(0)->currow, 0) << c.name;
    EXPECT_EQ(helper.getPageInfo(0)->curcol, 0) << c.name;
    ASSERT_NE(helper.geometryOf(0), nullptr) << c.name;
    const xlsRange& area = helper.geometryOf(0)->area;
    EXPECT_EQ(area.row1, 0) << c.name;
    EXPECT_EQ(area.col1, 0) << c.name;
    EXPECT_EQ(area.row2, c.lastRow) << c.name;
    EXPECT_EQ(area.col2, 1) << c.name;
    // The page ends at the content's last column, not at a page's width of
    // empty columns, and at its last row or the page's.
    EXPECT_EQ(helper.getPageInfo(0)->curmaxcol, 1) << c.name;
    EXPECT_EQ(helper.getPageInfo(0)->curmaxrow, std::min(c.lastRow, kRowsOnAPage - 1)) << c.name;
    CloseSheetFrame();
  }
}

TEST_F(SheetPrintTest, ScalesAndFitZoomsAreClamped) {
  static const struct {
    int64_t fit;
    bool lowFloor;
    int32_t zoom;
  } kFits[] = {{8765, false, 8700}, {500, false, 2000}, {500, true, 1000}, {12000, false, 10000}, {10000, false, 10000}};
  for (const auto& c : kFits) EXPECT_EQ(xlsPrintHelper::clampFitZoom(c.fit, c.lowFloor), c.zoom) << c.fit;

  XlsxFixture f;
  f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData><pageSetup scale=\"55\"/>"};
  xlsBook* book = open(temp("scale.xlsx", f.build()));
  ASSERT_NE(book, nullptr);
  static const struct {
    uint32_t options;
    int32_t custom;
    int32_t zoom;
  } kCases[] = {
      {0, 0, 5500},                        // the sheet's own scale
      {kPrintCustomScale, 2500, 3000},     // the request's, raised to 30 %
      {kPrintCustomScale, 50000, 40000},   // and lowered to 400 %
      {kPrintZoom90, 0, 9000},
      {kPrintFitPage, 0, 10000},           // one cell: never above 100 %
  };
  for (const auto& c : kCases) {
    xlsPrintHelper helper;
    xlsPrintRequest request;
    request.options = kPrintAllSheets | c.options;
    request.customScale = c.custom;
    ASSERT_EQ(helper.buildPageList(book, request), 1);
    EXPECT_EQ(helper.getPageInfo(0)->nScale, c.zoom) << c.options << " " << c.custom;
  }
}

TEST_F(SheetPrintTest, BreaksTitlesAndPageOrderShapeTheList) {
  // 100 rows by 30 columns of numbers; row 20 and column H start new pages.
  std::string rows;
  for (int r = 1; r <= 100; ++r) {
    rows += "<row r=\"" + std::to_string(r) + "\">";
    for (int c = 0; c < 30; ++c) {
      std::string ref;
      ref += static_cast<char>(c < 26 ? 'A' + c : 'A');
      if (c >= 26) ref += static_cast<char>('A' + c - 26);
      rows += "<c r=\"" + ref + std::to_string(r) + "\"><v>" + std::to_string(r) + "</v></c>";
    }
    rows += "</row>";
  }
  const std::string breaks =
      "<rowBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"19\" max=\"16383\" man=\"1\"/><brk id=\"40\" "
      "max=\"16383\"/></rowBreaks><colBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"7\" max=\"1048575\" "
      "man=\"1\"/></colBreaks>";
  static const struct {
    const char* name;
    std::string setup;
    std::string names;
    // The first rows and columns of the first pages, in list order.
    std::vector<std::pair<int32_t, int32_t>> starts;
  } kCases[] = {
      // Down, then over: the break at row 20 (index 19) ends the first page;
      // an automatic break (no man) is not read. The default margins leave
      // 931 px of A4 for rows of 20 px (46 a page) and 650 px for columns of
      // 72 px (9 a page).
      {"down", breaks, "", {{0, 0}, {19, 0}, {65, 0}, {0, 7}, {19, 7}, {65, 7}, {0, 16}}},
      {"over", "<pageSetup paperSize=\"9\" pageOrder=\"overThenDown\"/>" + breaks, "", {{0, 0}, {0, 7}, {0, 16}, {0, 25}, {19, 0}}},
      // Fitted to one page wide: the breaks do not count, and 100
      // rows of 6 px fit the page.
      {"fit", "<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr><pageSetup paperSize=\"9\" fitToWidth=\"1\" fitToHeight=\"0\"/>" + breaks,
       "", {{0, 0}}},
      // Title rows 1-2 take room on every page after the first.
      {"titles", "", "<definedNames><definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">One!$1:$2</definedName></definedNames>",
       {{0, 0}, {46, 0}, {90, 0}}},
      // The print area.
      {"area", "", "<definedNames><definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">One!$C$5:$D$9</definedName></definedNames>",
       {{4, 2}}},
  };
  for (const auto& c : kCases) {
    XlsxFixture f;
    f.sheets = {"<sheetFormatPr defaultRowHeight=\"15\"/><sheetData>" + rows + "</sheetData>" + c.setup};
    f.afterSheets = c.names;
    xlsBook* book = open(temp(std::string(c.name) + ".xlsx", f.build()));
    ASSERT_NE(book, nullptr) << c.name;
    xlsPrintHelper helper;
    xlsPrintRequest request;
    request.options = kPrintAllSheets;
    ASSERT_GT(helper.buildPageList(book, request), 0) << c.name;
    if (std::string(c.name) == "fit") {
      EXPECT_EQ(helper.count(), 1);
      // The 9,890 twips within the margins hold 30.5 % of the columns'
      // 32,400 twips: 30 % at every resolution.
      EXPECT_EQ(helper.getPageInfo(0)->nScale, 3000);
    }
    for (size_t i = 0; i < c.starts.size(); ++i) {
      const SpInfo* p = helper.getPageInfo(static_cast<int32_t>(i));
      ASSERT_NE(p, nullptr) << c.name << " " << i;
      EXPECT_EQ(p->currow, c.starts[i].first) << c.name << " page " << i + 1;
      EXPECT_EQ(p->curcol, c.starts[i].second) << c.name << " page " << i + 1;
    }
    CloseSheetFrame();
  }
}

TEST_F(SheetPrintTest, FarCellsPrintTheirPagesAndAStopEndsTheRun) {
  // A1 and the grid's last cell: tens of millions of pages are cut, the
  // two that hold the values print.
  XlsxFixture f;
  f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"1048576\"><c r=\"XFD1048576\"><v>2</v>"
              "</c></row></sheetData>"};
  xlsBook* book = open(temp("far.xlsx", f.build()));
  ASSERT_NE(book, nullptr);
  xlsPrintHelper helper;
  xlsPrintRequest request;
  request.options = kPrintAllSheets;
  ASSERT_EQ(helper.buildPageList(book, request), 2);
  const SpInfo* first = helper.getPageInfo(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->currow, 0);
  EXPECT_EQ(first->curcol, 0);
  const SpInfo* last = helper.getPageInfo(1);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->curmaxrow, 1048575);
  EXPECT_EQ(last->curmaxcol, 16383);
  EXPECT_EQ(last->hasContent, 1);
  EXPECT_GT(last->vOffset, 0);
  EXPECT_EQ(helper.getPageInfo(2), nullptr);
  EXPECT_EQ(helper.getPageInfo(-1), nullptr);
  // A selection on the same sheet still prints.
  request.options = kPrintSelection;
  request.selection = xlsRange(0, 0, 9, 3);
  EXPECT_EQ(helper.buildPageList(book, request), 1);
  // A stop asked while cutting ends the run with nothing listed; the next
  // run cuts the pages again.
  int32_t asked = 0;
  request.options = kPrintAllSheets | kPrintCustomScale;
  request.customScale = 40000;
  request.stop = [&asked] { return ++asked > 2; };
  EXPECT_EQ(helper.buildPageList(book, request), -1);
  EXPECT_GT(asked, 2);
  EXPECT_EQ(helper.count(), 0);
  EXPECT_EQ(helper.getPageInfo(0), nullptr);
  request.stop = nullptr;
  request.options = kPrintAllSheets;
  EXPECT_EQ(helper.buildPageList(book, request), 2);
}

TEST_F(SheetPrintTest, RunsOfMoreThanAHundredThousandPagesPrintEveryPage) {
  // Numbers down column A to row 110,000, one in B1 and one in D110000, on
  // a paper that holds one row of one column: 110,002 pages, made when
  // asked for.
  constexpr int32_t kRows = 110000;
  std::string rows;
  rows.reserve(static_cast<size_t>(kRows) * 48);
  for (int32_t r = 1; r <= kRows; ++r) {
    const std::string n = std::to_string(r);
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>8</v></c>";
    if (r == 1) rows += "<c r=\"B1\"><v>8</v></c>";
    if (r == kRows) rows += "<c r=\"D" + n + "\"><v>8</v></c>";
    rows += "</row>";
  }
  XlsxFixture f;
  f.sheets = {"<sheetFormatPr defaultRowHeight=\"15\"/><sheetData>" + rows + "</sheetData>"};
  xlsBook* book = open(temp("many.xlsx", f.build()));
  ASSERT_NE(book, nullptr);
  xlsSheet* sheet = book->getSheet(book->getVisibleAt(0));
  const int32_t middle = kRows / 2;
  // Pages as (index, row, column).
  using Page = std::array<int32_t, 3>;
  static const struct {
    const char* name;
    bool acrossFirst;
    std::vector<Page> pages;
    int32_t shift;  // the row of page `middle + i` is `middle + i - shift`
  } kOrders[] = {
      {"down, then over", false, {{0, 0, 0}, {middle, middle, 0}, {kRows - 1, kRows - 1, 0}, {kRows, 0, 1},
                                  {kRows + 1, kRows - 1, 3}}, 0},
      {"over, then down", true, {{0, 0, 0}, {1, 0, 1}, {middle, middle - 1, 0}, {kRows, kRows - 1, 0},
                                 {kRows + 1, kRows - 1, 3}}, 1},
  };
  for (const auto& order : kOrders) {
    sheet->getPageSetup()->m_bAcrossFirst = order.acrossFirst ? 1 : 0;
    xlsPrintHelper helper;
    xlsPrintRequest request;
    request.options = kPrintAllSheets;
    request.paperWidth = 80;   // one column of 72 px
    request.paperHeight = 24;  // one row of 20 px
    for (int32_t& m : request.margins) m = 0;
    ASSERT_EQ(helper.buildPageList(book, request), kRows + 2) << order.name;
    for (const Page& want : order.pages) {
      const SpInfo* p = helper.getPageInfo(want[0]);
      ASSERT_NE(p, nullptr) << order.name << " " << want[0];
      EXPECT_EQ(p->currow, want[1]) << order.name << " " << want[0];
      EXPECT_EQ(p->curmaxrow, want[1]) << order.name << " " << want[0];
      EXPECT_EQ(p->curcol, want[2]) << order.name << " " << want[0];
      EXPECT_EQ(p->curmaxcol, want[2]) << order.name << " " << want[0];
      EXPECT_EQ(p->vOffset, want[1] * 20) << order.name << " " << want[0];
      EXPECT_EQ(p->hOffset, xlsPrintHelper::printedWidth(book, sheet, 0, want[2] - 1, 96, 10000))
          << order.name << " " << want[0];
      // The page prints its number.
      KrDib image;
      int32_t w = 0, h = 0;
      ASSERT_TRUE(helper.pageSize(want[0], &w, &h));
      ASSERT_TRUE(image.create(w, h, 16));
      KrPainter painter;
      ASSERT_TRUE(painter.begin(&image));
      ASSERT_TRUE(helper.paintPage(book, want[0], &painter, 0, 0)) << order.name << " " << want[0];
      EXPECT_GT(DarkPixels(image, 0, 0, w, h), 3) << order.name << " " << want[0];
    }
    EXPECT_EQ(helper.getPageInfo(kRows + 2), nullptr);
    // A range of pages from the middle, taken in order as an export takes
    // them: one row after another down column A.
    for (int32_t i = middle; i < middle + 200; ++i) {
      const SpInfo* p = helper.getPageInfo(i);
      ASSERT_NE(p, nullptr) << order.name << " " << i;
      ASSERT_EQ(p->currow, i - order.shift) << order.name;
      ASSERT_EQ(p->curcol, 0) << order.name;
      KrDib image;
      KrPainter painter;
      ASSERT_TRUE(image.create(80, 24, 16) && painter.begin(&image));
      ASSERT_TRUE(helper.paintPage(book, i, &painter, 0, 0)) << order.name << " " << i;
    }
  }
}

TEST_F(SheetPrintTest, HeaderAndFooterFieldsAreFilledIn) {
  static const struct {
    const char* code;
    const char* left;
    const char* centre;
    const char* right;
  } kCases[] = {
      {"&LPage &P of &N&C&A&R&F", "Page 3 of 7", "Data", "book.xlsx"},
      {"Page &P", "", "Page 3", ""},
      {"&\"Arial,Bold\"&14Title &&Co", "", "Title &Co", ""},
      {"&L&D&R&T", "2026-12-30", "", "10:30"},
      {"&CPage &P+2", "", "Page 5", ""},
      {"&B&I&U&KFF0000red", "", "red", ""},
      {"trailing &", "", "trailing &", ""},
  };
  xlsHeaderFooter::Fields fields;
  fields.page = 3;
  fields.pages = 7;
  fields.sheetName = KrString("Data");
  fields.fileName = KrString("book.xlsx");
  fields.date = KrString("2026-12-30");
  fields.time = KrString("10:30");
  for (const auto& c : kCases) {
    std::vector<xlsHeaderFooter::Line> sections[xlsHeaderFooter::kSections];
    xlsHeaderFooter::parse(KrString(c.code), fields, sections);
    const char* wanted[] = {c.left, c.centre, c.right};
    for (int s = 0; s < xlsHeaderFooter::kSections; ++s) {
      const std::u16string text = xlsHeaderFooter::plainText(sections[s]);
      EXPECT_EQ(std::string(text.begin(), text.end()), wanted[s]) << c.code << " section " << s;
    }
  }
  // Without a date of the caller's, "&D" reads the host's clock, whose
  // months count from 0.
  const BClock clock{nullptr, [](int* y, int* mo, int* d, int* wd, int* h, int* mi, int* se) {
                       *y = 2027, *mo = 0, *d = 1, *wd = 5, *h = 9, *mi = 5, *se = 0;
                       return true;
                     }};
  BSetClock(&clock);
  fields.date = KrString();
  std::vector<xlsHeaderFooter::Line> sections[xlsHeaderFooter::kSections];
  xlsHeaderFooter::parse(KrString("&D"), fields, sections);
  BSetClock(nullptr);
  EXPECT_EQ(xlsHeaderFooter::plainText(sections[xlsHeaderFooter::kCentre]), u"1/1/2027");
}

// A workbook printed whole numbers its pages through the run: a sheet whose
// first page number is automatic goes on from the sheet before it, one that
// gives its own starts there; "&N" is the number of the run's last page.
TEST_F(SheetPrintTest, PageNumbersRunOnThroughTheWorkbooksSheets) {
  const std::string footer =
      "<headerFooter><oddFooter>&amp;CPage &amp;P of &amp;N</oddFooter></headerFooter>";
  const std::string one = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c></row>";
  const std::string far = "<row r=\"90\"><c r=\"A90\" t=\"inlineStr\"><is><t>y</t></is></c></row>";
  XlsxFixture f;
  f.workbook +=
      "<sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\"/><sheet name=\"Three\" sheetId=\"3\" "
      "r:id=\"rId3\"/>"
      "<sheet name=\"Four\" sheetId=\"4\" r:id=\"rId4\"/>";
  f.sheets = {"<sheetData>" + one + far + "</sheetData><pageSetup paperSize=\"9\"/>" + footer,
              "<sheetData>" + one + "</sheetData><pageSetup paperSize=\"9\"/>" + footer,
              "<sheetData>" + one +
                  "</sheetData><pageSetup paperSize=\"9\" firstPageNumber=\"7\" "
                  "useFirstPageNumber=\"1\"/>" +
                  footer,
              "<sheetData>" + one + "</sheetData><pageSetup paperSize=\"9\"/>" + footer};
  xlsBook* book = open(temp("numbers.xlsx", f.build()));
  ASSERT_NE(book, nullptr);
  xlsPrintHelper helper;
  // Each page's footer as the export device receives it.
  RecordingExportScope scope;
  auto footers = [&](const xlsPrintRequest& request) {
    std::vector<std::string> out;
    const int32_t pages = helper.buildPageList(book, request);
    for (int32_t i = 0; i < pages; ++i) {
      int32_t w = 0, h = 0;
      KrRasterDevice device;
      if (!helper.pageSize(i, &w, &h) || !device.setSize(w, h) ||
          !device.beginDocument("", nullptr, 1) || !device.beginPage(w, h))
        return out;
      KrRecordingExportLog::get().calls.clear();
      helper.paintPage(book, i, &device, 0, 0);
      std::string text;
      for (const std::string& c : KrRecordingExportLog::get().calls) {
        const size_t at = c.find("Page ");
        if (c.rfind("text ", 0) == 0 && at != std::string::npos) text = c.substr(at);
      }
      out.push_back(text);
      device.endPage();
      device.endDocument(0);
    }
    return out;
  };
  xlsPrintRequest request;
  request.options = kPrintAllSheets;
  EXPECT_EQ(footers(request), (std::vector<std::string>{"Page 1 of 8", "Page 2 of 8", "Page 3 of 8",
                                                        "Page 7 of 8", "Page 8 of 8"}));
  // A sheet printed alone numbers from its own start.
  request.options = kPrintActiveSheet;
  request.activePage = 2;
  EXPECT_EQ(footers(request), (std::vector<std::string>{"Page 1 of 1"}));
}

// A sheet printed at a scale hands the export its fonts at their exact
// size (11 points at 50 % are 5.5, where the whole 6 points of the page's
// pixels set each word wider than its place and ran the words together);
// at 100 % the whole size is the exact one.
TEST_F(SheetPrintTest, ScaledPagesSetTheirTextAtTheFontsExactSize) {
  RecordingExportScope scope;
  for (const int32_t scale : {50, 100, 73}) {
    SCOPED_TRACE(scale);
    XlsxFixture f;
    f.styles =
        "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Arial\"/></font></fonts>"
        "<cellXfs count=\"1\"><xf/></cellXfs>";
    f.sheets = {
        "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Recipient ID</t></is></c></row>"
        "</sheetData><pageSetup paperSize=\"9\" scale=\"" +
        std::to_string(scale) + "\"/>"};
    xlsBook* book = open(temp("scaled.xlsx", f.build()));
    ASSERT_NE(book, nullptr);
    xlsPrintHelper helper;
    xlsPrintRequest request;
    request.dpi = 72;
    ASSERT_EQ(helper.buildPageList(book, request), 1);
    int32_t w = 0, h = 0;
    ASSERT_TRUE(helper.pageSize(0, &w, &h));
    KrRasterDevice device;
    ASSERT_TRUE(device.setSize(w, h));
    ASSERT_TRUE(device.beginDocument("", nullptr, 1));
    ASSERT_TRUE(device.beginPage(w, h));
    KrRecordingExportLog::get().calls.clear();
    ASSERT_TRUE(helper.paintPage(book, 0, &device, 0, 0));
    // The state in force when the cell's text went out.
    std::string state;
    for (const std::string& c : KrRecordingExportLog::get().calls) {
      if (c.rfind("fontstate ", 0) == 0) state = c;
      if (c.find("Recipient") != std::string::npos) break;
    }
    const int64_t exact = std::llround(220.0 * 72 * scale / 1440.0 / 100.0 * 1024);
    const int32_t whole = static_cast<int32_t>(std::lround(220.0 * 72 * scale / 1440.0 / 100.0));
    EXPECT_EQ(state, "fontstate " + std::to_string(whole) +
                         (exact == int64_t{whole} * 1024 ? std::string()
                                                         : " exact " + std::to_string(exact)));
    device.endPage();
    device.endDocument(0);
    CloseSheetFrame();
  }
}

// A header's "&K" colour, six hex digits or a theme colour with a tint,
// and its "&nn" size hold for the runs after them (the colour was passed
// over and the runs printed black).
TEST_F(SheetPrintTest, HeaderColoursAndSizesHoldForTheirRuns) {
  xlsHeaderFooter::Fields fields;
  std::vector<xlsHeaderFooter::Line> sections[xlsHeaderFooter::kSections];
  xlsHeaderFooter::parse(KrString("&C&7&K00B050small green &K04-025dark accent&K05+050 light"), fields, sections);
  ASSERT_EQ(sections[xlsHeaderFooter::kCentre].size(), 1u);
  const xlsHeaderFooter::Line& runs = sections[xlsHeaderFooter::kCentre][0];
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].points, 7);
  EXPECT_EQ(runs[0].rgb, 0x00B050);
  EXPECT_EQ(runs[1].theme, 4);
  EXPECT_EQ(runs[1].tint, -25);
  EXPECT_EQ(runs[1].points, 7);
  EXPECT_EQ(runs[2].theme, 5);
  EXPECT_EQ(runs[2].tint, 50);
  // Printed, the first run is green.
  XlsxFixture f;
  f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData><headerFooter><oddHeader>"
              "&amp;C&amp;20&amp;KFF0000RED</oddHeader></headerFooter>"};
  xlsBook* book = nullptr;
  xlsPrintHelper helper;
  KrDib page;
  const xlsPrintGeometry* g = printOnlyPage(f, "colour.xlsx", &book, &helper, &page);
  ASSERT_NE(g, nullptr);
  int32_t w = 0, h = 0;
  page.size(&w, &h);
  int32_t red = 0;
  for (int32_t y = 0; y < g->top; ++y) {
    const auto* row = reinterpret_cast<const uint16_t*>(page.bits() + static_cast<size_t>(y) * page.bytesPerLine(8));
    for (int32_t x = 0; x < w; ++x) red += (row[x] >> 11) > 24 && ((row[x] >> 5) & 63) < 16 && (row[x] & 31) < 8;
  }
  EXPECT_GT(red, 40);
}

// Headers and footers stand where the reference suite prints them: the top
// of the header's line (its face's ascent above the baseline) at the header
// margin, the bottom of the footer's line at the footer margin, in the
// fonts and sizes their codes name. The lines stood some pixels low (the
// drawing's own line box, not the face's), and XLS sheets took the default
// half-inch margins whatever their SETUP record held (0.5 inch off on
// 3dFormulas.xls). The rows are the first and last rows of ink at 96 dpi
// on page 1, as LibreOffice prints them, within two pixels (the faces'
// ascents are rounded to whole pixels here).
TEST_F(SheetPrintTest, HeadersAndFootersStandInTheirMargins) {
  static const struct {
    const char* file;
    double headerInches, footerInches;
    int32_t headerInk, footerInk;
  } kCases[] = {
      {"xlsx/headerFooterTest.xlsx", 0.5, 0.5, 49, 1006},  // Calibri 12
      {"xls/60284.xls", 0.5, 0.5, 50, 744},                // Arial 10, landscape
      {"xls/3dFormulas.xls", 1.0, 1.0, 98, 1025},          // the SETUP record's margins
      {"xls/SharedFormulaTest.xls", 0.7874, 0.7874, 79, 1041},  // Times New Roman 12 by its codes
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    xlsBook* book = open(KrCorpusDir() + "/" + c.file);
    ASSERT_NE(book, nullptr);
    const xlsPageSetup* setup = book->getSheet(book->getVisibleAt(0))->getPageSetup();
    EXPECT_NEAR(setup->m_dHeader, c.headerInches * 1440, 2);
    EXPECT_NEAR(setup->m_dFooter, c.footerInches * 1440, 2);
    xlsPrintHelper helper;
    xlsPrintRequest request;
    request.options = kPrintAllSheets;
    ASSERT_GT(helper.buildPageList(book, request), 0);
    int32_t w = 0, h = 0;
    ASSERT_TRUE(helper.pageSize(0, &w, &h));
    const xlsPrintGeometry* g = helper.geometryOf(0);
    KrDib page;
    ASSERT_TRUE(page.create(w, h, 16));
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&page));
    ASSERT_TRUE(helper.paintPage(book, 0, &painter, 0, 0));
    int32_t first = -1, last = -1;
    for (int32_t y = 0; y < g->top; ++y) {
      if (DarkPixels(page, 0, y, w, y + 1) > 0) {
        first = y;
        break;
      }
    }
    for (int32_t y = h - 2; y > h - g->bottom; --y) {
      if (DarkPixels(page, 0, y, w, y + 1) > 0) {
        last = y;
        break;
      }
    }
    EXPECT_NEAR(first, c.headerInk, 2);
    EXPECT_NEAR(last, c.footerInk, 2);
    CloseSheetFrame();
  }
}

TEST_F(SheetPrintTest, PrintNameReferencesGiveRanges) {
  static const struct {
    const char* text;
    std::vector<xlsRange> ranges;
  } kCases[] = {
      {"Sheet1!$A$1:$C$9", {xlsRange(0, 0, 8, 2)}},
      {"'My, sheet'!$1:$2,'My, sheet'!$A:$B", {xlsRange(0, 0, 1, 16383), xlsRange(0, 0, 1048575, 1)}},
      {"$D$4", {xlsRange(3, 3, 3, 3)}},
      {"Sheet1!$C$9:$A$1", {xlsRange(0, 0, 8, 2)}},
      {"#REF!", {}},
      {"Sheet1!$A$1:$XFE$2", {}},
      {"", {}},
  };
  for (const auto& c : kCases) {
    const std::vector<xlsRange> got = xlsPrintHelper::parseReferenceList(c.text);
    ASSERT_EQ(got.size(), c.ranges.size()) << c.text;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].row1, c.ranges[i].row1) << c.text;
      EXPECT_EQ(got[i].col1, c.ranges[i].col1) << c.text;
      EXPECT_EQ(got[i].row2, c.ranges[i].row2) << c.text;
      EXPECT_EQ(got[i].col2, c.ranges[i].col2) << c.text;
    }
  }
}

// What serves the screen stays off printed pages: a page prints the same
// as without it. Pages printed a running filter's buttons over the header
// cells, and the XLS objects whose print bit is clear (the combo boxes of
// an XLS autofilter, 139 over ContinueRecordProblem.xls's header row), in
// the host's pixel size whatever the page's scale; the PDF export alone
// left the objects out.
TEST_F(SheetPrintTest, PrintedPagesLeaveOutWhatServesTheScreen) {
  const std::string cells =
      "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>alpha</t></is></c><c r=\"B1\" t=\"inlineStr\">"
      "<is><t>beta</t></is></c><c r=\"C1\" t=\"inlineStr\"><is><t>gamma</t></is></c></row><row r=\"2\"><c r=\"A2\">"
      "<v>1</v></c><c r=\"B2\"><v>2</v></c><c r=\"C2\"><v>3</v></c></row></sheetData>";
  XlsxFixture plain, filtered;
  plain.sheets = {cells};
  filtered.sheets = {cells + "<autoFilter ref=\"A1:C2\"/>"};
  const std::string corpus = KrCorpusDir() + "/xls/ContinueRecordProblem.xls";
  static const struct {
    const char* name;
    bool objects;  // the second page hides the objects kept out of prints; else it has no filter
  } kCases[] = {{"filter buttons", false}, {"objects kept out of prints", true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    KrDib pages[2];
    for (int pass = 0; pass < 2; ++pass) {
      const std::string path = c.objects ? corpus : pass == 0 ? temp("filtered.xlsx", filtered.build())
                                                              : temp("plain.xlsx", plain.build());
      xlsBook* book = open(path);
      ASSERT_NE(book, nullptr);
      xlsSheet* sheet = book->getSheet(book->getVisibleAt(0));
      if (c.objects) {
        int32_t kept = 0;
        const xlsSheetObjList* objects = sheet->peekObjects();
        for (int32_t i = 0; objects != nullptr && i < objects->count(); ++i) {
          xlsSheetObj* o = objects->at(i);
          if (o->printsWithSheet != 0) continue;
          ++kept;
          if (pass == 1) o->visible = 0;
        }
        EXPECT_EQ(kept, 139);
      } else {
        const xlsAutoFilter* filter = sheet->getAutoFilter();
        EXPECT_EQ(filter != nullptr && filter->isRunning(), pass == 0);
      }
      xlsPrintHelper helper;
      xlsPrintRequest request;
      request.options = kPrintAllSheets;
      ASSERT_GT(helper.buildPageList(book, request), 0);
      int32_t w = 0, h = 0;
      ASSERT_TRUE(helper.pageSize(0, &w, &h));
      ASSERT_TRUE(pages[pass].create(w, h, 16));
      KrPainter painter;
      ASSERT_TRUE(painter.begin(&pages[pass]));
      ASSERT_TRUE(helper.paintPage(book, 0, &painter, 0, 0));
      CloseSheetFrame();
    }
    ASSERT_EQ(pages[0].imageSize(), pages[1].imageSize());
    int32_t w = 0, h = 0;
    pages[1].size(&w, &h);
    EXPECT_GT(DarkPixels(pages[1], 0, 0, w, h), 0);
    EXPECT_EQ(std::memcmp(pages[0].bits(), pages[1].bits(), static_cast<size_t>(pages[0].imageSize())), 0);
  }
}

// A page prints what a blank cell's format draws on it: a fill, or a frame
// where the format has no fill (such pages were left out, though the fill or
// frame took the print range up to them). The fill a cell takes from a
// column record across the whole grid is the sheet's background and prints
// no page, though it keeps its place in the print range.
TEST_F(SheetPrintTest, APageOfOnlyFilledOrFramedCellsPrints) {
  static const struct {
    const char* name;
    const char* t1;    // the cell at T1, on the second band of columns
    const char* cols;  // column records
    int32_t pages;
    int32_t lastCol;  // of the print range
  } kCases[] = {
      {"a value", "<c r=\"T1\"><v>2</v></c>", "", 2, 19},
      {"a filled cell", "<c r=\"T1\" s=\"1\"/>", "", 2, 19},
      {"a framed cell", "<c r=\"T1\" s=\"2\"/>", "", 2, 19},
      {"a format that draws nothing", "<c r=\"T1\" s=\"4\"/>", "", 1, 0},
      {"the fill of columns across the grid", "<c r=\"T1\" s=\"3\"/>",
       "<cols><col min=\"1\" max=\"16384\" width=\"9\" style=\"3\"/></cols>", 1, 19},
      {"a filled cell in filled columns across the grid", "<c r=\"T1\" s=\"1\"/>",
       "<cols><col min=\"1\" max=\"16384\" width=\"9\" style=\"3\"/></cols>", 2, 19},
      {"a framed cell in columns across the grid", "<c r=\"T1\" s=\"2\"/>",
       "<cols><col min=\"1\" max=\"16384\" width=\"9\" style=\"3\"/></cols>", 2, 19},
      {"the fill of columns short of the grid's end", "<c r=\"T1\" s=\"3\"/>",
       "<cols><col min=\"1\" max=\"16000\" width=\"9\" style=\"3\"/></cols>", 2, 19},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    XlsxFixture f;
    f.styles =
        "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Arial\"/></font></fonts>"
        "<fills count=\"4\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
        "patternType=\"gray125\"/></fill><fill><patternFill patternType=\"solid\"><fgColor "
        "rgb=\"FFFFFF00\"/>"
        "</patternFill></fill><fill><patternFill patternType=\"solid\"><fgColor rgb=\"FF00FFFF\"/>"
        "</patternFill></fill></fills><borders count=\"2\"><border/><border><left "
        "style=\"thin\"><color "
        "rgb=\"FF000000\"/></left></border></borders><cellXfs count=\"5\"><xf/><xf fillId=\"2\" "
        "applyFill=\"1\"/><xf borderId=\"1\" applyBorder=\"1\"/><xf fillId=\"3\" "
        "applyFill=\"1\"/><xf "
        "applyAlignment=\"1\"><alignment horizontal=\"center\"/></xf></cellXfs>";
    f.sheets = {std::string("<sheetFormatPr defaultRowHeight=\"15\"/>") + c.cols +
                "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c>" + c.t1 +
                "</row></sheetData><pageSetup paperSize=\"9\"/>"};
    xlsBook* book = open(temp("filled.xlsx", f.build()));
    ASSERT_NE(book, nullptr);
    xlsPrintHelper helper;
    xlsPrintRequest request;
    request.options = kPrintAllSheets;
    EXPECT_EQ(helper.buildPageList(book, request), c.pages);
    ASSERT_NE(helper.geometryOf(0), nullptr);
    EXPECT_EQ(helper.geometryOf(0)->area.col2, c.lastCol);
    // The page that prints is the one holding T1.
    if (c.pages == 2) {
      ASSERT_NE(helper.getPageInfo(1), nullptr);
      EXPECT_LE(helper.getPageInfo(1)->curcol, 19);
      EXPECT_GE(helper.getPageInfo(1)->curmaxcol, 19);
    }
    CloseSheetFrame();
  }
}

// A page with nothing on it is not printed, wherever it falls: numbers in
// A1 and T1 print on the pages of columns A-I and S-T, not on J-R between.
// Only the empty pages after the last were left out.
TEST_F(SheetPrintTest, EmptyPagesBetweenOthersAreLeftOut) {
  XlsxFixture f;
  f.sheets = {"<sheetFormatPr defaultRowHeight=\"15\"/><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c>"
              "<c r=\"T1\"><v>2</v></c></row></sheetData><pageSetup paperSize=\"9\"/>"};
  xlsBook* book = open(temp("gaps.xlsx", f.build()));
  ASSERT_NE(book, nullptr);
  xlsPrintHelper helper;
  xlsPrintRequest request;
  request.options = kPrintAllSheets;
  ASSERT_EQ(helper.buildPageList(book, request), 2);
  EXPECT_EQ(helper.getPageInfo(0)->curcol, 0);
  EXPECT_EQ(helper.getPageInfo(1)->curcol, 18);
}

// A later sheet whose values all stand in hidden rows or columns puts
// nothing on paper and prints no page; the run's first page stays.
TEST_F(SheetPrintTest, HiddenValuesGiveALaterSheetNoPage) {
  const std::string one = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>one</t></is></c></row>";
  const std::string far = "<row r=\"3\"><c r=\"B3\" t=\"inlineStr\"><is><t>far</t></is></c></row>";
  struct Case {
    const char* what;
    std::string sheet;
    std::vector<int32_t> pages;  // per visible sheet
  };
  const Case cases[] = {
      {"shown value", "<sheetData>" + one + "</sheetData>", {1, 1, 1}},
      {"hidden column",
       "<cols><col min=\"1\" max=\"1\" width=\"9\" hidden=\"1\"/></cols><sheetData>" + one +
           "</sheetData>",
       {1, 0, 1}},
      {"zero-width column",
       "<cols><col min=\"1\" max=\"1\" width=\"0\" customWidth=\"1\"/></cols><sheetData>" + one +
           "</sheetData>",
       {1, 0, 1}},
      {"hidden row",
       "<sheetData><row r=\"1\" hidden=\"1\"><c r=\"A1\" "
       "t=\"inlineStr\"><is><t>one</t></is></c></row>"
       "</sheetData>",
       {1, 0, 1}},
      {"zero-height row",
       "<sheetData><row r=\"1\" ht=\"0\" customHeight=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>one"
       "</t></is></c></row></sheetData>",
       {1, 0, 1}},
      {"merged area in hidden rows",
       "<sheetData><row r=\"2\" hidden=\"1\"/><row r=\"3\" hidden=\"1\"/></sheetData>"
       "<mergeCells count=\"1\"><mergeCell ref=\"A2:C3\"/></mergeCells>",
       {1, 0, 1}},
      {"hidden value beside a shown one",
       "<cols><col min=\"1\" max=\"1\" width=\"9\" hidden=\"1\"/></cols><sheetData>" + one + far +
           "</sheetData>",
       {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XlsxFixture f;
    f.workbook +=
        "<sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\"/><sheet name=\"Three\" sheetId=\"3\" "
        "r:id=\"rId3\"/>";
    f.sheets = {"<sheetData>" + one + "</sheetData>", c.sheet,
                "<sheetData>" + one + "</sheetData>"};
    xlsBook* book = open(temp("hidden.xlsx", f.build()));
    ASSERT_NE(book, nullptr);
    xlsPrintHelper helper;
    EXPECT_EQ(Join(pagesPerSheet(helper, book)), Join(c.pages));
    CloseSheetFrame();
  }
  // A sheet holding only a shape prints it, unless the shape stays off paper.
  for (const char* data : {"<xdr:clientData/>", "<xdr:clientData fPrintsWithSheet=\"0\"/>"}) {
    SCOPED_TRACE(data);
    XlsxFixture f;
    f.workbook += "<sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\"/>";
    f.sheets = {"<sheetData>" + one + "</sheetData>",
                "<sheetData/><drawing "
                "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                "r:id=\"rD\"/>"};
    f.parts = {
        {"xl/worksheets/_rels/sheet2.xml.rels",
         std::string("<Relationships><Relationship Id=\"rD\" Type=\"") + kRel +
             "drawing\" Target=\"../drawings/drawing1.xml\"/></Relationships>"},
        {"xl/drawings/drawing1.xml",
         std::string(
             "<xdr:wsDr "
             "xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
             "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><xdr:twoCellAnchor>"
             "<xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</"
             "xdr:row><xdr:rowOff>0"
             "</xdr:rowOff></xdr:from><xdr:to><xdr:col>3</xdr:col><xdr:colOff>0</"
             "xdr:colOff><xdr:row>4"
             "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to><xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"2\" "
             "name=\"R\"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr><a:prstGeom "
             "prst=\"rect\"/><a:solidFill>"
             "<a:srgbClr val=\"FF0000\"/></a:solidFill></xdr:spPr></xdr:sp>") +
             data + "</xdr:twoCellAnchor></xdr:wsDr>"},
    };
    xlsBook* book = open(temp("shape.xlsx", f.build()));
    ASSERT_NE(book, nullptr);
    xlsPrintHelper helper;
    EXPECT_EQ(Join(pagesPerSheet(helper, book)), std::strlen(data) < 20 ? "1,1" : "1,0");
    CloseSheetFrame();
  }
  // The first sheet's page is the run's first: it stays though it is empty.
  XlsxFixture f;
  f.workbook += "<sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\"/>";
  f.sheets = {"<cols><col min=\"1\" max=\"1\" width=\"9\" hidden=\"1\"/></cols><sheetData>" + one +
                  "</sheetData>",
              "<sheetData>" + one + "</sheetData>"};
  xlsBook* book = open(temp("hidden-first.xlsx", f.build()));
  ASSERT_NE(book, nullptr);
  xlsPrintHelper helper;
  EXPECT_EQ(Join(pagesPerSheet(helper, book)), "1,1");
}

TEST_F(SheetPrintTest, TextRunsOnAcrossPageEdgesAndNumbersDoNot) {
  // A1 holds a text far wider than a page of nine columns; A3 a number too
  // wide for its column; a cell in T1 widens the printed area to two bands;
  // the merged area G5:K5 crosses the first page's edge with a centred text.
  std::string text;
  for (int i = 0; i < 30; ++i) text += "spilling text ";
  XlsxFixture f;
  f.styles = "<cellXfs count=\"2\"><xf/><xf applyAlignment=\"1\"><alignment horizontal=\"center\"/></xf></cellXfs>";
  f.sheets = {"<sheetFormatPr defaultRowHeight=\"15\"/><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" +
              text + "</t></is></c><c r=\"T1\"><v>1</v></c></row><row r=\"3\"><c r=\"A3\"><v>1.2345678901234567E+29</v>"
              "</c></row><row r=\"5\"><c r=\"G5\" s=\"1\" t=\"inlineStr\"><is><t>a merged text across the edge</t></is>"
              "</c></row></sheetData><mergeCells count=\"1\"><mergeCell ref=\"G5:K5\"/></mergeCells>"};
  xlsBook* book = open(temp("spill.xlsx", f.build()));
  ASSERT_NE(book, nullptr);
  xlsPrintHelper helper;
  xlsPrintRequest request;
  request.options = kPrintAllSheets;
  ASSERT_EQ(helper.buildPageList(book, request), 3);  // columns A-I, J-R, S-T
  const xlsPrintGeometry* g = helper.geometryOf(1);
  int32_t w = 0, h = 0;
  ASSERT_TRUE(helper.pageSize(1, &w, &h));
  KrDib pages[3];
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(pages[i].create(w, h, 16));
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&pages[i]));
    ASSERT_TRUE(helper.paintPage(book, i, &painter, 0, 0));
  }
  const int32_t rowTop = g->top, rowBottom = g->top + 20;
  // The second page's first row shows the text that began on the first,
  // and the third page's its end in S1, eighteen columns on: the text was
  // looked for at most sixteen columns and one page back.
  EXPECT_GT(DarkPixels(pages[1], g->left, rowTop, w - g->right, rowBottom), 100);
  EXPECT_GT(DarkPixels(pages[2], g->left, rowTop, g->left + 56, rowBottom), 20);
  // The merged area's text shows on both pages it crosses.
  const int32_t row5 = g->top + 80;
  EXPECT_GT(DarkPixels(pages[0], g->left + 6 * 64, row5, w - g->right, row5 + 20), 20);
  EXPECT_GT(DarkPixels(pages[1], g->left, row5, g->left + 2 * 64, row5 + 20), 20);
  // Nothing is drawn in the margins.
  EXPECT_EQ(DarkPixels(pages[1], 0, rowTop, g->left - 1, rowBottom), 0);
  EXPECT_EQ(DarkPixels(pages[0], w - g->right + 2, rowTop, w, rowBottom), 0);
  // The number stays in its cell (shortened or "###"): column B of row 3 is blank.
  const int32_t row3 = g->top + 40;
  EXPECT_GT(DarkPixels(pages[0], g->left, row3, g->left + 72, row3 + 20), 0);
  EXPECT_EQ(DarkPixels(pages[0], g->left + 74, row3 + 2, g->left + 144, row3 + 18), 0);
}

// The second page starts at column J; the merged area H2:I3 ends on the
// first, its covered I3 carrying a thick black right side, and J3 a thin
// pale left one. The text of A1 runs on onto the second page, so that page
// is laid from column A. Beside a merged area the weaker side is the
// area's to draw, but a page's first column keeps its side: J3's edge
// shows the stronger line, I3's, on the second page.
TEST_F(SheetPrintTest, APagesFirstColumnKeepsItsSideBesideAMergedAreaOnThePageBefore) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "spilling text ";
  XlsxFixture f;
  f.styles =
      "<borders count=\"3\"><border/><border><right style=\"thick\"><color rgb=\"FF000000\"/></right></border>"
      "<border><left style=\"thin\"><color rgb=\"FFC0C0FF\"/></left></border></borders>"
      "<cellXfs count=\"3\"><xf/><xf borderId=\"1\" applyBorder=\"1\"/><xf borderId=\"2\" applyBorder=\"1\"/>"
      "</cellXfs>";
  f.sheets = {"<sheetFormatPr defaultRowHeight=\"15\"/><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" +
              text + "</t></is></c><c r=\"T1\"><v>1</v></c></row><row r=\"2\"><c r=\"H2\" t=\"inlineStr\"><is>"
              "<t>m</t></is></c></row><row r=\"3\"><c r=\"I3\" s=\"1\"/><c r=\"J3\" s=\"2\"/></row></sheetData>"
              "<mergeCells count=\"1\"><mergeCell ref=\"H2:I3\"/></mergeCells>"};
  xlsBook* book = open(temp("page-edge-merged.xlsx", f.build()));
  ASSERT_NE(book, nullptr);
  xlsPrintHelper helper;
  xlsPrintRequest request;
  request.options = kPrintAllSheets;
  ASSERT_EQ(helper.buildPageList(book, request), 3);  // columns A-I, J-R, S-T
  ASSERT_EQ(helper.getPageInfo(1)->curcol, 9);
  const xlsPrintGeometry* g = helper.geometryOf(1);
  int32_t w = 0, h = 0;
  ASSERT_TRUE(helper.pageSize(1, &w, &h));
  KrDib page;
  ASSERT_TRUE(page.create(w, h, 16));
  KrPainter painter;
  ASSERT_TRUE(painter.begin(&page));
  ASSERT_TRUE(helper.paintPage(book, 1, &painter, 0, 0));
  // Row 3 of the page: the thick line along its left edge, on the pixels
  // before the first column (the page keeps them) and its first.
  const int32_t row3 = g->top + 40;
  EXPECT_GT(DarkPixels(page, g->left - 2, row3 + 3, g->left + 1, row3 + 17), 10);
}

TEST_F(SheetPrintTest, HeaderAndContentsBitmapsShowTheScrollPosition) {
  // Rows 1 and 3 hold text across A-F, row 2 is empty; the window freezes
  // the first column.
  std::string cells[2];
  for (int i = 0; i < 2; ++i) {
    const std::string r = std::to_string(i * 2 + 1);
    for (char c = 'A'; c <= 'F'; ++c) cells[i] += std::string("<c r=\"") + c + r + "\" t=\"inlineStr\"><is><t>WWWW</t></is></c>";
  }
  XlsxFixture f;
  f.sheets = {"<sheetViews><sheetView workbookViewId=\"0\"><pane xSplit=\"1\" topLeftCell=\"B1\" activePane=\"topRight\" "
              "state=\"frozen\"/></sheetView></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/><sheetData><row r=\"1\">" +
              cells[0] + "</row><row r=\"3\">" + cells[1] + "</row></sheetData>"};
  xlsBook* book = open(temp("scroll.xlsx", f.build()));
  ASSERT_NE(book, nullptr);
  xlsPrintHelper helper;
  auto top = [](const uint8_t* bits, int32_t w, int32_t y0, int32_t y1, int32_t x0, int32_t x1) {
    int32_t n = 0;
    for (int32_t y = y0; y < y1; ++y) {
      const auto* row = reinterpret_cast<const uint16_t*>(bits + static_cast<size_t>(y) * ((w * 2 + 3) / 4 * 4));
      for (int32_t x = x0; x < x1; ++x) n += ((row[x] >> 11) << 3) < 100 ? 1 : 0;
    }
    return n;
  };
  // The cells at scroll 0: row 1 on top; at 20 px (one row of 15 pt at
  // 96 dpi) the empty row 2 is on top and row 3 below it.
  const uint8_t* at0 = helper.contentsBitmap(book, 0, 96, 10000, nullptr, 0, 0, 300, 60);
  ASSERT_NE(at0, nullptr);
  EXPECT_GT(top(at0, 300, 2, 18, 0, 300), 20);
  const uint8_t* at20 = helper.contentsBitmap(book, 0, 96, 10000, nullptr, 0, 20, 300, 60);
  ASSERT_NE(at20, nullptr);
  EXPECT_EQ(top(at20, 300, 2, 18, 0, 300), 0);
  EXPECT_GT(top(at20, 300, 22, 38, 0, 300), 20);
  // The row strip: its width is the band's and the frozen column's plus 1
  // (the caller's width is replaced), its height the caller's.
  int32_t w = 999, h = 60;
  ASSERT_NE(helper.headerBitmap(book, 0, 96, 10000, 0, 0, &w, &h, true), nullptr);
  EXPECT_EQ(h, 60);
  const int64_t band = (xlsPainter::headingBandWidthTwips(book->getSheet(0), xlsRange(0, 0, 9, 0)) * 96 + 720) / 1440;
  EXPECT_EQ(w, band + xlsPrintHelper::printedWidth(book, book->getSheet(0), 0, 0, 96, 10000) + 1);
  // The column strip: the band's height plus 1 (no frozen rows).
  w = 300;
  h = 999;
  ASSERT_NE(helper.headerBitmap(book, 0, 96, 10000, 0, 0, &w, &h, false), nullptr);
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, (xlsPainter::headingBandHeightTwips(book->getSheet(0)) * 96 + 720) / 1440 + 1);
  // Sizes the host cannot mean give no picture.
  EXPECT_EQ(helper.contentsBitmap(book, 0, 96, 10000, nullptr, 0, 0, 0, 10), nullptr);
  EXPECT_EQ(helper.contentsBitmap(book, 0, 96, 10000, nullptr, 0, 0, 20000, 10), nullptr);
  EXPECT_EQ(helper.contentsBitmap(book, 7, 96, 10000, nullptr, 0, 0, 10, 10), nullptr);
}

// The paper codes of turned sheets (75 to 78: Letter, A3, A4 and A5 turned a
// quarter) keep the shape they give: LibreOffice writes a chart sheet as A4
// turned and landscape, an upright page, which printed across on A4.
TEST_F(SheetPrintTest, TurnedPaperCodesKeepTheirShape) {
  xlsBook* book = open(KR_XLS_FIXTURES "/pie_chart_sheet.xls");
  ASSERT_NE(book, nullptr);
  const xlsPageSetup* setup = book->getSheet(0)->getPageSetup();
  EXPECT_EQ(setup->m_nPaper, 9);
  EXPECT_EQ(setup->m_bLandscape, 0);
  xlsPrintHelper helper;
  pagesPerSheet(helper, book);
  ASSERT_GT(helper.count(), 0);
  EXPECT_EQ(helper.geometryOf(0)->sheetIndex, 0);
  EXPECT_LT(helper.geometryOf(0)->paperWidth, helper.geometryOf(0)->paperHeight);

  static const struct {
    const char* setup;
    int16_t paper;
    uint8_t landscape;
  } kCases[] = {
      {"<pageSetup paperSize=\"77\" orientation=\"landscape\"/>", 9, 0},
      {"<pageSetup paperSize=\"75\" orientation=\"portrait\"/>", 1, 1},
      {"<pageSetup paperSize=\"76\"/>", 8, 1},
      {"<pageSetup paperSize=\"9\" orientation=\"landscape\"/>", 9, 1},
      {"<pageSetup paperSize=\"79\" orientation=\"landscape\"/>", 79, 1},
  };
  int n = 0;
  for (const auto& c : kCases) {
    XlsxFixture f;
    f.sheets = {std::string("<sheetData/>") + c.setup};
    xlsBook* x = open(temp("turned" + std::to_string(n++) + ".xlsx", f.build()));
    ASSERT_NE(x, nullptr) << c.setup;
    const xlsPageSetup* s = x->getSheet(0)->getPageSetup();
    EXPECT_EQ(s->m_nPaper, c.paper) << c.setup;
    EXPECT_EQ(s->m_bLandscape, c.landscape) << c.setup;
  }
}

TEST_F(SheetPrintTest, XlsxPageSetupIsRead) {
  struct Read {
    uint8_t landscape, fit, acrossFirst, autoFirst, grid, headings, centreH, centreV;
    int32_t scale, fitW, fitH, firstPage;
    std::vector<int32_t> rowBreaks, colBreaks;
    bool header;
  };
  static const struct {
    const char* xml;
    Read want;
  } kCases[] = {
      // Nothing said: portrait at 100 %, no grid, no header or footer.
      {"", {0, 0, 0, 1, 0, 0, 0, 0, 10000, 1, 1, 1, {}, {}, false}},
      {"<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr><sheetData/><printOptions gridLines=\"1\" headings=\"true\" "
       "horizontalCentered=\"1\" verticalCentered=\"0\"/><pageSetup orientation=\"landscape\" scale=\"55\" fitToWidth=\"2\" "
       "fitToHeight=\"0\" pageOrder=\"overThenDown\" firstPageNumber=\"7\" useFirstPageNumber=\"1\"/><headerFooter>"
       "<oddHeader>&amp;CTitle</oddHeader></headerFooter><rowBreaks><brk id=\"10\" man=\"1\"/><brk id=\"30\" "
       "man=\"true\"/><brk id=\"40\"/></rowBreaks><colBreaks><brk id=\"3\" man=\"1\"/></colBreaks>",
       {1, 1, 1, 0, 1, 1, 1, 0, 55, 2, 0, 7, {10, 30}, {3}, true}},
      // Out of range: the scale falls back to 100 %, a break past the grid is dropped.
      {"<sheetData/><pageSetup scale=\"5000\" fitToWidth=\"-3\"/><rowBreaks><brk id=\"2000000\" man=\"1\"/></rowBreaks>",
       {0, 0, 0, 1, 0, 0, 0, 0, 100, 0, 1, 1, {}, {}, false}},
  };
  int n = 0;
  for (const auto& c : kCases) {
    XlsxFixture f;
    f.sheets = {std::string(c.xml).find("sheetData") == std::string::npos ? std::string("<sheetData/>") + c.xml
                                                                             : std::string(c.xml)};
    xlsBook* book = open(temp("setup" + std::to_string(n++) + ".xlsx", f.build()));
    ASSERT_NE(book, nullptr) << c.xml;
    const xlsPageSetup* s = book->getSheet(0)->getPageSetup();
    EXPECT_EQ(s->m_bLandscape, c.want.landscape) << c.xml;
    EXPECT_EQ(s->m_bFitToPage, c.want.fit) << c.xml;
    EXPECT_EQ(s->m_bAcrossFirst, c.want.acrossFirst) << c.xml;
    EXPECT_EQ(s->m_bAutoFirstPage, c.want.autoFirst) << c.xml;
    EXPECT_EQ(s->m_bPrintGrid, c.want.grid) << c.xml;
    EXPECT_EQ(s->m_bPrintRowHeadings, c.want.headings) << c.xml;
    EXPECT_EQ(s->m_bCenterH, c.want.centreH) << c.xml;
    EXPECT_EQ(s->m_bCenterV, c.want.centreV) << c.xml;
    EXPECT_EQ(s->m_nScale, c.want.scale) << c.xml;
    EXPECT_EQ(s->m_nFitWidth, c.want.fitW) << c.xml;
    EXPECT_EQ(s->m_nFitHeight, c.want.fitH) << c.xml;
    EXPECT_EQ(s->m_nFirstPage, c.want.firstPage) << c.xml;
    EXPECT_EQ(s->m_aRowBreaks, c.want.rowBreaks) << c.xml;
    EXPECT_EQ(s->m_aColBreaks, c.want.colBreaks) << c.xml;
    EXPECT_EQ(s->m_sHeader.length() > 0, c.want.header) << c.xml;
    EXPECT_EQ(s->m_sFooter.length(), 0) << c.xml;
    CloseSheetFrame();
  }
}

TEST_F(SheetPrintTest, PrintedHeadingsShowOnThePageAndTakeItsRoom) {
  // Ten columns of text in row 1 that just fit a portrait page's width:
  // printed headings put the row numbers and column letters in bands
  // before the cells, so the same columns need a second page across.
  auto sheet = [](bool headings) {
    std::string row = "<row r=\"1\">";
    for (int c = 0; c < 10; ++c) {
      const std::string ref = std::string(1, static_cast<char>('A' + c)) + "1";
      row += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>W" + std::to_string(c) + "</t></is></c>";
    }
    row += "</row>";
    return "<sheetFormatPr defaultRowHeight=\"15\"/><cols><col min=\"1\" max=\"10\" width=\"9\" customWidth=\"1\"/>"
           "</cols><sheetData>" +
           row + "</sheetData>" + (headings ? "<printOptions headings=\"1\"/>" : "");
  };
  struct Page {
    int32_t count = 0, left = 0, top = 0, bandDark = 0, cellDark = 0, cornerTinted = 0;
  };
  auto print = [&](bool headings) {
    Page out;
    XlsxFixture f;
    f.sheets = {sheet(headings)};
    xlsBook* book = open(temp(headings ? "headings.xlsx" : "plain.xlsx", f.build()));
    EXPECT_NE(book, nullptr);
    if (book == nullptr) return out;
    xlsPrintHelper helper;
    xlsPrintRequest request;
    request.options = kPrintAllSheets;
    out.count = helper.buildPageList(book, request);
    const xlsPrintGeometry* g = helper.geometryOf(0);
    int32_t w = 0, h = 0;
    KrDib page;
    KrPainter painter;
    if (out.count < 1 || g == nullptr || !helper.pageSize(0, &w, &h) || !page.create(w, h, 16) ||
        !painter.begin(&page) || !helper.paintPage(book, 0, &painter, 0, 0)) {
      ADD_FAILURE() << "page not painted";
      return out;
    }
    out.left = g->left;
    out.top = g->top;
    // The first 20 pixels across and the first 18 down from the margins.
    out.bandDark = DarkPixels(page, g->left, g->top, g->left + 20, g->top + 18);
    // The cell text of A1 below a column band (18 to 40 pixels down).
    out.cellDark = DarkPixels(page, g->left, g->top + 18, w - g->right, g->top + 40);
    // Inside the corner box, clear of its edges: paper, not a grey band.
    for (int32_t y = g->top + 3; y < g->top + 12; ++y) {
      const auto* row = reinterpret_cast<const uint16_t*>(page.bits() + static_cast<size_t>(y) * page.bytesPerLine(8));
      for (int32_t x = g->left + 3; x < g->left + 16; ++x) out.cornerTinted += row[x] != 0xFFFF ? 1 : 0;
    }
    CloseSheetFrame();
    return out;
  };
  const Page plain = print(false), headed = print(true);
  ASSERT_EQ(plain.count, 1) << "the fixture's columns should fit one page without headings";
  EXPECT_EQ(headed.count, 2);
  // Without headings A1's text starts at the margin; with them the corner
  // and bands hold the labels and the row starts one band lower.
  EXPECT_GT(plain.bandDark, 0);
  EXPECT_EQ(plain.cellDark, 0);
  EXPECT_GT(headed.cellDark, 0);
  // Printed headings are labels and lines on the paper, without the
  // screen's grey bands.
  EXPECT_EQ(headed.cornerTinted, 0);
}

// A page after the first of a sheet with title rows (and one with title
// columns) keeps its printed headings: the numbers of the title rows and
// of the page's rows, the letters above, where the bands stood empty.
TEST_F(SheetPrintTest, PrintedHeadingsStayOnPagesWithTitles) {
  std::string rows;
  for (int r = 1; r <= 150; ++r) {
    const std::string n = std::to_string(r);
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>V" + n +
            "</t></is></c><c r=\"L" + n + "\" t=\"inlineStr\"><is><t>W" + n + "</t></is></c></row>";
  }
  const struct {
    const char* name;
    const char* titles;
    bool rows, cols;
  } kCases[] = {{"rows", "One!$1:$2", true, false},
                {"columns", "One!$A:$A", false, true},
                {"both", "One!$A:$A,One!$1:$2", true, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    XlsxFixture f;
    f.sheets = {"<sheetFormatPr defaultRowHeight=\"15\"/><sheetData>" + rows +
                "</sheetData><printOptions headings=\"1\"/>"};
    f.afterSheets =
        std::string("<definedNames><definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">") +
        c.titles + "</definedName></definedNames>";
    xlsBook* book = open(temp(std::string("titled-") + c.name + ".xlsx", f.build()));
    ASSERT_NE(book, nullptr);
    xlsPrintHelper helper;
    xlsPrintRequest request;
    request.options = kPrintAllSheets;
    const int32_t count = helper.buildPageList(book, request);
    // The first page that stands after the titles every way it has them.
    int32_t at = -1;
    for (int32_t i = 0; i < count && at < 0; ++i) {
      const SpInfo* p = helper.getPageInfo(i);
      if (p != nullptr && (!c.rows || p->currow > 1) && (!c.cols || p->curcol > 0)) at = i;
    }
    ASSERT_GT(at, 0);
    const xlsPrintGeometry* g = helper.geometryOf(at);
    int32_t w = 0, h = 0;
    KrDib page;
    KrPainter painter;
    ASSERT_TRUE(g != nullptr && helper.pageSize(at, &w, &h) && page.create(w, h, 16) &&
                painter.begin(&page));
    ASSERT_TRUE(helper.paintPage(book, at, &painter, 0, 0));
    // The row band's numbers down the left (below the letters), and the
    // letters across the top (right of the corner), inside the bands.
    EXPECT_GT(DarkPixels(page, g->left + 3, g->top + 20, g->left + 14, g->top + 300), 0);
    EXPECT_GT(DarkPixels(page, g->left + 30, g->top + 3, w - g->right, g->top + 12), 0);
    CloseSheetFrame();
  }
}

TEST_F(SheetPrintTest, PrintedPagesLeaveTheCommentMarksOut) {
  // The marks in the corners of commented cells help on screen: the
  // contents picture shows them, printed pages do not.
  xlsBook* book = open(KrCorpusDir() + "/xls/SimpleWithComments.xls");
  ASSERT_NE(book, nullptr);
  auto red = [](const uint8_t* bits, int32_t stride, int32_t w, int32_t h) {
    int32_t n = 0;
    for (int32_t y = 0; y < h; ++y) {
      const auto* row = reinterpret_cast<const uint16_t*>(bits + static_cast<size_t>(y) * stride);
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t r = (row[x] >> 11) << 3, g = ((row[x] >> 5) & 63) << 2, b = (row[x] & 31) << 3;
        n += r > 200 && g < 60 && b < 60 ? 1 : 0;
      }
    }
    return n;
  };
  xlsPrintHelper helper;
  const uint8_t* screen = helper.contentsBitmap(book, 0, 96, 10000, nullptr, 0, 0, 600, 300);
  ASSERT_NE(screen, nullptr);
  EXPECT_GT(red(screen, (600 * 2 + 3) / 4 * 4, 600, 300), 0);
  xlsPrintRequest request;
  ASSERT_GT(helper.buildPageList(book, request), 0);
  KrDib page;
  ASSERT_TRUE(paintFirstPage(book, &helper, &page));
  int32_t w = 0, h = 0;
  page.size(&w, &h);
  EXPECT_EQ(red(page.bits(), page.bytesPerLine(8), w, h), 0);
}

TEST_F(SheetPrintTest, PrintedGridLinesTakeThePalettesGrey) {
  // A sheet printing its grid: on the page the lines are the palette's
  // grey (slot 23, 0x808080), in the screen's contents picture the light
  // screen grey.
  XlsxFixture f;
  f.sheets = {"<sheetFormatPr defaultRowHeight=\"15\"/><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
              "<row r=\"3\"><c r=\"C3\"><v>2</v></c></row></sheetData><printOptions gridLines=\"1\"/>"};
  xlsBook* book = open(temp("grid.xlsx", f.build()));
  ASSERT_NE(book, nullptr);
  // The red channel of the darkest pixel along a row of pixels: the grid
  // lines are the darkest things on a blank row's pixels.
  auto darkest = [](const uint8_t* bits, int32_t stride, int32_t y, int32_t x0, int32_t x1) {
    int32_t low = 255;
    const auto* row = reinterpret_cast<const uint16_t*>(bits + static_cast<size_t>(y) * stride);
    for (int32_t x = x0; x < x1; ++x) low = std::min(low, static_cast<int32_t>((row[x] >> 11) << 3));
    return low;
  };
  xlsPrintHelper helper;
  xlsPrintRequest request;
  ASSERT_EQ(helper.buildPageList(book, request), 1);
  const xlsPrintGeometry* g = helper.geometryOf(0);
  KrDib page;
  ASSERT_TRUE(paintFirstPage(book, &helper, &page));
  // Row 2 is blank: between the margins its darkest pixels are grid lines.
  const int32_t printed = darkest(page.bits(), page.bytesPerLine(8), g->top + 30, g->left, g->left + 150);
  EXPECT_GE(printed, 0x78);
  EXPECT_LE(printed, 0x88);
  const uint8_t* screen = helper.contentsBitmap(book, 0, 96, 10000, nullptr, 0, 0, 200, 60);
  ASSERT_NE(screen, nullptr);
  EXPECT_GT(darkest(screen, (200 * 2 + 3) / 4 * 4, 30, 0, 150), 0xB0);
}

// Printed grid lines are half a point wide at the page's resolution
// ((dpi + 72) / 144 pixels, at least one); on screen a pixel.
TEST_F(SheetPrintTest, PrintedGridLinesAreHalfAPointWide) {
  XlsxFixture f;
  f.sheets = {"<sheetFormatPr defaultRowHeight=\"15\"/><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
              "<row r=\"3\"><c r=\"C3\"><v>2</v></c></row></sheetData><printOptions gridLines=\"1\"/>"};
  xlsBook* book = open(temp("grid-width.xlsx", f.build()));
  ASSERT_NE(book, nullptr);
  // The longest run of grid-grey pixels along a row of a 16-bit page.
  auto widest = [](const KrDib& page, int32_t y, int32_t x0, int32_t x1) {
    const auto* row = reinterpret_cast<const uint16_t*>(page.bits() + static_cast<size_t>(y) * page.bytesPerLine(8));
    int32_t best = 0, run = 0;
    for (int32_t x = x0; x < x1; ++x) {
      const int32_t r = (row[x] >> 11) << 3;
      run = r < 0xC0 ? run + 1 : 0;
      best = std::max(best, run);
    }
    return best;
  };
  const struct {
    int32_t dpi, width;
  } kCases[] = {{96, 1}, {100, 1}, {150, 1}, {300, 2}, {450, 3}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.dpi);
    xlsPrintHelper helper;
    xlsPrintRequest request;
    request.dpi = c.dpi;
    ASSERT_EQ(helper.buildPageList(book, request), 1);
    const xlsPrintGeometry* g = helper.geometryOf(0);
    KrDib page;
    ASSERT_TRUE(paintFirstPage(book, &helper, &page));
    // Row 2 is blank: across it only the column lines are dark.
    const int32_t rowPx = c.dpi * 15 / 72;
    EXPECT_EQ(widest(page, g->top + rowPx + rowPx / 2, g->left + 2, g->left + c.dpi * 2), c.width);
  }
}

namespace {

// The left and right ends of the dark pixels between rows y0 and y1 of a
// page (-1, -1 when there are none).
std::pair<int32_t, int32_t> InkSpan(const KrDib& dib, int32_t y0, int32_t y1) {
  int32_t w = 0, h = 0;
  dib.size(&w, &h);
  int32_t left = -1, right = -1;
  for (int32_t x = 0; x < w; ++x) {
    if (DarkPixels(dib, x, std::max(0, y0), x + 1, std::min(h, y1)) == 0) continue;
    if (left < 0) left = x;
    right = x;
  }
  return {left, right};
}

}  // namespace

// A printed cell text is as wide as its font sets it at every resolution
// and scale: a line of Arial at 40 % spans 2.5 times less of the page than
// at 100 %, and a quarter of what it spans at four times the resolution.
// The painter's whole-pixel font cut each advance down: at 96 dpi the 40 %
// line was 7 % short, the 100 % one 4 %.
TEST_F(SheetPrintTest, PrintedTextIsAsWideAsItsFontAtEveryScale) {
  const std::string styles =
      "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Arial\"/></font></fonts>"
      "<cellXfs count=\"1\"><xf fontId=\"0\"/></cellXfs>";
  const std::string text = "The quick brown fox jumps over the lazy dog, and a little further on";
  auto sheet = [&](int scale) {
    return "<sheetFormatPr defaultRowHeight=\"15\"/><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" +
           text + "</t></is></c></row></sheetData><pageSetup paperSize=\"9\" scale=\"" +
           std::to_string(scale) + "\"/>";
  };
  // The span at 40 % and 100 %, each at 96 and 384 dpi (at 384 the cut
  // advances lose little).
  double span[2][2] = {};
  const int32_t scales[2] = {40, 100};
  for (int s = 0; s < 2; ++s) {
    XlsxFixture f;
    f.styles = styles;
    f.sheets = {sheet(scales[s])};
    xlsBook* book = open(temp("widths" + std::to_string(s) + ".xlsx", f.build()));
    ASSERT_NE(book, nullptr);
    for (int r = 0; r < 2; ++r) {
      const int32_t dpi = r == 0 ? 96 : 384;
      xlsPrintHelper helper;
      xlsPrintRequest request;
      request.dpi = dpi;
      ASSERT_EQ(helper.buildPageList(book, request), 1);
      ASSERT_EQ(helper.getPageInfo(0)->nScale, scales[s] * 100);
      const xlsPrintGeometry* g = helper.geometryOf(0);
      KrDib page;
      ASSERT_TRUE(paintFirstPage(book, &helper, &page));
      // Row 1 of the page, 15 pt at the scale.
      const int32_t rowPx = dpi * 15 * scales[s] / (72 * 100);
      const auto ink = InkSpan(page, g->top + 1, g->top + rowPx);
      ASSERT_GE(ink.first, 0) << scales[s] << " % at " << dpi << " dpi";
      span[s][r] = (ink.second - ink.first + 1) * 96.0 / dpi;
    }
    CloseSheetFrame();
  }
  for (int s = 0; s < 2; ++s)
    EXPECT_NEAR(span[s][0] / span[s][1], 1.0, 0.015) << scales[s] << " %: " << span[s][0] << " px at 96 dpi, "
                                                     << span[s][1] << " at 384";
  EXPECT_NEAR(span[0][1] / span[1][1], 0.4, 0.006);
}

// The page's first column and row keep their left and top borders, thick
// ones whole (the band of a border lies on the pixels before its cell;
// the page's clip took them off, and a thick frame around a form was
// thin on two sides); rows whose own style draws borders print below the
// last used cell (they were left off the page).
TEST_F(SheetPrintTest, PageEdgesKeepTheirBordersAndStyledRowsPrint) {
  XlsxFixture f;
  f.styles = "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Arial\"/></font></fonts><fills count=\"2\"><fill>"
             "<patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
             "<borders count=\"2\"><border/><border><left style=\"thick\"><color rgb=\"FF000000\"/></left><right "
             "style=\"thick\"><color rgb=\"FF000000\"/></right><top style=\"thick\"><color rgb=\"FF000000\"/></top>"
             "<bottom style=\"thick\"><color rgb=\"FF000000\"/></bottom></border></borders><cellXfs count=\"2\"><xf/>"
             "<xf borderId=\"1\" applyBorder=\"1\"/></cellXfs>";
  f.sheets = {"<sheetFormatPr defaultRowHeight=\"15\"/><sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"/><c r=\"C1\" "
              "t=\"inlineStr\"><is><t>end</t></is></c></row><row r=\"4\" s=\"1\" customFormat=\"1\"/></sheetData>"
              "<pageMargins left=\"1\" right=\"1\" top=\"1\" bottom=\"1\" header=\"0.5\" footer=\"0.5\"/>"};
  xlsBook* book = open(temp("edges.xlsx", f.build()));
  ASSERT_NE(book, nullptr);
  xlsPrintHelper helper;
  xlsPrintRequest request;
  ASSERT_EQ(helper.buildPageList(book, request), 1);
  EXPECT_EQ(helper.getPageInfo(0)->curmaxrow, 3);
  const xlsPrintGeometry* g = helper.geometryOf(0);
  KrDib page;
  ASSERT_TRUE(paintFirstPage(book, &helper, &page));
  // A thick border is three pixels at 96 dpi: two of them before the cell.
  EXPECT_GT(DarkPixels(page, g->left - 2, g->top + 4, g->left - 1, g->top + 15), 8);
  EXPECT_GT(DarkPixels(page, g->left + 4, g->top - 2, g->left + 40, g->top - 1), 30);
  // Row 4's style frames its cells below the used rows.
  const int32_t row4 = g->top + 60;
  EXPECT_GT(DarkPixels(page, g->left + 10, row4 - 3, g->left + 50, row4 + 2), 30);
}

// A text that runs on past the used columns takes the columns it reaches
// onto the page, measured as drawn: a sheet fitted to one page is scaled
// for those (half an em a character, the screen's room, made the page's
// area three columns wider and its scale 14 % smaller).
TEST_F(SheetPrintTest, FittedPagesTakeTheColumnsATextReaches) {
  std::string rows;
  for (int r = 1; r <= 30; ++r) {
    const std::string n = std::to_string(r);
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n + "\"><v>" + n + "</v></c>";
    if (r == 1)
      rows += "<c r=\"C1\" t=\"inlineStr\"><is><t>This is a long text that runs on over the empty cells beside it "
              "for quite a while, and then some more words after that</t></is></c>";
    rows += "</row>";
  }
  XlsxFixture f;
  f.styles = "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Arial\"/></font></fonts>"
             "<cellXfs count=\"1\"><xf fontId=\"0\"/></cellXfs>";
  f.sheets = {"<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr><sheetFormatPr defaultRowHeight=\"15\"/><sheetData>" +
              rows + "</sheetData><pageSetup paperSize=\"9\" fitToWidth=\"1\" fitToHeight=\"1\"/>"};
  xlsBook* book = open(temp("reach.xlsx", f.build()));
  ASSERT_NE(book, nullptr);
  xlsPrintHelper helper;
  xlsPrintRequest request;
  ASSERT_EQ(helper.buildPageList(book, request), 1);
  const SpInfo* p = helper.getPageInfo(0);
  const xlsPrintGeometry* g = helper.geometryOf(0);
  // The text's end, in twips from column C: the page's last column holds it.
  KrFontContext arial;
  const uint16_t face[] = {'A', 'r', 'i', 'a', 'l'};
  arial.setFaceName(face, 5);
  arial.setFont(1467, 0, 0, 0, 0, -1, 0, 0);  // 11 pt at 9600 dpi: widths in 1/100 px
  const KrString text = book->getSheet(0)->getCell(0, 2)->getText()->toString();
  const int64_t textTwips = int64_t{arial.textWidth(&text)} * 15 / 100;
  const int64_t before = xlsPrintHelper::printedTwips(book, book->getSheet(0), false, 2, p->curmaxcol - 1);
  const int64_t through = xlsPrintHelper::printedTwips(book, book->getSheet(0), false, 2, p->curmaxcol);
  EXPECT_LT(before, textTwips + 120);
  EXPECT_GE(through, textTwips);
  // And the scale is the page's room over those columns.
  const int64_t width = xlsPrintHelper::printedTwips(book, book->getSheet(0), false, 0, p->curmaxcol);
  EXPECT_NEAR(p->nScale, std::min<double>(10000, 10000.0 * g->printWidthTwips / width), 100);
}

// An accounting format's repeat fill ("_($* #,##0.00_)") fills the cell
// between the currency sign and the number, as many copies as fit at the
// page's advances (they were put in before the sign, then too many for the
// cell turned the number into "#"); a merged area that goes on past the
// page's edge stands where it stands across all its pages (its text was
// centred on each page's part).
TEST_F(SheetPrintTest, AccountingFillsAndMergedAreasAcrossPages) {
  XlsxFixture f;
  f.styles = "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"_(&quot;$&quot;* #,##0.00_);_(&quot;$&quot;* "
             "\\(#,##0.00\\);_(&quot;$&quot;* &quot;-&quot;??_);_(@_)\"/></numFmts><fonts count=\"1\"><font><sz "
             "val=\"11\"/><name val=\"Arial\"/></font></fonts><cellXfs count=\"3\"><xf/><xf numFmtId=\"164\" "
             "applyNumberFormat=\"1\"/><xf applyAlignment=\"1\"><alignment horizontal=\"center\"/></xf></cellXfs>";
  f.sheets = {"<sheetFormatPr defaultRowHeight=\"15\"/><cols><col min=\"1\" max=\"1\" width=\"20\" customWidth=\"1\"/>"
              "</cols><sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>1234.5</v></c></row><row r=\"3\"><c r=\"F3\" "
              "s=\"2\" t=\"inlineStr\"><is><t>merged</t></is></c></row></sheetData><mergeCells count=\"1\"><mergeCell "
              "ref=\"F3:I3\"/></mergeCells><pageSetup paperSize=\"9\"/>"};
  xlsBook* book = open(temp("accounting.xlsx", f.build()));
  ASSERT_NE(book, nullptr);
  xlsPrintHelper helper;
  xlsPrintRequest request;
  ASSERT_EQ(helper.buildPageList(book, request), 2);
  const xlsPrintGeometry* g = helper.geometryOf(0);
  int32_t w = 0, h = 0;
  ASSERT_TRUE(helper.pageSize(0, &w, &h));
  KrDib pages[2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(pages[i].create(w, h, 16));
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&pages[i]));
    ASSERT_TRUE(helper.paintPage(book, i, &painter, 0, 0));
  }
  // The dollar sign at the cell's left, the number at its right, nothing
  // between (A is 145 pixels wide).
  const int32_t top = g->top + 2, bottom = g->top + 18;
  const auto a1 = InkSpan(pages[0], top, bottom);
  EXPECT_LT(a1.first, g->left + 12);
  EXPECT_GT(a1.second, g->left + 110);
  EXPECT_EQ(DarkPixels(pages[0], g->left + 20, top, g->left + 70, bottom), 0);
  // "merged" centred over F3:I3, F and G on the first page (A-G), H and I
  // on the second: it stands at the edge between them, a part on each.
  ASSERT_EQ(helper.getPageInfo(0)->curmaxcol, 6);
  const int32_t row3 = g->top + 40;
  const int32_t edge = g->left + static_cast<int32_t>(xlsPrintHelper::printedWidth(book, book->getSheet(0), 0, 6, 96, 10000));
  EXPECT_GT(DarkPixels(pages[0], edge - 25, row3 + 2, edge + 1, row3 + 18), 5);
  EXPECT_GT(DarkPixels(pages[1], g->left, row3 + 2, g->left + 25, row3 + 18), 5);
  EXPECT_EQ(DarkPixels(pages[0], edge - 128, row3 + 2, edge - 40, row3 + 18), 0);
}

// A merged area that a page break cuts across its rows: its text stands
// where it stands in the whole area, on the page that holds that place,
// for every vertical alignment: at the top on the first page, at the
// bottom on the second; centred in the middle, whichever page that is.
// The text of an area begun on an earlier page was dropped, and the first
// page placed it in the area's whole box below its own end: it was lost on
// both pages.
TEST_F(SheetPrintTest, AMergedAreaCutByAPageBreakShowsItsTextOnThePageThatHoldsIt) {
  struct Case {
    const char* what;
    const char* vertical;
    int32_t firstRow, lastRow;  // the merged area B..C, 1-based
    int32_t page;               // the page with the text (0 or 1)
  };
  const Case cases[] = {
      {"top", "top", 40, 70, 0},
      {"bottom", "bottom", 40, 70, 1},
      {"centred, middle on the second page", "center", 45, 90, 1},
      {"centred, middle on the first page", "center", 5, 60, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XlsxFixture f;
    f.styles = std::string("<cellXfs count=\"2\"><xf/><xf applyAlignment=\"1\"><alignment horizontal=\"center\" "
               "vertical=\"") + c.vertical + "\"/></xf></cellXfs>";
    const std::string first = std::to_string(c.firstRow), last = std::to_string(c.lastRow);
    f.sheets = {"<sheetFormatPr defaultRowHeight=\"15\"/><sheetData><row r=\"" + first + "\"><c r=\"B" + first +
                "\" s=\"1\" t=\"inlineStr\"><is><t>MERGED MERGED</t></is></c></row><row r=\"120\"><c r=\"A120\">"
                "<v>1</v></c></row></sheetData><mergeCells count=\"1\"><mergeCell ref=\"B" + first + ":C" + last +
                "\"/></mergeCells>"};
    xlsBook* book = open(temp(std::string("merged-rows-") + c.vertical + first + ".xlsx", f.build()));
    ASSERT_NE(book, nullptr);
    xlsPrintHelper helper;
    xlsPrintRequest request;
    ASSERT_GE(helper.buildPageList(book, request), 2);
    ASSERT_LT(helper.getPageInfo(0)->curmaxrow, c.lastRow - 1);  // the break cuts the area
    ASSERT_GT(helper.getPageInfo(0)->curmaxrow, c.firstRow - 1);
    int32_t w = 0, h = 0;
    ASSERT_TRUE(helper.pageSize(0, &w, &h));
    const xlsPrintGeometry* g = helper.geometryOf(0);
    // Columns B and C: 64 pixels each after A.
    const int32_t left = g->left + 64, right = g->left + 3 * 64;
    int32_t ink[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
      KrDib page;
      ASSERT_TRUE(page.create(w, h, 16));
      KrPainter painter;
      ASSERT_TRUE(painter.begin(&page));
      ASSERT_TRUE(helper.paintPage(book, i, &painter, 0, 0));
      ink[i] = DarkPixels(page, left + 2, g->top + 1, right - 2, h - g->bottom - 1);
    }
    EXPECT_GT(ink[c.page], 40);
    EXPECT_EQ(ink[1 - c.page], 0);
  }
}

// A text turned upwards keeps its line breaks and wraps at the cell's
// height: "First line" and "second line" stand side by side, the block at
// the cell's right and bottom by the general rule. The break was dropped,
// the lines ran on as one and the block stood at the cell's left.
TEST_F(SheetPrintTest, TurnedTextKeepsItsLinesAtTheRight) {
  XlsxFixture f;
  f.styles = "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Arial\"/></font></fonts><cellXfs count=\"2\"><xf/>"
             "<xf applyAlignment=\"1\"><alignment textRotation=\"90\" wrapText=\"1\"/></xf></cellXfs>";
  f.sheets = {"<sheetFormatPr defaultRowHeight=\"15\"/><cols><col min=\"1\" max=\"1\" width=\"12\" customWidth=\"1\"/>"
              "</cols><sheetData><row r=\"1\" ht=\"90\" customHeight=\"1\"><c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t>"
              "First line\nsecond line</t></is></c></row></sheetData>"};
  xlsBook* book = nullptr;
  xlsPrintHelper helper;
  KrDib page;
  const xlsPrintGeometry* g = printOnlyPage(f, "turned.xlsx", &book, &helper, &page);
  ASSERT_NE(g, nullptr);
  const int32_t cellW = static_cast<int32_t>(xlsPrintHelper::printedWidth(book, book->getSheet(0), 0, 0, 96, 10000));
  // The columns of pixels with ink across the cell: two runs of them, the
  // two lines, in the cell's right half; none in its left third.
  std::vector<bool> inked;
  for (int32_t x = g->left; x < g->left + cellW; ++x) inked.push_back(DarkPixels(page, x, g->top, x + 1, g->top + 120) > 0);
  int32_t runs = 0;
  for (size_t i = 0; i < inked.size(); ++i) runs += inked[i] && (i == 0 || !inked[i - 1]);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(DarkPixels(page, g->left, g->top, g->left + cellW / 3, g->top + 120), 0);
  // The lines end at the cell's bottom (they read upwards from it).
  EXPECT_GT(DarkPixels(page, g->left + cellW / 2, g->top + 100, g->left + cellW, g->top + 118), 10);
}

// A right-to-left sheet prints its first column at the right margin and
// the columns after it leftwards, the sides of its cells exchanged: a
// Latin text at its cell's right, a number at its left, a Hebrew text at
// its left (read from the right, it starts there), a left-aligned text at
// its right. The page printed from the left margin.
TEST_F(SheetPrintTest, RightToLeftPagesStartAtTheRightMargin) {
  XlsxFixture f;
  f.styles = "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Arial\"/></font></fonts><cellXfs count=\"2\"><xf/>"
             "<xf applyAlignment=\"1\"><alignment horizontal=\"left\"/></xf></cellXfs>";
  f.sheets = {"<sheetViews><sheetView rightToLeft=\"1\" workbookViewId=\"0\"/></sheetViews>"
              "<sheetFormatPr defaultRowHeight=\"15\"/><cols><col min=\"1\" max=\"2\" width=\"20\" customWidth=\"1\"/>"
              "</cols><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>abc</t></is></c>"
              "<c r=\"B1\"><v>123</v></c></row><row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>\xD7\xA9\xD7\x9C\xD7\x95"
              "\xD7\x9D</t></is></c><c r=\"B2\" s=\"1\"><v>5</v></c></row><row r=\"3\"><c r=\"B3\" t=\"inlineStr\"><is>"
              "<t>a text too long for its own cell runs on</t></is></c></row></sheetData>"};
  xlsBook* book = nullptr;
  xlsPrintHelper helper;
  KrDib page;
  const xlsPrintGeometry* g = printOnlyPage(f, "mirrored.xlsx", &book, &helper, &page);
  ASSERT_NE(g, nullptr);
  int32_t w = 0, h = 0;
  page.size(&w, &h);
  const int32_t cellW = static_cast<int32_t>(xlsPrintHelper::printedWidth(book, book->getSheet(0), 0, 0, 96, 10000));
  const int32_t aRight = w - g->right, aLeft = aRight - cellW, bLeft = aLeft - cellW;
  const int32_t row1 = g->top, row2 = g->top + 20, row3 = g->top + 40;
  // Nothing at the page's left half.
  EXPECT_EQ(DarkPixels(page, 0, 0, bLeft - 2, h / 2), 0);
  // The sheet sees its formats mirrored and places its texts mirrored:
  // each text stands in its cell as on any sheet. "abc" in A1 at A's left;
  // 123 in B1 at B's right.
  EXPECT_GT(DarkPixels(page, aLeft, row1, aLeft + cellW / 3, row2), 10);
  EXPECT_EQ(DarkPixels(page, aLeft + cellW / 2, row1, aRight, row2), 0);
  EXPECT_GT(DarkPixels(page, aLeft - cellW / 3, row1, aLeft, row2), 10);
  EXPECT_EQ(DarkPixels(page, bLeft, row1, bLeft + cellW / 2, row2), 0);
  // The Hebrew text in A2 at A's right; the left-aligned 5 in B2 at B's left.
  EXPECT_GT(DarkPixels(page, aRight - cellW / 3, row2, aRight, row3), 10);
  EXPECT_EQ(DarkPixels(page, aLeft, row2, aLeft + cellW / 2, row3), 0);
  EXPECT_GT(DarkPixels(page, bLeft, row2, bLeft + cellW / 3, row3), 3);
  EXPECT_EQ(DarkPixels(page, bLeft + cellW / 2, row2, aLeft, row3), 0);
  // The long text of B3 starts at B's left and runs on to the right, over
  // the empty A3 (the column before it).
  const int32_t row4 = g->top + 60;
  EXPECT_GT(DarkPixels(page, bLeft, row3, bLeft + cellW / 3, row4), 10);
  EXPECT_GT(DarkPixels(page, aLeft, row3, aLeft + cellW / 2, row4), 10);
  EXPECT_EQ(DarkPixels(page, 0, row3, bLeft - 2, row4), 0);
  // The Hebrew text was put in display order in the reordering's scratch area.
  ReleaseRtlScratch();
}
