// Caret queries for the host (caret info, word area), bidirectional caret
// positions, pending layout, relative heights and the lines added below
// floating frames.
#include <gtest/gtest.h>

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
