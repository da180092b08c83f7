// The stacking order of floating frames: to the front or back, one step
// past an overlapping frame, one step among the frames of the current
// page; every change undone and redone exactly, order and behind-text bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kwp/model/document/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/base/KwpModelLinks_p.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/caret/KwpView.h"

namespace {

class KwpObjRingOrderTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    doc()->init(0, -1, 1, 0, 1);
    page = doc()->getPageAt(1);
    ASSERT_NE(page, nullptr);
    ring = new KwpObjRing();
  }
  void TearDown() override {
    delete ring;
    KwpDocTestBase::TearDown();
  }
  KwpView* view() { return &doc()->m_view; }

  KwpFrame* shape(int32_t id, const KrRect& r, KwpPage* on = nullptr) {
    KwpFrame* f = doc()->createFrame(kKwpFrameTextBox);
    f->setContent(f->createContent(kKwpFrameTextBox));
    f->setId(id, 0);
    f->m_rect = r;
    f->setShapeFormat(KwpLinkCreateShapeFormat(&f->m_rect));
    f->setPage(on != nullptr ? on : page, 0);
    doc()->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
    return f;
  }
  // The list as letters: a frame's id 1 is "a"; upper case behind text.
  std::string order() {
    std::string s;
    for (KwpFrame* f = doc()->m_floatFrames.first(); f != nullptr; f = doc()->m_floatFrames.next(f)) {
      const char c = static_cast<char>('a' + f->m_nId - 1);
      s += (f->m_nFlags0 & 0x02) != 0 ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return s;
  }
  KwpObjRing* ring = nullptr;
  KwpPage* page = nullptr;
};

// Four frames a b c d, where a, b and d overlap and c lies apart.
TEST_F(KwpObjRingOrderTest, EachOperationMovesAndUndoesExactly) {
  enum Op { kFront, kBack, kForward, kBackward };
  struct Case {
    Op op;
    const char* ring;  // the selected frames, lead first
    const char* before;
    bool changed;
    const char* after;
  } const cases[] = {
      {kFront, "a", "abcd", true, "bcda"},
      {kFront, "ab", "abcd", true, "cdab"},
      {kFront, "d", "abcd", false, "abcd"},
      {kFront, "d", "abcD", true, "abcd"},       // the top frame comes out from behind the text
      {kBack, "d", "abcd", true, "Dabc"},
      {kBack, "cd", "abcd", true, "DCab"},
      {kBack, "a", "abcd", true, "Abcd"},        // already lowest: goes behind the text
      {kBack, "a", "Abcd", false, "Abcd"},
      {kForward, "a", "abcd", true, "bacd"},     // past b, the next that overlaps
      {kForward, "b", "abcd", true, "acdb"},     // past c (apart) to d
      {kForward, "d", "abcD", true, "abcd"},     // last: only the bit
      {kForward, "B", "aBcd", true, "abcd"},     // b behind, d in front: comes out in place
      {kBackward, "d", "abcd", true, "adbc"},    // below b, the previous that overlaps
      {kBackward, "a", "abcd", true, "Abcd"},    // first: behind the text
      {kBackward, "d", "abCd", true, "adbC"},
      {kBackward, "b", "Abcd", true, "ABcd"},    // a behind, b not: b goes behind in place
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " ring " + c.ring);
    doc()->m_floatFrames.clear();
    doc()->m_undo.resetUndoData();
    // a overlaps b and d; c lies apart; b overlaps d.
    const KrRect rects[] = {KrRect(0, 0, 2000, 2000), KrRect(1000, 1000, 3000, 3000),
                            KrRect(6000, 6000, 7000, 7000), KrRect(1500, 1500, 2500, 2500)};
    for (int32_t i = 0; i < 4; ++i) {
      KwpFrame* f = shape(i + 1, rects[i]);
      if (c.before[i] >= 'A' && c.before[i] <= 'Z') f->m_nFlags0 |= 0x02;
    }
    ring->clear(false);
    for (const char* p = c.ring; *p != 0; ++p)
      ring->append(doc()->m_floatFrames.findById((*p | 0x20) - 'a' + 1));
    bool changed = false;
    switch (c.op) {
      case kFront: changed = ring->bringToFront(doc()); break;
      case kBack: changed = ring->sendToBack(doc()); break;
      case kForward: changed = ring->bringForward(doc()); break;
      case kBackward: changed = ring->sendBackward(doc()); break;
    }
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(order(), c.after);
    if (!changed) continue;
    while (doc()->m_undo.undo(doc(), view()) == 1) {
    }
    EXPECT_EQ(order(), c.before);
    while (doc()->m_undo.redo(doc(), view()) == 1) {
    }
    EXPECT_EQ(order(), c.after);
  }
  ring->clear(false);
}

TEST_F(KwpObjRingOrderTest, PresentationsNeverPutObjectsBehindText) {
  doc()->m_nViewKind = 3;
  shape(1, KrRect(0, 0, 1000, 1000));
  KwpFrame* b = shape(2, KrRect(500, 500, 1500, 1500));
  ring->append(b);
  EXPECT_TRUE(ring->sendToBack(doc()));
  EXPECT_EQ(order(), "ba");
  EXPECT_FALSE(ring->sendToBack(doc()));
  EXPECT_FALSE(ring->sendBackward(doc()));
  EXPECT_EQ(order(), "ba");
  ring->clear(false);
}

TEST_F(KwpObjRingOrderTest, FramesThatCannotMoveLeaveTheListAlone) {
  KwpFrame* a = shape(1, KrRect(0, 0, 1000, 1000));
  shape(2, KrRect(500, 500, 1500, 1500));
  // Undo switched off: nothing changes.
  env()->m_bUndoOff = 1;
  ring->append(a);
  EXPECT_FALSE(ring->bringToFront(doc()));
  EXPECT_FALSE(ring->sendToBack(doc()));
  EXPECT_EQ(order(), "ab");
  env()->m_bUndoOff = 0;
  // An inline frame, a table-cell frame, a frame of no floating list.
  a->m_nFlags1 |= 0x01;
  EXPECT_FALSE(ring->bringToFront(doc()));
  EXPECT_FALSE(ring->bringForward(doc()));
  a->m_nFlags1 &= ~0x01;
  a->m_nType = 16;
  EXPECT_FALSE(ring->bringToFront(doc()));
  EXPECT_FALSE(ring->sendToBack(doc()));
  a->m_nType = kKwpFrameTextBox;
  ring->clear(false);
  KwpFrame* loose = makeFrame(kKwpFrameTextBox);
  loose->m_rect = KrRect(0, 0, 1000, 1000);
  ring->append(loose);
  EXPECT_FALSE(ring->bringToFront(doc()));
  EXPECT_FALSE(ring->sendBackward(doc()));
  EXPECT_FALSE(ring->raiseOnPage(true, false));
  EXPECT_EQ(order(), "ab");
  ring->clear(false);
  delete loose;
  KwpObjRing empty;
  EXPECT_FALSE(empty.bringToFront(doc()));
  EXPECT_FALSE(empty.raiseOnPage(false, false));
  EXPECT_FALSE(empty.lowerOnPage(false, false));
  EXPECT_EQ(KwpObjRing::nextOverlapping(&doc()->m_floatFrames, nullptr), nullptr);
  EXPECT_EQ(KwpObjRing::prevOverlapping(nullptr, a), nullptr);
}

// Among the frames of the current page; frames of another page keep
// their places between them.
TEST_F(KwpObjRingOrderTest, StepsAmongTheFramesOfThePage) {
  doc()->m_pages.insertAfter(1, new KwpPage(&doc()->m_pages), true);
  KwpPage* other = doc()->getPageAt(2);
  view()->currentPage = 1;
  ASSERT_NE(other, nullptr);
  shape(1, KrRect(0, 0, 100, 100));
  shape(2, KrRect(5000, 0, 5100, 100));
  shape(3, KrRect(0, 0, 100, 100), other);
  shape(4, KrRect(8000, 8000, 8100, 8100));
  struct Case {
    bool raise, toEnd;
    const char* ring;
    bool changed;
    const char* after;
  } const cases[] = {
      {true, false, "a", true, "bacd"},  // right above b, the next frame of the page
      {true, true, "a", true, "bcda"},
      {true, true, "d", false, "abcd"},  // already at the top
      {true, true, "ba", true, "cdab"},  // in list order whatever the ring's order
      {false, false, "d", true, "adbc"},  // right below b, past c of the other page
      {false, true, "d", true, "dabc"},
      {false, true, "a", false, "abcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ring);
    doc()->m_undo.resetUndoData();
    ring->clear(false);
    for (const char* p = c.ring; *p != 0; ++p) ring->append(doc()->m_floatFrames.findById(*p - 'a' + 1));
    const bool changed = c.raise ? ring->raiseOnPage(c.toEnd, false) : ring->lowerOnPage(c.toEnd, false);
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(order(), c.after);
    if (changed) {
      EXPECT_EQ(doc()->m_undo.undo(doc(), view()), 1);
    }
    EXPECT_EQ(order(), "abcd");
  }
  // noUndo records nothing.
  ring->clear(false);
  ring->append(doc()->m_floatFrames.findById(1));
  EXPECT_TRUE(ring->raiseOnPage(true, true));
  EXPECT_EQ(doc()->m_undo.undo(doc(), view()), 0);
  ring->clear(false);
}

}  // namespace
