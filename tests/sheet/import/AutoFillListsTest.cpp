// The list fill: the list the source cells follow (the longest run over
// them wins, the earlier list on a tie), the next items written forward or
// backward and round the list, in the letter case of the source, a
// workbook's own list beside the built-in ones, and the fill handle's
// series reaching it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "sheet/frame/xlsFrame.h"
#include "sheet/import/xlsAutoFillLists.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheet.h"
#include "tests/sheet/frame/OpenedWorkbookTest.h"

namespace {

std::string Ascii(const KrString& s) {
  std::string out;
  for (int32_t i = 0; i < s.length(); ++i) out += static_cast<char>(s.at(i).unicode() & 0x7F);
  return out;
}

class AutoFillListsTest : public OpenedWorkbookTest {
 protected:
  xlsSheet* openSheet() {
    XlsxFixture f;
    frame_ = openPath(write(f, "autofill-lists"), true);
    return frame_ != nullptr ? frame_->getBook()->getSheet(0) : nullptr;
  }
  // The texts of column 0 (or row 0 when `across`), cells 0..n-1, "|"-joined.
  static std::string Line(xlsSheet* sheet, int32_t n, bool across = false) {
    std::string out;
    for (int32_t i = 0; i < n; ++i) {
      if (i > 0) out += "|";
      out += Ascii(sheet->getPlainTextString(across ? 0 : i, across ? i : 0));
    }
    return out;
  }
  xlsFrame* frame_ = nullptr;
};

struct FillCase {
  const char* what;
  std::vector<const char*> source;  // column A from row 1 ("" leaves a cell empty, "#" a number)
  int32_t row;                      // the source cell nearest the targets
  int32_t rowsToFill, dRows, minRun;
  int32_t written;
  const char* column;  // column A afterwards, rows 1..count
};

TEST_F(AutoFillListsTest, FillsFollowTheLists) {
  const std::vector<FillCase> cases = {
      {"days forward", {"Mon"}, 0, 3, 1, 1, 3, "Mon|Tue|Wed|Thu"},
      {"days backward", {"", "", "", "Mon"}, 3, 3, -1, 1, 3, "Fri|Sat|Sun|Mon"},
      {"round after the last", {"Sat"}, 0, 2, 1, 1, 2, "Sat|Sun|Mon"},
      {"capitals stay capitals", {"MON"}, 0, 2, 1, 1, 2, "MON|TUE|WED"},
      {"small letters stay small", {"mon"}, 0, 2, 1, 1, 2, "mon|tue|wed"},
      {"full month names", {"march"}, 0, 1, 1, 1, 1, "march|april"},
      {"two cells in order", {"Mon", "Tue"}, 1, 2, 2, 2, 2, "Mon|Tue|Wed|Thu"},
      {"two cells out of order are no run", {"Mon", "Wed"}, 1, 2, 2, 2, 0, "Mon|Wed||"},
      {"a number is no item", {"#"}, 0, 2, 1, 1, 0, "5||"},
      {"a text of no list", {"Monday-ish"}, 0, 2, 1, 1, 0, "Monday-ish||"},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.what);
    xlsSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    for (size_t i = 0; i < c.source.size(); ++i) {
      const std::string s = c.source[i];
      if (s == "#")
        sheet->enterText(static_cast<int32_t>(i), 0, KrString("5"));
      else if (!s.empty())
        sheet->setCellString(static_cast<int32_t>(i), 0, KrString(s.c_str()));
    }
    const xlsAutoFillLists lists;
    EXPECT_EQ(lists.fill(sheet, c.row, 0, c.rowsToFill, 0, c.dRows, 0, c.minRun), c.written);
    const int32_t rows = std::max<int32_t>(static_cast<int32_t>(c.source.size()),
                                           c.row + 1 + (c.dRows > 0 ? c.rowsToFill : 0));
    EXPECT_EQ(Line(sheet, rows), c.column);
    CloseSheetFrame();
  }
}

TEST_F(AutoFillListsTest, AcrossAndOwnLists) {
  xlsSheet* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  xlsBook* book = frame_->getBook();
  const xlsAutoFillLists lists;
  // Along a row: months to the right.
  sheet->setCellString(0, 0, KrString("Nov"));
  EXPECT_EQ(lists.fill(sheet, 0, 0, 0, 3, 0, 1, 1), 3);
  EXPECT_EQ(Line(sheet, 4, true), "Nov|Dec|Jan|Feb");

  // A list of the workbook's own, its items in their case.
  EXPECT_EQ(xlsAutoFillLists::addList(book, KrString(";;")), -1);
  EXPECT_EQ(xlsAutoFillLists::addList(nullptr, KrString("a;b")), -1);
  const int32_t own = xlsAutoFillLists::addList(book, KrString("North;East;;South;West;"));
  ASSERT_GT(own, 0);
  EXPECT_TRUE(xlsAutoFillLists::contains(book, KrString("SOUTH")));
  EXPECT_TRUE(xlsAutoFillLists::contains(book, KrString("JANUARY")));
  EXPECT_FALSE(xlsAutoFillLists::contains(book, KrString("Northeast")));
  sheet->setCellString(2, 0, KrString("South"));
  int32_t list = 0, next = 0, run = 0;
  ASSERT_TRUE(lists.findMatch(sheet, 2, 0, &list, &next, &run, 1, 0));
  EXPECT_EQ(list, own);
  EXPECT_EQ(next, 3);
  EXPECT_EQ(run, 1);
  EXPECT_EQ(lists.fill(sheet, 2, 0, 3, 0, 1, 0, 1), 3);
  EXPECT_EQ(Ascii(sheet->getPlainTextString(4, 0)) + " " + Ascii(sheet->getPlainTextString(5, 0)),
            "North East");

  // "Mon" in the built-in list and in a later one: a tie keeps the earlier,
  // a longer run over the source takes the later.
  const int32_t pairs = xlsAutoFillLists::addList(book, KrString("Fri;Mon"));
  sheet->setCellString(10, 0, KrString("Mon"));
  ASSERT_TRUE(lists.findMatch(sheet, 10, 0, &list, &next, &run, 1, 0));
  EXPECT_NE(list, pairs);
  sheet->setCellString(9, 0, KrString("Fri"));
  ASSERT_TRUE(lists.findMatch(sheet, 10, 0, &list, &next, &run, 2, 0));
  EXPECT_EQ(list, pairs);
  EXPECT_EQ(run, 2);
  EXPECT_EQ(next, 0);

  // A one-item list fills every target with its item.
  xlsAutoFillLists::addList(book, KrString("Same"));
  sheet->setCellString(20, 0, KrString("same"));
  EXPECT_EQ(lists.fill(sheet, 20, 0, 2, 0, 1, 0, 1), 2);
  EXPECT_EQ(Ascii(sheet->getPlainTextString(22, 0)), "same");

  // Nothing to match: no list, and nothing written off the grid's top.
  EXPECT_FALSE(lists.findMatch(sheet, 30, 0, &list, &next, &run, 1, 0));
  EXPECT_EQ(list, -1);
  EXPECT_EQ(run, 0);
  sheet->setCellString(0, 5, KrString("Tue"));
  EXPECT_EQ(lists.fill(sheet, 0, 5, 3, 0, -1, 0, 1), 0);
}

// The fill handle's series over a day name and over a list of the
// workbook's own goes through the lists, inside one undo step.
TEST_F(AutoFillListsTest, TheFillHandleContinuesLists) {
  xlsSheet* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  xlsAutoFillLists::addList(frame_->getBook(), KrString("Low;Mid;High"));
  frame_->getDocWindow()->selectRange(0, 0, 0, 0);
  frame_->enterCellText(KrString("Mon"));
  frame_->getDocWindow()->selectRange(0, 1, 0, 1);
  frame_->enterCellText(KrString("Mid"));
  frame_->getDocWindow()->selectRange(0, 0, 4, 1);
  ASSERT_EQ(frame_->fillSelection(), 1);
  EXPECT_EQ(Line(sheet, 5), "Mon|Tue|Wed|Thu|Fri");
  std::string second;
  for (int32_t r = 0; r < 5; ++r) second += Ascii(sheet->getPlainTextString(r, 1)) + " ";
  EXPECT_EQ(second, "Mid High Low Mid High ");
  ASSERT_EQ(frame_->undo(false), 1);
  EXPECT_EQ(Line(sheet, 3), "Mon||");
}

}  // namespace
