// The table editing state: blocks of cells built from their ends (rows,
// columns, the whole table, over the parts of a split table), the shape
// tests the commands use, parts and cells forgotten before they go, and the
// caret's moves between cells.
#include <gtest/gtest.h>

#include "kwp/layout/KwpLayoutDriver.h"

#include <vector>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpGrapAttr.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/model/caret/KwpView.h"
#include "tests/kwp/KwpModelFixture.h"
#include "tests/kwp/KwpTableBuild.h"

namespace {

class KwpTableSelectionTest : public KwpModelTest {
 protected:
  // A table frame at (0, top) of `rows` rows of `cols` cells 100 wide and
  // 100 tall; every cell holds one line of text.
  KwpFrame* grid(int32_t rows, int32_t cols, int32_t top = 0) {
    KwpFrame* f = doc()->createFrame(kKwpFrameTable);
    f->setContent(f->createContent(kKwpFrameTable));
    f->m_rect = KrRect(0, top, cols * 100, top + rows * 100);
    f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x01);  // flows with the text
    std::vector<std::vector<KrRect>> cells;
    for (int32_t r = 0; r < rows; ++r) {
      std::vector<KrRect> row;
      for (int32_t c = 0; c < cols; ++c)
        row.push_back({c * 100, top + r * 100, (c + 1) * 100, top + (r + 1) * 100});
      cells.push_back(row);
    }
    KwpFillTable(doc(), f, nullptr, cells);
    for (KwpRow* r = f->table()->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext)
        c->m_pFrame->linkedText()->append(makeLine("ab"));
    }
    m_frames.push_back(f);
    return f;
  }
  // Row 0: a cell two rows tall beside one of one row; row 1: one cell. It
  // becomes the current table.
  KwpFrame* tallCellTable() {
    KwpFrame* f = doc()->createFrame(kKwpFrameTable);
    f->setContent(f->createContent(kKwpFrameTable));
    f->m_rect = KrRect(0, 0, 200, 200);
    KwpFillTable(doc(), f, nullptr,
                 {{{0, 0, 100, 200}, {100, 0, 200, 100}}, {{100, 100, 200, 200}}});
    m_frames.push_back(f);
    sel().selectTable(f->table());
    return f;
  }
  void TearDown() override {
    sel().clear();
    for (KwpFrame* f : m_frames) delete f;
    KwpModelTest::TearDown();
  }
  KwpTableSelection& sel() { return doc()->m_tableSel; }
  static int32_t cellsOf(KwpFrame* f) {
    int32_t n = 0;
    for (KwpRow* r = f->table()->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) ++n;
    }
    return n;
  }
  static KwpCell* at(KwpFrame* f, int32_t r, int32_t c) {
    return f->table()->getRowAt(r)->getCellAt(c);
  }
  // The selected cells, ring by ring, as (row, column) of `f` pairs.
  std::vector<std::vector<KwpCell*>> selected() {
    std::vector<std::vector<KwpCell*>> out;
    for (KwpObjRing* ring : sel().rings()) {
      out.emplace_back();
      for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n))
        out.back().push_back(n->item->m_pCell);
    }
    return out;
  }

  std::vector<KwpFrame*> m_frames;
};

TEST_F(KwpTableSelectionTest, BlocksAndTheirShapes) {
  KwpFrame* f = grid(3, 3);
  KwpTable* t = f->table();
  EXPECT_EQ(sel().getShape(), 1);  // no current table
  sel().selectTable(t);
  EXPECT_EQ(sel().getShape(), 2);  // no block

  ASSERT_TRUE(sel().selectWholeTable());
  EXPECT_EQ(sel().getShape(), 6);  // whole table, though whole rows too
  EXPECT_EQ(sel().rings().size(), 3u);
  EXPECT_EQ(sel().anchorCell(), at(f, 0, 0));
  EXPECT_EQ(sel().focusCell(), at(f, 2, 2));

  ASSERT_TRUE(sel().selectRows(at(f, 1, 1), nullptr));
  EXPECT_EQ(sel().getShape(), 4);
  ASSERT_EQ(selected().size(), 1u);
  EXPECT_EQ(selected()[0], (std::vector<KwpCell*>{at(f, 1, 0), at(f, 1, 1), at(f, 1, 2)}));

  ASSERT_TRUE(sel().selectColumns(at(f, 0, 2), nullptr));
  EXPECT_EQ(sel().getShape(), 5);
  EXPECT_EQ(selected().size(), 3u);
  EXPECT_TRUE(sel().findInSelection(at(f, 2, 2)->m_pFrame));
  EXPECT_FALSE(sel().findInSelection(at(f, 2, 1)->m_pFrame));

  // Two rows, three columns wide: whole rows; ending the block.
  ASSERT_TRUE(sel().selectRows(at(f, 0, 0), at(f, 1, 0)));
  EXPECT_EQ(sel().getShape(), 4);
  EXPECT_EQ(sel().selectionRect(), KrRect(0, 0, 300, 200));
  EXPECT_EQ(sel().endBlock(true), 1);
  EXPECT_FALSE(sel().hasBlock());
  EXPECT_TRUE(sel().rings().empty());
}

TEST_F(KwpTableSelectionTest, ACellIsTakenWhenItsTopLiesInTheRectangle) {
  KwpFrame* f = tallCellTable();
  KwpCell* tall = at(f, 0, 0);
  KwpCell* low = at(f, 1, 0);
  // A block from the low cell alone: the tall cell meets it but starts above.
  ASSERT_TRUE(sel().selectRows(low, nullptr));
  std::vector<std::vector<KwpCell*>> got = selected();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (std::vector<KwpCell*>{low}));
  // The block shrinks to the low cell: no longer whole rows.
  EXPECT_EQ(sel().selectionRect(), KrRect(100, 100, 200, 200));
  EXPECT_EQ(sel().getShape(), 3);
  // From the tall cell: both rows' cells start inside.
  ASSERT_TRUE(sel().selectRows(tall, nullptr));
  EXPECT_EQ(selected().size(), 2u);
  EXPECT_TRUE(sel().isRectangular());
}

TEST_F(KwpTableSelectionTest, ABlockOverTwoParts) {
  KwpFrame* f1 = grid(2, 2, 0);
  KwpFrame* f2 = grid(2, 2, 5000);
  KwpTable* p1 = f1->table();
  KwpTable* p2 = f2->table();
  p1->m_pNextPart = p2;
  p2->m_pPrevPart = p1;
  sel().selectTable(p1);
  // Anchor in the second part, focus in the first: the rings still run
  // from the first part to the second.
  ASSERT_TRUE(sel().selectRows(at(f2, 0, 1), at(f1, 1, 0)));
  EXPECT_EQ(sel().firstPart(), p1);
  EXPECT_EQ(sel().lastPart(), p2);
  std::vector<std::vector<KwpCell*>> got = selected();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0][0], at(f1, 1, 0));
  EXPECT_EQ(got[1][0], at(f2, 0, 0));
  EXPECT_EQ(sel().partOffset(p2), 200);
  EXPECT_EQ(sel().selectionRect(), KrRect(0, 100, 200, 300));

  ASSERT_TRUE(sel().selectWholeTable());
  EXPECT_EQ(sel().rings().size(), 4u);
  EXPECT_EQ(sel().focusCell(), at(f2, 1, 1));
  EXPECT_EQ(sel().cellAt(3, 1), at(f2, 1, 1));
  EXPECT_EQ(sel().cellAt(4, 0), nullptr);
  EXPECT_EQ(sel().cellAt(-1, 0), nullptr);

  // The second part goes: the state keeps nothing of it.
  sel().selectTable(p2);
  sel().addToRefit(at(f2, 0, 0));
  sel().forgetPart(p2);
  EXPECT_EQ(sel().currentTable(), p1);
  EXPECT_FALSE(sel().hasBlock());
  EXPECT_TRUE(sel().rings().empty());
  EXPECT_TRUE(sel().cellsToRefit().empty());
  p1->m_pNextPart = nullptr;
  p2->m_pPrevPart = nullptr;
}

// Row and column lines run over the parts of a chain: a later part's rows
// follow the earlier part's last row (its copy of the header rows not
// counted), a cut cell spans from its first piece's top to its last
// piece's bottom, and cleaning drops cells without width.
TEST_F(KwpTableSelectionTest, GridLinesRunOverTheParts) {
  KwpFrame* f1 = grid(2, 2, 0);     // rows at 0 and 100, 200 high
  KwpFrame* f2 = grid(2, 2, 5000);  // rows at 5000 and 5100
  KwpTable* p1 = f1->table();
  KwpTable* p2 = f2->table();
  p1->m_pNextPart = p2;
  p2->m_pPrevPart = p1;
  p1->m_nHeaderRow = p2->m_nHeaderRow = 1;
  // The second part's rows start below room for the header copy.
  f2->m_rect.top -= 100;
  // The first column's cell of the last row in part 1 is cut: its last
  // piece starts part 2's first row.
  KwpCell* cut = at(f1, 1, 0);
  KwpCell* piece = at(f2, 0, 0);
  cut->m_nPieceState = 1;
  cut->m_pFrame->m_nPieceLink = cut->m_pFrame->m_nId;
  piece->m_nPieceState = 3;
  piece->m_pFrame->m_nPieceLink = cut->m_pFrame->m_nId;
  sel().selectTable(p1);
  EXPECT_EQ(sel().rowLines(), (std::vector<int32_t>{0, 100, 200, 300, 400}));
  EXPECT_EQ(sel().columnLines(), (std::vector<int32_t>{0, 100, 200}));
  EXPECT_EQ(sel().chainOffset(p2), 100);

  struct Case {
    KwpCell* cell;
    bool found;
    int32_t top, bottom;
  };
  const Case cases[] = {
      {at(f1, 0, 0), true, 0, 1},
      {cut, true, 1, 3},    // through its last piece
      {piece, true, 1, 3},  // taken from its first piece
      {at(f2, 1, 1), true, 3, 4},
      {nullptr, false, -1, -1},
  };
  for (const Case& k : cases) {
    int32_t top = 7, bottom = 7;
    EXPECT_EQ(sel().cellRowLineSpan(k.cell, &top, &bottom), k.found);
    EXPECT_EQ(top, k.top);
    EXPECT_EQ(bottom, k.bottom);
  }
  // A cell of another table has no span.
  KwpFrame* other = grid(1, 1, 9000);
  int32_t top = 0, bottom = 0;
  EXPECT_FALSE(sel().cellRowLineSpan(at(other, 0, 0), &top, &bottom));
  EXPECT_EQ(top, -1);

  // Cleaning takes a cell without width out of its row, unless it holds
  // text.
  KwpCell* thin = at(f1, 0, 1);
  thin->m_pFrame->m_rect.right = thin->m_pFrame->m_rect.left;
  sel().buildGridLines(true);
  EXPECT_EQ(p1->getRowAt(0)->getCellCount(), 2);
  thin->m_pFrame->linkedText()->clear();
  sel().buildGridLines(true);
  EXPECT_EQ(p1->getRowAt(0)->getCellCount(), 1);
  sel().leaveTable();
  sel().buildGridLines(false);
  EXPECT_TRUE(sel().rowLines().empty());
  p1->m_pNextPart = nullptr;
  p2->m_pPrevPart = nullptr;
}

TEST_F(KwpTableSelectionTest, MovingUpKeepsTheColumnFromTheCellsLeftAndShowsTheCaret) {
  // Row 0 is one cell across the table, row 1 two cells. The caret stands
  // 30 into the right cell of row 1; up, it lands nearest 30 into the wide
  // cell (offset 1 at 40), not at the same place on the page (130: offset
  // 3), and the view remembers the column.
  KwpFrame* f = doc()->createFrame(kKwpFrameTable);
  f->setContent(f->createContent(kKwpFrameTable));
  f->m_rect = KrRect(0, 0, 200, 200);
  KwpFillTable(doc(), f, nullptr, {{{0, 0, 200, 100}}, {{0, 100, 100, 200}, {100, 100, 200, 200}}});
  m_frames.push_back(f);
  auto placedLine = [](const char* text, std::vector<int32_t> xs) {
    KwpLine* l = makeLine(text);
    l->m_nTop = 50;
    l->m_nExtentA = 40;
    l->m_cellX.assign(xs.data(), static_cast<uint32_t>(xs.size()));
    l->setFlag(kKwpLinePositionsValid, 1);
    return l;
  };
  KwpCell* wide = at(f, 0, 0);
  KwpCell* right = at(f, 1, 1);
  KwpLine* upper = placedLine("abcd", {0, 40, 80, 120, 160});
  wide->m_pFrame->linkedText()->append(upper);
  right->m_pFrame->linkedText()->append(placedLine("ab", {0, 30, 60}));
  at(f, 1, 0)->m_pFrame->linkedText()->append(placedLine("ab", {0, 30, 60}));
  for (KwpRow* r = f->table()->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext)
      KwpFrame::firstLine(c->m_pFrame)->setFlag(kKwpLineNeedsLayout, 0);  // laid out as given
  }
  sel().selectTable(f->table());
  KwpCaret& caret = doc()->m_caret;
  KwpView& view = doc()->m_view;
  sel().setView(&view);
  caret.view = &view;
  view.caretGoalX = -1;
  const int32_t kind = doc()->m_nViewKind;
  doc()->m_nViewKind = 1;
  caret.setLine(KwpFrame::firstLine(right->m_pFrame), 1, kKwpCaretInsert, false, false);
  caret.clearMark();
  EXPECT_EQ(sel().moveUp(right), wide);
  EXPECT_EQ(caret.caretLine, upper);
  EXPECT_EQ(caret.caretOffset, 1);
  EXPECT_EQ(view.caretGoalX, 30);
  // The move shows the caret where it went.
  EXPECT_EQ(caret.caretShown, 1);
  doc()->m_nViewKind = kind;
}

TEST_F(KwpTableSelectionTest, ASelectedCellIsWhereShiftArrowsGoOnFrom) {
  // A block extended by keys from (0, 0) to (0, 1); then one cell, (1, 0),
  // is selected. Shift-right goes on from that cell, and the gesture of
  // the earlier block is over.
  KwpFrame* f = grid(2, 3);
  sel().selectCell(at(f, 0, 0));
  EXPECT_EQ(sel().extendByKey(39), 1);
  ASSERT_EQ(sel().savedFocus(), at(f, 0, 1));
  sel().pointerDown(at(f, 0, 1));  // a press arms a gesture (state 2)
  ASSERT_NE(sel().dragState(), 0);
  sel().selectCell(at(f, 1, 0));
  EXPECT_EQ(sel().dragState(), 0);
  EXPECT_EQ(sel().savedAnchor(), at(f, 1, 0));
  EXPECT_EQ(sel().savedFocus(), at(f, 1, 0));
  EXPECT_EQ(sel().extendByKey(39), 1);
  EXPECT_EQ(sel().anchorCell(), at(f, 1, 0));
  EXPECT_EQ(sel().focusCell(), at(f, 1, 1));
}

TEST_F(KwpTableSelectionTest, CaretMovesBetweenCells) {
  KwpFrame* f1 = grid(2, 3, 0);
  KwpFrame* f2 = grid(1, 3, 5000);
  f1->table()->m_pNextPart = f2->table();
  f2->table()->m_pPrevPart = f1->table();
  KwpCaret& caret = doc()->m_caret;
  auto caretCell = [&]() -> KwpCell* {
    KwpFrame* fr = caret.caretLine != nullptr ? caret.caretLine->ownerFrame() : nullptr;
    return fr != nullptr ? fr->m_pCell : nullptr;
  };

  struct Case {
    const char* name;
    KwpCell* (KwpTableSelection::*move)(KwpCell*);
    KwpCell* from;
    KwpCell* to;
    int32_t offset;  // where the caret lands in the target's line
  } cases[] = {
      {"next", &KwpTableSelection::moveToNextCell, at(f1, 0, 1), at(f1, 0, 2), 0},
      {"next row", &KwpTableSelection::moveToNextCell, at(f1, 0, 2), at(f1, 1, 0), 0},
      {"next part", &KwpTableSelection::moveToNextCell, at(f1, 1, 2), at(f2, 0, 0), 0},
      {"prev row", &KwpTableSelection::moveToPrevCell, at(f1, 1, 0), at(f1, 0, 2), 2},
      {"prev part", &KwpTableSelection::moveToPrevCell, at(f2, 0, 0), at(f1, 1, 2), 2},
      {"row start", &KwpTableSelection::moveToRowStart, at(f1, 1, 2), at(f1, 1, 0), 0},
      {"row end", &KwpTableSelection::moveToRowEnd, at(f1, 1, 0), at(f1, 1, 2), 0},
      {"column top", &KwpTableSelection::moveToColumnTop, at(f2, 0, 1), at(f1, 0, 1), 0},
      {"column bottom", &KwpTableSelection::moveToColumnBottom, at(f1, 0, 1), at(f2, 0, 1), 0},
      {"up", &KwpTableSelection::moveUp, at(f2, 0, 2), at(f1, 1, 2), 0},
      {"down", &KwpTableSelection::moveDown, at(f1, 1, 1), at(f2, 0, 1), 0},
  };
  for (const Case& c : cases) {
    caret.setLine(KwpFrame::firstLine(c.from->m_pFrame), 0, kKwpCaretInsert, false, false);
    EXPECT_EQ((sel().*c.move)(c.from), c.to) << c.name;
    EXPECT_EQ(caretCell(), c.to) << c.name;
    EXPECT_EQ(caret.caretOffset, c.offset) << c.name;
  }
  // No target: the caret stays.
  caret.setLine(KwpFrame::firstLine(at(f2, 0, 2)->m_pFrame), 1, kKwpCaretInsert, false, false);
  EXPECT_EQ(sel().moveToNextCell(at(f2, 0, 2)), nullptr);
  EXPECT_EQ(sel().moveToRowEnd(at(f2, 0, 2)), nullptr);
  EXPECT_EQ(sel().moveDown(at(f2, 0, 2)), nullptr);
  EXPECT_EQ(caretCell(), at(f2, 0, 2));
  EXPECT_EQ(caret.caretOffset, 1);

  // Allowed to leave, the caret goes from the first row up to the line
  // before the table's anchor and from the last row down to the line after.
  KwpFrame* text = doc()->createFrame(kKwpFrameBody);
  text->setContent(text->createContent(kKwpFrameBody));
  m_frames.push_back(text);
  KwpLine* before = makeLine("abcdef");
  KwpLine* anchorLine = makeLine("x");
  KwpLine* after = makeLine("ghijkl");
  for (KwpLine* l : {before, anchorLine, after}) text->linkedText()->append(l);
  f1->m_pAnchorLine = anchorLine;
  f2->m_pAnchorLine = anchorLine;
  caret.setLine(KwpFrame::firstLine(at(f1, 0, 0)->m_pFrame), 0, kKwpCaretInsert, false, false);
  EXPECT_EQ(sel().moveUp(at(f1, 0, 0), true), nullptr);
  EXPECT_EQ(caret.caretLine, before);
  caret.setLine(KwpFrame::firstLine(at(f2, 0, 0)->m_pFrame), 0, kKwpCaretInsert, false, false);
  EXPECT_EQ(sel().moveDown(at(f2, 0, 0), false), nullptr);
  EXPECT_EQ(caretCell(), at(f2, 0, 0));  // not allowed: it stays
  EXPECT_EQ(sel().moveDown(at(f2, 0, 0), true), nullptr);
  EXPECT_EQ(caret.caretLine, after);

  // Back out of the first cell: only a table opening the first page's body
  // text hands the caret to its anchor (these frames are in no frame list,
  // so the view finds no anchor to leave to).
  sel().setView(&doc()->m_view);
  KwpPage* first = doc()->getPageAt(1);
  for (KwpCell* c = f1->table()->firstCell(); c != nullptr; c = c->nextCell(true))
    c->m_pFrame->m_pPage = first;
  f1->m_nAnchorIndex = 0;
  struct Leave {
    const char* name;
    KwpLine* anchor;
    bool allow;
    KwpLine* caretLine;  // null: the caret stays in the cell
  } leaves[] = {
      {"not allowed", before, false, nullptr},
      {"anchored in the first line", before, true, before},
      {"anchored further down", anchorLine, true, nullptr},
  };
  for (const Leave& k : leaves) {
    f1->m_pAnchorLine = k.anchor;
    caret.setLine(KwpFrame::firstLine(at(f1, 0, 0)->m_pFrame), 1, kKwpCaretInsert, false, false);
    EXPECT_EQ(sel().moveToPrevCell(at(f1, 0, 0), k.allow), nullptr) << k.name;
    if (k.caretLine != nullptr) {
      EXPECT_EQ(caret.caretLine, k.caretLine) << k.name;
      EXPECT_EQ(caret.caretOffset, 0) << k.name;
    } else {
      EXPECT_EQ(caretCell(), at(f1, 0, 0)) << k.name;
    }
  }
  // Past the last cell the view is offered the move; the caret stays.
  caret.setLine(KwpFrame::firstLine(at(f2, 0, 2)->m_pFrame), 1, kKwpCaretInsert, false, false);
  EXPECT_EQ(sel().moveToNextCell(at(f2, 0, 2), true), nullptr);
  EXPECT_EQ(caretCell(), at(f2, 0, 2));
  sel().setView(nullptr);
  f1->m_pAnchorLine = nullptr;
  f2->m_pAnchorLine = nullptr;

  struct Dir {
    int32_t direction;
    bool first, last;  // from the first cell of part 1, from the last of part 2
  } dirs[] = {{2, false, true}, {3, true, false}, {4, false, true},
              {8, false, true}, {5, true, false}, {9, true, false},
              {6, false, true}, {7, true, false}, {1, false, false}};
  for (const Dir& d : dirs) {
    EXPECT_EQ(KwpTableSelection::canMove(at(f1, 0, 0), d.direction), d.first) << d.direction;
    EXPECT_EQ(KwpTableSelection::canMove(at(f2, 0, 2), d.direction), d.last) << d.direction;
  }
  caret.reset();
  f1->table()->m_pNextPart = nullptr;
  f2->table()->m_pPrevPart = nullptr;
}

}  // namespace

namespace {

TEST_F(KwpTableSelectionTest, NormalizingPutsTheAnchorFirst) {
  KwpFrame* f = grid(3, 3);
  sel().selectTable(f->table());
  ASSERT_TRUE(sel().selectRows(at(f, 2, 2), at(f, 1, 0)));
  sel().normalize();
  EXPECT_EQ(sel().anchorCell(), at(f, 1, 0));
  EXPECT_EQ(sel().focusCell(), at(f, 2, 2));
  EXPECT_EQ(sel().selectionRect(), KrRect(0, 100, 300, 300));
  EXPECT_TRUE(sel().isRectangular());
  EXPECT_TRUE(sel().spansFullRows());
  EXPECT_TRUE(sel().isColumnAligned());
  EXPECT_FALSE(sel().rowSpans());
  // Columns compare relative to their tables: the cells of another table
  // sharing the edges match, a wider one does not.
  EXPECT_TRUE(sel().sameColumnAsFirstRing(at(f, 2, 1)));
  KwpFrame* moved = grid(1, 3);
  KwpTable::moveCells(nullptr, moved->table()->m_pFirstRow, 5000, 0);
  moved->m_rect.left += 5000;
  moved->m_rect.right += 5000;
  EXPECT_TRUE(sel().sameColumnAsFirstRing(at(moved, 0, 2)));
  at(moved, 0, 2)->setRight(at(moved, 0, 2)->getRight() + 10);
  EXPECT_FALSE(sel().sameColumnAsFirstRing(at(moved, 0, 2)));
  EXPECT_FALSE(sel().sameColumnAsFirstRing(nullptr));
  // One row alone spans no rows; without a block every test passes.
  ASSERT_TRUE(sel().selectRows(at(f, 0, 0), nullptr));
  EXPECT_FALSE(sel().spansFullRows());
  sel().endBlock(true);
  EXPECT_TRUE(sel().spansFullRows());
  EXPECT_TRUE(sel().isColumnAligned());
}

TEST_F(KwpTableSelectionTest, ACellReachingBelowItsRowSetsTheSpansByte) {
  KwpFrame* f = tallCellTable();
  ASSERT_TRUE(sel().selectWholeTable());
  // The lower cell has a cell of the first row over it: aligned.
  EXPECT_TRUE(sel().isColumnAligned());
  EXPECT_TRUE(sel().rowSpans());
  // The tall cell's rows: both rows are taken.
  ASSERT_TRUE(sel().selectRows(at(f, 0, 0), nullptr));
  EXPECT_EQ(sel().rings().size(), 2u);
  EXPECT_EQ(sel().focusCell(), at(f, 1, 0));
}

TEST_F(KwpTableSelectionTest, TheCaretInACell) {
  KwpFrame* f = grid(2, 2);
  doc()->m_view.attach(doc());
  sel().setView(&doc()->m_view);
  sel().selectTable(f->table());
  KwpCaret& caret = doc()->m_caret;
  caret.setLine(KwpFrame::firstLine(at(f, 1, 1)->m_pFrame), 1, kKwpCaretInsert, false, false);
  EXPECT_EQ(sel().caretCell(), at(f, 1, 1));
  EXPECT_EQ(sel().editedCell(), at(f, 1, 1));
  caret.editTarget = 1;
  EXPECT_TRUE(sel().allowsCommand(9));
  EXPECT_FALSE(sel().allowsCommand(8));  // only with a block
  EXPECT_FALSE(sel().allowsCommand(3));
  // A block the pointer draws leaves the caret editing its cell: command 8
  // is allowed with it.
  ASSERT_EQ(sel().pointerDown(at(f, 0, 0)), 1);
  ASSERT_EQ(sel().pointerMove(at(f, 0, 1), false), 1);
  ASSERT_TRUE(sel().hasBlock());
  EXPECT_TRUE(sel().allowsCommand(8));
  // Without a block, rows selected as such take the caret out of its cell
  // (and the commands of an edited cell with it).
  sel().endBlock(true);
  ASSERT_TRUE(sel().selectRows(at(f, 0, 0), nullptr));
  EXPECT_EQ(caret.mode, kKwpCaretNone);
  EXPECT_FALSE(sel().allowsCommand(8));
  // So does the whole table.
  caret.setLine(KwpFrame::firstLine(at(f, 1, 1)->m_pFrame), 1, kKwpCaretInsert, false, false);
  sel().endBlock(true);
  ASSERT_TRUE(sel().selectWholeTable());
  EXPECT_EQ(caret.mode, kKwpCaretNone);
  // Ending the block puts the caret at the end of the anchor's text.
  ASSERT_TRUE(sel().endBlockToCaret());
  EXPECT_FALSE(sel().hasBlock());
  EXPECT_EQ(sel().caretCell(), at(f, 0, 0));
  EXPECT_EQ(caret.caretOffset, 2);
  EXPECT_EQ(sel().endCaretCellMode(), at(f, 0, 0));
  EXPECT_EQ(caret.mode, kKwpCaretNone);
  EXPECT_EQ(sel().caretCell(), nullptr);
  caret.editTarget = 0;
  caret.reset();
}


// The caret in a cell makes its table current; the host's edit targets
// pick a cell, rows, columns, the whole table or the table frame.
// A tab the view forwards goes to the table first: the caret moves to the
// next cell (the previous one with shift) and the cell's text stays as it
// was.
TEST_F(KwpTableSelectionTest, AForwardedTabMovesTheCaretBetweenCells) {
  KwpFrame* f = grid(2, 2);
  doc()->m_view.attach(doc());
  sel().selectTable(f->table());
  KwpCaret& caret = doc()->m_caret;
  KwpLine* first = KwpFrame::firstLine(at(f, 0, 0)->m_pFrame);
  const int32_t cells = first->getCount();
  caret.setLine(first, 1, kKwpCaretInsert, false, false);
  doc()->m_view.forwardKey(kKwpKeyTab, false, false);
  EXPECT_EQ(sel().caretCell(), at(f, 0, 1));
  EXPECT_EQ(first->getCount(), cells) << "no tab was typed";
  doc()->m_view.forwardKey(kKwpKeyTab, true, false);
  EXPECT_EQ(sel().caretCell(), at(f, 0, 0));
  caret.reset();
}

// The caret set into a cell with notice makes the cell's table the current
// one, without a separate call; set without notice it leaves the table
// selection alone.
TEST_F(KwpTableSelectionTest, ACaretSetIntoACellMakesItsTableCurrent) {
  KwpFrame* f = grid(2, 2);
  f->table()->m_nTableId = 6;
  doc()->m_view.attach(doc());
  sel().setView(&doc()->m_view);
  KwpCaret& caret = doc()->m_caret;
  caret.setLine(KwpFrame::firstLine(at(f, 0, 0)->m_pFrame), 0, kKwpCaretInsert, false, false);
  EXPECT_EQ(sel().currentTable(), nullptr);
  caret.setLine(KwpFrame::firstLine(at(f, 1, 1)->m_pFrame), 0, kKwpCaretInsert, false, true);
  EXPECT_EQ(sel().currentTable(), f->table());
  EXPECT_EQ(caret.frame, at(f, 1, 1)->m_pFrame);
  caret.reset();
  sel().leaveTable();
  caret.setFrameStart(at(f, 0, 1)->m_pFrame, true);
  EXPECT_EQ(sel().currentTable(), f->table()) << "the frame's start with notice";
  caret.reset();
}

TEST_F(KwpTableSelectionTest, EditTargetsOfTheCaretInATable) {
  KwpFrame* f = grid(3, 3);
  f->table()->m_nTableId = 5;
  doc()->m_view.attach(doc());
  sel().setView(&doc()->m_view);
  KwpCaret& caret = doc()->m_caret;
  caret.setLine(KwpFrame::firstLine(at(f, 1, 1)->m_pFrame), 0, kKwpCaretInsert, false, false);
  caret.syncCellSelection();
  EXPECT_EQ(sel().currentTable(), f->table());
  EXPECT_FALSE(sel().rowLines().empty());

  struct Case {
    int32_t op;
    size_t rings;   // rows selected
    size_t first;   // cells of the first ring
  };
  const Case cases[] = {{3, 1, 1}, {1, 1, 3}, {2, 3, 1}, {4, 3, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.op);
    caret.setLine(KwpFrame::firstLine(at(f, 1, 1)->m_pFrame), 0, kKwpCaretInsert, false, false);
    caret.editTarget = 1;
    sel().endBlock(true);
    caret.setEditTarget(3, k.op);
    EXPECT_EQ(caret.editTarget, 1);  // target 3 leaves it
    ASSERT_TRUE(sel().hasBlock());
    ASSERT_EQ(sel().rings().size(), k.rings);
    EXPECT_EQ(static_cast<size_t>(sel().rings().front()->getCount()), k.first);
  }
  // Target 2 toggles: the block ends back into the caret, then the
  // caret's cell becomes a block of one.
  caret.setEditTarget(2, 0);
  EXPECT_FALSE(sel().hasBlock());
  EXPECT_EQ(caret.editTarget, 2);
  caret.setEditTarget(2, 0);
  ASSERT_TRUE(sel().hasBlock());
  EXPECT_EQ(sel().anchorCell(), sel().focusCell());
  // Op 0: the view leaves text editing and the table frame becomes the
  // selected object.
  doc()->m_view.pointerMode = 1;
  caret.setEditTarget(3, 0);
  EXPECT_FALSE(sel().hasBlock());
  EXPECT_EQ(doc()->m_selFrames.firstItem(), f);
  EXPECT_EQ(doc()->m_view.pointerMode, 0);
  EXPECT_EQ(caret.mode, kKwpCaretNone);
  doc()->m_selFrames.clear(false);
  // Target 4 is refused while a table is current without a block.
  caret.editTarget = 1;
  caret.setEditTarget(4, 0);
  EXPECT_EQ(caret.editTarget, 1);
  // A caret out of the table leaves it.
  caret.setMode(kKwpCaretNone);
  caret.syncCellSelection();
  EXPECT_EQ(sel().currentTable(), nullptr);
  caret.editTarget = 0;
  caret.reset();
}

}  // namespace

namespace {

TEST_F(KwpTableSelectionTest, CellsBelowAndRightOfTheBlock) {
  KwpFrame* f1 = grid(2, 3, 0);
  KwpFrame* f2 = grid(1, 3, 5000);
  f1->table()->m_pNextPart = f2->table();
  f2->table()->m_pPrevPart = f1->table();
  sel().selectTable(f1->table());
  struct Case {
    const char* name;
    bool rows;
    KwpCell* from;
    std::vector<KwpCell*> below, right;
  } cases[] = {
      // The first row: the second row lies below; nothing lies right.
      {"row 0", true, at(f1, 0, 1), {at(f1, 1, 0), at(f1, 1, 1), at(f1, 1, 2)}, {}},
      // The last row of the first part: below it, the next part's first row.
      {"row 1", true, at(f1, 1, 0), {at(f2, 0, 0), at(f2, 0, 1), at(f2, 0, 2)}, {}},
      // The middle column: its right neighbours in every part; nothing below.
      {"column 1", false, at(f1, 0, 1), {}, {at(f1, 0, 2), at(f1, 1, 2), at(f2, 0, 2)}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.rows ? sel().selectRows(c.from, nullptr) : sel().selectColumns(c.from, nullptr))
        << c.name;
    std::vector<KwpCell*> below, right;
    sel().collectCellsBelowRings(&below);
    sel().collectCellsRightOfRings(&right);
    EXPECT_EQ(below, c.below) << c.name;
    EXPECT_EQ(right, c.right) << c.name;
  }
  sel().endBlock(true);
  std::vector<KwpCell*> none;
  sel().collectCellsBelowRings(&none);
  EXPECT_TRUE(none.empty());
  f1->table()->m_pNextPart = nullptr;
  f2->table()->m_pPrevPart = nullptr;
}

// A new table: the grid fills the frame exactly (the frame drops the
// remainders of the equal division), a too low rectangle takes one default
// character's height, the document's margins and writing direction; bad
// sizes are refused.
// The grid divides its rectangle by integer division and drops the
// remainders; bad counts or sizes are error 1 unless an empty table is
// allowed.
TEST_F(KwpTableSelectionTest, GridsDivideTheirRectangle) {
  struct Case {
    KrRect rect;
    int32_t rows, columns;
    bool allowEmpty, setHeight;
    int32_t error;    // expected error code
    int32_t rowsOut;  // rows of the table made (-1: none made)
    KrRect out;       // the rectangle afterwards
  };
  const Case cases[] = {
      {{0, 0, 1000, 1003}, 3, 4, false, true, 0, 3, {0, 0, 1000, 1002}},
      {{10, 20, 1010, 1020}, 1, 3, false, false, 0, 1, {10, 20, 1009, 1020}},
      {{0, 0, 1000, 1000}, 0, 4, true, false, 0, 0, {0, 0, 1000, 1000}},
      {{0, 0, 1000, 1000}, 0, 4, false, false, 1, -1, {0, 0, 1000, 1000}},
      {{0, 0, 3, 1000}, 2, 4, false, false, 1, -1, {0, 0, 3, 1000}},  // columns below 1 wide
      {{0, 0, 100000, 100000}, 4096, 2048, false, false, 1, -1, {0, 0, 100000, 100000}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.rows << " x " << k.columns);
    KrRect r = k.rect;
    int32_t error = -1;
    KwpTable* t = KwpTable::createGrid(doc(), nullptr, &r, k.rows, k.columns, true, k.allowEmpty,
                                       &error, k.setHeight);
    EXPECT_EQ(error, k.error);
    EXPECT_EQ(r, k.out);
    if (k.rowsOut < 0) {
      EXPECT_EQ(t, nullptr);
      continue;
    }
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getRowCount(), k.rowsOut);
    const int32_t rh = k.rows > 0 ? (k.rect.bottom - k.rect.top) / k.rows : 0;
    const int32_t cw = k.columns > 0 ? (k.rect.right - k.rect.left) / k.columns : 0;
    int32_t i = 0;
    for (KwpRow* row = t->m_pFirstRow; row != nullptr; row = row->m_pNext, ++i) {
      ASSERT_EQ(row->getCellCount(), k.columns);
      int32_t j = 0;
      for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext, ++j) {
        ASSERT_NE(c->m_pFrame, nullptr);
        EXPECT_EQ(c->m_pFrame->m_pCell, c);
        EXPECT_EQ(c->m_pFrame->m_nType, kKwpFrameCell);
        EXPECT_EQ(c->m_pFrame->m_rect, KrRect(k.rect.left + j * cw, k.rect.top + i * rh,
                                              k.rect.left + (j + 1) * cw, k.rect.top + (i + 1) * rh));
        EXPECT_EQ(c->m_nSpecHeight, k.setHeight ? rh : 0);
      }
    }
    delete t;
  }
}

// Scaling maps every cell into the new rectangle and the cells' insets are
// set all at once.
TEST_F(KwpTableSelectionTest, ScalingATableMapsItsCells) {
  KwpFrame* f = grid(2, 2);  // 200 x 200 of cells 100 x 100
  KwpTable::setCellInsets(f->table(), 1, 2, 3, 4);
  ASSERT_TRUE(KwpTable::scaleToRect(f, KrRect(0, 0, 300, 100), false));
  EXPECT_EQ(at(f, 0, 0)->m_pFrame->m_rect, KrRect(0, 0, 150, 50));
  EXPECT_EQ(at(f, 1, 1)->m_pFrame->m_rect.left, 150);
  EXPECT_EQ(at(f, 1, 1)->m_pFrame->m_rect.top, 50);
  EXPECT_EQ(at(f, 1, 1)->m_nSpecHeight, at(f, 1, 1)->getHeight());
  EXPECT_EQ(f->m_rect.right, at(f, 1, 1)->getRight());
  EXPECT_EQ(at(f, 1, 0)->m_pFrame->m_textInsets[3], 4);
  EXPECT_EQ(at(f, 0, 1)->m_pFrame->m_textInsets[0], 1);
  // A frame without height is left alone.
  KwpFrame* flat = grid(1, 1);
  flat->m_rect.bottom = flat->m_rect.top;
  EXPECT_FALSE(KwpTable::scaleToRect(flat, KrRect(0, 0, 50, 50), false));
  EXPECT_EQ(at(flat, 0, 0)->m_pFrame->m_rect, KrRect(0, 0, 100, 100));
}

// Layout's frame resize gives a table frame the table's own resize: its cells
// follow the new rectangle.
TEST_F(KwpTableSelectionTest, ResizingATableFrameScalesItsCells) {
  KwpFrame* f = grid(2, 2);
  KwpPage* page = doc()->getPageAt(1);
  ASSERT_NE(page, nullptr);
  KwpLayout::resizeFrame(doc(), page, f, KrRect(0, 0, 400, 100));
  EXPECT_EQ(at(f, 0, 0)->m_pFrame->m_rect, KrRect(0, 0, 200, 50));
  EXPECT_EQ(at(f, 1, 1)->m_pFrame->m_rect, KrRect(200, 50, 400, 100));
  EXPECT_EQ(f->m_rect, KrRect(0, 0, 400, 100));
}

TEST_F(KwpTableSelectionTest, NewTableFramesHoldAGridFillingTheirRectangle) {
  doc()->m_frameMargins = KrRect(11, 12, 13, 14);
  doc()->m_flags[1] = static_cast<uint8_t>(doc()->m_flags[1] | 0x40);  // vertical writing
  KwpFrame* f = KwpTableSelection::createTableFrame(doc(), nullptr, 77, KrRect(1000, 500, 0, 0), 3, 4);
  ASSERT_NE(f, nullptr);
  m_frames.push_back(f);
  const int32_t least = doc()->m_charProps.defaultRecord().size + 1;
  ASSERT_LE(least, 498);
  EXPECT_EQ(f->m_rect, KrRect(0, 0, 1000, 498));  // three rows of 500 / 3
  EXPECT_EQ(f->m_nVertical, 1);
  EXPECT_EQ(f->m_nDirection2, 2);
  EXPECT_EQ(f->m_outerMargins[0], 11);
  EXPECT_EQ(f->m_outerMargins[3], 14);
  KwpTable* t = f->table();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->m_nTableId, 77);
  EXPECT_EQ(t->m_pFrame, f);
  int32_t rows = 0, top = 0;
  for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext, ++rows) {
    ASSERT_EQ(r->getCellCount(), 4);
    int32_t left = 0;
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      ASSERT_NE(c->m_pFrame, nullptr);
      EXPECT_EQ(c->getLeft(), left);
      EXPECT_EQ(c->getTop(), top);
      // The cells take the document's writing direction and the new-table
      // insets.
      EXPECT_EQ(c->m_pFrame->m_nVertical, 1);
      EXPECT_EQ(c->m_pFrame->m_nDirection2, 2);
      EXPECT_EQ(c->m_pFrame->m_textInsets[0], 108);
      EXPECT_EQ(c->m_pFrame->m_textInsets[1], 0);
      EXPECT_EQ(c->m_pFrame->m_textInsets[2], 108);
      EXPECT_EQ(c->m_pFrame->m_textInsets[3], 0);
      left = c->getRight();
    }
    EXPECT_EQ(left, 1000);
    top = r->m_pFirstCell->getBottom();
  }
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(top, f->m_rect.bottom);
  EXPECT_EQ(at(f, 1, 0)->getTop(), 166);  // 500 / 3, truncated

  KwpFrame* low = KwpTableSelection::createTableFrame(doc(), nullptr, 78, KrRect(0, 0, 100, 1), 1, 1);
  ASSERT_NE(low, nullptr);
  m_frames.push_back(low);
  EXPECT_EQ(low->m_rect.bottom - low->m_rect.top, least);
  for (auto [r, c] : {std::pair{0, 1}, {1, 0}, {-1, 3}, {65537, 1}, {1, 2049}}) {
    EXPECT_EQ(KwpTableSelection::createTableFrame(doc(), nullptr, 79, KrRect(0, 0, 100, 100), r, c),
              nullptr)
        << r << " x " << c;
  }
  // The block's first cell gives the graphic attributes; none without a block.
  sel().selectTable(t);
  EXPECT_EQ(sel().firstCellGraphicAttributes(), nullptr);
  ASSERT_TRUE(sel().selectWholeTable());
  KwpGrapAttr* attr = sel().firstCellGraphicAttributes();
  ASSERT_NE(attr, nullptr);
  delete attr;
}

}  // namespace

namespace {

class KwpTablePenStateTest : public KwpTableSelectionTest {};

// The pen stroke is made once and owned; a cell that goes leaves the drag,
// the saved ends and the stroke; clearing forgets them all.
TEST_F(KwpTablePenStateTest, StrokeAndDragStateForgetCellsThatGo) {
  KwpFrame* f = grid(2, 2);
  sel().selectTable(f->table());
  KwpTablePenStroke* stroke = sel().penStroke();
  ASSERT_NE(stroke, nullptr);
  EXPECT_EQ(sel().penStroke(), stroke);  // made on first use only
  stroke->startCell = at(f, 0, 0);
  stroke->currentCell = at(f, 1, 1);
  stroke->removed = {at(f, 0, 0), at(f, 0, 1)};
  sel().drag().kind = 3;
  sel().drag().gesture = 1;
  sel().drag().cell = at(f, 0, 0);
  sel().drag().second = at(f, 0, 1);
  ASSERT_TRUE(sel().selectRows(at(f, 0, 0), nullptr));
  sel().saveEnds();
  EXPECT_EQ(sel().savedAnchor(), at(f, 0, 0));

  sel().forgetCell(at(f, 0, 0));
  EXPECT_EQ(sel().drag().cell, nullptr);
  EXPECT_EQ(sel().drag().second, at(f, 0, 1));
  EXPECT_EQ(sel().savedAnchor(), nullptr);
  EXPECT_EQ(stroke->startCell, nullptr);
  EXPECT_EQ(stroke->currentCell, at(f, 1, 1));
  EXPECT_EQ(stroke->removed, (std::vector<KwpCell*>{at(f, 0, 1)}));

  // A new stroke replaces (and destroys) the old one; clearing drops it.
  auto* other = new KwpTablePenStroke();
  other->kind = 4;
  sel().setPenStroke(other);
  EXPECT_EQ(sel().penStroke(), other);
  sel().pendingSize().width = 5000;
  sel().clear();
  EXPECT_EQ(sel().drag().second, nullptr);
  EXPECT_EQ(sel().pendingSize().width, 0);
  ASSERT_NE(sel().penStroke(), nullptr);
  EXPECT_EQ(sel().penStroke()->kind, 0);  // a fresh one
}

// The cell under a point is found through the view's frame hit test; its
// text position comes from the view's text hit test.
TEST_F(KwpTableSelectionTest, CellFrameHitFindsTheCellAndTheTextUnderAPoint) {
  KwpFrame* f = grid(2, 2);
  KwpTextPos pos;
  EXPECT_EQ(sel().cellFrameHit(nullptr, 150, 150, &pos), nullptr) << "no current table";
  sel().selectTable(f->table());
  EXPECT_EQ(sel().cellFrameHit(nullptr, 150, 150, &pos), nullptr) << "no view";
  sel().setView(&doc()->m_view);
  // Cell (1, 1)'s line is laid out from y 110 to 190.
  KwpLine* l = KwpFrame::firstLine(at(f, 1, 1)->m_pFrame);
  l->m_nTop = 90;  // its baseline, 10 below the cell's top plus its ascent
  l->m_nExtentA = 80;
  l->m_nExtentB = 0;
  KwpFrame::firstLine(at(f, 0, 0)->m_pFrame)->m_nTop = -9999;  // not laid out yet
  struct Case {
    const char* name;
    int32_t x, y;
    KwpCell* cell;
    KwpLine* line;
  } const cases[] = {
      {"inside a laid-out line", 150, 150, at(f, 1, 1), l},
      {"below the last line: the nearest one", 150, 199, at(f, 1, 1), l},
      {"a cell whose line is not laid out", 50, 50, at(f, 0, 0), nullptr},
      {"outside the table", 500, 500, nullptr, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    KwpFrame* hit = sel().cellFrameHit(nullptr, k.x, k.y, &pos);
    EXPECT_EQ(hit, k.cell != nullptr ? k.cell->m_pFrame : nullptr);
    EXPECT_EQ(pos.line, k.line);
    if (k.line != nullptr) {
      EXPECT_GE(pos.offset, 0);
      EXPECT_LE(pos.offset, k.line->getCount());
    }
  }
  // A part on another page is not looked at.
  EXPECT_EQ(sel().cellFrameHit(doc()->getPageAt(1), 150, 150, &pos), nullptr);
  sel().setView(nullptr);
}

}  // namespace

namespace {

// Border commands on a block of a 4 x 4 table: the edges the mask names
// change on the block's cells and, across the block's outline, on the
// neighbouring cells; the other edges keep their default border.
TEST_F(KwpTableSelectionTest, BorderCommandsChangeTheMaskedEdgesAndTheirNeighbours) {
  enum Side { kLeft, kTop, kRight, kBottom };
  struct Edge {
    int32_t row, column;
    Side side;
  };
  struct Case {
    const char* name;
    int32_t r0, c0, r1, c1;  // the block's corner cells
    int32_t mask;
    std::vector<Edge> changed;
    std::vector<Edge> kept;
  } cases[] = {
      {"the outline of a 2 x 2 block",
       1, 1, 2, 2, 15,
       {{1, 1, kTop}, {1, 2, kTop}, {0, 1, kBottom}, {0, 2, kBottom},
        {2, 1, kBottom}, {2, 2, kBottom}, {3, 1, kTop}, {3, 2, kTop},
        {1, 1, kLeft}, {2, 1, kLeft}, {1, 0, kRight}, {2, 0, kRight},
        {1, 2, kRight}, {2, 2, kRight}, {1, 3, kLeft}, {2, 3, kLeft}},
       {{1, 1, kRight}, {1, 2, kLeft}, {1, 1, kBottom}, {2, 1, kTop}, {0, 0, kBottom}}},
      {"inside verticals of one row",
       1, 0, 1, 3, 16,
       {{1, 0, kRight}, {1, 1, kRight}, {1, 2, kRight}, {1, 1, kLeft}, {1, 2, kLeft}, {1, 3, kLeft}},
       {{1, 0, kLeft}, {1, 3, kRight}, {1, 1, kTop}, {1, 1, kBottom}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KwpFrame* f = grid(4, 4);
    sel().setView(&doc()->m_view);
    doc()->m_caret.mode = kKwpCaretNone;
    sel().selectTable(f->table());
    ASSERT_NE(sel().selectCell(at(f, c.r0, c.c0)), 0);
    ASSERT_NE(sel().pointerExtend(at(f, c.r1, c.c1)->m_pFrame), 0);
    ASSERT_TRUE(sel().applyBorderCommand(0x600, c.mask, 12, 30, 0x0000FF, 0));
    auto border = [&](const Edge& e) -> const KwpBorder& {
      KwpCell* cell = at(f, e.row, e.column);
      switch (e.side) {
        case kLeft: return cell->m_borders.left();
        case kTop: return cell->m_borders.top();
        case kRight: return cell->m_borders.right();
        default: return cell->m_borders.bottom();
      }
    };
    for (const Edge& e : c.changed) {
      const KwpBorder& b = border(e);
      EXPECT_EQ(b.lineType, 0x10Au) << e.row << "," << e.column << " side " << e.side;
      EXPECT_EQ(b.width, 30) << e.row << "," << e.column << " side " << e.side;
      EXPECT_EQ(b.colour, 0x0000FFu) << e.row << "," << e.column << " side " << e.side;
    }
    for (const Edge& e : c.kept) {
      EXPECT_EQ(border(e).width, 5) << e.row << "," << e.column << " side " << e.side;
    }
    sel().endBlock(true);
    sel().clear();
  }
  sel().setView(nullptr);
}

// Host code 0 takes the line away whatever width is given; the colour
// attribute -1 takes the lines of the six edges away.
TEST_F(KwpTableSelectionTest, CodeZeroAndColourMinusOneTakeTheLinesAway) {
  sel().setView(&doc()->m_view);
  doc()->m_caret.mode = kKwpCaretNone;
  // The colour attribute -1 on the whole table: every edge of the six.
  KwpFrame* f = grid(2, 2);
  sel().selectTable(f->table());
  ASSERT_TRUE(sel().selectWholeTable());
  ASSERT_TRUE(sel().setCellAttribute(8, -1));
  for (KwpCell* cell : {at(f, 0, 0), at(f, 1, 1)}) {
    for (const KwpBorder* b : {&cell->m_borders.left(), &cell->m_borders.top(),
                               &cell->m_borders.right(), &cell->m_borders.bottom()}) {
      EXPECT_EQ(b->lineType, 0u);
      EXPECT_EQ(b->width, 0);
    }
  }
  EXPECT_FALSE(sel().setCellAttribute(9, 1));
  sel().endBlock(true);
  sel().clear();
  // Host code 0 with a width of 30: no line, width 0.
  KwpFrame* g = grid(2, 2, 1000);
  sel().selectTable(g->table());
  ASSERT_TRUE(sel().selectWholeTable());
  ASSERT_TRUE(sel().applyBorderCommand(0x600, 1, 0, 30, 0, 0));
  EXPECT_EQ(at(g, 0, 0)->m_borders.left().lineType, 0u);
  EXPECT_EQ(at(g, 0, 0)->m_borders.left().width, 0);
  EXPECT_EQ(at(g, 0, 0)->m_borders.top().width, 5);  // not in the mask
  sel().endBlock(true);
  sel().setView(nullptr);
}

}  // namespace

namespace {

// Equal heights take the mean of the rows' smallest cells (300, 400, 500:
// 400); equal widths share a row's width out, the last cell taking the
// remainder; a block in one row has no heights to equalise.
TEST_F(KwpTableSelectionTest, EqualisingRowsAndColumns) {
  sel().setView(&doc()->m_view);
  doc()->m_caret.mode = kKwpCaretNone;
  // Three rows 300, 400 and 500 high of one cell each (1000 wide).
  KwpFrame* f = doc()->createFrame(kKwpFrameTable);
  f->setContent(f->createContent(kKwpFrameTable));
  f->m_rect = KrRect(0, 0, 1000, 1200);
  KwpFillTable(doc(), f, nullptr,
               {{{0, 0, 1000, 300}}, {{0, 300, 1000, 700}}, {{0, 700, 1000, 1200}}});
  for (int32_t r = 0; r < 3; ++r) at(f, r, 0)->m_pFrame->linkedText()->append(makeLine("ab"));
  f->table()->m_nTableId = 1;
  m_frames.push_back(f);
  sel().selectTable(f->table());
  ASSERT_TRUE(sel().selectRows(at(f, 0, 0), at(f, 2, 0)));
  ASSERT_EQ(sel().equalizeCells(1), 1);
  for (int32_t r = 0; r < 3; ++r) {
    EXPECT_EQ(at(f, r, 0)->getTop(), 400 * r) << r;
    EXPECT_EQ(at(f, r, 0)->getHeight(), 400) << r;
  }
  EXPECT_EQ(f->m_rect.bottom, 1200);
  // Already equal: nothing to do.
  ASSERT_TRUE(sel().selectRows(at(f, 0, 0), at(f, 2, 0)));
  EXPECT_EQ(sel().equalizeCells(1), 0);
  sel().endBlock(true);
  sel().clear();

  // One row of three cells over 1000 twips: 333, 333 and 334.
  KwpFrame* g = doc()->createFrame(kKwpFrameTable);
  g->setContent(g->createContent(kKwpFrameTable));
  g->m_rect = KrRect(0, 2000, 1000, 2300);
  KwpFillTable(doc(), g, nullptr, {{{0, 2000, 100, 2300}, {100, 2000, 700, 2300}, {700, 2000, 1000, 2300}}});
  for (int32_t c = 0; c < 3; ++c) at(g, 0, c)->m_pFrame->linkedText()->append(makeLine("ab"));
  g->table()->m_nTableId = 2;
  m_frames.push_back(g);
  sel().selectTable(g->table());
  ASSERT_TRUE(sel().selectRows(at(g, 0, 0), nullptr));
  EXPECT_EQ(sel().equalizeCells(1), 0);  // one row: no heights
  ASSERT_TRUE(sel().selectRows(at(g, 0, 0), nullptr));
  ASSERT_EQ(sel().equalizeCells(2), 1);
  EXPECT_EQ(at(g, 0, 0)->getWidth(), 333);
  EXPECT_EQ(at(g, 0, 1)->getWidth(), 333);
  EXPECT_EQ(at(g, 0, 2)->getWidth(), 334);
  EXPECT_EQ(at(g, 0, 2)->getRight(), 1000);
  sel().endBlock(true);
  sel().setView(nullptr);
}

// A spacing of 10 between two columns 100 wide: cells at 10..110 and
// 120..220, the frame 230 wide.
// Splitting: at most 50 new cells; a cell too narrow for its columns is
// widened to 120 a column first (the cells to its right move with it); the
// rows divide the height, the last one taking the remainder (and keeping it
// through the refit that follows).
TEST_F(KwpTableSelectionTest, SplittingCellsIntoAGrid) {
  sel().setView(&doc()->m_view);
  doc()->m_caret.mode = kKwpCaretNone;
  KwpFrame* f = doc()->createFrame(kKwpFrameTable);
  f->setContent(f->createContent(kKwpFrameTable));
  f->m_rect = KrRect(0, 0, 1300, 1000);
  KwpFillTable(doc(), f, nullptr, {{{0, 0, 300, 1000}, {300, 0, 1300, 1000}}});
  f->table()->m_nTableId = 3;
  m_frames.push_back(f);
  sel().selectTable(f->table());
  KwpCell* a = at(f, 0, 0);
  KwpCell* b = at(f, 0, 1);
  ASSERT_EQ(sel().selectCell(a), 1);
  EXPECT_FALSE(sel().splitCells(3, 17));  // 51 cells
  EXPECT_EQ(cellsOf(f), 2);
  EXPECT_EQ(a->getWidth(), 300);

  ASSERT_EQ(sel().selectCell(a), 1);
  ASSERT_TRUE(sel().splitCells(3, 3));
  EXPECT_EQ(cellsOf(f), 10);
  EXPECT_EQ(b->getLeft(), 360);
  EXPECT_EQ(b->getRight(), 1360);
  EXPECT_EQ(f->m_rect.right, 1360);
  const int32_t tops[3] = {0, 333, 666}, bottoms[3] = {333, 666, 1000};
  for (int32_t r = 0; r < 3; ++r) {
    for (int32_t c = 0; c < 3; ++c) {
      KwpCell* cell = at(f, r, c);
      ASSERT_NE(cell, nullptr) << r << "," << c;
      EXPECT_EQ(cell->getLeft(), 120 * c) << r << "," << c;
      EXPECT_EQ(cell->getWidth(), 120) << r << "," << c;
      EXPECT_EQ(cell->getTop(), tops[r]) << r << "," << c;
      EXPECT_EQ(cell->getBottom(), bottoms[r]) << r << "," << c;
      EXPECT_EQ(cell->m_nSpecHeight, bottoms[r] - tops[r]) << r << "," << c;
    }
  }
  sel().endBlock(true);
  // 5 x 10 is exactly 50.
  ASSERT_EQ(sel().selectCell(b), 1);
  EXPECT_TRUE(sel().splitCells(5, 10));
  EXPECT_EQ(cellsOf(f), 9 + 50);
  sel().endBlock(true);
  // One by one splits nothing and is done.
  ASSERT_EQ(sel().selectCell(a), 1);
  EXPECT_TRUE(sel().splitCells(1, 1));
  EXPECT_EQ(cellsOf(f), 59);
}

// Row heights over a table continued on the next page: each part's rows
// stay inside their own part frame, the first part closing at its frame's
// bottom; the part frames' bottoms follow the new lines, and the rows after
// the range in the last part move with it.
TEST_F(KwpTableSelectionTest, RowHeightsOverTwoPartsStayInTheirParts) {
  KwpFrame* f1 = grid(2, 2, 0);     // rows 0-100, 100-200
  KwpFrame* f2 = grid(3, 2, 5000);  // rows 5000-5100, 5100-5200, 5200-5300
  KwpTable* p1 = f1->table();
  KwpTable* p2 = f2->table();
  p1->m_pNextPart = p2;
  p2->m_pPrevPart = p1;
  sel().selectTable(p1);
  sel().setRowHeights(p1->getRowAt(1), p2->getRowAt(1), 150, true);
  // First part: the second row from 100, closing at the frame's old bottom.
  EXPECT_EQ(at(f1, 1, 0)->getTop(), 100);
  EXPECT_EQ(at(f1, 1, 0)->getBottom(), 250);
  EXPECT_EQ(f1->m_rect.bottom, 250);
  // Second part: its two rows of the range from 5000, the third following.
  EXPECT_EQ(at(f2, 0, 1)->getTop(), 5000);
  EXPECT_EQ(at(f2, 0, 1)->getBottom(), 5150);
  EXPECT_EQ(at(f2, 1, 0)->getTop(), 5150);
  EXPECT_EQ(at(f2, 1, 0)->getBottom(), 5300);
  EXPECT_EQ(at(f2, 2, 0)->getTop(), 5300);
  EXPECT_EQ(at(f2, 2, 0)->getBottom(), 5400);
  EXPECT_EQ(f2->m_rect.bottom, 5400);
  EXPECT_EQ(at(f2, 1, 1)->m_nSpecHeight, 150);
  EXPECT_EQ(at(f1, 0, 0)->getBottom(), 100);  // before the range: untouched
  sel().clearRefit();
  p1->m_pNextPart = nullptr;
  p2->m_pPrevPart = nullptr;
}

TEST_F(KwpTableSelectionTest, CellSpacingOpensGapsBetweenTheCells) {
  sel().setView(&doc()->m_view);
  KwpFrame* f = grid(1, 2);
  sel().selectTable(f->table());
  ASSERT_TRUE(sel().setCellSpacing(10));
  EXPECT_EQ(at(f, 0, 0)->getLeft(), 10);
  EXPECT_EQ(at(f, 0, 0)->getRight(), 110);
  EXPECT_EQ(at(f, 0, 1)->getLeft(), 120);
  EXPECT_EQ(at(f, 0, 1)->getRight(), 220);
  EXPECT_EQ(f->m_rect.right - f->m_rect.left, 230);
  EXPECT_EQ(f->table()->m_nCellSpacing, 10);
  sel().setView(nullptr);
}

}  // namespace
