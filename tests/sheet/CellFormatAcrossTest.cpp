// Cells copied between two workbooks keep their look: the cell format's
// font (with its colour) and number format are found or added in the
// destination's own lists, not taken as the source's raw indexes.
#include <gtest/gtest.h>

#include <string>

#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/values/xlsNumFormat.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/values/xlsTextBuffer.h"
#include "tests/sheet/XlsxFixture.h"

namespace {

XlsxFixture Styled(const std::string& numFmts, const std::string& fonts, const std::string& xfs, const std::string& cells) {
  XlsxFixture f;
  f.styles = "<numFmts>" + numFmts + "</numFmts><fonts>" + fonts +
             "</fonts><fills><fill><patternFill patternType=\"none\"/></fill></fills><borders><border/></borders>"
             "<cellStyleXfs><xf/></cellStyleXfs><cellXfs>" + xfs + "</cellXfs>";
  f.sheets = {"<sheetData><row r=\"1\">" + cells + "</row></sheetData>"};
  return f;
}

std::string Code(const xlsBook* book, const xlsCellFormat* f) {
  const xlsNumFormat* n = book->getNumberFormatOf(f);
  if (n == nullptr) return "none";
  xlsTextBuffer text;
  n->writeCode(nullptr, &text, 0);
  std::string out;
  for (int32_t i = 0; i < text.getLength(); ++i) out.push_back(static_cast<char>(text.charAt(i)));
  return out;
}

std::string Face(const xlsFont* font) {
  std::string out;
  for (int32_t i = 0; font != nullptr && i < font->faceName.length(); ++i)
    out.push_back(static_cast<char>(font->faceName.at(i).unicode()));
  return out;
}

TEST(CellFormatAcross, CopiedCellsKeepFontAndNumberFormat) {
  OpenBook source, destination;
  ASSERT_TRUE(source.readFirstSheet(
      Styled("<numFmt numFmtId=\"164\" formatCode=\"0.000%\"/>",
             "<font><sz val=\"11\"/><name val=\"Calibri\"/></font><font><b/><sz val=\"14\"/><color rgb=\"FF12AB34\"/>"
             "<name val=\"Arial\"/></font>",
             "<xf numFmtId=\"0\" fontId=\"0\"/><xf numFmtId=\"164\" fontId=\"1\" applyFont=\"1\" applyNumberFormat=\"1\"/>"
             "<xf numFmtId=\"14\" fontId=\"0\" applyNumberFormat=\"1\"/>",
             "<c r=\"A1\" s=\"1\"><v>0.5</v></c><c r=\"B1\" s=\"2\"><v>45000</v></c>")
          .build()));
  ASSERT_TRUE(destination.readFirstSheet(
      Styled("<numFmt numFmtId=\"164\" formatCode=\"#,##0.0\"/>",
             "<font><sz val=\"11\"/><name val=\"Calibri\"/></font><font><sz val=\"9\"/><name val=\"Times\"/></font>",
             "<xf numFmtId=\"0\" fontId=\"0\"/><xf numFmtId=\"164\" fontId=\"1\" applyFont=\"1\" applyNumberFormat=\"1\"/>",
             "<c r=\"A1\" s=\"1\"><v>7</v></c>")
          .build()));
  xlsBook* from = source.book.get();
  xlsBook* to = destination.book.get();
  xlsCopyContext context;
  context.sourceBook = from;
  context.destinationBook = to;
  struct Case {
    int32_t col;
    const char *face, *code;
    int32_t height;
    uint8_t bold;
  } const kCases[] = {{0, "Arial", "0.000%", 280, 1}, {1, "Calibri", nullptr, 220, 0}};
  for (const Case& c : kCases) {
    const xlsCellRecord* cell = from->getSheet(0)->getCell(0, c.col);
    ASSERT_NE(cell, nullptr);
    xlsCellRecord copy(to->getSheet(0));
    copy.copyFrom(cell, &context);
    const xlsCellFormat* f = to->getCellFormatOf(&copy);
    ASSERT_NE(f, nullptr);
    const xlsFont* font = to->getFontOf(f);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(Face(font), c.face) << c.col;
    EXPECT_EQ(font->height, c.height) << c.col;
    EXPECT_EQ(font->bold != 0, c.bold != 0) << c.col;
    const xlsCellFormat* original = from->getCellFormatOf(cell);
    EXPECT_EQ(Code(to, f), c.code != nullptr ? c.code : Code(from, original)) << c.col;
    if (c.bold != 0) EXPECT_EQ(to->getPalette()->getColor(font->colourIndex), 0x12AB34u);
    // Compared across the two workbooks, the copy is the source's format;
    // the destination's own first format is not.
    EXPECT_FALSE(f->differsAcross(original, context)) << c.col;
    EXPECT_TRUE(to->getCellFormatOf(to->getSheet(0)->getCell(0, 0))->differsAcross(original, context)) << c.col;
  }
  // The destination's own formats are untouched.
  const xlsCellFormat* own = to->getCellFormatOf(to->getSheet(0)->getCell(0, 0));
  EXPECT_EQ(Face(to->getFontOf(own)), "Times");
  EXPECT_EQ(Code(to, own), "#,##0.0");
  // Within one workbook the copy keeps the raw indexes.
  xlsCellFormat same;
  const xlsCopyContext none;
  same.copyAcross(from->getCellFormatAt(1), none);
  EXPECT_EQ(same.fontIndex, from->getCellFormatAt(1)->fontIndex);
  EXPECT_FALSE(same.differsAcross(from->getCellFormatAt(1), none));
}

}  // namespace
