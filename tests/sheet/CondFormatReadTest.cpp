// Conditional formats as the readers find them: XLSX conditionalFormatting
// elements (and their extension list) turned into the sheet's list, the
// CONDFMT/CF records of binary workbooks with their formats, and the
// autofilter records; checked against the corpus workbooks' rules by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "SheetTestHelpers.h"
#include "XlsxFixture.h"
#include "common/KrTestHeap.h"
#include "sheet/import/XlsCondFormat.h"
#include "sheet/import/xlsBiffBook.h"
#include "sheet/book/xlsAutoFilter.h"
#include "sheet/ranges/xlsCFRuleRecord.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsCondFormat.h"
#include "sheet/book/xlsCondFormatEval.h"
#include "sheet/book/xlsDxf.h"
#include "sheet/book/xlsSheet.h"

namespace {

// Reads conditional formats from small XLSX fixtures, from corpus workbooks in both formats and
// from binary records put together byte by byte, then checks the list they become or what the
// evaluator says about single cells. The load methods keep the opened book in a member, and each
// load replaces the one before, so a test finishes with a sheet before loading the next through
// the same method. The binary tests fill a sheet's blocks with readRule() or readRule12() and then
// call XlsConvertCondFormatBlocks(), after which listOf() finds the result. The last fixtures
// parse records with no sheet at all.
class CondFormatRead : public KrTestHeap {
 protected:
  // Both books are released before the base class tears down. Left to the destructor they would go
  // only afterwards, since members outlive TearDown().
  void TearDown() override {
    book_.reset();
    biff_.reset();
    KrTestHeap::TearDown();
  }
  // Failures are reported with EXPECT because the ASSERT macros return without a value and cannot
  // stand in a method that returns one. After a failed read the method still goes on to
  // getSheet().
  xlsSheet* loadFixture(const std::string& sheetXml, const std::string& styles = "") {
    XlsxFixture f;
    f.sheets = {sheetXml};
    f.styles = styles;
    book_ = std::make_unique<OpenBook>();
    EXPECT_TRUE(book_->readFirstSheet(f.build()));
    return book_->book->getSheet(0);
  }
  // The workbook part is read before the sheet, and only the sheet asked for is read here. Sheets
  // count from 0.
  xlsSheet* loadCorpus(const std::string& name, int32_t sheet) {
    book_ = std::make_unique<OpenBook>();
    EXPECT_TRUE(book_->open(KrReadFile(KrCorpusDir() + "/xlsx/" + name))) << name;
    EXPECT_EQ(book_->book->ReadWorkbook(), 1);
    EXPECT_EQ(book_->book->ReadXlsxPage(sheet), 1) << name << " sheet " << sheet;
    return book_->book->getSheet(sheet);
  }
  // The binary reader opens by path rather than from bytes and owns its sheets in biff_, so
  // formats for such a sheet are looked up in biff_ and not in book_.
  xlsSheet* loadXls(const std::string& name, int32_t sheet) {
    biff_ = std::make_unique<xlsBiffBook>(nullptr);
    int32_t status = 0;
    EXPECT_EQ(biff_->open(KrString((KrCorpusDir() + "/xls/" + name).c_str()), &status), 1) << name;
    EXPECT_EQ(biff_->readSheet(sheet, &status), 1);
    return biff_->getSheet(sheet);
  }
  // Null means that the sheet has no holder, which is why callers assert on the result before they
  // use it.
  static const xlsCondFormatList* listOf(xlsSheet* s) {
    const xlsCondFormatHolder* h = xlsCondFormatHolder::peekHolder(s);
    return h == nullptr ? nullptr : h->getList();
  }
  // The cells a rule with a differential format matches.
  static std::vector<std::pair<int32_t, int32_t>> matched(xlsSheet* s, const xlsRange& area) {
    // Cells are collected row by row and from left to right, so the expected lists have to be
    // written in that order to compare equal.
    std::vector<std::pair<int32_t, int32_t>> out;
    xlsCondFormatEvaluator e(s);
    for (int32_t r = area.row1; r <= area.row2; ++r)
      for (int32_t c = area.col1; c <= area.col2; ++c) {
        // A fresh result for each cell keeps one cell's fill or format from being counted for the
        // next.
        xlsCondPaint p;
        // A non-zero answer is not enough by itself: evaluate() can give 1 for a cell that gets no
        // fill, as the hostile input test shows. The cell counts when it has a fill or a
        // differential format.
        if (e.evaluate(r, c, 100, &p) != 0 && (p.hasFill || p.dxf != nullptr)) out.emplace_back(r, c);
      }
    return out;
  }

  std::unique_ptr<OpenBook> book_;
  std::unique_ptr<xlsBiffBook> biff_;
};

using Cells = std::vector<std::pair<int32_t, int32_t>>;

TEST_F(CondFormatRead, RuleAttributesReadWhateverTheirOrder) {
  xlsSheet* s = loadFixture(
      "<sheetData/>"
      "<conditionalFormatting sqref=\"A1:B2 D4\">"
      "<cfRule priority=\"4\" type=\"top10\" rank=\"5\" bottom=\"1\" dxfId=\"0\"/>"
      "<cfRule rank=\"3\" type=\"top10\" priority=\"2\" percent=\"true\" stopIfTrue=\"1\"/>"
      "<cfRule type=\"aboveAverage\" aboveAverage=\"0\" priority=\"3\"/>"
      "<cfRule type=\"containsText\" operator=\"containsText\" text=\"&#xE9;t&#xE9;\" priority=\"5\"/>"
      "<cfRule type=\"made-up\" operator=\"nonsense\" priority=\"6\"/>"
      "</conditionalFormatting>");
  const xlsCondFormatList* list = listOf(s);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->getCount(), 1);
  const xlsCondFormat* f = list->getFormat(0);
  // The area list splits at the space. Indexes count from 0, so B2 ends the first range at row 1,
  // column 1, and D4 is row 3, column 3.
  ASSERT_EQ(f->getRangeCount(), 2);
  EXPECT_EQ(f->getRange(0)->row2, 1);
  EXPECT_EQ(f->getRange(0)->col2, 1);
  EXPECT_EQ(f->getRange(1)->row1, 3);
  EXPECT_EQ(f->getRange(1)->col1, 3);
  ASSERT_EQ(f->getRuleCount(), 5);
  // The rows stand in priority order, not in the order of the XML: the rule written second has
  // priority 2 and comes out first. Attributes left out read as rank 0, no operator and cleared
  // flags, except aboveAverage, which is 1 unless the rule says 0. An unknown type or operator
  // becomes none, and its rule is kept.
  struct Expect {
    int32_t type, priority, rank, op;
    uint8_t bottom, percent, above, stop;
  } expect[] = {{kCondTop10, 2, 3, kCondOpNone, 0, 1, 1, 1},
                {kCondAboveAverage, 3, 0, kCondOpNone, 0, 0, 0, 0},
                {kCondTop10, 4, 5, kCondOpNone, 1, 0, 1, 0},
                {kCondContainsText, 5, 0, kCondOpContainsText, 0, 0, 1, 0},
                {kCondNone, 6, 0, kCondOpNone, 0, 0, 1, 0}};
  for (int32_t i = 0; i < 5; ++i) {
    const xlsCondRule* r = f->getRule(i);
    EXPECT_EQ(r->type, expect[i].type) << i;
    EXPECT_EQ(r->priority, expect[i].priority) << i;
    EXPECT_EQ(r->rank, expect[i].rank) << i;
    EXPECT_EQ(r->op, expect[i].op) << i;
    EXPECT_EQ(r->bottom, expect[i].bottom) << i;
    EXPECT_EQ(r->percent, expect[i].percent) << i;
    EXPECT_EQ(r->aboveAverage, expect[i].above) << i;
    EXPECT_EQ(r->stopIfTrue, expect[i].stop) << i;
  }
  // The two character references are decoded before the text is stored, so three characters remain
  // and the first is 0xE9.
  EXPECT_EQ(f->getRule(3)->text.length(), 3u);
  EXPECT_EQ(static_cast<uint32_t>(f->getRule(3)->text.unicode()[0].ucs), 0xE9u);
}

// The rules whose kind carries formulas keep them (text and period rules
// too, though their match is built from their text); the others do not.
TEST_F(CondFormatRead, FormulaRulesKeepTheirFormulas) {
  xlsSheet* s = loadFixture(
      "<sheetData/>"
      "<conditionalFormatting sqref=\"A1:A4\">"
      "<cfRule type=\"cellIs\" operator=\"greaterThan\" priority=\"1\"><formula>5</formula></cfRule>"
      "<cfRule type=\"containsText\" operator=\"containsText\" text=\"x\" priority=\"2\">"
      "<formula>NOT(ISERROR(SEARCH(\"x\",A1)))</formula></cfRule>"
      "<cfRule type=\"expression\" priority=\"3\"><formula>A1&gt;1</formula></cfRule>"
      "<cfRule type=\"timePeriod\" timePeriod=\"today\" priority=\"4\">"
      "<formula>FLOOR(A1,1)=TODAY()</formula></cfRule>"
      "<cfRule type=\"beginsWith\" operator=\"beginsWith\" text=\"x\" priority=\"5\">"
      "<formula>LEFT(A1,1)=\"x\"</formula></cfRule>"
      "</conditionalFormatting>");
  const xlsCondFormatList* list = listOf(s);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->getCount(), 1);
  const xlsCondFormat* f = list->getFormat(0);
  ASSERT_EQ(f->getRuleCount(), 5);
  // The last rule brings a formula in the XML as well, but beginsWith does not keep it; the other
  // four types do.
  const size_t expected[] = {1, 1, 1, 1, 0};
  for (int32_t i = 0; i < 5; ++i) {
    const xlsCondRule* r = f->getRule(i);
    // The size is asserted, not just expected, because the next line reads the first formula. A
    // null there would mean that the formula did not compile.
    ASSERT_EQ(r->formulas.size(), expected[i]) << i;
    if (expected[i] != 0) EXPECT_NE(r->formulas[0], nullptr) << i;
  }
}

TEST_F(CondFormatRead, PartsWithTooFewPointsAreDropped) {
  xlsSheet* s = loadFixture(
      "<sheetData/>"
      "<conditionalFormatting sqref=\"A1:A5\">"
      // Complete: a two-colour scale, a data bar, a five-icon set.
      "<cfRule type=\"colorScale\" priority=\"1\"><colorScale><cfvo type=\"min\"/><cfvo type=\"max\"/>"
      "<color rgb=\"FFFF0000\"/><color rgb=\"FF00FF00\"/></colorScale></cfRule>"
      "<cfRule type=\"dataBar\" priority=\"2\"><dataBar><cfvo type=\"num\" val=\"-5\"/><cfvo type=\"percentile\" val=\"90\"/>"
      "<color rgb=\"FF638EC6\"/></dataBar></cfRule>"
      "<cfRule type=\"iconSet\" priority=\"3\"><iconSet iconSet=\"5Rating\" reverse=\"1\"><cfvo type=\"percent\" val=\"0\"/>"
      "<cfvo type=\"percent\" val=\"20\"/><cfvo type=\"percent\" val=\"40\"/><cfvo type=\"percent\" val=\"60\"/>"
      "<cfvo type=\"formula\" val=\"$B$1*2\"/></iconSet></cfRule>"
      // Incomplete: a scale of one point, a scale with a colour short, a
      // four-icon set of three points, a bar of one point, an unknown icon set.
      "<cfRule type=\"colorScale\" priority=\"4\"><colorScale><cfvo type=\"min\"/><color rgb=\"FFFF0000\"/>"
      "</colorScale></cfRule>"
      "<cfRule type=\"colorScale\" priority=\"5\"><colorScale><cfvo type=\"min\"/><cfvo type=\"max\"/>"
      "<color rgb=\"FFFF0000\"/></colorScale></cfRule>"
      "<cfRule type=\"iconSet\" priority=\"6\"><iconSet iconSet=\"4Arrows\"><cfvo type=\"percent\" val=\"0\"/>"
      "<cfvo type=\"percent\" val=\"33\"/><cfvo type=\"percent\" val=\"67\"/></iconSet></cfRule>"
      "<cfRule type=\"dataBar\" priority=\"7\"><dataBar><cfvo type=\"min\"/><color rgb=\"FF638EC6\"/></dataBar></cfRule>"
      "<cfRule type=\"iconSet\" priority=\"8\"><iconSet iconSet=\"9Moons\"><cfvo type=\"percent\" val=\"0\"/>"
      "<cfvo type=\"percent\" val=\"33\"/><cfvo type=\"percent\" val=\"67\"/></iconSet></cfRule>"
      "<cfRule type=\"colorScale\" priority=\"9\"/>"
      "</conditionalFormatting>");
  const xlsCondFormatList* list = listOf(s);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->getCount(), 1);
  const xlsCondFormat* f = list->getFormat(0);
  // Of nine rules the first three survive, so the rule at index i has priority i + 1. The last one
  // dropped names a colour scale but has no such element at all.
  ASSERT_EQ(f->getRuleCount(), 3);
  ASSERT_NE(f->getRule(0)->colorScale, nullptr);
  EXPECT_EQ(f->getRule(0)->colorScale->colours.size(), 2u);
  const xlsCondDataBar* bar = f->getRule(1)->dataBar;
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->points[0].kind, kCondValueNum);
  EXPECT_EQ(bar->points[0].value, -5);  // negative values are kept
  EXPECT_EQ(bar->points[1].kind, kCondValuePercentile);
  const xlsCondIconSet* icons = f->getRule(2)->iconSet;
  ASSERT_NE(icons, nullptr);
  // The set's name is turned into a number on reading; the painter's result carries the same
  // number in iconSet.
  EXPECT_EQ(icons->iconSetCode, 529);
  EXPECT_EQ(icons->reverse, 1);
  // The fifth point holds a formula instead of a number, so its compiled form has to be there as
  // well as its kind.
  EXPECT_EQ(icons->points[4].kind, kCondValueFormula);
  EXPECT_NE(icons->points[4].formula, nullptr);
}

TEST_F(CondFormatRead, ExtensionListAddsIconSetsAndBarGradients) {
  const std::string ext =
      "<extLst><ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\" "
      "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">"
      "<x14:conditionalFormattings><x14:conditionalFormatting xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">"
      "<x14:cfRule type=\"dataBar\" id=\"{B1}\"><x14:dataBar gradient=\"0\"><x14:cfvo type=\"autoMin\"/>"
      "<x14:cfvo type=\"autoMax\"/></x14:dataBar></x14:cfRule><xm:sqref>A1:A4</xm:sqref></x14:conditionalFormatting>"
      "<x14:conditionalFormatting xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">"
      "<x14:cfRule type=\"iconSet\" priority=\"2\" id=\"{I1}\"><x14:iconSet iconSet=\"3Stars\">"
      "<x14:cfvo type=\"percent\"><xm:f>0</xm:f></x14:cfvo><x14:cfvo type=\"percent\"><xm:f>33</xm:f></x14:cfvo>"
      "<x14:cfvo type=\"percent\"><xm:f>67</xm:f></x14:cfvo></x14:iconSet></x14:cfRule>"
      "<x14:cfRule type=\"expression\" priority=\"3\"><xm:f>A1&gt;0</xm:f></x14:cfRule>"
      "<xm:sqref>B1:B4</xm:sqref></x14:conditionalFormatting></x14:conditionalFormattings></ext></extLst>";
  xlsSheet* s = loadFixture(
      "<sheetData><row r=\"1\"><c r=\"B1\"><v>1</v></c></row><row r=\"4\"><c r=\"B4\"><v>9</v></c></row></sheetData>"
      "<conditionalFormatting sqref=\"A1:A4\"><cfRule type=\"dataBar\" priority=\"1\"><dataBar><cfvo type=\"min\"/>"
      "<cfvo type=\"max\"/><color rgb=\"FF63C384\"/></dataBar><extLst><ext uri=\"{B025F937-C7B1-47D3-B67F-A62EFF666E3E}\" "
      "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"><x14:id>{B1}</x14:id></ext></extLst>"
      "</cfRule></conditionalFormatting>" + ext);
  const xlsCondFormatList* list = listOf(s);
  ASSERT_NE(list, nullptr);
  // The extension's data bar adds no format of its own: its id {B1} names the bar already read for
  // A1:A4 and only changes that bar's gradient. The second format is the extension's B1:B4.
  ASSERT_EQ(list->getCount(), 2);
  ASSERT_NE(list->getRule(0, 0)->dataBar, nullptr);
  EXPECT_EQ(list->getRule(0, 0)->dataBar->gradient, 0);
  const xlsCondFormat* added = list->getFormat(1);
  ASSERT_EQ(added->getRuleCount(), 1);  // the expression rule stays behind
  EXPECT_EQ(added->getRule(0)->type, kCondIconSet);
  EXPECT_EQ(added->getRule(0)->iconSet->iconSetCode, 531);
  // The threshold stands in a formula element here, not in a val attribute, yet a plain 67 is read
  // as the number.
  EXPECT_EQ(added->getRule(0)->iconSet->points[2].value, 67);
  EXPECT_EQ(added->getRange(0)->col1, 1);
  xlsCondFormatEvaluator e(s);
  xlsCondPaint p;
  // B1:B4 holds 1 and 9, so the 67 % point lies at 1 + 0.67 * 8 = 6.36. B4 with 9 is above it and
  // gets the highest of the three positions, 2.
  ASSERT_EQ(e.evaluate(3, 1, 100, &p), 1);
  EXPECT_EQ(p.iconSet, 531);
  EXPECT_EQ(p.iconPosition, 2);
}

TEST_F(CondFormatRead, HostileConditionalFormattingIsBounded) {
  std::string many = "<sheetData/>";
  // Each of the 2000 formats covers the whole grid, 1048576 rows by 16384 columns or about 17
  // thousand million cells, so reading them stays possible only while areas are kept as ranges.
  for (int32_t i = 0; i < 2000; ++i) {
    many += "<conditionalFormatting sqref=\"A" + std::to_string(i + 1) +
            " XFE1 A1:XFD1048576 ZZZZZ9 A0\"><cfRule type=\"iconSet\" priority=\"1\"><iconSet iconSet=\"3Arrows\">"
            "<cfvo type=\"percent\" val=\"0\"/></iconSet></cfRule><cfRule type=\"cellIs\" operator=\"equal\" priority=\"2\">"
            "<formula>SUM(</formula></cfRule></conditionalFormatting>";
  }
  many += "<conditionalFormatting sqref=\"\"><cfRule type=\"cellIs\"/></conditionalFormatting>";
  many += "<conditionalFormatting><cfRule type=\"cellIs\"/></conditionalFormatting>";
  xlsSheet* s = loadFixture(many);
  const xlsCondFormatList* list = listOf(s);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->getCount(), 2000);  // the two without an area are dropped
  const xlsCondFormat* f = list->getFormat(0);
  ASSERT_EQ(f->getRangeCount(), 2);  // A1 and the whole grid; XFE1, ZZZZZ9 and A0 lie outside
  EXPECT_EQ(f->getRange(1)->row2, 1048575);
  EXPECT_EQ(f->getRange(1)->col2, 16383);
  ASSERT_EQ(f->getRuleCount(), 1);  // the three-point-short icon set is gone
  // The formula that does not compile keeps its place as a null entry, so the rule is still in the
  // list and the evaluator has to cope with it.
  EXPECT_EQ(f->getRule(0)->formulas.size(), 1u);
  EXPECT_EQ(f->getRule(0)->formulas[0], nullptr);  // "SUM(" does not compile: never matches
  xlsCondFormatEvaluator e(s);
  xlsCondPaint p;
  // The far corner lies in the whole-grid range of these formats. The answer is 1 although nothing
  // is painted, so callers must look at the result's fields too.
  EXPECT_EQ(e.evaluate(1048575, 16383, 100, &p), 1);
  EXPECT_FALSE(p.hasFill);
}

// ConditionalFormattingSamples.xlsx: the rules of several sheets, checked
// against their cells' values by hand.
TEST_F(CondFormatRead, CorpusSampleRulesMatchTheirCells) {
  struct Case {
    // Sheets, rows and columns count from 0 and ranges include both ends: D3:D23 is rows 2 to 22
    // of column 3. ROW() in a formula counts from 1, so the banding formula holds at row index 4,
    // which is row 5, and not at index 3.
    int32_t sheet;
    xlsRange area;
    Cells expected;
  } cases[] = {
      // Grades: top 2 of F3:F11 (90.375 and 87).
      {4, xlsRange(2, 5, 10, 5), {{2, 5}, {9, 5}}},
      // Products1: D3:D23 less than 500.
      {1, xlsRange(2, 3, 22, 3), {{6, 3}, {7, 3}, {10, 3}, {11, 3}, {13, 3}, {14, 3}, {16, 3}, {20, 3}, {22, 3}}},
      // Banded rows: MOD(ROW(),2)=1 over A4:J25, shown on rows 5, 7, ...
      {14, xlsRange(3, 0, 7, 0), {{4, 0}, {6, 0}}},
  };
  for (const Case& c : cases) {
    xlsSheet* s = loadCorpus("ConditionalFormattingSamples.xlsx", c.sheet);
    ASSERT_NE(listOf(s), nullptr) << c.sheet;
    // The lists are compared whole, so a cell that matches wrongly fails the case just as a
    // missing one does.
    EXPECT_EQ(matched(s, c.area), c.expected) << "sheet " << c.sheet;
  }
}

TEST_F(CondFormatRead, CorpusSampleSheetsAllReadTheirFormats) {
  // Sheet 0 is not part of this check; sheets 1 to 17 must each have formats, and no format may
  // come without a rule.
  for (int32_t i = 1; i < 18; ++i) {
    xlsSheet* s = loadCorpus("ConditionalFormattingSamples.xlsx", i);
    const xlsCondFormatList* list = listOf(s);
    ASSERT_NE(list, nullptr) << "sheet " << i;
    EXPECT_GT(list->getCount(), 0) << "sheet " << i;
    for (int32_t f = 0; f < list->getCount(); ++f) EXPECT_GT(list->getFormat(f)->getRuleCount(), 0);
  }
}

TEST_F(CondFormatRead, NewStyleWorkbookShadesBarsAndIcons) {
  xlsSheet* s = loadCorpus("NewStyleConditionalFormattings.xlsx", 0);
  ASSERT_NE(listOf(s), nullptr);
  // C2:C17 greater than 0; D2:D17 between 10 and 30.
  EXPECT_EQ(matched(s, xlsRange(1, 2, 16, 2)).size(), 11u);
  // Row indexes count from 0, so these are D3 to D7 and D12.
  EXPECT_EQ(matched(s, xlsRange(1, 3, 16, 3)),
            (Cells{{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {11, 3}}));
  xlsCondFormatEvaluator e(s);
  xlsCondPaint p;
  // F5 = 20 on the red-yellow-green scale: between the median 17.5 and 50.
  ASSERT_EQ(e.evaluate(4, 5, 100, &p), 1);
  ASSERT_TRUE(p.hasFill);
  const uint32_t expected = 0x83E8F3;  // R F3, G E8, B 83 as a painter word
  // The channels are compared one at a time, red in the low byte first. A rounding step of 1 is
  // allowed in each, which a comparison of whole words could not express.
  for (int32_t sh = 0; sh <= 16; sh += 8)
    EXPECT_NEAR(static_cast<int32_t>((p.fillColour >> sh) & 0xFF), static_cast<int32_t>((expected >> sh) & 0xFF), 1);
  // E11 = 50 is the maximum: the longest bar; E17 = -10 the shortest.
  ASSERT_EQ(e.evaluate(10, 4, 100, &p), 1);
  // Bar lengths run from 10 to 90 and not from 0 to 100, so the smallest value still shows a bar.
  EXPECT_EQ(p.barLength, 90);
  ASSERT_EQ(e.evaluate(16, 4, 100, &p), 1);
  EXPECT_EQ(p.barLength, 10);
  // H2:H17 traffic lights at 33 % and 67 % of -10..50 (9.8 and 30.2).
  const int32_t buckets[][2] = {{1, 0}, {2, 1}, {6, 1}, {7, 2}, {10, 2}, {16, 0}};
  for (const auto& b : buckets) {
    ASSERT_EQ(e.evaluate(b[0], 7, 100, &p), 1);
    EXPECT_EQ(p.iconSet, 519);
    EXPECT_EQ(p.iconPosition, b[1]) << "H" << b[0] + 1;
  }
  // Q2:Q17 comes from the extension list only.
  ASSERT_EQ(e.evaluate(5, 16, 100, &p), 1);
  EXPECT_EQ(p.iconSet, 531);
}

// The binary copy of the same workbook holds its scales, bars and icons in
// the newer records: it shows as the XLSX one does.
TEST_F(CondFormatRead, NewStyleBinaryWorkbookShadesBarsAndIcons) {
  // The expected values repeat those of NewStyleWorkbookShadesBarsAndIcons, so that both readers
  // are held to the same result; a change to one test belongs in the other. Column Q is checked in
  // the XLSX test only.
  xlsSheet* s = loadXls("NewStyleConditionalFormattings.xls", 0);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(listOf(s), nullptr);
  EXPECT_EQ(matched(s, xlsRange(1, 2, 16, 2)).size(), 11u);
  EXPECT_EQ(matched(s, xlsRange(1, 3, 16, 3)), (Cells{{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {11, 3}}));
  xlsCondFormatEvaluator e(s);
  xlsCondPaint p;
  ASSERT_EQ(e.evaluate(4, 5, 100, &p), 1);
  ASSERT_TRUE(p.hasFill);
  // Red is in the low byte, so the word stands for F3, E8, 83.
  const uint32_t expected = 0x83E8F3;
  for (int32_t sh = 0; sh <= 16; sh += 8)
    EXPECT_NEAR(static_cast<int32_t>((p.fillColour >> sh) & 0xFF), static_cast<int32_t>((expected >> sh) & 0xFF), 1);
  ASSERT_EQ(e.evaluate(10, 4, 100, &p), 1);
  EXPECT_EQ(p.barLength, 90);
  ASSERT_EQ(e.evaluate(16, 4, 100, &p), 1);
  EXPECT_EQ(p.barLength, 10);
  const int32_t buckets[][2] = {{1, 0}, {2, 1}, {6, 1}, {7, 2}, {10, 2}, {16, 0}};
  for (const auto& b : buckets) {
    ASSERT_EQ(e.evaluate(b[0], 7, 100, &p), 1) << "H" << b[0] + 1;
    EXPECT_EQ(p.iconSet, 519);
    EXPECT_EQ(p.iconPosition, b[1]) << "H" << b[0] + 1;
  }
}

TEST_F(CondFormatRead, SeveralRangesShareOneRelativeFormula) {
  xlsSheet* s = loadCorpus("conditional_formatting_multiple_ranges.xlsx", 0);
  // "> B2" written for A1: each cell is compared with the one below and to its right.
  EXPECT_EQ(matched(s, xlsRange(0, 0, 5, 7)), (Cells{{0, 3}, {2, 1}, {2, 3}, {3, 0}, {3, 1}}));
}

TEST_F(CondFormatRead, BinaryRulesGetTheirFormats) {
  for (const char* name : {"WithConditionalFormatting.xls", "NewStyleConditionalFormattings.xls"}) {
    xlsSheet* s = loadXls(name, 0);
    ASSERT_NE(s, nullptr) << name;
    const xlsCondFormatList* list = listOf(s);
    ASSERT_NE(list, nullptr) << name;
    ASSERT_GT(list->getCount(), 0) << name;
    // Fills are counted over the whole workbook instead of being required of each rule, since a
    // differential format need not have one.
    int32_t withFill = 0;
    for (int32_t i = 0; i < list->getCount(); ++i) {
      for (int32_t r = 0; r < list->getFormat(i)->getRuleCount(); ++r) {
        const xlsCondRule* rule = list->getRule(i, r);
        // Scales, bars and icons draw without a differential format.
        if (rule->type == kCondColorScale || rule->type == kCondDataBar || rule->type == kCondIconSet) continue;
        // The index is checked before the lookup, because a rule without a format would otherwise
        // reach getAt() with a negative index.
        ASSERT_GE(rule->dxfIndex, 0);
        // Formats belong to the book, and rules hold only an index into its list, so the lookup
        // goes to the binary book that loaded this sheet.
        const xlsDxf* dxf = biff_->getDxfList()->getAt(rule->dxfIndex);
        ASSERT_NE(dxf, nullptr);
        withFill += dxf->getFill() != nullptr;
        EXPECT_TRUE(rule->type == kCondCellIs || rule->type == kCondExpression) << rule->type;
      }
    }
    EXPECT_GT(withFill, 0) << name;
  }
}

// A binary rule's pattern block: a hatch the rule names keeps its kind,
// its background colour under its pattern colour; a rule that leaves the
// kind as it is fills solid in its background colour.
TEST_F(CondFormatRead, BinaryRuleHatchesKeepTheirKind) {
  // An empty XLSX sheet is enough as a host: the binary blocks are put on it by hand, and the
  // conversion adds the formats to this book's list.
  xlsSheet* s = loadFixture("<sheetData/>");
  ASSERT_NE(s, nullptr);
  xlsCondFormatBlocks* blocks = s->getCondFormatBlocks();
  ASSERT_NE(blocks, nullptr);
  auto block = std::make_unique<xlsCondFormatBlock>();
  block->ranges.push_back(xlsRange(0, 0, 0, 0));
  // Formula rules without formulas, with a pattern block only: dark grid
  // (9), pattern colour 10, background 13; the second leaves the kind.
  for (uint32_t ninch : {0u, 0x10000u}) {
    // Bit 29 announces a pattern block. Bit 16, set in the second round, says that the rule leaves
    // the pattern kind alone, although the block still carries a 9.
    const uint32_t options = 0x20000000u | ninch;
    // The two colours share one word, seven bits each: 10 + 13 * 128 = 1674, or 0x068A, stored as
    // 8A 06.
    const uint16_t colours = static_cast<uint16_t>(10 | (13 << 7));
    // Kind 2 is a formula rule; after it come no operator and two formula lengths of zero, so no
    // formula bytes follow the blocks.
    std::vector<uint8_t> r = {2, 0, 0, 0, 0, 0};
    for (int32_t i = 0; i < 4; ++i) r.push_back(static_cast<uint8_t>(options >> (8 * i)));
    // The first two zeros complete the six bytes of options. The next two bytes are the pattern
    // word, with the kind in its top six bits: 9 << 2 in the high byte is 9 << 10 in the word.
    r.insert(r.end(), {0, 0, 0, static_cast<uint8_t>(9 << 2), static_cast<uint8_t>(colours),
                       static_cast<uint8_t>(colours >> 8)});
    ASSERT_TRUE(xlsCondFormatBlocks::readRule(r.data(), r.size(), block.get()));
  }
  // The block must be on the sheet before the conversion, which works from the sheet's blocks. The
  // local pointer is empty from here on.
  blocks->blocks.push_back(std::move(block));
  XlsConvertCondFormatBlocks(s, nullptr);
  const xlsCondFormatList* list = listOf(s);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->getFormat(0)->getRuleCount(), 2);
  const xlsDxf* hatch = book_->book->getDxfList()->getAt(list->getRule(0, 0)->dxfIndex);
  const xlsDxf* solid = book_->book->getDxfList()->getAt(list->getRule(0, 1)->dxfIndex);
  ASSERT_TRUE(hatch != nullptr && hatch->getFill() != nullptr && solid != nullptr && solid->getFill() != nullptr);
  EXPECT_EQ(hatch->getFill()->pattern, 9);
  // The model's names run the other way from the record's: foreColour takes the background, 13,
  // and backColour the pattern colour, 10.
  EXPECT_EQ(hatch->getFill()->foreColour, 13);
  EXPECT_EQ(hatch->getFill()->backColour, 10);
  // The 9 in the record is ignored when the kind is left alone; the fill becomes kind 0 in the
  // background colour.
  EXPECT_EQ(solid->getFill()->pattern, 0);
  EXPECT_EQ(solid->getFill()->foreColour, 13);
}

// A binary rule's font colour: a palette slot stays; the fixed colours 1-7
// of the binary format become the palette slots that show them; automatic
// colours are none.
TEST_F(CondFormatRead, BinaryRuleFontColoursFindTheirPaletteSlots) {
  xlsSheet* s = loadFixture("<sheetData/>");
  ASSERT_NE(s, nullptr);
  xlsCondFormatBlocks* blocks = s->getCondFormatBlocks();
  ASSERT_NE(blocks, nullptr);
  // The fixed colours move up by 8: 1 becomes 9, 2 becomes 10 and 7 becomes 15. 20 is a palette
  // slot already and stays, while 0x7FFF and 64 are automatic and give 0.
  const struct {
    uint32_t icv;
    uint16_t slot;
  } cases[] = {{20, 20}, {2, 10}, {1, 9}, {7, 15}, {0x7FFF, 0}, {64, 0}};
  // One block of one rule each: a formula rule with a font block only.
  for (const auto& c : cases) {
    auto block = std::make_unique<xlsCondFormatBlock>();
    block->ranges.push_back(xlsRange(0, 0, 0, 0));
    // Bit 26 announces a font block and no other block bit is set, so the 118 bytes of font follow
    // the options directly.
    const uint32_t options = 0x04000000u;
    std::vector<uint8_t> r = {2, 0, 0, 0, 0, 0};
    for (int32_t i = 0; i < 4; ++i) r.push_back(static_cast<uint8_t>(options >> (8 * i)));
    r.insert(r.end(), {0, 0});
    std::vector<uint8_t> font(118, 0);
    // The height is a four-byte field at offset 64, and all bits set means no change. Left at zero
    // it would read as a height of its own.
    for (int32_t i = 0; i < 4; ++i) font[64 + i] = 0xFF;  // height unchanged
    // The colour is the four-byte field at offset 80, low byte first.
    for (int32_t i = 0; i < 4; ++i) font[80 + i] = static_cast<uint8_t>(c.icv >> (8 * i));
    r.insert(r.end(), font.begin(), font.end());
    ASSERT_TRUE(xlsCondFormatBlocks::readRule(r.data(), r.size(), block.get())) << c.icv;
    blocks->blocks.push_back(std::move(block));
  }
  XlsConvertCondFormatBlocks(s, nullptr);
  const xlsCondFormatList* list = listOf(s);
  ASSERT_NE(list, nullptr);
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Each case has its own block, so its index is the format's index and its rule is number 0.
    // This relies on the conversion keeping the blocks apart and in order, even though they cover
    // the same cell.
    const xlsDxf* dxf = book_->book->getDxfList()->getAt(list->getRule(static_cast<int32_t>(i), 0)->dxfIndex);
    ASSERT_TRUE(dxf != nullptr && dxf->getFont() != nullptr) << i;
    EXPECT_EQ(dxf->getFont()->colourIndex, cases[i].slot) << cases[i].icv;
  }
}

// A binary rule's border block: four side styles, seven-bit colours (the
// automatic and system ones none), and the diagonal's style and colour
// from the last word.
TEST_F(CondFormatRead, BinaryRuleBordersKeepTheirSidesAndDiagonal) {
  xlsSheet* s = loadFixture("<sheetData/>");
  ASSERT_NE(s, nullptr);
  xlsCondFormatBlocks* blocks = s->getCondFormatBlocks();
  ASSERT_NE(blocks, nullptr);
  const struct {
    uint16_t styles;     // left, right, top, bottom in four-bit fields
    uint16_t colours;    // left (0-6), right (7-13)
    uint32_t colours2;   // top (0-6), bottom (7-13), diagonal (14-20), diagonal style (21-24)
    // The order differs from the record's, where right comes before top. 0x4321 gives left 1,
    // right 2, top 3 and bottom 4, which reads 1, 3, 2, 4 here; the colours 10, 11, 12, 13 change
    // places in the same way.
    uint8_t side[4];     // the model's left, top, right, bottom
    uint16_t sideColour[4];
    uint8_t diagStyle;
    uint16_t diagColour;
  } cases[] = {
      {0x4321, static_cast<uint16_t>(10 | (11 << 7)), 12u | (13u << 7) | (14u << 14) | (5u << 21),
       {1, 3, 2, 4}, {10, 12, 11, 13}, 5, 14},
      // No sides; a diagonal alone, its colour automatic (64): none.
      {0, 0, (64u << 14) | (13u << 21), {0, 0, 0, 0}, {0, 0, 0, 0}, 13, 0},
  };
  for (const auto& c : cases) {
    auto block = std::make_unique<xlsCondFormatBlock>();
    block->ranges.push_back(xlsRange(0, 0, 0, 0));
    // Bit 28 announces a border block, which is the only one here: two bytes of styles, two of
    // colours and four for the rest.
    const uint32_t options = 0x10000000u;
    std::vector<uint8_t> r = {2, 0, 0, 0, 0, 0};
    for (int32_t i = 0; i < 4; ++i) r.push_back(static_cast<uint8_t>(options >> (8 * i)));
    r.insert(r.end(), {0, 0});
    for (int32_t i = 0; i < 2; ++i) r.push_back(static_cast<uint8_t>(c.styles >> (8 * i)));
    for (int32_t i = 0; i < 2; ++i) r.push_back(static_cast<uint8_t>(c.colours >> (8 * i)));
    for (int32_t i = 0; i < 4; ++i) r.push_back(static_cast<uint8_t>(c.colours2 >> (8 * i)));
    ASSERT_TRUE(xlsCondFormatBlocks::readRule(r.data(), r.size(), block.get()));
    blocks->blocks.push_back(std::move(block));
  }
  XlsConvertCondFormatBlocks(s, nullptr);
  const xlsCondFormatList* list = listOf(s);
  ASSERT_NE(list, nullptr);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const xlsDxf* dxf = book_->book->getDxfList()->getAt(list->getRule(static_cast<int32_t>(i), 0)->dxfIndex);
    ASSERT_TRUE(dxf != nullptr && dxf->getBorder() != nullptr) << i;
    const xlsCellBorder* b = dxf->getBorder();
    for (int32_t k = 0; k < 4; ++k) {
      EXPECT_EQ(b->styles[k], cases[i].side[k]) << i << " side " << k;
      EXPECT_EQ(b->colours[k], cases[i].sideColour[k]) << i << " side " << k;
    }
    EXPECT_EQ(b->diagStyle, cases[i].diagStyle) << i;
    EXPECT_EQ(b->diagColour, cases[i].diagColour) << i;
    // The second case has no side at all, so its diagonal alone must count as a border.
    EXPECT_TRUE(b->hasBorder()) << i;
  }
}

// Theme colours of a binary rule's colour scale are numbered as Excel numbers
// them in its binary colours (0 light 1, 1 dark 1, 2 light 2, 3 dark 2, then
// the accents), as its cell formats' fallback palette colours show: dark 1
// and light 1 (and dark 2 and light 2) stood exchanged, black read white.
TEST_F(CondFormatRead, BinaryScaleThemeColoursTakeExcelsNumbering) {
  xlsSheet* s = loadFixture("<sheetData/>");
  ASSERT_NE(s, nullptr);
  // Writes the low bytes of a number, lowest first, as the records store them; fields are given by
  // their width.
  auto put = [](std::vector<uint8_t>* v, uint64_t x, int bytes) {
    for (int i = 0; i < bytes; ++i) v->push_back(static_cast<uint8_t>(x >> (8 * i)));
  };
  const uint32_t themes[] = {0, 1, 2, 3, 4};
  const uint32_t expected[] = {0xFFFFFF, 0x000000, 0xEEECE1, 0x1F497D, 0x4F81BD};
  auto block = std::make_unique<xlsCondFormatBlock>();
  block->ranges.push_back(xlsRange(0, 0, 0, 0));
  for (uint32_t theme : themes) {
    // A CF12 colour scale of two points, minimum and maximum, both of the
    // theme colour.
    std::vector<uint8_t> r(12, 0);
    // Kind 3 is a colour scale, and the zero after it is the operator.
    r.insert(r.end(), {3, 0});
    // In turn: two empty formula lengths, a format size of zero, the two reserved bytes that stand
    // in for the missing format, and an empty active formula.
    put(&r, 0, 2), put(&r, 0, 2), put(&r, 0, 4), put(&r, 0, 2), put(&r, 0, 2);
    r.push_back(0);
    // Priority 1 and no template; the byte 16 below gives the length of the template's parameters,
    // which follow as zeros.
    put(&r, 1, 2), put(&r, 0, 2);
    r.push_back(16);
    r.insert(r.end(), 16, 0);
    r.insert(r.end(), {0, 0, 0, 2, 2, 0});
    // A minimum or maximum point has no number, so its empty formula length is followed directly
    // by its position on the scale.
    for (uint8_t kind : {2, 3}) {
      r.push_back(kind);
      put(&r, 0, 2);
      put(&r, 0, 8);  // its position
    }
    for (int i = 0; i < 2; ++i) {
      put(&r, 0, 8);
      // Colour type 3 is a theme colour. Its number follows, then a tint of eight zero bytes, so
      // the theme's own colour must come out unchanged.
      put(&r, 3, 4), put(&r, theme, 4), put(&r, 0, 8);
    }
    ASSERT_TRUE(xlsCondFormatBlocks::readRule12(r.data(), r.size(), block.get())) << theme;
  }
  s->getCondFormatBlocks()->blocks.push_back(std::move(block));
  XlsConvertCondFormatBlocks(s, nullptr);
  const xlsCondFormatList* list = listOf(s);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->getFormat(0)->getRuleCount(), 5);
  for (int32_t i = 0; i < 5; ++i) {
    const xlsCondRule* rule = list->getRule(0, i);
    ASSERT_TRUE(rule->colorScale != nullptr && rule->colorScale->colours.size() == 2u) << i;
    const uint32_t rgb = expected[i];
    // Red and blue change places and the top byte is set to 1: 4F81BD becomes 0x01BD814F.
    const uint32_t word = 0x01000000u | (rgb >> 16) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
    EXPECT_EQ(static_cast<uint32_t>(rule->colorScale->colours[0]), word) << "theme " << themes[i];
  }
}

// Builds the newer records from small pieces: Put16(), Put32() and Put64() append fields low byte
// first, Point() and Rgb() make a value point and a colour, Scale() and Icons() join those into a
// part, and Cf12() puts the fixed fields in front of it. Counts are passed in freely, so the same
// helpers also make records that must be refused.
class NewerCondFormatRecords : public KrTestHeap {
 protected:
  static void Put16(std::vector<uint8_t>* v, uint32_t x) {
    v->push_back(static_cast<uint8_t>(x));
    v->push_back(static_cast<uint8_t>(x >> 8));
  }
  static void Put32(std::vector<uint8_t>* v, uint32_t x) {
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
  }
  static void Put64(std::vector<uint8_t>* v, double d) {
    uint8_t b[8];
    // The double's bytes are copied as the machine holds them, which is the record's order on a
    // little-endian machine.
    std::memcpy(b, &d, 8);
    v->insert(v->end(), b, b + 8);
  }
  // A value point without a formula.
  static std::vector<uint8_t> Point(uint8_t kind, double value) {
    std::vector<uint8_t> v = {kind};
    Put16(&v, 0);
    // Minimum and maximum points (2 and 3) take their value from the cells and carry no number, so
    // they are 3 bytes long where the other kinds are 11. A wrong length here would shift all that
    // follows.
    if (kind != 2 && kind != 3) Put64(&v, value);
    return v;
  }
  static std::vector<uint8_t> Rgb(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> v;
    Put32(&v, 2);
    // Red comes first, so the four bytes read as a little-endian word have red at the bottom: FF
    // 40 00 FF is 0xFF0040FF.
    v.insert(v.end(), {r, g, b, 0xFF});
    Put64(&v, 0);
    return v;
  }
  // A CF12 record of the kind with no format and no formulas, then the kind's part.
  static std::vector<uint8_t> Cf12(uint8_t kind, const std::vector<uint8_t>& part, uint8_t options = 0,
                                   uint16_t priority = 1, uint16_t templateKind = 0) {
    // The fixed fields take 48 bytes, counting these 12 of header; a formula rule with an empty
    // part is exactly that long.
    std::vector<uint8_t> v(12, 0);
    v.insert(v.end(), {kind, 0});
    Put16(&v, 0);
    Put16(&v, 0);
    Put32(&v, 0);
    Put16(&v, 0);  // reserved, for the missing format
    Put16(&v, 0);  // no active formula
    v.push_back(options);
    Put16(&v, priority);
    Put16(&v, templateKind);
    v.push_back(16);
    v.insert(v.end(), 16, 0);
    v.insert(v.end(), part.begin(), part.end());
    return v;
  }
  static std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
  }
  static std::vector<uint8_t> Scale(uint8_t points, uint8_t colours) {
    std::vector<uint8_t> v = {0, 0, 0, points, colours, 0};
    for (uint8_t i = 0; i < points; ++i) {
      // The first point is the minimum, the last the maximum and those between are of kind 5 at
      // 50. Each is followed by its position, and so is each colour below by its own.
      const std::vector<uint8_t> p = Point(i == 0 ? 2 : (i + 1 == points ? 3 : 5), 50);
      v.insert(v.end(), p.begin(), p.end());
      Put64(&v, i);
    }
    for (uint8_t i = 0; i < colours; ++i) {
      Put64(&v, i);
      // Green grows by 0x40 with the index, which tells the colours apart when they are read back.
      const std::vector<uint8_t> c = Rgb(0xFF, static_cast<uint8_t>(i * 0x40), 0);
      v.insert(v.end(), c.begin(), c.end());
    }
    return v;
  }
  static std::vector<uint8_t> Icons(uint8_t count, uint8_t set, uint8_t options) {
    std::vector<uint8_t> v = {0, 0, 0, count, set, options};
    for (uint8_t i = 0; i < count; ++i) {
      const std::vector<uint8_t> p = Point(4, i * 33.0);
      v.insert(v.end(), p.begin(), p.end());
      // The middle icon alone has its flag cleared, so that the gte check further down can tell it
      // is read from the right point.
      v.push_back(i == 1 ? 0 : 1);
      Put32(&v, 0);
    }
    return v;
  }
};

TEST_F(NewerCondFormatRecords, RulesOfEachKindAndBrokenOnes) {
  const std::vector<uint8_t> bar = Join({{0, 0, 0, 0, 10, 90}, Rgb(0x63, 0x8E, 0xC6), Point(2, 0), Point(3, 0)});
  std::vector<uint8_t> filter;
  Put16(&filter, 4);
  // The 3 sets two flags at once, top and percent; the 10 after it is the rank.
  filter.insert(filter.end(), {0, 3});
  Put16(&filter, 10);
  struct Case {
    const char* what;
    std::vector<uint8_t> record;
    bool ok;
    int32_t kind;
    size_t points, colours;
  } cases[] = {
      {"two-colour scale", Cf12(3, Scale(2, 2), 2, 7), true, kCondColorScale, 2, 2},
      {"three-colour scale", Cf12(3, Scale(3, 3)), true, kCondColorScale, 3, 3},
      {"scale with fewer colours than points", Cf12(3, Scale(3, 2)), false, 0, 0, 0},
      {"scale of four points", Cf12(3, Scale(4, 4)), false, 0, 0, 0},
      {"data bar", Cf12(4, bar), true, kCondDataBar, 2, 1},
      {"top 10 %", Cf12(5, filter), true, kCondTop10, 0, 0},
      {"three icons", Cf12(6, Icons(3, 3, 4)), true, kCondIconSet, 3, 0},
      {"icon set past the table", Cf12(6, Icons(3, 17, 0)), false, 0, 0, 0},
      {"six icons", Cf12(6, Icons(6, 13, 0)), false, 0, 0, 0},
      {"formula", Cf12(2, {}), true, kCondExpression, 0, 0},
      {"below-average template", Cf12(2, {}, 0, 1, 0x1A), true, kCondAboveAverage, 0, 0},
      {"duplicates template", Cf12(2, {}, 0, 1, 0x1B), true, kCondDuplicateValues, 0, 0},
      {"unknown kind", Cf12(9, {}), false, 0, 0, 0},
      {"header only", std::vector<uint8_t>(12, 0), false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    xlsCondFormatBlock block;
    EXPECT_EQ(xlsCondFormatBlocks::readRule12(c.record.data(), c.record.size(), &block), c.ok) << c.what;
    // Every record cut short fails and leaves the block as it was.
    for (size_t cut = 1; c.ok && cut < c.record.size() - 12; cut += 3) {
      xlsCondFormatBlock other;
      const bool shortOk = xlsCondFormatBlocks::readRule12(c.record.data(), c.record.size() - cut, &other);
      EXPECT_FALSE(shortOk) << c.what << " cut by " << cut;
      if (!shortOk) EXPECT_TRUE(other.rules.empty());
    }
    if (!c.ok) {
      EXPECT_TRUE(block.rules.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(block.rules.size(), 1u) << c.what;
    const xlsCFRuleRecord& r = *block.rules[0];
    // The kind is the model's, not the record's byte: a formula rule, 2, with template 0x1A
    // answers as an average rule and with 0x1B as a duplicates rule.
    EXPECT_EQ(r.getKind(), c.kind) << c.what;
    EXPECT_EQ(r.points.size(), c.points) << c.what;
    EXPECT_EQ(r.colours.size(), c.colours) << c.what;
  }
  // What the parts say.
  xlsCondFormatBlock block;
  // The rules pile up in one block in this order, so the scale is rule 0, the top 10 % rule 1 and
  // the icons rule 2; the average rule added further down is rule 3.
  for (const auto& rec : {Cf12(3, Scale(2, 2), 2, 7), Cf12(5, filter), Cf12(6, Icons(3, 3, 4))})
    ASSERT_TRUE(xlsCondFormatBlocks::readRule12(rec.data(), rec.size(), &block));
  EXPECT_EQ(block.rules[0]->priority, 7);
  // This comes from the options byte 2 passed to Cf12().
  EXPECT_EQ(block.rules[0]->stopIfTrue, 1);
  // Points and colours keep the numbers of the record at this stage, here 2 for the minimum; they
  // are not yet the model's constants.
  EXPECT_EQ(block.rules[0]->points[0].kind, 2);
  EXPECT_EQ(block.rules[0]->colours[1].kind, 2u);
  EXPECT_EQ(block.rules[0]->colours[1].value, 0xFF0040FFu);
  EXPECT_EQ(block.rules[1]->top, 1);
  EXPECT_EQ(block.rules[1]->percent, 1);
  EXPECT_EQ(block.rules[1]->rank, 10);
  // Template 0x1D stands for at or above the average, so it must set both flags below.
  const std::vector<uint8_t> atOrAbove = Cf12(2, {}, 0, 1, 0x1D);
  ASSERT_TRUE(xlsCondFormatBlocks::readRule12(atOrAbove.data(), atOrAbove.size(), &block));
  EXPECT_EQ(block.rules[3]->aboveAverage, 1);
  EXPECT_EQ(block.rules[3]->equalAverage, 1);
  EXPECT_EQ(block.rules[2]->iconSet, 3);
  // The options value 4 passed to Icons() is the reverse flag.
  EXPECT_EQ(block.rules[2]->iconReverse, 1);
  EXPECT_EQ(block.rules[2]->points[1].gte, 0);
  EXPECT_DOUBLE_EQ(block.rules[2]->points[2].value, 66.0);
}

TEST_F(NewerCondFormatRecords, ExtensionsGiveRulesTheirPriority) {
  xlsCondFormatBlocks blocks;
  // CONDFMT: one rule, id 5, one area.
  std::vector<uint8_t> fmt;
  Put16(&fmt, 1);
  // The id sits above bit 0 of its word: 5 is stored as 10 and must be read back as 5.
  Put16(&fmt, 5 << 1);
  fmt.insert(fmt.end(), 8, 0);
  Put16(&fmt, 1);
  // First row, last row, first column and last column, two bytes each: rows 0 to 3 and columns 0
  // to 2, or A1:C4.
  fmt.insert(fmt.end(), {0, 0, 3, 0, 0, 0, 2, 0});
  // The limits are the last row and column of a binary sheet, counted from 0. The block returned
  // stays with blocks, and the rule below is added to it there.
  xlsCondFormatBlock* block = blocks.readBlock(fmt.data(), fmt.size(), 65535, 255);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->id, 5);
  std::vector<uint8_t> cf = {1, 3};
  Put16(&cf, 0);
  Put16(&cf, 0);
  Put32(&cf, 0);
  Put16(&cf, 0);
  ASSERT_TRUE(xlsCondFormatBlocks::readRule(cf.data(), cf.size(), block));
  // Makes an extension record of 24 bytes: header, a word that is non-zero for a newer rule, the
  // block's id, the rule's index in that block, then the new priority and options.
  auto ext = [&](uint16_t id, uint16_t index, uint16_t priority, uint8_t options, uint32_t newer = 0) {
    std::vector<uint8_t> v(10, 0);
    Put32(&v, newer);
    Put16(&v, id);
    Put16(&v, index);
    v.insert(v.end(), {3, 0});
    Put16(&v, priority);
    v.push_back(options);
    v.push_back(0);
    return v;
  };
  std::vector<uint8_t> cut = ext(5, 0, 9, 2);
  // At 17 bytes the id is still whole, but the rule's index is cut in half.
  cut.resize(17);
  const struct {
    const char* what;
    std::vector<uint8_t> record;
    bool ok;
  } cases[] = {
      {"another block's id", ext(6, 0, 9, 2), false},
      {"a rule the block lacks", ext(5, 3, 9, 2), false},
      {"cut short", cut, false},
      {"for a newer rule: nothing to do", ext(5, 0, 9, 2, 1), true},
      {"the block's rule", ext(5, 0, 4, 2), true},
  };
  for (const auto& c : cases) EXPECT_EQ(blocks.readRuleExtension(c.record.data(), c.record.size()), c.ok) << c.what;
  // Priority 4 is carried by the last record only; the others, refused or passed over, carry 9.
  EXPECT_EQ(block->rules[0]->priority, 4);
  EXPECT_EQ(block->rules[0]->stopIfTrue, 1);
}

class AutoFilterRecords : public KrTestHeap {};

TEST_F(AutoFilterRecords, ConditionsOfEachKind) {
  auto record = [](std::vector<uint8_t> d1, std::vector<uint8_t> d2, std::vector<uint8_t> strings) {
    std::vector<uint8_t> r = {3, 0, 0x05, 0x00};  // column 3, join "or", simple
    // Conditions are filled up with zeros to their fixed 10 bytes, so the strings start at byte 24
    // whatever a case writes.
    d1.resize(10), d2.resize(10);
    r.insert(r.end(), d1.begin(), d1.end());
    r.insert(r.end(), d2.begin(), d2.end());
    r.insert(r.end(), strings.begin(), strings.end());
    return r;
  };
  // One column object serves all the reads, and a read replaces the conditions of the one before
  // instead of adding to them.
  xlsAutoFilterColumn c;
  // An RK 5 (integer form) and a double 2.5.
  ASSERT_TRUE(c.readConditions(record({2, 3, 0x16, 0, 0, 0}, {4, 5, 0, 0, 0, 0, 0, 0, 0x04, 0x40}, {}).data(), 44));
  ASSERT_EQ(c.conditions.size(), 2u);
  EXPECT_EQ(c.column, 3);
  // In an RK number bit 1 marks an integer, held above the two low bits: 0x16 is 22, and 22 >> 2
  // is 5.
  EXPECT_EQ(c.conditions[0].number, 5);
  EXPECT_EQ(c.conditions[0].comparison, 3);
  // The bytes 04 40 at the end are the top of 0x4004000000000000, the double 2.5.
  EXPECT_EQ(c.conditions[1].number, 2.5);
  // Strings: an 8-bit one and a 16-bit one after the conditions.
  const std::vector<uint8_t> s = record({6, 2, 0, 0, 0, 0, 2}, {6, 2, 0, 0, 0, 0, 1},
                                        {0, 'a', 'b', 1, 0x34, 0x12});
  // The seventh byte of a text condition is its length in characters, 2 and 1 here. The texts
  // follow both conditions in the same order, each led by a byte that is 0 for 8-bit and 1 for
  // 16-bit characters.
  ASSERT_TRUE(c.readConditions(s.data(), s.size()));
  ASSERT_EQ(c.conditions.size(), 2u);
  EXPECT_EQ(c.conditions[0].text.length(), 2u);
  EXPECT_EQ(static_cast<uint32_t>(c.conditions[1].text.unicode()[0].ucs), 0x1234u);
  // All blanks / non-blanks are undefined; a boolean.
  const std::vector<uint8_t> blanks = record({12}, {8, 2, 1, 0}, {});
  ASSERT_TRUE(c.readConditions(blanks.data(), blanks.size()));
  EXPECT_EQ(c.conditions[0].type, xlsAutoFilterCondition::kUndefined);
  EXPECT_EQ(c.conditions[1].value, 1);
  // An unknown value type, a string running past the record, a short record.
  const std::vector<uint8_t> unknown = record({10}, {}, {});
  EXPECT_FALSE(c.readConditions(unknown.data(), unknown.size()));
  // A failed read also clears what the earlier read had left in the column.
  EXPECT_TRUE(c.conditions.empty());
  // The condition claims 200 characters of 16 bits, 400 bytes, where one byte is left, so the
  // length must be checked against the record's end before the text is read.
  const std::vector<uint8_t> cut = record({6, 2, 0, 0, 0, 0, 200}, {}, {1, 'x'});
  EXPECT_FALSE(c.readConditions(cut.data(), cut.size()));
  // Ten bytes end inside the first condition, before the 24 fixed bytes are complete.
  EXPECT_FALSE(c.readConditions(cut.data(), 10));
}

}  // namespace
