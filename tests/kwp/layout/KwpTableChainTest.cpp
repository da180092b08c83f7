// The part chain of a split table as the text holds it: neighbouring parts
// found through consecutive anchors, parts removed with their anchors,
// chains joined back into one part (for a new pagination and for an edit),
// the pull-back test, the repeated header's room on later pages and the
// room the pages give a table.
#include <gtest/gtest.h>

#include <vector>

#include "KwpFrameFixture.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/layout/KwpContinuedTables.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpNotes.h"
#include "kwp/model/styles/KwpNoteSettings.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/model/text/KwpLineState.h"
#include "tests/kwp/KwpTableBuild.h"

namespace {

class KwpTableChainTest : public KwpFrameTest {
 protected:
  void SetUp() override {
    KwpFrameTest::SetUp();
    KwpTableCode::install(nullptr);  // the model's own table code
  }

  // An inline table part of one row of two cells `height` tall, with the
  // table id.
  KwpFrame* part(int32_t id, int32_t top = 0, int32_t height = 500) {
    KwpFrame* f = floating(kKwpFrameTable, KrRect(1440, top, 9440, top + height), true);
    KwpFillTable(doc(), f, page(),
                 {{{1440, top, 5440, top + height}, {5440, top, 9440, top + height}}});
    f->table()->m_nTableId = id;
    return f;
  }
  static void link(std::initializer_list<KwpFrame*> frames) {
    KwpTable* prev = nullptr;
    for (KwpFrame* f : frames) {
      KwpTable* t = f->table();
      t->m_pPrevPart = prev;
      if (prev != nullptr) prev->m_pNextPart = t;
      prev = t;
    }
  }
  KwpChar gone() { return {charProps(200, kKwpCharObject), 31000}; }

  // An inline table of `rows` rows of two cells, anchored alone in a line
  // after two paragraphs.
  KwpFrame* longTable(int32_t rows, int32_t height) {
    paragraph("text");
    paragraph("text");
    KwpFrame* t = floating(kKwpFrameTable, KrRect(1440, 0, 9440, rows * height), true);
    std::vector<std::vector<KrRect>> cells;
    for (int32_t r = 0; r < rows; ++r) {
      cells.push_back(
          {{1440, r * height, 5440, (r + 1) * height}, {5440, r * height, 9440, (r + 1) * height}});
    }
    KwpFillTable(doc(), t, page(), cells);
    KwpLine* l = line(body(), {anchor(t)});
    KwpLineState::setPending(l, true);
    l->m_nTop = kKwpLineUnplaced;
    paragraph("after");
    return t;
  }
  static std::vector<KwpTable*> chain(KwpFrame* f) { return KwpPartsFrom(f); }
  // The lines of the body text over all pages.
  int32_t bodyLines() {
    int32_t n = 0;
    for (KwpLine* x = body()->linkedText()->first(); x != nullptr && n < 100000;
         x = x->nextInFlow())
      ++n;
    return n;
  }
  void relayoutAll() {
    for (KwpLine* x = body()->linkedText()->first(); x != nullptr; x = x->nextInFlow())
      KwpLineState::setPending(x, true);
    layoutAll(body());
  }
};

// A new part takes the table's id, header rows, placement bits and writing
// direction, and follows its part in the chain.
TEST_F(KwpTableChainTest, ANewPartContinuesItsTable) {
  KwpFrame* f = part(0);
  f->m_nVertical = 1;
  f->table()->m_nHeaderRow = 2;
  KwpFrame* next = f->table()->createNextPart(doc(), page());
  ASSERT_NE(next, nullptr);
  doc()->m_floatFrames.insertByOrder(next, kKwpOrderAppend);
  KwpTable* t = next->table();
  ASSERT_NE(t, nullptr);
  EXPECT_GT(f->table()->m_nTableId, 0);  // a table splitting first gets its id
  EXPECT_EQ(t->m_nTableId, f->table()->m_nTableId);
  EXPECT_EQ(t->m_nHeaderRow, 2);
  EXPECT_EQ(t->m_pPrevPart, f->table());
  EXPECT_EQ(f->table()->m_pNextPart, t);
  EXPECT_EQ(next->m_nVertical, 1);
  EXPECT_EQ(next->m_nDirection2, 2);
  EXPECT_EQ(next->m_nFlags1 & 0x03, f->m_nFlags1 & 0x03);
  EXPECT_EQ(next->m_rect.bottom, next->m_rect.top);
  EXPECT_EQ(t->m_pFirstRow, nullptr);
  EXPECT_EQ(KwpTable().createNextPart(nullptr, page()), nullptr);
}

// A new part given a rectangle keeps it, moved onto the page and never
// turned inside out.
TEST_F(KwpTableChainTest, ANewPartTakesItsRectangleOnThePage) {
  struct Case {
    KrRect in;
    KrRect out;
  } cases[] = {
      {{100, 200, 900, 200}, {100, 200, 900, 200}},
      {{-300, 200, 700, 400}, {0, 200, 1000, 400}},
      {{100, -50, 900, 150}, {100, 0, 900, 200}},
      {{900, 400, 100, 200}, {900, 400, 900, 400}},
      {{-10, -10, -20, -20}, {0, 0, 0, 0}},
      {{INT32_MIN, 0, INT32_MAX, 10}, {0, 0, INT32_MAX, 10}},
  };
  KwpFrame* f = part(3);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.in.left << "," << k.in.top << "," << k.in.right << ","
                                    << k.in.bottom);
    KwpFrame* next = f->table()->createNextPart(doc(), page(), &k.in);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->m_rect.left, k.out.left);
    EXPECT_EQ(next->m_rect.top, k.out.top);
    EXPECT_EQ(next->m_rect.right, k.out.right);
    EXPECT_EQ(next->m_rect.bottom, k.out.bottom);
    EXPECT_EQ(next->table()->m_nTableId, 3);
    delete next;  // leaves the chain with its table
    EXPECT_EQ(f->table()->m_pNextPart, nullptr);
  }
}

// A new part's anchor starts the line after its part's anchor, taking the
// rest of that line; the part flows with the text among the document's
// frames.
TEST_F(KwpTableChainTest, ANewPartIsAnchoredInTheNextLine) {
  KwpFrame* f = part(4);
  KwpLine* l = line(body(), {text('a'), anchor(f), text('b'), text('c')});
  KwpFrame* nf = f->table()->createNextPart(doc(), page());
  ASSERT_NE(nf, nullptr);
  nf->m_nFlags1 = static_cast<uint8_t>(nf->m_nFlags1 & ~0x03);
  KwpLine* after = KwpTable::insertPartAnchor(doc(), nf, l, 1);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(body()->linkedText()->nextInList(l), after);
  ASSERT_EQ(l->getCount(), 2);
  ASSERT_EQ(after->getCount(), 3);
  EXPECT_EQ(after->getAt(0)->getKind(), kKwpCharObject);
  EXPECT_EQ(after->getAt(0)->code, nf->m_nId);
  EXPECT_EQ(after->getAt(1)->code, 'b');
  EXPECT_EQ(after->getAt(2)->code, 'c');
  EXPECT_EQ(nf->m_nFlags1 & 0x03, 1);
  EXPECT_EQ(nf->m_pAnchorLine, after);
  EXPECT_EQ(nf->m_nAnchorIndex, 0);
  EXPECT_EQ(doc()->findFrameById(nf->m_nId), nf);
  EXPECT_EQ(f->table()->nextPart(doc()), nf->table());

  // No anchor at the index: nothing changes and the frame stays the caller's.
  KwpFrame* loose = nf->table()->createNextPart(doc(), page());
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(KwpTable::insertPartAnchor(doc(), loose, after, 7), nullptr);
  EXPECT_EQ(KwpTable::insertPartAnchor(doc(), nullptr, after, 0), nullptr);
  EXPECT_EQ(after->getCount(), 3);
  EXPECT_EQ(doc()->findFrameById(loose->m_nId), nullptr);
  delete loose;
}

// The pieces of a moved row join their earlier pieces; the joined ones
// leave the row.
TEST_F(KwpTableChainTest, MovedPiecesMergeWithTheirEarlierPieces) {
  KwpFrame* t = longTable(1, 40000);  // one row three pages tall, at least
  for (KwpCell* c = t->table()->firstCell(); c != nullptr; c = c->m_pNext) c->m_nSpecHeight = 40000;
  layoutAll(body());
  std::vector<KwpTable*> parts = chain(t);
  ASSERT_GE(parts.size(), 3u);
  KwpRow* middle = parts[1]->m_pFirstRow;
  ASSERT_NE(middle, nullptr);
  std::vector<KwpCell*> masters;
  std::vector<int32_t> heights;
  int32_t added = 0;
  for (KwpCell* c = middle->m_pFirstCell; c != nullptr; c = c->m_pNext) {
    ASSERT_EQ(c->m_nPieceState, 2);
    masters.push_back(c->findMasterPiece());
    heights.push_back(masters.back()->getHeight());
    added = c->getHeight();
  }
  ASSERT_EQ(masters.size(), 2u);

  // Nothing to merge: no row, or a row of whole cells.
  EXPECT_EQ(KwpTable::mergeMovedPieces(doc(), nullptr, nullptr), 0);
  EXPECT_EQ(KwpTable::mergeMovedPieces(nullptr, middle, nullptr), 0);
  EXPECT_EQ(KwpTable::mergeMovedPieces(doc(), part(9)->table()->m_pFirstRow, nullptr), 0);

  std::vector<KwpCell*> merged;
  EXPECT_EQ(KwpTable::mergeMovedPieces(doc(), middle, &merged), 2);
  EXPECT_EQ(merged, masters);
  EXPECT_EQ(middle->m_pFirstCell, nullptr);
  for (size_t i = 0; i < masters.size(); ++i) {
    EXPECT_EQ(masters[i]->m_nPieceState, 1);  // a middle piece joined: still a first piece
    EXPECT_EQ(masters[i]->getHeight(), heights[i] + added);
  }
}

TEST_F(KwpTableChainTest, NeighbouringPartsAreReadFromTheAnchors) {
  KwpFrame* f1 = part(7);
  KwpFrame* f2 = part(7);
  KwpFrame* f3 = part(7);
  KwpFrame* other = part(8);
  KwpLine* l1 = line(body(), {text('a'), anchor(f1)});
  KwpLine* l2 = line(body(), {gone(), anchor(f2)});
  line(body(), {anchor(f3), text('b'), anchor(other)});
  KwpTable* p1 = f1->table();
  KwpTable* p2 = f2->table();
  KwpTable* p3 = f3->table();

  struct Case {
    KwpTable* from;
    bool forward;
    KwpTable* expected;
  } cases[] = {
      {p1, true, p2},                             // the anchor of a frame that is gone is passed
      {p2, true, p3},                             // into the next line
      {p3, true, nullptr},                        // an ordinary character ends the search
      {p3, false, p2},     {p1, false, nullptr},  // text before the first part
  };
  for (const Case& c : cases) {
    KwpTable* got = c.forward ? c.from->nextPart(doc()) : c.from->prevPart(doc());
    EXPECT_EQ(got, c.expected) << (c.forward ? "next" : "prev");
  }
  // Going back from the second part passes the lost anchor and drops it.
  EXPECT_EQ(l2->getCount(), 2);
  EXPECT_EQ(p2->prevPart(doc()), p1);
  EXPECT_EQ(l2->getCount(), 1);
  EXPECT_EQ(f1->m_pAnchorLine, l1);
  EXPECT_EQ(f1->m_nAnchorIndex, 1);

  // Another table's part is no neighbour; a part that does not flow has
  // none.
  line(body(), {anchor(other)});
  EXPECT_EQ(other->table()->prevPart(doc()), nullptr);
  f1->m_nFlags1 = static_cast<uint8_t>(f1->m_nFlags1 & ~0x03);
  EXPECT_EQ(p1->nextPart(doc()), nullptr);
}

// The selection's neighbouring part looks at the one character next to the
// part's anchor in the text: a part of the same table there, or nothing;
// the anchor of a frame that is gone or of another table ends it, and
// nothing is taken out of the text.
TEST_F(KwpTableChainTest, TheSelectionsNeighbourIsTheCharacterNextToTheAnchor) {
  KwpFrame* f1 = part(7);
  KwpFrame* f2 = part(7);
  KwpFrame* f3 = part(7);
  KwpFrame* f4 = part(7);
  KwpFrame* other = part(8);
  KwpLine* l1 = line(body(), {text('a'), anchor(f1)});
  KwpLine* l2 = line(body(), {anchor(f2), anchor(f3)});
  KwpLine* l3 = line(body(), {gone(), anchor(f4), anchor(other)});
  KwpTable* p1 = f1->table();
  KwpTable* p2 = f2->table();
  KwpTable* p3 = f3->table();
  KwpTable* p4 = f4->table();
  doc()->m_tableSel.setView(&doc()->m_view);
  const KwpTableSelection& sel = doc()->m_tableSel;
  ASSERT_EQ(sel.document(), doc());
  struct Case {
    KwpTable* from;
    bool previous;
    KwpTable* expected;
  } cases[] = {
      {p1, false, p2},       // into the next line
      {p2, false, p3},       {p3, true, p2},
      {p2, true, p1},        // back into the line before
      {p1, true, nullptr},   // an ordinary character
      {p3, false, nullptr},  // the anchor of a frame that is gone
      {p4, true, nullptr},   {p4, false, nullptr},  // another table's part
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.previous ? sel.prevPart(c.from) : sel.nextPart(c.from), c.expected);
  }
  EXPECT_EQ(l3->getCount(), 3) << "the lost anchor stays";
  EXPECT_EQ(l1->getCount(), 2);
  EXPECT_EQ(l2->getCount(), 2);
  // A part that does not flow with the text has no neighbour.
  f1->m_nFlags1 = static_cast<uint8_t>(f1->m_nFlags1 & ~0x03);
  EXPECT_EQ(sel.nextPart(p1), nullptr);
  EXPECT_EQ(sel.adjacentPart(nullptr, false), nullptr);
}

TEST_F(KwpTableChainTest, RemovingAPartTakesItsAnchorAndEmptiedLine) {
  KwpFrame* f1 = part(5);
  KwpFrame* f2 = part(5);
  KwpFrame* f3 = part(5);
  link({f1, f2, f3});
  KwpLine* l1 = line(body(), {text('a'), anchor(f1)});
  KwpLine* l2 = line(body(), {anchor(f2)});
  KwpLine* l3 = line(body(), {anchor(f3), text('b')});
  const int32_t id2 = f2->m_nId;
  KwpTableSelection& sel = doc()->m_tableSel;
  sel.selectTable(f2->table());
  sel.addToRefit(f2->table()->firstCell());
  KwpCaret& caret = doc()->m_caret;
  caret.caretLine = l2;
  caret.caretOffset = 1;

  EXPECT_EQ(KwpTable::removePart(doc(), l1, false), 0);  // holds more than the anchor
  const int32_t before = bodyLines();
  ASSERT_EQ(KwpTable::removePart(doc(), l2, false), 1);
  EXPECT_EQ(bodyLines(), before - 1);
  EXPECT_EQ(doc()->findFrameById(id2), nullptr);
  EXPECT_EQ(f1->table()->m_pNextPart, f3->table());
  EXPECT_EQ(sel.currentTable(), f1->table());
  EXPECT_TRUE(sel.cellsToRefit().empty());
  EXPECT_EQ(caret.caretLine, l1);  // to the end of the line before
  EXPECT_EQ(caret.caretOffset, 2);

  // By index (a stale index is searched for); the caret past it follows.
  caret.caretLine = l3;
  caret.caretOffset = 2;
  const int32_t id3 = f3->m_nId;
  ASSERT_EQ(KwpTable::removePartAnchor(doc(), f3->table(), l3, 1, false), 1);
  EXPECT_EQ(l3->getCount(), 1);
  EXPECT_EQ(caret.caretOffset, 1);
  EXPECT_EQ(doc()->findFrameById(id3), nullptr);
  EXPECT_EQ(f1->table()->m_pNextPart, nullptr);
}

TEST_F(KwpTableChainTest, FirstTextLineOfAPieceChain) {
  KwpFrame* f1 = part(3);
  KwpFrame* f2 = part(3, 500);
  link({f1, f2});
  KwpCell* first = f1->table()->firstCell();
  KwpCell* last = f2->table()->firstCell();
  first->m_nPieceState = 1;
  last->m_nPieceState = 3;
  first->m_pFrame->m_nPieceLink = first->m_pFrame->m_nId;
  last->m_pFrame->m_nPieceLink = first->m_pFrame->m_nId;
  EXPECT_EQ(last->firstTextLine(), nullptr);
  KwpLine* l = line(last->m_pFrame, {text('x')});
  EXPECT_EQ(first->firstTextLine(), l);  // the first piece has no lines
  EXPECT_EQ(last->firstTextLine(), l);
  KwpCell* whole = f1->table()->getRowAt(0)->getCellAt(1);
  KwpLine* own = line(whole->m_pFrame, {text('y')});
  EXPECT_EQ(whole->firstTextLine(), own);
}

TEST_F(KwpTableChainTest, AContinuedTableIsTheSameTablesNextAnchor) {
  KwpFrame* f1 = part(9);
  KwpFrame* f2 = part(9);
  KwpFrame* other = part(4);
  KwpLine* l1 = line(body(), {anchor(f1)});
  line(body(), {anchor(f2)});
  KwpLine* l3 = line(body(), {anchor(other)});
  EXPECT_EQ(KwpLayout::findContinuedTable(doc(), f1, l1), f2);
  EXPECT_EQ(KwpLayout::findContinuedTable(doc(), f2, l1->nextInFlow()), nullptr);
  EXPECT_EQ(KwpLayout::findContinuedTable(doc(), f1, l3), nullptr);  // no line after
  KwpRow* r = f2->table()->m_pFirstRow;
  KwpTable::removeRow(f2->table(), r);
  delete r;
  EXPECT_EQ(KwpLayout::findContinuedTable(doc(), f1, l1), nullptr);  // a part without rows
}

// The parts of a table continued across lines are one object to the
// user: they leave the object selection, an inline table of its own stays.
TEST_F(KwpTableChainTest, PartsOfAContinuedTableLeaveTheObjectSelection) {
  KwpFrame* f1 = part(9);
  KwpFrame* f2 = part(9);
  KwpFrame* alone = part(4);
  KwpFrame* box = floating(kKwpFrameTextBox, KrRect(1440, 9000, 3000, 9500));
  line(body(), {text('a'), anchor(f1)});
  line(body(), {anchor(f2), text('b')});
  line(body(), {text('c'), anchor(alone), text('d')});
  struct Case {
    const char* name;
    std::vector<KwpFrame*> selected;
    int32_t answer;
    std::vector<KwpFrame*> left;
    uint8_t caretMode;  // from object selection (4)
  };
  const Case cases[] = {
      {"a table of its own and a box stay", {alone, box}, 0, {alone, box}, kKwpCaretObjects},
      {"the part the next line continues goes", {f1, alone, box}, 1, {alone, box}, kKwpCaretNone},
      {"the part that continues the line before goes", {box, f2}, 1, {box}, kKwpCaretNone},
      {"nothing selected", {}, 0, {}, kKwpCaretObjects},
  };
  KwpObjRing& selection = doc()->m_selFrames;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    selection.clear(false);
    for (KwpFrame* f : c.selected) selection.append(f);
    doc()->m_caret.mode = kKwpCaretObjects;
    EXPECT_EQ(doc()->m_view.dropAnchoredTablesFromSelection(), c.answer);
    std::vector<KwpFrame*> left;
    for (KwpObjNode* n = selection.firstNode(); n != nullptr; n = selection.nextNode(n))
      left.push_back(n->item);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(doc()->m_caret.mode, c.caretMode);
  }
  selection.clear(false);
  doc()->m_caret.mode = kKwpCaretNone;
}

TEST_F(KwpTableChainTest, JoiningAllPartsGivesBackOneTable) {
  KwpFrame* t = longTable(300, 500);
  layoutAll(body());
  const size_t parts = chain(t).size();
  ASSERT_GT(parts, 5u);
  const int32_t pages = doc()->getPageCount();
  const int32_t lines = bodyLines();

  KwpTable::joinAllParts(doc(), body()->linkedText());
  ASSERT_EQ(chain(t).size(), 1u);
  KwpTable* table = t->table();
  EXPECT_EQ(table->getRowCount(), 300);
  EXPECT_EQ(bodyLines(), lines - static_cast<int32_t>(parts - 1));  // the anchors' lines went
  int32_t y = KwpTable::rowTop(table->m_pFirstRow);
  for (KwpRow* r = table->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    EXPECT_EQ(r->m_pTable, table);
    EXPECT_EQ(KwpTable::rowTop(r), y);
    y = KwpTable::rowBottom(r);
  }
  EXPECT_EQ(t->m_rect.bottom - t->m_rect.top, 300 * 500);
  // Paginated again, the table splits as before.
  relayoutAll();
  EXPECT_EQ(chain(t).size(), parts);
  EXPECT_EQ(doc()->getPageCount(), pages);
}

TEST_F(KwpTableChainTest, JoiningCutPiecesMakesWholeCells) {
  KwpFrame* t = longTable(1, 40000);  // one row three pages tall, at least
  for (KwpCell* c = t->table()->firstCell(); c != nullptr; c = c->m_pNext) c->m_nSpecHeight = 40000;
  layoutAll(body());
  ASSERT_GE(chain(t).size(), 3u);
  KwpTableSelection& sel = doc()->m_tableSel;
  KwpFrame* foreign = part(12345);
  EXPECT_EQ(KwpTable::joinForEdit(&sel, doc(), t->table(), foreign->table()), 0);
  EXPECT_EQ(KwpTable::joinForEdit(&sel, doc(), t->table(), t->table()), 1);
  sel.selectTable(chain(t).back());
  ASSERT_EQ(KwpTable::joinForEdit(&sel, doc(), t->table(), nullptr), 1);
  ASSERT_EQ(chain(t).size(), 1u);
  EXPECT_EQ(sel.currentTable(), t->table());
  KwpTable* table = t->table();
  ASSERT_EQ(table->getRowCount(), 1);
  EXPECT_EQ(table->getRowAt(0)->getCellCount(), 2);
  for (KwpCell* c = table->firstCell(); c != nullptr; c = c->m_pNext) {
    EXPECT_EQ(c->m_nPieceState, 0);
    EXPECT_EQ(c->getHeight(), 40000);
  }
}

// A block over a table cut by page breaks survives the join before an
// edit: the pieces the join merges leave it, its ends move onto the joined
// table.
TEST_F(KwpTableChainTest, ABlockOverCutCellsSurvivesTheJoinForAnEdit) {
  KwpFrame* t = longTable(1, 40000);  // one row three pages tall, at least
  for (KwpCell* c = t->table()->firstCell(); c != nullptr; c = c->m_pNext) c->m_nSpecHeight = 40000;
  layoutAll(body());
  std::vector<KwpTable*> parts = chain(t);
  ASSERT_GE(parts.size(), 2u);
  KwpTableSelection& sel = doc()->m_tableSel;
  sel.selectTable(parts[0]);
  ASSERT_TRUE(sel.selectWholeTable());
  ASSERT_TRUE(sel.hasBlock());
  bool pieces = false;
  for (KwpObjRing* ring : sel.rings()) {
    for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n))
      pieces = pieces || n->item->m_pCell->m_nPieceState >= 2;
  }
  ASSERT_TRUE(pieces);

  ASSERT_EQ(KwpTable::joinForEdit(&sel, doc(), parts[0], nullptr), 1);
  ASSERT_EQ(chain(t).size(), 1u);
  EXPECT_TRUE(sel.hasBlock());
  EXPECT_FALSE(sel.rings().empty());
  for (KwpObjRing* ring : sel.rings()) {
    for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
      ASSERT_NE(n->item->m_pCell, nullptr);
      EXPECT_EQ(n->item->m_pCell->getTable(), t->table());
      EXPECT_EQ(n->item->m_pCell->m_nPieceState, 0);
    }
  }
  ASSERT_NE(sel.anchorCell(), nullptr);
  ASSERT_NE(sel.focusCell(), nullptr);
  EXPECT_EQ(sel.anchorCell()->getTable(), t->table());
  EXPECT_EQ(sel.focusCell()->getTable(), t->table());
  EXPECT_EQ(sel.firstPart(), t->table());
  EXPECT_EQ(sel.lastPart(), t->table());
  sel.endBlock(true);
}

TEST_F(KwpTableChainTest, PullBackDecisions) {
  KwpFrame* f1 = part(6, 0, 500);
  KwpFrame* f2 = part(6, 2000, 500);
  link({f1, f2});
  line(body(), {anchor(f1)});
  KwpLine* l2 = line(body(), {anchor(f2)});
  (void)l2;
  KwpTable* p1 = f1->table();
  KwpTable* p2 = f2->table();
  EXPECT_EQ(KwpTable::canPullBackRow(doc(), p1, nullptr, 1000), 2);

  // A first row with text: its first line must fit in the free height.
  KwpCell* c = p2->firstCell();
  KwpLine* l = line(c->m_pFrame, {text('x')});
  l->m_nTop = 0;
  l->m_nExtentA = 300;
  l->m_nExtentB = 0;
  struct Case {
    int32_t free;
    int32_t state;
    int32_t expected;
  } cases[] = {{500, 0, 1}, {200, 0, 2}, {200, 3, 1}, {420, 0, 2}};
  // The default paragraph's 150 % spacing adds 150 to the 300 of the line:
  // with 420 free the line does not fit, although its extents alone would.
  for (const Case& k : cases) {
    c->m_nPieceState = k.state;
    EXPECT_EQ(KwpTable::canPullBackRow(doc(), p1, p2, k.free), k.expected) << k.free;
  }
  c->m_nPieceState = 0;

  // A row of fixed height referencing a footnote needs room for the note's
  // text as well (here 500 from its first line to its last).
  KwpFrame* area = onPage(page(), kKwpFrameNotes, KrRect(1440, 12000, 9440, 13000), true);
  for (int32_t top : {12000, 12300}) {
    KwpLine* n = line(area, {text('n')});
    n->m_nGroupRef = 1;
    n->m_nTop = top;
    n->m_nExtentA = 200;
    n->m_nExtentB = 0;
  }
  KwpLine* withRef = line(c->m_pFrame, {noteRef(1, KwpNotes::kFootnoteRef)});
  withRef->m_nTop = 300;
  c->m_nSpecHeight = 400;
  struct NoteCase {
    int32_t noteCount, free, expected;
  } noteCases[] = {{1, 800, 0}, {1, 900, 1}, {0, 800, 1}};
  for (const NoteCase& k : noteCases) {
    doc()->getFootnoteSettings()->noteCount = k.noteCount;
    EXPECT_EQ(KwpTable::canPullBackRow(doc(), p1, p2, k.free), k.expected)
        << "notes " << k.noteCount << " free " << k.free;
  }
  doc()->getFootnoteSettings()->noteCount = 0;
  c->m_nSpecHeight = 0;
  c->m_pFrame->linkedText()->clear();

  // Several rows, the first without text: a specified height decides.
  std::vector<std::vector<KrRect>> more = {{{1440, 2500, 9440, 3000}}};
  KwpRow* extra = new KwpRow(p2, 1);
  extra->getCellAt(0)->createFrame(doc(), page(), &more[0][0]);
  p2->lastRow()->insertAfter(extra);
  c->m_nSpecHeight = 400;
  EXPECT_EQ(KwpTable::canPullBackRow(doc(), p1, p2, 500), 1);
  EXPECT_EQ(KwpTable::canPullBackRow(doc(), p1, p2, 300), 0);
  c->m_nSpecHeight = 0;
  KwpTable::removeRow(p2, extra);
  delete extra;

  // One row of empty last pieces: the part and its anchor go, and the
  // first pieces become whole.
  for (KwpCell *a = p1->firstCell(), *b = p2->firstCell(); a != nullptr && b != nullptr;
       a = a->m_pNext, b = b->m_pNext) {
    a->m_nPieceState = 1;
    b->m_nPieceState = 3;
    a->m_pFrame->m_nPieceLink = a->m_pFrame->m_nId;
    b->m_pFrame->m_nPieceLink = a->m_pFrame->m_nId;
  }
  const int32_t lines = bodyLines();
  const int32_t id2 = f2->m_nId;
  EXPECT_EQ(KwpTable::canPullBackRow(doc(), p1, p2, 100), 3);
  EXPECT_EQ(p1->m_pNextPart, nullptr);
  EXPECT_EQ(doc()->findFrameById(id2), nullptr);
  EXPECT_EQ(bodyLines(), lines - 1);
  for (KwpCell* a = p1->firstCell(); a != nullptr; a = a->m_pNext) EXPECT_EQ(a->m_nPieceState, 0);
}

TEST_F(KwpTableChainTest, LaterPartsLeaveRoomForTheRepeatedHeader) {
  KwpFrame* t = longTable(300, 500);
  t->table()->m_nHeaderRow = 1;
  layoutAll(body());
  std::vector<KwpTable*> parts = chain(t);
  ASSERT_GT(parts.size(), 5u);
  int32_t rows = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    KwpTable* p = parts[i];
    rows += p->getRowCount();
    const int32_t offset = KwpTable::rowTop(p->m_pFirstRow) - p->m_pFrame->m_rect.top;
    EXPECT_EQ(offset, i == 0 ? 0 : 500) << i;
    EXPECT_LE(p->m_pFrame->m_rect.bottom, body()->m_rect.bottom);
  }
  EXPECT_EQ(rows, 300);
  const int32_t pages = doc()->getPageCount();
  relayoutAll();
  EXPECT_EQ(doc()->getPageCount(), pages);
  EXPECT_EQ(chain(t).size(), parts.size());

  // The room on this page and the next, less the header.
  int32_t first = 0;
  int32_t next = 0;
  ASSERT_TRUE(KwpTable::availableHeights(doc(), t->table(), &first, &next));
  KrRect area;
  page()->getBodyArea(body(), true, &area);
  EXPECT_EQ(first, area.bottom - area.top - 500);
  EXPECT_GT(next, 0);
  EXPECT_FALSE(KwpTable::availableHeights(doc(), nullptr, &first, &next));
}

TEST_F(KwpTableChainTest, CellsAcrossTheLastRowFillTheWidth) {
  KwpFrame* f = part(2);
  KwpObjRing ring;
  KwpRow* row = nullptr;
  KwpCell* c = f->table()->firstCell();
  EXPECT_TRUE(KwpTable::collectCellsAcross(f->table(), &ring, c, &row));
  EXPECT_EQ(row, f->table()->m_pFirstRow);
  EXPECT_EQ(ring.getCount(), 2);
  EXPECT_FALSE(KwpTable::collectCellsAcross(f->table(), &ring, nullptr, &row));
  ring.clear(false);
}

}  // namespace

namespace {

class KwpTableNestingTest : public KwpTableChainTest {
 protected:
  // A chain of `levels` tables, each anchored in the first cell of the one
  // before, the outermost in the body text; the innermost cell holds text.
  KwpFrame* nested(int32_t levels) {
    KwpFrame* outer = nullptr;
    KwpFrame* holder = nullptr;
    for (int32_t i = 0; i < levels; ++i) {
      KwpFrame* t = floating(kKwpFrameTable, KrRect(1440, 0, 9440, 600), true);
      KwpFillTable(doc(), t, page(), {{{1440, 0, 5440, 600}, {5440, 0, 9440, 600}}});
      if (holder == nullptr) {
        KwpLine* l = line(body(), {anchor(t)});
        KwpLineState::setPending(l, true);
        l->m_nTop = kKwpLineUnplaced;
        outer = t;
      } else {
        KwpLine* l = line(holder, {anchor(t)});
        KwpLineState::setPending(l, true);
        l->m_nTop = kKwpLineUnplaced;
      }
      holder = t->table()->firstCell()->m_pFrame;
    }
    paragraph(holder, u"innermost");
    paragraph("after");
    return outer;
  }
};

TEST_F(KwpTableNestingTest, NestedTablesLayOutAndRefitOutwards) {
  KwpFrame* outer = nested(3);
  layoutAll(body());
  EXPECT_NE(KwpFrame::lastLine(body())->m_nTop, kKwpLineUnplaced);
  // The innermost cell grows with its text; the cells holding it follow.
  KwpFrame* t = outer;
  std::vector<KwpCell*> holders;
  for (int i = 0; i < 3; ++i) {
    KwpCell* c = t->table()->firstCell();
    holders.push_back(c);
    KwpLine* l = KwpFrame::firstLine(c->m_pFrame);
    KwpFrame* inner =
        l != nullptr && l->getCount() > 0 ? doc()->findFrameById(l->getAt(0)->code) : nullptr;
    if (inner == nullptr || inner->m_nType != kKwpFrameTable) break;
    t = inner;
  }
  ASSERT_EQ(holders.size(), 3u);
  KwpCell* innermost = holders.back();
  paragraph(innermost->m_pFrame, u"more text, enough to wrap over several lines in the cell");
  const int32_t needed = KwpTable::cellContentHeight(doc(), innermost->m_pFrame, true);
  ASSERT_GT(needed, 600);
  EXPECT_TRUE(KwpTable::refitPieceChain(doc(), innermost));
  EXPECT_EQ(innermost->getHeight(), needed);
  for (int i = 0; i + 1 < 3; ++i)
    EXPECT_GE(holders[i]->getHeight(), holders[i + 1]->getHeight()) << i;
}

TEST_F(KwpTableNestingTest, ARestyledNestedTableIsFollowedByItsCell) {
  // The inner table's cell gets more text than it shows; applying a style
  // to the inner table refits its cells, and the outer cell holding it
  // grows with it.
  KwpFrame* outer = nested(2);
  layoutAll(body());
  KwpCell* holder = outer->table()->firstCell();
  KwpLine* l = KwpFrame::firstLine(holder->m_pFrame);
  ASSERT_TRUE(l != nullptr && l->getCount() > 0);
  KwpFrame* inner = doc()->findFrameById(l->getAt(0)->code);
  ASSERT_TRUE(inner != nullptr && inner->m_nType == kKwpFrameTable);
  KwpCell* innermost = inner->table()->firstCell();
  paragraph(innermost->m_pFrame, u"more text, enough to wrap over several lines in the cell");
  layoutAll(innermost->m_pFrame);
  const int32_t before = holder->getHeight();
  KwpTableSelection& sel = doc()->m_tableSel;
  ASSERT_TRUE(sel.applyTableStyleWithUndo(inner->table(), 2, false));
  EXPECT_GT(innermost->getHeight(), 600);
  EXPECT_GT(holder->getHeight(), before);
  EXPECT_GE(holder->getBottom(), inner->m_rect.bottom);
}

TEST_F(KwpTableNestingTest, SixtyFourLevelsEndWithBoundedWork) {
  KwpFrame* outer = nested(64);
  layoutAll(body());  // must end
  EXPECT_NE(KwpFrame::lastLine(body())->m_nTop, kKwpLineUnplaced);
  // Walks over the nesting stop at their depth cap.
  std::vector<KwpTextPos> marks;
  outer->table()->collectCellNoteMarks(doc(), &marks);
  EXPECT_TRUE(marks.empty());
  EXPECT_FALSE(outer->table()->containsNoteMark(doc(), 1));
  KwpTable::joinAllParts(doc(), body()->linkedText());
  int32_t depth = 0;
  for (KwpFrame* t = outer; t != nullptr && depth < 100; ++depth) {
    KwpLine* l = KwpFrame::firstLine(t->table()->firstCell()->m_pFrame);
    KwpFrame* inner = l != nullptr && l->getCount() > 0 && l->getAt(0)->getKind() == kKwpCharObject
                          ? doc()->findFrameById(l->getAt(0)->code)
                          : nullptr;
    t = inner != nullptr && inner->m_nType == kKwpFrameTable ? inner : nullptr;
  }
  EXPECT_EQ(depth, 64);
}

TEST_F(KwpTableNestingTest, MergedCellsMoveWithTheirRowsOverPages) {
  // Rows of 500; every fourth row starts a cell spanning two rows, so no
  // page break may fall between such a pair.
  paragraph("text");
  KwpFrame* t = floating(kKwpFrameTable, KrRect(1440, 0, 9440, 120 * 500), true);
  std::vector<std::vector<KrRect>> cells;
  for (int32_t r = 0; r < 120; ++r) {
    const int32_t y = r * 500;
    if (r % 4 == 0) {
      cells.push_back({{1440, y, 5440, y + 1000}, {5440, y, 9440, y + 500}});
    } else if (r % 4 == 1) {
      cells.push_back({{5440, y, 9440, y + 500}});
    } else {
      cells.push_back({{1440, y, 5440, y + 500}, {5440, y, 9440, y + 500}});
    }
  }
  KwpFillTable(doc(), t, page(), cells);
  KwpLine* l = line(body(), {anchor(t)});
  KwpLineState::setPending(l, true);
  l->m_nTop = kKwpLineUnplaced;
  paragraph("after");
  layoutAll(body());
  std::vector<KwpTable*> parts = chain(t);
  ASSERT_GT(parts.size(), 2u);
  int32_t rows = 0;
  for (KwpTable* p : parts) {
    rows += p->getRowCount();
    EXPECT_LE(p->m_pFrame->m_rect.bottom, body()->m_rect.bottom);
    // A part starts with a row that begins a pair or with the last piece of
    // a cut tall cell; the tall cells stay with their partner row.
    for (KwpRow* r = p->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext)
        EXPECT_LE(c->getBottom(), p->m_pFrame->m_rect.bottom);
    }
  }
  EXPECT_GE(rows, 120);
  const int32_t pages = doc()->getPageCount();
  relayoutAll();
  EXPECT_EQ(doc()->getPageCount(), pages);
  KwpTable::joinAllParts(doc(), body()->linkedText());
  ASSERT_EQ(chain(t).size(), 1u);
  EXPECT_EQ(t->table()->getRowCount(), 120);
  for (KwpCell* c = t->table()->firstCell(); c != nullptr; c = c->nextCell(true))
    EXPECT_EQ(c->m_nPieceState, 0);
}

TEST_F(KwpTableNestingTest, TenThousandColumnsLayOut) {
  paragraph("text");
  KwpFrame* t = floating(kKwpFrameTable, KrRect(1440, 0, 9440, 1000), true);
  std::vector<KrRect> row;
  for (int32_t c = 0; c < 10000; ++c) row.push_back({1440 + c, 0, 1441 + c, 500});
  std::vector<KrRect> second = row;
  for (KrRect& r : second) {
    r.top = 500;
    r.bottom = 1000;
  }
  KwpFillTable(doc(), t, page(), {row, second});
  KwpLine* l = line(body(), {anchor(t)});
  KwpLineState::setPending(l, true);
  l->m_nTop = kKwpLineUnplaced;
  layoutAll(body());
  int32_t rows = 0;
  int32_t columns = 0;
  EXPECT_TRUE(KwpTable::getDimensions(t->table(), &rows, &columns));
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(columns, 10000);
  EXPECT_NE(l->m_nTop, kKwpLineUnplaced);
}

}  // namespace

namespace {

// A long table whose every cell in the first column holds a small nested
// table: over the pages, each nested table stays inside its cell.
TEST_F(KwpTableNestingTest, NestedTablesFollowTheirCellsOverPages) {
  paragraph("text");
  KwpFrame* outer = floating(kKwpFrameTable, KrRect(1440, 0, 9440, 60 * 1000), true);
  std::vector<std::vector<KrRect>> cells;
  for (int32_t r = 0; r < 60; ++r)
    cells.push_back(
        {{1440, r * 1000, 5440, (r + 1) * 1000}, {5440, r * 1000, 9440, (r + 1) * 1000}});
  KwpFillTable(doc(), outer, page(), cells);
  std::vector<KwpFrame*> inner;
  for (KwpRow* r = outer->table()->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    KwpCell* c = r->m_pFirstCell;
    const int32_t top = c->getTop();
    // A table lower than the line holding it.
    KwpFrame* t = floating(kKwpFrameTable, KrRect(1440, top, 5440, top + 100), true);
    KwpFillTable(doc(), t, page(), {{{1440, top, 3440, top + 100}, {3440, top, 5440, top + 100}}});
    KwpLine* l = line(c->m_pFrame, {anchor(t)});
    l->m_nTop = 0;
    inner.push_back(t);
  }
  KwpLine* l = line(body(), {anchor(outer)});
  KwpLineState::setPending(l, true);
  l->m_nTop = kKwpLineUnplaced;
  paragraph("after");
  layoutAll(body());
  ASSERT_GT(chain(outer).size(), 2u);
  for (KwpFrame* t : inner) {
    KwpCell* holder = nullptr;
    for (KwpTable* p : chain(outer)) {
      for (KwpRow* r = p->m_pFirstRow; r != nullptr && holder == nullptr; r = r->m_pNext) {
        KwpLine* first = KwpFrame::firstLine(r->m_pFirstCell->m_pFrame);
        if (first != nullptr && first->getCount() > 0 && first->getAt(0)->code == t->m_nId)
          holder = r->m_pFirstCell;
      }
    }
    ASSERT_NE(holder, nullptr);
    SCOPED_TRACE(testing::Message() << "cell " << holder->getTop() << "-" << holder->getBottom()
                                    << ", nested " << t->m_rect.top << "-" << t->m_rect.bottom);
    EXPECT_GE(t->m_rect.top, holder->getTop());
    EXPECT_LE(t->m_rect.bottom, holder->getBottom());
    EXPECT_EQ(t->storedPage(), holder->m_pFrame->storedPage());
    KwpCell* c = t->table()->firstCell();
    EXPECT_EQ(c->getTop(), t->m_rect.top);
    EXPECT_EQ(c->m_pFrame->storedPage(), holder->m_pFrame->storedPage());
  }
}

}  // namespace

namespace {

// A nested table taller than a page: it is cut with the cells holding it,
// each page taking the rows that fit, its next part anchored in a line of
// its own in the holding cell's next piece.
struct TallNestingCase {
  const char* name;
  int32_t levels;     // tables around the tall one (1: it sits in the outer table's cell)
  int32_t rows;       // rows of the tall table
  int32_t rowHeight;  // twips
};

class KwpTallNestingBase : public KwpTableNestingTest {
 protected:
  // `levels` tables of one cell, each anchored in the cell of the one
  // before (the first in the body text), the last cell holding the tall
  // table; the holders are laid out innermost first, as after loading.
  KwpFrame* build(const TallNestingCase& k, std::vector<KwpFrame*>* holders, KwpFrame** tall) {
    const int32_t height = k.rows * k.rowHeight;
    paragraph("text");
    KwpFrame* outer = nullptr;
    KwpFrame* holder = body();
    for (int32_t i = 0; i <= k.levels; ++i) {
      KwpFrame* t = floating(kKwpFrameTable, KrRect(1440, 0, 9440, height), true);
      if (i < k.levels) {
        KwpFillTable(doc(), t, page(), {{{1440, 0, 9440, height}}});
      } else {
        std::vector<std::vector<KrRect>> cells;
        for (int32_t r = 0; r < k.rows; ++r) {
          const int32_t y = r * k.rowHeight;
          cells.push_back({{1440, y, 5440, y + k.rowHeight}, {5440, y, 9440, y + k.rowHeight}});
        }
        KwpFillTable(doc(), t, page(), cells);
        *tall = t;
      }
      KwpLine* l = line(holder, {anchor(t)});
      KwpLineState::setPending(l, true);
      l->m_nTop = kKwpLineUnplaced;
      if (outer == nullptr) outer = t;
      if (i < k.levels) {
        holder = t->table()->firstCell()->m_pFrame;
        holders->push_back(holder);
      }
    }
    paragraph("after");
    for (auto h = holders->rbegin(); h != holders->rend(); ++h)
      KwpLayout::relayoutLinkedFrames(doc(), *h, false);
    return outer;
  }
  // The cell whose text anchors the frame, searched over the holders' pieces.
  KwpCell* holderOf(KwpFrame* part) {
    KwpLine* l = part->m_pAnchorLine;
    KwpFrame* f = l != nullptr ? l->ownerFrame() : nullptr;
    return f != nullptr && f->m_nType == kKwpFrameCell ? f->m_pCell : nullptr;
  }
};

class KwpTallNestingTest : public KwpTallNestingBase,
                           public testing::WithParamInterface<TallNestingCase> {};

TEST_P(KwpTallNestingTest, ContinuesPageByPageAndJoinsBack) {
  const TallNestingCase& k = GetParam();
  std::vector<KwpFrame*> holders;
  KwpFrame* tall = nullptr;
  KwpFrame* outer = build(k, &holders, &tall);
  layoutAll(body());
  const int32_t pages = doc()->getPageCount();
  ASSERT_GE(pages, 2);
  std::vector<KwpTable*> parts = chain(tall);
  ASSERT_GE(parts.size(), 2u);
  ASSERT_LE(parts.size(), static_cast<size_t>(pages));
  int32_t rows = 0;
  for (KwpTable* p : parts) {
    ASSERT_NE(p->m_pFrame, nullptr);
    rows += p->getRowCount();
    // Each part stands inside the cell piece holding it, on that piece's
    // page, and the outermost part holding it ends inside the body.
    KwpCell* holder = holderOf(p->m_pFrame);
    ASSERT_NE(holder, nullptr);
    SCOPED_TRACE(testing::Message() << "part " << p->m_pFrame->m_rect.top << "-"
                                    << p->m_pFrame->m_rect.bottom << " in cell "
                                    << holder->getTop() << "-" << holder->getBottom());
    EXPECT_GE(p->m_pFrame->m_rect.top, holder->getTop());
    EXPECT_LE(p->m_pFrame->m_rect.bottom, holder->getBottom());
    EXPECT_EQ(p->m_pFrame->storedPage(), holder->m_pFrame->storedPage());
    EXPECT_LE(p->m_pFrame->m_rect.bottom, body()->m_rect.bottom);
    for (KwpCell* c = p->firstCell(); c != nullptr; c = c->nextCell(true))
      EXPECT_EQ(c->m_pFrame->storedPage(), p->m_pFrame->storedPage());
  }
  // A row cut by a page break has a row of pieces in each part.
  EXPECT_GE(rows, k.rows);
  if (k.rows > 1) EXPECT_EQ(rows, k.rows);
  // Each part of the outer table stands on a page of its own, in order
  // (a later part is drawn on the page of the line placing it).
  int32_t pageNumber = 0;
  for (KwpTable* o : chain(outer)) {
    EXPECT_LE(o->m_pFrame->m_rect.bottom, body()->m_rect.bottom);
    ASSERT_NE(o->m_pFrame->storedPage(), nullptr);
    EXPECT_GT(o->m_pFrame->storedPage()->m_nPageNumber, pageNumber);
    pageNumber = o->m_pFrame->storedPage()->m_nPageNumber;
  }

  // A second layout over the parts as they stand gives the same pages.
  relayoutAll();
  EXPECT_EQ(doc()->getPageCount(), pages);
  EXPECT_EQ(chain(tall).size(), parts.size());

  // Joined back: one part per level, every cell whole, no row lost.
  KwpTable::joinAllParts(doc(), body()->linkedText());
  EXPECT_EQ(chain(outer).size(), 1u);
  EXPECT_EQ(chain(tall).size(), 1u);
  EXPECT_EQ(tall->table()->getRowCount(), k.rows);
  for (KwpFrame* h : holders) {
    EXPECT_EQ(h->m_pCell->m_nPieceState, 0);
    EXPECT_EQ(chain(h->m_pCell->getTableFrame()).size(), 1u);
  }
  // Laid out again from there, the same pages.
  relayoutAll();
  EXPECT_EQ(doc()->getPageCount(), pages);
  rows = 0;
  for (KwpTable* p : chain(tall)) rows += p->getRowCount();
  EXPECT_GE(rows, k.rows);
  EXPECT_EQ(chain(tall).size(), parts.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KwpTallNestingTest,
    testing::Values(TallNestingCase{"OneLevel", 1, 60, 500},
                    TallNestingCase{"ThreeLevels", 3, 60, 500},
                    TallNestingCase{"EightLevels", 8, 45, 700},
                    TallNestingCase{"OneRowTallerThanAPage", 1, 1, 40000}),
    [](const testing::TestParamInfo<TallNestingCase>& i) { return std::string(i.param.name); });

// Appending a table's next part joins the pieces of the cut cell and, in
// that cell, the parts of the nested table that meet again.
TEST_F(KwpTallNestingBase, AppendingTheNextPartJoinsTheNestedPartsInTheCell) {
  std::vector<KwpFrame*> holders;
  KwpFrame* tall = nullptr;
  KwpFrame* outer = build({"OneLevel", 1, 60, 500}, &holders, &tall);
  layoutAll(body());
  std::vector<KwpTable*> outerParts = chain(outer);
  std::vector<KwpTable*> tallParts = chain(tall);
  ASSERT_GE(outerParts.size(), 3u);
  ASSERT_EQ(tallParts.size(), outerParts.size());
  const int32_t rows0 = tallParts[0]->getRowCount();
  const int32_t rows1 = tallParts[1]->getRowCount();

  // Refused: a part that does not follow, or none.
  EXPECT_EQ(KwpTable::appendNextPart(doc(), outerParts[0], outerParts[2]), 0);
  EXPECT_EQ(KwpTable::appendNextPart(doc(), outerParts[0], nullptr), 0);
  EXPECT_EQ(chain(outer).size(), outerParts.size());

  const int32_t height1 = outerParts[1]->m_pFrame->m_rect.bottom - outerParts[1]->m_pFrame->m_rect.top;
  EXPECT_EQ(KwpTable::appendNextPart(doc(), outerParts[0], outerParts[1]), height1);
  EXPECT_EQ(chain(outer).size(), outerParts.size() - 1);
  EXPECT_EQ(outerParts[0]->m_pNextPart, outerParts[2]);
  // The cell's pieces are one again and its text holds one part of the
  // nested table with the rows of both.
  KwpCell* cell = outerParts[0]->firstCell();
  EXPECT_EQ(cell->m_nPieceState, 1);
  EXPECT_EQ(chain(tall).size(), tallParts.size() - 1);
  EXPECT_EQ(tallParts[0]->getRowCount(), rows0 + rows1);
  EXPECT_EQ(tallParts[0]->m_pNextPart, tallParts[2]);
  int32_t anchors = 0;
  for (KwpLine* l = KwpFrame::firstLine(cell->m_pFrame); l != nullptr;
       l = cell->m_pFrame->linkedText()->nextInList(l)) {
    for (int32_t i = 0; i < l->getCount(); ++i) anchors += l->getAt(i)->getKind() == kKwpCharObject;
  }
  EXPECT_EQ(anchors, 1);
  EXPECT_LE(tallParts[0]->m_pFrame->m_rect.bottom, cell->getBottom());
}

}  // namespace

namespace {

// The fit test of the splittable table cuts the tables nested in its cells
// at the bottom it is given.
TEST_F(KwpTallNestingBase, TheFitTestCutsNestedTablesAtTheBottom) {
  std::vector<KwpFrame*> holders;
  KwpFrame* tall = nullptr;
  KwpFrame* outer = build({"OneLevel", 1, 60, 500}, &holders, &tall);
  KwpLine* anchorLine = nullptr;
  for (KwpLine* l = body()->linkedText()->first(); l != nullptr && anchorLine == nullptr;
       l = body()->linkedText()->nextInList(l)) {
    if (l->getCount() > 0 && l->getAt(0)->getKind() == kKwpCharObject &&
        l->getAt(0)->code == outer->m_nId)
      anchorLine = l;
  }
  ASSERT_NE(anchorLine, nullptr);
  const int32_t bottom = tall->m_rect.top + 20000;
  ASSERT_GT(tall->m_rect.bottom, bottom);
  int32_t index = -1;

  // Without the fit test nothing is cut.
  EXPECT_EQ(KwpTable::findSplittableTable(doc(), anchorLine, bottom, &index, false), outer);
  EXPECT_EQ(chain(tall).size(), 1u);

  EXPECT_EQ(KwpTable::findSplittableTable(doc(), anchorLine, bottom, &index, true), outer);
  EXPECT_EQ(index, 0);
  std::vector<KwpTable*> parts = chain(tall);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_LE(parts[0]->m_pFrame->m_rect.bottom, bottom);
  EXPECT_EQ(parts[0]->getRowCount() + parts[1]->getRowCount(), 60);
  // Both parts stay in the outer table's cell, anchored in consecutive lines.
  KwpCell* holder = holderOf(parts[1]->m_pFrame);
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder, holderOf(parts[0]->m_pFrame));
  EXPECT_EQ(holder->m_pFrame->linkedText()->nextInList(parts[0]->m_pFrame->m_pAnchorLine),
            parts[1]->m_pFrame->m_pAnchorLine);

  // Asked again at the same bottom, nothing more is cut.
  EXPECT_EQ(KwpTable::findSplittableTable(doc(), anchorLine, bottom, &index, true), outer);
  EXPECT_EQ(chain(tall).size(), 2u);
}

}  // namespace
