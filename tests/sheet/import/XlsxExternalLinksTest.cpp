// External workbooks of XLSX files: the link part's file name, sheet names
// and cached values; formula texts that name the book; results answered
// from the cache, each value of its own type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormulaContext.h"
#include "sheet/import/XlsxExternalLinks.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/values/xlsTextBuffer.h"
#include "tests/KrCorpusFiles.h"
#include "tests/sheet/XlsxFixture.h"

namespace {

// Goes into the link part's root element. The r prefix must be bound there because externalBook
// carries an r:id attribute.
constexpr const char* kNs = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// Builds one cell holding a formula and its stored value. The ampersand is the one character
// escaped here, so a formula using < would have to arrive already escaped.
std::string Formula(const char* ref, const std::string& text, const char* cached) {
  std::string t = text;
  // The step of 5 is the length of the escape just written. Without it the next search would find
  // the same ampersand again and the loop would not end.
  for (size_t i = 0; (i = t.find('&', i)) != std::string::npos; i += 5) t.replace(i, 1, "&amp;");
  return std::string("<c r=\"") + ref + "\"><f>" + t + "</f><v>" + cached + "</v></c>";
}

// The book is reached through two relationships: rE leads from the workbook to the link part, and
// rId1, looked up in the link part's own rels, leads to the file path. Formulas use neither id;
// [1] is the one-based place in externalReferences.
XlsxFixture LinkedBook(const std::string& cells) {
  XlsxFixture f;
  f.sheets = {"<sheetData><row r=\"1\">" + cells + "</row></sheetData>"};
  // Callers may append to this text. Defined names come after externalReferences in the workbook
  // schema, so appending keeps the element order.
  f.afterSheets = "<externalReferences><externalReference r:id=\"rE\"/></externalReferences>";
  f.workbookRels = std::string("<Relationship Id=\"rE\" Type=\"") + kRel +
                   "externalLink\" Target=\"externalLinks/externalLink1.xml\"/>";
  // The target has a folder and an escaped space, so the expected name "Other Book.xlsx" shows
  // that the path is dropped and %20 decoded.
  f.parts.push_back({"xl/externalLinks/_rels/externalLink1.xml.rels",
                     std::string("<Relationships><Relationship Id=\"rId1\" Type=\"") + kRel +
                         "externalLinkPath\" Target=\"../data/Other%20Book.xlsx\" TargetMode=\"External\"/>"
                         "</Relationships>"});
  // sheetId counts from zero into sheetNames, so id 5 has no name to belong to. B2 of "Q 2" holds
  // a 7 typed as str, which must come back as text and not as a number.
  f.parts.push_back(
      {"xl/externalLinks/externalLink1.xml",
       std::string("<externalLink ") + kNs +
           "><externalBook r:id=\"rId1\"><sheetNames><sheetName val=\"Data\"/><sheetName val=\"Q 2\"/>"
           "</sheetNames><sheetDataSet><sheetData sheetId=\"0\"><row r=\"1\"><cell r=\"A1\"><v>5</v></cell>"
           "<cell r=\"B1\" t=\"s\"><v>hi</v></cell><cell r=\"C1\" t=\"b\"><v>1</v></cell>"
           "<cell r=\"D1\" t=\"e\"><v>#DIV/0!</v></cell><cell r=\"XFD1\"><v>9</v></cell></row>"
           "<row r=\"3\"><cell r=\"A3\"><v>2.5</v></cell></row><row r=\"70000\"><cell r=\"A70000\"><v>1</v></cell></row>"
           "</sheetData><sheetData sheetId=\"1\"><row r=\"2\"><cell r=\"B2\" t=\"str\"><v>7</v></cell></row></sheetData>"
           "<sheetData sheetId=\"5\"><row r=\"1\"><cell r=\"A1\"><v>1</v></cell></row></sheetData>"
           "</sheetDataSet></externalBook></externalLink>"});
  return f;
}

// The link's sheets and values; each formula names the book, and its
// result after a recalculation is the cached value with its type.
TEST(XlsxExternalLinks, FormulasNameTheBookAndTakeTheCachedValues) {
  // Entries must stay in column order from A1, since the checks below use the entry's index as the
  // column. For text results string is compared and number ignored; for the others it is the
  // reverse, with an error's code held in number. E1 sums 5 and 2.5 over an uncached A2 to give
  // 7.5, H1 doubles A3 through the name Far, and G1 keeps the quoted [1] as plain text.
  struct Case {
    const char* ref;
    const char* formula;
    const char* text;  // as the engine writes it back
    int16_t type;
    double number;
    const char* string;
  } const kCases[] = {
      {"A1", "[1]Data!A1", "'[Other Book.xlsx]Data'!A1", xlsValue::kNumber, 5, ""},
      {"B1", "[1]Data!B1", "'[Other Book.xlsx]Data'!B1", xlsValue::kText, 0, "hi"},
      {"C1", "[1]Data!C1", "'[Other Book.xlsx]Data'!C1", xlsValue::kBoolean, 1, ""},
      {"D1", "[1]Data!D1", "'[Other Book.xlsx]Data'!D1", xlsValue::kError, xlsValue::kDiv0, ""},
      {"E1", "SUM([1]Data!A1:A3)", "SUM('[Other Book.xlsx]Data'!A1:A3)", xlsValue::kNumber, 7.5, ""},
      {"F1", "'[1]Q 2'!B2", "'[Other Book.xlsx]Q 2'!B2", xlsValue::kText, 0, "7"},
      {"G1", "\"[1]\"&[1]Data!A1", "\"[1]\"&'[Other Book.xlsx]Data'!A1", xlsValue::kText, 0, "[1]5"},
      {"H1", "Far*2", "Far*2", xlsValue::kNumber, 5, ""},
  };
  // Each formula is stored with the value 0, so a later match with the expected result can't come
  // from the file's stored value.
  std::string cells;
  for (const Case& c : kCases) cells += Formula(c.ref, c.formula, "0");
  OpenBook book;
  XlsxFixture f = LinkedBook(cells);
  // A defined name reaching the other workbook.
  f.afterSheets += "<definedNames><definedName name=\"Far\">[1]Data!$A$3</definedName></definedNames>";
  ASSERT_TRUE(book.readFirstSheet(f.build()));
  ASSERT_EQ(book.book->externalBooks().size(), 1u);
  const XlsxExternalBook& link = book.book->externalBooks()[0];
  EXPECT_EQ(link.fileName, "Other Book.xlsx");
  ASSERT_EQ(link.sheets.size(), 2u);
  EXPECT_EQ(link.sheets[1], "Q 2");
  EXPECT_EQ(link.cachedCells, 4 + 1 + 1);  // A1:D1, A3 and B2; XFD1, row 70000 and sheet 5 left out
  xlsSheet* sheet = book.book->getSheet(0);
  // The cells show the values the file stored until the workbook is
  // computed as a whole (as the host's recalculation asks).
  EXPECT_EQ(sheet->getCell(0, 0)->getNumber(), 0);
  book.book->getFormulaContext()->workbookChanged(book.book.get());
  book.book->recalculate(false);
  for (int32_t col = 0; col < static_cast<int32_t>(sizeof kCases / sizeof kCases[0]); ++col) {
    const Case& c = kCases[col];
    const xlsCellRecord* cell = sheet->getCell(0, col);
    ASSERT_NE(cell, nullptr) << c.ref;
    // Guards the static_cast below, which is valid just for a formula cell.
    ASSERT_TRUE(cell->isFormula()) << c.ref;
    const xlsFormula* f = static_cast<const xlsFormulaCell*>(cell)->formula();
    EXPECT_EQ(book.book->getFormulaContext()->formulaToText(f, 0, col), c.text) << c.ref;
    EXPECT_EQ(cell->getType(), c.type) << c.ref;
    if (c.type == xlsValue::kText) {
      std::string s;
      const xlsTextBuffer* t = cell->getText();
      ASSERT_NE(t, nullptr);
      // Narrowing each character to char loses nothing here because the expected texts are ASCII.
      for (int32_t i = 0; i < t->getLength(); ++i) s.push_back(static_cast<char>(t->charAt(i)));
      EXPECT_EQ(s, c.string) << c.ref;
    } else {
      EXPECT_DOUBLE_EQ(cell->getNumber(), c.number) << c.ref;
    }
  }
}

// Texts with no book number to name stay as written.
TEST(XlsxExternalLinks, BookNumbersInFormulaTexts) {
  // Number n in brackets picks books[n - 1]. The second name has an apostrophe, which forces
  // quotes around the reference and is doubled inside them.
  std::vector<XlsxExternalBook> books(2);
  books[0].fileName = "a.xlsx";
  books[1].fileName = "It's.xlsx";
  // The unchanged entries cover numbers 3 and 0 outside the two books, a bracket following a table
  // name, an unclosed bracket, and a number of twenty digits that overflows 64 bits. In the string
  // literal entry the quoted [1] stays while the one after the ampersand is replaced.
  struct Case {
    const char *in, *out;
  } const kCases[] = {
      {"[1]S!A1+[2]T!B2", "[a.xlsx]S!A1+'[It''s.xlsx]T'!B2"},
      {"'[2]My sheet'!A1", "'[It''s.xlsx]My sheet'!A1"},
      {"[3]S!A1", "[3]S!A1"},
      {"[0]S!A1", "[0]S!A1"},
      {"Table1[1]", "Table1[1]"},
      {"\"[1]S\"&[1]!Name", "\"[1]S\"&[a.xlsx]!Name"},
      {"[1", "[1"},
      {"[99999999999999999999]S!A1", "[99999999999999999999]S!A1"},
  };
  for (const Case& c : kCases) EXPECT_EQ(XlsxNameExternalBooks(c.in, books), c.out) << c.in;
}

// The corpus workbooks with a link: its file name and sheets; the other has none.
TEST(XlsxExternalLinks, CorpusWorkbooks) {
  struct Case {
    const char* file;
    size_t links;
    const char *name, *sheet;
  } const kCases[] = {
      {"formulas/COMBIN_COMBINA.xlsx", 1, "WRONG", "WRONG"},
      {"formulas/SHEET_SHEETS.xlsx", 1, "WRONG", "WRONG"},
      {"64450.xlsx", 0, "", ""},
  };
  for (const Case& c : kCases) {
    OpenBook book;
    ASSERT_TRUE(book.open(KrReadFile(KrCorpusDir() + "/xlsx/" + c.file))) << c.file;
    ASSERT_EQ(book.book->ReadWorkbook(), 1) << c.file;
    ASSERT_EQ(book.book->externalBooks().size(), c.links) << c.file;
    // With no links there is no first element to look at.
    if (c.links == 0) continue;
    const XlsxExternalBook& link = book.book->externalBooks()[0];
    EXPECT_EQ(link.fileName, c.name) << c.file;
    ASSERT_EQ(link.sheets.size(), 1u) << c.file;
    EXPECT_EQ(link.sheets[0], c.sheet) << c.file;
    EXPECT_EQ(link.cachedCells, 0) << c.file;
    // Sheets are read one by one after ReadWorkbook, and a link without cached cells must not make
    // any of them fail.
    for (int32_t i = 0; i < book.book->getCount(); ++i) EXPECT_EQ(book.book->ReadXlsxPage(i), 1) << c.file;
  }
}

}  // namespace
