// Paste of cell blocks by mask (formulas, values, formats, merged areas),
// repeated over a larger destination, across workbooks, and clear by mode.
#include <gtest/gtest.h>

#include <string>

#include "SheetTestHelpers.h"
#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormulaManager.h"
#include "sheet/ranges/xlsA1Reference.h"
#include "sheet/book/xlsBook.h"
#include "sheet/notes/xlsHyperlink.h"
#include "sheet/book/xlsSheet.h"

namespace {

// Turns well-formed A1 text into a zero-based range, so "B2" gives row 1, column 1. A single cell
// comes back as a one-cell range, which is why the helpers below read just row1 and col1.
xlsRange At(const std::string& a1) {
  xlsRangeRef r;
  readA1Reference(a1.data(), a1.size(), &r);
  return xlsRange(r.row1, r.col1, r.row2, r.col2);
}

class SheetPasteTest : public ::testing::Test {
 protected:
  SheetPasteTest() {
    // The grid size is a global setting and not part of a book, so it is set before the book is
    // built. Setting it here for each test also keeps a test that stopped early on the large grid
    // from affecting the next one in this fixture.
    xlsSetLargeGrid(false);
    book = new xlsBook(nullptr, false, false);
    book->reset(true);
    book->getSheet(0)->setName(SheetKr("Sheet1"));
    sheet = book->getSheet(0);
  }
  ~SheetPasteTest() override { delete book; }

  // Goes through enterText, so text starting with "=" becomes a formula cell. Without a sheet
  // argument the fixture's own sheet is used.
  void put(const std::string& a1, const std::string& text, xlsSheet* s = nullptr) {
    const xlsRange r = At(a1);
    (s != nullptr ? s : sheet)->enterText(r.row1, r.col1, SheetKr(text));
  }
  std::string text(const std::string& a1, xlsSheet* s = nullptr) {
    const xlsRange r = At(a1);
    return SheetUtf8(xlsTextBuffer((s != nullptr ? s : sheet)->getPlainTextString(r.row1, r.col1)));
  }
  // The marker texts keep a missing cell and a plain value apart from a formula in the
  // expectations. The isFormula check has to come before the cast. The text is built for the
  // cell's own position and has no leading "=".
  std::string formula(const std::string& a1) {
    const xlsRange r = At(a1);
    const xlsCellRecord* cell = sheet->getCell(r.row1, r.col1);
    if (cell == nullptr) return "<none>";
    if (!cell->isFormula()) return "<value>";
    return static_cast<const xlsFormulaCell*>(cell)->formula()->toText(r.row1, r.col1);
  }
  // A missing cell reports 0, which the kClearAll case relies on to show that the cell is gone.
  uint16_t format(const std::string& a1) {
    const xlsRange r = At(a1);
    const xlsCellRecord* cell = sheet->getCell(r.row1, r.col1);
    return cell == nullptr ? 0 : cell->getFormatIndex();
  }
  // Returns 1 on success or one of the kEdit codes on refusal. The destination is a local variable
  // because pasteBlock takes it by pointer and may shrink it, as the whole-grid test shows.
  int32_t paste(const std::string& to, const std::string& from, uint16_t mask, bool tile = false,
                bool replaceMerged = false, xlsSheet* source = nullptr) {
    xlsRange d = At(to);
    return sheet->pasteBlock(&d, source != nullptr ? source : sheet, At(from), nullptr, 0, false, replaceMerged,
                             mask, tile);
  }

  // The book is owned by the fixture; sheet points into it and is never deleted on its own.
  xlsBook* book;
  xlsSheet* sheet;
};

}  // namespace

TEST_F(SheetPasteTest, MasksCopyWhatTheyName) {
  struct Case {
    uint16_t mask;
    const char* formula;  // of the pasted cell D5
    const char* shown;
    uint16_t format;
  };
  // The source B2 holds =A2*2 (A2 is 3) with format 17; the destination D5
  // held 7 with format 18.
  static const Case kCases[] = {
      {xlsSheet::kPasteFormulas, "C5*2", "0", 18},  // formulas bring their last value along
      {xlsSheet::kPasteValues, "<value>", "6", 18},
      {xlsSheet::kPasteFormats, "<value>", "7", 17},
      {xlsSheet::kPasteValues | xlsSheet::kPasteFormats, "<value>", "6", 17},
      {xlsSheet::kPasteAll, "C5*2", "0", 17},
  };
  // Computed on request only, so that the pasted value shows until then.
  book->automaticCalculation = 0;
  // B2 to D5 is three rows down and two columns right, so A2 in the formula becomes C5. C5 is
  // empty, which is why the formula cases end at 0 after calculation, while a pasted value stays
  // 6.
  for (const Case& c : kCases) {
    sheet->reset(false);
    put("A2", "3");
    put("B2", "=A2*2");
    sheet->getCell(1, 1)->setFormatIndex(17);
    // Needed because automatic calculation is off: B2 must hold 6 before it is copied.
    book->recalculate(false);
    ASSERT_EQ(text("B2"), "6");
    put("D5", "7");
    sheet->getCell(4, 3)->setFormatIndex(18);
    ASSERT_EQ(paste("D5", "B2", c.mask), 1) << c.mask;
    EXPECT_EQ(formula("D5"), c.formula) << c.mask;
    if (c.mask & xlsSheet::kPasteFormulas) {
      EXPECT_EQ(text("D5"), "6") << c.mask;  // the source's value until computed
      book->recalculate(false);
    }
    EXPECT_EQ(text("D5"), c.shown) << c.mask;
    EXPECT_EQ(format("D5"), c.format) << c.mask;
  }
}

TEST_F(SheetPasteTest, SmallSourcesRepeatOverTheDestination) {
  put("A1", "x");
  ASSERT_EQ(paste("C3:E5", "A1", xlsSheet::kPasteAll), 1);
  for (const char* a1 : {"C3", "D4", "E5", "E3"}) EXPECT_EQ(text(a1), "x") << a1;
  EXPECT_EQ(text("F5"), "");
  sheet->reset(false);
  put("A1", "1");
  put("B1", "2");
  put("A2", "3");
  put("B2", "=A2+1");
  // A 2x2 source over 5x5 cells repeats by offset modulo 2. H5 lies at offset 4,4 and so takes A1;
  // G4 lies at offset 3,3 and takes B2, whose A2 moves two rows down and five columns right to F4.
  ASSERT_EQ(paste("D1:H5", "A1:B2", xlsSheet::kPasteAll), 1);
  EXPECT_EQ(text("F3"), "1");
  EXPECT_EQ(text("H5"), "1");  // the last row and column get the first ones again
  EXPECT_EQ(formula("E2"), "D2+1");
  EXPECT_EQ(formula("G4"), "F4+1");
  // The remembered destination is the whole filled area, not one repeat of the source.
  EXPECT_TRUE(sheet->getLastDestination().equals(At("D1:H5")));
  EXPECT_TRUE(sheet->getLastSource().equals(At("A1:B2")));
  // The fill handle's copy counts texts up.
  sheet->reset(false);
  put("A1", "Item 1");
  ASSERT_EQ(paste("A2:A4", "A1", xlsSheet::kPasteAll, true), 1);
  EXPECT_EQ(text("A2"), "Item 2");
  EXPECT_EQ(text("A4"), "Item 4");
}

TEST_F(SheetPasteTest, FormulasMoveTheirRelativeReferences) {
  put("B1", "=A1+$A$1+A$1+$A1");
  // The move is four rows down and one column right. Only parts without a dollar sign follow: A$1
  // changes its column to B$1, $A1 its row to $A5.
  ASSERT_EQ(paste("C5", "B1", xlsSheet::kPasteAll), 1);
  EXPECT_EQ(formula("C5"), "B5+$A$1+B$1+$A5");
  // A reference moved off the grid shows #REF!.
  put("B3", "=A1");
  // Two rows up would take A1 above the first row.
  ASSERT_EQ(paste("B1", "B3", xlsSheet::kPasteAll), 1);
  EXPECT_EQ(formula("B1"), "#REF!");
}

TEST_F(SheetPasteTest, MergedAreasComeAlongOrStandInTheWay) {
  put("A1", "merged");
  sheet->addMergedRanges(At("A1:B2"));
  sheet->rebuildMergedCells();
  ASSERT_EQ(paste("D1:E2", "A1:B2", xlsSheet::kPasteAll), 1);
  // Row 1, column 4 is E2, the far corner of the area, so the lookup must work from a cell other
  // than the top left one.
  ASSERT_NE(sheet->getMergedRange(1, 4), nullptr);
  EXPECT_TRUE(sheet->getMergedRange(1, 4)->equals(At("D1:E2")));
  EXPECT_EQ(text("D1"), "merged");
  // Values alone bring no area.
  ASSERT_EQ(paste("G1:H2", "A1:B2", xlsSheet::kPasteValues), 1);
  EXPECT_EQ(sheet->getMergedRange(0, 6), nullptr);
  EXPECT_EQ(text("G1"), "merged");
  // An area of the destination that would be cut refuses the paste; nothing changes.
  sheet->addMergedRanges(At("K2:L3"));
  sheet->rebuildMergedCells();
  put("K1", "keep");
  // K2:L3 reaches one row below the destination, so the paste would split it.
  EXPECT_EQ(paste("K1:L2", "A1:B2", xlsSheet::kPasteAll), xlsSheet::kEditMerged);
  EXPECT_EQ(text("K1"), "keep");
  EXPECT_TRUE(sheet->getMergedRange(2, 10)->equals(At("K2:L3")));
  // With replaceMerged it gives way.
  EXPECT_EQ(paste("K1:L2", "A1:B2", xlsSheet::kPasteAll, false, true), 1);
  EXPECT_TRUE(sheet->getMergedRange(0, 10)->equals(At("K1:L2")));
  // K3 was in the old area but lies outside the new one; the old area must go as a whole, not be
  // trimmed.
  EXPECT_EQ(sheet->getMergedRange(2, 10), nullptr);
  EXPECT_EQ(text("K1"), "merged");
  // An area inside the destination gives way to the pasted cells.
  sheet->addMergedRanges(At("N1:O1"));
  sheet->rebuildMergedCells();
  put("A5", "plain");
  // N1:O1 lies fully inside N1:O2, so it is dropped without replaceMerged.
  ASSERT_EQ(paste("N1:O2", "A5:B6", xlsSheet::kPasteAll), 1);
  EXPECT_EQ(sheet->getMergedRange(0, 13), nullptr);
  EXPECT_EQ(text("N1"), "plain");
}

TEST_F(SheetPasteTest, HyperlinksAndOverlappingBlocks) {
  put("A1", "link");
  xlsHyperlink link;
  link.range = At("A1");
  link.address = SheetKr("http://example.com/");
  sheet->getHyperlinks()->add(link);
  ASSERT_EQ(paste("C1:C3", "A1", xlsSheet::kPasteAll), 1);
  for (int32_t r = 0; r < 3; ++r) EXPECT_NE(sheet->peekHyperlinks()->find(r, 2), nullptr) << r;
  // A block pasted over itself moved by one reads the cells before they change.
  sheet->reset(false);
  for (int32_t r = 1; r <= 4; ++r) put("A" + std::to_string(r), std::to_string(r));
  // Source and destination share A2:A4. Copying straight from top to bottom would spread the 1
  // into every cell; the expected result is 1, 2, 3, 4 in A2 to A5.
  ASSERT_EQ(paste("A2:A5", "A1:A4", xlsSheet::kPasteAll), 1);
  for (int32_t r = 2; r <= 5; ++r) EXPECT_EQ(text("A" + std::to_string(r)), std::to_string(r - 1)) << r;
}

TEST_F(SheetPasteTest, AcrossWorkbooksFormatsAreTranslated) {
  xlsBook other(nullptr, false, false);
  other.reset(true);
  xlsSheet* from = other.getSheet(0);
  from->enterText(0, 0, SheetKr("12.5"));
  // Works on a clone so that the workbook's existing format 15 stays as it is for other cells.
  xlsCellFormat* f = static_cast<xlsCellFormat*>(other.getCellFormatAt(15)->clone(nullptr));
  f->formatIndex = 10;  // 0.00%
  f->numberUsed = 1;
  const int32_t index = other.registerCellFormat(f);
  from->getCell(0, 0)->setFormatIndex(static_cast<uint16_t>(index));
  from->enterText(0, 1, SheetKr("=A1*2"));
  ASSERT_EQ(paste("B2:C2", "A1:B1", xlsSheet::kPasteAll, false, false, from), 1);
  // Compares what the format holds, not its index, since an index has meaning only within its own
  // workbook.
  const xlsCellFormat* pasted = book->getCellFormatOf(sheet->getCell(1, 1));
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->formatIndex, 10);
  EXPECT_EQ(text("B2"), "12.5");
  EXPECT_EQ(formula("C2"), "B2*2");
}

TEST_F(SheetPasteTest, ProtectedCellsRefuseThePaste) {
  put("A1", "new");
  put("C1", "old");
  // Set after the cells are filled. No cell is unlocked here, so both count as locked by default.
  sheet->setProtected(true);
  EXPECT_EQ(paste("C1", "A1", xlsSheet::kPasteAll), xlsSheet::kEditProtected);
  EXPECT_EQ(text("C1"), "old");
  EXPECT_EQ(sheet->clearBlock(0, 2, 0, 2, false, 1, xlsSheet::kClearAll, false, true), xlsSheet::kEditProtected);
  EXPECT_EQ(text("C1"), "old");
}

TEST_F(SheetPasteTest, ClearModes) {
  struct Case {
    int32_t mode;
    bool cellStays;
    const char* shown;
    uint16_t format;
  };
  static const Case kCases[] = {
      {xlsSheet::kClearFormats, true, "5", 15},
      {xlsSheet::kClearContents, true, "", 17},
      {xlsSheet::kClearAll, false, "", 0},
  };
  for (const Case& c : kCases) {
    sheet->reset(false);
    put("B2", "5");
    put("C2", "=B2");
    sheet->getCell(1, 1)->setFormatIndex(17);
    sheet->getCell(1, 2)->setFormatIndex(17);
    sheet->addMergedRanges(At("D2:E3"));
    sheet->rebuildMergedCells();
    // The block is B2:E3, which covers the merged area D2:E3 completely.
    ASSERT_EQ(sheet->clearBlock(1, 1, 2, 4, false, 0, c.mode, false, true), 1);
    EXPECT_EQ(sheet->getCell(1, 1) != nullptr, c.cellStays) << c.mode;
    EXPECT_EQ(text("B2"), c.shown) << c.mode;
    EXPECT_EQ(format("B2"), c.format) << c.mode;
    // Contents clear a formula cell into an empty one of the same format.
    if (c.mode == xlsSheet::kClearContents) {
      ASSERT_NE(sheet->getCell(1, 2), nullptr);
      EXPECT_FALSE(sheet->getCell(1, 2)->isFormula());
      // Clearing contents leaves the merged area in place; the other two modes remove it.
      EXPECT_EQ(sheet->getMergedRangeCount(), 1);
    } else {
      EXPECT_EQ(sheet->getMergedRangeCount(), 0) << c.mode;
    }
  }
  // With resetFormats a row format does not show through the cleared block.
  sheet->reset(false);
  // Gives row 5 the format 17 without any cells in it.
  sheet->setRowRecords(4, 4, 1, 0, -1, 17, 0, 0, 0);
  ASSERT_EQ(sheet->clearBlock(4, 0, 4, 2, false, 0, xlsSheet::kClearFormats, true, false), 1);
  for (int32_t c = 0; c <= 2; ++c) {
    // The cells must really exist: an absent cell would take on the row's format 17, so the clear
    // has to create them with format 15.
    ASSERT_NE(sheet->getCell(4, c), nullptr) << c;
    EXPECT_EQ(sheet->getCell(4, c)->getFormatIndex(), 15);
  }
}

TEST_F(SheetPasteTest, AWholeGridPasteIsCutToABoundedBlock) {
  // Must come before the large book is built. The inner block ends that book's life before the
  // grid is switched back.
  xlsSetLargeGrid(true);
  {
    xlsBook large(nullptr, false, true);
    large.reset(true);
    xlsSheet* s = large.getSheet(0);
    s->enterText(0, 0, SheetKr("v"));
    xlsRange whole = xlsRange::wholeSheet();
    ASSERT_EQ(s->pasteBlock(&whole, s, xlsRange(0, 0, 0, 0), nullptr, xlsSheet::kPasteWholeBlock, false, false,
                            xlsSheet::kPasteAll, false),
              1);
    // pasteBlock writes the area it really filled back into whole. The product is widened to 64
    // bits because a full grid of 1048576 by 16384 cells would overflow 32.
    EXPECT_LE(int64_t{whole.getRowCount()} * whole.getColCount(), xlsSheet::kMaxPasteCells);
    // Counts the cells that exist, skipping empty slots for rows and cells. The source cell alone
    // makes one, so more than one proves that the paste wrote something.
    int64_t cells = 0;
    for (int32_t r = 0; r < s->getCount(); ++r) {
      const xlsRow* row = s->getRow(r);
      if (row == nullptr) continue;
      for (int32_t c = 0; c < row->getCount(); ++c) cells += row->cellAt(c) != nullptr ? 1 : 0;
    }
    EXPECT_GT(cells, 1);
    EXPECT_LE(cells, xlsSheet::kMaxPasteCells);
    // The cut takes away rows, not columns: the last remaining row is still filled up to the last
    // column, 16383 counted from zero.
    EXPECT_EQ(s->getRow(whole.row2)->cellAt(16383) != nullptr, true);
  }
  xlsSetLargeGrid(false);
}
