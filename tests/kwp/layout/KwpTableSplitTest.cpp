// Inline tables at the end of a frame: split between rows, continued in the
// next line on the next page, and rows pulled back when room comes back.
#include <gtest/gtest.h>

#include "KwpFrameFixture.h"
#include "kwp/layout/KwpContinuedTables.h"
#include "kwp/model/text/KwpLineState.h"

namespace {

constexpr int32_t kRowHeight = 2000;

class KwpTableSplitTest : public KwpFrameTest {
 protected:
  // Some paragraphs, then a line holding only a ten-row inline table.
  KwpLine* tableAfter(int32_t paragraphs, int32_t splitKind = 0) {
    for (int32_t i = 0; i < paragraphs; ++i) paragraph("text");
    table = floating(kKwpFrameTable, KrRect(1440, 0, 9440, 0), true);
    tables().addTable(table, 10, 2, kRowHeight, 9);
    tables().find(table)->splitKind = splitKind;
    KwpLine* l = line(body(), {anchor(table), text(10)});
    KwpLineState::setPending(l, true);
    KwpLineState::setLaidOut(l, false);
    l->m_nTop = kKwpLineUnplaced;
    paragraph("after");
    return l;
  }
  KwpFrame* continuationOf(KwpLine* tableLine) {
    KwpLine* next = tableLine->nextInFlow();
    const KwpChar* c = next != nullptr ? next->getFirst() : nullptr;
    if (c == nullptr || c->getKind() != kKwpCharObject) return nullptr;
    KwpFrame* f = doc()->findFrameById(c->code);
    return f != nullptr && f != table && f->m_nType == kKwpFrameTable ? f : nullptr;
  }
  int32_t pageOf(KwpLine* l) {
    KwpPage* p = l != nullptr ? l->getPage() : nullptr;
    return p != nullptr ? p->m_nPageNumber : 0;
  }

  KwpFrame* table = nullptr;
};

TEST_F(KwpTableSplitTest, RowsThatFitStayAndTheRestContinueOnTheNextPage) {
  KwpLine* l = tableAfter(2);
  layoutAll(body());
  KwpFrame* rest = continuationOf(l);
  ASSERT_NE(rest, nullptr);
  int32_t stay = tables().rowCount(table);
  EXPECT_EQ(stay + tables().rowCount(rest), 10);
  // Every row that fits above the frame's bottom stays.
  EXPECT_EQ(stay, (body()->m_rect.bottom - table->m_rect.top) / kRowHeight);
  EXPECT_GE(stay, 1);
  EXPECT_LE(table->m_rect.bottom, body()->m_rect.bottom);
  KwpLine* next = l->nextInFlow();
  EXPECT_NE(l->getFlag(kKwpLineTables) & 4, 0);
  EXPECT_NE(next->getFlag(kKwpLineTables) & 2, 0);
  EXPECT_EQ(pageOf(l), 1);
  EXPECT_EQ(pageOf(next), 2);
  // The answer is the part that ends the first line.
  EXPECT_EQ(KwpLayout::tableContinuesAcross(doc(), l, next), table);
  // The paragraph after the table follows the continuation.
  EXPECT_EQ(pageOf(next->nextInFlow()), 2);
  // The chain of the two parts, walked from either end; the continuation
  // holds the rest of the rows, the part that stays more than one.
  EXPECT_EQ(KwpLayout::continuedTableAfter(doc(), l), rest);
  EXPECT_EQ(KwpLayout::continuedTableAfter(doc(), next), nullptr);
  EXPECT_EQ(KwpLayout::lastLineOfTableChain(doc(), l), next);
  EXPECT_EQ(KwpLayout::firstLineOfTableChain(doc(), next), l);
  EXPECT_EQ(KwpLayout::firstMultiRowTable(doc(), l), stay > 1 ? table : nullptr);
  EXPECT_EQ(KwpLayout::firstMultiRowTable(doc(), next->nextInFlow()), nullptr);
}

// Two parts of one table anchored in one line continue each other there; a
// table anchor followed by a paragraph mark continues into the next line's
// first table; parts of two tables do not continue each other.
TEST_F(KwpTableSplitTest, ContinuedTablesInOneLineAndAcrossAParagraphMark) {
  auto part = [&](int32_t rows, int32_t id) {
    KwpFrame* f = floating(kKwpFrameTable, KrRect(1440, 0, 9440, 0), true);
    tables().addTable(f, rows, 2, kRowHeight, id);
    return f;
  };
  KwpFrame* a = part(1, 7);
  KwpFrame* b = part(3, 7);
  KwpFrame* c = part(2, 5);
  KwpFrame* d = part(2, 5);
  KwpFrame* other = part(2, 8);
  KwpLine* both = line(body(), {anchor(a), anchor(b)});
  KwpLine* marked = line(body(), {anchor(c), text(10)});
  KwpLine* cont = line(body(), {anchor(d), text(10)});
  KwpLine* after = line(body(), {anchor(other), text(10)});
  EXPECT_EQ(KwpLayout::continuedTableAfter(doc(), both), b);
  EXPECT_EQ(KwpLayout::firstMultiRowTable(doc(), both), b) << "a has one row";
  EXPECT_EQ(KwpLayout::tableContinuesAcross(doc(), marked, cont), nullptr) << "it ends with its mark";
  EXPECT_EQ(KwpLayout::continuedTableAfter(doc(), marked), d);
  EXPECT_EQ(d->m_pAnchorLine, cont);
  EXPECT_EQ(d->m_nAnchorIndex, 0);
  EXPECT_EQ(KwpLayout::continuedTableAfter(doc(), cont), nullptr) << "another table";
  EXPECT_EQ(KwpLayout::lastLineOfTableChain(doc(), marked), cont);
  EXPECT_EQ(KwpLayout::lastLineOfTableChain(doc(), after), after);
  EXPECT_EQ(KwpLayout::continuedTableAfter(doc(), nullptr), nullptr);
}

TEST_F(KwpTableSplitTest, AnUnsplittableTableMovesWhole) {
  KwpLine* l = tableAfter(2, 2);
  layoutAll(body());
  EXPECT_EQ(continuationOf(l), nullptr);
  EXPECT_EQ(tables().rowCount(table), 10);
  EXPECT_EQ(tables().createdContinuations(), 0);
  EXPECT_EQ(pageOf(l), 2);
}

TEST_F(KwpTableSplitTest, TheCaretInAMovedRowFollowsItsCell) {
  KwpLine* l = tableAfter(2);
  KwpFrame* cell = tables().cell(table, 9, 1);
  KwpCaret& caret = doc()->m_caret;
  caret.caretLine = KwpFrame::firstLine(cell);
  caret.caretOffset = 2;
  caret.frame = cell;
  layoutAll(body());
  KwpFrame* rest = continuationOf(l);
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(caret.caretLine->ownerFrame(), cell);
  EXPECT_EQ(tables().rowOfCell(rest, cell), 9 - tables().rowCount(table));
  EXPECT_EQ(KwpFakeTables::textOf(caret.caretLine->ownerFrame()), "9,1");
  EXPECT_EQ(caret.caretOffset, 2);
  caret.caretLine = nullptr;
  caret.frame = nullptr;
}

TEST_F(KwpTableSplitTest, RoomAboveTheTablePullsRowsBack) {
  KwpLine* l = tableAfter(12);
  layoutAll(body());
  KwpFrame* rest = continuationOf(l);
  ASSERT_NE(rest, nullptr);
  int32_t before = tables().rowCount(table);
  // Ten paragraphs above the table go away.
  KwpLinkedText* list = body()->linkedText();
  for (int i = 0; i < 10; ++i) list->first()->destroy();
  for (KwpLine* x = list->first(); x != nullptr; x = x->nextInFlow())
    KwpLineState::setPending(x, true);
  layoutAll(body());
  EXPECT_GT(tables().rowCount(table), before);
  EXPECT_EQ(tables().rowCount(table) + tables().rowCount(rest), 10);
  EXPECT_EQ(tables().rowCount(table), (body()->m_rect.bottom - table->m_rect.top) / kRowHeight);
}

TEST_F(KwpTableSplitTest, TextAboveASplitTablePushesRowsIntoTheSameContinuation) {
  KwpLine* l = tableAfter(1);
  layoutAll(body());
  KwpFrame* rest = continuationOf(l);
  ASSERT_NE(rest, nullptr);
  int32_t before = tables().rowCount(table);
  KwpLinkedText* list = body()->linkedText();
  for (int i = 0; i < 12; ++i) {
    KwpLine* extra = paragraph("more");
    list->unlink(extra);
    list->prepend(extra);
  }
  for (KwpLine* x = list->first(); x != nullptr; x = x->nextInFlow()) {
    KwpLineState::setPending(x, true);
  }
  layoutAll(body());
  EXPECT_EQ(tables().createdContinuations(), 1);
  EXPECT_EQ(continuationOf(l), rest);
  EXPECT_LT(tables().rowCount(table), before);
  EXPECT_EQ(tables().rowCount(table) + tables().rowCount(rest), 10);
  EXPECT_EQ(tables().rowCount(table), (body()->m_rect.bottom - table->m_rect.top) / kRowHeight);
}

TEST_F(KwpTableSplitTest, WhenAllRowsComeBackTheContinuationGoes) {
  KwpLine* l = tableAfter(1);
  layoutAll(body());
  KwpFrame* rest = continuationOf(l);
  ASSERT_NE(rest, nullptr);
  const int32_t restId = rest->m_nId;
  // The rows shrink: the whole table fits again.
  tables().setRowHeight(table, 500);
  tables().setRowHeight(rest, 500);
  for (KwpLine* x = body()->linkedText()->first(); x != nullptr; x = x->nextInFlow()) {
    KwpLineState::setPending(x, true);
  }
  layoutAll(body());
  EXPECT_EQ(tables().rowCount(table), 10);
  EXPECT_EQ(continuationOf(l), nullptr);
  EXPECT_EQ(doc()->m_floatFrames.findById(restId), nullptr);  // deleted with its anchor
  EXPECT_EQ(l->getFlag(kKwpLineTables) & 4, 0);
  EXPECT_EQ(tables().find(rest), nullptr);  // the table code was told
}

TEST_F(KwpTableSplitTest, ATableWithoutItsRecordGoesWithItsAnchor) {
  paragraph("text");
  // Too tall for the page, and unknown to the table code.
  KwpFrame* orphan = floating(kKwpFrameTable, KrRect(1440, 0, 9440, 20000), true);
  int32_t id = orphan->m_nId;
  KwpLine* l = line(body(), {anchor(orphan), text(10)});
  KwpLineState::setPending(l, true);
  l->m_nTop = kKwpLineUnplaced;
  layoutAll(body());
  EXPECT_EQ(doc()->m_floatFrames.findById(id), nullptr);
  ASSERT_EQ(l->getCount(), 1);
  EXPECT_EQ(l->getAt(0)->code, 10);
  EXPECT_EQ(pageOf(l), 1);
}

}  // namespace

namespace {

// A table is not split round a floating object the text goes round: its
// line goes down below the object, where the band holds one segment.
TEST_F(KwpTableSplitTest, ATableLineGoesBelowAFloatingObjectBesideIt) {
  // The body's text area runs 1440..10466 from 1701 down; the picture stands
  // in the middle of its first 3000 twips with the text wrapped round it.
  KwpFrame* pic = floating(kKwpFrameRect, KrRect(5000, 1701, 7000, 4701));
  pic->m_nFlags0 = static_cast<uint8_t>((pic->m_nFlags0 & ~0x30) | (1 << 4));
  line(body(), {anchor(pic), text('a'), text(10)});
  table = floating(kKwpFrameTable, KrRect(1440, 0, 4440, 0), true);
  tables().addTable(table, 2, 2, 500, 9);
  KwpLine* l = line(body(), {anchor(table), text(10)});
  KwpLineState::setPending(l, true);
  KwpLineState::setLaidOut(l, false);
  l->m_nTop = kKwpLineUnplaced;
  paragraph("after");
  layoutAll(body());
  EXPECT_EQ(pageOf(l), 1);
  EXPECT_GE(table->m_rect.top, 4701);
  EXPECT_LT(table->m_rect.top, 4701 + 100 + 500);
}

}  // namespace
