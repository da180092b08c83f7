// View upkeep operations: a bookmark at the caret or the selection, the
// selection kept on screen after a screen-size change, and a table drawn
// with the pointer.
#include <gtest/gtest.h>

#include <string>

#include "kwp/layout/KwpLayoutFixture.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/caret/KwpPointerState.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/document/KwpPageArray.h"

namespace {

class KwpViewUpkeepTest : public KwpLayoutTest {
 protected:
  void SetUp() override {
    KwpLayoutTest::SetUp();
    doc()->m_nViewKind = 1;
    // One twip is one pixel.
    view()->resX = view()->resY = 1440;
    paragraph("abcdef");
    layoutAll(body());
  }

  KwpView* view() { return &doc()->m_view; }
  KwpCaret& caret() { return doc()->m_caret; }
  KwpLine* line() { return body()->linkedText()->first(); }
};

TEST_F(KwpViewUpkeepTest, ABookmarkAtTheCaretCoversOneCharacterAndKeepsTheCaretOnIt) {
  caret().setLine(line(), 2, kKwpCaretInsert, true, true);
  const int32_t before = line()->getCount();
  ASSERT_EQ(view()->addBookmark(KrString("mark")), 1);
  EXPECT_EQ(line()->getCount(), before + 2) << "a marker on each side of the character";
  EXPECT_EQ(line()->getAt(3)->code, 'c');
  EXPECT_EQ(caret().caretOffset, 3) << "the caret stays before 'c', after the start marker";
  EXPECT_EQ(view()->addBookmark(KrString("mark")), 0) << "the name is taken";
  caret().setMode(kKwpCaretNone);
  EXPECT_EQ(view()->addBookmark(KrString("other")), 0) << "no caret";
}

TEST_F(KwpViewUpkeepTest, ASelectedObjectIsCentredOnTheScreenAfterAResize) {
  // The screen is 600 pixels high (the fixture's context).
  KwpFrame* shape = newFrame(kKwpFrameRect, KrRect(1000, 5000, 2000, 5200));
  doc()->m_selFrames.append(shape);
  caret().setMode(kKwpCaretNone);
  struct Case {
    KrRect rect;
    int32_t scrollPixels;
    int32_t top, bottom;  // on screen afterwards
  } cases[] = {
      // A span of 200 pixels: centred, its top 200 pixels down.
      {KrRect(1000, 5000, 2000, 5200), 0, 200, 400},
      // A span taller than the screen, wholly above it: its bottom comes to
      // the screen's bottom.
      {KrRect(1000, 100, 2000, 1000), 3000, -300, 600},
  };
  for (const Case& c : cases) {
    shape->m_rect = c.rect;
    view()->setScrollPixels(0, c.scrollPixels);
    view()->centreSelectionAfterResize();
    EXPECT_EQ(view()->docToScreenY(page(), c.rect.top), c.top);
    EXPECT_EQ(view()->docToScreenY(page(), c.rect.bottom), c.bottom);
  }
  doc()->m_selFrames.clear(false);
}

TEST_F(KwpViewUpkeepTest, ADrawnRectangleBecomesAOneCellTable) {
  view()->pointerState = 3;
  view()->pointerMode = 1;
  const int32_t before = doc()->m_floatFrames.getCount();
  KrPoint a(2000, 3000), b(800, 2000);  // any two corners
  view()->docToScreenPoint(page(), &a);
  view()->docToScreenPoint(page(), &b);
  EXPECT_EQ(view()->finishTableDrawing(page(), a, b), 1);
  EXPECT_EQ(view()->pointerState, 3);
  EXPECT_EQ(view()->pointerMode, 0);
  ASSERT_EQ(doc()->m_floatFrames.getCount(), before + 1);
  KwpFrame* table = doc()->m_floatFrames.last();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->m_nType, kKwpFrameTable);
  EXPECT_EQ(table->m_rect.left, 800);
  EXPECT_EQ(table->m_rect.top, 2000);
  // The drawing goes on: no caret is left in the new table.
  EXPECT_EQ(caret().mode, kKwpCaretNone);
}

// In table drawing (action 3) a drag in object mode draws a one-cell table
// in the dragged rectangle, and the drawing goes on; a tap draws nothing.
TEST_F(KwpViewUpkeepTest, ADragInTableDrawingDrawsAOneCellTable) {
  view()->pointerMode = 0;
  view()->pointerState = 3;
  caret().setMode(kKwpCaretNone);
  const int32_t before = doc()->m_floatFrames.getCount();
  // Points well inside the screen, so that the drag does not scroll it.
  KrPoint a(200, 250), b(400, 450), mid(300, 350);
  view()->docToScreenPoint(page(), &a);
  view()->docToScreenPoint(page(), &b);
  view()->docToScreenPoint(page(), &mid);
  view()->onPointerDown(nullptr, nullptr, 0, 0, a.x, a.y, 0, 0, 255);
  EXPECT_EQ(view()->pointerState, 3);
  view()->onPointerMove(nullptr, nullptr, 0, mid.x, mid.y, 0, 255);
  view()->onPointerMove(nullptr, nullptr, 0, b.x, b.y, 0, 255);
  view()->onPointerUp(nullptr, nullptr, 0, b.x, b.y, 0, 255);
  ASSERT_EQ(doc()->m_floatFrames.getCount(), before + 1);
  KwpFrame* table = doc()->m_floatFrames.last();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->m_nType, kKwpFrameTable);
  EXPECT_EQ(table->m_rect.left, 200);
  EXPECT_EQ(table->m_rect.top, 250);
  EXPECT_EQ(view()->pointerState, 3) << "the drawing goes on";
  EXPECT_EQ(doc()->m_tableSel.currentTable(), nullptr) << "the drawn table is let go";
  // A tap off the table draws nothing more.
  KrPoint c(450, 150);
  view()->docToScreenPoint(page(), &c);
  view()->onPointerDown(nullptr, nullptr, 0, 0, c.x, c.y, 0, 0, 255);
  view()->onPointerUp(nullptr, nullptr, 0, c.x, c.y, 0, 255);
  EXPECT_EQ(doc()->m_floatFrames.getCount(), before + 1);
  EXPECT_EQ(view()->pointerState, 0);
}

// A corner handle of the selected cells drags that corner: the opposite
// corner stays and the block reaches the cell the pointer is released on
// (a drag past the table keeps to its outer cells); a tap on the handle
// selects the cell under it. Before, the press was a plain one and the
// block stayed as it was.
TEST_F(KwpViewUpkeepTest, ACornerHandleOfTheSelectedCellsDragsThatCorner) {
  KwpTableSelection& sel = doc()->m_tableSel;
  sel.setView(view());
  sel.m_nNextRows = 3;
  sel.m_nNextColumns = 3;
  KwpFrame* frame = view()->insertDrawnTable(page(), KrRect(300, 300, 780, 570), 0);
  ASSERT_NE(frame, nullptr);
  KwpTable* table = frame->table();
  ASSERT_NE(table, nullptr);
  auto cell = [&](int32_t r, int32_t c) { return table->getRowAt(r)->getCellAt(c); };
  auto screenRect = [&](KwpCell* c) {
    KrRect r = c->m_pFrame->m_rect;
    view()->docToScreenRect(page(), &r);
    return r;
  };
  auto centre = [&](KwpCell* c) {
    const KrRect r = screenRect(c);
    return KrPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  auto selectBlock = [&](KwpCell* from, KwpCell* to) {
    caret().setMode(kKwpCaretNone);
    sel.selectTable(table);
    sel.selectCell(from);
    sel.setDragState(3);
    ASSERT_EQ(sel.extendTo(false, to, false), 1);
    ASSERT_TRUE(sel.hasBlock());
    view()->pointerMode = 0;
    view()->pointerState = 0;
  };
  // The selected cells row by row ('x' selected).
  auto selected = [&]() {
    std::string out;
    for (int32_t r = 0; r < 3; ++r) {
      for (int32_t c = 0; c < 3; ++c) out += sel.findInSelection(cell(r, c)->m_pFrame) ? 'x' : '.';
      out += r < 2 ? "|" : "";
    }
    return out;
  };
  struct Case {
    const char* what;
    int32_t fromR, fromC, toR, toC;  // the block before
    bool grabFocus;                   // the focus's corner, else the anchor's
    KrPoint (*to)(const KrRect& table, KrPoint target);
    int32_t targetR, targetC;
    const char* want;
  };
  auto atTarget = [](const KrRect&, KrPoint target) { return target; };
  auto pastBottomRight = [](const KrRect& t, KrPoint) { return KrPoint(t.right + 15, t.bottom + 15); };
  const Case cases[] = {
      {"the focus corner to the last cell", 0, 0, 1, 1, true, atTarget, 2, 2, "xxx|xxx|xxx"},
      {"the focus corner back inside", 0, 0, 2, 2, true, atTarget, 1, 2, "xxx|xxx|..."},
      {"the anchor corner to the first cell", 1, 1, 2, 2, false, atTarget, 0, 0, "xxx|xxx|xxx"},
      {"the anchor corner of one cell", 2, 2, 2, 2, false, atTarget, 2, 1, "...|...|.xx"},
      {"past the table's corner", 0, 0, 0, 0, true, pastBottomRight, 2, 2, "xxx|xxx|xxx"},
  };
  KrRect tableOnScreen = frame->m_rect;
  view()->docToScreenRect(page(), &tableOnScreen);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    selectBlock(cell(k.fromR, k.fromC), cell(k.toR, k.toC));
    const KrRect grab = screenRect(k.grabFocus ? cell(k.toR, k.toC) : cell(k.fromR, k.fromC));
    // Inside the handle's box, a little into the cell.
    const KrPoint press = k.grabFocus ? KrPoint(grab.right - 8, grab.bottom - 8) : KrPoint(grab.left + 8, grab.top + 8);
    view()->onPointerDown(nullptr, nullptr, 0, 0, press.x, press.y, 0, 0, 255);
    EXPECT_EQ(view()->pointerState, 19) << "the corner is grabbed";
    const KrPoint target = k.to(tableOnScreen, centre(cell(k.targetR, k.targetC)));
    const KrPoint mid((press.x + target.x) / 2, (press.y + target.y) / 2);
    view()->onPointerMove(nullptr, nullptr, 0, mid.x, mid.y, 0, 255);
    view()->onPointerMove(nullptr, nullptr, 0, target.x, target.y, 0, 255);
    view()->onPointerUp(nullptr, nullptr, 0, target.x, target.y, 0, 255);
    EXPECT_EQ(view()->pointerState, 0);
    EXPECT_EQ(view()->redrawKind, 1);
    ASSERT_TRUE(sel.hasBlock());
    EXPECT_EQ(selected(), k.want);
    EXPECT_EQ(sel.dragState(), 0) << "the layer leaves its extending state";
  }
  // A tap on the handle: the cell under it alone.
  selectBlock(cell(0, 0), cell(1, 1));
  const KrRect focus = screenRect(cell(1, 1));
  view()->onPointerDown(nullptr, nullptr, 0, 0, focus.right - 8, focus.bottom - 8, 0, 0, 255);
  view()->onPointerUp(nullptr, nullptr, 0, focus.right - 8, focus.bottom - 8, 0, 255);
  EXPECT_EQ(selected(), "...|.x.|...");
  EXPECT_EQ(view()->pointerState, 0);
  // A cancelled release (key-state 27) stops the drag where it stands, and
  // the next press is a gesture of its own.
  selectBlock(cell(0, 0), cell(0, 0));
  {
    const KrRect grab = screenRect(cell(0, 0));
    const KrPoint to = centre(cell(1, 1));
    view()->onPointerDown(nullptr, nullptr, 0, 0, grab.right - 8, grab.bottom - 8, 0, 0, 255);
    ASSERT_EQ(view()->pointerState, 19);
    view()->onPointerMove(nullptr, nullptr, 0, to.x, to.y, 0, 255);
    view()->onPointerUp(nullptr, nullptr, 27, to.x, to.y, 0, 255);
    EXPECT_EQ(view()->pointerState, 0);
    EXPECT_EQ(sel.dragState(), 0);
    EXPECT_EQ(selected(), "xx.|xx.|...") << "as the drag left it";
  }
  // A second press on the handle (a long press) selects words: the corner
  // is let go.
  selectBlock(cell(0, 0), cell(1, 1));
  view()->onPointerDown(nullptr, nullptr, 0, 0, focus.right - 8, focus.bottom - 8, 0, 0, 255);
  ASSERT_EQ(view()->pointerState, 19);
  view()->onPointerSecondDown(nullptr, nullptr, 0, focus.right - 8, focus.bottom - 8);
  EXPECT_NE(view()->pointerState, 19);
  EXPECT_EQ(sel.dragState(), 0);
  view()->onPointerUp(nullptr, nullptr, 0, focus.right - 8, focus.bottom - 8, 0, 255);
  EXPECT_EQ(view()->pointerState, 0);
  // Hovering over the handle grabs nothing.
  selectBlock(cell(0, 0), cell(1, 1));
  view()->onPointerMove(nullptr, nullptr, 0, focus.right - 8, focus.bottom - 8, 0, 255);
  EXPECT_EQ(view()->pointerState, 0);
  sel.endBlock(false);
  caret().setMode(kKwpCaretNone);
}

// A shifted tap on a cell extends from the caret's cell (or the selected
// cells) to that cell; a plain tap only moves the caret.
TEST_F(KwpViewUpkeepTest, AShiftedTapOnACellSelectsTheCellsFromTheCaretsCell) {
  KwpTableSelection& sel = doc()->m_tableSel;
  sel.setView(view());
  sel.m_nNextRows = 3;
  sel.m_nNextColumns = 3;
  KwpFrame* frame = view()->insertDrawnTable(page(), KrRect(300, 300, 780, 570), 0);
  ASSERT_NE(frame, nullptr);
  KwpTable* table = frame->table();
  auto cell = [&](int32_t r, int32_t c) { return table->getRowAt(r)->getCellAt(c); };
  auto selected = [&]() {
    std::string out;
    for (int32_t r = 0; r < 3; ++r) {
      for (int32_t c = 0; c < 3; ++c) out += sel.findInSelection(cell(r, c)->m_pFrame) ? 'x' : '.';
      out += r < 2 ? "|" : "";
    }
    return out;
  };
  auto tapAt = [&](KwpCell* c, int32_t keyState) {
    KrRect r = c->m_pFrame->m_rect;
    view()->docToScreenRect(page(), &r);
    const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    view()->onPointerDown(nullptr, nullptr, 0, keyState, x, y, 0, 0, 255);
    view()->onPointerUp(nullptr, nullptr, keyState, x, y, 0, 255);
  };
  struct Case {
    const char* what;
    int32_t keyState;
    int32_t r, c;
    const char* want;
    bool block;
  } cases[] = {
      {"a plain tap", 0, 1, 2, "...|...|...", false},
      {"a shifted tap", 16, 1, 2, "xxx|xxx|...", true},
      {"a shifted tap on the caret's cell", 16, 0, 0, "x..|...|...", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    sel.endBlock(false);
    sel.putCaretInCell(cell(0, 0));
    ASSERT_EQ(caret().currentFrame(), cell(0, 0)->m_pFrame);
    view()->pointerMode = 1;
    view()->pointerState = 0;
    tapAt(cell(k.r, k.c), k.keyState);
    EXPECT_EQ(sel.hasBlock(), k.block);
    if (k.block) EXPECT_EQ(selected(), k.want);
    EXPECT_EQ(view()->pointerState, 0);
  }
  sel.endBlock(false);
  caret().setMode(kKwpCaretNone);
}

// With cells of a table selected, a tap on the table selects the cell
// under it (a block of that one cell) in either mode, where it selected the
// table as an object or put the caret in the cell; a drag over it pans.
TEST_F(KwpViewUpkeepTest, ATapOnATableWithSelectedCellsSelectsTheCellUnderIt) {
  KwpTableSelection& sel = doc()->m_tableSel;
  sel.setView(view());
  sel.m_nNextRows = 3;
  sel.m_nNextColumns = 3;
  KwpFrame* frame = view()->insertDrawnTable(page(), KrRect(300, 300, 780, 570), 0);
  ASSERT_NE(frame, nullptr);
  KwpTable* table = frame->table();
  auto cell = [&](int32_t r, int32_t c) { return table->getRowAt(r)->getCellAt(c); };
  auto selected = [&]() {
    std::string out;
    for (int32_t r = 0; r < 3; ++r) {
      for (int32_t c = 0; c < 3; ++c) out += sel.findInSelection(cell(r, c)->m_pFrame) ? 'x' : '.';
      out += r < 2 ? "|" : "";
    }
    return out;
  };
  for (const int32_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    caret().setMode(kKwpCaretNone);
    sel.selectTable(table);
    sel.selectCell(cell(0, 0));
    sel.setDragState(3);
    ASSERT_EQ(sel.extendTo(false, cell(1, 1), false), 1);
    view()->pointerMode = mode;
    view()->pointerState = 0;
    KrRect r = cell(2, 2)->m_pFrame->m_rect;
    view()->docToScreenRect(page(), &r);
    const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    view()->onPointerDown(nullptr, nullptr, 0, 0, x, y, 0, 0, 255);
    EXPECT_EQ(view()->pointerState, 10) << "a tap or a pan";
    EXPECT_EQ(view()->pointerMode, 0) << "in object mode";
    view()->onPointerUp(nullptr, nullptr, 0, x, y, 0, 255);
    EXPECT_EQ(doc()->m_selFrames.getCount(), 0) << "the table is not selected as an object";
    ASSERT_TRUE(sel.hasBlock());
    EXPECT_EQ(selected(), "...|...|..x");
    EXPECT_EQ(view()->redrawKind, 1);
  }
  sel.endBlock(false);
  caret().setMode(kKwpCaretNone);
}

// Content sticks out sideways when the view is scrolled across, or when a
// floating object on screen reaches past the screen's left or right edge.
TEST_F(KwpViewUpkeepTest, WideContentIsAFloatingObjectPastTheScreensSide) {
  // The screen is 800 by 600 pixels, one twip a pixel.
  view()->zoom = 10000;
  view()->scrollX = view()->originX = 0;
  view()->scrollY = view()->originY = 0;
  KwpFrame* f = newFrame(kKwpFrameRect, KrRect(100, 100, 300, 300));
  page()->bodyRing()->unlink(f);
  doc()->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
  struct Case {
    KrRect rect;
    int32_t scrollX;
    int32_t wide;
  } cases[] = {
      {KrRect(100, 100, 300, 300), 0, 0},     // wholly on screen
      {KrRect(700, 100, 900, 300), 0, 1},     // past the right edge
      {KrRect(100, 700, 900, 900), 0, 0},     // wide, but below the screen
      {KrRect(100, 100, 300, 300), 50, 1},    // scrolled across
      {KrRect(-100, 100, 300, 300), 0, 1},    // past the left edge
  };
  for (const Case& c : cases) {
    f->m_rect = c.rect;
    view()->scrollX = c.scrollX;
    EXPECT_EQ(view()->hasWideContentOnScreen(), c.wide) << c.rect.left << "," << c.rect.top;
  }
  view()->scrollX = 0;
  doc()->m_floatFrames.remove(f);
}

// A note that changed re-flows its page from the line holding its
// reference, and the document's first page left to lay out comes back to
// that page; a number no line refers to changes nothing.
TEST_F(KwpViewUpkeepTest, ANoteReflowsItsPageFromTheLineThatRefersToIt) {
  KwpLine* second = paragraph("wxyz");
  layoutAll(body());
  KwpChar* mark = second->getAt(1);
  mark->setKind(kKwpCharMark);
  mark->setFlags(1);
  mark->code = 7;
  second->setFlag(kKwpLineHasNoteRefs, 1);
  KwpLayoutDocState* state = KwpLayoutDocState::of(doc());
  ASSERT_NE(state, nullptr);
  for (int32_t number : {8, 7}) {
    SCOPED_TRACE(number);
    state->pendingPage = 5;
    int32_t relaid = 0;
    view()->relayoutFromNote(page(), number);
    for (KwpLine* l = line(); l != nullptr; l = l->nextInFlow()) relaid += KwpLineState::pending(l) ? 1 : 0;
    EXPECT_EQ(state->pendingPage, number == 7 ? 1 : 5);
    // The lines are laid out again at once; what is left pending is the
    // page's first line, for the layout that resumes from the page.
    EXPECT_EQ(relaid, number == 7 ? 1 : 0);
  }
  state->pendingPage = 0;
}

TEST_F(KwpViewUpkeepTest, AnInsertedDrawnTableIsEditedFromItsFirstCell) {
  caret().setLine(line(), 2, kKwpCaretInsert, true, true);
  view()->pointerMode = 0;
  doc()->m_tableSel.setView(view());
  KwpFrame* table = view()->insertDrawnTable(page(), KrRect(800, 2000, 2000, 3000), 1);
  ASSERT_NE(table, nullptr);
  ASSERT_NE(table->table(), nullptr);
  EXPECT_EQ(view()->pointerMode, 1) << "edit mode";
  ASSERT_NE(caret().caretLine, nullptr);
  KwpFrame* cell = caret().caretLine->ownerFrame();
  ASSERT_NE(cell, nullptr);
  KwpCell* first = table->table()->firstCell();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(cell, first->m_pFrame) << "the caret is in the first cell";
  EXPECT_EQ(caret().caretOffset, 0);
}

// A press on an object in object mode selects it and starts its move;
// while headers and footers are edited the move needs the pen's first draw
// mode, and with a pen draw mode on the press goes through the handles.
TEST_F(KwpViewUpkeepTest, APressOnAnObjectMovesItUnlessHeadersAreEditedWithoutThePen) {
  struct Case {
    const char* name;
    int32_t headerFooterEditing, penDrawMode;
    int32_t pointerState;
  } cases[] = {
      {"plain editing", 0, 0, 6},
      {"headers edited, no pen mode", 1, 0, 0},
      {"headers edited, pen mode 1", 1, 1, 6},
      {"headers edited, pen mode 2", 1, 2, 0},
  };
  KwpFrame* object = new KwpFrame();
  object->m_nType = kKwpFrameRect;
  object->setContent(object->createContent(kKwpFrameRect));
  object->setId(doc()->issueFrameId(), 0);
  object->m_rect = KrRect(1000, 1000, 2000, 2000);
  doc()->m_floatFrames.insertByOrder(object, kKwpOrderAppend);
  object->setPage(page(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc()->m_selFrames.clear(false);
    view()->headerFooterEditing = c.headerFooterEditing;
    doc()->m_nPenDrawMode = c.penDrawMode;
    view()->pointerMode = 0;
    view()->pointerState = 0;
    KwpPointerState rec;
    rec.hitPage = page();
    rec.hitFrame = object;
    rec.hitKind = kKwpHitObject;
    rec.handleCode = -1;
    rec.docPoint = KrPoint(1500, 1500);
    rec.pressPoint = rec.docPoint;
    view()->docToScreenPoint(page(), &rec.pressPoint);
    EXPECT_EQ(view()->objectPress(nullptr, nullptr, &rec), c.pointerState == 6 ? 1 : 0);
    EXPECT_EQ(doc()->m_selFrames.firstItem(), object);
    EXPECT_EQ(view()->pointerState, c.pointerState);
  }
  view()->headerFooterEditing = 0;
  doc()->m_nPenDrawMode = 0;
  doc()->m_selFrames.clear(false);
}

// The one selected text frame of a slide takes the caret at its text's
// start; a caret in a text box anchored in text goes back to the anchor,
// after it for a floating box and before it for one in line.
TEST_F(KwpViewUpkeepTest, EnteringASelectedTextAndLeavingATextBox) {
  KwpFrame* box = new KwpFrame();
  box->m_nType = kKwpFrameTextBox;
  box->setContent(box->createContent(kKwpFrameTextBox));
  box->setId(doc()->issueFrameId(), 0);
  box->m_rect = KrRect(1000, 1000, 4000, 2000);
  doc()->m_floatFrames.insertByOrder(box, kKwpOrderAppend);
  box->setPage(page(), 0);
  KwpLine* inBox = paragraph(box, u"box text");
  KwpLine* anchor = paragraph("before the box");
  box->m_pAnchorLine = anchor;
  box->m_nAnchorIndex = 6;

  const uint8_t viewKind = doc()->m_nViewKind;
  for (const uint8_t kind : {uint8_t{1}, uint8_t{3}}) {
    SCOPED_TRACE(int(kind));
    doc()->m_nViewKind = kind;
    doc()->m_selFrames.clear(false);
    caret().reset();
    doc()->m_selFrames.append(box);
    view()->pointerMode = 0;
    EXPECT_EQ(view()->enterSelectedText(), kind == 3 ? 1 : 0);
    if (kind == 3) {
      EXPECT_EQ(doc()->m_selFrames.firstItem(), nullptr);
      EXPECT_EQ(caret().caretLine, inBox);
      EXPECT_EQ(caret().caretOffset, 0);
      EXPECT_EQ(caret().mode, kKwpCaretInsert);
      EXPECT_EQ(view()->pointerMode, 1);
    }
  }
  doc()->m_nViewKind = viewKind;
  doc()->m_selFrames.clear(false);

  struct Case {
    bool inlineBox;
    int32_t offset;
  } cases[] = {{false, 7}, {true, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inlineBox);
    box->m_nFlags1 = static_cast<uint8_t>((box->m_nFlags1 & ~0x03) | (c.inlineBox ? 0x01 : 0));
    caret().setLine(inBox, 3, kKwpCaretInsert, true, false);
    EXPECT_EQ(view()->leaveTextBox(), 1);
    EXPECT_EQ(caret().caretLine, anchor);
    EXPECT_EQ(caret().caretOffset, c.offset);
  }
  // A caret already in the body text stays.
  EXPECT_EQ(view()->leaveTextBox(), 0);
  EXPECT_EQ(caret().caretLine, anchor);
  caret().reset();
}

TEST_F(KwpViewUpkeepTest, DeletingAnInlineObjectBringsTheCaretIntoView) {
  clearFrame(body());
  for (int i = 0; i < 40; ++i) paragraph("line of text " + std::to_string(i));
  KwpFrame* object = new KwpFrame();
  object->m_nType = kKwpFrameRect;
  object->setContent(object->createContent(kKwpFrameRect));
  object->setId(doc()->issueFrameId(), 0);
  object->m_rect = KrRect(0, 0, 200, 200);
  object->m_nFlags1 = static_cast<uint8_t>(object->m_nFlags1 | 0x01);  // in line with the text
  doc()->m_floatFrames.insertByOrder(object, kKwpOrderAppend);
  object->setPage(page(), 0);
  KwpLine* anchor = anchoringParagraph(body(), object, 5);
  object->m_pAnchorLine = anchor;
  object->m_nAnchorIndex = 0;
  layoutAll(body());
  view()->updateDocExtent();
  ASSERT_NE(anchor->m_nTop, -9999);
  caret().setLine(line(), 0, kKwpCaretInsert, true, false);
  view()->setScrollPixels(0, 0);
  ASSERT_GT(view()->docToScreenY(page(), body()->m_rect.top + anchor->m_nTop), 600) << "the object is below the screen";
  doc()->m_selFrames.append(object);
  view()->deleteSelection(false);
  EXPECT_EQ(caret().mode, kKwpCaretInsert);
  EXPECT_EQ(caret().caretLine, anchor);
  EXPECT_EQ(caret().caretOffset, 0);
  EXPECT_EQ(view()->pointerMode, 1);
  const int32_t y = view()->docToScreenY(page(), body()->m_rect.top + anchor->m_nTop);
  // The view scrolled down to the caret: its line stands below the top,
  // at most the 2 cm the caret scroll keeps above a line (1,134 pixels here)
  // and its height away.
  EXPECT_GT(view()->scrollY, 0);
  EXPECT_GE(y, 0);
  EXPECT_LE(y, 1134 + 600);
}

// Note anchors: a footnote or endnote reference is found by its kind and
// id from the first body line; tagged lines are found by their tag among
// the lines of the first page with a frame (2) or in the run of tagged
// lines that ends the text (8), at index 0.
TEST_F(KwpViewUpkeepTest, NoteAnchorsAreFoundByKindAndIdAndTaggedLinesByTheirTag) {
  KwpLine* notes = paragraph("xyz");
  KwpLine* plain = paragraph("pq");
  KwpLine* tagged5 = paragraph("t5");
  KwpLine* tagged6 = paragraph("t6");
  // 'y' refers to footnote 7, 'z' to endnote 7.
  notes->getAt(1)->setKind(kKwpCharMark);
  notes->getAt(1)->setFlags(1);
  notes->getAt(1)->code = 7;
  notes->getAt(2)->setKind(kKwpCharMark);
  notes->getAt(2)->setFlags(4);
  notes->getAt(2)->code = 7;
  notes->setFlag(kKwpLineHasNoteRefs, 1);
  notes->setFlag(kKwpLineHasMarks4, 1);
  line()->setTagWord(9);  // a tagged line outside the closing run
  tagged5->setTagWord(5);
  tagged6->setTagWord(6);
  struct Case {
    int32_t kind, id;
    KwpLine* line;
    int32_t index;
  } cases[] = {
      {1, 7, notes, 1},   {4, 7, notes, 2},  {1, 8, nullptr, 0}, {2, 5, tagged5, 0},
      {2, 9, line(), 0},  {8, 6, tagged6, 0}, {8, 5, tagged5, 0}, {8, 9, nullptr, 0},
      {16, 7, nullptr, 0}, {3, 7, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.id));
    KwpLine* found = plain;
    int32_t index = -1;
    EXPECT_EQ(view()->findNoteAnchor(c.kind, c.id, &found, &index), c.line != nullptr ? 1 : 0);
    EXPECT_EQ(found, c.line);
    if (c.line != nullptr) EXPECT_EQ(index, c.index);
  }
  // The text ends untagged: there is no closing run.
  KwpLine* last = paragraph("end");
  KwpLine* found = plain;
  EXPECT_EQ(view()->findNoteAnchor(8, 6, &found, nullptr), 0);
  EXPECT_EQ(found, nullptr);
  // Tagged back to the start of the list: no run either.
  for (KwpLine* l = line(); l != nullptr; l = l->nextInFlow()) l->setTagWord(6);
  EXPECT_EQ(view()->findNoteAnchor(8, 6, &found, nullptr), 0);
  last->setTagWord(0);
  EXPECT_EQ(view()->findNoteAnchor(8, 6, &found, nullptr), 0);
  plain->setTagWord(0);
  EXPECT_EQ(view()->findNoteAnchor(8, 6, &found, nullptr), 0) << "the last line is untagged";
  last->setTagWord(6);
  EXPECT_EQ(view()->findNoteAnchor(8, 6, &found, nullptr), 1);
  EXPECT_EQ(found, tagged5) << "the run starts after the untagged line";
}

// A footnote's number counts the footnote references of its own page only,
// up to its own; a footnote no line refers to is number 1.
TEST_F(KwpViewUpkeepTest, AFootnoteIsNumberedAmongTheFootnotesOfItsPage) {
  KwpPageArray* set = doc()->getPageSet();
  KwpPage* second = new KwpPage(set);
  ASSERT_TRUE(set->insertAt(set->getCount(), second));
  set->renumber(1);
  KwpFrame* body2 = new KwpFrame();
  body2->m_nType = kKwpFrameBody;
  body2->setContent(body2->createContent(kKwpFrameBody));
  body2->setId(doc()->issueFrameId(), 0);
  body2->m_rect = body()->m_rect;
  second->bodyRing()->insertByOrder(body2, kKwpOrderAppend);
  body2->setPage(second, 0);
  auto refer = [](KwpLine* l, int32_t i, int32_t id, uint8_t flags = 1) {
    l->getAt(i)->setKind(kKwpCharMark);
    l->getAt(i)->setFlags(flags);
    l->getAt(i)->code = static_cast<uint16_t>(id);
    l->setFlag(flags == 1 ? kKwpLineHasNoteRefs : kKwpLineHasMarks4, 1);
  };
  // Page 1: footnotes 1 to 4; page 2: an endnote, then footnotes 30 and 31.
  KwpLine* a = paragraph("abcd");
  for (int32_t i = 0; i < 4; ++i) refer(a, i, i + 1);
  KwpLine* b = paragraph(body2, u"efg");
  refer(b, 0, 40, 4);
  refer(b, 1, 30);
  KwpLine* c = paragraph(body2, u"hi");
  refer(c, 1, 31);
  ASSERT_EQ(a->nextInFlow() != nullptr ? a->nextInFlow()->ownerFrame() : nullptr, body2)
      << "the two body frames make one flow";
  struct Case {
    int32_t id, number;
  } cases[] = {{1, 1}, {3, 3}, {4, 4}, {30, 1}, {31, 2}, {99, 1}};
  for (const Case& k : cases) EXPECT_EQ(view()->footnoteNumberOnPage(k.id), k.number) << k.id;
}

}  // namespace
