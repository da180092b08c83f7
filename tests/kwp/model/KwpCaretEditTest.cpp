// The caret edits a laid-out body text: typing, paragraph marks that split
// and join paragraphs, deletion forward and backward, selections by key,
// select all, the selected text, and undo and redo of every edit back to
// the original text.
#include <gtest/gtest.h>

#include "kwp/model/styles/KwpStyleSheet.h"

#include <cstring>
#include <string>
#include <vector>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/caret/KwpParaRange.h"
#include "kwp/model/styles/KwpNumberLevel.h"
#include "kwp/model/styles/KwpNumbering.h"
#include "kwp/model/styles/KwpNumberingList.h"
#include "kwp/base/KwpLineWatch.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLayoutFixture.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/layout/KwpRelayout.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/document/KwpSection.h"

namespace {

class KwpCaretEditTest : public KwpLayoutTest {
 protected:
  void SetUp() override {
    KwpLayoutTest::SetUp();
    doc()->m_nViewKind = 1;
    view()->resX = view()->resY = 96;
    view()->setSurfaceSize(800, 600);
  }

  KwpView* view() { return &doc()->m_view; }
  KwpCaret& caret() { return doc()->m_caret; }

  // Paragraphs of ASCII text, laid out, the caret at the start.
  void text(const std::vector<std::string>& paragraphs) {
    clearFrame(body());
    for (const std::string& p : paragraphs) paragraph(p);
    layoutAll(body());
    caret().setLine(body()->linkedText()->first(), 0, kKwpCaretInsert, true, true);
  }

  // The body's text, '|' for a paragraph mark.
  std::string all() {
    std::string s;
    KwpLinkedText* list = body()->linkedText();
    for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const uint16_t c = l->getAt(i)->code;
        s += c == 10 ? '|' : c < 127 ? static_cast<char>(c) : '#';
      }
    }
    return s;
  }

  // The paragraphs as the line flags see them: each line's text, '[' when
  // it starts a paragraph and ']' when it ends one.
  std::string structure() {
    std::string s;
    KwpLinkedText* list = body()->linkedText();
    for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
      if (l->isParaStart()) s += '[';
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const uint16_t c = l->getAt(i)->code;
        s += c == 10 ? '|' : static_cast<char>(c);
      }
      if (l->isParaEnd()) s += ']';
    }
    return s;
  }

  // The text before the caret in the flow, then '^', then the rest.
  std::string withCaret() {
    std::string s;
    KwpLinkedText* list = body()->linkedText();
    for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
      for (int32_t i = 0; i <= l->getCount(); ++i) {
        if (l == caret().caretLine && i == caret().caretOffset) s += '^';
        if (i == l->getCount()) break;
        const uint16_t c = l->getAt(i)->code;
        s += c == 10 ? '|' : static_cast<char>(c);
      }
    }
    return s;
  }

  void type(const std::string& s) {
    for (char ch : s) caret().keyChar(static_cast<uint8_t>(ch), true);
  }

  std::string selected() {
    uint16_t buffer[4096];
    const int32_t n = view()->getSelectedText(buffer, 4096);
    std::string s;
    for (int32_t i = 0; i < n; ++i) s += buffer[i] == 10 ? '|' : static_cast<char>(buffer[i]);
    return s;
  }

  int32_t undoAll() {
    int32_t n = 0;
    while (view()->undoCommand() == 1 && n < 1000) ++n;
    return n;
  }
  int32_t redoAll() {
    int32_t n = 0;
    while (view()->redoCommand() == 1 && n < 1000) ++n;
    return n;
  }
};

TEST_F(KwpCaretEditTest, TypedTextDeletionAndEnterUndoToTheOriginalAndRedoAgain) {
  text({"first line", "second"});
  const std::string original = all();
  caret().lineEnd();
  EXPECT_EQ(withCaret(), "first line^|second|");
  type("abc");
  caret().keyChar(kKwpKeyBack, true);
  EXPECT_EQ(all(), "first lineab|second|");
  caret().moveLeft(true, false);
  caret().keyChar(kKwpKeyEnter, true);
  EXPECT_EQ(structure(), "[first linea|][b|][second|]");
  EXPECT_EQ(withCaret(), "first linea|^b|second|");
  const std::string edited = all();
  EXPECT_GE(undoAll(), 3);
  EXPECT_EQ(all(), original);
  EXPECT_EQ(structure(), "[first line|][second|]");
  EXPECT_GE(redoAll(), 3);
  EXPECT_EQ(all(), edited);
  EXPECT_TRUE(doc()->isModified());
}

TEST_F(KwpCaretEditTest, EnterSplitsAParagraphAndBackspaceAtItsStartJoinsThem) {
  text({"abcdef", "xyz"});
  caret().setLine(body()->linkedText()->first(), 3, kKwpCaretInsert, true, true);
  caret().keyChar(kKwpKeyEnter, true);
  EXPECT_EQ(structure(), "[abc|][def|][xyz|]");
  EXPECT_EQ(withCaret(), "abc|^def|xyz|");
  // Back at the start of the second paragraph joins it to the first.
  caret().keyChar(kKwpKeyBack, true);
  EXPECT_EQ(structure(), "[abcdef|][xyz|]");
  EXPECT_EQ(withCaret(), "abc^def|xyz|");
  // Delete before a paragraph mark joins the next paragraph.
  caret().lineEnd();
  caret().deleteChar(true, true);
  EXPECT_EQ(structure(), "[abcdefxyz|]");
  // Delete before the final mark of the text and Back at its start do nothing.
  caret().lineEnd();
  EXPECT_EQ(caret().deleteChar(true, true), 0);
  caret().setLine(body()->linkedText()->first(), 0, kKwpCaretInsert, true, true);
  EXPECT_EQ(caret().deleteChar(false, true), 0);
  EXPECT_EQ(all(), "abcdefxyz|");
  // Undo splits the paragraphs again.
  undoAll();
  EXPECT_EQ(structure(), "[abcdef|][xyz|]");
}

// The first line of a section carries the section's record (its page
// setup, headers and footers): a paragraph mark typed before it and taken
// back again, by Back or by undo, leaves the section with its record.
TEST_F(KwpCaretEditTest, ASectionKeepsItsRecordWhenTheLineBeforeItJoinsIt) {
  for (const bool byUndo : {false, true}) {
    SCOPED_TRACE(byUndo);
    text({"abc", "def"});
    KwpLine* first = body()->linkedText()->first();
    KwpSection* section = new KwpSection();
    first->setSection(section);
    caret().setLine(first, 0, kKwpCaretInsert, true, true);
    caret().keyChar(kKwpKeyEnter, true);
    layoutAll(body());
    EXPECT_EQ(structure(), "[|][abc|][def|]");
    if (byUndo) {
      undoAll();
    } else {
      caret().keyChar(kKwpKeyBack, true);
    }
    layoutAll(body());
    EXPECT_EQ(structure(), "[abc|][def|]");
    KwpLine* now = body()->linkedText()->first();
    EXPECT_EQ(doc()->findSectionLine(now), now);
    EXPECT_EQ(now->getSection(), section);
    EXPECT_EQ(doc()->getSectionLineCount(), 1);
    now->setSection(nullptr);
    delete section;
  }
}

TEST_F(KwpCaretEditTest, MovesByCharacterWordLineAndParagraph) {
  text({"one two three", "four"});
  struct Step {
    const char* name;
    void (KwpCaret::*move)();
    const char* expect;
  };
  caret().wordRight();
  EXPECT_EQ(withCaret(), "one ^two three|four|");
  caret().wordRight();
  EXPECT_EQ(withCaret(), "one two ^three|four|");
  caret().wordLeft();
  EXPECT_EQ(withCaret(), "one ^two three|four|");
  caret().lineEnd();
  EXPECT_EQ(withCaret(), "one two three^|four|");
  caret().moveRight(true, false);
  EXPECT_EQ(withCaret(), "one two three|^four|");
  caret().moveLeft(true, false);
  EXPECT_EQ(withCaret(), "one two three^|four|");
  caret().lineHome();
  EXPECT_EQ(withCaret(), "^one two three|four|");
  caret().nextParagraph();
  EXPECT_EQ(withCaret(), "one two three|^four|");
  caret().prevParagraph();
  EXPECT_EQ(withCaret(), "^one two three|four|");
  // Down at the last line goes before its last character, up at the first
  // to its start.
  caret().moveDown(true, false);
  caret().moveDown(true, false);
  EXPECT_EQ(withCaret(), "one two three|four^|");
  caret().moveRight(true, false);
  EXPECT_EQ(withCaret(), "one two three|four^|") << "right before the final mark stays";
  caret().moveUp(true, false);
  caret().moveUp(true, false);
  EXPECT_EQ(withCaret(), "^one two three|four|");
  caret().documentEnd(false);
  EXPECT_EQ(withCaret(), "one two three|four^|");
  caret().documentStart(false);
  EXPECT_EQ(withCaret(), "^one two three|four|");
}

TEST_F(KwpCaretEditTest, ShiftKeysExtendAndReverseTheSelection) {
  text({"abcdef"});
  caret().setLine(body()->linkedText()->first(), 3, kKwpCaretInsert, true, true);
  caret().extendByKey(kKwpKeyRight, false);
  EXPECT_EQ(selected(), "d");
  caret().extendByKey(kKwpKeyLeft, false);
  EXPECT_EQ(caret().mode, kKwpCaretInsert) << "the ends met";
  caret().extendByKey(kKwpKeyLeft, false);
  EXPECT_EQ(selected(), "c");
  EXPECT_EQ(KwpEnvState::current()->m_bSelReversed, 1);
  caret().extendByKey(kKwpKeyEnd, false);
  caret().extendByKey(kKwpKeyHome, false);
  EXPECT_EQ(selected(), "abc");
  // A move collapses the selection.
  caret().moveRight(true, false);
  EXPECT_EQ(caret().mode, kKwpCaretInsert);
}

TEST_F(KwpCaretEditTest, SelectAllReadsTheWholeTextAndTypingReplacesItInOneStep) {
  text({"hello", "world"});
  caret().selectAll();
  EXPECT_EQ(caret().mode, kKwpCaretText);
  EXPECT_EQ(selected(), "hello|world");
  uint16_t small[4];
  EXPECT_EQ(view()->getSelectedText(small, 4), 3) << "cut to the buffer";
  EXPECT_EQ(small[3], 0);
  type("x");
  EXPECT_EQ(all(), "x|");
  EXPECT_EQ(view()->undoCommand(), 1) << "deletion and typing are one step";
  EXPECT_EQ(all(), "hello|world|");
  EXPECT_EQ(view()->redoCommand(), 1);
  EXPECT_EQ(all(), "x|");
}

// Over several lines the first line's piece is always taken and the last
// line's whenever it is placed; only the lines between follow the view's
// visible pages.
TEST_F(KwpCaretEditTest, SelectionRectanglesKeepTheirEndLinesOutOfSight) {
  text({"aaaa", "bbbb", "cccc"});
  caret().selectAll();
  const int32_t all = caret().countSelectionRects();
  ASSERT_GE(all, 3);
  view()->firstVisiblePage = 2;
  view()->lastVisiblePage = 3;
  KrRect rects[8];
  EXPECT_EQ(caret().getSelectionRects(rects, 8), 2);
  EXPECT_EQ(caret().countSelectionRects(), 2);
  view()->firstVisiblePage = view()->lastVisiblePage = 1;
  EXPECT_EQ(caret().getSelectionRects(rects, 8), all);
}

// On one line the start handle stands at the anchor: an anchor right of the
// caret takes the rectangle's right edge.
TEST_F(KwpCaretEditTest, OneLineHandlesFollowTheAnchor) {
  text({"abcdef"});
  KwpLine* line = body()->linkedText()->first();
  // The caret at 4, the anchor at 1.
  caret().setLine(line, 4, kKwpCaretText, true, true);
  caret().setSelection(line, 1, -1);
  caret().mode = kKwpCaretText;
  caret().computeSelectionHandles();
  const KwpSelectionHandles anchorLeft = view()->selectionHandles;
  ASSERT_EQ(anchorLeft.markerState, 2);
  // The caret at 1, the anchor at 4.
  caret().setLine(line, 1, kKwpCaretText, true, true);
  caret().setSelection(line, 4, -1);
  caret().mode = kKwpCaretText;
  caret().computeSelectionHandles();
  const KwpSelectionHandles anchorRight = view()->selectionHandles;
  ASSERT_EQ(anchorRight.markerState, 2);
  EXPECT_LT(anchorLeft.start.x, anchorLeft.end.x);
  EXPECT_GT(anchorRight.start.x, anchorRight.end.x);
  EXPECT_EQ(anchorRight.start.x, anchorLeft.end.x);
  EXPECT_EQ(anchorRight.end.x, anchorLeft.start.x);
}

// Over two lines, the anchor line mixing directions: the start edge is the
// line's boundary at the anchor; at offset 0 before a right-to-left letter,
// the line's far boundary (its start in reading order).
TEST_F(KwpCaretEditTest, MixedDirectionHandlesStartAtTheAnchorsBoundary) {
  text({"abcd", "efgh"});
  KwpLine* first = body()->linkedText()->first();
  KwpLine* second = body()->linkedText()->nextInList(first);
  ASSERT_NE(second, nullptr);
  for (int32_t i = 0; i + 1 < first->getCount(); ++i) first->getAt(i)->code = static_cast<uint16_t>(0x05D0 + i);
  first->m_nFlags1 = static_cast<uint8_t>(first->m_nFlags1 | 0x10);
  int32_t far = first->m_cellX.at(0);
  const int32_t width = body()->m_rect.right - body()->m_rect.left;
  for (uint32_t k = 0; k < first->m_cellX.count(); ++k) {
    const int32_t v = first->m_cellX.at(k);
    if (v <= width) far = std::max(far, v);
  }
  ASSERT_GT(far, first->m_cellX.at(0));
  auto screenX = [&](int32_t x) {
    KrRect r(body()->m_rect.left + x, body()->m_rect.top, body()->m_rect.left + x, body()->m_rect.top);
    view()->docToScreenRect(page(), &r);
    return r.left;
  };
  caret().setLine(second, 2, kKwpCaretText, true, true);
  caret().setSelection(first, 0, -1);
  caret().mode = kKwpCaretText;
  caret().computeSelectionHandles();
  EXPECT_EQ(view()->selectionHandles.start.x, screenX(far));
  // From offset 2 the boundary there.
  caret().setSelection(first, 2, -1);
  caret().computeSelectionHandles();
  EXPECT_EQ(view()->selectionHandles.start.x, screenX(first->m_cellX.at(2)));
}

// A tap places the caret, but not while the pointer is making a selection.
TEST_F(KwpCaretEditTest, ATapDoesNotEndASelectionThePointerIsMaking) {
  text({"abcdef"});
  KwpLine* line = body()->linkedText()->first();
  const int32_t x = body()->m_rect.left + line->m_cellX.at(3);
  const int32_t y = body()->m_rect.top + line->m_nTop - 10;
  caret().setLine(line, 5, kKwpCaretText, true, true);
  caret().setSelection(line, 1, -1);
  caret().mode = kKwpCaretText;
  view()->pointerSelection = 1;
  EXPECT_EQ(caret().placeAtXY(body(), x, y, true), 0);
  EXPECT_EQ(caret().mode, kKwpCaretText);
  EXPECT_EQ(caret().caretOffset, 5);
  view()->pointerSelection = 0;
  EXPECT_EQ(caret().placeAtXY(body(), x, y, true), 1);
  EXPECT_EQ(caret().mode, kKwpCaretInsert);
  EXPECT_EQ(caret().caretOffset, 3);
}

// The field and memo around the caret: the field's start code after a
// field mark, the innermost memo holding the caret (or a selection's
// anchor).
TEST_F(KwpCaretEditTest, TheFieldAndTheMemoAroundTheCaret) {
  text({"abcdef"});
  KwpLine* line = body()->linkedText()->first();
  line->getAt(0)->propIndex = charProps(200, kKwpCharField, 1);
  line->getAt(0)->code = 7;
  line->getAt(3)->propIndex = charProps(200, kKwpCharField, 2);
  line->getAt(3)->code = 7;
  line->setFlag(kKwpLineFieldMarks, 1);
  caret().setLine(line, 1, kKwpCaretInsert, false, false);  // just inside the field
  EXPECT_EQ(caret().fieldCodeAtCaret(), 7);
  caret().setLine(line, 5, kKwpCaretInsert, false, false);
  EXPECT_EQ(caret().fieldCodeAtCaret(), -1);

  text({"abcdef"});
  line = body()->linkedText()->first();
  line->getAt(1)->propIndex = charProps(200, kKwpCharMemo, 1);
  line->getAt(1)->code = 3;
  line->getAt(4)->propIndex = charProps(200, kKwpCharMemo, 2);
  line->getAt(4)->code = 3;
  line->setFlag(kKwpLineMemoStarts, 1);
  line->setFlag(kKwpLineMemoEnds, 1);
  caret().setLine(line, 3, kKwpCaretInsert, false, false);
  EXPECT_EQ(caret().memoIdAtCaret(), 3);
  caret().setLine(line, 6, kKwpCaretInsert, false, false);
  EXPECT_EQ(caret().memoIdAtCaret(), -1);
  // A selection asks at its anchor.
  caret().setLine(line, 6, kKwpCaretText, false, false);
  caret().setSelection(line, 2, -1);
  caret().mode = kKwpCaretText;
  EXPECT_EQ(caret().memoIdAtCaret(), 3);
  caret().mode = kKwpCaretNone;
  EXPECT_EQ(caret().memoIdAtCaret(), -1);
}

// Outside a text selection a selected object locked for editing makes the
// selection not editable whatever the edit-marks switch says.
TEST_F(KwpCaretEditTest, ALockedSelectedObjectIsNotEditable) {
  text({"abc"});
  KwpFrame* f = newFrame(kKwpFrameTextBox, KrRect(100, 100, 500, 500));
  doc()->m_selFrames.append(f);
  caret().mode = kKwpCaretObjects;
  EXPECT_TRUE(caret().isSelectionEditable());
  f->m_nFlags3 = static_cast<uint8_t>(f->m_nFlags3 | 0x04);
  EXPECT_FALSE(caret().isSelectionEditable());
  KwpEnvState::current()->m_bEditMarks = 1;
  EXPECT_FALSE(caret().isSelectionEditable());
  KwpEnvState::current()->m_bEditMarks = 0;
  doc()->m_selFrames.remove(f);
  caret().mode = kKwpCaretInsert;
}

TEST_F(KwpCaretEditTest, SelectionRectanglesThatDoNotFitAreDroppedAndNotCounted) {
  text({"aaaa", "bbbb", "cccc"});
  caret().selectAll();
  const int32_t all = caret().countSelectionRects();
  ASSERT_GE(all, 3);
  KrRect rects[8];
  EXPECT_EQ(caret().getSelectionRects(rects, all), all);
  EXPECT_EQ(caret().getSelectionRects(rects, 2), 2) << "at capacity";
  EXPECT_EQ(caret().getSelectionRects(rects, 0), 0);
  EXPECT_EQ(caret().getSelectionRects(nullptr, 8), 0);
  // The view's 16-bit emitter: a rectangle needs four free values.
  KwpLine* line = body()->linkedText()->first();
  KrRect range(1440, 1701, 2440, 1901);
  int16_t values[8] = {};
  int32_t used = 5;
  EXPECT_EQ(view()->getLineSelectionRects(page(), body(), line, range, values, &used, 8), 0);
  EXPECT_EQ(used, 5) << "not written, not counted";
  used = 4;
  EXPECT_EQ(view()->getLineSelectionRects(page(), body(), line, range, values, &used, 8), 1);
  EXPECT_EQ(used, 8);
  EXPECT_EQ(view()->getLineSegmentCount(page(), body(), line, range), 1);
}

TEST_F(KwpCaretEditTest, OvertypeReplacesOnlyACharacterStillBeingComposed) {
  text({std::string("ab")});
  KwpLine* line = body()->linkedText()->first();
  KwpChar* b = line->getAt(1);
  b->code = 0xAC00;  // a composed syllable
  caret().setLine(line, 2, kKwpCaretInsert, true, true);
  EXPECT_EQ(caret().overtypeOrCompose(0xAC01, false, true), 0) << "committed text stays";
  EXPECT_EQ(line->getAt(1)->code, 0xAC00);
  caret().composeLength = 1;
  EXPECT_EQ(caret().overtypeOrCompose(0xAC01, false, true), 1);
  EXPECT_EQ(line->getAt(1)->code, 0xAC01);
}

TEST_F(KwpCaretEditTest, AHundredThousandUndoStepsStayWithinTheCaps) {
  text({"x"});
  // Typing and deleting in turn: every key its own step, the text short.
  for (int32_t i = 0; i < 50000; ++i) {
    caret().keyChar('a' + i % 26, true);
    caret().keyChar(kKwpKeyBack, true);
  }
  EXPECT_EQ(all(), "x|");
  const KwpUndoManager& history = doc()->m_undo;
  EXPECT_LE(history.undoStack().count(), KwpUndoManager::kCap);
  int32_t steps = undoAll();
  EXPECT_LE(steps, KwpUndoManager::kMaxSteps);
  EXPECT_EQ(history.redoStack().count() <= KwpUndoManager::kCap, true);
}

TEST_F(KwpCaretEditTest, PositionStepsFollowTheRingAndAnswerTheirCodes) {
  text({"ab", "c"});
  KwpLine* first = body()->linkedText()->first();
  KwpLine* second = body()->linkedText()->nextInList(first);
  KwpTextPos p;
  p.set(first, 0);
  EXPECT_EQ(p.moveNext(false), kKwpStepSameLine);
  EXPECT_EQ(p.moveNext(false), kKwpStepSameLine);
  EXPECT_EQ(p.offset, 2) << "before the paragraph mark";
  EXPECT_EQ(p.moveNext(false), kKwpStepNewPara) << "past the paragraph mark";
  EXPECT_EQ(p.line, second);
  EXPECT_EQ(p.offset, 0);
  EXPECT_EQ(p.movePrev(false), kKwpStepNewPara);
  EXPECT_EQ(p.line, first);
  EXPECT_EQ(p.offset, 2);
  KwpTextPos end;
  end.set(first, first->getCount());
  KwpTextPos next;
  next.set(second, 0);
  EXPECT_TRUE(end.samePlace(next));
  // The range text with a replacement for objects and a short buffer.
  KwpParaRange range;
  range.start.set(first, 0);
  range.end.set(second, 1);
  uint16_t buf[8];
  EXPECT_EQ(range.getText(buf, 8, 0, false, false), 4);
  EXPECT_EQ(range.getText(buf, 3, 0, false, false), 2);
  EXPECT_EQ(buf[2], 0);
  EXPECT_EQ(range.countChars(false, false), 4);
}

TEST_F(KwpCaretEditTest, DeletingAcrossANoteReferenceIsRecordedAndNumbersFollow) {
  text({"a*b", "middle", "c*d"});
  const uint16_t note = charProps(200, kKwpCharMark, 1);
  KwpLine* first = body()->linkedText()->first();
  KwpLine* last = body()->linkedText()->last();
  first->getAt(1)->propIndex = note;
  first->getAt(1)->code = 1;
  last->getAt(1)->propIndex = note;
  last->getAt(1)->code = 2;
  doc()->m_undo.record(2102, new KwpUndoMark());
  // Select "a*b" and delete it.
  caret().setLine(first, 3, kKwpCaretText, true, true);
  caret().setSelection(first, 0, -1);
  caret().mode = kKwpCaretText;
  ASSERT_EQ(caret().deleteChar(true, true), 1);
  EXPECT_EQ(doc()->m_undo.topUndo()->kind, kKwpUndoDeleteRange) << "recorded, the history kept";
  EXPECT_EQ(last->getAt(1)->code, 1) << "the later note takes the freed number";
  ASSERT_EQ(view()->undoCommand(), 1);
  EXPECT_EQ(all(), std::string("a\x01" "b|middle|c\x02" "d|"));
  EXPECT_EQ(body()->linkedText()->first()->getAt(1)->getKind(), kKwpCharMark);
  EXPECT_EQ(last->getAt(1)->code, 2) << "and gives it back on undo";
  ASSERT_EQ(view()->redoCommand(), 1);
  EXPECT_EQ(last->getAt(1)->code, 1);
}

TEST_F(KwpCaretEditTest, TheCaretNeverStopsInsideAThaiCluster) {
  clearFrame(body());
  // Two clusters of a consonant, a vowel and a tone mark.
  paragraph(body(), u"\u0E17\u0E35\u0E48\u0E19\u0E35\u0E48");
  layoutAll(body());
  KwpLine* line = body()->linkedText()->first();
  caret().setLine(line, 0, kKwpCaretInsert, true, true);
  caret().moveRight(true, false);
  EXPECT_EQ(caret().caretOffset, 3);
  caret().moveRight(true, false);
  EXPECT_EQ(caret().caretOffset, 6);
  caret().moveLeft(true, false);
  EXPECT_EQ(caret().caretOffset, 3);
  caret().moveLeft(true, false);
  EXPECT_EQ(caret().caretOffset, 0);
  // Shift+Right selects a whole cluster.
  caret().extendByKey(kKwpKeyRight, false);
  EXPECT_EQ(caret().caretOffset, 3);
}

TEST_F(KwpCaretEditTest, ArrowsEnterAndLeaveAnInlineTextBox) {
  text({"ab", "after"});
  KwpLine* line = body()->linkedText()->first();
  KwpFrame* box = new KwpFrame();
  box->m_nType = kKwpFrameTextBox;
  box->setContent(box->createContent(kKwpFrameTextBox));
  box->setId(doc()->issueFrameId(), 0);
  box->m_rect = KrRect(0, 0, 2000, 600);
  box->setPage(page(), 0);
  paragraph(box, u"box");
  ASSERT_EQ(view()->anchorFrameAt(line, 1, box, 0, kKwpOrderAppend), 1);
  ASSERT_TRUE(box->isInline());
  layoutAll(box);
  layoutAll(body());
  caret().setLine(line, 1, kKwpCaretInsert, true, true);
  caret().moveRight(true, false);
  ASSERT_EQ(caret().caretLine, box->linkedText()->first()) << "into the box";
  EXPECT_EQ(caret().caretOffset, 0);
  caret().moveLeft(true, false);
  EXPECT_EQ(caret().caretLine, line) << "out before the anchor";
  EXPECT_EQ(caret().caretOffset, 1);
  // From the end of the box's text the caret leaves after the anchor.
  caret().setLine(box->linkedText()->first(), 3, kKwpCaretInsert, true, true);
  caret().moveRight(true, false);
  EXPECT_EQ(caret().caretLine, line);
  EXPECT_EQ(caret().caretOffset, 2);
}

// While an input method composes, the caret is drawn at the method's own
// cursor inside the composition: that many characters back, across the
// line end when the caret is near a line's start.
TEST_F(KwpCaretEditTest, TheCaretOfACompositionStandsAtTheMethodsCursor) {
  text({"abcdef", "ghijkl"});
  KwpLine* first = body()->linkedText()->first();
  KwpLine* second = body()->linkedText()->nextInList(first);
  ASSERT_NE(second, nullptr);
  const struct {
    int32_t offset, length, cursor;
    KwpLine* line;
    int32_t drawnAt;
  } cases[] = {
      {4, 3, 1, second, 2},
      {1, 3, 1, first, first->getCount() - 1},  // across the line end
      {4, 3, 3, second, 4},                     // the cursor at the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset * 100 + c.cursor);
    caret().setLine(c.line == first ? first : second, c.drawnAt, kKwpCaretInsert, true, false);
    caret().composeLength = 0;
    caret().composeCursor = -1;
    caret().computeCaretRect();
    const int32_t x = caret().caretX, y = caret().caretY;
    caret().setLine(second, c.offset, kKwpCaretInsert, true, false);
    caret().composeLength = c.length;
    caret().composeCursor = c.cursor;
    caret().computeCaretRect();
    EXPECT_EQ(caret().caretX, x);
    EXPECT_EQ(caret().caretY, y);
  }
  caret().composeLength = 0;
  caret().composeCursor = -1;
}

// A box set in a line that is not laid out yet has no place on the screen
// for the caret: none is shown in it.
TEST_F(KwpCaretEditTest, NoCaretShowsInABoxSetInALineNotLaidOut) {
  text({"ab", "after"});
  KwpLine* line = body()->linkedText()->first();
  KwpFrame* box = new KwpFrame();
  box->m_nType = kKwpFrameTextBox;
  box->setContent(box->createContent(kKwpFrameTextBox));
  box->setId(doc()->issueFrameId(), 0);
  box->m_rect = KrRect(0, 0, 2000, 600);
  box->setPage(page(), 0);
  paragraph(box, u"box");
  ASSERT_EQ(view()->anchorFrameAt(line, 1, box, 0, kKwpOrderAppend), 1);
  layoutAll(box);
  layoutAll(body());
  ASSERT_EQ(box->m_pAnchorLine, line);
  caret().setLine(box->linkedText()->first(), 1, kKwpCaretInsert, true, true);
  caret().caretShown = 0;
  caret().syncToView();
  EXPECT_EQ(caret().caretShown, 1) << "a placed anchor";
  const int32_t top = line->m_nTop;
  line->m_nTop = kKwpLineUnplaced;
  caret().caretShown = 0;
  caret().syncToView();
  EXPECT_EQ(caret().caretShown, 0);
  line->m_nTop = top;
}

// Text fitted to a width gives the caret its format but not the fitting
// at either end of its paragraph.
TEST_F(KwpCaretEditTest, TypingAtAParagraphsEndsDoesNotTakeTheFitToWidth) {
  text({"abcdef"});
  KwpLine* line = body()->linkedText()->first();
  KwpCharProps fitted = doc()->m_charProps.recordAt(line->getAt(0)->propIndex);
  fitted.extFlags = static_cast<uint8_t>(fitted.extFlags | 0x80);
  const uint16_t index = doc()->m_charProps.findOrAdd(fitted);
  for (int32_t i = 0; i < line->getCount(); ++i) line->getAt(i)->propIndex = index;
  const int32_t n = line->getCount();  // the paragraph mark included
  const struct {
    int32_t offset;
    bool fitted;
  } cases[] = {{0, false}, {2, true}, {3, true}, {n - 2, true}, {n - 1, false}, {n, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    caret().setLine(line, c.offset, kKwpCaretInsert, true, false);
    EXPECT_EQ((caret().props.extFlags & 0x80) != 0, c.fitted);
  }
}

TEST_F(KwpCaretEditTest, AnEditBeforeAColumnBreakLeavesTheNextColumnsLinesThere) {
  // Two columns on the page; the first paragraph ends with a column break.
  body()->m_rect = KrRect(1440, 1701, 5500, 15398);
  KwpFrame* second = newFrame(kKwpFrameBody, KrRect(6000, 1701, 10466, 15398));
  clearFrame(body());
  paragraph("first column");
  KwpLine* breakLine = paragraph("ends here");
  breakLine->getLast()->propIndex = charProps(200, kKwpCharText, 2);  // a column break
  paragraph("second column");
  paragraph("more");
  layoutAll(body());
  auto frameOfText = [&](const char* start) -> KwpFrame* {
    for (KwpFrame* f : {body(), second}) {
      KwpLinkedText* list = f->linkedText();
      for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
        std::string t;
        for (int32_t i = 0; i < l->getCount(); ++i) t += static_cast<char>(l->getAt(i)->code);
        if (t.rfind(start, 0) == 0) return f;
      }
    }
    return nullptr;
  };
  ASSERT_EQ(frameOfText("second"), second) << "laid out after the break";
  caret().setLine(body()->linkedText()->first(), 0, kKwpCaretInsert, true, true);
  type("x");
  EXPECT_EQ(frameOfText("xfirst"), body());
  EXPECT_EQ(frameOfText("second"), second) << "the edit leaves the next column's lines there";
  EXPECT_EQ(frameOfText("more"), second);
  caret().keyChar(kKwpKeyBack, true);
  EXPECT_EQ(frameOfText("second"), second);
  // Deleting the first paragraph frees room in the first column: the lines
  // after the break stay in the second.
  caret().setLine(body()->linkedText()->first(), 0, kKwpCaretInsert, true, true);
  caret().extendByKey(kKwpKeyDown, false);
  ASSERT_EQ(caret().mode, kKwpCaretText);
  caret().deleteChar(true, true);
  EXPECT_EQ(frameOfText("ends"), body());
  EXPECT_EQ(frameOfText("second"), second) << "not pulled back over the break";
  view()->undoCommand();
  EXPECT_EQ(frameOfText("second"), second);
  // Typing on the line of the break itself.
  KwpLine* ends = nullptr;
  for (KwpLine* l = body()->linkedText()->first(); l != nullptr; l = body()->linkedText()->nextInList(l)) {
    if (l->getCount() > 0 && l->getAt(0)->code == 'e') ends = l;
  }
  ASSERT_NE(ends, nullptr);
  caret().setLine(ends, 4, kKwpCaretInsert, true, true);
  type("yz");
  EXPECT_EQ(frameOfText("second"), second);
}

TEST_F(KwpCaretEditTest, TypingAtTheEndOfAThousandPagesLaysOutAFewLines) {
  clearFrame(body());
  // About 45 lines a page: a thousand pages.
  for (int32_t i = 0; i < 45000; ++i) paragraph("line " + std::to_string(i));
  layoutAll(body());
  ASSERT_GE(doc()->getPageCount(), 900);
  KwpLine* last = body()->linkedText()->first()->lastInFlow();
  caret().setLine(last, last->getCount() - 1, kKwpCaretInsert, true, true);
  struct Counter {
    int32_t lines = 0;
    static void hook(void* user, int32_t site) {
      if (site == 0) ++static_cast<Counter*>(user)->lines;
    }
  } counter;
  KwpLayout::setTimeCheckHook(&Counter::hook, &counter);
  type("abc");
  caret().keyChar(kKwpKeyBack, true);
  KwpLayout::setTimeCheckHook(nullptr, nullptr);
  EXPECT_LT(counter.lines, 40) << "the relayout converges at the edited lines";
  EXPECT_EQ(caret().caretLine->getAt(caret().caretOffset - 1)->code, 'b');
}


// An edit that leaves lines without characters at the start of a layout
// pass: the pass removes them, and its keep rules and the repaint of the
// relayout start at the first line kept (both read a removed line before).
TEST_F(KwpCaretEditTest, APassFromEmptiedLinesGoesOnFromTheFirstLineKept) {
  text({"first", "second", "third"});
  KwpLinkedText* list = body()->linkedText();
  KwpLine* emptied = list->first();
  emptied->setCells(new KwpItemList());
  KwpLine* second = list->nextInList(emptied);
  ASSERT_NE(second, nullptr);
  caret().setLine(second, 0, kKwpCaretInsert, true, true);
  KwpLayout::layoutText(doc(), emptied, nullptr, false, 0, true, false);
  EXPECT_EQ(list->first(), second);
  EXPECT_EQ(all(), "second|third|");
  // The relayout of an edited range repaints from the first line kept.
  second->setCells(new KwpItemList());
  KwpLine* third = list->nextInList(second);
  ASSERT_NE(third, nullptr);
  caret().setLine(third, 0, kKwpCaretInsert, true, true);
  KwpLayout::relayoutRange(doc(), second, third, KwpLayout::kRedrawBelow, true);
  EXPECT_EQ(list->first(), third);
  EXPECT_EQ(all(), "third|");
}

// Typing over a selection to the end of the text, then undo: the restored
// lines wait for layout, and the last of them may take the paragraph mark
// from the caret's line when it is laid out. A selection by key from there
// starts from the line the caret is on after that layout (it read the line
// the layout removed before).
TEST_F(KwpCaretEditTest, ASelectionByKeyAfterUndoStartsFromALiveLine) {
  std::string longer;
  for (int i = 0; i < 40; ++i) longer += "word" + std::to_string(i) + " ";
  longer += "end";
  text({"hello", longer});
  KwpLinkedText* list = body()->linkedText();
  caret().extendByKey(kKwpKeyEnd, true);
  ASSERT_EQ(caret().mode, kKwpCaretText);
  type("x");
  EXPECT_EQ(all(), "x|");
  ASSERT_EQ(view()->undoCommand(), 1);
  EXPECT_EQ(all(), "hello|" + longer + "|");
  auto live = [&](const KwpLine* l) {
    if (l == nullptr) return true;
    for (KwpLine* k = list->first(); k != nullptr; k = list->nextInList(k)) {
      if (k == l) return true;
    }
    return false;
  };
  EXPECT_TRUE(live(caret().caretLine));
  EXPECT_TRUE(live(caret().anchorLine));
  caret().extendByKey(kKwpKeyUp, false);
  EXPECT_TRUE(live(caret().caretLine));
  EXPECT_TRUE(live(caret().anchorLine));
  EXPECT_EQ(caret().mode, kKwpCaretText);
  EXPECT_EQ(all(), "hello|" + longer + "|");
}

// Joining two paragraphs of a list tidies the list (the paragraphs after
// take their numbers again) and lays the paragraph out again: a first line
// left with room (an edit not laid out yet) pulls the line of the join
// point up into it. The deletion then read that freed line to place the
// caret (the sanitizers report it); the caret goes with the text instead.
// A list paragraph's label is not text to edit: Backspace into it takes
// the paragraph out of its list, and Enter on a list paragraph that holds
// only its label ends the list there.
TEST_F(KwpCaretEditTest, BackspaceIntoALabelAndEnterOnAnEmptyItemEndTheList) {
  KwpNumbering numbering;
  numbering.appendLevel(new KwpNumberLevel());
  const int32_t listId = doc()->m_numbering.findOrAdd(numbering) + 1;
  ASSERT_GT(listId, 0);
  // The label "1." and a tab before the paragraph's text.
  auto label = [&](KwpLine* line) {
    KwpItemList* cells = new KwpItemList(line->getCount() + 3);
    const uint16_t codes[3] = {'1', '.', 9};
    for (int32_t i = 0; i < 3; ++i) {
      *cells->cellAt(i) = *line->getAt(0);
      cells->cellAt(i)->code = codes[i];
      cells->cellAt(i)->setFlags(8);
    }
    for (int32_t i = 0; i < line->getCount(); ++i) *cells->cellAt(i + 3) = *line->getAt(i);
    line->setCells(cells);
    line->m_nNumberingId = static_cast<uint16_t>(listId);
    KwpLineState::setPending(line, true);
  };
  auto labels = [&]() {
    int32_t n = 0;
    KwpLinkedText* list = body()->linkedText();
    for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
      for (int32_t i = 0; i < l->getCount(); ++i) n += l->getAt(i)->getFlags() == 8 ? 1 : 0;
    }
    return n;
  };
  text({"abc", "def"});
  label(body()->linkedText()->first());
  layoutAll(body());
  ASSERT_EQ(labels(), 3);
  caret().setLine(body()->linkedText()->first(), 3, kKwpCaretInsert, true, true);
  EXPECT_EQ(caret().keyChar(kKwpKeyBack, true), 1);
  layoutAll(body());
  EXPECT_EQ(all(), "abc|def|") << "the label went, the text stayed";
  EXPECT_EQ(labels(), 0);
  EXPECT_EQ(body()->linkedText()->first()->m_nNumberingId, 0);

  text({"abc", ""});
  KwpLine* empty = body()->linkedText()->nextInList(body()->linkedText()->first());
  ASSERT_NE(empty, nullptr);
  label(empty);
  layoutAll(body());
  caret().setLine(empty, 3, kKwpCaretInsert, true, true);
  EXPECT_EQ(caret().keyChar(kKwpKeyEnter, true), 1);
  layoutAll(body());
  EXPECT_EQ(labels(), 0);
  KwpLinkedText* list = body()->linkedText();
  for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
    EXPECT_EQ(l->m_nNumberingId, 0) << "no paragraph is left in the list";
  }
  EXPECT_EQ(all(), "abc|||");
}

// Enter in a numbered paragraph gives the new paragraph mark the look of
// the label (its size here) with the caret's fonts; with the document's
// option bit 1 a paragraph mark takes the properties of the character after
// the caret.
TEST_F(KwpCaretEditTest, AParagraphMarkTakesTheLabelsOrTheNextCharactersLook) {
  KwpNumbering numbering;
  numbering.appendLevel(new KwpNumberLevel());
  const int32_t listId = doc()->m_numbering.findOrAdd(numbering) + 1;
  ASSERT_GT(listId, 0);
  KwpCharProps big;
  big.size = big.altSize = 300;
  const uint16_t bigIndex = static_cast<uint16_t>(doc()->m_charProps.findOrAdd(big));
  text({"abc", "def"});
  KwpLine* first = body()->linkedText()->first();
  KwpItemList* cells = new KwpItemList(first->getCount() + 2);
  const uint16_t codes[2] = {'1', 9};
  for (int32_t i = 0; i < 2; ++i) {
    *cells->cellAt(i) = *first->getAt(0);
    cells->cellAt(i)->code = codes[i];
    cells->cellAt(i)->propIndex = bigIndex;
    cells->cellAt(i)->setFlags(8);
  }
  for (int32_t i = 0; i < first->getCount(); ++i) *cells->cellAt(i + 2) = *first->getAt(i);
  first->setCells(cells);
  first->m_nNumberingId = static_cast<uint16_t>(listId);
  KwpLineState::setPending(first, true);
  layoutAll(body());
  const uint16_t textIndex = first->getAt(2)->propIndex;
  ASSERT_NE(textIndex, bigIndex);
  caret().setLine(first, 4, kKwpCaretInsert, true, true);  // after "1\tab"
  ASSERT_EQ(caret().keyChar(kKwpKeyEnter, true), 1);
  const KwpChar* mark = first->getAt(first->getCount() - 1);
  ASSERT_EQ(mark->code, 10);
  EXPECT_EQ(KwpChar::recordIn(&doc()->m_charProps, mark->propIndex).size, 300);

  // The option: "ab" with a large "b", Enter between them.
  text({"ab"});
  KwpLine* line = body()->linkedText()->first();
  line->getAt(1)->propIndex = bigIndex;
  doc()->m_docOptions |= 0x02;
  caret().setLine(line, 1, kKwpCaretInsert, true, true);
  ASSERT_EQ(caret().keyChar(kKwpKeyEnter, true), 1);
  EXPECT_EQ(line->getAt(1)->code, 10);
  EXPECT_EQ(KwpChar::recordIn(&doc()->m_charProps, line->getAt(1)->propIndex).size, 300);
  doc()->m_docOptions &= ~0x02;
}

// A space typed into the first word of a wrapped line lets the part before
// it go back onto the line before when it fits there; the caret goes with it.
TEST_F(KwpCaretEditTest, ASpaceTypedIntoAWrappedWordPullsItsStartBack) {
  text({std::string(85, 'a') + " " + std::string(20, 'b')});
  KwpLine* first = body()->linkedText()->first();
  KwpLine* second = body()->linkedText()->nextInList(first);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(first->getCount(), 86);
  caret().setLine(second, 3, kKwpCaretInsert, true, true);
  type(" ");
  std::string got;
  for (int32_t i = 0; i < first->getCount(); ++i) got += static_cast<char>(first->getAt(i)->code);
  EXPECT_EQ(got, std::string(85, 'a') + " bbb ");
  EXPECT_EQ(caret().caretLine, first);
  EXPECT_EQ(caret().caretOffset, first->getCount());
}

// Applying a paragraph style that carries a list puts the caret's paragraph
// on that list (bullets or numbers, each with its label); a style whose
// list action is 3 takes it off again.
TEST_F(KwpCaretEditTest, AStyleWithAListPutsItsParagraphsOnTheList) {
  auto labels = [&]() {
    int32_t n = 0;
    KwpLinkedText* list = body()->linkedText();
    for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
      for (int32_t i = 0; i < l->getCount(); ++i) n += l->getAt(i)->getFlags() == 8 ? 1 : 0;
    }
    return n;
  };
  auto apply = [&](int32_t id) {
    caret().setLine(body()->linkedText()->first(), 1, kKwpCaretInsert, true, true);
    KwpParaRange range;
    range.setFromSelection(&caret());
    EXPECT_TRUE(range.applyStyle(view(), id, true, true));
    layoutAll(body());
  };
  const KwpStyle* bullet = doc()->m_styles.findByName(KrString("Bullet"));
  const KwpStyle* numbered = doc()->m_styles.findByName(KrString("Numbering"));
  ASSERT_NE(bullet, nullptr);
  ASSERT_NE(numbered, nullptr);
  const struct {
    const KwpStyle* style;
    bool bullets;
  } cases[] = {{bullet, true}, {numbered, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bullets ? "Bullet" : "Numbering");
    text({"abc", "def"});
    apply(c.style->id);
    KwpLine* first = body()->linkedText()->first();
    ASSERT_NE(first->m_nNumberingId, 0) << "the paragraph is on a list";
    const KwpNumbering* def = doc()->m_numbering.getAt(first->m_nNumberingId - 1);
    ASSERT_NE(def, nullptr);
    ASSERT_NE(def->getLevel(0), nullptr);
    EXPECT_EQ(def->getLevel(0)->format == kKwpNumberFormatBullet, c.bullets);
    EXPECT_GT(labels(), 0) << "with its label";
    KwpLine* second = body()->linkedText()->nextInList(first);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_nNumberingId, 0) << "only the caret's paragraph";
  }
  // A style that takes lists off.
  KwpStyle plain;
  plain.name = "No list";
  plain.flagByte = 3;
  const int32_t off = doc()->m_styles.addStyle(plain);
  ASSERT_GT(off, 0);
  apply(off);
  EXPECT_EQ(body()->linkedText()->first()->m_nNumberingId, 0);
  EXPECT_EQ(labels(), 0);
}

// Applying a style takes the caret's paragraphs: a paragraph style submits
// the records of the style its first paragraph names (not necessarily the
// one asked for, when the ids are not marked first), and a character style
// is applied again to every cell of those paragraphs that carries it.
TEST_F(KwpCaretEditTest, AppliedStylesWorkOnTheCaretsParagraphs) {
  auto style = [&](const char* name, uint8_t kind, uint16_t size) {
    KwpStyle s;
    s.name = name;
    s.kindByte = kind;
    s.charProps().size = size;
    s.charMask = 1u << 2;
    return doc()->m_styles.addStyle(s);
  };
  auto sizeAt = [&](KwpLine* l, int32_t i) { return l->getAt(i)->record().size; };
  const int32_t named = style("Named", 0, 400), asked = style("Asked", 0, 600);
  const int32_t marker = style("Marker", 1, 500);
  ASSERT_GT(named, 0);
  ASSERT_GT(asked, 0);
  ASSERT_GT(marker, 0);
  {
    SCOPED_TRACE("paragraph style, ids not marked");
    text({"abc", "def"});
    KwpLine* first = body()->linkedText()->first();
    first->m_nParaStyleId = named;
    const uint16_t before = sizeAt(body()->linkedText()->nextInList(first), 0);
    caret().setLine(first, 1, kKwpCaretInsert, true, true);
    KwpParaRange range;
    range.setFromSelection(&caret());
    EXPECT_TRUE(range.applyStyle(view(), asked, false, true));
    first = body()->linkedText()->first();
    EXPECT_EQ(sizeAt(first, 0), 400) << "the style the paragraph names";
    EXPECT_EQ(sizeAt(first, 2), 400);
    EXPECT_EQ(sizeAt(body()->linkedText()->nextInList(first), 0), before) << "only the caret's paragraph";
    // A paragraph that names no style takes none.
    first->m_nParaStyleId = 0;
    caret().setLine(first, 1, kKwpCaretInsert, true, true);
    range.setFromSelection(&caret());
    EXPECT_FALSE(range.applyStyle(view(), asked, false, true));
  }
  {
    SCOPED_TRACE("character style");
    text({"abcdef"});
    KwpLine* line = body()->linkedText()->first();
    const uint16_t plain = sizeAt(line, 2);
    ASSERT_NE(plain, 500);
    // The first two letters carry the style's id already, with other sizes.
    KwpParaRange marked;
    marked.start.set(line, 0);
    marked.end.set(line, 2);
    marked.setCharStyleIds(view(), marker);
    caret().setLine(line, 6, kKwpCaretText, true, true);
    caret().setSelection(line, 4, -1);
    caret().mode = kKwpCaretText;
    KwpParaRange range;
    range.setFromSelection(&caret());
    EXPECT_TRUE(range.applyStyle(view(), marker, true, true));
    line = body()->linkedText()->first();
    for (int32_t i : {0, 1, 4, 5}) {
      SCOPED_TRACE(i);
      EXPECT_EQ(sizeAt(line, i), 500);
      EXPECT_EQ(line->getAt(i)->record().charStyleId, marker);
    }
    EXPECT_EQ(sizeAt(line, 2), plain) << "a cell without the style keeps its size";
    EXPECT_EQ(line->getAt(3)->record().charStyleId, 0);
  }
}

// Position steps to marker cells and to cells that match a kind, flags and
// code, forwards and backwards across lines.
TEST_F(KwpCaretEditTest, PositionStepsToMarkersAndMatchingCells) {
  text({"ab*d", "ef*h"});
  KwpLine* l1 = body()->linkedText()->first();
  KwpLine* l2 = body()->linkedText()->nextInList(l1);
  ASSERT_NE(l2, nullptr);
  // The two '*' are note marks (kind 2): flags 2 on the first line, 8 on the second.
  l1->getAt(2)->propIndex = charProps(200, kKwpCharMark, 2);
  l2->getAt(2)->propIndex = charProps(200, kKwpCharMark, 8);
  KwpTextPos p;
  p.set(l1, 0);
  ASSERT_EQ(p.skipPastMarker(8), 1);
  EXPECT_EQ(p.line, l2);
  EXPECT_EQ(p.offset, 3) << "just after the mark";
  ASSERT_EQ(p.backToMarker(2), 1);
  EXPECT_EQ(p.line, l1);
  EXPECT_EQ(p.offset, 3) << "the cell before the place is the mark";
  p.set(l1, 0);
  EXPECT_EQ(p.skipPastMarker(0), 1) << "value 0: any cell that is no marker stops it";
  EXPECT_EQ(p.offset, 1);
  // Matching: kind 2 with any flags finds the first mark; with flags 8 the
  // second; a code alone finds text; negated, the first cell that is not text.
  const struct {
    uint8_t kind, flags;
    uint16_t code;
    bool negate;
    KwpLine* line;
    int32_t offset;
  } forward[] = {
      {kKwpCharMark, 255, 65535, false, l1, 2}, {kKwpCharMark, 8, 65535, false, l2, 2},
      {255, 255, 'f', false, l2, 1},             {kKwpCharText, 255, 65535, true, l1, 2},
  };
  for (const auto& f : forward) {
    SCOPED_TRACE(testing::Message() << int(f.kind) << "/" << int(f.flags) << "/" << f.code);
    KwpTextPos q;
    q.set(l1, 0);
    ASSERT_EQ(q.findMatchingForward(f.kind, f.flags, f.code, f.negate), 1);
    EXPECT_EQ(q.line, f.line);
    EXPECT_EQ(q.offset, f.offset);
  }
  KwpTextPos none;
  none.set(l1, 0);
  EXPECT_EQ(none.findMatchingForward(255, 255, 'z', false), 0);
  EXPECT_EQ(none.line, l1) << "nothing found: the position stays";
  EXPECT_EQ(none.offset, 0);
  KwpTextPos back;
  back.set(l2, 4);
  ASSERT_EQ(back.findMatchingBackward(kKwpCharMark, 2, 65535, false), 1);
  EXPECT_EQ(back.line, l1);
  EXPECT_EQ(back.offset, 3) << "the place after the matching cell";
  back.set(l2, 1);
  ASSERT_EQ(back.findMatchingBackward(255, 255, 10, false), 1) << "the paragraph mark of the line before";
  EXPECT_EQ(back.line, l1);
  EXPECT_EQ(back.offset, 5);
}

TEST_F(KwpCaretEditTest, JoiningListParagraphsFollowsTheJoinLinePulledUp) {
  KwpNumbering numbering;
  numbering.appendLevel(new KwpNumberLevel());
  const int32_t listId = doc()->m_numbering.findOrAdd(numbering) + 1;
  ASSERT_GT(listId, 0);
  std::string longer;
  for (int i = 0; i < 16; ++i) longer += "word" + std::to_string(i) + " ";
  longer += "end";
  text({longer, "next", "after"});
  KwpLinkedText* list = body()->linkedText();
  KwpLine* first = list->first();
  KwpLine* join = list->nextInList(first);
  ASSERT_NE(join, nullptr);
  KwpLine* next = list->nextInList(join);
  ASSERT_NE(next, nullptr) << structure();
  ASSERT_FALSE(join->isParaStart()) << structure();
  KwpLine* after = list->nextInList(next);
  ASSERT_NE(after, nullptr);
  for (KwpLine* l : {first, next, after}) l->m_nNumberingId = static_cast<uint16_t>(listId);
  // The first line keeps six characters, not laid out again yet.
  KwpItemList* shorter = new KwpItemList(6);
  for (int32_t i = 0; i < 6; ++i) *shorter->cellAt(i) = *first->getAt(i);
  first->setCells(shorter);
  KwpLineState::setPending(first, true);
  std::string kept;
  for (int32_t i = 0; i + 1 < join->getCount(); ++i) kept += static_cast<char>(join->getAt(i)->code);
  // The first paragraph's mark selected and deleted.
  caret().setLine(next, 0, kKwpCaretInsert, true, true);
  caret().setSelection(join, join->getCount() - 1, -1);
  caret().mode = kKwpCaretText;
  KwpLineWatch watch(join);
  ASSERT_EQ(caret().deleteChar(true, true), 1);
  EXPECT_EQ(watch.line(), nullptr) << "the join line was pulled up";
  const std::string joined = longer.substr(0, 6) + kept;
  EXPECT_EQ(withCaret().substr(0, joined.size() + 6), joined + "^next|");
  EXPECT_EQ(caret().mode, kKwpCaretInsert);
}

}  // namespace

namespace {

// Replacing a range's text keeps the formatting of the characters it
// overwrites; units past the match take the format of the match's first
// character; a shorter text deletes the rest of the match; an object in the
// match stays where it is and, counted, takes a place of the match.
TEST_F(KwpCaretEditTest, ReplacingARangesTextKeepsTheFormatItOverwrites) {
  struct Case {
    const char* text;     // the paragraph; '*' an object
    int32_t from, to;     // the range's offsets in the first line
    int32_t matchLength;
    const char* with;
    bool countObjects;
    const char* after;    // the text, '*' for the object
    const char* formats;  // each character's format: the letter first at that place
  } cases[] = {
      {"abcdef", 1, 4, 3, "VWXYZ", true, "aVWXYZef|", "abcdbbef"},
      {"abcdefg", 1, 6, 5, "XY", true, "aXYg|", "abcg"},
      {"abc*de", 1, 6, 5, "VWXY", true, "aVW*XY|", "abc*ef"},
      {"abc*de", 1, 6, 4, "VWX", false, "aVW*X|", "abc*e"},
      {"abc*de", 1, 6, 3, "V", true, "aV*de|", "ab*ef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    text({c.text});
    KwpLine* line = body()->linkedText()->first();
    // Each letter its own format, told apart by size; the object its own.
    for (int32_t i = 0; i < line->getCount(); ++i) {
      KwpChar* ch = line->getAt(i);
      if (ch->code == '*') {
        ch->propIndex = charProps(200, kKwpCharObject);
        ch->code = 999;  // a frame the document does not have
      } else {
        ch->propIndex = charProps(200 + 20 * i);
      }
    }
    const std::string letters = "abcdefghij";
    auto formatOf = [&](const KwpChar* ch) {
      const KwpCharProps& p = doc()->m_charProps.recordAt(ch->propIndex);
      if (p.kind == kKwpCharObject) return '*';
      return letters[static_cast<size_t>((p.size - 200) / 20)];
    };
    KwpParaRange range;
    range.start.set(line, c.from);
    range.end.set(line, c.to);
    std::vector<uint16_t> with(c.with, c.with + std::strlen(c.with));
    ASSERT_TRUE(range.replaceText(with.data(), 0, c.matchLength, static_cast<int32_t>(with.size()),
                                  c.countObjects, true, false));
    std::string got, formats;
    for (KwpLine* l = body()->linkedText()->first(); l != nullptr; l = body()->linkedText()->nextInList(l)) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const KwpChar* ch = l->getAt(i);
        got += ch->code == 10 ? '|' : ch->code == 999 ? '*' : static_cast<char>(ch->code);
        if (ch->code != 10) formats += formatOf(ch);
      }
    }
    EXPECT_EQ(got, c.after);
    EXPECT_EQ(formats, c.formats);
  }
}

// Letter case: mode 2 upper case, every other mode lower case; a plain
// caret changes the word around it, a selection every letter in it, and
// one undo step gives the old letters back.
TEST_F(KwpCaretEditTest, LetterCaseIsUpperForModeTwoAndLowerForAnyOther) {
  struct Case {
    int32_t mode;
    bool selectAll;
    const char* before;
    const char* after;
  } const cases[] = {
      {2, false, "hello world", "HELLO world"}, {1, false, "HELLO World", "hello World"},
      {2, true, "one Two 3x", "ONE TWO 3X"},    {1, true, "One TWO 3X", "one two 3x"},
      {3, true, "one TWO three", "one two three"}, {4, true, "One tWO", "one two"},
      {0, true, "ABC", "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " " << c.before);
    text({c.before});
    if (c.selectAll) caret().selectAll();
    KwpParaRange range;
    ASSERT_TRUE(range.changeCase(view(), c.mode));
    EXPECT_EQ(all().substr(0, std::strlen(c.after)), c.after);
    EXPECT_TRUE(doc()->isModified());
    ASSERT_EQ(view()->undoCommand(), 1);
    EXPECT_EQ(all().substr(0, std::strlen(c.before)), c.before);
  }
  text({"12 34"});
  caret().selectAll();
  KwpParaRange digits;
  EXPECT_FALSE(digits.changeCase(view(), 2));  // no letters: nothing to change
}

// A range that is no place hands the caret no mode.
TEST_F(KwpCaretEditTest, AnInvalidRangeLeavesTheCaretWithoutAMode) {
  text({"abc"});
  KwpLine* line = body()->linkedText()->first();
  KwpParaRange range;
  range.end.set(line, 1);  // the start names no line
  ASSERT_EQ(range.state(), 0);
  EXPECT_TRUE(range.applyToCaret(&caret()));
  EXPECT_EQ(caret().caretLine, line);
  EXPECT_EQ(caret().caretOffset, 1);
  EXPECT_EQ(caret().mode, kKwpCaretNone);
  range.start.set(line, 1);
  EXPECT_TRUE(range.applyToCaret(&caret()));
  EXPECT_EQ(caret().mode, kKwpCaretInsert);
}

}  // namespace

namespace {

// A copy that starts right after a paragraph's numbering label takes the
// label along only when it reaches the paragraph's end; a copy that stops
// within the paragraph (also on a later line of it) leaves it out.
TEST_F(KwpCaretEditTest, ACopyTakesTheLabelOnlyWithTheWholeParagraph) {
  std::string letters;
  for (int i = 0; i < 200; ++i) letters += (i % 10 == 9) ? ' ' : 'a';
  text({"#" + letters, "next"});
  KwpLine* first = body()->linkedText()->first();
  first->getAt(0)->setKindAndFlags(kKwpCharText, 8);  // the label cell
  KwpLine* second = first->nextInFlow();
  ASSERT_NE(second, nullptr);
  ASSERT_FALSE(first->isParaEnd());
  ASSERT_EQ(second->getParaStart(), first);
  KwpLine* next = body()->linkedText()->last();
  ASSERT_NE(next->getParaStart(), first);
  struct Case {
    const char* name;
    KwpLine* caretLine;
    int32_t caretOffset;
    bool withLabel;
  } cases[] = {{"within the paragraph's second line", second, 3, false},
               {"into the next paragraph", next, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    caret().setLine(c.caretLine, c.caretOffset, kKwpCaretText, true, true);
    caret().setSelection(first, 1, -1);
    caret().mode = kKwpCaretText;
    KwpLinkedText copied;
    ASSERT_GT(caret().copySelectionToLines(&copied), 0);
    ASSERT_NE(copied.first(), nullptr);
    EXPECT_EQ(copied.first()->getCount(), first->getCount() - (c.withLabel ? 0 : 1));
    EXPECT_EQ(copied.first()->getAt(0)->isMarkedText(), c.withLabel);
  }
}

}  // namespace
