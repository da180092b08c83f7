// The caret keys crossing the border of an object in a text line: into and
// out of an inline text box and an inline table, never into a floating
// frame, and never out of a table onto a part of the same table.
#include <gtest/gtest.h>

#include <vector>

#include "KwpFrameFixture.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/layout/KwpTableCode.h"
#include "kwp/model/caret/KwpView.h"
#include "tests/kwp/KwpTableBuild.h"

namespace {

class KwpFrameStepsTest : public KwpFrameTest {
 protected:
  void SetUp() override {
    KwpFrameTest::SetUp();
    KwpTableCode::install(nullptr);  // the model's own table code
    box = floating(kKwpFrameTextBox, KrRect(2000, 100, 3000, 300), true);
    boxLine = line(box, {text('p'), text('q')});
    floater = floating(kKwpFrameTextBox, KrRect(5000, 100, 6000, 300));
    line(floater, {text('f')});
    table = inlineTable(7, 500);
  }
  // Body text: a line with the text box and the floating box, the table's
  // line, a line of text.
  void bodyText() {
    l0 = line(body(), {text('a'), anchor(box), text('b'), anchor(floater), text(10)});
    l1 = line(body(), {anchor(table), text(10)});
    line(body(), {text('c'), text(10)});
  }
  void TearDown() override {
    doc()->m_tableSel.clear();
    doc()->m_caret.reset();
    KwpFrameTest::TearDown();
  }

  // An inline table of two rows of two cells, each holding the line "ab".
  KwpFrame* inlineTable(int32_t id, int32_t top) {
    KwpFrame* f = floating(kKwpFrameTable, KrRect(1440, top, 5440, top + 400), true);
    KwpFillTable(doc(), f, page(),
                 {{{1440, top, 3440, top + 200}, {3440, top, 5440, top + 200}},
                  {{1440, top + 200, 3440, top + 400}, {3440, top + 200, 5440, top + 400}}});
    f->table()->m_nTableId = id;
    for (KwpCell* c = f->table()->firstCell(); c != nullptr; c = c->nextCell(true))
      line(c->m_pFrame, {text('a'), text('b')});
    return f;
  }
  static KwpLine* cellLine(KwpFrame* t, int32_t r, int32_t c) {
    return KwpFrame::firstLine(t->table()->getRowAt(r)->getCellAt(c)->m_pFrame);
  }
  KwpView& view() { return doc()->m_view; }
  KwpCaret& caret() { return doc()->m_caret; }

  KwpFrame *box, *floater, *table;
  KwpLine *boxLine, *l0 = nullptr, *l1 = nullptr;
};

TEST_F(KwpFrameStepsTest, TheCaretEntersAndLeavesInlineObjects) {
  bodyText();
  struct Case {
    const char* name;
    bool forward;
    KwpLine* from;
    int32_t index;
    KwpLine* to;  // null: not moved
    int32_t toIndex;
  } cases[] = {
      {"onto a text box", true, l0, 1, boxLine, 0},
      {"off a text box's end", true, boxLine, 1, l0, 2},
      {"inside a text box", true, boxLine, 0, nullptr, 0},
      {"back into a text box", false, l0, 2, boxLine, 1},
      {"back off a text box's start", false, boxLine, 0, l0, 1},
      {"back inside a text box", false, boxLine, 1, nullptr, 0},
      {"plain text", true, l0, 0, nullptr, 0},
      {"a floating box is not entered", true, l0, 3, nullptr, 0},
      {"nor backward", false, l0, 4, nullptr, 0},
      {"onto a table: its first cell", true, l1, 0, cellLine(table, 0, 0), 0},
      {"back into a table: its last cell", false, l1, 1, cellLine(table, 1, 1), 1},
      {"off the last cell", true, cellLine(table, 1, 1), 1, l1, 1},
      {"not off another cell", true, cellLine(table, 0, 1), 1, nullptr, 0},
      {"back off the first cell", false, cellLine(table, 0, 0), 0, l1, 0},
      {"not back off another cell", false, cellLine(table, 1, 0), 0, nullptr, 0},
  };
  for (const Case& k : cases) {
    caret().setLine(k.from, k.index, kKwpCaretInsert, false, false);
    const int32_t moved = k.forward ? view().stepForwardAcrossFrame(k.from, k.index)
                                    : view().stepBackwardAcrossFrame(k.from, k.index);
    EXPECT_EQ(moved, k.to != nullptr ? 1 : 0) << k.name;
    EXPECT_EQ(caret().caretLine, k.to != nullptr ? k.to : k.from) << k.name;
    EXPECT_EQ(caret().caretOffset, k.to != nullptr ? k.toIndex : k.index) << k.name;
  }
  // A caret taken into a cell makes the table the current one; out of it,
  // the editing state leaves the table.
  ASSERT_EQ(view().stepForwardAcrossFrame(l1, 0), 1);
  EXPECT_EQ(doc()->m_tableSel.currentTable(), table->table());
  ASSERT_EQ(view().stepBackwardAcrossFrame(cellLine(table, 0, 0), 0), 1);
  EXPECT_EQ(doc()->m_tableSel.currentTable(), nullptr);
}

TEST_F(KwpFrameStepsTest, ATableIsNotLeftOntoItsOwnNextPart) {
  // The next line anchors a second part of the same table: leaving the
  // first part's last cell forward would land between the parts.
  KwpFrame* part = inlineTable(7, 1000);
  line(body(), {anchor(table)});
  KwpLine* next = line(body(), {anchor(part), text(10)});
  caret().setLine(cellLine(table, 1, 1), 1, kKwpCaretInsert, false, false);
  EXPECT_EQ(view().stepForwardAcrossFrame(cellLine(table, 1, 1), 1), 0);
  EXPECT_EQ(caret().caretLine, cellLine(table, 1, 1));
  // The second part is left backward only onto its own anchor's position,
  // which lies between the parts too.
  EXPECT_EQ(view().stepBackwardAcrossFrame(cellLine(part, 0, 0), 0), 0);
  // Out of the second part forward the caret goes after its anchor.
  EXPECT_EQ(view().stepForwardAcrossFrame(cellLine(part, 1, 1), 1), 1);
  EXPECT_EQ(caret().caretLine, next);
  EXPECT_EQ(caret().caretOffset, 1);
}

}  // namespace
