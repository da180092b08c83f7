// The XLSX worksheet settings: selections of the active pane, tab colour,
// protection, header and footer.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "XlsxFixture.h"
#include "sheet/import/xlsxBook.h"
#include "sheet/paint/xlsPageSetup.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"

namespace {

// Turns a KrString into plain text for comparing and for failure messages. Each code unit gives
// exactly one character, and units from 0x80 up become '?', so the length is kept while the
// original character is lost.
std::string Ascii(const KrString& s) {
  std::string out;
  for (int32_t i = 0; i < s.length(); ++i) {
    const uint16_t c = s.unicode()[i].ucs;
    out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  }
  return out;
}

// Packs the corners in the order row1, col1, row2, col2, the same order as the expected ranges in
// the table below, so one comparison covers all four and a failure prints them together.
std::array<int32_t, 4> Box(const xlsRange* r) { return {r->row1, r->col1, r->row2, r->col2}; }

}  // namespace

namespace {
// Builds a one-sheet workbook whose worksheet XML is the body followed by an empty sheetData, and
// reads it. The OpenBook held by the caller is replaced on each call, so a sheet pointer from an
// earlier call must not be used after the next one. A failed read is only recorded here, which is
// why callers check the result for null before going on.
xlsSheet* LoadSheet(std::unique_ptr<OpenBook>* book, const std::string& body) {
  XlsxFixture f;
  f.sheets = {body + "<sheetData/>"};
  *book = std::make_unique<OpenBook>();
  EXPECT_TRUE((*book)->readFirstSheet(f.build()));
  return (*book)->book->getSheet(0);
}
}  // namespace

// Each case loads its own workbook and compares the ranges, the current range and, where given,
// the active cell.
TEST(XlsxSheetSettings, SelectionOfTheActivePane) {
  const struct {
    const char* what;
    const char* views;
    // Rows and columns count from 0, so C3:D4 is {2, 2, 3, 3}. Corners given backwards come out in
    // order: D4:C3 yields the same box. A reference that starts beyond column XFD or row 1048576
    // is dropped, while B2:XFE9 starts inside the grid and is cut at the last column.
    std::vector<std::array<int32_t, 4>> ranges;
    // The current range is an index into the ranges. In the first case activeCellId is 5 although
    // there are just two ranges, and the index expected is 1, the last one. An activeRow of -1
    // means the case leaves the active cell unchecked.
    int32_t current, activeRow, activeCol;
  } kCases[] = {
      {"list with a blank", "<sheetView><selection activeCell=\"C3\" activeCellId=\"5\" sqref=\"A1 C3:D4\"/></sheetView>",
       {{0, 0, 0, 0}, {2, 2, 3, 3}}, 1, 2, 2},
      {"commas too", "<sheetView><selection sqref=\"B2,D4:C3\"/></sheetView>", {{1, 1, 1, 1}, {2, 2, 3, 3}}, 1, -1, -1},
      {"no sqref: the active cell", "<sheetView><selection activeCell=\"E7\"/></sheetView>", {{6, 4, 6, 4}}, 0, 6, 4},
      {"nothing parsed: A1", "<sheetView><selection sqref=\"%%%\"/></sheetView>", {{0, 0, 0, 0}}, 0, -1, -1},
      {"only the active pane's",
       "<sheetView><pane xSplit=\"1\" ySplit=\"1\" topLeftCell=\"B2\" activePane=\"bottomRight\" state=\"frozen\"/>"
       "<selection pane=\"topRight\" sqref=\"B1\"/><selection pane=\"bottomRight\" sqref=\"F9\"/>"
       "<selection sqref=\"A1\"/></sheetView>",
       {{8, 5, 8, 5}}, 0, -1, -1},
      {"past the grid", "<sheetView><selection sqref=\"XFE1 A1048577 B2:XFE9\"/></sheetView>", {{1, 1, 8, -1}}, 0, -1, -1},  // -1: the last column
  };
  for (const auto& c : kCases) {
    std::unique_ptr<OpenBook> book;
    xlsSheet* s = LoadSheet(&book, std::string("<sheetViews>") + c.views + "</sheetViews>");
    ASSERT_NE(s, nullptr) << c.what;
    const xlsSelection* sel = s->getWindow()->peekSelection();
    // This has to stop the test on a mismatch, since the loop below uses the expected count to
    // index the real ranges.
    ASSERT_EQ(sel->getRangeCount(), static_cast<int32_t>(c.ranges.size())) << c.what;
    for (size_t i = 0; i < c.ranges.size(); ++i) {
      std::array<int32_t, 4> want = c.ranges[i];
      // The last column depends on the grid size in force, so the marker is resolved here, after
      // the load, and not when the table is built.
      if (want[3] == -1) want[3] = xlsLastColumn();  // the grid the workbook opened
      EXPECT_EQ(Box(sel->getRangeAt(static_cast<int32_t>(i))), want) << c.what;
    }
    EXPECT_EQ(sel->getCurrent(), c.current) << c.what;
    if (c.activeRow >= 0) {
      EXPECT_EQ(sel->getActiveCell().row, c.activeRow) << c.what;
      EXPECT_EQ(sel->getActiveCell().col, c.activeCol) << c.what;
    }
  }
}

TEST(XlsxSheetSettings, TabColourProtectionHeaderAndFooter) {
  std::unique_ptr<OpenBook> book;
  xlsSheet* s = LoadSheet(&book,
                          "<sheetPr><tabColor rgb=\"FFFF0000\"/></sheetPr>"
                          "<sheetProtection password=\"CC3D\" sheet=\"1\" objects=\"256\" scenarios=\"true\" "
                          "formatCells=\"0\" selectLockedCells=\"1\"/>"
                          "<headerFooter><oddHeader>&amp;CPage &amp;P</oddHeader><evenHeader>even</evenHeader>"
                          "<oddFooter>Foot</oddFooter></headerFooter>");
  ASSERT_NE(s, nullptr);
  // tabColour is an index into the workbook's palette, and -1 means none, so it must be checked
  // before the lookup.
  ASSERT_GE(s->tabColour, 0);
  // The mask removes the top byte, leaving red, green and blue to compare with the last six digits
  // of the rgb attribute.
  EXPECT_EQ(book->book->getPalette()->getColor(s->tabColour) & 0xFFFFFF, 0xFF0000u);
  // The attribute's text is read as hexadecimal digits into a number.
  EXPECT_EQ(s->passwordHash, 0xCC3D);
  // The argument picks the kind of protection: 0 for the sheet, 1 for its objects, 2 for its
  // scenarios. Both "1" and "true" switch a kind on.
  EXPECT_TRUE(s->isProtected(0));
  EXPECT_FALSE(s->isProtected(1));  // 256: its low byte is 0
  EXPECT_TRUE(s->isProtected(2));
  // selectLockedCells comes after formatCells, which ends the reading.
  EXPECT_EQ(s->selectLockedCells, 0);
  ASSERT_NE(s->peekPageSetup(), nullptr);
  // The XML entity is decoded to a plain ampersand, the header codes stay unexpanded, and the
  // evenHeader that follows does not replace the odd one.
  EXPECT_EQ(Ascii(s->peekPageSetup()->m_sHeader), "&CPage &P");
  EXPECT_EQ(Ascii(s->peekPageSetup()->m_sFooter), "Foot");
  // Without the elements: no tab colour, no protection.
  s = LoadSheet(&book, "");
  EXPECT_EQ(s->tabColour, -1);
  EXPECT_FALSE(s->isProtected(0));
}

// A new setup prints grid lines without headings, with margins of 0.75,
// 0.75, 1, 1, 0.5 and 0.5 inch and the sheet name over the page number;
// resetting a used one brings all of that back and drops its page breaks.
TEST(XlsxSheetSettings, AResetPageSetupIsTheNewSheetsAndHasNoBreaks) {
  // Fields of several kinds are moved off their defaults first, so that the checks after the reset
  // can tell a restored value from an untouched one.
  xlsPageSetup used(nullptr);
  used.m_dLeft = used.m_dTop = used.m_dHeader = 100;
  used.m_bPrintGrid = 0;
  used.m_bPrintRowHeadings = used.m_bPrintColHeadings = 1;
  used.m_bLandscape = used.m_bFitToPage = 1;
  used.m_nScale = 50;
  used.m_sHeader = KrString("top");
  used.m_sFooter = KrString("bottom");
  used.m_aRowBreaks = {10, 20};
  used.m_aColBreaks = {3};
  used.reset();
  const xlsPageSetup fresh(nullptr);
  // The cast gives both list elements the same pointer type; with one const and one non-const
  // pointer the braced list would not compile.
  for (const xlsPageSetup* s : {&fresh, static_cast<const xlsPageSetup*>(&used)}) {
    SCOPED_TRACE(s == &fresh ? "new" : "reset");
    // Margins are held in twentieths of a point, 1440 to the inch: 0.75 inch is 1080, 1 inch is
    // 1440 and 0.5 inch is 720.
    EXPECT_DOUBLE_EQ(s->m_dLeft, 1080);
    EXPECT_DOUBLE_EQ(s->m_dRight, 1080);
    EXPECT_DOUBLE_EQ(s->m_dTop, 1440);
    EXPECT_DOUBLE_EQ(s->m_dBottom, 1440);
    EXPECT_DOUBLE_EQ(s->m_dHeader, 720);
    EXPECT_DOUBLE_EQ(s->m_dFooter, 720);
    EXPECT_TRUE(s->showGridlines(nullptr));
    EXPECT_FALSE(s->showRowHeadings());
    EXPECT_FALSE(s->showColHeadings());
    EXPECT_EQ(s->m_bLandscape, 0);
    EXPECT_EQ(s->m_bFitToPage, 0);
    EXPECT_EQ(s->m_nScale, 10000);
    EXPECT_EQ(Ascii(s->m_sHeader), "&A");
    EXPECT_EQ(Ascii(s->m_sFooter), "Page &P");
    EXPECT_TRUE(s->m_aRowBreaks.empty());
    EXPECT_TRUE(s->m_aColBreaks.empty());
  }
  used.m_aRowBreaks = {5};
  // Unlike reset, which brings back the default header and footer, clear leaves both texts empty.
  // Page breaks go in either case, and the margins are still the default ones afterwards.
  used.clear();
  EXPECT_EQ(Ascii(used.m_sHeader), "");
  EXPECT_EQ(Ascii(used.m_sFooter), "");
  EXPECT_TRUE(used.m_aRowBreaks.empty());
  EXPECT_DOUBLE_EQ(used.m_dLeft, 1080);
}

// A page setup copied over another takes its margins, switches and texts
// and leaves the target's page breaks; a copied sheet takes the breaks too.
TEST(XlsxSheetSettings, ACopiedPageSetupKeepsTheTargetsPageBreaks) {
  std::unique_ptr<OpenBook> book;
  xlsSheet* s = LoadSheet(&book, "<pageMargins left=\"1\" right=\"1\" top=\"2\" bottom=\"2\" header=\"0.3\" footer=\"0.3\"/>");
  ASSERT_NE(s, nullptr);
  xlsPageSetup* from = s->getPageSetup();
  from->m_aRowBreaks = {10, 20};
  from->m_aColBreaks = {4};
  from->m_sHeader = KrString("top");
  const struct {
    const char* what;
    std::vector<int32_t> rows, cols;
  } cases[] = {{"a target without breaks", {}, {}}, {"a target with breaks of its own", {5}, {2, 3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    xlsPageSetup to(nullptr);
    to.m_aRowBreaks = c.rows;
    to.m_aColBreaks = c.cols;
    to.copyFrom(from);
    // The margins in the file are in inches, so left="1" arrives as 1440 and top="2" as 2880.
    EXPECT_DOUBLE_EQ(to.m_dLeft, 1440);
    EXPECT_DOUBLE_EQ(to.m_dTop, 2880);
    EXPECT_EQ(Ascii(to.m_sHeader), "top");
    // The target's own lists must survive: {5} stays {5}, and an empty list stays empty instead of
    // taking {10, 20} from the source.
    EXPECT_EQ(to.m_aRowBreaks, c.rows);
    EXPECT_EQ(to.m_aColBreaks, c.cols);
    // The target was built without a sheet, and copying from a setup that was loaded with one does
    // not attach it.
    EXPECT_EQ(to.getSheet(), nullptr);
  }
  // The clone belongs to the caller, hence the delete at the end of the test.
  xlsSheet* copy = static_cast<xlsSheet*>(s->clone(nullptr));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getPageSetup()->m_aRowBreaks, (std::vector<int32_t>{10, 20}));
  EXPECT_EQ(copy->getPageSetup()->m_aColBreaks, (std::vector<int32_t>{4}));
  delete copy;
}

// A window's notifying setters tell its listener (code 8) and count a
// modification of the workbook, also when the value stays the same; the
// plain setters, a window without a listener and a copy (which has none)
// tell nobody; the selection's changes reach the listener too (256).
TEST(XlsxSheetSettings, WindowSettingsTellTheirListener) {
  // Records the codes in the order they arrive. It is declared before the window that points to
  // it, so it is destroyed after that window.
  struct Heard : xlsWindowListener {
    std::vector<int32_t> codes;
    void windowChanged(int32_t code, void*) override { codes.push_back(code); }
  } heard;
  XlsxFixture f;
  f.sheets = {"<sheetData/>"};
  OpenBook book;
  ASSERT_TRUE(book.readFirstSheet(f.build()));
  xlsSheet* sheet = book.book->getSheet(0);
  xlsSheetWindow window(sheet, &heard);
  // Taken after loading and after the window is built, so the differences below count only what
  // the setters do.
  const int32_t before = book.book->modificationCounter;
  // Passes the value the window already has, which still has to be reported and counted.
  window.setZoom(window.getZoom());
  window.setShowGrid(false);
  window.setShowFormulas(true);
  window.setShowRowHeadings(false);
  window.setShowColHeadings(false);
  window.setFrozenRows(3);
  window.setFrozenFirstRow(0);
  window.setFrozenCols(1);
  window.setFrozenFirstCol(0);
  // Nine setters were called above, so nine equal codes are expected and the counter rises by
  // nine.
  EXPECT_EQ(heard.codes, std::vector<int32_t>(9, xlsSheetWindow::kChangeSettings));
  EXPECT_EQ(book.book->modificationCounter, before + 9);
  // These two are plain setters: the number of codes heard stays at nine.
  window.setFirstRow(7);
  window.setShowZeros(false);
  EXPECT_EQ(heard.codes.size(), 9u);
  window.getSelection()->setWholeRows(true);
  EXPECT_EQ(heard.codes.back(), xlsSelectionLayout::kChangeSelection);
  // The total is remembered here because everything after this point has to stay silent.
  const size_t told = heard.codes.size();
  xlsSheetWindow copy(window);
  EXPECT_EQ(copy.getListener(), nullptr);
  copy.setZoom(20000);
  // A reset keeps the listener but does not tell it anything, as the final count of codes shows.
  window.reset();
  EXPECT_EQ(window.getListener(), &heard);
  xlsSheetWindow quiet(sheet);
  quiet.setZoom(5000);
  EXPECT_EQ(heard.codes.size(), told);
  // Still nine: the selection change reached the listener without counting as a modification of
  // the workbook, and the copy, the reset and the window without a listener added nothing either.
  EXPECT_EQ(book.book->modificationCounter, before + 9);
}
