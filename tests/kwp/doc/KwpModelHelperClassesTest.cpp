// The text-layout state's break tables and how line breaking reads them, the
// row records of a table, page defaults and fields put in at the selection.
#include <gtest/gtest.h>

#include <vector>

#include "kwp/model/text/KwpField.h"
#include "kwp/model/text/KwpFieldBase.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/doc/KwpModelHelperClasses.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/model/document/TextLayoutState.h"
#include "kwp/layout/KwpBreakTables.h"
#include "tests/kwp/KwpModelFixture.h"
#include "tests/kwp/KwpTableBuild.h"

namespace {

using KwpModelHelperClassesTest = KwpModelTest;

TEST_F(KwpModelHelperClassesTest, LayoutStateTablesAndTheirUseByLineBreaking) {
  TextLayoutState state;
  EXPECT_EQ(state.m_bConstructed, 1);
  EXPECT_EQ(state.m_fontName, KrString("Times New Roman"));
  EXPECT_EQ(state.m_margins[0], 60);
  struct Case {
    uint16_t code;
    int32_t t1, t2, t3;
  } cases[] = {{'.', 1, 1, 0}, {'?', 1, 0, 0}, {0x3009, 0, 1, 0},
               {0x3008, 0, 0, 1}, {'(', 0, 0, 1}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(state.inKinsokuTable1(c.code), c.t1) << c.code;
    EXPECT_EQ(state.inKinsokuTable2(c.code), c.t2) << c.code;
    EXPECT_EQ(state.inKinsokuTable3(c.code), c.t3) << c.code;
  }
  // Longer text is cut at the table's capacity and stays terminated.
  std::vector<uint16_t> many(40, 'x');
  many[15] = 'y';
  many[16] = 'z';
  ASSERT_TRUE(state.setKinsokuTable(1, many.data(), 40));
  EXPECT_EQ(state.inKinsokuTable1('y'), 1);
  EXPECT_EQ(state.inKinsokuTable1('z'), 0);
  EXPECT_EQ(state.kinsokuTable(1)[TextLayoutState::kTable1Size], 0);
  EXPECT_FALSE(state.setKinsokuTable(4, many.data(), 1));
  EXPECT_FALSE(state.setKinsokuTable(2, many.data(), -1));

  // Line breaking reads the registered state; without one the built-in
  // tables.
  EXPECT_TRUE(KwpBreakTables::inKinsokuTable1('.'));
  EXPECT_FALSE(KwpBreakTables::inKinsokuTable1('y'));
  KwpTextLayoutDefaults* previous = KwpTextLayoutDefaults::current();
  KwpTextLayoutDefaults::setCurrent(&state);
  EXPECT_EQ(TextLayoutState::current(), &state);
  EXPECT_TRUE(KwpBreakTables::inKinsokuTable1('y'));
  EXPECT_FALSE(KwpBreakTables::inKinsokuTable1('.'));
  EXPECT_TRUE(KwpBreakTables::inKinsokuTable2(0x3009));
  KwpBreakTables::setFirstTableSwitch(false);
  EXPECT_EQ(state.m_bTable1Enabled, 0);
  EXPECT_FALSE(KwpBreakTables::firstTableSwitch());
  KwpBreakTables::setFirstTableSwitch(true);
  // Plain defaults are no layout state.
  KwpTextLayoutDefaults plain;
  KwpTextLayoutDefaults::setCurrent(&plain);
  EXPECT_EQ(TextLayoutState::current(), nullptr);
  EXPECT_TRUE(KwpBreakTables::inKinsokuTable1('.'));
  KwpTextLayoutDefaults::setCurrent(previous);
}

TEST_F(KwpModelHelperClassesTest, RowRecordsOfATable) {
  PtrOwnerList list;
  EXPECT_EQ(list.m_nFlag, 1);
  EXPECT_EQ(list.fillFromTable(nullptr), 0);
  KwpTable empty;
  EXPECT_EQ(list.fillFromTable(&empty), 0);
  EXPECT_EQ(list.count(), 0);

  KwpFrame* f = doc()->createFrame(kKwpFrameTable);
  f->setContent(f->createContent(kKwpFrameTable));
  f->m_rect = KrRect(0, 0, 300, 100);
  // Row 2 starts in the second column (a cell spanning from the left is
  // missing there).
  KwpFillTable(doc(), f, nullptr,
               {{{0, 0, 100, 50}, {100, 0, 200, 50}, {200, 0, 300, 50}},
                {{100, 50, 200, 100}, {200, 50, 300, 100}}});
  ASSERT_EQ(list.fillFromTable(f->table()), 1);
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(list.m_nRows, 2);
  EXPECT_EQ(list.at(0)->column, 0);
  EXPECT_EQ(list.at(0)->cells, 3);
  EXPECT_EQ(list.at(1)->column, 1);
  EXPECT_EQ(list.at(1)->cells, 2);
  EXPECT_EQ(list.at(1)->value, f->table()->getRowAt(1)->m_pFirstCell->m_pFrame->m_nId);
  EXPECT_EQ(list.at(2), nullptr);
  EXPECT_EQ(list.at(-1), nullptr);
  // Filling again replaces the records.
  ASSERT_EQ(list.fillFromTable(f->table()), 1);
  EXPECT_EQ(list.count(), 2);
  delete f;
}

TEST_F(KwpModelHelperClassesTest, PageDefaults) {
  PageDefaults d;
  d.init(12000, 700);
  EXPECT_EQ(d.m_nFirst, 850);
  EXPECT_EQ(d.m_nSecond, 2835);
  EXPECT_EQ(d.m_nWidth, 12000);
  EXPECT_EQ(d.m_nHeight, 700);
  EXPECT_EQ(d.m_flags[1], 1);
  d.m_first = KrString("x");
  d.reset(11000, 800);
  EXPECT_TRUE(d.m_first.isEmpty());
  EXPECT_EQ(d.m_flags[1], 0);
  EXPECT_EQ(d.m_nCount, 1);
  EXPECT_EQ(d.m_nWidth, 11000);
  EXPECT_EQ(d.m_rect.bottom, 800);
  d.setOffset(1000);
  EXPECT_EQ(d.m_nOffset, 433);
}

// A field at the selection goes to its start, whichever end the caret is
// at, and is selected; without a caret line nothing goes in.
TEST_F(KwpModelHelperClassesTest, FieldsGoInAtTheStartOfTheSelection) {
  KwpFieldBase f;
  const uint16_t xy[] = {'X', 'Y'};
  ASSERT_TRUE(f.setText(xy, 2));
  KwpTextPos out;
  EXPECT_EQ(f.insertAtSelection(doc(), &out, false, false, false), 0);
  EXPECT_EQ(f.insertAtSelection(nullptr, &out, false, false, false), 0);

  KwpFrame holder;
  KwpLinkedText text;
  text.setOwnerFrame(&holder);
  KwpLine* line = makeLine("abcdef");
  text.append(line);
  KwpCaret& caret = doc()->m_caret;
  caret.setLine(line, 5, kKwpCaretText, false, false);
  caret.setSelection(line, 1, -1);
  caret.mode = kKwpCaretText;
  ASSERT_EQ(f.insertAtSelection(doc(), &out, false, true, false), 1);
  EXPECT_EQ(out.line, line);
  EXPECT_EQ(out.offset, 1);
  EXPECT_EQ(line->getCount(), 8);
  EXPECT_EQ(line->getAt(1)->code, 'X');
  EXPECT_EQ(line->getAt(2)->code, 'Y');
  EXPECT_EQ(caret.anchorOffset, 1);
  EXPECT_EQ(caret.caretOffset, 3);
  caret.reset();
}

}  // namespace
