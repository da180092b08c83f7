// Editing copies of corpus workbooks through the command-line host: values
// and formulas typed into cells recalculate their dependents, inserted rows
// move the cells, undo gives the first screen back pixel for pixel and redo
// repeats the steps; a protected sheet refuses the commands.
#include <gtest/gtest.h>

#include <cstdio>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/KrCorpusFiles.h"
#include "tests/sheet/XlsxPackageFixture.h"
#include "tests/tools/KmvHostRun.h"
#include "tools/kmvhost/KmvExitStatus.h"

namespace {

// The lines in this order in the host's output.
void ExpectInOrder(const std::string& out, const std::vector<std::string>& lines, const std::string& what) {
  size_t at = 0;
  for (const std::string& line : lines) {
    const size_t found = out.find(line, at);
    ASSERT_NE(found, std::string::npos) << what << ": no '" << line << "' after offset " << at << " in\n" << out;
    at = found + 1;
  }
}

}  // namespace

TEST(KmvSheetEditScript, EntriesRecalculateAndUndoGivesTheFirstScreenBack) {
  for (const char* file : {"xlsx/SampleSS.xlsx", "xls/SimpleWithStyling.xls"}) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string copy = dir.path() + "/book" + (std::string(file).find(".xlsx") != std::string::npos ? ".xlsx" : ".xls");
    std::ofstream(copy, std::ios::binary) << KrReadFile(KrCorpusDir() + "/" + file);
    std::ofstream(dir.path() + "/steps.kmv") << "render first 1\n"
                                                "cell B2\nenter 5\ncell C2\nenter =B2*2\nquery cell\nrender ten 1\n"
                                                "cell B2\nenter 7\ncell C2\nquery cell\n"
                                                "insert-rows 1\ncell C3\nquery cell\n"
                                                "undo\nundo\nundo\nundo\nrender back 1\n"
                                                "redo\nredo\ncell C2\nquery cell\nrender again 1\n";
    const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(copy));
    ASSERT_EQ(r.status, kKmvExitOk) << file << "\n" << r.err << r.out;
    ExpectInOrder(r.out,
                  {"cell C2 type 17 text \"10\"\n", "cell C2 type 17 text \"14\"\n", "cell C3 type 17 text \"14\"\n",
                   "cell C2 type 17 text \"10\"\n"},
                  file);
    const std::string first = KrReadFile(dir.path() + "/first/page-0001.png");
    ASSERT_FALSE(first.empty()) << file;
    EXPECT_EQ(KrReadFile(dir.path() + "/back/page-0001.png"), first) << file;
    EXPECT_NE(KrReadFile(dir.path() + "/ten/page-0001.png"), first) << file;
    // Two steps redone: the screen with the formula showing 10.
    EXPECT_EQ(KrReadFile(dir.path() + "/again/page-0001.png"), KrReadFile(dir.path() + "/ten/page-0001.png")) << file;
  }
}

// A formula that does not parse is answered as not done with the engine's
// status, and the next entry starts from a closed input (before, it was
// appended to the open one).
TEST(KmvSheetEditScript, ARefusedEntryIsAnsweredAndLeavesTheInputClosed) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = dir.path() + "/book.xlsx";
  std::ofstream(copy, std::ios::binary) << KrReadFile(KrCorpusDir() + "/xlsx/SampleSS.xlsx");
  std::ofstream(dir.path() + "/steps.kmv") << "cell B2\nenter =1+\nenter 5\nquery cell\nkey Down\nquery cell\n";
  const HostRun r = runHost(dir.path(), "--script steps.kmv " + quote(copy));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_NE(r.err.find("steps.kmv:2: enter: the entry was refused"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("engine status -20"), std::string::npos) << r.err;
  ExpectInOrder(r.out, {"cell B2 type 1 text \"5\"\n", "cell B3 "}, "after the refusal");
  // Strict: the refusal ends the script.
  const HostRun strict = runHost(dir.path(), "--strict --script steps.kmv " + quote(copy));
  EXPECT_EQ(strict.status, kKmvExitNotDone) << strict.err;
}

TEST(KmvSheetEditScript, AProtectedSheetStaysAsItWas) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = dir.path() + "/book.xlsx";
  std::ofstream(copy, std::ios::binary) << KrReadFile(KrCorpusDir() + "/xlsx/SampleSS.xlsx");
  std::ofstream(dir.path() + "/steps.kmv") << "protect on\nrender first 1\n"
                                              "cell B2\nenter 5\ninsert-rows 1\ndelete-cols A\nclear all\n"
                                              "row-height 2 600\ncol-width B 30\ncell A1:B2\nmerge\n"
                                              "cell B2\nquery cell\nrender after 1\n"
                                              "protect off\ncell B2\nenter 5\nquery cell\n";
  const HostRun r = runHost(dir.path(), "--script steps.kmv " + quote(copy));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  ExpectInOrder(r.out, {"cell B2 type 2 text \"2nd row 2nd column\"\n", "cell B2 type 1 text \"5\"\n"}, "protected");
  EXPECT_EQ(KrReadFile(dir.path() + "/after/page-0001.png"), KrReadFile(dir.path() + "/first/page-0001.png"));
}

TEST(KmvSheetEditScript, SheetTabCommandsAddRenameAndDelete) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = dir.path() + "/book.xlsx";
  std::ofstream(copy, std::ios::binary) << KrReadFile(KrCorpusDir() + "/xlsx/SampleSS.xlsx");
  std::ofstream(dir.path() + "/steps.kmv") << "sheet-tab add Extra\nquery sheets\nsheet-tab rename \"a:b\"\nsheet-tab rename Renamed\n"
                                              "query sheets\nsheet-tab delete\nquery sheets\nsheet 2\nquery sheets\n";
  const HostRun r = runHost(dir.path(), "--script steps.kmv " + quote(copy));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  ExpectInOrder(r.out,
                {"sheet 4 \"Extra\"\n", "sheets 4, 0 hidden, current 3\n", "sheet 4 \"Renamed\"\n",
                 "sheets 3, 0 hidden, current 2\n", "sheets 3, 0 hidden, current 1\n"},
                "tabs");
}

TEST(KmvSheetEditScript, FormatsBordersAndFillsShowAndUndoToTheFirstScreen) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = dir.path() + "/book.xlsx";
  std::ofstream(copy, std::ios::binary) << KrReadFile(KrCorpusDir() + "/xlsx/SampleSS.xlsx");
  std::ofstream(dir.path() + "/steps.kmv") << "render first 1\n"
                                              "cell B2:C3\nborder outline\nformat fill FFFF00\nformat font bold\n"
                                              "format font 20\nformat font #FF0000\nformat font Arial\n"
                                              "render formatted 1\n"
                                              "undo\nundo\nundo\nundo\nundo\nundo\nrender back 1\n"
                                              "redo\nredo\nrender again 1\n"
                                              "cell A1\nenter 0.25\nformat number percent:1\nquery cell\n"
                                              "format number nothing\n";
  const HostRun r = runHost(dir.path(), "--script steps.kmv " + quote(copy));
  ASSERT_EQ(r.status, kKmvExitUsage) << r.err << r.out;  // the last line names no category
  EXPECT_NE(r.err.find("format number takes"), std::string::npos) << r.err;
  ExpectInOrder(r.out, {"cell A1 type 1 text \"25.0%\"\n"}, "number format");
  const std::string first = KrReadFile(dir.path() + "/first/page-0001.png");
  ASSERT_FALSE(first.empty());
  EXPECT_NE(KrReadFile(dir.path() + "/formatted/page-0001.png"), first);
  EXPECT_EQ(KrReadFile(dir.path() + "/back/page-0001.png"), first);
  const std::string again = KrReadFile(dir.path() + "/again/page-0001.png");
  EXPECT_NE(again, first);
  EXPECT_NE(again, KrReadFile(dir.path() + "/formatted/page-0001.png"));  // the outline and fill only
}

TEST(KmvSheetEditScript, ASheetMovesToAnotherTab) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = dir.path() + "/book.xlsx";
  std::ofstream(copy, std::ios::binary) << KrReadFile(KrCorpusDir() + "/xlsx/SampleSS.xlsx");
  std::ofstream(dir.path() + "/steps.kmv") << "query sheets\nsheet-tab move 3\nquery sheets\nsheet-tab move 1\nquery sheets\n"
                                              "sheet-tab move 9\nquery sheets\n";
  const HostRun r = runHost(dir.path(), "--script steps.kmv " + quote(copy));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  // There is no ninth tab: that move leaves the sheets where they are.
  ExpectInOrder(r.out,
                {"sheet 1 \"First Sheet\"\n", "sheets 3, 0 hidden, current 0\n", "sheet 3 \"First Sheet\"\n",
                 "sheets 3, 0 hidden, current 2\n", "sheet 1 \"First Sheet\"\n", "sheets 3, 0 hidden, current 0\n",
                 "sheet 1 \"First Sheet\"\n", "sheet 3 \"Sheet3\"\n", "sheets 3, 0 hidden, current 0\n"},
                "moves");
}

TEST(KmvSheetEditScript, TapsAndDragsSelectCellsAndTheHandlesFollow) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = dir.path() + "/book.xlsx";
  std::ofstream(copy, std::ios::binary) << KrReadFile(KrCorpusDir() + "/xlsx/SampleSS.xlsx");
  // B2:C3 lies at (129, 90)-(257, 130) on the host's first screen (columns
  // of eight Calibri 11 digits with their padding, 64 px); its end handle is
  // centred 20 pixels out from the end corner.
  std::ofstream(dir.path() + "/steps.kmv") << "cell B2:C3\nquery handles\ntap 100 100\nquery selection\n"
                                              "drag 100 100 250 125\nquery selection\nquery handles\n";
  const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(copy));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  ExpectInOrder(r.out,
                {"handles kind 1 rect 129 90 257 130 size 34 10 resize 0 point 277 150 type 7 point 109 70 type 6 "
                 "point 1 1 type 5 objects 0 clicked 0 menu none\n",
                 "selection A2 active A2", "selection A2:C3 active A2", "handles kind 1 rect 67 90 257 130"},
                "touch");
}

TEST(KmvSheetEditScript, MergingShowsAndUndoesToTheFirstScreen) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = dir.path() + "/book.xlsx";
  std::ofstream(copy, std::ios::binary) << KrReadFile(KrCorpusDir() + "/xlsx/SampleSS.xlsx");
  std::ofstream(dir.path() + "/steps.kmv") << "render first 1\ncell B2:C3\nmerge\ncell B2\nquery selection\n"
                                              "render merged 1\nundo\nrender back 1\n";
  const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(copy));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  // The cursor on the merged area takes all of it.
  ExpectInOrder(r.out, {"active B2:C3"}, "merged");
  const std::string first = KrReadFile(dir.path() + "/first/page-0001.png");
  ASSERT_FALSE(first.empty());
  EXPECT_NE(KrReadFile(dir.path() + "/merged/page-0001.png"), first);
  EXPECT_EQ(KrReadFile(dir.path() + "/back/page-0001.png"), first);
}

TEST(KmvSheetEditScript, AutoSumBelowAColumnUnderAHeader) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = dir.path() + "/book.xlsx";
  std::ofstream(copy, std::ios::binary) << KrReadFile(KrCorpusDir() + "/xlsx/SampleSS.xlsx");
  std::string steps = "sheet 3\ncell B1\nenter Amount\n";
  for (int r = 2; r <= 10; ++r) steps += "cell B" + std::to_string(r) + "\nenter " + std::to_string(r - 1) + "\n";
  steps += "cell B11\nautosum\ncell F20\nautosum max\n"  // nothing next to F20
           "cell A2:B3\nautosum count\ncell B12\nautosum\n"
           "cell D1\nenter Head\ncell D2\nenter 3\ncell D3\nenter 4\ncell D4\nautosum\nquery cell\n";
  std::ofstream(dir.path() + "/steps.kmv") << steps;
  const HostRun r = runHost(dir.path(), "--script steps.kmv " + quote(copy));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  ExpectInOrder(r.out, {"autosum =SUM(B2:B10)\n", "autosum =COUNT(B2:B3)\n", "autosum =SUM(B2:B11)\n",
                        "autosum =SUM(D2:D3)\n", "cell D4 type 17 text \"7\"\n"},
                "autosum");
  EXPECT_NE(r.err.find("autosum: no AutoSum was written"), std::string::npos) << r.err;
}

TEST(KmvSheetEditScript, NameBoxShowsAndGoesToReferences) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = dir.path() + "/book.xlsx";
  std::ofstream(copy, std::ios::binary) << KrReadFile(KrCorpusDir() + "/xlsx/SampleSS.xlsx");
  std::ofstream(dir.path() + "/steps.kmv") << "cell B3\nname-box\nname-box C2\nquery cell\nname-box NoSuchName\n"
                                              "cell A1:B2\nname-box\n";
  const HostRun r = runHost(dir.path(), "--script steps.kmv " + quote(copy));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  ExpectInOrder(r.out, {"name-box B3\n", "name-box C2\n", "cell C2 type", "name-box A1\n"}, "name box");
  EXPECT_NE(r.err.find("the name box names nothing here: NoSuchName"), std::string::npos) << r.err;
}

TEST(KmvSheetEditScript, SummaryOfWorkbooks) {
  // Tabled from the files' summary streams and core properties parts.
  struct Row {
    const char* file;
    const char* lines;
  } rows[] = {
      {"xls/SampleSS.xls", "title Sample Spreadsheet\nauthor Nick Burch\nmodified-by Nick Burch\n"},
      {"xls/45538_classic_Header.xls", "title \nauthor \nmodified-by grizob\n"},
      {"xlsx/SampleSS.xlsx", "title Sample Spreadsheet\nauthor Nick Burch\nmodified-by Nick Burch\n"},
  };
  for (const Row& row : rows) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::ofstream(dir.path() + "/steps.kmv") << "summary\n";
    const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(KrCorpusDir() + "/" + row.file));
    ASSERT_EQ(r.status, kKmvExitOk) << row.file << "\n" << r.err << r.out;
    EXPECT_NE(r.out.find(row.lines), std::string::npos) << row.file << "\n" << r.out;
  }
}

// A workbook written here with a column sparkline at C2 over A2:B2: the
// action prints it; two rows inserted above move its cell and its range;
// the old cell has none.
TEST(KmvSheetEditScript, SparklineShowsAndMovesWithInsertedRows) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  XlsxFixture f;
  f.sheets = {
      "<sheetData><row r=\"2\"><c r=\"A2\"><v>4</v></c><c r=\"B2\"><v>-1</v></c></row></sheetData>"
      "<extLst><ext uri=\"{05C60535-1F16-4fd2-B633-F4F36F0B64E0}\" "
      "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">"
      "<x14:sparklineGroups xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">"
      "<x14:sparklineGroup type=\"column\" displayEmptyCellsAs=\"gap\" negative=\"1\" high=\"1\" "
      "maxAxisType=\"custom\" manualMax=\"10\"><x14:colorSeries rgb=\"FF376092\"/><x14:sparklines><x14:sparkline>"
      "<xm:f>One!A2:B2</xm:f><xm:sqref>C2</xm:sqref></x14:sparkline></x14:sparklines></x14:sparklineGroup>"
      "</x14:sparklineGroups></ext></extLst>"};
  std::ofstream(dir.path() + "/spark.xlsx", std::ios::binary) << f.build();
  std::ofstream(dir.path() + "/steps.kmv") << "sparkline C2\ninsert-rows 1 2\nsparkline C4\nsparkline C2\n";
  const HostRun r = runHost(dir.path(), "--script steps.kmv " + quote(dir.path() + "/spark.xlsx"));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  ExpectInOrder(r.out,
                {"sparkline C2 type column range One!A2:B2 empty gap points negative,high axis none min individual "
                 "max custom 10 weight 0.75\n",
                 "sparkline C4 type column range One!A4:B4 empty gap"},
                "sparkline");
  EXPECT_NE(r.err.find("sparkline: no sparkline at C2"), std::string::npos) << r.err;
}

// The formula range colours reach the engine as the host's event; a word
// that is no colour is refused before anything is sent.
TEST(KmvSheetEditScript, FormulaRangeColoursAreSentOrRefused) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  XlsxFixture f;
  std::ofstream(dir.path() + "/ranges.xlsx", std::ios::binary) << f.build();
  std::ofstream(dir.path() + "/steps.kmv") << "formula-range-colors 0000FF,008000,9900CC,800000,00CD33,FF6600,CC0099\n"
                                              "formula-range-colors red\n"
                                              "formula-range-colors 1234567\n";
  const HostRun r = runHost(dir.path(), "--script steps.kmv " + quote(dir.path() + "/ranges.xlsx"));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_EQ(r.err.find("formula-range-colors: a colour is six hex digits: 0000FF"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("formula-range-colors: a colour is six hex digits: red"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("formula-range-colors: a colour is six hex digits: 1234567"), std::string::npos) << r.err;
}

// Links and comments through the host's records: the link keeps its
// address as given (a place in the workbook by its reference), the cell
// shows the text, the comment reads back.
TEST(KmvSheetEditScript, HyperlinksAndCommentsReadBack) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  XlsxFixture f;
  std::ofstream(dir.path() + "/links.xlsx", std::ios::binary) << f.build();
  std::ofstream(dir.path() + "/steps.kmv") << "hyperlink B2 https://example.com/a?b=1 Example site\n"
                                              "hyperlink C3 One!A1\n"
                                              "hyperlink D4 file:///tmp/never-opened.xlsx\n"
                                              "query cell\n"
                                              "comment E5 A note, with words\n";
  const HostRun r = runHost(dir.path(), "--script steps.kmv " + quote(dir.path() + "/links.xlsx"));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  ExpectInOrder(r.out,
                {"hyperlink B2 kind 1 text \"Example site\" address https://example.com/a?b=1\n",
                 "hyperlink C3 kind 32 text \"One!A1\" address One!A1\n",
                 "hyperlink D4 kind 7 text \"file:///tmp/never-opened.xlsx\" address file:///tmp/never-opened.xlsx\n",
                 "cell D4 type 2 text \"file:///tmp/never-opened.xlsx\"",
                 "comment E5 \"A note, with words\"\n"},
                "links");
}

// The page of a workbook with a sparkline shows it: the same workbook
// without its sparkline group renders differently, and only there.
TEST(KmvSheetEditScript, SparklinesShowOnThePage) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string data =
      "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>5</v></c><c r=\"C1\"><v>-2</v></c>"
      "<c r=\"D1\"><v>4</v></c><c r=\"G1\"><v>0</v></c></row></sheetData>";  // G1: the page reaches past F1
  const std::string groups =
      "<extLst><ext uri=\"{05C60535-1F16-4fd2-B633-F4F36F0B64E0}\" "
      "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">"
      "<x14:sparklineGroups xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">"
      "<x14:sparklineGroup type=\"column\" negative=\"1\"><x14:colorSeries rgb=\"FF0000FF\"/>"
      "<x14:colorNegative rgb=\"FFFF0000\"/><x14:sparklines><x14:sparkline><xm:f>One!A1:D1</xm:f>"
      "<xm:sqref>F1</xm:sqref></x14:sparkline></x14:sparklines></x14:sparklineGroup></x14:sparklineGroups>"
      "</ext></extLst>";
  std::string pages[2];
  for (int with = 0; with < 2; ++with) {
    XlsxFixture f;
    f.sheets = {data + (with != 0 ? groups : "")};
    const std::string name = with != 0 ? "with" : "without";
    std::ofstream(dir.path() + "/" + name + ".xlsx", std::ios::binary) << f.build();
    std::ofstream(dir.path() + "/steps.kmv") << "render " + name + " 1\n";
    const HostRun r = runHost(dir.path(), "--script steps.kmv " + quote(dir.path() + "/" + name + ".xlsx"));
    ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
    pages[with] = KrReadFile(dir.path() + "/" + name + "/page-0001.png");
    ASSERT_FALSE(pages[with].empty()) << name;
  }
  EXPECT_NE(pages[0], pages[1]);
}

// The host sets the summary texts one at a time; `summary` reads them back
// with the untouched one as the file gave it; the comment box of a cell
// whose comment is hidden is none.
TEST(KmvSheetEditScript, SummaryTextsSetByTheHostReadBack) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = dir.path() + "/book.xlsx";
  std::ofstream(copy, std::ios::binary) << KrReadFile(KrCorpusDir() + "/xlsx/SampleSS.xlsx");
  std::ofstream(dir.path() + "/steps.kmv") << "summary\nset-summary title \xC3\x89t\xC3\xA9 plan\n"
                                              "set-summary modified-by Someone Else\nsummary\n"
                                              "comment B5 note\ncomment-box B5\n";
  const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(copy));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  ExpectInOrder(r.out,
                {"title Sample Spreadsheet\nauthor Nick Burch\nmodified-by Nick Burch\n",
                 "title \xC3\x89t\xC3\xA9 plan\nauthor Nick Burch\nmodified-by Someone Else\n",
                 "comment-box B5 none\n"},
                "summary");
}

// The date system moves a shown date and goes back; a copy fills the sheet
// clipboard; the first-cell command changes nothing without objects.
TEST(KmvSheetEditScript, DateSystemClipboardAndFirstCell) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  XlsxFixture f;
  f.styles = "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/></numFmts>"
             "<fonts count=\"1\"><font/></fonts><fills count=\"1\"><fill/></fills>"
             "<borders count=\"1\"><border/></borders><cellXfs count=\"2\"><xf/><xf numFmtId=\"164\"/></cellXfs>";
  f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c></row></sheetData>"};
  std::ofstream(dir.path() + "/dates.xlsx", std::ios::binary) << f.build();
  std::ofstream(dir.path() + "/steps.kmv") << "cell A1\nquery cell\ndate-system 1904\nquery cell\n"
                                              "date-system 1900\nquery cell\nclipboard\ncopy\nclipboard\n"
                                              "clipboard-kind 1\nfirst-cell\n";
  const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(dir.path() + "/dates.xlsx"));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  ExpectInOrder(r.out,
                {"cell A1 type 1 text \"1900-01-01\"\n", "cell A1 type 1 text \"1904-01-02\"\n",
                 "cell A1 type 1 text \"1900-01-01\"\n", "clipboard empty count 0\n", "clipboard holds count 1\n",
                 "first-cell unchanged\n"},
                "date system");
}

// The host's find-mode switch on a workbook reaches its sheet, a find in
// the mode hits, and the search-stop event ends it; a new mode begins again.
TEST(KmvSheetEditScript, FindModeIsTakenAndEndedOnAWorkbook) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  XlsxFixture f;
  f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c></row>"
              "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>b</t></is></c></row></sheetData>"};
  std::ofstream(dir.path() + "/find.xlsx", std::ios::binary) << f.build();
  std::ofstream(dir.path() + "/steps.kmv") << "find-mode on\nfind b\nfind-mode off\nfind-mode on\nfind a\n";
  const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(dir.path() + "/find.xlsx"));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  ExpectInOrder(r.out,
                {"find-mode on\n", "find sheet 0 cell A3\n", "find-mode off\n", "find-mode on\n",
                 "find sheet 0 cell A1\n"},
                "find mode");
}

// The host's clipboard record of a copy carries the cells' text as they
// show it (twice, mode 0), nothing for an empty block; the scrap-thumbnail
// switch limits the page to the copied block while it is on.
TEST(KmvSheetEditScript, SheetCopyFillsTheHostsRecord) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  XlsxFixture f;
  f.styles = "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/></numFmts>"
             "<fonts count=\"1\"><font/></fonts><fills count=\"1\"><fill/></fills>"
             "<borders count=\"1\"><border/></borders><cellXfs count=\"2\"><xf/><xf numFmtId=\"164\"/></cellXfs>";
  f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c><c r=\"B1\" t=\"inlineStr\">"
              "<is><t>a\\b</t></is></c></row><row r=\"2\"><c r=\"A2\"><v>2.5</v></c></row></sheetData>"};
  std::ofstream(dir.path() + "/copy.xlsx", std::ios::binary) << f.build();
  std::ofstream(dir.path() + "/steps.kmv") << "cell A1:B2\nsheet-copy\ncell F9\nsheet-copy\nclipboard\n"
                                              "render plain 1\ncell A2\ncopy\nscrap-thumbnail on\nrender scrap 1\n"
                                              "scrap-thumbnail off\nrender again 1\nread-scrap on\nread-scrap off\n";
  const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(dir.path() + "/copy.xlsx"));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  ExpectInOrder(r.out,
                {"sheet-copy status 1 mode 0 text 1900-01-01\\ta\\\\b\\n2.5\\t\n",
                 "sheet-copy status 1 mode 0 text -\n", "clipboard holds count 1\n"},
                "sheet copy");
  // While the thumbnail switch is on the page shows the copied cell alone.
  const std::string plain = KrReadFile(dir.path() + "/plain/page-0001.png");
  ASSERT_FALSE(plain.empty());
  EXPECT_NE(KrReadFile(dir.path() + "/scrap/page-0001.png"), plain);
  EXPECT_EQ(KrReadFile(dir.path() + "/again/page-0001.png"), plain);
}

// A copy lives in the document's heap: closing the document takes it, and
// the next workbook opens with an empty clipboard (under the sanitizers the
// close and the engine's end would read the freed copy otherwise).
TEST(KmvSheetEditScript, TheSheetClipboardGoesWithTheClosedDocument) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  XlsxFixture f;
  f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\"><v>7</v></c></row></sheetData>"};
  const std::string book = dir.path() + "/book.xlsx";
  std::ofstream(book, std::ios::binary) << f.build();
  std::ofstream(dir.path() + "/steps.kmv") << "cell A1\nsheet-copy\nclipboard\nclose\nopen " + book +
                                              "\nclipboard\n";
  const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(book));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  ExpectInOrder(r.out, {"sheet-copy status 1 mode 0 text 7\n", "clipboard holds count 1\n", "clipboard empty count 0\n"},
                "clipboard after close");
}

// The switch is taken and switched back; printed pages keep their texts
// while it is off (the sheet view's own paint drops them, see the frame's
// tests).
TEST(KmvSheetEditScript, PaintingWithoutTheCellsTextsLeavesPrintedPages) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = dir.path() + "/book.xlsx";
  std::ofstream(copy, std::ios::binary) << KrReadFile(KrCorpusDir() + "/xlsx/SampleSS.xlsx");
  const std::string d = dir.path() + "/";
  std::ofstream(d + "steps.kmv") << "render pages 1\npaint-contents off\nrender bare 1\npaint-contents on\n";
  const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(copy));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  const std::string first = KrReadFile(d + "pages/page-0001.png");
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(KrReadFile(d + "bare/page-0001.png") == first);
}

TEST(KmvSheetEditScript, SelectionPaintingIsSwitchedOnAWorkbookOnly) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = dir.path() + "/book.xlsx";
  std::ofstream(copy, std::ios::binary) << KrReadFile(KrCorpusDir() + "/xlsx/SampleSS.xlsx");
  std::ofstream(dir.path() + "/steps.kmv") << "selection-paint on\ncell B2:C4\nselection-paint off\n";
  const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(copy));
  EXPECT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  // A text document has no workbook to paint it over.
  const std::string text = dir.path() + "/note.txt";
  std::ofstream(text) << "plain text\n";
  std::ofstream(dir.path() + "/text.kmv") << "selection-paint on\n";
  const HostRun t = runHost(dir.path(), "--script text.kmv " + quote(text));
  EXPECT_NE(t.err.find("selection-paint: "), std::string::npos) << t.err << t.out;
}

TEST(KmvSheetEditScript, ScreenChangesScrollBarsAndPenHits) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = dir.path() + "/book.xlsx";
  std::ofstream(copy, std::ios::binary) << KrReadFile(KrCorpusDir() + "/xlsx/SampleSS.xlsx");
  std::ofstream(dir.path() + "/steps.kmv") << "screen-change 600 800\nscreen-change 800 600 fit\n"
                                              "scroll-bar v 1\nscroll-bar h 601 1\nscroll-bar h 2\nscroll-bar h 2\n"
                                              "pen-hit 10 10\n";
  const HostRun r = runHost(dir.path(), "--script steps.kmv " + quote(copy));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  ExpectInOrder(r.out,
                {"screen 600 800 zoom 10000\n", "screen 800 600 zoom ", "scroll-bar first row 1 column 0\n",
                 "scroll-bar first row 1 column 1\n", "scroll-bar first row 1 column 0\n", "pen-hit 0\n"},
                "screen");
  // A line back from column A moves nothing.
  EXPECT_NE(r.err.find("steps.kmv:6: scroll-bar: the sheet did not move"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("screen-change: "), std::string::npos) << r.err;
}

TEST(KmvSheetEditScript, APivotTurnsTheWorkbooksScreen) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = dir.path() + "/book.xlsx";
  std::ofstream(copy, std::ios::binary) << KrReadFile(KrCorpusDir() + "/xlsx/SampleSS.xlsx");
  // This host takes its screens through the engine's deferred calls, so the
  // pivot answers no image of its own; turned and back, the workbook still
  // renders.
  std::ofstream(dir.path() + "/steps.kmv") << "pivot 1 600 800\npivot 0 800 600\nrender shots\n";
  const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(copy));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  ExpectInOrder(r.out, {"pivot: none\n", "pivot: none\n", "render: "}, "pivot");
}

// The ranges of a formula being typed, as the host reads them: none before
// a formula is typed or after it is committed; what the action types goes
// into the cell being edited.
TEST(KmvSheetEditScript, TheHostReadsTheRangesOfAFormulaBeingTyped) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  XlsxFixture f;
  f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\"><v>2</v></c><c r=\"B1\"><v>5</v></c></row></sheetData>"};
  std::ofstream(dir.path() + "/ranges.xlsx", std::ios::binary) << f.build();
  std::ofstream(dir.path() + "/steps.kmv") << "formula-ranges\ncell E10\nformula-ranges =SUM(A1:B3)+A1\nenter \"\"\n"
                                              "query cell E10\nformula-ranges\n";
  const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(dir.path() + "/ranges.xlsx"));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  std::istringstream in(r.out);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("formula-range", 0) == 0 || line.rfind("cell ", 0) == 0) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u) << r.out;
  EXPECT_EQ(lines[0], "formula-ranges 0");
  EXPECT_EQ(lines[1], "cell E10 type 17 text \"9\"");
  EXPECT_EQ(lines[2], "formula-ranges 0");
}

TEST(KmvSheetEditScript, CellsShiftPanesFreezePageBreaksAndWrapsFollowTheHost) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = dir.path() + "/book.xlsx";
  std::ofstream(copy, std::ios::binary) << KrReadFile(KrCorpusDir() + "/xlsx/SampleSS.xlsx");
  std::ofstream(dir.path() + "/steps.kmv") << "render first 1\nsheet-info\n"
                                              "cell C3\nfreeze\nsheet-info\nfreeze\nsheet-info\n"
                                              "cell C5\npage-break\nsheet-info\nundo\nsheet-info\n"
                                              "insert-cells B2 right\ncell C2\nquery cell\nundo\ncell B2\nquery cell\n"
                                              "delete-cells A2:A3 up\nundo\ncell B2\nquery cell\n"
                                              "cell B2:C3\nwrap\nrender wrapped 1\nundo\nsheet-focus\nrender back 1\n";
  const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(copy));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  ExpectInOrder(r.out,
                {"sheet-info protected 0 frozen 0 page-breaks 0\n", "sheet-info protected 0 frozen 1 page-breaks 0\n",
                 "sheet-info protected 0 frozen 0 page-breaks 0\n", "sheet-info protected 0 frozen 0 page-breaks 1\n",
                 "sheet-info protected 0 frozen 0 page-breaks 0\n", "cell C2 type 2 text \"2nd row 2nd column\"\n",
                 "cell B2 type 2 text \"2nd row 2nd column\"\n", "cell B2 type 2 text \"2nd row 2nd column\"\n"},
                "cells, panes and breaks");
  const std::string first = KrReadFile(dir.path() + "/first/page-0001.png");
  ASSERT_FALSE(first.empty());
  EXPECT_NE(KrReadFile(dir.path() + "/wrapped/page-0001.png"), first);
  EXPECT_EQ(KrReadFile(dir.path() + "/back/page-0001.png"), first);
}

// The draw-screen offset follows frozen panes: minus the frozen columns'
// and rows' pixels while they are frozen, nothing once they are released.
TEST(KmvSheetEditScript, TheDrawScreenOffsetIsThePaneOffsetOfFrozenPanes) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = dir.path() + "/book.xlsx";
  std::ofstream(copy, std::ios::binary) << KrReadFile(KrCorpusDir() + "/xlsx/SampleSS.xlsx");
  std::ofstream(dir.path() + "/steps.kmv") << "draw-offset\ncell C3\nfreeze\ndraw-offset\nfreeze\ndraw-offset\n";
  const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(copy));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  std::vector<std::pair<int, int>> offsets;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    int x = 0, y = 0;
    if (std::sscanf(line.c_str(), "draw-offset %d %d", &x, &y) == 2) offsets.emplace_back(x, y);
  }
  ASSERT_EQ(offsets.size(), 3u) << r.out;
  EXPECT_EQ(offsets[0], std::make_pair(0, 0));
  EXPECT_LT(offsets[1].first, 0) << "two frozen columns";
  EXPECT_LT(offsets[1].second, 0) << "two frozen rows";
  EXPECT_EQ(offsets[2], std::make_pair(0, 0));
}

// The type word of `query cell` tells a text of digits from a number, and a
// long text comes back whole (it was cut at 255 characters).
TEST(KmvSheetEditScript, QueryCellTellsTextFromNumberAndShowsLongTexts) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = dir.path() + "/book.xlsx";
  std::ofstream(copy, std::ios::binary) << KrReadFile(KrCorpusDir() + "/xlsx/SampleSS.xlsx");
  std::string longText;
  for (int i = 0; i < 60; ++i) longText += "word" + std::to_string(i % 10) + "_";
  std::ofstream(dir.path() + "/steps.kmv") << "cell B2\nenter 5\ncell B3\nenter '5\ncell B4\nenter " << longText
                                           << "\ncell B2\nquery cell\ncell B3\nquery cell\ncell B4\nquery cell\n";
  const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(copy));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  ASSERT_GT(longText.size(), 300u);
  ExpectInOrder(r.out,
                {"cell B2 type 1 text \"5\"\n", "cell B3 type 2 text \"5\"\n",
                 "cell B4 type 2 text \"" + longText + "\"\n"},
                "kinds and a long text");
}

// An entry into a cell of an array formula over three cells is refused
// with its own answer, the input is closed and the cursor still moves;
// the cells keep their values.
TEST(KmvSheetEditScript, AnEntryIntoPartOfAnArrayIsAnsweredAndTheCursorMoves) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  XlsxFixture f;
  f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f t=\"array\" ref=\"B1:B3\">A1:A3*2</f>"
              "<v>2</v></c></row><row r=\"2\"><c r=\"A2\"><v>2</v></c><c r=\"B2\"><v>4</v></c></row>"
              "<row r=\"3\"><c r=\"A3\"><v>3</v></c><c r=\"B3\"><v>6</v></c></row></sheetData>"};
  std::ofstream(dir.path() + "/array.xlsx", std::ios::binary) << f.build();
  std::ofstream(dir.path() + "/steps.kmv") << "cell B2\nenter 5\nquery cell\nkey Down\nquery cell\n"
                                              "cell A2\nenter 10\ncell B2\nquery cell\n";
  const HostRun r = runHost(dir.path(), "--script steps.kmv " + quote(dir.path() + "/array.xlsx"));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_NE(r.err.find("steps.kmv:2: enter: the entry was refused: the cell is part of an array formula"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("engine status -21"), std::string::npos) << r.err;
  // The array still computes: A2 typed as 10 gives 20 in B2.
  ExpectInOrder(r.out, {"cell B2 type 17 text \"4\"\n", "cell B3 type 17 text \"6\"\n", "cell B2 type 17 text \"20\"\n"},
                "array");
}

// The host reads the selection's conditional formats back and edits them
// as ISheetEditCF does: the icon set met there (the file's, then a preset's)
// and the mean of its numbers; a preset rule shows on the page and goes with
// undo, `remove` takes the rules off, and a protected sheet keeps its rules.
TEST(KmvSheetEditScript, ConditionalFormatsReadBackAndEditUndoably) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  XlsxFixture f;
  f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"C1\"><v>7</v></c></row>"
              "<row r=\"2\"><c r=\"A2\"><v>2</v></c><c r=\"B2\" t=\"inlineStr\"><is><t>x</t></is></c></row>"
              "<row r=\"3\"><c r=\"A3\"><v>3</v></c></row><row r=\"4\"><c r=\"A4\"><v>5</v></c></row></sheetData>"
              "<conditionalFormatting sqref=\"C1:C4\"><cfRule type=\"iconSet\" priority=\"1\"><iconSet "
              "iconSet=\"3Signs\"><cfvo type=\"percent\" val=\"0\"/><cfvo type=\"percent\" val=\"33\"/>"
              "<cfvo type=\"percent\" val=\"67\"/></iconSet></cfRule></conditionalFormatting>"};
  std::ofstream(dir.path() + "/cf.xlsx", std::ios::binary) << f.build();
  std::ofstream(dir.path() + "/steps.kmv") << "cell B1:C2\ncond-format\n"
                                              "cell A1:A4\ncond-format\nrender first 1\n"
                                              "cond-format 12\ncond-format 0 2\nrender rules 1\n"
                                              "undo\ncond-format\nundo\ncond-format\nrender back 1\n"
                                              "redo\ncond-format\ncond-format remove\n"
                                              "cond-format 13\nprotect on\ncond-format remove\n";
  const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(dir.path() + "/cf.xlsx"));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  ExpectInOrder(r.out,
                {"cond-format B1:C2 rule 516 average 7\n", "cond-format A1:A4 rule -1 average 2.8\n",
                 // 3Arrows, then a comparison beside it.
                 "cond-format A1:A4 rule 513 average 2.8\n", "cond-format A1:A4 rule 513 average 2.8\n",
                 // Undo takes the comparison back, then the icon set.
                 "cond-format A1:A4 rule 513 average 2.8\n", "cond-format A1:A4 rule -1 average 2.8\n",
                 "cond-format A1:A4 rule 513 average 2.8\n", "cond-format A1:A4 rule -1 average 2.8\n",
                 // 4TrafficLights stays on the protected sheet.
                 "cond-format A1:A4 rule 525 average 2.8\n", "cond-format A1:A4 rule 525 average 2.8\n"},
                "conditional formats");
  const std::string first = KrReadFile(dir.path() + "/first/page-0001.png");
  ASSERT_FALSE(first.empty());
  EXPECT_NE(KrReadFile(dir.path() + "/rules/page-0001.png"), first);
  EXPECT_EQ(KrReadFile(dir.path() + "/back/page-0001.png"), first);
}

// A step undone or redone from another sheet brings its sheet on view:
// the host's current page becomes that sheet's, whose cell shows the step
// taken back or made again.
TEST(KmvSheetEditScript, UndoAndRedoBringTheirSheetOnView) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  XlsxFixture f;
  f.workbook = "<sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\"/>";
  f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>",
              "<sheetData><row r=\"1\"><c r=\"A1\"><v>2</v></c></row></sheetData>"};
  std::ofstream(dir.path() + "/two.xlsx", std::ios::binary) << f.build();
  std::ofstream(dir.path() + "/steps.kmv") << "goto 2\ncell A1\nenter 5\ngoto 1\nquery page\nundo\nquery page\n"
                                              "cell A1\nquery cell\ngoto 1\nredo\nquery page\ncell A1\nquery cell\n";
  const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(dir.path() + "/two.xlsx"));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  ExpectInOrder(r.out,
                {"page 1\n", "page 2\n", "cell A1 type 1 text \"2\"\n", "page 2\n", "cell A1 type 1 text \"5\"\n"},
                "undo and redo");
}

// A workbook's page thumbnail (command 545) is its sheet's first print page
// on an A4 sheet, fitted into the host's box (200 x 280: the box's height
// holds the page): each sheet its own picture, none for a page the workbook
// does not have, and the sheet on view stays.
TEST(KmvSheetEditScript, PageThumbnailsShowEachSheetsPrintPage) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  XlsxFixture f;
  f.workbook = "<sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\"/>";
  f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>first sheet</t></is></c></row></sheetData>",
              "<sheetData><row r=\"30\"><c r=\"C30\"><v>12345</v></c></row></sheetData>"};
  std::ofstream(dir.path() + "/two.xlsx", std::ios::binary) << f.build();
  std::ofstream(dir.path() + "/steps.kmv") << "thumbnail 1 " << dir.path() << "\nthumbnail 2 " << dir.path()
                                           << "\nthumbnail 3 " << dir.path() << "\nquery sheets\n";
  const HostRun r = runHost(dir.path(), "--script steps.kmv " + quote(dir.path() + "/two.xlsx"));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  ExpectInOrder(r.out, {"thumbnail: page 1 " + dir.path() + "/thumb_img001.png\n",
                        "thumbnail: page 2 " + dir.path() + "/thumb_img002.png\n",
                        // The first sheet is still the one on view.
                        "sheets 2, 0 hidden, current 0\n"},
                "thumbnails");
  EXPECT_NE(r.err.find("steps.kmv:3: thumbnail: no thumbnail reached the host"), std::string::npos) << r.err;
  const std::string one = KrReadFile(dir.path() + "/thumb_img001.png");
  const std::string two = KrReadFile(dir.path() + "/thumb_img002.png");
  ASSERT_GT(one.size(), 24u);
  ASSERT_GT(two.size(), 24u);
  auto u32 = [](const std::string& png, size_t at) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(png[at])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(png[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(png[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(png[at + 3]));
  };
  // The IHDR's width and height: 280 x 210 / 297, truncated.
  EXPECT_EQ(u32(one, 16), 198u);
  EXPECT_EQ(u32(one, 20), 280u);
  EXPECT_NE(one, two);
  EXPECT_TRUE(KrReadFile(dir.path() + "/thumb_img003.png").empty());
}

// The editor's open (event 817) puts the XLSX workbook it names in place of
// the one on view: its sheets, its cells and its first page as a direct open
// shows them; a file that does not open, or an XLS workbook, leaves the
// workbook on view as it was.
TEST(KmvSheetEditScript, TheEditorsOpenReplacesTheWorkbookOnView) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  XlsxFixture f;
  f.workbook = "<sheet name=\"Alpha\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Beta\" sheetId=\"2\" r:id=\"rId2\"/>";
  f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\"><v>42</v></c></row></sheetData>", "<sheetData/>"};
  const std::string other = dir.path() + "/other.xlsx";
  std::ofstream(other, std::ios::binary) << f.build();
  const std::string copy = dir.path() + "/book.xlsx";
  std::ofstream(copy, std::ios::binary) << KrReadFile(KrCorpusDir() + "/xlsx/SampleSS.xlsx");
  std::ofstream(dir.path() + "/steps.kmv") << "cell B2\nenter 5\neditor-open " << other
                                           << "\nquery sheets\ncell A1\nquery cell\nrender swapped 1\n"
                                           << "editor-open " << dir.path() << "/missing.xlsx\n"
                                           << "editor-open " << KrCorpusDir() << "/xls/SimpleWithStyling.xls\n"
                                           << "query sheets\n";
  const HostRun r = runHost(dir.path(), "--script steps.kmv " + quote(copy));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  ExpectInOrder(r.out,
                {"editor-open sheets 2\n", "sheet 1 \"Alpha\"\n", "sheet 2 \"Beta\"\n", "sheets 2, 0 hidden, current 0\n",
                 "cell A1 type 1 text \"42\"\n", "editor-open sheets 2\n", "editor-open sheets 2\n",
                 "sheet 1 \"Alpha\"\n", "sheets 2, 0 hidden, current 0\n"},
                "editor's open");
  std::ofstream(dir.path() + "/direct.kmv") << "render direct 1\n";
  const HostRun d = runHost(dir.path(), "--script direct.kmv " + quote(other));
  ASSERT_EQ(d.status, kKmvExitOk) << d.err << d.out;
  const std::string direct = KrReadFile(dir.path() + "/direct/page-0001.png");
  ASSERT_FALSE(direct.empty());
  EXPECT_EQ(KrReadFile(dir.path() + "/swapped/page-0001.png"), direct);
}

// The editor's state queries answer for a workbook as for a text document:
// the status word follows the history (undo, then redo possible) and the
// modified state, the modified query turns on with the first edit, a reset
// empties the history and clears the state; the border record is the
// selected cells' (before, each answered nothing for a workbook).
TEST(KmvSheetEditScript, TheEditorsStateQueriesFollowTheWorkbooksHistory) {
  for (const char* file : {"xlsx/SampleSS.xlsx", "xls/SimpleWithStyling.xls"}) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string copy =
        dir.path() + "/book" + (std::string(file).find(".xlsx") != std::string::npos ? ".xlsx" : ".xls");
    std::ofstream(copy, std::ios::binary) << KrReadFile(KrCorpusDir() + "/" + file);
    std::ofstream(dir.path() + "/steps.kmv") << "query edit-status\nquery modified\n"
                                                "cell B2\nenter 5\nquery edit-status\nquery modified\n"
                                                "undo\nquery edit-status\n"
                                                "undo-reset\nquery edit-status\nquery modified\n"
                                                "cell D4\nborder 15 1 FF0000\nquery table\n";
    const HostRun r = runHost(dir.path(), "--script steps.kmv " + quote(copy));
    ASSERT_EQ(r.status, kKmvExitOk) << file << "\n" << r.err << r.out;
    ExpectInOrder(r.out,
                  {"edit-status answer 1 word 0 undo 0 redo 0 modified 0 chart 0\n", "modified 0\n",
                   "edit-status answer 1 word 17 undo 1 redo 0 modified 1 chart 0\n", "modified 1\n",
                   "edit-status answer 1 word 18 undo 0 redo 1 modified 1 chart 0\n",
                   "edit-status answer 1 word 0 undo 0 redo 0 modified 0 chart 0\n", "modified 0\n",
                   "border type 326 style-id 0 mask 15 "},
                  file);
    EXPECT_NE(r.out.find(" FF0000 FF0000 FF0000 FF0000 "), std::string::npos) << file << "\n" << r.out;
  }
}

// A chart made from the host's chart dialog through the host: it reads back
// as the chart the request made (type, subtype, range, orientation), shows
// on the screen, re-types as selected and goes with one undo; a range
// without data makes none.
TEST(KmvSheetEditScript, ChartsAreInsertedReTypedAndUndone) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = dir.path() + "/book.xlsx";
  std::ofstream(copy, std::ios::binary) << KrReadFile(KrCorpusDir() + "/xlsx/50755_workday_formula_example.xlsx");
  std::ofstream(dir.path() + "/steps.kmv") << "render first 1\n"
                                              "sheet-chart 0 A1:C5\nrender chart 1\n"
                                              "sheet-chart-type 3 5 A1:C5 rows\nchart-style-options 4\n"
                                              "undo\nundo\nundo\nrender back 1\n"
                                              "cell F20\nsheet-chart 0 F20:G30\n";
  const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(copy));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  ExpectInOrder(r.out,
                {"chart type 0 subtype 1 range 0 0 4 2 series-in 1\n",
                 "chart type 3 subtype 5 range 0 0 4 2 series-in 0\n", "chart-style-options 4\n",
                 "chart none selected\n"},
                "charts");
  const std::string first = KrReadFile(dir.path() + "/first/page-0001.png");
  ASSERT_FALSE(first.empty());
  EXPECT_NE(KrReadFile(dir.path() + "/chart/page-0001.png"), first);
  EXPECT_EQ(KrReadFile(dir.path() + "/back/page-0001.png"), first);
}
