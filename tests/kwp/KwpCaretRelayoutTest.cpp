// Caret queries for the host (caret info, word area), bidirectional caret
// positions, pending layout, relative heights and the lines added below
// floating frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "kwp/KwpDocFixture.h"

namespace {

class KwpCaretRelayoutTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    doc()->init(0, -1, 1, 0, 1);
    body = doc()->getPageAt(1)->getFirstFrame();
    ASSERT_NE(body, nullptr);
  }
  KwpLine* add(const char* text) {
    KwpLine* l = makeLine(text);
    l->m_nTop = 0;
    body->linkedText()->append(l);
    return l;
  }
  // Cells [from, to) of the line take a right-to-left record.
  void makeRtl(KwpLine* line, int32_t from, int32_t to) {
    KwpCharProps rtl;
    rtl.extFlags |= kKwpExtRightToLeft;
    uint16_t index = doc()->m_charProps.findOrAdd(rtl);
    for (int32_t i = from; i < to; ++i) line->getAt(i)->propIndex = index;
    line->m_nFlags1 |= 0x10;  // mixed directions
  }
  void setSlots(KwpLine* line, std::initializer_list<int32_t> xs) {
    const std::vector<int32_t> values(xs);
    line->m_cellX.assign(values.data(), static_cast<uint32_t>(values.size()));
  }
  KwpCaret& caret() { return doc()->m_caret; }
  KwpFrame* body = nullptr;
};

TEST_F(KwpCaretRelayoutTest, BidiResolutionFollowsTheCharactersAroundTheCaret) {
  // "AAbb": two Arabic letters, then two Latin ones.
  KwpLine* l = add("AAbb");
  makeRtl(l, 0, 2);
  setSlots(l, {400, 300, 200, 500, 600});
  caret().setLine(l, 2, kKwpCaretInsert, false, false);
  caret().resolveBidiPosition(false);
  EXPECT_EQ(caret().caretIndex, 2);
  EXPECT_EQ(caret().caretOffset, 2) << "a Latin letter at the caret keeps the slot";
  caret().setLine(l, 2, kKwpCaretInsert, false, false);
  caret().resolveBidiPosition(true);
  EXPECT_EQ(caret().caretIndex, 2);
  EXPECT_EQ(caret().caretOffset, 1);

  // At offset 0 before a strong right-to-left letter: the nearest slot to
  // the right of slot 0 (x 400) is slot 3 (x 500).
  caret().setLine(l, 0, kKwpCaretInsert, false, false);
  caret().resolveBidiPosition(false);
  EXPECT_EQ(caret().caretIndex, 0);
  EXPECT_EQ(caret().caretOffset, 3);
  caret().setLine(l, 0, kKwpCaretInsert, false, false);
  caret().resolveBidiPosition(true);
  EXPECT_EQ(caret().caretIndex, -1);
  EXPECT_EQ(caret().caretOffset, 0);

  // Between two Latin letters nothing differs.
  caret().setLine(l, 3, kKwpCaretInsert, false, false);
  caret().caretIndex = 7;
  caret().resolveBidiPosition(false);
  EXPECT_EQ(caret().caretIndex, -1);
  EXPECT_EQ(caret().caretOffset, 3);

  // A line of one direction only clears the index.
  KwpLine* plain = add("abc");
  caret().setLine(plain, 1, kKwpCaretInsert, false, false);
  caret().caretIndex = 5;
  caret().resolveBidiPosition(false);
  EXPECT_EQ(caret().caretIndex, -1);
}

TEST_F(KwpCaretRelayoutTest, BidiEndsResolveTheAnchorToo) {
  KwpLine* l = add("AAbb");
  makeRtl(l, 0, 2);
  setSlots(l, {400, 300, 200, 500, 600});
  caret().setLine(l, 4, kKwpCaretInsert, false, false);
  caret().setSelection(l, 2, -1);
  caret().setMode(kKwpCaretText);
  caret().resolveBidiEnds();
  EXPECT_EQ(caret().anchorIndex, 2);
  EXPECT_EQ(caret().anchorOffset, 2);
  EXPECT_EQ(caret().anchorLine, l);
  EXPECT_EQ(caret().caretLine, l);
  EXPECT_EQ(caret().caretOffset, 4) << "the caret end is resolved in place";
}

TEST_F(KwpCaretRelayoutTest, CaretInfoReportsStatusAndFrameKind) {
  KwpLine* l = add("hello world");
  int32_t x, y, w, h, orientation, kind;
  uint8_t status = 9;
  caret().getCaretInfo(&x, &y, &w, &h, &status, &orientation, &kind);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(kind, -1);
  caret().setLine(l, 3, kKwpCaretInsert, false, false);
  caret().getCaretInfo(&x, &y, &w, &h, &status, &orientation, &kind);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(kind, 1) << "a body frame";
  l->m_nGroupRef = 4;
  caret().getCaretInfo(&x, &y, &w, &h, &status, &orientation, &kind);
  EXPECT_EQ(kind, 3) << "a body line of a line group";
}

// The caret rectangle is worked out on the screen: a bar 2 pixels wide (2
// high in vertical text) whose length is the character's size in pixels, at
// the view's zoom. Its top follows the line's baseline: the middle of the
// line, four fifths down it in presentations, the line's top in HWP
// documents (where the bar is the bare size, not 2 pixels higher and 3
// longer). It was kept in page twips.
TEST_F(KwpCaretRelayoutTest, TheCaretRectangleIsOnTheScreenAtTheViewsZoom) {
  KwpLine* l = add("hello");
  l->m_nTop = 1440;
  l->m_nExtentA = 240;  // 240 + 160 twips: a line 400 twips high
  l->m_nExtentB = 160;
  l->m_nStartX = 720;  // not laid out: the caret stands at the line's start
  KwpView& view = doc()->m_view;
  view.resX = view.resY = 96;
  struct Row {
    const char* what;
    int32_t zoom;
    uint8_t flags2, flags3;  // presentation (byte 2 bit 3), HWP (byte 3 bit 3)
    int32_t baseline;        // below the line's top, twips
    bool hwp;
  } rows[] = {{"ordinary", 10000, 0, 0, 200, false},
              {"ordinary at 200 %", 20000, 0, 0, 200, false},
              {"presentation", 10000, 0x08, 0, 320, false},
              {"HWP", 15000, 0, 0x08, 0, true}};
  const int32_t size = 200;  // the default character size, under the line's first extent
  std::vector<int32_t> intoLine;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    view.zoom = row.zoom;
    doc()->m_flags[2] = row.flags2;
    doc()->m_flags[3] = row.flags3;
    caret().setLine(l, 2, kKwpCaretInsert, false, false);
    caret().computeCaretRect();
    const int32_t sizePx = KwpView::toPixels(size, view.scaleY());
    const int32_t top = view.frameToScreenY(body, 1440 + row.baseline - size);
    EXPECT_EQ(caret().caretWidth, 2);
    EXPECT_EQ(caret().caretHeight, row.hwp ? sizePx : sizePx + 3);
    EXPECT_EQ(caret().caretY, row.hwp ? top : top - 2);
    EXPECT_EQ(caret().caretOrientation, 0);
    intoLine.push_back(caret().caretX - view.frameToScreenX(body, 0));
  }
  // Half an inch into the frame, twice as far at twice the zoom.
  EXPECT_EQ(intoLine[0], 48);
  EXPECT_LE(std::abs(intoLine[1] - 2 * intoLine[0]), 1) << intoLine[0] << " " << intoLine[1];
  doc()->m_flags[2] = doc()->m_flags[3] = 0;
  // Vertical text: a bar across the line, orientation 2 for the mirrored
  // directions.
  view.zoom = 10000;
  body->m_nVertical = 1;
  for (uint8_t direction : {0, 4, 6}) {
    SCOPED_TRACE(direction);
    body->m_nDirection2 = direction;
    caret().computeCaretRect();
    EXPECT_EQ(caret().caretHeight, 2);
    EXPECT_EQ(caret().caretWidth, KwpView::toPixels(size, view.scaleX()) + 3);
    EXPECT_EQ(caret().caretOrientation, direction == 0 ? 1 : 2);
  }
  body->m_nVertical = 0;
  body->m_nDirection2 = 0;
  // Without a view there is no screen to place it on.
  KwpView* own = caret().view;
  caret().view = nullptr;
  caret().computeCaretRect();
  EXPECT_EQ(caret().caretWidth, 0);
  caret().view = own;
}

TEST_F(KwpCaretRelayoutTest, TheWordAreaSpansTheWordAtTheCaret) {
  KwpLine* l = add("hello world\n");
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  caret().setLine(l, 8, kKwpCaretInsert, false, false);
  ASSERT_TRUE(caret().getWordArea(&left, &top, &right, &bottom));
  EXPECT_EQ(caret().caretOffset, 8) << "the caret is back where it was";
  // The word "world" runs from offset 6 to 11 (the line feed is left out).
  doc()->m_nViewKind = 1;
  caret().setLine(l, 6, kKwpCaretInsert, false, false);
  caret().syncToView();
  EXPECT_EQ(left, caret().caretX);
  EXPECT_EQ(top, caret().caretY);
  caret().setLine(l, 11, kKwpCaretInsert, false, false);
  caret().syncToView();
  EXPECT_EQ(right, caret().caretX + caret().caretWidth);
  EXPECT_EQ(bottom, caret().caretY + caret().caretHeight);
  caret().setLine(l, 5, kKwpCaretInsert, false, false);
  EXPECT_TRUE(caret().getWordArea(&left, &top, &right, &bottom)) << "the end of hello";
  KwpLine* spaces = add("   ");
  caret().setLine(spaces, 1, kKwpCaretInsert, false, false);
  EXPECT_FALSE(caret().getWordArea(&left, &top, &right, &bottom));
  caret().setMode(kKwpCaretNone);
  EXPECT_FALSE(caret().getWordArea(&left, &top, &right, &bottom));
}

TEST_F(KwpCaretRelayoutTest, RelayoutPendingClearsThePendingGroup) {
  add("one\n");
  KwpLine* b = add("two\n");
  b->m_nGroupRef = 3;
  caret().pendingItem = b;
  caret().pendingGroup = -1;
  caret().relayoutPending();
  EXPECT_EQ(caret().pendingItem, nullptr);
  caret().pendingGroup = 3;
  caret().relayoutPending();
  EXPECT_EQ(caret().pendingGroup, -1);
  EXPECT_EQ(env()->m_bLayoutInProgress, 0);
}

TEST_F(KwpCaretRelayoutTest, AnInlineFrameTakesItsShareOfTheContainerHeight) {
  KwpFrame* cell = makeFrame(16);
  cell->m_rect = KrRect(0, 0, 3000, 2000);
  cell->m_textInsets[1] = 100;
  cell->m_textInsets[3] = 100;
  KwpFrame* picture = makeFrame(26);
  picture->m_rect = KrRect(0, 0, 1000, 400);
  picture->m_nFlags1 |= 0x01;  // inline
  picture->m_nRelHeight = -50;
  doc()->fitRelativeHeight(picture, cell);
  EXPECT_EQ(picture->m_rect.bottom - picture->m_rect.top, 900);

  // Wider than the cell: clamped inside its insets.
  cell->m_textInsets[0] = 50;
  cell->m_textInsets[2] = 70;
  picture->m_rect = KrRect(0, 0, 3500, 400);
  picture->m_nRelHeight = 0;
  doc()->fitRelativeHeight(picture, cell);
  EXPECT_EQ(picture->m_rect.left, 50);
  EXPECT_EQ(picture->m_rect.right, 2930);
  EXPECT_EQ(picture->m_rect.bottom, 400);

  // A floating frame keeps its height.
  picture->m_nFlags1 &= ~0x03;
  picture->m_nRelHeight = -50;
  doc()->fitRelativeHeight(picture, cell);
  EXPECT_EQ(picture->m_rect.bottom, 400);
  delete picture;
  delete cell;
}

TEST_F(KwpCaretRelayoutTest, LinesAreAddedDownToTheLowestFloatingFrame) {
  KwpLine* last = add("text\n");
  last->m_nTop = 1000;
  KwpFrame* shape = makeFrame(3);
  const int32_t lastTop = body->m_rect.top + last->m_nTop;
  shape->m_rect = KrRect(0, lastTop, 500, lastTop + 650);
  doc()->m_floatFrames.insertByOrder(shape, kKwpOrderAppend);
  doc()->extendBelowFrames();
  std::string codes;
  int32_t added = 0;
  for (KwpLine* l = last->nextInFlow(); l != nullptr; l = l->nextInFlow(), ++added) {
    ASSERT_EQ(l->getCount(), 1);
    codes += std::to_string(l->getAt(0)->code) + " ";
  }
  EXPECT_EQ(added, 3);
  EXPECT_EQ(codes, "11 11 10 ");
  // Nothing more once the text reaches below the frame.
  KwpLine* end = doc()->getLastBodyLine();
  end->m_nTop = 5000;
  doc()->extendBelowFrames();
  EXPECT_EQ(doc()->getLastBodyLine(), end);
}

}  // namespace
