// The XLSX reader: workbook, styles, shared strings and worksheets read into
// the model; display texts of corpus workbooks, every corpus workbook opening
// without harm, and hostile packages built here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "SheetTestHelpers.h"
#include "XlsxFixture.h"
#include "sheet/book/xlsCacheManager.h"
#include "sheet/import/XlsxReadHelpers.h"
#include "sheet/import/xlsxBook.h"
#include "sheet/book/xlsDxf.h"
#include "storage/KrContainerTimeCheck.h"

namespace {

std::string CellText(xlsSheet* sheet, int32_t row, int32_t col) {
  xlsFormattedText text;
  sheet->getFormattedText(row, col, &text);
  return SheetUtf8(text);
}

std::vector<std::string> XlsxFilesIn(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code error;
  for (const auto& e : std::filesystem::directory_iterator(KrCorpusDir() + "/" + folder, error)) {
    if (e.is_regular_file() && e.path().extension() == ".xlsx") out.push_back(e.path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string Name(const KrString& s) { return SheetUtf8(xlsTextBuffer(s)); }

}  // namespace

// What the producers show, cell by cell.
TEST(XlsxCorpus, CellsShowTheProducersTexts) {
  static const struct {
    const char* file;
    int32_t sheet;
    const char* ref;
    const char* text;
  } kCases[] = {
      {"SampleSS.xlsx", 0, "A1", "Test spreadsheet"},
      {"SampleSS.xlsx", 0, "B2", "2nd row 2nd column"},
      {"SampleSS.xlsx", 1, "A4", "I'm in bold blue, on a yellow background"},
      {"SampleSS.xlsx", 1, "D7", "13"},
      {"Booleans.xlsx", 0, "A1", "TRUE"},
      {"Booleans.xlsx", 0, "A4", "FALSE"},
      {"InlineStrings.xlsx", 0, "C2", "1st Inline String"},
      {"InlineStrings.xlsx", 0, "A4", "43"},
      {"InlineStrings.xlsx", 0, "D3", "44"},
      {"InlineStrings.xlsx", 0, "A6", "22"},
      {"noSharedStringTable.xlsx", 0, "A1", "4/12/2006"},
      {"noSharedStringTable.xlsx", 0, "B1", "123.00"},
      {"WithVariousData.xlsx", 0, "A2", "22.3"},
      {"WithVariousData.xlsx", 0, "C4", "Link to http://poi.apache.org/"},
      {"DateFormatTests.xlsx", 1, "C2", "11-Oct-1952 14:35:27.000"},  // a 1904 workbook
      {"NumberFormatTests.xlsx", 1, "A4", "012.30"},
      {"SimpleStrict.xlsx", 1, "A4", "1/1/1990"},  // an ISO 8601 date cell
  };
  for (const auto& c : kCases) {
    OpenBook b;
    ASSERT_TRUE(b.open(KrReadFile(KrCorpusDir() + "/xlsx/" + c.file))) << c.file;
    ASSERT_EQ(b.book->ReadWorkbook(), 1) << c.file;
    ASSERT_EQ(b.book->ReadXlsxPage(c.sheet), 1) << c.file;
    int32_t row = 0, col = 0;
    ASSERT_TRUE(XlsxParseCellRef(c.ref, &row, &col));
    EXPECT_EQ(CellText(b.book->getSheet(c.sheet), row, col), c.text) << c.file << " " << c.ref;
  }
}

// Every corpus workbook, damaged ones included, reads or fails cleanly; the
// well-formed ones give sheets.
TEST(XlsxCorpus, EveryWorkbookOpensOrFailsCleanly) {
  int32_t opened = 0;
  for (const char* folder : {"xlsx", "xlsx/hostile", "xlsx/formulas"}) {
    for (const std::string& path : XlsxFilesIn(folder)) {
      OpenBook b;
      if (!b.open(KrReadFile(path))) continue;
      if (b.book->ReadWorkbook() != 1) continue;
      ++opened;
      for (int32_t s = 0; s < b.book->getCount(); ++s) b.book->ReadXlsxPage(s);
    }
  }
  EXPECT_GT(opened, 100);
}

TEST(XlsxHelpers, ColumnLettersAndRowNumbers) {
  static const struct {
    const char* text;
    int32_t column;
    int32_t row;
  } kCases[] = {{"A1", 0, 1},
                {"Z9", 25, 9},
                {"AA10", 26, 10},
                {"AZ1", 51, 1},
                {"BA1", 52, 1},
                {"AAA1", 702, 1},
                {"XFD1048576", 16383, 1048576},
                {"$B$2", 0, 2},
                {"b2", 0, 2},
                {"", 0, 0},
                {"A99999999999", 0, INT32_MAX}};
  for (const auto& c : kCases) {
    EXPECT_EQ(ParseColumnLetters(c.text), c.column) << c.text;
    EXPECT_EQ(ParseRowNumber(c.text), c.row) << c.text;
  }
  // Letters far beyond the grid saturate instead of wrapping into it.
  EXPECT_GT(ParseColumnLetters("ZZZZZZZZZZZZ1"), 16383);
  EXPECT_EQ(XlsxParseHex("FF00B050"), 0xFF00B050u);
  EXPECT_EQ(XlsxParseHex("FF00G050"), 0u);
  EXPECT_EQ(XlsxParseHex("123456789"), 0x23456789u);
  for (const char* t : {"1", "true"}) EXPECT_TRUE(XlsxReadBool(t)) << t;
  for (const char* t : {"0", "false", "", "yes"}) EXPECT_FALSE(XlsxReadBool(t)) << t;
  EXPECT_FALSE(XlsxReadBool(nullptr));
}

// Colour attributes are looked up by name, whatever order they come in.
TEST(XlsxHelpers, ColourAttributesByName) {
  xlsxBook book(nullptr);
  xlsPalette* palette = book.getPalette();
  while (palette->getCount() < kXlsxThemePadded) palette->append(0);
  palette->setColor(kXlsxThemeBase + 4, 0x4F81BD);
  const char* themeThenTint[] = {"theme", "4", "tint", "-0.25", nullptr};
  const char* tintThenTheme[] = {"tint", "-0.25", "theme", "4", nullptr};
  const int32_t a = XlsxReadColorAttr(palette, themeThenTint);
  EXPECT_EQ(palette->getColor(a), (59u << 16) | (96u << 8) | 141u);
  EXPECT_EQ(XlsxReadColorAttr(palette, tintThenTheme), a);  // the appended entry is found again
  const char* black[] = {"theme", "1", "tint", "0.5", nullptr};
  EXPECT_EQ(palette->getColor(XlsxReadColorAttr(palette, black)), 0x7F7F7Fu);
  const char* rgb[] = {"rgb", "FF00B050", nullptr};
  EXPECT_EQ(palette->getColor(XlsxReadColorAttr(palette, rgb)), 0x00B050u);
  const char* outside[] = {"theme", "500", nullptr};
  const char* indexed[] = {"indexed", "9999", nullptr};
  const char* automatic[] = {"auto", "1", nullptr};
  EXPECT_EQ(XlsxReadColorAttr(palette, outside), 0);
  EXPECT_EQ(XlsxReadColorAttr(palette, indexed), 0);
  EXPECT_EQ(XlsxReadColorAttr(palette, automatic), 0);
  const char* overTint[] = {"rgb", "FF808080", "tint", "7", nullptr};
  EXPECT_EQ(palette->getColor(XlsxReadColorAttr(palette, overTint)), 0xFFFFFFu);  // clamped to 1
}

// Cells and rows without "r" follow the previous one; inline strings join
// their runs and leave out phonetic text.
TEST(XlsxSheet, CellsWithoutReferencesFollowThePreviousOne) {
  XlsxFixture fx;
  fx.sheets = {
      "<sheetData><row><c><v>1</v></c><c><v>2</v></c><c r=\"E1\"><v>5</v></c><c><v>6</v></c></row>"
      "<row><c "
      "t=\"inlineStr\"><is><r><t>ab</t></r><r><t>cd</t></r><rPh><t>x</t></rPh></is></c></row>"
      "<row r=\"5\"><c t=\"b\"><v>1.0</v></c><c t=\"e\"><v>#DIV/0!</v></c><c t=\"str\"><v>s</v></c>"
      "<c t=\"d\"><v>12</v></c></row><row><c><v>7</v></c></row></sheetData>"};
  OpenBook b;
  ASSERT_TRUE(b.readFirstSheet(fx.build()));
  xlsSheet* s = b.book->getSheet(0);
  static const struct {
    const char* ref;
    const char* text;
  } kCells[] = {{"A1", "1"},    {"B1", "2"},       {"E1", "5"}, {"F1", "6"},  {"A2", "abcd"},
                {"A5", "TRUE"}, {"B5", "#DIV/0!"}, {"C5", "s"}, {"D5", "12"}, {"A6", "7"}};
  for (const auto& c : kCells) {
    int32_t row = 0, col = 0;
    ASSERT_TRUE(XlsxParseCellRef(c.ref, &row, &col));
    EXPECT_EQ(CellText(s, row, col), c.text) << c.ref;
  }
  EXPECT_EQ(s->getCell(0, 2), nullptr);
  EXPECT_EQ(s->getCell(4, 1)->getType(), xlsValue::kError);
}

// Strict workbooks store dates as ISO 8601 text: each reads as its serial,
// where the text's year was once taken for the serial (1990-01-01 showed as
// 6/12/1905); text that is no date stays the cell's text.
TEST(XlsxSheet, IsoDateCellsReadAsTheDatesTheyName) {
  static const struct {
    const char* text;
    bool date1904;
    double serial;  // < 0: kept as text
  } kCases[] = {{"1990-01-01", false, 32874},
                {"1900-01-01", false, 1},
                {"1900-03-01", false, 61},
                {"2024-02-29T12:00:00", false, 45351.5},
                {"2024-02-29T18:00:00.500Z", false, 45351.75 + 0.5 / 86400},
                {"2000-01-01T06:00:00+02:00", false, 36526.25},
                {"13:30:00", false, 0.5625},
                {"1990-01-01", true, 32874 - 1462},
                {"1904-01-01", true, 0},
                {"1899-12-30", false, -1},
                {"2023-02-29", false, -1},
                {"2024-13-01", false, -1},
                {"2024-01-01T25:00:00", false, -1},
                {"2024-01-01x", false, -1},
                {"12", false, -1}};
  for (const auto& c : kCases) {
    XlsxFixture fx;
    if (c.date1904) fx.workbookPr = "<workbookPr date1904=\"1\"/>";
    fx.sheets = {std::string("<sheetData><row r=\"1\"><c r=\"A1\" t=\"d\"><v>") + c.text +
                 "</v></c></row></sheetData>"};
    OpenBook b;
    ASSERT_TRUE(b.readFirstSheet(fx.build())) << c.text;
    const xlsCellRecord* cell = b.book->getSheet(0)->getCell(0, 0);
    ASSERT_NE(cell, nullptr) << c.text;
    if (c.serial < 0) {
      EXPECT_EQ(cell->getType(), xlsValue::kText) << c.text;
      EXPECT_EQ(CellText(b.book->getSheet(0), 0, 0), c.text);
      continue;
    }
    ASSERT_EQ(cell->getType(), xlsValue::kNumber) << c.text;
    EXPECT_NEAR(cell->getNumber(), c.serial, 1e-9) << c.text;
  }
}

TEST(XlsxSheet, EqualCellsAreKeptOnce) {
  XlsxFixture fx;
  fx.sheets = {
      "<dimension ref=\"A1:C3\"/><sheetData><row r=\"1\"><c r=\"A1\"><v>5</v></c><c r=\"B1\"><v>5</v></c>"
      "<c r=\"C1\"><v>6</v></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>x</t></is></c><c r=\"B2\" t=\"inlineStr\"><is><t>x</t></is></c>"
      "<c r=\"C2\" t=\"b\"><v>1</v></c><c r=\"D2\" t=\"b\"><v>1</v></c></row></sheetData>"};
  OpenBook b;
  ASSERT_TRUE(b.readFirstSheet(fx.build()));
  xlsSheet* s = b.book->getSheet(0);
  EXPECT_EQ(s->getCell(0, 0), s->getCell(0, 1)) << "two 5s, one record";
  EXPECT_EQ(s->getCell(0, 0)->refCount(), 2);
  EXPECT_NE(s->getCell(0, 0), s->getCell(0, 2));
  EXPECT_EQ(s->getCell(1, 0), s->getCell(1, 1)) << "equal texts, one record";
  EXPECT_NE(s->getCell(1, 2), s->getCell(1, 3)) << "booleans stay apart";
  EXPECT_EQ(CellText(s, 0, 1), "5");
  EXPECT_EQ(CellText(s, 1, 1), "x");
  EXPECT_EQ(s->getCacheManager()->getTimer()->cellCount, 9) << "the declared area";
}

TEST(XlsxSheet, SharedStringsRunsAndBadIndexes) {
  XlsxFixture fx;
  fx.strings =
      "<sst "
      "uniqueCount=\"2147483647\"><si><r><rPr><b/></rPr><t>ab</t></r><r><rPr><i/></rPr><t>cd</t></"
      "r></si>"
      "<si><t>a\xC2\xA0"
      "b</t><rPh><t>yomi</t></rPh></si></sst>";
  fx.sheets = {
      "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
      "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v>-1</v></c></row></sheetData>"};
  OpenBook b;
  ASSERT_TRUE(b.open(fx.build()));
  ASSERT_EQ(b.book->ReadWorkbook(), 1);
  EXPECT_EQ(b.book->sharedStringCount(), 2);
  ASSERT_EQ(b.book->ReadXlsxPage(0), 1);
  xlsSheet* s = b.book->getSheet(0);
  EXPECT_EQ(CellText(s, 0, 0), "abcd");
  EXPECT_EQ(CellText(s, 0, 1), "a b");  // no-break space as a space, phonetic text left out
  EXPECT_EQ(CellText(s, 0, 2), "");
  EXPECT_EQ(CellText(s, 0, 3), "");
  const std::vector<uint32_t>* runs = s->getCell(0, 0)->runs();
  ASSERT_NE(runs, nullptr);
  ASSERT_EQ(runs->size(), 6u);
  EXPECT_EQ((*runs)[1], 0u);
  EXPECT_EQ((*runs)[4], 2u);
  EXPECT_TRUE(b.book->getFontAt(static_cast<int32_t>((*runs)[0]))->bold);
  EXPECT_TRUE(b.book->getFontAt(static_cast<int32_t>((*runs)[3]))->italic);
}

// A string cell whose value is empty or no number names no shared string:
// it is blank, not the first string of the table.
TEST(XlsxSheet, EmptySharedStringIndexIsBlank) {
  XlsxFixture fx;
  fx.strings = "<sst><si><t>first</t></si><si><t>second</t></si></sst>";
  fx.sheets = {
      "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v></v></c><c r=\"B1\" t=\"s\"><v/></c>"
      "<c r=\"C1\" t=\"s\"><v> </v></c><c r=\"D1\" t=\"s\"><v>x</v></c><c r=\"E1\" t=\"s\"></c>"
      "<c r=\"F1\" t=\"s\"><v> 1</v></c><c r=\"G1\" t=\"s\"><v>0</v></c></row></sheetData>"};
  OpenBook b;
  ASSERT_TRUE(b.readFirstSheet(fx.build()));
  xlsSheet* s = b.book->getSheet(0);
  for (int32_t col = 0; col < 5; ++col) EXPECT_EQ(CellText(s, 0, col), "") << "column " << col;
  EXPECT_EQ(CellText(s, 0, 5), "second");
  EXPECT_EQ(CellText(s, 0, 6), "first");
}

// An inline string's runs keep their fonts, as a shared string's do (they
// were joined into plain text, and a superscript showed full size); a run
// without properties after styled ones is in the cell's own font.
TEST(XlsxSheet, InlineStringRunsKeepTheirFonts) {
  XlsxFixture fx;
  fx.sheets = {
      "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><r><t>E = mc</t></r><r><rPr><vertAlign "
      "val=\"superscript\"/><sz val=\"11\"/><rFont val=\"Calibri\"/></rPr><t>2</t></r><r><t> and x</t></r><r>"
      "<rPr><b/><vertAlign val=\"subscript\"/></rPr><t>i</t></r></is></c></row></sheetData>"};
  OpenBook b;
  ASSERT_TRUE(b.readFirstSheet(fx.build()));
  xlsSheet* s = b.book->getSheet(0);
  EXPECT_EQ(CellText(s, 0, 0), "E = mc2 and xi");
  const std::vector<uint32_t>* runs = s->getCell(0, 0)->runs();
  ASSERT_NE(runs, nullptr);
  ASSERT_EQ(runs->size(), 9u);
  EXPECT_EQ((*runs)[1], 6u);
  EXPECT_EQ(b.book->getFontAt(static_cast<int32_t>((*runs)[0]))->script, 1);
  EXPECT_EQ((*runs)[4], 7u);
  EXPECT_EQ(static_cast<int32_t>((*runs)[3]), b.book->getCellFormatAt(s->getCell(0, 0)->getFormatIndex())->fontIndex);
  EXPECT_EQ((*runs)[7], 13u);
  const xlsFont* last = b.book->getFontAt(static_cast<int32_t>((*runs)[6]));
  EXPECT_EQ(last->script, 2);
  EXPECT_TRUE(last->bold);
}

// References beyond the grid drop their cell or row with warning 16; a huge
// dimension sizes nothing.
TEST(XlsxSheet, BeyondTheGridIsDroppedWithAWarning) {
  XlsxFixture fx;
  fx.sheets = {
      "<dimension ref=\"A1:XFD99999999999\"/><sheetData><row r=\"1\"><c r=\"XFE1\"><v>1</v></c>"
      "<c r=\"A1\"><v>2</v></c></row><row r=\"1048576\"><c r=\"XFD1048576\"><v>3</v></c>"
      "<c r=\"A1048577\"><v>4</v></c></row><row r=\"1048577\"><c><v>5</v></c></row></sheetData>"};
  OpenBook b;
  ASSERT_TRUE(b.readFirstSheet(fx.build()));
  xlsSheet* s = b.book->getSheet(0);
  EXPECT_EQ(b.book->warnings() & xlsxBook::kWarningBeyondGrid, xlsxBook::kWarningBeyondGrid);
  EXPECT_EQ(CellText(s, 0, 0), "2");
  EXPECT_EQ(CellText(s, 1048575, 16383), "3");
  EXPECT_EQ(s->getCount(), 1048576);
  EXPECT_EQ(s->getCell(1048575, 0), nullptr);
}

TEST(XlsxSheet, ColumnsRowsAndMergedCells) {
  XlsxFixture fx;
  fx.sheets = {
      "<cols><col min=\"2\" max=\"3\" width=\"20\" customWidth=\"1\"/><col min=\"5\" max=\"5\" "
      "hidden=\"1\" "
      "width=\"9\"/><col min=\"0\" max=\"99999\" width=\"3\"/></cols><sheetData><row r=\"2\" "
      "ht=\"30\" "
      "customHeight=\"1\"/><row r=\"3\" hidden=\"true\"/></sheetData>"
      "<mergeCells><mergeCell ref=\"A1:C2\"/><mergeCell ref=\"D1:D1048577\"/><mergeCell "
      "ref=\"C3:A1\"/><mergeCell ref=\"A5:XFE5\"/><mergeCell ref=\"A1048577:B1048578\"/>"
      "<mergeCell ref=\"E7\"/></mergeCells>"};
  OpenBook b;
  ASSERT_TRUE(b.readFirstSheet(fx.build()));
  xlsSheet* s = b.book->getSheet(0);
  EXPECT_EQ(s->getColumnWidth(1), 140 * 15);  // the stored width holds the padding
  EXPECT_EQ(s->getColumnWidth(2), 140 * 15);
  EXPECT_TRUE(s->isColumnHidden(4));
  EXPECT_EQ(s->getRowHeight(1), 600);
  EXPECT_TRUE(s->isRowHidden(2));
  // Areas running past the grid are cut at its last row or column; one
  // that starts past it, one backwards and one without a colon are dropped.
  ASSERT_EQ(s->getMergedRangeCount(), 3);
  const xlsRange* m = s->getMergedRange(1, 1);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->row1, 0);
  EXPECT_EQ(m->row2, 1);
  EXPECT_EQ(m->col2, 2);
  const xlsRange* tall = s->getMergedRange(1048575, 3);
  ASSERT_NE(tall, nullptr);
  EXPECT_EQ(tall->row1, 0);
  EXPECT_EQ(tall->row2, 1048575);
  const xlsRange* wide = s->getMergedRange(4, 16383);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->col1, 0);
  EXPECT_EQ(wide->col2, 16383);
  EXPECT_EQ(s->getMergedRange(6, 4), nullptr);
}

// Styles: numbers under a custom format, equal fonts shared, the 1904 date
// system from either boolean spelling, hidden sheets out of the visible list.
TEST(XlsxWorkbook, StylesDatesAndVisibleSheets) {
  XlsxFixture fx;
  fx.workbookPr = "<workbookPr date1904=\"true\"/>";
  fx.workbook =
      "<sheet name=\"H\" sheetId=\"1\" state=\"hidden\" r:id=\"rId1\"/>"
      "<sheet name=\"V\" sheetId=\"2\" r:id=\"rId2\"/><sheet name=\"W\" state=\"veryHidden\" "
      "r:id=\"rId3\"/>";
  fx.styles =
      "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"0.000\"/></numFmts>"
      "<fonts count=\"3\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
      "<font><b val=\"true\"/><sz val=\"10.5\"/><name val=\"Calibri\"/></font>"
      "<font><b/><sz val=\"10.5\"/><name val=\"Calibri\"/></font></fonts>"
      "<fills count=\"1\"><fill><patternFill patternType=\"solid\"><fgColor "
      "rgb=\"FFFFFF00\"/></patternFill>"
      "</fill></fills><cellXfs count=\"4\"><xf numFmtId=\"0\" fontId=\"0\"/>"
      "<xf numFmtId=\"164\" fontId=\"1\" applyNumberFormat=\"1\"/><xf numFmtId=\"14\" "
      "fontId=\"2\"/>"
      "<xf fillId=\"0\"><alignment horizontal=\"center\" wrapText=\"false\" "
      "textRotation=\"90\"/></xf>"
      "</cellXfs>";
  fx.sheets = {
      "<sheetData/>",
      "<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>2.5</v></c><c r=\"B1\" s=\"2\"><v>0</v></c>"
      "<c r=\"C1\" s=\"3\"><v>1</v></c><c r=\"D1\" s=\"77\"><v>1.25</v></c></row></sheetData>",
      "<sheetData/>"};
  OpenBook b;
  ASSERT_TRUE(b.open(fx.build()));
  ASSERT_EQ(b.book->ReadWorkbook(), 1);
  EXPECT_EQ(b.book->date1904, 1);
  ASSERT_EQ(b.book->getCount(), 3);
  EXPECT_EQ(Name(b.book->getSheet(1)->getName()), "V");
  EXPECT_EQ(b.book->getSheet(2)->hidden, 2);
  ASSERT_EQ(b.book->getVisibleCount(), 1);
  EXPECT_EQ(b.book->getVisibleAt(0), 1);
  EXPECT_EQ(b.book->ReadXlsxPage(-1), 0);
  EXPECT_EQ(b.book->ReadXlsxPage(3), 0);
  ASSERT_EQ(b.book->ReadXlsxPage(1), 1);
  xlsSheet* s = b.book->getSheet(1);
  EXPECT_EQ(CellText(s, 0, 0), "2.500");
  EXPECT_EQ(CellText(s, 0, 1), "1/1/1904");
  EXPECT_EQ(CellText(s, 0, 3), "1.25");  // an undefined style reads as the default
  const xlsCellFormat* f1 = b.book->getCellFormatOf(s->getCell(0, 0));
  const xlsCellFormat* f2 = b.book->getCellFormatOf(s->getCell(0, 1));
  EXPECT_EQ(f1->fontIndex, f2->fontIndex);  // both bold 10 pt fonts are one model font
  const xlsFont* font = b.book->getFontOf(f1);
  EXPECT_EQ(font->height, 200);
  EXPECT_TRUE(font->bold);
  const xlsCellFormat* f3 = b.book->getCellFormatOf(s->getCell(0, 2));
  EXPECT_EQ(f3->hAlign, 2);
  EXPECT_EQ(f3->wrap, 0);
  EXPECT_EQ(f3->alignWord1, 90);
  const xlsCellFill* fill = b.book->getFillAt(f3->fillIndex);
  EXPECT_EQ(fill->pattern, 1);
  EXPECT_EQ(b.book->getPalette()->getColor(fill->foreColour), 0xFFFF00u);
}

TEST(XlsxWorkbook, FileSharingMarksTheWorkbook) {
  struct Case {
    const char* sharing;
    uint32_t flags;
  };
  const Case kCases[] = {
      {"", 0},
      {"<fileSharing readOnlyRecommended=\"1\"/>", xlsBook::kFileReadOnlyRecommended},
      // Present is enough, whatever the values say.
      {"<fileSharing readOnlyRecommended=\"0\" userName=\"x\" reservationPassword=\"CBEB\"/>",
       xlsBook::kFileReadOnlyRecommended | xlsBook::kFileWriteProtected},
      {"<fileSharing userName=\"x\" reservationPassword=\"CBEB\"/>", xlsBook::kFileWriteProtected},
  };
  for (const Case& c : kCases) {
    XlsxFixture fx;
    fx.workbookPr = std::string(c.sharing) + "<workbookPr/>";
    fx.workbook = "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>";
    fx.sheets = {"<sheetData/>"};
    OpenBook b;
    ASSERT_TRUE(b.open(fx.build()));
    ASSERT_EQ(b.book->ReadWorkbook(), 1) << c.sharing;
    EXPECT_EQ(b.book->fileFlags, c.flags) << c.sharing;
  }
}

// Damaged packages fail clearly and leave the engine usable.
TEST(XlsxWorkbook, DamagedPackagesFailClearly) {
  {
    XlsxFixture fx;
    fx.withWorkbook = false;
    OpenBook b;
    ASSERT_TRUE(b.open(fx.build()));
    EXPECT_EQ(b.book->ReadWorkbook(), 0);
  }
  {
    XlsxFixture fx;
    const std::string whole = fx.build();
    OpenBook b;
    if (b.open(whole.substr(0, whole.size() / 2))) {
      EXPECT_EQ(b.book->ReadWorkbook(), 0);
    }
  }
  {
    // A worksheet nested past the XML reader's depth stays unloaded; the other loads.
    XlsxFixture fx;
    fx.workbook += "<sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\"/>";
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    fx.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>" + deep,
                 "<sheetData><row r=\"1\"><c r=\"A1\"><v>2</v></c></row></sheetData>"};
    OpenBook b;
    ASSERT_TRUE(b.open(fx.build()));
    ASSERT_EQ(b.book->ReadWorkbook(), 1);
    EXPECT_EQ(b.book->ReadXlsxPage(0), 0);
    EXPECT_EQ(b.book->getSheet(0)->loaded, 0);
    EXPECT_EQ(b.book->getSheet(0)->getCell(0, 0), nullptr);
    ASSERT_EQ(b.book->ReadXlsxPage(1), 1);
    EXPECT_EQ(CellText(b.book->getSheet(1), 0, 0), "2");
  }
}

// A workbook of more sheets than 16-bit sheet indexes reach is refused.
TEST(XlsxWorkbook, TooManySheetsAreRefused) {
  XlsxFixture fx;
  fx.workbook.clear();
  for (int32_t i = 0; i <= xlsxBook::kMaxSheets; ++i)
    fx.workbook += "<sheet name=\"s\" r:id=\"rId1\"/>";
  OpenBook b;
  ASSERT_TRUE(b.open(fx.build()));
  EXPECT_EQ(b.book->ReadWorkbook(), 0);
  EXPECT_TRUE(b.book->tooManySheets());
}

// Shared strings named by many cells multiply: the sheet is given up at its
// text budget, and the workbook stays usable.
TEST(XlsxCorpus, SharedStringBombLeavesTheSheetUnloaded) {
  OpenBook b;
  ASSERT_TRUE(b.open(KrReadFile(KrCorpusDir() + "/xlsx/hostile/poc-shared-strings.xlsx")));
  ASSERT_EQ(b.book->ReadWorkbook(), 1);
  ASSERT_EQ(b.book->sharedStringCount(), 1);
  EXPECT_EQ(b.book->sharedString(0)->text.length(), 32767);  // a cell's longest text
  EXPECT_EQ(b.book->ReadXlsxPage(0), 0);
  EXPECT_EQ(b.book->getSheet(0)->loaded, 0);
  OpenBook next;
  ASSERT_TRUE(next.open(KrReadFile(KrCorpusDir() + "/xlsx/SampleSS.xlsx")));
  ASSERT_EQ(next.book->ReadWorkbook(), 1);
  EXPECT_EQ(next.book->ReadXlsxPage(0), 1);
}

// A number format written with an empty code shows its values as General
// (a producer that redefined id 0 as "" had every number of the workbook
// drawn as nothing); a code with empty sections still hides what they cover.
TEST(XlsxStyles, EmptyFormatCodeShowsValuesAsGeneral) {
  XlsxFixture f;
  f.styles =
      "<numFmts count=\"3\"><numFmt numFmtId=\"0\" formatCode=\"\"/><numFmt numFmtId=\"164\" formatCode=\"\"/>"
      "<numFmt numFmtId=\"165\" formatCode=\"0;;\"/></numFmts>"
      "<cellXfs count=\"3\"><xf numFmtId=\"0\" applyNumberFormat=\"1\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/></cellXfs>";
  f.sheets = {
      "<sheetData><row r=\"1\"><c r=\"A1\" s=\"0\" t=\"n\"><v>0</v></c><c r=\"B1\" s=\"0\"><v>12.5</v></c>"
      "<c r=\"C1\" s=\"1\"><v>0</v></c><c r=\"D1\" s=\"1\"><v>-3</v></c>"
      "<c r=\"E1\" s=\"2\"><v>0</v></c><c r=\"F1\" s=\"2\"><v>7</v></c></row></sheetData>"};
  OpenBook b;
  ASSERT_TRUE(b.readFirstSheet(f.build()));
  xlsSheet* s = b.book->getSheet(0);
  EXPECT_EQ(CellText(s, 0, 0), "0");
  EXPECT_EQ(CellText(s, 0, 1), "12.5");
  EXPECT_EQ(CellText(s, 0, 2), "0");
  EXPECT_EQ(CellText(s, 0, 3), "-3");
  EXPECT_EQ(CellText(s, 0, 4), "");
  EXPECT_EQ(CellText(s, 0, 5), "7");
}

// Differential formats: each dxf keeps only the parts it names.
TEST(XlsxStyles, DifferentialFormatsKeepTheirParts) {
  XlsxFixture f;
  f.styles =
      "<cellXfs count=\"1\"><xf/></cellXfs><dxfs count=\"3\">"
      "<dxf><font><b/><color rgb=\"FF9C0006\"/></font><fill><patternFill><bgColor "
      "rgb=\"FFFFC7CE\"/></patternFill>"
      "</fill></dxf>"
      "<dxf><border><left style=\"thin\"><color rgb=\"FF000000\"/></left></border></dxf>"
      "<dxf><numFmt numFmtId=\"164\" formatCode=\"0.0\"/></dxf></dxfs>";
  OpenBook b;
  ASSERT_TRUE(b.readFirstSheet(f.build()));
  const xlsDxfList* list = b.book->getDxfList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->getCount(), 3);
  const xlsDxf* first = list->getAt(0);
  ASSERT_NE(first->getFont(), nullptr);
  EXPECT_EQ(first->getFont()->bold, 1);
  EXPECT_EQ(b.book->getPalette()->getColor(first->getFont()->colourIndex), 0x9C0006u);
  ASSERT_NE(first->getFill(), nullptr);
  EXPECT_EQ(b.book->getPalette()->getColor(first->getFill()->foreColour), 0xFFC7CEu);
  EXPECT_EQ(first->getBorder(), nullptr);
  const xlsDxf* second = list->getAt(1);
  EXPECT_EQ(second->getFont(), nullptr);
  ASSERT_NE(second->getBorder(), nullptr);
  EXPECT_EQ(second->getBorder()->styles[0], 1);
  EXPECT_EQ(list->getAt(2)->getFont(), nullptr);
  EXPECT_EQ(list->getAt(3), nullptr);
  // The workbook's own tables are untouched by the differential formats.
  EXPECT_EQ(b.book->getFontAt(0)->bold, 0);
  // A workbook without dxfs has no list.
  XlsxFixture plain;
  OpenBook c;
  ASSERT_TRUE(c.readFirstSheet(plain.build()));
  EXPECT_EQ(c.book->getDxfList(), nullptr);
}

// A cell format that leaves out its font or fill takes those of the cell
// style it names; what it sets itself wins.
TEST(XlsxStyles, CellsTakeTheirStylesFontAndFill) {
  XlsxFixture f;
  f.styles =
      "<fonts count=\"3\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
      "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font>"
      "<font><i/><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
      "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill>"
      "<fill><patternFill patternType=\"gray125\"/></fill>"
      "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFFFF00\"/></patternFill></fill></fills>"
      "<cellStyleXfs count=\"3\"><xf fontId=\"0\" fillId=\"0\"/>"
      "<xf fontId=\"1\" fillId=\"2\"><alignment horizontal=\"center\"/></xf>"
      "<xf numFmtId=\"0\"/></cellStyleXfs>"
      "<cellXfs count=\"7\"><xf xfId=\"0\"/>"
      "<xf xfId=\"1\"/>"
      "<xf xfId=\"1\" fontId=\"2\"/>"
      "<xf xfId=\"1\" fontId=\"0\" fillId=\"0\"/>"
      "<xf xfId=\"9\"/>"
      "<xf xfId=\"2\" fillId=\"1\"/>"
      "<xf/></cellXfs>";
  std::string row = "<sheetData><row r=\"1\">";
  for (int i = 0; i < 7; ++i) {
    row += "<c r=\"" + std::string(1, static_cast<char>('A' + i)) + "1\" s=\"" + std::to_string(i) + "\"><v>1</v></c>";
  }
  f.sheets = {row + "</row></sheetData>"};
  OpenBook b;
  ASSERT_TRUE(b.readFirstSheet(f.build()));
  xlsSheet* s = b.book->getSheet(0);
  static const struct {
    const char* what;
    bool bold, italic;
    int32_t pattern;
  } kCases[] = {
      {"the normal style", false, false, 0},
      {"a style's font and fill", true, false, 1},
      {"its own font, the style's fill", false, true, 1},
      {"its own font and fill", false, false, 0},
      {"a style past the list", false, false, 0},
      {"a style without font or fill", false, false, 17},
      {"no style named", false, false, 0},
  };
  for (int32_t col = 0; col < 7; ++col) {
    const auto& c = kCases[col];
    SCOPED_TRACE(c.what);
    const xlsCellFormat* xf = b.book->getCellFormatOf(s->getCell(0, col));
    ASSERT_NE(xf, nullptr);
    const xlsFont* font = b.book->getFontOf(xf);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->bold != 0, c.bold);
    EXPECT_EQ(font->italic != 0, c.italic);
    const xlsCellFill* fill = b.book->getFillAt(xf->fillIndex);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->pattern, c.pattern);
    if (c.pattern == 1) EXPECT_EQ(b.book->getPalette()->getColor(fill->foreColour), 0xFFFF00u);
  }
}

// Corpus workbooks whose hyperlink cells use the hyperlink cell style: those
// cells show the style's underlined font, the others the normal one.
TEST(XlsxCorpus, HyperlinkStyleCellsGetTheStylesFont) {
  static const struct {
    const char* file;
    const char* ref;
    bool underlined;
    int32_t height;
  } kCases[] = {
      {"WithVariousData.xlsx", "C4", true, 220},
      {"WithVariousData.xlsx", "A2", false, 220},
      {"sharedhyperlink.xlsx", "A1", true, 220},
      {"sharedhyperlink.xlsx", "A2", true, 220},
      {"InlineStrings.xlsx", "C2", false, 200},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.ref);
    OpenBook b;
    ASSERT_TRUE(b.readFirstSheet(KrReadFile(KrCorpusDir() + "/xlsx/" + c.file)));
    int32_t row = 0, col = 0;
    ASSERT_TRUE(XlsxParseCellRef(c.ref, &row, &col));
    const xlsCellFormat* xf = b.book->getCellFormatOf(b.book->getSheet(0)->getCell(row, col));
    ASSERT_NE(xf, nullptr);
    const xlsFont* font = b.book->getFontOf(xf);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->underline != 0, c.underlined);
    EXPECT_EQ(font->height, c.height);
  }
}

namespace {
int gXlsxTimeChecks = 0;
void CountXlsxTimeCheck() { ++gXlsxTimeChecks; }
}  // namespace

// Long lists of cell formats and shared strings offer the engine to others
// every 100 items.
TEST(XlsxWorkbook, LongStyleAndStringListsCheckTheTimeSlice) {
  struct Case {
    int32_t xfs, items, checks;
  } cases[] = {{0, 0, 0}, {99, 99, 99}, {100, 0, 1}, {0, 250, 252}, {250, 250, 254}};
  // Every 100th cell format and string item checks, and so does the end of
  // each text and run of a string item.
  const KrContainerTimeCheckFn saved = KrGetContainerTimeCheck();
  KrSetContainerTimeCheck(&CountXlsxTimeCheck);
  // Checks the package itself makes, without lists.
  int32_t base = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.xfs) + " xf, " + std::to_string(c.items) + " si");
    XlsxFixture f;
    f.styles = "<cellXfs>";
    for (int32_t i = 0; i < c.xfs; ++i) f.styles += "<xf numFmtId=\"" + std::to_string(i % 50) + "\"/>";
    f.styles += "</cellXfs>";
    f.strings = "<sst>";
    for (int32_t i = 0; i < c.items; ++i) f.strings += "<si><t>s" + std::to_string(i) + "</t></si>";
    f.strings += "</sst>";
    gXlsxTimeChecks = 0;
    OpenBook b;
    ASSERT_TRUE(b.open(f.build()));
    ASSERT_EQ(b.book->ReadWorkbook(), 1);
    if (base < 0) base = gXlsxTimeChecks;
    EXPECT_EQ(gXlsxTimeChecks - base, c.checks);
  }
  // A string item of two runs checks at the end of each run's properties and text.
  {
    auto checks = [](const std::string& strings) {
      XlsxFixture f;
      f.strings = strings;
      gXlsxTimeChecks = 0;
      OpenBook b;
      EXPECT_TRUE(b.open(f.build()));
      EXPECT_EQ(b.book->ReadWorkbook(), 1);
      return gXlsxTimeChecks;
    };
    EXPECT_EQ(checks("<sst><si><r><rPr><b/></rPr><t>a</t></r><r><rPr><i/></rPr><t>b</t></r></si></sst>") -
                  checks("<sst></sst>"),
              4);
  }
  KrSetContainerTimeCheck(saved);
}
