// Scripts over corpus workbooks, word documents, slides and PDF files, run
// through the command-line host as its users run it: the sheet, cell,
// comment, filter, chart-data and annotation queries, the PDF outline and
// its jumps, find, text selection, long press, page moves and zoom, each
// with the lines the host prints.
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/KrCorpusFiles.h"
#include "tests/sheet/XlsxPackageFixture.h"
#include "tests/tools/KmvHostRun.h"
#include "tools/kmvhost/KmvExitStatus.h"

namespace {

struct ScriptCase {
  const char* file;      // in the corpus
  const char* password;  // null: none
  const char* script;
  std::vector<const char*> lines;  // each printed, in this order
};

const ScriptCase kCases[] = {
    // The screen-position query: a PDF in thousandths of the screen's width
    // (a Letter page on the host's screen), a workbook in twips at its zoom.
    {"pdf/pdfium-annots.pdf", nullptr, "query screen-pos\n", {"screen-pos 1 0 0 770 997 0 0 0 0\n"}},
    {"xlsx/SampleSS.xlsx", nullptr, "query screen-pos\n", {"screen-pos 1 0 0 11910 16845 0 0 0 0\n"}},
    // The scroll bars' extent: a PDF's laid-out size (growing with the
    // zoom), a workbook's none; the border dialog reads a workbook's
    // selection from the sheet.
    {"pdf/pdfium-annots.pdf",
     nullptr,
     "query scroll-info\nzoom 200\nquery scroll-info\n",
     {"scroll-info 1 width 794 height 1027 x 0 y 0 wide 0\n", "scroll-info 1 width 1224 height 1583 x 0 y 0 wide 0\n"}},
    {"xlsx/SampleSS.xlsx",
     nullptr,
     "query scroll-info\ncell B2:C3\nborder outline\nquery borders\nborder none\nquery borders\n",
     {"scroll-info 1 width -1 height -1 x 0 y 0 wide 0\n",
      "borders type 326 mask 3 style 1 colours 000000 000000 000000 000000 000000 000000 fill FFFFFFFF inner 1 1\n",
      "borders type 326 mask 0 style 0 "}},
    // A workbook tells whether it was changed; the host's forced flag sets
    // and clears it.
    {"xlsx/SampleSS.xlsx",
     nullptr,
     "query modified\ncell B2\nborder outline\nquery modified\nset-modified 0\nquery modified\nset-modified 1\n"
     "query modified\n",
     {"modified 0\n", "modified 1\n", "modified 0\n", "modified 1\n"}},
    {"docx/55733.docx", nullptr, "set-modified 1\nquery modified\nset-modified 0\nquery modified\n",
     {"modified 1\n", "modified 0\n"}},
    // A workbook's undo history dropped: the next undo undoes nothing; the
    // pen's draw mode, hidden ink and lasso are the sheet's.
    {"xlsx/SampleSS.xlsx",
     nullptr,
     "cell B2:C3\nborder outline\nundo\nquery borders\nborder outline\nundo-reset\nundo\nquery borders\n"
     "pen-draw-mode 1\nquery pen\npen-draw-mode 0\npen-data hide\nquery pen\npen lasso\nquery lasso\npen off\n"
     "query lasso\n",
     {"borders type 326 mask 0 ", "undo-reset 1\n", "borders type 326 mask 3 ", "pen draw-mode 1 ink 0 hidden 0\n",
      "pen draw-mode 0 ink 0 hidden 1\n", "lasso 1\n", "lasso 0\n"}},
    // The chart editor's queries on a document's chart answer from the
    // chart itself: a pie has no axes; a bar chart's value axis stands in
    // slot 0; the fonts are the chart area's and the title's.
    {"docx/testWORD_charts.docx",
     nullptr,
     "query chart-axes\nquery chart-fonts\nquery chart-labels\n",
     {"chart-axes 1 type 2 nonpositive 0\n", "chart-fonts 1 \"Calibri\" \"Calibri\" ",
      "chart-labels 0 kind 6 contents 55 position 0 formatted 0 decimals 2 negative 1\n"}},
    {"pptx/bar-chart.pptx",
     nullptr,
     "query chart-axes\nquery chart-labels\n",
     {"chart-axes 1 type 1 nonpositive 0\n", "  axis 0 flags 27 rotation 2 scale 1 value 10 unit 0\n",
      "  axis 1 flags 19 rotation 2 scale 0 value 0 unit 0\n", "chart-labels 0 kind 4 contents 31 "}},
    {"pptx/line-chart.pptx", nullptr, "query chart-labels\n", {"chart-labels 0 kind 1 contents 963 "}},
    {"xls/TwoSheetsOneHidden.xls",
     nullptr,
     "query sheets\n",
     {"sheet 1 \"Sheet2\"\n", "sheets 2, 1 hidden, current 1\n"}},
    {"xlsx/SampleSS.xlsx",
     nullptr,
     "query sheets\nsheet 2\nquery sheets\n",
     {"sheet 1 \"First Sheet\"\n", "sheet 2 \"Sheet Number 2\"\n", "sheet 3 \"Sheet3\"\n",
      "sheets 3, 0 hidden, current 0\n", "sheets 3, 0 hidden, current 1\n"}},
    {"xlsx/SampleSS.xlsx",
     nullptr,
     "cell B2\nquery cell\nquery selection\ncell A1:C3\nquery selection\nquery cell\n",
     {"cell B2 type 2 text \"2nd row 2nd column\"\n",
      "selection B2 active B2 reference \"First Sheet!B2\"",
      "selection A1:C3 active A1 reference none", "cell A1 type -1 text \"Test spreadsheet\"\n"}},
    // The caret keys over merged areas (K6:O6, B2:M4) move by whole areas: the
    // cursor stopped at C1 for C3 when a key was counted a row. A cell inside
    // a merged area is selected by name, as the host's go-to does.
    {"xls/FormulaEvalTestData.xls",
     nullptr,
     "cell C3\nquery selection\ncell K5\nquery selection\ncell A1:C3\nquery selection\n",
     {"selection C3 active B2:M4 ", "selection K5 active K5 ", "selection A1:C3 active A1 "}},
    {"xlsx/comments.xlsx",
     nullptr,
     "query comment all\n",
     {"comment 1 A1 \"comment top row1 (index0)\\n\"\n",
      "comment 2 A3 \"comment top row3 (index2)\\n\"\n",
      "comment 3 A4 \"comment top row4 (index3)\\n\"\n", "comments 3\n"}},
    {"xls/SimpleWithComments.xls",
     nullptr,
     "query comment all\ncell B2\nquery comment\n",
     {"comment 1 B1 \"Yegor Kozlov:\\nfirst cell\"\n",
      "comment 2 B2 \"Yegor Kozlov:\\nsecond cell\"\n",
      "comment 3 B3 \"Yegor Kozlov:\\nthird cell\"\n", "comments 3\n",
      "comment B2 \"Yegor Kozlov:\\nsecond cell\"\n"}},
    {"xls/SimpleWithAutofilter.xls",
     nullptr,
     "query filter-items A\nquery filter-items B\n",
     {"filter-items A 3\n  \"2\"\n  \"3\"\n  \"4\"\n",
      "filter-items B 3\n  \"b\"\n  \"c\"\n  \"d\"\n"}},
    // The filter the workbook was saved with runs: its menus, a value, "All"
    // and a sort from a menu, which undo takes back.
    {"xls/SimpleWithAutofilter.xls",
     nullptr,
     "query filter-items B\nfilter B c\nfilter A all\nfilter A Descending\nextract-text "
     "1\nundo\nextract-text 1\n"
     "filter off\nquery filter-items B\n",
     {"filter-menu B 6\n  command \"All\" ticked\n  command \"Ascending\"\n  command "
      "\"Descending\"\n"
      "  value \"b\" ticked\n  value \"c\" ticked\n  value \"d\" ticked\n",
      "filter B \"c\" hidden 2 of 3\n", "filter A \"All\" hidden 0 of 3\n",
      "filter A \"Descending\" hidden 0 of 3\n", "  block 1 \"1 a 4 d 3 c 2 b 5 e 6 f \"\n",
      "  block 1 \"1 a 2 b 3 c 4 d 5 e 6 f \"\n", "filter off\n",
      "filter-items B 3\n  \"b\"\n  \"c\"\n  \"d\"\n"}},
    {"docx/CU001-Chart-Cached-Data-01.docx",
     nullptr,
     "query chart-data\n",
     {"series 3 items 4", "  item 1 \"Q1\"\n", "  item 4 \"Q4\"\n",
      "  series 1 \"Car\" 320 310 320 330\n", "  series 2 \"Truck\" 201 224 230 221\n",
      "  series 3 \"Van\" 180 200 220 230\n"}},
    {"pptx/bar-chart.pptx",
     nullptr,
     "query chart-data\n",
     {"series 1 items 4", "  item 1 \"1st Qtr\"\n",
      "  series 1 \"Sales\" 8.200000000000001 3.2 1.4 1.2\n"}},
    {"pdf/pdfium-annots.pdf",
     nullptr,
     "query pdf-annotations\n",
     {"pdf-annotations 4\n", "  0 page 1 index 0 type 2 subtype 0 rect 293.0 530.0 349.0 542.0\n",
      "  2 page 1 index 2 type 2 subtype 0 rect 149.0 476.0 191.0 487.0 text \"Text Note\"\n",
      "  3 page 2 index 0 type 28 subtype 0 rect 50.0 100.0 60.0 120.0\n"}},
    // An annotation's text comes with its record, however long.
    {"pdf/pdfium-annotation_highlight_long_content.pdf",
     nullptr,
     "query pdf-annotations\n",
     {"pdf-annotations 1\n", " text \"This is a note for that highlight annotation. Very long highlight", "long. END\"\n"}},
    {"pdf/qpdf-outlines-with-actions.pdf",
     nullptr,
     "pdf-outline\noutline-goto 3\nquery page\noutline-goto 9\nquery page\n",
     {"1 \"Potato 1 -> 5: /XYZ null null null\" item 1 page 6 bytes 34 kind 0\n",
      "3 \"Biherbadem 1.1.1 -> 12: /FitV 100\" item 3 page 13 bytes 33 kind 0\n",
      "1 \"Salad 2 -> 15: /XYZ 66 756 3\" item 11 page 16 bytes 28 kind 0\n", "pdf-outline 11 entries\n",
      "page 13\n", "page 2\n"}},
    // The host reads the title as UTF-8 with its byte count (an accented
    // letter takes two bytes), the action's kind and a web address.
    {"pdf/qpdf-lin1.pdf",
     nullptr,
     "pdf-outline\n",
     {"1 \"Is\xC3\xADs 1 -> 5: /XYZ null null null\" item 1 page 6 bytes 33 kind 0\n"}},
    {"pdf/pdfium-bookmarks.pdf",
     nullptr,
     "pdf-outline\n",
     {"1 \"Open Middle\" item 2 page 1 bytes 11 kind 3 url \"https://theplay.test\"\n",
      "2 \"Open Middle Descendant\" item 3 page 1 bytes 22 kind 0\n"}},
    // The host's rectangles of the text under an area: the first line, the
    // first word (narrower, from the same corner), none over blank paper.
    {"pdf/pdfium-hello_world.pdf",
     nullptr,
     "pdf-text-rect 1 2 0 0 2550 3300\npdf-text-rect 1 1 0 0 2550 3300\npdf-text-rect 1 1 0 0 10 10\n",
     {"pdf-text-rect 1 83 502 540 586\n", "pdf-text-rect 1 83 502 356 586\n", "pdf-text-rect 0 0 0 0 0\n"}},
    {"pdf/pdfium-hello_world.pdf",
     nullptr,
     "find world\nfind nothing-like-this\nselect 90 500 720 500\n",
     {"find page 1 hit \"world\"\n", "find page 1 hit none\n",
      "select \"Goodbye, world!\" notice 1536/1541\n"}},
    // A workbook's search goes as the sheet search's own record: from the
    // active cell (A4) over the later sheets and round to the first.
    {"xlsx/SampleSS.xlsx",
     nullptr,
     "find spreadsheet\nfind Testspreadsheet\n",
     {"find sheet 0 cell A1\n", "find not found\n"}},
    {"pdf/pdfium-hello_world.pdf",
     nullptr,
     "long-press 150 510\n",
     {"long-press \"Goodbye\" notice 1536/1541\n"}},
    // A workbook's print pages: counted for every sheet or the active one,
    // printed, and exported to PDF.
    {"xlsx/Tables.xlsx",
     nullptr,
     "print-count\nprint-count active\nprint pages 1-2 png all\nprint one active\nexport-pdf "
     "out.pdf\n",
     {"print-count 15\n", "print-count 1\n", "print: 2 pages written to pages\n",
      "print: 1 pages written to one\n", "export-pdf: out.pdf written\n"}},
    {"pdf/qpdf-20-pages.pdf",
     "user",
     "zoom 50\nquery zoom\ngoto 7\nquery page\nflip next\nquery page\nflip prev\nquery page\n",
     {"zoom 50\n", "page 7\n", "page 8\n", "page 7\n"}},
    // Switching the filter off is undone: it runs again with the value
    // chosen before; redo switches it off again (no menu then).
    {"xls/SimpleWithAutofilter.xls",
     nullptr,
     "filter B c\nfilter off\nundo\nquery filter-items B\nredo\nquery filter-items B\n",
     {"filter off\n",
      "filter-menu B 6\n  command \"All\"\n  command \"Ascending\"\n  command \"Descending\"\n"
      "  value \"b\"\n  value \"c\" ticked\n  value \"d\"\n"}},
};

void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.file; }

class KmvDocScript : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(KmvDocScript, PrintsTheEnginesAnswers) {
  const ScriptCase& c = GetParam();
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  std::ofstream(dir.path() + "/steps.kmv") << c.script;
  std::string args = "--strict --script steps.kmv ";
  if (c.password != nullptr) {
    std::ofstream(dir.path() + "/password") << c.password << "\n";
    args += "--password-file password ";
  }
  const HostRun r = runHost(dir.path(), args + quote(KrCorpusDir() + "/" + c.file));
  ASSERT_EQ(r.status, kKmvExitOk) << c.file << "\n" << r.err << r.out;
  size_t at = 0;
  for (const char* line : c.lines) {
    const size_t found = r.out.find(line, at);
    ASSERT_NE(found, std::string::npos) << c.file << ": no '" << line << "' after offset " << at << " in\n" << r.out;
    at = found + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, KmvDocScript, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ScriptCase>& info) {
                           std::string name;
                           for (const char* p = info.param.file; *p != 0; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name + "_" + std::to_string(info.index);
                         });

// A comma-separated file opens through the host as a workbook of one sheet
// named after the file: quoted fields keep their commas, doubled quotes and
// line breaks; a code page 949 copy of a corpus text reads in Korean; an
// empty file gives one empty sheet; each renders a page.
TEST(KmvDocScriptCsv, CommaSeparatedFilesOpenAsOneSheetWorkbooks) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  std::ofstream(dir.path() + "/people.csv", std::ios::binary)
      << "name,note\r\n\"Kim, Y.\",\"said \"\"hi\"\"\nthen left\"\r\nLee,3\r\n";
  std::ofstream(dir.path() + "/korean.csv", std::ios::binary) << KrReadFile(KrCorpusDir() + "/text/sample-korean.txt");
  std::ofstream(dir.path() + "/empty.csv", std::ios::binary) << KrReadFile(KrCorpusDir() + "/text/empty.txt");
  const struct {
    const char* file;
    const char* script;
    std::vector<const char*> lines;
  } kCases[] = {
      {"people.csv", "query sheets\ncell A2\nquery cell\ncell B2\nquery cell\ncell A3\nquery cell\nrender out\n",
       {"sheet 1 \"people\"\n", "sheets 1, 0 hidden, current 0\n", "cell A2 type 2 text \"Kim, Y.\"\n",
        "cell B2 type 2 text \"said \\\"hi\\\"\\nthen left\"\n", "cell A3 type 2 text \"Lee\"\n"}},
      {"korean.csv", "query sheets\ncell B1\nquery cell\n",
       {"sheet 1 \"korean\"\n", "cell B1 type 2 text \" \xEC\x97\xAD\xEC\x82\xAC\xEC\xA0\x81 \xEC\x9D\xB8"}},
      {"empty.csv", "query sheets\nrender out\n", {"sheet 1 \"empty\"\n", "sheets 1, 0 hidden, current 0\n"}},
  };
  for (const auto& c : kCases) {
    std::ofstream(dir.path() + "/steps.kmv") << c.script;
    std::system(("rm -rf '" + dir.path() + "/out'").c_str());
    const HostRun r = runHost(dir.path(), std::string("--strict --script steps.kmv ") + c.file);
    ASSERT_EQ(r.status, kKmvExitOk) << c.file << "\n" << r.err << r.out;
    size_t at = 0;
    for (const char* line : c.lines) {
      const size_t found = r.out.find(line, at);
      ASSERT_NE(found, std::string::npos) << c.file << ": no '" << line << "' after offset " << at << " in\n" << r.out;
      at = found + 1;
    }
    if (std::string(c.script).find("render") != std::string::npos) {
      EXPECT_FALSE(KrReadFile(dir.path() + "/out/page-0001.png").empty()) << c.file << "\n" << r.out;
    }
  }
}

// The page objects of a PDF file the engine wrote.
size_t PdfPageCount(const std::string& pdf) {
  size_t pages = 0;
  for (size_t at = pdf.find("/Type"); at != std::string::npos; at = pdf.find("/Type", at + 1)) {
    size_t v = at + 5;
    while (v < pdf.size() && (pdf[v] == ' ' || pdf[v] == '\n' || pdf[v] == '\r')) ++v;
    if (pdf.compare(v, 5, "/Page") == 0 && (v + 5 >= pdf.size() || pdf[v + 5] != 's')) ++pages;
  }
  return pages;
}

// One workbook's print pages are the same on every path and at every
// resolution: the open's page line and the count (at the host's dpi), the
// print job (its last page printed, the one after it refused) and the PDF
// export (at 72 dpi). Tables.xlsx once counted 13 at 96 dpi, 14 at 72 and
// 16 at 200, and exported 14.
TEST(KmvDocScriptExport, WorkbookPrintPagesAreTheSameOnEveryPathAndResolution) {
  static const struct {
    const char* file;
    int pages;
  } kCases[] = {{"xlsx/Tables.xlsx", 15}, {"xlsx/ConditionalFormattingSamples.xlsx", 36},
                {"xls/45538_classic_Header.xls", 11}};
  for (const auto& c : kCases) {
    for (int dpi : {72, 96, 150}) {
      SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(dpi) + " dpi");
      TempDir dir;
      ASSERT_FALSE(dir.path().empty());
      const std::string n = std::to_string(c.pages);
      std::ofstream(dir.path() + "/steps.kmv")
          << "print-count\nexport-pdf out.pdf\nprint last " << n << " png all\nprint after " << c.pages + 1
          << " png all\n";
      const HostRun r =
          runHost(dir.path(), "--dpi " + std::to_string(dpi) + " --script steps.kmv " + quote(KrCorpusDir() + "/" + c.file));
      EXPECT_NE(r.err.find(": " + n + " pages\n"), std::string::npos) << r.err;
      EXPECT_NE(r.out.find("print-count " + n + "\n"), std::string::npos) << r.out;
      EXPECT_EQ(PdfPageCount(KrReadFile(dir.path() + "/out.pdf")), static_cast<size_t>(c.pages));
      EXPECT_NE(r.out.find("print: 1 pages written to last\n"), std::string::npos) << r.out << r.err;
      EXPECT_NE(r.out.find("print: 0 pages written to after\n"), std::string::npos) << r.out;
    }
  }
}

// A slide's placeholders keep their text as a picture on screen, but in a
// PDF the text stays text: a reader finds the title and the subtitle (they
// came out as pictures of their glyphs, with no text to find).
TEST(KmvDocScriptExport, SlidePlaceholderTextStaysTextInAPdf) {
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  std::ofstream(dir.path() + "/steps.kmv") << "export-pdf out.pdf\n";
  const HostRun ok =
      runHost(dir.path(), "--strict --script steps.kmv " + quote(KrCorpusDir() + "/ppt/basic_test_ppt_file.ppt"));
  ASSERT_EQ(ok.status, kKmvExitOk) << ok.err << ok.out;
  std::string text;
  if (FILE* read = popen(("pdftotext -raw " + quote(dir.path() + "/out.pdf") + " -").c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, read)) > 0) text.append(buffer, n);
    pclose(read);
  }
  EXPECT_NE(text.find("This is a test title"), std::string::npos) << text;
  EXPECT_NE(text.find("This is a test subtitle"), std::string::npos) << text;
}

// A workbook's PDF holds its print pages, also when its cells lie millions
// of pages apart (a cell in the grid's last corner); the export never writes
// over a file beside its target.
TEST(KmvDocScriptExport, WorkbookPdfHoldsThePrintPagesAndLeavesTheFilesBesideIt) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  std::ofstream(dir.path() + "/steps.kmv") << "export-pdf out.pdf\nprint-count\n";
  const HostRun ok = runHost(dir.path(), "--strict --script steps.kmv " + quote(KrCorpusDir() + "/xlsx/Tables.xlsx"));
  ASSERT_EQ(ok.status, kKmvExitOk) << ok.err << ok.out;
  const std::string pdf = KrReadFile(dir.path() + "/out.pdf");
  ASSERT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
  // The PDF holds the pages the count and the open's page line give.
  const size_t counted = ok.out.find("print-count ");
  ASSERT_NE(counted, std::string::npos) << ok.out;
  const std::string pages = ok.out.substr(counted + 12, ok.out.find('\n', counted) - counted - 12);
  ASSERT_GT(std::atoi(pages.c_str()), 1) << ok.out;
  EXPECT_EQ(PdfPageCount(pdf), static_cast<size_t>(std::atoi(pages.c_str())));
  EXPECT_NE(ok.err.find(": " + pages + " pages\n"), std::string::npos) << ok.err;

  XlsxFixture far;
  far.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"1048576\"><c r=\"XFD1048576\">"
                "<v>2</v></c></row></sheetData>"};
  std::ofstream(dir.path() + "/far.xlsx", std::ios::binary) << far.build();
  std::ofstream(dir.path() + "/out.pdf", std::ios::binary) << "the old file";
  std::ofstream(dir.path() + "/again.kmv") << "export-pdf out.pdf\nprint-count\necho end\n";
  const HostRun spread = runHost(dir.path(), "--script again.kmv far.xlsx");
  EXPECT_NE(spread.out.find("print-count 2\n"), std::string::npos) << spread.out << spread.err;
  EXPECT_NE(spread.out.find("end\n"), std::string::npos) << spread.out << spread.err;
  EXPECT_EQ(PdfPageCount(KrReadFile(dir.path() + "/out.pdf")), 2u);
  EXPECT_EQ(KrReadFile(dir.path() + "/out.pdf.qpk"), "");
  std::ofstream(dir.path() + "/out.pdf", std::ios::binary) << "the old file";
  // A file beside the target under the old temporary name (another
  // program's, or what a killed export left) is never written over, and the
  // export goes on under a name of its own: it used to fail on every later
  // export to the same name.
  std::ofstream(dir.path() + "/out.pdf.qpk", std::ios::binary) << "someone else's";
  const HostRun taken = runHost(dir.path(), "--strict --script steps.kmv " + quote(KrCorpusDir() + "/xlsx/Tables.xlsx"));
  EXPECT_EQ(taken.status, kKmvExitOk) << taken.out << taken.err;
  EXPECT_NE(taken.out.find("print-count " + pages + "\n"), std::string::npos) << taken.out << taken.err;
  EXPECT_EQ(PdfPageCount(KrReadFile(dir.path() + "/out.pdf")), static_cast<size_t>(std::atoi(pages.c_str())));
  EXPECT_EQ(KrReadFile(dir.path() + "/out.pdf.qpk"), "someone else's");
  // Nothing else is left beside the target.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().filename().string().rfind("out.pdf", 0) == 0) ++files;
  }
  EXPECT_EQ(files, 2u);
}

// Text painted by a nested pass (a table cell, a footnote, a chart label)
// once put a font context back into the export device after it had ended,
// and the export crashed on the job thread; a crashed export's temporary
// then refused every later export to the same name.
TEST(KmvDocScriptExport, NestedTextPassesExportWithoutCrashing) {
  for (const char* file : {"docx/table_footnotes.docx", "xls/3dFormulas.xls", "pptx/shapes.pptx"}) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::ofstream(dir.path() + "/steps.kmv") << "export-pdf out.pdf\n";
    const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(KrCorpusDir() + "/" + file));
    ASSERT_EQ(r.status, kKmvExitOk) << file << "\n" << r.err << r.out;
    EXPECT_NE(r.out.find("export-pdf: out.pdf written\n"), std::string::npos) << file << r.out;
    EXPECT_EQ(KrReadFile(dir.path() + "/out.pdf").compare(0, 5, "%PDF-"), 0) << file;
  }
}

// A cell's text that reaches into a neighbour that is not empty stops at
// the cell's edge in the PDF, as on the screen and the printed page: its
// run goes out inside a saved state cut to the cell (it was written whole,
// over the neighbour's text), the neighbour's own text goes out uncut, and
// the file stays valid.
TEST(KmvDocScriptExport, CellTextStopsAtANeighbourThatIsNotEmpty) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  XlsxFixture book;
  book.sheets = {
      "<cols><col min=\"1\" max=\"2\" width=\"6\" customWidth=\"1\"/></cols><sheetData>"
      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Overflowing</t></is></c>"
      "<c r=\"B1\" t=\"inlineStr\"><is><t>Next</t></is></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Short</t></is></c></row>"
      "</sheetData>"};
  std::ofstream(dir.path() + "/cells.xlsx", std::ios::binary) << book.build();
  std::ofstream(dir.path() + "/steps.kmv") << "export-pdf out.pdf\n";
  const HostRun r =
      runHost(dir.path(), "--strict --script steps.kmv " + quote(dir.path() + "/cells.xlsx"));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  if (std::system("command -v qpdf >/dev/null") != 0) GTEST_SKIP() << "qpdf is not installed";
  const std::string out = quote(dir.path() + "/out.pdf");
  ASSERT_EQ(std::system(("qpdf --check " + out + " >/dev/null 2>&1").c_str()), 0);
  const std::string plain = dir.path() + "/plain.pdf";
  std::system(("qpdf --qdf --object-streams=disable " + out + " " + quote(plain)).c_str());
  const std::string file = KrReadFile(plain);
  const size_t overflowing = file.find("(Overflowing)");
  const size_t next = file.find("(Next)");
  const size_t shortText = file.find("(Short)");
  ASSERT_NE(overflowing, std::string::npos) << file;
  ASSERT_NE(next, std::string::npos) << file;
  ASSERT_NE(shortText, std::string::npos) << file;
  // The clip opened last before each run, and whether a restore ended it.
  auto cut = [&](size_t at) {
    const size_t clip = file.rfind(" re W n", at);
    return clip != std::string::npos && file.find("Q ", clip) > at;
  };
  EXPECT_TRUE(cut(overflowing)) << file;
  EXPECT_FALSE(cut(next)) << file;
  EXPECT_FALSE(cut(shortText)) << file;
}

// Documents with nothing to read export as valid PDFs all the same: an
// empty text, a blank HWP file, a document of pictures only, an empty
// workbook. qpdf checks each file and its pages are the engine's.
TEST(KmvDocScriptExport, DocumentsWithoutTextExportValidPdfs) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  std::ofstream(dir.path() + "/empty.txt", std::ios::binary);
  XlsxFixture none;
  none.sheets = {"<sheetData/>"};
  std::ofstream(dir.path() + "/empty.xlsx", std::ios::binary) << none.build();
  const std::string files[] = {dir.path() + "/empty.txt", dir.path() + "/empty.xlsx",
                               KrCorpusDir() + "/hwp/hwplib-basic-blank.hwp",
                               KrCorpusDir() + "/doc/Picture_Alternative_Text.doc"};
  std::ofstream(dir.path() + "/steps.kmv") << "export-pdf out.pdf\n";
  for (const std::string& file : files) {
    std::remove((dir.path() + "/out.pdf").c_str());
    const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(file));
    ASSERT_EQ(r.status, kKmvExitOk) << file << "\n" << r.err << r.out;
    EXPECT_NE(r.out.find("export-pdf: out.pdf written\n"), std::string::npos) << file << r.out;
    const std::string check = "qpdf --check " + quote(dir.path() + "/out.pdf") + " >/dev/null 2>&1";
    if (std::system("command -v qpdf >/dev/null") == 0) {
      EXPECT_EQ(std::system(check.c_str()), 0) << file;
    }
    EXPECT_EQ(KrReadFile(dir.path() + "/out.pdf").compare(0, 5, "%PDF-"), 0) << file;
  }
}

// A document exports the same bytes after another document in the same
// host as in a host of its own: an italic run measured in the italic face
// took the advances that the document before had measured upright in the
// same family (and the other way round), so its tab leaders and line
// breaks moved with what was open before.
TEST(KmvDocScriptExport, ADocumentExportsTheSameAfterAnotherOneInTheSameHost) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const char* const head = "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs22 ";
  std::ofstream(dir.path() + "/upright.rtf") << head << "Le contr\\'f4le du r\\'f4le\\tab 35\\par}\n";
  std::ofstream(dir.path() + "/italic.rtf") << head << "{\\i Le contr\\'f4le du r\\'f4le}\\tab 35\\par}\n";
  const struct {
    const char* before;
    const char* after;
  } kPairs[] = {{"upright.rtf", "italic.rtf"}, {"italic.rtf", "upright.rtf"}};
  for (const auto& pair : kPairs) {
    SCOPED_TRACE(std::string(pair.before) + " then " + pair.after);
    std::ofstream(dir.path() + "/alone.kmv") << "export-pdf alone.pdf\n";
    std::ofstream(dir.path() + "/both.kmv")
        << "export-pdf first.pdf\nclose\nopen " << pair.after << "\nexport-pdf second.pdf\n";
    const HostRun alone = runHost(dir.path(), std::string("--strict --script alone.kmv ") + pair.after);
    ASSERT_EQ(alone.status, kKmvExitOk) << alone.err << alone.out;
    const HostRun both = runHost(dir.path(), std::string("--strict --script both.kmv ") + pair.before);
    ASSERT_EQ(both.status, kKmvExitOk) << both.err << both.out;
    const std::string single = KrReadFile(dir.path() + "/alone.pdf");
    ASSERT_EQ(single.compare(0, 5, "%PDF-"), 0);
    EXPECT_TRUE(KrReadFile(dir.path() + "/second.pdf") == single);
  }
}

// A web archive is a word-processor document like the page it holds: it
// exports to PDF, saves as text and as an archive, and prints, under either
// name a browser gives it. The export answered "engine status 0" for every
// archive while the same page as HTML exported.
TEST(KmvDocScriptExport, WebArchivesExportSaveAndPrintUnderBothNames) {
  const std::string archive =
      "MIME-Version: 1.0\r\n"
      "Content-Type: multipart/related; boundary=\"b1\"; type=\"text/html\"\r\n\r\n"
      "--b1\r\nContent-Type: text/html; charset=\"utf-8\"\r\n"
      "Content-Transfer-Encoding: quoted-printable\r\n"
      "Content-Location: http://example.test/page.html\r\n\r\n"
      "<html><body><p>Archived page text</p></body></html>\r\n"
      "--b1--\r\n";
  for (const char* name : {"page.mht", "page.mhtml"}) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::ofstream(dir.path() + "/" + name, std::ios::binary) << archive;
    std::ofstream(dir.path() + "/steps.kmv") << "export-pdf out.pdf\nsave out.txt\nsave out.mht\nprint printed 1\n";
    const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + std::string(name));
    ASSERT_EQ(r.status, kKmvExitOk) << name << "\n" << r.err << r.out;
    for (const char* line : {"export-pdf: out.pdf written\n", "save: out.txt written\n", "save: out.mht written\n",
                             "print: 1 pages written"}) {
      EXPECT_NE(r.out.find(line), std::string::npos) << name << ": " << line << r.out;
    }
    EXPECT_EQ(KrReadFile(dir.path() + "/out.pdf").compare(0, 5, "%PDF-"), 0) << name;
    // The archive's page was read, not its envelope as text (UTF-16 text).
    const std::string text = KrReadFile(dir.path() + "/out.txt");
    std::string ascii;
    for (char c : text) {
      if (c != 0) ascii.push_back(c);
    }
    EXPECT_NE(ascii.find("Archived page text"), std::string::npos) << name << ": " << ascii;
    EXPECT_EQ(ascii.find("Content-Type"), std::string::npos) << name;
    EXPECT_EQ(KrReadFile(dir.path() + "/out.mht").rfind("MIME-Version: 1.0", 0), 0u) << name;
  }
}

// A PNG the host wrote, as RGB bytes; empty when missing or unreadable.
struct RgbPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

RgbPicture ReadPng(const std::string& path) {
  RgbPicture p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  image.format = PNG_FORMAT_RGB;
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) return RgbPicture{};
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  return p;
}

struct Bitmap {
  int width = 0, height = 0;
  int dark = 0;  // pixels of text ink (every channel below 128)
};

// A bitmap the host wrote, checked against the size it printed for it.
Bitmap bitmapOf(const HostRun& r, const std::string& dir, const char* action, const char* file) {
  Bitmap b;
  const RgbPicture picture = ReadPng(dir + "/" + file);
  EXPECT_GT(picture.width, 0) << file << "\n" << r.out << r.err;
  b.width = picture.width;
  b.height = picture.height;
  const std::vector<uint8_t>& rgb = picture.rgb;
  const std::string line = std::string(action) + ": " + std::to_string(b.width) + "x" + std::to_string(b.height) +
                           " written to ";
  EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) b.dark += rgb[i] < 128 && rgb[i + 1] < 128 && rgb[i + 2] < 128;
  return b;
}

// The heading strips and the cells the host draws while scrolling: the
// row strip is as high as the screen and as wide as the row numbers plus
// the frozen columns, the column strip the other way round; the cells come
// at the size asked, with their text; sizes the engine cannot draw and a
// document that is no workbook give a clear answer and no file.
TEST(KmvDocScriptSheetBitmaps, StripsAndCellsComeAtTheirSizesWithTheirText) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  std::string cells = "<sheetData>";
  for (int row = 1; row <= 30; ++row) {
    cells += "<row r=\"" + std::to_string(row) + "\">";
    for (const char* col : {"A", "B", "C", "D"})
      cells += std::string("<c r=\"") + col + std::to_string(row) + "\"><v>" + std::to_string(row * 1000) + "</v></c>";
    cells += "</row>";
  }
  cells += "</sheetData>";
  XlsxFixture plain, frozen;
  plain.sheets = {cells};
  frozen.sheets = {"<sheetViews><sheetView workbookViewId=\"0\"><pane xSplit=\"2\" ySplit=\"3\" topLeftCell=\"C4\" "
                   "activePane=\"bottomRight\" state=\"frozen\"/></sheetView></sheetViews>" + cells};
  std::ofstream(dir.path() + "/plain.xlsx", std::ios::binary) << plain.build();
  std::ofstream(dir.path() + "/frozen.xlsx", std::ios::binary) << frozen.build();
  std::ofstream(dir.path() + "/steps.kmv")
      << "header-bitmap rows out\nheader-bitmap cols out\ncontents-bitmap 0 0 300 200 out\n"
         "contents-bitmap 0 -40 300 200 top\n";
  Bitmap rows[2], cols[2];
  const char* const kFiles[] = {"plain.xlsx", "frozen.xlsx"};
  for (int i = 0; i < 2; ++i) {
    const HostRun r = runHost(dir.path(), std::string("--strict --script steps.kmv ") + kFiles[i]);
    ASSERT_EQ(r.status, kKmvExitOk) << kFiles[i] << "\n" << r.err << r.out;
    rows[i] = bitmapOf(r, dir.path(), "header-bitmap", "out/header_rows.png");
    cols[i] = bitmapOf(r, dir.path(), "header-bitmap", "out/header_cols.png");
    const Bitmap cells = bitmapOf(r, dir.path(), "contents-bitmap", "out/contents.png");
    EXPECT_EQ(cells.width, 300);
    EXPECT_EQ(cells.height, 200);
    EXPECT_GT(cells.dark, 50) << kFiles[i] << ": the numbers are drawn";
    // A scroll above the first row starts at the first row.
    EXPECT_EQ(KrReadFile(dir.path() + "/top/contents.png"), KrReadFile(dir.path() + "/out/contents.png"));
    EXPECT_GT(rows[i].dark, 20) << kFiles[i] << ": the row numbers are drawn";
    EXPECT_GT(cols[i].dark, 20) << kFiles[i] << ": the column letters are drawn";
    // Strips run along the screen and are narrow across it.
    EXPECT_GT(rows[i].height, 4 * rows[i].width) << kFiles[i];
    EXPECT_GT(cols[i].width, 4 * cols[i].height) << kFiles[i];
  }
  EXPECT_EQ(rows[0].height, rows[1].height);
  EXPECT_EQ(cols[0].width, cols[1].width);
  // Two frozen columns widen the row strip, three frozen rows heighten the
  // column strip, by at least a default column and three default rows.
  EXPECT_GE(rows[1].width - rows[0].width, 40) << rows[0].width << " " << rows[1].width;
  EXPECT_GE(cols[1].height - cols[0].height, 3 * 12) << cols[0].height << " " << cols[1].height;

  // Sizes outside 1..16384, and documents that are no workbook.
  std::ofstream(dir.path() + "/bad.kmv") << "contents-bitmap 0 0 -5 10 bad\ncontents-bitmap 0 0 10 0 bad\n"
                                            "contents-bitmap 0 0 16385 10 bad\ncontents-bitmap 0 0 10 2147483647 bad\n"
                                            "echo end\n";
  std::ofstream(dir.path() + "/other.kmv") << "header-bitmap rows bad\nheader-bitmap cols bad\n"
                                              "contents-bitmap 0 0 10 10 bad\necho end\n";
  const struct {
    const char* script;
    std::string file;
    size_t refusals;
  } kRefused[] = {
      {"bad.kmv", "plain.xlsx", 4},
      {"other.kmv", quote(KrCorpusDir() + "/pdf/pdfium-hello_world.pdf"), 3},
      {"other.kmv", quote(KrCorpusDir() + "/docx/CU001-Chart-Cached-Data-01.docx"), 3},
  };
  for (const auto& c : kRefused) {
    const HostRun r = runHost(dir.path(), std::string("--script ") + c.script + " " + c.file);
    EXPECT_EQ(r.status, kKmvExitOk) << c.file << "\n" << r.err;
    EXPECT_NE(r.out.find("end\n"), std::string::npos) << c.file << "\n" << r.out << r.err;
    // Each refusal is one line: the engine's answer for bad sizes, the
    // host's for a document that is no workbook.
    size_t refusals = 0;
    for (size_t at = r.err.find("bitmap: "); at != std::string::npos; at = r.err.find("bitmap: ", at + 1)) {
      const std::string why = r.err.substr(at + 8, 12);
      if (why.rfind("no bitmap", 0) == 0 || why.rfind("not a workbo", 0) == 0) ++refusals;
    }
    EXPECT_EQ(refusals, c.refusals) << c.file << "\n" << r.err;
    for (const char* f : {"bad/contents.png", "bad/header_rows.png", "bad/header_cols.png"}) {
      std::FILE* written = std::fopen((dir.path() + "/" + f).c_str(), "rb");
      EXPECT_EQ(written, nullptr) << c.file << ": " << f;
      if (written != nullptr) std::fclose(written);
    }
  }
}

// Actions a document of another kind does not do are answered, never a
// crash: the script goes on and the host names the action.
TEST(KmvDocScriptRefusals, OtherKindsAnswerNotDone) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  std::ofstream(dir.path() + "/steps.kmv")
      << "query sheets\nquery cell\nquery selection\nquery comment all\nquery filter-items A\n"
         "query chart-data\nquery pdf-annotations\ncell B2\nsheet 2\npdf-outline\noutline-goto 1\n"
         "select 1 1 50 50\nlong-press 10 10\nfling 0 -2000\nflip next\nfind zzz\necho end\n";
  for (const char* file : {"docx/CU001-Chart-Cached-Data-01.docx", "xls/SimpleWithComments.xls",
                           "pdf/pdfium-hello_world.pdf", "text/empty.txt"}) {
    const HostRun r = runHost(dir.path(), "--script steps.kmv " + quote(KrCorpusDir() + "/" + file));
    EXPECT_EQ(r.status, kKmvExitOk) << file << "\n" << r.err;
    EXPECT_NE(r.out.find("end\n"), std::string::npos) << file << "\n" << r.out << r.err;
  }
}

}  // namespace

namespace {

// An 8-bit RGB picture of a written PNG file; empty when it cannot be read.
// Pixels far from white paper.
int InkedPixels(const RgbPicture& p) {
  int inked = 0;
  for (size_t i = 0; i + 2 < p.rgb.size(); i += 3)
    if (p.rgb[i] < 160 || p.rgb[i + 1] < 160 || p.rgb[i + 2] < 160) ++inked;
  return inked;
}

}  // namespace

// An open PDF document prints: one PNG file per page, in the page's shape,
// with the page's ink on it; a page the document does not have is reported
// as not printed, and nothing is written for it.
TEST(KmvDocScriptPrint, APdfPrintsOnePngPerPageInThePagesShape) {
  struct PrintCase {
    const char* file;
    int pages;
    double pageWidth, pageHeight;  // points
  } const kCases[] = {
      {"pdf/pdfium-bookmarks.pdf", 2, 612, 792},
      {"pdf/pdfium-hello_world_2_pages.pdf", 2, 200, 200},
      {"pdf/pdfium-clip_path.pdf", 1, 100, 50},
  };
  for (const PrintCase& c : kCases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string beyond = std::to_string(c.pages + 1);
    std::ofstream(dir.path() + "/steps.kmv")
        << "print all png\nprint some 1," << beyond << " png\nprint none " << beyond << " png\n";
    const HostRun r = runHost(dir.path(), "--script steps.kmv " + quote(KrCorpusDir() + "/" + c.file));
    ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
    const std::string n = std::to_string(c.pages);
    EXPECT_NE(r.out.find("print: " + n + " pages written to all\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("print: 1 pages written to some, 1 failed\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("print: 0 pages written to none, 1 failed\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("print: no page was printed"), std::string::npos) << r.err;
    for (int page = 1; page <= c.pages + 1; ++page) {
      char name[32];
      std::snprintf(name, sizeof name, "/all/printimg_%04d.png", page);
      const RgbPicture p = ReadPng(dir.path() + name);
      if (page > c.pages) {
        EXPECT_EQ(p.width, 0) << "a page past the last was written";
        continue;
      }
      ASSERT_GT(p.width, 100) << page;
      ASSERT_GT(p.height, 100) << page;
      const double aspect = double(p.width) / p.height, wanted = c.pageWidth / c.pageHeight;
      EXPECT_LT(std::fabs(aspect - wanted) / wanted, 0.02) << page << ": " << p.width << " x " << p.height;
      EXPECT_GT(InkedPixels(p), 100) << page;
    }
    EXPECT_GT(ReadPng(dir.path() + "/some/printimg_0001.png").width, 0);
    EXPECT_EQ(ReadPng(dir.path() + "/some/printimg_0002.png").width, 0);
    EXPECT_EQ(ReadPng(dir.path() + "/none/printimg_0001.png").width, 0);
  }
}

// Find, replace and replace-all on a workbook through the host: hits in
// order with the options, the walk going on from the last sheet to the
// first, replace-all in commands of at most 100 (250 hits: 100, 100, 50),
// each one undo step, and a find text of stars that answers.
TEST(KmvDocScriptFind, WorkbookFindWrapsAndReplaceAllGoesInHundreds) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  std::string rows;
  for (int r = 1; r <= 125; ++r) {
    const std::string n = std::to_string(r);
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>cat</t></is></c><c r=\"B" + n +
            "\" t=\"inlineStr\"><is><t>a Cat</t></is></c></row>";
  }
  XlsxFixture book;
  book.workbook = "<sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\"/>"
                  "<sheet name=\"Three\" sheetId=\"3\" r:id=\"rId3\"/>";
  book.sheets = {
      "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>start</t></is></c>"
      "<c r=\"C1\" t=\"inlineStr\"><is><t>apple</t></is></c></row>"
      "<row r=\"3\"><c r=\"B3\" t=\"inlineStr\"><is><t>Apple pie</t></is></c></row></sheetData>",
      "<sheetData><row r=\"2\"><c r=\"D2\" t=\"inlineStr\"><is><t>pineapple</t></is></c></row></sheetData>",
      "<sheetData>" + rows + "</sheetData>"};
  std::ofstream(dir.path() + "/book.xlsx", std::ios::binary) << book.build();
  std::ofstream(dir.path() + "/steps.kmv")
      << "find apple\nfind apple\nfind apple\nfind apple\nfind apple\n"
         "find apple case\nfind apple case\nfind apple whole\nfind apple back\nfind pear\n"
         "sheet 3\ncell A1\nfind Cat case\n"
         "replace-all cat dog\nreplace-all cat dog\nreplace-all cat dog\nreplace-all cat dog\n"
         "undo\nundo\ncell A1\nfind dog\nquery cell\n"
         "find " + std::string(10000, '*') + "b\n"
         "cell A1\nfind x\nreplace x y\nfind pineapple\nreplace pineapple fir\nquery cell\n";
  const HostRun r = runHost(dir.path(), "--strict --script steps.kmv book.xlsx");
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  const std::vector<const char*> lines = {
      "find sheet 0 cell C1\n", "find sheet 0 cell B3\n", "find sheet 1 cell D2\n",
      "find sheet 0 cell C1\n",  // from the last sheet round to the first
      "find sheet 0 cell B3\n",
      "find sheet 1 cell D2\n", "find sheet 0 cell C1\n",  // case: B3 is passed over
      "find sheet 0 cell C1\n",                            // whole cell
      "find sheet 1 cell D2\n",                            // backwards
      "find not found\n",
      "find sheet 2 cell B1\n",
      "replace-all: 100 replaced\n", "replace-all: 100 replaced\n", "replace-all: 50 replaced\n",
      "replace-all: 0 replaced\n",
      // Two undo steps give 150 cells back; the first 100 stay.
      "find sheet 2 cell B1\n", "cell B1 type 2 text \"a dog\"\n",
      // The host's record keeps the first 127 bytes: stars alone, which
      // match the next cell.
      "find sheet 2 cell A2\n",
      "find not found\n", "replace: 0 replaced\n",
      "find sheet 1 cell D2\n", "replace: replaced\n", "cell D2 type 2 text \"fir\"\n"};
  size_t at = 0;
  for (const char* line : lines) {
    const size_t found = r.out.find(line, at);
    ASSERT_NE(found, std::string::npos) << "no '" << line << "' after offset " << at << " in\n" << r.out;
    at = found + 1;
  }
}

// A workbook saved with a filter opens with the rows it rejects hidden;
// switched off every row shows, switched on again over the block around
// the active cell it hides none. A sort by a column puts blanks last and
// undo gives the rows back; the text comes out block by block.
TEST(KmvDocScriptFilter, AFilterFromTheFileHidesItsRowsAndASortIsUndone) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  XlsxFixture f;
  std::string cells = "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>n</t></is></c>"
                      "<c r=\"B1\" t=\"inlineStr\"><is><t>k</t></is></c><c r=\"C1\" t=\"inlineStr\"><is><t>s</t></is></c></row>";
  const char* kinds[] = {"x", "y", "", "x", "z", "y"};
  for (int i = 0; i < 6; ++i) {
    const std::string r = std::to_string(i + 2);
    cells += "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>" + std::to_string(i + 1) + "</v></c>";
    if (*kinds[i] != 0) cells += "<c r=\"B" + r + "\" t=\"inlineStr\"><is><t>" + kinds[i] + "</t></is></c>";
    cells += "<c r=\"C" + r + "\"><v>" + std::to_string(10 * (i + 1)) + ".5</v></c></row>";
  }
  cells += "</sheetData>";
  f.sheets = {cells + "<autoFilter ref=\"A1:C7\"><filterColumn colId=\"1\"><filters><filter val=\"x\"/></filters>"
                      "</filterColumn><filterColumn colId=\"2\"><customFilters><customFilter operator=\"lessThan\" "
                      "val=\"40.5\"/></customFilters></filterColumn></autoFilter>"};
  std::ofstream(dir.path() + "/filtered.xlsx", std::ios::binary) << f.build();
  std::ofstream(dir.path() + "/steps.kmv")
      << "render on\nfilter on\nquery filter-items B\nfilter off\nrender off\nfilter on\nfilter off\nextract-text 1\n"
         "sort A1:C20 B desc\nextract-text 1\nundo\nextract-text 1\nsort A2:C7 B asc\nextract-text 1\n";
  const HostRun r = runHost(dir.path(), "--strict --script steps.kmv filtered.xlsx");
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  const std::string original = "  block 1 \"n k s 1 x 10.5 2 y 20.5 3 30.5 4 x 40.5 5 z 50.5 6 y 60.5 \"\n";
  const char* const lines[] = {
      // x with a size below 40.5: only the first data row stays.
      "filter on A1:C7 columns 3 hidden 5\n",
      "filter-menu B 7\n  command \"All\"\n  command \"Ascending\"\n  command \"Descending\"\n  value \"\"\n"
      "  value \"x\" ticked\n  value \"y\"\n  value \"z\"\n",
      "filter off\n", "filter on A1:C7 columns 3 hidden 0\n", "filter off\n", original.c_str(),
      // Descending over the header too: the header's text sorts among the
      // kinds, the blank comes last.
      "  block 1 \"5 z 50.5 2 y 20.5 6 y 60.5 1 x 10.5 4 x 40.5 n k s 3 30.5 \"\n", original.c_str(),
      "  block 1 \"n k s 1 x 10.5 4 x 40.5 2 y 20.5 6 y 60.5 5 z 50.5 3 30.5 \"\n",
  };
  size_t at = 0;
  for (const char* line : lines) {
    const size_t found = r.out.find(line, at);
    ASSERT_NE(found, std::string::npos) << "no '" << line << "' after offset " << at << " in\n" << r.out;
    at = found + 1;
  }
  // The buttons are screen controls: the page printed while the filter
  // runs has none of their frames and triangles (each some twenty pixels
  // of their ink); it had all three.
  auto buttonInk = [&](const char* folder) {
    const RgbPicture p = ReadPng(dir.path() + "/" + folder + "/page-0001.png");
    EXPECT_GT(p.width, 0) << folder;
    int n = 0;
    for (size_t i = 0; i + 2 < p.rgb.size(); i += 3) n += p.rgb[i] == 0x40 && p.rgb[i + 1] == 0x40 && p.rgb[i + 2] == 0x40;
    return n;
  };
  EXPECT_LT(buttonInk("on"), 20);
  EXPECT_LT(buttonInk("off"), 20);
}

// Event 56's job-queue switch answers as the viewer takes it: a document
// with a class keeps its mode (-2); a viewer file's pages the viewer draws
// itself (0, the host's configuration says so in word 13), and asked again
// the mode in force answers -1; a mode the switch does not know is -4.
// Whatever it answered, the zoom and the turn that follow apply (they were
// lost to the viewer's queue until mode 0: the zoom stayed, the page
// stayed upright).
TEST(KmvDocScript, TheJobQueueSwitchAnswersAndTheViewKeepsWorking) {
  struct Row {
    std::string file;
    int toOne;  // the switch's answer to mode 1
  } rows[] = {{KrCorpusDir() + "/docx/55733.docx", -2},
              {std::string(KR_SOURCE_ROOT) + "/tests/data/kmv/text.kmv", 0},
              {std::string(KR_SOURCE_ROOT) + "/tests/data/kmv/grid.kmv", 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::ofstream(dir.path() + "/steps.kmv")
        << "job-queue 1\njob-queue 1\nzoom 200\nrotate 90\nquery config\njob-queue 0\njob-queue 7\nquery config\n";
    const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(row.file));
    ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
    const bool switched = row.toOne == 0;
    const std::string queue = switched ? " own-queue 1\n" : " own-queue 0\n";
    const size_t first = r.out.find("job-queue mode 1 answer " + std::to_string(row.toOne) + queue);
    ASSERT_NE(first, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("job-queue mode 1 answer " + std::to_string(switched ? -1 : row.toOne) + queue, first + 1),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("job-queue mode 0 answer " + std::to_string(switched ? 0 : -1) + " own-queue 0\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("job-queue mode 7 answer -4 own-queue 0\n"), std::string::npos) << r.out;
    int words[2][14] = {};
    size_t at = 0;
    for (auto& w : words) {
      at = r.out.find("config ", at);
      ASSERT_NE(at, std::string::npos) << r.out;
      const char* p = r.out.c_str() + at + 7;
      for (int& word : w) word = static_cast<int>(std::strtol(p, const_cast<char**>(&p), 10));
      ++at;
    }
    EXPECT_EQ(words[0][3], 20000) << "the zoom after the switch";
    if (switched) {
      EXPECT_EQ(words[0][6], 90) << "the turn after the switch";
      EXPECT_EQ(words[0][13], 1) << "the viewer draws its own pages";
    }
    EXPECT_EQ(words[1][13], 0) << "back in mode 0";
  }
}

// A viewer file shows in job-queue mode 1 what it shows through the
// engine's jobs: each screen after a zoom, a page move, a scroll, a zoom to
// a rectangle, a turn there and back and a drag is the one mode 0 shows,
// the pages rendered at their own screen sizes are too, and a page move
// tells the host the page shown (page 3 of 4). Mode 1 was refused; taken
// without the viewer's entries, each of these changed nothing or showed
// the old page. A viewer file of several pages is a strip of pages, which
// draws its pages through its own layout: it refuses mode 1 (-3) and shows
// the same whichever mode the host asked for; its page move is done at
// once, with the page-move notice (message 7).
TEST(KmvDocScript, AViewerDrawingItsOwnPagesShowsWhatTheJobsShow) {
  struct Row {
    const char* file;
    const char* steps;
    const char* moved;  // the host's page notice after the page move, or ""
    int toOne;          // the switch's answer to mode 1
  } rows[] = {
      {"mixed.kmv",
       "zoom 200\ncapture zoom.png png\nhost-messages on\ngoto 3\nhost-messages off\nquery config\n"
       "capture goto.png png\nscroll 30 60\ncapture scroll.png png\nzoom-rect 10 10 200 200\nquery config\n"
       "capture rect.png png\nrotate 90\nquery config\nrotate 0\ncapture turn.png png\ndrag 300 400 100 100\n"
       "capture drag.png png\nrender pages 1-4\n",
       "host message: event 11 code 7 ", -3},
      {"grid.kmv",
       "zoom 300\ncapture zoom.png png\nscroll 100 200\ncapture scroll.png png\nzoom-rect 0 0 300 300\n"
       "query config\ncapture rect.png png\nrotate 270\nquery config\nrotate 0\ncapture turn.png png\n"
       "render pages\n",
       "", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    const std::string file = std::string(KR_SOURCE_ROOT) + "/tests/data/kmv/" + row.file;
    TempDir dirs[2];
    HostRun runs[2];
    for (int mode = 0; mode < 2; ++mode) {
      ASSERT_FALSE(dirs[mode].path().empty());
      std::ofstream(dirs[mode].path() + "/steps.kmv") << "job-queue " << mode << "\n" << row.steps;
      runs[mode] = runHost(dirs[mode].path(), "--strict --script steps.kmv " + quote(file));
      ASSERT_EQ(runs[mode].status, kKmvExitOk) << runs[mode].err << runs[mode].out;
    }
    const int ownQueue = row.toOne == 0 ? 1 : 0;
    ASSERT_NE(runs[1].out.find("job-queue mode 1 answer " + std::to_string(row.toOne) +
                               " own-queue " + std::to_string(ownQueue) + "\n"),
              std::string::npos)
        << runs[1].out;
    // The configurations agree but for word 13 (1 while the viewer draws).
    auto configs = [](const std::string& out, int mode) {
      std::vector<std::string> lines;
      for (size_t at = out.find("config "); at != std::string::npos; at = out.find("config ", at + 1)) {
        std::vector<long> words;
        const char* p = out.c_str() + at + 7;
        for (int i = 0; i < 20; ++i) words.push_back(std::strtol(p, const_cast<char**>(&p), 10));
        EXPECT_EQ(words[13], mode) << out;
        words[13] = 0;
        std::string line;
        for (long w : words) line += std::to_string(w) + " ";
        lines.push_back(line);
      }
      return lines;
    };
    EXPECT_EQ(configs(runs[1].out, ownQueue), configs(runs[0].out, 0));
    if (*row.moved != 0) {
      EXPECT_NE(runs[1].out.find(row.moved), std::string::npos) << runs[1].out;
      EXPECT_NE(runs[1].out.find("config 3 4 "), std::string::npos) << runs[1].out;
    }
    for (const char* shot : {"zoom.png", "goto.png", "scroll.png", "rect.png", "turn.png", "drag.png",
                             "pages/page-0001.png", "pages/page-0003.png"}) {
      const std::string jobs = KrReadFile(dirs[0].path() + "/" + shot);
      if (jobs.empty()) continue;  // a step the row does not take
      EXPECT_EQ(KrReadFile(dirs[1].path() + "/" + shot), jobs) << shot;
    }
  }
}

// The general scroll moves a viewer file's text page as it moves a grid
// page: the screen after `scroll` is not the one before (it stayed put).
TEST(KmvDocScript, TheGeneralScrollMovesAViewerFilesPages) {
  for (const char* name : {"text.kmv", "mixed.kmv", "grid.kmv"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::ofstream(dir.path() + "/steps.kmv") << "zoom 300\ncapture before.png png\nscroll 100 200\ncapture after.png png\n";
    const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " +
                                              quote(std::string(KR_SOURCE_ROOT) + "/tests/data/kmv/" + name));
    ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
    const std::string before = KrReadFile(dir.path() + "/before.png");
    ASSERT_FALSE(before.empty());
    EXPECT_NE(KrReadFile(dir.path() + "/after.png"), before);
  }
}

// A turned page's screen: the screen image is laid out for the turned
// screen (landscape after a quarter turn) and shows the page's text inside
// it. The capture came back black (the image was made again at the turned
// size after the page was composed into one of the old shape), the
// page's text ran off the screen, and the page sat at the screen's left.
// The viewer file is a strip of pages: at the strip's fit zoom (the least
// zoom, where a zoom-out step ends) a turn fits the page to the turned
// screen. Turned back, the strip grows about the screen's centre to the
// upright fit zoom, so the page stands higher than the screen's top and the
// next page shows below it: only its width is inside the screen then.
TEST(KmvDocScript, ATurnedPageIsComposedInsideTheTurnedScreen) {
  struct Case {
    const char* steps;
    int width, height;  // of the capture, on the host's 794 x 1123 screen
    bool wholePage;     // the page's text wholly inside the screen
  } cases[] = {{"", 794, 1123, true},
               {"rotate 90\n", 1123, 794, true},
               {"rotate 180\n", 794, 1123, true},
               {"rotate 270\n", 1123, 794, true},
               {"rotate 90\nrotate 0\n", 794, 1123, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::ofstream(dir.path() + "/steps.kmv") << "zoom-step out\n"
                                             << c.steps << "capture screen.png png\n";
    const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " +
                                              quote(std::string(KR_SOURCE_ROOT) + "/tests/data/kmv/mixed.kmv"));
    ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
    const RgbPicture p = ReadPng(dir.path() + "/screen.png");
    ASSERT_EQ(p.width, c.width);
    ASSERT_EQ(p.height, c.height);
    // The text's ink: a small share of the screen, all of it off the
    // screen's borders (the page edge's shadow is grey, not ink).
    int64_t ink = 0;
    int left = p.width, top = p.height, right = -1, bottom = -1;
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        const uint8_t* px = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
        if (px[0] >= 96 || px[1] >= 96 || px[2] >= 96) continue;
        ++ink;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    const int64_t area = int64_t{p.width} * p.height;
    EXPECT_GT(ink, 2000) << "the page's text is on the screen";
    EXPECT_LT(ink, area / 10) << "a screen of text, not a dark one";
    EXPECT_GT(left, 8);
    EXPECT_LT(right, p.width - 8);
    if (c.wholePage) {
      EXPECT_GT(top, 8);
      EXPECT_LT(bottom, p.height - 8);
    }
    // Upright text: the page's text block is taller than it is wide (the
    // tiles turned into the screen laid it on its side).
    if (right >= left) EXPECT_LT(right - left, bottom - top) << left << "," << top << " " << right << "," << bottom;
    // The page, narrower than the landscape screen, stands in its middle
    // (it stood at the screen's left edge).
    if (p.width > p.height) {
      EXPECT_LT(std::abs((left + right) / 2 - p.width / 2), p.width / 6) << left << " " << right;
    }
  }
}

// A find on a strip of pages shows the page of the hit: the search leaves
// the strip, finds "Formes" on page 3 and takes the strip up again there,
// whose pages the job's repaint draws (the screen showed page 1's tiles
// under page 3's hit mark until the next event drew the strip).
TEST(KmvDocScript, AFindOnAStripOfPagesShowsTheHitsPage) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  std::ofstream(dir.path() + "/steps.kmv") << "find Formes\ncapture hit.png png\n";
  const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " +
                                            quote(std::string(KR_SOURCE_ROOT) + "/tests/data/kmv/mixed.kmv"));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_NE(r.out.find("find page 3 "), std::string::npos) << r.out;
  const RgbPicture p = ReadPng(dir.path() + "/hit.png");
  ASSERT_GT(p.width, 0);
  // Page 3's orange rectangle (page 1 has no orange).
  int64_t orange = 0;
  for (size_t i = 0; i + 2 < p.rgb.size(); i += 3) {
    orange += p.rgb[i] > 200 && p.rgb[i + 1] > 100 && p.rgb[i + 1] < 150 && p.rgb[i + 2] < 90;
  }
  EXPECT_GT(orange, 5000) << "the hit's page is on the screen";
}

// The reflow view breaks a page's lines again for a zoom to a rectangle and
// for a turn: at twice the size the lines still end inside the screen, and
// on the turned (landscape) screen they run on past the upright screen's
// width. A viewer file of one page shows one page at a time, one of four
// pages a strip of them.
TEST(KmvDocScript, TheReflowViewBreaksItsLinesAgainForAZoomToARectangleAndATurn) {
  // The text's ink: its rightmost column, -1 without any.
  auto rightmostInk = [](const RgbPicture& p) {
    int right = -1;
    for (int y = 0; y < p.height; ++y) {
      for (int x = right + 1; x < p.width; ++x) {
        const uint8_t* px = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
        if (px[0] < 96 && px[1] < 96 && px[2] < 96) right = x;
      }
    }
    return right;
  };
  for (const char* name : {"text.kmv", "mixed.kmv"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::ofstream(dir.path() + "/steps.kmv")
        << "reflow on\ncapture flowed.png png\nzoom-rect 0 0 200 200\nquery zoom\n"
           "capture zoomed.png png\nrotate 90\ncapture turned.png png\n";
    const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " +
                                              quote(std::string(KR_SOURCE_ROOT) + "/tests/data/kmv/" + name));
    ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
    EXPECT_NE(r.out.find("zoom 200\n"), std::string::npos) << r.out;
    const RgbPicture flowed = ReadPng(dir.path() + "/flowed.png");
    const RgbPicture zoomed = ReadPng(dir.path() + "/zoomed.png");
    const RgbPicture turned = ReadPng(dir.path() + "/turned.png");
    ASSERT_EQ(zoomed.width, 794);
    ASSERT_EQ(turned.width, 1123);
    const int before = rightmostInk(flowed);
    ASSERT_GT(before, 0);
    EXPECT_LT(before, 794 / 2 + 200) << "the flowed lines are shorter than the screen";
    const int big = rightmostInk(zoomed);
    EXPECT_GT(big, before) << "the lines are drawn larger";
    EXPECT_LT(big, zoomed.width - 2) << "and broken again inside the screen";
    const int wide = rightmostInk(turned);
    EXPECT_GT(wide, zoomed.width) << "the turned screen's lines run on past the upright width";
    EXPECT_LT(wide, turned.width - 2);
  }
}

// A turned word-processor document or slide: the screen image is laid out
// for the turned screen and shows the page there. The word-processor view
// made its screen image again at the unturned size, which the capture then
// made again at the turned one: a black screen at every turn; and it
// centred the page in the upright screen's width.
TEST(KmvDocScript, ATurnedWordProcessorPageIsPaintedIntoTheTurnedScreen) {
  struct Case {
    const char* steps;
    int width, height;  // of the capture, on the host's 794 x 1123 screen
  } turns[] = {{"", 794, 1123},
               {"rotate 90\n", 1123, 794},
               {"rotate 180\n", 794, 1123},
               {"rotate 270\n", 1123, 794},
               {"rotate 90\nrotate 0\n", 794, 1123}};
  struct File {
    const char* name;
    bool text;  // dark text on a light page (a slide may be dark all over)
  } files[] = {{"docx/HC031-Complicated-Document.docx", true}, {"pptx/45545_Comment.pptx", false}};
  for (const File& f : files) {
    for (const Case& c : turns) {
      SCOPED_TRACE(std::string(f.name) + ": " + c.steps);
      TempDir dir;
      ASSERT_FALSE(dir.path().empty());
      std::ofstream(dir.path() + "/steps.kmv") << c.steps << "capture screen.png png\n";
      const HostRun r =
          runHost(dir.path(), "--strict --script steps.kmv " + quote(KrCorpusDir() + "/" + f.name));
      ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
      const RgbPicture p = ReadPng(dir.path() + "/screen.png");
      ASSERT_EQ(p.width, c.width);
      ASSERT_EQ(p.height, c.height);
      int64_t ink = 0, black = 0;
      int left = p.width, top = p.height, right = -1, bottom = -1;
      for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
          const uint8_t* px = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
          if (px[0] < 16 && px[1] < 16 && px[2] < 16) ++black;
          if (px[0] >= 96 || px[1] >= 96 || px[2] >= 96) continue;
          ++ink;
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
      const int64_t area = int64_t{p.width} * p.height;
      EXPECT_LT(black, area / 10) << "the page is painted, not a black screen";
      if (!f.text) continue;
      EXPECT_GT(ink, 2000) << "the page's text is on the screen";
      EXPECT_LT(ink, area / 10);
      EXPECT_GT(left, 8);
      EXPECT_GT(top, 8);
      EXPECT_LT(right, p.width - 8);
      // The fitted page runs on below the upright screen; the landscape
      // screen holds the whole page.
      if (p.width > p.height) EXPECT_LT(bottom, p.height - 8);
      // The page stands in the middle of the landscape screen (it stood at
      // the left, centred in the upright screen's width).
      if (p.width > p.height) {
        EXPECT_LT(std::abs((left + right) / 2 - p.width / 2), p.width / 6) << left << " " << right;
      }
    }
  }
}

// IThumbnail's strip follows the host's thumbnail-making switch (the viewer
// properties): refused while it is off, a notice for the asked page once it
// is on (it stayed refused whatever the host set).
// IThumbnail mode 2 sends the overview (the previous and the current page
// stacked on the grey around the pages) with the document's rotation; a
// one-page document has none.
TEST(KmvDocScript, TheOverviewShowsTwoPagesOnTheGreyAroundThem) {
  struct Case {
    std::string file;
    const char* steps;
    const char* expected;  // null: no overview
  };
  const Case cases[] = {
      {std::string(KR_SOURCE_ROOT) + "/tests/data/kmv/mixed.kmv", "overview\n",
       "overview: corner 0xdefb rotation 0"},
      {std::string(KR_SOURCE_ROOT) + "/tests/data/kmv/mixed.kmv", "rotate 90\noverview\n",
       "overview: corner 0xdefb rotation 90"},
      {KrCorpusDir() + "/docx/Headers.docx", "overview\n", "overview: corner 0xdefb rotation 0"},
      {std::string(KR_SOURCE_ROOT) + "/tests/data/kmv/links.kmv", "overview\n", nullptr},
      {KrCorpusDir() + "/docx/55733.docx", "overview\n", nullptr},  // one page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + ": " + c.steps);
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::ofstream(dir.path() + "/steps.kmv") << "property bMakeThumbnailImage 1\n" << c.steps;
    const HostRun r = runHost(dir.path(), "--script steps.kmv " + quote(c.file));
    if (c.expected != nullptr) {
      ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
      EXPECT_NE(r.out.find(c.expected), std::string::npos) << r.err << r.out;
    } else {
      EXPECT_NE(r.err.find("no overview reached the host"), std::string::npos) << r.err << r.out;
    }
  }
}

TEST(KmvDocScript, TheThumbnailStripFollowsTheThumbnailMakingSwitch) {
  for (const std::string& file : {std::string(KR_SOURCE_ROOT) + "/tests/data/kmv/mixed.kmv",
                                  KrCorpusDir() + "/docx/55733.docx"}) {
    SCOPED_TRACE(file);
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::ofstream(dir.path() + "/steps.kmv") << "thumbnails from 1 2\nproperty bMakeThumbnailImage 1\n"
                                                "thumbnails from 1 2\n";
    const HostRun r = runHost(dir.path(), "--script steps.kmv " + quote(file));
    ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
    EXPECT_NE(r.err.find("steps.kmv:1: thumbnails: refused in the current state (engine status -257)"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("thumbnails: 1"), std::string::npos) << r.err << r.out;
  }
}

// The strip's notices carry each page's image on every kind of document
// that has a strip (workbooks have none): the asked page from mode 5 and,
// after a page move, the current page from mode 3 (a PDF's page moves stay
// in the PDF viewer: its mode 3 has no page), each with something drawn on
// it (they came without image while no page was kept in the page table),
// and pages of text on paper, not on black (a viewer file's strip kept page
// images drawn on a new image's black), each at the thumbnail size.
TEST(KmvDocScript, TheThumbnailStripShowsEachPagesImage) {
  struct Case {
    std::string file;
    bool pageMove;
    double maxInk;  // percent: a page of text or a coloured slide
  } cases[] = {{std::string(KR_SOURCE_ROOT) + "/tests/data/kmv/mixed.kmv", true, 50},
               {KrCorpusDir() + "/docx/HC031-Complicated-Document.docx", true, 50},
               {KrCorpusDir() + "/pptx/45545_Comment.pptx", true, 100},
               {KrCorpusDir() + "/hwp/hwpjs-chart.hwp", true, 50},
               {KrCorpusDir() + "/html/big-preamble.html", true, 50},
               {KrCorpusDir() + "/pdf/pypdf-pdflatex-4-pages.pdf", false, 50}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::ofstream(dir.path() + "/steps.kmv")
        << "property bMakeThumbnailImage 1\nthumbnails from 2 1\n"
        << (k.pageMove ? "goto 2\nthumbnails current 1 1\n" : "");
    const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(k.file));
    ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
    int notices = 0;
    int firstW = 0, firstH = 0;
    for (size_t at = r.out.find("thumbnails: "); at != std::string::npos;
         at = r.out.find("thumbnails: ", at + 1)) {
      int page = 0, w = 0, h = 0;
      double ink = 0;
      ASSERT_EQ(std::sscanf(r.out.c_str() + at, "thumbnails: %d[%dx%d ink %lf%%]", &page, &w, &h, &ink), 4)
          << r.out.substr(at, 60);
      EXPECT_EQ(page, 2);
      EXPECT_GT(w, 20);
      EXPECT_GT(h, 20);
      // A thumbnail, a fifth of the page at 100 %, whether the page was
      // painted for it or its kept image was (the strip's current page came
      // at the kept image's size, 737 x 1043).
      EXPECT_LE(w, 300);
      EXPECT_LE(h, 300);
      if (notices == 0) {
        firstW = w;
        firstH = h;
      }
      EXPECT_EQ(w, firstW) << "the same size each time";
      EXPECT_EQ(h, firstH);
      EXPECT_GT(ink, 1.0) << "the page's image shows its content";
      EXPECT_LE(ink, k.maxInk) << "the page's paper";
      ++notices;
    }
    EXPECT_EQ(notices, k.pageMove ? 2 : 1) << r.out;
  }
}

// The chart-style gallery of a document's chart: nothing before the chart
// is selected; with it selected, 24 previews in the gallery's order (styles
// 1, 9, 25, 41, 2, ...), each at the size asked and drawn in its own style.
TEST(KmvDocScript, ASelectedDocumentChartSendsItsStylePreviews) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  std::ofstream(dir.path() + "/steps.kmv") << "chart-styles 160 120\nselect 300 300\nchart-styles 160 120 out\n";
  const HostRun r =
      runHost(dir.path(), "--script steps.kmv " + quote(KrCorpusDir() + "/docx/CU001-Chart-Cached-Data-01.docx"));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_NE(r.err.find("chart-styles: no style preview reached the host"), std::string::npos) << r.err;
  const size_t at = r.out.find("chart-styles: ");
  ASSERT_NE(at, std::string::npos) << r.out;
  int count = 0;
  ASSERT_EQ(std::sscanf(r.out.c_str() + at, "chart-styles: %d", &count), 1);
  EXPECT_EQ(count, 24);
  std::vector<RgbPicture> previews;
  for (int i = 0; i < 24; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/out/style_%02d.png", i);
    previews.push_back(ReadPng(dir.path() + name));
    EXPECT_EQ(previews.back().width, 160) << name;
    EXPECT_EQ(previews.back().height, 120) << name;
    EXPECT_GT(InkedPixels(previews.back()), 1000) << name;
  }
  // Styles 1 (grey) and 2 (the theme's colours) and 41 (its own look).
  EXPECT_NE(previews[0].rgb, previews[4].rgb);
  EXPECT_NE(previews[0].rgb, previews[3].rgb);
}
