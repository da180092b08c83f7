// Undo and redo of the word-processor document: bounded stacks, steps and
// the ten-step history, grouping, provisional entries, saved positions that
// survive relayout, merged typing and deletion records, replaced strings,
// link marker pairs and the view's history commands.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kwp/layout/KwpFrameFixture.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/base/KwpHyperlinkList.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/layout/KwpLineEdit.h"

namespace {

// Counts its live instances, so that the tests see what the stacks delete.
class Tracked : public KwpObject {
 public:
  explicit Tracked(int32_t* live) : m_live(live) { ++*m_live; }
  ~Tracked() override { --*m_live; }

 private:
  int32_t* m_live;
};

class KwpUndoTest : public KwpFrameTest {
 protected:
  KwpUndoManager& undo() { return doc()->m_undo; }
  KwpHyperlinkList& links() { return doc()->m_linkStore.m_hyperlinks; }
  KwpLine* textLine(const std::string& s) {
    KwpLine* l = line(body(), {});
    for (char ch : s) KwpLayout::insertChar(doc(), l, l->getCount(), text(ch), false);
    return l;
  }
  static std::string textOf(const KwpLine* l) {
    std::string s;
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      s += c->getKind() == kKwpCharHyperlink ? ((c->getFlags() & 1) ? '[' : ']')
                                              : static_cast<char>(c->code);
    }
    return s;
  }
  // Types s at the index as the typing path does: cells in, then recorded.
  void type(KwpLine* l, int32_t at, const std::string& s) {
    for (size_t i = 0; i < s.size(); ++i)
      KwpLayout::insertChar(doc(), l, at + static_cast<int32_t>(i), text(s[i]), false);
    undo().recordTyping(doc(), body(), l, at, static_cast<int32_t>(s.size()), true);
  }
  void TearDown() override {
    undo().resetUndoData();
    doc()->m_caret.reset();
    KwpFrameTest::TearDown();
  }
};

class BoundedStackTest : public KrTestHeap {};

TEST_F(BoundedStackTest, FullStackDropsItsOldestElement) {
  int32_t live = 0;
  {
    BoundedStack stack;
    EXPECT_EQ(stack.limit(), 100);
    EXPECT_EQ(stack.push(nullptr), nullptr);
    KwpObject* first = stack.push(new Tracked(&live));
    KwpObject* second = stack.push(new Tracked(&live));
    for (int32_t i = 2; i < 100; ++i) stack.push(new Tracked(&live));
    EXPECT_EQ(live, 100);
    EXPECT_EQ(stack.at(0), first);
    KwpObject* last = stack.push(new Tracked(&live));  // the 101st
    EXPECT_EQ(stack.count(), 100);
    EXPECT_EQ(live, 100);
    EXPECT_EQ(stack.at(0), second);
    EXPECT_EQ(stack.top(), last);
    // Slots removed without deleting, then popped with and without delete.
    KwpObject* bottom = stack.at(0);
    stack.removeRange(0, 1);
    stack.removeRange(500, 1);
    EXPECT_EQ(stack.count(), 99);
    delete bottom;
    EXPECT_EQ(stack.pop(false), last);
    delete last;
    stack.pop(true);
    EXPECT_EQ(live, 97);
  }
  EXPECT_EQ(live, 0);  // the stack deletes what it holds
}

TEST_F(KwpUndoTest, StepsGroupingAndTheTenStepHistory) {
  // Eleven ungrouped records: the oldest step goes.
  for (int32_t i = 0; i < 11; ++i) ASSERT_TRUE(undo().record(2102, new KwpUndoMark()));
  EXPECT_EQ(undo().undoStack().count(), 10);
  undo().resetUndoData();
  EXPECT_FALSE(undo().canUndo());

  // Three grouped records form one step: undone and redone at once, redone
  // in the order they were made.
  EXPECT_FALSE(undo().setGrouping(true));
  KwpObject* r[3];
  for (KwpObject*& x : r) {
    x = new KwpUndoMark();
    ASSERT_TRUE(undo().record(2103, x));
  }
  EXPECT_TRUE(undo().setGrouping(false));
  EXPECT_EQ(undo().undoStack().count(), 3);
  EXPECT_EQ(undo().topUndo()->continues, 1);
  EXPECT_EQ(static_cast<KwpUndoEntry*>(undo().undoStack().at(0))->continues, 0);
  ASSERT_EQ(undo().undo(doc(), nullptr), 1);
  EXPECT_EQ(undo().undoStack().count(), 0);
  EXPECT_EQ(undo().redoStack().count(), 3);
  ASSERT_EQ(undo().redo(doc(), nullptr), 1);
  ASSERT_EQ(undo().undoStack().count(), 3);
  for (int32_t i = 0; i < 3; ++i)
    EXPECT_EQ(static_cast<KwpUndoEntry*>(undo().undoStack().at(i))->record, r[i]);
  EXPECT_TRUE(doc()->isModified());

  // Older steps of ten grouped entries each still count as one step.
  undo().resetUndoData();
  for (int32_t step = 0; step < 12; ++step) {
    const bool before = undo().setGrouping(true);
    for (int32_t i = 0; i < 3; ++i) undo().record(2104, new KwpUndoMark());
    undo().setGrouping(before);
  }
  EXPECT_EQ(undo().undoStack().count(), 30);

  // Recording after an undo empties the redo stack.
  ASSERT_EQ(undo().undo(doc(), nullptr), 1);
  EXPECT_EQ(undo().redoStack().count(), 3);
  undo().record(2102, new KwpUndoMark());
  EXPECT_EQ(undo().redoStack().count(), 0);
  EXPECT_FALSE(undo().record(2102, nullptr));
}

TEST_F(KwpUndoTest, ProvisionalEntriesAndFailingRoutines) {
  ASSERT_TRUE(undo().push(kKwpUndoObjectMove, new KwpUndoMark()));
  ASSERT_TRUE(undo().push(kKwpUndoObjectMove, new KwpUndoMark()));
  EXPECT_EQ(undo().undoStack().count(), 1);
  undo().record(2102, new KwpUndoMark());
  EXPECT_EQ(undo().undoStack().count(), 2);
  undo().push(kKwpUndoObjectMove, new KwpUndoMark());
  EXPECT_EQ(undo().undoStack().count(), 3);  // the record is no provisional top

  // A step marker needs a view; a kind without routine fails; both leave
  // the stacks as they are.
  undo().resetUndoData();
  undo().record(kKwpUndoStepMarker, new KwpUndoMark());
  EXPECT_EQ(undo().undo(doc(), nullptr), 0);
  EXPECT_EQ(undo().undoStack().count(), 1);
  EXPECT_EQ(undo().undo(doc(), &doc()->m_view), 1);
  undo().record(2010, new KwpUndoMark());
  EXPECT_EQ(undo().undo(doc(), &doc()->m_view), 0);
  EXPECT_EQ(undo().undoStack().count(), 1);
  EXPECT_FALSE(undo().canCancel());
  // The view's command wipes the history after a failure.
  EXPECT_EQ(doc()->m_view.undoCommand(), 0);
  EXPECT_FALSE(undo().canUndo());
  EXPECT_FALSE(undo().canRedo());
  EXPECT_EQ(doc()->m_view.redoCommand(), 0);
  EXPECT_EQ(doc()->m_view.cancelCommand(), 0);
}

TEST_F(KwpUndoTest, SavedPositionsCompareAndSurviveRelayout) {
  KwpLine* l = textLine("abcdef");
  KwpUndoItem at;
  EXPECT_EQ(at.init(nullptr, body(), l, 4), 0);
  EXPECT_EQ(at.init(doc(), body(), nullptr, 4), 0);
  ASSERT_EQ(at.init(doc(), body(), l, 4), 1);
  EXPECT_EQ(at.frameType, kKwpFrameBody);
  EXPECT_EQ(at.pageNumber, 1);
  // The line breaks after "abc": the position still finds the 'e'.
  KwpLine* tail = KwpLayout::splitLine(l, 3, nullptr, nullptr);
  ASSERT_NE(tail, nullptr);
  KwpTextPos pos;
  ASSERT_EQ(at.resolve(doc(), &pos, 0), 1);
  EXPECT_EQ(pos.line, tail);
  EXPECT_EQ(pos.offset, 1);
  KwpUndoItem none;
  EXPECT_EQ(none.resolve(doc(), &pos, 0), 0);

  KwpUndoItem other = at;
  struct Case {
    int32_t offset;
    int32_t length;
    int32_t answer;
  };
  const Case cases[] = {{4, 2, 1}, {6, 2, 2}, {5, 2, 3}, {2, 2, 4},
                        {9, 2, 0}, {4, 30000, 0}, {34004, 30000, 0}};
  for (const Case& k : cases) {
    KwpUndoItem self = at;
    self.charOffset = k.offset;
    EXPECT_EQ(self.compareSpan(other, k.length), k.answer) << k.offset << " " << k.length;
  }
  other.lineIndex = 1;
  EXPECT_EQ(at.compareSpan(other, 2), 0);
}

TEST_F(KwpUndoTest, NotePositionsFollowTheirTextToAnotherNoteArea) {
  const KrRect area(0, 12000, 9000, 14000);
  KwpFrame* notes = onPage(page(), kKwpFrameNotes, area, true);
  KwpLine* n1 = line(notes, {text('n'), text('o')});
  KwpLine* n2 = line(notes, {text('t'), text('e')});
  n1->m_nGroupRef = 5;
  n2->m_nGroupRef = 6;
  KwpUndoItem at;
  ASSERT_EQ(at.init(doc(), notes, n2, 1), 1);
  EXPECT_EQ(at.frameType, kKwpFrameNotes);
  // Relayout moves the second note to the note area of the next page.
  addPage();
  KwpFrame* next = onPage(doc()->getPageAt(2), kKwpFrameNotes, area, true);
  notes->linkedText()->unlink(n2);
  next->linkedText()->append(n2);
  KwpTextPos pos;
  ASSERT_EQ(at.resolve(doc(), &pos, 0), 1);
  EXPECT_EQ(pos.line, n2);
  EXPECT_EQ(pos.offset, 1);
}

TEST_F(KwpUndoTest, TypingMergesAndIsTakenBackAndRedone) {
  KwpLine* l = textLine("ab");
  type(l, 2, "cde");
  type(l, 5, "fg");  // directly after: one record
  ASSERT_EQ(undo().undoStack().count(), 1);
  auto* span = static_cast<KwpUndoTextSpan*>(undo().topUndo()->record);
  EXPECT_EQ(undo().topUndo()->kind, kKwpUndoTyping);
  EXPECT_EQ(span->count, 5);
  type(l, 0, "x");  // elsewhere: a new record
  EXPECT_EQ(undo().undoStack().count(), 2);
  EXPECT_EQ(textOf(l), "xabcdefg");

  ASSERT_EQ(doc()->m_view.undoCommand(), 1);
  EXPECT_EQ(textOf(l), "abcdefg");
  ASSERT_EQ(doc()->m_view.undoCommand(), 1);
  EXPECT_EQ(textOf(l), "ab");
  EXPECT_EQ(doc()->m_caret.caretOffset, 2);
  ASSERT_EQ(doc()->m_view.redoCommand(), 1);
  EXPECT_EQ(textOf(l), "abcdefg");
  EXPECT_EQ(doc()->m_caret.caretOffset, 7);
  ASSERT_EQ(doc()->m_view.redoCommand(), 1);
  EXPECT_EQ(textOf(l), "xabcdefg");

  // Typed characters erased again through typing leave no record.
  undo().resetUndoData();
  type(l, 8, "hi");
  undo().recordTyping(doc(), body(), l, 10, -2, true);
  EXPECT_EQ(undo().undoStack().count(), 0);
}

// Characters inserted one by one with recording: typed codes (below 151)
// join the typing step they directly follow; other codes and
// insertions elsewhere are steps of their own.
TEST_F(KwpUndoTest, RecordedCharacterInsertsJoinTheTypingTheyFollow) {
  struct Case {
    const char* name;
    std::vector<std::pair<int32_t, uint16_t>> inserts;  // index, code
    int32_t steps;
    const char* afterOneUndo;
  } cases[] = {
      {"a run typed at the end", {{2, 'c'}, {3, 'd'}, {4, 'e'}}, 1, "ab"},
      {"a run typed in the middle", {{1, 'x'}, {2, 'y'}}, 1, "ab"},
      {"a second place", {{2, 'c'}, {0, 'x'}}, 2, "abc"},
      {"a code of 151 and above", {{2, 'c'}, {3, 151}}, 2, "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    undo().resetUndoData();
    KwpLine* l = textLine("ab");
    for (const auto& [at, code] : c.inserts) {
      ASSERT_EQ(KwpLayout::insertChar(doc(), l, at, text(code), true), 1);
    }
    EXPECT_EQ(undo().undoStack().count(), c.steps);
    ASSERT_EQ(doc()->m_view.undoCommand(), 1);
    EXPECT_EQ(textOf(l), c.afterOneUndo);
  }
}

TEST_F(KwpUndoTest, DeletionsMergeByDirection) {
  KwpLine* l = textLine("abcdefgh");
  // Three Backspace presses at the end: the position moves back, the text
  // grows at the front.
  for (int32_t at = 7; at >= 5; --at)
    ASSERT_EQ(KwpLayout::deleteChars(doc(), l, at, 1, false, true), 1);
  EXPECT_EQ(textOf(l), "abcde");
  ASSERT_EQ(undo().undoStack().count(), 1);
  auto* span = static_cast<KwpUndoTextSpan*>(undo().topUndo()->record);
  EXPECT_EQ(undo().topUndo()->kind, kKwpUndoDeleteChars);
  EXPECT_EQ(span->count, 3);
  EXPECT_EQ(span->position.charOffset, 5);
  // Three Delete presses at one place: a new record growing at its end.
  for (int32_t i = 0; i < 3; ++i) ASSERT_EQ(KwpLayout::deleteChars(doc(), l, 1, 1, true, true), 1);
  EXPECT_EQ(textOf(l), "ae");
  ASSERT_EQ(undo().undoStack().count(), 2);
  span = static_cast<KwpUndoTextSpan*>(undo().topUndo()->record);
  EXPECT_EQ(span->count, 3);
  ASSERT_NE(span->text, nullptr);
  EXPECT_EQ(span->text->cellAt(0)->code, 'b');
  EXPECT_EQ(span->text->cellAt(2)->code, 'd');

  ASSERT_EQ(doc()->m_view.undoCommand(), 1);
  EXPECT_EQ(textOf(l), "abcde");
  ASSERT_EQ(doc()->m_view.undoCommand(), 1);
  EXPECT_EQ(textOf(l), "abcdefgh");
  ASSERT_EQ(doc()->m_view.redoCommand(), 1);
  EXPECT_EQ(textOf(l), "abcde");
  ASSERT_EQ(doc()->m_view.redoCommand(), 1);
  EXPECT_EQ(textOf(l), "ae");

  // Bad ranges record nothing and change nothing.
  EXPECT_EQ(KwpLayout::deleteChars(doc(), l, 5, 1, true, true), 0);
  EXPECT_EQ(textOf(l), "ae");
  EXPECT_EQ(undo().undoStack().count(), 2);
}

TEST_F(KwpUndoTest, ReplacedStringsAreCutAndExchanged) {
  KwpLine* l = textLine("a12z");
  const uint16_t now[] = {'1', '2'};
  const uint16_t before[] = {'x', 'y', 'w'};
  ASSERT_TRUE(undo().recordReplaceString(doc(), body(), l, 1, before, 3, now, 2));
  ASSERT_EQ(doc()->m_view.undoCommand(), 1);
  EXPECT_EQ(textOf(l), "axywz");
  ASSERT_EQ(doc()->m_view.redoCommand(), 1);
  EXPECT_EQ(textOf(l), "a12z");

  std::u16string longText(300, u'q');
  ASSERT_TRUE(undo().recordReplaceString(
      doc(), body(), l, 1, reinterpret_cast<const uint16_t*>(longText.data()), 300, now, 2));
  auto* r = static_cast<KwpUndoReplaceString*>(undo().topUndo()->record);
  EXPECT_EQ(r->oldLength, 260);
  EXPECT_EQ(r->oldText[260], 0);
  EXPECT_FALSE(undo().recordReplaceString(doc(), body(), nullptr, 0, now, 2, now, 2));
}

TEST_F(KwpUndoTest, LinkMarkersAreUndoneAndRedone) {
  KwpLine* l = textLine("abcd");
  KwpCaret& caret = doc()->m_caret;
  caret.setLine(l, 3, kKwpCaretInsert, false, false);
  caret.setSelection(l, 1, -1);
  caret.mode = kKwpCaretText;
  KwpLinkRecord* r = links().add(KrString("#x"), {}, {});
  ASSERT_EQ(links().insertLink(doc(), r->id), 1);
  EXPECT_EQ(textOf(l), "a[bc]d");
  ASSERT_EQ(undo().topUndo()->kind, kKwpUndoMarkerPairInserted);
  EXPECT_EQ(static_cast<KwpUndoCharPair*>(undo().topUndo()->record)->namedIndex, 0);

  ASSERT_EQ(doc()->m_view.undoCommand(), 1);
  EXPECT_EQ(textOf(l), "abcd");
  ASSERT_EQ(doc()->m_view.redoCommand(), 1);
  EXPECT_EQ(textOf(l), "a[bc]d");
  ASSERT_TRUE(links().locateMarkers(l, r));

  ASSERT_EQ(links().removeLink(doc(), r->id), 1);
  EXPECT_EQ(textOf(l), "abcd");
  ASSERT_EQ(undo().topUndo()->kind, kKwpUndoMarkerPairRemoved);
  ASSERT_EQ(doc()->m_view.undoCommand(), 1);
  EXPECT_EQ(textOf(l), "a[bc]d");
  EXPECT_TRUE(links().locateMarkers(l, r));
  ASSERT_EQ(doc()->m_view.redoCommand(), 1);
  EXPECT_EQ(textOf(l), "abcd");

  // Markers that are no longer where the record says make the undo fail,
  // and the command drops the history.
  ASSERT_EQ(doc()->m_view.undoCommand(), 1);
  KwpLayout::deleteChars(doc(), l, 1, 1, false, false);
  EXPECT_EQ(textOf(l), "abc]d");
  ASSERT_TRUE(undo().canUndo());
  EXPECT_EQ(doc()->m_view.undoCommand(), 0);
  EXPECT_FALSE(undo().canUndo());
  EXPECT_EQ(textOf(l), "abc]d");
}

TEST_F(KwpUndoTest, TextTypedThroughTheViewIsUndoneAsOneStep) {
  KwpLine* l = paragraph("PQ");
  KwpCaret& caret = doc()->m_caret;
  caret.setLine(l, 1, kKwpCaretInsert, false, false);
  KwpView& view = doc()->m_view;
  const std::u16string ab = u"ab", c = u"c";
  ASSERT_EQ(view.insertText(reinterpret_cast<const uint16_t*>(ab.data()), 2, true, false, 0), 1);
  ASSERT_EQ(view.insertText(reinterpret_cast<const uint16_t*>(c.data()), 1, true, false, 0), 1);
  EXPECT_EQ(textOf(l), "PabcQ\n");
  ASSERT_EQ(undo().undoStack().count(), 1);
  EXPECT_EQ(static_cast<KwpUndoTextSpan*>(undo().topUndo()->record)->count, 3);
  ASSERT_EQ(view.undoCommand(), 1);
  EXPECT_EQ(textOf(l), "PQ\n");
  ASSERT_EQ(view.redoCommand(), 1);
  EXPECT_EQ(textOf(l), "PabcQ\n");
  EXPECT_EQ(caret.caretOffset, 4);

  // Text with a paragraph end is recorded as an inserted range.
  auto paragraphs = [&]() {
    std::string s;
    KwpLinkedText* list = body()->linkedText();
    for (KwpLine* p = list->first(); p != nullptr; p = list->nextInList(p))
      s += textOf(p) + (p->isParaEnd() ? "|" : "");
    return s;
  };
  const std::string before = paragraphs();
  caret.setLine(l, 1, kKwpCaretInsert, false, false);
  const std::u16string two = u"x\r\ny";
  ASSERT_EQ(view.insertText(reinterpret_cast<const uint16_t*>(two.data()), 4, true, false, 0), 1);
  const std::string after = paragraphs();
  EXPECT_NE(after, before);
  ASSERT_EQ(undo().topUndo()->kind, kKwpUndoInsertRange);
  ASSERT_EQ(view.undoCommand(), 1);
  EXPECT_EQ(paragraphs(), before);
  ASSERT_EQ(view.redoCommand(), 1);
  EXPECT_EQ(paragraphs(), after);
  // Without recording asked for, nothing is recorded.
  const int32_t entries = undo().undoStack().count();
  ASSERT_EQ(view.insertText(reinterpret_cast<const uint16_t*>(c.data()), 1, false, false, 0), 1);
  EXPECT_EQ(undo().undoStack().count(), entries);
}

TEST_F(KwpUndoTest, TextTypedOverASelectionUndoesWithTheDeletion) {
  KwpLine* l1 = paragraph("ab");
  KwpLine* l2 = paragraph("cd");
  KwpCaret& caret = doc()->m_caret;
  KwpView& view = doc()->m_view;
  auto all = [&]() {
    std::string s;
    KwpLinkedText* list = body()->linkedText();
    // Paragraphs, whatever lines they are cut into before layout.
    for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l))
      s += textOf(l) + (l->isParaEnd() ? "|" : "");
    return s;
  };
  const std::string before = all();
  // From 'b' to 'd' across the paragraph end.
  caret.setLine(l2, 1, kKwpCaretInsert, false, false);
  caret.setSelection(l1, 1, -1);
  caret.mode = kKwpCaretText;
  const std::u16string x = u"X";
  ASSERT_EQ(view.insertText(reinterpret_cast<const uint16_t*>(x.data()), 1, true, false, 0), 1);
  const std::string after = all();
  EXPECT_EQ(after.find('b'), std::string::npos);
  EXPECT_EQ(after.find('c'), std::string::npos);
  EXPECT_NE(after.find('X'), std::string::npos);
  ASSERT_EQ(undo().undoStack().count(), 2);
  EXPECT_EQ(static_cast<KwpUndoEntry*>(undo().undoStack().at(0))->kind, kKwpUndoDeleteRange);

  // One undo takes back the typing and the deletion, and selects the text.
  ASSERT_EQ(view.undoCommand(), 1);
  EXPECT_EQ(all(), before);
  EXPECT_EQ(undo().undoStack().count(), 0);
  EXPECT_EQ(caret.mode, kKwpCaretText);
  ASSERT_EQ(view.redoCommand(), 1);
  EXPECT_EQ(all(), after);
  ASSERT_EQ(view.undoCommand(), 1);
  EXPECT_EQ(all(), before);

  // A range holding a link mark is recorded too: undo brings the marks back.
  KwpLine* l3 = line(body(), {text('p'), link(3, 1), text('q'), link(3, 2), text(10)});
  undo().record(2102, new KwpUndoMark());
  caret.setLine(l3, 3, kKwpCaretInsert, false, false);
  caret.setSelection(l3, 0, -1);
  caret.mode = kKwpCaretText;
  const std::string withLink = all();
  ASSERT_EQ(view.insertText(reinterpret_cast<const uint16_t*>(x.data()), 1, true, false, 0), 1);
  ASSERT_EQ(undo().undoStack().count(), 3) << "the marker, the deletion and the typing";
  EXPECT_EQ(undo().topUndo()->kind, kKwpUndoTyping);
  ASSERT_EQ(view.undoCommand(), 1);
  EXPECT_EQ(all(), withLink);
  EXPECT_EQ(l3->getAt(1)->getKind(), kKwpCharHyperlink);
}

TEST_F(KwpUndoTest, MemoChangesOfOneMemoUndoTogether) {
  KwpMemo* memo = new KwpMemo(KrString("one"));
  const int32_t id = doc()->m_memos.insertWithLowestFreeId(memo);
  KwpMemo* other = new KwpMemo(KrString("x"));
  const int32_t otherId = doc()->m_memos.insertWithLowestFreeId(other);
  ASSERT_TRUE(undo().recordMemo(doc(), id));
  memo->setText(KrString("two"));
  ASSERT_TRUE(undo().recordMemo(doc(), id));  // joins the step
  memo->setText(KrString("three"));
  ASSERT_TRUE(undo().recordMemo(doc(), otherId));  // another memo: a step of its own
  other->setText(KrString("y"));
  EXPECT_FALSE(undo().recordMemo(doc(), 999));
  ASSERT_EQ(undo().undoStack().count(), 3);

  ASSERT_EQ(doc()->m_view.undoCommand(), 1);
  EXPECT_TRUE(other->text == KrString("x"));
  EXPECT_TRUE(memo->text == KrString("three"));
  ASSERT_EQ(doc()->m_view.undoCommand(), 1);
  EXPECT_TRUE(memo->text == KrString("one"));
  EXPECT_FALSE(undo().canUndo());
  ASSERT_EQ(doc()->m_view.redoCommand(), 1);
  EXPECT_TRUE(memo->text == KrString("three"));
  EXPECT_TRUE(other->text == KrString("x"));
}


// A deleted range holding floating objects keeps them in its record: undo
// puts them back anchored at their cells, redo takes them out again, and a
// dropped history deletes them with the record.
TEST_F(KwpUndoTest, RangesKeepTheirFloatingObjects) {
  KwpFrame* f = floating(kKwpFrameTextBox, KrRect(0, 0, 500, 500));
  KwpFrame* g = floating(kKwpFrameTextBox, KrRect(0, 0, 300, 300));
  const int32_t fid = f->m_nId, gid = g->m_nId;
  KwpLine* l = line(body(), {text('a'), text('b'), anchor(f), text('c'), anchor(g), text('d')});
  f->m_pAnchorLine = g->m_pAnchorLine = l;
  f->m_nAnchorIndex = 2;
  g->m_nAnchorIndex = 4;
  doc()->m_selFrames.append(f);
  KwpView& view = doc()->m_view;
  auto anchoredAt = [&](int32_t id, int32_t index) {
    KwpFrame* x = doc()->findFrameById(id);
    return x != nullptr && x->m_pOwner == &doc()->m_floatFrames && x->m_pAnchorLine != nullptr &&
           x->m_nAnchorIndex == index &&
           x->m_pAnchorLine->getAt(index)->getKind() == kKwpCharObject &&
           x->m_pAnchorLine->getAt(index)->code == id;
  };
  ASSERT_EQ(undo().deleteRangeRecorded(doc(), l, l, 1, 5), 1);
  ASSERT_NE(undo().topUndo(), nullptr);
  EXPECT_EQ(undo().topUndo()->kind, kKwpUndoDeleteRange);
  EXPECT_EQ(textOf(l), "ad");
  EXPECT_EQ(doc()->findFrameById(fid), nullptr);
  EXPECT_EQ(doc()->findFrameById(gid), nullptr);
  EXPECT_EQ(doc()->m_selFrames.getCount(), 0) << "the selection forgets them";

  ASSERT_EQ(view.undoCommand(), 1);
  EXPECT_TRUE(anchoredAt(fid, 2));
  EXPECT_TRUE(anchoredAt(gid, 4));
  ASSERT_EQ(view.redoCommand(), 1);
  EXPECT_EQ(doc()->findFrameById(fid), nullptr);
  ASSERT_EQ(view.undoCommand(), 1);
  EXPECT_TRUE(anchoredAt(fid, 2));
  ASSERT_EQ(view.redoCommand(), 1);
  // The frames are the record's now: dropping the history deletes them.
  undo().resetUndoData();
  EXPECT_EQ(doc()->findFrameById(fid), nullptr);

  // A frame floating without an anchor cell on a line that leaves with the
  // range stays, anchored where the range began.
  KwpLine* p1 = line(body(), {text('p'), text('q')});
  KwpLine* p2 = line(body(), {text('r')});
  KwpLine* p3 = line(body(), {text('s'), text('t')});
  KwpFrame* loose = floating(kKwpFrameTextBox, KrRect(0, 0, 200, 200));
  loose->m_pAnchorLine = p2;
  ASSERT_EQ(undo().deleteRangeRecorded(doc(), p1, p3, 1, 1), 1);
  EXPECT_EQ(loose->m_pOwner, &doc()->m_floatFrames);
  EXPECT_EQ(loose->m_pAnchorLine, p1);
  EXPECT_EQ(loose->m_nAnchorIndex, 1);
  undo().resetUndoData();  // the cut lines go; nothing points at them

  // A table anchored in the range travels with its frame.
  KwpFrame* table = doc()->createTableFrame();
  ASSERT_NE(table, nullptr);
  doc()->m_floatFrames.insertByOrder(table, kKwpOrderAppend);
  const int32_t tid = table->m_nId;
  KwpLine* t = line(body(), {text('u'), anchor(table), text('v')});
  table->m_pAnchorLine = t;
  table->m_nAnchorIndex = 1;
  ASSERT_EQ(undo().deleteRangeRecorded(doc(), t, t, 1, 2), 1);
  EXPECT_EQ(doc()->findFrameById(tid), nullptr);
  ASSERT_EQ(view.undoCommand(), 1);
  EXPECT_TRUE(anchoredAt(tid, 1));
  EXPECT_NE(doc()->findFrameById(tid)->table(), nullptr);

  // An object cell whose frame cannot leave with the text would dangle:
  // the delete is refused and nothing changes.
  undo().record(2102, new KwpUndoMark());
  KwpLine* m = line(body(), {text('x'), anchor(body()), text('y')});
  EXPECT_EQ(undo().deleteRangeRecorded(doc(), m, m, 0, 3), 0);
  EXPECT_EQ(m->getCount(), 3);
  EXPECT_NE(undo().topUndo(), nullptr) << "the history stays";
}

// A floating frame that leaves with a cut range loses its anchor line and
// page while it is out; undo puts it back on the page it was shown on (not
// the page of its anchor text), at its cell, with its wrap bits, offsets
// and rectangle; redo takes it out again.
TEST_F(KwpUndoTest, CutFramesComeBackWhereTheyStood) {
  KwpFrame* secondBody = addPage();
  ASSERT_NE(secondBody, nullptr);
  KwpPage* shownOn = doc()->getPageAt(2);
  ASSERT_NE(shownOn, nullptr);
  ASSERT_NE(shownOn, page());
  KwpFrame* f = floating(kKwpFrameTextBox, KrRect(100, 200, 900, 700));
  const int32_t id = f->m_nId;
  f->setPage(shownOn, 0);
  f->m_nFlags0 = static_cast<uint8_t>(f->m_nFlags0 | 0x20);  // top and bottom
  f->m_nAnchorOffsetX = 120;
  f->m_nAnchorOffsetY = -340;
  KwpLine* l = line(body(), {text('a'), text('b'), anchor(f), text('c')});
  f->m_pAnchorLine = l;
  f->m_nAnchorIndex = 2;
  KwpView& view = doc()->m_view;

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    if (round == 0) {
      ASSERT_EQ(undo().deleteRangeRecorded(doc(), l, l, 1, 3), 1);
    } else {
      ASSERT_EQ(view.redoCommand(), 1);
    }
    EXPECT_EQ(textOf(l), "ac");
    EXPECT_EQ(doc()->findFrameById(id), nullptr);
    const auto* held = static_cast<const KwpUndoRange*>(undo().topUndo()->record);
    ASSERT_NE(held->frames, nullptr);
    ASSERT_EQ(held->frames->first(), f);
    EXPECT_EQ(f->m_pAnchorLine, nullptr);
    EXPECT_EQ(f->storedPage(), nullptr) << "no page is kept while the frame is out";
    ASSERT_EQ(held->frameStates.size(), 1u);
    EXPECT_EQ(held->frameStates[0]->frameId, id);

    ASSERT_EQ(view.undoCommand(), 1);
    ASSERT_EQ(doc()->findFrameById(id), f);
    EXPECT_EQ(f->m_pOwner, &doc()->m_floatFrames);
    ASSERT_NE(f->m_pAnchorLine, nullptr);
    ASSERT_LT(f->m_nAnchorIndex, f->m_pAnchorLine->getCount());
    const KwpChar* cell = f->m_pAnchorLine->getAt(f->m_nAnchorIndex);
    EXPECT_EQ(cell->getKind(), kKwpCharObject);
    EXPECT_EQ(cell->code, id);
    EXPECT_EQ(f->m_nAnchorIndex, 2);
    EXPECT_EQ(f->storedPage(), shownOn);
    EXPECT_EQ((f->m_nFlags0 >> 4) & 0x03, 2);
    EXPECT_EQ(f->m_nAnchorOffsetX, 120);
    EXPECT_EQ(f->m_nAnchorOffsetY, -340);
    EXPECT_TRUE(f->m_rect == KrRect(100, 200, 900, 700));
    EXPECT_EQ(textOf(f->m_pAnchorLine).size(), 4u);
    // Back in the document the record holds nothing.
    const auto* back = static_cast<const KwpUndoRange*>(undo().topRedo()->record);
    EXPECT_EQ(back->frames, nullptr);
    EXPECT_TRUE(back->frameStates.empty());
  }
}


}  // namespace
