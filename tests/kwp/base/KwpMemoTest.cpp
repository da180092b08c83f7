// Memos: the record and the id-ordered list with the lowest free id, and
// the searches over memo anchors (start and end, next and previous, the
// memo enclosing a place) through body text, text boxes and table cells,
// and the repair of unpaired anchors.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kwp/base/KwpEngineLinks.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/base/KwpMemoList.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/base/KwpTextPos.h"
#include "tests/kwp/KwpMarkedText.h"
#include "tests/kwp/KwpModelFixture.h"

namespace {

// Tests memos on three levels: the record, the id-ordered list, and the anchors that mark a memo's
// start and end in text. line() builds a text line from a short marked string and dump() writes
// one back in the same notation, so a test can state anchors before and after a call as plain
// strings. Frames collected in m_frames are deleted in TearDown, so lines placed in them must not
// be used after that. KwpMemoEditingTest builds on this class, adding a host callback that records
// notices and a helper that fills the document's memo list.
class KwpMemoTest : public KwpModelTest {
 protected:
  // Text with anchors: '[' digit a memo start, ']' digit an end, '*' digit
  // a cell with both bits; other characters plain.
  static KwpLine* line(const char* text) {
    std::vector<KwpTestMark> marks;
    std::string plain = KwpSplitMarks(
        text,
        [](char c) -> uint8_t {
          // Bit 0 marks a start and bit 1 an end, so '*' gives 3 for both. The higher bits play no
          // part in what dump() prints.
          return c == '[' ? 0xC1 : c == ']' ? 0xC2 : c == '*' ? 3 : 0;
        },
        &marks);
    KwpLine* l = makeLine(plain.c_str());
    KwpApplyMarks(l, marks, kKwpCharMemo);
    for (const KwpTestMark& m : marks) {
      // The line flags must agree with the cells, because a search may pass over a line whose flag
      // says it holds no such anchor. A '*' cell sets both flags.
      if (m.flags & 1) l->setFlag(kKwpLineMemoStarts, 1);
      if (m.flags & 2) l->setFlag(kKwpLineMemoEnds, 1);
    }
    // A line still waiting for layout can be searched whatever its flags say; clearing this makes
    // the tests depend on the flags set above.
    l->setFlag(kKwpLineNeedsLayout, 0);
    return l;
  }
  static std::string dump(const KwpLine* l) {
    std::string s;
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      if (c->getKind() == kKwpCharMemo) {
        // The test for both bits has to come first, as such a cell would also match bit 0 and
        // print as '['.
        s += (c->getFlags() & 3) == 3 ? '*' : (c->getFlags() & 1) ? '[' : ']';
        // Works for ids 0 to 9, which fit one digit; larger ones would print as other characters.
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
    for (KwpFrame* f : m_frames) delete f;
    KwpModelTest::TearDown();
  }
  std::vector<KwpFrame*> m_frames;
};

TEST_F(KwpMemoTest, LowestFreeIdKeepsTheListInOrder) {
  KwpMemoList list;
  // Leaves a gap at 2 for the next insertion to fill.
  for (int32_t id : {0, 1, 3}) {
    KwpMemo* m = new KwpMemo();
    m->id = id;
    ASSERT_TRUE(list.insertAt(list.getCount(), m));
  }
  bool stored = false;
  EXPECT_EQ(list.insertWithLowestFreeId(new KwpMemo(KrString("two")), &stored), 2);
  EXPECT_TRUE(stored);
  ASSERT_EQ(list.getCount(), 4);
  // Id 2 went between 1 and 3, so index and id agree again for all four memos.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(list.getAt(i)->id, i);
  EXPECT_TRUE(list.findById(2)->text == "two");
  EXPECT_EQ(list.insertWithLowestFreeId(new KwpMemo()), 4) << "no gap: appended";
  EXPECT_EQ(list.getAt(5), nullptr);
  EXPECT_EQ(list.getAt(-1), nullptr);
  EXPECT_EQ(list.findById(9), nullptr);
  // This memo lives on the stack, so the list must refuse it; index 9 lies beyond the five memos
  // held.
  KwpMemo stray;
  EXPECT_FALSE(list.insertAt(9, &stray));
}

TEST_F(KwpMemoTest, RecordFields) {
  KwpMemo m(KrString("note"));
  m.setAuthor(KrString("Abcdefghijkl"));
  // Twelve letters are cut to the first nine, while a shorter name is kept whole.
  EXPECT_TRUE(m.author == "Abcdefghi");
  m.setAuthor(KrString("Al"));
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
  // Each anchor takes one cell: here a 0, b 1, [1 2, c 3, d 4, and in the second line e 0, f 1, ]1
  // 2, g 3. The memo therefore spans both lines.
  KwpLine* a = line("ab[1cd");
  KwpLine* b = line("ef]1g");
  body({a, b});
  KwpTextPos p;
  p.set(b, 1);  // inside the memo
  ASSERT_EQ(p.findMemoStart(1, 0), 1);
  EXPECT_EQ(p.line, a);
  EXPECT_EQ(p.offset, 3) << "right after the start anchor";
  p.set(b, 1);
  ASSERT_EQ(p.findMemoStart(1, 1), 1);
  EXPECT_EQ(p.offset, 2) << "on the anchor";
  // Goes on from the start anchor that the previous search left p on, and crosses into the second
  // line to find the end.
  ASSERT_EQ(p.findMemoEnd(1, 1), 1);
  EXPECT_EQ(p.line, b);
  EXPECT_EQ(p.offset, 3) << "past the end anchor";
  // The start at cell 2 lies after this place, and the search for a start runs backwards, so it
  // finds nothing.
  p.set(a, 0);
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
  // The result is the memo's id, and p moves onto its start anchor, so repeated calls walk from
  // memo to memo.
  EXPECT_EQ(p.nextMemoStart(doc()), 1);
  EXPECT_EQ(p.offset, 1);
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
  // Offset 6 stands on the [2 cell and already counts as memo 2. Offset 11, right after ]3, still
  // gives 3 and not the outer 2. Offset 14, the end of the line, is in no memo; -1 says so because
  // 0 is a usable id.
  for (const Case& c : cases) {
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
  // The '?' at cell 2 is an ordinary character that holds the place where the box is anchored; [1
  // follows at cell 4.
  KwpLine* a = line("ab?c[1d]1");
  KwpFrame* f = body({a});
  // A text box anchored at cell 2 of the body line.
  KwpFrame* box = makeFrame(kKwpFrameTextBox, {line("in box")});
  box->m_pAnchorLine = a;
  box->m_nAnchorIndex = 2;
  m_frames.push_back(box);
  KwpTextPos p;
  p.set(KwpFrame::firstLine(box), 3);
  // The box has no memo of its own, so the search climbs to the anchor line and goes on after cell
  // 2.
  EXPECT_EQ(p.nextMemoStart(doc()), 1);
  EXPECT_EQ(p.line, a);

  // A table anchored in the body, a memo in its second cell.
  KwpFrame* table = doc()->createFrame(kKwpFrameTable);
  // The content has to be created first, because table() is needed to build the row.
  table->setContent(table->createContent(kKwpFrameTable));
  KwpRow* row = new KwpRow(table->table(), 2);
  KrRect r1(0, 0, 100, 100), r2(100, 0, 200, 100);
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
  // Links the table in both directions: this object cell carries the frame's id, which leads down
  // into the table, and the frame's anchor line and index set below lead back out of it.
  anchor->getAt(0)->set(static_cast<uint16_t>(table->m_nId), 0, kKwpCharObject, 0);
  anchor->setFlag(kKwpLineHasObjects, 1);
  table->m_pAnchorLine = anchor;
  table->m_nAnchorIndex = 0;
  doc()->m_floatFrames.insertByOrder(table, kKwpOrderAppend);
  p.set(before, 0);
  EXPECT_EQ(p.nextMemoStart(doc()), 5) << "found inside the table";
  EXPECT_EQ(p.line->ownerFrame(), cell2);
  EXPECT_EQ(p.offset, 1);
  // Back out of the cell: the previous memo start is the one in the cell.
  KwpTextPos q;
  // Offset 3 lies before [1 at cell 4, so the nearest earlier start is the one inside the table.
  q.set(a, 3);
  EXPECT_EQ(q.prevMemoStart(doc()), 5);
  q.set(KwpFrame::firstLine(cell2), 2);
  EXPECT_EQ(q.enclosingMemoId(), 5);
  int32_t count = 0, inMemo = 0;
  doc()->m_nMemoId = 5;
  KwpTextPos stop;
  // Cell 3 is the end anchor, so the count stops after the start of memo 5 and before its end: one
  // memo is open.
  stop.set(KwpFrame::firstLine(cell2), 3);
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
  // Each box is anchored in the other's first line, so a climb without a check for repeats would
  // go round for ever.
  b1->m_pAnchorLine = KwpFrame::firstLine(b2);
  b2->m_pAnchorLine = KwpFrame::firstLine(b1);
  m_frames.push_back(b1);
  m_frames.push_back(b2);
  KwpTextPos p;
  p.set(KwpFrame::firstLine(b1), 2);
  // Memo 1 does start in this very box, yet the search that climbs reports failure; the search
  // kept within the flow, further down, finds it at offset 0.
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
  // End 2 has no start and start 1 has no end, while memo 3 is a proper pair and must come through
  // unchanged.
  f->linkedText()->balanceMemoAnchors();
  EXPECT_EQ(dump(a), "[2abc") << "a start for end 2 at the flow's start; start 1 removed";
  EXPECT_EQ(dump(b), "d]2e[3f]3");
  // The inserted anchor carries the start bit alone, without the higher bits that line() gives its
  // own anchors.
  EXPECT_EQ(a->getAt(0)->getFlags(), 1);
  KwpLine* c = line("*4x]4");
  body({c})->linkedText()->balanceMemoAnchors();
  EXPECT_EQ(dump(c), "*4x]4") << "a cell with both bits pairs with itself";
}

}  // namespace

namespace {

// Kept at namespace scope because the host callback is a plain function with no argument to carry
// the test. Each pair is a notice code and a memo id.
std::vector<std::pair<int32_t, int32_t>> g_memoNotices;
void CaptureMemoNotice(int32_t code, int32_t id) { g_memoNotices.emplace_back(code, id); }

std::string Ascii(const KrString& s) {
  // Each character is narrowed to one byte, so this suits ASCII text only.
  std::string out;
  for (int32_t i = 0; i < s.length(); ++i) out.push_back(static_cast<char>(s.at(i).ucs));
  return out;
}

class KwpMemoEditingTest : public KwpMemoTest {
 protected:
  void SetUp() override {
    KwpMemoTest::SetUp();
    g_memoNotices.clear();
    KwpSetHostNotify(CaptureMemoNotice);
  }
  void TearDown() override {
    // The callback is not tied to the document; left in place, it would go on recording for tests
    // that come later.
    KwpSetHostNotify(nullptr);
    KwpMemoTest::TearDown();
  }
  void addMemos(int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
      // The text repeats the id, so a copy that gets a new id can still be traced to the memo it
      // came from.
      KwpMemo* m = new KwpMemo(KrString(("memo " + std::to_string(i)).c_str()));
      m->id = i;
      ASSERT_TRUE(doc()->m_memos.insertAt(doc()->m_memos.getCount(), m));
    }
  }
};

}  // namespace

TEST_F(KwpMemoEditingTest, DatesFormatAndParse) {
  EXPECT_EQ(Ascii(KwpMemo::formatDate(2012, 5, 7, 9, 3, 0)), "2012-05-07T09:03:00Z");
  // The year is written with as many digits as it needs; the other fields are padded to two.
  EXPECT_EQ(Ascii(KwpMemo::formatDate(12345, 12, 31, 23, 59, 59)), "12345-12-31T23:59:59Z");
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"2012-05-07T09:00:05Z", true}, {"2012-05-07T00:00:00Z", true}, {"999-05-07T09:03:00Z", false},
      {"2012-13-07T09:03:00Z", false}, {"2012-05-32T09:03:00Z", false}, {"2012-05-07T24:03:00Z", false},
      {"2012-05-07T09:60:00Z", false}, {"2012-05-07 09:03:00Z", false}, {"2012-05-07T0:30:00Z", false},
      {"2012-05-07T09:0:05Z", false},  {"2012-05-07T09:03:0Z", false},  {"2012-05T09:03:00Z", false},
      {"2012-05-07T0903", false},      {"", false},
  };
  for (const Case& c : cases) {
    // Starting from -1 shows up partial results: in "2012-05-07T24:03:00Z" the year is good but
    // the hour is not, and the year must still be left unwritten.
    int32_t v[6] = {-1, -1, -1, -1, -1, -1};
    EXPECT_EQ(KwpMemo::parseDate(KrString(c.text), &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), c.ok) << c.text;
    if (!c.ok) EXPECT_EQ(v[0], -1) << "a refused text leaves the values: " << c.text;
  }
  int32_t y, mo, d, h, mi, s;
  ASSERT_TRUE(KwpMemo::parseDate(KrString("2012-05-07T09:00:05Z"), &y, &mo, &d, &h, &mi, &s));
  // Packs the fields into one number for a single comparison: 2012 * 10000 + 5 * 100 + 7 is
  // 20120507.
  EXPECT_EQ(y * 10000 + mo * 100 + d, 20120507);
  EXPECT_EQ(h * 10000 + mi * 100 + s, 90005);
  ASSERT_TRUE(KwpMemo::parseDate(KwpMemo::currentDate(), &y, &mo, &d, &h, &mi, &s)) << "the current date reads back";
}

TEST_F(KwpMemoEditingTest, ListOperationsAndKscText) {
  KwpMemoList list;
  // -1 stands for an empty list, since 0 is a valid memo id.
  EXPECT_EQ(list.lastId(), -1);
  EXPECT_FALSE(list.removeById(0));
  for (int32_t id : {0, 2, 5}) {
    KwpMemo* m = new KwpMemo();
    m->id = id;
    ASSERT_TRUE(list.insertAt(list.getCount(), m));
  }
  EXPECT_EQ(list.lastId(), 5);
  // Take the pointer before removing the memo: removeById unlinks it without deleting it, and
  // afterwards the list can no longer find it.
  KwpMemo* two = list.findById(2);
  ASSERT_TRUE(list.removeById(2));
  EXPECT_EQ(list.getCount(), 2);
  EXPECT_EQ(list.findById(2), nullptr);
  EXPECT_EQ(two->id, 2) << "the memo stays alive for the caller";
  delete two;
  EXPECT_TRUE(list.deleteAll());
  EXPECT_EQ(list.getCount(), 0);
  EXPECT_EQ(list.lastId(), -1);

  KwpMemo plain("ascii note");
  EXPECT_EQ(Ascii(plain.text), "ascii note");
  // The cast picks the constructor for C strings; a null pointer gives an empty text.
  KwpMemo none(static_cast<const char*>(nullptr));
  EXPECT_TRUE(none.text.isEmpty());
  std::unique_ptr<KwpMemo> copy(KwpMemo::clone(plain));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Ascii(copy->text), "ascii note");
}

TEST_F(KwpMemoEditingTest, PastedMemosGetNewIdsAndLoneStartsGo) {
  addMemos(6);  // memos 0 to 5
  KwpLinkedText pasted;
  KwpLine* a = line("x[4ab]4y");
  KwpLine* b = line("*2z");
  KwpLine* c = line("q[3r");  // its end is not in the pasted text
  KwpLine* d = line("[9s]9");  // memo 9 is not the document's
  pasted.append(a);
  pasted.append(b);
  pasted.append(c);
  pasted.append(d);
  // New ids are the lowest free ones after 0 to 5, given in text order: memo 4 becomes 6, memo 2
  // becomes 7 and memo 3 becomes 8.
  doc()->adoptPastedMemos(&pasted);
  EXPECT_EQ(dump(a), "x[6ab]6y");
  EXPECT_EQ(dump(b), "*7z");
  EXPECT_EQ(dump(c), "qr") << "a start without its end is dropped";
  // Memo 9 is unknown to the document, so its start goes but its end anchor stays in the line.
  EXPECT_EQ(dump(d), "s]9");
  ASSERT_NE(doc()->m_memos.findById(6), nullptr);
  EXPECT_EQ(Ascii(doc()->m_memos.findById(6)->text), "memo 4");
  EXPECT_EQ(Ascii(doc()->m_memos.findById(7)->text), "memo 2");
  EXPECT_EQ(Ascii(doc()->m_memos.findById(8)->text), "memo 3") << "the copy stays in the list";
  // The host hears of the two memos whose anchors are still in the text. Memo 8 was copied into
  // the list, but its start was dropped, so it is not announced.
  const std::vector<std::pair<int32_t, int32_t>> heard = {{1, 6}, {1, 7}};
  EXPECT_EQ(g_memoNotices, heard);
  doc()->adoptPastedMemos(nullptr);
}

TEST_F(KwpMemoEditingTest, HostHearsTheMemosOfASelectionAndOfRemovedText) {
  KwpLine* a = line("a[1b]1c[2d");
  KwpLine* b = line("e]2f[3g]3");
  body({a, b});
  KwpCaret& caret = doc()->m_caret;
  caret.anchorLine = a;
  caret.anchorOffset = 0;
  caret.caretLine = b;
  caret.caretOffset = 3;  // before "f": memo 3's end is not included
  caret.mode = kKwpCaretText;
  // The selection covers the whole first line and the second up to offset 3, the cell of [3. Memos
  // 1 and 2 both start inside it and are reported with code 1; memo 3 is not.
  doc()->notifyMemosInSelection(&caret);
  std::vector<std::pair<int32_t, int32_t>> expected = {{1, 1}, {1, 2}};
  EXPECT_EQ(g_memoNotices, expected);
  g_memoNotices.clear();
  caret.mode = kKwpCaretInsert;
  doc()->notifyMemosInSelection(&caret);
  EXPECT_TRUE(g_memoNotices.empty()) << "only a selection";
  // From cell 4 of the first line on, memo 1 is already over, so 2 and 3 are reported, now with
  // code 2. The end offset 8 is past the second line's six cells and still covers them all.
  doc()->notifyMemosRemoved(a, b, 4, 8);
  expected = {{2, 2}, {2, 3}};
  EXPECT_EQ(g_memoNotices, expected);
  g_memoNotices.clear();
  doc()->notifyMemosRemoved(nullptr, b, 0, 1);
  EXPECT_TRUE(g_memoNotices.empty());
  // Let go of the lines here, because TearDown deletes the frames that hold them and the caret
  // must not keep pointing there.
  caret.anchorLine = caret.caretLine = nullptr;
}

TEST_F(KwpMemoEditingTest, EndAnchorInATable) {
  KwpFrame* table = doc()->createFrame(kKwpFrameTable);
  table->setContent(table->createContent(kKwpFrameTable));
  KwpRow* row = new KwpRow(table->table(), 2);
  KrRect r1(0, 0, 100, 100), r2(100, 0, 200, 100);
  ASSERT_NE(row->getCellAt(0)->createFrame(doc(), nullptr, &r1), nullptr);
  ASSERT_NE(row->getCellAt(1)->createFrame(doc(), nullptr, &r2), nullptr);
  table->table()->setFirstRow(row);
  // The memo starts in the first cell and ends in the second, so the search has to cross from one
  // cell's text to the next.
  KwpLine* first = line("p[5q");
  KwpLine* second = line("r]5s");
  row->getCellAt(0)->m_pFrame->linkedText()->append(first);
  row->getCellAt(1)->m_pFrame->linkedText()->append(second);
  KwpTextPos p;
  // The whole table: only lines marked as holding ends (or to lay out).
  EXPECT_EQ(p.findMemoEndInTable(5, table), 1);
  EXPECT_EQ(p.line, second);
  EXPECT_EQ(p.offset, 1);
  EXPECT_EQ(p.findMemoEndInTable(4, table), 0);
  // From a place in the first cell on through the next cell.
  p.set(first, 2);
  // Without a table the search starts from p itself and finds the table through the line's place
  // in it.
  EXPECT_EQ(p.findMemoEndInTable(5, nullptr), 1);
  EXPECT_EQ(p.line, second);
  p.set(second, 2);
  EXPECT_EQ(p.findMemoEndInTable(5, nullptr), 0) << "the anchor lies before the place";
  KwpTextPos outside;
  outside.set(line("plain"), 0);
  EXPECT_EQ(outside.findMemoEndInTable(5, nullptr), 0);
  // This line was never put in a frame, and the table was not added to m_frames, so both have to
  // be deleted here.
  delete outside.line;
  delete table;
}

namespace {

// Deleting a selection that holds a whole memo, from its start anchor on,
// tells the host the memo goes (code 2) and leaves its anchors to go with
// the text; a memo only cut by the selection is not reported.
TEST_F(KwpMemoEditingTest, DeletingAWholeMemoTellsTheHost) {
  struct Case {
    const char* name;
    int32_t from, to;
    std::vector<std::pair<int32_t, int32_t>> notices;
    const char* after;
  } cases[] = {{"memo 1 whole", 1, 4, {{2, 1}}, "a[1b]1c[2d]2e"},
               {"both memos cut", 2, 6, {}, "a[1]1bc[2d]2e"}};
  // Cells: a 0, [1 1, b 2, ]1 3, c 4, [2 5, d 6, ]2 7, e 8. The range 1 to 4 holds memo 1 with
  // both anchors. The range 2 to 6 holds the end of memo 1 and the start of memo 2: ]1 moves from
  // cell 3 to cell 2, in front of the selected b, while [2 already follows c, so both memos keep
  // their pairs.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_memoNotices.clear();
    // Each case needs a fresh line, since the call may move anchors within it.
    KwpLine* a = line("a[1b]1c[2d]2e");
    body({a});
    KwpCaret& caret = doc()->m_caret;
    caret.anchorLine = a;
    caret.anchorOffset = c.from;
    caret.anchorIndex = -1;
    caret.caretLine = a;
    caret.caretOffset = c.to;
    caret.caretIndex = -1;
    caret.mode = kKwpCaretText;
    ASSERT_EQ(dump(a), "a[1b]1c[2d]2e");
    caret.adjustMemoAnchorsForDelete();
    EXPECT_EQ(g_memoNotices, c.notices);
    // The whole memo's anchors stay where they are, to go with the text.
    EXPECT_EQ(dump(a), c.after);
    caret.anchorLine = caret.caretLine = nullptr;
    caret.mode = kKwpCaretNone;
  }
}

}  // namespace
