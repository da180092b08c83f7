// Tables of the document model laid out by the typesetter: long tables flow
// over pages as chains of parts, rows taller than a page are cut into pieces
// page by page (or move whole when they may not break), and rows come back
// and pieces join when room comes free.
#include <gtest/gtest.h>

#include <climits>

#include <vector>

#include "KwpFrameFixture.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShapeFormat.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/caret/KwpViewEnv.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/layout/KwpFrameFit.h"
#include "kwp/layout/KwpLineEdit.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/layout/KwpPageFlow.h"
#include "kwp/model/document/KwpLayoutNeeds.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/layout/KwpRelayout.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/layout/KwpTableCode.h"
#include "tests/kwp/KwpTableBuild.h"
#include "tests/kwp/KwpTimeSliceTestSupport.h"

namespace {

class KwpModelTableFlowTest : public KwpFrameTest {
 protected:
  void SetUp() override {
    KwpFrameTest::SetUp();
    KwpTableCode::install(nullptr);  // the model's own table code
  }

  // An inline table of `rows` rows of two cells, each `height` tall with one
  // laid-out line of `lineHeight` when given; anchored alone in a line after
  // `paragraphs` paragraphs.
  KwpLine* tableAfter(int32_t paragraphs, int32_t rows, int32_t height, int32_t lineHeight = 0) {
    for (int32_t i = 0; i < paragraphs; ++i) paragraph("text");
    table = floating(kKwpFrameTable, KrRect(1440, 0, 9440, rows * height), true);
    fill(rows, 4000, height);
    if (lineHeight > 0) {
      forEachCell([&](KwpCell* c) {
        KwpLine* l = new KwpLine();
        l->setCells(new KwpItemList(1));
        l->getAt(0)->code = 'a';
        l->m_nTop = 0;
        l->m_nExtentA = lineHeight;
        l->m_nExtentB = 0;
        c->m_pFrame->linkedText()->append(l);
      });
    }
    KwpLine* l = line(body(), {anchor(table), text(10)});
    KwpLineState::setPending(l, true);
    KwpLineState::setLaidOut(l, false);
    l->m_nTop = kKwpLineUnplaced;
    paragraph("after");
    return l;
  }

  // Rows of two cells of the width and height, from the table frame's
  // left edge and y = 0.
  void fill(int32_t rows, int32_t width, int32_t height) {
    std::vector<std::vector<KrRect>> cells;
    for (int32_t r = 0; r < rows; ++r) {
      cells.push_back({{1440, r * height, 1440 + width, (r + 1) * height},
                       {1440 + width, r * height, 1440 + 2 * width, (r + 1) * height}});
    }
    KwpFillTable(doc(), table, page(), cells);
  }
  template <typename Visit>
  void forEachCell(Visit visit) {
    for (KwpRow* r = table->table()->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) visit(c);
    }
  }

  // The parts of the chain from the first.
  std::vector<KwpTable*> parts() { return KwpPartsFrom(table); }
  int32_t totalRows() {
    int32_t n = 0;
    for (KwpTable* t : parts()) n += t->getRowCount();
    return n;
  }
  void relayoutAll() {
    for (KwpLine* x = body()->linkedText()->first(); x != nullptr; x = x->nextInFlow())
      KwpLineState::setPending(x, true);
    layoutAll(body());
  }

  KwpFrame* table = nullptr;
};

TEST_F(KwpModelTableFlowTest, ALongTableFlowsOverPagesAndStaysStable) {
  KwpLine* l = tableAfter(2, 300, 500);
  layoutAll(body());
  std::vector<KwpTable*> chain = parts();
  ASSERT_GT(chain.size(), 5u);
  EXPECT_EQ(totalRows(), 300);
  int32_t pageCount = doc()->getPageCount();
  EXPECT_GE(pageCount, static_cast<int32_t>(chain.size()));
  int32_t expectedId = table->table()->m_nTableId;
  EXPECT_GT(expectedId, 0);
  for (KwpTable* t : chain) {
    EXPECT_EQ(t->m_nTableId, expectedId);
    ASSERT_NE(t->m_pFrame, nullptr);
    // Each part's rows start at its frame's top and end inside its body.
    EXPECT_EQ(KwpTable::rowTop(t->m_pFirstRow), t->m_pFrame->m_rect.top)
        << t->getRowCount() << " rows, part of " << chain.size() << " bottom "
        << t->m_pFrame->m_rect.bottom;
    EXPECT_LE(t->m_pFrame->m_rect.bottom, body()->m_rect.bottom);
    for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      EXPECT_EQ(r->m_pTable, t);
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        EXPECT_EQ(c->m_nPieceState, 0);  // rows of whole cells fit: none is cut
        EXPECT_EQ(c->m_pFrame->storedPage(), t->m_pFrame->storedPage());
      }
    }
  }
  EXPECT_NE(l->getFlag(kKwpLineTables) & 4, 0);
  // Each later part is anchored at the start of the line after the
  // previous part's anchor, and flows with the text.
  for (size_t i = 1; i < chain.size(); ++i) {
    KwpFrame* f = chain[i]->m_pFrame;
    EXPECT_EQ(f->m_nFlags1 & 0x03, 1) << i;
    ASSERT_NE(f->m_pAnchorLine, nullptr) << i;
    EXPECT_EQ(f->m_nAnchorIndex, 0) << i;
    EXPECT_EQ(f->m_pAnchorLine->getAt(0)->code, f->m_nId) << i;
    EXPECT_EQ(chain[i - 1]->m_pFrame->m_pAnchorLine->nextInFlow(), f->m_pAnchorLine) << i;
  }
  // A second layout of the same text gives the same pages.
  relayoutAll();
  EXPECT_EQ(doc()->getPageCount(), pageCount);
  EXPECT_EQ(parts().size(), chain.size());
  EXPECT_EQ(totalRows(), 300);
}

// A line whose inline table holds a footnote reference in a cell counts as
// a line with note references (a line without one is moved as it stands
// when the text above it changes, without its notes placed again).
TEST_F(KwpModelTableFlowTest, ALineWhoseTableHoldsANoteReferenceHoldsOne) {
  KwpLine* l = tableAfter(1, 2, 500, 300);
  KwpFrame* cell = table->table()->getRowAt(1)->getCellAt(0)->m_pFrame;
  line(cell, {text('x'), noteRef(3, 1)});
  doc()->getFootnoteSettings()->noteCount = 1;
  layoutAll(body());
  EXPECT_NE(l->getFlag(kKwpLineHasNoteRefs), 0);
  // The lines around it hold none.
  EXPECT_EQ(l->prevInFlow()->getFlag(kKwpLineHasNoteRefs), 0);
  EXPECT_EQ(l->nextInFlow()->getFlag(kKwpLineHasNoteRefs), 0);
  doc()->getFootnoteSettings()->noteCount = 0;
}

// A table in the text line resized while it flows over pages: the part
// selected is no object of its own any more, and the step that would put
// one part back is no step: the selection and the history are dropped. A
// table on one page keeps both.
TEST_F(KwpModelTableFlowTest, AResizedTableThatFlowsOverPagesIsNoSelectionAnyMore) {
  for (int32_t rows : {3, 300}) {
    SCOPED_TRACE(rows);
    clearFrame(body());
    doc()->m_selFrames.clear(false);
    doc()->m_undo.resetUndoData();
    tableAfter(1, rows, 500);
    layoutAll(body());
    doc()->m_selFrames.append(table);
    KwpViewEnv::current().anchorCode = 6;
    doc()->m_view.resizeScaleX = 0.9f;
    doc()->m_view.resizeScaleY = 1.0f;
    doc()->m_view.commitResize(&doc()->m_selFrames, true);
    const bool flows = parts().size() > 1;
    EXPECT_EQ(flows, rows == 300);
    EXPECT_EQ(doc()->m_selFrames.firstItem() == nullptr, flows);
    EXPECT_EQ(doc()->m_undo.canUndo(), !flows);
  }
  doc()->m_selFrames.clear(false);
}

// A floating object let go with its corner over the text of a table cell
// narrower than itself is not moved, and no step is recorded; one as narrow
// as the cell moves there.
TEST_F(KwpModelTableFlowTest, AnObjectWiderThanTheCellItWouldLandInDoesNotMove) {
  tableAfter(1, 2, 500, 300);
  layoutAll(body());
  const KwpCell* first = table->table()->firstCell();
  ASSERT_NE(first, nullptr);
  const KrRect cell = first->m_pFrame->m_rect;
  KwpView* view = &doc()->m_view;
  view->setResolution(96, 96);
  view->zoom = 10000;
  for (int32_t width : {5000, 3000}) {
    SCOPED_TRACE(width);
    doc()->m_undo.resetUndoData();
    KwpFrame* f = floating(kKwpFrameTextBox, KrRect(1440, 12000, 1440 + width, 13000));
    doc()->m_selFrames.clear(false);
    doc()->m_selFrames.append(f);
    const KrRect before = f->m_rect;
    // Pressed at the frame's corner, let go a little inside the cell.
    KrPoint press(before.left, before.top), drop(cell.left + 150, cell.top + 150);
    view->docToScreenPoint(page(), &press);
    view->docToScreenPoint(page(), &drop);
    KwpViewEnv::current().pressPoint = press;
    view->commitMove(drop, true);
    const bool moved = !(f->m_rect == before);
    EXPECT_EQ(moved, width <= cell.right - cell.left);
    EXPECT_EQ(doc()->m_undo.canUndo(), moved);
    doc()->m_selFrames.clear(false);
  }
}

TEST_F(KwpModelTableFlowTest, ARowTallerThanAPageIsCutPageByPage) {
  // One row three pages tall, its cells holding lines of 600 each.
  tableAfter(2, 1, 40000, 0);
  layoutAll(body());
  std::vector<KwpTable*> chain = parts();
  ASSERT_GE(chain.size(), 3u);
  ASSERT_LT(chain.size(), 10u);
  int32_t sum = 0;
  for (size_t i = 0; i < chain.size(); ++i) {
    KwpTable* t = chain[i];
    ASSERT_EQ(t->getRowCount(), 1);
    KwpCell* c = t->firstCell();
    sum += c->getHeight();
    int32_t expected = i == 0 ? 1 : i + 1 == chain.size() ? 3 : 2;
    EXPECT_EQ(c->m_nPieceState, expected) << i;
    EXPECT_EQ(c->pieceKey(), chain[0]->firstCell()->pieceKey());
    EXPECT_LE(t->m_pFrame->m_rect.bottom, body()->m_rect.bottom);
  }
  EXPECT_EQ(sum, 40000);
  EXPECT_EQ(chain.back()->firstCell()->findMasterPiece(), chain[0]->firstCell());
}

// A continuation piece keeps its first line in any cut. Cut at the foot of
// a page that had room for none of its lines, the piece kept one drawn
// across the page foot, instead of the row starting on the next page.
TEST_F(KwpModelTableFlowTest, ARowWhoseFirstLineFindsNoRoomStartsOnTheNextPage) {
  table = nullptr;
  KwpLine* anchorLine = tableAfter(0, 1, 40000, 600);
  table->m_pAnchorLine = anchorLine;
  KwpTable* t = table->table();
  const int32_t area = t->anchorAreaHeight();
  ASSERT_LT(area, 40000);
  forEachCell([](KwpCell* c) {
    c->m_nPieceState = 3;
    KwpLine* l = c->m_pFrame->linkedText()->first();
    l->m_nTop = 600;  // laid out, its box from 0 to 600
    KwpLineState::setPending(l, false);
    KwpLineState::setLaidOut(l, true);
  });
  // The row below 1000 of text on the page.
  KwpTable::moveCells(nullptr, t->m_pFirstRow, 0, 1000);
  table->m_rect.top += 1000;
  table->m_rect.bottom += 1000;
  // 100 left on the page: nothing is cut, the row moves on whole.
  EXPECT_EQ(t->splitRowFor(doc(), 1100), 0);
  EXPECT_EQ(t->getRowCount(), 1);
  EXPECT_EQ(t->firstCell()->getHeight(), 40000);
  EXPECT_EQ(t->firstCell()->m_nPieceState, 3);
  // A whole page: the row is cut there, its first line above the cut.
  EXPECT_EQ(t->splitRowFor(doc(), 1000 + area), 1);
  ASSERT_EQ(t->getRowCount(), 2);
  KwpCell* upper = t->firstCell();
  EXPECT_LE(upper->getBottom(), 1000 + area);
  KwpLine* kept = upper->m_pFrame->linkedText()->first();
  ASSERT_NE(kept, nullptr);
  EXPECT_LE(upper->getTop() + kept->m_nTop, upper->getBottom());
}

// The room a continuation piece's kept first line needs is measured as the
// cut measures the lines that stay: the line's bottom with its spacing and
// the cell's bottom inset. A room that took the line's box alone was cut,
// and the kept line stood across the piece's foot (its descent lies in the
// spacing).
TEST_F(KwpModelTableFlowTest, AKeptFirstLineNeedsItsSpacingAndTheCellInsetBelowIt) {
  struct Case {
    int32_t extra;  // the room less what the line needs
    int32_t result;
  };
  for (const Case& k : {Case{-1, 0}, Case{-150, 0}, Case{0, 1}, Case{300, 1}}) {
    SCOPED_TRACE(k.extra);
    TearDown();
    SetUp();
    table = nullptr;
    KwpLine* anchorLine = tableAfter(0, 1, 40000, 600);
    table->m_pAnchorLine = anchorLine;
    KwpTable* t = table->table();
    forEachCell([](KwpCell* c) {
      c->m_nPieceState = 3;
      c->m_pFrame->m_textInsets[3] = 200;
      KwpLine* l = c->m_pFrame->linkedText()->first();
      l->m_nTop = 600;  // laid out, its box from 0 to 600
      KwpLineState::setPending(l, false);
      KwpLineState::setLaidOut(l, true);
    });
    KwpTable::moveCells(nullptr, t->m_pFirstRow, 0, 1000);
    table->m_rect.top += 1000;
    table->m_rect.bottom += 1000;
    KwpFrame* cell = t->firstCell()->m_pFrame;
    KwpLine* first = cell->linkedText()->first();
    const int32_t need = KwpLayout::getLineBottom(cell, first) + 200;
    ASSERT_GE(need, 800);
    EXPECT_EQ(t->splitRowFor(doc(), 1000 + need + k.extra), k.result);
    if (k.result == 0) {
      // The row moves on whole.
      EXPECT_EQ(t->getRowCount(), 1);
      EXPECT_EQ(t->firstCell()->getHeight(), 40000);
      continue;
    }
    ASSERT_EQ(t->getRowCount(), 2);
    for (KwpCell* c = t->firstCell(); c != nullptr; c = c->m_pNext) {
      KwpLine* kept = c->m_pFrame->linkedText()->first();
      ASSERT_NE(kept, nullptr);
      EXPECT_LE(c->getTop() + KwpLayout::getLineBottom(c->m_pFrame, kept) + 200, c->getBottom());
    }
  }
}

// A break position found among a whole cell's lines is no place to cut
// while a continuation piece of the row keeps its first line across it:
// the piece would stand with the line through its foot. The row then
// moves on whole, so that the next page takes the line; where the line fits
// above the break the cut is made, and a kept line taller than any page is
// cut through as before (moving on would never place it).
TEST_F(KwpModelTableFlowTest, ABreakPositionDoesNotCutThroughAContinuationsKeptLine) {
  struct Case {
    int32_t keptLine;  // height of the continuation piece's one line
    int32_t result;    // 0: nothing cut, the row moves on; 1: cut
  };
  for (const Case& k : {Case{3000, 0}, Case{900, 1}, Case{200000, 1}}) {
    SCOPED_TRACE(k.keptLine);
    TearDown();
    SetUp();
    table = nullptr;
    KwpLine* anchorLine = tableAfter(0, 1, 8000, 600);
    table->m_pAnchorLine = anchorLine;
    KwpTable* t = table->table();
    ASSERT_LT(8000, t->anchorAreaHeight());
    ASSERT_GT(200000, t->anchorAreaHeight());
    KwpCell* piece = t->firstCell();
    KwpCell* whole = piece->m_pNext;
    ASSERT_NE(whole, nullptr);
    piece->m_nPieceState = 3;
    KwpLine* kept = piece->m_pFrame->linkedText()->first();
    kept->m_nTop = k.keptLine;
    kept->m_nExtentA = k.keptLine;
    // The whole cell holds lines every 600 twips: break positions above
    // the room's foot.
    KwpLinkedText* text = whole->m_pFrame->linkedText();
    text->first()->m_nTop = 600;
    for (int32_t i = 2; i <= 8; ++i) {
      KwpLine* l = new KwpLine();
      l->setCells(new KwpItemList(1));
      l->getAt(0)->code = 'b';
      l->m_nTop = 600 * i;
      l->m_nExtentA = 600;
      l->m_nExtentB = 0;
      text->append(l);
    }
    for (KwpLinkedText* lt : {piece->m_pFrame->linkedText(), text}) {
      for (KwpLine* l = lt->first(); l != nullptr; l = lt->nextInList(l)) {
        KwpLineState::setPending(l, false);
        KwpLineState::setLaidOut(l, true);
      }
    }
    KwpTable::moveCells(nullptr, t->m_pFirstRow, 0, 1000);
    table->m_rect.top += 1000;
    table->m_rect.bottom += 1000;
    EXPECT_EQ(t->splitRowFor(doc(), 1000 + 2500), k.result);
    if (k.result == 0) {
      EXPECT_EQ(t->getRowCount(), 1);
      EXPECT_EQ(t->firstCell()->getHeight(), 8000);
      continue;
    }
    ASSERT_EQ(t->getRowCount(), 2);
    if (k.keptLine > 8000) continue;
    KwpCell* upper = t->firstCell();
    KwpLine* first = upper->m_pFrame->linkedText()->first();
    ASSERT_NE(first, nullptr);
    EXPECT_LE(upper->getTop() + KwpLayout::getLineBottom(upper->m_pFrame, first),
              upper->getBottom());
  }
}

// The table a split works on: the first of the line that may be cut.
TEST_F(KwpModelTableFlowTest, TheSplittableTableOfALineSkipsTablesKeptWhole) {
  table = floating(kKwpFrameTable, KrRect(1440, 0, 9440, 1000), true);
  fill(1, 4000, 1000);
  KwpFrame* whole = table;
  whole->table()->m_nFlags |= 0x02;  // placement kind 2: never cut
  table = floating(kKwpFrameTable, KrRect(1440, 1000, 9440, 2000), true);
  fill(2, 4000, 500);
  KwpLine* both = line(body(), {text(2), anchor(whole), anchor(table)});
  KwpLine* only = line(body(), {anchor(whole)});
  KwpLine* none = line(body(), {text(3)});
  int32_t index = 0;
  EXPECT_EQ(KwpTable::findSplittableTable(doc(), both, INT32_MAX, &index, false), table);
  EXPECT_EQ(index, 2);
  // With the fit test, a table starting at or below the bottom is not taken.
  EXPECT_EQ(KwpTable::findSplittableTable(doc(), both, table->m_rect.top, &index, true), nullptr);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(KwpTable::findSplittableTable(doc(), both, table->m_rect.bottom, &index, true), table);
  EXPECT_EQ(KwpTable::findSplittableTable(doc(), only, INT32_MAX, &index, false), nullptr);
  EXPECT_EQ(KwpTable::findSplittableTable(doc(), none, INT32_MAX, &index, false), nullptr);
  EXPECT_EQ(KwpTable::findSplittableTable(doc(), nullptr, INT32_MAX, &index, false), nullptr);
  // The layout's table code falls back to the table kept whole, which the
  // split then leaves alone.
  EXPECT_EQ(KwpTableCode::current().splittableTable(doc(), both, &index), table);
  EXPECT_EQ(KwpTableCode::current().splittableTable(doc(), only, &index), whole);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(KwpTableCode::current().splittableTable(doc(), none, &index), nullptr);
}

TEST_F(KwpModelTableFlowTest, ARowThatMayNotBreakMovesWhole) {
  KwpLine* l = tableAfter(2, 1, 40000, 0);
  table->table()->m_nFlags |= 0x08;  // rows may not grow or break
  layoutAll(body());                 // must end
  EXPECT_EQ(parts().size(), 1u);
  EXPECT_EQ(table->table()->firstCell()->m_nPieceState, 0);
  EXPECT_NE(l->getPage(), nullptr);
}

TEST_F(KwpModelTableFlowTest, RoomAboveTheTableBringsRowsAndPiecesBack) {
  // Rows of 1000 with a line of 400: the row at the page bottom is cut
  // between lines or moves whole; either way all rows come back.
  tableAfter(30, 10, 1000, 400);
  layoutAll(body());
  ASSERT_GE(parts().size(), 2u);
  EXPECT_GE(totalRows(), 10);
  KwpLinkedText* list = body()->linkedText();
  for (int i = 0; i < 30; ++i) list->first()->destroy();
  relayoutAll();
  std::vector<KwpTable*> chain = parts();
  ASSERT_EQ(chain.size(), 1u);
  EXPECT_EQ(table->table()->getRowCount(), 10);
  EXPECT_EQ(table->m_rect.bottom - table->m_rect.top, 10000);
  for (KwpRow* r = table->table()->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      EXPECT_EQ(c->m_nPieceState, 0);
      EXPECT_EQ(c->getHeight(), 1000);
    }
  }
}

}  // namespace

namespace {

class KwpTableRefitTest : public KwpModelTableFlowTest {
 protected:
  // A frameless table of `rows` rows of two cells `height` tall, each
  // holding one pending paragraph of `text`.
  KwpTable* cells(int32_t rows, int32_t height, const std::string& text) {
    table = floating(kKwpFrameTable, KrRect(1440, 0, 5440, rows * height), false);
    fill(rows, 2000, height);
    forEachCell(
        [&](KwpCell* c) { paragraph(c->m_pFrame, std::u16string(text.begin(), text.end())); });
    return table->table();
  }
  KwpTableSelection& sel() { return doc()->m_tableSel; }
};

TEST_F(KwpTableRefitTest, ARowFollowsTheTextOfItsTallestCell) {
  KwpTable* t = cells(3, 300, "a");
  KwpCell* c = t->getRowAt(1)->getCellAt(0);
  // Much more text than the cell's width holds on one line.
  paragraph(c->m_pFrame, u"many words that wrap over several lines in a narrow cell");
  paragraph(c->m_pFrame, u"and a second paragraph");
  int32_t needed = KwpTable::cellContentHeight(doc(), c->m_pFrame, true);
  ASSERT_GT(needed, 300);
  EXPECT_TRUE(sel().refitCell(c, false));
  EXPECT_EQ(c->getHeight(), needed);
  // The row's other cell grows with it; the row below moves; the frame too.
  EXPECT_EQ(t->getRowAt(1)->getCellAt(1)->getBottom(), c->getBottom());
  EXPECT_EQ(t->getRowAt(2)->getCellAt(0)->getTop(), c->getBottom());
  EXPECT_EQ(table->m_rect.bottom, 600 + needed);
  // Back to one short line: the row gives back what both cells can spare.
  c->m_pFrame->linkedText()->clear();
  paragraph(c->m_pFrame, u"a");
  EXPECT_TRUE(sel().refitCell(c, false));
  int32_t one = KwpTable::cellContentHeight(doc(), t->getRowAt(1)->getCellAt(1)->m_pFrame, true);
  EXPECT_EQ(c->getHeight(), one);
  EXPECT_EQ(table->m_rect.bottom, 300 + one + 300);
  // A cell without text measures 20.
  c->m_pFrame->linkedText()->clear();
  EXPECT_EQ(KwpTable::cellContentHeight(doc(), c->m_pFrame, true), 20);
}

// A text box anchored in a cell: editing the box lays the cell's text out
// again and the cell takes its height, the row below moving with it.
TEST_F(KwpTableRefitTest, EditingABoxAnchoredInACellRefitsTheCell) {
  KwpTable* t = cells(3, 300, "a");
  KwpCell* c = t->getRowAt(1)->getCellAt(0);
  KwpLine* anchor = c->m_pFrame->linkedText()->first();
  // The cell's text grew without a relayout of its own.
  paragraph(c->m_pFrame, u"many words that wrap over several lines in a narrow cell");
  const int32_t needed = KwpTable::cellContentHeight(doc(), c->m_pFrame, true);
  ASSERT_GT(needed, 300);
  KwpFrame* box = floating(kKwpFrameTextBox, KrRect(6000, 100, 8000, 900), false);
  box->m_pAnchorLine = anchor;
  KwpLine* inBox = paragraph(box, u"box");
  KwpLineState::setPending(inBox, true);
  KwpLayout::relayoutEdit(doc(), inBox, inBox, 0, 0, 0);
  EXPECT_EQ(c->getHeight(), needed);
  EXPECT_EQ(t->getRowAt(2)->getCellAt(0)->getTop(), c->getBottom());
  box->m_pAnchorLine = nullptr;
}

// While the document model places its floating frames in one batch, an
// edit of an anchored box relays the box alone: the cell anchoring it is
// left to the batch.
TEST_F(KwpTableRefitTest, WhileFramesArePlacedInABatchAnEditLeavesTheAnchorAlone) {
  KwpTable* t = cells(3, 300, "a");
  KwpCell* c = t->getRowAt(1)->getCellAt(0);
  KwpLine* anchor = c->m_pFrame->linkedText()->first();
  paragraph(c->m_pFrame, u"many words that wrap over several lines in a narrow cell");
  ASSERT_GT(KwpTable::cellContentHeight(doc(), c->m_pFrame, true), 300);
  KwpFrame* box = floating(kKwpFrameTextBox, KrRect(6000, 100, 8000, 900), false);
  box->m_pAnchorLine = anchor;
  KwpLine* inBox = paragraph(box, u"box");
  KwpLineState::setPending(inBox, true);
  KwpLayoutDocState::of(doc())->batchPlacement = 1;
  KwpLayout::relayoutEdit(doc(), inBox, inBox, 0, 0, 0);
  KwpLayoutDocState::of(doc())->batchPlacement = 0;
  EXPECT_FALSE(KwpLineState::pending(inBox)) << "the box itself is laid out";
  EXPECT_EQ(c->getHeight(), 300);
  box->m_pAnchorLine = nullptr;
}

// A table relaid round its anchor line moves its cells; a caret standing in
// one of them takes its new place (it kept the place it had before).
TEST_F(KwpTableRefitTest, ATableRelaidRoundItsAnchorResyncsACaretInItsCell) {
  KwpTable* t = cells(2, 300, "a");
  KwpLine* bodyLine = paragraph(body(), u"anchor");
  layoutAll(body());
  table->m_pAnchorLine = bodyLine;
  table->m_nAnchorIndex = 0;
  KwpCell* c = t->getRowAt(1)->getCellAt(0);
  KwpLine* inCell = c->m_pFrame->linkedText()->first();
  KwpLayout::relayoutFrom(doc(), inCell);
  doc()->m_nViewKind = 1;
  KwpCaret& caret = doc()->m_caret;
  caret.view = &doc()->m_view;
  caret.caretLine = inCell;
  caret.caretOffset = 0;
  caret.mode = kKwpCaretInsert;
  caret.caretShown = 0;
  caret.caretX = caret.caretY = -77777;
  KwpLineState::setPending(bodyLine, true);
  KwpLayout::relayoutAnchor(doc(), table, false);
  EXPECT_EQ(caret.caretShown, 1);
  EXPECT_NE(caret.caretY, -77777);
  caret.mode = kKwpCaretNone;
  caret.caretLine = nullptr;
  table->m_pAnchorLine = nullptr;
}

// While the pages are made a cell's text is measured whole, as otherwise: a
// bound of ten page heights left the text of a long cell unplaced (a web
// page saved as one big table showed none of it on its first pages).
// Outside pagination a table kept whole that reaches past the fixed bound
// measures -1 (a split table does not).
TEST_F(KwpTableRefitTest, WhilePagesAreMadeACellIsMeasuredWhole) {
  KwpTable* t = cells(1, 300, "a");
  KwpFrame* f = t->firstCell()->m_pFrame;
  for (int i = 0; i < 12; ++i) paragraph(f, u"a line of its own");
  KwpPage* page = f->storedPage() != nullptr ? f->storedPage() : table->storedPage();
  ASSERT_NE(page, nullptr);
  page->m_size.height = 100;  // ten pages would be 1,000 twips
  const int32_t full = KwpTable::cellContentHeight(doc(), f, false);
  const int32_t paged = KwpTable::cellContentHeight(doc(), f, false, true);
  ASSERT_GT(full, 2000);
  EXPECT_EQ(paged, full);

  table->m_rect.bottom = 168380000;
  EXPECT_EQ(KwpTable::cellContentHeight(doc(), f, false), -1);
  EXPECT_NE(KwpTable::cellContentHeight(doc(), f, false, true), -1);
  table->m_nFlags1 = static_cast<uint8_t>(table->m_nFlags1 | 0x01);  // a table that may split
  EXPECT_EQ(KwpTable::cellContentHeight(doc(), f, false), full);
}

TEST_F(KwpTableRefitTest, RowsThatMayNotGrowKeepTheirHeight) {
  KwpTable* t = cells(2, 300, "a");
  t->m_nFlags |= 0x08;
  KwpCell* c = t->firstCell();
  paragraph(c->m_pFrame, u"many words that wrap over several lines in a narrow cell");
  EXPECT_FALSE(sel().refitCell(c, false));
  EXPECT_EQ(c->getHeight(), 300);
  EXPECT_NE(KwpFrame::firstLine(c->m_pFrame)->m_nTop, kKwpLineUnplaced);  // laid out still
}

// A row held to a height shorter than its text keeps the first line of each
// cell and the lines that start inside it (its painter clips them); what
// would start below it is not placed.
TEST_F(KwpTableRefitTest, ACellHeldToItsHeightKeepsTheLinesThatStartInIt) {
  struct Case {
    const char* name;
    bool exact;          // the cell's exact-height bit
    bool rowsMayNotGrow;  // the table's flag
  };
  const Case cases[] = {{"exact row height", true, false}, {"rows may not grow", false, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    KwpTable* t = cells(1, 60, "a");  // far lower than a line of text
    if (k.rowsMayNotGrow) t->m_nFlags |= 0x08;
    KwpCell* c = t->firstCell();
    if (k.exact) c->m_nHeightFlags |= 1;
    paragraph(c->m_pFrame, u"b");
    EXPECT_FALSE(sel().refitCell(c, false));
    EXPECT_EQ(c->getHeight(), 60);
    KwpLine* first = KwpFrame::firstLine(c->m_pFrame);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->m_nTop, kKwpLineUnplaced);
    EXPECT_GT(first->m_nExtentA, 60);
    EXPECT_EQ(KwpFrame::lastLine(c->m_pFrame)->m_nTop, kKwpLineUnplaced);
  }
  // A later line that starts inside the cell is kept too, clipped at the
  // cell's foot; one that would start below it is not placed.
  KwpTable* t = cells(1, 60, "a");
  KwpCell* c = t->firstCell();
  c->m_nHeightFlags |= 1;
  paragraph(c->m_pFrame, u"b");
  paragraph(c->m_pFrame, u"c");
  const int32_t one = KwpTable::cellContentHeight(doc(), c->m_pFrame, false) / 3;
  c->setBottom(c->getTop() + one + one / 2);
  KwpLayout::relayoutLinkedFrames(doc(), c->m_pFrame, false);
  KwpLine* first = KwpFrame::firstLine(c->m_pFrame);
  KwpLine* second = c->m_pFrame->linkedText()->nextInList(first);
  EXPECT_NE(second->m_nTop, kKwpLineUnplaced);
  EXPECT_GT(second->m_nTop + second->m_nExtentB, c->getHeight());
  EXPECT_EQ(KwpFrame::lastLine(c->m_pFrame)->m_nTop, kKwpLineUnplaced);
}

TEST_F(KwpTableRefitTest, ACellSpanningRowsEndsWhereItsLastRowEnds) {
  // Column 0 of rows 0..2 is one cell; rows 1 and 2 hold only column 1.
  struct Case {
    const char* name;
    const char16_t* textOfB;  // the text of row 0's second cell
  };
  const Case cases[] = {
      {"rows shrink to their text", u"a"},
      {"row 0 grows with its text", u"many words that wrap over several lines in a narrow cell"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    table = floating(kKwpFrameTable, KrRect(1440, 0, 5440, 1200), false);
    KwpFillTable(doc(), table, page(),
                 {{{1440, 0, 3440, 900}, {3440, 0, 5440, 300}},
                  {{3440, 300, 5440, 600}},
                  {{3440, 600, 5440, 900}},
                  {{1440, 900, 3440, 1200}, {3440, 900, 5440, 1200}}});
    KwpTable* t = table->table();
    KwpCell* a = t->getRowAt(0)->getCellAt(0);
    KwpCell* b = t->getRowAt(0)->getCellAt(1);
    forEachCell([&](KwpCell* c) { paragraph(c->m_pFrame, c == b ? k.textOfB : u"a"); });
    forEachCell([&](KwpCell* c) { sel().addToRefit(c); });
    EXPECT_TRUE(sel().refitCells(false));
    KwpCell* d = t->getRowAt(2)->getCellAt(0);
    EXPECT_EQ(a->getTop(), b->getTop());
    EXPECT_EQ(a->getBottom(), d->getBottom());
    EXPECT_EQ(t->getRowAt(3)->getCellAt(0)->getTop(), d->getBottom());
    EXPECT_EQ(table->m_rect.bottom, t->getRowAt(3)->getCellAt(0)->getBottom());
  }
}

// Vertical text runs down its cell and wraps at the cell's height: its cell
// needs what its first line takes across, and its lines stay inside the
// cell (measured in a stretched frame they ran on past it in one line).
TEST_F(KwpTableRefitTest, VerticalTextWrapsInItsCellAndNeedsOneLineAcross) {
  KwpTable* t = cells(2, 1200, "a");
  KwpCell* c = t->getRowAt(0)->getCellAt(0);
  c->m_pFrame->m_nVertical = 1;
  c->m_pFrame->setDirection2(2);
  c->m_pFrame->linkedText()->clear();
  paragraph(c->m_pFrame, u"many words that run down the cell far longer than the cell is high");
  const int32_t needed = KwpTable::cellContentHeight(doc(), c->m_pFrame, true);
  const KwpLine* first = KwpFrame::firstLine(c->m_pFrame);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->m_nTop, kKwpLineUnplaced);
  EXPECT_EQ(needed, first->m_nExtentA + first->m_nExtentB);
  int32_t placed = 0;
  for (const KwpLine* l = first; l != nullptr; l = c->m_pFrame->linkedText()->nextInList(const_cast<KwpLine*>(l)))
    if (l->m_nTop != kKwpLineUnplaced) ++placed;
  EXPECT_GT(placed, 1) << "the text wraps at the cell's height";
  // The row keeps the height its other cell needs; nothing grows it to the
  // text's length.
  sel().addToRefit(c);
  sel().refitCells(false);
  EXPECT_LT(c->getHeight(), 1200 + 1);
  EXPECT_EQ(t->getRowAt(1)->getCellAt(0)->getTop(), c->getBottom());
}

// Rows of no height yet (a slide table's rows written 0 high) grow to their
// text where they lie: the rows after them move down, the rows before them
// (of no height too) stay.
TEST_F(KwpTableRefitTest, RowsOfNoHeightGrowWhereTheyLie) {
  struct Case {
    const char* name;
    int32_t textRow;  // the row whose cells hold text
  } cases[] = {{"the middle one of three at one edge", 2}, {"the first of them", 1}, {"the last of them", 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    table = floating(kKwpFrameTable, KrRect(1440, 0, 5440, 600), false);
    KwpFillTable(doc(), table, page(),
                 {{{1440, 0, 3440, 300}, {3440, 0, 5440, 300}},
                  {{1440, 300, 3440, 300}, {3440, 300, 5440, 300}},
                  {{1440, 300, 3440, 300}, {3440, 300, 5440, 300}},
                  {{1440, 300, 3440, 300}, {3440, 300, 5440, 300}},
                  {{1440, 300, 3440, 600}, {3440, 300, 5440, 600}}});
    KwpTable* t = table->table();
    KwpCell* c = t->getRowAt(k.textRow)->getCellAt(0);
    paragraph(c->m_pFrame, u"a");
    const int32_t needed = KwpTable::cellContentHeight(doc(), c->m_pFrame, true);
    ASSERT_GT(needed, 20);
    sel().addToRefit(c);
    EXPECT_TRUE(sel().refitCells(false));
    for (int32_t r = 0; r < 5; ++r) {
      const int32_t top = r <= k.textRow ? (r == 0 ? 0 : 300) : 300 + needed;
      const int32_t height = r == 0 || r == 4 ? 300 : r == k.textRow ? needed : 0;
      for (int32_t col = 0; col < 2; ++col) {
        KwpCell* x = t->getRowAt(r)->getCellAt(col);
        EXPECT_EQ(x->getTop(), top) << "row " << r << " column " << col;
        EXPECT_EQ(x->getHeight(), height) << "row " << r << " column " << col;
      }
    }
    EXPECT_EQ(table->m_rect.bottom, 600 + needed);
  }
}

// A refit with redraw of a table flowing over pages re-paginates it from
// its anchor; while layout holds redraws (it is laying the cell out), the
// table only waits, and the wait is run once.
TEST_F(KwpTableRefitTest, ARefitOfAFlowingTableRepaginatesOnceLayoutIsDone) {
  tableAfter(2, 40, 1000, 400);
  doc()->m_nViewKind = 1;
  layoutAll(body());
  ASSERT_GE(parts().size(), 2u);
  KwpCell* c = table->table()->firstCell();
  for (int i = 0; i < 12; ++i)
    paragraph(c->m_pFrame, u"many words that wrap over several lines in the cell");
  sel().holdRedraws();
  EXPECT_TRUE(sel().refitCell(c, true));
  sel().releaseRedraws();
  EXPECT_EQ(sel().pendingRedraw(), table->m_nId);
  ASSERT_GT(table->m_rect.bottom, body()->m_rect.bottom) << "grown past the page, not yet moved on";
  EXPECT_EQ(sel().flushRedraw(), 1);
  EXPECT_EQ(sel().pendingRedraw(), 0);
  EXPECT_EQ(sel().flushRedraw(), 0) << "run once";
  for (KwpTable* t : parts()) EXPECT_LE(t->m_pFrame->m_rect.bottom, body()->m_rect.bottom);
  EXPECT_GE(totalRows(), 40);

  // Other view kinds, or refits asked not to, leave nothing waiting.
  struct Case {
    const char* name;
    uint8_t viewKind;
    int32_t suppressed;
  } const cases[] = {{"view kind 0", 0, 0}, {"suppressed", 1, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    doc()->m_nViewKind = k.viewKind;
    sel().m_nRedrawSuppressed = k.suppressed;
    paragraph(c->m_pFrame, u"one more paragraph");
    sel().holdRedraws();
    sel().refitCell(c, true);
    sel().releaseRedraws();
    EXPECT_EQ(sel().pendingRedraw(), 0);
  }
  sel().m_nRedrawSuppressed = 0;
}

TEST_F(KwpTableRefitTest, AnInterruptedRefitResumesWhereItStopped) {
  KwpTable* t = cells(60, 2000, "a");
  forEachCell([&](KwpCell* c) { sel().addToRefit(c); });
  bool stopped = KwpRunUnderBudget(context(), 2, [&] { sel().refitCells(false); });
  ASSERT_TRUE(stopped);
  size_t resumeAt = sel().refitResumesAt();
  // The clock moves 1 ms a reading: the third check (cell 60) stops it.
  EXPECT_EQ(resumeAt, 60u);
  EXPECT_EQ(sel().cellsToRefit().size(), 120u);
  // The cells before the stop are done; the one at the stop is not.
  KwpCell* done = t->firstCell();
  EXPECT_LT(done->getHeight(), 2000);
  sel().refitCells(false);
  EXPECT_TRUE(sel().cellsToRefit().empty());
  for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext)
    EXPECT_EQ(r->m_pFirstCell->getHeight(), done->getHeight());
}

}  // namespace

namespace {

TEST_F(KwpModelTableFlowTest, CloningATableFrameCopiesItsTable) {
  tableAfter(0, 3, 500, 200);
  KwpFrame* copy = KwpLayout::cloneFrame(doc(), table, nullptr);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->table(), nullptr);
  EXPECT_NE(copy->table(), table->table());
  EXPECT_EQ(copy->table()->m_pFrame, copy);
  EXPECT_EQ(copy->table()->getRowCount(), 3);
  KwpCell* a = table->table()->firstCell();
  KwpCell* b = copy->table()->firstCell();
  EXPECT_NE(b->m_pFrame, a->m_pFrame);
  EXPECT_EQ(b->m_pFrame->m_rect, a->m_pFrame->m_rect);
  EXPECT_EQ(b->m_pFrame->linkedText()->getCount(), 1);
  delete copy;
}

}  // namespace

namespace {

// The area a table redraws: its frame grown by 240 twips and by the shadow
// of its shape on the shadow's side.
TEST_F(KwpTableRefitTest, RedrawExtentFollowsTheShadow) {
  KwpTable* t = cells(2, 300, "a");
  const KrRect frame = table->m_rect;
  t->resetRedrawExtent();
  EXPECT_EQ(t->m_outerRect,
            KrRect(frame.left - 240, frame.top - 240, frame.right + 240, frame.bottom + 240));
  table->setShapeFormat(new KrShapeFormat());
  ASSERT_NE(table->getShapeFormat(), nullptr);
  struct Case {
    int32_t kind, dx, dy;
    KrRect expected;
  } cases[] = {
      {4, 100, 50, {frame.left - 340, frame.top - 240, frame.right + 240, frame.bottom + 290}},
      {6, 100, 0, {frame.left - 340, frame.top - 240, frame.right + 240, frame.bottom + 240}},
      {3, -100, 50, {frame.left - 240, frame.top - 240, frame.right + 340, frame.bottom + 290}},
      {5, -100, 0, {frame.left - 240, frame.top - 240, frame.right + 340, frame.bottom + 240}},
      {1, 100, 100, {frame.left - 240, frame.top - 240, frame.right + 240, frame.bottom + 240}},
  };
  for (const Case& c : cases) {
    KrShadowFormat* s = table->getShapeFormat()->shadow();
    s->m_nShadowType = c.kind;
    s->m_nOffsetX = c.dx;
    s->m_nOffsetY = c.dy;
    t->resetRedrawExtent();
    EXPECT_EQ(t->m_outerRect, c.expected) << "kind " << c.kind;
  }
  // Growing only moves edges outwards.
  table->m_rect.bottom += 1000;
  t->growRedrawExtent();
  EXPECT_EQ(t->m_outerRect.bottom, frame.bottom + 1000 + 240);
  EXPECT_EQ(t->m_outerRect.right, frame.right + 240);
}

TEST_F(KwpTableRefitTest, ALastPieceTakesWhatItsFirstPieceLeavesOfTheHeight) {
  // Two parts of one cell: a first piece of 1000 whose cell must be 2000
  // tall (not a minimum), and a last piece of 300 without text.
  KwpTable* t1 = cells(1, 1000, "a");
  KwpFrame* f1 = table;
  KwpTable* t2 = cells(1, 300, "a");
  t1->m_pNextPart = t2;
  t2->m_pPrevPart = t1;
  KwpCell* first = t1->firstCell();
  KwpCell* last = t2->firstCell();
  first->m_nPieceState = 1;
  last->m_nPieceState = 3;
  first->m_pFrame->m_nPieceLink = first->m_pFrame->m_nId;
  last->m_pFrame->m_nPieceLink = first->m_pFrame->m_nId;
  first->m_nSpecHeight = 2000;
  last->m_nSpecHeight = 1000;
  last->m_nStateFlags |= 1;
  last->m_pFrame->linkedText()->clear();
  EXPECT_TRUE(KwpTable::refitPieceChain(doc(), last));
  EXPECT_EQ(last->getHeight(), 20 + (2000 - 1000 - 20));
  EXPECT_EQ(first->getHeight(), 1000);
  t1->m_pNextPart = nullptr;
  t2->m_pPrevPart = nullptr;
  (void)f1;
}

// A cell's text that runs out of room goes on at the front of the piece
// that continues the cell; a first or middle piece that nothing continues
// becomes whole or the last piece and keeps its text; a whole cell's text
// becomes unplaced.
TEST_F(KwpTableRefitTest, CellTextFlowsIntoThePieceThatContinuesTheCell) {
  KwpTable* t1 = cells(1, 1000, "a");
  KwpTable* t2 = cells(1, 300, "b");
  t1->m_pNextPart = t2;
  t2->m_pPrevPart = t1;
  KwpCell* first = t1->firstCell();
  KwpCell* last = t2->firstCell();
  first->m_nPieceState = 1;
  last->m_nPieceState = 3;
  first->m_pFrame->m_nPieceLink = first->m_pFrame->m_nId;
  last->m_pFrame->m_nPieceLink = first->m_pFrame->m_nId;
  KwpLine* kept = first->m_pFrame->linkedText()->first();
  KwpLine* over = paragraph(first->m_pFrame, u"over");
  KwpLine* theirs = last->m_pFrame->linkedText()->first();
  EXPECT_EQ(KwpLayout::flowToNextPage(doc(), page(), first->m_pFrame, over), 1);
  EXPECT_EQ(over->ownerFrame(), last->m_pFrame);
  EXPECT_EQ(last->m_pFrame->linkedText()->first(), over);
  EXPECT_EQ(last->m_pFrame->linkedText()->nextInList(over), theirs);
  EXPECT_EQ(first->m_pFrame->linkedText()->last(), kept);
  t1->m_pNextPart = nullptr;
  t2->m_pPrevPart = nullptr;

  struct Case {
    int32_t state, after, result;
    bool unplaced;
  } cases[] = {{1, 0, 1, false}, {2, 3, 1, false}, {0, 0, 0, true}, {3, 3, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    KwpCell* cell = cells(1, 1000, "a")->firstCell();
    cell->m_nPieceState = c.state;
    KwpLine* line = paragraph(cell->m_pFrame, u"over");
    KwpLineState::setPending(line, false);
    line->m_nTop = 500;
    EXPECT_EQ(KwpLayout::flowToNextPage(doc(), page(), cell->m_pFrame, line), c.result);
    EXPECT_EQ(cell->m_nPieceState, c.after);
    EXPECT_EQ(line->ownerFrame(), cell->m_pFrame) << "the cell keeps its text";
    EXPECT_EQ(line->m_nTop == kKwpLineUnplaced, c.unplaced);
  }
}

TEST_F(KwpTableRefitTest, LoadedTablesArePreparedOnce) {
  KwpTable* t = cells(3, 2000, "a");
  // A row without cells, as a damaged file may leave one.
  KwpRow* empty = new KwpRow();
  empty->m_pTable = t;
  t->getRowAt(0)->insertAfter(empty);
  ASSERT_EQ(t->getRowCount(), 4);
  EXPECT_EQ(sel().prepareTablesAfterLoad(doc()), 1);
  EXPECT_EQ(t->getRowCount(), 3);
  const int32_t h = t->firstCell()->getHeight();
  EXPECT_LT(h, 2000);  // fitted to one line of text
  for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext)
    EXPECT_EQ(r->m_pFirstCell->getHeight(), h);
  EXPECT_EQ(table->m_rect.bottom - table->m_rect.top, 3 * h);
  EXPECT_TRUE(sel().cellsToRefit().empty());
  EXPECT_EQ(sel().prepareTablesAfterLoad(doc()), 0);  // already prepared
}

// Documents whose importer placed the pages (type 20) keep the heights
// of cells whose text found a place; past 500 such cells the document is
// marked as holding very large tables.
TEST_F(KwpTableRefitTest, ImporterPlacedTablesRefitOnlyUnplacedCells) {
  doc()->m_nDocType = 20;
  KwpTable* placed = cells(3, 2000, "a");
  EXPECT_EQ(sel().prepareTablesAfterLoad(doc()), 1);
  for (KwpRow* r = placed->m_pFirstRow; r != nullptr; r = r->m_pNext)
    EXPECT_EQ(r->m_pFirstCell->getHeight(), 2000);
  EXPECT_EQ(doc()->m_docOptions & KwpDoc::kOptionLargeTables, 0);
  // Cells too low for their first line are measured again.
  KwpTable* low = cells(1, 10, "a");
  EXPECT_EQ(sel().prepareTablesAfterLoad(doc()), 1);
  EXPECT_GT(low->firstCell()->getHeight(), 10);

  struct Case {
    int32_t rows;
    bool large;
  };
  for (const Case& c : {Case{250, false}, Case{251, true}}) {
    doc()->m_docOptions = 0;
    cells(c.rows, 300, "a");
    EXPECT_EQ(sel().prepareTablesAfterLoad(doc()), 1);
    EXPECT_EQ((doc()->m_docOptions & KwpDoc::kOptionLargeTables) != 0, c.large) << c.rows;
  }
  // Other documents fit every cell to its text.
  doc()->m_nDocType = 0;
  KwpTable* fitted = cells(2, 2000, "a");
  EXPECT_EQ(sel().prepareTablesAfterLoad(doc()), 1);
  EXPECT_LT(fitted->firstCell()->getHeight(), 2000);
}

// The walk of a loaded table stops at the cell that takes the refit list
// past 400 cells, not at the end of that cell's row: the cell after it is
// neither laid out nor measured.
TEST_F(KwpTableRefitTest, ThePreparationOfALoadedTableStopsAtTheCellPastTheLimit) {
  KwpTable* t = cells(250, 2000, "a");
  // Row 200's second cell (the 402nd) holds more text than its height.
  KwpFrame* late = t->getRowAt(200)->getCellAt(1)->m_pFrame;
  for (int i = 0; i < 12; ++i) paragraph(late, u"a line of its own");
  ASSERT_GT(KwpTable::cellContentHeight(doc(), late, false), 2000);
  EXPECT_EQ(sel().prepareTablesAfterLoad(doc()), 1);
  EXPECT_LT(t->getRowAt(199)->getCellAt(0)->getHeight(), 2000);  // listed: fitted
  // Its row keeps 2000: the 401st cell cannot give back what the 402nd
  // needs, and the 402nd was never measured to grow it.
  EXPECT_EQ(t->getRowAt(200)->getCellAt(1)->getHeight(), 2000);
  EXPECT_EQ(t->getRowAt(201)->getCellAt(0)->getHeight(), 2000);  // not reached
}

// A table that may split, anchored in a text box: after its cells are
// refitted, the box's text is laid out again round the table's new height.
TEST_F(KwpTableRefitTest, ATextBoxHoldingARefittedTableIsLaidOutAgain) {
  KwpTable* t = cells(1, 2000, "a");
  table->m_nFlags1 = static_cast<uint8_t>(table->m_nFlags1 | 0x01);
  KwpFrame* box = floating(kKwpFrameTextBox, KrRect(1440, 0, 9440, 6000));
  KwpLine* l = line(box, {anchor(table), text('x')});
  table->m_pAnchorLine = l;
  KwpLineState::setPending(l, true);
  KwpLineState::setLaidOut(l, false);
  l->m_nTop = kKwpLineUnplaced;
  ASSERT_NE(t->firstCell(), nullptr);
  sel().refitEnclosingCells(doc(), table);
  EXPECT_NE(l->m_nTop, kKwpLineUnplaced);
}

// The first note reference of the rows that moved, in text order: what a
// split hands to the note placement.
TEST_F(KwpTableRefitTest, TheFirstNoteReferenceOfMovedRows) {
  KwpTable* t = cells(3, 300, "a");
  KwpCell* second = t->getRowAt(1)->getCellAt(1);
  KwpCell* third = t->getRowAt(2)->getCellAt(0);
  line(third->m_pFrame, {text('x'), noteRef(7, 1)});
  line(second->m_pFrame, {text('y'), noteRef(4, 2), noteRef(5, 1)});
  KwpTableCode code;
  EXPECT_EQ(code.firstNoteMark(table, 1), -1);
  EXPECT_EQ(code.firstNoteMark(table, 2), 5);  // flags 2 is no note reference
  EXPECT_EQ(code.firstNoteMark(table, 3), 5);
  EXPECT_EQ(code.firstNoteMark(nullptr, 3), -1);
}

TEST_F(KwpTableRefitTest, UnplacedCellsOfAnAnchoredTableAreRefitted) {
  KwpTable* t = cells(2, 2000, "a");
  table->m_nFlags1 = static_cast<uint8_t>(table->m_nFlags1 | 0x01);
  KwpLine* anchorLine = line(body(), {anchor(table)});
  KwpLine* plain = line(body(), {text('x')});
  forEachCell([](KwpCell* c) { KwpFrame::lastLine(c->m_pFrame)->m_nTop = kKwpLineUnplaced; });
  EXPECT_EQ(KwpTable::refitUnplacedCells(doc(), plain), 0);
  EXPECT_EQ(KwpTable::refitUnplacedCells(doc(), anchorLine), 1);
  EXPECT_LT(t->firstCell()->getHeight(), 2000);
  // Now every last line is placed: nothing to do.
  EXPECT_EQ(KwpTable::refitUnplacedCells(doc(), anchorLine), 0);
  // Rows that may not grow are left alone.
  forEachCell([](KwpCell* c) { KwpFrame::lastLine(c->m_pFrame)->m_nTop = kKwpLineUnplaced; });
  t->m_nFlags |= 0x08;
  EXPECT_EQ(KwpTable::refitUnplacedCells(doc(), anchorLine), 0);
}

}  // namespace

namespace {

TEST_F(KwpTableRefitTest, RelayingOutCellsRefitsWholeCellsAndLastPieces) {
  KwpTable* t = cells(2, 2000, "a");
  std::vector<KwpCell*> list;
  forEachCell([&](KwpCell* c) { list.push_back(c); });
  // Without refit the text is laid out, the heights stay.
  KwpTable::relayoutCells(doc(), list, false);
  EXPECT_EQ(t->firstCell()->getHeight(), 2000);
  EXPECT_NE(KwpFrame::firstLine(t->firstCell()->m_pFrame)->m_nTop, kKwpLineUnplaced);
  // A first piece alone is only laid out.
  t->firstCell()->m_nPieceState = 1;
  KwpTable::relayoutCells(doc(), {t->firstCell()}, true);
  EXPECT_EQ(t->firstCell()->getHeight(), 2000);
  t->firstCell()->m_nPieceState = 0;
  // Whole cells are fitted to their text.
  KwpTable::relayoutCells(doc(), list, true);
  EXPECT_LT(t->firstCell()->getHeight(), 2000);
  EXPECT_EQ(table->m_rect.bottom - table->m_rect.top, 2 * t->firstCell()->getHeight());
}

}  // namespace

namespace {

TEST_F(KwpTableRefitTest, ARedrawBeyondThePageRepaintsEverything) {
  KwpTable* t = cells(2, 300, "a");
  doc()->m_nViewKind = 1;
  doc()->m_view.resX = doc()->m_view.resY = 20;  // the page fits the 800 x 600 screen
  struct Case {
    int32_t top;  // of the table frame, on the page
    bool whole;
  } cases[] = {{3000, false}, {0, true}, {page()->getHeight() - 400, true}};
  for (const Case& c : cases) {
    KwpTable::moveTableFrame(nullptr, table, 0, c.top - table->m_rect.top);
    table->m_rect.offset(0, c.top - table->m_rect.top);
    doc()->m_state[2] = static_cast<uint8_t>(doc()->m_state[2] & ~0x02);
    doc()->m_dirty = KrRect();
    t->m_outerRect = KrRect(0, 0, 0, 0);
    KwpTable::redraw(doc(), t);
    ASSERT_TRUE(doc()->isDirtyValid()) << c.top;
    EXPECT_EQ(doc()->m_dirty == doc()->getVisibleRect(), c.whole)
        << c.top << ": " << doc()->m_dirty.left << "," << doc()->m_dirty.top << ","
        << doc()->m_dirty.right << "," << doc()->m_dirty.bottom;
    // The extent is reset to the frame grown by 240.
    EXPECT_EQ(t->m_outerRect.top, table->m_rect.top - 240);
  }
}

}  // namespace


namespace {

// Layout keeps a line's position at its baseline: a cell of one line is as
// tall as that line's box (and its spacing), not a line taller.
TEST_F(KwpTableRefitTest, ACellOfOneLineIsNotGivenASecondLine) {
  KwpTable* t = cells(1, 300, "a");
  KwpCell* c = t->firstCell();
  const int32_t one = KwpTable::cellContentHeight(doc(), c->m_pFrame, true);
  KwpLine* first = KwpFrame::firstLine(c->m_pFrame);
  ASSERT_GT(first->m_nExtentA, 0);
  EXPECT_LT(one, 2 * first->m_nExtentA);
  paragraph(c->m_pFrame, u"b");
  const int32_t two = KwpTable::cellContentHeight(doc(), c->m_pFrame, true);
  KwpLine* second = KwpFrame::lastLine(c->m_pFrame);
  EXPECT_EQ(two - one, second->m_nTop - first->m_nTop);
  // Refitted, the row keeps both lines placed.
  EXPECT_TRUE(sel().refitCell(c, false));
  EXPECT_EQ(c->getHeight(), two);
  EXPECT_NE(second->m_nTop, kKwpLineUnplaced);
}

}  // namespace

namespace {

// Cutting a row at a page foot whose cells hold text not laid out yet (as
// an importer leaves it: every line at its cell's top, without height).
class KwpTableCutTest : public KwpTableRefitTest {
 protected:
  // One row of two cells `height` tall at y = 1000, the first holding four
  // paragraphs laid out, and a row below; the bottoms of the first cell's
  // lines, in frame units.
  KwpTable* fourLines(int32_t height, std::vector<int32_t>* bottoms) {
    table = floating(kKwpFrameTable, KrRect(1440, 1000, 5440, 1000 + height), false);
    KwpFillTable(doc(), table, page(),
                 {{{1440, 1000, 3440, 1000 + height}, {3440, 1000, 5440, 1000 + height}},
                  {{1440, 1000 + height, 5440, 1500 + height}}});
    KwpTable* t = table->table();
    KwpFrame* f = t->firstCell()->m_pFrame;
    for (const char16_t* s : {u"one", u"two", u"three", u"four"}) paragraph(f, s);
    paragraph(t->getRowAt(0)->getCellAt(1)->m_pFrame, u"b");
    paragraph(t->getRowAt(1)->getCellAt(0)->m_pFrame, u"c");
    forEachCell([&](KwpCell* c) { KwpLayout::relayoutLinkedFrames(doc(), c->m_pFrame, false); });
    for (KwpLine* l : linesOf(t->firstCell())) bottoms->push_back(KwpLayout::getLineBottom(f, l));
    return t;
  }
  // fourLines, its first cell and that cell's frame and bottom inset kept.
  void fourLinesKept(int32_t height) {
    t = fourLines(height, &bottoms);
    ASSERT_EQ(bottoms.size(), 4u);
    a = t->firstCell();
    f = a->m_pFrame;
    inset = f->m_textInsets[3];
  }
  std::vector<int32_t> bottoms;
  KwpTable* t = nullptr;
  KwpCell* a = nullptr;
  KwpFrame* f = nullptr;
  int32_t inset = 0;

  static std::vector<KwpLine*> linesOf(KwpCell* c) {
    std::vector<KwpLine*> out;
    KwpLinkedText* text = c->m_pFrame->linkedText();
    for (KwpLine* l = text->first(); l != nullptr; l = text->nextInList(l)) out.push_back(l);
    return out;
  }
  static void forgetLayout(KwpCell* c) {
    for (KwpLine* l : linesOf(c)) {
      KwpLineState::setPending(l, true);
      KwpLineState::setLaidOut(l, false);
      l->m_nTop = 0;
      l->m_nExtentA = l->m_nExtentB = 0;
    }
  }
};

// Taken for lines that fit wherever they end, the lines stayed in the upper
// piece, and the one laid out across the cut there later was cut in half
// at the page foot.
TEST_F(KwpTableCutTest, ALineNotLaidOutYetGoesWhollyToThePieceItFallsIn) {
  ASSERT_NO_FATAL_FAILURE(fourLinesKept(3000));
  // The page foot falls inside the third line.
  const int32_t foot = 1000 + (bottoms[1] + bottoms[2]) / 2 + inset;
  forgetLayout(a);
  int32_t y = foot;
  KwpTable::findBreakPosition(t, doc(), &y, 1000, false);
  EXPECT_EQ(y, 1000 + bottoms[1] + inset) << "below the second line";
  EXPECT_EQ(a->getHeight(), 3000);
  // The cut itself, at the foot: the third line begins above it and goes
  // wholly to the lower piece.
  forgetLayout(a);
  ASSERT_EQ(t->cutRows(doc(), foot), 1);
  ASSERT_EQ(linesOf(a).size(), 2u);
  for (KwpLine* l : linesOf(a))
    EXPECT_LE(a->getTop() + KwpLayout::getLineBottom(a->m_pFrame, l) + inset, foot);
  KwpCell* lower = t->getRowAt(1)->getCellAt(0);
  EXPECT_EQ(lower->m_nPieceState, 3);
  EXPECT_EQ(linesOf(lower).size(), 2u);
}

// Pieces joined again: the lines of the lower piece stood below the whole
// upper piece, the slack it kept under its lines and all, a gap inside the
// text that the next cut took along.
TEST_F(KwpTableCutTest, JoinedPiecesCloseUpTheirLines) {
  ASSERT_NO_FATAL_FAILURE(fourLinesKept(3000));
  std::vector<int32_t> tops;
  for (KwpLine* l : linesOf(a)) tops.push_back(l->m_nTop);
  // Cut well below the second line: the upper piece keeps slack under it.
  ASSERT_EQ(t->cutRows(doc(), 1000 + bottoms[1] + inset + 200), 1);
  ASSERT_EQ(linesOf(a).size(), 2u);
  EXPECT_EQ(t->joinPieces(doc()), 2);
  EXPECT_EQ(a->m_nPieceState, 0);
  std::vector<int32_t> after;
  for (KwpLine* l : linesOf(a)) after.push_back(l->m_nTop);
  EXPECT_EQ(after, tops);
}

// A line that begins above the cut goes wholly to the lower piece, which
// got only the height below the cut: the lower piece ran its last line past
// its bottom into the row below instead of growing its row.
TEST_F(KwpTableCutTest, ALowerPieceGrowsToTheLinesItTook) {
  ASSERT_NO_FATAL_FAILURE(fourLinesKept(3000));
  // The row as high as the first cell's text, the row below right under it.
  const int32_t h = KwpLayout::getFrameContentHeight(f);
  ASSERT_GE(h, bottoms[3]);
  ASSERT_LT(h, 3000);
  for (KwpCell* c = t->m_pFirstRow->m_pFirstCell; c != nullptr; c = c->m_pNext) c->setBottom(1000 + h);
  KwpTable::moveCells(nullptr, t->getRowAt(1), 0, h - 3000);
  // The cut falls inside the third line.
  const int32_t y = 1000 + bottoms[1] + inset + (bottoms[2] - bottoms[1]) / 2;
  ASSERT_EQ(t->cutRows(doc(), y), 1);
  ASSERT_EQ(t->getRowCount(), 3);
  ASSERT_EQ(linesOf(a).size(), 2u);
  KwpCell* lower = t->getRowAt(1)->getCellAt(0);
  std::vector<KwpLine*> took = linesOf(lower);
  ASSERT_EQ(took.size(), 2u);
  EXPECT_GT(lower->getHeight(), 1000 + h - y);
  EXPECT_LE(lower->getTop() + KwpLayout::getLineBottom(lower->m_pFrame, took[1]) + inset,
            lower->getBottom());
  // The whole new row grew, and the row below moved down with it.
  EXPECT_EQ(t->getRowAt(1)->getCellAt(1)->getBottom(), lower->getBottom());
  EXPECT_EQ(t->getRowAt(2)->getCellAt(0)->getTop(), lower->getBottom());
}

// Centred text stood where the whole cell had centred it: the break search
// and the cut measured it there, found no line above the page foot and sent
// all of it on, leaving the upper piece empty.
TEST_F(KwpTableCutTest, CentredTextIsCutAmongItsLinesFromTheTop) {
  ASSERT_NO_FATAL_FAILURE(fourLinesKept(3000));
  f->m_nFlags0 = static_cast<uint8_t>(f->m_nFlags0 | 0x04);  // centred
  ASSERT_EQ(KwpLayout::alignFrameText(doc(), f, true), 1);
  // The page foot falls inside the third line counted from the top.
  const int32_t foot = 1000 + (bottoms[1] + bottoms[2]) / 2 + inset;
  int32_t y = foot;
  KwpTable::findBreakPosition(t, doc(), &y, 1000, false);
  EXPECT_EQ(y, 1000 + bottoms[1] + inset) << "below the second line";
  ASSERT_EQ(t->cutRows(doc(), foot), 1);
  std::vector<KwpLine*> kept = linesOf(a);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(linesOf(t->getRowAt(1)->getCellAt(0)).size(), 2u);
  // The two lines are centred again in the upper piece's height.
  const int32_t mt = f->m_textInsets[1];
  const int32_t first = kept[0]->m_nTop - kept[0]->m_nExtentA;
  const int32_t content = KwpLayout::getLineBottom(f, kept[1]) - first;
  const int32_t room = a->getHeight() - mt - inset;
  EXPECT_GT(room, content);
  EXPECT_NEAR(first - mt, (room - content) / 2, 1);
}

}  // namespace
