// A format change applied to areas: each format copied once, equal copies
// shared, rows and columns converted for whole rows and columns.
#include <gtest/gtest.h>

#include <memory>

#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCacheManager.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/edits/xlsRangeFormatter.h"
#include "sheet/book/xlsSheet.h"

namespace {

// Sets the font of every format it converts.
struct FontSetter : xlsRangeFormatter {
  explicit FontSetter(uint16_t font) : font_(font) {}
  void change(xlsCellFormat* format) override { format->fontIndex = font_; }
  uint16_t font_;
};

// Cells in rows 0 to 3 and columns 0 to 2 hold row * 10 + column, so (2, 1) holds 21; the tests
// rely on these bounds.
struct Book {
  std::unique_ptr<xlsBook> book = std::make_unique<xlsBook>(nullptr, false, false);
  xlsSheet* sheet = nullptr;
  Book() {
    // The grid size is a global setting, not part of a book, so it is set here rather than left to
    // whichever test ran before.
    xlsSetLargeGrid(false);
    book->reset(true);
    sheet = book->getSheet(0);
    for (int32_t r = 0; r < 4; ++r)
      for (int32_t c = 0; c < 3; ++c) sheet->getOrCreateCell(r, c)->setNumber(r * 10 + c);
  }
  uint16_t fontAt(int32_t r, int32_t c) const {
    return book->getCellFormatOf(sheet->getCell(r, c))->fontIndex;
  }
};

TEST(RangeFormatter, CellsOfTheAreaTakeTheConvertedFormat) {
  Book b;
  const int32_t formatsBefore = b.book->getCellFormatCount();
  FontSetter setter(3);
  ASSERT_TRUE(setter.applyToRange(b.sheet, 1, 1, 2, 5));
  EXPECT_EQ(b.fontAt(1, 1), 3);
  EXPECT_EQ(b.fontAt(2, 2), 3);
  EXPECT_EQ(b.fontAt(0, 1), 0);  // outside the area
  EXPECT_EQ(b.fontAt(1, 0), 0);
  // All the cells shared one format: one copy was made.
  EXPECT_EQ(b.book->getCellFormatCount(), formatsBefore + 1);
  // The same change again finds the equal format in the workbook.
  FontSetter again(3);
  // A fresh setter carries nothing over from the first one, so the unchanged count below has to
  // come from a lookup among the workbook's formats.
  ASSERT_TRUE(again.applyToRange(b.sheet, 0, 0, 0, 0));
  EXPECT_EQ(b.fontAt(0, 0), 3);
  EXPECT_EQ(b.book->getCellFormatCount(), formatsBefore + 1);
  // Cell (3, 0) lies outside both areas and still has the starting format, whose conversion must
  // give the very index (1, 1) received.
  EXPECT_EQ(again.applyToFormat(b.sheet, b.sheet->getCell(3, 0)->getFormatIndex()),
            b.sheet->getCell(1, 1)->getFormatIndex());
}

TEST(RangeFormatter, WholeRowsAndColumnsConvertTheirRecords) {
  Book b;
  FontSetter setter(2);
  // Columns 0 to the last make rows 2 and 3 whole rows, so their row records must take the format
  // along with the cells.
  ASSERT_TRUE(setter.applyToRange(b.sheet, 2, 0, 3, xlsColumnCount() - 1));
  const int32_t converted = b.sheet->getCell(2, 0)->getFormatIndex();
  EXPECT_EQ(b.sheet->getRowInfo(2)->formatIndex, converted);
  EXPECT_EQ(b.sheet->getRowInfo(3)->formatIndex, converted);
  EXPECT_NE(b.sheet->getRowInfo(4)->formatIndex, converted);
  FontSetter columns(4);
  ASSERT_TRUE(columns.applyToRange(b.sheet, 0, 1, xlsRowCount() - 1, 1));
  EXPECT_EQ(b.book->getCellFormatAt(b.sheet->getColumnInfo(1)->formatIndex)->fontIndex, 4);
  // (3, 1) lies in both areas and takes the later font 4; (3, 2) lies only in the rows and keeps
  // font 2.
  EXPECT_EQ(b.fontAt(3, 1), 4);
  EXPECT_EQ(b.fontAt(3, 2), 2);
}

TEST(RangeFormatter, BadAreasAndDirectIndexes) {
  Book b;
  FontSetter setter(1);
  EXPECT_FALSE(setter.applyToRange(nullptr, 0, 0, 1, 1));
  EXPECT_FALSE(setter.applyToRange(b.sheet, 2, 0, 1, 0));
  EXPECT_FALSE(setter.applyToRange(b.sheet, -1, 0, 1, 0));
  // An area that starts past the last row is refused, while the next one starts inside the grid
  // and only has its end cut back.
  EXPECT_FALSE(setter.applyToRange(b.sheet, xlsRowCount(), 0, xlsRowCount(), 0));
  EXPECT_TRUE(setter.applyToRange(b.sheet, 0, 0, 0x7FFFFFFF, 0x7FFFFFFF));  // held to the grid
  EXPECT_EQ(setter.applyToFormat(nullptr, 0), -1);
  EXPECT_EQ(setter.applyToFormat(b.sheet, 99999), 99999);  // names no format
  FontSetter direct(1);
  // With a direct index set, the cells are given that index itself, whatever change() would have
  // made of their formats.
  direct.setDirectIndex(0);
  ASSERT_TRUE(direct.applyToRange(b.sheet, 0, 0, 3, 2));
  EXPECT_EQ(b.sheet->getCell(2, 2)->getFormatIndex(), 0);
}

TEST(RangeFormatter, ACellSharedWithOneOutsideTheAreaLeavesItsTwinAlone) {
  Book b;
  // (0, 0) and (1, 1) stand for one shared record.
  b.sheet->getCell(1, 1)->setNumber(0);
  // Both cells now hold 0 with the same format ((1, 1) held 11 before), which lets the cache match
  // them.
  xlsCacheManager* cache = b.sheet->getCacheManager();
  ASSERT_EQ(cache->share(b.sheet->getCell(0, 0), nullptr, false), xlsCacheManager::kAdded);
  xlsCellRecord* twin = b.sheet->getCell(1, 1);
  xlsCellRecord* found = nullptr;
  ASSERT_EQ(cache->share(twin, &found, false), xlsCacheManager::kFound);
  b.sheet->getRow(1)->setAt(1, found);
  // Released only after the row points at the shared record, so the row never holds a released
  // one.
  twin->release();
  FontSetter setter(3);
  ASSERT_TRUE(setter.applyToRange(b.sheet, 1, 1, 1, 1));
  EXPECT_EQ(b.fontAt(1, 1), 3);
  EXPECT_EQ(b.fontAt(0, 0), 0) << "the record outside the area keeps its format";
  EXPECT_NE(b.sheet->getCell(0, 0), b.sheet->getCell(1, 1));
}

}  // namespace
