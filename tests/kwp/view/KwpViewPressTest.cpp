// What a press lands on (the hit kinds the pointer gestures act on) and the
// text selections a pointer makes: a second press on a word, its drag, the
// long-press caret.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kwp/base/KwpEngineLinks.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/caret/KwpPointerState.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/caret/KwpViewEnv.h"
#include "kwp/view/KwpViewerScroll.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "graphics/shape/KrPresetGeometry.h"
#include "graphics/shape/KrShape.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "tests/kwp/layout/KwpFrameFixture.h"

namespace {

class KwpViewPressTest : public KwpFrameTest {
 protected:
  // One pixel a twip, no page offset, nothing scrolled.
  KwpView* view() {
    KwpView* v = &doc()->m_view;
    v->setResolution(1440, 1440);
    v->zoom = 10000;
    v->layoutFlags = 0;
    v->originX = v->originY = 0;
    v->setSurfaceSize(20000, 20000);
    return v;
  }
  KwpCaret& caret() { return doc()->m_caret; }
  // The screen point over the middle of character i of a laid-out body line.
  KrPoint over(KwpLine* line, int32_t i) {
    const int32_t x0 = KwpLayout::getCharOffset(doc(), line, i);
    const int32_t x1 = KwpLayout::getCharOffset(doc(), line, i + 1);
    return KrPoint(body()->m_rect.left + (x0 + x1) / 2, body()->m_rect.top + line->m_nTop - 50);
  }
  uint8_t press(const KrPoint& at, int32_t hint = 0, int32_t* result = nullptr) {
    KwpPointerState rec;
    rec.currentPoint = at;
    const int32_t r = view()->classifyPress(&rec, hint, false);
    if (result != nullptr) *result = r;
    m_frame = rec.hitFrame;
    return rec.hitKind;
  }
  KwpFrame* m_frame = nullptr;
};

// The hit margin is 150 twips at the view's resolution and zoom, rounded
// both ways; a press away from every page, with nothing selected, hits
// nothing.
TEST_F(KwpViewPressTest, TheHitMarginFollowsTheResolutionAndAPressOffThePagesHitsNothing) {
  KwpView* v = view();
  v->setResolution(160, 160);
  KwpPointerState rec;
  rec.currentPoint = KrPoint(-50000, -50000);
  EXPECT_EQ(v->classifyPress(&rec, 0, false), 0);
  EXPECT_EQ(rec.hitKind, kKwpHitNone);
  EXPECT_EQ(rec.handleCode, -1);
  EXPECT_EQ(KwpViewEnv::current().hitMarginPixels, 17);
  EXPECT_EQ(KwpViewEnv::current().hitMarginTwips, 153);
}

// What a press on the page answers: text, a selection handle named by the
// caller, nothing for a picture while a find hit is shown, and, while a
// picture is cropped, that picture under another object lying over it.
TEST_F(KwpViewPressTest, APressAnswersWhatLiesUnderIt) {
  KwpLine* line = paragraph("some words in a line");
  layoutAll(body());
  KwpView* v = view();
  v->pointerMode = 1;
  EXPECT_EQ(press(over(line, 3)), kKwpHitText);
  EXPECT_EQ(m_frame, body());

  // The end handle asked for by the caller: no handle test, the caret's
  // frame, the handle drag starts.
  caret().setLine(line, 9, kKwpCaretText, true, false);
  caret().setSelection(line, 5, -1);
  caret().setMode(kKwpCaretText);
  v->pointerState = 0;
  EXPECT_EQ(press(over(line, 15), 2), kKwpHitEndHandle);
  EXPECT_EQ(m_frame, body());
  EXPECT_EQ(v->pointerState, 13);
  EXPECT_EQ(v->dragAnchorLine, line);
  EXPECT_EQ(v->dragAnchorOffset, 9);
  v->pointerState = 0;
  caret().setMode(kKwpCaretNone);

  // A picture over the text.
  KwpFrame* picture = floating(kKwpFramePicture, KrRect(3000, 1500, 6000, 4000));
  const KrPoint onPicture(4500, 2000);
  v->pointerMode = 0;
  EXPECT_EQ(press(onPicture), kKwpHitObject);
  EXPECT_EQ(m_frame, picture);
  v->findHitShown = 1;
  int32_t result = -1;
  press(onPicture, 0, &result);
  EXPECT_EQ(result, 0) << "only text while a find hit is shown";
  v->findHitShown = 0;

  // A second picture in front of the first: the one being cropped wins.
  KwpFrame* front = floating(kKwpFramePicture, KrRect(4000, 1800, 7000, 3000));
  EXPECT_EQ(press(onPicture), kKwpHitObject);
  EXPECT_EQ(m_frame, front);
  v->cropMode = 1;
  v->cropFrame = picture;
  EXPECT_EQ(press(onPicture), kKwpHitObject);
  EXPECT_EQ(m_frame, picture);
  v->cropMode = 0;
  v->cropFrame = nullptr;
}

// In edit mode a press on the table whose cell holds the caret lands in
// the cell under it; another table is pressed as an object.
TEST_F(KwpViewPressTest, APressInEditModeEntersOnlyTheCaretsTable) {
  paragraph("text");
  layoutAll(body());
  KwpFrame* tables[2] = {};
  const KrRect rects[2] = {KrRect(2000, 6000, 8000, 7000), KrRect(2000, 9000, 8000, 10000)};
  for (int32_t i = 0; i < 2; ++i) {
    tables[i] = KwpTableSelection::createTableFrame(doc(), page(), doc()->issueFrameId(), rects[i], 2, 2);
    ASSERT_NE(tables[i], nullptr);
    ASSERT_NE(tables[i]->table(), nullptr);
    doc()->m_floatFrames.insertByOrder(tables[i], kKwpOrderAppend);
  }
  KwpCellAddr addr;
  KwpCell* caretCell = tables[0]->table()->cellAtPoint(2500, 6200, addr);
  KwpCell* pressedCell = tables[0]->table()->cellAtPoint(7500, 6800, addr);
  ASSERT_TRUE(caretCell != nullptr && pressedCell != nullptr);
  ASSERT_NE(caretCell, pressedCell);
  KwpLine* caretLine = KwpFrame::firstLine(caretCell->m_pFrame);
  ASSERT_NE(caretLine, nullptr);
  KwpView* v = view();
  v->pointerMode = 1;
  caret().setLine(caretLine, 0, kKwpCaretInsert, true, false);
  ASSERT_EQ(caret().currentFrame(), caretCell->m_pFrame);
  EXPECT_EQ(press(KrPoint(7500, 6800)), kKwpHitText);
  EXPECT_EQ(m_frame, pressedCell->m_pFrame);
  EXPECT_EQ(press(KrPoint(7500, 9800)), kKwpHitObject);
  EXPECT_EQ(m_frame, tables[1]);
}

// A selection end dragged inside a table cell stays with that cell: a
// point outside it changes nothing.
TEST_F(KwpViewPressTest, AHandleDragInACellEndsOutsideTheCell) {
  KwpLine* text = paragraph("some words in a line");
  layoutAll(body());
  KwpFrame* table =
      KwpTableSelection::createTableFrame(doc(), page(), doc()->issueFrameId(), KrRect(2000, 6000, 8000, 7000), 2, 2);
  ASSERT_NE(table, nullptr);
  doc()->m_floatFrames.insertByOrder(table, kKwpOrderAppend);
  KwpCellAddr addr;
  KwpCell* cell = table->table()->cellAtPoint(2500, 6200, addr);
  ASSERT_NE(cell, nullptr);
  KwpFrame* cellFrame = cell->m_pFrame;
  layoutAll(cellFrame);
  KwpLine* cellLine = KwpFrame::firstLine(cellFrame);
  ASSERT_NE(cellLine, nullptr);
  KwpView* v = view();
  v->pointerMode = 1;
  const struct {
    const char* what;
    KrPoint at;
    int32_t result;
  } cases[] = {
      {"inside the cell", KrPoint(cellFrame->m_rect.left + 100, cellFrame->m_rect.top + 100), 1},
      {"on the body text", over(text, 3), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    caret().setLine(cellLine, 0, kKwpCaretText, true, false);
    caret().setSelection(cellLine, 0, -1);
    caret().setMode(kKwpCaretText);
    ASSERT_EQ(caret().currentFrame(), cellFrame);
    KwpViewEnv::current().lastPoint = KrPoint(-1, -1);
    EXPECT_EQ(v->selectionHandleDragStep(nullptr, c.at, 32), c.result);
    EXPECT_EQ(caret().caretLine, cellLine);
    EXPECT_EQ(caret().anchorLine, cellLine);
  }
  caret().setMode(kKwpCaretNone);
}

// A second press selects the word under it, a run of spaces being a word
// of its own; an empty paragraph gets an empty range on its mark. The drag
// that follows keeps the word's start as anchor below the press and its
// end above it.
TEST_F(KwpViewPressTest, ASecondPressSelectsTheWordAndItsDragKeepsIt) {
  KwpLine* first = paragraph("one two   three");
  KwpLine* empty = paragraph("");
  KwpLine* last = paragraph("four five");
  layoutAll(body());
  KwpView* v = view();
  const struct {
    const char* what;
    KwpLine* line;
    int32_t at;
    int32_t start, end;
  } kCases[] = {
      {"a word", first, 5, 4, 7},
      {"a run of spaces", first, 8, 7, 10},
      {"the last word", last, 6, 5, 9},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    caret().setLine(c.line, 0, kKwpCaretInsert, true, false);
    v->selectAtPoint(nullptr, over(c.line, c.at), false);
    EXPECT_EQ(caret().mode, kKwpCaretText);
    EXPECT_EQ(caret().anchorLine, c.line);
    EXPECT_EQ(caret().anchorOffset, c.start);
    EXPECT_EQ(caret().caretOffset, c.end);
    EXPECT_EQ(v->pointerState, 11);
  }
  // An empty paragraph between others: an empty range on its mark.
  caret().setLine(empty, 0, kKwpCaretInsert, true, false);
  v->pointerState = 0;
  v->selectAtPoint(nullptr, KrPoint(body()->m_rect.left + 50, body()->m_rect.top + empty->m_nTop - 50), false);
  EXPECT_EQ(caret().mode, kKwpCaretText);
  EXPECT_EQ(caret().caretLine, empty);
  EXPECT_EQ(caret().anchorLine, empty);
  EXPECT_EQ(caret().caretOffset, 0);
  EXPECT_EQ(caret().anchorOffset, 0);
  EXPECT_EQ(v->pointerState, 0) << "no word to drag";

  // "two" selected (marked table cells give way), then dragged down to
  // "five" and up into "one".
  doc()->m_tableSel.setBlockFlag(1);
  caret().setLine(first, 0, kKwpCaretInsert, true, false);
  v->selectAtPoint(nullptr, over(first, 5), false);
  ASSERT_EQ(v->pointerState, 11);
  EXPECT_FALSE(doc()->m_tableSel.hasBlock());
  caret().caretShown = 1;
  v->wordSelectionDragStep(nullptr, over(last, 6));
  EXPECT_EQ(caret().caretShown, 0) << "the drag clears the caret's mark";
  EXPECT_EQ(caret().anchorLine, first);
  EXPECT_EQ(caret().anchorOffset, 4) << "below: the word's start stays";
  EXPECT_EQ(caret().caretLine, last);
  v->wordSelectionDragStep(nullptr, KrPoint(over(first, 1).x, over(first, 1).y - 150));
  EXPECT_EQ(caret().caretLine, first);
  EXPECT_EQ(caret().caretOffset, 7) << "above: the word's end stays";
  EXPECT_EQ(caret().anchorLine, first);
  EXPECT_LT(caret().anchorOffset, 4);

  // With the caret's whole-line flag the drag keeps whole lines.
  caret().setLine(first, 0, kKwpCaretInsert, true, false);
  v->selectAtPoint(nullptr, over(first, 5), false);
  ASSERT_EQ(v->pointerState, 11);
  caret().wholeLines = 1;
  v->wordSelectionDragStep(nullptr, over(last, 6));
  EXPECT_EQ(caret().anchorLine, first);
  EXPECT_EQ(caret().anchorOffset, 0) << "from the start of the word's line";
  EXPECT_EQ(caret().caretLine, last);
  EXPECT_GE(caret().caretOffset, last->getCount() - 1) << "to the end of the line";
  caret().wholeLines = 0;
  caret().setMode(kKwpCaretNone);
  v->pointerState = 0;
}

// Pen marking: a press in text arms the marking drag at the pressed
// character, and the drag marks from there to the pointer.
TEST_F(KwpViewPressTest, PenMarkingMarksTheTextDraggedOver) {
  KwpLine* line = paragraph("one two three");
  layoutAll(body());
  KwpView* v = view();
  doc()->m_pen.mode = 10;
  v->pointerMode = 1;
  caret().setMode(kKwpCaretNone);
  KwpViewerScroll scroll;
  const KrPoint from = over(line, 4), to = over(line, 9);
  v->onPointerDown(&scroll, nullptr, 0, 0, from.x, from.y, 0, 0, 255);
  EXPECT_EQ(v->markingState, 4);
  EXPECT_EQ(v->moved, 1);
  ASSERT_EQ(caret().caretLine, line);
  v->onPointerMove(&scroll, nullptr, 0, to.x, to.y, 0, 255);
  EXPECT_EQ(caret().mode, kKwpCaretText);
  EXPECT_EQ(caret().anchorLine, line);
  EXPECT_EQ(caret().caretLine, line);
  const int32_t lo = std::min(caret().anchorOffset, caret().caretOffset);
  const int32_t hi = std::max(caret().anchorOffset, caret().caretOffset);
  EXPECT_GE(lo, 4);
  EXPECT_LE(lo, 5);
  EXPECT_GE(hi, 9);
  EXPECT_LE(hi, 10);
  v->onPointerUp(&scroll, nullptr, 0, to.x, to.y, 0, 255);
  EXPECT_EQ(v->markingState, 0);
  doc()->m_pen.mode = 0;
  caret().setMode(kKwpCaretNone);
  v->pointerState = 0;
}

// The object eraser: a tap on a drawn object deletes it; a tap on any
// other object leaves it.
TEST_F(KwpViewPressTest, TheObjectEraserDeletesOnlyDrawnObjects) {
  paragraph("text under the objects");
  layoutAll(body());
  KwpView* v = view();
  KwpFrame* drawn = floating(kKwpFramePicture, KrRect(3000, 1500, 6000, 4000));
  drawn->m_nPenFlags = KwpFrame::kPenDrawing;
  KwpFrame* plain = floating(kKwpFramePicture, KrRect(8000, 1500, 11000, 4000));
  doc()->m_pen.mode = 9;
  v->pointerMode = 0;
  v->pointerState = 0;
  caret().setMode(kKwpCaretNone);
  auto present = [&](const KwpFrame* f) {
    for (KwpFrame* g = doc()->m_floatFrames.first(); g != nullptr; g = doc()->m_floatFrames.next(g)) {
      if (g == f) return true;
    }
    return false;
  };
  KwpViewerScroll scroll;
  v->onPointerDown(&scroll, nullptr, 0, 0, 9500, 2500, 0, 0, 255);
  v->onPointerUp(&scroll, nullptr, 0, 9500, 2500, 0, 255);
  EXPECT_TRUE(present(plain)) << "not a drawing";
  v->onPointerDown(&scroll, nullptr, 0, 0, 4500, 2500, 0, 0, 255);
  EXPECT_EQ(doc()->m_selFrames.firstItem(), drawn);
  EXPECT_EQ(doc()->m_selFrames.getCount(), 1);
  const KrRect where = drawn->m_rect;
  v->onPointerMove(&scroll, nullptr, 0, 4800, 2900, 0, 255);
  EXPECT_EQ(drawn->m_rect, where) << "the eraser drags nothing";
  EXPECT_EQ(v->moved, 1);
  v->onPointerUp(&scroll, nullptr, 0, 4800, 2900, 0, 255);
  EXPECT_FALSE(present(drawn)) << "the drawing is erased";
  EXPECT_TRUE(present(plain));
  // Free-drawn ink is a drawing too.
  KwpFrame* ink = floating(kKwpFrameInk, KrRect(3000, 6000, 6000, 8000));
  v->onPointerDown(&scroll, nullptr, 0, 0, 4500, 7000, 0, 0, 255);
  v->onPointerUp(&scroll, nullptr, 0, 4500, 7000, 0, 255);
  EXPECT_FALSE(present(ink));
  EXPECT_EQ(v->redrawKind, 18);
  EXPECT_EQ(v->pointerState, 0);
  EXPECT_EQ(v->pressed, 0);
  doc()->m_pen.mode = 0;
  doc()->m_selFrames.clear(false);
}

// While headers and footers are edited without the pen's draw mode, a drag
// that starts on an object pans the view.
TEST_F(KwpViewPressTest, ADragOnAnObjectPansWhileHeadersAreEdited) {
  paragraph("text");
  layoutAll(body());
  KwpView* v = view();
  KwpFrame* picture = floating(kKwpFramePicture, KrRect(3000, 1500, 6000, 4000));
  KwpViewerScroll scroll;
  struct Case {
    const char* name;
    int32_t penDrawMode;
    int32_t pointerState;
  } cases[] = {{"without the pen", 0, 10}, {"with the pen's draw mode", 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    v->pointerMode = 0;
    v->pointerState = 0;
    v->pressed = 1;
    v->headerFooterEditing = 1;
    doc()->m_nPenDrawMode = c.penDrawMode;
    v->pointerRecord.reset();
    v->pointerRecord.hitFrame = picture;
    v->pointerRecord.hitPage = page();
    v->pointerRecord.currentPoint = KrPoint(4500, 2500);
    v->onPointerMove(&scroll, nullptr, 0, 4510, 2500, 0, 255);
    EXPECT_EQ(v->pointerState, c.pointerState);
  }
  v->headerFooterEditing = 0;
  doc()->m_nPenDrawMode = 0;
  v->pointerState = 0;
  v->pressed = 0;
}

// A repaint held back while the view panned is asked for when the pan
// ends, in edited documents and slides.
TEST_F(KwpViewPressTest, APanEndAsksForTheRepaintItHeldBack) {
  paragraph("text");
  layoutAll(body());
  KwpView* v = view();
  KwpViewerScroll scroll;
  struct Case {
    int32_t viewKind;
    uint8_t pending;
    bool asked;
  } cases[] = {{1, 1, true}, {3, 1, true}, {1, 0, false}, {2, 1, false}};
  const int32_t kind = doc()->m_nViewKind;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.viewKind * 10 + c.pending);
    doc()->m_nViewKind = c.viewKind;
    v->pointerMode = 0;
    v->pointerState = 10;
    v->pressed = 1;
    v->moved = 1;
    v->redrawPending = c.pending;
    v->pointerRecord.reset();
    v->pointerRecord.hitPage = page();
    const uint32_t before = doc()->m_nRedrawRequests;
    v->onPointerUp(&scroll, nullptr, 0, 4500, 2500, 0, 255);
    EXPECT_EQ(doc()->m_nRedrawRequests != before, c.asked);
    EXPECT_EQ(v->pointerState, 0);
  }
  doc()->m_nViewKind = kind;
  v->redrawPending = 0;
}

// Erasing all ink takes an inline ink drawing out of the text with its
// character; a floating one leaves the text as it is.
TEST_F(KwpViewPressTest, ErasingInkTakesAnInlineDrawingOutOfItsLine) {
  KwpView* v = view();
  const int32_t kind = doc()->m_nViewKind;
  doc()->m_nViewKind = 1;
  KwpFrame* inlineInk = floating(kKwpFrameInk, KrRect(1000, 1000, 1500, 1300), true);
  KwpFrame* floatingInk = floating(kKwpFrameInk, KrRect(5000, 5000, 6000, 6000));
  KwpLine* l = line(body(), {text('a'), anchor(inlineInk), text('b'), text(10)});
  inlineInk->m_pAnchorLine = l;
  inlineInk->m_nAnchorIndex = 1;
  floatingInk->m_pAnchorLine = l;
  floatingInk->m_nAnchorIndex = 0;
  layoutAll(body());
  EXPECT_EQ(v->deleteAllInk(), 2);
  for (KwpFrame* f = doc()->m_floatFrames.first(); f != nullptr; f = doc()->m_floatFrames.next(f)) {
    EXPECT_NE(f->m_nType, kKwpFrameInk) << "every ink frame goes";
  }
  ASSERT_EQ(l->getCount(), 3) << "the inline drawing's character goes with it";
  EXPECT_EQ(l->getAt(0)->code, 'a');
  EXPECT_EQ(l->getAt(1)->code, 'b');
  for (int32_t i = 0; i < l->getCount(); ++i) EXPECT_NE(l->getAt(i)->getKind(), kKwpCharObject);
  doc()->m_nViewKind = kind;
}

// A first tap on a text box in object mode selects it; a tap on the
// selected box goes into its text: edit mode, the caret at the point.
TEST_F(KwpViewPressTest, ATapOnASelectedTextBoxEntersItsText) {
  paragraph("body");
  layoutAll(body());
  KwpView* v = view();
  KwpFrame* box = floating(kKwpFrameTextBox, KrRect(3000, 3000, 9000, 5000));
  KwpLine* inBox = paragraph(box, u"text in the box");
  layoutAll(box);
  doc()->m_selFrames.clear(false);
  caret().setMode(kKwpCaretNone);
  v->pointerMode = 0;
  v->pointerState = 0;
  KwpViewerScroll scroll;
  const KrPoint at(box->m_rect.left + KwpLayout::getCharOffset(doc(), inBox, 3) + 20, box->m_rect.top + inBox->m_nTop - 50);
  v->onPointerDown(&scroll, nullptr, 0, 0, at.x, at.y, 0, 0, 255);
  v->onPointerUp(&scroll, nullptr, 0, at.x, at.y, 0, 255);
  EXPECT_EQ(doc()->m_selFrames.firstItem(), box) << "the first tap selects";
  EXPECT_EQ(v->pointerMode, 0);
  v->onPointerDown(&scroll, nullptr, 0, 0, at.x, at.y, 0, 0, 255);
  v->onPointerUp(&scroll, nullptr, 0, at.x, at.y, 0, 255);
  EXPECT_EQ(v->pointerMode, 1);
  EXPECT_EQ(caret().mode, kKwpCaretInsert);
  EXPECT_EQ(caret().caretLine, inBox);
  EXPECT_EQ(doc()->m_selFrames.getCount(), 0) << "the box is no longer selected as an object";
  doc()->m_selFrames.clear(false);
  caret().setMode(kKwpCaretNone);
  v->pointerMode = 0;
}

// While a find match is shown, a tap in the text keeps the found range
// and the caret where they are.
TEST_F(KwpViewPressTest, ATapWhileAFindMatchIsShownKeepsIt) {
  KwpLine* line = paragraph("find the word here");
  layoutAll(body());
  KwpView* v = view();
  v->pointerMode = 1;
  v->pointerState = 0;
  caret().setLine(line, 8, kKwpCaretText, true, false);
  caret().setSelection(line, 5, -1);
  caret().setMode(kKwpCaretText);
  v->findHitShown = 1;
  KwpViewerScroll scroll;
  const KrPoint at = over(line, 14);
  v->onPointerDown(&scroll, nullptr, 0, 0, at.x, at.y, 0, 0, 255);
  v->onPointerUp(&scroll, nullptr, 0, at.x, at.y, 0, 255);
  EXPECT_EQ(caret().mode, kKwpCaretText) << "the found range stays";
  EXPECT_EQ(caret().anchorOffset, 5);
  EXPECT_EQ(caret().caretOffset, 8);
  EXPECT_EQ(v->redrawKind, 18);
  v->findHitShown = 0;
  caret().setMode(kKwpCaretNone);
}

// A text drag follows every tenth move of the pointer, or every move when
// the immediate-drag flag is set.
TEST_F(KwpViewPressTest, ATextDragFollowsEveryTenthMove) {
  paragraph("text to drag over");
  layoutAll(body());
  KwpView* v = view();
  KwpViewerScroll scroll;
  v->pointerMode = 0;
  v->pointerState = 8;
  v->pressed = 1;
  v->moveCounter = 0;
  v->immediateDrag = 0;
  v->dragCur = KrPoint(0, 0);
  v->pointerRecord.reset();
  v->pointerRecord.hitPage = page();
  for (int32_t i = 1; i <= 10; ++i) {
    v->onPointerMove(&scroll, nullptr, 0, 1000 + 10 * i, 2000, 0, 255);
    if (i < 10) {
      EXPECT_EQ(v->dragCur.x, 0) << "move " << i << " is not processed";
      EXPECT_EQ(v->redrawKind, 0);
    }
  }
  EXPECT_EQ(v->dragCur.x, 1100) << "the tenth move is";
  EXPECT_EQ(v->moveCounter, 0);
  v->immediateDrag = 1;
  v->onPointerMove(&scroll, nullptr, 0, 1200, 2000, 0, 255);
  EXPECT_EQ(v->dragCur.x, 1200) << "every move with the immediate flag";
  // A short drag: the moves held back are taken at the release.
  v->immediateDrag = 0;
  v->moved = 1;
  v->onPointerMove(&scroll, nullptr, 0, 1300, 2000, 0, 255);
  EXPECT_EQ(v->dragCur.x, 1200);
  v->onPointerUp(&scroll, nullptr, 0, 1400, 2000, 0, 255);
  EXPECT_EQ(v->dragCur.x, 1400) << "the drop caret went to the release point";
  EXPECT_EQ(v->moveCounter, 0);
  v->pointerState = 0;
  v->pressed = 0;
  v->dropCaretLine = nullptr;
}

// The long-press caret stands 40 pixels above the finger; near the top of
// the window it scrolls.
TEST_F(KwpViewPressTest, TheLongPressCaretStandsAboveTheFinger) {
  KwpLine* line = paragraph("a line to place the caret in");
  layoutAll(body());
  KwpView* v = view();
  const KrPoint at(body()->m_rect.left + KwpLayout::getCharOffset(doc(), line, 4) + 10, over(line, 4).y);
  caret().setMode(kKwpCaretNone);
  v->longPressCaretStep(at.x, at.y + 40);
  EXPECT_EQ(caret().caretLine, line);
  EXPECT_EQ(caret().caretOffset, 4);
  EXPECT_EQ(KwpViewEnv::current().lastPoint.y, at.y);
  v->longPressCaretStep(at.x, 30);
  EXPECT_EQ(KwpViewEnv::current().lastPoint.y, -10);
  caret().setMode(kKwpCaretNone);
}

// A connector is hit along its path, not along the diagonal of its box: the
// elbow connectors on their legs only, the curved ones near the lines
// through the ends of their curves. The path turns and flips with the frame.
TEST_F(KwpViewPressTest, AConnectorIsHitAlongItsPath) {
  KwpView* v = view();
  const KrRect box(2000, 2000, 8000, 6000);
  struct Case {
    const char* name;
    int32_t preset;
    bool drawingML;  // built from the DrawingML preset tables
    int32_t rotation;
    bool flipH;
    KrPoint at;
    bool hit;
  };
  const Case cases[] = {
      // Right, then down: the top and right sides are the path.
      {"elbow, top leg", 33, false, 0, false, KrPoint(5000, 2100), true},
      {"elbow, right leg", 33, false, 0, false, KrPoint(7900, 4000), true},
      {"elbow, box centre", 33, false, 0, false, KrPoint(5000, 4000), false},
      {"elbow, left side", 33, false, 0, false, KrPoint(2000, 4000), false},
      {"elbow turned 180, bottom leg", 33, false, 180, false, KrPoint(5000, 6000), true},
      {"elbow turned 180, top side", 33, false, 180, false, KrPoint(5000, 2000), false},
      {"elbow flipped, left leg", 33, false, 0, true, KrPoint(2000, 4000), true},
      {"elbow flipped, right side", 33, false, 0, true, KrPoint(8000, 4000), false},
      // Across, down the middle, across.
      {"three legs, middle leg", 34, false, 0, false, KrPoint(5000, 3000), true},
      {"three legs, bottom leg", 34, false, 0, false, KrPoint(7000, 6000), true},
      {"three legs, off the path", 34, false, 0, false, KrPoint(3000, 5500), false},
      {"DrawingML three legs, middle leg", 34, true, 0, false, KrPoint(5000, 3000), true},
      {"DrawingML three legs, off the middle leg", 34, true, 0, false, KrPoint(3500, 4000), false},
      {"curve, through its middle", 38, false, 0, false, KrPoint(5000, 4000), true},
      {"curve, far corner", 38, false, 0, false, KrPoint(8000, 2000), false},
  };
  for (const Case& c : cases) {
    KwpFrame* f = floating(kKwpFrameTextBox, box);
    KrShape* shape = KrShape::create(c.preset, box);
    shape->m_bOoxmlSource = c.drawingML ? 1 : 0;
    f->setShapeFormat(shape);
    if (c.rotation != 0) f->setRotation(c.rotation);
    if (c.flipH) f->setFlipH(true);
    EXPECT_EQ(v->hitFrame(page(), f, c.at, false, 0, false, false), c.hit ? 1 : 0) << c.name;
  }
}

// A drawn shape is hit on its outline, not on the whole of its box: the
// corners of an ellipse's box are not the ellipse, and they stay off it when
// the frame is turned; a frame without a shape takes its grown box.
TEST_F(KwpViewPressTest, AShapeIsHitOnItsOutline) {
  KwpView* v = view();
  const KrRect box(2000, 2000, 8000, 6000);
  struct Case {
    const char* name;
    const char* preset;  // null: no shape
    bool drawingML;      // built from the DrawingML preset tables
    int32_t rotation;
    KrPoint at;
    bool hit;
  };
  const Case cases[] = {
      {"ellipse, centre", "ellipse", false, 0, KrPoint(5000, 4000), true},
      {"ellipse, near its left end", "ellipse", false, 0, KrPoint(2100, 4000), true},
      {"ellipse, corner of its box", "ellipse", false, 0, KrPoint(2200, 2200), false},
      {"ellipse turned 90, past its box", "ellipse", false, 90, KrPoint(5000, 1500), true},
      {"ellipse turned 90, its old left end", "ellipse", false, 90, KrPoint(2100, 4000), false},
      {"DrawingML ellipse, centre", "ellipse", true, 0, KrPoint(5000, 4000), true},
      {"DrawingML ellipse, near its left end", "ellipse", true, 0, KrPoint(2100, 4000), true},
      {"DrawingML ellipse, corner of its box", "ellipse", true, 0, KrPoint(2200, 2200), false},
      {"DrawingML triangle, its top corners", "triangle", true, 0, KrPoint(2300, 2300), false},
      {"DrawingML triangle, above its base", "triangle", true, 0, KrPoint(2300, 5800), true},
      {"rectangle, corner of its box", "rect", false, 0, KrPoint(2200, 2200), true},
      {"no shape, just outside its box", nullptr, false, 0, KrPoint(1900, 4000), true},
  };
  for (const Case& c : cases) {
    KwpFrame* f = floating(kKwpFrameTextBox, box);
    if (c.preset != nullptr) {
      KrShape* shape = KrShape::create(PresetNumberFromName(c.preset), box);
      shape->m_bOoxmlSource = c.drawingML ? 1 : 0;
      f->setShapeFormat(shape);
    }
    if (c.rotation != 0) f->setRotation(c.rotation);
    EXPECT_EQ(v->hitFrame(page(), f, c.at, false, 0, false, false), c.hit ? 1 : 0) << c.name;
  }
}


int g_lastNotice = 0;
void NoteNotice(int32_t code) { g_lastNotice = code; }

// In multi-select a tap on another object adds it to the selection, kept
// front to back; an eleventh object is refused with the host's notice and
// the selection stays; a table outside slides, or any object next to a
// lone inline one, is not added, and that tap ends the multi-selection
// with nothing selected.
TEST_F(KwpViewPressTest, TapsInMultiSelectAddObjectsUpToTen) {
  paragraph("text under the objects");
  layoutAll(body());
  KwpView* v = view();
  std::vector<KwpFrame*> shapes;
  for (int i = 0; i < 11; ++i) {
    const int32_t left = 1000 + (i % 6) * 2500, top = 1500 + (i / 6) * 3000;
    shapes.push_back(floating(kKwpFramePicture, KrRect(left, top, left + 2000, top + 2000)));
  }
  KwpViewerScroll scroll;
  auto tap = [&](const KwpFrame* f) {
    const KrPoint at = f->m_rect.center();
    v->onPointerDown(&scroll, nullptr, 0, 0, at.x, at.y, 0, 0, 255);
    v->onPointerUp(&scroll, nullptr, 0, at.x, at.y, 0, 255);
  };
  auto reset = [&]() {
    doc()->m_selFrames.clear(false);
    caret().setMode(kKwpCaretNone);
    v->pointerMode = 0;
    v->pointerState = 0;
  };
  reset();
  KwpSetCoreNotify(NoteNotice);
  v->setMultiSelect(true);
  tap(shapes[0]);
  tap(shapes[1]);
  tap(shapes[2]);
  ASSERT_EQ(doc()->m_selFrames.getCount(), 3) << "each tap adds, none replaces";
  // The later frames lie above: the selection runs front to back.
  EXPECT_EQ(doc()->m_selFrames.firstItem(), shapes[2]);
  EXPECT_EQ(doc()->m_selFrames.lastItem(), shapes[0]);
  for (int i = 3; i < 10; ++i) tap(shapes[i]);
  ASSERT_EQ(doc()->m_selFrames.getCount(), 10);
  g_lastNotice = 0;
  tap(shapes[10]);
  EXPECT_EQ(doc()->m_selFrames.getCount(), 10) << "an eleventh object is refused";
  EXPECT_EQ(doc()->m_selFrames.findNode(shapes[10]), nullptr);
  EXPECT_EQ(g_lastNotice, 1) << "the host hears of the limit";
  EXPECT_TRUE(v->isMultiSelect());

  // A table is not added outside slides: the tap ends the multi-selection.
  reset();
  v->setMultiSelect(true);
  tap(shapes[0]);
  KwpFrame* table = floating(kKwpFrameTable, KrRect(1000, 8000, 6000, 10000));
  tap(table);
  EXPECT_EQ(v->pointerRecord.hitFrame, table);
  EXPECT_EQ(doc()->m_selFrames.getCount(), 0);
  EXPECT_FALSE(v->isMultiSelect());

  // A lone inline object takes no company.
  reset();
  KwpFrame* inlined = floating(kKwpFramePicture, KrRect(9000, 8000, 10000, 9000), true);
  doc()->m_selFrames.append(inlined);
  v->setMultiSelect(true);
  tap(shapes[1]);
  EXPECT_EQ(v->pointerRecord.hitFrame, shapes[1]);
  EXPECT_EQ(doc()->m_selFrames.getCount(), 0);
  EXPECT_FALSE(v->isMultiSelect());

  // Outside multi-select a tap still replaces the selection.
  reset();
  tap(shapes[0]);
  tap(shapes[1]);
  EXPECT_EQ(doc()->m_selFrames.getCount(), 1);
  EXPECT_EQ(doc()->m_selFrames.firstItem(), shapes[1]);
  KwpSetCoreNotify(nullptr);
  reset();
}

}  // namespace
