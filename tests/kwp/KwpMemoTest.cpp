// Memos: the record and the id-ordered list with the lowest free id, and
// the searches over memo anchors (start and end, next and previous, the
// memo enclosing a place) through body text, text boxes and table cells,
// and the repair of unpaired anchors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kwp/KwpMemoList.h"
#include "kwp/KwpTable.h"
#include "kwp/KwpTextPos.h"
#include "tests/kwp/KwpMarkedText.h"
#include "tests/kwp/KwpModelFixture.h"

namespace {

// Tests the memo record and list, then the anchor searches and the anchor repair on lines built
// from marked text. line() turns such text into cells and dump() writes a line back in the same
// notation, so a repaired flow can be compared as a string. Searches start from a KwpTextPos
// placed with set(); a successful one moves the position, so a following call goes on from there
// unless set() is called again. Frames listed in m_frames are deleted in TearDown before the
// document.
class KwpMemoTest : public KwpModelTest {
 protected:
  // Text with anchors: '[' digit a memo start, ']' digit an end, '*' digit
  // a cell with both bits; other characters plain.
  static KwpLine* line(const char* text) {
    std::vector<KwpTestMark> marks;
    std::string plain = KwpSplitMarks(
        text,
        [](char c) -> uint8_t {
          // The low two bits carry the meaning, 1 for a start and 2 for an end. The marks '[' and
          // ']' also set 0xC0, which dump() masks away.
          return c == '[' ? 0xC1 : c == ']' ? 0xC2 : c == '*' ? 3 : 0;
        },
        &marks);
    // Each mark has become one '?', so its index is also its cell number: "a[1b" gives "a?b" with
    // a mark at index 1 and code 1.
    KwpLine* l = makeLine(plain.c_str());
    KwpApplyMarks(l, marks, kKwpCharMemo);
    // KwpApplyMarks writes only cells, so the line's own flags for holding starts and ends are set
    // here; a '*' sets both.
    for (const KwpTestMark& m : marks) {
      if (m.flags & 1) l->setFlag(kKwpLineMemoStarts, 1);
      if (m.flags & 2) l->setFlag(kKwpLineMemoEnds, 1);
    }
    l->setFlag(kKwpLineNeedsLayout, 0);
    return l;
  }
  static std::string dump(const KwpLine* l) {
    std::string s;
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      if (c->getKind() == kKwpCharMemo) {
        // Both bits are tested first, otherwise a '*' cell would print as '['. The id is written
        // as one digit, so only ids 0 to 9 can be read back.
        s += (c->getFlags() & 3) == 3 ? '*' : (c->getFlags() & 1) ? '[' : ']';
        s += static_cast<char>('0' + c->code);
      } else {
        s += static_cast<char>(c->code);
      }
    }
    return s;
  }
  KwpFrame* body(std::initializer_list<KwpLine*> lines) {
    KwpFrame* f = makeFrame(kKwpFrameBody, lines);
    m_frames.push_back(f);
    return f;
  }
  void TearDown() override {
    // The frames go while the document, whose pools their cells use, is still alive.
    for (KwpFrame* f : m_frames) delete f;
    KwpModelTest::TearDown();
  }
  std::vector<KwpFrame*> m_frames;
};

TEST_F(KwpMemoTest, LowestFreeIdKeepsTheListInOrder) {
  KwpMemoList list;
  // Ids 0, 1 and 3 leave 2 as the lowest free one.
  for (int32_t id : {0, 1, 3}) {
    KwpMemo* m = new KwpMemo();
    m->id = id;
    ASSERT_TRUE(list.insertAt(list.getCount(), m));
  }
  bool stored = false;
  // The new memo goes between 1 and 3, not at the end, so in the loop below each index equals its
  // id.
  EXPECT_EQ(list.insertWithLowestFreeId(new KwpMemo(KrString("two")), &stored), 2);
  EXPECT_TRUE(stored);
  ASSERT_EQ(list.getCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(list.getAt(i)->id, i);
  EXPECT_TRUE(list.findById(2)->text == "two");
  EXPECT_EQ(list.insertWithLowestFreeId(new KwpMemo()), 4) << "no gap: appended";
  // The list now holds five memos, so 4 is the last valid index.
  EXPECT_EQ(list.getAt(5), nullptr);
  EXPECT_EQ(list.getAt(-1), nullptr);
  EXPECT_EQ(list.findById(9), nullptr);
  KwpMemo stray;
  // Index 9 is beyond the end. A refused memo stays with the caller, which is why one on the stack
  // can be used.
  EXPECT_FALSE(list.insertAt(9, &stray));
}

TEST_F(KwpMemoTest, RecordFields) {
  KwpMemo m(KrString("note"));
  m.setAuthor(KrString("Abcdefghijkl"));
  // The name is cut to nine characters.
  EXPECT_TRUE(m.author == "Abcdefghi");
  m.setAuthor(KrString("Al"));
  // A shorter name replaces the longer one completely; nothing of the old tail remains.
  EXPECT_TRUE(m.author == "Al");
  m.id = 7;
  m.markerX = 3;
  KwpMemo copy;
  copy.copyFrom(m);
  EXPECT_EQ(copy.id, 7);
  EXPECT_TRUE(copy.text == "note");
  copy.clear();
  EXPECT_EQ(copy.id, 0);
  EXPECT_TRUE(copy.text.isEmpty());
  m.setText(KrString());
  EXPECT_TRUE(m.text.isEmpty());
  EXPECT_EQ(m.isMemo(), 1);
}

TEST_F(KwpMemoTest, StartAndEndOfAMemo) {
  KwpLine* a = line("ab[1cd");
  KwpLine* b = line("ef]1g");
  body({a, b});
  KwpTextPos p;
  p.set(b, 1);  // inside the memo
  // The second argument chooses the side of the anchor: the start is cell 2 of line a, so 0 gives
  // offset 3 and 1 gives offset 2.
  ASSERT_EQ(p.findMemoStart(1, 0), 1);
  EXPECT_EQ(p.line, a);
  EXPECT_EQ(p.offset, 3) << "right after the start anchor";
  // The search above moved the position to line a, so it is put back first.
  p.set(b, 1);
  ASSERT_EQ(p.findMemoStart(1, 1), 1);
  EXPECT_EQ(p.offset, 2) << "on the anchor";
  // This goes on from the start anchor and crosses into line b, where the end is cell 2 and the
  // place after it is 3.
  ASSERT_EQ(p.findMemoEnd(1, 1), 1);
  EXPECT_EQ(p.line, b);
  EXPECT_EQ(p.offset, 3) << "past the end anchor";
  p.set(a, 0);
  // The start is looked for backwards: memo 1 lies ahead of this place and is not found.
  EXPECT_EQ(p.findMemoStart(1, 1), 0);
  EXPECT_EQ(p.line, a) << "not found: unchanged";
  EXPECT_EQ(p.offset, 0);
  p.set(a, 99);
  EXPECT_EQ(p.findMemoEnd(1, 1), 0) << "invalid position";
}

TEST_F(KwpMemoTest, NextPreviousAndEnclosing) {
  KwpLine* a = line("x[1ab]1y[2c[3d]3e]2z");
  body({a});
  KwpTextPos p;
  p.set(a, 0);
  EXPECT_EQ(p.nextMemoStart(doc()), 1);
  EXPECT_EQ(p.offset, 1);
  // The position stands on start 1 after the first call; each call steps on from the anchor found
  // before, to offsets 6 and then 8.
  EXPECT_EQ(p.nextMemoStart(doc()), 2) << "from an anchor: the following memo";
  EXPECT_EQ(p.nextMemoStart(doc()), 3);
  EXPECT_EQ(p.nextMemoStart(doc()), -1);
  EXPECT_EQ(p.offset, 8) << "unchanged at the end";
  // Cells: 0 x, 1 [1, 2 a, 3 b, 4 ]1, 5 y, 6 [2, 7 c, 8 [3, 9 d, 10 ]3,
  // 11 e, 12 ]2, 13 z. A place right after an end still belongs to it.
  struct Case {
    int32_t offset;
    int32_t id;
  } cases[] = {{0, -1}, {2, 1}, {5, 1}, {6, 2}, {7, 2}, {9, 3}, {11, 3}, {13, 2}, {14, -1}};
  for (const Case& c : cases) {
    // Offset 6 stands on start 2 and already counts as inside it. Offset 11 follows end 3 and
    // gives 3 although memo 2 is still open; 14 follows the plain z and gives none.
    p.set(a, c.offset);
    EXPECT_EQ(p.enclosingMemoId(), c.id) << "offset " << c.offset;
  }
  p.set(a, 9);  // inside memo 3
  EXPECT_EQ(p.prevMemoStart(doc()), 2) << "the enclosing memo itself is passed over";
  EXPECT_EQ(p.offset, 6);
  EXPECT_EQ(p.prevMemoStart(doc()), 1);
  EXPECT_EQ(p.offset, 1);
  EXPECT_EQ(p.prevMemoStart(doc()), -1);
}

TEST_F(KwpMemoTest, SearchesClimbOutOfTextBoxesAndTables) {
  KwpLine* a = line("ab?c[1d]1");
  KwpFrame* f = body({a});
  // A text box anchored at cell 2 of the body line.
  KwpFrame* box = makeFrame(kKwpFrameTextBox, {line("in box")});
  // The anchor is the way out of the box: its own text has no memo, so the search continues in
  // line a from cell 2 and meets start 1 at cell 4.
  box->m_pAnchorLine = a;
  box->m_nAnchorIndex = 2;
  m_frames.push_back(box);
  KwpTextPos p;
  p.set(KwpFrame::firstLine(box), 3);
  EXPECT_EQ(p.nextMemoStart(doc()), 1);
  EXPECT_EQ(p.line, a);

  // A table anchored in the body, a memo in its second cell.
  KwpFrame* table = doc()->createFrame(kKwpFrameTable);
  table->setContent(table->createContent(kKwpFrameTable));
  KwpRow* row = new KwpRow(table->table(), 2);
  KrRect r1(0, 0, 100, 100), r2(100, 0, 200, 100);
  // The cells need frames of their own before text can be appended to them.
  ASSERT_NE(row->getCellAt(0)->createFrame(doc(), nullptr, &r1), nullptr);
  ASSERT_NE(row->getCellAt(1)->createFrame(doc(), nullptr, &r2), nullptr);
  table->table()->setFirstRow(row);
  KwpFrame* cell2 = row->getCellAt(1)->m_pFrame;
  cell2->linkedText()->append(line("q[5r]5"));
  row->getCellAt(0)->m_pFrame->linkedText()->append(line("p"));
  KwpLine* before = line("before");
  KwpLine* anchor = line("T after");
  f->linkedText()->prepend(anchor);
  // Prepending the anchor line first and this one second gives the order before, anchor, a.
  f->linkedText()->prepend(before);
  // The 'T' becomes an object cell whose code is the table's frame id; with the anchor fields set
  // below, line and table refer to each other.
  anchor->getAt(0)->set(static_cast<uint16_t>(table->m_nId), 0, kKwpCharObject, 0);
  anchor->setFlag(kKwpLineHasObjects, 1);
  table->m_pAnchorLine = anchor;
  table->m_nAnchorIndex = 0;
  doc()->m_floatFrames.insertByOrder(table, kKwpOrderAppend);
  p.set(before, 0);
  // Memo 1 also lies ahead, in line a, but the table's anchor comes earlier in the flow, so memo 5
  // is met first.
  EXPECT_EQ(p.nextMemoStart(doc()), 5) << "found inside the table";
  EXPECT_EQ(p.line->ownerFrame(), cell2);
  EXPECT_EQ(p.offset, 1);
  // Back out of the cell: the previous memo start is the one in the cell.
  KwpTextPos q;
  q.set(a, 3);
  EXPECT_EQ(q.prevMemoStart(doc()), 5);
  q.set(KwpFrame::firstLine(cell2), 2);
  EXPECT_EQ(q.enclosingMemoId(), 5);
  int32_t count = 0, inMemo = 0;
  doc()->m_nMemoId = 5;
  KwpTextPos stop;
  stop.set(KwpFrame::firstLine(cell2), 3);
  // The stop lies just before end 5, so memo 5 is still open and counted once; it is also the id
  // put in m_nMemoId, and inMemo comes back as 1.
  EXPECT_EQ(doc()->countOpenMemosOfFrame(table, stop, &count, &inMemo), 1);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(inMemo, 1);
  EXPECT_EQ(doc()->nextMemoStartInTable(table, &q), 5);
  EXPECT_EQ(doc()->prevMemoStartInTable(table, &q), 5);
}

// A cycle of anchors ends the climb: nothing is found, nothing hangs.
TEST_F(KwpMemoTest, CyclicAnchorsEndTheSearch) {
  KwpFrame* b1 = makeFrame(kKwpFrameTextBox, {line("[1x]1")});
  KwpFrame* b2 = makeFrame(kKwpFrameTextBox, {line("y")});
  b1->m_pAnchorLine = KwpFrame::firstLine(b2);
  b2->m_pAnchorLine = KwpFrame::firstLine(b1);
  m_frames.push_back(b1);
  m_frames.push_back(b2);
  KwpTextPos p;
  p.set(KwpFrame::firstLine(b1), 2);
  // Memo 1 is in this very line, yet the cycle met while climbing makes the whole search fail. The
  // position stays at offset 2, from where the search within the flow starts below.
  EXPECT_EQ(p.findMemoStart(1, 1), 0);
  EXPECT_EQ(p.nextMemoStart(doc()), -1);
  EXPECT_EQ(p.enclosingMemoId(), -1);
  // Within its own flow the memo is still found.
  EXPECT_EQ(p.findMemoStartInFlow(1, 1), 1);
  EXPECT_EQ(p.offset, 0);
}

TEST_F(KwpMemoTest, BalanceRepairsUnpairedAnchors) {
  KwpLine* a = line("ab[1c");
  KwpLine* b = line("d]2e[3f]3");
  KwpFrame* f = body({a, b});
  // The repair covers the whole flow, not single lines: end 2 in the second line gets its start in
  // the first, and the proper pair 3 is left alone.
  f->linkedText()->balanceMemoAnchors();
  EXPECT_EQ(dump(a), "[2abc") << "a start for end 2 at the flow's start; start 1 removed";
  EXPECT_EQ(dump(b), "d]2e[3f]3");
  // The inserted start carries the plain start bit only, without the 0xC0 that line() adds.
  EXPECT_EQ(a->getAt(0)->getFlags(), 1);
  KwpLine* c = line("*4x]4");
  body({c})->linkedText()->balanceMemoAnchors();
  EXPECT_EQ(dump(c), "*4x]4") << "a cell with both bits pairs with itself";
}

}  // namespace
