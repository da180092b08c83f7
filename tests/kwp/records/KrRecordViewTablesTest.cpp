// The record view's font and cell-format tables as page exports fill them:
// grown slots start as plain entries (fonts) or empty (formats), shrinking
// frees the formats cut off, and slots outside the table are refused.
#include <gtest/gtest.h>

#include "common/KrTestHeap.h"
#include "kwp/records/KrCellGrid.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrRecordView.h"

namespace {

class KrRecordViewTables : public KrTestHeap {};

}  // namespace

TEST_F(KrRecordViewTables, FontTableGrowsWithPlainEntries) {
  KrRecordView view("");
  ASSERT_TRUE(view.resizeFonts(3));
  view.fontEntryAt(1)->size = 480;
  // Growing keeps the entries there and makes the new ones plain, whatever
  // the memory held before.
  ASSERT_TRUE(view.resizeFonts(1));
  ASSERT_TRUE(view.resizeFonts(200));
  EXPECT_EQ(view.fontCount(), 200);
  for (int32_t i = 1; i < 200; ++i) EXPECT_TRUE(view.fontAt(i)->sameAs(KrFontEntry::plainText())) << i;
  EXPECT_EQ(view.fontAt(200), nullptr);
  EXPECT_EQ(view.fontEntryAt(-1), nullptr);
  EXPECT_FALSE(view.resizeFonts(-1));
  EXPECT_EQ(view.fontCount(), 200);
}

TEST_F(KrRecordViewTables, CellFormatSlotsAreMadeOnDemandAndFreedWhenCut) {
  KrRecordView view("");
  ASSERT_TRUE(view.resizeCellFormats(4));
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(view.cellFormatAt(i), nullptr) << i;
  KrCellFormat* made = view.ensureCellFormat(2);
  ASSERT_NE(made, nullptr);
  made->fontIndex = 7;
  EXPECT_EQ(view.ensureCellFormat(2), made);  // made once
  EXPECT_EQ(view.ensureCellFormat(4), nullptr);
  EXPECT_EQ(view.ensureCellFormat(-1), nullptr);
  for (int32_t i = 0; i < 4; ++i) ASSERT_NE(view.ensureCellFormat(i), nullptr) << i;
  // Cut to two (the two cut off are freed), grown again: the new slots are
  // empty, not the freed entries.
  ASSERT_TRUE(view.resizeCellFormats(2));
  ASSERT_TRUE(view.resizeCellFormats(5));
  EXPECT_NE(view.cellFormatAt(1), nullptr);
  for (int32_t i = 2; i < 5; ++i) EXPECT_EQ(view.cellFormatAt(i), nullptr) << i;
  EXPECT_FALSE(view.resizeCellFormats(-3));
  EXPECT_EQ(view.cellFormatCount(), 5);
}

TEST_F(KrRecordViewTables, PageListMarksItsCellGrid) {
  KrObjectList list;
  EXPECT_EQ(list.gridIndex, -1);
  auto* grid = new KrCellGrid();
  ASSERT_NE(grid->appendSpan(KrGridSpan::kRows, 0, 9, 300, 1), nullptr);
  ASSERT_NE(grid->appendSpan(KrGridSpan::kColumns, 2, 4, 1200, 0), nullptr);
  EXPECT_EQ(grid->spanAt(1)->wideExtent, 1200);
  EXPECT_EQ(grid->spanAt(1)->formatIndex, KrGridSpan::kNoFormat);
  EXPECT_EQ(grid->spanAt(2), nullptr);
  ASSERT_TRUE(list.append(grid));
  list.markLastItem();
  EXPECT_EQ(list.gridIndex, 0);
  EXPECT_EQ(list.itemAt(list.gridIndex)->typeId(), KrCellGrid::kType);
  list.clearItems();
  EXPECT_EQ(list.gridIndex, -1);
}
