// Column widths fitted to the widest shown text, measured with the font
// engine through the painter's drawing context.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SheetTestHelpers.h"
#include "font/FontTestFixture.h"
#include "sheet/paint/xlsGraphics.h"
#include "sheet/ranges/xlsA1Reference.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheet.h"

namespace {

class SheetFitWidths : public FontEngineFixture {
 protected:
  void SetUp() override {
    FontEngineFixture::SetUp();
    xlsSetLargeGrid(false);
    owned = std::make_unique<xlsBook>(nullptr, false, false);
    book = owned.get();
    book->reset(true);
    sheet = book->getSheet(0);
  }
  void TearDown() override {
    owned.reset();
    FontEngineFixture::TearDown();
  }
  void put(const std::string& a1, const std::string& text) {
    xlsRangeRef r;
    readA1Reference(a1.data(), a1.size(), &r);
    sheet->enterText(r.row1, r.col1, SheetKr(text));
  }

  std::unique_ptr<xlsBook> owned;
  xlsBook* book = nullptr;
  xlsSheet* sheet = nullptr;
};

}  // namespace

TEST_F(SheetFitWidths, ColumnsFitTheirWidestText) {
  xlsGraphics graphics(book, nullptr, 96, 10000);
  put("B1", "short");
  put("B2", "a much longer text in the column");
  ASSERT_EQ(sheet->fitColumnWidths(&graphics, true, 0, 1, 65535, 1, false, false), 1);
  const int32_t width = sheet->getColumnWidth(1);
  EXPECT_GT(width, sheet->getDefaultColumnWidth());
  // A column without content keeps its width; nothing is fitted.
  EXPECT_EQ(sheet->fitColumnWidths(&graphics, true, 0, 3, 65535, 3, false, false), 0);
  EXPECT_EQ(sheet->getColumnWidth(3), sheet->getDefaultColumnWidth());
  // A wrapped text takes its longest line.
  put("C1", "a much longer text in the column\nx");
  xlsCellFormat* wrap = static_cast<xlsCellFormat*>(book->getCellFormatAt(15)->clone(nullptr));
  wrap->wrap = 1;
  sheet->getCell(0, 2)->setFormatIndex(static_cast<uint16_t>(book->registerCellFormat(wrap)));
  ASSERT_EQ(sheet->fitColumnWidths(&graphics, true, 0, 2, 65535, 2, false, false), 1);
  EXPECT_NEAR(sheet->getColumnWidth(2), width, width / 50);  // the count of units differs a little
  // A width the user set stays with keepCustomWidths.
  sheet->setColumnWidths(1, 1, 300, 0);
  EXPECT_EQ(sheet->fitColumnWidths(&graphics, true, 0, 1, 65535, 1, false, true), 0);
  EXPECT_EQ(sheet->getColumnWidth(1), 300);
  // A text of a cell's most units ends at the limit.
  put("E1", std::string(32767, 'W'));
  ASSERT_EQ(sheet->fitColumnWidths(&graphics, true, 0, 4, 65535, 4, false, false), 1);
  EXPECT_EQ(sheet->getColumnWidth(4), 65280);
}

// A column's header text counts in the font of the sheet's default style,
// not in the workbook's first font.
TEST_F(SheetFitWidths, AHeaderTextCountsInTheDefaultStylesFont) {
  xlsGraphics graphics(book, nullptr, 96, 10000);
  sheet->setColumnHeaderText(1, SheetKr("Header"));
  sheet->setColumnHeaderText(2, SheetKr("Header"));
  sheet->defaultStyle[0] = sheet->defaultStyle[1] = sheet->defaultStyle[2] = -1;
  sheet->ensureDefaultStyle();
  const xlsCellFormat* style = book->getCellFormatAt(sheet->defaultStyle[0]);
  ASSERT_NE(style, nullptr);
  xlsFont* font = book->getFontOf(style);
  ASSERT_NE(font, nullptr);
  ASSERT_NE(font, book->getFontAt(0));
  font->height = book->getFontAt(0)->height * 3;
  ASSERT_EQ(sheet->fitColumnWidths(&graphics, true, 0, 1, 65535, 1, false, false), 1);
  const int32_t large = sheet->getColumnWidth(1);
  font->height = book->getFontAt(0)->height;
  ASSERT_EQ(sheet->fitColumnWidths(&graphics, true, 0, 2, 65535, 2, false, false), 1);
  EXPECT_GT(large, sheet->getColumnWidth(2) * 2);
}
