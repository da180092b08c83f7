// Cells copied between two workbooks keep their look: the cell format's
// font (with its colour) and number format are found or added in the
// destination's own lists, not taken as the source's raw indexes.
#include <gtest/gtest.h>

#include <memory>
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

// Builds a workbook of one sheet with one row. Fonts and cell formats are addressed by position
// from 0, so s="1" in `cells` picks the second xf of `xfs`. There is just one fill, one border and
// one cellStyleXfs entry, so an xf can refer only to number 0 of each.
XlsxFixture Styled(const std::string& numFmts, const std::string& fonts, const std::string& xfs, const std::string& cells) {
  XlsxFixture f;
  f.styles = "<numFmts>" + numFmts + "</numFmts><fonts>" + fonts +
             "</fonts><fills><fill><patternFill patternType=\"none\"/></fill></fills><borders><border/></borders>"
             "<cellStyleXfs><xf/></cellStyleXfs><cellXfs>" + xfs + "</cellXfs>";
  f.sheets = {"<sheetData><row r=\"1\">" + cells + "</row></sheetData>"};
  return f;
}

// Resolves the format through the given book, because its number format index has meaning only
// there; passing the wrong book would give another code. Characters are narrowed to char, so the
// result is exact for ASCII codes only.
std::string Code(const xlsBook* book, const xlsCellFormat* f) {
  const xlsNumFormat* n = book->getNumberFormatOf(f);
  if (n == nullptr) return "none";
  xlsTextBuffer text;
  n->writeCode(nullptr, &text, 0);
  std::string out;
  for (int32_t i = 0; i < text.getLength(); ++i) out.push_back(static_cast<char>(text.charAt(i)));
  return out;
}

// A null font gives an empty string, so a missing font fails the comparison instead of crashing
// the test.
std::string Face(const xlsFont* font) {
  std::string out;
  for (int32_t i = 0; font != nullptr && i < font->faceName.length(); ++i)
    out.push_back(static_cast<char>(font->faceName.at(i).unicode()));
  return out;
}

TEST(CellFormatAcross, CopiedCellsKeepFontAndNumberFormat) {
  OpenBook source, destination;
  // A1 takes xf 1: bold 14 point Arial with custom format 164. B1 takes xf 2: the default font
  // with number format 14, which the fixture does not define.
  ASSERT_TRUE(source.readFirstSheet(
      Styled("<numFmt numFmtId=\"164\" formatCode=\"0.000%\"/>",
             "<font><sz val=\"11\"/><name val=\"Calibri\"/></font><font><b/><sz val=\"14\"/><color rgb=\"FF12AB34\"/>"
             "<name val=\"Arial\"/></font>",
             "<xf numFmtId=\"0\" fontId=\"0\"/><xf numFmtId=\"164\" fontId=\"1\" applyFont=\"1\" applyNumberFormat=\"1\"/>"
             "<xf numFmtId=\"14\" fontId=\"0\" applyNumberFormat=\"1\"/>",
             "<c r=\"A1\" s=\"1\"><v>0.5</v></c><c r=\"B1\" s=\"2\"><v>45000</v></c>")
          .build()));
  // Font 1 and number format 164 exist here too but mean Times and "#,##0.0". A copy that carried
  // the raw indexes over would still resolve, only to the wrong look.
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
    // A null code means the expected text is read from the source book, as for format 14, which
    // has no formatCode in the fixture.
    const char *face, *code;
    // Height is in twentieths of a point: 14 * 20 = 280 and 11 * 20 = 220.
    int32_t height;
    uint8_t bold;
  } const kCases[] = {{0, "Arial", "0.000%", 280, 1}, {1, "Calibri", nullptr, 220, 0}};
  for (const Case& c : kCases) {
    const xlsCellRecord* cell = from->getSheet(0)->getCell(0, c.col);
    ASSERT_NE(cell, nullptr);
    // The copy belongs to the destination sheet but is not placed in a cell, so A1 there still
    // holds its own format for the later checks.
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
    // The colour index has to be looked up in the destination's palette. FF12AB34 loses its
    // leading alpha byte, leaving 0x12AB34. Only the bold font has a colour to check.
    if (c.bold != 0) EXPECT_EQ(to->getPalette()->getColor(font->colourIndex), 0x12AB34u);
    // Compared across the two workbooks, the copy is the source's format;
    // the destination's own first format is not.
    EXPECT_FALSE(f->differsAcross(original, context)) << c.col;
    EXPECT_TRUE(to->getCellFormatOf(to->getSheet(0)->getCell(0, 0))->differsAcross(original, context)) << c.col;
  }
  // The destination's own formats are untouched.
  const xlsCellFormat* own = to->getCellFormatOf(to->getSheet(0)->getCell(0, 0));
  // Fails if the copying replaced font 1 in the destination's list instead of adding to it.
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

namespace {

// Gives the numbered fields distinct offsets from `base`, so a field copied into the wrong place
// shows up as a wrong number. All six used flags are left at 0.
void Fill(xlsCellFormat& f, uint16_t base) {
  // Arguments in the record's own order: the alignment words come 1, 3, 2.
  f.setAll(base, base + 1, 1, 1, 0, 0, base + 2, base + 3, 1, base + 4, base + 5, base + 6, base + 7, 0, 0, 0, 0, 0,
           0, 0xABCD0000u + base, uint8_t(base));
  // These must follow setAll, which resets thirdIndex and spare0 to 0.
  f.thirdIndex = base + 8;
  f.spare0 = base + 9;
  f.extra1 = base + 10, f.extra2 = base + 11;
}

TEST(CellFormatRecordTest, SetAllMergeAndCompareKeepTheirFields) {
  xlsCellFormat f;
  Fill(f, 10);
  // With base 10 the words are 15, 17 and 16 in numeric order, which catches a swap of the last
  // two arguments.
  EXPECT_EQ(f.alignWord1, 15);
  EXPECT_EQ(f.alignWord3, 16);
  EXPECT_EQ(f.alignWord2, 17);
  // thirdIndex was 18 and spare0 was 19, so the zeros below show that setAll clears fields it
  // takes no argument for.
  f.setAll(1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(f.thirdIndex, 0);
  EXPECT_EQ(f.spare0, 0);

  // Each used group of the source brings its own fields and sets its flag;
  // the option byte, the packed border, the extras and the second alignment
  // word always come along, nothing else.
  struct Case {
    const char* group;
    // A pointer to member lets one loop set and read a different flag for each row.
    uint8_t xlsCellFormat::*used;
  } const groups[] = {{"number", &xlsCellFormat::numberUsed},   {"font", &xlsCellFormat::fontUsed},
                      {"alignment", &xlsCellFormat::alignmentUsed}, {"border", &xlsCellFormat::borderUsed},
                      {"pattern", &xlsCellFormat::patternUsed},  {"protection", &xlsCellFormat::protectionUsed}};
  for (const Case& c : groups) {
    SCOPED_TRACE(c.group);
    xlsCellFormat target;
    Fill(target, 100);
    // Fill sets locked, hidden and wrap to 1 in both records; clearing them in the target makes a
    // value brought from the source visible.
    target.locked = target.hidden = 0;
    target.wrap = 0;
    xlsCellFormat source;
    Fill(source, 200);
    // The only flag set in the source, so a merged field can be traced to this group or to the
    // part that always comes along.
    source.*c.used = 1;
    target.merge(&source);
    const std::string g = c.group;
    EXPECT_EQ(target.*c.used, 1);
    // Source values start at 200 and target values at 100: formatIndex is base + 1, so 201 means
    // taken and 101 means kept. The border and pattern rows expect every conditional field to be
    // kept.
    EXPECT_EQ(target.formatIndex, g == "number" ? 201 : 101);
    EXPECT_EQ(target.thirdIndex, g == "number" ? 208 : 108);
    EXPECT_EQ(target.spare0, g == "number" ? 209 : 109);
    EXPECT_EQ(target.fontIndex, g == "font" ? 200 : 100);
    EXPECT_EQ(target.hAlign, g == "alignment" ? 203 : 103);
    EXPECT_EQ(target.vAlign, g == "alignment" ? 204 : 104);
    EXPECT_EQ(target.alignWord1, g == "alignment" ? 205 : 105);
    EXPECT_EQ(target.alignWord3, g == "alignment" ? 206 : 106);
    EXPECT_EQ(target.wrap, g == "alignment" ? 1 : 0);
    EXPECT_EQ(target.locked, g == "protection" ? 1 : 0);
    EXPECT_EQ(target.hidden, g == "protection" ? 1 : 0);
    EXPECT_EQ(target.parent, 102);
    EXPECT_EQ(target.alignWord2, 207);
    EXPECT_EQ(target.optionByte, 200);
    EXPECT_EQ(target.borderPattern, 0xABCD0000u + 200);
    EXPECT_EQ(target.extra1, 210u);
    EXPECT_EQ(target.extra2, 211u);
    // A sum of 1, with the group's own flag already checked, proves that merge set no other flag.
    int32_t flags = target.numberUsed + target.fontUsed + target.alignmentUsed + target.borderUsed +
                    target.patternUsed + target.protectionUsed;
    EXPECT_EQ(flags, 1);
  }

  // A copy without a context keeps the indexes; only the spare byte after
  // the alignment flag is left out of the comparison.
  xlsCellFormat a;
  Fill(a, 30);
  // clone hands over a new object through a base type, hence the cast; the unique_ptr takes
  // ownership of it.
  std::unique_ptr<xlsCellFormat> copy(static_cast<xlsCellFormat*>(a.clone(nullptr)));
  EXPECT_EQ(copy->fontIndex, 30);
  EXPECT_EQ(copy->formatIndex, 31);
  EXPECT_EQ(copy->thirdIndex, 38);
  EXPECT_FALSE(copy->differs(&a));
  copy->spare2 = 7;
  EXPECT_FALSE(copy->differs(&a));
  copy->spare3[1] = 7;
  EXPECT_TRUE(copy->differs(&a));
  // Put back to 0 so that the next difference can come from alignWord2 alone, which changes from
  // 37 to 1.
  copy->spare3[1] = 0;
  copy->alignWord2 = 1;
  EXPECT_TRUE(copy->differs(&a));
}

}  // namespace
